/*
 * Runs the offline briefing room: entering it loads the chosen mission and its theater, sets up
 * the map and builds the orders. Clicks arrive through free callback functions, which look up the
 * current room and call its pan, zoom, waypoint and flight methods. The map holds the current
 * group, variation and waypoint, and the orders and the picture are rebuilt from it after a
 * change. m_bBriefed gates those methods, so they act only between a completed Enter and the next
 * Leave.
 */
#include "frontend/briefing_room.h"

#include <algorithm>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/briefing_orders.h"
#include "frontend/shell.h"
#include "frontend/main_airfield.h"
#include "frontend/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_road.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "render/block_cache.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/shape_textures.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "screen/fade_palette.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

// Set by Fly just before the switch to the flight: the mission's name within the missions folder,
// or its whole path when it lies elsewhere.
std::string g_BriefedFlightFile;

namespace {

// Hot-spot regions in the 1024 x 768 design space.
const std::vector<POINT> kBriefFly = {{218, 626}, {218, 664}, {321, 664}, {321, 626}};
const std::vector<POINT> kBriefReturn = {{907, 8}, {907, 48}, {1004, 48}, {1004, 8}};
const std::vector<POINT> kBriefWest = {{10, 324}, {40, 296}, {40, 352}};
const std::vector<POINT> kBriefNorth = {{349, 108}, {377, 83}, {403, 108}};
const std::vector<POINT> kBriefEast = {{710, 296}, {740, 324}, {711, 354}};
const std::vector<POINT> kBriefSouth = {{354, 597}, {401, 597}, {377, 619}};
const std::vector<POINT> kBriefNext = {{454, 23}, {454, 50}, {720, 50}, {720, 23}};
const std::vector<POINT> kBriefPrevious = {{38, 25}, {38, 54}, {302, 54}, {302, 25}};
const std::vector<POINT> kBriefGroups = {{766, 490}, {766, 732}, {1001, 732}, {1001, 490}};
const std::vector<POINT> kBriefMore = {{919, 734}, {919, 759}, {1001, 759}, {1001, 734}};
const std::vector<POINT> kBriefBack = {{766, 734}, {766, 759}, {852, 759}, {852, 734}};
const std::vector<POINT> kBriefZoomIn = {{34, 634}, {43, 618}, {61, 615}, {77, 626},
                                         {78, 642}, {81, 671}, {51, 653}, {37, 644}};
const std::vector<POINT> kBriefZoomOut = {{104, 634}, {111, 618}, {126, 614}, {144, 623},
                                          {147, 641}, {150, 671}, {126, 654}, {113, 650}};

CPolyRegion* BriefRegion(const std::vector<POINT>& pts) {
    auto* r = new CPolyRegion;
    r->SetPoints(pts.data(), static_cast<int32_t>(pts.size()));
    return r;
}

// Null when the current offline room is of another kind or there is none, so a callback that
// arrives then does nothing.
COfflineBriefingRoom* BriefRoom() { return dynamic_cast<COfflineBriefingRoom*>(g_pOfflineRoom); }

void OnBriefFly(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->Fly();
}
void OnBriefReturn(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->ReturnToOperations();
}
void OnBriefWest(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->PanZoom(-30, 0, 0);
}
void OnBriefNorth(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->PanZoom(0, 30, 0);
}
void OnBriefEast(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->PanZoom(30, 0, 0);
}
void OnBriefSouth(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->PanZoom(0, -30, 0);
}
void OnBriefZoomIn(int32_t, int32_t, int32_t) {
    // The zoom percentages are reciprocal: 50 to zoom in and 200 to zoom out multiply to 100.
    if (auto* r = BriefRoom()) r->PanZoom(0, 0, 50);
}
void OnBriefZoomOut(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->PanZoom(0, 0, 200);
}
void OnBriefNext(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->StepWaypoint(1);
}
void OnBriefPrevious(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->StepWaypoint(-1);
}

// The loaded theater of the briefing: the world read from the support directory through the
// renderer's terrain engine, released when the room is left.
bool g_BriefWorldOpen = false;

// Runs both before a new load and on leaving the room; the flag makes a second call do nothing. It
// undoes what LoadBriefedTheater set up, down to the engine and the file opener, so a new step
// there needs its counterpart here.
void CloseBriefWorld() {
    if (!g_BriefWorldOpen) return;
    g_BriefWorldOpen = false;
    if (g_World) {
        TRNL_DestroyView(&g_World->view);
        TRNL_CloseTerrain(&g_World->terrain);
    }
    TRNL_Shutdown();
    TRNL_FreeZones();
    TRNL_FreeZoneCache();
    FreeAllTextures();
    FreeBlockShapeCache();
    TRNL_SetEngine(nullptr);
    SetWorldFileOpener({});
}

}  // namespace

