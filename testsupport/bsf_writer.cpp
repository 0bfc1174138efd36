/*
 * Builds shape files from the inside out: each chunk's data is collected in a string first, so
 * that BsfChunk can put its length in front. BsfBody strings the chunks together part by part, and
 * BsfContainer scrambles that body and adds a plain 12-byte head. CryptShapeFile works on a file
 * on disk instead and leaves the same 12 bytes alone. Both rely on ScrambleShapeData, which
 * changes the buffer in place, so the file number given must be the one the reader will use.
 */
#include "testsupport/bsf_writer.h"

#include <cstdio>
#include <memory>
#include <new>

#include "render/shape_file.h"
#include "testsupport/bmp_writer.h"

namespace testsupport {

namespace {

// Keeps the low 16 bits, low byte first: -2 becomes FE FF, and larger values are cut without
// notice.
void Put16(std::string& s, int32_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

// The length counts the data only, not the 8 bytes of tag and length. The array type admits only
// tags of four letters plus the terminating null.
std::string BsfChunk(const char (&tag)[5], const std::string& data) {
    std::string s;
    Put32(s, ShapeTag(tag));
    Put32(s, uint32_t(data.size()));
    return s + data;
}

std::string BsfShdr(int16_t version, const std::vector<int32_t>& distances) {
    std::string d;
    Put16(d, version);
    Put16(d, int32_t(distances.size()));
    for (int32_t v : distances) Put32(d, uint32_t(v));
    return BsfChunk("SHDR", d);
}

std::string BsfSinf(int16_t points, int16_t faces, int16_t moving, int16_t word, int32_t value) {
    std::string d;
    Put16(d, points);
    Put16(d, faces);
    Put16(d, moving);
    Put16(d, word);
    Put32(d, uint32_t(value));
    return BsfChunk("SINF", d);
}

std::string BsfPoints(const std::vector<BsfPoint>& points, bool longForm) {
    std::string d;
    for (const BsfPoint& p : points) {
        if (longForm) {
            for (int32_t v : {p.x, p.y, p.z}) Put32(d, uint32_t(v));
        } else {
            for (int32_t v : {p.x, p.y, p.z}) Put16(d, v);
        }
        // The u and v values stay 32-bit in both forms, so a point takes 14 bytes in PNTS and 20
        // in LPNT.
        Put32(d, uint32_t(p.u));
        Put32(d, uint32_t(p.v));
    }
    return longForm ? BsfChunk("LPNT", d) : BsfChunk("PNTS", d);
}

// The record has no fixed size: a triangle with short normals and no texture id takes 36 bytes,
// the id adds 4 and long normals add 6. Both switches must therefore suit the version and point
// form written before it.
std::string BsfFact(const BsfFace& f, bool textureIds, bool longNormals) {
    std::string d;
    Put16(d, int32_t(f.indices.size()));
    for (int16_t i : f.indices) Put16(d, i);
    d.push_back(char(f.colour));
    d.push_back(0);
    d.push_back(char(f.movingPart));
    d.push_back(char(f.movingPartState));
    Put16(d, 0);
    Put16(d, 0);
    Put16(d, f.texturePlacement);
    if (textureIds) Put32(d, uint32_t(f.textureId));
    for (int32_t v : f.normal) {
        if (longNormals) Put32(d, uint32_t(v));
        else Put16(d, v);
    }
    d.append(8, '\0');
    Put32(d, uint32_t(f.flags));
    return BsfChunk("FACT", d);
}

std::string BsfHint(const std::array<std::vector<int16_t>, 8>& lists) {
    std::string d;
    for (const auto& l : lists) {
        Put16(d, int32_t(l.size()));
        for (int16_t f : l) Put16(d, f);
    }
    return BsfChunk("HINT", d);
}

std::string BsfAntp(const std::vector<BsfMovingPart>& records) {
    std::string d;
    for (const BsfMovingPart& r : records)
        for (int32_t v : {r.identifier, r.kind, r.stateCount, r.stateRate}) Put16(d, v);
    return BsfChunk("ANTP", d);
}

std::string BsfBody(const BsfShape& shape) {
    std::vector<int32_t> distances = shape.distances;
    // Only missing distances are filled in, by part index: {500} with three parts becomes 500,
    // 4000, 8000.
    for (size_t i = distances.size(); i < shape.parts.size(); ++i) distances.push_back(int32_t(i) * 4000);
    std::string body = BsfShdr(shape.version, distances);
    // Lives outside the part loop on purpose of the format: once one part has long points, later
    // parts keep long normals even if their own points are short.
    bool longNormals = false;
    for (const BsfPart& part : shape.parts) {
        int16_t faces = 0;
        bool attached = false;
        for (const BsfFace& f : part.faces) {
            // An attached face does not count as a face of its own. With flags {attach, none,
            // none} the count is 2, though three FACT chunks are written below.
            if (!attached) ++faces;
            attached = (f.flags & kFaceAttachNext) != 0;
        }
        body += BsfSinf(int16_t(part.points.size()), faces, int16_t(part.moving.size()), part.partWord,
                        part.partValue);
        body += BsfPoints(part.points, part.longPoints);
        longNormals = longNormals || part.longPoints;
        for (const BsfFace& f : part.faces) body += BsfFact(f, shape.version == 5, longNormals);
        if (part.writeOctants) {
            // Works on a copy so the caller's shape stays unchanged. Each empty list gets 0 to
            // faces - 1, numbered by the count above, which leaves attached faces out.
            std::array<std::vector<int16_t>, 8> lists = part.octants;
            for (auto& l : lists)
                if (l.empty())
                    for (int16_t i = 0; i < faces; ++i) l.push_back(i);
            body += BsfHint(lists);
        }
        if (!part.moving.empty()) body += BsfAntp(part.moving);
    }
    return body;
}

std::string BsfContainer(const std::string& body, int32_t fileNumber) {
    // The scrambling is done in place, so it needs a copy, and it must come before the head is
    // added, as the head stays readable.
    std::string b = body;
    ScrambleShapeData(reinterpret_cast<uint8_t*>(b.data()), int32_t(b.size()), fileNumber);
    std::string s;
    Put32(s, ShapeTag("FORM"));
    // The length includes the 4-byte form type: a 100-byte body gives 104, and a file of 112
    // bytes.
    Put32(s, uint32_t(b.size() + 4));
    Put32(s, kTagZORB);
    return s + b;
}

std::string TextureSheet(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    BmpImage image = TestImage(width, height, 256);
    image.pixels = pixels;
    // Fits the pixels to the sheet: missing ones become 0 and surplus ones are dropped.
    image.pixels.resize(size_t(width) * size_t(height), 0);
    return WriteWindowsBmp(image);
}

bool CryptShapeFile(const std::string& path, int32_t number) {
    std::FILE* f = std::fopen(path.c_str(), "rb+");
    if (!f) {
        std::printf("Unable to open shape file %s\n", path.c_str());
        return false;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::unique_ptr<uint8_t[]> buffer;
    if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) buffer.reset(new (std::nothrow) uint8_t[size_t(size)]);
    // A null buffer stands for several failures at once: a failed seek or size query, an empty
    // file, or no memory.
    if (!buffer) {
        std::printf("Unable to allocate buffer (%ld)\n", size);
        std::fclose(f);
        return false;
    }
    if (std::fread(buffer.get(), 1, size_t(size), f) != size_t(size)) {
        std::printf("Shape read failed\n");
        std::fclose(f);
        return false;
    }
    // A file with nothing after its head is left unscrambled but still goes through the write
    // below, and the result is true.
    if (size <= 12) std::printf("Too small!\n");
    else ScrambleShapeData(buffer.get() + 12, int32_t(size - 12), number);
    // Going back to the start is needed twice over: the bytes must replace the old ones, and a C
    // stream opened for update needs a seek between reading and writing.
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(buffer.get(), 1, size_t(size), f) != size_t(size)) {
        std::printf("Shape write failed\n");
        std::fclose(f);
        return false;
    }
    std::fclose(f);
    std::printf("Crypted %s\n", path.c_str());
    return true;
}

}  // namespace testsupport
