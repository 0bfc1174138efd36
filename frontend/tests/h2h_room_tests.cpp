// The head-to-head tower in the offline front end, driven through its dialogs headless:
// answering a call (connection type, player data, Receive Call), the other player (a
// loopback session played by the test) joining, sending its settings and chatting, the
// set-up dialog's controls, the accept that builds the match, and a call placed from the
// tower to a loopback answering session.
#include <gtest/gtest.h>

#include "core/system.h"
#include "core/user.h"
#include <algorithm>
#include <filesystem>

#include "frontend/h2h_flight.h"
#include "frontend/h2h_room.h"
#include "platform/base/files.h"
#include "platform/net/loopback/loopback_links.h"
#include "world/world_objects.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/shell_strings.h"
#include "net/airfield_list.h"
#include "net/host_message.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/dialog_view.h"

namespace {

using namespace h2hsetup;

std::string RoomPeerRaw(int16_t cls, int16_t kind, const std::function<void(CHostMessage&)>& fields = nullptr) {
    CHostMessage m;
    m.Begin(1).PutMessageId(CHostMsgId(cls, kind));
    if (fields) fields(m);
    return m.Finish();
}

struct TowerFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    net::LoopbackH2HNetwork network;
    std::unique_ptr<CConfigDoc> doc;
    CHeadToHeadRoom* tower = nullptr;

    void SetUp() override {
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        g_HeadToHead = g_ReturningFromFlight = g_OpsReferenceFlag = 0;
        network.nextPlayerId = 7057;
        g_H2HLink.SetSessionFactory([this] { return network.NewSession(); });
        doc = std::make_unique<CConfigDoc>();
        doc->FirstRoom()->Enter();
        doc->GoToRoom("h2h");
        tower = dynamic_cast<CHeadToHeadRoom*>(g_pCurrentRoom);
        ASSERT_NE(tower, nullptr);
    }
    void TearDown() override {
        g_H2HLink.Close();
        g_H2HLink.SetSessionFactory(nullptr);
        if (g_pCurrentRoom) g_pCurrentRoom->Leave();
        doc.reset();
        g_pCurrentDoc = nullptr;
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
    }
    // The connection type (the first), then the player data.
    void ScriptConnectionAndPlayer(const std::string& handle, const std::string& cpid) {
        ui.OnNextModal([](CWnd& w) { ui_Click(w, IDOK); });
        ui.OnNextModal([handle, cpid](CWnd& w) {
            auto& d = static_cast<CPlayerDataDlg&>(w);
            d.SetDlgItemText(kH2HHandleEdit, handle);
            d.SetDlgItemText(kH2HCpidEdit, cpid);
            d.OnOK();
        });
    }
    static void ui_Click(CWnd& w, int id) { static_cast<CDialog&>(w).NotifyCommand(id, BN_CLICKED); }
};

