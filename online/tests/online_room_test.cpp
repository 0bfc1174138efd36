// The online room base without a display: dispatch, error replies, the chat line, the
// common handlers and the crew notices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/game_clock.h"
#include "online/host_reader.h"
#include "gamesound/sound_entries.h"
#include "online/tests/online_fixture.h"
#include "sim/model/player_slots.h"

using namespace onlinetest;

namespace {

// The handlers below are plain functions without captures, so they report through these globals,
// and a test has to reset the counter itself.
int32_t g_seenPosition = -1;
int32_t g_seenCalls = 0;
void SeePosition(CHostMessage m) {
    g_seenPosition = m.GetPosition();
    ++g_seenCalls;
}
// Adds 100 where SeePosition adds 1, so the total tells who ran: 1 for the last registration
// alone, 100 for the first alone, 101 for both.
void CountOnly(CHostMessage) { g_seenCalls += 100; }

TEST_F(OnlineFixture, HandlerGetsTheMessageAfterItsIdAndTheLastRegistrationWins) {
    g_seenCalls = 0;
    room->RegisterHandler(CHostMsgId(13, 1), CountOnly);
    room->RegisterHandler(CHostMsgId(13, 1), SeePosition);
    Deliver(Body(13, 1).Byte(0));
    EXPECT_EQ(g_seenCalls, 1);
    // The two id characters are already behind the read position, so a handler starts with its
    // first field.
    EXPECT_EQ(g_seenPosition, 2);
    // The key is class times 256 plus kind: 13 * 256 + 1 = 3329 and 23 * 256 + 2 = 5890.
    EXPECT_EQ(HostMapKey(CHostMsgId(13, 1)), 3329);
    EXPECT_EQ(HostMapKey(CHostMsgId(23, 2)), 5890);
}

// A reply carries error class and kind, then class and kind of the message it answers. The error
// part picks the text and whether it goes to the room or to a message box, never both in these
// cases. A pair without a registered text, here (40,1), falls back to a line that quotes the four
// numbers.
TEST_F(OnlineFixture, ErrorRepliesShowTheirRegisteredPresentation) {
    struct Case {
        int ec, ek, ac, ak;
        const char* text;  // expected room text, or null for a message box
        const char* box;
    };
    const Case cases[] = {
        {23, 2, 3, 2, "\r\nInvalid Room", nullptr},
        {23, 7, 2, 13, nullptr, "Invalid Front End - please download a new version "},
        {40, 1, 3, 2, "\r\nUnknown host error (40, 1, 3, 2)", nullptr},
        {29, 4, 1, 1, nullptr, "Database Error - please call Customer Support"},
    };
    for (const Case& c : cases) {
        ClearRoomText();
        // Boxes pile up over the cases, so each case compares with the count taken before its own
        // delivery.
        const size_t boxes = ui.MessageBoxes().size();
        std::string text = "!";
        // Numbers travel as one character of value plus 33; the first case, 23, 2, 3, 2, becomes
        // 8#$# behind the exclamation mark.
        for (int v : {c.ec, c.ek, c.ac, c.ak}) text += static_cast<char>(v + 33);
        DeliverText(text);
        if (c.text) {
            EXPECT_EQ(RoomText(), c.text);
            EXPECT_EQ(ui.MessageBoxes().size(), boxes);
        } else {
            ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
            EXPECT_EQ(ui.MessageBoxes().back().text, c.box);
            EXPECT_EQ(RoomText(), "");
        }
    }
}

TEST_F(OnlineFixture, ShortAndBrokenMessagesAreDroppedWithoutEffect) {
    // An empty message, an error reply with none or two of its four numbers, and a text block mark
    // with nothing behind it. Each must end quietly, without a half-built line or a box.
    for (const std::string& text : {std::string(), std::string("!"), std::string("!##"), std::string(",")}) {
        ClearRoomText();
        DeliverText(text);
        EXPECT_EQ(RoomText(), "") << text;
    }
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(OnlineFixture, TextBlockShowsEachLineUntilAnEmptyOne) {
    CHostMessage b;
    // A block is a comma, then short strings with a byte of 0 between them, closed by an empty
    // string. PutByte adds 33, so 33 is taken off first to make the comma itself come out. The
    // line feed behind B is dropped, as the room puts its own line break before each line.
    b.Begin(1).PutByte(',' - 33).PutShortString("A").PutByte(0).PutShortString("B\n").PutByte(0).PutShortString("");
    DeliverText(b.Finish());
    EXPECT_EQ(RoomText(), "\r\nA\r\nB");
}

TEST_F(OnlineFixture, FlightLaunchOtherThanKindTwoOnlyMovesItsTextIntoTheHostInput) {
    g_HostInputPtr = g_HostInput;
    std::strcpy(g_HostInput, "rest");
    g_HostInputLength = 4;
    g_offlineSim = 1;
    DeliverText(Body(12, 1).Str("xy").Text());
    // The message's text goes in front of what was waiting, with its length character still on it:
    // 2 + 33 is the number sign, then xy, then rest. That makes 3 + 4 = 7 characters, which is
    // also the new end of the read cursor.
    EXPECT_EQ(std::string(g_HostInput, g_HostInputLength), "#xyrest");
    EXPECT_EQ(g_PktReadCursor.end, 7);
    EXPECT_EQ(g_offlineSim, 0);
    // The input is global, so what this test left in it would be read by the next one.
    g_HostInputLength = 0;
    g_HostInput[0] = 0;
}

// ---------------------------------------------------------------- chat line

TEST_F(OnlineFixture, ChatLineTable) {
    // A command line is class 21 with a length and the typed text, without a kind. For /tune the
    // length character is 5 + 33 = 38, an ampersand.
    auto cmd = [](const std::string& line) {
        return std::string(1, static_cast<char>(21 + 33)) + static_cast<char>(line.size() + 33) + line;
    };
    // Ordinary chat is message (1,1): the class goes out with 22 added on top of the usual 33,
    // then the kind, a recipient count of 0, the length and the text.
    auto chat = [](const std::string& line) {
        return std::string{static_cast<char>(1 + 22 + 33), static_cast<char>(1 + 33), static_cast<char>(33)} +
               static_cast<char>(line.size() + 33) + line;
    };
    const std::string exit{static_cast<char>(9 + 55), static_cast<char>(3 + 33)};
    const std::string fly{static_cast<char>(3 + 55), static_cast<char>(5 + 33)};
    // An empty sent field means that nothing may reach the host. The rows show that commands may
    // be shortened, that a trailing blank is harmless, and that case matters: /e leaves, while
    // /EXIT goes to the host as typed. Words the client does not know also go there, and /me is
    // sent as chat.
    const struct {
        std::string line, sent;
    } cases[] = {
        {"/exit ", exit},           {"/e", exit},          {"/EXIT", cmd("/EXIT")},
        {"/fly", fly},              {"/fl", fly},          {"/d more", cmd("/d more")},
        {"/delay", ""},             {"/de", ""},           {"/va", ""},
        {"/ve", ""},                {"/roster", cmd("/roster")}, {"/tune 3", cmd("/tune 3")},
        {"/tune", cmd("/tune")},    {"", cmd("")},         {"hello", chat("hello")},
        {"/me waves", chat("/me waves")}, {"/unknown", cmd("/unknown")},
    };
    for (const auto& c : cases) {
        link->sent.clear();
        room->ParseChatLine(c.line);
        const auto sent = SentBodies();
        if (c.sent.empty()) {
            EXPECT_TRUE(sent.empty()) << c.line;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.line;
            EXPECT_EQ(sent[0], c.sent) << c.line;
        }
    }
    // The /roster row above set this flag in addition to sending its line.
    EXPECT_TRUE(room->IsRosterRequested());
}

// With scenario state 2 the take-off request is held back at step 1 and sent at step 4. The state
// is put back to 0 at the end because it is global.
TEST_F(OnlineFixture, FlyInAScenarioBeforeItsStepIsNotSent) {
    g_scenarioState = 2;
    g_scenarioStep = 1;
    room->ParseChatLine("/fly");
    EXPECT_TRUE(link->sent.empty());
    g_scenarioStep = 4;
    room->ParseChatLine("/fly");
    EXPECT_EQ(link->sent.size(), 1u);
    g_scenarioState = 0;
}

TEST_F(OnlineFixture, DelayStatisticsGoToTheText) {
    room->ParseChatLine("/de");
    EXPECT_EQ(RoomText(), "\r\ndelay = 0ms trips = 0\r\nhist = 0-0ms");
}

TEST_F(OnlineFixture, PrivateChatRecipientsLastSelectedFirstWithoutSelfAndAtMost85) {
    rows.all = false;
    // Row 1 is the user himself. He is left out and the others go out from last to first, so 5, 1,
    // 7 becomes a count of 2 followed by 7 and 5.
    rows.selected = {5, 1, 7};
    room->ParseChatLine("psst");
    auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    CHostMessage m;
    m.FromText(sent[0]);
    // FromText leaves the id in the message, so the two id characters are skipped by hand before
    // the fields are read.
    m.SetPosition(2);
    HostFieldReader r(m, "test");
    EXPECT_EQ(r.Byte(), 2);
    EXPECT_EQ(r.Num2(), 7);
    EXPECT_EQ(r.Num2(), 5);
    EXPECT_EQ(r.ShortString(), "psst");

    link->sent.clear();
    rows.selected.clear();
    for (int16_t i = 10; i < 100; ++i) rows.selected.push_back(i);  // 90 selected
    room->ParseChatLine("all of you");
    sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    m.FromText(sent[0]);
    m.SetPosition(2);
    HostFieldReader r2(m, "test");
    // Ids 10 to 99 are selected. The first 85 of them, 10 to 94, are kept and written backwards,
    // so 94 leads and 95 to 99 are left out.
    EXPECT_EQ(r2.Byte(), 85);
    EXPECT_EQ(r2.Num2(), 94);  // the 85th selected row comes first

    link->sent.clear();
    // Both ways of having no recipient left: a selection of oneself and an empty selection. The
    // line is shown with a different wording for each, and the host hears of neither.
    rows.selected = {1};
    room->ParseChatLine("me");
    rows.selected.clear();
    room->ParseChatLine("none");
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(RoomText(), "\r\nMe to yourself: me\r\nMe to nobody: none");
}

TEST_F(OnlineFixture, ReceivedChatLines) {
    // Makes player 4 known first, since the chat messages carry just the sender's number.
    Deliver(Body(13, 1).Byte(1).Player(4, 'A', "AB1", "Bob"));
    // A recipient count of 0 means everyone; with a count of 1 the same sender's line is marked
    // private. Sender 9 is not known and appears as two question marks, and /me replaces the usual
    // prefix with a star.
    Deliver(Body(1, 2).Num2(4).Byte(0).Str("hi"));
    Deliver(Body(1, 2).Num2(4).Byte(1).Num2(1).Str("secret"));
    Deliver(Body(1, 2).Num2(9).Byte(0).Str("/me waves"));
    EXPECT_EQ(RoomText(), "\r\nBob to All: hi\r\nBob (private): secret\r\n* ?? waves");
}

// ---------------------------------------------------------------- common handlers

TEST_F(OnlineFixture, SlotCountIsLimited) {
    // The rows fit the received number plus 2, held between 12 and 86: 5 + 2 = 7 is raised to 12,
    // 40 + 2 stays 42, and 90 + 2 = 92 is cut to 86.
    const int cases[][2] = {{5, 12}, {40, 42}, {90, 86}};
    for (const auto& c : cases) {
        Deliver(Body(0, 10).Byte(c[0]));
        EXPECT_EQ(g_PlayerSlotCount, c[1]) << c[0];
    }
}

TEST_F(OnlineFixture, CountryChangeIsShownUnlessCommittedToAScenario) {
    Deliver(Body(0, 0).Byte(2));
    EXPECT_EQ(g_User.GetCountry(), 2);
    EXPECT_EQ(RoomText(), "\r\nYou have defected to country B.");
    ClearRoomText();
    // In scenario state 2 the new country is still stored; just the notice is left out.
    g_scenarioState = 2;
    Deliver(Body(0, 0).Byte(3));
    EXPECT_EQ(g_User.GetCountry(), 3);
    EXPECT_EQ(RoomText(), "");
    g_scenarioState = 0;
}

// One request (13,5) goes out for the two players, since only the one whose country is a question
// mark has to be asked about. Both are stored at once with what is known of them.
TEST_F(OnlineFixture, RoomPlayersWithAnUnknownCountryAreAskedForAndStored) {
    Deliver(Body(13, 1).Byte(2).Player(4, '?', "AB1", "Bob").Player(5, 'B', "CD2", "Cy"));
    const auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(13, 5));
    ASSERT_EQ(g_KnownPlayers.count(4), 1u);
    EXPECT_EQ(g_KnownPlayers[4]->GetHandle(), "Bob");
    EXPECT_EQ(g_KnownPlayers[5]->GetCPID(), "CD2");
}

// The player list keeps plain pointers to items owned by g_KnownPlayers. A second record for the
// same player builds a new item, so the old row must go while its item still exists and a row for
// the new one must take its place.
TEST_F(OnlineFixture, RoomPlayersReplaceAShownRowBeforeTheItemGoes) {
    Deliver(Body(13, 1).Byte(1).Player(4, 'A', "AB1", "Bob"));
    rows.AddItem(g_KnownPlayers[4].get());
    // Under ASan a row removed after its item was deleted reads freed memory.
    Deliver(Body(13, 1).Byte(1).Player(4, 'A', "AB1", "Bobby"));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0], g_KnownPlayers[4].get());
    EXPECT_EQ(rows.lastRemovedCpid, "AB1");
    EXPECT_EQ(g_KnownPlayers[4]->GetHandle(), "Bobby");
}

