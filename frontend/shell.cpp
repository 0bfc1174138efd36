/*
 * Ties the main window to the host link, the sound manager and the current document. Link
 * callbacks become window messages, whose handlers buffer text, queue voice, record a disconnect
 * or test lag limits. CSRDoc::Heartbeat then moves waiting text into the shared g_HostInput buffer
 * and passes voice to the sound manager. A document change takes two steps: LeaveToDocument names
 * the next kind and posts a message, and OnSwitchDocument hides the old frame and opens the new
 * document. A recorded disconnect takes effect when CheckDisconnect runs, which writes the log and
 * reports the fatal error.
 */
#include "frontend/shell.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "core/error_reporter.h"
#include "core/game_clock.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/sound_manager.h"
#include "frontend/h2h_link.h"
#include "gamesound/sound_entries.h"
#include "net/host_message.h"
#include "platform/base/files.h"
#include "screen/fade_palette.h"

namespace {
CMainFrame* g_pMainFrame = nullptr;
}  // namespace

// ---- Globals ----

CSRDoc* g_pCurrentDoc = nullptr;
// The spare bytes leave room for the terminating zero, which lands at index kHostInputSize when
// the buffer is completely full.
char g_HostInput[kHostInputSize + 4] = {};
char* g_HostInputPtr = g_HostInput;
int32_t g_HostInputLength = 0;
int32_t g_DisconnectPending = 0;
// WriteDisconnectLog turns this into words: 1 is a plain disconnect, 2 a lost connection, 3 a
// fatal error and 4 a timeout. It starts at 1, so a plain close need not set it. A normal exit
// passes 0 directly.
int32_t g_DisconnectReason = 1;
// Its meaning depends on the reason. With reason 1 the log reads 0 as online, 1 as connecting and
// 2 as loitering.
int32_t g_DisconnectDetail = 0;
int32_t g_LastHostTextTick = 0;
int32_t g_LastSentTick = 0;
int32_t g_FlightEndedByHost = 0;

int32_t CurrentGameTick() { return static_cast<int32_t>(g_gameTick); }

CMainFrame* GetMainFrame() { return g_pMainFrame; }

// ---- Documents ----

CSRDoc::CSRDoc() { g_pCurrentDoc = this; }

bool CSRDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    // The old frame is closed only after the base class has succeeded; otherwise it stays
    // remembered for a later switch.
    if (CMainFrame* frame = GetMainFrame()) frame->CloseOldFrame();
    return true;
}

// Drains the frame's queues in order of arrival. Without a main frame there is nothing to drain.
void CSRDoc::Heartbeat() {
    CMainFrame* frame = GetMainFrame();
    if (!frame) return;
    auto& queue = frame->HostTextQueue();
    while (!queue.empty()) {
        const std::string& text = queue.front();
        // An entry is taken whole or not at all. One that does not fit stays at the front and ends
        // the loop, so text is neither split nor reordered. OnHostText accepts no text longer than
        // kHostInputSize, so any entry fits once the buffer has been emptied.
        if (g_HostInputLength + static_cast<int32_t>(text.size()) > kHostInputSize) break;
        std::memcpy(g_HostInput + g_HostInputLength, text.data(), text.size());
        g_HostInputLength += static_cast<int32_t>(text.size());
        g_HostInput[g_HostInputLength] = 0;
        queue.pop_front();
    }
    auto& voice = frame->VoiceQueue();
    while (!voice.empty()) {
        // The contents are moved out before the pop, which destroys the queue's own element.
        VoiceRecord* record = new VoiceRecord(std::move(voice.front()));
        voice.pop_front();
        // The sound manager plays the record and frees it.
        GetSound().ReceiveVoicePacket(record);
    }
}

