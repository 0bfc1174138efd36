#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "net/player_directory.h"
#include "aircraft/aircraft_types.h"
#include "world/world_files.h"
#include "flight/mission_flight.h"
#include "flight/squad_orders.h"
#include "flight/tests/offline_mission_fixture.h"
#include "missions/mission.h"
#include "net/pkt_stream.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/scenario_groups.h"
#include "flight/flight_input.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace {

// The shared offline mission; the members' status and position reports are kept.
class SquadOrderTest : public OfflineMissionTest {
protected:
    void SetUp() override {
        OfflineMissionTest::SetUp();
        flight.statusReport = [this](AIGroup& g, PilotData&, Aircraft& a) {
            reports.push_back({'S', g.groupIndex, a.slot});
        };
        flight.positionReport = [this](AIGroup& g, PilotData&, Aircraft& a) {
            reports.push_back({'P', g.groupIndex, a.slot});
        };
    }
    int Order(const std::string& text) {
        const SquadOrder o = ParseSquadOrder(text, [](const std::string& w) {
            if (w == "A01") return 0;
            if (w == "A02") return 1;
            return -1;
        });
        EXPECT_TRUE(o.error.empty()) << text << ": " << o.error;
        return flight.ApplySquadOrder(o, 5000);
    }
    void SetRole(int group, int role) { mission.GetCore()->groups[static_cast<size_t>(group)].playerRole = role; }

    struct Report {
        char kind;
        int group, slot;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
};

// What an order leaves in the addressed group's record.
struct GroupAfter {
    int group;
    uint16_t signal;  // request bit set
    int splitType, splitDriver, splitReason;
    int orderState, targetKind;
};

}  // namespace

TEST_F(SquadOrderTest, OrdersRequestTheAddressedPart) {
    struct Case {
        const char* text;
        int order;  // carried out, -1 refused
        GroupAfter after;
    };
    const Case cases[] = {
        {"FLIGHT ATTACK", 0, {0, kGroupSplitRequest, 1, 54, 1, 4, 4}},
        {"section attack bombers", 0, {0, kGroupSplitRequest, 2, 54, 1, 4, 2}},
        {"SA F", 0, {0, kGroupSplitRequest, 2, 54, 1, 4, 3}},
        {"ATTACK FIGHTERS", 0, {0, kGroupSplitRequest, 3, 54, 1, 4, 3}},
        {"HELP", 0, {0, kGroupSplitRequest, 3, 54, 1, 4, 4}},  // a group of four attacks
        {"LAND", 3, {0, kGroupLand, 3, 35, 2, 0, 0}},
        {"F,L", 3, {0, kGroupLand, 1, 35, 2, 0, 0}},
        {"ESCORT A02", 4, {0, kGroupSplitRequest, 3, 64, 4, 0, 0}},
        {"A02 LAND", -1, {1, 0, 0, 0, 0, 0, 0}},  // the player does not command A02
    };
    bool fresh = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (!fresh) {
            TearDown();
            SetUp();
        }
        fresh = false;
        const AIGroup before = *Group(c.after.group);
        EXPECT_EQ(Order(c.text), c.order);
        const AIGroup& g = *Group(c.after.group);
        if (c.order < 0) {
            EXPECT_EQ(g.signals, before.signals);
            EXPECT_EQ(g.lastOrder, -1);
            continue;
        }
        EXPECT_EQ(g.signals & c.after.signal, c.after.signal);
        EXPECT_EQ(g.splitType, c.after.splitType);
        EXPECT_EQ(g.splitDriver, c.after.splitDriver);
        EXPECT_EQ(g.splitReason, c.after.splitReason);
        EXPECT_EQ(g.orderState, c.after.orderState);
        EXPECT_EQ(g.state & 1, 1);  // the group's program runs on to carry the order out
        EXPECT_EQ(g.orderTargetKind, c.after.targetKind);
        EXPECT_EQ(g.lastOrder, c.order);
        if (c.order == 0) {
            EXPECT_EQ(g.orderTick, 5000u);
        }
    }
}

