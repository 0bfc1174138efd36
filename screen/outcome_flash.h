// The end-of-flight flash: a flight that ends in a crash or a shoot-down turns the screen red
// and holds it for five seconds before the debriefing. The flash runs one step at a time, so
// that the window layer shows every step and the program keeps answering.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// For the outcome codes "RIPP", "SHOT", "BASH" and "CRMP" a flash begins at `now` (game
// ticks of 1/60 s); any other code (or none) flashes nothing. The outcome text's characters
// of code 32 and up are kept (at most 80). True when a flash began.
bool ShowOutcomeFlash(const char* code, const char* text, uint32_t now);
// One step of the flash begun: the flight palette fades toward the red flash palette by the
// next of 100 steps of 1 % (none on the hardware screen, which has no palette) and `present`
// shows it; after the last step the red holds until 300 ticks have passed since the flash
// began. True once the flash is over (at once when none runs).
bool AdvanceOutcomeFlash(uint32_t now, const std::function<void()>& present);
// The kept outcome text.
const std::string& OutcomeText();
