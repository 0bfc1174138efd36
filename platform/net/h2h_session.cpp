/*
 * Runs a two-player session over ENet: one side answers on a port, the other finds it with a
 * datagram search, or knows its address, and joins. Create and Join first shut any earlier session
 * and then build a host; the introduction goes out once a side has both a player and a connection.
 * Nothing runs in the background: Receive, and EnumPlayers while it waits, call Service, which
 * answers searches and turns network events into inbox messages that Receive hands out in order. A
 * program must therefore keep calling Receive, or searches go unanswered and a lost player goes
 * unnoticed.
 */
#include "platform/net/h2h_session.h"

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include <time.h>

namespace net {

std::vector<H2HProvider> H2HProviders() { return {H2HProvider{"Internet TCP/IP Connection"}}; }

// ============================ ENet ============================
//
// Wire use of the session: channel 0 carries the players' messages, channel 1 the session's
// own: the introduction 'I' (application id, player id, short name, long name) that each
// side sends once its player exists and the connection is up. The connection request
// carries the first 4 bytes of the application id; the answering side refuses any other.
// The search: the caller sends "SKYH2H?" and the application id to the search port (by
// broadcast or to the typed address); an answering side with room answers "SKYH2H!", the
// application id, its session port (2 bytes) and the session name (1 length byte).

namespace {

constexpr char kSearchAsk[] = "SKYH2H?";
constexpr char kSearchAnswer[] = "SKYH2H!";
// Counts the characters without the terminating zero, which is not sent.
constexpr size_t kSearchTagLength = 7;
constexpr uint32_t kByeData = 0x42594521;  // disconnect data of a player who left on purpose
constexpr size_t kMaxMessageBytes = 65536;

// The first byte goes lowest, so an id starting 01 02 03 04 gives 0x04030201 on any machine. Join
// sends this word with its connection request and Service compares it.
uint32_t AppWord() {
    return static_cast<uint32_t>(kH2HApplicationId[0]) | (static_cast<uint32_t>(kH2HApplicationId[1]) << 8) |
           (static_cast<uint32_t>(kH2HApplicationId[2]) << 16) | (static_cast<uint32_t>(kH2HApplicationId[3]) << 24);
}

// Uses the steady clock, so setting the system time neither stretches a wait nor upsets the due
// times in the inbox.
uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// The static is initialised once even when two threads arrive together, and its result is kept: a
// failed start is not tried again.
bool EnetStarted() {
    static const bool started = [] {
        if (enet_initialize() != 0) return false;
        std::atexit(enet_deinitialize);
        return true;
    }();
    return started;
}

// Writes the low byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01,
// and GetU32 reads it back the same way.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// The length has to fit in one byte, so a longer name is cut to its first 255 bytes.
void PutName(std::string& s, const std::string& name) {
    const size_t n = name.size() < 255 ? name.size() : 255;
    s.push_back(static_cast<char>(n));
    s.append(name, 0, n);
}
// Reads a 1-byte-length name at pos within size; false when it does not fit.
bool GetName(const uint8_t* data, size_t size, size_t& pos, std::string& out) {
    if (pos >= size) return false;
    const size_t n = data[pos++];
    // pos is at most size here, so the subtraction cannot wrap, as it could if pos were past the
    // end. An empty name (n = 0) at the very end still fits.
    if (n > size - pos) return false;
    out.assign(reinterpret_cast<const char*>(data + pos), n);
    pos += n;
    return true;
}
// Reads the full length of the id, so callers check first that that many bytes are there.
bool HasAppId(const uint8_t* p) { return std::memcmp(p, kH2HApplicationId.data(), kH2HApplicationId.size()) == 0; }

// Which session owns a host (the loss hook gets only the host). Sessions may live on
// different threads (the tests run both sides in one process), so the map has a lock.
std::map<ENetHost*, EnetH2HSession::Impl*>& HostOwners() {
    static std::map<ENetHost*, EnetH2HSession::Impl*> owners;
    return owners;
}
std::mutex& HostOwnersLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The state of one session. It has no lock of its own, only the owner map does, so a session's
// calls must not overlap. A null host means nothing is open, and a null peer means no other player
// is connected.
struct EnetH2HSession::Impl {
    EnetH2HOptions options;
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;        // the other player's connection
    ENetSocket search = ENET_SOCKET_NULL;
    bool answering = false;
    // Set when Create or Join succeeds and cleared only by Shut. Losing the other player does not
    // change it.
    bool open = false;
    std::string sessionName;
    H2HPlayerInfo self;              // id 0 until CreatePlayer
    H2HPlayerInfo other;             // id 0 until its introduction
    bool introSent = false;
    // Seeded from the options, so the same seed gives the same sequence of draws.
    std::mt19937 lossRandom;
    uint32_t dropped = 0;
    struct Timed {
        uint64_t due;
        H2HMessage message;
    };
    std::deque<Timed> inbox;         // received, waiting for their due time
    // ENet keeps order only within a channel, so a message on channel 0 can overtake the
    // introduction on channel 1. Such messages wait here until their sender has an id.
    std::deque<std::string> early;   // player messages before the sender's introduction

