#include "render/hw_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/hw_textures.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/pipeline.h"
#include "render/view_setup.h"
#include "testsupport/float_matrix.h"
#include "testsupport/recording_device.h"

namespace {

// A unit cube of side 2s around the origin: six one-sided lit faces with outward normals;
// points as the block reader leaves them (integer and float).
struct HwCube {
    explicit HwCube(int32_t s) {
        const int32_t c[8][3] = {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s},
                                 {-s, -s, s},  {s, -s, s},  {s, s, s},  {-s, s, s}};
        for (int i = 0; i < 8; ++i) {
            points[i] = ShapePoint{c[i][0], c[i][1], c[i][2], (i & 1) << 16, ((i >> 1) & 1) << 16};
            pointsF[i] = ShapePointF{float(c[i][0]), float(c[i][1]), float(c[i][2]), float(i & 1), float((i >> 1) & 1)};
        }
        // Counter-clockwise seen from outside.
        const int16_t idx[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
        const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
        for (int f = 0; f < 6; ++f) {
            std::copy(idx[f], idx[f] + 4, indices[f]);
            BlockFace& face = faces[f];
            face.indices = indices[f];
            face.count = 4;
            face.flags = kFaceLit;
            face.colour = 40;
            for (int k = 0; k < 3; ++k) {
                face.normalF[k] = n[f][k];
                face.normal[k] = int32_t(n[f][k] * 65536);
            }
            const uint8_t* rgb = g_ScreenPalette.rgb[face.colour];
            HwSetFaceComponents(face, (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2]);
            order[f] = &face;
        }
        part.pointCount = 8;
        part.faceCount = 6;
        part.points = points;
        part.pointsF = pointsF;
        part.faces = faces;
        for (OctantFaceList& o : part.octants) o = OctantFaceList{6, order};
    }
    ShapePoint points[8];
    ShapePointF pointsF[8];
    int16_t indices[6][4];
    BlockFace faces[6];
    BlockFace* order[6];
    BlockPart part;
};

class HwGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Hardware3D = 1;
        FreeD3DBatch();
        SetD3DBatchDevice(&device);
        g_HwFog = HwFog{};
        g_Camera.mirror = 0;
        for (int i = 0; i < 256; ++i) {
            g_ScreenPalette.rgb[i][0] = uint8_t(i);
            g_ScreenPalette.rgb[i][1] = uint8_t(i / 2);
            g_ScreenPalette.rgb[i][2] = 100;
        }
        BuildPaletteColoursHW(palette);
        ctx.clipLeftF = 0, ctx.clipTopF = 0, ctx.clipRightF = 640, ctx.clipBottomF = 480;
        ctx.centreXF = 320, ctx.centreYF = 240;
        ctx.aspectF = 640.0f / 480.0f;
        ctx.zoomF = 1;
        MatrixIdentity(ctx.viewMatrixF);
        SetLightAngles(0, 90);  // straight overhead
        UpdateCameraLightHW(ctx);
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
        SetLightAngles(0, 90);
    }
    // A model-to-camera matrix: identity rotation, the model at (depth, left, up).
    static void At(float* m, float depth, float left, float up) {
        MatrixIdentity(m);
        m[3] = depth, m[7] = left, m[11] = up;
    }
    gfx::RecordingDevice device;
    ViewContext ctx;
    uint32_t palette[256];
};

TEST_F(HwGeometryTest, OctantAgreesWithTheFixedPipeline) {
    std::mt19937 random(38);
    std::uniform_int_distribution<int32_t> angle(0, 65535), pos(-50000, 50000);
    for (int i = 0; i < 300; ++i) {
        int32_t fixed[16];
        FixedMatrixIdentity(fixed);
        FixedMatrixRotateHPR(fixed, angle(random), angle(random), angle(random));
        fixed[12] = pos(random), fixed[13] = pos(random), fixed[14] = pos(random);
        // The float matrix takes column vectors: the transpose, translation in column 3.
        float m[16];
        MatrixIdentity(m);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[c * 4 + r] = fixed[r * 4 + c] / 65536.0f;
        m[3] = float(fixed[12]), m[7] = float(fixed[13]), m[11] = float(fixed[14]);
        EXPECT_EQ(ComputeViewOctantFloat(m), ComputeViewOctant(fixed)) << i;
    }
}

