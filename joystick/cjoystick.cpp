/*
 * Keeps a snapshot of up to two devices and answers readings from it, so the getters never call
 * the driver. Open selects the models, then resets and probes the devices; Poll refreshes those
 * found present; the getters and the two set-up checks work on what these calls left behind. The
 * extendedAxes field decides which of a device's two position structures Poll fills, and the
 * getters must test the same field to read the right one. Capabilities are read only in Open, so a
 * device plugged in later shows up at the next Open.
 */
#include "joystick/cjoystick.h"

#include <algorithm>

namespace {

class MultimediaDriver final : public JoystickDriver {
public:
    uint32_t GetNumDevs() override { return joyGetNumDevs(); }
    uint32_t GetDevCaps(uint32_t id, JOYCAPSA* caps, uint32_t size) override {
        return joyGetDevCapsA(id, caps, size);
    }
    uint32_t GetPos(uint32_t id, JOYINFO* info) override { return joyGetPos(id, info); }
    uint32_t GetPosEx(uint32_t id, JOYINFOEX* info) override { return joyGetPosEx(id, info); }
};

// Capabilities that need the extended call to be read.
constexpr uint32_t kExtendedCaps = JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV;

}  // namespace

// The function-local static is built on first use, so a CJoystick constructed during static
// initialisation of another source file still gets a finished driver.
JoystickDriver& MultimediaJoystickDriver() {
    static MultimediaDriver driver;
    return driver;
}

CJoystick::CJoystick(JoystickDriver& driver) : driver_(driver) {}

// Presence needs both calls to succeed. When the capabilities answer but the position fails, caps
// stays filled while present is false, and CheckDriverSetup can still report the device as
// configured.
void CJoystick::Probe(int index) {
    Device& d = devices_[index];
    const uint32_t id = static_cast<uint32_t>(index);
    d.capsResult = driver_.GetDevCaps(id, &d.caps, sizeof(JOYCAPSA));
    if (d.capsResult != JOYERR_NOERROR) {
        d.caps = JOYCAPSA{};  // a failed call says nothing of the device
        return;
    }
    d.posResult = driver_.GetPos(id, &d.basic);
    if (d.posResult == JOYERR_NOERROR) {
        d.present = true;
        // The probe filled only basic, so a device with extended axes reads as zeros until the
        // first Poll.
        d.extendedAxes = d.caps.wCaps & kExtendedCaps;
    }
}

int CJoystick::Open(const char* joystickId, const char* throttleId, const char* rudderId) {
    joystick_ = FindJoystick(joystickId);
    throttle_ = FindThrottle(throttleId);
    rudder_ = FindRudder(rudderId);

    // A driver that reports 16 IDs gives 2 here, which keeps Probe's index inside devices_.
    deviceCount_ = static_cast<int>(std::min<uint32_t>(driver_.GetNumDevs(), kMaxDevices));
    // Both devices start over, also those beyond the count: an open that finds fewer devices
    // than the last one must not keep reporting the ones it no longer sees.
    for (Device& d : devices_) {
        d = Device{};
    }
    int answered = 0;
    for (int i = 0; i < deviceCount_; ++i) {
        Probe(i);
        if (devices_[i].present) {
            ++answered;
        }
    }
    return answered;
}

void CJoystick::Poll() {
    for (int i = 0; i < kMaxDevices; ++i) {
        Device& d = devices_[i];
        if (!d.present) {
            continue;
        }
        const uint32_t id = static_cast<uint32_t>(i);
        if (d.extendedAxes != 0) {
            // joyGetPosEx takes dwSize and dwFlags as input, so both are set before the call. A
            // device with Z and R asks for X 1, Y 2, Z 4, R 8 and buttons 0x80, together 0x8F.
            d.extended.dwSize = sizeof(JOYINFOEX);
            uint32_t flags = JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS;
            if (d.Has(JOYCAPS_HASZ)) flags |= JOY_RETURNZ;
            if (d.Has(JOYCAPS_HASR)) flags |= JOY_RETURNR;
            if (d.Has(JOYCAPS_HASU)) flags |= JOY_RETURNU;
            if (d.Has(JOYCAPS_HASV)) flags |= JOY_RETURNV;
            if (d.Has(JOYCAPS_HASPOV)) {
                if (d.Has(JOYCAPS_POV4DIR)) flags |= JOY_RETURNPOV;
                if (d.Has(JOYCAPS_POVCTS)) flags |= JOY_RETURNPOVCTS;
            }
            d.extended.dwFlags = flags;
            driver_.GetPosEx(id, &d.extended);  // a failed poll keeps the last readings
        } else {
            driver_.GetPos(id, &d.basic);
        }
    }
}

