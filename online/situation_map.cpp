/*
 * Shows the arena's airfields and radar contacts on a map the player can pan and zoom, and lets
 * him ask the host for a mission to fly. Enter sends (2,0), and the answering airfield list fits
 * the view to the player's own fields, starts the radar timer and sends the first contact request.
 * Input changes the SituationMapView, and Redraw then clamps it and renders it into the room's
 * picture; radar replies fill g_SectorCounts, which is drawn over it. An assignment runs from
 * OnAssignMission through the class 15 reply to AcceptAssignment, which sets up the plane, changes
 * rooms and builds the mission. Handlers find the room through CurrentSituationMap when a message
 * arrives, so a reply that comes after the player has left has no effect here.
 */
#include "online/situation_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "aircraft/aircraft_types.h"
#include "core/game_random.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/hot_spots.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell.h"
#include "mappane/briefing_map.h"
#include "missions/mission.h"
#include "online/airfield_info.h"
#include "net/host_codec.h"
#include "online/host_reader.h"
#include "online/mission_dialogs.h"
#include "online/online_dialogs.h"
#include "online/online_strings.h"
#include "platform/ui/app.h"
#include "render/block_cache.h"
#include "render/object_shapes.h"
#include "render/pixels8.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "screen/dib.h"
#include "screen/fade_palette.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_objects.h"

// Counts the assignments offered in a row, from 1. OnMissionAssignment raises it when the player
// asks for another and puts it back to 1 when he accepts or declines, or when an offer can't be
// used.
int32_t g_MissionRequestCount = 1;

namespace {

// The map's hot spots in the 820 x 599 design space.
const POINT kNorth[] = {{385, 27}, {415, 1}, {441, 27}};
const POINT kEast[] = {{747, 214}, {778, 243}, {747, 273}};
const POINT kSouth[] = {{391, 515}, {414, 540}, {438, 515}};
const POINT kWest[] = {{77, 215}, {47, 243}, {77, 272}};

CPolyRegion* NewMapRectRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
    const POINT pts[] = {{l, t}, {r, t}, {r, b}, {l, b}};
    return NewPolyRegion(pts);
}

// Owns the mission that g_pMission points to after an accepted assignment. It outlives the room,
// because the player flies the mission from the ready room; whoever replaces its content must
// first clear g_pMission if it points here.
std::unique_ptr<CMission>& AssignedMissionHolder() {
    static std::unique_ptr<CMission> mission;
    return mission;
}

// Null while another room is current, which is how the handlers and hot spot callbacks below drop
// events that no longer concern the map.
CSituationMap* CurrentSituationMap() { return dynamic_cast<CSituationMap*>(CurrentOnlineRoom()); }

// Sends a message that is nothing but its id, for requests without fields.
void MapSendBare(int16_t cls, int16_t kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
    SendHostMessage(m);
}

// Converts a field's position from fine units to map units, 16 to 1; Redraw multiplies by 16 again
// for the renderer. For a field without a position it returns false and leaves x and y as they
// were.
bool WorldPlacement(int32_t number, int32_t* x, int32_t* y) {
    const FineUnits* pos = ODT_GetAirfieldPosition(number);
    if (!pos) return false;
    *x = pos[0] / 16;
    *y = pos[1] / 16;
    return true;
}

CView* MapTimerView() { return g_System.GetView(); }

}  // namespace

// ---------------------------------------------------------------- the view

void SituationMapView::SetViewport(int32_t w, int32_t h, int32_t divisor) {
    width = w;
    height = h;
    // A divisor below 1 would make ComputeScale divide by zero or turn the scale negative.
    zoomDivisor = std::max(divisor, 1);
    ComputeScale();
}

// The scale is the number of map units one picture pixel covers, so it must be worked out again
// after each change of range, height or divisor. With range 50900000, height 400 and divisor 1 it
// is 50900000 / (400 * 50900) = 2.5. Without a height it is 0, and steps and pans then move
// nothing.
void SituationMapView::ComputeScale() {
    const double pixels = double(height) * 50900.0 / double(zoomDivisor);
    scale = pixels > 0 ? float(double(range) / pixels) : 0.0f;
}

// Step, ZoomDrag and Pan may leave the view outside its limits; Redraw calls this before it draws.
// If the limits cross, the minimum wins, because it is applied last.
void SituationMapView::Clamp() {
    const int32_t clamped = std::clamp(range, kSitMapMinRange, kSitMapMaxRange);
    if (clamped != range) {
        range = clamped;
        ComputeScale();
    }
    // The limits may cross when the fields lie closer together than the margins allow.
    centreX = std::max(std::min(centreX, maxX), minX);
    centreY = std::max(std::min(centreY, maxY), minY);
}

// The numbers follow the hot spots in AddHotSpots: 0 to 3 move the centre north, east, south and
// west by 30 pixels' worth of map units, 4 zooms in and 5 zooms out. World y grows to the north.
// The zoom steps aren't inverses: 8000000 goes to 6000000 and then back to 7500000.
void SituationMapView::Step(int32_t step) {
    const int32_t move = int32_t(scale * 30.0f);
    switch (step) {
        case 0: centreY += move; break;
        case 1: centreX += move; break;
        case 2: centreY -= move; break;
        case 3: centreX -= move; break;
        case 4: range -= range >> 2; ComputeScale(); break;
        case 5: range += range >> 2; ComputeScale(); break;
        default: break;
    }
}

// Works from the range at the start of the drag, so moving the pointer back to the anchor restores
// that range. The distance counts squared with its sign kept, which makes small movements fine: a
// quarter of the height gives 2 * 0.25 * 0.25, an eighth of the way to the far limit. Upward drags
// head for the minimum range, downward ones for the maximum.
void SituationMapView::ZoomDrag(int32_t startRange, int32_t d) {
    const double span = d < 0 ? double(startRange) - kSitMapMinRange : double(kSitMapMaxRange) - startRange;
    const double f = height > 0 ? double(d) / double(height) : 0.0;
    const double moved = 2.0 * std::trunc(span * f * std::fabs(f));
    // The clamp comes before the cast because converting a double that does not fit into an
    // int32_t is undefined. The map's own limits are applied later, by Clamp.
    range = int32_t(std::clamp(double(startRange) + moved, double(INT32_MIN), double(INT32_MAX)));
    ComputeScale();
}

