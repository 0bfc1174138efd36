// The numeric readouts in the margins of the medium 3D window: the text and colour of each
// value (the drawing takes the places from the layout record).
#pragma once

#include <cstdint>
#include <string>

struct ReadoutText {
    std::string text;
    int colour = 1;  // g_TextColours entry
};

ReadoutText AltitudeReadout(int32_t argument);
ReadoutText FuelReadout(int32_t percent);
ReadoutText HeadingReadout(int32_t tenths);
ReadoutText AmmoReadout(int32_t percent);
// Speed in 1/64 units; speedScale the own aircraft's 16-bit speed scale; groundVehicle shows
// miles per hour.
ReadoutText SpeedReadout(int32_t argument, int16_t speedScale, bool groundVehicle);
ReadoutText ThrottleReadout(int32_t percent);
// G load in tenths of a g.
ReadoutText GForceReadout(int32_t tenths);
ReadoutText ClimbReadout(int32_t argument, int16_t climbScale);

// The palette index of a readout's text colour entry (1 the value's normal colour, 7 and 10
// the caution colours, 9 the warning colour, 8 the labels): colours that read on the dark
// margins (entry 1 is white, not the palette's near-black index 1).
int ReadoutPaletteColour(int entry);

// The readouts drawn in the margins of the medium window, each its label and its value in
// its place (left upper: altitude or fuel; left lower: heading or ammunition; right upper:
// speed or throttle; right lower: G load or climb). Nothing while the text mode is forced.
// Speed and climb scale by the own aircraft's gauge scales (g_SpeedScale, g_ClimbScale).
void ShowAltitudeReadout(int32_t argument);
void ShowFuelReadout(int32_t percent);
void ShowHeadingReadout(int32_t tenths);
void ShowAmmoReadout(int32_t percent);
void ShowSpeedReadout(int32_t argument);
void ShowThrottleReadout(int32_t percent);
void ShowGForceReadout(int32_t tenths);
void ShowClimbReadout(int32_t argument);
