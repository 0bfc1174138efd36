// Reading bitmaps from LZ32-compressed files. Kept apart from the rest of CDIB so that
// programs that never read compressed pictures do not pull in the expander.
#include "platform/base/lz32.h"
#include "screen/dib.h"
#include "screen/dib_source.h"

namespace {

// An LZ32 handle. Every seek must land on the offset asked for counted from the start of
// the file, so a compressed bitmap is read only when it begins at the file's first byte.
class LzSource : public CDIB::Source {
public:
    explicit LzSource(int handle) : handle_(handle) {}
    int64_t Start() override {
        start_ = LZSeek(handle_, 0, 1);
        return start_;
    }
    bool Read(void* buffer, size_t count) override {
        if (count > 0x7FFFFFFF) return false;
        return LZRead(handle_, buffer, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
    }
    bool Seek(int64_t offset) override {
        if (offset < 0 || offset > 0x7FFFFFFF) return false;
        const int64_t at = start_ + offset;
        if (at > 0x7FFFFFFF) return false;
        return LZSeek(handle_, static_cast<int32_t>(at), 0) == offset;
    }
    int64_t Length() override {
        const int32_t here = LZSeek(handle_, 0, 1);
        const int32_t end = LZSeek(handle_, 0, 2);
        if (here < 0 || end < 0 || LZSeek(handle_, here, 0) != here) return -1;
        return end - start_;
    }

private:
    int handle_;
    int64_t start_ = 0;
};

}  // namespace

int CDIB::ReadCompressedFile(int lzHandle, CFadePalette* palette, int realize, int realizeArg) {
    if (lzHandle < 0) return 0;
    LzSource source(lzHandle);
    return Read(source, palette, realize, realizeArg);
}
