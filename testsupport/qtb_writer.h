// Builds QTB sound data files for tests: samples of each width and rate, streamed sounds,
// IMA ADPCM records (with our own encoder), and MIDI sequences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// Every field is written as given, so tests can build bad records too.
struct QtbSound {
    std::string name = "SND1";  // four characters
    int kind = 2;               // 1 sequence, 2 sample in memory, 3 streamed
    uint8_t priority = 100;
    uint8_t volume = 127;
    uint8_t tempo = 0;          // sequences only
    uint8_t pan = 64;           // digital only
    uint8_t rateCode = 2;       // 0 44100, 1 33075, 2 22050, 3 11025, 4 8000
    int8_t sampleType = 1;      // bit 0 16-bit, bit 1 stereo; negative = signed PCM
    std::string data;           // the stored bytes
    uint32_t decodedSize = 0;   // non-zero: a compressed ("QZ00") record
};

// The file in the form the library writes: the first data offset is 4 x N + 25.
std::string BuildQtb(const std::vector<QtbSound>& sounds);

// Little-endian 16-bit PCM bytes.
std::string Pcm16(const std::vector<int16_t>& values);
// A constant level, frames x channels values.
std::vector<int16_t> Level(int16_t value, std::size_t frames, int channels = 1);

// IMA ADPCM of interleaved frames in the codec's block layout for the rate and channels,
// the last block padded with silence.
std::string EncodeImaAdpcm(const std::vector<int16_t>& frames, int channels, int rate);

// A compressed sample record of 16-bit PCM frames (sampleType 1 or 3 by channels).
QtbSound AdpcmSound(const std::string& name, const std::vector<int16_t>& frames, int channels, uint8_t rateCode);

// A sequence record (tempo 100, no pan, rate or sample type).
QtbSound Sequence(const std::string& name, const std::string& data);

// A small format-0 MIDI file: one note on and off.
std::string TinyMidiSequence();

int RateOfCode(uint8_t rateCode);

}  // namespace testsupport
