#include "frontend/flying_doc.h"
#include "frontend/flight_glue.h"

#include <algorithm>
#include <cmath>

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/system.h"
#include "core/user.h"
#include "films/film_recorder.h"
#include "gamesound/sound_entries.h"
#include "net/host_message.h"
#include "net/pkt_stream.h"
#include "platform/base/files.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_model.h"

namespace {

FlyingDocServices g_noServices;
FlyingDocServices* g_services = nullptr;

// The post-flight picture stays at least this long unless ESC is down.
constexpr uint32_t kPictureHoldMs = 3000;
constexpr int kFlightCursor = 172;
constexpr int kBadFrameText = 117;  // flight string "Bad frame!"

}  // namespace

void SetFlyingDocServices(FlyingDocServices* services) { g_services = services; }

FlyingDocServices& CFlyingDoc::svc() { return g_services ? *g_services : g_noServices; }

CDocument* CFlyingDoc::CreateObject() { return new CFlyingDoc; }

CFlyingDoc::CFlyingDoc() {
    g_System.SetDocument(this);
    gameClock = [] { return UpdateGameClock(); };
    msClock = [] { return g_MainTimer.GetElapsed(); };
    // The commands reach the recorder, the camera and the settings through the glue; the
    // typed snapshot goes into the program's own directory.
    commands_.SetSeams(&glue_);
    commands_.limitedUpdate = &run_.limitedUpdate;
    steps_.enter = [this] {
        commands_.logDir = platform::ToHostPath(g_System.GetDir(kDirProgram));
        svc().EnterFlight(run_, commands_);
    };
    steps_.receive = [this] {
        // The peer's messages: host-protocol lines (beginning with ESC) go to the main frame
        // as host text, the rest is voice; the system's own messages are dropped.
        int sender = 0;
        std::string data;
        while (svc().ReceivePeerMessage(&sender, &data)) {
            if (sender == 0 || data.empty()) continue;
            if (data[0] == 27) {
                if (CMainFrame* frame = GetMainFrame())
                    frame->SendMessage(kMsgHostText, data.size(), reinterpret_cast<LPARAM>(data.data()));
            } else {
                svc().PeerVoice(data);
            }
        }
        svc().PollJoystick();
    };
    commands_.held.command = [this](int cmd, int release) { svc().FlightCommand(cmd, release); };
    // Push to talk: capture runs while the key is held.
    commands_.pushToTalk = [](int channel, bool on) {
        if (on) SRS_VoiceStart(static_cast<unsigned char>(channel));
        else SRS_VoiceStop();
    };
    steps_.afterTick = [this] {
        put_film_position();  // a position record every 20 ticks while the camera runs
        CheckFlightCountdown();  // the guns work again once the deadline has passed
        commands_.now = g_gameTick;
        commands_.filmPlayback = g_filmPlayback != 0;
        if (run_.Running() && !run_.endedThisTick) {
            if (FlightKeyboard* kb = svc().Keyboard(); kb && !svc().BlackedOut()) {
                commands_.PollFlightKeys(*kb, true);
            } else if (kb) {
                // An unconscious pilot loses the keyboard: what he types is lost (not kept
                // for his waking) and the commands of held keys are let go.
                int ch = 0, scan = 0;
                while (kb->KeysPending() && kb->NextKey(&ch, &scan)) {
                }
                commands_.held.EndFrame();
            }
            if (run_.Running() && !run_.endedThisTick) {
                ApplyFlightView(commands_.view);  // the commands' view and map into the camera
                svc().DrawFrame();
            }
        }
        if (run_.Running() && svc().CockpitArtProblem()) {
            SelectAircraftSlot(0);
            run_.EndAircraftFlight(kOutcomeCockpitArt);
        }
    };
    // A slow frame silences the guns for a while ("Bad frame!"); the third warns as well.
    steps_.silenceGuns = [](int delay, bool warn) {
        if (warn) FinishFlightCountdown();
        StartFlightCountdown(delay, kBadFrameText);
    };
    steps_.gameTime = [] { return g_gameTick; };
    steps_.leave = [this](int next) { End(next); };
}

CFlyingDoc::~CFlyingDoc() {
    // A flight closed before its end (the program exits) is left all the same.
    if (state_ != kEntering && !left_) LeaveFlight();
    if (CMainFrame* frame = GetMainFrame()) frame->SetFlightLagHooks(nullptr);
    svc().StopSounds();
    if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
    if (g_System.GetDocument() == this) g_System.SetDocument(nullptr);
}

bool CFlyingDoc::OnNewDocument() {
    if (!CSRDoc::OnNewDocument()) return false;
    g_pCurrentDoc = this;
    if (CMainFrame* frame = GetMainFrame()) frame->SetFlightLagHooks(this);
    // Nothing is heard while the flight is set up; the fade-in gives the volume back.
    savedVolume_ = svc().DigitalVolume();
    svc().SetDigitalVolume(0);
    return true;
}

