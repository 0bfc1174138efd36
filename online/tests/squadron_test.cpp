// The squadron dialogs driven headless: the record (7,10) and its member rows, the changes
// Close sends (7,12), expelling and handing on the lead, the web address filter, the
// invitation's text and its profile key, the operations dialog's buttons, the orders and
// briefing uploads and a briefing's way back through the headquarters' download; every
// squadron message cut short and changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "missions/mission.h"
#include "online/headquarters.h"
#include "online/player_groups.h"
#include "online/squadron.h"
#include "online/tests/online_fixture.h"
#include "platform/base/files.h"
#include "platform/base/web_address.h"
#include "platform/ui/input.h"
#include "testsupport/temp_dir.h"
#include "testsupport/two_sided_mission.h"

using namespace onlinetest;

namespace {

// A (7,10) as the host sends it.
std::string RecordText(const std::string& co, const std::vector<std::string>& members, const std::string& url = "http://example.org/aces") {
    CHostMessage m;
    // The class is written raised by 38 and the kind as it stands, so (7,10) goes in as the bytes
    // 45 and 10. DeliverDownload builds its lines in the same way.
    m.Begin(1).PutByte(7 + 38).PutByte(10);
    m.PutShortString("Aces").PutShortString(co).PutShortString("co@example.org").PutShortString("Nulli secundus");
    m.PutLongString("Fighters of the north.").PutShortString(url).PutShortString("Fridays");
    m.PutNumber(4, 950).PutNumber(4, 120).PutByte(static_cast<int32_t>(members.size()));
    for (const std::string& s : members) m.PutShortString(s);
    return m.Finish();
}

CHostMessage Received(const std::string& text) {
    CHostMessage m;
    m.FromText(text);
    // Position 2 is just past the class and the kind, one character each, so a reader handed this
    // message begins at its first field.
    m.SetPosition(2);
    return m;
}

struct SquadronFixture : OnlineFixture {
    void SetUp() override {
        OnlineFixture::SetUp();
        InstallSquadronDialogs();
    }
    void TearDown() override {
        // The other tests of this program meet invitations without the dialog.
        SetSquadronInviteQuestion(nullptr);
        // The factory for (7,10) is shared by the whole program too; left in place, it would go on
        // making information windows in tests that do not use this fixture.
        SetHostWindowFactory(CHostMsgId(7, 10), nullptr);
        OnlineFixture::TearDown();
    }
    // Makes the information window straight from a record, past the room, so the caller owns it.
    // Its buttons depend on who g_User is, so a test that checks them sets the player ID before
    // calling this.
    std::unique_ptr<CSquadronInfoDlg> Info(const std::string& co, const std::vector<std::string>& members,
                                           const std::string& url = "http://example.org/aces") {
        auto dlg = std::make_unique<CSquadronInfoDlg>(Received(RecordText(co, members, url)));
        EXPECT_TRUE(dlg->Create(nullptr));
        return dlg;
    }
    // Gives the id at the head of each sent body, in the order they went. A body that carries a
    // second id, as a discard does, still counts once here.
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};

std::vector<std::string> Rows(CDialog& dlg) {
    std::vector<std::string> rows;
    CListBox list(&dlg, CSquadronInfoDlg::kMembers);
    for (int i = 0; i < list.GetCount(); ++i) rows.push_back(list.GetText(i));
    return rows;
}

// A sent body read as the host reads it, from after its id.
CHostMessage Reading(const std::string& body) {
    CHostMessage m;
    m.FromText(body);
    m.SetPosition(2);
    return m;
}

// A message built to be sent, read from after its id.
CHostMessage Reading(CHostMessage& sent) {
    // Finish has to run before GetPosition: the position is then the length of the finished text,
    // and the text is copied by that length.
    const char* text = sent.Finish();
    return Reading(SentBody(std::string(text, static_cast<size_t>(sent.GetPosition()))));
}

}  // namespace

