/*
 * Runs the briefing for one mission: entering the room loads the mission and its theater, builds
 * the map model, keeps a copy of the room's picture and then draws the panels and the map. Hot
 * spot callbacks find the current room and call its methods, which change the map model or the
 * list position and redraw from that state. The selected group and waypoint live both in the map
 * model and in the mission core, so code that changes one must change the other. m_bBriefed gates
 * almost all of this: it is set once everything is ready and cleared on leaving. Fly prepares the
 * user and the sites, then leaves the mission name and variation in globals for the flight
 * document.
 */
#include "offline/briefing_room.h"
#include "offline/offline_strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "offline/briefing_orders.h"
#include "frontend/shell.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "frontend/plane_select.h"
#include "offline/offline_road.h"
#include "offline/orders_window.h"
#include "offline/roster_windows.h"
#include "frontend/status_window.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/palette.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "render/block_cache.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/shape_textures.h"
#include "render/terrain_engine.h"
#include "render/view_setup.h"
#include "screen/fade_palette.h"
#include "screen/flight_frame.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

constexpr uint32_t kLoadingTerrainText = 6004;  // "Loading Terrain..."

// Hot-spot regions in the 1024 x 768 design space.
const std::vector<POINT> kBriefFly = {{218, 626}, {218, 664}, {321, 664}, {321, 626}};
const std::vector<POINT> kBriefDutyRoster = {{608, 626}, {608, 664}, {711, 664}, {711, 626}};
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

// Builds a new region from design-space points; the calls in Enter pass the pointer straight on to
// AddCallbackHotSpotById.
CPolyRegion* BriefRegion(const std::vector<POINT>& pts) {
    auto* r = new CPolyRegion;
    r->SetPoints(pts.data(), static_cast<int32_t>(pts.size()));
    return r;
}

// The cast gives null when no room is current or the current one is of another class, so the
// callbacks below then do nothing.
COfflineBriefingRoom* BriefRoom() { return dynamic_cast<COfflineBriefingRoom*>(g_pOfflineRoom); }

void OnBriefFly(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->Fly();
}
void OnBriefDutyRoster(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->OnDutyRoster();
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
// Zooming in passes 50 and zooming out 200, so a smaller percentage means a closer view. The four
// pan callbacks pass 0 for the percentage, and the zoom callbacks pass 0 for both pan distances.
void OnBriefZoomIn(int32_t, int32_t, int32_t) {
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
void OnBriefGroups(int32_t, int32_t x, int32_t y) {
    if (auto* r = BriefRoom()) r->SelectGroupAt(x, y);
}
void OnBriefMore(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->GroupListMore();
}
void OnBriefBack(int32_t, int32_t, int32_t) {
    if (auto* r = BriefRoom()) r->GroupListBack();
}

// The panels' text colours and font: the front end's measures, a plain face.
gfx::Font BriefPanelFont() { return gfx::Font::Points("Arial", 9); }
// Takes the taller of the front end's text height and the panel font, plus half again: a height of
// 15 gives 15 + 7 = 22. Drawing, page size and mouse hits all use this value, so they must keep
// sharing it or clicks will land on the wrong row.
int32_t BriefLineHeight() {
    const int32_t t = std::max<int32_t>(g_TextHeight, gfx::GetTextMetrics(BriefPanelFont()).height);
    return t + t / 2;
}
// Finds the palette index with the smallest squared distance in red, green and blue. For the
// target 189, 189, 173 an entry of 180, 190, 170 scores 81 + 1 + 9 = 91. The starting distance
// lies far above the largest possible one, 195075, so the first readable entry is taken at once;
// ties keep the lower index, and index 0 is returned if no entry can be read.
uint8_t BriefNearest(uint8_t red, uint8_t green, uint8_t blue) {
    int best = 0, bestDist = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        RGBTRIPLE c;
        if (!g_Palette.GetEntry(i, c)) continue;
        const int dr = c.rgbtRed - red, dg = c.rgbtGreen - green, db = c.rgbtBlue - blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) bestDist = d, best = i;
    }
    return static_cast<uint8_t>(best);
}

// The loaded theater of the briefing: the world read from the support directory through the
// renderer's terrain engine, released when the room is left.
bool g_BriefWorldOpen = false;

