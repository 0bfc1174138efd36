// The plane selection popup on the headless back end over the built-in aircraft catalogue:
// which types each mode shows, the grid growing for its groups, the category view opening a
// category, a type not available drawn but never chosen, and the head-to-head set-up's plane
// buttons choosing through it; the cockpit-art check's search on a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/h2h_room.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/plane_select.h"
#include "frontend/reference_book.h"
#include "frontend/shell_strings.h"
#include "testsupport/headless_ui.h"
#include "screen/cockpit_art.h"
#include "testsupport/core_sandbox.h"

namespace {

struct PlaneSelect : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    void SetUp() override {
        std::string error;
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
    }
    // The centre of a type's tile.
    static POINT Centre(const CPlaneSelectDlg& dlg, int type) {
        for (const PlaneTile& t : dlg.Tiles())
            if (t.type == type) return POINT{(t.rect.left + t.rect.right) / 2, (t.rect.top + t.rect.bottom) / 2};
        ADD_FAILURE() << "no tile of type " << type;
        return POINT{-1, -1};
    }
    static std::vector<int> Shown(const PlaneSelectFilter& f) {
        std::vector<int> out;
        for (int t = 0; t < kPlaneTypes; ++t)
            if (PlaneSelectShows(f, t)) out.push_back(t);
        return out;
    }
};

TEST_F(PlaneSelect, ModesShowTheirKindsAndNeverAHiddenType) {
    EXPECT_EQ(Shown({-1}), (std::vector<int>{2, 15, 23, 30}));
    struct Case {
        int mode;
        uint32_t need;  // every shown type has one of these capabilities
    };
    const Case cases[] = {{0, kCapSecondWar | kCapEurope}, {2, kCapGreatWar}, {3, kCapGroundVehicle},
                          {4, kCapSecondWar | kCapPacific}, {5, kCapSecondWar | kCapEurope | kCapPacific}};
    for (const Case& c : cases) {
        const std::vector<int> shown = Shown({c.mode});
        EXPECT_FALSE(shown.empty()) << c.mode;
        for (int t : shown) {
            EXPECT_NE(GetPlaneCapabilities(t) & c.need, 0u) << c.mode << " " << t;
            EXPECT_EQ(GetPlaneCapabilities(t) & 0x4000, 0u) << t;
        }
    }
    for (int t : Shown({1})) EXPECT_TRUE(GetPlaneData(t) && (GetPlaneData(t)->handling & kHandlingJet)) << t;
    // With a mask: only its types; mode 0 leaves out the vehicles, mode 3 keeps only them.
    const PlaneSelectFilter masked0{0, true, (1u << 2) | (1u << 9), 0};
    EXPECT_EQ(Shown(masked0), (std::vector<int>{2}));  // 9 is the jeep
    const PlaneSelectFilter masked3{3, true, (1u << 2) | (1u << 9), 0};
    EXPECT_EQ(Shown(masked3), (std::vector<int>{9}));
    // The category view with a mask: only the categories the mask reaches.
    const PlaneSelectFilter category{-1, true, 1u << 2, 0};
    EXPECT_EQ(Shown(category), (std::vector<int>{2}));
}

TEST_F(PlaneSelect, TheGridGrowsUntilEveryGroupStartsARowOfItsOwn) {
    // Seven types, five fighters, a bomber and a vehicle: 3 columns would need 2 + 1 + 1
    // rows, so the grid has 4.
    std::vector<int> fighters, bombers, vehicles;
    for (int t : kReferenceOrder) {
        const uint32_t caps = GetPlaneCapabilities(t);
        if (caps & 0x4000) continue;
        if (caps & kCapGroundVehicle) vehicles.push_back(t);
        else if (caps & (kCapCrewStations | kCapCargo)) bombers.push_back(t);
        else fighters.push_back(t);
    }
    ASSERT_GE(fighters.size(), 5u);
    std::vector<int> shown(fighters.begin(), fighters.begin() + 5);
    shown.push_back(bombers.at(0));
    shown.push_back(vehicles.at(0));
    const std::vector<PlaneTile> tiles = LayoutPlaneTiles(shown, false, 800, 600);
    ASSERT_EQ(tiles.size(), 7u);
    // 4 x 4 cells of 200 x 150: fighters in rows 0 and 1, the bomber at row 2, the vehicle at row 3.
    EXPECT_EQ(tiles[0].rect.left, 4);
    EXPECT_EQ(tiles[0].rect.top, 3);
    EXPECT_EQ(tiles[0].rect.right, 196);
    EXPECT_EQ(tiles[0].rect.bottom, 124 - 3);  // 150 x 0.8333333, truncated
    EXPECT_EQ(tiles[4].rect.top, 153);  // the fifth fighter starts row 1
    EXPECT_EQ(tiles[5].type, bombers[0]);
    EXPECT_EQ(tiles[5].rect.top, 303);
    EXPECT_EQ(tiles[6].type, vehicles[0]);
    EXPECT_EQ(tiles[6].rect.left, 4);
    EXPECT_EQ(tiles[6].rect.top, 453);
    // The fighters in display order.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(tiles[i].type, fighters[i]);
    EXPECT_TRUE(LayoutPlaneTiles({}, false, 800, 600).empty());
}

