/*
 * Converts column widths between pixels and profile text, and carries out the border drag,
 * right-button menu and painting for the grid windows. The functions keep no state of their own:
 * widths, keys, drag state and the menu pointer belong to the caller and are passed in. Widths are
 * stored in units of the character width, so a stored value gives a different pixel width when
 * that unit changes. A drag runs through FollowGridDrag on each mouse move, and MoveGridBorder
 * then applies and saves the result.
 */
#include "frontend/grid_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/system.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "platform/ui/backend.h"

// 64 pixels at a character width of 7 gives "9.142857". A character width of zero or less divides
// by 1.
std::string GridWidthText(int32_t pixels, int32_t charWidth) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(pixels) / (charWidth > 0 ? charWidth : 1));
    return buf;
}

int32_t GridWidthFromText(const std::string& text, int32_t charWidth, int32_t defaultPixels) {
    char* end = nullptr;
    const double f = std::strtod(text.c_str(), &end);
    // Text that merely starts with a number still counts: "12abc" reads as 12. The clamp that
    // follows must come before the cast, because converting an out-of-range double to int32_t is
    // undefined.
    double pixels = (end == text.c_str() || !std::isfinite(f)) ? defaultPixels : charWidth * f;
    // A stored width is clamped to something a screen can show, so a damaged profile cannot
    // overflow the sums of the widths.
    pixels = std::clamp(pixels, -1.0e5, 1.0e5);
    // Six decimals cannot hold every width exactly (64 / 7 reads back as 63.999999): the
    // nearest pixel is taken, so a width saved and read back is the width saved.
    return static_cast<int32_t>(std::floor(pixels + 0.5));
}

int32_t GridCharWidth() { return g_CharWidth > 0 ? g_CharWidth : 7; }

int32_t ReadGridWidth(const std::string& key, int32_t defaultPixels) {
    const int32_t cw = GridCharWidth();
    const std::string stored =
        g_System.GetProfile().GetProfileString(kGridboxSection, key, GridWidthText(defaultPixels, cw));
    return GridWidthFromText(stored, cw, defaultPixels);
}

void WriteGridWidth(const std::string& key, int32_t pixels) {
    g_System.GetProfile().WriteProfileString(kGridboxSection, key, GridWidthText(pixels, GridCharWidth()));
}

void ForgetGridWidth(const std::string& key) {
    if (!key.empty()) g_System.GetProfile().WriteProfileString(kGridboxSection, key, std::nullopt);
}

void ResetGridWidths(std::vector<int32_t>& widths, const std::vector<int32_t>& defaults,
                     const std::vector<std::string>& keys, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const size_t c = static_cast<size_t>(i);
        widths[c] = defaults[c];
        ForgetGridWidth(keys[c]);
    }
}

// border must be at least 1 and below the size of both vectors. The sum stays the same, so later
// borders hold still: widths 60 and 40 with delta 15 become 75 and 25.
void MoveGridBorder(std::vector<int32_t>& widths, const std::vector<std::string>& keys, int32_t border,
                    int32_t delta) {
    const size_t b = static_cast<size_t>(border);
    widths[b - 1] += delta;
    widths[b] -= delta;
    WriteGridWidth(keys[b - 1], widths[b - 1]);
    WriteGridWidth(keys[b], widths[b]);
}

int32_t GridDragClamp(int32_t x, int32_t start, int32_t leftWidth, int32_t rightWidth) {
    // With start 100, left 60 and right 40 the range is 45 to 135. Columns of 3 and 4 pixels give
    // lo 102 and hi 99, so the bounds are ordered before std::clamp, which requires low <= high.
    const int32_t lo = start - leftWidth + 5, hi = start + rightWidth - 5;
    return std::clamp(x, std::min(lo, hi), std::max(lo, hi));
}

void FollowGridDrag(CWnd& wnd, int32_t x, const std::vector<int32_t>& widths, int32_t border, int32_t start,
                    int32_t& state, int32_t& line) {
    if (state == 2 && std::abs(x - start) < 10) {
        wnd.SetCapture();
        state = 3;
    }
    // Tested after the change to state 3, so the move that captures the mouse also places the
    // line.
    if (state == 3) {
        const size_t b = static_cast<size_t>(border);
        const int32_t nx = GridDragClamp(x, start, widths[b - 1], widths[b]);
        if (nx != line) {
            line = nx;
            if (wnd.IsWindow()) wnd.Invalidate(false);
        }
    }
}

void TrackGridPopupMenu(CWnd& wnd, CWnd* parent, POINT click, CArenaMenu** popup) {
    ::SetCursor(LoadStandardCursor(IDC_ARROW));
    CArenaMenu menu;
    menu.CreatePopupMenu();
    *popup = &menu;
    // Sent, not posted, so the parent's items are in the menu before the reset item is appended.
    // The pointer refers to a local object and is valid only until this function clears it.
    if (parent) parent->SendMessage(WM_COMMAND, kGridCmdBuildMenu, 0);
    menu.AppendStringId(MF_STRING, kGridCmdResetWidths, 5523);
    POINT pt = click;
    wnd.ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, &wnd);
    *popup = nullptr;
}

void PaintGridCanvas(CWnd& wnd, gfx::Canvas32& canvas) {
    ui::ImageView view{canvas.Pixels(), canvas.Width(), canvas.Height(), canvas.Stride(), canvas.CairoSurface()};
    ui::PaintImage(wnd, 0, view, RECT{0, 0, canvas.Width(), canvas.Height()}, 0, 0);
}
