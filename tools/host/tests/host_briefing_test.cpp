// The host's briefings scripted through three players of one country and one of another:
// the list, a new briefing, join questions, the officer's rights, hands, the relay of the
// mission and its memberships (kept for a late comer), eject, command passing on and the
// dismissal to the field's ready room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

// Anna, Carl and Dora are of one country and wait in room 1003; Bert, of the other, waits in 2003.
// The four ints are session ids, which differ in use from the player ids carried inside messages
// (see Id).
struct BriefingHost : HostFixture {
    int anna = 0, carl = 0, dora = 0, bert = 0;

    void SetUp() override {
        // Carl and Dora join the base fixture's players before its SetUp runs, so that they can
        // log in below.
        settings.players.push_back(HostPlayer{"carl", "ok:c", "CRL", "Carl", 1});
        settings.players.push_back(HostPlayer{"dora", "ok:d", "DOR", "Dora", 1});
        HostFixture::SetUp();
        anna = Online("anna", "secret");
        bert = Online("bert", "hunter2");
        carl = Online("carl", "c");
        dora = Online("dora", "d");
        Move(anna, 1003);
        Move(carl, 1003);
        Move(dora, 1003);
        Move(bert, 2003);
        // Logins and moves leave messages behind; emptying every inbox lets a test check for
        // silence from its first step.
        for (int s : {anna, bert, carl, dora}) Take(s);
    }

    // Builds a class 4 message from optional fields: -1 or null leaves a field out, while 0 is
    // still sent. The order is fixed as byte, number, text, so Send(sid, 21, -1, 0, &line, true)
    // writes the byte 0 and then the long string.
    void Send(int sid, int kind, int number = -1, int byte = -1, const std::string* text = nullptr, bool longText = false) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(4, static_cast<int16_t>(kind)));
        if (byte >= 0) m.PutByte(byte);
        if (number >= 0) m.PutNumber(1, static_cast<uint32_t>(number));
        if (text) longText ? m.PutLongString(*text) : m.PutShortString(*text);
        core->Receive(sid, Client(m));
    }
    void SendText(int sid, int kind, const std::string& text) { Send(sid, kind, -1, -1, &text); }
    // The byte tells a mission line (0) from the closing message (1), which lets an empty line be
    // ordinary content.
    void SendLine(int sid, int last, const std::string& line) { Send(sid, 21, -1, last, &line, true); }
    void SendMember(int sid, int group, const std::string& cpid) { Send(sid, 26, -1, group, &cpid); }
    // Turns a session id into the player id that requests and replies carry.
    int Id(int sid) const { return core->PlayerIdOf(sid); }

    // The (class, kind) pairs a player received, error replies as (-1, error class).
    std::vector<std::pair<int, int>> Kinds(int sid) {
        std::vector<std::pair<int, int>> k;
        // An error reply holds its class in the second byte with 33 added, so a byte of 56 reads
        // as class 23. The unsigned cast keeps bytes above 127 from turning negative before the
        // subtraction.
        for (const Received& r : Take(sid)) k.emplace_back(r.cls, r.cls == -1 ? static_cast<unsigned char>(r.body[1]) - 33 : r.kind);
        return k;
    }
    static bool Has(const std::vector<std::pair<int, int>>& k, int cls, int kind) {
        return std::find(k.begin(), k.end(), std::make_pair(cls, kind)) != k.end();
    }
    // The first received message of a kind, for reading its fields.
    std::vector<Received> OfKind(int sid, int cls, int kind) {
        // Take empties the inbox, so messages of other kinds are dropped here and a second call
        // for another kind finds nothing. Use Kinds when several kinds from one step have to be
        // checked.
        std::vector<Received> r;
        for (const Received& m : Take(sid))
            if (m.cls == cls && m.kind == kind) r.push_back(m);
        return r;
    }

    // Anna opens a briefing, opens it to requests and accepts the others named.
    int32_t Open(std::initializer_list<int> accepted) {
        // Order matters: opening the briefing moves Anna into its room, which is how the room
        // number is learnt; requests are refused until (4,11) with 1 opens it; and (4,7) works
        // only on a player whose (4,6) is waiting. The inboxes are emptied at the end so tests
        // start quiet.
        SendText(anna, 1, "Dawn patrol");
        const int32_t room = core->RoomOf(anna);
        Send(anna, 11, -1, 1);
        for (const int sid : accepted) {
            Send(sid, 6, core->BriefingInRoom(room)->number);
            Send(anna, 7, Id(sid));
        }
        for (int s : {anna, bert, carl, dora}) Take(s);
        return room;
    }
};

}  // namespace