TEST_F(HwGeometryTest, ClipperAgreesWithTheFixedOne) {
    // Random triangles and quads across the view's edges: the float clipper keeps the same
    // number of vertices at the same places (within the fixed one's rounding).
    ViewContext fixedCtx = ctx;
    fixedCtx.aspect = int32_t(ctx.aspectF * 65536.0f);
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> depth(-2000, 8000), side(-9000, 9000);
    int clipped = 0, differing = 0;
    for (int i = 0; i < 400; ++i) {
        const int n = 3 + i % 2;
        ClipList a;
        ClipListF b;
        a.count = int16_t(n);
        b.count = n;
        for (int k = 0; k < n; ++k) {
            a.v[k] = ClipVertex{depth(random), side(random), side(random), 0, 0, 0};
            b.v[k] = ClipVertexF{float(a.v[k].depth), float(a.v[k].left), float(a.v[k].up), 0, 0, 0};
        }
        ClipPolygonToView(a, fixedCtx);
        ClipPolygonFloat(b, ctx);
        // A vertex that the fixed pipeline's rounding puts on the other side of a plane
        // adds or saves a crossing: a rare case, counted.
        if (b.count != a.count) {
            ++differing;
            continue;
        }
        clipped += a.count != n;
        for (int k = 0; k < a.count; ++k) {
            const float tol = 2.0f + 0.002f * std::fabs(b.v[k].depth);
            EXPECT_NEAR(b.v[k].depth, float(a.v[k].depth), tol) << i << " " << k;
            EXPECT_NEAR(b.v[k].left, float(a.v[k].left), tol) << i << " " << k;
            EXPECT_NEAR(b.v[k].up, float(a.v[k].up), tol) << i << " " << k;
        }
    }
    EXPECT_GT(clipped, 100) << "the cases cross the edges";
    EXPECT_LE(differing, 4);
}

TEST_F(HwGeometryTest, ClipperPrescalesAndCarriesAttributes) {
    // Zoom 2 halves the depth, the aspect stretches up.
    ctx.zoomF = 2;
    ClipListF l;
    l.count = 3;
    l.v[0] = {100, 0, 30, 0, 0, 0};
    l.v[1] = {100, 10, 0, 0, 0, 0};
    l.v[2] = {100, -10, 0, 0, 0, 0};
    EXPECT_EQ(ClipPolygonFloat(l, ctx), 0);
    ASSERT_EQ(l.count, 3);
    EXPECT_FLOAT_EQ(l.v[0].depth, 50);
    EXPECT_FLOAT_EQ(l.v[0].up, 40);
    // An edge out through the right plane: u, v and colour at the crossing.
    ctx.zoomF = 1;
    ctx.aspectF = 1;
    l.count = 3;
    l.v[0] = {100, 0, 0, 0, 0, 0x000000};
    l.v[1] = {100, -300, 0, 1, 2, 0xff8040};
    l.v[2] = {100, 0, 50, 0, 0, 0x000000};
    EXPECT_EQ(ClipPolygonFloat(l, ctx), 1);
    ASSERT_EQ(l.count, 4);
    // The crossing at left = -100, a third of the way along the edge 0 -> 1.
    EXPECT_NEAR(l.v[1].left, -100, 0.01);
    EXPECT_NEAR(l.v[1].u, 1.0f / 3, 1e-4);
    EXPECT_NEAR(l.v[1].v, 2.0f / 3, 1e-4);
    const int32_t f = int32_t(std::nearbyint(256.0f / 3));
    EXPECT_EQ(l.v[1].colour, ((0xff * f >> 8) << 16) | ((0x80 * f >> 8) << 8) | (0x40 * f >> 8));
    // Wholly outside: nothing left.
    l.count = 3;
    l.v[0] = {100, 300, 0, 0, 0, 0};
    l.v[1] = {100, 400, 0, 0, 0, 0};
    l.v[2] = {100, 300, 50, 0, 0, 0};
    ClipPolygonFloat(l, ctx);
    EXPECT_EQ(l.count, 0);
    // An edge of no length takes the far end's attributes.
    ClipVertexF out{5, 5, 5, 9, 9, 9};
    InterpolateClipVertexFloat({5, 5, 5, 0, 0, 0}, {5, 5, 5, 0.5f, 0.25f, 0x123456}, out);
    EXPECT_EQ(out.u, 0.5f);
    EXPECT_EQ(out.colour, 0x123456);
    // A crossing computed beyond the edge's end (single precision on a nearly parallel edge)
    // takes the end's attributes, not a colour far outside the channels' range.
    ClipVertexF far{1e30f, 0, 0, 9, 9, 9};
    InterpolateClipVertexFloat({0, 0, 0, 0, 0, 0x000000}, {10, 0, 0, 1, 1, 0xff8040}, far);
    EXPECT_EQ(far.u, 1.0f);
    EXPECT_EQ(far.colour, 0xff8040);
}

