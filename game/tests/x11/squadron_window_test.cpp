// Squadrons through the real program under the virtual X server: the host program and two
// copies of the game, the second on an X server of its own, both in their country's
// headquarters. Anna clicks her squadron's information on the picture, answers Yes to
// starting one and invites bert from the player list's menu; bert answers the invitation
// with its Accept button. Anna opens the squadron's information, types a motto and closes
// it; she opens the squadron's operations and uploads written orders and a briefing
// mission through the file dialog. Bert opens the operations and downloads both: the
// orders are the file anna sent, the briefing the mission she sent. Screens captured.
#include "missions/mission.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "online/squadron.h"
#include "online_copies.h"
#include "testsupport/two_sided_mission.h"

namespace onlinecopies {
namespace {

constexpr const char* kSquadronSecondCopy = "SKYREN_SQUADRON_SECOND_COPY";
constexpr POINT kMenuCorner{4, 4};  // where the pointer waits while the menu is chosen from

CHeadquarters* Hq() { return dynamic_cast<CHeadquarters*>(g_pCurrentRoom); }
bool InHq() { return OnlineCopy::InRoom("Country A HQ"); }

// The group list's squadron group, once the host has named the user a member.
const CPlayerGroup* SquadronGroup() {
    for (const auto& [key, group] : g_groups)
        if (group && group->m_isSquadron) return group.get();
    return nullptr;
}

CSquadronOpsDlg* Ops() {
    CHeadquarters* hq = Hq();
    CSquadronOpsDlg* ops = hq ? hq->SquadronOpsDialog() : nullptr;
    return ops && ops->IsWindow() ? ops : nullptr;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A mission's plain-text form, the way to compare two missions.
std::string PlainMission(const std::string& path, const std::string& scratch) {
    CMission m;
    if (m.Load(path, 0) != kMissionOk || m.Save(scratch, 1) != kMissionOk) return "unreadable " + path;
    return FileText(scratch);
}

void ToHeadquarters(OnlineCopy& copy, const std::string& who) {
    ASSERT_TRUE(copy.ClickSpot("Go to\r\nHeadquarters")) << who;
    ASSERT_TRUE(RunUntil(copy.ui, InHq, 30000)) << who;
}

// The operations opened by their hot spot: the host's answer (7,14) makes the dialog.
void OpenOperations(OnlineCopy& copy, const std::string& who, const std::function<bool()>& shown) {
    if (Ops()) Ops()->DestroyWindow();
    ASSERT_TRUE(copy.ClickSpot("View Your\nSquadron\nOperations")) << who;
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return Ops() && shown(); }, 30000)) << who;
}

}  // namespace

