// Force feedback: the frame's force formulas, forces sent only when they change, the
// events gated by their strengths, an absent type record giving no force, and the back ends
// and settings the profile names.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "controls/force_feedback.h"
#include "core/system.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/recording_force_device.h"

namespace {

// The baseline that the formula tests edit: both engine bits set, speed at half its limit and
// above the low reference speed. Changing a number here shifts the expected values in several
// tests.
ForceInputs Flying() {
    ForceInputs in;
    in.engineCount = 2;
    in.runningEngines = 0x3;
    in.throttleLever = 200;
    in.speed = 3000;
    in.speedLimit = 6000;
    in.lowReferenceSpeed = 1500;
    in.gearFlapLimit = 2000;
    return in;
}

TEST(ForceFormulas, EngineShakeBuffetAndStickLoad) {
    const ForceStrengths feel{50, 50, 50, 50, 50, 50, 50, 50};
    // The edits are plain function pointers, so the lambdas in the table must stay without
    // captures.
    struct Case {
        const char* what;
        void (*edit)(ForceInputs&);
        ForceOutputs want;
    };
    // The first row is the baseline, and the others show what one change does to it. Stopping one
    // of two engines halves 37 to 18, rounded down. The g load is in tenths, so 30 is the 3 g of
    // its row. The last two outputs are signed: a deflection of 100 gives 25 and one of -100 gives
    // -25.
    const Case cases[] = {
        {"full throttle, both engines", [](ForceInputs&) {}, {37, 0, 0, 0, 25, 50, 0, 0}},
        {"idle", [](ForceInputs& in) { in.throttleLever = 0; }, {0, 0, 0, 0, 25, 50, 0, 0}},
        {"one of two engines stopped", [](ForceInputs& in) { in.runningEngines = 0x1; }, {18, 0, 0, 0, 25, 50, 0, 0}},
        {"guns firing", [](ForceInputs& in) { in.gunsFiring = true; }, {37, 50, 25, 0, 25, 50, 0, 0}},
        {"stall buffet 3", [](ForceInputs& in) { in.buffetLevel = 3; }, {37, 30, 30, 0, 25, 50, 0, 0}},
        {"on the ground", [](ForceInputs& in) { in.onGround = true; }, {37, 0, 0, 50, 25, 50, 0, 0}},
        {"gear out at the limit", [](ForceInputs& in) { in.gearOrFlapsOut = true; in.gearFlapSpeed = 2000; },
         {37, 0, 0, 25, 25, 50, 0, 0}},
        {"just hit", [](ForceInputs& in) { in.ticksSinceHit = 30; }, {37, 0, 0, 25, 25, 50, 0, 0}},
        {"spinning with the option", [](ForceInputs& in) { in.spinning = in.spinOption = true; },
         {37, 0, 0, 50, 25, 50, 0, 0}},
        {"stick full right at 3 g", [](ForceInputs& in) { in.deflectionX = 100; in.gLoad = 30; },
         {37, 0, 0, 0, 25, 70, 25, 0}},
        {"at a gunner station", [](ForceInputs& in) { in.atPilot = false; in.deflectionY = -100; },
         {37, 0, 0, 0, 16, 25, 0, -25}},
    };
    for (const Case& c : cases) {
        // A fresh baseline for every row keeps one edit from leaking into the next.
        ForceInputs in = Flying();
        c.edit(in);
        EXPECT_EQ(ComputeForces(in, feel), c.want) << c.what;
    }
}

// Guns and ground contact are switched on so that their zero strengths have something to suppress.
// The two stick load values stop at 10 and do not fall to 0, the same resting load that is sent
// when forces are switched off.
TEST(ForceFormulas, AStrengthOfZeroSwitchesItsForceOff) {
    ForceInputs in = Flying();
    in.gunsFiring = true;
    in.onGround = true;
    const ForceOutputs o = ComputeForces(in, ForceStrengths{0, 50, 0, 50, 0, 50, 50, 0});
    EXPECT_EQ(o, (ForceOutputs{0, 0, 0, 0, 10, 10, 0, 0}));
}

TEST(ForceFormulas, AnAbsentTypeRecordGivesNoForceInsteadOfDividing) {
    ForceInputs in = Flying();
    in.typeKnown = false;
    // These limits are zeroed together with typeKnown, so a formula that ignored the flag and used
    // them as divisors would divide by zero.
    in.speedLimit = in.lowReferenceSpeed = in.gearFlapLimit = 0;
    in.onGround = true;
    in.deflectionX = 100;
    const ForceStrengths feel{50, 50, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
    EXPECT_EQ(ComputeForces(in, feel).forceX, 0);
    // The ground, vehicle and gear conditions are tried one at a time, so that a zero from one
    // cannot hide a force from another.
    in.onGround = false;
    in.groundVehicle = true;
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
    in.groundVehicle = false;
    in.gearOrFlapsOut = true;
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
}

TEST(ForceController, SendsOnlyWhatChanged) {
    // Declared before the controller and therefore destroyed after it, because Start is handed its
    // address.
    RecordingForceDevice device;
    CForceFeedback ff;
    ASSERT_TRUE(ff.Start(&device, ForceStrengths{50, 50, 50, 50, 50, 50, 50, 50}));
    ff.EnableForces(true);
    // Drops whatever opening and enabling sent, so that the expectations below cover the frame
    // updates alone.
    device.calls.clear();
    ForceInputs in = Flying();
    ff.UpdateForces(in);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Vibration 12", "StickLoad 25 50 0 0"}));
    device.calls.clear();
    ff.UpdateForces(in);  // nothing changed: nothing sent
    EXPECT_TRUE(device.calls.empty());
    in.gunsFiring = true;
    ff.UpdateForces(in);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Shake 25 50"}));
    device.calls.clear();
    // A crash buffets until the forces are switched off; switching off sends everything off.
    ff.Crash();
    ff.UpdateForces(in);
    // The guns are still firing, but their shake was sent in the frame before and is not repeated.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Buffet 50"}));
    device.calls.clear();
    ff.EnableForces(false);
    // Switching off returns the stick load to 10 10 and sets the other forces to 0.
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"Vibration 0", "Shake 0 0", "Buffet 0", "StickLoad 10 10 0 0", "Disable"}));
    // Switched on again, the next frame sends its forces afresh.
    ff.EnableForces(true);
    device.calls.clear();
    ff.UpdateForces(in);
    // The inputs are the same as before, yet the forces go out again, so the remembered values
    // must not survive switching off. No Buffet call appears because the crash was forgotten too.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Vibration 12", "Shake 25 50", "StickLoad 25 50 0 0"}));
    ff.Stop();
    EXPECT_FALSE(ff.Active());
}

