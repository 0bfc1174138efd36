#include "render/pipeline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/matrix.h"
#include "render/approx_distance.h"
#include "render/camera.h"
#include "render/tests/raster_fixture.h"
#include "render/view_setup.h"

namespace {

using render_test::Canvas;
using render_test::Texture;

static_assert(ApproxDistance3(3, 4, 0) == 5);
static_assert(ApproxDistance3(10, 10, 10) == 20);

// A 64 x 64 view port filling a canvas, square aspect.
struct Pipeline : ::testing::Test {
    Canvas canvas{64, 64};
    void SetUp() override {
        g_Camera = CameraOutputs{};
        g_ColourRemapOn = false;
        g_FlightRunning = false;
        SetLightAngles(0, 90);
        UseCanvas(canvas);
    }
    void UseCanvas(Canvas& c) {
        SetRenderViewport(0, 0, c.width, c.height, c.width, c.height, c.pixels.data(), 1);
        // The canvas owns its bitmap: point the view's target at it.
        g_ViewContext.bitmap = c.bitmap;
    }
    // Puts points into the transformed point buffer.
    void Points(std::initializer_list<ClipVertex> ps) {
        int i = 0;
        for (const ClipVertex& p : ps) g_TransformedPoints[i++] = p;
        g_TransformedPointCount = i;
    }
};

ClipVertex P(int32_t depth, int32_t left, int32_t up, int32_t u = 0, int32_t v = 0,
             int32_t shade = 0) {
    return ClipVertex{depth, left, up, u, v, shade};
}

TEST_F(Pipeline, LargeFacesAreHalvedBeforeClippingAndProjectToTheSamePixels) {
    Points({P(40000, 8000, 4000), P(40000, -8000, 4000), P(20000, 0, -4000)});
    const int16_t idx[3] = {0, 1, 2};
    BlockFace face;
    face.indices = idx;
    face.count = 3;
    ClipList list;
    EXPECT_EQ(GatherFaceVertices(face, g_TransformedPoints, g_TransformedPointCount, list), 2);
    EXPECT_EQ(list.v[0].depth, 10000);
    EXPECT_EQ(list.v[2].up, -1000);
    ProjectFace(list, g_ProjectedList, g_ViewContext, 1 << 16);
    std::vector<PolyVertex> halved(g_ProjectedList, g_ProjectedList + g_ProjectedCount);
    ClipList whole;
    whole.count = 3;
    whole.v[0] = P(40000, 8000, 4000);
    whole.v[1] = P(40000, -8000, 4000);
    whole.v[2] = P(20000, 0, -4000);
    ProjectFace(whole, g_ProjectedList, g_ViewContext, 1 << 16);
    ASSERT_EQ(g_ProjectedCount, int32_t(halved.size()));
    for (int i = 0; i < g_ProjectedCount; ++i) {
        EXPECT_EQ(g_ProjectedList[i].x, halved[i].x);
        EXPECT_EQ(g_ProjectedList[i].y, halved[i].y);
    }
    // Bad faces give an empty list.
    const int16_t bad[3] = {0, 1, 7};
    face.indices = bad;
    GatherFaceVertices(face, g_TransformedPoints, g_TransformedPointCount, list);
    EXPECT_EQ(list.count, 0);
    face.count = kMaxFaceVertices + 1;
    GatherFaceVertices(face, g_TransformedPoints, g_TransformedPointCount, list);
    EXPECT_EQ(list.count, 0);
}

TEST_F(Pipeline, ATriangleStraddlingTheLeftEdgeGainsOneVertexOnIt) {
    ClipList list;
    list.count = 3;
    list.v[0] = P(100, 150, 0, 0, 0, 10 << 16);  // outside: left > depth
    list.v[1] = P(100, 0, 50, 0x8000, 0, 20 << 16);
    list.v[2] = P(100, 0, -50, 0xFFFF, 0, 30 << 16);
    EXPECT_EQ(ClipPolygonToView(list, g_ViewContext), 1);
    ASSERT_EQ(list.count, 4);
    int onEdge = 0;
    for (int i = 0; i < 4; ++i) {
        EXPECT_LE(list.v[i].left, list.v[i].depth);
        if (list.v[i].left == list.v[i].depth && list.v[i].left == 100) {
            ++onEdge;
            EXPECT_GT(list.v[i].shade, 10 << 16);  // interpolated along its edge
        }
    }
    EXPECT_EQ(onEdge, 2);  // the two crossings of the one clipped corner
    // A wholly hidden face empties the list.
    ClipList behind;
    behind.count = 3;
    behind.v[0] = P(-10, 0, 0);
    behind.v[1] = P(-10, 5, 0);
    behind.v[2] = P(-10, 0, 5);
    ClipPolygonToView(behind, g_ViewContext);
    EXPECT_EQ(behind.count, 0);
}

TEST_F(Pipeline, ProjectionDropsRepeatsAndMirrors) {
    ClipList list;
    list.count = 4;
    list.v[0] = P(1000, 0, 0);
    list.v[1] = P(1000, 0, 0);  // repeats the first
    list.v[2] = P(1000, -300, 300);
    list.v[3] = P(2000, 0, 0);  // the last, on the first's pixel
    ProjectFace(list, g_ProjectedList, g_ViewContext, 5 << 16);
    EXPECT_EQ(g_ProjectedCount, 2);
    EXPECT_EQ(g_ProjectedList[0].x, 32);
    EXPECT_GT(g_ProjectedList[1].x, 32);  // left is negative: right of the centre

    PolyVertex v;
    ProjectVertex(P(100, 50, 0), v, g_ViewContext);
    EXPECT_LT(v.x, 32);
    g_Camera.mirror = 1;
    ProjectVertex(P(100, 50, 0), v, g_ViewContext);
    EXPECT_GT(v.x, 32);
}

TEST_F(Pipeline, TexturedProjectionGivesTexelsOrPerspectiveValues) {
    Texture tex(64, 32);
    ClipList list;
    list.count = 3;
    list.v[0] = P(250, 0, 0, 0x8000, 0x4000);
    list.v[1] = P(250, -100, 0, 0x1FFFF, 0xFFFF);  // u beyond 1.0 is held at 0xFFFF
    list.v[2] = P(250, 0, -100, 0, 0);
    ProjectTexturedVertices(list, g_ProjectedList, g_ViewContext, 7 << 16, tex.tex, 0);
    ASSERT_EQ(g_ProjectedCount, 3);
    EXPECT_EQ(g_ProjectedList[0].u, 64 * 0x8000);
    EXPECT_EQ(g_ProjectedList[0].v, 32 * 0x4000);
    EXPECT_EQ(g_ProjectedList[1].u, 64 * 0xFFFF);
    EXPECT_EQ(g_ProjectedList[1].shade, 7 << 16);
    // Perspective: k = ceil(250 / 100) = 3, q = 2^30 / 3, u = 64 * 0x8000 / 3, rounded.
    ProjectTexturedVertices(list, g_ProjectedList, g_ViewContext, 0, tex.tex, 2);
    EXPECT_EQ(g_ProjectedList[0].q, 357913941);
    EXPECT_EQ(g_ProjectedList[0].u, (64 * 0x8000 + 1) / 3);
    EXPECT_EQ(g_ProjectedList[0].v, (32 * 0x4000 + 1) / 3);
    // The projection itself: centre 32, half-width 32, x = 32 - left * 32 / depth.
    EXPECT_EQ(g_ProjectedList[1].x, 32 + 100 * 32 / 250);
    EXPECT_EQ(g_ProjectedList[2].y, 32 + 100 * 32 / 250);
}

TEST_F(Pipeline, ColouredFacesAreFilledAndOutlined) {
    Points({P(100, 50, 50), P(100, -50, 50), P(100, -50, -50), P(100, 50, -50)});
    const int16_t idx[4] = {0, 1, 2, 3};
    BlockFace face;
    face.indices = idx;
    face.count = 4;
    DrawFaceColoured(face, g_ViewContext, 20 << 16, 0x33);
    // Square from 16 to 48: the border in the outline colour, the inside filled.
    EXPECT_EQ(canvas.At(32, 32), 20);
    EXPECT_EQ(canvas.At(16, 32), 0x33);
    EXPECT_EQ(canvas.At(48, 32), 0x33);
    EXPECT_EQ(canvas.At(32, 16), 0x33);
    EXPECT_EQ(canvas.At(32, 48), 0x33);
    EXPECT_EQ(canvas.At(15, 32), 0);
    // With the colour remap on, the face colour moves by the table's offset.
    g_ColourRemapOn = true;
    g_ColourRemap[20] = 5 << 16;
    DrawFaceColoured(face, g_ViewContext, 20 << 16, 0x33);
    EXPECT_EQ(canvas.At(32, 32), 25);
    g_ColourRemap[20] = 0;
    g_ColourRemapOn = false;
}

TEST_F(Pipeline, ANonConvexFaceInAZoomedViewIsClippedWithinItsLists) {
    // A comb of the most vertices a face may have, inside the view pyramid: zoomed four
    // times, its 13 tooth tips lie above the view port and its last corner right of it.
    // The screen clip gains a vertex per tooth, more than the polygon copy holds; the
    // rasterizer clips on in a list of its own.
    const int32_t zoom = g_ViewContext.zoom;
    g_ViewContext.zoom = 0x40000;
    std::vector<ClipVertex> pts;
    std::vector<int16_t> idx;
    for (int k = 0; k < kMaxFaceVertices / 2; ++k) {
        pts.push_back(P(1000, 200 - 28 * k, -100));      // a valley inside (row 44)
        pts.push_back(P(1000, 186 - 28 * k, 400));       // a tip above the top (row -19)
    }
    pts.back() = P(1000, -400, -150);  // the last corner right of the view port
    for (size_t i = 0; i < pts.size(); ++i) {
        g_TransformedPoints[i] = pts[i];
        idx.push_back(int16_t(i));
    }
    g_TransformedPointCount = int32_t(pts.size());
    BlockFace face;
    face.indices = idx.data();
    face.count = int16_t(idx.size());
    const uint32_t refused = g_RasterStats.refusedCalls;
    DrawFaceShaded(face, g_ViewContext, 20 << 16);
    g_ViewContext.zoom = zoom;
    EXPECT_EQ(g_RasterStats.refusedCalls, refused);
    EXPECT_GT(g_FillSetup.vertexCount, kClipListSize + 4);  // clipped on past the copy's room
    int drawn = 0;
    for (uint8_t px : canvas.pixels) drawn += px == 20;
    EXPECT_GT(drawn, 0);
}

TEST_F(Pipeline, AFaceCollapsingToTwoPositionsIsDrawnAsALine) {
    Points({P(1000, 300, 0), P(1000, 300, 0), P(1000, -300, 0)});
    const int16_t idx[3] = {0, 1, 2};
    BlockFace face;
    face.indices = idx;
    face.count = 3;
    DrawFaceShaded(face, g_ViewContext, 9 << 16);
    // A horizontal line across the middle row.
    EXPECT_GT(canvas.Count(9), 10);
    for (int x = 0; x < 64; ++x)
        if (canvas.At(x, 32) != 9) { EXPECT_NE(canvas.At(x, 31), 9); }
}

TEST_F(Pipeline, CollapsedFacesAreLinedWhereTheirPixelsAreInAnOffsetViewPort) {
    // A view port at (16, 8): lines go to DrawLine relative to its corner, so they land on
    // the face's own pixels.
    SetRenderViewport(16, 8, 32, 32, 64, 64, canvas.pixels.data(), 1);
    g_ViewContext.bitmap = canvas.bitmap;
    Points({P(1000, 300, 0), P(1000, 300, 0), P(1000, -300, 0)});
    const int16_t idx[3] = {0, 1, 2};
    BlockFace face;
    face.indices = idx;
    face.count = 3;
    DrawFaceShaded(face, g_ViewContext, 9 << 16);
    EXPECT_GE(canvas.Count(9), 9);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (canvas.At(x, y) == 9) {
                EXPECT_EQ(y, 24);
                EXPECT_GE(x, 16);
                EXPECT_LE(x, 47);
            }
}

TEST_F(Pipeline, ViewOctantAndScreenProjectionOfOverlays) {
    int32_t m[16];
    FixedMatrixIdentity(m);
    m[12] = 500 << 16;
    EXPECT_EQ(ComputeViewOctant(m), 1);
    m[12] = -(500 << 16);
    m[13] = -(5 << 16);
    m[14] = 7 << 16;
    EXPECT_EQ(ComputeViewOctant(m), 2 | 4);

    g_Camera.projScale = 32;
    int16_t sx, sy;
    ProjectToScreen(0, 5, 5, &sx, &sy);
    EXPECT_EQ(sx, -100);
    EXPECT_EQ(sy, -100);
    ProjectToScreen(10, 30, 0, &sx, &sy);  // a film: projected anyway
    EXPECT_EQ(sx, 32 - 32 * 30 / 10);
    EXPECT_EQ(sy, 32);
    g_FlightRunning = true;
    ProjectToScreen(10, 30, 0, &sx, &sy);
    EXPECT_EQ(sx, -100);
    ProjectToScreen(10, 3, 0, &sx, &sy);
    EXPECT_EQ(sx, 32 - 9);
}

TEST_F(Pipeline, LightAnglesAndFaceLighting) {
    SetLightAngles(0, 90);  // straight overhead
    EXPECT_NEAR(g_Light.world[0], 0, 2);
    EXPECT_NEAR(g_Light.world[1], 0, 40);
    EXPECT_NEAR(g_Light.world[2], 65536, 2);
    EXPECT_NEAR(g_Light.worldF[2], 1.0f, 1e-4);
    SetLightAngles(90, 0);  // due +x, level
    EXPECT_NEAR(g_Light.world[0], 65536, 40);
    EXPECT_NEAR(g_Light.world[1], 0, 64);
    EXPECT_EQ(g_Light.world[2], 0);
    EXPECT_EQ(g_Light.azimuth, 90);

    const int32_t up[3] = {0, 0, 0x10000}, down[3] = {0, 0, -0x10000}, half[3] = {0, 0, 0x8000};
    const int32_t light[3] = {0, 0, 0x10000};
    EXPECT_EQ(LightColour(40 << 16, up, light), 46 << 16);
    EXPECT_EQ(LightColour(40 << 16, down, light), 34 << 16);
    EXPECT_EQ(LightColour(40 << 16, half, light), 43 << 16);
    const int32_t big[3] = {0, 0, 0x40000};  // an unnormalised normal is clamped to 6 steps
    EXPECT_EQ(LightColour(40 << 16, big, light), 46 << 16);
    // A grey paint lit onto the sun's entry (7) or the map ground's (11) goes one step on,
    // and no paint is lit off its own ramp.
    const int32_t twoUp[3] = {0, 0, 0x5556}, twoDown[3] = {0, 0, -0x5555};
    EXPECT_EQ(LightColour(9 << 16, twoUp, light) >> 16, 12);
    EXPECT_EQ(LightColour(9 << 16, twoDown, light) >> 16, 6);
    EXPECT_EQ(LightColour(0x0D << 16, up, light) >> 16, 15);
    EXPECT_EQ(LightColour(0x02 << 16, down, light) >> 16, 0);
    EXPECT_EQ(LightColour(0x44 << 16, twoDown, light) >> 16, 0x42) << "other ramps keep every step";
}

TEST_F(Pipeline, PerspectiveTexturedFacesAreDrawnWithTheFaceColourUnderZeroTexels) {
    // Mended: faces asking for perspective texturing used to get a mode without routine.
    Texture tex(16, 16, [](int32_t c, int32_t r) { return uint8_t((c / 4 + r / 4) % 2 ? 200 : 0); });
    Points({P(100, 60, 60, 0, 0), P(100, -60, 60, 0xFFFF, 0), P(300, -60, -60, 0xFFFF, 0xFFFF),
            P(300, 60, -60, 0, 0xFFFF)});
    const int16_t idx[4] = {0, 1, 2, 3};
    BlockFace face;
    face.indices = idx;
    face.count = 4;
    face.fillColour = 77 << 16;
    for (int32_t flags : {2, 2 | 0x20}) {
        SCOPED_TRACE(flags);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
        DrawFaceTextured(face, g_ViewContext, tex.tex, flags);
        EXPECT_GT(canvas.Count(77), 200);
        EXPECT_GT(canvas.Count(200), 200);
    }
    // The affine face draws the same two colours.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
    DrawFaceTextured(face, g_ViewContext, tex.tex, 0);
    EXPECT_GT(canvas.Count(77), 200);
    EXPECT_GT(canvas.Count(200), 200);
}

TEST_F(Pipeline, ShadowsFallAlongTheLightAndNoneAtTheHorizon) {
    // A 60 x 60 roof 100 units above the ground; the eye 200 above, looking down.
    ShapePoint pts[4] = {{-30, -30, 100, 0, 0}, {30, -30, 100, 0, 0}, {30, 30, 100, 0, 0},
                         {-30, 30, 100, 0, 0}};
    const int16_t idx[4] = {0, 1, 2, 3};
    BlockFace faces[1];
    faces[0].indices = idx;
    faces[0].count = 4;
    faces[0].normal[2] = 0x10000;
    BlockPart part;
    part.pointCount = 4;
    part.faceCount = 1;
    part.points = pts;
    part.faces = faces;
    int32_t model[16], view[16];
    FixedMatrixIdentity(model);
    // World (x, y, z) eye-relative -> camera (depth = -z, left = -x, up = y).
    FixedMatrixIdentity(view);
    view[0] = 0, view[1] = -0x10000, view[2] = 0;
    view[4] = 0, view[5] = 0, view[6] = 0x10000;
    view[8] = -0x10000, view[9] = 0, view[10] = 0;
    g_ViewContext.terrainEye[0] = 0;
    g_ViewContext.terrainEye[1] = 0;
    g_ViewContext.terrainEye[2] = 200;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0x25);
    SetLightAngles(0, 90);
    DrawObjectShadow(part, g_ViewContext, model, view);
    EXPECT_GT(canvas.Count(g_ShadowMap[0x25]), 60);
    EXPECT_NE(g_ShadowMap[0x25], 0x25);