// Undoes LoadBriefedTheater. The flag makes a second call harmless, which matters because both a
// new load and Leave call this.
void CloseBriefWorld() {
    if (!g_BriefWorldOpen) return;
    g_BriefWorldOpen = false;
    if (g_World) {
        TRNL_DestroyView(&g_World->view);
        TRNL_CloseTerrain(&g_World->terrain);
    }
    // The engine and the file opener that LoadBriefedTheater installed are taken away last, after
    // the terrain, zones, textures and block shapes have been released.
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

// Defined here because the header only forward declares the two window classes, and unique_ptr
// needs their full types to delete them.
COfflineBriefingRoom::~COfflineBriefingRoom() = default;

// Replaces any open theater with the given one. The result reports the object file alone: missing
// terrain gives a message but still returns true, and Enter uses the result to decide whether the
// map gets any sites.
bool COfflineBriefingRoom::LoadBriefedTheater(int32_t theater) {
    CloseBriefWorld();
    const std::string base = BriefingTerrainBase(theater);
    // World files are opened by bare name, so this opener must be in place before the terrain and
    // object loads below; it sends them to the support directory.
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        return FOpenDataFile(kDirSupport, name, mode, nullptr);
    });
    TRNL_SetEngine(GetShapeTerrainEngine());
    InitWorldDatabase();
    ResetWorldState();
    InitBlockShapeCache();
    InitTextureCache();
    SetViewDistances(0);
    // Set before the files are read, so that a load that fails halfway is still released by
    // CloseBriefWorld.
    g_BriefWorldOpen = true;
    int32_t flags = 0;
    {
        // The inner block ends the status window's scope before the message box further down can
        // appear.
        const StatusWindowScope status(kLoadingTerrainText);
        // The two loaders report differently: the terrain loader fails with 0, while the object
        // loader succeeds only with 1. An empty base name sets both flags without calling either
        // loader.
        if (base.empty() || LoadTerrainFile(base + ".btf") == 0) flags |= THEATER_TERRAIN_MISSING;
        if (base.empty() || ODT_Load((base + ".odt").c_str(), 0) != 1) flags |= THEATER_OBJECTS_FAILED;
    }
    const std::string text = TheaterLoadMessage(flags, base + ".btf", base + ".odt");
    if (!text.empty()) AfxMessageBox(text, MB_OK);
    return !(flags & THEATER_OBJECTS_FAILED);
}

