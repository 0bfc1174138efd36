// The kill board, the roster, the radio room and the player search, information and score
// dialogs: their replies read row by row, their rules, and what they send.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "core/error_reporter.h"
#include "frontend/file_exists_dlg.h"
#include "gamesound/sound_entries.h"
#include "online/conference.h"
#include "online/headquarters.h"
#include "online/kill_board.h"
#include "online/player_search.h"
#include "online/radio_room.h"
#include "online/roster.h"
#include "online/tests/online_fixture.h"
#include "platform/ui/input.h"
#include "testsupport/temp_dir.h"
#include "testsupport/dialog_view.h"

using namespace onlinetest;

namespace {

// Builds the host's replies by hand and feeds them to the boards, the roster, the radio room and
// the player dialogs, checking the rows read and the messages sent back. Reply joins a class, a
// kind and a list of entry writers into one message, can cut it short, and leaves it positioned
// behind its header. BoardFixture passes such replies to a headquarters or the room, while
// RadioFixture swaps the room for a conference document's radio room. Windows open only on replies
// that were asked for, so requests precede replies. Later tests damage the same messages
// systematically and at random.
CHostMessage Reply(int16_t cls, int16_t kind, const std::vector<std::function<void(CHostMessage&)>>& entries,
                   size_t cut = std::string::npos) {
    CHostMessage m;
    m.Begin(1).PutByte(cls + 38).PutByte(kind);
    for (const auto& e : entries) e(m);
    std::string text(m.Finish());
    // The cut counts from the start of the finished text, header included, so a cut of 2 leaves no
    // entry at all.
    if (cut != std::string::npos) text = text.substr(0, cut);
    CHostMessage out;
    // The text goes into a second message so that it is read as received, not from the state left
    // by writing. Position 2 is just behind class and kind.
    out.FromText(text);
    out.SetPosition(2);
    return out;
}

auto Rank(int rank, int score, char country, const char* cpid, const char* handle, const char* email) {
    // The closure keeps the pointers, not copies of the strings, so the arguments must outlive the
    // reply's building; the literals used here do.
    return [=](CHostMessage& m) {
        m.PutNumber(3, rank).PutNumber(3, score).PutByte(country).PutShortString(cpid).PutShortString(handle)
            .PutShortString(email);
    };
}
auto Country(char country, int a, int b, int c, int d, int e) {
    return [=](CHostMessage& m) {
        m.PutByte(country);
        for (int v : {a, b, c, d, e}) m.PutNumber(3, static_cast<uint32_t>(v));
    };
}
auto Squad(int score, const char* leader, const char* name) {
    // The leader precedes the name on the wire, whereas the finished row shows the name first.
    return [=](CHostMessage& m) { m.PutNumber(3, score).PutShortString(leader).PutShortString(name); };
}

}  // namespace

TEST(KillBoardRows, EachBoardWritesItsRowFormat) {
    const struct {
        int16_t kind;
        std::vector<std::function<void(CHostMessage&)>> entries;
        int32_t shown;
        std::vector<std::string> rows;
    } cases[] = {
        {5, {Rank(1, 950, 'A', "AB1", "Bob", "bob@x.org"), Rank(2, 10, 'C', "Z9", "Zed", "")}, 0,
         {"1\tBob\tAB1\t950\tA\tbob@x.org", "2\tZed\tZ9\t10\tC\t"}},
        {19, {Rank(7, 0, 'B', "B7", "Bo", "b@b")}, 0, {"7\tBo\tB7\t0\tB\tb@b"}},
        {18, {Country('A', 12, 30, 4500, 800, 9), Country('B', 0, 0, 0, 0, 0)}, 0,
         {"A\t12\t30\t4500\t800\t9", "B\t0\t0\t0\t0\t0"}},
        // The squadron rank counts rows in arrival order, on from the rows shown.
        {21, {Squad(300, "AB1", "Aces"), Squad(200, "C3", "Cats")}, 0, {"1\tAces\tAB1\t300", "2\tCats\tC3\t200"}},
        {22, {Squad(5, "D4", "Dogs")}, 4, {"5\tDogs\tD4\t5"}},
        {20, {Squad(5, "D4", "Dogs")}, 0, {}},
    };
    // Kinds 5 and 19 share the player format, 21 and 22 the squadron format. Kind 20 gets a
    // well-formed squadron entry and still yields no row, as it is none of the boards.
    for (const auto& c : cases) {
        CHostMessage m = Reply(2, c.kind, c.entries);
        EXPECT_EQ(ReadKillBoardRows(m, c.kind, c.shown), c.rows) << c.kind;
    }
}

