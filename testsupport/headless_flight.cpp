#include "testsupport/headless_flight.h"

#include "flight/flight_sound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/error_state.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/user_flight.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "flight/flight_run.h"
#include "flight/flight_scene.h"
#include "sim/weapons/weapons.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"
#include "flight/mission_flight.h"
#include "flight/theater_hooks.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "platform/base/files.h"
#include "pilots/ai_group.h"
#include "pilots/driver_check.h"
#include "pilots/driver_program.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/scenario_groups.h"
#include "pilots/scenario_scores.h"
#include "testsupport/temp_dir.h"
#include "testsupport/flight_rig.h"

namespace {

// The 2 km around an airfield, in fine units (a flight unit is 78/128 m, 16 fine units).
constexpr int64_t kFieldRadiusFine = 2000 * 128 / 78 * 16;

bool NearAirfield(const Aircraft& a) {
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
        const FineUnits* p = ODT_GetAirfieldPosition(n);
        if (!p) continue;
        const int64_t dx = a.fineX - p[0], dy = a.fineY - p[1];
        if (dx * dx + dy * dy <= kFieldRadiusFine * kFieldRadiusFine) return true;
    }
    return false;
}

// Whether an aircraft of another side has hit it (the damage the flight credits a kill by).
bool HitByTheEnemy(const Aircraft& a) {
    for (int k = 0; k < g_numAircraft && k < kAircraftSlots; ++k) {
        const Aircraft* b = g_aircraft[static_cast<size_t>(k)];
        if (b && b != &a && b->country != a.country && a.damageBySlot[static_cast<size_t>(k)] > 0) return true;
    }
    return false;
}

void CountComputerEnd(ComputerEnds& e, const Aircraft& a, int reason) {
    // An airframe that fails after the enemy's hits (its controls shot away in a dive) was
    // shot down, as the flight's kill credit has it; one that fails unhit was overstressed.
    const bool shotDown = reason == kOutcomeShotDown || (reason == kOutcomeRipped && HitByTheEnemy(a));
    if (a.flags & 0x10) {  // landed
        ++e.landed;
        if (NearAirfield(a)) ++e.atField;
        if (a.surfaceObject > 0 && ODT_GetObjectType(a.surfaceObject) == 28) ++e.onDeck;
    } else if (reason == kOutcomeRipped && !shotDown) {
        ++e.brokeUp;
    } else if (shotDown) {
        ++e.shotDown;
        ++e.shotDownBySide[a.country];
        ++e.shotDownByType[a.type];
    } else if (a.fuel <= 0) {
        ++e.outOfFuel;
    } else if (reason == kOutcomeLeft) {
        ++e.left;
    } else if (reason == kOutcomeHitBuilding || reason == kOutcomeCrashed ||
               (reason >= kOutcomeDitched && reason <= kOutcomeCrashed10)) {
        ++e.crashed;
    } else if (reason == kOutcomeBailedOut || reason == kOutcomeCaptured) {
        ++e.bailedOut;
    } else {
        ++e.other;
    }
}

// The kind of the one end counted between `before` and `after`, as the summary names it.
const char* EndKind(const ComputerEnds& before, const ComputerEnds& after) {
    if (after.landed != before.landed) return "landed";
    if (after.brokeUp != before.brokeUp) return "broke up";
    if (after.shotDown != before.shotDown) return "shot down";
    if (after.outOfFuel != before.outOfFuel) return "out of fuel";
    if (after.left != before.left) return "left";
    if (after.crashed != before.crashed) return "crashed";
    if (after.bailedOut != before.bailedOut) return "bailed out";
    return "other";
}

