#include "frontend/film_doc.h"

#include <algorithm>
#include <cstdio>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "core/system.h"
#include "core/user.h"
#include "controls/keyboard.h"
#include "films/film_recorder.h"
#include "missions/mission.h"
#include "net/flight_effects.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "render/pipeline.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapons.h"
#include "flight/flight_run.h"
#include "flight/flight_scene.h"
#include "flight/mission_flight.h"
#include "flight/flight_sound.h"
#include "flight/stream_effects.h"
#include "frontend/flight_services.h"
#include "frontend/flying_view.h"
#include "frontend/sound_manager.h"
#include "gamesound/sound_entries.h"
#include "screen/cockpit_art.h"
#include "screen/help_image.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"

namespace {

FilmDocServices g_filmDocNoServices;
FilmDocServices* g_filmDocServices = nullptr;

}  // namespace

void SetFilmDocServices(FilmDocServices* services) { g_filmDocServices = services; }

// The player's world: the own aircraft placed on slot 0, the rest through the services.
class CFilmDoc::World : public FilmAircraftWorld {
public:
    explicit World(CFilmDoc& doc) : doc_(doc) {}
    bool LoadTheater(const FilmRecord::Theater& t) override { return doc_.svc().LoadTheater(t); }
    // A new flight world: the stream starts afresh and every player slot of a film is open
    // to the other aircraft its lines bring.
    void ResetFlight(int type, int station, uint32_t now) override {
        doc_.svc().ResetFlightWorld(type, station, now);
        PktResetStream();
        ResetPlayerSlots();
        g_PlayerSlotCount = kPlayerSlotMax;
    }
    void ApplyState(int kind, int value) override {
        if (kind == kFilmStreamMode) PktSetMode(value);  // the mode is range-checked there
        else FilmAircraftWorld::ApplyState(kind, value);
    }
    void Light(int azimuth, int elevation) override { SetLightAngles(azimuth, elevation); }
    // Another aircraft's bomb, as the stream's bomb record gives it (every value checked).
    void Bomb(int32_t x, int32_t y, int32_t z, int speed, int verticalSpeed, int heading, int releaseDelay,
              int fallTime, uint32_t now) override {
        OnRemoteBomb(x, y, z, speed, verticalSpeed, heading, releaseDelay, fallTime, now);
    }
    void SectorOffsets(int x, int y) override {
        g_PktStream.sectorX = x;
        g_PktStream.sectorY = y;
        Effects().SetSectorOrigin(x, y);
    }
    // A received in-flight line: the reference point its plane-state records were read
    // against, then the stream's own checks (the checksum, the dispatcher's bounded reads)
    // as for a line from the link; a line that fails them does nothing.
    void HostLine(const FilmRecord& r) override {
        PktStreamState& st = g_PktStream;
        st.refX = r.host.x * 16;
        st.refY = r.host.y * 16;
        st.refZ = r.host.z * 16;
        if (PktVerifyLine(reinterpret_cast<const char*>(r.data), r.dataLength) == 1) PktDispatchLine();
    }
    void Message(const std::string& text) override { doc_.svc().Message(text); }
    void TextLine(const std::string& text, int colour) override {
        if (!text.empty()) doc_.svc().TextLine(text, colour);
    }
    // A prompt: its lines in the message area, and the keyboard fed from the film's key ring
    // (the viewer's keys are set aside until a key record gives the ring's feed mode back).
    void Prompt(const std::string& text) override {
        size_t from = 0;
        for (size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
            if (lf > from) doc_.svc().Message(text.substr(from, lf - from));
        if (from < text.size()) doc_.svc().Message(text.substr(from));
        KbdSetRingMode(1);
    }
    // A key of the film (one FilmKeyAllowed passed) into the keyboard ring with its feed mode.
    void Key(int code, int flags) override {
        KbdPushRing(static_cast<int16_t>(flags), static_cast<int16_t>(code));
    }
    void Sound(int event) override { doc_.svc().SoundEvent(event); }
    // The own aircraft's guns fire their tracers; they are heard at most once per burst
    // interval of the sound.
    void Gunfire(uint32_t now) override {
        Aircraft* a = g_aircraft[0];
        if (a && (a->flags & kAircraftInUse)) FireGuns(now, *a);
        if (static_cast<int32_t>(now - gunSoundUntil_) < 0) return;
        gunSoundUntil_ = now + kFilmGunSoundTicks;
        doc_.svc().GunSound();
    }
    void Voice(const FilmRecord& r) override { SRS_PlayFilmVoice(r.voice.flags, r.voice.channel, r.dataLength, r.data); }
    // The film takes the aircraft back (a film break, another aircraft type).
    void LockControls() override { doc_.commands().TakeControls(false); }
    // The recorded aircraft beside the released one: another aircraft of the stream's slots.
    void ShowRecorded(const FilmRecordedAircraft& a) override {
        PktTakeRecordedPlane(a.type, a.x, a.y, a.z, a.heading, a.bank, a.pitch);
    }
    void HideRecorded() override { PktForgetRecordedPlane(); }
    // A film object placed or blinking gives the view its state; a freed one gives nothing.
    void FilmObjectChanged(int /*slot*/, const FilmObject& o) override {
        if (o.active) doc_.svc().ShowColourState(o.state);
    }
    void TimeRatio(int numerator, int denominator) override {
        SetTimeRatio(static_cast<uint32_t>(numerator), static_cast<uint32_t>(denominator));
    }

private:
    static constexpr uint32_t kFilmGunSoundTicks = 6;
    CFilmDoc& doc_;
    uint32_t gunSoundUntil_ = 0;
};

// The flight commands of a film: seeking goes to the player; the camera keys end the film
// (a film is not recorded while it plays).
class CFilmDoc::Glue : public FlightCommandSeams {
public:
    explicit Glue(CFilmDoc& doc) : doc_(doc) {}
    void SeekFilmBreak(int direction) override {
        if (direction < 0) doc_.player().SeekBack();
        else doc_.player().SeekForward();
    }
    bool FilmSeekRunning() override { return doc_.player().seeking; }
    void FilmSpeedStep(int direction) override {
        if (direction < 0) doc_.player().Slower();
        else doc_.player().Faster();
    }
    void FilmCameraKey() override { doc_.player().ended = true; }
    void NewFilm() override { doc_.player().ended = true; }

private:
    CFilmDoc& doc_;
};

FilmDocServices& CFilmDoc::svc() { return g_filmDocServices ? *g_filmDocServices : g_filmDocNoServices; }

CDocument* CFilmDoc::CreateObject() { return new CFilmDoc; }

CFilmDoc::CFilmDoc()
    : world_(std::make_unique<World>(*this)),
      player_(std::make_unique<FilmPlayback>(world_.get())),
      glue_(std::make_unique<Glue>(*this)) {
    player_->announce = false;
    commands_.SetSeams(glue_.get());
    commands_.filmPlayback = true;
    g_System.SetDocument(this);
    g_filmPlayback = 1;
    gameClock = [] { return UpdateGameClock(); };
    msClock = [] { return g_MainTimer.GetElapsed(); };
}

CFilmDoc::~CFilmDoc() {
    if (state_ != kEnded) End();
    g_filmPlayback = 0;
    if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
    if (g_System.GetDocument() == this) g_System.SetDocument(nullptr);
}

bool CFilmDoc::OnNewDocument() {
    if (!CSRDoc::OnNewDocument()) return false;
    g_pCurrentDoc = this;
    const FilmPlayback::OpenResult r = player_->Open(g_User.GetFilmToPlay());
    if (r != FilmPlayback::OpenResult::Ok) {
        // Ended before the box: its modal loop runs this document's heartbeat, which must
        // not start the film it refused.
        state_ = kEnded;
        g_filmPlayback = 0;
        svc().ShowMessageBox(r == FilmPlayback::OpenResult::OutOfDate ? kFilmOutOfDate : kFilmNotAFilm);
        LeaveToDocument(kDocOffline);
        return false;
    }
    // The start is silent; the volume comes back once playback has begun.
    savedVolume_ = svc().DigitalVolume();
    svc().SetDigitalVolume(0);
    muted_ = true;
    return true;
}

std::string CFilmDoc::PreflightPictureName(int r) {
    std::string name = "preflt_x.dib";
    name[7] = '0';
    if (r >= 0 && r < 10) name[6] = static_cast<char>('a' + r);
    return name;
}

bool CFilmDoc::AdvanceFade() {
    const bool hardware = svc().Hardware();
    return fade_.Advance(svc(), hardware ? 0 : gameClock(), hardware ? msClock() : 0);
}

void CFilmDoc::Heartbeat() {
    CSRDoc::Heartbeat();
    if (state_ == kStarting) {
        Start();
        return;
    }
    if (state_ != kPlaying) return;
    FilmDocServices& s = svc();
    if (phase_ == kFadeOut) {
        // The pre-flight picture stays until the screen is black.
        if (!AdvanceFade()) return;
        s.ClearPicture();
        s.FillScreen(0);
        phase_ = kFadeInPending;
    }
    if (phase_ == kFadeIn) {
        // The film stands while the first frame fades in; its clock runs on.
        if (AdvanceFade()) phase_ = kShown;
        return;
    }
    Play();
    if (state_ == kPlaying && phase_ == kFadeInPending && player_->interpolating) {
        phase_ = kFadeIn;
        fade_.Start(s, false, msClock());
    }
}

void CFilmDoc::Start() {
    FilmDocServices& s = svc();
    // A message box of a failed start runs the heartbeat from its modal loop: the start is
    // not tried again inside it.
    if (starting_) return;
    starting_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{starting_};
    // The game timer and clock start afresh: a clock a paused flight left stopped would hold
    // the fade-out for ever.
    g_MainTimer.Reset();
    SetClockPaused(0);
    ResetGameClock();
    if (!s.Start3D()) {
        s.ShowMessageBox(kFilmDisplayFailed);
        End();
        return;
    }
    // One of ten pre-flight pictures, else the common one, while the film is set up.
    SeedGameRandom();
    if (!s.ShowPicture(PreflightPictureName(static_cast<int>(GameRandom(10)))))
        s.ShowPicture(PreflightPictureName(-1));
    const uint32_t now = gameClock();
    g_gameTick = now;
    if (!player_->Begin(now)) {
        if (!player_->endMessage.empty()) s.ShowMessageBox(player_->endMessage);
        End();
        return;
    }
    // The film starts once its world is ready: the time the theater took to load is not
    // film time (a slow load skipped the film's beginning).
    g_gameTick = gameClock();
    player_->StartClock(g_gameTick);
    s.FillScreen(0);
    s.StartSounds(player_->ownType - 1);
    if (muted_) {
        s.SetDigitalVolume(savedVolume_);
        muted_ = false;
    }
    state_ = kPlaying;
    phase_ = kFadeOut;
    fade_.Start(s, true, msClock());
    // The flight screen's command keys (F1 help, F2, F10, Ctrl+Shift+C) run the film's flight
    // actions while it plays (ESC and F9 keep theirs, which know films); the flight's actions
    // come back at its end.
    // The flight keys reach the film's commands (pause, speed, seeking, the controls) from
    // a clean keyboard, as in a flight.
    FlightKeys().commands = &commands_;
    FlightKeys().Flush();
    KbdFlightKeysOn();
    savedViewActions_ = std::make_unique<FlyingViewActions>(GetFlyingViewActions());
    FlyingViewActions keys = *savedViewActions_;
    keys.flightAction = [this](int action) {
        if (state_ == kPlaying) commands_.DoFlightAction(0, 0, action);
    };
    SetFlyingViewActions(std::move(keys));
}

std::string CFilmDoc::FilmTimeText(uint32_t seconds, bool seeking) {
    char text[32];
    std::snprintf(text, sizeof text, seeking ? "Seek: %4d:%02d" : "Time:%4d:%02d", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds % 60));
    return text;
}

