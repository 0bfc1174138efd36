/*
 * Wraps zlib's one-call compression and a single-pass inflate into a buffer the caller has already
 * sized.
 */
#include "platform/base/reference/zlib_codec.h"

#include <zlib.h>

namespace platform {

std::string ZlibDeflate(const std::string& bytes, int level) {
    // The worst-case size, so the output fits at once; compress2 then sets size to the bytes
    // really used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), level) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

bool ZlibInflate(const std::string& compressed, std::string* out) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = static_cast<uInt>(out->size());
    const int r = inflate(&z, Z_FINISH);
    // Z_STREAM_END rules out a stream longer than the buffer, avail_out a shorter one.
    const bool whole = r == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    return whole;
}

}  // namespace platform
