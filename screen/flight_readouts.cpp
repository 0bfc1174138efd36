/*
 * Turns raw flight values into short padded texts with a colour entry and draws them in the
 * margins beside the 3D window. The formatting functions depend on their arguments alone. The Show
 * functions pick the label and place and hand the formatted text to DrawReadout, which reads the
 * window's position from g_ScreenLayout on each call. The colour stays a logical entry until
 * ReadoutPaletteColour maps it at drawing time.
 */
#include "screen/flight_readouts.h"

#include <cstdio>
#include <cstdlib>

#include "aircraft/aircraft_types.h"
#include "screen/cockpit_gauges.h"
#include "screen/flight_strings.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"

namespace {

std::string ReadoutField(long value, int width) {
    // The width is a minimum: shorter values are padded on the left, longer ones widen the text.
    char b[32];
    std::snprintf(b, sizeof b, "%*ld", width, value);
    return b;
}

}  // namespace

ReadoutText AltitudeReadout(int32_t argument) {
    // The product is taken in 64 bits because argument * 720 can exceed 32. The ratio equals a
    // division by 39, so 39000 gives 1000 (entry 9) and 39039 gives 1001 (entry 1).
    const long v = static_cast<long>(static_cast<int64_t>(argument) * 720 / 28080);
    return {ReadoutField(v, 6), v < 1001 ? 9 : 1};
}

ReadoutText FuelReadout(int32_t percent) {
    // The two trailing spaces bring the usual text to six characters, the altitude's width at the
    // same place.
    return {ReadoutField(percent, 4) + "  ", percent >= 21 ? 1 : (percent < 11 ? 9 : 7)};
}

ReadoutText HeadingReadout(int32_t tenths) {
    int32_t h = tenths % 3600;
    // The remainder keeps the sign of tenths, so -5 becomes 3595 and reads 359.
    if (h < 0) h += 3600;
    return {ReadoutField(h / 10, 3), 1};
}

ReadoutText AmmoReadout(int32_t percent) {
    return {ReadoutField(percent, 3), percent >= 51 ? 1 : (percent < 26 ? 9 : 7)};
}

ReadoutText SpeedReadout(int32_t argument, int16_t speedScale, bool groundVehicle) {
    const int32_t a = argument / 64;
    // r only chooses the colour; the number shown comes from a. A zero scale therefore still shows
    // the speed, in the normal colour.
    int32_t r = speedScale != 0 ? static_cast<int16_t>(static_cast<int64_t>(a) * 1749 / speedScale) : 0;
    if (r > 3500) r = 3500;
    // A negative speed (moving backwards) shows as its size; it never wraps to the top of
    // the scale.
    if (r < 0) r = -r > 3500 ? 3500 : -r;
    const int32_t k = r * 10 / 64;
    // The colour changes at r = 967, 1607 and 2247, where k first reaches 151, 251 and 351.
    const int colour = k <= 150 ? 1 : (k <= 250 ? 10 : (k <= 350 ? 7 : 9));
    // The fraction is dropped: argument 13440 gives a = 210, then 407.4, shown as 407.
    const double shown = (a < 0 ? -a : a) * (groundVehicle ? 2.24 : 1.94);
    return {ReadoutField(static_cast<long>(shown), 5), colour};
}

ReadoutText ThrottleReadout(int32_t percent) {
    // 101 is a separate state shown as 100 in the warning colour; a plain 100 gets entry 7.
    if (percent == 101) return {"100", 9};
    return {ReadoutField(percent, 3), percent < 81 ? 1 : 7};
}

ReadoutText GForceReadout(int32_t tenths) {
    const int32_t m = std::abs(tenths);
    int colour;
    if (tenths >= 0) colour = tenths <= 40 ? 1 : (tenths <= 60 ? 7 : 9);
    else colour = tenths >= -10 ? 1 : (tenths >= -20 ? 7 : 9);
    // Whole g in as many digits as it takes: 12.5 g reads "12.5", never a character past '9'.
    std::string t(1, tenths < 0 ? '-' : ' ');
    t += std::to_string(m / 10);
    t += '.';
    t += static_cast<char>('0' + m % 10);
    return {t, colour};
}

