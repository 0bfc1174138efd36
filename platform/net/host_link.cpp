/*
 * Carries one text stream to the host over a non-blocking socket, and turns launch values into a
 * link with the log-in line already queued. Connect only starts the connection. Poll finishes it,
 * runs the TLS handshake when a pin file is set, writes what SendText queued and reads until
 * nothing waits. Received text and later failures reach the sink from inside Poll, so the owner
 * must set a sink and keep polling. A negative fd_ means closed, and Shutdown brings the link back
 * to that state.
 */
#include "platform/net/host_link.h"

#include "platform/net/host_login.h"
#include "platform/net/tls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace net {

TcpHostLink::TcpHostLink() = default;
TcpHostLink::~TcpHostLink() { Shutdown(); }

bool TcpHostLink::Connect(const std::string& host, uint16_t port, const std::string& pinFile) {
    // Drops the previous socket together with its unsent text, so text for the new connection must
    // be queued after this call.
    Shutdown();
    pinFile_ = pinFile;
    hostAndPort_ = host + ":" + std::to_string(port);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &res) != 0 || !res) return false;
    fd_ = socket(res->ai_family, res->ai_socktype, res->ai_protocol);
    if (fd_ < 0) {
        freeaddrinfo(res);
        return false;
    }
    // Set before connect, which then returns at once with EINPROGRESS; the name lookup above can
    // still block.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
    const int r = connect(fd_, res->ai_addr, res->ai_addrlen);
    freeaddrinfo(res);
    if (r == 0) {
        connected_ = true;
    } else if (errno != EINPROGRESS) {
        close(fd_);
        fd_ = -1;
        return false;
    }
    return true;
}

// Accepts text as soon as a socket exists, even while the connect or the handshake is still
// running; it waits in out_ until Poll can write it.
bool TcpHostLink::SendText(std::string_view text) {
    if (fd_ < 0) return false;
    out_.append(text);
    return true;
}

void TcpHostLink::Fail(int code, int err) { FailText(code, std::strerror(err)); }

// Closes first, so the sink already finds IsOpen false when it hears of the error.
void TcpHostLink::FailText(int code, const std::string& text) {
    Shutdown();
    if (sink_) sink_->OnLinkFatal(code, text);
}

bool TcpHostLink::SecureStep() {
    // The session is made on the first step after the TCP connect, since it works on the connected
    // socket.
    if (!tls_) {
        std::string error;
        tls_ = TlsSession::Client(fd_, &error);
        if (!tls_) {
            FailText(201, error.empty() ? "cannot set up TLS" : error);
            return false;
        }
    }
    // The pin check below runs once, on the step that completes the handshake; a refused
    // certificate shuts the link down, so later calls cannot get past here with it.
    if (tls_->HandshakeDone()) return true;
    std::string error;
    const int h = tls_->Handshake(&error);
    // Unfinished: the next Poll continues the handshake, and queued text stays unsent until then.
    if (h == 0) return false;
    if (h < 0) {
        FailText(201, error);
        return false;
    }
    switch (CheckPinnedCertificate(pinFile_, hostAndPort_, tls_->PeerFingerprint())) {
        case PinCheck::Known:
        case PinCheck::New:
            return true;
        case PinCheck::Changed:
            FailText(201, "The certificate of the host " + hostAndPort_ +
                              " is not the one it showed before: the connection is refused. If the host was "
                              "set up anew, remove its line from " + pinFile_ + ".");
            return false;
        case PinCheck::Unwritable:
            FailText(201, "The certificate of the host " + hostAndPort_ + " cannot be kept in " + pinFile_ + ".");
            return false;
    }
    return false;
}

void TcpHostLink::Poll() {
    if (fd_ < 0) return;
    if (!connected_) {
        int err = 0;
        socklen_t len = sizeof err;
        // A connect in progress: finished once the socket is writable or has an error.
        if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return Fail(201, err ? err : errno);
        // A pending connect also reports no socket error, so that test alone is not enough;
        // getpeername fails until the peer is really connected.
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        if (getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) {
            return;  // still connecting
        }
        connected_ = true;
    }
    // Every path through this block returns, so the plain send and recv below run only without a
    // pin file.
    if (!pinFile_.empty()) {
        if (!SecureStep()) return;
        while (!out_.empty()) {
            // A write that could not proceed is repeated with the same size, even if text was
            // added since. With 100 bytes refused and 50 more queued, the next try again offers
            // 100, not 150.
            const size_t size = pendingWrite_ ? pendingWrite_ : std::min<size_t>(out_.size(), 16384);
            const long n = tls_->Write(out_.data(), size);
            if (n == -1) {
                pendingWrite_ = size;
                break;
            }
            pendingWrite_ = 0;
            if (n < 0) return FailText(202, "writing to the host failed");
            out_.erase(0, static_cast<size_t>(n));
        }
        char buf[4096];
        for (;;) {
            const long n = tls_->Read(buf, sizeof buf);
            if (n > 0) {
                if (sink_) sink_->OnLinkText(std::string_view(buf, static_cast<size_t>(n)));
                // The sink may have called Shutdown, which destroys tls_; reading on would use a
                // null session.
                if (fd_ < 0) return;
                continue;
            }
            if (n == -1) return;
            Shutdown();
            if (n == 0) {
                if (sink_) sink_->OnLinkClosed();
            } else if (sink_) {
                // There is no errno from the TLS read to pass on, so the generic I/O error stands
                // in for it.
                sink_->OnLinkLost(EIO);
            }
            return;
        }
    }
    while (!out_.empty()) {
        // With MSG_NOSIGNAL a connection closed by the host gives an error here instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n < 0) {
            // The socket buffer is full: the rest stays queued for the next Poll, and reading
            // still goes ahead.
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return Fail(202, errno);
        }
        out_.erase(0, static_cast<size_t>(n));
    }
    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            if (sink_) sink_->OnLinkText(std::string_view(buf, static_cast<size_t>(n)));
            if (fd_ < 0) return;
            continue;
        }
        if (n == 0) {
            Shutdown();
            if (sink_) sink_->OnLinkClosed();
            return;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        // Saved first, because the close inside Shutdown may change errno.
        const int err = errno;
        Shutdown();
        if (sink_) sink_->OnLinkLost(err);
        return;
    }
}

