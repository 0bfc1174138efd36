// The computer pilots' radio: numbered lines, course reports, status and position reports,
// the mission's own phrases, and who hears them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include <string>
#include <vector>

#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/radio.h"
#include "pilots/tests/driver_files.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapon_hooks.h"
#include "testsupport/driver_writers.h"
#include "testsupport/flight_rig.h"

namespace {

// Global because the message handler is a plain function pointer and can carry no state. SetUp
// empties it, so lines of one test are not counted in the next.
std::vector<std::pair<std::string, int>> g_lines;  // message lines and their kinds
void KeepLine(const char* text, int kind) { g_lines.emplace_back(text, kind); }

// The mission gives its own phrase for event 16 (bailing out) only.
class MissionPhrases : public WeaponHooks {
public:
    // Null means that the mission has no phrase of its own for this event, and the built-in text
    // is used.
    const char* MissionSpeech(int phrase) override { return phrase == 16 ? "Hit the silk!" : nullptr; }
};

// Fixture with one group on each side. The player's aircraft belongs to country 1, which makes
// "ours" the group whose radio is heard and "theirs" the one that stays silent, apart from debug
// lines.
class Radio : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        SetAddMessageLineHandler(KeepLine);
        // Two drivers with one do-nothing step each. They must be compiled before the groups are
        // made, because Group() asks for driver 1.
        files.Write("rdrivers.txt", testsupport::DriverScript().Driver(0).ActEnd(0, 0, 0).End().Driver(1).ActEnd(0, 0, 0).End().Text());
        CompileDrivers("rdrivers.txt");
        ASSERT_EQ(g_StartupStatus, kStatusOk) << DriverLoadError();
        Aircraft& own = rig.OnGround(2, 0);
        own.country = 1;
        ours = Group(1);
        theirs = Group(2);
        // A fatal failure here keeps the test body from running, so the tests may use both groups
        // without checking them for null.
        ASSERT_TRUE(ours && theirs);
    }
    // Runs before the fixture's members are destroyed, so the groups are freed while the rig still
    // exists. The hooks are reset because a test may have installed an object local to its body.
    void TearDown() override {
        FreeAllAIGroups();
        SetAddMessageLineHandler(nullptr);
        SetWeaponHooks(nullptr);
    }
    // Makes a group of plane type 2 in the given country, or returns null if that fails. Altitude
    // is given in 1/128 units and speed in 1/64 units. The country is also written to the leader
    // itself, so that the side does not depend on the spec alone.
    AIGroup* Group(int country) {
        AIGroupSpec spec;
        spec.country = country;
        spec.planeType = 2;
        spec.groupDriver = 1;
        spec.startAltitude = 1000 * 128;
        spec.startSpeed = 120 * 64;
        AIGroup* g = CreateAIGroup(spec);
        if (g) g->leader->country = static_cast<int16_t>(country);
        return g;
    }
    // Returns the texts of one kind in the order they were said. Kind 3 carries the radio lines
    // and kind 1 the debug lines.
    std::vector<std::string> Texts(int kind) const {
        std::vector<std::string> t;
        for (const auto& [text, k] : g_lines)
            if (k == kind) t.push_back(text);
        return t;
    }

    FlightRig rig;
    DriverFiles files;
    AIGroup* ours = nullptr;
    AIGroup* theirs = nullptr;
};

}  // namespace

TEST_F(Radio, CourseReportsSayCompassCourseAndRoundedAltitudes) {
    // The course runs clockwise from +y, so +x is 090. The text rounds it to ten degrees, while
    // the output keeps tenths: for (-3000, 10) the angle is about 270.19 degrees, giving 2702 but
    // "270". Heights are doubled to get feet, so goalZ 3000 is said as 6000, and the sign of dz
    // chooses between climbing, descending and level.
    struct Case {
        int32_t dx, dy, dz, goalZ;
        const char* text;
        int16_t course;  // tenths
    } cases[] = {
        {0, 5000, 0, 3000, "Changing course to 000, level at 6000", 0},
        {5000, 0, 0, 3000, "Changing course to 090, level at 6000", 900},
        {0, -5000, 0, 3000, "Changing course to 180, level at 6000", 1800},
        {-5000, 0, 0, 3000, "Changing course to 270, level at 6000", 2700},
        // Far away: the way is halved until it fits, the course stays (45 degrees said as 50).
        {2000000, 2000000, 0, 3000, "Changing course to 050, level at 6000", 450},
        {-3000, 10, 0, 3000, "Changing course to 270, level at 6000", 2702},  // a little north of west
        // New altitude 12346 ft said as 12000, the present one 4000 ft lower.
        {0, 100, 2000, 6173, "Changing course to 000, and climbing to 12000", 0},
        {0, 100, -2000, 624, "Changing course to 000, and descending to 1200", 0},
        {0, 100, 0, 40, "Changing course to 000, level at 80", 0},
    };
    for (const Case& c : cases) {
        // Starts at -1, because 0 is a valid course and would hide a call that never writes the
        // result.
        int16_t course = -1;
        EXPECT_EQ(CourseReportText(c.dx, c.dy, c.dz, c.goalZ, &course), c.text) << c.dx << " " << c.dy;
        EXPECT_EQ(course, c.course) << c.dx << " " << c.dy;
    }
    // The rounding gets coarser with height: 12346 goes to the nearest thousand and 1248 to the
    // nearest hundred, while 80 is said as it is. Halves go up, as 10500 to 11000 and 150 to 200
    // show.
    struct Feet { int32_t in, out; } feet[] = {{12346, 12000}, {10000, 10000}, {10500, 11000}, {1248, 1200}, {150, 200}, {80, 80}};
    for (const Feet& f : feet) EXPECT_EQ(RadioFeet(f.in), f.out) << f.in;
}

