// The fades of the flight screen, shared by the flight and the film documents: a software
// fade steps the screen palette toward black (out) or back to the flight palette (in) in
// 21 steps of 5 per cent, one step per game tick; a hardware fade is the curtain closing or
// opening over 3000 ms. Nothing waits: the document calls Advance from each heartbeat until
// it reports the fade complete.
#pragma once

#include <cstdint>

// What a fade does to the screen. Every call has a default that does nothing (headless).
class ScreenFadeServices {
public:
    virtual ~ScreenFadeServices() = default;
    virtual bool Hardware() { return false; }
    // Software fade: one step toward black (out) or the flight palette (in), 0..100 %.
    virtual void FadeScreenPalette(int /*percent*/, bool /*out*/) {}
    // Hardware: the curtain starts closing or opening over `ms`.
    virtual void CurtainClose(uint32_t /*ms*/) {}
    virtual void CurtainOpen(uint32_t /*ms*/) {}
    // Hardware: the running curtain drawn as far as it has come after elapsedMs (each
    // heartbeat of the fade, up to and including its end).
    virtual void CurtainFrame(uint32_t /*elapsedMs*/) {}
};

class ScreenFade {
public:
    static constexpr int kSteps = 21;  // 0, 5, ..., 100 per cent
    static constexpr uint32_t kCurtainMs = 3000;

    // Starts a fade out (toward black) or in; msNow is the millisecond stopwatch.
    void Start(ScreenFadeServices& s, bool out, uint32_t msNow);
    // One step when its game tick has come; true once the fade is complete.
    bool Advance(ScreenFadeServices& s, uint32_t gameNow, uint32_t msNow);
    bool out() const { return out_; }

private:
    bool out_ = true;
    int step_ = 0;
    uint32_t tick_ = 0;
    uint32_t startMs_ = 0;
};

// The curtain of the flight screen, the fade of the hardware path (its picture does not
// follow the palette): black, closing from the top and bottom edges or opening from the
// middle over `ms`, drawn from each heartbeat of the fade. The flight's and the film's
// services both fade this way.
class FlightScreenCurtain {
public:
    // The flight screen draws on a hardware device.
    static bool Hardware();
    void Close(uint32_t ms) { closing_ = true, ms_ = ms; }
    // Closed at once over the frame just shown; the later frames open it, in the flight
    // palette (a fade to black may have left the page's palette black).
    void Open(uint32_t ms);
    void Frame(uint32_t elapsedMs);

private:
    bool closing_ = true;
    uint32_t ms_ = 0;
};
