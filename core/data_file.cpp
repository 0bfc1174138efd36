/*
 * Wraps one stdio stream that Open acquires and Close or the destructor releases; a null file_
 * means closed, and reading, seeking and position queries test for it first.
 */
#include "core/data_file.h"

#include <cerrno>

#include "platform/base/files.h"

CFile::~CFile() { Close(); }

// The old file is closed before the new name is tried, so a failed Open leaves the object closed
// with an empty name.
bool CFile::Open(const std::string& name, uint32_t mode, Cause* cause) {
    Close();
    const char* how = nullptr;
    // Create is tested first because its bit lies outside the low two access bits: 0x1001 gives
    // "w+b", 0x0001 gives "r+b".
    if (mode & modeCreate) how = "w+b";
    else if ((mode & 3) == modeRead) how = "rb";
    else how = "r+b";
    const std::string host = platform::ToHostPath(name);
    if (host.empty()) {
        if (cause) *cause = badPath;
        return false;
    }
    // Cleared so that a stale value cannot be mapped to a wrong cause below.
    errno = 0;
    file_ = std::fopen(host.c_str(), how);
    if (file_ == nullptr) {
        if (cause) {
            switch (errno) {
                case ENOENT: *cause = fileNotFound; break;
                case ENOTDIR:
                case ENAMETOOLONG: *cause = badPath; break;
                case EACCES:
                case EPERM:
                case EROFS:
                case EISDIR: *cause = accessDenied; break;
                case ENOSPC: *cause = diskFull; break;
                default: *cause = genericException; break;
            }
        }
        return false;
    }
    name_ = name;
    if (cause) *cause = none;
    return true;
}

void CFile::Close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    name_.clear();
}

uint32_t CFile::Read(void* buffer, uint32_t count) {
    if (file_ == nullptr || buffer == nullptr) return 0;
    return static_cast<uint32_t>(std::fread(buffer, 1, count, file_));
}

int64_t CFile::Seek(int64_t offset, int origin) {
    if (file_ == nullptr) return -1;
    // Any origin other than 1 or 2 counts from the beginning.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<int64_t>(ftello(file_));
}

int64_t CFile::GetPosition() const { return file_ ? static_cast<int64_t>(ftello(file_)) : -1; }
