// Golden scenes of the out-the-window view drawn by both renderers: the software one into
// its 8-bit surface, the hardware one through the vertex batch on the OpenGL device (Mesa
// under the virtual X server). The two pictures differ where the renderers differ by design
// (lighting by palette steps against 24-bit highlights, the software sky bands and haze
// against the hardware band and ground quad, the sun disc, sprite effects against
// billboards), and agree
// elsewhere within the stated tolerance. Both pictures are kept beside the software goldens
// (SKYREN_UPDATE_GOLDEN=1 rewrites the hardware one).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/user.h"
#include "platform/gfx/gl_device.h"
#include "platform/ui/wx_ui.h"
#include "render/hw_batch.h"
#include "render/hw_billboards.h"
#include "render/hw_font.h"
#include "render/hw_pipeline.h"
#include "render/hw_scene.h"
#include "render/hw_sky.h"
#include "render/hw_textures.h"
#include "render/camera.h"
#include "render/object_shapes.h"
#include "render/palette_effects.h"
#include "render/pixels8.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "sim/weapons/weapons.h"
#include "testsupport/png_file.h"
#include "testsupport/scene_rig.h"
#include "testsupport/temp_dir.h"

namespace {

using testsupport::kAirfieldX;
using testsupport::kAirfieldY;

constexpr uint32_t kGoldenFlags = 0x10 | 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;
constexpr int32_t kWidth = 320, kHeight = 240;

// The tolerance: a pixel differs when one of its channels differs by more than 48 (about
// three steps of a palette ramp); at most 20 percent of the pixels may differ (15 and 16
// percent do: the sky's gradient and the haze band, which the renderers draw differently).
constexpr int kChannelTolerance = 48;
constexpr double kShareTolerance = 0.20;

struct Difference {
    double share = 0;  // of pixels beyond the channel tolerance
    int largest = 0;   // largest channel difference
};

Difference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int channelTolerance) {
    Difference d;
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int worst = 0;
        for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((a[i] >> s) & 255) - int((b[i] >> s) & 255)));
        d.largest = std::max(d.largest, worst);
        differing += worst > channelTolerance;
    }
    d.share = a.empty() ? 0 : double(differing) / double(a.size());
    return d;
}

void SetScenePalette() {
    const std::vector<uint8_t> rgb = testsupport::ScenePaletteRgb();
    g_ScreenPalette.count = 256;
    for (size_t i = 0; i < 256; ++i)
        for (size_t k = 0; k < 3; ++k) g_ScreenPalette.rgb[i][k] = rgb[i * 3 + k];
}

uint32_t PaletteColour(uint8_t index) {
    const uint8_t* c = g_ScreenPalette.rgb[index];
    return (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2];
}

ShapeDrawObject Plane(int16_t type, int32_t x, int32_t y, int32_t z, int16_t heading, int16_t roll) {
    ShapeDrawObject o;
    o.shapeType = type;
    o.x = x, o.y = y, o.z = z;
    o.heading = heading, o.roll = roll;
    o.size = 20;
    return o;
}

// The frame of the "airfield" golden scene on a rig made for the renderer in use.
void DrawAirfield(testsupport::SceneRig& rig) {
    rig.SetEye(kAirfieldX - 1500, kAirfieldY - 16000, 700, 100, -50);
    rig.AddAircraft(Plane(2, kAirfieldX - 1300, kAirfieldY - 14200, 780, 1350, 150));
    rig.AddAircraft(Plane(5, kAirfieldX + 300, kAirfieldY - 9000, 2, 2700, 0));
    OutsideViewFrame f;
    f.now = 1000;
    f.renderFlags = kGoldenFlags;
    rig.Render(f);
}

// A dogfight at altitude with tracers (the hardware draws them as points).
void DrawDogfight(testsupport::SceneRig& rig) {
    const int32_t x = kAirfieldX, y = kAirfieldY - 30000, z = 26000;
    rig.SetEye(x, y, z - 350, 0, 60);
    const uint32_t now = 3000;
    rig.AddAircraft(Plane(2, x + 250, y + 1500, z - 60, 1010, -200));
    rig.AddAircraft(Plane(2, x - 700, y + 2600, z + 160, 3500, 500));
    rig.AddAircraft(Plane(5, x - 300, y + 4200, z + 120, 3530, 0));
    ClearTracers();
    for (int32_t k = 0; k < 12; ++k)
        AddTracer({int32_t(now) + 100, int32_t(now), x + 250 - 45 * k, y + 1600 + 220 * k, z - 50 + 14 * k, 0, 0, 0});
    OutsideViewFrame f;
    f.now = now;
    f.renderFlags = kGoldenFlags;
    f.tracers = &g_tracers;
    f.projectileColour = 0x3F;
    rig.Render(f);
    ClearTracers();
}

