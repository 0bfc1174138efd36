// One composed and presented flight-screen frame (the 3D window with the plain outside view,
// three message lines, the safe-mode batch and the presentation through the palette) at
// 640x480, 800x600 and 1024x768, beside the presenter alone on a page of the same size.
#include <benchmark/benchmark.h>

#include "bench/bench_check.h"
#include "platform/gfx/presenter.h"
#include "screen/cockpit_art.h"
#include "screen/cockpit_frame.h"
#include "screen/dd_view.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/message_lines.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"
#include "testsupport/archive_writer.h"
#include "testsupport/rle_writer.h"
#include "testsupport/temp_dir.h"

namespace {

// Passes each composed page on to a gfx::Presenter and leaves that presenter public, so that a
// benchmark can read the finished frame back after its loop and check pixels in it.
class BenchPresenter : public FramePresenter {
public:
    bool PresentFrame(const gfx::Surface8& page, const gfx::Palette& palette) override {
        // Width alone decides on a resize. That is enough for the pages used here, as 640, 800 and
        // 1024 all differ, and a run of equal pages doesn't pay for a resize in each frame.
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
        // A glyph is 8 * 14 = 112 bytes, one per pixel, stored in character order: character 65
        // starts at byte 7280. Only its first byte is set, which gives the frame check one known
        // pixel per character.
        f.offsets[c] = static_cast<uint32_t>(c * 8 * 14);
        f.data[c * 8 * 14] = 1;
    }
    return f;
}

// The stride counts bytes, so the row is found through a byte pointer before the cast back to
// 32-bit pixels. The top byte is masked off to make the result comparable with Rgb().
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
    // The 8 and 14 must match the cells of BenchFont(): the check below looks for the third text
    // row 2 * 14 = 28 pixels under the message top.
    ResetMessageRing(MessageGeometryFor(g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayMessageTop], 8, 14));
    for (const char* line : {"Engine starts", "WP 1: course 090 at 4922 ft", "Brakes off."}) AddMessageLineText(line, 1);
    g_FullRedraw = 1;
    for (auto _ : state) {
        // Requested again before every frame, so that each timed frame asks for the message lines
        // and not just the first.
        g_RedrawMessageLines = 1;
        ComposeFlightFrame();
        benchmark::ClobberMemory();
    }
    const gfx::PresentedFrame f = out.presenter.Frame();
    const int left = g_ScreenLayout[kLayWindowLeft], top = g_ScreenLayout[kLayWindowTop];
    const PaletteBuffer& p = DefaultFlightPalette();
    // Samples one pixel near the top and one near the bottom of the 3D window, then the inked
    // corner of the first character in the third text row.
    BenchCheck(f.pixels && f.width == g_ScreenLayout[kLayScreenWidth] && PixelAt(f, left + 5, top + 5) == Rgb(p, 254) &&
                   PixelAt(f, left + 5, top + g_ScreenLayout[kLayWindowHeight] - 2) == Rgb(p, 0x58) &&
                   PixelAt(f, 0, g_ScreenLayout[kLayMessageTop] + 2 * 14) == Rgb(p, 1) && PixelAt(f, 1, 1) == 0,
               "composed frame");
    // The view is a local object, so the global pointer to it must be cleared before this function
    // returns.
    g_pFlightView = nullptr;
    SetMessageLineDrawer(nullptr);
    SetMessageContextSource(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComposedFrame)->Arg(1)->Arg(2)->Arg(3);

// The opener is a plain function without state of its own, so it finds the folder through this
// pointer. It must be set before any art is opened.
testsupport::TempDir* g_benchArtDir = nullptr;
std::FILE* BenchArtOpener(const std::string& name) {
    return std::fopen((g_benchArtDir->path() / name).string().c_str(), "rb");
}

