// A force-feedback device for tests: it keeps what the controller asks of it.
#pragma once

#include <string>
#include <vector>

#include "controls/force_feedback.h"

// Keeps every operation as a line of text ("Vibration 12", "Jolt 50 180 20" ...).
class RecordingForceDevice : public ForceDevice {
public:
    bool Open() override;
    void Close() override;
    void Enable(bool on) override;
    void Vibration(int strength) override;
    void Shake(int half, int full) override;
    void Buffet(int strength) override;
    void StickLoad(int springX, int springY, int forceX, int forceY) override;
    void Jolt(int strength, int direction, int milliseconds) override;
    std::vector<std::string> calls;
    bool opens = true;
};
