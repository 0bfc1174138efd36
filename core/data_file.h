// A plain file object in the shape of MFC's CFile: the file object CSystem::OpenDataFile
// opens a found data file into. Names are documented names (platform/base/files.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

class CFile {
public:
    // Open modes, with MFC's values.
    static constexpr uint32_t modeRead = 0x0000;
    static constexpr uint32_t modeWrite = 0x0001;
    static constexpr uint32_t modeReadWrite = 0x0002;
    static constexpr uint32_t modeCreate = 0x1000;

    // Causes of a failed open, with CFileException's values.
    enum Cause { none = 0, genericException = 1, fileNotFound = 2, badPath = 3, accessDenied = 5,
                 endOfFile = 14, diskFull = 13 };

    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file: modeRead reads, modeWrite and modeReadWrite open an existing file
    // without truncating it, modeCreate (alone or with another mode) creates or truncates
    // it. An open file is closed first. False and the cause on failure.
    bool Open(const std::string& name, uint32_t mode, Cause* cause = nullptr);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& GetFilePath() const { return name_; }

    // Bytes read (fewer at the end of the file, 0 on failure).
    uint32_t Read(void* buffer, uint32_t count);
    // origin 0 begin, 1 current, 2 end; the new position or -1.
    int64_t Seek(int64_t offset, int origin);
    int64_t GetPosition() const;

private:
    std::FILE* file_ = nullptr;
    std::string name_;
};
