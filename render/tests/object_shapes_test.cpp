// Object shapes: the table and its loading, software textures, moving parts and the
// software object drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/matrix.h"
#include "render/camera.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/part_animations.h"
#include "render/pipeline.h"
#include "render/shape_textures.h"
#include "render/tests/raster_fixture.h"
#include "render/tests/shape_fixture.h"
#include "render/view_setup.h"
#include "sim/model/player_slots.h"
#include "testsupport/szdd_writer.h"

namespace {

using namespace testsupport;
using shape_test::SupportDir;

// Base of the fixtures below: each test begins in software mode with no shapes or textures loaded
// and writes the files it needs into dir, where the loaders then find them. Shapes, slots and the
// renderer choice are globals, so they are cleared both before and after a test.
struct Shapes : ::testing::Test {
    SupportDir dir;
    void SetUp() override {
        g_Hardware3D = 0;
        FreeAllShapes();
        ClearShapeTable();
        FreeAllTextures();
        InitTextureCache();
        // A loader left in place by an earlier test would go on receiving that test's texture
        // requests.
        SetShapeTextureLoader(nullptr);
    }
    void TearDown() override {
        g_Hardware3D = 0;
        FreeAllShapes();
        FreeAllTextures();
        SetShapeTextureLoader(nullptr);
    }
};

// In most of the rows the file number is 1001 + type for software and 2001 + type for hardware, so
// type 9 gives 1010 and 2010. Types 0 and 1 give 0. Types 39, 43, 46 and 61 borrow a lower
// software file but keep their own hardware file, and type 55 takes both files of type 2.
TEST_F(Shapes, FileNumbersAndTextureFlags) {
    struct Row {
        int32_t t, software, hardware;
        bool textured;
    };
    const Row rows[] = {{0, 0, 0, false},       {1, 0, 0, false},       {2, 1003, 2003, true},
                        {9, 1010, 2010, false}, {30, 1031, 2031, false}, {35, 1036, 2036, false},
                        {36, 1037, 2037, true}, {39, 1007, 2040, true},  {43, 1008, 2044, true},
                        {46, 1006, 2047, true}, {55, 1003, 2003, true},  {61, 1004, 2062, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.t);
        EXPECT_EQ(SoftwareShapeNumber(r.t), r.software);
        EXPECT_EQ(HardwareShapeNumber(r.t), r.hardware);
        EXPECT_EQ(ShapeTypeTextured(r.t), r.textured);
        // A textured type must also belong to a texture class, since the class decides which sheet
        // it gets.
        if (r.textured) {
            EXPECT_GE(TextureClassOfType(r.t), 0);
        }
    }
}

// Model x is file y and model y is minus file x, for points and normals alike. The face of colour
// 0x99 is the attached one; it must be missing from the face array and from the octant lists too,
// hence the count of 4 in both.
TEST_F(Shapes, ConversionExchangesAxesAndLeavesAttachedFacesOut) {
    dir.WriteShape(1013, shape_test::WedgeWithAttachedFace());  // type 12
    ObjectShape* s = LoadObjectShape(12);
    ASSERT_NE(s, nullptr);
    const ShapeLevel& l = *s->levels[0];
    EXPECT_EQ(l.shapeNumber, 13);
    ASSERT_EQ(l.faceCount, 4);
    // File point (100, 50, 0) becomes (50, -100, 0); normal (375, 0, 938) << 6 likewise.
    EXPECT_EQ(l.points[2].x, 50);
    EXPECT_EQ(l.points[2].y, -100);
    EXPECT_EQ(l.faces[1].normal[0], 0);
    EXPECT_EQ(l.faces[1].normal[1], -375 * 64);
    EXPECT_EQ(l.faces[1].normal[2], 938 * 64);
    for (const ShapeFace& f : l.faces) EXPECT_NE(f.colour, 0x99);
    EXPECT_EQ(l.faces[2].fillColour, 0x22 << 16);
    EXPECT_EQ(l.octants[5].count, 4);
    // The octant lists point into the level's own face array, so that array must not move or be
    // resized once the lists are built.
    EXPECT_EQ(l.octants[5].faces[3], &l.faces[3]);
    EXPECT_EQ(l.faces[3].indices[1], 5);
}

// A failed load is remembered for the type, so writing the file afterwards changes nothing until
// FreeAllShapes clears the memory. Types run from 0 to 61; a number on either side of that range
// gives null without a load.
TEST_F(Shapes, MissingShapeIsNotRetriedUntilTheTableIsFreed) {
    EXPECT_EQ(LoadObjectShape(0), nullptr);  // file 0 is missing
    dir.WriteShape(0, shape_test::Cube());
    EXPECT_EQ(LoadObjectShape(0), nullptr);  // remembered as missing
    FreeAllShapes();
    EXPECT_NE(LoadObjectShape(0), nullptr);
    EXPECT_EQ(LoadObjectShape(-1), nullptr);
    EXPECT_EQ(LoadObjectShape(62), nullptr);
}

// The three colours tell which file a shape came from: 0x31 and 0x32 are software files, 0x33 is
// the hardware one. Type 2 has no hardware file on purpose, to reach the fallback.
TEST_F(Shapes, RendererSwitchReloadsWithHardwareFirstAndSoftwareFallback) {
    dir.WriteShape(1003, shape_test::Cube(40, 0x31));  // type 2 software
    dir.WriteShape(1006, shape_test::Cube(40, 0x32));  // type 5 software
    dir.WriteShape(2006, shape_test::Cube(40, 0x33));  // type 5 hardware
    ASSERT_NE(LoadObjectShape(2), nullptr);
    EXPECT_EQ(LoadObjectShape(5)->levels[0]->faces[0].colour, 0x32);
    g_Hardware3D = 1;
    // The first load after the switch frees all the shapes of the other renderer, not just this
    // type's, so shape pointers obtained before it must not be used any more.
    ObjectShape* hw = LoadObjectShape(5);
    ASSERT_NE(hw, nullptr);
    EXPECT_EQ(hw->levels[0]->faces[0].colour, 0x33);
    EXPECT_EQ(g_ObjectShapes[2], nullptr);  // the software shapes were freed
    ObjectShape* fallback = LoadObjectShape(2);  // no 2003: the software file
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->levels[0]->faces[0].colour, 0x31);
    // Floating-point points are made in hardware mode even when the shape came from the software
    // file: one for each of the cube's 8 points.
    EXPECT_EQ(fallback->levels[0]->pointsF.size(), 8u);
}

