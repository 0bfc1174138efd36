/*
 * Converts film records between FilmRecord and the bytes of a film file, in both directions. To
 * read, FilmReadHead runs first and leaves the file at the first record; each FilmReadRecord call
 * then decodes a record head and passes the rest to ReadBody. Writing has two steps:
 * FilmEncodeRecord fills a memory buffer with the coded part, then FilmWriteRaw puts the raw text
 * of host lines and messages after it. Both directions share kFixedPart and mirror each other
 * field by field, so a changed order or width must be changed on both sides. The file position is
 * the only state carried between calls, and a record that fails halfway leaves it inside that
 * record.
 */
#include "films/film_format.h"

#include <cstring>

#include "core/host_number.h"

namespace {

// The largest records a writer makes fit the encoding buffer.
static_assert(kFilmRecordHeadSize + 6 + 2 * kFilmMaxVoiceData <= kFilmBufferSize);
// A timed flag takes 3 + 5 digits, so a full record is 5 + 8 * 512 = 4101 bytes.
static_assert(kFilmRecordHeadSize + 8 * kFilmTimedFlagsPerRecord <= kFilmBufferSize);
// A directory entry takes 2 digits of id, one size byte and five characters: 5 + 4 + 8 * 227 =
// 1825 bytes.
static_assert(kFilmRecordHeadSize + 4 + 8 * kFilmDirectoryEntriesPerRecord <= kFilmBufferSize);

// Size codes of the number coding by digit count.
constexpr int k2 = 1, k3 = 2, k4 = 3, k5 = 4;

// Bytes in the file after the 5-byte record head, indexed by kind. ReadBody consumes exactly this
// many before looking at any field, so a wrong entry shifts everything that follows. The 12 coded
// digits of a host line are not counted here; its own case handles them.
constexpr int kFixedPart[kFilmLastKind + 1] = {
    18,  // 0 start
    0,   // 1 end
    24,  // 2 position
    0,   // 3 host line
    2, 2, 2, 2, 2, 2, 2,  // 4..10 state
    0,   // 11 gunfire
    0,   // 12
    30,  // 13 station position
    2, 2, 2,  // 14..16 state
    0,   // 17 text
    2,   // 18 state
    22,  // 19 film object
    10,  // 20 prompt text
    9,   // 21 clear film objects
    10,  // 22 text lines
    0,   // 23 pause
    10,  // 24 key
    6,   // 25 step mode
    0,   // 26 timed flags
    4,   // 27 light
    27,  // 28 bomb
    4,   // 29 sector offsets
    2, 2, 2, 2,  // 30..33 state
    4,   // 34 player directory
    2,   // 35 sound
    46,  // 36 theater
    6,   // 37 voice
};

// Kinds whose whole body is one two-digit number, kept in FilmRecord::value. Each of them must
// have 2 in kFixedPart.
bool IsStateKind(int kind) {
    return (kind >= 4 && kind <= 10) || (kind >= 14 && kind <= 16) || kind == 18 ||
           (kind >= 30 && kind <= 33) || kind == 35;
}

// ---- encoding ----

struct Out {
    // Next byte to write. Nothing here checks the end of the buffer; the count limits in
    // FilmEncodeRecord and the assertions above keep it inside.
    char* p;
    // Cleared by a value outside its field's range: the record is refused rather than
    // written with digits that read back as another number.
    bool fits = true;
    // The sum wraps modulo 256 and In::Byte wraps it back, so any value 0 to 255 survives: 230 is
    // stored as 7 and read as 230.
    void Byte(int v) { *p++ = static_cast<char>(v + kHostCodeBase); }
    // A field of the full 32-bit range (five digits).
    void Num(int code, uint32_t v) { p += HostEncodeNumber(p, code, v); }
    // A field of two, three or four digits: 0 up to its largest number.
    void Bounded(int code, int64_t v) {
        // The comparison is made in 64 bits so that a negative value is seen as negative and not
        // as a huge unsigned one.
        if (v < 0 || v > static_cast<int64_t>(kHostNumberMax[code])) {
            fits = false;
            // Zero is encoded in place of the bad value so that the digits stay well formed and p
            // advances by the usual width; the caller looks at fits once, at the end.
            v = 0;
        }
        Num(code, static_cast<uint32_t>(v));
    }
    void Num2(int32_t v) { Bounded(k2, v); }
};

// ---- decoding ----

struct In {
    // Next byte to decode. The bytes must already have been read in full, since no method here
    // knows where the buffer ends.
    const char* p;
    uint8_t Byte() { return static_cast<uint8_t>(static_cast<uint8_t>(*p++) - kHostCodeBase); }
    int32_t Num(int code) {
        const int32_t v = HostDecodeNumber(p, code);
        // Advances by the field's width whatever the digits were, so one bad field does not shift
        // the ones after it.
        p += HostNumberDigits(code);
        return v;
    }
    int16_t Num2() { return static_cast<int16_t>(Num(k2)); }
};

// Undoes the offset that lets signed values travel as unsigned digits: a stored 3590 with k = 3600
// gives -10.
int16_t Less(int32_t v, int k) { return static_cast<int16_t>(v - k); }

bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Reads n raw bytes, turning CR LF into a line feed.
bool ReadRaw(std::FILE* file, uint8_t* out, int32_t n) {
    // Counts bytes after folding, as n does: a CR LF pair in the file uses up one of the n.
    int32_t got = 0;
    while (got < n) {
        const size_t r = std::fread(out + got, 1, static_cast<size_t>(n - got), file);
        // End of file or a read error before n bytes were delivered.
        if (r == 0) return false;
        uint8_t* begin = out + got;
        uint8_t* end = begin + r;
        auto* cr = static_cast<uint8_t*>(std::memchr(begin, '\r', r));
        if (cr == nullptr) {
            got += static_cast<int32_t>(r);
            continue;
        }
        // Compacts in place from the first CR on. The write pointer never passes the read pointer,
        // so no unread byte is overwritten.
        uint8_t* w = cr;
        for (uint8_t* q = cr; q < end; ++q) {
            if (*q == '\r') {
                if (q + 1 < end) {
                    if (q[1] == '\n') {
                        *w++ = '\n';
                        ++q;
                        continue;
                    }
                } else {
                    // The CR is the last byte of this chunk, so a matching line feed would still
                    // be in the file. It has to be taken now, or it would be read as one more data
                    // byte or as the kind of the next record.
                    const int next = std::fgetc(file);
                    if (next == '\n') {
                        *w++ = '\n';
                        continue;
                    }
                    // A CR not followed by a line feed is data: the byte after it goes back to the
                    // file and the CR is kept.
                    if (next != EOF) std::ungetc(next, file);
                }
            }
            *w++ = *q;
        }
        // Each folded pair leaves the chunk one byte short, and the loop reads the difference. For
        // "a CR LF b" with n = 3, the first read yields two bytes and the second fetches the b.
        got = static_cast<int32_t>(w - out);
    }
    return true;
}

// Whether n raw bytes and a terminating zero fit the record's data.
bool FitsData(const FilmRecord& r, int32_t n) { return n >= 0 && n < static_cast<int32_t>(sizeof r.data); }

// A count of zero succeeds without touching the file, which suits kinds with no fixed part even at
// the end of the file.
bool ReadExact(std::FILE* file, char* out, size_t n) { return n == 0 || std::fread(out, 1, n, file) == n; }

// The body of a record whose head has been read. False (with the reason) when it cannot
// be read whole or does not fit.
bool ReadBody(std::FILE* file, FilmRecord* r, int32_t length, std::string* error) {
    // Must hold the largest entry of kFixedPart, now 46 for the theater.
    char fixed[64];
    const int kind = r->kind;
    const int fixedSize = kFixedPart[kind];
    if (!ReadExact(file, fixed, static_cast<size_t>(fixedSize))) return Fail(error, "short fixed part");
    In in{fixed};
    // The counts are cleared because callers may reuse a record; the arrays themselves keep their
    // old contents, so only the first count elements mean anything.
    r->dataLength = 0;
    r->timedCount = 0;
    r->entryCount = 0;

    if (IsStateKind(kind)) {
        r->value = in.Num2();
        return true;
    }
    switch (kind) {
        case kFilmStart:
            // The type is stored one higher, so -1 travels as 0.
            r->start.aircraftType = static_cast<int16_t>(in.Byte() - 1);
            r->start.crewStation = in.Byte();
            r->start.flightTicks = in.Num(k4);
            r->start.x = in.Num(k4);
            r->start.y = in.Num(k4);
            r->start.z = in.Num(k4);
            return true;
        case kFilmPosition:
        case kFilmStationPosition: {
            r->position.aircraftType = static_cast<int16_t>(in.Byte() - 1);
            r->position.flags = in.Byte();
            const int count = kind == kFilmPosition ? 11 : 14;
            for (int i = 0; i < 14; ++i) {
                // The shorter kind carries 11 values; the other three are zeroed so that none
                // remain from an earlier record.
                if (i >= count) {
                    r->position.values[i] = 0;
                    continue;
                }
                const int32_t v = in.Num(k2);
                // Value 6 is stored as it is, 0 to 7224. The others have 3600 added, which gives
                // them -3600 to 3624.
                r->position.values[i] = i == 6 ? static_cast<int16_t>(v) : Less(v, 3600);
            }
            return true;
        }
        case kFilmHostLine: {
            if (length < 17 || length > kFilmMaxLength) return Fail(error, "host line length out of range");
            char coded[12];
            if (!ReadExact(file, coded, sizeof coded)) return Fail(error, "short host line");
            In c{coded};
            r->host.x = c.Num(k4);
            r->host.y = c.Num(k4);
            r->host.z = c.Num(k4);
            // The length field covers the 5-byte head, 12 digits and the line, with each line feed
            // counted once. No terminating zero is added to a host line, so dataLength alone marks
            // its end.
            r->dataLength = length - 17;
            if (!FitsData(*r, r->dataLength)) return Fail(error, "host line does not fit");
            if (!ReadRaw(file, r->data, r->dataLength)) return Fail(error, "short host line");
            return true;
        }
        case kFilmText:
            if (length < 5 || length > kFilmMaxLength) return Fail(error, "text length out of range");
            r->dataLength = length - 5;
            if (!FitsData(*r, r->dataLength)) return Fail(error, "text does not fit");
            if (!ReadRaw(file, r->data, r->dataLength)) return Fail(error, "short text");
            r->data[r->dataLength] = 0;
            return true;
        case kFilmObject:
            r->object.operation = in.Byte();
            r->object.slot = in.Byte();
            r->object.flag = in.Byte();
            // Bytes that are not kept must still be stepped over to reach the fields behind them.
            in.Byte();
            for (int16_t& v : r->object.values) v = in.Num2();
            in.Byte();
            r->object.colour = in.Byte();
            return true;
        case kFilmPrompt:
        case kFilmTextLines: {
            if (kind == kFilmPrompt) {
                r->prompt.colour = 0;
                in.Byte();
            } else {
                r->prompt.colour = in.Byte();
            }
            in.Byte();
            for (int16_t& v : r->prompt.numbers) v = in.Num2();
            const int32_t n = r->prompt.numbers[3];
            if (n < 0 || n > kFilmMaxLength) return Fail(error, "text length out of range");
            if (!FitsData(*r, n)) return Fail(error, "text does not fit");
            if (!ReadRaw(file, r->data, n)) return Fail(error, "short text");
            // The whole text is read first, so the file stands at the next record, and only then
            // is it cut to 199 bytes.
            r->dataLength = n > kFilmMaxPromptKept ? kFilmMaxPromptKept : n;
            r->data[r->dataLength] = 0;
            return true;
        }
        case kFilmClearObjects:
            r->clearOperation = in.Byte();
            return true;
        case kFilmKey:
            r->key.code = in.Byte();
            r->key.flags = in.Byte();
            return true;
        case kFilmStepMode:
            for (int16_t& v : r->stepMode) v = in.Num2();
            return true;
        case kFilmTimedFlags: {
            if (length < 7) return Fail(error, "timed flags length out of range");
            // The field counts 8 + 6 per entry although an entry takes 8 bytes in the file. Two
            // entries give 20, and (20 - 7) / 6 = 2; lengths 7 to 12 give none.
            const int32_t count = (length - 7) / 6;
            if (count > kFilmMaxTimedFlags) return Fail(error, "too many timed flags");
            char entry[8];
            for (int32_t i = 0; i < count; ++i) {
                if (!ReadExact(file, entry, sizeof entry)) return Fail(error, "short timed flags");
                In e{entry};
                r->timed[i].object = e.Num(k3);
                r->timed[i].ticks = e.Num(k5);
            }
            // Set only after every entry was read, so a cut record shows no entries.
            r->timedCount = count;
            return true;
        }
        case kFilmLight:
            r->light[0] = in.Num2();
            r->light[1] = in.Num2();
            return true;
        case kFilmBomb:
            // Five digits cover all 32 bits, so negative coordinates come back through the cast
            // that FilmEncodeRecord applies.
            r->bomb.x = in.Num(k5);
            r->bomb.y = in.Num(k5);
            r->bomb.z = in.Num(k5);
            r->bomb.heading = in.Num2();
            r->bomb.speeds = static_cast<uint32_t>(in.Num(k5));
            r->bomb.ticks = static_cast<uint32_t>(in.Num(k5));
            return true;
        case kFilmSectorOffsets:
            r->sectorOffsets[0] = Less(in.Num(k2), 1024);
            r->sectorOffsets[1] = Less(in.Num(k2), 1024);
            return true;
        case kFilmPlayerDirectory: {
            r->directory.operation = in.Num2();
            r->directory.value = in.Num2();
            // Only operation 1 is followed by entries; for the others the value is a plain number
            // and the record ends here.
            if (r->directory.operation != 1) return true;
            const int32_t count = r->directory.value;
            if (count < 0 || count > kFilmMaxDirectoryEntries) return Fail(error, "too many directory entries");
            char entry[8];
            for (int32_t i = 0; i < count; ++i) {
                if (!ReadExact(file, entry, sizeof entry)) return Fail(error, "short player directory");
                In e{entry};
                FilmDirectoryEntry& out = r->entries[i];
                out.id = e.Num2();
                // Computed as an int, not through In::Byte, so a byte below the code base turns
                // negative and is refused before the copy.
                const int n = static_cast<uint8_t>(entry[2]) - kHostCodeBase;
                if (n < 0 || n > kFilmCpidSize) return Fail(error, "ID text length out of range");
                std::memcpy(out.cpid, entry + 3, static_cast<size_t>(n));
                out.cpid[n] = 0;
            }
            r->entryCount = count;
            return true;
        }
        case kFilmTheater: {
            auto name = [&](char* out) {
                bool ended = false;
                for (int i = 0; i < kFilmTheaterNameSize; ++i) {
                    const char c = static_cast<char>(in.Byte());
                    // Everything after the first zero is cleared, so leftover bytes in the field
                    // never reach the name.
                    if (c == 0) ended = true;
                    out[i] = ended ? 0 : c;
                }
                out[kFilmTheaterNameSize] = 0;
            };
            name(r->theater.terrain);
            r->theater.terrainId[0] = static_cast<uint32_t>(in.Num(k5));
            r->theater.terrainId[1] = static_cast<uint32_t>(in.Num(k5));
            name(r->theater.objects);
            r->theater.objectsId[0] = static_cast<uint32_t>(in.Num(k5));
            r->theater.objectsId[1] = static_cast<uint32_t>(in.Num(k5));
            // A film comes from outside: the files it names must stay in the program's
            // own folders.
            if (!FilmIsPlainFileName(r->theater.terrain) || !FilmIsPlainFileName(r->theater.objects))
                return Fail(error, "theater names a file outside the data folders");
            return true;
        }
        case kFilmVoice: {
            r->voice.channel = in.Num2();
            r->voice.flags = in.Num2();
            const int32_t n = in.Num2();
            if (n < 0 || n > kFilmMaxVoiceData) return Fail(error, "voice length out of range");
            char coded[2 * kFilmMaxVoiceData];
            // Each data byte is stored as a two-digit number, so 2 * n bytes are read. The count
            // comes from the fixed part; the length field is not used for voice.
            if (!ReadExact(file, coded, static_cast<size_t>(2 * n))) return Fail(error, "short voice data");
            In d{coded};
            for (int32_t i = 0; i < n; ++i) r->data[i] = static_cast<uint8_t>(d.Num(k2));
            r->dataLength = n;
            return true;
        }
        // These have nothing to decode. A stored kind 12 also ends here and looks like a failed
        // read to the caller, except that the error text stays empty.
        default:  // end, gunfire, pause, and kind 12 itself
            return true;
    }
}

}  // namespace

