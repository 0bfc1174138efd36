// Set-up, vehicles and persons, ground probe and engine heat, autopilot, other players'
// aircraft and readouts, through a headless flight (testsupport/flight_rig.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_rig.h"

namespace {

// Drives the flight model tick by tick through a rig and checks the aircraft records, globals and
// recorded hook calls it leaves behind. A test places aircraft in numbered slots, sets fields just
// at or past a limit, then either steps the rig or calls one model function directly with a fresh
// tick. Much of the model's state is global (settings, current aircraft, hooks, error state), so
// it has to be set before the call and hooks with a local lifetime have to be taken out again.
// Message lines arrive through a handler in g_messageLines, which Said searches.
std::vector<std::string> g_messageLines;
// Storing a std::string copies the text, so a captured line stays valid after the caller's buffer
// is reused.
void CaptureMessageLine(const char* text, int) { g_messageLines.emplace_back(text); }

// The rig is a member, so it is built before SetUp runs and reports its trouble through its error
// text rather than through a test failure of its own.
class FlightSystemsTest : public ::testing::Test {
protected:
    FlightRig rig;
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a rig
        // that did not come up.
        ASSERT_TRUE(rig.error.empty()) << rig.error;
        g_messageLines.clear();
        SetAddMessageLineHandler(CaptureMessageLine);
    }
    // The handler is a global that outlives the fixture; removing it keeps later tests without
    // this fixture from writing to the list.
    void TearDown() override { SetAddMessageLineHandler(nullptr); }
    // Compares whole lines, so a message with other punctuation does not count. It looks at
    // everything since the last clear; a test that repeats a case must clear the list itself or an
    // earlier case's message will satisfy it.
    bool Said(const std::string& text) const {
        for (const std::string& l : g_messageLines)
            if (l == text) return true;
        return false;
    }
};

// ---- set-up -----------------------------------------------------------------------------

TEST_F(FlightSystemsTest, ThePlayerGetsTheChosenFuelAndComputersHalf) {
    // Must come before OnGround, because the fuel is handed out when the aircraft is placed. Slot
    // 0 is the player's aircraft and slot 5 a computer's, which ignores this setting and takes
    // half.
    g_flightSettings.fuelPercent = 30;
    Aircraft& own = rig.OnGround(2, 0);
    Aircraft& ai = rig.OnGround(2, 5);
    const int32_t capacity = GetPlaneData(2)->fuelCapacity;
    // The product is formed in 64 bits, since a large capacity times 30 could pass the 32-bit
    // range, and the division then drops the fraction.
    EXPECT_EQ(own.fuel, static_cast<int32_t>(static_cast<int64_t>(capacity) * 30 / 100));
    EXPECT_EQ(ai.fuel, capacity / 2);
    EXPECT_EQ(own.fuelCapacity, capacity);
    EXPECT_EQ(own.flags, kAircraftInUse);
    EXPECT_EQ(ai.flags, kAircraftInUse | kAircraftComputer);
    EXPECT_EQ(own.elevUpLimit, 100);
    EXPECT_EQ(ai.elevUpLimit, 50);
}

// The gross weight word is 16 bits: every type, at its heaviest (full fuel, its standard
// stores, full ammunition), weighs in flight what its parts add up to. The train once weighed
// 65,000 kg empty, and with its coal wrapped to 3,634 kg.
TEST_F(FlightSystemsTest, EveryTypeAtItsHeaviestKeepsItsTrueGrossWeight) {
    for (int type = 0; type < kPlaneTypeCount; ++type) {
        const PlaneData* t = GetPlaneData(type);
        if (!t) continue;
        SCOPED_TRACE(type);
        rig.NewFlight();
        Aircraft& a = rig.OnGround(type);
        a.fuel = t->fuelCapacity;
        a.ordnanceCount = t->defaultStores;
        // The table holds store weights in tens, hence the factor 10. The heavier of the two
        // alternatives is taken to get the worst case.
        a.storeWeight = static_cast<int16_t>(10 * std::max(t->storeWeight10, t->altStoreWeight10));
        a.ammoRounds = 84;
        // One tick is enough to have the gross weight recomputed from the fields set above.
        rig.Step(a, 1);
        // Starting with an int64_t makes the sum 64 bits wide, so the expected weight cannot wrap
        // in the way a 16-bit word would. Fuel is kept in thousandths of the weight unit, hence
        // the division by 1000.
        const int64_t parts = int64_t{t->emptyWeight} + a.storeWeight * a.ordnanceCount +
                              a.fuel / 1000 + t->ammoWeight + 80;
        EXPECT_EQ(a.grossWeight, parts);
    }
}

// The flight model fails an engine whose power passes 2700 (full throttle, 200, times the
// density ratio, about 1000, times the altitude percent / 10000, plus the boost) when the
// over-revving option is on. The tuned power by altitude must leave every type below it at
// full boost at any height, with 5 % to spare for the ram air.
TEST_F(FlightSystemsTest, FullBoostStaysBelowTheOverRevvingLimitAtEveryHeight) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const PlaneData* d = GetPlaneData(t);
        if (!d || d->superchargerKind == 0 || d->vehicleClass > kClassGreatWar) continue;
        SCOPED_TRACE(t);
        for (int m = 0; m <= 15000; m += 50) {
            // Each table entry is the percentage at the top of a 1200 m band, and between entries
            // the value runs linearly. At 3000 m the band is 2 and the start is entry 1; 600 of
            // 1200 m are covered, so the result lies halfway between entries 1 and 2. Band 0
            // starts from 100 percent at sea level, and from 12,000 m up the last entry holds.
            const int band = m / 1200;
            int p = d->powerByAltitude[9];
            if (band < 10) {
                const int from = band == 0 ? 100 : d->powerByAltitude[band - 1];
                p = from + (d->powerByAltitude[band] - from) * (m - 1200 * band) / 1200;
            }
            if (d->superchargerKind == 3 && m >= 5800) p += 10;
            // Kind 2 raises the percentage before the density is applied; the other kinds scale
            // the finished power.
            if (d->boostKind == 2) p += d->boostBonus;
            int64_t power = int64_t{200} * GetDensityRatio(m) * p / 10000;
            // The multiplication binds tighter than the shift, so this adds bonus/128 of the
            // power: a bonus of 16 on 2000 gives 32000 >> 7 = 250, for a total of 2250.
            if (d->boostKind != 2) power += d->boostBonus * power >> 7;
            // 2565 is 95 percent of 2700, which is the margin named above.
            EXPECT_LE(power, 2565) << "at " << m << " m";
        }
    }
}

