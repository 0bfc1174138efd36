// The offline briefing's logic: the group list and its paging, where the map opens and what
// it follows, the orders of a waypoint, the pane's place and the theater load's messages.
#include <gtest/gtest.h>

#include "offline/briefing_orders.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

namespace {

struct BriefingOrdersTest : ::testing::Test {
    // Runs before each test, as the framework builds a new fixture every time, so registering must
    // bear repetition. The expected texts below come from these strings.
    void SetUp() override { RegisterBriefingStrings(); }
};

// n groups, all of side 1 except those in other, one plan each, waypoints at 100 * i.
MissionCore BriefingCore(int32_t n, int32_t player, std::initializer_list<int32_t> other = {}) {
    MissionCore core;
    // Counts equal capacities and there is a single variation, so plans[0] is the plan in use for
    // each group.
    core.groupCount = core.groupCapacity = n;
    core.variationCount = core.variationCapacity = 1;
    core.playerGroup = player;
    core.groups.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        core.groups[size_t(i)].side = 1;
        core.groups[size_t(i)].plans.resize(1);
        GroupPlan& p = core.groups[size_t(i)].plans[0];
        p.baseAirfield = 2;
        p.waypointCount = p.waypointCapacity = 4;
        p.waypoints.resize(4);
        // The added 1 keeps the first waypoint apart from an untouched 0: waypoint 0 lies at (1,
        // 7) and waypoint 3 at (301, 7), none near an airfield of BriefingLookup.
        for (int32_t w = 0; w < 4; ++w) p.waypoints[size_t(w)].x = 100 * w + 1, p.waypoints[size_t(w)].y = 7;
    }
    for (int32_t g : other) core.groups[size_t(g)].side = 2;
    return core;
}

// Stands in for the world: only airfields 2, at (2000, 20), and 5, at (5000, 50), exist. For
// others the outputs stay as they were.
bool BriefingLookup(int32_t, int32_t airfield, int32_t* x, int32_t* y) {
    if (airfield != 2 && airfield != 5) return false;
    *x = airfield * 1000, *y = airfield * 10;
    return true;
}

TEST_F(BriefingOrdersTest, GroupListTakesTheSideAndSkipsHiddenGroupsButNeverThePlayers) {
    // Groups 1 and 4 drop out by side and 3 because it is hidden; 2 is hidden too but stays as the
    // player's, which leaves 0, 2 and 5.
    MissionCore core = BriefingCore(6, 2, {1, 4});
    core.groups[3].plans[0].groupBits = 0x80;  // hidden
    core.groups[2].plans[0].groupBits = 0x80;  // hidden, but the player's
    EXPECT_EQ(ListBriefingGroups(core), (std::vector<int32_t>{0, 2, 5}));
    // Only groups 0 to 5 exist, so there is no player group to take a side from and the list is
    // empty.
    core.playerGroup = 9;
    EXPECT_TRUE(ListBriefingGroups(core).empty());
}

TEST_F(BriefingOrdersTest, GroupListIsNotCutAtTwentyGroups) {
    const MissionCore core = BriefingCore(45, 30);
    const std::vector<int32_t> listed = ListBriefingGroups(core);
    // ASSERT ends the test here on a wrong size, before back() could touch an empty list.
    ASSERT_EQ(listed.size(), 45u);
    EXPECT_EQ(listed.back(), 44);
    // The first page shown is the one that holds the player group's row.
    EXPECT_EQ(BriefingGroupListFirstRow(listed, 30, 7), 28);
    // The first row is the player's row rounded down to a whole page: 30 / 7 = 4 gives 28, row 6
    // gives 0 and row 7 gives 7. A group not listed and a page of no rows both give 0.
    EXPECT_EQ(BriefingGroupListFirstRow(listed, 6, 7), 0);
    EXPECT_EQ(BriefingGroupListFirstRow(listed, 7, 7), 7);
    EXPECT_EQ(BriefingGroupListFirstRow(listed, 99, 7), 0);
    EXPECT_EQ(BriefingGroupListFirstRow(listed, 30, 0), 0);
}

