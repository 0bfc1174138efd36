// The situation map: its view's clamps, fit and drags, the label hit test, the radar
// decode, the assignment texts and the missions built from them, the room's handlers
// (airfield list, radar, reports, assignments, refusals), the airfield rows and the
// strategic report's file, and every handler fed cut and changed messages.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/system.h"
#include "core/user.h"
#include "missions/mission.h"
#include "online/airfield_info.h"
#include "online/crew.h"
#include "online/online_dialogs.h"
#include "online/situation_map.h"
#include "online/tests/online_fixture.h"
#include "testsupport/dialog_view.h"
#include "testsupport/temp_dir.h"
#include "testsupport/world_writers.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

using namespace onlinetest;

namespace {

// Fields left out here keep MapObject's defaults, so a test that needs a screen place, flags or
// stocks sets them itself afterwards.
MapObject Field(int32_t number, int32_t owner, const std::string& name, int32_t status = 0) {
    MapObject o;
    o.number = number;
    o.owner = owner;
    o.name = name;
    o.status = status;
    o.kind = 1;
    return o;
}

}  // namespace

// Step changes the view by one key or button press and Clamp brings it back inside its limits; the
// test calls them in turn, as Clamp needs the limits set in minX to maxY.
TEST(SituationMapView, ZoomStopsAtItsLimitsAndPanningAtTheMargins) {
    SituationMapView v;
    v.SetViewport(640, 480);
    v.range = 1000000;
    v.minX = 100000, v.maxX = 500000, v.minY = 200000, v.maxY = 600000;
    v.centreX = 300000, v.centreY = 400000;
    const struct {
        int32_t step, times;
        // The counts are far more than the limits need: sixty cuts by a quarter would bring
        // 1000000 below 1, and eighty growths by a quarter are a factor of some 57 million. Ending
        // exactly on the constant therefore shows the clamp at work.
        int32_t range;  // after the clamp; 0: unchanged by the steps' direction checks below
    } zooms[] = {{4, 60, kSitMapMinRange}, {5, 80, kSitMapMaxRange}};
    for (const auto& z : zooms) {
        // Clamping after each step, not once at the end, keeps the growing range from running out
        // of its 32 bits.
        for (int i = 0; i < z.times; ++i) {
            v.Step(z.step);
            v.Clamp();
        }
        EXPECT_EQ(v.range, z.range) << z.step;
        // The scale must follow the clamped range, not the one the step asked for; 480 is the
        // viewport's height, so the width plays no part.
        EXPECT_FLOAT_EQ(v.scale, float(double(v.range) / (480.0 * 50900.0)));
    }
    // One zoom step is a quarter of the range; a move step is 30 pixels of the scale.
    v.range = 4000000;
    // Writing the range directly leaves the old scale in place, so it has to be computed again
    // before anything measures in pixels.
    v.ComputeScale();
    v.Step(4);
    EXPECT_EQ(v.range, 3000000);
    // In and out are not inverses, as each takes a quarter of the range it finds: 4000000 falls to
    // 3000000, then grows by 750000 to 3750000.
    v.Step(5);
    EXPECT_EQ(v.range, 3750000);
    const struct {
        int32_t step, dx, dy;
    } moves[] = {{0, 0, 1}, {1, 1, 0}, {2, 0, -1}, {3, -1, 0}};
    // Each step must move one axis and leave the other alone. With the range near 4000000 the
    // scale is about 0.16, so thirty pixels truncate to d = 4.
    for (const auto& m : moves) {
        const int32_t x = v.centreX, y = v.centreY, d = int32_t(v.scale * 30.0f);
        v.Step(m.step);
        EXPECT_EQ(v.centreX - x, m.dx * d);
        EXPECT_EQ(v.centreY - y, m.dy * d);
    }
    // The centre stops at its limits on every side.
    const struct {
        // The third case lies inside the limits in x and below them in y, which shows that the
        // axes are clamped apart: x stays at 300000 while y rises to 200000.
        int32_t x, y, wantX, wantY;
    } centres[] = {{0, 0, 100000, 200000}, {900000, 900000, 500000, 600000}, {300000, 100, 300000, 200000}};
    for (const auto& c : centres) {
        v.centreX = c.x, v.centreY = c.y;
        v.Clamp();
        EXPECT_EQ(v.centreX, c.wantX);
        EXPECT_EQ(v.centreY, c.wantY);
    }
}