// At altitude, looking level towards the sun over the coast.
void DrawHorizonSun(testsupport::SceneRig& rig) {
    SetLightAngles(200, 14);
    const double heading = std::atan2(double(g_Light.world[0]), double(g_Light.world[1])) * 1800.0 / M_PI;
    rig.SetEye(kAirfieldX - 60000, kAirfieldY - 50000, 52000, int16_t(std::lround(heading + 3600) % 3600), 60);
    OutsideViewFrame f;
    f.now = 2000;
    f.renderFlags = kGoldenFlags;
    rig.Render(f);
}

// A bomb falling towards a hangar that an earlier one set on fire.
void DrawBomb(testsupport::SceneRig& rig) {
    const int32_t hx = kAirfieldX + 3400, hy = kAirfieldY - 1800;
    rig.SetEye(hx - 1800, hy - 4200, 600, 200, -40);
    const uint32_t now = 4000;
    for (BombRecord& b : g_bombs) b = BombRecord{};
    BombRecord& next = g_bombs[1];
    next.kind = 0x12;
    next.explodeTick = int32_t(now + 200);
    next.x = hx - 1150, next.y = hy - 3000, next.z = 760;
    next.vx = 300, next.vy = 700, next.vz = -500;
    OutsideViewFrame f;
    f.renderFlags = kGoldenFlags;
    f.now = now;
    rig.Render(f);
    for (BombRecord& b : g_bombs) b = BombRecord{};
}

// The set-up both kinds of hardware picture share: the airfield theater, the scene palette
// and the OpenGL device; a hardware picture drawn on it and checked against its kept
// reference.
class HwSceneGlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ui.IsReady());
        testsupport::WriteAirfieldTheater(dir.str());
        SetScenePalette();
        device = gfx::GlDevice::Open(nullptr, kWidth, kHeight);
        ASSERT_NE(device, nullptr) << "no OpenGL context";
    }
    void TearDown() override {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
        g_Hardware3D = 0;
        FreeAllShapes();
    }
    // The hardware renderer's picture of `draw` on a rig made for it (shapes and blocks
    // loaded for the hardware renderer).
    std::vector<uint32_t> DrawHardware(void (*draw)(testsupport::SceneRig&), uint32_t clear = PaletteColour(SceneColoursFor(0).fill)) {
        g_Hardware3D = 1;
        FreeAllShapes();
        FreeD3DBatch();
        SetD3DBatchDevice(device.get());
        std::vector<uint32_t> hardware;
        testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, kWidth, kHeight, folders);
        EXPECT_TRUE(rig.loaded());
        if (!rig.loaded()) return hardware;
        device->BeginScene(clear);
        draw(rig);
        FlushD3DBatch();
        device->EndScene();
        device->ReadPixels(&hardware);
        return hardware;
    }
    // The picture against its kept reference "scene_<name>_hw.png": the same but for the
    // driver's rounding (SKYREN_UPDATE_GOLDEN=1 rewrites it; SKYREN_HW_SHOT=<prefix> writes
    // the pictures for a look).
    void CheckReference(const std::string& name, const std::vector<uint32_t>& hardware) {
        ASSERT_EQ(hardware.size(), size_t(kWidth) * size_t(kHeight));
        const std::string path = std::string(SKYREN_SOURCE_DIR) + "/render/tests/golden/scene_" + name + "_hw.png";
        if (const char* u = std::getenv("SKYREN_UPDATE_GOLDEN"); u && std::string(u) == "1")
            gfx::WriteRgbPng(path, hardware.data(), kWidth, kHeight, kWidth * 4);
        if (const char* shot = std::getenv("SKYREN_HW_SHOT"))
            gfx::WriteRgbPng(std::string(shot) + "_" + name + "_hw.png", hardware.data(), kWidth, kHeight, kWidth * 4);
        std::vector<uint32_t> kept;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(gfx::ReadPng(path, &kept, &w, &h)) << path;
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        const Difference k = Compare(kept, hardware, 8);
        EXPECT_LE(k.share, 0.01) << "the hardware frame differs from its reference picture " << name;
    }
    WxUi ui;
    testsupport::TempDir dir;
    const std::vector<std::string> folders = {SKYREN_SHAPES_DIR, SKYREN_EFFECTS_DIR};
    std::unique_ptr<gfx::GlDevice> device;
};

