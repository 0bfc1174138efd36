// The flight model through a headless flight (testsupport/flight_rig.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_rig.h"

namespace {

class FlightModelTest : public ::testing::Test {
protected:
    FlightRig rig;
    void SetUp() override { ASSERT_TRUE(rig.error.empty()) << rig.error; }
    const PlaneData& Data(int type) { return *GetPlaneData(type); }
};

// ---- attitude matrices ----------------------------------------------------------------

TEST_F(FlightModelTest, OrientationMatchesTheAnglesWithinRounding) {
    struct Row { int16_t heading, pitch, bank; };
    for (Row r : {Row{0, 0, 0}, Row{450, 100, 0}, Row{1350, -300, 200}, Row{3000, 450, -600},
                  Row{900, 0, 900}}) {
        Aircraft& a = rig.OnGround(2);
        a.heading = r.heading;
        a.pitch = r.pitch;
        a.bank = r.bank;
        SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
        BuildOrientation(a);
        const double h = r.heading * M_PI / 1800, p = r.pitch * M_PI / 1800, b = r.bank * M_PI / 1800;
        // Nose = (cos h cos p, sin h cos p, sin p); the second column's height is sin b cos p.
        EXPECT_NEAR(a.orient[0], 16384 * std::cos(h) * std::cos(p), 40);
        EXPECT_NEAR(a.orient[3], 16384 * std::sin(h) * std::cos(p), 40);
        EXPECT_NEAR(a.orient[6], 16384 * std::sin(p), 40);
        EXPECT_NEAR(a.orient[7], 16384 * std::sin(b) * std::cos(p), 40);
        EXPECT_NEAR(a.orient[8], 16384 * std::cos(b) * std::cos(p), 40);
        // The angles come back from the matrix.
        ComputeAttitudeAngles(a);
        EXPECT_NEAR(WrapTenths(a.heading - r.heading), 0, 2) << r.heading;
        EXPECT_NEAR(WrapTenths(a.pitch - r.pitch), 0, 2) << r.pitch;
        EXPECT_NEAR(WrapTenths(BankFromAttitude(a) - r.bank), 0, 2) << r.bank;
    }
}

TEST_F(FlightModelTest, StraightUpAndStraightDownReadAsClimbAndDive) {
    // The nose column with no horizontal part: only the sign of its height tells them apart.
    struct Row { int16_t height; int16_t pitch; };
    for (Row r : {Row{16384, 900}, Row{-16384, 2700}}) {
        Aircraft& a = rig.OnGround(2);
        std::memset(a.orient, 0, sizeof a.orient);
        a.orient[6] = r.height;
        a.orient[1] = 16384;
        a.orient[8] = static_cast<int16_t>(-r.height);
        ComputeAttitudeAngles(a);
        EXPECT_EQ(a.pitch, r.pitch) << r.height;
        EXPECT_EQ(a.cosPitch, 0);
        EXPECT_EQ(a.sinPitch, r.height);
    }
}

TEST_F(FlightModelTest, PositiveIncrementsRaiseTheNoseAndRollRight) {
    Aircraft& a = rig.OnGround(2);
    a.heading = a.pitch = a.bank = 0;
    a.sinBank = 0;
    a.cosBank = 16384;
    BuildOrientation(a);
    int16_t s, c;
    SinCosTenths(-50, &s, &c);  // the step turns by the negated whole parts
    ApplyAttitudeIncrements(a, 0, 16384, s, c, 0, 16384);
    ComputeAttitudeAngles(a);
    EXPECT_EQ(a.pitch, 50);
    BuildOrientation(a);
    ApplyAttitudeIncrements(a, s, c, 0, 16384, 0, 16384);
    EXPECT_EQ(BankFromAttitude(a), 50);
}

TEST_F(FlightModelTest, RenormalizeLeavesNearVerticalAlone) {
    Aircraft& a = rig.OnGround(2);
    a.pitch = 895;
    BuildOrientation(a);
    int16_t before[9];
    std::memcpy(before, a.orient, sizeof before);
    a.orient[0] = static_cast<int16_t>(a.orient[0] + 3);
    a.cosPitch = 499;
    RenormalizeOrientation(a);
    EXPECT_EQ(a.orient[0], before[0] + 3);
}

// ---- motion ---------------------------------------------------------------------------

TEST_F(FlightModelTest, SpeedOneMovesOneWorldUnitIn2340Ticks) {
    // A falling pilot keeps the velocity he is given through the motion step.
    Aircraft& a = rig.InAir(2, 3000 * 128, 0);
    g_curPlaneType = 2;
    BailOutPilot(a);
    a.velX = 1;
    a.velY = 0;
    const int32_t x0 = a.posX, f0 = a.fineX;
    for (int i = 0; i < 2339; ++i) {
        a.velX = 1;
        UpdateAircraftSystems(a, ++rig.now);
    }
    EXPECT_EQ(a.fineX - f0, 15);
    a.velX = 1;
    UpdateAircraftSystems(a, ++rig.now);
    EXPECT_EQ(a.fineX - f0, 16);
    EXPECT_EQ(a.posX - x0, 1);
    // Zero ticks move nothing.
    UpdateAircraftSystems(a, rig.now);
    EXPECT_EQ(a.fineX - f0, 16);
}

// The own aircraft's fixed guns, firing, ask for the gun sound at its next step and kick the
// stick with every burst; another aircraft's guns do neither.
TEST_F(FlightModelTest, OwnFixedGunsAreHeardAndKickTheStick) {
    const std::string guns = "sound " + std::to_string(static_cast<int>(FlightSound::Guns)) + " 0";
    const std::string kick = "force " + std::to_string(static_cast<int>(ForceEffect::GunFire));
    for (const int slot : {0, 1}) {
        Aircraft& a = rig.InAir(2, 1000 * 128, 6000, 200, slot);
        ASSERT_EQ(IsOwn(a), slot == 0);
        a.weaponState.hasGuns = 1;
        a.weaponState.playerStarted = 1;
        a.weaponState.nextBurst = 0;
        a.weaponState.firingUntil = static_cast<int32_t>(rig.now) + 100;
        rig.hooks.calls.clear();
        SelectAircraft(&a);
        for (int i = 0; i < 3; ++i) StepAircraft(++rig.now);
        int heard = 0, kicked = 0;
        for (const std::string& c : rig.hooks.calls) heard += c == guns, kicked += c == kick;
        EXPECT_EQ(heard > 0, slot == 0) << "slot " << slot;
        EXPECT_EQ(kicked > 0, slot == 0) << "slot " << slot;
    }
}

TEST_F(FlightModelTest, StateDerivedDivisorsAtZeroDoNotFault) {
    // A record at rest with every speed and the speed of sound at zero, stepped through all
    // the paths that divide by them.
    Aircraft& a = rig.InAir(2, 1000 * 128, 0, 0);
    a.soundSpeed = 0;
    a.indicatedAirspeed = 0;
    a.speedShown = 0;
    a.groundSpeed = 0;
    a.stalled = 1;
    a.autopilotMode = 1 | 2 | 4 | 8;
    g_flightOptions = kOptComplexModel | kOptSpins | kOptBuffeting;
    rig.Step(a, 120);
    AutopilotStep(0, a);
    Aircraft& v = rig.OnGround(9);
    v.vehicleGear = 7;
    rig.Step(v, 10);
    SUCCEED();
}

TEST_F(FlightModelTest, StepsClampTo60TicksAndKeepTheShiftRemainder) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    const int32_t x0 = a.fineX;
    // 200 ticks at once move as far as 60.
    rig.now += 199;
    rig.Step(a, 1);
    const int32_t far = a.fineX - x0;
    EXPECT_NEAR(far, 6000 * 60 * 128 / 18720, 40);
    // Two-tick steps: one tick elapsed keeps its remainder in stepTick.
    SetStepShift(1);
    const int32_t before = a.stepTick;
    rig.Step(a, 1);
    EXPECT_EQ(a.stepTick, before);
    rig.Step(a, 1);
    EXPECT_EQ(a.stepTick, before + 2);
    SetStepShift(0);
}

