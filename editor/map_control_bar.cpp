/*
 * Decides where the map and its buttons go, and carries out what a click or a held button means
 * for the mission. OnMapClick works on the selection stored in the mission core, changes the plan
 * through the view or the helpers here, and then has the sheets refreshed where data changed.
 * Target placement probes the world under the click and ties the target to an object if it finds a
 * suitable one. For the buttons, the class keeps only the current step and the wanted timer; its
 * caller runs the timer and moves the map. World lookups need the document's world to be current.
 */
#include "editor/map_control_bar.h"

#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "mappane/briefing_map.h"
#include "missions/mission.h"
#include "world/theater.h"
#include "world/world_objects.h"

// Takes the largest of levels 3 to 1 that leaves 72 pixels spare both ways, room for a 32-pixel
// button and a 4-pixel gap on each side. A result of size 0 means nothing fits, and the positions
// are then not computed.
MapBarLayout LayoutMapBar(int w, int h) {
    MapBarLayout l;
    for (int n = 3; n >= 1 && l.size == 0; --n) {
        int32_t mw = 0, mh = 0;
        BriefingMapLevelSize(n, &mw, &mh);
        if (w - 72 >= mw && h - 72 >= mh) l.size = n, l.mapW = mw, l.mapH = mh;
    }
    // This fallback needs just 8 spare pixels in height, because up and down stand to the right of
    // the map. If it is used at 600 x 320, the map lies at (100, 10), up at (504, 10) and down at
    // (504, 278), ending level with the map at 310.
    if (l.size == 0 && w - 72 >= 400 && h - 8 >= 300) {
        l.size = 1, l.mapW = 400, l.mapH = 300;
        l.beside = true;
    }
    if (l.size == 0) return l;
    const int d = (w - l.mapW) / 2, c = (h - l.mapH) / 2;
    l.mapX = d, l.mapY = c;
    // Below a width of 552 the two zoom buttons are stacked in the corner instead of standing side
    // by side.
    l.narrow = w - 152 < 400;
    POINT* b = l.buttons;
    b[5] = {4, h - 36};                                    // scale down
    b[4] = l.narrow ? POINT{4, h - 72} : POINT{40, h - 36};  // scale up
    if (l.beside) {
        b[0] = {d + 404, c};
        b[1] = {d + 404, c + 268};
    } else {
        // Each button is centred in the margin between map and window edge: a top margin of 60
        // puts the up button at y = 14.
        b[0] = {(w - 32) / 2, c / 2 - 16};
        b[1] = {(w - 32) / 2, h - c / 2 - 16};
    }
    b[3] = {d / 2 - 16, (h - 32) / 2};      // left
    b[2] = {w - d / 2 - 16, (h - 32) / 2};  // right
    return l;
}

// Casts a vertical segment at one point and reports the first hit. Without a world or terrain it
// fails, which callers treat as nothing being there. Coordinates are in the world's fine units, 16
// to a map unit.
bool WorldGroundProbe(int32_t x, int32_t y, int32_t top, int32_t bottom, MapProbeHit* hit) {
    if (!g_World || g_World->terrain < 0) return false;
    TerrainProbeResult r;
    if (TRNL_ProbeSegment(&r, g_World->terrain, x, y, top, x, y, bottom, PROBE_PLACEMENTS | PROBE_FIRST_ONLY) <= 0 ||
        r.count <= 0)
        return false;
    hit->objectId = r.hits[0].id;
    hit->x = r.hits[0].x, hit->y = r.hits[0].y, hit->z = r.hits[0].z;
    return true;
}

// Types for which SetTargetAtPoint probes a second time, looking for something standing on the
// piece. A negative type counts as one too.
bool IsGroundPieceType(int32_t type) {
    switch (type) {
        case 0: case 15: case 17: case 18: case 22: case 26: case 29: case 31: return true;
        default: return type < 0;
    }
}

// Narrower than the ground pieces: types 0, 15, 18 and 31 call for a second probe but may still
// become the target if it finds nothing, whereas the types here never do.
bool IsRefusedTargetType(int32_t type) { return type < 0 || type == 17 || type == 22 || type == 26 || type == 29; }

