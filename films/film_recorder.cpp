/*
 * Turns the own aircraft's state and events into coded film records and appends them to one file.
 * The control functions name a film, open it and write a start record with a full snapshot. After
 * that the put functions fill a shared scratch record and pass it to put_film_packet, which
 * encodes it, checks the size limit and writes it. They share g_Film, where recording opens most
 * writers and full shuts put_film_packet. Each start, also after a pause, begins a stretch with
 * its own origin for record times.
 */
#include "films/film_recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/files.h"

// The flags combine into states: started with recording is filming, started alone is a pause, and
// started with full is a film cut by a write failure, which refuses to start until new_film_name
// clears started. A film that was stopped or reached its limit has started false and nameUsed
// true, so the next start takes a new name.
FilmState g_Film;

namespace {

std::function<void(const std::string&)> g_show;
// Borrowed pointers: nothing here deletes them, so whoever installs a source or ring keeps it
// alive until it is replaced or set to null.
FilmFlightSource* g_source = nullptr;
FilmTimedRestores* g_ring = nullptr;

void Show(const std::string& text) {
    if (g_show) g_show(text);
}

std::string Format(const char* format, const char* text) {
    char line[512];
    std::snprintf(line, sizeof line, format, text);
    return line;
}

uint32_t Now() { return g_gameTick; }
// The unsigned subtraction comes first, so times stay right when the tick counter wraps: origin
// 0xFFFFFFF0 and now 0x10 give 32.
int32_t SinceOrigin() { return static_cast<int32_t>(Now() - g_Film.origin); }
// The time of the latest position record since this stretch's start: texts and host lines
// carry it. Before the stretch's first position record it is the start's own time (the
// last position may be of an earlier stretch, or none).
int32_t PositionTime() {
    // With origin 1000 and a last position at 1040 the time is 40; after a resume at origin 5000
    // the old 1040 gives -3960, and so 0.
    const int32_t t = static_cast<int32_t>(g_Film.last_position - g_Film.origin);
    return t < 0 ? 0 : t;
}

// Closes the film file; a failure to flush what was buffered is a write failure.
bool CloseFile() {
    if (g_Film.file == nullptr) return true;
    const bool ok = std::fclose(g_Film.file) == 0;
    // fclose gives up the stream even when it fails, so the pointer is dropped either way; keeping
    // it would lead to a second close.
    g_Film.file = nullptr;
    return ok;
}

// Writes the end record straight to the file (whatever the size limit says) and closes
// it; false when the disk took either badly.
bool EndAndClose() {
    if (g_Film.file == nullptr) return true;
    // This can run from inside put_film_packet, so the end record is a separate one and the
    // caller's scratch record stays as it was.
    FilmRecord* end = new FilmRecord;
    end->kind = kFilmEnd;
    end->time = PositionTime() + 20;
    char buffer[kFilmBufferSize];
    const int n = FilmEncodeRecord(end, buffer);
    delete end;
    bool ok = std::fwrite(buffer, 1, static_cast<size_t>(n), g_Film.file) == static_cast<size_t>(n);
    if (ok) g_Film.size += n;
    // CloseFile stands first so that it runs even after a failed write; the other way round, &&
    // would skip it and leave the file open.
    ok = CloseFile() && ok;
    return ok;
}

// EndAndClose writes to the file directly, so the full flag set here does not hold back the end
// record. started is left alone: a film that fails while running stays started, and
// start_film_recording then repeats the write error instead of opening another file.
void abort_film_recording() {
    Show(kFilmWriteError);
    g_Film.full = true;
    g_Film.writeFailed = true;
    g_Film.recording = false;
    // The disk may still take the end record; the file is closed either way.
    EndAndClose();
}

void queue_film_name(const std::string& name) {
    g_Film.newFilms.push_back(name);
}

bool write_film_header() {
    char head[kFilmHeadSize];
    std::memcpy(head, kFilmMagic, kFilmMagicSize);
    head[8] = kFilmCurrentVersionChar;
    head[9] = kFilmRevisionChar;
    if (std::fwrite(head, 1, sizeof head, g_Film.file) != sizeof head) return false;
    // Set, not added to, so the count of an earlier film does not carry over.
    g_Film.size = kFilmHeadSize;
    return true;
}

// Judges a new film by the limit taken when it was named. If the setting was 500000 then and is
// 400000 now, the film counts as full; a raised setting passes, but the smaller max_size stays in
// force. Clearing full here also lets a new film start after one that ran out.
void set_film_file_name() {
    g_Film.full = false;
    if (get_max_film_size() < g_Film.max_size) g_Film.full = true;
}

// The common writer's last step: the coded part and the raw part.
bool WriteEncoded(const char* buffer, int n, const FilmRecord& r) {
    if (std::fwrite(buffer, 1, static_cast<size_t>(n), g_Film.file) != static_cast<size_t>(n)) return false;
    g_Film.size += n;
    // Host lines and texts have a raw tail outside the buffer. FilmWriteRaw's own count is added
    // because line feeds are stored as CR LF, so the tail can be longer than dataLength.
    if (r.kind == kFilmHostLine || r.kind == kFilmText) {
        const long raw = FilmWriteRaw(g_Film.file, r.data, r.dataLength);
        if (raw < 0) return false;
        g_Film.size += raw;
    }
    return std::ferror(g_Film.file) == 0;
}

// One scratch record for the writers (a record holds large buffers).
FilmRecord& Scratch() {
    // Each call hands out the same record, so one writer's record must be written out before the
    // next writer runs. Only the counts are reset; the other fields keep what the last record
    // left, and each writer sets those its kind uses.
    static FilmRecord* record = new FilmRecord;
    record->dataLength = 0;
    record->timedCount = 0;
    record->entryCount = 0;
    return *record;
}

void WriteState(int kind, int32_t value, int32_t time) {
    FilmRecord& r = Scratch();
    r.kind = static_cast<int8_t>(kind);
    r.value = static_cast<int16_t>(value);
    r.time = time;
    put_film_packet(&r);
}

// Puts down the full state after a start record. The put functions called in the middle return at
// once unless recording is set, so it must be on before this runs.
void WriteSnapshot() {
    if (g_source == nullptr) return;
    const FilmSnapshot s = g_source->GetSnapshot();
    const int32_t t = SinceOrigin();
    WriteState(kFilmEngine, s.anyEngineRunning ? 0 : 3, t);
    WriteState(s.boostOn ? kFilmThrottleBoost : kFilmThrottle, s.throttle, t);
    if (s.retractableGear) WriteState(kFilmGear, s.gearBits ^ 1, t);
    // The encoder refuses negative state values, hence the shift: a rudder of -128 is stored as 0,
    // and 0 as 128.
    WriteState(kFilmRudder, s.rudder + 128, t);
    WriteState(kFilmWarningLamps, s.warningLamps, t);
    if (s.hasFlaps) WriteState(kFilmFlaps, s.flaps, t);
    if (s.vehicleClass3) WriteState(kFilmGearSelector, s.gearSelector, t);
    // Fuel in 128ths of the full amount: 500 of 1000 gives 64. 128LL makes the product 64-bit, so
    // large values do not overflow, and a full fuel of 0 gives 0 instead of a division by zero.
    WriteState(kFilmFuel, s.fullFuel > 0 ? static_cast<int32_t>(128LL * s.fuel / s.fullFuel) : 0, t);
    WriteState(kFilmEngineGauge, static_cast<int32_t>(128LL * s.engineGauge / 7500), t);
    if (s.extraGauge >= 95) WriteState(kFilmExtraGauge, s.extraGauge, t);
    put_film_flags();
    put_film_timed_flags();
    put_film_light();
    put_film_offsets();
    put_film_player_directory();
    WriteState(kFilmAutopilot, s.autopilot, t);
    WriteState(kFilmAmmunition, s.ammunition, t);
    WriteState(kFilmCountry, s.country, t);
}

}  // namespace

