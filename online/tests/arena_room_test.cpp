// The arena room as the program has it: the log-on with the selection dialog and the wait
// dialog, headless, from the list request to the theater's load; and every handler of the
// arena, the clubs and the headquarters fed truncated and mutated messages.
#include <gtest/gtest.h>

#include "online/arena_room.h"
#include "online/arena_select_dlg.h"
#include "online/headquarters.h"
#include "online/officers_club.h"
#include "online/tests/online_fixture.h"
#include "frontend/status_window.h"
#include "platform/net/host_login.h"
#include "world/world_objects.h"

using namespace onlinetest;

namespace {

Body TheaterList() {
    Body b(2, 33);
    b.Num2(2).Str("eur.dib");
    for (int i = 0; i < 16; ++i) b.Num3(i == 0 ? 1 : 0);
    b.Str("Europe::The Channel coast");
    b.Str("pac.dib");
    for (int i = 0; i < 16; ++i) b.Num3(i == 0 ? 2 : 0);
    b.Str("Pacific::The Solomons");
    return b;
}

Body ArenaRecords() {
    return Body(2, 24).Num2(2).Num2(1).Str("a.dib").Num2(3).Num2(64).Byte(1).Str("Channel::Fighters over the Channel")
        .Num2(2).Str("b.dib").Num2(0).Num2(64).Byte(1).Str("Solomons::Carriers");
}

struct ArenaFixture : OnlineFixture {
    CArena* arena = nullptr;
    void SetUp() override {
        OnlineFixture::SetUp();
        g_RoomRegistry.clear();
        g_System.SetArenaNumber(0);
        g_TheaterLoadFailed = 0;
        room = std::make_unique<CArena>();
        arena = static_cast<CArena*>(room.get());
        g_pOnlineRoom = room.get();
    }
    void TearDown() override {
        arena->Leave();
        g_System.SetArenaNumber(0);
        g_TheaterLoadFailed = 0;
        OnlineFixture::TearDown();
        g_RoomRegistry.clear();
    }
    std::pair<int, int> LastSent() { return SentId(SentBodies().back()); }
};

TEST_F(ArenaFixture, FromTheListThroughTheDialogToTheEntryAndTheTheater) {
    arena->Enter();
    EXPECT_EQ(LastSent(), std::make_pair(2, 34));
    EXPECT_TRUE(arena->IsBusy());
    ASSERT_NE(g_pArenaSelectDlg, nullptr);
    // Arena records before the list: the dialog has no window to take them.
    Deliver(ArenaRecords());
    EXPECT_TRUE(g_pArenaSelectDlg->Model().Arenas().empty());
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitList);

    Deliver(TheaterList());
    ASSERT_TRUE(g_pArenaSelectDlg->IsWindow());
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitAccept);
    CGridList* list = g_pArenaSelectDlg->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetText(0), "icoNotFd.dib\t The Channel coast");
    link->sent.clear();
    Deliver(ArenaRecords());
    EXPECT_EQ(LastSent(), std::make_pair(2, 26));
    EXPECT_EQ(g_pArenaSelectDlg->GetDlgItemText(CArenaSelectDlg::kPlayersOnline), "There are currently 4 players online.");

    // The theater, then its arena.
    list->SetCurSel(0);
    g_pArenaSelectDlg->OnOK();
    list = g_pArenaSelectDlg->List();
    ASSERT_TRUE(g_pArenaSelectDlg->Model().ArenaPage());
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_EQ(list->GetText(0), "icoNotFd.dib\t Fighters over the Channel\t 3 of 64");
    EXPECT_EQ(g_pArenaSelectDlg->GetWindowText(), "Select an Arena...");
    list->SetCurSel(0);
    g_pArenaSelectDlg->OnOK();
    EXPECT_EQ(LastSent(), std::make_pair(3, 4));
    EXPECT_FALSE(g_pArenaSelectDlg->IsWindow());
    ASSERT_NE(g_pArenaWaitDlg, nullptr);
    EXPECT_EQ(g_System.GetArenaNumber(), 1);

    // Accepted, greeted, entered.
    Deliver(Body(3, 4));
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitGreeting);
    link->sent.clear();
    g_ObjectHeaderByte = 42;  // as the last object data file read left it
    Deliver(Body(9, 1).Str(kHostGreetingWord).Str(kHostHandshakeAnswer));
    ASSERT_EQ(SentBodies().size(), 2u);
    EXPECT_EQ(SentId(SentBodies()[0]), std::make_pair(2, 28));
    EXPECT_EQ(SentId(SentBodies()[1]), std::make_pair(2, 13));
    // The version message: the front end's version, the object data's header byte, the
    // handshake answer.
    CHostMessage version;
    version.FromText(SentBodies()[1]);
    version.SetPosition(2);
    std::string text, answer;
    int16_t header = 0;
    version.GetShortString(text);
    version.GetByte(header);
    version.GetShortString(answer);
    EXPECT_EQ(text, "310b");
    EXPECT_EQ(header, 42);
    EXPECT_EQ(answer, kHostHandshakeAnswer);
    Deliver(Body(13, 0).Num2(200).Byte(13 + 38).Byte(1).Byte(1).Player(9, 'B', "AN1", "anna"));
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kInArena);
    EXPECT_EQ(g_User.GetPlayerNumber(), 9);
    EXPECT_EQ(g_User.GetCountry(), 2);
    EXPECT_EQ(g_System.GetArenaNumber(), 1);

    // A world the player does not have: told, and the first club sends him back.
    Deliver(Body(0, 8).Str("nothere.btf").Num5(0).Num5(0).Str("nothere.odt").Num5(0).Num5(0));
    ASSERT_FALSE(ui.MessageBoxes().empty());
    const std::string told = ui.MessageBoxes().back().text;
    EXPECT_NE(told.find("nothere.btf"), std::string::npos) << told;
    EXPECT_NE(told.find("You will now be returned to the main arena selection screen."), std::string::npos) << told;
    EXPECT_EQ(g_TheaterLoadFailed, 1);
}

