// The library's devices, readings and set-up checks over SDL virtual joysticks.
#include "joystick/joystick.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/virtual_joystick.h"

namespace {

using std::string;

struct DriverChecks {
    int result, a, b, c;
    bool operator==(const DriverChecks&) const = default;
};

DriverChecks DriverCheck() {
    DriverChecks k{-1, 7, 7, 7};
    k.result = JOY_CheckDriverSetup(&k.a, &k.b, &k.c);
    return k;
}

DriverChecks HardwareCheck() {
    DriverChecks k{-1, 7, 7, 7};
    k.result = JOY_CheckHardwareSetup(&k.a, &k.b, &k.c);
    return k;
}

void PrintTo(const DriverChecks& k, std::ostream* os) {
    *os << "{" << k.result << ": " << k.a << ", " << k.b << ", " << k.c << "}";
}

using Devices = testsupport::VirtualJoystickTest;

TEST_F(Devices, NoDevice) {
    EXPECT_EQ(JOY_InitializeJoystick("CH_PRO", "GENERIC", "GENERIC"), 0);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickCount(), 0);
    EXPECT_EQ(JOY_GetJoystickX(), 0);
    EXPECT_EQ(JOY_GetJoystickY(), 0);
    EXPECT_EQ(JOY_GetJoystickT(), 0);
    EXPECT_EQ(JOY_GetJoystickR(), 0);
    EXPECT_EQ(JOY_GetJoystickPOV(), 0);
    EXPECT_EQ(JOY_GetJoystickPOV2(), 0);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0u);
    // The driver runs but lists no device: it cannot tell the axes; the hardware check
    // can tell that nothing is found.
    EXPECT_EQ(DriverCheck(), (DriverChecks{0, 0, 0, 0}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 0, 0, 0}));
}

TEST_F(Devices, OneDeviceWithEveryAxisAndAHat) {
    SDL_Joystick* j = Attach(4, 8, 1);
    ASSERT_EQ(JOY_InitializeJoystick("CH_PRO", "GENERIC", "GENERIC"), 1);
    EXPECT_EQ(JOY_GetJoystickCount(), 1);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, 32767);
    SDL_JoystickSetVirtualAxis(j, 2, 0);
    SDL_JoystickSetVirtualAxis(j, 3, -1000);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHT);
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);
    SDL_JoystickSetVirtualButton(j, 7, SDL_PRESSED);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 0);
    EXPECT_EQ(JOY_GetJoystickY(), 65535);
    EXPECT_EQ(JOY_GetJoystickT(), 32768);
    EXPECT_EQ(JOY_GetJoystickR(), 31768);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0x81u);
    // The driver's POV wins over a coded view switch; the second switch is the button word.
    EXPECT_EQ(JOY_GetJoystickPOV(), 9000);
    EXPECT_EQ(JOY_GetJoystickPOV2(), 0x81);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_CENTERED);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickPOV(), 65535);

    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 1}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

TEST_F(Devices, ReadingsChangeOnlyAtAPoll) {
    SDL_Joystick* j = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    SDL_JoystickSetVirtualAxis(j, 0, 100);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 32868);
    SDL_JoystickSetVirtualAxis(j, 0, 200);
    SDL_JoystickSetVirtualButton(j, 1, SDL_PRESSED);
    EXPECT_EQ(JOY_GetJoystickX(), 32868);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0u);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 32968);
    EXPECT_EQ(JOY_GetJoystickButtons(), 2u);
}

// Two axes only: read with the basic call, which has four buttons and no rudder.
TEST_F(Devices, PlainStick) {
    SDL_Joystick* j = Attach(2, 6, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC4", "GENERIC", "GENERIC"), 1);
    SDL_JoystickSetVirtualAxis(j, 0, 32767);
    SDL_JoystickSetVirtualAxis(j, 1, -32768);
    for (int b : {1, 3, 5}) {
        SDL_JoystickSetVirtualButton(j, b, SDL_PRESSED);
    }
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 65535);
    EXPECT_EQ(JOY_GetJoystickY(), 0);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0x0Au);
    EXPECT_EQ(JOY_GetJoystickT(), 0);
    EXPECT_EQ(JOY_GetJoystickR(), 0);
    EXPECT_EQ(JOY_GetJoystickPOV(), 0x0A);  // no POV, no analog hat: the button word
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

// An analog hat (view switch type 2) on a device with Z but no POV reads the throttle axis.
TEST_F(Devices, AnalogHatReadsTheThrottleAxis) {
    SDL_Joystick* j = Attach(3, 4, 0);
    ASSERT_EQ(JOY_InitializeJoystick("TM_FCS", "NONE", "NONE"), 1);
    SDL_JoystickSetVirtualAxis(j, 2, -12000);
    SDL_JoystickSetVirtualButton(j, 0, SDL_PRESSED);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickT(), 20768);
    EXPECT_EQ(JOY_GetJoystickPOV(), 20768);
    EXPECT_EQ(JOY_GetJoystickPOV2(), 1);
    // The hat needs Z or a POV on device 0; no throttle model is chosen.
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 0}));
}

