// The players a flight announces: every computer member when the groups start, and every
// crewman who jumps, written into the own line and read back into the player directory.
#include <gtest/gtest.h>

#include <string>

#include "core/game_random.h"
#include "flight/tests/offline_mission_fixture.h"
#include "net/player_directory.h"
#include "pilots/crew_escape.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

namespace {

// The type of a person (a crewman under his parachute).
constexpr int kPersonType = 19;


// Every member of a group (the player's own aircraft too) is in the directory under its
// slot + 1, with its call sign, its "lander" handle, its group number and flight name.
// Returns the members seen.
int ExpectMembersInDirectory() {
    int members = 0;
    for (int s = 0; s < g_numAircraft; ++s) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (!InUse(a) || !a->pilot || !a->pilot->group) continue;
        ++members;
        const PilotData& p = *a->pilot;
        const PlayerDirEntry* e = nullptr;
        EXPECT_EQ(PDIR_GetEntry(static_cast<int16_t>(s + 1), &e), 1) << "slot " << s;
        if (!e) continue;
        EXPECT_EQ(std::string(e->cpid), std::string(p.callSign)) << "slot " << s;
        EXPECT_EQ(std::string(e->handle), MemberHandle(a->country, p.callSign)) << "slot " << s;
        EXPECT_EQ(std::string(e->label), std::string(p.group->flightName)) << "slot " << s;
        EXPECT_EQ(e->value1, s + 1);
        EXPECT_EQ(e->value2, p.group->groupIndex + 1);
    }
    return members;
}

}  // namespace

// The generated mission with all 81 aircraft: after the first tick the looped-back line has
// re-created the directory for 81 players and holds each of them, though their records fill
// more than one line.
TEST(PlayerRecords, EveryMemberOfTheMissionIsInThePlayerDirectory) {
    testsupport::TempDir dir;
    MissionFlightOptions o;
    o.theaterDir = dir.str();
    o.missionFile = testsupport::WriteTwoSidedMission(dir.str(), 81);
    testsupport::WriteSmallTheater(dir.str());
    o.tickLimit = 3;
    PDIR_Init(0);
    int checked = -1, count = -1, capacity = -1;
    o.onTick = [&](int) {
        if (checked >= 0) return;
        checked = ExpectMembersInDirectory();
        count = PDIR_GetCount();
        capacity = PDIR_GetCapacity();
    };
    const MissionFlightResult r = RunMissionFlight(o);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(checked, 81);
    EXPECT_EQ(count, 81);
    EXPECT_EQ(capacity, 81);
    PDIR_Init(0);
}

namespace {

// Side B's group 3 flies bombers of ten crew stations.
class CrewRecordsTest : public OfflineMissionTest {
protected:
    void Prepare(CMission& m) override {
        PDIR_Init(0);
        m.GetCore()->Plan(3, 0)->planeType = 10;
    }
    void TearDown() override {
        OfflineMissionTest::TearDown();
        PDIR_Init(0);
    }
};

}  // namespace

TEST_F(CrewRecordsTest, GroupsAndJumpingCrewsAreAnnounced) {
    run.FlightTick();
    EXPECT_EQ(ExpectMembersInDirectory(), 16);
    EXPECT_EQ(PDIR_GetCount(), 16);

    AIGroup* bombers = Group(3);
    ASSERT_NE(bombers, nullptr);
    Aircraft& a = *bombers->members->aircraft;
    SetRandomSeed(5);
    const int jumped = CrewBailOut(a, *a.pilot);
    ASSERT_GT(jumped, 0);
    run.FlightTick();
    int crewmen = 0;
    for (int s = 1; s < g_numAircraft; ++s) {
        const Aircraft* c = g_aircraft[static_cast<size_t>(s)];
        if (!InUse(c) || c->type != kPersonType) continue;
        ++crewmen;
        const PlayerDirEntry* e = nullptr;
        ASSERT_EQ(PDIR_GetEntry(static_cast<int16_t>(s + 1), &e), 1) << "slot " << s;
        EXPECT_EQ(std::string(e->handle).rfind("chute " + std::to_string(s + 1) + " ", 0), 0u) << e->handle;
        EXPECT_EQ(std::string(e->cpid).size(), 5u);
        EXPECT_EQ(std::string(e->label), "chu");
        EXPECT_EQ(e->value2, 1);
    }
    EXPECT_EQ(crewmen, jumped);
    EXPECT_EQ(PDIR_GetCount(), 16 + jumped);
}
