// Standard MIDI File writing, for the music generator and the sound tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quelto {

// One channel event for the writer, at a tick.
struct SmfEvent {
    uint32_t tick = 0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// A format-0 file: the tempo, then the events in tick order (ties keep their given order;
// at one tick, note-offs go before note-ons), then the end of track at endTick or at the
// last event, whichever is later.
std::string WriteSmf(uint16_t ticksPerQuarter, uint32_t microsecondsPerQuarter, std::vector<SmfEvent> events,
                     uint32_t endTick = 0);

}  // namespace quelto
