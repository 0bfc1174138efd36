// Patrols and escorts flown through the flight model by the authored programs of
// data/drivers: where the flights go and what becomes of the enemies they meet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/ai/ai_group.h"
#include "sim/ai/driver_interpreter.h"
#include "sim/ai/pilot_steering.h"
#include "sim/ai/scenario_scores.h"
#include "sim/ai/tests/driver_files.h"
#include "sim/flight_model.h"
#include "sim/weapons.h"
#include "testsupport/flight_rig.h"
#include "testsupport/weapon_fakes.h"

namespace {

class WorldHooks : public WithWeapons<RecordingFlightHooks> {
public:
    std::map<int, int> ended;  // slot -> reason
    void EndAircraftFlight(Aircraft& a, int reason) override {
        RecordingFlightHooks::EndAircraftFlight(a, reason);
        ended[a.slot] = reason;
        if (reason >= 0) a.flags = 0;
    }
};

class ScoringWeaponHooks : public WithPilotScoring<RecordingWeaponHooks> {};

class PatrolEscort : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(SKYREN_SOURCE_DIR) + "/data/drivers")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.Write(entry.path().filename().string(), text.str());
        }
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        LoadProfileXref();
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        hooks.record = false;
        hooks.hasPlacement = true;
        hooks.groundType = 15;
        SetFlightHooks(&hooks);
        SetWeaponHooks(&weaponHooks);
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        Aircraft& own = rig.OnGround(2, 0);
        own.posX = own.fineX / 16 - 200000;
        own.fineX = own.posX * 16;
        country = own.country;
        hooks.nearestCountry = country;
        weaponHooks.record = false;
    }
    void TearDown() override {
        FreeAllAIGroups();
        SetDriverRadioSink(nullptr);
        SetWeaponHooks(nullptr);
        SetFlightHooks(&rig.hooks);
    }
    template <class F>
    void Run(int ticks, F each) {
        for (int t = 0; t < ticks; ++t) {
            ++rig.now;
            g_gameTick = rig.now;
            UpdateComputerPilots(rig.now);
            for (int s = 1; s < g_numAircraft; ++s) {
                Aircraft* a = g_aircraft[static_cast<size_t>(s)];
                if (!a || !(a->flags & kAircraftInUse)) continue;
                SelectAircraft(a);
                StepAircraft(rig.now);
            }
            WeaponsTick(rig.now);
            if (t % 60 == 0) each(t / 60);
        }
    }

    FlightRig rig;
    WorldHooks hooks;
    ScoringWeaponHooks weaponHooks;
    DriverFiles files;
    std::vector<std::string> radio;
    int country = 0;
};

int32_t Horizontal(const Aircraft& a, int32_t x, int32_t y) {
    const double dx = static_cast<double>(a.posX) - x, dy = static_cast<double>(a.posY) - y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

bool Flying(const Aircraft* a) { return a && (a->flags & kAircraftInUse) && !a->groundContact; }

}  // namespace

// A pair of fighters reaches its patrol waypoint, flies the beat to the next waypoint and
// back again until the patrol time is up, then goes on with its route.
TEST_F(PatrolEscort, APatrolFliesItsBeatUntilTheTimeIsUpThenGoesOn) {
    GroupWaypoint wps[4];
    wps[1] = {30000, 0, 1500 * 128, 0, 6, 0, 0};      // begin patrol
    wps[2] = {30000, 20000, 1500 * 128, 0, 7, 0, 0};  // the far end of the beat
    wps[3] = {80000, 20000, 1500 * 128, 0, 0, 0, 0};  // the route goes on
    AIGroupSpec spec;
    spec.size = 2;
    spec.planeType = 2;
    spec.country = country;
    spec.waypointCount = 4;
    spec.waypoints = wps;
    spec.startX = 5000;
    spec.startAltitude = 1500 * 128;
    spec.startSpeed = 110 * 64;
    spec.skill = 2;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    Aircraft* lead = g->members->aircraft;
    // The leader's visits to the two ends of the beat, in order (1 or 2), with the second
    // each arrival came; and when the route's next point was first reached.
    std::vector<std::pair<int, int>> visits;
    int onward = -1;
    Run(60 * 60 * 20, [&](int sec) {
        if (!Flying(lead)) return;
        for (int w = 1; w <= 2; ++w)
            if (Horizontal(*lead, wps[w].x, wps[w].y) < 2500 && (visits.empty() || visits.back().first != w))
                visits.push_back({w, sec});
        if (onward < 0 && Horizontal(*lead, wps[3].x, wps[3].y) < 2500) onward = sec;
    });
    std::string seen;
    for (auto& v : visits) seen += std::to_string(v.first) + "@" + std::to_string(v.second) + " ";
    int ends[3] = {0, 0, 0};
    for (auto& v : visits) ++ends[v.first];
    EXPECT_GE(ends[1], 2) << seen;
    EXPECT_GE(ends[2], 2) << seen;
    ASSERT_FALSE(visits.empty());
    ASSERT_GE(onward, 0) << seen;
    // Ten minutes on the beat from the first arrival, then onwards (no earlier, and no
    // later than the way from the beat's far side to the next point takes).
    EXPECT_GE(onward - visits.front().second, 600) << seen;
    EXPECT_LT(onward - visits.front().second, 600 + 480) << seen;
    int beatsBeforeTimeUp[3] = {0, 0, 0};
    for (auto& v : visits)
        if (v.second <= visits.front().second + 600) ++beatsBeforeTimeUp[v.first];
    EXPECT_GE(beatsBeforeTimeUp[1], 2) << seen;
    EXPECT_GE(beatsBeforeTimeUp[2], 2) << seen;
    for (auto& v : visits) EXPECT_LT(v.second, onward) << "back on the beat after leaving it: " << seen;
}

