// The document of film playback (document kind 4). OnNewDocument opens the film chosen in
// the front end and checks its head; the first heartbeat starts the flight screen and the
// player; each later heartbeat plays one frame; at the film's end (or when it cannot be
// played) the document goes back to the offline front end.
//
// The first heartbeat shows one of the ten pre-flight pictures and fades the screen to
// black while the film is set up; the flight fades in once the player interpolates the
// own aircraft (a film without positions stays dark, its messages and sounds go on).
//
// The sound is silent from OnNewDocument until playback has begun, and the volume is given
// back when the film starts and again when it ends, so that no film (one without position
// records, one that fails to start) leaves the game muted.
//
// What the document needs of the flight screen, the sound and the flight world it reaches
// through FilmDocServices; with none installed it plays headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "films/film_flight.h"
#include "films/film_player.h"
#include "flight/flight_commands.h"
#include "frontend/screen_fade.h"
#include "frontend/shell.h"

class FilmDocServices : public ScreenFadeServices {
public:
    virtual ~FilmDocServices() = default;
    virtual uint32_t DigitalVolume() { return 0; }
    virtual void SetDigitalVolume(uint32_t /*volume*/) {}
    // Starts the flight screen's display; false when it did not start.
    virtual bool Start3D() { return true; }
    virtual void Shutdown3D() {}
    virtual void FillScreen(int /*colour*/) {}
    virtual void DrawFrame() {}
    // A picture of the picture directory over the flight screen (false when it cannot be
    // shown) and its removal.
    virtual bool ShowPicture(const std::string& /*fileName*/) { return false; }
    virtual void ClearPicture() {}
    // The flight sound of the film's own type, its per-frame pass and its release; a
    // recorded sound event (1..11) and the own guns' sound.
    virtual void StartSounds(int /*ownType*/) {}
    virtual void UpdateSound() {}
    virtual void StopSounds() {}
    virtual void SoundEvent(int /*event*/) {}
    virtual void GunSound() {}
    // A message box (the film cannot be played) and a line of the flight screen's message area.
    virtual void ShowMessageBox(const std::string& /*text*/) {}
    virtual void Message(const std::string& /*text*/) {}
    // A line of the film's text-lines records in its message colour (0: the default one).
    virtual void TextLine(const std::string& text, int /*colour*/) { Message(text); }
    // The flight world for the film's own aircraft (type 0-based, crew station).
    virtual void ResetFlightWorld(int /*type*/, int /*station*/, uint32_t /*now*/) {}
    // Loads the film's theater; false when it cannot be loaded.
    virtual bool LoadTheater(const FilmRecord::Theater& /*theater*/) { return true; }
    // The keyboard the playback polls each frame (none: no keys).
    virtual FlightKeyboard* Keyboard() { return nullptr; }
    // The film time at the top right: "Seek: %4d:%02d" while seeking, else "Time:%4d:%02d".
    virtual void ShowFilmTime(const std::string& /*text*/) {}
    // A film object shown (placed, or a step of its blinking): the view's current colour
    // state becomes the object's state.
    virtual void ShowColourState(int32_t /*state*/) {}
};
void SetFilmDocServices(FilmDocServices* services);

// Texts of the document.
inline constexpr const char* kFilmNotAFilm = "That file is not a film, or it cannot be read.";
inline constexpr const char* kFilmDisplayFailed = "The flight screen cannot be started; the film is not played.";

struct FlyingViewActions;

class CFilmDoc : public CSRDoc {
public:
    enum State { kStarting = 0, kPlaying = 1, kEnded = 2 };
    // The fades while playing: out at the start, then waiting for the first interpolated
    // frame, then in.
    enum Phase { kFadeOut, kFadeInPending, kFadeIn, kShown };

    static CDocument* CreateObject();
    CFilmDoc();
    ~CFilmDoc() override;

