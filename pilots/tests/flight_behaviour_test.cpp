// Whole flights of computer pilots through the flight model with the authored programs of
// data/drivers: what the flights achieve (places reached, bombs on target, aircraft down
// on the field), not how they get there.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "pilots/ai_group.h"
#include "pilots/crew_escape.h"
#include "core/game_random.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/scenario_groups.h"
#include "pilots/scenario_scores.h"
#include "sim/model/flight_globals.h"
#include "pilots/tests/flight_fixture.h"

namespace {

// Flights from and to the home field.
class FlightBehaviour : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        country = UseHomeField();
    }

    int country = 0;
};

}  // namespace

// Four fighters start on the field, take off, form up on their leader, fly the route and
// come back to land on the field they left.
TEST_F(FlightBehaviour, AFlightOfFourTakesOffFormsUpFliesTheRouteAndLands) {
    GroupWaypoint wps[3];
    // Out along the runway, a wide turn, and back past the field to its west: the way home
    // comes in along the runway.
    wps[1] = {60000, 20000, 900 * 128, 0, 0, 0, 0};
    wps[2] = {-40000, 20000, 900 * 128, 0, 0, 0, 0};
    AIGroup* g = CreateAIGroup(FlightSpec(0, country, 2, 4, wps, 2));
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> planes;
    for (PilotData* p = g->members; p; p = p->next) planes.push_back(p->aircraft);
    ASSERT_EQ(planes.size(), 4u);

    bool allAirborne = false, formedUp = false;
    int reached[3] = {0, 0, 0};
    Run(60 * 60 * 40, [&](int) {
        int airborne = 0;
        for (Aircraft* a : planes) airborne += (a->flags & kAircraftInUse) && !a->groundContact;
        if (airborne == 4) allAirborne = true;
        const Aircraft* lead = planes[0];
        if (allAirborne && (lead->flags & kAircraftInUse)) {
            int close = 0;
            for (Aircraft* a : planes) close += (a->flags & kAircraftInUse) && Horizontal(*a, lead->posX, lead->posY) < 1500;
            if (close == 4) formedUp = true;
        }
        for (int w = 1; w <= 2; ++w)
            if ((lead->flags & kAircraftInUse) && Horizontal(*lead, wps[w].x, wps[w].y) < 3000) reached[w] = 1;
    });
    EXPECT_TRUE(allAirborne);
    EXPECT_TRUE(formedUp);
    EXPECT_TRUE(reached[1]);
    EXPECT_TRUE(reached[2]);
    // Every aircraft ended its flight landed (reason 0) near the field.
    int landed = 0;
    for (Aircraft* a : planes)
        if (hooks.ended.count(a->slot) && hooks.ended[a->slot] == 0 && Horizontal(*a, 0, 0) < 8000) ++landed;
    EXPECT_EQ(landed, 4);
    // Down on the runway by the circuit (the landing report of a runway), none ditched.
    int reports = 0;
    for (const std::string& line : radio)
        for (const char* runway : {"Made it down okay.", "Ah!  Got her down just fine.", "On the rollout after touchdown.",
                                   "Clearing the active.", "Wheels on the ground.  See you in debrief."})
            reports += line == runway;
    EXPECT_EQ(reports, 4) << ::testing::PrintToString(radio);
}

// A flight of three level bombers in the air flies over its initial point onto the target,
// drops its bombs on it when the sight says so, and turns for home.
TEST_F(FlightBehaviour, ABomberFlightBombsItsTargetAndTurnsForHome) {
    constexpr int32_t kTargetX = 110000, kTargetY = 0, kTargetObject = 4711;
    GroupWaypoint wps[4];
    wps[1] = {60000, 0, 3000 * 128, 0, 1, 0, 0};         // the initial point
    wps[2] = {kTargetX, kTargetY, 3000 * 128, 0, 2, 0, 0};  // the target
    wps[3] = {190000, 25000, 3000 * 128, 0, 0, 0, 0};    // the last of the route: then home
    int32_t lines[2][kTargetLineWords] = {};
    lines[0][1] = kTargetObject;
    lines[0][6] = kTargetX;
    lines[0][7] = kTargetY;
    ScoreAttackingFlight(3, {0, 1, 2, 0});

    AIGroupSpec spec = BomberFlightSpec(0, country, wps);
    // Finger four: a box's stepped heights make close wingmen climb steeply for their
    // stations and stall (the steering's pitch near a station is an open fault).
    spec.formation = 0;
    spec.targetLines = lines;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> planes;
    int loaded = 0;
    for (PilotData* p = g->members; p; p = p->next) {
        planes.push_back(p->aircraft);
        p->aircraft->ordnanceCount = 6;
        loaded += 6;
    }
    bool routeFlown = false;
    int32_t fromFieldAtRouteEnd = 0;
    Run(60 * 60 * 30, [&](int) {
        const Aircraft* lead = planes[0];
        if (!routeFlown && Horizontal(*lead, wps[3].x, wps[3].y) < 4000) {
            routeFlown = true;
            fromFieldAtRouteEnd = Horizontal(*lead, 0, 0);
        }
    });
    int dropped = 0;
    for (Aircraft* a : planes) dropped += a->bombsDropped;
    EXPECT_EQ(dropped, loaded);
    const ScoreBlock& b = g_scoreBlocks[0][0];
    EXPECT_GE(b.impact[0].count, loaded * 3 / 4);  // the bombs on the target
    EXPECT_TRUE(routeFlown);
    // Then home: the flight has turned back and closes on its field.
    EXPECT_LT(Horizontal(*planes[0], 0, 0), fromFieldAtRouteEnd - 20000);
    EXPECT_NE(std::find(radio.begin(), radio.end(), "Release bombs!"), radio.end());
}

