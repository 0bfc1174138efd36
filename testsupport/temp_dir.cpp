#include "testsupport/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

namespace {

// A new folder, readable by the user only, named prefix and six characters that make the
// name unique; empty when it cannot be made.
std::string CreateUniqueDirectory(const std::string& prefix) {
    std::vector<char> name(prefix.begin(), prefix.end());
    const char kPattern[] = "XXXXXX";
    name.insert(name.end(), kPattern, kPattern + sizeof kPattern);  // with its terminator
    if (mkdtemp(name.data()) == nullptr) return std::string();
    return name.data();
}

// A folder that this process may create files in.
bool IsWritableDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    const std::string made = CreateUniqueDirectory((base / "skyren-").string());
    if (made.empty()) throw std::runtime_error("cannot create a temporary directory");
    path_ = made;
}

std::filesystem::path MemoryTempBase() {
    const std::filesystem::path shm = "/dev/shm";
    if (IsWritableDirectory(shm.string())) return shm;
    return std::filesystem::temp_directory_path();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, std::string_view bytes) const {
    std::filesystem::path p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::Read(const std::string& relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testsupport
