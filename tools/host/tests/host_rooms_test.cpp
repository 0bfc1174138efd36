// The host's side of the clubs and the headquarters: the return to the switchboard, the
// arena settings text, a change of country, and the reports a club entry sends.
#include <gtest/gtest.h>

#include "net/host_codec.h"
#include "platform/net/host_login.h"
#include "tools/host/host_core.h"
#include "tools/host/tests/host_frames.h"

using namespace host;

namespace {

// Plays one player, Anna, against a HostCore held in memory and checks the class and kind of what
// comes back. SetUp takes her through login and the version message, and EnterArena goes on from
// there into room 1. Send hands one framed message to the core and returns everything queued for
// her since the last read, so replies left over from an earlier step would be counted with the
// next ones. The core's log callback fills the log, where a test looks for what the player is
// never told.
struct RoomsHost : ::testing::Test {
    HostSettings settings;
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed first: the core's callback writes to that vector
    // through the fixture.
    std::unique_ptr<HostCore> core;
    int sid = 0;

    void SetUp() override {
        settings.players.push_back(HostPlayer{"anna", "ok:secret", "ANN", "Anna", 1});
        core = std::make_unique<HostCore>(
            settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; },
            [this](const std::string& l) { log.push_back(l); });
        sid = core->Open();
        core->Receive(sid, MakeLoginLine("anna", "secret"));
        core->Receive(sid, Version());
        core->TakeOutput(sid);
    }
    static std::string Version() {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(2, 13)).PutShortString("310b").PutByte(1).PutShortString(kHostHandshakeAnswer);
        return Client(m);
    }
    std::vector<Received> Send(CHostMessage m) {
        core->Receive(sid, Client(m));
        return Split(core->TakeOutput(sid));
    }
    static CHostMessage Bare(int cls, int kind) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(static_cast<int16_t>(cls), static_cast<int16_t>(kind)));
        return m;
    }
    // Into arena 1 and its first club.
    void EnterArena() {
        // The arena has to be chosen before the entry (2,28), which is refused otherwise; the
        // version message is then sent a second time to finish the entry.
        CHostMessage choose = Bare(3, 4);
        choose.PutNumber(1, 1);
        Send(choose);
        Send(Bare(2, 28));
        core->Receive(sid, Version());
        core->TakeOutput(sid);
        ASSERT_EQ(core->RoomOf(sid), 1);
    }
};

TEST_F(RoomsHost, ReturnToTheArenaScreenGreetsAgainAndTheVersionBringsTheList) {
    EnterArena();
    auto out = Send(Bare(9, 3));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(3, 3));
    EXPECT_EQ(std::make_pair(out[1].cls, out[1].kind), std::make_pair(9, 1));
    EXPECT_NE(out[1].body.find(kHostGreetingWord), std::string::npos);
    EXPECT_EQ(core->RoomOf(sid), 0);
    core->Receive(sid, Version());
    out = Split(core->TakeOutput(sid));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::make_pair(out[0].cls, out[0].kind), std::make_pair(2, 33));
    // Not in an arena any more: the entry is refused until one is chosen.
    out = Send(Bare(2, 28));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].cls, -1);
}

TEST_F(RoomsHost, ArenaSettingsAreLinesEndedByTheLastOne) {
    EnterArena();
    const auto out = Send(Bare(9, 15));
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(std::make_pair(out.front().cls, out.front().kind), std::make_pair(9, 16));
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(std::make_pair(out[i].cls, out[i].kind), std::make_pair(9, 17));
        // The flag: 0 a line, 1 the end.
        EXPECT_EQ(out[i].body[2] - 33, i + 1 == out.size() ? 1 : 0) << i;
    }
    EXPECT_NE(out[1].body.find("Channel"), std::string::npos);
}

TEST_F(RoomsHost, ChangeOfCountryAndTheHeadquartersOfIt) {
    EnterArena();
    // Anna starts in country 1, so the first case asks for the country she already has. The
    // accepted change comes last, because it would alter what the others are tested against.
    const struct {
        int country;
        bool accepted;
    } cases[] = {{1, false}, {4, false}, {0, false}, {3, true}};
    for (const auto& c : cases) {
        CHostMessage join = Bare(0, 0);
        join.PutByte(static_cast<int16_t>(c.country));
        const auto out = Send(join);
        ASSERT_FALSE(out.empty()) << c.country;
        // An accepted change is answered first with (0,0); any other first message counts as
        // refused.
        EXPECT_EQ(out[0].cls == 0 && out[0].kind == 0, c.accepted) << c.country;
    }
    CHostMessage move = Bare(3, 2);
    move.PutNumber(3, 103);
    const auto out = Send(move);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(core->RoomOf(sid), 103);
}

TEST_F(RoomsHost, TheClubsReportsAreTakenWithoutAnswer) {
    EnterArena();
    CHostMessage language = Bare(0, 9);
    language.PutByte(0);
    CHostMessage voice = Bare(1, 6);
    voice.PutByte(1);
    CHostMessage report = Bare(9, 12);
    report.PutLongString("Lost connect 3");
    for (CHostMessage m : {language, voice, report, Bare(2, 26)}) EXPECT_TRUE(Send(m).empty());
    bool noted = false;
    for (const std::string& l : log) noted = noted || l.find("disconnection report: Lost connect 3") != std::string::npos;
    EXPECT_TRUE(noted);
    // A report cut short is dropped, not read past its end.
    CHostMessage cut = Bare(9, 12);
    // The number 40 is followed by a short string of one character, so the body ends well before
    // 40 more characters could be read.
    cut.PutNumber(1, 40).PutShortString("x");
    EXPECT_TRUE(Send(cut).empty());
}

}  // namespace

namespace {

TEST_F(RoomsHost, ACrewPositionOutsideTheCodesIsNotRelayed) {
    settings.players.push_back(HostPlayer{"bert", "ok:hunter2", "BRT", "Bert", 2});
    // The second player is added after SetUp built its core, so a new core is made and both
    // players log in on it; the old session number is replaced below.
    core = std::make_unique<HostCore>(
        settings, [](std::string_view pw, std::string_view stored) { return "ok:" + std::string(pw) == stored; });
    std::vector<int> sids;
    for (const auto& [name, pw] : {std::pair{"anna", "secret"}, std::pair{"bert", "hunter2"}}) {
        sids.push_back(core->Open());
        core->Receive(sids.back(), MakeLoginLine(name, pw));
        core->Receive(sids.back(), Version());
        core->TakeOutput(sids.back());
    }
    sid = sids[0];
    for (const int position : {-1, 84}) {
        CHostMessage invite = Bare(5, 6);
        invite.PutShortString("BRT").PutByte(static_cast<int16_t>(position));
        Send(invite);
        // Send returns only Anna's output. What was relayed has to be read from Bert's session:
        // one message for position 84, none for -1.
        const auto out = Split(core->TakeOutput(sids[1]));
        EXPECT_EQ(out.size(), position == 84 ? 1u : 0u) << position;
    }
}

}  // namespace