// Three bombers under an escort of two fighters fly onto their target while two enemy
// fighters come at them: the bombs still fall on the target, the enemy gets shots off, and
// the bombers turn for home.
TEST_F(FlightBehaviour, AnEscortedBomberFlightBombsWhileEnemyFightersAttack) {
    constexpr int32_t kTargetX = 110000, kTargetY = 0, kTargetObject = 4711;
    SetRandomSeed(5);
    GroupWaypoint wps[4];
    wps[1] = {60000, 0, 3000 * 128, 0, 1, 0, 0};
    wps[2] = {kTargetX, kTargetY, 3000 * 128, 0, 2, 0, 0};
    wps[3] = {190000, 25000, 3000 * 128, 0, 0, 0, 0};
    int32_t lines[2][kTargetLineWords] = {};
    lines[0][1] = kTargetObject;
    lines[0][6] = kTargetX;
    lines[0][7] = kTargetY;
    ScoreAttackingFlight(3, {0, 1, 2, 0});
    AIGroupSpec bombers = BomberFlightSpec(0, country, wps);
    bombers.targetLines = lines;
    AIGroup* g = CreateAIGroup(bombers);
    ASSERT_NE(g, nullptr);
    // The escort starts behind the bombers, joins them at once and lets go at the route's end.
    GroupWaypoint escortWps[3];
    escortWps[0] = {-3000, 0, 3200 * 128, 0, 0, 0, 0};
    escortWps[1] = {-1000, 0, 3200 * 128, 0, 4, 0, 0};  // begin escorting flight 0
    escortWps[2] = {190000, 25000, 3200 * 128, 0, 5, 0, 0};
    AIGroup* escorts = CreateAIGroup(InAir(FlightSpec(1, country, 2, 2, escortWps, 2), -3000, 0, 3200 * 128, 110 * 64));
    ASSERT_NE(escorts, nullptr);
    // The enemy comes from ahead of the target, on the bombers' course.
    GroupWaypoint enemyWps[2];
    enemyWps[0] = {100000, 8000, 3000 * 128, 0, 0, 0, 0};
    enemyWps[1] = {40000, 0, 3000 * 128, 0, 0, 0, 0};
    AIGroup* e = CreateAIGroup(InAir(FlightSpec(2, OtherSide(country), 6, 2, enemyWps, 2), 100000, 8000, 3000 * 128,
                                     120 * 64, 1800));
    ASSERT_NE(e, nullptr);
    std::vector<Aircraft*> planes, enemies;
    int loaded = 0;
    for (PilotData* p = g->members; p; p = p->next) {
        planes.push_back(p->aircraft);
        p->aircraft->ordnanceCount = 6;
        loaded += 6;
    }
    std::vector<int32_t> fullAmmo;
    for (PilotData* p = e->members; p; p = p->next) {
        enemies.push_back(p->aircraft);
        fullAmmo.push_back(p->aircraft->weaponState.ammunition);
    }
    bool routeFlown = false;
    int32_t fromFieldAtRouteEnd = 0;
    // Seconds of the first four minutes (until the enemy comes) with an escort fighter within
    // 5000 units of the bomber leader.
    int escortedSeconds = 0;
    Run(60 * 60 * 30, [&](int sec) {
        if (sec < 240) {
            for (PilotData* f = escorts->members; f; f = f->next) {
                if (f->aircraft && Horizontal(*f->aircraft, planes[0]->posX, planes[0]->posY) < 5000) {
                    ++escortedSeconds;
                    break;
                }
            }
        }
        for (const Aircraft* b : planes) {
            if (!routeFlown && (b->flags & kAircraftInUse) && Horizontal(*b, wps[3].x, wps[3].y) < 4000) {
                routeFlown = true;
                fromFieldAtRouteEnd = Horizontal(*b, 0, 0);
            }
        }
    });
    const ScoreBlock& b = g_scoreBlocks[0][0];
    EXPECT_GE(b.impact[0].count, loaded / 2);  // the bombs on the target
    EXPECT_NE(std::find(radio.begin(), radio.end(), "Release bombs!"), radio.end());
    EXPECT_TRUE(routeFlown);
    int nearer = 0;
    for (const Aircraft* p : planes)
        if ((p->flags & kAircraftInUse) && Horizontal(*p, 0, 0) < fromFieldAtRouteEnd - 20000) ++nearer;
    EXPECT_GE(nearer, 1) << "the bombers turned for home";
    int fired = 0;
    for (size_t i = 0; i < enemies.size(); ++i) fired += fullAmmo[i] - enemies[i]->weaponState.ammunition;
    EXPECT_GT(fired, 0) << "the enemy fighters attacked";
    EXPECT_GT(escortedSeconds, 160) << "the escort flew with the bombers";
}

