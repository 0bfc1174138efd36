// TLS between the host's server and the game's link: the host's own certificate, the pin
// kept on first use and a changed certificate refused, plain text taken only from this
// machine.
#include <gtest/gtest.h>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/net/host_link.h"
#include "platform/net/tcp_server.h"
#include "platform/net/tls.h"
#include "testsupport/outside_address.h"

namespace {

// A temporary folder that is deleted with everything in it when the object goes, so declare it
// before the hosts and links that use its files.
struct TlsFolder {
    std::string path;
    TlsFolder() {
        char name[] = "/tmp/skyren_tls_XXXXXX";
        path = mkdtemp(name);
    }
    ~TlsFolder() { std::filesystem::remove_all(path); }
    std::string operator/(const char* file) const { return path + "/" + file; }
};

struct TlsSink : net::HostLinkSink {
    std::string text, fatalText;
    int closed = 0, lost = 0, fatal = 0;
    void OnLinkText(std::string_view t) override { text.append(t); }
    void OnLinkClosed() override { ++closed; }
    void OnLinkLost(int) override { ++lost; }
    void OnLinkFatal(int, const std::string& t) override {
        ++fatal;
        fatalText = t;
    }
};

// The host's side: a server with the certificate of a folder, echoing what it receives.
struct TlsHost {
    net::TcpServer server;
    std::string received;
    int opened = 0, closed = 0;
    net::TcpServer::Events events;
    // Makes the certificate, loads it, then listens, so credentials are in place before a client
    // can connect. The handlers hold this, so the object must stay where it was built.
    explicit TlsHost(const std::string& folder, const std::string& address = "127.0.0.1") {
        std::string error;
        EXPECT_TRUE(net::LoadOrMakeHostCertificate(folder + "/host.crt", folder + "/host.key", &error)) << error;
        server.UseTls(net::TlsCredentials::Load(folder + "/host.crt", folder + "/host.key", &error));
        EXPECT_TRUE(server.Listen(address, 0, &error)) << error;
        events.opened = [this](int) { ++opened; };
        events.closed = [this](int) { ++closed; };
        events.received = [this](int conn, std::string_view t) {
            received.append(t);
            server.Send(conn, "echo:" + std::string(t));
        };
    }
};

// Moves both sides until the condition holds; each pass waits for the host's next event.
bool PumpUntil(TlsHost& host, net::TcpHostLink& link, const std::function<bool()>& done) {
    // At most 400 passes of up to 50 ms, about 20 seconds; the condition is tested once more at
    // the end for what the last pass brought.
    for (int i = 0; i < 400 && !done(); ++i) {
        link.Poll();
        host.server.Poll(50, host.events);
    }
    return done();
}

std::string TlsFileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(HostCertificate, MadeOnceWithAPrivateKeyAndKeptAfterwards) {
    TlsFolder f;
    std::string error;
    ASSERT_TRUE(net::LoadOrMakeHostCertificate(f / "host.crt", f / "host.key", &error)) << error;
    struct stat st{};
    ASSERT_EQ(stat((f / "host.key").c_str(), &st), 0);
    // No bits for group or others: 0600 & 077 is 0, while 0644 would leave 044.
    EXPECT_EQ(st.st_mode & 077, 0u);
    const std::string first = TlsFileText(f / "host.crt");
    ASSERT_TRUE(net::LoadOrMakeHostCertificate(f / "host.crt", f / "host.key", &error)) << error;
    // A second call must keep the certificate, or the pins that clients hold would stop matching.
    EXPECT_EQ(TlsFileText(f / "host.crt"), first);
    auto creds = net::TlsCredentials::Load(f / "host.crt", f / "host.key", &error);
    ASSERT_NE(creds, nullptr) << error;
    EXPECT_EQ(creds->Fingerprint().size(), 64u);
    EXPECT_EQ(net::TlsCredentials::Load(f / "none.crt", f / "none.key", &error), nullptr);
}

TEST(TlsLink, TalksThroughTlsPinsOnFirstUseAndRefusesAChangedCertificate) {
    TlsFolder hostFolder, otherFolder, user;
    const std::string pins = user / "hostpins.txt";
    TlsHost host(hostFolder.path);
    // Pins are kept under address and port, so one host serves the whole test to keep its port.
    const std::string where = "127.0.0.1:" + std::to_string(host.server.Port());
    {
        net::TcpHostLink link;
        TlsSink sink;
        link.SetSink(&sink);
        ASSERT_TRUE(link.Connect("127.0.0.1", host.server.Port(), pins));
        // The server has not been polled yet, so no handshake can be over: the link has to hold
        // this line until it is.
        link.SendText("LOGIN anna secret\n");
        ASSERT_TRUE(PumpUntil(host, link, [&] { return sink.text == "echo:LOGIN anna secret\n"; })) << sink.fatalText;
        EXPECT_EQ(host.received, "LOGIN anna secret\n");
        EXPECT_NE(TlsFileText(pins).find(where + " "), std::string::npos);
    }
    {
        // The same host again: its pin matches.
        net::TcpHostLink link;
        TlsSink sink;
        link.SetSink(&sink);
        ASSERT_TRUE(link.Connect("127.0.0.1", host.server.Port(), pins));
        link.SendText("again\n");
        ASSERT_TRUE(PumpUntil(host, link, [&] { return sink.text == "echo:again\n"; })) << sink.fatalText;
    }
    // Another certificate at the same address and port is refused before anything is sent.
    std::ofstream(pins) << where << " " << std::string(64, '0') << "\n";
    // The line above overwrote the true pin, so the unchanged host now looks like one with a new
    // certificate. Clearing leaves only what the third connection delivers.
    host.received.clear();
    net::TcpHostLink link;
    TlsSink sink;
    link.SetSink(&sink);
    ASSERT_TRUE(link.Connect("127.0.0.1", host.server.Port(), pins));
    link.SendText("LOGIN anna secret\n");
    ASSERT_TRUE(PumpUntil(host, link, [&] { return sink.fatal > 0; }));
    EXPECT_NE(sink.fatalText.find("not the one it showed before"), std::string::npos);
    EXPECT_FALSE(link.IsOpen());
    // The queued log-in line did not arrive: the pin is compared before queued text goes out.
    EXPECT_EQ(host.received, "");
}

TEST(TlsLink, PlainTextIsTakenFromThisMachineOnly) {
    TlsFolder hostFolder;
    {
        TlsHost host(hostFolder.path);
        net::TcpHostLink link;
        TlsSink sink;
        link.SetSink(&sink);
        // No pin file means plain text. The server has credentials, sees 'h' as the first byte
        // instead of 0x16, and takes it because the peer is on the loopback.
        ASSERT_TRUE(link.Connect("127.0.0.1", host.server.Port()));
        link.SendText("hello\n");
        ASSERT_TRUE(PumpUntil(host, link, [&] { return sink.text == "echo:hello\n"; }));
    }
    // Connecting to this machine's own outside address gives the peer that same address, so the
    // server treats it as another machine.
    const std::string outside = testsupport::OutsideIPv4Address();
    if (outside.empty()) GTEST_SKIP() << "this machine has no address off the loopback";
    TlsHost host(hostFolder.path, outside);
    net::TcpHostLink link;
    TlsSink sink;
    link.SetSink(&sink);
    ASSERT_TRUE(link.Connect(outside, host.server.Port()));
    link.SendText("LOGIN anna secret\n");
    // The server closes with the text unread, which can reach the link as a reset rather than an
    // ordinary end, so any ending counts.
    ASSERT_TRUE(PumpUntil(host, link, [&] { return sink.closed + sink.lost + sink.fatal > 0; }));
    EXPECT_EQ(host.received, "");
    // The refusal goes through Drop, which gives the closed event once; the first byte was only
    // peeked at, so received stays empty.
    EXPECT_EQ(host.closed, 1);
}
