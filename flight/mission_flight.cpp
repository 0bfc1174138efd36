/*
 * Runs the mission side of a flight: it places the aircraft, moves the groups and the player's
 * waypoints, speaks the radio reports, settles the score and writes and reads the text line.
 * Constructing the object hooks it into the run, the flight effects and the call sign source;
 * destroying it takes the hooks out again. BeginStream resets the line, so it has to come before
 * any records are written. Records gather at the shared g_PktWriteCursor until the line is closed,
 * then go back into the receiver when offline or out through sendText. Aircraft, groups and
 * mission are shared globals, with the player in slot 0.
 */
#include "flight/mission_flight.h"
#include "flight/squad_orders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/game_clock.h"
#include "core/fixed_math.h"
#include "core/game_random.h"
#include "world/world_files.h"
#include "world/world_objects.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "net/flight_effects.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "render/object_shapes.h"
#include "render/station_views.h"
#include "render/smoke_emitters.h"
#include "render/visual_effects.h"
#include "pilots/ai_group.h"
#include "pilots/crew_escape.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/radio.h"
#include "pilots/scenario_groups.h"
#include "pilots/scenario_scores.h"
#include "pilots/sensing.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"

namespace {

// In world units of 2 feet: 26400 of them are 52800 feet, or 10 miles.
constexpr int32_t kDisplayLimit = 26400;
// Length of the gunner's aim vector the sent attitude is taken from: long enough that the
// angles keep their tenths of a degree.
constexpr int32_t kGunnerAimLength = 16000;
// The fuel (per cent of capacity) at or below which the player's group ends its patrol and
// flies on: a quarter tank leaves enough to fly home.
constexpr int32_t kPatrolFuelPercent = 25;
// Group signal: the player turned away from his course, or his waypoints changed.
constexpr uint16_t kGroupCourseChanged = 0x400;
// Group signal: the group escorts its rendezvous partner.
constexpr uint16_t kGroupEscorting = 0x10;


// The class of the ranges an aircraft is seen and reported at: bombers (the large,
// multi-crew types) or fighters (everything else).
bool IsBomberClass(int type) { return SizeClass(type) == 1; }

// The plan is looked up by the current variation, so the result must not be kept across a change
// of variation. It is null without a group or a mission.
const GroupPlan* PlanOfGroup(const AIGroup* g) {
    if (!g || !g_pMissionCore) return nullptr;
    return g_pMissionCore->Plan(g->groupIndex, g_pMissionCore->currentVariation);
}

}  // namespace

// The offsets are in world units, not in the 16 times finer units of fineX and fineY. The two flat
// axes are tested alone first, which drops far aircraft before the root is taken; height counts
// only in the full distance.
bool DisplayRecordInRange(int32_t dx, int32_t dy, int32_t dz) {
    if (std::abs(dx) > kDisplayLimit || std::abs(dy) > kDisplayLimit) return false;
    // The squares need 64 bits: 26400 squared is about 697 million, and three of those no longer
    // fit into 32 bits. Offsets of 20000 and 20000 pass the test above but give 28284 here and are
    // refused.
    const int64_t d2 = static_cast<int64_t>(dx) * dx + static_cast<int64_t>(dy) * dy + static_cast<int64_t>(dz) * dz;
    return IntRoot(d2) <= kDisplayLimit;
}

// Builds a list without duplicates, with the chosen type in front. Numbers outside
// 0..kShapeTypeCount - 1 are dropped by `add`, so callers and plans may hand in a type that has no
// shape. Offline the mission's plans name the types; otherwise flag 0x10 decides between the full
// range from 2 up and a short fixed list.
std::vector<int> FlightShapeTypes(const FlightModes& modes, const MissionCore* mission, int chosenType,
                                  int32_t detailFlags) {
    std::vector<int> types;
    const auto add = [&types](int t) {
        if (t >= 0 && t < kShapeTypeCount && std::find(types.begin(), types.end(), t) == types.end()) types.push_back(t);
    };
    add(chosenType);
    if (modes.offline) {
        if (!mission) return types;
        for (int g = 0; g < mission->groupCount; ++g)
            if (const GroupPlan* p = mission->Plan(g, mission->currentVariation)) add(p->planeType);
        // These two are loaded whatever the plans name. CheckSectorChange leaves the same two
        // types out of its counts.
        add(19);
        add(20);
    } else if (detailFlags & 0x10) {
        for (int t = 2; t < kShapeTypeCount; ++t) add(t);
    } else {
        for (int t : {2, 5, 3, 8, 6, 7}) add(t);
    }
    return types;
}

namespace {

// The shape files' units: 26 to the metre; a type's size word counts 24 to a world unit
// (2 feet).
constexpr double kShapeUnitsPerMetre = 26.0;
// 0.6096 m is 2 feet, so 24 units to 2 feet make one size unit an inch, about 39.37 to the metre.
constexpr double kSizePerMetre = 24.0 / 0.6096;

// The aircraft types' shape records, filled as their shapes load.
std::array<PlaneShape, kPlaneTypeCount> g_planeShapeRecords;

// The crew stations' views of the shapes; the records' station views point into fixed
// places here, which a later load only rewrites.
std::vector<StationViewEntry> g_stationViewTable;
std::array<std::array<StationView, kMaxTypeStations>, kPlaneTypeCount> g_stationViews;

// The station view table beside the shape files; none when it is missing or damaged (each
// crew station then looks from the pilot's eye).
std::vector<StationViewEntry> ReadStationViewTable() {
    std::vector<StationViewEntry> entries;
    std::FILE* f = OpenWorldDataFile(kStationViewsFile, "rb");
    if (!f) return entries;
    // A failed seek gives -1, which ends up as an empty buffer below and so as an empty table.
    const long size = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    // The largest file that 0xFFFF entries can fill. Anything longer is refused before memory is
    // taken for it.
    const long most = static_cast<long>(kStationViewsHeadBytes + 0xFFFF * kStationViewEntryBytes);
    std::vector<uint8_t> bytes(size > 0 && size <= most ? static_cast<size_t>(size) : 0);
    const bool read = !bytes.empty() && std::fseek(f, 0, SEEK_SET) == 0 &&
                      std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    // A parse that fails half way may have stored entries already; clearing them keeps a partial
    // table from being used.
    if (!read || !ParseStationViews(bytes.data(), bytes.size(), &entries)) entries.clear();
    return entries;
}

// The type's station views from the table, by the file its shape is read from: station 0
// (the pilot's) and stations the table leaves out keep the pilot's eye.
void PublishStationViews(int type, PlaneShape& record) {
    // The old pointers go first, then the fixed places are reset to default views, so a station
    // that the table no longer names does not keep a view from an earlier load.
    record.stationViews.clear();
    auto& views = g_stationViews[static_cast<size_t>(type)];
    views.fill(StationView{});
    const int32_t file = SoftwareShapeNumber(type);
    size_t count = 0;
    for (const StationViewEntry& e : g_stationViewTable) {
        // Station 0 is skipped along with stations out of range, which leaves the pilot's place at
        // its default and keeps the index below inside the array.
        if (e.shapeFile != file || e.station <= 0 || e.station >= kMaxTypeStations) continue;
        views[static_cast<size_t>(e.station)] = e.view;
        count = std::max(count, static_cast<size_t>(e.station) + 1);
    }
    // Pointers are handed out up to the highest station found, so that the index stays the station
    // number. Entries for stations 1 and 3 give four pointers, with 0 and 2 pointing at default
    // views.
    for (size_t i = 0; i < count; ++i) record.stationViews.push_back(&views[i]);
}

}  // namespace

// Takes the type's size from the point of the most detailed level that lies farthest from the
// shape's origin. A farthest point 260 shape units out is 10 m, which gives a size word of 394.
// Both point lists are searched and the larger result counts.
void PublishPlaneShape(int type, const ObjectShape& shape) {
    if (type < 0 || type >= kPlaneTypeCount || shape.levels.empty() || !shape.levels[0]) return;
    int64_t most = 0;
    for (const ShapePoint& p : shape.levels[0]->points)
        most = std::max<int64_t>(most, int64_t{p.x} * p.x + int64_t{p.y} * p.y + int64_t{p.z} * p.z);
    for (const ShapePointF& p : shape.levels[0]->pointsF)
        most = std::max<int64_t>(most, static_cast<int64_t>(double{p.x} * p.x + double{p.y} * p.y + double{p.z} * p.z));
    const double metres = std::sqrt(static_cast<double>(most)) / kShapeUnitsPerMetre;
    // Clamped before the cast, since a very large shape would otherwise wrap round to a negative
    // size.
    const int16_t size = static_cast<int16_t>(std::clamp(std::lround(metres * kSizePerMetre), 0L, 32767L));
    // A shape without points, or with all of them at the origin, changes nothing: the type keeps
    // the record it had.
    if (size <= 0) return;
    // The record lives in a static array because SetPlaneShape is given its address; a local one
    // would be gone after the return.
    PlaneShape& record = g_planeShapeRecords[static_cast<size_t>(type)];
    record.sizeWords = {size, size};
    record.scaleShift = 0;
    PublishStationViews(type, record);
    SetPlaneShape(type, &record);
}

