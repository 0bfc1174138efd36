// The landing circuit flown through the flight model with the authored programs: a jet that
// comes home too fast for its gear, and slow twin-engined types that must not stall in the
// flare. Each lands on the home field (at the origin, runway along +x).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pilots/ai_group.h"
#include "pilots/scenario_groups.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"

namespace {

class LandingCircuit : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        country = UseHomeField();
    }

    // One aircraft of `type` with its mission programs, in the air at (x, 0) flying along
    // +x at `altitude` (m) and `speed` (m/s), its one waypoint just ahead: from there it
    // goes home and lands.
    Aircraft* Fly(int type, int32_t x, int altitude, int speed) {
        GroupWaypoint wps[2];
        wps[1] = {x + 3000, 0, altitude * 128, 0, 0, 0, 0};
        AIGroupSpec spec = InAir(FlightSpec(0, country, type, 1, wps, 2), x, 0, altitude * 128, speed * 64, 0);
        const ScenarioDrivers d = ChooseScenarioDrivers(GetPlaneCapabilities(type), 0, false);
        spec.groupDriver = d.group;
        spec.memberDriver = d.member;
        AIGroup* g = CreateAIGroup(spec);
        if (!g) return nullptr;
        return Members(g).at(0);
    }

    struct Outcome {
        bool ended = false;
        int reason = -1;
        bool stalledLow = false;   // stalled below 30 m
        int lowestSpeed = INT_MAX; // indicated, 1/64 m/s, in the air below 30 m
        int gearAtTouchdown = -1;
        int speedAtTouchdown = 0;  // indicated, 1/64 m/s
        int goRounds = 0;          // times the circuit went back to its start
    };

    // Flies `a` for up to 25 minutes or until its flight ends.
    Outcome Watch(Aircraft* a) {
        Outcome o;
        const int slot = a->slot;
        const bool trace = std::getenv("LANDING_TRACE") != nullptr;
        int side = 0;
        for (int t = 0; t < 60 * 60 * 25 && !hooks.ended.count(slot); ++t) {
            Tick();
            if (!(a->flags & kAircraftInUse)) continue;
            const int32_t height = (a->altitude - a->terrainHeight) / 128;
            if (a->pilot) {
                if (side >= 1 && a->pilot->side == 0) ++o.goRounds;
                side = a->pilot->side;
            }
            if (!a->groundContact && height < 30) {
                o.stalledLow = o.stalledLow || a->stalled != 0;
                o.lowestSpeed = std::min<int>(o.lowestSpeed, a->indicatedAirspeed);
            }
            if (a->groundContact && o.gearAtTouchdown < 0) {
                o.gearAtTouchdown = a->gearState;
                o.speedAtTouchdown = a->indicatedAirspeed;
            }
            if (trace && t % 60 == 0)
                std::printf("%4d s: x %6d y %6d h %4d m, %4d km/h, throttle %3d, gear %d, side %d, goal %d %d %d%s\n",
                            t / 60, a->posX, a->posY, height, a->indicatedAirspeed * 9 / 160, a->throttleLever,
                            a->gearState, a->pilot ? a->pilot->side : -1, a->pilot ? a->pilot->goalX : 0,
                            a->pilot ? a->pilot->goalY : 0, a->pilot ? a->pilot->goalZ : 0,
                            a->stalled ? " stalled" : "");
        }
        o.ended = hooks.ended.count(slot) != 0;
        if (o.ended) o.reason = hooks.ended[slot];
        return o;
    }

    int country = 0;
};

// F-86A Sabre, a jet of the sample world's Korean missions.
constexpr int kSabre = 22;

}  // namespace

// A jet that comes home at 640 km/h slows down on the way to the circuit to below the speed
// at which it may lower its gear (it used to home and fly the circuit at 5/2 of its stall
// speed, too fast for the gear, and fly down to the runway with it up), lowers it in the
// circuit and lands on it at the first try. One that is still too fast on its way down to the
// runway (it came home close to the field) goes round and lands on the next circuit: it used
// to hit the runway with the gear up at 500 km/h.
TEST_F(LandingCircuit, AJetEnteringTheCircuitFastLowersItsGearAndLands) {
    const PlaneData* t = GetPlaneData(kSabre);
    ASSERT_NE(t, nullptr);
    struct Case { const char* what; int32_t startX; bool goesRound; } cases[] = {
        {"home from afar", -40000, false},
        {"home close to the field", -14000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.ended.clear();
        Aircraft* a = Fly(kSabre, c.startX, 600, 178);
        ASSERT_NE(a, nullptr);
        const Outcome o = Watch(a);
        ASSERT_TRUE(o.ended) << "still flying";
        EXPECT_EQ(o.reason, 0) << "did not land";
        EXPECT_EQ(o.gearAtTouchdown & 0x6, 2) << "touched down with the gear " << o.gearAtTouchdown;
        EXPECT_LT(o.speedAtTouchdown, t->stallSpeed * 2) << o.speedAtTouchdown * 9 / 160 << " km/h";
        if (c.goesRound) EXPECT_GE(o.goRounds, 1);
        else EXPECT_EQ(o.goRounds, 0);
        FreeAllAIGroups();
        a->flags = 0;
    }
}

// Slow twin-engined types fly the final at a speed above the stall down to the runway and
// land without stalling; they used to fly on past the last point of the circuit a few
// metres up, turn back for the field's centre behind them and stall in the turn.
TEST_F(LandingCircuit, SlowTypesFlareAndLandWithoutStalling) {
    // B-25J, A-26B.
    for (int type : {11, 12}) {
        SCOPED_TRACE("type " + std::to_string(type));
        hooks.ended.clear();
        Aircraft* a = Fly(type, -40000, 600, 80);
        ASSERT_NE(a, nullptr);
        const Outcome o = Watch(a);
        ASSERT_TRUE(o.ended) << "still flying";
        EXPECT_EQ(o.reason, 0) << "did not land";
        EXPECT_FALSE(o.stalledLow);
        const PlaneData* t = GetPlaneData(type);
        ASSERT_NE(t, nullptr);
        EXPECT_GT(o.lowestSpeed, t->stallSpeed * 9 / 10) << o.lowestSpeed * 9 / 160 << " km/h";
        FreeAllAIGroups();
        a->flags = 0;
    }
}