TEST(SquadronRecord, TheCoLeadsTheRowsOnceAndACutRecordIsRefused) {
    const std::string text = RecordText("ACE", {"BOB", "ACE", "CY"});
    CHostMessage m = Received(text);
    SquadronRecord r;
    ASSERT_TRUE(ReadSquadronRecord(m, &r));
    EXPECT_EQ(r.name, "Aces");
    EXPECT_EQ(r.description, "Fighters of the north.");
    EXPECT_EQ(r.fighterScore, 950);
    EXPECT_EQ(r.bomberScore, 120);
    // The record names ACE both as CO and as the second member; the rows put him first and drop
    // the repeat, while BOB and CY keep their order.
    EXPECT_EQ(SquadronMemberRows(r), (std::vector<std::string>{"ACE", "BOB", "CY"}));
    // Each length is tried, from the bare id with no fields up to the text less its last
    // character. A refused record must leave the caller's struct as it was, which the name set
    // beforehand shows.
    for (size_t cut = 2; cut < text.size(); ++cut) {
        CHostMessage shortened = Received(text.substr(0, cut));
        SquadronRecord out;
        out.name = "untouched";
        EXPECT_FALSE(ReadSquadronRecord(shortened, &out)) << cut;
        EXPECT_EQ(out.name, "untouched");
    }
}

TEST(SquadronChanges, OneMessagePerChangedTextInFieldOrder) {
    // The texts stand in the order of their field numbers: 1 name, 2 motto, 3 description, 4 web
    // address, 5 night.
    const SquadronTexts was{"Aces", "Motto", "Desc", "http://a.org", "Fri"};
    struct Case {
        SquadronTexts now;
        std::vector<std::pair<int, std::string>> sent;
    };
    // The cases cover no change, one change, a text emptied, all five at once and a line break. An
    // emptied text is still a change: the night going from Fri to nothing sends field 5 with an
    // empty string.
    const Case cases[] = {
        {was, {}},
        {{"Kings", "Motto", "Desc", "http://a.org", "Fri"}, {{1, "Kings"}}},
        {{"Aces", "Motto", "Desc", "http://a.org", ""}, {{5, ""}}},
        {{"K", "M2", "D2", "https://b.org", "Sat"}, {{1, "K"}, {2, "M2"}, {3, "D2"}, {4, "https://b.org"}, {5, "Sat"}}},
        {{"Aces", "Motto", "Line one\r\nline two", "http://a.org", "Fri"}, {{3, "Line one\r\nline two"}}},
    };
    for (const Case& c : cases) {
        std::vector<CHostMessage> msgs = SquadronChangeMessages(was, c.now);
        ASSERT_EQ(msgs.size(), c.sent.size());
        for (size_t i = 0; i < msgs.size(); ++i) {
            // Each message is a field byte and then a long string, also for a text like the name,
            // which the record itself carries as a short string.
            CHostMessage m = Reading(msgs[i]);
            int16_t field = 0;
            m.GetByte(field);
            EXPECT_EQ(field, c.sent[i].first);
            EXPECT_EQ(m.GetLongString(), c.sent[i].second);
        }
    }
}

// The same record is opened by two users, so it is the player ID set against the record's CO that
// decides the buttons.
TEST_F(SquadronFixture, TheCoSeesHisButtonsAndEditsAMemberWithdrawsOnly) {
    g_User.SetPlayerID("ACE");
    auto co = Info("ACE", {"BOB"});
    EXPECT_EQ(co->GetDlgItemText(CSquadronInfoDlg::kDisband), "&Disband Squadron");
    EXPECT_TRUE(co->FindControl(CSquadronInfoDlg::kTransfer)->visible);
    EXPECT_TRUE(co->FindControl(CSquadronInfoDlg::kExpel)->visible);
    EXPECT_FALSE(co->FindControl(CSquadronInfoDlg::kName)->readOnly);
    EXPECT_EQ(co->GetDlgItemText(CSquadronInfoDlg::kCoLine), "ACE (co@example.org)");
    EXPECT_EQ(co->GetDlgItemText(CSquadronInfoDlg::kScore), "Fighter: 950  Bomber: 120");
    co->DestroyWindow();
    g_User.SetPlayerID("BOB");
    auto member = Info("ACE", {"BOB"});
    EXPECT_EQ(member->GetDlgItemText(CSquadronInfoDlg::kDisband), "Withdraw");
    EXPECT_FALSE(member->FindControl(CSquadronInfoDlg::kTransfer)->visible);
    EXPECT_FALSE(member->FindControl(CSquadronInfoDlg::kExpel)->visible);
    EXPECT_TRUE(member->FindControl(CSquadronInfoDlg::kName)->readOnly);
    // Withdraw asks first: No sends nothing, Yes sends (7,5).
    ui.AnswerMessageBox(IDNO);
    ui.Click(*member, CSquadronInfoDlg::kDisband);
    EXPECT_TRUE(link->sent.empty());
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Are you sure you want to leave the squadron?");
    // The answer is laid ready before the click, because the question is asked and answered inside
    // it. The Yes closes the window as well, without waiting for the host.
    ui.AnswerMessageBox(IDYES);
    ui.Click(*member, CSquadronInfoDlg::kDisband);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{7, 5}}));
    EXPECT_FALSE(member->IsWindow());
}

