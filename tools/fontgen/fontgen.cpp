// fontgen: writes the flight screen's bitmap fonts described by data/fonts/fonts.txt into a
// folder. Usage: fontgen <fonts.txt> <output folder>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/vector_canvas.h"
#include "screen/flight_font.h"
#include "testsupport/font_writer.h"

namespace {

// Turns a text list of font descriptions into bitmap font files, one per described font. main
// reads the whole list before writing anything, then for each FontSpec draws the glyphs with
// Render, has testsupport::FontFileImage build the bytes and writes them out. The first failure
// ends the run with status 1, and files already written stay in the folder.
struct FontSpec {
    std::string file, face;
    int width = 0, height = 0;
    double size = 0, baseline = 0;
    bool bold = false;
};

// Lines of "file face... width height size baseline bold"; the face may hold blanks.
bool ReadSpecs(const std::string& path, std::vector<FontSpec>* specs) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Only an empty line or one with # in the first column is skipped; a line of blanks yields
        // no words and fails the read.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.size() < 7) return false;
        FontSpec f;
        f.file = w[0];
        // The last five words are the settings, so the face is what lies between them and the file
        // name: with 8 words, w[1] and w[2] joined by one blank.
        for (size_t i = 1; i + 5 < w.size(); ++i) f.face += (i > 1 ? " " : "") + w[i];
        const size_t n = w.size();
        f.width = std::stoi(w[n - 5]);
        f.height = std::stoi(w[n - 4]);
        f.size = std::stod(w[n - 3]);
        f.baseline = std::stod(w[n - 2]);
        f.bold = w[n - 1] == "1";
        specs->push_back(f);
    }
    // A list without any font counts as a failure too.
    return !specs->empty();
}

BitmapFont Render(const FontSpec& s) {
    BitmapFont font;
    font.width = s.width;
    font.height = s.height;
    const size_t cell = static_cast<size_t>(s.width * s.height);
    font.data.assign(cell * 256, 0);
    // One byte per pixel, cells in code order: at 8 by 16 a cell is 128 bytes and code 65 starts
    // at 8320. Codes outside 33 to 126 keep cells of zeros.
    for (int c = 0; c < 256; ++c) font.offsets[static_cast<size_t>(c)] = static_cast<uint32_t>(c * cell);
    for (int c = 33; c < 127; ++c) {
        gfx::VectorCanvas canvas(s.width, s.height);
        canvas.SetColour(1, 1, 1);
        canvas.SetFont(s.face, s.size, s.bold);
        const std::string text(1, static_cast<char>(c));
        // Centred in the cell on the baseline.
        canvas.MoveTo((s.width - canvas.TextAdvance(text)) / 2.0, s.baseline);
        canvas.ShowText(text);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(canvas.Pixels());
        for (int y = 0; y < s.height; ++y) {
            // Stride counts bytes, so the row is found through the byte pointer. Bits 8 to 15 of a
            // pixel must exceed 96 to set it: 97 gives 1, 96 gives 0.
            const uint32_t* row = reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * canvas.Stride());
            for (int x = 0; x < s.width; ++x)
                font.data[static_cast<size_t>(c) * cell + static_cast<size_t>(y * s.width + x)] =
                    ((row[x] >> 8) & 0xFF) > 96 ? 1 : 0;
        }
    }
    return font;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: fontgen <fonts.txt> <output folder>\n";
        return 2;
    }
    std::vector<FontSpec> specs;
    if (!ReadSpecs(argv[1], &specs)) {
        std::cerr << "fontgen: cannot read " << argv[1] << "\n";
        return 1;
    }
    for (const FontSpec& s : specs) {
        const std::vector<uint8_t> image = testsupport::FontFileImage(Render(s));
        const std::string path = std::string(argv[2]) + "/" + s.file;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size()) {
            std::cerr << "fontgen: cannot write " << path << "\n";
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
