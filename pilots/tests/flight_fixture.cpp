/*
 * Sets up and steps a small simulated world for tests of computer pilots. SetUp compiles the
 * driver programs and installs the hooks. Each Tick then advances the clock, lets the pilots
 * decide, moves the aircraft and runs the weapons. The hooks answer the flight model's questions
 * about ground, airfields and deck from plain data that a test fills in, and they note ended
 * flights and bullet strikes for it to read. World positions are whole units and fine positions
 * are sixteenths of them, so conversions multiply or divide by 16. The free functions build group
 * specs and scores.
 */
#include "pilots/tests/flight_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/pilot_steering.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"

void FlightWorldHooks::EndAircraftFlight(Aircraft& a, int reason) {
    WithWeapons<RecordingFlightHooks>::EndAircraftFlight(a, reason);
    // A second end for the same slot overwrites the first reason. Zeroing flags also clears
    // kAircraftInUse, so Tick stops stepping the aircraft; a negative reason leaves it flying.
    ended[a.slot] = reason;
    if (reason >= 0) a.flags = 0;
}

void FlightWorldHooks::DeckCentre(int32_t* x, int32_t* y) const {
    int16_t s, c;
    SinCosTenths(deck.heading, &s, &c);
    // 3600 ticks make a minute, and sine and cosine are scaled so that 16384 is 1. At 600 units
    // per minute, 1800 ticks after `since`, run is 300; with c = 16384 and s = 0 the middle has
    // moved 300 along x. The 64-bit product keeps long runs from overflowing.
    const int64_t run = static_cast<int64_t>(deck.unitsPerMinute) * static_cast<int64_t>(g_gameTick - deck.since) / 3600;
    *x = deck.x + static_cast<int32_t>(run * c / 16384);
    *y = deck.y + static_cast<int32_t>(run * s / 16384);
}

bool FlightWorldHooks::OnDeck(int32_t x, int32_t y) const {
    if (deck.field < 0 || deck.sunk) return false;
    int32_t cx, cy;
    DeckCentre(&cx, &cy);
    int16_t s, c;
    SinCosTenths(deck.heading, &s, &c);
    const int64_t dx = static_cast<int64_t>(x) - cx, dy = static_cast<int64_t>(y) - cy;
    // Turns the offset from the middle into distances along and across the heading, so the test is
    // a plain rectangle whatever the course. With c = 16384 and s = 0, a point 200 ahead and 30
    // aside passes the length limit but fails the width.
    const int64_t along = (dx * c + dy * s) / 16384, across = (dy * c - dx * s) / 16384;
    return std::abs(along) <= 205 && std::abs(across) <= 25;
}

int32_t FlightWorldHooks::ObjectType(int32_t id) {
    // Only `field` is tested, so the object keeps its type after the deck is sunk.
    if (deck.field >= 0 && id == kDeckObject) return 28;
    return WithWeapons<RecordingFlightHooks>::ObjectType(id);
}

int32_t FlightWorldHooks::ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                                              int32_t y1, int32_t z1, int32_t mode) {
    // Straight down through the deck: the deck (fine units here, world units on the deck).
    const int32_t deckZ = deck.z * 16;
    // Taking min and max accepts a probe given in either direction, and one that ends exactly at
    // deck height counts. A hit returns at once, so the base hooks are not asked about the ground
    // below.
    if (x0 == x1 && y0 == y1 && OnDeck(x0 / 16, y0 / 16) && std::min(z0, z1) <= deckZ && std::max(z0, z1) >= deckZ) {
        TerrainHit& h = out->hits[0];
        h.id = kDeckObject;
        h.x = x0;
        h.y = y0;
        h.z = deckZ;
        // The cast comes before the multiplication, so the square is formed in double and cannot
        // overflow 32 bits.
        h.distanceSquared = static_cast<double>(z0 - deckZ) * (z0 - deckZ);
        h.nx = 0;
        h.ny = 0;
        h.nz = 16384;
        out->count = 1;
        return 1;
    }
    const int32_t n = WithWeapons<RecordingFlightHooks>::ProbeTerrainSegment(out, x0, y0, z0, x1, y1, z1, mode);
    // The guns' ground test shares its mode with the probe straight down under an aircraft;
    // a bullet's path is never vertical.
    constexpr int32_t kGunGroundProbe = 0x22;
    if (mode == kGunGroundProbe && (x0 != x1 || y0 != y1) && n > 0 && out->count > 0)
        gunGroundHits.push_back({out->hits[0].x, out->hits[0].y});
    return n;
}

