// Online play under a (virtual) X server: the test starts the host program with two players,
// then two copies of the game (this test and a second process of this test program on a
// second virtual X server), each launched with a command line naming the host and its
// password in the environment. Both log in, fly online into the first officers club and see
// each other in the player list (each chose the theater and the arena with the real pointer
// in the selection dialog); they chat both ways with real keys; the first selects the
// second in the list, sends a private line and drags the second's row onto the group list
// (a group of him); the first changes his handle in Set User Information and the second's
// list shows it; the first walks to her headquarters and the second sees her go, then goes back to the arena screen and its lists and to the Main Airfield. A third test logs in over TLS to the host at this machine's address off the loopback.
// The screens are captured (looked at).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/shell.h"
#include "online/arena_select_dlg.h"
#include "online/conference.h"
#include "online/online_rooms.h"
#include "online/user_info_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/outside_address.h"

extern char** environ;

namespace {

constexpr const char* kSecondCopy = "SKYREN_ONLINE_SECOND_COPY";
constexpr const char* kPortVariable = "SKYREN_ONLINE_TEST_PORT";
constexpr const char* kSignalFolder = "SKYREN_ONLINE_SIGNALS";

std::vector<char*> OnlinePointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

pid_t OnlineSpawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
            const std::string& stdoutFile = {}) {
    args.insert(args.begin(), program);
    // This process's environment, with the variables of extraEnv replaced.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        const std::string name = var.substr(0, var.find('='));
        bool replaced = false;
        for (const auto& x : extraEnv) replaced = replaced || x.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    auto argv = OnlinePointers(args);
    auto envp = OnlinePointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : 0;
}

int OnlineWaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string OnlineFileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The host program with two players, started as a person starts it (README).
struct HostProgram {
    testsupport::TempDir folder;
    pid_t pid = 0;
    uint16_t port = 0;

    bool Start(const std::string& address) {
        const std::string file = (folder.path() / "host.ini").string();
        for (const auto& [name, password] : {std::pair{"anna", "anna-pw"}, std::pair{"bert", "bert-pw"}}) {
            const pid_t add = OnlineSpawn(SKYREN_HOST_PROGRAM, {"--file", file, "--add-player", name},
                                    {std::string("SKYREN3D_HOST_PASSWORD=") + password});
            if (!add || OnlineWaitExit(add) != 0) return false;
        }
        const std::string out = (folder.path() / "host.out").string();
        pid = OnlineSpawn(SKYREN_HOST_PROGRAM, {"--file", file, "--address", address, "--port", "0"}, {}, out);
        if (!pid) return false;
        // The host names its port once it listens.
        for (int i = 0; i < 600; ++i) {
            const std::string text = OnlineFileText(out);
            const size_t at = text.find("listening on " + address + ":");
            if (at != std::string::npos) {
                port = static_cast<uint16_t>(std::atoi(text.c_str() + at + 14 + address.size()));
                return port != 0;
            }
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return false;
            }
            usleep(50000);
        }
        return false;
    }
    ~HostProgram() {
        if (pid) {
            kill(pid, SIGTERM);
            OnlineWaitExit(pid);
        }
    }
};

// A virtual X server of its own for a second copy of the game, so that each copy has a
// screen, a pointer and a keyboard focus of its own. The server names its display once it
// takes connections.
struct SecondXServer {
    pid_t pid = 0;
    std::string display;

    bool Start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"};
        auto argv = OnlinePointers(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int r = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (r != 0) {
            pid = 0;
            close(fds[0]);
            return false;
        }
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        return true;
    }
    ~SecondXServer() {
        if (pid) {
            kill(pid, SIGTERM);
            OnlineWaitExit(pid);
        }
    }
};

// One copy of the game, launched for a player against the host.
struct OnlineCopy {
    testsupport::TempDir windows;
    WxUi ui;
    std::unique_ptr<CGameApp> app;

