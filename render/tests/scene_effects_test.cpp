// Sprite animations, scale tables, sprite effects and smoke emitters.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/game_random.h"
#include "render/smoke_emitters.h"
#include "render/sprite_animations.h"
#include "render/view_setup.h"
#include "render/tests/effect_world_fixture.h"
#include "render/visual_effects.h"
#include "testsupport/anm_writer.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_files.h"

namespace {

// A frame atlas of `frames` frames of w x w in one row; frame n filled with colour n + 1.
testsupport::AnmFile EffectsTestAnm(int16_t w, int16_t frames, int16_t duration) {
    testsupport::AnmFile f;
    f.atlasWidth = int16_t(w * frames);
    f.atlasHeight = w;
    f.frameWidth = f.frameHeight = w;
    f.duration = duration;
    f.atlas.resize(size_t(f.atlasWidth) * size_t(w));
    for (int32_t r = 0; r < w; ++r)
        for (int32_t c = 0; c < f.atlasWidth; ++c) f.atlas[size_t(r * f.atlasWidth + c)] = uint8_t(c / w + 1);
    return f;
}

// The effects' world terrain, a support folder and a 64 x 64 view.
class EffectsTest : public EffectWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EffectWorldTest::SetUp());
        ClearAnimations();
        ClearGroundSmoke();
        ClearSmokeEmitters();
        ClearErrorState();
        SetRenderViewport(0, 0, 64, 64, 64, 64, pixels.data(), 1);
    }
    void TearDown() override {
        ClearAnimations();
        EffectWorldTest::TearDown();
    }
    void LoadSlot(int32_t slot, const testsupport::AnmFile& f) {
        const std::string bytes = testsupport::BuildAnm(f);
        ASSERT_EQ(LoadAnimationBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), slot, "t.anm"), 1);
    }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 64, 0);
};

TEST(ScaleTable, TheFileOfWidth16) {
    const std::vector<uint8_t> b = BuildScaleTableBytes(16);
    ASSERT_EQ(b.size(), 534u);
    EXPECT_EQ(b[6], 15);  // row 1: min(15, 16 + 0.5)
    // Row 16 starts after rows 1..15 (120 bytes): 1, 2, ..., 15, 15.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(b[6 + 120 + size_t(i)], std::min(i + 1, 15)) << i;
    EXPECT_EQ(BuildScaleTableBytes(64).size(), 6u + 400u * 401u / 2u);
    ScaleTable t;
    EXPECT_TRUE(ReadScaleTable(b.data(), b.size(), 16, &t));
    std::vector<uint8_t> bad = b;
    bad[6] = 16;  // a column outside the frame
    EXPECT_FALSE(ReadScaleTable(bad.data(), bad.size(), 16, &t));
}

TEST_F(EffectsTest, TwentyFramesInFortyFiveTicks) {
    LoadSlot(0, EffectsTestAnm(16, 20, 45));
    const int32_t h = StartAnimation(0, 0, false, 100);
    ASSERT_GE(h, 0);
    const AnimationInstance& in = *GetAnimationInstance(h & 0xFF);
    EXPECT_EQ(in.ticksPerFrame, 2);
    // Drawn every tick it ends at its 20th frame advance, before its end tick 145.
    uint32_t ended = 0;
    for (uint32_t t = 100; t <= 145 && !ended; ++t) {
        DrawAnimationFrame(h, 32, 32, 16, 16, 0, 0, 64, 64, g_ViewContext, t);
        if (in.endTick == 0) ended = t;
    }
    EXPECT_GE(ended, 139u);
    EXPECT_LE(ended, 142u);
}

TEST_F(EffectsTest, AHandleOfARestartedInstanceDrawsNothing) {
    LoadSlot(0, EffectsTestAnm(16, 4, 8));
    const int32_t first = StartAnimation(0, 0, false, 100);
    // Reserved for 30 ticks after its end, then taken again with a new generation.
    EXPECT_NE(StartAnimation(0, 0, false, 120) & 0xFF, first & 0xFF);
    ClearAnimations();
    LoadSlot(0, EffectsTestAnm(16, 4, 8));
    const int32_t a = StartAnimation(0, 0, false, 100);
    const int32_t b = StartAnimation(0, 0, false, 200);
    ASSERT_EQ(a & 0xFF, b & 0xFF);
    EXPECT_NE(a >> 8, b >> 8);
    DrawAnimationFrame(a, 32, 32, 16, 16, 0, 0, 64, 64, g_ViewContext, 201);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0), 64 * 64);
    DrawAnimationFrame(b, 32, 32, 16, 16, 0, 0, 64, 64, g_ViewContext, 201);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 1), 16 * 16);
}

