#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/error_state.h"
#include "render/map_overlays.h"
#include "render/pixels8.h"
#include "render/view_setup.h"
#include "screen/flight_font.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "screen/tests/flight_screen_fixture.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/font_writer.h"
#include "testsupport/temp_dir.h"

namespace {

using LayoutTest = FlightScreenTest;
using testsupport::FontFileImage;

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST_F(LayoutTest, F5F6F7At800x600) {
    view.Shutdown3D();
    Start(2);
    struct Case {
        int layout;
        int32_t width, height, left;
    };
    for (const Case& c : {Case{1, 500, 375, 150}, Case{2, 640, 480, 80}, Case{3, 800, 600, 0}}) {
        g_TextForced = 1;
        SetViewWindowLayout(c.layout);
        EXPECT_EQ(g_ViewWindowLayout, c.layout);
        EXPECT_EQ(g_ScreenLayout[kLayWindowWidth], c.width) << c.layout;
        EXPECT_EQ(g_ScreenLayout[kLayWindowHeight], c.height) << c.layout;
        EXPECT_EQ(g_ScreenLayout[kLayWindowLeft], c.left) << c.layout;
        EXPECT_EQ(g_ScreenLayout[kLayCentreX], c.width / 2 - 1) << c.layout;
        // The full-screen layout starts with its text shown as the FullText setting says.
        EXPECT_EQ(g_TextForced, c.layout == 3 ? g_FullTextSetting : 0) << c.layout;
        // The small and medium windows are centred on the screen.
        if (c.layout < 3) { EXPECT_EQ(c.left, (800 - c.width) / 2); }
    }
}

// Font files written into a folder the loaders open from.
class FontFiles {
public:
    FontFiles() {
        SetFlightScreenFileOpener([this](const std::string& name) {
            return std::fopen((dir.path() / name).string().c_str(), "rb");
        });
    }
    ~FontFiles() { SetFlightScreenFileOpener(nullptr); }
    void Write(const std::string& name, const BitmapFont& font) {
        const std::vector<uint8_t> image = FontFileImage(font);
        dir.Write(name, std::string(image.begin(), image.end()));
    }
    testsupport::TempDir dir;
};

TEST_F(LayoutTest, TheCockpitFontFallsBackToTheLowerResolutionsFiles) {
    FontFiles files;
    files.Write("cournew0.fnt", TestFont(8, 12));
    files.Write("cournew1.fnt", TestFont(10, 14));
    EXPECT_EQ(LoadScreenFont(3), 1);  // no cournew2.fnt: the 800x600 font
    EXPECT_EQ(g_CockpitFont.width, 10);
    EXPECT_EQ(g_ScreenLayout[kLayCellHeight], 14);
    EXPECT_EQ(LoadScreenFont(1), 1);
    EXPECT_EQ(g_CockpitFont.width, 8);
    std::filesystem::remove(files.dir.path() / "cournew0.fnt");
    EXPECT_EQ(LoadScreenFont(1), 0);
    // Without any font the flight screen does not start, and says why.
    FreeFlightScreenResources();
    ClearErrorState();
    std::filesystem::remove(files.dir.path() / "cournew1.fnt");
    EXPECT_EQ(SetFlightScreenResolution(2), 0);
    EXPECT_EQ(g_StartupMessageId, 5395);
    ClearErrorState();
}

TEST_F(LayoutTest, TheFlightScreensStartGivesTheRendererItsFontAndTheMapItsObjects) {
    FontFiles files;
    files.Write("cournew0.fnt", TestFont(8, 12));
    files.Write("fullbuf0.fnt", TestFont(6, 8));
    FreeFlightScreenResources();
    EXPECT_EQ(g_PixelLayout.glyphData, nullptr);
    ASSERT_EQ(SetFlightScreenResolution(1), 1);
    ASSERT_NE(g_PixelLayout.glyphData, nullptr);
    EXPECT_EQ(g_PixelLayout.charWidth, 8);
    EXPECT_EQ(g_PixelLayout.lineHeight, 12);
    // The renderer writes the cockpit font's glyphs: the file's ink (1) in the whole colour.
    const ViewContext saved = g_ViewContext;
    std::vector<uint8_t> pixels(32 * 16, 9);
    SetRenderViewport(0, 0, 32, 16, 32, 16, pixels.data(), 1);
    EXPECT_EQ(DrawMapText(g_ViewContext, 0, 0, "A", 0x4F, 0), 1);
    const int32_t ink = 'A' % (8 * 12);
    EXPECT_EQ(pixels[0], 0x4F);
    EXPECT_EQ(pixels[size_t((ink / 8) * 32 + ink % 8)], 0x4F);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x4F), 2);
    // The flight's reset builds the map's object list (empty without a world).
    g_MapObjects = MapObjectList{};
    BeginFlightScreen();
    EXPECT_TRUE(g_MapObjects.built);
    // Freed with the flight screen: the renderer writes no more texts.
    FreeFlightScreenResources();
    EXPECT_EQ(g_PixelLayout.glyphData, nullptr);
    EXPECT_EQ(DrawMapText(g_ViewContext, 0, 0, "A", 0x4F, 0), 0);
    g_ViewContext = saved;
    g_MapObjects = MapObjectList{};
}

