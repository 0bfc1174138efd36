// The multimedia joystick calls over SDL's joystick subsystem.
#include "platform/input/mmjoystick.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class DriverState { NotStarted, Running, Missing };

// One device id: the SDL joystick it is bound to, if any.
struct Slot {
    SDL_Joystick* joystick = nullptr;
    SDL_JoystickID instance = -1;
};

struct Driver {
    DriverState state = DriverState::NotStarted;
    std::array<Slot, kJoystickIdCount> slots{};
};

Driver& TheDriver() {
    static Driver driver;
    return driver;
}

// Starts the joystick subsystem at the first call. The game has no SDL window: SDL must
// not take over the process's signals and must read the devices whatever window has focus.
bool DriverRunning() {
    Driver& d = TheDriver();
    if (d.state == DriverState::NotStarted) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
            // Nobody drains SDL's event queue for joysticks: readings are polled.
            SDL_JoystickEventState(SDL_IGNORE);
            d.state = DriverState::Running;
        } else {
            d.state = DriverState::Missing;
        }
    }
    return d.state == DriverState::Running;
}

void Unbind(Slot& slot) {
    if (slot.joystick != nullptr) {
        SDL_JoystickClose(slot.joystick);
    }
    slot = Slot{};
}

// Binds the slot to the device at place `index` of SDL's list; false when none is there.
bool BindToListed(Slot& slot, int index) {
    if (index >= SDL_NumJoysticks()) {
        Unbind(slot);
        return false;
    }
    const SDL_JoystickID listed = SDL_JoystickGetDeviceInstanceID(index);
    if (slot.joystick != nullptr && slot.instance == listed && SDL_JoystickGetAttached(slot.joystick)) {
        return true;
    }
    Unbind(slot);
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (joystick == nullptr) {
        return false;
    }
    slot.joystick = joystick;
    slot.instance = SDL_JoystickInstanceID(joystick);
    return true;
}

constexpr int kMaxAxes = 6;      // X, Y, Z, R, U, V
constexpr int kMaxButtons = 32;  // the bits of dwButtons

// SDL's -32768..32767 as the driver's 0..65535.
uint32_t AxisValue(SDL_Joystick* joystick, int axis) {
    if (axis >= SDL_JoystickNumAxes(joystick)) {
        return 0;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(SDL_JoystickGetAxis(joystick, axis)) + 32768);
}

uint32_t ButtonWord(SDL_Joystick* joystick, uint32_t* pressed) {
    const int count = std::min(SDL_JoystickNumButtons(joystick), kMaxButtons);
    uint32_t word = 0;
    uint32_t n = 0;
    for (int i = 0; i < count; ++i) {
        if (SDL_JoystickGetButton(joystick, i) != 0) {
            word |= 1u << i;
            ++n;
        }
    }
    if (pressed != nullptr) {
        *pressed = n;
    }
    return word;
}

uint32_t PointOfView(SDL_Joystick* joystick) {
    if (SDL_JoystickNumHats(joystick) < 1) {
        return JOY_POVCENTERED;
    }
    switch (SDL_JoystickGetHat(joystick, 0)) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return JOY_POVCENTERED;
    }
}

// The joystick to read for a position call, with the call's result.
uint32_t ReadableJoystick(uint32_t id, SDL_Joystick** out) {
    if (!DriverRunning()) {
        return MMSYSERR_NODRIVER;
    }
    if (id >= kJoystickIdCount) {
        return JOYERR_PARMS;
    }
    SDL_JoystickUpdate();
    Slot& slot = TheDriver().slots[id];
    if (slot.joystick == nullptr && !BindToListed(slot, static_cast<int>(id))) {
        return JOYERR_UNPLUGGED;
    }
    if (!SDL_JoystickGetAttached(slot.joystick)) {
        return JOYERR_UNPLUGGED;
    }
    *out = slot.joystick;
    return JOYERR_NOERROR;
}

}  // namespace

uint32_t joyGetNumDevs() {
    return DriverRunning() ? kJoystickIdCount : 0;
}

