// The player's commands during a flight: the numbered flight actions with their view, map,
// bomb-camera, engine, film and time keys, the typed line and its one-letter commands, and
// the film take-over keys. FlightCommands keeps the state the flight screen and the 3D view
// read (FlightViewState) and reaches what lies above the simulation (screen, renderer,
// sound, controls, the in-flight stream, the computer pilots) through FlightCommandSeams.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "flight/flight_input.h"

// What the commands set for the flight screen and the camera.
struct FlightViewState {
    // View direction: 0 forward, 1 and 2 the sides, 3 rear, 4 and 5 rear towards side 1
    // or 2, 6 up, 7 and 8 up towards side 1 or 2.
    int viewDirection = 0;
    int viewSet = 0;  // 0..2
    bool viewChanged = false;
    bool viewLocked = false;  // the map view locks the view keys
    bool mapView = false;
    int32_t mapX = 0, mapY = 0;
    int32_t mapStep = 32768;  // world units per map scroll and zoom step
    bool mapMoved = false;
    bool externalView = false;       // offline: outside view instead of the cockpit
    int32_t cameraDistance = 60;     // outside camera distance behind the aircraft (flight units)
    int bombsightMagnification = 1;  // 1..8
    bool bombsightView = false;
    int detailLevel = 0;   // -1 map, 0..4
    int pictureRange = 0;  // the picture range setting: 0, 1, 2, 7, 8
    bool panelShown = true;
    int helpImage = -1;  // -1 none, else the image shown
    bool keyShift = false;
    bool mouseShifted = false;
    bool playerLabels = false;
    int playerLabelRequests = 0;  // presses asking for the next player
    bool paused = false;
    int tagMode = 0;  // 0 all, 1 friends, 2 enemies, 3 bias
    int maxTagged = 12;
    bool tagShortId = false, tagShortRange = false;
    int radarRange = 0;  // 0..2
    bool textRequested = false;  // typed line asked for during playback without control
    // Toggles of the "o" command.
    bool overlayShown = false, displayFlag = false, detailBit1000 = false;
    bool renderFlag10000 = false, stickFilterHold = false;
};

// Sounds of the commands.
enum class CommandSound : int { BayDoors, GearGrind, BombWhistle };  // whistle arg 1..3

// Link delay figures of the "d" and "v" commands.
struct LinkDelayStats {
    int value = 0;    // mean delay or variance (ms)
    int count = 0;    // round trips or samples
    int histLo = 0, histHi = 0;  // the fullest histogram bucket (ms)
};

// A field of an in-flight record: size 0 one character, 1..4 a number of size + 1 digits.
struct KindField {
    int value = 0;
    int size = 0;
};

