// The game's side of the joystick library: the thin wrappers the controls read the devices
// through (the button word inverted, the usable button count), the controller set-up check
// that warns the player about a stick, throttle, hat or rudder the driver cannot serve, and
// the joystick of a flight: the user's models selected in the library, the user's
// calibration, one poll per frame and the reading of the own aircraft's controls.
//
// With no stick, throttle or rudder chosen the library is never asked; with models chosen
// but no device answering, the flight goes on with the keyboard and mouse and says nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "controls/flight_joystick.h"

class CUser;
struct Aircraft;

// ---- wrappers (the caller polls with JOY_UpdateJoystick first) ----
void JoyGetStick(int32_t* x, int32_t* y);
int32_t JoyGetThrottle();
int32_t JoyGetRudder();
int32_t JoyGetPOV();
int32_t JoyGetPOV2();
// The complement of the library's button word: a pressed button is a 0 bit.
uint32_t JoyGetButtons();
// The buttons the game reads: the smaller of the stick's and the throttle's pass-through
// count. The joystick layer reads every button of every device, so the two-button limit of
// drivers without analog rudder pedals does not apply here.
int JoyGetButtonCounts();
// Whether button 1 (A1) is pressed, by the pattern the user calibrated.
int JoyButtonsMatch(const CUser& user);

// ---- the controller set-up check ----
// Message numbers of the check's warnings.
inline constexpr int kMsgNoJoystickDriver = 5280, kMsgNoJoystick = 5281, kMsgNoThrottleSupport = 5282,
                     kMsgNoThrottle = 5283, kMsgNoHatSupport = 5284, kMsgNoHat = 5285,
                     kMsgNoRudderSupport = 5286, kMsgNoRudder = 5287;
// Runs the library's driver and hardware checks for the models selected by the last
// JOY_InitializeJoystick. The "does not detect" warnings of the throttle, the hat and the
// pedals (5283, 5285, 5287) need a stick found without its throttle or pedals found; the
// joystick library's hardware check reports the three together (it reads the capabilities
// and the position of each device at the same probe), so they show only for a library that
// tells them apart. The check shows each warning through `show` (one at a time; the next
// test runs after `show` returns). Returns the warnings shown, in order. It changes no
// setting.
std::vector<int> CheckControllerSetup(const std::function<void(int message)>& show);

// ---- the user's calibration ----
// The calibration the user object holds, as the stick conditioning takes it, and the
// reading state's button patterns and second view switch. View switch positions are taken
// by their named getters (Center, Up, UpRight, Right, DownRight, Down, DownLeft, Left,
// UpLeft), which is the clockwise numbering the flight reading uses.
StickCalibration StickCalibrationOf(const CUser& user);
void LoadFlightJoystick(FlightJoystick& j, const CUser& user);

// The joystick library's model queries installed in the user object, so that its model
// IDs and types answer from the library's tables.
void InstallControllerLibrary(CUser& user);

// ---- the joystick of a flight ----
class GameJoystick {
public:
    // Before a flight: selects the user's three models in the library, takes the user's
    // calibration and turns the reading on when a stick is chosen and a device answers.
    // `run` runs a flight command of a button or view switch key (key, action).
    void StartFlight(CUser& user, std::function<void(int key, int action)> run);
    // At the end of a flight: the reading off, the held pseudo keys released.
    void StopFlight();
    bool Active() const { return reading_.active; }
    // A device answered when the flight started (its readings mean something).
    bool DeviceAnswered() const { return answered_; }
    // Once per frame while a flight runs: the library polls its devices.
    void Poll();
    // The own aircraft's step: stick, rudder, buttons and view switches.
    void ReadFlight(Aircraft& a);
    // The throttle axis: the filtered reading, the calibrated idle end and the range; false
    // unless the reading is on and an analog throttle is chosen.
    bool ReadThrottle(int32_t* reading, int32_t* idle, int32_t* range);
    const FlightJoystick& Reading() const { return reading_; }

private:
    FlightJoystick reading_;
    std::function<void(int key, int action)> run_;
    bool analogThrottle_ = false;  // an analog throttle chosen and a device answering
    bool answered_ = false;
};

// The program's joystick.
GameJoystick& TheGameJoystick();
