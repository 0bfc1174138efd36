// The arena's log-on driven by scripts of host messages, from the list request to the
// theater load: each refusal, each load failure, and the failure report's texts.
#include <gtest/gtest.h>

#include "online/arena_logon.h"
#include "online/tests/online_fixture.h"
#include "platform/net/host_login.h"
#include "world/theater.h"

using namespace onlinetest;

namespace {

// Writes an error reply as the host sends it: "!" and then four numbers, each as one character 33
// above its value. ErrorReply(23, 7, 2, 13) gives "!8(#.". The last two are the id of the message
// the error is about, here (2,13).
std::string ErrorReply(int ec, int ek, int ac, int ak) {
    return std::string("!") + char(ec + 33) + char(ek + 33) + char(ac + 33) + char(ak + 33);
}

// Puts recorders in place of all the log-on's hooks, so a test can check what was sent, shown,
// loaded or counted without a network or a window. A playersAt of -1 means the room was never
// given its players.
struct LogonFixture : OnlineFixture {
    std::vector<std::pair<int, int>> sent;
    std::vector<std::string> sentBodies, shown, rooms;
    int closes = 0, lists = 0, timerStarts = 0, timerKills = 0, playersAt = -1;
    int32_t loadResult = 0;
    std::vector<std::string> loaded;
    std::unique_ptr<CArenaLogon> logon;

    void SetUp() override {
        OnlineFixture::SetUp();
        // The arena number and the failure flag are globals that outlive a test, so they are
        // cleared both before and after each one.
        g_System.SetArenaNumber(0);
        g_TheaterLoadFailed = 0;
        ArenaLogonHooks h;
        h.send = [this](CHostMessage& m) {
            const char* text = m.Finish();
            // Finish comes first, as the length is taken from the position of the finished text.
            // The body and its id are stored side by side, so the two lists match entry for entry.
            const std::string body = SentBody(std::string(text, static_cast<size_t>(m.GetPosition())));
            sentBodies.push_back(body);
            sent.push_back(SentId(body));
        };
        h.show = [this](const std::string& t) { shown.push_back(t); };
        h.closeWait = [this] { ++closes; };
        h.listTimer = [this](bool on) { ++(on ? timerStarts : timerKills); };
        h.goToRoom = [this](const std::string& r) { rooms.push_back(r); };
        h.arenaList = [this](CHostMessage) { ++lists; };
        // Keeps only the read position, which shows how much of the message the log-on used before
        // it passed the rest on.
        h.roomPlayers = [this](CHostMessage m) { playersAt = m.GetPosition(); };
        h.loadTheater = [this](const std::string& t, int32_t, int32_t, const std::string& o, int32_t, int32_t) {
            // Overwritten by each load, so it shows the latest one. The result is read at the time
            // of the call, so a test can change loadResult between two messages.
            loaded = {t, o};
            return loadResult;
        };
        logon = std::make_unique<CArenaLogon>(std::move(h));
    }
    void TearDown() override {
        g_System.SetArenaNumber(0);
        g_TheaterLoadFailed = 0;
        OnlineFixture::TearDown();
    }
    bool Give(Body b) { return logon->OnHostMessage(b.Message()); }
    bool GiveText(const std::string& text) {
        CHostMessage m;
        m.FromText(text);
        return logon->OnHostMessage(m);
    }
    // Through the list, the acceptance of arena 3 and the greeting: waiting for the entry.
    void ToEntry() {
        // Enter goes to the list only when the arena number is 0; with another number it waits for
        // the greeting. The ASSERT lines leave just this helper, not the test that called it.
        g_System.SetArenaNumber(0);
        logon->Enter();
        ASSERT_TRUE(Give(Body(2, 33).Num2(0)));
        g_System.SetArenaNumber(3);  // the selection dialog's choice
        ASSERT_TRUE(Give(Body(3, 4)));
        ASSERT_TRUE(Give(Body(9, 1).Str(kHostGreetingWord)));
        ASSERT_EQ(logon->State(), CArenaLogon::kWaitEntry);
        // What was sent on the way is forgotten, so a test sees only the messages that follow the
        // entry.
        sent.clear();
        sentBodies.clear();
    }
};

TEST_F(LogonFixture, FirstVisitAsksForTheListEveryTenSecondsUntilItComes) {
    logon->Enter();
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitList);
    logon->OnTimer(2);  // another timer does nothing
    logon->OnTimer(CArenaLogon::kListTimerId);
    // One request comes from Enter and one from the list timer; the tick of timer 2 adds none. The
    // test calls OnTimer itself, so it checks the repeat but not the ten seconds.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 34}, {2, 34}}));
    EXPECT_EQ(timerStarts, 2);
    // (2,24) is the arena records only for the selection dialog: the log-on leaves it.
    EXPECT_FALSE(Give(Body(2, 24).Num2(0)));
    EXPECT_TRUE(Give(Body(2, 33).Num2(0)));
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitAccept);
    logon->OnTimer(CArenaLogon::kListTimerId);
    EXPECT_EQ(sent.size(), 2u) << "no request once the list is there";
}

