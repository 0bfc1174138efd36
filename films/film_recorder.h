// The film recorder: turns a flight into a film while the player flies. Plain functions
// over one module-level state record, g_Film, which the film player shares.
//
// The flight drives it: the flight commands call new_film_name, start_film_recording,
// pause_film_recording and stop_film_recording; the flight step, the cockpit, the message
// area, the host link and the voice path call the record writers while g_Film.recording
// is set. What the recorder needs to know of the flight (the own aircraft, the snapshot,
// the theater, the player directory, the ring of timed object restores) it asks through
// FilmFlightSource and FilmTimedRestores, which the flight installs. Times are ticks of
// the game clock (g_gameTick).
//
// Films are written into the temporary directory as "FILM%04d.CAM" and listed, so that
// the front-end rooms can offer to keep them. Every film that is begun is ended: stopped,
// replaced by a new one, cut at its size limit or cut by a write failure, it gets its end
// record (as far as the disk allows) and is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "films/film_format.h"

// The own aircraft at the start of a film.
struct FilmStartInfo {
    int aircraftType = 0;
    int crewStation = 0;
    int32_t flightTicks = 0;  // ticks since the flight began
    int32_t x = 0, y = 0, z = 0;
};

// The aircraft's state written after every start record.
struct FilmSnapshot {
    bool anyEngineRunning = false;
    bool boostOn = false;
    int throttle = 0;  // 0..200
    bool retractableGear = false;  // capability bit 0x10
    int gearBits = 0;
    int rudder = 0;
    int warningLamps = 0;
    bool hasFlaps = false;  // capability bit 0x40
    int flaps = 0;
    bool vehicleClass3 = false;
    int gearSelector = 0;
    int32_t fuel = 0;
    int32_t fullFuel = 0;  // the type's full fuel
    int32_t engineGauge = 0;
    int extraGauge = 0;
    int stepMode[3] = {0, 0, 1};  // sub-step shift, mode flag, step multiplier
    int lightAzimuth = 0, lightElevation = 0;
    int sectorOffsets[2] = {0, 0};
    int autopilot = 0;
    int ammunition = 0;
    int country = 0;
    int streamMode = 0;  // the in-flight stream mode, 0..3
};

// The own aircraft for a position record.
struct FilmPositionInfo {
    int aircraftType = 0;
    bool smoke = false;
    int32_t x = 0, y = 0, z = 0;
    int heading = 0, pitch = 0, bank = 0;  // tenths of a degree
    int32_t airspeed = 0;
    int32_t verticalSpeed = 0;
    bool vehicleClass3 = false;
    int32_t vehicleValue = 0;  // the vehicle engine speed (class 3)
    int gLoad = 0;
    int stickX = 0, stickY = 0;
    bool inCrewStation = false;
    int aimX = 0, aimY = 0;  // the gunner's aim point in screen pixels
    int screenWidth = 0, screenHeight = 0;
    bool stationCapability = false;  // the type has capability bit 0x1000
    int stationAngles[3] = {0, 0, 0};
};

// The names and identity words of the loaded terrain and object data files.
struct FilmTheaterInfo {
    std::string terrain;
    uint32_t terrainId[2] = {0, 0};
    std::string objects;
    uint32_t objectsId[2] = {0, 0};
};

struct FilmPlayer {
    int id = 0;
    std::string cpid;  // at most 5 characters
};

// What the flight tells the recorder. The flight installs one while it runs.
class FilmFlightSource {
public:
    virtual ~FilmFlightSource() = default;
    virtual FilmStartInfo GetStart() = 0;
    virtual FilmSnapshot GetSnapshot() = 0;
    virtual FilmPositionInfo GetPosition() = 0;
    virtual FilmTheaterInfo GetTheater() = 0;
    // The player directory: its capacity and its players in id order.
    virtual int GetDirectoryCapacity() = 0;
    virtual std::vector<FilmPlayer> GetDirectoryPlayers() = 0;
};

