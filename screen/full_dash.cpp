#include "screen/full_dash.h"

#include <algorithm>
#include <cstring>

#include "platform/base/lz32.h"
#include "screen/cockpit_art.h"
#include "screen/dd_view.h"
#include "screen/dib.h"
#include "screen/fade_palette.h"

int32_t g_FullDashLoaded = 0;
std::array<FullDashPlace, kDashGauges> g_FullDashPlaces{};
std::array<int32_t, kFullDashBoxRows * kFullDashBoxesPerRow * kFullDashBoxValues> g_FullDashBoxes{};
FullDashPicture g_FullDashPicture;

namespace {

// Panel kind by vehicle type 0..61.
constexpr uint8_t kFullDashKinds[kArtTypeCount] = {
    0, 0, 2, 1, 2, 2, 1, 1, 1, 0, 1, 2, 1, 0, 0, 0, 0, 0, 2, 0, 0, 1, 1, 2, 1, 2, 1, 0, 1, 1, 0,
    0, 0, 0, 0, 0, 2, 1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 2, 1, 1, 1, 1, 2, 1};

// The gauges' places by flight window size (640, 800, 1024) and panel kind (1, 2), gauges 0
// to 21. Gauges 0, 1 and 2 of every column are the panels' fixed instruments (altimeter,
// airspeed, compass tape); the others are laid out around them: kind 1 a tall panel with the
// altimeter in the middle, the climb indicator right of it, the G-meter and the turn needle
// left of the airspeed, fuel and engine at the right, gear, flaps and the lamps above the
// right-hand dials, the throttle at the far left; kind 2 a low, wide panel with the gear and
// flaps between the altimeter and the climb indicator and the turn needle under the compass.
// The engine gauges (7, 17) do not show on the full dash: their places are those of two more
// warning lamps, centred on the place and reaching its width and height each way, in the
// row of lamps after the warning lamp's own place (8).
// Gauges 12, 15, 18, 19 and 21 have no place (kNoPlace): they keep the places they had.
constexpr FullDashPlace kNoPlace{-1, -1, -1, -1};
const FullDashPlace kPlaces[3][2][kDashGauges] = {
    {// 640, kind 1
     {{361, 444, 60, 60}, {291, 442, 31, 31}, {307, 382, 41, 12}, {431, 444, 31, 31}, {490, 446, 22, 22},
      {101, 444, 16, 16}, {66, 437, 10, 14},  {569, 382, 8, 8}, {536, 374, 16, 16}, {126, 404, 20, 68},
      {401, 370, 36, 26}, {441, 370, 36, 26}, kNoPlace,           {176, 444, 22, 22}, {230, 444, 26, 26},
      kNoPlace,           {486, 374, 16, 16}, {594, 382, 8, 8}, kNoPlace,           kNoPlace,
      {511, 374, 16, 16}, kNoPlace},
     // 640, kind 2
     {{343, 451, 48, 48}, {233, 451, 24, 24}, {268, 431, 41, 12}, {453, 451, 24, 24}, {499, 455, 18, 18},
      {103, 451, 16, 16}, {68, 444, 10, 14},  {562, 418, 7, 7}, {534, 411, 14, 14}, {132, 410, 18, 60},
      {374, 415, 40, 26}, {374, 445, 40, 26}, kNoPlace,           {288, 460, 16, 16}, {178, 451, 20, 20},
      kNoPlace,           {492, 411, 14, 14}, {583, 418, 7, 7}, kNoPlace,           kNoPlace,
      {513, 411, 14, 14}, kNoPlace}},
    {// 800, kind 1
     {{452, 555, 74, 74}, {364, 553, 39, 39}, {384, 478, 50, 15}, {540, 555, 39, 39}, {613, 558, 28, 28},
      {126, 555, 20, 20}, {83, 546, 12, 18},  {712, 478, 10, 10}, {671, 468, 20, 20}, {158, 505, 25, 85},
      {502, 462, 45, 32}, {552, 462, 45, 32}, kNoPlace,           {220, 555, 28, 28}, {288, 555, 32, 32},
      kNoPlace,           {608, 468, 20, 20}, {743, 478, 10, 10}, kNoPlace,           kNoPlace,
      {640, 468, 20, 20}, kNoPlace},
     // 800, kind 2
     {{490, 564, 60, 60}, {353, 563, 31, 31}, {397, 540, 50, 15}, {628, 564, 31, 31}, {685, 569, 22, 22},
      {190, 564, 20, 20}, {147, 555, 12, 18}, {760, 523, 9, 9}, {729, 514, 18, 18}, {227, 513, 22, 75},
      {529, 519, 50, 32}, {529, 556, 50, 32}, kNoPlace,           {422, 575, 20, 20}, {284, 564, 25, 25},
      kNoPlace,           {676, 514, 18, 18}, {782, 523, 9, 9}, kNoPlace,           kNoPlace,
      {702, 514, 18, 18}, kNoPlace}},
    {// 1024, kind 1
     {{578, 710, 94, 94}, {466, 710, 47, 47}, {491, 611, 67, 20}, {690, 710, 47, 47}, {784, 713, 35, 35},
      {162, 710, 26, 26}, {106, 699, 16, 22}, {911, 611, 13, 13}, {858, 598, 26, 26}, {202, 646, 32, 109},
      {642, 592, 58, 42}, {706, 592, 58, 42}, kNoPlace,           {282, 710, 35, 35}, {368, 710, 42, 42},
      kNoPlace,           {778, 598, 26, 26}, {951, 611, 13, 13}, kNoPlace,           kNoPlace,
      {818, 598, 26, 26}, kNoPlace},
     // 1024, kind 2
     {{548, 721, 74, 74}, {373, 722, 39, 39}, {427, 688, 67, 20}, {724, 721, 39, 39}, {798, 727, 29, 29},
      {165, 721, 26, 26}, {109, 710, 16, 22}, {899, 668, 11, 11}, {854, 657, 22, 22}, {211, 655, 29, 96},
      {598, 663, 64, 42}, {598, 711, 64, 42}, kNoPlace,           {460, 735, 26, 26}, {285, 721, 32, 32},
      kNoPlace,           {786, 657, 22, 22}, {933, 668, 11, 11}, kNoPlace,           kNoPlace,
      {820, 657, 22, 22}, kNoPlace}},
};

// The readout boxes by window size (both panel kinds alike): the first row's y, the second
// row's y, the first box's x, the step to the next box, the box's width and height. The
// 800 x 600 row at y 158 is the panel's own; the others are scaled from it.
struct BoxRows {
    int32_t y1, y2, x, step, w, h;
};
constexpr BoxRows kBoxRows[3] = {
    {126, 142, 22, 74, 32, 12},
    {158, 178, 28, 93, 40, 15},
    {202, 228, 36, 119, 51, 19},
};
constexpr int32_t kBoxColour = 9;

// The picture file's bytes, expanded when it is LZ32-compressed.
bool ReadFullDashPicture(std::FILE* f, FullDashPicture* out) {
    std::string bytes;
    char buffer[16384];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > size_t(64) << 20) return false;  // no picture is this large
    }
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "SZDD", 4) == 0) {
        std::string expanded;
        if (platform::ExpandSzdd(bytes, &expanded) != 0) return false;
        bytes.swap(expanded);
    }
    std::FILE* t = std::tmpfile();
    if (!t) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), t) == bytes.size() && std::fseek(t, 0, SEEK_SET) == 0;
    CDIB dib;
    // The picture is painted in the flight palette's entries: its colour table goes to a
    // palette of its own, not to the screen's.
    CFadePalette colours;
    ok = ok && dib.ReadFile(t, &colours, 0, 0) == 1 && dib.IsValid();
    std::fclose(t);
    if (!ok) return false;
    const int32_t w = dib.GetWidth(), h = dib.GetHeight();
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    // The rows lie in the file as the format has them, each padded to four bytes (a file
    // too short for that holds them unpadded), the bottom row first unless it is top-down.
    auto le32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 | uint32_t(uint8_t(bytes[at + 2])) << 16 |
               uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint64_t pixelBytes = uint64_t(le32(2)) - le32(10);
    const size_t padded = (size_t(w) + 3) & ~size_t(3);
    const size_t stride = pixelBytes >= uint64_t(padded) * uint64_t(h) ? padded : size_t(w);
    out->width = w;
    out->height = h;
    out->pixels.assign(size_t(w) * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = dib.IsTopDown() ? size_t(y) : size_t(h - 1 - y);
        std::memcpy(&out->pixels[size_t(y) * size_t(w)], dib.GetBits() + row * stride, size_t(w));
    }
    return true;
}

}  // namespace