TEST_F(Radio, CourseReportOfThePilotsGoalIsHeardOnOurSideOnly) {
    for (AIGroup* g : {ours, theirs}) {
        PilotData& p = *g->members;
        // A goal straight along +x at the pilot's own height gives course 090 for both groups, so
        // only the side can make the difference.
        p.goalX = p.aircraft->posX + 8000;
        p.goalY = p.aircraft->posY;
        p.goalZ = p.aircraft->altitudeCoarse;
        CourseReportSelf(g, &p);
    }
    const std::vector<std::string> said = Texts(3);
    ASSERT_EQ(said.size(), 1u);
    // The first 23 characters end with the comma after the course, which leaves the altitude out
    // of the comparison.
    EXPECT_EQ(said[0].substr(0, 23), "Changing course to 090,");
    EXPECT_EQ(ours->members->reportedHeading, 900);
}

TEST_F(Radio, NumberedLines) {
    PilotData* p = ours->members;
    DriverSay(ours, p, 500);
    DriverSay(theirs, theirs->members, 434);  // debug lines whatever the side
    DriverSay(ours, p, 0);                    // nothing
    DriverSay(ours, p, 3);                    // an authored line
    DriverSay(theirs, theirs->members, 3);    // not heard
    DriverSay(ours, p, 433);                  // the last number
    DriverSay(ours, p, 178);                  // says nothing
    EXPECT_EQ(Texts(1), (std::vector<std::string>{"say debug 500", "say debug 434"}));
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"Tally ho!", "Over and out."}));

    // Landing reports by what lies under the aircraft.
    struct Case { int32_t type; std::vector<std::string> lines; } cases[] = {
        {15, {"Made it down okay.", "Ah!  Got her down just fine.", "On the rollout after touchdown.", "Clearing the active.",
              "Wheels on the ground.  See you in debrief."}},
        {27, {"Caught the third wire!", "Whew!  Caught the wire!", "Another CV landing...barely!", "Landed hard but I'm okay."}},
        {3, {"I'm down...not quite on a runway, but down.", "Didn't make the runway but I'm down.",
             "Made my own runway for this landing.", "Got her down OK...not on the runway, though.", "Had to ditch...I'm okay."}},
    };
    // The same number 353 now gives different texts, depending on the type of the object under the
    // aircraft. The hooks report that type, and the aircraft must be marked as standing on an
    // object.
    rig.hooks.groundObject = 1;
    p->aircraft->surfaceObject = 1;
    for (const Case& c : cases) {
        rig.hooks.groundType = c.type;
        g_lines.clear();
        DriverSay(ours, p, 353);
        ASSERT_EQ(g_lines.size(), 1u);
        // Which line of a set is said is not fixed, so any member of the right set passes, but
        // nothing from another set.
        EXPECT_NE(std::find(c.lines.begin(), c.lines.end(), g_lines[0].first), c.lines.end()) << g_lines[0].first;
    }
}

// Every numbered line has its own short text: a program may say any number from 1 to 433.
TEST_F(Radio, EveryNumberedLineHasAShortTextOfItsOwn) {
    // Holds strings and not pointers, so that equal texts stored at different addresses still
    // count as repeats.
    std::set<std::string> seen;
    for (int n = 1; n <= 433; ++n) {
        const char* text = FlightRadioString(n);
        // Fatal, because the strlen calls below must not get a null pointer.
        ASSERT_NE(text, nullptr) << n;
        EXPECT_GT(std::strlen(text), 1u) << n;
        EXPECT_LE(std::strlen(text), 48u) << n << ": " << text;
        EXPECT_TRUE(seen.insert(text).second) << n << " repeats \"" << text << "\"";
    }
    // The valid range has a null on both sides, just below 1 and just above 433.
    EXPECT_EQ(FlightRadioString(0), nullptr);
    EXPECT_EQ(FlightRadioString(434), nullptr);
}