// A vertex normal is the sum of the normals of the faces that list the point, one for each
// listing, brought to length 1. The cube's 8 points and the added one make 9, with three floats
// each: 27.
TEST_F(Shapes, HardwareVertexNormalsAndColours) {
    BsfShape s = shape_test::Cube(40, 0x30);
    // Face 0 lists point 0 twice: it counts twice for that point.
    s.parts[0].faces[0].indices = {0, 2, 6, 4, 0};
    s.parts[0].points.push_back({0, 0, 0});  // used by no face
    dir.WriteShape(2003, s);
    // The palette has to be filled before the load, because the faces take their red, green and
    // blue from it at that time.
    g_ScreenPalette.rgb[0x30][0] = 200;
    g_ScreenPalette.rgb[0x30][1] = 100;
    g_ScreenPalette.rgb[0x30][2] = 0;
    g_Hardware3D = 1;
    ObjectShape* shape = LoadObjectShape(2);
    ASSERT_NE(shape, nullptr);
    const ShapeLevel& l = *shape->levels[0];
    ASSERT_EQ(l.vertexNormals.size(), 27u);
    // Point 0 (file -x, -y, -z): model normals (0, 1, 0) twice, (-1, 0, 0), (0, 0, -1).
    const float* n = &l.vertexNormals[0];
    const float len = std::sqrt(4.0f + 1.0f + 1.0f);
    EXPECT_NEAR(n[0], -1.0f / len, 1e-5f);
    EXPECT_NEAR(n[1], 2.0f / len, 1e-5f);
    EXPECT_NEAR(n[2], -1.0f / len, 1e-5f);
    // Point 7 is shared by three faces once each.
    EXPECT_NEAR(l.vertexNormals[21] * l.vertexNormals[21], 1.0f / 3.0f, 1e-5f);
    // The ninth point is on no face; its sum has length zero, and the result must stay 0 and not
    // come from a division by zero.
    EXPECT_EQ(l.vertexNormals[24], 0.0f);
    EXPECT_EQ(l.faces[1].red, 200);
    // A highlight adds half the colour, but no more than is left up to 255: red 200 would gain 100
    // and gets 55, green 100 gains its full 50.
    EXPECT_EQ(l.faces[1].highlightRed, 55.0f);   // 200 + 100 passes 255
    EXPECT_EQ(l.faces[1].highlightGreen, 50.0f);
    EXPECT_EQ(l.faces[1].highlightBlue, 0.0f);
    // The whole normal component, 65536, is divided by 65535, so the result lies a little beyond
    // -1.
    EXPECT_NEAR(l.faces[1].normalF[1], -65536.0f / 65535.0f, 1e-6f);
}

