// The host link: the loopback one, the TCP one against a listener on 127.0.0.1, and the
// launch values (no password from the command line).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/net/host_link.h"
#include "platform/net/loopback/loopback_links.h"

namespace {

// Counts each kind of ending apart, so a test can tell a single orderly close from a lost link or
// a repeated report.
struct Sink : net::HostLinkSink {
    std::string text;
    int closed = 0, lost = 0, fatal = 0;
    void OnLinkText(std::string_view t) override { text.append(t); }
    void OnLinkClosed() override { ++closed; }
    void OnLinkLost(int) override { ++lost; }
    void OnLinkFatal(int, const std::string&) override { ++fatal; }
};

TEST(LoopbackHostLink, DeliversInOrderAndCloses) {
    net::LoopbackHostLink link;
    Sink sink;
    link.SetSink(&sink);
    EXPECT_TRUE(link.SendText("up"));
    link.HostSends("a");
    link.HostSends("b");
    link.HostCloses();
    link.Poll();
    // Text sent before the close still arrives, whole and in order, and the close is reported
    // once.
    EXPECT_EQ(sink.text, "ab");
    EXPECT_EQ(sink.closed, 1);
    EXPECT_FALSE(link.SendText("late"));
    EXPECT_EQ(link.sent, (std::vector<std::string>{"up"}));
}

TEST(TcpHostLink, TalksToALocalListenerAndSeesItClose) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at zero, so the system picks a free one; getsockname below finds out which.
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    net::TcpHostLink link;
    Sink sink;
    link.SetSink(&sink);
    ASSERT_TRUE(link.Connect("127.0.0.1", ntohs(addr.sin_port)));
    // The kernel completes the connection against the listening socket, so this single thread can
    // accept after Connect without polling the link first.
    const int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    link.SendText("hello");
    std::string got;
    char buf[16];
    while (got.size() < 5) {
        link.Poll();
        // MSG_DONTWAIT keeps this from blocking: the link runs on the same thread and may need
        // another Poll to send.
        const ssize_t n = recv(peer, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "hello");
    ASSERT_EQ(send(peer, "host", 4, 0), 4);
    close(peer);
    while (sink.closed == 0 && sink.lost == 0) link.Poll();
    EXPECT_EQ(sink.text, "host");
    // The peer ended after sending, so this counts as closed, not lost, and its last text comes
    // through first.
    EXPECT_EQ(sink.closed, 1);
    EXPECT_FALSE(link.IsOpen());
    close(listener);
}

TEST(LaunchParams, PasswordComesOnlyFromTheEnvironment) {
    // Cleared so that a value from the surrounding environment cannot take part.
    unsetenv("SKYREN3D_HOST_PASSWORD_FILE");
    setenv("SKYREN3D_HOST_PASSWORD", "secret", 1);
    net::LaunchParams p = net::ParseLaunchParams("user=ace server=127.0.0.1 port=4000 product=3");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.userName, "ace");
    EXPECT_EQ(p.port, 4000);
    EXPECT_EQ(p.password, "secret");
    // A password on the command line is refused.
    p = net::ParseLaunchParams("user=ace server=127.0.0.1 port=4000 password=oops");
    EXPECT_FALSE(p.valid);
    // The refused set still carries the password of the environment, not the one typed.
    EXPECT_EQ(p.password, "secret");
    unsetenv("SKYREN3D_HOST_PASSWORD");
    EXPECT_FALSE(net::ParseLaunchParams("user=ace").valid);
}

}  // namespace
