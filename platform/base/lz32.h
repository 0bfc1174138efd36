// LZ32 expansion of compressed data files (the SZDD form written by COMPRESS.EXE), in the
// shape of the Win32 calls. A plain file passes through unchanged.
//
// A compressed file is expanded whole into memory when it is opened; its expanded size
// must match the size recorded in its header, so a truncated or corrupt file fails to
// open instead of reading as a short file.
#pragma once

#include <cstdint>
#include <string>

// Handles are small non-negative integers; errors are the negative LZERROR_ codes.
constexpr int LZERROR_BADINHANDLE = -1;
constexpr int LZERROR_BADOUTHANDLE = -2;
constexpr int LZERROR_READ = -3;
constexpr int LZERROR_WRITE = -4;
constexpr int LZERROR_GLOBALLOC = -5;
constexpr int LZERROR_GLOBLOCK = -6;
constexpr int LZERROR_BADVALUE = -7;
constexpr int LZERROR_UNKNOWNALG = -8;

// The OpenFile style flags the callers pass; only reading is supported.
constexpr uint32_t OF_READ = 0x0000;

// Opens a file by its documented (backslash, any case) name. Returns a handle or a
// negative LZERROR_ code.
int LZOpenFileA(const std::string& fileName, uint32_t style = OF_READ);
// Reads up to count bytes; returns the number read (0 at the end) or a negative code.
int32_t LZRead(int handle, void* buffer, int32_t count);
// Moves within the expanded data; origin 0 from the start, 1 from the current position,
// 2 from the end. Returns the new position or a negative code.
int32_t LZSeek(int handle, int32_t offset, int origin);
void LZClose(int handle);

namespace platform {

// Expands an SZDD file held in memory with libmspack into *expanded (replacing what it
// held). Returns 0, or LZERROR_READ when the file is truncated or corrupt or does not expand
// to the length its header records, LZERROR_UNKNOWNALG when it is not SZDD or uses another
// method, LZERROR_GLOBALLOC when memory runs out.
int ExpandSzdd(const std::string& compressed, std::string* expanded);

}  // namespace platform
