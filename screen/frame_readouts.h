// What the flight's drawing step shows besides the composed frame: the frame-rate readout
// of the small window, the cockpit's zoom and gun-station angle readouts on the art page,
// the red "ping" flash of the palette when an aircraft blows up, and the boxes of the
// aircraft tags in the two tag columns beside the small window.
#pragma once

#include <cstdint>
#include <string>

// The frame-rate readout is on (a typed flight option; films switch it on).
extern int32_t g_ShowFrameRate;
// An aircraft blew up: the next frame flashes (when the PingFlash preference is on).
extern int32_t g_PingFlashRequest;
extern int32_t g_PingFlashOn;

// Puts this frame's measured rate (hundredths of frames a second) into the ring of the last
// five and returns the readout "%3d:%02d" (the average of the ring's non-zero entries in
// whole frames, then the rate's hundredths), or "" while the ring holds none.
std::string FrameRateText(int32_t rate);
// The readout at (60, 0) of the screen in the small-window layout.
void DrawFrameRateReadout(int32_t rate);

// The flight's view as the readouts need it; the flight's view glue fills it every frame.
struct CockpitReadoutInputs {
    bool cockpitView = false;     // the own cockpit is shown
    bool bombView = false;        // the bomb camera
    bool bombsightShown = false;  // the bombsight view
    bool sightingStation = false; // the own aircraft has a sighting (stepped) station
    int32_t zoomLevel = 1;        // 1..8
    int16_t stationAngle = 0;     // tenths of a degree, + to the left
};
extern CockpitReadoutInputs g_CockpitReadoutInputs;
// The text forms: "x" and the level in 2 characters ("x  4"); the angle in whole degrees in
// 3 characters and L (0 and up) or R.
std::string ZoomReadoutText(int32_t level);
std::string StationAngleText(int16_t angle);
// The drum forms (the art's digit strip, digit height h, the digit d showing with its top at
// h x (10 - d)). The zoom drum: the shown digit (-1 none yet) and its roll step one frame
// toward the level (`step` pixels a frame; half a digit's roll passes to the next digit).
void StepZoomDrum(int32_t level, int32_t digitHeight, int32_t step, int32_t* shown, int32_t* scroll);
// The station angle's three drums (hundreds, tens, units of the degrees): each drum's top
// row in the strip; the tenths turn the units drum, and the higher ones as they carry.
void AngleDrumTops(int16_t angle, int32_t digitHeight, int32_t tops[3]);
// Draw the readouts on the current art page: as drums and lamps (the zoom pictures, the
// angle's two lamps) where the cockpit art has their images, else as text at (x, y).
void DrawZoomReadout(int32_t x, int32_t y, int foreground, int background);
void DrawStationAngleReadout(int32_t x, int32_t y, int foreground, int background);
// Once a frame after the frame is composed: the readouts that changed (in the cockpit view,
// outside the bomb camera) at the 3D window's lower left corner.
void DrawCockpitReadouts();
// Both readouts are drawn again on the next frame (a new art page, a new flight).
void ForgetDrawnReadouts();

// Once a frame (tick in game ticks): starts the requested flash (palette entries 0..31 with
// 128 added to their red, modulo 256, for 15 ticks; software renderer only, not while the
// blackout holds the controls) and ends a flash whose time is up. True while one runs.
bool StepPingFlash(uint32_t tick);
void ResetPingFlash();

// The aircraft tags' boxes: the 12 tag lines (the 3D engine's tag list claims them each
// frame) in two columns of 6 beside the small window, line n at the column's x and
// (n mod 6) x the box height below the first row.
// Clears line n's box on the screen (nothing while text is forced).
void EraseTagBox(int line);
// Clears the boxes of the lines shown last frame and not claimed this frame.
void EraseFreedTags();
// Clears every box and frees every line.
void ResetTagSlots();
// The tag list draws through the flight screen at the current layout's places.
void InstallTagListScreen();
