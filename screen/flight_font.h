// The flight screen's bitmap fonts and its screenshots.
//
// Font file (little-endian): a glyph table of 256 uint32 byte offsets into the glyph data
// (by character code), the cell width W, the cell height H and the data size S (int32
// each), then S bytes of glyph data: each glyph H rows of W bytes, non-zero ink. A file
// whose glyph would reach past the data is refused.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"

class CDDView;

struct BitmapFont {
    std::array<uint32_t, 256> offsets{};
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> data;
    bool Loaded() const { return width > 0 && height > 0 && !data.empty(); }
    // The cell of a character (never null for a loaded font).
    const uint8_t* Glyph(uint8_t c) const { return data.data() + offsets[c]; }
};

extern BitmapFont g_CockpitFont;
extern BitmapFont g_ReadoutFont;

// Parses a font file image; false (font unchanged) when it is short, its sizes are not
// positive, or a glyph offset lets a cell reach past the glyph data.
bool ParseFontFile(const std::vector<uint8_t>& bytes, BitmapFont* font);

// How the loaders open a font file by name (support directory); the default opens it from
// the system object's support directory. The program installs none: the default is the
// program's own way; tests put their font files elsewhere.
using FlightScreenFileOpener = std::function<std::FILE*(const std::string& name)>;
void SetFlightScreenFileOpener(FlightScreenFileOpener opener);
// Opens a file of the support directory through that opener ("rb"); null when missing.
std::FILE* OpenFlightScreenFile(const std::string& name);

// Loads the cockpit font of resolution n, falling back to the lower resolutions' files
// ("cournew2.fnt", "cournew1.fnt", "cournew0.fnt"); words 30 and 31 of g_ScreenLayout take
// its cell size and the renderer's view text takes the font (InstallViewFont). 1 when one
// loaded.
int LoadScreenFont(int n);
// Hands a font to the renderer's view text (g_PixelLayout of render/pixels8.h, which the
// map's sector numbers and names are written with): a copy whose ink pixels are 0xFF masks,
// its glyph offsets and its cell. LoadScreenFont installs the cockpit font so; an empty font
// uninstalls it (the renderer then writes no texts).
void InstallViewFont(const BitmapFont& font);

// Loads the readout font "fullbuf0.fnt" (the same file at every resolution).
int LoadReadoutFont(int n);
// Loads any font file of the support directory by name (through the opener above); false
// when it is missing or unreadable (the font is left unchanged).
bool LoadBitmapFontFile(const std::string& name, BitmapFont* font);
// The name of the resolution's cockpit font file.
std::string ScreenFontName(int n);

// Draws a character or a string into 8-bit pixels, clipped to width x height: ink pixels in
// the foreground colour, the rest in the background colour. Returns the x after the text.
int32_t DrawFontChar8(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t c,
                      uint8_t foreground, uint8_t background, const BitmapFont& font);
int32_t DrawFontString8(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                        const std::string& text, uint8_t foreground, uint8_t background, const BitmapFont& font);

// The screenshot: the visible page of the view and its palette as an 8-bit bitmap file
// image (bottom-up rows, 256 colours), its size taken from the locked page. Empty when the
// page cannot be locked.
std::vector<uint8_t> ScreenshotImage(CDDView& view);
// Writes the next "screen%d.dib" (the counter starts at 1 with the program and replaces an
// existing file) into the directory; the path written, or "" when it could not be written.
std::string SaveScreenshot(CDDView& view, const std::string& directory);
// The number the next screenshot gets.
int NextScreenshotNumber();