TEST_F(FlightModelTest, AStandingAircraftKeepsItsHeadingAndTurnsOnlyWithSpeedAndRudder) {
    Aircraft& a = rig.OnGround(2, 0, 900);
    a.rudder = 80;
    rig.Step(a, 120);
    EXPECT_EQ(a.heading, 900);
    FlightRig::StartEngines(a);
    a.throttleLever = 120;
    rig.Step(a, 600);
    EXPECT_GT(a.airspeed, 0);
    EXPECT_NE(a.heading, 900);
}

// ---- engine and forces ------------------------------------------------------------------

// The catalogue's engines stay below 2700 even on emergency power, so the tests drive the
// setting beyond the lever's range to reach the power they need.
bool FindPower(FlightRig& rig, Aircraft& a, int32_t power) {
    for (int32_t alt = 0; alt < 3000 * 128; alt += 128) {
        for (int16_t thr = 240; thr <= 320; ++thr) {
            a.altitude = alt;
            a.airspeed = 6000;
            a.throttleSetting = thr;
            a.rpmWarnTick = 0;
            a.warnLights = 0;
            ComputePlaneForces(rig.now, 1, a);
            if (a.enginePower == power) {
                a.altitude = alt;  // as it was for the step that gave the power
                a.airspeed = 6000;
                return true;
            }
        }
    }
    return false;
}