void CFilmDoc::Play() {
    FilmDocServices& s = svc();
    // The clock stands while the film is paused; the keys are read all the same.
    SetClockPaused(player_->paused ? 1 : 0);
    const uint32_t now = gameClock();
    g_gameTick = now;
    s.UpdateSound();
    commands_.now = now;
    if (FlightKeyboard* kb = s.Keyboard()) commands_.PollFlightKeys(*kb, true);
    if (commands_.view.paused != player_->paused) player_->TogglePause();
    // The take-over command (64) releases or locks the controls of the film's aircraft.
    player_->SetControlsReleased(commands_.film.taken);
    // The follow command (65) shows the recorded aircraft beside the released one.
    player_->SetFollowRecorded(commands_.followMode);
    const bool ended = player_->Step(now);
    if (ended) {
        End();
        return;
    }
    // F1 asks for the help card, as in flight; the screen shows or hides it.
    FollowHelpImageRequest(&commands_.view.helpImage);
    s.DrawFrame();  // unseen under the black palette until the flight fades in
    const uint32_t seconds = player_->FilmSeconds(now);
    if (static_cast<int64_t>(seconds) != shownSeconds_) {
        shownSeconds_ = seconds;
        s.ShowFilmTime(FilmTimeText(seconds, player_->seeking));
    }
}