TEST_F(SquadronFixture, CloseSendsOnlyWhatTheCoChanged) {
    g_User.SetPlayerID("ACE");
    auto dlg = Info("ACE", {"BOB"});
    ui.Click(*dlg, IDOK);
    EXPECT_TRUE(link->sent.empty());
    dlg = Info("ACE", {"BOB"});
    // The record said Nulli secundus and Fridays, so these are two real changes. The name,
    // description and address are left alone and must not appear among the messages.
    ui.Type(*dlg, CSquadronInfoDlg::kMotto, "Per ardua");
    ui.Type(*dlg, CSquadronInfoDlg::kNight, "Saturdays");
    ui.Click(*dlg, IDOK);
    const std::vector<std::string> sent = SentBodies();
    ASSERT_EQ(sent.size(), 2u);
    CHostMessage motto = Reading(sent[0]), night = Reading(sent[1]);
    int16_t field = 0;
    motto.GetByte(field);
    EXPECT_EQ(field, 2);
    EXPECT_EQ(motto.GetLongString(), "Per ardua");
    night.GetByte(field);
    EXPECT_EQ(field, 5);
    EXPECT_EQ(night.GetLongString(), "Saturdays");
}

TEST_F(SquadronFixture, ExpellingRowsOneAndTwoRemovesThoseRowsOnly) {
    g_User.SetPlayerID("ACE");
    auto dlg = Info("ACE", {"BOB", "CY", "DAN"});
    // The rows are ACE, BOB, CY, DAN, so 1 and 2 are BOB and CY. As neighbours they also test the
    // order of removal: taking row 1 first moves CY up to 1, and row 2 would then be DAN.
    ASSERT_TRUE(ui::input::SelectRows(*dlg, CSquadronInfoDlg::kMembers, {1, 2}));
    ui.Click(*dlg, CSquadronInfoDlg::kExpel);
    const std::vector<std::string> sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(7, 3));
    // The body of (7,3) is a count byte followed by that many names, so several members go in one
    // message.
    CHostMessage m = Reading(sent[0]);
    int16_t count = 0;
    m.GetByte(count);
    ASSERT_EQ(count, 2);
    std::string a, b;
    m.GetShortString(a);
    m.GetShortString(b);
    EXPECT_EQ(a, "BOB");
    EXPECT_EQ(b, "CY");
    EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"ACE", "DAN"}));
    // The CO's own row is never sent: he disbands instead.
    link->sent.clear();
    ASSERT_TRUE(ui::input::SelectRows(*dlg, CSquadronInfoDlg::kMembers, {0}));
    ui.Click(*dlg, CSquadronInfoDlg::kExpel);
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"ACE", "DAN"}));
}

TEST_F(SquadronFixture, TransferNeedsExactlyOneSelectedRow) {
    g_User.SetPlayerID("ACE");
    auto dlg = Info("ACE", {"BOB", "CY"});
    // No row and two rows are refused alike, with the same text and nothing sent. The window must
    // stay open, since the transfer that follows uses it.
    for (const std::vector<int>& rows : {std::vector<int>{}, std::vector<int>{1, 2}}) {
        ASSERT_TRUE(ui::input::SelectRows(*dlg, CSquadronInfoDlg::kMembers, rows));
        ui.Click(*dlg, CSquadronInfoDlg::kTransfer);
        EXPECT_TRUE(link->sent.empty());
        ASSERT_FALSE(ui.MessageBoxes().empty());
        EXPECT_EQ(ui.MessageBoxes().back().text, "You must select a single player to transfer to.");
    }
    // Row 2 is CY, behind ACE and BOB. A transfer ends this window: it sends (7,11) with the name
    // and closes.
    ASSERT_TRUE(ui::input::SelectRows(*dlg, CSquadronInfoDlg::kMembers, {2}));
    ui.Click(*dlg, CSquadronInfoDlg::kTransfer);
    const std::vector<std::string> sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(7, 11));
    CHostMessage m = Reading(sent[0]);
    std::string to;
    m.GetShortString(to);
    EXPECT_EQ(to, "CY");
    EXPECT_FALSE(dlg->IsWindow());
}

