// The mission document and the New Mission dialog: new, open, save, the theater of each
// window, and the choices of the dialog.
#include <gtest/gtest.h>

#include "editor/new_mission_dlg.h"
#include "editor/tests/editor_fixture.h"
#include "missions/tests/mission_compare.h"

namespace {

using DocumentTest = EditorFixture;

// Ends the next New Mission dialog with OK after choosing a point of view and a terrain.
void ChooseNewMission(HeadlessUi& ui, const std::string& name, int pointOfView, int terrain, int kind = 0) {
    // The values are copied into the lambda because it runs later, when New() shows the dialog and
    // this function has returned. ui is held by reference, so it must outlive that wait.
    ui.OnNextModal([=, &ui](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui.Type(dlg, IDC_NEW_NAME, name);
        ui.Select(dlg, IDC_NEW_POINT_OF_VIEW, pointOfView);
        ui.Select(dlg, IDC_NEW_TERRAIN, terrain);
        // A kind of 0 clicks nothing and leaves the dialog's own choice. Another value is the id
        // of the button to click, such as IDC_NEW_WHAT_IF, and the click has to come before OK
        // ends the dialog.
        if (kind) ui.Click(dlg, kind);
        ui.Click(dlg, IDOK);
    });
}

// One row of expected results: position is the entry picked in the dialog's list, and the other
// numbers are what the new mission must then hold.
struct PointOfViewCase {
    int position;
    int forceA, forceB, era, nationality, plane;
};

TEST_F(DocumentTest, PointOfViewGivesForcesEraAndFirstGroup) {
    // The rows go in pairs that swap the two forces and share an era: position 2 gives forces 3
    // and 4, position 3 gives 4 and 3, both in era 0. The first force is the position plus one.
    const PointOfViewCase cases[] = {
        {0, 1, 2, 0, 0, 2},  {1, 2, 1, 0, 3, 6},  {2, 3, 4, 0, 0, 2},  {3, 4, 3, 0, 5, 3},
        {4, 5, 6, 1, 0, 15}, {5, 6, 5, 1, 3, 14}, {6, 7, 8, 2, 0, 22}, {7, 8, 7, 2, 4, 23},
    };
    for (const auto& c : cases) {
        // The answer has to be queued before New(), which runs the dialog and returns once it has
        // ended. The queued answer serves one dialog, so each row queues its own.
        ChooseNewMission(ui_, "Sortie", c.position, 2);
        CMsnDoc* doc = New();
        ASSERT_NE(doc, nullptr);
        const CMission& m = doc->GetMission();
        const MissionCore& core = *m.GetCore();
        EXPECT_EQ(m.GetPointOfView(), c.position) << c.position;
        EXPECT_EQ(core.sideForce[0], c.forceA) << c.position;
        EXPECT_EQ(core.sideForce[1], c.forceB) << c.position;
        EXPECT_EQ(core.era, c.era) << c.position;
        EXPECT_EQ(core.groups[0].nationality, c.nationality) << c.position;
        // Plan(0, 0) is the plan of group 0 in variation 0, the one group that a new mission
        // starts with.
        EXPECT_EQ(core.Plan(0, 0)->planeType, c.plane) << c.position;
        EXPECT_EQ(core.theater, 2);
        EXPECT_EQ(m.GetMissionTitle(), "Sortie");
        Close(doc);
    }
}

TEST_F(DocumentTest, CancelledDialogStillOpensAModifiedDefaultMission) {
    // Capturing by reference is enough here, since the dialog runs inside New() below, while this
    // scope is still alive.
    ui_.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui_.Click(dlg, IDC_NEW_ONLINE);  // takes effect at once
        ui_.PressEscape(dlg);
    });
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    const CMission& m = doc->GetMission();
    EXPECT_TRUE(doc->IsModified());
    // Cancelling drops nothing that must exist: the mission still has terrain 0, one group and one
    // variation. The online flag checked below is set although the dialog was cancelled.
    EXPECT_EQ(m.GetCore()->theater, 0);
    EXPECT_EQ(m.GetCore()->groupCount, 1);
    EXPECT_EQ(m.GetCore()->variationCount, 1);
    EXPECT_EQ(m.IsOnlineBriefing(), 1);
    EXPECT_EQ(m.IsWhatIfMission(), 0);
    // The first group (side 1) starts at the first Allied airfield of the theater.
    EXPECT_EQ(m.GetCore()->Plan(0, 0)->baseAirfield, kFieldAllied);
}

