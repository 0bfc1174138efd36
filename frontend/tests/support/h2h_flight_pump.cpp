/*
 * Drains the link's waiting flight messages, sorting them by first byte into the host input buffer
 * or the voice path.
 */
#include "frontend/tests/support/h2h_flight_pump.h"

#include <cstring>
#include <string>

#include "net/host_codec.h"
#include "net/pkt_stream.h"

int PumpH2HFlight(CH2HLink& link, HostInputBuffer& buffer, const std::function<void(std::string_view)>& voice) {
    int dropped = 0;
    std::string b;
    while (link.ReceiveFlightMessage(&b)) {
        if (b[0] != kHostEscape) {
            if (voice) voice(b);
            else H2HDeliverVoice(b);
            continue;
        }
        // A count outside 0 to kHostInputSize would give a false room below, so the buffer then
        // starts again from empty.
        if (buffer.count < 0 || buffer.count > kHostInputSize) buffer.count = 0;
        const size_t room = static_cast<size_t>(kHostInputSize - buffer.count);
        if (b.size() > room) {
            ++dropped;
            continue;
        }
        std::memcpy(buffer.text + buffer.count, b.data(), b.size());
        buffer.count += static_cast<int32_t>(b.size());
        buffer.text[buffer.count] = 0;
    }
    return dropped;
}