namespace {

// A desktop opener of our own first on the search path: it writes the one argument it was
// given (or "several" for more) into a file of the folder.
struct FakeOpener {
    testsupport::TempDir folder;
    // PATH is read before the constructor body changes it. The variable is tested first because a
    // std::string cannot be made from a null pointer.
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    FakeOpener() {
        const std::string script = (folder.path() / "xdg-open").string();
        // The single argument is written to a .tmp file and then renamed, so the .arg file appears
        // complete and the waiting test cannot read half of it. The stream is a temporary and
        // closes at the end of this statement, before the script is made executable and run.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "if [ $# -ne 1 ]; then echo several > \"$0.arg\"; else printf '%s' \"$1\" > \"$0.tmp\"; "
                                 "mv \"$0.tmp\" \"$0.arg\"; fi\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        // The old path stays behind the folder because the script itself needs mv from it.
        setenv("PATH", (folder.path().string() + ":" + oldPath).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", oldPath.c_str(), 1); }
    std::string ArgumentFile() const { return (folder.path() / "xdg-open.arg").string(); }
    // What the opener was given, once it has run (it runs beside the program).
    std::string Opened() const {
        // Waits in steps of 10 ms, 500 at most, so about 5 seconds. If the file does not come by
        // then, the stream fails to open and the result is an empty string, which matches no
        // accepted address.
        for (int i = 0; i < 500 && !std::filesystem::exists(ArgumentFile()); ++i) usleep(10000);
        std::ifstream in(ArgumentFile(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        // Taken away so that the next call waits for the next run and does not read this one
        // again.
        std::filesystem::remove(ArgumentFile());
        return s.str();
    }
};

}  // namespace

TEST(WebAddress, OnlyHttpAndHttpsAddressesAreOpenedAndEachAsOneArgument) {
    // The scheme counts in upper or lower case, a host must follow the two slashes, and a blank,
    // tab or line feed refuses the address. Characters special to a shell, as in the fourth case,
    // are no reason to refuse.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.org/aces", true},
        {"https://example.org", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"HtTpS://x.y/a?b=c&d=$(id);e`x`", true},
        {"", false},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"mailto:co@example.org", false},
        {"-http://example.org", false},
        {" http://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\n--help", false},
        {"http://exa\tmple.org", false},
        {"httpx://example.org", false},
    };
    FakeOpener opener;
    for (const auto& [address, ok] : cases) {
        EXPECT_EQ(platform::IsWebAddress(address), ok) << address;
        EXPECT_EQ(platform::OpenWebAddress(address), ok) << address;
        // The address arrives whole, as one argument, with nothing of it run by a shell.
        if (ok) {
            EXPECT_EQ(opener.Opened(), address);
        }
    }
    // The accepted addresses come first in the table and Opened has taken away the file of each,
    // so a file found here would come from a refused one.
    EXPECT_FALSE(std::filesystem::exists(opener.ArgumentFile()));
}

TEST_F(SquadronFixture, GoOpensTheSquadronsPageOnlyWhenItIsAWebAddress) {
    FakeOpener opener;
    auto file = Info("ACE", {}, "file:///etc/passwd");
    ui.Click(*file, CSquadronInfoDlg::kGo);
    auto page = Info("ACE", {}, "https://example.org/aces");
    ui.Click(*page, CSquadronInfoDlg::kGo);
    EXPECT_EQ(opener.Opened(), "https://example.org/aces");
}

TEST_F(SquadronFixture, TheInformationOpensFromTheHostsRecordAsTheRoomsWindow) {
    g_User.SetPlayerID("BOB");
    // This time the record goes through the room, which owns the window that comes of it; the
    // pointer below is borrowed.
    DeliverText(RecordText("ACE", {"BOB", "ACE"}));
    ASSERT_EQ(room->OwnedWindowCount(), 1u);
    auto* dlg = dynamic_cast<CSquadronInfoDlg*>(room->LatestOwnedWindow());
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindow());
    EXPECT_EQ(Rows(*dlg), (std::vector<std::string>{"ACE", "BOB"}));
}

TEST_F(SquadronFixture, TheInvitationNamesBothAndKeepsTheCheckBox) {
    EXPECT_EQ(SquadronInvitationText("ACE", "Aces"), "ACE has invited you to join the Aces squadron.");
    // Both answers are tried, and the check box must be remembered for either: accepting sends
    // (7,2), declining (7,1), and the profile entry becomes 1 each time.
    for (const int answer : {IDOK, IDCANCEL}) {
        link->sent.clear();
        // The first round leaves 1 in the profile. Without this reset the check at the end of the
        // second round would pass on the old value.
        g_System.GetProfile().WriteProfileInt("Skyrend", "AutoDeclineSquadrons", 0);
        std::string shown;
        // The handler must be in place before Deliver, because the dialog is answered inside that
        // call. It reads the text and the box first, since the last click ends the dialog.
        ui.OnNextModal([&](CWnd& w) {
            auto& d = static_cast<CDialog&>(w);
            shown = d.GetDlgItemText(CSquadronInviteDlg::kText);
            EXPECT_EQ(d.IsDlgButtonChecked(CSquadronInviteDlg::kNoInvitations), BST_UNCHECKED);
            ui.Click(d, CSquadronInviteDlg::kNoInvitations);
            ui.Click(d, answer);
        });
        Deliver(Body(7, 0).Str("ACE").Str("Aces"));
        EXPECT_EQ(shown, "ACE has invited you to join the Aces squadron.");
        ASSERT_EQ(SentIds().size(), 1u);
        EXPECT_EQ(SentIds()[0], std::make_pair(7, answer == IDOK ? 2 : 1));
        EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "AutoDeclineSquadrons", 0), 1);
    }
    g_System.GetProfile().WriteProfileInt("Skyrend", "AutoDeclineSquadrons", 0);
}

