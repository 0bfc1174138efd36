#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "controls/flight_joystick.h"
#include "controls/key_bindings.h"
#include "controls/keyboard.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/binding_source.h"

namespace {

TEST(FlightJoystick, HatDirectionsByTypeAndViews) {
    const std::array<int32_t, 9> pos = {-1, 0, 4500, 9000, 13500, 18000, 22500, 27000, 31500};
    struct Case {
        int type, views;
        int32_t v;
        int16_t tol;
        int buttons;
        int want;
    };
    const Case cases[] = {
        {3, 8, 9000, 0, 4, 3},   {3, 8, 4500, 0, 4, 2},  {3, 4, 4500, 0, 4, 9},  // a 4-view switch at a diagonal
        {3, 8, -1, 0, 4, 0},     {3, 8, 9001, 0, 4, 9},  {3, 8, 9000, 0, 3, -1},  // type 3 needs 4 buttons
        {2, 4, 17950, 100, 0, 5}, {2, 4, 17900, 100, 0, 9}, {2, 4, 0, 0, 0, 9},  // tolerance 0 matches nothing
        {1, 8, 0, 0, 8, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewSwitchDirection(c.type, c.views, c.v, pos, c.tol, c.buttons), c.want) << c.v;
    // The second switch's forward-right is the same key as forward.
    EXPECT_EQ(kSecondSwitchKeys[2], 168);
    EXPECT_EQ(kSecondSwitchKeys[1], 168);
}

TEST(FlightJoystick, StickDeflectionWithDefaults) {
    const AxisScaling s = ComputeAxisScaling(StickCalibration{});
    auto dx = [&](int32_t raw) { return StickDeflection(raw - 32767, s.deadX, 200, s.rangeLeftX, s.rangeRightX); };
    EXPECT_EQ(dx(65535), 200);
    EXPECT_EQ(dx(0), -200);
    EXPECT_EQ(dx(32767 + 3276), 0);  // inside the dead band
    EXPECT_EQ(dx(32767 - 3276), 0);
    EXPECT_EQ(dx(32767 + 3276 + 14746), 100);
}

TEST(FlightJoystick, ButtonsMatchTheirPatterns) {
    EXPECT_TRUE(StickButtonPressed(1, ~1u, DefaultButtonPattern(1)));
    EXPECT_FALSE(StickButtonPressed(1, ~0u, DefaultButtonPattern(1)));  // nothing pressed
    EXPECT_FALSE(StickButtonPressed(1, ~2u, DefaultButtonPattern(1)));
    EXPECT_FALSE(StickButtonPressed(3, ~0u, DefaultButtonPattern(1)));  // type 3: exactly the pattern
    EXPECT_TRUE(StickButtonPressed(3, ~1u, DefaultButtonPattern(1)));
}

TEST(FlightJoystick, RudderEitherWay) {
    StickCalibration c;
    c.rudderAnalog = 1;
    AxisScaling s = ComputeAxisScaling(c);
    EXPECT_EQ(RudderInput(65535, c, s), 80);
    EXPECT_EQ(RudderInput(0, c, s), -80);
    EXPECT_EQ(RudderInput(32767 + 100, c, s), 0);
    std::swap(c.rudderLeft, c.rudderRight);
    s = ComputeAxisScaling(c);
    EXPECT_EQ(RudderInput(0, c, s), 80);  // full right on a reversed axis
}

class JoystickKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        KbdResetAll();
        InitKeyBindings();
        std::vector<KeyBindingEntry> e = {{147, 0x80 | 18}, {148, 17}, {156, 0x80 | 4}, {159, 73}, {0x800 | 156, 37}};
        const std::vector<uint8_t> bytes = WriteKeyBindingFile(e);
        LoadKeyBindings(1033, [&bytes](const std::string&) {
            std::FILE* f = std::tmpfile();
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::rewind(f);
            return f;
        });
        g_HatShift = false;
    }
    void TearDown() override {
        FreeKeyBindings();
        KbdResetAll();
        g_HatShift = false;
    }
    std::vector<std::pair<int, int>> ran;
    std::function<void(int, int)> run = [this](int k, int a) { ran.emplace_back(k, a); };
};

TEST_F(JoystickKeysTest, HatKeysPressOnceAndHonourTheShift) {
    JoyHatKey(159, true, run);
    JoyHatKey(159, true, run);  // still down: no second run
    EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{159, 73}}));
    EXPECT_EQ(g_KeyState[159], kKeyHeldJoystick);
    JoyHatKey(159, false, run);
    EXPECT_EQ(g_KeyState[159], 0);
    // A key already held from the keyboard is not run a second time.
    ran.clear();
    g_KeyState[148] = kKeyHeldKeyboard;
    JoyHatKey(148, true, run);
    EXPECT_TRUE(ran.empty());
    // Held commands are left to the key poll; the shift looks up 156 | 0x800.
    JoyHatKey(156, true, run);
    EXPECT_TRUE(ran.empty());
    JoyHatKey(156, false, run);
    g_HatShift = true;
    JoyHatKey(156, true, run);
    EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{156, 37}}));
}

TEST_F(JoystickKeysTest, AFrameOfReadingsFliesTheAircraft) {
    Aircraft a{};
    a.controlScaleA = a.controlScaleB = 150;  // a flying aircraft's stick authority
    FlightJoystick j;
    j.calibration.stickType = 3;
    j.calibration.viewSwitchType = 3;
    j.calibration.noiseFilter = 0;
    j.Reset();
    JoystickReadings r;
    r.usableButtons = 4;
    r.x = 65535;
    r.y = 65535;  // stick right and back
    r.pov = 0;    // hat forward
    j.Read(a, r, run);
    j.Read(a, r, run);
    EXPECT_GT(a.stickRoll, 100);
    EXPECT_GT(a.stickPitch, 100);
    EXPECT_EQ(ran, (std::vector<std::pair<int, int>>{{159, 73}}));
    EXPECT_NE(g_KeyState[159], 0);
    EXPECT_EQ(g_KeyState[155], 0);
    // Button 1 pressed (a 0 bit in the inverted word) and the hat back to the centre.
    r.invertedButtons = ~1u;
    r.pov = -1;
    j.Read(a, r, run);
    EXPECT_NE(g_KeyState[147], 0);
    EXPECT_EQ(g_KeyState[159], 0);
    EXPECT_NE(g_KeyState[155], 0);
    // No stick chosen: the joystick stays off.
    FlightJoystick none;
    none.Reset();
    EXPECT_FALSE(none.active);
}

}  // namespace
