#include "screen/full_dash.h"

#include <gtest/gtest.h>

#include <random>

#include "aircraft/aircraft_types.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/cockpit_gauges.h"
#include "screen/dash_file.h"
#include "screen/flight_frame.h"
#include "screen/tests/flight_screen_fixture.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "testsupport/archive_writer.h"
#include "testsupport/dib_palette.h"
#include "testsupport/rle_writer.h"
#include "testsupport/szdd_writer.h"
#include "testsupport/temp_dir.h"

namespace {

testsupport::TempDir* g_fullDashDir = nullptr;
std::vector<std::string> g_fullDashOpened;
std::FILE* FullDashOpener(const std::string& name) {
    g_fullDashOpened.push_back(name);
    return std::fopen((g_fullDashDir->path() / name).string().c_str(), "rb");
}

// A picture of w x h whose pixel (x, y) is (x + 3 y) & 0xFF in a grey colour table.
std::vector<uint8_t> FullDashPattern(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y * w + x)] = uint8_t((x + 3 * y) & 0xFF);
    return px;
}
std::vector<testsupport::DibColour> FullDashGreys() {
    std::vector<testsupport::DibColour> c(256);
    for (int i = 0; i < 256; ++i) c[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return c;
}

class FullDashTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        g_fullDashDir = &dir;
        g_fullDashOpened.clear();
        SetArtFileOpener(FullDashOpener);
        FreeFullDash();
        g_FullDashPlaces = {};
    }
    void TearDown() override {
        SetArtFileOpener(nullptr);
        g_fullDashDir = nullptr;
        FreeFullDash();
        g_FullDashPlaces = {};
    }
    void WritePicture(const std::string& name, int w, int h) {
        ASSERT_TRUE(testsupport::WriteDibFile((dir.path() / name).string(), FullDashPattern(w, h), w, h, FullDashGreys()));
    }
    testsupport::TempDir dir;
};