TEST_F(FlightModelTest, OverRevvingStartsAbove2700) {
    g_flightOptions = kOptOverRevving;
    Aircraft& a = rig.InAir(2, 50 * 128, 6000);
    ASSERT_TRUE(FindPower(rig, a, 2700));
    EXPECT_EQ(a.rpmWarnTick, 0);
    EXPECT_EQ(a.warnLights & 0x2, 0);
    ASSERT_TRUE(FindPower(rig, a, 2701));
    EXPECT_EQ(a.rpmWarnTick, static_cast<int32_t>(rig.now) + 60);
    EXPECT_EQ(a.warnLights & 0x2, 0x2);
}

TEST_F(FlightModelTest, OverRevvingFailsTheEngine300To599TicksLaterUnlessThePowerDrops) {
    g_flightOptions = kOptOverRevving;
    Aircraft& a = rig.InAir(2, 50 * 128, 6000);
    ASSERT_TRUE(FindPower(rig, a, 2701));
    const int32_t fail = a.engineFailTick - static_cast<int32_t>(rig.now);
    EXPECT_GE(fail, 300);
    EXPECT_LT(fail, 600);
    const int16_t thr = a.throttleSetting;
    const int32_t failTick = a.engineFailTick;
    const int32_t alt = a.altitude;
    while (static_cast<int32_t>(rig.now) <= failTick) {
        ++rig.now;
        a.throttleSetting = thr;
        a.altitude = alt;
        a.airspeed = 6000;
        ComputePlaneForces(rig.now, 1, a);
    }
    EXPECT_EQ(a.enginesRunning, 0);
    EXPECT_EQ(a.enginesDead, 1);
    // Dropping the power in time cools the engine after 900 ticks.
    Aircraft& b = rig.InAir(2, 50 * 128, 6000);
    ASSERT_TRUE(FindPower(rig, b, 2701));
    const int32_t alt2 = b.altitude;
    for (int i = 0; i < 901; ++i) {
        b.throttleSetting = 100;
        b.altitude = alt2;
        b.airspeed = 6000;
        ComputePlaneForces(++rig.now, 1, b);
    }
    EXPECT_EQ(b.rpmWarnTick, 0);
    EXPECT_EQ(b.enginesRunning, 1);
}

TEST_F(FlightModelTest, TwoStageBlowerHasHysteresis) {
    Aircraft& a = rig.InAir(2, 742399, 6000);
    const struct { int32_t altitude; int16_t stage; } rows[] = {
        {742399, 1}, {742400, 2}, {700000, 2}, {623361, 2}, {623360, 1}, {700000, 1}};
    for (const auto& r : rows) {
        a.altitude = r.altitude;
        ComputePlaneForces(++rig.now, 1, a);
        EXPECT_EQ(a.blowerStage, r.stage) << r.altitude;
    }
}