TEST_F(EffectsTest, AFileWhoseDataIsNotTheAtlasIsRefusedAndTheOthersLoad) {
    testsupport::AnmFile bad = EffectsTestAnm(64, 4, 60);
    bad.dataSizeOverride = 64 * 64;  // a quarter of the 256 x 64 atlas
    dir.Write("exp1_64.anm", testsupport::BuildAnm(bad));
    for (const char* name : {"exp2_64.anm", "smoke64.anm", "ack64.anm", "wake64.anm", "splash64.anm"})
        dir.Write(name, testsupport::BuildAnm(EffectsTestAnm(64, 4, 60)));
    for (const char* name : {"exp1_16.anm", "exp2_16.anm", "smoke16.anm"})
        dir.Write(name, testsupport::BuildAnm(EffectsTestAnm(16, 4, 60)));
    EXPECT_EQ(LoadEffectAnimations(), 8);
    EXPECT_EQ(g_StartupStatus, kStatusFatal);
    EXPECT_EQ(g_StartupMessageId, kAnimationLoadMessage);
    EXPECT_NE(GetAnimationDef(0)->version, kAnimationVersion);  // left out
    EXPECT_EQ(GetAnimationDef(6)->version, kAnimationVersion);
    EXPECT_EQ(GetAnimationDef(2)->larger, nullptr);  // no link to the refused one
    EXPECT_EQ(StartAnimation(0, 0, false, 100), -1);
    EXPECT_GE(StartAnimation(6, 0, false, 100), 0);
}

TEST_F(EffectsTest, TheHundredAndFirstEffectReplacesTheFirst) {
    for (int32_t i = 0; i < kSpriteEffectCount; ++i) SpawnEffectAnimation(100 + i, 100, 10, 20, 0, 90, 50);
    SpriteEffect& first = GetSpriteEffects()[0];
    DynamicObject* old = first.object;
    ASSERT_NE(old, nullptr);
    SpawnEffectAnimation(900, 900, 10, 20, 0, 90, 60);
    EXPECT_EQ(GetSpriteEffectCursor(), 1);
    EXPECT_EQ(old->flags & DYN_FREE_ME, DYN_FREE_ME);
    EXPECT_EQ(old->data, nullptr);
    EXPECT_EQ(first.drift.x, 900 * 16);
    EXPECT_NE(first.object, old);
}

TEST_F(EffectsTest, AGrowingEffectOfAShortLifeDoesNotDivideByZero) {
    LoadSlot(4, EffectsTestAnm(16, 4, 60));
    for (int32_t duration : {0, 1, 3}) {
        ResetEffectEntries();
        SpawnEffectAnimation(10, 10, 0, 20, 4, duration, 100);
        SpriteEffect& e = GetSpriteEffects()[0];
        EXPECT_EQ(e.drift.endTime, 104u) << duration;
        EXPECT_EQ(ParticleSize(e, 10, 101), 10) << duration;  // a quarter of 4 ticks: one tick
    }
    // A particle drawn at one third of its full size five ticks after a type-0 start.
    SpawnEffectAnimation(10, 10, 0, 20, 0, 90, 100);
    EXPECT_EQ(ParticleSize(GetSpriteEffects()[1], 30, 105), 10);
}

TEST_F(EffectsTest, AGroundBurstShowsWithin3000CoarseUnits) {
    struct Case {
        int32_t dx;
        bool shown;
    } cases[] = {{2999, true}, {3000, false}, {-2999, true}, {-3000, false}};
    for (const Case& c : cases) {
        ResetEffectEntries();
        ClearGroundSmoke();
        g_EffectsFrame.aircraftX = 5000, g_EffectsFrame.aircraftY = 5000;
        AddGroundBurst(5000 + c.dx, 5000, 0, 0, 10, 100);
        EXPECT_EQ(GetSpriteEffectCursor() == 1, c.shown) << c.dx;
        EXPECT_EQ(GetGroundSmoke()[0].end, 100u + 600u) << c.dx;  // the smoke source starts anyway
    }
}

TEST_F(EffectsTest, ValuesFromTheNetworkAreBounded) {
    g_EffectsFrame.aircraftX = g_EffectsFrame.aircraftY = 0;
    AddGroundBurst(INT_MAX, INT_MIN, 0, 0, INT_MAX, 100);
    EXPECT_EQ(GetGroundSmoke()[0].end, 100u + uint32_t(kGroundBurstMaxSeconds) * 60u);
    EXPECT_EQ(GetGroundSmoke()[0].x, kEffectCoarseLimit);
    SpawnEffectAnimation(INT_MAX, INT_MIN, INT_MAX, INT_MAX, 0, INT_MAX, 100);
    const SpriteEffect& e = GetSpriteEffects()[0];
    EXPECT_EQ(e.drift.x, kEffectCoarseLimit * 16);
    EXPECT_EQ(e.drift.y, -kEffectCoarseLimit * 16);
    EXPECT_EQ(e.size, kEffectMaxSize);
    EXPECT_EQ(e.drift.endTime, 100u + uint32_t(kEffectMaxDuration));
    const int32_t block[5] = {1, 2, 3, 0, 0};
    ASSERT_EQ(AddSmokeEmitter(block, INT_MAX, 100, INT_MAX), 1);
    EXPECT_EQ(GetSmokeEmitters()[0].end, 100u + uint32_t(kSmokeEmitterMaxDuration));
    EXPECT_EQ(GetSmokeEmitters()[0].size, kSmokeEmitterMaxSize);
    for (int32_t i = 0; i < kTimedRestoreCapacity; ++i) EXPECT_TRUE(AddTimedRestore(uint32_t(i), 7));
    EXPECT_FALSE(AddTimedRestore(5, 7));
    ClearTimedRestores();
}

