// Import of the older four-file mission form.
#include <gtest/gtest.h>

#include "missions/mission.h"
#include "platform/base/string_table.h"
#include "testsupport/mission_texts.h"
#include "testsupport/temp_dir.h"

using namespace testsupport;

namespace {

// Fixture for the import tests. GoogleTest builds a new fixture object for each test, so every
// test starts with its own TempDir, and a set written by one cannot be picked up by another. Tests
// put files there first and then hand CMission::Load a full path into the same directory.
class OldMissionTest : public ::testing::Test {
protected:
    // The four files are tied together only by their shared base name. Passing another base, as
    // Failures does with "nodesc", adds a second set to the directory beside whatever was written
    // before.
    void WriteSet(const OldMissionSet& set, const std::string& base = "raid") {
        dir.Write(base + ".txt", set.txt);
        dir.Write(base + ".scr", set.scr);
        dir.Write(base + ".hdr", set.hdr);
        dir.Write(base + ".des", set.des);
    }
    // Only builds the name and does not look at the disk, so it also serves for files that are
    // meant to be missing, such as "gone.txt".
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    TempDir dir;
};

TEST_F(OldMissionTest, SmallSetInfersEraTheaterAndForces) {
    WriteSet(SmallOldMissionSet());
    // The set can be opened through the .txt, .hdr or .scr member, and "raid.TXT" names a file
    // written as "raid.txt", so the case of the extension must not matter. A new CMission in each
    // pass keeps results of one load from hiding a failure in the next.
    for (const char* name : {"raid.TXT", "raid.hdr", "raid.scr"}) {
        CMission m;
        ASSERT_EQ(m.Load(Path(name), 0), 0) << name;
        const MissionCore* c = m.GetCore();
        EXPECT_EQ(c->groupCount, 2);
        EXPECT_EQ(c->variationCount, 1);  // group 1's variation line is ignored
        EXPECT_EQ(c->playerGroup, 0);
        EXPECT_EQ(c->era, 0);             // Second World War types
        EXPECT_EQ(c->theater, 6);         // airfield 15
        EXPECT_EQ(c->sideForce[0], 3);    // Pacific pair: P-51D only for force 3
        EXPECT_EQ(c->sideForce[1], 4);    // Zero only for force 4
        EXPECT_EQ(c->sideForce[2], 0);
        EXPECT_EQ(c->groups[0].nationality, 0);
        EXPECT_EQ(c->groups[1].nationality, 5);
        EXPECT_EQ(m.GetMissionTitle(), "Pacific Patrol");
        EXPECT_EQ(m.GetShortDescription(), "Intercept the raid");
        EXPECT_EQ(m.GetLongDescription(), "Line one\nLine two\n");

        EXPECT_EQ(m.GetGroupCode(0), "7");
        EXPECT_EQ(m.GetGroupName(0), "F7");
        const MissionGroupInfo& g0 = c->groups[0];
        EXPECT_EQ(g0.side, 1);
        EXPECT_EQ(g0.associatedGroup, 1);
        EXPECT_EQ(g0.interceptPreference, 3);
        EXPECT_EQ(g0.playerRole, 3);
        EXPECT_EQ(c->groups[1].playerRole, 0);
        const GroupPlan* p = c->Plan(0, 0);
        EXPECT_EQ(p->planeCount, 4);
        EXPECT_EQ(p->planeType, 2);
        EXPECT_EQ(p->formation, 2);
        EXPECT_EQ(p->skill, 2);
        EXPECT_EQ(p->morale, 2);
        EXPECT_EQ(p->attentiveness, 2);
        EXPECT_EQ(p->groupBits, 1);
        EXPECT_EQ(p->baseAirfield, 15);
        EXPECT_EQ(p->recoveryAirfield, 0);
        EXPECT_EQ(p->fuel, 75);
        // The count is the waypoints of the file plus a start and an end: 1 + 2 = 3 here, and 0 +
        // 2 = 2 for group 1 below.
        ASSERT_EQ(p->waypointCount, 3);
        // 0x100000 is 1048576, so the start lies at x 1048571 and y 1048581. The end waypoint
        // takes the same x but has altitude 0.
        EXPECT_EQ(p->waypoints[0].x, 0x100000 - 5);  // re-centred
        EXPECT_EQ(p->waypoints[0].y, 0x100000 + 5);
        EXPECT_EQ(p->waypoints[0].action, kActionStart);
        EXPECT_EQ(p->waypoints[1].x, 1049000);
        EXPECT_EQ(p->waypoints[1].altitude, 2000);
        EXPECT_EQ(p->waypoints[1].speed, 300);
        EXPECT_EQ(p->waypoints[2].action, kActionEnd);
        EXPECT_EQ(p->waypoints[2].x, p->waypoints[0].x);
        EXPECT_EQ(p->waypoints[2].altitude, 0);
        EXPECT_EQ(p->primary.objectType, 8);
        EXPECT_EQ(p->primary.objectId, 1001);
        // The primary target is an object (type 8, id 1001), so the facility fields hold -1 for
        // "none"; 0 would not do as that marker if it can be a real number.
        EXPECT_EQ(p->primary.facilityKind, -1);
        EXPECT_EQ(p->primary.facilityNumber, -1);
        EXPECT_EQ(p->secondary.regionRadius, 13200);
        EXPECT_EQ(p->secondary.x, 0x100000);
        // Priorities from the scoring file.
        EXPECT_EQ(p->waypoints[1].priority, 1);
        EXPECT_EQ(p->primary.priority, 2);
        EXPECT_EQ(p->secondary.priority, 1);
        EXPECT_EQ(p->priority, 2);
        EXPECT_EQ(p->recoveryPriority, 1);
        EXPECT_EQ(p->waypoints[2].priority, 1);

        const GroupPlan* q = c->Plan(1, 0);
        EXPECT_EQ(m.GetGroupName(1), "F12");
        EXPECT_EQ(q->planeCount, 2);
        EXPECT_EQ(q->fuel, 100);  // three numbers: the group's fuel
        EXPECT_EQ(q->skill, 3);
        EXPECT_EQ(q->attentiveness, 3);
        EXPECT_EQ(q->formation, 4);
        EXPECT_EQ(q->waypointCount, 2);  // n = 0: start and end only
        EXPECT_EQ(q->primary.priority, 1);
        EXPECT_EQ(q->secondary.priority, 2);
        EXPECT_EQ(q->priority, 2);
        EXPECT_EQ(q->recoveryPriority, 0);
    }
}

TEST_F(OldMissionTest, VariationsComeFromGroupZero) {
    OldMissionSet set = SmallOldMissionSet();
    // Raises group 0's variation count from 1 to 3. The 12 replaced characters are both lines with
    // their CR LF pairs, so the new text must bring its line ends back.
    set.txt.replace(set.txt.find("1 1 3 2\r\n1\r\n"), 12, "1 1 3 2\r\n3\r\n");
    // Two more plans for group 0 (lines a, b, c, the waypoint and its extra line, d, e).
    std::string plan0 = set.txt.substr(set.txt.find("1\r\n15 2 1 75"), set.txt.find("12 2 2 100") - set.txt.find("1\r\n15 2 1 75"));
    // plan0 runs from group 0's plan up to the header of group 1. Two copies go in just before
    // that header, which makes three plans in a row for group 0.
    set.txt.insert(set.txt.find("12 2 2 100"), plan0 + plan0);
    // Group 1 has three plans too.
    std::string plan1 = set.txt.substr(set.txt.find("0\r\n17 3 0"));
    set.txt += plan1 + plan1;
    WriteSet(set);
    CMission m;
    ASSERT_EQ(m.Load(Path("raid.txt"), 0), 0);
    EXPECT_EQ(m.GetCore()->variationCount, 3);
    // The third plan only shows the same values as the first if the reader consumed exactly one
    // whole plan each time; a slip of one line would shift these numbers.
    EXPECT_EQ(m.GetCore()->Plan(0, 2)->planeCount, 4);
    EXPECT_EQ(m.GetCore()->Plan(0, 2)->skill, 2);
    EXPECT_EQ(m.GetCore()->Plan(1, 2)->baseAirfield, 17);
}

TEST_F(OldMissionTest, FirstWorldWarTypesKeepEraOne) {
    OldMissionSet set = SmallOldMissionSet();
    // Airfields above 90 wrap before the lookup: (95 - 1) mod 90 + 1 = 5. Group 1 keeps airfield
    // 17, which would give theater 6, so the expected 2 also shows that the first group with a
    // known theater decides.
    set.txt.replace(set.txt.find("15 2 1 75"), 9, "95 15 1 75");  // airfield 95 -> 5 -> theater 2
    set.txt.replace(set.txt.find("17 3 0"), 6, "17 14 0");
    WriteSet(set);
    CMission m;
    ASSERT_EQ(m.Load(Path("raid.txt"), 0), 0);
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(c->era, 1);
    EXPECT_EQ(c->theater, 2);
    EXPECT_EQ(c->sideForce[0], 5);
    EXPECT_EQ(c->sideForce[1], 6);
    EXPECT_EQ(c->groups[1].nationality, 3);
}

TEST_F(OldMissionTest, KoreanTypesAndUnknownAirfields) {
    OldMissionSet set = SmallOldMissionSet();
    // Airfield 58 yields no theater, which must not end the search: the import goes on to group 1,
    // whose airfield 200 supplies it.
    set.txt.replace(set.txt.find("15 2 1 75"), 9, "58 22 1 75");  // 56..60 map to no theater
    set.txt.replace(set.txt.find("17 3 0"), 6, "200 23 0");
    WriteSet(set);
    CMission m;
    ASSERT_EQ(m.Load(Path("raid.txt"), 0), 0);
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(c->era, 2);
    EXPECT_EQ(c->theater, 3);  // group 1's airfield: (200 - 1) mod 90 + 1 = 20
    EXPECT_EQ(c->sideForce[0], 7);
    EXPECT_EQ(c->sideForce[1], 8);
    EXPECT_EQ(c->groups[1].nationality, 4);
}

// The not-found message comes from the language catalogue: a translated text with
// directives of its own is filled from what there is, never used as a printf format.
TEST_F(OldMissionTest, NotFoundMessageFromCatalogueText) {
    dir.Write("lang/miss.txt", "20569\tLost: %s %d%% %s.\r\n");
    // The catalogue directory is joined with a backslash on purpose of the call's path form, so
    // the loader has to accept that separator.
    const platform::ResourceModule module = platform::LoadLanguageCatalogue(dir.str() + "\\lang", "miss.txt");
    ASSERT_GT(module, 0);
    ASSERT_TRUE(platform::SetResourceModule(module));
    std::string seen;
    SetMissionMessageBox([&](const std::string& text) { seen = text; });
    CMission m;
    // A non-fatal EXPECT, so that a mismatch still reaches the two resets below. The module and
    // the message box outlive this test, and the box's lambda refers to the local string "seen".
    EXPECT_EQ(m.Load(Path("gone.txt"), 0), kImportNoTxtFile);
    platform::SetResourceModule(platform::kOwnResources);
    SetMissionMessageBox({});
    // The first %s takes the path, %d and the second %s have no argument left and become empty,
    // and %% becomes a single percent sign. The spaces around them stay, hence " % .".
    EXPECT_EQ(seen, "Lost: " + Path("gone.txt") + " % .");
}

// The long description takes every line of the "des" file with its own line end: a last
// line without one gets none.
TEST_F(OldMissionTest, LongDescriptionKeepsTheFileLineEnds) {
    const struct {
        const char* des;
        const char* expected;
    } cases[] = {
        {"Line one\r\nLine two\r\n", "Line one\nLine two\n"},
        {"Line one\r\nLine two", "Line one\nLine two"},
        {"Line one\n\nLine three", "Line one\n\nLine three"},
        {"", ""},
    };
    // Both CR LF and bare LF end a line and come out as "\n", a blank line is kept, and an empty
    // file is a successful load with an empty description.
    for (const auto& c : cases) {
        OldMissionSet set = SmallOldMissionSet();
        set.des = c.des;
        WriteSet(set);
        CMission m;
        ASSERT_EQ(m.Load(Path("raid.txt"), 0), 0) << c.des;
        EXPECT_EQ(m.GetLongDescription(), c.expected) << c.des;
    }
}

TEST_F(OldMissionTest, Failures) {
    CMission m;
    std::string seen;
    SetMissionMessageBox([&](const std::string& text) { seen = text; });
    // This title is the probe for the three failing loads that follow: it must still be there
    // afterwards, so a refused file leaves the mission's title alone.
    m.SetTitle("Before");
    EXPECT_EQ(m.Load(Path("none.txt"), 0), kImportNoTxtFile);
    EXPECT_NE(seen.find("none.txt was not found"), std::string::npos);
    dir.Write("bad.txt", "2 0\r\n");
    EXPECT_EQ(m.Load(Path("bad.txt"), 0), kImportBadFirstLine);
    // Three numbers satisfy the first-line check that "2 0" fails, so this load gets further and
    // is refused for the size of 100000 instead.
    dir.Write("many.txt", "100000 0 0\r\n");
    EXPECT_EQ(m.Load(Path("many.txt"), 0), kMissionNoSpace);
    EXPECT_EQ(m.GetMissionTitle(), "Before");
    OldMissionSet set = SmallOldMissionSet();
    // A header with a title but no second line is not an error: the load returns 0, takes the
    // title and reports the lack of a description through the message box only.
    set.hdr = "Only a title\r\n";
    WriteSet(set, "nodesc");
    ASSERT_EQ(m.Load(Path("nodesc.txt"), 0), 0);
    EXPECT_EQ(seen, "Description not found");
    EXPECT_EQ(m.GetMissionTitle(), "Only a title");
    SetMissionMessageBox({});
}

TEST(OldMissionTables, TheaterAndPriorityCodes) {
    struct Case {
        int airfield, theater;
    };
    // The pairs probe the edges of the ranges and the exceptions inside them: 20 and 22 give 3
    // while 21 and 23 give 2. Theater 0 is a real result, so -1 stands for none. 0 and 91 give -1
    // because this function does not wrap; the import reduces numbers above 90 before it gets
    // here.
    for (Case t : {Case{1, 2}, Case{11, 2}, Case{12, 6}, Case{19, 6}, Case{20, 3}, Case{21, 2}, Case{22, 3},
                   Case{23, 2}, Case{24, 0}, Case{40, 0}, Case{41, 4}, Case{55, 4}, Case{56, -1}, Case{61, 5},
                   Case{72, 5}, Case{77, -1}, Case{78, 1}, Case{90, 1}, Case{0, -1}, Case{91, -1}}) {
        EXPECT_EQ(CMission::TheaterOfOldAirfield(t.airfield), t.theater) << t.airfield;
    }
    EXPECT_EQ(CMission::PriorityOfOldCode(2), 2);
    EXPECT_EQ(CMission::PriorityOfOldCode(3), 2);
    EXPECT_EQ(CMission::PriorityOfOldCode(1), 1);
    EXPECT_EQ(CMission::PriorityOfOldCode(8), 1);
    EXPECT_EQ(CMission::PriorityOfOldCode(4), 0);
    // Bit 16 has no influence on the result: with it set, code 2 still gives 2, and alone it gives
    // 0.
    EXPECT_EQ(CMission::PriorityOfOldCode(0x10000 | 2), 2);
    EXPECT_EQ(CMission::PriorityOfOldCode(0x10000), 0);
}

}  // namespace
