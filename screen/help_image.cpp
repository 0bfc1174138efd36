#include "screen/help_image.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/palette_effects.h"
#include "render/pixels8.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_frame.h"
#include "screen/flight_font.h"
#include "screen/flight_strings.h"
#include "screen/fly_mouse.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

int32_t g_HelpImageIndex = kNoHelpImage;

namespace {

// The largest coded image taken: a 640 x 480 picture coded pixel by pixel is 307200 bytes
// plus its codes; anything far beyond is not a help image.
constexpr uint32_t kHelpImageMaxBytes = 4u << 20;
constexpr int kMsgCantOpenFile = 10153;

int32_t g_helpRequestFollowed = -1;

struct HelpRect {
    int32_t top = 0, right = 0, bottom = 0;
};
HelpRect g_helpRect;

// The help cards are typed in the cockpit colours that every cockpit art archive gives the
// flight palette (entries 16 ink, 17 card, 28 red, 31 leather; tools/helpgen draws with
// them). Without cockpit art the flight palette takes them here, so that a card is readable
// in any flight.
void GiveHelpColours() {
    if (g_CockpitArt.hasPpal) return;
    static const uint8_t kColours[][4] = {{16, 8, 8, 8}, {17, 236, 232, 214}, {28, 176, 34, 24}, {31, 112, 72, 36}};
    bool changed = false;
    if (g_ScreenPalette.count < 32) {
        g_ScreenPalette = DefaultFlightPalette();
        changed = true;
    }
    for (const auto& c : kColours)
        for (int i = 0; i < 3; ++i)
            if (g_ScreenPalette.rgb[c[0]][i] != c[i + 1]) {
                g_ScreenPalette.rgb[c[0]][i] = c[i + 1];
                changed = true;
            }
    if (changed) g_PaletteGiven = 0;
}

int32_t HelpWindowTop() { return g_ViewWindowLayout == 3 ? 0 : g_ScreenLayout[kLayWindowTop]; }

bool ReadHelpFile(const std::string& name, std::vector<uint8_t>* coded) {
    std::FILE* f = OpenFlightScreenFile(name);
    if (!f) {
        const char* format = LoadedFlightString(kMsgCantOpenFile);
        char text[300];
        std::snprintf(text, sizeof text, format && *format ? format : "\r\nCan't open file %s!\r\n", name.c_str());
        // The message stands on a line of its own: its framing line breaks are dropped.
        std::string line = text;
        line.erase(0, line.find_first_not_of("\r\n"));
        line.erase(line.find_last_not_of("\r\n") + 1);
        AddMessageLineText(line.c_str(), 0);
        return false;
    }
    uint8_t head[4];
    bool ok = std::fread(head, 1, 4, f) == 4;
    const uint32_t n = ok ? uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24 : 0;
    ok = ok && n > 0 && n <= kHelpImageMaxBytes;
    if (ok) {
        coded->resize(n);
        ok = std::fread(coded->data(), 1, n, f) == n;
    }
    std::fclose(f);
    return ok;
}

}  // namespace

bool ShowHelpImage(int n, const std::string& name) {
    CDDView* v = g_pFlightView;
    if (!v || !v->Started()) return false;
    // The size: the largest whose picture is no wider than the 3D window (the cards are
    // typed for their size: a smaller one shrunk loses its letters); a name without a size
    // digit holds the smallest size.
    int fit = 0;
    for (int k = 1; k < 3; ++k)
        if (ViewLayoutTableRow(1, k).width <= g_ScreenLayout[kLayWindowWidth]) fit = k;
    const std::string file = HelpImageName(n, fit, name);
    if (file.empty()) return false;
    const size_t dot = file.rfind('.');
    const bool sized = dot != std::string::npos && dot > 0 && file[dot - 1] >= '0' && file[dot - 1] <= '2';
    const int k = sized ? file[dot - 1] - '0' : 0;
    std::vector<uint8_t> coded;
    if (!ReadHelpFile(file, &coded)) return false;
    const ViewLayoutRow& size = ViewLayoutTableRow(1, k);
    std::vector<uint8_t> picture(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
    DecodeRunLengthImage(coded.data(), static_cast<int32_t>(coded.size()), picture.data(), size.width, size.width,
                         size.height);
    // Onto the next art page, stretched from its size to the window's.
    const int pages = std::clamp(v->ArtPageCount(), 1, kMaxArtPages);
    const int page = std::clamp(g_NextArtPage, 0, pages - 1);
    const int index = kSurfaceArtFirst + page;
    gfx::Surface8* s = v->GetSurface(index);
    SurfaceBits bits;
    if (!s || !v->GetBits(index, &bits)) {
        g_HelpImageShown = 0;
        return false;
    }
    const int32_t top = HelpWindowTop(), w = g_ScreenLayout[kLayWindowWidth], h = g_ScreenLayout[kLayWindowHeight];
    const int32_t rows = std::min(h, s->Height() - top), cols = std::min(w, s->Width());
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* src = picture.data() + static_cast<size_t>(y * size.height / h) * static_cast<size_t>(size.width);
        uint8_t* dst = bits.bits + static_cast<ptrdiff_t>(top + y) * bits.pitch;
        for (int32_t x = 0; x < cols; ++x) dst[x] = src[x * size.width / w];
    }
    v->ReleaseBits(index);
    GiveHelpColours();
    g_helpRect = HelpRect{top, cols, top + std::max(rows, 0)};
    g_ArtPageViews[page] = -1;
    g_CurrentArtPage = page;
    g_NextArtPage = (page + 1) % pages;
    return true;
}

void ToggleHelpImage(int n, const std::string& name) {
    if (g_HelpImageShown && n == g_HelpImageIndex) {
        g_HelpImageIndex = kNoHelpImage;
        g_HelpImageShown = 0;
        InvalidateFlightScreen();
        return;
    }
    if (!ShowHelpImage(n, name)) {
        AddMessageLineText("Can't display image", 0);
        return;
    }
    g_ArtDrawn = 1;
    g_HelpImageShown = 1;
    g_HelpImageIndex = n;
    if (g_TextForced) {
        g_TextForced = 0;
        vewFillScreen(0);
        g_DashDirty = 1;
        g_FullBufTextDirty = 1;
    }
}

bool ComposeHelpImage(CDDView* v) {
    if (!g_HelpImageShown) return true;
    const gfx::Rect r{0, g_helpRect.top, g_helpRect.right, g_helpRect.bottom};
    if (r.IsEmpty()) return true;
    return v->BltSurface(kSurfaceArtFirst + g_CurrentArtPage, kSurface3D, &r, &r, 0, CDDView::kBltCopy);
}

void FollowHelpImageRequest(int* requested) {
    if (*requested != g_helpRequestFollowed) {
        if (*requested >= 0) {
            if (!g_HelpImageShown || g_HelpImageIndex != *requested) ToggleHelpImage(*requested);
            if (!g_HelpImageShown || g_HelpImageIndex != *requested) *requested = -1;
        } else if (g_HelpImageShown) {
            ToggleHelpImage(g_HelpImageIndex);
        }
        g_helpRequestFollowed = *requested;
    } else if (*requested >= 0 && !g_HelpImageShown) {
        // The screen put the image away (a layout switch): the next request shows it again.
        *requested = -1;
        g_helpRequestFollowed = -1;
    }
}

void ResetHelpImage() {
    g_HelpImageIndex = kNoHelpImage;
    g_HelpImageShown = 0;
    g_helpRequestFollowed = -1;
}
