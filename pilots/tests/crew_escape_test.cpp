// A computer pilot bails out: the crew jumps into slots of their own, announced as player
// records, the pilot leaves the aircraft and the flight.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/crew_escape.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/tests/driver_files.h"
#include "sim/model/flight_model.h"
#include "testsupport/driver_writers.h"
#include "testsupport/flight_rig.h"

namespace {

class CrewEscape : public ::testing::Test {
protected:
    void SetUp() override {
        SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
        SetPilotPlayerRecordSink([this](const PilotPlayerRecord& r) { records.push_back(r); });
        testsupport::DriverScript script;
        for (int d : {0, 1, 69, 70}) script.Driver(d).ActEnd(0, 0, 0).End();
        files.Write("rdrivers.txt", script.Text());
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        g_gameTick = rig.now;
    }
    void TearDown() override {
        FreeAllAIGroups();
        SetDriverRadioSink(nullptr);
        SetPilotPlayerRecordSink(nullptr);
    }
    AIGroup* Bombers(int size, int skill) {
        AIGroupSpec spec;
        spec.size = size;
        spec.planeType = 10;  // ten crew stations
        spec.skill = skill;
        spec.groupDriver = 1;
        spec.startAltitude = 3000 * 128;
        spec.startSpeed = 80 * 64;
        AIGroup* g = CreateAIGroup(spec);
        records.clear();  // the members' own records
        return g;
    }
    // Takes the crewmen out of the table again (their slots are free for the next jump).
    void ClearJumpers(const Aircraft* keep) {
        for (int s = 1; s < g_numAircraft; ++s) {
            Aircraft* a = g_aircraft[static_cast<size_t>(s)];
            if (a && a != keep && (a->flags & kAircraftStartsInFlight) && a->type == 19) a->flags = 0;
        }
    }

    FlightRig rig;
    DriverFiles files;
    std::vector<std::string> radio;
    std::vector<PilotPlayerRecord> records;
};

}  // namespace

TEST_F(CrewEscape, ThePilotAndHisCrewLeaveTheBomber) {
    AIGroup* g = Bombers(2, 1);
    ASSERT_NE(g, nullptr);
    PilotData& p = *g->members;
    Aircraft& a = *p.aircraft;
    SelectAircraft(g->members->next->aircraft);  // another aircraft is current
    Aircraft* before = g_pCurAircraft;
    SetRandomSeed(12345);
    DoDriverAction(a, p, g, 5);
    EXPECT_EQ(g_pCurAircraft, &a);  // the program's aircraft stays current for its run
    SelectAircraft(before);

    EXPECT_EQ(radio, (std::vector<std::string>{"Bailing out!"}));
    EXPECT_TRUE(rig.hooks.Has("end -1 slot " + std::to_string(a.slot)));
    EXPECT_EQ(a.type, 19);  // the pilot falls
    EXPECT_EQ(p.group, nullptr);
    EXPECT_EQ(g->size, 1);
    ASSERT_FALSE(records.empty());
    EXPECT_LE(records.size(), 9u);
    for (const PilotPlayerRecord& r : records) {
        const int slot = r.playerId - 1;
        ASSERT_GT(slot, 0);
        const Aircraft& c = *g_aircraft[static_cast<size_t>(slot)];
        // The chin gunner leaves from his gun, 180 inches ahead and 30 below: 7 and -1 units.
        if (std::string(r.cpid) == "Chin ") {
            EXPECT_EQ(c.posX, a.posX + 7);
            EXPECT_EQ(c.posY, a.posY);
            EXPECT_EQ(c.altitudeCoarse, a.altitudeCoarse - 1);
        }
        EXPECT_EQ(r.value1, slot + 1);
        EXPECT_EQ(std::strlen(r.cpid), 5u);
        EXPECT_EQ(std::string(r.handle), "chute " + std::to_string(slot + 1) + " " + r.cpid);
        EXPECT_STREQ(r.third, "chu");
        EXPECT_EQ(r.value2, 1);
        EXPECT_EQ(r.country, a.country);
        EXPECT_EQ(c.type, 19);
        EXPECT_TRUE(c.flags & kAircraftStartsInFlight);
        EXPECT_LT(std::abs(c.posX - a.posX), 50);
        EXPECT_LT(std::abs(c.altitudeCoarse - a.altitudeCoarse), 5);
        ASSERT_NE(c.pilot, nullptr);
        EXPECT_EQ(c.pilot->group, nullptr);
        EXPECT_EQ(c.pilot->targetSlot, -1);
        EXPECT_EQ(c.pilot->nextRun, rig.now + 60);
        // High up the chute opens after two seconds and within (z / 500) x 90 ticks more.
        if (c.ripcordTick != 0) {
            EXPECT_GE(c.ripcordTick, static_cast<int32_t>(rig.now + 120));
            EXPECT_LT(c.ripcordTick, static_cast<int32_t>(rig.now + 120 + c.altitudeCoarse / 500 * 90));
        }
    }
}

