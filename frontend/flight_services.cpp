#include "frontend/flight_services.h"
#include "frontend/film_doc.h"

#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "controls/key_bindings.h"
#include "controls/macros.h"
#include "controls/keyboard.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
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
#include "flight/flight_scene.h"
#include "flight/flight_sound.h"
#include "flight/mission_flight.h"
#include "gamesound/flight_sound.h"
#include "gamesound/sound_entries.h"
#include "flight/theater_hooks.h"
#include "films/film_flight.h"
#include "films/film_format.h"
#include "frontend/flying_view.h"
#include "frontend/h2h_flight.h"
#include "frontend/h2h_link.h"
#include "flight/stream_weapon_hooks.h"
#include "frontend/main_airfield.h"
#include "frontend/sound_manager.h"
#include "frontend/status_window.h"
#include "frontend/offline_front.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "missions/mission_world.h"
#include "platform/base/files.h"
#include "platform/base/mmtime.h"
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
#include "render/aircraft_tags.h"
#include "render/view_setup.h"
#include "screen/blackout.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/target_info.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/flight_readouts.h"
#include "screen/frame_readouts.h"
#include "screen/help_image.h"
#include "screen/outcome_flash.h"
#include "screen/flight_strings.h"
#include "screen/fly_mouse.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "screen/view_cycling.h"
#include "films/film_recorder.h"
#include "net/pkt_stream.h"
#include "world/theater.h"

int32_t g_flightOutcome = 0;

// The cockpit art and the dash of the own vehicle at a station, the dash painted into its
// surface when the flight screen is up.
static void LoadOwnCockpit(int type, int station) {
    g_PlayerStation = station;
    g_ArtHorizonOn = g_User.GetArtHorz() ? 1 : 0;  // the dash's horizon instead of the stick box
    ReadCockpitArt(type, 0);
    LoadDash(type, station, g_FlightWindowSize);
    if (g_pFlightView && g_pFlightView->Started()) DrawDashImage();
}

namespace {

constexpr int kMissingTheaterText = 6001;  // "The following terrain file(s) were not found ..."
constexpr int kFileNotFoundText = 5245;    // "File %1 not found."
constexpr int kTabScan = 15;               // the key that shows the second set of readouts

// The tick the own aircraft was last hit (-1: not in this flight), for the force feedback.
int64_t g_lastOwnHitTick = -1;

// The flight model's hooks of the program: the weapons, the loaded theater (airfields, sites,
// object types, terrain probes), the scene's smoke puffs and debris, and an aircraft's end
// going to the flight, the moving parts of the own aircraft and the other players'. The computer
// pilots' programs are compiled from the support directory the first time the flight records
// are loaded.
using ProgramFlightHooksBase = WithScenePartAnimations<WithSceneEffects<WithTheater<WithWeapons<FlightRunHooks>>>>;
class ProgramFlightHooks : public ProgramFlightHooksBase {
public:
    ProgramFlightHooks(FlightRun& run, bool* programsLoaded, FlightCommands* commands)
        : ProgramFlightHooksBase(run), programsLoaded_(programsLoaded), commands_(commands) {}
    void LoadPilotPrograms() override {
        if (*programsLoaded_) return;
        *programsLoaded_ = LoadDriverPrograms();
    }

    // The mouse and the joystick fly the own aircraft.
    void ReadMouseFlightControls(Aircraft& a) override {
        // In a gun station the mouse aims the turret at the speeds its aim asks for (the
        // second station of type 30 turns at half speed, as by the keys).
        const int32_t rate = a.type == 30 && a.crewStation == 1 ? 3 : 6;
        ::ReadMouseFlightControls(a, g_gameTick, false, rate);
        if (a.crewStation != 0 && a.turretKeys != 0) {
            g_turretTravRate = std::max<int32_t>(g_MouseTurretAim.traverseSpeed, 1);
            g_turretElevRate = std::max<int32_t>(g_MouseTurretAim.elevationSpeed, 1);
        }
    }

    void ReadFlightJoystick(Aircraft& a) override { TheGameJoystick().ReadFlight(a); }
    bool ReadThrottleAxis(int32_t* reading, int32_t* idle, int32_t* range) override {
        return TheGameJoystick().ReadThrottle(reading, idle, range);
    }