ReadoutText ClimbReadout(int32_t argument, int16_t climbScale) {
    const int32_t b = climbScale != 0 ? static_cast<int16_t>(static_cast<int64_t>(argument) * 63 / climbScale) : 0;
    int colour = 1;
    int32_t c;
    std::string t;
    if (b < 0) {
        t = "-";
        c = -b;
        // Limiting c to 2400 keeps the whole part at 6 or less, so one digit is enough.
        if (b < -2400) c = 2400, colour = 9;
    } else {
        t = " ";
        c = b;
        if (b > 2400) c = 2400, colour = 9;
    }
    t += static_cast<char>('0' + c / 400);
    t += '.';
    // Tenths left after the whole part: c = 1000 gives 25 - 20 = 5, so the text reads 2.5.
    t += static_cast<char>('0' + (c / 40 - (c / 400) * 10));
    return {t, colour};
}

int ReadoutPaletteColour(int entry) {
    switch (entry) {
    case 1: return kFlightTextColour;  // white
    case 7: return 7;                  // pale yellow
    case 8: return 10;                 // light grey
    case 9: return 6 * 16 + 15;        // red
    case 10: return 3 * 16 + 15;       // yellow
    default: return entry;
    }
}

namespace {

enum class Place { LeftUpper, LeftLower, RightUpper, RightLower };

// The label (a flight string) and the value of one readout at its place; `cells` is the
// value's width in characters on the right side.
void DrawReadout(Place place, int labelId, const ReadoutText& value, int32_t cells) {
    if (g_TextForced) return;
    const auto& L = g_ScreenLayout;
    const int32_t left = L[kLayWindowLeft], top = L[kLayWindowTop], h = L[kLayWindowHeight], w = L[kLayWindowWidth];
    const int32_t screen = L[kLayScreenWidth], cw = L[kLayCellWidth], ch = L[kLayCellHeight];
    const bool upper = place == Place::LeftUpper || place == Place::RightUpper;
    // Labels and values interleave in the window's last four text rows, the upper pair above the
    // lower.
    const int32_t labelY = top + h - (upper ? 4 : 2) * ch, valueY = top + h - (upper ? 3 : 1) * ch;
    int32_t labelX, valueX;
    if (place == Place::LeftUpper || place == Place::LeftLower) {
        labelX = left - 6 * cw;
        // Centres a fixed five or three cells in the left margin; cells is not used on this side.
        valueX = (left - (upper ? 5 : 3) * cw) / 2;
    } else {
        labelX = left + w;
        valueX = (screen - 1 - (left + w) - cells * cw) / 2 + left + w;
    }
    const char* label = LoadedFlightString(labelId);
    vewDrawText(labelX, labelY, label ? label : "", ReadoutPaletteColour(8), 0);
    vewDrawText(valueX, valueY, value.text, ReadoutPaletteColour(value.colour), 0);
}

}  // namespace

void ShowAltitudeReadout(int32_t argument) { DrawReadout(Place::LeftUpper, 10226, AltitudeReadout(argument), 0); }
void ShowFuelReadout(int32_t percent) { DrawReadout(Place::LeftUpper, 10267, FuelReadout(percent), 0); }
void ShowHeadingReadout(int32_t tenths) { DrawReadout(Place::LeftLower, 10262, HeadingReadout(tenths), 0); }
void ShowAmmoReadout(int32_t percent) { DrawReadout(Place::LeftLower, 10263, AmmoReadout(percent), 0); }
void ShowSpeedReadout(int32_t argument) {
    const Aircraft* own = g_pOwnAircraft;
    const bool vehicle = own && own->vehicleClass == kClassGroundVehicle;
    DrawReadout(Place::RightUpper, 10227, SpeedReadout(argument, g_SpeedScale, vehicle), 7);
}
void ShowThrottleReadout(int32_t percent) { DrawReadout(Place::RightUpper, 10264, ThrottleReadout(percent), 3); }
void ShowGForceReadout(int32_t tenths) { DrawReadout(Place::RightLower, 10265, GForceReadout(tenths), 4); }
void ShowClimbReadout(int32_t argument) { DrawReadout(Place::RightLower, 10266, ClimbReadout(argument, g_ClimbScale), 4); }
