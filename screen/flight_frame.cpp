#include "screen/flight_frame.h"

#include <algorithm>

#include "core/game_clock.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "missions/mission.h"
#include "render/map_overlays.h"
#include "flight/flight_scene.h"
#include "render/scene_view.h"
#include "sim/weapons/weapons.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "render/camera.h"
#include "render/flight_palette.h"
#include "render/hw_objects.h"
#include "render/hw_sky.h"
#include "render/view_setup.h"
#include "screen/cockpit_frame.h"
#include "screen/cockpit_gauges.h"
#include "screen/dd_view.h"
#include "screen/flight_sights.h"
#include "screen/frame_readouts.h"
#include "screen/help_image.h"
#include "screen/message_lines.h"
#include "screen/player_labels.h"
#include "screen/route_markers.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"

int32_t g_DetailLevel = 0;
int32_t g_DetailFloor = 0;
int32_t g_MinFPS = 10;
int32_t g_PaletteGiven = 0;
int32_t g_3DViewSuspended = 0;
int32_t g_MeasuredFrameRate = 0;
int32_t g_FrameTagFilter = 0;

namespace {

std::string g_frameNote;  // said at the next drawing step

constexpr int16_t kShapeDetailByLevel[5] = {0, 1, 2, 7, 8};

uint32_t g_lastMeasureTick = 0;
int32_t g_framesSinceMeasure = 0;
uint32_t g_lastDetailChange = 0xFFFFFFFFu;
bool g_measureStarted = false;

// The colour the device's picture is cleared to before the scene: a dark grey-green under
// the map (a dark blue in a world of type 1), the sky's blue otherwise.
uint32_t HardwareFillColour() {
    if (g_ViewState.mapView) return g_WorldType1 ? 0x1845ADu : 0x426142u;
    return 0x39AAE7u;
}

}  // namespace

const PaletteBuffer& DefaultFlightPalette() { return BuiltInFlightPalette(); }

ViewSurfaceSizes FlightSurfaceSizes(int n, int32_t levelSettings, int32_t artPages) {
    static const int32_t kW[3] = {640, 800, 1024}, kH[3] = {480, 600, 768};
    static const int32_t kFullBuffW[3] = {600, 760, 980}, kFullBuffH[3] = {75, 94, 120};
    static const int32_t kDashH[3] = {250, 313, 400}, kFullDashH[3] = {240, 300, 368};
    static const int32_t kTop[3] = {10, 12, 16};
    const int i = std::clamp(n, 1, 3) - 1;
    ViewSurfaceSizes s;
    s.screenWidth = kW[i];
    s.screenHeight = kH[i];
    const int largest = levelSettings >= 3 ? 3 : (levelSettings == 2 ? 2 : 1);
    const ViewLayoutRow& row = ViewLayoutTableRow(largest, i);
    s.width3D = row.width;
    s.height3D = row.height + 10 + kTop[i];
    s.dashWidth = kW[i];
    s.dashHeight = kDashH[i];
    if (largest == 3) {
        s.fullDashWidth = kW[i];
        s.fullDashHeight = kFullDashH[i];
        s.fullBuffWidth = kFullBuffW[i];
        s.fullBuffHeight = kFullBuffH[i];
    }
    s.textBandHeight = 32;
    s.artPages = std::clamp(artPages, 1, 12);
    return s;
}

void DrawOutsideView(uint8_t* bits, int32_t pitch, int32_t width, int32_t height) {
    // Without a terrain (a flight that has none, or a test of the frame alone) the 3D window
    // shows a plain sky over the ground, split at the window's middle row.
    if (!FlightTerrainLoaded() || !g_pCurAircraft) {
        for (int32_t y = 0; y < height; ++y)
            std::fill_n(bits + static_cast<ptrdiff_t>(y) * pitch, width, y < height / 2 ? kPlainSkyColour : kPlainGroundColour);
        return;
    }
    SyncFlightAircraftObjects();
    AdvanceOwnPartAnimations(g_gameTick);
    static ShapeDrawObject own;
    AircraftDrawRecord(*g_pCurAircraft, &own);
    OutsideViewFrame f;
    f.view = &g_ViewContext;
    f.now = g_gameTick;
    f.renderFlags = static_cast<uint32_t>(g_DetailFlags[static_cast<size_t>(std::clamp(g_DetailLevel, 0, 4))]);
    f.worldType = g_WorldType1;
    f.terrainView = g_World->view;
    f.terrain = g_World->terrain;
    f.mapShown = g_ViewState.mapView != 0;
    // The map view shows the theater's whole terrain from above, as the briefing map does:
    // the terrain view's own list holds only the tiles about the eye.
    f.wholeTerrain = f.mapShown;
    f.bombView = g_ViewState.bombView != 0;
    f.cockpitView = g_ViewState.cockpitView != 0;
    f.crewStation = g_ViewState.crewStation;
    f.stationShowsAircraft = g_ViewState.stationView && !(g_ViewState.stationView->flags & 0x2);
    f.ownAircraft = &own;
    f.viewedX = own.x;
    f.viewedY = own.y;
    f.viewedHeight = own.z;
    f.probeGround = g_ViewState.crewStation == 0;
    f.tracers = &g_tracers;
    // The user's tracer colour (a palette index of the flight palette).
    f.projectileColour = static_cast<uint8_t>(std::clamp<int>(g_User.GetSightColor(2), 0, 255));
    f.ownSide = g_pOwnAircraft ? g_pOwnAircraft->country : 0;
    f.tagFilter = g_FrameTagFilter;
    f.windowLayout = g_ViewWindowLayout;
    // The map's texts as the user set them; the title band when a mission gives a route.
    g_MapTexts.sectorLabels = g_User.GetShowSectorLabels() != 0;
    g_MapTexts.longNames = g_User.GetShowLongNames() != 0;
    g_MapTexts.allNames = false;
    g_MapTexts.missionLoaded = g_pMissionCore != nullptr;
    g_ObjectDraw.renderFlags = f.renderFlags;
    g_ObjectDraw.shapeDetail = g_ShapeDetail;
    g_ObjectDraw.now = static_cast<int32_t>(f.now);
    (void)bits, (void)pitch, (void)width, (void)height;  // the view port set by the composer
    RenderOutsideView(f);
}

