/*
 * Opens named data files through one replaceable opener kept for the whole process; while none is
 * installed, the support directory is tried first and its CD twin second. The world_io helpers
 * then move through the open stream and report failure by return value, so a parser can stop at
 * the first bad read. They leave closing the stream to the caller.
 */
#include "world/world_files.h"

#include "core/system.h"
#include "platform/base/files.h"

namespace {

WorldFileOpener& Opener() {
    static WorldFileOpener opener;
    return opener;
}

}  // namespace

void SetWorldFileOpener(WorldFileOpener opener) { Opener() = std::move(opener); }

namespace {

std::FILE* OpenInDir(const std::string& dir, const std::string& name, const char* mode) {
    // An empty directory, or one already ending in a backslash, gets no extra separator.
    std::string path = dir.empty() || dir.back() == '\\' ? dir + name : dir + "\\" + name;
    return std::fopen(platform::ToHostPath(path).c_str(), mode);
}

}  // namespace

std::FILE* OpenWorldDataFile(const std::string& name, const char* mode) {
    if (name.empty()) return nullptr;
    if (Opener()) return Opener()(name, mode);
    // The support data directory, then its CD-ROM twin when the CD copy is enabled.
    std::FILE* f = OpenInDir(g_System.GetDir(kDirSupport), name, mode);
    if (!f && g_System.IsCdEnabled() && !g_System.GetCdDir(kDirSupport).empty())
        f = OpenInDir(g_System.GetCdDir(kDirSupport), name, mode);
    return f;
}

namespace world_io {

int64_t FileSize(std::FILE* f) {
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return end;
}

bool ReadExact(std::FILE* f, void* dst, size_t n) {
    return n == 0 || std::fread(dst, 1, n, f) == n;
}

// The upper bound keeps the cast exact where long has 32 bits.
bool SeekTo(std::FILE* f, int64_t offset) {
    return offset >= 0 && offset <= 0x7FFFFFFF && std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
}

// Skipping 600 bytes reads 256, 256 and 88; zero or less reads nothing and succeeds.
bool Skip(std::FILE* f, int64_t n) {
    uint8_t buf[256];
    while (n > 0) {
        size_t step = n > 256 ? 256 : static_cast<size_t>(n);
        if (std::fread(buf, 1, step, f) != step) return false;
        n -= static_cast<int64_t>(step);
    }
    return true;
}

}  // namespace world_io

std::string TakeoffTerrainFile(const std::string& objectFile) {
    if (objectFile.size() < 3) return objectFile;
    return objectFile.substr(0, objectFile.size() - 3) + "btf";
}