TEST_F(SquadronFixture, APlayerInASquadronDeclinesAnInvitationAtOnce) {
    auto group = std::make_unique<CPlayerGroup>();
    group->SetName("Aces");
    group->m_isSquadron = 1;
    g_groups[7] = std::move(group);
    bool asked = false;
    // If the question did come up, ending it here keeps the test from hanging in a modal loop, and
    // the flag makes it fail.
    ui.OnNextModal([&](CWnd& w) {
        asked = true;
        static_cast<CDialog&>(w).EndDialog(IDOK);
    });
    Deliver(Body(7, 0).Str("ZED").Str("Kings"));
    // g_groups is global, so the entry is taken out before the checks; a squadron left in it would
    // have later tests' invitations declined.
    g_groups.erase(7);
    EXPECT_FALSE(asked);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{7, 1}}));
    EXPECT_NE(RoomText().find("You have declined an invitation from ZED to join the Kings squadron."), std::string::npos);
}

namespace {

CHostMessage OpsMessage(const std::string& co, const std::string& orders, const std::string& briefing) {
    return Received(Body(7, 14).Str(co).Str(orders).Str(briefing).Text());
}

// The lines a list of upload messages carries, of one kind, from (7,16) to the end.
std::vector<std::string> UploadLines(std::vector<CHostMessage>& messages, std::string* name) {
    std::vector<std::string> lines;
    for (CHostMessage& sent : messages) {
        CHostMessage m = Reading(sent);
        // A byte travels as the character 33 above its value: kind 16 stands in the text as 49,
        // the digit 1. The kind is taken from the text itself because Reading has already moved
        // past it.
        const int kind = static_cast<unsigned char>(m.GetText()[1]) - 33;
        int16_t which = 0, end = 0;
        m.GetByte(which);
        if (kind == 16) {
            m.GetShortString(*name);
            continue;
        }
        // A (7,17) holds the kind of file, an end byte and, when that is 0, a line. An empty line
        // therefore still counts, while the closing message with the end byte set adds nothing.
        m.GetByte(end);
        if (end == 0) lines.push_back(m.GetLongString());
    }
    return lines;
}

}  // namespace