TEST_F(BriefingOrdersTest, MapOpensOnTheFirstWaypointInFlightAndOnTheFieldOnTheGround) {
    MissionCore core = BriefingCore(2, 1);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(BriefingMapCentre(core, BriefingLookup, &x, &y));
    // With bit 0 of groupBits clear the group starts on the ground, so the map opens on its base
    // airfield 2; setting the bit moves it to waypoint 0 at (1, 7).
    EXPECT_EQ(x, 2000);
    EXPECT_EQ(y, 20);
    core.groups[1].plans[0].groupBits = 1;
    ASSERT_TRUE(BriefingMapCentre(core, BriefingLookup, &x, &y));
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 7);
    // Cleared again so that the airfield is asked for; with the bit set the waypoint would be used
    // and the unknown field would not show.
    core.groups[1].plans[0].groupBits = 0;
    core.groups[1].plans[0].baseAirfield = 3;  // unknown to the world
    EXPECT_FALSE(BriefingMapCentre(core, BriefingLookup, &x, &y));
}

TEST_F(BriefingOrdersTest, TheMapFollowsTheFieldsAtTheEndsOfTheRoute) {
    MissionCore core = BriefingCore(1, 0);
    // With four waypoints, 0 and 3 are the ends of the route. Waypoint 1 gives its own 101, while
    // 3 gives 5000 with recovery airfield 5 and falls back to base airfield 2 when recovery is 0.
    const struct {
        int32_t w, recovery, bits, x;
    } cases[] = {
        {0, 0, 0, 2000},  // on the ground: the start airfield
        {0, 0, 1, 1},     // in flight: the waypoint
        {1, 0, 0, 101},   {3, 5, 0, 5000},  // the last one: the destination
        {3, 0, 0, 2000},  // without a destination: the start airfield
    };
    for (const auto& c : cases) {
        core.groups[0].plans[0].recoveryAirfield = c.recovery;
        core.groups[0].plans[0].groupBits = c.bits;
        int32_t x = 0, y = 0;
        ASSERT_TRUE(BriefingWaypointFocus(core, 0, c.w, BriefingLookup, &x, &y)) << c.w;
        EXPECT_EQ(x, c.x) << c.w << " " << c.recovery;
    }
    int32_t x, y;
    // Waypoint 4 is one past the last. x and y can stay unset, as only the false result is
    // checked.
    EXPECT_FALSE(BriefingWaypointFocus(core, 0, 4, BriefingLookup, &x, &y));
}

