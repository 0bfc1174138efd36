// What the host tests read of the host's output and send as the game: frames split into
// their bodies (checksum and framing checked), error reply bodies, the game's frames.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/host_codec.h"
#include "net/host_message.h"

namespace host {
namespace {

// A frame as the game sends it.
inline std::string Client(CHostMessage& m) {
    const char* text = m.Finish();
    return std::string(text, static_cast<size_t>(m.GetPosition()));
}

struct Received {
    int cls = 0, kind = 0;
    std::string body;
};

// The bodies of the host's frames (ESC, sequence, body, checksum, ESC, line feed); plain
// lines come back with cls -100.
inline std::vector<Received> Split(const std::string& out) {
    std::vector<Received> r;
    size_t at = 0;
    while (at < out.size()) {
        if (out[at] != kHostEscape) {
            const size_t nl = out.find('\n', at);
            r.push_back({-100, 0, out.substr(at, nl - at)});
            at = nl == std::string::npos ? out.size() : nl + 1;
            continue;
        }
        const size_t close = out.find(kHostEscape, at + 1);
        EXPECT_NE(close, std::string::npos);
        if (close == std::string::npos) break;
        EXPECT_EQ(out[close + 1], '\n');
        const std::string body = out.substr(at + 2, close - 3 - (at + 2));
        const uint32_t sum = HostChecksum(kHostIncomingSeed, out.data() + at + 1, close - 3 - (at + 1));
        EXPECT_EQ(HostDecodeNumber(out.data() + close - 3, 2), static_cast<int32_t>(sum));
        Received m;
        m.body = body;
        if (body[0] == '!') {
            m.cls = -1;
        } else {
            m.cls = static_cast<unsigned char>(body[0]) - 33 - 38;
            m.kind = static_cast<unsigned char>(body[1]) - 33;
        }
        r.push_back(m);
        at = close + 2;
    }
    return r;
}

inline std::string ErrorBody(int ec, int ek, int ac, int ak) {
    return std::string("!") + char(ec + 33) + char(ek + 33) + char(ac + 33) + char(ak + 33);
}

}  // namespace
}  // namespace host