// Kept at file scope so that the plain function below can record into it.
std::vector<int32_t> g_TextureRequests;
bool RecordTexture(int32_t id) {
    g_TextureRequests.push_back(id);
    return true;
}

// Ids already seen are not requested again, but just four are remembered. 7, 8, 9 and 10 fill the
// list, so the second 7 is skipped, while 11 finds no room and is requested both times.
TEST_F(Shapes, TextureIdsSeenHoldFour) {
    BsfShape s = shape_test::Cube();
    s.version = 5;
    const int32_t ids[] = {7, 7, 8, 9, 10, 11, 11};
    BsfFace extra = s.parts[0].faces[0];
    s.parts[0].faces.push_back(extra);
    for (size_t i = 0; i < 7; ++i) s.parts[0].faces[i].textureId = ids[i];
    dir.WriteShape(1003, s);
    g_TextureRequests.clear();
    SetShapeTextureLoader(RecordTexture);
    ASSERT_NE(LoadObjectShape(2), nullptr);
    EXPECT_EQ(g_TextureRequests, (std::vector<int32_t>{7, 8, 9, 10, 11, 11}));
}

// A sheet whose pixel (x, y) is (x + 3y) & 0xFF, never 0 in the sub-images' corners.
std::string Sheet(int32_t w, int32_t h) {
    std::vector<uint8_t> px(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) px[size_t(y) * w + x] = uint8_t((x + 3 * y) & 0xFF);
    return TextureSheet(w, h, px);
}

// A slot is shared by all types of a class, so type 8 gets the sheet already loaded for type 2.
// The corner checks rely on the sheet's pattern: image 0 starts at (96, 192), where the pixel is
// 96 + 576 = 672, or 160 in a byte.
TEST_F(Shapes, TextureSheetIsCutIntoTenImagesAndSmallSheetsAreRefused) {
    dir.Write("INSIG_US.DIB", Sheet(320, 384));
    const int32_t slot = GetTypeTexture(2, 1);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(GetTypeTexture(8, 1), slot);  // same class 0: same slot
    struct Cut {
        int image, left, top, width, height;
    };
    const Cut cuts[] = {{0, 96, 192, 192, 64}, {2, 0, 320, 320, 64}, {4, 0, 128, 64, 96},
                        {5, 256, 0, 64, 96},   {9, 128, 64, 128, 64}};
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.image);
        const TextureImage* img = SlotTextureImage(slot, c.image);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->width, c.width);
        EXPECT_EQ(img->height, c.height);
        EXPECT_EQ(img->rows[0][0], uint8_t(c.left + 3 * c.top));
        // The last row and column are checked as well, since a wrong width or row step would still
        // leave the first pixel right.
        EXPECT_EQ(img->rows[c.height - 1][c.width - 1],
                  uint8_t(c.left + c.width - 1 + 3 * (c.top + c.height - 1)));
    }
    // Sheets one pixel short either way are refused like unreadable files.
    for (auto [w, h] : {std::pair{319, 384}, std::pair{320, 383}, std::pair{16, 16}}) {
        SCOPED_TRACE(w * 1000 + h);
        dir.Write("INSIG_UK.DIB", Sheet(w, h));
        EXPECT_EQ(GetTypeTexture(5, 1), -1);  // class 1
        // A refused sheet must leave the next slot free, owner -1, or repeated failures would use
        // the slots up.
        EXPECT_EQ(g_TextureSlots[1].owner, -1);
    }
    dir.Write("INSIG_UK.DIB", "BM not a picture");
    EXPECT_EQ(GetTypeTexture(5, 1), -1);
    // Freeing reports 1 for a slot in use and 0 for one that is already free.
    EXPECT_EQ(FreeTextureSlot(slot), 1);
    EXPECT_EQ(FreeTextureSlot(slot), 0);
}