TEST_F(PlaneSelect, TheCategoryViewOpensACategoryAndATileChoosesThePlane) {
    CWnd owner;
    owner.CreateWnd(nullptr, "owner", RECT{0, 0, 800, 600}, false);
    CPlaneSelectDlg dlg(-1, 0xFFFFFFFF, 0xFFFFFFFF, &owner);
    g_User.SetPlane(0);
    ui.OnNextModal([&](CWnd&) {
        ASSERT_EQ(dlg.Tiles().size(), 4u);
        EXPECT_EQ(dlg.Caption(2), "WWII");
        EXPECT_EQ(dlg.Caption(15), "WWI");
        EXPECT_EQ(dlg.Caption(23), "Jets");
        EXPECT_EQ(dlg.Caption(30), "Vehicles");
        POINT p = Centre(dlg, 2);
        dlg.PointAt(p.x, p.y);
        EXPECT_EQ(dlg.TypeState(2), 2);
        dlg.PointAt(0, 599);  // off every tile: the highlight goes
        EXPECT_EQ(dlg.TypeState(2), 1);
        dlg.ClickAt(p.x, p.y);  // the Second World War, in the same dialog
        EXPECT_EQ(dlg.Mode(), 5);
        EXPECT_GT(dlg.Tiles().size(), 4u);
        EXPECT_EQ(g_User.GetPlane(), 0);
        char name[81] = {};
        LoadPlaneTypeName(dlg.Tiles()[0].type, name, sizeof name);
        EXPECT_EQ(dlg.Caption(dlg.Tiles()[0].type), name);
        p = Centre(dlg, 5);  // the Spitfire
        dlg.ClickAt(p.x, p.y);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_User.GetPlane(), 5);
}

TEST_F(PlaneSelect, ATypeNotAvailableIsShownButNeverChosenAndNothingAvailableCancels) {
    CPlaneSelectDlg dlg(5, 0, 1u << 2, nullptr);  // only the P-51D is available
    ui.OnNextModal([&](CWnd&) {
        EXPECT_EQ(dlg.TypeState(2), 1);
        EXPECT_EQ(dlg.TypeState(5), 0);
        const POINT p = Centre(dlg, 5);
        dlg.ClickAt(p.x, p.y);
        EXPECT_EQ(dlg.TypeState(5), 0);
        ui.PressEscape(dlg);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    const size_t boxes = ui.MessageBoxes().size();
    CPlaneSelectDlg none(3, 0, 1u << 2, nullptr);  // vehicles, none available
    EXPECT_EQ(none.DoModal(), IDCANCEL);
    ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, "There are no vehicles available at this field.");
    CPlaneSelectDlg empty(0, 0, 0, 0, 0, nullptr);  // a mask with nothing in it
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
    EXPECT_EQ(ui.MessageBoxes().back().text, "There are no planes in this arena.");
}

// The set-up's plane buttons: the opponent's list leaves out the last five types.
TEST_F(PlaneSelect, TheHeadToHeadPlaneButtonsChooseThroughThePopup) {
    g_HeadToHead = g_ReturningFromFlight = g_OpsReferenceFlag = 0;
    CConfigDoc doc;
    doc.FirstRoom()->Enter();
    doc.GoToRoom("h2h");
    auto* tower = dynamic_cast<CHeadToHeadRoom*>(g_pCurrentRoom);
    ASSERT_NE(tower, nullptr);
    tower->DuelingSetup();
    CHeadToHeadSetupDlg* setup = tower->SetupDialog();
    bool theirs61 = true;
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSelectDlg&>(w);
        POINT p = Centre(dlg, 2);
        dlg.ClickAt(p.x, p.y);
        theirs61 = dlg.TypeState(61) >= 0;
        p = Centre(dlg, 5);
        dlg.ClickAt(p.x, p.y);
    });
    ui.Click(*setup, h2hsetup::kTheirPlane);
    EXPECT_FALSE(theirs61);
    EXPECT_EQ(setup->m_settings.plane[1], 5);
    char name[81] = {};
    LoadPlaneTypeName(5, name, sizeof name);
    EXPECT_EQ(setup->GetDlgItemText(h2hsetup::kTheirPlane), name);
    bool yours61 = false;
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSelectDlg&>(w);
        const POINT p = Centre(dlg, 2);
        dlg.ClickAt(p.x, p.y);
        yours61 = dlg.TypeState(61) >= 0;
        ui.PressEscape(dlg);
    });
    ui.Click(*setup, h2hsetup::kYourPlane);
    EXPECT_EQ(yours61, (GetPlaneCapabilities(61) & 0x4000) == 0);
    EXPECT_EQ(setup->m_settings.plane[0], 2);  // cancelled: unchanged
    g_pCurrentRoom->Leave();
    g_pCurrentDoc = nullptr;
    if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
}

}  // namespace

