// Online play under a (virtual) X server: the host program started as a person starts it,
// a second virtual X server for a second copy of the game, and one copy of the game
// launched for a player against the host, driven by the real pointer and keys.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/shell.h"
#include "online/conference.h"
#include "online/headquarters.h"
#include "online/kill_board.h"
#include "online/arena_room.h"
#include "online/arena_select_dlg.h"
#include "online/online_rooms.h"
#include "platform/ui/app.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/temp_dir.h"

extern char** environ;

namespace onlinecopies {

constexpr const char* kSecondCopy = "SKYREN_ONLINE_SECOND_COPY";
constexpr const char* kPortVariable = "SKYREN_ONLINE_TEST_PORT";
constexpr const char* kSignalFolder = "SKYREN_ONLINE_SIGNALS";
constexpr const char* kPlayerVariable = "SKYREN_ONLINE_PLAYER";  // the player a further copy logs in as

inline std::vector<char*> OnlinePointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

inline pid_t OnlineSpawn(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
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

inline int OnlineWaitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline std::string OnlineFileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The players the host program can know, in the order they are added; each one's password
// is his name with "-pw" after it.
inline constexpr const char* kPlayers[] = {"anna", "bert", "carl"};
inline constexpr int kMaxPlayers = static_cast<int>(std::size(kPlayers));

// The host program with its players, started as a person starts it (README).
struct HostProgram {
    testsupport::TempDir folder;
    pid_t pid = 0;
    uint16_t port = 0;
    int players = 2;  // how many of kPlayers the host knows, anna first
    std::string lastPlayerKeys;  // keys for the last player added
    std::string hostKeys;  // more keys of the [host] section
    std::string firstPlayerKeys;  // keys for the first player added (anna)

    bool Start(const std::string& address) {
        const std::string file = (folder.path() / "host.ini").string();
        if (players < 1 || players > kMaxPlayers) return false;
        for (int i = 0; i < players; ++i) {
            const std::string name = kPlayers[i];
            const pid_t add = OnlineSpawn(SKYREN_HOST_PROGRAM, {"--file", file, "--add-player", name},
                                          {"SKYREN3D_HOST_PASSWORD=" + name + "-pw"});
            if (!add || OnlineWaitExit(add) != 0) return false;
        }
        // Keys for the last player added, for the first at the end of her section, and the
        // host's own.
        if (!lastPlayerKeys.empty()) std::ofstream(file, std::ios::app) << lastPlayerKeys;
        if (!firstPlayerKeys.empty()) {
            std::string text = OnlineFileText(file);
            const size_t next = text.find("\n[player ", text.find("[player anna]"));
            text.insert(next == std::string::npos ? text.size() : next + 1, firstPlayerKeys);
            std::ofstream(file, std::ios::trunc) << text;
        }
        if (!hostKeys.empty()) {
            std::string text = OnlineFileText(file);
            // At the end of the section, after the keys the host wrote.
            const size_t at = text.find("\n[player");
            if (text.find("[host]\n") == std::string::npos || at == std::string::npos) return false;
            text.insert(at + 1, hostKeys);
            std::ofstream(file, std::ios::trunc) << text;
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

// How a test of several copies begins: the host started on this machine with a player for
// each copy, the folder of the signals the copies raise for each other, and each further copy
// (this test program again, running its disabled test, on an X server of its own). The first
// copy, anna's, is the test's own process.
struct OnlineCopies {
    HostProgram host;
    testsupport::TempDir signals;
    std::vector<std::unique_ptr<SecondXServer>> screens;
    std::string where;  // the host's address for the copies
    std::string log;    // the host's output

    explicit OnlineCopies(int copies = 2) { host.players = copies; }

    bool StartHost() {
        if (!host.Start("127.0.0.1")) return false;
        setenv(kSignalFolder, signals.path().c_str(), 1);
        where = "127.0.0.1:" + std::to_string(host.port);
        log = (host.folder.path() / "host.out").string();
        return true;
    }
    // `test` runs in a further copy for the player kPlayers[player] (named in kPlayerVariable)
    // with `variable` set to 1, the host's port in kPortVariable and `extraEnv`; 0 when it
    // could not start.
    pid_t StartCopy(int player, const std::string& test, const char* variable, const std::vector<std::string>& extraEnv = {}) {
        if (player < 1 || player >= host.players) {
            ADD_FAILURE() << "the host knows no player " << player;
            return 0;
        }
        auto& screen = *screens.emplace_back(std::make_unique<SecondXServer>());
        if (!screen.Start()) {
            ADD_FAILURE() << "no virtual X server (Xvfb) for " << kPlayers[player];
            return 0;
        }
        std::vector<std::string> env{std::string(variable) + "=1",
                                     std::string(kPortVariable) + "=" + std::to_string(host.port),
                                     std::string(kPlayerVariable) + "=" + kPlayers[player],
                                     "DISPLAY=" + screen.display};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        return OnlineSpawn("/proc/self/exe", {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"}, env);
    }
    // The second copy, bert's.
    pid_t StartSecond(const std::string& test, const char* variable, const std::vector<std::string>& extraEnv = {}) {
        return StartCopy(1, test, variable, extraEnv);
    }
};
using TwoCopies = OnlineCopies;

// Where the pointer rests while a menu is answered with the keys (off every menu).
constexpr POINT kAway{1200, 1000};

// One copy of the game, launched for a player against the host.
struct OnlineCopy {
    bool gameKeyBindings = false;  // set before Start: the flight's keys reach the game as a player's do
    testsupport::TempDir windows;
    WxUi ui;
    std::unique_ptr<CGameApp> app;

    // extraIni: more sections of the user's settings.
    bool Start(const std::string& user, const std::string& password, const std::string& host,
               const std::string& extraIni = {}) {
        windows.Write("SKYREN3D.INI",
                      "[Skyrend]\r\nWizard=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=0\r\n[FlightControls]\r\nSetup=1\r\n" +
                          extraIni);
        setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
        // A temporary folder of the copy's own: copies on one machine never share a
        // received mission.
        std::filesystem::create_directories(TempFolder());
        setenv("TEMP", TempFolder().c_str(), 1);
        setenv("SKYREN3D_HOST_PASSWORD", password.c_str(), 1);
        OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
        if (!ui.IsReady()) return false;
        InstallOnlineRooms();
        // The log-in runs and the lobby opens once in a program's life; each copy here is a
        // new program run, with a log-in of its own.
        g_LoginPending = 1;
        g_LobbyEnabled = 0;
        app = std::make_unique<CGameApp>();
        app->m_commandLine = "user=" + user + " host=" + host;
        if (gameKeyBindings) app->UseGameKeyBindings();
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
        unsetenv("TEMP");
    }
    std::string TempFolder() const { return (windows.path() / "temp").string(); }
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
    static bool InClub() { return InRoom("Officers Club #1") && g_pPlayerList && g_pPlayerList->IsShown(); }
    static bool SelectionShown() {
        return g_pArenaSelectDlg && g_pArenaSelectDlg->IsWindow() && g_pArenaSelectDlg->List() &&
               g_pArenaSelectDlg->List()->GetCount() > 0;
    }
    // The real pointer on a point of a window (client coordinates), pressed and let go.
    void ClickWindow(CWnd& wnd, POINT pt, WxUi::Button button = WxUi::Button::kLeft) {
        ComeToTop();
        // The window's own top-level window (a dialog, a popup) over the program's frames.
        CWnd* top = &wnd;
        while (top->GetParent()) top = top->GetParent();
        top->BringWindowToTop();
        wnd.BringWindowToTop();
        ui.Process(200);
        wnd.ClientToScreen(&pt);
        ui.MouseMoveTo(pt.x, pt.y);
        ui.MouseButton(true, button);
        ui.MouseButton(false, button);
        ui.Process(100);
    }
    // The next popup menu answered with the keys: the pointer off it, `downs` times Down,
    // then Return (the downs-th item; separators and greyed items are passed over). True
    // once a menu was answered. With a capture name the screen is captured with the item lit.
    std::shared_ptr<bool> ChooseFromNextMenu(int downs, POINT away, const std::string& capture = {}) {
        auto answered = std::make_shared<bool>(false);
        ui.OnNextModal([this, downs, away, answered, capture](CWnd&) {
            ui.Process(200);
            ui.MouseMoveTo(away.x, away.y);
            ui.Process(100);
            for (int i = 0; i < downs; ++i) ui.PressKey(VK_DOWN);
            if (!capture.empty()) {
                ui.Process(200);
                const char* display = std::getenv("DISPLAY");
                CaptureScreenRect(display ? display : "", 0, 0, 1280, 1024, CapturePath(capture));
            }
            ui.PressKey(VK_RETURN);
            *answered = true;
        });
        return answered;
    }
    void ClickListRow(CGridList& list, int32_t row) {
        ClickWindow(list, POINT{20, (row - list.GetTopIndex()) * list.GetItemHeight() + list.GetItemHeight() / 2});
    }
    // A dialog's control clicked with the real pointer.
    bool ClickControl(CWnd& dlg, int id) {
        ComeToTop();
        dlg.BringWindowToTop();
        ui.Process(200);
        RECT r{};
        if (!ui.ControlScreenRect(dlg.GetSafeHwnd(), id, &r)) return false;
        ui.MouseMoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        ui.MouseButton(true);
        ui.MouseButton(false);
        ui.Process(100);
        return true;
    }
    // The current room's hot spot with that label clicked with the real pointer.
    bool ClickSpot(const std::string& label) {
        POINT pt{};
        if (!HotSpotPoint(label, &pt)) return false;
        ClickView(pt);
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
    // The message box now up (OnNextMessageBox) answered with the real pointer on its
    // button; the screen is captured first.
    bool AnswerBox(int answer, const std::string& capture) {
        ui.Process(300);
        RECT r{};
        if (!ui.MessageBoxButtonRect(answer, &r)) return false;
        const char* display = std::getenv("DISPLAY");
        CaptureScreenRect(display ? display : "", 0, 0, 1280, 1024, CapturePath(capture));
        ClickScreen(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        return true;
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
    // The player a further copy (OnlineCopies::StartCopy) logs in as.
    static std::string Player() {
        const char* player = std::getenv(kPlayerVariable);
        return player ? player : "bert";
    }
    // `player` logs in to the host at `where` with a player's flight keys and walks to the
    // first officers club.
    bool StartInTheClub(const std::string& player, const std::string& where) {
        gameKeyBindings = true;
        return Start(player, player + "-pw", where) && FlyOnline();
    }
    // In a further copy: its player, to the host the first copy started.
    bool StartInTheClub() { return StartInTheClub(Player(), std::string("127.0.0.1:") + std::getenv(kPortVariable)); }
};

// The kill board window of the headquarters the player is in, or null.
inline CKillBoardWnd* BoardWindow() {
    auto* hq = dynamic_cast<CHeadquarters*>(g_pCurrentRoom);
    auto* w = hq ? dynamic_cast<CKillBoardWindow*>(hq->KillBoard()) : nullptr;
    return w ? &w->Wnd() : nullptr;
}

inline std::string OnlineSignal(const std::string& name) { return std::string(std::getenv(kSignalFolder)) + "/" + name; }
inline void OnlineRaise(const std::string& name) { std::ofstream(OnlineSignal(name)) << "1"; }
inline bool OnlineRaised(const std::string& name) { return std::filesystem::exists(OnlineSignal(name)); }

}  // namespace onlinecopies
