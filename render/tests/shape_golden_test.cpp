// Fighters of the generated shape set, with their software textures, drawn by the software
// object drawing and compared byte for byte with reference pictures that a person has
// looked at (SKYREN_UPDATE_GOLDEN=1 rewrites them): the P-51D in its natural metal and the
// Bf 109 in its greys, in the flight palette's colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/matrix.h"
#include "testsupport/png_file.h"
#include "world/world_files.h"
#include "render/camera.h"
#include "render/flight_palette.h"
#include "render/object_draw.h"
#include "render/object_shapes.h"
#include "render/pipeline.h"
#include "render/shape_textures.h"
#include "render/tests/raster_fixture.h"
#include "render/view_setup.h"

namespace {

// The drawing works in palette indices; these colours serve only to encode the picture. The fourth
// byte of each entry is left at 0.
gfx::Palette FlightPngPalette() {
    const PaletteBuffer& b = BuiltInFlightPalette();
    std::vector<gfx::PaletteEntry> e(256);
    for (size_t i = 0; i < 256; ++i) e[i] = {b.rgb[i][0], b.rgb[i][1], b.rgb[i][2], 0};
    gfx::Palette p;
    p.SetEntries(0, 256, e.data());
    return p;
}

struct Fighter {
    int32_t type;
    const char* golden;
};

class ShapeGolden : public ::testing::TestWithParam<Fighter> {};

TEST_P(ShapeGolden, TexturedFighterInItsPaint) {
    const std::string folder = SKYREN_SHAPES_DIR;
    // The opener outlives this statement, so it holds its own copy of the folder name.
    SetWorldFileOpener([folder](const std::string& name, const char* mode) {
        return std::fopen((folder + "/" + name).c_str(), mode);
    });
    g_Hardware3D = 0;
    // Clears what earlier tests in the same process left loaded, including a case that stopped at
    // the ASSERT below before reaching its own frees.
    FreeAllShapes();
    FreeAllTextures();
    InitTextureCache();
    render_test::Canvas c(192, 144, 0x49);
    // Rows 0 to 55 get 0x7B over the canvas's 0x49, so the background has two tones and the lower
    // 88 rows keep the first.
    for (int32_t y = 0; y < 56; ++y)
        for (int32_t x = 0; x < c.width; ++x) c.At(x, y) = 0x7B;
    SetRenderViewport(0, 0, c.width, c.height, c.width, c.height, c.pixels.data(), 1);
    g_ViewContext.bitmap = c.bitmap;
    g_Camera = CameraOutputs{};
    g_ColourRemapOn = false;
    FixedMatrixIdentity(g_ViewContext.viewMatrix);
    for (int32_t& e : g_ViewContext.terrainEye) e = 0;
    g_ObjectDraw = DefaultObjectDrawSettings();
    ShapeDrawObject fighter;
    fighter.shapeType = GetParam().type;
    fighter.heading = 450;
    fighter.pitch = 0;
    fighter.roll = 100;
    fighter.x = 300;
    fighter.z = -120;
    DrawShapeSoftware(fighter, g_ViewContext, 0x10000);
    // Taken out straight after the draw, ahead of the ASSERT that can end the test early.
    SetWorldFileOpener({});
    // These tell a fighter that was not drawn, or drawn without textures, from one that merely
    // looks different. They do not stop the test, so an update run still writes its picture.
    EXPECT_TRUE(g_LastObjectDraw.drawn);
    EXPECT_GE(g_LastObjectDraw.textured, 1);

    const std::vector<uint8_t> png =
        gfx::EncodeIndexedPng(c.pixels.data(), c.width, c.height, c.width, FlightPngPalette());
    const std::string path = std::string(SKYREN_SOURCE_DIR) + "/render/tests/golden/" + GetParam().golden;
    // Only the exact value "1" rewrites. The temporary stream closes at the end of the statement,
    // so the read below gets the new bytes and an update run compares the picture with itself.
    if (const char* u = std::getenv("SKYREN_UPDATE_GOLDEN"); u && std::string(u) == "1")
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    std::streamsize(png.size()));
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The encoded bytes are compared, so a change in the palette or the PNG encoder fails here
    // too.
    EXPECT_TRUE(png == want) << "the textured fighter differs from its reference picture";
    FreeAllShapes();
    FreeAllTextures();
}

// The type number becomes the case's name, so each type may be listed once.
INSTANTIATE_TEST_SUITE_P(Fighters, ShapeGolden,
                         ::testing::Values(Fighter{2, "textured_fighter_192.png"},
                                           Fighter{6, "german_fighter_192.png"}),
                         [](const ::testing::TestParamInfo<Fighter>& i) { return std::to_string(i.param.type); });

}  // namespace
