// The hardware map grid on the recording device.
#include "render/hw_overlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/hw_batch.h"
#include "render/hw_pipeline.h"
#include "render/map_overlays.h"
#include "render/palette_effects.h"
#include "render/view_setup.h"
#include "testsupport/recording_device.h"

namespace {

TEST(HwMapGrid, LinesOfOneAxisFromTheFirstBoundaryBothWays) {
    // Half a window of 320 pixels over an eye 32768 coarse units up: a sector (32768 coarse
    // units) is 320 pixels.
    const float s = 320.0f / 32768;
    struct Case {
        const char* what;
        int32_t eye;
        float sign;
        int32_t count;
        float first;
    };
    const Case cases[] = {
        // Mid-sector: the next boundary half a sector (less one coarse unit) to the right.
        {"mid-sector, x", 16 * (32768 * 5 + 16384), 1, 2, 320 + 16383 * s - 320},
        // The same for y, which grows upwards: the next boundary above the centre.
        {"mid-sector, y", 16 * (32768 * 5 + 16384), -1, 2, 320 - 16383 * s},
        // Just past a boundary: it lies one coarse unit left of the centre.
        {"on a boundary", 16 * (32768 * 5 + 1), 1, 2, 320 - 2 * s},
    };
    for (const Case& c : cases) {
        float out[8];
        const int32_t n = SectorGridLinesHW(c.eye, 320, c.sign, s, 0, 700, out, 8);
        ASSERT_EQ(n, c.count) << c.what;
        EXPECT_NEAR(out[0], c.first, 1e-3) << c.what;
        EXPECT_NEAR(out[1] - out[0], 320, 1e-3) << c.what;
    }
    // Room for fewer than there are: only that many.
    float one[1];
    EXPECT_EQ(SectorGridLinesHW(16 * 3, 320, 1, 0.01f, 0, 639, one, 1), 1);
    // Sectors smaller than a pixel are not drawn.
    EXPECT_EQ(SectorGridLinesHW(0, 320, 1, 1e-6f, 0, 639, one, 1), 0);
}

TEST(HwMapGrid, BlackBatchLinesAcrossTheViewPort) {
    gfx::RecordingDevice device;
    g_Hardware3D = 1;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    ViewContext ctx;
    ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
    const int32_t eye[3] = {16 * (32768 * 5 + 16384), 16 * (32768 * 5 + 16384), 16 * 32768};
    EXPECT_EQ(DrawSectorGridHW(ctx, eye), 2 + 2);  // 480 rows: 240 - 160 and 240 + 160
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 4u);
    EXPECT_EQ(device.draws[0].type, gfx::Primitive::kLineStrip);
    EXPECT_FLOAT_EQ(device.draws[0].vertices[0].sy, 0);
    EXPECT_FLOAT_EQ(device.draws[0].vertices[1].sy, 479);
    EXPECT_EQ(device.draws[0].vertices[0].color & 0xffffff, 0u);
    EXPECT_FLOAT_EQ(device.draws[2].vertices[0].sx, 0);
    const int32_t ground[3] = {0, 0, 0};
    EXPECT_EQ(DrawSectorGridHW(ctx, ground), 0);
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
}

// A text the batch received: where its background starts, its characters read back from
// the glyph cells, its colours and font.
struct HwMapTestText {
    float x = 0, y = 0;
    std::string text;
    uint32_t colour = 0, background = 0;
    int font = 0;
};

std::vector<HwMapTestText> HwMapTestTexts(const gfx::RecordingDevice& device) {
    std::vector<HwMapTestText> out;
    for (const auto& d : device.draws) {
        if (d.type != gfx::Primitive::kTriangleFan || d.vertices.size() != 4) continue;
        const auto& v = d.vertices;
        if (v[2].tu == 0 && v[2].tv == 0) {
            out.push_back({v[0].sx, v[0].sy - 2, "", 0, v[0].color, 0});
            continue;
        }
        if (out.empty()) continue;
        HwMapTestText& t = out.back();
        const bool small = v[0].tv >= 0.5f;
        const float u = v[0].tu - (small ? 1.0f / 256 : 0), vv = v[0].tv - (small ? 0.5f + 1.0f / 256 : 0);
        const int g = int(std::lround(u * 128 / 5)) + 25 * int(std::lround(vv * 128 / 7));
        t.text += char(g + 32);
        t.colour = v[0].color;
        t.font = small ? 1 : 0;
    }
    return out;
}

class HwMapTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
    }
    std::vector<HwMapTestText> Draw(const int32_t eye[3], const HwMapText& text) {
        device.Clear();
        DrawSectorGridHW(ctx, eye, text);
        FlushD3DBatch();
        return HwMapTestTexts(device);
    }
    gfx::RecordingDevice device;
    ViewContext ctx;
};

// Half a window of 320 pixels over an eye 32768 coarse units up: a sector is 320 pixels.
constexpr int32_t kMapHeight = 16 * 32768;
constexpr float kLine = 16383 * 320.0f / 32768;  // from the centre to the lines of a mid-sector eye

TEST_F(HwMapTextTest, SectorNumbersAlongTheRowAndTheLeftEdge) {
    struct Case {
        const char* what;
        int32_t eyeX, eyeY;  // coarse units
        bool mission;
        int32_t layout;
        std::vector<HwMapTestText> texts;  // x, y, text
    };
    const float mid = 32768 * 5 + 16384;
    const Case cases[] = {
        {"mid-sector 5",
         int32_t(mid), int32_t(mid), false, 1,
         {{kLine + 1, 2, "5"}, {320 + kLine + 1, 2, "6"}, {3, 240 - kLine - 10, "6"}, {3, 560 - kLine - 10, "5"}}},
        {"a mission lowers the row",
         int32_t(mid), int32_t(mid), true, 1,
         {{kLine + 1, 15, "5"}, {320 + kLine + 1, 15, "6"}, {3, 240 - kLine - 10, "6"}, {3, 560 - kLine - 10, "5"}}},
        {"the full screen lowers it again",
         int32_t(mid), int32_t(mid), true, 3,
         {{kLine + 1, 25, "5"}, {320 + kLine + 1, 25, "6"}, {3, 240 - kLine - 10, "6"}, {3, 560 - kLine - 10, "5"}}},
        {"numbers wrap at 32",
         32768 * 31 + 16384, int32_t(mid), false, 1,
         {{kLine + 1, 2, "31"}, {320 + kLine + 1, 2, "0"}, {3, 240 - kLine - 10, "6"}, {3, 560 - kLine - 10, "5"}}},
        // The first line 10 rows from the top: its number would not be below the row.
        {"a line at the top has no number",
         int32_t(mid), 32768 * 5 + 9215, false, 1,
         {{kLine + 1, 2, "5"}, {320 + kLine + 1, 2, "6"}, {3, 320, "5"}}},
    };
    for (const Case& c : cases) {
        const int32_t eye[3] = {16 * c.eyeX, 16 * c.eyeY, kMapHeight};
        HwMapText text;
        text.fontTexture = 9;
        text.missionLoaded = c.mission;
        text.windowLayout = c.layout;
        const std::vector<HwMapTestText> got = Draw(eye, text);
        ASSERT_EQ(got.size(), c.texts.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].text, c.texts[i].text) << c.what << " " << i;
            // Text stands on whole pixels.
            EXPECT_EQ(got[i].x, std::round(c.texts[i].x)) << c.what << " " << i;
            EXPECT_EQ(got[i].y, std::round(c.texts[i].y)) << c.what << " " << i;
            EXPECT_EQ(got[i].colour, 0xB0FFFFFFu) << c.what;
            EXPECT_EQ(got[i].background, 0x70202020u) << c.what;
            EXPECT_EQ(got[i].font, 1) << c.what;
        }
    }
}

TEST_F(HwMapTextTest, WithoutTheFontOrTheSettingOnlyLines) {
    const int32_t eye[3] = {16 * (32768 * 5 + 16384), 16 * (32768 * 5 + 16384), kMapHeight};
    HwMapText text;
    EXPECT_TRUE(Draw(eye, text).empty()) << "no font texture";
    EXPECT_EQ(device.draws.size(), 4u);
    text.fontTexture = 9;
    text.sectorLabels = false;
    EXPECT_TRUE(Draw(eye, text).empty()) << "sector labels off";
    EXPECT_EQ(device.draws.size(), 4u);
}