int FilmFixedPartSize(int kind) { return kind >= 0 && kind <= kFilmLastKind ? kFixedPart[kind] : 0; }

bool FilmKindIsWritten(int kind) {
    // Kinds 19 to 24 can be read but not written, which is why FilmEncodeRecord has no cases for
    // them.
    return kind >= 0 && kind <= kFilmLastKind && kind != kFilmError && !(kind >= 19 && kind <= 24);
}

int FilmVersionOfChar(char c) {
    switch (c) {
        case '!': return 1;
        case '#': return 2;
        case '$': return 4;
        case '%': return 5;
        case '^': return 6;
        case '&': return 7;
        case '*': return 8;
        // No character stands for version 3, so that number is never returned.
        default: return 0;
    }
}

bool FilmReadHead(std::FILE* file, FilmHead* head) {
    *head = FilmHead{};
    for (long offset : {0L, static_cast<long>(kFilmLateHeadOffset)}) {
        char bytes[kFilmHeadSize];
        if (std::fseek(file, offset, SEEK_SET) != 0) return false;
        // A file too short for a head at this offset is not a film by this test; the next offset,
        // if there is one, is still tried.
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) continue;
        if (std::memcmp(bytes, kFilmMagic, kFilmMagicSize) != 0) continue;
        const int version = FilmVersionOfChar(bytes[8]);
        if (version == 0) continue;
        head->version = version;
        head->revision = bytes[9];
        head->recordsOffset = offset + kFilmHeadSize;
        return true;
    }
    return false;
}

