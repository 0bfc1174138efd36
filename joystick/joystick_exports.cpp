// The library's exports, each forwarding to the one CJoystick.
#include "joystick/joystick.h"

#include "joystick/cjoystick.h"

namespace {

// Built when the library loads, on the default multimedia driver. The constructor makes no driver
// call, so readings are 0 and the selected rows null until JOY_InitializeJoystick. Nothing here
// locks it, so callers must not run an initialise or update alongside another export that uses it.
CJoystick g_Joystick;

// The fallbacks of queries that find no row.
const char kNone[] = "NONE";
// Static storage keeps a returned fallback valid after the call, as with the strings of the
// tables.
const char kUnknown[] = "Unknown";
const char kNoPicture[] = "nopic.dib";

// Result is deduced from the fallback, and that sets the type the field is converted to:
// analogKind is an int32_t, yet it comes back as int16_t because the macro casts its fallback to
// that type. The table's values, 0 to 2, fit.
template <typename Row, typename Field, typename Result>
Result FieldOr(const Row* row, Field Row::*field, Result fallback) {
    return row != nullptr ? static_cast<Result>(row->*field) : fallback;
}

}  // namespace

// Each model field is answered three ways: for the selected row, for a row by ID and for a
// row by index, with the same fallback when there is no row.
#define JOY_MODEL_FIELD(Name, Type, RowType, field, fallback, Selected, Find, At) \
    Type JOY_##Name() { return FieldOr(g_Joystick.Selected(), &RowType::field, static_cast<Type>(fallback)); } \
    Type JOY_##Name##OfID(const char* id) { return FieldOr(Find(id), &RowType::field, static_cast<Type>(fallback)); } \
    Type JOY_##Name##OfN(int n) { return FieldOr(At(n), &RowType::field, static_cast<Type>(fallback)); }

// The three wrappers pair a row type with its own selection and lookups, so a field line below
// cannot mix a stick field with a throttle table.
#define JOY_STICK_FIELD(Name, Type, field, fallback) \
    JOY_MODEL_FIELD(Name, Type, JoystickModel, field, fallback, SelectedJoystick, FindJoystickModel, JoystickModelAt)
#define JOY_THROTTLE_FIELD(Name, Type, field, fallback) \
    JOY_MODEL_FIELD(Name, Type, ThrottleModel, field, fallback, SelectedThrottle, FindThrottleModel, ThrottleModelAt)
#define JOY_RUDDER_FIELD(Name, Type, field, fallback) \
    JOY_MODEL_FIELD(Name, Type, RudderModel, field, fallback, SelectedRudder, FindRudderModel, RudderModelAt)