void FlightFixture::SetUp() {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(SKYREN_SOURCE_DIR) + "/data/drivers")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        files.Write(entry.path().filename().string(), text.str());
    }
    // The compile reads the files just copied under their bare names. A failed assertion leaves
    // SetUp early, and the test body does not run.
    CompileDrivers("rdrivers.txt");
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    LoadProfileXref();
    ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
    hooks.record = false;
    weaponHooks.record = false;
    SetFlightHooks(&hooks);
    SetWeaponHooks(&weaponHooks);
    SetDriverRadioSink([this](const PilotData*, const std::string& text) { radio.push_back(text); });
    rig.now = 1000;
    g_gameTick = rig.now;
    rig.OnGround(2, 0);
}

bool FlightWorldHooks::AirfieldPlacement(int placement, int32_t* x, int32_t* y, int32_t* z, int16_t* heading) {
    // The deck is matched before `fields`, so its moving position wins over an entry with the same
    // number. An unknown number in a filled map returns false and leaves the outputs untouched.
    if (deck.field >= 0 && placement == deck.field) {
        DeckCentre(x, y);
        *z = deck.z;
        *heading = deck.heading;
        return true;
    }
    if (fields.empty()) return WithWeapons<RecordingFlightHooks>::AirfieldPlacement(placement, x, y, z, heading);
    const auto f = fields.find(placement);
    if (f == fields.end()) return false;
    *x = f->second.x;
    *y = f->second.y;
    *z = f->second.z;
    *heading = f->second.heading;
    return true;
}

int32_t FlightWorldHooks::AirfieldFlags(int placement) {
    if (fields.empty()) return WithWeapons<RecordingFlightHooks>::AirfieldFlags(placement);
    const auto f = fields.find(placement);
    return f == fields.end() ? -1 : f->second.flags;
}

int32_t FlightWorldHooks::NearestSiteCountry(int32_t fineX, int32_t fineY) {
    if (fields.empty()) return WithWeapons<RecordingFlightHooks>::NearestSiteCountry(fineX, fineY);
    int32_t country = 0;
    int64_t nearest = -1;
    for (const auto& [n, f] : fields) {
        const int64_t dx = static_cast<int64_t>(f.x) * 16 - fineX, dy = static_cast<int64_t>(f.y) * 16 - fineY;
        // Strictly less, so on a tie the lowest field number wins, as the map is walked in order.
        // A carrier is measured from its entry in `fields`, not from its moving deck.
        if (nearest < 0 || dx * dx + dy * dy < nearest) {
            nearest = dx * dx + dy * dy;
            country = f.country;
        }
    }
    return country;
}

int FlightFixture::UseHomeField() {
    hooks.hasPlacement = true;
    hooks.groundType = 15;
    Aircraft& own = *g_aircraft[0];
    own.posX = own.fineX / 16 - 200000;
    // Rebuilt from posX to keep both coordinates in step: fineX 0 gives posX -200000 and fineX
    // -3200000.
    own.fineX = own.posX * 16;
    hooks.nearestCountry = own.country;
    return own.country;
}

void FlightFixture::TearDown() {
    // Groups are freed while the hooks and sink are still installed. Those point into this
    // fixture, so they must be detached before it is destroyed.
    FreeAllAIGroups();
    SetDriverRadioSink(nullptr);
    SetWeaponHooks(nullptr);
    SetFlightHooks(&rig.hooks);
}