// Returns how many of the types had a shape. A type whose shape can't be loaded is skipped and
// does not stop the rest.
int LoadFlightShapes(const std::vector<int>& types) {
    int loaded = 0;
    // The table is read with the first shapes of a run: the shape set beside the program
    // does not change while it runs (and a missing file is not looked for again).
    static bool tableRead = false;
    // The table has to be there before the loop, because PublishPlaneShape copies the station
    // views out of it.
    if (!tableRead) {
        g_stationViewTable = ReadStationViewTable();
        tableRead = true;
    }
    for (int t : types) {
        const ObjectShape* shape = LoadObjectShape(t);
        if (!shape) continue;
        ++loaded;
        PublishPlaneShape(t, *shape);
    }
    return loaded;
}

// Starts the aircraft at the user's own takeoff point. Without such a point it returns false and
// leaves the aircraft untouched, so the caller's normal start stands. Online, a point no higher
// than the wheels means a start on the ground; any other case starts in the air.
bool StartFromTakeoffOverride(Aircraft& a, bool online, uint32_t now) {
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0, field = 0;
    if (!g_User.GetTakeoffOverride(&x, &y, &z, &heading, &field)) return false;
    const PlaneData* d = GetPlaneData(a.type);
    a.restartX = x;
    a.restartY = y;
    a.restartAlt = z;
    a.restartHeading = heading;
    // One bit for each engine: four engines give (1 << 4) - 1 = 15.
    a.enginesRunning = static_cast<int16_t>((1 << a.engineCount) - 1);
    a.enginesStarted = a.enginesRunning;
    SetThrottleSetting(a, 200);
    // gearHeight is in the units of `altitude`, of which 312 make 4 world units. A gear height of
    // 156 is thus 2, comparable with z; the ground start below uses the inverse to get from z to
    // altitude.
    const int32_t wheels = a.gearHeight * 4 / 312;
    if (online && z <= wheels) {
        // On the ground at the point, wheels down.
        a.posX = x;
        a.posY = y;
        a.fineX = x * 16;
        a.fineY = y * 16;
        a.altitudeCoarse = z;
        a.altitude = z * 312 / 4;
        a.heading = heading;
        a.gearState = 2;
        BuildOrientation(a);
        // The path and view orientations start equal to the airframe's, so neither is left
        // pointing along an earlier heading.
        for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
        return true;
    }
    // Only types that can retract their gear start with it up; a fixed gear keeps its state and
    // wheel height.
    if (a.handling & kHandlingRetractGear) {
        a.gearState = 0;
        a.wheelHeight = 0;
    }
    // Online the aircraft enters at its stall speed, offline at its top speed, and at 0 when the
    // type has no data.
    const int32_t speed = d ? (online ? d->stallSpeed : d->topSpeed) : 0;
    a.flags = static_cast<int16_t>(a.flags | kAircraftStartsInFlight);
    PlaceInFlight(a, speed, now);
    PlaceInFlight(a, speed, now);
    return true;
}

// The run, the flight effects and the lambda here hold pointers to this object or its members, so
// it must stay where it is and live until the destructor has unhooked them.
MissionFlight::MissionFlight(FlightRun& run) : run_(run), effects_(run) {
    run_.SetSeams(this);
    // The stream's kinds act on this flight; a head-to-head reply goes out at once.
    effects_.sendHeadToHeadLine = [this] { SendPositionSample(); };
    SetFlightEffects(&effects_);
    // The crew roster knows a plane by the call sign its member flies under: the short name
    // the flight announces for the slot, without the blanks that pad it to five characters.
    SetAircraftLabelSource([](int slot) {
        const Aircraft* a = slot >= 0 && slot < kAircraftSlots ? g_aircraft[static_cast<size_t>(slot)] : nullptr;
        if (!a || !a->pilot) return std::string();
        // A call sign that fills its array has no terminating zero; strnlen stops at the end of
        // the array.
        std::string label(a->pilot->callSign, strnlen(a->pilot->callSign, sizeof a->pilot->callSign));
        while (!label.empty() && label.back() == ' ') label.pop_back();
        return label;
    });
}

MissionFlight::~MissionFlight() {
    SetAircraftLabelSource(nullptr);
    RemovePlayerRecordSinks();
    // The effects are taken out only if they are still this flight's own; another set installed
    // since then stays in place.
    if (&Effects() == &effects_) SetFlightEffects(nullptr);
    run_.SetSeams(nullptr);
}

namespace {

// Room a player record needs in the line: kind, sub-kind, count and the longest record.
constexpr int32_t kPlayerRecordRoom = 3 + 2 + 5 + 1 + 6 + 29 + 5 + 6;
// Room kept free for what the rest of a tick writes: the display records of the 42 nearest
// aircraft (at most 36 characters each) and the separator.
constexpr int32_t kTickRecordsRoom = 42 * 36 + 8;

// Cuts a text that is too long and always ends it with a zero. The source may fill its array
// without one, so its length is limited by M.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
    const size_t n = std::min(N - 1, strnlen(from, M));
    std::memcpy(to, from, n);
    to[n] = '\0';
}

}  // namespace

// Lets the pilot module announce players straight into the line. Each sink makes room before it
// writes, since a record begun in a full line could not be completed. Both sinks capture this
// object and have to be removed before it goes.
void MissionFlight::InstallPlayerRecordSinks() {
    SetPlayerDirectoryResetSink([this](int players) {
        MakeLineRoom(5);
        PktPutPlayerDirectoryReset(players);
    });
    SetPilotPlayerRecordSink([this](const PilotPlayerRecord& r) {
        MakeLineRoom(kPlayerRecordRoom);
        PktPlayerRecord e;
        e.playerId = r.playerId;
        e.value1 = r.value1;
        e.kind = r.country;
        CopyText(e.cpid, r.cpid);
        CopyText(e.handle, r.handle);
        e.value2 = r.value2;
        CopyText(e.third, r.third);
        PktPutPlayerRecord(e);
    });
}

// Called both when a flight is left and from the destructor, so the sinks are gone even when
// LeaveFlight was never called.
void MissionFlight::RemovePlayerRecordSinks() {
    SetPlayerDirectoryResetSink(nullptr);
    SetPilotPlayerRecordSink(nullptr);
}

void MissionFlight::MakeLineRoom(int32_t bytes) {
    // Offline the line is looped back before it gets too full for the rest of the tick: a
    // start with many aircraft announces more players than one line holds, and a line that
    // overflows is lost whole.
    const PktWriteCursor& w = g_PktWriteCursor;
    // A player record asks for 57 characters and the tick's own records for 42 * 36 + 8 = 1520, so
    // the line is looped back once fewer than 1577 are free ahead of the trailer. The loop begins
    // a new line, and the record that asked for room starts that one.
    if (run_.Modes().offline && w.pos + bytes > w.capacity - kPktTrailer - kTickRecordsRoom) LoopBackOfflineLine();
}

// The icon ranges become the near limits and the visual ranges the far ones.
void SetPilotSightFromMission(const MissionCore* mission) {
    if (!mission) {
        ResetVisibilityRanges();
        return;
    }
    VisibilityRanges v;
    v.nearSmall = mission->ranges[kRangeIconFighters].nominal;
    v.nearLarge = mission->ranges[kRangeIconBombers].nominal;
    v.farSmall = mission->ranges[kRangeVisualFighters].nominal;
    v.farLarge = mission->ranges[kRangeVisualBombers].nominal;
    // All four must be positive. One unset range brings back the defaults for all, so that mission
    // values and default values are never mixed.
    if (v.nearSmall > 0 && v.nearLarge > 0 && v.farSmall > 0 && v.farLarge > 0) SetVisibilityRanges(v);
    else ResetVisibilityRanges();
}

void MissionFlight::Say(const std::string& text) {
    if (run_.message) run_.message(text.c_str(), 0);
    else AddMessageLine(text.c_str(), 0);
}