namespace {

void UpdateSunCover(CDDView* v, int32_t top, int32_t w, int32_t h) {
    gfx::Surface8* s3 = v->GetSurface(kSurface3D);
    SurfaceBits bits;
    if (!s3 || !v->GetBits(kSurface3D, &bits)) {
        g_HwSunCovered = true;
        return;
    }
    const int32_t ww = std::min(w, s3->Width()), wh = std::min(h, s3->Height() - top);
    g_HwSunCovered = IsSunOccluded(bits.bits, bits.pitch, 0, top, ww - 1, top + wh - 1, g_HwSun.x, g_HwSun.y,
                                   CDDView::kHardwareKeyColour);
    v->ReleaseBits(kSurface3D);
}

}  // namespace

bool ComposeFlightFrame() {
    CDDView* v = g_pFlightView;
    if (!v || !v->Started()) return false;
    const bool full = g_ViewWindowLayout == 3;
    const int32_t w = g_ScreenLayout[kLayWindowWidth], h = g_ScreenLayout[kLayWindowHeight];
    const int32_t top = full ? 0 : g_ScreenLayout[kLayWindowTop];
    const int32_t left = g_ScreenLayout[kLayWindowLeft];
    if (g_FullRedraw) {
        vewFillScreen(0);
        g_FullRedraw = 0;
        g_RedrawMessageLines = 1;
        g_DashDirty = 1;
    }
    // The outside view, drawn into the locked 3D surface.
    if (!g_HelpImageShown) {
        gfx::Surface8* s3 = v->GetSurface(kSurface3D);
        SurfaceBits bits;
        if (!s3 || !v->GetBits(kSurface3D, &bits)) return false;
        const int32_t ww = std::min(w, s3->Width()), wh = std::min(h, s3->Height() - top);
        uint8_t* first = bits.bits + static_cast<ptrdiff_t>(top) * bits.pitch;
        g_ScreenLayout[kLayPitch3D] = bits.pitch;
        SetRenderViewport(0, top, ww, wh, bits.pitch, s3->Height(), bits.bits, g_ViewWindowLayout);
        // The hardware path draws the scene on the device; the window keeps the key colour
        // where the page is to show the device's picture.
        const bool hardware = g_Hardware3D && v->HardwareDevice();
        if (hardware) {
            for (int32_t y = 0; y < wh; ++y) std::fill_n(first + static_cast<ptrdiff_t>(y) * bits.pitch, ww, CDDView::kHardwareKeyColour);
            v->BeginFrame(HardwareFillColour());
        }
        DrawOutsideView(first, bits.pitch, ww, wh);
        if (hardware) {
            v->EndFrame();
            v->SetHardwareWindow({gfx::Rect{left, top, left + ww, top + wh}, 0, top});
        }
        if (g_pOwnAircraft && g_CockpitShown && !g_MapMode && !g_LookingAway) DrawSoftwareSights(*g_pOwnAircraft, first, bits.pitch, ww, wh);
        // The view's shake: the top rows of the window are blanked.
        const int32_t delta = std::min(v->GetVDelta(), wh);
        for (int32_t y = 0; y < delta; ++y) std::fill_n(first + static_cast<ptrdiff_t>(y) * bits.pitch, ww, uint8_t(0));
        v->ReleaseBits(kSurface3D);
        // The map's waypoint labels.
        if (g_ViewState.mapView) DrawRouteMarkerLabels();
        // The player labels over the outside view, under the cockpit art.
        DrawPlayerLabels(g_pOwnAircraft ? g_pOwnAircraft->country : 0, g_FrameTagFilter);
    }
    // The tag boxes whose aircraft left the tags.
    EraseFreedTags();
    // The cockpit art of the view direction over the outside view.
    if (!ComposeCockpitArt(v)) return false;
    // The hardware sun's glow of the next frame stays away where the cockpit art covers it.
    if (g_Hardware3D && v->HardwareDevice()) UpdateSunCover(v, top, w, h);
    // The dash and its gauges around the small window.
    if (!ComposeDash()) return false;
    // Or the help image instead of both.
    if (!ComposeHelpImage(v)) return false;
    // The information boxes beside the labels, over the art.
    DrawLabelInfoBoxes();
    const gfx::Rect src{0, 0, w, top + h};
    const gfx::Rect dst{left, 0, left + w, top + h};
    if (v->SafeMode()) v->QueueBlt(dst, src, kSurface3D, CDDView::kBltCopy);
    else if (!v->BltSurface(kSurface3D, 0, &src, &dst, 0, CDDView::kBltCopy)) return false;
    // The full-screen window covers the message area: its lines, when shown, are drawn over
    // every frame.
    if (g_RedrawMessageLines || (full && g_TextForced)) {
        DrawMessageLines();
        g_RedrawMessageLines = 0;
    }
    v->PresentWorldFrame();
    return true;
}

