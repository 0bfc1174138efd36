/*
 * Runs a screen fade across repeated calls: Start records the direction and start time, then
 * Advance draws the curtain from elapsed milliseconds or steps the palette, and returns true at
 * the end.
 */
#include "frontend/screen_fade.h"

#include <algorithm>

#include "render/view_setup.h"
#include "screen/dd_view.h"
#include "screen/flight_frame.h"
#include "screen/target_info.h"

void ScreenFade::Start(ScreenFadeServices& s, bool out, uint32_t msNow) {
    out_ = out;
    step_ = 0;
    startMs_ = msNow;
    if (s.Hardware()) {
        if (out) s.CurtainClose(kCurtainMs);
        else s.CurtainOpen(kCurtainMs);
    }
}

bool ScreenFade::Advance(ScreenFadeServices& s, uint32_t gameNow, uint32_t msNow) {
    if (s.Hardware()) {
        // Unsigned subtraction stays correct when the millisecond counter wraps.
        const uint32_t elapsed = msNow - startMs_;
        s.CurtainFrame(std::min(elapsed, kCurtainMs));
        return elapsed >= kCurtainMs;
    }
    // The first step skips the tick test, since tick_ may still hold the tick of an earlier fade.
    if (step_ > 0 && gameNow == tick_) return false;
    s.FadeScreenPalette(step_ * 5, out_);
    tick_ = gameNow;
    return ++step_ >= kSteps;
}

bool FlightScreenCurtain::Hardware() { return g_Hardware3D != 0 && g_pFlightView && g_pFlightView->HardwareDevice(); }

void FlightScreenCurtain::Open(uint32_t ms) {
    closing_ = false, ms_ = ms;
    g_PaletteGiven = 0;
    ::CurtainFrame(false, 0, ms, 0);
}

void FlightScreenCurtain::Frame(uint32_t elapsedMs) { ::CurtainFrame(closing_, elapsedMs, ms_, 0); }