// Turns a pointer movement in window pixels into picture pixels and then into map units, moving
// the centre against the drag so that the ground follows the pointer. With factor 2 and scale 2.5,
// dragging 40 pixels right moves the centre 20 * 2.5 = 50 units west. The y difference is taken
// the other way round because window y grows downward.
void SituationMapView::Pan(int32_t anchorX, int32_t anchorY, int32_t x, int32_t y, float xFactor, float yFactor) {
    if (xFactor <= 0.0f || yFactor <= 0.0f) return;
    centreX += int32_t(std::trunc(float(int32_t(float(anchorX - x) / xFactor)) * scale));
    centreY += int32_t(std::trunc(scale * float(int32_t(float(y - anchorY) / yFactor))));
}

// Centres the view on the fields of the player's country, or on every placed field if his country
// has none. Fields without a position are skipped. With no field placed the centre becomes (0, 0),
// which FitToAirfields and SendRadarRequest take to mean that there is nothing to show, and the
// range and limits stay as they were.
void SituationMapView::Fit(const MapObjectList& fields, int32_t ownCountry, const Placement& placement) {
    struct Box {
        bool any = false;
        int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
        void Grow(int32_t x, int32_t y) {
            // The first point sets both ends of the box; otherwise the initial zeros would stretch
            // it to the world's origin.
            if (!any) minX = maxX = x, minY = maxY = y, any = true;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    } all, own;
    for (const MapObject& o : fields.entries) {
        int32_t x = 0, y = 0;
        if (!placement || !placement(o.number, &x, &y)) continue;
        all.Grow(x, y);
        if (o.owner == ownCountry) own.Grow(x, y);
    }
    if (!own.any) own = all;
    if (!own.any) {
        centreX = centreY = 0;
        return;
    }
    // Summed in 64 bits so that distant fields can't overflow. A box 40000 wide and 20000 high
    // gives 60000 * 125 + 4000000 = 11500000 as the range, which Redraw's Clamp may still limit.
    const int64_t extent = (int64_t(own.maxX) - own.minX) + (int64_t(own.maxY) - own.minY);
    range = int32_t(std::min<int64_t>(extent * 125 + 4000000, INT32_MAX));
    ComputeScale();
    centreX = int32_t((int64_t(own.maxX) + own.minX) / 2);
    centreY = int32_t((int64_t(own.maxY) + own.minY) / 2);
    maxX = own.maxX + kSitMapMargin, minX = own.minX - kSitMapMargin;
    maxY = own.maxY + kSitMapMargin, minY = own.minY - kSitMapMargin;
}

// Returns the index in the list of the field whose label is under a window position, or -1. Where
// labels overlap, the first in the list wins.
int32_t HitTestMapLabel(const MapObjectList& fields, int32_t x, int32_t y, float xFactor, float yFactor,
                        int32_t originX, int32_t originY, int32_t charWidth, bool longNames) {
    if (fields.entries.empty() || xFactor <= 0.0f || yFactor <= 0.0f) return -1;
    const int32_t px = int32_t(float(x) / xFactor), py = int32_t(float(y) / yFactor);
    for (size_t i = 0; i < fields.entries.size(); ++i) {
        const MapObject& o = fields.entries[i];
        // Redraw clears this mark before each picture, so a field left out of the latest one can't
        // be hit at an old position.
        if (!o.drawn) continue;
        // Short labels count as five characters whatever the name. With a character width of 10
        // the box is 50 pixels wide, from 25 left of the label's centre, and 16 high.
        const int32_t n = longNames ? int32_t(o.name.size()) : 5;
        // The map drawing keeps the point its label is centred on.
        const int32_t left = o.screenX + originX - n * charWidth / 2, top = o.screenY + originY - 8;
        if (px >= left && px < left + n * charWidth && py >= top && py < top + 16) return int32_t(i);
    }
    return -1;
}

// ---------------------------------------------------------------- host messages

void SetRadarOrigin(SectorCountTable* grid, int32_t centreX, int32_t centreY) {
    // Puts the grid's corner eight whole sectors west and south of the sector holding the centre:
    // a centre in column 20 gives a corner at column 12. Contacts arrive with just a row and a
    // column, so the origin has to belong to the centre that was sent to the host.
    grid->originX = (centreX / kSitMapSector - 8) * kSectorSize;
    grid->originY = (centreY / kSitMapSector - 8) * kSectorSize;
}

bool DecodeRadarContacts(CHostMessage& message, SectorCountTable* grid) {
    // Emptied before anything is read, so a bad message leaves no contacts rather than old ones.
    for (auto& cell : grid->entries) cell = {};
    HostFieldReader r(message, "CSituationMap::OnHostRadar");
    const int32_t count = r.Num2();
    if (!r.Ok()) return r.Done();
    // Contacts go into a copy that replaces the grid once the whole message has been read; the
    // copy also carries the origin over.
    SectorCountTable read = *grid;
    for (int32_t i = 0; i < count; ++i) {
        // Read as it stands: a contact in a column from 128 up fills the sign bit, and is
        // skipped below like every other contact off the grid.
        if (r.Left() < 5) {
            r.Number(4);
            break;
        }
        // One contact packs column, row and two counts from the top byte down: 0x03050201 is
        // column 3, row 5, with 2 for cell[0] and 1 for cell[2]. Unsigned arithmetic keeps a
        // column of 128 or more positive, so the range test below catches it.
        const uint32_t v = static_cast<uint32_t>(message.GetNumber(4));
        const uint32_t row = (v >> 16) & 0xFF, column = v >> 24;
        if (row >= uint32_t(kSectorCountSide) || column >= uint32_t(kSectorCountSide)) continue;
        auto& cell = read.entries[size_t(row * kSectorCountSide + column)];
        cell[0] = int8_t((v >> 8) & 0xFF);
        cell[2] = int8_t(v & 0xFF);
    }
    if (!r.Done()) return false;
    *grid = read;
    return true;
}

// Reads from the very start of the message, because the second half of the id is the kind of
// assignment and decides which fields follow. An unknown kind returns false but is still stored in
// out, so that the caller can tell it from a message cut short, which leaves out untouched.
bool ReadMissionAssignment(CHostMessage& message, MissionAssignment* out) {
    message.SetPosition(0);
    HostFieldReader r(message, "CSituationMap::OnMissionAssignment");
    r.Byte();
    MissionAssignment a;
    a.kind = r.Byte();
    if (!r.Ok()) return r.Done();
    switch (a.kind) {
        case 0:
            a.ownField = r.Num2();
            a.plane = r.Num2();
            a.distance = r.Byte();
            break;
        case 1:
            a.ownField = r.Num2();
            a.sectorX = r.Byte();
            a.sectorY = r.Byte();
            a.heading = r.Num2();
            a.plane = r.Num2();
            a.distance = r.Byte();
            break;
        case 2:
            a.ownField = r.Num2();
            a.targetField = r.Num2();
            a.heading = r.Num2();
            a.targetKind = r.Byte();
            a.plane = r.Num2();
            break;
        default:
            *out = a;
            return false;
    }
    // Three closing bytes are read without being kept, so that Done judges the message over its
    // full length.
    for (int i = 0; i < 3; ++i) r.Byte();
    if (!r.Done()) return false;
    *out = a;
    return true;
}

// Ties the text function to the loaded world. MissionAssignmentText takes these lookups as
// callbacks and copes with empty ones, so it can run without a world.
AssignmentNames WorldAssignmentNames() {
    AssignmentNames n;
    n.fieldName = [](int32_t field) {
        const char* name = ODT_GetAirfieldName(field);
        // A std::string can't be built from a null pointer, so an unknown field gets an empty
        // name.
        return std::string(name ? name : "");
    };
    n.planeName = [](int32_t type) {
        // One character longer than the length passed and zeroed, so that there is room for a
        // terminator.
        char name[81] = {};
        LoadPlaneTypeName(type, name, 80);
        return std::string(name);
    };
    // The object's heading is in tenths of a degree: 1800 becomes 180.
    n.fieldHeading = [](int32_t field) { return ODT_GetObjectHeading(ODT_GetAirfieldObject(field)) / 10; };
    return n;
}

// Checks what the later steps rely on: a known kind, a plane within the table and fields that the
// loaded world has. The plane is numbered from 1 in the message, so 0 is refused. The target field
// matters for kind 2 alone.
bool AssignmentIsUsable(const MissionAssignment& a) {
    if (a.kind < 0 || a.kind > 2 || a.plane < 1 || a.plane > kPlaneTypeCount) return false;
    if (!ODT_GetAirfieldPosition(a.ownField) || !ODT_GetAirfieldName(a.ownField)) return false;
    return a.kind != 2 || (ODT_GetAirfieldPosition(a.targetField) && ODT_GetAirfieldName(a.targetField));
}

std::string MissionAssignmentText(const MissionAssignment& a, const AssignmentNames& names) {
    const std::string field = names.fieldName ? names.fieldName(a.ownField) : std::string();
    // The message numbers planes from 1, the plane table from 0.
    const std::string plane = names.planeName ? names.planeName(a.plane - 1) : std::string();
    // The byte counts hundreds: 25 is shown as 2500, while 84, that is 8400, has a text of its own
    // in place of a number.
    const std::string distance = a.distance * 100 == 8400 ? OnlineString(6028) : OnlineFormat(6021, a.distance * 100);
    switch (a.kind) {
        case 0: {
            // Kind 0 comes without a heading, so the heading of the field itself is shown.
            const int32_t heading = names.fieldHeading ? names.fieldHeading(a.ownField) : 0;
            return OnlineString(6015) + OnlineFormat(6017, field.c_str(), heading, plane.c_str()) +
                   OnlineFormat(6019, distance.c_str());
        }
        case 1:
            return OnlineString(6016) + OnlineFormat(6017, field.c_str(), a.heading, plane.c_str()) +
                   OnlineFormat(6020, a.sectorX, a.sectorY, distance.c_str());
        case 2: {
            const UINT target = a.targetKind == 8 ? 6024 : a.targetKind == 11 ? 6025 : a.targetKind == 12 ? 6026 : 6027;
            const std::string targetField = names.fieldName ? names.fieldName(a.targetField) : std::string();
            return OnlineString(6014) + OnlineFormat(6017, field.c_str(), a.heading, plane.c_str()) +
                   OnlineFormat(6018, targetField.c_str(), OnlineString(target).c_str());
        }
        default: return {};
    }
}

// Builds a mission of one group with one plane that starts and ends at the player's field and has
// a single point to fly to. The caller owns the result. It is null for kind 0, which has no such
// point, and whenever the plan, a waypoint or a field's position is not to be had.
std::unique_ptr<CMission> BuildAssignedMission(const MissionAssignment& a, int32_t country) {
    if (a.kind != 1 && a.kind != 2) return nullptr;
    auto mission = std::make_unique<CMission>();
    MissionCore* core = mission->GetCore();
    core->theater = -1;
    for (int32_t t = 0; t < 8; ++t) {
        // The theater is the one whose stem matches both the loaded terrain and the loaded object
        // data; if none does, it stays -1. Whole strings are compared after the cut to eight
        // characters, so a six-letter stem matches only a loaded name of exactly those six
        // letters.
        const std::string stem = std::string(g_TheaterStems[t]).substr(0, 8);
        if (!stem.empty() && g_LoadedTerrainName.substr(0, 8) == stem && g_LoadedObjectDataName.substr(0, 8) == stem) {
            core->theater = t;
            break;
        }
    }
    // A new mission holds one group in one variation.
    core->groupCount = 1;
    core->variationCount = 1;
    if (!core->groups.empty()) core->groups[0].side = country;
    GroupPlan* plan = core->Plan(0, 0);
    if (!plan) return nullptr;
    plan->planeCount = 1;
    plan->planeType = a.plane - 1;
    plan->baseAirfield = a.ownField;
    plan->recoveryAirfield = a.ownField;
    // The start point and the point the flight is sent to.
    while (plan->waypointCount < 2)
        if (mission->InsertWaypoint(0, 0, 0) != 0) return nullptr;
    // The first waypoint is the start; this second one is the destination, and the loop above
    // makes sure it exists.
    MissionWaypoint& to = plan->waypoints[1];
    if (a.kind == 2) {
        const FineUnits* pos = ODT_GetAirfieldPosition(a.targetField);
        if (!pos) return nullptr;
        to.x = pos[0] / 16;
        to.y = pos[1] / 16;
        to.altitude = 3000;
    } else {
        int32_t x = 0, y = 0;
        if (!WorldPlacement(a.ownField, &x, &y)) return nullptr;
        // Sector numbers repeat every 32, so the field's own sector is reduced the same way before
        // the difference is taken. A field in column 37 counts as 5; with sectorX 7 the point lies
        // two sectors east of the field. Moving by whole sectors keeps the field's offset within
        // its sector.
        const int32_t column = (x / kSitMapSector) & 31, row = (y / kSitMapSector) & 31;
        to.x = x - int16_t(column - a.sectorX) * kSitMapSector;
        to.y = y - int16_t(row - a.sectorY) * kSitMapSector;
        to.altitude = 2500;
    }
    return mission;
}

// ---------------------------------------------------------------- the room

namespace {

void AirfieldListHandler(CHostMessage message) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostAirfieldList(message);
}
void RadarHandler(CHostMessage message) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostRadar(message);
}
void FacilitiesHandler(CHostMessage message) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostStrategicReport(message, false);
}
void CountriesHandler(CHostMessage message) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostStrategicReport(message, true);
}
void AfterActionHandler(CHostMessage) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostAfterAction();
}
void AfterActionLinesHandler(CHostMessage message) {
    if (CSituationMap* map = CurrentSituationMap()) map->OnHostAfterActionLines(message);
}