TEST(KillBoardRows, AnEntryCutShortEndsTheReplyWithTheWholeOnesKept) {
    const struct {
        int16_t kind;
        std::function<void(CHostMessage&)> a, b;
    } cases[] = {
        {5, Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org"), Rank(2, 1, 'B', "CD2", "Cy", "cy@x.org")},
        {18, Country('A', 1, 2, 3, 4, 5), Country('B', 6, 7, 8, 9, 10)},
        {21, Squad(3, "AB1", "Aces"), Squad(2, "CD2", "Cats")},
    };
    for (const auto& c : cases) {
        const std::string one = Reply(2, c.kind, {c.a}).GetText();
        const std::string two = Reply(2, c.kind, {c.a, c.b}).GetText();
        // Both replies begin with the same header and first entry, so the shorter one's size is
        // the offset at which the second entry starts in the longer one.
        const size_t end = two.size(), oneEnd = one.size();
        for (size_t n = 2; n <= end; ++n) {
            CHostMessage m = Reply(2, c.kind, {c.a, c.b}, n);
            // From oneEnd up to end - 1 the second entry is incomplete and one row remains; below
            // oneEnd there is none, and only the full text gives two.
            const size_t expected = n == end ? 2 : (n >= oneEnd ? 1 : 0);
            EXPECT_EQ(ReadKillBoardRows(m, c.kind, 0).size(), expected) << c.kind << " cut at " << n;
        }
    }
}

TEST(KillBoardMenuItems, InformationOnlyOnItsOwnBoardsAndOnlyOnARow) {
    const auto commands = [](int16_t kind, int32_t row) {
        std::vector<UINT> out;
        for (const KillBoardMenuItem& i : KillBoardMenu(kind, row)) out.push_back(i.command);
        return out;
    };
    // These five commands close every menu in the same order, whatever the board or row; only the
    // commands ahead of them vary.
    const std::vector<UINT> boards{1096, 1097, 1111, 1110, 1098};
    const auto with = [&](std::vector<UINT> head) {
        head.insert(head.end(), boards.begin(), boards.end());
        return head;
    };
    EXPECT_EQ(commands(5, 0), with({21, 53}));
    EXPECT_EQ(commands(19, 3), with({21, 53}));
    EXPECT_EQ(commands(21, 0), with({123, 53}));
    EXPECT_EQ(commands(22, 1), with({123, 53}));
    // Board 18 lists countries, so even a valid row adds no information command. Row -1 means no
    // row was hit and removes it from board 5 as well.
    EXPECT_EQ(commands(18, 0), with({53}));
    EXPECT_EQ(commands(5, -1), with({53}));
}

namespace {

struct BoardFixture : OnlineFixture {
    void SetUp() override {
        OnlineFixture::SetUp();
        RegisterBoardStrings();
        // Removes the stored board, so that the first request goes to board 5 instead of one left
        // by an earlier test.
        g_System.GetProfile().WriteProfileString(kKillBoardSection, kKillBoardKey, std::nullopt);
    }
    // A reply delivered to the headquarters as the host sends it.
    static void Board(CHeadquarters& hq, CHostMessage reply) {
        // Reply leaves the position behind the header, but OnHostMessage reads class and kind
        // itself. The parameter is a copy, so the caller's message keeps its position.
        reply.SetPosition(0);
        hq.OnHostMessage(reply);
    }
    // Points at a headquarters local to the running test; the fixture does not own it.
    CHeadquarters* hq = nullptr;
    CKillBoardWnd* OpenBoard() const {
        // Yields null while there is no headquarters or no board, and also for a board window of
        // another type.
        auto* window = hq ? dynamic_cast<CKillBoardWindow*>(hq->KillBoard()) : nullptr;
        return window ? &window->Wnd() : nullptr;
    }
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

}  // namespace

TEST_F(BoardFixture, TheBoardOpensOnAnAskedReplyFollowsItsButtonsAndIsAskedForAgainAsLastShown) {
    // Installed before the headquarters is asked for anything, since its window is created when
    // the first wanted reply arrives.
    InstallKillBoard();
    CHeadquarters hq;
    this->hq = &hq;
    g_pOnlineRoom = &hq;
    // A reply before anything was asked for is ignored while no window exists.
    Board(hq, Reply(2, 5, {Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org")}));
    EXPECT_EQ(hq.KillBoard(), nullptr);
    // Sends the request and marks the board as wanted; the same reply that was ignored above now
    // opens the window.
    hq.OnKillBoard();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 5}}));
    Board(hq, Reply(2, 5, {Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org")}));
    ASSERT_NE(hq.KillBoard(), nullptr);
    // The reference stays usable after the close command below, because closing keeps the window
    // object for the next request.
    CKillBoardWnd& w = *OpenBoard();
    EXPECT_EQ(w.Kind(), 5);
    EXPECT_EQ(w.m_grid.GetRowCount(), 1);
    // A reply of another board than the one shown is ignored entirely.
    Board(hq, Reply(2, 18, {Country('A', 1, 2, 3, 4, 5)}));
    EXPECT_EQ(w.m_grid.GetRowCount(), 1);
    // Player Info from the clicked row sends its CPID.
    link->sent.clear();
    w.SetClickedRow(0);
    w.SendMessage(WM_COMMAND, CKillBoardWnd::kCmdPlayerInfo, 0);
    ASSERT_EQ(link->sent.size(), 1u);
    // Behind the two header characters a short string is its length plus 33, then its text: 36
    // followed by AB1.
    EXPECT_EQ(SentBodies()[0].substr(2), std::string(1, char(33 + 3)) + "AB1");
    // A board button stops the board shown and asks for its own.
    link->sent.clear();
    w.SendMessage(WM_COMMAND, 1097, 0);
    // The stop (2, 23) must come before the new request. The rows are emptied at once, without
    // waiting for board 19's reply.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 23}, {2, 19}}));
    EXPECT_EQ(w.m_grid.GetRowCount(), 0);
    Board(hq, Reply(2, 19, {Rank(4, 9, 'B', "B4", "Bea", "")}));
    EXPECT_EQ(w.m_grid.GetRowCount(), 1);
    // Closing keeps the board and stops it; asking again asks for it first.
    link->sent.clear();
    w.SendMessage(WM_COMMAND, CKillBoardWnd::kCmdClose, 0);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 23}}));
    // Command 1097 led to board 19, and that kind is what the profile keeps; the next OnKillBoard
    // asks for it without a button press.
    EXPECT_EQ(StoredKillBoardKind(), 19);
    link->sent.clear();
    hq.OnKillBoard();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 19}}));
    // The asked-for reply empties the rows shown before and fills them afresh.
    Board(hq, Reply(2, 19, {Rank(1, 9, 'B', "B4", "Bea", ""), Rank(2, 3, 'A', "AB1", "Bob", "")}));
    EXPECT_EQ(w.m_grid.GetRowCount(), 2);
    // The local headquarters dies at the end of this test, before TearDown, so the global must
    // point back at the fixture's room.
    g_pOnlineRoom = room.get();
}