TEST_F(DocumentTest, DialogDefaultsAndKinds) {
    // An empty title is accepted as it is, and choosing the what-if kind must leave the online
    // flag at 0.
    ChooseNewMission(ui_, "", 0, 0, IDC_NEW_WHAT_IF);
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    const CMission& m = doc->GetMission();
    EXPECT_EQ(m.GetMissionTitle(), "");
    EXPECT_EQ(m.GetPointOfView(), 0);
    EXPECT_EQ(m.IsWhatIfMission(), 1);
    EXPECT_EQ(m.IsOnlineBriefing(), 0);
    EXPECT_EQ(m.GetHostSettingsFlag(), 0);
}

TEST_F(DocumentTest, DialogWithoutMissionDoesNotOpen) {
    // The dialog is given no mission to fill, so DoModal returns -1, and no answer is queued for
    // it.
    CNewMissionDlg dlg;
    EXPECT_EQ(dlg.DoModal(), -1);
}

TEST_F(DocumentTest, SaveThenOpenGivesTheSameMission) {
    // View 1 and terrain 6 are both different from 0, so a value lost in the file cannot pass as a
    // default.
    ChooseNewMission(ui_, "Round trip", 1, 6);
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    const std::string path = Path("trip.msn");
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // A successful save does two things that a failed one must not: it clears the modified flag
    // and records the path.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetKeptPath(), path);
    CMsnDoc* again = Open(path);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(again->GetKeptPath(), path);
    // The saved mission gets its default call signs before the comparison, so that signs still
    // unset in memory do not count as a difference from the opened copy.
    FillDefaultCallSigns(doc->GetMission());
    ExpectSameMission(doc->GetMission(), again->GetMission());
}

TEST_F(DocumentTest, FailedSaveKeepsModifiedAndPath) {
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    // The folder does not exist, so the file cannot be created. The document must then stay
    // modified and keep its empty path, or the user could close it believing the work was stored.
    EXPECT_FALSE(doc->OnSaveDocument(Path("no/such/folder/x.msn")));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetKeptPath(), "");
    // This has to be an ASSERT: back() on an empty list is undefined, so the test must stop here
    // if no message was shown.
    ASSERT_FALSE(ui_.MessageBoxes().empty());
    EXPECT_NE(ui_.MessageBoxes().back().text.find("Saving File"), std::string::npos);
}

TEST_F(DocumentTest, UnreadableFileIsRefusedWithItsCode) {
    dir_.Write("bad.msn", "not a mission");
    EXPECT_EQ(Open(Path("bad.msn")), nullptr);
    ASSERT_FALSE(ui_.MessageBoxes().empty());
    EXPECT_NE(ui_.MessageBoxes().back().text.find("Mission Data Error #"), std::string::npos);
}

TEST_F(DocumentTest, TerrainNumberOutsideTheTableIsRefused) {
    CMission m;
    m.GetCore()->theater = 9;
    // Save returns 0 for success and does not object to terrain 9. The refusal comes from opening
    // the file, and its message names the number.
    ASSERT_EQ(m.Save(Path("far.msn"), 0), 0);
    EXPECT_EQ(Open(Path("far.msn")), nullptr);
    ASSERT_FALSE(ui_.MessageBoxes().empty());
    EXPECT_NE(ui_.MessageBoxes().back().text.find("terrain 9"), std::string::npos);
}

