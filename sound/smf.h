// Standard MIDI File reading: every channel event and tempo change of every track, merged in
// time order, with its time in microseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quelto {

struct MidiEvent {
    double timeUs = 0;
    uint8_t status = 0;  // channel message status byte (0x80..0xEF)
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiSong {
    std::vector<MidiEvent> events;
    double lengthUs = 0;  // the time of the last event or end of track
};

// Reads an SMF (format 0 or 1; format 2 tracks are read one after another in time). Every
// length is checked against the data; false with *error set on a broken file.
bool ReadSmf(const uint8_t* data, std::size_t size, MidiSong* song, std::string* error);

}  // namespace quelto