TEST_F(Devices, AnalogHatWithoutZOrPovIsNotSetUp) {
    Attach(2, 4, 0);
    ASSERT_EQ(JOY_InitializeJoystick("TM_FCS", "NONE", "NONE"), 1);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

TEST_F(Devices, TwoDevicesSecondGivesThrottleAndRudder) {
    SDL_Joystick* stick = Attach(2, 4, 0);
    SDL_Joystick* pedals = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC4", "GENERIC", "GENERIC"), 2);
    EXPECT_EQ(JOY_GetJoystickCount(), 2);
    SDL_JoystickSetVirtualAxis(stick, 0, 1000);
    SDL_JoystickSetVirtualAxis(stick, 1, 2000);
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(pedals, 0, -32768);  // the second device's stick axes are not read
    SDL_JoystickSetVirtualAxis(pedals, 2, 3000);
    SDL_JoystickSetVirtualAxis(pedals, 3, 4000);
    SDL_JoystickSetVirtualButton(pedals, 0, SDL_PRESSED);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 33768);
    EXPECT_EQ(JOY_GetJoystickY(), 34768);
    EXPECT_EQ(JOY_GetJoystickButtons(), 4u);
    EXPECT_EQ(JOY_GetJoystickT(), 35768);
    EXPECT_EQ(JOY_GetJoystickR(), 36768);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 1}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

TEST_F(Devices, FirstDeviceKeepsItsOwnThrottle) {
    SDL_Joystick* stick = Attach(3, 4, 0);
    SDL_Joystick* pedals = Attach(4, 0, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 2);
    SDL_JoystickSetVirtualAxis(stick, 2, -32768);
    SDL_JoystickSetVirtualAxis(pedals, 2, 32767);
    SDL_JoystickSetVirtualAxis(pedals, 3, 32767);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickT(), 0);
    EXPECT_EQ(JOY_GetJoystickR(), 65535);
}

TEST_F(Devices, ADeviceThatGoesIsGoneAtTheNextInitialisation) {
    SDL_Joystick* j = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    SDL_JoystickSetVirtualAxis(j, 0, 5000);
    JOY_UpdateJoystick();
    ASSERT_EQ(JOY_GetJoystickX(), 37768);

    SDL_JoystickClose(j);
    handles_.clear();
    SDL_JoystickDetachVirtual(0);
    // Polls of the lost device fail and are ignored: the last reading stays.
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 37768);
    EXPECT_EQ(JOY_GetJoystickCount(), 1);

    EXPECT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 0);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickCount(), 0);
    EXPECT_EQ(JOY_GetJoystickX(), 0);
    EXPECT_EQ(DriverCheck(), (DriverChecks{0, 0, 0, 0}));
}

TEST_F(Devices, TwoThenOne) {
    Attach(2, 2, 0);
    Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 2);
    SDL_JoystickClose(handles_.back());
    handles_.pop_back();
    SDL_JoystickDetachVirtual(1);
    EXPECT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    EXPECT_EQ(JOY_GetJoystickCount(), 1);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

TEST_F(Devices, SelectedModels) {
    JOY_InitializeJoystick("LT_WEF", "TM_ATTACK", "CH_PRO");
    EXPECT_EQ(string(JOY_GetJoystickID()), "LT_WEF");
    EXPECT_EQ(string(JOY_GetJoystickName()), "WingMan Extreme Force");
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPI()), "IFORCE2");
    EXPECT_EQ(string(JOY_GetJoystickDIB()), "ltwmexf.dib");
    EXPECT_EQ(JOY_GetJoystickType(), 1);
    EXPECT_EQ(JOY_GetJoystickViewSwitchType(), 3);
    EXPECT_EQ(JOY_GetJoystickViewSwitchViews(), 4);
    EXPECT_EQ(JOY_GetJoystickViewSwitch2Type(), 0);
    EXPECT_EQ(JOY_GetJoystickViewSwitch2Views(), 0);
    EXPECT_EQ(JOY_GetJoystickButtonCount(), 8);
    EXPECT_EQ(string(JOY_GetThrottleID()), "TM_ATTACK");
    EXPECT_EQ(string(JOY_GetThrottleName()), "ThrustMaster Attack");
    EXPECT_EQ(string(JOY_GetThrottleDIB()), "tmattack.dib");
    EXPECT_EQ(JOY_GetThrottleBinding(), 0);
    EXPECT_EQ(JOY_IsAnalogThrottle(), 2);
    EXPECT_EQ(JOY_GetButtonsPassedThruThrottleCount(), 4);
    EXPECT_EQ(string(JOY_GetRudderID()), "CH_PRO");
    EXPECT_EQ(string(JOY_GetRudderName()), "CH Pro Pedals");
    EXPECT_EQ(string(JOY_GetRudderDIB()), "chpropdl.dib");
    EXPECT_EQ(JOY_IsAnalogRudder(), 1);
    EXPECT_EQ(JOY_GetToeBrakeType(), 3);
}

// An ID that is not in its table leaves no row selected: the queries give the fallbacks.
TEST_F(Devices, UnsupportedIdsSelectNoRow) {
    SDL_Joystick* j = Attach(3, 4, 0);
    JOY_InitializeJoystick("none", "XYZ", "");
    EXPECT_EQ(string(JOY_GetJoystickID()), "NONE");
    EXPECT_EQ(string(JOY_GetJoystickName()), "Unknown");
    EXPECT_EQ(string(JOY_GetJoystickForceFeedbackAPI()), "Unknown");
    EXPECT_EQ(string(JOY_GetJoystickDIB()), "nopic.dib");
    EXPECT_EQ(JOY_GetJoystickType(), 0);
    EXPECT_EQ(JOY_GetJoystickViewSwitchType(), 0);
    EXPECT_EQ(string(JOY_GetThrottleID()), "NONE");
    EXPECT_EQ(string(JOY_GetThrottleName()), "Unknown");
    EXPECT_EQ(JOY_IsAnalogThrottle(), 0);
    EXPECT_EQ(string(JOY_GetRudderDIB()), "nopic.dib");
    EXPECT_EQ(JOY_IsAnalogRudder(), 0);
    // Without a stick row the first view switch is the button word; the throttle counts
    // for nothing in the driver check.
    SDL_JoystickSetVirtualButton(j, 2, SDL_PRESSED);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickPOV(), 4);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

}  // namespace