struct HwSceneCase {
    const char* name;
    void (*draw)(testsupport::SceneRig&);
};

class HwSceneGl : public HwSceneGlFixture, public ::testing::WithParamInterface<HwSceneCase> {};

INSTANTIATE_TEST_SUITE_P(Scenes, HwSceneGl,
                         ::testing::Values(HwSceneCase{"airfield", DrawAirfield}, HwSceneCase{"dogfight", DrawDogfight},
                                           HwSceneCase{"horizon_sun", DrawHorizonSun}, HwSceneCase{"bomb", DrawBomb}),
                         [](const ::testing::TestParamInfo<HwSceneCase>& i) { return std::string(i.param.name); });

TEST_P(HwSceneGl, BothRenderersAgreeWithinTheTolerance) {
    const HwSceneCase& scene = GetParam();
    // The software picture.
    g_Hardware3D = 0;
    FreeAllShapes();
    std::vector<uint32_t> software;
    {
        testsupport::SceneRig rig(dir.str(), testsupport::kAirfieldTerrain, kWidth, kHeight, folders);
        ASSERT_TRUE(rig.loaded());
        scene.draw(rig);
        for (uint8_t p : rig.pixels()) software.push_back(PaletteColour(p));
    }
    const int32_t softwareObjects = g_SceneStats.objectsDrawn, softwareBlocks = g_SceneStats.blocksDrawn;
    const std::vector<uint32_t> hardware = DrawHardware(scene.draw);
    EXPECT_EQ(g_SceneStats.objectsDrawn, softwareObjects);
    EXPECT_EQ(g_SceneStats.blocksDrawn, softwareBlocks);
    ASSERT_EQ(hardware.size(), software.size());
    const Difference d = Compare(software, hardware, kChannelTolerance);
    std::printf("%s, software against hardware: %.1f %% of the pixels differ by more than %d, largest %d\n",
                scene.name, d.share * 100, kChannelTolerance, d.largest);
    EXPECT_LE(d.share, kShareTolerance);
    if (const char* shot = std::getenv("SKYREN_HW_SHOT"))
        gfx::WriteRgbPng(std::string(shot) + "_" + scene.name + "_sw.png", software.data(), kWidth, kHeight, kWidth * 4);
    CheckReference(scene.name, hardware);
}

// The hardware path's own pieces, which the software picture has no counterpart of: the
// textured sky band, the ground mesh with its four textures, and billboard effects (an
// explosion, a smoke trail and a flak burst) drawn from the generated textures. Compared
// with its kept reference picture only.
class HwSceneGlTextures : public HwSceneGlFixture {};

void DrawTexturedScene(testsupport::SceneRig& rig) {
    const int32_t x = kAirfieldX, y = kAirfieldY - 30000, z = 6000;
    rig.SetEye(x, y, z, 0, -80);
    rig.AddAircraft(Plane(2, x + 150, y + 1800, z - 120, 300, -300));
    const uint32_t now = 500;
    // Coordinates of the effects in effect units (a sixteenth of a world unit).
    ASSERT_NE(SpawnEffectBillboard((x - 300) / 16, (y + 5000) / 16, (z - 200) / 16, 120, 0, now, 0), nullptr);
    for (int k = 0; k < 6; ++k) {
        BillboardEffect* e = SpawnEffectBillboard((x + 150 + 40 * k) / 16, (y + 1900 + 180 * k) / 16,
                                                  (z - 100 + 20 * k) / 16, 4, 1, now, 0);
        ASSERT_NE(e, nullptr);
        e->record.steps = k;
    }
    ASSERT_NE(SpawnEffectBillboard((x + 600) / 16, (y + 7000) / 16, (z + 700) / 16, 60, 3, now, 0), nullptr);
    OutsideViewFrame f;
    f.now = now;
    f.renderFlags = kGoldenFlags;
    rig.Render(f);
}

TEST_F(HwSceneGlTextures, SkyMeshAndBillboards) {
    CTextureManager textures;
    ASSERT_EQ(textures.Init(device.get(), true, true), 0);
    for (int32_t id : {100, 101, 102, 103, 104, 106, 107, 113})
        ASSERT_EQ(textures.LoadTexture(std::string(SKYREN_EFFECTS_DIR) + "/" + std::to_string(id) + ".bmp", id, 0), 1) << id;
    g_HwMesh = HwTerrainMesh{};
    const std::vector<uint32_t> hardware = DrawHardware(DrawTexturedScene, 0x39AAE7);
    EXPECT_GE(g_SceneStats.objectsDrawn, 1 + 6 + 1);
    ClearBillboardEffects();
    textures.Release();
    CheckReference("textures", hardware);
}

