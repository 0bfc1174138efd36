// A test fixture over the virtual joysticks of platform/input: it starts the joystick
// subsystem, attaches flight sticks on request with handles that move their controls, and
// detaches them and stops the subsystem afterwards. Real devices would take the first
// device indexes, so the tests skip when any is listed.
//
// Header only: it needs GoogleTest and platform_input_virtual, which every test program using it
// links, while testsupport itself is also built without either (for the benchmarks).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/input/virtual/virtual_joystick.h"

namespace testsupport {

class VirtualJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(input::StartVirtualJoysticks(&error)) << error;
        if (input::ListedJoystickCount() > 0) {
            GTEST_SKIP() << "joystick devices present; the tests need an empty device list";
        }
    }

    void TearDown() override {
        sticks_.clear();
        input::StopVirtualJoysticks();
    }

    // A flight stick with these controls, attached and opened; the fixture detaches it.
    // Axes in order are X, Y, Z (throttle), R (rudder); the first hat is the POV.
    input::VirtualJoystick& Attach(int axes, int buttons, int hats) {
        sticks_.push_back(std::make_unique<input::VirtualJoystick>(axes, buttons, hats));
        EXPECT_TRUE(sticks_.back()->IsAttached()) << sticks_.back()->Error();
        return *sticks_.back();
    }

    std::vector<std::unique_ptr<input::VirtualJoystick>> sticks_;  // detached by TearDown
};

}  // namespace testsupport