// The refused request of the last assignment asked for (the error reply names the class only).
int16_t g_LastAssignmentKind = 0;

}  // namespace

// The handlers are plain functions that look the room up on each call, so registering them once
// here is enough for every later visit.
CSituationMap::CSituationMap() {
    RegisterRoom("sitmap", this);
    m_strTitle = "Situation Map";
    m_strPicture = "sitmap_0.dib";
    m_nHelpContext = 163;
    g_MapTexts.allNames = true;
    RegisterMapCrewStrings();
    RegisterHandler(CHostMsgId(2, 0), AirfieldListHandler);
    RegisterHandler(CHostMsgId(2, 27), RadarHandler);
    RegisterHandler(CHostMsgId(2, 11), FacilitiesHandler);
    RegisterHandler(CHostMsgId(2, 18), CountriesHandler);
    RegisterHandler(CHostMsgId(2, 31), AfterActionHandler);
    RegisterHandler(CHostMsgId(2, 29), AfterActionLinesHandler);
    RegisterErrorMessage(CHostMsgId(26, 2), 5226, kErrorBox, 0);
    RegisterErrorMessage(CHostMsgId(26, 3), 5229, kErrorBox, 0);
    RegisterErrorCallback(CHostMsgId(26, 30), &CSituationMap::OnMissionError);
}

