#include "testsupport/headless_flight.h"

#include <cstdio>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/user_flight.h"
#include "sim/flight_globals.h"
#include "sim/flight_hooks.h"
#include "sim/flight_model.h"
#include "sim/flight_run.h"
#include "sim/weapons.h"
#include "testsupport/flight_rig.h"

namespace {

// The recording hooks of the rig, with the end of an aircraft's flight going to the run.
class RunHooks : public WithWeapons<RecordingFlightHooks> {
public:
    explicit RunHooks(FlightRun& run) : run_(run) { record = false; }
    void EndAircraftFlight(Aircraft& a, int reason) override {
        WithWeapons<RecordingFlightHooks>::EndAircraftFlight(a, reason);
        Aircraft* keep = g_pCurAircraft;
        SelectAircraft(&a);
        run_.EndAircraftFlight(reason);
        SelectAircraft(keep);
    }

private:
    FlightRun& run_;
};

// The two sides' aircraft types: fighters of either side of the Second World War.
constexpr int kSideTypes[2][2] = {{0, 5}, {6, 7}};
// How far apart the two sides start, in coarse position units (posX); they fly toward each other.
constexpr int32_t kSideGap = 160000;

}  // namespace

HeadlessFlightResult RunHeadlessFlight(const HeadlessFlightOptions& o) {
    HeadlessFlightResult r;
    const int count = o.aircraft < 2 ? 2 : (o.aircraft > kAircraftSlots ? kAircraftSlots : o.aircraft);
    FlightRig rig;
    if (!rig.error.empty()) {
        r.error = rig.error;
        return r;
    }
    FlightRun run;
    WeaponFlightSeams weapons;
    run.SetSeams(&weapons);
    RunHooks hooks(run);
    SetFlightHooks(&hooks);
    rig.NewFlight(1000);
    SetRandomSeed(o.seed);
    SeedFlightRandom(o.seed);
    uint32_t now = rig.now;
    run.clock = [&now] { return ++now; };
    run.message = [](const char*, int) {};
    const int playerSide = o.playerSide == 2 ? 2 : 1;
    for (int slot = 0; slot < count; ++slot) {
        // Slot 0 is the player's; the others alternate between the sides.
        const int side = slot == 0 ? playerSide : (slot % 2 == 1 ? 1 : 2);
        const int type = kSideTypes[side - 1][(slot / 2) % 2];
        const PlaneData* d = GetPlaneData(type);
        const int32_t alt = (1500 + 40 * (slot % 20) + static_cast<int32_t>(GameRandom(50))) * 128;
        Aircraft& a = rig.InAir(type, alt, (d->stallSpeed + d->topSpeed) / 2, 170, slot);
        a.country = static_cast<int16_t>(side);
        a.fuel = d->fuelCapacity;
        const int rank = slot / 2;
        a.posX = (side == 1 ? 0 : kSideGap) + static_cast<int32_t>(GameRandom(2000));
        a.posY = rank * 1200;
        a.fineX = a.posX * 16;
        a.fineY = a.posY * 16;
        a.heading = static_cast<int16_t>(side == 1 ? 0 : 1800);
        BuildOrientation(a);
        for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
        if (slot != 0) {
            a.flags = static_cast<int16_t>(a.flags | kAircraftComputer);
            if (!g_pilotData[static_cast<size_t>(slot)]) g_pilotData[static_cast<size_t>(slot)] = new PilotData{};
            a.pilot = g_pilotData[static_cast<size_t>(slot)];
        }
        if (slot != 0 || o.playerAutopilot) SetAutopilot(1, a);
    }
    g_numAircraft = static_cast<int16_t>(count);
    g_viewedAircraft = 0;
    g_chosenPlane = g_aircraft[0]->type;

    FlightModeInput in;
    in.missionLoaded = true;
    in.continuousBattleSetting = o.continuousBattle;
    run.EnterFlight(in, now);
    StartFlightWeapons(1, now);
    run.takeoffField = 0;
    run.flightEndTime = now + static_cast<uint32_t>(o.tickLimit);
    const uint32_t start = now;
    // A flight always ends: the end time above, or at the latest a bound well past it.
    while (run.Running() && now - start < static_cast<uint32_t>(o.tickLimit) + 2000) run.FlightTick();
    if (run.Running()) run.EndOfFlight(kOutcomeEnded);
    r.outcome = run.SettleFlight();
    r.score = run.score[0];
    r.ticks = static_cast<int>(now - start);
    for (int side = 1; side <= 2; ++side) {
        SideSummary s;
        s.country = side;
        int64_t alt = 0;
        for (int slot = 0; slot < count; ++slot) {
            const int startSide = slot == 0 ? playerSide : (slot % 2 == 1 ? 1 : 2);
            if (startSide != side) continue;
            ++s.aircraft;
            const Aircraft& a = *g_aircraft[static_cast<size_t>(slot)];
            if (a.flags & kAircraftInUse) {
                ++s.inFlight;
                alt += a.altitude;
            } else {
                ++s.lost;
            }
        }
        s.meanAltitude = s.inFlight ? alt / s.inFlight : 0;
        r.sides.push_back(s);
    }
    uint64_t h = 1469598103934665603ull;
    for (int slot = 0; slot < count; ++slot) {
        const Aircraft& a = *g_aircraft[static_cast<size_t>(slot)];
        for (int64_t v : {static_cast<int64_t>(a.fineX), static_cast<int64_t>(a.fineY),
                          static_cast<int64_t>(a.altitude), static_cast<int64_t>(a.flags)}) {
            h ^= static_cast<uint64_t>(v);
            h *= 1099511628211ull;
        }
    }
    r.fingerprint = h;
    SetFlightHooks(&rig.hooks);
    return r;
}

std::string FormatHeadlessFlightResult(const HeadlessFlightResult& r) {
    char line[200];
    std::string out;
    std::snprintf(line, sizeof line, "outcome %d (%s)\nscore %d\nticks %d\n", r.outcome,
                  GetOutcomeInfo(r.outcome).debrief, r.score, r.ticks);
    out += line;
    for (const SideSummary& s : r.sides) {
        std::snprintf(line, sizeof line, "side %d: %d aircraft, %d in flight, %d lost, mean altitude %lld m\n",
                      s.country, s.aircraft, s.inFlight, s.lost,
                      static_cast<long long>(s.meanAltitude / 128));
        out += line;
    }
    return out;
}
