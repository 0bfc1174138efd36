// Writers of shape containers (".bsf") and software texture sheets, for tests and for the
// shape-set generator: chunks are built field by field, the body is scrambled with the
// file's number exactly as the readers unscramble it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct BsfPoint {
    int32_t x = 0, y = 0, z = 0, u = 0, v = 0;  // file axes
};

struct BsfFace {
    std::vector<int16_t> indices;
    uint8_t colour = 0;
    uint8_t movingPart = 0, movingPartState = 0;
    int16_t texturePlacement = 0;
    int32_t textureId = 0;      // written in version 5 files only
    int32_t normal[3] = {};     // file axes
    int32_t flags = 0;
};

struct BsfMovingPart {
    int16_t identifier = 0, kind = 0, stateCount = 1, stateRate = 0;
};

struct BsfPart {
    std::vector<BsfPoint> points;
    bool longPoints = false;  // LPNT instead of PNTS (faces from then on carry long normals)
    std::vector<BsfFace> faces;     // a face with flag 0x4 is followed by its attached face
    std::vector<BsfMovingPart> moving;
    // Face order lists by octant; empty: every list holds all faces in order.
    std::array<std::vector<int16_t>, 8> octants;
    bool writeOctants = true;
    int16_t partWord = 0;
    int32_t partValue = 0;
};

struct BsfShape {
    int16_t version = 4;
    std::vector<int32_t> distances;  // one per part when empty: 0, 4000, 8000, ...
    std::vector<BsfPart> parts;
};

// Chunk builders (head and data).
std::string BsfChunk(const char (&tag)[5], const std::string& data);
std::string BsfShdr(int16_t version, const std::vector<int32_t>& distances);
std::string BsfSinf(int16_t points, int16_t faces, int16_t moving, int16_t word = 0, int32_t value = 0);
std::string BsfPoints(const std::vector<BsfPoint>& points, bool longForm);
// A FACT chunk; long normals after an LPNT chunk, texture id in version 5.
std::string BsfFact(const BsfFace& face, bool textureIds, bool longNormals);
std::string BsfHint(const std::array<std::vector<int16_t>, 8>& lists);
std::string BsfAntp(const std::vector<BsfMovingPart>& records);

// The chunks of a whole shape, unscrambled.
std::string BsfBody(const BsfShape& shape);
// A container file: head, form type, body scrambled with the file number.
std::string BsfContainer(const std::string& body, int32_t fileNumber);
inline std::string BsfFile(const BsfShape& shape, int32_t fileNumber) {
    return BsfContainer(BsfBody(shape), fileNumber);
}

// A level of `faces` triangles in one colour, each over three points of its own (point i at
// (40 i, 30 (i mod 3), 0)), facing up.
inline BsfPart BsfTriangles(int faces, uint8_t colour) {
    BsfPart part;
    for (int32_t i = 0; i < 3 * faces; ++i) part.points.push_back({i * 40, (i % 3) * 30, 0, 0, 0});
    for (int f = 0; f < faces; ++f) {
        BsfFace face;
        face.indices = {int16_t(3 * f), int16_t(3 * f + 1), int16_t(3 * f + 2)};
        face.colour = colour;
        face.normal[2] = 1024;
        part.faces.push_back(face);
    }
    return part;
}

// An 8-bit Windows bitmap (top row first in `pixels`, width x height) with a grey palette:
// the software texture sheets.
std::string TextureSheet(int32_t width, int32_t height, const std::vector<uint8_t>& pixels);

// Data preparation: scrambles (or unscrambles) a shape file in place with its number,
// everything after the first 12 bytes, printing what happened to standard output. True
// when the file was written back.
bool CryptShapeFile(const std::string& path, int32_t number);

}  // namespace testsupport
