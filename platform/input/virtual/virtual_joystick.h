// Virtual joysticks, the headless back end of the joystick calls: flight sticks that SDL
// lists beside real devices and that the joystick calls read like any other, whose axes,
// buttons and hats are set by calls instead of a hand. Tests attach them where a user
// would plug in a stick.
#pragma once

#include <cstdint>
#include <string>

namespace input {

// Hat positions: a bit for each of up, right, down and left (SDL's values).
inline constexpr uint8_t kHatCentred = 0x00;
inline constexpr uint8_t kHatUp = 0x01;
inline constexpr uint8_t kHatRight = 0x02;
inline constexpr uint8_t kHatDown = 0x04;
inline constexpr uint8_t kHatLeft = 0x08;
inline constexpr uint8_t kHatRightUp = kHatRight | kHatUp;
inline constexpr uint8_t kHatRightDown = kHatRight | kHatDown;
inline constexpr uint8_t kHatLeftUp = kHatLeft | kHatUp;
inline constexpr uint8_t kHatLeftDown = kHatLeft | kHatDown;

// Starts the joystick subsystem for virtual devices (each start wants its stop); false
// when it cannot start, with the reason in *error.
bool StartVirtualJoysticks(std::string* error);
// Detaches the virtual devices still listed and stops the subsystem.
void StopVirtualJoysticks();
// How many devices are listed now, real or virtual.
int ListedJoystickCount();

// A virtual flight stick, attached at the end of the device list and opened; it is
// detached when the object goes.
class VirtualJoystick {
public:
    // Axes in order X, Y, Z (throttle), R (rudder), U, V; the first hat is the point of view.
    VirtualJoystick(int axes, int buttons, int hats);
    ~VirtualJoystick();
    VirtualJoystick(const VirtualJoystick&) = delete;
    VirtualJoystick& operator=(const VirtualJoystick&) = delete;

    // False when SDL would not attach or open it; Error() says why.
    bool IsAttached() const { return joystick_ != nullptr; }
    const std::string& Error() const { return error_; }

    // -32768..32767.
    void SetAxis(int axis, int16_t value);
    void SetButton(int button, bool pressed);
    // A kHat position.
    void SetHat(int hat, uint8_t position);

    // Takes the device out of the list, as pulling its plug does: the devices listed after
    // it move up one place.
    void Detach();

private:
    void* joystick_ = nullptr;  // the open SDL joystick
    int32_t instance_ = -1;     // its SDL instance id
    std::string error_;
};

}  // namespace input
