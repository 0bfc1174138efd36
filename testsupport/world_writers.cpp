/*
 * Builds the bytes of theater files in memory: object data, block placements with their quadtree,
 * packed zone tiles and the text list of object classes. The binary builders append to an Out and
 * return its string. BuildOdt works out every offset before it writes, so its layout sums and its
 * writing order must change together; BuildBtf instead reserves a chunk and fills it in with
 * PutU32 once the tree's place is known. BuildZon packs its tiles first, because their sizes go in
 * front of them.
 */
#include "testsupport/world_writers.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

#include "world/theater.h"

namespace testsupport {

namespace {

// Appends numbers in the byte order chosen by big, which has to be set before the first write. U32
// is made of two U16, so both levels swap: 0x12345678 becomes 12 34 56 78 when big, else 78 56 34
// 12.
struct Out {
    bool big = false;
    std::string b;
    void U8(uint8_t v) { b.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) {
        if (big) { U8(v >> 8); U8(v & 0xFF); } else { U8(v & 0xFF); U8(v >> 8); }
    }
    void U32(uint32_t v) {
        if (big) { U16(v >> 16); U16(v & 0xFFFF); } else { U16(v & 0xFFFF); U16(v >> 16); }
    }
    void Zero(size_t n) { b.append(n, '\0'); }
    // Takes exactly n bytes: a longer name is cut and a shorter one filled with zeros, so a name
    // of n characters or more has no terminator.
    void Name(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
};

// The bytes WriteBody appends after the common part, which must stay equal to what its switch
// writes, because BuildOdt places the bodies by this sum. Type 1, for example, is 2 + 14 + 3 x 4 +
// 4 = 32.
size_t RecordSize(int32_t type) {
    switch (type) {
        case 1: return 32;
        case 2: case 3: case 5: return 20;
        case 4: return 4;
        case 6: return 12;
        case 7: return 8;
        case 9: return 16;
        default: return 0;
    }
}

void WriteBody(Out& o, const OdtObject& ob, uint16_t bodySize) {
    o.U32(static_cast<uint32_t>(ob.id));
    o.U16(static_cast<uint16_t>(ob.type));
    o.U16(0);
    o.U32(static_cast<uint32_t>(ob.x));
    o.U32(static_cast<uint32_t>(ob.y));
    o.U32(static_cast<uint32_t>(ob.z));
    o.U32(0xABCD);  // spare word
    o.U8(ob.country);
    o.U8(0);
    o.U16(0);
    for (uint16_t s : ob.strength) o.U16(s);
    o.U16(ob.heading);
    o.U16(1);
    o.U16(2);
    // The fields so far take 40 bytes when strength holds three words: 24 up to the spare word, 4
    // for the country and its padding, 6 and 6. The common part is then filled up to 168.
    o.Zero(168 - 40);
    // A bodySize under 168 still yields 168 bytes, as the layout in BuildOdt assumes.
    o.Zero(bodySize > 168 ? bodySize - 168 : 0);
    switch (ob.type) {
        case 1:
            o.U16(ob.number); o.Name(ob.name, 14);
            o.U32(static_cast<uint32_t>(ob.recX)); o.U32(static_cast<uint32_t>(ob.recY));
            o.U32(static_cast<uint32_t>(ob.recZ)); o.U32(ob.value);
            break;
        case 2: case 3:
            o.U16(ob.number); o.Name(ob.name, 14); o.U32(ob.value);
            break;
        case 4:
            o.U16(ob.number); o.U16(ob.value16);
            break;
        case 5:
            o.U16(ob.number); o.Name(ob.name, 17); o.U8(static_cast<uint8_t>(ob.value));
            break;
        case 6:
            o.U16(ob.number); o.U16(0); o.U32(ob.value);
            o.U8(ob.gunReload); o.U8(ob.gunPower); o.U8(ob.gunRange); o.U8(ob.gunLast);
            break;
        case 7:
            o.U16(ob.number); o.U16(ob.value16); o.U32(ob.value);
            break;
        case 9:
            o.U16(ob.number); o.Name(ob.name, 14);
            break;
        default:
            break;
    }
}

}  // namespace

// The order is header, section table, index, bodies, paths, lists. With a 40-byte header, 10
// sections and 2 objects the first body starts at 40 + 120 + 24 = 184.
std::string BuildOdt(const OdtFile& file) {
    Out o;
    o.big = file.bigEndian;
    const size_t n = file.objects.size();
    // Bodies grouped by type (stable), the index by id.
    std::vector<size_t> byType(n), byId(n);
    for (size_t i = 0; i < n; ++i) byType[i] = byId[i] = i;
    // Bodies of one type must lie side by side, since a section gives just the first offset and a
    // count.
    std::stable_sort(byType.begin(), byType.end(),
                     [&](size_t a, size_t b) { return file.objects[a].type < file.objects[b].type; });
    std::stable_sort(byId.begin(), byId.end(),
                     [&](size_t a, size_t b) { return file.objects[a].id < file.objects[b].id; });
    // The fixed header fields take 40 bytes, so a smaller headerSize is written as given but does
    // not shorten the header.
    const size_t headerEnd = std::max<size_t>(file.headerSize, 40);
    const size_t sectionsEnd = headerEnd + 12 * size_t{file.sectionCount};
    const size_t indexEnd = sectionsEnd + 12 * n;
    std::vector<size_t> bodyOffset(n);
    size_t pos = indexEnd;
    for (size_t i : byType) {
        bodyOffset[i] = pos;
        pos += std::max<size_t>(file.bodySize, 168) + RecordSize(file.objects[i].type);
    }
    const size_t pathOffset = pos;
    for (const auto& p : file.paths) pos += 16 + 12 * p.points.size();
    const size_t listOffset = pos;

    // Header.
    o.U8(0);
    o.U8(file.identityA);
    o.U8(file.identityB);
    o.U8(file.bigEndian ? 1 : 0);
    o.U16(file.headerSize);
    o.U16(file.worldType);
    o.U32(0);
    o.U32(0x12345678);
    o.U16(static_cast<uint16_t>(n));
    o.U16(file.bodySize);
    o.U16(static_cast<uint16_t>(file.paths.size()));
    o.U16(static_cast<uint16_t>(file.lists.size()));
    o.U32(0);
    // With writePathOffset off the header holds 0, yet the paths are still written and the list
    // offset still counts them.
    o.U32(file.writePathOffset ? static_cast<uint32_t>(pathOffset) : 0);
    o.U32(static_cast<uint32_t>(listOffset));
    o.U32(file.sectionCount);
    o.Zero(headerEnd - 40);
    // Section table.
    for (uint32_t t = 0; t < file.sectionCount; ++t) {
        // A type without objects keeps offset 0 and count 0. Objects whose type is sectionCount or
        // above get no section and are reachable through the index alone.
        uint32_t first = 0, count = 0;
        for (size_t i : byType)
            if (file.objects[i].type == static_cast<int32_t>(t)) {
                if (count == 0) first = static_cast<uint32_t>(bodyOffset[i]);
                ++count;
            }
        o.U32(first);
        o.U32(count);
        o.U32(0);
    }
    for (size_t i : byId) {
        o.U32(static_cast<uint32_t>(file.objects[i].id));
        o.U32(static_cast<uint32_t>(file.objects[i].type));
        o.U32(static_cast<uint32_t>(bodyOffset[i]));
    }
    // Must follow the same order as the loop that filled bodyOffset.
    for (size_t i : byType) WriteBody(o, file.objects[i], file.bodySize);
    for (const auto& p : file.paths) {
        o.U16(p.a);
        o.U16(p.b);
        o.U32(static_cast<uint32_t>(p.endpoint1));
        o.U32(static_cast<uint32_t>(p.endpoint2));
        o.U16(static_cast<uint16_t>(p.points.size()));
        o.U16(0);
        for (const auto& pt : p.points)
            for (int32_t v : pt) o.U32(static_cast<uint32_t>(v));
    }
    for (const auto& l : file.lists) {
        o.U16(static_cast<uint16_t>(l.first.size()));
        o.U16(l.kind);
        o.U16(static_cast<uint16_t>(l.second.size()));
        o.U16(l.aux);
        for (int32_t id : l.first) o.U32(static_cast<uint32_t>(id));
        for (int32_t id : l.second) o.U32(static_cast<uint32_t>(id));
    }
    return o.b;
}

// Each leading size word counts the bytes after it: 16 for the four header words, and 8 more than
// the items for the tables, for their count and item size. The placements are sorted by id first,
// because the tree refers to them by position in the written table.
std::string BuildBtf(const BtfFile& file) {
    Out o;
    std::vector<BtfPlacement> placements = file.placements;
    std::stable_sort(placements.begin(), placements.end(),
                     [](const BtfPlacement& a, const BtfPlacement& b) { return a.id < b.id; });
    o.U32(16);
    o.U32(static_cast<uint32_t>(file.check1));
    o.U32(static_cast<uint32_t>(file.check2));
    o.U32(static_cast<uint32_t>(file.worldExp));
    o.U32(static_cast<uint32_t>(file.tileExp));
    o.U32(static_cast<uint32_t>(4 * file.blocks.size() + 8));
    o.U32(static_cast<uint32_t>(file.blocks.size()));
    o.U32(4);
    for (int32_t b : file.blocks) o.U32(static_cast<uint32_t>(b));
    o.U32(static_cast<uint32_t>(32 * placements.size() + 8));
    o.U32(static_cast<uint32_t>(placements.size()));
    o.U32(32);
    for (const auto& p : placements) {
        o.U32(static_cast<uint32_t>(p.id));
        o.U32(static_cast<uint32_t>(p.blockIndex));
        o.U32(static_cast<uint32_t>(p.x));
        o.U32(static_cast<uint32_t>(p.y));
        o.U32(static_cast<uint32_t>(p.z));
        o.U32(static_cast<uint32_t>(p.heading));
        o.U32(static_cast<uint32_t>(p.radius));
        // The float goes out as its bit pattern, not converted to an integer.
        uint32_t bits;
        std::memcpy(&bits, &p.radiusSquared, 4);
        o.U32(bits);
    }
    // The root chunk stands before the tree but needs the root's offset, so 24 zero bytes hold its
    // place until emit has run.
    const size_t rootChunk = o.b.size();
    o.Zero(24);

    // The quadtree: a tile is keyed by (level, tile x, tile y) of its side 2^(E - level).
    struct Tile {
        std::vector<uint32_t> indices;
        std::unique_ptr<Tile> child[4];
    };
    Tile root;
    // Level 0 is the whole world and the last level has tiles of side 2^tileExp: exponents 20 and
    // 16 give levels 0 to 4.
    const int32_t E = file.worldExp, levels = file.worldExp - file.tileExp + 1;
    for (size_t i = 0; i < placements.size(); ++i) {
        // A negative or too deep level means the deepest one.
        int32_t level = placements[i].level < 0 || placements[i].level >= levels ? levels - 1 : placements[i].level;
        Tile* t = &root;
        for (int32_t k = 0; k < level; ++k) {
            // Each step down uses the next lower coordinate bit, starting with the highest below
            // 2^E. With E = 20 the first is bit 19, so x = 0x80000, y = 0 goes to child 1.
            int32_t bit = E - k - 1;
            int c = ((placements[i].x >> bit) & 1) + 2 * ((placements[i].y >> bit) & 1);
            if (!t->child[c]) t->child[c] = std::make_unique<Tile>();
            t = t->child[c].get();
        }
        t->indices.push_back(static_cast<uint32_t>(i));
    }
    // Writes the children first, because a node stores their offsets, then returns its own. Offset
    // 0 can stand for no child, since the chunks before the tree keep any node from starting
    // there.
    std::function<uint32_t(const Tile&)> emit = [&](const Tile& t) -> uint32_t {
        uint32_t childOffsets[4] = {};
        for (int c = 0; c < 4; ++c)
            if (t.child[c]) childOffsets[c] = emit(*t.child[c]);
        uint32_t at = static_cast<uint32_t>(o.b.size());
        o.U32(static_cast<uint32_t>(t.indices.size()));
        for (uint32_t c : childOffsets) o.U32(c);
        for (uint32_t i : t.indices) o.U32(i);
        return at;
    };
    uint32_t rootOffset = emit(root);
    PutU32(o.b, rootChunk + 0, 0);
    PutU32(o.b, rootChunk + 12, 20);
    PutU32(o.b, rootChunk + 16, 4);
    PutU32(o.b, rootChunk + 20, rootOffset);
    return o.b;
}

// Packs bytes into runs of kind 0 (literal bytes follow), 1 (zeros) or 2 (0xFF). The control byte
// has the kind in its top bits, and its low bit says whether the count takes one byte or two, low
// byte first: 300 zeros become 40 2C 01.
std::vector<uint8_t> PackZoneTile(const std::vector<uint8_t>& bits) {
    std::vector<uint8_t> out;
    auto run = [&](int kind, size_t count) {
        if (count <= 127) {
            out.push_back(static_cast<uint8_t>((kind << 6) | 1));
            out.push_back(static_cast<uint8_t>(count));
        } else {
            out.push_back(static_cast<uint8_t>(kind << 6));
            out.push_back(static_cast<uint8_t>(count & 0xFF));
            out.push_back(static_cast<uint8_t>(count >> 8));
        }
    };
    size_t i = 0;
    while (i < bits.size()) {
        size_t j = i;
        // The caps of 32767 here and 127 for literals keep counts within 15 and 7 bits; longer
        // stretches simply start another run.
        if (bits[i] == 0x00 || bits[i] == 0xFF) {
            while (j < bits.size() && bits[j] == bits[i] && j - i < 32767) ++j;
            run(bits[i] == 0 ? 1 : 2, j - i);
        } else {
            while (j < bits.size() && bits[j] != 0 && bits[j] != 0xFF && j - i < 127) ++j;
            run(0, j - i);
            out.insert(out.end(), bits.begin() + static_cast<long>(i), bits.begin() + static_cast<long>(j));
        }
        i = j;
    }
    return out;
}

// W, T and B are exponents of two for the sides of world, tile and cell, with one bit per cell.
// For 20, 18 and 14 that is 16 tiles of 16 x 16 cells, 32 bytes each before packing.
std::string BuildZon(const ZonFile& file) {
    const size_t tiles = size_t{1} << (2 * (file.W - file.T));
    const size_t cells = size_t{1} << (file.T - file.B);
    const size_t bytesPerTile = cells * cells / 8;
    std::vector<std::vector<uint8_t>> packed(tiles);
    for (size_t i = 0; i < tiles; ++i) {
        // Bytes in rawPacked win over tiles and go in unchanged, so a test can supply a stream
        // PackZoneTile would not make.
        if (i < file.rawPacked.size() && !file.rawPacked[i].empty()) {
            packed[i] = file.rawPacked[i];
            continue;
        }
        std::vector<uint8_t> bits(bytesPerTile, 0);
        if (i < file.tiles.size() && !file.tiles[i].empty()) bits = file.tiles[i];
        // A short tile is filled with zeros and a long one cut.
        bits.resize(bytesPerTile, 0);
        packed[i] = PackZoneTile(bits);
    }
    Out o;
    size_t total = 0;
    for (const auto& p : packed) total += p.size();
    o.U32(0);
    o.U32(static_cast<uint32_t>(file.W));
    o.U32(static_cast<uint32_t>(file.T));
    o.U32(static_cast<uint32_t>(file.B));
    o.U32(static_cast<uint32_t>(total));
    size_t at = 0;
    for (const auto& p : packed) {
        // Offsets count from the start of the packed data, not of the file.
        o.U32(static_cast<uint32_t>(at));
        at += p.size();
    }
    for (const auto& p : packed) o.b.append(reinterpret_cast<const char*>(p.data()), p.size());
    return o.b;
}

// The check number covers the raw class bytes, not the text. Classes are printed unsigned, so -1
// appears as 255.
std::string BuildObjectsList(const std::vector<int8_t>& classes, uint32_t seed, bool crlf) {
    const char* eol = crlf ? "\r\n" : "\n";
    uint32_t crc = ObjectsListCrc(reinterpret_cast<const uint8_t*>(classes.data()), classes.size(), seed);
    std::string s = "Check " + std::to_string(crc) + eol;
    s += "Count " + std::to_string(classes.size()) + eol;
    for (size_t i = 0; i < classes.size(); ++i)
        s += std::to_string(i) + " " + std::to_string(static_cast<int>(static_cast<uint8_t>(classes[i]))) + eol;
    return s;
}

// Overwrites four existing bytes, low byte first, whatever order the rest of the string uses; the
// string must already reach offset + 4.
void PutU32(std::string& bytes, size_t offset, uint32_t value) {
    for (int k = 0; k < 4; ++k) bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The cast through uint8_t stops a byte such as 0x80 from being sign-extended over the higher
// ones.
uint32_t GetU32(const std::string& bytes, size_t offset) {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + k])) << (8 * k);
    return v;
}

}  // namespace testsupport