void COfflineBriefingRoom::Enter() {
    // Cleared first because the hot spots are added before the mission is loaded; until the flag
    // is set again near the end, the methods that test it return at once.
    m_bBriefed = false;
    m_groups.clear();
    m_orders.clear();
    m_nPickState = 0;
    m_nPickedAviator = -1;
    m_strPicture = g_pCampaign ? "ofbrfmcX.dib" : "ofbrfmpX.dib";
    AddCallbackHotSpotById(BriefRegion(kBriefFly), OnBriefFly, 5318);
    // The duty roster spot exists only in a campaign, matching the window object made at the end
    // of Enter.
    if (g_pCampaign) AddCallbackHotSpotById(BriefRegion(kBriefDutyRoster), OnBriefDutyRoster, 6032);
    AddCallbackHotSpotById(BriefRegion(kBriefReturn), OnBriefReturn, 5764);
    AddCallbackHotSpotById(BriefRegion(kBriefWest), OnBriefWest, 5414);
    AddCallbackHotSpotById(BriefRegion(kBriefNorth), OnBriefNorth, 5411);
    AddCallbackHotSpotById(BriefRegion(kBriefEast), OnBriefEast, 5412);
    AddCallbackHotSpotById(BriefRegion(kBriefSouth), OnBriefSouth, 5413);
    AddCallbackHotSpotById(BriefRegion(kBriefNext), OnBriefNext, 5785);
    AddCallbackHotSpotById(BriefRegion(kBriefPrevious), OnBriefPrevious, 5786);
    AddCallbackHotSpotById(BriefRegion(kBriefGroups), OnBriefGroups, 5787);
    AddCallbackHotSpotById(BriefRegion(kBriefMore), OnBriefMore, 5755);
    AddCallbackHotSpotById(BriefRegion(kBriefBack), OnBriefBack, 5756);
    AddCallbackHotSpotById(BriefRegion(kBriefZoomIn), OnBriefZoomIn, 5415);
    AddCallbackHotSpotById(BriefRegion(kBriefZoomOut), OnBriefZoomOut, 5416);
    m_rcScreen = RECT{0, 0, 0, 0};

    // The mission: a file that cannot be read is reported and the player goes back to the
    // operations room, so that no hot spot acts on a mission that is not there.
    auto mission = std::make_unique<CMission>();
    const std::string briefed = OfflineBriefingMissionFile();
    // An empty file name counts as a failed load and never reaches Load.
    const bool loaded = !briefed.empty() && mission->Load(platform::ToHostPath(briefed), 0) == kMissionOk;
    if (!loaded) {
        // The base class is entered on this path too, before the room change is requested.
        // m_bBriefed stays false, so the drawing and map methods remain inactive.
        COfflineRoom::Enter();
        g_ErrorReporter.ReportErrorText(5245, briefed);
        GoToRoom("operations");
        return;
    }
    // Ownership of the mission moves away here; from this point it is reached through g_pMission
    // and g_pMissionCore, so the local pointer must not be used again.
    SetOfflineMission(std::move(mission));
    MissionCore& core = *g_pMissionCore;
    core.currentVariation = OfflineBriefingVariation();
    const bool world = LoadBriefedTheater(core.theater);
    COfflineRoom::Enter();

    m_groups = ListBriefingGroups(core);
    core.shownGroup = core.playerGroup;
    core.shownWaypoint = 0;
    // The map has three size levels, so a screen resolution setting outside 1 to 3 is brought to
    // the nearest of them.
    m_map = BriefingMapModel(std::clamp(g_User.GetScreenResolution(), 1, 3));
    m_sites = world ? BuildMapSites(true) : std::vector<MapSite>{};
    // A missing map font is reported once; the map is drawn without labels.
    if (!LoadBriefingMapFont(&m_font)) {
        m_font = BitmapFont{};
        g_ErrorReporter.ReportErrorText(5245, kBriefingMapFontName);
    }
    int32_t cx = 0, cy = 0;
    // If the mission yields no centre, the first map site serves, converted from fine to flight
    // units. With no sites either, the view centres on whatever the call left in cx and cy, which
    // start at 0.
    if (!BriefingMapCentre(core, WorldAirfieldPosition, &cx, &cy) && !m_sites.empty())
        cx = FineToFlightUnits(m_sites[0].x), cy = FineToFlightUnits(m_sites[0].y);
    m_map.SetView(cx, cy, kBriefingMapInitialScale);
    m_map.Attach(&core, core.playerGroup, core.currentVariation, 0);
    m_mapMouse = false;
    // A fresh input object drops any half-finished drag from an earlier visit. The tool mode and
    // the services have to be set again after it.
    m_input = BriefingMapInput(&m_map);
    m_input.SetToolMode(kMapToolNone);
    BriefingMapInputServices mouse;
    mouse.redraw = [this] { DrawMap(); };
    mouse.edgeTimer = [](bool run) {
        if (CDIBView* view = GetFrontEndView()) {
            if (run) view->SetTimer(kMapEdgeTimerId, kMapEdgeTimerMs);
            else view->KillTimer(kMapEdgeTimerId);
        }
    };
    mouse.message = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    // The input works in pane coordinates, so the pane's origin is added back. The base class
    // handler is named explicitly: this room's own OnRButtonDown would see a point inside the pane
    // and pass it to the map input again without opening the menu.
    mouse.roomMenu = [this](int32_t x, int32_t y) { COfflineRoom::OnRButtonDown(0, POINT{x + m_pane.left, y + m_pane.top}); };
    // The room moves no waypoint (tool mode 5), so no leg is ever checked against the ground;
    // the probe answers that nothing is in the way, as the game's waypoint probe does.
    mouse.probe = [](int32_t, int32_t, int32_t, int32_t) { return 0; };
    mouse.airfield = [](int32_t side, int32_t airfield, int32_t* x, int32_t* y, int32_t* z) {
        *z = 0;
        return WorldAirfieldPosition(side, airfield, x, y);
    };
    m_input.SetServices(std::move(mouse));

    // The design size stands in when there is no off-screen picture, so the rectangles below are
    // still usable without a view.
    int32_t sw = 1024, sh = 768;
    if (CDIBView* view = GetFrontEndView(); view && view->GetOffscreenDib())
        sw = view->GetOffscreenDib()->GetWidth(), sh = view->GetOffscreenDib()->GetHeight();
    int32_t left, top, w, h;
    BriefingMapPanePlace(m_map.level(), sw, sh, &left, &top, &w, &h);
    m_pane = RECT{left, top, left + w, top + h};
    // Scales design coordinates to the picture with integer division, which rounds down. On a
    // picture 1280 wide, the left edge 766 becomes 766 * 1280 / 1024 = 957 and the right edge 1001
    // becomes 1251.
    m_ordersRect = RECT{766 * sw / 1024, 71 * sh / 768, 1001 * sw / 1024, 448 * sh / 768};
    m_groupRect = RECT{766 * sw / 1024, 490 * sh / 768, 1001 * sw / 1024, 732 * sh / 768};
    // The picture under the panels, kept so that each paint of them starts from it.
    m_clean.clear();
    m_cleanWidth = m_cleanHeight = 0;
    if (CDIBView* view = GetFrontEndView(); view && view->GetOffscreenDib()) {
        CDIB* dib = view->GetOffscreenDib();
        m_cleanWidth = dib->GetWidth(), m_cleanHeight = dib->GetHeight();
        // The copy is packed with no padding between rows, so row y starts at y * m_cleanWidth. It
        // has to be taken before the first ShowOrders, or the panel text would become part of the
        // background and never be erased.
        m_clean.resize(size_t(m_cleanWidth) * size_t(m_cleanHeight));
        for (int32_t y = 0; y < m_cleanHeight; ++y)
            if (const uint8_t* row = dib->GetPixelAddress(0, y))
                std::memcpy(&m_clean[size_t(y) * size_t(m_cleanWidth)], row, size_t(m_cleanWidth));
    }
    // RowsPerPage reads m_groupRect, so the rectangles must be set before this line.
    m_firstRow = BriefingGroupListFirstRow(m_groups, core.playerGroup, RowsPerPage());
    // From here the drawing methods work. Setting the flag any later would make ShowOrders and
    // DrawMap below return without drawing.
    m_bBriefed = true;
    ShowOrders();
    DrawMap();
    g_GuideDlg.ShowGuide(6010, -1, -1);
    OnBriefingRoomEntered(m_groups);
    // A campaign briefing has a duty roster; its window opens from the Duty Roster hot spot.
    if (g_pCampaign) m_pDutyRoster = std::make_unique<CDutyRosterWnd>();
}