namespace {

// A k x k grid over 840 x 840 pixels: every tile is 840 / k - 8 wide.
int GridSize(const std::vector<PlaneTile>& tiles) {
    if (tiles.empty()) return 0;
    const int width = tiles[0].rect.right - tiles[0].rect.left + 8;
    return width > 0 ? 840 / width : 0;
}

// The types of each layout group, in display order.
struct Groups {
    std::vector<int> a, b, c;
};
Groups LayoutGroups() {
    Groups g;
    for (int t : kReferenceOrder) {
        const uint32_t caps = GetPlaneCapabilities(t);
        if (caps & 0x4000) continue;
        if (caps & kCapGroundVehicle) g.c.push_back(t);
        else if (caps & (kCapCrewStations | kCapCargo)) g.b.push_back(t);
        else g.a.push_back(t);
    }
    return g;
}

}  // namespace

TEST_F(PlaneSelect, TheGridSizeForEachMixOfGroups) {
    const Groups g = LayoutGroups();
    ASSERT_GE(g.a.size(), 10u);
    ASSERT_GE(g.b.size(), 3u);
    ASSERT_GE(g.c.size(), 3u);
    struct Case {
        size_t a, b, c;
        int k;
    } cases[] = {
        {1, 0, 0, 1},   // one type: one cell
        {4, 0, 0, 2},   // a square
        {5, 1, 1, 4},   // k = 3 (2 x 2 < 7), then 2 + 1 + 1 rows need 4 columns
        {3, 3, 3, 3},   // each group one row of 3
        {2, 1, 1, 3},   // 2 x 2 would need 3 rows
        {10, 0, 0, 4},  // 3 x 3 < 10
        {0, 0, 2, 2},   // vehicles only
        {0, 3, 0, 2},   // 2 columns: 2 rows of bombers
    };
    for (const Case& c : cases) {
        std::vector<int> shown(g.a.begin(), g.a.begin() + static_cast<long>(c.a));
        shown.insert(shown.end(), g.b.begin(), g.b.begin() + static_cast<long>(c.b));
        shown.insert(shown.end(), g.c.begin(), g.c.begin() + static_cast<long>(c.c));
        const std::vector<PlaneTile> tiles = LayoutPlaneTiles(shown, false, 840, 840);
        ASSERT_EQ(tiles.size(), shown.size());
        const int k = GridSize(tiles);
        EXPECT_EQ(k, c.k) << c.a << "/" << c.b << "/" << c.c;
        // Each group starts on a row of its own: B after the rows of A, C after those of B.
        const int rowsA = static_cast<int>((c.a + k - 1) / k), rowsB = static_cast<int>((c.b + k - 1) / k);
        const int cell = 840 / k;
        if (c.b) {
            EXPECT_EQ(tiles[c.a].rect.top, rowsA * cell + 3);
        }
        if (c.c) {
            EXPECT_EQ(tiles[c.a + c.b].rect.top, (rowsA + rowsB) * cell + 3);
            EXPECT_EQ(tiles[c.a + c.b].rect.left, 4);
        }
    }
    // The category view fills its k x k grid in type order.
    const std::vector<PlaneTile> categories = LayoutPlaneTiles({30, 2, 23, 15}, true, 840, 840);
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(GridSize(categories), 2);
    EXPECT_EQ(categories[0].type, 2);
    EXPECT_EQ(categories[1].type, 15);
    EXPECT_EQ(categories[1].rect.left, 424);
    EXPECT_EQ(categories[2].type, 23);
    EXPECT_EQ(categories[2].rect.top, 423);
}

