// The host's score boards, roster, player information, scores, searches and radio channels,
// scripted through two players.
#include <gtest/gtest.h>

#include "tools/host/tests/host_fixture.h"

using namespace hosttest;

namespace {

// Two players of different countries in one squadron, with scores set so each board has a clear
// leader: Anna has 950 fighter points against 400, Bert 600 bomber points against 10.
struct BoardsFixture : HostFixture {
    void SetUp() override {
        // The player list is replaced whole before the base SetUp runs, so the rankings depend on
        // just these two records.
        settings.players.clear();
        HostPlayer anna{"anna", "ok:secret", "ANN", "Anna", 1};
        anna.email = "anna@example.org";
        anna.squadron = "Aces";
        anna.fighterScore = 950;
        anna.bomberScore = 10;
        anna.kills = 12;
        anna.missions = 30;
        anna.lost = 2;
        HostPlayer bert{"bert", "ok:hunter2", "BRT", "Bert", 2};
        bert.fighterScore = 400;
        bert.bomberScore = 600;
        bert.squadron = "Aces";
        settings.players = {anna, bert};
        HostFixture::SetUp();
    }
    // The string field is sent when withString is set, not when cpid is non-empty, so a request
    // without the field differs from one with an empty CPID.
    void Ask(int sid, int cls, int kind, const std::string& cpid = {}, bool withString = false) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
        if (withString) m.PutShortString(cpid);
        core->Receive(sid, Client(m));
    }
    // A typed line starts with a plain byte where Ask puts a message id; the tuning test sends its
    // "/tune" commands this way.
    void Type(int sid, const std::string& line) {
        CHostMessage m;
        m.Begin(0).PutByte(21).PutShortString(line);
        core->Receive(sid, Client(m));
    }
};

}  // namespace

TEST_F(BoardsFixture, TheBoardsRankByTheScoresKept) {
    const int a = Online("anna", "secret");
    Move(a, 101);
    // Empties the inbox of what the login and the move produced, so that the count below covers
    // the board's reply alone.
    Take(a);
    Ask(a, 2, 19);
    auto out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    CHostMessage m = Reading(out[0]);
    EXPECT_EQ(m.GetNumber(3), 1);
    EXPECT_EQ(m.GetNumber(3), 600);  // bert leads the bombers
    Ask(a, 2, 18);
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    m = Reading(out[0]);
    int16_t country = 0;
    m.GetByte(country);
    EXPECT_EQ(country, 'A');
    // The fixture gives missions and kills to Anna alone, so the first row has to be hers: 30,
    // then 12.
    EXPECT_EQ(m.GetNumber(3), 30);  // missions
    EXPECT_EQ(m.GetNumber(3), 12);  // kills
    Ask(a, 2, 21);
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    m = Reading(out[0]);
    // The squadron's figure is the sum of its members' fighter scores, 950 + 400 = 1350, across
    // both countries; the bomber scores stay out of it.
    EXPECT_EQ(m.GetNumber(3), 1350);
    std::string leader, name;
    m.GetShortString(leader).GetShortString(name);
    EXPECT_EQ(leader, "ANN");
    EXPECT_EQ(name, "Aces");
    // Stopping a board is answered with nothing.
    Ask(a, 2, 23);
    EXPECT_TRUE(Take(a).empty());
}

TEST_F(BoardsFixture, RosterInformationScoreAndSearch) {
    const int a = Online("anna", "secret");
    const int b = Online("bert", "hunter2");
    Move(a, 3);
    Move(b, 102);
    Take(a);
    Take(b);
    Ask(a, 2, 6);
    auto out = Take(a);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].body.size(), 4u);  // the clearing reply
    CHostMessage m = Reading(out[1]);
    int16_t country = 0;
    std::string cpid;
    m.GetByte(country).GetShortString(cpid);
    // Either player may come first in the reply, so the expected room is chosen by the CPID just
    // read: 3 for Anna, 102 for Bert.
    EXPECT_EQ(m.GetNumber(3), cpid == "ANN" ? 3 : 102);
    // Information and score of a CPID; an unknown one is refused.
    Ask(a, 2, 9, "BRT", true);
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    m = Reading(out[0]);
    std::string id, handle, email;
    // Fields are read in the order they were written, so the id has to be taken before the handle
    // can be reached.
    m.GetShortString(id).GetShortString(handle).GetShortString(email);
    EXPECT_EQ(handle, "Bert");
    Ask(a, 2, 8, "ANN", true);
    out = Take(a);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, 8);
    Ask(a, 2, 9, "ZZZ", true);
    // The last two arguments are the class and kind of the refused request, (2,9).
    EXPECT_EQ(Take(a)[0].body, ErrorBody(23, 4, 2, 9));
    // A handle search finds the player online, then the end mark.
    CHostMessage search;
    search.Begin(0).PutMessageId(CHostMsgId(9, 7)).PutByte(2).PutShortString("ber");
    core->Receive(a, Client(search));
    out = Take(a);
    ASSERT_EQ(out.size(), 2u);
    m = Reading(out[0]);
    m.GetShortString(handle);
    EXPECT_EQ(handle, "Bert");
    m = Reading(out[1]);
    // Starts as "x" so that an empty result proves the end mark's field was read and not merely
    // left untouched.
    std::string none = "x";
    m.GetShortString(none);
    EXPECT_EQ(none, "");
}

TEST_F(BoardsFixture, TuningFollowsTheCountryAndVoiceReachesOnlyTheChannel) {
    const int a = Online("anna", "secret");
    const int b = Online("bert", "hunter2");
    Type(a, "/tune 4");
    Type(b, "/tune 4");
    EXPECT_EQ(core->RoomOf(a), 6004);
    EXPECT_EQ(core->RoomOf(b), 7004);  // another country: another room
    Take(a);
    Take(b);
    CHostMessage voice;
    voice.Begin(0).PutMessageId(CHostMsgId(1, 20)).PutByte(1).PutByte(4).PutLongString("00FF7F");
    core->Receive(a, Client(voice));
    EXPECT_TRUE(Take(b).empty());
    Type(b, "/tune");  // the bare line leaves the channel; the move back follows
    Move(b, 6004);
    Take(b);
    CHostMessage again;
    again.Begin(0).PutMessageId(CHostMsgId(1, 20)).PutByte(1).PutByte(4).PutLongString("00FF7F");
    core->Receive(a, Client(again));
    const auto out = Take(b);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cls, 1);
    EXPECT_EQ(out[0].kind, 20);
    CHostMessage m = Reading(out[0]);
    int16_t flags = 0, channel = 0;
    m.GetByte(flags).GetByte(channel);
    EXPECT_EQ(m.GetLongString(), "00FF7F");
    for (const Received& r : Take(a)) EXPECT_FALSE(r.cls == 1 && r.kind == 20);  // not back to the speaker
    // Outside a radio room voice goes nowhere.
    Move(a, 3);
    Move(b, 3);
    Take(a);
    Take(b);
    // Both players share room 3 here, so the silence comes from the kind of room and not from
    // their being apart.
    core->Receive(a, Client(voice));
    EXPECT_TRUE(Take(b).empty());
}
