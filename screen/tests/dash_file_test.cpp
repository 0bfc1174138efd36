#include "screen/dash_file.h"

#include <gtest/gtest.h>

#include <random>

#include <fstream>
#include <set>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "render/view_setup.h"
#include "screen/blackout.h"
#include "screen/cockpit_frame.h"
#include "screen/cockpit_gauges.h"
#include "screen/flight_frame.h"
#include "screen/tests/flight_screen_fixture.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "testsupport/archive_writer.h"
#include "testsupport/flight_fakes.h"
#include "testsupport/rle_writer.h"
#include "testsupport/temp_dir.h"

namespace {

testsupport::TempDir* g_dashDir = nullptr;
std::vector<std::string> g_dashOpened;

std::FILE* DashTestOpener(const std::string& name) {
    g_dashOpened.push_back(name);
    return std::fopen((g_dashDir->path() / name).string().c_str(), "rb");
}

std::string D32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}
std::string D16(int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
uint32_t Tag(const char* t) { return uint32_t(uint8_t(t[0])) | uint32_t(uint8_t(t[1])) << 8 | uint32_t(uint8_t(t[2])) << 16 | uint32_t(uint8_t(t[3])) << 24; }

struct GaugeSpec {
    int n, type, x, y, w, h;
    std::array<int, 6> word;
};

// A dash file: header resource with the gauges given (others absent), the picture (w x h of
// one colour) and extra resources (tag, bytes) as given.
std::string DashPayload(const std::vector<GaugeSpec>& gauges, uint32_t mask, int32_t w, int32_t h,
                        const std::vector<std::pair<std::string, std::string>>& extra, bool header = true) {
    std::string out(1, static_cast<char>((header ? 2 : 1) + extra.size()));
    if (header) {
        out += "DASH" + D32(int32_t(Tag("PICT"))) + D32(int32_t(mask));
        for (int n = 0; n < kDashGauges; ++n) {
            const GaugeSpec* g = nullptr;
            for (const GaugeSpec& s : gauges)
                if (s.n == n) g = &s;
            if (!g) {
                out += D16(0) + D16(0) + D16(0) + D16(0) + D32(-1) + D16(-1) + D16(-1);
                continue;
            }
            out += D16(g->x) + D16(g->y) + D16(g->w) + D16(g->h) + D32(g->type) + D16(-1) + D16(-1);
            for (int v : g->word) out += D16(v);
            out += D16(0);
        }
    }
    const std::string pic = testsupport::EncodeRunLengthImage(std::vector<uint8_t>(size_t(w * h), 20), w, h);
    out += "PICT" + D32(int32_t(pic.size())) + pic;
    for (auto& [tag, bytes] : extra) out += tag + bytes;
    return out;
}

void WriteDash(const testsupport::TempDir& dir, const std::string& name, const std::string& payload) {
    testsupport::ArchiveOptions o;
    o.kindIndex = FILE_KIND_COCKPIT_DASH;
    o.blocks.key = kCockpitDashReadKey;
    o.headerSeed = kCockpitDashFileSeed;
    std::ofstream(dir.path() / name, std::ios::binary) << testsupport::BuildArchive(payload, o);
}

std::vector<std::string> g_dashMessages;

class DashFileTest : public FlightScreenTest {
protected:
    void SetUp() override {
        FlightScreenTest::SetUp();
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        g_dashDir = &dir;
        g_dashOpened.clear();
        g_dashMessages.clear();
        SetDashFileOpener(DashTestOpener);
        SetMessageLineDrawer(nullptr);
        SetMessageContextSource([] {
            MessageContext c;
            c.active = true;
            c.offlineFlight = true;
            return c;
        });
        ResetMessageRing(MessageGeometryFor(640, 410, 8, 12));
        FreeDash();
        g_Dash = DashState{};
        g_DashGaugeMask = g_DashFileMask = 0;
        g_pOwnAircraft = &own;
        own = Aircraft{};
        own.type = 2;
        g_BlackoutState = kBlackoutNormal;
    }
    void TearDown() override {
        FreeDash();
        g_Dash = DashState{};
        g_DashGaugeMask = g_DashFileMask = 0;
        SetDashFileOpener(nullptr);
        g_pOwnAircraft = nullptr;
        g_BlackoutState = kBlackoutNormal;
        FlightScreenTest::TearDown();
    }
    // A dash of the stick indicator alone, w x h at (100, 300), set up for the own aircraft.
    void LoadStickDash(int w, int h) {
        const GaugeSpec stick{12, 7, 100, 300, w, h, {0, ' ', 0, 0, 0, 0}};
        WriteDash(dir, "wwii___0.dsh", DashPayload({stick}, 1u << 12, 640, 250, {}));
        LoadDash(2, 0, 0);
        ASSERT_TRUE(DrawDashImage());
        SetupCockpitGauges(own, 0, false);
    }
    std::string Messages() {
        std::string all;
        for (int i = 0; i < 3; ++i) all += VisibleMessageLine(i) + "|";
        return all;
    }
    uint8_t DashPixel(int32_t x, int32_t y) {
        gfx::Surface8* s = view.GetSurface(kSurfaceDash);
        return s->Pixel(x, y - g_ScreenLayout[kLayDashTop]);
    }
    testsupport::TempDir dir;
    Aircraft own{};
};

// An airspeed needle (type 0) left of the window, at 640 x 480.
const GaugeSpec kSpeed{1, 0, 14, 170, 92, 92, {2700, ' ', 0, 0, 0, 0}};

TEST_F(DashFileTest, ReadsGaugesPictureAndMask) {
    const std::string lamp = D32(2 * 22 * 22) + std::string(2 * 22 * 22, '\x1E');
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({kSpeed, {16, 4, 462, 318, 22, 22, {int(Tag("LAMP") & 0xFFFF), int(Tag("LAMP") >> 16), 2, 0, 0, 0}}},
                          (1u << 1) | (1u << 16), 640, 250, {{"LAMP", lamp}}));
    LoadDash(2, 0, 0);
    EXPECT_TRUE(g_Dash.ready);
    EXPECT_EQ(g_Dash.loadedFamily, 0);
    EXPECT_EQ(g_DashGaugeMask, (1u << 1) | (1u << 16));
    EXPECT_EQ(g_Dash.gauges[1].x, 14);
    EXPECT_EQ(g_Dash.gauges[1].word[0], 2700);
    EXPECT_EQ(g_Dash.gauges[16].image.size(), size_t(2 * 22 * 22));
    // The needle gauge got its work buffer.
    EXPECT_EQ(g_Dash.buffers[1].size(), size_t(92));
    ASSERT_TRUE(DrawDashImage());
    EXPECT_EQ(DashPixel(300, 300), 20);
}