extern "C" {

// Returns the number of devices that answered, which can differ from JOY_GetJoystickCount: if
// device 1 alone answers, this gives 1 and the count gives 0.
int JOY_InitializeJoystick(const char* joystickId, const char* throttleId, const char* rudderId) {
    return g_Joystick.Open(joystickId, throttleId, rudderId);
}
// Makes no driver call unless the last initialise found a device present.
void JOY_UpdateJoystick() { g_Joystick.Poll(); }
int JOY_GetJoystickCount() { return g_Joystick.GetCount(); }

int32_t JOY_GetJoystickX() { return g_Joystick.GetX(); }
int32_t JOY_GetJoystickY() { return g_Joystick.GetY(); }
int32_t JOY_GetJoystickT() { return g_Joystick.GetT(); }
int32_t JOY_GetJoystickR() { return g_Joystick.GetR(); }
int32_t JOY_GetJoystickPOV() { return g_Joystick.GetPOV(); }
int32_t JOY_GetJoystickPOV2() { return g_Joystick.GetPOV2(); }
uint32_t JOY_GetJoystickButtons() { return g_Joystick.GetButtons(); }

// Defines JOY_GetJoystickType, JOY_GetJoystickTypeOfID and JOY_GetJoystickTypeOfN. For CH_PRO the
// by-ID form returns 3; for an ID outside the table it returns 0, the same value as the mouse row.
JOY_STICK_FIELD(GetJoystickType, int16_t, type, 0)
JOY_STICK_FIELD(GetJoystickViewSwitchType, int16_t, viewSwitchType, 0)
JOY_STICK_FIELD(GetJoystickViewSwitchViews, int16_t, viewSwitchViews, 0)
JOY_STICK_FIELD(GetJoystickViewSwitch2Type, int16_t, viewSwitch2Type, 0)
JOY_STICK_FIELD(GetJoystickViewSwitch2Views, int16_t, viewSwitch2Views, 0)
JOY_STICK_FIELD(GetJoystickButtonCount, int16_t, buttons, 0)
JOY_STICK_FIELD(GetJoystickName, const char*, name, kUnknown)
JOY_STICK_FIELD(GetJoystickForceFeedbackAPI, const char*, forceFeedbackApi, kUnknown)
JOY_STICK_FIELD(GetJoystickDIB, const char*, picture, kNoPicture)

JOY_THROTTLE_FIELD(GetThrottleBinding, int16_t, binding, 0)
JOY_THROTTLE_FIELD(IsAnalogThrottle, int16_t, analogKind, 0)
JOY_THROTTLE_FIELD(GetButtonsPassedThruThrottleCount, int16_t, buttonsPassedThrough, 0)
JOY_THROTTLE_FIELD(GetThrottleName, const char*, name, kUnknown)
JOY_THROTTLE_FIELD(GetThrottleDIB, const char*, picture, kNoPicture)

JOY_RUDDER_FIELD(IsAnalogRudder, int, analog, 0)
JOY_RUDDER_FIELD(GetToeBrakeType, int16_t, toeBrakeType, 0)
JOY_RUDDER_FIELD(GetRudderName, const char*, name, kUnknown)
JOY_RUDDER_FIELD(GetRudderDIB, const char*, picture, kNoPicture)

// The IDs have no by-ID query: the caller already holds the ID.
const char* JOY_GetJoystickID() { return FieldOr(g_Joystick.SelectedJoystick(), &JoystickModel::id, kNone); }
// Index 0 and an index outside the table both give "NONE", so the result alone does not tell them
// apart; compare the index with the model count.
const char* JOY_GetJoystickIDOfN(int n) { return FieldOr(JoystickModelAt(n), &JoystickModel::id, kNone); }
const char* JOY_GetThrottleID() { return FieldOr(g_Joystick.SelectedThrottle(), &ThrottleModel::id, kNone); }
const char* JOY_GetThrottleIDOfN(int n) { return FieldOr(ThrottleModelAt(n), &ThrottleModel::id, kNone); }
const char* JOY_GetRudderID() { return FieldOr(g_Joystick.SelectedRudder(), &RudderModel::id, kNone); }
const char* JOY_GetRudderIDOfN(int n) { return FieldOr(RudderModelAt(n), &RudderModel::id, kNone); }

// Valid indexes run from 0 to the count minus one. The int constants fit int16_t easily.
int16_t JOY_GetJoystickModelCount() { return kJoystickModelCount; }
int16_t JOY_GetThrottleModelCount() { return kThrottleModelCount; }
int16_t JOY_GetRudderModelCount() { return kRudderModelCount; }

// Row 0 counts as a match, so "NONE" is supported in each of the three tables, while a null ID
// gives 0.
int JOY_IsSupportedJoystick(const char* id) { return FindJoystickModel(id) != nullptr ? 1 : 0; }
int JOY_IsSupportedThrottle(const char* id) { return FindThrottleModel(id) != nullptr ? 1 : 0; }
int JOY_IsSupportedRudder(const char* id) { return FindRudderModel(id) != nullptr ? 1 : 0; }

// The three outputs are written on every path, so none of the pointers may be null. The same holds
// for the hardware check.
int JOY_CheckDriverSetup(int* driver, int* throttleOrHat, int* rudder) {
    return g_Joystick.CheckDriverSetup(driver, throttleOrHat, rudder);
}
int JOY_CheckHardwareSetup(int* stick, int* throttle, int* rudder) {
    return g_Joystick.CheckHardwareSetup(stick, throttle, rudder);
}

}  // extern "C"
