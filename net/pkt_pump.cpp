// The flight receive pump, the line receiver it feeds, and the flight set-up calls of the
// offline rooms.
#include <cstring>

#include "core/game_clock.h"
#include "net/flight_effects.h"
#include "net/host_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"

PktReceiverStats g_PktReceiverStats;
PktLineTakenHook g_PktLineTaken = nullptr;

namespace {
char g_receiveLine[kPktLineSize];
int32_t g_receiveLength = 0;
}  // namespace

int32_t FillHostInput(HostInputBuffer& buffer, FlightLineSource& source) {
    if (buffer.count < 0 || buffer.count > kHostInputSize) buffer.count = 0;
    // The text array is one longer than kHostInputSize, so a full buffer still has a place for its
    // NUL. With 4090 characters queued at most 6 more are requested; with 4096 the source is not
    // read.
    const int32_t room = kHostInputSize - buffer.count;
    if (room <= 0) return 0;
    int32_t n = source.Read(buffer.text + buffer.count, room);
    if (n < 0) n = 0;
    if (n > room) n = room;
    buffer.count += n;
    buffer.text[buffer.count] = 0;
    return n;
}

int32_t DrainFlightReceiveBufferCount(HostInputBuffer& buffer, FlightByteReceiver receiver) {
    if (buffer.count < 0 || buffer.count > kHostInputSize) buffer.count = 0;
    const int16_t running = g_PktStreamActive;
    int32_t pos = 0;
    // Handling a completed line can start or stop the stream. The loop then ends and the
    // characters behind that line stay queued. If the stream is inactive from the start, the queue
    // is emptied without reaching the receiver.
    while (buffer.count != 0 && g_PktStreamActive == running) {
        const uint8_t c = static_cast<uint8_t>(buffer.text[pos++]);
        --buffer.count;
        if (g_PktStreamActive && receiver) receiver(c);
    }
    if (buffer.count > 0 && pos > 0)
        std::memmove(buffer.text, buffer.text + pos, static_cast<size_t>(buffer.count));
    buffer.text[buffer.count] = 0;
    buffer.readPos = 0;
    return buffer.count;
}

void PktResetReceiver() {
    g_receiveLength = 0;
    g_PktReceiverStats = PktReceiverStats{};
}

void ReceiveHostByte(uint8_t c) {
    if (c == 13 || c == 10) return;
    if (c != static_cast<uint8_t>(kHostEscape)) {
        // Characters that do not fit are dropped, but the line still runs to its escape, so the
        // next one starts in step.
        if (g_receiveLength < kPktLineSize - 1) g_receiveLine[g_receiveLength++] = static_cast<char>(c);
        return;
    }
    if (g_receiveLength == 0) return;
    const int32_t length = g_receiveLength;
    // Cleared before the line is handled, so the next line starts empty on each return below. The
    // characters themselves stay in place for the hook, which reads them after the dispatch.
    g_receiveLength = 0;
    if (PktVerifyLine(g_receiveLine, length)) {
        PktDispatchLine();
        if (g_PktLineTaken) g_PktLineTaken(g_receiveLine, length);
        ++g_PktReceiverStats.goodLines;
        return;
    }
    if (length <= 2) return;
    if (g_PktLink == PktLink::Online && g_PktEchoFlag) {
        // The link echoes our own line back: the host is gone.
        Effects().EndFlight(11);
        return;
    }
    if (g_PktLink != PktLink::HeadToHead) Effects().ShowMessage("CHECKSUM REJECTED", 0);
    ++g_PktReceiverStats.rejectedLines;
}

int MarkLocalFlight() {
    if (!g_offlineSim) return 0;
    g_PktStart.localFlight = true;
    return 1;
}

// Returns 0 for 'G', which leaves crewStation as it was, and 1 for any other mode, which resets
// it.
int SetFlightStartMode(char mode) {
    g_PktStart.startParametersSet = true;
    if (mode == 'G') {
        g_PktStart.startPositionCode = -2;
        return 0;
    }
    g_PktStart.startPositionCode = -1;
    g_PktStart.crewStation = 0;
    return 1;
}

