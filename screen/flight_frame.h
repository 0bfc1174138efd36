// One frame of the flight screen: DrawFlightFrame, the drawing step the flight document runs
// after each simulation tick (frame rate, detail adaption, camera, composition, palette and
// message lines), and ComposeFlightFrame, which builds the picture out of the view's work
// surfaces and presents it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/surface.h"
#include "render/palette_effects.h"

struct ViewSurfaceSizes;

// Rendering detail 0..4 (higher draws less), the floor the adaption returns to, and the
// MinFPS preference (above 100: adaption on with target MinFPS - 100).
extern int32_t g_DetailLevel;
extern int32_t g_DetailFloor;
extern int32_t g_MinFPS;
extern int32_t g_PaletteGiven;   // the flight palette was given to the view
extern int32_t g_3DViewSuspended;
extern int32_t g_MeasuredFrameRate;  // hundredths of frames per second
// The aircraft tags' filter of the flight (0 all, 2 other sides only), set when the flight
// view starts from the user's tag bias.
extern int32_t g_FrameTagFilter;

// The sizes of the surfaces for resolution n (1..3) and the largest layout allowed.
ViewSurfaceSizes FlightSurfaceSizes(int n, int32_t levelSettings, int32_t artPages);

// Draws the outside view into the 3D window of the locked 3D surface (window width x height
// pixels from `bits`, `pitch` bytes a row). The one place the composer reaches the 3D view:
// with the flight's terrain loaded, the scene (RenderOutsideView) of the flight as the
// camera sees it, into the view port the composer set; without, a plain sky over ground.
void DrawOutsideView(uint8_t* bits, int32_t pitch, int32_t width, int32_t height);

// Composes the frame and presents it (see the file comment); false when it was abandoned
// (no view, or the 3D surface could not be locked).
bool ComposeFlightFrame();

// Frame rate and detail adaption: called with the game tick once per frame of the own
// aircraft. Returns true when the detail level changed.
bool MeasureAndAdaptDetail(uint32_t tick);
void ResetFrameMeasurement();

// The drawing step of a flight.
void DrawFlightFrame();
// A plain line for the message area at the next drawing step (the flight screen's notes
// from before the message area was set up, such as a full-screen mode the display refused).
// The detail level 0..4 (clamped) with its shape detail and view distances: the picture
// range keys and the frame-rate watch choose it.
void SetDetailLevel(int32_t level);
void SayAtNextFrame(const std::string& text);

// The flight palette (BuiltInFlightPalette of render/flight_palette.h: the shapes' ramps, the
// cockpit's entries 16..31, the scene's haze and sky at 160..191). The flight sets it as the
// screen palette when the flight view starts.
const PaletteBuffer& DefaultFlightPalette();
// The plain 3D view without a terrain: the flight palette's sky above the middle row,
// a field green below.
inline constexpr uint8_t kPlainSkyColour = 254;
inline constexpr uint8_t kPlainGroundColour = 0x58;