// Both drags are worked out from values passed in: ZoomDrag from the range at the drag's start and
// the pixels moved down, Pan from the two ends of the movement and the view's factors.
TEST(SituationMapView, TheDragsZoomAndPan) {
    SituationMapView v;
    v.SetViewport(640, 480);
    // Half the height up: a quarter of the way to the nearest limit, twice over.
    v.ZoomDrag(1030000, -240);
    // The view's own range was never set, so the result can come only from the argument: 240 of
    // 480 pixels is half the height, and 1030000 loses 250000 twice to end at 530000.
    EXPECT_EQ(v.range, 1030000 - 2 * 250000);
    // A positive distance is a drag down and widens the range, here over the full height of the
    // viewport.
    v.ZoomDrag(2800000, 480);
    v.Clamp();
    EXPECT_EQ(v.range, 52800000);
    // Pan multiplies pixels by the scale, so the scale must match this range first. It becomes
    // 4000000 / 24432000, about 0.1637.
    v.range = 4000000;
    v.ComputeScale();
    v.centreX = v.centreY = 500000;
    // Dragging the map right moves the centre west; down moves it north.
    v.Pan(100, 100, 150, 120, 1.0f, 1.0f);
    // The products are truncated: 50 pixels give 8.19, so x becomes 499992, and 20 pixels give
    // 3.27, so y becomes 500003. The signs differ because screen y grows downwards and map y
    // northwards.
    EXPECT_EQ(v.centreX, 500000 - int32_t(50 * v.scale));
    EXPECT_EQ(v.centreY, 500000 + int32_t(v.scale * 20));
    // The view's factors turn screen pixels into picture pixels.
    const int32_t x = v.centreX;
    // With a factor of 2, 100 screen pixels to the left are 50 picture pixels, and the centre
    // moves 8 to the east.
    v.Pan(0, 0, -100, 0, 2.0f, 2.0f);
    EXPECT_EQ(v.centreX - x, int32_t(50 * v.scale));
}

// Fit picks the fields of the given country, asks the callback for each place, and sets range,
// centre and limits from the box around them.
TEST(SituationMapView, TheFitFramesTheOwnFieldsOrAllOfThem) {
    MapObjectList fields;
    fields.entries = {Field(1, 1, "A:One"), Field(2, 1, "A:Two"), Field(11, 2, "B:Far")};
    // Stands in for the world's lookup: false means the field has no place, and the outputs are
    // then left untouched.
    const auto placement = [](int32_t n, int32_t* x, int32_t* y) {
        if (n == 1) *x = 100000, *y = 200000;
        else if (n == 2) *x = 300000, *y = 260000;
        else if (n == 11) *x = 900000, *y = 1000000;
        else return false;
        return true;
    };
    SituationMapView v;
    v.SetViewport(640, 480);
    v.Fit(fields, 1, placement);
    // The width and the height of the box are added, not compared: fields 1 and 2 lie 200000 and
    // 60000 apart, so the range is 260000 * 125 + 4000000 = 36500000.
    EXPECT_EQ(v.range, (200000 + 60000) * 125 + 4000000);
    EXPECT_EQ(v.centreX, 200000);
    EXPECT_EQ(v.centreY, 230000);
    // The limits lie 0x40000 = 262144 outside the outermost fields. The lower one may go below
    // zero: 100000 - 262144 = -162144.
    EXPECT_EQ(v.maxX, 300000 + 0x40000);
    EXPECT_EQ(v.minX, 100000 - 0x40000);
    EXPECT_EQ(v.maxY, 260000 + 0x40000);
    EXPECT_EQ(v.minY, 200000 - 0x40000);
    // A country with no field of its own is shown them all.
    v.Fit(fields, 3, placement);
    // With field 11 counted in, x runs from 100000 to 900000 and its middle is 500000; both spans
    // are now 800000.
    EXPECT_EQ(v.centreX, (900000 + 100000) / 2);
    EXPECT_EQ(v.range, (800000 + 800000) * 125 + 4000000);
    // No field with a place: the centre stays below 1 (no radar is asked for).
    v.Fit(MapObjectList{}, 1, placement);
    // The same view was centred on 500000 a moment ago, so Fit has to reset the centre even when
    // it finds nothing to frame.
    EXPECT_LT(v.centreX, 1);
}

// The hit test has to agree with the drawing of the labels: the pointer is divided by the factors,
// the origin is added to each field's screen place, and the box is built around that centre.
TEST(SituationMapView, LabelsAreHitAtTheirDrawnPlaceFiveOrAllCharactersWide) {
    MapObjectList fields;
    fields.entries = {Field(1, 1, "A:Biggin Hill"), Field(2, 1, "A:Manston"), Field(3, 1, "A:Hidden")};
    fields.entries[0].drawn = 1, fields.entries[0].screenX = 100, fields.entries[0].screenY = 50;
    fields.entries[1].drawn = 1, fields.entries[1].screenX = 300, fields.entries[1].screenY = 50;
    // It shares the first label's place, so a search that ignored the drawn flag could return 2
    // here instead of 0.
    fields.entries[2].screenX = 100, fields.entries[2].screenY = 50;  // not drawn
    // Labels centred on (100, 50) and (300, 50) from the origin (60, 23): the first spans
    // x 135..185 with five characters of 10 pixels (5 more each side per character with all
    // 13 of its name: 95..225), y 65..81.
    const struct {
        // Left and top edges belong to the label, right and bottom edges do not: x 135 and y 65
        // hit, x 185 and y 81 miss, and y 80 is the last row that hits.
        int32_t x, y;
        float factor;
        bool longNames;
        int32_t index;
    } cases[] = {
        {160, 73, 1.0f, false, 0},            // its centre
        {135, 65, 1.0f, false, 0},            // its top-left corner
        {185, 73, 1.0f, false, -1},           // just past five characters
        {134, 73, 1.0f, false, -1},
        {190, 73, 1.0f, true, 0},             // long names: the whole label
        {160, 81, 1.0f, false, -1},           // below the 16 rows
        {360, 80, 1.0f, false, 1},
        {2 * 160, 2 * 73, 2.0f, false, 0},    // on a screen twice the picture
    };
    // In the last case the pointer at (320, 146) is halved to (160, 73), the first label's centre.
    for (const auto& c : cases)
        EXPECT_EQ(HitTestMapLabel(fields, c.x, c.y, c.factor, c.factor, 60, 23, 10, c.longNames), c.index)
            << c.x << "," << c.y;
    EXPECT_EQ(HitTestMapLabel(MapObjectList{}, 170, 78, 1.0f, 1.0f, 60, 23, 10, false), -1);
}

