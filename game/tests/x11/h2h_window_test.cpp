// Two copies of the game program under one (virtual) X server play head to head over the
// real session on 127.0.0.1. This test is the answering copy: it goes to the tower, answers
// (connection type, player data, the Receive Call dialog), then starts the calling copy, a
// second process of this test program (H2HWindow.CallingCopy), which places the call through
// its own tower (connection type, Locate Session with the address, the session list, player
// data) and sends its settings. The answering copy sees them in its set-up dialog and flies;
// both fly the agreed match and each sees the other's aircraft; once the answering copy has
// said so (a file the caller waits for), the caller leaves its flight with ESC and its tower,
// which ends the answering copy's flight with its message. The
// screens on the way are captured (looked at; the flight's view is drawn by the scene).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/h2h_room.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "frontend/shell.h"
#include "core/game_clock.h"
#include "net/pkt_stream.h"
#include "sim/model/aircraft_table.h"
#include "platform/ui/wx_ui.h"
#include "sim/model/player_slots.h"
#include "testsupport/temp_dir.h"
#include "screen_capture.h"

extern char** environ;

namespace {

constexpr const char* kCallerVariable = "SKYREN_H2H_CALLING_COPY";
// The file the answering copy writes once it has seen the caller's aircraft: the caller stays
// in its flight until then (a copy that left at once could end the other's flight before that
// copy had taken a single one of its lines).
constexpr const char* kSeenFileVariable = "SKYREN_H2H_SEEN_FILE";

bool H2HInRoom(const char* title) {
    return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == title && g_pCurrentRoom->IsActive();
}
CHeadToHeadRoom* H2HTowerRoom() { return dynamic_cast<CHeadToHeadRoom*>(g_pCurrentRoom); }
CFlyingDoc* H2HFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }
bool OtherAircraftSeen() {
    if (!H2HFlight()) return true;  // the flight is over (the caller checks)
    return std::any_of(g_PlayerSlots.begin(), g_PlayerSlots.end(),
                       [](const PlayerSlot& p) { return p.active && p.playerId >= 0; });
}

// What this copy's flight holds, for a failure's message.
std::string H2HFlightState() {
    std::string out;
    const Aircraft* own = g_aircraft[0];
    if (own)
        out += "own " + std::to_string(own->posX) + "," + std::to_string(own->posY) + "," +
               std::to_string(own->altitudeCoarse) + " heading " + std::to_string(own->heading) + "; ";
    out += "host input " + std::to_string(g_HostInputLength) + ", good lines " +
           std::to_string(g_PktReceiverStats.goodLines) + ", rejected " +
           std::to_string(g_PktReceiverStats.rejectedLines) + ", records dropped " +
           std::to_string(g_PktStream.droppedRecords) + ", refused " + std::to_string(g_H2HLink.RefusedMessages()) +
           " (" + g_H2HLink.LastRefusal() + "), peer " + std::to_string(g_H2HLink.PeerId()) + ", tick " +
           std::to_string(g_gameTick);
    if (H2HFlight()) out += ", running " + std::to_string(H2HFlight()->run().Running()) + " outcome " +
                            std::to_string(H2HFlight()->run().outcome);
    else out += ", flight over, outcome " + std::to_string(g_flightOutcome);
    return out;
}

void H2HExpectLike(const std::string& capture, const std::string& reference) {
    Png got(capture);
    ASSERT_TRUE(got.Ok()) << capture;
    Png want(ReferencePath(reference));
    ASSERT_TRUE(want.Ok()) << "no reference " << reference;
    EXPECT_LT(DifferentShare(got, want), 0.02) << capture << " against " << reference;
}

// The whole screen (the floating dialogs with the room under them).
bool H2HCaptureScreen(WxUi& ui, const std::string& name) {
    const char* display = std::getenv("DISPLAY");
    int w = 0, h = 0;
    ui.ScreenSize(&w, &h);
    ui.Process(200);
    return CaptureScreenRect(display ? display : "", 0, 0, w, h, CapturePath(name));
}

// One copy of the game: its own profile folder, the program beside the sample world, the
// session on the test's ports, started and brought to the tower.
struct H2HCopy {
    testsupport::TempDir windows;
    WxUi ui;
    std::unique_ptr<CGameApp> app;