    bool Start(const std::string& user, const std::string& password, const std::string& host) {
        windows.Write("SKYREN3D.INI",
                      "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n[FlightControls]\r\nSetup=1\r\n");
        setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
        setenv("SKYREN3D_HOST_PASSWORD", password.c_str(), 1);
        OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
        if (!ui.IsReady()) return false;
        InstallOnlineRooms();
        app = std::make_unique<CGameApp>();
        app->m_commandLine = "user=" + user + " host=" + host;
        if (!app->InitInstance()) return false;
        // The log-in ends with the lobby open and the host connected.
        if (!RunUntil(ui, [] { return InRoom("Main Airfield") && g_LobbyEnabled; }, 60000)) return false;
        unsetenv("SKYREN3D_HOST_PASSWORD");
        return g_System.IsConnected();
    }
    ~OnlineCopy() {
        if (!app) return;
        app->ExitInstance();
        app.reset();
        ui::ClearQuit();
        OverrideProgramDirectory(std::nullopt);
        unsetenv("SKYREN_WINDOWS_DIR");
    }
    static bool InRoom(const char* title) {
        return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == title && g_pCurrentRoom->IsActive();
    }
    CWnd* View() { return static_cast<CWnd*>(g_System.GetView()); }

    // The program's frames stand one over the other: the view's comes to the top first, so
    // that the pointer and the keys reach its windows.
    void ComeToTop() {
        if (CWnd* frame = AfxGetMainWnd()) frame->BringWindowToTop();
        // The document's frame stands over the main frame as a window of its own.
        for (CWnd* w = View(); w; w = w->GetParent()) w->BringWindowToTop();
        ui.Process(200);
    }
    // The real pointer on a point of the view, pressed and let go.
    void ClickView(POINT pt) {
        ComeToTop();
        View()->ClientToScreen(&pt);
        ui.MouseMoveTo(pt.x, pt.y);
        ui.MouseButton(true);
        ui.MouseButton(false);
        ui.Process(100);
    }
    // A point of the view inside the current room's hot spot with that label.
    bool HotSpotPoint(const std::string& label, POINT* out) {
        for (auto& h : g_pCurrentRoom->HotSpots()) {
            if (!h->m_pTip || !h->m_pTip->GetTooltip() || h->m_pTip->GetTooltip()->GetText() != label) continue;
            for (int y = 0; y < 768; y += 4)
                for (int x = 0; x < 1024; x += 4)
                    if (h->m_pTip->HitTest(x, y)) {
                        *out = POINT{x, y};
                        return true;
                    }
        }
        return false;
    }
    // The real pointer pressed and let go at a point of the screen.
    void ClickScreen(POINT pt) {
        ui.MouseMoveTo(pt.x, pt.y);
        ui.MouseButton(true);
        ui.MouseButton(false);
        ui.Process(100);
    }
    // The selection dialog's button, clicked with the real pointer.
    bool ClickSelectButton(int id) {
        CArenaSelectDlg* dlg = g_pArenaSelectDlg;
        RECT r{};
        if (!dlg || !dlg->IsWindow()) return false;
        dlg->BringWindowToTop();
        ui.Process(200);
        if (!ui.ControlScreenRect(dlg->GetSafeHwnd(), id, &r)) return false;
        ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
    }
    // A row of the selection dialog's list, clicked with the real pointer.
    bool ClickSelectRow(int32_t row) {
        CArenaSelectDlg* dlg = g_pArenaSelectDlg;
        if (!dlg || !dlg->IsWindow() || !dlg->List()) return false;
        CGridList* list = dlg->List();
        dlg->BringWindowToTop();
        ui.Process(200);
        POINT pt{list->GetColumnWidth(0) + 40, row * list->GetItemHeight() + list->GetItemHeight() / 2};
        list->ClientToScreen(&pt);
        ClickScreen(pt);
        return RunUntil(ui, [&] { return list->GetCurSel() == row; });
    }
    // In the arena: the theater and then the arena chosen by their names with the real
    // pointer, Go pressed on each page; true once the selection window has gone.
    bool ChooseArena(const std::string& theater, const std::string& arena, const std::string& capture = {}) {
        if (!RunUntil(ui, [] { return g_pArenaSelectDlg && g_pArenaSelectDlg->IsWindow() && g_pArenaSelectDlg->List() &&
                                      g_pArenaSelectDlg->List()->GetCount() > 0 && !g_pArenaSelectDlg->Model().Arenas().empty(); },
                      60000)) {
            ADD_FAILURE() << "no theater list in the selection dialog";
            return false;
        }
        const auto& theaters = g_pArenaSelectDlg->Model().Theaters();
        int32_t row = -1;
        for (size_t i = 0; i < theaters.size(); ++i)
            if (theaters[i].name == theater) row = static_cast<int32_t>(i);
        if (row >= 0 && !capture.empty() && ClickSelectRow(row))
            ui.CaptureWindowWhen(g_pArenaSelectDlg->GetSafeHwnd(), CapturePath("online_theater_select.png"),
                                 WxUi::ImageHasContent);
        if (row < 0 || !ClickSelectRow(row) || !ClickSelectButton(IDOK)) {
            ADD_FAILURE() << "the theater " << theater << " (row " << row << ") was not chosen";
            return false;
        }
        if (!RunUntil(ui, [] { return g_pArenaSelectDlg->Model().ArenaPage() && g_pArenaSelectDlg->List()->GetCount() > 0; })) {
            ADD_FAILURE() << "no arena page";
            return false;
        }
        const auto& listed = g_pArenaSelectDlg->Model().ListedArenas();
        int32_t line = -1;
        for (size_t i = 0; i < listed.size() && line < 0; ++i) {
            const ArenaRecord* record = g_pArenaSelectDlg->Model().FindArena(listed[i]);
            if (record && record->name == arena) line = static_cast<int32_t>(i);
        }
        if (line < 0 || !ClickSelectRow(line)) {
            ADD_FAILURE() << "the arena " << arena << " (line " << line << ") was not selected";
            return false;
        }
        if (!capture.empty())
            ui.CaptureWindowWhen(g_pArenaSelectDlg->GetSafeHwnd(), CapturePath(capture), WxUi::ImageHasContent);
        if (!ClickSelectButton(IDOK) || !RunUntil(ui, [] { return !g_pArenaSelectDlg || !g_pArenaSelectDlg->IsWindow(); })) {
            ADD_FAILURE() << "Go to Arena did not close the selection";
            return false;
        }
        return true;
    }
    // Fly Online Multiplayer, then the theater and arena of the sample world by real clicks,
    // then the first officers club once the host lets the player in.
    bool FlyOnline(const std::string& capture = {}) {
        POINT pt{};
        if (!HotSpotPoint("Fly Online Multiplayer", &pt)) {
            // The label's text is the room's string; any point of the first hot spot serves.
            auto& h = g_pCurrentRoom->HotSpots()[0];
            bool found = false;
            for (int y = 0; y < 768 && !found; y += 4)
                for (int x = 0; x < 1024 && !found; x += 4)
                    if (h->m_pTip->HitTest(x, y)) {
                        pt = POINT{x, y};
                        found = true;
                    }
            if (!found) return false;
        }
        ClickView(pt);
        if (!RunUntil(ui, [] { return InRoom("Arena Menu"); }, 60000)) {
            ADD_FAILURE() << "not in the arena: " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "no room") << " "
                          << (g_pCurrentRoom && g_pCurrentRoom->IsActive()) << " mode " << g_System.GetRunMode()
                          << " doc " << (g_pConferenceDoc != nullptr) << " online room " << (g_pOnlineRoom != nullptr);
            return false;
        }
        if (!ChooseArena("Europe", "Channel", capture)) return false;
        if (!RunUntil(ui, [] { return InRoom("Officers Club #1") && g_pPlayerList && g_pPlayerList->IsShown(); }, 60000)) {
            const auto* arenaRoom = dynamic_cast<CArena*>(g_pCurrentRoom);
            ADD_FAILURE() << "not in the first club: " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "no room")
                          << (arenaRoom ? " log-on state " + std::to_string(arenaRoom->Logon().State()) : std::string());
            return false;
        }
        return true;
    }
    // Letters, digits and blanks typed with the real keys, then Return.
    void TypeLine(const std::string& text) {
        for (const char c : text) {
            const UINT vk = c == ' ' ? VK_SPACE : static_cast<UINT>(std::toupper(static_cast<unsigned char>(c)));
            ui.KeyTo(vk, true);
            ui.KeyTo(vk, false);
        }
        ui.PressKey(VK_RETURN);
        ui.Process(100);
    }
    // The row of the player list whose player has that handle (-1: none).
    static int32_t RowOf(const std::string& handle) {
        if (!g_pPlayerList) return -1;
        for (int32_t r = 0; r < g_pPlayerList->RowCount(); ++r) {
            const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
            if (item && item->GetHandle() == handle) return r;
        }
        return -1;
    }
    bool Capture(const std::string& name) {
        ComeToTop();
        return ui.CaptureWindowWhen(View()->GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent);
    }
};