TEST_F(LogonFixture, RefusalsWhileWaitingForTheList) {
    const struct {
        std::string message;
        bool taken;
        UINT text;
    } cases[] = {
        {Body(2, 1).Text(), true, 5345},
        {ErrorReply(23, 7, 2, 13), true, 5346},
        {ErrorReply(23, 8, 2, 13), true, 5347},
        {ErrorReply(23, 9, 2, 13), true, 5348},
        {ErrorReply(23, 5, 2, 13), false, 0},
        {"!", false, 0},
    };
    for (const auto& c : cases) {
        shown.clear();
        sentBodies.clear();
        // All cases share one log-on, so Enter must bring it back to waiting for the list from
        // whatever state the case before left.
        logon->Enter();
        EXPECT_EQ(GiveText(c.message), c.taken) << c.message;
        if (!c.taken) continue;
        EXPECT_EQ(logon->State(), CArenaLogon::kInArena);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], OnlineString(c.text));
    }
    // The out-dated switchboard is answered with (9,0) and the number 3 as the host reads it.
    logon->Enter();
    // Cleared after Enter, so that its list request is not counted as the answer.
    sentBodies.clear();
    GiveText(Body(2, 1).Text());
    ASSERT_EQ(sentBodies.size(), 1u);
    ASSERT_FALSE(sentBodies[0].empty());
    EXPECT_EQ(sentBodies[0][0], char(31 + 33));
    CHostMessage answer;
    answer.FromText(sentBodies[0]);
    answer.SetPosition(1);
    EXPECT_EQ(answer.GetNumber(4), 3);
    // The number ends exactly where the text ends, so the answer carries nothing after it.
    EXPECT_EQ(answer.GetPosition(), answer.GetTextLength());
}

TEST_F(LogonFixture, AcceptanceAndItsRefusals) {
    logon->Enter();
    Give(Body(2, 33).Num2(0));
    g_System.SetArenaNumber(4);
    // The host and the program disagree about the arena: straight to the first club.
    EXPECT_TRUE(GiveText(ErrorReply(7, 0, 3, 4)));
    EXPECT_EQ(rooms, std::vector<std::string>{"oc1"});
    EXPECT_EQ(logon->State(), CArenaLogon::kInArena);

    logon->Enter();
    Give(Body(2, 33).Num2(0));
    sent.clear();
    EXPECT_TRUE(GiveText(ErrorReply(24, 0, 3, 4)));
    // The list of shown texts was never cleared, so a size of 1 also proves that the disagreement
    // above went to the club without a message.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], OnlineString(5349));
    EXPECT_EQ(closes, 1);
    // The refused player is asked to choose again: a new list request goes out and the state
    // returns to waiting for the list.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 34}}));
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitList);

    // Any other error reply asks again and leaves the message to the room.
    Give(Body(2, 33).Num2(0));
    EXPECT_FALSE(GiveText(ErrorReply(23, 13, 3, 4)));
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitList);
}

