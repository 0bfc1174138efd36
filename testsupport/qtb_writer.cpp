/*
 * Builds sound banks in memory, with the sounds and samples to fill them. Sample values go through
 * Pcm16 or EncodeImaAdpcm into the data of a QtbSound, and BuildQtb lays the sounds out behind a
 * table of offsets. Numbers are written byte by byte, low byte first, so the result does not
 * depend on the machine.
 */
#include "testsupport/qtb_writer.h"

#include "platform/audio/ima_adpcm.h"

namespace testsupport {

namespace {

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// Picks the nibble by taking away the step, its half and its quarter in turn, with bit 8 as the
// sign. With step 7 and a difference of 10, bit 4 leaves 3, half the step is 3 and sets bit 2,
// nothing is left for bit 1, and the nibble is 6.
uint8_t EncodeNibble(audio::ImaChannelState& state, int32_t sample) {
    int32_t diff = sample - state.predictor;
    uint8_t nibble = 0;
    if (diff < 0) {
        nibble = 8;
        diff = -diff;
    }
    int32_t step = audio::ImaStepSize(state.index);
    if (diff >= step) {
        nibble |= 4;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        nibble |= 2;
        diff -= step;
    }
    step >>= 1;
    if (diff >= step) {
        nibble |= 1;
    }
    // Running the decoder on the nibble moves the state to what a player will have rebuilt, not to
    // the true sample, so the next difference also corrects this one's rounding error.
    audio::ImaDecodeNibble(state, nibble);
    return nibble;
}

}  // namespace

int RateOfCode(uint8_t rateCode) {
    static const int kRates[] = {44100, 33075, 22050, 11025, 8000};
    return rateCode < 5 ? kRates[rateCode] : 0;
}

std::string BuildQtb(const std::vector<QtbSound>& sounds) {
    std::string out = "QETB";
    const uint32_t n = static_cast<uint32_t>(sounds.size());
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    // An offset points just past a sound's 19-byte header, not at its start: 6 bytes of file
    // header, 4 per table entry, then 19. For two sounds, the first raw with 10 data bytes, the
    // offsets are 33 and 62.
    uint32_t offset = 4 * n + 25;
    for (const QtbSound& s : sounds) {
        PutU32(out, offset);
        offset += static_cast<uint32_t>(s.data.size()) + 19 + (s.decodedSize != 0 ? 4 : 0);
    }
    for (const QtbSound& s : sounds) {
        // A decoded size other than 0 selects the tag and also adds the extra size field below;
        // the offset sum above must count the same 4 bytes.
        out += s.decodedSize != 0 ? "QZ00" : "QELT";
        std::string name = s.name;
        // Names take exactly four characters: "AB" is padded with two blanks, a longer name is
        // cut.
        name.resize(4, ' ');
        out += name;
        out.push_back(static_cast<char>(s.kind));
        out.push_back(static_cast<char>(s.priority));
        out.push_back(static_cast<char>(s.volume));
        out.push_back(static_cast<char>(s.tempo));
        out.push_back(static_cast<char>(s.pan));
        out.push_back(static_cast<char>(s.rateCode));
        out.push_back(static_cast<char>(s.sampleType));
        PutU32(out, static_cast<uint32_t>(s.data.size()));
        if (s.decodedSize != 0) {
            PutU32(out, s.decodedSize);
        }
        out += s.data;
    }
    return out;
}

std::string Pcm16(const std::vector<int16_t>& values) {
    std::string out;
    out.reserve(values.size() * 2);
    for (int16_t v : values) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return out;
}

std::vector<int16_t> Level(int16_t value, std::size_t frames, int channels) {
    return std::vector<int16_t>(frames * static_cast<std::size_t>(channels), value);
}

// Takes interleaved samples of one or two channels; the state array and the stereo branch allow no
// more.
std::string EncodeImaAdpcm(const std::vector<int16_t>& frames, int channels, int rate) {
    const audio::ImaAdpcmFormat f = audio::ImaAdpcmFormatFor(rate, channels);
    const std::size_t total = frames.size() / static_cast<std::size_t>(channels);
    const std::size_t perBlock = static_cast<std::size_t>(f.samplesPerBlock);
    // Rounded up, so a started block is written whole, with silence for the frames past the end.
    const std::size_t blocks = total == 0 ? 0 : (total + perBlock - 1) / perBlock;
    auto sampleAt = [&](std::size_t frame, int c) -> int32_t {
        return frame < total ? frames[frame * channels + c] : 0;
    };
    std::string out;
    audio::ImaChannelState state[2];
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t first = b * perBlock;
        std::string block;
        for (int c = 0; c < channels; ++c) {
            // Each block starts from an exact sample, while the step index carries over from the
            // block before.
            state[c].predictor = sampleAt(first, c);
            const uint16_t p = static_cast<uint16_t>(static_cast<int16_t>(state[c].predictor));
            block.push_back(static_cast<char>(p & 0xFF));
            block.push_back(static_cast<char>(p >> 8));
            block.push_back(static_cast<char>(state[c].index));
            block.push_back('\0');
        }
        if (channels == 1) {
            // The block's first sample is already in its header, so the nibbles start with the
            // second. The earlier sample goes in the low half of the byte.
            for (std::size_t i = 1; i + 1 < perBlock + 1; i += 2) {
                const uint8_t lo = EncodeNibble(state[0], sampleAt(first + i, 0));
                const uint8_t hi = EncodeNibble(state[0], sampleAt(first + i + 1, 0));
                block.push_back(static_cast<char>(lo | hi << 4));
            }
        } else {
            // Stereo alternates four bytes of the left channel with four of the right, eight
            // samples each.
            for (std::size_t g = 1; g < perBlock; g += 8) {
                for (int c = 0; c < 2; ++c) {
                    for (std::size_t k = 0; k < 8; k += 2) {
                        const uint8_t lo = EncodeNibble(state[c], sampleAt(first + g + k, c));
                        const uint8_t hi = EncodeNibble(state[c], sampleAt(first + g + k + 1, c));
                        block.push_back(static_cast<char>(lo | hi << 4));
                    }
                }
            }
        }
        // Brings the block to its fixed size, so that the next one starts on a multiple of
        // blockAlign.
        block.resize(static_cast<std::size_t>(f.blockAlign), '\0');
        out += block;
    }
    return out;
}

