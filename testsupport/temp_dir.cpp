#include "testsupport/temp_dir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/base/files.h"

namespace testsupport {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    const std::string made = platform::CreateUniqueDirectory((base / "skyren-").string());
    if (made.empty()) throw std::runtime_error("cannot create a temporary directory");
    path_ = made;
}

std::filesystem::path MemoryTempBase() {
    const std::filesystem::path shm = "/dev/shm";
    if (platform::IsWritableDirectory(shm.string())) return shm;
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
