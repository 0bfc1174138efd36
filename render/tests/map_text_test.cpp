// The map view's texts: sector numbers, the names of the map objects, the title band, and the
// map object list built from the world's airfields.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/map_overlays.h"
#include "render/pixels8.h"
#include "render/view_setup.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

// A view font whose every glyph is a solid block: a text shows as a block of its colour,
// as wide as its characters.
struct MapTextBlockFont {
    // Each glyph covers 4 x 6 = 24 pixels, so the tests turn a count of coloured pixels into a
    // count of characters by dividing by 24.
    static constexpr int32_t kWidth = 4, kHeight = 6;
    MapTextBlockFont() {
        // The global layout is kept here and put back by the destructor. In between it points into
        // this object's own vectors, so the font has to stay in scope for as long as the test
        // draws text.
        saved = g_PixelLayout;
        // With all 256 offsets at 0, every character code reads the same single mask; the text's
        // letters make no difference to the picture.
        offsets.assign(256, 0);
        masks.assign(size_t(kWidth * kHeight), 0xFF);
        g_PixelLayout.glyphOffsets = offsets.data();
        g_PixelLayout.glyphData = masks.data();
        g_PixelLayout.charWidth = kWidth;
        g_PixelLayout.lineHeight = kHeight;
    }
    ~MapTextBlockFont() { g_PixelLayout = saved; }
    PixelLayout saved;
    std::vector<int32_t> offsets;
    std::vector<uint8_t> masks;
};

// The map camera over (0x300000, 0x300000) at height 0x40000, on a 200 x 150 window filled
// with colour 9.
class MapTextTest : public ::testing::Test {
protected:
    // g_ViewState is cleared before Look, which sets mapView in it; the other way round the map
    // view would be lost. The fill colour 9 differs from the text colours counted below, so
    // whatever is counted was drawn by the call under test.
    void SetUp() override {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        SetRenderViewport(0, 0, kW, kH, kW, kH, pixels.data(), 1);
        g_ViewState = ViewState{};
        g_CameraSources = CameraSources{};
        g_CameraSources.viewCentreX = kW / 2;
        Look(0x300000, 0x300000, 0x40000);
        g_MapTexts = MapTextSettings{};
        g_MapObjects = MapObjectList{};
    }
    // The map texts, objects and markers are globals, so a title or an object list set by one test
    // would otherwise show up in the next.
    void TearDown() override {
        g_MapTexts = MapTextSettings{};
        g_MapObjects = MapObjectList{};
        g_MarkerList = MarkerList{};
    }
    // Takes the height in the unit of the tests' tables and hands it to the camera times 16:
    // 0x40000 becomes 0x400000. mapView has to be set before SetupViewCamera, which sets up the
    // view from the current state.
    static void Look(int32_t x, int32_t y, int32_t height) {
        SetMapCamera(x, y, height << 4);
        g_ViewState.mapView = 1;
        SetupViewCamera();
    }
    int32_t Count(uint8_t colour) const { return int32_t(std::count(pixels.begin(), pixels.end(), colour)); }
    // There is no bounds check: x must be in 0 to kW - 1 and y in 0 to kH - 1, with kW pixels to a
    // row.
    uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y * kW + x)]; }
    // The first row holding a pixel of the colour; -1 when none.
    int32_t FirstRow(uint8_t colour) const {
        // Rows are scanned from the top down, so the first hit is the topmost row of the text.
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (At(x, y) == colour) return y;
        return -1;
    }
    static constexpr int32_t kW = 200, kH = 150;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(kW * kH), 0);
};

// The expected labels fit a sector of 0x80000 units: 0xF80000 is sector 31, 0x1000000 is sector 32
// and wraps to 00, and 0x7FF80000 is sector 4095, which leaves 31 after division by 32.
TEST(MapTexts, SectorLabelsWrapAt32) {
    const struct {
        int32_t coordinate;
        const char* label;
    } cases[] = {{0, "00"}, {5 * kSectorSize, "05"}, {5 * kSectorSize + kSectorSize - 1, "05"},
                 {0xF80000, "31"}, {0x1000000, "00"}, {0x1080000, "01"}, {0x7FF80000, "31"}};
    for (const auto& c : cases) EXPECT_EQ(SectorLabel(c.coordinate), c.label) << std::hex << c.coordinate;
}