std::string OnlineSignal(const char* name) { return std::string(std::getenv(kSignalFolder)) + "/" + name; }
void OnlineRaise(const char* name) { std::ofstream(OnlineSignal(name)) << "1"; }
bool OnlineRaised(const char* name) { return std::filesystem::exists(OnlineSignal(name)); }

}  // namespace

// The second copy runs on an X server of its own: on one screen the two programs' windows
// would stand at one place, and the first copy's pointer and keys would reach the second's.
TEST(OnlineWindow, TwoCopiesLogInMeetChatAndSeeAHandleChange) {
    if (std::getenv(kSecondCopy)) GTEST_SKIP() << "the second copy";
    HostProgram host;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    testsupport::TempDir signals;
    setenv(kSignalFolder, signals.path().c_str(), 1);
    const std::string where = "127.0.0.1:" + std::to_string(host.port);

    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where));
    ASSERT_TRUE(copy.FlyOnline("online_arena_select.png"));
    EXPECT_EQ(g_System.GetArenaNumber(), 1);
    EXPECT_TRUE(copy.Capture("online_club_alone.png"));

    // The second copy, a second program on a screen of its own.
    SecondXServer screen;
    ASSERT_TRUE(screen.Start()) << "no second virtual X server (Xvfb)";
    const pid_t second = OnlineSpawn("/proc/self/exe", {"--gtest_filter=OnlineWindow.DISABLED_SecondCopy", "--gtest_also_run_disabled_tests"},
                               {std::string(kSecondCopy) + "=1", std::string(kPortVariable) + "=" + std::to_string(host.port),
                                "DISPLAY=" + screen.display});
    ASSERT_NE(second, 0);

    // Bert comes in: his row joins the list.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("bert") >= 0 && OnlineRaised("bert_in_club"); }, 90000));
    EXPECT_GE(OnlineCopy::RowOf("anna"), 0);

    // A line to the room, typed with the real keys after a click on the picture.
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("hello from anna");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from anna") != std::string::npos; }));
    // Bert answers.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from bert") != std::string::npos; }, 60000));

    // Bert's row selected with the real pointer, then a private line.
    const int32_t row = OnlineCopy::RowOf("bert");
    ASSERT_GE(row, 0);
    RECT list{};
    g_pPlayerList->GetWindowRect(&list);
    POINT rowPoint{10, row * g_pPlayerList->GetItemHeight() + g_pPlayerList->GetItemHeight() / 2};
    g_pPlayerList->ClientToScreen(&rowPoint);
    copy.ComeToTop();
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y);
    copy.ui.MouseButton(true);
    copy.ui.MouseButton(false);
    copy.ui.Process(100);
    ASSERT_EQ(g_pPlayerList->SelectedIds().size(), 1u);
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("psst bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("(private): psst bert") != std::string::npos; }));

    // Bert's selected row dragged with the real pointer onto the group list: a group of him.
    RECT groupList{};
    g_pGroupList->GetWindowRect(&groupList);
    copy.ComeToTop();
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y);
    copy.ui.MouseButton(true);
    copy.ui.MouseMoveTo(rowPoint.x, rowPoint.y + 4);
    copy.ui.MouseMoveTo(rowPoint.x + 5, rowPoint.y + 20);
    copy.ui.MouseMoveTo((groupList.left + groupList.right) / 2, (groupList.top + groupList.bottom) / 2);
    copy.ui.MouseButton(false);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_pGroupList->GetCount() == 2; }));
    EXPECT_EQ(g_pGroupList->GetText(1), "bert");
    EXPECT_EQ(g_pGroupList->GetCurSel(), 1);
    EXPECT_TRUE(copy.Capture("online_club_anna.png"));

    // Set User Information: a new handle, OK with the real pointer; the host takes it.
    POINT spot{};
    ASSERT_TRUE(copy.HotSpotPoint("Change User\r\nInformation", &spot));
    copy.ClickView(spot);
    auto* club = dynamic_cast<COfficersClub*>(g_pCurrentRoom);
    ASSERT_NE(club, nullptr);
    CUserInfoDlg* dlg = club->UserInfoDialog();
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return dlg->IsWindow() && dlg->IsWindowVisible(); }));
    EXPECT_EQ(dlg->GetDlgItemText(CUserInfoDlg::kHandle), "anna");
    copy.ui.Type(*dlg, CUserInfoDlg::kHandle, "Ace");
    RECT ok{};
    copy.ComeToTop();
    dlg->BringWindowToTop();
    copy.ui.Process(200);
    ASSERT_TRUE(copy.ui.ControlScreenRect(dlg->GetSafeHwnd(), IDOK, &ok));
    copy.ui.MouseMoveTo((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    copy.ui.MouseButton(true);
    copy.ui.MouseButton(false);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !dlg->IsWindow() && g_User.GetHandle() == "Ace"; }));
    EXPECT_GE(OnlineCopy::RowOf("Ace"), 0);

    // The second copy saw the new handle and the private line.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_ace"); }, 60000));

    // Anna walks through the door to her country's headquarters, the real pointer on its hot
    // spot; the host moves her, and the club's list is left behind.
    ASSERT_TRUE(copy.HotSpotPoint("Go to\r\nHeadquarters", &spot));
    copy.ClickView(spot);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 60000));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 101);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") >= 0 && OnlineCopy::RowOf("bert") == -1; }));
    POINT board{};
    EXPECT_TRUE(copy.HotSpotPoint("View the Kill Board", &board));
    EXPECT_TRUE(copy.Capture("online_hq_anna.png"));

    // The second copy saw her go, and ends.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_ace_go"); }, 60000));
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

