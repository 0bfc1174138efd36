// The game program's side of a flight document: the flight the offline front end chose
// (the theater the user's settings name and the instant-action mission just picked) set up
// with its computer groups, the mission's and the weapons' layers as the flight's seams,
// the keyboard fed from the flight view's key events, the sound manager, the digital
// volume kept over the flight's set-up, and the post-flight picture in the flight view.
// What needs the flight screen (3D view, cockpit, fades, drawing) does nothing until that
// screen exists.
#pragma once

#include "render/scene_view.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "frontend/flying_doc.h"
#include "sim/model/flight_model.h"
#include "platform/ui/wnd.h"

class CMission;
struct MissionCore;
class MissionFlight;
class FlightHooks;
class FilmFlightSource;
class WeaponHooks;

// The keyboard a flight polls: the key messages of the flight view go to the controls'
// keyboard queue (while the flight keys are on), and the flight reads its events, key
// states, modifiers and key bindings from there. Scan codes are the PC set-1 codes the
// window layer puts in bits 16-23 of a key message.
class FlightViewKeyboard : public FlightKeyboard {
public:
    // WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP or WM_CHAR of the flight view.
    void OnKeyMessage(UINT msg, WPARAM wParam, LPARAM lParam);
    // The queue emptied and every key released.
    void Flush();
    // True when ESC is down or was pressed since the last call.
    bool EscapeDown();

    bool KeysPending() override;
    bool NextKey(int* ch, int* scan) override;
    bool KeyHeld(int scan) override;
    int Modifiers() override;
    int LookupKeyBinding(int scan, int modifiers) override;
    // The flight's commands, for the player's role and the typed line (nullptr outside a
    // flight).
    FlightCommands* commands = nullptr;

private:
    bool escapePressed_ = false;
    bool escapeHeld_ = false;
};

// Loads the key bindings of the user's language from the support folder (under the error
// state: a failure is fatal at start-up).
void LoadGameKeyBindings();

// The flight keyboard of the program.
FlightViewKeyboard& FlightKeys();
// The cockpit art, dash and gauges of the own aircraft's type at the pilot's station, at the
// user's art detail, views and window size (a flight's first frame, a film's start).
void EnterOwnCockpit();

// Installed as the stream's taken-line hook while a flight runs: records a received line
// into the film being recorded (kind 3).
void RecordTakenLineInFilm(const char* line, int32_t length);

// One step of a software fade of the flight screen (the flight and the film documents):
// the screen shows the flight palette at `percent` (in) or 100 - `percent` (out) per cent.
void FadeFlightScreenPalette(int percent, bool out);

// The outcome of the last flight (the offline rooms' debriefing reads it); 0 before any.
extern int32_t g_flightOutcome;

class GameFlightServices : public FlyingDocServices {
public:
    GameFlightServices();
    ~GameFlightServices() override;
    GameFlightServices(const GameFlightServices&) = delete;
    GameFlightServices& operator=(const GameFlightServices&) = delete;

    void ClearPerFlightFlags() override;
    void EnterFlight(FlightRun& run, FlightCommands& commands) override;
    bool EnterFailed() override { return !enterError_.empty(); }
    void ReportEnterFailure() override;
    MissionFlight* FlightMission() override { return mission_.get(); }
    void ForgetInput() override;
    void FlightCommand(int command, int release) override;
    void SetCursor(int resource) override;
    FlightKeyboard* Keyboard() override { return &FlightKeys(); }
    void UpdateSound() override;
    void FirstFrameStart(FlightRun& run) override;
    uint32_t DigitalVolume() override;
    void SetDigitalVolume(uint32_t volume) override;
    void StopSounds() override;
    void StopFlightSounds() override;
    void ReleaseMouseCapture() override;
    bool EscapeDown() override { return FlightKeys().EscapeDown(); }
    bool MissionLoaded() override { return missionFile_ != nullptr; }
    int DebriefPictureIndex() override;
    bool ShowPicture(const std::string& fileName) override;
    void LeaveFlight() override;
    void Shutdown3D() override;

