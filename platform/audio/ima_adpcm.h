// IMA ADPCM in the block layout of the Windows codec (format tag 17): each block starts with
// a 4-byte header per channel (first sample as s16, step index, a zero byte); then 4-bit
// codes, low nibble first, mono as a plain run, stereo in groups of 4 bytes per channel.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audio {

inline constexpr uint16_t kWaveFormatImaAdpcm = 17;

struct ImaAdpcmFormat {
    int rate = 0;
    int channels = 0;
    int blockAlign = 0;       // bytes per block
    int samplesPerBlock = 0;  // frames per block, the header's sample included
};

// The format the codec uses for a rate and channel count: blocks of 256 bytes per channel
// per 11025 Hz of rate (at least 256). Channels other than 1 and 2 give a zero format.
ImaAdpcmFormat ImaAdpcmFormatFor(int rate, int channels);

// The ADPCM step table's size: a valid step index is below it.
inline constexpr int kImaStepCount = 89;

// Decodes ADPCM into interleaved 16-bit frames, at most outFrames of them. A last block that
// is cut short decodes as far as its codes go. Returns false (with *framesWritten the frames
// decoded before it) when the data is not valid: a bad format or a block header whose step
// index is out of range.
bool DecodeImaAdpcm(const ImaAdpcmFormat& format, const uint8_t* data, std::size_t bytes, int16_t* out,
                    std::size_t outFrames, std::size_t* framesWritten);

// One decoder step, shared with the test encoder: the next predictor from a 4-bit code.
struct ImaChannelState {
    int32_t predictor = 0;
    int32_t index = 0;
};
int16_t ImaDecodeNibble(ImaChannelState& state, uint8_t nibble);
int ImaStepSize(int index);

}  // namespace audio