void ExitProgramFromFrontEnd() {
    // The link goes down before the log is written. The log entry is made only when the host state
    // is not 0, and its reason 0 leaves out the buffer and tick figures.
    if (CMainFrame* frame = GetMainFrame()) frame->ShutdownLink();
    if (g_System.GetHostState() != 0) WriteDisconnectLog(0, 0);
    g_pCurrentDoc = nullptr;
    g_System.ExitProgram();
}

void LeaveToDocument(int kind) {
    g_System.SetNextDocument(kind);
    g_pCurrentDoc = nullptr;
    // Posted rather than sent, so the switch runs from the message loop after the caller has
    // returned. With g_pCurrentDoc already cleared, the WM_ENTERIDLE handler runs no heartbeat in
    // between.
    if (CMainFrame* frame = GetMainFrame()) frame->PostMessage(kMsgSwitchDocument, 0, 0);
}

// Centres the frame in the parent's client area. Kinds from kDocOpening to kDocOnline take the
// user's screen size, the others the whole client area. A 640 by 480 frame in a 1280 by 1024
// client starts at 320, 272 and ends at 960, 752.
RECT CChildFrame::FrameRect(CWnd* parent) const {
    RECT client{};
    if (parent) parent->GetClientRect(&client);
    const int sw = client.right - client.left, sh = client.bottom - client.top;
    int w = sw, h = sh;
    if (m_kind >= kDocOpening && m_kind <= kDocOnline) g_User.GetScreenSize(&w, &h);
    const int left = sw / 2 - w / 2, top = sh / 2 - h / 2;
    return RECT{left, top, left + w, top + h};
}

// Tries the directory for this kind first, then the CD directory if the CD is enabled. The caller
// owns the returned file. When the first directory has the file, *notFound keeps the value the
// caller gave it; it becomes 1 when that attempt fails and goes back to 0 if the CD copy opens.
std::FILE* FOpenDataFile(int kind, const std::string& fileName, const char* mode, int* notFound) {
    int ignored = 0;
    if (!notFound) notFound = &ignored;
    const std::string dir = g_System.GetDir(kind);
    if (!dir.empty()) {
        if (std::FILE* f = std::fopen(platform::ToHostPath(dir + "\\" + fileName).c_str(), mode)) return f;
    }
    *notFound = 1;
    if (g_System.IsCdEnabled()) {
        const std::string cd = g_System.GetCdDir(kind);
        if (!cd.empty()) {
            if (std::FILE* f = std::fopen(platform::ToHostPath(cd + "\\" + fileName).c_str(), mode)) {
                *notFound = 0;
                return f;
            }
        }
    }
    return nullptr;
}

// ---- Lag statistics ----

LagStats ComputeLagStats(const int32_t v[22]) {
    // Entries 0 to 20 are counts for steps of 100, and entry 21 is the sum from which the mean is
    // taken. With v[2] = 3, v[4] = 1 and v[21] = 900 there are 4 samples, the mean is 225, the
    // lowest 200 and the highest 500, the upper edge of step 4. With no samples, lowest and
    // highest are 0 and the mean is v[21] itself.
    LagStats s;
    int32_t lowest = -1, highest = -1;
    for (int i = 0; i < 21; ++i) {
        s.samples += v[i];
        if (v[i] > 0) {
            if (lowest < 0) lowest = i;
            highest = i;
        }
    }
    s.mean = s.samples > 0 ? v[21] / s.samples : v[21];
    s.lowest = lowest < 0 ? 0 : lowest * 100;
    s.highest = (highest + 1) * 100;
    return s;
}

// Averages the weights, each counted as often as its step has samples. Counts 3 and 1 with weights
// 100 and 300 give 600 / 4 = 150. The sums are 64-bit so the products cannot overflow, and an
// empty histogram gives 0. Entry 21 is not used.
int32_t WeightedLagMean(const int32_t v[22], const int16_t weights[21]) {
    int64_t sum = 0, count = 0;
    for (int i = 0; i < 21; ++i) {
        sum += static_cast<int64_t>(v[i]) * weights[i];
        count += v[i];
    }
    return count > 0 ? static_cast<int32_t>(sum / count) : 0;
}