TEST_F(HwGeometryTest, AClippedFaceBeyondTheBatchLimitIsDropped) {
    // A 20-gon with one vertex beyond the right plane: clipping adds a vertex, one more than a
    // batch primitive holds.
    ctx.aspectF = 1;
    ClipListF l;
    l.count = kClipListFMax;
    for (int k = 0; k < kClipListFMax; ++k) {
        const float a = float(k) * 6.2831853f / kClipListFMax;
        l.v[k] = ClipVertexF{1000, -805 + 200 * std::cos(a), 200 * std::sin(a), 0, 0, 0};
    }
    ClipPolygonFloat(l, ctx);
    EXPECT_EQ(l.count, 0);
    // Inside the view it stays whole.
    for (int k = 0; k < kClipListFMax; ++k) l.v[k] = ClipVertexF{1000, 200 * std::cos(k * 0.314159f), 200 * std::sin(k * 0.314159f), 0, 0, 0};
    l.count = kClipListFMax;
    ClipPolygonFloat(l, ctx);
    EXPECT_EQ(l.count, kClipListFMax);
}

TEST_F(HwGeometryTest, FaceLighting) {
    BlockFace face;
    face.red = 200, face.green = 100, face.blue = 10;
    face.highlightRed = 55, face.highlightGreen = 50, face.highlightBlue = 5;
    struct Case {
        float light[3];
        uint32_t colour, grey;
    };
    const Case cases[] = {
        {{0, 0, 1}, (255u << 16) | (150u << 8) | 15u, 250 * 0x010101u},  // facing the light
        {{0, 0, -1}, (145u << 16) | (50u << 8) | 5u, 100 * 0x010101u},   // away
        {{1, 0, 0}, (200u << 16) | (100u << 8) | 10u, 175 * 0x010101u},  // edge on
        {{0, 0.6f, 0.8f}, (244u << 16) | (140u << 8) | 14u, 235 * 0x010101u},
    };
    face.rotatedNormalF[2] = 1;
    for (const Case& c : cases) {
        std::copy(c.light, c.light + 3, g_HwCameraLight);
        EXPECT_EQ(LightFaceColourHW(face), c.colour) << std::hex << LightFaceColourHW(face);
        EXPECT_EQ(LightGreyHW(face), c.grey);
    }
    // A normal longer than unit length cannot carry into the next channel.
    face.rotatedNormalF[2] = 3;
    g_HwCameraLight[0] = 0, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 1;
    EXPECT_EQ(LightFaceColourHW(face) >> 16, 255u);
    EXPECT_EQ(LightGreyHW(face), 255 * 0x010101u);
}

TEST_F(HwGeometryTest, PerVertexLightingRoundsAndGreysTexturedFaces) {
    BlockFace face;
    const int16_t idx[2] = {0, 1};
    face.indices = idx;
    face.count = 2;
    face.red = 100, face.highlightRed = 50;
    ClipVertexF points[2] = {{10, 1, 2, 0.5f, 0.5f, 0}, {10, 3, 4, 0.25f, 0.75f, 0}};
    const float normals[6] = {0, 0, 1, 0, 0, -0.51f};
    g_HwCameraLight[0] = 0, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 1;
    ClipListF l;
    ASSERT_TRUE(TransformFaceHW(face, points, 2, normals, l));
    EXPECT_EQ(l.v[0].colour, 150 << 16);
    EXPECT_EQ(l.v[1].colour, 74 << 16) << "100 - 25.5 rounded to nearest";
    EXPECT_EQ(l.v[0].u, 0.0f) << "untextured: no texture coordinates";
    l.textureHandle = 5;
    ASSERT_TRUE(TransformFaceHW(face, points, 2, normals, l));
    EXPECT_EQ(l.v[0].colour, int32_t(250 * 0x010101));
    EXPECT_EQ(l.v[1].colour, int32_t(137 * 0x010101)) << "175 - 38.25 rounded";
    EXPECT_EQ(l.v[1].v, 0.75f);
    // An index outside the points: nothing.
    const int16_t bad[2] = {0, 2};
    face.indices = bad;
    EXPECT_FALSE(TransformFaceHW(face, points, 2, nullptr, l));
    EXPECT_EQ(l.count, 0);
}