TEST_F(DashFileTest, SameFamilyAndSizeReadsOnceAndRestoresTheMask) {
    WriteDash(dir, "wwii___0.dsh", DashPayload({kSpeed}, 1u << 1, 640, 250, {}));
    LoadDash(2, 0, 0);
    g_DashGaugeMask = 1u << 15;  // narrowed by a station
    LoadDash(5, 0, 0);           // another type of the same family
    EXPECT_EQ(g_Dash.reads, 1);
    EXPECT_EQ(g_DashGaugeMask, 1u << 1);
    LoadDash(2, 0, 1);  // another window size: read again (and missing: nothing changes)
    EXPECT_EQ(g_Dash.reads, 1);
    EXPECT_EQ(g_dashOpened.back(), "wwii___1.dsh");
}

TEST_F(DashFileTest, MissingFamilyFallsBackToFamilyZero) {
    WriteDash(dir, "wwii___2.dsh", DashPayload({kSpeed}, 1u << 1, 64, 40, {}));
    LoadDash(9, 0, 2);  // a jeep: family 3
    ASSERT_GE(g_dashOpened.size(), 2u);
    EXPECT_EQ(g_dashOpened[0], "veh____2.dsh");
    EXPECT_EQ(g_dashOpened[1], "wwii___2.dsh");
    EXPECT_EQ(g_Dash.loadedFamily, 0);
    EXPECT_TRUE(g_Dash.ready);
    // A gunner's station loads the gunner's dash whatever the type.
    g_dashOpened.clear();
    LoadDash(10, 3, 2);
    EXPECT_EQ(g_dashOpened[0], "gun____2.dsh");
}