TEST_F(FlightModelTest, FlapsExtendOnlyBelowTheirPressureLimitsButAlwaysRetract) {
    const PlaneData& t = Data(2);
    Aircraft& a = rig.InAir(2, 1000 * 128, 3000);
    a.flapPos = 0;
    a.flapTarget = 50;
    // Slow: they move, one-tick steps too (400 per tick against a rate of 1440).
    int ticks = 0;
    while (a.flapPos < 25 && ticks < 1000) {
        a.airspeed = 3000;
        ComputePlaneForces(++rig.now, 1, a);
        ++ticks;
    }
    EXPECT_EQ(a.flapPos, 25);
    EXPECT_EQ(ticks, (25 * t.flapRate + 399) / 400);
    // Fast: above the first limit extension stops where the flaps are.
    Aircraft& b = rig.InAir(2, 1000 * 128, t.topSpeed);
    b.flapPos = 25;
    b.flapTarget = 75;
    ComputePlaneForces(++rig.now, 1, b);
    ASSERT_GT(b.dynPressure, t.flapMaxPressure1);
    EXPECT_EQ(b.flapTarget, 25);
    EXPECT_EQ(b.flapPos, 25);
    b.flapTarget = 0;
    ComputePlaneForces(++rig.now, 60, b);
    EXPECT_LT(b.flapPos, 25);
}

TEST_F(FlightModelTest, FuelBurnDivisorsAndOutOfFuelOnce) {
    struct Row { int type; bool boost; int32_t divisor; };
    for (Row r : {Row{2, false, 240000}, Row{2, true, 120000}, Row{4, false, 120000}}) {
        Aircraft& a = rig.InAir(r.type, 1000 * 128, 6000);
        const PlaneData& t = Data(r.type);
        a.boostOn = r.boost;
        a.enginesWorking = a.engineCount;
        a.enginePower = 2000;
        a.fuel = 1000000;
        a.fuelRemainder = 0;
        BurnFuel(60, t, a);
        const int64_t c = static_cast<int64_t>(t.fuelBurn) * 60 * a.engineCount * 2000;
        EXPECT_EQ(a.fuel, 1000000 - c / (r.divisor * a.engineCount)) << r.type;
        EXPECT_EQ(a.fuelRemainder, c % (r.divisor * a.engineCount)) << r.type;
    }
    Aircraft& v = rig.OnGround(9);
    v.enginesWorking = 1;
    v.throttleSetting = 200;
    v.fuel = 1000;
    BurnFuel(60, Data(9), v);
    EXPECT_EQ(v.fuel, 1000 - Data(9).fuelBurn * 60 * 200 / 12000);

    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    a.fuel = 1;
    a.enginesWorking = 1;
    a.enginePower = 2000;
    rig.hooks.calls.clear();
    std::vector<std::string> lines;
    SetAddMessageLineHandler(nullptr);
    BurnFuel(60, Data(2), a);
    BurnFuel(60, Data(2), a);
    EXPECT_EQ(a.fuel, 0);
    EXPECT_EQ(a.enginesDead, 255);
    EXPECT_EQ(a.outOfFuelShown, 1);
}

TEST_F(FlightModelTest, AirTemperatureStopsFallingAbove11Km) {
    struct Row { int32_t metres, kelvin; };
    for (Row r : {Row{0, 288}, Row{5000, 256}, Row{11000, 217}, Row{11100, 217}, Row{15000, 217},
                  Row{25000, 217}}) {
        EXPECT_EQ(AirTemperature(r.metres * 128), r.kelvin) << r.metres;
    }
    // So the speed of sound, and the Mach number of a speed, are the same at 12 and 20 km.
    int32_t mach[2];
    int k = 0;
    for (int32_t metres : {12000, 20000}) {
        Aircraft& a = rig.InAir(2, metres * 128, 8000);
        a.soundSpeed = 0;
        mach[k++] = MachNumber(15000, metres * 128, a);
        EXPECT_EQ(a.soundSpeed, 295) << metres;
    }
    EXPECT_EQ(mach[0], mach[1]);
}

TEST_F(FlightModelTest, OnlyTheF86SurvivesMachOne) {
    for (int type : {22, 23}) {
        rig.NewFlight();
        Aircraft& a = rig.InAir(type, 1000 * 128, 22000);
        a.soundSpeed = 0;  // force the speed of sound to be worked out
        ComputePlaneForces(++rig.now, 1, a);
        ASSERT_GE(a.mach, 100) << type;
        EXPECT_EQ(rig.Ended(), type != 22) << type;
        if (type != 22) {
            EXPECT_EQ(rig.hooks.LastEndReason(), 1);
        }
    }
}

