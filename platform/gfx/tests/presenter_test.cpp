#include "platform/gfx/presenter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace gfx {
namespace {

struct Recorder : PresentTarget {
    int frames = 0;
    PresentedFrame last;
    void FramePresented(const PresentedFrame& f) override { ++frames; last = f; }
};

TEST(Presenter, ConvertsThroughThePaletteIntoOnePersistentSurface) {
    Presenter presenter;
    ASSERT_TRUE(presenter.Resize(7, 3));
    Recorder target;
    presenter.SetTarget(&target);
    Surface8 s(7, 3);
    s.Row(2)[6] = 3;
    Palette pal;
    const PaletteEntry c{10, 20, 30, 1};
    pal.SetEntries(3, 1, &c);
    ASSERT_TRUE(presenter.Present(s, pal));
    const cairo_surface_t* first = target.last.cairo;
    const PresentedFrame f = presenter.Frame();
    auto px = [&](int x, int y) { return f.pixels[y * (f.stride / 4) + x]; };
    EXPECT_EQ(px(6, 2), 0x000A141Eu);
    EXPECT_EQ(px(0, 0), 0u);
    // A palette change alone shows at the next present; the surface is the same one.
    const PaletteEntry d{255, 0, 0, 0};
    pal.SetEntries(3, 1, &d);
    ASSERT_TRUE(presenter.Present(s, pal));
    EXPECT_EQ(px(6, 2), 0x00FF0000u);
    EXPECT_EQ(target.frames, 2);
    EXPECT_EQ(target.last.cairo, first);
    EXPECT_TRUE(presenter.Resize(7, 3));
    EXPECT_EQ(presenter.Frame().cairo, first);
}

TEST(Presenter, ClipsSourcesOfOtherSizesAndRefusesWithoutSurface) {
    Presenter presenter;
    Surface8 s(4, 4);
    Palette pal;
    EXPECT_FALSE(presenter.Present(s, pal));
    EXPECT_FALSE(presenter.Resize(0, 5));
    ASSERT_TRUE(presenter.Resize(2, 2));
    EXPECT_TRUE(presenter.Present(s, pal));
    EXPECT_FALSE(presenter.PresentRect(s, pal, {3, 3, 4, 4}));
    EXPECT_FALSE(presenter.Present(Surface8(), pal));
}

TEST(Presenter, WritesPngOfThePresentedFrame) {
    testsupport::TempDir dir;
    Presenter presenter;
    ASSERT_TRUE(presenter.Resize(5, 4));
    Surface8 s(5, 4);
    s.Row(1)[2] = 1;
    Palette pal;
    const PaletteEntry c{0, 200, 100, 0};
    pal.SetEntries(1, 1, &c);
    ASSERT_TRUE(presenter.Present(s, pal));
    const std::string path = (dir.path() / "frame.png").string();
    ASSERT_TRUE(presenter.WritePng(path));
    cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(back), 5);
    const auto* data = cairo_image_surface_get_data(back);
    const int stride = cairo_image_surface_get_stride(back);
    const uint32_t p = *reinterpret_cast<const uint32_t*>(data + stride + 8);
    EXPECT_EQ(p & 0xFFFFFF, 0x00C864u);
    cairo_surface_destroy(back);
    EXPECT_FALSE(presenter.WritePng((dir.path() / "no" / "such" / "x.png").string()));
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

TEST(ConvertRow, EveryLengthAndEveryIndex) {
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = uint32_t(i) * 0x010101u;
    uint8_t in[300];
    for (int i = 0; i < 300; ++i) in[i] = static_cast<uint8_t>(255 - i);
    for (int32_t count : {0, 1, 7, 8, 9, 15, 16, 17, 256, 300}) {
        uint32_t out[301];
        out[count] = 0xDEADBEEF;
        ConvertRow(out, in, count, table);
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(out[i], table[in[i]]) << count << " " << i;
        EXPECT_EQ(out[count], 0xDEADBEEFu);
    }
}

}  // namespace
}  // namespace gfx