    // Opens the film to play (g_User's film-to-play); false, after a message and with the
    // offline front end asked for, when it cannot be played.
    bool OnNewDocument() override;
    void Heartbeat() override;

    int state() const { return state_; }
    Phase phase() const { return phase_; }
    // The pre-flight picture of draw r (0..9): "preflta0.dib" .. "prefltj0.dib"; a draw out
    // of range gives the common picture "preflt_0.dib", the one shown when r's cannot be.
    static std::string PreflightPictureName(int r);
    uint32_t savedVolume() const { return savedVolume_; }
    FilmPlayback& player() { return *player_; }
    FlightCommands& commands() { return commands_; }
    // The film time text of `seconds`.
    static std::string FilmTimeText(uint32_t seconds, bool seeking);
    // The game clock the playback reads (one tick a call headless) and the millisecond
    // stopwatch of the curtain fades.
    std::function<uint32_t()> gameClock;
    std::function<uint32_t()> msClock;

private:
    class World;
    class Glue;
    void Start();
    void Play();
    void End();
    bool AdvanceFade();
    FilmDocServices& svc();

    std::unique_ptr<World> world_;
    std::unique_ptr<FilmPlayback> player_;
    std::unique_ptr<Glue> glue_;
    FlightCommands commands_;
    int64_t shownSeconds_ = -1;
    int state_ = kStarting;
    Phase phase_ = kFadeOut;
    ScreenFade fade_;
    uint32_t savedVolume_ = 0;
    bool muted_ = false;
    bool starting_ = false;  // Start runs (a message box of its failure may run the heartbeat)
    // The flight screen's actions that the playing film replaced (null: none replaced).
    std::unique_ptr<FlyingViewActions> savedViewActions_;
};

class FlightRun;
class FlightStreamEffects;

// The program's film services: the flight screen of the flying view, the game's sound, the
// world's theater loader and a flight world for the film's own aircraft.
class GameFilmServices : public FilmDocServices {
public:
    GameFilmServices();
    ~GameFilmServices() override;
    uint32_t DigitalVolume() override;
    void SetDigitalVolume(uint32_t volume) override;
    bool Start3D() override;
    void Shutdown3D() override;
    void FillScreen(int colour) override;
    void DrawFrame() override;
    bool ShowPicture(const std::string& fileName) override;
    void ClearPicture() override;
    void FadeScreenPalette(int percent, bool out) override;
    // On the hardware path the film fades by the flight screen's curtain, as a flight does.
    bool Hardware() override { return FlightScreenCurtain::Hardware(); }
    void CurtainClose(uint32_t ms) override { curtain_.Close(ms); }
    void CurtainOpen(uint32_t ms) override { curtain_.Open(ms); }
    // The pre-flight picture stays in view through the closing curtain, as through the
    // palette fade: a curtain frame would present the page over it.
    void CurtainFrame(uint32_t elapsedMs) override {
        if (!picture_) curtain_.Frame(elapsedMs);
    }
    void ShowMessageBox(const std::string& text) override;
    void Message(const std::string& text) override;
    void TextLine(const std::string& text, int colour) override;
    void ResetFlightWorld(int type, int station, uint32_t now) override;
    bool LoadTheater(const FilmRecord::Theater& theater) override;
    FlightKeyboard* Keyboard() override;
    void StartSounds(int ownType) override;
    void UpdateSound() override;
    void StopSounds() override;
    void SoundEvent(int event) override;
    void GunSound() override;
    void ShowFilmTime(const std::string& text) override;
    void ShowColourState(int32_t state) override;

private:
    std::unique_ptr<FlightRun> run_;
    std::unique_ptr<FlightStreamEffects> effects_;  // declared after run_: goes first
    std::unique_ptr<FilmAircraftWorld> theater_;
    bool recordsLoaded_ = false;
    bool picture_ = false;  // the pre-flight picture is shown
    FlightScreenCurtain curtain_;
};
