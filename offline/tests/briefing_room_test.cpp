// The offline briefing room without a display: a sample mission briefed (map, groups,
// orders), panned, zoomed and stepped through, Fly handing the mission to the flight; a
// mission that cannot be read sends the player back to the operations room.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/hot_spots.h"
#include "offline/briefing_room.h"
#include "frontend/flight_services.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "offline/ops_room.h"
#include "frontend/shell_strings.h"
#include "frontend/status_window.h"
#include "missions/mission.h"
#include "testsupport/headless_ui.h"
#include "render/palette_effects.h"
#include "screen/fade_palette.h"
#include "screen/flight_frame.h"
#include "screen/flight_font.h"
#include "testsupport/core_sandbox.h"

namespace fs = std::filesystem;

namespace {

struct BriefingRoomFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;

    void SetUp() override {
        RegisterShellStrings();
        fs::create_directories(box.ProgramHost() + "/MISSIONS");
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        ResetListCaches();
        g_TheaterIndex = 0;
        g_ErrorReporter.OpenLog(CErrorReporter::kShowDialogs);
    }
    void TearDown() override {
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
        FreeOfflineCampaign();
        ReleaseOfflineMission();
        ResetListCaches();
        g_TheaterIndex = -1;
        g_pCurrentDoc = nullptr;
        g_BriefingMissionFile.clear();
        g_BriefedFlightFile.clear();
        g_ReturningFromFlight = 0;  // a Fly that was not followed by a flight
        SetFlightScreenFileOpener({});
    }
};

TEST_F(BriefingRoomFixture, UnreadableMissionReportsAndGoesBackToOperations) {
    CConfigDoc doc;
    doc.FirstRoom()->Enter();
    g_BriefingMissionFile = box.Doc("game/MISSIONS/gone.msn");
    doc.GoToRoom("briefing");
    ASSERT_FALSE(box.reports.empty());
    EXPECT_NE(box.reports.back().text.find("gone.msn not found."), std::string::npos) << box.reports.back().text;
    ASSERT_NE(g_pCurrentRoom, nullptr);
    EXPECT_EQ(g_pCurrentRoom->GetTitle(), "Ops Room");
    auto* room = dynamic_cast<COfflineBriefingRoom*>(CBaseRoom::FindRoom("briefing"));
    ASSERT_NE(room, nullptr);
    EXPECT_FALSE(room->Briefed());
    // The hot spots do nothing without a briefing.
    room->PanZoom(30, 0, 50);
    room->StepWaypoint(1);
    room->Fly();
    EXPECT_TRUE(g_BriefedFlightFile.empty());
    doc.GoToRoom("main");
}

#ifdef SKYREN_WORLD_DIR
TEST_F(BriefingRoomFixture, SampleMissionIsBriefedSteppedAndFlown) {
    const fs::path game = box.ProgramHost();
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directory_symlink(fs::path(SKYREN_WORLD_DIR) / "ART", game / "ART");  // the cockpits to fly with
    ASSERT_TRUE(g_System.InitDirectories());  // the support folder exists now
    CConfigDoc doc;
    // The guide was answered before: the Main Airfield asks nothing.
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    doc.FirstRoom()->Enter();
    g_BriefingMissionFile = box.Doc("game/MISSIONS/instant0.msn");
    const int32_t statusWindows = StatusWindows().opened;
    doc.GoToRoom("briefing");
    auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->Briefed());
    // The theater loaded behind "Loading Terrain...", closed once it is in.
    EXPECT_EQ(StatusWindows().opened, statusWindows + 1);
    EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
    EXPECT_FALSE(StatusWindows().open);
    EXPECT_TRUE(box.reports.empty()) << box.reports.front().text;
    EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxes().front().text;
    EXPECT_TRUE(room->MapHasLabels());
    ASSERT_NE(g_pMissionCore, nullptr);
    EXPECT_EQ(room->Map().scale(), kBriefingMapInitialScale);
    EXPECT_EQ(room->Map().group(), g_pMissionCore->playerGroup);
    ASSERT_FALSE(room->ListedGroups().empty());
    EXPECT_EQ(room->ListedGroups()[0], g_pMissionCore->playerGroup);
    ASSERT_FALSE(room->Orders().empty());
    EXPECT_EQ(room->Orders()[0], "Waypoint 0");

    // Zoom in and out, pan east.
    room->PanZoom(0, 0, 50);
    EXPECT_EQ(room->Map().scale(), kBriefingMapInitialScale / 2);
    room->PanZoom(0, 0, 200);
    const int32_t x = room->Map().centreX();
    room->PanZoom(30, 0, 0);
    EXPECT_GT(room->Map().centreX(), x);

    // Previous from waypoint 0 goes to the last; next comes back to 0.
    const GroupPlan* plan = g_pMissionCore->Plan(room->Map().group(), 0);
    ASSERT_NE(plan, nullptr);
    room->StepWaypoint(-1);
    EXPECT_EQ(room->Map().waypoint(), plan->waypointCount - 1);
    EXPECT_EQ(room->Orders()[0], "Waypoint " + std::to_string(plan->waypointCount - 1));
    room->StepWaypoint(1);
    EXPECT_EQ(room->Map().waypoint(), 0);

    // Fly loads the flight's sites behind "Loading Terrain..." and hands the mission to the
    // flight by its name in the missions folder.
    g_User.SetControlsSetUp();
    const int32_t beforeFly = StatusWindows().opened;
    room->Fly();
    EXPECT_EQ(StatusWindows().opened, beforeFly + 1);
    EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
    EXPECT_FALSE(StatusWindows().open);
    EXPECT_EQ(g_BriefedFlightFile, "instant0.msn");
    g_pCurrentDoc = nullptr;
}