int32_t FilmRestoreTime(uint32_t stored12, uint32_t elapsed) {
    // Takes the upper bits from elapsed, which can land one 4096-tick period off when the two
    // times lie on either side of a boundary.
    uint32_t t = (elapsed & ~0xFFFu) | (stored12 & 0xFFFu);
    // With elapsed 8190 and stored 5, the first guess is 4101, more than 2048 behind, so it
    // becomes 8197.
    if (t + 2048 < elapsed) {
        t += 4096;
    } else if (elapsed + 2048 < t) {
        // With elapsed 10 and stored 4090, the guess lies too far ahead and becomes -6: unsigned
        // wrap-around gives a time just before the origin.
        t -= 4096;
    }
    return static_cast<int32_t>(t);
}

int FilmEncodeRecord(FilmRecord* r, char* buffer) {
    const int kind = r->kind;
    if (!FilmKindIsWritten(kind)) return -1;
    // The body is encoded first, behind a gap for the head, because the length field is known only
    // once the body is done.
    Out o{buffer + kFilmRecordHeadSize};
    // Right for kinds with only a fixed part; those with a variable part replace it below.
    int32_t length = kFilmRecordHeadSize + kFixedPart[kind];

    if (IsStateKind(kind)) {
        o.Num2(r->value);
    } else {
        switch (kind) {
            case kFilmStart:
                o.Byte(r->start.aircraftType + 1);
                o.Byte(r->start.crewStation);
                o.Bounded(k4, r->start.flightTicks);
                o.Bounded(k4, r->start.x);
                o.Bounded(k4, r->start.y);
                o.Bounded(k4, r->start.z);
                break;
            case kFilmPosition:
            case kFilmStationPosition: {
                o.Byte(r->position.aircraftType + 1);
                o.Byte(r->position.flags);
                const int count = kind == kFilmPosition ? 11 : 14;
                for (int i = 0; i < count; ++i) o.Num2(i == 6 ? r->position.values[i] : r->position.values[i] + 3600);
                break;
            }
            case kFilmHostLine:
                if (r->dataLength < 0 || r->dataLength > kFilmMaxHostLine) return -1;
                o.Bounded(k4, r->host.x);
                o.Bounded(k4, r->host.y);
                o.Bounded(k4, r->host.z);
                // Counts the raw line, although only the 12 digits are encoded here. A line of 3
                // bytes gives length 20 while the function returns 17.
                length = 17 + r->dataLength;
                break;
            case kFilmText:
                if (r->dataLength < 0 || r->dataLength > kFilmMaxData) return -1;
                length = 5 + r->dataLength;
                break;
            case kFilmStepMode:
                for (int16_t v : r->stepMode) o.Num2(v);
                break;
            case kFilmTimedFlags:
                // An empty list is refused too, so a caller with nothing to restore must not ask
                // for a record.
                if (r->timedCount < 1 || r->timedCount > kFilmTimedFlagsPerRecord) return -1;
                for (int32_t i = 0; i < r->timedCount; ++i) {
                    o.Bounded(k3, r->timed[i].object);
                    o.Num(k5, static_cast<uint32_t>(r->timed[i].ticks));
                }
                // Six per entry, not the eight bytes written, because ReadBody derives the count
                // from this formula.
                length = 8 + 6 * r->timedCount;
                break;
            case kFilmLight:
                o.Num2(r->light[0]);
                o.Num2(r->light[1]);
                break;
            case kFilmBomb:
                o.Num(k5, static_cast<uint32_t>(r->bomb.x));
                o.Num(k5, static_cast<uint32_t>(r->bomb.y));
                o.Num(k5, static_cast<uint32_t>(r->bomb.z));
                o.Num2(r->bomb.heading);
                o.Num(k5, r->bomb.speeds);
                o.Num(k5, r->bomb.ticks);
                break;
            case kFilmSectorOffsets:
                o.Num2(r->sectorOffsets[0] + 1024);
                o.Num2(r->sectorOffsets[1] + 1024);
                break;
            case kFilmPlayerDirectory: {
                const bool add = r->directory.operation == 1;
                // When adding, the count comes from entryCount and directory.value is ignored;
                // otherwise the value is written and no entries follow.
                const int32_t count = add ? r->entryCount : 0;
                if (count < 0 || count > kFilmDirectoryEntriesPerRecord) return -1;
                o.Num2(r->directory.operation);
                o.Num2(add ? count : r->directory.value);
                for (int32_t i = 0; i < count; ++i) {
                    const FilmDirectoryEntry& e = r->entries[i];
                    // The search stops at the array's size, so a text without a terminating zero
                    // gives 6 and is refused.
                    const size_t n = strnlen(e.cpid, sizeof e.cpid);
                    if (n > kFilmCpidSize) return -1;
                    o.Num2(e.id);
                    // The ID text padded with spaces to exactly five characters.
                    o.Byte(kFilmCpidSize);
                    for (size_t c = 0; c < kFilmCpidSize; ++c) *o.p++ = c < n ? e.cpid[c] : ' ';
                }
                // Not the size in the file: two entries give 48 here but occupy 25 bytes with the
                // head.
                length = 12 + 18 * count;
                break;
            }
            case kFilmTheater: {
                auto name = [&](const char* text) {
                    const size_t n = strnlen(text, kFilmTheaterNameSize + 1);
                    // A name of exactly 13 characters is accepted and fills the field without a
                    // zero; ReadBody adds the terminator itself.
                    if (n > kFilmTheaterNameSize) return false;
                    for (size_t i = 0; i < kFilmTheaterNameSize; ++i) o.Byte(i < n ? static_cast<uint8_t>(text[i]) : 0);
                    return true;
                };
                if (!FilmIsPlainFileName(r->theater.terrain) || !FilmIsPlainFileName(r->theater.objects)) return -1;
                if (!name(r->theater.terrain)) return -1;
                o.Num(k5, r->theater.terrainId[0]);
                o.Num(k5, r->theater.terrainId[1]);
                if (!name(r->theater.objects)) return -1;
                o.Num(k5, r->theater.objectsId[0]);
                o.Num(k5, r->theater.objectsId[1]);
                break;
            }
            case kFilmVoice:
                if (r->dataLength < 0 || r->dataLength > kFilmMaxVoiceData) return -1;
                o.Num2(r->voice.channel);
                o.Num2(r->voice.flags);
                o.Num2(r->dataLength);
                for (int32_t i = 0; i < r->dataLength; ++i) o.Num2(r->data[i]);
                length = 17 + r->dataLength;
                break;
            default:  // end, gunfire: no fields
                break;
        }
    }
    // One test covers every Bounded field above. It comes before the length is stored, so a
    // refused record keeps its old length; the buffer may already be partly overwritten.
    if (!o.fits) return -1;
    r->length = static_cast<uint16_t>(length);
    Out head{buffer};
    head.Byte(kind);
    // Needs no range check: the limits above keep the length at 7224 or less, reached by the
    // longest text (5 + 7219) and host line (17 + 7207).
    head.Num(k2, static_cast<uint32_t>(length));
    // Only the low 12 bits are kept, also for a negative time: -6 becomes 4090, which
    // FilmRestoreTime can turn back.
    head.Num(k2, static_cast<uint32_t>(r->time) & 0xFFFu);
    return static_cast<int>(o.p - buffer);
}

