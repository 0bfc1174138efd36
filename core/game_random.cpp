/*
 * Draws pseudo-random numbers by stepping one shared 32-bit word, and formats decimal fields from
 * the last digit backwards.
 */
#include "core/game_random.h"

#include <ctime>

uint32_t g_randomState = 0;

uint32_t GameRandomRaw() {
    uint32_t s = g_randomState * 0xF0F1u;
    // Without this a zero state would stay zero; with it the first draw from 0 is 65537.
    s += 1;
    s += (s << 16) | (s >> 16);  // add the state with its two halves swapped
    g_randomState = s;
    return s;
}

uint32_t GameRandom(uint32_t n) {
    // Drawn before n is tested, so n = 0 still advances the sequence.
    uint32_t s = GameRandomRaw();
    if (n == 0) return 0;
    return s % n;
}

void SeedGameRandom() {
    g_randomState = static_cast<uint32_t>(std::time(nullptr));
    GameRandomRaw();
    GameRandomRaw();
}


void SetRandomSeed(uint32_t value) { g_randomState = value; }

void FormatNumberField(char* buffer, int32_t width, int32_t value) {
    if (width <= 0) {
        buffer[0] = '\0';
        return;
    }
    for (int32_t i = 0; i < width - 1; ++i) buffer[i] = ' ';
    buffer[width - 1] = '0';
    buffer[width] = '\0';
    for (int32_t pos = width - 1; pos >= 0 && value > 0; --pos) {
        buffer[pos] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}