TEST_F(LogonFixture, GreetingWithAndWithoutAChosenArena) {
    // Back from a club: the arena number is cleared, the greeting leads to the list.
    g_System.SetArenaNumber(2);
    // With an arena number set, Enter waits for the greeting and asks for nothing yet.
    logon->Enter();
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitGreeting);
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
    EXPECT_FALSE(Give(Body(1, 2).Str("chat")));
    EXPECT_TRUE(Give(Body(9, 1).Str(kHostGreetingWord)));
    // Nothing was cleared before this, so the single entry also shows that neither Enter nor the
    // chat line caused a message.
    EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 13}}));
    EXPECT_EQ(logon->State(), CArenaLogon::kWaitList);

    sent.clear();
    ToEntry();
    EXPECT_EQ(logon->ChosenArena(), 3);
}

TEST_F(LogonFixture, EveryRefusalOfTheEntryWaitsForTheNextGreeting) {
    const struct {
        std::string message;
        std::string text;
    } cases[] = {
        {Body(9, 8).Text(), OnlineString(5408)},
        {Body(9, 9).Text(), OnlineString(5350)},
        {Body(9, 10).Str("Not today.").Text(), "Not today."},
        {Body(9, 10).Str("").Text(), OnlineString(5407)},
        {Body(9, 10).Text(), OnlineString(5407)},  // the reason cut off
        {ErrorReply(23, 7, 2, 28), OnlineString(5351)},
        {ErrorReply(23, 8, 2, 28), OnlineString(5352)},
        {ErrorReply(23, 9, 2, 28), OnlineString(5348)},
        {ErrorReply(26, 20, 2, 28), OnlineString(5350)},
    };
    for (const auto& c : cases) {
        // A refusal drops back to waiting for the greeting, so every case has to walk the whole
        // way to the entry again.
        ToEntry();
        shown.clear();
        // The count is compared with its value after ToEntry, because the way there and the cases
        // before may have closed the wait too.
        const int before = closes;
        EXPECT_TRUE(GiveText(c.message));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.text);
        EXPECT_EQ(closes, before + 1);
        EXPECT_EQ(logon->State(), CArenaLogon::kWaitGreeting);
        EXPECT_EQ(logon->ChosenArena(), 0);
        EXPECT_EQ(g_System.GetArenaNumber(), 0);
    }
    ToEntry();
    // An error pair that is not in the table is not taken, and is left for the room to handle.
    EXPECT_FALSE(GiveText(ErrorReply(23, 13, 2, 28)));
}

TEST_F(LogonFixture, TheEntryStoresThePlayerAndPassesTheRoomsPlayers) {
    ToEntry();
    // (13,0) with its directory size, then (13,1) in the same body with the own entry.
    CHostMessage m;
    m.Begin(1).PutByte(13 + 38).PutByte(0).PutNumber(1, 40).PutByte(13 + 38).PutByte(1).PutByte(1);
    // The byte 64 + 2 must come out as country 2, so the 64 is no part of the country number.
    m.PutNumber(1, 17).PutNumber(4, 0).PutByte(64 + 2).PutShortString("ANN").PutShortString("Anna");
    m.PutNumber(4, 0).PutShortString("");
    const std::string text(m.Finish());
    EXPECT_TRUE(GiveText(text));
    EXPECT_EQ(logon->State(), CArenaLogon::kInArena);
    EXPECT_EQ(g_User.GetPlayerID(), "ANN");
    EXPECT_EQ(g_User.GetHandle(), "Anna");
    EXPECT_EQ(g_User.GetCountry(), 2);
    EXPECT_EQ(g_System.GetArenaNumber(), 3);
    EXPECT_EQ(playersAt, 6) << "at the player count after (13,0), its number and (13,1)";

    // Cut short anywhere: no fault, nothing stored before the handle is whole.
    const size_t whole = text.find("Anna") + 4;
    for (size_t n = 0; n < text.size(); ++n) {
        ToEntry();
        // Set again for each length, because a longer prefix of an earlier round may have stored
        // "ANN". A text cut after "Ann" must still leave "ME1".
        g_User.SetPlayerID("ME1");
        GiveText(text.substr(0, n));
        EXPECT_EQ(g_User.GetPlayerID(), n >= whole ? "ANN" : "ME1") << n;
    }
}