// En route, one fighter of a pair is badly hit: he says so, leaves the flight and flies home
// to land while his leader flies on.
TEST_F(FlightBehaviour, ABadlyHitFighterWithdrawsAndGoesHome) {
    GroupWaypoint wps[3];
    wps[1] = {150000, 0, 1500 * 128, 0, 0, 0, 0};
    wps[2] = {300000, 0, 1500 * 128, 0, 0, 0, 0};
    AIGroup* g = CreateAIGroup(InAir(FlightSpec(0, country, 2, 2, wps), 30000, 0, 1500 * 128, 130 * 64));
    ASSERT_NE(g, nullptr);
    Aircraft* lead = g->members->aircraft;
    Aircraft* hit = g->members->next->aircraft;
    int32_t hitFromField = 0;
    Run(60 * 60 * 12, [&](int second) {
        if (second == 60) {
            hit->hitPoints = 30;  // on fire, below 42: time to go
            hitFromField = Horizontal(*hit, 0, 0);
        }
    });
    EXPECT_GT(lead->posX, 150000);  // the leader flew on
    EXPECT_TRUE(hit->pilot == nullptr || hit->pilot->group == nullptr || (hit->pilot->signals & kPilotWithdrawing));
    const bool landed = hooks.ended.count(hit->slot) && hooks.ended[hit->slot] == 0;
    EXPECT_TRUE(landed || Horizontal(*hit, 0, 0) < hitFromField / 2) << Horizontal(*hit, 0, 0) << " " << hitFromField;
    bool said = false;
    for (const std::string& line : radio)
        said = said || line.rfind("I'm on fire!", 0) == 0 || line.rfind("My crate's blowing smoke!", 0) == 0;
    EXPECT_TRUE(said) << ::testing::PrintToString(radio);
}

// A bomber shot up below its pilot's nerve high over the country: the pilot gives up the
// aircraft; the crew jumps (or he puts her down) and the bomber's flight ends.
TEST_F(FlightBehaviour, AShotUpBomberIsAbandoned) {
    std::vector<PilotPlayerRecord> records;
    SetPilotPlayerRecordSink([&](const PilotPlayerRecord& r) { records.push_back(r); });
    AIGroupSpec spec = InAir(FlightSpec(0, country, 10, 2, {}, 3), 0, 0, 3000 * 128, 90 * 64);
    spec.groupDriver = 32;
    spec.memberDriver = 31;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    records.clear();
    Aircraft* bomber = g->members->next->aircraft;
    const int slot = bomber->slot;
    bomber->hitPoints = 1;
    Run(60 * 60 * 5, [&](int) {});
    SetPilotPlayerRecordSink(nullptr);
    ASSERT_TRUE(hooks.ended.count(slot));
    const bool bailed = hooks.ended[slot] == -1;
    if (bailed) {
        EXPECT_FALSE(records.empty());  // the crew jumped
        const int type = g_aircraft[static_cast<size_t>(slot)]->type;
        EXPECT_TRUE(type == 19 || type == 20) << type;  // the pilot falls, then hangs under his chute
    } else {
        EXPECT_EQ(bomber->groundContact != 0 || !(bomber->flags & kAircraftInUse), true);
    }
    EXPECT_EQ(g->size, bailed ? 1 : g->size);
}