TEST_F(OnlineFixture, PlayerChangesUpdateKnownPlayersAndTheUsersOwnRecord) {
    Deliver(Body(13, 1).Byte(2).Player(1, 'A', "ME1", "Me").Player(4, 'A', "AB1", "Bob"));
    rows.AddItem(g_KnownPlayers[4].get());
    // Entry 1 is the user, so his id, handle and country (C is 3) also go into g_User. Player 6 is
    // not known, and a change record does not create him. The three changes cause one sort, not
    // three.
    Deliver(Body(13, 2).Byte(3).Player(1, 'C', "ME2", "Ace").Player(4, 'B', "AB1", "Robert").Player(6, 'A', "X", "Y"));
    EXPECT_EQ(g_User.GetPlayerID(), "ME2");
    EXPECT_EQ(g_User.GetHandle(), "Ace");
    EXPECT_EQ(g_User.GetCountry(), 3);
    EXPECT_EQ(g_KnownPlayers[4]->GetHandle(), "Robert");
    EXPECT_EQ(g_KnownPlayers.count(6), 0u);
    EXPECT_EQ(rows.sorts, 1);
    // The record of a single player updates the item and redraws the list, which keeps its order.
    Deliver(Body(13, 4).Player(4, 'B', "AB1", "Rob"));
    EXPECT_EQ(g_KnownPlayers[4]->GetHandle(), "Rob");
    EXPECT_EQ(rows.redraws, 1);
}

