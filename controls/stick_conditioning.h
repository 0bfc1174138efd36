// Stick input conditioning: the calibration values of the controllers, the scaling derived
// from them, the smoothing filters of the stick, rudder and throttle readings, and the
// response curves. Readings are joystick-driver units (normally 0..65535); the caller reads
// the device and hands the raw values in.
#pragma once

#include <array>
#include <cstdint>

struct StickCalibration {
    int16_t stickType = 0;
    int32_t centreX = 32767, centreY = 32767;
    int32_t leftX = 0, topY = 0;
    int32_t rightX = 65535, bottomY = 65535;
    int32_t deadBandX = 50, deadBandY = 50;  // per mille of the axis span
    std::array<uint8_t, 11> rollCurve = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    std::array<uint8_t, 11> pitchCurve = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    int16_t viewSwitchType = 0;
    std::array<int32_t, 9> viewSwitch = {-1, 0, 4500, 9000, 13500, 18000, 22500, 27000, 31500};
    int32_t viewSwitchTolerance = 100;  // per mille
    int16_t bindingSet = 0;
    int32_t throttleFull = 0, throttleIdle = 65535;
    int32_t rudderAnalog = 0;
    int32_t rudderCentre = 32767, rudderLeft = 0, rudderRight = 65535;
    int32_t rudderDeadBand = 50;  // per mille
    int32_t noiseFilter = -1;     // past samples averaged, used as 0..10
};

struct AxisScaling {
    int16_t deadX = 0, deadY = 0;
    int32_t rangeLeftX = 1, rangeRightX = 1, rangeUpY = 1, rangeDownY = 1;
    int32_t throttleSpan = 1;
    int16_t viewSwitchTolerance = 0;
    int16_t rudderDead = 0;
    int32_t turretTraverseGain = 0, turretElevationGain = 0;
};

// The scaling of a calibration; in flight the manned gun station's traverse and elevation
// values give the turret gains (0 outside a flight).
AxisScaling ComputeAxisScaling(const StickCalibration& c, bool flightRunning = false, int32_t stationTraverse = 0,
                               int32_t stationElevation = 0);

// The three smoothing filters. Each averages the new reading with the past `noise filter`
// readings (the stick and rudder also with their previous output); each primes itself from
// its first reading after a reset.
class StickFilter {
public:
    // Clears the primed flags of all three filters, so that a new flight starts from the
    // current positions without a lag from the last one.
    void Reset() { stickPrimed_ = rudderPrimed_ = throttlePrimed_ = false; }
    void ReadStickXY(int32_t rawX, int32_t rawY, StickCalibration& c);
    int32_t ReadRudder(int32_t raw, const StickCalibration& c);
    int32_t ReadThrottle(int32_t raw, const StickCalibration& c);
    int32_t x = 0, y = 0;  // the filtered stick position

private:
    struct Axis {
        int32_t previous = 0;
        std::array<int32_t, 10> history{};
    };
    static int32_t Average(Axis& a, int32_t raw, int n, bool withPrevious);
    static void Prime(Axis& a, int32_t raw);
    bool stickPrimed_ = false, rudderPrimed_ = false, throttlePrimed_ = false;
    Axis ax_, ay_, rudder_, throttle_;
};

// The response curves applied to a filtered stick position in place.
void ScaleStickInput(int32_t* x, int32_t* y, const StickCalibration& c, const AxisScaling& s);
