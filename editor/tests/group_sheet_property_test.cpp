// Random values on every page of the group and waypoint sheets, applied, saved and read back
// by the game's mission reader: the file holds what the pages applied.
#include <gtest/gtest.h>

#include <random>

#include "editor/group_pages.h"
#include "editor/tests/editor_fixture.h"
#include "editor/waypoint_pages.h"
#include "missions/tests/mission_compare.h"
#include "testsupport/headless_flight.h"
#include "testsupport/dialog_view.h"

namespace {

class GroupSheetPropertyTest : public EditorFixture {};

// Gives 0 to n - 1. For n of 0 or less it gives 0 without drawing a number, which also avoids a
// modulo by zero.
int Pick(std::mt19937& rng, int n) { return n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0; }

TEST_F(GroupSheetPropertyTest, EveryPageAppliedIsSavedAndReadBack) {
    std::vector<std::string> saved;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The seed fixes the whole sequence, so the seed in a failure's trace is enough to repeat
        // its values. Adding or removing a draw changes every later value of that seed.
        std::mt19937 rng(seed);
        CMsnDoc* doc = New();
        ASSERT_NE(doc, nullptr);
        CMsnView* view = View(doc);
        CMission& m = doc->GetMission();
        m.GetCore()->sideForce = {1, 2, 0};
        m.GetCore()->options |= static_cast<int>(rng() % 2);
        ASSERT_EQ(m.AddGroup(-1), 0);
        m.GetCore()->groups[1].side = 2;
        view->SelectGroup(0);
        // These go in at indexes 1 and 2, so waypoint 1, edited further down, is neither the start
        // nor the end.
        view->InsertWaypoint(1, 200000, 210000);
        view->InsertWaypoint(2, 230000, 190000);

        CGroupProperties& sheet = view->GroupSheet();
        view->ShowGroupProperties();
        // Brings the page up before returning it, so its controls are used only after it was
        // selected.
        auto page = [&](int k) -> CEditorPage& {
            ui_.SelectPage(sheet, k);
            return *sheet.Pages().at(static_cast<size_t>(k));
        };
        // Reads the length of the list when called, so the choice is always an existing entry. An
        // empty or disabled list is skipped and draws no number.
        auto choose = [&](CEditorPage& p, int id) {
            const int n = CComboBox(&p, id).GetCount();
            if (n > 0 && DlgItemEnabled(p, id)) ui_.Select(p, id, Pick(rng, n));
        };
        CEditorPage& general = page(0);
        ui_.Type(general, IDC_GG_NAME, "Group " + std::to_string(rng() % 1000));
        ui_.Type(general, IDC_GG_ID, std::string(1, static_cast<char>('A' + rng() % 26)) + "X");
        for (int id : {IDC_GG_TYPE, IDC_GG_FORMATION, IDC_GG_PRIORITY}) choose(general, id);
        // Pick gives 0 to 7, so the group gets 1 to 8 planes; the fuel below moves by 0 to -59.
        ui_.Spin(general, IDC_GG_COUNT_SPIN, Pick(rng, 8) + 1);
        ui_.Spin(general, IDC_GG_FUEL_SPIN, -Pick(rng, 60));
        ui_.Spin(general, IDC_GG_BOMBS_SPIN, Pick(rng, 5));

        CEditorPage& crew = page(1);
        for (int id : {IDC_GC_SKILL, IDC_GC_MORALE, IDC_GC_ATTENTION}) choose(crew, id);
        // Two lines, the second with a space inside. Planes left without a call sign are dealt
        // with by FillDefaultCallSigns before the comparison.
        ui_.Type(crew, IDC_GC_CALLSIGNS, "Red" + std::to_string(rng() % 9) + "\r\nBl ue");

        CEditorPage& start = page(2);
        if (rng() % 2) {
            ui_.Click(start, IDC_GS_IN_FLIGHT);
            ui_.Type(start, IDC_GS_ALTITUDE, std::to_string(Pick(rng, 30000)));
            ui_.Type(start, IDC_GS_SPEED, std::to_string(Pick(rng, 400)));
        }
        if (rng() % 2) ui_.Click(start, IDC_GS_PERIMETER);
        // The comma operator keeps both calls under the if: the option is clicked first, then its
        // time is set.
        if (rng() % 2) ui_.Click(start, IDC_GS_EARLIEST), ui_.Spin(start, IDC_GS_TIME_SPIN, Pick(rng, 90));
        ui_.Type(start, IDC_GS_COMMENTS, "take off " + std::to_string(rng() % 100));

        CEditorPage& plan = page(3);
        ui_.Click(plan, IDC_GP_INCLUDE);
        choose(plan, IDC_GP_PARTNER);

        CEditorPage& targets = page(4);
        choose(targets, IDC_GT_INTERCEPT);

        CEditorPage& end = page(5);
        choose(end, IDC_GE_PRIORITY);
        // The four recovery choices have consecutive control ids, so an offset of 0 to 3 picks
        // one.
        ui_.Click(end, IDC_GE_RECOVERY + Pick(rng, 4));
        ui_.Type(end, IDC_GE_COMMENTS, "home " + std::to_string(rng() % 100));
        // Apply is pressed once, on the last page; the comparison after saving shows whether the
        // values of the earlier pages were taken too.
        ui_.Click(end, IDC_GE_APPLY);
        ASSERT_FALSE(sheet.SetModified(-1));

        // A waypoint between: its action, altitude, speed, priority and comment, and the
        // Details page's parameters.
        view->SelectWaypoint(1);
        CWaypointProperties& wsheet = view->WaypointSheet();
        view->ShowWaypointProperties();
        ui_.SelectPage(wsheet, 0);
        CEditorPage& wg = *wsheet.Pages().at(0);
        choose(wg, IDC_WG_ACTION);
        ui_.Type(wg, IDC_WG_ALTITUDE, std::to_string(Pick(rng, 20000)));
        ui_.Type(wg, IDC_WG_SPEED, std::to_string(Pick(rng, 300)));
        choose(wg, IDC_WG_PRIORITY);
        ui_.Type(wg, IDC_WG_COMMENT, "turn " + std::to_string(rng() % 100));
        ui_.SelectPage(wsheet, 1);
        CEditorPage& wd = *wsheet.Pages().at(1);
        // The coin is drawn last, so a hidden or disabled box uses up no random number.
        for (int id : {IDC_WD_DETACHED, IDC_WD_RIGHT, IDC_WD_DIVE, IDC_WD_SECONDARY})
            if (DlgItemVisible(wd, id) && DlgItemEnabled(wd, id) && rng() % 2) ui_.Click(wd, id);
        ui_.Click(wd, IDC_WD_APPLY);
        ASSERT_FALSE(wsheet.SetModified(-1));

        const std::string path = Path("group" + std::to_string(seed) + ".msn");
        ASSERT_TRUE(doc->OnSaveDocument(path));
        CMission back;
        ASSERT_EQ(back.Load(path, 0), 0);
        // Done after the save, so the file has to supply the default signs itself and only the
        // copy in memory is adjusted. The code is padded to three characters: "KX" gives " KX1"
        // for the first plane.
        FillDefaultCallSigns(m);
        ExpectSameMission(m, back);
        saved.push_back(path);
        // Both sheets are reached through the view, so they are closed before the document is.
        wsheet.OnSheetCancel();
        sheet.OnSheetCancel();
        Close(doc);
    }
    // The game's own set-up takes each and its flight runs, over the sample world's Channel
    // (the test theater has no terrain to fly over), read as the game reads its files.
    SetWorldFileOpener({});
    // Runs after all the documents are closed, because creating them relies on the file opener
    // installed by the fixture, which has just been removed.
    for (const std::string& path : saved) {
        SCOPED_TRACE(path);
        MissionFlightOptions flight;
        flight.theaterDir = std::string(SKYREN_BINARY_DIR) + "/game/SUPPORT/terhteur.odt";
        flight.missionFile = path;
        // Sixty ticks bound the run. The checks ask only for no error, at least one tick and at
        // least one computer aircraft, not for any outcome of the flight.
        flight.tickLimit = 60;
        const MissionFlightResult r = RunMissionFlight(flight);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_GT(r.ticks, 0);
        EXPECT_GT(r.computerAircraft, 0);
    }
}

}  // namespace