long FilmWriteRaw(std::FILE* file, const uint8_t* data, int32_t n) {
    long written = 0;
    int32_t start = 0;
    while (start < n) {
        const void* lf = std::memchr(data + start, '\n', static_cast<size_t>(n - start));
        // The run ends at the next line feed, or at n when none is left.
        const int32_t stop = lf ? static_cast<int32_t>(static_cast<const uint8_t*>(lf) - data) : n;
        const size_t run = static_cast<size_t>(stop - start);
        if (run && std::fwrite(data + start, 1, run, file) != run) return -1;
        written += static_cast<long>(run);
        // No line feed ended this run. When the data ends in one, stop is n - 1, the pair is
        // written and the loop condition ends the work.
        if (stop == n) break;
        if (std::fwrite("\r\n", 1, 2, file) != 2) return -1;
        written += 2;
        start = stop + 1;
    }
    // Bytes in the file, so larger than n by one for each line feed: "a LF b" returns 4.
    return written;
}

int FilmReadRecord(std::FILE* file, FilmRecord* r, int expected, uint32_t elapsed, std::string* error) {
    char head[kFilmRecordHeadSize];
    if (error) error->clear();
    if (std::fread(head, 1, sizeof head, file) != sizeof head) {
        // At the end of the file only the kind is changed; time and length keep what the record
        // held before.
        r->kind = kFilmError;
        Fail(error, "end of file");
        return r->kind;
    }
    In in{head};
    // The signed cast makes large bytes negative: 255 - 33 = 222 becomes -34, which the range test
    // below rejects before kind is used as an index.
    const int kind = static_cast<int8_t>(static_cast<uint8_t>(head[0]) - kHostCodeBase);
    in.p++;
    // Kept as read (digits outside the coding give a negative value): the kinds whose
    // size it gives check its range.
    const int32_t length = in.Num(k2);
    r->length = static_cast<uint16_t>(length);
    r->time = FilmRestoreTime(static_cast<uint32_t>(in.Num(k2)) & 0xFFFu, elapsed);
    r->kind = static_cast<int8_t>(kind);
    // Tested before the range, so a caller waiting for one kind gets this reason even for a byte
    // that is no kind at all. The head has been consumed by then.
    if (expected != -1 && kind != expected) {
        r->kind = kFilmError;
        Fail(error, "not the expected kind");
        return r->kind;
    }
    if (kind < 0 || kind > kFilmLastKind) {
        r->kind = kFilmError;
        Fail(error, "bad kind");
        return r->kind;
    }
    if (!ReadBody(file, r, length, error)) r->kind = kFilmError;
    return r->kind;
}

bool FilmIsPlainFileName(const char* name) {
    if (name[0] == 0) return true;  // no file named: the loader reports it missing
    // Two dots are refused anywhere in the name, so "a..b" fails as well.
    if (std::strcmp(name, ".") == 0 || std::strstr(name, "..") != nullptr) return false;
    for (const char* p = name; *p; ++p) {
        // Unsigned, so that bytes from 128 up are not taken for control characters where char is
        // signed.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}