void MissionFlight::BeginStream() {
    const FlightModes& m = run_.Modes();
    PktReset();
    PktResetStream();
    // Offline is tested first and wins if head-to-head is set as well.
    PktSetLink(m.offline ? PktLink::Offline : m.headToHead ? PktLink::HeadToHead : PktLink::Online);
    PktBeginFrame();
    // The header block holds the own position. It has to be reserved right behind the frame's
    // start, before any record, because SendOwnFlightLine fills it in only when the line is sent.
    if (!m.local) PktReserveHeader();
    // Received and looped-back lines go to the stream's line receiver; the link of a flight
    // that is not offline is live from its start, and the pump feeds it.
    PktResetReceiver();
    // Offline the pump has nothing to feed it: LoopBackOfflineLine hands its characters to the
    // receiver directly.
    g_PktStreamActive = m.offline ? 0 : 1;
    hostInput_ = HostInputBuffer{};
    // goodCounted_ and rejectedCounted_ mark how much of the receiver's running totals has been
    // counted. They return to zero together with the receiver, or the next difference would be
    // wrong.
    goodCounted_ = 0;
    link = LinkStatistics{};
    rejectedCounted_ = 0;
    linesSent = 0;
    sectorReportTick_ = 0;
    loopSequence_ = 0;
    reportedSectorX_ = reportedSectorY_ = 0;
    linesRead = displayRecords = linesRejected = 0;
}

// Sets up a flight that has a mission, in a fixed order: the flight's own waypoint state is
// cleared, the sight ranges and scenario groups are reset, the player is placed, and then the
// aircraft that start in the air. Without a mission it stops once the state has been cleared.
void MissionFlight::EnterMissionFlight(uint32_t now) {
    InstallPlayerRecordSinks();
    waypointHold_ = 0;
    loopBack_ = actionState_ = 0;
    finalWaypoint_ = landingOrderSent_ = false;
    skipWaypoint = false;
    SetPilotSightFromMission(g_pMissionCore);
    ResetScenarioGroups();
    SelectAircraftSlot(0);
    Aircraft* own = g_aircraft[0];
    const MissionCore* core = g_pMissionCore;
    if (!core) return;
    const int pg = core->playerGroup;
    const GroupPlan* plan = core->Plan(pg, core->currentVariation);
    // The player is put at his first waypoint before the loops below, and his engines are marked
    // as running, since a start in the air leaves no time to start them.
    if (InUse(own) && plan && (plan->groupBits & kPlanStartsInFlight)) {
        PlaceAtFirstWaypoint(*own, *plan);
        own->enginesRunning = static_cast<int16_t>((1 << own->engineCount) - 1);
        own->enginesStarted = own->enginesRunning;
    }
    for (int s = 0; s < g_numAircraft; ++s) {
        Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (InUse(a) && (a->flags & kAircraftStartsInFlight)) PrepareStartInFlight(*a);
    }
    // Every aircraft is placed once before any is placed again, so the second pass runs with none
    // of them still at an unset position.
    for (int pass = 0; pass < 2; ++pass)
        for (int s = 0; s < g_numAircraft; ++s) {
            Aircraft* a = g_aircraft[static_cast<size_t>(s)];
            if (InUse(a) && (a->flags & kAircraftStartsInFlight)) PlaceInFlight(*a, StartSpeedOf(*a), now);
        }
    // Slot 0 was made current for the setup; the viewed aircraft takes over again here.
    SelectAircraftSlot(g_viewedAircraft);
    // Flying with the group: the wingman splits off with the player at the group's first run.
    PilotData* mine = own ? own->pilot : nullptr;
    // playerGroup indexes the mission's group list, so its range is checked before the role is
    // read.
    if (pg >= 0 && pg < static_cast<int>(core->groups.size()) && core->groups[pg].playerRole == 2 && mine &&
        mine->group) {
        const uint32_t caps = GetPlaneCapabilities(g_chosenPlane);
        AIGroup* g = mine->group;
        g->signals = static_cast<uint16_t>(g->signals | kGroupSplitRequest);
        g->splitType = 1;
        // Crew stations are tested before ground vehicles, so a type with both capabilities gets
        // 32. These fields only describe the split; the group acts on them when it next runs and
        // finds the request signal.
        g->splitDriver = (caps & kCapCrewStations) ? 32 : (caps & kCapGroundVehicle) ? 24 : 4;
        g->splitReason = 127;
    }
}

// The world is reset first, since it would otherwise undo the position set here. Slot 0 is used
// without a test and has to be filled by that reset. An unknown airfield leaves the aircraft where
// the reset put it.
void MissionFlight::StartMissionWorld(int32_t baseAirfield, uint32_t now) {
    run_.takeoffField = 0;
    run_.ResetFlightWorld(now);
    Aircraft& own = *g_aircraft[0];
    WorldPoint field;
    if (WorldAirfieldPosition(baseAirfield, &field)) {
        // The fine position is made from the coarse one and not from the field, which keeps it
        // exactly 16 times as large: a field at 1005 gives posX 62 and fineX 992.
        own.posX = field.x / 16;
        own.posY = field.y / 16;
        own.fineX = own.posX * 16;
        own.fineY = own.posY * 16;
        if (own.groundContact) StandOnTheGround(own);  // the field's own height
    }
    StartFlightWeapons(1, now, MissionApplyDefenses);
    EnterFlightByMode(now);
}

// Chooses among three starts: a local flight with a mission, a local flight without one, which
// knows only the takeoff override, and an online or head-to-head flight, which needs a pilot
// record for the player's waypoint and airfields.
void MissionFlight::EnterFlightByMode(uint32_t now, int scenarioState) {
    InstallPlayerRecordSinks();
    const FlightModes& m = run_.Modes();
    Aircraft* own = g_aircraft[static_cast<size_t>(g_viewedAircraft)];
    if (m.local && g_pMissionCore) {
        EnterMissionFlight(now);
        return;
    }
    if (!own) return;
    if (m.local) {
        StartFromTakeoffOverride(*own, false, now);
        SelectAircraftSlot(g_viewedAircraft);
        ClearSurfaceObject(*own);
        return;
    }
    // The record in slot 0 is made only once and used again by later flights; an aircraft that
    // already has a pilot keeps it.
    if (!g_pilotData[0]) g_pilotData[0] = new PilotData{};
    if (!own->pilot) own->pilot = g_pilotData[0];
    PilotData& p = *own->pilot;
    p.waypoint = 1;
    if (g_pMissionCore) {
        const GroupPlan* plan = g_pMissionCore->Plan(g_pMissionCore->playerGroup, g_pMissionCore->currentVariation);
        if (plan) {
            p.homeField = static_cast<int16_t>(plan->baseAirfield);
            // A recovery airfield of 0 means that the flight returns to its base.
            p.destField = static_cast<int16_t>(plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield);
        }
    }
    // The online override applies in scenario state 2 alone; in other states the aircraft stays
    // where it was placed.
    if (scenarioState == 2) StartFromTakeoffOverride(*own, true, now);
}

void MissionFlight::LeaveFlight() {
    FreeAllAIGroups();
    RemovePlayerRecordSinks();
}


// StepOtherAircraft calls back when a waiting group is due. The group is then activated, and the
// watch of each new aircraft's group is set; slots of the same group only set the same times
// again.
void MissionFlight::ActivateWaitingGroups(uint32_t now) {
    if (!g_aircraft[0]) return;
    StepOtherAircraft(now, *g_aircraft[0], [this](int group, uint32_t t) {
        for (int slot : ActivateMissionGroup(group, t)) {
            const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
            if (a && a->pilot && a->pilot->group) WatchNewGroup(*a->pilot->group, t);
        }
    });
}

MissionFlight::GroupWatch& MissionFlight::Watch(const AIGroup& g) { return watch_[g.id]; }

void MissionFlight::WatchNewGroup(const AIGroup& g, uint32_t now) {
    GroupWatch& w = Watch(g);
    // The radio test wants a time strictly before now, so a new group first speaks after 121
    // ticks. Its sector report is open at once, because that test only holds back times later than
    // now.
    w.nextRadioCheck = now + 120;
    w.nextSectorReport = now;
}

namespace {

// Spotting and identifying ranges (yards) of a reporter by its group's role, for targets of
// either class, from the mission's host settings: the near set identifies at the icon
// range and spots at the visual range; the far set identifies at the visual range and
// spots at the radar range.
struct SightRanges {
    int32_t identify = 0, spot = 0;
};
// Picks what a reporter can tell apart from his group's role. Role 0 sees nothing until alerted
// and then counts as role 1, whose two ranges are cut to 1000 yards; role 2 spots at the visual
// range and higher roles at radar range. With icon 3000 and visual 5000, role 1 gets 1000 for
// both, so it identifies whatever it sees.
SightRanges RangesFor(const MissionCore& c, int role, bool alerted, bool bomberTarget) {
    const int32_t icon = c.ranges[bomberTarget ? kRangeIconBombers : kRangeIconFighters].nominal;
    const int32_t visual = c.ranges[bomberTarget ? kRangeVisualBombers : kRangeVisualFighters].nominal;
    const int32_t radar = c.ranges[bomberTarget ? kRangeRadarBombers : kRangeRadarFighters].nominal;
    switch (role) {
    case 0:
        // Both ranges are 0 here, and as no distance is below 0, nothing gets reported.
        if (!alerted) return {};
        [[fallthrough]];
    case 1:
        return {std::min(icon, 1000), std::min(visual, 1000)};
    case 2:
        return {icon, visual};
    default:
        return {icon, radar};
    }
}

const char* OneOf(std::initializer_list<const char*> texts) {
    // Callers use the chosen text as a snprintf format, so the texts of one list must take the
    // same arguments in the same order. Each call draws one number from the game's random
    // sequence.
    return texts.begin()[GameRandom(static_cast<uint32_t>(texts.size()))];
}

std::string TypeName(int type) {
    // Filled with zeros, so a type whose name can't be loaded gives an empty text.
    char name[64] = {};
    LoadPlaneTypeName(type, name, sizeof name);
    return name;
}

}  // namespace