TEST(SquadronWindow, AnnaLeadsInvitesAndUploadsBertJoinsAndDownloads) {
    if (std::getenv(kSquadronSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());
    const HostProgram& host = run.host;
    const testsupport::TempDir& signals = run.signals;
    const std::string& log = run.log;

    // What anna will upload: two lines of orders and a briefing mission as the game keeps one.
    const std::string orders = (signals.path() / "orders.txt").string();
    std::ofstream(orders) << "Patrol the Channel at dawn.\nReturn by 0800.\n";
    const std::string briefing = (signals.path() / "raid.msn").string();
    {
        CMission m;
        testsupport::BuildTwoSidedMission(m, 9);
        ASSERT_EQ(m.Save(briefing, 0), kMissionOk);
    }

    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", run.where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);
    ToHeadquarters(copy, "anna");

    const pid_t second = run.StartSecond("SquadronWindow.DISABLED_SecondCopy", kSquadronSecondCopy);
    ASSERT_NE(second, 0);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("bert") >= 0 && OnlineRaised("bert_in_hq"); }, 120000));

    // No squadron yet: the picture's squadron information asks to start one; Yes.
    copy.ui.AnswerMessageBox(IDYES);
    ASSERT_TRUE(copy.ClickSpot("View Your\nSquadron\nInformation"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return SquadronGroup() != nullptr; }, 30000)) << OnlineFileText(log);
    ASSERT_FALSE(copy.ui.MessageBoxTexts().empty());
    EXPECT_EQ(copy.ui.MessageBoxTexts().back(), "Would you like to start a squadron?");

    // Bert's row of the player list, its menu's "Invite to your squad".
    const int32_t row = OnlineCopy::RowOf("bert");
    ASSERT_GE(row, 0);
    auto chosen = copy.ChooseFromNextMenu(4, kMenuCorner, "squadron_invite_menu.png");
    copy.ClickWindow(*g_pPlayerList, POINT{10, row * g_pPlayerList->GetItemHeight() + g_pPlayerList->GetItemHeight() / 2},
                     WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen; }, 10000));
    // Bert accepts in his copy: the host names him a member.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return SquadronGroup() && SquadronGroup()->HasMember("BERT"); }, 120000))
        << OnlineFileText(log);

    // The squadron's information: anna leads it, bert is its member; a motto typed and Close.
    CHeadquarters* hq = Hq();
    ASSERT_NE(hq, nullptr);
    const size_t owned = hq->OwnedWindowCount();
    ASSERT_TRUE(copy.ClickSpot("View Your\nSquadron\nInformation"));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return hq->OwnedWindowCount() > owned; }, 30000));
    auto* info = dynamic_cast<CSquadronInfoDlg*>(hq->LatestOwnedWindow());
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->UserIsCo());
    CListBox members(info, CSquadronInfoDlg::kMembers);
    ASSERT_EQ(members.GetCount(), 2);
    EXPECT_EQ(members.GetText(0), "ANNA");
    EXPECT_EQ(members.GetText(1), "BERT");
    ASSERT_TRUE(copy.ClickControl(*info, CSquadronInfoDlg::kMotto));
    for (const char c : std::string("PER ARDUA")) {
        const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(c);
        copy.ui.KeyTo(vk, true);
        copy.ui.KeyTo(vk, false);
    }
    copy.ui.Process(200);
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(info->GetSafeHwnd(), CapturePath("squadron_info_anna.png"),
                                          WxUi::ImageHasContent));
    ASSERT_TRUE(copy.ClickControl(*info, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !info->IsWindow(); }, 10000));

    // The operations: the orders and the briefing uploaded through the file dialog; the
    // host's answer after each shows what it keeps.
    OpenOperations(copy, "anna", [] { return Ops()->Ops().userIsCo; });
    copy.ui.AnswerFileDialog(orders);
    ASSERT_TRUE(copy.ClickControl(*Ops(), CSquadronOpsDlg::kUploadOrders));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Ops() && Ops()->Ops().orders == "orders.txt (2 lines)"; }, 30000))
        << OnlineFileText(log);
    copy.ui.AnswerFileDialog(briefing);
    ASSERT_TRUE(copy.ClickControl(*Ops(), CSquadronOpsDlg::kUploadBriefing));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Ops() && Ops()->Ops().briefing.rfind("raid.msn (", 0) == 0; }, 30000))
        << OnlineFileText(log);
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(Ops()->GetSafeHwnd(), CapturePath("squadron_ops_anna.png"),
                                          WxUi::ImageHasContent));
    OnlineRaise("anna_uploaded");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_done"); }, 240000)) << OnlineFileText(log);
    // The motto anna typed (the letter keys without Shift) is the squadron's.
    EXPECT_NE(FileText((host.folder.path() / "squadrons.txt").string()).find("motto = per ardua"), std::string::npos)
        << FileText((host.folder.path() / "squadrons.txt").string());
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(SquadronWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kSquadronSecondCopy)) GTEST_SKIP() << "started by the squadron window test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ToHeadquarters(copy, "bert");

    // The invitation: its line names anna and the squadron; Accept with the real pointer.
    std::string line;
    bool answered = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CDialog&>(w);
        line = dlg.GetDlgItemText(CSquadronInviteDlg::kText);
        copy.ui.CaptureWindowWhen(dlg.GetSafeHwnd(), CapturePath("squadron_invitation_bert.png"), WxUi::ImageHasContent);
        answered = copy.ClickControl(dlg, IDOK);
    });
    OnlineRaise("bert_in_hq");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return answered && SquadronGroup() != nullptr; }, 120000));
    EXPECT_EQ(line, "ANNA has invited you to join the Squadron ANNA squadron.");

    // Once anna has uploaded: the operations, both downloads, each told when complete.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_uploaded"); }, 240000));
    OpenOperations(copy, "bert", [] { return !Ops()->Ops().userIsCo && !Ops()->Ops().briefing.empty(); });
    EXPECT_FALSE(Ops()->FindControl(CSquadronOpsDlg::kUploadOrders)->visible);
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(Ops()->GetSafeHwnd(), CapturePath("squadron_ops_bert.png"),
                                          WxUi::ImageHasContent));
    const std::string temp = platform::ToHostPath(g_System.GetDir(kDirTemp));
    const size_t boxes = copy.ui.MessageBoxTexts().size();
    copy.ui.AnswerMessageBox(IDOK);
    ASSERT_TRUE(copy.ClickControl(*Ops(), CSquadronOpsDlg::kDownloadOrders));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return copy.ui.MessageBoxTexts().size() > boxes; }, 30000));
    EXPECT_EQ(copy.ui.MessageBoxTexts().back().rfind("Download complete.  Your orders have been saved to", 0), 0u);
    EXPECT_EQ(FileText(temp + "/orders.txt"), "Patrol the Channel at dawn.\nReturn by 0800.\n");
    copy.ui.AnswerMessageBox(IDOK);
    ASSERT_TRUE(copy.ClickControl(*Ops(), CSquadronOpsDlg::kDownloadBriefing));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return copy.ui.MessageBoxTexts().size() > boxes + 1; }, 30000));
    EXPECT_EQ(copy.ui.MessageBoxTexts().back().rfind("Download complete.  Your briefing has been saved to", 0), 0u)
        << copy.ui.MessageBoxTexts().back();
    const std::string sent = std::string(std::getenv(kSignalFolder)) + "/raid.msn";
    EXPECT_EQ(PlainMission(temp + "/raid.msn", temp + "/got.msn"), PlainMission(sent, temp + "/want.msn"));
    EXPECT_TRUE(copy.Capture("squadron_hq_bert.png"));
    OnlineRaise("bert_done");
}

}  // namespace onlinecopies