void COfflineBriefingRoom::Leave() {
    // The running timer is known only to the input object, so it must be stopped before that
    // object is replaced on the next line.
    if (m_input.timerRunning())
        if (CDIBView* view = GetFrontEndView()) view->KillTimer(kMapEdgeTimerId);
    m_input = BriefingMapInput(&m_map);
    m_mapMouse = false;
    OnBriefingRoomLeft();
    // The window is destroyed while its object still exists; the reset then deletes the object.
    if (m_pDutyRoster && m_pDutyRoster->IsWindow()) m_pDutyRoster->DestroyWindow();
    m_pDutyRoster.reset();
    m_pCampaignOrders.reset();
    m_nPickState = 0;
    m_bBriefed = false;
    m_map.ClearSelection();
    m_sites.clear();
    CloseBriefWorld();
    COfflineRoom::Leave();
}

void COfflineBriefingRoom::OnDraw() {
    COfflineRoom::OnDraw();
}

// Fetches the orders for the group, variation and waypoint that the map model holds now, so
// callers update the model first. The panels are then redrawn, which also refreshes the group
// list.
void COfflineBriefingRoom::ShowOrders() {
    if (!m_bBriefed || !g_pMission) return;
    m_orders = BriefingOrders(*g_pMission, m_map.group(), m_map.variation(), m_map.waypoint());
    DrawPanels();
}

// Never less than 1, so paging still moves when the panel is lower than one line. At 1024 x 768
// the panel is 732 - 490 = 242 high, and a line height of 22 gives 11 rows.
int32_t COfflineBriefingRoom::RowsPerPage() const {
    return std::max<int32_t>(1, (m_groupRect.bottom - m_groupRect.top) / BriefLineHeight());
}

