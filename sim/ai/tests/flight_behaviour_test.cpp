// Whole flights of computer pilots through the flight model with the authored programs of
// data/drivers: what the flights achieve (places reached, bombs on target, aircraft down
// on the field), not how they get there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "sim/ai/ai_group.h"
#include "sim/ai/driver_interpreter.h"
#include "sim/ai/pilot_steering.h"
#include "sim/ai/scenario_scores.h"
#include "sim/flight_model.h"
#include "sim/weapons.h"
#include "sim/ai/tests/driver_files.h"
#include "testsupport/flight_rig.h"
#include "testsupport/weapon_fakes.h"

namespace {

// The flight's end of an aircraft takes it out of the air, as the flight does.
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

class FlightBehaviour : public ::testing::Test {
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
        hooks.hasPlacement = true;  // the home and destination field: a runway at the origin along +x
        hooks.groundType = 15;
        SetFlightHooks(&hooks);
        SetWeaponHooks(&weaponHooks);
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        // The player's own aircraft stands far away on the ground (it is heard, not flown).
        Aircraft& own = rig.OnGround(2, 0);
        own.posX = own.fineX / 16 - 200000;
        own.fineX = own.posX * 16;
        country = own.country;
        hooks.nearestCountry = country;  // the field is ours
        weaponHooks.record = false;
    }
    void TearDown() override {
        FreeAllAIGroups();
        SetDriverRadioSink(nullptr);
        SetWeaponHooks(nullptr);
        SetFlightHooks(&rig.hooks);
    }
    // Runs the world for `ticks`; `each` is called once a second.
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

}  // namespace

// Four fighters start on the field, take off, form up on their leader, fly the route and
// come back to land on the field they left.
TEST_F(FlightBehaviour, AFlightOfFourTakesOffFormsUpFliesTheRouteAndLands) {
    GroupWaypoint wps[3];
    // Out along the runway, a wide turn, and back past the field to its west: the way home
    // comes in along the runway.
    wps[1] = {60000, 20000, 900 * 128, 0, 0, 0, 0};
    wps[2] = {-40000, 20000, 900 * 128, 0, 0, 0, 0};
    AIGroupSpec spec;
    spec.size = 4;
    spec.planeType = 2;
    spec.country = country;
    spec.groupDriver = 4;
    spec.memberDriver = 0;
    spec.waypointCount = 3;
    spec.waypoints = wps;
    spec.skill = 2;
    AIGroup* g = CreateAIGroup(spec);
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