    explicit Impl(EnetH2HOptions o) : options(o), lossRandom(o.fault.seed) {}

    // ENet calls this for each datagram that reaches the host, before reading it. The loss
    // therefore happens below ENet's resending: a guaranteed message is sent again and arrives
    // late, while another may be gone for good.
    static int Intercept(ENetHost* h, ENetEvent*) {
        Impl* self = nullptr;
        {
            std::lock_guard<std::mutex> g(HostOwnersLock());
            auto it = HostOwners().find(h);
            if (it == HostOwners().end()) return 0;
            self = it->second;
        }
        if (self->options.fault.lossChance <= 0.0) return 0;
        std::uniform_real_distribution<double> d(0.0, 1.0);
        // The draw lies in 0 up to but not including 1, so a chance of 0.25 swallows about one
        // datagram in four and a chance of 1 swallows them all.
        if (d(self->lossRandom) < self->options.fault.lossChance) {
            ++self->dropped;
            return 1;  // swallowed: as if the datagram never arrived
        }
        return 0;
    }

    bool MakeHost(const ENetAddress* address, size_t peers) {
        if (!EnetStarted()) return false;
        // Two channels, and 0 for both bandwidths, which sets no limit. A null address, as Join
        // passes, leaves the choice of port to the system.
        host = enet_host_create(address, peers, 2, 0, 0);
        if (!host) return false;
        {
            std::lock_guard<std::mutex> g(HostOwnersLock());
            HostOwners()[host] = this;
        }
        host->intercept = &Impl::Intercept;
        return true;
    }

    // The delay is the same for all messages of a session, so due times never decrease along the
    // inbox and Receive need only look at the front.
    void Push(H2HMessage m) { inbox.push_back(Timed{NowMs() + options.fault.delayMs, std::move(m)}); }

    void SendIntro() {
        // Called both when the player is created and when the connection comes up. Whichever
        // happens first returns here, and the later one sends.
        if (introSent || !peer || self.id == 0) return;
        std::string s = "I";
        s.append(reinterpret_cast<const char*>(kH2HApplicationId.data()), kH2HApplicationId.size());
        PutU32(s, self.id);
        PutName(s, self.shortName);
        PutName(s, self.longName);
        ENetPacket* p = enet_packet_create(s.data(), s.size(), ENET_PACKET_FLAG_RELIABLE);
        // A successful send hands the packet over to ENet; after a failed one it still belongs to
        // this side and must be destroyed.
        if (p && enet_peer_send(peer, 1, p) == 0) {
            introSent = true;
            enet_host_flush(host);
        } else if (p) {
            enet_packet_destroy(p);
        }
    }

    void OnControl(const uint8_t* data, size_t size) {
        // The size is tested first, so the kind byte and the id are read only when they are there.
        // The names after them vary in length and are checked by GetName.
        if (size < 1 + kH2HApplicationId.size() + 4 || data[0] != 'I' || !HasAppId(data + 1)) return;
        size_t pos = 1 + kH2HApplicationId.size();
        H2HPlayerInfo info;
        info.id = GetU32(data + pos);
        pos += 4;
        if (!GetName(data, size, pos, info.shortName) || !GetName(data, size, pos, info.longName)) return;
        if (info.id == 0 || other.id != 0) return;  // one introduction per connection
        other = info;
        H2HMessage m;
        m.kind = H2HMessage::Kind::PlayerCreated;
        m.from = other.id;
        m.player = other;
        // The news of the player goes in ahead of the messages held back, so the reader knows the
        // sender before its first words. Those then follow in the order they came.
        Push(std::move(m));
        while (!early.empty()) {
            H2HMessage e;
            e.from = other.id;
            e.bytes = std::move(early.front());
            early.pop_front();
            Push(std::move(e));
        }
    }

