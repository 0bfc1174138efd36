// The information boxes beside player labels (name and range of a target, in the readout
// font on the 3D window) and the two curtain transitions of the screen.
#pragma once

#include <cstdint>
#include <string>

// The range text: up to 9999 in digits; with shortRange the thousands of 1000..9999 in one
// digit and the unit character; above 9999 the thousands in two digits and the unit.
std::string TargetInfoRange(int32_t range, bool shortRange, char unit);
// The box's top left for a label at (x, y): below right of it by d (5, 6 or 8 by resolution),
// moved left of it when it would cross the window's right edge and above it when it would
// cross the bottom.
void TargetInfoPlace(int32_t x, int32_t y, int resolution, int32_t boxWidth, int32_t cellHeight, int32_t windowRight,
                     int32_t windowBottom, int32_t* bx, int32_t* by);
// The palette index of a box: the country colour when highlighted, else the plain colour of
// that country's code.
int TargetInfoColour(int countryColour, bool highlight);

struct TargetInfo {
    int32_t x = -1, y = -1;  // the label's place in the 3D window (-1: not drawn)
    std::string name;
    int32_t range = 0;
    int countryColour = 0;
};
struct SurfaceBits;
// Lock and unlock the current art page (the page the cockpit art of the frame is on).
bool LockWorldSurface(SurfaceBits* out);
void UnlockWorldSurface();
// True when the current art page is transparent (0) at (x, y) of the 3D window, or when it
// cannot be looked at (no page, outside it, or not lockable): the test that hides
// information boxes behind the cockpit.
bool IsArtPixelClear(int32_t x, int32_t y);

extern int32_t g_TagShortRange;   // Flight/TagShortRange
extern char g_RangeUnit;          // the first character of the thousands unit
// Draws one box on the 3D surface (nothing when the label is not drawn or, with the cockpit
// shown outside map mode, hidden by the cockpit art at its spot). True when drawn.
bool DrawTargetInfo(const TargetInfo& info, bool highlight);

// The curtains, one picture per call: how far a curtain of `ms` has come after elapsedMs
// (half the screen height at the end; at once for 0 ms), drawn onto the screen and
// presented. Closing: that many rows from the top and bottom edges in the colour. Opening:
// that many rows either side of the middle from the back page, the rest black. The hardware
// fades draw their curtain this way from each heartbeat.
int32_t CurtainRows(uint32_t elapsedMs, uint32_t ms, int32_t half);
void CurtainFrame(bool closing, uint32_t elapsedMs, uint32_t ms, int colour);