// Below sea level (a damaged film's place, a crash site in a sea-level valley) an engine
// gives its sea-level power: the power-by-altitude table has no band under 0 m.
TEST_F(FlightSystemsTest, BelowSeaLevelTheEngineGivesItsSeaLevelPower) {
    for (int t = 0; t < kPlaneTypeCount; ++t) {
        const PlaneData* d = GetPlaneData(t);
        if (!d || d->superchargerKind == 0 || d->vehicleClass > kClassGreatWar) continue;
        SCOPED_TRACE(t);
        rig.NewFlight();
        Aircraft& level = rig.InAir(t, 0, 64 * 100);
        rig.Step(level, 1);
        const int32_t atSea = level.enginePower;
        // With 1200 m bands and division that truncates toward zero, these heights give band
        // numbers 0, -1 and -2. The first would run the interpolation backwards past sea level,
        // the other two would index before the table.
        for (int32_t metres : {-1199, -1200, -3000}) {
            rig.NewFlight();
            // Altitudes are in 1/128 m, so a height in metres is multiplied by 128.
            Aircraft& low = rig.InAir(t, metres * 128, 64 * 100);
            rig.Step(low, 1);
            // Within what the other height-dependent terms (the air's density) add.
            EXPECT_NEAR(low.enginePower, atSea, 5) << metres << " m";
        }
    }
}

TEST_F(FlightSystemsTest, BadTypesFallBackToTheP51) {
    for (int type : {62, -1, 31}) {  // out of range, negative, a turret without flight data
        // Cleared for each type, so that the message has to come from this placement and not from
        // the round before.
        g_messageLines.clear();
        Aircraft& a = rig.OnGround(type);
        EXPECT_EQ(a.type, 2) << type;
        EXPECT_TRUE(Said("Bad plane number from host switching to P51")) << type;
        EXPECT_EQ(a.engineCount, 1);
    }
}

TEST_F(FlightSystemsTest, TheP38RestsAtSevenDegreesAndTailDraggersNoseUp) {
    // Angles are in tenths of a degree: 70 is 7.0 degrees.
    EXPECT_EQ(rig.OnGround(8).groundPitch, 70);
    EXPECT_GT(rig.OnGround(2).groundPitch, 0);   // tail wheel
    EXPECT_EQ(rig.OnGround(4).groundPitch, 0);   // nose wheel: sits level
}

TEST_F(FlightSystemsTest, VehiclesArePlacedOffTheRunwayOnlineByTheAirfieldFlags) {
    // dx and dy are the expected shift from the placement point in world units. Offline, or with
    // flag 0x4, the vehicle stays on the point; flag 0x1 moves it 25 back along the runway; no
    // flag moves it 100 back and turns it by -30.0 degrees.
    struct Row { int32_t offline, flags, dx, dy; int16_t heading; };
    // Heading 0: sine 0, cosine 1; back along it is minus y.
    for (Row r : {Row{1, 0, 0, 0, 0}, Row{0, 0x1, 0, -25, 0}, Row{0, 0, 0, -100, -300},
                  Row{0, 0x4, 0, 0, 0}}) {
        rig.NewFlight();
        g_offlineSim = r.offline;
        rig.hooks.hasPlacement = true;
        rig.hooks.placeX = 5000;
        rig.hooks.placeY = 7000;
        rig.hooks.placeHeading = 0;
        rig.hooks.airfieldFlags = r.flags;
        // CreatePlaneSlot takes the type, country and station from these globals, so they have to
        // be filled in before the call.
        g_curPlaneType = 9;
        g_curCountry = 1;
        g_curStation = 0;
        CreatePlaneSlot(3, 0, 1);
        const Aircraft& a = *g_aircraft[0];
        EXPECT_EQ(a.posX - 5000, r.dx) << r.flags;
        EXPECT_EQ(a.posY - 7000, r.dy) << r.flags;
        EXPECT_EQ(a.heading, r.heading) << r.flags;
        // The fine position has 16 steps to a world unit, and both forms must agree right after
        // placement.
        EXPECT_EQ(a.fineX, 16 * a.posX);
    }
}

// ---- bail-out, ripcord, parachute -------------------------------------------------------

TEST_F(FlightSystemsTest, BailingOutInTheAirLeavesAFallingPilot) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    a.heading = 100;
    g_curPlaneType = 2;
    // Returns 1 when the bail-out is done at once and 0 when a tumble on the ground has to run
    // first.
    EXPECT_EQ(BailOutPilot(a), 1);
    EXPECT_EQ(a.type, 19);
    EXPECT_EQ(a.isPerson, 1);
    EXPECT_EQ(a.airspeed, 0);
    EXPECT_EQ(a.pitch, -1200);
    // The heading is turned by a quarter circle: 100 + 900 tenths of a degree.
    EXPECT_EQ(a.heading, 1000);
    EXPECT_EQ(a.enginesRunning, 0);
    // A pilot or a parachute cannot bail out again.
    a.heading = 5;
    // The return value is 1 here as well, so the untouched heading is what shows that the second
    // call changed nothing.
    EXPECT_EQ(BailOutPilot(a), 1);
    EXPECT_EQ(a.heading, 5);
}

TEST_F(FlightSystemsTest, BailingOutOnTheGroundAtSpeedTumblesForThreeSecondsTickByTick) {
    Aircraft& a = rig.OnGround(2);
    a.altitude = a.floorAltitude;
    // One above the limit of 640, to pin the exact edge; the second half of the test uses 640
    // itself.
    a.airspeed = 641;
    g_curPlaneType = 2;
    EXPECT_EQ(BailOutPilot(a), 0);
    EXPECT_NE(a.tumbleStart, 0);
    const int16_t pitch = a.pitch;
    rig.Step(a, 10);
    // The tumble turns the pitch by 40 tenths, or 4 degrees, per tick: 10 ticks make 400.
    EXPECT_EQ(a.pitch, pitch - 400);
    // Together with the 10 ticks above this makes 180, which is three seconds at 60 ticks a
    // second, and the start mark goes back to 0.
    rig.Step(a, 170);
    EXPECT_EQ(a.tumbleStart, 0);
    EXPECT_TRUE(rig.hooks.Has("gauges setup"));
    // At 640 or below it is a plain bail-out.
    Aircraft& b = rig.OnGround(2);
    b.altitude = b.floorAltitude;
    b.airspeed = 640;
    g_curPlaneType = 2;
    EXPECT_EQ(BailOutPilot(b), 1);
    EXPECT_EQ(b.tumbleStart, 0);
}

TEST_F(FlightSystemsTest, TheParachuteOpens120To183TicksAfterTheRipcordAtMost1600) {
    for (int run = 0; run < 40; ++run) {
        rig.NewFlight(1000 + run);
        // Each run gets its own seed, so the 40 runs sample different delays out of the range 120
        // + 0..63.
        SeedFlightRandom(static_cast<uint32_t>(run * 7919 + 1));
        Aircraft& a = rig.InAir(2, 3000 * 128, 6000);
        g_curPlaneType = 2;
        BailOutPilot(a);
        rig.Step(a, 30);
        PullRipcord(a);
        const int32_t pulled = static_cast<int32_t>(rig.now);
        const int32_t opens = a.ripcordTick;
        // The second pull must leave the opening tick alone, or repeated key presses would keep
        // postponing the parachute.
        PullRipcord(a);  // only once
        EXPECT_EQ(a.ripcordTick, opens);
        EXPECT_GE(opens - pulled, 120);
        EXPECT_LE(opens - pulled, 183);
        while (a.type == 19 && static_cast<int32_t>(rig.now) < opens + 5) rig.Step(a, 1);
        // The loop above stops when type 19, the falling pilot, changes or 5 ticks after the
        // opening was due. A parachute that stays shut therefore fails here instead of hanging the
        // test.
        EXPECT_EQ(a.type, 20);
        EXPECT_GE(static_cast<int32_t>(rig.now), opens);
        EXPECT_LE(a.airspeed, 1600);
    }
    // The lines are not cleared between runs, so this is satisfied if one of the 40 produced the
    // message.
    EXPECT_TRUE(Said("Pulling Ripcord..."));
}

