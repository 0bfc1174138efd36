// The online briefing room driven headless: its room numbers and field, the officer and the
// marks, join questions by the answer setting, recognition, eject, the officer's rights,
// the map mode, the mission's transfer in whole lines (a 250-character line, 64 groups) and
// its reception through the mission reader, the terrain check, dismissal, the map's New
// Waypoint limit, the Waypoint Properties dialog, and every handler fed damaged messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/system.h"
#include "frontend/pref_dialogs.h"
#include "missions/mission.h"
#include "online/briefing_mission.h"
#include "online/briefing_room.h"
#include "online/tests/online_fixture.h"
#include "online/waypoint_briefing.h"
#include "platform/base/files.h"
#include "world/theater.h"

using namespace onlinetest;

namespace {

// The base's room pointer owns the room and brief is a typed view of it. The player items are
// owned here, while the base's rows hold bare pointers to them, so the rows must be emptied before
// the items go.
struct BriefingFixture : OnlineFixture {
    CBriefingRoom* brief = nullptr;
    FakeScreen screen;
    std::vector<std::unique_ptr<CPlayerItem>> items;

    void SetUp() override {
        OnlineFixture::SetUp();
        RegisterMissionStrings();
        // Cleared before the room is made and again in TearDown, so that no test sees rooms
        // registered by another.
        g_RoomRegistry.clear();
        room = std::make_unique<CBriefingRoom>();
        brief = static_cast<CBriefingRoom*>(room.get());
        g_pOnlineRoom = room.get();
        g_pOnlineScreen = &screen;
        g_User.SetCountry(1);
        // These two names are those of theater 2, the one SampleMission writes, so a sample passes
        // the terrain check unless a test changes one side.
        g_LoadedTerrainName = "terhteur.btf";
        g_LoadedObjectDataName = "terhteur.odt";
        // Me (1, "ME1"), Anna (2) and Bert (3), all of country A.
        for (auto [id, cpid] : {std::pair<int16_t, const char*>{1, "ME1"}, {2, "ANN"}, {3, "BRT"}}) {
            // Zeroed first, so that only the id, the country and the call sign carry a value.
            PlayerDirEntry e{};
            e.playerId = id;
            e.country = 'A';
            std::snprintf(e.cpid, sizeof e.cpid, "%s", cpid);
            PDIR_Add(e);
            items.push_back(std::make_unique<CPlayerItem>(id));
            rows.rows.push_back(items.back().get());
        }
        // The field is the two digits before the last one: 10031 gives 03, so field 3.
        ASSERT_TRUE(brief->AcceptRoomNumber(10031));  // field 3
    }
    // The screen and the rows belong to this fixture, so the pointers to them are dropped before
    // its members are destroyed.
    void TearDown() override {
        g_pOnlineScreen = nullptr;
        rows.rows.clear();
        OnlineFixture::TearDown();
        g_RoomRegistry.clear();
        // A room can leave its mission behind, as it does when the user is a member of a group, so
        // the fixture frees it. The core pointer leads into the mission and has to be cleared with
        // it.
        delete g_pMission;
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
        g_LoadedTerrainName.clear();
        g_LoadedObjectDataName.clear();
    }
    // The marks these tests meet are 0 for none, 1 for a raised hand, 2 for recognised and 3 for
    // the officer. The id must be one of the three players in the rows.
    int16_t Mark(int16_t id) { return rows.LookupItem(id)->m_briefingStatus; }
    bool Sent(int cls, int kind) {
        const auto ids = SentIds();
        return std::find(ids.begin(), ids.end(), std::make_pair(cls, kind)) != ids.end();
    }
    // Collects the mission lines of the (4,21) messages in sending order. The flag byte comes
    // before the text and must be read first; a message with the flag set only ends the transfer,
    // so it adds no line.
    std::vector<std::string> SentLines() {
        std::vector<std::string> lines;
        for (const std::string& b : SentBodies()) {
            if (SentId(b) != std::make_pair(4, 21)) continue;
            CHostMessage m;
            m.FromText(b);
            m.SetPosition(2);
            int16_t last = 0;
            m.GetByte(last);
            if (!last) lines.push_back(m.GetLongString());
        }
        return lines;
    }
    // Boxes are counted from the start of the test, so tests take the count before a step and
    // compare it afterwards.
    size_t Boxes() const { return ui.MessageBoxes().size(); }
    std::string LastBox() const { return ui.MessageBoxes().empty() ? "" : ui.MessageBoxes().back().text; }
    // The receiving side of SentLines: one (4,21) message as it would reach this player. The class
    // goes in as 4 + 38 = 42, and the text is put as a long string, the form SentLines reads. A
    // last of 1 ends the transfer.
    void Line(int last, const std::string& line) {
        CHostMessage m;
        m.Begin(1).PutByte(4 + 38).PutByte(21).PutByte(last).PutLongString(line);
        DeliverText(m.Finish());
    }
    // The game's path with its backslash is turned into one that the standard streams and
    // filesystem calls can open.
    std::string Temp(const std::string& name) { return platform::ToHostPath(g_System.GetDir(kDirTemp) + "\\" + name); }
    // Binary mode keeps every CR and LF, so that files can be compared byte for byte.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// A mission of the loaded theater: n groups of country 1 at field 3, the last at field 7,
// and a long description line of 250 characters.
std::unique_ptr<CMission> SampleMission(int groups) {
    auto m = std::make_unique<CMission>();
    // Without encryption the saved file is plain text, which the transfer can split into lines and
    // the tests can search.
    m->SetEncryption(0);
    m->SetOnlineBriefing(1);
    m->SetTitle("Dawn patrol");
    m->SetShortDescription("Over the Channel");
    m->SetLongDescription(std::string(250, 'L'));
    m->GetCore()->theater = 2;
    // Counting starts from zero, so that g is also the index of the group added in each turn.
    m->GetCore()->groupCount = 0;
    for (int g = 0; g < groups; ++g) {
        EXPECT_EQ(m->AddGroup(g), 0);
        // With two groups, group 0 is at field 3 and group 1 at field 7. With a single group that
        // one is also the last, so it is at field 7.
        SetNewBriefingGroupDefaults(m->GetCore(), g, 1, g + 1 == groups ? 7 : 3);
        // Set after the defaults, so that they cannot replace it. A new group starts with no
        // planes.
        m->GetCore()->Plan(g, 0)->planeCount = 1;
        m->SetGroupName(g, "Group " + std::to_string(g));
        // Each group gets a different point, so groups swapped or lost on the way show up when the
        // files are compared.
        EXPECT_TRUE(InsertBriefingWaypoint(m.get(), g, 0, 1000 + g, 2000 + g));
    }
    return m;
}

}  // namespace

TEST(BriefingTransfer, LinesGoWholeAndTheReceivedFileIsTheSentOne) {
    // The text holds what a careless split would lose: a long line, blanks at both ends, an empty
    // line and a closing line break. That last break ends the fifth line and does not begin a
    // sixth.
    const std::string text = "FLAGS: 1\r\n" + std::string(250, 'x') + "\r\n  two blanks  \r\n\r\nlast\r\n";
    const std::vector<std::string> lines = MissionTransferLines(text);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].size(), 250u);
    EXPECT_EQ(lines[2], "  two blanks  ");
    std::string received;
    // Each received line gets its line ending back, so joining the five gives the whole text, the
    // final CR LF included.
    for (const std::string& l : lines) received += ReceivedMissionLine(l);
    EXPECT_EQ(received, text);
}

