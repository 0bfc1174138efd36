/*
 * Turns the pilot's load into grey-out, blackout and redout as a state machine stepped by
 * UpdateBlackout. A single level drives the palette fade and, on the grey and black side, the
 * sound volume, while a reserve drained by load decides when a moderate load is enough to knock
 * the pilot out. Palette, sound, film text and randomness are reached through hooks, which are set
 * before the reset so that it can draw the onset. While the pilot is out the stick values are
 * held, and UpdateControlHold gives them back after waking.
 */
#include "screen/blackout.h"

#include <algorithm>
#include <cstdlib>

#include "render/palette_effects.h"
#include "screen/flight_frame.h"
#include "screen/vew_draw.h"

// The reserve runs from 12000 (rested) down to 0. The onset is the load above which an empty
// reserve leads to blackout, and also sets how steeply the grey deepens.
int16_t g_BlackoutState = kBlackoutNormal, g_BlackoutLevel = 0, g_BlackoutRemainder = 0, g_GReserve = 12000,
        g_GLoadSum = 0, g_BlackoutOnset = 60;
uint32_t g_UnconsciousUntil = 0, g_NextFlicker = 0;
// The hold is 0 when the stick is free, 1 while the pilot is out, and 2 after waking until the
// stick is centred.
int16_t g_ControlHold = 0, g_HeldStickX = 0, g_HeldStickY = 0;

namespace {

BlackoutHooks g_blackoutHooks;

// Without a hook the user's level counts as full, 127.
int BlackoutUserVolume() {
    return g_blackoutHooks.userVolume ? std::clamp(g_blackoutHooks.userVolume(), 0, 127) : 127;
}
// The volume follows the fade down from the user's own level (the library refuses values
// outside 0..127, so a level above 100 leaves the volume where it was).
void BlackoutVolume(int level) {
    // At level 30 a user volume of 100 becomes 70.
    const int v = (100 - level) * BlackoutUserVolume() / 100;
    if (v >= 0 && v <= 127 && g_blackoutHooks.setVolume) g_blackoutHooks.setVolume(v);
}
void BlackoutFade(FadeTarget t) {
    if (g_blackoutHooks.fade) g_blackoutHooks.fade(t, std::min<int>(g_BlackoutLevel, 100));
}
void BlackoutFilm(const char* text) {
    if (g_blackoutHooks.filmText) g_blackoutHooks.filmText(text);
}
// Converts a rate per 60 ticks into whole steps and carries the rest over, so short frames lose
// nothing: 5 ticks at rate 25 make 125, which is 2 steps with 5 kept.
int16_t BlackoutStep(int ticks, int rate) {
    const int32_t sum = ticks * rate + g_BlackoutRemainder;
    g_BlackoutRemainder = static_cast<int16_t>(sum % 60);
    return static_cast<int16_t>(sum / 60);
}
void BlackoutDown(int ticks, int rate, int16_t floor = 0) {
    g_BlackoutLevel = static_cast<int16_t>(std::max<int>(floor, g_BlackoutLevel - BlackoutStep(ticks, rate)));
}
void BeginBlackoutFade() {
    g_BlackoutLevel = 0;
    if (g_blackoutHooks.beginFade) g_blackoutHooks.beginFade();
}
// Load above 10 costs its excess per tick, negative load twice its size, and about 20 per tick
// flows back, less as the load sum grows. A load of 70 with sum 0 costs 60 - 20 = 40 a tick and
// empties a full reserve in 300 ticks; 30 breaks even.
void DrainGReserve(int16_t g, int ticks) {
    const int excess = g >= 11 ? g - 10 : (g < 0 ? std::abs(2 * g) : 0);
    const int16_t r = static_cast<int16_t>(g_GReserve - excess * ticks + (20 - g_GLoadSum / 10000) * ticks);
    g_GReserve = static_cast<int16_t>(std::clamp<int>(r, 0, 12000));
}
// A load of 10 leaves the sum unchanged; higher loads raise it and lower ones reduce it, which
// shifts the recovery in DrainGReserve.
void AccumulateGLoad(int16_t g, int ticks) { g_GLoadSum = static_cast<int16_t>(g_GLoadSum + (g - 10) * ticks); }
// Toward a target: up at rate 25, down at rate 50, never past it.
void BlackoutTowards(int target, int ticks) {
    if (g_BlackoutLevel < target) g_BlackoutLevel = static_cast<int16_t>(std::min<int>(target, g_BlackoutLevel + BlackoutStep(ticks, 25)));
    else if (g_BlackoutLevel > target) BlackoutDown(ticks, 50, static_cast<int16_t>(target));
}
bool InNormalBand(int16_t g) { return g >= -24 && g <= 40; }

// The unconscious pilot's stick is held where it was; waking lets it go.
void StartGLoadSample(int16_t stickX, int16_t stickY) {
    g_ControlHold = 1;
    g_HeldStickX = stickX;
    g_HeldStickY = stickY;
}
void StopGLoadSample() { g_ControlHold = 2; }

}  // namespace