// The two-copy test's second copy (bert), started by it as a second process.
TEST(OnlineWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kSecondCopy)) GTEST_SKIP() << "started by the two-copy test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("anna") >= 0; }, 60000));
    OnlineRaise("bert_in_club");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("hello from anna") != std::string::npos; }, 60000));
    copy.ClickView(POINT{20, 20});
    copy.TypeLine("hello from bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return RoomText().find("anna (private): psst bert") != std::string::npos; }, 60000));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") >= 0; }, 60000));
    EXPECT_EQ(OnlineCopy::RowOf("anna"), -1);
    EXPECT_TRUE(copy.Capture("online_club_bert.png"));
    OnlineRaise("bert_saw_ace");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("Ace") == -1; }, 60000));
    EXPECT_GE(OnlineCopy::RowOf("bert"), 0);
    // Back to the arena screen by its door: the host greets him again and the lists come back.
    POINT door{};
    ASSERT_TRUE(copy.HotSpotPoint("Return to the\r\nArena Screen", &door));
    copy.ClickView(door);
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        return OnlineCopy::InRoom("Arena Menu") && g_pArenaSelectDlg && g_pArenaSelectDlg->IsWindow() &&
               g_pArenaSelectDlg->List() && g_pArenaSelectDlg->List()->GetCount() == 2;
    }, 60000));
    EXPECT_EQ(g_System.GetArenaNumber(), 0);
    // Return to Main Airfield from the theater page: offline again, the Main Airfield current.
    ASSERT_TRUE(copy.ClickSelectButton(IDCANCEL));
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Main Airfield"); }, 60000));
    OnlineRaise("bert_saw_ace_go");
}

TEST(OnlineWindow, LogInOverTlsToTheHostOffTheLoopback) {
    if (std::getenv(kSecondCopy)) GTEST_SKIP() << "the second copy";
    const std::string outside = testsupport::OutsideIPv4Address();
    if (outside.empty()) GTEST_SKIP() << "this machine has no address off the loopback";
    HostProgram host;
    ASSERT_TRUE(host.Start(outside));
    const std::string where = outside + ":" + std::to_string(host.port);
    OnlineCopy copy;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where));
    // The host's certificate is pinned beside the user's settings.
    const std::string pins = OnlineFileText((copy.windows.path() / "hostpins.txt").string());
    EXPECT_EQ(pins.rfind(where + " ", 0), 0u) << pins;
    ASSERT_TRUE(copy.FlyOnline());
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::RowOf("anna") >= 0; }));
    EXPECT_TRUE(copy.Capture("online_club_tls.png"));
}
