// The map control bar: its layouts, the target probe and the map's edits.
#include <gtest/gtest.h>

#include "editor/map_control_bar.h"
#include "editor/tests/editor_fixture.h"

namespace {

// w and h are the bar's size in pixels, and the rest is the expected layout. A size of 0 means the
// bar is too small for a map, and the other fields are then not compared.
struct LayoutCase {
    int w, h;
    int size;
    bool beside, narrow;
    int mapX, mapY;
};

// The cases sit at the edges between sizes: 712 wide gives size 3, and one pixel less gives size 2
// with wider margins. The map is centred. At size 1 it is 400 by 300, so 480 x 320 leaves margins
// of (480 - 400) / 2 = 40 and (320 - 300) / 2 = 10.
TEST(MapBarLayout, SizesAndButtons) {
    const LayoutCase cases[] = {
        {472, 372, 1, false, true, 36, 36},
        {712, 552, 3, false, false, 36, 36},
        {711, 552, 2, false, false, 105, 88},
        {480, 320, 1, true, true, 40, 10},
        {471, 307, 0, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        const MapBarLayout l = LayoutMapBar(c.w, c.h);
        EXPECT_EQ(l.size, c.size) << c.w << "x" << c.h;
        if (!c.size) continue;
        EXPECT_EQ(l.beside, c.beside) << c.w;
        EXPECT_EQ(l.narrow, c.narrow) << c.w;
        EXPECT_EQ(l.mapX, c.mapX) << c.w;
        EXPECT_EQ(l.mapY, c.mapY) << c.w;
        EXPECT_EQ(l.buttons[5].x, 4);
        EXPECT_EQ(l.buttons[5].y, c.h - 36);
        // Buttons are 32 pixels wide with gaps of 4, so the second one in a row starts at 4 + 32 +
        // 4 = 40. In a narrow layout it shares the left edge with button 5.
        EXPECT_EQ(l.buttons[4].x, c.narrow ? 4 : 40);
        // Centred in the left margin: a margin of 36 gives 18 - 16 = 2.
        EXPECT_EQ(l.buttons[3].x, c.mapX / 2 - 16);
        EXPECT_EQ(l.buttons[2].x, c.w - c.mapX / 2 - 16);
        if (c.beside) {
            // The two buttons stand to the right of the map, 4 pixels from its edge. With the map
            // at 40, 10 the first has x = 444, and the second has y = 278 and ends at 310, level
            // with the bottom of the map.
            EXPECT_EQ(l.buttons[0].x, c.mapX + 404);
            EXPECT_EQ(l.buttons[1].y, c.mapY + 268);
        } else {
            EXPECT_EQ(l.buttons[0].y, c.mapY / 2 - 16);
            EXPECT_EQ(l.buttons[1].y, c.h - c.mapY / 2 - 16);
        }
    }
}

// Drives the bar directly, without a window: a test sets the selection with PaneSelects(), may put
// in a ground probe, calls OnMapClick() and reads the plan.
class MapBarTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        doc_ = New();
        ASSERT_NE(doc_, nullptr);
        view_ = View(doc_);
        bar_ = std::make_unique<CMapControlBar>(view_);
        // The tests need a start and an end. New waypoints go in at the end of the plan, and a
        // failed insert leaves SetUp() through the ASSERT, so the loop cannot run on.
        while (view_->WaypointCount() < 2)
            ASSERT_EQ(doc_->GetMission().InsertWaypoint(0, 0, view_->WaypointCount()), 0);
    }
    GroupPlan& Plan() { return *doc_->GetMission().GetCore()->Plan(0, 0); }
    // The pane's selection fields, as the pane writes them before it reports a click.
    void PaneSelects(int waypoint) {
        // The bar takes the target of a click from these fields, so they have to be set before
        // OnMapClick().
        MissionCore* core = doc_->GetMission().GetCore();
        core->shownGroup = 0;
        core->currentVariation = 0;
        core->shownWaypoint = waypoint;
    }

    CMsnDoc* doc_ = nullptr;
    CMsnView* view_ = nullptr;
    std::unique_ptr<CMapControlBar> bar_;
};