// A contact is one number holding column, row and two counts, a byte each from the top down. The
// decoder clears the grid, then writes the counts to entries 0 and 2 of cell row * 16 + column.
TEST(SituationMapRadar, ContactsFillTheirCellsAndContactsOffTheGridAreSkipped) {
    const struct {
        // Row and column need a check each. Row 0, column 16 would give index 16, which is a real
        // cell, the first of row 1, so a check of the index alone would let it through.
        uint32_t row, column, first, second;
        bool kept;
    } contacts[] = {
        {0, 0, 1, 2, true}, {15, 15, 3, 0, true}, {7, 3, 0, 9, true},
        {16, 0, 5, 5, false}, {0, 16, 5, 5, false}, {255, 255, 5, 5, false}, {3, 200, 5, 5, false},
    };
    Body body(2, 27);
    body.Num2(int32_t(std::size(contacts)));
    // A column of 128 or more sets the top bit and makes the packed number negative; the columns
    // 255 and 200 cover that.
    for (const auto& c : contacts) body.Num5(int32_t(c.column << 24 | c.row << 16 | c.first << 8 | c.second));
    CHostMessage m = body.Message();
    // Reading starts behind the two characters that name the message.
    m.SetPosition(2);
    SectorCountTable grid;
    // The nines stand for an earlier reply's contacts, which the new one must wipe out.
    for (auto& cell : grid.entries) cell = {9, 9, 9, 9};
    ASSERT_TRUE(DecodeRadarContacts(m, &grid));
    int kept = 0;
    for (const auto& c : contacts) {
        if (!c.kept) continue;
        // Row 7, column 3 is cell 7 * 16 + 3 = 115, and its counts 0 and 9 go to entries 0 and 2.
        const auto& cell = grid.entries[c.row * 16 + c.column];
        EXPECT_EQ(cell[0], int8_t(c.first));
        EXPECT_EQ(cell[2], int8_t(c.second));
        EXPECT_EQ(cell[1], 0);
        ++kept;
    }
    int nonEmpty = 0;
    // The three kept contacts have cells of their own and at least one count that is not zero, so
    // equal totals prove that no nine and no stray contact is left.
    for (const auto& cell : grid.entries) nonEmpty += cell != std::array<int8_t, 4>{};
    EXPECT_EQ(nonEmpty, kept);
    // A cut reply leaves the grid empty.
    const std::string text = body.Text();
    CHostMessage cut;
    // Losing three characters damages the end of the list while the earlier contacts are still
    // whole, yet none of them may stay.
    cut.FromText(text.substr(0, text.size() - 3));
    cut.SetPosition(2);
    EXPECT_FALSE(DecodeRadarContacts(cut, &grid));
    for (const auto& cell : grid.entries) EXPECT_EQ(cell, (std::array<int8_t, 4>{}));
    // The origin: eight sectors before the centre's.
    SetRadarOrigin(&grid, 20 * 32768 + 5, 9 * 32768);
    // The centre counts 32768 to a sector and the origin 0x80000, sixteen times as fine. The 5
    // left over within sector 20 falls away: 20 - 8 = 12, and 9 - 8 = 1.
    EXPECT_EQ(grid.originX, 12 * 0x80000);
    EXPECT_EQ(grid.originY, 1 * 0x80000);
}

