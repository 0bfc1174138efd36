// The hardware map grid on the recording device.
#include "render/hw_overlays.h"

#include <gtest/gtest.h>

#include "render/hw_batch.h"
#include "render/view_setup.h"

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

}  // namespace