CSituationMap::~CSituationMap() { CloseDialogs(); }

// Destroys the windows while their objects still exist, then frees the objects. Both Leave and the
// destructor call it; with the pointers empty a second call does nothing.
void CSituationMap::CloseDialogs() {
    for (CWnd* w : {static_cast<CWnd*>(m_pAirfieldDlg.get()), static_cast<CWnd*>(m_pStrategicDlg.get()),
                    static_cast<CWnd*>(m_pAfterActionDlg.get())})
        if (w && w->GetSafeHwnd()) w->DestroyWindow();
    m_pAirfieldDlg.reset();
    m_pStrategicDlg.reset();
    m_pAfterActionDlg.reset();
}

// The first six commands must stay in the order of the cases in SituationMapView::Step, since
// OnCmdMsg takes the step from the command's distance to kCmdFirstStep.
void CSituationMap::AddHotSpots() {
    AddCommandHotSpotById(NewPolyRegion(kNorth), kCmdFirstStep, 5411);
    AddCommandHotSpotById(NewPolyRegion(kEast), kCmdFirstStep + 1, 5412);
    AddCommandHotSpotById(NewPolyRegion(kSouth), kCmdFirstStep + 2, 5413);
    AddCommandHotSpotById(NewPolyRegion(kWest), kCmdFirstStep + 3, 5414);
    AddCommandHotSpotById(NewMapRectRegion(29, 538, 65, 568), kCmdFirstStep + 4, 5415);
    AddCommandHotSpotById(NewMapRectRegion(110, 537, 145, 568), kCmdFirstStep + 5, 5416);
    AddCommandHotSpotById(NewMapRectRegion(716, 550, 794, 585), kCmdHelp, 5374);
    AddCommandHotSpotById(NewMapRectRegion(617, 550, 693, 585), kCmdBack, 5417);
    AddCallbackHotSpotById(NewMapRectRegion(337, 541, 440, 587), [](int32_t, int32_t, int32_t) {
        if (CSituationMap* map = CurrentSituationMap()) map->OnStrategicInformation();
    }, 5418);
    AddCallbackHotSpotById(NewMapRectRegion(480, 541, 585, 587), [](int32_t, int32_t, int32_t) {
        if (CSituationMap* map = CurrentSituationMap()) map->OnAfterActionReports();
    }, 5692);
    AddCallbackHotSpotById(NewMapRectRegion(196, 541, 300, 587), [](int32_t, int32_t, int32_t) {
        if (CSituationMap* map = CurrentSituationMap()) map->OnAssignMission();
    }, 5693);
}

