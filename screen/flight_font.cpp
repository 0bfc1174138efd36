/*
 * Loads glyph fonts from files, draws text with them into 8-bit pixels and turns the visible page
 * into a bitmap file. Loading runs from the opener through LoadFontFile to ParseFontFile, whose
 * checks on sizes and offsets let the drawing code read glyph cells without checks of its own.
 * LoadScreenFont also passes the cockpit font's cell size to g_ScreenLayout and a mask copy of the
 * font to the renderer through g_PixelLayout. SaveScreenshot numbers the file and writes what
 * ScreenshotImage builds.
 */
#include "screen/flight_font.h"

#include <algorithm>
#include <cstring>

#include "core/system.h"
#include "platform/base/files.h"
#include "render/pixels8.h"
#include "screen/dd_view.h"
#include "screen/screen_layout.h"

BitmapFont g_CockpitFont;
BitmapFont g_ReadoutFont;

namespace {

// 256 offsets of 4 bytes, then 4 bytes each for width, height and data size.
constexpr size_t kFontHeader = 1024 + 12;
int g_screenshotCounter = 1;

std::FILE* OpenFromSupport(const std::string& name) {
    std::string dir = g_System.GetDir(kDirSupport);
    if (dir.empty()) return nullptr;
    if (dir.back() != '\\') dir += '\\';
    return std::fopen(platform::ToHostPath(dir + name).c_str(), "rb");
}

FlightScreenFileOpener g_opener;

// The renderer's copy of the installed view font.
std::vector<int32_t> g_viewFontOffsets;
// g_PixelLayout points into this vector and the one above, so its pointers must be set again
// whenever either is refilled.
std::vector<uint8_t> g_viewFontMasks;

uint32_t FontLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool ReadWholeFile(std::FILE* f, std::vector<uint8_t>* out) {
    out->clear();
    uint8_t buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells the two apart.
    return std::ferror(f) == 0;
}

bool LoadFontFile(const std::string& name, BitmapFont* font) {
    std::FILE* f = g_opener ? g_opener(name) : OpenFromSupport(name);
    if (!f) return false;
    std::vector<uint8_t> bytes;
    const bool read = ReadWholeFile(f, &bytes);
    std::fclose(f);
    return read && ParseFontFile(bytes, font);
}

}  // namespace

bool ParseFontFile(const std::vector<uint8_t>& bytes, BitmapFont* font) {
    if (bytes.size() < kFontHeader) return false;
    // Filled locally and moved out at the end, so a refused file leaves the caller's font as it
    // was.
    BitmapFont f;
    for (size_t i = 0; i < 256; ++i) f.offsets[i] = FontLe32(bytes.data() + i * 4);
    f.width = static_cast<int32_t>(FontLe32(bytes.data() + 1024));
    f.height = static_cast<int32_t>(FontLe32(bytes.data() + 1028));
    const uint32_t size = FontLe32(bytes.data() + 1032);
    if (f.width <= 0 || f.height <= 0 || f.width > 256 || f.height > 256) return false;
    // The first length test keeps this subtraction from wrapping. Bytes after the glyph data are
    // ignored.
    if (size == 0 || bytes.size() - kFontHeader < size) return false;
    // Every cell must lie inside the glyph data.
    const uint64_t cell = uint64_t(f.width) * uint64_t(f.height);
    // The sum is taken in 64 bits because a large 32-bit offset could wrap and pass. With 8 x 16
    // cells and 32768 bytes of data, 32640 is the last offset accepted.
    for (uint32_t off : f.offsets)
        if (uint64_t(off) + cell > size) return false;
    f.data.assign(bytes.begin() + static_cast<ptrdiff_t>(kFontHeader),
                  bytes.begin() + static_cast<ptrdiff_t>(kFontHeader + size));
    *font = std::move(f);
    return true;
}

bool LoadBitmapFontFile(const std::string& name, BitmapFont* font) { return LoadFontFile(name, font); }

void SetFlightScreenFileOpener(FlightScreenFileOpener opener) { g_opener = std::move(opener); }

std::FILE* OpenFlightScreenFile(const std::string& name) { return g_opener ? g_opener(name) : OpenFromSupport(name); }

std::string ScreenFontName(int n) { return "cournew" + std::to_string(n - 1) + ".fnt"; }

void InstallViewFont(const BitmapFont& font) {
    PixelLayout& l = g_PixelLayout;
    if (!font.Loaded()) {
        // The pointers are dropped before the vectors they point into are emptied.
        l.glyphOffsets = nullptr;
        l.glyphData = nullptr;
        g_viewFontOffsets.clear();
        g_viewFontMasks.clear();
        return;
    }
    g_viewFontOffsets.assign(font.offsets.begin(), font.offsets.end());
    g_viewFontMasks.resize(font.data.size());
    std::transform(font.data.begin(), font.data.end(), g_viewFontMasks.begin(),
                   [](uint8_t ink) { return ink ? uint8_t(0xFF) : uint8_t(0); });
    l.glyphOffsets = g_viewFontOffsets.data();
    l.glyphData = g_viewFontMasks.data();
    l.charWidth = font.width;
    l.lineHeight = font.height;
}

