/*
 * Wraps one Opus encoder and one Opus decoder between two linear resamplers, so callers deal in
 * 147-sample frames. Encode widens a frame to 160 samples before compressing it; Decode checks the
 * packet's shape, decompresses it and narrows each frame again. An object owns its Opus state from
 * constructor to destructor, and a null state makes calls fail or do nothing. That state carries
 * over between frames, so a stream must pass through one object in order until Reset.
 */
#include "platform/voice/codec.h"

#include <opus.h>

#include <algorithm>

namespace voice {

void Upsample(const int16_t* in, int16_t* out) {
    // Output sample i sits at input position i * 7350 / 8000.
    for (int i = 0; i < kOpusFrameSamples; ++i) {
        // Integer arithmetic keeps the position exact: i = 80 gives 588000, so k = 73 with
        // remainder 4000, halfway between in[73] and in[74].
        const int num = i * kRate;
        const int k = num / kOpusRate;
        const int frac = num % kOpusRate;
        const int a = in[k];
        // For i = 159, k is already 146, the last input sample, so k + 1 must be clamped to stay
        // inside the frame.
        const int b = in[std::min(k + 1, kFrameSamples - 1)];
        out[i] = static_cast<int16_t>(a + (b - a) * frac / kOpusRate);
    }
}

void Downsample(const int16_t* in, int16_t* out) {
    for (int i = 0; i < kFrameSamples; ++i) {
        const int num = i * kOpusRate;
        const int k = num / kRate;
        const int frac = num % kRate;
        const int a = in[k];
        const int b = in[std::min(k + 1, kOpusFrameSamples - 1)];
        out[i] = static_cast<int16_t>(a + (b - a) * frac / kRate);
    }
}

Encoder::Encoder() {
    int error = 0;
    state_ = opus_encoder_create(kOpusRate, 1, OPUS_APPLICATION_VOIP, &error);
    if (error != OPUS_OK) {
        state_ = nullptr;
        return;
    }
    opus_encoder_ctl(state_, OPUS_SET_BITRATE(12000));
    opus_encoder_ctl(state_, OPUS_SET_COMPLEXITY(5));
}

Encoder::~Encoder() {
    if (state_ != nullptr) {
        opus_encoder_destroy(state_);
    }
}

void Encoder::Reset() {
    if (state_ != nullptr) {
        opus_encoder_ctl(state_, OPUS_RESET_STATE);
    }
}

bool Encoder::Encode(const int16_t* frame, std::vector<uint8_t>* packet) {
    if (state_ == nullptr) {
        return false;
    }
    int16_t wide[kOpusFrameSamples];
    Upsample(frame, wide);
    // Opus writes into the vector directly, so it needs full size first and is cut to the coded
    // length afterwards.
    packet->resize(kMaxPacketBytes);
    const int n = opus_encode(state_, wide, kOpusFrameSamples, packet->data(), static_cast<opus_int32>(packet->size()));
    if (n < 0) {
        packet->clear();
        return false;
    }
    packet->resize(static_cast<std::size_t>(n));
    return true;
}

Decoder::Decoder() {
    int error = 0;
    state_ = opus_decoder_create(kOpusRate, 1, &error);
    if (error != OPUS_OK) {
        state_ = nullptr;
    }
}

Decoder::~Decoder() {
    if (state_ != nullptr) {
        opus_decoder_destroy(state_);
    }
}

void Decoder::Reset() {
    if (state_ != nullptr) {
        opus_decoder_ctl(state_, OPUS_RESET_STATE);
    }
}

int Decoder::Decode(const uint8_t* data, std::size_t bytes, int16_t* out, int maxSamples) {
    if (state_ == nullptr || data == nullptr || bytes == 0) {
        return -1;
    }
    const int frames = opus_packet_get_nb_frames(data, static_cast<opus_int32>(bytes));
    const int perFrame = opus_packet_get_samples_per_frame(data, kOpusRate);
    // Checked before decoding because Downsample writes whole frames: a packet of two frames needs
    // room for 294 samples in out.
    if (frames <= 0 || perFrame != kOpusFrameSamples || frames * kFrameSamples > maxSamples) {
        return -1;
    }
    std::vector<int16_t> wide(static_cast<std::size_t>(frames) * kOpusFrameSamples);
    const int n = opus_decode(state_, data, static_cast<opus_int32>(bytes), wide.data(), frames * kOpusFrameSamples, 0);
    if (n != frames * kOpusFrameSamples) {
        return -1;
    }
    for (int f = 0; f < frames; ++f) {
        Downsample(wide.data() + f * kOpusFrameSamples, out + f * kFrameSamples);
    }
    return frames * kFrameSamples;
}

}  // namespace voice
