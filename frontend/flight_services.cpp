#include "frontend/flight_services.h"

#include "controls/key_bindings.h"
#include "controls/keyboard.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/message_format.h"
#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "world/world_files.h"
#include "world/world_objects.h"
#include "flight/flight_sound.h"
#include "flight/mission_flight.h"
#include "gamesound/flight_sound.h"
#include "gamesound/sound_entries.h"
#include "flight/theater_hooks.h"
#include "frontend/briefing_room.h"
#include "films/film_flight.h"
#include "films/film_format.h"
#include "frontend/flying_view.h"
#include "frontend/main_airfield.h"
#include "frontend/sound_manager.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "aircraft/aircraft_types.h"
#include "pilots/ai_group.h"
#include "pilots/driver_check.h"
#include "pilots/driver_program.h"
#include "pilots/scenario_scores.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"
#include "sim/weapons/weapons.h"
#include "net/player_directory.h"
#include "screen/blackout.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/flight_strings.h"
#include "screen/fly_mouse.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "screen/view_cycling.h"
#include "films/film_recorder.h"
#include "net/pkt_stream.h"

int32_t g_flightOutcome = 0;

// The cockpit art and the dash of the own vehicle at a station, the dash painted into its
// surface when the flight screen is up.
static void LoadOwnCockpit(int type, int station) {
    g_PlayerStation = station;
    ReadCockpitArt(type, 0);
    LoadDash(type, station, g_FlightWindowSize);
    if (g_pFlightView && g_pFlightView->Started()) DrawDashImage();
}

namespace {

constexpr int kMissingTheaterText = 6001;  // "The following terrain file(s) were not found ..."
constexpr int kFileNotFoundText = 5245;    // "File %1 not found."

// The flight model's hooks of the program: the weapons, the loaded theater (airfields, sites,
// object types, terrain probes), and an aircraft's end going to the flight. The computer
// pilots' programs are compiled from the support directory the first time the flight records
// are loaded.
class ProgramFlightHooks : public WithTheater<WithWeapons<FlightRunHooks>> {
public:
    ProgramFlightHooks(FlightRun& run, bool* programsLoaded)
        : WithTheater<WithWeapons<FlightRunHooks>>(run), programsLoaded_(programsLoaded) {}
    void LoadPilotPrograms() override {
        if (*programsLoaded_) return;
        *programsLoaded_ = LoadDriverPrograms();
    }

    // The mouse flies the own aircraft (the joystick's reading comes with the controls).
    void ReadMouseFlightControls(Aircraft& a) override { ::ReadMouseFlightControls(a, g_gameTick, false); }

    // The own aircraft's gunfire and the sounds a film keeps go into a film being recorded.
    void PlaySound(FlightSound sound, int arg) override {
        if (sound == FlightSound::Guns) put_film_gunfire();
        else if (const int event = FilmSoundEventOf(sound)) put_film_state(kFilmSound, static_cast<int16_t>(event));
        FlightRunHooks::PlaySound(sound, arg);
    }

    // The cockpit: the gauges of the dash, the art and dash of the own type, the blackout.
    void UpdateGauge(int gauge, int /*value*/) override { ::UpdateGauge(gauge); }
    void SetupCockpitGauges() override {
        if (g_pOwnAircraft) ::SetupCockpitGauges(*g_pOwnAircraft, g_curStation, false);
    }
    void LoadCockpitArt(int type, int station) override { LoadOwnCockpit(type, station); }
    void ResetBlackout() override { ::ResetBlackout(); }
    void UpdateBlackout(Aircraft& a, int n) override {
        UpdateControlHold(a.stickRoll, a.stickPitch);
        ::UpdateBlackout(a.gLoad, a.stickRoll, a.stickPitch, n, g_gameTick);
        g_controlHold = g_ControlHold;
        g_heldStickRoll = g_HeldStickX;
        g_heldStickPitch = g_HeldStickY;
    }

private:
    bool* programsLoaded_;
};

// The master volume the player set, given back when the pilot wakes from a blackout.
int g_flightUserVolume = 127;

// The blackout's fades on the flight screen, its sound and its film texts.
void InstallBlackoutHooks() {
    g_flightUserVolume = GetSound().GetMasterVolume();
    BlackoutHooks h = ScreenBlackoutHooks();
    h.setVolume = [](int volume) { GetSound().SetMasterVolume(volume); };
    h.userVolume = [] { return g_flightUserVolume; };
    h.filmText = [](const char* text) {
        if (g_Film.recording) put_film_text(text);
    };
    h.random7 = [] { return static_cast<int>(GameRandom(7)); };
    SetBlackoutHooks(h);
}

// The weapons' scoring of bombs and targets goes to the mission's tallies.
class ProgramWeaponHooks : public WithPilotScoring<WeaponHooks> {};

// Theater and pilot files are read from the support directory; what the pilots' compiler
// writes goes into the temporary directory.
void InstallSupportFileOpener() {
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        const bool writing = std::strchr(mode, 'w') || std::strchr(mode, 'a');
        return FOpenDataFile(writing ? kDirTemp : kDirSupport, name, mode, nullptr);
    });
}

