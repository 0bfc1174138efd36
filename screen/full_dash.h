// The full-screen dash: in the full-screen layout the instruments sit on a picture of the
// vehicle's panel laid over the lower part of the forward cockpit art page, each gauge at a
// place of its own. LoadDefaultDash (run with every dash load) reads the picture of the art
// type for the flight window size from the art directory and sets the places; the frame
// composer shows it while it is in use and the view looks ahead.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/dash_state.h"

// A gauge's place on the full-screen dash, in pixels of the art page. Needles (types 0 and
// 8) turn about (x, y) and reach width (height) pixels across (down); the multi-hand dial
// (type 1) is centred on (x, y) and width x height across; every other gauge fills the
// rectangle at (x, y), width x height.
struct FullDashPlace {
    int16_t x = 0, y = 0, width = 0, height = 0;
};

// The full dash is in use: a picture was read and the places were set.
extern int32_t g_FullDashLoaded;
extern std::array<FullDashPlace, kDashGauges> g_FullDashPlaces;

// The full dash's digit readout boxes: two rows of eight, each x, y, width, height (pixels
// of the full-dash picture) and a colour code.
constexpr int kFullDashBoxRows = 2, kFullDashBoxesPerRow = 8, kFullDashBoxValues = 5;
extern std::array<int32_t, kFullDashBoxRows * kFullDashBoxesPerRow * kFullDashBoxValues> g_FullDashBoxes;

// The full dash's picture as read (8-bit pixels in the flight palette, rows top first).
struct FullDashPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
extern FullDashPicture g_FullDashPicture;

// The panel kind of a vehicle type: 0 none, 1 or 2 one of the two panel designs.
int FullDashKind(int type);
// The picture's file name for the type and flight window size index ("p51d___2.dsh";
// "defdsh1x.dib" and "defdsh2x.dib", x the size digit, for a type without a name of its own
// and panel kind 1 or 2); empty when the type has none.
std::string FullDashFileName(int type, int windowSize);
// Whether the gauge number has a place on the full dash (12, 15, 18, 19 and 21 have none).
bool FullDashGaugePlaced(int gauge);
// The place of a gauge for the window size index and panel kind (1 or 2); width -1 when the
// gauge has none.
FullDashPlace FullDashPlaceOf(int windowSize, int kind, int gauge);
// The full dash's size for the window size index (the screen's width, the lower half or so).
int32_t FullDashWidth(int windowSize);
int32_t FullDashHeight(int windowSize);

// Loads the full dash of the art type for the window size (0 640 x 480, 1 800 x 600, 2
// 1024 x 768). Only in the full-screen screen mode (fullScreenMode set) and for dash family 0
// or 2; a missing or unreadable picture leaves it not in use, silently. Reads through the art
// file opener (cockpit_art.h). The picture goes to the full-dash surface when a view is up.
void LoadDefaultDash(int family, int artType, int windowSize, bool fullScreenMode);
// Copies the picture into the full-dash surface (18) of the active view; false without one.
bool DrawFullDashImage();
// Forgets the full dash (not in use, no picture).
void FreeFullDash();
