/*
 * Turns a film file into readable text, one line for each record. ListFilm checks the head, then
 * reads record after record into one reused FilmRecord and writes the file offset in front of the
 * text that DescribeFilmRecord builds for it. That text is pieced together from short formatted
 * parts and from quoted raw bytes. Output is only ever appended to the caller's string, so the
 * lines gathered before an unreadable record are kept.
 */
#include "tools/filmlist/film_listing.h"

#include <cstdarg>
#include <memory>

namespace {

// The kinds' names as the lister prints them.
constexpr const char* kKindNames[kFilmLastKind + 1] = {
    "start", "end", "position", "host line", "gear", "throttle", "throttle (boost)", "rudder",
    "flaps", "warning lamps", "gear selector", "gunfire", "error", "station position", "engine",
    "fuel", "engine gauge", "text", "extra gauge", "film object", "prompt text",
    "clear film objects", "text lines", "pause", "key", "step mode", "timed flags", "light",
    "bomb", "sector offsets", "autopilot", "ammunition", "country", "stream mode",
    "player directory", "sound", "theater", "voice",
};

// The table is indexed by the kind's number, so its names must stay in the order of the kind
// constants. A kind added at the end without a name would leave a null entry that this range check
// lets through.
const char* FilmKindName(int kind) { return kind >= 0 && kind <= kFilmLastKind ? kKindNames[kind] : "bad kind"; }

// Each call appends at most 511 characters and cuts the rest. Texts of open length therefore go
// through Quote and straight onto the string, and lists are added one entry per call.
void Add(std::string* out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    *out += line;
}

// Bytes as a quoted text: printable characters as they are, others as \xNN (\n for a
// line feed, \e for ESC).
std::string Quote(const uint8_t* data, int32_t n) {
    // The length alone decides where the text ends, so zero bytes inside it show up as \x00.
    // Quotes and backslashes are escaped to keep them apart from the closing quote and from the
    // escapes made here.
    std::string s = "\"";
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t c = data[i];
        if (c == '\n') {
            s += "\\n";
        } else if (c == 27) {
            s += "\\e";
        } else if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            s += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            s += hex;
        }
    }
    return s + "\"";
}

}  // namespace