// ReadMissionAssignment turns the message into a MissionAssignment, and MissionAssignmentText puts
// that into words with the names supplied by callbacks. The order of the values differs by kind,
// so the reader must know the kind first.
TEST(SituationMapAssignments, TheBriefingTextOfEachKind) {
    // The briefing's wording comes from the registered strings, so they have to be there before a
    // text is built.
    RegisterOnlineRoomStrings();
    AssignmentNames names;
    names.fieldName = [](int32_t f) { return f == 1 ? std::string("Biggin Hill") : std::string("Saint-Omer"); };
    // The message numbers planes from 1 and the callback gets a type counted from 0: 5 is shown as
    // Type 4.
    names.planeName = [](int32_t t) { return "Type " + std::to_string(t); };
    // A defensive message carries no heading, so the 30 degrees come from here; the other two
    // kinds bring their own, 120 and 135.
    names.fieldHeading = [](int32_t) { return 30; };
    const struct {
        // Distances travel in hundreds of yards: 12 reads 1200 and 40 reads 4000, while 84 is put
        // into words. In the tactical cases the byte after the heading picks the building, with 8,
        // 11 and 3 as the ammo dump, fuel tanks and tower.
        Body body;
        std::string text;
    } cases[] = {
        {Body(15, 0).Num2(1).Num2(5).Byte(12).Byte(0).Byte(0).Byte(0),
         "Defensive Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 30 degrees. "
         "Using your Type 4, you will defend your field. Enemies have been sighted 1200 yards away."},
        {Body(15, 0).Num2(1).Num2(5).Byte(84).Byte(0).Byte(0).Byte(0),
         "Defensive Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 30 degrees. "
         "Using your Type 4, you will defend your field. Enemies have been sighted a long distance away."},
        {Body(15, 1).Num2(1).Byte(9).Byte(7).Num2(120).Num2(3).Byte(40).Byte(0).Byte(0).Byte(0),
         "Offensive Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 120 degrees. "
         "Using your Type 2, you will fly to sector 9,7 and engage the enemy. Hit <esc> W in flight to see what "
         "sector you are in. Intelligence tells us the enemy is 4000 yards away. "},
        {Body(15, 2).Num2(1).Num2(11).Num2(135).Byte(8).Num2(12).Byte(0).Byte(0).Byte(0),
         "Tactical Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 135 degrees. "
         "Using your Type 11, you will fly to Saint-Omer, and bomb the ammo dump. Once it has been destroyed, you "
         "will return to base."},
        {Body(15, 2).Num2(1).Num2(11).Num2(135).Byte(11).Num2(12).Byte(0).Byte(0).Byte(0),
         "Tactical Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 135 degrees. "
         "Using your Type 11, you will fly to Saint-Omer, and bomb the fuel tanks. Once it has been destroyed, you "
         "will return to base."},
        {Body(15, 2).Num2(1).Num2(11).Num2(135).Byte(3).Num2(12).Byte(0).Byte(0).Byte(0),
         "Tactical Mission Briefing\r\n\r\nYou will take off from Biggin Hill, and take a heading of 135 degrees. "
         "Using your Type 11, you will fly to Saint-Omer, and bomb the tower. Once it has been destroyed, you "
         "will return to base."},
    };
    for (auto c : cases) {
        CHostMessage m = c.body.Message();
        MissionAssignment a;
        ASSERT_TRUE(ReadMissionAssignment(m, &a));
        EXPECT_EQ(MissionAssignmentText(a, names), c.text);
    }
    // A kind the program does not know, and a cut assignment.
    CHostMessage unknown = Body(15, 7).Num2(1).Message();
    MissionAssignment a;
    EXPECT_FALSE(ReadMissionAssignment(unknown, &a));
    // The kind is stored even though the read fails, so a caller can still see what was sent.
    EXPECT_EQ(a.kind, 7);
    // The message ends after the first of the two sector numbers.
    CHostMessage cut = Body(15, 1).Num2(1).Byte(9).Message();
    EXPECT_FALSE(ReadMissionAssignment(cut, &a));
}


// BuildAssignedMission makes a mission of one group with one plane that leaves from and returns to
// the own field, with waypoint 1 at the target. It gives nothing for a defensive assignment.
TEST(SituationMapAssignments, TheMissionOfAnOffensiveOrTacticalAssignment) {
    MapWorld world;
    MissionAssignment a;
    a.ownField = 1;
    a.plane = 12;
    a.targetField = 11;
    a.kind = 0;
    EXPECT_FALSE(BuildAssignedMission(a, 1));  // defensive: no route
    a.kind = 2;
    auto m = BuildAssignedMission(a, 1);
    ASSERT_TRUE(m);
    const MissionCore* core = m->GetCore();
    EXPECT_EQ(core->groupCount, 1);
    EXPECT_EQ(core->variationCount, 1);
    EXPECT_EQ(core->groups[0].side, 1);
    const GroupPlan* plan = core->Plan(0, 0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->planeCount, 1);
    // Plane 12 of the assignment is type 11 of the plan, as the assignment counts from 1.
    EXPECT_EQ(plan->planeType, 11);
    EXPECT_EQ(plan->baseAirfield, 1);
    EXPECT_EQ(plan->recoveryAirfield, 1);
    ASSERT_GE(plan->waypointCount, 2);
    // World places are divided by 16 for the plan: (12 * 524288 + 160) / 16 = 393226.
    EXPECT_EQ(plan->waypoints[1].x, (12 * 0x80000 + 160) / 16);
    EXPECT_EQ(plan->waypoints[1].y, (4 * 0x80000 + 320) / 16);
    EXPECT_EQ(plan->waypoints[1].altitude, 3000);
    // Offensive: to the middle of the sector named, at the own field's place in it.
    a.kind = 1;
    a.sectorX = 8;
    a.sectorY = 6;
    m = BuildAssignedMission(a, 1);
    ASSERT_TRUE(m);
    // The plan has to be fetched again, since the earlier pointer came from the mission that m
    // held before.
    plan = m->GetCore()->Plan(0, 0);
    const int32_t x = (5 * 0x80000 + 4000) / 16, y = (9 * 0x80000 + 8000) / 16;
    // The own field lies in sector 5,9 and is shifted by whole sectors of 32768, keeping its place
    // within the sector. Three sectors east make 164090 + 98304 = 262394, and three down in y make
    // 295412 - 98304 = 197108.
    EXPECT_EQ(plan->waypoints[1].x, x - (5 - 8) * 32768);
    EXPECT_EQ(plan->waypoints[1].y, y - (9 - 6) * 32768);
    EXPECT_EQ(plan->waypoints[1].altitude, 2500);
    // Usable only with a plane of the 62 types and fields the world knows.
    a.plane = 63;
    EXPECT_FALSE(AssignmentIsUsable(a));
    a.plane = 62;
    EXPECT_TRUE(AssignmentIsUsable(a));
    // The plane is back at a permitted number, so the unknown field alone causes the refusal.
    a.ownField = 40;
    EXPECT_FALSE(AssignmentIsUsable(a));
}

