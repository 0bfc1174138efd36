// The voice codec: 16-bit mono speech at 7350 Hz in frames of 20 ms (147 samples), coded
// with Opus at 8000 Hz. Each frame is resampled to 8000 Hz for the encoder and back to
// 7350 Hz after the decoder, so a frame in is a frame out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct OpusEncoder;
struct OpusDecoder;

namespace voice {

inline constexpr int kRate = 7350;
inline constexpr int kFrameSamples = 147;  // 20 ms at 7350 Hz
inline constexpr int kFrameBytes = kFrameSamples * 2;
inline constexpr int kOpusRate = 8000;
inline constexpr int kOpusFrameSamples = 160;  // 20 ms at 8000 Hz
inline constexpr std::size_t kMaxPacketBytes = 400;

// Linear resampling of one frame between the two rates (in and out lengths fixed by the rates).
void Upsample(const int16_t* in7350, int16_t* out8000);
void Downsample(const int16_t* in8000, int16_t* out7350);

class Encoder {
public:
    Encoder();
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;
    bool ok() const { return state_ != nullptr; }
    // Codes one frame of kFrameSamples; false on a codec error.
    bool Encode(const int16_t* frame, std::vector<uint8_t>* packet);
    // A new talk spurt starts with a fresh encoder state.
    void Reset();

private:
    OpusEncoder* state_ = nullptr;
};

class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    bool ok() const { return state_ != nullptr; }
    // Decodes one packet into frames of kFrameSamples; the number of samples written (a
    // multiple of kFrameSamples, at most maxSamples), or -1 on a codec error.
    int Decode(const uint8_t* data, std::size_t bytes, int16_t* out, int maxSamples);
    void Reset();

private:
    OpusDecoder* state_ = nullptr;
};

}  // namespace voice
