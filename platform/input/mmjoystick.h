// The multimedia joystick calls: joyGetNumDevs, joyGetDevCapsA, joyGetPos, joyGetPosEx.
//
// They are answered by SDL's joystick subsystem (no SDL video; the subsystem starts at the
// first call). Device ids are the order in which SDL enumerates the joysticks. Asking for an
// id's capabilities binds the id to the device SDL lists at that place; the position calls
// then keep reading that device, and once it is gone they answer JOYERR_UNPLUGGED, as an
// unplugged stick did, until the capabilities are asked for again.
//
// Axes map in SDL's order to X, Y, Z, R, U, V and read 0..65535 (centre 32768), the range
// the Windows driver reported. The first hat is the point of view, in hundredths of a
// degree clockwise from forward, JOY_POVCENTERED (65535) when centred.
#pragma once

#include <cstdint>

// Results.
inline constexpr uint32_t JOYERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_NODRIVER = 6;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
inline constexpr uint32_t JOYERR_PARMS = 165;
inline constexpr uint32_t JOYERR_NOCANDO = 166;
inline constexpr uint32_t JOYERR_UNPLUGGED = 167;

// Device ids.
inline constexpr uint32_t JOYSTICKID1 = 0;
inline constexpr uint32_t JOYSTICKID2 = 1;

// JOYCAPSA::wCaps.
inline constexpr uint32_t JOYCAPS_HASZ = 0x0001;
inline constexpr uint32_t JOYCAPS_HASR = 0x0002;
inline constexpr uint32_t JOYCAPS_HASU = 0x0004;
inline constexpr uint32_t JOYCAPS_HASV = 0x0008;
inline constexpr uint32_t JOYCAPS_HASPOV = 0x0010;
inline constexpr uint32_t JOYCAPS_POV4DIR = 0x0020;
inline constexpr uint32_t JOYCAPS_POVCTS = 0x0040;

// JOYINFOEX::dwFlags.
inline constexpr uint32_t JOY_RETURNX = 0x0001;
inline constexpr uint32_t JOY_RETURNY = 0x0002;
inline constexpr uint32_t JOY_RETURNZ = 0x0004;
inline constexpr uint32_t JOY_RETURNR = 0x0008;
inline constexpr uint32_t JOY_RETURNU = 0x0010;
inline constexpr uint32_t JOY_RETURNV = 0x0020;
inline constexpr uint32_t JOY_RETURNPOV = 0x0040;
inline constexpr uint32_t JOY_RETURNBUTTONS = 0x0080;
inline constexpr uint32_t JOY_RETURNRAWDATA = 0x0100;
inline constexpr uint32_t JOY_RETURNPOVCTS = 0x0200;
inline constexpr uint32_t JOY_RETURNCENTERED = 0x0400;
inline constexpr uint32_t JOY_RETURNALL = JOY_RETURNX | JOY_RETURNY | JOY_RETURNZ | JOY_RETURNR |
                                          JOY_RETURNU | JOY_RETURNV | JOY_RETURNPOV |
                                          JOY_RETURNBUTTONS;

// Point-of-view values, hundredths of a degree.
inline constexpr uint32_t JOY_POVCENTERED = 0xFFFF;
inline constexpr uint32_t JOY_POVFORWARD = 0;
inline constexpr uint32_t JOY_POVRIGHT = 9000;
inline constexpr uint32_t JOY_POVBACKWARD = 18000;
inline constexpr uint32_t JOY_POVLEFT = 27000;

// Button bits of JOYINFO::wButtons (JOYINFOEX::dwButtons holds buttons 1..32 as bits 0..31).
inline constexpr uint32_t JOY_BUTTON1 = 0x0001;
inline constexpr uint32_t JOY_BUTTON2 = 0x0002;
inline constexpr uint32_t JOY_BUTTON3 = 0x0004;
inline constexpr uint32_t JOY_BUTTON4 = 0x0008;

// How many ids the driver offers (joyGetNumDevs), as the Windows joystick driver did.
inline constexpr uint32_t kJoystickIdCount = 16;

struct JOYCAPSA {
    uint16_t wMid;
    uint16_t wPid;
    char szPname[32];
    uint32_t wXmin, wXmax;
    uint32_t wYmin, wYmax;
    uint32_t wZmin, wZmax;
    uint32_t wNumButtons;
    uint32_t wPeriodMin, wPeriodMax;
    uint32_t wRmin, wRmax;
    uint32_t wUmin, wUmax;
    uint32_t wVmin, wVmax;
    uint32_t wCaps;
    uint32_t wMaxAxes;
    uint32_t wNumAxes;
    uint32_t wMaxButtons;
};

struct JOYINFO {
    uint32_t wXpos;
    uint32_t wYpos;
    uint32_t wZpos;
    uint32_t wButtons;  // JOY_BUTTON1..JOY_BUTTON4
};

// Thirteen 32-bit fields: dwSize must be sizeof(JOYINFOEX), 52.
struct JOYINFOEX {
    uint32_t dwSize;
    uint32_t dwFlags;
    uint32_t dwXpos;
    uint32_t dwYpos;
    uint32_t dwZpos;
    uint32_t dwRpos;
    uint32_t dwUpos;
    uint32_t dwVpos;
    uint32_t dwButtons;
    uint32_t dwButtonNumber;  // how many buttons are pressed
    uint32_t dwPOV;
    uint32_t dwReserved1;
    uint32_t dwReserved2;
};
static_assert(sizeof(JOYINFOEX) == 52);

// kJoystickIdCount while the joystick subsystem runs, 0 when it cannot start (no driver).
uint32_t joyGetNumDevs();

// Capabilities of the device at place `id` of SDL's list, binding the id to it.
// JOYERR_PARMS when no device is there or the id is out of range; MMSYSERR_INVALPARAM for a
// null pointer or a size below sizeof(JOYCAPSA); MMSYSERR_NODRIVER without a driver.
uint32_t joyGetDevCapsA(uint32_t id, JOYCAPSA* caps, uint32_t size);

// Position of the device bound to `id` (X, Y, Z and buttons 1..4). JOYERR_UNPLUGGED when the
// device is gone or none is there; the structure is then left as it was.
uint32_t joyGetPos(uint32_t id, JOYINFO* info);

// Extended position: fills the fields that info->dwFlags asks for. JOYERR_PARMS when dwSize
// is not sizeof(JOYINFOEX); otherwise the results of joyGetPos.
uint32_t joyGetPosEx(uint32_t id, JOYINFOEX* info);