// First works out the lines, rows and arrows, then paints them. The first half runs even without a
// view, so PanelLines and ShownRows stay correct when nothing can be drawn.
void COfflineBriefingRoom::DrawPanels() {
    if (!m_bBriefed || !g_pMission) return;
    const gfx::Font font = BriefPanelFont();
    const int32_t lineHeight = BriefLineHeight(), arrow = std::max<int32_t>(4, g_CharWidth);
    // The orders: word-wrapped, as many lines as the panel holds.
    const int32_t ordersWidth = m_ordersRect.right - m_ordersRect.left - arrow;
    const std::vector<std::string> wrapped = WrapBriefingOrders(
        m_orders, ordersWidth, [&](const std::string& t) { return gfx::MeasureText(font, t, gfx::kTextSingleLine).width; });
    const size_t fit = size_t(std::max<int32_t>(0, (m_ordersRect.bottom - m_ordersRect.top) / lineHeight));
    m_panelLines.assign(wrapped.begin(), wrapped.begin() + std::min(fit, wrapped.size()));
    // The group list: the page from the first row shown, its arrows.
    const int32_t perPage = RowsPerPage(), count = int32_t(m_groups.size());
    m_shownRows.clear();
    for (int32_t row = m_firstRow; row < count && row < m_firstRow + perPage; ++row)
        m_shownRows.push_back(BriefingGroupRowText(*g_pMission, m_groups[size_t(row)]));
    m_upArrow = m_firstRow > 0;
    m_downArrow = m_firstRow + perPage < count;

    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    // The saved background fits only a picture of the size it was taken from; with any other size
    // its rows would not line up, so nothing is painted.
    if (!dib || dib->GetWidth() != m_cleanWidth || dib->GetHeight() != m_cleanHeight) return;
    // The text is drawn on a scratch copy of the background, which removes the old text without a
    // separate erase. Only the two panel areas are copied back afterwards, so the map already in
    // the picture is not overwritten.
    gfx::Surface8 s;
    s.Create(m_cleanWidth, m_cleanHeight);
    for (int32_t y = 0; y < m_cleanHeight; ++y)
        std::memcpy(s.Row(y), &m_clean[size_t(y) * size_t(m_cleanWidth)], size_t(m_cleanWidth));
    const uint8_t text = BriefNearest(189, 189, 173), selected = BriefNearest(254, 254, 254);
    const RECT& o = m_ordersRect;
    for (size_t i = 0; i < m_panelLines.size(); ++i) {
        const int32_t top = o.top + 1 + int32_t(i) * lineHeight;
        gfx::DrawText8(s, font, m_panelLines[i], gfx::Rect{o.left + 3, top, o.right - 3, top + lineHeight - 2}, text,
                       gfx::kTextLeft | gfx::kTextSingleLine);
    }
    const RECT& g = m_groupRect;
    const int32_t right = g.right - 1;
    for (size_t i = 0; i < m_shownRows.size(); ++i) {
        const int32_t top = g.top + int32_t(i) * lineHeight;
        // Shown row i stands for group m_firstRow + i of the full list. The comparison is by group
        // number, so the highlight stays right after paging.
        const bool isSelected = m_groups[size_t(m_firstRow) + i] == m_map.group();
        gfx::DrawText8(s, font, m_shownRows[i], gfx::Rect{g.left + 3, top + 1, right - 3 - arrow, top + lineHeight - 1},
                       isSelected ? selected : text, gfx::kTextLeft | gfx::kTextVCentre | gfx::kTextSingleLine);
    }
    // The arrows: a shaft and a head of two strokes, three pixels wide.
    auto arrowIn = [&](int32_t top, bool up) {
        // The tip lies half an arrow width in from the right edge, at the top for an up arrow and
        // g_TextHeight lower for a down arrow. The two head strokes run from the tip to the sides
        // at half height.
        const int32_t cx = right - arrow / 2, head = up ? top : top + g_TextHeight, tail = up ? top + g_TextHeight : top;
        for (int32_t d = -1; d <= 1; ++d) {
            gfx::Line8(s, cx + d, tail, cx + d, head, text);
            gfx::Line8(s, cx, head + d, right - arrow, (head + tail) / 2 + d, text);
            gfx::Line8(s, cx, head + d, right, (head + tail) / 2 + d, text);
        }
    };
    if (m_upArrow) arrowIn(g.top, true);
    if (m_downArrow) arrowIn(g.bottom - g_TextHeight, false);
    for (const RECT& r : {m_ordersRect, m_groupRect}) {
        // The copied area reaches one pixel past the rectangle, because the tip of the down arrow
        // lies on row g.bottom itself. The limits are clamped to the picture so that the copy
        // stays within each row.
        const int32_t left = std::max<int32_t>(r.left, 0), right = std::min<int32_t>(r.right + 1, m_cleanWidth);
        if (right <= left) continue;
        for (int32_t y = std::max<int32_t>(r.top, 0); y < std::min<int32_t>(r.bottom + 1, m_cleanHeight); ++y)
            if (uint8_t* row = dib->GetPixelAddress(0, y)) std::memcpy(row + left, s.Row(y) + left, size_t(right - left));
    }
    if (!view) return;
    view->AddDirtyRect(m_ordersRect);
    view->AddDirtyRect(m_groupRect);
    view->PaintDirty();
    view->ClearDirtyRects();
}

void COfflineBriefingRoom::SelectGroupAt(int32_t x, int32_t y) {
    if (!m_bBriefed || x < m_groupRect.left || x >= m_groupRect.right) return;
    // The row returned is an index into the whole list, not into the page, so the page limit is
    // tested separately below. A negative row means that no entry was hit.
    const int32_t row = BriefingGroupListRowAt(y, m_groupRect.top, BriefLineHeight(), m_firstRow, int32_t(m_groups.size()));
    if (row >= 0 && row < m_firstRow + RowsPerPage()) SelectListedGroup(row);
}

void COfflineBriefingRoom::GroupListMore() {
    if (!m_bBriefed) return;
    // Paging moves the first row shown and nothing else; the selected group, its orders and the
    // map stay as they are, and the highlighted row may leave the page.
    m_firstRow = BriefingGroupListMore(m_firstRow, RowsPerPage(), int32_t(m_groups.size()));
    DrawPanels();
}

void COfflineBriefingRoom::GroupListBack() {
    if (!m_bBriefed) return;
    m_firstRow = BriefingGroupListBack(m_firstRow, RowsPerPage());
    DrawPanels();
}

