#include "platform/net/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    NonBlocking(listen_);
    return true;
}

void TcpServer::Send(int conn, std::string_view text) {
    const auto it = conns_.find(conn);
    if (it != conns_.end()) it->second.out.append(text);
}

void TcpServer::CloseAfterSend(int conn) {
    const auto it = conns_.find(conn);
    if (it != conns_.end()) it->second.closing = true;
}

void TcpServer::Drop(int fd, const Events& events) {
    close(fd);
    conns_.erase(fd);
    if (events.closed) events.closed(fd);
}

void TcpServer::Poll(int timeoutMs, const Events& events) {
    std::vector<pollfd> fds;
    if (listen_ >= 0) fds.push_back({listen_, POLLIN, 0});
    for (const auto& [fd, c] : conns_) {
        short want = POLLIN;
        if (!c.out.empty()) want |= POLLOUT;
        fds.push_back({fd, want, 0});
    }
    if (fds.empty()) return;
    if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    for (const pollfd& p : fds) {
        if (p.fd == listen_) {
            if (!(p.revents & POLLIN)) continue;
            for (;;) {
                const int fd = accept(listen_, nullptr, nullptr);
                if (fd < 0) break;
                NonBlocking(fd);
                conns_[fd] = Conn{};
                if (events.opened) events.opened(fd);
            }
            continue;
        }
        if (!conns_.count(p.fd)) continue;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = recv(p.fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                if (events.received) events.received(p.fd, std::string_view(buffer, static_cast<size_t>(n)));
            } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                Drop(p.fd, events);
                continue;
            }
        }
        const auto it = conns_.find(p.fd);
        if (it == conns_.end()) continue;
        Conn& c = it->second;
        while (!c.out.empty()) {
            const ssize_t n = ::send(p.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<size_t>(n));
            } else {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                    Drop(p.fd, events);
                }
                break;
            }
        }
        const auto again = conns_.find(p.fd);
        if (again != conns_.end() && again->second.closing && again->second.out.empty()) Drop(p.fd, events);
    }
}

}  // namespace net