namespace {

std::string g_artFolder;
std::vector<std::string> g_artOpened;

std::FILE* OpenFromArtFolder(const std::string& name) {
    g_artOpened.push_back(name);
    return std::fopen((g_artFolder + "/" + name).c_str(), "rb");
}

struct CockpitArtCase {
    const char* what;
    int chosen;
    std::vector<int> own, generic;  // levels with a file of the Spitfire's art, of the P-51D's
    bool dialog;
    int answer;  // the dialog's button (0: no dialog expected)
    int result, override, inUse;
    std::vector<std::string> opened;  // what the check looked for, in order
};

}  // namespace

TEST_F(PlaneSelect, CockpitArtIsSearchedFromTheChosenLevelDownThenUp) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "cockpit_art_search";
    g_artFolder = folder.string();
    SetArtFileOpener(OpenFromArtFolder);
    const auto spit = [](int l) { return ArtFileName(5, l); };
    const auto p51 = [](int l) { return ArtFileName(2, l); };
    const CockpitArtCase cases[] = {
        {"own art at the chosen level", 3, {3, 1}, {}, false, 0, 1, 0, 3, {spit(3)}},
        {"own art only higher, no dialog", 0, {3}, {0}, false, 0, 1, 1, 3, {spit(0), spit(1), spit(2), spit(3)}},
        {"own art lower first", 2, {4, 1}, {}, false, 0, 1, 1, 1, {spit(2), spit(1)}},
        {"generic at the chosen level", 2, {}, {2}, false, 0, 1, 0, 2,
         {spit(2), spit(1), spit(0), spit(3), spit(4), p51(2)}},
        {"generic elsewhere", 2, {}, {4}, false, 0, 1, 1, 4,
         {spit(2), spit(1), spit(0), spit(3), spit(4), p51(2), p51(1), p51(0), p51(3), p51(4)}},
        {"no art at all", 1, {}, {}, false, 0, 0, 0, 1, {}},
        {"scale own art", 1, {4}, {}, true, kScaleArtworkId, 1, 1, 4, {}},
        {"use generic art", 1, {}, {1}, true, IDOK, 1, 0, 1, {}},
        {"cancel the scaling", 1, {0}, {}, true, IDCANCEL, 0, 0, 1, {}},
        {"no art, only cancel", 1, {}, {}, true, IDCANCEL, 0, 0, 1, {}},
    };
    for (const CockpitArtCase& c : cases) {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (int l : c.own) std::ofstream(folder / spit(l)) << "art";
        for (int l : c.generic) std::ofstream(folder / p51(l)) << "art";
        g_User.SetScreenModes(1, 1, c.chosen);
        g_System.GetProfile().WriteProfileInt("Skyrend", "ShowCockpitArtWarnings", c.dialog ? 1 : 0);
        g_ArtDetailOverride = -1;
        g_ArtDetailInUse = -1;
        g_artOpened.clear();
        bool dialogShown = false;
        if (c.answer) {
            ui.OnNextModal([&](CWnd& w) {
                dialogShown = true;
                ui.Click(static_cast<CDialog&>(w), c.answer);
            });
        } else if (c.result == 0) {
            ui.AnswerMessageBox(IDOK);
        }
        EXPECT_EQ(CheckCockpitArt(5, 1), c.result) << c.what;
        EXPECT_EQ(dialogShown, c.answer != 0) << c.what;
        EXPECT_EQ(g_ArtDetailOverride, c.override) << c.what;
        EXPECT_EQ(g_ArtDetailInUse, c.inUse) << c.what;
        if (!c.opened.empty()) {
            EXPECT_EQ(g_artOpened, c.opened) << c.what;
        }
    }
    // Without the views preset the check does nothing.
    g_User.DisableViews(0x2);
    g_artOpened.clear();
    EXPECT_EQ(CheckCockpitArt(5, 1), 1);
    EXPECT_TRUE(g_artOpened.empty());
    SetArtFileOpener(nullptr);
    std::filesystem::remove_all(folder);
}