TEST_F(SquadronFixture, OperationsShowTheirButtonsByRankAndText) {
    g_User.SetPlayerID("BOB");
    CSquadronOpsDlg member;
    SquadronOps ops;
    CHostMessage m = OpsMessage("ACE", "orders.txt (3 lines)", "");
    // The ID passed in is compared with the CO in the message, which gives userIsCo: BOB against
    // ACE makes a member, and BOB against BOB, further down, the CO.
    ASSERT_TRUE(ReadSquadronOps(m, "BOB", &ops));
    // Set comes before Create, here and in the later tests, so the window opens with its buttons
    // and texts already right.
    member.Set(ops);
    ASSERT_TRUE(member.Create(nullptr));
    for (const int id : {CSquadronOpsDlg::kDiscardOrders, CSquadronOpsDlg::kDiscardBriefing,
                         CSquadronOpsDlg::kUploadOrders, CSquadronOpsDlg::kUploadBriefing})
        EXPECT_FALSE(member.FindControl(id)->visible) << id;
    // Download follows the text and not the rank: the orders have one and can be fetched, the
    // briefing is empty and its button is disabled.
    EXPECT_TRUE(member.FindControl(CSquadronOpsDlg::kDownloadOrders)->enabled);
    EXPECT_FALSE(member.FindControl(CSquadronOpsDlg::kDownloadBriefing)->enabled);
    EXPECT_EQ(member.GetDlgItemText(CSquadronOpsDlg::kOrders), "orders.txt (3 lines)");
    ui.Click(member, CSquadronOpsDlg::kDownloadOrders);
    ASSERT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{7, 15}}));
    member.DestroyWindow();
    EXPECT_FALSE(member.Exists());

    link->sent.clear();
    CSquadronOpsDlg co;
    CHostMessage c = OpsMessage("BOB", "orders.txt (3 lines)", "raid.msn (40 lines)");
    ASSERT_TRUE(ReadSquadronOps(c, "BOB", &ops));
    EXPECT_TRUE(ops.userIsCo);
    co.Set(ops);
    ASSERT_TRUE(co.Create(nullptr));
    EXPECT_TRUE(co.Exists());
    EXPECT_TRUE(co.FindControl(CSquadronOpsDlg::kUploadBriefing)->visible);
    // Discard goes as one message: (7,18) with the kind, then the id (7,13).
    ui.Click(co, CSquadronOpsDlg::kDiscardBriefing);
    const std::vector<std::string> sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(7, 18));
    CHostMessage d = Reading(sent[0]);
    int16_t which = 0, cls = 0, kind = 0;
    // The body goes on after the (7,18): 1 for the briefing, then a second id whose class again
    // carries the offset. The last check shows that nothing follows it.
    d.GetByte(which).GetByte(cls).GetByte(kind);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(cls - CHostMsgId::kClassOffset, 7);
    EXPECT_EQ(kind, 13);
    EXPECT_EQ(d.GetPosition(), d.GetTextLength());
}

TEST_F(SquadronFixture, OrdersOfTwoKilobytesGoAndOneByteMoreIsRefused) {
    const std::string exact(2048, 'a');
    std::string lines;
    // Each round adds 63 letters and a line feed, 64 bytes, and 2048 / 64 is 32 rounds. The
    // refused file is this text and one letter, 2049 bytes.
    for (int i = 0; i < 2048 / 64; ++i) lines += std::string(63, 'x') + "\n";
    ASSERT_EQ(lines.size(), 2048u);
    const std::string ok = box.Write("up/ok.txt", lines);
    const std::string big = box.Write("up/big.txt", lines + "y");
    SquadronUpload a = OrdersUpload(ok, "ok.txt");
    EXPECT_EQ(a.error, 0u);
    std::string name;
    EXPECT_EQ(UploadLines(a.messages, &name).size(), 32u);
    EXPECT_EQ(name, "ok.txt");
    SquadronUpload b = OrdersUpload(big, "big.txt");
    EXPECT_EQ(b.error, 5843u);
    EXPECT_TRUE(b.messages.empty());
    // Through the dialog: the old orders are discarded first, the refusal told, the
    // operations asked for again.
    g_User.SetPlayerID("BOB");
    CSquadronOpsDlg co;
    SquadronOps ops;
    ops.userIsCo = true;
    // Orders already there are what brings out the (7,18); the unreadable briefing further down
    // has no old text to discard and leads to just the (7,13).
    ops.orders = "old.txt (1 line)";
    co.Set(ops);
    ASSERT_TRUE(co.Create(nullptr));
    ui.AnswerFileDialog(big);
    ui.Click(co, CSquadronOpsDlg::kUploadOrders);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{7, 18}, {7, 13}}));
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Error uploading file - too large (2K max)");
    EXPECT_TRUE(ui.MessageBoxes().back().type & MB_ICONEXCLAMATION);
}

