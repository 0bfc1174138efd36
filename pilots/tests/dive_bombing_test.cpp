// Dive bombers flown through the flight model and the weapons by the authored programs:
// what the attack achieves (bombs on the target, everybody back out of the dive and on the
// way home), not how the programs get there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "pilots/ai_group.h"
#include "pilots/scenario_groups.h"
#include "pilots/scenario_scores.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"

namespace {

// A flight of three of `type` flown by pilots of `skill`, each with `bombs` of the plan,
// on a route at `height` to the target.
struct DiveCase {
    const char* what;
    int type;
    int skill;
    int bombs;
    int height = 3000;  // m, the route's height to the target
};

void PrintTo(const DiveCase& c, std::ostream* os) { *os << c.what << ", skill " << c.skill; }

class DiveBombing : public FlightFixture, public ::testing::WithParamInterface<DiveCase> {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        country = UseHomeField();
        // Open ground: the bombs' fall is followed to the ground itself (a probe of the
        // world would report its midpoint).
        hooks.groundObject = 0;
    }

    int country = 0;
};

int SignedPitch(int16_t pitch) { return pitch > 1800 ? pitch - 3600 : pitch; }

}  // namespace

// A flight of three dive bombers flies its route onto a dive-attack waypoint:
// every aircraft tips over into a steep dive on the target, lets go of its bombs, pulls out
// well above the ground, and the flight goes out low to the end of its route and turns for
// home.
TEST_P(DiveBombing, AFlightDivesOnItsTargetAndTurnsForHome) {
    const DiveCase& c = GetParam();
    constexpr int32_t kTargetX = 40000, kTargetY = 3000, kTargetObject = 815;
    GroupWaypoint wps[3];
    wps[1] = {kTargetX, kTargetY, c.height * 128, 0, 2, 1, 0};  // the target: a dive attack
    wps[2] = {90000, 20000, 1000 * 128, 0, 0, 0, 0};        // out low, the last of the route: then home
    int32_t lines[2][kTargetLineWords] = {};
    lines[0][1] = kTargetObject;
    lines[0][6] = kTargetX;
    lines[0][7] = kTargetY;
    ScoreAttackingFlight(3, {0, 2, 0});

    // The programs a mission gives a flight of this type.
    const ScenarioDrivers drivers = ChooseScenarioDrivers(GetPlaneCapabilities(c.type), 0, false);
    AIGroupSpec spec = InAir(FlightSpec(0, country, c.type, 3, wps, c.skill), -10000, 0, c.height * 128, 75 * 64);
    spec.groupDriver = drivers.group;
    spec.memberDriver = drivers.member;
    spec.targetLines = lines;
    spec.bombs = c.bombs;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 3u);
    for (Aircraft* a : planes) ASSERT_EQ(a->ordnanceCount, c.bombs);

    std::vector<int> steepest(planes.size(), 0);            // tenths of a degree, negative down
    std::vector<int32_t> lowest(planes.size(), INT32_MAX);  // 1/128 m, near the target
    // Flown until the flight, past the end of its route, has come 20000 units closer to its
    // field (the way home; the landing is not part of this).
    int32_t fromFieldAtRouteEnd = -1;
    bool homeward = false;
    for (int t = 0; t < 60 * 60 * 20 && !homeward; ++t) {
        Tick();
        for (size_t i = 0; i < planes.size(); ++i) {
            const Aircraft& a = *planes[i];
            if (!(a.flags & kAircraftInUse)) continue;
            steepest[i] = std::min(steepest[i], SignedPitch(a.pitch));
            if (Horizontal(a, kTargetX, kTargetY) < 15000) lowest[i] = std::min(lowest[i], a.altitude);
        }
        const Aircraft& lead = *planes[0];
        if (t % 60 == 0 && (lead.flags & kAircraftInUse)) {
            if (fromFieldAtRouteEnd < 0 && Horizontal(lead, wps[2].x, wps[2].y) < 4000)
                fromFieldAtRouteEnd = Horizontal(lead, 0, 0);
            homeward = fromFieldAtRouteEnd >= 0 && Horizontal(lead, 0, 0) < fromFieldAtRouteEnd - 20000;
        }
    }
    EXPECT_TRUE(homeward) << "the flight did not fly its route and turn for home";
    for (size_t i = 0; i < planes.size(); ++i) {
        SCOPED_TRACE(i);
        const Aircraft& a = *planes[i];
        EXPECT_TRUE(a.flags & kAircraftInUse) << "flew into the ground or came apart";
        EXPECT_FALSE(hooks.ended.count(a.slot));
        EXPECT_LT(steepest[i], -500) << "no steep dive";
        EXPECT_GT(lowest[i], 200 * 128) << "pulled out at " << lowest[i] / 128 << " m";
        EXPECT_EQ(a.ordnanceCount, 0);
        EXPECT_EQ(a.bombsDropped, c.bombs);
    }
    // The bombs on the target: each within 150 m of it, and scored on it.
    ASSERT_EQ(weaponHooks.impacts.size(), planes.size() * static_cast<size_t>(c.bombs));
    for (const auto& hit : weaponHooks.impacts) {
        const double miss = std::hypot(double(hit.x - kTargetX), double(hit.y - kTargetY)) * 0.6096;
        EXPECT_LT(miss, 150.0) << "slot " << hit.slot << " missed by " << miss << " m";
    }
    EXPECT_EQ(g_scoreBlocks[0][0].impact[0].count, static_cast<int>(weaponHooks.impacts.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Types, DiveBombing,
    ::testing::Values(DiveCase{"Ju 87 B", 50, 0, 1}, DiveCase{"Ju 87 B", 50, 1, 1}, DiveCase{"Ju 87 B", 50, 2, 1},
                      DiveCase{"Ju 87 B", 50, 3, 1}, DiveCase{"D3A1 Val", 58, 1, 1},
                      DiveCase{"P-51D with two bombs", 2, 0, 2}, DiveCase{"Ju 87 B from 2000 m", 50, 1, 1, 2000},
                      DiveCase{"Ju 87 B from 4500 m", 50, 1, 1, 4500}),
    [](const ::testing::TestParamInfo<DiveCase>& info) { return std::to_string(info.index); });
