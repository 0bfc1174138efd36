// The log-in line over a real TCP connection on 127.0.0.1, and the launch parameters.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/net/host_link.h"
#include "platform/net/host_login.h"
#include "platform/net/tcp_server.h"

namespace {

TEST(HostLogin, LoginLineTable) {
    std::string name, password;
    // The name ends at the first space and everything after it is the password, spaces included;
    // the trailing carriage return is dropped.
    EXPECT_TRUE(ParseLoginLine("LOGIN anna se cret\r", name, password));
    EXPECT_EQ(name, "anna");
    EXPECT_EQ(password, "se cret");
    // In turn: no password, an empty name, a lower-case word, an empty password and an empty line.
    for (const char* bad : {"LOGIN anna", "LOGIN  x", "login anna x", "LOGIN anna ", ""})
        EXPECT_FALSE(ParseLoginLine(bad, name, password)) << bad;
    EXPECT_FALSE(IsValidLoginName(std::string(29, 'a')));
    EXPECT_FALSE(IsValidLoginPassword(std::string(129, 'a')));
}

TEST(HostLogin, HostWordAndPasswordFromTheEnvironmentOnly) {
    setenv("SKYREN3D_HOST_PASSWORD", "pw", 1);
    net::LaunchParams p = net::ParseLaunchParams("user=anna host=127.0.0.1:7760");
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.server, "127.0.0.1");
    EXPECT_EQ(p.port, 7760);
    EXPECT_EQ(p.password, "pw");
    EXPECT_FALSE(net::ParseLaunchParams("user=anna host=127.0.0.1:7760 password=x").valid);
    std::string reason;
    net::LaunchParams noUser = net::ParseLaunchParams("host=127.0.0.1:7760");
    EXPECT_EQ(net::StartHostLogin(noUser, &reason), nullptr);
    EXPECT_NE(reason.find("player"), std::string::npos);
    // The password is wiped from the caller's parameters even when the log-in is refused.
    EXPECT_TRUE(noUser.password.empty());
    // A host off this machine is reached only over TLS, which needs the pin file.
    net::LaunchParams far = net::ParseLaunchParams("user=anna host=192.0.2.7:7760");
    EXPECT_EQ(net::StartHostLogin(far, &reason), nullptr);
    EXPECT_NE(reason.find("certificate"), std::string::npos);
    EXPECT_TRUE(far.password.empty());
    net::LaunchParams pinned = net::ParseLaunchParams("user=anna host=192.0.2.7:7760");
    // The file need not exist to start the log-in; naming one is enough to get a secure link.
    pinned.pinFile = "/nonexistent/pins.txt";
    auto secure = net::StartHostLogin(pinned, &reason);
    ASSERT_NE(secure, nullptr);
    EXPECT_TRUE(secure->IsSecure());
    EXPECT_TRUE(pinned.password.empty());
    EXPECT_TRUE(net::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(net::IsLoopbackHost("127.5.0.1"));
    EXPECT_FALSE(net::IsLoopbackHost("192.0.2.7"));
    // Removed before parsing, so the last refusal is about the missing password and not the user
    // or host.
    unsetenv("SKYREN3D_HOST_PASSWORD");
    net::LaunchParams noPassword = net::ParseLaunchParams("user=anna host=127.0.0.1:7760");
    EXPECT_EQ(net::StartHostLogin(noPassword, &reason), nullptr);
    EXPECT_NE(reason.find("password"), std::string::npos);
}

// Keeps only text; the test waits for text in bounded loops, so endings need no record.
class Collect : public net::HostLinkSink {
public:
    std::string text;
    void OnLinkText(std::string_view t) override { text += t; }
    void OnLinkClosed() override {}
    void OnLinkLost(int) override {}
    void OnLinkFatal(int, const std::string&) override {}
};

TEST(HostLogin, TheLinkSendsTheLoginLineAndForgetsThePassword) {
    net::TcpServer server;
    std::string error;
    ASSERT_TRUE(server.Listen("127.0.0.1", 0, &error)) << error;
    setenv("SKYREN3D_HOST_PASSWORD", "s3cret", 1);
    // The parameters take the password while the variable is set; removing it right after shows
    // that the log-in works from the copy in p.
    net::LaunchParams p = net::ParseLaunchParams("user=anna host=127.0.0.1:" + std::to_string(server.Port()));
    unsetenv("SKYREN3D_HOST_PASSWORD");
    auto link = net::StartHostLogin(p, &error);
    ASSERT_NE(link, nullptr) << error;
    // Already wiped although the server has read nothing yet: the link must carry the login line
    // itself.
    EXPECT_TRUE(p.password.empty());
    Collect sink;
    link->SetSink(&sink);
    std::string received;
    int conn = -1;
    net::TcpServer::Events events;
    events.opened = [&](int c) { conn = c; };
    events.received = [&](int, std::string_view t) { received += t; };
    // Each pass waits for the next event; the line is short, so a few passes carry it.
    for (int i = 0; i < 200 && received.find('\n') == std::string::npos; ++i) {
        // The link goes first so that its bytes can wake the server's poll; 200 passes of up to 50
        // ms bound the wait to about 10 seconds.
        link->Poll();
        server.Poll(50, events);
    }
    EXPECT_EQ(received, "LOGIN anna s3cret\n");
    server.Send(conn, "hello\n");
    for (int i = 0; i < 200 && sink.text.empty(); ++i) {
        // The other way round: the server must write before the link has something to read.
        server.Poll(50, events);
        link->Poll();
    }
    EXPECT_EQ(sink.text, "hello\n");
}

}  // namespace
