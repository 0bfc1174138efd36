// A test fixture over SDL's virtual joysticks: it starts SDL's joystick subsystem, attaches
// flight sticks on request with handles that move their controls, and detaches them and
// stops the subsystem afterwards. Real devices would take the first device indexes, so
// the tests skip when SDL lists any.
//
// Header only: it needs GoogleTest and SDL2, which every test program using it links,
// while testsupport itself is also built without either (for the benchmarks).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace testsupport {

class VirtualJoystickTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
        SDL_JoystickUpdate();
        if (SDL_NumJoysticks() > 0) {
            GTEST_SKIP() << "joystick devices present; the tests need an empty device list";
        }
    }

    void TearDown() override {
        for (SDL_Joystick* j : handles_) {
            SDL_JoystickClose(j);
        }
        while (SDL_NumJoysticks() > 0 && SDL_JoystickIsVirtual(0)) {
            SDL_JoystickDetachVirtual(0);
        }
        SDL_JoystickUpdate();
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }

    // A flight stick with these controls, opened; the fixture closes it. Axes in SDL's
    // order are X, Y, Z (throttle), R (rudder); the first hat is the POV.
    SDL_Joystick* Attach(int axes, int buttons, int hats) {
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, axes, buttons, hats);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);
        EXPECT_NE(j, nullptr) << SDL_GetError();
        handles_.push_back(j);
        return j;
    }

    std::vector<SDL_Joystick*> handles_;  // open handles, closed by TearDown
};

}  // namespace testsupport
