/*
 * Connects the joystick library to the user's controller settings and to the flight. StartFlight
 * loads the calibration and bindings into reading_, then opens the library if a controller is
 * chosen. During the flight Poll refreshes the library, after which ReadFlight passes the stick,
 * rudder, hats and buttons to reading_, and ReadThrottle delivers the throttle axis on its own.
 * StopFlight ends both and releases keys held by the joystick. The set-up check compares the
 * configured controllers with what the driver and hardware report.
 */
#include "controls/game_joystick.h"

#include <algorithm>
#include <utility>

#include "controls/key_bindings.h"
#include "controls/keyboard.h"
#include "core/user.h"
#include "joystick/joystick.h"

// ---- wrappers ----

void JoyGetStick(int32_t* x, int32_t* y) {
    *x = JOY_GetJoystickX();
    *y = JOY_GetJoystickY();
}

int32_t JoyGetThrottle() { return JOY_GetJoystickT(); }
int32_t JoyGetRudder() { return JOY_GetJoystickR(); }
int32_t JoyGetPOV() { return JOY_GetJoystickPOV(); }
int32_t JoyGetPOV2() { return JOY_GetJoystickPOV2(); }
// Returns the complement of the library's mask: 0x5 becomes 0xFFFFFFFA. Code that takes this value
// must expect the inverted sense, as the field invertedButtons in ReadFlight does.
uint32_t JoyGetButtons() { return ~JOY_GetJoystickButtons(); }

int JoyGetButtonCounts() {
    // The smaller count wins: 4 stick buttons with 10 passed through give 4.
    return std::min<int>(JOY_GetJoystickButtonCount(), JOY_GetButtonsPassedThruThrottleCount());
}

int JoyButtonsMatch(const CUser& user) {
    // The stick type comes from the library's current state, whereas the pattern for button A1
    // comes from the user.
    return StickButtonPressed(JOY_GetJoystickType(), JoyGetButtons(), static_cast<uint32_t>(user.GetButtonA1())) ? 1
                                                                                                               : 0;
}

// ---- the controller set-up check ----

std::vector<int> CheckControllerSetup(const std::function<void(int message)>& show) {
    // Collects the messages in the order they arise, so the caller gets them even when show is
    // empty.
    std::vector<int> shown;
    auto say = [&](int message) {
        shown.push_back(message);
        if (show) show(message);
    };
    int driver = 0, throttleOrHat = 0, rudder = 0;
    if (JOY_CheckDriverSetup(&driver, &throttleOrHat, &rudder) == 0) {
        // Without a driver the hardware is not queried. A message is due only if a stick, throttle
        // or rudder is configured; otherwise the missing driver passes silently.
        if (JOY_GetJoystickType() != 0 || JOY_IsAnalogThrottle() != 0 || JOY_IsAnalogRudder() != 0)
            say(kMsgNoJoystickDriver);
        return shown;
    }
    int stickFound = 0, throttleFound = 0, rudderFound = 0;
    JOY_CheckHardwareSetup(&stickFound, &throttleFound, &rudderFound);
    if (JOY_GetJoystickType() != 0 && stickFound == 0) say(kMsgNoJoystick);
    // Driver support is tested before hardware, so at most one throttle message results. A missing
    // throttle is reported only when the stick was found; with a configured stick absent, the
    // stick message stands for both.
    if (JOY_IsAnalogThrottle() != 0) {
        if (throttleOrHat == 0) say(kMsgNoThrottleSupport);
        else if (stickFound == 1 && throttleFound == 0) say(kMsgNoThrottle);
    }
    // A view switch of type 2 is checked through the throttle's driver and hardware flags, so one
    // missing throttle can produce both a throttle and a hat message.
    if (JOY_GetJoystickViewSwitchType() == 2) {
        if (throttleOrHat == 0) say(kMsgNoHatSupport);
        else if (stickFound == 1 && throttleFound == 0) say(kMsgNoHat);
    }
    if (JOY_IsAnalogRudder() != 0) {
        if (rudder == 0) say(kMsgNoRudderSupport);
        else if (stickFound == 1 && rudderFound == 0) say(kMsgNoRudder);
    }
    return shown;
}