void CFilmDoc::End() {
    if (state_ == kEnded) return;
    FilmDocServices& s = svc();
    state_ = kEnded;
    if (savedViewActions_) SetFlyingViewActions(std::move(*savedViewActions_));
    savedViewActions_.reset();
    player_->EndPause();
    player_->Close();
    s.ClearPicture();
    s.FillScreen(0);
    s.StopSounds();
    if (muted_) {
        s.SetDigitalVolume(savedVolume_);
        muted_ = false;
    }
    s.Shutdown3D();
    // The film's keys, its key ring and the ring's feed mode go with it.
    KbdFlightKeysOff();
    if (FlightKeys().commands == &commands_) FlightKeys().commands = nullptr;
    KbdResetRing();
    SetClockPaused(0);
    SetNormalTimeRatio();
    g_filmPlayback = 0;
    LeaveToDocument(kDocOffline);
}

// ---- the program's services ----

GameFilmServices::GameFilmServices() : run_(std::make_unique<FlightRun>()) {}
GameFilmServices::~GameFilmServices() {
    if (effects_ && &Effects() == effects_.get()) SetFlightEffects(nullptr);
}

uint32_t GameFilmServices::DigitalVolume() { return static_cast<uint32_t>(GetSound().GetMasterVolume()); }

void GameFilmServices::SetDigitalVolume(uint32_t volume) { GetSound().SetMasterVolume(static_cast<int>(volume)); }