TEST_F(SquadOrderTest, CommandedGroupTakesOrdersByName) {
    SetRole(1, 4);
    EXPECT_EQ(Order("A02 LAND"), 3);
    EXPECT_EQ(Group(1)->signals & kGroupLand, kGroupLand);
    EXPECT_EQ(Group(1)->splitType, 0);  // the named group as a whole
    EXPECT_EQ(Group(0)->signals & kGroupLand, 0);
}

TEST_F(SquadOrderTest, EscortFindsAnAircraftOrAGroup) {
    const PilotData* wing = Group(1)->members;
    ASSERT_NE(wing, nullptr);
    const std::string sign(wing->callSign, strnlen(wing->callSign, sizeof wing->callSign));
    ASSERT_FALSE(sign.empty());
    // Players are found through the directory, as the flight's line announces them: the
    // call sign alone names no one.
    PDIR_Init(8);
    EXPECT_EQ(Order("ESCORT " + sign), -1);
    PlayerDirEntry e;
    e.playerId = static_cast<int16_t>(wing->aircraft->slot + 1);
    std::memcpy(e.cpid, sign.data(), std::min(sign.size(), size_t{5}));
    ASSERT_EQ(PDIR_Add(e), 1);
    EXPECT_EQ(Order("ESCORT " + sign), 4);
    EXPECT_EQ(Group(0)->orderEscort, wing->aircraft->slot);
    EXPECT_EQ(Group(0)->splitArg, wing->aircraft->slot);

    EXPECT_EQ(Order("ESCORT A02"), 4);
    EXPECT_EQ(Group(0)->orderEscort, 100 + Group(1)->id);

    AIGroup before = *Group(0);
    said.clear();
    EXPECT_EQ(Order("ESCORT NOBODY"), -1);
    EXPECT_EQ(Order("ESCORT"), -1);
    EXPECT_EQ(said, (std::vector<std::string>{"Escort Who?", "Escort Who?"}));
    EXPECT_EQ(Group(0)->orderEscort, before.orderEscort);
    PDIR_Init(0);
}

TEST_F(SquadOrderTest, FormTakesTheSplitPartsBack) {
    AIGroup* g = Group(0);
    EXPECT_EQ(Order("SECTION ATTACK"), 0);
    EXPECT_EQ(g->orderState, 4);
    AIGroup* part = SplitAIGroup(g, 54, 2);
    ASSERT_NE(part, nullptr);
    part->savedOrderState = 0;
    part->orderState = 4;
    EXPECT_EQ(Order("FLIGHT RELEASE"), 1);  // RELEASE to FLIGHT forms up
    EXPECT_EQ(g->orderState, 0);
    EXPECT_EQ(part->signals & kGroupRejoinRequest, kGroupRejoinRequest);
    EXPECT_EQ(part->lastOrder, 1);
    EXPECT_EQ(part->orderState, 0);
    EXPECT_EQ(Group(1)->signals & kGroupRejoinRequest, 0);  // not a part of group 0
}

TEST_F(SquadOrderTest, AbortMarksEveryMemberOfTheGroupAndItsParts) {
    AIGroup* g = Group(0);
    AIGroup* part = SplitAIGroup(g, 54, 2);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Order("BOB RELEASE"), 2);  // RELEASE to anyone but FLIGHT aborts
    int marked = 0;
    for (AIGroup* c : {g, part})
        for (PilotData* m = c->members; m; m = m->next) {
            EXPECT_NE(m->pilotFlags & 0x8000, 0);
            ++marked;
        }
    EXPECT_EQ(marked, 4);
    for (PilotData* m = Group(1)->members; m; m = m->next) EXPECT_EQ(m->pilotFlags & 0x8000, 0);
}

