// The built-in controller models: 22 sticks, 11 throttles, 5 rudders. Row 0 of each table,
// "NONE", stands for no device of that kind (mouse or keyboard).
#pragma once

#include <cstdint>

struct JoystickModel {
    int16_t type;          // 0 mouse; 1 separate button bits; 2 analog hat on the throttle axis; 3 coded button word
    int16_t viewSwitchType;    // 0 none, 2 analog positions, 3 exact codes
    int16_t viewSwitchViews;   // 4 or 8; 0 without a switch
    int16_t viewSwitch2Type;
    int16_t viewSwitch2Views;
    int16_t buttons;
    const char* id;
    const char* forceFeedbackApi;  // "NONE", "IFORCE", "IFORCE2" or "Direct"
    const char* name;
    const char* picture;
};

struct ThrottleModel {
    int16_t binding;      // key binding set the throttle imposes; 0 none
    int32_t analogKind;   // 0 none; 1 analog unless the stick's hat uses the axis; 2 analog
    int16_t buttonsPassedThrough;
    const char* id;
    const char* name;
    const char* picture;
};

struct RudderModel {
    int32_t analog;
    int16_t toeBrakeType;
    const char* id;
    const char* name;
    const char* picture;
};

inline constexpr int kJoystickModelCount = 22;
inline constexpr int kThrottleModelCount = 11;
inline constexpr int kRudderModelCount = 5;

extern const JoystickModel kJoystickModels[kJoystickModelCount];
extern const ThrottleModel kThrottleModels[kThrottleModelCount];
extern const RudderModel kRudderModels[kRudderModelCount];

// First row whose ID equals `id` exactly (case-sensitive); null for none or a null id.
const JoystickModel* FindJoystickModel(const char* id);
const ThrottleModel* FindThrottleModel(const char* id);
const RudderModel* FindRudderModel(const char* id);

// Row n; null outside the table.
const JoystickModel* JoystickModelAt(int n);
const ThrottleModel* ThrottleModelAt(int n);
const RudderModel* RudderModelAt(int n);