void set_film_message_function(std::function<void(const std::string&)> show) { g_show = std::move(show); }
void set_film_flight_source(FilmFlightSource* source) { g_source = source; }
void set_film_timed_restores(FilmTimedRestores* ring) { g_ring = ring; }

void reset_film_module() {
    // Closed first, since the fresh FilmState would overwrite the pointer to the open file.
    CloseFile();
    g_Film = FilmState{};
}

int32_t get_max_film_size() { return g_User.GetMaxFilmSize(); }

// ---- control ----

void new_film_name() {
    // A film still open (paused) is ended and closed before its name is given up.
    if (g_Film.file != nullptr && !g_Film.full) {
        g_Film.recording = false;
        if (!EndAndClose()) Show(kFilmWriteError);
    }
    CloseFile();
    g_Film.started = false;
    g_Film.recording = false;
    g_Film.writeFailed = false;
    std::string dir = g_System.GetDir(kDirTemp);
    if (dir.empty()) dir = g_System.GetDir(kDirFilms);
    // The counter starts afresh with each run: a film an earlier run left in the folder (its
    // Rename A Film cancelled) keeps its name, and the new film takes the next free one.
    char name[32];
    // With the counter at 3 and FILM0003.CAM already there, the loop settles on FILM0004.CAM and
    // leaves the counter at 5.
    do {
        std::snprintf(name, sizeof name, "FILM%04d.CAM", static_cast<int>(g_Film.counter));
        ++g_Film.counter;
    } while (platform::FileExists(dir + "\\" + name));
    g_Film.path = dir + "\\" + name;
    // Listed before any file exists, so a name that is never filmed is in the list too.
    queue_film_name(name);
    g_Film.nameUsed = false;
    // The limit is fixed once for each name; set_film_file_name compares it with the setting of
    // the moment.
    g_Film.max_size = get_max_film_size();
}