// The recording hooks of the rig, with the end of an aircraft's flight going to the run.
class RunHooks : public WithWeapons<RecordingFlightHooks> {
public:
    explicit RunHooks(FlightRun& run) : run_(run) { record = false; }
    // When set, the flight model's sounds are played.
    bool sound = false;
    void PlaySound(FlightSound s, int arg) override {
        if (sound) PlayFlightSound(s, arg);
    }
    // When set, the end of each computer-flown aircraft is counted there.
    ComputerEnds* ends = nullptr;
    // When set, told of each end counted (before the aircraft's record is let go) with the
    // kind it was counted as.
    std::function<void(const Aircraft&, int reason, const char* kind)> onEnd;
    std::array<bool, kAircraftSlots> counted{};
    // The seat's end code and the tick of it, when it ends.
    int seatEnd = -1;
    uint32_t seatEndTick = 0;
    void EndAircraftFlight(Aircraft& a, int reason) override {
        if (a.slot == 0 && seatEnd < 0 && (a.flags & kAircraftInUse)) {
            seatEnd = reason;
            seatEndTick = g_gameTick;
        }
        if (ends && a.slot > 0 && a.slot < kAircraftSlots && !counted[static_cast<size_t>(a.slot)] &&
            (a.flags & kAircraftInUse) && (a.flags & kAircraftComputer) && a.type != 19 && a.type != 20) {
            counted[static_cast<size_t>(a.slot)] = true;
            const ComputerEnds before = *ends;
            CountComputerEnd(*ends, a, reason);
            if (onEnd) onEnd(a, reason, EndKind(before, *ends));
        }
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
    hooks.sound = o.sound;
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
    if (o.sound) {
        // The player's engine is running: its sound starts with the flight.
        PrepareFlightSound(g_aircraft[0]->type);
        StartEngineSounds(*g_aircraft[0], (1 << g_aircraft[0]->engineCount) - 1);
    }
    // A flight always ends: the end time above, or at the latest a bound well past it.
    while (run.Running() && now - start < static_cast<uint32_t>(o.tickLimit) + 2000) {
        run.FlightTick();
        if (o.sound) UpdateFlightSound();
        if (o.onTick) o.onTick(static_cast<int>(now - start));
    }
    if (run.Running()) run.EndOfFlight(kOutcomeEnded);
    if (o.sound) ReleaseFlightSound();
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

namespace {

#ifndef SKYREN_DATA_DIR
#define SKYREN_DATA_DIR "data"
#endif

std::FILE* OpenIn(const std::string& dir, const std::string& name, const char* mode) {
    if (!name.empty() && name[0] == '/') return std::fopen(name.c_str(), mode);  // a full path
    if (dir.empty()) return nullptr;
    const std::string path = dir + "/" + name;
    if (std::FILE* f = std::fopen(path.c_str(), mode)) return f;
    return std::fopen(platform::ToHostPath(path).c_str(), mode);
}

// The one object data file of a theater directory; empty with `error` set otherwise.
std::string TheaterObjectFile(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::string found;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext == ".odt" && entry.is_regular_file()) {
            found = entry.path().string();
            ++count;
        }
    }
    if (ec) *error = "cannot read theater directory " + dir;
    else if (count == 0) *error = "no object data file (.odt) in theater directory " + dir;
    else if (count > 1) *error = "more than one object data file (.odt) in theater directory " + dir;
    return error->empty() ? found : std::string();
}

// Everything a mission flight sets up outside the flight's own records, undone at the end.
struct MissionFlightScope {
    CMission mission;
    testsupport::TempDir scratch;
    bool terrain = false;  // the theater's terrain is open in the world record
    // The weapons' hooks the game installs for a flight's computer pilots (scoring, crews).
    WithPilotScoring<WeaponHooks> weapons;
    MissionFlightScope() { SetWeaponHooks(&weapons); }
    ~MissionFlightScope() {
        SetWeaponHooks(nullptr);
        if (terrain) FreeFlightTerrain();
        FreeAllAIGroups();
        if (g_pMission == &mission) {
            g_pMission = nullptr;
            g_pMissionCore = nullptr;
        }
        SetWorldFileOpener(nullptr);
        FreeDriverPrograms();
        FreeFormations();
        ODT_Free();
        ClearErrorState();
    }
};

}  // namespace

bool LoadComputerPilotPrograms(const std::string& firstDir, const std::string& driversDir,
                               const std::string& scratchDir, std::string* error) {
    const std::string drivers = driversDir.empty() ? std::string(SKYREN_DATA_DIR) + "/drivers" : driversDir;
    SetWorldFileOpener([firstDir, drivers, scratchDir](const std::string& name, const char* mode) -> std::FILE* {
        if (std::strchr(mode, 'w') || std::strchr(mode, 'a')) return OpenIn(scratchDir, name, mode);
        if (std::FILE* f = OpenIn(firstDir, name, mode)) return f;
        return OpenIn(drivers, name, mode);
    });
    ClearErrorState();
    if (LoadDriverPrograms()) return true;
    *error = "cannot load the computer pilots' programs: " + DriverLoadError();
    return false;
}

