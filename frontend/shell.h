// The shell of the game program: the documents and their frames, the main frame with its
// document switch and its link to the online host, the host input buffer, and the data
// file opener every part of the program uses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/pkt_stream.h"
#include "platform/net/host_link.h"
#include "platform/ui/doc_view.h"

// ---- Messages of the shell ----
inline constexpr UINT kMsgSwitchDocument = WM_USER + 100;  // 1124
inline constexpr UINT kMsgHostText = 2032;
inline constexpr UINT kMsgVoiceData = 2033;
// A filled voice capture buffer (the sound library's capture notice, posted from its thread).
inline constexpr UINT kMsgVoiceCapture = 0x3C0;
inline constexpr UINT kMsgCommMessage = 2035;
inline constexpr UINT kMsgConnectionClosed = 2036;
inline constexpr UINT kMsgConnectionLost = 2037;
inline constexpr UINT kMsgCommFatal = 2038;
inline constexpr UINT kMsgSendLagReport = 2040;
inline constexpr UINT kMsgReceiveLagReport = 2041;
inline constexpr UINT kMsgLaunchError = 2125;
inline constexpr UINT kMsgViewNotify = 1224;

// ---- Documents ----

class CSRDoc : public CDocument {
public:
    CSRDoc();
    // Closes the previous document's frame (the main frame remembered it at the switch).
    bool OnNewDocument() override;
    // The per-frame step. The base moves waiting host text into the host input buffer and
    // hands waiting voice records to the sound manager.
    virtual void Heartbeat();
};

// The document whose heartbeat runs; null while none is current.
extern CSRDoc* g_pCurrentDoc;

// Leaving a document: the next kind, no current document, the switch message posted.
void LeaveToDocument(int kind);
// The front ends' Exit: the host link shut down (a "Normal Shutdown" line in the
// disconnection log while one was up), no current document, the program ended.
void ExitProgramFromFrontEnd();

// The borderless frame of a document, centred on the main frame at the front end's screen
// size (kinds 1..3) or covering it (film and flight).
class CChildFrame : public CFrameWnd {
public:
    explicit CChildFrame(int kind) : m_kind(kind) {}
    RECT FrameRect(CWnd* parent) const override;

private:
    int m_kind;
};

// Opens a data file of a directory kind with a C file mode: the disk copy, else the
// CD-ROM copy when the CD-ROM may be searched; notFound becomes 1 when the disk copy is
// missing and stays 1 unless the CD-ROM copy opened.
std::FILE* FOpenDataFile(int kind, const std::string& fileName, const char* mode, int* notFound);

// ---- The host input buffer ----
extern char g_HostInput[kHostInputSize + 4];
extern char* g_HostInputPtr;
extern int32_t g_HostInputLength;

// ---- Link globals ----
extern int32_t g_DisconnectPending;
extern int32_t g_DisconnectReason;
extern int32_t g_DisconnectDetail;
extern int32_t g_LastHostTextTick;
extern int32_t g_LastSentTick;
// Set by the end of a flight the host asked for; checked on every idle pass.
extern int32_t g_FlightEndedByHost;

// A voice record as received: the data blocks are owned copies.
struct VoiceRecord {
    std::vector<uint8_t> data;
    std::vector<uint8_t> tail;
    uint8_t channel = 0;
    uint8_t flags = 0;
};

// The lag limits the host sets, in the order of its record.
struct LagLimits {
    int16_t words[55] = {};
    int16_t SendSingle() const { return words[0]; }
    int16_t SendCountdown() const { return words[1]; }
    int16_t ReceiveSingle() const { return words[2]; }
    int16_t ReceiveCountdown() const { return words[3]; }
    int16_t Flags() const { return words[54]; }
};

// What the lag statistics give for one histogram.
struct LagStats {
    int32_t mean = 0;
    int32_t samples = 0;
    int32_t lowest = 0;
    int32_t highest = 0;
};
// The mean, sample count and range of a histogram of 21 counts and a total.
LagStats ComputeLagStats(const int32_t values[22]);
// The weighted mean of a histogram (integer division; 0 without counts).
int32_t WeightedLagMean(const int32_t values[22], const int16_t weights[21]);

