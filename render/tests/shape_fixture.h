// Shapes for the shape tests: a temporary support folder that the data-file opener reads,
// and small shapes (a cube, a wedge with an attached face, a propeller part).
#pragma once

#include <cstdio>
#include <string>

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