    // Turns the end of a connection into messages, the player's end before the session's. An
    // answering side whose guest said goodbye gets only PlayerDestroyed and stays open for
    // another; after a broken line it gets SessionLost as well.
    void DropPeer(bool lost) {
        if (other.id != 0) {
            H2HMessage m;
            m.kind = H2HMessage::Kind::PlayerDestroyed;
            m.from = other.id;
            m.player = other;
            Push(std::move(m));
        }
        if (lost || !answering) {
            // The calling side has no session without the answering one; a broken line ends
            // the session on both.
            H2HMessage m;
            m.kind = H2HMessage::Kind::SessionLost;
            Push(std::move(m));
        }
        // With peer null again, searches are answered and a new connection is accepted. Clearing
        // introSent lets the next guest receive the introduction too.
        peer = nullptr;
        other = H2HPlayerInfo{};
        introSent = false;
        early.clear();
    }

    void AnswerSearches() {
        if (search == ENET_SOCKET_NULL) return;
        for (;;) {
            uint8_t buffer[64];
            ENetBuffer b{};
            b.data = buffer;
            b.dataLength = sizeof buffer;
            ENetAddress from{};
            // The socket does not block, so a result of 0 means that nothing more is waiting.
            const int n = enet_socket_receive(search, &from, &b, 1);
            if (n <= 0) return;
            if (static_cast<size_t>(n) != kSearchTagLength + kH2HApplicationId.size() ||
                std::memcmp(buffer, kSearchAsk, kSearchTagLength) != 0 || !HasAppId(buffer + kSearchTagLength))
                continue;
            if (peer) continue;  // full: a session with two players is not offered
            std::string s(kSearchAnswer, kSearchTagLength);
            s.append(reinterpret_cast<const char*>(kH2HApplicationId.data()), kH2HApplicationId.size());
            const uint16_t port = host ? host->address.port : 0;
            // Low byte first, as EnumSessions puts it together again: port 0x1234 goes out as 34
            // 12.
            s.push_back(static_cast<char>(port & 0xFF));
            s.push_back(static_cast<char>(port >> 8));
            PutName(s, sessionName);
            ENetBuffer out{};
            out.data = s.data();
            out.dataLength = s.size();
            enet_socket_send(search, &from, &out, 1);
        }
    }

