// A temporary directory that tests fill with small data files; removed with its contents
// when the object goes away.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
public:
    TempDir();
    // A directory below `base` instead of the system's temporary folder.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes a file (creating parent folders) with the given bytes; returns its full path.
    std::filesystem::path Write(const std::string& relative, std::string_view bytes) const;
    // Reads a whole file as bytes; empty when it does not exist.
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path path_;
};

// A base for TempDir in memory (/dev/shm) when the system has one, else the temporary
// folder: for tests that write a file thousands of times, where every write waits for the
// disk (profile files are synced on each write).
std::filesystem::path MemoryTempBase();

}  // namespace testsupport
