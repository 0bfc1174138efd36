/*
 * Passes calls on to the SDL stick, keeping Open's result for LastError and drawing buffet
 * directions from 0 to 359.
 */
#include "controls/haptic_device.h"

bool HapticForceDevice::Open() {
    error_ = stick_.Open();
    return error_ == platform::kHapticOk;
}

void HapticForceDevice::Buffet(int strength) {
    stick_.Buffet(strength, static_cast<int>(random_() % 360));
}

HapticForceDevice& TheHapticForceDevice() {
    static HapticForceDevice device;
    return device;
}