// Two fighter-bombers go in low on a target waypoint, drop on it and climb away unharmed.
TEST_F(FlightBehaviour, ALowLevelAttackDropsOnTheTargetAndClimbsAway) {
    constexpr int32_t kTargetX = 70000, kTargetY = 0;
    GroupWaypoint wps[3];
    // Attack, low level. The route comes down to the members' own altitude floor (150 m) by
    // the target; a route below it sends them into their floor recovery (a zoom climb) just
    // as the run starts, too close in to get the sight on again.
    wps[1] = {kTargetX, kTargetY, 150 * 128, 0, 2, 2, 0};
    wps[2] = {160000, 10000, 1000 * 128, 0, 0, 0, 0};
    int32_t lines[2][kTargetLineWords] = {};
    lines[0][1] = 77;
    lines[0][6] = kTargetX;
    lines[0][7] = kTargetY;
    ScoreAttackingFlight(2, {0, 2, 0});
    AIGroupSpec spec = InAir(FlightSpec(0, country, 2, 2, wps), 0, 0, 1000 * 128, 120 * 64);
    spec.targetLines = lines;
    spec.bombs = 2;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> planes;
    for (PilotData* p = g->members; p; p = p->next) planes.push_back(p->aircraft);
    int32_t lowest = INT32_MAX;
    Run(60 * 60 * 10, [&](int) {
        for (Aircraft* a : planes) lowest = std::min(lowest, a->altitudeCoarse);
    });
    for (Aircraft* a : planes) {
        EXPECT_TRUE(a->flags & kAircraftInUse);
        EXPECT_EQ(a->ordnanceCount, 0);
        EXPECT_GT(a->altitudeCoarse, 800);  // climbed away
    }
    EXPECT_GE(g_scoreBlocks[0][0].impact[0].count, 3);  // of four bombs
    EXPECT_LT(lowest, 400);                                // went in low (under 250 m)
}


// The player leads his own flight: the computer wingmen, started behind him, take up their
// stations on his aircraft and keep them.
TEST_F(FlightBehaviour, WingmenFormUpOnThePlayer) {
    Aircraft& own = rig.InAir(2, 1500 * 128, 130 * 64, 170, 0);
    own.country = static_cast<int16_t>(country);
    own.autopilotMode = 0xb;  // the player flies straight and level at 130 m/s
    own.aiManeuver = 130 * 64;
    AIGroupSpec spec = InAir(FlightSpec(0, country, 2, 3), -2500, 0, 1450 * 128, 130 * 64);
    spec.groupDriver = 42;
    spec.playerIndex = 0;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->leader, &own);
    std::vector<Aircraft*> wingmen;
    for (PilotData* p = g->members->next; p; p = p->next) wingmen.push_back(p->aircraft);
    int settled = 0;  // seconds in a row with both wingmen near their stations
    int best = 0;
    for (int t = 0; t < 60 * 60 * 6; ++t) {
        Tick(/*withPlayer=*/true);
        if (t % 60 == 0) {
            int near = 0;
            for (Aircraft* w : wingmen) near += Horizontal(*w, own.posX, own.posY) < 1200 && std::abs(w->altitudeCoarse - own.altitudeCoarse) < 300;
            settled = near == 2 ? settled + 1 : 0;
            best = std::max(best, settled);
        }
    }
    EXPECT_GE(best, 240);  // on station for four of the six minutes
    for (Aircraft* w : wingmen) EXPECT_TRUE(w->flags & kAircraftInUse);
}

// A column of three vehicles drives its route in convoy order and halts at its end.
TEST_F(FlightBehaviour, AVehicleColumnDrivesItsRouteAndHalts) {
    GroupWaypoint wps[3];
    wps[1] = {4000, 0, 0, 10 * 64, 0, 0, 0};
    wps[2] = {8000, 2000, 0, 10 * 64, 0, 0, 0};
    AIGroup* g = CreateAIGroup(ColumnSpec(0, country, wps));
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> column;
    for (PilotData* p = g->members; p; p = p->next) column.push_back(p->aircraft);
    Run(60 * 60 * 15, [&](int) {});
    for (Aircraft* a : column) {
        EXPECT_TRUE(a->flags & kAircraftInUse);
        EXPECT_LT(Horizontal(*a, wps[2].x, wps[2].y), 1500);
        EXPECT_LT(a->airspeed, 64);  // halted
    }
}