TEST_F(BriefingRoomFixture, PanelsShowTheOrdersAndGroupsAndTheMapPansByMouseAndPrints) {
    const fs::path game = box.ProgramHost();
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(g_System.InitDirectories());
    CConfigDoc doc;
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    doc.FirstRoom()->Enter();
    g_BriefingMissionFile = box.Doc("game/MISSIONS/instant0.msn");
    doc.GoToRoom("briefing");
    auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->Briefed());

    // The orders panel draws the orders' lines; the group list names the listed groups.
    ASSERT_FALSE(room->PanelLines().empty());
    EXPECT_EQ(room->PanelLines()[0], "Waypoint 0");
    ASSERT_FALSE(room->ShownRows().empty());
    EXPECT_NE(room->ShownRows()[0].find(" -  "), std::string::npos) << room->ShownRows()[0];
    EXPECT_EQ(room->ShownRows()[0], g_pMission->GetGroupCode(room->ListedGroups()[0]) + " -  " +
                                        g_pMission->GetGroupName(room->ListedGroups()[0]));
    EXPECT_FALSE(room->UpArrowShown());
    EXPECT_EQ(room->DownArrowShown(), int32_t(room->ListedGroups().size()) > room->RowsPerPage());
    room->StepWaypoint(1);
    EXPECT_EQ(room->PanelLines()[0], "Waypoint 1");
    // Back on the first page does nothing.
    room->GroupListBack();
    EXPECT_EQ(room->FirstListedRow(), 0);

    // A drag on the map pans it; the offline room selects nothing.
    const RECT pane = room->PaneRect();
    const int32_t cx = room->Map().centreX(), cy = room->Map().centreY(), w = room->Map().waypoint();
    const POINT from{pane.left + 100, pane.top + 100}, to{pane.left + 160, pane.top + 130};
    room->OnLButtonDown(MK_LBUTTON, from);
    room->OnMouseMove(MK_LBUTTON, to);
    room->OnLButtonUp(0, to);
    EXPECT_LT(room->Map().centreX(), cx);
    EXPECT_GT(room->Map().centreY(), cy);
    EXPECT_EQ(room->Map().waypoint(), w);
    // A drag with both buttons up the pane zooms out.
    const int32_t scale = room->Map().scale();
    room->OnLButtonDown(MK_LBUTTON, POINT{pane.left + 100, pane.top + 200});
    room->OnMouseMove(MK_LBUTTON | MK_RBUTTON, POINT{pane.left + 100, pane.top + 100});
    room->OnLButtonUp(0, POINT{pane.left + 100, pane.top + 100});
    EXPECT_GT(room->Map().scale(), scale);

    // The room menu carries the room's own toggles first; each turns its preference over.
    {
        CArenaMenu menu;
        menu.CreatePopupMenu();
        room->BuildPopupMenu(nullptr, &menu);
        ASSERT_GE(menu.Items().size(), 2u);
        EXPECT_EQ(menu.Items()[0].id, 5606u);
        EXPECT_EQ(menu.Items()[0].text, "Toggle Long/Short Field Names");
        EXPECT_EQ(menu.Items()[1].id, 5607u);
        EXPECT_EQ(menu.Items()[1].text, "Toggle Sector Numbers");
        const int longNames = g_User.GetShowLongNames(), sectors = g_User.GetShowSectorLabels();
        EXPECT_TRUE(room->OnCmdMsg(5606));
        EXPECT_EQ(g_User.GetShowLongNames(), longNames ? 0 : 1);
        EXPECT_TRUE(room->OnCmdMsg(5607));
        EXPECT_EQ(g_User.GetShowSectorLabels(), sectors ? 0 : 1);
        EXPECT_EQ(g_User.GetShowLongNames(), longNames ? 0 : 1);
    }

    g_pCurrentDoc = nullptr;
}

