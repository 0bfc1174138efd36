/*
 * Encodes films in memory and checks the status and text ListFilm gives for them: the whole
 * listing for a complete film, but only the closing line for input that is foreign, lacks its end
 * or breaks off.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/filmlist/film_listing.h"
#include "films/tests/film_test_util.h"

using filmtest::Encode;
using filmtest::Head;
using filmtest::MemFile;
using filmtest::NewRecord;

TEST(FilmListing, PrintsTheHeadAndOneLinePerRecord) {
    auto start = NewRecord(kFilmStart);
    start->start = {4, 0, 60, 1000, 2000, 300};
    auto text = NewRecord(kFilmText, 40);
    text->dataLength = 9;
    // Nine bytes, no terminating zero; the quotes, newline and escape byte must be printed
    // escaped.
    std::memcpy(text->data, "Hi \"x\"\n\x1b!", 9);
    auto fuel = NewRecord(kFilmFuel, 40);
    fuel->value = 128;
    auto end = NewRecord(kFilmEnd, 60);
    const std::string film = Head() + Encode(start.get()) + Encode(text.get()) + Encode(fuel.get()) + Encode(end.get());
    MemFile m(film);
    std::string out;
    EXPECT_EQ(ListFilm(m.file, &out), 0);
    // Offsets add up: 10 + 23 = 33, 48 + 7 = 55. The text record takes 15 bytes, one more than its
    // printed length.
    EXPECT_EQ(out,
              "film version 8, revision 0, records at 10\n"
              "10: t=0 start (0) length 23: type 4 station 0 flight tick 60 at 1000, 2000, 300\n"
              "33: t=40 text (17) length 14: \"Hi \\\"x\\\"\\n\\e!\"\n"
              "48: t=40 fuel (15) length 7: 128\n"
              "55: t=60 end (1) length 5\n");
}

TEST(FilmListing, SaysWhatIsWrong) {
    struct Case {
        std::string bytes;
        int status;
        const char* lastLine;
    };
    auto gun = NewRecord(kFilmGunfire);
    // A missing end record still gives status 0. The gunfire record fills bytes 10 to 14, so the
    // bad kind is reported at 15.
    const Case cases[] = {
        {"not a film at all", 1, "not a film\n"},
        {Head() + Encode(gun.get()), 0, "(the film has no end record)\n"},
        {Head() + Encode(gun.get()) + "\x70!!!!", 2, "15: unreadable record: bad kind\n"},
    };
    for (const Case& c : cases) {
        MemFile m(c.bytes);
        std::string out;
        EXPECT_EQ(ListFilm(m.file, &out), c.status);
        EXPECT_TRUE(out.ends_with(c.lastLine)) << out;
    }
}