// A route with a hairpin turn no tighter than the flight can fly: the flight passes the
// turn's waypoint wide (the turn is wider than a waypoint's reach), goes on to the next one
// instead of circling the one it missed, and reaches the end of its route in good time.
TEST_F(FlightBehaviour, AFlightThatPassesAWaypointWideGoesOnToTheNext) {
    struct Case { const char* what; int type, size, groupDriver, memberDriver, speed; int32_t dx, dy; int bound; };
    const Case cases[] = {
        {"fighters", 2, 2, 4, 0, 130, -1000, 2600, 7 * 60},
        {"bombers", 10, 3, 32, 31, 90, -2000, 3000, 9 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeAllAIGroups();
        GroupWaypoint wps[4];
        wps[1] = {20000, 0, 1500 * 128, 0, 0, 0, 0};                 // straight ahead
        wps[2] = {20000 + c.dx, c.dy, 1500 * 128, 0, 0, 0, 0};       // back on the left, close by
        wps[3] = {c.dx - 10000, c.dy + 30000, 1500 * 128, 0, 0, 0, 0};
        AIGroupSpec spec = InAir(FlightSpec(0, country, c.type, c.size, wps, 2), 0, 0, 1500 * 128, c.speed * 64);
        spec.groupDriver = c.groupDriver;
        spec.memberDriver = c.memberDriver;
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        const Aircraft* lead = g->members->aircraft;
        int32_t nearestTurn = INT32_MAX;
        int endAt = -1;
        Run(c.bound * 60, [&](int sec) {
            nearestTurn = std::min(nearestTurn, Horizontal(*lead, wps[2].x, wps[2].y));
            if (Horizontal(*lead, wps[3].x, wps[3].y) < 3000) endAt = sec;
            return endAt >= 0;
        });
        EXPECT_LT(nearestTurn, 4000) << "flew by the turn's waypoint";
        EXPECT_GE(endAt, 0) << "never reached the end of the route (circling the turn?)";
    }
}

// A flight placed in the air at full power flies its route at the speed the waypoints ask
// for, its leader as well as the wingmen on his wing: left at the power he was placed with,
// the leader ran away from any escort sent to it.
TEST_F(FlightBehaviour, AFlightStartedInTheAirFliesItsRouteAtTheWaypointsSpeed) {
    constexpr int32_t kRouteSpeed = 110 * 64;
    GroupWaypoint wps[3];
    wps[1] = {200000, 0, 1500 * 128, kRouteSpeed, 0, 0, 0};
    wps[2] = {400000, 0, 1500 * 128, kRouteSpeed, 0, 0, 0};
    AIGroup* g = CreateAIGroup(InAir(FlightSpec(0, country, 2, 4, wps, 2), 0, 0, 1500 * 128, 110 * 64));
    ASSERT_NE(g, nullptr);
    for (Aircraft* a : Members(g)) SetThrottleSetting(*a, 200);
    const Aircraft* lead = g->members->aircraft;
    int fastest = 0;
    Run(60 * 60 * 4, [&](int sec) {
        if (sec >= 60) fastest = std::max<int>(fastest, lead->airspeed);
    });
    ASSERT_TRUE(lead->flags & kAircraftInUse);
    EXPECT_LT(fastest, kRouteSpeed * 11 / 10) << "the leader flew " << fastest / 64 << " m/s";
}

// Every member of a flight that takes off climbs away with its gear up: the wingmen, whose
// own speed order is still 0 when the flight's formation first takes them, keep their power
// (they used to close the throttle and stall into the ground), and nobody flies on with the
// gear down until the air load wrecks it.
TEST_F(FlightBehaviour, AFlightTakesOffClimbsAwayAndRaisesItsGear) {
    GroupWaypoint wps[3];
    wps[1] = {60000, 20000, 900 * 128, 0, 0, 0, 0};
    wps[2] = {-40000, 20000, 900 * 128, 0, 0, 0, 0};
    AIGroup* g = CreateAIGroup(FlightSpec(0, country, 2, 4, wps, 2));
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 4u);
    int lowestAfterTakeOff = INT_MAX;
    Run(60 * 120, [&](int second) {
        if (second < 40) return;
        for (Aircraft* a : planes) lowestAfterTakeOff = std::min<int>(lowestAfterTakeOff, a->altitudeCoarse);
    });
    EXPECT_TRUE(hooks.ended.empty());
    EXPECT_GT(lowestAfterTakeOff, 100);  // 60 m: all in the air from 40 s on
    for (Aircraft* a : planes) {
        EXPECT_TRUE(a->flags & kAircraftInUse) << a->slot;
        EXPECT_EQ(a->gearState, 0) << a->slot;  // up, not wrecked (4) or down (2)
        EXPECT_GT(a->altitudeCoarse, 250) << a->slot;
    }
}

