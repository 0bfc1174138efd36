#include "screen/cockpit_frame.h"

#include <gtest/gtest.h>

#include "render/camera.h"
#include "screen/cockpit_art.h"
#include "screen/flight_frame.h"
#include "screen/tests/flight_screen_fixture.h"
#include "testsupport/archive_writer.h"
#include "testsupport/rle_writer.h"
#include "testsupport/temp_dir.h"

namespace {

testsupport::TempDir* g_frameArtDir = nullptr;
std::FILE* FrameArtOpener(const std::string& name) {
    return std::fopen((g_frameArtDir->path() / name).string().c_str(), "rb");
}

std::string FrameLe32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = static_cast<char>((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

// An art page of 400 x 300 (level 0): a frame bar of colour c across its bottom 60 rows and
// clear glass above.
std::string FrameViewEntry(const char* tag, uint8_t c) {
    std::vector<uint8_t> px(400 * 300, 0);
    std::fill(px.begin() + 240 * 400, px.end(), c);
    const std::string page = testsupport::EncodeRunLengthImage(px, 400, 300);
    return std::string(tag) + FrameLe32(0) + FrameLe32(int32_t(page.size())) + page;
}

class CockpitFrameTest : public FlightScreenTest {
protected:
    void SetUp() override {}
    void StartWith(int pages) {
        Start(1, true, pages);
        view.InitPalette(DefaultFlightPalette());
        g_frameArtDir = &dir;
        SetArtFileOpener(FrameArtOpener);
        g_PreferredArtLevel = 0;
        std::string payload(1, '\4');
        payload += FrameViewEntry("FORW", 20) + FrameViewEntry("LEFT", 21) + FrameViewEntry("RGHT", 22) +
                   FrameViewEntry("BACK", 23);
        testsupport::ArchiveOptions o;
        dir.Write("p51d___0.art", testsupport::BuildArchive(payload, o));
        g_CockpitArt = CockpitArtState{};
        ReadCockpitArt(2, 0);
        ASSERT_EQ(g_CockpitArt.status, 0);
        InvalidateFlightScreen();
        g_ArtPagesDecoded = 0;
        g_NextArtPage = 0;
        g_ViewIndex = 0;
        SelectCockpitArtView();
    }
    void TearDown() override {
        FreeCockpitArt();
        SetArtFileOpener(nullptr);
        g_frameArtDir = nullptr;
        g_ViewIndex = 0;
        SelectCockpitArtView();
        InvalidateFlightScreen();
        g_CurrentArtPage = g_NextArtPage = 0;
        FlightScreenTest::TearDown();
    }
    int Look(int index) {
        g_ViewIndex = index;
        SelectCockpitArtView();
        EXPECT_TRUE(ComposeFlightFrame());
        return presenter.last.Pixel(120 + 200, 10 + 290);  // low in the small window
    }
    testsupport::TempDir dir;
};

TEST_F(CockpitFrameTest, TheArtOfEachDirectionLiesOverTheOutsideView) {
    StartWith(1);
    EXPECT_EQ(Look(0), 20);
    EXPECT_EQ(presenter.last.Pixel(120 + 200, 10 + 20), 254);  // clear glass: the plain view's sky shows
    EXPECT_EQ(Look(1), 21);  // left
    EXPECT_EQ(Look(2), 22);  // right
    EXPECT_EQ(Look(3), 23);  // back
}

TEST_F(CockpitFrameTest, OnePageDecodesOnEveryChangeTwelveKeepTheDirections) {
    for (int pages : {1, 12}) {
        SCOPED_TRACE(pages);
        StartWith(pages);
        for (int round = 0; round < 3; ++round)
            for (int i : {0, 1, 2, 3}) Look(i);
        EXPECT_EQ(g_ArtPagesDecoded, pages == 1 ? 12 : 4);
        EXPECT_EQ(Look(0), 20);
        TearDown();
    }
}

TEST_F(CockpitFrameTest, AFailedLockAbandonsTheFrameAndKeepsTheCache) {
    StartWith(2);
    Look(0);
    const int shown = presenter.shown;
    g_ViewIndex = 1;
    SelectCockpitArtView();
    // The 3D surface's lock fails: nothing shown, nothing cached.
    view.FailNextLocks(1);
    EXPECT_FALSE(ComposeFlightFrame());
    EXPECT_EQ(presenter.shown, shown);
    // The art page's lock fails: the same.
    view.FailNextLocks(1);
    EXPECT_FALSE(ComposeCockpitArt(&view));
    EXPECT_EQ(g_ArtPageViews[1], -1);
    EXPECT_EQ(g_ArtPageViews[0], 0);
    EXPECT_EQ(g_ArtPagesDecoded, 1);
    EXPECT_EQ(Look(1), 21);
}

}  // namespace

// The view keys' directions turn the camera the scene is drawn from, not the art alone: an
// aircraft flying north level looks west to the left, east to the right, south to the rear
// straight up in the up table's first view and down in the down table's (the camera's first
// row is where it looks).
TEST(CockpitViewDirection, TheSelectedViewTurnsTheCamera) {
    CameraAircraft north;
    BuildRotationFromAngles(900, 0, north.cockpitAttitude);
    BuildRotationFromAngles(900, 0, north.orientation);
    g_ViewState = ViewState{};
    g_ViewState.cockpitView = 1;
    g_CameraSources = CameraSources{};
    g_CameraSources.current = &north;
    struct Case {
        int index;
        int x, y, z;  // the way the camera looks, in steps of 16384
    };
    const Case cases[] = {{0, 0, 1, 0}, {1, -1, 0, 0}, {2, 1, 0, 0}, {3, 0, -1, 0}, {9, 0, 0, 1}, {18, 0, 0, -1}};
    for (const Case& c : cases) {
        g_ViewIndex = c.index;
        SelectCockpitArtView();
        SetupViewCamera();
        const int16_t* m = g_Camera.cameraMatrix;
        EXPECT_NEAR(m[0], c.x * 16384, 40) << "view " << c.index;
        EXPECT_NEAR(m[1], c.y * 16384, 40) << "view " << c.index;
        EXPECT_NEAR(m[2], c.z * 16384, 40) << "view " << c.index;
    }
    g_ViewIndex = 0;
    SelectCockpitArtView();
    g_CameraSources = CameraSources{};
    g_ViewState = ViewState{};
}