TEST_F(BriefingHost, ANewBriefingIsListedAtItsFieldWithItsOfficer) {
    Send(anna, 0);
    // With no briefings the host still answers, with a count of 0.
    auto empty = OfKind(anna, 4, 0);
    ASSERT_EQ(empty.size(), 1u);
    int16_t count = -1;
    Reading(empty[0]).GetByte(count);
    EXPECT_EQ(count, 0);

    // Seventy characters go in and the list below shows 60, so the description is cut, not
    // refused.
    SendText(anna, 1, std::string(70, 'D'));
    const int32_t room = core->RoomOf(anna);
    EXPECT_TRUE(IsBriefingRoomNumber(room));
    // The field can be worked out from the briefing's room number: Anna opened it from 1003, so it
    // gives 3.
    EXPECT_EQ(BriefingFieldOf(room), 3);
    auto five = OfKind(anna, 4, 5);
    ASSERT_EQ(five.size(), 1u);
    EXPECT_EQ(Reading(five[0]).GetNumber(1), Id(anna));

    Send(carl, 0);
    auto list = OfKind(carl, 4, 0);
    ASSERT_EQ(list.size(), 1u);
    // After the count, an entry holds the briefing's number, the officer's CPID, the open flag and
    // the description, and has to be read in that order.
    CHostMessage m = Reading(list[0]);
    m.GetByte(count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(m.GetNumber(1), core->BriefingInRoom(room)->number);
    std::string cpid, description;
    m.GetShortString(cpid);
    int16_t open = -1;
    m.GetByte(open);
    m.GetShortString(description);
    EXPECT_EQ(cpid, "ANN");
    EXPECT_EQ(open, 0);
    EXPECT_EQ(description, std::string(60, 'D'));
    // Another country does not see it; a player away from a field cannot open one.
    Send(bert, 0);
    // at(0) throws if no reply came, which fails the test instead of reading past an empty vector.
    m = Reading(OfKind(bert, 4, 0).at(0));
    m.GetByte(count);
    EXPECT_EQ(count, 0);
    Move(dora, 5);
    Take(dora);
    SendText(dora, 1, "x");
    EXPECT_TRUE(Has(Kinds(dora), -1, 23));
    EXPECT_EQ(core->RoomOf(dora), 5);
}

TEST_F(BriefingHost, TheTenthBriefingOfACountryIsTheLast) {
    std::vector<int> officers;
    for (int i = 0; i < 11; ++i) {
        const std::string name = "p" + std::to_string(i);
        settings.players.push_back(HostPlayer{name, "ok:x", "P" + std::to_string(i), name, 1});
    }
    // The fixture's core was built before the eleven players were added, so a new one is made from
    // the enlarged settings. The check accepts password "x" against the stored "ok:x".
    core = std::make_unique<HostCore>(
        settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
    for (int i = 0; i < 11; ++i) {
        const int sid = Online(("p" + std::to_string(i)).c_str(), "x");
        // All eleven stand at the same field and are of one country, so the limit of ten is the
        // one difference between the last player and the others.
        Move(sid, 1007);
        SendText(sid, 1, "b");
        officers.push_back(sid);
    }
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(IsBriefingRoomNumber(core->RoomOf(officers[i]))) << i;
    // The eleventh request leaves its sender in the ready room he asked from.
    EXPECT_EQ(core->RoomOf(officers[10]), 1007);
}

TEST_F(BriefingHost, JoiningTakesAnOpenBriefingAndTheOfficersYes) {
    SendText(anna, 1, "Dawn patrol");
    const int32_t room = core->RoomOf(anna);
    // The number is what a request to join names; the room number is what a move names. Both ways
    // in are tried below.
    const int number = core->BriefingInRoom(room)->number;
    Take(anna);
    // Closed: refused at once, the officer is not asked.
    Send(carl, 6, number);
    auto refusal = OfKind(carl, 4, 8);
    ASSERT_EQ(refusal.size(), 1u);
    EXPECT_TRUE(Kinds(anna).empty());
    // Nobody enters the room unasked.
    Move(carl, room);
    EXPECT_TRUE(Has(Kinds(carl), -1, 23));
    EXPECT_EQ(core->RoomOf(carl), 1003);
    // Another country's player cannot ask.
    Send(bert, 6, number);
    EXPECT_TRUE(Has(Kinds(bert), -1, 23));

    Send(anna, 11, -1, 1);
    Send(carl, 6, number);
    auto asked = OfKind(anna, 4, 6);
    ASSERT_EQ(asked.size(), 1u);
    CHostMessage m = Reading(asked[0]);
    // The officer is given the asker's player id because her yes (4,7) or no (4,8) has to name him
    // by it.
    EXPECT_EQ(m.GetNumber(1), Id(carl));
    std::string cpid;
    m.GetShortString(cpid);
    EXPECT_EQ(cpid, "CRL");
    // Only the officer answers, and only a waiting request.
    Send(dora, 7, Id(carl));
    Send(anna, 7, Id(dora));
    EXPECT_EQ(core->RoomOf(carl), 1003);
    EXPECT_EQ(core->RoomOf(dora), 1003);
    Send(anna, 7, Id(carl));
    EXPECT_EQ(core->RoomOf(carl), room);
    // Acceptance brings the yes itself, the (3,2) that also comes with the move on dismissal, and
    // (4,5) naming the officer.
    auto k = Kinds(carl);
    EXPECT_TRUE(Has(k, 4, 7));
    EXPECT_TRUE(Has(k, 3, 2));
    EXPECT_TRUE(Has(k, 4, 5));
    // Refused: told with the officer's CPID, left where he is.
    Send(dora, 6, number);
    Send(anna, 8, Id(dora));
    auto no = OfKind(dora, 4, 8);
    ASSERT_EQ(no.size(), 1u);
    m = Reading(no[0]);
    // A refusal carries the briefing's number, not a player id, followed by the officer's CPID.
    EXPECT_EQ(m.GetNumber(1), number);
    m.GetShortString(cpid);
    EXPECT_EQ(cpid, "ANN");
    EXPECT_EQ(core->RoomOf(dora), 1003);
}

// A 250-character line and a mission of 64 groups reach every member whole and in order;
// one who joins later gets the same lines and the memberships.
TEST_F(BriefingHost, TheOfficersMissionIsRelayedWholeAndKeptForLateComers) {
    // Dora is left out on purpose: she joins after the mission was sent.
    const int32_t room = Open({carl});
    // The samples are ones a careless relay would spoil: a long line, one with outer spaces and an
    // empty one.
    std::vector<std::string> lines{"FLAGS: 268435456", std::string(250, 'x'), "   indented and trailing   ", ""};
    // Group lines grow by three characters each, from none for group 0 to 189 for group 63, making
    // 68 lines in all with the four above.
    for (int g = 0; g < 64; ++g) lines.push_back("GROUP " + std::to_string(g) + " " + std::string(static_cast<size_t>(g * 3), 'g'));
    for (const std::string& l : lines) SendLine(anna, 0, l);
    SendLine(anna, 1, "");
    SendMember(anna, 1, "CRL");
    std::vector<std::string> got;
    int ends = 0;
    std::string member;
    for (const Received& r : Take(carl)) {
        CHostMessage m = Reading(r);
        if (r.cls == 4 && r.kind == 21) {
            int16_t last = 0;
            m.GetByte(last);
            // The closing message is counted and its text ignored, so it cannot pass for another
            // empty line.
            if (last) ++ends;
            else got.push_back(m.GetLongString());
        } else if (r.cls == 4 && r.kind == 26) {
            int16_t group = 0;
            m.GetByte(group);
            m.GetShortString(member);
            EXPECT_EQ(group, 1);
        }
    }
    EXPECT_EQ(got, lines);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(member, "CRL");
    EXPECT_TRUE(Take(anna).empty());  // the sender gets nothing back

    Send(dora, 6, core->BriefingInRoom(room)->number);
    Send(anna, 7, Id(dora));
    // Cleared so that the checks on Dora's copy cannot pass on what Carl received.
    got.clear();
    member.clear();
    for (const Received& r : Take(dora)) {
        CHostMessage m = Reading(r);
        if (r.cls == 4 && r.kind == 21) {
            int16_t last = 0;
            m.GetByte(last);
            if (!last) got.push_back(m.GetLongString());
        } else if (r.cls == 4 && r.kind == 26) {
            int16_t group = 0;
            m.GetByte(group);
            m.GetShortString(member);
        }
    }
    EXPECT_EQ(got, lines);
    EXPECT_EQ(member, "CRL");
}

TEST_F(BriefingHost, OnlyTheOfficerCommands) {
    Open({carl, dora});
    struct Case {
        int kind, number, byte;
    } cases[] = {{5, -1, -1}, {9, -1, -1}, {10, -1, -1}, {11, -1, 1}, {14, -1, -1}, {15, -1, 0}, {20, -1, 0}};
    for (const Case& c : cases) {
        // Kinds 5, 9 and 14 act on a player, so they get Dora's real id in place of the table's
        // -1. With a valid target, the sender's not being the officer is what stops the command.
        Send(carl, c.kind, c.kind == 5 || c.kind == 9 || c.kind == 14 ? Id(dora) : c.number, c.byte);
        EXPECT_TRUE(Kinds(dora).empty()) << c.kind;
        EXPECT_TRUE(Kinds(anna).empty()) << c.kind;
    }
    // A member's mission lines and memberships are not taken.
    SendLine(carl, 0, "GROUPS:");
    SendLine(carl, 1, "");
    SendMember(carl, 0, "CRL");
    EXPECT_TRUE(Kinds(dora).empty());
    EXPECT_TRUE(Kinds(anna).empty());
    // Silence alone would not show that the lines were dropped: had they been stored, a late comer
    // would be sent them.
    EXPECT_TRUE(core->BriefingInRoom(core->RoomOf(anna))->mission.empty());
    EXPECT_TRUE(core->BriefingInRoom(core->RoomOf(anna))->groups.empty());
    EXPECT_EQ(core->RoomOf(dora), core->RoomOf(anna));
}

TEST_F(BriefingHost, HandsLightsAndRecognition) {
    const int32_t room = Open({carl, dora});
    Send(carl, 12);
    auto k = OfKind(anna, 4, 12);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(Reading(k[0]).GetNumber(1), Id(carl));
    EXPECT_EQ(OfKind(dora, 4, 12).size(), 1u);
    // Dora cannot lower Carl's hand; Carl and the officer can.
    Send(dora, 13, Id(carl));
    EXPECT_TRUE(Kinds(anna).empty());
    Send(anna, 14, Id(carl));
    // Marks are kept by player id. After the officer's (4,14) Carl's entry reads 2, and it stays
    // until the hand is lowered.
    EXPECT_EQ(core->BriefingInRoom(room)->marks.at(static_cast<int16_t>(Id(carl))), 2);
    Send(anna, 20, -1, 0);
    for (int s : {carl, dora}) EXPECT_TRUE(Has(Kinds(s), 4, 20));
    // The officer raises no hand.
    Send(anna, 12);
    EXPECT_TRUE(Kinds(carl).empty());
    Send(carl, 13, Id(carl));
    // Carl's entry was the last one, so an empty map also shows that neither Dora's attempt nor
    // the officer's own (4,12) left a mark.
    EXPECT_TRUE(core->BriefingInRoom(room)->marks.empty());
}

TEST_F(BriefingHost, TheEjectedPlayerIsToldAndSentBackToTheField) {
    const int32_t room = Open({carl, dora});
    Send(anna, 9, Id(carl));
    auto k = OfKind(carl, 4, 9);
    ASSERT_EQ(k.size(), 1u);
    // The message names the ejected player, since those who stay receive (4,9) as well and must
    // know who went.
    EXPECT_EQ(Reading(k[0]).GetNumber(1), Id(carl));
    EXPECT_EQ(core->RoomOf(carl), 1003);
    EXPECT_EQ(OfKind(dora, 4, 9).size(), 1u);
    // He cannot walk back in.
    Move(carl, room);
    EXPECT_EQ(core->RoomOf(carl), 1003);
    // The officer cannot eject himself.
    Send(anna, 9, Id(anna));
    EXPECT_EQ(core->RoomOf(anna), room);
}

TEST_F(BriefingHost, CommandPassesOnAndTheLastToLeaveEndsIt) {
    const int32_t room = Open({carl, dora});
    Send(anna, 5, Id(carl));
    auto k = OfKind(dora, 4, 5);
    ASSERT_EQ(k.size(), 1u);
    EXPECT_EQ(Reading(k[0]).GetNumber(1), Id(carl));
    // The briefing stores its officer as a session id, while the message above names him by player
    // id.
    EXPECT_EQ(core->BriefingInRoom(room)->officer, carl);
    // The officer leaves: another member takes command with (4,25).
    Move(carl, 1003);
    k = OfKind(dora, 4, 25);
    ASSERT_EQ(k.size(), 1u);
    const int32_t next = Reading(k[0]).GetNumber(1);
    // Which of the two remaining members takes over is left open, so the test accepts either.
    EXPECT_TRUE(next == Id(anna) || next == Id(dora));
    // Anna leaves by closing her session and Dora by moving out; both count as leaving, and the
    // briefing ends once the room is empty.
    core->Close(anna);
    Move(dora, 1003);
    EXPECT_EQ(core->BriefingInRoom(room), nullptr);
}

TEST_F(BriefingHost, DismissalSendsEveryMemberToTheFieldsReadyRoom) {
    const int32_t room = Open({carl, dora});
    // Carl is a member but not the officer, so his dismissal must leave the briefing standing.
    Send(carl, 10);
    EXPECT_NE(core->BriefingInRoom(room), nullptr);
    Send(anna, 10);
    for (int s : {anna, carl, dora}) {
        const auto kinds = Kinds(s);
        EXPECT_TRUE(Has(kinds, 4, 10));
        EXPECT_TRUE(Has(kinds, 3, 2));
        // 1003 is the ready room of field 3, where the briefing was opened; the officer is sent
        // back along with the members.
        EXPECT_EQ(core->RoomOf(s), 1003);
    }
    EXPECT_EQ(core->BriefingInRoom(room), nullptr);
    Send(anna, 0);
    int16_t count = -1;
    // The list is asked for again to show that the ended briefing is gone from it as well as from
    // its room.
    Reading(OfKind(anna, 4, 0).at(0)).GetByte(count);
    EXPECT_EQ(count, 0);
}