void CFlyingDoc::Heartbeat() {
    CSRDoc::Heartbeat();
    switch (state_) {
    case kEntering:
        Enter();
        return;
    case kFlying:
        // The outcome flash runs a step a heartbeat, the window layer showing each; the
        // flight's end follows it.
        if (phase_ == kOutcomeFlash) {
            if (svc().AdvanceOutcomeFlash()) End(nextDocument_);
            return;
        }
        Fly();
        return;
    default:
        if (phase_ == kPictureHold &&
            (msClock() - pictureMs_ >= kPictureHoldMs || svc().EscapeDown()))
            Finish();
        return;
    }
}

void CFlyingDoc::CheckError() {
    if (g_StartupStatus == kStatusOk) return;
    g_pCurrentDoc = nullptr;
    if (g_StartupStatus == kStatusFatal) g_ErrorReporter.FatalError(g_StartupMessageId);
    g_ErrorReporter.ReportError(g_StartupMessageId);
    ClearErrorState();
    g_pCurrentDoc = this;
}

void CFlyingDoc::Enter() {
    FlyingDocServices& s = svc();
    g_MainTimer.Reset();
    ResetGameClock();
    FreeAircraftRecords();
    g_ownTouchedDown = 0;
    g_lastExplosionTick = 0;
    s.ClearPerFlightFlags();
    ClearErrorState();
    s.Start3D();
    s.LoadSkyTextures();
    AllocAircraftRecords();  // sets the error state on failure
    CheckError();
    s.SaveViewLayout();
    steps_.Heartbeat();  // EnterFlight
    glue_.mission = s.FlightMission();
    if (s.EnterFailed()) {
        // Nothing to fly: the user hears why and goes back to the front end he came from.
        g_pCurrentDoc = nullptr;
        s.ReportEnterFailure();
        End(run_.Modes().local ? kDocOffline : kDocOnline);
        return;
    }
    s.ClearViewRect();
    s.ForgetInput();
    forget_film_names();
    s.OnlineAirStart();
    // The host hears that the flight moves: message (3,1) with no fields, sent only while
    // connected.
    CHostMessage movement;
    movement.Begin(0);
    movement.PutMessageId(CHostMsgId(3, 1));
    SendHostMessage(movement);
    s.SetLightAngles(45, 35);
    s.ResetWorldView();
    state_ = kFlying;
    phase_ = kNone;
    CheckError();
}

void CFlyingDoc::StartFade(bool out) { fade_.Start(svc(), out, msClock()); }

// One step of the running fade when its time has come; true once the fade is complete.
bool CFlyingDoc::AdvanceFade(bool) {
    const bool hardware = svc().Hardware();
    return fade_.Advance(svc(), hardware ? 0 : gameClock(), hardware ? msClock() : 0);
}

void CFlyingDoc::FadeOutDone() {
    FlyingDocServices& s = svc();
    s.FillScreen(0);
    s.InitFlightView();
    steps_.watch.Reset();
    s.SetCursor(kFlightCursor);
}

void CFlyingDoc::FadeInDone() {
    FlyingDocServices& s = svc();
    // The fades never count as a slow frame: the watch starts from the game time now.
    steps_.watch.lastFrameTick = static_cast<int32_t>(gameClock());
    s.SetCursor(kFlightCursor);
    s.SetFadeInProgress(false);
    if (g_User.CountAutoHelp()) AddMessageLine("Press F1 to view flight keys and commands.", 0);
    s.FirstFrameStart(run_);
    s.SetDigitalVolume(savedVolume_);
    // The tag settings are read afresh; the bias letter becomes the tag mode.
    g_User.ReloadTagSettings();
    commands_.view.maxTagged = g_User.GetMaxTagged();
    commands_.view.tagShortId = g_User.GetTagShortID() != 0;
    commands_.view.tagShortRange = g_User.GetTagShortRange() != 0;
    commands_.SendTagMode(g_User.GetTagBias());
}

void CFlyingDoc::Shake() {
    FlyingDocServices& s = svc();
    if (!s.OwnCockpitView()) s.UpdateViewPanning();
    g_buffetLevel = static_cast<int16_t>(g_buffetLevel + GunBuffet());
    g_buffetLevel = static_cast<int16_t>(g_buffetLevel + ExplosionBuffet());
    const int m = s.MaxShake();
    const int level = std::clamp<int>(g_buffetLevel, 0, std::max(0, m));
    s.SetShake(level, m > 0 ? std::min<int>(g_buffetLevel, m) * 100 / m : 0);
}