// Angles are in tenths of a degree. The result is 1..12, the hour at which `to` lies as seen from
// the nose of `from`.
int ClockBearing(const Aircraft& from, const Aircraft& to) {
    const int32_t t = CompassBearing(to.posX - from.posX, to.posY - from.posY);
    // The heading is counted from another axis and the other way round than a compass bearing; 900
    // - heading turns it into one. The remainder may be negative in C++, hence the correction here
    // and below.
    int32_t h = (900 - from.heading) % 3600;
    if (h < 0) h += 3600;
    int32_t rel = (t - h) % 3600;
    if (rel < 0) rel += 3600;
    // Adding half an hour's 150 rounds to the nearest hour. Heading 900 gives h = 0, so a bearing
    // of 900 is (900 + 150) / 300 = 3 o'clock. A relative angle of 3500 gives 12 and one of 100
    // gives 0, both straight ahead.
    const int32_t b = (rel + 150) / 300;
    return b == 0 || b == 12 ? 12 : b;
}

void MissionFlight::UpdateSmoke(uint32_t now) {
    UpdateGroundSmoke(now);
    UpdateSmokeEmitters(now, g_EffectsFrame.renderFlags);
}

void MissionFlight::ExpireTimedFlags(uint32_t now) { ::ExpireTimedFlags(now); }

// Lets computer pilots on the player's side call out other groups. Each group's watch keeps two
// sets of aircraft slots, those identified and those spotted at its last check; a target is called
// out only when none of its members was in the set before. Nothing is said without a mission or a
// player aircraft.
void MissionFlight::RadioSightings(uint32_t now) {
    const Aircraft* own = g_aircraft[0];
    if (!own || !g_pMissionCore) return;
    const MissionCore& core = *g_pMissionCore;
    const AIGroup* ownGroup = own->pilot ? own->pilot->group : nullptr;
    for (AIGroup* g = g_aiGroups; g; g = g->next) {
        const Aircraft* reporter = nullptr;
        // The leader speaks if the computer flies him, otherwise the first computer pilot among
        // the members. A group without one stays silent.
        if (g->leader && (g->leader->flags & kAircraftComputer)) {
            reporter = g->leader;
        } else if (g->size > 1) {
            for (const PilotData* m = g->members; m && !reporter; m = m->next)
                if (m->aircraft && (m->aircraft->flags & kAircraftComputer)) reporter = m->aircraft;
        }
        if (!reporter || !InUse(reporter)) continue;
        GroupWatch& w = Watch(*g);
        if (!(w.nextRadioCheck < now) || reporter->country != own->country) continue;
        // Low roles look around less often: every 600 ticks for roles 0 and 1, 420 for 2 and 3,
        // and 240 above that.
        w.nextRadioCheck = now + (g->role <= 1 ? 600 : g->role <= 3 ? 420 : 240);
        const bool alerted = (g->signals & kGroupAlerted) || (reporter->pilot && (reporter->pilot->signals & 0x2000));
        // The sets are rebuilt from nothing at each check, and the old ones serve only for
        // comparison. A group that went out of range therefore drops out and is called again when
        // it returns.
        const std::array<uint32_t, 3> savedIdentified = w.identified, savedSpotted = w.spotted;
        w.identified = {};
        w.spotted = {};
        const bool playersGroup = g == ownGroup;
        for (const AIGroup* t = g_aiGroups; t; t = t->next) {
            if (t == g || t->size <= 0 || !t->leader || !InUse(t->leader)) continue;
            const bool friendly = t->leader->country == reporter->country;
            // One bit for each aircraft slot over three words: slot 70 is bit 6 of word 2. A
            // target group is thus compared as a whole with few operations.
            std::array<uint32_t, 3> bits{};
            for (const PilotData* m = t->members; m; m = m->next)
                if (m->aircraft && m->aircraft->slot >= 0 && m->aircraft->slot < kAircraftSlots)
                    bits[static_cast<size_t>(m->aircraft->slot / 32)] |= 1u << (m->aircraft->slot % 32);
            const auto seenBefore = [&bits](const std::array<uint32_t, 3>& saved) {
                return (bits[0] & saved[0]) || (bits[1] & saved[1]) || (bits[2] & saved[2]);
            };
            // World units are 2 feet, so two thirds of the distance is in yards like the ranges:
            // 3000 units are 2000 yards. The height difference is left out by passing 0.
            const int32_t d = ApproxDistance3(std::abs(t->leader->posX - reporter->posX),
                                              std::abs(t->leader->posY - reporter->posY), 0) * 2 / 3;
            const SightRanges r = RangesFor(core, g->role, alerted, IsBomberClass(t->leader->type));
            bool newIdentified = false, newSpotted = false;
            if (d < r.identify) {
                // Whatever is identified counts as spotted too. Otherwise a known group that falls
                // back beyond the identifying range would be announced at the next check as new
                // dots.
                for (size_t k = 0; k < 3; ++k) {
                    w.identified[k] |= bits[k];
                    w.spotted[k] |= bits[k];
                }
                newIdentified = !seenBefore(savedIdentified);
            }
            if (!newIdentified && d < r.spot) {
                for (size_t k = 0; k < 3; ++k) w.spotted[k] |= bits[k];
                newSpotted = !seenBefore(savedSpotted);
            }
            if (!newIdentified && !newSpotted) continue;
            if ((friendly || !newIdentified) && !playersGroup) continue;  // only his own group says these
            const int b = ClockBearing(*reporter, *t->leader);
            const char* level = t->leader->altitudeCoarse > reporter->altitudeCoarse   ? " high"
                                : t->leader->altitudeCoarse < reporter->altitudeCoarse ? " low"
                                                                                        : "";
            const std::string type = TypeName(t->leader->type);
            char text[256];
            // A mission's own speech replaces the built-in lines, number 7 for identified and 8
            // for merely spotted groups. For 7 it is used for friends and enemies alike.
            const char* speech = MissionSpeech(newIdentified ? 7 : 8);
            if (newIdentified && speech) {
                std::snprintf(text, sizeof text, "%s %s at %d o'clock%s", speech, type.c_str(), b, level);
            } else if (newIdentified && friendly) {
                const char* f = OneOf({"They're ours.  %s %d o'clock%s", "Friendlies.  %s at %d o'clock%s",
                                       "I've got %s at %d o'clock%s"});
                std::snprintf(text, sizeof text, f, type.c_str(), b, level);
            } else if (newIdentified) {
                const char* f = OneOf({"Watch it!  %s bandits at %d o'clock%s", "There are the bad guys!  %s %d o'clock%s",
                                       "Enemy contact!  %s at %d o'clock%s", "Look alive guys!  %s at %d o'clock%s",
                                       "There they are!  %s at %d o'clock%s"});
                std::snprintf(text, sizeof text, f, type.c_str(), b, level);
            } else if (speech) {
                std::snprintf(text, sizeof text, "%s %d o'clock%s", speech, b, level);
            } else {
                const char* f = OneOf({"Unidentified aircraft.  %d o'clock%s", "I've got bogies!  %d o'clock%s",
                                       "Dots %d o'clock%s"});
                std::snprintf(text, sizeof text, f, b, level);
            }
            if (run_.message) run_.message(text, 3);
            else AddMessageLine(text, 3);
        }
    }
}