bool GameFilmServices::Start3D() {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Start3D()) return false;
    BeginFlightScreen();
    ResetMessageArea();
    BeginFlightScene();
    vewFillScreen(0);
    g_FullRedraw = 1;
    return true;
}

void GameFilmServices::Shutdown3D() {
    if (CFlyingView* view = GetFlyingView()) view->Shutdown3DView();
    FreeCockpitArt();
    // The film's theater and its terrain are freed with its screen.
    FreeFlightTerrain();
    theater_.reset();
    if (effects_ && &Effects() == effects_.get()) SetFlightEffects(nullptr);
}

void GameFilmServices::FillScreen(int colour) {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    vewFillScreen(colour);
    view->PresentWorldFrame();
}

void GameFilmServices::DrawFrame() {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    DrawFlightFrame();
}

bool GameFilmServices::ShowPicture(const std::string& fileName) {
    CFlyingView* view = GetFlyingView();
    picture_ = view && view->ShowPicture(fileName);
    return picture_;
}

void GameFilmServices::ClearPicture() {
    if (!picture_) return;
    picture_ = false;
    if (CFlyingView* view = GetFlyingView()) view->ClearPicture();
    FadeFlightScreenPalette(100, true);  // black where the picture stood
}

void GameFilmServices::FadeScreenPalette(int percent, bool out) {
    // The pre-flight picture stays in view through the fade-out (a page presented would
    // cover it); the screen goes black when the picture is taken away.
    if (!picture_) FadeFlightScreenPalette(percent, out);
    // The frames drawn after the fade-out stay black until the fade-in gives the palette.
    if (out && percent >= 100) g_PaletteGiven = 1;
}