void CSituationMap::Enter() {
    // The arena's terrain blocks through the renderer's block shapes, for the map's picture
    // of the ground (the log-on loads the arena's world without them).
    LoadMapTerrainBlocks();
    MapSendBare(2, 0);
    if (m_pPrevRoom) m_nMusicState = m_pPrevRoom->GetMusicState();
    AddHotSpots();
    m_bStretchPicture = 1;
    // Read before CRoom::Enter, as the number decides which controls are moved out of sight: both
    // lists when it lies in 5000..9999, the text window otherwise.
    const int32_t previous = GetRoomNumber();
    if (previous >= 5000 && previous <= 9999) {
        m_rcPlayerList = m_rcGroupList = RECT{-1, -1, -1, -1};
        CRoom::Enter();
        if (g_pOnlineScreen) {
            g_pOnlineScreen->PlaceControl(0, m_rcPlayerList, false);
            g_pOnlineScreen->PlaceControl(1, m_rcGroupList, false);
        }
    } else {
        m_rcTextWindow = RECT{999, 999, 999, 999};
        CRoom::Enter();
    }
    int32_t level = 1;
    switch (g_User.GetScreenResolution()) {
        case 2: level = 2, m_originX = 72, m_originY = 25, m_labelWidth = 12; break;
        case 3: level = 3, m_originX = 92, m_originY = 32, m_labelWidth = 14; break;
        default: level = 1, m_originX = 60, m_originY = 23, m_labelWidth = 10; break;
    }
    int32_t w = 0, h = 0;
    BriefingMapLevelSize(level, &w, &h);
    // The world as the flight leaves it, the map's names of the arena's fields.
    RestoreWorld();
    ResetFlightView();
    // Drops the fields of an earlier visit; the map stays without labels to click until the host's
    // list arrives.
    g_MapObjects.entries.clear();
    m_nLastDblClk = 0;
    m_bZoomedByDrag = m_bDragging = 0;
    m_scrollTimer = m_radarTimer = false;
    m_view.SetViewport(w, h);
    m_rcMap = RECT{m_originX, m_originY, m_originX + w, m_originY + h};
    CDIBView* view = GetFrontEndView();
    const CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    const RECT screen = ScreenRect();
    // Window pixels per picture pixel: a screen 1600 wide over a picture 800 wide gives 2. It is 1
    // without a picture, and a result of 0 or less is replaced by 1 because mouse positions are
    // divided by it.
    m_xFactor = dib && dib->GetWidth() > 0 ? float(screen.right - screen.left) / float(dib->GetWidth()) : 1.0f;
    m_yFactor = dib && dib->GetHeight() > 0 ? float(screen.bottom - screen.top) / float(dib->GetHeight()) : 1.0f;
    if (m_xFactor <= 0.0f) m_xFactor = 1.0f;
    if (m_yFactor <= 0.0f) m_yFactor = 1.0f;
    // The rectangle is turned into window pixels for testing the mouse, while m_originX and
    // m_originY stay in picture pixels for drawing. With factor 2 an origin of 60 gives a left
    // edge of 120.
    m_rcMap.left = int32_t(float(m_rcMap.left) * m_xFactor);
    m_rcMap.right = int32_t(float(m_rcMap.right) * m_xFactor);
    m_rcMap.top = int32_t(float(m_rcMap.top) * m_yFactor);
    m_rcMap.bottom = int32_t(float(m_rcMap.bottom) * m_yFactor);
    // Set last: until the size, origin and factors are known, Redraw returns after clamping.
    m_bReady = 1;
}

void CSituationMap::Leave() {
    ResetFlightView();
    // The timers belong to the view that the rooms share, so they would go on firing in the next
    // room.
    if (CView* view = MapTimerView()) {
        view->KillTimer(kScrollTimer);
        view->KillTimer(kRadarTimer);
    }
    m_scrollTimer = m_radarTimer = false;
    m_bStretchPicture = 0;
    m_bReady = 0;
    CloseDialogs();
    FreeFlightScreenResources();
    CRoom::Leave();
}

// Hands the crew dialog to the room before this one, then goes back the usual way unless that
// room's number lies in 5000..9999. In that case the player lands in the radio room, if there is
// one.
void CSituationMap::GoBack() {
    if (auto* previous = dynamic_cast<CRoom*>(m_pPrevRoom)) previous->SetCrewDialog(TakeCrewDialog());
    if (m_nPrevRoomNumber < 5000 || m_nPrevRoomNumber > 9999) {
        CRoom::GoBack();
        return;
    }
    auto* radio = dynamic_cast<CRoom*>(CBaseRoom::FindRoom("radioroom"));
    if (!radio) {
        CRoom::GoBack();
        return;
    }
    // Takes over the radio room's own previous number before the change of rooms; both room
    // pointers are switched before Leave and Enter run.
    m_nPrevRoomNumber = radio->GetPreviousRoomNumber();
    g_pOnlineRoom = radio;
    g_pCurrentRoom = radio;
    Leave();
    radio->Enter();
}

bool CSituationMap::OnCmdMsg(UINT id) {
    if (id >= kCmdFirstStep && id < kCmdFirstStep + 6) {
        ScrollZoom(int32_t(id - kCmdFirstStep));
        return true;
    }
    switch (id) {
        case kCmdAirfieldList: OnDisplayAirfieldList(); return true;
        case kCmdHelp:
            if (CWinApp* app = AfxGetApp()) app->WinHelp(131235);
            return true;
        case kCmdBack: GoBack(); return true;
        case kCmdLongNames: OnToggleLongNames(); return true;
        case kCmdSectorLabels: OnToggleSectorLabels(); return true;
        default: return CRoom::OnCmdMsg(id);
    }
}

void CSituationMap::OnToggleLongNames() {
    g_User.SetShowLongNames(!g_User.GetShowLongNames());
    Redraw();
}

void CSituationMap::OnToggleSectorLabels() {
    g_User.SetShowSectorLabels(!g_User.GetShowSectorLabels());
    Redraw();
}

// Makes one step at once and remembers it, so that the timer repeats it every 100 ms while the
// button is held. The timer is started on the first step only; OnLButtonUp stops it and sets
// m_nRepeat to -1.
void CSituationMap::ScrollZoom(int32_t step) {
    m_nRepeat = step;
    m_view.Step(step);
    if (!m_scrollTimer) {
        if (CView* view = MapTimerView()) view->SetTimer(kScrollTimer, 100);
        m_scrollTimer = true;
    }
    Redraw();
}