// An enemy fighter flies into the patrol's area: the patrol goes for it and shoots.
TEST_F(PatrolEscort, APatrolEngagesABanditEnteringItsArea) {
    SetRandomSeed(3);
    GroupWaypoint wps[4];
    wps[1] = {30000, 0, 1500 * 128, 0, 6, 0, 0};
    wps[2] = {30000, 20000, 1500 * 128, 0, 7, 0, 0};
    wps[3] = {80000, 20000, 1500 * 128, 0, 0, 0, 0};
    AIGroupSpec spec;
    spec.size = 2;
    spec.planeType = 2;
    spec.country = country;
    spec.waypointCount = 4;
    spec.waypoints = wps;
    spec.startX = 5000;
    spec.startAltitude = 1500 * 128;
    spec.startSpeed = 110 * 64;
    spec.skill = 2;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    std::vector<Aircraft*> patrol;
    std::vector<int32_t> fullAmmo;
    for (PilotData* p = g->members; p; p = p->next) {
        patrol.push_back(p->aircraft);
        fullAmmo.push_back(p->aircraft->weaponState.ammunition);
    }
    // The bandit comes in from the east across the middle of the beat, some minutes later.
    GroupWaypoint enemyWps[2];
    enemyWps[0] = {110000, 10000, 1500 * 128, 0, 0, 0, 0};
    enemyWps[1] = {-20000, 10000, 1500 * 128, 0, 0, 0, 0};
    AIGroupSpec enemy;
    enemy.groupIndex = 1;
    enemy.size = 1;
    enemy.planeType = 6;
    enemy.country = country == 1 ? 2 : 1;
    enemy.waypointCount = 2;
    enemy.waypoints = enemyWps;
    enemy.startX = 110000;
    enemy.startY = 10000;
    enemy.startHeading = 1800;
    enemy.startAltitude = 1500 * 128;
    enemy.startSpeed = 110 * 64;
    enemy.skill = 1;
    AIGroup* e = CreateAIGroup(enemy);
    ASSERT_NE(e, nullptr);
    Aircraft* bandit = e->members->aircraft;
    const int32_t banditHealth = bandit->hitPoints;
    int onBeatWhenSeen = 0;  // seconds the patrol was near its beat while the bandit was inside the area
    Run(60 * 60 * 12, [&](int) {
        if (Flying(bandit) && bandit->posX < 35000 && bandit->posX > 25000 && Horizontal(*patrol[0], 30000, 10000) < 15000)
            ++onBeatWhenSeen;
    });
    EXPECT_GT(onBeatWhenSeen, 0) << "the bandit crossed the beat while the patrol flew it";
    int fired = 0;
    for (size_t i = 0; i < patrol.size(); ++i) fired += fullAmmo[i] - patrol[i]->weaponState.ammunition;
    EXPECT_GT(fired, 0) << "the patrol shot at the bandit";
    EXPECT_TRUE(!(bandit->flags & kAircraftInUse) || bandit->hitPoints < banditHealth) << "the bandit was hit";
    EXPECT_NE(std::find(radio.begin(), radio.end(), "Engaging the enemy!"), radio.end()) << ::testing::PrintToString(radio);
}
