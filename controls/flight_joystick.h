// The joystick in flight: stick deflection through dead band, range and response curve
// into the own aircraft's stick inputs, rudder pedals into its rudder, and buttons and view
// switches (hats) into presses and releases of the pseudo keys 147..168, which go through
// the key bindings to flight commands like keyboard keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "controls/stick_conditioning.h"

struct Aircraft;

// Pseudo keys: stick buttons 1..8, then the view switch directions.
inline constexpr int kPseudoButton1 = 147, kPseudoHatCentre = 155, kPseudoHat2Centre = 164;
// View switch directions 0 centre, 1 forward, 2 forward-right, 3 right, 4 back-right,
// 5 back, 6 back-left, 7 left, 8 forward-left, 9 no match; each switch's pseudo key.
inline constexpr std::array<int, 10> kFirstSwitchKeys = {155, 159, 161, 156, 163, 158, 162, 157, 160, 155};
inline constexpr std::array<int, 10> kSecondSwitchKeys = {164, 168, 168, 165, 167, 167, 167, 166, 168, 164};

// The direction a view switch reading matches (0..9), or -1 when the switch is not read
// (an unknown type, or type 3 with fewer than 4 usable buttons). Type 2: within the
// tolerance of a calibrated position; type 3: equal to it. Centre, forward, back, left and
// right are tried first, the diagonals only with more than 4 views.
int ViewSwitchDirection(int type, int views, int32_t reading, const std::array<int32_t, 9>& positions,
                        int16_t tolerance, int usableButtons);

// One stick axis: the raw offset from the centre through the dead band into -authority ..
// authority (ranges of the negative and the positive side).
int32_t StickDeflection(int32_t offset, int32_t dead, int32_t authority, int32_t rangeNegative,
                        int32_t rangePositive);

// Rudder pedals: the filtered rudder into -80 .. 80 (full right +80 whichever way the raw
// axis runs).
int32_t RudderInput(int32_t filtered, const StickCalibration& c, const AxisScaling& s);

// Whether button i (1..8) is pressed in an inverted button word (a pressed button is a 0
// bit): stick type 3 wants the word equal to the pattern, the others no bit outside it.
bool StickButtonPressed(int stickType, uint32_t invertedButtons, uint32_t pattern);
// The default pattern of button i: every bit set except bit i-1.
inline uint32_t DefaultButtonPattern(int i) { return ~(1u << (i - 1)); }


// The joystick's pseudo keys: a press or release through the key bindings. A one-shot
// command runs (through `run`) when the key goes down and no other source holds it.
extern bool g_HatShift;
void JoyHatKey(int key, bool pressed, const std::function<void(int key, int action)>& run);

// One frame's readings of the devices.
struct JoystickReadings {
    int32_t x = 32767, y = 32767, rudder = 32767;
    uint32_t invertedButtons = 0xFFFFFFFFu;
    int32_t pov = -1, pov2 = -1;
    int usableButtons = 0;
    int views = 4, views2 = 4;
};

// The state the flight reading keeps between frames.
struct FlightJoystick {
    StickCalibration calibration;
    std::array<uint32_t, 8> buttonPatterns = {DefaultButtonPattern(1), DefaultButtonPattern(2), DefaultButtonPattern(3),
                                              DefaultButtonPattern(4), DefaultButtonPattern(5), DefaultButtonPattern(6),
                                              DefaultButtonPattern(7), DefaultButtonPattern(8)};
    int16_t secondSwitchType = 0;
    std::array<int32_t, 9> secondSwitch = {-1, 0, 4500, 9000, 13500, 18000, 22500, 27000, 31500};
    AxisScaling scaling;
    StickFilter filter;
    bool active = false;
    int32_t lastX = 0, lastY = 0;
    int lastDirection = 9, lastDirection2 = 9;

    // Before a flight: the filters re-prime, the next frame recomputes the stick and presses
    // the view switches' current keys; the joystick drives the aircraft unless no stick is
    // chosen.
    void Reset();
    // One frame for the own aircraft (as pilot): stick, rudder, buttons and switches. The
    // stick's authority is the aircraft's: X its control scale B, Y its control scale A
    // (150 and 150 flying, 850 and 450 under the autopilot, 600 and 0 for a ground vehicle).
    void Read(Aircraft& a, const JoystickReadings& r, const std::function<void(int key, int action)>& run);
};
