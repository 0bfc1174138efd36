/*
 * Turns blocks of 4-bit codes into 16-bit samples. The block decoder seeds one predictor and step
 * index per channel from each block's header, then passes every code through the nibble decoder,
 * which updates that state and returns the next sample. State is rebuilt at each block, so a block
 * decodes without the ones before it. The step index must stay within the step table throughout:
 * headers are checked and later changes are clamped.
 */
#include "platform/audio/ima_adpcm.h"

#include <algorithm>

namespace audio {

namespace {

constexpr int16_t kStepTable[kImaStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Codes with a small magnitude (0 to 3) move to a finer step and large ones to a coarser step. Bit
// 3 is only the sign, so the second half repeats the first.
constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

int ImaStepSize(int index) { return kStepTable[std::clamp(index, 0, kImaStepCount - 1)]; }

// The index must already be in range, as the table is read before any clamping.
int16_t ImaDecodeNibble(ImaChannelState& state, uint8_t nibble) {
    const int32_t step = kStepTable[state.index];
    // Builds about (magnitude + 1/2) * step / 4 from shifts, each rounding down. With step 7, code
    // 7 gives 0 + 7 + 3 + 1 = 11, so a predictor of 0 becomes 11 and index 0 becomes 8, whose step
    // is 16; code 15 gives -11 instead.
    int32_t diff = step >> 3;
    if (nibble & 4) {
        diff += step;
    }
    if (nibble & 2) {
        diff += step >> 1;
    }
    if (nibble & 1) {
        diff += step >> 2;
    }
    state.predictor += (nibble & 8) ? -diff : diff;
    state.predictor = std::clamp(state.predictor, -32768, 32767);
    state.index = std::clamp(state.index + kIndexTable[nibble & 15], 0, kImaStepCount - 1);
    return static_cast<int16_t>(state.predictor);
}

ImaAdpcmFormat ImaAdpcmFormatFor(int rate, int channels) {
    ImaAdpcmFormat f;
    if (channels < 1 || channels > 2 || rate <= 0) {
        return f;
    }
    f.rate = rate;
    f.channels = channels;
    // At 22050 Hz mono this is 512 bytes, holding (512 - 4) * 2 + 1 = 1017 frames. Stereo doubles
    // the bytes and keeps the 1017. The max keeps rates below 11025 from giving a block of zero
    // bytes.
    f.blockAlign = 256 * channels * std::max(1, rate / 11025);
    f.samplesPerBlock = (f.blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
    return f;
}

bool DecodeImaAdpcm(const ImaAdpcmFormat& format, const uint8_t* data, std::size_t bytes, int16_t* out,
                    std::size_t outFrames, std::size_t* framesWritten) {
    std::size_t written = 0;
    if (framesWritten) {
        *framesWritten = 0;
    }
    const int channels = format.channels;
    if ((channels != 1 && channels != 2) || format.blockAlign <= 4 * channels || format.samplesPerBlock < 1 ||
        (data == nullptr && bytes > 0)) {
        return false;
    }
    const std::size_t header = 4u * channels;
    std::size_t offset = 0;
    // Leftover bytes too few for a header end the loop without an error.
    while (offset + header <= bytes && written < outFrames) {
        const std::size_t blockBytes = std::min<std::size_t>(format.blockAlign, bytes - offset);
        const uint8_t* block = data + offset;
        ImaChannelState state[2];
        for (int c = 0; c < channels; ++c) {
            const uint8_t* h = block + 4 * c;
            state[c].predictor = static_cast<int16_t>(static_cast<uint16_t>(h[0] | (h[1] << 8)));
            state[c].index = h[2];
            // The index comes from an unsigned byte, so only the upper bound needs checking.
            if (state[c].index >= kImaStepCount) {
                if (framesWritten) {
                    *framesWritten = written;
                }
                return false;
            }
            out[written * channels + c] = static_cast<int16_t>(state[c].predictor);
        }
        ++written;
        // Frames this block holds beyond its header, limited by its bytes and the block size.
        const std::size_t codeBytes = blockBytes - header;
        // Mono packs two frames in a byte. Stereo needs whole 8-byte groups, each holding 8
        // frames, because a partial group may lack the right channel's codes: 20 bytes give 16
        // frames.
        std::size_t frames = channels == 1 ? codeBytes * 2 : codeBytes / 8 * 8;
        frames = std::min<std::size_t>(frames, static_cast<std::size_t>(format.samplesPerBlock - 1));
        frames = std::min(frames, outFrames - written);
        const uint8_t* codes = block + header;
        for (std::size_t i = 0; i < frames; ++i) {
            for (int c = 0; c < channels; ++c) {
                uint8_t byte;
                // For example, frame 10 of the right channel is in byte 8 + 4 + 1 = 13, low
                // nibble.
                if (channels == 1) {
                    byte = codes[i / 2];
                } else {
                    // Groups of 8 bytes: 4 for the left channel's 8 codes, then 4 for the right.
                    byte = codes[(i / 8) * 8 + 4 * c + (i % 8) / 2];
                }
                const uint8_t nibble = (i % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
                out[(written + i) * channels + c] = ImaDecodeNibble(state[c], nibble);
            }
        }
        written += frames;
        // Advances by the whole block even when fewer frames were taken from it, so the next
        // header is found where blockAlign puts it.
        offset += blockBytes;
    }
    if (framesWritten) {
        *framesWritten = written;
    }
    return true;
}

}  // namespace audio
