// zlib's deflate and inflate over bytes in memory: the general-purpose decoder that the
// archive stream's decoding is measured beside (bench/archive_bench).
#pragma once

#include <string>

namespace platform {

// The zlib stream of bytes at the given level (0..9); empty when zlib fails.
std::string ZlibDeflate(const std::string& bytes, int level);

// Inflates a zlib stream into *out, whose size is the length expected (the caller sizes it
// once and reuses it). True when the stream decodes to exactly that length and ends there.
bool ZlibInflate(const std::string& compressed, std::string* out);

}  // namespace platform