// The ring of timed object restores: its entries from the oldest.
struct FilmRestoreEntry {
    uint32_t restoreTick = 0;
    uint16_t object = 0;
};
class FilmTimedRestores {
public:
    virtual ~FilmTimedRestores() = default;
    virtual std::vector<FilmRestoreEntry> Entries() = 0;
};

// The film module's one state record.
struct FilmState {
    std::FILE* file = nullptr;
    std::string path;  // the film being recorded or played
    bool recording = false;
    bool started = false;  // begun and not stopped (it may be paused)
    bool full = false;     // at its size limit, or a write failed: nothing more is written
    bool writeFailed = false;
    bool nameUsed = false;  // a file has been made under the current name
    int32_t max_size = 0;
    int64_t size = 0;  // bytes in the file
    uint32_t origin = 0;
    uint32_t last_position = 0;
    int32_t ref_x = 0, ref_y = 0, ref_z = 0;
    uint32_t next_host_line = 0;
    int32_t counter = 0;
    std::vector<std::string> newFilms;
    size_t cursor = 0;
};
extern FilmState g_Film;

// Texts the recorder shows in the message area.
inline constexpr const char* kFilmCameraMalfunction = "Camera malfunction.";
inline constexpr const char* kFilmOutOfFilm = "Out of Film!";
inline constexpr const char* kFilmCameraStarts = "Camera starts (file %s).";
inline constexpr const char* kFilmCameraStopped = "Camera stopped.";
inline constexpr const char* kFilmRemaining = "You have %d%% film remaining.";
inline constexpr const char* kFilmBadFrame = "Bad frame!";
inline constexpr const char* kFilmWriteError = "Film write error; disk could be full! Recording Aborted.";
inline constexpr const char* kFilmBadPacketType = "Bad packet type in get_next_frame()!";

// Where the module's message lines go (the flight screen's message area); none: dropped.
void set_film_message_function(std::function<void(const std::string&)> show);
// The flight's side; null removes it (nothing is recorded about the aircraft then).
void set_film_flight_source(FilmFlightSource* source);
void set_film_timed_restores(FilmTimedRestores* ring);
// Back to the program-start state (an open film is closed first, without an end record).
void reset_film_module();

// ---- control ----
void new_film_name();
void start_film_recording();
void pause_film_recording();
void stop_film_recording();
void show_film_remaining();
// The MaxFilmSize setting.
int32_t get_max_film_size();

// ---- the new-film list ----
// The next listed name (the cursor moves on); false, name untouched, when used up.
bool next_queued_film_name(std::string* name);
void clear_film_name_queue();
// Called when a flight begins.
void forget_film_names();

// ---- record writers (nothing unless recording) ----
void put_film_packet(FilmRecord* record);
void put_film_text(const std::string& text);
void put_film_state(int kind, int16_t value);
void put_film_gunfire();
void put_film_position();
// line: one received in-flight line, as the dispatcher took it, first to last byte.
void put_film_host_records(int32_t x, int32_t y, int32_t z, const char* line, int32_t length);
// Whether a received line is to be recorded: when it held a kind record, or when the
// time for the next periodic line has come (which then moves 15 ticks on).
bool film_host_line_due(bool heldKindRecord);
void put_film_voice(int channel, int flags, int32_t length, const uint8_t* data);
void put_film_bomb(int32_t x, int32_t y, int32_t z, int32_t horizontalSpeed, int32_t verticalSpeed,
                   int32_t heading, uint32_t releaseTick, uint32_t fallEndTick);
void put_film_flags();
void put_film_light();
void put_film_offsets();
void put_film_timed_flags();
void put_film_player_directory();

// ---- reading ----
// Reads the next record of the open film (g_Film.file) with the time restored against
// the game tick and g_Film.origin; a kind outside 0..37 shows "Bad packet type in
// get_next_frame()!". Returns the kind left in the record (12 for anything unreadable).
int get_next_frame(FilmRecord* record, int expected);