// Headquarters reports enemy groups by sector, if the host's tower warnings are on. A group is
// named at most every 1800 ticks, and only when its leader has entered a different sector over a
// cell whose country mask includes the player's country.
void MissionFlight::SectorReports(uint32_t now) {
    const Aircraft* own = g_aircraft[0];
    if (!own || !g_pMissionCore || !(g_pMissionCore->hostOptions & kHostTowerWarnings)) return;
    const MissionCore& core = *g_pMissionCore;
    for (AIGroup* g = g_aiGroups; g; g = g->next) {
        const Aircraft* leader = g->leader;
        GroupWatch& w = Watch(*g);
        if (!leader || !InUse(leader) || w.nextSectorReport > now || leader->country == own->country) continue;
        w.nextSectorReport = now + 1800;
        // A sector is 32768 units wide and the numbers repeat after 32: posX 1100000 lies in
        // column 33, which is reported as 1.
        const int16_t sx = static_cast<int16_t>((leader->posX / 32768) % 32), sy = static_cast<int16_t>((leader->posY / 32768) % 32);
        if (sx == w.sectorX && sy == w.sectorY) continue;
        // Stored before the country mask is tested. A group turned down in this sector is thus not
        // looked at again until it moves on to another.
        w.sectorX = sx;
        w.sectorY = sy;
        const int32_t mask = ODT_GetCellCountryMask(leader->fineX, leader->fineY);
        if (mask <= 0 || !(mask & (1 << own->country))) continue;
        const int32_t near = RangesFor(core, 2, false, IsBomberClass(leader->type)).spot;
        char text[160];
        // Twice the altitude and three times the range are both in feet. With a visual range of
        // 1000 yards, a leader below 1500 units, or 3000 feet, is low enough for his type to be
        // named.
        if (leader->altitudeCoarse * 2 < 3 * near)
            std::snprintf(text, sizeof text, "HQ: %s reported in sector %d,%d", TypeName(leader->type).c_str(), sx, sy);
        else if (core.hostOptions & kHostCounters)
            std::snprintf(text, sizeof text, "HQ: Enemy aircraft reported in sector %d,%d", sx, sy);
        else
            std::snprintf(text, sizeof text, "HQ: Unidentified aircraft reported in sector %d,%d", sx, sy);
        Say(text);
        if (Hooks().FilmRecording()) Hooks().FilmText(text);
    }
}

void MissionFlight::RunComputerGroups(uint32_t now) {
    // The player's heading watch: a turn of more than 30 degrees tells his group.
    Aircraft* own = g_aircraft[0];
    if (InUse(own) && own->pilot) {
        PilotData& p = *own->pilot;
        // The turn is brought into -1800..1800 so that crossing north stays small: from 3500 to
        // 100 the difference is 3400, which becomes -200 and raises no signal.
        int32_t h = (p.refHeading - own->heading) % 3600;
        if (h > 1800) h -= 3600;
        if (h < -1800) h += 3600;
        if (std::abs(h) > 300) {
            if (p.group) p.group->signals = static_cast<uint16_t>(p.group->signals | kGroupCourseChanged);
            // The reference moves only when the signal is given, so a slow turn adds up over many
            // ticks until it passes 30 degrees.
            p.refHeading = own->heading;
        }
    }
    // Orders are carried out ahead of the group step, so the step in the same tick already finds
    // what they changed.
    CarryOutSquadOrders(now);
    StepAIGroups(now);
}

void MissionFlight::UpdateComputerPilot(Aircraft& a, uint32_t now) {
    // A pilot's program runs when its time has come, or on every tick while bit 4 of the autopilot
    // mode is set. The leading :: is needed: without it the call would look to this method's own
    // name.
    if (a.pilot && a.pilot->nextRun < now) ::UpdateComputerPilot(a, now);
    else if (a.pilot && (a.autopilotMode & 4)) ::UpdateComputerPilot(a, now);
    // The ground is watched every tick, between the program's runs too.
    else if (a.pilot) WatchTheGround(a);
}

// Tells whether a computer aircraft may be taken out of the world, by its plan's deactivation
// mode. Mode 0, or no plan, keeps it for good. Otherwise it has to be far enough from the player;
// with no player aircraft the distance is not asked.
bool MissionFlight::ComputerAircraftLeaves(const Aircraft& a) {
    const PilotData* p = a.pilot;
    if (!p || !(a.flags & kAircraftComputer) || !g_pMissionCore) return false;
    const GroupPlan* plan = PlanOfGroup(p->group);
    const int mode = plan ? plan->deactivation : 0;
    if (mode == 0) return false;
    if (p->pilotFlags & (0x2 | 0x10 | 0x20)) return false;
    // The bullets belong to this aircraft's weapon state, so it stays until the last one has
    // landed or run out.
    if (a.weaponState.bulletsInFlight > 0) return false;
    // Mode 1 first lets the aircraft finish its route; only past the last waypoint does the
    // distance decide.
    if (mode == 1 && p->group && p->waypoint <= p->group->lastWaypoint) return false;
    const bool bomber = IsBomberClass(a.type);
    const MissionCore& c = *g_pMissionCore;
    const int which = mode == 2 ? (bomber ? kRangeRadarBombers : kRangeRadarFighters)
                                : (bomber ? kRangeVisualBombers : kRangeVisualFighters);
    // The first 3 / 2 turns yards into world units, the second adds half as much again as a
    // margin: 2000 yards become 3000 units and then 4500.
    const int64_t r = static_cast<int64_t>(c.ranges[static_cast<size_t>(which)].nominal) * 3 / 2 * 3 / 2;
    const Aircraft* own = g_aircraft[0];
    if (own) {
        const int64_t dx = a.posX - own->posX, dy = a.posY - own->posY;
        if (dx * dx + dy * dy < r * r) return false;
    }
    return true;
}

// The player's progress along the route is kept in his group's pilot record, not in his own. The
// null result also covers a player without a group, so a caller who gets a record may use
// own->pilot->group.
PilotData* MissionFlight::PlayerWaypointState() {
    const Aircraft* own = g_aircraft[0];
    if (!own || !own->pilot || !own->pilot->group) return nullptr;
    return own->pilot->group->pilot;
}

// Runs the route for the offline player. Behind the last waypoint the goal is the start point, so
// the flight home is handled like one more leg.
void MissionFlight::PlayerWaypoints(Aircraft& own, uint32_t /*now*/) {
    PilotData* state = PlayerWaypointState();
    if (!state || !g_offlineSim) return;
    const AIGroup* g = own.pilot->group;
    const int count = g->lastWaypoint + 1;
    int32_t tx, ty;
    if (state->waypoint < count) {
        tx = g->waypoints[state->waypoint].x;
        ty = g->waypoints[state->waypoint].y;
    } else {
        tx = state->startX;
        ty = state->startY;
    }
    const bool reached = WaypointReached(tx - own.posX, ty - own.posY, own.orient[0], own.orient[3]);
    DoWaypointActions(own, *state, reached);
}

