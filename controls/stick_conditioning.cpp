/*
 * Turns a calibration into dead bands and ranges, smooths raw readings and bends a stick position
 * by a response curve. StickFilter carries the state between readings: a history per axis, with
 * one primed flag shared by the two stick axes. ReadStickXY leaves its result in x and y, and
 * ScaleStickInput reshapes such a pair in place with the ranges from ComputeAxisScaling, which
 * must be computed again after the calibration changes.
 */
#include "controls/stick_conditioning.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The ranges serve as divisors, so a side with no travel counts as 1 to avoid dividing by zero.
int32_t StickAtLeastOne(int32_t v) { return v < 1 ? 1 : v; }
int StickFilterCount(int32_t n) { return n < 0 ? 0 : (n > 10 ? 10 : static_cast<int>(n)); }

}  // namespace

AxisScaling ComputeAxisScaling(const StickCalibration& c, bool flightRunning, int32_t stationTraverse,
                               int32_t stationElevation) {
    AxisScaling s;
    const int64_t spanX = std::max<int64_t>(1, std::llabs(int64_t(c.rightX) - c.leftX));
    const int64_t spanY = std::max<int64_t>(1, std::llabs(int64_t(c.bottomY) - c.topY));
    if (flightRunning) {
        s.turretTraverseGain = stationTraverse + (stationTraverse >> 1);
        s.turretElevationGain = stationElevation + (stationElevation >> 1);
    }
    // With the defaults, 65535 * 50 / 1000 gives a dead band of 3276, and rangeLeftX becomes 32767
    // - 0 - 3276 = 29491.
    s.deadX = static_cast<int16_t>(spanX * c.deadBandX / 1000);
    s.deadY = static_cast<int16_t>(spanY * c.deadBandY / 1000);
    s.rangeLeftX = StickAtLeastOne(std::abs(c.centreX - c.leftX - s.deadX));
    s.rangeRightX = StickAtLeastOne(std::abs(c.rightX - c.centreX - s.deadX));
    s.rangeUpY = StickAtLeastOne(std::abs(c.centreY - c.topY - s.deadY));
    s.rangeDownY = StickAtLeastOne(std::abs(c.bottomY - c.centreY - s.deadY));
    s.throttleSpan = std::abs(c.throttleFull - c.throttleIdle);
    if (s.throttleSpan == 0) s.throttleSpan = 1;
    if (c.rudderAnalog)
        s.rudderDead = static_cast<int16_t>(std::llabs(int64_t(c.rudderRight) - c.rudderLeft) * c.rudderDeadBand / 1000);
    if (c.stickType == 2) {
        int32_t lo = c.viewSwitch[0], hi = c.viewSwitch[0];
        // Index 0 has already seeded lo and hi. The default positions run from -1 to 27000 here,
        // so 100 per mille gives a tolerance of 2700.
        for (int d : {1, 5, 7, 3}) {
            lo = std::min(lo, c.viewSwitch[static_cast<size_t>(d)]);
            hi = std::max(hi, c.viewSwitch[static_cast<size_t>(d)]);
        }
        s.viewSwitchTolerance = static_cast<int16_t>(int64_t(hi - lo) * c.viewSwitchTolerance / 1000);
    }
    return s;
}

void StickFilter::Prime(Axis& a, int32_t raw) {
    a.previous = raw;
    a.history.fill(raw);
}

// The history keeps raw readings while previous keeps the output, which feeds back into the next
// result. Primed at 0 with n = 2, two readings of 100 give 100 / 4 = 25, then (100 + 25 + 100 + 0)
// / 4 = 56.
int32_t StickFilter::Average(Axis& a, int32_t raw, int n, bool withPrevious) {
    int64_t sum = raw + (withPrevious ? a.previous : 0);
    for (int i = 0; i < n; ++i) sum += a.history[static_cast<size_t>(i)];
    const int32_t avg = static_cast<int32_t>(sum / (n + (withPrevious ? 2 : 1)));
    for (int i = 9; i > 0; --i) a.history[static_cast<size_t>(i)] = a.history[static_cast<size_t>(i - 1)];
    a.history[0] = raw;
    a.previous = avg;
    return avg;
}

void StickFilter::ReadStickXY(int32_t rawX, int32_t rawY, StickCalibration& c) {
    if (!stickPrimed_) {
        // The held count goes back into the caller's calibration, so the default of -1 becomes 0
        // at the first reading.
        c.noiseFilter = StickFilterCount(c.noiseFilter);
        Prime(ax_, rawX);
        Prime(ay_, rawY);
        stickPrimed_ = true;
    }
    const int n = StickFilterCount(c.noiseFilter);
    x = Average(ax_, rawX, n, true);
    y = Average(ay_, rawY, n, true);
}

int32_t StickFilter::ReadRudder(int32_t raw, const StickCalibration& c) {
    if (!rudderPrimed_) {
        Prime(rudder_, raw);
        rudderPrimed_ = true;
    }
    return Average(rudder_, raw, StickFilterCount(c.noiseFilter), true);
}

int32_t StickFilter::ReadThrottle(int32_t raw, const StickCalibration& c) {
    if (!throttlePrimed_) {
        Prime(throttle_, raw);
        throttlePrimed_ = true;
    }
    return Average(throttle_, raw, StickFilterCount(c.noiseFilter), false);
}

void ScaleStickInput(int32_t* x, int32_t* y, const StickCalibration& c, const AxisScaling& s) {
    const int32_t dx = *x - c.centreX, dy = *y - c.centreY;
    const int32_t rx = StickAtLeastOne(dx < 0 ? s.rangeLeftX : s.rangeRightX);
    const int32_t ry = StickAtLeastOne(dy < 0 ? s.rangeUpY : s.rangeDownY);
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int ix = static_cast<int>(std::min<int64_t>(9, adx * 10 / rx));
    const int iy = static_cast<int>(std::min<int64_t>(9, ady * 10 / ry));
    const int64_t wx = std::max<int64_t>(1, (int64_t(rx) + s.deadX) / 10);
    const int64_t wy = std::max<int64_t>(1, (int64_t(ry) + s.deadY) / 10);
    // Interpolates between curve points i and i + 1. The result multiplies the offset from the
    // centre, so a flat curve of 100 leaves the reading unchanged.
    auto percent = [](const std::array<uint8_t, 11>& curve, int i, int64_t a, int64_t w) {
        const int64_t p = curve[static_cast<size_t>(i)] +
                          (a - w * i) * (int64_t(curve[static_cast<size_t>(i + 1)]) - curve[static_cast<size_t>(i)]) / w;
        return std::clamp<int64_t>(p, 0, 100);
    };
    const int64_t px = percent(c.rollCurve, ix, adx, wx), py = percent(c.pitchCurve, iy, ady, wy);
    *x = static_cast<int32_t>(c.centreX + dx * px / 100);
    *y = static_cast<int32_t>(c.centreY + dy * py / 100);
}