void ResetFrameMeasurement() {
    g_lastMeasureTick = 0;
    g_framesSinceMeasure = 0;
    g_MeasuredFrameRate = 0;
    g_measureStarted = false;
}

bool MeasureAndAdaptDetail(uint32_t tick) {
    if (!g_measureStarted) {
        g_measureStarted = true;
        g_lastMeasureTick = tick;
    }
    bool changed = false;
    if (tick >= g_lastMeasureTick + 60) {
        uint32_t rate = static_cast<uint32_t>(g_framesSinceMeasure) * 100u * 60u / (tick - g_lastMeasureTick);
        g_lastMeasureTick = tick;
        g_framesSinceMeasure = 0;
        uint32_t num = 1, den = 1;
        GetTimeRatio(&num, &den);
        if (den != 0) rate = static_cast<uint32_t>(rate * (static_cast<double>(num) / den));
        g_MeasuredFrameRate = static_cast<int32_t>(rate);
        if (g_MinFPS > 100 && !g_3DViewSuspended && !g_HelpImageShown) {
            const double r = rate / ((g_MinFPS - 100) * 100.0);
            if (r < 0.9) {
                const uint32_t hold = static_cast<uint32_t>(static_cast<int32_t>(r * 300));
                if (g_DetailLevel < 4 && g_lastDetailChange + hold < tick) {
                    ++g_DetailLevel;
                    g_lastDetailChange = tick;
                    changed = true;
                }
            } else if (r > 1.1) {
                if (g_lastDetailChange == 0xFFFFFFFFu) g_lastDetailChange = tick;
                const uint32_t hold = static_cast<uint32_t>(static_cast<int32_t>((2.0 - r) * 300));
                if (g_DetailLevel > g_DetailFloor && g_lastDetailChange + hold < tick) {
                    --g_DetailLevel;
                    g_lastDetailChange = tick;
                    changed = true;
                }
            }
            if (changed) SetDetailLevel(g_DetailLevel);
        }
    }
    ++g_framesSinceMeasure;
    return changed;
}

void SetDetailLevel(int32_t level) {
    g_DetailLevel = std::clamp(level, 0, 4);
    g_ShapeDetail = kShapeDetailByLevel[g_DetailLevel];
    SetViewDistances(g_DetailLevel);
}

void SayAtNextFrame(const std::string& text) { g_frameNote = text; }

void DrawFlightFrame() {
    if (!g_frameNote.empty() && MessageAreaActive()) {
        AddMessageLineText(g_frameNote.c_str(), 1);
        g_frameNote.clear();
    }
    UpdateRemoteAircraft();
    const uint32_t tick = UpdateGameClock();
    if (g_pCurAircraft == g_pOwnAircraft) {
        MeasureAndAdaptDetail(tick);
        DrawFrameRateReadout(g_MeasuredFrameRate);
    }
    if (!g_PaletteGiven) {
        vewSetPalette(g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette());
        g_PaletteGiven = 1;
    }
    if (!g_3DViewSuspended) {
        // The camera looks from the flown aircraft (the view window's centre column).
        if (g_pOwnAircraft) SetupFlightCamera(g_ScreenLayout[kLayWindowWidth] / 2);
        // The map view shows the mission's routes (waypoint labels as the detail level says).
        if (g_ViewState.mapView)
            UpdateFlightRouteMarkers((g_DetailFlags[size_t(std::clamp(g_DetailLevel, 0, 4))] & 0x20000) != 0);
        ComposeFlightFrame();
        StepPingFlash(tick);
        DrawCockpitReadouts();
    } else if (g_pFlightView) {
        if (g_RedrawMessageLines) {
            DrawMessageLines();
            g_RedrawMessageLines = 0;
        }
        if (g_pFlightView->SafeMode()) g_pFlightView->BltBatch();
        g_pFlightView->PresentPage();
    }
}
