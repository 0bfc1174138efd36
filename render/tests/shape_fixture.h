// Shapes for the shape tests: a temporary support folder that the data-file opener reads,
// and small shapes (a cube, a wedge with an attached face, a propeller part).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "render/shape_file.h"
#include "render/shape_types.h"
#include "world/world_files.h"
#include "testsupport/bsf_writer.h"
#include "testsupport/temp_dir.h"

namespace shape_test {

// Installs an opener over a temporary folder for the life of the object.
class SupportDir {
public:
    SupportDir() {
        const std::string root = dir_.str();
        SetWorldFileOpener([root](const std::string& name, const char* mode) {
            return std::fopen((root + "/" + name).c_str(), mode);
        });
    }
    ~SupportDir() { SetWorldFileOpener({}); }
    void Write(const std::string& name, const std::string& bytes) const { dir_.Write(name, bytes); }
    void WriteShape(int32_t number, const testsupport::BsfShape& shape) const {
        dir_.Write(std::to_string(number) + ".bsf", testsupport::BsfFile(shape, number));
    }
    std::string Read(const std::string& name) const { return dir_.Read(name); }
    const testsupport::TempDir& dir() const { return dir_; }

private:
    testsupport::TempDir dir_;
};

// A level of n points on a line and one face over the first `vertices` of them (the face
// needs vertices <= n).
inline testsupport::BsfShape LineOfPoints(int32_t n, int32_t vertices) {
    testsupport::BsfShape s;
    testsupport::BsfPart p;
    for (int32_t i = 0; i < n; ++i) p.points.push_back({i, 0, 0, 0, 0});
    testsupport::BsfFace face;
    for (int32_t i = 0; i < vertices; ++i) face.indices.push_back(int16_t(i));
    face.colour = 0x30;
    face.normal[2] = 1024;
    p.faces.push_back(face);
    s.parts.push_back(p);
    return s;
}

// The body of a file whose part heads ask for the most points, faces and moving-part
// records there can be, without any of the chunks that would hold them: `levels` parts.
inline std::string GreedyPartHeads(int16_t levels) {
    std::string body = testsupport::BsfShdr(4, std::vector<int32_t>(size_t(levels), 0));
    for (int16_t l = 0; l < levels; ++l) body += testsupport::BsfSinf(kMaxLevelPoints, 32767, 32767);
    return body;
}

// The unscrambled body of a shape file of the generated shape set.
inline std::string GeneratedShapeBody(int32_t number) {
    std::FILE* f = std::fopen((std::string(SKYREN_SHAPES_DIR) + "/" + std::to_string(number) + ".bsf").c_str(), "rb");
    if (!f) return {};
    std::string file;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) file.append(buf, n);
    std::fclose(f);
    if (file.size() <= 12) return {};
    std::string body = file.substr(12);
    ScrambleShapeData(reinterpret_cast<uint8_t*>(body.data()), int32_t(body.size()), number);
    return body;
}

// One seeded random corruption of an unscrambled body: a byte changed, inserted or cut
// off, a count or length word of a chunk set to an extreme or any value, or a whole chunk
// dropped or repeated.
template <typename Rng>
void CorruptShapeBody(std::string& body, Rng& rng) {
    if (body.empty()) body = "x";
    std::vector<size_t> chunks;  // offsets of the chunk heads that fit
    for (size_t at = 0; at + 8 <= body.size();) {
        chunks.push_back(at);
        at += 8 + (uint8_t(body[at + 4]) | uint8_t(body[at + 5]) << 8 | uint8_t(body[at + 6]) << 16 |
                   uint32_t(uint8_t(body[at + 7])) << 24);
    }
    auto chunkEnd = [&](size_t i) { return i + 1 < chunks.size() ? chunks[i + 1] : body.size(); };
    switch (rng() % 6) {
    case 0: body[rng() % body.size()] = char(rng()); break;
    case 1: body.resize(rng() % body.size()); break;
    case 2: body.insert(rng() % (body.size() + 1), 1, char(rng())); break;
    case 3: {
        if (chunks.empty()) break;
        const size_t at = chunks[rng() % chunks.size()] + 4 + 2 * (rng() % 4);  // length, then data words
        const uint16_t word = rng() % 2 ? uint16_t(rng() % 2 ? 0x7FFF : 0xFFFF) : uint16_t(rng());
        if (at + 2 <= body.size()) body[at] = char(word & 0xFF), body[at + 1] = char(word >> 8);
        break;
    }
    case 4: {
        if (chunks.empty()) break;
        const size_t i = rng() % chunks.size();
        body.erase(chunks[i], chunkEnd(i) - chunks[i]);
        break;
    }
    default: {
        if (chunks.empty()) break;
        const size_t i = rng() % chunks.size();
        body.insert(chunkEnd(i), body.substr(chunks[i], chunkEnd(i) - chunks[i]));
    }
    }
    if (body.empty()) body = "x";
}