// A flight comes home and lands one at a time: each member turns into the circuit only once
// the one before him is on short final, so no two fly the same leg together and they touch
// down well apart.
TEST_F(FlightBehaviour, AFlightLandsOneAtATime) {
    GroupWaypoint wps[2];
    wps[1] = {-30000, 15000, 900 * 128, 0, 0, 0, 0};
    AIGroup* g = CreateAIGroup(InAir(FlightSpec(0, country, 2, 4, wps, 2), 30000, 15000, 900 * 128, 110 * 64, 2700));
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 4u);
    std::vector<int> touchdown(planes.size(), -1);
    int sameLegTogether = 0;
    Run(60 * 60 * 25, [&](int second) {
        for (size_t i = 0; i < planes.size(); ++i) {
            const Aircraft* a = planes[i];
            if (touchdown[i] < 0 && (a->flags & kAircraftInUse) && a->groundContact) touchdown[i] = second;
        }
        for (size_t i = 0; i < planes.size(); ++i)
            for (size_t j = i + 1; j < planes.size(); ++j) {
                const PilotData* p = planes[i]->pilot;
                const PilotData* q = planes[j]->pilot;
                if (p && q && (planes[i]->flags & kAircraftInUse) && (planes[j]->flags & kAircraftInUse) &&
                    !planes[i]->groundContact && !planes[j]->groundContact && p->side >= 1 && p->side <= 3 &&
                    p->side == q->side && (p->signals & kPilotWithdrawing) && (q->signals & kPilotWithdrawing))
                    ++sameLegTogether;
            }
    });
    EXPECT_EQ(sameLegTogether, 0);
    std::vector<int> times;
    for (int t : touchdown) {
        EXPECT_GE(t, 0) << "every member lands";
        times.push_back(t);
    }
    std::sort(times.begin(), times.end());
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 15) << ::testing::PrintToString(times);
    int landed = 0;
    for (Aircraft* a : planes) landed += hooks.ended.count(a->slot) && hooks.ended[a->slot] == 0;
    EXPECT_EQ(landed, 4);
}

// A flight whose carrier has no deck in the world (the ground under its placement is no
// deck) diverts to the nearest land field of its own side (not a nearer one of the enemy's,
// nor another carrier) and lands there.
TEST_F(FlightBehaviour, AFlightFromACarrierDivertsToALandFieldOfItsSideAndLands) {
    const int enemy = OtherSide(country);
    hooks.fields = {{13, {-60000, 40000, 28, 900, 1, country}},   // the carrier (flag 1)
                    {2, {0, 0, 0, 0, 0, country}},                 // ours, on land
                    {3, {-40000, 20000, 0, 0, 0, enemy}},          // the enemy's, nearer
                    {4, {-30000, 10000, 28, 0, 1, country}},       // another carrier, nearer
                    {5, {60000, -60000, 0, 0, 0, country}}};       // ours, farther
    GroupWaypoint wps[2];
    wps[1] = {-30000, 15000, 900 * 128, 0, 0, 0, 0};
    AIGroupSpec spec = InAir(FlightSpec(0, country, 2, 2, wps, 2), -50000, 30000, 900 * 128, 110 * 64, 0);
    spec.homeField = 13;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 2u);
    Run(60 * 60 * 25, [](int) {});
    for (Aircraft* a : planes) {
        SCOPED_TRACE(a->slot);
        ASSERT_NE(a->pilot, nullptr);
        EXPECT_EQ(a->pilot->destField, 2);
        ASSERT_TRUE(hooks.ended.count(a->slot)) << "still flying";
        EXPECT_EQ(hooks.ended[a->slot], 0) << "did not land";
        // Down on the field, not by the carrier.
        EXPECT_LT(Horizontal(*a, 0, 0), 3000);
    }
}

