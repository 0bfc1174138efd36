/*
 * Runs a two-player connection from the call to the end of the flight. Answer creates a session
 * and waits, while Search and Call find one and join it. Poll then drains the session's queue in
 * the tower, and ReceiveFlightMessage drains the same queue during the flight; both take player
 * messages from m_peerId alone. Sending depends on the host state, which Answer and Call set to 1
 * and Close sets back to 0 together with the ids, the hello flags and the agreed match.
 */
#include "frontend/h2h_link.h"

#include <cstdio>
#include <cstring>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "gamesound/sound_entries.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/host_message.h"
#include "net/pkt_stream.h"
#include "net/player_directory.h"

CH2HLink g_H2HLink;

namespace {

// The ids as the receiver matches them: a peer's class arrives 16 lower.
const CHostMsgId kH2HPeerSettings(-1, 0);
const CHostMsgId kH2HPeerAccept(-1, 1);
const CHostMsgId kH2HPeerChat(-1, 2);
// Sent as class 1, so it arrives as 1 - 16 = -15; the class 15 of the other three arrives as -1.
const CHostMsgId kH2HPeerHello(-15, 6);

constexpr char kH2HVoiceType = ' ';
constexpr size_t kH2HVoiceHeader = 5;

// Replaces the first "%s" and copies the text in as it is, so a percent sign in a player's handle
// is not read as a format. A format without "%s" comes back unchanged.
std::string H2HFormat(const char* format, const std::string& text) {
    std::string out;
    const char* at = std::strstr(format, "%s");
    if (!at) return format;
    out.assign(format, static_cast<size_t>(at - format));
    out += text;
    out += at + 2;
    return out;
}

// Zero-fills the field and copies at most size - 1 bytes, so a long name is cut and still ends in
// a NUL. The size must be at least 1.
void H2HCopyName(char* out, size_t size, const std::string& text) {
    std::memset(out, 0, size);
    std::memcpy(out, text.data(), text.size() < size - 1 ? text.size() : size - 1);
}

}  // namespace

bool IsH2HVoiceMessage(std::string_view m) {
    if (m.size() < kH2HVoiceHeader || m[0] != kH2HVoiceType) return false;
    const auto u = [&](size_t i) { return static_cast<unsigned char>(m[i]); };
    // Bit 0x10 may be set beside the flag value: 0x11 passes just as 1 does.
    const unsigned flags = u(1) & ~0x10u;
    if (flags != 1 && flags != 2 && flags != 4) return false;
    if (u(3) > 127 || u(4) > 127) return false;
    // Two digits of 7 bits each: 2 and 44 give 2 * 128 + 44 = 300, so the whole message must be
    // 305 bytes. A shorter or longer one is not voice.
    const size_t length = u(3) * 128u + u(4);
    return length == m.size() - kH2HVoiceHeader;
}

void H2HDeliverVoice(std::string_view message) {
    // Checked by the caller; the sound glue turns it into a packet for the voice queue.
    SRS_ReceiveVoiceMessage(reinterpret_cast<const unsigned char*>(message.data()), static_cast<int>(message.size()));
}

std::vector<net::H2HProvider> CH2HLink::Providers() const { return net::H2HProviders(); }

bool CH2HLink::IsConnected() const { return IsOpen() && g_System.GetHostState() == 1; }

// Refusing drops one message and leaves the connection open; the count and the last reason stay
// readable afterwards, even across Close.
void CH2HLink::Refuse(const std::string& why) {
    ++m_refused;
    m_lastRefusal = why;
    g_ErrorReporter.WriteLog("Head to Head: refused " + why + "\r\n");
}

// Closing first drops any earlier connection along with its player directory and agreed match.
// Without a factory set, the ENet one is installed and kept for later calls.
bool CH2HLink::OpenSession() {
    Close();
    if (!m_factory) {
        m_factory = [] { return std::make_unique<net::EnetH2HSession>(); };
    }
    m_session = m_factory();
    m_helloReceived = m_helloSent = false;
    m_ownId = m_peerId = 0;
    return m_session != nullptr;
}

