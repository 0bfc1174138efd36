// The log-in scripts: the host input as the host sends it, one heartbeat at a time.
#include <gtest/gtest.h>

#include <cstring>

#include "core/error_reporter.h"
#include "online/online_login.h"
#include "online/tests/online_fixture.h"
#include "platform/net/host_login.h"
#include "platform/net/tcp_server.h"
#include "testsupport/host_text.h"

using namespace onlinetest;

namespace {

// Stands in for the game around the log-in: the hooks write to plain fields, Arrive puts host text
// into the global input, and each Heartbeat call lets the log-in take from it. Tests then read the
// host state, which goes from -1 while waiting to 1 once greeted, or to 0 when the player ends up
// offline.
struct LoginFixture : OnlineFixture {
    // lobby and closed count calls, so an expected 1 also catches a second call. timerOn and
    // statusShown hold the last value passed to their hook.
    int lobby = 0, timerOn = 0, statusShown = 0, closed = 0;
    bool linkStarts = true;
    std::unique_ptr<COnlineLogin> login;

    void SetUp() override {
        OnlineFixture::SetUp();
        LoginHooks hooks;
        // The lambda reads linkStarts when the log-in calls it, so a test may clear the flag after
        // SetUp as long as it does so before Start.
        hooks.startLink = [this] { return linkStarts; };
        hooks.closeLink = [this] { ++closed; };
        hooks.enableLobby = [this] { ++lobby; };
        hooks.status = [this](bool show, const std::string&) { statusShown = show; };
        hooks.timer = [this](bool on) { timerOn = on; };
        login = std::make_unique<COnlineLogin>(std::move(hooks));
        // The host input is global and outlives a test. Length, terminator and read pointer are
        // reset together because Arrive appends at g_HostInputLength.
        g_HostInputLength = 0;
        g_HostInput[0] = 0;
        g_HostInputPtr = g_HostInput;
    }
    // Appends behind unread input, as a second piece from the host would. The null is not counted
    // in the length, and the text plus its null must fit into the rest of the buffer.
    void Arrive(const std::string& text) {
        std::memcpy(g_HostInput + g_HostInputLength, text.data(), text.size());
        g_HostInputLength += static_cast<int32_t>(text.size());
        g_HostInput[g_HostInputLength] = 0;
    }
    // The line feed is the one character that must follow the closing ESC; without it the frame
    // counts as incomplete.
    static std::string Frame(const std::string& body) { return testsupport::FrameHostText(body, 1) + "\n"; }
    static std::string Greeting() {
        // A short string starts with its length plus 33, so the 8 characters of the name are
        // preceded by character 41.
        return Frame(testsupport::HostBody(9, 1, std::string(1, char(8 + 33)) + "SKYREN3D" + char(27 + 33) +
                                                     kHostHandshakeAnswer));
    }
};

TEST_F(LoginFixture, WithoutACommandLineThePlayerIsStandAlone) {
    login->Start("");
    EXPECT_EQ(g_System.GetHostState(), 0);
    EXPECT_EQ(lobby, 1);
    EXPECT_EQ(timerOn, 0);
    EXPECT_EQ(statusShown, 0);
}

TEST_F(LoginFixture, LinesBeforeAGreetingInTwoPiecesThenPingAndAcceptanceTogether) {
    login->Start("user=anna host=127.0.0.1:7760");
    EXPECT_EQ(g_System.GetHostState(), -1);
    EXPECT_EQ(timerOn, 1);
    EXPECT_EQ(statusShown, 1);
    Arrive("welcome\nto the host\n");
    login->Heartbeat();
    login->Heartbeat();
    EXPECT_EQ(login->CollectedText(), "Messages received from the host:\nwelcome\nto the host\n");
    const std::string greeting = Greeting();
    // Everything except the final line feed arrives, so the state must stay at -1 even though the
    // handshake text itself is already there.
    Arrive(greeting.substr(0, greeting.size() - 1));  // the character after the ESC is missing
    login->Heartbeat();
    EXPECT_EQ(g_System.GetHostState(), -1);
    Arrive(greeting.substr(greeting.size() - 1));
    login->Heartbeat();
    EXPECT_EQ(g_System.GetHostState(), 1);
    auto sent = SentBodies();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentId(sent[0]), std::make_pair(2, 13));
    EXPECT_NE(sent[0].find(std::string("310b")), std::string::npos);
    EXPECT_NE(sent[0].find(kHostHandshakeAnswer), std::string::npos);

