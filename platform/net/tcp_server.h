// A small TCP server for the host: one listening socket and its connections, all
// non-blocking, moved by Poll from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace net {

class TlsCredentials;
class TlsSession;

// With credentials every connection may speak TLS (it is told by its first byte); a plain
// connection is taken only from this machine (127.0.0.0/8), so that nothing a player sends
// crosses a network in the clear. Without credentials every connection is plain.
class TcpServer {
public:
    struct Events {
        std::function<void(int conn)> opened;
        std::function<void(int conn, std::string_view text)> received;
        std::function<void(int conn)> closed;
    };

    TcpServer() = default;
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    void UseTls(std::shared_ptr<TlsCredentials> credentials) { tls_ = std::move(credentials); }
    // Listens on the address ("127.0.0.1", "0.0.0.0"...) and port (0: any free port).
    bool Listen(const std::string& address, uint16_t port, std::string* error);
    uint16_t Port() const { return port_; }
    // Waits at most timeoutMs for something to do, then accepts, reads and writes.
    void Poll(int timeoutMs, const Events& events);
    // Queues text for a connection.
    void Send(int conn, std::string_view text);
    // Closes the connection once what waits for it has been written.
    void CloseAfterSend(int conn);
    size_t ConnectionCount() const { return conns_.size(); }

private:
    struct Conn {
        Conn();
        ~Conn();
        Conn(Conn&&) noexcept;
        Conn& operator=(Conn&&) noexcept;
        std::string out;
        bool closing = false;
        bool loopbackPeer = false;
        int mode = 0;  // 0 not known yet, 1 plain, 2 TLS
        std::unique_ptr<TlsSession> tls;
        size_t pendingWrite = 0;  // a TLS write that must be repeated with the same data
        bool opened = false;      // the opened event was given
    };
    void Drop(int fd, const Events& events);
    // Reads what arrived; false when the connection was dropped.
    bool ReadFrom(int fd, Conn& c, const Events& events);
    void WriteTo(int fd, Conn& c, const Events& events);
    std::shared_ptr<TlsCredentials> tls_;
    int listen_ = -1;
    uint16_t port_ = 0;
    std::map<int, Conn> conns_;
};

}  // namespace net