TEST_F(SquadOrderTest, ReportsComeFromTheComputerMembers) {
    std::vector<int> wingmen;
    for (PilotData* m = Group(0)->members; m; m = m->next)
        if (m->aircraft->slot != 0) wingmen.push_back(m->aircraft->slot);
    ASSERT_EQ(wingmen.size(), 3u);
    EXPECT_EQ(Order("STATUS"), 7);
    EXPECT_EQ(Order("F P"), 8);
    std::vector<Report> want;
    for (int s : wingmen) want.push_back({'S', 0, s});
    for (int s : wingmen) want.push_back({'P', 0, s});
    EXPECT_EQ(reports, want);

    // Reports may go to any named group; a parachute does not report.
    reports.clear();
    Aircraft* chute = Group(1)->members->aircraft;
    chute->type = 20;
    EXPECT_EQ(Order("A02 STATUS"), 7);
    EXPECT_EQ(reports.size(), 3u);
    for (const Report& r : reports) EXPECT_NE(r.slot, chute->slot);
}

// Without a listener of its own the flight lets the members speak their reports.
TEST_F(SquadOrderTest, UnheardReportsGoOnTheRadio) {
    flight.statusReport = nullptr;
    flight.positionReport = nullptr;
    std::set<int> wingmen, speakers;
    for (PilotData* m = Group(0)->members; m; m = m->next) {
        if (m->aircraft->slot == 0) continue;
        m->aircraft->groundContact = 0;
        wingmen.insert(m->aircraft->slot);
    }
    SetDriverRadioSink([&](const PilotData* p, const std::string& text) {
        if (p && p->aircraft && !text.empty()) speakers.insert(p->aircraft->slot);
    });
    EXPECT_EQ(Order("F P"), 8);
    SetDriverRadioSink(nullptr);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(speakers, wingmen);
}

TEST_F(SquadOrderTest, FlyingWithAGroupOnlyHelpAndReportsReachTheWingmen) {
    flight.LeaveFlight();
    SetRole(0, 2);
    flight.EnterMissionFlight(rig.now);
    AIGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    AIGroup* wing = SplitAIGroup(g, g->splitDriver, g->splitType);
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(Order("ATTACK"), -1);
    EXPECT_EQ(Order("LAND"), -1);
    EXPECT_EQ(wing->lastOrder, -1);
    EXPECT_EQ(Order("STATUS"), 7);
    EXPECT_EQ(wing->lastOrder, 7);
    EXPECT_EQ(reports.size(), static_cast<size_t>(wing->size));
    for (const Report& r : reports) EXPECT_NE(r.slot, 0);
}

TEST_F(SquadOrderTest, HelpSendsTheCommandedGroupAtThePlayersAttacker) {
    SetRole(1, 4);
    AIGroup* g = Group(1);
    g->members->pilotFlags |= 0x2;  // a computer-led group helps rather than attacks
    Aircraft& own = *g_aircraft[0];
    // An enemy of side B close behind the player, on his tail.
    Aircraft* enemy = Group(2)->members->aircraft;
    enemy->posX = own.posX - 300;
    enemy->posY = own.posY;
    enemy->fineX = own.fineX - 300 * 16;
    enemy->fineY = own.fineY;
    enemy->altitude = own.altitude;
    enemy->altitudeCoarse = own.altitudeCoarse;
    enemy->pilot->targetSlot = 0;
    const int16_t state = g->state;
    EXPECT_EQ(Order("A02 HELP"), 6);
    EXPECT_EQ(g->state, state);
    EXPECT_EQ(g->lastOrder, 6);
    int onIt = 0;
    for (PilotData* m = g->members; m; m = m->next) onIt += m->targetSlot == enemy->slot;
    EXPECT_EQ(onIt, 1);
}

TEST_F(SquadOrderTest, NoGroupNoOrder) {
    g_aircraft[0]->pilot->group = nullptr;
    EXPECT_EQ(Order("FLIGHT ATTACK"), -1);
    EXPECT_EQ(Group(0)->lastOrder, -1);
}

TEST_F(SquadOrderTest, ReleasedBombsAreNoted) {
    EXPECT_EQ(Group(0)->signals & kGroupReleaseBombs, 0);
    flight.BombsReleased();
    EXPECT_EQ(Group(0)->signals & kGroupReleaseBombs, kGroupReleaseBombs);
    EXPECT_EQ(Group(1)->signals & kGroupReleaseBombs, 0);
}

