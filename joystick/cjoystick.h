// CJoystick: the joystick library's state. The selected stick, throttle and rudder models
// and up to two devices of the joystick driver, their readings and the two set-up checks.
// Readings are the driver's values unscaled; calibration belongs to the game.
#pragma once

#include <cstdint>

#include "joystick/controller_models.h"
#include "platform/input/mmjoystick.h"

// The four driver calls the library uses. The library runs on the multimedia calls of
// platform/input; tests put a scripted driver in their place.
class JoystickDriver {
public:
    virtual ~JoystickDriver() = default;
    virtual uint32_t GetNumDevs() = 0;
    virtual uint32_t GetDevCaps(uint32_t id, JOYCAPSA* caps, uint32_t size) = 0;
    virtual uint32_t GetPos(uint32_t id, JOYINFO* info) = 0;
    virtual uint32_t GetPosEx(uint32_t id, JOYINFOEX* info) = 0;
};

// joyGetNumDevs, joyGetDevCapsA, joyGetPos, joyGetPosEx.
JoystickDriver& MultimediaJoystickDriver();

class CJoystick {
public:
    static constexpr int kMaxDevices = 2;

    explicit CJoystick(JoystickDriver& driver = MultimediaJoystickDriver());

    // Selects the three models by ID and probes the devices; returns how many answered.
    int Open(const char* joystickId, const char* throttleId, const char* rudderId);
    // Refreshes the positions of the devices that answered at the last open.
    void Poll();

    int32_t GetX() const;
    int32_t GetY() const;
    int32_t GetT() const;
    int32_t GetR() const;
    int32_t GetPOV() const;
    int32_t GetPOV2() const;
    uint32_t GetButtons() const;
    int32_t GetCount() const;

    int CheckDriverSetup(int* driver, int* throttleOrHat, int* rudder) const;
    int CheckHardwareSetup(int* stick, int* throttle, int* rudder) const;

    // The rows chosen by the last open; null when its ID was not in the table.
    const JoystickModel* SelectedJoystick() const { return joystick_; }
    const ThrottleModel* SelectedThrottle() const { return throttle_; }
    const RudderModel* SelectedRudder() const { return rudder_; }

    static const JoystickModel* FindJoystick(const char* id) { return FindJoystickModel(id); }
    static const ThrottleModel* FindThrottle(const char* id) { return FindThrottleModel(id); }
    static const RudderModel* FindRudder(const char* id) { return FindRudderModel(id); }

private:
    struct Device {
        uint32_t capsResult = MMSYSERR_NODRIVER;
        uint32_t posResult = JOYERR_UNPLUGGED;
        bool present = false;
        JOYCAPSA caps{};
        JOYINFO basic{};
        JOYINFOEX extended{};
        uint32_t extendedAxes = 0;  // wCaps & (R | U | V | POV): read with joyGetPosEx when nonzero

        bool Has(uint32_t capability) const { return (caps.wCaps & capability) != 0; }
        uint32_t Z() const { return extendedAxes != 0 ? extended.dwZpos : basic.wZpos; }
    };

    void Probe(int index);

    JoystickDriver& driver_;
    int deviceCount_ = 0;
    Device devices_[kMaxDevices];
    const JoystickModel* joystick_ = nullptr;
    const ThrottleModel* throttle_ = nullptr;
    const RudderModel* rudder_ = nullptr;
};
