// Shapes: loading the generated shape set (five object shapes with their texture sheets,
// three terrain blocks) beside reading the same files' bytes; and drawing 81 aircraft
// (fighters and bombers in a 9 x 9 block, textured, at several distances) into one
// 640 x 480 frame beside clearing that frame. Every run checks what it did and aborts when
// a shape is missing, an aircraft was not drawn or the frame stayed empty.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "world/world_files.h"
#include "render/block_cache.h"
#include "render/camera.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/pipeline.h"
#include "render/shape_textures.h"
#include "render/view_setup.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "shapes_bench: %s\n", what);
        std::abort();
    }
}

const std::string kFolder = SKYREN_SHAPES_DIR;
const char* const kFiles[] = {"1003.bsf", "1006.bsf", "1011.bsf", "1031.bsf", "1032.bsf", "10001.bsf",
                              "10002.bsf", "10494.bsf", "INSIG_US.DIB", "INSIG_UK.DIB"};
constexpr int32_t kObjectTypes[] = {2, 5, 10, 30, 31};
constexpr int32_t kBlocks[] = {1, 2, 494};

void UseFolder() {
    SetWorldFileOpener([](const std::string& name, const char* mode) {
        return std::fopen((kFolder + "/" + name).c_str(), mode);
    });
}

void LoadShapeSet() {
    FreeAllShapes();
    FreeAllTextures();
    InitTextureCache();
    FlushBlockShapeCache();
    for (int32_t t : kObjectTypes) Check(LoadObjectShape(t) != nullptr, "an object shape did not load");
    Check(g_ObjectShapes[2]->textureSlot >= 0 && g_ObjectShapes[5]->textureSlot >= 0, "a texture sheet did not load");
    Check(g_ObjectShapes[2]->levels.size() == 2 && g_ObjectShapes[2]->levels[0]->faceCount > 20,
          "the fighter lost faces");
    for (int32_t n : kBlocks) {
        BlockShape* b = nullptr;
        Check(LoadBlockShape(n, &b) == 0 && b && b->parts[0]->faceCount > 0, "a terrain block did not load");
    }
}

void BM_LoadShapeSet(benchmark::State& state) {
    UseFolder();
    g_Hardware3D = 0;
    for (auto _ : state) {
        LoadShapeSet();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoadShapeSet)->Unit(benchmark::kMicrosecond);

// Reference: the bytes of the same files read whole.
void BM_ReadShapeSetBytes(benchmark::State& state) {
    std::vector<char> buffer(1 << 20);
    size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (const char* f : kFiles) {
            std::FILE* in = std::fopen((kFolder + "/" + f).c_str(), "rb");
            Check(in != nullptr, "a file of the shape set is missing");
            total += std::fread(buffer.data(), 1, buffer.size(), in);
            std::fclose(in);
        }
        benchmark::DoNotOptimize(total);
    }
    Check(total > 200000, "the shape set is too small");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}
BENCHMARK(BM_ReadShapeSetBytes)->Unit(benchmark::kMicrosecond);

struct Frame {
    static constexpr int32_t kWidth = 640, kHeight = 480;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kWidth) * kHeight, 0);
    std::vector<ShapeDrawObject> aircraft;
    Frame() {
        UseFolder();
        g_Hardware3D = 0;
        LoadShapeSet();
        SetRenderViewport(0, 0, kWidth, kHeight, kWidth, kHeight, pixels.data(), 1);
        g_Camera = CameraOutputs{};
        FixedMatrixIdentity(g_ViewContext.viewMatrix);
        for (int32_t& e : g_ViewContext.terrainEye) e = 0;
        g_ObjectDraw = DefaultObjectDrawSettings();
        // A 9 x 9 block of aircraft ahead, filling the view, alternately fighters and
        // bombers, each turned a little more.
        for (int32_t r = 0; r < 9; ++r)
            for (int32_t c = 0; c < 9; ++c) {
                ShapeDrawObject o;
                o.shapeType = int16_t((r + c) % 2 ? 10 : 2);
                o.x = 2600 + r * 150;
                o.y = (c - 4) * 580;
                o.z = (4 - r) * 420 - 200;
                o.heading = int16_t((r * 9 + c) * 40 % 3600);
                o.pitch = int16_t((c - 4) * 30);
                aircraft.push_back(o);
            }
    }
    void Draw() {
        std::memset(pixels.data(), 0x7B, pixels.size());
        int32_t drawn = 0, textured = 0;
        for (ShapeDrawObject& o : aircraft) {
            DrawShapeSoftware(o, g_ViewContext, 0x10000);
            drawn += g_LastObjectDraw.drawn;
            textured += g_LastObjectDraw.textured;
        }
        Check(drawn == 81, "an aircraft was not drawn");
        Check(textured > 40, "the textures were not drawn");
    }
};

void BM_Draw81Aircraft(benchmark::State& state) {
    Frame frame;
    for (auto _ : state) {
        frame.Draw();
        benchmark::ClobberMemory();
    }
    size_t covered = 0;
    for (uint8_t p : frame.pixels) covered += p != 0x7B;
    Check(covered > 20000, "the aircraft covered too little of the frame");
    state.counters["pixels"] = double(covered);
}
BENCHMARK(BM_Draw81Aircraft)->Unit(benchmark::kMicrosecond);

// Reference: clearing the same frame.
void BM_ClearFrame(benchmark::State& state) {
    std::vector<uint8_t> pixels(size_t(Frame::kWidth) * Frame::kHeight);
    for (auto _ : state) {
        std::memset(pixels.data(), 0x7B, pixels.size());
        benchmark::ClobberMemory();
    }
    Check(pixels.front() == 0x7B && pixels.back() == 0x7B, "memset");
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