TEST(BriefingTransfer, TheTheaterIsTheLoadedWorldsAndTheCheckTakesWholeNames) {
    EXPECT_EQ(FindLoadedTheater("terhteur.btf", "terhteur.odt"), 2);
    EXPECT_EQ(FindLoadedTheater("terhtpac.btf", "terhtpac.odt"), 6);
    // The terrain and the object data must belong to the same theater; one name from each is no
    // match.
    EXPECT_EQ(FindLoadedTheater("terhteur.btf", "terhtpac.odt"), -1);
    EXPECT_EQ(FindLoadedTheater("", ""), -1);
    EXPECT_TRUE(MissionTerrainMatches(2, "terhteur.btf", "terhteur.odt"));
    // The name begins like the right one, so comparing only a prefix would let it through.
    EXPECT_FALSE(MissionTerrainMatches(2, "terhteurX.btf", "terhteur.odt"));
    EXPECT_FALSE(MissionTerrainMatches(9, "", ""));
}

TEST_F(BriefingFixture, RoomNumbersAndTheField) {
    // Both ends of the five-digit range are accepted, and the numbers just outside are refused.
    const struct {
        int number;
        bool accepted;
    } cases[] = {{9999, false}, {10000, true}, {99999, true}, {100000, false}};
    for (const auto& c : cases) EXPECT_EQ(brief->AcceptRoomNumber(c.number), c.accepted) << c.number;
    // The two digits before the last: 12345 gives 34.
    EXPECT_EQ(CBriefingRoom::FieldOfRoom(12345), 34);
    // The loop left the room at another number, so it is set again before its field is read.
    ASSERT_TRUE(brief->AcceptRoomNumber(10031));
    EXPECT_EQ(brief->GetFieldNumber(), 3);
}

TEST_F(BriefingFixture, ASecondOfficerClearsTheFirstsMark) {
    brief->Enter();
    // (4,5) names the officer by player number. Here it is Anna and not the user, so the user may
    // not edit the briefing.
    Deliver(Body(4, 5).Num2(2));
    EXPECT_EQ(Mark(2), 3);
    EXPECT_EQ(g_BriefingEditable, 0);
    Deliver(Body(4, 5).Num2(3));
    EXPECT_EQ(Mark(2), 0);
    EXPECT_EQ(Mark(3), 3);
    // The palette is for an officer only, and so far the user has not been one.
    EXPECT_FALSE(brief->Palette().GetSafeHwnd());
    // (4,25) passes command without marks, palette or edit flag.
    ui.AnswerMessageBox(IDOK);
    // The message raises a box, so its answer is scripted before the delivery. The box names the
    // officer of the moment before, Bert, whom the second (4,5) had put in command.
    Deliver(Body(4, 25).Num2(1));
    EXPECT_EQ(brief->Officer(), 1);
    EXPECT_EQ(Mark(1), 0);
    EXPECT_EQ(g_BriefingEditable, 0);
    EXPECT_NE(LastBox().find("BRT has had a heart attack. ME1 is now in command."), std::string::npos);
    brief->Leave();
    // The user is in no group: the mission goes with the room.
    EXPECT_EQ(g_pMission, nullptr);
}

TEST_F(BriefingFixture, BecomingOfficerClosedInMapModeSendsNeitherFlag) {
    brief->Enter();
    // Cleared after entering, so that only what taking command sends is looked at.
    link->sent.clear();
    Deliver(Body(4, 5).Num2(1));
    EXPECT_TRUE(brief->IsOfficer());
    EXPECT_FALSE(Sent(4, 11));
    EXPECT_FALSE(Sent(4, 15));
    EXPECT_EQ(g_BriefingEditable, 1);
    // The officer gets the palette and one default group of the room's field.
    EXPECT_TRUE(brief->Palette().GetSafeHwnd());
    ASSERT_NE(g_pMission, nullptr);
    ASSERT_EQ(g_pMission->GetCore()->groupCount, 1);
    EXPECT_EQ(g_pMission->GetCore()->Plan(0, 0)->baseAirfield, 3);
    // The button is pressed while the officer's mission has not been sent. Sending it takes the
    // button back to enabled, as the transfer test shows.
    EXPECT_EQ(brief->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission), CBriefingRoom::kButtonPressed);
    brief->Leave();
}

