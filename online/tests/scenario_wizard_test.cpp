// The scenario join wizard's texts and answers, the scenario debrief and its file, the
// waypoint briefing's time, and the readers of their host messages fed cut and changed
// messages.
#include <random>

#include "missions/mission.h"
#include "frontend/room.h"
#include "online/headquarters.h"
#include "online/officers_club.h"
#include "online/ready_room.h"
#include "online/scenario_debrief.h"
#include "online/scenario_wizard.h"
#include "online/waypoint_briefing.h"
#include "online/tests/online_fixture.h"

using namespace onlinetest;

namespace {

// Starts each test as a player of country 1 in a committed scenario at its first step. No room is
// built here: most tests drive a dialog directly, and the one about rooms makes its own.
struct Wizard : OnlineFixture {
    void SetUp() override {
        OnlineFixture::SetUp();
        RegisterScenarioStrings();
        g_User.SetCountry(1);
        g_scenarioState = 2;
        g_scenarioStep = 1;
    }
    // The ids of everything sent, in order and unfiltered, so comparing the list also catches a
    // message that should not have gone out.
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

// The readers expect a message whose two id characters have already been passed, as it would be
// when a room hands it on. This moves a freshly built one to the same point.
CHostMessage After(Body b) {
    CHostMessage m = b.Message();
    m.SetPosition(2);
    return m;
}

// A complete (16,1) message. The flags come last and are the one part the tests vary. The two runs
// of four bytes go up and down, 0 to 3 and 3 to 0, so reading one in place of the other would
// show.
Body Sides(int flags) {
    Body b(16, 1);
    b.Str("Raid").Byte(2).Str("one").Str("two").Byte(1).Byte(1);
    for (int i = 0; i < 4; ++i) b.Byte(i);
    b.Byte(0);
    for (int i = 0; i < 4; ++i) b.Byte(3 - i);
    return b.Byte(flags);
}

}  // namespace

TEST(ScenarioWizardTexts, GroupColumnsAndStatusFollowThePlaces) {
    RegisterScenarioStrings();
    // Zero places has its own meaning. No pilot places reads as RESERVED. No gunner places reads
    // as "none" when the group has pilots, as with 3 of 3, but as FULL when it has none yet, as
    // with 0 of 2.
    struct Case {
        int pilotsTaken, pilotPlaces, gunnersTaken, gunnerPlaces;
        const char *pilots, *gunners;
    } cases[] = {{0, 0, 0, 2, "RESERVED", "0 of 2"}, {3, 3, 0, 0, "FULL", "none"}, {1, 3, 2, 2, "1 of 3", "FULL"},
                 {0, 2, 0, 0, "0 of 2", "FULL"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScenarioPilotText(c.pilotsTaken, c.pilotPlaces), c.pilots);
        EXPECT_EQ(ScenarioGunnerText(c.pilotsTaken, c.gunnersTaken, c.gunnerPlaces), c.gunners);
    }
    // The last entry is an index beyond the known statuses, which gives a question mark and not an
    // empty text.
    const char* statuses[] = {"OPEN", "FULL", "none", "OPEN & NEEDED", "?"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ScenarioStatusText(i), statuses[i]);
    EXPECT_EQ(ScenarioForceName(1, false), "Axis Forces, European Theater of Operations");
    EXPECT_EQ(ScenarioForceName(1, true), "Allied Forces, European Theater of Operations");
    EXPECT_EQ(ScenarioForceName(6, true), "North Korean Forces");
    EXPECT_EQ(ScenarioForceName(8, false), "??");
    // Every group full: no row preselected; a free gunner place only: that row.
    std::vector<ScenarioGroupRow> rows(2);
    rows[0].pilotPlaces = rows[0].pilotsTaken = 2;
    rows[1].pilotPlaces = rows[1].pilotsTaken = 1;
    EXPECT_EQ(ScenarioDefaultGroupRow(rows), -1);
    // Row 1 is still full of pilots, but one gunner place is enough to make it the default.
    rows[1].gunnerPlaces = 1;
    EXPECT_EQ(ScenarioDefaultGroupRow(rows), 1);
    // Now row 0 has a free pilot place, 1 of 2 taken, and it comes before row 1 and so wins.
    rows[0].pilotsTaken = 1;
    EXPECT_EQ(ScenarioDefaultGroupRow(rows), 0);
    EXPECT_EQ(PreparationTakeoff(0), "Takeoff is in 0 minutes.");
    // Roles 1 and 2 are of one kind, role 3 is kind 0, and anything else is -1. Kind 0 is the
    // gunner, as the heading two lines below shows.
    const int kinds[][2] = {{0, -1}, {1, 1}, {2, 1}, {3, 0}, {7, -1}};
    for (const auto& k : kinds) EXPECT_EQ(ScenarioRoleKind(k[0]), k[1]) << k[0];
    EXPECT_EQ(PreparationHeading("ME1", 0, "602 Squadron"), "You are ME1, a gunner with the 602 Squadron.");
    // Looks for the channel alone, so the rest of the orders may be reworded. The kind -1 must
    // give usable orders too.
    EXPECT_NE(PreparationOrders(-1, 12).find("radio channel 12."), std::string::npos);
}

TEST_F(Wizard, TheSideDialogSendsTheCountryOnlyWhenItChanges) {
    // Flags 0 keep the country and send just the move to room 101. Flags 1 and 2 send the country
    // first and then the move, to rooms 102 and 103.
    struct Case {
        int flags;
        std::vector<std::pair<int, int>> sent;
        int room;
    } cases[] = {{0, {{3, 2}}, 101}, {1, {{0, 0}, {3, 2}}, 102}, {2, {{0, 0}, {3, 2}}, 103}};
    for (const Case& c : cases) {
        CSelectSideDlg dlg;
        // 0x30 adds two bits to the choice: 0x10 is the note on balance and 0x20 the fixed side.
        // With choice 1 the byte is 0x31, so the low bits must be read apart from these two.
        ASSERT_TRUE(dlg.Read(After(Sides(c.flags | 0x30))));
        EXPECT_TRUE(dlg.Sides().BalanceNote());
        EXPECT_TRUE(dlg.Sides().SideFixed());
        link->sent.clear();
        dlg.OnOK();
        EXPECT_EQ(SentIds(), c.sent) << c.flags;
        // The move is the last message sent. It is read back like a received one, from behind its
        // id, to get at the three-digit room number.
        CHostMessage m;
        m.FromText(SentBodies().back());
        m.SetPosition(2);
        EXPECT_EQ(m.GetNumber(3), c.room);
    }
}

TEST_F(Wizard, TheRoleDialogJoinsOrStartsTheGroupsBriefing) {
    CSelectRoleDlg dlg;
    // Four of four pilot places are taken and none of the one gunner place, so the dialog starts
    // on the gunner.
    ASSERT_TRUE(dlg.Read(After(Body(16, 3).Str("602 Squadron").Byte(4).Byte(4).Num2(0).Num2(1).Byte(0).Str("Tangmere"))));
    EXPECT_EQ(dlg.Choice().role, kRoleGunner);
    link->sent.clear();
    dlg.OnOK();
    // The stored role is 3, the number that ScenarioRoleKind turns into kind 0, the gunner; it is
    // not the value of kRoleGunner that the dialog itself uses.
    EXPECT_EQ(g_scenarioRole, 3);
    // First the host is told the role, then the list of briefings is asked for. What happens next
    // depends on that list, so the dialog waits for OnBriefingList.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{16, 4}, {4, 0}}));
    link->sent.clear();
    // An empty list means that there is nothing to join, so the dialog starts a briefing and names
    // it after the group.
    dlg.OnBriefingList(After(Body(4, 0).Byte(0)));
    ASSERT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{4, 1}}));
    CHostMessage started;
    started.FromText(SentBodies()[0]);
    started.SetPosition(2);
    std::string name;
    started.GetShortString(name);
    EXPECT_EQ(name, "602 Squadron");
    link->sent.clear();
    // With a briefing already listed, the dialog asks to join it with (4,6) and does not start a
    // second one.
    dlg.OnBriefingList(After(Body(4, 0).Byte(1).Num2(7).Str("BO1").Byte(1).Str("Raid")));
    ASSERT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{4, 6}}));
    // A staff officer goes straight to the preparation.
    CSelectRoleDlg staff;
    // The pilot and gunner places are all taken here, so neither role could be chosen; the byte 3
    // near the end makes the player staff.
    ASSERT_TRUE(staff.Read(After(Body(16, 3).Str("G").Byte(1).Byte(1).Num2(2).Num2(2).Byte(3).Str("F"))));
    EXPECT_EQ(staff.Choice().role, kRoleStaff);
    link->sent.clear();
    staff.OnOK();
    // The step moves on to 3 at once and the preparation is asked for with (16,5). No briefing
    // list is requested on this path.
    EXPECT_EQ(g_scenarioStep, 3);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{16, 5}}));
}