// A probe that answers from a list of (top-level) hits: the first probe sees `first`, a
// second one below it sees `second` (id -1: nothing).
MapGroundProbe FakeProbe(int32_t first, int32_t second, int* calls) {
    // The lambda copies the pointer and not the counter, so the caller's variable must live as
    // long as the probe is used.
    return [=](int32_t x, int32_t y, int32_t, int32_t, MapProbeHit* hit) {
        // The second id answers the second call and any later one.
        const int32_t id = (*calls)++ == 0 ? first : second;
        if (id < 0) return false;
        hit->objectId = id;
        hit->x = x, hit->y = y, hit->z = 100;
        return true;
    };
}

TEST_F(MapBarTest, PrimaryTargetOnOpenGroundIsAnArea) {
    int calls = 0;
    bar_->SetProbe(FakeProbe(-1, -1, &calls));
    PaneSelects(0);
    doc_->SetModifiedFlag(false);
    view_->SetEditMode(kEditPrimaryTarget);
    // Code 4 sets the primary target and code 5, used in the next test, the secondary. With
    // nothing under the point the target becomes an area of radius 13200 around it, and the edit
    // mode falls back to selecting.
    bar_->OnMapClick(4, 5000, 6000);
    const GroupTarget& t = Plan().primary;
    EXPECT_EQ(t.regionRadius, 13200);
    EXPECT_EQ(t.objectType, -1);
    EXPECT_EQ(t.objectId, -1);
    EXPECT_EQ(t.facilityKind, -1);
    EXPECT_EQ(t.x, 5000);
    EXPECT_EQ(t.y, 6000);
    EXPECT_EQ(doc_->GetMission().GetTargetName(0, 0, 0), "");
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(view_->GetEditMode(), kEditSelect);
}

TEST_F(MapBarTest, SecondaryTargetOnABuildingOfAFactory) {
    int calls = 0;
    bar_->SetProbe(FakeProbe(20, -1, &calls));
    PaneSelects(0);
    bar_->OnMapClick(5, 40010, 40020);
    const GroupTarget& t = Plan().secondary;
    EXPECT_EQ(t.objectType, 40);
    EXPECT_EQ(t.objectId, 20);
    EXPECT_EQ(t.regionRadius, 0);
    // Object 20 is a building of a factory, so the facility's kind and number are stored with it
    // and the target takes the factory's name. The radius of 0 sets it apart from an area.
    EXPECT_EQ(t.facilityKind, 2);
    EXPECT_EQ(t.facilityNumber, 1);
    // Fine units divided by 16 give map units: 640160 / 16 = 40010.
    EXPECT_EQ(t.x, 640160 / 16);
    EXPECT_EQ(t.y, 640320 / 16);
    EXPECT_EQ(doc_->GetMission().GetTargetName(0, 0, 1), "Caen Works");
}

TEST_F(MapBarTest, RefusedTypesLeaveAnArea) {
    // Object 11 is an airfield (type 1): allowed. Type 26 (a plain structure, object 99
    // unknown gives -1) is refused.
    for (int32_t refused : {-1, 17, 22, 26, 29}) {
        EXPECT_TRUE(IsRefusedTargetType(refused)) << refused;
    }
    EXPECT_FALSE(IsRefusedTargetType(2));
    EXPECT_TRUE(IsGroundPieceType(0));
    EXPECT_TRUE(IsGroundPieceType(31));
    EXPECT_FALSE(IsGroundPieceType(40));
    int calls = 0;
    bar_->SetProbe(FakeProbe(99, -1, &calls));  // names no object: type -1
    PaneSelects(0);
    bar_->OnMapClick(4, 1, 2);
    EXPECT_EQ(Plan().primary.regionRadius, 13200);
    // Object 99 has type -1, which counts as a ground piece, so the probe runs again. The second
    // call finds nothing and the target falls back to an area.
    EXPECT_EQ(calls, 2);  // a ground piece is looked below once more
}

TEST_F(MapBarTest, GroundPieceThenTheObjectBelowIt) {
    int calls = 0;
    bar_->SetProbe(FakeProbe(99, 13, &calls));
    PaneSelects(0);
    bar_->OnMapClick(4, 1, 2);
    // The first hit is passed over and the object found below it, 13 of type 2, is stored.
    EXPECT_EQ(Plan().primary.objectId, 13);
    EXPECT_EQ(Plan().primary.objectType, 2);
}

