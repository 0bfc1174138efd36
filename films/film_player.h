// The film player: turns a film back into a flight. It reads the film's first records,
// loads its theater, then on every frame applies the records whose time has come and
// moves the own aircraft smoothly between the recorded positions. Pausing, film breaks
// (seek points), seeking and the speed of time are kept here too; the film document
// drives one step per frame.
//
// A film is untrusted input: every record is bounded by the reader; what a record may do
// to the world goes through FilmPlaybackWorld, whose calls take only checked values
// (a theater name that is a plain file name, key codes of the view and playback commands).
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "films/film_format.h"

// The own aircraft as the player places it (units of the position records: x and y the
// aircraft's fine position / 16, altitude 1/128 m, angles tenths of a degree).
struct FilmPose {
    int32_t x = 0, y = 0, altitude = 0;
    int16_t heading = 0, pitch = 0, bank = 0;
    int32_t airspeed = 0, verticalSpeed = 0;
    int16_t gLoad = 0, stickX = 0, stickY = 0;
    int16_t station[3] = {0, 0, 0};
    bool smoke = false;
};

// An on-screen object a film places (kind 19): its four values and colour as recorded, the
// colour state it shows (80 when placed, then blinking -48 / 48 every 20 ticks until its
// end tick; 32 or 80 once freed), the tick of its next blink and its end tick (0: none).
struct FilmObject {
    bool active = false;
    int16_t values[4] = {};
    uint8_t colour = 0;
    int32_t state = 0;
    uint32_t blinkTick = 0, endTick = 0;
};

// The recorded aircraft while the controls are released: its type (1-based, as recorded),
// fine position (x, y the recorded units x 16; z the altitude x 64 / 312) and attitude
// (tenths of a degree).
struct FilmRecordedAircraft {
    int type = 0;
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0, bank = 0, pitch = 0;
};

// What playback does to the world. The program installs one over the flight
// (FilmAircraftWorld, films/film_flight.h); every call has a default that does nothing.
class FilmPlaybackWorld {
public:
    virtual ~FilmPlaybackWorld() = default;
    // Loads a theater named by plain file names; false when it cannot be loaded.
    virtual bool LoadTheater(const FilmRecord::Theater& /*theater*/) { return true; }
    // A new flight world with the own aircraft of this type and crew station.
    virtual void ResetFlight(int /*aircraftType*/, int /*crewStation*/, uint32_t /*now*/) {}
    virtual void PlaceOwn(const FilmPose& /*pose*/) {}
    // The state kinds 4..10, 14..16, 18, 30..32 with their values.
    virtual void ApplyState(int /*kind*/, int /*value*/) {}
    virtual void Gunfire(uint32_t /*now*/) {}
    // A stored in-flight line (kind 3), for the in-flight stream's own reader and checks.
    virtual void HostLine(const FilmRecord& /*record*/) {}
    virtual void Message(const std::string& /*text*/) {}
    // A line of a kind-22 record in its message colour (0: the default colour); an empty
    // line shows nothing.
    virtual void TextLine(const std::string& text, int /*colour*/) {
        if (!text.empty()) Message(text);
    }
    // A prompt (kind 20), its lines separated by line feeds (FilmPromptText): the keyboard
    // is fed from the film's key ring from now on (ring mode 1).
    virtual void Prompt(const std::string& /*text*/) {}
    // A key of the film's keyboard ring; only keys FilmKeyAllowed passes come here.
    virtual void Key(int /*code*/, int /*flags*/) {}
    virtual void Sound(int /*event*/) {}
    // A voice record (kind 37): flags, channel and its data bytes.
    virtual void Voice(const FilmRecord& /*record*/) {}
    // Kind 34: the film's own player directory (never the player's).
    virtual void PlayerDirectory(const FilmRecord& /*record*/) {}
    // Kind 27: the light's azimuth and elevation, whole degrees.
    virtual void Light(int /*azimuth*/, int /*elevation*/) {}
    // Kind 28: a bomb of another aircraft, x, y, z as stored (fine units / 16), the release
    // delay and fall time in ticks from now; the world range-checks every value.
    virtual void Bomb(int32_t /*x*/, int32_t /*y*/, int32_t /*z*/, int /*speed*/, int /*verticalSpeed*/,
                      int /*heading*/, int /*releaseDelay*/, int /*fallTime*/, uint32_t /*now*/) {}
    // Kind 29: the sector-grid offsets.
    virtual void SectorOffsets(int /*x*/, int /*y*/) {}
    // A film object placed, blinking or freed: the slot (0..29) and its state now.
    virtual void FilmObjectChanged(int /*slot*/, const FilmObject& /*object*/) {}
    // Kind 26: a world object destroyed until restoreTick, unless it already waits in the
    // ring of timed restores (the world checks the object number).
    virtual void TimedFlag(int32_t /*object*/, uint32_t /*restoreTick*/) {}
    // Once per played frame (not while paused), after the records: the world's timed work
    // (objects whose restore tick has passed come back).
    virtual void Frame(uint32_t /*now*/) {}
    // Released controls: the own aircraft flies by its own step for now; the film locks
    // the controls again (a film break, another aircraft type) and the world hands the
    // aircraft back to the film.
    virtual void FlyOwn(uint32_t /*now*/) {}
    virtual void LockControls() {}
    // While the controls are released and the recorded aircraft is followed: the recorded
    // aircraft at a position record of the film's own type, shown as another aircraft.
    virtual void ShowRecorded(const FilmRecordedAircraft& /*aircraft*/) {}
    // Following ended (the controls locked, or the viewer stopped it): the recorded aircraft
    // is no longer shown.
    virtual void HideRecorded() {}
    virtual void PauseChanged(bool /*paused*/) {}
    virtual void TimeRatio(int /*numerator*/, int /*denominator*/) {}
};