void SetBlackoutHooks(const BlackoutHooks& hooks) { g_blackoutHooks = hooks; }

namespace {
const PaletteBuffer& BlackoutTarget(FadeTarget t) {
    return g_FlashPalettes[t == FadeTarget::Black ? kFlashBlack : (t == FadeTarget::Grey ? kFlashGrey : kFlashRed)];
}
}  // namespace

// Supplies only the palette hooks; volume, film text and random number are left to the caller.
BlackoutHooks ScreenBlackoutHooks() {
    BlackoutHooks h;
    h.beginFade = [] {
        // The fades work on the flight palette's entries: the plain one until the scene or
        // the cockpit gives its own.
        if (g_ScreenPalette.count < 32) g_ScreenPalette = DefaultFlightPalette();
        BuildFlashPalettes();
        SetFadeBasePalette(g_ScreenPalette);
    };
    h.fade = [](FadeTarget t, int level) {
        FadeScreenPalette(BlackoutTarget(t), level);
        vewSetPalette(g_LivePalette);
    };
    h.blend = [](FadeTarget t, int level) {
        BlendScreenPalette(BlackoutTarget(t), level);
        vewSetPalette(g_LivePalette);
    };
    return h;
}

// Needs the hooks in place, since the onset is drawn here: 60 plus the remainder by 7, so a hook
// value of 9 gives 62. The unconscious deadline can stay, as it is set anew before each state that
// reads it.
void ResetBlackout() {
    g_BlackoutLevel = g_BlackoutRemainder = g_GLoadSum = g_ControlHold = g_HeldStickX = g_HeldStickY = 0;
    g_NextFlicker = 0;
    g_BlackoutState = kBlackoutNormal;
    g_GReserve = 12000;
    g_BlackoutOnset = static_cast<int16_t>(60 + (g_blackoutHooks.random7 ? g_blackoutHooks.random7() % 7 : 0));
}