// A row is built from the field's numbers alone: a stock of 84 is full, and the kind is matched on
// the whole of the low seven bits.
TEST(AirfieldRows, TextsOfTheStatusTheKindAndThePercentages) {
    RegisterOnlineRoomStrings();
    const struct {
        // Percentages are cut, not rounded: 83 * 100 / 84 is 98.8 and shows 98. Flags 0x41 combine
        // the values of Carrier and Normal and read Unknown, so the kind is not tested bit by bit;
        // 0x84 loses its top bit and reads Jeep as 4.
        int32_t status, flags, ammo, fuel, maint;
        std::string row;
    } cases[] = {
        {0, 64, 84, 84, 84, "A:Biggin Hill\tOpen\t100\t100\t100\tNormal"},
        {1, 1, 42, 42, 0, "A:Biggin Hill\tClosed\t50\t50\t0\tCarrier"},
        {2, 0x41, 83, 1, 21, "A:Biggin Hill\tDamaged\t98\t1\t25\tUnknown"},
        {5, 2, 0, 0, 0, "A:Biggin Hill\tUnknown\t0\t0\t0\tCargo"},
        {0, 0x84, 0, 0, 0, "A:Biggin Hill\tOpen\t0\t0\t0\tJeep"},  // only the low seven bits count
        {0, 16, 0, 0, 0, "A:Biggin Hill\tOpen\t0\t0\t0\tWWI"},
    };
    for (const auto& c : cases) {
        MapObject o = Field(1, 1, "A:Biggin Hill", c.status);
        o.flags = c.flags, o.ammunition = c.ammo, o.fuel = c.fuel, o.maintenance = c.maint;
        EXPECT_EQ(AirfieldRowText(o), c.row);
    }
    // The growth is 18 pixels for each row and one more, less 17, with the rows counted up to 13:
    // three rows give 4 * 18 - 17 = 55, while 13 and 20 both give 235.
    EXPECT_EQ(AirfieldListGrowth(20), 14 * 18 - 17);
    EXPECT_EQ(AirfieldListGrowth(20), 235);
    EXPECT_EQ(AirfieldListGrowth(3), 55);
    EXPECT_EQ(AirfieldListGrowth(13), 14 * 18 - 17);
}