TEST_F(Radio, StatusReportOfAnUndamagedFighterSaysFuelAndAmmunition) {
    Aircraft& a = *ours->members->aircraft;
    // Each value is set so that just two reports remain: no damage, a full tank, all rounds left
    // and no ordnance to mention. Fuel is said before ammunition.
    a.hitPoints = 84;
    a.fuel = a.fuelCapacity;
    a.weaponState.fullAmmunition = a.weaponState.ammunition = 1800;
    a.ordnanceCount = 0;
    StatusReport(ours, ours->members, a);
    const std::vector<std::string> said = Texts(3);
    ASSERT_EQ(said.size(), 2u);
    const std::vector<std::string> fuel = {"Plenty of gas left.", "Nearly full fuel here.", "Got almost a full tank of petrol."};
    const std::vector<std::string> ammo = {"Haven't fired a shot yet.", "Got my full ammo load.", "Ammo boxes and belts full."};
    EXPECT_NE(std::find(fuel.begin(), fuel.end(), said[0]), fuel.end()) << said[0];
    EXPECT_NE(std::find(ammo.begin(), ammo.end(), said[1]), ammo.end()) << said[1];

    // On fire: that line alone; on the ground: nothing.
    g_lines.clear();
    a.hitPoints = 30;
    StatusReport(ours, ours->members, a);
    ASSERT_EQ(Texts(3).size(), 1u);
    g_lines.clear();
    // The aircraft still has the low hit points from the step above, so being on the ground
    // silences even the fire report.
    a.groundContact = 1;
    StatusReport(ours, ours->members, a);
    EXPECT_TRUE(Texts(3).empty());
}

TEST_F(Radio, PositionReport) {
    Aircraft& a = *ours->members->aircraft;
    // A sector is 32768 units wide. The extra 100 is dropped, leaving sector 3, and 40 wraps to 40
    // - 32 = 8.
    a.posX = 3 * 32768 + 100;
    a.posY = 40 * 32768;  // sector numbers wrap at 32
    a.heading = 0;        // flying +x: course 090
    // Doubled to 5040 feet, then rounded to the nearest hundred for the spoken 5000.
    a.altitudeCoarse = 2520;
    a.indicatedAirspeed = 100 * 64;
    PositionReport(ours, ours->members, a);
    EXPECT_EQ(Texts(3), (std::vector<std::string>{"I'm in sector 3,8,", "heading 090 degrees at 5000 feet,",
                                                  "190 knots indicated airspeed."}));
}

TEST_F(Radio, TheMissionsPhraseReplacesTheBuiltInTexts) {
    MissionPhrases phrases;
    SetWeaponHooks(&phrases);
    // Each list holds a single text, so the fallback has only one possible result.
    EXPECT_EQ(SpeechText(kSpeechBailingOut, {"Bailing out!"}), "Hit the silk!");
    EXPECT_EQ(SpeechText(kSpeechOnFire, {"I'm on fire!"}), "I'm on fire!");
}

// A flight split from the player's tells him where it heads when its goal changes; other
// flights do not, and line 176 says it only for them.
TEST_F(Radio, AFlightSplitFromThePlayersReportsItsNewCourse) {
    // These locals stand in for the player's side: the flight's parentId is compared with the id
    // of the group reached through the pilot of aircraft 0.
    PilotData ownPilot{};
    AIGroup playerGroup;
    playerGroup.id = 7;
    ownPilot.group = &playerGroup;
    g_aircraft[0]->pilot = &ownPilot;
    GroupWaypoint wps[3];
    wps[1] = {100000, 0, 1000 * 128, 0, 0, 0, 0};
    wps[2] = {100000, 100000, 1000 * 128, 0, 0, 0, 0};
    // Both waypoints must be in place before the actions below, which change the goal and so
    // trigger the report.
    ours->lastWaypoint = 2;
    ours->waypoints[1] = wps[1];
    ours->waypoints[2] = wps[2];
    PilotData& p = *ours->members;
    ours->parentId = 3;  // split from another flight: says nothing
    DoDriverAction(*p.aircraft, p, ours, 27);
    EXPECT_TRUE(Texts(3).empty());
    DriverSay(ours, &p, 176);
    ASSERT_EQ(Texts(3).size(), 1u);
    g_lines.clear();
    ours->parentId = 7;  // split from the player's: the course change is said, not line 176
    DoDriverAction(*p.aircraft, p, ours, 28);
    ASSERT_EQ(Texts(3).size(), 1u);
    EXPECT_EQ(Texts(3)[0].substr(0, 18), "Changing course to");
    // The waypoint's height of 1000 * 128 is kept for the report in whole units, hence 1000.
    EXPECT_EQ(p.reportValue, 1000);
    DriverSay(ours, &p, 176);
    // Still one line, the course report from above: 176 added nothing this time.
    EXPECT_EQ(Texts(3).size(), 1u);
    // The aircraft outlives this test body, so it must not keep a pointer to the local pilot.
    g_aircraft[0]->pilot = nullptr;
}