uint32_t joyGetDevCapsA(uint32_t id, JOYCAPSA* caps, uint32_t size) {
    if (!DriverRunning()) {
        return MMSYSERR_NODRIVER;
    }
    if (caps == nullptr || size < sizeof(JOYCAPSA)) {
        return MMSYSERR_INVALPARAM;
    }
    if (id >= kJoystickIdCount) {
        return JOYERR_PARMS;
    }
    SDL_JoystickUpdate();  // takes in devices that came or went
    Slot& slot = TheDriver().slots[id];
    if (!BindToListed(slot, static_cast<int>(id))) {
        return JOYERR_PARMS;
    }
    SDL_Joystick* joystick = slot.joystick;

    JOYCAPSA c{};
    c.wMid = SDL_JoystickGetVendor(joystick);
    c.wPid = SDL_JoystickGetProduct(joystick);
    if (const char* name = SDL_JoystickName(joystick)) {
        std::strncpy(c.szPname, name, sizeof(c.szPname) - 1);
    }
    const int axes = std::clamp(SDL_JoystickNumAxes(joystick), 0, kMaxAxes);
    c.wXmax = c.wYmax = c.wZmax = c.wRmax = c.wUmax = c.wVmax = 65535;
    c.wNumButtons = static_cast<uint32_t>(std::clamp(SDL_JoystickNumButtons(joystick), 0, kMaxButtons));
    c.wPeriodMin = 10;    // the game polls once per frame; the bounds are
    c.wPeriodMax = 1000;  // what a driver reported for its own polling
    c.wCaps = (axes >= 3 ? JOYCAPS_HASZ : 0) | (axes >= 4 ? JOYCAPS_HASR : 0) |
              (axes >= 5 ? JOYCAPS_HASU : 0) | (axes >= 6 ? JOYCAPS_HASV : 0);
    if (SDL_JoystickNumHats(joystick) > 0) {
        // An SDL hat is an eight-way switch: its angles are exact in either reporting mode.
        c.wCaps |= JOYCAPS_HASPOV | JOYCAPS_POV4DIR | JOYCAPS_POVCTS;
    }
    c.wMaxAxes = kMaxAxes;
    c.wNumAxes = static_cast<uint32_t>(axes);
    c.wMaxButtons = kMaxButtons;
    *caps = c;
    return JOYERR_NOERROR;
}

uint32_t joyGetPos(uint32_t id, JOYINFO* info) {
    if (info == nullptr) {
        return MMSYSERR_INVALPARAM;
    }
    SDL_Joystick* joystick = nullptr;
    const uint32_t result = ReadableJoystick(id, &joystick);
    if (result != JOYERR_NOERROR) {
        return result;
    }
    info->wXpos = AxisValue(joystick, 0);
    info->wYpos = AxisValue(joystick, 1);
    info->wZpos = AxisValue(joystick, 2);
    info->wButtons = ButtonWord(joystick, nullptr) & (JOY_BUTTON1 | JOY_BUTTON2 | JOY_BUTTON3 | JOY_BUTTON4);
    return JOYERR_NOERROR;
}

uint32_t joyGetPosEx(uint32_t id, JOYINFOEX* info) {
    if (info == nullptr || info->dwSize != sizeof(JOYINFOEX)) {
        return JOYERR_PARMS;
    }
    SDL_Joystick* joystick = nullptr;
    const uint32_t result = ReadableJoystick(id, &joystick);
    if (result != JOYERR_NOERROR) {
        return result;
    }
    const uint32_t flags = info->dwFlags;
    if (flags & JOY_RETURNX) info->dwXpos = AxisValue(joystick, 0);
    if (flags & JOY_RETURNY) info->dwYpos = AxisValue(joystick, 1);
    if (flags & JOY_RETURNZ) info->dwZpos = AxisValue(joystick, 2);
    if (flags & JOY_RETURNR) info->dwRpos = AxisValue(joystick, 3);
    if (flags & JOY_RETURNU) info->dwUpos = AxisValue(joystick, 4);
    if (flags & JOY_RETURNV) info->dwVpos = AxisValue(joystick, 5);
    if (flags & JOY_RETURNBUTTONS) info->dwButtons = ButtonWord(joystick, &info->dwButtonNumber);
    if (flags & (JOY_RETURNPOV | JOY_RETURNPOVCTS)) info->dwPOV = PointOfView(joystick);
    return JOYERR_NOERROR;
}