TEST_F(HwGeometryTest, BlockFacesCulledColouredAndTextured) {
    HwCube cube(100);
    // Palette colour of the unlit face, the fixed colour of colour byte 3, lit faces.
    cube.faces[5].flags = 0;  // the face towards the eye (-x is... see below)
    float m[16];
    // Seen from in front along +x (depth): the model's -x face (5) looks at the eye.
    At(m, 1000, 0, 0);
    HwBlockDraw draw{0, palette};
    EXPECT_EQ(DrawTerrainObjectHW(cube.part, m, ctx, draw), 1) << "only the face looking at the eye";
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertices[0].color, palette[40]);
    device.Clear();
    cube.faces[5].colour = 3;
    DrawTerrainObjectHW(cube.part, m, ctx, draw);
    FlushD3DBatch();
    EXPECT_EQ(device.draws[0].vertices[0].color, 0x234860u);
    // Lit by a light from the eye's side (camera -depth): full highlight.
    device.Clear();
    cube.faces[5].flags = kFaceLit;
    cube.faces[5].colour = 40;
    g_HwCameraLight[0] = -1, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 0;
    DrawTerrainObjectHW(cube.part, m, ctx, draw);
    FlushD3DBatch();
    EXPECT_EQ(device.draws[0].vertices[0].color, (60u << 16) | (30u << 8) | 150u);
    // Viewed from above a corner, three faces show.
    device.Clear();
    float r[16];
    MatrixIdentity(r);
    testsupport::RotateFloatMatrixXY(r, 0.125f);
    testsupport::RotateFloatMatrixXZ(r, -0.1f);
    r[3] = 1000;
    EXPECT_EQ(DrawTerrainObjectHW(cube.part, r, ctx, draw), 3);
}

TEST_F(HwGeometryTest, VertexLightingLeavesTheColourToTheVertices) {
    HwCube cube(100);
    float normals[24];
    for (int i = 0; i < 8; ++i) {
        const float len = std::sqrt(3.0f);
        normals[3 * i] = cube.pointsF[i].x / 100 / len;
        normals[3 * i + 1] = cube.pointsF[i].y / 100 / len;
        normals[3 * i + 2] = cube.pointsF[i].z / 100 / len;
    }
    cube.part.vertexNormals = normals;
    float m[16];
    At(m, 1000, 0, 0);
    g_HwCameraLight[0] = 0, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 1;
    DrawTerrainObjectHW(cube.part, m, ctx, HwBlockDraw{kDetailVertexLighting, palette});
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    // The face's upper vertices lit, the lower ones darkened.
    uint32_t top = 0, bottom = 0xffffffff;
    for (const D3DVertex& v : device.draws[0].vertices) {
        top = std::max(top, v.color >> 16);
        bottom = std::min(bottom, v.color >> 16);
    }
    EXPECT_GT(top, 40u);
    EXPECT_LT(bottom, 40u);
}

TEST_F(HwGeometryTest, TexturesOfABlockLoadOnceAndAMissingOneTurnsThemOff) {
    gfx::RecordingDevice texDevice;
    CTextureManager manager;
    ASSERT_EQ(manager.Init(&texDevice, true, true), 0);
    std::vector<uint8_t> texels(256 * 256, 1);
    uint32_t pal[256] = {0, 0xffffff};
    ASSERT_EQ(manager.AddTexture(201, texels.data(), pal), 1);
    const uint32_t handle = manager.GetTextureHandle(201);
    HwCube cube(100);
    for (BlockFace& f : cube.faces) f.flags = kFaceTwoSided, f.textureId = 201;
    float m[16];
    At(m, 1000, 0, 0);
    HwBlockDraw draw{kDetailBlockTextures, palette};
    DrawTerrainObjectHW(cube.part, m, ctx, draw);
    FlushD3DBatch();
    ASSERT_EQ(device.draws.size(), 6u);
    EXPECT_EQ(device.states[size_t(gfx::RenderState::kTextureHandle)], handle);
    EXPECT_EQ(device.draws[0].vertices[0].color, 0xffffffu) << "an unlit textured face is white";
    // Face 2 names a texture that cannot be had: it and the rest of the block are untextured,
    // the next block tries again.
    device.Clear();
    FreeD3DBatch();
    cube.faces[2].textureId = 777;
    std::vector<uint32_t> handles;
    DrawTerrainObjectHW(cube.part, m, ctx, draw);
    FlushD3DBatch();
    for (const std::string& c : device.calls)
        if (c.rfind("state 0 ", 0) == 0) handles.push_back(uint32_t(std::stoul(c.substr(8))));
    EXPECT_EQ(handles, (std::vector<uint32_t>{handle, 0}));
    EXPECT_EQ(device.draws[5].vertices[0].tu, 0.0f);
    manager.Release();
}

