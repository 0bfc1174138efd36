/*
 * Holds the screen's layout words and switches them between three resolutions and three window
 * sizes. SetFlightScreenResolution loads a whole template, the work buffer and the fonts, then
 * calls SetViewWindowLayout, which overwrites the window words from the table for the chosen size.
 * BeginFlightScreen resets the per-flight state and raises the redraw flags, while
 * FreeFlightScreenResources drops fonts and buffer so that the next resolution call loads them
 * again. Drawing code reads the result through g_ScreenLayout and the flags.
 */
#include "screen/screen_layout.h"

#include <algorithm>
#include <new>

#include "core/error_state.h"
#include "render/map_overlays.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/player_labels.h"

std::array<int32_t, kLayoutWords> g_ScreenLayout{};
int32_t g_ViewWindowLayout = 1;
int32_t g_TextForced = 0;
int32_t g_HelpImageShown = 0;
int32_t g_FullRedraw = 0;
int32_t g_RedrawMessageLines = 0;
int32_t g_FullBufTextDirty = 0;
int32_t g_FullTextSetting = 1;
int32_t g_DashDirty = 0;
int32_t g_MediumAllowed = 0;
int32_t g_FullAllowed = 0;
int32_t g_LookingAway = 0;
int32_t g_PanelCounters[2] = {};
int32_t g_DrawnPitch = 0;

namespace {

constexpr int kMsgTemplate = 5392;
constexpr int kMsgBuffers = 5393;
constexpr int kMsgFonts = 5395;
constexpr size_t kWorkBufferSize = 16200;

// One layout word with its value at each resolution; a word without a row here is zeroed by
// ApplyLayoutTemplate, unless it is one of those that keep their values.
struct TemplateValue {
    int word;
    int32_t v[3];  // 640x480, 800x600, 1024x768
};
// The words of the three templates that are not 0.
constexpr TemplateValue kScreenLayoutTemplates[] = {
    {0, {480, 600, 768}},       {1, {640, 800, 1024}},      {2, {307200, 480000, 786432}},
    {3, {300, 375, 480}},       {4, {400, 500, 640}},       {5, {120000, 187500, 307200}},
    {8, {199, 249, 319}},       {9, {149, 186, 239}},       {12, {399, 499, 639}},
    {13, {299, 374, 479}},      {14, {21, 26, 34}},         {15, {21, 26, 34}},
    {16, {120, 150, 192}},      {17, {10, 12, 16}},         {19, {8, 8, 8}},
    {20, {8, 8, 8}},            {21, {8, 8, 8}},            {22, {120, 150, 192}},
    {24, {5, 6, 8}},            {25, {5, 6, 8}},            {27, {410, 513, 656}},
    {28, {640, 800, 1023}},     {29, {461, 581, 743}},      {32, {3, 3, 3}},
    {34, {462, 582, 744}},      {35, {639, 799, 1023}},     {36, {479, 599, 767}},
    {38, {521, 651, 833}},      {39, {30, 37, 48}},         {40, {6, 6, 6}},
    {41, {118, 148, 190}},      {42, {17, 21, 27}},         {43, {640, 800, 1024}},
    {44, {250, 313, 400}},      {46, {160, 200, 256}},      {56, {0, 2, 2}},
    {57, {3, 3, 3}},            {61, {640, 800, 1024}},     {62, {240, 300, 368}},
};

// The nine window layouts: small, medium and full screen at each resolution.
constexpr ViewLayoutRow kViewLayouts[9] = {
    {300, 400, 120000, 199, 149, 399, 299, 21, 21, 120, 5, 5, 521, 118},
    {375, 500, 187500, 249, 186, 499, 374, 26, 26, 150, 6, 6, 651, 148},
    {480, 640, 307200, 319, 239, 639, 479, 34, 34, 192, 8, 8, 833, 190},
    {375, 500, 187500, 249, 186, 499, 374, 26, 26, 70, 6, 6, 571, 68},
    {480, 640, 307200, 319, 239, 639, 479, 34, 34, 80, 8, 8, 721, 78},
    {600, 800, 480000, 399, 299, 799, 599, 43, 43, 112, 10, 10, 912, 110},
    {480, 640, 307200, 319, 239, 639, 479, 34, 34, 0, 8, 8, 0, 0},
    {600, 800, 480000, 399, 299, 799, 599, 43, 43, 0, 10, 10, 0, 0},
    {768, 1024, 786432, 511, 383, 1023, 767, 54, 54, 0, 13, 13, 0, 0},
};

// The template number (1..3) last loaded completely, -1 for none.
int g_loadedResolution = -1;
std::vector<uint8_t> g_workBuffer;
bool g_failWorkBuffer = false;

// Without a flight view index 0 is used, the 640x480 rows of the table.
int ViewResolutionIndex() { return g_pFlightView ? g_pFlightView->GetResolutionIndex() : 0; }

}  // namespace

// Three rows per layout, one for each resolution: layout 2 at index 1 gives (2 - 1) * 3 + 1 = 4, a
// 640x480 window on the 800x600 screen. Both arguments are clamped, so the row is within 0..8.
const ViewLayoutRow& ViewLayoutTableRow(int layout, int resolutionIndex) {
    const int row = (std::clamp(layout, 1, 3) - 1) * 3 + std::clamp(resolutionIndex, 0, 2);
    return kViewLayouts[row];
}