TEST_F(FlightSystemsTest, AParachuteHangsLevel) {
    Aircraft& a = rig.InAir(2, 3000 * 128, 6000);
    g_curPlaneType = 2;
    BailOutPilot(a);
    // Opens the parachute directly, without the random ripcord delay. The pilot hangs at the
    // -120.0 degrees of the bail-out before it, and one second must bring him level.
    OpenParachute(a);
    rig.Step(a, 60);
    EXPECT_EQ(a.pitch, 0);
    EXPECT_EQ(a.type, 20);
}

// ---- ground vehicles --------------------------------------------------------------------

TEST_F(FlightSystemsTest, NeutralLosesSpeedTenTimesMoreSlowly) {
    int64_t lost[2];
    for (int k = 0; k < 2; ++k) {
        rig.NewFlight();
        Aircraft& a = rig.OnGround(9);
        FlightRig::StartEngines(a);
        // Gear 1 is neutral and gear 3 a driving gear, so lost[0] is the small loss and lost[1]
        // the one about ten times larger. Gear 0 is reverse and gear 2 first.
        a.vehicleGear = k == 0 ? 1 : 3;
        a.throttleLever = 0;
        a.airspeed = 800;
        // vehicleEnergy is the square of the speed and is what the vehicle model accumulates, so a
        // test that sets the speed has to set both to match.
        a.vehicleEnergy = 800 * 800;
        rig.Step(a, 10);
        lost[k] = 800 * 800 - static_cast<int64_t>(a.vehicleEnergy);  // energy taken by friction
    }
    // Also keeps the ratio below from dividing by zero.
    EXPECT_GT(lost[0], 0);
    EXPECT_NEAR(static_cast<double>(lost[1]) / lost[0], 10.0, 0.5);
}

TEST_F(FlightSystemsTest, AVehicleInReverseFacesBackAndSteersTheOtherWay) {
    Aircraft& a = rig.OnGround(9, 0, 900);
    FlightRig::StartEngines(a);
    a.vehicleGear = 0;
    rig.Step(a, 1);
    // A sideslip of 1800 tenths is half a circle: the vehicle moves opposite to where its nose
    // points.
    EXPECT_EQ(a.sideslip, 1800);
    a.throttleLever = 200;
    a.stickRoll = 100;
    rig.Step(a, 120);
    // Wrapping keeps the sign of the turn when the heading passes north. It is stored now because
    // slot 0 is filled again for the forward run.
    const int16_t reverseTurn = WrapTenths(a.heading - 900);
    Aircraft& b = rig.OnGround(9, 0, 900);
    FlightRig::StartEngines(b);
    b.vehicleGear = 2;
    b.throttleLever = 200;
    b.stickRoll = 100;
    rig.Step(b, 120);
    EXPECT_EQ(b.sideslip, 0);
    const int16_t forwardTurn = WrapTenths(b.heading - 900);
    // With no forward turn the comparison of signs below would say nothing.
    ASSERT_NE(forwardTurn, 0);
    // The product is negative just when the two turns have opposite signs.
    EXPECT_LT(static_cast<int32_t>(reverseTurn) * forwardTurn, 0);
}

TEST_F(FlightSystemsTest, EngineSpeedLimitsOfAVehicle) {
    // Over 6000: the engines die for good.
    Aircraft& a = rig.OnGround(9);
    FlightRig::StartEngines(a);
    a.vehicleGear = 2;
    // One above the limit, as 749 further down is one below the stall limit, so a shift of either
    // edge is noticed.
    a.engineRpm = 6001;
    a.throttleLever = 200;
    rig.Step(a, 1);
    EXPECT_EQ(a.enginesRunning, 0);
    EXPECT_EQ(a.enginesDead, 1);
    EXPECT_TRUE(Said("Engine dies!"));
    // Below 750 in a gear above first: they stall, but are not dead.
    g_messageLines.clear();
    // A fresh vehicle is needed, since the first one's engine is marked dead.
    Aircraft& b = rig.OnGround(9);
    FlightRig::StartEngines(b);
    b.vehicleGear = 3;
    b.engineRpm = 749;
    rig.Step(b, 1);
    EXPECT_EQ(b.enginesRunning, 0);
    EXPECT_EQ(b.enginesDead, 0);
    EXPECT_TRUE(Said("Engine stalls!"));
}

TEST_F(FlightSystemsTest, AVehicleReachesItsTopGearSpeed) {
    // The speed must not stall where a step's energy gain is below 2v: the jeep's net drive
    // near its top speed is about 400 units a step against 2v of over 1000.
    Aircraft& a = rig.OnGround(9);
    FlightRig::StartEngines(a);
    a.vehicleGear = 4;
    a.airspeed = 1000;
    // Keeping the energy is what lets small gains add up. At speed 1000 a gain of 400 gives
    // 1,000,400, whose whole root is still 1000; if the speed were squared afresh each step, the
    // gain would be lost. Kept in the energy, six steps give 1,002,400, which passes 1001 squared
    // (1,002,001).
    a.vehicleEnergy = 1000 * 1000;
    a.engineRpm = 4000;
    a.throttleLever = 200;
    rig.Step(a, 1800);
    EXPECT_GT(a.airspeed, 1300);
}

TEST_F(FlightSystemsTest, TheJeepWarnsThenRollsOverButHeavyVehiclesNeverTip) {
    Aircraft& a = rig.OnGround(9);
    FlightRig::StartEngines(a);
    a.tiltAngle = 500;
    a.airspeed = 0;
    // Called directly for a single tick with the clock advanced by hand, so the tilt set above is
    // what the function sees.
    ComputeVehicleForces(++rig.now, 1, a);
    EXPECT_EQ(a.tipWarned, 1);
    a.tiltAngle = 769;
    const int16_t bank = a.bank;
    // 0 means the vehicle goes on; the roll-over itself is spread over the following ticks, with
    // the bank falling by 4.5 degrees in this first one.
    EXPECT_EQ(ComputeVehicleForces(++rig.now, 1, a), 0);  // the roll-over starts
    EXPECT_EQ(a.bank, bank - 45);
    int ended = 0;
    // Runs until the function reports the end with 1. The bound of 100 ticks turns a roll-over
    // that does not finish into a failed check.
    for (int i = 0; i < 100 && !ended; ++i) ended = ComputeVehicleForces(++rig.now, 1, a);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rig.hooks.LastEndReason(), 4);
    // The tank has no light-vehicle bit.
    rig.NewFlight();
    Aircraft& t = rig.OnGround(30);
    // Far above the 769 that tips the jeep, so it is the kind of vehicle and not the angle that
    // decides.
    t.tiltAngle = 2000;
    EXPECT_EQ(ComputeVehicleForces(++rig.now, 1, t), 0);
    EXPECT_EQ(t.tipWarned, 0);
}

// ---- ground probe -----------------------------------------------------------------------