// Both copies of the sheet are loaded into different slots and compared image by image, so the
// compressed path must end in the same texels as the plain one.
TEST_F(Shapes, LzCompressedSheetsAreReadLikePlainOnes) {
    const std::string sheet = Sheet(320, 384);
    dir.Write("INSIG_US.DIB", sheet);
    ASSERT_EQ(LoadTextureSlot(0, "INSIG_US.DIB", 1), 1);
    // The 'B' is the last letter of the DIB extension, which the SZDD header has a field for.
    dir.Write("INSIG_UK.DIB", SzddCompress(sheet, 'B'));
    ASSERT_EQ(LoadTextureSlot(1, "INSIG_UK.DIB", 1), 1);
    for (int32_t image = 0; image < kTextureImagesPerGroup; ++image)
        EXPECT_EQ(g_TextureSlots[1].images[0][size_t(image)].texels, g_TextureSlots[0].images[0][size_t(image)].texels)
            << image;
    // A compressed sheet cut short does not expand to its recorded length: refused.
    const std::string packed = SzddCompress(sheet, 'B');
    dir.Write("INSIG_JP.DIB", packed.substr(0, packed.size() / 2));
    EXPECT_EQ(LoadTextureSlot(2, "INSIG_JP.DIB", 1), 0);
}

TEST_F(Shapes, NoSlotLeftForAnEleventhSheet) {
    dir.Write("INSIG_US.DIB", Sheet(320, 384));
    for (int32_t i = 0; i < kTextureSlotCount; ++i) {
        ASSERT_EQ(LoadTextureSlot(i, "INSIG_US.DIB", 1), 1);
        // Owner -2 is neither the free mark -1 nor the class of type 2, so the request below can
        // neither reuse a slot nor find an empty one.
        g_TextureSlots[size_t(i)].owner = -2;
    }
    EXPECT_EQ(GetTypeTexture(2, 1), -1);
}

// ---- moving parts ----

struct Parts : Shapes {
    // Owned by the fixture and released in TearDown. It starts as null so that the delete there is
    // harmless if SetUp stops early.
    MovingPartState* states = nullptr;
    void SetUp() override {
        Shapes::SetUp();
        BsfShape s = shape_test::Propeller();
        s.parts[0].moving = {{1, 0, 4, 120}, {2, 4, 2, 60}, {3, 8, 3, 30}};
        dir.WriteShape(1003, s);  // type 2
        states = AllocPartStates();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        delete[] states;
        Shapes::TearDown();
    }
};