COfflineBriefingRoom::COfflineBriefingRoom() {
    m_strTitle = "Briefing Room";
    m_nMusicState = 6;
    RegisterRoom("briefing", this);
    RegisterBriefingStrings();
}

// Replaces the open world with the theater's terrain and objects. The result speaks for the
// objects only: missing terrain is reported to the player but still returns true, and the room
// then goes on to build its map sites.
bool COfflineBriefingRoom::LoadBriefedTheater(int32_t theater) {
    CloseBriefWorld();
    const std::string base = BriefingTerrainBase(theater);
    // The opener must be in place before the two loads below, so that world files are looked for
    // in the support directory.
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        return FOpenDataFile(kDirSupport, name, mode, nullptr);
    });
    TRNL_SetEngine(GetShapeTerrainEngine());
    InitWorldDatabase();
    ResetWorldState();
    InitBlockShapeCache();
    InitTextureCache();
    SetViewDistances(0);
    // Set before the files are read, so that a load that fails halfway is still torn down by
    // CloseBriefWorld.
    g_BriefWorldOpen = true;
    int32_t flags = 0;
    // Both files are tried even if the first fails, so one message can cover both. The two loaders
    // signal differently: 0 is failure for the terrain, anything but 1 is failure for the objects.
    // An empty base name marks both as failed without opening a file.
    if (base.empty() || LoadTerrainFile(base + ".btf") == 0) flags |= THEATER_TERRAIN_MISSING;
    if (base.empty() || ODT_Load((base + ".odt").c_str(), 0) != 1) flags |= THEATER_OBJECTS_FAILED;
    const std::string text = TheaterLoadMessage(flags, base + ".btf", base + ".odt");
    if (!text.empty()) AfxMessageBox(text, MB_OK);
    return !(flags & THEATER_OBJECTS_FAILED);
}

