// What the grid box and the grid list share about their columns: the widths kept in the
// user's profile, the clamp of a dragged border, the right-button menu and the paint of a
// finished canvas.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

class CArenaMenu;

// The section of the user's profile that keeps the column widths of grids and grid lists.
inline constexpr const char* kGridboxSection = "Gridbox Settings";
// The command of the popup menu's "Reset Column Widths" item, and the one sent to the parent
// before the menu shows, so it may append its own items.
inline constexpr UINT kGridCmdResetWidths = 75, kGridCmdBuildMenu = 79;

// The profile text of a width: pixels / character width, "%f".
std::string GridWidthText(int32_t pixels, int32_t charWidth);
// A width read back: charWidth * value of the text, to the nearest pixel; the default when
// the text is not a number.
int32_t GridWidthFromText(const std::string& text, int32_t charWidth, int32_t defaultPixels);

// The width of a character of the grids' font (7 until the front end has measured it).
int32_t GridCharWidth();
// The width stored under key, in pixels; defaultPixels when none is stored.
int32_t ReadGridWidth(const std::string& key, int32_t defaultPixels);
// Stores a width under key.
void WriteGridWidth(const std::string& key, int32_t pixels);
// Removes the width stored under key (an empty key stores nothing).
void ForgetGridWidth(const std::string& key);

// Sets the first count widths back to their defaults and forgets the stored ones.
void ResetGridWidths(std::vector<int32_t>& widths, const std::vector<int32_t>& defaults,
                     const std::vector<std::string>& keys, int32_t count);
// Moves border (between columns border-1 and border) by delta pixels and stores the two
// widths it changes.
void MoveGridBorder(std::vector<int32_t>& widths, const std::vector<std::string>& keys, int32_t border,
                    int32_t delta);

// Where a border dragged to x is drawn: no closer than 5 pixels to the far borders of the
// two columns beside it (start is the border's place when the drag began).
int32_t GridDragClamp(int32_t x, int32_t start, int32_t leftWidth, int32_t rightWidth);

// A mouse move to x during a border drag: a pressed border (state 2) is captured once the
// mouse is within 10 pixels of start (state 3); a captured one moves its line to the clamped
// x and repaints wnd when the line moved.
void FollowGridDrag(CWnd& wnd, int32_t x, const std::vector<int32_t>& widths, int32_t border, int32_t start,
                    int32_t& state, int32_t& line);

// The right-button menu: the parent gets kGridCmdBuildMenu while *popup points at the menu,
// then "Reset Column Widths" is appended and the menu tracked at click (client coordinates
// of wnd), its commands going to wnd.
void TrackGridPopupMenu(CWnd& wnd, CWnd* parent, POINT click, CArenaMenu** popup);

// Paints a rendered canvas over the whole of wnd.
void PaintGridCanvas(CWnd& wnd, gfx::Canvas32& canvas);