TEST_F(HwMapTextTest, ObjectNamesWithinOneHeightOfTheEye) {
    // The eye at a sector corner, so that no sector numbers are in the way of the reading.
    const int32_t ex = 16 * 32768 * 5, ey = 16 * 32768 * 5;
    const int32_t eye[3] = {ex, ey, kMapHeight};
    const HwMapLabel labels[] = {
        {ex + 16 * 16384, ey - 16 * 8192, "Biggin Hill", 0x123456},  // 160 px right, 80 down
        {ex + kMapHeight, ey, "Far", 0x654321},                        // one height away: not shown
        {ex - 16 * 3277, ey + 16 * 3277, "Dover", 0x00FF00},
    };
    HwMapText text;
    text.fontTexture = 9;
    text.sectorLabels = false;
    text.labels = labels;
    text.labelCount = 3;
    for (bool longNames : {false, true}) {
        text.longNames = longNames;
        const std::vector<HwMapTestText> got = Draw(eye, text);
        ASSERT_EQ(got.size(), 2u) << longNames;
        EXPECT_EQ(got[0].text, longNames ? "Biggin Hill" : "Biggi");
        EXPECT_NEAR(got[0].x, 480, 0.01);
        EXPECT_NEAR(got[0].y, 320, 0.01);
        EXPECT_EQ(got[0].colour, 0xE0123456u);
        EXPECT_EQ(got[0].background, 0xA0000000u);
        EXPECT_EQ(got[0].font, 0);
        EXPECT_EQ(got[1].text, "Dover");
        EXPECT_EQ(got[1].x, std::round(320 - 3277 * 320.0f / 32768));
    }
}

// The flight's map names the airfields the flight screen listed, in their owner's palette
// colour; other sites only with all names.
TEST(HwMapTextFromTheFlight, TheListedMapObjectsAreNamedInTheirOwnersColour) {
    const MapObjectList heldObjects = g_MapObjects;
    const MapTextSettings heldTexts = g_MapTexts;
    const PaletteBuffer heldPalette = g_ScreenPalette;
    g_MapObjects.entries.clear();
    MapObject field;
    field.x = 1000, field.y = 2000, field.owner = 2, field.kind = 1, field.name = "B:Caen";
    MapObject site = field;
    site.kind = 2, site.owner = 0, site.name = "N:Bridge";
    g_MapObjects.entries = {field, site};
    g_MapTexts = MapTextSettings{};
    const uint8_t ownerIndex = g_MapTexts.ownerColours[2], neutralIndex = g_MapTexts.ownerColours[0];
    g_ScreenPalette.rgb[ownerIndex][0] = 0x12, g_ScreenPalette.rgb[ownerIndex][1] = 0x34, g_ScreenPalette.rgb[ownerIndex][2] = 0x56;
    g_ScreenPalette.rgb[neutralIndex][0] = g_ScreenPalette.rgb[neutralIndex][1] = g_ScreenPalette.rgb[neutralIndex][2] = 0xEE;
    HwMapText text = MapTextHW(1);
    ASSERT_EQ(text.labelCount, 1);
    EXPECT_STREQ(text.labels[0].name, "B:Caen");
    EXPECT_EQ(text.labels[0].x, 1000);
    EXPECT_EQ(text.labels[0].y, 2000);
    EXPECT_EQ(text.labels[0].colour, 0x123456u);
    g_MapTexts.allNames = true;
    text = MapTextHW(1);
    ASSERT_EQ(text.labelCount, 2);
    EXPECT_STREQ(text.labels[1].name, "N:Bridge");
    EXPECT_EQ(text.labels[1].colour, 0xEEEEEEu);
    g_MapObjects = heldObjects;
    g_MapTexts = heldTexts;
    g_ScreenPalette = heldPalette;
}

}  // namespace
