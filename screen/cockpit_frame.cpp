#include "screen/cockpit_frame.h"

#include <algorithm>
#include <vector>

#include "render/camera.h"
#include "render/pixels8.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_gauges.h"
#include "screen/dd_view.h"
#include "screen/full_dash.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

int32_t g_ViewIndex = 0;
int32_t g_ViewPitch = 0, g_ViewHeading = 0, g_ViewRoll = 0;
int32_t g_DrawnHeading = -10000;
int32_t g_WantedArtView = 0;
int32_t g_ArtViewChanged = 0;
int32_t g_ArtPageViews[kMaxArtPages] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_CurrentArtPage = 0, g_NextArtPage = 0;
int32_t g_ArtInUse = 0;
int32_t g_CockpitShown = 1;
int32_t g_MapMode = 0;
int32_t g_ArtDrawn = 0;
int32_t g_ArtPagesDecoded = 0;

namespace {

// The view directions of aircraft without a table of their own: pitch, heading, roll
// (tenths of a degree, a positive heading to the left) and the art view shown. Three tables
// of nine, level, up and down (entry table * 9 + direction), then the bombsight looking down.
struct ViewDirection {
    int16_t pitch, heading, roll;
    int8_t artView;
};
constexpr ViewDirection kDefaultViews[] = {
    {0, 0, 0, 0},       {0, 900, 0, 3},       {0, -900, 0, 1},       {0, 1800, 0, 2},       {0, 1350, 0, 7},
    {0, -1350, 0, 6},   {0, 0, 0, 0},         {0, 450, 0, 21},       {0, -450, 0, 22},
    {900, 0, 0, 5},     {450, 900, 0, 9},     {450, -900, 0, 10},    {450, 1800, 0, 11},    {450, 1350, 0, 12},
    {450, -1350, 0, 13}, {450, 0, 0, 14},     {450, 450, 0, 23},     {450, -450, 0, 24},
    {-900, 0, 0, 4},    {-450, 900, 0, 15},   {-450, -900, 0, 16},   {-450, 1800, 0, 17},   {-450, 1350, 0, 18},
    {-450, -1350, 0, 19}, {-450, 0, 0, 20},   {-450, 450, 0, 25},    {-450, -450, 0, 26},
    {-900, 0, 0, 8},
};
constexpr int kViewDirections = static_cast<int>(sizeof kDefaultViews / sizeof kDefaultViews[0]);

std::vector<uint8_t> g_cockpitDecodeBuffer;
// The window layout the cached art pages were filled for (0 none).
int32_t g_cockpitPagesLayout = 0;

// The full-screen dash over the current page: its picture colour-keyed at the bottom of the
// page, centred and moved by the cockpit's full-dash offset, then every gauge drawn on it.
bool ShowFullDash(CDDView* v) {
    gfx::Surface8* s = v->GetSurface(kSurfaceFullDash);
    if (!s) return false;
    const int32_t dw = std::min<int32_t>(g_ScreenLayout[kLayFullDashWidth], s->Width());
    const int32_t dh = std::min<int32_t>(g_ScreenLayout[kLayFullDashHeight], s->Height());
    const int32_t x = g_ScreenLayout[kLayScreenWidth] / 2 - dw / 2 + g_CockpitArt.fullDashOffsetX;
    const int32_t y = g_ScreenLayout[kLayScreenHeight] - dh + g_CockpitArt.fullDashOffsetY;
    const gfx::Rect src{0, 0, dw, dh}, dst{x, y, x + dw, y + dh};
    if (!v->BltSurface(kSurfaceFullDash, kSurfaceArtFirst + g_CurrentArtPage, &src, &dst, 0, CDDView::kBltColourKey))
        return false;
    // The picture covered whatever the gauges drew on this page before.
    ForgetGaugeLines();
    RedrawAllGauges();
    return true;
}

// Decodes the wanted view's art (or a clear page) into the page surface at rows top .. top +
// h, stretched from the art page size to the window size.
bool ComposeArtAndDash(CDDView* v, int page, int32_t top, int32_t w, int32_t h) {
    const int index = kSurfaceArtFirst + page;
    gfx::Surface8* s = v->GetSurface(index);
    SurfaceBits bits;
    if (!s || !v->GetBits(index, &bits)) return false;
    const int32_t rows = std::min(h, s->Height() - top), cols = std::min(w, s->Width());
    const ArtView* art = g_WantedArtView >= 0 && g_WantedArtView < kArtViewCount &&
                                 (g_ArtViewsSetting & (1u << g_WantedArtView))
                             ? &g_CockpitArt.views[static_cast<size_t>(g_WantedArtView)]
                             : nullptr;
    if (art && !art->page.empty() && g_ArtPageWidth > 0 && g_ArtPageHeight > 0) {
        const int32_t aw = g_ArtPageWidth, ah = g_ArtPageHeight;
        g_cockpitDecodeBuffer.assign(static_cast<size_t>(aw) * static_cast<size_t>(ah), 0);
        DecodeRunLengthImage(art->page.data(), static_cast<int32_t>(art->page.size()), g_cockpitDecodeBuffer.data(), aw,
                             aw, ah);
        for (int32_t y = 0; y < rows; ++y) {
            const uint8_t* src = g_cockpitDecodeBuffer.data() + static_cast<size_t>(y * ah / h) * static_cast<size_t>(aw);
            uint8_t* dst = bits.bits + static_cast<ptrdiff_t>(top + y) * bits.pitch;
            for (int32_t x = 0; x < cols; ++x) dst[x] = src[x * aw / w];
        }
        ++g_ArtPagesDecoded;
    } else {
        // The window rows cleared (FillRows8).
        for (int32_t y = 0; y < rows; ++y) std::fill_n(bits.bits + static_cast<ptrdiff_t>(top + y) * bits.pitch, cols, uint8_t(0));
    }
    v->ReleaseBits(index);
    g_ArtDrawn = 1;
    return true;
}

}  // namespace

