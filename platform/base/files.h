// Files, folders, the current folder and the environment, in the shape of the Win32 calls.
//
// Every name the game passes is a documented name: backslashes as separators, any case,
// optionally a drive letter (see drives.h: C: is the file system root). A name is mapped to
// the host by turning '\' into '/' and finding each existing component case-insensitively
// (ASCII letters), so "maps\theater.btf" finds "MAPS/Theater.BTF". Components that do not
// exist keep the spelling given, so new files are created as named. Host absolute paths
// ("/home/...") are accepted as they are (then resolved case-insensitively too).
//
// Folders given back to the game (current folder, program folder, Windows folder) are in
// documented form: "C:\home\pilot\skyren", a CD-ROM drive's files as "D:\PROGRAM".
#pragma once

#include <cstdint>
#include <string>

// File attribute bits.
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// MAX_PATH of the callers' buffers.
constexpr int MAX_PATH = 260;

namespace platform {

// Host path for a documented name (see above). Relative names stay relative to the
// current folder.
std::string ToHostPath(const std::string& name);
// Documented form of a host path ("/a/b" -> "C:\a\b"; below a CD-ROM mount point that
// drive's letter). A relative host path is made absolute against the current folder.
std::string ToDocumentedPath(const std::string& hostPath);

// Case-insensitive match of a file name with '*' and '?' as Win32 does for FindFirstFile:
// "*.*" and "*" match every name, a pattern ending in ".*" also matches a name without a
// dot, and "name." matches "name".
bool MatchWildcard(const std::string& pattern, const std::string& name);

// The executable's own folder (from /proc/self/exe), documented form, no trailing
// backslash; empty when the system cannot tell.
std::string GetProgramDirectory();

// The folder of the profile files: $SKYREN_WINDOWS_DIR, else $XDG_CONFIG_HOME/skyren3d,
// else ~/.config/skyren3d (documented form; it is not created here).
std::string GetWindowsDirectory();

bool FileExists(const std::string& name);       // a file or a folder
bool DirectoryExists(const std::string& name);  // a folder
// Size of a file in bytes; false when it is not a readable file.
bool GetFileSize(const std::string& name, uint64_t* size);

// The calls below take host paths and use them as written, without the name mapping above.

// A file or a folder is at the path.
bool HostPathExists(const std::string& hostPath);

// A lock for a program that runs once at a time: an exclusive lock on a file, held while
// its handle is open and given up when the process ends, however it ends. Opens the file
// (creating it, readable by the user only, and the folders leading to it) and tries to
// take the lock without waiting.
// Returns a handle (>= 0) that keeps the file open, with *locked telling whether the lock
// is ours or another holder has it; -1 when the file cannot be opened.
int OpenLockFile(const std::string& hostPath, bool* locked);
void CloseLockFile(int handle);

}  // namespace platform

// The current folder in documented form, without trailing backslash except for a root
// ("C:\").
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& name);

// FILE_ATTRIBUTE_ bits, or INVALID_FILE_ATTRIBUTES when the name does not exist.
// A file the process may not write is FILE_ATTRIBUTE_READONLY.
uint32_t GetFileAttributes(const std::string& name);

// Creates one folder (its parent must exist); false when it exists or cannot be made.
bool CreateDirectory(const std::string& name);
// Removes a file.
bool DeleteFile(const std::string& name);

// Environment: false when the variable is not set.
bool GetEnvironmentVariable(const std::string& name, std::string* value);

// Directory search. A search lists the entries of one folder whose names match the
// pattern's last component (see MatchWildcard), "." and ".." included as Win32 lists them,
// in name order. The listing is taken when the search starts.
struct WIN32_FIND_DATA {
    uint32_t dwFileAttributes = 0;
    uint64_t nFileSize = 0;
    // Last write time in 100-nanosecond steps since 1601-01-01 UTC (FILETIME's count).
    uint64_t ftLastWriteTime = 0;
    std::string cFileName;
};
constexpr int INVALID_HANDLE_VALUE = -1;

// Returns a search handle (>= 0) and the first entry, or INVALID_HANDLE_VALUE when the
// folder does not exist or nothing matches.
int FindFirstFile(const std::string& pattern, WIN32_FIND_DATA* data);
// The next entry; false at the end or for a bad handle.
bool FindNextFile(int handle, WIN32_FIND_DATA* data);
bool FindClose(int handle);
