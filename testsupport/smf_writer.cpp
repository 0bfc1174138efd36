/*
 * Builds a one-track MIDI file in memory: events are put in time order, coded after a tempo event,
 * and wrapped in header and track chunks. The track is built first because its chunk states its
 * byte length ahead of the data.
 */
#include "testsupport/smf_writer.h"

#include <algorithm>

namespace quelto {

namespace {

void PutVlq(std::string& out, uint32_t value) {
    uint8_t bytes[5];
    int n = 0;
    bytes[n++] = static_cast<uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) {
        // The lowest seven bits are stored first and written last: 480 gives 0x60 then 0x83, so
        // the output is 0x83 0x60.
        bytes[n++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
    }
    while (n > 0) {
        out.push_back(static_cast<char>(bytes[--n]));
    }
}

void PutBe(std::string& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

bool IsNoteOff(const SmfEvent& e) {
    return (e.status & 0xF0) == 0x80 || ((e.status & 0xF0) == 0x90 && e.data2 == 0);
}

}  // namespace

std::string WriteSmf(uint16_t ticksPerQuarter, uint32_t microsecondsPerQuarter, std::vector<SmfEvent> events,
                     uint32_t endTick) {
    std::stable_sort(events.begin(), events.end(), [](const SmfEvent& a, const SmfEvent& b) {
        if (a.tick != b.tick) {
            return a.tick < b.tick;
        }
        // At equal ticks note-offs go first, so a note restarting there is not cut off; other ties
        // keep the caller's order.
        return IsNoteOff(a) && !IsNoteOff(b);
    });
    std::string track;
    PutVlq(track, 0);
    track += "\xFF\x51\x03";
    PutBe(track, microsecondsPerQuarter, 3);
    uint32_t at = 0;
    for (const SmfEvent& e : events) {
        PutVlq(track, e.tick - at);
        at = e.tick;
        track.push_back(static_cast<char>(e.status));
        track.push_back(static_cast<char>(e.data1 & 0x7F));
        const int kind = e.status & 0xF0;
        // Program change and channel pressure carry one data byte.
        if (kind != 0xC0 && kind != 0xD0) {
            track.push_back(static_cast<char>(e.data2 & 0x7F));
        }
    }
    // An endTick before the last event gives 0 instead of a wrapped delta.
    PutVlq(track, endTick > at ? endTick - at : 0);
    // The explicit length keeps the final zero byte.
    track += std::string("\xFF\x2F\x00", 3);
    std::string out = "MThd";
    PutBe(out, 6, 4);
    PutBe(out, 0, 2);
    PutBe(out, 1, 2);
    PutBe(out, ticksPerQuarter, 2);
    out += "MTrk";
    PutBe(out, static_cast<uint32_t>(track.size()), 4);
    out += track;
    return out;
}

}  // namespace quelto