void CH2HLink::AddPlayer(const net::H2HPlayerInfo& p) {
    PlayerDirEntry e;
    // The directory is keyed by the 16-bit player number, not by the session's id, so each lookup
    // converts the id with H2HPlayerNumber too.
    e.playerId = static_cast<int16_t>(net::H2HPlayerNumber(p.id));
    e.value1 = e.playerId;
    e.country = 1;
    H2HCopyName(e.cpid, sizeof e.cpid, p.shortName);
    H2HCopyName(e.handle, sizeof e.handle, p.longName);
    PDIR_Add(e);
}

bool CH2HLink::Answer(const std::string& handle, const std::string& cpid) {
    if (!OpenSession()) {
        if (m_view) m_view->ShowMessage(kH2HTextCreateError);
        return false;
    }
    // Set after OpenSession, whose Close clears it.
    m_answering = true;
    if (m_session->Create(H2HFormat(kH2HSessionNameFormat, handle)) != net::H2HResult::Ok) {
        Close();
        return false;
    }
    m_ownId = m_session->CreatePlayer(cpid, handle);
    const int number = net::H2HPlayerNumber(m_ownId);
    // OpenSession emptied the directory through Close, so it is set up again for two players
    // before the own one is added.
    PDIR_Init(2);
    AddPlayer(net::H2HPlayerInfo{m_ownId, cpid, handle});
    g_User.SetPlayerNumber(number);
    g_User.SetPlayerID(cpid);
    g_User.SetHandle(handle);
    g_System.SetHostState(1);
    // No peer is known yet. Poll hides this dialog when the session reports the other player's
    // creation.
    if (m_view) m_view->ShowReceiveCall(true);
    return true;
}

std::vector<net::H2HSessionInfo> CH2HLink::Search(const std::string& address) {
    // The session stays open after the search, because Call joins through it.
    if (!OpenSession()) return {};
    m_answering = false;
    return m_session->EnumSessions(address);
}

bool CH2HLink::Call(const net::H2HSessionInfo& session, const std::string& handle, const std::string& cpid,
                    const H2HSettings& settings) {
    if (!m_session) OpenSession();
    m_answering = false;
    m_helloReceived = m_helloSent = false;
    const net::H2HResult r = m_session->Join(session);
    if (r != net::H2HResult::Ok) {
        // A join the user cancelled ends without a message; other failures are shown.
        if (r != net::H2HResult::UserCancel && m_view) m_view->ShowMessage(kH2HTextConnectFailed);
        Close();
        return false;
    }
    m_ownId = m_session->CreatePlayer(cpid, handle);
    PDIR_Init(2);
    AddPlayer(net::H2HPlayerInfo{m_ownId, cpid, handle});
    g_User.SetPlayerNumber(net::H2HPlayerNumber(m_ownId));
    g_User.SetPlayerID(cpid);
    g_User.SetHandle(handle);
    for (const net::H2HPlayerInfo& p : m_session->EnumPlayers()) {
        // The player list can hold the own player, already added above. The first other one
        // becomes the peer, the sender whose messages are accepted.
        if (p.id == m_ownId) continue;
        AddPlayer(p);
        if (m_peerId == 0) m_peerId = p.id;
    }
    // Must come before the sends below: SendRaw drops everything while IsConnected is false.
    g_System.SetHostState(1);
    SendSettings(settings);
    // The caller's set-up opens locked; the answering side's opens unlocked when these settings
    // reach it.
    if (m_view) m_view->ShowSetup(true);
    SendHello();
    return true;
}

// Also works with no session open, as on the first OpenSession. It clears m_matchAgreed but leaves
// the agreed settings and match themselves in place.
void CH2HLink::Close() {
    if (m_session) m_session->Close();
    m_session.reset();
    PDIR_Init(0);
    g_System.SetHostState(0);
    m_answering = false;
    m_helloReceived = m_helloSent = false;
    m_ownId = m_peerId = 0;
    m_matchAgreed = false;
}