// A cube of side 2h centred on the origin, six outward faces in colour `colour`.
inline testsupport::BsfPart CubePart(int32_t h, uint8_t colour) {
    testsupport::BsfPart p;
    for (int i = 0; i < 8; ++i)
        p.points.push_back({i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h, 0, 0});
    const int16_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    // Unit normals: 1024 in the file, 1.0 (0x10000) once read.
    const int32_t normals[6][3] = {{-1024, 0, 0}, {1024, 0, 0}, {0, -1024, 0},
                                   {0, 1024, 0},  {0, 0, -1024}, {0, 0, 1024}};
    for (int f = 0; f < 6; ++f) {
        testsupport::BsfFace face;
        face.indices.assign(faces[f], faces[f] + 4);
        face.colour = colour;
        for (int k = 0; k < 3; ++k) face.normal[k] = normals[f][k];
        p.faces.push_back(face);
    }
    return p;
}

inline testsupport::BsfShape Cube(int32_t h = 40, uint8_t colour = 0x30) {
    testsupport::BsfShape s;
    s.parts.push_back(CubePart(h, colour));
    return s;
}

// A wedge: a floor quad, a slope and two sides; the slope carries an attached decal face.
inline testsupport::BsfShape WedgeWithAttachedFace() {
    testsupport::BsfShape s;
    testsupport::BsfPart p;
    p.points = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {0, 0, 40}, {0, 50, 40}};
    testsupport::BsfFace floor{{0, 3, 2, 1}, 0x20};
    floor.normal[2] = -1024;
    testsupport::BsfFace slope{{1, 2, 5, 4}, 0x21};
    slope.normal[0] = 375, slope.normal[2] = 938;
    slope.flags = 0x4;
    testsupport::BsfFace decal{{1, 2, 5}, 0x99};
    testsupport::BsfFace side1{{0, 1, 4}, 0x22}, side2{{3, 5, 2}, 0x23};
    side1.normal[1] = -1024, side2.normal[1] = 1024;
    p.faces = {floor, slope, decal, side1, side2};
    s.parts.push_back(p);
    return s;
}

// A propeller: hub (always drawn), a disc of kind 0 and two blade faces of kind 4 states
// 0 and 1.
inline testsupport::BsfShape Propeller() {
    testsupport::BsfShape s;
    testsupport::BsfPart p;
    p.points = {{0, -10, -10}, {0, 10, -10}, {0, 10, 10}, {0, -10, 10},
                {0, -60, -60}, {0, 60, -60}, {0, 60, 60}, {0, -60, 60}};
    testsupport::BsfFace hub{{0, 1, 2, 3}, 0x40};
    hub.flags = 0x2;
    testsupport::BsfFace disc{{4, 5, 6, 7}, 0x41};
    disc.flags = 0x2 | 0x100, disc.movingPart = 0, disc.movingPartState = 0;
    testsupport::BsfFace bladeA{{4, 5, 2}, 0x42}, bladeB{{7, 6, 1}, 0x43};
    bladeA.flags = bladeB.flags = 0x2 | 0x100;
    bladeA.movingPart = bladeB.movingPart = 1;
    bladeA.movingPartState = 0, bladeB.movingPartState = 1;
    p.faces = {hub, disc, bladeA, bladeB};
    p.moving = {{1, 0, 4, 120}, {2, 4, 2, 60}};
    s.parts.push_back(p);
    return s;
}

}  // namespace shape_test