void start_film_recording() {
    if (g_filmPlayback) return;
    if (!g_Film.started) {
        // A name whose film has been made and ended is not used again: that film is kept.
        if (g_Film.path.empty() || g_Film.nameUsed) new_film_name();
        set_film_file_name();
        if (g_Film.full) {
            Show(kFilmOutOfFilm);
            return;
        }
        if (g_Film.file == nullptr) {
            g_Film.file = std::fopen(platform::ToHostPath(g_Film.path).c_str(), "wb");
            if (g_Film.file == nullptr) {
                Show(kFilmCameraMalfunction);
                return;
            }
            // Set as soon as the file exists, so a film whose header fails still uses up its name.
            g_Film.nameUsed = true;
            if (!write_film_header()) {
                abort_film_recording();
                // abort_film_recording leaves started as it finds it, here false. Setting it sends
                // the next start to the full branch, which shows the write error.
                g_Film.started = true;
                return;
            }
        }
    } else if (g_Film.full) {
        Show(g_Film.writeFailed ? kFilmWriteError : kFilmOutOfFilm);
        return;
    }
    // recording and origin come before any record: the snapshot's put functions test the one, and
    // SinceOrigin counts from the other.
    g_Film.recording = true;
    g_Film.started = true;
    g_Film.origin = Now();

    FilmRecord& r = Scratch();
    r.kind = kFilmStart;
    r.time = 0;
    FilmStartInfo start;
    if (g_source) start = g_source->GetStart();
    r.start.aircraftType = static_cast<int16_t>(start.aircraftType);
    r.start.crewStation = static_cast<uint8_t>(start.crewStation);
    r.start.flightTicks = start.flightTicks;
    r.start.x = start.x;
    r.start.y = start.y;
    r.start.z = start.z;
    // Positions are stored as steps from this point, so it must match the start record; otherwise
    // the whole track would be shifted by the difference.
    g_Film.ref_x = start.x;
    g_Film.ref_y = start.y;
    g_Film.ref_z = start.z;
    put_film_packet(&r);

    if (g_source) {
        WriteState(kFilmStreamMode, g_source->GetSnapshot().streamMode, SinceOrigin());
        const FilmTheaterInfo theater = g_source->GetTheater();
        FilmRecord& t = Scratch();
        t.kind = kFilmTheater;
        t.time = SinceOrigin();
        // snprintf cuts a long name to its field, so the length check below looks at the full
        // strings. A refused theater record does not stop the film.
        std::snprintf(t.theater.terrain, sizeof t.theater.terrain, "%s", theater.terrain.c_str());
        std::snprintf(t.theater.objects, sizeof t.theater.objects, "%s", theater.objects.c_str());
        t.theater.terrainId[0] = theater.terrainId[0];
        t.theater.terrainId[1] = theater.terrainId[1];
        t.theater.objectsId[0] = theater.objectsId[0];
        t.theater.objectsId[1] = theater.objectsId[1];
        // A name that does not fit its field is refused rather than cut.
        if (theater.terrain.size() > kFilmTheaterNameSize || theater.objects.size() > kFilmTheaterNameSize) {
            Show(kFilmBadFrame);
        } else {
            put_film_packet(&t);
        }
        WriteSnapshot();
    }
    // One of the records above may have met the limit or a write error; its message has been shown
    // and the file is closed.
    if (g_Film.full) return;
    Show(Format(kFilmCameraStarts, g_Film.path.c_str()));
    show_film_remaining();
    // Makes the next host line due at once, also after a pause.
    g_Film.next_host_line = Now();
}