// Texts of playback.
inline constexpr const char* kFilmSeekBack = "Seeking last film break...";
inline constexpr const char* kFilmSeekForward = "Seeking next film break...";
inline constexpr const char* kFilmTimeRatio = "Time now passes at %dx normal.";
inline constexpr const char* kFilmOutOfDate =
    "That film is out of date, and cannot be played under this version of Skyrend III. Try using an older "
    "version.";
inline constexpr const char* kFilmTheaterFailed = "The film's theater cannot be loaded.";
inline constexpr const char* kFilmTheaterRefused = "The film names a theater outside the terrain folder.";

// The scan codes a film's key records may push: those of the view and playback commands
// (F1 help, F5..F7 layouts, F9 next plane, F10 map, the view keys of the numeric pad,
// P pause, the seek and speed keys). Keys that record, save, take screenshots or change
// settings are never among them. A code with bit 7 set is the release of the key.
bool FilmKeyAllowed(int scanCode);

struct FilmSeekPoint {
    long position = 0;
    uint32_t seconds = 0;
};

class FilmPlayback {
public:
    static constexpr int kSeekPoints = 20;
    static constexpr int kSeekGap = 5;  // seconds between two kept film breaks
    static constexpr int kObjects = 30;

    explicit FilmPlayback(FilmPlaybackWorld* world);
    ~FilmPlayback();
    FilmPlayback(const FilmPlayback&) = delete;
    FilmPlayback& operator=(const FilmPlayback&) = delete;

    enum class OpenResult { Ok, CannotOpen, NotAFilm, OutOfDate };
    // Opens the film and checks its head (at offset 0 or 128): a version below 8 is out
    // of date. The file stays open for Begin on Ok.
    OpenResult Open(const std::string& path);
    // begin_film_playback: the start, stream mode and theater records read, the theater
    // loaded, the flight world reset. False (the film has ended, message given) when the
    // film is not open, its first records are unreadable or its theater cannot be loaded.
    bool Begin(uint32_t now);
    // The film's clock starts again at `now` (once its world is ready after Begin: the
    // theater's loading is not film time).
    void StartClock(uint32_t now) { origin = displayBase = lastPosition = now; }
    // play_film_records: applies every record due at now; true when the film has ended.
    bool PlayRecords(uint32_t now);
    // interpolate_film_plane: places the own aircraft for now.
    void Interpolate(uint32_t now);
    // One frame of the playback step (seeks resolved, records applied, the aircraft
    // placed); true when the film has ended.
    bool Step(uint32_t now);
    void Close();