TEST_F(DocumentTest, MissingTheaterFilesAreReportedAndTheMissionStaysOpen) {
    ChooseNewMission(ui_, "Nowhere", 0, 3);  // "ter__wwi" is not in the start directory
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    // The two results are separate bits, and both are set because the terrain file and the object
    // file are both missing. The document is open all the same.
    EXPECT_EQ(g_TerrainLoadResult, THEATER_TERRAIN_MISSING | THEATER_OBJECTS_FAILED);
    // The texts are collected first because both messages must be found, whatever their order and
    // whatever else was shown.
    std::vector<std::string> texts;
    for (const auto& b : ui_.MessageBoxes()) texts.push_back(b.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "The terrain file required for this mission (ter__wwi.btf) was not found."),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "The terrain object data file required for this mission (ter__wwi.odt) was not found."),
              texts.end());
}

// Each window edits against its own theater: activating the first window after a second
// one opened on another theater brings the first theater back.
TEST_F(DocumentTest, EachWindowKeepsItsOwnTheater) {
    ChooseNewMission(ui_, "Europe", 0, 0);
    CMsnDoc* europe = New();
    ChooseNewMission(ui_, "Pacific", 2, 6);
    CMsnDoc* pacific = New();
    ASSERT_NE(europe, nullptr);
    ASSERT_NE(pacific, nullptr);
    EXPECT_EQ(CMsnDoc::WorldOwner(), pacific);
    // The same airfield index has another name in each theater: Henderson on terrain 6, Tangmere
    // on terrain 0. The name therefore tells which theater is loaded at the moment.
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Henderson");
    // There is one current world for all documents, so the first document has to claim it again
    // before its airfields can be looked up.
    europe->MakeWorldCurrent();
    EXPECT_EQ(CMsnDoc::WorldOwner(), europe);
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Tangmere");
    pacific->MakeWorldCurrent();
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Henderson");
}

TEST_F(DocumentTest, ReopenSavedReadsTheLastSave) {
    CMsnDoc* doc = New();
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->ReopenSaved());  // never saved
    doc->GetMission().SetTitle("first");
    // Two saves under different names tell the last path from the first: reopening must read b.msn
    // with the title "second", and not a.msn.
    ASSERT_TRUE(doc->OnSaveDocument(Path("a.msn")));
    doc->GetMission().SetTitle("second");
    ASSERT_TRUE(doc->OnSaveDocument(Path("b.msn")));
    doc->GetMission().SetTitle("changed");
    // The flag is set by hand, so that finding it clear afterwards shows that reopening cleared
    // it.
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->ReopenSaved());
    EXPECT_EQ(doc->GetMission().GetMissionTitle(), "second");
    EXPECT_FALSE(doc->IsModified());
}

TEST(EditorDataFile, OpensFromTheStartOrMissionDirectoryOnly) {
    testsupport::TempDir start, missions;
    start.Write("SUPPORT/OBJECTS.LST", "s");  // found without regard to case
    // This file lies in the start directory itself, outside the support folder, and so must not be
    // found.
    start.Write("stray.lst", "not in the support folder");
    missions.Write("a.msn", "m");
    // OpenEditorDataFile finds its folders through these two globals, so they must be set before
    // the first call.
    g_StartDirectory = start.str();
    g_MissionDirectory = missions.str();
    std::FILE* f = OpenEditorDataFile(kEditorSupportDir, "Objects.lst", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    f = OpenEditorDataFile(kEditorMissionsDir, "a.msn", "rb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Each kind of file is looked for in its own directory, with no fallback to the other: the
    // mission exists but is not a support file, and the list is not a mission file.
    EXPECT_EQ(OpenEditorDataFile(kEditorSupportDir, "a.msn", "rb"), nullptr);
    EXPECT_EQ(OpenEditorDataFile(kEditorMissionsDir, "Objects.lst", "rb"), nullptr);
    EXPECT_EQ(OpenEditorDataFile(kEditorSupportDir, "stray.lst", "rb"), nullptr);
}

}  // namespace