namespace {

// The name of facility `number` of a kind, empty when none.
std::string FacilityName(int32_t kind, int32_t number) {
    const char* name = nullptr;
    switch (kind) {
        case kFacilityAirfield: name = ODT_GetAirfieldName(number); break;
        case kFacilityFactory: name = ODT_GetFactoryName(number); break;
        case kFacilityDepot: name = ODT_GetDepotName(number); break;
        case kFacilityPlaneFactory: name = ODT_GetPlaneFactoryName(number); break;
        case kFacilityCity: name = ODT_GetCityName(number); break;
        default: break;
    }
    // A lookup may return null, which a std::string must not be built from.
    return name ? name : "";
}

// Turns an object into its number within its own kind, the number FacilityName expects; -1 for
// other kinds.
int32_t FacilityOfObject(int32_t kind, int32_t objectId) {
    switch (kind) {
        case kFacilityAirfield: return ODT_GetAirfieldOfObject(objectId);
        case kFacilityFactory: return ODT_GetFactoryOfObject(objectId);
        case kFacilityDepot: return ODT_GetDepotOfObject(objectId);
        case kFacilityPlaneFactory: return ODT_GetPlaneFactoryOfObject(objectId);
        case kFacilityCity: return ODT_GetCityOfObject(objectId);
        default: return -1;
    }
}

}  // namespace

void SetTargetAtPoint(CMission& mission, int group, int variation, int which, int32_t x, int32_t y,
                      const MapGroundProbe& probe) {
    GroupPlan* plan = mission.GetCore()->Plan(group, variation);
    if (!plan) return;
    GroupTarget& t = which == 0 ? plan->primary : plan->secondary;
    // The target is first reset to a plain area around the click, with no object, facility or
    // name. Every early return below therefore leaves a complete area target and nothing of the
    // old one.
    mission.SetTargetName(group, variation, which, "");
    t.x = x, t.y = y, t.z = 0;
    t.objectType = t.objectId = t.facilityKind = t.facilityNumber = -1;
    t.regionRadius = kAreaTargetRadius;
    if (!probe) return;
    // Map units become fine units: 1000 turns into 16000. The way back below divides by 16.
    const int32_t wx = x * 16, wy = y * 16;
    MapProbeHit hit;
    if (!probe(wx, wy, 32000, -16, &hit)) return;
    int32_t type = ODT_GetObjectType(hit.objectId);
    if (IsGroundPieceType(type)) {
        MapProbeHit below;
        // The second segment ends 32 fine units above the first hit, so the ground piece itself is
        // not met again: for a hit at z = 160 it stops at 192. If it meets nothing, the first hit
        // stands.
        if (probe(wx, wy, 32000, hit.z + 32, &below)) {
            hit = below;
            type = ODT_GetObjectType(hit.objectId);
        }
    }
    if (IsRefusedTargetType(type)) return;
    t.objectType = type;
    t.objectId = hit.objectId;
    // An object target has no radius. It also moves from the click to the object's own position
    // when that is known; 16040 becomes 1002, the fraction being dropped.
    t.regionRadius = 0;
    if (const FineUnits* pos = ODT_GetObjectPosition(hit.objectId)) {
        t.x = pos[0] / 16, t.y = pos[1] / 16, t.z = pos[2] / 16;
    }
    const int32_t site = CMission::FindGunSite(hit.objectId);
    if (site < 0) return;
    const int32_t kind = ODT_GetObjectType(site);
    // The kind is recorded even when no facility number is found; the number then stays -1 and the
    // name empty.
    t.facilityKind = kind;
    const int32_t number = FacilityOfObject(kind, site);
    if (number >= 0) {
        t.facilityNumber = number;
        mission.SetTargetName(group, variation, which, FacilityName(kind, number));
    }
}

// ---- CMapControlBar ----

CMapControlBar::CMapControlBar(CMsnView* view) : m_pView(view), m_probe(WorldGroundProbe) {}

// Finds where a waypoint is shown. A start on the ground takes the base airfield's position and
// the last waypoint takes the recovery airfield's; others use their stored coordinates. False
// leaves x and y untouched.
bool CMapControlBar::SelectionPoint(int group, int variation, int waypoint, int32_t* x, int32_t* y) const {
    const MissionCore* core = m_pView->Mission().GetCore();
    if (group < 0 || group >= core->groupCount) return false;
    const GroupPlan* plan = core->Plan(group, variation);
    if (!plan || waypoint < 0 || waypoint >= plan->waypointCount) return false;
    const bool onGround = (plan->groupBits & 1) == 0;
    int32_t field = -1;
    if (waypoint == 0 && onGround) field = plan->baseAirfield;
    else if (waypoint == plan->waypointCount - 1) field = plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield;
    if (field >= 0) {
        FlightUnits fx = 0, fy = 0, fz = 0;
        int16_t heading = 0, spare = 0;
        GetAirfieldPlacement(static_cast<uint16_t>(field), &fx, &fy, &fz, &heading, &spare);
        *x = fx, *y = fy;
        return true;
    }
    *x = plan->waypoints[waypoint].x;
    *y = plan->waypoints[waypoint].y;
    return true;
}

