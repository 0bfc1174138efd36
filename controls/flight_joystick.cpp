/*
 * Turns one frame of joystick readings into aircraft stick and rudder inputs and pseudo key
 * changes. Reset must run after the calibration is set, since it computes the scaling and
 * activates Read. Read filters the axes, then passes buttons and view switches to JoyHatKey, which
 * shares g_KeyState with other key sources.
 */
#include "controls/flight_joystick.h"

#include <algorithm>
#include <cstdlib>

#include "controls/key_bindings.h"
#include "controls/keyboard.h"
#include "sim/model/aircraft_table.h"

// While set, keys from 155 up are looked up with modifier 0x800; the stick buttons 147..154 are
// not affected.
bool g_HatShift = false;

int ViewSwitchDirection(int type, int views, int32_t v, const std::array<int32_t, 9>& p, int16_t tolerance,
                        int usableButtons) {
    auto match = [&](int d) {
        const int32_t at = p[static_cast<size_t>(d)];
        // Both bounds are exclusive: position 9000 with tolerance 100 accepts 8901..9099.
        return type == 2 ? (at - tolerance < v && v < at + tolerance) : v == at;
    };
    if (type != 2 && !(type == 3 && usableButtons >= 4)) return -1;
    for (int d : {0, 1, 5, 7, 3})
        if (match(d)) return d;
    if (views > 4)
        for (int d : {2, 4, 8, 6})
            if (match(d)) return d;
    return 9;
}

// Subtracting the dead band makes the output grow from 0 at its edge instead of jumping. Offset
// 5000, dead 1000, authority 150 and range 10000 give 4000 * 150 / 10000 = 60.
int32_t StickDeflection(int32_t offset, int32_t dead, int32_t authority, int32_t rangeNegative, int32_t rangePositive) {
    int64_t v = 0;
    if (offset < 0) v = offset >= -dead ? 0 : int64_t(offset + dead) * authority / std::max(1, rangeNegative);
    else v = offset <= dead ? 0 : int64_t(offset - dead) * authority / std::max(1, rangePositive);
    return static_cast<int32_t>(std::clamp<int64_t>(v, -authority, authority));
}

int32_t RudderInput(int32_t filtered, const StickCalibration& c, const AxisScaling& s) {
    int32_t r = filtered - c.rudderCentre;
    int32_t span = 0;
    const int32_t dead = s.rudderDead;
    if (std::abs(r) <= dead) {
        r = 0;
    } else if (r < 0) {
        r += dead;
        // On a reversed axis the span is negative, which flips the sign of the quotient so that
        // right stays positive.
        span = c.rudderRight > c.rudderLeft ? c.rudderCentre - c.rudderLeft : c.rudderRight - c.rudderCentre;
    } else {
        r -= dead;
        span = c.rudderRight > c.rudderLeft ? c.rudderRight - c.rudderCentre : c.rudderCentre - c.rudderLeft;
    }
    // Covers a centred rudder, whose span is still 0, and keeps the divisor below from reaching 0.
    if (std::abs(span) <= dead) return 0;
    span += span > 0 ? -dead : dead;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(r) * 80 / span, -80, 80));
}

bool StickButtonPressed(int stickType, uint32_t w, uint32_t pattern) {
    // Other held buttons do not disturb the mask test, but they break the equality of type 3.
    return stickType == 3 ? w == pattern : (w & ~pattern) == 0;
}

void JoyHatKey(int key, bool pressed, const std::function<void(int key, int action)>& run) {
    if (key < kPseudoButton1 || key >= kKeyStateSize) return;
    const uint16_t modifier = key >= kPseudoHatCentre && g_HatShift ? 0x800 : 0;
    const uint16_t cmd = LookupKeyBinding(static_cast<uint16_t>(key), modifier);
    uint8_t& state = g_KeyState[static_cast<size_t>(key)];
    // The state is tested before the joystick's mark is set, so a held key does not run its
    // command again on later frames.
    if (cmd != 0 && !(cmd & 0x80) && state == 0 && pressed && run) run(key, cmd & 0x7F);
    if (pressed) state = static_cast<uint8_t>(state | kKeyHeldJoystick);
    else state = static_cast<uint8_t>(state & ~kKeyHeldJoystick);
}

void FlightJoystick::Reset() {
    if (calibration.stickType == 0) {
        active = false;
        return;
    }
    lastX = calibration.centreX;
    lastY = calibration.centreY;
    filter.Reset();
    g_HatShift = false;
    // Direction 9 means no match, so the first matching position counts as a change.
    lastDirection = lastDirection2 = 9;
    scaling = ComputeAxisScaling(calibration);
    active = true;
}

void FlightJoystick::Read(Aircraft& a, const JoystickReadings& r, const std::function<void(int key, int action)>& run) {
    if (!active) return;
    filter.ReadStickXY(r.x, r.y, calibration);
    int32_t x = filter.x, y = filter.y;
    // A still stick leaves the aircraft's inputs alone. The filtered values are saved before
    // ScaleStickInput alters x and y.
    if (x != lastX || y != lastY) {
        lastX = x;
        lastY = y;
        if (a.autopilotMode == 0) ScaleStickInput(&x, &y, calibration, scaling);
        a.stickRoll = static_cast<int16_t>(
            StickDeflection(x - calibration.centreX, scaling.deadX, a.controlScaleB, scaling.rangeLeftX, scaling.rangeRightX));
        if (a.vehicleClass != 3)
            a.stickPitch = static_cast<int16_t>(
                StickDeflection(y - calibration.centreY, scaling.deadY, a.controlScaleA, scaling.rangeUpY, scaling.rangeDownY));
    }
    if (calibration.rudderAnalog && a.vehicleClass != 3)
        a.rudderInput = static_cast<int16_t>(RudderInput(filter.ReadRudder(r.rudder, calibration), calibration, scaling));
    for (int i = 1; i <= 8 && i <= r.usableButtons; ++i)
        JoyHatKey(kPseudoButton1 - 1 + i,
                  StickButtonPressed(calibration.stickType, r.invertedButtons, buttonPatterns[static_cast<size_t>(i - 1)]),
                  run);
    // One view switch pressing and releasing its pseudo keys (ReadViewSwitch; the second
    // switch, ReadViewSwitch2, is the same with its own type, positions and keys).
    auto readSwitch = [&](int type, int views, int32_t v, const std::array<int32_t, 9>& pos,
                          const std::array<int, 10>& keys, int& last) {
        if (type == 0) return;
        const int d = ViewSwitchDirection(type, views, v, pos, scaling.viewSwitchTolerance, r.usableButtons);
        if (d < 0 || d == last) return;
        // Release must come first, because directions can share a key: 0 and 9 are both 155, and
        // pressing first would leave it released.
        JoyHatKey(keys[static_cast<size_t>(last)], false, run);
        JoyHatKey(keys[static_cast<size_t>(d)], true, run);
        last = d;
    };
    readSwitch(calibration.viewSwitchType, r.views, r.pov, calibration.viewSwitch, kFirstSwitchKeys, lastDirection);
    readSwitch(secondSwitchType, r.views2, r.pov2, secondSwitch, kSecondSwitchKeys, lastDirection2);
}