// Owners 1, 2 and 3 give A, B and C; the values on either side, 0, 4 and -1, give N. A label ends
// at 15 characters, the two of the prefix and 13 of the name, and a null name leaves the prefix
// alone.
TEST(MapTexts, ObjectLabelsCarryTheOwnersLetter) {
    const struct {
        int32_t country;
        const char* name;
        const char* label;
    } cases[] = {{1, "Biggin Hill", "A:Biggin Hill"}, {2, "Abbeville", "B:Abbeville"}, {3, "Field", "C:Field"},
                 {0, "Field", "N:Field"},           {4, "Field", "N:Field"},        {-1, "Field", "N:Field"},
                 {1, "Henderson Field West", "A:Henderson Fie"},                    {2, nullptr, "B:"}};
    for (const auto& c : cases) EXPECT_EQ(MapObjectLabel(c.country, c.name), c.label) << c.country;
}

// A layout without glyphs must drop the texts but keep the grid: the lines are still counted while
// the sector numbers stay at 0.
TEST_F(MapTextTest, NoFontNoTexts) {
    PixelLayout saved = g_PixelLayout;
    g_PixelLayout.glyphOffsets = nullptr;
    g_PixelLayout.glyphData = nullptr;
    EXPECT_EQ(DrawMapText(g_ViewContext, 10, 10, "05", 1, 0), 0);
    DrawSectorGrid(g_ViewContext, 0, true);
    EXPECT_GT(g_OverlayStats.gridLines, 0);
    EXPECT_EQ(g_MapTextStats.sectorNumbers, 0);
    EXPECT_EQ(Count(kMapTextColour), 0);
    // The checks above are EXPECTs, which carry on after a failure, so the layout is put back even
    // when one of them fails.
    g_PixelLayout = saved;
}

// Characters are dropped whole at the sides, and the entire text is dropped when its height does
// not fit. At x = 191 they start at 191, 195 and 199; the third would reach column 202, so two are
// drawn. At y = 144 the last row is 149 and all three fit, while y = 145 draws none.
TEST_F(MapTextTest, TextKeepsInsideTheTarget) {
    MapTextBlockFont font;
    const struct {
        int32_t x, y;
        int32_t drawn;
    } cases[] = {{10, 10, 3}, {-2, 10, 2}, {kW - 9, 10, 2}, {kW - 12, 10, 3}, {10, kH - 5, 0}, {10, -1, 0}, {10, kH - 6, 3}};
    for (const auto& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        EXPECT_EQ(DrawMapText(g_ViewContext, c.x, c.y, "abc", kMapTextColour, 0), c.drawn) << c.x << "," << c.y;
        EXPECT_EQ(Count(kMapTextColour), c.drawn * MapTextBlockFont::kWidth * MapTextBlockFont::kHeight) << c.x << "," << c.y;
    }
}

// Numbers need the call's text argument, the sectorLabels setting and a height below 4000000; each
// table row that expects none breaks one of these. The grid lines must appear in every case, which
// shows that the numbers alone were held back.
TEST_F(MapTextTest, SectorNumbersFollowTheSettings) {
    MapTextBlockFont font;
    // The grid from 5 to 8 sectors both ways: 4 vertical and 4 horizontal lines in view.
    const struct {
        bool texts, labels;
        int32_t height;
        bool numbers;
    } cases[] = {{true, true, 0x40000, true},   {false, true, 0x40000, false}, {true, false, 0x40000, false},
                 {true, true, 3999999, true},   {true, true, 4000000, false}};
    for (const auto& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        Look(0x300000, 0x300000, c.height);
        g_MapTexts.sectorLabels = c.labels;
        DrawSectorGrid(g_ViewContext, 0, c.texts);
        EXPECT_GT(g_OverlayStats.gridLines, 0);
        if (c.numbers) {
            EXPECT_GT(g_MapTextStats.sectorNumbers, 0) << c.height;
            EXPECT_GT(Count(kMapTextColour), 0);
        } else {
            EXPECT_EQ(g_MapTextStats.sectorNumbers, 0) << c.texts << c.labels << c.height;
            EXPECT_EQ(Count(kMapTextColour), 0);
        }
    }
}