// Starting at tick 1000, the blades speed up for 210 ticks and run on until 1390, when they stop
// and the disc takes over. The ticks on both sides of the change, 1389 and 1390, are checked so
// that the two are not running together.
TEST_F(Parts, SpinUpHandsOverToTheDiscAt390) {
    ResetPartAnimations(2, states, 1000);
    EXPECT_EQ(states[0].flags, kPartStopped);
    // The shape has three moving records, so the fourth state has none and stays idle, whereas a
    // reset marks those with a record as stopped.
    EXPECT_EQ(states[3].flags, kPartIdle);
    StartPartAnimations(2, 1, 1, 0, 0, 200, 0, states, 1000);
    MovingPartState& disc = states[0];
    MovingPartState& blades = states[1];
    EXPECT_EQ(blades.flags, 0x74);
    EXPECT_EQ(blades.changeEnd, 1000 + 210);
    EXPECT_EQ(blades.endTick, 1000 + 390);
    // Half way through the change the rate is half the record's.
    AdvancePartAnimations(2, 1105, states);
    EXPECT_EQ(blades.rate, 30);
    AdvancePartAnimations(2, 1210, states);
    EXPECT_EQ(blades.rate, 60);
    EXPECT_FALSE(blades.flags & kPartRateChanging);
    AdvancePartAnimations(2, 1389, states);
    EXPECT_TRUE(blades.flags & kPartRunning);
    EXPECT_FALSE(disc.flags & kPartRunning);
    AdvancePartAnimations(2, 1390, states);
    EXPECT_EQ(blades.flags, kPartStopped);
    EXPECT_TRUE(disc.flags & kPartRunning);
    // The running disc turns at a throttle-dependent rate: R - (R >> 1) at 0, R at 200.
    StartPartAnimations(2, 1, 1, 0, 0, 0, 0, states, 1391);
    EXPECT_EQ(disc.rate, 60);
    StartPartAnimations(2, 1, 1, 0, 0, 200, 0, states, 1392);
    EXPECT_EQ(disc.rate, 120);
    // Stopping: the disc stops at once and the blades spin down over 210 ticks.
    StartPartAnimations(2, 1, 0, 1, 0, 200, 0, states, 2000);
    EXPECT_EQ(disc.flags, kPartStopped);
    EXPECT_EQ(blades.flags, kPartRunning | kPartRateChanging);
    AdvancePartAnimations(2, 2210, states);
    // The spin-down mirrors the spin-up: begun at 2000, the rate has reached 0 at 2000 + 210.
    EXPECT_EQ(blades.rate, 0);
}

// Each tick adds the rate to the remainder, and every full 60 in it moves the part on by one
// state. What is left over is carried to the next call, so uneven rates lose nothing between
// frames.
TEST_F(Parts, AdvanceCountsStatesWithTheRemainder) {
    ResetPartAnimations(2, states, 0);
    MovingPartState& p = states[0];  // 4 states at 120 per second
    p.flags = kPartRunning;
    // Set to 90 by hand because it is not a multiple of 60 and so leaves a remainder to carry.
    p.rate = 90;
    AdvancePartAnimations(2, 1, states);  // 90 / 60: one state, 30 left
    EXPECT_EQ(p.state, 1);
    EXPECT_EQ(p.remainder, 30);
    AdvancePartAnimations(2, 3, states);  // 30 + 180 = 210: three states
    // From state 1 three more make 4, which is state 0 again with wrapped still 0. The next call
    // adds six, giving 6 - 4 = state 2, and that one sets wrapped.
    EXPECT_EQ(p.state, 0);
    EXPECT_EQ(p.wrapped, 0);
    AdvancePartAnimations(2, 7, states);  // 30 + 360: six states, past the last
    EXPECT_EQ(p.state, 2);
    EXPECT_EQ(p.wrapped, 1);
}