TEST_F(FlightSystemsTest, TheProbeKeepsTheSolidHitOverSurfacesAndTheLastSurface) {
    struct Probe : RecordingFlightHooks {
        // Answers with the prepared hits whatever segment is asked for, so the test exercises just
        // the choice among them.
        int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t, int32_t, int32_t, int32_t,
                                    int32_t, int32_t, int32_t) override {
            *out = result;
            return out->count;
        }
        // In the ids below, 101, 201 and 901 become the surface types 1, 2 and 9, while 1501 and
        // 2801 become the solid types 15 and 28.
        int32_t ObjectType(int32_t id) override { return id / 100; }  // id 2801: type 28
        TerrainProbeResult result;
    } probe;
    SetFlightHooks(&probe);
    auto hit = [](int32_t id, double d, int32_t z) {
        TerrainHit h;
        h.id = id;
        h.distanceSquared = d;
        h.z = z;
        return h;
    };
    // A surface (type 1), a farther solid (type 28), a nearer surface: the solid stays.
    probe.result.count = 3;
    probe.result.hits[0] = hit(101, 5.0, 10);
    probe.result.hits[1] = hit(2801, 9.0, 20);
    probe.result.hits[2] = hit(201, 1.0, 30);
    // The first argument selects the probe record that GetProbeObject(4) and GetProbePoint(4) read
    // back. The solid wins at distance 9 although both surfaces are nearer.
    EXPECT_EQ(ProbeSegment(4, 0, 0, 100, 0, 0, -16, 34), 1);
    EXPECT_EQ(GetProbeObject(4), 2801);
    // Two solids: the nearer wins; an unknown id (-1 type) is ignored.
    probe.result.hits[0] = hit(2801, 9.0, 20);
    probe.result.hits[1] = hit(1501, 4.0, 25);
    probe.result.hits[2] = hit(-5, 0.5, 99);
    ProbeSegment(4, 0, 0, 100, 0, 0, -16, 34);
    EXPECT_EQ(GetProbeObject(4), 1501);
    // Surfaces only: the last reported.
    probe.result.hits[0] = hit(101, 1.0, 10);
    probe.result.hits[1] = hit(201, 2.0, 20);
    probe.result.hits[2] = hit(901, 3.0, 30);
    ProbeSegment(4, 0, 0, 100, 0, 0, -16, 34);
    // 901 is the farthest of the three, which shows that among surfaces the order of reporting
    // decides and not the distance.
    EXPECT_EQ(GetProbeObject(4), 901);
    int32_t point[3];
    GetProbePoint(4, point);
    EXPECT_EQ(point[2], 30);
    // A moving object of the terrain library counts as solid.
    probe.result.hits[2] = hit(-10005, 7.0, 40);
    // The two surfaces from before are still in hits 0 and 1; the negative id beats them at the
    // greatest distance.
    ProbeSegment(4, 0, 0, 100, 0, 0, -16, 34);
    EXPECT_EQ(GetProbeObject(4), -10005);
    // The probe object is local, so the rig's hooks must go back in before it is destroyed. The
    // checks above are EXPECTs, which continue after a failure, so this line is still reached.
    SetFlightHooks(&rig.hooks);
}

TEST_F(FlightSystemsTest, GroundUnderAnAircraftHeightAndRestAttitude) {
    rig.hooks.groundObject = 42;
    rig.hooks.groundType = 1;
    // 160 fine units give (160 * 312) >> 2 = 12480, and >> 4 gives 780, the height in 1/128 m, or
    // about 6.1 m.
    rig.hooks.groundZ = 160;  // fine units: 10 world units
    Aircraft& a = rig.OnGround(2);
    struct Row { int32_t altitude, nx, ny, nz; bool object; int32_t height; bool level; };
    // The order of the rows matters. The second aircraft is at 780 + 11701 = 12481, about 91.4 m
    // above the ground, so it is not probed and must still show the 780 found by the first row.
    // The last two rows lie either side of the slope limit.
    const Row rows[] = {
        {5000, 0, 0, 16384, true, ((160 * 312) >> 2) >> 4, true},   // level ground
        // More than 91 m above the ground last found: not probed, that ground stands.
        {((160 * 312) >> 2) / 16 + 11701, 0, 0, 16384, false, ((160 * 312) >> 2) >> 4, true},
        {5000, 100, 0, 0, true, 0, true},                           // a wall: height 0
        {5000, 9500, 0, 16384, true, 0, true},                      // 30.1 degree slope
        {5000, 9000, 0, 16384, true, ((160 * 312) >> 2) >> 4, false}};  // 28.8 degrees
    for (const Row& r : rows) {
        rig.hooks.nx = r.nx;
        rig.hooks.ny = r.ny;
        rig.hooks.nz = r.nz;
        a.altitude = r.altitude;
        a.heading = 0;
        // ProbeGround takes no arguments and works on the aircraft behind these global pointers.
        g_pWorkAircraft = &a;
        g_pCurAircraft = &a;
        ProbeGround();
        EXPECT_EQ(a.surfaceObject != 0, r.object) << r.nx;
        EXPECT_EQ(a.terrainHeight, r.height) << r.nx;
        EXPECT_EQ(a.restPitch == 0 && a.restBank == 0, r.level) << r.nx;
        // Holds for every row, also where the height was rejected or not probed again.
        EXPECT_EQ(a.floorAltitude, a.wheelHeight + a.terrainHeight);
    }
}

// A field 300 m up: the aircraft placed there stands on it (the floor needs more than 16
// bits of 1/128 m, and the probe starts above the placement, whose height here is 0), rolls on
// it while the ground is probed 300 m up, and flies off it. Such a field used to drop its
// aircraft to height 0.
TEST_F(FlightSystemsTest, AFieldHighUpHoldsItsAircraft) {
    rig.hooks.groundObject = 42;
    rig.hooks.groundType = 1;
    // 300 * 128 is 38400, more than the 32767 a signed 16-bit word can hold.
    const int32_t field = 300 * 128;
    // The inverse of the conversion a few lines below, with rounding: 38400 * 64 / 312 gives 7876,
    // which converts back to 38395. That is why the comparison allows a difference of 128, or one
    // metre.
    rig.hooks.groundZ = field * 64 / 312;  // fine units
    Aircraft& a = rig.OnGround(2);
    const int32_t ground = ((rig.hooks.groundZ * 312) >> 2) >> 4;
    EXPECT_NEAR(ground, field, 128);
    EXPECT_EQ(a.terrainHeight, ground);
    EXPECT_EQ(a.floorAltitude, a.wheelHeight + ground);
    EXPECT_EQ(a.altitude, a.floorAltitude + a.gearHeight);
    FlightRig::StartEngines(a);
    a.throttleLever = 200;
    bool flown = false;
    int32_t lowest = a.altitude;
    for (int tick = 0; tick < 60 * 60 && !flown; ++tick) {
        // The stick is held slightly forward during the roll and pulled back once the airspeed
        // passes 3000, to lift off. The loop allows 3600 ticks, one minute, for this.
        a.stickPitch = static_cast<int16_t>(a.airspeed > 3000 ? 60 : -30);
        rig.Step(a, 1);
        ASSERT_FALSE(rig.Ended()) << "tick " << tick;
        // Tracking the lowest altitude catches a drop through the field that lasts a single tick
        // and would be gone by the end.
        lowest = std::min(lowest, a.altitude);
        flown = a.altitude > ground + 150 * 128;
    }
    EXPECT_TRUE(flown);
    EXPECT_GE(lowest, ground);
    EXPECT_EQ(a.terrainHeight, ground);
}