void FlightFixture::Tick(bool withPlayer) {
    ++rig.now;
    g_gameTick = rig.now;
    testsupport::UpdateComputerPilots(rig.now);
    for (int s = withPlayer ? 0 : 1; s < g_numAircraft; ++s) {
        Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (!a || !(a->flags & kAircraftInUse)) continue;
        // StepAircraft takes no aircraft, so the selection must come first.
        SelectAircraft(a);
        StepAircraft(rig.now);
    }
    if (g_offlineSim) FlakTick(rig.now);  // the flight tick's weapons: the guns, then the bombs
    UpdateBombTable(rig.now);
}

AIGroup* FlightFixture::AirborneFlight(int index, int country, int type, int size, int skill, int32_t x, int32_t y,
                                       int16_t heading, int32_t wx, int32_t wy, int morale, int32_t altitude,
                                       int32_t speed) {
    GroupWaypoint wps[2];
    wps[0] = {x, y, altitude, 0, 0, 0, 0};
    wps[1] = {wx, wy, altitude, 0, 0, 0, 0};
    // The spec points into the local wps, so it must not outlive this call.
    AIGroupSpec spec = InAir(FlightSpec(index, country, type, size, wps, skill), x, y, altitude, speed, heading);
    spec.morale = morale;
    spec.attentiveness = 3;
    return CreateAIGroup(spec);
}

std::vector<Aircraft*> FlightFixture::Members(const AIGroup* g) {
    std::vector<Aircraft*> planes;
    for (PilotData* p = g ? g->members : nullptr; p; p = p->next) planes.push_back(p->aircraft);
    return planes;
}

int32_t Horizontal(const Aircraft& a, int32_t x, int32_t y) {
    const double dx = static_cast<double>(a.posX) - x, dy = static_cast<double>(a.posY) - y;
    return static_cast<int32_t>(std::sqrt(dx * dx + dy * dy));
}

AIGroupSpec FlightSpec(int index, int country, int type, int size, std::span<const GroupWaypoint> route, int skill) {
    AIGroupSpec spec;
    spec.groupIndex = index;
    spec.country = country;
    spec.planeType = type;
    spec.size = size;
    spec.skill = skill;
    if (!route.empty()) {
        spec.waypointCount = static_cast<int>(route.size());
        // Only the pointer is stored: the caller's array must live as long as the spec is used.
        spec.waypoints = route.data();
    }
    return spec;
}

AIGroupSpec InAir(AIGroupSpec spec, int32_t x, int32_t y, int32_t altitude, int32_t speed, int16_t heading) {
    spec.startX = x;
    spec.startY = y;
    spec.startAltitude = altitude;
    spec.startSpeed = speed;
    spec.startHeading = heading;
    return spec;
}

AIGroupSpec BomberFlightSpec(int index, int country, std::span<const GroupWaypoint> route) {
    AIGroupSpec spec = InAir(FlightSpec(index, country, 10, 3, route, 2), 0, 0, 3000 * 128, 90 * 64);
    spec.groupDriver = 32;
    spec.memberDriver = 31;
    return spec;
}

AIGroupSpec ColumnSpec(int index, int country, std::span<const GroupWaypoint> road) {
    AIGroupSpec spec = FlightSpec(index, country, 9, 3, road);
    spec.groupDriver = 24;
    spec.memberDriver = 62;
    spec.formation = 4;  // convoy
    return spec;
}

// Any country other than 1 gives 1.
int OtherSide(int country) { return country == 1 ? 2 : 1; }

void ScoreAttackingFlight(int planeCount, std::initializer_list<int> waypointActions) {
    ScoreGroupSetup setup;
    setup.friendly = true;
    setup.planeCount = planeCount;
    setup.waypointCount = static_cast<int>(waypointActions.size());
    // The copy has no bounds check, so the list must fit waypointAction. {1, 2} fills entries 0
    // and 1 with a count of 2.
    std::copy(waypointActions.begin(), waypointActions.end(), setup.waypointAction.begin());
    setup.targetScoreType = {1, 0};
    ResetScenarioScores({setup}, 0);
}