// The lookup goes by kind and not by index: kind 4 is the second record. Idle states are passed
// over, so before the first reset even kind 0 finds nothing.
TEST_F(Parts, GetShapePartSkipsIdleStatesAndKindEightFollowsTheFlag) {
    EXPECT_EQ(GetShapePart(2, states, 0), nullptr);  // all idle
    ResetPartAnimations(2, states, 0);
    EXPECT_EQ(GetShapePart(2, states, 4), &states[1]);
    // The last number before the states is the flag for kind 8: 0 lets the part run and 1 stops
    // it. The call returns the state it worked on.
    EXPECT_EQ(StartPartAnimations(2, 1, 0, 0, 0, 0, 0, states, 5), &states[2]);
    EXPECT_EQ(states[2].flags, kPartRunning);
    StartPartAnimations(2, 1, 0, 0, 0, 0, 1, states, 6);
    EXPECT_EQ(states[2].flags, kPartStopped);
}

// The slot remembers the shape type its states were prepared for. When the type differs, the
// update resets the states, notes the new type and clears bit 0x4000 of the markings, leaving
// 0x8000 set.
TEST_F(Parts, SlotIsResetWhenItsShapeTypeChanges) {
    PlayerSlot slot{};
    slot.parts = states;
    slot.type = 2;
    slot.lastShapeType = -1;
    slot.markings = kSlotMarkingsReset;
    UpdatePlanePartAnimations(slot, 100);
    EXPECT_EQ(slot.lastShapeType, 2);
    EXPECT_EQ(slot.markings & 0x4000, 0);
    EXPECT_TRUE(slot.markings & 0x8000);
    EXPECT_EQ(states[1].flags, 0x74);  // engine 0 spinning up
    EXPECT_EQ(states[2].flags, kPartRunning);  // bits 4-5 clear: kind 8 runs
    // No file was written for type 3, yet the type is still noted as the last one, and the old
    // shape's states must not keep running.
    slot.type = 3;  // no shape: every state idle
    UpdatePlanePartAnimations(slot, 101);
    EXPECT_EQ(slot.lastShapeType, 3);
    EXPECT_EQ(states[1].flags, kPartIdle);
}

// ---- drawing ----

struct Drawing : Shapes {
    render_test::Canvas canvas{160, 120, 0};
    void SetUp() override {
        Shapes::SetUp();
        SetRenderViewport(0, 0, canvas.width, canvas.height, canvas.width, canvas.height,
                          canvas.pixels.data(), 1);
        g_ViewContext.bitmap = canvas.bitmap;
        g_Camera = CameraOutputs{};
        g_ColourRemapOn = false;
        // World (x forward, y left, z up) is camera space; the eye at the origin.
        FixedMatrixIdentity(g_ViewContext.viewMatrix);
        for (int32_t& e : g_ViewContext.terrainEye) e = 0;
        g_ObjectDraw = DefaultObjectDrawSettings();
        // Shadows and damage are left off; the test that needs them switches them on.
        g_ObjectDraw.renderFlags = kDetailNearLevel | kDetailTextures;
    }
    ShapeDrawObject Object(int32_t x, int32_t y = 0, int32_t z = 0) {
        ShapeDrawObject o;
        o.shapeType = 2;
        o.x = x, o.y = y, o.z = z;
        // Headings are in tenths of a degree: 2700 + 900 is 3600, one full turn, which leaves the
        // model's axes along the world's.
        o.heading = 2700;  // + 900: model x along world x
        return o;
    }
};

TEST_F(Drawing, AFaceOnAPointBeyondTheTransformedOnesIsNotDrawn) {
    // The readers refuse levels of more points than the transformed point buffer holds; a
    // level made otherwise keeps its faces on the points past it out of the back-face test.
    dir.WriteShape(1003, shape_test::Cube(40, 0x30));
    ObjectShape* shape = LoadObjectShape(2);
    ASSERT_NE(shape, nullptr);
    ShapeLevel& level = *shape->levels[0];
    level.points.resize(size_t(kMaxLevelPoints) + 500);
    level.pointCount = int16_t(level.points.size());
    // The face reads its points through the shared index store, so changing entry 0 redirects the
    // first face. The new index is inside the enlarged point array but 400 past the start of what
    // the transformed buffer does not hold.
    level.indexStore[0] = int16_t(kMaxLevelPoints + 400);  // the first face's first point
    ShapeDrawObject o = Object(400);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    // The cube has six faces. The redirected one must be left out, while the others have to go
    // through the normal test, so at least one is still drawn.
    EXPECT_LE(g_LastObjectDraw.faces, 5);
    EXPECT_GT(g_LastObjectDraw.faces, 0);
}