// The cockpit over the full-screen window at 1024x768: an art page of 1024 x 768 (level 4)
// with a panel of dials across its lower third and frame posts. Arg 0: the page is cached
// (flying straight on); arg 1: one art page and the view turning each frame, so every
// frame decodes its page.
void BM_CockpitFrame(benchmark::State& state) {
    const bool turning = state.range(0) != 0;
    testsupport::TempDir dir;
    g_benchArtDir = &dir;
    SetArtFileOpener(BenchArtOpener);
    std::vector<uint8_t> px(1024 * 768, 0);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) {
            // Dials repeat every 128 pixels, eight across the page, centred on row 620. At x =
            // 200, dx is 72 - 64 = 8. Inside a radius of 36 the face gets 16, and from there to 40
            // the rim gets 26.
            const int dx = (x % 128) - 64, dy = y - 620;
            uint8_t c = 0;
            if (y >= 500) c = 21;
            if (y >= 560 && dx * dx + dy * dy < 40 * 40) c = dx * dx + dy * dy < 36 * 36 ? 16 : 26;
            // The posts lean outwards going down: the left one is centred on x = 250 at the top
            // and 250 - 191 = 59 in the last row, the right one runs from 774 to 965. They are
            // written last and so cover panel and dials.
            if (std::abs(x - 250 + y / 4) < 14 || std::abs(x - 774 - y / 4) < 14) c = 19;
            px[size_t(y) * 1024 + size_t(x)] = c;
        }
    const std::string page = testsupport::EncodeRunLengthImage(px, 1024, 768);
    // Writes the low byte first, so 1024 becomes 00 04 00 00. The unsigned cast keeps the shifts
    // free of sign bits.
    auto le32 = [](int32_t v) { std::string b(4, 0); for (int i = 0; i < 4; ++i) b[size_t(i)] = char(uint32_t(v) >> (8 * i)); return b; };
    // The leading 2 equals the number of pages that follow. Each page has a 12-byte header (tag,
    // zero, encoded length) before its data, and both carry the same picture.
    std::string payload(1, '\2');
    for (const char* tag : {"FORW", "LEFT"}) payload += std::string(tag) + le32(0) + le32(int32_t(page.size())) + page;
    dir.Write("p51d___4.art", testsupport::BuildArchive(payload, testsupport::ArchiveOptions{}));
    // The level matches the 4 in the file name written above. File, opener and level all have to
    // be in place before ReadCockpitArt runs.
    g_PreferredArtLevel = 4;
    ReadCockpitArt(2, 0);
    ApplyLayoutTemplate(3);
    CDDView view;
    view.SetSafeMode(true);
    BenchPresenter out;
    view.SetPresenter(&out);
    if (!view.Initialize3D(3, 16, 0, FlightSurfaceSizes(3, 3, 1))) state.SkipWithError("no display");
    g_pFlightView = &view;
    SetViewWindowLayout(3);
    view.InitPalette(DefaultFlightPalette());
    InvalidateFlightScreen();
    g_ViewIndex = 0;
    SelectCockpitArtView();
    int frame = 0;
    for (auto _ : state) {
        if (turning) {
            // Views alternate 1, 0, 1, 0, so two successive frames never use the same one.
            g_ViewIndex = (++frame & 1) ? 1 : 0;
            SelectCockpitArtView();
        }
        ComposeFlightFrame();
        benchmark::ClobberMemory();
    }
    // An odd number of turning frames ends on view 1. Going back to view 0 and composing once
    // more, untimed, lets both arguments share one check.
    g_ViewIndex = 0;
    SelectCockpitArtView();
    ComposeFlightFrame();
    const gfx::PresentedFrame f = out.presenter.Frame();
    const PaletteBuffer& p = DefaultFlightPalette();
    // At (512, 100) the art holds 0, so the outside view must show through. At (512, 520) the
    // panel covers the window, so the view's lower colour 0x58 must not appear.
    BenchCheck(g_CockpitArt.status == 0 && f.pixels && f.width == 1024 && PixelAt(f, 512, 100) == Rgb(p, 254) &&
                   PixelAt(f, 512, 520) != Rgb(p, 0x58),
               "cockpit frame");
    g_pFlightView = nullptr;
    // The art is released while its opener and folder still exist; the folder itself goes when dir
    // leaves scope.
    FreeCockpitArt();
    SetArtFileOpener(nullptr);
    g_benchArtDir = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CockpitFrame)->Arg(0)->Arg(1);

// Takes the same arguments 1 to 3 as BM_ComposedFrame, so each result pairs with a composed frame
// of equal size.
void BM_ReferencePresenterAlone(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    static const int32_t kW[3] = {640, 800, 1024}, kH[3] = {480, 600, 768};
    gfx::Surface8 page(kW[n - 1], kH[n - 1]);
    // The upper half is filled with index 2 and the lower with 3, so the check can read one pixel
    // from each half and notice a page presented only in part or upside down.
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