// Builds the room in dependent steps: mission, world, map, then screen rectangles. m_bBriefed
// stays false until all are ready, because the hot spots are registered at the start and their
// methods would otherwise work on a half-built map.
void COfflineBriefingRoom::Enter() {
    m_bBriefed = false;
    m_groups.clear();
    m_orders.clear();
    m_strPicture = "ofbrfmpX.dib";
    AddCallbackHotSpotById(BriefRegion(kBriefFly), OnBriefFly, 5318);
    AddCallbackHotSpotById(BriefRegion(kBriefReturn), OnBriefReturn, 5764);
    AddCallbackHotSpotById(BriefRegion(kBriefWest), OnBriefWest, 5414);
    AddCallbackHotSpotById(BriefRegion(kBriefNorth), OnBriefNorth, 5411);
    AddCallbackHotSpotById(BriefRegion(kBriefEast), OnBriefEast, 5412);
    AddCallbackHotSpotById(BriefRegion(kBriefSouth), OnBriefSouth, 5413);
    AddCallbackHotSpotById(BriefRegion(kBriefNext), OnBriefNext, 5785);
    AddCallbackHotSpotById(BriefRegion(kBriefPrevious), OnBriefPrevious, 5786);
    AddCallbackHotSpotById(BriefRegion(kBriefGroups), [](int32_t, int32_t, int32_t) {}, 5787);
    AddCallbackHotSpotById(BriefRegion(kBriefMore), [](int32_t, int32_t, int32_t) {}, 5755);
    AddCallbackHotSpotById(BriefRegion(kBriefBack), [](int32_t, int32_t, int32_t) {}, 5756);
    AddCallbackHotSpotById(BriefRegion(kBriefZoomIn), OnBriefZoomIn, 5415);
    AddCallbackHotSpotById(BriefRegion(kBriefZoomOut), OnBriefZoomOut, 5416);
    m_rcScreen = RECT{0, 0, 0, 0};

    // The mission: a file that cannot be read is reported and the player goes back to the
    // operations room, so that no hot spot acts on a mission that is not there.
    auto mission = std::make_unique<CMission>();
    const std::string briefed = OfflineBriefingMissionFile();
    const bool loaded = !briefed.empty() && mission->Load(platform::ToHostPath(briefed), 0) == kMissionOk;
    if (!loaded) {
        COfflineRoom::Enter();
        g_ErrorReporter.ReportErrorText(5245, briefed);
        GoToRoom("operations");
        return;
    }
    // The mission must be handed over first, since the next line dereferences the global core
    // without a check.
    SetOfflineMission(std::move(mission));
    MissionCore& core = *g_pMissionCore;
    core.currentVariation = OfflineBriefingVariation();
    const bool world = LoadBriefedTheater(core.theater);
    COfflineRoom::Enter();

    m_groups = ListBriefingGroups(core);
    core.shownGroup = core.playerGroup;
    core.shownWaypoint = 0;
    // The stored resolution setting is forced into 1 to 3, so 0 is taken as 1 and 5 as 3.
    m_map = BriefingMapModel(std::clamp(g_User.GetScreenResolution(), 1, 3));
    // Without the object database there are no sites to list; the map is still drawn, with the
    // mission alone.
    m_sites = world ? BuildMapSites(true) : std::vector<MapSite>{};
    // A missing map font is reported once; the map is drawn without labels.
    if (!LoadBriefingMapFont(&m_font)) {
        m_font = BitmapFont{};
        g_ErrorReporter.ReportErrorText(5245, kBriefingMapFontName);
    }
    // When the mission yields no centre, the first site serves instead, converted from fine units
    // to the flight units that the map view takes.
    int32_t cx = 0, cy = 0;
    if (!BriefingMapCentre(core, WorldAirfieldPosition, &cx, &cy) && !m_sites.empty())
        cx = FineToFlightUnits(m_sites[0].x), cy = FineToFlightUnits(m_sites[0].y);
    m_map.SetView(cx, cy, kBriefingMapInitialScale);
    m_map.Attach(&core, core.playerGroup, core.currentVariation, 0);

    // The design size stands in when there is no offscreen picture to measure.
    int32_t sw = 1024, sh = 768;
    if (CDIBView* view = GetFrontEndView(); view && view->GetOffscreenDib())
        sw = view->GetOffscreenDib()->GetWidth(), sh = view->GetOffscreenDib()->GetHeight();
    int32_t left, top, w, h;
    BriefingMapPanePlace(m_map.level(), sw, sh, &left, &top, &w, &h);
    m_pane = RECT{left, top, left + w, top + h};
    // Scaled from the 1024 x 768 design, multiplying before dividing because 766 / 1024 alone
    // would be 0 in integers. On a screen 800 wide, 766 becomes 598 and 1001 becomes 782.
    m_ordersRect = RECT{766 * sw / 1024, 71 * sh / 768, 1001 * sw / 1024, 448 * sh / 768};
    m_groupRect = RECT{766 * sw / 1024, 490 * sh / 768, 1001 * sw / 1024, 732 * sh / 768};
    m_firstRow = BriefingGroupListFirstRow(m_groups, core.playerGroup, 8);
    // Has to be set before the next two calls, which return at once while it is false.
    m_bBriefed = true;
    ShowOrders();
    DrawMap();
    g_GuideDlg.ShowGuide(6010, -1, -1);
    OnBriefingRoomEntered(m_groups);
}

// Also fits an Enter that stopped at an unreadable mission: the lists are then empty and
// CloseBriefWorld finds no world open.
void COfflineBriefingRoom::Leave() {
    OnBriefingRoomLeft();
    m_bBriefed = false;
    m_map.ClearSelection();
    m_sites.clear();
    CloseBriefWorld();
    COfflineRoom::Leave();
}

void COfflineBriefingRoom::OnDraw() {
    COfflineRoom::OnDraw();
}

// Takes group, variation and waypoint from the map, not from the mission core, so the map must be
// changed before this is called.
void COfflineBriefingRoom::ShowOrders() {
    if (!m_bBriefed || !g_pMission) return;
    m_orders = BriefingOrders(*g_pMission, m_map.group(), m_map.variation(), m_map.waypoint());
}