// A continue handles the new state at once with the same load, a return ends the step; the bound
// of four passes rules out endless switching. A load of 130 from normal goes through greying to
// blacking out in one call.
void UpdateBlackout(int16_t g, int16_t stickX, int16_t stickY, int ticks, uint32_t now) {
    for (int again = 0; again < 4; ++again) {
        switch (g_BlackoutState) {
        case kBlackoutNormal:
            if (InNormalBand(g)) return DrainGReserve(g, ticks);
            g_BlackoutState = g > 40 ? kGreyingOut : kReddening;
            BeginBlackoutFade();
            continue;
        case kGreyingOut:
        case 3:
            if (InNormalBand(g)) {
                if (g_BlackoutLevel >= 1) {
                    BlackoutDown(ticks, 50);
                    BlackoutFade(FadeTarget::Grey);
                    BlackoutVolume(g_BlackoutLevel);
                } else {
                    g_BlackoutState = kBlackoutNormal;
                }
                return DrainGReserve(g, ticks);
            }
            if (g > 120) {
                g_BlackoutState = kBlackingOut;
                continue;
            }
            if (g > 40) {
                // The grey deepens with the load: with onset 60, a load of 70 aims at 30 * 100 /
                // 60 = 50.
                BlackoutTowards((g - 40) * 100 / (120 - g_BlackoutOnset), ticks);
                BlackoutFade(FadeTarget::Grey);
                BlackoutVolume(g_BlackoutLevel);
                // An empty reserve brings on the blackout well below the 120 that forces it.
                if (g_GReserve == 0 && g > g_BlackoutOnset) {
                    g_BlackoutState = kBlackingOut;
                    continue;
                }
                DrainGReserve(g, ticks);
                return AccumulateGLoad(g, ticks);
            }
            // Only negative load is left here. Grey and red share one level, so the grey is first
            // faded out quickly and the red starts from zero.
            if (g_BlackoutLevel < 1) {
                g_BlackoutState = kReddening;
                continue;
            }
            BlackoutDown(ticks, 200);
            BlackoutFade(FadeTarget::Grey);
            return DrainGReserve(g, ticks);
        case kBlackingOut:
        case kReddingOut: {
            const bool black = g_BlackoutState == kBlackingOut;
            // The load is not tested any more: once this state is entered the fade runs to 100, in
            // 80 ticks from 0, even if the pilot eases off.
            if (g_BlackoutLevel < 100) {
                g_BlackoutLevel = static_cast<int16_t>(std::min<int>(100, g_BlackoutLevel + BlackoutStep(ticks, 75)));
                BlackoutFade(black ? FadeTarget::Black : FadeTarget::Red);
                if (black) BlackoutVolume(g_BlackoutLevel);
            } else {
                g_BlackoutState = black ? kBlackedOut : kReddedOut;
                // Three ticks per unit of load, within 10 to 300: a load of 90 gives 270 ticks.
                const uint32_t timeOut = static_cast<uint32_t>(std::clamp(3 * std::abs(int(g)), 10, 300));
                BlackoutFilm(black ? "You've BLACKED OUT from accumulated G force!"
                                   : "You're in REDOUT from accumulated negative G!");
                if (black) g_NextFlicker = now + 10;
                StartGLoadSample(stickX, stickY);
                g_UnconsciousUntil = now + timeOut;
            }
            return AccumulateGLoad(g, ticks);
        }
        case kBlackedOut:
            if (now > g_UnconsciousUntil) {
                g_BlackoutState = kWakingFromBlackout;
                BlackoutFilm("You're awakening from the black out...");
                // The sound comes back at the user's own level.
                if (g_blackoutHooks.setVolume) g_blackoutHooks.setVolume(BlackoutUserVolume());
                StopGLoadSample();
                return;
            }
            if (now > g_NextFlicker) {
                if (now < g_UnconsciousUntil) {
                    // The blend weakens as waking nears, from 25 with 300 ticks left towards 0.
                    if (g_blackoutHooks.blend) g_blackoutHooks.blend(FadeTarget::Black, int((g_UnconsciousUntil - now) / 12));
                    if (g_blackoutHooks.setVolume) g_blackoutHooks.setVolume(0);
                }
                g_NextFlicker += 10;
                // The held stick creeps every 10 ticks, x growing and y shrinking: 100 becomes 107
                // and 95. The cast drops fractions, so an x below 15 stays as it is.
                g_HeldStickX = static_cast<int16_t>(g_HeldStickX * 1.07);
                g_HeldStickY = static_cast<int16_t>(g_HeldStickY * 0.95);
            }
            return;
        case kReddening:
        case 7:
            if (InNormalBand(g)) {
                if (g_BlackoutLevel >= 1) {
                    BlackoutDown(ticks, 50);
                    BlackoutFade(FadeTarget::Red);
                } else {
                    g_BlackoutState = kBlackoutNormal;
                }
                return DrainGReserve(g, ticks);
            }
            if (g < -60) {
                g_BlackoutState = kReddingOut;
                continue;
            }
            if (g < -24) {
                // With a load of -30 the target is 15 * 100 / 25 = 60, and -40 reaches 100. Red
                // leaves the volume alone.
                BlackoutTowards(std::abs(g + 15) * 100 / 25, ticks);
                BlackoutFade(FadeTarget::Red);
                if (g_GReserve == 0 && g < -35) {
                    g_BlackoutState = kReddingOut;
                    continue;
                }
                DrainGReserve(g, ticks);
                return AccumulateGLoad(g, ticks);
            }
            if (g == -60) return;
            // Positive load while still red: the red is cleared first, mirroring the grey case.
            if (g_BlackoutLevel >= 1) {
                BlackoutDown(ticks, 200);
                BlackoutFade(FadeTarget::Red);
                return DrainGReserve(g, ticks);
            }
            g_BlackoutState = kGreyingOut;
            continue;
        case kReddedOut:
            if (now > g_UnconsciousUntil) {
                g_BlackoutState = kWakingFromRedout;
                BlackoutFilm("You're awakening from the redout...");
                StopGLoadSample();
            }
            return;
        // The level is still at its peak on waking, so in the normal band the fade down at rate 50
        // takes about two seconds from 100.
        case kWakingFromBlackout:
        case kWakingFromRedout: {
            const bool fromBlack = g_BlackoutState == kWakingFromBlackout;
            const FadeTarget t = fromBlack ? FadeTarget::Grey : FadeTarget::Red;
            if (InNormalBand(g)) {
                if (g_BlackoutLevel >= 1) {
                    BlackoutDown(ticks, 50);
                    BlackoutFade(t);
                } else {
                    g_BlackoutState = kBlackoutNormal;
                }
                return DrainGReserve(g, ticks);
            }
            const bool towardsOwn = fromBlack ? g < -24 : g > 40;  // the other kind of load
            // The same kind of load as before sends the pilot straight back into greying or
            // reddening, with the level kept where it is.
            if (!towardsOwn) {
                g_BlackoutState = fromBlack ? kGreyingOut : kReddening;
                return;
            }
            if (g_BlackoutLevel < 1) {
                g_BlackoutState = fromBlack ? kReddening : kGreyingOut;
                continue;
            }
            BlackoutDown(ticks, 200);
            BlackoutFade(t);
            return DrainGReserve(g, ticks);
        }
        default:
            g_BlackoutState = kBlackoutNormal;
            return;
        }
    }
}

// After waking, control returns only once both axes are within 20 of the centre, so a stick still
// pulled over does not take effect suddenly.
void UpdateControlHold(int16_t stickX, int16_t stickY) {
    if (g_ControlHold == 2 && stickX >= -20 && stickX <= 20 && stickY >= -20 && stickY <= 20) g_ControlHold = 0;
}
