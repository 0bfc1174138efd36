#include "frontend/flight_glue.h"

#include <algorithm>

#include "core/game_clock.h"
#include "controls/keyboard.h"
#include "core/user.h"
#include "flight/mission_flight.h"
#include "films/film_format.h"
#include "films/film_recorder.h"
#include "flight/flight_sound.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "mappane/briefing_map.h"
#include "frontend/flying_view.h"
#include "render/camera.h"
#include "screen/cockpit_frame.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/frame_readouts.h"
#include "screen/message_lines.h"
#include "sim/model/aircraft_table.h"
#include "sim/weapons/weapons.h"

void FlightCommandGlue::FilmCameraKey() {
    if (g_Film.recording) {
        pause_film_recording();
    } else if (g_Film.started) {
        start_film_recording();
    } else {
        new_film_name();
        start_film_recording();
    }
}

void FlightCommandGlue::NewFilm() {
    stop_film_recording();
    new_film_name();
    start_film_recording();
}

// The map camera of the flight's map commands: their position is in flight units (an
// aircraft's posX, posY) and their step (a scroll step in the same units) sets the height,
// one step above the ground; the camera counts world units.
int32_t FlightMapScale(int32_t step) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(step) * 256, int64_t(1) << 16, kBriefingMapMaxScale));
}
void FlightMapCamera(int32_t x, int32_t y, int32_t step) {
    ::SetMapCamera(FlightToFineUnits(x), FlightToFineUnits(y), FlightMapScale(step));
}

void FlightCommandGlue::ApplyDetailLevel(int level) {
    if (level >= 0) SetDetailLevel(level);
}

void FlightCommandGlue::SetMapCamera(int32_t x, int32_t y, int32_t step) {
    FlightMapCamera(x, y, step);
    g_ViewState.mapView = 1;
}

void FlightCommandGlue::ToggleShowLongNames() {
    g_User.SetShowLongNames(g_User.GetShowLongNames() ? 0 : 1);
}

void FlightCommandGlue::StepMinFps() {
    const int16_t fps = g_User.GetMinFPS();
    g_User.SetMinFPS(static_cast<int16_t>(fps <= 100 ? fps + 100 : fps - 100));
}

void FlightCommandGlue::ToggleShowSectorLabels() {
    g_User.SetShowSectorLabels(g_User.GetShowSectorLabels() ? 0 : 1);
}

void FlightCommandGlue::SendKindText(int kind, const std::string& text) {
    PktPutKind(kind);
    PktPutString(text.c_str());
}

void FlightCommandGlue::SendKind(int kind, const std::vector<KindField>& fields) {
    PktPutKind(kind);
    for (const KindField& f : fields) {
        if (f.size == 0) PktPutByte(f.value);
        else PktPutNumber(f.size, static_cast<uint32_t>(f.value));
    }
}

void FlightCommandGlue::SelectCrewStation(int index, int base) { PktSelectCrewStation(index, base); }

void FlightCommandGlue::PlaySound(CommandSound sound, int arg) {
    if (const int event = FilmSoundEventOf(sound, arg)) put_film_state(kFilmSound, static_cast<int16_t>(event));
    SoundCommandSeams::PlaySound(sound, arg);
}

void FlightCommandGlue::ApplySquadOrder(const SquadOrder& order) {
    if (mission) mission->ApplySquadOrder(order, g_gameTick);
}

bool FlightCommandGlue::SkyClearOfTargets() { return mission && mission->SkyClearOfTargets(); }

void FlightCommandGlue::BombsReleased() {
    if (mission) mission->BombsReleased();
}

// The cockpit's view direction entry for the commands' view table and direction (the
// bombsight view shows its own art).
int CockpitViewIndexOf(const FlightViewState& v) {
    if (v.bombsightView) return 27;
    const int table = v.viewSet >= 0 && v.viewSet < 3 ? v.viewSet : 0;
    return table * 9 + (v.viewDirection >= 0 && v.viewDirection < 9 ? v.viewDirection : 0);
}

void ApplyFlightView(const FlightViewState& v) {
    // The cockpit follows the view: its art view, shown unless outside or hidden.
    const int index = CockpitViewIndexOf(v);
    const int32_t shown = (!v.externalView && v.panelShown) ? 1 : 0, map = v.mapView ? 1 : 0;
    if (index != g_ViewIndex || shown != g_CockpitShown || map != g_MapMode) {
        g_ViewIndex = index;
        g_CockpitShown = shown;
        g_MapMode = map;
        SelectCockpitArtView();
    }
    // What the screen's readouts show: the frame rate (the typed option f), the zoom of the
    // bombsight and stepped stations, and the gun station's angle.
    g_ShowFrameRate = v.displayFlag ? 1 : 0;
    CockpitReadoutInputs& r = g_CockpitReadoutInputs;
    const Aircraft* own = g_pOwnAircraft;
    r.cockpitView = !v.externalView && !v.mapView && g_viewedAircraft == 0;
    r.bombView = g_bombCameraOn != 0;
    r.bombsightShown = v.bombsightView;
    r.sightingStation = own && own->weaponState.steppedTurret != 0;
    r.zoomLevel = v.bombsightMagnification;
    r.stationAngle = own ? own->stationAzim : 0;
    ViewState& c = g_ViewState;
    if (v.mapView) {
        // The map camera follows the commands' position and step (SetMapCamera also puts the
        // camera's view fields into the map state).
        if (!c.mapView || c.mapCentreX != FlightToFineUnits(v.mapX) || c.mapCentreY != FlightToFineUnits(v.mapY) ||
            c.mapScale != FlightMapScale(v.mapStep))
            FlightMapCamera(v.mapX, v.mapY, v.mapStep);
        c.mapView = 1;
        return;
    }
    c.mapView = 0;
    c.cockpitView = v.externalView ? 0 : 1;
    // The outside camera stands the commands' camera distance behind the aircraft: PgUp and
    // PgDn change it, and a flight starts with its own; the mouse with its right button
    // moves the camera in between.
    static const FlightViewState* appliedTo = nullptr;
    static int32_t appliedDistance = -1;
    if (&v != appliedTo || v.cameraDistance != appliedDistance) {
        c.headBack = static_cast<int16_t>(std::clamp<int32_t>(v.cameraDistance, 1, 32767));
        appliedTo = &v;
        appliedDistance = v.cameraDistance;
    }
    c.bombsightView = v.bombsightView ? 1 : 0;
    c.viewDirection = static_cast<int16_t>(v.viewDirection);
    if (v.viewSet >= 0 && v.viewSet < 3 && g_ViewTables[v.viewSet]) c.viewTable = g_ViewTables[v.viewSet];
    c.bombView = g_bombCameraOn;
    c.bombViewSlot = g_bombCameraRecord;
    c.viewedSlot = g_viewedAircraft;
}

void StartFlightCountdown(int delay, int textNumber) { StartExitCountdown(delay, textNumber); }
void FinishFlightCountdown() { FinishExitCountdown(); }
void CheckFlightCountdown() { CheckExitCountdown(); }
bool FlightGunsSilenced() { return PktGunsLocked(); }

void FlightCommandGlue::SaveScreenshot() {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    view->lastScreenshot = ::SaveScreenshot(*view, view->screenshotDir);
}

void FlightCommandGlue::ScrollMessagesUp() { ::ScrollMessagesUp((g_KeyModifiers & 0x200) != 0); }
void FlightCommandGlue::ScrollMessagesDown() { ::ScrollMessagesDown((g_KeyModifiers & 0x200) != 0); }

void FlightCommandGlue::ShowTypedLine(const std::string& text) { ShowInputLine(text); }