MissionFlightResult RunMissionFlight(const MissionFlightOptions& o) {
    MissionFlightResult r;
    FlightRig rig;
    if (!rig.error.empty()) {
        r.error = rig.error;
        return r;
    }
    MissionFlightScope scope;
    rig.NewFlight(1000);
    SetRandomSeed(o.seed);
    SeedFlightRandom(o.seed);

    // The theater's objects (the one object data file of the theater directory, or the file
    // named) and the mission.
    std::string theaterDir = o.theaterDir, odt;
    std::error_code ec;
    if (std::filesystem::is_regular_file(o.theaterDir, ec)) {
        odt = o.theaterDir;
        theaterDir = std::filesystem::path(odt).parent_path().string();
        if (theaterDir.empty()) theaterDir = ".";
    } else {
        odt = TheaterObjectFile(o.theaterDir, &r.error);
    }
    if (!r.error.empty()) return r;
    if (ODT_Load(odt.c_str(), 0) != 1) {
        r.error = "cannot load object data file " + odt;
        return r;
    }
    CMission& m = scope.mission;
    int rc = m.Load(o.missionFile, 0);
    if (rc != kMissionOk) rc = m.Load(o.missionFile, 1);
    if (rc != kMissionOk) {
        r.error = "cannot read mission file " + o.missionFile + " (code " + std::to_string(rc) + ")";
        return r;
    }
    MissionCore& core = *m.GetCore();
    if (core.currentVariation < 0 || core.currentVariation >= core.variationCount) core.currentVariation = 0;
    // A campaign flight's planes fly under the call signs of its crew roster, as the game's do.
    if (g_pCrewRoster) {
        CMissionCrewSource source(m);
        g_pCrewRoster->StoreCallSigns(source);
    }
    if (o.playerGroup >= 0) {
        if (o.playerGroup >= core.groupCount) {
            r.error = "the mission has no group " + std::to_string(o.playerGroup);
            return r;
        }
        core.playerGroup = o.playerGroup;
    }
    const GroupPlan* playerPlan = core.Plan(core.playerGroup, core.currentVariation);
    if (!playerPlan || playerPlan->planeCount < 1) {
        r.error = "the player's group has no aircraft";
        return r;
    }
    g_pMission = &m;
    g_pMissionCore = &core;
    m.ApplyFacilities();
    m.ApplyHostSettings(2);
    m.SetupFlightWorld();

    // The computer pilots' programs: read from the theater or the drivers folder.
    if (!LoadComputerPilotPrograms(theaterDir, o.driversDir, scope.scratch.str(), &r.error)) return r;

    // The theater's terrain, when it has one beside its object data: its placed blocks are
    // what the ground probes meet (runways, land, water).
    const std::filesystem::path btf = FlightTerrainFileFor(odt);
    if (std::filesystem::is_regular_file(btf, ec)) {
        scope.terrain = true;
        if (!LoadFlightTerrain(btf.filename().string(), &r.error)) {
            r.error = "cannot load the terrain " + btf.string() + " or its blocks";
            return r;
        }
        r.terrainBlocks = static_cast<int>(TRNL_GetTerrain(g_World->terrain)->blocks.size());
    }

    FlightRun run;
    MissionFlight flight(run);
    WithTheater<RunHooks> hooks(run);
    hooks.ends = &r.ends;
    hooks.onEnd = o.onComputerEnd;
    SetFlightHooks(&hooks);
    uint32_t now = rig.now;
    run.clock = [&now] { return ++now; };
    run.message = [](const char*, int) {};
    FlightModeInput in;
    in.missionLoaded = true;
    run.EnterFlight(in, now);
    // Shapes load before the world: headless the drawing is skipped, not the loading.
    const std::vector<int> shapes =
        FlightShapeTypes(run.Modes(), &core, std::clamp(playerPlan->planeType, 0, kPlaneTypeTotal - 1), 0);
    r.shapesWanted = static_cast<int>(shapes.size());
    r.shapesLoaded = LoadFlightShapes(shapes);

    // The player's aircraft, made by the new flight's world on his group's field.
    const int type = std::clamp(playerPlan->planeType, 0, kPlaneTypeTotal - 1);
    g_curPlaneType = static_cast<int16_t>(type);
    g_curCountry = static_cast<int16_t>(core.groups[static_cast<size_t>(core.playerGroup)].side);
    g_curStation = 0;
    g_chosenPlane = static_cast<int16_t>(type);
    flight.StartMissionWorld(playerPlan->baseAirfield, now);
    Aircraft& own = *g_aircraft[0];
    // Headless, nobody is in the player's seat: on autopilot a computer pilot flies his place
    // in his group as it flies any member's (the group's member program: the take-off from
    // his field, the route, the fight, the landing), so that the player's group takes off
    // with the others and goes where the mission sends it.
    const bool seatFlown = o.playerAutopilot && (own.flags & kAircraftInUse) && own.pilot;
    if (seatFlown && o.flyOnWithoutSeat) run.ownEndEndsFlight = false;
    if (seatFlown) {
        const ScenarioDrivers d = ChooseScenarioDrivers(GetPlaneCapabilities(own.type), 0, false);
        own.flags = static_cast<int16_t>(own.flags | kAircraftComputer);
        own.pilot->signals |= kPilotComputer;
        own.autopilotMode = 0;
        StartDriver(*own.pilot, d.member, now);
    } else if (o.playerAutopilot && (own.flags & kAircraftInUse)) {
        SetAutopilot(1, own);
    }
    for (int s = 1; s < g_numAircraft; ++s)
        if (g_aircraft[static_cast<size_t>(s)] && (g_aircraft[static_cast<size_t>(s)]->flags & kAircraftInUse))
            ++r.computerAircraft;
    run.flightEndTime = now + static_cast<uint32_t>(o.tickLimit);
    const uint32_t start = now, startTick = g_gameTick;
    std::array<bool, kAircraftSlots> leftTheGround{};
    // Whether every aircraft is down (landed and stopped, or out of fuel) and no group waits.
    auto allDown = [&] {
        for (int i = 0; i < core.groupCount; ++i) {
            const GroupPlan* p = core.Plan(i, core.currentVariation);
            if (p && (p->groupBits & kPlanTimedStart)) return false;
        }
        const bool early = now - start < 10 * 3600;
        for (int slot = 0; slot < g_numAircraft && slot < kAircraftSlots; ++slot) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
            if (!a || !(a->flags & kAircraftInUse) || a->type == 19 || a->type == 20 ||
                a->vehicleClass == kClassGroundVehicle)
                continue;
            if (!a->groundContact) leftTheGround[static_cast<size_t>(slot)] = true;
            const bool stopped = a->groundContact && a->airspeed < 5 * 64;
            if (a->fuel <= 0 || (stopped && (leftTheGround[static_cast<size_t>(slot)] || !early))) continue;
            return false;
        }
        return true;
    };
    while (run.Running() && now - start < static_cast<uint32_t>(o.tickLimit) + 2000) {
        if (seatFlown && (own.flags & kAircraftInUse)) UpdateComputerPilot(own, now);
        run.FlightTick();
        if (o.onTick) o.onTick(static_cast<int>(now - start));
        if (o.endWhenAllDown && (now - start) % 60 == 0 && allDown()) break;
    }
    if (run.Running()) run.EndOfFlight(kOutcomeEnded);

    // The groups as the flight left them, before the table settles what was not achieved.
    const int v = core.currentVariation;
    for (int i = 0; i < core.groupCount; ++i) {
        GroupSummary s;
        s.index = i;
        s.side = core.groups[static_cast<size_t>(i)].side;
        s.code = m.GetGroupCode(i);
        const GroupPlan* p = core.Plan(i, v);
        s.aircraft = p ? p->planeCount : 0;
        if (static_cast<size_t>(i) < g_scoreBlocks.size() && v < kScoreVariations) {
            const ScoreBlock& b = g_scoreBlocks[static_cast<size_t>(i)][static_cast<size_t>(v)];
            s.lost = b.lost.count;
            s.returned = b.returned.count;
        }
        r.groups.push_back(s);
    }
    // Computer aircraft that ended without the hooks hearing of it left at their last waypoint.
    for (int slot = 1; slot < g_numAircraft && slot < kAircraftSlots; ++slot) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
        if (!a || !(a->flags & kAircraftComputer) || a->type == 19 || a->type == 20) continue;
        if (a->flags & kAircraftInUse) {
            ++r.ends.inFlight;
            if (a->groundContact) {
                ++r.ends.inFlightOnGround;
                if (NearAirfield(*a)) ++r.ends.inFlightOnGroundAtField;
            }
            if (a->fuel <= 0) ++r.ends.inFlightNoFuel;
        }
        else if (!hooks.counted[static_cast<size_t>(slot)]) ++r.ends.left;
    }
    for (int slot = 0; slot < g_numAircraft; ++slot) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
        if (!a || !(a->flags & kAircraftInUse) || !a->pilot || !a->pilot->group) continue;
        const int gi = a->pilot->group->groupIndex;
        if (gi >= 0 && gi < static_cast<int>(r.groups.size())) ++r.groups[static_cast<size_t>(gi)].inFlight;
    }
    r.outcome = run.SettleFlight();
    r.score = run.score[0];
    r.missionScore = g_missionScore;
    r.ticks = static_cast<int>(now - start);
    r.seatEnd = hooks.seatEnd;
    r.seatEndTick = hooks.seatEnd < 0 ? 0 : static_cast<int>(hooks.seatEndTick - startTick);
    r.linesLoopedBack = flight.linesRead;
    r.displayRecords = flight.displayRecords;
    uint64_t h = 1469598103934665603ull;
    for (int slot = 0; slot < g_numAircraft; ++slot) {
        const Aircraft& a = *g_aircraft[static_cast<size_t>(slot)];
        for (int64_t x : {static_cast<int64_t>(a.fineX), static_cast<int64_t>(a.fineY),
                          static_cast<int64_t>(a.altitude), static_cast<int64_t>(a.flags)}) {
            h ^= static_cast<uint64_t>(x);
            h *= 1099511628211ull;
        }
    }
    r.fingerprint = h;
    flight.LeaveFlight();
    SetFlightHooks(&rig.hooks);
    return r;
}

