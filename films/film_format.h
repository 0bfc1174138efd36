// The film file: a 10-byte head and a stream of timed records whose fields use the
// printable number coding of the in-flight lines (core/host_number.h).
//
// Head: the magic "SR FILM@", the version character ('*' for version 8) and the revision
// character (world data revision + 33). A reader also accepts the head at offset 128.
//
// Record: kind + 33 (one byte), the length field (2 digits, its meaning per kind), the
// low 12 bits of the time in ticks since the film's time origin (2 digits), then a fixed
// part whose size depends only on the kind and, for some kinds, a variable part.
//
// Raw bytes (host lines, message texts, prompt texts) are stored in the form a text-mode
// file on the game's first platform held them: every line feed is written as CR LF, and a
// reader turns CR LF back into a line feed (a bare line feed reads as itself). So a film
// is the same byte for byte on every platform and films written either way read back.
//
// Lengths read from a film are checked against what a record can hold; a record that does
// not fit, or that is cut short, reads as kind 12.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Record kinds.
inline constexpr int kFilmStart = 0;
inline constexpr int kFilmEnd = 1;
inline constexpr int kFilmPosition = 2;
inline constexpr int kFilmHostLine = 3;
inline constexpr int kFilmGear = 4;
inline constexpr int kFilmThrottle = 5;
inline constexpr int kFilmThrottleBoost = 6;
inline constexpr int kFilmRudder = 7;
inline constexpr int kFilmFlaps = 8;
inline constexpr int kFilmWarningLamps = 9;
inline constexpr int kFilmGearSelector = 10;
inline constexpr int kFilmGunfire = 11;
inline constexpr int kFilmError = 12;  // never written: what a reader reports for anything unreadable
inline constexpr int kFilmStationPosition = 13;
inline constexpr int kFilmEngine = 14;
inline constexpr int kFilmFuel = 15;
inline constexpr int kFilmEngineGauge = 16;
inline constexpr int kFilmText = 17;
inline constexpr int kFilmExtraGauge = 18;
inline constexpr int kFilmObject = 19;
inline constexpr int kFilmPrompt = 20;
inline constexpr int kFilmClearObjects = 21;
inline constexpr int kFilmTextLines = 22;
inline constexpr int kFilmPause = 23;
inline constexpr int kFilmKey = 24;
inline constexpr int kFilmStepMode = 25;
inline constexpr int kFilmTimedFlags = 26;
inline constexpr int kFilmLight = 27;
inline constexpr int kFilmBomb = 28;
inline constexpr int kFilmSectorOffsets = 29;
inline constexpr int kFilmAutopilot = 30;
inline constexpr int kFilmAmmunition = 31;
inline constexpr int kFilmCountry = 32;
inline constexpr int kFilmStreamMode = 33;
inline constexpr int kFilmPlayerDirectory = 34;
inline constexpr int kFilmSound = 35;
inline constexpr int kFilmTheater = 36;
inline constexpr int kFilmVoice = 37;
inline constexpr int kFilmLastKind = 37;

inline constexpr char kFilmMagic[] = "SR FILM@";
inline constexpr int kFilmMagicSize = 8;
inline constexpr int kFilmHeadSize = 10;
// Where a head preceded by 128 bytes of anything stands.
inline constexpr int kFilmLateHeadOffset = 128;
inline constexpr int kFilmCurrentVersion = 8;
inline constexpr char kFilmCurrentVersionChar = '*';
// The world data revision of this system is 0.
inline constexpr char kFilmRevisionChar = '!';
inline constexpr int kFilmRecordHeadSize = 5;

// Largest length field (2 digits).
inline constexpr int kFilmMaxLength = 7224;
// What one decoded record can hold: the raw or decoded bytes of kinds 3, 17, 20, 22, 37
// (bounded by the length field), the entries of kinds 26 and 34 (as many as a length field
// can describe), the kept text of kinds 20 and 22, and the voice data.
inline constexpr int kFilmMaxData = kFilmMaxLength - 5;
inline constexpr int kFilmMaxHostLine = kFilmMaxLength - 17;
// The values a position record carries (stored + 3600 in two digits), value 6 aside.
inline constexpr int32_t kFilmPositionMin = -3600;
inline constexpr int32_t kFilmPositionMax = 7224 - 3600;
inline constexpr int kFilmMaxVoiceData = 2048;
inline constexpr int kFilmMaxPromptKept = 199;
inline constexpr int kFilmMaxTimedFlags = (kFilmMaxLength - 8) / 6;            // 1202
inline constexpr int kFilmMaxDirectoryEntries = (kFilmMaxLength - 12) / 18;    // 400
inline constexpr int kFilmTheaterNameSize = 13;
inline constexpr int kFilmCpidSize = 5;

// What the recorder puts in one record at most; longer lists are split.
inline constexpr int kFilmDirectoryEntriesPerRecord = 227;
inline constexpr int kFilmTimedFlagsPerRecord = 512;

// The coded part of the largest record a writer makes (a voice record: head, 6 bytes and
// two digits for each of 2048 data bytes), rounded up.
inline constexpr int kFilmBufferSize = 4112;

struct FilmTimedFlag {
    int32_t object = 0;  // world object number
    int32_t ticks = 0;   // ticks left until it is restored (may be negative)
};

