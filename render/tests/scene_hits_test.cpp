// Falling bombs drawn as kind-8 objects from their release to their end, and the effects of
// a hit on a ground object (blast, smoke, pieces), over the generated airfield theater.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/debris.h"
#include "render/scene_view.h"
#include "render/smoke_emitters.h"
#include "render/visual_effects.h"
#include "sim/weapons/weapons.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

constexpr uint32_t kHitsFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;
// The second of the three hangars of the airfield theater (fields 0..224, runway 225).
constexpr int32_t kHangarId = 227;

class SceneHitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::WriteAirfieldTheater(dir.str());
        for (BombRecord& b : g_bombs) b = BombRecord{};
    }
    void TearDown() override {
        for (BombRecord& b : g_bombs) b = BombRecord{};
        ClearSmokeEmitters();
        ResetDebris();
    }
    // A bomb falling east at the eye's height 1500 units north of the eye.
    static BombRecord& Bomb(int i, uint32_t now) {
        BombRecord& b = g_bombs[size_t(i)];
        b.kind = 0x12;
        b.explodeTick = int32_t(now + 300);
        b.releaseTick = 0;
        b.x = kAirfieldX;
        b.y = kAirfieldY - 1500;
        b.z = 600;
        b.vx = 1000;
        b.vz = -400;
        return b;
    }
    OutsideViewFrame Frame(uint32_t now) {
        OutsideViewFrame f;
        f.now = now;
        f.renderFlags = kHitsFlags;
        return f;
    }
    testsupport::TempDir dir;
    const std::vector<std::string> folders = {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR};
};

TEST_F(SceneHitsTest, AFallingBombIsDrawnFromItsReleaseToItsEnd) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    ASSERT_TRUE(rig.loaded());
    rig.SetEye(kAirfieldX, kAirfieldY - 3000, 600, 0, 0);
    const uint32_t now = 1000;
    BombRecord& held = Bomb(3, now);
    held.releaseTick = int32_t(now + 50);  // still on its aircraft
    rig.Render(Frame(now));
    EXPECT_EQ(g_SceneStats.bombsDrawn, 0);
    EXPECT_EQ(DrawnBombCount(), 0);
    const std::vector<uint8_t> without = rig.pixels();
    held.releaseTick = 0;  // released
    rig.Render(Frame(now + 1));
    EXPECT_EQ(g_SceneStats.bombsDrawn, 1);
    EXPECT_EQ(DrawnBombCount(), 1);
    EXPECT_TRUE(held.kind & 0x20) << "the bomb is marked as drawn";
    EXPECT_NE(rig.pixels(), without);
    // Drawn once however many frames pass.
    rig.Render(Frame(now + 2));
    EXPECT_EQ(g_SceneStats.bombsDrawn, 1);
    EXPECT_EQ(DrawnBombCount(), 1);
    // It explodes: the next frame no longer draws it, and a new bomb in its record gets an
    // object of its own.
    held.explodeTick = 0;
    rig.Render(Frame(now + 3));
    EXPECT_EQ(g_SceneStats.bombsDrawn, 0);
    EXPECT_EQ(DrawnBombCount(), 0);
    Bomb(3, now + 4);
    rig.Render(Frame(now + 4));
    EXPECT_EQ(g_SceneStats.bombsDrawn, 1);
    EXPECT_EQ(DrawnBombCount(), 1);
}

TEST_F(SceneHitsTest, EveryFallingBombOfTheTableIsDrawn) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    rig.SetEye(kAirfieldX, kAirfieldY - 3000, 600, 0, 0);
    const uint32_t now = 2000;
    for (int i = 0; i < kBombRecords; ++i) {
        BombRecord& b = Bomb(i, now);
        b.x += (i % 10 - 5) * 60;
        b.z += (i / 10) * 40;
    }
    rig.Render(Frame(now));
    EXPECT_EQ(DrawnBombCount(), kBombRecords);
    EXPECT_EQ(g_SceneStats.bombsDrawn, kBombRecords);
}

TEST(SceneBombs, ABombPointsAlongItsPath) {
    const struct {
        int32_t vx, vy, vz;
        int16_t heading;
        int16_t wantHeading, wantPitch;
    } cases[] = {
        {1000, 0, 0, 0, 0, 0},          {0, 1000, -1000, 0, 900, -450}, {-1000, 0, 0, 0, 1800, 0},
        {0, -500, 0, 0, 2700, 0},       {0, 0, -500, 1234, 1234, -900},
    };
    for (const auto& c : cases) {
        BombRecord b{};
        b.vx = c.vx, b.vy = c.vy, b.vz = c.vz;
        b.heading = c.heading;
        int16_t h = -1, p = -1;
        BombPathAttitude(b, &h, &p);
        EXPECT_EQ(h, c.wantHeading) << c.vx << " " << c.vy << " " << c.vz;
        EXPECT_EQ(p, c.wantPitch) << c.vx << " " << c.vy << " " << c.vz;
    }
}

TEST_F(SceneHitsTest, AHitOnAHangarThrowsABlastSmokeAndPieces) {
    testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, 320, 240, folders);
    rig.SetEye(kAirfieldX + 3400, kAirfieldY - 5000, 500, 0, -50);
    const uint32_t now = 3000;
    ClearSmokeEmitters();
    ResetDebris();
    auto live = [now] {
        return std::count_if(GetSpriteEffects().begin(), GetSpriteEffects().end(),
                             [now](const SpriteEffect& e) { return e.object && e.drift.endTime > now; });
    };
    const auto before = live();
    EXPECT_TRUE(SpawnObjectHitEffects(kHangarId, now));
    EXPECT_EQ(live(), before + 1) << "the blast";
    EXPECT_EQ(GetSmokeEmitterCount(), 1);
    const auto pieces = std::count_if(GetDebris().begin(), GetDebris().end(), [](const DebrisPiece& p) { return p.flags & 1; });
    EXPECT_GE(pieces, 10);
    // The frame shows them.
    OutsideViewFrame f = Frame(now + 10);
    UpdateSmokeEmitters(now + 10, kHitsFlags);
    rig.Render(f);
    EXPECT_GT(g_SceneStats.objectsDrawn, 5);
    // An object that is not in the terrain, and one too far from the eye to be drawn, show
    // nothing.
    EXPECT_FALSE(SpawnObjectHitEffects(100000, now));
    rig.SetEye(kAirfieldX + 3400, kAirfieldY - 400000, 500, 0, 0);
    EXPECT_FALSE(SpawnObjectHitEffects(kHangarId, now));
    EXPECT_EQ(GetSmokeEmitterCount(), 1);
}

}  // namespace
