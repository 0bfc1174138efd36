// The front end: the time from start-up to the Main Airfield shown (opening skipped with
// Esc, the room's picture loaded and faded in), and one repaint of the room, each beside a
// reference of plain memory work on a frame of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/system.h"
#include "frontend/dib_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/room.h"
#include "platform/gfx/presenter.h"
#include "testsupport/headless_ui.h"

namespace {

struct Environment {
    Environment() {
        char tmpl[] = "/tmp/skyren_bench_XXXXXX";
        dir = mkdtemp(tmpl);
        std::FILE* f = std::fopen((dir + "/SKYREN3D.INI").c_str(), "wb");
        std::fputs("[Skyrend]\r\nWizard=0\r\n", f);
        std::fclose(f);
        setenv("SKYREN_WINDOWS_DIR", dir.c_str(), 1);
        OverrideProgramDirectory(std::string(SKYREN3D_DIR));
    }
    ~Environment() { std::filesystem::remove_all(dir); }
    std::string dir;
};

bool InMainAirfield() {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Main Airfield" && g_pCurrentRoom->IsActive();
}

// Starts the program and runs it to the Main Airfield; false when it does not get there.
bool StartToMainAirfield(HeadlessUi& ui, CGameApp& app) {
    if (!app.InitInstance()) return false;
    if (CWnd* view = static_cast<CWnd*>(g_System.GetView())) view->SendMessage(WM_CHAR, 27, 1);
    for (int i = 0; i < 1000 && !InMainAirfield(); ++i) {
        ui.Pump();
        app.OnIdle(0);
    }
    return InMainAirfield();
}

void Fail(benchmark::State& state, const char* why) {
    state.SkipWithError(why);
    std::fprintf(stderr, "%s\n", why);
    std::abort();
}

void BM_StartToMainAirfield(benchmark::State& state) {
    Environment env;
    for (auto _ : state) {
        HeadlessUi ui;
        CGameApp app;
        if (!StartToMainAirfield(ui, app)) Fail(state, "the Main Airfield was not reached");
        state.PauseTiming();
        app.ExitInstance();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainAirfield)->Unit(benchmark::kMillisecond);

void BM_RoomRepaint(benchmark::State& state) {
    Environment env;
    HeadlessUi ui;
    CGameApp app;
    if (!StartToMainAirfield(ui, app)) Fail(state, "the Main Airfield was not reached");
    CDIBView* view = GetFrontEndView();
    if (!view || !view->GetOffscreenDib()) Fail(state, "no room picture");
    const int before = view->FramesPresented();
    for (auto _ : state) view->Refresh();
    if (view->FramesPresented() - before != static_cast<int>(state.iterations()))
        Fail(state, "a repaint presented no frame");
    // The sky's top left corner is not black once the room is shown.
    if ((view->GetPresenter().Frame().pixels[0] & 0xFFFFFF) == 0) Fail(state, "the room is black");
    app.ExitInstance();
}
BENCHMARK(BM_RoomRepaint)->Unit(benchmark::kMicrosecond);

// References: the palette conversion of a 1024 x 768 frame alone, and a copy of it.
void BM_ReferenceConvertFrame(benchmark::State& state) {
    std::vector<uint8_t> in(1024 * 768);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint32_t> out(in.size());
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint32_t>(i * 0x010101);
    for (auto _ : state) {
        gfx::ConvertRow(out.data(), in.data(), static_cast<int32_t>(in.size()), table);
        benchmark::DoNotOptimize(out.data());
    }
    if (out[1] != table[7]) std::abort();
}
BENCHMARK(BM_ReferenceConvertFrame)->Unit(benchmark::kMicrosecond);

void BM_ReferenceMemcpyFrame(benchmark::State& state) {
    std::vector<uint32_t> a(1024 * 768, 0x123456), b(1024 * 768);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
    if (b[5] != 0x123456) std::abort();
}
BENCHMARK(BM_ReferenceMemcpyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