TEST_F(EffectsTest, TheThirteenthEmitterReplacesTheEarliest) {
    const int32_t block[5] = {};
    // The earliest (tick 10) ends last.
    ASSERT_EQ(AddSmokeEmitter(block, 40, 10, 9000), 1);
    for (uint32_t i = 1; i < 12; ++i) ASSERT_EQ(AddSmokeEmitter(block, 40, 10 + i, 100), 1);
    EXPECT_EQ(GetSmokeEmitterCount(), 12);
    ASSERT_EQ(AddSmokeEmitter(block, 77, 500, 100), 1);
    EXPECT_EQ(GetSmokeEmitterCount(), 12);
    EXPECT_EQ(GetSmokeEmitters()[0].start, 500u);
    EXPECT_EQ(GetSmokeEmitters()[0].size, 77);
}

TEST_F(EffectsTest, EmittersPuffOnTheirFirstStepAndEveryEleventh) {
    LoadSlot(4, EffectsTestAnm(16, 4, 60));
    const int32_t block[5] = {10, 10, 0, 0, 0};
    AddSmokeEmitter(block, 40, 100, 30);
    int32_t puffs = 0;
    for (uint32_t t = 100; t < 140; ++t) {
        const int32_t before = GetSpriteEffectCursor();
        UpdateSmokeEmitters(t, 0x100);
        puffs += GetSpriteEffectCursor() != before;
    }
    EXPECT_EQ(puffs, 3);  // ticks 100, 111 and 122; freed without a puff at 130
    EXPECT_EQ(GetSmokeEmitterCount(), 0);
    // Without the effects flag emitters count down and expire but release nothing.
    AddSmokeEmitter(block, 40, 200, 30);
    const int32_t before = GetSpriteEffectCursor();
    for (uint32_t t = 200; t < 240; ++t) UpdateSmokeEmitters(t, 0);
    EXPECT_EQ(GetSpriteEffectCursor(), before);
    EXPECT_EQ(GetSmokeEmitterCount(), 0);
}

TEST_F(EffectsTest, AnimationsAndEmittersStartInTheFirstTicks) {
    LoadSlot(4, EffectsTestAnm(16, 4, 60));
    EXPECT_GE(StartAnimation(4, 0, true, 5), 0);  // no instance is reserved before its first use
    const int32_t block[5] = {};
    ASSERT_EQ(AddSmokeEmitter(block, 40, 0, 100), 1);
    ASSERT_EQ(AddSmokeEmitter(block, 40, 0, 100), 1);
    EXPECT_EQ(GetSmokeEmitterCount(), 2);
    // Neither slot reads as free: a third takes a third slot.
    ASSERT_EQ(AddSmokeEmitter(block, 40, 3, 100), 1);
    EXPECT_NE(GetSmokeEmitters()[2].start, 0u);
    EXPECT_NE(GetSmokeEmitters()[0].start, GetSmokeEmitters()[2].start);
}

TEST_F(EffectsTest, RestoresComeBackAfterTheirTick) {
    AddTimedRestore(50, 3);
    AddTimedRestore(40, 4);
    ExpireTimedFlags(50);
    EXPECT_EQ(TimedRestoreCount(), 1);  // the entry of tick 50 stays until the next tick
    ExpireTimedFlags(51);
    EXPECT_EQ(TimedRestoreCount(), 0);
}

}  // namespace

#include "render/camera.h"
#include "render/debris.h"
#include "render/object_shapes.h"
#include "render/view_setup.h"
#include "sim/model/player_slots.h"
#include "testsupport/bsf_writer.h"