    // Both frames are in the input at once, yet a heartbeat takes one message: the first pass
    // answers the ping and leaves Complete false, the second reads the acceptance.
    Arrive(Frame(testsupport::HostBody(9, 6)) + Frame(testsupport::HostBody(2, 24)));
    login->Heartbeat();
    EXPECT_EQ(SentBodies().size(), 2u);  // the ping answered
    EXPECT_FALSE(login->Complete());
    login->Heartbeat();
    EXPECT_TRUE(login->Complete());
    EXPECT_EQ(timerOn, 0);
    EXPECT_EQ(statusShown, 0);
    EXPECT_EQ(lobby, 1);
    // The time-out after the acceptance does nothing.
    login->OnLoginFailed();
    EXPECT_EQ(g_System.GetHostState(), 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(LoginFixture, AFirstFrameWithoutTheHandshakeKeepsWaiting) {
    login->Start("user=anna host=127.0.0.1:7760");
    // The id is that of a greeting but the text lacks the handshake, so the player gets a box and
    // the state stays at -1 instead of failing at once.
    Arrive(Frame(testsupport::HostBody(9, 1, "#nothing")));
    login->Heartbeat();
    EXPECT_EQ(g_System.GetHostState(), -1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, "Unreadable data was received from the host.");
}

TEST_F(LoginFixture, ErrorRepliesAfterTheGreetingAndTheSilentTimeOutThatClosesTheLink) {
    login->Start("user=anna host=127.0.0.1:7760");
    Arrive(Greeting());
    login->Heartbeat();
    const struct {
        int kind;
        const char* box;
    } cases[] = {{7, "Your copy of Skyrend III is out of date.\nPlease download the current version."},
                 {8, "Your terrain data is out of data.\nPlease download the current version."},
                 {9, "Your authentication was garbled.\nPlease try again."}};
    for (const auto& c : cases) {
        // An error reply is an exclamation mark and four numbers, each plus 33: error class, error
        // kind, then the id of the answered message, here (2,13), the log-in's own reply. Kind 7
        // gives the characters !8(#. in that order.
        Arrive(Frame(std::string("!") + char(23 + 33) + char(c.kind + 33) + char(2 + 33) + char(13 + 33)));
        login->Heartbeat();
        EXPECT_EQ(ui.MessageBoxes().back().text, c.box);
    }
    // A queued text and an unread line are left waiting so that the failure has something to clear
    // in both places.
    frame.HostTextQueue().push_back("late");
    Arrive("more\n");
    login->OnLoginFailed();  // the timer, before the acceptance
    EXPECT_EQ(g_System.GetHostState(), 0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(frame.HostTextQueue().empty());
    EXPECT_EQ(g_HostInputLength, 0);
    EXPECT_EQ(lobby, 1);
}

TEST_F(LoginFixture, NoGreetingInTimeShowsTheHostsLinesThenTheReport) {
    login->Start("user=anna host=127.0.0.1:7760");
    Arrive("Log-in refused: unknown player or wrong password.\n");
    // This pass moves the refusal line into the collected text, which the failure then shows in a
    // single box.
    login->Heartbeat();
    login->OnLoginFailed();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text,
              "Messages received from the host:\nLog-in refused: unknown player or wrong password.\n");
    EXPECT_EQ(g_System.GetHostState(), 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(LoginFixture, ALinkThatCannotStartFailsOnTheNextHeartbeat) {
    linkStarts = false;
    login->Start("user=anna");
    EXPECT_EQ(g_System.GetHostState(), -2);
    // Start merely records the failure as -2; the return to state 0 and the opening of the lobby
    // wait for this heartbeat.
    login->Heartbeat();
    EXPECT_EQ(g_System.GetHostState(), 0);
    EXPECT_EQ(lobby, 1);
    EXPECT_EQ(timerOn, 0);
}

}  // namespace

namespace {

// The real link over 127.0.0.1 to a scripted host: log-in line, greeting, version,
// acceptance.
TEST_F(LoginFixture, LogsInOverTcpOnLoopback) {
    net::TcpServer server;
    std::string error;
    // Port 0 lets the system pick a free port, and the hook below asks the server which one it
    // got.
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, &error)) << error;
    setenv("SKYREN3D_HOST_PASSWORD", "s3cret", 1);
    LoginHooks hooks;
    hooks.startLink = [&] {
        net::LaunchParams p = net::ParseLaunchParams("user=anna host=127.0.0.1:" + std::to_string(server.Port()));
        auto link = net::StartHostLogin(p, &error);
        if (!link) return false;
        // The frame takes ownership of the link and polls it from then on.
        frame.SetLink(std::move(link));
        return true;
    };
    hooks.enableLobby = [this] { ++lobby; };
    COnlineLogin tcpLogin(std::move(hooks));
    tcpLogin.Start("user=anna");
    // The variable is needed just while Start runs the hook. It is removed before the assertion,
    // which could leave the test early and pass it on to later tests.
    unsetenv("SKYREN3D_HOST_PASSWORD");
    ASSERT_EQ(g_System.GetHostState(), -1) << error;

    std::string received;
    bool greeted = false, accepted = false;
    net::TcpServer::Events events;
    events.received = [&](int conn, std::string_view t) {
        // TCP may split a line, so pieces are gathered until the line feed is in.
        received += t;
        if (!greeted && received.find('\n') != std::string::npos) {
            EXPECT_EQ(received, "LOGIN anna s3cret\n");
            received.clear();
            greeted = true;
            server.Send(conn, Greeting());
        } else if (greeted && !accepted && received.size() > 6 && received.back() == 27) {
            // The text was cleared after the log-in line, so a trailing ESC here ends the client's
            // framed reply. The flag keeps the acceptance from being sent twice.
            accepted = true;
            server.Send(conn, Frame(testsupport::HostBody(2, 24)));
        }
    };
    // Each pass waits for the next event on either side; the exchange takes a few passes.
    for (int i = 0; i < 400 && !tcpLogin.Complete(); ++i) {
        // The order lets a reply travel within one pass: the server answers, the link is polled,
        // the log-in reads. The limit of 400 passes makes a stuck exchange fail instead of hang.
        server.Poll(20, events);
        frame.PollLink();
        tcpLogin.Heartbeat();
    }
    EXPECT_TRUE(tcpLogin.Complete());
    EXPECT_EQ(g_System.GetHostState(), 1);
    EXPECT_EQ(lobby, 1);
    frame.ShutdownLink();
}

}  // namespace