TEST_F(BoardFixture, OtherPlayersAddressesReachOnlyTheFileThePlayerSaves) {
    testsupport::TempDir dir;
    InstallKillBoard();
    CHeadquarters hq;
    this->hq = &hq;
    g_pOnlineRoom = &hq;
    hq.OnKillBoard();
    // The second entry is cut short: its loss is logged, without the addresses.
    const std::string whole = Reply(2, 5, {Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org"),
                                           Rank(2, 1, 'B', "CD2", "Cy", "cy@x.org")}).GetText();
    // Six characters short cuts into the last address, whose length still announces eight, so the
    // whole second entry is dropped.
    Board(hq, Reply(2, 5, {Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org"), Rank(2, 1, 'B', "CD2", "Cy", "cy@x.org")},
                     whole.size() - 6));
    ASSERT_NE(OpenBoard(), nullptr);
    // An address in the room's text would show up as an '@', whether it came from the kept entry
    // or from the lost one.
    EXPECT_EQ(RoomText().find('@'), std::string::npos);
    const std::string file = (dir.path() / "board.txt").string();
    ASSERT_TRUE(OpenBoard()->SaveTo(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The header row ends with a tab and the data row does not. Only the complete entry is in the
    // file.
    EXPECT_EQ(text.str(), "Rank\tHandle\tCPID\tScore\tCountry\tEmail\t\n1\tBob\tAB1\t2\tA\tbob@x.org\n");
    // Saving again over the file asks first; Append keeps what it held.
    ui.OnNextModal([this](CWnd& w) { ui.Click(static_cast<CDialog&>(w), kFileExistsAppend); });
    // SaveTo runs the question modally and returns after it closes, which is why the answer had to
    // be prepared beforehand.
    ASSERT_TRUE(OpenBoard()->SaveTo(file));
    std::ifstream again(file);
    std::stringstream both;
    both << again.rdbuf();
    // Append writes the header again too, so the file holds the first text exactly twice.
    EXPECT_EQ(both.str(), text.str() + text.str());
    g_pOnlineRoom = room.get();
}

// ---------------------------------------------------------------- roster

TEST(RosterRows, LocationsByNumber) {
    // A plain TEST has no fixture to set up the strings these texts are built from.
    RegisterBoardStrings();
    const struct {
        int32_t location;
        const char* text;
    } cases[] = {
        {1, "Officer's Club #1"},  {9, "Officer's Club #9"}, {10, "Location 10"},   {0, "Location 0"},
        {101, "Headquarters B"},   {5015, "On Radio Ch 15"}, {9999, "On Radio Ch 999"},
        {100000, "Location 100000"}, {100001, "Flight"},     {2000019, "Flight"},   {2000020, "Dueling"},
        {4001, "Location 4001"},
    };
    // The cases sit on the edges of the ranges: 9 is still a club and 10 is not, 100001 starts the
    // flights, 2000020 the duels. A radio location shows its last three digits without leading
    // zeros, so 5015 gives channel 15.
    for (const auto& c : cases) EXPECT_EQ(RosterLocationText(c.location, 'B'), c.text) << c.location;
    // A ready room and a briefing room name their airfield (none in an empty world).
    EXPECT_EQ(RosterLocationText(2012, 'B'), "Airfield ");
    EXPECT_EQ(RosterLocationText(12345, 'B'), "Briefing Room :5");
}

TEST(RosterRows, GoToOnlyClubsAndTheOwnCountrysPlaces) {
    const struct {
        int32_t location;
        bool allowed;
    } cases[] = {
        {1, true},     {9, true},     {102, true},    {101, false},   {103, false},  {2000, true},
        {2999, true},  {1012, false}, {4000, false},  {7000, true},   {7999, true},  {8000, false},
        {6999, false}, {12345, false}, {100001, false}, {2000020, false},
    };
    // For country 2 the allowed numbers are clubs 1 to 9, the headquarters 100 + 2, the block from
    // 2 * 1000 and the radio channels from (2 + 5) * 1000. The neighbors 1012, 6999 and 8000 lie
    // in blocks of others and are refused.
    for (const auto& c : cases) EXPECT_EQ(CanGoToLocation(c.location, 2), c.allowed) << c.location;
}

namespace {
auto Player(char country, const char* cpid, int location, int plane, const char* handle) {
    return [=](CHostMessage& m) {
        // The country comes first on the wire but third in the row, and the location travels as a
        // number that becomes text only when the row is built.
        m.PutByte(country).PutShortString(cpid).PutNumber(3, static_cast<uint32_t>(location))
            .PutNumber(1, static_cast<uint32_t>(plane)).PutShortString(handle);
    };
}
}  // namespace

TEST_F(BoardFixture, TheRosterOpensOnItsAskedClearingReplyAndGoesOnlyWhereTheRulesAllow) {
    // The Go To rules compare locations with the player's own country; with another one, channel
    // 7004 below would be out of reach.
    g_User.SetCountry(2);
    // A reply without a request is ignored.
    DeliverText(Reply(2, 6, {[](CHostMessage& m) { m.PutNumber(1, 2); }}).GetText());
    EXPECT_EQ(room->GetRosterWnd(), nullptr);
    // Stands in for a request, without which even a clearing reply is dropped. It stays set
    // through the entries that follow, since they open nothing.
    room->SetRosterRequested(true);
    // Entries without the clearing reply first open nothing.
    DeliverText(Reply(2, 6, {Player('B', "AB1", 3, 0, "Bob")}).GetText());
    EXPECT_EQ(room->GetRosterWnd(), nullptr);
    DeliverText(Reply(2, 6, {[](CHostMessage& m) { m.PutNumber(1, 2); }}).GetText());
    ASSERT_NE(room->GetRosterWnd(), nullptr);
    CRosterWnd& w = *room->GetRosterWnd();
    // The clearing reply uses the request up. Later entries are accepted because the window now
    // exists.
    EXPECT_FALSE(room->IsRosterRequested());
    DeliverText(Reply(2, 6, {Player('B', "AB1", 3, 0, "Bob"), Player('A', "CD2", 101, 0, "Cy"),
                             Player('B', "EF3", 7004, 0, "Di")}).GetText());
    // The entries arrive as Bob, Cy, Di, which is already their sorted order, so rows 0 to 2 match
    // the sequence sent.
    EXPECT_EQ(w.RowsReceived(), 3);
    // The rows are kept sorted by handle; the clicked row's location decides.
    std::string text;
    w.m_grid.GetRowText(0, text);
    EXPECT_EQ(text, "Bob\tAB1\tB\tOfficer's Club #3\t");
    link->sent.clear();
    w.SetClickedRow(1);  // Cy at another country's headquarters
    w.SendMessage(WM_COMMAND, CRosterWnd::kCmdGoTo, 0);
    EXPECT_TRUE(link->sent.empty());
    w.SetClickedRow(2);  // Di on channel 4 of country 2: a typed "/tune 4"
    w.SendMessage(WM_COMMAND, CRosterWnd::kCmdGoTo, 0);
    ASSERT_EQ(link->sent.size(), 1u);
    // 7004 is turned into its channel, 7004 - 7000 = 4, and goes out as a chat line instead of a
    // room move.
    EXPECT_EQ(SentBodies()[0].substr(2), "/tune 4");
    link->sent.clear();
    w.SendMessage(WM_COMMAND, CRosterWnd::kCmdPlayerInfo, 0);
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{2, 9}));
    // Skips the length character as well as the header. The clicked row is still 2, so this is
    // Di's CPID.
    EXPECT_EQ(SentBodies()[0].substr(3), "EF3");
    // A cut entry ends the reply; a clearing reply empties the roster.
    const std::string two = Reply(2, 6, {Player('B', "GH4", 1, 0, "Ed"), Player('B', "IJ5", 1, 0, "Fa")}).GetText();
    DeliverText(two.substr(0, two.size() - 7));
    // The cut falls inside the second entry, so Ed alone is added to the three rows received
    // before.
    EXPECT_EQ(w.RowsReceived(), 4);
    DeliverText(Reply(2, 6, {[](CHostMessage& m) { m.PutNumber(1, 0); }}).GetText());
    EXPECT_EQ(w.m_grid.GetRowCount(), 0);
    // Refresh stops and asks again; closing stops the roster.
    link->sent.clear();
    w.SendMessage(WM_COMMAND, CRosterWnd::kCmdRefresh, 0);
    // Stopping before asking again keeps the order that the kill board's buttons use as well.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 16}, {2, 6}}));
    // g_User outlives the fixture's windows, so the country is put back for the tests that follow.
    g_User.SetCountry(1);
}

// ---------------------------------------------------------------- radio room

TEST(RadioRoom, RoomNumbersAndTheChannelsTheDialogTakes) {
    CRadioRoom radio;
    for (int n : {5000, 7123, 9999}) EXPECT_TRUE(radio.AcceptRoomNumber(n)) << n;
    // The loop ended on 9999, and the channel is the number's last three digits. Accepting 5000 is
    // therefore allowed although its channel is 0.
    EXPECT_EQ(radio.Channel(), 999);
    radio.AcceptRoomNumber(7123);
    EXPECT_EQ(radio.Channel(), 123);
    for (int n : {4999, 10000, 103, 1}) EXPECT_FALSE(radio.AcceptRoomNumber(n)) << n;
    // The number is (country + 5) * 1000 + channel: country 2 with channel 15 gives 7015.
    EXPECT_EQ(RadioRoomNumber(2, 15), 7015);
    EXPECT_EQ(RadioRoomNumber(3, 999), 8999);
    const struct {
        const char* text;
        bool ok;
        int32_t channel;
    } cases[] = {{"1", true, 1}, {"999", true, 999}, {" 42 ", true, 42}, {"0", false, 0},  {"1000", false, 0},
                 {"", false, 0}, {"1.5", false, 0},  {"-3", false, 0},   {"12a", false, 0}, {"0007", false, 0}};
    // Blanks around a number are ignored, but "0007" is refused although its value is in range.
    // The channel is compared only for accepted texts; the zeros in the other cases are fillers.
    for (const auto& c : cases) {
        int32_t channel = 0;
        EXPECT_EQ(ParseRadioChannel(c.text, &channel), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(channel, c.channel) << c.text;
        }
    }
}

namespace {

// Replaces the base fixture's single room with a document that owns the rooms and a view that
// carries the timers. The radio pointer is borrowed from the document and dies with it.
struct RadioFixture : OnlineFixture {
    std::unique_ptr<CConferenceDoc> doc;
    std::unique_ptr<CConferenceView> view;
    CRadioRoom* radio = nullptr;
    void SetUp() override {
        OnlineFixture::SetUp();
        // Cleared before the room is destroyed, so the global at no time points at a dead room.
        g_pOnlineRoom = nullptr;
        room.reset();
        doc = std::make_unique<CConferenceDoc>();
        view = std::make_unique<CConferenceView>();
        view->CreateWnd(nullptr, "", RECT{0, 0, 1024, 768}, false);
        radio = dynamic_cast<CRadioRoom*>(doc->Room("radioroom"));
        g_pOnlineRoom = radio;
        g_pCurrentRoom = radio;
        // The limit counts sixtieths of a second: 420 * 1000 / 60 = 7000 milliseconds, the timer
        // value tested below.
        g_VoiceTimeLimit = 420;
    }
    void TearDown() override {
        // Capture state is global, so a test that stops in the middle of talking would otherwise
        // hand it to the next one.
        g_VoiceCapturing = 0;
        g_VoiceCaptureMode = 0;
        g_VoiceTimeLimit = 420;
        // The view goes before the document, and its global pointer is cleared in between, so
        // nothing reaches a destroyed view while the rooms are torn down.
        view.reset();
        g_pConferenceView = nullptr;
        doc.reset();
        OnlineFixture::TearDown();
    }
};

}  // namespace

TEST_F(RadioFixture, PushToTalkEndsAtTheReleaseOrTheLimitAndItsTimerGoesWithIt) {
    ASSERT_NE(radio, nullptr);
    // The talk timer is set on the system's view; if that were another window, the timer checks
    // would look in the wrong place.
    ASSERT_EQ(g_System.GetView(), view.get());
    radio->OnNetworkVoice();
    EXPECT_EQ(g_VoiceCapturing, 1);
    EXPECT_EQ(ui.TimerElapse(*view, CRadioRoom::kTalkTimer), 7000u);
    // A second press while talking changes nothing.
    radio->OnNetworkVoice();
    // The release must both stop the capture and remove the timer, or the leftover timer could end
    // a later capture early.
    radio->OnLButtonUp(0, POINT{150, 500});
    EXPECT_EQ(g_VoiceCapturing, 0);
    EXPECT_FALSE(ui.IsTimerSet(*view, CRadioRoom::kTalkTimer));
    // The host lifts the limit: the next capture runs until the release, however long.
    g_VoiceTimeLimit = 0;
    radio->OnNetworkVoice();
    // Far beyond the 7000 milliseconds of the first capture, so a timer left over from it would
    // show here.
    ui.AdvanceTime(30000);
    EXPECT_EQ(g_VoiceCapturing, 1);
    radio->OnLButtonUp(0, POINT{150, 500});
    // With a limit the timer ends the capture.
    g_VoiceTimeLimit = 60;
    radio->OnNetworkVoice();
    // 60 sixtieths are 1000 milliseconds, so this step reaches the limit exactly, with no button
    // release.
    ui.AdvanceTime(1000);
    EXPECT_EQ(g_VoiceCapturing, 0);
    EXPECT_FALSE(ui.IsTimerSet(*view, CRadioRoom::kTalkTimer));
}

// A hot spot that names a room goes only to a room the program has (the sector chart to the
// situation map); without it the radio room keeps its other three.
TEST_F(RadioFixture, EveryRoomItsHotSpotsNameIsThere) {
    // The hot spots are looked at after Enter and before Leave, while the room is in use.
    radio->Enter();
    const bool map = CBaseRoom::FindRoom("sitmap") != nullptr;
    EXPECT_EQ(radio->HotSpots().size(), map ? 4u : 3u);
    for (const auto& h : radio->HotSpots()) {
        // A null name marks a hot spot that leads to no room, so there is nothing to look up.
        if (h->m_pRoomName) {
            EXPECT_NE(CBaseRoom::FindRoom(h->m_pRoomName), nullptr) << h->m_pRoomName;
        }
    }
    radio->Leave();
}

// Tuned to another channel, the radio room's exit still leads to the room the player came
// from, not to the channel he left.
TEST_F(RadioFixture, AChannelChangeKeepsTheWayOut) {
    auto* hq = dynamic_cast<CRoom*>(CBaseRoom::FindRoom("hq"));
    ASSERT_NE(hq, nullptr);
    // Gives the headquarters the number 101, which both channel moves must preserve as the way
    // back.
    ASSERT_TRUE(hq->AcceptRoomNumber(101));
    g_pOnlineRoom = hq;
    g_pCurrentRoom = hq;
    for (const int number : {6001, 6002}) {
        // The first move leaves the headquarters, the second goes from channel 1 to channel 2.
        // Recording the previous room on both would turn 101 into 6001 on the second pass.
        hq->OnHostMessage(Body(3, 2).Num4(number).Message());
        ASSERT_EQ(CurrentOnlineRoom(), radio) << number;
        EXPECT_EQ(radio->GetRoomNumber(), number);
        EXPECT_EQ(radio->m_nPrevRoomNumber, 101) << number;
    }
    link->sent.clear();
    RadioRoomExit();
    ASSERT_EQ(link->sent.size(), 2u);
    CHostMessage move;
    move.FromText(SentBodies()[1]);
    move.SetPosition(2);
    // The first message of the exit is the tune and the second the move; its number is 101,
    // neither of the channels.
    EXPECT_EQ(move.GetNumber(3), 101);
    radio->Leave();
}

TEST_F(RadioFixture, ExitSendsTheBareTuneThenTheMoveBackAndTheDialogTunes) {
    radio->SetPreviousRoomAndNumber(102, nullptr);
    link->sent.clear();
    // A bare "/tune" takes the exit: the line itself goes to the host first, then a move to the
    // stored room 102.
    radio->ParseChatLine("/tune");
    ASSERT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(SentBodies()[0].substr(2), "/tune");
    EXPECT_EQ(SentId(SentBodies()[1]), (std::pair<int, int>{3, 2}));
    CHostMessage move;
    move.FromText(SentBodies()[1]);
    move.SetPosition(2);
    EXPECT_EQ(move.GetNumber(3), 102);
    // The channel dialog refuses what is not a channel and tunes to one it takes.
    link->sent.clear();
    // Captured by reference; this works because the handler runs inside OnChangeChannel, while the
    // variable is still in scope.
    bool refused = false;
    ui.OnNextModal([this, &refused](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        ui.Type(dlg, CRadioChannelDlg::kChannel, "1000");
        // Queued before the click, because the refusal's message box opens modally within it.
        ui.AnswerMessageBox(IDOK);
        ui.Click(dlg, IDOK);
        // Read between the two clicks: the dialog must still be open after the refusal, so that 12
        // can be typed into it.
        refused = dlg.IsWindow() && !ui.MessageBoxes().empty();
        ui.Type(dlg, CRadioChannelDlg::kChannel, "12");
        ui.Click(dlg, IDOK);
    });
    radio->OnChangeChannel();
    // One message for two clicks on OK shows that the refused 1000 sent nothing.
    ASSERT_EQ(link->sent.size(), 1u);
    EXPECT_TRUE(refused);
    EXPECT_EQ(SentBodies()[0].substr(2), "/tune 12");
}

// ---------------------------------------------------------------- search, information, score

TEST(PlayerSearch, TextsAreCutByTypeAndTheStoredTypeChoosesTheButton) {
    // Types 0 and 1 keep five characters, type 2 keeps 28, and four characters of type 3 pass
    // unchanged.
    EXPECT_EQ(CutSearchText(0, "1234567"), "12345");
    EXPECT_EQ(CutSearchText(1, "1234567"), "12345");
    EXPECT_EQ(CutSearchText(2, std::string(35, 'h')), std::string(28, 'h'));
    EXPECT_EQ(CutSearchText(3, "Aces"), "Aces");
    // Stored values outside 0 to 3, such as 9 or 1257, fall back to type 0, so a strange profile
    // still selects a button.
    for (const auto& [stored, type] : std::vector<std::pair<int, int>>{{0, 0}, {1257, 0}, {9, 0}, {1, 1}, {2, 2}, {3, 3}})
        EXPECT_EQ(SearchTypeOfProfile(stored), type) << stored;
}

TEST(PlayerSearch, ResultsSortAscendingWithEqualKeysLatestFirst) {
    const auto r = [](const char* handle, const char* arena, int number) {
        PlayerResult p;
        p.handle = handle;
        p.arena = arena;
        p.arenaNumber = number;
        return p;
    };
    const std::vector<PlayerResult> results{r("bob", "Solomons", 2), r("Al", "Channel", 1), r("BOB", "Channel", 1)};
    // The result holds indices into the input. Case is ignored, so "bob" at 0 and "BOB" at 2 are
    // equal and the later one comes first, after "Al": 1, 2, 0.
    EXPECT_EQ(SortPlayerResults(results, 0), (std::vector<size_t>{1, 2, 0}));
    // By the arena text, not its number; the two in "Channel" latest first.
    EXPECT_EQ(SortPlayerResults(results, 4), (std::vector<size_t>{2, 1, 0}));
}

TEST_F(OnlineFixture, TheScoreMessageFillsTheStoredOrderAndBothEras) {
    CHostMessage m;
    // The byte after the kind announces the WWI set; with it at 1, a second block of the same
    // layout follows the first.
    m.Begin(1).PutByte(2 + 38).PutByte(8).PutByte(1).PutShortString("AB1").PutNumber(3, 42).PutShortString("2 Zeros")
        .PutShortString("CD2");
    // Per row on the wire: fighter sorties, bomber sorties, fighter and bomber victories,
    // fighter and bomber score; the totals after the four rows.
    for (int era = 0; era < 2; ++era) {
        for (int row = 0; row < 4; ++row) {
            // Encodes each value's origin: era 1, row 3, sixth column becomes 136, so a swapped
            // field or row shows in the number itself.
            const int b = era * 100 + row * 10;
            // Writing the endings 1, 4, 2, 5, 3, 6 means that the reader must regroup them,
            // fighter columns first, for a row to read 1 to 6.
            m.PutNumber(1, b + 1).PutNumber(1, b + 4).PutNumber(1, b + 2).PutNumber(1, b + 5).PutNumber(3, b + 3)
                .PutNumber(3, b + 6);
        }
        m.PutNumber(3, era * 1000 + 777).PutNumber(3, era * 1000 + 888);
    }
    CHostMessage reply;
    reply.FromText(std::string(m.Finish()));
    reply.SetPosition(2);
    PlayerScoreReply score;
    ASSERT_TRUE(ReadPlayerScore(reply, &score));
    EXPECT_TRUE(score.hasWWI);
    EXPECT_EQ(score.lastMission, 42);
    EXPECT_EQ(score.recentKills, "2 Zeros");
    EXPECT_EQ(ScoreRowText(score.ww2, 0), "Landed\t1\t2\t3\t4\t5\t6\t");
    EXPECT_EQ(ScoreRowText(score.ww2, 3), "Crashed\t31\t32\t33\t34\t35\t36\t");
    EXPECT_EQ(ScoreRowText(score.ww1, 1), "Ditched\t111\t112\t113\t114\t115\t116\t");
    // The first block on the wire is the WWII set and the second the WWI set: 1 * 1000 + 777 =
    // 1777.
    EXPECT_EQ(score.ww1.FighterTotal(), 1777);
    EXPECT_EQ(score.ww2.BomberTotal(), 888);
    // The dialog shows the WWII set, the WWI tab swaps in the other.
    reply.SetPosition(2);
    // The dialog parses the reply itself, and ReadPlayerScore has already moved through it, hence
    // the rewind beforehand.
    CPlayerScore dlg(reply);
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.FindControl(CPlayerScore::kTabs)->items.size(), 2u);
    EXPECT_EQ(dlg.GetDlgItemText(CPlayerScore::kFighterTotal), "777");
    ui.SelectTab(dlg, CPlayerScore::kTabs, 1);
    EXPECT_EQ(dlg.GetDlgItemText(CPlayerScore::kFighterTotal), "1777");
    // The tab changes the grid together with the totals; 101 is the first value of era 1, row 0.
    EXPECT_EQ(dlg.Grid()->GetText(0), "Landed\t101\t102\t103\t104\t105\t106\t");
    dlg.DestroyWindow();
}