// Up to n bytes of the host's waiting text, taken from the host input buffer.
size_t ReadHostInput(uint8_t* buf, size_t n) {
    const size_t take = std::min(n, static_cast<size_t>(std::max(g_HostInputLength, 0)));
    if (take == 0) return 0;
    std::memcpy(buf, g_HostInput, take);
    std::memmove(g_HostInput, g_HostInput + take, static_cast<size_t>(g_HostInputLength) - take);
    g_HostInputLength -= static_cast<int32_t>(take);
    g_HostInput[g_HostInputLength] = 0;
    return take;
}

}  // namespace

// ---- keyboard ----

FlightViewKeyboard& FlightKeys() {
    static FlightViewKeyboard keys;
    return keys;
}

void FlightViewKeyboard::OnKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    const int scan = static_cast<int>((lParam >> 16) & 0x7F);
    switch (msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == VK_ESCAPE) escapePressed_ = escapeHeld_ = true;
        if (scan != 0 && g_Keyboard.GetMode() == 0x4000) g_Keyboard.AddKey(static_cast<uint32_t>(scan), 2);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (wParam == VK_ESCAPE) escapeHeld_ = false;
        if (scan != 0 && g_Keyboard.GetMode() == 0x4000) g_Keyboard.AddKey(static_cast<uint32_t>(scan), 1);
        return;
    default:
        // Characters come from the scan codes (KbdProcessKey), not from WM_CHAR.
        return;
    }
}

void FlightViewKeyboard::Flush() {
    KbdFlushQueue();
    KbdResetRing();
    g_KeyState.fill(0);
    g_ModifierKeys = 0;
    g_KeyModifiers = 0;
    escapePressed_ = escapeHeld_ = false;
}

bool FlightViewKeyboard::EscapeDown() {
    const bool down = escapePressed_ || escapeHeld_;
    escapePressed_ = false;
    return down;
}

bool FlightViewKeyboard::KeysPending() { return KbdKeysPending() > 0; }

bool FlightViewKeyboard::NextKey(int* ch, int* scan) {
    uint16_t key = 0;
    *ch = KbdProcessKey(&key);
    *scan = key;
    return true;
}

bool FlightViewKeyboard::KeyHeld(int scan) {
    return scan > 0 && scan < kKeyStateSize && g_KeyState[static_cast<size_t>(scan)] != 0;
}

int FlightViewKeyboard::Modifiers() { return g_KeyModifiers; }

int FlightViewKeyboard::LookupKeyBinding(int scan, int modifiers) {
    bool pilot = true, typing = false;
    if (commands) typing = commands->line.typing;
    if (const Aircraft* own = g_pOwnAircraft) pilot = own->crewStation == 0;
    return ::LookupKeyBinding(static_cast<uint16_t>(scan), static_cast<uint16_t>(modifiers), pilot, typing);
}

void LoadGameKeyBindings() {
    LoadKeyBindings(g_System.GetLanguage(), [](const std::string& name) {
        return FOpenDataFile(kDirSupport, name, "rb", nullptr);
    });
}

// ---- the front end's choice ----