TEST_F(FlightModelTest, AStalledPlayerEntersASpinAndRecoversWhenTheRatesDie) {
    g_flightOptions = kOptSpins;
    Aircraft& a = rig.InAir(2, 2000 * 128, 2000, 0);
    a.stalled = 1;
    a.spinEntry = 0;
    a.yawRateShown = 400;
    a.rollRateShown = 900;
    a.prevHeading = static_cast<int16_t>(a.heading - 10);
    SpinStep(1, a, Data(2));
    EXPECT_EQ(a.spinEntry, 1);
    EXPECT_NE(a.spinRollRate, 0);
    EXPECT_NE(a.spinYawRate, 0);
    // Rates within the recovery threshold end the spin.
    a.spinYawRate = 0;
    a.spinRollRate = 0;
    a.rollRateShown = 0;
    a.spinWork.a = 0;
    a.spinWork.c = 0;
    a.rudder = 0;
    a.torqueWork = 0;
    SpinStep(1, a, Data(2));
    EXPECT_EQ(a.spinEntry, 0);
    EXPECT_EQ(a.spinYawRate, 0);
    // Below the entry thresholds no spin starts.
    a.yawRateShown = a.rollRateShown = 0;
    SpinStep(1, a, Data(2));
    EXPECT_EQ(a.spinEntry, 0);
}

// A bank the pull does not hold comes level by itself (the stick let go: the lift carries
// no more than the weight); the same bank in a level turn stays where the pull holds it.
TEST_F(FlightModelTest, ABankLetGoComesLevelButAPulledTurnKeepsIt) {
    struct Case { int16_t bank; bool pull; } cases[] = {{300, false}, {600, false}, {700, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bank);
        Aircraft& a = rig.InAir(2, 2000 * 128, 120 * 64);
        a.bank = c.bank;
        SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
        BuildOrientation(a);
        int16_t least = 3600;
        for (int tick = 0; tick < 60 * 10; ++tick) {
            a.stickRoll = 0;
            // The pull of a level turn at the bank: the load that keeps the climb rate at 0.
            a.stickPitch = static_cast<int16_t>(c.pull ? std::clamp(60 - a.climbRate / 8, 0, 150) : 0);
            a.rollCommand = 0;
            rig.Step(a, 1);
            const int16_t b = static_cast<int16_t>(WrapTenths(a.bank));
            least = std::min(least, b);
        }
        if (c.pull) {
            EXPECT_GT(least, c.bank - 100) << "the held turn rolled out";
        } else {
            EXPECT_LT(least, c.bank / 2) << "the bank let go did not come level";
        }
    }
}

// ---- touchdown judgement --------------------------------------------------------------

struct LandingRow {
    const char* what;
    int32_t surfaceType;  // world object type under the aircraft, -1 none (grass)
    int32_t bank;
    int32_t sink;           // climb rate (negative: sinking)
    int32_t speedPer100;    // airspeed in hundredths of the stall speed
    int32_t gearDown;
    int expectEnd;          // -100 none, else the reason
    const char* message;    // expected message line, or ""
};

void PrintTo(const LandingRow& r, std::ostream* os) { *os << r.what; }

class LandingTable : public FlightModelTest, public ::testing::WithParamInterface<LandingRow> {};

std::vector<std::string> g_messages;
void Capture(const char* text, int) { g_messages.emplace_back(text); }