// Everything above the simulation the commands reach. Every call defaults to nothing.
class FlightCommandSeams {
public:
    virtual ~FlightCommandSeams() = default;
    // Flight screen and 3D view.
    virtual void ApplyDetailLevel(int /*level*/) {}  // -1: the map
    virtual void SetMapCamera(int32_t /*x*/, int32_t /*y*/, int32_t /*step*/) {}
    virtual void ResetFlightView() {}
    virtual void SelectCockpitArtView() {}
    virtual void RedrawFlightScreen() {}
    virtual void SetCockpitPanel(bool /*shown*/) {}
    virtual void ScrollMessagesUp() {}    // Ctrl held: to the oldest lines
    virtual void ScrollMessagesDown() {}  // Ctrl held: to the newest lines
    virtual void SaveScreenshot() {}
    virtual void ShowTypedLine(const std::string& /*text*/) {}
    // Film: the camera key, a new film, seeking a film break (-1 last, +1 next), one step
    // of the film's speed (-1 slower, +1 faster) and the state record of the film applied
    // again.
    virtual void FilmCameraKey() {}
    virtual void NewFilm() {}
    virtual void SeekFilmBreak(int /*direction*/) {}
    virtual void FilmSpeedStep(int /*direction*/) {}
    virtual bool FilmSeekRunning() { return false; }
    virtual void ReapplyFilmState() {}
    // Controls and sound.
    virtual void DiscardMouseMotion() {}
    virtual void ResetStickFilter() {}
    virtual void CentreStickIndicator() {}
    virtual bool StopStickForces() { return false; }  // true when force feedback runs
    virtual bool ToggleVoiceMute() { return false; }  // the new state: muted
    virtual bool ToggleSoundPause() { return false; }  // the new state: paused
    virtual void PauseSound(bool /*paused*/) {}
    // Returns the sound's length in ticks.
    virtual int PlayEngineStart(int /*engine*/) { return 0; }
    virtual void PlayEngineStop(int /*engine*/) {}
    virtual void PlaySound(CommandSound /*sound*/, int /*arg*/) {}
    // Settings toggled by the "o" command.
    virtual void ToggleShowLongNames() {}
    virtual void StepMinFps() {}
    virtual void ToggleShowSectorLabels() {}
    // In-flight records: a kind with a text, or with its fields (none, one character, or
    // numbers by size code).
    virtual void SendKindText(int /*kind*/, const std::string& /*text*/) {}
    virtual void SendKind(int /*kind*/, const std::vector<KindField>& /*fields*/) {}
    virtual void SendPositionSample() {}
    // Offline: a crew station chosen (station index, base angle).
    virtual void SelectCrewStation(int /*index*/, int /*base*/) {}
    // Offline squad orders to the computer groups (ResolveSquadOrder applies the mission's
    // rules; "Escort Who?" is the groups' answer when the escorted one is not found).
    virtual void ApplySquadOrder(const SquadOrder& /*order*/) {}
    // Offline: no target marks in the 3 x 3 sector cells around the own aircraft.
    virtual bool SkyClearOfTargets() { return false; }
    // The own aircraft released bombs (its computer group notes it).
    virtual void BombsReleased() {}
    virtual bool LinkDelay(char /*which*/, LinkDelayStats* /*out*/) { return false; }
    // The computer pilots take an abandoned aircraft.
    virtual void ReleasePilotAircraft() {}
    // Waypoint reports and the next waypoint.
    virtual void NextWaypoint() {}
};

// The keyboard as the flight polls it: queued key events and the held keys. Commands come
// from the key bindings: bit 0x80 marks a held command, the low 7 bits its number.
class FlightKeyboard {
public:
    virtual ~FlightKeyboard() = default;
    virtual bool KeysPending() = 0;
    // The next queued event: its character (0 none) and scan code (bit 0x80: released).
    virtual bool NextKey(int* ch, int* scan) = 0;
    virtual bool KeyHeld(int scan) = 0;
    virtual int Modifiers() = 0;
    virtual int LookupKeyBinding(int scan, int modifiers) = 0;  // 0: not bound
};

// The keyboard stick: held commands that move the stick of the own aircraft while its keys
// are down (the flight model's keyboard stick, on until the mouse or joystick moves the
// stick), and a one-shot command that centres it. The numbers are flight commands that
// no other action uses; a key held moves the stick kKeyStickStep a frame up to
// kKeyStickFull, and a released key lets its axis spring back to the centre.
inline constexpr int kKeyStickLeft = 14, kKeyStickRight = 15, kKeyStickForward = 26, kKeyStickBack = 40,
                     kKeyStickCentre = 46;
inline constexpr int kKeyStickStep = 12, kKeyStickFull = 200;

// The flight's command state; one instance per flight.
class FlightCommands {
public:
    FlightCommands();
    void SetSeams(FlightCommandSeams* seams) { seams_ = seams ? seams : &none_; }

    // What a flight tells the commands.
    bool offline = true;
    bool headToHead = false;
    bool filmPlayback = false;
    bool missionLoaded = false;
    bool onlineSlot = false;    // the player has an online player slot
    bool analogRudder = false;  // a rudder axis is fitted
    int ownGroupSide = 0;       // side of the mission's own group
    int startPlacement = 0;     // placement of the start airfield
    std::string logDir;         // the program's log directory ("invisi.log")
    SnapshotSources snapshotSources;
    bool* limitedUpdate = nullptr;  // the simulation tick's limited-update flag
    uint32_t now = 0;