TEST_F(OnlineFixture, PlayerInformationShowsTheSquadronByItsState) {
    const struct {
        int16_t state;
        const char* text;
        bool squadInfo;
    } cases[] = {{0, "None", false}, {1, "Aces", true}, {2, "Aces (Leader)", true}};
    for (const auto& c : cases) {
        CHostMessage m;
        m.Begin(1).PutByte(2 + 38).PutByte(9).PutShortString("AB1").PutShortString("Bob").PutShortString("b@x")
            .PutByte(2).PutByte(c.state);
        // The squadron's name is on the wire only for states above 0. With state 0 the message
        // ends at the state byte and the dialog shows "None".
        if (c.state > 0) m.PutShortString("Aces");
        CHostMessage reply;
        reply.FromText(std::string(m.Finish()));
        reply.SetPosition(2);
        CPlayerInfoDlg dlg(reply);
        ASSERT_TRUE(dlg.Create(nullptr));
        EXPECT_EQ(dlg.GetDlgItemText(CPlayerInfoDlg::kSquadron), c.text);
        EXPECT_EQ(dlg.GetDlgItemText(CPlayerInfoDlg::kCountry), "B");
        // The squadron button follows the state: disabled at 0, enabled for a member and for a
        // leader.
        EXPECT_EQ(DlgItemEnabled(dlg, CPlayerInfoDlg::kSquadInfo), c.squadInfo);
        // Creating the dialog may have sent something; clearing leaves just the score request to
        // be counted.
        link->sent.clear();
        ui.Click(dlg, CPlayerInfoDlg::kScore);
        ASSERT_EQ(link->sent.size(), 1u);
        EXPECT_EQ(SentId(SentBodies()[0]), (std::pair<int, int>{2, 8}));
        dlg.DestroyWindow();
    }
}