// The shape's two parts become levels 0 and 1. The distance picks the level, and far enough away,
// or with no shape at all, the object shrinks to a dot.
TEST_F(Drawing, VisibilityDotAndLevels) {
    BsfShape s = shape_test::Cube(40, 0x30);
    s.parts.push_back(shape_test::CubePart(40, 0x50));
    dir.WriteShape(1003, s);
    ShapeDrawObject o = Object(400);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    EXPECT_EQ(g_LastObjectDraw.level, 0);
    EXPECT_GT(g_LastObjectDraw.faces, 0);
    // Integer division: 400 / 24 is 16.
    EXPECT_EQ(o.distance24, 400 / 24);
    EXPECT_EQ(o.onScreen, 1);
    EXPECT_EQ(o.screenX, 80);
    // Beyond the near distance: level 1; at the far distance exactly: a dot.
    o = Object(9601);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_EQ(g_LastObjectDraw.level, 1);
    o = Object(42000);
    // The canvas is cleared so that the two pixels counted belong to this dot and not to an
    // earlier drawing.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.dot);
    EXPECT_EQ(canvas.Count(g_ObjectDraw.dotColour), 2);
    // A centre one pixel outside the view (x = 160 here) is not drawn, unless flag 0x400.
    // left = -(x - 80) * depth / 80 at depth 400: x = 160 at left -400, x = 159 at -395.
    o = Object(400, -400);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_FALSE(g_LastObjectDraw.drawn);
    o = Object(400, -395);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    o = Object(400, -400);
    o.flags = 0x400;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    // One level: level 0 at any distance.
    dir.WriteShape(1004, shape_test::Cube());
    o = Object(20000);
    o.shapeType = 3;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_EQ(g_LastObjectDraw.level, 0);
    // A type without a shape is a dot.
    o = Object(400);
    // Type 4 has no file here, so it is a dot even at a depth of 400, where type 2 is drawn in
    // full.
    o.shapeType = 4;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_TRUE(g_LastObjectDraw.dot);
}

TEST_F(Drawing, MovingPartFacesFollowTheirStates) {
    dir.WriteShape(1003, shape_test::Propeller());
    MovingPartState* states = AllocPartStates();
    ShapeDrawObject o = Object(300);
    o.heading = 0;  // the disc faces the eye
    // Clears the canvas before each drawing, so a colour counted afterwards comes from the current
    // part states alone.
    auto draw = [&] {
        std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
        o.parts = states;
        DrawShapeSoftware(o, g_ViewContext, 0x10000);
    };
    draw();  // all idle: only the hub
    EXPECT_EQ(g_LastObjectDraw.faces, 1);
    ResetPartAnimations(2, states, 0);
    draw();  // stopped parts are never drawn, whatever their state
    EXPECT_EQ(g_LastObjectDraw.faces, 1);
    // The disc is drawn in any state while it runs and just changes colour, 79 or 80. The blades
    // differ: of their faces, the one belonging to the current state is drawn and the rest are
    // skipped.
    states[0].flags = kPartRunning;  // the disc: colour 79 in its state, else 80
    states[0].state = 0;
    draw();
    EXPECT_GT(canvas.Count(79), 0);
    states[0].state = 2;
    draw();
    EXPECT_GT(canvas.Count(80), 0);
    EXPECT_EQ(canvas.Count(79), 0);
    states[1].flags = kPartRunning;  // blades: only the face of the current state
    states[1].state = 1;
    draw();
    EXPECT_GT(canvas.Count(0x43), 0);
    EXPECT_EQ(canvas.Count(0x42), 0);
    // This fixture does not derive from Parts, so the states belong to the test and are released
    // here.
    delete[] states;
}