    bool Start() {
        windows.Write("SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n");
        setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
        OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");
        if (!ui.IsReady()) return false;
        const char* port = std::getenv("SKYREN_H2H_TEST_PORT");
        net::EnetH2HOptions options;
        options.sessionPort = static_cast<uint16_t>(port ? std::atoi(port) : 0);
        options.searchPort = static_cast<uint16_t>(options.sessionPort + 1);
        g_H2HLink.SetSessionFactory([options] { return std::make_unique<net::EnetH2HSession>(options); });
        app = std::make_unique<CGameApp>();
        if (!app->InitInstance()) return false;
        if (!RunUntil(ui, [] { return H2HInRoom("Main Airfield") && g_LobbyEnabled; })) return false;
        g_User.SetControlsSetUp();
        g_pCurrentRoom->GoToRoom("h2h");
        return RunUntil(ui, [] { return H2HInRoom("Head to Head"); });
    }
    ~H2HCopy() { Finish(); }
    void Finish() {
        if (!app) return;
        g_H2HLink.Close();
        g_H2HLink.SetSessionFactory(nullptr);
        if (app) app->ExitInstance();
        app.reset();
        ui::ClearQuit();
        OverrideProgramDirectory(std::nullopt);
        unsetenv("SKYREN_WINDOWS_DIR");
    }
    // The connection type (TCP/IP, the only one), then the player data.
    void ScriptConnection(const std::string& handle, const std::string& cpid, const std::string& address,
                          bool calling) {
        ui.OnNextModal([this](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDOK); });
        if (calling) {
            ui.OnNextModal([this, address](CWnd& w) {
                auto& d = static_cast<CDialog&>(w);
                ui.Type(d, kH2HAddressEdit, address);
                ui.Click(d, IDOK);
            });
            ui.OnNextModal([this](CWnd& w) {
                auto& d = static_cast<CDialog&>(w);
                H2HCaptureScreen(ui, "h2h_window_sessions.png");
                ui.Click(d, IDOK);
            });
        }
        ui.OnNextModal([this, handle, cpid](CWnd& w) {
            auto& d = static_cast<CDialog&>(w);
            ui.Type(d, kH2HHandleEdit, handle);
            ui.Type(d, kH2HCpidEdit, cpid);
            ui.Click(d, IDOK);
        });
    }
};

}  // namespace

TEST(H2HWindow, TwoCopiesConnectThroughTheTowerAgreeAndFly) {
    if (std::getenv(kCallerVariable)) GTEST_SKIP() << "the calling copy";
    const std::string port = std::to_string(30000 + (getpid() % 10000) * 2);
    setenv("SKYREN_H2H_TEST_PORT", port.c_str(), 1);
    testsupport::TempDir handshake;
    const std::filesystem::path seen = handshake.path() / "answerer_saw";
    setenv(kSeenFileVariable, seen.c_str(), 1);
    H2HCopy copy;
    ASSERT_TRUE(copy.Start());
    WxUi& ui = copy.ui;
    CHeadToHeadRoom* tower = H2HTowerRoom();
    ASSERT_NE(tower, nullptr);

    // Answering: the Receive Call dialog waits for the other player.
    copy.ScriptConnection("Answerer", "ANS", "", false);
    CHeadToHeadRoom::OnReceiveCall(0, 0, 0);
    ASSERT_TRUE(g_H2HLink.IsOpen());
    ASSERT_TRUE(tower->ReceiveDialog()->IsWindowVisible());
    EXPECT_TRUE(H2HCaptureScreen(ui, "h2h_window_receive_call.png"));
    H2HExpectLike(CapturePath("h2h_window_receive_call.png"), "h2h_receive_call.png");

    // The calling copy, a second program under the same X server.
    const std::string self = "/proc/self/exe";
    std::vector<std::string> args = {self, "--gtest_filter=H2HWindow.CallingCopy"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kCallerVariable) + "=1");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t caller = 0;
    ASSERT_EQ(posix_spawn(&caller, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);

    // Its settings arrive: the set-up dialog shows them from this side, Accept withdrawn.
    CHeadToHeadSetupDlg* setup = tower->SetupDialog();
    ASSERT_TRUE(RunUntil(ui, [&] { return g_H2HLink.IsConnected() && setup->IsWindowVisible() && !setup->m_locked; },
                         60000));
    EXPECT_FALSE(tower->ReceiveDialog()->IsWindowVisible());
    EXPECT_EQ(setup->m_settings.country[0], 1);  // the caller's opponent: country B
    EXPECT_EQ(setup->m_settings.country[1], 0);
    EXPECT_TRUE(H2HCaptureScreen(ui, "h2h_window_setup_answering.png"));
    // The dialog lies on the screen whole, its two sides next to each other.
    RECT box{};
    setup->GetWindowRect(&box);
    EXPECT_GE(box.top, 0);
    EXPECT_LE(box.bottom - box.top, 600) << "the set-up dialog is " << box.bottom - box.top << " pixels tall";
    EXPECT_GT(box.right - box.left, box.bottom - box.top);
    // "&Map": the theater's map over the main window.
    ui.Click(*setup, h2hsetup::kMap);
    ASSERT_NE(setup->MapWindow(), nullptr);
    EXPECT_EQ(setup->MapWindow()->picture.m_Picture.GetWidth(), kH2HMapSize);
    EXPECT_TRUE(H2HCaptureScreen(ui, "h2h_window_map.png"));
    const std::string map = CapturePath("h2h_window_map_picture.png");
    EXPECT_TRUE(ui.CaptureWindowWhen(setup->MapWindow()->picture.GetSafeHwnd(), map, WxUi::ImageHasContent));
    H2HExpectLike(map, "h2h_map_europe.png");

    // Fly: both copies fly the match and each sees the other's aircraft.
    ui.Click(*setup, h2hsetup::kFly);
    ASSERT_TRUE(RunUntil(ui, [] { return H2HFlight() && H2HFlight()->state() == CFlyingDoc::kFlying; }, 20000));
    CFlyingDoc* doc = H2HFlight();
    EXPECT_TRUE(doc->run().Modes().headToHead);
    ASSERT_TRUE(RunUntil(ui, OtherAircraftSeen, 60000)) << H2HFlightState();
    ASSERT_NE(H2HFlight(), nullptr) << H2HFlightState();
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("h2h_window_flight_answering.png"),
                                     WxUi::ImageHasContent));
    // Every line of the other copy read whole: none lost a record.
    EXPECT_EQ(g_PktStream.droppedRecords, 0) << H2HFlightState();
    handshake.Write("answerer_saw", "seen");

    // The caller leaves: this flight ends as a lost connection and the tower comes back.
    // The document may be gone by the next look: it is looked up afresh each time, and the
    // outcome read from what the flight left.
    ASSERT_TRUE(RunUntil(ui, [] { return !H2HFlight() || H2HFlight()->state() == CFlyingDoc::kEnded; }, 90000));
    ASSERT_TRUE(RunUntil(ui, [] { return !H2HFlight(); }, 20000));
    EXPECT_EQ(g_flightOutcome, kH2HOutcomeConnectionLost);
    ASSERT_TRUE(RunUntil(ui, [] { return H2HInRoom("Head to Head"); }, 20000));
    int status = -1;
    ASSERT_EQ(waitpid(caller, &status, 0), caller);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the calling copy failed";
    copy.Finish();
}

