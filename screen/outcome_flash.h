// The end-of-flight flash: a flight that ends in a crash or a shoot-down turns the screen red
// and holds it for five seconds before the debriefing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// What the flash waits on: the clock (game ticks of 1/60 s, advancing while the flash
// runs), the sound kept going at each step, and the screen shown after each change.
struct OutcomeFlashHooks {
    std::function<uint32_t()> now;
    std::function<void()> updateSound;
    std::function<void()> present;
};

// For the outcome codes "RIPP", "SHOT", "BASH" and "CRMP": fades the flight palette toward
// the red flash palette in 100 steps of 1 % and holds until 300 ticks have passed since the
// flash began; any other code (or none) flashes nothing. The outcome text's characters of
// code 32 and up are kept (at most 80). True when it flashed.
bool ShowOutcomeFlash(const char* code, const char* text, const OutcomeFlashHooks& hooks);
// The kept outcome text.
const std::string& OutcomeText();
