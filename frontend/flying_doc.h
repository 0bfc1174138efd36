// The document of one flight. Its heartbeat enters the flight on the first call, runs one
// frame per later call and, once the flight has ended, shows the post-flight picture and
// hands control back to the front end the flight came from.
//
// Nothing here waits: the fades at the start of a flight and the hold of the post-flight
// picture are phases that later heartbeats advance (a software fade by one step per game
// tick, a hardware curtain and the picture hold by the millisecond stopwatch). While a
// phase runs the simulation does not tick.
//
// What the document needs of the flight screen, the 3D view, the sound library and the
// flight's set-up it reaches through FlyingDocServices; with none installed it runs
// headless.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "frontend/flight_glue.h"
#include "frontend/screen_fade.h"
#include "frontend/shell.h"
#include "flight/flight_commands.h"
#include "flight/flight_document.h"
#include "flight/flight_run.h"

class FlyingDocServices : public ScreenFadeServices {
public:
    virtual ~FlyingDocServices() = default;
    // ---- entering ----
    virtual void ClearPerFlightFlags() {}  // exit countdown, display flags
    virtual void Start3D() {}
    virtual void LoadSkyTextures() {}
    virtual void SaveViewLayout() {}
    // Sets the flight up: modes, aircraft, mission (EnterFlight and what it loads).
    virtual void EnterFlight(FlightRun& /*run*/, FlightCommands& /*commands*/) {}
    // The flight could not be set up (a missing theater, a bad mission file): the document
    // reports why and goes back to the front end without flying.
    virtual bool EnterFailed() { return false; }
    virtual void ReportEnterFailure() {}
    // The mission's layers of the flight entered (null without a mission).
    virtual MissionFlight* FlightMission() { return nullptr; }
    virtual void ClearViewRect() {}
    virtual void ForgetInput() {}  // mouse buttons and motion, the keyboard queue
    virtual void OnlineAirStart() {}  // the own state record of an online start in the air
    virtual void SetLightAngles(int /*a*/, int /*b*/) {}
    virtual void ResetWorldView() {}
    // ---- the fades (Hardware, FadeScreenPalette and the curtains: ScreenFadeServices) ----
    virtual void SetFadeInProgress(bool /*on*/) {}
    virtual void FillScreen(int /*colour*/) {}
    // The end-of-flight flash of the flight's outcome (a crash or shoot-down turns the screen
    // red and holds it), before the screen is cleared at the end: begun (true when the
    // outcome flashes), then advanced once a heartbeat until it is over (true).
    virtual bool ShowOutcomeFlash(int /*outcome*/) { return false; }
    virtual bool AdvanceOutcomeFlash() { return true; }
    // After the fade-out: view zoom and distance, pilot view table, gauges, airfield report.
    virtual void InitFlightView() {}
    virtual void SetCursor(int /*resource*/) {}
    // ---- frames ----
    // Head to head: the next message received from the peer (its sender, 0 the system, and
    // its bytes); false when none waits. Voice messages go back through PeerVoice.
    virtual bool ReceivePeerMessage(int* /*sender*/, std::string* /*data*/) { return false; }
    virtual void PeerVoice(const std::string& /*data*/) {}
    virtual void PollJoystick() {}
    virtual bool Paused() { return false; }
    virtual void PausedFrame() {}  // a paused offline frame after its keys: readouts, drawing
    // The keyboard the flight polls each frame (none: no keys), the blackout that stops it,
    // and the handler of held commands (press 0, release 1).
    virtual FlightKeyboard* Keyboard() { return nullptr; }
    virtual bool BlackedOut() { return false; }
    virtual void FlightCommand(int /*command*/, int /*release*/) {}
    virtual void DrawFrame() {}  // after a tick that did not end the flight
    virtual bool CockpitArtProblem() { return false; }

    virtual void UpdateSound() {}  // the sound library and force feedback
    // Once the fade-in is over: waypoint course, radio timers, the group id sent on line.
    virtual void FirstFrameStart(FlightRun& /*run*/) {}
    virtual bool OwnCockpitView() { return false; }
    virtual void UpdateViewPanning() {}
    virtual int MaxShake() { return 0; }
    virtual void SetShake(int /*level*/, int /*soundLevel*/) {}
    // ---- the sound library's digital master volume ----
    virtual uint32_t DigitalVolume() { return 0; }
    virtual void SetDigitalVolume(uint32_t /*volume*/) {}
    virtual void StopSounds() {}  // every sound stopped and the sound files unloaded
    // The flight is over (before its post-flight picture): every flight sound stops and the
    // stick's forces go off.
    virtual void StopFlightSounds() {}
    // ---- the end ----
    virtual void ReleaseMouseCapture() {}
    virtual bool EscapeDown() { return false; }
    virtual bool MissionLoaded() { return false; }
    virtual int DebriefPictureIndex() { return 0; }  // offline mission scoring, 1..15
    // Opens the picture in the picture directory and shows it; false when it cannot.
    virtual bool ShowPicture(const std::string& /*fileName*/) { return false; }
    // Stick forces, frame counter, computer groups, the mission, voice capture and speech.
    virtual void LeaveFlight() {}
    virtual void FreePlayerSlotInstances() {}
    virtual void Shutdown3D() {}
};

// Installs the services every new flight document uses (null: none). The caller keeps them.
void SetFlyingDocServices(FlyingDocServices* services);

class CFlyingDoc : public CSRDoc, private FlightLagHooks {
public:
    enum State { kEntering = 0, kFlying = 1, kEnded = 2 };
    enum Phase { kNone, kFadeOut, kFirstFrame, kFadeIn, kOutcomeFlash, kPictureHold };

    static CDocument* CreateObject();
    CFlyingDoc();
    ~CFlyingDoc() override;

    bool OnNewDocument() override;
    void Heartbeat() override;
    void LeaveFlight();
    // True when a picture was shown.
    bool ShowPostFlightPicture();
    int GunBuffet();
    int ExplosionBuffet();

    int state() const { return state_; }
    Phase phase() const { return phase_; }
    uint32_t savedDigitalVolume() const { return savedVolume_; }
    FlightRun& run() { return run_; }
    FlightCommands& commands() { return commands_; }
    FlightDocumentSteps& steps() { return steps_; }
    int nextDocument() const { return nextDocument_; }
    // The main frame's link checks while this flight runs: a countdown started, the exit
    // pending once the delay notices were finished, the own aircraft ended.
    void StartExitCountdown(int countdown, int ticks) override;
    bool ExitPending() const override;
    void EndAircraftFlight(int reason) override;
    void FinishExitCountdown() override;

    // Clocks: the game clock (one fade step per tick) and the millisecond stopwatch.
    std::function<uint32_t()> gameClock;
    std::function<uint32_t()> msClock;

private:

    void Enter();
    void CheckError();
    void Fly();
    bool AdvanceFade(bool out);
    void StartFade(bool out);
    void FadeOutDone();
    void FadeInDone();
    void Shake();
    void End(int nextDocument);
    void Finish();

    FlyingDocServices& svc();

    FlightRun run_;
    FlightDocumentSteps steps_{run_};
    FlightCommands commands_;
    FlightCommandGlue glue_;
    int state_ = kEntering;
    Phase phase_ = kNone;
    uint32_t savedVolume_ = 0;
    ScreenFade fade_;
    uint32_t pictureMs_ = 0;
    int nextDocument_ = 0;
    bool started_ = false;  // the first flying frame began its fade
    bool finished_ = false;
    bool left_ = false;  // LeaveFlight ran
};
