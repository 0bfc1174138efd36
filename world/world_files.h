// Opening the world's data files and reading their binary fields.
//
// The world database, the terrain library and the theater loader open every file of a
// theater (".odt", ".btf", ".zon", "Objects.lst") by its documented name through one
// opener. The front end installs the opener that looks in the support data directory;
// until it does, names are opened relative to the current folder through platform/base
// (backslashes and any case allowed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// Opens a data file by documented name with an fopen mode ("rb", "rt"); null when absent.
using WorldFileOpener = std::function<std::FILE*(const std::string& name, const char* mode)>;

// Installs the opener; an empty function restores the default.
void SetWorldFileOpener(WorldFileOpener opener);
// Opens through the installed opener.
std::FILE* OpenWorldDataFile(const std::string& name, const char* mode);

// The terrain file of an object data file: its last three characters replaced by "btf".
std::string TakeoffTerrainFile(const std::string& objectFile);

namespace world_io {

// Size of an open file in bytes (the position is kept); -1 when unknown.
int64_t FileSize(std::FILE* f);
// Reads exactly n bytes; false on a short read.
bool ReadExact(std::FILE* f, void* dst, size_t n);
// Seeks to an absolute offset; false when it fails.
bool SeekTo(std::FILE* f, int64_t offset);
// Skips n bytes forward by reading them (works on any stream); false on a short read.
bool Skip(std::FILE* f, int64_t n);

// Field readers over a byte buffer, in either byte order.
inline uint16_t U16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<uint16_t>((p[0] << 8) | p[1])
                     : static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t U32(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                           (static_cast<uint32_t>(p[2]) << 8) | p[3]
                     : static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t I32(const uint8_t* p, bool bigEndian) { return static_cast<int32_t>(U32(p, bigEndian)); }

}  // namespace world_io
