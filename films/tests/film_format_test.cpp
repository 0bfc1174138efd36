/*
 * Puts film records through the encoder and the reader and compares what comes out. Most tests
 * encode a record, place it after a film head in a memory file and read it back; others build
 * bytes by hand to reach kinds the writer refuses or records that are damaged. The encoder answers
 * -1 for what it will not write, and the reader returns kFilmError for what it cannot read.
 * Numbers are stored in base 85, one character a digit, which explains limits such as 7224 for two
 * digits and 52200624 for four.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "core/host_number.h"
#include "films/film_format.h"
#include "films/tests/film_test_util.h"

using filmtest::Encode;
using filmtest::Head;
using filmtest::MemFile;
using filmtest::NewRecord;

namespace {

// Writes the record after a head, reads it back with the reader at the given elapsed time.
std::unique_ptr<FilmRecord> RoundTrip(FilmRecord* in, uint32_t elapsed = 0, std::string* error = nullptr) {
    // An empty string stands for a record the encoder refused. The head has to be read first, as
    // that leaves the file at the first record, and -1 lets any kind through. The read's result is
    // not checked here: callers look at the kind left in the record.
    const std::string bytes = Encode(in);
    EXPECT_FALSE(bytes.empty()) << "kind " << int(in->kind) << " refused";
    MemFile m(Head() + bytes);
    FilmHead head;
    EXPECT_TRUE(FilmReadHead(m.file, &head));
    auto out = std::make_unique<FilmRecord>();
    FilmReadRecord(m.file, out.get(), -1, elapsed, error);
    return out;
}

// fill sets only the fields its kind stores; check looks at the record that was read, including
// the length the format gives it.
struct KindCase {
    int kind;
    std::function<void(FilmRecord&)> fill;
    std::function<void(const FilmRecord&)> check;
};

}  // namespace

TEST(FilmFormat, EveryWrittenKindComesBackAsWritten) {
    const KindCase cases[] = {
        {kFilmStart,
         [](FilmRecord& r) { r.start = {17, 2, 123456, 4000000, 5000000, 30000}; },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.start.aircraftType, 17);
             EXPECT_EQ(r.start.crewStation, 2);
             EXPECT_EQ(r.start.flightTicks, 123456);
             EXPECT_EQ(r.start.x, 4000000);
             EXPECT_EQ(r.start.y, 5000000);
             EXPECT_EQ(r.start.z, 30000);
             EXPECT_EQ(r.length, 23);
         }},
        {kFilmEnd, [](FilmRecord&) {}, [](const FilmRecord& r) { EXPECT_EQ(r.length, 5); }},
        {kFilmPosition,
         [](FilmRecord& r) {
             r.position.aircraftType = 4;
             r.position.flags = 1;
             // Holds both ends of the common range, -3600 and 3624. Entry 6 is the airspeed, which
             // is stored without the 3600 shift and so reaches 7224.
             const int16_t v[11] = {-3600, 3624, -5, 3599, 1800, -900, 7224, -20, 9, 127, -128};
             std::memcpy(r.position.values, v, sizeof v);
         },
         [](const FilmRecord& r) {
             const int16_t v[11] = {-3600, 3624, -5, 3599, 1800, -900, 7224, -20, 9, 127, -128};
             EXPECT_EQ(r.position.aircraftType, 4);
             EXPECT_EQ(r.position.flags, 1);
             for (int i = 0; i < 11; ++i) EXPECT_EQ(r.position.values[i], v[i]) << i;
             // 5 for the head, 2 for type and flags together, and 2 for each of the 11 values: 5 +
             // 2 + 22 = 29.
             EXPECT_EQ(r.length, 29);
         }},
        {kFilmStationPosition,
         [](FilmRecord& r) {
             r.position.aircraftType = 3;
             for (int i = 0; i < 14; ++i) r.position.values[i] = static_cast<int16_t>(i * 100 - 600);
         },
         [](const FilmRecord& r) {
             for (int i = 0; i < 14; ++i) EXPECT_EQ(r.position.values[i], i * 100 - 600) << i;
             // Three more values than a plain position, at 2 characters each: 29 + 6 = 35.
             EXPECT_EQ(r.length, 35);
         }},
        {kFilmHostLine,
         [](FilmRecord& r) {
             r.host = {250000, 260000, 900};
             // A lone line feed, a CR LF pair and a lone CR in one line: each must come back as it
             // was, although line feeds are stored differently on disk.
             const char line[] = "\x1b" "ab\ncd\r\nef\r" "\x1b";
             r.dataLength = sizeof line - 1;
             std::memcpy(r.data, line, sizeof line - 1);
         },
         [](const FilmRecord& r) {
             const char line[] = "\x1b" "ab\ncd\r\nef\r" "\x1b";
             EXPECT_EQ(r.host.x, 250000);
             EXPECT_EQ(r.host.y, 260000);
             EXPECT_EQ(r.host.z, 900);
             ASSERT_EQ(r.dataLength, int(sizeof line - 1));
             EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.dataLength), std::string(line, sizeof line - 1));
             // 5 for the head and 4 for each of the three coordinates make 17. The line counts
             // with its own 12 bytes, without the CRs added in the file.
             EXPECT_EQ(r.length, 17 + sizeof line - 1);
         }},
        {kFilmThrottle, [](FilmRecord& r) { r.value = 200; }, [](const FilmRecord& r) { EXPECT_EQ(r.value, 200); }},
        {kFilmSound, [](FilmRecord& r) { r.value = 11; }, [](const FilmRecord& r) { EXPECT_EQ(r.length, 7); }},
        {kFilmGunfire, [](FilmRecord&) {}, [](const FilmRecord& r) { EXPECT_EQ(r.length, 5); }},
        {kFilmText,
         [](FilmRecord& r) {
             r.dataLength = 11;
             std::memcpy(r.data, "Hello\nthere", 11);
         },
         [](const FilmRecord& r) {
             EXPECT_STREQ(reinterpret_cast<const char*>(r.data), "Hello\nthere");
             EXPECT_EQ(r.length, 16);
         }},
        {kFilmStepMode,
         [](FilmRecord& r) { r.stepMode[0] = 1, r.stepMode[1] = 0, r.stepMode[2] = 2; },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.stepMode[0], 1);
             EXPECT_EQ(r.stepMode[1], 0);
             EXPECT_EQ(r.stepMode[2], 2);
             EXPECT_EQ(r.length, 11);
         }},
        {kFilmTimedFlags,
         [](FilmRecord& r) {
             r.timedCount = 2;
             // 614124 is the largest object number that three base-85 digits hold (85 cubed less
             // one).
             r.timed[0] = {614124, -300};
             r.timed[1] = {7, 2000000};
         },
         [](const FilmRecord& r) {
             ASSERT_EQ(r.timedCount, 2);
             EXPECT_EQ(r.timed[0].object, 614124);
             EXPECT_EQ(r.timed[0].ticks, -300);
             EXPECT_EQ(r.timed[1].object, 7);
             EXPECT_EQ(r.timed[1].ticks, 2000000);
         }},
        {kFilmLight,
         [](FilmRecord& r) { r.light[0] = 135, r.light[1] = 40; },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.light[0], 135);
             EXPECT_EQ(r.light[1], 40);
             EXPECT_EQ(r.length, 9);
         }},
        {kFilmBomb,
         [](FilmRecord& r) { r.bomb = {-1000, 500000, 12, 3599, 0xFFF60123u, 0x41004010u}; },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.bomb.x, -1000);
             EXPECT_EQ(r.bomb.y, 500000);
             EXPECT_EQ(r.bomb.z, 12);
             EXPECT_EQ(r.bomb.heading, 3599);
             EXPECT_EQ(r.bomb.speeds, 0xFFF60123u);
             EXPECT_EQ(r.bomb.ticks, 0x41004010u);
             // Four digits end at 52200624, too few for 32 bits, so x, y, z, speeds and ticks take
             // five each: 5 + 25 + 2 for the heading = 32.
             EXPECT_EQ(r.length, 32);
         }},
        {kFilmSectorOffsets,
         [](FilmRecord& r) { r.sectorOffsets[0] = -1024, r.sectorOffsets[1] = 6000; },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.sectorOffsets[0], -1024);
             EXPECT_EQ(r.sectorOffsets[1], 6000);
         }},
        {kFilmPlayerDirectory,
         [](FilmRecord& r) {
             r.directory.operation = 1;
             // directory.value is not filled in, yet 2 is expected back: for operation 1 the entry
             // count is what is stored there.
             r.entryCount = 2;
             r.entries[0].id = 42;
             std::strcpy(r.entries[0].cpid, "ABC");
             r.entries[1].id = 7224;
             std::strcpy(r.entries[1].cpid, "WXYZ1");
         },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.directory.operation, 1);
             EXPECT_EQ(r.directory.value, 2);
             ASSERT_EQ(r.entryCount, 2);
             EXPECT_EQ(r.entries[0].id, 42);
             EXPECT_STREQ(r.entries[0].cpid, "ABC  ");  // padded to five and kept so
             EXPECT_EQ(r.entries[1].id, 7224);
             EXPECT_STREQ(r.entries[1].cpid, "WXYZ1");
             EXPECT_EQ(r.length, 12 + 18 * 2);
         }},
        {kFilmTheater,
         [](FilmRecord& r) {
             std::strcpy(r.theater.terrain, "EUROPE.BTF");
             r.theater.terrainId[0] = 0xFFFFFFFFu;
             r.theater.terrainId[1] = 77;
             std::strcpy(r.theater.objects, "EUROOBJS.DAT");
             r.theater.objectsId[0] = 1;
             r.theater.objectsId[1] = 0x80000000u;
         },
         [](const FilmRecord& r) {
             EXPECT_STREQ(r.theater.terrain, "EUROPE.BTF");
             EXPECT_EQ(r.theater.terrainId[0], 0xFFFFFFFFu);
             EXPECT_EQ(r.theater.terrainId[1], 77u);
             EXPECT_STREQ(r.theater.objects, "EUROOBJS.DAT");
             EXPECT_EQ(r.theater.objectsId[1], 0x80000000u);
             // Each of the two files takes 23 characters for name and identity words: 5 + 2 * 23 =
             // 51. The malformed theater case further down relies on the same 23.
             EXPECT_EQ(r.length, 51);
         }},
        {kFilmVoice,
         [](FilmRecord& r) {
             r.voice.channel = 2;
             r.voice.flags = 4;
             r.dataLength = kFilmMaxVoiceData;  // the largest voice packet fits the buffer
             for (int i = 0; i < r.dataLength; ++i) r.data[i] = static_cast<uint8_t>(i * 7);
         },
         [](const FilmRecord& r) {
             EXPECT_EQ(r.voice.channel, 2);
             EXPECT_EQ(r.voice.flags, 4);
             ASSERT_EQ(r.dataLength, kFilmMaxVoiceData);
             for (int i = 0; i < r.dataLength; ++i) ASSERT_EQ(r.data[i], static_cast<uint8_t>(i * 7)) << i;
             // The length counts voice bytes, not characters: in the film each voice byte takes
             // two.
             EXPECT_EQ(r.length, 17 + kFilmMaxVoiceData);
         }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Written and read at the same time, 1234, so the shortened time in the record comes back
        // whole.
        auto in = NewRecord(c.kind, 1234);
        c.fill(*in);
        std::string why;
        auto out = RoundTrip(in.get(), 1234, &why);
        ASSERT_EQ(out->kind, c.kind) << why;
        EXPECT_EQ(out->time, 1234);
        c.check(*out);
    }
}

TEST(FilmFormat, TimeComesBackWithinHalfAWindowOfTheReader) {
    // A record stores its time modulo 4096, and the reader picks the window that brings it nearest
    // to its own elapsed time. expected is the time after that choice, which differs from written
    // when the reader is more than half a window away.
    struct Case {
        int32_t written;
        uint32_t readAt;
        int32_t expected;
    };
    // Traced: 4095 read at 6200 is 2105 behind, more than 2048, so 4096 is added and 8191 comes
    // out, 1991 ahead. 100 read at 4000 becomes 4196 in the same way. 4096 read 2047 later is
    // still inside the half window and stays.
    const Case cases[] = {
        {4095, 4100, 4095},  // read just after: the same time
        {4095, 6200, 8191},  // stored bits 4095, read later: the next window
        {0, 0, 0},
        {4096, 4096 + 2047, 4096},
        {100, 4000, 4196},   // the reader is ahead of the window's start
        {8000, 7000, 8000},
    };
    for (const Case& c : cases) {
        auto in = NewRecord(kFilmGunfire, c.written);
        auto out = RoundTrip(in.get(), c.readAt);
        EXPECT_EQ(out->time, c.expected) << c.written << " read at " << c.readAt;
    }
}

TEST(FilmFormat, TimedFlagsOfThreeEntriesHaveLength26AndTake29Bytes) {
    auto r = NewRecord(kFilmTimedFlags);
    r->timedCount = 3;
    r->timed[0] = {1, 10};
    r->timed[1] = {2, 20};
    r->timed[2] = {3, -30};
    const std::string bytes = Encode(r.get());
    // The length field is not the byte count here: three entries of 8 characters after the 5 of
    // the head make 29 bytes, while the length says 26. A reader that took one for the other would
    // lose its place in the file.
    EXPECT_EQ(r->length, 26);
    EXPECT_EQ(bytes.size(), 29u);
    auto out = RoundTrip(r.get());
    ASSERT_EQ(out->kind, kFilmTimedFlags);
    ASSERT_EQ(out->timedCount, 3);
    EXPECT_EQ(out->timed[2].ticks, -30);
}

TEST(FilmFormat, HeadIsFoundAtTheStartOrAfter128Bytes) {
    auto end = NewRecord(kFilmEnd);
    const std::string record = Encode(end.get());
    {
        // 128 foreign bytes and the 10 of the head put the first record at 138, and the file must
        // stand there after FilmReadHead, ready for the first read.
        MemFile m(std::string(128, 'x') + Head() + record);
        FilmHead head;
        ASSERT_TRUE(FilmReadHead(m.file, &head));
        EXPECT_EQ(head.recordsOffset, 138);
        EXPECT_EQ(head.version, 8);
        EXPECT_EQ(std::ftell(m.file), 138);
        auto r = std::make_unique<FilmRecord>();
        EXPECT_EQ(FilmReadRecord(m.file, r.get(), -1, 0), kFilmEnd);
    }
    struct Case {
        std::string bytes;
        int version;  // 0: not a film
    };
    // The fifth character after the word FILM's start decides the version; an unknown one, a head
    // cut short and an empty file are no films. The last case shows that only offsets 0 and 128
    // are tried: a head at 127 is not searched for.
    const Case cases[] = {
        {Head(), 8},
        {std::string("SR FILM@&!"), 7},
        {std::string("SR FILM@!!"), 1},
        {std::string("SR FILM@x!"), 0},
        {std::string("SR FILM"), 0},
        {std::string(), 0},
        {std::string(127, ' ') + Head(), 0},
    };
    for (const Case& c : cases) {
        MemFile m(c.bytes);
        FilmHead head;
        EXPECT_EQ(FilmReadHead(m.file, &head), c.version != 0) << c.bytes;
        EXPECT_EQ(head.version, c.version) << c.bytes;
    }
}

TEST(FilmFormat, AFilmOfOneEndRecordIsEmpty) {
    auto end = NewRecord(kFilmEnd, 20);
    // The one end record must be all that is read, with no error kind before or after it.
    EXPECT_EQ(filmtest::Kinds(Head() + Encode(end.get())), std::vector<int>{kFilmEnd});
}

// Raw bytes are stored with CR LF for each line feed; a film holding bare line feeds (as
// a platform without text mode wrote them) reads the same.
TEST(FilmFormat, LineFeedsAreStoredAsCrLfAndReadEitherWay) {
    auto r = NewRecord(kFilmText);
    // Seven bytes: the six characters and the closing zero, which the string literal supplies.
    r->dataLength = 7;
    std::memcpy(r->data, "a\nb\n\nc", 7);
    const std::string bytes = Encode(r.get());
    // Three line feeds add three CRs, so 7 bytes become 10. The explicit count keeps the zero at
    // the end in the comparison.
    EXPECT_EQ(bytes.substr(5), std::string("a\r\nb\r\n\r\nc\0", 10));
    // The same record with bare line feeds.
    std::string bare = bytes.substr(0, 5) + std::string("a\nb\n\nc\0", 7);
    // Both films share one head with the same length, because the length counts the text before
    // any CR is added. The reader therefore cannot find the end of the text by counting stored
    // bytes alone.
    for (const std::string& film : {Head() + bytes, Head() + bare}) {
        MemFile m(film);
        FilmHead head;
        ASSERT_TRUE(FilmReadHead(m.file, &head));
        auto out = std::make_unique<FilmRecord>();
        ASSERT_EQ(FilmReadRecord(m.file, out.get(), -1, 0), kFilmText);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out->data), out->dataLength), std::string("a\nb\n\nc\0", 7));
    }
}

TEST(FilmFormat, WriterRefusesKindsItNeverWritesAndRecordsThatDoNotFit) {
    // -1, 38 and 40 lie outside the known kinds, 12 is the error kind, and 19 to 24 can be read
    // but are not written.
    for (int kind : {-1, 12, 19, 20, 21, 22, 23, 24, 38, 40}) {
        auto r = NewRecord(kind);
        char buffer[kFilmBufferSize];
        EXPECT_EQ(FilmEncodeRecord(r.get(), buffer), -1) << kind;
    }
    struct Case {
        const char* what;
        std::function<void(FilmRecord&)> fill;
    };
    // Each case breaks one rule of the encoder. Counts are tried one past their limit, and the
    // timed flags also at zero. Digits have no sign, so a negative number is refused unless its
    // field is shifted, as most position values are by 3600; airspeed is not, and -8 fails there
    // while -3600 passes elsewhere. 52200625 is 85 to the fourth power, the first number that four
    // digits cannot hold.
    const Case cases[] = {
        {"voice of 2049 bytes", [](FilmRecord& r) { r.kind = kFilmVoice, r.dataLength = kFilmMaxVoiceData + 1; }},
        {"host line too long", [](FilmRecord& r) { r.kind = kFilmHostLine, r.dataLength = kFilmMaxHostLine + 1; }},
        {"no timed flags", [](FilmRecord& r) { r.kind = kFilmTimedFlags, r.timedCount = 0; }},
        {"too many timed flags",
         [](FilmRecord& r) { r.kind = kFilmTimedFlags, r.timedCount = kFilmTimedFlagsPerRecord + 1; }},
        {"too many players",
         [](FilmRecord& r) {
             r.kind = kFilmPlayerDirectory, r.directory.operation = 1, r.entryCount = kFilmDirectoryEntriesPerRecord + 1;
         }},
        {"theater in another folder",
         [](FilmRecord& r) { r.kind = kFilmTheater, std::strcpy(r.theater.terrain, "..\\x.btf"); }},
        // Values outside a field's digits would read back as other numbers.
        {"negative start x", [](FilmRecord& r) { r.kind = kFilmStart, r.start.x = -5000; }},
        {"start z past four digits", [](FilmRecord& r) { r.kind = kFilmStart, r.start.z = 52200625; }},
        {"negative host line y", [](FilmRecord& r) { r.kind = kFilmHostLine, r.host.y = -1; }},
        {"position value below -3600", [](FilmRecord& r) { r.kind = kFilmPosition, r.position.values[0] = -3601; }},
        {"negative airspeed", [](FilmRecord& r) { r.kind = kFilmPosition, r.position.values[6] = -8; }},
        {"negative state value", [](FilmRecord& r) { r.kind = kFilmThrottle, r.value = -1; }},
        {"negative timed object",
         [](FilmRecord& r) { r.kind = kFilmTimedFlags, r.timedCount = 1, r.timed[0] = {-1, 5}; }},
    };
    for (const Case& c : cases) {
        // Starts from an end record, which encodes without trouble, so the refusal comes from what
        // fill changes.
        auto r = NewRecord(kFilmEnd);
        c.fill(*r);
        char buffer[kFilmBufferSize];
        EXPECT_EQ(FilmEncodeRecord(r.get(), buffer), -1) << c.what;
    }
}

namespace {

// A head: kind, length field and time.
std::string RecordHead(int kind, int length, int time = 0) {
    char b[5];
    // One character for the kind, shifted by 33 to be printable, then two digits each for length
    // and time: 5 in all. Building heads by hand allows kinds and lengths that FilmEncodeRecord
    // refuses.
    b[0] = static_cast<char>(kind + 33);
    HostEncodeNumber(b + 1, 1, static_cast<uint32_t>(length));
    HostEncodeNumber(b + 3, 1, static_cast<uint32_t>(time));
    return std::string(b, 5);
}

// Two digits, the size of most small fields. The '!' used as filler in the cases below is
// character 33, the digit 0.
std::string Num2(int v) {
    char b[2];
    HostEncodeNumber(b, 1, static_cast<uint32_t>(v));
    return std::string(b, 2);
}

}  // namespace

TEST(FilmFormat, MalformedRecordsReadAsTheErrorKind) {
    auto theater = NewRecord(kFilmTheater);
    std::strcpy(theater->theater.terrain, "EUROPE.BTF");
    std::strcpy(theater->theater.objects, "OBJS.DAT");
    std::string unsafeTheater = Encode(theater.get());
    // "..\\..\\etc" in the object file's name field (offset 5 + 23).
    const std::string evil = "..\\..\\etc";
    // Patches the names after encoding, since the encoder refuses a path itself. The characters
    // carry the same shift of 33, and the record keeps its size, so the name is the only thing
    // wrong with it.
    for (size_t i = 0; i < evil.size(); ++i) unsafeTheater[5 + 23 + i] = static_cast<char>(evil[i] + 33);
    std::string slashTheater = Encode(theater.get());
    // Turns EUROPE.BTF into EUR/PE.BTF: one slash is enough to be refused.
    slashTheater[5 + 3] = static_cast<char>('/' + 33);

    struct Case {
        const char* what;
        std::string bytes;
    };
    // Three sorts of damage: data that ends too early, lengths or counts outside their limits, and
    // names or kinds that are not allowed. Where a limit is the point, enough bytes follow that
    // running out of data is not the cause: 2049 voice bytes come with all their 4098 characters.
    // A host line of length 16 is one short of its own coded part of 17.
    const Case cases[] = {
        {"a head cut short", RecordHead(kFilmEnd, 5).substr(0, 4)},
        {"a fixed part cut short", RecordHead(kFilmStart, 23) + std::string(10, '!')},
        {"kind 40", RecordHead(40, 5)},
        {"a negative kind", std::string("\x10!!!!", 5)},
        {"host line shorter than its coded part", RecordHead(kFilmHostLine, 16) + std::string(40, '!')},
        {"host line longer than a length field can be", RecordHead(kFilmHostLine, 7225) + std::string(8000, '!')},
        {"host line cut short", RecordHead(kFilmHostLine, 40) + std::string(20, '!')},
        {"text with a length below its head", RecordHead(kFilmText, 4) + "abc"},
        {"text cut short", RecordHead(kFilmText, 50) + "abc"},
        {"timed flags with a length below 7", RecordHead(kFilmTimedFlags, 6) + std::string(16, '!')},
        {"timed flags beyond a length field", RecordHead(kFilmTimedFlags, 9000) + std::string(12000, '!')},
        {"timed flags cut short", RecordHead(kFilmTimedFlags, 26) + std::string(20, '!')},
        {"401 directory entries", RecordHead(kFilmPlayerDirectory, 12) + Num2(1) + Num2(401) + std::string(3300, '!')},
        {"an ID text of 6 characters", RecordHead(kFilmPlayerDirectory, 30) + Num2(1) + Num2(1) + Num2(3) + "'ABCDE"},
        {"directory cut short", RecordHead(kFilmPlayerDirectory, 30) + Num2(1) + Num2(2) + Num2(3) + "&ABCDE"},
        {"voice of 2049 bytes", RecordHead(kFilmVoice, 17) + Num2(1) + Num2(1) + Num2(2049) + std::string(4098, '!')},
        {"voice cut short", RecordHead(kFilmVoice, 17) + Num2(1) + Num2(1) + Num2(10) + std::string(19, '!')},
        {"prompt text cut short", RecordHead(kFilmPrompt, 5) + "!!" + Num2(0) + Num2(0) + Num2(0) + Num2(30) + "abc"},
        {"theater naming a parent folder", unsafeTheater},
        {"theater naming a sub-folder", slashTheater},
    };
    for (const Case& c : cases) {
        MemFile m(Head() + c.bytes);
        FilmHead head;
        ASSERT_TRUE(FilmReadHead(m.file, &head));
        auto r = std::make_unique<FilmRecord>();
        std::string why;
        EXPECT_EQ(FilmReadRecord(m.file, r.get(), -1, 0, &why), kFilmError) << c.what;
        // The reader must also give a reason; get_next_frame compares that text to decide whether
        // to show a message.
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

TEST(FilmFormat, AnUnexpectedKindReadsAsTheErrorKindAndStopsThere) {
    auto end = NewRecord(kFilmEnd);
    auto start = NewRecord(kFilmStart);
    MemFile m(Head() + Encode(start.get()) + Encode(end.get()));
    FilmHead head;
    ASSERT_TRUE(FilmReadHead(m.file, &head));
    auto r = std::make_unique<FilmRecord>();
    // The film begins with a start record while a stream mode is asked for, so the kind alone
    // makes the read fail.
    EXPECT_EQ(FilmReadRecord(m.file, r.get(), kFilmStreamMode, 0), kFilmError);
    // Only the head has been consumed: the file stands at the start record's body, not at the next
    // record.
    EXPECT_EQ(std::ftell(m.file), kFilmHeadSize + kFilmRecordHeadSize);
}

TEST(FilmFormat, PromptAndTextLinesKeepAtMost199Characters) {
    // Kinds 20 and 22 come only from films of elsewhere: built by hand.
    const std::string text(250, 'q');
    // The length in the head stays 5 although text follows; the text's size comes from its own
    // count, here 250.
    const std::string bytes = RecordHead(kFilmTextLines, 5) + std::string(1, char(3 + 33)) + "!" + Num2(1) + Num2(2) +
                              Num2(3) + Num2(250) + text + RecordHead(kFilmEnd, 5);
    MemFile m(Head() + bytes);
    FilmHead head;
    ASSERT_TRUE(FilmReadHead(m.file, &head));
    auto r = std::make_unique<FilmRecord>();
    ASSERT_EQ(FilmReadRecord(m.file, r.get(), -1, 0), kFilmTextLines);
    EXPECT_EQ(r->prompt.colour, 3);
    // 250 characters are cut to 199 and closed with a zero, as the string comparison below needs.
    EXPECT_EQ(r->dataLength, 199);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r->data)), std::string(199, 'q'));
    // The 51 characters that were cut must still be read past, or the next read would take a 'q'
    // for a kind instead of finding the end record.
    EXPECT_EQ(FilmReadRecord(m.file, r.get(), -1, 0), kFilmEnd);

    // The longest text a count can give is read whole and cut.
    const std::string longest = RecordHead(kFilmPrompt, 5) + "!!" + Num2(0) + Num2(0) + Num2(0) + Num2(kFilmMaxLength) +
                                std::string(kFilmMaxLength, 'z');
    // The same record and head objects are used again, so nothing of the first film may show
    // through.
    MemFile l(Head() + longest);
    ASSERT_TRUE(FilmReadHead(l.file, &head));
    ASSERT_EQ(FilmReadRecord(l.file, r.get(), -1, 0), kFilmPrompt);
    EXPECT_EQ(r->dataLength, 199);
}

// Seeded random records of every written kind: write a film, read it back, and each
// record encodes again to the same bytes.
TEST(FilmFormat, RandomFilmsReadBackAsWritten) {
    // Every kind the encoder accepts: 0 to 37 without the error kind 12 and the read-only kinds 19
    // to 24.
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18,
                         25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37};
    // A fixed seed gives the same numbers on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(2517);
    auto rnd = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 20; ++round) {
        std::vector<std::string> encoded;
        std::string film = Head();
        int32_t time = 0;
        for (int i = 0; i < 60; ++i) {
            auto r = NewRecord(kinds[rnd(0, std::size(kinds) - 1)]);
            // Steps of at most 400 keep neighbouring records well inside half a window of 2048,
            // while 60 of them can cross several windows of 4096.
            time += rnd(0, 400);
            r->time = time;
            // The fields of all kinds are filled whatever the kind is; the encoder takes the ones
            // it needs. The upper bounds are the largest values each field can store, so the edges
            // are within reach.
            r->start = {static_cast<int16_t>(rnd(0, 200)), static_cast<uint8_t>(rnd(0, 9)), rnd(0, 52200624),
                        rnd(0, 52200624), rnd(0, 52200624), rnd(0, 52200624)};
            r->position.aircraftType = static_cast<int16_t>(rnd(0, 200));
            r->position.flags = static_cast<uint8_t>(rnd(0, 1));
            for (int16_t& v : r->position.values) v = static_cast<int16_t>(rnd(-3600, 3624));
            // Replaces the value drawn in the loop above, because airspeed may not be negative and
            // goes up to 7224.
            r->position.values[6] = static_cast<int16_t>(rnd(0, 7224));
            r->host = {rnd(0, 52200624), rnd(0, 52200624), rnd(0, 52200624)};
            r->value = static_cast<int16_t>(rnd(0, 7224));
            for (int16_t& v : r->stepMode) v = static_cast<int16_t>(rnd(0, 2));
            for (int16_t& v : r->light) v = static_cast<int16_t>(rnd(0, 359));
            r->bomb = {rnd(INT32_MIN, INT32_MAX), rnd(INT32_MIN, INT32_MAX), rnd(INT32_MIN, INT32_MAX),
                       static_cast<int16_t>(rnd(0, 3599)), static_cast<uint32_t>(rnd(INT32_MIN, INT32_MAX)),
                       static_cast<uint32_t>(rnd(INT32_MIN, INT32_MAX))};
            for (int16_t& v : r->sectorOffsets) v = static_cast<int16_t>(rnd(-1024, 6200));
            r->directory.operation = static_cast<int16_t>(rnd(0, 1));
            r->directory.value = static_cast<int16_t>(rnd(0, 300));
            r->entryCount = rnd(0, kFilmDirectoryEntriesPerRecord);
            for (int e = 0; e < r->entryCount; ++e) {
                r->entries[e].id = static_cast<int16_t>(rnd(0, 7224));
                // IDs shorter than five come back padded with spaces. Encoding the padded text
                // gives the same bytes, so the comparison at the end still holds.
                const int n = rnd(0, 5);
                for (int c = 0; c < n; ++c) r->entries[e].cpid[c] = static_cast<char>(rnd('A', 'Z'));
                r->entries[e].cpid[n] = 0;
            }
            r->timedCount = rnd(1, 40);
            for (int e = 0; e < r->timedCount; ++e) r->timed[e] = {rnd(0, 614124), rnd(-100000, 100000)};
            std::snprintf(r->theater.terrain, sizeof r->theater.terrain, "T%d.BTF", rnd(0, 99999));
            std::snprintf(r->theater.objects, sizeof r->theater.objects, "O%d.DAT", rnd(0, 99999));
            r->theater.terrainId[0] = static_cast<uint32_t>(rnd(INT32_MIN, INT32_MAX));
            r->voice = {static_cast<int16_t>(rnd(0, 3)), static_cast<int16_t>(rnd(1, 4))};
            const int maxData = r->kind == kFilmVoice ? kFilmMaxVoiceData : r->kind == kFilmHostLine ? 3000 : 300;
            r->dataLength = rnd(0, maxData);
            // About half the bytes are line feeds, so the CR LF storage of raw data is exercised
            // heavily, also with CRs drawn next to them.
            for (int d = 0; d < r->dataLength; ++d) r->data[d] = static_cast<uint8_t>(rnd(0, 1) ? '\n' : rnd(0, 255));
            // Now and then a value outside its field, negative most often: the writer refuses
            // the record rather than garble it.
            if (rnd(0, 5) == 0) {
                // Three times in four a negative number, otherwise one past what four digits hold.
                // Both are wrong for the three-digit object number as well.
                const int32_t wrong = rnd(0, 3) != 0 ? rnd(-60000000, -1) : rnd(52200625, INT32_MAX);
                bool bounded = true;
                switch (r->kind) {
                    case kFilmStart: {
                        int32_t* fields[] = {&r->start.flightTicks, &r->start.x, &r->start.y, &r->start.z};
                        *fields[rnd(0, 3)] = wrong;
                        break;
                    }
                    case kFilmHostLine: {
                        int32_t* fields[] = {&r->host.x, &r->host.y, &r->host.z};
                        *fields[rnd(0, 2)] = wrong;
                        break;
                    }
                    case kFilmPosition: case kFilmStationPosition:
                        // Below -3600 no value is valid, shifted or not, so any of the first 11
                        // entries will do.
                        r->position.values[rnd(0, 10)] = static_cast<int16_t>(rnd(-32768, -3601)); break;
                    case kFilmTimedFlags: r->timed[rnd(0, r->timedCount - 1)].object = wrong; break;
                    case kFilmLight: r->light[rnd(0, 1)] = static_cast<int16_t>(rnd(-32768, -1)); break;
                    // Kinds without such a field here keep their valid record and go on to be
                    // written.
                    default: bounded = false; break;
                }
                if (bounded) {
                    EXPECT_TRUE(Encode(r.get()).empty()) << "kind " << int(r->kind) << " with " << wrong;
                    // A refused record goes neither into the film nor into encoded, so the two
                    // lists stay in step. Its time step still counts for the next record.
                    continue;
                }
            }
            const std::string bytes = Encode(r.get());
            ASSERT_FALSE(bytes.empty()) << int(r->kind);
            encoded.push_back(bytes);
            film += bytes;
        }
        MemFile m(film);
        FilmHead head;
        ASSERT_TRUE(FilmReadHead(m.file, &head));
        // One record serves the whole film. Its time, as left by the read before, is what the next
        // read takes as elapsed.
        auto r = std::make_unique<FilmRecord>();
        for (size_t i = 0; i < encoded.size(); ++i) {
            std::string why;
            // The reader follows the film's time as a player does.
            ASSERT_NE(FilmReadRecord(m.file, r.get(), -1, static_cast<uint32_t>(r->time), &why), kFilmError)
                << "round " << round << " record " << i << ": " << why;
            // Comparing the bytes covers every stored field at once, without a check for each
            // kind.
            EXPECT_EQ(Encode(r.get()), encoded[i]) << "round " << round << " record " << i;
        }
        // Nothing follows the last record, and the end of the file reads as the error kind, not as
        // an end record.
        EXPECT_EQ(FilmReadRecord(m.file, r.get(), -1, 0), kFilmError);
    }
}
