// The end of a computer aircraft's flight reaches the campaign's crew roster: the plane
// flying under the victim's call sign gets the end code, the killer's plane the kill (none
// for a killer of the victim's own side), whatever the flight's own bookkeeping does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "flight/flight_run.h"
#include "flight/mission_flight.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"

namespace {

// Two groups of the mission: A01 of side 1 with four planes, B01 of side 2 with two; the
// first plane of A01 has the mission call sign "Red1", the others none.
class RosterLossMission : public CrewRosterMission {
public:
    std::map<std::tuple<int, int, int>, std::string> signs{{{0, 0, 0}, "Red1"}};
    int GetPlayerGroup() const override { return 0; }
    int GetGroupCount() const override { return 2; }
    int GetCurrentVariation() const override { return 0; }
    int GetGroupSide(int g) const override { return g == 0 ? 1 : 2; }
    int GetGroupNationality(int g) const override { return g; }
    int GetPlaneCount(int g, int) const override { return g == 0 ? 4 : 2; }
    int GetPlaneType(int, int) const override { return 5; }
    std::string GetGroupCode(int g) const override { return g == 0 ? "A01" : "B01"; }
    std::string GetCallSign(int g, int v, int p) const override {
        const auto it = signs.find({g, v, p});
        return it == signs.end() ? std::string() : it->second;
    }
    void SetCallSign(int g, int v, int p, const std::string& s) override { signs[{g, v, p}] = s; }
};

struct RosterLossFixture : ::testing::Test {
    FlightRig rig;
    FlightRun run;
    uint32_t now = 1000;
    std::vector<PilotData> pilots = std::vector<PilotData>(8);

    void SetUp() override {
        SetCrewStationListSource([](int, std::vector<uint8_t>* s) {
            *s = {1};
            return true;
        });
        RosterLossMission mission;
        CCampaign campaign;
        g_pCrewRoster = CCrewRoster::BuildFromCampaign(mission, campaign).release();
        run.clock = [this] { return ++now; };
        run.message = [](const char*, int) {};
    }
    void TearDown() override {
        for (int s = 0; s < 8; ++s)
            if (g_aircraft[size_t(s)]) g_aircraft[size_t(s)]->pilot = nullptr;
        delete g_pCrewRoster;
        g_pCrewRoster = nullptr;
        SetCrewStationListSource(nullptr);
    }
    // A computer aircraft in `slot` flying under `sign` as the flight pads it (five characters).
    Aircraft& Member(int slot, int country, const char* sign) {
        Aircraft& a = rig.InAir(0, 1000 * 128, 5000, 170, slot);
        a.country = static_cast<int16_t>(country);
        if (slot > 0) a.flags = static_cast<int16_t>(a.flags | kAircraftComputer);
        PilotData& p = pilots[size_t(slot)];
        std::snprintf(p.callSign, sizeof p.callSign, "%-5.5s", sign);
        a.pilot = &p;
        return a;
    }
    void Enter() {
        FlightModeInput in;
        in.missionLoaded = true;
        run.EnterFlight(in, now);
    }
};

TEST_F(RosterLossFixture, ComputerLossesAndKillsReachTheRosterByCallSign) {
    ASSERT_EQ(g_pCrewRoster->GetPlaneCallSign(0, 2), "A013");
    struct Case {
        int victimSlot, killerSlot, reason;
        int group, plane, outcome;   // the victim's plane and its end code
        int killerGroup, killerPlane, kills;  // the killer's plane and its kills after
    };
    const Case cases[] = {
        // A wingman of A01 shot down by the second plane of B01.
        {2, 3, 2, 0, 2, 2, 1, 1, 1},
        // The leader, under the mission's own call sign, crashed without a killer.
        {1, -1, 4, 0, 0, 4, 1, 1, 0},
        // A B01 plane shot down by an A01 wingman: the kill goes to A01's fourth plane.
        {3, 4, 2, 1, 1, 2, 0, 3, 1},
        // An end with a negative code is booked as 6; a killer of the same side counts nothing.
        {4, 2, -1, 0, 3, 6, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.victimSlot);
        MissionFlight flight(run);
        rig.NewFlight(now);
        Member(0, 1, "");
        Member(1, 1, "Red1");
        Member(2, 1, "A013");
        Member(3, 2, "B012");
        Member(4, 1, "A014");
        g_numAircraft = 5;
        for (int s = 1; s < 5; ++s) g_aircraft[size_t(s)]->damageBySlot.fill(0);
        Aircraft& victim = *g_aircraft[size_t(c.victimSlot)];
        if (c.killerSlot >= 0) victim.damageBySlot[size_t(c.killerSlot)] = 30;
        Enter();
        for (int g = 0; g < 2; ++g)
            for (int p = 0; p < g_pCrewRoster->GetPlaneCount(g); ++p) g_pCrewRoster->SetPlaneOutcome(g, p, -1);
        const int killsBefore = g_pCrewRoster->GetPlaneKills(c.killerGroup, c.killerPlane);
        SelectAircraft(&victim);
        run.EndAircraftFlight(c.reason);
        EXPECT_EQ(g_pCrewRoster->GetPlaneOutcome(c.group, c.plane), c.outcome);
        EXPECT_EQ(g_pCrewRoster->GetPlaneKills(c.killerGroup, c.killerPlane) - killsBefore, c.kills);
        // No other plane's end is touched.
        int open = 0;
        for (int g = 0; g < 2; ++g)
            for (int p = 0; p < g_pCrewRoster->GetPlaneCount(g); ++p) open += g_pCrewRoster->GetPlaneOutcome(g, p) == -1;
        EXPECT_EQ(open, 5);
    }
}

// The mission read again for its flight takes the call signs the roster gave its planes,
// where it names none itself.
TEST_F(RosterLossFixture, RosterCallSignsGoIntoTheFlownMission) {
    RosterLossMission flown;
    flown.signs[{0, 0, 1}] = "Blue2";
    g_pCrewRoster->StoreCallSigns(flown);
    EXPECT_EQ(flown.GetCallSign(0, 0, 0), "Red1");
    EXPECT_EQ(flown.GetCallSign(0, 0, 1), "Blue2");
    EXPECT_EQ(flown.GetCallSign(0, 0, 3), "A014");
    EXPECT_EQ(flown.GetCallSign(1, 0, 1), "B012");
}

}  // namespace
