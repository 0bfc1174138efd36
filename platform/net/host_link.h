// The link to the online host: one text stream each way, polled from the UI loop.
//
// The front end's main frame owns one HostLink while the program runs online. What the
// link receives it hands to its sink on the thread that calls Poll (the UI thread): texts
// as they arrive, the end of the connection, a fatal error of the link. TcpHostLink is the
// real one (a non-blocking TCP socket); LoopbackHostLink is an in-process link for tests.
//
// The log-in values that a launcher gives the game travel in LaunchParams. The password is
// never taken from the command line: it comes from the environment or from a file named
// there, and it is never written anywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

class HostLinkSink {
public:
    virtual ~HostLinkSink() = default;
    virtual void OnLinkText(std::string_view text) = 0;
    // The host closed the connection.
    virtual void OnLinkClosed() = 0;
    // The connection broke (code: the system's error number).
    virtual void OnLinkLost(int code) = 0;
    // A fatal error of the link: 201 connect failed, 202 writing, 203 reading.
    virtual void OnLinkFatal(int code, const std::string& text) = 0;
};

// Timing figures: for each of the sets 0..2 two arrays of 22 values (21 counts of 100-ms
// buckets and the total of the times measured), the first for sending, the second for
// receiving.
struct LinkTimeVals {
    int32_t send[3][22] = {};
    int32_t receive[3][22] = {};
};

class HostLink {
public:
    virtual ~HostLink() = default;
    void SetSink(HostLinkSink* sink) { sink_ = sink; }
    // Queues the text for sending; false when the link is closed.
    virtual bool SendText(std::string_view text) = 0;
    // Moves what waits: sends queued text, receives and reports to the sink.
    virtual void Poll() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsOpen() const = 0;
    virtual const LinkTimeVals& GetTimeVals() const { return times_; }

protected:
    HostLinkSink* sink_ = nullptr;
    LinkTimeVals times_;
};

class TlsSession;

class TcpHostLink : public HostLink {
public:
    TcpHostLink();
    ~TcpHostLink() override;
    // Starts connecting (non-blocking); false when the address cannot be used. With a pin
    // file the link speaks TLS and accepts the host's certificate only as pinned there (a
    // host seen for the first time is pinned).
    bool Connect(const std::string& host, uint16_t port, const std::string& pinFile = {});
    bool IsSecure() const { return !pinFile_.empty(); }
    bool SendText(std::string_view text) override;
    void Poll() override;
    void Shutdown() override;
    bool IsOpen() const override { return fd_ >= 0; }

private:
    void Fail(int code, int err);
    void FailText(int code, const std::string& text);
    // The TLS handshake and the pin check; false while it is not done (or it failed).
    bool SecureStep();
    int fd_ = -1;
    bool connected_ = false;
    std::string out_;
    std::string pinFile_;
    std::string hostAndPort_;
    std::unique_ptr<TlsSession> tls_;
    size_t pendingWrite_ = 0;
};

struct LaunchParams {
    std::string userName;
    std::string server;  // host name or address
    uint16_t port = 0;
    int productCode = 0;
    std::string emailHandle;
    std::string password;  // from the environment, never from argv
    bool valid = false;
    // Where the certificates of hosts off this machine are pinned (set by the program).
    std::string pinFile;
};

// Reads "key=value" words of the command line (user, server, port, product, email, and
// host=address:port for server and port together); a password given there is refused
// (the result is not valid). The password is read from
// $SKYREN3D_HOST_PASSWORD, else from the file named by $SKYREN3D_HOST_PASSWORD_FILE.
LaunchParams ParseLaunchParams(const std::string& commandLine);

// Whether every address of the host name is a loopback address (127.0.0.0/8).
bool IsLoopbackHost(const std::string& host);

// The log-in: connects to the host the parameters name and queues the log-in line with the
// player's name and password, then forgets the password (params.password is cleared). A host
// off this machine is reached over TLS with its pinned certificate, so the password never
// crosses a network in the clear. Null, with the reason, when the parameters are incomplete
// or the address cannot be used.
std::unique_ptr<TcpHostLink> StartHostLogin(LaunchParams& params, std::string* reason);

}  // namespace net