std::string ChosenMissionFile() {
    // A mission briefed in the offline briefing room, handed over by its Fly.
    if (!g_BriefedFlightFile.empty()) return std::exchange(g_BriefedFlightFile, std::string());
    if (g_InstantActionDebrief < 0 || g_InstantActionDebrief > 6) return {};
    return g_InstantActionFiles[g_InstantActionDebrief];
}

// The other aircraft of a film: a received line the stream took goes into the film (one
// every 15 ticks at most) with the reference point its records were read against.
void RecordTakenLineInFilm(const char* line, int32_t length) {
    if (g_Film.recording && film_host_line_due(false))
        put_film_host_records(g_PktStream.refX, g_PktStream.refY, g_PktStream.refZ, line, length);
}

// ---- services ----

GameFlightServices::GameFlightServices() {
    // Resetting the player slots clears the weapons' target tables. The tag lines the slots
    // would erase are drawn by the flight screen, which the program does not have yet.
    PlayerSlotHooks slots;
    slots.clearTargetTables = ClearTargetTables;
    SetPlayerSlotHooks(slots);
    InstallMessageArea();
    // The flight screen's keys: help and screenshot are flight actions, ESC ends the flight.
    FlyingViewActions actions;
    actions.flightAction = [this](int action) {
        if (commands_ && run_ && run_->Running()) commands_->DoFlightAction(0, 0, action);
    };
    actions.endFlight = [this] {
        if (!run_ || !run_->Running()) return;
        SelectAircraftSlot(0);
        run_->EndAircraftFlight(kOutcomeLeft);
    };
    // F9: offline with a mission, in the outside view, the next friendly aircraft in range.
    actions.nextPlane = [this] {
        if (run_ && run_->Running() && run_->Modes().offline && mission_ && commands_ && commands_->view.externalView)
            ViewNextPlaneInRange();
    };
    SetFlyingViewActions(actions);
    SetViewedPlaneNamer([](int slot) {
        char id[64] = {};
        PDIR_GetCPID(static_cast<int16_t>(slot + 1), id);
        return std::string(id);
    });
}

GameFlightServices::~GameFlightServices() {
    SetFlyingViewActions({});
    if (filmSource_) set_film_flight_source(nullptr);
    SetViewedPlaneNamer(nullptr);
    RemoveMessageArea();
    SetPlayerSlotHooks({});
    FreeFlight();
    if (programsLoaded_) {
        FreeDriverPrograms();
        FreeFormations();
    }
    // The flight records go with the program.
    if (recordsLoaded_) {
        FreeAircraftRecords();
        for (PilotData*& p : g_pilotData) {
            delete p;
            p = nullptr;
        }
    }
}

void GameFlightServices::Fail(std::string text) {
    if (enterError_.empty()) enterError_ = std::move(text);
}

void GameFlightServices::ReportEnterFailure() {
    if (!enterError_.empty()) g_ErrorReporter.ReportErrorMessage(enterError_);
}

void GameFlightServices::ClearPerFlightFlags() { FlightKeys().Flush(); }

bool GameFlightServices::LoadFlightRecords() {
    std::string error;
    if (!PlaneCatalogueLoaded() && (LoadBuiltInPlaneCatalogue(&error) != 0 || !PlaneCatalogueLoaded())) {
        Fail("The aircraft catalogue cannot be read. " + error);
        return false;
    }
    ResetFlightModelState();
    ClearErrorState();
    recordsLoaded_ = true;
    LoadFlightData();  // the records, and the pilots' programs the first time
    if (g_StartupStatus != kStatusOk) {
        const std::string detail = programsLoaded_ ? std::string() : DriverLoadError();
        Fail(LoadString(static_cast<uint32_t>(g_StartupMessageId)) + (detail.empty() ? "" : "\n" + detail));
        ClearErrorState();
        return false;
    }
    g_PlayerSlotCount = kOfflinePlayerSlots;
    ResetPlayerSlots();
    return true;
}

