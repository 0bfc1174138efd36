// The billboard ring of the hardware renderer and the ground mesh, on the recording device.
#include "render/hw_billboards.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/hw_batch.h"
#include "render/hw_geometry.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/hw_sky.h"
#include "render/view_setup.h"
#include "render/tests/effect_world_fixture.h"
#include "render/visual_effects.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "testsupport/recording_device.h"

namespace {

// The effects' world terrain, the recording device and a 640 x 480 view looking along +x
// from the origin.
class HwBillboards : public EffectWorldTest {
protected:
    void SetUp() override {
        // Stops this SetUp if the base class failed fatally, since an ASSERT in the base's SetUp
        // would only leave that function.
        ASSERT_NO_FATAL_FAILURE(EffectWorldTest::SetUp());
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        g_Camera = CameraOutputs{};
        ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
        ctx.centreXF = 320, ctx.centreYF = 240, ctx.aspectF = 1, ctx.zoomF = 1;
        // The matrix is stored in rows of four floats; the three rows set below turn a world
        // offset into depth, left and up. Screen x falls as left grows, which is why points on the
        // left come out below 320.
        MatrixIdentity(ctx.viewMatrixF);
        float* v = ctx.viewMatrixF;
        v[0] = 1, v[1] = 0, v[2] = 0;   // depth along +x
        v[4] = 0, v[5] = 1, v[6] = 0;   // left along +y
        v[8] = 0, v[9] = 0, v[10] = 1;  // up
        for (int32_t& e : ctx.terrainEye) e = 0;
    }
    void TearDown() override {
        // The batch lets go of the device before the base class takes the world down, the reverse
        // of the order in SetUp.
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
        EffectWorldTest::TearDown();
    }
    // Billboards only go into the batch, so a test has to flush before it looks at device.draws.
    int32_t Flush() { return FlushD3DBatch(); }
    gfx::RecordingDevice device;
    ViewContext ctx;
};

// The ring has kBillboardCount entries and a spawn never fails for lack of room: it takes the
// oldest entry and gives up that entry's world object. The object is only flagged DYN_FREE_ME and
// stripped of its data, so it can still be read here after the entry has moved on.
TEST_F(HwBillboards, TheHundredAndFirstSpawnTakesTheFirstEntryAndLetsItsObjectGo) {
    const int32_t p[3] = {10, 20, 30};
    BillboardEffect* first = SpawnBillboardEffect(p, 107, 6, 600, 0, 0x43);
    ASSERT_NE(first, nullptr);
    // Kept apart from the entry, which is handed out again below.
    DynamicObject* object = first->object;
    EXPECT_EQ(object->appID, DYN_BILLBOARD);
    EXPECT_EQ(object->placement->x, 160);  // effect units times 16
    EXPECT_EQ(object->placement->z, 480);
    EXPECT_FLOAT_EQ(object->placement->radiusSquared, 28800.0f);
    EXPECT_FLOAT_EQ(first->record.first, 160.0f);
    // The first step is due at the spawn time plus the interval, 0 + 6.
    EXPECT_EQ(first->record.nextStep, 6u);
    EXPECT_EQ(first->record.stepLimit, 15);
    for (int i = 1; i < kBillboardCount; ++i) ASSERT_NE(SpawnBillboardEffect(p, 109, 1, 10, 0, 3), nullptr);
    // The index has wrapped, yet the first object is still unflagged: an entry is given up when it
    // is taken again, not when the ring becomes full.
    EXPECT_EQ(GetBillboardWriteIndex(), 0);
    EXPECT_EQ(object->flags & DYN_FREE_ME, 0u);
    BillboardEffect* again = SpawnBillboardEffect(p, 113, 1, 10, 0, 3);
    EXPECT_EQ(again, first);
    EXPECT_NE(object->flags & DYN_FREE_ME, 0u);
    EXPECT_EQ(object->data, nullptr);
    EXPECT_EQ(object->appID, 0);
}

// An entry owns its object only while record.active is set. Reuse must check that before it flags
// the object or clears its data.
TEST_F(HwBillboards, AnEndedEffectLeavesTheObjectTheWorldGaveToAnotherAlone) {
    // The world took the effect's object back after its last frame and handed it on; the
    // entry's reuse must not free it from under its new owner.
    const int32_t p[3] = {0, 0, 0};
    BillboardEffect* first = SpawnBillboardEffect(p, 109, 1, 10, 0, 3);
    ASSERT_NE(first, nullptr);
    DynamicObject* object = first->object;
    first->record.active = 0;  // as the world's update leaves an ended effect
    int marker = 0;
    // Data, appID and flags all get values that a wrong release would change, so each of the three
    // checks at the end can fail by itself.
    object->data = &marker;    // the object now carries something else
    object->appID = DYN_DRIFT;
    object->flags = 0;
    for (int i = 1; i < kBillboardCount; ++i) SpawnBillboardEffect(p, 109, 1, 10, 0, 3);
    ASSERT_EQ(SpawnBillboardEffect(p, 109, 1, 10, 0, 3), first);
    EXPECT_EQ(object->data, &marker);
    EXPECT_EQ(object->appID, DYN_DRIFT);
    EXPECT_EQ(object->flags & DYN_FREE_ME, 0u);
}

TEST_F(HwBillboards, FramesShowGridCellsTheWholeTextureOrAQuarter) {
    struct Case {
        int32_t frame;
        BillboardCell cell;
    };
    // Frames 0 to 15 are cells of a 4 x 4 grid, drawn in by 0.01 on each side: frame 5 is column
    // 1, row 1, so 0.25 to 0.5 becomes 0.26 to 0.49. Frame 16 is the whole texture with the same
    // margin. From 17 on a frame is a quarter without margin, 17 at the top left and 20 at the
    // bottom right.
    const Case cases[] = {
        {0, {0.01f, 0.01f, 0.24f, 0.24f}},   {5, {0.26f, 0.26f, 0.49f, 0.49f}},
        {15, {0.76f, 0.76f, 0.99f, 0.99f}},  {16, {0.01f, 0.01f, 0.99f, 0.99f}},
        {17, {0.0f, 0.0f, 0.5f, 0.5f}},      {20, {0.5f, 0.5f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        const BillboardCell b = BillboardFrameCell(c.frame);
        EXPECT_NEAR(b.left, c.cell.left, 1e-6) << c.frame;
        EXPECT_NEAR(b.top, c.cell.top, 1e-6) << c.frame;
        EXPECT_NEAR(b.right, c.cell.right, 1e-6) << c.frame;
        EXPECT_NEAR(b.bottom, c.cell.bottom, 1e-6) << c.frame;
    }
}

TEST_F(HwBillboards, ABillboardAtOrBehindTheEyeIsNotDrawn) {
    // Depth 0 is the border case: projection divides by depth, so it has to be refused along with
    // negative values.
    for (const int32_t depth : {0, -100}) {
        const int32_t p[3] = {depth, 0, 0};
        BillboardEffect* e = SpawnBillboardEffect(p, 107, 6, 600, 0, 0x43);
        ASSERT_NE(e, nullptr);
        // Any value but -1 will do; it proves that the projection itself marks the effect as off
        // screen.
        e->screenX = e->screenY = 5;
        EXPECT_EQ(ProjectLightPoint(ctx, *e), 0) << depth;
        EXPECT_EQ(e->screenX, -1) << depth;
        EXPECT_EQ(e->screenY, -1) << depth;
    }
    Flush();
    EXPECT_TRUE(device.draws.empty());
}

TEST_F(HwBillboards, AProjectedBillboardIsASquareFacingTheViewer) {
    // 6400 ahead (effect units 400), 1600 to the left, size 800: half side 800 * 320 / 6400.
    const int32_t p[3] = {400, 100, 0};
    BillboardEffect* e = SpawnBillboardEffect(p, 107, 6, 800, 0, 0x43);
    ASSERT_NE(e, nullptr);
    // Frame 16 shows the whole texture, which gives the 0.01 and 0.99 expected below.
    e->record.steps = 16;
    ASSERT_EQ(ProjectLightPoint(ctx, *e), 1);
    // 320 - 1600 / 6400 * 320 = 240 is the centre of the square. With the half side of 40 its
    // corners are at 200 and 280, both across and down.
    EXPECT_FLOAT_EQ(e->screenX, 320 - 1600.0f / 6400 * 320);
    EXPECT_FLOAT_EQ(e->screenY, 240);
    Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& v = device.draws[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(device.draws[0].type, gfx::Primitive::kTriangleFan);
    EXPECT_FLOAT_EQ(v[0].sx, 240 - 40);
    EXPECT_FLOAT_EQ(v[0].sy, 240 - 40);
    EXPECT_FLOAT_EQ(v[2].sx, 240 + 40);
    EXPECT_FLOAT_EQ(v[2].sy, 240 + 40);
    EXPECT_EQ(v[0].color, 0xc0ffffffu);
    EXPECT_EQ(v[0].specular, 0xff000000u);
    EXPECT_FLOAT_EQ(v[0].tu, 0.01f);
    EXPECT_FLOAT_EQ(v[2].tv, 0.99f);
    EXPECT_FLOAT_EQ(v[0].rhw, 1.0f);
}

TEST_F(HwBillboards, ACornerMovedOntoTheViewPortEdgeMovesItsTextureCoordinate) {
    // This effect isn't from the ring and has no world object; the draw gets its position, size
    // and colour as arguments and the frame and flags from here.
    BillboardEffect e;
    e.record.steps = 16;  // 0.01 .. 0.99
    e.drawFlags = 3;
    // Half-size 49 about (10, 240): the left 39 of the 98 pixels lie off the view port.
    ASSERT_TRUE(DrawLightBillboardHW(ctx, 10, 240, 49, 0xffffffffu, e));
    Flush();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& v = device.draws[0].vertices;
    EXPECT_FLOAT_EQ(v[0].sx, 0);
    // The uncut square runs from -39 to 59. Its 98 pixels span 0.98 of the texture, 0.01 for each
    // pixel, so cutting 39 of them moves the left coordinate from 0.01 to 0.40 while the right one
    // stays at 0.99. Without this the picture would be squeezed instead of cut.
    EXPECT_NEAR(v[0].tu, 0.01f + 39 * 0.98f / 98, 1e-5);
    EXPECT_NEAR(v[1].tu, 0.99f, 1e-5);
    // Wholly outside, or a hidden frame: nothing.
    EXPECT_FALSE(DrawLightBillboardHW(ctx, -60, 240, 49, 0xffffffffu, e));
    EXPECT_FALSE(DrawLightBillboardHW(ctx, 320, 530, 49, 0xffffffffu, e));
    // The square is now in the middle of the view, so only the frame of -1 can hide it.
    e.record.steps = -1;
    EXPECT_FALSE(DrawLightBillboardHW(ctx, 320, 240, 49, 0xffffffffu, e));
}

TEST_F(HwBillboards, TheSpriteEffectsBecomeBillboardsOnTheHardwarePath) {
    struct Case {
        int32_t size, type, worldType, texture, firstFrame, lastFrame;
    };
    // Size, type and what lies below choose the texture and the range of frames: the same small
    // effect uses frames 8 to 11 over land and 4 to 7 over the sea. The puff starts at -1, a frame
    // that isn't drawn, and appears with its first step.
    const Case cases[] = {
        {12, 0, 0, 112, 8, 11},    // a bullet's dust
        {12, 0, 1, 112, 4, 7},     // its splash over the sea
        {120, 0, 0, 107, 0, 15},   // an explosion
        {4, 1, 0, 106, -1, 15},    // a puff of a smoke trail, shown from its next frame
    };
    for (const Case& c : cases) {
        BillboardEffect* e = SpawnEffectBillboard(1, 2, 3, c.size, c.type, 100, c.worldType);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->record.textureId, c.texture) << c.size << " " << c.type;
        EXPECT_EQ(e->record.steps, c.firstFrame) << c.size << " " << c.type;
        EXPECT_EQ(e->record.stepLimit, c.lastFrame) << c.size << " " << c.type;
    }
    // Through the sprite effects' own spawn: no sprite effect is taken.
    const int32_t before = GetSpriteEffectCursor();
    EXPECT_EQ(SpawnEffectAnimation(0, 0, 0, 120, 0, 90, 5), 1);
    EXPECT_EQ(GetSpriteEffectCursor(), before);
    // The newest entry is the one before the write index. This holds only while the index isn't 0,
    // so a test that fills the ring can't look it up this way.
    EXPECT_EQ(GetBillboardEffects()[size_t(GetBillboardWriteIndex() - 1)].record.textureId, 107);
    // The ground burst and the drifting ground smoke.
    struct Ground {
        void (*spawn)(int32_t, int32_t, uint32_t);
        int32_t texture;
        uint32_t interval;
        float size;
    };
    // Both spawn functions share one signature, so a single loop checks them. Positions are in
    // effect units here too: y = 20 becomes 320.
    for (const Ground& g : {Ground{SpawnGroundBurstSprite, 108, 8, 400}, Ground{SpawnSmokePuffSprite, 109, 90, 240}}) {
        g.spawn(10, 20, 7);
        const BillboardEffect& e = GetBillboardEffects()[size_t(GetBillboardWriteIndex() - 1)];
        EXPECT_EQ(e.record.textureId, g.texture);
        EXPECT_EQ(e.record.interval, g.interval);
        EXPECT_EQ(e.record.third, g.size);
        EXPECT_EQ(e.record.nextStep, 7 + g.interval);
        EXPECT_FLOAT_EQ(e.y, 320.0f);
    }
    EXPECT_EQ(GetSpriteEffectCursor(), before);
}

// ---- the ground mesh ----

TEST(HwMesh, ClimbingThroughSixteenThousandDoublesTheSpacingAndDescendingHalvesIt) {
    HwTerrainMesh m;
    int32_t eye[3] = {0, 0, 1000};
    // Points are stored relative to the eye, which is why the height of the ground at points[0] is
    // the eye's height negated.
    UpdateTerrainMeshHW(m, eye, 7);
    ASSERT_FALSE(m.coarse);
    EXPECT_FLOAT_EQ(m.points[1][0] - m.points[0][0], 90000);
    EXPECT_FLOAT_EQ(m.points[0][2], -1000);
    // The limit itself still belongs to the fine grid; one unit more switches. The way down is
    // checked at 15999 only.
    eye[2] = 16000;  // not yet: the coarse spacing from 16001
    UpdateTerrainMeshHW(m, eye, 7);
    EXPECT_FALSE(m.coarse);
    EXPECT_FLOAT_EQ(m.points[0][2], -16000);
    eye[2] = 16001;
    UpdateTerrainMeshHW(m, eye, 7);
    EXPECT_TRUE(m.coarse);
    EXPECT_FLOAT_EQ(m.textureScale, 2);
    EXPECT_FLOAT_EQ(m.points[1][0] - m.points[0][0], 180000);
    // The grid is scaled about this point, not from its first corner, so it stays centred when the
    // spacing changes.
    EXPECT_FLOAT_EQ(m.points[210][0], 0);  // the middle point stays
    eye[2] = 15999;
    UpdateTerrainMeshHW(m, eye, 7);
    EXPECT_FALSE(m.coarse);
    EXPECT_FLOAT_EQ(m.textureScale, 1);
    EXPECT_FLOAT_EQ(m.points[1][0] - m.points[0][0], 90000);
}

// The anchor is the ground position of the grid, and it moves in steps of 180000, separately for x
// and y. Between steps the points shift against the eye by exactly its movement, which keeps them
// still on the ground. The step is two fine cells, so cells that share a choice in pairs stay
// paired.
TEST(HwMesh, TheGridStaysOnTheGroundAndStepsWithTheEye) {
    HwTerrainMesh m;
    int32_t eye[3] = {0, 0, 1000};
    UpdateTerrainMeshHW(m, eye, 7);
    const float x0 = m.points[0][0];
    eye[0] = 100000;  // within a step: the points move against the eye
    UpdateTerrainMeshHW(m, eye, 7);
    EXPECT_FLOAT_EQ(m.points[0][0], x0 - 100000);
    EXPECT_EQ(m.anchorX, 0);
    eye[0] = 190000;  // beyond: the grid steps 180000 with the eye
    UpdateTerrainMeshHW(m, eye, 7);
    EXPECT_EQ(m.anchorX, 180000);
    // The eye is 190000 on and the grid has followed by 180000, so the points end up only 10000
    // behind their first place.
    EXPECT_FLOAT_EQ(m.points[0][0], x0 - 190000 + 180000);
    eye[1] = -200000;
    UpdateTerrainMeshHW(m, eye, 7);
    // Negative positions step towards zero like positive ones: -200000 gives -180000, not -360000.
    EXPECT_EQ(m.anchorY, -180000);
}

TEST(HwMesh, TheTexturePatternIsFixedOnceMadeAndCoarseCellsShareAFineQuarter) {
    HwTerrainMesh a, b;
    int32_t eye[3] = {0, 0, 20000};
    // Two meshes made with the same seed must agree in every cell, so the ground looks the same
    // whenever it is rebuilt.
    UpdateTerrainMeshHW(a, eye, 99);
    UpdateTerrainMeshHW(b, eye, 99);
    EXPECT_EQ(std::string(a.choice, a.choice + 420), std::string(b.choice, b.choice + 420));
    int counts[4] = {};
    // The choice is used as an index into four counters, so it has to stay within 0 to 3. An even
    // spread of the 420 cells would be 105 for each.
    for (uint8_t c : a.choice) ++counts[c];
    for (int k = 0; k < 4; ++k) EXPECT_GT(counts[k], 50) << k;  // every texture is used
    // Fine cells (c, r) and (c + 1, r + 1) of an even pair show the same choice.
    a.coarse = false;
    // Columns 2 and 3 halve to 1 and rows 4 and 5 halve to 2, so both cells fall on one coarse
    // cell.
    EXPECT_EQ(TerrainMeshCellChoice(a, 2, 4), TerrainMeshCellChoice(a, 3, 5));
    EXPECT_EQ(TerrainMeshCellChoice(a, 2, 4), a.choice[2 + 20 + 105]);
}

class HwMeshDraw : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        // Fog values are global, so they go back to their defaults to keep the vertex colours
        // independent of other tests.
        g_HwFog = HwFog{};
        g_Camera = CameraOutputs{};
        ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
        ctx.centreXF = 320, ctx.centreYF = 240, ctx.aspectF = 1, ctx.zoomF = 1;
        MatrixIdentity(ctx.viewMatrixF);
        float* v = ctx.viewMatrixF;
        // The view is turned a quarter from the billboard tests: it looks along +y with -x on the
        // left.
        v[0] = 0, v[1] = 1, v[2] = 0;   // depth along +y
        v[4] = -1, v[5] = 0, v[6] = 0;  // left along -x
        v[8] = 0, v[9] = 0, v[10] = 1;
        const int32_t eye[3] = {0, 0, 1000};
        UpdateTerrainMeshHW(mesh, eye, 3);
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
    }
    gfx::RecordingDevice device;
    ViewContext ctx;
    HwTerrainMesh mesh;
};

// The function returns how many pieces it drew, so 0 means that the ground was left out: without
// haze or far cut, and on the map even when the far cut is on.
TEST_F(HwMeshDraw, WithoutHazeOneUntexturedPassInTheGroundColour) {
    EXPECT_EQ(DrawTerrainMeshHW(mesh, ctx, 0, 0, false, 0x406040), 0);   // neither haze nor far cut
    EXPECT_EQ(DrawTerrainMeshHW(mesh, ctx, kDetailFogFarCut, 0, true, 0x406040), 0);  // the map
    const int32_t n = DrawTerrainMeshHW(mesh, ctx, kDetailFogFarCut, 1, false, 0x1e4696);
    EXPECT_GT(n, 0);
    FlushD3DBatch();
    ASSERT_FALSE(device.draws.empty());
    // The mask drops the alpha byte, as only the ground colour passed in is of interest.
    for (const auto& d : device.draws) EXPECT_EQ(d.vertices[0].color & 0xffffff, 0x1e4696u);
}

TEST_F(HwMeshDraw, WithHazeEachCellIsDrawnOnceWithItsTexture) {
    // No texture manager: the textured passes have nothing to draw with.
    EXPECT_EQ(DrawTerrainMeshHW(mesh, ctx, 0x10, 0, false, 0x406040), 0);
    // The draw function isn't handed this manager, yet it can draw with textures once Init has
    // run: the same call gave 0 above and gives the full count below.
    CTextureManager textures;
    ASSERT_EQ(textures.Init(&device, true, true), 0);
    std::vector<uint8_t> texels(256 * 256, 1);
    std::vector<uint32_t> palette(256, 0x808080);
    for (int32_t id = 101; id <= 105; ++id) ASSERT_EQ(textures.AddTexture(id, texels.data(), palette.data()), 1);
    // The untextured pass supplies the expected number, so the test doesn't depend on how many
    // cells the view happens to hold.
    const int32_t plain = DrawTerrainMeshHW(mesh, ctx, kDetailFogFarCut, 0, false, 0x406040);
    FlushD3DBatch();
    // Removes the untextured draws and their state calls, which would otherwise be counted with
    // the texture changes below.
    device.Clear();
    const int32_t land = DrawTerrainMeshHW(mesh, ctx, 0x10, 0, false, 0x406040);
    const int32_t sea = DrawTerrainMeshHW(mesh, ctx, 0x10, 1, false, 0x406040);
    EXPECT_GT(plain, 0);
    // Land is drawn in one pass for each of the four textures. The equal count shows that each
    // visible cell falls into exactly one of them, with none skipped or drawn twice.
    EXPECT_EQ(land, plain);
    EXPECT_EQ(sea, plain);
    FlushD3DBatch();
    // Four land textures, their handles set once each pass (one texture state per pass
    // change), then the sea's.
    int textureStates = 0;
    // Searching backwards from position 0 tests for a prefix. The space after the number keeps
    // states whose number merely begins with the same digits out of the count.
    for (const std::string& c : device.calls)
        if (c.rfind("state " + std::to_string(static_cast<int>(gfx::RenderState::kTextureHandle)) + " ", 0) == 0)
            ++textureStates;
    EXPECT_EQ(textureStates, 5);
    // The textures are given back while the fixture's device is still installed, before TearDown
    // takes it away.
    textures.Release();
}

}  // namespace
