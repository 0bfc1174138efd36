// The flight palette: the one palette of the flight screen, shared by the scene, the
// cockpit art and the flight screen's drawing, and how its entries are shared out.
//
//   0..15     the grey ramp (0 black, 7 the sun's disc, 11 the map's ground)
//   16..31    the cockpit's own colours: each cockpit art archive gives its 16 (PPAL) when
//             it is read, so no shape, terrain block, effect picture or scene colour may use
//             them; the built-in palette holds a plain cockpit's colours there
//   32..159   paint ramps of 16 steps, darkest first: 2 orange, 3 yellow, 4 lime, 5 green,
//             6 red, 7 sky blue, 8 blue, 9 violet
//   160..175  the haze (160 the horizon .. 175 the ground's far green)
//   176..191  the sky (176 the zenith .. 191 the pale horizon)
//   192..255  paint ramps 12 olive, 13 beige, 14 slate, 15 tan; 254 the sky above the bands
//
// Lighting moves a face up to six steps along its ramp, so paints sit in a ramp's middle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/palette_effects.h"

// Ramp numbers (entry = ramp * 16 + step).
enum FlightRamp : int32_t {
    kRampGrey = 0,
    kRampCockpit = 1,
    kRampOrange = 2,
    kRampYellow = 3,
    kRampLime = 4,
    kRampGreen = 5,
    kRampRed = 6,
    kRampSkyBlue = 7,
    kRampBlue = 8,
    kRampViolet = 9,
    kRampHaze = 10,
    kRampSky = 11,
    kRampOlive = 12,
    kRampBeige = 13,
    kRampSlate = 14,
    kRampTan = 15,
};
constexpr uint8_t FlightColour(int32_t ramp, int32_t step) { return uint8_t(ramp * 16 + step); }

// The entries a cockpit art archive's PPAL replaces.
inline constexpr int32_t kCockpitPaletteFirst = 16;
inline constexpr int32_t kCockpitPaletteCount = 16;
constexpr bool IsCockpitColour(int32_t index) {
    return index >= kCockpitPaletteFirst && index < kCockpitPaletteFirst + kCockpitPaletteCount;
}

// The grey ramp's entries the flight keeps for itself: no shape paints with them.
inline constexpr int32_t kSunEntry = 7;
inline constexpr int32_t kMapGroundEntry = 11;
constexpr bool IsReservedFlightColour(int32_t index) { return index == kSunEntry || index == kMapGroundEntry; }

// Whether a shape may paint with palette entry `index`: not the cockpit's, the haze, the
// sky, nor the grey ramp's reserved entries.
constexpr bool IsShapePaint(int32_t index) {
    return index >= 0 && index < 256 && !IsCockpitColour(index) && !IsReservedFlightColour(index) &&
           !(index >= kRampHaze * 16 && index < (kRampSky + 1) * 16) && index != 254;
}

// A lit face's colour (16.16 palette entry): the paint moved `shift` steps along its own
// ramp, held inside the ramp, and moved one step on past a reserved entry of the grey ramp.
constexpr int32_t LitPaint(int32_t colour, int32_t shift) {
    const int32_t first = colour & ~0xFFFFF;
    int32_t lit = std::clamp(colour + shift, first, first + (16 << 16) - 1);
    if (IsReservedFlightColour(lit >> 16)) lit += shift >= 0 ? 0x10000 : -0x10000;
    return lit;
}

// The built-in flight palette (256 entries); colours chosen by eye for a period look.
const PaletteBuffer& BuiltInFlightPalette();
