/*
 * Checks the loading of cockpit art files and the text and colour of the flight readouts. The
 * loader tests build small archives in a temporary folder, and an opener set by the fixture sends
 * the loader there and logs each name it asks for. The loader works on global state, which the
 * fixture resets before each test and frees afterwards. The readout and file name tests need no
 * files.
 */
#include "screen/cockpit_art.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/archive_stream.h"
#include "render/pixels8.h"
#include "screen/flight_readouts.h"
#include "screen/message_lines.h"
#include "testsupport/archive_writer.h"
#include "testsupport/rle_writer.h"
#include "testsupport/temp_dir.h"

namespace {

// The opener is a plain function without access to the fixture, so it finds the running test's
// folder through this pointer.
testsupport::TempDir* g_artDir = nullptr;
std::vector<std::string> g_artOpened;

std::FILE* ArtTestOpener(const std::string& name) {
    // Logged before the open, so names of missing files are recorded too and the search order can
    // be checked.
    g_artOpened.push_back(name);
    return std::fopen((g_artDir->path() / name).string().c_str(), "rb");
}

std::string Le32(int32_t v) {
    std::string s(4, '\0');
    // Lowest byte first whatever the host's byte order: 77 becomes 4D 00 00 00.
    for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

// One view entry: tag, n records, a coded page of w x h pixels all `colour`.
std::string ArtViewEntry(const char* tag, int32_t records, uint8_t colour, int32_t w = 8, int32_t h = 4) {
    std::string e = tag;
    e += Le32(records);
    // Each record takes 18 bytes. Their content is filler, since the tests look only at how many
    // records were read.
    e += std::string(size_t(records) * 18, '\x05');
    const std::string page = testsupport::EncodeRunLengthImage(std::vector<uint8_t>(size_t(w * h), colour), w, h);
    e += Le32(int32_t(page.size()));
    e += page;
    return e;
}

std::string ArtFile(const std::string& payload, int kind = FILE_KIND_COCKPIT_ART) {
    testsupport::ArchiveOptions o;
    o.kindIndex = kind;
    return testsupport::BuildArchive(payload, o);
}

class CockpitArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_artDir = &dir;
        g_artOpened.clear();
        SetArtFileOpener(ArtTestOpener);
        g_PreferredArtLevel = 2;
        g_ArtViewsSetting = 0xFFFFFFFFu;
        g_PlayerStation = 0;
        // A load with the same type, level and views is skipped, so state left by an earlier test
        // could keep this one from reading its file.
        g_CockpitArt = CockpitArtState{};
        SetArtDetailSize(2);
    }
    void TearDown() override {
        FreeCockpitArt();
        SetArtFileOpener(nullptr);
        g_artDir = nullptr;
    }
    testsupport::TempDir dir;
};

TEST_F(CockpitArtTest, LevelsAreTriedDownwardsThenUpwardsAndTheFoundLevelSetsThePageSize) {
    // The payload's first byte is the number of entries, here one.
    dir.Write("p51d___4.art", ArtFile(std::string(1, '\1') + ArtViewEntry("FORW", 2, 7)));
    ReadCockpitArt(2, 0);
    const std::vector<std::string> want = {"p51d___2.art", "p51d___1.art", "p51d___0.art", "p51d___3.art",
                                           "p51d___4.art"};
    EXPECT_EQ(g_artOpened, want);
    EXPECT_EQ(g_ArtLevel, 4);
    // The page size follows level 4, where the file was found, not the preferred level 2.
    EXPECT_EQ(g_ArtPageWidth, 1024);
    EXPECT_EQ(g_ArtPageHeight, 768);
    EXPECT_EQ(g_CockpitArt.status, 0);
    EXPECT_EQ(g_CockpitArt.views[0].records.size(), 2u);
    // The page decodes to its colour.
    std::vector<uint8_t> px(32, 0);
    const auto& page = g_CockpitArt.views[0].page;
    // The 8 x 4 page fills 32 bytes, so px[31] is its last pixel and shows that decoding reached
    // the end.
    EXPECT_EQ(DecodeRunLengthImage(page.data(), int32_t(page.size()), px.data(), 8, 8, 4), 32);
    EXPECT_EQ(px[31], 7);
}

TEST_F(CockpitArtTest, FallbackTypesAndTheGunnerWhichHasNone) {
    dir.Write("jeep___2.art", ArtFile(std::string(1, '\1') + ArtViewEntry("FORW", 0, 3)));
    int type = 34;
    std::FILE* f = OpenCockpitArt(&type, 0);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The type is passed by pointer because the search can replace it: type 34 has no file here
    // and ends as type 9, whose file exists.
    EXPECT_EQ(type, 9);
    int gunner = 1;
    EXPECT_EQ(OpenCockpitArt(&gunner, 0), nullptr);
    // With nothing found, the type keeps its value.
    EXPECT_EQ(gunner, 1);
}

TEST_F(CockpitArtTest, EntriesViewsMaskUnknownTagsAndRepeatedLoads) {
    // FORW, an unknown tag (no data), BOMB, a value element.
    const std::string payload = std::string(1, '\4') + ArtViewEntry("FORW", 1, 4) + "ZZZZ" + ArtViewEntry("BOMB", 1, 6) +
                                "DIGX" + Le32(77);
    dir.Write("spit9__2.art", ArtFile(payload));
    // Clears bit 8 alone, which stands for views[8]. DIGX comes after that view, so its value is
    // right only if the dropped view's bytes are still passed over.
    g_ArtViewsSetting = ~(1u << 8);
    ReadCockpitArt(5, 0);
    EXPECT_EQ(g_CockpitArt.status, 0);
    EXPECT_FALSE(g_CockpitArt.views[0].page.empty());
    EXPECT_TRUE(g_CockpitArt.views[8].page.empty());  // dropped: not in the views setting
    EXPECT_EQ(g_CockpitArt.digX, 77);                 // read after the unknown tag
    EXPECT_EQ(g_CockpitArt.loads, 1);
    ReadCockpitArt(5, 0);
    EXPECT_EQ(g_CockpitArt.loads, 1);  // same type, level and views: not read again
}

