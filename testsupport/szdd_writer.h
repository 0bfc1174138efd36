// Writes SZDD compressed files (the COMPRESS.EXE form that LZ32 expands): the header
// "SZDD\x88\xf0\x27\x33", method 'A', the missing last character of the name and the
// expanded length, then LZSS data with a 4096-byte window.
#pragma once

#include <string>

namespace testsupport {

// Compresses the bytes. missingChar is the character the compressed file name lost.
// Matches are found through hash chains over the last 4096 bytes (including the blanks the
// expander's window starts with), fast enough for files of megabytes.
std::string SzddCompress(const std::string& data, char missingChar = '\0');

}  // namespace testsupport