    // Moves what waits on the line into the inbox.
    void Service() {
        AnswerSearches();
        if (!host) return;
        ENetEvent e;
        // The timeout of 0 takes only what has already arrived, so a call never waits for the
        // network.
        while (host && enet_host_service(host, &e, 0) > 0) {
            switch (e.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (answering && (peer || e.data != AppWord())) {
                    enet_peer_disconnect_now(e.peer, 0);
                    break;
                }
                peer = e.peer;
                // A player who stops acknowledging is given up after 2 to 6 seconds, which then
                // shows up as a disconnect without the goodbye data.
                enet_peer_timeout(peer, 32, 2000, 6000);
                SendIntro();
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                // Packets from a connection other than the current one, or over the size limit,
                // are passed over, but still destroyed below. What is kept is copied out first.
                if (e.peer == peer && e.packet->dataLength <= kMaxMessageBytes) {
                    const auto* d = static_cast<const uint8_t*>(e.packet->data);
                    if (e.channelID == 1) {
                        OnControl(d, e.packet->dataLength);
                    } else if (other.id == 0) {
                        early.emplace_back(reinterpret_cast<const char*>(d), e.packet->dataLength);
                    } else {
                        H2HMessage m;
                        m.from = other.id;
                        m.bytes.assign(reinterpret_cast<const char*>(d), e.packet->dataLength);
                        Push(std::move(m));
                    }
                }
                enet_packet_destroy(e.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT:
                // A connection refused above never became peer, so its end is not reported.
                if (e.peer == peer) DropPeer(e.data != kByeData);
                break;
            default:
                break;
            }
        }
    }

    // Brings the session back to its unopened state from any point, including a half-made Join;
    // with nothing open it does nothing. The count of dropped datagrams is kept and runs on into
    // the next session.
    void Shut() {
        if (host) {
            if (peer) {
                enet_peer_disconnect(peer, kByeData);
                // Give the goodbye a moment to leave; the peer times out otherwise.
                const uint64_t until = NowMs() + 200;
                ENetEvent e;
                // ENet delivers the goodbye only while the host is serviced. The loop ends early
                // when the other side confirms, and messages that still arrive are thrown away.
                while (NowMs() < until && enet_host_service(host, &e, 20) >= 0) {
                    if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                    if (e.type == ENET_EVENT_TYPE_DISCONNECT) break;
                }
                if (peer) enet_peer_reset(peer);
            }
            {
                std::lock_guard<std::mutex> g(HostOwnersLock());
                // Taken out before the host is freed, so the map never holds a dead pointer that a
                // later host could happen to reuse.
                HostOwners().erase(host);
            }
            enet_host_destroy(host);
        }
        host = nullptr;
        peer = nullptr;
        if (search != ENET_SOCKET_NULL) enet_socket_destroy(search);
        search = ENET_SOCKET_NULL;
        open = false;
        answering = false;
        self = H2HPlayerInfo{};
        other = H2HPlayerInfo{};
        introSent = false;
        inbox.clear();
        early.clear();
    }
};

EnetH2HSession::EnetH2HSession(EnetH2HOptions options) : impl_(std::make_unique<Impl>(options)) {}
// Destroying Impl alone would free neither the ENet host nor the search socket, and the other
// player would get no goodbye.
EnetH2HSession::~EnetH2HSession() { impl_->Shut(); }

H2HResult EnetH2HSession::Create(const std::string& name) {
    Impl& s = *impl_;
    s.Shut();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = s.options.sessionPort;
    if (!s.MakeHost(&address, 1)) return H2HResult::Failed;
    // Search port 0 turns the search off. Failing to get the search socket does not fail Create
    // either: the session can still be joined by its address and port.
    if (s.options.searchPort != 0) {
        s.search = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
        if (s.search != ENET_SOCKET_NULL) {
            enet_socket_set_option(s.search, ENET_SOCKOPT_NONBLOCK, 1);
            enet_socket_set_option(s.search, ENET_SOCKOPT_REUSEADDR, 1);
            ENetAddress sa{};
            sa.host = ENET_HOST_ANY;
            sa.port = s.options.searchPort;
            if (enet_socket_bind(s.search, &sa) != 0) {
                // Another answering copy on this machine has the port: found by address only.
                enet_socket_destroy(s.search);
                s.search = ENET_SOCKET_NULL;
            }
        }
    }
    s.answering = true;
    s.open = true;
    s.sessionName = name;
    return H2HResult::Ok;
}

// Works on a socket of its own and leaves the current session alone. It blocks: a broadcast
// collects answers for the whole search time, while a typed address returns after the first.
std::vector<H2HSessionInfo> EnetH2HSession::EnumSessions(const std::string& address) {
    std::vector<H2HSessionInfo> found;
    if (!EnetStarted()) return found;
    ENetSocket sock = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (sock == ENET_SOCKET_NULL) return found;
    enet_socket_set_option(sock, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(sock, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress to{};
    to.port = impl_->options.searchPort;
    if (address.empty()) {
        to.host = ENET_HOST_BROADCAST;
    } else if (enet_address_set_host(&to, address.c_str()) != 0) {
        enet_socket_destroy(sock);
        return found;
    }
    std::string ask(kSearchAsk, kSearchTagLength);
    ask.append(reinterpret_cast<const char*>(kH2HApplicationId.data()), kH2HApplicationId.size());
    ENetBuffer out{};
    out.data = ask.data();
    out.dataLength = ask.size();
    const uint64_t until = NowMs() + impl_->options.searchTimeoutMs;
    uint64_t nextAsk = 0;
    while (NowMs() < until) {
        const uint64_t now = NowMs();
        // nextAsk starts at 0, so the first question goes out at once. With a search time of 1000
        // ms, the others follow after about 300, 600 and 900 ms.
        if (now >= nextAsk) {  // asked again now and then: a datagram can be lost
            enet_socket_send(sock, &to, &out, 1);
            nextAsk = now + 300;
        }
        enet_uint32 wait = ENET_SOCKET_WAIT_RECEIVE;
        // Waits 50 ms at most, so that the repeat and the end of the search are noticed even when
        // nobody answers.
        enet_socket_wait(sock, &wait, 50);
        for (;;) {
            uint8_t buffer[512];
            ENetBuffer b{};
            b.data = buffer;
            b.dataLength = sizeof buffer;
            ENetAddress from{};
            const int n = enet_socket_receive(sock, &from, &b, 1);
            if (n <= 0) break;
            // Tag, application id and port. A valid answer has at least one byte more, the length
            // of the name, even when the name is empty.
            const size_t head = kSearchTagLength + kH2HApplicationId.size() + 2;
            if (static_cast<size_t>(n) < head + 1 || std::memcmp(buffer, kSearchAnswer, kSearchTagLength) != 0 ||
                !HasAppId(buffer + kSearchTagLength))
                continue;
            H2HSessionInfo info;
            info.port = static_cast<uint16_t>(buffer[head - 2] | (buffer[head - 1] << 8));
            size_t pos = head;
            if (!GetName(buffer, static_cast<size_t>(n), pos, info.name)) continue;
            char ip[64] = {};
            enet_address_get_host_ip(&from, ip, sizeof ip);
            // The address is the one the answer came from; the answer itself carries only the
            // port.
            info.address = ip;
            bool known = false;
            // Repeated questions bring repeated answers. Address and port are compared together,
            // since one machine can offer sessions on several ports.
            for (const auto& f : found) known = known || (f.address == info.address && f.port == info.port);
            if (!known) found.push_back(info);
        }
        if (!address.empty() && !found.empty()) break;  // the typed address answered
    }
    enet_socket_destroy(sock);
    return found;
}

// Blocks until connected, refused or out of time. Any failure ends in Shut, so no half-open
// session remains, and an earlier one is gone in either case.
H2HResult EnetH2HSession::Join(const H2HSessionInfo& session) {
    Impl& s = *impl_;
    s.Shut();
    if (!s.MakeHost(nullptr, 1)) return H2HResult::Failed;
    ENetAddress to{};
    to.port = session.port;
    if (enet_address_set_host(&to, session.address.c_str()) != 0) {
        s.Shut();
        return H2HResult::Failed;
    }
    ENetPeer* p = enet_host_connect(s.host, &to, 2, AppWord());
    if (!p) {
        s.Shut();
        return H2HResult::Failed;
    }
    const uint64_t until = NowMs() + s.options.joinTimeoutMs;
    ENetEvent e;
    while (NowMs() < until) {
        if (enet_host_service(s.host, &e, 50) > 0) {
            // Join handles this event itself, so Service does not see it. No introduction is due
            // yet, because Shut has cleared the player; CreatePlayer sends it.
            if (e.type == ENET_EVENT_TYPE_CONNECT && e.peer == p) {
                s.peer = p;
                enet_peer_timeout(p, 32, 2000, 6000);
                s.open = true;
                s.answering = false;
                return H2HResult::Ok;
            }
            if (e.type == ENET_EVENT_TYPE_DISCONNECT) break;  // refused (full, or another program)
            if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
        }
    }
    s.Shut();
    return H2HResult::Failed;
}

uint32_t EnetH2HSession::CreatePlayer(const std::string& shortName, const std::string& longName) {
    Impl& s = *impl_;
    // One player per side: a second call returns the id already given and ignores the new names.
    // Without an open session the result is 0.
    if (!s.open || s.self.id != 0) return s.self.id;
    // A random id, as a session's player ids are: the two players of a session differ.
    std::random_device rd;
    // 0 stands for no player throughout, so it is drawn again.
    uint32_t id = 0;
    while (id == 0 || id == s.other.id) id = rd();
    s.self = H2HPlayerInfo{id, shortName, longName};
    s.SendIntro();
    return id;
}

std::vector<H2HPlayerInfo> EnetH2HSession::EnumPlayers() {
    Impl& s = *impl_;
    // The other player's introduction follows the connection at once: wait a little for it.
    const uint64_t until = NowMs() + 2000;
    // Looks every 5 ms and stops as soon as the introduction is in; with nobody connected there is
    // no wait. Messages that arrive meanwhile stay in the inbox for Receive.
    while (s.open && s.peer && s.other.id == 0 && NowMs() < until) {
        s.Service();
        if (s.other.id == 0) {
            struct timespec ts{0, 5 * 1000 * 1000};
            nanosleep(&ts, nullptr);
        }
    }
    std::vector<H2HPlayerInfo> players;
    if (s.self.id) players.push_back(s.self);
    if (s.other.id) players.push_back(s.other);
    return players;
}

// True means the message was handed to ENet, not that it arrived. Without a connection, or for an
// empty or oversized message, it returns false and sends nothing.
bool EnetH2HSession::Send(std::string_view bytes, bool guaranteed) {
    Impl& s = *impl_;
    if (!s.peer || bytes.empty() || bytes.size() > kMaxMessageBytes) return false;
    // Without the flag a lost message is not sent again, and ENet drops one that arrives after a
    // newer one.
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), guaranteed ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return false;
    if (enet_peer_send(s.peer, 0, p) != 0) {
        enet_packet_destroy(p);
        return false;
    }
    enet_host_flush(s.host);
    return true;
}

// Hands out one message per call without waiting, so callers repeat it until it returns false.
// False can also mean that a message is still being held back by the set delay.
bool EnetH2HSession::Receive(H2HMessage& out) {
    Impl& s = *impl_;
    s.Service();
    if (s.inbox.empty() || s.inbox.front().due > NowMs()) return false;
    out = std::move(s.inbox.front().message);
    s.inbox.pop_front();
    return true;
}

void EnetH2HSession::Close() { impl_->Shut(); }
bool EnetH2HSession::IsOpen() const { return impl_->open; }
uint32_t EnetH2HSession::DroppedDatagrams() const { return impl_->dropped; }

}  // namespace net