TEST_F(OnlineFixture, PlayerEntryAddsANewRowAndAsksForTheRecord) {
    // A player without a row gets one, and his full record is requested because this message
    // carries just a number and a state. The state 1 + 2 + 4 = 7 sets three fields of the row to 1
    // each.
    Deliver(Body(2, 7).Num2(8).Byte(1 | 2 | 4));
    ASSERT_EQ(rows.rows.size(), 1u);
    EXPECT_EQ(rows.rows[0]->GetId(), 8);
    EXPECT_EQ(rows.rows[0]->m_bomberIcon, 1);
    EXPECT_EQ(rows.rows[0]->m_statusBit1, 1);
    EXPECT_EQ(rows.rows[0]->m_crewState, 1);
    const auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(13, 5));
    // Without a state the status stays.
    Deliver(Body(2, 7).Num2(8));
    EXPECT_EQ(rows.rows[0]->m_crewState, 1);
    // A repeated entry for a player already listed redraws the row instead of adding a second one.
    EXPECT_EQ(rows.redraws, 1);
    Deliver(Body(2, 17).Num2(8));
    EXPECT_TRUE(rows.rows.empty());
}

TEST(CrowdMusic, StateByRowCount) {
    // The counts lie around the steps: 1 is still 0, 2 starts state 7, which holds at 5, and 6
    // gives 8. From 10 on the state stays 10, as the row with 40 shows.
    const int cases[][2] = {{0, 0}, {1, 0}, {2, 7}, {5, 7}, {6, 8}, {8, 9}, {10, 10}, {40, 10}};
    for (const auto& c : cases) EXPECT_EQ(CrowdMusicState(c[0]), c[1]) << c[0];
}