int FullDashKind(int type) { return type >= 0 && type < kArtTypeCount ? kFullDashKinds[type] : 0; }

std::string FullDashFileName(int type, int windowSize) {
    const char digit = static_cast<char>('0' + (windowSize >= 0 && windowSize <= 3 ? windowSize : 4));
    if (type < 0 || type >= kArtTypeCount) return {};
    if (type <= 1) {
        const int kind = FullDashKind(type);
        if (kind != 1 && kind != 2) return {};
        std::string n = kind == 1 ? "defdsh1x.dib" : "defdsh2x.dib";
        n[7] = digit;
        return n;
    }
    std::string n = ArtFileName(type, 0);
    if (n.size() != 12) return {};
    n[7] = digit;
    return n.substr(0, 8) + ".dsh";
}

bool FullDashGaugePlaced(int gauge) {
    return gauge >= 0 && gauge < kDashGauges && kPlaces[0][0][gauge].width >= 0;
}

FullDashPlace FullDashPlaceOf(int windowSize, int kind, int gauge) {
    if (kind < 1 || kind > 2 || gauge < 0 || gauge >= kDashGauges) return kNoPlace;
    return kPlaces[std::clamp(windowSize, 0, 2)][kind - 1][gauge];
}

int32_t FullDashWidth(int windowSize) {
    static const int32_t kWidths[3] = {640, 800, 1024};
    return kWidths[std::clamp(windowSize, 0, 2)];
}