void pause_film_recording() {
    if (g_filmPlayback) return;
    // The file stays open and started stays true, so the next start carries on in the same file.
    g_Film.recording = false;
    Show(kFilmCameraStopped);
    show_film_remaining();
}

void stop_film_recording() {
    if (g_Film.full) return;
    if (g_Film.file == nullptr) {
        g_Film.recording = false;
        g_Film.started = false;
        return;
    }
    // Recording or paused: the film gets its end record and is closed.
    g_Film.recording = false;
    const bool ok = EndAndClose();
    g_Film.started = false;
    // A failed end leaves the same flags as abort_film_recording, so starting again shows the
    // write error until a new name is taken.
    if (!ok) {
        Show(kFilmWriteError);
        g_Film.full = true;
        g_Film.writeFailed = true;
        g_Film.started = true;
    }
}

void show_film_remaining() {
    int64_t left = 0;
    // The used share is rounded down, so what remains is rounded up: 2999 of 10000 counts as 29
    // percent used and 71 is shown.
    if (g_Film.max_size > 0) left = 100 - g_Film.size * 100 / g_Film.max_size;
    if (left < 0) left = 0;
    char line[64];
    std::snprintf(line, sizeof line, kFilmRemaining, static_cast<int>(left));
    Show(line);
}

// ---- the new-film list ----

bool next_queued_film_name(std::string* name) {
    if (g_Film.cursor >= g_Film.newFilms.size()) return false;
    *name = g_Film.newFilms[g_Film.cursor++];
    return true;
}

void clear_film_name_queue() {
    // List and cursor are reset together; a cursor left at 3 would hide the first three names of
    // the next list.
    g_Film.newFilms.clear();
    g_Film.cursor = 0;
}

void forget_film_names() { clear_film_name_queue(); }

// ---- writers ----

