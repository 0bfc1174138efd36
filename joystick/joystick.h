// The joystick library's exports: plain C functions over the one CJoystick of the library.
//
// Model fields come back as 16-bit values (the rudder's analog flag as int), readings as
// 32-bit values. Strings point into the library's own tables and stay valid while it is
// loaded; the caller never frees them. A query by an ID that no row of its table has, or by
// an index outside the table, returns 0, "NONE" (ID queries), "Unknown" (names and
// force-feedback interfaces) or "nopic.dib" (pictures). IDs compare case-sensitively.
//
// Order of use: the tables answer from load; JOY_InitializeJoystick selects the three models
// and probes the devices (again at every call); JOY_UpdateJoystick polls, after which the
// readings hold the new values.
#pragma once

#include <cstdint>

#if defined(JOYSTICK_LIBRARY_BUILD)
#define JOY_EXPORT __attribute__((visibility("default")))
#else
#define JOY_EXPORT
#endif

extern "C" {

// Life cycle and devices.
JOY_EXPORT int JOY_InitializeJoystick(const char* joystickId, const char* throttleId, const char* rudderId);
JOY_EXPORT void JOY_UpdateJoystick();
JOY_EXPORT int JOY_GetJoystickCount();

// Readings from the last poll. X, Y, buttons and the view switches come from device 0;
// throttle (Z) and rudder (R) from device 1 when device 0 lacks them.
JOY_EXPORT int32_t JOY_GetJoystickX();
JOY_EXPORT int32_t JOY_GetJoystickY();
JOY_EXPORT int32_t JOY_GetJoystickT();
JOY_EXPORT int32_t JOY_GetJoystickR();
JOY_EXPORT int32_t JOY_GetJoystickPOV();
JOY_EXPORT int32_t JOY_GetJoystickPOV2();
JOY_EXPORT uint32_t JOY_GetJoystickButtons();

// The selected models.
JOY_EXPORT int16_t JOY_GetJoystickType();
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchType();
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchViews();
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2Type();
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2Views();
JOY_EXPORT int16_t JOY_GetJoystickButtonCount();
JOY_EXPORT const char* JOY_GetJoystickID();
JOY_EXPORT const char* JOY_GetJoystickName();
JOY_EXPORT const char* JOY_GetJoystickForceFeedbackAPI();
JOY_EXPORT const char* JOY_GetJoystickDIB();
JOY_EXPORT int16_t JOY_GetThrottleBinding();
JOY_EXPORT int16_t JOY_IsAnalogThrottle();
JOY_EXPORT int16_t JOY_GetButtonsPassedThruThrottleCount();
JOY_EXPORT const char* JOY_GetThrottleID();
JOY_EXPORT const char* JOY_GetThrottleName();
JOY_EXPORT const char* JOY_GetThrottleDIB();
JOY_EXPORT int JOY_IsAnalogRudder();
JOY_EXPORT int16_t JOY_GetToeBrakeType();
JOY_EXPORT const char* JOY_GetRudderID();
JOY_EXPORT const char* JOY_GetRudderName();
JOY_EXPORT const char* JOY_GetRudderDIB();

// Models by ID.
JOY_EXPORT int16_t JOY_GetJoystickTypeOfID(const char* id);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchTypeOfID(const char* id);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchViewsOfID(const char* id);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2TypeOfID(const char* id);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2ViewsOfID(const char* id);
JOY_EXPORT int16_t JOY_GetJoystickButtonCountOfID(const char* id);
JOY_EXPORT const char* JOY_GetJoystickNameOfID(const char* id);
JOY_EXPORT const char* JOY_GetJoystickForceFeedbackAPIOfID(const char* id);
JOY_EXPORT const char* JOY_GetJoystickDIBOfID(const char* id);
JOY_EXPORT int16_t JOY_GetThrottleBindingOfID(const char* id);
JOY_EXPORT int16_t JOY_IsAnalogThrottleOfID(const char* id);
JOY_EXPORT int16_t JOY_GetButtonsPassedThruThrottleCountOfID(const char* id);
JOY_EXPORT const char* JOY_GetThrottleNameOfID(const char* id);
JOY_EXPORT const char* JOY_GetThrottleDIBOfID(const char* id);
JOY_EXPORT int JOY_IsAnalogRudderOfID(const char* id);
JOY_EXPORT int16_t JOY_GetToeBrakeTypeOfID(const char* id);
JOY_EXPORT const char* JOY_GetRudderNameOfID(const char* id);
JOY_EXPORT const char* JOY_GetRudderDIBOfID(const char* id);

// Models by row index: 0..21 sticks, 0..10 throttles, 0..4 rudders.
JOY_EXPORT int16_t JOY_GetJoystickTypeOfN(int n);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchTypeOfN(int n);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitchViewsOfN(int n);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2TypeOfN(int n);
JOY_EXPORT int16_t JOY_GetJoystickViewSwitch2ViewsOfN(int n);
JOY_EXPORT int16_t JOY_GetJoystickButtonCountOfN(int n);
JOY_EXPORT const char* JOY_GetJoystickIDOfN(int n);
JOY_EXPORT const char* JOY_GetJoystickNameOfN(int n);
JOY_EXPORT const char* JOY_GetJoystickForceFeedbackAPIOfN(int n);
JOY_EXPORT const char* JOY_GetJoystickDIBOfN(int n);
JOY_EXPORT int16_t JOY_GetThrottleBindingOfN(int n);
JOY_EXPORT int16_t JOY_IsAnalogThrottleOfN(int n);
JOY_EXPORT int16_t JOY_GetButtonsPassedThruThrottleCountOfN(int n);
JOY_EXPORT const char* JOY_GetThrottleIDOfN(int n);
JOY_EXPORT const char* JOY_GetThrottleNameOfN(int n);
JOY_EXPORT const char* JOY_GetThrottleDIBOfN(int n);
JOY_EXPORT int JOY_IsAnalogRudderOfN(int n);
JOY_EXPORT int16_t JOY_GetToeBrakeTypeOfN(int n);
JOY_EXPORT const char* JOY_GetRudderIDOfN(int n);
JOY_EXPORT const char* JOY_GetRudderNameOfN(int n);
JOY_EXPORT const char* JOY_GetRudderDIBOfN(int n);

// Table sizes: 22, 11, 5.
JOY_EXPORT int16_t JOY_GetJoystickModelCount();
JOY_EXPORT int16_t JOY_GetThrottleModelCount();
JOY_EXPORT int16_t JOY_GetRudderModelCount();

// 1 when a row of the table has this ID exactly, else 0.
JOY_EXPORT int JOY_IsSupportedJoystick(const char* id);
JOY_EXPORT int JOY_IsSupportedThrottle(const char* id);
JOY_EXPORT int JOY_IsSupportedRudder(const char* id);

// The set-up checks of the last JOY_InitializeJoystick; each returns 1 when it could tell.
// Driver: driver answered, throttle or hat axis, rudder axis. Hardware: stick, throttle and
// rudder found (always the three together).
JOY_EXPORT int JOY_CheckDriverSetup(int* driver, int* throttleOrHat, int* rudder);
JOY_EXPORT int JOY_CheckHardwareSetup(int* stick, int* throttle, int* rudder);

}  // extern "C"