// Renders the map into m_pixels as palette indices, then copies it to the offscreen picture
// through a colour table. With no offscreen picture the rendering is still done, but nothing is
// shown.
void COfflineBriefingRoom::DrawMap() {
    if (!m_bBriefed) return;
    m_pixels.assign(size_t(m_map.width() * m_map.height()), 0);
    BriefingMapStyle style;
    style.longNames = g_User.GetShowLongNames() != 0;
    style.font = m_font.Loaded() ? &m_font : nullptr;
    m_map.UpdateScreenPoints(WorldAirfieldPosition);
    RenderBriefingMap(m_map, m_sites, style, WorldAirfieldPosition, m_pixels.data());
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    if (!dib) return;
    // The map's colours are the flight palette's; they are shown in the nearest colours of
    // the room's palette.
    uint8_t colour[256];
    // Starts as the identity, which remains in use when the view has no palette and for indices at
    // or above the flight palette's count.
    for (int i = 0; i < 256; ++i) colour[i] = uint8_t(i);
    if (CFadePalette* pal = view->GetViewPalette(); pal && g_ScreenPalette.count > 0) {
        std::vector<gfx::PaletteEntry> room(256);
        pal->GetColors(0, 256, room);
        for (int i = 0; i < std::min(256, int(g_ScreenPalette.count)); ++i) {
            // The starting distance lies above any real one: with 8-bit channels the largest is 3
            // * 255 * 255 = 195075. On a tie the lowest room index wins, because only a strictly
            // smaller distance replaces it.
            int best = 0, bestD = 1 << 30;
            for (int j = 0; j < 256; ++j) {
                const int dr = room[size_t(j)].red - g_ScreenPalette.rgb[i][0];
                const int dg = room[size_t(j)].green - g_ScreenPalette.rgb[i][1];
                const int db = room[size_t(j)].blue - g_ScreenPalette.rgb[i][2];
                const int d = dr * dr + dg * dg + db * db;
                if (d < bestD) bestD = d, best = j;
            }
            colour[i] = uint8_t(best);
        }
    }
    for (int32_t y = 0; y < m_map.height(); ++y)
        for (int32_t x = 0; x < m_map.width(); ++x)
            dib->SetPixel(m_pane.left + x, m_pane.top + y, colour[m_pixels[size_t(y * m_map.width() + x)]]);
    // The pane's right and bottom lie one past its last pixel, while the dirty rectangle is given
    // the last column and row: a pane at left 10 and 100 wide has right 110 and passes 109.
    view->AddDirtyRect(RECT{m_pane.left, m_pane.top, m_pane.right - 1, m_pane.bottom - 1});
    view->PaintDirty();
    view->ClearDirtyRects();
}

void COfflineBriefingRoom::PanZoom(int32_t panX, int32_t panY, int32_t percent) {
    if (!m_bBriefed) return;
    m_map.ZoomAndPan(panX, panY, percent);
    DrawMap();
}

// Moves the selection along the group's plan and stores it in both the map and the mission core. A
// group without a plan counts as having 0 waypoints.
void COfflineBriefingRoom::StepWaypoint(int32_t step) {
    if (!m_bBriefed || !g_pMissionCore) return;
    const GroupPlan* plan = g_pMissionCore->Plan(m_map.group(), m_map.variation());
    const int32_t count = plan ? plan->waypointCount : 0;
    const int32_t w = StepBriefingWaypoint(m_map.waypoint(), count, step);
    m_map.SetWaypoint(w);
    g_pMissionCore->shownWaypoint = w;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    // The view moves only when the waypoint has a position and BringIntoView returns false; the
    // new centre is then the one that call supplied.
    if (BriefingWaypointFocus(*g_pMissionCore, m_map.group(), w, WorldAirfieldPosition, &x, &y) &&
        !m_map.BringIntoView(x, y, &cx, &cy))
        m_map.SetView(cx, cy, -1);
    ShowOrders();
    DrawMap();
}

// The row is an index into the whole group list, not a position on the screen, so a caller has to
// allow for scrolling. The new group starts at waypoint 0 and keeps the current variation.
void COfflineBriefingRoom::SelectListedGroup(int32_t row) {
    if (!m_bBriefed || row < 0 || row >= int32_t(m_groups.size())) return;
    g_pMissionCore->shownGroup = m_groups[size_t(row)];
    g_pMissionCore->shownWaypoint = 0;
    m_map.Attach(g_pMissionCore, m_groups[size_t(row)], m_map.variation(), 0);
    ShowOrders();
    DrawMap();
}

// Each check can stop the start and leave the player in the room. The file name is set only after
// StartOfflineFlight succeeds, and before the document switches to the flight.
void COfflineBriefingRoom::Fly() {
    if (!m_bBriefed) return;
    g_GuideDlg.Close();
    if (CheckControlsSetup() == 0) return;
    if (!StartOfflineFlight(m_groups)) return;
    // The flight reads its mission from the missions folder: hand over the name within it.
    std::string dir = g_System.GetDir(kDirMissions);
    // The closing backslash makes the prefix test match whole folder names: with "C:\Missions\",
    // the file "C:\Missions\a.msn" becomes "a.msn", while "C:\Missions2\a.msn" keeps its full
    // path. The comparison is case-sensitive.
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    const std::string briefed = OfflineBriefingMissionFile();
    g_BriefedFlightFile = briefed.rfind(dir, 0) == 0 ? briefed.substr(dir.size()) : briefed;
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFlight);
}

void COfflineBriefingRoom::ReturnToOperations() { GoToRoom("operations"); }