    // A light on or below the horizon (an elevation of 0 would divide by zero) casts none.
    for (int32_t elevation : {0, -30, 190}) {
        SCOPED_TRACE(elevation);
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0x25);
        SetLightAngles(45, elevation);
        ClipVertex out[4];
        EXPECT_FALSE(ProjectShadowPoints(pts, out, 4, model, view, g_ViewContext));
        DrawObjectShadow(part, g_ViewContext, model, view);
        EXPECT_EQ(canvas.Count(0x25), 64 * 64);
    }
}

TEST_F(Pipeline, TerrainBlockCullsBackFacesAndOutlinesTheRest) {
    // Two faces of one quad: front (normal toward the eye) and back.
    ShapePoint pts[4] = {{-20, -20, 0, 0, 0}, {20, -20, 0, 0, 0}, {20, 20, 0, 0, 0},
                         {-20, 20, 0, 0, 0}};
    const int16_t idx[4] = {0, 1, 2, 3};
    BlockFace front, back;
    front.indices = back.indices = idx;
    front.count = back.count = 4;
    front.fillColour = 12 << 16;
    back.fillColour = 99 << 16;
    front.normal[0] = -0x10000;  // model x is the camera depth below: facing the eye
    back.normal[0] = 0x10000;
    BlockFace* list[2] = {&front, &back};
    BlockPart part;
    part.pointCount = 4;
    part.points = pts;
    for (OctantFaceList& o : part.octants) o = {2, list};
    // Model (x, y, z) -> camera (depth = z + 100, left = x, up = y); translation in units.
    int32_t m[16] = {0, 0x10000, 0, 0, 0, 0, 0x10000, 0, 0x10000, 0, 0, 0, 100, 0, 0, 0x10000};
    front.normal[0] = 0, front.normal[2] = -0x10000;
    back.normal[0] = 0, back.normal[2] = 0x10000;
    DrawTerrainObject(part, m, g_ViewContext);
    EXPECT_GT(canvas.Count(12), 100);
    EXPECT_EQ(canvas.Count(99), 0);
}

}  // namespace