std::string FormatMissionFlightResult(const MissionFlightResult& r) {
    char line[256];
    std::string out;
    if (r.terrainBlocks > 0) {
        std::snprintf(line, sizeof line, "terrain of %d blocks\n", r.terrainBlocks);
        out += line;
    }
    std::snprintf(line, sizeof line, "outcome %d (%s)\nscore %d\nmission score %d\nticks %d\n", r.outcome,
                  GetOutcomeInfo(r.outcome).debrief, r.score, r.missionScore, r.ticks);
    out += line;
    for (const GroupSummary& g : r.groups) {
        std::snprintf(line, sizeof line, "group %d %s side %d: %d aircraft, %d in flight, %d lost, %d returned\n",
                      g.index, g.code.c_str(), g.side, g.aircraft, g.inFlight, g.lost, g.returned);
        out += line;
    }
    const ComputerEnds& e = r.ends;
    std::snprintf(line, sizeof line,
                  "computer aircraft: %d landed (%d at a field, %d on a carrier's deck), %d shot down, %d out of fuel, %d left, "
                  "%d crashed, %d bailed out, %d other, %d in flight (%d on the ground, %d of them at a field; %d with empty tanks)\n",
                  e.landed, e.atField, e.onDeck, e.shotDown, e.outOfFuel, e.left, e.crashed, e.bailedOut, e.other, e.inFlight,
                  e.inFlightOnGround, e.inFlightOnGroundAtField, e.inFlightNoFuel);
    out += line;
    auto counts = [&](const char* what, const std::map<int, int>& m) {
        out += what;
        for (const auto& [k, n] : m) out += " " + std::to_string(k) + ":" + std::to_string(n);
        out += "\n";
    };
    std::snprintf(line, sizeof line, "broke up: %d\n", e.brokeUp);
    out += line;
    counts("shot down by side:", e.shotDownBySide);
    counts("shot down by type:", e.shotDownByType);
    return out;
}
