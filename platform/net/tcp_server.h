// A small TCP server for the host: one listening socket and its connections, all
// non-blocking, moved by Poll from one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace net {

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
        std::string out;
        bool closing = false;
    };
    void Drop(int fd, const Events& events);
    int listen_ = -1;
    uint16_t port_ = 0;
    std::map<int, Conn> conns_;
};

}  // namespace net