void CFlyingDoc::Fly() {
    FlyingDocServices& s = svc();
    if (phase_ == kNone && steps_.state() == FlightDocumentSteps::kFlying && !started_) {
        started_ = true;
        s.SetFadeInProgress(true);
        phase_ = kFadeOut;
        StartFade(true);
    }
    if (phase_ == kFadeOut) {
        if (!AdvanceFade(true)) return;
        FadeOutDone();
        phase_ = kFirstFrame;
    }
    if (phase_ == kFadeIn) {
        if (!AdvanceFade(false)) return;
        FadeInDone();
        phase_ = kNone;
        Shake();
        return;
    }
    // The game's pause key stops the clock; a paused offline flight still reads keys and
    // draws, but nothing is simulated.
    const bool paused = commands_.view.paused || s.Paused();
    SetClockPaused(paused ? 1 : 0);
    if (run_.Running() && run_.Modes().offline && paused) {
        g_gameTick = UpdateGameClock();
        commands_.now = g_gameTick;
        if (FlightKeyboard* kb = s.Keyboard()) commands_.PollFlightKeys(*kb, true);
        s.PausedFrame();
        return;
    }
    steps_.Heartbeat();  // the end, or receive, tick, keys and drawing, frame-time watch
    if (state_ != kFlying) return;
    s.UpdateSound();
    if (phase_ == kFirstFrame) {
        phase_ = kFadeIn;
        StartFade(false);
        return;
    }
    Shake();
}

void CFlyingDoc::End(int next) {
    FlyingDocServices& s = svc();
    nextDocument_ = next;
    if (phase_ != kOutcomeFlash && s.ShowOutcomeFlash(run_.outcome)) {
        phase_ = kOutcomeFlash;
        return;
    }
    phase_ = kNone;
    s.StopFlightSounds();
    s.FillScreen(0);
    state_ = kEnded;
    s.ReleaseMouseCapture();
    s.EscapeDown();  // clears the key's pressed-since-asked state
    if (SRS_VoiceStartTick() != 0) SRS_VoiceStop();  // a held push-to-talk ends with the flight
    const bool shown = ShowPostFlightPicture();
    if (shown) pictureMs_ = msClock();
    LeaveFlight();
    s.FreePlayerSlotInstances();
    g_System.SetNextDocument(next);
    // The document stays current while the picture holds, so that its heartbeat can end
    // the hold; the switch follows at once when no picture is shown.
    if (shown) phase_ = kPictureHold;
    else Finish();
}

void CFlyingDoc::Finish() {
    if (finished_) return;
    finished_ = true;
    phase_ = kNone;
    svc().Shutdown3D();
    LeaveToDocument(nextDocument_);
}

void CFlyingDoc::LeaveFlight() {
    left_ = true;
    stop_film_recording();  // a film being recorded ends with its flight (the front end offers it)
    glue_.mission = nullptr;  // the services free the mission's layers
    svc().LeaveFlight();
}

void CFlyingDoc::StartExitCountdown(int countdown, int textNumber) {
    StartFlightCountdown(countdown, textNumber);
}

// Set once the network-delay notices have been finished (a link check passed its end limit);
// the guns fall silent earlier, while the countdown runs, and are no sign of it.
bool CFlyingDoc::ExitPending() const { return g_PktStream.exitPending; }

void CFlyingDoc::EndAircraftFlight(int reason) {
    if (!run_.Running()) return;
    SelectAircraftSlot(0);
    run_.EndAircraftFlight(reason);
}

void CFlyingDoc::FinishExitCountdown() { FinishFlightCountdown(); }

bool CFlyingDoc::ShowPostFlightPicture() {
    FlyingDocServices& s = svc();
    PostFlightPictureInput in;
    in.show = g_System.GetProfile().GetProfileInt("Skyrend", "ShowPostFlightScreen", 1) != 0;
    in.offline = run_.Modes().offline;
    in.missionLoaded = s.MissionLoaded();
    in.pictureIndex = in.offline && in.missionLoaded ? s.DebriefPictureIndex() : 0;
    in.outcome = run_.outcome;
    in.planeType = g_curPlaneType;
    in.groundVehicle = (GetPlaneCapabilities(g_curPlaneType) & kCapGroundVehicle) != 0;
    in.touchedDown = g_ownTouchedDown != 0;
    in.station = g_curStation;
    in.windowType = g_User.GetFlightWindowType();
    const std::string name = PostFlightPictureName(in);
    return !name.empty() && s.ShowPicture(name);
}

int CFlyingDoc::GunBuffet() {
    const Aircraft* a = g_pOwnAircraft;
    if (!a || static_cast<int32_t>(a->weaponState.firingUntil - static_cast<int32_t>(g_gameTick)) <= 0)
        return 0;
    if (a->ammoRounds <= 0 || FlightGunsSilenced()) return 0;
    return static_cast<int>(GameRandom(2));
}

int CFlyingDoc::ExplosionBuffet() {
    if (g_lastExplosionTick == 0 || g_gameTick - g_lastExplosionTick >= 120) return 0;
    const int m = svc().MaxShake();
    const double e = static_cast<double>(g_gameTick - g_lastExplosionTick);
    const int shake = static_cast<int>(m * std::cos(e * 0.01309));
    const int a = static_cast<int>(GameRandom(2));
    const int b = static_cast<int>(GameRandom(2));
    return shake + a - b;
}
