// The library's devices, readings and set-up checks over virtual joysticks.
#include "joystick/joystick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/virtual_joystick.h"

namespace {

using std::string;

// Holds the return value of a set-up check and its three outputs, so a single EXPECT_EQ compares
// all four. The expected tuples below list them in this order: result, a, b, c.
struct DriverChecks {
    int result, a, b, c;
    bool operator==(const DriverChecks&) const = default;
};

// Starts from -1 and 7, values that no expected tuple contains, so an output the call leaves
// unwritten shows up as a mismatch instead of passing as 0 or 1.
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

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DriverChecks; a failed comparison then prints the four numbers.
void PrintTo(const DriverChecks& k, std::ostream* os) {
    *os << "{" << k.result << ": " << k.a << ", " << k.b << ", " << k.c << "}";
}

using Devices = testsupport::VirtualJoystickTest;

TEST_F(Devices, NoDevice) {
    EXPECT_EQ(JOY_InitializeJoystick("CH_PRO", "GENERIC", "GENERIC"), 0);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickCount(), 0);
    // With no device the axes read 0, not the 32768 that a centred axis gives.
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
    // The arguments are the numbers of axes, buttons and hats.
    input::VirtualJoystick& j = Attach(4, 8, 1);
    ASSERT_EQ(JOY_InitializeJoystick("CH_PRO", "GENERIC", "GENERIC"), 1);
    EXPECT_EQ(JOY_GetJoystickCount(), 1);
    // Readings are the signed axis value plus 32768: -32768 gives 0, 32767 gives 65535, 0 gives
    // 32768 and -1000 gives 31768.
    j.SetAxis(0, -32768);
    j.SetAxis(1, 32767);
    j.SetAxis(2, 0);
    j.SetAxis(3, -1000);
    // Hat directions are read in hundredths of a degree, so right comes back as 9000.
    j.SetHat(0, input::kHatRight);
    j.SetButton(0, true);
    j.SetButton(7, true);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 0);
    EXPECT_EQ(JOY_GetJoystickY(), 65535);
    EXPECT_EQ(JOY_GetJoystickT(), 32768);
    EXPECT_EQ(JOY_GetJoystickR(), 31768);
    // Button n sets bit n: buttons 0 and 7 give 0x01 + 0x80 = 0x81.
    EXPECT_EQ(JOY_GetJoystickButtons(), 0x81u);
    // The driver's POV wins over a coded view switch; the second switch is the button word.
    EXPECT_EQ(JOY_GetJoystickPOV(), 9000);
    EXPECT_EQ(JOY_GetJoystickPOV2(), 0x81);
    j.SetHat(0, input::kHatCentred);
    JOY_UpdateJoystick();
    // A centred hat reads 65535, which differs from the 0 read when there is no device at all.
    EXPECT_EQ(JOY_GetJoystickPOV(), 65535);

    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 1}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

TEST_F(Devices, ReadingsChangeOnlyAtAPoll) {
    input::VirtualJoystick& j = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    j.SetAxis(0, 100);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 32868);
    j.SetAxis(0, 200);
    j.SetButton(1, true);
    // The getters return what the last JOY_UpdateJoystick stored: X stays at 100 + 32768 = 32868
    // although the device already stands at 200.
    EXPECT_EQ(JOY_GetJoystickX(), 32868);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0u);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 32968);
    EXPECT_EQ(JOY_GetJoystickButtons(), 2u);
}

// Two axes only: read with the basic call, which has four buttons and no rudder.
TEST_F(Devices, PlainStick) {
    input::VirtualJoystick& j = Attach(2, 6, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC4", "GENERIC", "GENERIC"), 1);
    j.SetAxis(0, 32767);
    j.SetAxis(1, -32768);
    // Buttons 1, 3 and 5 would make 0x2A, but button 5 lies beyond the four that are read, which
    // leaves 0x02 + 0x08 = 0x0A.
    for (int b : {1, 3, 5}) {
        j.SetButton(b, true);
    }
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 65535);
    EXPECT_EQ(JOY_GetJoystickY(), 0);
    EXPECT_EQ(JOY_GetJoystickButtons(), 0x0Au);
    // A missing axis reads 0 and not the centre value 32768.
    EXPECT_EQ(JOY_GetJoystickT(), 0);
    EXPECT_EQ(JOY_GetJoystickR(), 0);
    EXPECT_EQ(JOY_GetJoystickPOV(), 0x0A);  // no POV, no analog hat: the button word
    // The two checks differ on the same stick: with no throttle or rudder axis the driver check
    // leaves its last two outputs at 0, while the hardware check sets them to 1.
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

// An analog hat (view switch type 2) on a device with Z but no POV reads the throttle axis.
TEST_F(Devices, AnalogHatReadsTheThrottleAxis) {
    input::VirtualJoystick& j = Attach(3, 4, 0);
    ASSERT_EQ(JOY_InitializeJoystick("TM_FCS", "NONE", "NONE"), 1);
    j.SetAxis(2, -12000);
    j.SetButton(0, true);
    JOY_UpdateJoystick();
    // -12000 + 32768 = 20768; the first view switch must give the same number because it is read
    // from this axis.
    EXPECT_EQ(JOY_GetJoystickT(), 20768);
    EXPECT_EQ(JOY_GetJoystickPOV(), 20768);
    EXPECT_EQ(JOY_GetJoystickPOV2(), 1);
    // The hat needs Z or a POV on device 0; no throttle model is chosen.
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 0}));
}