TEST(WaypointBriefingTime, HoursAndMinutes) {
    // The time is in seconds: 3900 is one hour and 300 seconds, so 1:05, with the minutes always
    // in two digits.
    EXPECT_EQ(WaypointLine(2, 3900, "Begin patrol"), "Waypoint 2 [1:05]:\r\n    Begin patrol.\r\n");
    // Seconds are cut off and not rounded, so 59 seconds is still 0:00.
    EXPECT_EQ(WaypointLine(0, 59, "Starting point"), "Waypoint 0 [0:00]:\r\n    Starting point.\r\n");
    // 36659 seconds is ten hours, ten minutes and 59 seconds, so 10:10. The hours may take two
    // digits.
    EXPECT_EQ(WaypointLine(7, 36000 + 600 + 59, "x").substr(0, 19), "Waypoint 7 [10:10]:");
    // Lines break at spaces to fit 12 characters. "   over the" has 11 and fits, while "    Begin
    // patrol." has 17 and is split. The indent stays with the first part, and the part carried
    // over starts without one.
    EXPECT_EQ(WaypointBriefingLines("Waypoint 0 [0:05]:\r\n    Begin patrol.\r\n   over the coast", 12),
              (std::vector<std::string>{"Waypoint 0", "[0:05]:", "    Begin", "patrol.", "   over the", "coast"}));
}