TEST_F(OnlineFixture, PingIsAnsweredAndTheVersionKept) {
    Deliver(Body(9, 6));
    const auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(9, 6));
    Deliver(Body(2, 28).Str("host 1.0"));
    EXPECT_EQ(g_User.GetHostVersion(), "host 1.0");
}

TEST_F(OnlineFixture, LagLimitsKeepAll55WordsSoTheReportFlagsAreSet) {
    Body b(0, 7);
    b.Byte(3).Num2(100).Byte(4);
    // With these 51 numbers the record has 1 + 1 + 1 + 51 + 1 = 55 fields. Reading fewer would
    // leave the flags, which come last, unset.
    for (int i = 0; i < 51; ++i) b.Num2(i);
    b.Byte(1);  // the report flags
    Deliver(b);
    EXPECT_EQ(frame.GetLagLimits().SendSingle(), 3);
    EXPECT_EQ(frame.GetLagLimits().ReceiveSingle(), 4);
    EXPECT_EQ(frame.GetLagLimits().Flags(), 1);
    // Short of its flags the record is dropped.
    Body s(0, 7);
    s.Byte(9).Num2(100).Byte(4);
    for (int i = 0; i < 51; ++i) s.Num2(i);
    Deliver(s);
    // The short record began with 9, but the old 3 stays: the limits are taken over as a whole or
    // not at all.
    EXPECT_EQ(frame.GetLagLimits().SendSingle(), 3);
}