TEST_F(SquadronFixture, AnOrdersLineOfAHundredCharactersGoesAsTwoPieces) {
    const std::string line = std::string(79, 'a') + std::string(21, 'b');
    // The first line is 79 + 21 = 100 characters and three blanks. Blanks at line ends are
    // dropped, what is left is cut at 79, and the empty line in the middle is kept.
    const std::string path = box.Write("up/long.txt", line + "   \n\nlast line  \n");
    SquadronUpload u = OrdersUpload(path, "long.txt");
    std::string name;
    EXPECT_EQ(UploadLines(u.messages, &name),
              (std::vector<std::string>{std::string(79, 'a'), std::string(21, 'b'), "", "last line"}));
}

namespace {

// The host's answer to a download: the lines an upload carried, sent back as the host sends
// them ((7,16) with the plain name, a (7,17) per line, the end).
void DeliverDownload(OnlineFixture& f, const std::string& name, const std::vector<std::string>& lines) {
    f.Deliver(Body(7, 16).Byte(1).Str(name));
    for (const std::string& line : lines) {
        CHostMessage m;
        // The 1 is the briefing and the 0 says that a line follows. The text goes as a long
        // string, the form in which UploadLines read it from the upload.
        m.Begin(1).PutByte(7 + 38).PutByte(17).PutByte(1).PutByte(0).PutLongString(line);
        f.DeliverText(m.Finish());
    }
    f.Deliver(Body(7, 17).Byte(1).Byte(1));
}

std::string PlainText(const std::string& missionPath, const std::string& out) {
    // Loads the mission and saves it again with the flag 1, where the test saves its own with 0.
    // Two files put through this are compared by what they hold and not by how each was stored.
    CMission m;
    EXPECT_EQ(m.Load(missionPath, 0), kMissionOk);
    EXPECT_EQ(m.Save(out, 1), kMissionOk);
    std::ifstream in(out, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(SquadronFixture, ABriefingComesBackFromTheDownloadAsTheMissionThatWentUp) {
    // Writing a file here makes the TEMP folder exist before the upload and the download use it.
    box.Write("game/TEMP/keep.txt", "");
    g_System.SetDir(kDirTemp, box.Doc("game\\TEMP"));
    const std::string temp = platform::ToHostPath(g_System.GetDir(kDirTemp));
    const std::string dir = box.dir().path().string() + "/missions";
    std::filesystem::create_directories(dir);
    for (const int aircraft : {2, 81}) {
        // A mission as the game keeps it in its missions folder: the normal form.
        const std::string mission = dir + "/raid" + std::to_string(aircraft) + ".msn";
        {
            CMission m;
            testsupport::BuildTwoSidedMission(m, aircraft);
            // A description of 250 characters on one line: it must come back whole.
            std::string text;
            while (text.size() < 250) text += "Climb to angels ten over the estuary, then sweep east. ";
            // The sentence has 55 characters, so five rounds make 275 and the cut leaves exactly
            // 250.
            m.SetLongDescription(text.substr(0, 250));
            ASSERT_EQ(m.Save(mission, 0), kMissionOk);
        }
        // The third argument is the path of a working file, and the check below wants it gone when
        // the upload returns.
        SquadronUpload u = BriefingUpload(mission, "raid.msn", temp + "/online.msn");
        ASSERT_EQ(u.error, 0u) << u.loadError;
        EXPECT_FALSE(std::filesystem::exists(temp + "/online.msn"));
        std::string name;
        const std::vector<std::string> lines = UploadLines(u.messages, &name);
        EXPECT_EQ(name, "raid.msn");
        if (aircraft == 81) {
            EXPECT_GT(lines.size(), 100u);
        }
        // Orders are cut at 79 characters but a briefing's line is not: the description has to
        // travel in a single piece.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.size() >= 250; }));
        // The headquarters takes the download.
        g_RoomRegistry.clear();
        auto hq = std::make_unique<CHeadquarters>();
        room = std::move(hq);
        // room owns the headquarters, and this global has to point to the same object before
        // anything is delivered.
        g_pOnlineRoom = room.get();
        DeliverDownload(*this, "raid", lines);
        // The host sends the bare name raid, and the file lands in TEMP as raid.msn.
        EXPECT_EQ(PlainText(temp + "/raid.msn", temp + "/got.msn"), PlainText(mission, temp + "/want.msn"))
            << aircraft;
        room.reset();
        g_pOnlineRoom = nullptr;
        g_RoomRegistry.clear();
    }
}

TEST_F(SquadronFixture, AnUnreadableBriefingIsToldWithItsNumberAndTheRefreshStillGoes) {
    const std::string bad = box.Write("up/bad.msn", "not a mission\n");
    g_User.SetPlayerID("BOB");
    CSquadronOpsDlg co;
    SquadronOps ops;
    ops.userIsCo = true;
    co.Set(ops);
    ASSERT_TRUE(co.Create(nullptr));
    ui.AnswerFileDialog(bad);
    ui.Click(co, CSquadronOpsDlg::kUploadBriefing);
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{7, 13}}));
    ASSERT_FALSE(ui.MessageBoxes().empty());
    // rfind from position 0 tests the beginning of the text, which leaves the number after the #
    // open.
    EXPECT_EQ(ui.MessageBoxes().back().text.rfind("The mission file could not be loaded from disk.   #", 0), 0u);
    ASSERT_FALSE(ui.FileDialogs().empty());
    EXPECT_EQ(ui.FileDialogs().back().filter, "Mission Files (*.msn)|*.msn||");
}

