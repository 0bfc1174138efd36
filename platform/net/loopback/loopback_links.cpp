/*
 * Replaces sockets with queues in memory. The host link hands queued texts to its sink on Poll and
 * records what the program sends. Head-to-head sessions find each other through the network's node
 * list, join by pointing at each other, and send by putting messages straight into the peer's
 * inbox, where Receive takes them out.
 */
#include "platform/net/loopback/loopback_links.h"

#include <algorithm>
#include <utility>

namespace net {

bool LoopbackHostLink::SendText(std::string_view text) {
    if (!open_) return false;
    sent.emplace_back(text);
    return true;
}

void LoopbackHostLink::Poll() {
    // Checks open_ on each round because the sink may shut the link down in the middle.
    while (open_ && !pending_.empty()) {
        std::string t = std::move(pending_.front());
        pending_.pop_front();
        if (sink_) sink_->OnLinkText(t);
    }
    // The close is reported only after all waiting texts were delivered, as with a real stream.
    if (open_ && closing_) {
        open_ = false;
        if (sink_) sink_->OnLinkClosed();
    }
}

// The peer pointers are kept in pairs: Join sets both and Close clears both, so neither side is
// left pointing at a destroyed node.
struct LoopbackH2HNetwork::Node : H2HSession {
    LoopbackH2HNetwork* net = nullptr;
    std::string name;
    bool open = false;
    bool answering = false;
    Node* peer = nullptr;
    H2HPlayerInfo self;
    std::deque<H2HMessage> inbox;

    ~Node() override {
        Close();
        // Touches the network's list, so the network must outlive its sessions.
        if (net) std::erase(net->nodes, this);
    }
    H2HResult Create(const std::string& n) override {
        Close();
        name = n;
        open = answering = true;
        return H2HResult::Ok;
    }
    std::vector<H2HSessionInfo> EnumSessions(const std::string&) override {
        std::vector<H2HSessionInfo> v;
        // A session that already has a peer is full and not listed. The port is just the position
        // in the result (0, 1, ...); Join goes by name and takes the first match.
        for (Node* n : net->nodes)
            if (n != this && n->open && n->answering && !n->peer)
                v.push_back(H2HSessionInfo{n->name, "loopback", static_cast<uint16_t>(v.size())});
        return v;
    }
    H2HResult Join(const H2HSessionInfo& session) override {
        Close();
        for (Node* n : net->nodes) {
            if (n != this && n->open && n->answering && !n->peer && n->name == session.name) {
                peer = n;
                n->peer = this;
                open = true;
                answering = false;
                // The creator's player may exist before anyone joins, so the newcomer is told now;
                // a player made later is announced by CreatePlayer.
                if (n->self.id) {
                    H2HMessage m;
                    m.kind = H2HMessage::Kind::PlayerCreated;
                    m.from = n->self.id;
                    m.player = n->self;
                    inbox.push_back(m);
                }
                return H2HResult::Ok;
            }
        }
        return H2HResult::Failed;
    }
    uint32_t CreatePlayer(const std::string& s, const std::string& l) override {
        // A second call returns the existing id, and a closed session without a player gives 0.
        if (!open || self.id) return self.id;
        self = H2HPlayerInfo{net->nextPlayerId++, s, l};
        if (peer) {
            H2HMessage m;
            m.kind = H2HMessage::Kind::PlayerCreated;
            m.from = self.id;
            m.player = self;
            peer->inbox.push_back(m);
        }
        return self.id;
    }
    std::vector<H2HPlayerInfo> EnumPlayers() override {
        std::vector<H2HPlayerInfo> v;
        if (self.id) v.push_back(self);
        if (peer && peer->self.id) v.push_back(peer->self);
        return v;
    }
    bool Send(std::string_view bytes, bool) override {
        // Needs a player of one's own as well as a peer, as the message carries the sender's id.
        if (!peer || !self.id) return false;
        H2HMessage m;
        m.from = self.id;
        m.bytes.assign(bytes);
        peer->inbox.push_back(std::move(m));
        return true;
    }
    bool Receive(H2HMessage& out) override {
        if (inbox.empty()) return false;
        out = std::move(inbox.front());
        inbox.pop_front();
        return true;
    }
    void Close() override {
        if (peer) {
            Node* p = peer;
            peer = nullptr;
            p->peer = nullptr;
            if (self.id) {
                H2HMessage m;
                m.kind = H2HMessage::Kind::PlayerDestroyed;
                m.from = self.id;
                m.player = self;
                p->inbox.push_back(m);
            }
            // Only a joined side loses its session. When the creator closes, the other side gets
            // PlayerDestroyed (if there was a player) and then SessionLost; when the joiner
            // closes, the creator stays open and can be joined again.
            if (!p->answering) {
                H2HMessage m;
                m.kind = H2HMessage::Kind::SessionLost;
                p->inbox.push_back(m);
            }
        }
        open = answering = false;
        self = H2HPlayerInfo{};
    }
    bool IsOpen() const override { return open; }
};

std::unique_ptr<H2HSession> LoopbackH2HNetwork::NewSession() {
    auto n = std::make_unique<Node>();
    n->net = this;
    // The list holds plain pointers; the caller owns the session, and its destructor removes the
    // entry.
    nodes.push_back(n.get());
    return n;
}

}  // namespace net