namespace {

TEST_F(EffectsTest, SixtyFacesThrowNinetyEightPieces) {
    // A shape level of 60 small triangles.
    ShapeLevel level;
    std::vector<int16_t> idx(180);
    level.faces.resize(60);
    for (int16_t f = 0; f < 60; ++f) {
        level.points.push_back({f * 10, 0, 0, 0, 0});
        level.points.push_back({f * 10 + 5, 0, 0, 0, 0});
        level.points.push_back({f * 10, 5, 0, 0, 0});
    }
    for (int16_t i = 0; i < 180; ++i) idx[size_t(i)] = i;
    for (int16_t f = 0; f < 60; ++f) {
        level.faces[size_t(f)].indices = &idx[size_t(f * 3)];
        level.faces[size_t(f)].count = 3;
        level.faces[size_t(f)].fillColour = (0x30 + f) << 16;
    }
    level.pointCount = int16_t(level.points.size());
    level.faceCount = 60;
    ResetDebris();
    ThrowShapeDebris(level, 1000, 1000, 100, 50);
    EXPECT_EQ(GetDebrisCursor(), 98);
    int32_t alive = 0;
    for (const DebrisPiece& p : GetDebris()) alive += p.flags & 1;
    EXPECT_EQ(alive, 98);
    EXPECT_EQ(GetDebris()[0].spread, 40);  // a shape's faces spread at least 40
    // Two pieces a face, each in its own face's colour, from the face's centre.
    EXPECT_EQ(GetDebris()[97].colour, (0x30 + 48) << 16);
    EXPECT_EQ(GetDebris()[96].x, 1000 + 480 + 1);
    // Three more: the 101st piece takes the first entry again.
    for (int k = 0; k < 3; ++k) AddDebrisBurst(0, 0, 100, 0, 0, 0, 60, 10, 0, 60);
    EXPECT_EQ(GetDebrisCursor(), 1);
    ResetDebris();
}

// A player slot's plane lost: the pieces come from the level of its aircraft's shape that
// the effects' reference point sees it at, in that level's colours, thrown from the slot.
TEST_F(EffectsTest, ALostPlaneThrowsPiecesOfTheLevelItIsSeenAt) {
    g_Hardware3D = 0;
    FreeAllShapes();
    ClearShapeTable();
    // Type 2 (file 1003): a near level of three faces in colour 0x30 out to 3000, a far
    // level of one face in 0x50 out to 20000.
    testsupport::BsfShape shape;
    shape.distances = {3000, 20000};
    shape.parts = {testsupport::BsfTriangles(3, 0x30), testsupport::BsfTriangles(1, 0x50)};
    dir.Write("1003.bsf", testsupport::BsfFile(shape, 1003));
    ResetPlayerSlots();
    PlayerSlot& slot = g_PlayerSlots[5];
    slot.type = 2;
    slot.x = 50000, slot.y = 60000, slot.z = 4000;
    struct Case {
        int32_t away;  // the reference point's distance from the slot along x
        int pieces, colour;
    } cases[] = {{1000, 6, 0x30}, {2999, 6, 0x30}, {3000, 2, 0x50}, {19999, 2, 0x50}, {20000, 0, 0}, {90000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        ResetDebris();
        g_Camera.effectRefPoint[0][0] = slot.x - c.away;
        g_Camera.effectRefPoint[0][1] = slot.y;
        g_Camera.effectRefPoint[0][2] = slot.z;
        EXPECT_EQ(AddHitDebris(5, 100), c.pieces > 0);
        EXPECT_EQ(GetDebrisCursor(), c.pieces);
        for (int i = 0; i < c.pieces; ++i) {
            const DebrisPiece& p = GetDebris()[size_t(i)];
            EXPECT_TRUE(p.flags & 1);
            EXPECT_EQ(p.colour, c.colour << 16);
            EXPECT_LT(std::abs(p.x - slot.x) + std::abs(p.y - slot.y) + std::abs(p.z - slot.z), 400) << i;
        }
    }
    // No shape for the type, or no slot: nothing.
    ResetDebris();
    g_Camera.effectRefPoint[0][0] = slot.x;
    slot.type = 12;
    EXPECT_FALSE(AddHitDebris(5, 100));
    EXPECT_FALSE(AddHitDebris(-1, 100));
    EXPECT_FALSE(AddHitDebris(kPlayerSlotMax, 100));
    EXPECT_EQ(GetDebrisCursor(), 0);
    ResetPlayerSlots();
    ResetDebris();
    g_Camera = CameraOutputs{};
    FreeAllShapes();
}

TEST_F(EffectsTest, APieceOnTheGroundGoesAtItsSecondUpdate) {
    ResetDebris();
    AddDebrisBurst(0, 0, 0, 0, 0, 0, 60, 10, 0, 100);
    DebrisPiece& p = GetDebris()[0];
    p.vz = 0;  // the throw's random share taken out
    EXPECT_TRUE(UpdateDebris(p, 101));   // lands: its end tick becomes now, it lies still
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(p.timeScale, 0);
    EXPECT_FALSE(UpdateDebris(p, 102));  // and it is gone
    ResetDebris();
}

}  // namespace