void GameFlightServices::EnterFlight(FlightRun& run, FlightCommands& commands) {
    enterError_.clear();
    FreeFlight();
    run_ = &run;
    commands_ = &commands;
    // The flight keys: held commands that repeat, the keyboard on from a clean state.
    for (int c = 1; c < HeldCommands::kCommands; ++c)
        commands.held.repeats[static_cast<size_t>(c)] = FlightCommands::HeldCommandRepeats(c);
    FlightKeys().commands = &commands;
    FlightKeys().Flush();
    KbdFlightKeysOn();
    const uint32_t now = run.clock ? run.clock() : UpdateGameClock();
    // The modes first: a flight that cannot be set up still knows where it goes back to.
    FlightModeInput in;
    in.connected = g_System.IsConnected() != 0;
    in.headToHead = g_HeadToHead != 0;
    in.continuousBattleSetting = g_User.GetContinuousBattle() != 0;
    in.flightOptions = g_User.GetRealityBits();
    run.EnterFlight(in, now);
    commands.offline = run.Modes().offline;
    commands.headToHead = run.Modes().headToHead;
    commands.missionLoaded = false;

    InstallSupportFileOpener();
    hooks_ = std::make_unique<ProgramFlightHooks>(run, &programsLoaded_);
    SetFlightHooks(hooks_.get());
    g_PktLineTaken = RecordTakenLineInFilm;
    InstallBlackoutHooks();
    weaponHooks_ = std::make_unique<ProgramWeaponHooks>();
    SetWeaponHooks(weaponHooks_.get());
    if (!LoadFlightRecords()) return;

    // The mission, from the mission directory.
    const std::string file = ChosenMissionFile();
    std::string path = g_System.GetDir(kDirMissions);
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += file;
    auto mission = std::make_unique<CMission>();
    const std::string host = platform::ToHostPath(path);
    int rc = file.empty() ? -1 : mission->Load(host, 0);
    if (!file.empty() && rc != kMissionOk) rc = mission->Load(host, 1);
    if (rc != kMissionOk) {
        Fail(FormatString1(LoadString(kFileNotFoundText), path));
        return;
    }
    MissionCore& core = *mission->GetCore();
    // The mission's theater, from the support directory.
    const std::string stem = TheaterStem(core.theater);
    const std::string odt = stem + ".odt";
    if (stem.empty() || ODT_Load(odt.c_str(), 0) != 1) {
        Fail(LoadString(kMissingTheaterText) + (stem.empty() ? "(theater " + std::to_string(core.theater) + ")" : odt));
        return;
    }
    theaterLoaded_ = true;
    filmSource_ = std::make_unique<FilmAircraftSource>(FilmTheaterInfo{stem + ".btf", {0, 0}, odt, {0, 0}});
    set_film_flight_source(filmSource_.get());
    core.currentVariation = 0;
    const GroupPlan* plan = core.groupCount > 0 ? core.Plan(core.playerGroup, 0) : nullptr;
    if (!plan || plan->planeCount < 1) {
        Fail("The mission " + path + " has no aircraft for the player.");
        return;
    }
    missionFile_ = std::move(mission);
    g_pMission = missionFile_.get();
    g_pMissionCore = &core;
    missionFile_->ApplyFacilities();
    missionFile_->ApplyHostSettings(g_User.GetReality());
    missionFile_->SetupFlightWorld();

    mission_ = std::make_unique<MissionFlight>(run);
    mission_->sendText = [](const char* text, size_t n) { SendNetworkText(std::string_view(text, n)); };
    mission_->readHost = ReadHostInput;
    in.missionLoaded = true;
    in.continuousBattleSetting = false;  // a flight with a mission is never a continuous battle
    run.EnterFlight(in, now);
    run.message = [](const char* text, int kind) { AddMessageLine(text, kind); };
    commands.missionLoaded = true;

    const int type = std::clamp(plan->planeType, 0, kPlaneTypeTotal - 1);
    LoadFlightShapes(FlightShapeTypes(run.Modes(), &core, type, 0));
    const int side = core.groups[static_cast<size_t>(core.playerGroup)].side;
    g_curPlaneType = static_cast<int16_t>(type);
    g_curCountry = static_cast<int16_t>(side);
    g_curStation = 0;
    g_chosenPlane = static_cast<int16_t>(type);
    commands.ownGroupSide = side;
    commands.groupByName = [](const std::string& name) {
        // The mission of the flight, while there is one.
        const CMission* m = g_pMission;
        const int count = m ? m->GetCore()->groupCount : 0;
        for (int i = 0; i < count; ++i)
            if (m->GetGroupCode(i) == name) return i;
        return -1;
    };
    mission_->StartMissionWorld(plan->baseAirfield, now);
}

