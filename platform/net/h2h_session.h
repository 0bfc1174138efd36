// The head-to-head session: a two-player session that one machine creates (answers) and the
// other finds and joins (calls), over which the two players send each other whole messages.
//
// The game sees only H2HSession: sessions, players, send, receive and the system messages
// (a player created, a player destroyed, the session lost). EnetH2HSession is the real one
// (ENet on UDP, the TCP/IP provider, the only one there is); LoopbackH2HNetwork makes
// in-process sessions for tests. Everything is polled from the caller's thread: nothing
// runs in the background.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The program's application identifier: a session is found and joined only by a copy that
// carries the same value. Chosen once for this program (random bytes); never change it, or
// copies of different builds stop finding each other.
inline constexpr std::array<uint8_t, 16> kH2HApplicationId = {
    0x53, 0x4b, 0x33, 0x44, 0x9e, 0x21, 0x4c, 0x07, 0xb1, 0x5a, 0x62, 0xd8, 0x0f, 0x3c, 0x91, 0x7e};

// The UDP ports: the session's own and the one on which an answering machine answers the
// search broadcast.
inline constexpr uint16_t kH2HSessionPort = 28410;
inline constexpr uint16_t kH2HSearchPort = 28411;
inline constexpr int kH2HMaxPlayers = 2;
// The player number used everywhere else in the game: the player id modulo this.
inline constexpr uint32_t kH2HPlayerNumberModulus = 7056;
inline uint16_t H2HPlayerNumber(uint32_t playerId) {
    return static_cast<uint16_t>(playerId % kH2HPlayerNumberModulus);
}

// The connection providers a player chooses from (only TCP/IP exists).
struct H2HProvider {
    std::string name;
};
std::vector<H2HProvider> H2HProviders();

struct H2HSessionInfo {
    std::string name;       // "<handle>'s Skyrend III"
    std::string address;    // where the session is (dotted IPv4 or host name)
    uint16_t port = 0;
};

struct H2HPlayerInfo {
    uint32_t id = 0;
    std::string shortName;  // CPID
    std::string longName;   // handle
};

// One received message: a player's message (its bytes, whole, as sent) or a system message.
struct H2HMessage {
    enum class Kind { Player, PlayerCreated, PlayerDestroyed, SessionLost };
    Kind kind = Kind::Player;
    uint32_t from = 0;       // the sender's player id (Player), the player concerned (created/destroyed)
    std::string bytes;       // Player: the message
    H2HPlayerInfo player;    // PlayerCreated / PlayerDestroyed: the player's names
};

// Results of Open.
enum class H2HResult { Ok, Failed, UserCancel };

class H2HSession {
public:
    virtual ~H2HSession() = default;
    // Answering: creates a session of at most 2 players under the given name.
    virtual H2HResult Create(const std::string& name) = 0;
    // Calling: the sessions with room for a player, found by a broadcast on the local network
    // (address empty) or at the given address.
    virtual std::vector<H2HSessionInfo> EnumSessions(const std::string& address) = 0;
    virtual H2HResult Join(const H2HSessionInfo& session) = 0;
    // The own player; returns its id (0: failed).
    virtual uint32_t CreatePlayer(const std::string& shortName, const std::string& longName) = 0;
    virtual std::vector<H2HPlayerInfo> EnumPlayers() = 0;
    // Sends to the other player. guaranteed: delivered and in order (set-up messages);
    // otherwise it may be lost (in-flight lines and voice). False when there is no peer.
    virtual bool Send(std::string_view bytes, bool guaranteed) = 0;
    // The next waiting message; false when none waits.
    virtual bool Receive(H2HMessage& out) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
};

// ---- ENet ----

// Loss and delay put on the datagrams this side receives (a test's bad line): each datagram
// is dropped with the given chance (seeded), and every message is held back for the delay.
struct H2HLineFault {
    double lossChance = 0.0;
    uint32_t delayMs = 0;
    uint32_t seed = 1;
};

struct EnetH2HOptions {
    uint16_t sessionPort = kH2HSessionPort;  // 0: any free port (tests)
    uint16_t searchPort = kH2HSearchPort;    // 0: no search answers
    uint32_t searchTimeoutMs = 1500;         // how long EnumSessions waits for answers
    uint32_t joinTimeoutMs = 5000;           // how long Join waits for the session
    H2HLineFault fault;
};

class EnetH2HSession : public H2HSession {
public:
    explicit EnetH2HSession(EnetH2HOptions options = {});
    ~EnetH2HSession() override;
    H2HResult Create(const std::string& name) override;
    std::vector<H2HSessionInfo> EnumSessions(const std::string& address) override;
    H2HResult Join(const H2HSessionInfo& session) override;
    uint32_t CreatePlayer(const std::string& shortName, const std::string& longName) override;
    std::vector<H2HPlayerInfo> EnumPlayers() override;
    bool Send(std::string_view bytes, bool guaranteed) override;
    bool Receive(H2HMessage& out) override;
    void Close() override;
    bool IsOpen() const override;
    // Datagrams dropped by the injected loss.
    uint32_t DroppedDatagrams() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
