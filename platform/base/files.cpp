#include "platform/base/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/drives.h"
#include "platform/base/text.h"

namespace platform {
namespace {

// Uses lstat, so a symbolic link counts as present even when its target is gone.
bool PathExists(const std::string& host) {
    struct stat st;
    return !host.empty() && lstat(host.c_str(), &st) == 0;
}

}  // namespace

// An empty path means the current folder. A folder that cannot be opened gives the same empty list
// as one without entries. The sort matters to callers: readdir has no fixed order, and both the
// spelling WalkHost prefers and the order of a search follow from this list.
std::vector<std::string> ListNames(const std::string& hostDir) {
    std::vector<std::string> names;
    DIR* dir = opendir(hostDir.empty() ? "." : hostDir.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

std::vector<std::string> SplitSlash(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The last round sets end to the size and start one past it, which ends the loop. Empty parts
    // are dropped: "/a//b/" gives "a" and "b".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A host path being resolved: the components taken so far and how many of them were not
// found (those keep the spelling given).
struct HostWalk {
    // Kept apart from the names because SplitSlash drops the leading slash.
    bool absolute = false;
    // names and found run in parallel, one flag per name, and missing equals the number of false
    // flags. Change them only through Push and Pop so that they stay in step.
    std::vector<std::string> names;
    std::vector<bool> found;
    int missing = 0;

    // Gives an empty text for a relative walk with no components yet, which Join and ListNames
    // take as the current folder.
    std::string Text() const {
        std::string out = absolute ? "/" : "";
        for (size_t i = 0; i < names.size(); ++i) {
            if (i > 0) out += '/';
            out += names[i];
        }
        return out;
    }
    void Push(const std::string& name, bool wasFound) {
        names.push_back(name);
        found.push_back(wasFound);
        missing += wasFound ? 0 : 1;
    }
    // Needs at least one component; WalkHost checks for that before calling.
    void Pop() {
        missing -= found.back() ? 0 : 1;
        names.pop_back();
        found.pop_back();
    }
};

// Resolves parts[i...] onto `walk`. Each component is found case-insensitively; where a
// folder holds several spellings of it (e.g. "abc" and "ABC"), each is tried in turn until
// the rest of the path is found below one of them. Returns true when every component was
// found; *out is that walk, or else the walk through the first spelling.
bool WalkHost(HostWalk walk, const std::vector<std::string>& parts, size_t i, HostWalk* out) {
    for (; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            // Like Windows, ".." after a folder that does not exist takes that folder off
            // the name; after an existing one it is the host's own "..".
            if (!walk.names.empty() && !walk.found.back()) {
                // For "/a/new/../b" without a folder "new", this brings missing back to 0, so "b"
                // is again looked up on disk inside "/a".
                walk.Pop();
            } else {
                // Kept as a component instead of cancelling the one before, since that one may be
                // a symbolic link whose parent lies elsewhere. It is marked found, so a following
                // ".." does not remove it.
                walk.Push(part, true);
            }
            continue;
        }
        // Nothing can exist below a missing folder, so the rest is taken as spelled without
        // reading the disk.
        if (walk.missing > 0) {
            walk.Push(part, false);
            continue;
        }
        const std::string current = walk.Text();
        const bool exact = PathExists(Join(current, part));
        HostWalk first;
        bool haveFirst = false;
        // The exact spelling goes first: it wins over other spellings, and when the whole path is
        // spelled as on disk no folder has to be listed.
        if (exact) {
            HostWalk next = walk;
            next.Push(part, true);
            if (i + 1 == parts.size() || WalkHost(next, parts, i + 1, out)) {
                if (i + 1 == parts.size()) *out = next;
                return true;
            }
            // A failed recursion still leaves its best walk in *out. It is saved here because the
            // next spelling tried overwrites *out.
            first = *out;
            haveFirst = true;
        }
        for (const std::string& name : ListNames(current)) {
            // The exact spelling is skipped because it has been tried above.
            if (name == part || !EqualNoCase(name, part)) continue;
            HostWalk next = walk;
            next.Push(name, true);
            // When this was the last component, the call finds no parts left, copies next to *out
            // and returns true.
            if (WalkHost(next, parts, i + 1, out)) return true;
            if (!haveFirst) {
                first = *out;
                haveFirst = true;
            }
        }
        if (haveFirst) {
            *out = first;
            return false;
        }
        // No spelling exists here, so this component and those after it keep the caller's text,
        // unless a later ".." takes it off again.
        walk.Push(part, false);
    }
    *out = walk;
    return walk.missing == 0;
}

// Finds each component of a host path case-insensitively (see WalkHost); a component that
// cannot be found and the rest keep their spelling.
std::string ResolveHost(const std::string& path) {
    HostWalk walk;
    walk.absolute = !path.empty() && path[0] == '/';
    HostWalk result;
    WalkHost(walk, SplitSlash(path), 0, &result);
    std::string current = result.Text();
    // A path such as "./" leaves no components; "." keeps it distinct from the empty string, which
    // stands for no path at all.
    if (current.empty()) current = ".";
    return current;
}

std::string HostCwd() {
    std::vector<char> buf(4096);
    // ERANGE means the buffer is too small, so it is doubled. Other errors, such as a current
    // folder that has been deleted, or a buffer already past 1 MiB, fall back to the root.
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Removes ".", ".." and doubled separators from an absolute host path.
std::string Normalize(const std::string& absolute) {
    std::vector<std::string> kept;
    for (const std::string& part : SplitSlash(absolute)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string out;
    for (const std::string& part : kept) out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string Lookup(const std::string& name) { return ToHostPath(name); }

}  // namespace

std::string CurrentHostDirectory() { return HostCwd(); }

std::string ToHostPath(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' &&
        IsAsciiLetter(path[0])) {
        const char letter = AsciiUpper(path[0]);
        std::string mountPoint;
        for (const Drive& d : ListDrives()) {
            if (d.letter == letter) mountPoint = d.mountPoint;
        }
        if (mountPoint.empty()) return std::string();  // no such drive: names nothing
        // "D:\PROGRAM" on "/media/cdrom0" becomes "/media/cdrom0//PROGRAM"; the doubled slash
        // disappears in SplitSlash. "D:PROGRAM" gives the same place, as names after the colon
        // start at the drive's root.
        path = mountPoint + "/" + path.substr(2);
    }
    // An empty name must stay empty, since ResolveHost would turn it into the current folder.
    if (path.empty()) return path;
    return ResolveHost(path);
}

std::string ToDocumentedPath(const std::string& hostPath) {
    std::string path = hostPath;
    if (path.empty() || path[0] != '/') path = HostCwd() + "/" + path;
    path = Normalize(path);
    // Without a covering CD-ROM mount the whole path stays under C:, the file system root.
    char letter = 'C';
    std::string rest = path;
    size_t best = 0;
    for (const Drive& d : ListDrives()) {
        if (d.type != DRIVE_CDROM) continue;
        const std::string& mp = d.mountPoint;
        // The slash test stops "/media/cdrom01" from counting as being below "/media/cdrom0".
        const bool under = path == mp || (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 &&
                                          path[mp.size()] == '/');
        // The longest mount point wins, so a disc mounted inside another disc's tree gets its own
        // letter.
        if (under && mp.size() > best) {
            best = mp.size();
            letter = d.letter;
            rest = path.substr(mp.size());
        }
    }
    // The mount point itself leaves nothing after the prefix and becomes a root such as "D:\".
    if (rest.empty()) rest = "/";
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, letter) + ":" + rest;
}

bool MatchWildcard(const std::string& pattern, const std::string& name) {
    if (pattern == "*" || pattern == "*.*") return true;
    // "x.*" also matches "x", "x." matches "x": Win32 treats a missing extension as empty.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0 &&
        name.find('.') == std::string::npos &&
        MatchWildcard(pattern.substr(0, pattern.size() - 2), name)) {
        return true;
    }
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string::npos &&
        MatchWildcard(pattern.substr(0, pattern.size() - 1), name)) {
        return true;
    }
    // Iterative glob with back-tracking to the last '*'.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    // Matching "a*c" with "abcc": the star first takes nothing, "c" fails on "b", so the star
    // grows to "b" and "c" matches. One "c" is left over, so the star grows to "bc" and the
    // pattern ends with the name.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // Remembers where the star stands and where its text begins; at first it covers no
            // characters.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // Lets the last star take one more character and retries what follows it. Earlier
            // stars need no revisiting, because the last one can absorb whatever they would have.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string GetProgramDirectory() {
    std::vector<char> buf(4096);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t len = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (len <= 0) return std::string();
    std::string exe(buf.data(), static_cast<size_t>(len));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return std::string();
    std::string dir = ToDocumentedPath(slash == 0 ? "/" : exe.substr(0, slash));
    return dir;
}

std::string GetWindowsDirectory() {
    std::string dir;
    if (const char* own = std::getenv("SKYREN_WINDOWS_DIR"); own != nullptr && own[0] != '\0') {
        dir = own;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        dir = std::string(xdg) + "/skyren3d";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::string(home != nullptr && home[0] != '\0' ? home : "/") + "/.config/skyren3d";
    }
    return ToDocumentedPath(dir);
}

bool FileExists(const std::string& name) {
    struct stat st;
    const std::string host = Lookup(name);
    // Uses stat, which follows links, so a link without a target is reported as absent here
    // although PathExists finds it.
    return !host.empty() && stat(host.c_str(), &st) == 0;
}

bool DirectoryExists(const std::string& name) {
    struct stat st;
    const std::string host = Lookup(name);
    return !host.empty() && stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Accepts regular files only. size may be null when the caller just wants that check, as
// LZOpenFileA does.
bool GetFileSize(const std::string& name, uint64_t* size) {
    struct stat st;
    const std::string host = Lookup(name);
    if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size != nullptr) *size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool HostPathExists(const std::string& hostPath) {
    struct stat st;
    return stat(hostPath.c_str(), &st) == 0;
}

int OpenLockFile(const std::string& hostPath, bool* locked) {
    // The lock's folder may not be there yet (the first run makes the settings folder).
    if (const size_t slash = hostPath.find_last_of('/'); slash != std::string::npos && slash > 0) {
        std::error_code ec;
        // The error code is dropped because the open below fails if the folder is still missing.
        std::filesystem::create_directories(hostPath.substr(0, slash), ec);
    }
    const int fd = open(hostPath.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return -1;
    // A lock held elsewhere is not a failure: the descriptor is returned either way, so the caller
    // has to close it in both cases.
    const bool ours = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (locked != nullptr) *locked = ours;
    return fd;
}

void CloseLockFile(int handle) {
    if (handle >= 0) close(handle);
}

}  // namespace platform


namespace platform {
std::string CurrentHostDirectory();
std::vector<std::string> ListNames(const std::string& hostDir);
}  // namespace platform

namespace {

// One running search. hostDir is empty for the current folder, names holds the matches found at
// the start, and next is the index of the entry to try next.
struct FindSearch {
    std::string hostDir;
    std::vector<std::string> names;
    size_t next = 0;
};

// Guards the search table and the handle counter, and also each search's position, since
// FindNextFile advances it under this lock.
std::mutex g_findMutex;
std::map<int, FindSearch> g_searches;
int g_nextSearch = 0;

bool FillFindData(const std::string& hostDir, const std::string& name, WIN32_FIND_DATA* data) {
    const std::string host = hostDir.empty() ? name : (hostDir.back() == '/' ? hostDir + name : hostDir + "/" + name);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    // Filled locally and copied at the end, so *data stays untouched when the entry cannot be
    // read.
    WIN32_FIND_DATA out;
    out.cFileName = name;
    // Seconds from 1601 to 1970: 369 years with 89 leap days.
    constexpr int64_t kEpochDelta = 11644473600LL;
    // 1970-01-01 itself gives 116444736000000000; one second and 500 ns later adds 10000005.
    out.ftLastWriteTime = static_cast<uint64_t>((static_cast<int64_t>(st.st_mtim.tv_sec) + kEpochDelta) * 10000000LL +
                                                st.st_mtim.tv_nsec / 100);
    if (S_ISDIR(st.st_mode)) {
        out.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        out.nFileSize = static_cast<uint64_t>(st.st_size);
        out.dwFileAttributes = access(host.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    }
    if (data != nullptr) *data = out;
    return true;
}

// Hands out the next entry of a search that still exists on disk.
bool NextEntry(FindSearch& search, WIN32_FIND_DATA* data) {
    while (search.next < search.names.size()) {
        // The index moves on before the check, so an entry deleted since the listing, or a link
        // without a target, is passed over once and not tried again.
        if (FillFindData(search.hostDir, search.names[search.next++], data)) return true;
    }
    return false;
}

}  // namespace

std::string GetCurrentDirectory() { return platform::ToDocumentedPath(platform::CurrentHostDirectory()); }

bool SetCurrentDirectory(const std::string& name) {
    const std::string host = platform::ToHostPath(name);
    return !host.empty() && chdir(host.c_str()) == 0;
}

uint32_t GetFileAttributes(const std::string& name) {
    const std::string host = platform::ToHostPath(name);
    struct stat st;
    if (host.empty() || stat(host.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    return access(host.c_str(), W_OK) == 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

bool CreateDirectory(const std::string& name) {
    const std::string host = platform::ToHostPath(name);
    return !host.empty() && mkdir(host.c_str(), 0777) == 0;
}

bool DeleteFile(const std::string& name) {
    const std::string host = platform::ToHostPath(name);
    struct stat st;
    // lstat looks at the link itself, so a link to a folder can be deleted, while a real folder is
    // refused.
    if (host.empty() || lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(host.c_str()) == 0;
}

bool GetEnvironmentVariable(const std::string& name, std::string* value) {
    const char* v = std::getenv(name.c_str());
    if (v == nullptr) return false;
    if (value != nullptr) *value = v;
    return true;
}

int FindFirstFile(const std::string& pattern, WIN32_FIND_DATA* data) {
    // "maps\*.btf" splits into the folder "maps\" and the mask "*.btf". A pattern that ends in a
    // separator has no mask and is refused below.
    const size_t cut = pattern.find_last_of("\\/");
    std::string dir = cut == std::string::npos ? std::string() : pattern.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (cut == std::string::npos && pattern.size() >= 2 && pattern[1] == ':') {
        dir = pattern.substr(0, 2);  // "D:*.*": the drive's root
        mask = pattern.substr(2);
    }
    if (mask.empty()) return INVALID_HANDLE_VALUE;
    if (dir.size() == 2 && dir[1] == ':') dir += "\\";
    FindSearch search;
    search.hostDir = dir.empty() ? std::string() : platform::ToHostPath(dir);
    // An empty hostDir would be read as the current folder, so a drive that does not exist has to
    // be caught here.
    if (!dir.empty() && search.hostDir.empty()) return INVALID_HANDLE_VALUE;
    struct stat st;
    if (stat(search.hostDir.empty() ? "." : search.hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return INVALID_HANDLE_VALUE;
    }
    for (std::string& name : platform::ListNames(search.hostDir)) {
        if (platform::MatchWildcard(mask, name)) search.names.push_back(std::move(name));
    }
    // The search is stored only once it has a first entry, so a failed call leaves no handle to
    // close.
    if (!NextEntry(search, data)) return INVALID_HANDLE_VALUE;
    std::lock_guard<std::mutex> lock(g_findMutex);
    // Handles count up and wrap after 0x3FFFFFFF, stepping over those still open. They stay
    // non-negative, apart from INVALID_HANDLE_VALUE, and a closed number is not handed out again
    // at once.
    int handle = g_nextSearch;
    while (g_searches.count(handle) != 0) handle = (handle + 1) & 0x3FFFFFFF;
    g_nextSearch = (handle + 1) & 0x3FFFFFFF;
    g_searches.emplace(handle, std::move(search));
    return handle;
}

bool FindNextFile(int handle, WIN32_FIND_DATA* data) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    auto it = g_searches.find(handle);
    if (it == g_searches.end()) return false;
    // Reaching the end does not remove the search; it stays in the table until FindClose.
    return NextEntry(it->second, data);
}

bool FindClose(int handle) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    return g_searches.erase(handle) != 0;
}
