// Band-limited rate reduction: reading a signal at points further apart than its own frames
// (a sound played to a lower output rate, captured voice reduced to the codec's rate) first
// takes out what the lower rate cannot carry, so that it does not fold back as an alias.
//
// The filter is a Kaiser-windowed sinc measured in periods of the lower rate: its cut-off lies
// at 0.45 of that rate, it reaches kReductionHalfWidth periods to each side, and it stops
// more than 60 dB below the pass band from 0.57 of the lower rate up.
#pragma once

#include <cstdint>

namespace audio {

// Periods of the lower rate the filter reaches to each side of a point.
inline constexpr int kReductionHalfWidth = 8;
// Table entries per period of the lower rate.
inline constexpr int kReductionSteps = 256;

// The filter's weights from -kReductionHalfWidth to +kReductionHalfWidth periods, one entry
// every 1/kReductionSteps of a period, with one spare entry at the end (so that reading the
// neighbour of the last entry stays inside): 2 x kReductionHalfWidth x kReductionSteps + 2
// values. The weights are not normalised; callers divide by the sum of those they used.
const float* ReductionTable();

// Reduces mono 16-bit samples: out[m] is the band-limited value of in at in-frame position
// m x inRate / outRate, for m = 0 .. count - 1. Points near either end use only the samples
// there are. inRate must be at least outRate.
void ReduceRate(const int16_t* in, uint32_t samples, uint32_t inRate, uint32_t outRate, int16_t* out,
                uint32_t count);

}  // namespace audio