void put_film_packet(FilmRecord* record) {
    if (g_Film.full || g_Film.file == nullptr) return;
    char buffer[kFilmBufferSize];
    const int n = FilmEncodeRecord(record, buffer);
    // A record that does not encode costs only itself: nothing has been written yet, and the film
    // goes on.
    if (n < 0) {
        Show(kFilmBadFrame);
        return;
    }
    // Keeps 10 bytes free beyond the record, enough for the 5-byte end record. With max_size
    // 100000 and size 99960, a length of 29 passes (99999) and one of 30 ends the film.
    if (record->kind != kFilmEnd && g_Film.size + record->length + 10 >= g_Film.max_size) {
        // This has to run before full is set: stop_film_recording returns at once on a full film,
        // which would then miss its end record and stay open.
        stop_film_recording();
        Show(kFilmOutOfFilm);
        g_Film.full = true;
        return;
    }
    if (!WriteEncoded(buffer, n, *record)) abort_film_recording();
}

void put_film_text(const std::string& text) {
    if (!g_Film.recording) return;
    FilmRecord& r = Scratch();
    r.kind = kFilmText;
    r.time = PositionTime();
    // A line longer than a record can hold keeps what fits.
    r.dataLength = static_cast<int32_t>(text.size() > static_cast<size_t>(kFilmMaxData) ? kFilmMaxData : text.size());
    std::memcpy(r.data, text.data(), static_cast<size_t>(r.dataLength));
    put_film_packet(&r);
}

void put_film_state(int kind, int16_t value) {
    if (!g_Film.recording) return;
    WriteState(kind, value, SinceOrigin());
}

void put_film_gunfire() {
    if (!g_Film.recording) return;
    FilmRecord& r = Scratch();
    r.kind = kFilmGunfire;
    r.time = SinceOrigin();
    put_film_packet(&r);
}

void put_film_position() {
    if (!g_Film.recording || g_source == nullptr) return;
    const uint32_t now = Now();
    // At most one position in 20 ticks, however often this is called.
    if (now - g_Film.last_position < 20) return;
    g_Film.last_position = now;
    const FilmPositionInfo p = g_source->GetPosition();
    FilmRecord& r = Scratch();
    const bool station = p.stationCapability || p.inCrewStation;
    // The station kind also covers a type with the capability while the player is not in the
    // station; values 9 and 10 then hold the stick, not the aim point.
    r.kind = station ? kFilmStationPosition : kFilmPosition;
    r.time = SinceOrigin();
    r.position.aircraftType = static_cast<int16_t>(p.aircraftType);
    r.position.flags = p.smoke ? 1 : 0;
    int16_t* v = r.position.values;
    // Each value within its field (stored + 3600 in two digits); a move larger than one
    // record carries is taken up by the following records.
    auto field = [](int32_t value) { return static_cast<int16_t>(std::clamp(value, kFilmPositionMin, kFilmPositionMax)); };
    v[0] = field(p.x - g_Film.ref_x);
    v[1] = field(p.y - g_Film.ref_y);
    v[2] = field((p.z - g_Film.ref_z) / 8);
    // The reference moves by what was stored, not by what was flown, so remainders are not lost. A
    // height 3 above the reference stores 0 and leaves it alone; at 9 above, 1 is stored and the
    // reference rises by 8.
    g_Film.ref_x += v[0];
    g_Film.ref_y += v[1];
    g_Film.ref_z += 8 * v[2];
    v[3] = field(p.heading);
    v[4] = field(p.bank);
    v[5] = field(p.pitch);
    // Airspeed has no 3600 shift in the film, so its range starts at 0 and reaches 3600 further up
    // than the others.
    v[6] = static_cast<int16_t>(std::clamp(p.airspeed / 8, 0, kFilmPositionMax + 3600));
    v[7] = field(p.vehicleClass3 ? (p.vehicleValue >> 3) : p.verticalSpeed / 8);
    v[8] = field(p.gLoad);
    if (p.inCrewStation) {
        // Both axes are scaled to 640 whatever the screen size: 400 on a width of 800 gives 320. A
        // size of 0 gives 0 rather than a division by zero.
        v[9] = field(p.screenWidth > 0 ? p.aimX * 640 / p.screenWidth : 0);
        v[10] = field(p.screenHeight > 0 ? p.aimY * 640 / p.screenHeight : 0);
    } else {
        v[9] = field(p.stickX);
        v[10] = field(p.stickY);
    }
    for (int i = 0; i < 3; ++i) v[11 + i] = field(station ? p.stationAngles[i] : 0);
    put_film_packet(&r);
}

