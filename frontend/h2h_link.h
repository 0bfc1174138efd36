// The head-to-head connection: answering and placing a call over a two-player session,
// the messages the two machines exchange before the flight (settings, accept, chat, hello),
// and the same channel during the flight (in-flight lines and voice).
//
// One connection at a time (g_H2HLink); everything runs on the UI thread, polled by the
// tower room's heartbeat and by the flight document's.
//
// What is taken from the peer: only messages whose sender is the session's other player,
// and only the kinds this program sends: before the flight the raw messages (15, 0)
// settings, (15, 1) accept, (15, 2) chat and (1, 6) hello (read as (-1, k) and (-15, 6)),
// during it in-flight lines (first byte ESC) and voice messages (first byte ' ', with a
// length that matches). Anything else is refused with a line in the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/h2h_match.h"
#include "platform/net/h2h_session.h"

// Texts of the connection (shown in message boxes).
inline constexpr const char* kH2HTextNoProvider =
    "No connections available.  Please check your modem, IPX, or TCP-IP settings.";
inline constexpr const char* kH2HTextProviderError =
    "Error detecting service providers.  Please check your modem, IPX, or TCP-IP settings.";
inline constexpr const char* kH2HTextCreateError = "Error creating DirectPlay object.";
inline constexpr const char* kH2HTextConnectFailed = "Direct Play Connection Failed.";
inline constexpr const char* kH2HTextSessionLost = "Session Lost";
inline constexpr const char* kH2HTextDisconnected = "%s has disconnected from the game.";
// The flight outcome of a head-to-head flight whose other player left (a lost connection).
inline constexpr int kH2HOutcomeConnectionLost = 11;
inline constexpr const char* kH2HSessionNameFormat = "%s's Skyrend III";

// What the connection asks of the tower's dialogs and of the player.
class IH2HTowerView {
public:
    virtual ~IH2HTowerView() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowReceiveCall(bool show) = 0;
    // The set-up dialog: shown (and whether it is locked), hidden.
    virtual void ShowSetup(bool locked) = 0;
    virtual void HideSetup() = 0;
    // A peer's settings (already swapped to this side and range-checked).
    virtual void ApplyPeerSettings(const H2HSettings& settings) = 0;
    // The peer accepted: build the match and fly.
    virtual void OnPeerAccepted() = 0;
    virtual void AppendChat(const std::string& text) = 0;
};

class CH2HLink {
public:
    using SessionFactory = std::function<std::unique_ptr<net::H2HSession>()>;

    // The factory makes the session of each new connection (the program's makes an ENet
    // session; tests give loopback ones).
    void SetSessionFactory(SessionFactory factory) { m_factory = std::move(factory); }
    void SetView(IH2HTowerView* view) { m_view = view; }

    // The providers to choose from (the connection type dialog lists them): the list a
    // provider enumeration callback (OnH2HServiceProvider) would fill, returned whole.
    std::vector<net::H2HProvider> Providers() const;

    // Answering: a session under the player's handle, the own player, then waiting.
    bool Answer(const std::string& handle, const std::string& cpid);
    // Calling: the sessions found (by broadcast when address is empty), then joining one. The
    // sessions and players come back as lists, where enumeration callbacks (OnH2HSessionEnum,
    // OnH2HPlayerEnum) would be called one at a time.
    std::vector<net::H2HSessionInfo> Search(const std::string& address);
    bool Call(const net::H2HSessionInfo& session, const std::string& handle, const std::string& cpid,
              const H2HSettings& settings);
    // The connection closed (CloseDirectPlay).
    void Close();

    // The tower's heartbeat: every waiting message.
    void Poll();
    // The next message of the flight taken from the peer: an in-flight line (first byte ESC)
    // or a voice message; false when none waits. A lost connection or the other player's
    // leaving ends the flight here with its message; anything else is refused.
    bool ReceiveFlightMessage(std::string* message);

    // The match both sides agreed, as this side flies it (set by the tower before the
    // flight; the flight reads it when it is set up).
    void SetAgreedMatch(const H2HSettings& settings, const H2HMatch& match) {
        m_agreedSettings = settings;
        m_agreedMatch = match;
        m_matchAgreed = true;
    }
    bool MatchAgreed() const { return m_matchAgreed; }
    const H2HSettings& AgreedSettings() const { return m_agreedSettings; }
    const H2HMatch& AgreedMatch() const { return m_agreedMatch; }

    // Messages to the peer (dropped unless connected).
    bool SendSettings(const H2HSettings& settings);
    bool SendAccept();
    // A chat line with its CR LF; returns the line shown in the own chat window.
    bool SendChat(const std::string& line);
    bool SendHello();
    // Any text (the send path of the in-flight lines): an ESC-framed line may be lost on
    // the way, every other message arrives.
    bool SendText(std::string_view text);

    bool IsOpen() const { return m_session && m_session->IsOpen(); }
    bool IsConnected() const;
    bool IsAnswering() const { return m_answering; }
    bool HelloReceived() const { return m_helloReceived; }
    bool HelloSent() const { return m_helloSent; }
    uint32_t OwnId() const { return m_ownId; }
    uint32_t PeerId() const { return m_peerId; }
    int32_t RefusedMessages() const { return m_refused; }
    const std::string& LastRefusal() const { return m_lastRefusal; }
    net::H2HSession* Session() { return m_session.get(); }

private:
    void Refuse(const std::string& why);
    void OnPlayerMessage(const std::string& bytes);
    void AddPlayer(const net::H2HPlayerInfo& p);
    bool OpenSession();
    bool SendRaw(int16_t cls, int16_t kind, const std::function<void(class CHostMessage&)>& fields);

    SessionFactory m_factory;
    IH2HTowerView* m_view = nullptr;
    std::unique_ptr<net::H2HSession> m_session;
    bool m_answering = false;
    bool m_helloReceived = false;
    bool m_helloSent = false;
    uint32_t m_ownId = 0;
    uint32_t m_peerId = 0;
    int32_t m_refused = 0;
    std::string m_lastRefusal;
    H2HSettings m_agreedSettings;
    H2HMatch m_agreedMatch;
    bool m_matchAgreed = false;
};

extern CH2HLink g_H2HLink;

// The one place a received head-to-head voice message is handed on. Until the game's sound
// takes voice messages, the message is dropped here.
void H2HDeliverVoice(std::string_view message);
// A voice message is ' ', flags (1, 2 or 4), channel, length / 128, length % 128, the data.
bool IsH2HVoiceMessage(std::string_view message);