// The touchdown jolt: full on a special surface, doubled on rough ground, not on a runway.
TEST(ForceController, TheTouchdownJoltIsDoubledOnRoughGround) {
    Aircraft a{};
    a.type = -1;  // no type record: the sink rate counts as the limit
    a.climbRate = -400;
    a.surfaceObject = 3;  // a runway
    EXPECT_EQ(TouchdownJoltOf(a, false), 100);
    a.surfaceObject = 0;
    EXPECT_EQ(TouchdownJoltOf(a, false), 200);
    a.surfaceObject = 3;
    // A true second argument doubles the jolt even on the runway that gave 100 above.
    EXPECT_EQ(TouchdownJoltOf(a, true), 200);
}

TEST(ForceController, EventsNeedTheirStrengthAndAnOpenDevice) {
    RecordingForceDevice device;
    CForceFeedback ff;
    // No device has been handed over yet, so this passes if the call simply returns.
    ff.GunFire();  // not started: nothing
    ASSERT_TRUE(ff.Start(&device, ForceStrengths{40, 50, 0, 30, 50, 50, 50, 50}));
    device.calls.clear();
    ff.GunFire();
    ff.BombAway();
    ff.GearLock();    // gear strength 0
    ff.Touchdown(50);
    ff.Hit(150);
    // Five events leave three jolts. The last one carries the fourth strength, 30, and the 150
    // passed to Hit.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Jolt 40 0 600", "Jolt 40 180 20", "Jolt 30 150 300"}));
    RecordingForceDevice broken;
    broken.opens = false;
    // The controller was active with the first device, and a failed second start must not leave it
    // so.
    EXPECT_FALSE(ff.Start(&broken, ForceStrengths{}));
    EXPECT_FALSE(ff.Active());
}

}  // namespace

// ---- the back ends and the profile ----