TEST_F(DashFileTest, OnlyPictureGaugesTakeResources) {
    // A type-3 gauge whose first words spell a resource's tag has no picture tag: the
    // resource names nothing and is skipped (its four bytes are read as the next tag), and the
    // gauge keeps its bit. The lamp after it still gets its picture.
    const GaugeSpec letters{15, 3, 446, 392, 70, 14, {int(Tag("TEXT") & 0xFFFF), int(Tag("TEXT") >> 16), 0, 0, 0, 0}};
    const GaugeSpec lamp{16, 4, 462, 318, 2, 2, {int(Tag("LAMP") & 0xFFFF), int(Tag("LAMP") >> 16), 2, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({kSpeed, letters, lamp}, (1u << 1) | (1u << 15) | (1u << 16), 64, 40,
                          {{"TEXT", ""}, {"LAMP", D32(8) + std::string(8, '\x1E')}}));
    LoadDash(2, 0, 0);
    EXPECT_EQ(g_DashGaugeMask, (1u << 1) | (1u << 15) | (1u << 16));
    EXPECT_EQ(g_Dash.gauges[16].image.size(), 8u);
    EXPECT_EQ(Messages().find("Unexpected gauge type"), std::string::npos) << Messages();
}

TEST_F(DashFileTest, VehiclesLoseTheHorizonAfterTheLoad) {
    // The file's mask gives gauge 21; a vehicle without aircraft gauges loses it after the
    // load, and again when the same dash is kept for it.
    WriteDash(dir, "veh____0.dsh", DashPayload({kSpeed}, (1u << 1) | (1u << 21), 64, 40, {}));
    ASSERT_TRUE(GetPlaneCapabilities(9) & kCapNoAirGauges);
    LoadDash(9, 0, 0);
    EXPECT_EQ(g_DashGaugeMask, 1u << 1);
    LoadDash(9, 0, 0);
    EXPECT_EQ(g_Dash.reads, 1);
    EXPECT_EQ(g_DashGaugeMask, 1u << 1);
}

TEST_F(DashFileTest, FirstResourceNotDashKeepsNoGauges) {
    WriteDash(dir, "wwii___0.dsh", DashPayload({}, 0, 64, 40, {{"ZZZZ", ""}}, false));
    LoadDash(2, 0, 0);
    EXPECT_EQ(g_DashGaugeMask, 0u);
    for (const DashGaugeRecord& g : g_Dash.gauges) EXPECT_EQ(g.type, -1);
    // Without a header nothing names the picture: the dash is not ready and says so.
    EXPECT_FALSE(g_Dash.ready);
    EXPECT_FALSE(DrawDashImage());
    EXPECT_NE(Messages().find("Dash not ready"), std::string::npos);
}

TEST_F(DashFileTest, CountsAndSizesAreBoundedByTheFile) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        // A picture length far beyond any dash: refused before anything is allocated.
        {"huge picture", D32(0x7FFFFFF0)},
        {"negative length", D32(-5)},
        // A length past the end of the stream.
        {"short", D32(5000) + std::string(10, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreeDash();
        g_Dash = DashState{};
        const GaugeSpec lamp{16, 4, 462, 318, 22, 22, {int(Tag("LAMP") & 0xFFFF), int(Tag("LAMP") >> 16), 2, 0, 0, 0}};
        WriteDash(dir, "wwii___0.dsh", DashPayload({kSpeed, lamp}, (1u << 1) | (1u << 16), 64, 40, {{"LAMP", c.bytes}}));
        LoadDash(2, 0, 0);
        EXPECT_EQ(g_DashGaugeMask, 1u << 1);
        EXPECT_TRUE(g_Dash.gauges[16].image.empty());
        EXPECT_TRUE(g_Dash.ready);
    }
    // A gauge rectangle far beyond the screen is cut to the bound before its buffer is sized.
    FreeDash();
    g_Dash = DashState{};
    WriteDash(dir, "wwii___0.dsh", DashPayload({{1, 0, 14, 170, 30000, 30000, {0, ' ', 0, 0, 0, 0}}}, 1u << 1, 64, 40, {}));
    LoadDash(2, 0, 0);
    EXPECT_EQ(g_Dash.gauges[1].width, kMaxGaugeSide);
    EXPECT_EQ(g_Dash.buffers[1].size(), size_t(kMaxGaugeSide));
}

// ---- gauges ----

TEST(CockpitGaugeValues, ScalingTable) {
    g_SpeedScale = 9600;
    g_ClimbScale = 51;
    Aircraft a{};
    struct Case {
        int gauge;
        void (*set)(Aircraft&);
        int32_t value;
    };
    const Case cases[] = {
        {1, [](Aircraft& x) { x.speedShown = 30000; }, 3500},                  // above 3500 stops there
        {1, [](Aircraft& x) { x.speedShown = -1000; }, -1000 * 1749 / 9600 + 3600},  // negative: + 3600
        {2, [](Aircraft& x) { x.heading = 0; }, 900},
        {2, [](Aircraft& x) { x.heading = 1800; }, 2700},
        // The compass needle points the way the aircraft flies: east to the dial's right
        // (angle 0), west to its left.
        {2, [](Aircraft& x) { x.heading = 900; }, 0},
        {2, [](Aircraft& x) { x.heading = 2700; }, 1800},
        {2, [](Aircraft& x) { x.heading = 450; }, 450},
        {3, [](Aircraft& x) { x.climbRate = 3000, x.altitude = 5000; }, 1600},
        {3, [](Aircraft& x) { x.climbRate = -3000, x.altitude = 5000; }, -1600},
        {3, [](Aircraft& x) { x.climbRate = 300, x.altitude = x.floorAltitude = 700; }, 0},  // on the ground
        {14, [](Aircraft& x) { x.gLoad = 95; }, 1800},
        {14, [](Aircraft& x) { x.gLoad = -60; }, -1000},
        {14, [](Aircraft& x) { x.gLoad = 10; }, 200},
        {4, [](Aircraft& x) { x.fuel = 500, x.fuelCapacity = 1000; }, 350},
        {10, [](Aircraft& x) { x.gearState = 1; }, 2},
        {10, [](Aircraft& x) { x.gearState = 6; }, 3},
    };
    for (const Case& c : cases) {
        Aircraft x{};
        c.set(x);
        EXPECT_EQ(GaugeValue(c.gauge, x), c.value) << "gauge " << c.gauge;
    }
    (void)a;
}

TEST(CockpitGaugeValues, SpriteAtMaximumShowsTheLastFrame) {
    EXPECT_EQ(GaugeSpriteFrame(4, 4, 4), 3);
    EXPECT_EQ(GaugeSpriteFrame(100, 100, 11), 10);
    EXPECT_EQ(GaugeSpriteFrame(0, 100, 11), 0);
    EXPECT_EQ(GaugeSpriteFrame(99, 100, 11), 10);
    EXPECT_EQ(GaugeSpriteFrame(50, 0, 11), 0);  // no range: the first frame, no division
}

TEST(CockpitGaugeValues, GearLeverSteps) {
    // Selector 1 (slot 1, depth 0) to selector 3 (slot 2, depth 3).
    int16_t s = 1, d = 0, S = 0, D = 0;
    GearLeverTarget(3, &S, &D);
    ASSERT_EQ(S, 2);
    ASSERT_EQ(D, 3);
    StepGearLever(&s, &d, S, D);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(d, 1);
    StepGearLever(&s, &d, S, D);
    EXPECT_EQ(d, 2);
    StepGearLever(&s, &d, S, D);
    EXPECT_EQ(d, 3);
    // An unplaced lever jumps to its target.
    s = -1;
    GearLeverTarget(4, &S, &D);
    StepGearLever(&s, &d, S, D);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(d, 3);
}

TEST_F(DashFileTest, VehicleFamilyKeepsAValidTurnScale) {
    WriteDash(dir, "veh____0.dsh", DashPayload({kSpeed}, 1u << 1, 64, 40, {}));
    g_TurnScale = 0;  // as if nothing had set it yet
    own.type = 9;
    own.vehicleClass = 3;
    own.rudder = 70;
    LoadDash(9, 0, 0);
    ASSERT_EQ(g_Dash.loadedFamily, 3);
    SetupCockpitGauges(own, 0, false);
    EXPECT_NE(g_TurnScale, 0);
    EXPECT_EQ(GaugeValue(13, own), 70 * -600 / g_TurnScale);
    g_TurnScale = 70;
}

TEST_F(DashFileTest, NeedleDrawsAndGivesThePixelsBack) {
    WriteDash(dir, "wwii___0.dsh", DashPayload({kSpeed}, 1u << 1, 640, 250, {}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    own.speedShown = 0;  // the needle straight up from the centre (base angle 2700)
    ASSERT_TRUE(ComposeDash());
    const int32_t cx = 14 + 46, cy = 170 + 46;
    const int white = GaugeKeyCode(' ');  // the needles' white
    EXPECT_EQ(white, 15);
    EXPECT_EQ(DashPixel(cx, cy - 20), white) << "needle in the colour of key ' '";
    EXPECT_TRUE(g_PanelDrawn);
    // At 90 degrees the old needle is gone and the dash shows through again.
    own.speedShown = static_cast<int16_t>(900 * 9600 / 1749 + 1);
    UpdateGauge(1);
    EXPECT_EQ(DashPixel(cx, cy - 20), 20);
    EXPECT_EQ(DashPixel(cx + 20, cy), white);
    EXPECT_TRUE(g_DashChanged);
    // The composer copies the dash to the screen page.
    ASSERT_TRUE(ComposeDash());
    EXPECT_FALSE(g_DashChanged);
    gfx::Surface8* page = view.GetSurface(0);
    EXPECT_EQ(page->Pixel(cx + 20, cy), white);
    // Blacked out, no gauge draws.
    g_BlackoutState = kBlackedOut;
    own.speedShown = 0;
    UpdateGauge(1);
    EXPECT_EQ(DashPixel(cx + 20, cy), white);
    EXPECT_FALSE(g_DashChanged);
}

// The altimeter's crossing hands are white and leave the dial clean: after a climb through
// many readings only the hands of the last reading differ from the dial under them.
TEST_F(DashFileTest, AltimeterHandsAreWhiteAndLeaveNoSmears) {
    const GaugeSpec altimeter{0, 1, 14, 300, 92, 92, {2700, 4, 0, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh", DashPayload({altimeter}, 1u << 0, 640, 250, {}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(ComposeDash());
    std::mt19937 rng(56);
    for (int i = 0; i < 300; ++i) {
        own.altitude = static_cast<int32_t>(rng() % 400000);
        UpdateGauge(0);
    }
    // The same reading drawn on a fresh dial: its hands and nothing else.
    std::vector<uint8_t> flown;
    for (int32_t y = 300; y < 392; ++y)
        for (int32_t x = 14; x < 106; ++x) flown.push_back(DashPixel(x, y));
    const int32_t last = own.altitude;
    FreeDash();
    g_Dash = DashState{};
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(ComposeDash());
    own.altitude = last;
    UpdateGauge(0);
    int hands = 0, differ = 0;
    size_t k = 0;
    for (int32_t y = 300; y < 392; ++y)
        for (int32_t x = 14; x < 106; ++x, ++k) {
            const uint8_t fresh = DashPixel(x, y);
            hands += fresh == GaugeKeyCode(' ');
            differ += fresh != flown[k];
        }
    EXPECT_GT(hands, 40) << "three white hands";
    EXPECT_EQ(differ, 0) << "pixels the earlier hands left behind";
}

TEST_F(DashFileTest, AmmunitionStripShowsTheWindowOfTheRoundsLeft) {
    // A strip 4 wide and 94 tall whose row r has colour 100 + r; the window is 10 rows.
    const GaugeSpec ammo{5, 5, 20, 300, 4, 10, {int(Tag("AMMO") & 0xFFFF), int(Tag("AMMO") >> 16), 0, 0, 0, 0}};
    std::string strip;
    for (int r = 0; r < 94; ++r) strip += std::string(4, static_cast<char>(100 + r));
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({ammo}, 1u << 5, 640, 250, {{"AMMO", D32(int32_t(strip.size())) + strip}}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    struct Case {
        int rounds, top;  // the strip's row shown at the gauge's top
    };
    for (const Case& k : {Case{84, 84}, Case{0, 0}, Case{42, 42}, Case{1, 1}}) {
        own.ammoRounds = static_cast<int16_t>(k.rounds);
        g_PanelDrawn = 1;
        UpdateGauge(5);
        EXPECT_EQ(DashPixel(21, 300), 100 + k.top) << k.rounds;
        EXPECT_EQ(DashPixel(21, 309), 100 + k.top + 9) << k.rounds;
    }
}

TEST_F(DashFileTest, StickIndicatorFollowsTheStickWithinItsGauge) {
    LoadStickDash(42, 42);
    ASSERT_TRUE(ComposeDash());
    const int32_t cx = 100 + 21, cy = 300 + 21;  // half = (42 - 2) / 2 = 20
    EXPECT_EQ(DashPixel(cx, cy), GaugeKeyCode(' '));  // the needles' white
    EXPECT_EQ(DashPixel(cx + 2, cy), GaugeKeyCode(' '));
    EXPECT_EQ(DashPixel(cx, cy - 2), GaugeKeyCode(' '));
    struct Case {
        int16_t dx, dy;
        int32_t x, y;
    };
    for (const Case& k : {Case{200, 0, cx + 20, cy}, Case{-400, 100, cx - 20, cy + 10}, Case{0, -200, cx, cy - 20}}) {
        own.rollCommand = k.dx;
        own.pitchCommand = k.dy;
        ASSERT_TRUE(ComposeDash());
        EXPECT_EQ(DashPixel(k.x, k.y), GaugeKeyCode(' ')) << k.dx << "," << k.dy;
        EXPECT_EQ(DashPixel(cx, cy), 20) << "the old cross gave its pixels back";
    }
    EXPECT_EQ(view.GetSurface(0)->Pixel(cx, cy - 20), GaugeKeyCode(' ')) << "copied to the screen page";
}

// At full deflection each way the cross stays inside a gauge that is wider than tall: its
// centre at the gauge's edge less one pixel and the arm, along each axis by that axis's own
// side; a stick past full deflection holds it there.
TEST_F(DashFileTest, StickIndicatorCrossStaysInsideAWideGaugeAtFullDeflection) {
    LoadStickDash(62, 22);
    const int32_t cx = 100 + 31, cy = 300 + 11;  // half: 30 across, 10 down
    struct Case {
        int16_t dx, dy;
        int32_t x, y;
    };
    const Case cases[] = {{200, 200, cx + 30, cy + 10},     {-200, -200, cx - 30, cy - 10},
                          {200, -200, cx + 30, cy - 10},    {-200, 200, cx - 30, cy + 10},
                          {32767, -32768, cx + 30, cy - 10}, {0, 32767, cx, cy + 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.dx << "," << k.dy);
        own.rollCommand = k.dx;
        own.pitchCommand = k.dy;
        ASSERT_TRUE(ComposeDash());
        EXPECT_EQ(DashPixel(k.x, k.y), GaugeKeyCode(' '));
        EXPECT_EQ(DashPixel(k.x - 2, k.y), GaugeKeyCode(' '));
        EXPECT_EQ(DashPixel(k.x, k.y - 2), GaugeKeyCode(' '));
    }
}

TEST_F(DashFileTest, CounterDrawsItsThreeDigitsInItsColours) {
    const GaugeSpec counter{6, 3, 200, 300, 30, 14, {0, 5, 6, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh", DashPayload({counter}, 1u << 6, 640, 250, {}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    // The colours found in the cell of digit i (10 pixels apart, one row down).
    auto cellColours = [&](int i) {
        std::set<int> seen;
        for (int32_t y = 301; y < 301 + 12; ++y)
            for (int32_t x = 200 + 10 * i; x < 200 + 10 * i + 8; ++x) seen.insert(DashPixel(x, y));
        return seen;
    };
    own.gaugeSix = 7;
    g_PanelDrawn = 1;
    ShowGauge(6);
    EXPECT_EQ(g_Dash.gauges[6].state, 7);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(cellColours(i), (std::set<int>{5, 6})) << i;
    // Values past three digits show 999.
    own.gaugeSix = 1234;
    UpdateGauge(6);
    EXPECT_EQ(g_Dash.gauges[6].state, 999);
}

// A picture of `w` columns whose block of `h` rows number k has the colour 100 + k.
std::string BandedPicture(int w, int h, int blocks) {
    std::string px;
    for (int k = 0; k < blocks; ++k) px += std::string(size_t(w * h), static_cast<char>(100 + k));
    return D32(int32_t(px.size())) + px;
}

TEST_F(DashFileTest, ExtraGaugeShowsThreeDigitsUnderTheAirspeedNeedle) {
    // The jet's Mach counter in its airspeed dial: digit cells 9 x 12, digit d the band d of
    // the picture; the needle straight up crosses the hundreds' cell at column 60.
    const GaugeSpec mach{19, 4, 56, 186, 9, 12, {int(Tag("MACH") & 0xFFFF), int(Tag("MACH") >> 16), 1, 0, 0, 0}};
    WriteDash(dir, "jet____0.dsh",
              DashPayload({kSpeed, mach}, 1u << 1, 640, 250, {{"MACH", BandedPicture(9, 12, 10)}}));
    own.type = 22;  // the F-86F flies with the jet family's dash
    LoadDash(22, 0, 0);
    ASSERT_EQ(g_Dash.loadedFamily, 2);
    ASSERT_TRUE(DrawDashImage());
    own.speedShown = 0;
    own.mach = 85;
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(g_DashGaugeMask & (1u << 19)) << "the jet family shows its extra gauge";
    ASSERT_TRUE(ComposeDash());
    const int white = GaugeKeyCode(' ');
    // Hundreds at x, tens at x + 9 + 3, units at x + 18 + 4 (the point between 0 and 8).
    EXPECT_EQ(DashPixel(57, 190), 100 + 0);
    EXPECT_EQ(DashPixel(56 + 12, 190), 100 + 8);
    EXPECT_EQ(DashPixel(56 + 22, 190), 100 + 5);
    EXPECT_EQ(DashPixel(56 + 9 + 1, 190), 20) << "the gap shows the dash";
    EXPECT_EQ(DashPixel(60, 190), white) << "the needle over the digits";
    // A new Mach number: the digits change and the needle is drawn over them again.
    own.mach = 103;
    UpdateGauge(19);
    EXPECT_EQ(DashPixel(57, 190), 100 + 1);
    EXPECT_EQ(DashPixel(56 + 12, 190), 100 + 0);
    EXPECT_EQ(DashPixel(56 + 22, 190), 100 + 3);
    EXPECT_EQ(DashPixel(60, 190), white);
    // The needle moves away: the digit is under it, not the dash.
    own.speedShown = static_cast<int16_t>(900 * 9600 / 1749 + 1);
    UpdateGauge(1);
    EXPECT_EQ(DashPixel(60, 190), 100 + 1);
}

// The warning lamp shows the frame of the most urgent warning: the stall before the engine's
// heat before its over-revving, the stalled bit last; the lamp goes dark with none.
TEST_F(DashFileTest, WarningLampShowsTheFrameOfItsBits) {
    const GaugeSpec lamp{8, 4, 182, 386, 22, 22, {int(Tag("WARN") & 0xFFFF), int(Tag("WARN") >> 16), 1, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh", DashPayload({kSpeed, lamp}, (1u << 1) | (1u << 8), 640, 250, {{"WARN", BandedPicture(22, 22, 4)}}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(ComposeDash());
    EXPECT_EQ(DashPixel(182 + 11, 386 + 11), 100) << "dark at first";
    struct Case {
        int16_t warn;
        int32_t stalled;
        int frame;
    };
    const Case cases[] = {{0x8, 0, 1}, {0x4, 0, 3}, {0x2, 0, 2}, {0, 1, 1}, {0x1, 0, 1}, {0xC, 0, 1},
                          {0x6, 0, 3}, {0x3, 0, 2}, {0, 0, 0},   {0x2, 1, 2}};
    for (const Case& c : cases) {
        own.warnLights = c.warn;
        own.stalled = c.stalled;
        UpdateGauge(8);
        EXPECT_EQ(DashPixel(182, 386), 100 + c.frame) << c.warn << " " << c.stalled;
        EXPECT_EQ(DashPixel(182 + 21, 386 + 21), 100 + c.frame) << c.warn << " " << c.stalled;
        EXPECT_EQ(WarningLampFrame(GaugeValue(8, own)), c.frame);
    }
    // A film being recorded keeps the bits the lamp shows.
    RecordingFlightHooks hooks;
    SetFlightHooks(&hooks);
    hooks.recording = true;
    g_pCurAircraft = &own;
    own.warnLights = 0x6;
    own.stalled = 1;
    UpdateGauge(8);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"film 9 7"}));
    g_pCurAircraft = nullptr;
    SetFlightHooks(nullptr);
}

TEST_F(DashFileTest, CounterDrumsRollToTheirDigits) {
    // Drums 6 x 8; the strip's band k shows the digit (10 - k) mod 10 (band 10 a 0, band 1 a 9).
    const GaugeSpec drums{6, 5, 200, 300, 6, 8, {int(Tag("DRUM") & 0xFFFF), int(Tag("DRUM") >> 16), 88, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({drums}, 1u << 6, 640, 250, {{"DRUM", BandedPicture(6, 8, 11)}}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    own.gaugeSix = 5;
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(ComposeDash());
    ASSERT_EQ(g_ScreenLayout[kLayRollStep], 3);
    // The band at the top of drum i (drums side by side at 640 x 480).
    auto top = [&](int i) { return DashPixel(200 + 6 * i, 300) - 100; };
    EXPECT_EQ(top(0), 10);
    EXPECT_EQ(top(1), 10);
    EXPECT_EQ(top(2), 5);
    // 5 to 7: the units drum turns 16 pixels, 3 a frame, through the 6 to the 7.
    own.gaugeSix = 7;
    UpdateGauge(6);
    EXPECT_EQ(DashPixel(212, 300), 100 + (8 * 3 + 13) / 8) << "13 pixels still to turn";
    std::vector<int> bands{top(2)};
    for (int frame = 0; frame < 8; ++frame) {
        ASSERT_TRUE(ComposeDash());
        bands.push_back(top(2));
    }
    EXPECT_EQ(bands, (std::vector<int>{4, 4, 3, 3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(DashPixel(212, 307), 100 + 3) << "the 7 whole in its window";
    EXPECT_EQ(top(0), 10) << "drums that stood still";
    // 9 to 0 on the units turns back through every digit; 19 to 20 carries into the tens.
    own.gaugeSix = 19;
    UpdateGauge(6);
    for (int frame = 0; frame < 40; ++frame) ComposeDash();
    EXPECT_EQ(top(1), 9);
    EXPECT_EQ(top(2), 1);
    own.gaugeSix = 20;
    UpdateGauge(6);
    for (int frame = 0; frame < 3; ++frame) ComposeDash();
    EXPECT_EQ(top(2), 2) << "the units turn back from the 9 through the 8";
    for (int frame = 0; frame < 40; ++frame) ComposeDash();
    EXPECT_EQ(top(1), 8);
    EXPECT_EQ(top(2), 10);
}

TEST_F(DashFileTest, GaugeChangesGoIntoAFilmBeingRecorded) {
    const GaugeSpec lamp{20, 4, 490, 318, 22, 22, {int(Tag("LAMP") & 0xFFFF), int(Tag("LAMP") >> 16), 2, 0, 0, 0}};
    const GaugeSpec throttle{9, 4, 370, 316, 4, 4, {int(Tag("THRO") & 0xFFFF), int(Tag("THRO") >> 16), 16, 0, 0, 0}};
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({kSpeed, lamp, throttle}, (1u << 1) | (1u << 20) | (1u << 9), 640, 250,
                          {{"LAMP", BandedPicture(44, 22, 1)}, {"THRO", BandedPicture(64, 4, 1)}}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    ASSERT_TRUE(ComposeDash());
    RecordingFlightHooks hooks;
    SetFlightHooks(&hooks);
    g_pCurAircraft = &own;
    own.autopilotMode = 1;
    own.throttleLever = 150;
    own.boostOn = 1;
    UpdateGauge(20);
    UpdateGauge(9);
    UpdateGauge(1);  // the airspeed keeps no film record
    EXPECT_TRUE(hooks.calls.empty()) << "nothing while no film is recorded";
    hooks.recording = true;
    UpdateGauge(20);
    UpdateGauge(9);
    UpdateGauge(1);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"film 30 1", "film 6 150"}));
    // Another aircraft viewed: its gauges are not the own aircraft's film.
    Aircraft other{};
    g_pCurAircraft = &other;
    hooks.calls.clear();
    UpdateGauge(20);
    EXPECT_TRUE(hooks.calls.empty());
    g_pCurAircraft = nullptr;
    SetFlightHooks(nullptr);
}

TEST_F(DashFileTest, ArtificialHorizonFollowsPitchAndBankInsteadOfTheStickBox) {
    // A horizon 21 x 21 whose picture is the window (colour 0) but for its corner (77).
    const GaugeSpec horizon{21, 9, 100, 300, 21, 21, {int(Tag("HORZ") & 0xFFFF), int(Tag("HORZ") >> 16), 0, 0, 0, 0}};
    const GaugeSpec stick{12, 7, 100, 300, 21, 21, {0, ' ', 0, 0, 0, 0}};
    std::string picture(21 * 21, '\0');
    picture[0] = 77;
    WriteDash(dir, "wwii___0.dsh",
              DashPayload({horizon, stick}, (1u << 21) | (1u << 12), 640, 250,
                          {{"HORZ", D32(0) + D32(int32_t(picture.size())) + picture}}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetupCockpitGauges(own, 0, false);
    // Not chosen: the stick box shows its cross, no horizon.
    g_ArtHorizonOn = 0;
    ASSERT_TRUE(ComposeDash());
    EXPECT_EQ(DashPixel(110, 310), GaugeKeyCode(' '));
    EXPECT_EQ(DashPixel(110, 302), 20);
    g_ArtHorizonOn = 1;
    g_PanelDrawn = 0;  // the dash is drawn afresh
    ASSERT_TRUE(DrawDashImage());
    struct Case {
        int16_t heading, pitch, bank;
        int32_t x, y;
        uint8_t colour;
    };
    // The window is 21 x 21 at (100, 300); its middle row and column are 10, and 45 degrees
    // of pitch move the horizon half the window.
    for (const Case& k : {Case{0, 0, 0, 110, 302, kHorizonSky}, Case{0, 0, 0, 110, 318, kHorizonGround},
                          Case{0, 0, 0, 100, 300, 77}, Case{0, 0, 0, 110, 310, kHorizonGround},
                          Case{0, 0, 0, 110, 309, kHorizonSky}, Case{0, 0, 900, 102, 310, kHorizonSky},
                          Case{0, 0, 900, 118, 310, kHorizonGround}, Case{0, 0, 2700, 102, 310, kHorizonGround},
                          Case{0, 200, 0, 110, 312, kHorizonSky}, Case{0, 200, 0, 110, 314, kHorizonGround},
                          Case{0, 3400, 0, 110, 308, kHorizonGround}, Case{0, 3400, 0, 110, 305, kHorizonSky},
                          Case{0, 0, 1800, 110, 302, kHorizonGround}, Case{0, 0, 1800, 110, 318, kHorizonSky},
                          Case{0, 0, 450, 117, 316, kHorizonGround}, Case{0, 0, 450, 103, 304, kHorizonSky},
                          Case{0, 900, 0, 110, 318, kHorizonSky}, Case{0, 2700, 0, 110, 302, kHorizonGround},
                          Case{1234, 200, 0, 110, 312, kHorizonSky}, Case{2345, 200, 0, 110, 314, kHorizonGround}}) {
        own.heading = k.heading, own.pitch = k.pitch, own.bank = k.bank;
        SinCosTenths(own.bank, &own.sinBank, &own.cosBank);
        BuildOrientation(own);
        ASSERT_TRUE(ComposeDash());
        EXPECT_EQ(DashPixel(k.x, k.y), k.colour)
            << k.heading << " " << k.pitch << " " << k.bank << " at " << k.x << "," << k.y;
    }
    EXPECT_NE(DashPixel(110, 310), GaugeKeyCode(' ')) << "no stick cross over the horizon";
    // The same attitude again draws nothing.
    view.GetSurface(kSurfaceDash)->Fill(nullptr, 5);
    ASSERT_TRUE(ComposeDash());
    EXPECT_EQ(DashPixel(110, 308), 5);
    g_ArtHorizonOn = 0;
}

TEST(CockpitGaugeValues, FilmValues) {
    Aircraft a{};
    a.fuel = 300, a.fuelCapacity = 1200;
    a.ammoRounds = 42;
    a.engineHealthAvg = 3750;
    a.throttleLever = 120;
    a.gearState = 2;
    a.flapTarget = 40;
    a.rudder = -30;
    a.country = 3;
    a.vehicleGear = 4;
    a.mach = 91;
    a.autopilotMode = 2;
    struct Case {
        int gauge, value;
    };
    for (const Case& k : {Case{4, 32}, Case{5, 42}, Case{7, 64}, Case{9, 120}, Case{10, 3}, Case{11, 40},
                          Case{13, 98}, Case{15, 3}, Case{18, 4}, Case{19, 91}, Case{20, 1}})
        EXPECT_EQ(GaugeFilmValue(k.gauge, a), k.value) << k.gauge;
}

TEST_F(DashFileTest, NothingDrawsOutsideTheSmallWindow) {
    WriteDash(dir, "wwii___0.dsh", DashPayload({kSpeed}, 1u << 1, 640, 250, {}));
    LoadDash(2, 0, 0);
    ASSERT_TRUE(DrawDashImage());
    SetViewWindowLayout(2);
    ASSERT_TRUE(ComposeDash());
    UpdateGauge(1);
    EXPECT_EQ(DashPixel(60, 216 - 20), 20);
    EXPECT_FALSE(g_PanelDrawn);
}

// ---- blackout on the screen ----

TEST_F(DashFileTest, BlackoutDarkensTheShownPalette) {
    g_ScreenPalette = DefaultFlightPalette();
    SetBlackoutHooks(ScreenBlackoutHooks());
    ResetBlackout();
    g_GReserve = 0;
    uint32_t now = 1000;
    // 8 g with no reserve: grey, then black.
    for (int i = 0; i < 200 && g_BlackoutState != kBlackedOut; ++i) UpdateBlackout(80, 0, 0, 2, now += 2);
    ASSERT_EQ(g_BlackoutState, kBlackedOut);
    const gfx::Palette* p = view.GetPalette();
    ASSERT_NE(p, nullptr);
    // White text (entry 1) is black now.
    EXPECT_EQ(p->Entry(1).red, 0);
    SetBlackoutHooks(BlackoutHooks{});
    g_ScreenPalette = PaletteBuffer{};
}

}  // namespace