// ---- engine heat ------------------------------------------------------------------------

TEST_F(FlightSystemsTest, HeatOffsetRatesAndTheHalfHealthLine) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    struct Rate { int16_t limit, rise; };
    // The expected rises fit 7500 / (limit / 60) in whole-number division: 100 / 60 is 1, giving
    // 7500 like a limit of 60; 120 / 60 is 2, giving 3750; 180 / 60 is 3, giving 2500.
    for (Rate r : {Rate{60, 7500}, Rate{100, 7500}, Rate{120, 3750}, Rate{180, 2500}}) {
        // The rise follows the current type's limit.
        PlaneData d = *GetPlaneData(2);
        d.engineHeatLimit = r.limit;
        // ResetEngineHeat reads the limit through this pointer, which lets the test use a changed
        // copy and leave the shared table alone.
        g_pCurPlaneData = &d;
        ResetEngineHeat(a);
        EXPECT_EQ(g_healthOffsetRise, r.rise) << r.limit;
        EXPECT_EQ(g_healthOffsetFall, r.rise);
    }
    // The pointer still refers to the copy from the loop, which no longer exists, so it must be
    // set back and the rates computed again before the heat is updated.
    g_pCurPlaneData = GetPlaneData(2);
    ResetEngineHeat(a);
    a.enginesWorking = 1;
    a.engineHealth[0] = 7500;
    a.throttleSetting = 200;
    a.gLoad = 5;  // positive g: the offset shrinks
    for (int32_t offset : {3750, 3751}) {
        // One tick of the fall is added beforehand, so that after the one-tick update the offset
        // lands exactly on 3750 or 3751. Half of the full health of 7500 is 3750: there no heat
        // builds up, one above it does.
        g_engineHealthOffset = static_cast<int16_t>(offset + g_healthOffsetFall / 60);
        a.engineHeat = 0;
        UpdateEngineHeat(a, 1);
        EXPECT_EQ(g_engineHealthOffset, offset);
        EXPECT_EQ(a.engineHeat > 0, offset == 3751) << offset;
    }
    // Zero g counts as negative: the offset grows.
    g_engineHealthOffset = 0;
    a.gLoad = 0;
    // 60 ticks are one second, so the offset gains the whole rate, starting from 0.
    UpdateEngineHeat(a, 60);
    EXPECT_EQ(g_engineHealthOffset, g_healthOffsetRise);
}

TEST_F(FlightSystemsTest, HeatAtExactly400000NeverFailsAnEngineAndTheLastFailureCutsEngines) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    ResetEngineHeat(a);
    a.enginesWorking = 1;
    a.engineHealth[0] = 7500;
    a.gLoad = 5;
    a.throttleSetting = 10;
    a.engineHeat = 400000;
    for (int second = 0; second < 2000; ++second) {
        g_engineHealthOffset = 100;  // keeps the once-a-second check running, engine cool
        // With the counter already at 60, each one-tick call completes a second, so the 2000
        // passes make 2000 failure checks without simulating two minutes of ticks for every two
        // seconds' worth of them.
        g_heatSecondTicks = 60;
        UpdateEngineHeat(a, 1);
    }
    EXPECT_EQ(a.enginesDead, 0);
    // One above the limit. A failure need not come at the first check, so the loop below waits for
    // it, up to 20000 checks.
    a.engineHeat = 400001;
    int seconds = 0;
    while (a.enginesDead == 0 && seconds < 20000) {
        g_engineHealthOffset = 100;
        g_heatSecondTicks = 60;
        UpdateEngineHeat(a, 1);
        ++seconds;
    }
    EXPECT_EQ(a.enginesDead, 1);
    EXPECT_EQ(a.enginesRunning, 0);
    EXPECT_TRUE(Said("Engine stalls!"));
}

// ---- autopilot --------------------------------------------------------------------------

TEST_F(FlightSystemsTest, AutopilotEngagesWithin30DegreesOfBankAnd20OfPitch) {
    struct Row { int16_t bank, pitch; int32_t mode; };
    // Limits are in tenths of a degree and include the edge: 300 engages and 301 does not. The
    // last row holds the same edges in unwrapped form, 3300 being -300 and 3400 being -200, so the
    // angles have to be wrapped before they are compared.
    for (Row r : {Row{300, 0, 3}, Row{301, 0, 0}, Row{-300, 200, 3}, Row{0, 201, 0},
                  Row{3300, 3400, 3}}) {
        Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
        a.bank = r.bank;
        a.pitch = r.pitch;
        g_messageLines.clear();
        SetAutopilot(1, a);
        EXPECT_EQ(a.autopilotMode, r.mode) << r.bank << " " << r.pitch;
        EXPECT_EQ(Said("Autopilot doesn't engage."), r.mode == 0);
    }
}

TEST_F(FlightSystemsTest, AHeldStickFliesInsteadOfThePlayers) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    a.autopilotMode = 0;
    a.stickRoll = 100;
    a.stickPitch = -80;
    g_controlHold = 1;
    g_heldStickRoll = -30;
    g_heldStickPitch = 40;
    // Puts the last motion two ticks back, so the update has elapsed time to work on.
    a.motionTick = static_cast<int32_t>(g_gameTick) - 2;
    UpdateAircraftSystems(a, g_gameTick);
    EXPECT_EQ(a.rollCommand, -30);
    EXPECT_EQ(a.pitchCommand, 40);
    g_controlHold = 0;
    a.motionTick = static_cast<int32_t>(g_gameTick) - 2;
    UpdateAircraftSystems(a, g_gameTick);
    EXPECT_EQ(a.rollCommand, 100);
    EXPECT_EQ(a.pitchCommand, -80);
}

TEST_F(FlightSystemsTest, EngagingTwiceKeepsTheFirstMemoriesAndCommandsDecayAtTheirRates) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    a.groundContact = 0;
    SetAutopilot(1, a);
    // A marker value: if engaging again reset the controller's memory, 77 would be gone.
    a.autopilotState.prevPitchError = 77;
    SetAutopilot(1, a);
    EXPECT_EQ(a.autopilotState.prevPitchError, 77);
    // Targets equal to the attitude: the commands move toward 0 by 6 and 2 per tick.
    a.autopilotState = AutopilotState{};
    // The fresh state above also wiped the gains, which live in the same struct, so they must be
    // loaded before the step.
    SetAutopilotGains(a);
    a.pitch = 0;
    a.aoa = 0;
    a.bank = 0;
    a.stickPitch = 0;
    a.stickRoll = 0;
    a.rollCommand = 100;
    a.pitchCommand = 100;
    AutopilotStep(5, a);
    // Five ticks at 6 each take the roll command from 100 to 70; at 2 each the pitch command goes
    // from 100 to 90.
    EXPECT_EQ(a.rollCommand, 70);
    EXPECT_EQ(a.pitchCommand, 90);
    AutopilotStep(0, a);  // no time: nothing moves
    EXPECT_EQ(a.rollCommand, 70);
}

