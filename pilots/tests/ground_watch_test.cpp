// The computer pilots' watch on the ground under them, flown through the flight model: a
// pilot in a dive too low to fly it out pulls out above the ground, whatever his program
// steers at; one let down on purpose is left to his program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/pilot_common.h"
#include "pilots/pilot_steering.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

namespace {

class GroundWatch : public FlightFixture {
protected:
    // A fighter of `type` alone on a route at `metres`, put into a dive: `speed` m/s along a
    // path `dive` degrees below the horizon, banked `bank` degrees.
    Aircraft& Diving(int type, double metres, double speed, int dive, int bank, int skill = 2) {
        FreeAllAIGroups();
        rig.NewFlight(1000);
        g_gameTick = rig.now;
        rig.OnGround(2, 0);
        hooks.ended.clear();
        SetRandomSeed(7);
        const int32_t altitude = static_cast<int32_t>(metres * 128);
        AIGroup* g = AirborneFlight(1, 1, type, 1, skill, 0, 30000, 0, 90000, 30000, 3, altitude,
                                    static_cast<int32_t>(speed * 64));
        Aircraft& a = *g->members->aircraft;
        a.pitch = static_cast<int16_t>(3600 - dive * 10);
        a.bank = static_cast<int16_t>(bank * 10);
        SinCosTenths(a.bank, &a.sinBank, &a.cosBank);
        BuildOrientation(a);
        for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
        a.climbRate = static_cast<int16_t>(-speed * std::sin(dive * M_PI / 180) * 64);
        return a;
    }
    // Flies `seconds`; the lowest height over the ground the aircraft reached (m) while it
    // was in the flight, and whether its sink was stopped.
    double Lowest(Aircraft& a, int seconds, bool* levelled) {
        double lowest = 1e9;
        *levelled = false;
        Fly(60 * seconds, [&] {
            if (!(a.flags & kAircraftInUse) || hooks.ended.count(a.slot)) return true;
            lowest = std::min(lowest, (a.altitude - a.floorAltitude) / 128.0);
            if (a.climbRate >= 0) *levelled = true;
            return false;
        });
        return lowest;
    }
};

// A fighter whose program steers it at a point on the ground ahead (as at an enemy flying
// lower than the ground lets it be followed): in a steep dive low down, rolled on its
// back in a dive, or a jet near the speed of sound whose ailerons and elevator have little
// bite left. Each pulls out above the ground, and the program has its steering back after.
// Without the watch three of the four flew into it.
TEST_F(GroundWatch, AFighterSteeredIntoTheGroundPullsOutAboveIt) {
    struct Case { int type; double metres, speed; int dive, bank; } cases[] = {
        {6, 900, 140, 45, 150},   // Bf 109 on its back
        {2, 1500, 180, 70, 20},   // nearly straight down
        {22, 2500, 270, 40, 0},   // F-86F
        {23, 3000, 260, 50, 160}, // MiG-15 on its back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100000 + c.metres);
        Aircraft& a = Diving(c.type, c.metres, c.speed, c.dive, c.bank);
        PilotData& p = *a.pilot;
        p.nextRun = 0x7fffffff;  // the program holds its goal
        p.floorAltitude = 150 * 128;  // as the fighters' program sets it
        bool levelled = false, pulled = false, givenBack = false, pulling = false;
        double lowest = 1e9;
        Fly(60 * 40, [&] {
            if (hooks.ended.count(a.slot)) return true;
            // What the watch left for this step: its pull (no steering to the goal), or the
            // program's own modes given back once the sink was stopped.
            const bool now = (a.autopilotMode & 16) == 0;
            givenBack = givenBack || (pulling && !now);
            pulling = now;
            pulled = pulled || now;
            if (now && a.climbRate >= 0) levelled = true;
            // The dives are the watch's: the bottom of each pull-out, and any dive it has yet
            // to take. A gentle let-down below the pilot's floor is his program's (it starts
            // the recovery below the floor at its next run, held off here).
            if (now || a.climbRate < -10 * 64) lowest = std::min(lowest, (a.altitude - a.floorAltitude) / 128.0);
            // The program's goal: the ground 600 m ahead along the track.
            p.goalX = a.posX + 1000 * a.cosHeading / 16384;
            p.goalY = a.posY + 1000 * a.sinHeading / 16384;
            p.goalZ = 0;
            a.autopilotMode = 1 | 2 | 4 | 16;
            return false;
        });
        EXPECT_EQ(hooks.ended.count(a.slot), 0u) << "left the flight, reason " << hooks.ended[a.slot];
        // Above the ground: its program dives at it again after each pull-out, each time
        // from lower down and along a shallower path.
        EXPECT_GT(lowest, 10.0);
        EXPECT_LT(lowest, 1e9) << "never dived";
        EXPECT_TRUE(pulled && levelled);
        EXPECT_TRUE(givenBack) << "the program's steering given back";
    }
}

// A dive bomber's dive is his program's: low and steep on his way to the release, the watch
// leaves the nose down where his program holds it (his program lets go and pulls out at
// its own height).
TEST_F(GroundWatch, ADiveBombersDiveIsLeftToHisProgram) {
    Aircraft& a = Diving(50, 350, 110, 70, 0);  // a Ju 87 on its target
    PilotData& p = *a.pilot;
    p.nextRun = 0x7fffffff;
    p.group->pilot->nextRun = 0x7fffffff;  // nor does his flight's program steer him
    p.floorAltitude = 150 * 128;
    p.signals |= kPilotDiveBombing;
    a.stickPitch = -700;  // as the dive's action sets it
    a.stickRoll = 0;
    a.autopilotMode = 0xb;
    ASSERT_GT(PullOutHeight(a) + 50, 350.0) << "a dive the watch would pull out of";
    int held = 0;
    Fly(90, [&] {
        held += a.stickPitch == -700 && a.autopilotMode == 0xb;
        return hooks.ended.count(a.slot) != 0;
    });
    EXPECT_EQ(held, 90) << "the watch took the dive over";
}

// The height a dive needs grows with the speed, the steepness of the path and the bank past
// the vertical; a gentle let-down (a landing's, a ditching's) or a climb needs none.
TEST_F(GroundWatch, ThePullOutHeightGrowsWithSpeedSteepnessAndBank) {
    Aircraft& a = rig.InAir(2, 1000 * 128, 100 * 64);
    auto need = [&](double speed, double sink, int bank) {
        a.airspeed = a.indicatedAirspeed = static_cast<int16_t>(speed * 64);
        a.climbRate = static_cast<int16_t>(-sink * 64);
        a.bank = static_cast<int16_t>(bank * 10);
        return PullOutHeight(a);
    };
    for (auto [speed, sink] : {std::pair{100.0, 0.0}, {100, -20}, {60, 4}, {100, 8}, {150, 9}})
        EXPECT_EQ(need(speed, sink, 0), 0.0) << speed << " m/s sinking " << sink;
    const double shallow = need(100, 20, 0), steep = need(100, 60, 0), fast = need(160, 96, 0);
    EXPECT_GT(shallow, 0.0);
    EXPECT_GT(steep, shallow);
    EXPECT_GT(fast, steep);
    EXPECT_GT(need(100, 60, 150), steep + 50) << "on its back the roll comes first";
    // A 60 m/s sink is lost over at least the stick's travel before the pull bites.
    EXPECT_GT(steep, 60.0);
}

// A pilot let down on purpose to a low run (his floor at 30 m, as a low-level attack's) is
// left to fly it down: the watch keeps a margin as small as the run's, and takes over only
// when his program would fly on into the ground (held here on an 8 degree path down).
TEST_F(GroundWatch, ALetDownToALowRunIsFlownDownToIt) {
    Aircraft& a = Diving(2, 150, 100, 8, 0);
    a.pilot->floorAltitude = 30 * 128;
    a.pilot->nextRun = 0x7fffffff;  // the program holds the let-down
    double firstPull = -1, lowest = 1e9;
    Fly(60 * 20, [&] {
        a.autopilotMode = 1 | 2;
        a.stickRoll = 0;
        if (firstPull < 0) a.stickPitch = -80;
        const double height = (a.altitude - a.floorAltitude) / 128.0;
        lowest = std::min(lowest, height);
        if (WatchTheGround(a) && firstPull < 0) firstPull = height;
        return hooks.ended.count(a.slot) != 0;
    });
    EXPECT_EQ(hooks.ended.count(a.slot), 0u);
    EXPECT_GT(firstPull, 0.0) << "never pulled";
    EXPECT_LT(firstPull, 45.0) << "pulled out of the let-down high above the run";
    EXPECT_GT(lowest, 5.0);
}

// A pilot whose program dives him straight at the ground from high up keeps his airframe
// whole: the Great War types (whose dive limits are low) and a Second World War fighter
// close the throttle and pull out before the dynamic pressure reaches the type's breaking
// point, and come back to level flight above the ground. Without the watch on the airframe
// the Camel and the Fokker broke up in the dive; a Camel on his back comes out whole too.
// A program that holds a fight's speed as well does not break them either.
TEST_F(GroundWatch, ADiveAtTheGroundKeepsTheAirframeWhole) {
    struct Case { int type; double metres, speed; int dive, bank; bool holdsSpeed; } cases[] = {
        {15, 2500, 55, 70, 0, false},    // Camel
        {17, 3000, 60, 80, 0, false},    // Fokker D.VII
        {36, 5000, 160, 70, 0, false},   // P-47D
        {15, 1500, 60, 75, 178, false},  // Camel on his back
        {17, 3000, 60, 80, 0, true},     // Fokker D.VII, his program holding full speed
        {15, 2500, 55, 70, 0, true},     // Camel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.bank + (c.holdsSpeed ? 100000 : 0));
        Aircraft& a = Diving(c.type, c.metres, c.speed, c.dive, c.bank);
        PilotData& p = *a.pilot;
        p.nextRun = 0x7fffffff;
        p.floorAltitude = 150 * 128;
        const PlaneData* t = GetPlaneData(c.type);
        ASSERT_NE(t, nullptr);
        int32_t most = 0;
        bool levelled = false;
        Fly(60 * 60, [&] {
            if (hooks.ended.count(a.slot)) return true;
            most = std::max(most, a.dynPressure);
            if (a.climbRate >= 0) levelled = true;
            // The program's goal: the ground 300 m ahead.
            p.goalX = a.posX + 500 * a.cosHeading / 16384;
            p.goalY = a.posY + 500 * a.sinHeading / 16384;
            p.goalZ = 0;
            a.autopilotMode = 1 | 2 | 4 | 16 | (c.holdsSpeed ? 8 : 0);
            if (c.holdsSpeed) a.aiManeuver = 200 * 64;
            return false;
        });
        EXPECT_EQ(hooks.ended.count(a.slot), 0u) << "left the flight, reason " << hooks.ended[a.slot];
        EXPECT_LT(most, t->maxDynPressure);
        EXPECT_TRUE(levelled);
    }
}

// On his back low down, a pilot in a steep dive pulls through the vertical at once; in a
// shallow one he rolls level before he pulls (pulling on his back would steepen it). A
// Fokker D.VII pushed over onto his back in a fight, nose near the vertical, rolls at a
// degree or two a second: waiting for the roll, his dive ran on until the airframe broke.
TEST_F(GroundWatch, OnHisBackInASteepDiveHePullsThrough) {
    struct Case { int type, dive, bank; bool pulls; } cases[] = {
        {17, 83, -179, true},  // Fokker D.VII, nearly straight down on his back
        {15, 70, 178, true},   // Camel
        {17, 35, -179, false}, // a shallow dive on his back: the roll first
        {17, 83, -20, true},   // right way up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dive * 1000 + c.bank);
        Aircraft& a = Diving(c.type, 120, 62, c.dive, c.bank);
        a.pilot->nextRun = 0x7fffffff;
        a.pilot->floorAltitude = 150 * 128;
        a.aoa = -35;  // pushed over
        ASSERT_GT(PullOutHeight(a) + 50, 120 - a.floorAltitude / 128.0) << "a dive the watch pulls out of";
        ASSERT_TRUE(WatchTheGround(a));
        const int32_t path = Wrap(a.pitch - a.aoa);
        if (c.pulls) EXPECT_EQ(a.stickPitch, 200) << "the nose up";
        else EXPECT_EQ(a.stickPitch, path) << "the path held while the wings come level";
        EXPECT_EQ(a.stickRoll, 0);
    }
}

// Diving too fast for the airframe, the throttle stays closed while his program holds a
// fight's speed: the speed hold, left on, opened it again the next step, and a Fokker D.VII
// pulling through from his back in a fight broke up at full throttle.
TEST_F(GroundWatch, TooFastTheThrottleStaysClosedWhateverTheSpeedHold) {
    Aircraft& a = Diving(17, 1500, 82, 70, 0);
    PilotData& p = *a.pilot;
    p.nextRun = 0x7fffffff;
    p.floorAltitude = 150 * 128;
    a.autopilotMode = 1 | 2 | 8 | 32;  // the fight's holds: full speed
    a.aiManeuver = 200 * 64;
    a.throttleLever = 200;
    const PlaneData* t = GetPlaneData(17);
    ASSERT_NE(t, nullptr);
    int fast = 0, least = 200;
    Fly(60 * 3, [&] {
        if (hooks.ended.count(a.slot)) return true;
        a.aiManeuver = 200 * 64;  // his program's order, each run
        // The engine's setting follows the lever a step at a time.
        if (a.climbRate < 0 && int64_t{a.dynPressure} * 100 > int64_t{t->maxDynPressure} * 60) {
            ++fast;
            least = std::min<int>(least, a.throttleSetting);
        }
        return false;
    });
    EXPECT_GT(fast, 120) << "a dive too fast for the airframe";
    EXPECT_LT(least, 100) << "the engine throttled back";
}

}  // namespace