// ---- the user's calibration ----

StickCalibration StickCalibrationOf(const CUser& u) {
    // This is a snapshot of the settings: changes made to the user afterwards take effect when it
    // is built again, as StartFlight does.
    StickCalibration c;
    c.stickType = u.GetStickType();
    c.centreX = u.GetStickCenterX();
    c.centreY = u.GetStickCenterY();
    c.leftX = u.GetStickLeft();
    c.topY = u.GetStickTop();
    c.rightX = u.GetStickRight();
    c.bottomY = u.GetStickBottom();
    c.deadBandX = u.GetStickDeadbandX();
    c.deadBandY = u.GetStickDeadbandY();
    c.rollCurve = u.GetRollScaling();
    c.pitchCurve = u.GetPitchScaling();
    c.viewSwitchType = u.GetViewSwitchType();
    // Filled by position: centre first, then clockwise from up to up-left. The second switch in
    // LoadFlightJoystick uses the same order.
    c.viewSwitch = {u.GetViewSwitchCenter(),   u.GetViewSwitchUp(),   u.GetViewSwitchUpRight(),
                    u.GetViewSwitchRight(),    u.GetViewSwitchDownRight(), u.GetViewSwitchDown(),
                    u.GetViewSwitchDownLeft(), u.GetViewSwitchLeft(), u.GetViewSwitchUpLeft()};
    c.viewSwitchTolerance = u.GetViewSwitchDigital();
    c.bindingSet = static_cast<int16_t>(u.GetThrottleBinding());
    c.throttleFull = u.GetThrottleFull();
    c.throttleIdle = u.GetThrottleIdle();
    c.rudderAnalog = u.GetRudderAnalog();
    c.rudderCentre = u.GetRudderCenter();
    c.rudderLeft = u.GetRudderLeft();
    c.rudderRight = u.GetRudderRight();
    c.rudderDeadBand = u.GetRudderDeadband();
    c.noiseFilter = u.GetNoiseFilter();
    return c;
}

void LoadFlightJoystick(FlightJoystick& j, const CUser& u) {
    j.calibration = StickCalibrationOf(u);
    // The order is A1, A2, B1 and so on to D2. The casts keep the bit patterns, including a set
    // top bit.
    j.buttonPatterns = {static_cast<uint32_t>(u.GetButtonA1()), static_cast<uint32_t>(u.GetButtonA2()),
                        static_cast<uint32_t>(u.GetButtonB1()), static_cast<uint32_t>(u.GetButtonB2()),
                        static_cast<uint32_t>(u.GetButtonC1()), static_cast<uint32_t>(u.GetButtonC2()),
                        static_cast<uint32_t>(u.GetButtonD1()), static_cast<uint32_t>(u.GetButtonD2())};
    j.secondSwitchType = u.GetViewSwitch2Type();
    j.secondSwitch = {u.GetViewSwitch2Center(),   u.GetViewSwitch2Up(),   u.GetViewSwitch2UpRight(),
                      u.GetViewSwitch2Right(),    u.GetViewSwitch2DownRight(), u.GetViewSwitch2Down(),
                      u.GetViewSwitch2DownLeft(), u.GetViewSwitch2Left(), u.GetViewSwitch2UpLeft()};
}

void InstallControllerLibrary(CUser& user) {
    // CUser receives the library's queries as a table of functions instead of naming the library
    // itself.
    CUser::ControllerLibrary lib;
    lib.isSupportedJoystick = JOY_IsSupportedJoystick;
    lib.isSupportedThrottle = JOY_IsSupportedThrottle;
    lib.isSupportedRudder = JOY_IsSupportedRudder;
    lib.joystickTypeOfId = JOY_GetJoystickTypeOfID;
    lib.viewSwitchTypeOfId = JOY_GetJoystickViewSwitchTypeOfID;
    lib.viewSwitch2TypeOfId = JOY_GetJoystickViewSwitch2TypeOfID;
    lib.throttleBindingOfId = JOY_GetThrottleBindingOfID;
    lib.analogThrottleOfId = JOY_IsAnalogThrottleOfID;
    lib.analogRudderOfId = JOY_IsAnalogRudderOfID;
    user.SetControllerLibrary(lib);
}

