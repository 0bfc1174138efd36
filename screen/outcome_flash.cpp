#include "screen/outcome_flash.h"

#include <cstring>

#include "render/palette_effects.h"
#include "render/view_setup.h"
#include "screen/flight_frame.h"
#include "screen/vew_draw.h"

namespace {

constexpr size_t kOutcomeTextSize = 80;
constexpr uint32_t kFlashHoldTicks = 300;
constexpr int kFlashSteps = 100;
std::string g_outcomeText;

bool FlashedOutcome(const char* code) {
    if (!code) return false;
    for (const char* c : {"RIPP", "SHOT", "BASH", "CRMP"})
        if (std::strncmp(code, c, 4) == 0) return true;
    return false;
}

}  // namespace

const std::string& OutcomeText() { return g_outcomeText; }

bool ShowOutcomeFlash(const char* code, const char* text, const OutcomeFlashHooks& hooks) {
    const bool flash = FlashedOutcome(code);
    if (flash) {
        const uint32_t start = hooks.now ? hooks.now() : 0;
        const PaletteBuffer& base = g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette();
        // The red flash palette (the flight's red flash colour in every entry the flight
        // palette has, whether the scene gave that palette or not).
        PaletteBuffer red;
        MakeRedPalette(red);
        for (int i = red.count; i < base.count; ++i)
            for (int c = 0; c < 3; ++c) red.rgb[i][c] = red.count > 0 ? red.rgb[0][c] : (c == 0 ? 240 : 32);
        // The software screen fades its palette; the hardware screen has no palette to fade
        // and only holds.
        for (int step = 1; step <= kFlashSteps && !g_Hardware3D; ++step) {
            PaletteBuffer shown = base;
            for (int i = 0; i < shown.count; ++i)
                for (int c = 0; c < 3; ++c)
                    shown.rgb[i][c] = static_cast<uint8_t>(base.rgb[i][c] + (red.rgb[i][c] - base.rgb[i][c]) * step / kFlashSteps);
            vewSetPalette(shown);
            if (hooks.present) hooks.present();
            if (hooks.updateSound) hooks.updateSound();
        }
        // The clock is the hold's only way out: without one the hold is skipped.
        while (hooks.now && hooks.now() - start < kFlashHoldTicks)
            if (hooks.updateSound) hooks.updateSound();
    }
    g_outcomeText.clear();
    for (const char* p = text; p && *p && g_outcomeText.size() < kOutcomeTextSize; ++p)
        if (static_cast<unsigned char>(*p) >= 32) g_outcomeText.push_back(*p);
    return flash;
}
