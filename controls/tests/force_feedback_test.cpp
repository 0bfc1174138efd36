// Force feedback: the frame's force formulas, forces sent only when they change, the
// events gated by their strengths, and an absent type record giving no force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/force_feedback.h"

namespace {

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
    struct Case {
        const char* what;
        void (*edit)(ForceInputs&);
        ForceOutputs want;
    };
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
        ForceInputs in = Flying();
        c.edit(in);
        EXPECT_EQ(ComputeForces(in, feel), c.want) << c.what;
    }
}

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
    in.speedLimit = in.lowReferenceSpeed = in.gearFlapLimit = 0;
    in.onGround = true;
    in.deflectionX = 100;
    const ForceStrengths feel{50, 50, 50, 50, 50, 50, 50, 50};
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
    EXPECT_EQ(ComputeForces(in, feel).forceX, 0);
    in.onGround = false;
    in.groundVehicle = true;
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
    in.groundVehicle = false;
    in.gearOrFlapsOut = true;
    EXPECT_EQ(ComputeForces(in, feel).buffet, 0);
}

TEST(ForceController, SendsOnlyWhatChanged) {
    RecordingForceDevice device;
    CForceFeedback ff;
    ASSERT_TRUE(ff.Start(&device, ForceStrengths{50, 50, 50, 50, 50, 50, 50, 50}));
    ff.EnableForces(true);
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
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Buffet 50"}));
    device.calls.clear();
    ff.EnableForces(false);
    EXPECT_EQ(device.calls,
              (std::vector<std::string>{"Vibration 0", "Shake 0 0", "Buffet 0", "StickLoad 10 10 0 0", "Disable"}));
    ff.Stop();
    EXPECT_FALSE(ff.Active());
}

TEST(ForceController, EventsNeedTheirStrengthAndAnOpenDevice) {
    RecordingForceDevice device;
    CForceFeedback ff;
    ff.GunFire();  // not started: nothing
    ASSERT_TRUE(ff.Start(&device, ForceStrengths{40, 50, 0, 30, 50, 50, 50, 50}));
    device.calls.clear();
    ff.GunFire();
    ff.BombAway();
    ff.GearLock();    // gear strength 0
    ff.Touchdown(50);
    ff.Hit(150);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"Jolt 40 0 600", "Jolt 40 180 20", "Jolt 30 150 300"}));
    RecordingForceDevice broken;
    broken.opens = false;
    EXPECT_FALSE(ff.Start(&broken, ForceStrengths{}));
    EXPECT_FALSE(ff.Active());
}

}  // namespace