TEST_F(FlightSystemsTest, SpeedHoldBoostsOnlyWhenAllowedAndTimeIsLeft) {
    struct Row { int32_t mode; int32_t ticksLeft; int32_t boost; };
    // Bit 32 in the mode permits the boost. The rows remove first the permission and then the
    // remaining time, and each alone must keep the boost off.
    for (Row r : {Row{9, 100, 0}, Row{9 | 32, 100, 1}, Row{9 | 32, 0, 0}}) {
        Aircraft& a = rig.InAir(2, 1000 * 128, 4000);
        a.autopilotMode = r.mode;
        a.aiManeuver = 9000;
        // The lever is already at full, so the boost is what is left for gaining speed.
        a.throttleLever = 200;
        a.boostTicksLeft = r.ticksLeft;
        a.boostOn = 0;
        AutopilotStep(1, a);
        EXPECT_EQ(a.throttleLever, 200);
        EXPECT_EQ(a.boostOn, r.boost) << r.mode << " " << r.ticksLeft;
    }
}

TEST_F(FlightSystemsTest, GroundVehiclesGetTheirOwnGainsAndScales) {
    Aircraft& a = rig.OnGround(30);
    ResetAutopilot(a);
    EXPECT_EQ(a.autopilotState.bankP, 62);
    EXPECT_EQ(a.autopilotState.bankD, 70);
    EXPECT_EQ(a.controlScaleA, 0);
    EXPECT_EQ(a.controlScaleB, 600);
    Aircraft& p = rig.OnGround(2);
    // No ResetAutopilot call is needed here: placing the aircraft already loads its gains.
    EXPECT_EQ(p.autopilotState.bankP, 125);
    EXPECT_EQ(p.controlScaleA, 150);
}

// ---- other players' aircraft ------------------------------------------------------------

class RemoteSlotsTest : public FlightSystemsTest {
protected:
    // Makes a slot live and up to date as of the rig's clock, with normal updates. Position,
    // velocity and corrections keep their values, so a test must set those it depends on.
    PlayerSlot& Slot(int i) {
        PlayerSlot& s = g_PlayerSlots[i];
        s.active = 1;
        s.flags = 0;
        s.recordKind = 0;
        s.correctionPeriod = 60;
        s.lastUpdate = rig.now;
        s.lastAdvanceTick = static_cast<int32_t>(rig.now);
        return s;
    }
};

TEST_F(RemoteSlotsTest, ASlotSilentFor600TicksStopsAndIsStale) {
    PlayerSlot& s = Slot(3);
    s.velocityX = 600;
    g_gameTick = rig.now + 600;
    UpdateRemoteAircraft();
    // Velocity is per second and time is in ticks: 600 * 600 / 60 = 6000. At exactly 600 ticks of
    // silence the slot still moves.
    EXPECT_EQ(s.x, 6000);
    EXPECT_EQ(s.active, 1);
    g_gameTick = rig.now + 601;
    UpdateRemoteAircraft();
    EXPECT_EQ(s.active, 0);
    EXPECT_TRUE(s.flags & kSlotNoState);
    const int32_t x = s.x;
    g_gameTick = rig.now + 700;
    UpdateRemoteAircraft();
    // Compared with the position saved after the timeout, since a stopped slot must hold its last
    // place.
    EXPECT_EQ(s.x, x);
}

TEST_F(RemoteSlotsTest, IntervalsOfZeroOrAbove210FreezeTheSlot) {
    // 0 and 211 lie just outside the accepted interval and 210 is its upper edge, the one case
    // that may move.
    for (int32_t period : {0, 211, 210}) {
        PlayerSlot& s = Slot(2);
        s.x = 0;
        s.carryX = 0;
        s.velocityX = 100;
        s.correctionPeriod = period;
        ExtrapolateMotion(2, 30);
        EXPECT_EQ(s.x != 0, period == 210) << period;
    }
}

TEST_F(RemoteSlotsTest, CorrectionsNeverOvershoot) {
    PlayerSlot& s = Slot(1);
    s.velocityX = 0;
    s.corrX = 50;       // 50 units spread over 12 ticks (fast updates)
    s.corrLeftX = 50;
    s.corrHeading = 300;
    // Spread over 12 ticks, 300 makes 25 a tick, so the remaining 100 is used up after 4 ticks.
    // The heading must then stop at 100 and not run on to 300.
    s.corrLeftHeading = 100;  // less left than the rate would give
    s.flags = kSlotFastUpdates;
    // 40 ticks go well beyond the 12 of the correction, so a rate that kept being applied would
    // show in the checks.
    for (int t = 1; t <= 40; ++t) AdvanceRemoteAircraft(1, rig.now + t, 0);
    EXPECT_EQ(s.x, 50);
    EXPECT_EQ(s.corrLeftX, 0);
    EXPECT_EQ(s.heading, 100);
    EXPECT_EQ(s.corrLeftHeading, 0);
}

TEST_F(RemoteSlotsTest, TheFollowedSlotDrivesTheCurrentAircraft) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    PlayerSlot& s = Slot(6);
    // The slot's position is fine (world x 16), as the state records give it.
    s.x = 1000 * 16;
    // The extra 5 is less than one world unit. It must survive in fineY while posY drops it: 32005
    // / 16 gives 2000.
    s.y = 2000 * 16 + 5;
    s.z = 300 * 16;
    s.heading = 450;
    s.velocityX = 60 * 16;
    g_followPlayerSlot = 6;
    g_pCurAircraft = &a;
    // One second at 60 world units a second moves x from 1000 to 1060. Because slot 6 is being
    // followed, the result is also written to the aircraft behind g_pCurAircraft.
    ExtrapolateMotion(6, 60);
    // A global, so it is reset before other tests extrapolate the same slot.
    g_followPlayerSlot = -1;
    EXPECT_EQ(a.posX, 1060);
    EXPECT_EQ(a.fineX, 1060 * 16);
    EXPECT_EQ(a.posY, 2000);
    EXPECT_EQ(a.fineY, 2000 * 16 + 5);
    EXPECT_EQ(a.altitudeCoarse, 300);
    // One world unit is 312 / 4 = 78 steps of 1/128 m, so 300 units make 23400.
    EXPECT_EQ(a.altitude, (300 * 312) >> 2);
    EXPECT_EQ(a.heading, 450);
}

// ---- readouts ---------------------------------------------------------------------------