struct FilmDirectoryEntry {
    int16_t id = 0;
    char cpid[kFilmCpidSize + 1] = {};  // NUL-terminated; spaces kept
};

// One decoded record: the form the writer takes and the reader fills. Only the fields of
// the record's kind are meaningful.
struct FilmRecord {
    int32_t time = 0;    // ticks since the film's time origin
    uint16_t length = 0;  // the length field (the writer computes it)
    int8_t kind = kFilmError;

    struct Start {  // 0
        int16_t aircraftType = 0;
        uint8_t crewStation = 0;
        int32_t flightTicks = 0;  // ticks since the flight began
        int32_t x = 0, y = 0, z = 0;
    } start;
    struct Position {  // 2 (11 values), 13 (14 values)
        int16_t aircraftType = 0;
        uint8_t flags = 0;  // bit 0: smoke trail
        int16_t values[14] = {};
    } position;
    struct HostLine {  // 3: the reference point / 16; the line is in data
        int32_t x = 0, y = 0, z = 0;
    } host;
    int16_t value = 0;  // the state kinds
    struct Object {  // 19
        uint8_t operation = 0, slot = 0, flag = 0, colour = 0;
        int16_t values[4] = {};
    } object;
    struct Prompt {  // 20, 22: numbers[3] is the text length; the text is in data
        uint8_t colour = 0;
        int16_t numbers[4] = {};
    } prompt;
    uint8_t clearOperation = 0;  // 21
    struct Key {                 // 24
        uint8_t code = 0, flags = 0;
    } key;
    int16_t stepMode[3] = {};  // 25: sub-step shift, mode flag, step multiplier
    int16_t light[2] = {};     // 27: azimuth, elevation (whole degrees)
    struct Bomb {              // 28
        int32_t x = 0, y = 0, z = 0;  // / 16
        int16_t heading = 0;
        uint32_t speeds = 0;  // horizontal speed low 16 bits, vertical speed high 16 bits
        uint32_t ticks = 0;   // release tick low, fall-end tick high, each - now + 16384
    } bomb;
    int16_t sectorOffsets[2] = {};  // 29
    struct Directory {              // 34
        int16_t operation = 0;  // 0 reset, 1 add entries
        int16_t value = 0;      // capacity, or the entry count
    } directory;
    struct Theater {  // 36
        char terrain[kFilmTheaterNameSize + 1] = {};
        uint32_t terrainId[2] = {};
        char objects[kFilmTheaterNameSize + 1] = {};
        uint32_t objectsId[2] = {};
    } theater;
    struct Voice {  // 37: the data is in data
        int16_t channel = 0;
        int16_t flags = 0;  // 1 start, 2 continue, 4 end
    } voice;

    int32_t dataLength = 0;
    uint8_t data[kFilmMaxLength + 1] = {};  // room for the longest text of kinds 20 and 22
    int32_t timedCount = 0;
    FilmTimedFlag timed[kFilmMaxTimedFlags] = {};
    int32_t entryCount = 0;
    FilmDirectoryEntry entries[kFilmMaxDirectoryEntries] = {};
};

// The size of the fixed part of a kind (0 for kinds without one).
int FilmFixedPartSize(int kind);
// True for the kinds this system writes (not 12, not 19 to 24, 0..37).
bool FilmKindIsWritten(int kind);

// The head of a film file.
struct FilmHead {
    int version = 0;        // 1..8; 0 when the file is not a film
    char revision = 0;
    long recordsOffset = 0;  // 10, or 138 for a head at offset 128
};
// Reads the head at the file's start (or at offset 128). False when it is not a film;
// the file is left positioned at the first record when it is one.
bool FilmReadHead(std::FILE* file, FilmHead* head);
// The version of a version character; 0 for none.
int FilmVersionOfChar(char c);

// A record's full time from its 12 stored bits, given the ticks elapsed since the film's
// time origin at the moment of reading (right within 2048 ticks either way).
int32_t FilmRestoreTime(uint32_t stored12, uint32_t elapsed);

// Encodes the head and the coded part of a record into out (kFilmBufferSize bytes) and
// sets its length field. The raw part (kinds 3 and 17) is written by FilmWriteRaw after
// it. Returns the bytes encoded, or -1 when the kind is never written or the record holds
// more than its fields can carry.
// A value of a two-, three- or four-digit field outside 0 up to the field's largest number
// (after a position value's 3600 is added) does not fit either.
int FilmEncodeRecord(FilmRecord* record, char* out);
// Writes n raw bytes, each line feed as CR LF; the bytes put into the file, or -1 when a
// write failed.
long FilmWriteRaw(std::FILE* file, const uint8_t* data, int32_t n);

// Reads the next record. expected: -1 for any kind, else a record of another kind comes
// back as kind 12 (nothing more is read). elapsed: the ticks since the film's time origin
// now, for the time. error, when given, says why a record read as kind 12. Returns the
// kind left in the record.
int FilmReadRecord(std::FILE* file, FilmRecord* record, int expected, uint32_t elapsed,
                   std::string* error = nullptr);

// True for a name a film may carry for a file: a plain file name (no folder, drive or
// "..", no control characters).
bool FilmIsPlainFileName(const char* name);