TEST_F(TowerFixture, AnsweringTheCallAndAgreeingTheMatch) {
    EXPECT_EQ(tower->GetTitle(), "Head to Head");
    EXPECT_EQ(tower->HotSpots().size(), 4u);
    ScriptConnectionAndPlayer("Ace", "ACE");
    ASSERT_TRUE(tower->ReceiveH2HCall());
    EXPECT_TRUE(tower->ReceiveDialog()->IsWindowVisible());
    EXPECT_EQ(g_User.GetPlayerNumber(), 1);  // 7057 modulo 7056
    EXPECT_EQ(g_System.GetProfile().GetProfileString("Head to Head", "Handle", ""), "Ace");
    EXPECT_EQ(g_System.GetProfile().GetProfileString("Head to Head", "CPID", ""), "ACE");

    // The other player: a loopback session that finds the tower's session and joins it.
    auto peer = network.NewSession();
    auto found = peer->EnumSessions("");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Ace's Skyrend III");
    ASSERT_EQ(peer->Join(found[0]), net::H2HResult::Ok);
    peer->CreatePlayer("BOB", "Bob");
    H2HSettings theirs;
    theirs.plane[0] = 40;
    theirs.country[0] = 2;
    theirs.country[1] = 0;
    peer->Send(RoomPeerRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(EncodeH2HSettings(theirs)); }), true);
    peer->Send(RoomPeerRaw(1, 6), true);
    peer->Send(RoomPeerRaw(15, 2, [](CHostMessage& m) { m.PutShortString("ready?\r\n"); }), true);
    tower->Heartbeat();

    EXPECT_FALSE(tower->ReceiveDialog()->IsWindowVisible());
    CHeadToHeadSetupDlg* setup = tower->SetupDialog();
    ASSERT_TRUE(setup->IsWindowVisible());
    EXPECT_EQ(setup->m_settings.plane[1], 40);  // their plane is the opponent's here
    EXPECT_TRUE(setup->IsDlgButtonChecked(kYourA));
    EXPECT_TRUE(setup->IsDlgButtonChecked(kTheirC));
    EXPECT_FALSE(DlgItemEnabled(*setup, kAccept));
    EXPECT_TRUE(DlgItemEnabled(*setup, kFly));
    EXPECT_NE(setup->GetDlgItemText(kChatText).find("\r\nBob: ready?"), std::string::npos);
    net::H2HMessage m;
    std::vector<std::string> got;
    while (peer->Receive(m))
        if (m.kind == net::H2HMessage::Kind::Player) got.push_back(m.bytes);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], RoomPeerRaw(1, 6));  // the hello answered once

    // A change: Accept is offered and Fly withdrawn; the chat line goes out cut, with its end.
    ui.Type(*setup, kYourAltitude, "12000");
    EXPECT_TRUE(DlgItemEnabled(*setup, kAccept));
    EXPECT_FALSE(DlgItemEnabled(*setup, kFly));
    ui.Type(*setup, kChatEntry, std::string(120, 'x') + "\r\n");
    EXPECT_EQ(setup->GetDlgItemText(kChatEntry), "");
    EXPECT_NE(setup->GetDlgItemText(kChatText).find("\r\nAce: " + std::string(82, 'x')), std::string::npos);
    ui.Click(*setup, kAccept);  // sends the settings and locks
    EXPECT_FALSE(DlgItemEnabled(*setup, kYourFuel));
    got.clear();
    while (peer->Receive(m))
        if (m.kind == net::H2HMessage::Kind::Player) got.push_back(m.bytes);
    ASSERT_EQ(got.size(), 2u);
    CHostMessage settings;
    settings.FromText(got[1]);
    settings.SetPosition(2);
    H2HSettings seen;
    ASSERT_TRUE(DecodeH2HSettings(settings.GetLongString(), true, seen));
    EXPECT_EQ(seen.altitude[1], 12000);  // the peer sees our altitude as the opponent's

    // The peer flies: the tower builds the match from its own side and leaves for the
    // flight, head to head, with the match agreed and the connection open.
    const size_t boxes = ui.MessageBoxes().size();
    peer->Send(RoomPeerRaw(15, 1), true);
    tower->Heartbeat();
    ASSERT_TRUE(tower->m_matchBuilt);
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);
    EXPECT_EQ(g_System.GetRunMode(), kDocFlight);
    EXPECT_EQ(g_HeadToHead, 1);
    EXPECT_TRUE(g_H2HLink.MatchAgreed());
    EXPECT_EQ(g_H2HLink.AgreedMatch().flightFlags, 1215);
    EXPECT_TRUE(g_H2HLink.IsOpen());
    EXPECT_EQ(tower->m_lastMatch.opponentPlane, 40);
    EXPECT_EQ(tower->m_lastMatch.flightFlags, 1215);
    EXPECT_FALSE(setup->IsWindowVisible());
    EXPECT_EQ(g_User.GetPlane(), setup->m_settings.plane[0]);
    EXPECT_FALSE(g_System.GetProfile().GetProfileString("Head to Head", "Setup", "").empty());

    // The peer leaves.
    peer->Close();
    tower->Heartbeat();
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, "Bob has disconnected from the game.");
}

TEST_F(TowerFixture, PlacingACall) {
    auto answering = network.NewSession();
    ASSERT_EQ(answering->Create("Bob's Skyrend III"), net::H2HResult::Ok);
    answering->CreatePlayer("BOB", "Bob");
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });  // TCP/IP
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });  // search
    ui.OnNextModal([](CWnd& w) {
        auto& d = static_cast<CConnectionTypeDlg&>(w);
        CListBox listObj(&d, kH2HChoiceList);
        auto* list = &listObj;
        EXPECT_EQ(list->GetCount(), 1);
        EXPECT_EQ(list->GetText(0), "Bob's Skyrend III");
        d.NotifyCommand(IDOK, BN_CLICKED);
    });
    ui.OnNextModal([](CWnd& w) {
        auto& d = static_cast<CPlayerDataDlg&>(w);
        d.SetDlgItemText(kH2HHandleEdit, "Me");
        d.SetDlgItemText(kH2HCpidEdit, "ME");
        d.OnOK();
    });
    ASSERT_TRUE(tower->PlaceH2HCall());
    EXPECT_TRUE(tower->SetupDialog()->IsWindowVisible());
    EXPECT_FALSE(DlgItemEnabled(*tower->SetupDialog(), kFly));  // locked, waiting for the peer
    net::H2HMessage m;
    std::vector<std::string> got;
    while (answering->Receive(m))
        if (m.kind == net::H2HMessage::Kind::Player) got.push_back(m.bytes);
    ASSERT_EQ(got.size(), 2u);  // the settings, then the hello
    EXPECT_EQ(got[1], RoomPeerRaw(1, 6));
}