TEST(SkyClear, MarksAroundTheOwnCell) {
    struct Case {
        int32_t ownCellX, ownCellY;  // own cell in grid cells
        int row, col;                // the one marked cell, -1 none
        int value;                   // which byte holds the mark
        bool clear;
    };
    const Case cases[] = {
        {5, 5, -1, -1, 0, true},  {5, 5, 5, 5, 0, false},  {5, 5, 6, 4, 2, false},
        {5, 5, 4, 6, 0, false},   {5, 5, 7, 5, 0, true},   {5, 5, 5, 3, 2, true},
        {5, 5, 5, 5, 1, true},    // only the two count bytes are marks
        {-3, 0, 0, 1, 0, false},  // outside the grid: the nearest cells
        {20, 20, 15, 15, 2, false}, {20, 20, 13, 15, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ownCellX << "," << c.ownCellY << " mark " << c.row << "," << c.col);
        PktStreamState st;
        st.sectorX = 2;
        st.sectorY = -1;
        st.gridOriginX = -4;
        st.gridOriginY = 3;
        if (c.row >= 0) st.grid[static_cast<size_t>(c.row)][static_cast<size_t>(c.col)].values[c.value] = 1;
        Aircraft a{};
        a.posX = st.sectorX * 1048576 + (st.gridOriginX + c.ownCellX) * 32768 + 100;
        a.posY = st.sectorY * 1048576 + (st.gridOriginY + c.ownCellY) * 32768 + 32000;
        EXPECT_EQ(SkyClearOfTargets(st, a), c.clear);
    }
}

namespace {

// The shared mission with the enemy's first flight (B01) flying its route 20000 units
// (about 12 km) north of the player's, out of the reach his wingmen look for bandits in,
// and its second flight far away: only an order brings them together.
class SquadOrderFlightTest : public OfflineMissionTest {
protected:
    void Prepare(CMission&) override {
        for (int group : {2, 3}) {
            GroupPlan& p = Plan(group);
            for (int w = 0; w < p.waypointCount; ++w)
                p.waypoints[static_cast<size_t>(w)].y += group == 2 ? 20000 : 90000;
        }
    }
    void SetUp() override {
        OfflineMissionTest::SetUp();
        for (const PilotData* m = Group(0)->members; m; m = m->next)
            if (m->aircraft && m->aircraft->slot != 0) wingmen.push_back(m->aircraft->slot);
    }
    int Order(const std::string& text) {
        const SquadOrder o = ParseSquadOrder(text, [](const std::string&) { return -1; });
        EXPECT_TRUE(o.error.empty()) << text << ": " << o.error;
        return flight.ApplySquadOrder(o, rig.now);
    }
    static int64_t Distance(const Aircraft& a, const Aircraft& b) {
        const double dx = a.posX - b.posX, dy = a.posY - b.posY, dz = a.altitudeCoarse - b.altitudeCoarse;
        return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    // Flies the ticks; the closest any wingman came to an enemy aircraft, and whether any
    // wingman went after one.
    void Fly(int ticks, int64_t* closest, bool* targeted) {
        for (int t = 0; t < ticks; ++t) {
            run.FlightTick();
            for (int w : wingmen) {
                const Aircraft* a = g_aircraft[static_cast<size_t>(w)];
                if (!InUse(a)) continue;
                for (int s = 0; s < g_numAircraft; ++s) {
                    const Aircraft* e = g_aircraft[static_cast<size_t>(s)];
                    if (!InUse(e) || e->country == a->country) continue;
                    *closest = std::min(*closest, Distance(*a, *e));
                    if (a->pilot && a->pilot->targetSlot == s) *targeted = true;
                }
            }
        }
    }
    // A fresh flight for the next case of a test.
    void Restart() {
        TearDown();
        wingmen.clear();
        SetUp();
    }
    // The first ten seconds: the three wingmen formed up on their way.
    void FormUp(int64_t* closest, bool* targeted) {
        ASSERT_EQ(wingmen.size(), 3u);
        *closest = INT64_MAX;
        *targeted = false;
        Fly(600, closest, targeted);
    }
    std::vector<int> wingmen;
};

}  // namespace

// The player's wingmen leave him for the enemy flight when he orders the attack; without
// the order they keep to his side as it passes out of their reach.
TEST_F(SquadOrderFlightTest, AnOrderedFlightEngages) {
    for (bool ordered : {false, true}) {
        SCOPED_TRACE(ordered);
        if (ordered) Restart();
        int64_t closest;
        bool targeted;
        FormUp(&closest, &targeted);
        if (ordered) {
            ASSERT_EQ(Order("FLIGHT ATTACK"), 0);
        }
        closest = INT64_MAX;
        Fly(120 * 60, &closest, &targeted);
        if (ordered) {
            // From about 20 km off they close to within 4 km of the enemy in two minutes.
            EXPECT_TRUE(targeted);
            EXPECT_LT(closest, 4000);
            // The wingmen fly as a part of their own.
            const AIGroup* part = g_aircraft[static_cast<size_t>(wingmen[0])]->pilot->group;
            ASSERT_NE(part, nullptr);
            EXPECT_NE(part, Group(0));
        } else {
            EXPECT_FALSE(targeted);
            EXPECT_GT(closest, 12000);
        }
    }
}

// FORM ends the fight: the part rejoins the player's flight and its members fly back to
// their stations beside him.
TEST_F(SquadOrderFlightTest, FormBringsTheAttackersBackIntoFormation) {
    int64_t closest = INT64_MAX;
    bool targeted = false;
    Fly(600, &closest, &targeted);
    ASSERT_EQ(Order("FLIGHT ATTACK"), 0);
    Fly(30 * 60, &closest, &targeted);
    ASSERT_TRUE(targeted);
    const Aircraft& own = *g_aircraft[0];
    int64_t apart = 0;
    for (int w : wingmen) apart = std::max(apart, Distance(own, *g_aircraft[static_cast<size_t>(w)]));
    ASSERT_GT(apart, 2000);  // on their way to the enemy, away from him

    ASSERT_EQ(Order("FLIGHT FORM"), 1);
    targeted = false;
    Fly(150 * 60, &closest, &targeted);
    EXPECT_FALSE(targeted);
    for (int w : wingmen) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(w)];
        SCOPED_TRACE(w);
        ASSERT_TRUE(InUse(a));
        EXPECT_EQ(a->pilot->group, Group(0));  // one flight again
        EXPECT_LT(Distance(own, *a), 800);     // closing on their stations (135 to 220 apart)
    }
}