// The map shows the flight palette's colours in the room's nearest ones, the same before any
// flight (no flight palette loaded) and after a flight whose cockpit art changed the red ramp.
TEST_F(BriefingRoomFixture, MapColoursAreTheFlightPalettesInTheRoomsNearest) {
    const fs::path game = box.ProgramHost();
    for (const char* folder : {"SUPPORT", "MISSIONS"})
        fs::copy(fs::path(SKYREN_WORLD_DIR) / folder, game / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(g_System.InitDirectories());
    const PaletteBuffer savedScreen = g_ScreenPalette;
    const int32_t savedCount = g_Palette.GetColorCount();
    std::vector<RGBQUAD> savedRoom(256);
    for (int i = 0; i < 256; ++i) {
        const gfx::PaletteEntry& c = g_Palette.Colour(i);
        savedRoom[size_t(i)] = RGBQUAD{c.blue, c.green, c.red, 0};
    }
    // A room palette whose entries are nowhere near the flight palette's at the same index.
    std::vector<RGBQUAD> room(256);
    for (int i = 0; i < 256; ++i)
        room[size_t(i)] = RGBQUAD{uint8_t((i * 53) & 255), uint8_t(255 - i), uint8_t((i * 7) & 255), 0};
    g_Palette.SetColors(room.data(), 256);
    g_ScreenPalette = PaletteBuffer{};

    CConfigDoc doc;
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kNeverShow);
    doc.FirstRoom()->Enter();
    g_BriefingMissionFile = box.Doc("game/MISSIONS/instant0.msn");
    doc.GoToRoom("briefing");
    auto* room0 = dynamic_cast<COfflineBriefingRoom*>(g_pCurrentRoom);
    ASSERT_NE(room0, nullptr);
    ASSERT_TRUE(room0->Briefed());
    g_Palette.SetColors(room.data(), 256);  // the room's picture may have brought its own
    room0->DrawMap();
    const std::vector<uint8_t> before = room0->ShownMapPixels();
    const std::vector<uint8_t>& drawn = room0->MapPixels();
    ASSERT_EQ(before.size(), drawn.size());
    const PaletteBuffer& flight = DefaultFlightPalette();
    auto distance = [&](int roomIndex, int flightIndex) {
        const RGBQUAD& c = room[size_t(roomIndex)];
        const int dr = c.rgbRed - flight.rgb[flightIndex][0], dg = c.rgbGreen - flight.rgb[flightIndex][1],
                  db = c.rgbBlue - flight.rgb[flightIndex][2];
        return dr * dr + dg * dg + db * db;
    };
    std::set<uint8_t> used(drawn.begin(), drawn.end());
    EXPECT_GE(used.size(), 3u);  // terrain, sites, route
    for (size_t i = 0; i < drawn.size(); ++i) {
        if (!used.count(drawn[i])) continue;
        used.erase(drawn[i]);
        for (int j = 0; j < 256; ++j)
            ASSERT_LE(distance(before[i], drawn[i]), distance(j, drawn[i])) << "flight colour " << int(drawn[i]);
    }
    // A flight's cockpit art turned the red ramp green: the map keeps its colours.
    g_ScreenPalette = flight;
    for (int i = 16; i < 32; ++i) g_ScreenPalette.rgb[i][0] = 0, g_ScreenPalette.rgb[i][1] = 200;
    room0->DrawMap();
    EXPECT_EQ(room0->ShownMapPixels(), before);
    g_ScreenPalette = savedScreen;
    g_Palette.SetColors(savedRoom.data(), savedCount >= 2 ? savedCount : 256);
    g_pCurrentDoc = nullptr;
}
#endif

}  // namespace

namespace {

// The flight flies the variation the briefing handed over, when the mission has it and the
// player's group flies in it; otherwise the first.
TEST(BriefedFlightVariation, HandedOverWhenThePlayerFliesInIt) {
    MissionCore core;
    core.groupCount = 2;
    core.variationCount = 3;
    core.playerGroup = 1;
    core.groups.resize(2);
    for (MissionGroupInfo& g : core.groups) g.plans.resize(4);
    core.groups[1].plans[1].planeCount = 4;
    core.groups[1].plans[2].planeCount = 0;  // the player's group sits this variation out
    core.groups[0].plans[2].planeCount = 4;
    core.groups[1].plans[3].planeCount = 4;  // beyond the mission's variations
    const struct {
        int handed, flown;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}, {-1, 0}, {64, 0}};
    for (const auto& c : cases) EXPECT_EQ(FlightMissionVariation(core, c.handed), c.flown) << c.handed;
}

}  // namespace