TEST_F(FullDashTest, PictureNames) {
    struct Case {
        int type, size;
        const char* name;
    };
    const Case cases[] = {
        {2, 0, "p51d___0.dsh"}, {4, 2, "me262__2.dsh"}, {61, 1, "a6m5a__1.dsh"}, {3, 1, "a6m5a__1.dsh"},
        {0, 0, ""},             {1, 2, ""},             {62, 0, ""},             {-1, 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FullDashFileName(c.type, c.size), c.name) << c.type;
    EXPECT_EQ(FullDashKind(2), 2);
    EXPECT_EQ(FullDashKind(3), 1);
    EXPECT_EQ(FullDashKind(9), 0);
    EXPECT_EQ(FullDashKind(61), 1);
}

TEST_F(FullDashTest, OnlyTheFullScreenModeAndTheAircraftFamiliesLoad) {
    WritePicture("p51d___0.dsh", 640, 240);
    WritePicture("a6m5a__0.dsh", 640, 240);
    WritePicture("jeep___0.dsh", 640, 240);
    WritePicture("camel__0.dsh", 640, 240);
    struct Case {
        int family, type;
        bool fullScreen, loaded;
    };
    const Case cases[] = {
        {0, 2, false, false},  // outside the full-screen mode nothing loads
        {0, 2, true, true},
        {2, 3, true, true},    // the jet family too
        {3, 9, true, false},   // a ground vehicle of panel kind 0
        {1, 15, true, false},  // the Great War family
        {4, 2, true, false},   // a gunner's station
        {0, 9, true, false},   // panel kind 0 whatever the family
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        g_fullDashOpened.clear();
        g_FullDashLoaded = 1;
        LoadDefaultDash(c.family, c.type, 0, c.fullScreen);
        EXPECT_EQ(g_FullDashLoaded, c.loaded ? 1 : 0);
        // Nothing is even looked for when the mode, the family or the kind rules it out.
        EXPECT_EQ(g_fullDashOpened.size(), c.loaded ? 1u : 0u);
    }
}

TEST_F(FullDashTest, AJetAt1024LoadsItsPictureWithDigitTwo) {
    WritePicture("me262__2.dsh", 1024, 368);
    LoadDefaultDash(2, 4, 2, true);
    ASSERT_EQ(g_FullDashLoaded, 1);
    ASSERT_EQ(g_fullDashOpened.size(), 1u);
    EXPECT_EQ(g_fullDashOpened[0], "me262__2.dsh");
    EXPECT_EQ(g_FullDashPicture.width, 1024);
    EXPECT_EQ(g_FullDashPicture.height, 368);
    // The Me 262's panel is of kind 2: its altimeter's place at 1024 x 768.
    EXPECT_EQ(g_FullDashPlaces[0].x, 548);
    EXPECT_EQ(g_FullDashPlaces[0].y, 721);
}

TEST_F(FullDashTest, AMissingOrUnreadablePictureLeavesItNotInUse) {
    g_FullDashPlaces[0] = {1, 2, 3, 4};
    LoadDefaultDash(0, 2, 1, true);  // no p51d___1.dsh
    EXPECT_EQ(g_FullDashLoaded, 0);
    dir.Write("p51d___1.dsh", "BM this is no bitmap");
    LoadDefaultDash(0, 2, 1, true);
    EXPECT_EQ(g_FullDashLoaded, 0);
    EXPECT_TRUE(g_FullDashPicture.pixels.empty());
    // The places are not touched either.
    EXPECT_EQ(g_FullDashPlaces[0].x, 1);
    EXPECT_EQ(g_FullDashPlaces[0].height, 4);
}

TEST_F(FullDashTest, ACompressedPictureLoads) {
    WritePicture("plain.bmp", 640, 240);
    dir.Write("spit9__0.dsh", testsupport::SzddCompress(dir.Read("plain.bmp"), 'h'));
    LoadDefaultDash(0, 5, 0, true);
    ASSERT_EQ(g_FullDashLoaded, 1);
    EXPECT_EQ(g_FullDashPicture.pixels, FullDashPattern(640, 240));
}

// The places the panels fix, by window size, kind and gauge.
TEST_F(FullDashTest, TheFixedPlaces) {
    struct Case {
        int size, kind, gauge;
        FullDashPlace place;
    };
    const Case cases[] = {
        {0, 1, 0, {361, 444, 60, 60}}, {0, 2, 0, {343, 451, 48, 48}}, {1, 1, 0, {452, 555, 74, 74}},
        {1, 2, 0, {490, 564, 60, 60}}, {2, 1, 0, {578, 710, 94, 94}}, {2, 2, 0, {548, 721, 74, 74}},
        {0, 1, 1, {291, 442, 31, 31}}, {0, 2, 1, {233, 451, 24, 24}}, {1, 1, 1, {364, 553, 39, 39}},
        {1, 2, 1, {353, 563, 31, 31}}, {2, 1, 1, {466, 710, 47, 47}}, {2, 2, 1, {373, 722, 39, 39}},
        {0, 1, 2, {307, 382, 41, 12}}, {0, 2, 2, {268, 431, 41, 12}}, {1, 1, 2, {384, 478, 50, 15}},
        {1, 2, 2, {397, 540, 50, 15}}, {2, 1, 2, {491, 611, 67, 20}}, {2, 2, 2, {427, 688, 67, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << " " << c.kind << " " << c.gauge);
        const FullDashPlace p = FullDashPlaceOf(c.size, c.kind, c.gauge);
        EXPECT_EQ(p.x, c.place.x);
        EXPECT_EQ(p.y, c.place.y);
        EXPECT_EQ(p.width, c.place.width);
        EXPECT_EQ(p.height, c.place.height);
    }
}

TEST_F(FullDashTest, GaugeZeroAt800KindTwoAndTheUnplacedGaugesKeepTheirPlaces) {
    WritePicture("spit9__1.dsh", 800, 300);
    for (int n : {12, 15, 18, 19, 21}) g_FullDashPlaces[size_t(n)] = {int16_t(n), 7, 8, 9};
    LoadDefaultDash(0, 5, 1, true);  // Spitfire IX: kind 2
    ASSERT_EQ(g_FullDashLoaded, 1);
    EXPECT_EQ(g_FullDashPlaces[0].x, 490);
    EXPECT_EQ(g_FullDashPlaces[0].y, 564);
    EXPECT_EQ(g_FullDashPlaces[0].width, 60);
    EXPECT_EQ(g_FullDashPlaces[0].height, 60);
    for (int n : {12, 15, 18, 19, 21}) {
        EXPECT_FALSE(FullDashGaugePlaced(n));
        EXPECT_EQ(g_FullDashPlaces[size_t(n)].x, n);
        EXPECT_EQ(g_FullDashPlaces[size_t(n)].height, 9);
    }
    // The readout boxes of 800 x 600, kind 1 and 2 alike: a row at y 158, 93 apart.
    for (int i = 0; i < kFullDashBoxesPerRow; ++i) {
        const int32_t* box = &g_FullDashBoxes[size_t(i * kFullDashBoxValues)];
        EXPECT_EQ(box[0], 28 + 93 * i);
        EXPECT_EQ(box[1], 158);
        EXPECT_EQ(box[2], 40);
        EXPECT_EQ(box[3], 15);
        EXPECT_EQ(box[4], 9);
    }
}

// Every place lies on its screen, below the top of the full dash (where the picture is).
TEST_F(FullDashTest, EveryPlaceLiesOnTheFullDash) {
    for (int size = 0; size < 3; ++size)
        for (int kind = 1; kind <= 2; ++kind)
            for (int n = 0; n < kDashGauges; ++n) {
                const FullDashPlace p = FullDashPlaceOf(size, kind, n);
                if (p.width < 0) continue;
                SCOPED_TRACE(::testing::Message() << size << " " << kind << " " << n);
                const int32_t w = FullDashWidth(size), h = w * 3 / 4, top = h - FullDashHeight(size);
                // Dials (0, 1, 3, 4, 5, 7, 13, 14, 17) are centred on the place.
                const bool dial = n == 0 || n == 1 || n == 3 || n == 4 || n == 5 || n == 7 || n == 13 || n == 14 || n == 17;
                const int32_t rx = n == 0 ? p.width / 2 : p.width, ry = n == 0 ? p.height / 2 : p.height;
                const int32_t l = dial ? p.x - rx : p.x, t = dial ? p.y - ry : p.y;
                const int32_t r = dial ? p.x + rx : p.x + p.width, b = dial ? p.y + ry : p.y + p.height;
                EXPECT_GE(l, 0);
                EXPECT_GE(t, top);
                EXPECT_LE(r, w);
                EXPECT_LE(b, h);
            }
}

// Pictures written as the painter writes them come back pixel for pixel, whatever their
// width (rows padded to four bytes in the file).
TEST_F(FullDashTest, WrittenPicturesReadBack) {
    std::mt19937 random(37);
    for (int round = 0; round < 12; ++round) {
        const int w = 1 + int(random() % 700), h = 1 + int(random() % 300);
        std::vector<uint8_t> px(size_t(w) * size_t(h));
        for (uint8_t& p : px) p = uint8_t(random());
        SCOPED_TRACE(::testing::Message() << w << " x " << h);
        ASSERT_TRUE(testsupport::WriteDibFile((dir.path() / "p51d___0.dsh").string(), px, w, h, FullDashGreys()));
        LoadDefaultDash(0, 2, 0, true);
        ASSERT_EQ(g_FullDashLoaded, 1);
        EXPECT_EQ(g_FullDashPicture.width, w);
        EXPECT_EQ(g_FullDashPicture.height, h);
        EXPECT_EQ(g_FullDashPicture.pixels, px);
    }
}

// The full dash in the frame: a picture of one colour over the whole full dash, the forward
// art a bar across the bottom of the page, the airspeed needle on the picture.
class FullDashFrameTest : public FlightScreenTest {
protected:
    static constexpr uint8_t kPanel = 40, kArt = 20;
    void SetUp() override {
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        Start(1, true, 4);
        view.InitPalette(DefaultFlightPalette());
        g_fullDashDir = &dir;
        SetArtFileOpener(FullDashOpener);
        g_PreferredArtLevel = 2;
        // Forward and left art, 640 x 480: a bar of the art colour across the bottom rows.
        std::string payload(1, '\2');
        for (const char* tag : {"FORW", "LEFT"}) {
            std::vector<uint8_t> px(640 * 480, 0);
            std::fill(px.begin() + 440 * 640, px.end(), kArt);
            const std::string page = testsupport::EncodeRunLengthImage(px, 640, 480);
            payload += std::string(tag) + std::string(4, '\0') + char(page.size() & 0xFF) + char((page.size() >> 8) & 0xFF) +
                       char((page.size() >> 16) & 0xFF) + char(0) + page;
        }
        dir.Write("109f4__2.art", testsupport::BuildArchive(payload, testsupport::ArchiveOptions{}));
        // The full dash: clear above row 200 of the picture, the panel colour below.
        std::vector<uint8_t> dash(640 * 240, 0);
        std::fill(dash.begin() + 200 * 640, dash.end(), kPanel);
        ASSERT_TRUE(testsupport::WriteDibFile((dir.path() / "109f4__0.dsh").string(), dash, 640, 240, FullDashGreys()));
        g_CockpitArt = CockpitArtState{};
        ReadCockpitArt(6, 0);  // Bf 109F: panel kind 1, no full-dash offset
        ASSERT_EQ(g_CockpitArt.status, 0);
        LoadDefaultDash(0, 6, 0, true);
        ASSERT_EQ(g_FullDashLoaded, 1);
        ASSERT_TRUE(DrawFullDashImage());
        // The airspeed needle alone, pointing right, in white.
        g_Dash.gauges[1] = DashGaugeRecord{};
        g_Dash.gauges[1].type = 0;
        g_Dash.gauges[1].word[1] = ' ';
        g_DashGaugeMask = 1u << 1;
        g_GaugesEnabled = 1;
        own = Aircraft{};
        g_pOwnAircraft = &own;
        SetViewWindowLayout(3);
        InvalidateFlightScreen();
        Look(0);
    }
    void TearDown() override {
        g_pOwnAircraft = nullptr;
        g_Dash.gauges[1] = DashGaugeRecord{};
        g_DashGaugeMask = 0;
        g_GaugesEnabled = 0;
        FreeFullDash();
        FreeCockpitArt();
        SetArtFileOpener(nullptr);
        g_fullDashDir = nullptr;
        g_ViewIndex = 0;
        SelectCockpitArtView();
        InvalidateFlightScreen();
        g_CurrentArtPage = g_NextArtPage = 0;
        FlightScreenTest::TearDown();
    }
    void Look(int index) {
        g_ViewIndex = index;
        SelectCockpitArtView();
        ASSERT_TRUE(ComposeFlightFrame());
    }
    // A pixel of the shown screen.
    uint8_t Screen(int x, int y) { return presenter.last.Pixel(x, y); }
    testsupport::TempDir dir;
    Aircraft own;
};

TEST_F(FullDashFrameTest, ShownOnlyWhileLookingAhead) {
    // Looking ahead: the panel over the bottom 40 rows, the art's bar showing nowhere there.
    EXPECT_EQ(g_FullDashShown, 1);
    EXPECT_EQ(Screen(20, 470), kPanel);
    EXPECT_EQ(Screen(20, 430), kPlainGroundColour);  // the picture is clear above its panel
    // Looking left: the left art alone.
    Look(1);
    EXPECT_EQ(g_FullDashShown, 0);
    EXPECT_EQ(Screen(20, 470), kArt);
    // Ahead again: shown again.
    Look(0);
    EXPECT_EQ(g_FullDashShown, 1);
    EXPECT_EQ(Screen(20, 470), kPanel);
}

TEST_F(FullDashFrameTest, NotShownInTheSmallWindowOrUnderAHelpImage) {
    SetViewWindowLayout(1);
    Look(0);
    EXPECT_EQ(g_FullDashShown, 0);
    SetViewWindowLayout(3);
    g_HelpImageShown = 1;
    Look(1);
    Look(0);
    EXPECT_EQ(g_FullDashShown, 0);
    g_HelpImageShown = 0;
}

TEST_F(FullDashFrameTest, TheGaugesDrawAtTheirFullDashPlaces) {
    // The 109's airspeed at 640 x 480, kind 1: pivot (291, 442), 31 pixels across; at speed 0
    // the needle points right along the pivot's row, in white, over the panel.
    const FullDashPlace p = g_FullDashPlaces[1];
    ASSERT_EQ(p.x, 291);
    EXPECT_EQ(Screen(p.x + 10, p.y), 15);
    EXPECT_EQ(Screen(p.x - 10, p.y), kPanel);
    // Nothing was drawn on the dash surface.
    gfx::Surface8* dash = view.GetSurface(kSurfaceDash);
    for (int y = 0; y < dash->Height(); ++y)
        for (int x = 0; x < dash->Width(); ++x) ASSERT_EQ(dash->Pixel(x, y), 0) << x << "," << y;
    // The needle moves: speed turns it round to point down (a quarter of the dial).
    own.speedShown = int16_t(900 * g_SpeedScale / 1749 + 1);
    UpdateGauge(1);
    Look(0);
    EXPECT_EQ(Screen(p.x + 10, p.y), kPanel);
    EXPECT_EQ(Screen(p.x, p.y + 10), 15);
}

// The counter (gauge 6) has a place on the full dash but does not show there: its three
// digits (drawn at its place on the small window's dash) appear nowhere on the full-screen
// picture.
TEST_F(FullDashFrameTest, TheCounterDoesNotShowOnTheFullDash) {
    g_Dash.gauges[6] = DashGaugeRecord{};
    g_Dash.gauges[6].type = 3;
    g_Dash.gauges[6].x = 200;
    g_Dash.gauges[6].y = 40;
    g_Dash.gauges[6].width = 30;
    g_Dash.gauges[6].height = 14;
    g_Dash.gauges[6].word[1] = 5;
    g_Dash.gauges[6].word[2] = 6;
    g_DashGaugeMask |= 1u << 6;
    ASSERT_GT(g_FullDashPlaces[6].width, 0) << "the counter has a place";
    own.gaugeSix = 888;
    ShowGauge(6);
    UpdateGauge(6);
    Look(0);
    int counted = 0;
    for (int y = 0; y < presenter.last.Height(); ++y)
        for (int x = 0; x < presenter.last.Width(); ++x) counted += Screen(x, y) == 5 || Screen(x, y) == 6;
    EXPECT_EQ(counted, 0);
    g_DashGaugeMask &= ~(1u << 6);
    g_Dash.gauges[6] = DashGaugeRecord{};
}

// The warning lamps on the full dash: a row of three at the places of gauges 8, 7 and 17,
// the one of the most urgent warning lit in its frame, the other two dark; a lamp lit before
// goes dark when another warning takes over.
TEST_F(FullDashFrameTest, WarningLampsLightTheirPlacesInTheRow) {
    g_Dash.gauges[8] = DashGaugeRecord{};
    g_Dash.gauges[8].type = 4;
    g_Dash.gauges[8].width = g_Dash.gauges[8].height = 16;
    g_Dash.gauges[8].word[2] = 1;
    for (int k = 0; k < 4; ++k) g_Dash.gauges[8].image.insert(g_Dash.gauges[8].image.end(), 16 * 16, uint8_t(100 + k));
    g_DashGaugeMask |= 1u << 8;
    // The Bf 109F's kind 1 at 640 x 480: the lamp's own place, then 7's and 17's centred.
    const FullDashPlace p8 = g_FullDashPlaces[8], p7 = g_FullDashPlaces[7], p17 = g_FullDashPlaces[17];
    ASSERT_EQ(p8.x, 536);
    ASSERT_GT(p7.x - p7.width, p8.x + p8.width);
    ASSERT_GT(p17.x - p17.width, p7.x + p7.width);
    struct Case {
        int16_t warn;
        int at8, at7, at17;
    };
    const Case cases[] = {
        {0, 100, 100, 100}, {0x8, 101, 100, 100}, {0x4, 100, 103, 100}, {0x2, 100, 100, 102},
        {0x1, 101, 100, 100}, {0xC, 101, 100, 100}, {0x6, 100, 103, 100}, {0, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warn);
        own.warnLights = c.warn;
        UpdateGauge(8);
        Look(0);
        EXPECT_EQ(Screen(p8.x + p8.width / 2, p8.y + p8.height / 2), c.at8);
        EXPECT_EQ(Screen(p7.x, p7.y), c.at7);
        EXPECT_EQ(Screen(p7.x - p7.width, p7.y - p7.height), c.at7);
        EXPECT_EQ(Screen(p17.x, p17.y), c.at17);
    }
    // The heat lamp lit at 7's place goes dark when the over-revving follows it alone.
    own.warnLights = 0x4;
    UpdateGauge(8);
    own.warnLights = 0x2;
    UpdateGauge(8);
    Look(0);
    EXPECT_EQ(Screen(p7.x, p7.y), 100);
    EXPECT_EQ(Screen(p17.x, p17.y), 102);
    g_Dash.gauges[8] = DashGaugeRecord{};
}

// The map view or a help image takes the art and the full dash away; after them both are
// back, the gauges drawing again.
TEST_F(FullDashFrameTest, BackAfterTheMapAndAHelpImage) {
    for (int32_t* flag : {&g_MapMode, &g_HelpImageShown}) {
        *flag = 1;
        Look(0);
        EXPECT_EQ(g_FullDashShown, 0);
        *flag = 0;
        Look(0);
        EXPECT_EQ(g_FullDashShown, 1);
        EXPECT_EQ(Screen(20, 470), kPanel);
        EXPECT_EQ(Screen(g_FullDashPlaces[1].x + 10, g_FullDashPlaces[1].y), 15);
    }
}

// Switching the window layout fills the pages again at the new window's size: the small
// window's art would otherwise stay on the page in the full screen.
TEST_F(FullDashFrameTest, ALayoutSwitchFillsThePagesAgain) {
    SetViewWindowLayout(1);
    Look(0);
    const int decoded = g_ArtPagesDecoded;
    SetViewWindowLayout(3);
    Look(0);
    EXPECT_EQ(g_ArtPagesDecoded, decoded + 1);
    EXPECT_EQ(g_FullDashShown, 1);
    EXPECT_EQ(Screen(20, 470), kPanel);
}

}  // namespace