// ATTACK given twice is one fight: FORM still brings the whole part back beside the player,
// and the next ATTACK sends the same wingmen off to fight again.
TEST_F(SquadOrderFlightTest, AfterATwiceGivenAttackFormBringsThemBackAndTheNextAttackSendsThemAgain) {
    int64_t closest = INT64_MAX;
    bool targeted = false;
    Fly(600, &closest, &targeted);
    // Twice before the flight splits the part off (it thinks every half second).
    ASSERT_EQ(Order("FLIGHT ATTACK"), 0);
    ASSERT_EQ(Order("FLIGHT ATTACK"), 0);
    Fly(30 * 60, &closest, &targeted);
    ASSERT_TRUE(targeted);

    ASSERT_EQ(Order("FLIGHT FORM"), 1);
    targeted = false;
    Fly(150 * 60, &closest, &targeted);
    EXPECT_FALSE(targeted);
    const Aircraft& own = *g_aircraft[0];
    for (int w : wingmen) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(w)];
        SCOPED_TRACE(w);
        ASSERT_TRUE(InUse(a));
        EXPECT_EQ(a->pilot->group, Group(0));
        EXPECT_LT(Distance(own, *a), 800);
    }

    // Again: they go after the enemy (some 50 km off by now) and close to fight him.
    ASSERT_EQ(Order("FLIGHT ATTACK"), 0);
    closest = INT64_MAX;
    Fly(8 * 60 * 60, &closest, &targeted);
    EXPECT_TRUE(targeted) << "the wingmen back in formation did not fight again";
    EXPECT_LT(closest, 4000);
}

