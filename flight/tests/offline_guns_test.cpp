// The player's guns in an offline flight: the flight loops the computer aircraft's display
// records back into the player slots, and the guns test the bullets against those slots.
// What they hit must be the aircraft whose record filled the slot.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "core/matrix.h"
#include "flight/flight_run.h"
#include "flight/mission_flight.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"

namespace {

constexpr int kTargetType = 2;

int32_t FineZ(const Aircraft& a) { return static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312); }

// Puts `a` at the fine point (x, y, z), its world position with it.
void Place(Aircraft& a, int32_t x, int32_t y, int32_t z) {
    a.fineX = x;
    a.fineY = y;
    a.posX = (x + 8) / 16;
    a.posY = (y + 8) / 16;
    a.altitude = static_cast<int32_t>(static_cast<int64_t>(z) * 312 / 64);
    a.altitudeCoarse = a.altitude * 4 / 312;
}

struct OfflineGuns : ::testing::Test {
    FlightRig rig;
    WithWeapons<RecordingFlightHooks> hooks;
    FlightRun run;
    MissionFlight flight{run};
    uint32_t now = 1000;
    std::vector<std::string> said;
    PlaneShape shape;  // an aircraft 11 units from its middle to its farthest point

    void SetUp() override {
        rig.NewFlight(now);
        SetFlightHooks(&hooks);
        shape.sizeWords = {11 * 24, 11 * 24};
        SetPlaneShape(kTargetType, &shape);
        run.clock = [this] { return ++now; };
        run.message = [this](const char* t, int) { said.emplace_back(t); };
        run.EnterFlight(FlightModeInput{}, now);
        flight.BeginStream();
    }
    void TearDown() override {
        flight.LeaveFlight();
        SetPlaneShape(kTargetType, nullptr);
        SetFlightHooks(&rig.hooks);
    }
    Aircraft& Computer(int slot) {
        Aircraft& a = rig.InAir(kTargetType, 1500 * 128, 8000, 170, slot);
        a.flags = static_cast<int16_t>(a.flags | kAircraftComputer);
        a.country = 2;
        return a;
    }
};

}  // namespace

// One computer aircraft held ahead on the gun line, the nearest; another far off to the
// side. Ten seconds of fire: the one aimed at takes the hits, down to a kill; the other
// none, whichever of the two slots is aimed at. (The display records once carried their
// place in the display set, so the guns took the first for the player's own aircraft and
// sent a hit on the n-th to slot n - 1.)
TEST_F(OfflineGuns, ThePlayersHitsLandOnTheAircraftAimedAt) {
    for (const int aimed : {1, 2}) {
        SCOPED_TRACE(aimed);
        ResetPlayerSlots();
        ClearTargetTables();
        Aircraft& own = rig.InAir(0, 1500 * 128, 8000, 170, 0);
        own.country = 1;
        Aircraft& ahead = Computer(aimed);
        Aircraft& aside = Computer(3 - aimed);
        g_numAircraft = 3;
        SelectAircraft(&own);
        ASSERT_TRUE(own.weaponState.hasGuns);
        ASSERT_TRUE(own.weaponState.localBullets);
        Place(aside, own.fineX, own.fineY + 16 * 3000, FineZ(own));
        for (int t = 0; t < 600 && ahead.hitPoints > 0; ++t) {
            int16_t v[3] = {16000, 0, 0};
            RotateShortVector(&v[0], &v[1], &v[2], own.viewOrient);
            Place(ahead, own.fineX + v[0] * 2400 / 16000, own.fineY + v[1] * 2400 / 16000,
                  FineZ(own) + v[2] * 2400 / 16000);
            ahead.heading = own.heading;
            own.weaponState.firingUntil = static_cast<int32_t>(now) + 60;
            run.FlightTick();
            ASSERT_TRUE(run.Running()) << t;
        }
        // Both were shown in the player slots under their target numbers.
        EXPECT_GE(FindPlayerSlot(2), 0);
        EXPECT_GE(FindPlayerSlot(3), 0);
        EXPECT_EQ(ahead.hitPoints, 0);
        EXPECT_EQ(aside.hitPoints, 84);
        EXPECT_EQ(own.hitPoints, 84);
    }
}
