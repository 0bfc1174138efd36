/*
 * Fades the screen palette to red when a flight ends with one of four outcome codes, then reports
 * when the hold time is over. ShowOutcomeFlash snapshots the palette, builds the red one and notes
 * the start; AdvanceOutcomeFlash must then be called repeatedly, one blend step a call, until it
 * returns true. Both work on g_flash, so a new outcome replaces or ends a running flash.
 */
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

struct Flash {
    bool running = false;
    uint32_t start = 0;
    int step = 0;
    PaletteBuffer base;
    PaletteBuffer red;
};
Flash g_flash;

bool FlashedOutcome(const char* code) {
    if (!code) return false;
    for (const char* c : {"RIPP", "SHOT", "BASH", "CRMP"})
        if (std::strncmp(code, c, 4) == 0) return true;
    return false;
}

}  // namespace

const std::string& OutcomeText() { return g_outcomeText; }

bool ShowOutcomeFlash(const char* code, const char* text, uint32_t now) {
    g_outcomeText.clear();
    // The limit counts kept characters; the unsigned cast keeps codes above 127, which a signed
    // char would make negative.
    for (const char* p = text; p && *p && g_outcomeText.size() < kOutcomeTextSize; ++p)
        if (static_cast<unsigned char>(*p) >= 32) g_outcomeText.push_back(*p);
    g_flash.running = FlashedOutcome(code);
    if (!g_flash.running) return false;
    g_flash.start = now;
    g_flash.step = 0;
    g_flash.base = g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette();
    // The red flash palette (the flight's red flash colour in every entry the flight
    // palette has, whether the scene gave that palette or not).
    PaletteBuffer& red = g_flash.red;
    red = PaletteBuffer{};
    MakeRedPalette(red);
    for (int i = red.count; i < g_flash.base.count; ++i)
        for (int c = 0; c < 3; ++c) red.rgb[i][c] = red.count > 0 ? red.rgb[0][c] : (c == 0 ? 240 : 32);
    return true;
}

bool AdvanceOutcomeFlash(uint32_t now, const std::function<void()>& present) {
    if (!g_flash.running) return true;
    if (g_flash.step < kFlashSteps && !g_Hardware3D) {
        const int step = ++g_flash.step;
        const PaletteBuffer& base = g_flash.base;
        const PaletteBuffer& red = g_flash.red;
        PaletteBuffer shown = base;
        // The bytes widen to int, so falling channels work too: from 200 to 32 at step 50 gives
        // 200 - 168 * 50 / 100 = 116.
        for (int i = 0; i < shown.count; ++i)
            for (int c = 0; c < 3; ++c)
                shown.rgb[i][c] = static_cast<uint8_t>(base.rgb[i][c] + (red.rgb[i][c] - base.rgb[i][c]) * step / kFlashSteps);
        vewSetPalette(shown);
        if (present) present();
        return false;
    }
    // Counted from the start of the fade, not its end; the unsigned difference stays right when
    // the tick counter wraps.
    if (now - g_flash.start < kFlashHoldTicks) return false;
    g_flash.running = false;
    return true;
}