namespace {

// Runs the tests with a CSituationMap as the current room and the user in country 1. The base
// fixture's room owns the map, and the pointer here merely borrows it.
struct MapFixture : OnlineFixture {
    CSituationMap* map = nullptr;
    void SetUp() override {
        OnlineFixture::SetUp();
        room = std::make_unique<CSituationMap>();
        map = static_cast<CSituationMap*>(room.get());
        g_pOnlineRoom = map;
        g_pCurrentRoom = map;
        g_User.SetCountry(1);
        // The list is global, so an earlier test's fields would otherwise still be in it.
        g_MapObjects = MapObjectList{};
    }
    void TearDown() override {
        // The pointer is cleared before the base tears down, so that it does not outlast the room.
        g_pCurrentRoom = nullptr;
        OnlineFixture::TearDown();
    }
    void ToMap(Body b) { map->OnHostMessage(b.Message()); }
    // Gives the messages sent since link->sent was last cleared, in sending order, so a comparison
    // checks the order too.
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

// Builds the host's airfield reply. Each field has its fuel, ammunition and maintenance in that
// order, then status and owner packed as status * 16 + owner: a closed field of country 1 is 17.
Body AirfieldList(const std::vector<std::tuple<int, int, int, std::string>>& fields) {
    Body b(2, 0);
    b.Num2(int32_t(fields.size()));
    for (const auto& [number, status, owner, name] : fields)
        b.Num2(number).Byte(84).Byte(42).Byte(21).Num5(status * 16 + owner).Str(name);
    return b;
}

}  // namespace

TEST_F(MapFixture, TheAirfieldListFitsTheMapAndAsksForTheRadar) {
    MapWorld world;
    ToMap(AirfieldList({{1, 0, 1, "Biggin Hill"}, {2, 2, 1, "Manston"}, {11, 0, 2, "Saint-Omer"}}));
    ASSERT_EQ(g_MapObjects.entries.size(), 3u);
    const SituationMapView& v = map->View();
    // The user's country owns fields 1 and 2, so field 11 is left out: x is (164090 + 229376) / 2
    // = 196733.
    EXPECT_EQ(v.centreX, ((5 * 0x80000 + 4000) / 16 + 7 * 0x80000 / 16) / 2);
    const auto ids = SentIds();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], (std::pair<int, int>{2, 27}));
    CHostMessage sent;
    sent.FromText(SentBodies()[0]);
    sent.SetPosition(2);
    // The request carries the centre that the fit has just set, so the fit must come before the
    // sending.
    EXPECT_EQ(sent.GetNumber(4), v.centreX);
    EXPECT_EQ(sent.GetNumber(4), v.centreY);
    // The radar's contacts go into the grid the map draws.
    ToMap(Body(2, 27).Num2(1).Num5(int32_t(8u << 24 | 8u << 16 | 2u << 8 | 1u)));
    // Row 8, column 8 is cell 136, the centre's own sector, as the grid begins eight sectors
    // before it.
    EXPECT_EQ(g_SectorCounts.entries[8 * 16 + 8][0], 2);
    EXPECT_EQ(g_SectorCounts.entries[8 * 16 + 8][2], 1);
    // An empty list asks for no radar.
    link->sent.clear();
    ToMap(AirfieldList({}));
    EXPECT_TRUE(SentIds().empty());
}

// The OK button follows the selection, and OnOK checks the field again by itself, so calling it on
// a closed field sends nothing even past the disabled button.
TEST_F(MapFixture, TheAirfieldDialogListsTheOwnFieldsAndGoesOnlyToAnOpenOne) {
    MapWorld world;
    ToMap(AirfieldList({{1, 0, 1, "Biggin Hill"}, {2, 1, 1, "Manston"}, {11, 0, 2, "Saint-Omer"}}));
    // The list has already caused a radar request, which would spoil the counts below.
    link->sent.clear();
    map->OnDisplayAirfieldList();
    CAirfieldInfoDlg* dlg = map->AirfieldDialog();
    ASSERT_TRUE(dlg);
    ASSERT_EQ(dlg->List().GetCount(), 2);  // the own fields
    // The row shows ammunition before fuel, the reverse of the message: 42 of 84 is 50 and 84 is
    // 100. The A: in front is not part of the name sent.
    EXPECT_EQ(dlg->List().GetText(1), "A:Manston\tClosed\t50\t100\t25\tUnknown");
    EXPECT_FALSE(DlgItemEnabled(*dlg, IDOK));
    dlg->List().SetCurSel(1);
    dlg->OnSelChange();
    EXPECT_FALSE(DlgItemEnabled(*dlg, IDOK));
    dlg->OnOK();  // closed: nothing
    EXPECT_TRUE(SentIds().empty());
    dlg->List().SetCurSel(0);
    dlg->OnSelChange();
    EXPECT_TRUE(DlgItemEnabled(*dlg, IDOK));
    dlg->OnOK();
    ASSERT_EQ(SentIds().size(), 1u);
    EXPECT_EQ(SentIds()[0], (std::pair<int, int>{3, 2}));
    CHostMessage sent;
    sent.FromText(SentBodies()[0]);
    sent.SetPosition(2);
    // Field 1 travels as 1001.
    EXPECT_EQ(sent.GetNumber(3), 1001);
}