bool ApplyLayoutTemplate(int n) {
    if (n < 1 || n > 3) return false;
    // Words 6, 7 and 47..54 (font and buffer pointers, locked bits) keep their values.
    for (int w = 0; w < kLayoutWords; ++w)
        if (!(w == 6 || w == 7 || (w >= 47 && w <= 54))) g_ScreenLayout[static_cast<size_t>(w)] = 0;
    // Has to follow the zeroing, as the table lists just the non-zero words. Template n is
    // 1-based, its column n - 1. The preserved words have no row, so this loop leaves them alone
    // too.
    for (const TemplateValue& t : kScreenLayoutTemplates) g_ScreenLayout[static_cast<size_t>(t.word)] = t.v[n - 1];
    return true;
}

// Level 2 allows the medium window and level 3 the full one as well. SetViewWindowLayout applies a
// layout without consulting these flags.
void SetLayoutPermissions(int32_t levelSettings) {
    g_MediumAllowed = levelSettings >= 2 ? 1 : 0;
    g_FullAllowed = levelSettings >= 3 ? 1 : 0;
}

// Copies one table row over the template's window words and marks the text for redrawing; the
// other layout words stay as the template set them. A number outside 1..3 is clamped, and an open
// help image is dismissed.
void SetViewWindowLayout(int layout) {
    layout = std::clamp(layout, 1, 3);
    const ViewLayoutRow& r = ViewLayoutTableRow(layout, ViewResolutionIndex());
    // The user-selectable text setting counts in the full-screen layout alone; the smaller layouts
    // switch forcing off.
    g_TextForced = layout == 3 ? g_FullTextSetting : 0;
    g_HelpImageShown = 0;
    g_ScreenLayout[kLayWindowWidth] = r.width;
    g_ScreenLayout[kLayWindowHeight] = r.height;
    g_ScreenLayout[kLayWindowPixels] = r.pixels;
    g_ScreenLayout[kLayCentreX] = r.centreX;
    g_ScreenLayout[kLayCentreY] = r.centreY;
    g_ScreenLayout[kLayWindowRight] = r.right;
    g_ScreenLayout[kLayWindowBottom] = r.bottom;
    g_ScreenLayout[kLaySightX] = r.sightX;
    g_ScreenLayout[kLaySightY] = r.sightY;
    g_ScreenLayout[kLayWindowLeft] = r.left;
    g_ScreenLayout[kLayDropArmX] = r.armX;
    g_ScreenLayout[kLayDropArmY] = r.armY;
    g_ScreenLayout[kLayTagRightX] = r.tagRightX;
    g_ScreenLayout[kLayTagWidth] = r.tagWidth;
    g_ViewWindowLayout = layout;
    g_FullBufTextDirty = 1;
    if (layout == 1) g_DashDirty = 1;
}

void SetViewWindowSmall() { SetViewWindowLayout(1); }
void SetViewWindowMedium() { SetViewWindowLayout(2); }
void SetViewWindowFull() { SetViewWindowLayout(3); }

int SetFlightScreenResolution(int n) {
    // The font check matters as well as the number: with the cockpit font unloaded, the same
    // resolution is loaded again.
    if (n == g_loadedResolution && g_CockpitFont.Loaded()) return 1;
    if (!ApplyLayoutTemplate(n)) {
        SetErrorState(kStatusFatal, kMsgTemplate);
        return 0;
    }
    try {  // AllocScreenBuffers: the flight and film views draw into their own surfaces
        g_workBuffer.assign(kWorkBufferSize, 0);
    } catch (const std::bad_alloc&) {
        SetErrorState(kStatusFatal, kMsgBuffers);
        return 0;
    }
    if (!LoadScreenFont(n) || !LoadReadoutFont(n)) {
        SetErrorState(kStatusFatal, kMsgFonts);
        return 0;
    }
    // Recorded after every step has succeeded, so a first load that fails is tried again by the
    // next call.
    g_loadedResolution = n;
    // Comes after the template, which has just overwritten the window words with the small
    // window's values; this restores the layout in use.
    SetViewWindowLayout(g_ViewWindowLayout);
    return 1;
}

void FreeFlightScreenResources() {
    g_CockpitFont = BitmapFont{};
    g_ReadoutFont = BitmapFont{};
    InstallViewFont(g_CockpitFont);
    // Swapping with an empty vector releases the memory, which clear() need not do.
    std::vector<uint8_t>().swap(g_workBuffer);
    g_loadedResolution = -1;
}

// The live buffer, not a copy: it is empty before the first allocation and after release, and
// pointers into it do not outlive a release.
std::vector<uint8_t>& ScreenWorkBuffer() { return g_workBuffer; }
// Makes the next allocation in BeginFlightScreen fail as if memory had run out. It stays armed
// while the buffer already has its full size, because no allocation is attempted then.
void FailNextWorkBufferAllocation() { g_failWorkBuffer = true; }

void BeginFlightScreen() {
    g_DrawnPitch = -10000;
    g_FullRedraw = 1;
    g_RedrawMessageLines = 1;
    if (g_workBuffer.size() != kWorkBufferSize) {
        // A missing work buffer is allocated; when that fails the rest of the reset still
        // runs (the buffer is tried again at the next flight).
        try {
            if (g_failWorkBuffer) throw std::bad_alloc();
            g_workBuffer.assign(kWorkBufferSize, 0);
        } catch (const std::bad_alloc&) {
            // Leaves the size different from kWorkBufferSize, which is what makes the next call
            // try again.
            g_workBuffer.clear();
        }
        g_failWorkBuffer = false;
    }
    g_LookingAway = 0;
    g_PanelCounters[0] = g_PanelCounters[1] = 0;
    g_TextForced = 0;
    g_HelpImageShown = 0;
    g_DashDirty = 1;
    g_FullBufTextDirty = 1;
    ResetPlayerLabels();
    // The map view names the airfields of the theater the flight was started in.
    BuildMapObjectList();
    // No sector counts until the host sends them; the offline marker ranges.
    ResetMapAircraft();
}