    FlightViewState view;
    FlightActionState actions;
    FilmTakeOver film;
    TypedLine line;
    int32_t outcomeRequest = -2;  // an outcome the commands ended the flight with (-2 none)
    // The parachute command left an undamaged aircraft with fuel and ammunition (read by
    // the scenario scores).
    bool abandonedIntact = false;
    // Offline squad orders: the index of the mission group of a name (-1 none).
    std::function<int(const std::string&)> groupByName;

    // Once a frame: the queued key events, then the held keys into `held` (whose command
    // handler gets the presses and releases). `running`: the flight runs or a film plays.
    void PollFlightKeys(FlightKeyboard& kb, bool running);
    void ProcessQueuedKeys(FlightKeyboard& kb, bool running);
    HeldCommands held;

    // One flight action (1..96): typed character, key scan code (bit 0x80: released).
    void DoFlightAction(int ch, int scan, int action);
    // A held command (1..98) pressed or repeated (released 0) or released (1): views,
    // brakes, gun-station keys, the binding shift, push-to-talk and the keyboard stick
    // become state; the rest run as flight actions (held_keys.cpp).
    void HandleFlightKey(int action, int released);
    // Which held commands fire every frame while held.
    static bool HeldCommandRepeats(int action);
    void CentreKeyboardStick();
    std::function<void(int channel, bool on)> pushToTalk;  // voice transmission on a channel
    // A finished typed line.
    void ParseTypedLine(const std::string& text);
    void DoLetterCommand(char letter, const std::string& rest);
    void SetTagMode(const std::string& text);
    void SendTagMode(char letter);
    void ToggleBombBay();
    void ToggleBombsight(bool on);
    void SelectCrewPositionByLetter(char letter);
    void ToggleMapView(bool on);
    void StartEngines();
    // A new own aircraft or crew station: turret keys, bombsight view and help image off.
    void ClearFlightCommandState();
    void SetBombCamera(bool on, int start);
    void NextFallingBomb(int step);
    // Film playback: taking the controls and following the recorded aircraft.
    void TakeControls(bool take);
    // filmStart: the film's recorded start point (x, y, altitude).
    void SetFilmFollowMode(bool on, int32_t startX = 0, int32_t startY = 0,
                           int32_t startAltitude = 0);
    int32_t filmStart[3] = {0, 0, 0};  // the film's recorded start point
    bool followMode = false;
    bool fixedCameraSet = false;
    int32_t fixedCamera[3] = {0, 0, 0};

    // The context of the restriction test for the own aircraft.
    ActionContext Context() const;
    // The message area: every line the commands show.
    void Say(const std::string& text, int kind = 0);
    // The cockpit art of the view now selected.
    void SelectArtView() { seams_->SelectCockpitArtView(); }

private:
    void ViewKey(int action, int scan);
    void ShiftVehicleGear(int action, Aircraft& a);
    void LetterEngines(const std::string& rest);
    void LetterOption(const std::string& rest);
    void LetterSight(const std::string& rest);
    void LetterParachute();
    void LetterEnd();
    void LetterPositions(const std::string& rest);
    void LetterSector();
    void EndWith(int outcome);

    struct MapSaved {
        int detailLevel = 0, viewDirection = 0, viewSet = 0, pictureRange = 0;
        bool externalView = false, bombsightView = false;
    } mapSaved_;
    int32_t savedAutopilot_ = 0;
    int savedPictureRange_ = 0;
    FlightCommandSeams none_;
    FlightCommandSeams* seams_ = &none_;
};

// Digits at the start of a text: the number and the rest, or false.
bool ParseNumber(const std::string& text, int* value, std::string* rest);