// Moves the player's route on by the action of the current waypoint. State lasts between ticks:
// waypointHold_ stops the route after action 2, actionState_ counts the steps of a rendezvous and
// loopBack_ marks where a patrol begins. A call changes the waypoint at most once, and the part
// after the switch announces the change by comparing with `before`.
void MissionFlight::DoWaypointActions(Aircraft& own, PilotData& st, bool reached) {
    AIGroup* g = own.pilot ? own.pilot->group : nullptr;
    if (!g) return;
    const int last = g->lastWaypoint + 1;  // waypoint count
    const int before = st.waypoint;
    // `last` is a count, so valid waypoints end at last - 1. i == last stands for the leg back to
    // the start and must not be used as an index, which is why i < last is tested before each
    // read.
    const int i = st.waypoint < last ? st.waypoint : last;
    const bool go = reached || skipWaypoint;
    // A waypoint scores only if it was really reached; a skipped one moves the route on without
    // it. The rendezvous steps start afresh for the next waypoint.
    auto advance = [&](bool keepHold) {
        if (reached) ScoreWaypoint(g, &st);
        st.waypoint = static_cast<uint8_t>(st.waypoint + 1);
        actionState_ = 0;
        if (!keepHold) waypointHold_ = 0;
    };
    if (waypointHold_ == 0) {
        const int action = i < last ? g->waypoints[i].action : 0;
        switch (action) {
        case 2:
            if (go) {
                advance(true);
                // The hold remembers the ordnance on board and lasts while that number is
                // unchanged. Arriving with 4 sets it to 4; the first release leaves 3, the two
                // differ and the hold is lifted further down. With nothing on board it is 0, which
                // is no hold at all.
                waypointHold_ = own.ordnanceCount;
            }
            break;
        case 3:
        case 4:
            // Rendezvous: wait for the group of the waypoint's partner, then meet it (3) or
            // see it take up its escort and leave it again (4).
            if (!g_offlineSim) {
                if (go) advance(false);
            } else if (actionState_ == 0) {
                if (go) {
                    st.rendezvous = static_cast<int16_t>(g->waypoints[i].arg);
                    actionState_ = 1;
                }
            } else if (skipWaypoint) {
                advance(false);
            } else {
                // The action works on the route's pilot record, and the partner is then found
                // through that record's targetSlot.
                DoDriverAction(own, st, g, 39);
                const Aircraft* partner = st.targetSlot >= 0 && st.targetSlot < kAircraftSlots
                                              ? g_aircraft[static_cast<size_t>(st.targetSlot)]
                                              : nullptr;
                // If the partner is gone, the route moves on; waiting for it would never end.
                if (!InUse(partner)) {
                    advance(false);
                } else if (action == 3) {
                    const int32_t dx = std::abs(partner->posX - own.posX), dy = std::abs(partner->posY - own.posY);
                    if (dx < 8000 && dy < 8000 && ScaledDistance(dx, dy) < 10000) {
                        g->signals = static_cast<uint16_t>(g->signals | kGroupEscorting);
                        advance(false);
                    }
                } else {
                    const AIGroup* pg = partner->pilot ? partner->pilot->group : nullptr;
                    // Two states are needed: 1 waits for the escort to begin and 2 for it to end.
                    // With only one, a partner not yet escorted would look like one whose escort
                    // is already over.
                    const bool escorting = pg && (pg->signals & kGroupEscorting);
                    if (actionState_ == 1 && escorting) actionState_ = 2;
                    else if (actionState_ == 2 && !escorting) advance(false);
                }
            }
            break;
        case 5:
            if (go) {
                g->signals = static_cast<uint16_t>(g->signals & ~kGroupEscorting);
                advance(false);
            }
            break;
        case 6:
            // Marks the start of a patrol and moves on at once, without having to be reached.
            // Action 7 sends the route back to this same waypoint, and this case then runs again
            // and leads into the next round.
            loopBack_ = i;
            advance(false);
            break;
        case 7:
            if (go) {
                // The product is taken in 64 bits, as fuel times 100 could pass 32. An empty tank
                // or a type without data counts as 0 per cent and so ends the patrol: 300 of 1200
                // gives 25, which ends it as well.
                const int32_t percent = own.fuel > 0 && GetPlaneData(own.type)
                                            ? static_cast<int32_t>(static_cast<int64_t>(own.fuel) * 100 / GetPlaneData(own.type)->fuelCapacity)
                                            : 0;
                if (skipWaypoint || percent <= kPatrolFuelPercent) advance(false);
                else st.waypoint = static_cast<uint8_t>(loopBack_);
            }
            break;
        default:
            // A skip on the leg home starts the route over at waypoint 1. Reaching home leaves the
            // waypoint as it is, and the landing order below takes over.
            if (i >= last - 1 && skipWaypoint && i >= last) {
                st.waypoint = 1;
            } else if (go && i < last) {
                advance(false);
            }
            break;
        }
    } else if (skipWaypoint) {
        // Makes the hold differ from the ordnance count, so that the comparison below lifts it
        // just as a release would: 4 becomes 5 against 4 on board.
        ++waypointHold_;
    }
    if (st.waypoint == before) {
        // The route stands still here either because nothing holds it and the goal is not reached,
        // or because the hold still matches the ordnance.
        if (waypointHold_ == 0 || waypointHold_ == own.ordnanceCount) {
            if (i >= last) {
                if (!finalWaypoint_) {
                    // The first tick on the leg home only sets the flag. The landing order needs a
                    // later tick with the point reached, and it goes out once until the waypoint
                    // changes again.
                    finalWaypoint_ = true;
                } else if (reached && !landingOrderSent_) {
                    if (squadOrder) squadOrder("FLIGHT,LAND");
                    landingOrderSent_ = true;
                }
            }
        } else {
            waypointHold_ = 0;
            if (skipWaypoint) Say("Advancing to next waypoint...");
        }
    } else {
        finalWaypoint_ = landingOrderSent_ = false;
        if (skipWaypoint) Say("Advancing to next waypoint...");
        // Tells the group that its goal has moved, just as RunComputerGroups does after a large
        // turn.
        g->signals = static_cast<uint16_t>(g->signals | kGroupCourseChanged);
        if (waypointReports) {
            const bool past = st.waypoint >= last;
            int32_t tx = past ? st.startX : g->waypoints[st.waypoint].x;
            int32_t ty = past ? st.startY : g->waypoints[st.waypoint].y;
            // 78 altitude units make one world unit, the same ratio as 312 to 4. The leg home has
            // no waypoint altitude and passes 0.
            const int32_t alt = past ? 0 : g->waypoints[st.waypoint].altitude / 78;
            Say(ComputeWaypointCourse(st.waypoint, tx - own.posX, ty - own.posY, alt, past, waypointHold_ != 0,
                                     own.airspeed));
        }
    }
    // A skip is good for one call; left set, it would run through the whole route tick by tick.
    skipWaypoint = false;
}

// Enters an aircraft's end in its group's score. Reasons 0 and 14 count as coming home and score
// the damage as well; every other reason counts as a loss. An aircraft without a group changes
// nothing.
void MissionFlight::TallyAircraftEnd(int slot, int reason) {
    if (slot < 0 || slot >= kAircraftSlots) return;
    Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
    PilotData* p = a ? a->pilot : nullptr;
    AIGroup* g = p ? p->group : nullptr;
    if (!g) return;
    // The group bookkeeping: TallyAircraftReturned, TallyAircraftDamage and
    // TallyAircraftSaved for an aircraft that came home, TallyAircraftLost otherwise; then the
    // pilot leaves the group (RemovePilotFromGroup).
    if (reason == 0 || reason == 14) {
        ScoreReturned(g, p);
        ScoreDamage(a->hitPoints, g);
        ScoreReturned2(g, p);
    } else {
        ScoreLost(g, p);
    }
    // Comes last, because the scoring above still needs the pilot in his group. A negative reason
    // scores the loss but leaves him there.
    if (reason >= 0) RemoveGroupMember(g, p);
}

void MissionFlight::CountKill(int /*victimSlot*/, int credit) { TallyKill(credit); }

void MissionFlight::RecordRosterLoss(int victimSlot, int killerSlot, int reason) {
    RecordAircraftLoss(victimSlot, killerSlot, reason);
}

// Gives two answers from one outcome. A player who left without having touched down is returned as
// kOutcomeEnded, while the tables are settled with kOutcomeLeft, as they are for a proper landing.
int MissionFlight::SettleScenarioTallies(int outcome) {
    int o = outcome;
    if (o == kOutcomeLeft && !run_.ownTouchedDown) o = kOutcomeEnded;
    // The table settles a normal end (ended or landed) or not; the debriefing picture is
    // chosen by how the player's flight really ended.
    ScenarioEnd e;
    e.outcome = o == kOutcomeEnded || o == kOutcomeLeft ? kOutcomeLeft : o;
    if (g_pMissionCore) e.playerGroup = g_pMissionCore->playerGroup;
    if (g_aircraft[0]) e.ownType = g_aircraft[0]->type;
    FinishScenarioScores(e);
    return o;
}

// Writes the player's area and the aircraft counts around him into the line. The area record goes
// out only when he changes area, the counts on each pass.
void MissionFlight::CheckSectorChange(uint32_t now) {
    if (!g_pMissionCore || !(g_pMissionCore->hostOptions & kHostCounters)) return;
    // Runs at most once every 60 ticks. A stored tick of 0 means that nothing has been sent since
    // the stream began, so the first call goes straight through.
    if (now - sectorReportTick_ < 60 && sectorReportTick_ != 0) return;
    sectorReportTick_ = now;
    const Aircraft* own = g_aircraft[0];
    if (!InUse(own)) return;
    // An area is 1048576 units wide, that is 32 cells of 32768.
    const int32_t sx = own->posX / 1048576, sy = own->posY / 1048576;
    if (sx != reportedSectorX_ || sy != reportedSectorY_) {
        PktPutKind('C' - '!');
        // The offset keeps areas on the negative side from turning into huge unsigned numbers.
        PktPutNumber(1, static_cast<uint32_t>(sx + 1024));
        PktPutNumber(1, static_cast<uint32_t>(sy + 1024));
        reportedSectorX_ = static_cast<int16_t>(sx);
        reportedSectorY_ = static_cast<int16_t>(sy);
    }
    auto clampCell = [](int32_t v) { return v < -16 ? -16 : (v > 32 ? 32 : v); };
    // Eight cells are taken off so that the player sits in the middle: in cell 20 the window
    // starts at 12 and reaches to 28, both included.
    const int32_t cx = clampCell((own->posX - sx * 1048576) / 32768 - 8);
    const int32_t cy = clampCell((own->posY - sy * 1048576) / 32768 - 8);
    PktPutKind('F' - '!');
    // After the clamp and the offset both parts lie in 0..48, so each fits into 6 bits and the
    // whole into 12.
    PktPutNumber(1, static_cast<uint32_t>((cy + 16) * 64 + (cx + 16)));
    struct Cell {
        int32_t x, y;
        bool own;
    };
    std::vector<Cell> cells;
    const bool all = (g_pMissionCore->hostOptions & kHostAllInformation) != 0;
    for (int s = 1; s < g_numAircraft; ++s) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(s)];
        if (!InUse(a) || a->type == 19 || a->type == 20) continue;
        if (GetPlaneCapabilities(a->type) & kCapGroundVehicle) continue;
        // Without the host's full information only the player's own side is counted, and the enemy
        // count in every entry stays 0.
        if (!all && a->country != own->country) continue;
        const int32_t x = (a->posX - sx * 1048576) / 32768, y = (a->posY - sy * 1048576) / 32768;
        if (x < cx || x > cx + 16 || y < cy || y > cy + 16) continue;
        // Keeps the cells sorted by x and then y while inserting. The loop below relies on it: it
        // counts neighbours, so aircraft of one cell have to stand side by side.
        size_t at = cells.size();
        while (at > 0 && (cells[at - 1].x > x || (cells[at - 1].x == x && cells[at - 1].y > y))) --at;
        cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at), Cell{x, y, a->country == own->country});
    }
    std::vector<uint32_t> entries;
    for (size_t k = 0; k < cells.size();) {
        uint32_t mine = 0, theirs = 0;
        size_t e = k;
        while (e < cells.size() && cells[e].x == cells[k].x && cells[e].y == cells[k].y) {
            (cells[e].own ? mine : theirs) += 1;
            ++e;
        }
        // One byte each for row, column, enemies and friends: row 2, column 5, one enemy and three
        // friends give 0x02050103.
        entries.push_back(static_cast<uint32_t>(cells[k].y - cy) << 24 | static_cast<uint32_t>(cells[k].x - cx) << 16 |
                          (theirs & 0xFF) << 8 | (mine & 0xFF));
        k = e;
    }
    PktPutNumber(1, static_cast<uint32_t>(entries.size()));
    for (uint32_t e : entries) PktPutNumber(4, e);
}