void put_film_host_records(int32_t x, int32_t y, int32_t z, const char* line, int32_t length) {
    if (!g_Film.recording) return;
    FilmRecord& r = Scratch();
    r.kind = kFilmHostLine;
    r.time = PositionTime();
    r.host.x = x >> 4;
    r.host.y = y >> 4;
    r.host.z = z >> 4;
    // Checked before the copy, which would otherwise run past r.data or take a negative length as
    // a huge size.
    if (length < 0 || length > kFilmMaxHostLine) {
        Show(kFilmBadFrame);
        return;
    }
    std::memcpy(r.data, line, static_cast<size_t>(length));
    r.dataLength = length;
    put_film_packet(&r);
}

// A line with a kind record is due without moving the timer. The signed difference keeps the order
// across a tick wrap: now 0xFFFFFFFE against 5 gives -7, not yet due. The next time counts from
// now, so a long silence is not followed by a burst of lines.
bool film_host_line_due(bool heldKindRecord) {
    if (heldKindRecord) return true;
    const uint32_t now = Now();
    if (static_cast<int32_t>(now - g_Film.next_host_line) < 0) return false;
    g_Film.next_host_line = now + 15;
    return true;
}

void put_film_voice(int channel, int flags, int32_t length, const uint8_t* data) {
    if (!g_Film.recording) return;
    FilmRecord& r = Scratch();
    r.kind = kFilmVoice;
    r.time = SinceOrigin();
    r.voice.channel = static_cast<int16_t>(channel);
    r.voice.flags = static_cast<int16_t>(flags);
    if (length < 0 || length > kFilmMaxVoiceData) {
        Show(kFilmBadFrame);
        return;
    }
    std::memcpy(r.data, data, static_cast<size_t>(length));
    r.dataLength = length;
    put_film_packet(&r);
}

void put_film_bomb(int32_t x, int32_t y, int32_t z, int32_t horizontalSpeed, int32_t verticalSpeed,
                   int32_t heading, uint32_t releaseTick, uint32_t fallEndTick) {
    if (!g_Film.recording) return;
    const uint32_t now = Now();
    FilmRecord& r = Scratch();
    r.kind = kFilmBomb;
    r.time = SinceOrigin();
    r.bomb.x = x >> 4;
    r.bomb.y = y >> 4;
    r.bomb.z = z >> 4;
    r.bomb.heading = static_cast<int16_t>(heading);
    // Horizontal speed in the low half, vertical in the high half as 16-bit two's complement:
    // 0x123 and -10 give 0xFFF60123.
    r.bomb.speeds = (static_cast<uint32_t>(horizontalSpeed) & 0xFFFFu) | (static_cast<uint32_t>(verticalSpeed) << 16);
    // Both ticks are relative to now and raised by 16384, so a release up to 16384 ticks ago still
    // fits an unsigned half. Released now is 0x4000; a fall ending in 256 ticks is 0x4100.
    r.bomb.ticks = ((releaseTick - now + 16384) & 0xFFFFu) | ((fallEndTick - now + 16384) << 16);
    put_film_packet(&r);
}

void put_film_flags() {
    if (!g_Film.recording || g_source == nullptr) return;
    const FilmSnapshot s = g_source->GetSnapshot();
    FilmRecord& r = Scratch();
    r.kind = kFilmStepMode;
    r.time = SinceOrigin();
    for (int i = 0; i < 3; ++i) r.stepMode[i] = static_cast<int16_t>(s.stepMode[i]);
    put_film_packet(&r);
}