namespace {

// A debrief with every section filled. The parameter is the bombing figure of the first side,
// where 101 reads as "none" and a smaller number as a percentage.
Body FullDebrief(int bombing) {
    Body b(16, 7);
    // The outcome flags 0x12 and the score 35, then the player's own figures: one sortie, two
    // victories, no assists and no bomb hits.
    b.Byte(0).Byte(0x12).Num5(35).Byte(1).Byte(2).Byte(0).Byte(0);
    // One group with its sorties, victories and losses, then one target of state 1, which is
    // damaged but not destroyed.
    b.Byte(1).Str("602 Squadron").Byte(2).Byte(2).Byte(0).Byte(1).Str("Tangmere hangars").Byte(1);
    // An empty list, then two targets. State 2 is destroyed; state 7 is not a known one and must
    // come out as a question mark.
    b.Byte(0).Byte(2).Str("Dover stores").Byte(2).Str("Radar").Byte(7);
    // Frame 2 of 3, with the outcome so far and its score.
    b.Byte(2).Byte(3).Byte(0x12).Num5(35);
    // The two sides, each with victories, losses and bombing. The victories and losses are 2 and 1
    // against 1 and 2, so swapping the sides would show in the text.
    b.Num2(2).Num2(1).Byte(bombing).Num2(1).Num2(2).Byte(40);
    return b.Byte(1).Str("Well flown.");
}

}  // namespace