TEST(FlightFont, AGlyphOffsetReachingPastTheDataRefusesTheFile) {
    BitmapFont font = TestFont(4, 6);
    std::vector<uint8_t> image = FontFileImage(font);
    BitmapFont read;
    ASSERT_TRUE(ParseFontFile(image, &read));
    EXPECT_EQ(read.data, font.data);
    // Character 'A' points at the last byte of the data: its cell would reach past the end.
    const uint32_t bad = static_cast<uint32_t>(font.data.size() - 1);
    std::memcpy(image.data() + 'A' * 4, &bad, 4);
    EXPECT_FALSE(ParseFontFile(image, &read));
    // A short file and a zero-sized cell are refused too.
    EXPECT_FALSE(ParseFontFile(std::vector<uint8_t>(image.begin(), image.begin() + 1030), &read));
    std::vector<uint8_t> zero = FontFileImage(font);
    std::memset(zero.data() + 1024, 0, 4);
    EXPECT_FALSE(ParseFontFile(zero, &read));
}

TEST(FlightFont, SeededRandomFontsSurviveWritingAndReading) {
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 20; ++round) {
        BitmapFont font = TestFont(static_cast<int32_t>(1 + next() % 16), static_cast<int32_t>(1 + next() % 20));
        for (int i = 0; i < 50; ++i) font.data[next() % font.data.size()] = static_cast<uint8_t>(next());
        const size_t cell = static_cast<size_t>(font.width * font.height);
        for (int i = 0; i < 10; ++i) font.offsets[next() % 256] = static_cast<uint32_t>((next() % 256) * cell);
        BitmapFont read;
        ASSERT_TRUE(ParseFontFile(FontFileImage(font), &read));
        EXPECT_EQ(read.offsets, font.offsets);
        EXPECT_EQ(read.data, font.data);
        EXPECT_EQ(read.width, font.width);
        EXPECT_EQ(read.height, font.height);
    }
}

TEST_F(LayoutTest, AScreenshotIsTheVisiblePageAsAnEightBitBitmapOfThePagesOwnSize) {
    testsupport::CoreSandbox sandbox;
    testsupport::SetScreen(1024, 768);  // the system's screen size is not the page's
    view.Shutdown3D();
    Start(2);
    PaletteBuffer p;
    p.count = 256;
    p.rgb[7][0] = 10;
    p.rgb[7][1] = 20;
    p.rgb[7][2] = 30;
    view.InitPalette(p);
    view.GetSurface(-1)->Fill(nullptr, 0);
    *view.GetSurface(-1)->Row(0) = 7;  // top-left pixel
    testsupport::TempDir dir;
    const int n = NextScreenshotNumber();
    dir.Write("screen" + std::to_string(n) + ".dib", "an older file of that number");
    const std::string path = SaveScreenshot(view, dir.str());
    ASSERT_EQ(path, (dir.path() / ("screen" + std::to_string(n) + ".dib")).string());
    EXPECT_EQ(NextScreenshotNumber(), n + 1);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(b.size(), 481078u);  // 800 x 600 + 1078
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(Le32(b, 2), 481078u);
    EXPECT_EQ(Le32(b, 10), 1078u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 800u);
    EXPECT_EQ(Le32(b, 22), 600u);
    EXPECT_EQ(b[28], 8);
    EXPECT_EQ(Le32(b, 46), 256u);
    // Entry 7 as blue, green, red, flags.
    EXPECT_EQ(b[54 + 7 * 4], 30);
    EXPECT_EQ(b[54 + 7 * 4 + 2], 10);
    // Rows bottom-up: the top row is the last one in the file.
    EXPECT_EQ(b[1078 + 599 * 800], 7);
    EXPECT_EQ(b[1078], 0);
}

TEST_F(LayoutTest, TheResetOfAFlightRunsWhenTheWorkBufferCannotBeHad) {
    ScreenWorkBuffer().clear();
    g_LookingAway = 1;
    g_PanelCounters[0] = g_PanelCounters[1] = 5;
    g_TextForced = 1;
    FailNextWorkBufferAllocation();
    BeginFlightScreen();
    EXPECT_TRUE(ScreenWorkBuffer().empty());
    EXPECT_EQ(g_LookingAway, 0);
    EXPECT_EQ(g_PanelCounters[0], 0);
    EXPECT_EQ(g_PanelCounters[1], 0);
    EXPECT_EQ(g_TextForced, 0);
    EXPECT_EQ(g_DrawnPitch, -10000);
    BeginFlightScreen();
    EXPECT_EQ(ScreenWorkBuffer().size(), 16200u);
}

TEST_F(LayoutTest, TextReachingTheRightEdgeIsDrawnAndQueuedAsFarAsTheScreenGoes) {
    view.ClearPageQueue();
    const std::string text(10, 'W');
    vewDrawText(640 - 40, 100, text, 1, 0);  // 80 pixels wide, 40 past the edge
    EXPECT_EQ(view.GetSurface(0)->Pixel(600, 100), 1);
    ASSERT_EQ(view.QueuedBlits(view.CurrentPage()), 1);
    view.BltBatch();
    EXPECT_EQ(view.GetSurface(-1)->Pixel(600, 100), 1);
    // In the full-screen layout text is drawn only when forced (FullText off: not at first).
    g_FullTextSetting = 0;
    SetViewWindowLayout(3);
    g_FullTextSetting = 1;
    vewDrawText(0, 200, "A", 1, 0);
    EXPECT_EQ(view.GetSurface(0)->Pixel(0, 200), 0);
    g_TextForced = 1;
    vewDrawText(0, 200, "A", 1, 0);
    EXPECT_EQ(view.GetSurface(0)->Pixel(0, 200), 1);
    // With FullText on the full-screen layout shows its text from the start.
    SetViewWindowLayout(1);
    SetViewWindowLayout(3);
    EXPECT_EQ(g_TextForced, 1);
}

}  // namespace
