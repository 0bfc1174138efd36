// G-force blackout and redout: the pilot's G tolerance reserve and the state machine that
// turns the own aircraft's G load into screen fades, the sound volume and the loss of control.
#pragma once

#include <cstdint>
#include <string>

enum BlackoutState : int16_t {
    kBlackoutNormal = 1, kGreyingOut = 2, kBlackingOut = 4, kBlackedOut = 5, kReddening = 6,
    kReddingOut = 8, kReddedOut = 9, kWakingFromBlackout = 10, kWakingFromRedout = 11,
};
enum class FadeTarget { Black, Grey, Red };

extern int16_t g_BlackoutState, g_BlackoutLevel, g_BlackoutRemainder, g_GReserve, g_GLoadSum, g_BlackoutOnset;
extern uint32_t g_UnconsciousUntil, g_NextFlicker;
extern int16_t g_ControlHold, g_HeldStickX, g_HeldStickY;

// What the state machine drives. Every member may be empty.
struct BlackoutHooks {
    void (*beginFade)() = nullptr;                          // the current palette becomes the fade base
    void (*fade)(FadeTarget target, int level) = nullptr;   // from the base toward the target by level %
    void (*blend)(FadeTarget target, int level) = nullptr;  // the flicker while unconscious
    void (*setVolume)(int volume) = nullptr;                // digital master volume 0..127
    int (*userVolume)() = nullptr;                          // the user's own master volume (127 without)
    void (*filmText)(const char* text) = nullptr;           // recorded while a film records
    int (*random7)() = nullptr;                             // 0..6
};
// The program installs ScreenBlackoutHooks with its sound volume, film text and random draw.
void SetBlackoutHooks(const BlackoutHooks& hooks);
// The screen's part of the hooks: fades and flickers of the flight palette toward the black,
// grey and red flash palettes, shown on the active view.
BlackoutHooks ScreenBlackoutHooks();

void ResetBlackout();
// One step: g the load in tenths of g, the applied stick, ticks since the last step.
void UpdateBlackout(int16_t g, int16_t stickX, int16_t stickY, int ticks, uint32_t now);
// The control hold's end: at 2 it ends once both deflections are within -20..20.
void UpdateControlHold(int16_t stickX, int16_t stickY);