// The kind decides which members of the record are read. The result has no line feed; ListFilm
// adds it.
std::string DescribeFilmRecord(const FilmRecord& r) {
    std::string s;
    Add(&s, "t=%d %s (%d) length %u", r.time, FilmKindName(r.kind), r.kind, r.length);
    switch (r.kind) {
        case kFilmStart:
            Add(&s, ": type %d station %d flight tick %d at %d, %d, %d", r.start.aircraftType, r.start.crewStation,
                r.start.flightTicks, r.start.x, r.start.y, r.start.z);
            break;
        case kFilmPosition:
        case kFilmStationPosition: {
            Add(&s, ": type %d flags %d values", r.position.aircraftType, r.position.flags);
            // Both position kinds share r.position but differ in how many of its values are
            // listed.
            const int n = r.kind == kFilmPosition ? 11 : 14;
            for (int i = 0; i < n; ++i) Add(&s, " %d", r.position.values[i]);
            break;
        }
        case kFilmHostLine:
            Add(&s, ": reference %d, %d, %d line ", r.host.x, r.host.y, r.host.z);
            s += Quote(r.data, r.dataLength);
            break;
        case kFilmText:
        case kFilmPrompt:
        case kFilmTextLines:
            if (r.kind == kFilmTextLines) Add(&s, ": colour %d", r.prompt.colour);
            s += ": ";
            s += Quote(r.data, r.dataLength);
            break;
        case kFilmObject:
            Add(&s, ": operation %d slot %d flag %d values %d %d %d %d colour %d", r.object.operation, r.object.slot,
                r.object.flag, r.object.values[0], r.object.values[1], r.object.values[2], r.object.values[3],
                r.object.colour);
            break;
        case kFilmClearObjects:
            Add(&s, ": operation %d", r.clearOperation);
            break;
        case kFilmKey:
            Add(&s, ": key %d flags %d", r.key.code, r.key.flags);
            break;
        case kFilmStepMode:
            Add(&s, ": %d %d %d", r.stepMode[0], r.stepMode[1], r.stepMode[2]);
            break;
        case kFilmTimedFlags:
            Add(&s, ": %d entries", r.timedCount);
            for (int32_t i = 0; i < r.timedCount; ++i) Add(&s, " %d@%d", r.timed[i].object, r.timed[i].ticks);
            break;
        case kFilmLight:
            Add(&s, ": azimuth %d elevation %d", r.light[0], r.light[1]);
            break;
        case kFilmBomb:
            // Speeds and ticks each pack two 16-bit halves, low half printed first. The speeds are
            // signed: a half of 0xFFFE prints as -2. The ticks are stored with 16384 added:
            // 0x40054000 prints as 0/5.
            Add(&s, ": at %d, %d, %d heading %d speeds %d/%d ticks %d/%d", r.bomb.x, r.bomb.y, r.bomb.z, r.bomb.heading,
                static_cast<int16_t>(r.bomb.speeds & 0xFFFF), static_cast<int16_t>(r.bomb.speeds >> 16),
                static_cast<int>(r.bomb.ticks & 0xFFFF) - 16384, static_cast<int>(r.bomb.ticks >> 16) - 16384);
            break;
        case kFilmSectorOffsets:
            Add(&s, ": %d %d", r.sectorOffsets[0], r.sectorOffsets[1]);
            break;
        case kFilmPlayerDirectory:
            // Operation 1 is the one that lists entries; the others print a single value.
            if (r.directory.operation == 1) {
                Add(&s, ": add %d", r.entryCount);
                for (int32_t i = 0; i < r.entryCount; ++i) Add(&s, " %d=\"%s\"", r.entries[i].id, r.entries[i].cpid);
            } else {
                Add(&s, ": operation %d value %d", r.directory.operation, r.directory.value);
            }
            break;
        case kFilmTheater:
            Add(&s, ": terrain \"%s\" %u %u objects \"%s\" %u %u", r.theater.terrain, r.theater.terrainId[0],
                r.theater.terrainId[1], r.theater.objects, r.theater.objectsId[0], r.theater.objectsId[1]);
            break;
        case kFilmVoice:
            Add(&s, ": channel %d flags %d, %d bytes", r.voice.channel, r.voice.flags, r.dataLength);
            break;
        case kFilmEnd:
        case kFilmGunfire:
        case kFilmPause:
        case kFilmError:
            break;
        // A new kind with fields of its own needs its own case, or it lands here and prints just
        // r.value.
        default:  // the state kinds
            Add(&s, ": %d", r.value);
            break;
    }
    return s;
}

// Returns 0 when the film was listed to its end, with or without an end record, 1 when the head
// cannot be read and 2 when a record cannot.
int ListFilm(std::FILE* file, std::string* out) {
    FilmHead head;
    if (!FilmReadHead(file, &head)) {
        *out += "not a film\n";
        return 1;
    }
    // The revision is stored with 33 added, so a stored 35 prints as 2. An older version is marked
    // but still listed.
    Add(out, "film version %d, revision %d, records at %ld%s\n", head.version, head.revision - 33,
        head.recordsOffset, head.version < kFilmCurrentVersion ? " (out of date: not played)" : "");
    auto record = std::make_unique<FilmRecord>();
    uint32_t elapsed = 0;
    for (;;) {
        // Taken before the read, so that it names the record's first byte and can show below
        // whether the read moved on.
        const long offset = std::ftell(file);
        std::string why;
        const int kind = FilmReadRecord(file, record.get(), -1, elapsed, &why);
        if (kind == kFilmError) {
            // A film that stops exactly between two records counts as listed. One cut off inside a
            // record has moved past the offset and is reported as unreadable. The comparison
            // depends on the reader's exact wording.
            if (why == "end of file" && std::feof(file) && std::ftell(file) == offset) {
                *out += "(the film has no end record)\n";
                return 0;
            }
            Add(out, "%ld: unreadable record: %s\n", offset, why.c_str());
            return 2;
        }
        // The reader follows the film's time, as the player does.
        elapsed = static_cast<uint32_t>(record->time);
        Add(out, "%ld: ", offset);
        *out += DescribeFilmRecord(*record);
        *out += '\n';
        // The end record is printed before the listing stops; bytes after it are not read.
        if (kind == kFilmEnd) return 0;
    }
}