bool CH2HLink::SendText(std::string_view text) {
    if (!IsOpen() || text.empty()) return false;
    // A line starting with ESC is sent without guaranteed delivery, everything else with it.
    const bool line = static_cast<unsigned char>(text[0]) == static_cast<unsigned char>(kHostEscape);
    return m_session->Send(text, !line);
}

bool CH2HLink::SendRaw(int16_t cls, int16_t kind, const std::function<void(CHostMessage&)>& fields) {
    if (!IsConnected()) return false;
    auto m = std::make_unique<CHostMessage>();
    m->Begin(1).PutMessageId(CHostMsgId(cls, kind));
    if (fields) fields(*m);
    // A field that could not be written stops the whole message, so the peer does not get a
    // partial one.
    if (m->Failed()) return false;
    const char* text = m->Finish();
    return SendText(std::string_view(text));
}

bool CH2HLink::SendSettings(const H2HSettings& settings) {
    const std::string text = EncodeH2HSettings(settings);
    return SendRaw(15, 0, [&](CHostMessage& m) { m.PutLongString(text); });
}

bool CH2HLink::SendAccept() { return SendRaw(15, 1, nullptr); }

bool CH2HLink::SendChat(const std::string& line) {
    const std::string cut = CutH2HChatEntry(line);
    return SendRaw(15, 2, [&](CHostMessage& m) { m.PutShortString(cut); });
}

bool CH2HLink::SendHello() {
    const bool sent = SendRaw(1, 6, nullptr);
    // Set when the send succeeded, so after a failed hello the peer's own hello still gets an
    // answer.
    if (sent) m_helloSent = true;
    return sent;
}

void CH2HLink::OnPlayerMessage(const std::string& bytes) {
    // The text is read within its own length: no terminator is looked for past it.
    auto m = std::make_unique<CHostMessage>();
    m->FromText(std::string_view(bytes));
    // A length that differs from the bytes received means part of them was not taken as text, for
    // example after a NUL; the whole message is refused.
    if (m->Failed() || m->GetTextLength() != static_cast<int32_t>(bytes.size())) {
        Refuse("a message of " + std::to_string(bytes.size()) + " bytes that is not text");
        return;
    }
    if (m->IsMessage(kH2HPeerAccept)) {
        if (m_view) m_view->OnPeerAccepted();
    } else if (m->IsMessage(kH2HPeerChat)) {
        std::string line;
        m->GetShortString(line);
        // The name shown comes from the directory entry of the peer, not from the message. Without
        // an entry it is empty.
        const PlayerDirEntry* e = nullptr;
        PDIR_GetEntry(static_cast<int16_t>(net::H2HPlayerNumber(m_peerId)), &e);
        const std::string handle = e ? std::string(e->handle, strnlen(e->handle, sizeof e->handle)) : "";
        if (m_view) m_view->AppendChat(H2HChatDisplayLine(handle, line));
    } else if (m->IsMessage(kH2HPeerSettings)) {
        const std::string text = m->GetLongString();
        H2HSettings s;
        std::string why;
        // Swapped, because the sender's "you" is this side's opponent. Nothing reaches the view
        // unless every value passes its check.
        if (!DecodeH2HSettings(text, true, s, &why)) {
            Refuse("settings: " + why);
            return;
        }
        if (m_view) {
            m_view->ApplyPeerSettings(s);
            m_view->ShowSetup(false);
        }
    } else if (m->IsMessage(kH2HPeerHello)) {
        m_helloReceived = true;
        // Answers a hello once. The caller's hello gets one back, and the caller, having sent its
        // own, stays quiet; without the test the two would answer each other endlessly.
        if (!m_helloSent) SendHello();
    } else {
        const int32_t id = m->PeekMessageId();
        Refuse("message id " + std::to_string(id));
    }
}