TEST_F(CockpitArtTest, HeaderKindAndCountFailuresSetTheStatus) {
    dir.Write("spit9__2.art", ArtFile(std::string(1, '\1') + ArtViewEntry("FORW", 0, 1), FILE_KIND_COCKPIT_DASH));
    ReadCockpitArt(5, 0);
    EXPECT_EQ(g_CockpitArt.status, 3);
    // Ten bytes of filler do not make a valid header, which gives status 2; the readable header of
    // the wrong kind above gives 3.
    dir.Write("109f4__2.art", std::string(10, 'x'));
    ReadCockpitArt(6, 0);
    EXPECT_EQ(g_CockpitArt.status, 2);
}

// Counts and sizes are bounded by the format before anything is allocated: a record count
// or page size beyond them ends reading and keeps what came before.
TEST_F(CockpitArtTest, HugeCountsAndSizesAreRefused) {
    struct Case {
        std::string entry;
    };
    // In order: a record count too large, a negative one, a page size too large after a valid
    // count of 0, and two oversized value elements.
    const Case cases[] = {
        {std::string("LEFT") + Le32(0x7FFFFFFF)},
        {std::string("LEFT") + Le32(-5)},
        {std::string("LEFT") + Le32(0) + Le32(0x7FFFFFF0)},
        {std::string("DIGT") + Le32(0x7FFFFFF0)},
        {std::string("GSHT") + Le32(100000000)},
    };
    int t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(t);
        // The bad entry sits between two good ones: FORW must survive, while BACK must not be
        // read, because the position after a refused size is unknown.
        const std::string payload = std::string(1, '\3') + ArtViewEntry("FORW", 1, 4) + c.entry + ArtViewEntry("BACK", 1, 4);
        const int type = t % 2 == 0 ? 5 : 6;  // alternate so that every case reads its file
        dir.Write(ArtFileName(type, 2), ArtFile(payload));
        g_CockpitArt = CockpitArtState{};
        ReadCockpitArt(type, 0);
        // The refusal shows in lastError alone; status stays 0 because the views read before it
        // remain usable.
        EXPECT_EQ(g_CockpitArt.status, 0);
        EXPECT_FALSE(g_CockpitArt.views[0].page.empty());
        EXPECT_TRUE(g_CockpitArt.views[2].page.empty());
        EXPECT_TRUE(g_CockpitArt.views[3].records.empty());
        EXPECT_TRUE(g_CockpitArt.digits.empty());
        // Refused for its size, not for running out of data.
        EXPECT_EQ(g_CockpitArt.lastError, AS_BAD_PARAMETERS);
        ++t;
    }
}

TEST(CockpitArtNames, EveryTypeHasItsCockpit) {
    EXPECT_EQ(ArtFileName(0, 2), "null0");
    EXPECT_EQ(ArtFileName(2, 3), "p51d___3.art");
    EXPECT_EQ(ArtFileName(19, 0), "skydive0.art");
    EXPECT_EQ(ArtFileName(33, 1), "t34____1.art");
    // A level above 4 is held at 4, while type 62 below is past the last type and gives an empty
    // name.
    EXPECT_EQ(ArtFileName(61, 9), "a6m5a__4.art");
    EXPECT_EQ(ArtFileName(62, 2), "");
}

TEST(FlightReadouts, Table) {
    struct Case {
        ReadoutText got;
        const char* text;
        int colour;
    };
    // Several rows sit on a limit: 4.0 g has colour 1 and 4.1 g colour 7, throttle 101 shows as
    // 100 but in colour 9. Headings are tenths of a degree and wrap, so -50 gives 355 and 3650
    // gives 5. Altitude divides by 39: 39000 gives 1000 and 39039 gives 1001.
    const Case cases[] = {
        {HeadingReadout(-50), "355", 1},
        {HeadingReadout(3650), "  5", 1},
        {ThrottleReadout(101), "100", 9},
        {ThrottleReadout(100), "100", 7},
        {GForceReadout(-15), "-1.5", 7},
        {GForceReadout(40), " 4.0", 1},
        {GForceReadout(41), " 4.1", 7},
        {GForceReadout(105), " 10.5", 9},   // never ':' at 10 g and above
        {GForceReadout(-123), "-12.3", 9},
        {ClimbReadout(3000, 63), " 6.0", 9},
        {AltitudeReadout(39000), "  1000", 9},
        {AltitudeReadout(39039), "  1001", 1},
        {FuelReadout(20), "  20  ", 7},
        {AmmoReadout(25), " 25", 9},
        {SpeedReadout(64 * 100, 1749, false), "  194", 1},
        {SpeedReadout(-64 * 100, 1749, false), "  194", 1},  // backwards: its size, low on the scale
        {SpeedReadout(64 * 100, 1749, true), "  224", 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Puts the row's index into a failure message, as the rows have no names.
        SCOPED_TRACE(i++);
        EXPECT_EQ(c.got.text, c.text);
        EXPECT_EQ(c.got.colour, c.colour);
    }
}

}  // namespace
