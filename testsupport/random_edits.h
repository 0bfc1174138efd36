#pragma once
// Seeded value draws shared by the property tests' random editors.
#include <climits>
#include <cstdint>
#include <random>

class RandomEdits {
public:
    explicit RandomEdits(uint32_t seed) : rng_(seed) {}

    // A whole number from low to high, both included.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    // A 32-bit word that favours small values and both ends of the range.
    int32_t AnyWord() {
        switch (Pick(0, 3)) {
            case 0: return Pick(-3, 3);
            case 1: return INT32_MIN + Pick(0, 2);
            case 2: return INT32_MAX - Pick(0, 2);
            default: return static_cast<int32_t>(rng_());
        }
    }

protected:
    std::mt19937 rng_;
};
