// The briefing map of the sample theater "terhteur" drawn from above at two scales, with its
// sites and a route, compared byte for byte with reference pictures a person has looked at
// (SKYREN_UPDATE_GOLDEN=1 rewrites them); and the map without its font.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mappane/briefing_map.h"
#include "render/scene_view.h"
#include "render/view_setup.h"
#include "missions/mission.h"
#include "platform/gfx/palette.h"
#include "screen/flight_font.h"
#include "testsupport/png_file.h"
#include "testsupport/scene_rig.h"
#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_objects.h"

#ifdef SKYREN_WORLD_DIR

namespace {

class BriefingMapGoldenTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFlightScreenFileOpener([this](const std::string& name) { return std::fopen((fonts + "/" + name).c_str(), "rb"); });
    }
    void TearDown() override { SetFlightScreenFileOpener({}); }

    void Check(const std::vector<uint8_t>& pixels, int32_t w, int32_t h, const std::string& name) {
        const std::vector<uint8_t> rgb = testsupport::ScenePaletteRgb();
        std::vector<gfx::PaletteEntry> e(256);
        for (size_t i = 0; i < 256; ++i) e[i] = {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 0};
        gfx::Palette palette;
        palette.SetEntries(0, 256, e.data());
        const std::vector<uint8_t> png = gfx::EncodeIndexedPng(pixels.data(), w, h, w, palette);
        const std::string path = std::string(SKYREN_SOURCE_DIR) + "/mappane/tests/golden/briefing_" + name + ".png";
        if (const char* u = std::getenv("SKYREN_UPDATE_GOLDEN"); u && std::string(u) == "1")
            std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                        std::streamsize(png.size()));
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        const std::vector<uint8_t> want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(png == want) << "the map " << name << " differs from its reference picture";
    }

    const std::string support = std::string(SKYREN_WORLD_DIR) + "/SUPPORT";
    const std::string fonts = SKYREN_FONTS_DIR;
};

TEST_F(BriefingMapGoldenTest, SampleTheaterAtTwoScales) {
    testsupport::SceneRig rig(support, "terhteur.btf", 400, 300);
    ASSERT_TRUE(rig.loaded());
    ASSERT_EQ(ODT_Load("terhteur.odt", 0), 1);
    const std::vector<MapSite> all = BuildMapSites(true), fields = BuildMapSites(false);
    ASSERT_EQ(int32_t(fields.size()), ODT_GetNumAirfields());
    ASSERT_FALSE(fields.empty());
    EXPECT_GT(all.size(), fields.size());
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].kind, 1);

    BitmapFont font;
    ASSERT_TRUE(LoadBriefingMapFont(&font));
    BriefingMapStyle style;
    style.font = &font;

    // A route over the Channel from the first airfield.
    MissionCore core;
    core.groupCount = core.groupCapacity = 1;
    core.variationCount = core.variationCapacity = 1;
    core.groups.resize(1);
    core.groups[0].side = 1;
    core.groups[0].plans.resize(1);
    GroupPlan& plan = core.groups[0].plans[0];
    plan.groupBits = 1;
    const int32_t fx = FineToFlightUnits(fields[0].x), fy = FineToFlightUnits(fields[0].y);
    plan.waypoints = {MissionWaypoint{fx, fy}, MissionWaypoint{fx + 20000, fy - 30000}, MissionWaypoint{fx + 60000, fy - 50000}};
    plan.waypointCount = plan.waypointCapacity = 3;

    BriefingMapModel model;
    model.Attach(&core, 0, 0, 1);
    std::vector<uint8_t> pixels(size_t(model.width() * model.height()));

    model.SetView(fx + 20000, fy - 20000, 40000000);
    // Far out only airfields are drawn.
    EXPECT_EQ(RenderBriefingMap(model, all, style, nullptr, pixels.data()),
              RenderBriefingMap(model, fields, style, nullptr, pixels.data()));
    Check(pixels, model.width(), model.height(), "far");
    // What a flight left of the detail settings does not change the map, nor is it changed.
    g_TerrainDetailDivisor = 16;
    g_ObjectViewDistanceSq = 1.0e6f;
    std::vector<uint8_t> again(pixels.size());
    RenderBriefingMap(model, fields, style, nullptr, again.data());
    EXPECT_TRUE(again == pixels) << "the map depends on the flight's detail settings";
    EXPECT_EQ(g_TerrainDetailDivisor, 16);
    EXPECT_EQ(g_ObjectViewDistanceSq, 1.0e6f);
    g_TerrainDetailDivisor = 1;
    g_ObjectViewDistanceSq = -1.0f;

    model.SetView(fx + 10000, fy - 10000, kBriefingMapInitialScale);
    EXPECT_GE(RenderBriefingMap(model, all, style, nullptr, pixels.data()), 1);
    Check(pixels, model.width(), model.height(), "near");
    // The view lies inside the theater and spans several of its tiles: terrain everywhere,
    // not only on the tile under the view's centre.
    const uint8_t fill = SceneColoursFor(0).mapFill;
    const size_t filled = size_t(std::count(pixels.begin(), pixels.end(), fill));
    EXPECT_LT(filled, pixels.size() / 100) << filled << " pixels show no terrain";

    // Airfields only at the near scale draws fewer sites; no font draws no labels but the map.
    const int32_t fieldsOnly = RenderBriefingMap(model, fields, style, nullptr, pixels.data());
    EXPECT_LE(fieldsOnly, int32_t(fields.size()));
    BriefingMapStyle plain;
    plain.allSites = false;
    std::vector<uint8_t> unlabelled(pixels.size());
    EXPECT_EQ(RenderBriefingMap(model, all, plain, nullptr, unlabelled.data()), fieldsOnly);
    EXPECT_NE(unlabelled, pixels);
}

