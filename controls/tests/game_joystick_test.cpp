// The game's joystick over the joystick library and virtual devices: the wrappers, the
// controller set-up check's message sets, the user's calibration as the reading takes it,
// and a flight's reading turned on only when a chosen model's device answers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "controls/game_joystick.h"
#include "controls/key_bindings.h"
#include "controls/keyboard.h"
#include "core/user.h"
#include "joystick/joystick.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/binding_source.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/virtual_joystick.h"

namespace {

using ControllerDevices = testsupport::VirtualJoystickTest;

std::vector<int> CheckFor(const char* stick, const char* throttle, const char* rudder) {
    JOY_InitializeJoystick(stick, throttle, rudder);
    std::vector<int> shown;
    const std::vector<int> result = CheckControllerSetup([&](int m) { shown.push_back(m); });
    EXPECT_EQ(result, shown);  // every warning shown, in the order returned
    return result;
}

TEST_F(ControllerDevices, CheckMessageSetsByModelsAndDevices) {
    // Nothing listed: a chosen stick has no driver to answer; "NONE" everywhere says nothing.
    EXPECT_EQ(CheckFor("CH_PRO", "NONE", "NONE"), (std::vector<int>{kMsgNoJoystickDriver}));
    EXPECT_EQ(CheckFor("NONE", "NONE", "NONE"), (std::vector<int>{}));
    EXPECT_EQ(CheckFor("NONE", "GENERIC", "NONE"), (std::vector<int>{kMsgNoJoystickDriver}));

    // A stick with X and Y only.
    Attach(2, 4, 0);
    struct Case {
        const char *stick, *throttle, *rudder;
        std::vector<int> want;
    };
    const Case plain[] = {
        {"TM_FCS", "NONE", "NONE", {kMsgNoHatSupport}},  // the analog hat needs Z or a POV
        {"GENERIC", "GENERIC", "GENERIC", {kMsgNoThrottleSupport, kMsgNoRudderSupport}},
        {"GENERIC", "NONE", "NONE", {}},
        {"TM_FCS", "GENERIC", "CH", {kMsgNoThrottleSupport, kMsgNoHatSupport, kMsgNoRudderSupport}},
    };
    for (const Case& c : plain) EXPECT_EQ(CheckFor(c.stick, c.throttle, c.rudder), c.want) << c.stick << c.throttle;
    // Pedals with a throttle and a rudder axis beside it: everything is served.
    Attach(4, 0, 0);
    EXPECT_EQ(CheckFor("TM_FCS", "GENERIC", "CH"), (std::vector<int>{}));
}

TEST_F(ControllerDevices, WrappersInvertButtonsAndLimitTheButtonCount) {
    testsupport::CoreSandbox box;
    input::VirtualJoystick& j = Attach(4, 8, 1);
    JOY_InitializeJoystick("MS_SWPRO", "GENERIC", "NONE");
    JOY_UpdateJoystick();
    EXPECT_EQ(JoyGetButtons(), 0xFFFFFFFFu);  // nothing pressed: all ones
    j.SetButton(0, true);
    j.SetAxis(0, 32767);
    JOY_UpdateJoystick();
    EXPECT_EQ(JoyGetButtons(), ~1u);
    int32_t x = 0, y = 0;
    JoyGetStick(&x, &y);
    EXPECT_EQ(x, 65535);
    EXPECT_EQ(y, 32768);
    EXPECT_EQ(JoyButtonsMatch(g_User), 1);  // A1's default pattern
    j.SetButton(0, false);
    j.SetButton(1, true);
    JOY_UpdateJoystick();
    EXPECT_EQ(JoyButtonsMatch(g_User), 0);  // A2 alone: A1's bit is set
    // The count: the stick's 8 buttons, all passed through the generic throttle; the TQS
    // passes none.
    EXPECT_EQ(JoyGetButtonCounts(), 8);
    JOY_InitializeJoystick("MS_SWPRO", "TM_TQS", "NONE");
    EXPECT_EQ(JoyGetButtonCounts(), 0);
    JOY_InitializeJoystick("GENERIC", "GENERIC", "NONE");
    EXPECT_EQ(JoyGetButtonCounts(), 2);
}

TEST(GameJoystickCalibration, NamedGettersGiveTheClockwiseDirections) {
    testsupport::CoreSandbox box;
    // Distinct readings through the named setters: the reading's direction d is the
    // clockwise position d (centre, up, up-right, right, ... up-left).
    g_User.SetViewSwitchCenter(10);
    g_User.SetViewSwitchUp(11);
    g_User.SetViewSwitchUpRight(12);
    g_User.SetViewSwitchRight(13);
    g_User.SetViewSwitchDownRight(14);
    g_User.SetViewSwitchDown(15);
    g_User.SetViewSwitchDownLeft(16);
    g_User.SetViewSwitchLeft(17);
    g_User.SetViewSwitchUpLeft(18);
    g_User.SetViewSwitch2Right(23);
    g_User.SetButtonB1(-77);
    g_User.SetStickDeadbandX(120);
    const StickCalibration c = StickCalibrationOf(g_User);
    for (int d = 0; d < 9; ++d) EXPECT_EQ(c.viewSwitch[static_cast<size_t>(d)], 10 + d);
    EXPECT_EQ(c.deadBandX, 120);
    FlightJoystick j;
    LoadFlightJoystick(j, g_User);
    EXPECT_EQ(j.secondSwitch[3], 23);
    EXPECT_EQ(j.buttonPatterns[2], static_cast<uint32_t>(-77));
    // The right position reads as direction 3, whose key is the first switch's "right".
    EXPECT_EQ(ViewSwitchDirection(3, 8, 13, c.viewSwitch, 0, 4), 3);
    EXPECT_EQ(kFirstSwitchKeys[3], 156);
}

struct GameJoystickFlight : testsupport::VirtualJoystickTest {
    testsupport::CoreSandbox box;
    Aircraft a{};
    std::vector<std::pair<int, int>> ran;
    void SetUp() override {
        VirtualJoystickTest::SetUp();
        if (IsSkipped()) return;
        InstallControllerLibrary(g_User);
        g_KeyState.fill(0);
    }
    void TearDown() override {
        TheGameJoystick().StopFlight();
        g_User.SetControllerLibrary({});
        VirtualJoystickTest::TearDown();
    }
    void Start() {
        TheGameJoystick().StartFlight(g_User, [this](int key, int action) { ran.emplace_back(key, action); });
    }
};

TEST_F(GameJoystickFlight, NoDeviceLeavesTheKeyboardAndMouseAlone) {
    g_User.SetStickName("GENERIC4");
    g_User.SetThrottleName("GENERIC");
    Start();
    EXPECT_FALSE(TheGameJoystick().Active());
    a.stickRoll = 17;
    TheGameJoystick().Poll();
    TheGameJoystick().ReadFlight(a);
    EXPECT_EQ(a.stickRoll, 17);
    int32_t reading = 0, idle = 0, range = 0;
    EXPECT_FALSE(TheGameJoystick().ReadThrottle(&reading, &idle, &range));
}

// A flight takes the key bindings of the chosen controllers: the set the throttle imposes,
// else the stick type's.
TEST_F(GameJoystickFlight, AFlightUsesTheKeyBindingsOfTheChosenControllers) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const char* name : kBindingFiles) files[name] = WriteKeyBindingFile({{30, 1}});
    files["wcsmkii.bnd"] = WriteKeyBindingFile({{30, 5}});  // the CH Pro throttle's set
    files["joystick.bnd"] = WriteKeyBindingFile({{30, 7}});  // stick type 1's set
    InitKeyBindings();
    LoadKeyBindings(1033, MemoryBindingFiles(&files));
    g_User.SetStickName("GENERIC4");  // stick type 1
    g_User.SetThrottleName("CH_PRO");  // binding set 5
    Start();
    EXPECT_EQ(LookupKeyBinding(30, 0), 5);
    g_User.SetThrottleName("GENERIC");  // no binding of its own
    Start();
    EXPECT_EQ(LookupKeyBinding(30, 0), 7);
    FreeKeyBindings();
    SetKeyBindingControllers(0, 0);
}

