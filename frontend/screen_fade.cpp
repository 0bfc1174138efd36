#include "frontend/screen_fade.h"

#include <algorithm>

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
        const uint32_t elapsed = msNow - startMs_;
        s.CurtainFrame(std::min(elapsed, kCurtainMs));
        return elapsed >= kCurtainMs;
    }
    if (step_ > 0 && gameNow == tick_) return false;
    s.FadeScreenPalette(step_ * 5, out_);
    tick_ = gameNow;
    return ++step_ >= kSteps;
}
