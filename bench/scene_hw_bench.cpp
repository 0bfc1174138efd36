// The busy scene of scene_bench (busy_scene.h: the airfield theater to the horizon, 80
// aircraft and 40 effects in sight) drawn by both renderers in the same run, at 640 x 480
// (the hardware renderer's display mode): the software frame into the 8-bit surface, the
// hardware frame through the vertex batch on the OpenGL device (with the sky, ground mesh
// and effect textures) including the wait for the driver to finish, and memset of the
// frame as the reference. Each run checks what the frame drew and aborts otherwise. Without
// an OpenGL context (no display) the hardware frame is not registered, and says so.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/busy_scene.h"
#include "platform/gfx/gl_device.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/object_shapes.h"
#include "render/hw_sky.h"
#include "render/hw_textures.h"
#include "render/palette_effects.h"
#include "render/view_setup.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// The busy scene for the renderer in use: shapes and blocks are loaded for that renderer,
// and its effects are sprite effects or billboards.
struct SceneHwBusy {
    std::unique_ptr<BusyScene> scene;
    explicit SceneHwBusy(bool hardware) {
        const std::vector<uint8_t> rgb = testsupport::ScenePaletteRgb();
        g_ScreenPalette.count = 256;
        for (size_t i = 0; i < 256; ++i)
            for (size_t k = 0; k < 3; ++k) g_ScreenPalette.rgb[i][k] = rgb[i * 3 + k];
        g_Hardware3D = hardware ? 1 : 0;
        FreeAllShapes();
        scene = std::make_unique<BusyScene>(kWidth, kHeight);
    }
    void Frame() { scene->Frame(); }
};

std::unique_ptr<gfx::GlDevice> g_SceneHwDevice;

void BM_SoftwareFrame(benchmark::State& state) {
    SceneHwBusy s(false);
    for (auto _ : state) {
        s.Frame();
        benchmark::DoNotOptimize(s.scene->rig->pixels().data());
    }
    BusyScene::CheckFrame();
    state.SetItemsProcessed(state.iterations());
}

void BM_HardwareFrame(benchmark::State& state) {
    SceneHwBusy s(true);
    gfx::GlDevice& device = *g_SceneHwDevice;
    FreeD3DBatch();
    SetD3DBatchDevice(&device);
    // The sky, ground and effect textures as the program has them.
    CTextureManager textures;
    BenchCheck(textures.Init(&device, true, true) == 0, "the texture manager");
    for (int32_t id = 100; id <= 115; ++id)
        if (id != 114)
            BenchCheck(textures.LoadTexture(std::string(SKYREN_EFFECTS_DIR) + "/" + std::to_string(id) + ".bmp", id, 0) == 1,
                       "a texture");
    g_HwMesh = HwTerrainMesh{};
    for (auto _ : state) {
        device.BeginScene(0x5076c2);
        s.Frame();
        FlushD3DBatch();
        device.EndScene();
    }
    BusyScene::CheckFrame();
    std::vector<uint32_t> rgb;
    device.ReadPixels(&rgb);
    BenchCheck(rgb[size_t(kWidth) * (kHeight - 10) + kWidth / 2] != 0x5076c2u, "the ground drawn");
    textures.Release();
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