void SelectCockpitArtView() {
    const int i = g_ViewIndex >= 0 && g_ViewIndex < kViewDirections ? g_ViewIndex : 0;
    const ViewDirection& d = kDefaultViews[i];
    g_ViewPitch = d.pitch;
    g_ViewHeading = d.heading;
    g_ViewRoll = d.roll;
    // The camera turns with the view: the scene behind the art looks the same way.
    g_ViewState.viewPitch = d.pitch;
    g_ViewState.viewHeading = d.heading;
    g_WantedArtView = d.artView;
    g_LookingAway = (d.pitch != 0 || d.heading != 0 || g_MapMode) ? 1 : 0;
    g_ArtViewChanged = 1;
}

void InvalidateFlightScreen() {
    std::fill(std::begin(g_ArtPageViews), std::end(g_ArtPageViews), -1);
    g_DrawnPitch = -10000;
    g_DrawnHeading = -10000;
    g_FullDashShown = 0;
}

bool ComposeCockpitArt(CDDView* v) {
    g_ArtInUse = (!g_HelpImageShown && !g_MapMode && g_CockpitShown) ? 1 : 0;
    if (!g_ArtInUse) {
        // The art comes back through the direction's check, and with it the full dash.
        g_FullDashShown = 0;
        g_DrawnPitch = g_DrawnHeading = -10000;
        return true;
    }
    const bool full = g_ViewWindowLayout == 3;
    const int32_t w = g_ScreenLayout[kLayWindowWidth], h = g_ScreenLayout[kLayWindowHeight];
    const int32_t top = full ? 0 : g_ScreenLayout[kLayWindowTop];
    const int pages = std::clamp(v->ArtPageCount(), 1, kMaxArtPages);
    if (g_CurrentArtPage >= pages || g_NextArtPage >= pages) {
        // The view was started with fewer pages than the cache last held: every page empty,
        // the next one the first (ResetArtPages).
        InvalidateFlightScreen();
        g_CurrentArtPage = g_NextArtPage = 0;
    }
    // The pages hold the art at the window size of the layout they were filled in.
    if (g_cockpitPagesLayout != g_ViewWindowLayout) {
        InvalidateFlightScreen();
        g_cockpitPagesLayout = g_ViewWindowLayout;
    }
    if (g_ViewPitch != g_DrawnPitch || g_ViewHeading != g_DrawnHeading) {
        int found = -1;
        for (int p = 0; p < pages && g_WantedArtView != -1; ++p)
            if (g_ArtPageViews[p] == g_WantedArtView) found = p;
        if (found >= 0) {
            g_CurrentArtPage = found;
        } else {
            const int page = std::clamp(g_NextArtPage, 0, pages - 1);
            if (!ComposeArtAndDash(v, page, top, w, h)) return false;
            g_ArtPageViews[page] = g_WantedArtView;
            g_CurrentArtPage = page;
            g_NextArtPage = (page + 1) % pages;
        }
        g_DrawnPitch = g_ViewPitch;
        g_DrawnHeading = g_ViewHeading;
        g_ArtViewChanged = 0;
        // The full-screen dash shows on the page while looking ahead in the full-screen layout.
        g_FullDashShown = full && (g_ViewPitch == 0 || g_ViewPitch == -1) && (g_ViewHeading == 0 || g_ViewHeading == -1) &&
                                  g_FullDashLoaded && !g_HelpImageShown
                              ? 1
                              : 0;
        if (g_FullDashShown && !ShowFullDash(v)) {
            g_FullDashShown = 0;
            return false;
        }
    }
    // The page over the view, shifted down by the vertical delta.
    const int32_t d = std::clamp(v->GetVDelta(), 0, h);
    const gfx::Rect src{0, top, w, top + h - d};
    const gfx::Rect dst{0, top + d, w, top + h};
    if (src.IsEmpty()) return true;
    return v->BltSurface(kSurfaceArtFirst + g_CurrentArtPage, kSurface3D, &src, &dst, 0, CDDView::kBltColourKey);
}