TEST_F(BriefingOrdersTest, WaypointsWrapBothWays) {
    // Stepping back from 0 must give 3, though -1 % 4 is -1 in C++. A count of 0 gives 0 and must
    // not be divided by.
    const struct {
        int32_t current, count, step, want;
    } cases[] = {{0, 4, 1, 1}, {3, 4, 1, 0}, {0, 4, -1, 3}, {2, 4, -1, 1}, {0, 1, 1, 0}, {0, 0, 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(StepBriefingWaypoint(c.current, c.count, c.step), c.want);
}

TEST_F(BriefingOrdersTest, OrdersTextPerAction) {
    // For an approach, mode 0 to 2 picks the kind of attack and arg the target, with 5 read as
    // incidental. Mode 7 has no word, which leaves two blanks in the text. For action 4, arg tells
    // a close escort from a detached one.
    const struct {
        int32_t action, mode, arg;
        const char* want;
    } cases[] = {
        {0, 0, 0, "Proceed to next waypoint"},
        {1, 0, 0, "Begin level bombing approach to primary target"},
        {2, 1, 1, "Begin dive bombing approach to secondary target"},
        {1, 2, 5, "Begin strafing approach to incidental target"},
        {1, 7, 0, "Begin  approach to primary target"},
        {3, 0, 0, "Rendezvous with escort Blue"},
        {4, 0, 0, "Rendezvous with Blue and begin close escort"},
        {4, 0, 1, "Rendezvous with Blue and begin detached escort"},
        {5, 0, 0, "Release escort"},
        {6, 0, 0, "Begin patrol"},
        {7, 0, 0, "End patrol"},
        {8, 0, 0, "Starting point"},
        {9, 0, 0, "Ending point"},
        {10, 0, 0, "Unknown Action"},
        {-1, 0, 0, "Unknown Action"},
    };
    for (const auto& c : cases) EXPECT_EQ(BriefingActionText(c.action, c.mode, c.arg, "Blue"), c.want);
}

TEST_F(BriefingOrdersTest, EtaShowsHoursAndMinutes) {
    // Seconds are dropped, not rounded: 3599 stays at 59 minutes, and 7261 is two hours, one
    // minute and a second, shown as 02:01.
    const struct {
        int32_t s;
        const char* want;
    } cases[] = {{420, "ETA T+00:07"}, {0, "ETA T+00:00"}, {3599, "ETA T+00:59"}, {3600 * 2 + 61, "ETA T+02:01"}};
    for (const auto& c : cases) EXPECT_EQ(BriefingEtaText(c.s), c.want);
}

TEST_F(BriefingOrdersTest, PaneSizeByClassCentredInTheMapArea) {
    // The expected places are written as sums: the map area's corner plus half the room left over,
    // in whole pixels. Class 1 gives 28 + 145 = 173 and 99 + 104 = 203; at 640 x 480 the area runs
    // from 17 to 449 and 61 to 379, giving 33 and 70.
    const struct {
        int32_t cls, sw, sh, left, top, w, h;
    } cases[] = {
        {1, 1024, 768, 28 + (691 - 400) / 2, 99 + (508 - 300) / 2, 400, 300},
        {2, 1024, 768, 28 + (691 - 500) / 2, 99 + (508 - 375) / 2, 500, 375},
        {3, 1024, 768, 28 + (691 - 640) / 2, 99 + (508 - 480) / 2, 640, 480},
        {0, 640, 480, 17 + (449 - 17 - 400) / 2, 61 + (379 - 61 - 300) / 2, 400, 300},
    };
    for (const auto& c : cases) {
        int32_t l, t, w, h;
        BriefingMapPanePlace(c.cls, c.sw, c.sh, &l, &t, &w, &h);
        EXPECT_EQ(l, c.left) << c.cls;
        EXPECT_EQ(t, c.top) << c.cls;
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
    }
}

TEST_F(BriefingOrdersTest, TheaterLoadFlagsToMessages) {
    // Taken from the string table, so the test does not depend on the wording of string 6001.
    const std::string missing = ::LoadString(6001);
    // Several bits can be set at once, and the cases fix which one speaks: missing files (0x1,
    // 0x4) before 0x200, 0x200 before 0x100, 0x400 before 0x800, and 0x800 before 0x100.
    const struct {
        int32_t flags;
        std::string want;
    } cases[] = {
        {0, ""},
        {0x2, ""},  // identity bits alone: no empty box
        {0x8 | 0x2, ""},
        {0x1, missing + "t.btf"},
        {0x4 | 0x2, missing + "o.odt"},
        {0x1 | 0x4, missing + "t.btf and o.odt"},
        {0x1 | 0x200, missing + "t.btf"},
        {0x200 | 0x100, "Initialization of the Application Instance Data Failed."},
        {0x400 | 0x800, "Initialization of the Render List failed."},
        {0x800 | 0x100, "Collision Map failed to load."},
        {0x100, ::LoadString(61216)},
    };
    for (const auto& c : cases) EXPECT_EQ(TheaterLoadMessage(c.flags, "t.btf", "o.odt"), c.want) << c.flags;
}

TEST_F(BriefingOrdersTest, TerrainBaseNames) {
    EXPECT_EQ(BriefingTerrainBase(2), "terhteur");
    EXPECT_EQ(BriefingTerrainBase(6), "terhtpac");
    // An index outside the names gives an empty string rather than a read beyond them.
    EXPECT_EQ(BriefingTerrainBase(8), "");
    EXPECT_EQ(BriefingTerrainBase(-1), "");
}


// Six pixels a character, as a fixed-width font measures.
int32_t BriefingSixPixels(const std::string& t) { return int32_t(t.size()) * 6; }

TEST_F(BriefingOrdersTest, OrdersWrapAtWordsAndAWordWiderThanThePanelIsDrawnWhole) {
    std::string first, rest;
    // Fits: not split.
    EXPECT_FALSE(SplitBriefingLine("Begin patrol", 72, BriefingSixPixels, &first, &rest));
    // Twelve characters of six pixels make exactly 72: a text as wide as the panel still fits.
    EXPECT_EQ(first, "Begin patrol");
    // Split after the words (with their blanks) that fit.
    EXPECT_TRUE(SplitBriefingLine("Proceed to next waypoint", 72, BriefingSixPixels, &first, &rest));
    // "Proceed to " takes 66 of the 72 pixels and "next" would pass the edge. The blank stays at
    // the end of the first part, so the rest begins with a word.
    EXPECT_EQ(first, "Proceed to ");
    EXPECT_EQ(rest, "next waypoint");
    // A first word wider than the panel: drawn whole, not split.
    EXPECT_FALSE(SplitBriefingLine("Rendezvousing-with-escort now", 60, BriefingSixPixels, &first, &rest));
    // The first word alone takes 150 of 60 pixels. The whole text is returned with an empty rest,
    // so a caller that splits until nothing is left comes to an end.
    EXPECT_EQ(first, "Rendezvousing-with-escort now");
    EXPECT_TRUE(rest.empty());

    // 120 pixels hold 20 characters, and "Begin level bombing " and "approach to primary " have
    // exactly 20 with their last blanks. Each text given starts a line of its own.
    const std::vector<std::string> lines =
        WrapBriefingOrders({"Waypoint 3", "ETA T+00:07", "Begin level bombing approach to primary target"}, 120,
                           BriefingSixPixels);
    EXPECT_EQ(lines, (std::vector<std::string>{"Waypoint 3", "ETA T+00:07", "Begin level bombing ",
                                               "approach to primary ", "target"}));
    // Every character of the texts is kept.
    std::string joined;
    // Begins at 2 because the first two lines are the waypoint and the ETA. Joining needs no
    // separator, as the blanks were kept at the line ends.
    for (size_t i = 2; i < lines.size(); ++i) joined += lines[i];
    EXPECT_EQ(joined, "Begin level bombing approach to primary target");
}

TEST_F(BriefingOrdersTest, GroupListPagesAndRows) {
    // 17 rows, 7 a page: More moves on while rows remain, Back stops at the first page.
    EXPECT_EQ(BriefingGroupListMore(0, 7, 17), 7);
    EXPECT_EQ(BriefingGroupListMore(7, 7, 17), 14);
    // The next page would start at 21, past the 17 rows, so the page stays. Likewise 7 rows fill
    // one page exactly and More does not move.
    EXPECT_EQ(BriefingGroupListMore(14, 7, 17), 14);
    EXPECT_EQ(BriefingGroupListMore(0, 7, 7), 0);
    EXPECT_EQ(BriefingGroupListBack(14, 7), 7);
    EXPECT_EQ(BriefingGroupListBack(0, 7), 0);
    EXPECT_EQ(BriefingGroupListMore(0, 0, 17), 0);
    // Rows 20 pixels high from y 100, the page starting at row 7.
    EXPECT_EQ(BriefingGroupListRowAt(100, 100, 20, 7, 17), 7);
    // (139 - 100) / 20 = 1 row below the top of the page, which starts at 7, hence 8.
    EXPECT_EQ(BriefingGroupListRowAt(139, 100, 20, 7, 17), 8);
    EXPECT_EQ(BriefingGroupListRowAt(99, 100, 20, 7, 17), -1);
    // (300 - 100) / 20 = 10 leads to row 17, one past the last row 16. A row height of 0 also
    // gives -1 and must not be divided by.
    EXPECT_EQ(BriefingGroupListRowAt(300, 100, 20, 7, 17), -1);
    EXPECT_EQ(BriefingGroupListRowAt(110, 100, 0, 0, 17), -1);
}
}  // namespace
