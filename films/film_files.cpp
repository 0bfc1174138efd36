/*
 * Puts a finished film file under its final name, by one rename where the system allows it and
 * otherwise by a copy that is renamed once complete. The filesystem calls use their error-code
 * forms, so a failed operation comes back as false.
 */
#include "films/film_files.h"

#include <filesystem>
#include <system_error>

#include "platform/base/files.h"

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

// When the comparison fails, for example because neither file exists, the answer is false.
bool IsSameFilmFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(platform::ToHostPath(a), platform::ToHostPath(b), ec) && !ec;
}

bool MoveFilmFile(const std::string& source, const std::string& target) {
    const fs::path from = platform::ToHostPath(source);
    const fs::path to = platform::ToHostPath(target);
    if (!IsFile(from)) return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Only a move between file systems goes on to the copy; another rename error ends the move
    // here.
    if (ec != std::errc::cross_device_link) return false;
    return MoveFilmFileByCopy(source, target);
}

bool MoveFilmFileByCopy(const std::string& source, const std::string& target) {
    const fs::path from = platform::ToHostPath(source);
    const fs::path to = platform::ToHostPath(target);
    if (!IsFile(from)) return false;
    // The temporary name is the target's plus ".part", in the same folder, so the last rename
    // stays within one file system.
    fs::path temp = to;
    temp += ".part";
    std::error_code ec;
    if (fs::exists(temp, ec)) return false;  // not ours to overwrite
    if (!fs::copy_file(from, temp, ec) || ec) {
        fs::remove(temp, ec);
        return false;
    }
    fs::rename(temp, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    // The film is in place; a source that cannot be removed leaves a spare copy behind.
    fs::remove(from, ec);
    return true;
}