void GameFilmServices::ShowMessageBox(const std::string& text) { AfxMessageBox(text, MB_OK | MB_ICONINFORMATION); }

void GameFilmServices::Message(const std::string& text) { AddMessageLineText(text.c_str(), 1); }

void GameFilmServices::TextLine(const std::string& text, int colour) {
    g_NextLineColour = colour;  // 0: the default colour
    AddMessageLineText(text.c_str(), 1);
    g_NextLineColour = 0;       // also when the area took no line
}

void GameFilmServices::ResetFlightWorld(int type, int station, uint32_t now) {
    // The aircraft records, as a flight loads them, before the first aircraft is made.
    if (!recordsLoaded_) {
        std::string error;
        if (!PlaneCatalogueLoaded()) LoadBuiltInPlaneCatalogue(&error);
        ResetFlightModelState();
        LoadFlightData();
        recordsLoaded_ = true;
    }
    g_curPlaneType = static_cast<int16_t>(std::clamp(type, 0, kPlaneTypeTotal - 1));
    // The shapes the scene draws: the film's own type, and the common types the other
    // aircraft of its lines mostly fly (the lines load no shapes during a film).
    LoadFlightShapes(FlightShapeTypes(FlightModes{}, nullptr, g_curPlaneType, 0));
    g_curStation = static_cast<int16_t>(station);
    run_->ResetFlightWorld(now);
    // The cockpit of the film's aircraft, as a flight's first frame shows it.
    EnterOwnCockpit();
    // The lines a film keeps act on its flight as a received line acts on a flight.
    if (!effects_) effects_ = std::make_unique<FlightStreamEffects>(*run_);
    SetFlightEffects(effects_.get());
}

FlightKeyboard* GameFilmServices::Keyboard() { return &FlightKeys(); }

void GameFilmServices::StartSounds(int ownType) { PrepareFlightSound(std::clamp(ownType, 0, kPlaneTypeTotal - 1)); }
void GameFilmServices::UpdateSound() { UpdateFlightSound(); }
void GameFilmServices::StopSounds() { ReleaseFlightSound(); }
void GameFilmServices::SoundEvent(int event) { PlayFilmSoundEvent(event); }
void GameFilmServices::GunSound() { SRS_PlayGuns(); }

void GameFilmServices::ShowFilmTime(const std::string& text) {
    CFlyingView* view = GetFlyingView();
    if (!view || !view->Started()) return;
    vewDrawText(g_ScreenLayout[kLayScreenWidth] - static_cast<int32_t>(text.size()) * g_CockpitFont.width, 0, text, kFlightTextColour, 0);
}

void GameFilmServices::ShowColourState(int32_t state) {
    if (CFlyingView* view = GetFlyingView()) view->filmColourState = state;
}

bool GameFilmServices::LoadTheater(const FilmRecord::Theater& t) {
    if (!theater_) theater_ = std::make_unique<FilmAircraftWorld>();
    if (!theater_->LoadTheater(t)) return false;
    // The terrain the film names (a plain file name, checked by the player), as a flight
    // loads it: the 3D view draws the film over it.
    std::string error;
    return LoadSceneTerrain(t.terrain, &error);
}