// Renders the pane into m_pixels, translates it into m_shown and copies that into the room's
// picture. The first two steps also run without a view, so both buffers are filled either way.
void COfflineBriefingRoom::DrawMap() {
    if (!m_bBriefed) return;
    m_pixels.assign(size_t(m_map.width() * m_map.height()), 0);
    BriefingMapStyle style;
    style.longNames = g_User.GetShowLongNames() != 0;
    style.sectorNumbers = g_User.GetShowSectorLabels() != 0;
    style.font = m_font.Loaded() ? &m_font : nullptr;
    // Screen positions depend on the current view, so they are refreshed before each rendering;
    // otherwise a pan or zoom would draw points at their old places.
    m_map.UpdateScreenPoints(WorldAirfieldPosition);
    RenderBriefingMap(m_map, m_sites, style, WorldAirfieldPosition, m_pixels.data());
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    // The map's colours are those of the flight palette a flight starts from (never one a
    // flight's cockpit art changed, nor none before the first flight); each is shown in the
    // nearest colour of the room's palette.
    FlightPixelsToViewColours(m_pixels, &m_shown);
    if (!dib) return;
    for (int32_t y = 0; y < m_map.height(); ++y)
        for (int32_t x = 0; x < m_map.width(); ++x)
            dib->SetPixel(m_pane.left + x, m_pane.top + y, m_shown[size_t(y * m_map.width() + x)]);
    // The pane's right and bottom are exclusive, so subtracting one gives the last column and row
    // drawn.
    view->AddDirtyRect(RECT{m_pane.left, m_pane.top, m_pane.right - 1, m_pane.bottom - 1});
    view->PaintDirty();
    view->ClearDirtyRects();
}

void COfflineBriefingRoom::PanZoom(int32_t panX, int32_t panY, int32_t percent) {
    if (!m_bBriefed) return;
    m_map.ZoomAndPan(panX, panY, percent);
    DrawMap();
}

void COfflineBriefingRoom::StepWaypoint(int32_t step) {
    if (!m_bBriefed || !g_pMissionCore) return;
    const GroupPlan* plan = g_pMissionCore->Plan(m_map.group(), m_map.variation());
    // A group without a plan for this variation counts as having no waypoints.
    const int32_t count = plan ? plan->waypointCount : 0;
    const int32_t w = StepBriefingWaypoint(m_map.waypoint(), count, step);
    m_map.SetWaypoint(w);
    // The map model and the mission core each hold the shown waypoint, and both are updated here
    // to keep them equal.
    g_pMissionCore->shownWaypoint = w;
    int32_t x = 0, y = 0, cx = 0, cy = 0;
    // The view moves only when the waypoint has a position and BringIntoView returns false; the
    // centre then comes from the values it was given to fill.
    if (BriefingWaypointFocus(*g_pMissionCore, m_map.group(), w, WorldAirfieldPosition, &x, &y) &&
        !m_map.BringIntoView(x, y, &cx, &cy))
        m_map.SetView(cx, cy, -1);
    ShowOrders();
    DrawMap();
}

// The row is an index into m_groups. Selecting a group starts again at its first waypoint, index
// 0, and keeps the variation.
void COfflineBriefingRoom::SelectListedGroup(int32_t row) {
    if (!m_bBriefed || row < 0 || row >= int32_t(m_groups.size())) return;
    const int32_t group = m_groups[size_t(row)];
    // Stored before the duty roster is told, because SendMessage runs the window's handler before
    // it returns and the handler must not find the previous group.
    g_pMissionCore->shownGroup = group;
    g_pMissionCore->shownWaypoint = 0;
    m_map.Attach(g_pMissionCore, group, m_map.variation(), 0);
    // An open duty roster follows the selection to another crewed group, and closes for a
    // group without posts.
    if (m_pDutyRoster && m_pDutyRoster->IsWindow()) {
        const int32_t role = g_pMissionCore->groups[size_t(group)].playerRole;
        if (role >= 2 && role <= 4) m_pDutyRoster->SendMessage(WM_COMMAND, CDutyRosterWnd::kCmdShowGroup, 0);
        else m_pDutyRoster->DestroyWindow();
    }
    ShowOrders();
    DrawMap();
}

void COfflineBriefingRoom::OnDutyRoster() {
    if (!m_bBriefed || !g_pCampaign || !m_pDutyRoster || !g_pMissionCore) return;
    const int32_t group = g_pMissionCore->shownGroup;
    if (group < 0 || size_t(group) >= g_pMissionCore->groups.size()) return;
    const int32_t role = g_pMissionCore->groups[size_t(group)].playerRole;
    if (role < 2 || role > 4) return;
    // Built at the first opening and then reused, so assignments held in it are not replaced when
    // the window is opened again. Calling release hands the object to the global pointer, and
    // leaving the room does not delete it.
    if (!g_pCrewRoster) {
        CMissionCrewSource source(*g_pMission);
        g_pCrewRoster = CCrewRoster::BuildFromCampaign(source, *g_pCampaign).release();
    }
    // Close Roster only hid the window: it is shown again.
    if (m_pDutyRoster->IsWindow()) m_pDutyRoster->Reopen();
    else m_pDutyRoster->Create(GetFrontEndView());
}