// At 3,500 m (91,900 world units) over the coast, looking level, the flight screen's sky
// fill behind: the textured ground mesh fades into the haze at the horizon (no wall of fog
// below it), and the sky band meets the sky above it without a seam.
void DrawHighOverTheCoast(testsupport::SceneRig& rig) {
    rig.SetEye(kAirfieldX, kAirfieldY - 60000, 91900, 300, 0);
    OutsideViewFrame f;
    f.now = 600;
    f.renderFlags = kGoldenFlags | kDetailFogFarCut;
    rig.Render(f);
}

TEST_F(HwSceneGlTextures, HighOverTheCoast) {
    CTextureManager textures;
    ASSERT_EQ(textures.Init(device.get(), true, true), 0);
    for (int32_t id : {100, 101, 102, 103, 104})
        ASSERT_EQ(textures.LoadTexture(std::string(SKYREN_EFFECTS_DIR) + "/" + std::to_string(id) + ".bmp", id, 0), 1) << id;
    g_HwMesh = HwTerrainMesh{};
    const std::vector<uint32_t> hardware = DrawHardware(DrawHighOverTheCoast, 0x39AAE7);
    textures.Release();
    g_HwMesh = HwTerrainMesh{};
    SetHwFog(false, 0);
    CheckReference("high_coast", hardware);
}

// The map view on the hardware path: the grid's black lines with the sector numbers in 3D
// text, from the font texture made of the flight screen's font (the generated cockpit font
// file). Compared with its kept reference picture.
class HwSceneGlMap : public HwSceneGlFixture {};

// The flight screen's font file: 256 glyph offsets, the cell width and height and the size
// of the glyph data (int32 each, little-endian), then the glyph data.
bool HwSceneReadFont(const std::string& path, std::vector<int32_t>* offsets, std::vector<uint8_t>* bits, int32_t* w,
                     int32_t* h) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto word = [&](size_t i) {
        return int32_t(uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 | uint32_t(b[i + 3]) << 24);
    };
    if (b.size() < 259 * 4) return false;
    offsets->resize(256);
    for (size_t c = 0; c < 256; ++c) (*offsets)[c] = word(c * 4);
    *w = word(256 * 4), *h = word(257 * 4);
    const int32_t size = word(258 * 4);
    if (size <= 0 || b.size() < 259 * 4 + size_t(size)) return false;
    bits->assign(b.begin() + 259 * 4, b.begin() + 259 * 4 + size);
    return true;
}

void DrawMapOfTheAirfield(testsupport::SceneRig& rig) {
    g_ViewState = ViewState{};
    g_CameraSources = CameraSources{};
    g_CameraSources.viewCentreX = kWidth / 2;
    // Over the middle of the airfield's sector, 0x60000 up: a sector is 213 pixels, its
    // boundaries 107 pixels either side of the centre.
    SetMapCamera(kAirfieldX + 0x40000, kAirfieldY + 0x40000, 0x60000 << 4);
    g_ViewState.mapView = 1;
    SetupViewCamera();
    OutsideViewFrame f;
    f.now = 5000;
    f.renderFlags = kGoldenFlags;
    f.mapShown = true;
    f.flightOrFilm = false;
    rig.Render(f);
}

TEST_F(HwSceneGlMap, SectorNumbersInTheFontTexture) {
    std::vector<int32_t> offsets;
    std::vector<uint8_t> bits;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(HwSceneReadFont(std::string(SKYREN_FONTS_DIR) + "/cournew0.fnt", &offsets, &bits, &w, &h));
    const PixelLayout savedLayout = g_PixelLayout;
    g_PixelLayout.glyphOffsets = offsets.data();
    g_PixelLayout.glyphData = bits.data();
    g_PixelLayout.charWidth = w, g_PixelLayout.lineHeight = h;
    const int savedLabels = g_User.GetShowSectorLabels();
    g_User.SetShowSectorLabels(1);
    CTextureManager textures;
    ASSERT_EQ(textures.Init(device.get(), true, true), 0);
    const std::vector<uint32_t> hardware = DrawHardware(DrawMapOfTheAirfield);
    EXPECT_NE(FontTextureHW(), 0u);
    textures.Release();
    g_User.SetShowSectorLabels(savedLabels);
    g_PixelLayout = savedLayout;
    g_ViewState = ViewState{};
    CheckReference("map", hardware);
}

}  // namespace