TEST_F(ArenaFixture, ARefusalClosesTheWaitDialogAndAReturnWaitsForTheGreeting) {
    arena->Enter();
    Deliver(TheaterList());
    Deliver(ArenaRecords());
    g_pArenaSelectDlg->GoToArena(2);
    ASSERT_NE(g_pArenaWaitDlg, nullptr);
    Deliver(Body(3, 4));
    Deliver(Body(9, 1).Str(kHostGreetingWord));
    Deliver(Body(9, 9));
    EXPECT_EQ(g_pArenaWaitDlg, nullptr);
    EXPECT_EQ(ui.MessageBoxes().back().text, "The arena you selected is now full.\nPlease select a different arena.");
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitGreeting);
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
    // The next greeting leads to the list again; its records go to a fresh dialog.
    link->sent.clear();
    Deliver(Body(9, 1).Str(kHostGreetingWord));
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitList);
    EXPECT_EQ(LastSent(), std::make_pair(2, 13));
    Deliver(TheaterList());
    Deliver(ArenaRecords());
    EXPECT_EQ(g_pArenaSelectDlg->Model().Arenas().size(), 2u);

    // Entered again while the system holds an arena: no list asked for, the greeting awaited.
    arena->Leave();
    g_System.SetArenaNumber(1);
    link->sent.clear();
    arena->Enter();
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitGreeting);
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
    // A return to the arena that the log-on does not take ends there.
    Deliver(Body(3, 3));
    EXPECT_EQ(arena->Logon().State(), CArenaLogon::kWaitGreeting);
}

TEST_F(ArenaFixture, ReturnToMainAirfieldFromTheTheaterPageLeavesWithoutAsking) {
    arena->Enter();
    Deliver(TheaterList());
    ASSERT_TRUE(g_pArenaSelectDlg->IsWindow());
    const size_t boxes = ui.MessageBoxes().size();
    g_pArenaSelectDlg->OnCancel();
    EXPECT_FALSE(g_pArenaSelectDlg->IsWindow());
    EXPECT_EQ(g_System.GetRunMode(), 2);
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);
}

TEST_F(ArenaFixture, ArenaHandlersSurviveTruncatedAndMutatedMessages) {
    arena->Enter();
    const std::string error = std::string("!") + char(23 + 33) + char(8 + 33) + char(2 + 33) + char(13 + 33);
    const std::vector<std::string> samples{
        TheaterList().Text(), ArenaRecords().Text(), Body(3, 4).Text(), Body(9, 1).Str(kHostGreetingWord).Text(),
        Body(13, 0).Num2(200).Byte(13 + 38).Byte(1).Byte(1).Player(9, 'B', "AN1", "anna").Text(),
        Body(2, 9).Str("AN1").Str("anna").Str("x").Byte('A').Byte(0).Text(), Body(9, 10).Str("go away").Text(),
        Body(0, 8).Str("a.btf").Num5(0).Num5(0).Str("a.odt").Num5(0).Num5(0).Text(), Body(2, 1).Text(), error,
        Body(9, 7).Str("anna").Str("AN1").Str("").Str("").Byte(1).Str("Channel").Num2(1).Text(),
    };
    // Through every state: each sample moves the log-on on, the cuts and changes shake it.
    for (int pass = 0; pass < 3; ++pass) FuzzDeliver(*this, samples, 30, 6102u + static_cast<uint32_t>(pass));
    SUCCEED();
}