void CSituationMap::OnTimer(UINT_PTR id) {
    if (id == kScrollTimer && m_nRepeat >= 0) ScrollZoom(m_nRepeat);
    if (id == kRadarTimer) SendRadarRequest();
    CRoom::OnTimer(id);
}

// Asks for the contacts around the present centre and moves the grid to the same centre, so that
// the reply's rows and columns land where they belong. A centre that is not positive means no
// field was placed, and nothing is sent.
void CSituationMap::SendRadarRequest() {
    if (m_view.centreX <= 0 || m_view.centreY <= 0) return;
    m_radarX = m_view.centreX;
    m_radarY = m_view.centreY;
    SetRadarOrigin(&g_SectorCounts, m_radarX, m_radarY);
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(2, 27)).PutInt5(m_radarX).PutInt5(m_radarY);
    SendHostMessage(m);
}

// Runs when the airfield list has arrived. It starts the contacts afresh around the fitted centre
// and sets the timer that repeats the request every 60 seconds.
void CSituationMap::FitToAirfields() {
    m_view.Fit(g_MapObjects, g_User.GetCountry(), WorldPlacement);
    m_radarX = m_view.centreX;
    m_radarY = m_view.centreY;
    g_SectorCounts = SectorCountTable{};
    SetRadarOrigin(&g_SectorCounts, m_view.centreX, m_view.centreY);
    if (CView* view = MapTimerView()) view->SetTimer(kRadarTimer, 60000);
    m_radarTimer = true;
    // With no usable centre no request would go out and so no reply would bring up the guide; it
    // is shown here instead, over a map without contacts.
    if (m_view.centreX < 1 || m_view.centreY < 1) {
        for (auto& cell : g_SectorCounts.entries) cell = {};
        Redraw();
        g_GuideDlg.ShowGuide(5018);
        return;
    }
    SendRadarRequest();
}

// Renders the map into a buffer, converts its colours and copies it into the room's picture. The
// view is clamped even when the room is not ready, so its limits hold in any case.
void CSituationMap::Redraw() {
    m_view.Clamp();
    if (!m_bReady) return;
    const int32_t w = m_view.width, h = m_view.height;
    if (w <= 0 || h <= 0) return;
    for (MapObject& o : g_MapObjects.entries) o.drawn = 0;
    g_MapTexts.longNames = g_User.GetShowLongNames() != 0;
    g_MapTexts.sectorLabels = g_User.GetShowSectorLabels() != 0;
    g_MapTexts.missionLoaded = false;
    g_MapOwnCountry = g_User.GetCountry();
    m_pixels.assign(size_t(w) * size_t(h), 0);
    // Loaded on the first drawing and kept for the rest of the run.
    static BitmapFont font;
    static const bool haveFont = LoadBriefingMapFont(&font);
    // The renderer works in fine units, hence the factor of 16 on the centre; the range is passed
    // as it is.
    RenderTopDownView(m_view.centreX * 16, m_view.centreY * 16, m_view.range, w, h, m_pixels.data(),
                      [&](const ViewContext& ctx) {
                          // The names, the sector numbers and the contacts in the map's font,
                          // then the flight's font back in its place.
                          if (haveFont) InstallViewFont(font);
                          DrawSectorGrid(ctx, 0, true, true);
                          InstallViewFont(g_CockpitFont);
                      });
    FlightPixelsToViewColours(m_pixels, &m_shown);
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    if (!dib) return;
    // The last row is left out here. The copy's width is limited to what fits to the right of the
    // origin, so that a narrower picture is not written past its edge.
    for (int32_t y = 0; y + 1 < h; ++y)
        if (uint8_t* row = dib->GetPixelAddress(m_originX, m_originY + y))
            std::memcpy(row, &m_shown[size_t(y) * size_t(w)],
                        size_t(std::max(0, std::min(w, dib->GetWidth() - m_originX))));
    // In the other mode the new map stays in the off-screen picture and is not painted over what
    // is showing.
    if (!g_pOnlineScreen || g_pOnlineScreen->IsPictureMode()) {
        view->AddDirtyRect(RECT{m_originX, m_originY, m_originX + w - 1, m_originY + h - 1});
        view->PaintDirty();
        view->ClearDirtyRects();
    }
}

int32_t CSituationMap::HitTestAirfield(int32_t x, int32_t y) const {
    return HitTestMapLabel(g_MapObjects, x, y, m_xFactor, m_yFactor, m_originX, m_originY, m_labelWidth,
                           g_User.GetShowLongNames() != 0);
}