TEST_F(TowerFixture, TheStatusWindowShowsTheSearchAndTheCall) {
    auto answering = network.NewSession();
    ASSERT_EQ(answering->Create("Bob's Skyrend III"), net::H2HResult::Ok);
    answering->CreatePlayer("BOB", "Bob");
    CStatusMessageDlg& status = tower->StatusWindow();
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });  // TCP/IP
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });  // search
    // The session list: the search is over, its status window hidden.
    ui.OnNextModal([&](CWnd& w) {
        ASSERT_TRUE(status.IsWindow());
        EXPECT_FALSE(status.IsWindowVisible());
        EXPECT_EQ(status.GetWindowText(), "Head to Head");
        EXPECT_EQ(status.GetDlgItemText(CStatusMessageDlg::kTextControl), "Searching for connections...");
        static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED);
    });
    ui.OnNextModal([](CWnd& w) {
        auto& d = static_cast<CPlayerDataDlg&>(w);
        d.SetDlgItemText(kH2HHandleEdit, "Me");
        d.SetDlgItemText(kH2HCpidEdit, "ME");
        d.OnOK();
    });
    ASSERT_TRUE(tower->PlaceH2HCall());
    EXPECT_EQ(status.GetDlgItemText(CStatusMessageDlg::kTextControl), "Placing call...");
    EXPECT_FALSE(status.IsWindowVisible());
    status.OnCancel();  // Esc leaves it to its owner
    EXPECT_TRUE(status.IsWindow());
    tower->Leave();  // destroyed with the tower's windows
    EXPECT_FALSE(status.IsWindow());
    tower->Enter();
}

TEST_F(TowerFixture, NoSessionFoundOffersOnlyCancel) {
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });
    ui.OnNextModal([](CWnd& w) { static_cast<CDialog&>(w).NotifyCommand(IDOK, BN_CLICKED); });
    bool okEnabled = true;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        okEnabled = DlgItemEnabled(d, IDOK);
        d.NotifyCommand(IDCANCEL, BN_CLICKED);
    });
    EXPECT_FALSE(tower->PlaceH2HCall());
    EXPECT_FALSE(okEnabled);
    EXPECT_FALSE(g_H2HLink.IsOpen());
}

TEST_F(TowerFixture, PlayerDataRefusesEmptyValuesAndLimitsLengths) {
    CPlayerDataDlg dlg;
    const size_t before = ui.MessageBoxes().size();  // what entering the tower showed
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CPlayerDataDlg&>(w);
        EXPECT_EQ(d.GetDlgItemText(kH2HHandleEdit), kH2HDefaultHandle);
        EXPECT_EQ(d.GetFocusId(), kH2HHandleEdit);
        ui.Type(d, kH2HHandleEdit, std::string(40, 'h'));
        EXPECT_EQ(d.GetDlgItemText(kH2HHandleEdit).size(), 32u);
        d.SetDlgItemText(kH2HCpidEdit, "");
        d.OnOK();
        EXPECT_EQ(d.GetFocusId(), kH2HCpidEdit);
        d.SetDlgItemText(kH2HHandleEdit, "   ");  // spaces are a handle
        d.SetDlgItemText(kH2HCpidEdit, "AB");
        d.OnOK();
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(ui.MessageBoxes().size(), before + 1);
    EXPECT_EQ(ui.MessageBoxes().back().text, "You must enter a valid CPID (Up to 5 alphanumeric characters).");
    EXPECT_EQ(dlg.m_strHandle, "   ");
}

TEST_F(TowerFixture, SetupDefaultsAndTheCountryRule) {
    tower->DuelingSetup();
    CHeadToHeadSetupDlg* s = tower->SetupDialog();
    ASSERT_TRUE(s->IsWindowVisible());
    EXPECT_EQ(s->GetDlgItemInt(kYourFuel), 50);
    EXPECT_EQ(s->GetDlgItemInt(kYourAltitude), 5000);
    EXPECT_EQ(s->GetDlgItemInt(kTheirSeparation), 5000);
    EXPECT_TRUE(s->IsDlgButtonChecked(kYourA));
    EXPECT_TRUE(s->IsDlgButtonChecked(kTheirB));
    EXPECT_TRUE(s->IsDlgButtonChecked(kEurope));
    EXPECT_TRUE(s->IsDlgButtonChecked(kContinuous));
    EXPECT_FALSE(DlgItemEnabled(*s, kFly));
    ui.Click(*s, kTheirA);  // the opponent takes A: you get its previous B
    EXPECT_TRUE(s->IsDlgButtonChecked(kYourB));
    EXPECT_TRUE(s->IsDlgButtonChecked(kTheirA));
    ui.Type(*s, kYourSeparation, "777");
    EXPECT_EQ(s->GetDlgItemText(kTheirSeparation), "777");
}