namespace {

// Side B's first flight (B01) flies bombers 20000 units north of the player's route, its
// second (B02) fighters 15000 units south: the fighters are the nearer.
class SquadTargetKindTest : public SquadOrderFlightTest {
protected:
    void Prepare(CMission& m) override {
        SquadOrderFlightTest::Prepare(m);
        Plan(2).planeType = 10;
        GroupPlan& p = Plan(3);
        for (int w = 0; w < p.waypointCount; ++w) p.waypoints[static_cast<size_t>(w)].y -= 90000 + 15000;
    }
    static bool Bomber(int type) { return (GetPlaneCapabilities(type) & kCapCrewStations) != 0; }
};

}  // namespace

// "attack bombers" sends the wingmen at the bombers, past the nearer fighters; "attack
// fighters" at the fighters.
TEST_F(SquadTargetKindTest, TheWingmenGoForTheKindOrdered) {
    for (bool bombers : {true, false}) {
        SCOPED_TRACE(bombers ? "bombers" : "fighters");
        if (!bombers) Restart();
        int64_t closest;
        bool targeted;
        FormUp(&closest, &targeted);
        ASSERT_EQ(Order(bombers ? "FLIGHT ATTACK BOMBERS" : "FLIGHT ATTACK FIGHTERS"), 0);
        // The first bandit each wingman takes is of the kind ordered.
        std::vector<int> first(wingmen.size(), -1);
        for (int t = 0; t < 60 * 60; ++t) {
            run.FlightTick();
            for (size_t i = 0; i < wingmen.size(); ++i) {
                const Aircraft* a = g_aircraft[static_cast<size_t>(wingmen[i])];
                if (first[i] >= 0 || !InUse(a) || !a->pilot || a->pilot->targetSlot < 0) continue;
                const Aircraft* t = g_aircraft[static_cast<size_t>(a->pilot->targetSlot)];
                if (InUse(t) && t->country != a->country) first[i] = t->type;
            }
        }
        for (size_t i = 0; i < wingmen.size(); ++i) {
            SCOPED_TRACE(wingmen[i]);
            ASSERT_GE(first[i], 0) << "took no bandit";
            EXPECT_EQ(Bomber(first[i]), bombers) << "type " << first[i];
        }
    }
}

namespace {

int64_t FromField(const Aircraft& a) { return static_cast<int64_t>(std::hypot(double(a.posX), double(a.posY))); }

}  // namespace

// LAND sends the player's wingmen home: they leave him as a part of their own, fly back to
// the field and put down on it, while he flies on.
TEST_F(SquadOrderFlightTest, LandSendsTheWingmenHomeToLand) {
    rig.hooks.hasPlacement = true;  // every field's runway at the origin along +x
    rig.hooks.groundType = 15;
    rig.hooks.nearestCountry = g_aircraft[0]->country;
    int64_t closest = INT64_MAX;
    bool targeted = false;
    Fly(600, &closest, &targeted);
    ASSERT_EQ(wingmen.size(), 3u);
    for (int w : wingmen) ASSERT_GT(FromField(*g_aircraft[static_cast<size_t>(w)]), 6000);
    ASSERT_EQ(Order("FLIGHT LAND"), 3);
    Fly(60, &closest, &targeted);
    const AIGroup* part = g_aircraft[static_cast<size_t>(wingmen[0])]->pilot->group;
    ASSERT_NE(part, nullptr);
    EXPECT_NE(part, Group(0));
    EXPECT_EQ(part->size, 3);

    // Down on the field: each wingman's wheels on the ground within 2 km of the runway.
    std::vector<int64_t> touchedAt(wingmen.size(), -1);
    for (int t = 0; t < 25 * 60 * 60; ++t) {
        run.FlightTick();
        bool all = true;
        for (size_t i = 0; i < wingmen.size(); ++i) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(wingmen[i])];
            if (touchedAt[i] < 0 && InUse(a) && a->groundContact) touchedAt[i] = FromField(*a);
            all &= touchedAt[i] >= 0;
        }
        if (all) break;
    }
    for (size_t i = 0; i < wingmen.size(); ++i) {
        SCOPED_TRACE(wingmen[i]);
        EXPECT_GE(touchedAt[i], 0) << "never touched down";
        EXPECT_LT(touchedAt[i], 3300);
    }
    const Aircraft& own = *g_aircraft[0];
    EXPECT_TRUE(InUse(&own));
    EXPECT_FALSE(own.groundContact);
}