// The right and bottom edges lie outside, so adjoining rectangles don't share a pixel.
static bool Inside(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

// Replaces the dialog already open, so there is one at a time. OnDisplayAirfieldList passes index
// -1, which stands for no particular field.
void CSituationMap::OpenAirfieldDialog(int32_t index, int32_t x, int32_t y) {
    if (m_pAirfieldDlg && m_pAirfieldDlg->GetSafeHwnd()) m_pAirfieldDlg->DestroyWindow();
    m_pAirfieldDlg = std::make_unique<CAirfieldInfoDlg>(nullptr);
    m_pAirfieldDlg->SetAirfieldIndex(int16_t(index));
    m_pAirfieldDlg->SetPosition(x, y);
    m_pAirfieldDlg->Create(nullptr);
}

void CSituationMap::OnLButtonDown(UINT flags, POINT pt) {
    if (m_pAirfieldDlg) {
        if (m_pAirfieldDlg->GetSafeHwnd()) m_pAirfieldDlg->DestroyWindow();
        m_pAirfieldDlg.reset();
    }
    m_anchorX = pt.x, m_anchorY = pt.y;
    // ZoomDrag needs the range from the moment the button went down, so it is kept here for the
    // whole drag.
    m_dragStartRange = m_view.range;
    if (!Inside(m_rcMap, pt)) {
        CRoom::OnLButtonDown(flags, pt);
        return;
    }
    m_bDragging = 1;
    const int32_t i = HitTestAirfield(pt.x, pt.y);
    if (i == -1) return;
    // Places the dialog 186 pixels left of the pointer but not nearer the edge than 14: a click at
    // 500 gives 314 and one at 150 gives 14. The drag is then called off, or moving to the dialog
    // would pan the map.
    OpenAirfieldDialog(i, pt.x < 200 ? 14 : pt.x - 186, pt.y + 10);
    m_bDragging = 0;
}

// Both buttons zoom, the left one alone pans. The zoom leaves the anchor in place because it
// measures from the start of the drag; the pan moves the anchor along because each call adds to
// the centre.
void CSituationMap::OnMouseMove(UINT flags, POINT pt) {
    if (!m_bDragging) {
        CRoom::OnMouseMove(flags, pt);
        return;
    }
    if ((flags & MK_LBUTTON) && (flags & MK_RBUTTON)) {
        m_bZoomedByDrag = 1;
        m_view.ZoomDrag(m_dragStartRange, pt.y - m_anchorY);
        Redraw();
    } else if (flags & MK_LBUTTON) {
        m_view.Pan(m_anchorX, m_anchorY, pt.x, pt.y, m_xFactor, m_yFactor);
        Redraw();
        m_anchorX = pt.x, m_anchorY = pt.y;
    } else {
        // The button was released where this room didn't see it, so the drag is ended here as on a
        // normal release.
        OnLButtonUp(flags, pt);
    }
}

// Ends a drag as well as a held scroll or zoom hot spot. Contacts are asked for once, for the
// centre the movement ended at, rather than on each step of it.
void CSituationMap::OnLButtonUp(UINT, POINT) {
    m_bDragging = 0;
    if (m_nRepeat >= 0 && m_scrollTimer) {
        if (CView* view = MapTimerView()) view->KillTimer(kScrollTimer);
        m_scrollTimer = false;
    }
    SendRadarRequest();
    m_nRepeat = -1;
}

// The first press of the double click may have opened the field's dialog, so it is closed first.
// The player then goes to the ready room of that field, named by its number and not by its place
// in the list, except while g_scenarioState is 2.
void CSituationMap::OnLButtonDblClk(UINT, POINT pt) {
    if (m_pAirfieldDlg) {
        if (m_pAirfieldDlg->GetSafeHwnd()) m_pAirfieldDlg->DestroyWindow();
        m_pAirfieldDlg.reset();
    }
    const int32_t i = HitTestAirfield(pt.x, pt.y);
    m_nLastDblClk = int16_t(i);
    if (i >= 0 && g_scenarioState != 2) GoToReadyRoom(int16_t(g_MapObjects.entries[size_t(i)].number));
}

void CSituationMap::OnRButtonUp(UINT, POINT pt) {
    // A right button let go after a zoom ends the zoom and opens no menu. The anchor moves to the
    // pointer so that panning with the left button still held goes on from there without a jump.
    if (m_bZoomedByDrag) {
        m_bZoomedByDrag = 0;
        m_anchorX = pt.x, m_anchorY = pt.y;
        return;
    }
    CArenaMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, kCmdAirfieldList, OnlineString(5427));
    menu.AppendMenu(MF_STRING, kCmdLongNames, OnlineString(5606));
    menu.AppendMenu(MF_STRING, kCmdSectorLabels, OnlineString(5607));
    menu.AppendMenu(MF_STRING, 32779, OnlineString(5422));
    CWnd* view = static_cast<CWnd*>(g_System.GetView());
    POINT at = pt;
    // The menu is placed in screen coordinates, while the mouse position is relative to the view.
    if (view) view->ClientToScreen(&at);
    menu.TrackPopupMenu(TPM_LEFTALIGN, at.x, at.y, view);
}

bool CSituationMap::OnSetCursor(POINT pt) {
    if (!Inside(m_rcMap, pt)) return CRoom::OnSetCursor(pt);
    if (HitTestAirfield(pt.x, pt.y) < 0) return false;
    ::SetCursor(m_hCursor);
    return true;
}

void CSituationMap::OnDisplayAirfieldList() {
    const RECT s = ScreenRect();
    OpenAirfieldDialog(-1, (s.left + s.right) / 2 - 186, (s.top + s.bottom) / 2 - 200);
}

// Replies add rows to the dialog, so the rows of an earlier report are cleared when a new one is
// asked for. The dialog itself is made when the first reply arrives.
void CSituationMap::OnStrategicInformation() {
    MapSendBare(2, 11);
    if (m_pStrategicDlg) m_pStrategicDlg->ResetLists();
}

void CSituationMap::OnAfterActionReports() { MapSendBare(2, 31); }

// Asks which kind of mission is wanted, through m_askMissionKind if it is set and otherwise
// through the dialog, and sends (15, kind). Any other answer sends nothing. The kind is stored
// before sending, because OnMissionError picks its text by it.
void CSituationMap::OnAssignMission() {
    int answer = IDCANCEL;
    if (m_askMissionKind) {
        answer = m_askMissionKind();
    } else {
        CAssignMissionDlg dlg;
        answer = int(dlg.DoModal());
    }
    int16_t kind = -1;
    if (answer == CAssignMissionDlg::kTactical) kind = 2;
    else if (answer == CAssignMissionDlg::kDefensive) kind = 0;
    else if (answer == CAssignMissionDlg::kOffensive) kind = 1;
    if (kind < 0) return;
    g_LastAssignmentKind = kind;
    MapSendBare(15, kind);
}

void CSituationMap::OnMissionError(CHostMsgId, CHostMsgId) {
    const UINT text = g_LastAssignmentKind == 0 ? 6121 : g_LastAssignmentKind == 2 ? 6053 : 6029;
    RoomMessageBox(OnlineString(text), 0);
}

void CSituationMap::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    // Class 15: the id's class field as received (the class + 38) is 53.
    if (message.GetTextLength() > 0 && static_cast<unsigned char>(message.GetText()[0]) - kHostCodeBase == 53) {
        OnMissionAssignment(message);
        return;
    }
    CRoom::OnHostMessage(message);
}

void CSituationMap::OnHostAirfieldList(CHostMessage& message) {
    room_handlers::OnHostAirfieldList(message);
    // Looked up again after the shared handler has run, so the view is fitted only if the map is
    // still the current room.
    if (CSituationMap* map = CurrentSituationMap()) {
        map->FitToAirfields();
        map->Redraw();
    }
}