void put_film_light() {
    if (!g_Film.recording || g_source == nullptr) return;
    const FilmSnapshot s = g_source->GetSnapshot();
    FilmRecord& r = Scratch();
    r.kind = kFilmLight;
    r.time = SinceOrigin();
    r.light[0] = static_cast<int16_t>(s.lightAzimuth);
    r.light[1] = static_cast<int16_t>(s.lightElevation);
    put_film_packet(&r);
}

void put_film_offsets() {
    if (!g_Film.recording || g_source == nullptr) return;
    const FilmSnapshot s = g_source->GetSnapshot();
    FilmRecord& r = Scratch();
    r.kind = kFilmSectorOffsets;
    r.time = SinceOrigin();
    r.sectorOffsets[0] = static_cast<int16_t>(s.sectorOffsets[0]);
    r.sectorOffsets[1] = static_cast<int16_t>(s.sectorOffsets[1]);
    put_film_packet(&r);
}

void put_film_timed_flags() {
    if (!g_Film.recording || g_ring == nullptr) return;
    // An empty ring writes no record at all, as the encoder refuses one without entries.
    const std::vector<FilmRestoreEntry> entries = g_ring->Entries();
    const uint32_t now = Now();
    // A long ring goes into as many records as it needs; the player adds each entry once.
    for (size_t first = 0; first < entries.size(); first += kFilmTimedFlagsPerRecord) {
        FilmRecord& r = Scratch();
        r.kind = kFilmTimedFlags;
        r.time = SinceOrigin();
        const size_t count = std::min(entries.size() - first, static_cast<size_t>(kFilmTimedFlagsPerRecord));
        for (size_t i = 0; i < count; ++i) {
            r.timed[i].object = entries[first + i].object;
            // Counted from now and signed: due in 300 ticks is 300, already past is negative.
            r.timed[i].ticks = static_cast<int32_t>(entries[first + i].restoreTick - now);
        }
        r.timedCount = static_cast<int32_t>(count);
        put_film_packet(&r);
    }
}

void put_film_player_directory() {
    if (!g_Film.recording || g_source == nullptr) return;
    FilmRecord& r = Scratch();
    r.kind = kFilmPlayerDirectory;
    r.time = SinceOrigin();
    // Operation 0 carries the capacity and is written even for an empty directory; the players
    // follow in records of operation 1.
    r.directory.operation = 0;
    r.directory.value = static_cast<int16_t>(g_source->GetDirectoryCapacity());
    put_film_packet(&r);
    const std::vector<FilmPlayer> players = g_source->GetDirectoryPlayers();
    for (size_t first = 0; first < players.size(); first += kFilmDirectoryEntriesPerRecord) {
        FilmRecord& a = Scratch();
        a.kind = kFilmPlayerDirectory;
        a.time = SinceOrigin();
        a.directory.operation = 1;
        const size_t count = std::min(players.size() - first, static_cast<size_t>(kFilmDirectoryEntriesPerRecord));
        for (size_t i = 0; i < count; ++i) {
            const FilmPlayer& p = players[first + i];
            a.entries[i].id = static_cast<int16_t>(p.id);
            // An ID text is at most five characters.
            std::snprintf(a.entries[i].cpid, sizeof a.entries[i].cpid, "%.5s", p.cpid.c_str());
        }
        a.entryCount = static_cast<int32_t>(count);
        a.directory.value = static_cast<int16_t>(count);
        put_film_packet(&a);
    }
}

// ---- reading ----

int get_next_frame(FilmRecord* record, int expected) {
    if (g_Film.file == nullptr) {
        record->kind = kFilmError;
        return kFilmError;
    }
    std::string why;
    // The reader needs the elapsed time because a record holds only the low part of its own. Of
    // the failures, a bad kind alone is announced here; the others just return the error kind.
    const int kind = FilmReadRecord(g_Film.file, record, expected, Now() - g_Film.origin, &why);
    if (kind == kFilmError && why == "bad kind") Show(kFilmBadPacketType);
    return kind;
}