// ---- Main frame ----

CMainFrame::CMainFrame() {
    g_HostInput[0] = 0;
    g_HostInputPtr = g_HostInput;
    g_HostInputLength = 0;
    g_DisconnectPending = 0;
    // Handlers are bound here, before Create attaches the link's sink, so the first link callback
    // already finds its handler.
    BindMessage(kMsgSwitchDocument, &CMainFrame::OnSwitchDocument);
    BindMessage(kMsgHostText, &CMainFrame::OnHostText);
    BindMessage(kMsgVoiceData, &CMainFrame::OnVoiceData);
    BindMessage(kMsgVoiceCapture, &CMainFrame::OnVoiceCapture);
    BindMessage(kMsgCommMessage, &CMainFrame::OnCommMessage);
    BindMessage(kMsgConnectionClosed, &CMainFrame::OnConnectionClosed);
    BindMessage(kMsgConnectionLost, &CMainFrame::OnConnectionLost);
    BindMessage(kMsgCommFatal, &CMainFrame::OnCommFatal);
    BindMessage(2039, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(kMsgSendLagReport, &CMainFrame::OnSendLagReport);
    BindMessage(kMsgReceiveLagReport, &CMainFrame::OnReceiveLagReport);
    BindMessage(2124, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(kMsgLaunchError, &CMainFrame::OnLaunchError);
    BindMessage(2126, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    // Message 953 reaches the view under the number kMsgViewNotify, with both parameters
    // unchanged.
    BindMessage(953, [](WPARAM w, LPARAM l) -> LRESULT {
        if (CWnd* view = static_cast<CWnd*>(g_System.GetView())) view->SendMessage(kMsgViewNotify, w, l);
        return 0;
    });
    BindMessage(kMsgViewNotify, [](WPARAM w, LPARAM l) -> LRESULT {
        if (CWnd* view = static_cast<CWnd*>(g_System.GetView())) view->SendMessage(kMsgViewNotify, w, l);
        return 0;
    });
    // Menus and modal dialogs keep the game running: the heartbeat runs while they wait.
    BindMessage(WM_ENTERIDLE, [](WPARAM, LPARAM) -> LRESULT {
        if (g_pCurrentDoc) g_pCurrentDoc->Heartbeat();
        return 0;
    });
    BindMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        DestroyWindow();
        PostQuitMessage(0);
        return 0;
    });
    // Set last, so GetMainFrame returns this frame only once its handlers are in place.
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame() {
    // The sink is detached first, so the link, destroyed later as a member, cannot call into a
    // frame that is already gone. The global pointer is cleared only if it still names this frame.
    if (m_link) m_link->SetSink(nullptr);
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

bool CMainFrame::Create(const std::string& title, std::unique_ptr<net::HostLink> link) {
    int w = 0, h = 0;
    g_System.GetScreenSize(&w, &h);
    if (w <= 0 || h <= 0) g_User.GetScreenSize(&w, &h);
    if (!CreateWnd(nullptr, title, RECT{0, 0, w, h}, true)) return false;
    // The link is attached only after the window exists, because its callbacks arrive through
    // SendMessage. A null link is allowed, and the users of m_link test for it.
    m_link = std::move(link);
    if (m_link) m_link->SetSink(this);
    FitToScreen();
    return true;
}

void CMainFrame::FitToScreen() {
    int w = 0, h = 0;
    g_System.GetScreenSize(&w, &h);
    if (w <= 0 || h <= 0) g_User.GetScreenSize(&w, &h);
    RECT r = m_rect;
    // Only the size is corrected; the top left corner stays where it is. A window that already has
    // the right size is not moved.
    if (r.right - r.left != w || r.bottom - r.top != h) MoveWindow(RECT{r.left, r.top, r.left + w, r.top + h}, true);
    ShowWindow(SW_SHOW);
}

void CMainFrame::CloseOldFrame() {
    CFrameWnd* old = m_pOldFrame;
    // Cleared before the document is closed, so a nested call finds no frame to close a second
    // time.
    m_pOldFrame = nullptr;
    if (!old) return;
    if (CDocument* doc = old->GetActiveDocument()) doc->OnCloseDocument();
}

// Opens the document kind that GetRunMode now names. The old frame is hidden but kept, since the
// document that owns it is closed only when the new one gets through CSRDoc::OnNewDocument.
LRESULT CMainFrame::OnSwitchDocument(WPARAM, LPARAM) {
    extern CDocTemplate* GetDocumentTemplate(int kind);
    const int kind = g_System.GetRunMode();
    // The frame of the document that just left: hidden now, closed by the next document.
    if (CDocument* doc = g_System.GetDocument()) {
        if (CFrameWnd* f = doc->GetFrame()) {
            m_pOldFrame = f;
            f->ShowWindow(SW_HIDE);
        }
    }
    FitToScreen();
    // Other kinds open nothing. The check also bounds kind before it is used to index the trace
    // texts below.
    if (kind < kDocOpening || kind > kDocFlight) return 1;
    g_Palette.Realize(1, 1);
    // Sound is set up for the new kind before its document opens: shut down for the opening,
    // Init(1) for the offline and online kinds, Init(0) for the rest.
    switch (kind) {
        case kDocOpening: GetSound().Shutdown(); break;
        case kDocOffline: case kDocOnline: GetSound().Init(1); break;
        default: GetSound().Init(0); break;
    }
    CDocTemplate* tmpl = GetDocumentTemplate(kind);
    CDocument* doc = tmpl ? tmpl->OpenDocumentFile(this, true) : nullptr;
    // A document that could not open but asked for another (a film that cannot be played
    // goes back to the front end) is no failure of the program.
    if (!doc && g_System.GetRunMode() != kind) return 1;
    if (!doc) {
        static const char* const kTraces[] = {"Failed to create new Open document!",
                                              "Failed to create new Config document!",
                                              "Failed to create new conference document!",
                                              "Failed to create new Film document!",
                                              "Failed to create new flying document!"};
        std::fprintf(stderr, "%s\n", kTraces[kind - 1]);
        g_pCurrentDoc = nullptr;
        g_Palette.RestoreStaticColors();
        g_ErrorReporter.FatalError(5409);
    }
    // A document that opened without closing the old frame (its OnNewDocument did not
    // run the base) leaves it for the next switch.
    return 1;
}

void CMainFrame::SetLink(std::unique_ptr<net::HostLink> link) {
    // The old link is shut down before the new one is stored, so the frame is never fed by two
    // links. Passing null just removes the link.
    ShutdownLink();
    m_link = std::move(link);
    if (m_link) m_link->SetSink(this);
}

void CMainFrame::ShutdownLink() {
    if (m_link) {
        // Callbacks made during Shutdown still reach the frame, because the sink is detached only
        // afterwards. The link is destroyed last.
        m_link->Shutdown();
        m_link->SetSink(nullptr);
        m_link.reset();
    }
}

void CMainFrame::PollLink() {
    if (m_link) m_link->Poll();
}

void CMainFrame::OnLinkText(std::string_view text) {
    // SendMessage returns after the handler has run, and OnHostText copies the text, so the
    // pointer need only last for this call. Posting would leave it dangling.
    SendMessage(kMsgHostText, text.size(), reinterpret_cast<LPARAM>(text.data()));
}
void CMainFrame::OnLinkClosed() { SendMessage(kMsgConnectionClosed); }
void CMainFrame::OnLinkLost(int code) { SendMessage(kMsgConnectionLost, static_cast<WPARAM>(code)); }
void CMainFrame::OnLinkFatal(int code, const std::string& text) {
    SendMessage(kMsgCommFatal, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(text.c_str()));
}

LRESULT CMainFrame::OnHostText(WPARAM length, LPARAM lp) {
    const char* text = reinterpret_cast<const char*>(lp);
    const int state = g_System.GetHostState();
    // Text is dropped in host states 2 and -3, when it could never fit the input buffer, or when
    // it has a length but no pointer.
    if (state == 2 || state == -3 || length > static_cast<WPARAM>(kHostInputSize) || (!text && length)) return 1;
    std::string_view t(text ? text : "", length);
    if (g_System.GetRunMode() == kDocFlight) g_LastHostTextTick = CurrentGameTick();
    // The host's ping (9,6) with sequence character "!": answered at once.
    if (t.size() >= 4 && t[0] == 27 && t[1] == '!' && t[2] == 'P' && t[3] == '\'') {
        CHostMessage reply;
        reply.Begin(0);
        reply.PutByte(31);
        reply.PutByte(6);
        if (g_System.IsConnected()) {
            // When connected, the reply goes out as a host message; in state 3 the finished text
            // is sent directly.
            SendHostMessage(reply);
        } else if (state == 3) {
            SendNetworkText(reply.Finish());
        }
        // Nine characters are the ping alone, so it ends here. Longer text carries more behind the
        // ping and goes on whole, ping included.
        if (t.size() == 9) return 1;
    }
    // In state 3 pings are answered, but nothing is kept for the document.
    if (state == 3) return 1;
    // Text goes straight to the buffer only while the queue is empty; otherwise it would overtake
    // older text still waiting there.
    if (m_hostQueue.empty() && g_HostInputLength + static_cast<int32_t>(t.size()) < kHostInputSize) {
        std::memcpy(g_HostInput + g_HostInputLength, t.data(), t.size());
        g_HostInputLength += static_cast<int32_t>(t.size());
        g_HostInput[g_HostInputLength] = 0;
    } else {
        m_hostQueue.emplace_back(t);
    }
    return 1;
}

LRESULT CMainFrame::OnVoiceData(WPARAM, LPARAM lp) {
    const auto* record = reinterpret_cast<const VoiceRecord*>(lp);
    if (!record || g_User.GetSpeechMode() == 0) return 1;
    // The record is copied, so the sender may release its own when the message returns. With
    // speech mode 0 voice is dropped.
    m_voiceQueue.push_back(*record);
    return 1;
}

LRESULT CMainFrame::OnVoiceCapture(WPARAM device, LPARAM buffer) {
    SRS_VoiceData(static_cast<intptr_t>(device), reinterpret_cast<QELT_CaptureBuffer*>(buffer));
    return 1;
}

LRESULT CMainFrame::OnCommMessage(WPARAM length, LPARAM lp) {
    if (length == 0 || lp == 0) return 1;
    const std::string text(reinterpret_cast<const char*>(lp), length);
    g_ErrorReporter.SetDialogStyle(120);
    g_ErrorReporter.ReportErrorMessage("WM_CEMESSAGE: " + text);
    return 1;
}

// The host state decides what a close means. State -1 becomes -2 with detail 1, state 3 stays with
// detail 2, and state 1 becomes -3 with the detail left as it was. Other states record nothing, so
// a second close after the move to -2 or -3 has no effect.
LRESULT CMainFrame::OnConnectionClosed(WPARAM, LPARAM) {
    switch (g_System.GetHostState()) {
        case -1:
            g_System.SetHostState(-2);
            g_DisconnectDetail = 1;
            g_DisconnectPending = 1;
            break;
        case 3:
            g_DisconnectDetail = 2;
            g_DisconnectPending = 1;
            break;
        case 1:
            g_System.SetHostState(-3);
            g_DisconnectPending = 1;
            break;
        default:
            break;
    }
    return 1;
}

LRESULT CMainFrame::OnConnectionLost(WPARAM w, LPARAM l) {
    // Only the reason differs from a plain close; the state change is shared.
    g_DisconnectReason = 2;
    return OnConnectionClosed(w, l);
}

LRESULT CMainFrame::OnCommFatal(WPARAM code, LPARAM lp) {
    const char* text = reinterpret_cast<const char*>(lp);
    g_DisconnectReason = 3;
    g_DisconnectDetail = static_cast<int32_t>(code);
    // Cleared before any error is reported, so the WM_ENTERIDLE handler runs no heartbeat while a
    // dialog waits.
    g_pCurrentDoc = nullptr;
    g_ErrorReporter.SetDialogStyle(120);
    switch (code) {
        case 101: g_ErrorReporter.ReportError(5391); break;
        case 102: g_ErrorReporter.ReportError(5402); break;
        case 201: g_ErrorReporter.ReportError(5406); break;
        case 202: g_ErrorReporter.ReportError(5403); break;
        case 203: g_ErrorReporter.ReportError(5404); break;
        case 205: {
            std::string msg = LoadString(5405);
            if (text) msg += std::string(" ") + text;
            g_ErrorReporter.ReportErrorMessage(msg);
            break;
        }
        default:
            // A code without its own message is reported only if the link supplied a text.
            if (text) g_ErrorReporter.ReportErrorMessage(std::string("WM_CEFATAL: ") + text);
            break;
    }
    return OnConnectionClosed(0, 0);
}

LRESULT CMainFrame::OnLaunchError(WPARAM code, LPARAM) {
    // Codes run from 1 to 8 and index the table directly, so entry 0 is a filler. Other codes are
    // ignored.
    static const int kIds[9] = {0, 5338, 5339, 5340, 5341, 5342, 5343, 5344, 5457};
    if (code >= 1 && code <= 8) g_ErrorReporter.ReportError(kIds[code]);
    return 1;
}

void CMainFrame::CheckDisconnect() {
    // A flight ended by the host counts as a timeout, reason 4, but only while still connected.
    // Clearing the flag makes this happen once.
    if (g_FlightEndedByHost && g_System.IsConnected()) {
        g_FlightEndedByHost = 0;
        g_DisconnectPending = 1;
        g_System.SetHostState(-3);
        g_DisconnectReason = 4;
    }
    if (!g_DisconnectPending) return;
    // The log must come before FatalError, as it records the buffer and queue as they stand at the
    // disconnect.
    WriteDisconnectLog(g_DisconnectReason, g_DisconnectDetail);
    g_pCurrentDoc = nullptr;
    g_ErrorReporter.SetDialogStyle(300);
    g_ErrorReporter.FatalError(5279);
}

void CMainFrame::CheckSpeechTimeout() {
    const int mode = g_System.GetRunMode();
    if (mode != kDocFlight && mode != kDocFilm) return;
    // The value is the tick at which speech began, with 0 meaning none. Speech still active more
    // than 600 ticks later is stopped.
    const int32_t started = GetSound().IsSpeechActive();
    if (started != 0 && CurrentGameTick() - started > 600) GetSound().StopVoiceOutput();
}

// Copies exactly 55 words, so the caller must supply that many.
void CMainFrame::SetLagLimits(const int16_t words[55]) { std::copy(words, words + 55, m_lag.words); }

// Fills both histograms with set 0 less set 2, entry by entry, including the sum in entry 21. The
// result tells whether set 1 of the receive side has any samples; the arrays are filled either
// way. Without a link, a default set is used.
bool CMainFrame::ReadTimeVals(int32_t send[22], int32_t receive[22]) const {
    static const net::LinkTimeVals kNone;
    const net::LinkTimeVals& t = m_link ? m_link->GetTimeVals() : kNone;
    for (int i = 0; i < 22; ++i) {
        send[i] = t.send[0][i] - t.send[2][i];
        receive[i] = t.receive[0][i] - t.receive[2][i];
    }
    for (int i = 0; i < 21; ++i)
        if (t.receive[1][i] != 0) return true;
    return false;
}

LagStats CMainFrame::GetSendLagStats() const {
    int32_t s[22], r[22];
    ReadTimeVals(s, r);
    return ComputeLagStats(s);
}

LagStats CMainFrame::GetReceiveLagStats() const {
    int32_t s[22], r[22];
    ReadTimeVals(s, r);
    return ComputeLagStats(r);
}

LRESULT CMainFrame::OnSendLagReport(WPARAM, LPARAM value) { return LagReport(value, true); }
LRESULT CMainFrame::OnReceiveLagReport(WPARAM, LPARAM value) { return LagReport(value, false); }

// The low 16 bits of value are the figure to report and the high 16 bits a second figure checked
// against a limit: 0x000300C8 gives 200 and 3. Receive reports use the send subtypes plus 10.
LRESULT CMainFrame::LagReport(LPARAM value, bool send) {
    const int base = send ? 0 : 10;
    const int32_t low = static_cast<int32_t>(value & 0xFFFF);
    const int32_t high = static_cast<int32_t>((value >> 16) & 0xFFFF);
    const int16_t flags = m_lag.Flags();
    auto report = [](int subtype, int32_t v) {
        CHostMessage m;
        m.Begin(0);
        m.PutMessageId(CHostMsgId(9, 11));
        m.PutByte(subtype);
        m.PutInt5(v);
        SendHostMessage(m);
    };
    // This report depends on flag 1 alone and goes out in every run mode; the limits further down
    // apply only in flight.
    if (flags & 1) report(base, low);
    int32_t sv[22], rv[22];
    const bool have = ReadTimeVals(sv, rv);
    if (g_System.GetRunMode() != kDocFlight) return 1;
    const int32_t* hist = send ? sv : rv;
    // Send limits are words 0, 1, 4, 5, 8 and 9 with weights in 10 to 30; receive limits are words
    // 2, 3, 6, 7, 31 and 32 with weights in 33 to 53. A limit of 0 switches its test off.
    const int16_t single = send ? m_lag.words[0] : m_lag.words[2];
    const int16_t countdown = send ? m_lag.words[1] : m_lag.words[3];
    const int16_t meanWarn = send ? m_lag.words[4] : m_lag.words[6];
    const int16_t meanEnd = send ? m_lag.words[5] : m_lag.words[7];
    const int16_t wWarn = send ? m_lag.words[8] : m_lag.words[31];
    const int16_t wEnd = send ? m_lag.words[9] : m_lag.words[32];
    const int16_t* weights = send ? &m_lag.words[10] : &m_lag.words[33];
    if (single != 0 && high >= single) {
        if (flags & 2) report(base + 1, high);
        if (m_flight) m_flight->StartExitCountdown(countdown, 181);
    }
    // The end limit is tested first, so a value past both limits counts only as an end. With warn
    // 300 and end 500 on the send mean, 550 reports subtype 3 and 350 reports subtype 2; on the
    // receive side these are 13 and 12. Reports need flag 2, but the calls on m_flight are made
    // without it.
    auto check = [&](int32_t v, int16_t warn, int16_t end, int warnCode, int endCode) {
        if (end != 0 && v >= end) {
            if (flags & 2) report(base + endCode, v);
            if (m_flight) {
                if (m_flight->ExitPending()) m_flight->EndAircraftFlight(15);
                else m_flight->FinishExitCountdown();
            }
        } else if (warn != 0 && v >= warn) {
            if (flags & 2) report(base + warnCode, v);
            if (high == 1 && m_flight) m_flight->FinishExitCountdown();
        }
    };
    if ((meanWarn != 0 || meanEnd != 0) && have) {
        int32_t count = 0;
        for (int i = 0; i < 21; ++i) count += hist[i];
        // No samples count as a mean of 0 here, whereas ComputeLagStats returns entry 21 in that
        // case.
        check(count > 0 ? hist[21] / count : 0, meanWarn, meanEnd, 2, 3);
    }
    if ((wWarn != 0 || wEnd != 0) && have) check(WeightedLagMean(hist, weights), wWarn, wEnd, 4, 5);
    return 1;
}

bool SendNetworkText(std::string_view text) {
    // The tick is noted before the state is tested, so in flight it marks the last attempt to
    // send, even one that is refused.
    if (g_System.GetRunMode() == kDocFlight) g_LastSentTick = CurrentGameTick();
    const int state = g_System.GetHostState();
    if (state != -1 && state != 1 && state != 3) return false;
    // An open head to head link takes precedence, and the host link is then not used.
    if (g_H2HLink.IsOpen()) return g_H2HLink.SendText(text);  // head to head: to the peer
    CMainFrame* frame = GetMainFrame();
    if (!frame || !frame->GetLink()) return false;
    return frame->GetLink()->SendText(text);
}

void WriteDisconnectLog(int reason, int detail) {
    // Entries are appended in binary mode, so the line ends are written exactly as given. If the
    // file cannot be opened, the failure goes to stderr and the caller carries on.
    std::FILE* f = std::fopen("discon.log", "ab");
    if (!f) {
        std::fprintf(stderr, "Unable to open discon.log\n");
        return;
    }
    // Brings the game clock up to date so that the tick logged below is the current one.
    UpdateGameClock();
    const int32_t tick = CurrentGameTick();
    std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    // The month counts from 0 and the year from 1900, hence the adjustments: 1997 prints as 97 and
    // 2005 as 5.
    std::fprintf(f, "0Disconnected on %d/%d/%d at %02d:%02d:%02d\r\n", lt.tm_mon + 1, lt.tm_mday, lt.tm_year % 100,
                 lt.tm_hour, lt.tm_min, lt.tm_sec);
    std::string why;
    switch (reason) {
        case 0: why = "Normal Shutdown"; break;
        case 1:
            why = "Disconnect";
            if (detail == 0) why += ", Online";
            else if (detail == 1) why += ", Connecting";
            else if (detail == 2) why += ", Loitering";
            break;
        case 2: why = "Lost connect " + std::to_string(detail); break;
        case 3: why = "Fatal " + std::to_string(detail); break;
        case 4: why = "Timeout"; break;
        default: why = "unknown"; break;
    }
    std::fprintf(f, "0Reason = %s", why.c_str());
    if (g_System.GetRunMode() == kDocFlight) {
        // The flight's frame figures belong to the flight document, which is not part of
        // the program yet: only the line itself is written.
        std::fprintf(f, ", In Flight\r\n");
    } else {
        std::fprintf(f, ", Not in Flight\r\n");
    }
    // A normal shutdown leaves out the buffer, queue and tick figures.
    if (reason != 0) {
        std::fprintf(f, "0Input buffer %d bytes\r\n", g_HostInputLength);
        CMainFrame* frame = GetMainFrame();
        if (!frame || frame->HostTextQueue().empty()) {
            std::fprintf(f, "0Input overflow queue empty\r\n");
        } else {
            auto& q = frame->HostTextQueue();
            size_t bytes = 0;
            for (const std::string& t : q) bytes += t.size();
            std::fprintf(f, "0Input overflow queue %d entries %d byte\r\n", static_cast<int>(q.size()),
                         static_cast<int>(bytes));
            // Logging also discards the waiting text once it has been counted, so no later
            // heartbeat can deliver it.
            q.clear();
        }
        std::fprintf(f, "2%8d Current Tick\r\n", tick);
        std::fprintf(f, "2Last packet received in flight %d\r\n", g_LastHostTextTick);
        std::fprintf(f, "2Last packet sent in flight %d\r\n", g_LastSentTick);
    }
    std::fprintf(f, "0Logging Version 9/10/97\r\n\r\n");
    std::fclose(f);
}