// Initialisation still succeeds with a hat that cannot be read. Only the second output of the
// driver check tells: it is 0 here and 1 for the same model on the three-axis device above.
TEST_F(Devices, AnalogHatWithoutZOrPovIsNotSetUp) {
    Attach(2, 4, 0);
    ASSERT_EQ(JOY_InitializeJoystick("TM_FCS", "NONE", "NONE"), 1);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

TEST_F(Devices, TwoDevicesSecondGivesThrottleAndRudder) {
    input::VirtualJoystick& stick = Attach(2, 4, 0);
    // The stick reference is used again after this second Attach, so the fixture must keep earlier
    // joysticks at a fixed address.
    input::VirtualJoystick& pedals = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC4", "GENERIC", "GENERIC"), 2);
    EXPECT_EQ(JOY_GetJoystickCount(), 2);
    stick.SetAxis(0, 1000);
    stick.SetAxis(1, 2000);
    stick.SetButton(2, true);
    pedals.SetAxis(0, -32768);  // the second device's stick axes are not read
    pedals.SetAxis(2, 3000);
    pedals.SetAxis(3, 4000);
    pedals.SetButton(0, true);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 33768);
    EXPECT_EQ(JOY_GetJoystickY(), 34768);
    // Button 2 of the stick alone gives 4; had the pedals' button 0 been merged in, the word would
    // be 5.
    EXPECT_EQ(JOY_GetJoystickButtons(), 4u);
    EXPECT_EQ(JOY_GetJoystickT(), 35768);
    EXPECT_EQ(JOY_GetJoystickR(), 36768);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 1, 1}));
    EXPECT_EQ(HardwareCheck(), (DriverChecks{1, 1, 1, 1}));
}

// The two throttle axes stand at opposite ends, so the reading shows its source: 0 comes from the
// stick, 65535 would come from the pedals. The stick has no fourth axis, so the rudder is taken
// from the second device.
TEST_F(Devices, FirstDeviceKeepsItsOwnThrottle) {
    input::VirtualJoystick& stick = Attach(3, 4, 0);
    input::VirtualJoystick& pedals = Attach(4, 0, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 2);
    stick.SetAxis(2, -32768);
    pedals.SetAxis(2, 32767);
    pedals.SetAxis(3, 32767);
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickT(), 0);
    EXPECT_EQ(JOY_GetJoystickR(), 65535);
}

TEST_F(Devices, ADeviceThatGoesIsGoneAtTheNextInitialisation) {
    input::VirtualJoystick& j = Attach(4, 2, 0);
    ASSERT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    j.SetAxis(0, 5000);
    JOY_UpdateJoystick();
    ASSERT_EQ(JOY_GetJoystickX(), 37768);

    j.Detach();
    // Polls of the lost device fail and are ignored: the last reading stays.
    JOY_UpdateJoystick();
    EXPECT_EQ(JOY_GetJoystickX(), 37768);
    // The count belongs to the last initialisation; losing a device does not lower it.
    EXPECT_EQ(JOY_GetJoystickCount(), 1);

    // Initialising again looks for devices afresh and drops the old readings, so X goes from 37768
    // to 0.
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
    // The last one attached is the four-axis device. Without it only two axes remain, so the
    // throttle and rudder outputs below must fall back to 0 and nothing of the second device may
    // linger.
    sticks_.back()->Detach();
    EXPECT_EQ(JOY_InitializeJoystick("GENERIC", "GENERIC", "GENERIC"), 1);
    EXPECT_EQ(JOY_GetJoystickCount(), 1);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

// No device is attached: the choice of models is kept even when initialisation finds no joystick.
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
    // The same ID names a joystick and a throttle too; here it must be looked up among the
    // rudders.
    EXPECT_EQ(string(JOY_GetRudderID()), "CH_PRO");
    EXPECT_EQ(string(JOY_GetRudderName()), "CH Pro Pedals");
    EXPECT_EQ(string(JOY_GetRudderDIB()), "chpropdl.dib");
    EXPECT_EQ(JOY_IsAnalogRudder(), 1);
    EXPECT_EQ(JOY_GetToeBrakeType(), 3);
}

// An ID that is not in its table leaves no row selected: the queries give the fallbacks.
TEST_F(Devices, UnsupportedIdsSelectNoRow) {
    input::VirtualJoystick& j = Attach(3, 4, 0);
    // The lower-case "none" does not match row 0. The ID query still answers "NONE", so it is the
    // name "Unknown", where row 0 has "Mouse", that shows no row was selected.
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
    j.SetButton(2, true);
    JOY_UpdateJoystick();
    // Button 2 is bit 2, hence 4.
    EXPECT_EQ(JOY_GetJoystickPOV(), 4);
    EXPECT_EQ(DriverCheck(), (DriverChecks{1, 1, 0, 0}));
}

}  // namespace