TEST_F(FlightSystemsTest, GaugesRedrawOnlyPastTheirThresholds) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    // The forced update draws every gauge once and so makes the present values the reference for
    // the thresholds below.
    g_readoutsForce = 1;
    UpdateInstrumentReadouts(a);
    EXPECT_EQ(g_readoutsForce, 0);
    struct Row { int gauge; int16_t Aircraft::*field; int16_t small, big; };
    // small is the largest change that must stay undrawn and big the smallest that must be drawn,
    // so each pair pins its threshold exactly.
    const Row rows[] = {{3, &Aircraft::climbRate, 8, 9}, {1, &Aircraft::speedShown, 16, 17},
                        {2, &Aircraft::heading, 4, 5}, {14, &Aircraft::gLoad, 1, 2},
                        {17, &Aircraft::engineRpm, 50, 51}};
    for (const Row& r : rows) {
        const int16_t base = a.*r.field;
        rig.hooks.calls.clear();
        a.*r.field = static_cast<int16_t>(base + r.small);
        UpdateInstrumentReadouts(a);
        // The space after the number keeps gauge 1 from matching the calls of gauges 14 or 17.
        EXPECT_EQ(rig.hooks.CountOf("gauge " + std::to_string(r.gauge) + " "), 0) << r.gauge;
        // Counted from base again, because the undrawn change must not move the reference. Had the
        // climb rate's step of 8 been stored as shown, base + 9 would be a change of 1 and nothing
        // would be drawn.
        a.*r.field = static_cast<int16_t>(base + r.big);
        UpdateInstrumentReadouts(a);
        EXPECT_EQ(rig.hooks.CountOf("gauge " + std::to_string(r.gauge) + " "), 1) << r.gauge;
    }
    // Any change of the ammunition redraws; the coarse altitude follows for every aircraft.
    rig.hooks.calls.clear();
    a.ammoRounds = static_cast<int16_t>(a.ammoRounds - 1);
    UpdateInstrumentReadouts(a);
    EXPECT_EQ(rig.hooks.CountOf("gauge 5 "), 1);
    Aircraft& other = rig.InAir(2, 777 * 128, 6000, 200, 7);
    other.altitude = 31200;
    UpdateInstrumentReadouts(other);
    // 31200 / 78 = 400.
    EXPECT_EQ(other.altitudeCoarse, 400);
}

TEST_F(FlightSystemsTest, ForcedReadoutsRedrawEveryGaugeOnce) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 6000);
    UpdateInstrumentReadouts(a);
    rig.hooks.calls.clear();
    g_readoutsForce = 1;
    UpdateInstrumentReadouts(a);
    for (int gauge : {0, 1, 17, 2, 3, 4, 7, 14, 5, 6, 16, 13, 18, 19, 11, 10, 8})
        EXPECT_GE(rig.hooks.CountOf("gauge " + std::to_string(gauge) + " "), 1) << gauge;
    rig.hooks.calls.clear();
    UpdateInstrumentReadouts(a);
    // The forced pass has to clear its flag and store all shown values, or this second pass would
    // draw again.
    EXPECT_EQ(rig.hooks.CountOf("gauge "), 0);
}

// ---- determinism ------------------------------------------------------------------------

// A scripted flight: take-off, climb on the autopilot, turns, a stall, a landing run.
std::vector<uint8_t> FlyScript(FlightRig& rig) {
    // Both runs must start from the same state; anything carried over from the first flight would
    // appear as a difference.
    rig.NewFlight();
    Aircraft& a = rig.OnGround(36);
    FlightRig::StartEngines(a);
    a.throttleLever = 200;
    std::vector<uint8_t> trace;
    for (int t = 0; t < 60 * 120; ++t) {
        a.stickPitch = static_cast<int16_t>(a.airspeed > 3500 ? 40 : 0);
        a.stickRoll = static_cast<int16_t>((t / 600) % 2 ? 60 : -60);
        // Steps through -20, 0 and 20, changing every 300 ticks, while the roll reverses every
        // 600, so the controls meet in different combinations.
        a.rudder = static_cast<int16_t>((t / 300) % 3 - 1) * 20;
        if (t == 60 * 90) a.throttleLever = 0;
        rig.Step(a, 1);
        if (t % 60 == 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(&a);
            // Takes the raw bytes of everything before weaponState once a second, padding
            // included. A member added in that part joins the comparison by itself; one placed
            // after it does not.
            trace.insert(trace.end(), bytes, bytes + offsetof(Aircraft, weaponState));
        }
    }
    return trace;
}

TEST_F(FlightSystemsTest, TheSameScriptedFlightTwiceIsBitIdentical) {
    const std::vector<uint8_t> first = FlyScript(rig);
    const std::vector<uint8_t> second = FlyScript(rig);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_TRUE(first == second);
    // Guards against two identical traces of an aircraft that did not end up above height 0.
    EXPECT_GT(g_aircraft[0]->altitude, 0);
}

}  // namespace

namespace {

// Lets a test choose which start-up step fails. The part states report through their return value;
// the pilot programs return nothing and report through the global error state, so both ways are
// covered.
struct StartupHooks : RecordingFlightHooks {
    bool partsOk = true;
    int32_t pilotStatus = kStatusOk;
    bool AllocPartStates() override { return partsOk; }
    void LoadPilotPrograms() override {
        if (pilotStatus != kStatusOk) SetErrorState(pilotStatus, 9999);
    }
};

TEST(FlightStartup, LoadFlightDataStopsAtTheFirstFailure) {
    FlightRig rig;
    // Declared after the rig and therefore destroyed before it, which is why the hooks are taken
    // out at the end of the test.
    StartupHooks hooks;
    SetFlightHooks(&hooks);
    ClearErrorState();
    EXPECT_EQ(LoadFlightData(), 0);
    EXPECT_EQ(g_StartupStatus, kStatusOk);
    EXPECT_EQ(g_pOwnAircraft, g_aircraft[0]);
    EXPECT_EQ(g_numAircraft, 0);
    hooks.partsOk = false;
    // The error state is global, so it is cleared before each load; otherwise the previous failure
    // could be taken for a new one.
    ClearErrorState();
    EXPECT_NE(LoadFlightData(), 0);
    EXPECT_EQ(g_StartupStatus, kStatusFatal);
    EXPECT_EQ(g_StartupMessageId, 5477);
    hooks.partsOk = true;
    hooks.pilotStatus = kStatusFatal;
    ClearErrorState();
    EXPECT_NE(LoadFlightData(), 0);
    // 9999 is the number set by the hook, which shows that the loader passes a failing step's own
    // message on unchanged.
    EXPECT_EQ(g_StartupMessageId, 9999);
    ClearErrorState();
    SetFlightHooks(nullptr);
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the engine and gear tests a suite name of their own.
class EnginesAndGearTest : public FlightSystemsTest {};

TEST_F(EnginesAndGearTest, StopAllEnginesMarksEveryEngineDeadEvenWhenNoneRuns) {
    Aircraft& a = rig.OnGround(10);  // four engines, none running
    StopAllEngines(a);
    // One bit per engine, so four engines give 0xF.
    EXPECT_EQ(a.enginesDead, 0xF);
    EXPECT_EQ(a.enginesRunning, 0);
    Aircraft& b = rig.InAir(10, 1000 * 128, 5000);
    rig.hooks.calls.clear();
    StopAllEngines(b);
    EXPECT_EQ(b.enginesDead, 0xF);
    EXPECT_EQ(b.throttleSetting, 0);
    EXPECT_TRUE(rig.hooks.Has("state record"));
}

TEST_F(EnginesAndGearTest, AMovingRetractableGearReversesAtOnce) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 4000);  // gear kind 1, gear up
    a.gearState = 0;
    ToggleGear(2, a);
    // Bit 0x1 means moving and bit 0x2 down. Lowering goes 0, 1, 2 and raising starts at 3; the
    // value 4 stands for a wrecked gear.
    EXPECT_EQ(a.gearState, 0x1);
    EXPECT_EQ(a.gearDirection, 2);
    ToggleGear(1, a);  // reverse while moving: the down bit flips now
    EXPECT_EQ(a.gearState, 0x3);
    EXPECT_EQ(a.gearDirection, 0);
}

