// The library's dynamic symbol table: the JOY_ names, undecorated, and nothing of its insides.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// The names are plain strings for dlsym, so each must match its exported symbol letter for letter.
// An export that is added or removed needs a change here and in the count checked below.
const char* const kExports[] = {
    "JOY_InitializeJoystick", "JOY_UpdateJoystick", "JOY_GetJoystickCount",
    "JOY_GetJoystickX", "JOY_GetJoystickY", "JOY_GetJoystickT", "JOY_GetJoystickR",
    "JOY_GetJoystickPOV", "JOY_GetJoystickPOV2", "JOY_GetJoystickButtons",
    "JOY_GetJoystickType", "JOY_GetJoystickViewSwitchType", "JOY_GetJoystickViewSwitchViews",
    "JOY_GetJoystickViewSwitch2Type", "JOY_GetJoystickViewSwitch2Views", "JOY_GetJoystickButtonCount",
    "JOY_GetJoystickID", "JOY_GetJoystickName", "JOY_GetJoystickForceFeedbackAPI", "JOY_GetJoystickDIB",
    "JOY_GetThrottleBinding", "JOY_IsAnalogThrottle", "JOY_GetButtonsPassedThruThrottleCount",
    "JOY_GetThrottleID", "JOY_GetThrottleName", "JOY_GetThrottleDIB",
    "JOY_IsAnalogRudder", "JOY_GetToeBrakeType", "JOY_GetRudderID", "JOY_GetRudderName", "JOY_GetRudderDIB",
    "JOY_GetJoystickTypeOfID", "JOY_GetJoystickViewSwitchTypeOfID", "JOY_GetJoystickViewSwitchViewsOfID",
    "JOY_GetJoystickViewSwitch2TypeOfID", "JOY_GetJoystickViewSwitch2ViewsOfID",
    "JOY_GetJoystickButtonCountOfID", "JOY_GetJoystickNameOfID", "JOY_GetJoystickForceFeedbackAPIOfID",
    "JOY_GetJoystickDIBOfID", "JOY_GetThrottleBindingOfID", "JOY_IsAnalogThrottleOfID",
    "JOY_GetButtonsPassedThruThrottleCountOfID", "JOY_GetThrottleNameOfID", "JOY_GetThrottleDIBOfID",
    "JOY_IsAnalogRudderOfID", "JOY_GetToeBrakeTypeOfID", "JOY_GetRudderNameOfID", "JOY_GetRudderDIBOfID",
    "JOY_GetJoystickTypeOfN", "JOY_GetJoystickViewSwitchTypeOfN", "JOY_GetJoystickViewSwitchViewsOfN",
    "JOY_GetJoystickViewSwitch2TypeOfN", "JOY_GetJoystickViewSwitch2ViewsOfN",
    "JOY_GetJoystickButtonCountOfN", "JOY_GetJoystickIDOfN", "JOY_GetJoystickNameOfN",
    "JOY_GetJoystickForceFeedbackAPIOfN", "JOY_GetJoystickDIBOfN", "JOY_GetThrottleBindingOfN",
    "JOY_IsAnalogThrottleOfN", "JOY_GetButtonsPassedThruThrottleCountOfN", "JOY_GetThrottleIDOfN",
    "JOY_GetThrottleNameOfN", "JOY_GetThrottleDIBOfN", "JOY_IsAnalogRudderOfN", "JOY_GetToeBrakeTypeOfN",
    "JOY_GetRudderIDOfN", "JOY_GetRudderNameOfN", "JOY_GetRudderDIBOfN",
    "JOY_GetJoystickModelCount", "JOY_GetThrottleModelCount", "JOY_GetRudderModelCount",
    "JOY_IsSupportedJoystick", "JOY_IsSupportedThrottle", "JOY_IsSupportedRudder",
    "JOY_CheckDriverSetup", "JOY_CheckHardwareSetup",
};

// Opens the built library anew for each test and looks names up through its handle, so the result
// does not depend on what the test program itself links.
class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = std::string(SKYREN_BINARY_DIR) + "/joystick/libjoystick.so";
        // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here
        // and not at a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries
        // loaded afterwards.
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle can be null
    // here.
    void TearDown() override {
        if (library_ != nullptr) {
            dlclose(library_);
        }
    }
    void* library_ = nullptr;
};

TEST_F(Exports, EveryNameIsThere) {
    // Catches an entry lost from the list, which the loop alone would not notice.
    EXPECT_EQ(std::size(kExports), 78u);
    for (const char* name : kExports) {
        EXPECT_NE(dlsym(library_, name), nullptr) << name;
    }
}

// These are C++ mangled names, which encode the parameter types. A changed signature changes the
// name, so the entry here must follow it; otherwise the lookup finds nothing whether or not the
// function is hidden.
TEST_F(Exports, InsidesStayHidden) {
    for (const char* name : {"_Z13joyGetNumDevsv", "_Z11joyGetPosExjP9JOYINFOEX", "_Z17FindJoystickModelPKc",
                             "_ZN9CJoystick4OpenEPKcS1_S1_", "_Z24MultimediaJoystickDriverv"}) {
        EXPECT_EQ(dlsym(library_, name), nullptr) << name;
    }
}

}  // namespace
