/*
 * Reads and edits INI text by going back to the file on each call; no parsed copy is kept between
 * calls. A read splits the file into raw lines and classifies them one at a time until the wanted
 * key turns up. A write takes the same raw lines, changes the few that matter and saves the whole
 * list. Both run under one mutex, so a write's read, edit and rename are a single step for the
 * other threads of the process. The CWinAppProfile methods forward to the free functions with
 * their stored file name.
 */
#include "platform/base/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/text.h"

namespace {

using platform::EqualNoCase;
using platform::Trim;

// Not recursive: GetPrivateProfileInt leaves the locking to GetPrivateProfileString, and code that
// holds it must not call the public functions.
std::mutex g_profileMutex;

// One line of the file as the reader sees it.
struct Line {
    enum Kind { kOther, kSection, kKey } kind = kOther;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed and unquoted
};

// Blank lines, comments, lines without '=' and lines with nothing before the '=' come back as
// kOther, which readers skip and the writer carries along as raw text.
Line ParseLine(const std::string& raw) {
    Line line;
    const std::string text = Trim(raw);
    if (text.empty() || text[0] == ';') return line;
    if (text[0] == '[') {
        const size_t close = text.find(']');
        line.kind = Line::kSection;
        // For "[Video] x" the bracket is at 6, so 5 characters from index 1 give "Video"; anything
        // after the bracket is ignored.
        line.name = Trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return line;
    line.name = Trim(text.substr(0, eq));
    if (line.name.empty()) return line;
    line.kind = Line::kKey;
    line.value = Trim(text.substr(eq + 1));
    // The length test keeps a lone quote from counting as its own partner. One pair is removed and
    // the inside is not trimmed again, so quotes can preserve outer blanks.
    if (line.value.size() >= 2 && (line.value.front() == '"' || line.value.front() == '\'') &&
        line.value.back() == line.value.front()) {
        line.value = line.value.substr(1, line.value.size() - 2);
    }
    return line;
}

bool IsBareFileName(const std::string& name) { return name.find_first_of("\\/:") == std::string::npos; }

// Host path of a profile file; a bare name lives in the Windows folder.
std::string ProfileHostPath(const std::string& fileName) {
    // The empty result makes ReadLines fail, so a read gives the default and a write returns
    // false.
    if (fileName.empty()) return std::string();
    if (IsBareFileName(fileName)) return platform::ToHostPath(platform::GetWindowsDirectory() + "\\" + fileName);
    return platform::ToHostPath(fileName);
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Reads the file as lines without their line ends. A missing file is empty; false when
// the file exists but cannot be read. A UTF-8 byte-order mark that editors put at the
// start of a file is not part of the first line; *marked tells whether there was one.
bool ReadLines(const std::string& host, std::vector<std::string>* lines, bool* marked = nullptr) {
    lines->clear();
    if (marked) *marked = false;
    if (host.empty()) return false;
    const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    // Absence counts as an empty file so that a first write can create it; other errors, such as
    // missing permission, must fail or the writer would treat existing content as empty.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
    std::string data;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (got == 0) break;
        data.append(buf, static_cast<size_t>(got));
    }
    close(fd);
    if (!ok) return false;
    size_t start = 0;
    if (data.compare(0, 3, kUtf8Mark) == 0) {
        start = 3;
        if (marked) *marked = true;
    }
    // A last line without a line end still counts, and a final line end adds no empty line: "a\nb"
    // and "a\nb\n" both give two lines.
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines->push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

// write may accept fewer bytes than asked, so the loop continues from the count already written
// and retries when a signal interrupts it.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = write(fd, data.data() + done, data.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Writes the lines with CR LF to a temporary file beside the target and renames it over
// the target, keeping the target's permissions.
bool SaveLines(const std::string& host, const std::vector<std::string>& lines) {
    std::string target = host;
    struct stat st;
    mode_t mode = 0644;
    if (stat(host.c_str(), &st) == 0) {
        // A rename needs write permission on the folder, not on the file, so without this test a
        // read-only file would be replaced.
        if (!S_ISREG(st.st_mode) || access(host.c_str(), W_OK) != 0) return false;
        mode = st.st_mode & 07777;
        // Renaming over the link's own path would replace the link with a regular file and leave
        // the file it points to unchanged.
        if (char* real = realpath(host.c_str(), nullptr)) {  // write through a symbolic link
            target = real;
            std::free(real);
        }
    }
    std::string data;
    for (const std::string& line : lines) {
        data += line;
        data += "\r\n";
    }
    // The same folder means the same file system, which rename needs to swap the file in one step.
    // mkstemp fills in the X characters in place, so temp then holds the real name.
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    // mkstemp creates the file with owner-only access, hence the fchmod. The fsync comes before
    // the rename so that the target name does not come to refer to data still unwritten.
    bool ok = WriteAll(fd, data) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // close stands first so that the descriptor is released even when an earlier step failed; its
    // own error also counts as a failed save.
    ok = (close(fd) == 0) && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// Section and key are trimmed already.
bool FindValue(const std::vector<std::string>& lines, const std::string& section, const std::string& key,
               std::string* value) {
    // Recomputed at each section line, so a section that appears twice is searched in both places
    // and the first matching key wins.
    bool inSection = false;
    for (const std::string& raw : lines) {
        const Line line = ParseLine(raw);
        if (line.kind == Line::kSection) {
            inSection = EqualNoCase(line.name, section);
        } else if (inSection && line.kind == Line::kKey && EqualNoCase(line.name, key)) {
            *value = line.value;
            return true;
        }
    }
    return false;
}

// Text that would break the file's line structure cannot be stored.
bool Storable(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
    // Names are trimmed as the writer trims them; a name of blanks only names nothing.
    const std::string trimmedSection = Trim(section);
    const std::string trimmedKey = Trim(key);
    if (trimmedSection.empty() || trimmedKey.empty()) return defaultValue;
    std::lock_guard<std::mutex> lock(g_profileMutex);
    std::vector<std::string> lines;
    std::string value;
    // A key stored with an empty value is found and returns the empty text, not the default.
    if (ReadLines(ProfileHostPath(fileName), &lines) && FindValue(lines, trimmedSection, trimmedKey, &value)) {
        return value;
    }
    return defaultValue;
}

int32_t GetPrivateProfileInt(const std::string& section, const std::string& key, int32_t defaultValue,
                             const std::string& fileName) {
    // The empty default folds a missing key and an empty value into one case. Text without digits
    // is not that case and yields 0.
    const std::string text = GetPrivateProfileString(section, key, std::string(), fileName);
    if (text.empty()) return defaultValue;
    // The value arrives trimmed, but blanks that stood inside quotes are still there.
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" gives 1,
    // and "-5" becomes 4294967291, which converts to -5.
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
        ++i;
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

bool WritePrivateProfileString(const std::string& section, const std::optional<std::string>& key,
                               const std::optional<std::string>& value, const std::string& fileName) {
    const std::string trimmedSection = Trim(section);
    // A ']' inside the name would end it early when the line is read back, so the section could
    // not be found again.
    if (trimmedSection.empty() || !Storable(section) || section.find(']') != std::string::npos) return false;
    std::string trimmedKey;
    if (key) {
        trimmedKey = Trim(*key);
        // These keys would not read back as written: '=' would split the name, and a leading '['
        // or ';' would turn the line into a section or a comment.
        if (trimmedKey.empty() || !Storable(*key) || key->find('=') != std::string::npos ||
            trimmedKey[0] == '[' || trimmedKey[0] == ';') {
            return false;
        }
    }
    if (key && value && !Storable(*value)) return false;

    std::lock_guard<std::mutex> lock(g_profileMutex);
    const std::string host = ProfileHostPath(fileName);
    if (host.empty()) return false;
    std::vector<std::string> lines;
    bool marked = false;
    // Stops before saving, since going on with an unread file would replace its content with the
    // new key alone.
    if (!ReadLines(host, &lines, &marked)) return false;

    bool changed = false;
    if (!key || !value) {
        // Delete the section (null key) or the key (null value) wherever it appears.
        std::vector<std::string> kept;
        bool inSection = false;
        for (std::string& raw : lines) {
            const Line line = ParseLine(raw);
            if (line.kind == Line::kSection) inSection = EqualNoCase(line.name, trimmedSection);
            // With a null key this drops the header line, which has just set inSection, and
            // everything up to the next other section, comments included. With a key, the header
            // and the unrelated lines stay.
            const bool drop = inSection && (!key || (line.kind == Line::kKey && EqualNoCase(line.name, trimmedKey)));
            if (drop) {
                changed = true;
            } else {
                kept.push_back(std::move(raw));
            }
        }
        // Nothing matched, so the deletion already holds; the file is neither rewritten nor
        // created.
        if (!changed) return true;
        lines = std::move(kept);
    } else {
        const std::string newLine = trimmedKey + "=" + *value;
        // The key is set in the first section of that name (where the reader finds it
        // first), after the section's last non-blank line when it is new.
        constexpr size_t kNone = static_cast<size_t>(-1);
        // Index just past the section's last non-blank line. For "[A]", "x=1", "", "[B]" it goes
        // 1, then 2, so a new key in A lands before the blank line.
        size_t insertAt = kNone;
        bool inSection = false, done = false;
        for (size_t i = 0; i < lines.size() && !done; ++i) {
            const Line line = ParseLine(lines[i]);
            if (line.kind == Line::kSection) {
                if (inSection) break;
                inSection = EqualNoCase(line.name, trimmedSection);
                if (inSection) insertAt = i + 1;
                continue;
            }
            if (!inSection) continue;
            if (line.kind == Line::kKey && EqualNoCase(line.name, trimmedKey)) {
                lines[i] = line.name + "=" + *value;  // keeps the stored spelling of the key
                done = true;
            } else if (!Trim(lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (!done && insertAt != kNone) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), newLine);
        } else if (!done) {
            // Separates the new section from the text above with one blank line, unless the file
            // is empty or already ends in one.
            if (!lines.empty() && !Trim(lines.back()).empty()) lines.emplace_back();
            lines.push_back("[" + trimmedSection + "]");
            lines.push_back(newLine);
        }
        changed = true;
    }
    // Only the Windows folder is created on demand. The error code is ignored because a folder
    // that is still missing makes mkstemp fail in SaveLines.
    if (IsBareFileName(fileName)) {
        std::error_code ec;
        std::filesystem::create_directories(platform::ToHostPath(platform::GetWindowsDirectory()), ec);
    }
    // Restored after the edits because ReadLines stripped it and a deletion may have removed the
    // first line, or all of them.
    if (marked) {
        // The mark stays where the editor put it.
        if (lines.empty()) lines.emplace_back();
        lines[0].insert(0, kUtf8Mark);
    }
    return SaveLines(host, lines);
}

int32_t CWinAppProfile::GetProfileInt(const std::string& section, const std::string& key, int32_t defaultValue) const {
    return GetPrivateProfileInt(section, key, defaultValue, fileName_);
}

std::string CWinAppProfile::GetProfileString(const std::string& section, const std::string& key,
                                             const std::string& defaultValue) const {
    return GetPrivateProfileString(section, key, defaultValue, fileName_);
}

bool CWinAppProfile::WriteProfileInt(const std::string& section, const std::string& key, int32_t value) const {
    // The decimal text, sign included, is what GetPrivateProfileInt parses, so any int32_t reads
    // back unchanged.
    return WritePrivateProfileString(section, key, std::to_string(value), fileName_);
}

bool CWinAppProfile::WriteProfileString(const std::string& section, const std::optional<std::string>& key,
                                        const std::optional<std::string>& value) const {
    return WritePrivateProfileString(section, key, value, fileName_);
}