TEST_F(OnlineFixture, ScenarioStateTakeoffAndVoiceTime) {
    Deliver(Body(0, 11).Byte(2).Byte(3));
    EXPECT_EQ(g_scenarioState, 2);
    EXPECT_EQ(g_scenarioRole, 3);
    // A new scenario state also puts the step back to 1.
    EXPECT_EQ(g_scenarioStep, 1);
    Deliver(Body(1, 7).Byte(9));
    // The host's number is multiplied by 60: 9 * 60 = 540.
    EXPECT_EQ(g_VoiceTimeLimit, 540);
    g_scenarioState = 0;
}

// ---------------------------------------------------------------- file requests

struct UploadFixture : OnlineFixture {
    std::string missions;
    void SetUp() override {
        OnlineFixture::SetUp();
        // The program folder's data directories, as the program sets them at its start.
        ASSERT_TRUE(g_System.InitDirectories());
        missions = g_System.GetDir(6);
        ASSERT_FALSE(missions.empty());
        // Setting up the directories yields a path; the folder itself still has to be made in the
        // test's box.
        std::filesystem::create_directories(platform::ToHostPath(missions));
    }
    void Write(const std::string& name, const std::string& content) {
        // Binary mode keeps the line ends as given, which the size limit and the trimming of
        // blanks depend on.
        std::ofstream(platform::ToHostPath(missions + "\\" + name), std::ios::binary) << content;
    }
};

