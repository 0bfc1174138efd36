/*
 * Logs in to the host step by step, driven by the host state in g_System. Start sets -1 and starts
 * the link; Heartbeat then takes one piece of g_HostInput per call, and the handshake answer moves
 * the state to 1. From there OnConnectedMessage handles the framed messages until (2,24) completes
 * the log-in. States -2 and -3 mean failure and lead to OnLoginFailed. Each hook may be empty and
 * is tested before its call.
 */
#include "online/online_login.h"

#include <cstring>

#include "core/error_reporter.h"
#include "core/system.h"
#include "frontend/shell.h"
#include "net/host_codec.h"
#include "net/host_message.h"
#include "online/arena_logon.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/net/host_login.h"

void COnlineLogin::Start(const std::string& commandLine) {
    g_System.SetHostState(-1);
    if (commandLine.empty()) {
        g_System.SetHostState(0);
        if (m_hooks.enableLobby) m_hooks.enableLobby();
        return;
    }
    g_System.SetLaunchedByProvider(1);
    m_running = true;
    if (m_hooks.status) m_hooks.status(true, OnlineString(5432));
    if (m_hooks.timer) m_hooks.timer(true);
    // A link that does not start is just noted as -2; since m_running is already set, the next
    // Heartbeat cleans up and reports it.
    if (!m_hooks.startLink || !m_hooks.startLink()) g_System.SetHostState(-2);
}

size_t COnlineLogin::FramedLength() { return HostInputFramedLength(); }

void COnlineLogin::Consume(size_t n) { ConsumeHostInput(n); }

// Input starting with the escape is a framed message, other input is plain text read by lines. In
// state 2 both kinds are taken out of the input and ignored.
void COnlineLogin::Heartbeat() {
    const int state = g_System.GetHostState();
    if (state == -2 || state == -3) {
        if (m_running) OnLoginFailed();
        else g_System.SetHostState(0);
        return;
    }
    if ((state != -1 && state != 1 && state != 2) || g_HostInputLength <= 0) return;
    if (g_HostInput[0] == kHostEscape) {
        const size_t n = FramedLength();
        if (n == 0) return;  // the rest has not arrived yet
        // Copied before Consume takes these characters out of the buffer.
        const std::string frame(g_HostInput, n);
        Consume(n);
        if (state == -1) {
            // A frame without the handshake answer is used up, but the state stays -1, so a later
            // frame can still bring it.
            if (frame.find(kHostHandshakeAnswer) == std::string::npos) {
                RoomMessageBox(OnlineString(5247), MB_OK);
                return;
            }
            g_System.SetHostState(1);
            g_System.SetArenaNumber(0);
            CHostMessage version = MakeVersionMessage();
            SendHostMessage(version);
            return;
        }
        // ESC, sequence, body, checksum (3), ESC, one character.
        if (state == 1 && frame.size() >= 2 + 2 + 5) OnConnectedMessage(frame.substr(2, frame.size() - 7));
        else if (state == 1) LogDroppedHostMessage("COnlineLogin::Heartbeat");
        return;
    }
    const char* nl = static_cast<const char*>(std::memchr(g_HostInput, '\n', static_cast<size_t>(g_HostInputLength)));
    // No line break yet: the part stays in the input until the rest arrives.
    if (!nl) return;
    const size_t n = static_cast<size_t>(nl - g_HostInput) + 1;
    // Text from before the handshake is kept, under a heading, for OnLoginFailed to show; later
    // lines are dropped.
    if (state == -1) {
        if (m_collected.empty()) m_collected = OnlineString(5248);
        m_collected.append(g_HostInput, n);
    }
    Consume(n);
}

void COnlineLogin::OnConnectedMessage(const std::string& body) {
    CHostMessage msg;
    msg.FromText(body);
    // The host's (9,6) is answered with the same bare message.
    if (msg.IsMessage(CHostMsgId(9, 6))) {
        CHostMessage answer;
        answer.Begin(0).PutMessageId(CHostMsgId(9, 6));
        SendHostMessage(answer);
        return;
    }
    if (msg.IsMessage(CHostMsgId(2, 24))) {
        g_System.SetArenaNumber(0);
        // With m_running off, a timer that still fires finds OnLoginFailed doing nothing.
        m_running = false;
        m_complete = true;
        if (m_hooks.timer) m_hooks.timer(false);
        if (m_hooks.status) m_hooks.status(false, {});
        if (m_hooks.enableLobby) m_hooks.enableLobby();
        return;
    }
    if (msg.IsMessage(CHostMsgId(2, 1))) {
        CHostMessage exitNotice;
        exitNotice.Begin(0).PutByte(31).PutInt5(3);
        SendHostMessage(exitNotice);
        RoomMessageBox(OnlineString(5345), MB_OK);
        return;
    }
    HostErrorReply reply;
    if (!body.empty() && body[0] == '!' && ReadHostErrorReply(msg, reply, HostErrorForm::FourFields)) {
        // The key is compared as class * 256 + kind: 23 * 256 + 7 is 5895. Other errors pass
        // without a message.
        const int key = HostMapKey(reply.error);
        if (key == 23 * 256 + 7) RoomMessageBox(OnlineString(5346), MB_OK);
        else if (key == 23 * 256 + 8) RoomMessageBox(OnlineString(5347), MB_OK);
        else if (key == 23 * 256 + 9) RoomMessageBox(OnlineString(5348), MB_OK);
    }
}

// m_running lets the clean-up happen once per log-in, whether the timer or the heartbeat comes
// first.
void COnlineLogin::OnLoginFailed() {
    if (!m_running) return;
    m_running = false;
    if (m_hooks.timer) m_hooks.timer(false);
    if (m_hooks.status) m_hooks.status(false, {});
    if (!m_collected.empty()) RoomMessageBox(m_collected, MB_OK);
    // Kept before the reset to 0, because the report at the end depends on it: -2 gives 5254, -1
    // gives 5255, and other states add no report.
    const int remembered = g_System.GetHostState();
    g_System.SetHostState(0);
    // No connection stays behind a failed log-in, and nothing of it waits in the input.
    if (m_hooks.closeLink) m_hooks.closeLink();
    if (CMainFrame* frame = GetMainFrame()) frame->HostTextQueue().clear();
    g_HostInputLength = 0;
    g_HostInput[0] = '\0';
    g_HostInputPtr = g_HostInput;
    if (m_hooks.enableLobby) m_hooks.enableLobby();
    if (remembered == -2) g_ErrorReporter.ReportError(5254);
    else if (remembered == -1) g_ErrorReporter.ReportError(5255);
}