// The officer's first group, in either arena's world: of his country, no planes yet, type 2
// with half fuel, from and back to the briefing's field, in the theater of the loaded world.
TEST_F(BriefingFixture, TheFirstGroupsDefaultsInEachArena) {
    // The last columns follow from the first ones: room 10142 has field 14, and the Pacific names
    // belong to theater 6.
    const struct {
        const char* world;
        int32_t country, room, field, theater;
    } arenas[] = {{"terhteur", 1, 10031, 3, 2}, {"terhtpac", 2, 10142, 14, 6}};
    for (const auto& a : arenas) {
        SCOPED_TRACE(a.world);
        // The names are set before the officer is named, because his first mission takes its
        // theater from them.
        g_LoadedTerrainName = std::string(a.world) + ".btf";
        g_LoadedObjectDataName = std::string(a.world) + ".odt";
        g_User.SetCountry(a.country);
        ASSERT_TRUE(brief->AcceptRoomNumber(a.room));
        brief->Enter();
        Deliver(Body(4, 5).Num2(1));
        ASSERT_NE(g_pMission, nullptr);
        const MissionCore* core = g_pMission->GetCore();
        ASSERT_EQ(core->groupCount, 1);
        EXPECT_EQ(core->theater, a.theater);
        EXPECT_EQ(core->groups[0].side, a.country);
        const GroupPlan* plan = core->Plan(0, 0);
        EXPECT_EQ(plan->planeCount, 0);
        EXPECT_EQ(plan->planeType, 2);
        EXPECT_EQ(plan->fuel, 50);
        EXPECT_EQ(plan->baseAirfield, a.field);
        EXPECT_EQ(plan->recoveryAirfield, a.field);
        // The user is in no group, so leaving deletes the mission and the next arena starts
        // without one.
        brief->Leave();
    }
}

// The ejected player is the one told; the officer's own number tells nobody.
TEST_F(BriefingFixture, EjectTellsTheEjectedPlayerOnly) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    const size_t before = Boxes();
    // Neither the officer's number nor another player's concerns this user, so no box may come up
    // until his own number, 1, arrives.
    Deliver(Body(4, 9).Num2(2));
    Deliver(Body(4, 9).Num2(3));
    EXPECT_EQ(Boxes(), before);
    Deliver(Body(4, 9).Num2(1));
    ASSERT_EQ(Boxes(), before + 1);
    EXPECT_EQ(LastBox(), "You have been ejected from the briefing!");
    brief->Leave();
}

TEST_F(BriefingFixture, JoinRequestsFollowTheAnswerSetting) {
    brief->Enter();
    // The user must be the officer, for it is he who answers the requests.
    Deliver(Body(4, 5).Num2(1));
    // Puts Bert into the first seat of group 0. The group starts with no planes, so the plane for
    // that seat is counted in as well.
    g_pMission->SetCallSign(0, 0, 0, "BRT");
    g_pMission->GetCore()->Plan(0, 0)->planeCount = 1;
    // Kind 7 accepts and kind 8 refuses. Every request carries player number 2, so in the last
    // case it is the name BRT, not the number, that makes the sender a member and overrides No to
    // All.
    const struct {
        UINT setting;
        int answer;  // the scripted message box answer, 0: no box
        const char* name;
        int kind;
    } cases[] = {{CBriefingRoom::kCmdYesToAll, 0, "ANN", 7}, {CBriefingRoom::kCmdNoToAll, 0, "ANN", 8},
                 {CBriefingRoom::kCmdAlwaysAsk, IDYES, "ANN", 7}, {CBriefingRoom::kCmdAlwaysAsk, IDNO, "ANN", 8},
                 // A member of a group is accepted whatever the setting.
                 {CBriefingRoom::kCmdNoToAll, 0, "BRT", 7}};
    for (const auto& c : cases) {
        brief->OnCmdMsg(c.setting);
        link->sent.clear();
        const size_t before = Boxes();
        // An answer is scripted only where a box is due, so that none is left over for a later
        // case.
        if (c.answer) ui.AnswerMessageBox(c.answer);
        Deliver(Body(4, 6).Num2(2).Str(c.name));
        EXPECT_EQ(Boxes(), before + (c.answer ? 1 : 0)) << c.setting;
        EXPECT_EQ(SentNum2(4, c.kind), 2) << c.setting << " " << c.name;
        // One reply and nothing else, even where a box was shown first.
        EXPECT_EQ(SentIds().size(), 1u);
    }
    EXPECT_EQ(brief->AskSetting(), static_cast<int>(CBriefingRoom::kCmdNoToAll));
    brief->Leave();
}

TEST_F(BriefingFixture, RecognisingTheRecognisedPlayerWithdrawsIt) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    // The command acts on the player selected in the rows, so the selection is set first. It stays
    // the same for the second press.
    rows.selected = {2};
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdRecognize);
    EXPECT_EQ(SentNum2(4, 14), 2);
    EXPECT_EQ(Mark(2), 2);
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdRecognize);
    // The second press on the same player undoes the first. It sends (4,13), the message that also
    // lowers a hand, and no second (4,14).
    EXPECT_EQ(SentNum2(4, 13), 2);
    EXPECT_FALSE(Sent(4, 14));
    EXPECT_EQ(brief->Recognized(), -1);
    EXPECT_EQ(Mark(2), 0);
    brief->Leave();
}

