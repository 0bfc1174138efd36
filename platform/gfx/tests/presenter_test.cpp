#include "platform/gfx/presenter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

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

// The hardware picture shows through the key-coloured pixels of its area only, taken from
// its own offset; other indices, and the key outside the area, keep their palette colours.
TEST(Presenter, UnderlayShowsThroughTheKeyInsideItsArea) {
    Presenter presenter;
    ASSERT_TRUE(presenter.Resize(8, 4));
    Surface8 s(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) s.Row(y)[x] = 5;  // the key everywhere
    s.Row(1)[3] = 2;                                   // an overlay pixel inside the area
    Palette pal;
    const PaletteEntry k{1, 2, 3, 0}, o{200, 0, 0, 0};
    pal.SetEntries(5, 1, &k);
    pal.SetEntries(2, 1, &o);
    // A 6 x 3 picture whose pixel (x, y) is 0x100 * y + x; the area (2, 1)..(6, 3) shows it
    // from (1, 0) on; picture rows past its height are never read.
    std::vector<uint32_t> picture(18);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) picture[size_t(y * 6 + x)] = uint32_t(0x100 * y + x);
    Presenter::Underlay u;
    u.pixels = picture.data(), u.width = 6, u.height = 3, u.key = 5;
    u.area = Rect{2, 1, 6, 8};
    u.fromX = 1, u.fromY = 0;
    presenter.SetUnderlay(u);
    ASSERT_TRUE(presenter.Present(s, pal));
    const PresentedFrame f = presenter.Frame();
    auto px = [&](int x, int y) { return f.pixels[y * (f.stride / 4) + x]; };
    EXPECT_EQ(px(2, 1), 0x001u);   // picture (1, 0)
    EXPECT_EQ(px(5, 2), 0x104u);   // picture (4, 1)
    EXPECT_EQ(px(5, 3), 0x204u);   // picture (4, 2)
    EXPECT_EQ(px(3, 1), 0xC80000u) << "the overlay pixel keeps its colour";
    EXPECT_EQ(px(1, 1), 0x010203u) << "left of the area";
    EXPECT_EQ(px(6, 2), 0x010203u) << "right of the area";
    EXPECT_EQ(px(4, 0), 0x010203u) << "above the area";
    presenter.SetUnderlay({});
    ASSERT_TRUE(presenter.Present(s, pal));
    EXPECT_EQ(px(2, 1), 0x010203u);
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