void COfflineBriefingRoom::ShowCampaignStatus(const std::string& missionText, std::string ordersText) {
    if (!m_pCampaignOrders) {
        m_pCampaignOrders = std::make_unique<CBriefingOrdersWnd>();
        m_pCampaignOrders->m_bCampaign = 1;
    }
    CBriefingOrdersWnd& w = *m_pCampaignOrders;
    // Read before ShowWindow, which would otherwise make the answer true every time. A window that
    // was already visible needs the extra Redraw to show its new texts.
    const bool showing = w.IsWindow() && w.IsWindowVisible();
    // The texts are set before the window is created, so a new window has them from the start.
    w.SetText(missionText, ordersText);
    if (!w.IsWindow()) w.Create(nullptr);
    w.ShowWindow(SW_SHOW);
    if (showing) w.Redraw();
    w.BringWindowToTop();
}

// Starts a pick. The key is kept after the pick ends and is reset to -1 only on entering the room,
// so test IsPicking before relying on it.
void COfflineBriefingRoom::BeginAviatorDrag(int32_t key) {
    m_nPickState = 1;
    m_nPickedAviator = key;
}

void COfflineBriefingRoom::EndAviatorDrop() {
    // The pick state is cleared after the message, so while the duty roster handles the assignment
    // the room still reports a pick in progress.
    if (m_pDutyRoster && m_pDutyRoster->IsWindow())
        m_pDutyRoster->SendMessage(WM_COMMAND, CDutyRosterWnd::kCmdAssign, 0);
    m_nPickState = 0;
}

void COfflineBriefingRoom::EndAviatorDragBack() { m_nPickState = 0; }

// Nothing is handed to the flight until the controls check and StartOfflineFlight have both
// succeeded; on either failure the player stays in the room. The callback loads the sites first,
// and its result is that of SetUpFlightUser.
void COfflineBriefingRoom::Fly() {
    if (!m_bBriefed) return;
    g_GuideDlg.Close();
    if (CheckControlsSetup() == 0) return;
    if (!StartOfflineFlight(m_groups, [this] {
            LoadFlightSites();
            return SetUpFlightUser();
        }))
        return;
    // The flight reads its mission from the missions folder: hand over the name within it.
    std::string dir = g_System.GetDir(kDirMissions);
    // The closing backslash makes the prefix test below match a whole folder name; without it, a
    // folder whose name merely begins the same way would match too.
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    const std::string briefed = OfflineBriefingMissionFile();
    g_BriefedFlightFile = briefed.rfind(dir, 0) == 0 ? briefed.substr(dir.size()) : briefed;
    g_BriefedFlightVariation = g_pMissionCore ? g_pMissionCore->currentVariation : 0;
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFlight);
}

bool COfflineBriefingRoom::SetUpFlightUser() {
    g_User.CheckFlightWindowArt();
    const int group = g_pMissionCore->playerGroup;
    const GroupPlan* plan = g_pMissionCore->Plan(group, g_pMissionCore->currentVariation);
    // Without a plan or a valid player group, the user's earlier plane, country and field stay,
    // and the art check below applies to that earlier plane.
    if (plan && group >= 0 && size_t(group) < g_pMissionCore->groups.size()) {
        const int side = g_pMissionCore->groups[size_t(group)].side;
        g_User.SetPlane(int16_t(plan->planeType));
        g_User.SetCountry(int16_t(side));
        // The plan's airfield number belongs to a side, so the side is needed to turn it into the
        // field number stored for the user.
        g_User.SetField(int16_t(GetAirfieldNumber(side, plan->baseAirfield)));
    }
    // Without art to fly with the player stays in the room; the check said why.
    return CheckCockpitArt(g_User.GetPlane(), 1) != 0;
}

void COfflineBriefingRoom::LoadFlightSites() {
    // Coming back from a flight skips the loading.
    if (g_ReturningFromFlight || !g_pMission || !g_pMissionCore) return;
    // The object bodies of every site a group starts from, lands at or attacks, loaded while
    // the status window stands over the view.
    const StatusWindowScope status(kLoadingTerrainText);
    const int variation = g_pMissionCore->currentVariation;
    // Limited by both the stated count and the size of the array, so a difference between them
    // cannot lead to an index outside the array.
    const int groups = std::min(int(g_pMissionCore->groupCount), int(g_pMissionCore->groups.size()));
    for (int group = 0; group < groups; ++group) {
        const GroupPlan* plan = g_pMissionCore->Plan(group, variation);
        if (!plan) continue;
        // Airfields are loaded as kind 1, while a target brings its own facility kind. A recovery
        // airfield of 0, or a facility number of 0 or less, means there is nothing to load.
        LoadSiteListBodies(plan->baseAirfield, 1);
        if (plan->recoveryAirfield != 0) LoadSiteListBodies(plan->recoveryAirfield, 1);
        if (plan->primary.facilityNumber > 0)
            LoadSiteListBodies(plan->primary.facilityNumber, plan->primary.facilityKind);
        if (plan->secondary.facilityNumber > 0)
            LoadSiteListBodies(plan->secondary.facilityNumber, plan->secondary.facilityKind);
    }
}

