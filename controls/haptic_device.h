// The force-feedback stick as the controller's device: the operations go to the first
// force-feedback device SDL lists; a buffet comes from a random side, as it did from the
// stick's driver.
#pragma once

#include <random>

#include "controls/force_feedback.h"
#include "platform/input/haptic.h"

class HapticForceDevice : public ForceDevice {
public:
    bool Open() override;
    void Close() override { stick_.Close(); }
    void Enable(bool on) override { stick_.Enable(on); }
    void Vibration(int strength) override { stick_.Vibration(strength); }
    void Shake(int half, int full) override { stick_.Shake(half, full); }
    void Buffet(int strength) override;
    void StickLoad(int springX, int springY, int forceX, int forceY) override {
        stick_.StickLoad(springX, springY, forceX, forceY);
    }
    void Jolt(int strength, int direction, int milliseconds) override { stick_.Jolt(strength, direction, milliseconds); }
    int LastError() const override { return error_; }

private:
    platform::HapticStick stick_;
    int error_ = 0;
    std::minstd_rand random_{1};
};

// The program's force-feedback stick.
HapticForceDevice& TheHapticForceDevice();