TEST_F(UploadFixture, MissionFileSizeLimitIsTheStated2K) {
    // 2047 characters and a line feed are exactly 2048 bytes and pass; one more makes 2049 and is
    // refused before even the start message goes out. The accepted line is cut into pieces: 25 *
    // 79 = 1975 leaves 72 characters for the 26th.
    Write("ok.msn", std::string(2047, 'x') + "\n");
    Write("big.msn", std::string(2048, 'x') + "\n");
    Deliver(Body(16, 9).Str("big.msn"));
    EXPECT_TRUE(link->sent.empty());
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Error uploading file - too large (2K max)");
    Deliver(Body(16, 9).Str("ok.msn"));
    // Start, 26 pieces of at most 79 characters, end.
    EXPECT_EQ(link->sent.size(), 1u + 26u + 1u);
}

TEST_F(UploadFixture, OnePiecePerLineAndTrailingBlanksGo) {
    Write("two.msn", "first  \r\nsecond\n");
    Deliver(Body(16, 9).Str("two.msn"));
    const auto sent = SentBodies();
    // Start, one message for each of the two lines, end; the first line's piece is therefore
    // sent[1].
    ASSERT_EQ(sent.size(), 4u);
    CHostMessage m;
    m.FromText(sent[1]);
    m.SetPosition(2);
    std::string name;
    m.GetShortString(name);
    int16_t flag = 0;
    m.GetByte(flag);
    EXPECT_EQ(name, "two.msn");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(m.GetLongString(), "first");
}

TEST_F(UploadFixture, NamesOutsideTheMissionFolderAreRefusedWithAnErrorReply) {
    Write("in.msn", "x\n");
    std::error_code ec;
    // The link has a plain name and lies inside the folder but points outside it, so a check of
    // the name alone would let it through. The error code argument keeps a failed creation from
    // throwing.
    std::filesystem::create_symlink("/etc/hostname", platform::ToHostPath(missions + "\\link.msn"), ec);
    for (const char* name : {"..", "../secret", "a/b", "a\\b", "C:x", "", "link.msn"}) {
        link->sent.clear();
        Deliver(Body(16, 9).Str(name));
        const auto sent = SentBodies();
        ASSERT_EQ(sent.size(), 1u) << name;
        // The reply is error (27,0) for message (16,9), so the server side is answered instead of
        // left waiting. With 33 added to each number it reads !<!1*.
        EXPECT_EQ(sent[0], std::string("!") + char(27 + 33) + char(33) + char(16 + 33) + char(9 + 33)) << name;
    }
    // The counterpart: an ordinary name must pass, or a check that refuses everything would look
    // right above.
    EXPECT_TRUE(IsPlainMissionFileName("in.msn"));
}

// ---------------------------------------------------------------- crew notices

class FakeCrew : public ICrewDialog {
public:
    // The counters belong to the test, because the room owns the dialog and may create or destroy
    // it. They have to outlive the dialog.
    explicit FakeCrew(int* shows, int* messages) : m_shows(shows), m_messages(messages) {}
    void Hide() override { shown = false; }
    void ShowNormal() override {
        shown = true;
        ++*m_shows;
    }
    bool IsShown() const override { return shown; }
    void ClearPositions() override { cleared = true; }
    bool IsPilot() const override { return pilot; }
    bool IsOwnCrew() const override { return pilot; }
    int FindPosition(const std::string&) const override { return -1; }
    void SetPilotText(const std::string& cpid) override { pilotText = cpid; }
    void OnCrewMessage(CHostMessage m) override {
        ++*m_messages;
        // Crew messages arrive unread, with the id still ahead of the position, unlike those of a
        // registered handler, which start at 2.
        EXPECT_EQ(m.GetPosition(), 0);
    }
    bool shown = true, cleared = false, pilot = true;
    std::string pilotText;

private:
    int* m_shows;
    int* m_messages;
};