TEST_F(LogonFixture, ArenaDataLoadsTheTheaterAndReportsEachFailure) {
    logon->Enter();
    GiveText(ErrorReply(23, 7, 2, 13));  // state 0
    // The four numbers only fill their places in the message: the load hook ignores them, and the
    // test compares just the two file names.
    const auto data = [] {
        return Body(0, 8).Str("terhteur.btf").Num5(3).Num5(4).Str("terhteur.odt").Num5(5).Num5(6).Text();
    };
    const std::string old = OnlineString(6002), missing = OnlineString(6001), back = OnlineString(6003);
    // Bits 1 and 4 report the first and second file as missing, 2 and 8 as old, and the old files
    // are told first. Of the bits from 0x100 up only one text is shown: 0x200 wins over 0x800, and
    // 0x800 over 0x100. A bit with no text, such as 0x10, reports nothing.
    const struct {
        int32_t result;
        std::string report;  // empty: no message, the flag stays clear
    } cases[] = {
        {0, ""},
        {1, missing + "terhteur.btf\n" + back},
        {4, missing + "terhteur.odt\n" + back},
        {1 | 4, missing + "terhteur.btf and terhteur.odt\n" + back},
        {2, old + "\nterhteur.btf\n" + back},
        {2 | 8, old + "\nterhteur.btf\nterhteur.odt\n" + back},
        {8 | 1, old + "\nterhteur.odt\n\n\n" + missing + "terhteur.btf\n" + back},
        // The terrain library's own failures are told too, and send the player back.
        {0x100, OnlineString(61216) + "\n" + back},
        {0x200 | 0x800, OnlineString(61217) + "\n" + back},
        {0x400, OnlineString(61218) + "\n" + back},
        {0x800 | 0x100, OnlineString(61219) + "\n" + back},
        {2 | 0x400, old + "\nterhteur.btf\n" + OnlineString(61218) + "\n" + back},
        {0x10, ""},
    };
    for (const auto& c : cases) {
        shown.clear();
        // Reset by hand in each round, so the check for 0 shows that this load left the flag
        // alone.
        g_TheaterLoadFailed = 0;
        loadResult = c.result;
        EXPECT_FALSE(GiveText(data())) << "the room sees (0,8) too";
        EXPECT_EQ(loaded, (std::vector<std::string>{"terhteur.btf", "terhteur.odt"}));
        if (c.report.empty()) {
            EXPECT_TRUE(shown.empty()) << c.result;
            EXPECT_EQ(g_TheaterLoadFailed, 0);
        } else {
            ASSERT_EQ(shown.size(), 1u) << c.result;
            EXPECT_EQ(shown[0], c.report) << c.result;
            EXPECT_EQ(g_TheaterLoadFailed, 1);
        }
    }
}

TEST_F(LogonFixture, TheReportReadsTheLoadersOwnBits) {
    // The loader's real result for files that are not there.
    const int32_t result = LoadTheater("nosuch.btf", -1, 0, "nosuch.odt", -1, 0);
    // Stops here if the loader did not call the terrain file missing, since the texts checked
    // below depend on that bit.
    ASSERT_NE(result & THEATER_TERRAIN_MISSING, 0);
    const std::string report = TheaterFailureReport(result, "nosuch.btf", "nosuch.odt");
    EXPECT_NE(report.find(OnlineString(6001)), std::string::npos);
    EXPECT_NE(report.find("nosuch.btf"), std::string::npos);
    // The same text as bit 0x400 in the table above. Neither file name appears, because this
    // failure belongs to no single file.
    EXPECT_EQ(TheaterFailureReport(THEATER_NO_VIEW, "a", "b"), OnlineString(61218) + "\n" + OnlineString(6003));
}

}  // namespace