TEST_F(OnlineFixture, SearchSendsTheCutTextAndKeepsItRefusingAnEmptyOne) {
    CPlayerSearchDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    // Picks search type 2, whose limit of 28 characters applies to the text below.
    ui.Click(dlg, CPlayerSearchDlg::kHandle);
    dlg.SetDlgItemText(CPlayerSearchDlg::kText, "");
    ui.AnswerMessageBox(IDOK);
    ui.Click(dlg, IDOK);
    EXPECT_TRUE(link->sent.empty());
    // The refusal leaves the dialog open and sends nothing, so the same dialog can be used for the
    // second attempt.
    EXPECT_TRUE(dlg.IsOpen());
    dlg.SetDlgItemText(CPlayerSearchDlg::kText, std::string(35, 'h'));
    ui.Click(dlg, IDOK);
    ASSERT_EQ(link->sent.size(), 1u);
    // Type 2 becomes 35 and the length 28 becomes 61, both with 33 added. The length is that of
    // the cut text, not of the 35 characters typed.
    EXPECT_EQ(SentBodies()[0].substr(2), std::string(1, char(33 + 2)) + char(33 + 28) + std::string(28, 'h'));
    EXPECT_FALSE(dlg.IsOpen());
    EXPECT_EQ(g_System.GetProfile().GetProfileInt(kPlayerSearchSection, "Type", -1), 2);
    // The next search opens on the stored type and text.
    CPlayerSearchDlg next;
    ASSERT_TRUE(next.Create(nullptr));
    EXPECT_EQ(next.Type(), 2);
    // What is stored is the cut text, so the next search opens with exactly what was sent.
    EXPECT_EQ(next.GetDlgItemText(CPlayerSearchDlg::kText), std::string(28, 'h'));
    next.DestroyWindow();
}

