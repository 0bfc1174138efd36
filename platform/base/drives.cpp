/*
 * Derives drive letters from the mount table anew on each query and caches nothing, so a disc
 * mounted or removed shows up at the next call and may shift the letters after it. ListDrives
 * takes the table text, either the installed override or the kernel's, has ParseCdRomMounts reduce
 * it to sorted mount points and hands out letters from D: on. GetLogicalDrives and GetDriveType
 * are both views of that list. The mutex guards only the override text.
 */
#include "platform/base/drives.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/text.h"

namespace platform {
namespace {

std::mutex g_mountMutex;
std::optional<std::string> g_mountOverride;

std::string ReadMountTable() {
    {
        std::lock_guard<std::mutex> lock(g_mountMutex);
        // The text is copied while the lock is held, so a concurrent SetMountTableText cannot
        // change it under the reader.
        if (g_mountOverride) return *g_mountOverride;
    }
    std::ifstream in("/proc/self/mounts", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Undoes the kernel's octal escapes (\040 for a blank and so on) in a mount point.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            // A first digit of at most 3 keeps the value within a byte: \134 is 64 + 24 + 4 = 92,
            // a backslash, and \377 is 255. Anything else is copied through unchanged.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool IsCdRomType(const std::string& type) { return type == "iso9660" || type == "udf"; }

}  // namespace

std::vector<std::string> ParseCdRomMounts(const std::string& mountTable) {
    std::vector<std::string> mounts;
    std::istringstream lines(mountTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint, type;
        if (!(fields >> device >> mountPoint >> type)) continue;
        if (!IsCdRomType(type)) continue;
        std::string point = UnescapeMountField(mountPoint);
        if (point.empty() || point[0] != '/') continue;
        mounts.push_back(point);
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first. Two mounts on
    // one point then share one letter.
    std::sort(mounts.begin(), mounts.end());
    mounts.erase(std::unique(mounts.begin(), mounts.end()), mounts.end());
    return mounts;
}

void SetMountTableText(std::optional<std::string> text) {
    std::lock_guard<std::mutex> lock(g_mountMutex);
    g_mountOverride = std::move(text);
}

std::vector<Drive> ListDrives() {
    std::vector<Drive> drives;
    drives.push_back(Drive{'C', "/", DRIVE_FIXED});
    char letter = 'D';
    for (const std::string& point : ParseCdRomMounts(ReadMountTable())) {
        // Letters end at Z, so mount points after the 23rd get none.
        if (letter > 'Z') break;
        drives.push_back(Drive{letter++, point, DRIVE_CDROM});
    }
    return drives;
}

}  // namespace platform

uint32_t GetLogicalDrives() {
    uint32_t mask = 0;
    // C: is bit 2, so C: and D: together give 4 + 8 = 12.
    for (const platform::Drive& d : platform::ListDrives()) mask |= 1u << (d.letter - 'A');
    return mask;
}

uint32_t GetDriveType(const std::string& root) {
    if (root.size() < 2 || root.size() > 3 || root[1] != ':') return DRIVE_NO_ROOT_DIR;
    if (root.size() == 3 && root[2] != '\\' && root[2] != '/') return DRIVE_NO_ROOT_DIR;
    const char letter = platform::AsciiUpper(root[0]);
    for (const platform::Drive& d : platform::ListDrives()) {
        if (d.letter == letter) return d.type;
    }
    return DRIVE_NO_ROOT_DIR;
}