int LoadScreenFont(int n) {
    // Resolutions above 3 have no file: n = 5 moves down to 3 and then tries cournew2.fnt,
    // cournew1.fnt and cournew0.fnt. With n below 1 nothing is tried and the result is 0.
    for (int r = n; r >= 1; --r) {
        if (r > 3) continue;
        BitmapFont font;
        if (!LoadFontFile(ScreenFontName(r), &font)) continue;
        g_CockpitFont = std::move(font);
        g_ScreenLayout[kLayCellWidth] = g_CockpitFont.width;
        g_ScreenLayout[kLayCellHeight] = g_CockpitFont.height;
        InstallViewFont(g_CockpitFont);
        return 1;
    }
    return 0;
}

int LoadReadoutFont(int n) {
    // r does not enter the file name, so further passes try the same file again.
    for (int r = n; r >= 1; --r) {
        if (r > 3) continue;
        BitmapFont font;
        if (!LoadFontFile("fullbuf0.fnt", &font)) continue;
        g_ReadoutFont = std::move(font);
        return 1;
    }
    return 0;
}

int32_t DrawFontChar8(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y, uint8_t c,
                      uint8_t foreground, uint8_t background, const BitmapFont& font) {
    // The position advances even without pixels, so DrawFontString8 with null bits measures a
    // text: 10 characters of width 8 from x = 5 give 85.
    if (!font.Loaded() || !bits) return x + font.width;
    const uint8_t* g = font.Glyph(c);
    for (int32_t row = 0; row < font.height; ++row) {
        const int32_t py = y + row;
        if (py < 0 || py >= height) continue;
        uint8_t* out = bits + static_cast<ptrdiff_t>(py) * pitch;
        for (int32_t col = 0; col < font.width; ++col) {
            const int32_t px = x + col;
            if (px < 0 || px >= width) continue;
            out[px] = g[row * font.width + col] ? foreground : background;
        }
    }
    return x + font.width;
}

int32_t DrawFontString8(uint8_t* bits, int32_t pitch, int32_t width, int32_t height, int32_t x, int32_t y,
                        const std::string& text, uint8_t foreground, uint8_t background, const BitmapFont& font) {
    // Codes above 127 are negative where char is signed; the cast to uint8_t keeps the glyph index
    // within 0 to 255.
    for (char ch : text)
        x = DrawFontChar8(bits, pitch, width, height, x, y, static_cast<uint8_t>(ch), foreground, background, font);
    return x;
}

std::vector<uint8_t> ScreenshotImage(CDDView& view) {
    std::vector<uint8_t> out;
    gfx::Surface8* page = view.GetSurface(-1);
    SurfaceBits bits;
    // Once this lock succeeds, the code must run on to ReleaseBits below; a return in between
    // would leave the page locked.
    if (!page || !view.GetBits(-1, &bits)) return out;
    // The size of the page locked, whatever the system object's screen size says.
    const int32_t w = page->Width(), h = page->Height();
    const uint32_t image = uint32_t(w) * uint32_t(h);
    auto put16 = [&out](uint32_t v) { for (int i = 0; i < 2; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto put32 = [&out](uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    // The letters BM, low byte first. The 1078 below is 14 bytes of file header, 40 of info header
    // and 256 x 4 of colours, so a 640 x 480 page has 307200 pixel bytes and makes a file of
    // 308278.
    put16(0x4D42);
    put32(image + 1078);
    put16(0);
    put16(0);
    put32(1078);
    put32(40);
    put32(static_cast<uint32_t>(w));
    put32(static_cast<uint32_t>(h));
    put16(1);
    put16(8);
    put32(0);
    put32(image);
    put32(0);
    put32(0);
    put32(256);
    put32(0);
    const gfx::Palette* pal = view.GetPalette();
    // Without a palette, default entries are written, since the pixel offset in the header already
    // counts 1024 bytes of colours.
    for (int i = 0; i < 256; ++i) {
        const gfx::PaletteEntry e = pal ? pal->Entry(i) : gfx::PaletteEntry{};
        out.push_back(e.blue);
        out.push_back(e.green);
        out.push_back(e.red);
        out.push_back(e.flags);
    }
    // The positive height in the header means bottom-up rows, so the last row goes first. Rows lie
    // pitch bytes apart, but w bytes of each are copied.
    for (int32_t y = h - 1; y >= 0; --y) {
        const uint8_t* row = bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch;
        out.insert(out.end(), row, row + w);
    }
    view.ReleaseBits(-1);
    return out;
}

int NextScreenshotNumber() { return g_screenshotCounter; }

std::string SaveScreenshot(CDDView& view, const std::string& directory) {
    std::string path = directory;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    // The counter moves on before the image is made, so a failed screenshot still uses up its
    // number.
    path += "screen" + std::to_string(g_screenshotCounter++) + ".dib";
    const std::vector<uint8_t> image = ScreenshotImage(view);
    if (image.empty()) return {};
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    std::fclose(f);
    return ok ? path : std::string();
}