// Every aircraft type of the catalogue takes off alone with its own programs (as a mission
// gives them), climbs out without stalling and is well up with its gear raised two minutes
// after the brakes are let go. Heavy bombers and the slow types used to lift off, pull to the
// fighters' climb angle (on the climb-out and below the altitude floor) and spin in.
// The P-51B flew with the ground vehicles' profile, whose pull limit left it no lift: it
// never flew off and the air load broke its gear.
// From a field 300 m up as well: the terrain look-ahead met the ground under a pilot on his
// run there, turned him away from it and put a wingtip in as he lifted off.
TEST_F(FlightBehaviour, EveryTypeTakesOffAndClimbsOut) {
    GroupWaypoint wps[2];
    int flown = 0;
    for (const int metres : {0, 300})
    for (int type = 0; type < kPlaneTypeTotal; ++type) {
        const PlaneData* t = GetPlaneData(type);
        if (!t || t->vehicleClass > kClassGreatWar || t->engines <= 0) continue;
        SCOPED_TRACE("type " + std::to_string(type) + " from " + std::to_string(metres) + " m");
        ++flown;
        hooks.groundZ = metres * 128 * 64 / 312;  // the probes' units
        wps[1] = {60000, 0, (metres + 1500) * 128, 0, 0, 0, 0};
        AIGroupSpec spec = FlightSpec(0, country, type, 1, wps, 2);
        const ScenarioDrivers d = ChooseScenarioDrivers(GetPlaneCapabilities(type), 0, false);
        spec.groupDriver = d.group;
        spec.memberDriver = d.member;
        hooks.ended.clear();
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        Aircraft* a = Members(g).at(0);
        bool liftedOff = false, stalled = false;
        int slowest = INT_MAX;
        Run(60 * 120, [&](int) {
            if (!(a->flags & kAircraftInUse)) return;
            if (!a->groundContact && a->altitude - a->terrainHeight > 5 * 128) liftedOff = true;
            if (!liftedOff) return;
            stalled = stalled || a->stalled != 0;
            slowest = std::min<int>(slowest, a->indicatedAirspeed);
        });
        EXPECT_TRUE(hooks.ended.empty());
        EXPECT_TRUE(a->flags & kAircraftInUse);
        EXPECT_TRUE(liftedOff);
        EXPECT_FALSE(stalled);
        EXPECT_GT(slowest, t->stallSpeed) << "slowest " << slowest / 64 << " m/s, stall speed " << t->stallSpeed / 64;
        // A B-17 at its take-off weight is about 120 m up by then.
        EXPECT_GT((a->altitude - a->terrainHeight) / 128, 100);
        if (t->handling & kHandlingRetractGear) { EXPECT_EQ(a->gearState, 0); }
        EXPECT_NEAR(a->terrainHeight / 128, metres, 1);
        FreeAllAIGroups();
        a->flags = 0;
    }
    EXPECT_GT(flown, 80);
}

// A flight of three heavy bombers takes off with the bombers' programs and climbs away in
// its box: the members, below the altitude floor after the climb-out and then keeping
// station, never pull up steeper than their speed holds (they used to stall and spin in).
TEST_F(FlightBehaviour, AHeavyBomberFlightTakesOffAndClimbsAwayInItsBox) {
    GroupWaypoint wps[2];
    wps[1] = {120000, 0, 3000 * 128, 0, 0, 0, 0};
    AIGroupSpec spec = FlightSpec(0, country, 10, 3, wps, 2);
    spec.groupDriver = 32;
    spec.memberDriver = 31;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    ASSERT_EQ(planes.size(), 3u);
    bool stalled = false;
    Run(60 * 240, [&](int second) {
        if (second < 60) return;
        for (Aircraft* a : planes) stalled = stalled || ((a->flags & kAircraftInUse) && a->stalled);
    });
    EXPECT_TRUE(hooks.ended.empty());
    EXPECT_FALSE(stalled);
    for (Aircraft* a : planes) {
        EXPECT_TRUE(a->flags & kAircraftInUse) << a->slot;
        EXPECT_EQ(a->gearState, 0) << a->slot;
        EXPECT_GT((a->altitude - a->terrainHeight) / 128, 250) << a->slot;
    }
}

// A flight of heavy bombers low and slow, its next waypoint high above and close: the route
// asks for a climb far steeper than a B-17 can hold, and the steering climbs only as steeply
// as the speed allows instead of pulling up into a stall.
TEST_F(FlightBehaviour, AHeavyBomberFlightClimbsToAHighWaypointWithoutStalling) {
    GroupWaypoint wps[2];
    wps[1] = {15000, 0, 4000 * 128, 0, 0, 0, 0};
    AIGroupSpec spec = InAir(FlightSpec(0, country, 10, 3, wps, 2), 0, 0, 600 * 128, 65 * 64);
    spec.groupDriver = 32;
    spec.memberDriver = 31;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    const std::vector<Aircraft*> planes = Members(g);
    bool stalled = false;
    Run(60 * 180, [&](int) {
        for (Aircraft* a : planes) stalled = stalled || ((a->flags & kAircraftInUse) && a->stalled);
    });
    EXPECT_TRUE(hooks.ended.empty());
    EXPECT_FALSE(stalled);
    for (Aircraft* a : planes) EXPECT_GT(a->altitude / 128, 700) << a->slot;
}