TEST_F(BriefingFixture, OnlyTheOfficerCommandsAndTheOfficerRaisesNoHand) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    // With Bert selected, the commands that need a player have one, so the silence below comes
    // from the user's lack of command and not from a missing selection.
    rows.selected = {3};
    link->sent.clear();
    for (UINT id : {CBriefingRoom::kCmdToggleLights, CBriefingRoom::kCmdRecognize, CBriefingRoom::kCmdTransfer,
                    CBriefingRoom::kCmdEject, CBriefingRoom::kCmdOpenClosed, CBriefingRoom::kCmdDismiss,
                    CBriefingRoom::kCmdUpdateMission})
        brief->OnCmdMsg(id);
    EXPECT_TRUE(SentIds().empty());
    // A player's hand goes up and down.
    brief->OnCmdMsg(CBriefingRoom::kCmdHand);
    // Raising the hand sends (4,12). The second press sends (4,13) with the user's own number and
    // clears his mark.
    EXPECT_TRUE(Sent(4, 12));
    EXPECT_EQ(Mark(1), 1);
    brief->OnCmdMsg(CBriefingRoom::kCmdHand);
    EXPECT_EQ(SentNum2(4, 13), 1);
    EXPECT_EQ(Mark(1), 0);
    Deliver(Body(4, 5).Num2(1));
    // Cleared once he is the officer, so that nothing sent before or by the change counts against
    // the hand.
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdHand);
    EXPECT_TRUE(SentIds().empty());
    brief->Leave();
}

TEST_F(BriefingFixture, MapModeAndLights) {
    g_User.SetTooltipsEnabled(1);
    g_User.SetTooltipsAlways(1);
    brief->Enter();
    // No officer has been named, so these host messages are followed without one.
    Deliver(Body(4, 15).Byte(1));
    EXPECT_EQ(brief->IsMapMode(), 1);
    EXPECT_TRUE(screen.picture);
    Deliver(Body(4, 15).Byte(0));
    EXPECT_EQ(brief->IsMapMode(), 0);
    Deliver(Body(4, 20).Byte(0));
    EXPECT_EQ(brief->LightsOn(), 0);
    // The argument is the state of the lights asked about: with the lights out the notice answers
    // to false and not to true, and once they are on it answers to true.
    EXPECT_TRUE(brief->LightsNoticeShown(false));
    EXPECT_FALSE(brief->LightsNoticeShown(true));
    Deliver(Body(4, 20).Byte(1));
    EXPECT_TRUE(brief->LightsNoticeShown(true));
    brief->Leave();
}

// The officer's mission of 64 groups with a 250-character line goes in whole lines, and a
// player's mission read from them is the officer's.
TEST_F(BriefingFixture, TheMissionArrivesWholeThroughTheReader) {
    const std::unique_ptr<CMission> sent = SampleMission(64);
    const std::string original = Temp("original.msn");
    ASSERT_EQ(sent->Save(original, 1), 0);
    const std::string file = ReadFile(original);
    // Makes sure the long line stands unbroken in the file; otherwise the comparison below would
    // say nothing about long lines.
    ASSERT_NE(file.find(std::string(250, 'L')), std::string::npos);

    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    // The mission made on taking command is replaced by the sample. The global is a bare owning
    // pointer, so the old mission is deleted first, and the core pointer must be moved to the new
    // one.
    delete g_pMission;
    g_pMission = SampleMission(64).release();
    g_pMissionCore = g_pMission->GetCore();
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdUpdateMission);
    const std::vector<std::string> lines = SentLines();
    std::string joined;
    for (const std::string& l : lines) joined += ReceivedMissionLine(l);
    // The sizes are compared first, so that a failure gives two numbers. The full comparison is a
    // plain condition, which keeps the whole file out of the report.
    EXPECT_EQ(joined.size(), file.size());
    EXPECT_TRUE(joined == file);
    EXPECT_EQ(brief->Palette().GetToolBar().GetState(CBriefingRoom::kCmdUpdateMission), CBriefingRoom::kButtonEnabled);
    EXPECT_FALSE(std::filesystem::exists(Temp("online.msn")));

    // Anna is the officer now: the lines come to me.
    Deliver(Body(4, 5).Num2(2));
    // Each line is added to online.msn as it arrives. Before the end flag the file already equals
    // the officer's, and the flag then has it read and removed.
    for (const std::string& l : lines) Line(0, l);
    ASSERT_TRUE(std::filesystem::exists(Temp("online.msn")));
    EXPECT_TRUE(ReadFile(Temp("online.msn")) == file);
    Line(1, "");
    EXPECT_FALSE(std::filesystem::exists(Temp("online.msn")));
    ASSERT_NE(g_pMission, nullptr);
    // A player who is not the officer may look at the mission but not change it, so no map tool is
    // active either.
    EXPECT_TRUE(g_pMission->IsReadOnly());
    EXPECT_EQ(brief->MapTool(), kMapToolNone);
    ASSERT_EQ(g_pMission->GetCore()->groupCount, 64);
    // The reader ends the description line with a line break, so 250 letters plus one make the 251
    // characters compared.
    EXPECT_EQ(g_pMission->GetLongDescription().substr(0, 251), std::string(250, 'L') + "\n");
    // What the reader made of it is what it makes of the officer's own file.
    CMission expected;
    expected.SetEncryption(0);
    // The officer's file is loaded and saved once more, so both sides have been through the
    // reader. Comparing with the file itself would also count what the reader changes, such as
    // that line break.
    ASSERT_EQ(expected.Load(original, 1), 0);
    ASSERT_EQ(expected.Save(Temp("expected.msn"), 1), 0);
    // The received mission is read-only, and this is lifted for the save.
    g_pMission->SetReadOnly(0);
    ASSERT_EQ(g_pMission->Save(Temp("again.msn"), 1), 0);
    EXPECT_TRUE(ReadFile(Temp("again.msn")) == ReadFile(Temp("expected.msn")));
    brief->Leave();
}