void MissionFlight::PutSeparator() { PktPutSeparator(); }

// Writes one aircraft's display record if it is in range. The limit is checked in world units, the
// record itself carries the fine position.
void MissionFlight::AircraftProximity(int n, const Aircraft& a, const Aircraft& own) {
    // Bit 0 marks another country, bit 1 an aircraft lower than 100 units.
    const int kind = (a.country != own.country ? 1 : 0) + (a.altitudeCoarse < 100 ? 2 : 0);
    const int32_t dx = (a.fineX - own.fineX) >> 4, dy = (a.fineY - own.fineY) >> 4;
    // altitude * 64 / 312 brings the height to the scale of fineX, and the shift by 4 takes it on
    // to world units like dx and dy: 312 becomes 64 and then 4.
    const int32_t dz = (static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312) -
                        static_cast<int32_t>(static_cast<int64_t>(own.altitude) * 64 / 312)) >> 4;
    if (!DisplayRecordInRange(dx, dy, dz)) return;
    // The record's flag nibble carries the kind (bits 0 and 1) and the rates (bit 2).
    PktPutObjectState(n, a.type + 1, a.country, a.fineX, a.fineY,
                      static_cast<int32_t>(static_cast<int64_t>(a.altitude) * 64 / 312), a.heading, a.bank, a.pitch,
                      kind | 4, a.smoking, a.velXOut >> g_stepShift, a.velYOut >> g_stepShift,
                      a.velZOut >> g_stepShift);
    // Turret objects carry one more number behind the record, cut to 12 bits; SendHeadToHeadState
    // writes the same addition.
    if (GetPlaneCapabilities(a.type) & kCapTurretObject) PktPutNumber(1, static_cast<uint32_t>(a.stationBase & 0xFFF));
    ++displayRecords;
}

void MissionFlight::PutEndRecord(int slot, int reason) {
    // Kinds are characters counted from '!', so 3 is '$' and 4 is '%'. Slots start at 1 in the
    // line.
    PktPutKind(reason == 2 ? 3 : reason == 4 ? 4 : 27);
    PktPutNumber(1, static_cast<uint32_t>(slot + 1));
}

// Closes the offline line and feeds it to the receiver that would read a host's line, so offline
// and online records are acted on by the same code. Whatever happens to the line, a new one is
// begun at the end.
void MissionFlight::LoopBackOfflineLine() {
    // Up to 6 characters the line counts as empty and is not worth a sequence number.
    if (g_PktWriteCursor.pos > 6) {
        // The numbers run through 0..84 and then begin again.
        loopSequence_ = static_cast<int16_t>((loopSequence_ + 1) % 85);
        const int32_t length = PktEndFrame(g_PktStream.lastReceivedSequence, loopSequence_, g_gameTick);
        if (length > 0) {
            const int32_t good = g_PktReceiverStats.goodLines;
            for (int32_t i = 0; i < length; ++i) ReceiveHostByte(static_cast<uint8_t>(g_PktWriteCursor.buffer[i]));
            // The receiver reports nothing back directly; if its count of good lines hasn't moved
            // after the whole line, it refused the line.
            if (g_PktReceiverStats.goodLines == good) ++linesRejected;
            CountReceivedLines();
        }
    }
    PktBeginFrame();
}

// ---- online and head-to-head line ------------------------------------------------------

void MissionFlight::SendLine(int first, int second) {
    const int32_t length = PktEndFrame(first, second, g_gameTick);
    // A line that could not be closed has length 0 and is neither sent nor counted.
    if (length > 0) {
        if (sendText) sendText(g_PktWriteCursor.buffer, static_cast<size_t>(length));
        ++linesSent;
        ++link.sent;
    }
}

void SentAttitude(const Aircraft& a, int16_t* heading, int16_t* bank, int16_t* pitch) {
    // Brings any angle into 0..3599; -50 becomes 3550.
    const auto wrap = [](int32_t v) { return static_cast<int16_t>(((v % 3600) + 3600) % 3600); };
    *heading = wrap(a.heading);
    *bank = wrap(a.bank);
    *pitch = wrap(a.pitch);
    // Only heading and pitch are replaced by the aim; the bank stays that of the airframe.
    if (a.weaponState.playerStarted && a.weaponState.inGunnerStation) {
        // A gunner at a flexible gun: the line carries where he aims, not the airframe.
        int16_t aim[3];
        GunnerAimVector(a, kGunnerAimLength, aim);
        AimAttitude(aim[0], aim[1], aim[2], heading, pitch);
    }
}

// Closes the tick's online line: own position, sending, link statistics, and the start of the next
// line. The position is noted as a sample under the line's sequence number before sending, so that
// a later acknowledgement finds it.
void MissionFlight::SendOwnFlightLine() {
    Aircraft* a = g_pCurAircraft ? g_pCurAircraft : g_aircraft[0];
    if (!a) return;
    const int32_t z = static_cast<int32_t>(static_cast<int64_t>(a->altitude) * 64 / 312);
    // The host's acknowledgement of this line makes it the reference of its relative records.
    PktAddPositionSample(static_cast<uint16_t>(run_.sequence), a->fineX, a->fineY, z);
    int32_t speed = 0, angle = 0;
    // In the lower mode speed and angle go out as 0.
    if (g_PktMode >= 1) {
        const int64_t vx = a->velXOut * 128 / 312, vy = a->velYOut * 128 / 312, vz = a->velZOut * 128 / 312;
        speed = IntRoot(vx * vx + vy * vy + vz * vz) >> g_stepShift;
        const int64_t flat = IntRoot(vx * vx + vy * vy);
        int32_t path = 0;
        // Without any movement over the ground the slope would divide by zero, so the path angle
        // stays 0.
        if (flat != 0) {
            // The slope is in thousandths and can get very large in a steep dive; it is limited to
            // what the 32-bit argument holds. The sign is put back afterwards.
            const int64_t slope = std::min<int64_t>(std::llabs(vz * 1000 / flat), 0x7FFFFFFF);
            path = ArcTanTenths(static_cast<int32_t>(slope));
            if (vz < 0) path = -path;
        }
        // The angle between the flight path and the nose: a path of 50 with a pitch of 120 gives
        // -70. It is first brought into half a turn either way and then limited to 20 degrees.
        angle = (path - a->pitch) % 3600;
        if (angle > 1800) angle -= 3600;
        if (angle < -1800) angle += 3600;
        angle = std::clamp(angle, -200, 200);
    }
    int16_t heading = 0, bank = 0, pitch = 0;
    SentAttitude(*a, &heading, &bank, &pitch);
    if (g_PktReservedBlock >= 0) {
        // The own position goes into the block reserved at the line's head.
        const int32_t keep = g_PktWriteCursor.pos;
        g_PktWriteCursor.pos = g_PktReservedBlock;
        PktPutOwnPosition(a->fineX, a->fineY, z, heading, bank, pitch, speed, angle);
        g_PktWriteCursor.pos = keep;
    }
    // Online lines carry the own sequence first and the last received one second. Head-to-head and
    // offline lines have them the other way round.
    SendLine(run_.sequence, g_PktStream.lastReceivedSequence);
    // The hits of the last hit test went out with this line: the guns test again.
    a->bulletState.hitThisTest = 0;
    // The host's acknowledgement records ('-') count the lines it received from us; the
    // count starts again with the other counters whenever the check runs.
    link.acknowledged = g_PktStream.ackCounter;
    if (link.sent > 180) g_PktStream.ackCounter = 0;
    // The receiver's total keeps growing, so only the lines refused since the last call are added.
    link.rejected += g_PktReceiverStats.rejectedLines - rejectedCounted_;
    rejectedCounted_ = g_PktReceiverStats.rejectedLines;
    for (const std::string& w : link.Check()) Say(w);
    // The header is reserved at once, so that records written before the next call land behind it.
    PktBeginFrame();
    PktReserveHeader();
}