// Over its initial point a flight of level bombers closes up into the box for the bomb run
// and says so once; a flight of fighter-bombers with an initial point before its dive keeps
// its formation and says nothing.
TEST_F(FlightBehaviour, LevelBombersCloseUpIntoTheBoxAtTheInitialPoint) {
    struct Case {
        bool levelBombers;
        int16_t formationAfter;
    };
    for (const Case c : {Case{true, 1}, Case{false, 3}}) {
        SCOPED_TRACE(c.levelBombers);
        FreeAllAIGroups();
        radio.clear();
        GroupWaypoint wps[4];
        wps[1] = {50000, 0, 3000 * 128, 0, 1, 0, 0};             // the initial point
        wps[2] = {90000, 0, 3000 * 128, 0, 2, c.levelBombers ? 0 : 1, 0};  // the target
        wps[3] = {170000, 25000, 3000 * 128, 0, 0, 0, 0};
        AIGroupSpec spec = c.levelBombers ? BomberFlightSpec(0, country, wps)
                                          : InAir(FlightSpec(0, country, 2, 3, wps), 0, 0, 3000 * 128, 120 * 64);
        spec.formation = 3;  // V
        AIGroup* g = CreateAIGroup(spec);
        ASSERT_NE(g, nullptr);
        const Aircraft* lead = g->members->aircraft;
        int16_t beforeTheInitialPoint = -1;
        Fly(60 * 60 * 10, [&] {
            if (Horizontal(*lead, wps[1].x, wps[1].y) > 8000 && lead->posX < wps[1].x) beforeTheInitialPoint = g->formation;
            return lead->posX > wps[1].x + 15000;
        });
        EXPECT_EQ(beforeTheInitialPoint, 3);
        EXPECT_EQ(g->formation, c.formationAfter);
        EXPECT_EQ(std::count(radio.begin(), radio.end(), "Change to box formation."), c.levelBombers ? 1 : 0);
        int flying = 0;
        for (const PilotData* p = g->members; p; p = p->next) flying += (p->aircraft->flags & kAircraftInUse) != 0;
        EXPECT_EQ(flying, 3);
    }
}

namespace {

// A field on a hilltop 300 m up: level ground at that height, falling away to a valley at sea
// level 200 m to the right of the runway's line (y above kEdgeY, world units). A probe that
// ends over the valley meets the valley floor.
struct HilltopHooks : FlightWorldHooks {
    static constexpr int32_t kEdgeY = 330;
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                int32_t z1, int32_t mode) override {
        const int32_t hill = groundZ;
        if (y1 / 16 > kEdgeY) groundZ = 0;
        const int32_t n = FlightWorldHooks::ProbeTerrainSegment(out, x0, y0, z0, x1, y1, z1, mode);
        groundZ = hill;
        return n;
    }
};

}  // namespace

// A jet fighter takes off from the hilltop field straight down its runway and climbs away,
// steering for no other heading on the way. The terrain look-ahead reached below the ground
// he was rolling on: it found the way ahead blocked by the field itself and free only over
// the valley and turned him to it on the run (at Saint-Omer, 140 m up, the MiG-15s rolled
// as they lifted off and put a wingtip in).
TEST_F(FlightBehaviour, AFighterTakesOffStraightFromAHilltopField) {
    constexpr int kMetres = 300;
    HilltopHooks hill;
    hill.record = false;
    hill.hasPlacement = true;
    hill.groundType = 15;
    hill.nearestCountry = country;
    hill.groundZ = kMetres * 128 * 64 / 312;  // the probes' units
    SetFlightHooks(&hill);
    GroupWaypoint wps[2];
    wps[1] = {60000, 0, (kMetres + 1500) * 128, 0, 0, 0, 0};
    AIGroupSpec spec = FlightSpec(0, country, 23, 1, wps, 2);  // a MiG-15
    spec.startHeading = 0;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    Aircraft* a = Members(g).at(0);
    ASSERT_NEAR(a->terrainHeight / 128, kMetres, 1);
    int widest = 0;  // degrees off the runway's line, on the run and below 50 m
    bool climbedAway = false;
    Run(60 * 120, [&](int) {
        if (!(a->flags & kAircraftInUse)) return;
        const int32_t height = (a->altitude - kMetres * 128) / 128;
        if (height > 100) climbedAway = true;
        // His heading, and the heading he steers for: no turn for the terrain on his run.
        for (const int h : {int(a->heading), a->pilot ? int(a->pilot->goalHeading) : 0})
            if (!climbedAway && height < 50) widest = std::max(widest, std::abs(h > 1800 ? h - 3600 : h) / 10);
    });
    EXPECT_TRUE(hill.ended.empty());
    EXPECT_TRUE(a->flags & kAircraftInUse);
    EXPECT_TRUE(climbedAway);
    EXPECT_LT(widest, 10);
    SetFlightHooks(&hooks);
}
