// The mission view's selection and edits, the undo buffer and the Special Clipboard.
#include <gtest/gtest.h>

#include "editor/tests/editor_fixture.h"
#include "missions/tests/mission_compare.h"

namespace {

// Drives the view's group and waypoint operations and checks the selection, the undo record and
// the saved result. The fixture opens one document with group 0 selected, and MakeRoute builds a
// route for whichever group is current. Edits made through the view leave a record in the global
// undo buffer, whose state numbers the tests follow: 1, 2 and 3 for a change that is in effect,
// 11, 12 and 13 once it is undone. The same buffer holds the clipboard, which outlives the
// document it was filled from. The last test mixes these operations at random and checks them by
// saving and reloading.
class ViewTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        doc_ = New();
        ASSERT_NE(doc_, nullptr);
        view_ = View(doc_);
        ASSERT_EQ(view_->GetCurrentGroup(), 0);
    }
    CMission& M() { return doc_->GetMission(); }
    // The plan pointer is dereferenced unchecked, so g must be an existing group. The plan is that
    // of the variation now selected in the view.
    GroupPlan& Plan(int g) { return *M().GetCore()->Plan(g, view_->GetCurrentVariation()); }
    // A route of n waypoints for the current group: start, n - 2 turns, end.
    void MakeRoute(int n) {
        while (view_->WaypointCount() < 2) ASSERT_EQ(M().InsertWaypoint(view_->GetCurrentGroup(), 0, view_->WaypointCount()), 0);
        // Inserting at i - 1 puts each turn just before the end. For n = 4 the turns go in at
        // index 1 with x 2000 and at index 2 with x 3000, and the end moves to index 3. A route
        // that is already longer than n is left alone.
        for (int i = view_->WaypointCount(); i < n; ++i)
            ASSERT_EQ(view_->InsertWaypoint(i - 1, 1000 * i, 2000 * i), 0);
    }
    // Saves both missions and compares what the game's reader reads back.
    void ExpectSameAfterReload(CMission& expected, const std::string& name) {
        ASSERT_EQ(expected.Save(Path(name), 0), 0);
        CMission loaded;
        ASSERT_EQ(loaded.Load(Path(name), 0), 0);
        // Changes the mission passed in, after it has been saved. Later checks on the same mission
        // see the call signs filled.
        FillDefaultCallSigns(expected);
        ExpectSameMission(expected, loaded);
    }

    CMsnDoc* doc_ = nullptr;
    CMsnView* view_ = nullptr;
};

TEST_F(ViewTest, GroupSelectionWraps) {
    ASSERT_EQ(view_->NewGroup(-1), 0);
    ASSERT_EQ(view_->NewGroup(-1), 0);
    EXPECT_EQ(view_->GetCurrentGroup(), 2);
    EXPECT_EQ(view_->NextGroup(), 0);
    EXPECT_EQ(view_->PrevGroup(), 2);
    EXPECT_EQ(view_->SelectGroup(3), 2);  // refused: stays
    // Unlike 3, which is past the last group, -1 is accepted and means no group. The waypoint
    // selection goes with it.
    EXPECT_EQ(view_->SelectGroup(-1), -1);
    EXPECT_EQ(view_->GetCurrentWaypoint(), -1);
}

TEST_F(ViewTest, WaypointSelectionWrapsAndStartAndEndAreNotDeleted) {
    MakeRoute(4);
    view_->SelectWaypoint(3);
    EXPECT_EQ(view_->NextWaypoint(), 0);
    EXPECT_EQ(view_->PrevWaypoint(), 3);
    EXPECT_EQ(view_->DeleteWaypoint(), kMissionBadIndex);  // the ending point
    view_->SelectWaypoint(0);
    EXPECT_EQ(view_->DeleteWaypoint(), kMissionBadIndex);  // the starting point
    EXPECT_EQ(view_->WaypointCount(), 4);
}

TEST_F(ViewTest, DeletingGroupZeroOfTwoSelectsTheOther) {
    ASSERT_EQ(view_->NewGroup(-1), 0);
    M().SetGroupName(1, "Second");
    view_->SelectGroup(0);
    ASSERT_EQ(view_->DeleteGroup(), 0);
    // The remaining group moves down from index 1 to 0, so the index looks unchanged while the
    // name shows that it is the other group.
    EXPECT_EQ(view_->GetCurrentGroup(), 0);
    EXPECT_EQ(M().GetGroupName(0), "Second");
    EXPECT_EQ(view_->DeleteGroup(), kMissionBadIndex);  // the last group stays
}