void GameFlightServices::ForgetInput() { FlightKeys().Flush(); }

void GameFlightServices::SetCursor(int resource) {
    // The flight's own cursor when the program has it, else the arrow.
    HCURSOR cursor = ::LoadCursor(static_cast<UINT>(resource));
    ::SetCursor(cursor ? cursor : LoadStandardCursor(IDC_ARROW));
}

// Every simulation tick: the other planes heard around the player, the buffeting, and the
// library's pass.
void GameFlightServices::UpdateSound() {
    SRS_UpdateBuffet(g_buffetLevel);
    SRS_UpdateOtherPlanes();
    GetSound().Update();
}

void GameFlightServices::FirstFrameStart(FlightRun& run) {
    if (mission_) mission_->StartFirstFrame(g_gameTick);
    (void)run;
    // The flight sound of the own aircraft's type.
    if (g_pCurAircraft) PrepareFlightSound(g_pCurAircraft->type);
    // The cockpit of the own aircraft's type, at the user's art detail and views.
    g_PreferredArtLevel = g_User.GetArtDetail();
    g_ArtViewsSetting = static_cast<uint32_t>(g_User.GetViews());
    g_FlightWindowSize = std::clamp<int>(g_User.GetFlightWindowType(), 1, 3) - 1;
    g_PlayerStation = 0;
    if (g_pCurAircraft) LoadOwnCockpit(g_pCurAircraft->type, 0);
    if (g_pOwnAircraft) ::SetupCockpitGauges(*g_pOwnAircraft, g_curStation, false);
    InvalidateFlightScreen();
    SelectCockpitArtView();
}

uint32_t GameFlightServices::DigitalVolume() { return static_cast<uint32_t>(GetSound().GetMasterVolume()); }

void GameFlightServices::SetDigitalVolume(uint32_t volume) { GetSound().SetMasterVolume(static_cast<int>(volume)); }

// The flight is over: every sound stops and the flight's files are released.
void GameFlightServices::StopSounds() {
    GetSound().Panic();
    g_Sound.UnloadFiles();
}

void GameFlightServices::ReleaseMouseCapture() { CWnd::ReleaseCapture(); }

int GameFlightServices::DebriefPictureIndex() { return g_debriefPicture; }

bool GameFlightServices::ShowPicture(const std::string& fileName) {
    CFlyingView* view = GetFlyingView();
    return view && view->ShowPicture(fileName);
}

void GameFlightServices::FlightCommand(int command, int release) {
    if (commands_ && run_ && run_->Running()) commands_->HandleFlightKey(command, release);
}

void GameFlightServices::LeaveFlight() {
    KbdFlightKeysOff();
    FlightKeys().commands = nullptr;
    set_film_flight_source(nullptr);
    filmSource_.reset();
    if (run_) g_flightOutcome = run_->outcome;
    if (GetSound().IsSpeechActive() != 0) GetSound().StopVoiceOutput();
    FreeCockpitArt();
    FreeFlight();
}

void GameFlightServices::Shutdown3D() {
    if (CFlyingView* view = GetFlyingView()) {
        view->ClearPicture();
        view->Shutdown3DView();
    }
}

// ---- the flight screen ----

void GameFlightServices::Start3D() {
    CFlyingView* view = GetFlyingView();
    if (!view) return;
    if (!view->Start3D()) return;  // the error state says why; the document reports it
    g_PaletteGiven = 0;
}

void GameFlightServices::FillScreen(int colour) {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    vewFillScreen(colour);
    if (view->SafeMode()) view->BltBatch();
    view->PresentPage();
}

void GameFlightServices::FadeScreenPalette(int percent, bool out) { FadeFlightScreenPalette(percent, out); }