namespace {

// Runs the controller against a sandboxed profile and a recording stick, and collects the messages
// it would show. No loader is set for the IForce back end, which the start test relies on for its
// load error.
struct ForceSettings : ::testing::Test {
    testsupport::CoreSandbox box;
    CForceFeedback ff;
    RecordingForceDevice stick;
    std::vector<std::string> shown;
    ForceBackEnds ends;
    void SetUp() override {
        ASSERT_TRUE(g_System.InitDirectories());
        ends.stick = [this]() -> ForceDevice* { return &stick; };
        ends.show = [this](const std::string& text) { shown.push_back(text); };
        ends.projectPath = "C:\\SKYREN\\SUPPORT\\sr3.ifr";
    }
    // Members are destroyed in reverse order, so stick goes before ff. Stopping here ends the use
    // of the device while it still exists.
    void TearDown() override { ff.Stop(); }
    static void Write(const char* key, const std::string& value) {
        g_System.GetProfile().WriteProfileString("FlightControls", key, value);
    }
};

TEST_F(ForceSettings, TheBackEndIsNamedInAnyCase) {
    const struct {
        const char* text;
        int api;
    } cases[] = {{"IForce", 1}, {"iforce", 1}, {"DIRECT", 2}, {"Direct", 2}, {"iForce2", 3},
                 {"None", 0},   {"", 0},       {"DirectX", 0}, {"IForce3", 0}};
    // The whole name has to match, whatever its case: "DirectX" and "IForce3" begin like known
    // names but give 0.
    for (const auto& c : cases) {
        Write("ForceAPI", c.text);
        ff.LoadApi();
        EXPECT_EQ(ff.Api(), c.api) << c.text;
    }
    ff.SetApi(3);
    EXPECT_EQ(testsupport::Profile("FlightControls", "ForceAPI"), "IForce2");
    ff.SetApi(9);  // no such back end: none
    EXPECT_EQ(testsupport::Profile("FlightControls", "ForceAPI"), "None");
    ff.SetApiByName("direct");  // a stick model's name is written as it is
    EXPECT_EQ(ff.Api(), kForceDirect);
    EXPECT_EQ(testsupport::Profile("FlightControls", "ForceAPI"), "direct");
}

// Strengths and port settings saved and read back equal, over seeded random values.
TEST_F(ForceSettings, SettingsSavedReadBackEqual) {
    // The fixed seed repeats the same values on every run, so a failing round can be reproduced.
    std::mt19937 random(41);
    for (int round = 0; round < 20; ++round) {
        ForceStrengths feel;
        // The remainder covers 0..100 inclusive, the range that loading accepts, so clamping
        // cannot alter a saved value.
        for (auto& f : feel) f = static_cast<int16_t>(random() % 101);
        ff.SetStrengths(feel);
        ff.SaveStrengths();
        const int port = static_cast<int>(random() % 5), addr = static_cast<int>(random() % 0x400),
                  irq = static_cast<int>(random() % 16);
        // Unlike the strengths, the port settings have no separate save call here: the setters
        // must write to the profile themselves.
        ff.SetComPort(port);
        ff.SetComAddr(addr);
        ff.SetComIRQ(irq);
        // A fresh object has none of the values in memory, so equality proves that they came
        // through the profile.
        CForceFeedback other;
        other.LoadStrengths();
        other.LoadPortSettings();
        EXPECT_EQ(other.Strengths(), feel);
        EXPECT_EQ(other.GetComPort(), port);
        EXPECT_EQ(other.GetComAddr(), addr);
        EXPECT_EQ(other.GetComIRQ(), irq);
    }
    // Unset strengths read 50; a value out of range is held to 0..100.
    Write("FeelGuns", "250");
    // The rounds above saved a value under this key, so it has to be removed before the default
    // can show.
    g_System.GetProfile().WriteProfileString("FlightControls", std::string("FeelStall"), std::nullopt);
    ff.LoadStrengths();
    EXPECT_EQ(ff.Strengths()[kFeelGuns], 100);
    EXPECT_EQ(ff.Strengths()[kFeelStall], 50);
}

// Covers no back end, a library that does not load, a successful open, a failed open, and a device
// that opens but lacks its resource file. In that last case the forces are switched off and the
// device closed before Start returns false.
TEST_F(ForceSettings, StartOpensTheBackEndTheProfileNames) {
    const struct {
        const char* api;
        bool opens;
        bool active;
        std::vector<std::string> calls;
        std::string message;
    } cases[] = {
        {"None", true, false, {}, ""},
        {"IForce", true, false, {}, "Force feedback library load error 126."},
        {"Direct", true, true, {"Open"}, ""},
        {"Direct", false, false, {"Open failed"}, "Failed to initialize the force feedback system, reason=0."},
        {"IForce2", true, false, {"Open", "Vibration 0", "Shake 0 0", "Buffet 0", "StickLoad 10 10 0 0", "Disable",
                                  "Close"},
         "Failed to load force resource file C:\\SKYREN\\SUPPORT\\sr3.ifr."},
    };
    Write("FeelGs", "30");
    for (const auto& c : cases) {
        Write("ForceAPI", c.api);
        stick.calls.clear();
        stick.opens = c.opens;
        shown.clear();
        EXPECT_EQ(ff.Start(ends), c.active) << c.api;
        EXPECT_EQ(ff.Active(), c.active);
        // Compared before Stop below, so the calls made by closing do not count; the next case
        // clears them.
        EXPECT_EQ(stick.calls, c.calls) << c.api;
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << c.api;
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.api;  // shown once
            // Compares just the beginning, which leaves room for text after the expected message.
            EXPECT_EQ(shown[0].substr(0, c.message.size()), c.message);
        }
        // Holds for the inactive cases too, so Start has to load the strengths even when no back
        // end opens.
        EXPECT_EQ(ff.Strengths()[kFeelGs], 30);  // the profile's strengths
        ff.Stop();
    }
}

// Each side is scaled by its own width: 16000 lies 16000 of 32000 below the centre, giving -50,
// while 36000 lies 4000 of 8000 above it, giving 50. A side of zero width gives 0 instead of
// dividing, and a reading beyond the end is held to 100.
TEST(ForceInputsOfAircraft, StickDeflectionAgainstEachSide) {
    const struct {
        int32_t reading, low, centre, high, percent;
    } cases[] = {{32767, 0, 32767, 65535, 0},   {0, 0, 32767, 65535, -100}, {65535, 0, 32767, 65535, 100},
                 {16000, 0, 32000, 40000, -50}, {36000, 0, 32000, 40000, 50}, {500, 1000, 1000, 2000, 0},
                 {70000, 0, 32767, 65535, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(StickDeflectionPercent(c.reading, c.low, c.centre, c.high), c.percent) << c.reading;
}

}  // namespace