// ---------------------------------------------------------------- damaged replies

TEST_F(BoardFixture, RepliesCutShortOrChangedAtRandomDoNoHarm) {
    // A fixed seed makes a failing sequence of edits repeatable.
    std::mt19937 rng(6107);
    InstallPlayerDialogs();
    InstallKillBoard();
    CHeadquarters hq;
    std::vector<std::string> samples{
        Reply(2, 5, {Rank(1, 2, 'A', "AB1", "Bob", "bob@x.org"), Rank(2, 1, 'B', "C", "Cy", "")}).GetText(),
        Reply(2, 19, {Rank(1, 2, 'A', "AB1", "Bob", "")}).GetText(),
        Reply(2, 18, {Country('A', 1, 2, 3, 4, 5)}).GetText(),
        Reply(2, 21, {Squad(3, "AB1", "Aces"), Squad(1, "B", "B")}).GetText(),
        Reply(2, 22, {Squad(3, "AB1", "Aces")}).GetText(),
        Reply(2, 6, {[](CHostMessage& m) { m.PutNumber(1, 2); }}).GetText(),
        Reply(2, 6, {Player('B', "AB1", 12345, 3, "Bob"), Player('A', "C", 7001, 0, "Cy")}).GetText(),
    };
    {
        // These three replies carry single fields, not a list of entries, so they are written out
        // directly.
        CHostMessage m;
        m.Begin(1).PutByte(2 + 38).PutByte(9).PutShortString("AB1").PutShortString("Bob").PutShortString("b@x")
            .PutByte(2).PutByte(2).PutShortString("Aces");
        samples.emplace_back(m.Finish());
        CHostMessage s;
        s.Begin(1).PutByte(2 + 38).PutByte(8).PutByte(1).PutShortString("AB1").PutNumber(3, 5).PutShortString("k")
            .PutShortString("X");
        for (int i = 0; i < 52; ++i) s.PutNumber(i % 6 < 4 ? 1 : 3, 7);
        samples.emplace_back(s.Finish());
        CHostMessage r;
        r.Begin(1).PutByte(9 + 38).PutByte(7).PutShortString("Bob").PutShortString("AB1").PutShortString("Aces")
            .PutShortString("CO1").PutByte(2).PutShortString("Channel").PutShortString("x").PutNumber(1, 1);
        samples.emplace_back(r.Finish());
    }
    const auto feed = [&](const std::string& text) {
        CHostMessage m;
        m.FromText(text);
        // The cast matters because edits can produce values above 127, which a signed char would
        // turn negative. A kill board reply starts with 2 + 38 + 33 = 73.
        if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 2 + 38 + 33 &&
            IsKillBoardReply(static_cast<int16_t>(static_cast<unsigned char>(text[1]) - 33))) {
            // A board reply is ignored while none was asked for and no window exists, so the chat
            // command goes in first.
            hq.ParseChatLine("/rank");
            hq.OnHostMessage(m);
        } else if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 9 + 38 + 33) {
            // Search results go straight to their reader, which starts behind the header.
            m.SetPosition(2);
            PlayerResult result;
            ReadPlayerResult(m, &result);
        } else {
            // Set anew for each message, since a clearing reply uses the request up and later
            // roster samples would then depend on the window alone.
            room->SetRosterRequested(true);
            room->OnHostMessage(m);
        }
    };
    // The information and score windows each reply opens are closed with the room.
    for (const std::string& sample : samples) {
        // Covers every prefix, from the empty text up to the undamaged reply.
        for (size_t n = 0; n <= sample.size(); ++n) feed(sample.substr(0, n));
        room->Leave();
    }
    for (int round = 0; round < 40; ++round) {
        for (const std::string& sample : samples) {
            std::string m = sample;
            const int edits = 1 + static_cast<int>(rng() % 4);
            // Deletions can empty the text, and the modulo by its size would then divide by zero.
            for (int e = 0; e < edits && !m.empty(); ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 3) {
                    // Replaces with 1 to 255, deletes, or inserts a printable character from 33 to
                    // 122. No zero byte is put in, so the text is not ended early by one.
                    case 0: m[at] = static_cast<char>(1 + rng() % 255); break;
                    case 1: m.erase(at, 1); break;
                    default: m.insert(at, 1, static_cast<char>(33 + rng() % 90)); break;
                }
            }
            feed(m);
        }
        room->Leave();
        // Keeps the messages sent in answer from piling up over the rounds.
        link->sent.clear();
    }
    hq.Leave();
    // The factories are global; removing them leaves the two reply kinds without a window in later
    // tests.
    SetHostWindowFactory(CHostMsgId(2, 9), nullptr);
    SetHostWindowFactory(CHostMsgId(2, 8), nullptr);
}