int32_t FullDashHeight(int windowSize) {
    static const int32_t kHeights[3] = {240, 300, 368};
    return kHeights[std::clamp(windowSize, 0, 2)];
}

void FreeFullDash() {
    g_FullDashLoaded = 0;
    g_FullDashPicture = FullDashPicture{};
}

void LoadDefaultDash(int family, int artType, int windowSize, bool fullScreenMode) {
    g_FullDashLoaded = 0;
    if (!fullScreenMode || (family != 0 && family != 2)) return;
    const int kind = FullDashKind(artType);
    if (kind != 1 && kind != 2) return;
    const std::string name = FullDashFileName(artType, windowSize);
    if (name.empty()) return;
    std::FILE* f = OpenArtDirFile(name);
    if (!f) return;
    FullDashPicture picture;
    const bool read = ReadFullDashPicture(f, &picture);
    std::fclose(f);
    if (!read) return;
    g_FullDashPicture = std::move(picture);
    const int size = std::clamp(windowSize, 0, 2);
    for (int n = 0; n < kDashGauges; ++n) {
        const FullDashPlace& p = kPlaces[size][kind - 1][n];
        if (p.width >= 0) g_FullDashPlaces[size_t(n)] = p;
    }
    const BoxRows& b = kBoxRows[size];
    for (int row = 0; row < kFullDashBoxRows; ++row)
        for (int i = 0; i < kFullDashBoxesPerRow; ++i) {
            int32_t* box = &g_FullDashBoxes[size_t((row * kFullDashBoxesPerRow + i) * kFullDashBoxValues)];
            box[0] = b.x + i * b.step;
            box[1] = row == 0 ? b.y1 : b.y2;
            box[2] = b.w;
            box[3] = b.h;
            box[4] = kBoxColour;
        }
    g_FullDashLoaded = 1;
    if (g_pFlightView && g_pFlightView->Started()) DrawFullDashImage();
}

bool DrawFullDashImage() {
    CDDView* v = g_pFlightView;
    const FullDashPicture& p = g_FullDashPicture;
    gfx::Surface8* s = v ? v->GetSurface(kSurfaceFullDash) : nullptr;
    if (!s || p.pixels.empty()) return false;
    SurfaceBits bits;
    if (!v->GetBits(kSurfaceFullDash, &bits)) return false;
    const int32_t rows = std::min(p.height, s->Height()), cols = std::min(p.width, s->Width());
    for (int32_t y = 0; y < s->Height(); ++y) {
        uint8_t* row = bits.bits + static_cast<ptrdiff_t>(y) * bits.pitch;
        std::fill_n(row, s->Width(), uint8_t(0));
        if (y < rows) std::memcpy(row, &p.pixels[size_t(y) * size_t(p.width)], size_t(cols));
    }
    v->ReleaseBits(kSurfaceFullDash);
    return true;
}