namespace {

// The player's other flight, A02, flies its route 30000 units (about 18 km) south of his, far
// out of sight of his wingmen, and on along its course for 100000 units (about 60 km) past the
// enemy's field: at its speed it is still flying its course when the escort has kept station
// on it (the escort about a flight circling the end of its route is another matter).
class SquadEscortTest : public SquadOrderFlightTest {
protected:
    void Prepare(CMission& m) override {
        SquadOrderFlightTest::Prepare(m);
        GroupPlan& p = Plan(1);
        for (int w = 0; w < p.waypointCount; ++w) p.waypoints[static_cast<size_t>(w)].y -= 30000;
        p.waypoints[static_cast<size_t>(p.waypointCount - 1)].x += 100000;
    }
    // The nearest distance from the aircraft to a member of A02.
    static int64_t ToEscorted(const Aircraft& a) {
        int64_t best = INT64_MAX;
        for (const PilotData* m = Group(1) ? Group(1)->members : nullptr; m; m = m->next)
            if (InUse(m->aircraft)) best = std::min(best, Distance(a, *m->aircraft));
        return best;
    }
};

}  // namespace

// ESCORT sends the wingmen to the flight named: they fly over to it, keep their stations
// about it while it is there, and rejoin the player's flight once it is gone.
TEST_F(SquadEscortTest, EscortKeepsStationOnTheFlightNamedThenRejoins) {
    int64_t closest = INT64_MAX;
    bool targeted = false;
    Fly(600, &closest, &targeted);
    ASSERT_EQ(wingmen.size(), 3u);
    for (int w : wingmen) ASSERT_GT(ToEscorted(*g_aircraft[static_cast<size_t>(w)]), 20000);
    ASSERT_EQ(Order("FLIGHT ESCORT A02"), 4);

    // Over to it (the escorted flight flies on the same course as the player's) within eight
    // minutes, then two minutes on station: each wingman within 2 km of it most of the time
    // (escorts weave about their charges).
    int secondsToGetThere = 0;
    for (bool there = false; !there && secondsToGetThere < 8 * 60; ++secondsToGetThere) {
        Fly(60, &closest, &targeted);
        there = true;
        for (int w : wingmen) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(w)];
            there &= InUse(a) && ToEscorted(*a) < 3300;
        }
    }
    EXPECT_LT(secondsToGetThere, 8 * 60);
    std::vector<int> onStation(wingmen.size(), 0);
    for (int s = 0; s < 120; ++s) {
        Fly(60, &closest, &targeted);
        for (size_t i = 0; i < wingmen.size(); ++i) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(wingmen[i])];
            if (InUse(a) && ToEscorted(*a) < 3300) ++onStation[i];
        }
    }
    for (size_t i = 0; i < wingmen.size(); ++i) {
        SCOPED_TRACE(wingmen[i]);
        EXPECT_GT(onStation[i], 80);
        const Aircraft* a = g_aircraft[static_cast<size_t>(wingmen[i])];
        ASSERT_TRUE(InUse(a));
        EXPECT_NE(a->pilot->group, Group(0));
    }

    // The escorted flight leaves the sky: the part comes back to the player's flight.
    AIGroup* escorted = Group(1);
    ASSERT_NE(escorted, nullptr);
    while (escorted->members) {
        PilotData* m = escorted->members;
        if (m->aircraft) m->aircraft->flags = 0;
        if (m->next == nullptr) {
            RemoveGroupMember(escorted, m);  // frees the group
            break;
        }
        RemoveGroupMember(escorted, m);
    }
    Fly(120 * 60, &closest, &targeted);
    for (int w : wingmen) {
        SCOPED_TRACE(w);
        const Aircraft* a = g_aircraft[static_cast<size_t>(w)];
        ASSERT_TRUE(InUse(a));
        EXPECT_EQ(a->pilot->group, Group(0));
    }
}