TEST_F(MapFixture, AssignmentsAreAcceptedAskedAgainOrDeclined) {
    MapWorld world;
    const Body tactical = Body(15, 2).Num2(1).Num2(11).Num2(135).Byte(12).Num2(12).Byte(0).Byte(0).Byte(0);
    std::vector<std::string> shown;
    std::vector<int> answers;
    // Replaces the dialog: it records each text and hands out the next prepared answer. There must
    // be one answer for every showing expected, as front() of an empty vector is undefined.
    map->m_showAssignment = [&](const std::string& text, bool accept) {
        shown.push_back(text + (accept ? "" : " (no accept)"));
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    // Decline.
    answers = {IDCANCEL};
    ToMap(tactical);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{15, 3}}));
    // Request another: the same kind asked again.
    link->sent.clear();
    answers = {1460};
    ToMap(tactical);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{15, 2}}));
    // The twentieth in a row shows the refusal and sends nothing; the count starts again.
    g_MissionRequestCount = 19;
    link->sent.clear();
    // Two answers are needed because the assignment is shown first and the refusal second.
    // Cancelling the refusal sends nothing, unlike cancelling an assignment, which sends 15, 3.
    answers = {1460, IDCANCEL};
    shown.clear();
    ToMap(tactical);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[1].find("(no accept)"), std::string::npos);
    EXPECT_TRUE(SentIds().empty());
    EXPECT_EQ(g_MissionRequestCount, 1);
    // Accept: the plane, the ready room, the plane and load to the host, the take-off, and
    // the flight's mission.
    link->sent.clear();
    answers = {IDOK};
    ToMap(tactical);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{3, 2}, {0, 3}, {0, 4}, {3, 5}}));
    // The assignment's plane 12 becomes type 11 for the user as well as for the plan.
    EXPECT_EQ(g_User.GetPlane(), 11);
    ASSERT_TRUE(g_pMission);
    EXPECT_EQ(g_pMissionCore, g_pMission->GetCore());
    EXPECT_EQ(g_pMission->GetCore()->Plan(0, 0)->planeType, 11);
    // The core belongs to the mission, so both pointers are cleared together before the test goes
    // on.
    g_pMission = nullptr;
    g_pMissionCore = nullptr;
    // An assignment of a plane outside the 62 types is declined, not shown.
    link->sent.clear();
    shown.clear();
    // No answer is prepared here, since the plane is checked before anything is shown.
    ToMap(Body(15, 0).Num2(1).Num2(70).Byte(12).Byte(0).Byte(0).Byte(0));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{15, 3}}));
}

// The reply is the same in all three cases, so the wording can differ only by the kind that
// OnAssignMission remembered when it asked.
TEST_F(MapFixture, TheRefusedAssignmentNamesTheKindAsked) {
    const struct {
        int answer;
        std::string start;
    } cases[] = {{1435, "There are not enough players in this arena for a defensive"},
                 {1436, "There are not enough players in this arena for an offensive"},
                 {1434, "There are no buildings"}};
    for (const auto& c : cases) {
        map->m_askMissionKind = [&] { return c.answer; };
        map->OnAssignMission();
        // Each value is sent as a character 33 higher, so 0 travels as an exclamation mark.
        DeliverText("!" + std::string(1, char(26 + 33)) + char(30 + 33) + char(15 + 33) + char(0 + 33));
        ASSERT_FALSE(ui.MessageBoxes().empty());
        // rfind from position 0 finds a match at the very start or none, so this compares
        // beginnings.
        EXPECT_EQ(ui.MessageBoxes().back().text.rfind(c.start, 0), 0u) << ui.MessageBoxes().back().text;
    }
    // Cancel sends nothing.
    link->sent.clear();
    map->m_askMissionKind = [] { return IDCANCEL; };
    map->OnAssignMission();
    EXPECT_TRUE(SentIds().empty());
}

// The report comes in two replies: 2, 11 opens the dialog with the facilities, and 2, 18 fills in
// the country totals. Both lists hold rows joined by tabs, which the file takes over unchanged.
TEST_F(MapFixture, TheStrategicReportCollectsItsRowsAndRecordsThemLineByLine) {
    ToMap(Body(2, 11).Byte(2).Str("Works").Byte(3).Byte(4).Str("Manston").Str("Intact").Str("").Str("Depot").Byte(5)
              .Byte(6).Str("Hawkinge").Str("Damaged").Str("smoke"));
    CStrategicReportDlg* dlg = map->StrategicReport();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->Countries().empty());
    // A cut country reply adds nothing.
    ToMap(Body(2, 18).Byte('A').Num2(1));
    EXPECT_TRUE(dlg->Countries().empty());
    CHostMessage totals;
    totals.Begin(1).PutByte(2 + 38).PutByte(18);
    for (const char c : {'A', 'B', 'C'}) {
        totals.PutByte(c);
        // Each country's numbers are one higher than the last one's, so a value read from the
        // wrong country shows up in the text.
        for (int n : {7, 3, 950, 10, 2}) totals.PutNumber(3, uint32_t(n + (c - 'A')));
    }
    CHostMessage msg;
    msg.FromText(std::string(totals.Finish()));
    map->OnHostMessage(msg);
    ASSERT_EQ(dlg->Countries().size(), 3u);
    // The planes lost come last in the message but third in the row: 7, 3, 950, 10, 2 turns into
    // 7, 3, 2, 950, 10.
    EXPECT_EQ(dlg->Countries()[0], "A\t7\t3\t2\t950\t10");
    ASSERT_EQ(dlg->Facilities().size(), 2u);
    EXPECT_EQ(dlg->Facilities()[1], "Depot\t5\t6\tHawkinge\tDamaged\tsmoke");
    const std::string text = StrategicReportFileText(dlg->Countries(), dlg->Facilities());
    // The file's lines end in a bare newline, while the after action text uses a carriage return
    // as well.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text,
              "Country\tSorties\tVictories\tPlanes lost\tFTR Score\tBMBR Score\n"
              "A\t7\t3\t2\t950\t10\nB\t8\t4\t3\t951\t11\nC\t9\t5\t4\t952\t12\n\n"
              "Facility\tx\ty\tNear\tStatus\tSpecial\n"
              "Works\t3\t4\tManston\tIntact\t\nDepot\t5\t6\tHawkinge\tDamaged\tsmoke\n");
    // Saved to a new file as it stands.
    testsupport::TempDir dir;
    const std::string path = dir.str() + "/report.cap";
    ASSERT_TRUE(dlg->SaveTo(path));
    std::stringstream got;
    got << std::ifstream(path).rdbuf();
    EXPECT_EQ(got.str(), text);
    // A new Strategic Information request empties the lists.
    map->OnStrategicInformation();
    EXPECT_TRUE(dlg->Countries().empty());
    EXPECT_TRUE(dlg->Facilities().empty());
}

