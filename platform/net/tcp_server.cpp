/*
 * Runs non-blocking IPv4 sockets through one poll loop. Poll accepts connections, hands readable
 * ones to ReadFrom and then lets WriteTo push out what Send has queued, so nothing moves unless
 * Poll is called again and again. The first byte a client sends settles whether its connection is
 * plain or TLS, and replies wait in its buffer until that is known and a TLS handshake is over.
 * Connections are kept in a map under their socket descriptor, and every removal during polling
 * goes through Drop.
 */
#include "platform/net/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/net/tls.h"

namespace net {

namespace {
void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }
}  // namespace

TcpServer::~TcpServer() {
    for (const auto& [fd, c] : conns_) close(fd);
    if (listen_ >= 0) close(listen_);
}

bool TcpServer::Listen(const std::string& address, uint16_t port, std::string* error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &addr.sin_addr) != 1) {
        if (error) *error = "not an IPv4 address: " + address;
        return false;
    }
    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listen_ < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const int yes = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 16) != 0) {
        if (error) *error = std::strerror(errno);
        close(listen_);
        listen_ = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 the system has picked a port by now, and this is how Port() learns it.
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    NonBlocking(listen_);
    return true;
}

// Only queues; the bytes leave in a later WriteTo. An unknown number is ignored, but numbers are
// descriptors and may be given again to a newer connection, so forget one when its closed event
// comes.
void TcpServer::Send(int conn, std::string_view text) {
    const auto it = conns_.find(conn);
    if (it != conns_.end()) it->second.out.append(text);
}

void TcpServer::CloseAfterSend(int conn) {
    const auto it = conns_.find(conn);
    if (it != conns_.end()) it->second.closing = true;
}

// Defined here, where TlsSession is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TcpServer::Conn::Conn() = default;
TcpServer::Conn::~Conn() = default;
TcpServer::Conn::Conn(Conn&&) noexcept = default;
TcpServer::Conn& TcpServer::Conn::operator=(Conn&&) noexcept = default;

// The entry goes before the event, so a closed handler that calls Send finds nothing. References
// and iterators to the entry are dead afterwards, so callers return or move on at once.
void TcpServer::Drop(int fd, const Events& events) {
    conns_.erase(fd);
    close(fd);
    if (events.closed) events.closed(fd);
}

bool TcpServer::ReadFrom(int fd, Conn& c, const Events& events) {
    if (c.mode == 0) {
        // The first byte tells a TLS handshake (a handshake record) from plain text.
        unsigned char first = 0;
        // Peeking leaves the byte in the socket for the TLS handshake or the plain read that
        // follows.
        const ssize_t n = recv(fd, &first, 1, MSG_PEEK);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            Drop(fd, events);
            return false;
        }
        if (n < 0) return true;
        if (first == 0x16 && tls_) {
            c.tls = TlsSession::Server(fd, *tls_, nullptr);
            if (!c.tls) {
                Drop(fd, events);
                return false;
            }
            c.mode = 2;
        } else if (!tls_ || c.loopbackPeer) {
            c.mode = 1;
        } else {
            // Plain text from another machine: refused before a word of it is read.
            Drop(fd, events);
            return false;
        }
    }
    char buffer[4096];
    if (c.mode == 2) {
        if (!c.tls->HandshakeDone()) {
            const int h = c.tls->Handshake(nullptr);
            if (h < 0) {
                Drop(fd, events);
                return false;
            }
            if (h == 0) return true;
        }
        // Reads until the session has no more: decrypted bytes it still held would not make poll
        // report the socket again.
        for (;;) {
            const long n = c.tls->Read(buffer, sizeof buffer);
            if (n > 0) {
                if (events.received) events.received(fd, std::string_view(buffer, static_cast<size_t>(n)));
                if (!conns_.count(fd)) return false;
                continue;
            }
            if (n == -1) return true;
            Drop(fd, events);
            return false;
        }
    }
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) {
        if (events.received) events.received(fd, std::string_view(buffer, static_cast<size_t>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Drop(fd, events);
        return false;
    }
    return conns_.count(fd) != 0;
}

void TcpServer::WriteTo(int fd, Conn& c, const Events& events) {
    if (c.mode == 0 || (c.mode == 2 && !c.tls->HandshakeDone())) return;
    while (!c.out.empty()) {
        if (c.mode == 2) {
            // A TLS write that could not finish is repeated with its old size even if the buffer
            // has grown: with 100 bytes pending and 50 added, 100 go first and the 50 after.
            const size_t size = c.pendingWrite ? c.pendingWrite : std::min<size_t>(c.out.size(), 16384);
            const long n = c.tls->Write(c.out.data(), size);
            if (n == -1) {
                c.pendingWrite = size;
                return;
            }
            c.pendingWrite = 0;
            if (n < 0) {
                Drop(fd, events);
                return;
            }
            c.out.erase(0, static_cast<size_t>(n));
            continue;
        }
        const ssize_t n = ::send(fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.out.erase(0, static_cast<size_t>(n));
        } else {
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) Drop(fd, events);
            return;
        }
    }
}

void TcpServer::Poll(int timeoutMs, const Events& events) {
    std::vector<pollfd> fds;
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    for (const auto& [fd, c] : conns_) {
        short want = POLLIN;
        const bool handshaking = c.mode == 2 && !c.tls->HandshakeDone();
        // An unfinished handshake asks for writability only when the session wants it; an idle
        // socket is nearly always writable, so poll would otherwise return at once over and over.
        if ((!c.out.empty() && !handshaking) || (handshaking && c.tls->WantsWrite())) want |= POLLOUT;
        fds.push_back({fd, want, 0});
    }
    if (fds.empty()) return;
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    for (const pollfd& p : fds) {
        if (p.fd == listen_) {
            if (!(p.revents & POLLIN)) continue;
            for (;;) {
                sockaddr_in peer{};
                socklen_t len = sizeof peer;
                const int fd = accept(listen_, reinterpret_cast<sockaddr*>(&peer), &len);
                if (fd < 0) break;
                NonBlocking(fd);
                Conn conn;
                conn.loopbackPeer = (ntohl(peer.sin_addr.s_addr) >> 24) == 127;
                conns_[fd] = std::move(conn);
                if (events.opened) events.opened(fd);
            }
            continue;
        }
        auto it = conns_.find(p.fd);
        if (it == conns_.end()) continue;
        // Hang-ups and errors go through the read too, where recv reports them and the connection
        // is dropped.
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!ReadFrom(p.fd, it->second, events)) continue;
        } else if ((p.revents & POLLOUT) && it->second.mode == 2 && !it->second.tls->HandshakeDone()) {
            if (it->second.tls->Handshake(nullptr) < 0) {
                Drop(p.fd, events);
                continue;
            }
        }
        it = conns_.find(p.fd);
        if (it == conns_.end()) continue;
        // Tried without waiting for POLLOUT, so an answer queued by the received handler can leave
        // in the same pass.
        WriteTo(p.fd, it->second, events);
        const auto again = conns_.find(p.fd);
        if (again != conns_.end() && again->second.closing && again->second.out.empty()) Drop(p.fd, events);
    }
}

}  // namespace net