// Sends the head-to-head line, but only while the flight has no end time. After that the gathered
// records are dropped, as a new line is begun in either case.
void MissionFlight::SendPositionSample() {
    if (run_.flightEndTime == 0 && g_PktWriteCursor.pos > 6) {
        loopSequence_ = static_cast<int16_t>((loopSequence_ + 1) % 85);
        SendLine(g_PktStream.lastReceivedSequence, loopSequence_);
    }
    PktBeginFrame();
}

void MissionFlight::SendHeadToHeadState() {
    const Aircraft* a = g_aircraft[0];
    PktPutSeparator();
    if (a && InUse(a)) {
        // Bit 0 is set in both cases, so the other side is shown an opponent whatever the
        // countries; 3 adds the bit for flying low.
        const int kind = a->altitudeCoarse < 100 ? 3 : 1;
        const int32_t vx = (a->velXOut * 128 / 312) >> g_stepShift, vy = (a->velYOut * 128 / 312) >> g_stepShift,
                      vz = (a->velZOut * 128 / 312) >> g_stepShift;
        PktPutObjectState(headToHeadPlayer, a->type + 1, a->country, a->fineX, a->fineY,
                          static_cast<int32_t>(static_cast<int64_t>(a->altitude) * 64 / 312), a->heading, a->bank,
                          a->pitch, kind | 4, a->smoking, vx, vy, vz);
        if (GetPlaneCapabilities(a->type) & kCapTurretObject) PktPutNumber(1, static_cast<uint32_t>(a->stationBase & 0xFFF));
    }
    SendPositionSample();
}

// Starts over without sending, which discards the records of the current line.
void MissionFlight::BeginEmptyLine() {
    PktBeginFrame();
    if (!run_.Modes().local) PktReserveHeader();
}

// Only adds the record to the current line; it leaves with the next one sent.
void MissionFlight::ReportOwnEnd(int reason) {
    PktPutKind(0);
    PktPutByte(reason);
}

// Sends at once, and through SendPositionSample, which sends only while the flight has no end
// time. It therefore has to be called before that time is set, or the records are lost.
void MissionFlight::ReportHeadToHeadEnd(int reason) {
    // The other side frees the slot it shows us in with the loss's text ('$' shot down,
    // '%' crashed) and waits for the end record (')') before its own flight ends.
    int kind = 27;
    if (reason == 2) kind = 3;
    else if (reason == 1 || reason == 3 || reason == 4 || reason == 9 || reason == 10) kind = 4;
    PktPutKind(kind);
    PktPutNumber(1, static_cast<uint32_t>(headToHeadPlayer));
    PktPutKind(8);
    PktPutByte(reason);
    SendPositionSample();
}

// Adds what the receiver has counted since the last call. goodCounted_ has to move along each
// time, or the same lines would be counted twice.
void MissionFlight::CountReceivedLines() {
    const int32_t good = g_PktReceiverStats.goodLines - goodCounted_;
    goodCounted_ = g_PktReceiverStats.goodLines;
    linesRead += good;
    link.good += good;
    // The host is heard: its silence is counted from its last good line.
    if (good > 0) run_.lastHostLineTick = g_gameTick;
}

namespace {

// The flight the pump is feeding; its end stops the pump at the character that ended it.
const FlightRun* g_pumpedRun = nullptr;

// The pump takes a plain function, which can't carry the flight with it; that is why the run is
// kept in g_pumpedRun. Clearing the stream's active flag is what stops the pump between two
// characters.
void PumpFlightByte(uint8_t c) {
    ReceiveHostByte(c);
    if (g_pumpedRun && (!g_pumpedRun->Running() || g_pumpedRun->endedThisTick)) g_PktStreamActive = 0;
}

// The host's waiting text as the pump's source.
class ReadHostSource : public FlightLineSource {
public:
    // Keeps only a reference, so the function must outlive the source. In DrainReceivedHostData it
    // is the object's own member.
    explicit ReadHostSource(const std::function<size_t(uint8_t*, size_t)>& read) : read_(read) {}
    int32_t Read(char* out, int32_t room) override {
        return room > 0 ? static_cast<int32_t>(read_(reinterpret_cast<uint8_t*>(out), static_cast<size_t>(room))) : 0;
    }

private:
    const std::function<size_t(uint8_t*, size_t)>& read_;
};

}  // namespace

// Reads until the host has nothing more and the buffer is empty. Both are asked, because
// characters may still wait in the buffer when the host delivers none.
void MissionFlight::DrainReceivedHostData() {
    if (!readHost) return;
    ReadHostSource source(readHost);
    g_pumpedRun = &run_;
    // The host input fills up to its size and the stream's pump hands it to the line
    // receiver, until the host has nothing more or the flight has ended.
    while (FillHostInput(hostInput_, source) > 0 || hostInput_.count > 0) {
        const int32_t left = DrainFlightReceiveBufferCount(hostInput_, PumpFlightByte);
        CountReceivedLines();
        // Characters left over mean that the pump stopped early. hostDataWaiting is then left as
        // it was; only a full drain clears it.
        if (!run_.Running() || run_.endedThisTick || left > 0) {
            g_pumpedRun = nullptr;
            // What came after the end of the flight is not the flight's: it is handed back for the
            // next reader, and the buffer is emptied so it isn't read twice.
            if ((!run_.Running() || run_.endedThisTick) && hostInput_.count > 0 && returnHost) {
                returnHost(hostInput_.text, static_cast<size_t>(hostInput_.count));
                hostInput_.count = 0;
                hostInput_.text[0] = 0;
            }
            return;
        }
    }
    g_pumpedRun = nullptr;
    run_.hostDataWaiting = false;
}

// Passes the order on with ways to answer. Texts go through Say; a report function set from
// outside takes the place of the radio report.
int MissionFlight::ApplySquadOrder(const SquadOrder& order, uint32_t now) {
    SquadOrderHooks hooks;
    hooks.say = [this](const std::string& text) { Say(text); };
    // Unless a caller listens itself, the members speak their reports on the radio.
    hooks.statusReport = statusReport ? statusReport : [](AIGroup& g, PilotData& p, Aircraft& a) {
        StatusReport(&g, &p, a);
    };
    hooks.positionReport = positionReport ? positionReport : [](AIGroup& g, PilotData& p, Aircraft& a) {
        PositionReport(&g, &p, a);
    };
    return ::ApplySquadOrder(order, now, hooks);
}

void MissionFlight::BombsReleased() { NoteBombsReleased(); }

bool MissionFlight::SkyClearOfTargets() const {
    const Aircraft* own = g_aircraft[0];
    return InUse(own) && ::SkyClearOfTargets(g_PktStream, *own);
}

// Announces the course to the current waypoint, or to the start point when the route is already
// done, and puts off the groups' first reports. The times here replace those WatchNewGroup gave:
// 240 ticks for the radio and 600 for the sectors.
void MissionFlight::StartFirstFrame(uint32_t now) {
    waypointHold_ = 0;
    finalWaypoint_ = landingOrderSent_ = false;
    const Aircraft* own = g_aircraft[0];
    const PilotData* st = PlayerWaypointState();
    if (own && st) {
        const AIGroup* g = own->pilot->group;
        const int last = g->lastWaypoint + 1;
        const bool past = st->waypoint >= last;
        const int32_t tx = past ? st->startX : g->waypoints[st->waypoint].x;
        const int32_t ty = past ? st->startY : g->waypoints[st->waypoint].y;
        const int32_t alt = past ? 0 : g->waypoints[st->waypoint].altitude / 78;
        Say(ComputeWaypointCourse(st->waypoint, tx - own->posX, ty - own->posY, alt, past, false, own->airspeed));
    }
    for (AIGroup* g = g_aiGroups; g; g = g->next) {
        GroupWatch& w = Watch(*g);
        w.nextRadioCheck = now + 240;
        w.nextSectorReport = now + 600;
    }
}