// An ace crew: each crewman jumps with a chance of 95 in 100 and his chute fails with 5 in
// 100; a rookie crew: 75 and 25.
TEST_F(CrewEscape, TheCrewsSkillDecidesWhoJumpsAndWhoseChuteOpens) {
    struct Case { int skill; double jump, fail; } cases[] = {{3, 0.95, 0.05}, {0, 0.75, 0.25}};
    for (const Case& c : cases) {
        AIGroup* g = Bombers(1, c.skill);
        ASSERT_NE(g, nullptr);
        PilotData& p = *g->members;
        Aircraft& a = *p.aircraft;
        SetRandomSeed(99);
        int jumped = 0, failed = 0;
        const int rounds = 200;  // nine crewmen each
        for (int i = 0; i < rounds; ++i) {
            records.clear();
            jumped += CrewBailOut(a, p);
            for (const PilotPlayerRecord& r : records) failed += g_aircraft[static_cast<size_t>(r.playerId - 1)]->ripcordTick == 0;
            ClearJumpers(&a);
        }
        // The game's generator over 1800 crewmen: within a few hundredths of the odds.
        EXPECT_NEAR(jumped / (9.0 * rounds), c.jump, 0.07) << c.skill;
        EXPECT_NEAR(static_cast<double>(failed) / jumped, c.fail, 0.05) << c.skill;
        FreeAllAIGroups();
    }
}

TEST_F(CrewEscape, NoFreeSlotLeavesTheRestAboard) {
    AIGroup* g = Bombers(1, 3);
    ASSERT_NE(g, nullptr);
    // Every other slot taken.
    for (int s = FindFreeAircraftSlot(); s >= 0; s = FindFreeAircraftSlot()) {
        g_curPlaneType = 2;
        CreatePlaneSlot(0, s, 0);
    }
    Aircraft* before = g_pCurAircraft;
    EXPECT_EQ(CrewBailOut(*g->members->aircraft, *g->members), 0);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(g_pCurAircraft, before);
}

// Down on the ground with the engine stopped is no emergency: no dead-stick call, no ditching.
TEST_F(CrewEscape, AStoppedEngineOnTheGroundIsNoDeadStick) {
    AIGroupSpec spec;
    spec.planeType = 2;
    spec.groupDriver = 1;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    Aircraft& a = *g->members->aircraft;
    PilotData& p = *g->members;
    ASSERT_NE(a.groundContact, 0);
    a.enginesDead = static_cast<int16_t>((1 << a.engineCount) - 1);
    p.nerve = 10;
    p.nextRun = 0;
    UpdateComputerPilot(a, rig.now + 1);
    EXPECT_TRUE(radio.empty());
    EXPECT_EQ(p.interruptFlags & 1, 0);
}

// Each member of a new flight is announced as a player; the player flies his own aircraft in
// it; the plan's stores and fuel are loaded.
TEST_F(CrewEscape, AFlightsMembersAreAnnouncedAndLoaded) {
    Aircraft& own = rig.OnGround(10, 0);
    AIGroupSpec spec;
    spec.groupIndex = 4;
    spec.size = 3;
    spec.country = 2;
    spec.planeType = 10;
    spec.memberDriver = 31;
    spec.groupDriver = 1;
    spec.playerIndex = 1;
    spec.playerMemberDriver = 70;
    spec.bombs = 5;
    spec.fuelPercent = 50;
    spec.startAltitude = 1000 * 128;
    spec.startSpeed = 80 * 64;
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(records.size(), 3u);
    const char* signs[] = {"B05_1", "B05_2", "B05_3"};
    int k = 0;
    for (PilotData* p = g->members; p; p = p->next, ++k) {
        const PilotPlayerRecord& r = records[static_cast<size_t>(k)];
        EXPECT_EQ(r.playerId, p->aircraft->slot + 1);
        EXPECT_STREQ(r.cpid, signs[k]);
        EXPECT_EQ(std::string(r.handle), std::string("B-lander ") + signs[k]);
        EXPECT_EQ(r.value2, 5);
        EXPECT_STREQ(r.third, "B05");
        EXPECT_EQ(p->aircraft->ordnanceCount, 5);
        EXPECT_EQ(p->aircraft->fuel, p->aircraft->fuelCapacity / 2);
        // The bomber program gives a bomber role (the player here flies another program).
        EXPECT_EQ((p->aircraft->flags & 0x8) != 0, k != 1) << k;
    }
    PilotData* second = g->members->next;
    EXPECT_EQ(second->aircraft, &own);  // the player's place
    EXPECT_EQ(second->driver, 70);
    EXPECT_FALSE(own.flags & kAircraftComputer);
    EXPECT_EQ(g->members->driver, 31);
    FreeAllAIGroups();
    EXPECT_TRUE(own.flags & kAircraftInUse);  // freeing the flight leaves the player flying
}