TEST_F(OnlineFixture, CrewDismissedByThePilotResendsThePlane) {
    int shows = 0, messages = 0;
    room->SetCrewDialog(std::make_unique<FakeCrew>(&shows, &messages));
    // The user's own id in the dismissal means two things: a pilot has dismissed his crew, another
    // member has left it. Someone else's id, as with ZZ9, means that the pilot has disbanded it.
    Deliver(Body(5, 5).Str("ME1"));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "You have dismissed the crew.");
    const auto sent = SentBodies();
    ASSERT_GE(sent.size(), 1u);
    // The pilot's plane goes out again as (0,3) after the dismissal.
    EXPECT_EQ(SentId(sent[0]), std::make_pair(0, 3));
    // The cast holds because the room still has the FakeCrew given to it above; the dismissal does
    // not delete the dialog.
    static_cast<FakeCrew*>(room->GetCrewDialog())->pilot = false;
    Deliver(Body(5, 5).Str("ME1"));
    EXPECT_EQ(ui.MessageBoxes().back().text, "You have left the crew.");
    Deliver(Body(5, 5).Str("ZZ9"));
    EXPECT_EQ(ui.MessageBoxes().back().text, "The pilot has disbanded the crew.\r\nDismissed!");
}

// With no crew dialog there is no crew to leave, so neither a box nor a resent plane may follow.
TEST_F(OnlineFixture, CrewDismissalWithoutADialogIsIgnored) {
    Deliver(Body(5, 5).Str("ME1"));
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(link->sent.empty());
}

TEST_F(OnlineFixture, CrewInvitationAnswers) {
    // The answer is set before the delivery, since the question is asked and answered inside it.
    ui.AnswerMessageBox(IDNO);
    Deliver(Body(5, 6).Str("PIL").Byte(2));
    auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    // A refusal is (5,10) with the pilot's id behind its length of 3. An acceptance is (5,9) and
    // also returns the byte 2 from the invitation.
    EXPECT_EQ(sent[0], std::string({char(5 + 55), char(10 + 33), char(3 + 33)}) + "PIL");
    EXPECT_EQ(ui.MessageBoxes()[0].text, "You have been invited to PIL's crew. Accept?");
    link->sent.clear();
    ui.AnswerMessageBox(IDYES);
    Deliver(Body(5, 6).Str("PIL").Byte(2));
    sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::string({char(5 + 55), char(9 + 33), char(3 + 33)}) + "PIL" + char(2 + 33));
    // The same id (5,10) coming from the host reports that another player has refused.
    Deliver(Body(5, 10).Str("Bob"));
    EXPECT_EQ(ui.MessageBoxes().back().text, "Bob has rejected your invitation.");
}

TEST_F(OnlineFixture, OtherCrewMessagesCreateTheDialogOnceThenShowIt) {
    int shows = 0, messages = 0;
    SetCrewDialogFactory([&] { return std::make_unique<FakeCrew>(&shows, &messages); });
    // The first message creates the dialog through the factory and is passed on to it without a
    // call to ShowNormal. The second finds the dialog there and shows it before or after passing
    // its message.
    Deliver(Body(5, 0).Str("x"));
    ASSERT_NE(room->GetCrewDialog(), nullptr);
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(shows, 0);
    Deliver(Body(5, 0).Str("x"));
    EXPECT_EQ(messages, 2);
    EXPECT_EQ(shows, 1);
    // The factory refers to this test's local counters, so it must be taken out before they go.
    // Leaving the room then destroys the dialog, which points to them as well.
    SetCrewDialogFactory(nullptr);
    room->Leave();
    EXPECT_EQ(room->GetCrewDialog(), nullptr);
}

TEST_F(OnlineFixture, CrewCommandsSendTheirRequests) {
    room->OnInviteToCrew("AB1");
    room->OnJoinCrew("CD2");
    const auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 2u);
    // Both requests carry the player's id behind its length of 3; the invitation adds one more
    // byte, the request to join does not.
    EXPECT_EQ(sent[0], std::string({char(5 + 55), char(6 + 33), char(3 + 33)}) + "AB1" + char(84 + 33));
    EXPECT_EQ(sent[1], std::string({char(5 + 55), char(3 + 33), char(3 + 33)}) + "CD2");
}

}  // namespace