// Can be called repeatedly. The TLS session goes before the descriptor it was made on, unsent text
// is discarded, and the sink is not told.
void TcpHostLink::Shutdown() {
    tls_.reset();
    pendingWrite_ = 0;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    connected_ = false;
    out_.clear();
}

LaunchParams ParseLaunchParams(const std::string& commandLine) {
    LaunchParams p;
    std::istringstream words(commandLine);
    std::string w;
    bool refused = false;
    while (words >> w) {
        // Only the first '=' splits, so "email=a=b" gives the value "a=b"; words without one are
        // skipped.
        const size_t eq = w.find('=');
        if (eq == std::string::npos) continue;
        std::string key = w.substr(0, eq);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string value = w.substr(eq + 1);
        if (key == "user") p.userName = value;
        else if (key == "server") p.server = value;
        else if (key == "port") p.port = static_cast<uint16_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (key == "product") p.productCode = static_cast<int>(std::strtol(value.c_str(), nullptr, 10));
        else if (key == "email") p.emailHandle = value;
        else if (key == "host") {
            // Splits at the last colon: "host=alpha:7000" gives server "alpha" and port 7000.
            // Without a colon the word changes nothing.
            const size_t colon = value.rfind(':');
            if (colon != std::string::npos) {
                p.server = value.substr(0, colon);
                p.port = static_cast<uint16_t>(std::strtoul(value.c_str() + colon + 1, nullptr, 10));
            }
        }
        else if (key == "password" || key == "pass" || key == "pwd") refused = true;
    }
    // A variable that is set wins over the file even when it is empty; StartHostLogin then refuses
    // the empty password.
    if (const char* env = std::getenv("SKYREN3D_HOST_PASSWORD")) {
        p.password = env;
    } else if (const char* file = std::getenv("SKYREN3D_HOST_PASSWORD_FILE")) {
        std::ifstream in(file);
        std::getline(in, p.password);
        while (!p.password.empty() && (p.password.back() == '\r' || p.password.back() == '\n')) p.password.pop_back();
    }
    // A port that is not a number was read as 0, so it also ends up here as not valid.
    p.valid = !refused && !p.server.empty() && p.port != 0;
    return p;
}

// A name that does not resolve counts as not loopback, which makes StartHostLogin demand a pin
// file.
bool IsLoopbackHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    bool loopback = true;
    for (const addrinfo* a = res; a; a = a->ai_next) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
        // The top byte of the address in host order is its first number; one address outside 127
        // is enough to fail the whole name.
        if ((ntohl(in->sin_addr.s_addr) >> 24) != 127) loopback = false;
    }
    freeaddrinfo(res);
    return loopback;
}

// Success means only that connecting has begun: a refused connection or certificate is reported
// later, through the sink, once the caller polls.
std::unique_ptr<TcpHostLink> StartHostLogin(LaunchParams& params, std::string* reason) {
    const auto fail = [&](const char* why) {
        // Overwritten before clearing, since clear alone need not erase the characters.
        params.password.assign(params.password.size(), '\0');
        params.password.clear();
        if (reason) *reason = why;
        return nullptr;
    };
    if (!params.valid) return fail("the command line names no host (host=address:port) or gives a password");
    if (!IsValidLoginName(params.userName)) return fail("the command line names no player (user=name)");
    if (!IsValidLoginPassword(params.password))
        return fail("no password in SKYREN3D_HOST_PASSWORD or the file SKYREN3D_HOST_PASSWORD_FILE names");
    // A host off this machine is reached only over TLS with its pinned certificate.
    const bool local = IsLoopbackHost(params.server);
    if (!local && params.pinFile.empty()) return fail("no place to keep the host's certificate");
    auto link = std::make_unique<TcpHostLink>();
    // An empty pin file selects the plain link, so only a loopback host gets one.
    if (!link->Connect(params.server, params.port, local ? std::string() : params.pinFile))
        return fail("the host's address cannot be used");
    std::string line = MakeLoginLine(params.userName, params.password);
    link->SendText(line);
    line.assign(line.size(), '\0');
    params.password.assign(params.password.size(), '\0');
    params.password.clear();
    return link;
}

}  // namespace net
