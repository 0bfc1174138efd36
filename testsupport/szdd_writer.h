// Writes SZDD compressed files (the COMPRESS.EXE form that LZ32 expands): the header
// "SZDD\x88\xf0\x27\x33", method 'A', the missing last character of the name and the
// expanded length, then LZSS data with a 4096-byte window.
#pragma once

#include <string>

namespace testsupport {

// Compresses the bytes. missingChar is the character the compressed file name lost.
// The encoder looks for the longest match in the whole window (brute force: meant for
// test files of some kilobytes).
std::string SzddCompress(const std::string& data, char missingChar = '\0');

}  // namespace testsupport