TEST_F(SquadronFixture, TheHeadquartersMakesTheOperationsWindowAgainForEveryReply) {
    g_RoomRegistry.clear();
    room = std::make_unique<CHeadquarters>();
    g_pOnlineRoom = room.get();
    auto* hq = static_cast<CHeadquarters*>(room.get());
    g_User.SetPlayerID("BOB");
    hq->Enter();
    Deliver(Body(7, 14).Str("BOB").Str("").Str(""));
    ASSERT_NE(hq->SquadronOpsDialog(), nullptr);
    EXPECT_TRUE(hq->SquadronOpsDialog()->IsWindow());
    EXPECT_TRUE(hq->SquadronOpsDialog()->Ops().userIsCo);
    Deliver(Body(7, 14).Str("ACE").Str("orders.txt (1 line)").Str(""));
    // The dialog is asked for again after each reply: the window is made anew, so a pointer kept
    // from the first reply must not be used.
    EXPECT_TRUE(hq->SquadronOpsDialog()->IsWindow());
    EXPECT_FALSE(hq->SquadronOpsDialog()->Ops().userIsCo);
    EXPECT_EQ(hq->SquadronOpsDialog()->GetDlgItemText(CSquadronOpsDlg::kOrders), "orders.txt (1 line)");
    // Leave takes the operations window down, and it has to come before the reset, because hq is
    // borrowed from room and ends with it.
    hq->Leave();
    EXPECT_EQ(hq->SquadronOpsDialog(), nullptr);
    room.reset();
    g_pOnlineRoom = nullptr;
    g_RoomRegistry.clear();
}

TEST_F(SquadronFixture, SquadronMessagesCutShortAndChangedNeverFault) {
    g_RoomRegistry.clear();
    room = std::make_unique<CHeadquarters>();
    g_pOnlineRoom = room.get();
    static_cast<CHeadquarters*>(room.get())->Enter();
    g_User.SetPlayerID("ACE");
    // These are whole messages for the fuzz to start from, among them a record where the user is
    // the CO and one with another CO and no members, so both kinds of information window are
    // tried.
    const std::vector<std::string> samples = {
        RecordText("ACE", {"BOB", "CY"}),
        RecordText("ZED", {}),
        Body(7, 14).Str("ACE").Str("orders.txt (2 lines)").Str("raid.msn (9 lines)").Text(),
        Body(7, 0).Str("ACE").Str("Aces").Text(),
        Body(7, 16).Byte(0).Str("orders").Text(),
        Body(7, 17).Byte(0).Byte(1).Text(),
    };
    // Invitations are declined by the fuzz's question, so that no modal loop waits.
    SetSquadronInviteQuestion([](const std::string&, const std::string&) { return false; });
    FuzzDeliver(*this, samples, 30, 7145);
    // The headquarters is left before it is destroyed; the global pointer and the registry are
    // emptied after it, so the next test does not find a room that is gone.
    static_cast<CHeadquarters*>(room.get())->Leave();
    room.reset();
    g_pOnlineRoom = nullptr;
    g_RoomRegistry.clear();
}
