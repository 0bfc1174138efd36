// The two-sided mission of 16 aircraft entered offline, shared by the flight's tests: the
// player leads group 0 ("A01", four aircraft) of side A with group 1 ("A02"); side B flies
// groups 2 and 3; the authored computer-pilot programs are loaded. A test changes the
// mission before the flight starts in Prepare.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "world/world_files.h"
#include "flight/mission_flight.h"
#include "missions/mission.h"
#include "pilots/ai_group.h"
#include "pilots/driver_program.h"
#include "pilots/scenario_groups.h"
#include "sim/model/flight_model.h"
#include "testsupport/flight_rig.h"
#include "testsupport/headless_flight.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

class OfflineMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(LoadComputerPilotPrograms("", "", scratch.str(), &error)) << error;
        rig.NewFlight(1000);
        testsupport::BuildTwoSidedMission(mission, 16);
        Prepare(mission);
        g_pMission = &mission;
        g_pMissionCore = mission.GetCore();
        Aircraft& own = rig.OnGround(0, 0);
        own.country = 1;
        g_numAircraft = 1;
        run.message = [this](const char* text, int) { said.emplace_back(text); };
        run.clock = [this] { return ++rig.now; };
        FlightModeInput in;
        in.missionLoaded = true;
        run.EnterFlight(in, rig.now);
        flight.BeginStream();
        flight.EnterMissionFlight(rig.now);
    }
    void TearDown() override {
        flight.LeaveFlight();
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
        SetWorldFileOpener(nullptr);
        FreeDriverPrograms();
        FreeFormations();
    }
    // Called with the built mission before the flight starts.
    virtual void Prepare(CMission&) {}

    static AIGroup* Group(int index) {
        for (AIGroup* g = g_scenarioGroups; g; g = g->nextScenario)
            if (g->groupIndex == index) return g;
        return nullptr;
    }
    GroupPlan& Plan(int g) { return *mission.GetCore()->Plan(g, 0); }

    testsupport::TempDir scratch;
    FlightRig rig;
    CMission mission;
    FlightRun run;
    MissionFlight flight{run};
    std::vector<std::string> said;
};