void COfflineBriefingRoom::ReturnToOperations() { GoToRoom("operations"); }

namespace {
// Left and top are inside, right and bottom outside: a pane from 10 to 20 takes x from 10 to 19.
bool BriefInPane(const RECT& pane, POINT pt) {
    return pt.x >= pane.left && pt.x < pane.right && pt.y >= pane.top && pt.y < pane.bottom;
}
}  // namespace

void COfflineBriefingRoom::OnLButtonDown(UINT flags, POINT pt) {
    if (m_bBriefed && BriefInPane(m_pane, pt)) {
        // Remembers that the press began on the map, so the moves and the release that follow go
        // to the map input even when the pointer leaves the pane.
        m_mapMouse = true;
        m_input.LButtonDown(pt.x - m_pane.left, pt.y - m_pane.top);
        return;
    }
    COfflineRoom::OnLButtonDown(flags, pt);
}

void COfflineBriefingRoom::OnMouseMove(UINT flags, POINT pt) {
    // A pick ends when the mouse comes back over the room with the button up.
    if (m_nPickState && !(flags & MK_LBUTTON)) EndAviatorDragBack();
    if (m_bBriefed && m_mapMouse) {
        // Pane coordinates can be negative or larger than the pane here, since a drag may run past
        // its edges.
        m_input.MouseMove(pt.x - m_pane.left, pt.y - m_pane.top, (flags & MK_RBUTTON) != 0);
        return;
    }
    COfflineRoom::OnMouseMove(flags, pt);
}

void COfflineBriefingRoom::OnLButtonUp(UINT flags, POINT pt) {
    if (m_nPickState) EndAviatorDragBack();
    // Tests m_mapMouse alone and not the pointer's position, so a drag that ends outside the pane
    // is still finished in the map input.
    if (m_mapMouse) {
        m_mapMouse = false;
        m_input.LButtonUp(pt.x - m_pane.left, pt.y - m_pane.top);
        return;
    }
    COfflineRoom::OnLButtonUp(flags, pt);
}

void COfflineBriefingRoom::OnRButtonDown(UINT flags, POINT pt) {
    // On the map the menu opens at the release, unless the press became a zoom drag.
    if (m_bBriefed && BriefInPane(m_pane, pt)) {
        m_input.RButtonDown();
        return;
    }
    COfflineRoom::OnRButtonDown(flags, pt);
}

void COfflineBriefingRoom::OnRButtonUp(UINT flags, POINT pt) {
    if (m_bBriefed && BriefInPane(m_pane, pt)) {
        m_input.RButtonUp(pt.x - m_pane.left, pt.y - m_pane.top);
        return;
    }
    COfflineRoom::OnRButtonUp(flags, pt);
}

void COfflineBriefingRoom::BuildPopupMenu(CWnd*, CArenaMenu* menu) {
    if (!menu) return;
    // The menu items take their text by string number, so the strings are registered before they
    // are added. Each item uses the same number for its command and its text.
    RegisterOfflineRoomStrings();
    menu->AppendStringId(MF_STRING, kToggleLongNames, 5606);
    menu->AppendStringId(MF_STRING, kToggleSectorNumbers, 5607);
}

bool COfflineBriefingRoom::OnCmdMsg(UINT id) {
    if (id == kToggleLongNames) {
        // The choice is kept in the user's settings and read again by each DrawMap, so redrawing
        // is enough to show it. Returning true marks the command as handled; other commands go to
        // the base class.
        g_User.SetShowLongNames(g_User.GetShowLongNames() ? 0 : 1);
        DrawMap();
        return true;
    }
    if (id == kToggleSectorNumbers) {
        g_User.SetShowSectorLabels(g_User.GetShowSectorLabels() ? 0 : 1);
        DrawMap();
        return true;
    }
    return COfflineRoom::OnCmdMsg(id);
}

void COfflineBriefingRoom::OnTimer(UINT_PTR id) {
    // The edge timer drives the map input only while a mission is briefed; other timers, or a late
    // tick after leaving, go to the base class.
    if (id == UINT_PTR(kMapEdgeTimerId) && m_bBriefed) {
        m_input.EdgeTimer();
        return;
    }
    COfflineRoom::OnTimer(id);
}

