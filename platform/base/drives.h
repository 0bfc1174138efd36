// Drive letters over the Linux mount table.
//
// The game names folders with drive letters ("D:\PROGRAM"). Here C: is the root of the
// file system and every mounted CD-ROM (an iso9660 or udf mount) is a further letter,
// D:, E:, ... in the order of their mount points sorted by name, so a drive keeps its
// letter however the mounts were made. Tests install their own mount table text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// GetDriveType results.
constexpr uint32_t DRIVE_UNKNOWN = 0;
constexpr uint32_t DRIVE_NO_ROOT_DIR = 1;
constexpr uint32_t DRIVE_FIXED = 3;
constexpr uint32_t DRIVE_CDROM = 5;

namespace platform {

struct Drive {
    char letter;            // 'C'..'Z'
    std::string mountPoint; // host path, e.g. "/" or "/media/cdrom0"
    uint32_t type;          // DRIVE_FIXED or DRIVE_CDROM
};

// The mount points of CD-ROM file systems in a mount table text (/proc/self/mounts form:
// device, mount point, type, ... separated by blanks; \040-style octal escapes in the
// mount point). Malformed lines are skipped.
std::vector<std::string> ParseCdRomMounts(const std::string& mountTable);

// Replaces the mount table text; nullopt restores /proc/self/mounts.
void SetMountTableText(std::optional<std::string> text);

// The drives as they are now: C: first, then the CD-ROM drives.
std::vector<Drive> ListDrives();

}  // namespace platform

// Bit n set for drive letter 'A' + n.
uint32_t GetLogicalDrives();
// Drive type of a root such as "D:\" (also "D:" or "d:/"); DRIVE_NO_ROOT_DIR for a letter
// without a drive, DRIVE_UNKNOWN for a text that is not a drive root.
uint32_t GetDriveType(const std::string& root);