TEST_F(BriefingFixture, OnlyTheOfficersLinesAndMembershipsAreTaken) {
    brief->Enter();
    // No officer yet: nothing is written.
    Line(0, "FLAGS: 1");
    EXPECT_FALSE(std::filesystem::exists(Temp("online.msn")));
    Deliver(Body(4, 5).Num2(1));
    const size_t before = Boxes();
    Line(0, "FLAGS: 1");
    Line(1, "");
    // An end flag without a file would raise the message that the mission could not be saved. No
    // box therefore means that the officer ignored both the line and the end.
    EXPECT_EQ(Boxes(), before);
    ASSERT_EQ(g_pMission->GetCore()->groupCount, 1);
    // The user is the officer here, so a membership from outside is not taken.
    Deliver(Body(4, 26).Byte(0).Str("ANN"));
    EXPECT_EQ(brief->FindPlayerGroup("ANN"), -1);
    // From the officer a membership is taken once.
    Deliver(Body(4, 5).Num2(2));
    // The first message puts Anna into group 0 and raises its planes from 0 to 1; the repeat must
    // leave it at 1. Group 9 does not exist, so Bert is placed nowhere.
    Deliver(Body(4, 26).Byte(0).Str("ANN"));
    Deliver(Body(4, 26).Byte(0).Str("ANN"));
    Deliver(Body(4, 26).Byte(9).Str("BRT"));
    EXPECT_EQ(brief->FindPlayerGroup("ANN"), 0);
    EXPECT_EQ(g_pMission->GetCore()->Plan(0, 0)->planeCount, 1);
    EXPECT_EQ(brief->FindPlayerGroup("BRT"), -1);
    brief->Leave();
}

TEST_F(BriefingFixture, AMalformedOrForeignMissionIsRefusedWithAMessage) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    // A file the reader gives up on: the seed mission cut inside its groups.
    const std::unique_ptr<CMission> seed = SampleMission(2);
    ASSERT_EQ(seed->Save(Temp("seed.msn"), 1), 0);
    // Keeps everything up to and including the GROUPS: line and none of the groups that should
    // follow it.
    std::vector<std::string> cut;
    for (const std::string& l : MissionTransferLines(ReadFile(Temp("seed.msn")))) {
        cut.push_back(l);
        if (l == "GROUPS:") break;
    }
    const struct {
        std::vector<std::string> lines;
        const char* text;
    } cases[] = {
        {cut, "The mission file could not be loaded from disk.   #"},
        // What the reader takes for a mission of no theater's terrain.
        {{"FLAGS: 268435456", "MISSION: 1 2 3"}, "This mission uses a different terrain (Campaign Europe)"},
        {{"garbage"}, "This mission uses a different terrain"},
        // An end without lines: no file was opened.
        {{}, "The mission could not be temporarily saved to disk."},
    };
    for (const auto& c : cases) {
        for (const std::string& l : c.lines) Line(0, l);
        // Counted after the lines and before the end flag, since it is the end that has the file
        // read and any refusal shown.
        const size_t before = Boxes();
        Line(1, "");
        ASSERT_GT(Boxes(), before);
        // More than one box may follow, so the first one after the end is the one compared.
        EXPECT_NE(ui.MessageBoxes()[before].text.find(c.text), std::string::npos) << "[" << ui.MessageBoxes()[before].text << "]";
        // A refused mission is replaced by a new one with this title, so the room is not left
        // without a mission.
        ASSERT_NE(g_pMission, nullptr);
        EXPECT_EQ(g_pMission->GetMissionTitle(), "Online Mission");
    }
    // A mission of another theater.
    const std::unique_ptr<CMission> foreign = SampleMission(2);
    // Theater 0 while the loaded world is theater 2. The file itself is whole, so only the terrain
    // check can refuse it.
    foreign->GetCore()->theater = 0;
    ASSERT_EQ(foreign->Save(Temp("foreign.msn"), 1), 0);
    for (const std::string& l : MissionTransferLines(ReadFile(Temp("foreign.msn")))) Line(0, l);
    Line(1, "");
    EXPECT_NE(LastBox().find("This mission uses a different terrain (Campaign Europe)"), std::string::npos) << LastBox();
    EXPECT_EQ(g_pMission->GetCore()->groupCount, 0);
    brief->Leave();
}

TEST_F(BriefingFixture, DismissalMovesOnlyAMemberOfAnotherFieldsGroup) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    const std::unique_ptr<CMission> m = SampleMission(2);  // group 0 at field 3, group 1 at 7
    // Puts the user into the group at field 3, which is also the field of room 10031.
    m->SetCallSign(0, 0, 0, "ME1");
    ASSERT_EQ(m->Save(Temp("two.msn"), 1), 0);
    for (const std::string& l : MissionTransferLines(ReadFile(Temp("two.msn")))) Line(0, l);
    Line(1, "");
    ASSERT_EQ(brief->FindPlayerGroup("ME1"), 0);
    link->sent.clear();
    ui.AnswerMessageBox(IDOK);
    Deliver(Body(4, 10));
    EXPECT_EQ(LastBox(), "Dismissed!");
    // (3,2) asks for another room. The group flies from this room's own field, so there is nowhere
    // to move to.
    EXPECT_FALSE(Sent(3, 2));
    EXPECT_EQ(g_pMission->GetCore()->playerGroup, 0);
    // In group 1, of field 7: the ready room of field 7 is asked for.
    g_pMission->SetCallSign(0, 0, 0, "XX");
    // The first seat of group 0 was renamed just before, so the user is now found in group 1
    // alone.
    g_pMission->SetCallSign(1, 0, 0, "ME1");
    link->sent.clear();
    ui.AnswerMessageBox(IDOK);
    Deliver(Body(4, 10));
    ASSERT_TRUE(Sent(3, 2));
    for (const std::string& b : SentBodies())
        if (SentId(b) == std::make_pair(3, 2)) {
            CHostMessage msg;
            msg.FromText(b);
            msg.SetPosition(2);
            // The room asked for is 1000 plus the field, so field 7 gives 1007.
            EXPECT_EQ(msg.GetNumber(3), 1007);
        }
    brief->Leave();
}

