// In-process stand-ins for the host link and the head-to-head network, for the tests: a host
// link whose host side the test plays, and a little network of head-to-head sessions inside
// one process. No program links this library.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/h2h_session.h"
#include "platform/net/host_link.h"

namespace net {

class LoopbackHostLink : public HostLink {
public:
    bool SendText(std::string_view text) override;
    void Poll() override;
    void Shutdown() override { open_ = false; }
    bool IsOpen() const override { return open_; }

    // The host side: texts the program sent, and texts to deliver on the next Poll.
    std::vector<std::string> sent;
    void HostSends(std::string text) { pending_.push_back(std::move(text)); }
    void HostCloses() { closing_ = true; }
    LinkTimeVals& TimeVals() { return times_; }

private:
    bool open_ = true;
    bool closing_ = false;
    std::deque<std::string> pending_;
};

// A little network of sessions inside one process: sessions created on one LoopbackH2HSession
// are found and joined by another of the same network. Player ids are handed out in order
// from nextPlayerId (tests set it to show the player-number rule).
class LoopbackH2HNetwork {
public:
    std::unique_ptr<H2HSession> NewSession();
    uint32_t nextPlayerId = 1;

    struct Node;
    std::vector<Node*> nodes;  // every live loopback session
};

}  // namespace net