    // ---- the flight screen ----
    void Start3D() override;
    void FillScreen(int colour) override;
    bool ShowOutcomeFlash(int outcome) override;
    bool AdvanceOutcomeFlash() override;
    void FadeScreenPalette(int percent, bool out) override;
    void InitFlightView() override;
    void DrawFrame() override;
    void PausedFrame() override { DrawFrame(); }
    int MaxShake() override;
    void SetShake(int level, int soundLevel) override;
    bool Hardware() override { return FlightScreenCurtain::Hardware(); }  // the flight draws on the OpenGL device
    void SetFadeInProgress(bool) override {}     // the cockpit's fade flag comes with the cockpit
    void SaveViewLayout() override {}    // the layout lives in the flight screen's layout record
    void ClearViewRect() override {}     // the composer draws the whole 3D window every frame
    void SetLightAngles(int, int) override {}  // the renderer's lights come with the scene
    void ResetWorldView() override {}    // the terrain view is rebuilt by the scene
    void LoadSkyTextures() override {}   // sky and sea textures belong to the scene
    void CurtainClose(uint32_t ms) override { curtain_.Close(ms); }
    void CurtainOpen(uint32_t ms) override { curtain_.Open(ms); }
    void CurtainFrame(uint32_t elapsedMs) override { curtain_.Frame(elapsedMs); }
    void UpdateViewPanning() override;
    bool Paused() override { return false; }     // the pause key is the flight commands' own
    bool BlackedOut() override;  // the pilot is unconscious: the controls are held
    bool CockpitArtProblem() override;  // the cockpit art could not be read
    bool OwnCockpitView() override;
    void FreePlayerSlotInstances() override {}   // the 3D engine's world instances come with the scene

    // ---- what other parts of the game do; nothing until they are in the program ----
    void PollJoystick() override;
    void OnlineAirStart() override {}            // online flights start from the online front end
    // Head to head: the peer's in-flight lines and voice from the head-to-head link; a voice
    // message goes to H2HDeliverVoice.
    bool ReceivePeerMessage(int* sender, std::string* data) override;
    void PeerVoice(const std::string& data) override;

    // The reason the last EnterFlight failed ("" when it did not).
    const std::string& EnterError() const { return enterError_; }

private:
    void Fail(std::string text);
    bool LoadFlightRecords();
    // The match agreed in the head-to-head tower, flown with its peer.
    void EnterHeadToHeadFlight(FlightRun& run, FlightCommands& commands, uint32_t now);
    // A flight the host launched: the arena's world as the online front end loaded it, the
    // plane and field of the launch, the lines to and from the host.
    void EnterOnlineFlight(FlightRun& run, FlightCommands& commands, uint32_t now);
    // The check ride the reference room chose: the user's plane from the user's field in the
    // theater of `objectFile`, without a mission.
    void EnterCheckRide(FlightRun& run, FlightCommands& commands, const std::string& objectFile, uint32_t now);
    void FreeFlight();

    std::unique_ptr<FlightHooks> hooks_;
    std::unique_ptr<WeaponHooks> weaponHooks_;
    FlightScreenCurtain curtain_;
    std::unique_ptr<CMission> missionFile_;
    std::unique_ptr<MissionFlight> mission_;
    FlightRun* run_ = nullptr;
    std::string enterError_;
    bool theaterLoaded_ = false;
    bool sceneTerrainLoaded_ = false;  // an online flight's terrain (its object data is the arena's)
    // The flight settings as they were before a check ride set its own (given back after it).
    std::optional<FlightSettings> savedSettings_;
    // What the film recorder reads of this flight (the own aircraft, the theater's names).
    std::unique_ptr<FilmFlightSource> filmSource_;
    bool programsLoaded_ = false;
    bool recordsLoaded_ = false;
    FlightCommands* commands_ = nullptr;
};

// The flight screen's message area as the program has it: the flight model's message lines
// go to it, it is drawn with the cockpit font, and its radio kinds name the current
// aircraft's player.
void InstallMessageArea();
void RemoveMessageArea();

// The scene's hooks of the program (SetSceneHooks): the drawing records of the flight's
// computer aircraft, contact sounds through the game sound's entry points, the viewed
// aircraft's collision with scenery ending its flight, the world objects' types and the
// message lines. Installed with the flight services, removed with them.
SceneHooks ProgramSceneHooks();
// The scene's contact sound by name through the game sound's entry points; false for a name
// it does not know.
bool PlaySceneContactSound(const char* name);
void InstallSceneHooks();
// What the 3D view of a flight or a film stands on, set up in this one place for both
// documents. BeginFlightScene: the flight palette given afresh (the fades and every frame
// show it) and the support folder as the world's file opener. LoadSceneTerrain: the
// theater's terrain file from the support folder (FlightTerrainFileFor names it beside the
// object data), drawn by the scene and met by the ground probes; a theater without one is
// drawn as the plain view (true). False, with the reason, when the file is there but cannot
// be read. The terrain goes with FreeFlightTerrain.
void BeginFlightScene();
bool LoadSceneTerrain(const std::string& terrainFile, std::string* error);
void RemoveSceneHooks();

// The file name (in the mission directory) of the mission the offline front end chose to
// fly; "" when none.
std::string ChosenMissionFile();
// The variation the flight flies of its mission: the one handed over with a briefed mission
// (read once, as the file is) when the mission has it and the player's group flies in it,
// else 0.
int FlightMissionVariation(const MissionCore& core, int handedOver);