TEST(H2HWindow, CallingCopy) {
    if (!std::getenv(kCallerVariable)) GTEST_SKIP() << "started by TwoCopiesConnectThroughTheTowerAgreeAndFly";
    H2HCopy copy;
    ASSERT_TRUE(copy.Start());
    WxUi& ui = copy.ui;
    CHeadToHeadRoom* tower = H2HTowerRoom();
    ASSERT_NE(tower, nullptr);

    // Calling the answering copy by its address; the session list offers its session.
    copy.ScriptConnection("Caller", "CAL", "127.0.0.1", true);
    CHeadToHeadRoom::OnPlaceCall(0, 0, 0);
    ASSERT_TRUE(g_H2HLink.IsConnected());
    CHeadToHeadSetupDlg* setup = tower->SetupDialog();
    EXPECT_TRUE(setup->IsWindowVisible());
    EXPECT_TRUE(setup->m_locked);  // waiting for the answer
    EXPECT_TRUE(H2HCaptureScreen(copy.ui, "h2h_window_setup_calling.png"));

    // The other player flies: so does this copy, and it sees the other's aircraft.
    ASSERT_TRUE(RunUntil(ui, [] { return H2HFlight() && H2HFlight()->state() == CFlyingDoc::kFlying; }, 60000));
    ASSERT_TRUE(RunUntil(ui, OtherAircraftSeen, 60000)) << H2HFlightState();
    ASSERT_NE(H2HFlight(), nullptr) << H2HFlightState();
    EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("h2h_window_flight_calling.png"),
                                     WxUi::ImageHasContent));
    // This copy flies on until the answering copy has seen its aircraft.
    const char* seen = std::getenv(kSeenFileVariable);
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(RunUntil(ui, [seen] { return std::filesystem::exists(seen); }, 60000)) << H2HFlightState();
    ASSERT_NE(H2HFlight(), nullptr) << H2HFlightState();
    EXPECT_EQ(g_PktStream.droppedRecords, 0) << H2HFlightState();

    // ESC leaves the flight; the tower comes back with the connection open; its Exit closes it.
    // (The key goes to this copy's flight view: the X focus may be the other copy's.)
    GetFlyingView()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 1 << 16);
    GetFlyingView()->SendMessage(WM_KEYUP, VK_ESCAPE, 1 << 16);
    ASSERT_TRUE(RunUntil(ui, [] { return !H2HFlight() || H2HFlight()->state() == CFlyingDoc::kEnded; }, 10000));
    ASSERT_TRUE(RunUntil(ui, [] { return H2HInRoom("Head to Head"); }, 20000));
    EXPECT_TRUE(g_H2HLink.IsOpen());
    CHeadToHeadRoom::OnExit(0, 0, 0);
    EXPECT_FALSE(g_H2HLink.IsOpen());
    ASSERT_TRUE(RunUntil(ui, [] { return H2HInRoom("Main Airfield"); }));
    copy.Finish();
}