TEST(ScenarioDebriefFile, TheDebriefAndItsKillBoardAgainstTheGolden) {
    ScenarioDebrief d;
    CHostMessage m = After(FullDebrief(101));
    ASSERT_TRUE(ReadScenarioDebrief(m, &d));
    // The text is compared whole, blank lines included. The section without entries still leaves
    // its blank line, which is why two follow the Tangmere target.
    EXPECT_EQ(ScenarioDebriefFileText(d),
              "Victory for the Allies.\n"
              "  Score: 35 points.\n"
              "\n"
              "602 Squadron\n"
              "  Sorties:  2\n"
              "  Victories:  2\n"
              "  Losses:  0\n"
              "\n"
              "Tangmere hangars was damaged but not destroyed.\n"
              "\n"
              "\n"
              "Dover stores was destroyed!\n"
              "Target Radar ?\n"
              "\n"
              "This mission was scenario frame 2 of 3.\n"
              "Outcome so far: Victory for the Allies.\n"
              "\n"
              "Well flown.\n"
              "\n\nKILL BOARD\n"
              "Sorties:   1\n"
              "Victories:   2\n"
              "Assists:   0\n"
              "Bomb hits:   0\n"
              "Points:    35\n"
              "\nAllies\n"
              "Victories:   2\n"
              "Losses:   1\n"
              "Bombing:  none\n"
              "\nAxis\n"
              "Victories:   1\n"
              "Losses:   2\n"
              "Bombing:   40%\n");
    // The names are the same in every row, so the flags alone pick the winner. 0x11 and 0x12
    // differ in their low bits, a success against a victory, and 0x10 with none of them set is a
    // draw, as is 0x04.
    struct Case {
        int flags;
        const char* text;
    } outcomes[] = {{0x12, "Victory for the Allies."}, {0x04, "A draw."}, {0x0C, "Decisive victory for the Axis."},
                    {0x11, "Success for the Allies, but not a clear victory."}, {0x10, "A draw."}};
    for (const Case& c : outcomes) EXPECT_EQ(ScenarioOutcomeText(c.flags, "Allies", "Axis"), c.text) << c.flags;
    // Not yet known: one line, and the kill board without the sides.
    ScenarioDebrief early;
    // The first byte is 3 where the full debrief has 0, and that marks the result as not yet
    // known.
    CHostMessage e = After(Body(16, 7).Byte(3).Byte(0).Num5(0).Byte(0).Byte(0).Byte(0).Byte(0));
    ASSERT_TRUE(ReadScenarioDebrief(e, &early));
    EXPECT_EQ(early.lines.size(), 1u);
    // Five lines, as many as the player's own entries from Sorties to Points in the text above.
    EXPECT_EQ(ScenarioKillBoard(early).size(), 5u);
    EXPECT_EQ(early.firstSide, "Axis");
}

TEST(ScenarioReaders, CutAndChangedMessagesAreReadOrRefusedWithoutFault) {
    RegisterScenarioStrings();
    // One good message for each of the six readers called below, so every reader has at least one
    // text it can accept.
    const std::string samples[] = {
        Sides(0x11).Text(),
        Body(16, 2).Byte(0).Byte(2).Str("A").Num2(3).Byte(5).Byte(0).Byte(2).Num2(0).Num2(0).Str("B").Num2(4).Byte(99)
            .Byte(1).Byte(1).Num2(1).Num2(2).Text(),
        Body(16, 3).Str("G").Byte(0).Byte(1).Num2(0).Num2(1).Byte(0).Str("F").Text(),
        Body(16, 5).Str("G").Byte(3).Byte(1).Num2(12).Text(),
        FullDebrief(50).Text(),
        Body(4, 0).Byte(1).Num2(7).Str("BO1").Byte(1).Str("Raid").Text(),
    };
    // A fixed seed, so each run makes the same changes and a failure can be found again.
    std::mt19937 rng(6307);
    int read = 0;
    // Every text goes to all six readers and not just to its own, so each also meets messages
    // meant for another.
    const auto feed = [&](const std::string& text) {
        // Reading moves the position inside a message, so each reader is given a fresh one.
        const auto message = [&] {
            CHostMessage m;
            m.FromText(text);
            m.SetPosition(2);
            return m;
        };
        ScenarioSides s;
        ScenarioGroups g;
        ScenarioRoleChoice r;
        MissionPreparation p;
        ScenarioDebrief d;
        CHostMessage answer;
        CHostMessage m1 = message(), m2 = message(), m3 = message(), m4 = message(), m5 = message(), m6 = message();
        // Each reader returns whether it accepted the message, and the sum counts the acceptances
        // over the whole run.
        read += ReadScenarioSides(m1, &s) + ReadScenarioGroups(m2, &g) + ReadScenarioRole(m3, &r) +
                ReadMissionPreparation(m4, &p) + ReadScenarioDebrief(m5, &d) + ScenarioBriefingAnswer(m6, "G", &answer);
        // A changed message can still be accepted with odd values in it, so turning it into text
        // has to cope with those as well.
        if (!d.lines.empty()) ScenarioDebriefFileText(d);
    };
    for (const std::string& sample : samples) {
        // From the empty text up to the whole sample, so a cut falls at every point, inside fields
        // as well as between them.
        for (size_t n = 0; n <= sample.size(); ++n) feed(sample.substr(0, n));
        for (int round = 0; round < 200; ++round) {
            std::string m = sample;
            // The new characters run from 1 to 255, so no zero character is ever put in. The test
            // for an empty text keeps the remainder from dividing by zero.
            for (int e = 0; e < 3 && !m.empty(); ++e) m[rng() % m.size()] = static_cast<char>(1 + rng() % 255);
            feed(m);
        }
    }
    // Each whole sample is read by its own reader.
    EXPECT_GT(read, 6);
    // A cut message is refused whole: the model keeps what it had.
    ScenarioDebrief d;
    const std::string full = FullDebrief(50).Text();
    CHostMessage cut;
    // The last field is the comment "Well flown.", so taking three characters off leaves every
    // section before it intact. Even then nothing may reach the model.
    cut.FromText(full.substr(0, full.size() - 3));
    cut.SetPosition(2);
    EXPECT_FALSE(ReadScenarioDebrief(cut, &d));
    EXPECT_TRUE(d.lines.empty());
}