TEST_F(MapTextTest, NumbersOfTheColumnsSitUnderTheTitleBand) {
    MapTextBlockFont font;
    const int32_t fh = MapTextBlockFont::kHeight;
    DrawSectorGrid(g_ViewContext, 0, true);
    EXPECT_EQ(FirstRow(kMapTextColour), 2);  // the top row's numbers at row 2
    std::fill(pixels.begin(), pixels.end(), uint8_t(9));
    // The loaded mission by itself moves the numbers down, from row 2 to row 8; the title is not
    // set until after that check.
    g_MapTexts.missionLoaded = true;
    DrawSectorGrid(g_ViewContext, 0, true);
    EXPECT_EQ(FirstRow(kMapTextColour), 2 + fh);  // one font height lower, below the band
    g_MarkerList.title = "WP";
    DrawMapTitleBand(g_ViewContext);
    // Rows 0 to the font height are the band: black, with the title at the corner.
    for (int32_t y = 0; y <= fh; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // The title's two characters cover columns 0 to 7 of rows 0 to 5. Row 6 still belongs
            // to the band but is black all the way across, which also shows that the band paints
            // over the grid lines drawn before it.
            const bool title = y < fh && x < 2 * MapTextBlockFont::kWidth;
            ASSERT_EQ(At(x, y), title ? kMapTextColour : 0) << x << "," << y;
        }
}

// Kind 1 is named at all the heights tried. The other kinds need allNames and a height of at most
// 450000: kind 9 still shows at 450000 and is gone at 450001.
TEST_F(MapTextTest, TheLabelFilter) {
    MapTextBlockFont font;
    g_MapObjects.built = true;
    MapObject o;
    o.x = 0x300000 + 20000, o.y = 0x300000 - 20000;
    o.owner = 2;
    o.name = "B:Abbeville";
    const struct {
        int32_t kind;
        bool allNames;
        int32_t height;
        bool shown;
    } cases[] = {{1, false, 0x40000, true},  {1, false, 3000000, true}, {2, false, 0x40000, false},
                 {2, true, 0x40000, true},   {9, true, 450000, true},   {9, true, 450001, false},
                 {1, true, 450001, true}};
    for (const auto& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        o.kind = c.kind;
        g_MapObjects.entries = {o};
        g_MapTexts.allNames = c.allNames;
        // With the sector numbers off, the object's name is the one text the grid call can add.
        g_MapTexts.sectorLabels = false;
        Look(0x300000, 0x300000, c.height);
        DrawSectorGrid(g_ViewContext, 0, true);
        EXPECT_EQ(g_MapTextStats.objectLabels, c.shown ? 1 : 0) << c.kind << c.allNames << c.height;
        // The drawn mark is read from the list because the list holds a copy of o; the local
        // object is not touched by the drawing.
        EXPECT_EQ(g_MapObjects.entries[0].drawn, c.shown ? 1 : 0);
        EXPECT_EQ(Count(0x2F) > 0, c.shown);  // side 2's colour
    }
    // A detail level without map objects names none.
    o.kind = 1;
    g_MapObjects.entries = {o};
    Look(0x300000, 0x300000, 0x40000);
    DrawSectorGrid(g_ViewContext, 0, true, false);
    EXPECT_EQ(g_MapTextStats.objectLabels, 0);
}

TEST_F(MapTextTest, NamesAreCutToFiveUnlessLong) {
    MapTextBlockFont font;
    g_MapObjects.built = true;
    MapObject o;
    o.x = 0x300000, o.y = 0x300000;
    o.kind = 1;
    o.owner = 1;
    o.name = "A:Biggin Hill";
    g_MapObjects.entries = {o};
    // In pixels the cut label "A:Big" is 5 x 24 = 120 and the full "A:Biggin Hill" is 13 x 24 =
    // 312.
    const int32_t cell = MapTextBlockFont::kWidth * MapTextBlockFont::kHeight;
    for (bool longNames : {false, true}) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        g_MapTexts.longNames = longNames;
        DrawObjectMarkers(g_ViewContext, 0, 100, 75);
        EXPECT_EQ(Count(0x4F), (longNames ? 13 : 5) * cell) << longNames;
    }
    // A neutral site is written in the map's text colour, never black on black.
    std::fill(pixels.begin(), pixels.end(), uint8_t(9));
    // The colour follows the owner field and not the letter in the name, which still begins with
    // "A:" here.
    g_MapObjects.entries[0].owner = 0;
    g_MapTexts.longNames = false;
    DrawObjectMarkers(g_ViewContext, 0, 100, 75);
    EXPECT_EQ(Count(kMapTextColour), 5 * cell);
}