TEST_F(EnginesAndGearTest, AFixedKindGearWillNotLowerAboveItsPressureAndWrecksWhenDown) {
    const PlaneData& t = *GetPlaneData(40);  // gear kind 0
    Aircraft& a = rig.InAir(40, 1000 * 128, t.topSpeed);
    a.gearState = 0;
    // One above the limit refuses the request; the limit itself, tried next, still allows it.
    a.dynPressure = t.gearMaxPressure + 1;
    ToggleGear(2, a);
    EXPECT_EQ(a.gearState, 0);
    EXPECT_TRUE(Said("Gear won't move"));
    a.dynPressure = t.gearMaxPressure;
    ToggleGear(2, a);
    EXPECT_EQ(a.gearState, 0x1);
    // Down and too fast: wrecked.
    a.gearState = 2;
    ComputePlaneForces(++rig.now, 1, a);
    // The step works out the pressure afresh from the flight at top speed, replacing the value set
    // by hand. The assertion makes sure that this really exceeded the limit, so the wreck has its
    // intended cause.
    ASSERT_GT(a.dynPressure, t.gearMaxPressure);
    EXPECT_EQ(a.gearState, 4);
    EXPECT_TRUE(Said("Gear wrecked!"));
    ToggleGear(1, a);  // a wrecked gear does not move
    EXPECT_EQ(a.gearState, 4);
}

// A retractable gear torn off by the air load sounds as wrecked, not as locking down.
TEST_F(EnginesAndGearTest, AWreckedRetractableGearSoundsWrecked) {
    const PlaneData& t = *GetPlaneData(2);
    Aircraft& a = rig.InAir(2, 1000 * 128, t.topSpeed);
    ASSERT_NE(a.handling & kHandlingRetractGear, 0);
    a.gearState = 2;
    rig.hooks.record = true;
    ComputePlaneForces(++rig.now, 1, a);
    ASSERT_GT(a.dynPressure, t.gearMaxPressure);
    ASSERT_EQ(a.gearState, 4);
    // Builds the text under which the recording hooks note a sound, with the enum as its number.
    const auto sound = [](FlightSound s) { return "sound " + std::to_string(static_cast<int>(s)) + " 0"; };
    EXPECT_TRUE(rig.hooks.Has(sound(FlightSound::GearWrecked)));
    EXPECT_FALSE(rig.hooks.Has(sound(FlightSound::GearLock)));
}

TEST_F(EnginesAndGearTest, AComputerIgnoresARequestForTheGearItHas) {
    // Slot 3 belongs to a computer. Asking for the down position it already has must not start a
    // movement, while the opposite request does.
    Aircraft& a = rig.InAir(2, 1000 * 128, 4000, 200, 3);
    a.gearState = 2;
    ToggleGear(2, a);
    EXPECT_EQ(a.gearState, 2);
    ToggleGear(1, a);
    EXPECT_EQ(a.gearState, 3);
}

TEST_F(EnginesAndGearTest, TheGearMovementEndsAfterItsCycle) {
    const PlaneData& t = *GetPlaneData(2);
    Aircraft& a = rig.InAir(2, 1000 * 128, 4000);
    a.gearState = 0;
    ToggleGear(2, a);
    // Runs one tick less than the cycle, so the next call is the one that completes it. Speed and
    // height are put back each tick to keep the free flight from drifting while the gear moves.
    for (int i = 0; i < t.gearCycleTicks - 1; ++i) {
        a.airspeed = 4000;
        a.altitude = 1000 * 128;
        ComputePlaneForces(++rig.now, 1, a);
    }
    EXPECT_EQ(a.gearState, 0x1);
    ComputePlaneForces(++rig.now, 1, a);
    EXPECT_EQ(a.gearState, 0x2);
    EXPECT_EQ(a.wheelHeight, a.gearHeight);
}

TEST_F(EnginesAndGearTest, DebrisTakesTheColourOfTheType) {
    struct Row { int type, colour; };
    for (Row r : {Row{3, 87}, Row{6, 71}, Row{7, 71}, Row{8, 55}, Row{10, 55}, Row{11, 39},
                  Row{18, 119}, Row{61, 87}}) {
        Aircraft& a = rig.InAir(r.type, 1000 * 128, 5000);
        rig.hooks.calls.clear();
        SpawnAircraftDebris(a);
        ASSERT_EQ(rig.hooks.CountOf("debris "), 1) << r.type;
        // The assertion before this guarantees that the list is not empty. The colour is the last
        // word of the recorded call, so the text after the final space is compared.
        const std::string& call = rig.hooks.calls.back();
        EXPECT_EQ(call.substr(call.rfind(' ') + 1), std::to_string(r.colour)) << r.type << ": " << call;
    }
}

TEST_F(EnginesAndGearTest, ADamageStateSetsFactorsFailuresAndSmoke) {
    Aircraft& a = rig.InAir(10, 1000 * 128, 5000);
    // Engines are counted from 0, so index 2 is bit 0x4 in the masks and "Engine 3" in the
    // message.
    a.hitEngine = 2;
    a.hitPoints = 60;
    rig.hooks.calls.clear();
    ApplyAircraftDamage(15, 6, 3, 2, 40, 0x1 | 0x2 | 0x8, a);
    EXPECT_TRUE(a.flags & kAircraftDamaged);
    EXPECT_EQ(a.gearState, 4);
    EXPECT_EQ(a.flapsStuck, 1);
    EXPECT_EQ(a.engineHealth[1], 0);    // flag 0x8: engine 1 fails
    EXPECT_EQ(a.engineDamage[1], 1);
    EXPECT_EQ(a.engineDamage[2], 40);   // the hit engine takes the damage
    EXPECT_EQ(a.engineFactor, 1024);
    // Factors are in 1/1024 and the levels run to 15: level 15 gives the full 1024, 6 gives 409
    // and 3 gives 204, fractions dropped.
    EXPECT_EQ(a.propFactorDamage, 6 * 1024 / 15);
    EXPECT_EQ(a.controlFactor, 3 * 1024 / 15);
    EXPECT_EQ(a.fuelLeak, 1000);
    EXPECT_EQ(a.smoking, 1);
    EXPECT_EQ(a.hitPointsSeen, 60);
    EXPECT_EQ(rig.hooks.CountOf("debris "), 1);  // the player's aircraft was hit hard
    // The damaged engine runs down and stops.
    for (int i = 0; i < 600 && (a.enginesRunning & 0x4); ++i) {
        a.altitude = 1000 * 128;
        a.airspeed = 5000;
        ComputePlaneForces(++rig.now, 1, a);
    }
    EXPECT_FALSE(a.enginesRunning & 0x4);
    EXPECT_TRUE(a.enginesDead & 0x4);
    EXPECT_TRUE(Said("Engine 3 stalls!"));
}

}  // namespace