TEST(WaypointBriefingText, ActionsTargetsEscortsAndComments) {
    CMission mission;
    mission.Reset();
    // Two groups are needed: the first carries the plan, the second is the one it is to escort.
    ASSERT_EQ(mission.AddGroup(-1), 0);
    ASSERT_EQ(mission.AddGroup(-1), 0);
    MissionCore& core = *mission.GetCore();
    GroupPlan& plan = core.groups[0].plans[0];
    while (plan.waypointCount < 5) ASSERT_EQ(mission.InsertWaypoint(0, 0, 0), 0);
    // Each row is action, mode and argument. The argument picks the target, 0 for the primary and
    // 1 for the secondary, and the mode the kind of attack or escort. Action 10 is not one the
    // briefing knows.
    const int32_t actions[][3] = {{8, 0, 0}, {2, 1, 0}, {1, 2, 1}, {10, 0, 0}, {4, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        plan.waypoints[size_t(i)].action = actions[i][0];
        plan.waypoints[size_t(i)].mode = actions[i][1];
        plan.waypoints[size_t(i)].arg = actions[i][2];
    }
    // The escort text takes its group from this link, so group 1 is given a name that can be
    // looked for.
    core.groups[0].associatedGroup = 1;
    mission.SetGroupName(1, "Blue Section");
    mission.SetWaypointComment(0, 0, 1, "Watch for flak.");
    const char* expected[] = {"Starting point.", "Begin dive bombing approach to primary target.",
                              "Begin strafing approach to secondary target.", "Unknown Action.",
                              "Rendezvous with Blue Section and begin close escort."};
    for (int i = 0; i < 5; ++i) {
        const std::string text = WaypointBriefingText(mission, 0, i);
        // The expected start of the line is made from the waypoint's own time, so the test does
        // not rely on what time the mission gives it. With an empty action the line ends in a full
        // stop and a line break; those three characters are cut off before comparing.
        const std::string head = WaypointLine(i, mission.GetWaypointTime(0, 0, i), "");
        ASSERT_EQ(head.substr(head.size() - 3), ".\r\n");
        const std::string start = head.substr(0, head.size() - 3);
        EXPECT_EQ(text.substr(0, start.size()), start) << i;
        EXPECT_EQ(text.substr(start.size(), std::string(expected[i]).size()), expected[i]) << text;
    }
    // The comment follows the action on a line of its own with a three-space indent.
    EXPECT_NE(WaypointBriefingText(mission, 0, 1).find(".\r\n   Watch for flak."), std::string::npos);
    // A named target is named.
    mission.SetTargetName(0, 0, 0, "Caen steel works");
    EXPECT_NE(WaypointBriefingText(mission, 0, 1).find("approach to Caen steel works."), std::string::npos);
    // Waypoint 5 is one past the last of five, and group 7 does not exist; both give an empty
    // text.
    EXPECT_EQ(WaypointBriefingText(mission, 0, 5), "");
    EXPECT_EQ(WaypointBriefingText(mission, 7, 0), "");
}

namespace {

// One message of each kind the wizard uses, plus the debrief. The whole set goes to each of the
// rooms, so a room also gets messages that another one shows.
std::vector<std::string> WizardSamples() {
    return {Sides(0x12).Text(),
            Body(16, 2).Byte(1).Byte(2).Str("602 Squadron").Num2(3).Byte(45).Byte(1).Byte(4).Num2(0).Num2(0)
                .Str("56 Squadron").Num2(2).Byte(47).Byte(4).Byte(4).Num2(0).Num2(2).Text(),
            Body(16, 3).Str("602 Squadron").Byte(1).Byte(4).Num2(0).Num2(0).Byte(1).Str("Tangmere").Text(),
            Body(4, 0).Byte(1).Num2(7).Str("BO1").Byte(1).Str("Raid").Text(),
            Body(16, 5).Str("602 Squadron").Byte(2).Byte(1).Num2(12).Text(),
            FullDebrief(50).Text()};
}

// Runs the samples against one kind of room. The fixture owns the room while the global points at
// it, and both are emptied at the end so the next kind starts clean. The scenario state is left
// set for the caller to reset.
template <class Room>
void FuzzRoom(OnlineFixture& f, uint32_t seed) {
    g_RoomRegistry.clear();
    f.room = std::make_unique<Room>();
    g_pOnlineRoom = f.room.get();
    g_User.SetCountry(1);
    g_scenarioState = 2;
    g_scenarioStep = 3;
    FuzzDeliver(f, WizardSamples(), 10, seed);
    // Leaving comes before destroying, because it is what closes the dialogs the messages opened;
    // the caller checks afterwards that their pointers are null.
    f.room->Leave();
    f.room.reset();
    g_pOnlineRoom = nullptr;
    g_RoomRegistry.clear();
}

}  // namespace

// The wizard's messages and the debrief, cut short and randomly changed, delivered to the
// rooms that show them in a committed scenario: no fault, and no dialog of a broken message.
TEST_F(OnlineFixture, TheWizardsRoomsSurviveCutAndChangedMessages) {
    RegisterScenarioStrings();
    // Registers the window for (16,7), which would otherwise stay registered for later tests; the
    // factory is removed again at the end.
    InstallScenarioDebrief();
    FuzzRoom<COfficersClub>(*this, 6301);
    FuzzRoom<CHeadquarters>(*this, 6302);
    FuzzRoom<CReadyRoom>(*this, 6303);
    EXPECT_EQ(g_pSelectGroupDlg, nullptr);
    EXPECT_EQ(g_pSelectRoleDlg, nullptr);
    EXPECT_EQ(g_pPrepareMissionDlg, nullptr);
    SetHostWindowFactory(CHostMsgId(16, 7), nullptr);
    g_scenarioState = g_scenarioStep = 0;
}

// In a committed scenario the ready room shows the role dialog on (16,3), hands it the
// briefing list (4,0) while it exists, and shows the preparation on (16,5); the club and the
// headquarters show the side and group dialogs.
TEST_F(Wizard, TheRoomsShowTheirDialogsFromTheirMessages) {
    g_RoomRegistry.clear();
    room = std::make_unique<CReadyRoom>();
    g_pOnlineRoom = room.get();
    // None of the four pilot places is taken and there are no gunner places, so the dialog does
    // not start on the gunner.
    Deliver(Body(16, 3).Str("602 Squadron").Byte(0).Byte(4).Num2(0).Num2(0).Byte(0).Str("Tangmere"));
    // A fatal check, because the pointer is followed next. It also wants a live window and not
    // just an object.
    ASSERT_TRUE(g_pSelectRoleDlg && g_pSelectRoleDlg->IsWindow());
    EXPECT_EQ(g_pSelectRoleDlg->GetDlgItemText(CSelectRoleDlg::kHeading), "602 Squadron - Tangmere");
    EXPECT_FALSE(g_pSelectRoleDlg->IsDlgButtonChecked(CSelectRoleDlg::kGunner));
    link->sent.clear();
    Deliver(Body(4, 0).Byte(0));
    // The empty list reaches the dialog through the room and has the same effect as calling it
    // directly: the group's briefing is started.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{4, 1}}));
    // Set by hand, since the role dialog was not closed with OK here, which is what would have
    // stored a role.
    g_scenarioRole = 1;
    Deliver(Body(16, 5).Str("602 Squadron").Byte(0).Byte(1).Num2(12));
    ASSERT_TRUE(g_pPrepareMissionDlg && g_pPrepareMissionDlg->IsWindow());
    EXPECT_EQ(g_pPrepareMissionDlg->GetDlgItemText(CPrepareMissionDlg::kTakeoff), "Takeoff is in 0 minutes.");
    EXPECT_TRUE(g_pPrepareMissionDlg->FindControl(CPrepareMissionDlg::kReserve)->visible);
    // Ticked, Finish asks for the reserve.
    g_pPrepareMissionDlg->NotifyCommand(CPrepareMissionDlg::kReserve, BN_CLICKED);
    link->sent.clear();
    // OK closes the window, but the object behind the pointer is still there to be asked about it.
    g_pPrepareMissionDlg->OnOK();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{16, 6}}));
    EXPECT_FALSE(g_pPrepareMissionDlg->IsWindow());
    room->Leave();
    EXPECT_EQ(g_pSelectRoleDlg, nullptr);

    // The assignment destroys the old room, which is why it was left first; the global must then
    // be pointed at the new one before anything is delivered.
    room = std::make_unique<CHeadquarters>();
    g_pOnlineRoom = room.get();
    // Every group full: nothing selected and Next disabled.
    Deliver(Body(16, 2).Byte(0).Byte(1).Str("A").Num2(3).Byte(45).Byte(2).Byte(2).Num2(1).Num2(1));
    ASSERT_TRUE(g_pSelectGroupDlg && g_pSelectGroupDlg->IsWindow());
    // Two of two pilot places and the one gunner place are taken, so there is no default row, and
    // without a selection Next has nothing to act on.
    EXPECT_EQ(g_pSelectGroupDlg->List().GetCurSel(), -1);
    EXPECT_FALSE(g_pSelectGroupDlg->FindControl(IDOK)->enabled);
    // The columns are parted by tabs: group, aircraft, pilots, gunners.
    EXPECT_EQ(g_pSelectGroupDlg->List().GetText(0), "A\tSpitfire Mk I\tFULL\tFULL");
    room->Leave();
    EXPECT_EQ(g_pSelectGroupDlg, nullptr);

    room = std::make_unique<COfficersClub>();
    g_pOnlineRoom = room.get();
    // 0x20 alone fixes the side without the note on balance: the other side is disabled, the note
    // hidden, and the low bits of 0 leave the defensive side checked.
    Deliver(Sides(0x20));
    auto* club = static_cast<COfficersClub*>(room.get());
    ASSERT_TRUE(club->SideDialog() && club->SideDialog()->IsWindow());
    EXPECT_FALSE(club->SideDialog()->FindControl(CSelectSideDlg::kOffensive)->enabled);
    EXPECT_FALSE(club->SideDialog()->FindControl(CSelectSideDlg::kBalance)->visible);
    EXPECT_TRUE(club->SideDialog()->IsDlgButtonChecked(CSelectSideDlg::kDefensive));
    // The order matters: the room is left so that it closes its dialogs, then destroyed, and the
    // registry and the scenario globals are cleared last for the next test.
    room->Leave();
    room.reset();
    g_RoomRegistry.clear();
    g_scenarioState = g_scenarioStep = g_scenarioRole = 0;
}