TEST_F(ViewTest, DeleteGroupUndoRedo) {
    ASSERT_EQ(view_->NewGroup(-1), 0);
    ASSERT_EQ(view_->NewGroup(-1), 0);
    view_->SelectGroup(1);
    M().SetGroupName(1, "Blue");
    M().SetGroupCode(1, "BL");
    MakeRoute(5);
    Plan(1).planeCount = 3;
    M().SetCallSign(1, 0, 2, "Blue 3");
    // The state to return to is itself saved and loaded, so it can be compared with the mission
    // after the Undo.
    ASSERT_EQ(M().Save(Path("before.msn"), 0), 0);
    CMission before;
    ASSERT_EQ(before.Load(Path("before.msn"), 0), 0);

    ASSERT_EQ(view_->DeleteGroup(), 0);
    EXPECT_EQ(M().GetCore()->groupCount, 2);
    // Cleared so that only the Undo can have set it when it is checked below.
    doc_->SetModifiedFlag(false);
    g_UndoBuffer.Undo();
    EXPECT_EQ(g_UndoBuffer.GetState(), 11);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(view_->GetCurrentGroup(), 1);
    ExpectSameAfterReload(M(), "undone.msn");
    // The reload check above has already filled the default call signs of M(), as the other
    // comparisons with a loaded mission do.
    ExpectSameMission(M(), before);

    const size_t boxes = ui_.MessageBoxes().size();
    // Redoing a deletion deletes again, so the question comes up again. The test sets no answer,
    // and the default lets it go ahead: three groups become two.
    g_UndoBuffer.Redo();
    ASSERT_EQ(ui_.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Are you sure?");
    EXPECT_EQ(M().GetCore()->groupCount, 2);
    EXPECT_EQ(g_UndoBuffer.GetState(), 1);
}

TEST_F(ViewTest, ReplaceSwapsAndUndoesAsAChange) {
    MakeRoute(4);
    Plan(0).waypoints[1].altitude = 111;
    Plan(0).waypoints[2].altitude = 222;
    view_->SelectWaypoint(1);
    view_->CopyWaypoint();
    view_->SelectWaypoint(2);
    // Waypoint 2 takes the copied altitude, 111 instead of 222. The count does not change, so the
    // record is a change, state 2, and not an insertion.
    view_->PasteSpecialReplace();
    EXPECT_EQ(Plan(0).waypoints[2].altitude, 111);
    EXPECT_EQ(g_UndoBuffer.GetState(), 2);
    g_UndoBuffer.Undo();
    EXPECT_EQ(Plan(0).waypoints[2].altitude, 222);
    EXPECT_EQ(g_UndoBuffer.GetState(), 12);
    EXPECT_FALSE(g_UndoBuffer.CanUndo());
    EXPECT_TRUE(g_UndoBuffer.CanRedo());
    g_UndoBuffer.Redo();
    EXPECT_EQ(Plan(0).waypoints[2].altitude, 111);
    EXPECT_EQ(g_UndoBuffer.GetState(), 2);
}

TEST_F(ViewTest, MapInsertUndoneAndRedone) {
    MakeRoute(3);
    // The new waypoint takes index 2 and becomes the current one, and the end moves on to index 3.
    ASSERT_EQ(view_->InsertWaypoint(2, 4321, 8765), 0);
    ASSERT_EQ(view_->WaypointCount(), 4);
    EXPECT_EQ(view_->GetCurrentWaypoint(), 2);
    g_UndoBuffer.Undo();
    // Undoing an insertion removes a waypoint, so it asks just as a deletion does.
    EXPECT_EQ(ui_.MessageBoxes().back().text, "Are you sure?");
    ASSERT_EQ(view_->WaypointCount(), 3);
    EXPECT_EQ(g_UndoBuffer.GetState(), 13);
    doc_->SetModifiedFlag(false);
    g_UndoBuffer.Redo();
    ASSERT_EQ(view_->WaypointCount(), 4);
    EXPECT_EQ(Plan(0).waypoints[2].x, 4321);
    EXPECT_EQ(Plan(0).waypoints[2].y, 8765);
    EXPECT_TRUE(doc_->IsModified());  // the re-inserted waypoint is a change to save
    EXPECT_EQ(g_UndoBuffer.GetState(), 3);
}

// No at the question of an Undo keeps the piece and keeps the record: the next Undo still
// removes the inserted waypoint, not some other piece.
TEST_F(ViewTest, DeclinedUndoKeepsTheRecord) {
    MakeRoute(3);
    ASSERT_EQ(view_->InsertWaypoint(1, 55, 66), 0);
    // The No serves one question only. The second Undo below gets the default answer and goes
    // through.
    ui_.AnswerMessageBox(IDNO);
    g_UndoBuffer.Undo();
    EXPECT_EQ(view_->WaypointCount(), 4);
    EXPECT_EQ(g_UndoBuffer.GetState(), 3);
    EXPECT_TRUE(g_UndoBuffer.CanUndo());
    EXPECT_FALSE(g_UndoBuffer.CanRedo());
    g_UndoBuffer.Undo();
    ASSERT_EQ(view_->WaypointCount(), 3);
    // The x value 55 marks the inserted waypoint, so finding it here would mean that another one
    // was removed.
    for (int w = 0; w < 3; ++w) EXPECT_NE(Plan(0).waypoints[w].x, 55) << w;
}

TEST_F(ViewTest, PasteInsertMarksModified) {
    MakeRoute(3);
    view_->SelectWaypoint(1);
    view_->CopyWaypoint();
    // Cleared after the copy, so the flag checked below can only come from the paste.
    doc_->SetModifiedFlag(false);
    view_->PasteSpecialInsert();
    EXPECT_EQ(view_->WaypointCount(), 4);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(g_UndoBuffer.GetState(), 3);
}

TEST_F(ViewTest, CutWaypointAnsweredNoStillCopies) {
    MakeRoute(4);
    view_->SelectWaypoint(2);
    ui_.AnswerMessageBox(IDNO);
    // The No stops the removal but not the copy, so the clipboard is filled although the cut
    // reports that it was declined.
    EXPECT_EQ(view_->CutWaypoint(), kEditDeclined);
    EXPECT_EQ(view_->WaypointCount(), 4);
    EXPECT_TRUE(g_UndoBuffer.ClipboardHasWaypoint());
}

TEST_F(ViewTest, GroupAndWaypointLimits) {
    // The document starts with one group, and the loop adds 18 to make 19. That leaves room for
    // exactly one paste, which reaches the limit of 20.
    for (int i = 1; i < kEditorMaxGroups - 1; ++i) ASSERT_EQ(view_->NewGroup(-1), 0) << i;
    EXPECT_EQ(view_->GroupCount(), 19);
    view_->CopyGroup();
    EXPECT_TRUE(view_->CanPasteInsert());
    view_->PasteSpecialInsert();
    EXPECT_EQ(view_->GroupCount(), 20);
    EXPECT_EQ(view_->GetCurrentGroup(), 19);
    EXPECT_FALSE(view_->CanPasteInsert());
    EXPECT_EQ(view_->NewGroup(-1), kMissionNoSpace);
    MakeRoute(kEditorMaxWaypoints);
    EXPECT_EQ(view_->WaypointCount(), 16);
    EXPECT_EQ(view_->InsertWaypoint(1, 0, 0), kMissionNoSpace);
}

TEST_F(ViewTest, CopiedAttackWaypointCarriesItsTarget) {
    MakeRoute(4);
    Plan(0).waypoints[1].action = kActionAttack;
    // With arg 1 the attack refers to the plan's secondary target, which lies outside the
    // waypoint. A copy of the waypoint alone would arrive in the other group pointing at that
    // group's own secondary target.
    Plan(0).waypoints[1].arg = 1;
    Plan(0).secondary.objectId = 13;
    Plan(0).secondary.x = 777;
    M().SetTargetName(0, 0, 1, "Caen Works");
    view_->SelectWaypoint(1);
    view_->CopyWaypoint();
    ASSERT_EQ(view_->NewGroup(-1), 0);
    MakeRoute(3);
    view_->SelectWaypoint(1);
    view_->PasteSpecialReplace();
    EXPECT_EQ(Plan(1).waypoints[1].action, kActionAttack);
    EXPECT_EQ(Plan(1).secondary.objectId, 13);
    EXPECT_EQ(Plan(1).secondary.x, 777);
    EXPECT_EQ(M().GetTargetName(1, 0, 1), "Caen Works");
}

TEST_F(ViewTest, ClosingTheWindowForgetsUndoButKeepsTheClipboard) {
    MakeRoute(3);
    view_->SelectWaypoint(1);
    view_->CopyWaypoint();
    ASSERT_EQ(view_->InsertWaypoint(1, 1, 1), 0);
    EXPECT_TRUE(g_UndoBuffer.CanUndo());
    // Opened before the first document closes, so there is a view to paste into afterwards.
    CMsnDoc* other = New();
    ASSERT_NE(other, nullptr);
    Close(doc_);
    // M() and Plan() go through doc_ and cannot be used from here on.
    doc_ = nullptr;
    EXPECT_FALSE(g_UndoBuffer.CanUndo());
    EXPECT_FALSE(g_UndoBuffer.CanRedo());
    CMsnView* v = View(other);
    while (v->WaypointCount() < 2) ASSERT_EQ(other->GetMission().InsertWaypoint(0, 0, v->WaypointCount()), 0);
    v->SelectWaypoint(0);
    EXPECT_TRUE(v->CanPasteInsert());
    v->PasteSpecialInsert();
    EXPECT_EQ(v->WaypointCount(), 3);
}

// Seeded random edits through the view's operations, saved and read back with the game's
// mission reader; then the same after an Undo and a Redo.
TEST_F(ViewTest, RandomEditsSaveAndReloadAsEdited) {
    // The document is not renewed between seeds, so each seed goes on from the groups, undo record
    // and clipboard the one before it left.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        RandomEdits r(seed);
        for (int step = 0; step < 60; ++step) {
            // Pick includes both ends, so 0 to 11 reaches each case. The results are ignored
            // because a refused edit, such as deleting the last group or inserting into a full
            // route, is a normal step here.
            switch (r.Pick(0, 11)) {
                case 0: view_->NewGroup(r.Pick(-1, view_->GroupCount())); break;
                case 1: view_->DeleteGroup(); break;
                case 2: view_->InsertWaypoint(r.Pick(0, 16), r.Pick(0, 2000000), r.Pick(0, 2000000)); break;
                case 3: view_->DeleteWaypoint(); break;
                case 4: view_->SelectGroup(r.Pick(0, view_->GroupCount() - 1)); break;
                case 5: view_->SelectWaypoint(r.Pick(0, 15)); break;
                case 6: r.Pick(0, 1) ? view_->CopyWaypoint() : view_->CopyGroup(); break;
                case 7: view_->CopyFlightPath(); break;
                case 8: view_->PasteSpecialInsert(); break;
                case 9: view_->PasteSpecialReplace(); break;
                case 10: g_UndoBuffer.Undo(); break;
                case 11: g_UndoBuffer.Redo(); break;
            }
            // A drag on the map moves the selected waypoint.
            if (view_->GetCurrentWaypoint() > 0 && r.Pick(0, 3) == 0) {
                // Written straight into the plan, past the undo buffer, so a later Undo or Redo
                // meets waypoints that moved after its record was made.
                MissionWaypoint& w = Plan(view_->GetCurrentGroup()).waypoints[view_->GetCurrentWaypoint()];
                w.x = r.Pick(0, 3000000);
                w.y = r.Pick(0, 3000000);
                w.altitude = r.Pick(0, 20000);
            }
        }
        const std::string name = "random" + std::to_string(seed);
        ASSERT_TRUE(doc_->OnSaveDocument(Path(name + ".msn")));
        CMission loaded;
        ASSERT_EQ(loaded.Load(Path(name + ".msn"), 0), 0) << seed;
        FillDefaultCallSigns(M());
        ExpectSameMission(M(), loaded);
        // What can be undone depends on the random steps, so both calls are guarded. The reload
        // check runs either way.
        if (g_UndoBuffer.CanUndo()) g_UndoBuffer.Undo();
        ExpectSameAfterReload(M(), name + "u.msn");
        if (g_UndoBuffer.CanRedo()) g_UndoBuffer.Redo();
        ExpectSameAfterReload(M(), name + "r.msn");
    }
}

}  // namespace
