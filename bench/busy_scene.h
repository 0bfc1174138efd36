// The busy scene of the scene benchmarks: the generated airfield theater from an eye 6000
// up looking to the horizon, a swarm of 80 aircraft ahead (8 rows of 10, 1500 to 12000
// units away, spread across the view) and 40 effects among them (sprite effects in
// software, billboards in hardware). The rig is made for the renderer in use (g_Hardware3D
// when it is made).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_check.h"
#include "render/scene_view.h"
#include "render/visual_effects.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

constexpr int32_t kBusyAircraft = 80, kBusyEffects = 40;
constexpr uint32_t kBusyFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000 | 0x4000;
constexpr uint32_t kBusyNow = 10000;

struct BusyScene {
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::SceneRig> rig;
    BusyScene(int32_t width, int32_t height) {
        testsupport::WriteAirfieldTheater(dir.str());
        rig = std::make_unique<testsupport::SceneRig>(dir.str(), testsupport::kAirfieldTerrain, width, height,
                                                      std::vector<std::string>{SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR});
        BenchCheck(rig->loaded(), "the airfield theater loads");
        const int32_t x = testsupport::kAirfieldX, y = testsupport::kAirfieldY - 40000, z = 6000;
        rig->SetEye(x, y, z, 0, -30);
        for (int32_t k = 0; k < kBusyAircraft; ++k) {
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
        for (int32_t k = 0; k < kBusyEffects; ++k)
            SpawnEffectAnimation((x + ((k * 53) % 21 - 10) * 400) >> 4, (y + 2000 + (k % 8) * 1200) >> 4,
                                 (z + ((k * 29) % 7 - 3) * 150) >> 4, 40 + (k % 5) * 10, k % 2 ? 0 : 3, 6000,
                                 kBusyNow - 5);
    }
    void Frame() {
        OutsideViewFrame f;
        f.now = kBusyNow;
        f.renderFlags = kBusyFlags;
        rig->Render(f);
    }
    // What every frame must have drawn: the terrain to the horizon, the aircraft and effects.
    static void CheckFrame() {
        BenchCheck(g_SceneStats.blocksDrawn > 100, "the terrain to the horizon");
        BenchCheck(g_SceneStats.objectsDrawn >= kBusyAircraft + kBusyEffects / 2, "the aircraft and effects in sight");
    }
};
