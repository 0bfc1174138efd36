#include "platform/audio/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace audio {

namespace {

// The zeroth-order modified Bessel function of the first kind, by its power series.
double BesselI0(double x) {
    double sum = 1;
    double term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-12) {
            break;
        }
    }
    return sum;
}

std::vector<float> BuildReductionTable() {
    // Cut-off at 0.45 of the lower rate: sinc(2 x 0.45 x t) with t in its periods.
    constexpr double kCutoff = 0.9;
    // Kaiser beta 6: about 63 dB of stop band with a transition of about a quarter of the rate.
    constexpr double kBeta = 6.0;
    const int size = 2 * kReductionHalfWidth * kReductionSteps + 2;
    std::vector<float> table(static_cast<std::size_t>(size), 0.0f);
    const double norm = BesselI0(kBeta);
    for (int i = 0; i <= 2 * kReductionHalfWidth * kReductionSteps; ++i) {
        const double t = static_cast<double>(i) / kReductionSteps - kReductionHalfWidth;
        const double x = M_PI * kCutoff * t;
        const double sinc = t == 0 ? 1.0 : std::sin(x) / x;
        const double r = t / kReductionHalfWidth;
        const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        table[static_cast<std::size_t>(i)] = static_cast<float>(kCutoff * sinc * window);
    }
    return table;
}

}  // namespace

const float* ReductionTable() {
    static const std::vector<float> table = BuildReductionTable();
    return table.data();
}

void ReduceRate(const int16_t* in, uint32_t samples, uint32_t inRate, uint32_t outRate, int16_t* out,
                uint32_t count) {
    if (samples == 0 || outRate == 0 || inRate < outRate) {
        std::fill(out, out + count, int16_t{0});
        return;
    }
    const float* table = ReductionTable();
    const double ratio = static_cast<double>(inRate) / outRate;  // input frames per output frame
    const double reach = kReductionHalfWidth * ratio;
    const double perFrame = kReductionSteps / ratio;  // table entries per input frame
    for (uint32_t m = 0; m < count; ++m) {
        const double centre = m * ratio;
        const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(centre - reach)));
        const int64_t last = std::min<int64_t>(samples - 1, static_cast<int64_t>(std::floor(centre + reach)));
        double sum = 0;
        double weights = 0;
        for (int64_t j = first; j <= last; ++j) {
            const double t = (static_cast<double>(j) - centre) * perFrame + kReductionHalfWidth * kReductionSteps;
            const int i = std::clamp(static_cast<int>(t), 0, 2 * kReductionHalfWidth * kReductionSteps);
            const double f = t - i;
            const double w = table[i] + (table[i + 1] - table[i]) * f;
            sum += w * in[j];
            weights += w;
        }
        const double v = weights > 1e-9 ? sum / weights : 0.0;
        out[m] = static_cast<int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    }
}

}  // namespace audio
