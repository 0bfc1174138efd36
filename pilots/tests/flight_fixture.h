// Flights of computer pilots flown through the flight model and the weapons with the
// authored programs of data/drivers: the programs compiled and loaded, the flight's and the
// weapons' hooks installed, the radio heard, the player's own aircraft standing on the
// ground, and the world stepped tick by tick.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "pilots/ai_group.h"
#include "pilots/scenario_scores.h"
#include "pilots/tests/driver_files.h"
#include "sim/weapons/weapons.h"
#include "testsupport/computer_pilots.h"
#include "testsupport/flight_rig.h"
#include "testsupport/weapon_fakes.h"

// The flight's hooks with the weapons. An aircraft whose flight ends leaves the sky, except
// a crew that bailed out (reason -1): its record flies on as a falling pilot.
class FlightWorldHooks : public WithWeapons<RecordingFlightHooks> {
public:
    std::map<int, int> ended;  // slot -> reason
    void EndAircraftFlight(Aircraft& a, int reason) override;
    // Where bullets met the ground (fine units): the guns' ground test's probes.
    struct GroundHit {
        int32_t x, y;
    };
    std::vector<GroundHit> gunGroundHits;
    // Airfields by number (flight units, the flags word, the country); empty: every
    // placement is the one field of RecordingFlightHooks. The nearest site's country is that
    // of the nearest of them.
    struct FieldAt {
        int32_t x, y, z;
        int16_t heading;
        int32_t flags, country;
    };
    std::map<int, FieldAt> fields;
    // A carrier's flight deck, the field `field` (its flags and country in `fields`): 250 m by
    // 30 m (410 by 50 units) at height z, its middle at (x, y) at tick `since`, sailing along
    // its heading at `unitsPerMinute`. Probes straight down over it meet the deck (object
    // kDeckObject, type 28) until it is sunk; its airfield placement is where it is now.
    struct Deck {
        int field = -1;
        int32_t x = 0, y = 0, z = 0;
        int16_t heading = 0;
        int32_t unitsPerMinute = 0;
        uint32_t since = 0;
        bool sunk = false;
    };
    Deck deck;
    static constexpr int32_t kDeckObject = 7000;
    // The deck's middle at the current game tick.
    void DeckCentre(int32_t* x, int32_t* y) const;
    // True when the point (world units) lies on the deck as it is now.
    bool OnDeck(int32_t x, int32_t y) const;
    int32_t ObjectType(int32_t id) override;
    bool AirfieldPlacement(int placement, int32_t* x, int32_t* y, int32_t* z, int16_t* heading) override;
    int32_t AirfieldFlags(int placement) override;
    int32_t NearestSiteCountry(int32_t fineX, int32_t fineY) override;
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                                int32_t z1, int32_t mode) override;
};

// The weapons' hooks with the mission's bomb scoring; every bomb's impact point is kept.
class ScoringWeaponHooks : public WithPilotScoring<RecordingWeaponHooks> {
public:
    struct Impact {
        int slot;
        int32_t x, y;
    };
    std::vector<Impact> impacts;
    void ScoreBombImpact(int slot, int32_t x, int32_t y) override {
        impacts.push_back({slot, x, y});
        WithPilotScoring<RecordingWeaponHooks>::ScoreBombImpact(slot, x, y);
    }
};

class FlightFixture : public ::testing::Test {
protected:
    // Loads the programs, installs the hooks (no recording), starts the flight at tick 1000
    // and puts the player's aircraft (type 2) on the ground at the origin.
    void SetUp() override;
    void TearDown() override;
    // The home and destination field: a runway at the origin along +x, ours; the player's
    // own aircraft moves far away (it is heard, not flown). Returns the field's country.
    int UseHomeField();

    // Steps the world one tick: the computer pilots, every computer aircraft in the sky
    // (slot 0 too when `withPlayer`), then the weapons.
    void Tick(bool withPlayer = false);
    // Runs the world for `ticks`, calling `each(second)` once a second (from second 0).
    template <class Each>
    void Run(int ticks, Each each) {
        for (int t = 0; t < ticks; ++t) {
            Tick();
            if (t % 60 == 0) each(t / 60);
        }
    }
    // Runs the world for up to `ticks`, stopping after the first tick on which `done()`
    // holds. Returns the ticks run before that tick (`ticks` when it never held).
    template <class Done>
    int Fly(int ticks, Done done) {
        for (int t = 0; t < ticks; ++t) {
            Tick();
            if (done()) return t;
        }
        return ticks;
    }
    // A flight of `size` of `type` in the air at (x, y), `altitude` (1/128 m) up at `speed`
    // (1/64 m/s), flying `heading` towards a waypoint at (wx, wy) at the same height.
    AIGroup* AirborneFlight(int index, int country, int type, int size, int skill, int32_t x, int32_t y,
                            int16_t heading, int32_t wx, int32_t wy, int morale = 3,
                            int32_t altitude = 1500 * 128, int32_t speed = 130 * 64);
    // The members' aircraft of a group, leader first.
    static std::vector<Aircraft*> Members(const AIGroup* g);

    FlightRig rig;
    FlightWorldHooks hooks;
    ScoringWeaponHooks weaponHooks;
    DriverFiles files;
    std::vector<std::string> radio;
};

// The set-up of flight `index`: `size` aircraft of `type` for `country` flying `route` (empty:
// none given) with pilots of `skill`. All else stays as AIGroupSpec has it: the fighters'
// programs, on the ground at the origin.
AIGroupSpec FlightSpec(int index, int country, int type, int size, std::span<const GroupWaypoint> route = {},
                       int skill = AIGroupSpec{}.skill);
// `spec` started in the air at (x, y), `altitude` (1/128 m) up at `speed` (1/64 m/s), flying
// `heading`.
AIGroupSpec InAir(AIGroupSpec spec, int32_t x, int32_t y, int32_t altitude, int32_t speed,
                  int16_t heading = AIGroupSpec{}.startHeading);
// Flight `index`: three level bombers (type 10) with the bombers' programs and pilots of skill
// 2, in the air over the origin at 3000 m and 90 m/s, flying `route`.
AIGroupSpec BomberFlightSpec(int index, int country, std::span<const GroupWaypoint> route);
// Flight `index`: a column of three vehicles (type 9) in convoy with the vehicles' programs,
// on the ground at the origin, driving `road`.
AIGroupSpec ColumnSpec(int index, int country, std::span<const GroupWaypoint> road);
// The country on the other side of the war from `country`.
int OtherSide(int country);

// The tallies of one friendly flight of `planeCount` that attacks its primary target: the
// waypoints' actions in route order (1 initial point, 2 target).
void ScoreAttackingFlight(int planeCount, std::initializer_list<int> waypointActions);

// Horizontal distance in world units from the aircraft to (x, y).
int32_t Horizontal(const Aircraft& a, int32_t x, int32_t y);
