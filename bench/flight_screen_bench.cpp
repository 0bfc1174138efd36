// One composed and presented flight-screen frame (the 3D window with the plain outside view,
// three message lines, the safe-mode batch and the presentation through the palette) at
// 640x480, 800x600 and 1024x768, beside the presenter alone on a page of the same size.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "platform/gfx/presenter.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

namespace {

class BenchPresenter : public FramePresenter {
public:
    bool PresentFrame(const gfx::Surface8& page, const gfx::Palette& palette) override {
        if (presenter.Width() != page.Width()) presenter.Resize(page.Width(), page.Height());
        return presenter.Present(page, palette);
    }
    gfx::Presenter presenter;
};

// A font of 8 x 14 cells with ink in every cell's top-left pixel.
BitmapFont BenchFont() {
    BitmapFont f;
    f.width = 8;
    f.height = 14;
    f.data.assign(8 * 14 * 256, 0);
    for (size_t c = 0; c < 256; ++c) {
        f.offsets[c] = static_cast<uint32_t>(c * 8 * 14);
        f.data[c * 8 * 14] = 1;
    }
    return f;
}

uint32_t PixelAt(const gfx::PresentedFrame& f, int x, int y) {
    return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * f.stride)[x] &
           0xFFFFFF;
}

uint32_t Rgb(const PaletteBuffer& p, int i) {
    return uint32_t(p.rgb[i][0]) << 16 | uint32_t(p.rgb[i][1]) << 8 | p.rgb[i][2];
}

void BM_ComposedFrame(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    ApplyLayoutTemplate(n);
    CDDView view;
    view.SetSafeMode(true);
    BenchPresenter out;
    view.SetPresenter(&out);
    if (!view.Initialize3D(n, 10, 0, FlightSurfaceSizes(n, 3, 1))) state.SkipWithError("no display");
    g_pFlightView = &view;
    SetViewWindowLayout(1);
    g_CockpitFont = BenchFont();
    view.InitPalette(DefaultFlightPalette());
    SetMessageContextSource([] { MessageContext c; c.active = true; return c; });
    SetMessageLineDrawer([](const std::string& t, int, int32_t x, int32_t y) { vewDrawText(x, y, t, 1, 0); });
    ResetMessageRing(MessageGeometryFor(g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayMessageTop], 8, 14));
    for (const char* line : {"Engine starts", "WP 1: course 090 at 4922 ft", "Brakes off."}) AddMessageLineText(line, 1);
    g_FullRedraw = 1;
    for (auto _ : state) {
        g_RedrawMessageLines = 1;
        ComposeFlightFrame();
        benchmark::ClobberMemory();
    }
    const gfx::PresentedFrame f = out.presenter.Frame();
    const int left = g_ScreenLayout[kLayWindowLeft], top = g_ScreenLayout[kLayWindowTop];
    const PaletteBuffer& p = DefaultFlightPalette();
    BenchCheck(f.pixels && f.width == g_ScreenLayout[kLayScreenWidth] && PixelAt(f, left + 5, top + 5) == Rgb(p, 2) &&
                   PixelAt(f, left + 5, top + g_ScreenLayout[kLayWindowHeight] - 2) == Rgb(p, 3) &&
                   PixelAt(f, 0, g_ScreenLayout[kLayMessageTop] + 2 * 14) == Rgb(p, 1) && PixelAt(f, 1, 1) == 0,
               "composed frame");
    g_pFlightView = nullptr;
    SetMessageLineDrawer(nullptr);
    SetMessageContextSource(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposedFrame)->Arg(1)->Arg(2)->Arg(3);

void BM_ReferencePresenterAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const int32_t kW[3] = {640, 800, 1024}, kH[3] = {480, 600, 768};
    gfx::Surface8 page(kW[n - 1], kH[n - 1]);
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x) page.Row(y)[x] = static_cast<uint8_t>(y < page.Height() / 2 ? 2 : 3);
    gfx::Palette palette;
    const PaletteBuffer& p = DefaultFlightPalette();
    for (int i = 0; i < 256; ++i) {
        const gfx::PaletteEntry e{p.rgb[i][0], p.rgb[i][1], p.rgb[i][2], 0};
        palette.SetEntries(i, 1, &e);
    }
    BenchPresenter out;
    for (auto _ : state) {
        out.PresentFrame(page, palette);
        benchmark::ClobberMemory();
    }
    const gfx::PresentedFrame f = out.presenter.Frame();
    BenchCheck(f.pixels && PixelAt(f, 3, 3) == Rgb(p, 2) && PixelAt(f, 3, page.Height() - 1) == Rgb(p, 3),
               "presented page");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferencePresenterAlone)->Arg(1)->Arg(2)->Arg(3);

}  // namespace

BENCHMARK_MAIN();