QtbSound AdpcmSound(const std::string& name, const std::vector<int16_t>& frames, int channels, uint8_t rateCode) {
    QtbSound s;
    s.name = name;
    s.kind = 2;
    s.rateCode = rateCode;
    s.sampleType = static_cast<int8_t>(channels == 2 ? 3 : 1);
    s.data = EncodeImaAdpcm(frames, channels, RateOfCode(rateCode));
    // Counts the bytes of the frames given, without the silence that fills the last block.
    s.decodedSize = static_cast<uint32_t>(frames.size() * 2);
    return s;
}

QtbSound Sequence(const std::string& name, const std::string& data) {
    QtbSound s;
    s.name = name;
    s.kind = 1;
    s.tempo = 100;
    s.pan = 0;
    s.rateCode = 0;
    s.sampleType = 0;
    s.data = data;
    return s;
}

// The track length of 12 must match the three events of 4 bytes each. The delay 0x60 is 96 ticks,
// one beat.
std::string TinyMidiSequence() {
    static const unsigned char kBytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,               // format 0, one track, 96 ticks
        'M', 'T', 'r', 'k', 0, 0, 0, 12,                                  // track of 12 bytes
        0x00, 0x90, 60, 100,                                              // note on, middle C
        0x60, 0x80, 60, 0,                                                // note off a beat later
        0x00, 0xFF, 0x2F, 0x00};                                          // end of track
    // The size is passed because the data contains zero bytes, which would end a C string early.
    return std::string(reinterpret_cast<const char*>(kBytes), sizeof kBytes);
}

}  // namespace testsupport