// Counted by the debris hook, a lambda without captures, and therefore kept outside the test.
int g_DebrisPieces = 0;

TEST_F(Drawing, ShadowOnTheGroundAndDebrisOncePerDestruction) {
    dir.WriteShape(1003, shape_test::Cube(40, 0x30));
    g_ViewContext.terrainEye[2] = 300;  // the eye 300 above the ground
    g_ObjectDraw.renderFlags |= kDetailShadows | kDetailDamage;
    SetLightAngles(0, 90);
    // The ground colour is a non-zero 0x25 because a shadow darkens what is already there by
    // looking the pixel up in g_ShadowMap.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0x25);
    ShapeDrawObject o = Object(800, 0, 300);
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    // If the map left 0x25 as it is, the counts below would count bare ground, so the test stops
    // here in that case.
    ASSERT_NE(g_ShadowMap[0x25], 0x25);
    EXPECT_GT(canvas.Count(g_ShadowMap[0x25]), 20);
    // No shadow without the detail flag.
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0x25);
    g_ObjectDraw.renderFlags &= ~kDetailShadows;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_EQ(canvas.Count(g_ShadowMap[0x25]), 0);

    ObjectEffectHooks hooks;
    hooks.debrisBurst = [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t vz, int32_t life, int32_t,
                           int32_t) {
        EXPECT_GE(vz, 0);
        EXPECT_EQ(life, 60);
        ++g_DebrisPieces;
    };
    SetObjectEffectHooks(hooks);
    g_DebrisPieces = 0;
    g_ObjectDraw.now = 1000;
    // The destruction lies 5 ticks before now, so the next drawing finds it fresh and throws one
    // to four pieces.
    o.destroyedTick = 995;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_GE(g_DebrisPieces, 1);
    EXPECT_LE(g_DebrisPieces, 4);
    // The drawing sets bit 0x2 in the object itself. The same object has to be passed again for
    // the mark to hold back a second burst; a fresh copy made from before the drawing would not
    // carry it.
    EXPECT_TRUE(o.flags & 0x2);
    const int first = g_DebrisPieces;
    DrawShapeSoftware(o, g_ViewContext, 0x10000);
    EXPECT_EQ(g_DebrisPieces, first);
    SetObjectEffectHooks({});
    // The eye height is a global that the plain Shapes fixture does not reset.
    g_ViewContext.terrainEye[2] = 0;
}

TEST_F(Drawing, TexturedFacesUseTheirPlacementAndFallBackOutsideIt) {
    dir.Write("INSIG_US.DIB", Sheet(320, 384));
    BsfShape s = shape_test::Cube(40, 0x30);
    // Texture corners are derived from the point's side of the cube: u grows with file x and v
    // falls with z, so the top of the picture lies at the top of the face.
    for (BsfPoint& p : s.parts[0].points) {
        p.u = p.x > 0 ? 0xFFFF : 0;
        p.v = p.z > 0 ? 0 : 0xFFFF;
    }
    s.parts[0].faces[2].flags = 0x400;  // file -y: faces the eye after the exchange
    // Placements 7 to 16 stand for the ten images of a sheet. Both ends are tried together with
    // the values just outside, 6 and 17, which must still draw the face, only without its texture.
    for (int16_t placement : {int16_t(7), int16_t(16), int16_t(17), int16_t(6)}) {
        SCOPED_TRACE(placement);
        s.parts[0].faces[2].texturePlacement = placement;
        // A loaded shape stays in the table, so without this the rewritten file would not be read
        // and the first placement would be tested four times.
        FreeAllShapes();
        dir.WriteShape(1003, s);
        ShapeDrawObject o = Object(300);
        DrawShapeSoftware(o, g_ViewContext, 0x10000);
        EXPECT_EQ(g_LastObjectDraw.textured, placement >= 7 && placement <= 16 ? 1 : 0);
        EXPECT_GT(g_LastObjectDraw.faces, 0);
    }
}

}  // namespace