TEST_F(GameJoystickFlight, AChosenStickDrivesTheAircraft) {
    input::VirtualJoystick& j = Attach(4, 4, 1);
    // Nothing chosen: the device is there but not read.
    Start();
    EXPECT_FALSE(TheGameJoystick().Active());
    g_User.SetStickName("GENHAT");
    g_User.SetThrottleName("GENERIC");
    g_User.SetRudderName("GENERIC");
    g_User.SetNoiseFilter(0);
    Start();
    ASSERT_TRUE(TheGameJoystick().Active());
    j.SetAxis(0, 32767);    // full right
    j.SetAxis(2, -32768);   // throttle full forward (reading 0, the calibrated full end)
    j.SetAxis(3, 32767);    // right pedal
    j.SetButton(2, true);   // button 3
    j.SetHat(0, input::kHatRight);
    a.controlScaleA = 450;  // under the autopilot
    a.controlScaleB = 850;
    for (int frame = 0; frame < 12; ++frame) {  // the filters settle
        TheGameJoystick().Poll();
        TheGameJoystick().ReadFlight(a);
    }
    // The aircraft's authority: X its control scale B, Y its control scale A. The averaging
    // filters come within one unit of the end, one short of full authority.
    EXPECT_GE(a.stickRoll, 849);
    EXPECT_LE(a.stickRoll, 850);
    EXPECT_EQ(a.stickPitch, 0);
    EXPECT_GE(a.rudderInput, 79);
    int32_t reading = -1, idle = 0, range = 0;
    ASSERT_TRUE(TheGameJoystick().ReadThrottle(&reading, &idle, &range));
    EXPECT_EQ(reading, 0);
    EXPECT_EQ(idle, 65535);
    EXPECT_EQ(range, 65535);
    EXPECT_NE(g_KeyState[149] & kKeyHeldJoystick, 0);  // button 3 held
    EXPECT_NE(g_KeyState[156] & kKeyHeldJoystick, 0);  // the hat right
    // The end of the flight lets go of every pseudo key.
    TheGameJoystick().StopFlight();
    EXPECT_EQ(g_KeyState[149], 0);
    EXPECT_EQ(g_KeyState[156], 0);
    EXPECT_FALSE(TheGameJoystick().ReadThrottle(&reading, &idle, &range));
}

}  // namespace
