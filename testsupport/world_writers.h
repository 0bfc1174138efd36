// Writers of the world's data files, so tests build tiny theaters: the object data file
// (".odt", either byte order), the terrain file (".btf"), the zone file (".zon") and the
// block class list ("Objects.lst").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// ---- ".odt" ----

struct OdtObject {
    int32_t id = 0;
    int32_t type = 26;  // plain structure unless set
    int32_t x = 0, y = 0, z = 0;
    uint8_t country = 3;  // stored form: 0..2 countries 1..3, 3 neutral
    uint16_t strength[3] = {10, 20, 30};
    uint16_t heading = 0;
    // Type record fields (used by the types that have one).
    uint16_t number = 0;
    std::string name;
    int32_t recX = 0, recY = 0, recZ = 0;  // airfield record position
    uint32_t value = 0;                    // airfield flags, factory value, parked 32-bit value...
    uint16_t value16 = 0;                  // type 4 and parked-plane 16-bit value
    uint8_t gunReload = 0, gunPower = 0, gunRange = 0, gunLast = 0;
};

struct OdtPath {
    uint16_t a = 0, b = 0;
    int32_t endpoint1 = 0, endpoint2 = 0;
    std::vector<std::array<int32_t, 3>> points;
};

struct OdtList {
    uint16_t kind = 1;
    uint16_t aux = 0;
    std::vector<int32_t> first, second;
};

struct OdtFile {
    bool bigEndian = false;
    uint8_t identityA = 7, identityB = 9;
    uint16_t headerSize = 40;
    uint16_t bodySize = 168;
    uint16_t worldType = 0;
    uint32_t sectionCount = 33;
    bool writePathOffset = true;  // a zero path offset fails a mode-0 load
    std::vector<OdtObject> objects;
    std::vector<OdtPath> paths;
    std::vector<OdtList> lists;
};

// The file's bytes. Bodies are grouped by type so each type's section entry covers them;
// the index is sorted by id.
std::string BuildOdt(const OdtFile& file);

// ---- ".btf" ----

struct BtfPlacement {
    int32_t id = 0;
    int32_t blockIndex = 0;
    int32_t x = 0, y = 0, z = 0;
    int32_t heading = 0x5A0000;  // as stored (90 degrees is subtracted when read)
    int32_t radius = 100;
    float radiusSquared = 10000.0f;
    int32_t level = -1;  // tile level that lists it; -1 = the deepest
};

struct BtfFile {
    int32_t check1 = 11, check2 = 22;
    int32_t worldExp = 12, tileExp = 8;
    std::vector<int32_t> blocks;
    std::vector<BtfPlacement> placements;  // written sorted by id
};

// The file's bytes; each placement is listed by the tile of its level holding (x, y).
std::string BuildBtf(const BtfFile& file);
// File offset of the block chunk and of the placement chunk of a built file.
inline size_t BtfBlockChunkOffset() { return 20; }
inline size_t BtfPlacementChunkOffset(size_t blockCount) { return 20 + 12 + 4 * blockCount; }

// ---- ".zon" ----

struct ZonFile {
    int32_t W = 12, T = 8, B = 4;
    // Unpacked bit maps per tile (row-major tile index); empty = all clear. Each holds
    // (2^(T-B))^2 / 8 bytes.
    std::vector<std::vector<uint8_t>> tiles;
    // Packed bytes given as they are for some tiles (overrides tiles[i] when not empty).
    std::vector<std::vector<uint8_t>> rawPacked;
};

// Packs one tile with zero runs, 0xFF runs and literal runs.
std::vector<uint8_t> PackZoneTile(const std::vector<uint8_t>& bits);
std::string BuildZon(const ZonFile& file);

// ---- "Objects.lst" ----

// The list text with the check value computed with `seed`; CR LF line ends when crlf.
std::string BuildObjectsList(const std::vector<int8_t>& classes, uint32_t seed, bool crlf = true);

// Little-endian helpers for patching built files.
void PutU32(std::string& bytes, size_t offset, uint32_t value);
uint32_t GetU32(const std::string& bytes, size_t offset);

}  // namespace testsupport