TEST_P(LandingTable, Judged) {
    const LandingRow& r = GetParam();
    g_messages.clear();
    SetAddMessageLineHandler(Capture);
    g_offlineSim = 0;  // on line: no forgiveness
    rig.hooks.groundObject = r.surfaceType >= 0 ? 77 : 0;
    rig.hooks.groundType = r.surfaceType;
    const PlaneData& t = Data(2);
    Aircraft& a = rig.InAir(2, 1000, 3000);
    a.gearState = r.gearDown ? 2 : 0;
    a.wheelHeight = r.gearDown ? a.gearHeight : 0;
    a.bank = static_cast<int16_t>(r.bank);
    SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
    // Touch the ground this step: just above the floor, sinking.
    a.crashHandled = 0;
    a.surfaceObject = rig.hooks.groundObject;
    a.terrainHeight = 0;
    a.floorAltitude = a.wheelHeight;
    a.altitude = a.floorAltitude;
    a.climbRate = static_cast<int16_t>(r.sink);
    a.airspeed = a.groundSpeed = static_cast<int16_t>(t.stallSpeed * r.speedPer100 / 100);
    a.throttleSetting = 100;
    a.stepTick = static_cast<int32_t>(rig.now);
    JudgeTouchdown(a, 1, rig.now);
    EXPECT_EQ(rig.hooks.LastEndReason(), r.expectEnd);
    if (*r.message) {
        ASSERT_FALSE(g_messages.empty());
        EXPECT_EQ(g_messages.back(), r.message);
    }
    SetAddMessageLineHandler(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Touchdowns, LandingTable,
    ::testing::Values(
        LandingRow{"grass at 1.49 x stall", -1, 0, -50, 149, 1, -100, "You've successfully landed!"},
        LandingRow{"grass at 1.5 x stall", -1, 0, -50, 150, 1, -100, "Too fast but you made it."},
        LandingRow{"grass at 1.99 x stall", -1, 0, -50, 199, 1, -100, "Too fast but you made it."},
        LandingRow{"grass at 2 x stall crashes", -1, 0, -50, 200, 1, 4, ""},
        LandingRow{"runway at 1.99 x stall", 28, 0, -50, 199, 1, -100, "Nice landing!"},
        LandingRow{"runway at 2 x stall", 28, 0, -50, 200, 1, -100, "Too fast but you made it."},
        LandingRow{"runway at 3 x stall crashes", 28, 0, -50, 300, 1, 4, ""},
        LandingRow{"runway bank 39.9", 28, 399, -50, 150, 1, -100, "Nice landing!"},
        LandingRow{"runway bank 40.0 crashes", 28, 400, -50, 150, 1, 4, ""},
        LandingRow{"runway bank -40.0 crashes", 28, -400, -50, 150, 1, 4, ""},
        LandingRow{"sink at the limit crashes", 28, 0, -192, 150, 1, 4, ""},
        LandingRow{"sink just below the limit", 28, 0, -191, 150, 1, -100, "Nice landing!"},
        LandingRow{"hard standing counts as runway", 15, 0, -50, 250, 1, -100, "Too fast but you made it."}),
    [](const auto& info) { return std::to_string(info.index); });

// Offline computer aircraft are forgiven a rough landing (a belly landing, too fast or too
// hard for the player's limits), but not hitting the ground at several times the stall speed
// or on a path steeper than a landing can be: forgiven below 3 x the stall speed with a sink
// rate below a quarter of the airspeed (about 14 degrees).
TEST_F(FlightModelTest, OfflineComputersAreForgivenARoughLandingButNotACrash) {
    struct Case {
        const char* what;
        int32_t speedPer100;  // airspeed in hundredths of the stall speed
        int32_t sinkPer1000;  // sink rate in thousandths of the airspeed
        bool forgiven;
    };
    const Case cases[] = {
        {"belly landing at 2.5 x stall on a 10 degree path", 250, 176, true},
        {"at 2.99 x stall", 299, 100, true},
        {"at 3 x stall", 300, 50, false},
        {"diving in at 5.5 x stall", 550, 50, false},
        {"sinking at just below a quarter of the speed", 150, 249, true},
        {"sinking at a quarter of the speed", 150, 250, false},
        {"diving in steeply at 2 x stall", 200, 700, false},
    };
    for (const Case& c : cases) {
        rig.hooks.endReason = -100;
        g_offlineSim = 1;
        const PlaneData& t = Data(2);
        Aircraft& a = rig.InAir(2, 1000, 3000, 200, 1);  // a computer aircraft offline
        a.gearState = 0;
        a.wheelHeight = 0;
        a.floorAltitude = 0;
        a.altitude = 0;
        a.crashHandled = 0;
        a.airspeed = a.groundSpeed = static_cast<int16_t>(t.stallSpeed * c.speedPer100 / 100);
        a.climbRate = static_cast<int16_t>(-(a.airspeed * c.sinkPer1000 + 999) / 1000);
        JudgeTouchdown(a, 1, rig.now);
        if (c.forgiven) {
            EXPECT_EQ(rig.hooks.LastEndReason(), -100) << c.what;
            EXPECT_EQ(a.enginesRunning, 0) << c.what;  // a belly landing stops the engines
            EXPECT_EQ(a.enginesDead, 1) << c.what;
            EXPECT_EQ(a.groundContact, 1) << c.what;
        } else {
            EXPECT_EQ(rig.hooks.LastEndReason(), 4) << c.what;
        }
    }
}

}  // namespace