// ---- the joystick of a flight ----

void GameJoystick::StartFlight(CUser& user, std::function<void(int key, int action)> run) {
    // Clears the active flags first, so that either early return below leaves the joystick off
    // even when a previous flight was still running.
    StopFlight();
    run_ = std::move(run);
    // Has to precede the getters below, which feed the key bindings and the calibration.
    user.UpdateControllerTypes();  // the types of the models the profile names now
    // The keys follow the chosen controllers: the throttle's binding set, else the stick's.
    SetKeyBindingControllers(user.GetStickType(), user.GetThrottleBinding());
    LoadFlightJoystick(reading_, user);
    // Held in a local until the library has answered; analogThrottle_ is set after that, so
    // ReadThrottle cannot report an axis from a device that failed to start.
    const bool throttle = user.GetThrottleAnalog() != 0;
    const bool chosen = reading_.calibration.stickType != 0 || throttle || reading_.calibration.rudderAnalog != 0;
    // Nothing chosen: the library is not asked at all (no device subsystem starts).
    if (!chosen) return;
    const int answered = JOY_InitializeJoystick(user.GetStickName().c_str(), user.GetThrottleName().c_str(),
                                                user.GetRudderName().c_str());
    if (answered == 0) return;  // no device: keyboard and mouse fly alone
    answered_ = true;
    // StopFlight cleared active, so a true value in the test below can only come from this Reset.
    reading_.Reset();
    analogThrottle_ = throttle;
    if (!reading_.active && throttle) {
        // A throttle without a chosen stick: its axis is read all the same.
        reading_.filter.Reset();
        reading_.scaling = ComputeAxisScaling(reading_.calibration);
    }
    // Takes a first sample now, before the flight's first Poll.
    JOY_UpdateJoystick();
}

void GameJoystick::StopFlight() {
    reading_.active = false;
    analogThrottle_ = false;
    answered_ = false;
    // Clears just the joystick's bit from the first pseudo button to the end of the table. A key
    // also held through another source keeps its other bits, while one held by the joystick alone
    // does not stay down after the flight.
    for (int key = kPseudoButton1; key < kKeyStateSize; ++key)
        g_KeyState[static_cast<size_t>(key)] = static_cast<uint8_t>(g_KeyState[static_cast<size_t>(key)] & ~kKeyHeldJoystick);
    g_HatShift = false;
}

void GameJoystick::Poll() {
    // Has to run ahead of ReadFlight and ReadThrottle in a frame, since neither updates the
    // library itself. A throttle without a stick is enough to need it.
    if (reading_.active || analogThrottle_) JOY_UpdateJoystick();
}

void GameJoystick::ReadFlight(Aircraft& a) {
    // A flight with only an analog throttle stops here and is served by ReadThrottle.
    if (!reading_.active) return;
    JoystickReadings r;
    JoyGetStick(&r.x, &r.y);
    r.rudder = JoyGetRudder();
    r.invertedButtons = JoyGetButtons();
    r.pov = JoyGetPOV();
    r.pov2 = JoyGetPOV2();
    r.usableButtons = JoyGetButtonCounts();
    r.views = JOY_GetJoystickViewSwitchViews();
    r.views2 = JOY_GetJoystickViewSwitch2Views();
    // Key actions resulting from buttons and hats go through run_, the callback given to
    // StartFlight.
    reading_.Read(a, r, run_);
}

bool GameJoystick::ReadThrottle(int32_t* reading, int32_t* idle, int32_t* range) {
    // On false the three outputs are left untouched, so the caller must test the result before
    // using them. Otherwise the reading is filtered first, and the range comes from the scaling
    // prepared at the start of the flight.
    if (!analogThrottle_) return false;
    *reading = reading_.filter.ReadThrottle(JoyGetThrottle(), reading_.calibration);
    *idle = reading_.calibration.throttleIdle;
    *range = reading_.scaling.throttleSpan;
    return true;
}

GameJoystick& TheGameJoystick() {
    // Created on the first call and shared by all callers, so there is one joystick state for the
    // program.
    static GameJoystick joystick;
    return joystick;
}