int32_t CJoystick::GetX() const {
    const Device& d = devices_[0];
    return static_cast<int32_t>(d.extendedAxes != 0 ? d.extended.dwXpos : d.basic.wXpos);
}

int32_t CJoystick::GetY() const {
    const Device& d = devices_[0];
    return static_cast<int32_t>(d.extendedAxes != 0 ? d.extended.dwYpos : d.basic.wYpos);
}

uint32_t CJoystick::GetButtons() const {
    const Device& d = devices_[0];
    return d.extendedAxes != 0 ? d.extended.dwButtons : d.basic.wButtons;
}

// Device 1 supplies only the throttle or rudder axis that device 0 lacks.
int32_t CJoystick::GetT() const {
    for (const Device& d : devices_) {
        if (d.Has(JOYCAPS_HASZ)) {
            return static_cast<int32_t>(d.Z());
        }
    }
    return 0;
}

// HASR is one of kExtendedCaps, so a present device with R is polled by the extended call and
// needs no fallback to basic.
int32_t CJoystick::GetR() const {
    for (const Device& d : devices_) {
        if (d.Has(JOYCAPS_HASR)) {
            return static_cast<int32_t>(d.extended.dwRpos);
        }
    }
    return 0;
}

// Tries three sources in order: the POV of device 0, the throttle reading for a type 2 hat, then
// the raw button word.
int32_t CJoystick::GetPOV() const {
    const Device& d = devices_[0];
    if (d.Has(JOYCAPS_HASPOV)) {
        return static_cast<int32_t>(d.extended.dwPOV);
    }
    // An analog hat (view switch type 2) is wired to the throttle axis.
    if (joystick_ != nullptr && joystick_->viewSwitchType == 2) {
        return GetT();
    }
    return static_cast<int32_t>(GetButtons());
}

int32_t CJoystick::GetPOV2() const {
    return static_cast<int32_t>(GetButtons());
}

int32_t CJoystick::GetCount() const {
    if (devices_[0].present) {
        return devices_[1].present ? 2 : 1;
    }
    return 0;
}

// Judges by capabilities, not by presence. With TM_FCS selected (view switch type 2) and Z on
// device 0, throttleOrHat is 1 even if the position call failed. The outputs are cleared before
// the early return, so they hold 0 when the result is 0.
int CJoystick::CheckDriverSetup(int* driver, int* throttleOrHat, int* rudder) const {
    *driver = *throttleOrHat = *rudder = 0;
    const Device& d0 = devices_[0];
    const Device& d1 = devices_[1];
    if (deviceCount_ == 0 || d0.capsResult != JOYERR_NOERROR) {
        return 0;
    }
    *driver = 1;
    const bool anyZ = d0.Has(JOYCAPS_HASZ) || d1.Has(JOYCAPS_HASZ);
    const bool analogThrottle = throttle_ != nullptr && throttle_->analogKind != 0 && anyZ;
    const bool analogHat = joystick_ != nullptr && joystick_->viewSwitchType == 2 &&
                           (d0.Has(JOYCAPS_HASZ) || d0.Has(JOYCAPS_HASPOV));
    *throttleOrHat = analogThrottle || analogHat ? 1 : 0;
    *rudder = d0.Has(JOYCAPS_HASR) || d1.Has(JOYCAPS_HASR) ? 1 : 0;
    return 1;
}

// Only an empty device count or MMSYSERR_NODRIVER gives 0. Another capability error, such as
// JOYERR_PARMS, returns 1 with the three outputs at 0.
int CJoystick::CheckHardwareSetup(int* stick, int* throttle, int* rudder) const {
    *stick = *throttle = *rudder = 0;
    const Device& d0 = devices_[0];
    if (deviceCount_ == 0 || d0.capsResult == MMSYSERR_NODRIVER) {
        return 0;
    }
    if (d0.capsResult == JOYERR_NOERROR && d0.posResult == JOYERR_NOERROR) {
        *stick = *throttle = *rudder = 1;
    }
    return 1;
}
