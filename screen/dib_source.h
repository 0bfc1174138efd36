// The byte sources CDIB reads bitmaps through: a plain file or an LZ32 handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/dib.h"

class CDIB::Source {
public:
    virtual ~Source() = default;
    // Position of the bitmap's first byte; negative when it cannot be told.
    virtual int64_t Start() = 0;
    // Reads exactly count bytes; false on a short read or an error.
    virtual bool Read(void* buffer, size_t count) = 0;
    // Moves to offset bytes after the bitmap's first byte; false when that fails.
    virtual bool Seek(int64_t offset) = 0;
    // Bytes from the bitmap's first byte to the end of the file; negative when unknown.
    virtual int64_t Length() = 0;
};