namespace {

TEST(FlightThrottle, AJetBelowHalfFollowsTheLeverAtAQuarterOfThePropellerRate) {
    FlightRig rig;
    struct Row { int type; int16_t from; int32_t expect; };
    // 40 ticks since the last update: a propeller moves 40, a jet above half 20, below 10.
    for (Row r : {Row{2, 0, 40}, Row{4, 120, 20}, Row{4, 0, 10}}) {
        Aircraft& a = rig.OnGround(r.type);
        FlightRig::StartEngines(a);
        a.throttleSetting = r.from;
        a.throttleLever = 200;
        a.throttleTick = static_cast<int32_t>(rig.now);
        UpdateThrottle(*GetPlaneData(r.type), rig.now + 40, a);
        EXPECT_EQ(a.throttleSetting - r.from, r.expect) << r.type << " from " << r.from;
        EXPECT_EQ(a.throttleTick, static_cast<int32_t>(rig.now) + 40);
        // The shifted-out remainder counts in the next update.
        a.throttleTick = static_cast<int32_t>(rig.now);
        a.throttleSetting = r.from;
        UpdateThrottle(*GetPlaneData(r.type), rig.now + 43, a);
        const int shift = r.type == 4 ? (r.from < 100 ? 2 : 1) : 0;
        EXPECT_EQ(a.throttleTick, static_cast<int32_t>(rig.now) + 43 - (43 & ((1 << shift) - 1)));
    }
    // No engine running: the setting drops to 0.
    Aircraft& a = rig.OnGround(2);
    a.throttleSetting = 100;
    a.throttleLever = 200;
    UpdateThrottle(*GetPlaneData(2), rig.now + 40, a);
    EXPECT_EQ(a.throttleSetting, 0);
}

}  // namespace

namespace {

TEST(FlightTurnRate, ASaturatedTurnRateKeepsTheSignOfTheLoad) {
    FlightRig rig;
    for (int16_t lift : {int16_t{30000}, int16_t{-30000}}) {
        Aircraft& a = rig.InAir(2, 2000 * 128, 100);
        a.liftAccel = lift;  // far beyond what the speed can turn
        a.pitchAccum = 0;
        UpdateAircraftSystems(a, ++rig.now);
        EXPECT_EQ(a.turnRate, lift > 0 ? 4194176 : -4194176);
    }
}

}  // namespace

namespace {

struct AxisHooks : RecordingFlightHooks {
    int32_t reading = 0, idle = 100, range = 800;
    bool ReadThrottleAxis(int32_t* r, int32_t* i, int32_t* g) override {
        *r = reading;
        *i = idle;
        *g = range;
        return true;
    }
};

TEST(FlightThrottleAxis, TheLeverFollowsTheAxisInThePilotsSeatOnly) {
    FlightRig rig;
    AxisHooks axis;
    SetFlightHooks(&axis);
    struct Row { int32_t reading, range; int16_t station, follow; int32_t lever; };
    for (Row r : {Row{100, 800, 0, -1, 0}, Row{500, 800, 0, -1, 100}, Row{900, 800, 0, -1, 200},
                  Row{2000, 800, 0, -1, 200}, Row{500, 800, 1, -1, 77}, Row{500, 800, 0, 4, 77},
                  Row{500, 0, 0, -1, 77}}) {
        Aircraft& a = rig.OnGround(2);
        a.throttleLever = 77;
        axis.reading = r.reading;
        axis.range = r.range;
        g_curStation = r.station;
        g_followPlayerSlot = r.follow;
        UpdateAircraftSystems(a, ++rig.now);
        EXPECT_EQ(a.throttleLever, r.lever) << r.reading << " " << r.station << " " << r.follow;
    }
    g_curStation = 0;
    g_followPlayerSlot = -1;
    SetFlightHooks(&rig.hooks);
}

}  // namespace