// The map opens on the briefing's field, and a member's route ends at his group's
// destination field, both where the world has the field (mission units are flight units).
TEST_F(BriefingFixture, TheMapAndTheLastWaypointStandAtTheWorldsFields) {
    MapWorld world;  // field 2, Manston, at (7, 9) x 0x80000 fine units
    // One mission unit is sixteen fine units: 7 x 0x80000 / 16 = 7 x 0x8000.
    constexpr int32_t kManstonX = 7 * 0x8000, kManstonY = 9 * 0x8000;
    ASSERT_TRUE(brief->AcceptRoomNumber(10021));
    brief->Enter();
    // The map is centred on entering, before any officer or mission exists.
    EXPECT_EQ(brief->Map().centreX(), kManstonX);
    EXPECT_EQ(brief->Map().centreY(), kManstonY);
    Deliver(Body(4, 5).Num2(2));
    const std::unique_ptr<CMission> m = SampleMission(1);
    // The only group of this sample is at field 7, so it is given the defaults again for field 2.
    // That also resets its planes, and they are set once more below.
    SetNewBriefingGroupDefaults(m->GetCore(), 0, 1, 2);
    m->GetCore()->Plan(0, 0)->planeCount = 1;
    m->SetCallSign(0, 0, 0, "ME1");
    ASSERT_EQ(m->Save(Temp("manston.msn"), 1), 0);
    for (const std::string& l : MissionTransferLines(ReadFile(Temp("manston.msn")))) Line(0, l);
    Line(1, "");
    ASSERT_EQ(brief->FindPlayerGroup("ME1"), 0);
    ui.AnswerMessageBox(IDOK);
    Deliver(Body(4, 10));
    // Taken only now, because receiving a mission replaces the object behind g_pMission.
    const GroupPlan* plan = g_pMission->GetCore()->Plan(0, 0);
    ASSERT_GE(plan->waypointCount, 2);
    // The last waypoint must be at Manston and not at (1000, 2000), the point SampleMission
    // inserted.
    const MissionWaypoint& last = plan->waypoints[static_cast<size_t>(plan->waypointCount - 1)];
    EXPECT_EQ(last.x, kManstonX);
    EXPECT_EQ(last.y, kManstonY);
    brief->Leave();
}

TEST_F(BriefingFixture, OutsideAScenarioTheLastGroupHoldingTheUserIsHis) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    const std::unique_ptr<CMission> m = SampleMission(4);
    // The user sits in groups 1 and 3, so taking the first match would give 1 where 3 is expected.
    m->SetCallSign(1, 0, 0, "ME1");
    m->SetCallSign(3, 0, 0, "ME1");
    ASSERT_EQ(m->Save(Temp("four.msn"), 1), 0);
    for (const std::string& l : MissionTransferLines(ReadFile(Temp("four.msn")))) Line(0, l);
    Line(1, "");
    EXPECT_EQ(g_pMission->GetCore()->playerGroup, 3);
    EXPECT_EQ(g_pMission->GetCore()->shownGroup, 3);
    // Every code of the map pane marks the mission changed.
    EXPECT_EQ(brief->OnMapNotify(kMapNoticeSelected, 0), 1);
    brief->Leave();
    // A member keeps the mission for the flight.
    EXPECT_NE(g_pMission, nullptr);
}

TEST_F(BriefingFixture, NewWaypointStopsAtSixteenAndTheDialogOpensFromTheRoom) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    brief->OnCmdMsg(CBriefingRoom::kCmdNewWaypoint);
    // The command only picks the tool. The waypoints come with the map's insert notices, which
    // carry two numbers packed in 16-bit halves.
    EXPECT_EQ(brief->MapTool(), kMapToolInsert);
    const GroupPlan* plan = g_pMission->GetCore()->Plan(0, 0);
    // Twenty notices against a limit of sixteen. Those past the limit add nothing but are still
    // answered with 1.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(brief->OnMapNotify(kMapNoticeInsert, (100u << 16) | 50u), 1);
    EXPECT_EQ(plan->waypointCount, kBriefingMaxWaypoints);
    // Waypoint Properties for the shown group, editable for the officer.
    bool opened = false;
    ui.OnNextModal([&](CWnd& w) {
        // The cast proves which dialog opened. A failed assertion here leaves only the handler, so
        // opened stays false and the check after the command fails as well.
        auto* dlg = dynamic_cast<CWaypointDlg*>(&w);
        ASSERT_NE(dlg, nullptr);
        opened = dlg->m_bEditable == 1 && dlg->m_nGroup == 0;
        ui.PressEscape(*dlg);
    });
    brief->OnCmdMsg(CBriefingRoom::kCmdWaypointProperties);
    EXPECT_TRUE(opened);
    brief->Leave();
}

