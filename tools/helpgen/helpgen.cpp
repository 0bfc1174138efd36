// Draws the flight screen's help images from data/help/help.txt (its comment gives the
// format) with the flight screen's fonts, and writes them as the game reads them: the byte
// count, then the run-length coded picture.
//
//   helpgen <help.txt> <font folder> <out folder>
//   helpgen --png <help.txt> <font folder> <name> <size> <out.png>   (one image, to look at)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/art/png_file.h"
#include "screen/flight_font.h"
#include "testsupport/rle_writer.h"

namespace {

// Flight palette entries of the cockpit colours (every cockpit art archive gives them the
// same): the typewriter's black, the buff card, the red of the title and the stamp, and
// the leather of the card's edge.
constexpr uint8_t kInk = 16, kCard = 17, kRed = 28, kLeather = 31;

// The sizes: the small 3D window of each screen resolution, and the font each is typed in.
struct Size {
    int w, h;
    const char* font;
};
constexpr Size kSizes[3] = {{400, 300, "mapfont0.fnt"}, {500, 375, "fullbuf0.fnt"}, {640, 480, "cournew1.fnt"}};
// The card's grid in characters: two columns of 28 with 2 between, 28 rows.
constexpr int kLineChars = 28, kGridCols = 58, kGridRows = 28, kColumnRows = 24;

struct Line {
    enum Kind { kColumn, kHeading, kEntry } kind;
    std::string a, b;
};
struct Image {
    std::string name, title, footer;
    bool sized = true;
    std::vector<Line> lines;
};

std::string Quoted(const std::string& s) {
    const size_t a = s.find('"'), b = s.rfind('"');
    return a == std::string::npos || b <= a ? std::string() : s.substr(a + 1, b - a - 1);
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ReadImages(const char* path, std::vector<Image>* out, std::string* error) {
    std::ifstream in(path);
    if (!in) return *error = "cannot read", false;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        const std::string t = Trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::istringstream words(t);
        std::string word;
        words >> word;
        if (word == "image") {
            Image im;
            std::string sizes;
            words >> im.name >> sizes;
            im.sized = sizes == "sized";
            im.title = Quoted(t);
            if (im.name.empty() || (sizes != "sized" && sizes != "single"))
                return *error = "line " + std::to_string(n) + ": image NAME sized|single \"TITLE\"", false;
            out->push_back(im);
            continue;
        }
        if (out->empty()) return *error = "line " + std::to_string(n) + ": before the first image", false;
        Image& im = out->back();
        if (word == "column" || word == "heading") {
            im.lines.push_back({word == "column" ? Line::kColumn : Line::kHeading, Quoted(t), ""});
        } else if (word == "footer") {
            im.footer = Quoted(t);
        } else {
            const size_t bar = t.find('|');
            if (bar == std::string::npos) return *error = "line " + std::to_string(n) + ": KEYS | WHAT", false;
            Line l{Line::kEntry, Trim(t.substr(0, bar)), Trim(t.substr(bar + 1))};
            if (static_cast<int>(l.a.size() + l.b.size()) + 3 > kLineChars)
                return *error = "line " + std::to_string(n) + ": longer than " + std::to_string(kLineChars), false;
            im.lines.push_back(l);
        }
    }
    return true;
}

struct Card {
    int w, h;
    std::vector<uint8_t> px;
    const BitmapFont& font;
    int ox = 0, oy = 0;
    Card(int w_, int h_, const BitmapFont& f) : w(w_), h(h_), px(size_t(w_) * size_t(h_), kCard), font(f) {
        ox = (w - kGridCols * font.width) / 2;
        oy = (h - kGridRows * font.height) / 2;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    void Frame(int x0, int y0, int x1, int y1, int t, uint8_t c) {
        Fill(x0, y0, x1, y0 + t, c);
        Fill(x0, y1 - t, x1, y1, c);
        Fill(x0, y0, x0 + t, y1, c);
        Fill(x1 - t, y0, x1, y1, c);
    }
    // Text at a grid cell (column may be fractional through `dx` pixels).
    int Text(int col, int row, const std::string& s, uint8_t c, int dx = 0) {
        return DrawFontString8(px.data(), w, w, h, ox + col * font.width + dx, oy + row * font.height, s, c, kCard, font);
    }
    int RowY(int row) const { return oy + row * font.height; }
};

std::vector<uint8_t> DrawCard(const Image& im, int size, const BitmapFont& font) {
    const Size& z = kSizes[size];
    Card c(z.w, z.h, font);
    // The leather edge, the card and a ruled frame inside it.
    const int edge = std::max(3, z.w / 80);
    c.Frame(0, 0, z.w, z.h, edge, kLeather);
    c.Frame(edge + 2, edge + 2, z.w - edge - 2, z.h - edge - 2, 1, kInk);
    // The title, centred, with a double rule beneath.
    const int titleCol = (kGridCols - static_cast<int>(im.title.size())) / 2;
    c.Text(titleCol, 0, im.title, kRed);
    const int ruleY = c.RowY(1) + font.height / 2;
    c.Fill(c.ox, ruleY - 2, c.ox + kGridCols * font.width, ruleY - 1, kInk);
    c.Fill(c.ox, ruleY + 1, c.ox + kGridCols * font.width, ruleY + 2, kInk);
    // The two columns.
    int column = -1, row = 0;
    for (const Line& l : im.lines) {
        if (l.kind == Line::kColumn) {
            ++column;
            row = 2;
        } else if (l.kind == Line::kHeading) {
            ++row;
        }
        if (column < 0 || column > 1 || row >= 2 + kColumnRows) continue;
        const int col = column * (kLineChars + 2);
        if (l.kind == Line::kEntry) {
            const int dots = kLineChars - static_cast<int>(l.a.size() + l.b.size()) - 2;
            c.Text(col, row, l.a + " " + std::string(size_t(std::max(dots, 1)), '.') + " " + l.b, kInk);
        } else {
            c.Text(col, row, l.a, kInk);
            const int y = c.RowY(row + 1) - 1;
            c.Fill(c.ox + col * font.width, y, c.ox + (col + static_cast<int>(l.a.size())) * font.width, y + 1, kInk);
        }
        ++row;
    }
    // The foot: the way back on the left, the squadron's stamp on the right.
    c.Text(0, kGridRows - 1, im.footer, kInk);
    const std::string stamp = "RESTRICTED";
    const int sc = kGridCols - static_cast<int>(stamp.size()) - 1;
    c.Text(sc, kGridRows - 1, stamp, kRed);
    c.Frame(c.ox + sc * font.width - 3, c.RowY(kGridRows - 1) - 2,
            c.ox + (sc + static_cast<int>(stamp.size())) * font.width + 3, c.RowY(kGridRows) + 1, 1, kRed);
    return c.px;
}

bool LoadFont(const std::string& dir, const char* name, BitmapFont* font) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return in.good() || in.eof() ? ParseFontFile(bytes, font) : false;
}

bool WriteHelpFile(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    const std::string file = testsupport::HelpImageFile(px, w, h);
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    return out.good();
}

// The colours as the cockpit archives give them, for looking at a picture.
gfx::Palette PreviewPalette() {
    gfx::Palette p;
    gfx::PaletteEntry e[256];
    for (int i = 0; i < 256; ++i) e[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    e[kInk] = {8, 8, 8, 0};
    e[kCard] = {236, 232, 214, 0};
    e[kRed] = {176, 34, 24, 0};
    e[kLeather] = {112, 72, 36, 0};
    p.SetEntries(0, 256, e);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const bool png = argc == 7 && std::string(argv[1]) == "--png";
    if (!png && argc != 4) {
        std::cerr << "usage: helpgen <help.txt> <font folder> <out folder>\n"
                     "       helpgen --png <help.txt> <font folder> <name> <size 0..2> <out.png>\n";
        return 2;
    }
    const char* source = png ? argv[2] : argv[1];
    const std::string fontDir = png ? argv[3] : argv[2];
    std::vector<Image> images;
    std::string error;
    if (!ReadImages(source, &images, &error)) {
        std::cerr << "helpgen: " << source << ": " << error << "\n";
        return 1;
    }
    BitmapFont fonts[3];
    for (int s = 0; s < 3; ++s)
        if (!LoadFont(fontDir, kSizes[s].font, &fonts[s])) {
            std::cerr << "helpgen: cannot read the font " << fontDir << "/" << kSizes[s].font << "\n";
            return 1;
        }
    if (png) {
        const int size = std::clamp(std::atoi(argv[5]), 0, 2);
        for (const Image& im : images)
            if (im.name == argv[4]) {
                const std::vector<uint8_t> px = DrawCard(im, size, fonts[size]);
                return gfx::WriteIndexedPng(argv[6], px.data(), kSizes[size].w, kSizes[size].h, kSizes[size].w,
                                            PreviewPalette())
                           ? 0
                           : 1;
            }
        std::cerr << "helpgen: no image " << argv[4] << "\n";
        return 1;
    }
    for (const Image& im : images) {
        for (int s = 0; s < (im.sized ? 3 : 1); ++s) {
            const std::string path = std::string(argv[3]) + "/" + im.name + (im.sized ? std::to_string(s) : "") + ".bin";
            if (!WriteHelpFile(path, DrawCard(im, s, fonts[s]), kSizes[s].w, kSizes[s].h)) {
                std::cerr << "helpgen: cannot write " << path << "\n";
                return 1;
            }
        }
    }
    return 0;
}
