// The window layer's bitmaps from the assets folder: resources by number, button pictures
// by name, and names that are not plain names refused.
#include "frontend/assets.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "testsupport/headless_ui.h"
#include "platform/ui/owner_draw.h"
#include "testsupport/bmp_writer.h"
#include "testsupport/temp_dir.h"

namespace {

// Points the loader at a temporary folder through the environment variable. That variable and the
// installed bitmap loader are process-wide, so TearDown resets both to keep them from reaching
// later tests.
struct AssetPictureFixture : ::testing::Test {
    testsupport::TempDir assets;
    testsupport::TempDir outside;
    void SetUp() override {
        Write(assets, "bitmap300.bmp", {200, 10, 20});
        Write(assets, "COMPLAINU.bmp", {30, 40, 250});
        Write(outside, "secret.bmp", {1, 2, 3});
        setenv("SKYREN_ASSETS_DIR", assets.path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SKYREN_ASSETS_DIR");
        ui::SetBitmapLoader(nullptr);
    }
    static void Write(testsupport::TempDir& dir, const std::string& name, std::array<uint8_t, 3> colour) {
        testsupport::BmpImage img;
        img.width = 5;
        img.height = 3;
        // All 15 pixels (5 by 3) use palette entry 1, the only one set to the given colour, so
        // checking a single pixel is enough.
        img.colours.assign(256, {0, 0, 0});
        img.colours[1] = colour;
        img.pixels.assign(15, 1);
        dir.Write(name, testsupport::WriteWindowsBmp(img));
    }
};

// Expected pixels are the fixture's colours as 0xRRGGBB: 200, 10, 20 is C8, 0A, 14. "#300" must
// lead to bitmap300.bmp, while "#3x0" must not pass as a number cut short at the x.
TEST_F(AssetPictureFixture, ByNumberAndByName) {
    struct Case {
        std::string name;
        bool found;
        uint32_t pixel;
    } cases[] = {
        {"#300", true, 0xC80A14},  {"COMPLAINU", true, 0x1E28FA}, {"#301", false, 0},
        {"COMPLAIND", false, 0},   {"#", false, 0},               {"#3x0", false, 0},
        {"", false, 0},            {"../secret", false, 0},       {"sub/COMPLAINU", false, 0},
        {"#99999999999", false, 0},
    };
    for (const Case& c : cases) {
        CBitmap b;
        EXPECT_EQ(LoadAssetPicture(c.name, b), c.found) << c.name;
        if (c.found) {
            EXPECT_EQ(b.Width(), 5);
            EXPECT_EQ(b.Height(), 3);
            EXPECT_EQ(b.Pixels()[0], c.pixel) << c.name;
        }
    }
    // The path of a file outside the folder is not a name.
    CBitmap b;
    // This file does exist, so the refusal comes from the form of the name and not from an absent
    // picture.
    EXPECT_FALSE(LoadAssetPicture(outside.path().string() + "/secret", b));
}

TEST_F(AssetPictureFixture, InstalledForTheWindowLayer) {
    CBitmap before;
    // The failure before installation shows that the later success comes from the installed
    // loader.
    EXPECT_FALSE(before.LoadBitmap("#300"));
    InstallAssetBitmapLoader();
    CBitmapButtonWnd button;
    EXPECT_TRUE(button.LoadBitmaps(300));
    EXPECT_TRUE(button.m_bitmap.IsLoaded());
    // Only the main picture was supplied for 300, and the button still loads without a selected
    // one.
    EXPECT_FALSE(button.m_bitmapSel.IsLoaded());
}

}  // namespace