void CSituationMap::OnHostRadar(CHostMessage& message) {
    if (!DecodeRadarContacts(message, &g_SectorCounts)) return;
    if (CSituationMap* map = CurrentSituationMap()) map->Redraw();
    g_GuideDlg.ShowGuide(5018);
}

// The facility and country replies share one dialog, made by whichever comes first, so their order
// doesn't matter.
void CSituationMap::OnHostStrategicReport(CHostMessage& message, bool countries) {
    if (!m_pStrategicDlg) {
        m_pStrategicDlg = std::make_unique<CStrategicReportDlg>(nullptr);
        m_pStrategicDlg->Create(nullptr);
    }
    m_pStrategicDlg->ShowWindow(SW_SHOW);
    if (countries) m_pStrategicDlg->AddCountryRows(message);
    else m_pStrategicDlg->AddFacilityRows(message);
}

// Starts a report with an empty text; the (2,29) messages that follow append their lines to it.
void CSituationMap::OnHostAfterAction() {
    if (m_pAfterActionDlg) {
        m_pAfterActionDlg->m_strText.clear();
        m_pAfterActionDlg->SetDlgItemText(CAfterActionDlg::kText, m_pAfterActionDlg->m_strText);
    } else {
        m_pAfterActionDlg = std::make_unique<CAfterActionDlg>();
        m_pAfterActionDlg->Create(nullptr);
    }
    m_pAfterActionDlg->ShowWindow(SW_SHOW);
}

void CSituationMap::OnHostAfterActionLines(CHostMessage& message) {
    if (!m_pAfterActionDlg) return;
    HostFieldReader r(message, "CSituationMap::OnHostAfterActionLines");
    const int16_t count = r.Byte();
    std::string text;
    // Lines are collected apart and added to the report only when the whole message could be read,
    // so a message cut short adds none of its lines.
    for (int16_t i = 0; i < count && r.Ok(); ++i) text += r.LongString() + "\r\n";
    if (!r.Done()) return;
    m_pAfterActionDlg->m_strText += text;
    m_pAfterActionDlg->SetDlgItemText(CAfterActionDlg::kText, m_pAfterActionDlg->m_strText);
}

// Shows an offered mission and acts on the answer: accept it, ask for another of the same kind, or
// turn it down with (15,3). An offer naming a plane or field this world doesn't have is turned
// down the same way without being shown.
void CSituationMap::OnMissionAssignment(CHostMessage& message) {
    MissionAssignment a;
    if (!ReadMissionAssignment(message, &a)) {
        // A kind this program does not know; a short message of a known kind is dropped.
        if (a.kind >= 0 && (a.kind < 0 || a.kind > 2)) RoomMessageBox(OnlineString(6023), MB_OK);
        return;
    }
    if (!AssignmentIsUsable(a)) {
        LogDroppedHostMessage("CSituationMap::OnMissionAssignment (unknown plane or field)");
        MapSendBare(15, 3);
        g_MissionRequestCount = 1;
        return;
    }
    const std::string text = MissionAssignmentText(a, WorldAssignmentNames());
    // Shows a text through m_showAssignment if it is set, otherwise in the dialog, and returns the
    // answer; accept says whether the mission may be taken.
    const auto show = [this](const std::string& t, bool accept) {
        if (m_showAssignment) return m_showAssignment(t, accept);
        CMissionAssignmentDlg dlg;
        dlg.m_strText = t;
        dlg.m_bAcceptAllowed = accept;
        return int(dlg.DoModal());
    };
    const int answer = show(text, true);
    if (answer == IDOK) {
        g_MissionRequestCount = 1;
        AcceptAssignment(a);
    } else if (answer == CMissionAssignmentDlg::kAnother) {
        ++g_MissionRequestCount;
        // From a count of 1, eighteen requests in a row are sent on; the nineteenth brings the
        // count to 20 and gets one of two texts that can't be accepted. Nothing is sent then, and
        // the count starts over.
        if (g_MissionRequestCount % 20 == 0) {
            show(OnlineString(GameRandom(2) ? 6102 : 6049), false);
            g_MissionRequestCount = 1;
            return;
        }
        MapSendBare(15, a.kind);
    } else {
        MapSendBare(15, 3);
        g_MissionRequestCount = 1;
    }
}

// Sets the player's plane and loads, moves him to the ready room of the assigned field, reports
// plane and bombs to the host, and makes the built mission the current one. Kind 2 takes the full
// bomb load and a fuel setting of 30, the others no bombs and 50.
void CSituationMap::AcceptAssignment(const MissionAssignment& a) {
    g_User.SetPlane(int16_t(a.plane - 1));
    if (a.kind == 2) {
        g_User.SetBombLoad(g_User.GetMaxBombLoad());
        g_User.SetTorpedo(0);
        g_User.SetFuel(30);
    } else {
        g_User.SetBombLoad(0);
        g_User.SetTorpedo(0);
        g_User.SetFuel(50);
    }
    GoToReadyRoom(int16_t(a.ownField));
    CHostMessage plane;
    // The user's plane counts from 0 and the message from 1: an assigned plane 5 is stored as 4
    // and sent as 5.
    plane.Begin(0).PutMessageId(CHostMsgId(0, 3)).PutNumber(1, static_cast<uint32_t>(g_User.GetPlane() + 1));
    SendHostMessage(plane);
    CHostMessage bombs;
    bombs.Begin(0).PutMessageId(CHostMsgId(0, 4)).PutByte(g_User.GetBombLoad());
    SendHostMessage(bombs);
    MapSendBare(3, 5);
    std::unique_ptr<CMission>& holder = AssignedMissionHolder();
    // The assignment below frees the mission held so far, so the global pointers are cleared first
    // if they point to it; a mission owned elsewhere stays current. For kind 0 nothing is built
    // and the holder ends up empty.
    if (g_pMission == holder.get()) g_pMission = nullptr, g_pMissionCore = nullptr;
    holder = BuildAssignedMission(a, g_User.GetCountry());
    if (holder) {
        g_pMission = holder.get();
        g_pMissionCore = holder->GetCore();
    }
}
