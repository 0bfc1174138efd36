// Virtual joysticks over SDL's virtual joystick devices.
#include "platform/input/virtual/virtual_joystick.h"

#include <SDL.h>

namespace input {

// SetHat hands its position to SDL unchanged, so the header's constants must equal SDL's. A
// difference stops the build here.
static_assert(kHatCentred == SDL_HAT_CENTERED && kHatUp == SDL_HAT_UP && kHatRight == SDL_HAT_RIGHT &&
              kHatDown == SDL_HAT_DOWN && kHatLeft == SDL_HAT_LEFT && kHatRightUp == SDL_HAT_RIGHTUP &&
              kHatRightDown == SDL_HAT_RIGHTDOWN && kHatLeftUp == SDL_HAT_LEFTUP &&
              kHatLeftDown == SDL_HAT_LEFTDOWN);

namespace {
// The header keeps the joystick as void*, so code that includes it does not need SDL.h.
SDL_Joystick* Sdl(void* joystick) { return static_cast<SDL_Joystick*>(joystick); }
}  // namespace

bool StartVirtualJoysticks(std::string* error) {
    // The HIDAPI drivers would claim devices of their own beside the virtual ones.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        if (error != nullptr) *error = SDL_GetError();
        return false;
    }
    SDL_JoystickUpdate();
    return true;
}

void StopVirtualJoysticks() {
    while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) {
        SDL_JoystickDetachVirtual(0);
    }
    SDL_JoystickUpdate();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

int ListedJoystickCount() { return SDL_NumJoysticks(); }

VirtualJoystick::VirtualJoystick(int axes, int buttons, int hats) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
    if (index < 0) {
        error_ = SDL_GetError();
        return;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        error_ = SDL_GetError();
        // Without this the device would stay listed with no object left to detach it.
        SDL_JoystickDetachVirtual(index);
        return;
    }
    // Set only after both steps have worked: a non-null joystick_ is what IsAttached reports and
    // what the setters and Detach test.
    joystick_ = joystick;
    instance_ = SDL_JoystickInstanceID(joystick);
}

VirtualJoystick::~VirtualJoystick() { Detach(); }

void VirtualJoystick::SetAxis(int axis, int16_t value) {
    // After a failed attach or a Detach the pointer is null and the call does nothing, as in the
    // other two setters.
    if (joystick_ != nullptr) SDL_JoystickSetVirtualAxis(Sdl(joystick_), axis, value);
}

void VirtualJoystick::SetButton(int button, bool pressed) {
    if (joystick_ != nullptr) SDL_JoystickSetVirtualButton(Sdl(joystick_), button, pressed ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualJoystick::SetHat(int hat, uint8_t position) {
    if (joystick_ != nullptr) SDL_JoystickSetVirtualHat(Sdl(joystick_), hat, position);
}

void VirtualJoystick::Detach() {
    // The destructor comes here too, after a Detach the caller may already have made.
    if (joystick_ == nullptr) return;
    int index = -1;
    // The place in the list is looked up anew by instance id, because it changes when an earlier
    // device goes: a stick attached at 1 is at 0 once the first has left. If it is no longer
    // listed, index stays -1 and only the close is done.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) index = i;
    }
    SDL_JoystickClose(Sdl(joystick_));
    joystick_ = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
}

}  // namespace input