TEST_F(HwGeometryTest, ShadowPointsGoDownTheLightToTheGround) {
    const LightState saved = g_Light;
    const ShapePointF points[2] = {{1000, 2000, 300}, {1500, 2500, 0}};
    float model[16];
    MatrixIdentity(model);
    std::fill(std::begin(ctx.viewMatrixF), std::end(ctx.viewMatrixF), 0.0f);
    ctx.viewMatrixF[0] = ctx.viewMatrixF[5] = ctx.viewMatrixF[10] = 1;  // depth x, left y, up z
    ctx.terrainEye[0] = 1000, ctx.terrainEye[1] = 2000, ctx.terrainEye[2] = 100;
    g_Light.worldF[0] = 0.5f, g_Light.worldF[1] = 0.25f, g_Light.worldF[2] = 0.5f;
    ASSERT_TRUE(ShadowPointsToCameraHW(points, nullptr, 2, model, ctx));
    ASSERT_EQ(g_HwPointCount, 2);
    // Moved down the light by z / lz: (1000 - 300, 2000 - 150) relative to the eye.
    EXPECT_FLOAT_EQ(g_HwPoints[0].depth, -300);
    EXPECT_FLOAT_EQ(g_HwPoints[0].left, -150);
    EXPECT_FLOAT_EQ(g_HwPoints[0].up, -100);
    EXPECT_FLOAT_EQ(g_HwPoints[1].depth, 500) << "a point on the ground stays";
    EXPECT_FLOAT_EQ(g_HwPoints[1].left, 500);
    for (float lz : {0.0f, -0.3f}) {
        g_Light.worldF[2] = lz;
        EXPECT_FALSE(ShadowPointsToCameraHW(points, nullptr, 2, model, ctx));
        EXPECT_EQ(g_HwPointCount, 0) << "no points";
    }
    g_Light = saved;
}

TEST_F(HwGeometryTest, ShadowsNeedTheSunAboveTheHorizon) {
    HwCube cube(100);
    float model[16];
    MatrixIdentity(model);
    model[3] = 5000, model[7] = 0, model[11] = 300;  // a cube 300 above the ground
    ctx.terrainEye[0] = 0, ctx.terrainEye[1] = 0, ctx.terrainEye[2] = 1000;
    // The camera looks along +x, level: depth = x, left = y, up = z.
    SetLightAngles(0, 45);
    EXPECT_GT(DrawObjectShadowHW(cube.part, model, ctx), 0);
    FlushD3DBatch();
    ASSERT_FALSE(device.draws.empty());
    for (const auto& d : device.draws)
        for (const D3DVertex& v : d.vertices) {
            EXPECT_EQ(v.color & 0xffffffu, 0x202020u);
            EXPECT_TRUE(std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.rhw));
            EXPECT_GT(v.sy, 240.0f) << "on the ground below the eye";
        }
    for (int elevation : {0, -10}) {
        SCOPED_TRACE(elevation);
        device.Clear();
        SetLightAngles(30, elevation);
        EXPECT_EQ(DrawObjectShadowHW(cube.part, model, ctx), 0);
        FlushD3DBatch();
        EXPECT_TRUE(device.draws.empty());
    }
}

TEST_F(HwGeometryTest, TerrainTilesShadeLikeTheSoftwarePipeline) {
    const int32_t up[3] = {0, 0, 0x10000};
    g_HwCameraLight[0] = 0, g_HwCameraLight[1] = 0, g_HwCameraLight[2] = 1;
    auto tile = [] {
        ClipListF l;
        l.count = 3;
        l.v[0] = {100, 10, -10, 0, 0, 0};
        l.v[1] = {100, -10, -10, 0, 0, 0};
        l.v[2] = {120, 0, -10, 0, 0, 0};
        return l;
    };
    struct Case {
        float lightUp;
        int32_t shade;
        uint32_t index;
    };
    const Case cases[] = {{1, 40 << 16, 46}, {-1, 40 << 16, 34}, {0.5f, 40 << 16, 43}, {1, (40 << 16) + 0x8000, 46}};
    for (const Case& c : cases) {
        g_HwCameraLight[2] = c.lightUp;
        device.Clear();
        ClipListF l = tile();
        DrawTerrainTileHW(l, ctx, up, c.shade, palette);
        FlushD3DBatch();
        ASSERT_EQ(device.draws.size(), 1u);
        EXPECT_EQ(device.draws[0].vertices[0].color, palette[c.index]) << c.lightUp;
    }
}

}  // namespace
