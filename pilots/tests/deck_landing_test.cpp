// Computer pilots of carrier aircraft land on their carrier's deck: the circuit lines up
// with the moving deck, the wires stop the aircraft on it, and a pilot whose carrier is sunk
// diverts to a land field of his side. Flown through the flight model with the authored
// programs over a world of sea with one carrier.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "pilots/ai_group.h"
#include "pilots/tests/flight_fixture.h"
#include "sim/model/flight_globals.h"

namespace {

constexpr int kCarrier = 3, kLandField = 2;
// F6F-3 Hellcats, the carriers' fighters of the sample world.
constexpr int kHellcat = 37;
// The deck's height (17 m) in world units.
constexpr int32_t kDeckZ = 28;

class DeckLanding : public FlightFixture {
protected:
    void SetUp() override {
        FlightFixture::SetUp();
        if (HasFatalFailure()) return;
        Aircraft& own = *g_aircraft[0];
        own.posX = own.fineX / 16 - 200000;
        own.fineX = own.posX * 16;
        country = own.country;
        hooks.hasPlacement = true;
        hooks.nearestCountry = country;
        // The carrier sails at 15 knots (7.7 m/s, 760 units a minute) on 030; a land field of
        // ours lies nearer the flight than the carrier does.
        hooks.fields = {{kCarrier, {0, 0, kDeckZ, 300, 1, country}}, {kLandField, {-45000, 45000, 0, 0, 0, country}}};
        hooks.deck = {kCarrier, 0, 0, kDeckZ, 300, 760, g_gameTick, false};
    }

    // Two Hellcats of the carrier in the air north-west of it, turning for home after their
    // one waypoint.
    std::vector<Aircraft*> LaunchFlight() {
        GroupWaypoint wps[2];
        wps[1] = {-25000, 20000, 900 * 128, 0, 0, 0, 0};
        AIGroupSpec spec = InAir(FlightSpec(0, country, kHellcat, 2, wps, 2), -30000, 25000, 900 * 128, 110 * 64, 0);
        spec.homeField = kCarrier;
        AIGroup* g = CreateAIGroup(spec);
        if (!g) return {};
        return Members(g);
    }

    int country = 0;
};

struct Landing {
    bool touched = false, ended = false, onDeck = false;
    int32_t touchX = 0, touchY = 0;
    int32_t endX = 0, endY = 0, surface = 0;
};

}  // namespace

// Each fighter flies the circuit to the sailing deck, touches down on it, is stopped by the
// wires within a few metres and ends its flight landed, standing on the deck; its landing
// report is a carrier's. Before, the pilots diverted to a land field (and, flying at the
// deck's height, went into the sea by it).
TEST_F(DeckLanding, CarrierFightersLandOnTheMovingDeckAndStopOnIt) {
    hooks.groundType = 26;  // the sea everywhere off the deck: a miss ends in the water
    const std::vector<Aircraft*> planes = LaunchFlight();
    ASSERT_EQ(planes.size(), 2u);
    std::map<int, Landing> seen;
    for (int t = 0; t < 60 * 60 * 25 && seen.size() < 2 * 2; ++t) {
        Tick();
        for (Aircraft* a : planes) {
            Landing& l = seen[a->slot];
            if (!l.touched && a->groundContact) {
                l.touched = true;
                l.touchX = a->posX;
                l.touchY = a->posY;
            }
            if (!l.ended && hooks.ended.count(a->slot)) {
                l.ended = true;
                l.onDeck = hooks.OnDeck(a->posX, a->posY);
                l.endX = a->posX;
                l.endY = a->posY;
                l.surface = a->surfaceObject;
            }
        }
        bool all = true;
        for (Aircraft* a : planes) all = all && seen[a->slot].ended;
        if (all) break;
    }
    for (Aircraft* a : planes) {
        SCOPED_TRACE(a->slot);
        const Landing& l = seen[a->slot];
        ASSERT_NE(a->pilot, nullptr);
        EXPECT_EQ(a->pilot->destField, kCarrier) << "diverted";
        ASSERT_TRUE(l.ended) << "still flying";
        EXPECT_EQ(hooks.ended[a->slot], 0) << "did not land";
        EXPECT_TRUE(l.onDeck) << "ended off the deck at " << l.endX << ", " << l.endY;
        EXPECT_EQ(l.surface, FlightWorldHooks::kDeckObject);
        // Caught by the wires: stopped within 100 units (61 m) of where the wheels touched,
        // a fraction of the 410-unit deck (rolling out it would have gone over the bow).
        EXPECT_LT(Horizontal(*a, l.touchX, l.touchY), 100);
    }
    int carrierReports = 0;
    for (const std::string& line : radio)
        for (const char* said : {"Caught the third wire!", "Whew!  Caught the wire!", "Another CV landing...barely!",
                                 "Landed hard but I'm okay."})
            carrierReports += line.find(said) != std::string::npos;
    EXPECT_EQ(carrierReports, 2);
}

// A flight whose carrier is sunk on its way home (its deck gone from the world) diverts to
// the nearest land field of its side and lands there.
TEST_F(DeckLanding, AFlightWhoseCarrierIsSunkDivertsToALandFieldAndLands) {
    const std::vector<Aircraft*> planes = LaunchFlight();
    ASSERT_EQ(planes.size(), 2u);
    Run(60 * 60, [](int) {});
    hooks.deck.sunk = true;
    Run(60 * 60 * 25, [](int) {});
    for (Aircraft* a : planes) {
        SCOPED_TRACE(a->slot);
        ASSERT_NE(a->pilot, nullptr);
        EXPECT_EQ(a->pilot->destField, kLandField);
        ASSERT_TRUE(hooks.ended.count(a->slot)) << "still flying";
        EXPECT_EQ(hooks.ended[a->slot], 0) << "did not land";
        EXPECT_LT(Horizontal(*a, -45000, 45000), 3000);
    }
}

// A flight that starts on the ground stands on the ground under each member's place, at
// its height: here a field on a 365 m table (the still deck, 2 km from the field the flight
// set-up places new aircraft on, which lies at sea level). Before, each member kept the
// height of that placement and stood 365 m inside the ground.
TEST_F(DeckLanding, AFlightStartingOnRaisedGroundStandsOnIt) {
    constexpr int32_t kTableZ = 600;  // world units
    hooks.fields = {{0, {-3000, 0, 0, 0, 0, country}}, {kCarrier, {0, 0, kTableZ, 0, 0, country}}};
    hooks.deck = {kCarrier, 0, 0, kTableZ, 0, 0, g_gameTick, false};
    AIGroupSpec spec = FlightSpec(0, country, kHellcat, 2);
    spec.homeField = kCarrier;  // on the ground at the origin, on the table
    AIGroup* g = CreateAIGroup(spec);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Members(g).size(), 2u);
    for (const Aircraft* a : Members(g)) {
        SCOPED_TRACE(a->slot);
        EXPECT_EQ(a->surfaceObject, FlightWorldHooks::kDeckObject);
        EXPECT_EQ(a->terrainHeight, kTableZ * 312 / 4);
        EXPECT_EQ(a->altitude, a->terrainHeight + a->wheelHeight + a->gearHeight);
    }
}