// A label is centred on its marker and then pushed back inside the window. The cut label is 20 x 6
// pixels: at x = 197 it would span 187 to 206, so it starts at 200 - 1 - 20 = 179 and ends in
// column 198. At y = 1 it would start at row -2 and is moved to row 1.
TEST_F(MapTextTest, LabelsStayInsideTheWindow) {
    MapTextBlockFont font;
    const int32_t cw = MapTextBlockFont::kWidth, fh = MapTextBlockFont::kHeight;
    g_MapObjects.built = true;
    MapObject o;
    o.kind = 1;
    o.owner = 3;
    o.name = "C:Rekat";
    g_MapObjects.entries = {o};
    const struct {
        int32_t x, y;
        int32_t left, top;  // where the 5-character label lands
    } cases[] = {{100, 75, 100 - 5 * cw / 2, 75 - fh / 2},
                 {kW - 3, 75, kW - 1 - 5 * cw, 75 - fh / 2},  // ends one pixel inside the right bound
                 {2, 75, 1, 75 - fh / 2},                      // at least one pixel inside the left
                 {100, kH - 2, 100 - 5 * cw / 2, kH - 1 - fh}, // one font height above the bottom
                 {100, 1, 100 - 5 * cw / 2, 1}};               // at least one pixel below the top
    for (const auto& c : cases) {
        std::fill(pixels.begin(), pixels.end(), uint8_t(9));
        DrawObjectMarkers(g_ViewContext, 0, c.x, c.y);
        ASSERT_EQ(Count(0x8F), 5 * cw * fh) << c.x << "," << c.y;
        EXPECT_EQ(FirstRow(0x8F), c.top) << c.x << "," << c.y;
        // Starting at kW, one past the last column, lets the first pixel found replace it.
        int32_t left = kW;
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x)
                if (At(x, y) == 0x8F) left = std::min(left, x);
        EXPECT_EQ(left, c.left) << c.x << "," << c.y;
        // The entry keeps the marker's own position, not the shifted one of its label.
        EXPECT_EQ(g_MapObjects.entries[0].screenX, c.x);
    }
    // An index past the list draws nothing.
    std::fill(pixels.begin(), pixels.end(), uint8_t(9));
    DrawObjectMarkers(g_ViewContext, 1, 100, 75);
    EXPECT_EQ(Count(0x8F), 0);
}

TEST(MapTexts, TheObjectListNamesTheWorldsAirfields) {
    testsupport::TempDir dir;
    // The opener refers to dir, so it is taken out again at the end of the test, before dir is
    // destroyed.
    SetWorldFileOpener([&dir](const std::string& name, const char* mode) {
        return std::fopen((dir.str() + "/" + name).c_str(), mode);
    });
    testsupport::OdtFile f;
    auto field = [](int32_t id, uint16_t number, int32_t x, uint8_t country, const char* name) {
        testsupport::OdtObject o;
        o.id = id;
        o.type = 1;
        o.x = x;
        o.y = 100;
        o.country = country;
        o.number = number;
        o.name = name;
        o.recX = x + 1;
        o.recY = 102;
        o.recZ = 3;
        return o;
    };
    // The file's country bytes count from 0 for the first side.
    f.objects.push_back(field(10, 2, 600000, 1, "North Field"));
    // File country 0 becomes owner A and 1 becomes B. This name is longer than 13 characters and
    // comes out as "Southampton W".
    f.objects.push_back(field(20, 1, -600000, 0, "Southampton Water"));
    // An object of type 2 in the same world has to be left out of the list.
    testsupport::OdtObject works;
    works.id = 30, works.type = 2, works.x = 1000, works.y = 1000, works.number = 30, works.name = "Works";
    f.objects.push_back(works);
    dir.Write("t.odt", testsupport::BuildOdt(f));
    ASSERT_EQ(ODT_Load("t.odt", 0), 1);
    g_MapObjects = MapObjectList{};
    BuildMapObjectList();
    EXPECT_TRUE(g_MapObjects.built);
    ASSERT_EQ(g_MapObjects.entries.size(), 2u);  // the airfields only
    std::vector<std::string> names;
    for (const MapObject& o : g_MapObjects.entries) {
        EXPECT_EQ(o.kind, 1);
        names.push_back(o.name);
    }
    // Sorting keeps the check independent of the order in which the list is built.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A:Southampton W", "B:North Field"}));
    // Without a world: built and empty.
    ODT_Free();
    // The list still holds the two airfields at this point, so a second build has to replace the
    // old entries, not add to them.
    BuildMapObjectList();
    EXPECT_TRUE(g_MapObjects.built);
    EXPECT_TRUE(g_MapObjects.entries.empty());
    g_MapObjects = MapObjectList{};
    SetWorldFileOpener(nullptr);
}

}  // namespace