    // The own aircraft's jolts go to the force-feedback stick.
    void Force(ForceEffect effect) override {
        switch (effect) {
            case ForceEffect::Hit:
                g_lastOwnHitTick = static_cast<int64_t>(g_gameTick);
                FF_Hit(180 + static_cast<int>(forceRandom_() % 90) - 45);
                break;
            case ForceEffect::Touchdown:
                if (g_pOwnAircraft) FF_Touchdown(TouchdownJoltOf(*g_pOwnAircraft, false));
                break;
            case ForceEffect::GearLock: FF_GearLock(); break;
            case ForceEffect::BombAway: FF_BombAway(); break;
            case ForceEffect::GunFire: FF_GunFire(); break;
        }
    }

    // The own aircraft's gunfire and the sounds a film keeps go into a film being recorded.
    void PlaySound(FlightSound sound, int arg) override {
        if (sound == FlightSound::Guns) put_film_gunfire();
        else if (const int event = FilmSoundEventOf(sound)) put_film_state(kFilmSound, static_cast<int16_t>(event));
        FlightRunHooks::PlaySound(sound, arg);
    }

    // A film being recorded keeps the flight's state changes (the gauges among them).
    bool FilmRecording() override { return g_Film.recording; }
    void FilmState(int kind, int value) override { put_film_state(kind, static_cast<int16_t>(value)); }

    // The cockpit: the gauges of the dash, the art and dash of the own type, the blackout.
    void UpdateGauge(int gauge, int /*value*/) override { ::UpdateGauge(gauge); }
    // The medium window's margins carry the numeric readouts (the layout is the cockpit
    // mode: 2 draws them); Tab held shows the second set.
    int CockpitMode() override { return g_ViewWindowLayout; }
    bool ReadoutKeyHeld() override { return FlightKeys().KeyHeld(kTabScan); }
    void ShowReadout(HudReadout readout, int value) override {
        switch (readout) {
        case HudReadout::Altitude: ShowAltitudeReadout(value); break;
        case HudReadout::Speed: ShowSpeedReadout(value); break;
        case HudReadout::Heading: ShowHeadingReadout(value); break;
        case HudReadout::GLoad: ShowGForceReadout(value); break;
        case HudReadout::Fuel: ShowFuelReadout(value); break;
        case HudReadout::Ammunition: ShowAmmoReadout(value); break;
        case HudReadout::Throttle: ShowThrottleReadout(value); break;
        case HudReadout::Climb: ShowClimbReadout(value); break;
        }
    }
    // The autopilot lamp (gauge 20) shows the autopilot's new state.
    void UpdateAutopilotLamp(int /*on*/) override { ::UpdateGauge(20); }
    void SetupCockpitGauges() override {
        if (g_pOwnAircraft) ::SetupCockpitGauges(*g_pOwnAircraft, g_curStation, false);
    }
    void LoadCockpitArt(int type, int station) override { LoadOwnCockpit(type, station); }
    // A new own aircraft leaves the last one's turret keys, bombsight view and help picture.
    void ResetPlayerView() override {
        if (commands_) commands_->ClearFlightCommandState();
    }
    void ResetBlackout() override { ::ResetBlackout(); }
    void UpdateBlackout(Aircraft& a, int n) override {
        UpdateControlHold(a.stickRoll, a.stickPitch);
        ::UpdateBlackout(a.gLoad, a.stickRoll, a.stickPitch, n, g_gameTick);
        g_controlHold = g_ControlHold;
        g_heldStickRoll = g_HeldStickX;
        g_heldStickPitch = g_HeldStickY;
    }