void FadeFlightScreenPalette(int percent, bool out) {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    // Out: from the flight palette toward black; in: from black toward the flight palette.
    const PaletteBuffer& flight = g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette();
    const int toward = out ? 100 - percent : percent;
    PaletteBuffer shown = flight;
    for (int i = 0; i < shown.count; ++i)
        for (int c = 0; c < 3; ++c) shown.rgb[i][c] = static_cast<uint8_t>(flight.rgb[i][c] * toward / 100);
    view->SetDDPaletteEntries(shown);
    view->PresentPage();
    if (!out && percent >= 100) g_PaletteGiven = 0;
}

void GameFlightServices::InitFlightView() {
    BeginFlightScreen();
    ResetFrameMeasurement();
    ResetMouseFlightControls();
    g_FlyMouse.ClearMotion();
    ResetMessageArea();
    g_PaletteGiven = 0;
    if (CFlyingView* view = GetFlyingView()) {
        if (view->Started()) {
            vewFillScreen(0);
            g_FullRedraw = 1;
        }
        view->screenshotDir = platform::ToHostPath(g_System.GetDir(kDirProgram));
    }
}

void GameFlightServices::DrawFrame() {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    DrawFlightFrame();
}

int GameFlightServices::MaxShake() {
    CFlyingView* view = GetFlyingView();
    return view && view->Started() ? view->MaxVDelta() : 0;
}

void GameFlightServices::SetShake(int level, int) {
    if (CFlyingView* view = GetFlyingView()) view->SetVDelta(level);
}

// ---- the message area ----

void InstallMessageArea() {
    RegisterFlightStrings();
    SetAddMessageLineHandler([](const char* text, int kind) { AddMessageLineText(text, kind); });
    SetResetMessageAreaHandler([] {
        ResetMessageRing(MessageGeometryFor(g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayMessageTop],
                                            g_CockpitFont.width, g_CockpitFont.height));
        g_RedrawMessageLines = 1;
    });
    SetMessageLineDrawer([](const std::string& text, int colour, int32_t x, int32_t y) {
        // Colour codes with bit 0x10 name a text colour; the others draw in colour 1.
        vewDrawText(x, y, text, (colour & 0x10) ? (colour & 15) : 1, 0);
    });
    SetMessageContextSource([] {
        MessageContext c;
        const FlightRun* run = g_flightRun;
        c.active = (run && run->Running()) || g_filmPlayback != 0;
        c.offlineFlight = run && run->Modes().offline && !g_filmPlayback;
        c.currentIsOwn = g_pCurAircraft == g_pOwnAircraft;
        c.currentOnOwnSide = g_pCurAircraft && g_pOwnAircraft && g_pCurAircraft->country == g_pOwnAircraft->country;
        char id[64] = {};
        if (g_pCurAircraft) PDIR_GetCPID(static_cast<int16_t>(GetCurrentPlaneSlot() + 1), id);
        c.senderId = id;
        c.recordingFilm = g_Film.recording;
        return c;
    });
    SetMessageFilmWriter([](const std::string& text) { put_film_text(text); });
}

void RemoveMessageArea() {
    SetAddMessageLineHandler(nullptr);
    SetResetMessageAreaHandler(nullptr);
    SetMessageLineDrawer(nullptr);
    SetMessageContextSource(nullptr);
    SetMessageFilmWriter(nullptr);
}

void GameFlightServices::FreeFlight() {
    if (mission_) {
        mission_->LeaveFlight();  // the computer groups
        mission_.reset();
    } else {
        FreeAllAIGroups();
    }
    if (missionFile_) {
        if (g_pMission == missionFile_.get()) {
            g_pMission = nullptr;
            g_pMissionCore = nullptr;
        }
        missionFile_.reset();
    }
    if (theaterLoaded_) {
        ODT_Free();
        theaterLoaded_ = false;
    }
    if (hooks_) {
        SetFlightHooks(nullptr);
        hooks_.reset();
    }
    if (weaponHooks_) {
        SetWeaponHooks(nullptr);
        weaponHooks_.reset();
    }
    run_ = nullptr;
}

bool GameFlightServices::CockpitArtProblem() { return g_CockpitArt.status != 0; }
