// The program's cursors: pixel pictures read from their text source, written as Windows
// cursor files (16 colours, a see-through mask, the hot spot in the file's header).
#include "cursor_art.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace artgen {

namespace {

constexpr int kSide = 32;

// The colours a cursor's pixels may take, by their letter; index 0 also fills the
// see-through pixels under the mask.
struct Ink {
    char letter;
    uint8_t r, g, b;
};
constexpr Ink kInks[] = {{'#', 0, 0, 0},         {'o', 255, 255, 255}, {'y', 240, 200, 40},
                         {'g', 160, 160, 160}, {'r', 200, 56, 48}};
constexpr int kInkCount = static_cast<int>(sizeof kInks / sizeof kInks[0]);

struct Cursor {
    int id = 0, hotX = 0, hotY = 0;
    std::vector<std::string> rows;
};

void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

int InkOf(char c) {
    for (int i = 0; i < kInkCount; ++i)
        if (kInks[i].letter == c) return i;
    return -1;
}

std::string CursorFile(const Cursor& c) {
    constexpr uint32_t kXorBytes = kSide * kSide / 2, kAndBytes = kSide * kSide / 8;
    constexpr uint32_t kImageBytes = 40 + 16 * 4 + kXorBytes + kAndBytes;
    std::string out;
    Put16(out, 0);  // the directory: a cursor file of one picture
    Put16(out, 2);
    Put16(out, 1);
    out.push_back(static_cast<char>(kSide));
    out.push_back(static_cast<char>(kSide));
    out.push_back(16);
    out.push_back(0);
    Put16(out, static_cast<uint32_t>(c.hotX));
    Put16(out, static_cast<uint32_t>(c.hotY));
    Put32(out, kImageBytes);
    Put32(out, 22);
    Put32(out, 40);  // the picture's header: the colour rows and the mask count as one height
    Put32(out, kSide);
    Put32(out, 2 * kSide);
    Put16(out, 1);
    Put16(out, 4);
    Put32(out, 0);
    Put32(out, kXorBytes + kAndBytes);
    for (int i = 0; i < 4; ++i) Put32(out, 0);
    for (int i = 0; i < 16; ++i) {
        const Ink ink = i < kInkCount ? kInks[i] : Ink{' ', 0, 0, 0};
        out.push_back(static_cast<char>(ink.b));
        out.push_back(static_cast<char>(ink.g));
        out.push_back(static_cast<char>(ink.r));
        out.push_back(0);
    }
    // Rows bottom first: two pixels a byte, then the mask (a set bit lets the screen show).
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; x += 2) {
            const int a = InkOf(c.rows[size_t(y)][size_t(x)]), b = InkOf(c.rows[size_t(y)][size_t(x + 1)]);
            out.push_back(static_cast<char>((a < 0 ? 0 : a) << 4 | (b < 0 ? 0 : b)));
        }
    for (int y = kSide - 1; y >= 0; --y)
        for (int x = 0; x < kSide; x += 8) {
            uint8_t bits = 0;
            for (int k = 0; k < 8; ++k)
                if (InkOf(c.rows[size_t(y)][size_t(x + k)]) < 0) bits = static_cast<uint8_t>(bits | (0x80 >> k));
            out.push_back(static_cast<char>(bits));
        }
    return out;
}

}  // namespace

bool WriteCursors(const std::string& source, const std::string& dir, std::string* error) {
    std::ifstream in(source);
    if (!in) {
        *error = "cannot read " + source;
        return false;
    }
    std::vector<Cursor> cursors;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const bool inPicture = !cursors.empty() && cursors.back().rows.size() < kSide;
        if (inPicture) {
            // Inside a picture every line is a row, even one that starts with black.
            bool known = line.size() == kSide;
            for (char ch : line) known = known && (ch == '.' || InkOf(ch) >= 0);
            if (!known) {
                *error = source + ":" + std::to_string(lineNo) + ": a row is 32 of \".#oygr\"";
                return false;
            }
            cursors.back().rows.push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        Cursor c;
        std::istringstream words(line.rfind("cursor ", 0) == 0 ? line.substr(7) : std::string());
        if (!(words >> c.id >> c.hotX >> c.hotY) || c.id <= 0 || c.hotX < 0 || c.hotX >= kSide || c.hotY < 0 ||
            c.hotY >= kSide) {
            *error = source + ":" + std::to_string(lineNo) + ": expected \"cursor <resource> <hot x> <hot y>\"";
            return false;
        }
        cursors.push_back(c);
    }
    for (const Cursor& c : cursors) {
        if (c.rows.size() != kSide) {
            *error = source + ": cursor " + std::to_string(c.id) + " has " + std::to_string(c.rows.size()) + " rows, not 32";
            return false;
        }
        const std::string path = dir + "/cursor" + std::to_string(c.id) + ".cur";
        const std::string bytes = CursorFile(c);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f) std::fclose(f);
        if (!ok) {
            *error = "cannot write " + path;
            return false;
        }
    }
    return true;
}

}  // namespace artgen