void CMapControlBar::PlaceStart(int group, int variation, int32_t x, int32_t y) {
    CMission& m = m_pView->Mission();
    GroupPlan* plan = m.GetCore()->Plan(group, variation);
    if (!plan) return;
    // Bit 0 marks a group that starts in the air, so its first waypoint can go anywhere. Otherwise
    // the start can only be an airfield.
    if (plan->groupBits & 1) {
        if (plan->waypointCount > 0) plan->waypoints[0].x = x, plan->waypoints[0].y = y;
        return;
    }
    const int32_t field = ODT_FindNearestAnyAirfield(x * 16, y * 16, 0);
    if (field < 0) return;
    // The nearest airfield is taken only if it belongs to the group's side; if not, the base stays
    // as it was.
    if (ODT_GetObjectCountry(ODT_GetAirfieldObject(field)) == m.GetCore()->groups[group].side)
        plan->baseAirfield = field;
}

void CMapControlBar::OnMapClick(int code, int32_t mapX, int32_t mapY) {
    CMsnView* v = m_pView;
    v->GetMsnDoc()->MakeWorldCurrent();
    MissionCore* core = v->Mission().GetCore();
    // Copied before any case runs, because SelectWaypoint may change the shown selection while the
    // cases still need the old one.
    const int group = core->shownGroup, variation = core->currentVariation, waypoint = core->shownWaypoint;
    CMsnDoc* doc = v->GetMsnDoc();
    switch (code) {
        case 0:
            v->SelectWaypoint(waypoint);
            break;
        case 1:
            doc->SetModifiedFlag(true);
            v->SelectWaypoint(waypoint);
            v->RefreshSheets(0);
            break;
        case 2:
            // InsertWaypoint returns 0 on success; a refused insert must not mark the document as
            // changed.
            if (v->InsertWaypoint(waypoint, mapX, mapY) == 0) doc->SetModifiedFlag(true);
            v->RefreshSheets(0);
            break;
        case 3:
            doc->SetModifiedFlag(true);
            v->SelectWaypoint(0);
            PlaceStart(group, variation, mapX, mapY);
            // Going back to select mode makes the tool place once, so the next click does not move
            // the start again.
            v->SetEditMode(kEditSelect);
            v->RefreshSheets(0);
            break;
        case 4:
        case 5:
            doc->SetModifiedFlag(true);
            // Code 4 gives 0, the primary target, and code 5 gives 1, the secondary.
            SetTargetAtPoint(v->Mission(), group, variation, code - 4, mapX, mapY, m_probe);
            v->SetEditMode(kEditSelect);
            v->RefreshSheets(0);
            break;
        case 11:
            // For this code mapX holds a waypoint's index, not a coordinate.
            v->SelectWaypoint(mapX);
            if (showWaypointSheet) showWaypointSheet();
            break;
        case 12: {
            const GroupPlan* plan = core->Plan(v->GetCurrentGroup(), v->GetCurrentVariation());
            int found = -1;
            // Looks for the first waypoint that attacks the clicked target, mapX being 0 or 1
            // here. The start is skipped. If none attacks it, or there is no plan, the group's
            // sheet opens instead.
            for (int w = 1; plan && w < plan->waypointCount && found < 0; ++w)
                if (plan->waypoints[w].action == kActionAttack && plan->waypoints[w].arg == mapX) found = w;
            if (found >= 0) {
                v->SelectWaypoint(found);
                if (showWaypointSheet) showWaypointSheet();
            } else if (showGroupSheet) {
                showGroupSheet();
            }
            break;
        }
        default:
            break;
    }
}

bool CMapControlBar::OnMapButton(int code, int32_t* panX, int32_t* panY, int32_t* percent) {
    if (code == 0) {
        // A release counts only while a timer is set. During play the timer goes back to the play
        // timer, otherwise to 0, and the step becomes neutral: no pan and 100 percent.
        if (m_timer) {
            m_timer = m_playing ? kMapPlayTimer : 0;
            m_stepV = m_stepH = 0;
            m_zoom = 100;
        }
        return false;
    }
    if (code < 1 || code > 6) return false;
    // Each press sets all three values, so going straight from one button to another leaves no
    // part of the old step behind. Code 4 gives a pan of (-30, 0) at 100 percent; code 6 gives no
    // pan at 150.
    m_stepV = code == 1 ? 30 : code == 2 ? -30 : 0;
    m_stepH = code == 3 ? 30 : code == 4 ? -30 : 0;
    m_zoom = code == 5 ? 75 : code == 6 ? 150 : 100;
    m_timer = m_playing ? kMapPlayRepeatTimer : kMapRepeatTimer;
    // The first step is handed out at once, and true tells the caller to apply it without waiting
    // for a tick.
    HeldStep(panX, panY, percent);
    return true;
}

void CMapControlBar::HeldStep(int32_t* panX, int32_t* panY, int32_t* percent) const {
    *panX = m_stepH;
    *panY = m_stepV;
    *percent = m_zoom;
}
