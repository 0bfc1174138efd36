#include "frontend/screen_fade.h"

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
    if (s.Hardware()) return msNow - startMs_ >= kCurtainMs;
    if (step_ > 0 && gameNow == tick_) return false;
    s.FadeScreenPalette(step_ * 5, out_);
    tick_ = gameNow;
    return ++step_ >= kSteps;
}