TEST_F(BriefingFixture, DamagedMessagesNeverFaultTheRoom) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    CHostMessage line;
    // A mission line of full length, built by hand like those of the Line helper, so that long
    // strings are damaged too.
    line.Begin(1).PutByte(4 + 38).PutByte(21).PutByte(0).PutLongString(std::string(250, 'M'));
    const std::vector<std::string> samples = {
        Body(4, 5).Num2(3).Text(),  Body(4, 6).Num2(3).Str("BRT").Text(), Body(4, 9).Num2(1).Text(),
        Body(4, 10).Text(),          Body(4, 12).Num2(3).Text(),           Body(4, 13).Num2(3).Text(),
        Body(4, 14).Num2(3).Text(),  Body(4, 15).Byte(0).Text(),           Body(4, 20).Byte(0).Text(),
        std::string(line.Finish()),  Body(4, 21).Byte(1).Num2(0).Text(),   Body(4, 25).Num2(2).Text(),
        Body(4, 26).Byte(0).Str("ANN").Text(), Body(0, 3).Num2(3).Text(), Body(0, 4).Byte(2).Text(),
        Body(2, 0).Text(),
    };
    // Nothing is expected of the room's state afterwards; the test passes if the room gets through
    // the messages and can still be left.
    FuzzDeliver(*this, samples, 8, 63);
    brief->Leave();
}

namespace {
// The lines of a mission file with one to five of them cut, changed, dropped or grown.
std::vector<std::string> MutatedLines(std::vector<std::string> lines, std::mt19937& rng) {
    // The bound is drawn anew in every turn. It is at least 1 and at most 5, so the first edit
    // always happens and a sixth never does.
    for (int e = 0; e < 1 + static_cast<int>(rng() % 5); ++e) {
        // The reference may no longer be good once a line has been erased, so no case uses it
        // after that.
        std::string& l = lines[rng() % lines.size()];
        switch (rng() % 4) {
            case 0: l.resize(rng() % (l.size() + 1)); break;
            // 32 plus 0 to 94 gives the printable characters 32 to 126, so no edit brings a line
            // break into a line.
            case 1: if (!l.empty()) l[rng() % l.size()] = static_cast<char>(32 + rng() % 95); break;
            case 2: lines.erase(lines.begin() + static_cast<long>(rng() % lines.size())); break;
            default: l.insert(rng() % (l.size() + 1), 1, static_cast<char>(32 + rng() % 95)); break;
        }
        // The next turn takes a remainder by the number of lines, which must not be zero.
        if (lines.empty()) lines.push_back("");
    }
    return lines;
}
}  // namespace

// Random mission texts sent as lines never fault the reader and always leave a mission.
TEST_F(BriefingFixture, FuzzedReceivedMissionsAreReadOrRefused) {
    const std::unique_ptr<CMission> m = SampleMission(3);
    ASSERT_EQ(m->Save(Temp("seed.msn"), 1), 0);
    const std::vector<std::string> base = MissionTransferLines(ReadFile(Temp("seed.msn")));
    brief->Enter();
    Deliver(Body(4, 5).Num2(2));
    // A fixed seed, so that a failing round comes up again in the next run.
    std::mt19937 rng(141);
    for (int round = 0; round < 60; ++round) {
        // The lines are passed by value, so each round damages a fresh copy of the good mission
        // and damage does not pile up.
        const std::vector<std::string> lines = MutatedLines(base, rng);
        // How many boxes a damaged mission raises varies, so several answers are scripted before
        // its lines go out.
        for (int n = 0; n < 3; ++n) ui.AnswerMessageBox(IDOK);
        for (const std::string& l : lines) Line(0, l);
        Line(1, "");
        ASSERT_NE(g_pMission, nullptr);
    }
    brief->Leave();
}

// In a committed scenario, officer or member, pilot or gunner: damaged messages, damaged
// missions placing the user in his field's group, and the orders stepped through each.
TEST_F(BriefingFixture, ACommittedScenariosRoomAndOrdersSurviveDamagedMessagesAndMissions) {
    const std::unique_ptr<CMission> m = SampleMission(3);
    ASSERT_EQ(m->Save(Temp("seed.msn"), 1), 0);
    const std::vector<std::string> base = MissionTransferLines(ReadFile(Temp("seed.msn")));
    const std::vector<std::string> samples = {
        Body(4, 5).Num2(1).Text(), Body(4, 6).Num2(3).Str("BRT").Text(), Body(4, 10).Text(),
        Body(4, 26).Byte(0).Str("ME1").Text(), Body(4, 26).Byte(2).Str("BRT").Text(), Body(0, 3).Num2(46).Text(),
        Body(0, 4).Byte(4).Text(), Body(16, 5).Str("602 Squadron").Byte(3).Byte(1).Num2(12).Text(),
    };
    // State 2 is the committed scenario. It is a global, like the role, so both are set back to 0
    // at the end for the tests that follow.
    g_scenarioState = 2;
    std::mt19937 rng(1440);
    // Officer 1 is the user himself and 2 is Anna; role 3 is the gunner. The trace number joins
    // the two, so 23 means Anna in command and the user a gunner.
    for (const int16_t officer : {1, 2}) {
        for (const int32_t role : {1, 3}) {
            SCOPED_TRACE(officer * 10 + role);
            g_scenarioRole = role;
            brief->Enter();
            Deliver(Body(4, 5).Num2(officer));
            for (int round = 0; round < 12; ++round) {
                for (int n = 0; n < 3; ++n) ui.AnswerMessageBox(IDOK);
                // The first round sends the mission undamaged, so each combination also meets a
                // whole one.
                const std::vector<std::string> lines = round == 0 ? base : MutatedLines(base, rng);
                for (const std::string& l : lines) Line(0, l);
                Line(1, "");
                ASSERT_NE(g_pMission, nullptr);
                CWaypointBriefingWnd& orders = OpenWaypointBriefing(false);
                // Ten steps forward and then ten back, so stepping is tried in both directions on
                // whatever route the mission left.
                for (int step = 0; step < 20; ++step) orders.StepWaypoint(step < 10 ? 1 : -1);
            }
            FuzzDeliver(*this, samples, 4, 1441 + officer);
            CloseWaypointBriefing();
            brief->Leave();
        }
    }
    g_scenarioState = 0;
    g_scenarioRole = 0;
}

