// The game's one pseudo-random generator, and two small decimal text routines that sit
// beside it: a right-aligned number field for readouts and a signed-number parser for
// typed commands and received text.
//
// The generator's whole state is one 32-bit word shared by the whole program; every draw
// advances it. Only the UI thread draws.
#pragma once

#include <cstdint>

// The generator state: 0 at program start until seeded.
extern uint32_t g_randomState;

// Advances the state and returns it whole (the raw 32-bit draw).
uint32_t GameRandomRaw();
// Advances the state and returns state mod n, 0..n-1; n = 0 returns 0.
uint32_t GameRandom(uint32_t n);
// Seeds the state from the calendar time in seconds and throws two draws away.
void SeedGameRandom();
// Sets the state (scenery scatter seeds it per terrain cell so a cell comes out the same).
void SetRandomSeed(uint32_t value);

// Writes value right-aligned in a field of `width` characters and a terminating zero
// byte; buffer holds at least width + 1 bytes. Zero and negative values show as "0"; a
// value with more digits than the field keeps its last `width` digits. A width of 0 or
// less writes only the terminating zero.
void FormatNumberField(char* buffer, int32_t width, int32_t value);
