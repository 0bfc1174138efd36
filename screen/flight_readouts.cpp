#include "screen/flight_readouts.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string ReadoutField(long value, int width) {
    char b[32];
    std::snprintf(b, sizeof b, "%*ld", width, value);
    return b;
}

}  // namespace

ReadoutText AltitudeReadout(int32_t argument) {
    const long v = static_cast<long>(static_cast<int64_t>(argument) * 720 / 28080);
    return {ReadoutField(v, 6), v < 1001 ? 9 : 1};
}

ReadoutText FuelReadout(int32_t percent) {
    return {ReadoutField(percent, 4) + "  ", percent >= 21 ? 1 : (percent < 11 ? 9 : 7)};
}

ReadoutText HeadingReadout(int32_t tenths) {
    int32_t h = tenths % 3600;
    if (h < 0) h += 3600;
    return {ReadoutField(h / 10, 3), 1};
}

ReadoutText AmmoReadout(int32_t percent) {
    return {ReadoutField(percent, 3), percent >= 51 ? 1 : (percent < 26 ? 9 : 7)};
}

ReadoutText SpeedReadout(int32_t argument, int16_t speedScale, bool groundVehicle) {
    const int32_t a = argument / 64;
    int32_t r = speedScale != 0 ? static_cast<int16_t>(static_cast<int64_t>(a) * 1749 / speedScale) : 0;
    if (r > 3500) r = 3500;
    // A negative speed (moving backwards) shows as its size; it never wraps to the top of
    // the scale.
    if (r < 0) r = -r > 3500 ? 3500 : -r;
    const int32_t k = r * 10 / 64;
    const int colour = k <= 150 ? 1 : (k <= 250 ? 10 : (k <= 350 ? 7 : 9));
    const double shown = (a < 0 ? -a : a) * (groundVehicle ? 2.24 : 1.94);
    return {ReadoutField(static_cast<long>(shown), 5), colour};
}

ReadoutText ThrottleReadout(int32_t percent) {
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
        if (b < -2400) c = 2400, colour = 9;
    } else {
        t = " ";
        c = b;
        if (b > 2400) c = 2400, colour = 9;
    }
    t += static_cast<char>('0' + c / 400);
    t += '.';
    t += static_cast<char>('0' + (c / 40 - (c / 400) * 10));
    return {t, colour};
}
