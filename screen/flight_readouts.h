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