    // An aircraft blown up in the air (broken up or shot down) flashes the screen.
    void EndAircraftFlight(Aircraft& a, int reason) override {
        if (reason == kOutcomeRipped || reason == kOutcomeShotDown) g_PingFlashRequest = 1;
        // The own aircraft's crash buffets the stick until the forces go off.
        if (a.slot == 0 && (reason == kOutcomeCrashed || reason == kOutcomeCrashed9 || reason == kOutcomeCrashed10))
            FF_Crash();
        WithTheater<WithWeapons<FlightRunHooks>>::EndAircraftFlight(a, reason);
    }

private:
    std::minstd_rand forceRandom_{1};
    bool* programsLoaded_;
    FlightCommands* commands_;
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

// The weapons' scoring of bombs and targets goes to the mission's tallies; their explosions
// and hits on ground objects to the scene; a bomb released offline into the film recorded.
class ProgramWeaponHooks : public WithSceneWeaponEffects<WithPilotScoring<WeaponHooks>> {
public:
    void FilmBomb(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t vspeed, int32_t heading, int32_t release,
                  int32_t explode) override {
        put_film_bomb(x, y, z, speed, vspeed, heading, static_cast<uint32_t>(release), static_cast<uint32_t>(explode));
    }
    // The bomb camera through the flight's commands, which re-select the view with it.
    void SetBombCamera(bool on, int start) override {
        if (commands) commands->SetBombCamera(on, start);
        else WeaponHooks::SetBombCamera(on, start);
    }
    FlightCommands* commands = nullptr;
};

// The program's weapon hooks of a flight, with the flight's commands.
template <class Hooks, class... Args>
std::unique_ptr<WeaponHooks> MakeWeaponHooks(FlightCommands* commands, Args&... args) {
    auto hooks = std::make_unique<Hooks>(args...);
    hooks->commands = commands;
    return hooks;
}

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

// Text the flight took but did not read goes back before what still waits.
void ReturnHostInput(const char* text, size_t n) {
    const size_t waiting = static_cast<size_t>(std::max(g_HostInputLength, 0));
    const size_t take = std::min(n, static_cast<size_t>(kHostInputSize) - std::min(waiting, static_cast<size_t>(kHostInputSize)));
    std::memmove(g_HostInput + take, g_HostInput, waiting);
    std::memcpy(g_HostInput, text, take);
    g_HostInputLength = static_cast<int32_t>(waiting + take);
    g_HostInput[g_HostInputLength] = 0;
    g_HostInputPtr = g_HostInput;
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

int FlightMissionVariation(const MissionCore& core, int handedOver) {
    if (handedOver <= 0 || handedOver >= core.variationCount || core.groupCount < 1) return 0;
    const GroupPlan* plan = const_cast<MissionCore&>(core).Plan(core.playerGroup, handedOver);
    return plan && plan->planeCount > 0 ? handedOver : 0;
}

// ---- services ----

GameFlightServices::GameFlightServices() {
    // Resetting the player slots clears the weapons' target tables and the flight screen's
    // tag boxes.
    PlayerSlotHooks slots;
    slots.clearTargetTables = ClearTargetTables;
    slots.eraseTagSlot = EraseTagBox;
    SetPlayerSlotHooks(slots);
    InstallMessageArea();
    InstallSceneHooks();
    // The flight screen's keys: help and screenshot are flight actions, ESC ends the flight.
    FlyingViewActions actions;
    actions.flightAction = [this](int action) {
        if (commands_ && run_ && run_->Running()) commands_->DoFlightAction(0, 0, action);
    };
    actions.endFlight = [this] {
        // ESC ends a film as the record key does, whatever its key ring lets through.
        if (auto* film = dynamic_cast<CFilmDoc*>(g_pCurrentDoc); film && g_filmPlayback) {
            film->player().ended = true;
            return;
        }
        if (!run_ || !run_->Running()) return;
        SelectAircraftSlot(0);
        run_->EndAircraftFlight(kOutcomeLeft);
    };
    // F9: offline with a mission, in the outside view, the next friendly aircraft in range.
    actions.nextPlane = [this] {
        // In a film whose controls are released: following the recorded aircraft; otherwise,
        // in the outside view, the next plane in range as in a flight.
        if (auto* film = dynamic_cast<CFilmDoc*>(g_pCurrentDoc); film && g_filmPlayback) {
            if (film->commands().film.taken)
                film->commands().DoFlightAction(0, 0, 65);
            else if (film->commands().view.externalView)
                ViewNextPlaneInRange();
            return;
        }
        if (run_ && run_->Running() && run_->Modes().offline && mission_ && commands_ && commands_->view.externalView)
            ViewNextPlaneInRange();
    };
    SetFlyingViewActions(actions);
    SetViewedPlaneNamer([](int slot) {
        char id[kPdirCpidTextSize] = {};
        PDIR_GetCPID(static_cast<int16_t>(slot + 1), id);
        return std::string(id);
    });
}

GameFlightServices::~GameFlightServices() {
    SetFlyingViewActions({});
    if (filmSource_) set_film_flight_source(nullptr);
    SetViewedPlaneNamer(nullptr);
    RemoveSceneHooks();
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
    g_FullTextSetting = g_User.GetFullText() ? 1 : 0;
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

    BeginFlightScene();
    hooks_ = std::make_unique<ProgramFlightHooks>(run, &programsLoaded_, &commands);
    SetFlightHooks(hooks_.get());
    g_PktLineTaken = RecordTakenLineInFilm;
    InstallBlackoutHooks();
    weaponHooks_ = MakeWeaponHooks<ProgramWeaponHooks>(commands_);
    SetWeaponHooks(weaponHooks_.get());
    if (!LoadFlightRecords()) return;
    if (run.Modes().headToHead) {
        EnterHeadToHeadFlight(run, commands, now);
        return;
    }
    if (!run.Modes().local) {
        EnterOnlineFlight(run, commands, now);
        return;
    }

    // A check ride from the reference room flies without a mission.
    if (const std::string checkRide = TakeCheckRide(); !checkRide.empty()) {
        EnterCheckRide(run, commands, checkRide, now);
        return;
    }

    // The mission, from the mission directory.
    const bool briefed = !g_BriefedFlightFile.empty();
    const int briefedVariation = std::exchange(g_BriefedFlightVariation, 0);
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
    // The mission's theater, from the support directory, loaded behind "Loading Terrain...".
    std::optional<StatusWindowScope> loading(std::in_place, 6004);
    const std::string stem = TheaterStem(core.theater);
    const std::string odt = stem + ".odt";
    if (stem.empty() || ODT_Load(odt.c_str(), 0) != 1) {
        Fail(LoadString(kMissingTheaterText) + (stem.empty() ? "(theater " + std::to_string(core.theater) + ")" : odt));
        return;
    }
    theaterLoaded_ = true;
    // The theater's terrain beside its object data.
    if (std::string error; !LoadSceneTerrain(FlightTerrainFileFor(odt), &error)) {
        Fail(error);
        return;
    }
    loading.reset();
    filmSource_ = std::make_unique<FilmAircraftSource>(FilmTheaterInfo{stem + ".btf", {0, 0}, odt, {0, 0}});
    set_film_flight_source(filmSource_.get());
    core.currentVariation = briefed ? FlightMissionVariation(core, briefedVariation) : 0;
    // A campaign flight: its planes fly under the call signs its crew roster knows them by.
    if (briefed && g_pCrewRoster) {
        CMissionCrewSource source(*mission);
        g_pCrewRoster->StoreCallSigns(source);
    }
    const GroupPlan* plan = core.groupCount > 0 ? core.Plan(core.playerGroup, core.currentVariation) : nullptr;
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
    // The joystick: the user's models and calibration; its buttons and view switches run
    // flight commands like keys.
    TheGameJoystick().StartFlight(g_User, [this](int key, int action) {
        if (commands_ && run_ && run_->Running()) commands_->DoFlightAction(0, key, action);
    });
    // The stick's filter is reset: the forces go on.
    g_lastOwnHitTick = -1;
    FF_EnableForces(true);
}

void GameFlightServices::EnterCheckRide(FlightRun& run, FlightCommands& commands, const std::string& objectFile,
                                        uint32_t now) {
    // The theater the reference room chose, from the support directory.
    if (ODT_Load(objectFile.c_str(), 0) != 1) {
        Fail(LoadString(kMissingTheaterText) + objectFile);
        return;
    }
    theaterLoaded_ = true;
    // The ride flies over the theater's terrain, as a mission does.
    if (std::string error; !LoadSceneTerrain(FlightTerrainFileFor(objectFile), &error)) {
        Fail(error);
        return;
    }
    filmSource_ = std::make_unique<FilmAircraftSource>(FilmTheaterInfo{TakeoffTerrainFile(objectFile), {0, 0}, objectFile, {0, 0}});
    set_film_flight_source(filmSource_.get());
    // No mission: a mission a briefing left loaded is not this flight's.
    g_pMission = nullptr;
    g_pMissionCore = nullptr;
    // The user's plane, side and loads; the flight's settings come back after it.
    const int type = std::clamp<int>(g_User.GetPlane(), 0, kPlaneTypeTotal - 1);
    g_curPlaneType = static_cast<int16_t>(type);
    g_chosenPlane = g_curPlaneType;
    g_curCountry = g_User.GetCountry();
    g_curStation = 0;
    savedSettings_ = g_flightSettings;
    g_flightSettings.fuelPercent = std::clamp<int>(g_User.GetFuel(), 0, 100);
    g_flightSettings.bombing = 1;
    g_flightSettings.torpedo = g_User.GetTorpedo() != 0 ? 1 : 0;
    g_flightSettings.bombCount = g_User.GetBombLoad();
    g_flightSettings.missionLoaded = 0;
    mission_ = std::make_unique<MissionFlight>(run);
    mission_->sendText = [](const char* text, size_t n) { SendNetworkText(std::string_view(text, n)); };
    mission_->readHost = ReadHostInput;
    run.message = [](const char* text, int kind) { AddMessageLine(text, kind); };
    commands.ownGroupSide = g_curCountry;
    LoadFlightShapes(FlightShapeTypes(run.Modes(), nullptr, type, 0));
    // The own aircraft made on the user's field; a local flight without a mission starts there.
    run.takeoffField = g_User.GetField();
    run.ResetFlightWorld(now);
    StartFlightWeapons(0, now);
    mission_->EnterFlightByMode(now);
    TheGameJoystick().StartFlight(g_User, [this](int key, int action) {
        if (commands_ && run_ && run_->Running()) commands_->DoFlightAction(0, key, action);
    });
}

void GameFlightServices::PollJoystick() { TheGameJoystick().Poll(); }

void GameFlightServices::EnterHeadToHeadFlight(FlightRun& run, FlightCommands& commands, uint32_t now) {
    if (!g_H2HLink.MatchAgreed() || !g_H2HLink.IsOpen()) {
        Fail(kH2HTextSessionLost);
        return;
    }
    const H2HSettings settings = g_H2HLink.AgreedSettings();
    const H2HMatch match = g_H2HLink.AgreedMatch();
    // The theater's head-to-head terrain, from the support directory.
    const std::string stem = H2HTheaterStem(settings.theater);
    const std::string odt = stem + ".odt";
    if (ODT_Load(odt.c_str(), 0) != 1) {
        Fail(LoadString(kMissingTheaterText) + odt);
        return;
    }
    theaterLoaded_ = true;
    filmSource_ = std::make_unique<FilmAircraftSource>(FilmTheaterInfo{stem + ".btf", {0, 0}, odt, {0, 0}});
    set_film_flight_source(filmSource_.get());
    ApplyH2HMatch(settings, match);
    run.EnterFlight(H2HFlightModes(match), now);
    run.message = [](const char* text, int kind) { AddMessageLine(text, kind); };
    commands.offline = run.Modes().offline;
    commands.headToHead = run.Modes().headToHead;
    commands.missionLoaded = false;
    commands.ownGroupSide = g_curCountry;

    // The lines go to the peer (SendNetworkText sends on the head-to-head link) and come
    // from it through the host input; the weapons' records go into the own line.
    mission_ = std::make_unique<MissionFlight>(run);
    mission_->sendText = [](const char* text, size_t n) { SendNetworkText(std::string_view(text, n)); };
    mission_->readHost = ReadHostInput;
    mission_->headToHeadPlayer = static_cast<int16_t>(net::H2HPlayerNumber(g_H2HLink.OwnId()));
    weaponHooks_ = MakeWeaponHooks<WithStreamRecords<ProgramWeaponHooks>>(commands_, *mission_);
    SetWeaponHooks(weaponHooks_.get());
    LoadFlightShapes(FlightShapeTypes(run.Modes(), nullptr, g_curPlaneType, 0));
    StartH2HMatchWorld(run, *mission_, match, now);
}

void GameFlightServices::EnterOnlineFlight(FlightRun& run, FlightCommands& commands, uint32_t now) {
    // The arena's object data stays loaded from the online front end; its terrain is the
    // flight's to load.
    const std::string odt = g_LoadedObjectDataName;
    if (odt.empty()) {
        Fail(LoadString(kMissingTheaterText) + "(arena)");
        return;
    }
    if (std::string error; !LoadSceneTerrain(FlightTerrainFileFor(odt), &error)) {
        Fail(error);
        return;
    }
    sceneTerrainLoaded_ = true;
    // The launch names the plane, or leaves it to the one the player chose.
    const int launched = g_PktStart.selectedPlane;
    const int type = launched >= 0 && launched < kPlaneTypeTotal ? launched
                                                                  : std::clamp<int>(g_User.GetPlane(), 0, kPlaneTypeTotal - 1);
    g_curPlaneType = static_cast<int16_t>(type);
    g_chosenPlane = g_curPlaneType;
    g_curCountry = g_User.GetCountry();
    // A crew member's launch names his crew station in the aircraft he rides in.
    const int stations = static_cast<int>(GetPlaneTypeEntry(type).crewStations.size());
    const int station = g_PktStart.startPositionCode == -2 ? g_PktStart.crewStation : 0;
    g_curStation = static_cast<int16_t>(station > 0 && station < stations ? station : 0);
    // Until the host's state records name the aircraft he rides in, he follows none.
    g_followPlayerSlot = -1;
    g_RiddenAircraft = -1;
    run.message = [](const char* text, int kind) { AddMessageLine(text, kind); };
    commands.ownGroupSide = g_curCountry;
    mission_ = std::make_unique<MissionFlight>(run);
    mission_->sendText = [](const char* text, size_t n) { SendNetworkText(std::string_view(text, n)); };
    mission_->readHost = ReadHostInput;
    mission_->returnHost = ReturnHostInput;
    // The weapons' hits and fire go into the own line for the host to resolve.
    weaponHooks_ = MakeWeaponHooks<WithStreamRecords<ProgramWeaponHooks>>(commands_, *mission_);
    SetWeaponHooks(weaponHooks_.get());
    LoadFlightShapes(FlightShapeTypes(run.Modes(), nullptr, type, 0));
    run.takeoffField = g_PktStart.takeOffField;
    run.ResetFlightWorld(now);
    StartFlightWeapons(0, now);
    mission_->EnterFlightByMode(now);
    TheGameJoystick().StartFlight(g_User, [this](int key, int action) {
        if (commands_ && run_ && run_->Running()) commands_->DoFlightAction(0, key, action);
    });
}

bool GameFlightServices::ReceivePeerMessage(int* sender, std::string* data) {
    if (g_H2HLink.IsOpen() && g_H2HLink.ReceiveFlightMessage(data)) {
        *sender = g_H2HLink.PeerId() != 0 ? static_cast<int>(g_H2HLink.PeerId()) : 1;
        return true;
    }
    // The lines just handed to the host input wait for the flight's pump.
    if (run_ && !run_->Modes().offline && g_HostInputLength > 0) run_->hostDataWaiting = true;
    return false;
}

void GameFlightServices::PeerVoice(const std::string& data) { H2HDeliverVoice(data); }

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
    // Then the forces of the own aircraft, the stick's deflection from the calibrated reading.
    if (g_pOwnAircraft) {
        const int64_t since = g_lastOwnHitTick < 0 ? -1 : static_cast<int64_t>(g_gameTick) - g_lastOwnHitTick;
        const FlightJoystick& j = TheGameJoystick().Reading();
        FF_UpdateForces(*g_pOwnAircraft, since < 0 || since > 120 ? -1 : static_cast<int>(since),
                        j.active ? &j.calibration : nullptr, j.filter.x, j.filter.y);
    }
}

void GameFlightServices::FirstFrameStart(FlightRun& run) {
    if (mission_) mission_->StartFirstFrame(g_gameTick);
    (void)run;
    // The flight sound of the own aircraft's type.
    if (g_pCurAircraft) PrepareFlightSound(g_pCurAircraft->type);
    EnterOwnCockpit();
}

void EnterOwnCockpit() {
    // The cockpit of the own aircraft's type, at the user's art detail and views.
    g_PreferredArtLevel = g_ArtDetailOverride ? g_ArtDetailInUse : g_User.GetArtDetail();
    g_ArtViewsSetting = static_cast<uint32_t>(g_User.GetViews());
    g_FlightWindowSize = std::clamp<int>(g_User.GetFlightWindowType(), 1, 3) - 1;
    g_PlayerStation = 0;
    // The country letters of the dash in the user's country colours.
    for (int i = 0; i < 3; ++i) g_CountryColours[i] = g_User.GetCountryColor(i + 1);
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

void GameFlightServices::StopFlightSounds() {
    GetSound().Panic();
    FF_EnableForces(false);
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
    MacroStop();
    KbdFlightKeysOff();
    TheGameJoystick().StopFlight();
    FF_EnableForces(false);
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
    view->PresentWorldFrame();
}

namespace {
// The outcome flash's clock: wall-clock ticks of 1/60 s since the flash began. The game
// clock, and the millisecond clock a test drives, may stand still at the flight's end, and
// the hold must end all the same.
// The flash's hold counts the program's millisecond clock (the multimedia timer).
uint32_t g_flashStart = 0;
uint32_t FlashTicks() { return static_cast<uint32_t>(uint64_t(timeGetTime() - g_flashStart) * 60 / 1000); }
}  // namespace

bool GameFlightServices::ShowOutcomeFlash(int outcome) {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return false;
    const OutcomeInfo& info = GetOutcomeInfo(outcome);
    g_flashStart = timeGetTime();
    return ::ShowOutcomeFlash(info.tag, info.text, FlashTicks());
}

bool GameFlightServices::AdvanceOutcomeFlash() {
    CFlyingView* view = GetFlyingView();
    UpdateSound();
    if (!view || !view->Started()) return true;
    return ::AdvanceOutcomeFlash(FlashTicks(), [view] { view->PresentPage(); });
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
    ResetHelpImage();
    ResetPingFlash();
    ResetTagSlots();
    g_PingFlashOn = g_User.GetPingFlash();
    // The user's tag bias for the flight's frames.
    g_FrameTagFilter = g_User.GetTagEnemiesOnly() ? 2 : 0;
    ResetFrameMeasurement();
    ResetMouseFlightControls();
    // Clicks and motion made before the flight are not the flight's.
    ReadFlyMouseButtons(0, nullptr);
    ReadFlyMouseButtons(1, nullptr);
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

void GameFlightServices::UpdateViewPanning() {
    if (!run_ || !run_->Running()) return;
    const Aircraft* viewed = g_viewedAircraft >= 0 && g_viewedAircraft < kAircraftSlots
                                 ? g_aircraft[static_cast<size_t>(g_viewedAircraft)]
                                 : nullptr;
    // A stick that is chosen but does not fly the aircraft pans the view instead of the mouse.
    PanStick stick;
    const StickCalibration c = StickCalibrationOf(g_User);
    if (c.stickType != 0 && TheGameJoystick().DeviceAnswered() && !TheGameJoystick().Active()) {
        const AxisScaling scaling = ComputeAxisScaling(c);
        stick.use = true;
        JoyGetStick(&stick.x, &stick.y);
        stick.centreX = c.centreX, stick.centreY = c.centreY;
        stick.deadX = scaling.deadX, stick.deadY = scaling.deadY;
        stick.distanceButton = JoyButtonsMatch(g_User) != 0;
    }
    // The eye stays outside the viewed aircraft, as the outside view's zoom keeps it.
    ::UpdateViewPanning(viewed ? std::max<int32_t>(5, viewed->shapeRadius * 4 / 312 / 2) : 5, g_gameTick, stick);
}

bool GameFlightServices::OwnCockpitView() {
    return commands_ && !commands_->view.externalView && !commands_->view.mapView && g_viewedAircraft == 0;
}

void GameFlightServices::DrawFrame() {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    // F1 asks the flight for its help image; the screen shows or hides it.
    if (commands_) FollowHelpImageRequest(&commands_->view.helpImage);
    // The aircraft tags are drawn at the places of the layout shown; in the medium window a
    // held Tab names who flies each tagged aircraft instead of its range.
    InstallTagListScreen();
    g_TagListScreen.tabHeld = GetAsyncKeyState(VK_TAB) < 0;
    DrawFlightFrame();
}

int GameFlightServices::MaxShake() {
    CFlyingView* view = GetFlyingView();
    return view && view->Started() ? view->MaxVDelta() : 0;
}

bool GameFlightServices::BlackedOut() { return g_ControlHold == 1; }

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
        // Colour codes with bit 0x10 name a text colour; the others draw in white (15, the top
        // of the flight palette's grey ramp).
        vewDrawText(x, y, text, (colour & 0x10) ? (colour & 15) : 15, 0);
    });
    SetMessageContextSource([] {
        MessageContext c;
        const FlightRun* run = g_flightRun;
        c.active = (run && run->Running()) || g_filmPlayback != 0;
        c.offlineFlight = run && run->Modes().offline && !g_filmPlayback;
        c.currentIsOwn = g_pCurAircraft == g_pOwnAircraft;
        c.currentOnOwnSide = g_pCurAircraft && g_pOwnAircraft && g_pCurAircraft->country == g_pOwnAircraft->country;
        char id[kPdirCpidTextSize] = {};
        if (g_pCurAircraft) PDIR_GetCPID(static_cast<int16_t>(GetCurrentPlaneSlot() + 1), id);
        c.senderId = id;
        c.recordingFilm = g_Film.recording;
        return c;
    });
    SetMessageFilmWriter([](const std::string& text) { put_film_text(text); });
}

// ---- the scene ----

namespace {

void ProgramScenePlaySound(const char* name) { PlaySceneContactSound(name); }

// The viewed aircraft ran into scenery: a building (kind 3) or the ground's objects (4) end
// the flight of the own aircraft when it is the one flown.
void ProgramSceneCollision(int32_t, int32_t, int32_t, int32_t, int32_t kind) {
    FlightRun* run = g_flightRun;
    if (!run || !run->Running() || !g_pCurAircraft || g_pCurAircraft != g_pOwnAircraft) return;
    run->EndAircraftFlight(kind == 3 ? kOutcomeHitBuilding : kOutcomeCrashed);
}

void ProgramSceneMessageLine(const char* text) {
    if (text) AddMessageLineText(text, 0);
}

}  // namespace

bool PlaySceneContactSound(const char* name) {
    if (!name) return false;
    const std::string_view n(name);
    if (n == "RSHR") SRS_PlayRSHR();
    else if (n == "RFEN") SRS_PlayRFEN();
    else if (n == "RLMB") SRS_PlayRLMB();
    else if (n == "BAAA") SRS_PlayBAAA();
    else return false;
    return true;
}

SceneHooks ProgramSceneHooks() {
    SceneHooks h;
    h.aircraftRecord = FlightAircraftRecord;
    h.playSound = ProgramScenePlaySound;
    h.collision = ProgramSceneCollision;
    h.objectType = ODT_GetObjectType;
    h.messageLine = ProgramSceneMessageLine;
    return h;
}

void BeginFlightScene() {
    // Fresh for each flight or film: the cockpit art of the last flight changed the
    // palette's entries 16..31.
    g_ScreenPalette = DefaultFlightPalette();
    g_PaletteGiven = 0;
    InstallSupportFileOpener();
}

bool LoadSceneTerrain(const std::string& terrainFile, std::string* error) {
    std::FILE* f = terrainFile.empty() ? nullptr : OpenWorldDataFile(terrainFile, "rb");
    if (!f) {
        FreeFlightTerrain();  // not the terrain of an earlier theater either
        return true;
    }
    std::fclose(f);
    return LoadFlightTerrain(terrainFile, error);
}

void InstallSceneHooks() { SetSceneHooks(ProgramSceneHooks()); }

void RemoveSceneHooks() { SetSceneHooks({}); }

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
    if (savedSettings_) {
        g_flightSettings = *savedSettings_;
        savedSettings_.reset();
    }
    if (theaterLoaded_) {
        FreeFlightTerrain();
        ODT_Free();
        theaterLoaded_ = false;
    }
    if (sceneTerrainLoaded_) {
        FreeFlightTerrain();
        sceneTerrainLoaded_ = false;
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