TEST_F(BriefingFixture, AScenariosMissionOpensTheWaypointBriefingOnceForAllButAGunner) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    delete g_pMission;
    g_pMission = SampleMission(2).release();
    g_pMissionCore = g_pMission->GetCore();
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdUpdateMission);
    const std::vector<std::string> lines = SentLines();
    ASSERT_FALSE(lines.empty());
    // Command goes to Anna, so that the user is now on the receiving side of the lines he sent
    // himself.
    Deliver(Body(4, 5).Num2(2));
    const auto shown = [] { return WaypointBriefingWindow() && WaypointBriefingWindow()->IsWindow(); };
    // role, then whether the first and the second mission open it
    const struct {
        // A pilot gets the orders with the first mission of his stay and not again with the
        // second. A gunner gets them with neither.
        int32_t role;
        bool first, second;
    } cases[] = {{1, true, false}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // The orders open once per stay, so each case leaves and enters again to start afresh.
        brief->Leave();
        brief->Enter();
        Deliver(Body(4, 5).Num2(2));
        g_scenarioState = 2;
        g_scenarioRole = c.role;
        for (const bool expected : {c.first, c.second}) {
            // Closed before each mission, so that an open window can only come from the one just
            // sent.
            CloseWaypointBriefing();
            for (const std::string& l : lines) Line(0, l);
            Line(1, "");
            EXPECT_EQ(shown(), expected);
        }
    }
    g_scenarioState = 0;
    g_scenarioRole = 0;
    brief->Leave();
}


TEST_F(BriefingFixture, TheOrdersPassTheAltKeyToTheRoomAndOpenTheFrontEndsMenu) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    CWaypointBriefingWnd& orders = OpenWaypointBriefing(true);
    ASSERT_TRUE(orders.IsWindow());
    // Alt over the orders: every label shows, and goes with it.
    const int updates = orders.TipUpdates();
    g_bShowAllLabels = 0;
    // The key goes to the orders window and not to the room, so the label flag changes only if the
    // window passes it on.
    orders.SendMessage(WM_SYSKEYDOWN, VK_MENU, 0);
    EXPECT_EQ(g_bShowAllLabels, 1);
    // The flag alone would not show on the window; its labels must have been brought up to date as
    // well.
    EXPECT_GT(orders.TipUpdates(), updates);
    orders.SendMessage(WM_SYSKEYUP, VK_MENU, 0);
    EXPECT_EQ(g_bShowAllLabels, 0);
    // A right click on the text: the front end's menu alone, its choice going on to the view.
    ui.AnswerMenu(0);
    const size_t menus = ui.MenusShown().size();
    ui.Mouse(orders.View(), WM_RBUTTONDOWN, 40, 40);
    // Messages still waiting are handled before the menus are counted, since the menu may come
    // from one of them.
    ui.Pump();
    ASSERT_EQ(ui.MenusShown().size(), menus + 1);
    const CMenu& menu = ui.MenusShown().back();
    ASSERT_GT(menu.GetMenuItemCount(), 0);
    EXPECT_EQ(menu.Items()[0].text, "Setup...");
    for (const auto& item : menu.Items()) EXPECT_NE(item.text, "Reset Column Widths");
    CloseWaypointBriefing();
    brief->Leave();
}

TEST_F(BriefingFixture, ACommittedScenariosOfficerTakesTheHostsMissionAndIsPlacedInHisFieldsGroup) {
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    delete g_pMission;
    g_pMission = SampleMission(2).release();  // group 0 at this room's field 3, group 1 at 7
    g_pMissionCore = g_pMission->GetCore();
    link->sent.clear();
    brief->OnCmdMsg(CBriefingRoom::kCmdUpdateMission);
    const std::vector<std::string> lines = SentLines();
    ASSERT_FALSE(lines.empty());
    // The user is in no group, so the mission he built goes with the room. What is found later
    // must come from the lines.
    brief->Leave();
    // The briefing of a committed scenario: the host hands its officer the scenario's mission.
    g_scenarioState = 2;
    g_scenarioRole = 1;
    // Closes any orders left open, so that the window found at the end was opened by this mission.
    CloseWaypointBriefing();
    brief->Enter();
    Deliver(Body(4, 5).Num2(1));
    ASSERT_TRUE(brief->IsOfficer());
    link->sent.clear();
    // Outside a scenario an officer ignores such lines. In a committed one they bring him the
    // mission from the host, so here they must be taken.
    for (const std::string& l : lines) Line(0, l);
    Line(1, "");
    ASSERT_NE(g_pMission, nullptr);
    EXPECT_EQ(g_pMission->GetCore()->groupCount, 2);
    // The sample names no pilots. He is put into group 0 because it is at field 3, the field of
    // this room, while group 1 is at field 7.
    EXPECT_EQ(brief->FindPlayerGroup("ME1"), 0);
    EXPECT_EQ(g_pMission->GetCore()->playerGroup, 0);
    EXPECT_FALSE(Sent(4, 26));  // the officer's own place is his to take, not to tell
    EXPECT_TRUE(WaypointBriefingWindow() && WaypointBriefingWindow()->IsWindow());
    // A member the host relays is taken too.
    Deliver(Body(4, 26).Byte(0).Str("ANN"));
    EXPECT_EQ(brief->FindPlayerGroup("ANN"), 0);
    CloseWaypointBriefing();
    g_scenarioState = 0;
    g_scenarioRole = 0;
    brief->Leave();
}