// Sector numbers: the top edge carries each vertical line's number, the left edge each
// horizontal line's; nothing else of the map changes, and the widest zoom shows none.
TEST_F(BriefingMapGoldenTest, SectorNumbersLieAlongTheTopAndLeftEdges) {
    testsupport::SceneRig rig(support, "terhteur.btf", 400, 300);
    ASSERT_TRUE(rig.loaded());
    ASSERT_EQ(ODT_Load("terhteur.odt", 0), 1);
    const std::vector<MapSite> fields = BuildMapSites(false);
    ASSERT_FALSE(fields.empty());
    BitmapFont font;
    ASSERT_TRUE(LoadBriefingMapFont(&font));
    BriefingMapStyle plain, numbered;
    plain.font = numbered.font = &font;
    numbered.sectorNumbers = true;
    BriefingMapModel model;
    const int32_t w = model.width(), h = model.height();
    std::vector<uint8_t> without(size_t(w * h)), with(size_t(w * h));
    auto differing = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        int n = 0;
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) n += without[size_t(y * w + x)] != with[size_t(y * w + x)];
        return n;
    };
    const int32_t fx = FineToFlightUnits(fields[0].x), fy = FineToFlightUnits(fields[0].y);
    struct Case {
        int32_t scale;
        bool shown;
    };
    for (const Case c : {Case{10000000, true}, Case{20000000, true}, Case{kBriefingMapMaxScale, false}}) {
        model.SetView(fx, fy, c.scale);
        RenderBriefingMap(model, fields, plain, nullptr, without.data());
        RenderBriefingMap(model, fields, numbered, nullptr, with.data());
        const int32_t bandTop = 2 + font.height, bandLeft = 2 + 2 * font.width;
        const int top = differing(0, 0, w, bandTop), left = differing(0, bandTop, bandLeft, h);
        EXPECT_EQ(differing(0, 0, w, h), top + left) << c.scale << ": the numbers changed the map beyond its edges";
        EXPECT_EQ(top > 0, c.shown) << c.scale;
        EXPECT_EQ(left > 0, c.shown) << c.scale;
    }
    // A view four sectors wide: a number at each of its lines along the top.
    model.SetView(fx, fy, 20000000);
    RenderBriefingMap(model, fields, plain, nullptr, without.data());
    RenderBriefingMap(model, fields, numbered, nullptr, with.data());
    int labels = 0;
    for (int32_t x = 0, run = 0; x <= w; ++x) {
        const bool inked = x < w && differing(x, 0, x + 1, 2 + font.height) > 0;
        if (inked) ++run;
        else if (run) ++labels, run = 0;
    }
    EXPECT_GE(labels, 3) << "numbers along the top";
}

TEST_F(BriefingMapGoldenTest, MissingFontIsReportedNotFatal) {
    SetFlightScreenFileOpener([](const std::string&) -> std::FILE* { return nullptr; });
    BitmapFont font;
    EXPECT_FALSE(LoadBriefingMapFont(&font));
    EXPECT_FALSE(font.Loaded());
}

}  // namespace

#endif