TEST_F(TowerFixture, MapShowsTheTheatersMapAndANewOneReplacesIt) {
    tower->DuelingSetup();
    CHeadToHeadSetupDlg* s = tower->SetupDialog();
    ASSERT_EQ(s->MapWindow(), nullptr);
    ui.Click(*s, kMap);
    CH2HMapWnd* europe = s->MapWindow();
    ASSERT_NE(europe, nullptr);
    EXPECT_EQ(europe->GetWindowText(), "European Terrain Map");
    EXPECT_TRUE(europe->IsWindowVisible());
    ui.Click(*s, kPacific);
    ui.Click(*s, kMap);
    ASSERT_NE(s->MapWindow(), nullptr);
    EXPECT_EQ(s->MapWindow()->GetWindowText(), "Pacific Terrain Map");
    EXPECT_EQ(H2HMapFor(1).picture, std::string("htpacmap.dib"));
    EXPECT_EQ(H2HMapFor(0).picture, std::string("hteurmap.dib"));
    // The map goes with the tower's dialogs.
    tower->Leave();
    EXPECT_EQ(tower->SetupDialog(), nullptr);
    tower->Enter();
}

#ifdef SKYREN_WORLD_DIR
// The sample world's Channel theater numbers its fields 1 to 4 (side 1) and 11 to 14 (side
// 2): both field lists hold their side's fields, and the match of A against B starts in
// the air between Tangmere (3) and the first of side 2's fields, which stands in for the
// pair's field 7.
TEST_F(TowerFixture, TheFieldListsAndTheStartFollowTheTheatersNumbers) {
    const std::filesystem::path support = platform::ToHostPath(g_System.GetDir(kDirSupport));
    std::filesystem::create_directories(support);
    std::filesystem::copy_file(std::filesystem::path(SKYREN_WORLD_DIR) / "SUPPORT" / "terhteur.odt",
                               support / "terhteur.odt", std::filesystem::copy_options::overwrite_existing);
    ForgetH2HTheater();
    tower->Leave();
    tower->Enter();
    tower->DuelingSetup();
    CHeadToHeadSetupDlg* s = tower->SetupDialog();
    CComboBox yours(s, kYourFieldList), theirs(s, kTheirFieldList);
    ASSERT_EQ(yours.GetCount(), 4);
    ASSERT_EQ(theirs.GetCount(), 4);
    EXPECT_EQ(theirs.GetItemData(0), 11u);
    tower->StartMatch();
    EXPECT_EQ(tower->m_lastMatch.takeOffField, 3);
    EXPECT_TRUE(tower->m_lastMatch.airStart);
    ForgetH2HTheater();
    ODT_Free();
}

// The match builds the flight's airfield list from the theater: every field, lettered by its
// owner, for the stream's airfield records to update.
TEST_F(TowerFixture, TheMatchBuildsTheFlightsAirfieldList) {
    const std::filesystem::path support = platform::ToHostPath(g_System.GetDir(kDirSupport));
    std::filesystem::create_directories(support);
    std::filesystem::copy_file(std::filesystem::path(SKYREN_WORLD_DIR) / "SUPPORT" / "terhteur.odt",
                               support / "terhteur.odt", std::filesystem::copy_options::overwrite_existing);
    ForgetH2HTheater();
    ClearFlightAirfields();
    tower->DuelingSetup();
    tower->StartMatch();
    const std::vector<FlightAirfield>& list = FlightAirfields();
    ASSERT_EQ(list.size(), 8u);
    const auto tangmere = std::find_if(list.begin(), list.end(), [](const FlightAirfield& a) { return a.number == 3; });
    ASSERT_NE(tangmere, list.end());
    EXPECT_EQ(tangmere->name, "A:Tangmere");
    EXPECT_EQ(tangmere->country, 1);
    EXPECT_NE(tangmere->x, 0);
    EXPECT_EQ(list.back().name.substr(0, 2), "B:");
    EXPECT_TRUE(UpdateFlightAirfield(3, 2, ""));  // a record from the stream
    EXPECT_EQ(tangmere->name, "B:Tangmere");
    ClearFlightAirfields();
    ForgetH2HTheater();
    ODT_Free();
}
#endif

}  // namespace
