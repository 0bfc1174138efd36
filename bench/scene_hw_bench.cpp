// The busy scene of scene_bench (the airfield theater to the horizon, 80 aircraft in sight)
// drawn by both renderers in the same run, at 640 x 480 (the hardware renderer's display
// mode): the software frame into the 8-bit surface, the hardware frame through the vertex
// batch on the OpenGL device including the wait for the driver to finish, and memset of the
// frame as the reference. Each run checks what the frame drew and aborts otherwise. Without
// an OpenGL context (no display) the hardware frame is not registered, and says so.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_check.h"
#include "platform/gfx/gl_device.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr int32_t kAircraft = 80;
constexpr uint32_t kFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000;

// One rig for the renderer in use (g_Hardware3D when it is made): shapes and blocks are
// loaded for that renderer.
struct SceneHwBusy {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::SceneRig> rig;
    explicit SceneHwBusy(bool hardware) {
        const std::vector<uint8_t> rgb = testsupport::ScenePaletteRgb();
        g_ScreenPalette.count = 256;
        for (size_t i = 0; i < 256; ++i)
            for (size_t k = 0; k < 3; ++k) g_ScreenPalette.rgb[i][k] = rgb[i * 3 + k];
        g_Hardware3D = hardware ? 1 : 0;
        FreeAllShapes();
        testsupport::WriteAirfieldTheater(dir.str());
        rig = std::make_unique<testsupport::SceneRig>(dir.str(), testsupport::kAirfieldTerrain, kWidth, kHeight,
                                                      std::vector<std::string>{SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
        BenchCheck(rig->loaded(), "the airfield theater loads");
        const int32_t x = testsupport::kAirfieldX, y = testsupport::kAirfieldY - 40000, z = 6000;
        rig->SetEye(x, y, z, 0, -30);
        for (int32_t k = 0; k < kAircraft; ++k) {
            ShapeDrawObject o;
            o.shapeType = k % 3 == 0 ? 5 : 2;
            const int32_t row = k / 10, col = k % 10;
            o.y = y + 1500 + row * 1400;
            o.x = x + (col - 5) * (300 + row * 120);
            o.z = z + ((k * 37) % 9 - 4) * (60 + row * 20);
            o.heading = int16_t((k * 450) % 3600);
            o.roll = int16_t(((k * 13) % 7 - 3) * 100);
            o.size = 20;
            BenchCheck(rig->AddAircraft(o) >= 0, "an aircraft object");
        }
    }
    void Frame() {
        OutsideViewFrame f;
        f.now = 10000;
        f.renderFlags = kFlags;
        rig->Render(f);
    }
};

void SceneHwCheckFrame() {
    BenchCheck(g_SceneStats.blocksDrawn > 100, "the terrain to the horizon");
    BenchCheck(g_SceneStats.objectsDrawn >= kAircraft, "the aircraft in sight");
}

std::unique_ptr<gfx::GlDevice> g_SceneHwDevice;

void BM_SoftwareFrame(benchmark::State& state) {
    SceneHwBusy s(false);
    for (auto _ : state) {
        s.Frame();
        benchmark::DoNotOptimize(s.rig->pixels().data());
    }
    SceneHwCheckFrame();
    state.SetItemsProcessed(state.iterations());
}

void BM_HardwareFrame(benchmark::State& state) {
    SceneHwBusy s(true);
    gfx::GlDevice& device = *g_SceneHwDevice;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    for (auto _ : state) {
        device.BeginScene(0x5076c2);
        s.Frame();
        FlushD3DBatch();
        device.EndScene();
    }
    SceneHwCheckFrame();
    std::vector<uint32_t> rgb;
    device.ReadPixels(&rgb);
    BenchCheck(rgb[size_t(kWidth) * (kHeight - 10) + kWidth / 2] != 0x5076c2u, "the ground drawn");
    FreeD3DBatch();
    SetD3DBatchDevice(nullptr);
    g_Hardware3D = 0;
    FreeAllShapes();
    state.SetItemsProcessed(state.iterations());
}

void BM_MemsetFrame(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight);
    uint8_t v = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), v++, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
    BenchCheck(pixels[pixels.size() / 2] == uint8_t(v - 1), "the frame filled");
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::unique_ptr<WxUi> ui;
    if (std::getenv("DISPLAY") && *std::getenv("DISPLAY")) {
        ui = std::make_unique<WxUi>();
        if (ui->IsReady()) g_SceneHwDevice = gfx::GlDevice::Open(nullptr, kWidth, kHeight);
    }
    benchmark::RegisterBenchmark("BM_SoftwareFrame", BM_SoftwareFrame)->Unit(benchmark::kMicrosecond);
    if (g_SceneHwDevice) {
        std::printf("hardware frame on %s\n", g_SceneHwDevice->RendererName().c_str());
        benchmark::RegisterBenchmark("BM_HardwareFrame", BM_HardwareFrame)->Unit(benchmark::kMicrosecond);
    } else {
        std::printf("no OpenGL context (no display): the hardware frame is not measured\n");
    }
    benchmark::RegisterBenchmark("BM_MemsetFrame", BM_MemsetFrame)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_SceneHwDevice.reset();
    return 0;
}