void CH2HLink::Poll() {
    net::H2HMessage msg;
    // The session is tested on each pass because handling a message can close it.
    while (m_session && m_session->Receive(msg)) {
        switch (msg.kind) {
        case net::H2HMessage::Kind::Player:
            // While no peer is known m_peerId is 0, so the test for sender 0 keeps such a message
            // from matching it.
            if (msg.from == 0 || msg.from != m_peerId) {
                Refuse("a message from player " + std::to_string(msg.from) + ", not the other player");
                break;
            }
            OnPlayerMessage(msg.bytes);
            break;
        case net::H2HMessage::Kind::PlayerCreated:
            // Ignores the own player's creation and a third player while a peer is present.
            if (msg.from == m_ownId || (m_peerId != 0 && msg.from != m_peerId)) break;
            m_peerId = msg.from;
            AddPlayer(msg.player);
            g_System.SetHostState(1);
            if (m_view) m_view->ShowReceiveCall(false);
            break;
        case net::H2HMessage::Kind::PlayerDestroyed:
            if (msg.from != m_peerId || m_peerId == 0) break;
            if (m_view) {
                m_view->HideSetup();
                const PlayerDirEntry* e = nullptr;
                PDIR_GetEntry(static_cast<int16_t>(net::H2HPlayerNumber(m_peerId)), &e);
                const std::string handle = e ? std::string(e->handle, strnlen(e->handle, sizeof e->handle)) : "";
                m_view->ShowMessage(H2HFormat(kH2HTextDisconnected, handle));
            }
            // Removed after the handle was read for the message above. The session stays open with
            // the own player in it, so a new peer can be taken later and starts with fresh hello
            // flags.
            PDIR_Remove(static_cast<int16_t>(net::H2HPlayerNumber(m_peerId)));
            m_peerId = 0;
            m_helloReceived = m_helloSent = false;
            break;
        case net::H2HMessage::Kind::SessionLost:
            // Closed before the message is shown, so the view finds no connection left while it is
            // up.
            Close();
            if (m_view) m_view->ShowMessage(kH2HTextSessionLost);
            return;
        }
    }
}

// Skips over unusable messages until one can be handed out or the queue is empty, so false means
// that nothing is left to read now.
bool CH2HLink::ReceiveFlightMessage(std::string* out) {
    net::H2HMessage msg;
    while (m_session && m_session->Receive(msg)) {
        if (msg.kind == net::H2HMessage::Kind::SessionLost ||
            (msg.kind == net::H2HMessage::Kind::PlayerDestroyed && msg.from == m_peerId && m_peerId != 0)) {
            // The other player is gone: the flight says so and ends as a lost connection.
            std::string text = kH2HTextSessionLost;
            if (msg.kind == net::H2HMessage::Kind::PlayerDestroyed) {
                const PlayerDirEntry* e = nullptr;
                PDIR_GetEntry(static_cast<int16_t>(net::H2HPlayerNumber(m_peerId)), &e);
                text = H2HFormat(kH2HTextDisconnected,
                                 e ? std::string(e->handle, strnlen(e->handle, sizeof e->handle)) : "");
                // With the peer cleared, lines still waiting from that player are refused and a
                // second notice of leaving is not acted on.
                m_peerId = 0;
            }
            Effects().ShowMessage(text.c_str(), 0);
            Effects().EndFlight(kH2HOutcomeConnectionLost);
            if (msg.kind == net::H2HMessage::Kind::SessionLost) {
                Close();
                return false;
            }
            continue;
        }
        // Notices of other players coming or going have no effect during the flight.
        if (msg.kind != net::H2HMessage::Kind::Player) continue;
        if (msg.from == 0 || msg.from != m_peerId) {
            Refuse("a flight message from player " + std::to_string(msg.from) + ", not the other player");
            continue;
        }
        const std::string& b = msg.bytes;
        if ((!b.empty() && b[0] == kHostEscape) || IsH2HVoiceMessage(b)) {
            *out = std::move(msg.bytes);
            return true;
        }
        Refuse("a flight message of " + std::to_string(b.size()) + " bytes that is neither line nor voice");
    }
    return false;
}