struct ClubFuzz : OnlineFixture {
    void Run(std::unique_ptr<CRoom> r, const std::vector<std::string>& samples, uint32_t seed) {
        g_RoomRegistry.clear();
        room = std::move(r);
        g_pOnlineRoom = room.get();
        room->Enter();
        FuzzDeliver(*this, samples, 30, seed);
        room->Leave();
        g_ArenaSettingsText.clear();
        g_RoomRegistry.clear();
    }
};

TEST_F(ClubFuzz, ClubAndHeadquartersHandlersSurviveTruncatedAndMutatedMessages) {
    CHostMessage line;
    line.Begin(1).PutByte(7 + 38).PutByte(17).PutByte(0).PutByte(0).PutLongString("orders for the day");
    const std::string download = line.Finish();
    Run(std::make_unique<COfficersClub>(),
        {Body(16, 11).Byte(3).Str("CO1").Byte(1).Str("Red").Text(), Body(9, 16).Text(),
         Body(9, 17).Byte(0).Str("line").Text(), Body(9, 17).Byte(1).Str("").Text(), Body(13, 8).Text(),
         Body(3, 2).Num5(101).Text()},
        6104);
    SetKillBoardFactory(nullptr);
    Run(std::make_unique<CHeadquarters>(),
        {Body(2, 5).Num2(1).Str("anna").Text(), Body(2, 19).Num2(0).Text(), Body(7, 16).Byte(0).Str("orders").Text(),
         download, Body(7, 17).Byte(0).Byte(1).Text(), Body(7, 16).Byte(1).Str("brief").Text()},
        6105);
    SUCCEED();
}

}  // namespace

namespace {

TEST_F(ArenaFixture, TheListsMenuSwitchesTheatersAndGoesStraightToAnArena) {
    arena->Enter();
    Deliver(TheaterList());
    Deliver(ArenaRecords());
    const auto rightClick = [&](UINT answer, int32_t row) {
        CGridList* list = g_pArenaSelectDlg->List();
        ui.AnswerMenu(answer);
        ui.Mouse(*list, WM_RBUTTONDOWN, 20, row * list->GetItemHeight() + list->GetItemHeight() / 2);
        ui.Pump();
        return ui.MenusShown().back();
    };
    // On the arena page of Europe: another theater is one pick away, the list built anew by
    // its own menu's command.
    g_pArenaSelectDlg->List()->SetCurSel(0);
    g_pArenaSelectDlg->OnOK();
    CMenu menu = rightClick(CArenaSelectDlg::kCmdPickFirst + 1, 0);
    ASSERT_GE(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.Items()[0].text, "Back to Theater Selection");
    ASSERT_TRUE(menu.Items()[1].sub);
    EXPECT_EQ(menu.Items()[1].sub->Items()[0].flags & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(menu.Items()[1].sub->Items()[1].text, "Pacific");
    EXPECT_EQ(g_pArenaSelectDlg->Model().ChosenTheater(), 1);
    EXPECT_EQ(g_pArenaSelectDlg->List()->GetText(0), "icoNotFd.dib\t Carriers\t 0 of 64");
    rightClick(CArenaSelectDlg::kCmdBackToTheaters, 0);
    EXPECT_FALSE(g_pArenaSelectDlg->Model().ArenaPage());
    // On the theater page, over the second theater: its arenas, then Refresh.
    menu = rightClick(CArenaSelectDlg::kCmdPickFirst, 1);
    ASSERT_GE(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.Items()[0].text, "Go Directly To Arena");
    ASSERT_TRUE(menu.Items()[0].sub);
    EXPECT_EQ(menu.Items()[0].sub->Items()[0].text, "Solomons\t(0 of 64)");
    EXPECT_EQ(menu.Items()[1].text, "Refresh");
    // The item chosen asks the host for that arena.
    EXPECT_EQ(LastSent(), std::make_pair(3, 4));
    EXPECT_EQ(g_System.GetArenaNumber(), 2);
    EXPECT_FALSE(g_pArenaSelectDlg->IsWindow());
}

}  // namespace

namespace {

TEST_F(ArenaFixture, LeavingWithTheWaitDialogOpenClosesBothDialogsAndTheWaitCursor) {
    arena->Enter();
    Deliver(TheaterList());
    Deliver(ArenaRecords());
    g_pArenaSelectDlg->GoToArena(1);
    ASSERT_NE(g_pArenaWaitDlg, nullptr);
    EXPECT_TRUE(g_pArenaWaitDlg->IsWindow());
    arena->Leave();
    EXPECT_EQ(g_pArenaWaitDlg, nullptr);
    EXPECT_EQ(g_pArenaSelectDlg, nullptr);
    EXPECT_FALSE(arena->IsBusy());
}

}  // namespace