    // Film breaks.
    void AddSeekPoint(long position, uint32_t seconds);
    int FindSeekPoint(uint32_t seconds) const;
    void SeekTo(uint32_t seconds, uint32_t now);
    uint32_t FilmSeconds(uint32_t now) const { return (now - displayBase) / 60; }
    int SeekPointCount() const { return seekCount_; }
    const FilmSeekPoint& SeekPoint(int i) const { return seekPoints_[i]; }

    // Film objects: freeing one (state 32 when it was blinking dark with an end tick to
    // come, else 80), freeing all, and one step of their blinking at now.
    void FreeObject(int slot);
    void FreeAllObjects();
    void StepObjects(uint32_t now);
    const FilmObject& Object(int slot) const { return objects_[slot]; }

    // Released controls: while released the own aircraft flies by itself, position records
    // only move the recorded aircraft, and the state records (gear, throttle, rudder, flaps,
    // lamps, gear selector, engines, fuel, gauges, autopilot, ammunition) are held; when
    // the controls are locked again the held values go to the own aircraft, newest last.
    void SetControlsReleased(bool released);
    bool ControlsReleased() const { return released_; }
    // Following the recorded aircraft (only while released; locking ends it): each position
    // record of the own type shows the recorded aircraft as another aircraft.
    void SetFollowRecorded(bool on);
    bool FollowRecorded() const { return follow_; }

    // Playback commands (the flight actions of a film).
    void TogglePause();
    void EndPause() {
        if (paused) TogglePause();
    }
    void SeekBack();
    void SeekForward();
    void Slower();
    void Faster();

    // State.
    int version = 0;
    long headerEnd = kFilmHeadSize;
    bool ended = false;
    bool paused = false;
    bool seeking = false, seekForward = false, seekBack = false;
    bool interpolating = false;
    bool clearView = false;
    uint32_t origin = 0, displayBase = 0, lastPosition = 0;
    int ratioNumerator = 1, ratioDenominator = 1;
    int ownType = 0, ownStation = 0;
    int32_t recordedX = 0, recordedY = 0, recordedZ = 0;
    // The attitude (heading, bank, pitch) and smoke of the latest position record, kept
    // while the controls are released.
    int16_t recordedAttitude[3] = {0, 0, 0};
    bool recordedSmoke = false;
    int valueCount = 11;
    int16_t startValues[14] = {};
    int32_t deltas[14] = {};
    int32_t remainders[14] = {};
    int32_t span = 1;
    FilmPose pose;
    std::string endMessage;  // why the film ended early, when it did
    // Whether the seek commands show their texts (the flight commands show them themselves).
    bool announce = true;

private:
    // The next record of the film through the film module's reader (its time restored
    // against the game tick); kFilmError once nothing more can be read.
    int NextFrame(FilmRecord* r, int expected);
    bool Read(FilmRecord* r, int expected);
    void Apply(const FilmRecord& r, long before, uint32_t now);
    void ApplyPosition(const FilmRecord& r, uint32_t due, uint32_t now);
    bool LoadTheater(const FilmRecord::Theater& t);
    void End(const std::string& why);
    void Say(const std::string& text);

    FilmPlaybackWorld* world_;
    FilmPlaybackWorld none_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<FilmRecord> record_, ahead_, moved_;
    void ShowObject(int slot) { world_->FilmObjectChanged(slot, objects_[slot]); }
    void Lock();
    bool released_ = false;
    bool follow_ = false;
    std::vector<std::pair<int, int>> held_;  // state kind, value: in film order
    FilmObject objects_[kObjects];
    FilmSeekPoint seekPoints_[kSeekPoints];
    int seekCount_ = 0;
    uint32_t latestSeekSeconds_ = 0;
};

// The text of a prompt record as the film shows it: "\n" a line feed, a backslash before any
// other character dropped (the character kept), control characters turned into spaces; at
// most `length` bytes, ending at a 0.
std::string FilmPromptText(const char* text, int32_t length);

// A heading or angle difference brought into -1800..1800 tenths (1801 counts as too large).
int32_t FilmWrapTenths(int32_t d);