struct StartCase {
    int32_t x, y;  // map point near an airfield
    int32_t base;  // the base afterwards
};

TEST_F(MapBarTest, StartingPointTakesOnlyAnAirfieldOfTheGroupsSide) {
    const StartCase cases[] = {
        {160000 / 16, 160000 / 16, kFieldAllied},   // Axis field: unchanged
        {480000 / 16, 160000 / 16, kFieldAllied},   // neutral field: unchanged
        {320000 / 16, 320000 / 16, kFieldAllied},   // Allied field
    };
    for (const auto& c : cases) {
        // Set again for each case, so that a refused field shows as an unchanged base.
        Plan().baseAirfield = kFieldAllied;
        PaneSelects(0);
        bar_->OnMapClick(3, c.x, c.y);
        EXPECT_EQ(Plan().baseAirfield, c.base) << c.x;
    }
    // From no base at all the same allied field is taken, which shows that a permitted click
    // really writes.
    Plan().baseAirfield = 0;
    bar_->OnMapClick(3, 320000 / 16, 320000 / 16);
    EXPECT_EQ(Plan().baseAirfield, kFieldAllied);
    // A group in flight moves its first waypoint instead.
    Plan().groupBits |= 1;
    bar_->OnMapClick(3, 1234, 5678);
    EXPECT_EQ(Plan().waypoints[0].x, 1234);
    EXPECT_EQ(Plan().waypoints[0].y, 5678);
}

TEST_F(MapBarTest, InsertClickAddsAWaypointAndMarksModified) {
    doc_->SetModifiedFlag(false);
    // The new waypoint takes the place of the selected one: 1 moves to 2, the count goes from 2 to
    // 3, and the selection stays on the new point.
    PaneSelects(1);
    bar_->OnMapClick(2, 777, 888);
    ASSERT_EQ(Plan().waypointCount, 3);
    EXPECT_EQ(Plan().waypoints[1].x, 777);
    EXPECT_EQ(Plan().waypoints[1].y, 888);
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(view_->GetCurrentWaypoint(), 1);
    EXPECT_TRUE(g_UndoBuffer.CanUndo());
}

TEST_F(MapBarTest, HeldButtonsRepeatUntilReleased) {
    int32_t x = 0, y = 0, p = 0;
    ASSERT_TRUE(bar_->OnMapButton(1, &x, &y, &p));
    EXPECT_EQ(y, 30);
    EXPECT_EQ(p, 100);
    EXPECT_EQ(bar_->RunningTimer(), kMapRepeatTimer);
    // The same variables are passed again: y going from 30 back to 0 shows that a call sets all
    // its results afresh and does not add to them.
    ASSERT_TRUE(bar_->OnMapButton(5, &x, &y, &p));
    EXPECT_EQ(p, 75);
    EXPECT_EQ(y, 0);
    // Button 0 means released: the call returns false and the timer stops. A step with nothing
    // held then gives no movement and a p of 100.
    EXPECT_FALSE(bar_->OnMapButton(0, &x, &y, &p));
    EXPECT_EQ(bar_->RunningTimer(), 0u);
    bar_->HeldStep(&x, &y, &p);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(p, 100);
}

TEST_F(MapBarTest, SelectionPointOfStartAndEnd) {
    Plan().baseAirfield = kFieldAllied;
    Plan().recoveryAirfield = 0;
    // Moves the stored start away from the field, so the 320000 / 16 = 20000 below can come only
    // from the airfield.
    Plan().waypoints[0].x = 1;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(bar_->SelectionPoint(0, 0, 0, &x, &y));
    EXPECT_EQ(x, 320000 / 16);
    ASSERT_TRUE(bar_->SelectionPoint(0, 0, 1, &x, &y));  // the ending point: back to base
    EXPECT_EQ(y, 320000 / 16);
    Plan().recoveryAirfield = kFieldAxis;
    ASSERT_TRUE(bar_->SelectionPoint(0, 0, 1, &x, &y));
    EXPECT_EQ(x, 160000 / 16);
    // The plan has no waypoint 5, so there is no point to give.
    EXPECT_FALSE(bar_->SelectionPoint(0, 0, 5, &x, &y));
}

}  // namespace