// Message 2, 31 opens the report and 2, 29 adds lines to it, so lines that come first are dropped
// and do not open a dialog.
TEST_F(MapFixture, AfterActionReportsOpenAndTakeTheirLines) {
    CHostMessage lines;
    lines.Begin(1).PutByte(2 + 38).PutByte(29).PutByte(1).PutLongString("ignored");
    map->OnHostMessage(CHostMessage(lines));  // no dialog yet: nothing
    EXPECT_FALSE(map->AfterAction());
    ToMap(Body(2, 31));
    ASSERT_TRUE(map->AfterAction());
    CHostMessage two;
    two.Begin(1).PutByte(2 + 38).PutByte(29).PutByte(2).PutLongString("Sortie 1").PutLongString("Landed");
    CHostMessage m;
    // Finish gives the message as text, and FromText makes of it one that can be read, as if it
    // had arrived.
    m.FromText(std::string(two.Finish()));
    map->OnHostMessage(m);
    EXPECT_EQ(map->AfterAction()->m_strText, "Sortie 1\r\nLanded\r\n");
    ToMap(Body(2, 31));
    // A second 2, 31 starts afresh and does not append to the lines already there.
    EXPECT_TRUE(map->AfterAction()->m_strText.empty());
}

// The samples are whole messages for the map's and the crew's handlers, from which FuzzDeliver
// makes its variants. No outcome is checked here: the handlers have to get through them all.
TEST_F(MapFixture, EveryHandlerOfTheMapAndTheCrewSurvivesCutAndChangedMessages) {
    MapWorld world;
    // The crew samples, those of group 5, need a crew dialog to act on.
    InstallCrewDialog();
    std::vector<std::string> samples = {
        AirfieldList({{1, 0, 1, "Biggin Hill"}, {11, 2, 2, "Saint-Omer"}}).Text(),
        Body(2, 27).Num2(2).Num5(0x01020304).Num5(0x0F0F0101).Text(),
        Body(2, 11).Byte(1).Str("Works").Byte(3).Byte(4).Str("Manston").Str("Intact").Str("").Text(),
        Body(2, 31).Text(),
        Body(15, 0).Num2(1).Num2(5).Byte(12).Byte(0).Byte(0).Byte(0).Text(),
        Body(15, 1).Num2(1).Byte(9).Byte(7).Num2(120).Num2(3).Byte(40).Byte(0).Byte(0).Byte(0).Text(),
        Body(15, 2).Num2(1).Num2(11).Num2(135).Byte(8).Num2(12).Byte(0).Byte(0).Byte(0).Text(),
        Body(5, 3).Str("PLT").Num2(12).Num5(0).Byte(3).Byte(5).Str("").Byte(6).Str("ME1").Byte(5).Str("").Text(),
        Body(5, 4).Str("PLT").Byte(84).Str("BRT").Text(),
        Body(5, 0).Str("BRT").Byte(5).Text(),
        Body(5, 1).Str("PLT").Byte(5).Text(),
        Body(5, 2).Str("PLT").Byte(5).Text(),
    };
    CHostMessage totals;
    totals.Begin(1).PutByte(2 + 38).PutByte(18);
    for (const char c : {'A', 'B', 'C'}) {
        totals.PutByte(c);
        for (int n = 0; n < 5; ++n) totals.PutNumber(3, uint32_t(n));
    }
    samples.push_back(std::string(totals.Finish()));
    CHostMessage lines;
    lines.Begin(1).PutByte(2 + 38).PutByte(29).PutByte(2).PutLongString("one").PutLongString("two");
    samples.push_back(std::string(lines.Finish()));
    // A changed message may still be a complete assignment, so the dialog is replaced by one that
    // declines at once.
    map->m_showAssignment = [](const std::string&, bool) { return IDCANCEL; };
    FuzzDeliver(*this, samples, 40, 6212);
    g_pMission = nullptr;
    g_pMissionCore = nullptr;
    // The factory is global and is taken back so that later tests do not get this crew dialog.
    SetCrewDialogFactory(nullptr);
}
