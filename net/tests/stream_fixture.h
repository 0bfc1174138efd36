// Shared set-up of the in-flight stream tests: a fresh codec, stream and slot table, a
// recorder installed as the flight's effects, and builders of coded fields.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/game_clock.h"
#include "core/host_number.h"
#include "net/flight_effects.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"
#include "sim/model/player_slots.h"
#include "testsupport/flight_effects_recorder.h"

namespace streamtest {

// One value character.
inline std::string B(int v) { return std::string(1, static_cast<char>(v + kHostCodeBase)); }
// A number of the size code (2..5 digits).
inline std::string N(int sizeCode, uint32_t v) {
    char digits[5];
    const int n = HostEncodeNumber(digits, sizeCode, v);
    return std::string(digits, static_cast<size_t>(n));
}
// A short string.
inline std::string S(const std::string& text) { return B(static_cast<int>(text.size())) + text; }

// What a writer puts on a line, captured from a scratch buffer.
inline std::string Written(const std::function<void()>& write) {
    static char scratch[kPktLineSize];
    const PktWriteCursor saved = g_PktWriteCursor;
    PktSetWriteBuffer(scratch, kPktLineSize);
    write();
    std::string out(scratch, static_cast<size_t>(g_PktWriteCursor.pos));
    g_PktWriteCursor = saved;
    return out;
}

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        PktReset();
        PktResetStream();
        g_PktStart = PktStartParameters{};
        PktResetReceiver();
        ResetFlightGlobals();
        ResetPlayerSlots();
        g_PlayerSlotCount = kOfflinePlayerSlots;
        g_offlineSim = 0;
        g_filmPlayback = 0;
        g_headToHead = 0;
        g_gameTick = 1000;
        g_PktStream.lastHeaderTick = g_gameTick;
        fx.names[7] = "Bob";
        SetFlightEffects(&fx);
        SetVisibilityScale(0x20000);
        fx.calls.clear();
        PktBeginFrame();
    }
    void TearDown() override {
        SetFlightEffects(nullptr);
        PktReset();
        PktResetStream();
        ResetPlayerSlots();
        g_headToHead = 0;
        g_offlineSim = 1;
    }

    // Dispatches kind records in mode 2 (one sequence character, no header).
    void Kinds(const std::string& records) {
        PktSetMode(2);
        Line("!" + records);
    }
    // Dispatches a whole line in the current mode.
    void Line(const std::string& line) {
        line_ = line;
        replyStart_ = g_PktWriteCursor.pos;
        PktSetReadLine(line_.data(), static_cast<int32_t>(line_.size()));
        PktDispatchLine();
    }
    // A mode-0/1 header: sequence a, acknowledgement b, host time 2 * t.
    static std::string Header(int a, int b, uint32_t t) { return B(a) + B(b) + N(1, t); }

    // What the last dispatched line wrote into the outgoing line.
    std::string Replies() const {
        if (g_PktWriteCursor.pos <= replyStart_) return {};
        return std::string(g_PktWriteCursor.buffer + replyStart_,
                           static_cast<size_t>(g_PktWriteCursor.pos - replyStart_));
    }
    int BadPackets() const { return fx.CountOf("message 0 BAD PACKET"); }

    RecordingFlightEffects fx;
    std::string line_;
    int32_t replyStart_ = 0;
};

}  // namespace streamtest