// ---------------------------------------------------------------- network voice

TEST(NetworkVoice, DataTextsRoundTripAndRefuseWhatIsNotData) {
    std::mt19937 rng(2033);
    // The sizes run from an empty packet over an odd length to 3600 bytes, and the random contents
    // cover zero bytes too.
    for (int n : {0, 1, 2, 60, 3600}) {
        std::vector<uint8_t> data(static_cast<size_t>(n));
        for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> back;
        ASSERT_TRUE(VoiceDataBytes(VoiceDataText(data.data(), n), &back)) << n;
        EXPECT_EQ(back, data) << n;
    }
    std::vector<uint8_t> bytes;
    // One lone character, a letter outside the set, lower case, a blank in an even-length text and
    // a sign are each refused.
    for (const char* bad : {"A", "0G", "ab", "12 4", "-1"}) EXPECT_FALSE(VoiceDataBytes(bad, &bytes)) << bad;
}

TEST_F(RadioFixture, VoiceTravelsAsAHostMessageAndReachesTheVoiceQueueOnlyWithSpeechOn) {
    // Contains 0x00 and 0xFF, which must survive the trip through a text message.
    const unsigned char packet[] = {0x00, 0x7F, 0x80, 0xFF, 0x1B};
    link->sent.clear();
    SendOnlineVoice(packet, 5, 3, 1);
    ASSERT_EQ(link->sent.size(), 1u);
    const std::string body = SentBodies()[0];
    EXPECT_EQ(SentId(body), (std::pair<int, int>{1, 20}));
    // Too long to carry: nothing is sent.
    std::vector<unsigned char> big(kMaxVoiceBytes + 1);
    SendOnlineVoice(big.data(), static_cast<int>(big.size()), 3, 2);
    // Still the one message from before: a single byte over kMaxVoiceBytes suppresses the packet,
    // with no shortened part sent.
    EXPECT_EQ(link->sent.size(), 1u);
    // As the host passes it on (the class written + 38).
    CHostMessage m;
    m.Begin(1).PutByte(1 + 38).PutByte(20).PutByte(1).PutByte(3).PutLongString(VoiceDataText(packet, 5));
    const std::string received(m.Finish());
    // Each delivery builds its own message, so no read position carries over from the one before.
    const auto ToRadio = [this](const std::string& text) {
        CHostMessage in;
        in.FromText(text);
        radio->OnHostMessage(in);
    };
    frame.VoiceQueue().clear();
    g_User.SetSpeechMode(0);
    ToRadio(received);
    // The speech mode is checked on arrival; a packet received with speech off is not kept for
    // later.
    EXPECT_TRUE(frame.VoiceQueue().empty());
    g_User.SetSpeechMode(1);
    ToRadio(received);
    ASSERT_EQ(frame.VoiceQueue().size(), 1u);
    EXPECT_EQ(frame.VoiceQueue().front().data, std::vector<uint8_t>(packet, packet + 5));
    EXPECT_EQ(frame.VoiceQueue().front().channel, 3);
    // The wire's first byte, 1, is queued with 0x10 added; the second is the channel.
    EXPECT_EQ(frame.VoiceQueue().front().flags, 0x11);
    // A packet cut short or with a broken data text is dropped.
    frame.VoiceQueue().clear();
    // Stops one short of the full length, because the whole packet would be queued.
    for (size_t n = 0; n < received.size(); ++n) ToRadio(received.substr(0, n));
    ToRadio(received.substr(0, received.size() - 1) + "Z");
    EXPECT_TRUE(frame.VoiceQueue().empty());
    // Seeded random changes under the sanitizers: nothing but whole packets reaches the queue.
    std::mt19937 rng(1020);
    for (int round = 0; round < 400; ++round) {
        std::string m = received;
        // The bound is drawn again at every check, but it is at least 1 and at most 3, so a round
        // makes one to three changes. They replace characters and leave the length alone.
        for (int e = 0; e < 1 + static_cast<int>(rng() % 3); ++e) m[rng() % m.size()] = static_cast<char>(1 + rng() % 255);
        ToRadio(m);
    }
    // As no edit lengthens the message, a packet that still parses cannot hold more than the
    // original five bytes.
    for (const VoiceRecord& r : frame.VoiceQueue()) EXPECT_LE(r.data.size(), 5u);
    frame.VoiceQueue().clear();
    g_User.SetSpeechMode(0);
}