// What a flight offers the lag checks; the flight is not part of the program yet, so
// nothing is installed and the in-flight steps do nothing.
struct FlightLagHooks {
    virtual ~FlightLagHooks() = default;
    virtual void StartExitCountdown(int /*countdown*/, int /*ticks*/) {}
    virtual bool ExitPending() const { return false; }
    virtual void EndAircraftFlight(int /*reason*/) {}
    virtual void FinishExitCountdown() {}
};

class CMainFrame : public CWnd, private net::HostLinkSink {
public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the top-level window covering the screen. With a link the frame is online:
    // the link's texts and events arrive at the handlers below.
    bool Create(const std::string& title, std::unique_ptr<net::HostLink> link = nullptr);

    void FitToScreen();
    // Closes the document frame the last switch hid.
    void CloseOldFrame();
    void CheckDisconnect();
    void CheckSpeechTimeout();
    void SetLagLimits(const int16_t words[55]);
    const LagLimits& GetLagLimits() const { return m_lag; }
    // The document switch (message 1124); 1, or 0 when the document could not be made.
    LRESULT OnSwitchDocument(WPARAM, LPARAM);

    net::HostLink* GetLink() const { return m_link.get(); }
    // Takes the link the online log-in made (the frame is online from now on).
    void SetLink(std::unique_ptr<net::HostLink> link);
    void ShutdownLink();
    // Moves what the link has (called on every idle pass).
    void PollLink();

    // The message handlers of the link.
    LRESULT OnHostText(WPARAM length, LPARAM text);
    LRESULT OnVoiceData(WPARAM, LPARAM record);
    LRESULT OnVoiceCapture(WPARAM device, LPARAM buffer);
    LRESULT OnCommMessage(WPARAM length, LPARAM text);
    LRESULT OnConnectionClosed(WPARAM, LPARAM);
    LRESULT OnConnectionLost(WPARAM, LPARAM);
    LRESULT OnCommFatal(WPARAM code, LPARAM text);
    LRESULT OnSendLagReport(WPARAM, LPARAM value);
    LRESULT OnReceiveLagReport(WPARAM, LPARAM value);
    LRESULT OnLaunchError(WPARAM code, LPARAM);

    // The queues, for the document heartbeat and the log.
    std::deque<std::string>& HostTextQueue() { return m_hostQueue; }
    std::deque<VoiceRecord>& VoiceQueue() { return m_voiceQueue; }
    // The timing histograms: send and receive (set 0 minus set 2); true when set 1's
    // receive array holds a count.
    bool ReadTimeVals(int32_t send[22], int32_t receive[22]) const;
    LagStats GetSendLagStats() const;
    LagStats GetReceiveLagStats() const;

    void SetFlightLagHooks(FlightLagHooks* hooks) { m_flight = hooks; }

private:
    void OnLinkText(std::string_view text) override;
    void OnLinkClosed() override;
    void OnLinkLost(int code) override;
    void OnLinkFatal(int code, const std::string& text) override;
    LRESULT LagReport(LPARAM value, bool send);

    std::unique_ptr<net::HostLink> m_link;
    std::deque<std::string> m_hostQueue;
    std::deque<VoiceRecord> m_voiceQueue;
    LagLimits m_lag;
    CFrameWnd* m_pOldFrame = nullptr;
    FlightLagHooks* m_flight = nullptr;
};

// The program's main frame (null before it exists).
CMainFrame* GetMainFrame();

// The one send path of text to the host (or the head-to-head peer). Sends in host states
// -1, 1 and 3 through the main frame's link; false when nothing was sent.
bool SendNetworkText(std::string_view text);

// Appends a disconnection report to "discon.log" in the working directory.
void WriteDisconnectLog(int reason, int detail);
// The game tick the link's records keep (the simulation's "now").
int32_t CurrentGameTick();
