// The multimedia joystick calls over virtual joysticks.
#include "platform/input/mmjoystick.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testsupport/virtual_joystick.h"

namespace {

// Virtual devices the test attaches, with the handles that move their controls.
class VirtualSticks : public testsupport::VirtualJoystickTest {
protected:
    void SetUp() override {
        VirtualJoystickTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be looked for here before going on.
        if (HasFatalFailure()) return;
        // The count is of the ids the calls accept, not of attached devices: it is expected in
        // full although no test has attached a stick yet.
        ASSERT_EQ(joyGetNumDevs(), kJoystickIdCount);
    }
    // As a client does: the capabilities first, which binds the id to the listed device.
    static void Probe(uint32_t id) {
        JOYCAPSA caps{};
        // A failed ASSERT leaves only Probe. The calling test runs on, and its later reads then
        // fail as well.
        ASSERT_EQ(joyGetDevCapsA(id, &caps, sizeof caps), JOYERR_NOERROR);
    }
};

TEST_F(VirtualSticks, NoDeviceAnswersParmsAndUnplugged) {
    JOYCAPSA caps{};
    // The two kinds of call answer an absent device differently: the capabilities call with
    // JOYERR_PARMS, the position calls with JOYERR_UNPLUGGED.
    EXPECT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_PARMS);
    JOYINFO info{1, 2, 3, 4};
    EXPECT_EQ(joyGetPos(JOYSTICKID1, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(info.wXpos, 1u);  // left as it was
    JOYINFOEX ex{};
    ex.dwSize = sizeof ex;
    ex.dwFlags = JOY_RETURNALL;
    // This id has not even been asked for its capabilities, and the answer is the same as for the
    // id that was.
    EXPECT_EQ(joyGetPosEx(JOYSTICKID2, &ex), JOYERR_UNPLUGGED);
}

TEST_F(VirtualSticks, BadArgumentsAreRefused) {
    Attach(2, 2, 0);
    // With id 0 bound to a present device, the refusals below can come only from the arguments.
    Probe(0);
    JOYCAPSA caps{};
    EXPECT_EQ(joyGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    EXPECT_EQ(joyGetDevCapsA(0, &caps, sizeof caps - 1), MMSYSERR_INVALPARAM);
    // Ids run from 0 to kJoystickIdCount - 1, so the count itself is the first one out of range.
    EXPECT_EQ(joyGetDevCapsA(kJoystickIdCount, &caps, sizeof caps), JOYERR_PARMS);
    EXPECT_EQ(joyGetPos(0, nullptr), MMSYSERR_INVALPARAM);
    JOYINFO info{};
    EXPECT_EQ(joyGetPos(kJoystickIdCount, &info), JOYERR_PARMS);
    JOYINFOEX ex{};
    ex.dwSize = sizeof ex - 4;
    // joyGetPosEx answers JOYERR_PARMS for a wrong dwSize and for a null pointer alike, while
    // joyGetPos answers null with MMSYSERR_INVALPARAM.
    EXPECT_EQ(joyGetPosEx(0, &ex), JOYERR_PARMS);
    EXPECT_EQ(joyGetPosEx(0, nullptr), JOYERR_PARMS);
    ex.dwSize = sizeof ex;
    // The control case: the same structure with the right size is accepted, even though dwFlags is
    // 0 and asks for no field.
    EXPECT_EQ(joyGetPosEx(0, &ex), JOYERR_NOERROR);
}

TEST_F(VirtualSticks, CapabilitiesFollowAxesButtonsAndHat) {
    struct Case {
        int axes, buttons, hats;
        uint32_t wCaps;
    };
    // The third axis adds Z, the fourth R, the fifth and sixth U and V. The last two rows go past
    // the limits: 40 buttons are reported as 32, 8 axes as 6, and a second hat adds no flag.
    const Case cases[] = {
        {2, 4, 0, 0},
        {3, 4, 0, JOYCAPS_HASZ},
        {4, 8, 0, JOYCAPS_HASZ | JOYCAPS_HASR},
        {6, 40, 1, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV |
                       JOYCAPS_POV4DIR | JOYCAPS_POVCTS},
        {8, 1, 2, JOYCAPS_HASZ | JOYCAPS_HASR | JOYCAPS_HASU | JOYCAPS_HASV | JOYCAPS_HASPOV |
                      JOYCAPS_POV4DIR | JOYCAPS_POVCTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axes);
        input::VirtualJoystick& stick = Attach(c.axes, c.buttons, c.hats);
        JOYCAPSA caps{};
        // This call also binds id 0 afresh, since the device of the case before has been detached.
        ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
        EXPECT_EQ(caps.wCaps, c.wCaps);
        EXPECT_EQ(caps.wNumAxes, static_cast<uint32_t>(std::min(c.axes, 6)));
        EXPECT_EQ(caps.wNumButtons, static_cast<uint32_t>(std::min(c.buttons, 32)));
        EXPECT_EQ(caps.wXmin, 0u);
        EXPECT_EQ(caps.wXmax, 65535u);
        EXPECT_EQ(caps.wRmax, 65535u);
        EXPECT_EQ(caps.szPname[sizeof caps.szPname - 1], '\0');
        // Each case reads id 0, so this stick must leave the list before the next one is attached.
        stick.Detach();
    }
}

TEST_F(VirtualSticks, AxesReadInTheDriversRange) {
    input::VirtualJoystick& j = Attach(6, 0, 0);
    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    // The driver's value is SDL's plus 32768, which moves -32768..32767 to 0..65535: -1 becomes
    // 32767 and the centre 0 becomes 32768.
    const struct { int16_t sdl; uint32_t driver; } values[] = {
        {-32768, 0}, {-1, 32767}, {0, 32768}, {1, 32769}, {32767, 65535}};
    for (const auto& v : values) {
        // Only X takes the value under test. Axes 1 to 5 hold 1000 to 5000, so Y must read 33768
        // and V 37768 in every round.
        for (int axis = 0; axis < 6; ++axis) {
            // Each axis gets its own value so that a mixed-up axis shows.
            j.SetAxis(axis, axis == 0 ? v.sdl : static_cast<int16_t>(axis * 1000));
        }
        JOYINFOEX ex{};
        ex.dwSize = sizeof ex;
        ex.dwFlags = JOY_RETURNALL;
        ASSERT_EQ(joyGetPosEx(0, &ex), JOYERR_NOERROR);
        EXPECT_EQ(ex.dwXpos, v.driver);
        EXPECT_EQ(ex.dwYpos, 32768u + 1000);
        EXPECT_EQ(ex.dwZpos, 32768u + 2000);
        EXPECT_EQ(ex.dwRpos, 32768u + 3000);
        EXPECT_EQ(ex.dwUpos, 32768u + 4000);
        EXPECT_EQ(ex.dwVpos, 32768u + 5000);
        JOYINFO info{};
        ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
        EXPECT_EQ(info.wXpos, v.driver);
        EXPECT_EQ(info.wYpos, 32768u + 1000);
        EXPECT_EQ(info.wZpos, 32768u + 2000);
    }
}

TEST_F(VirtualSticks, MissingAxesReadZero) {
    Attach(2, 1, 0);
    Probe(0);
    JOYINFO info{9, 9, 9, 9};
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
    // A present axis at rest reads the centre, 32768, while the absent Z reads 0: neither the
    // centre nor the 9 put there beforehand.
    EXPECT_EQ(info.wXpos, 32768u);
    EXPECT_EQ(info.wZpos, 0u);
}

TEST_F(VirtualSticks, ButtonWordsAndPressedCount) {
    input::VirtualJoystick& j = Attach(2, 40, 0);
    Probe(0);
    for (int b : {0, 3, 9, 31, 35}) {
        j.SetButton(b, true);
    }
    JOYINFOEX ex{};
    ex.dwSize = sizeof ex;
    ex.dwFlags = JOY_RETURNBUTTONS;
    ASSERT_EQ(joyGetPosEx(0, &ex), JOYERR_NOERROR);
    // Buttons 0, 3, 9 and 31 give 0x1 + 0x8 + 0x200 + 0x80000000. Button 35 is held too, but is
    // missing from the count below as well, which is 4 and not 5.
    EXPECT_EQ(ex.dwButtons, 0x80000209u);  // buttons beyond 32 have no bit
    EXPECT_EQ(ex.dwButtonNumber, 4u);
    JOYINFO info{};
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
    // The short call reports only the first four buttons, so 9 and 31 do not show although they
    // are still held.
    EXPECT_EQ(info.wButtons, JOY_BUTTON1 | JOY_BUTTON4);
    j.SetButton(0, false);
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.wButtons, JOY_BUTTON4);
}

TEST_F(VirtualSticks, HatReadsHundredthsOfADegree) {
    input::VirtualJoystick& j = Attach(2, 0, 1);
    Probe(0);
    // Angles run clockwise from up: right-up is 45 degrees and reads 4500, left-up is 315 degrees
    // and reads 31500.
    const struct { uint8_t hat; uint32_t pov; } positions[] = {
        {input::kHatCentred, JOY_POVCENTERED}, {input::kHatUp, JOY_POVFORWARD},
        {input::kHatRightUp, 4500},           {input::kHatRight, JOY_POVRIGHT},
        {input::kHatRightDown, 13500},        {input::kHatDown, JOY_POVBACKWARD},
        {input::kHatLeftDown, 22500},         {input::kHatLeft, JOY_POVLEFT},
        {input::kHatLeftUp, 31500}};
    for (const auto& p : positions) {
        j.SetHat(0, p.hat);
        // Either flag alone fills dwPOV, and both give the diagonals, not just the four main
        // directions.
        for (uint32_t flag : {JOY_RETURNPOV, JOY_RETURNPOVCTS}) {
            JOYINFOEX ex{};
            ex.dwSize = sizeof ex;
            ex.dwFlags = flag;
            ASSERT_EQ(joyGetPosEx(0, &ex), JOYERR_NOERROR);
            EXPECT_EQ(ex.dwPOV, p.pov) << int{p.hat};
        }
    }
}

TEST_F(VirtualSticks, OnlyTheAskedFieldsAreFilled) {
    input::VirtualJoystick& j = Attach(6, 4, 1);
    Probe(0);
    j.SetButton(1, true);
    JOYINFOEX ex{};
    ex.dwSize = sizeof ex;
    // The 7 marks a field as untouched. No control here could read 7: the axes rest at 32768, and
    // button 1 alone would give 2.
    ex.dwXpos = ex.dwYpos = ex.dwZpos = ex.dwRpos = ex.dwUpos = ex.dwVpos = 7;
    ex.dwButtons = ex.dwButtonNumber = ex.dwPOV = 7;
    ex.dwFlags = JOY_RETURNY | JOY_RETURNR;
    ASSERT_EQ(joyGetPosEx(0, &ex), JOYERR_NOERROR);
    EXPECT_EQ(ex.dwXpos, 7u);
    EXPECT_EQ(ex.dwYpos, 32768u);
    EXPECT_EQ(ex.dwZpos, 7u);
    EXPECT_EQ(ex.dwRpos, 32768u);
    EXPECT_EQ(ex.dwUpos, 7u);
    EXPECT_EQ(ex.dwVpos, 7u);
    EXPECT_EQ(ex.dwButtons, 7u);
    EXPECT_EQ(ex.dwPOV, 7u);
}

TEST_F(VirtualSticks, TwoDevicesInSdlOrder) {
    input::VirtualJoystick& first = Attach(2, 2, 0);
    input::VirtualJoystick& second = Attach(4, 2, 0);
    // The X axes stand at opposite ends, so ids that were swapped would show as 65535 and 0
    // instead of 0 and 65535.
    first.SetAxis(0, -32768);
    second.SetAxis(0, 32767);
    JOYCAPSA caps{};
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID1, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 2u);
    ASSERT_EQ(joyGetDevCapsA(JOYSTICKID2, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 4u);
    // Two devices take ids 0 and 1, so id 2 has nothing to describe.
    EXPECT_EQ(joyGetDevCapsA(2, &caps, sizeof caps), JOYERR_PARMS);
    JOYINFO a{}, b{};
    ASSERT_EQ(joyGetPos(JOYSTICKID1, &a), JOYERR_NOERROR);
    ASSERT_EQ(joyGetPos(JOYSTICKID2, &b), JOYERR_NOERROR);
    EXPECT_EQ(a.wXpos, 0u);
    EXPECT_EQ(b.wXpos, 65535u);
}

TEST_F(VirtualSticks, ADeviceThatGoesReadsAsUnpluggedUntilAskedAgain) {
    input::VirtualJoystick& first = Attach(2, 2, 0);
    input::VirtualJoystick& second = Attach(4, 2, 0);
    second.SetAxis(0, 32767);
    JOYCAPSA caps{};
    // Both ids are bound before the unplugging, which is what the reads after it depend on.
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    ASSERT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_NOERROR);
    JOYINFO info{};
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);

    first.Detach();

    // Id 0 does not move on to the device that is now listed first.
    info = JOYINFO{5, 5, 5, 5};
    EXPECT_EQ(joyGetPos(0, &info), JOYERR_UNPLUGGED);
    EXPECT_EQ(info.wXpos, 5u);
    JOYINFOEX ex{};
    ex.dwSize = sizeof ex;
    ex.dwFlags = JOY_RETURNALL;
    EXPECT_EQ(joyGetPosEx(0, &ex), JOYERR_UNPLUGGED);
    // The second stick is now first in the list, yet id 1 still reads it: the binding follows the
    // device and not its place.
    ASSERT_EQ(joyGetPos(1, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.wXpos, 65535u);

    // Asking again takes the list as it is now.
    ASSERT_EQ(joyGetDevCapsA(0, &caps, sizeof caps), JOYERR_NOERROR);
    EXPECT_EQ(caps.wNumAxes, 4u);
    ASSERT_EQ(joyGetPos(0, &info), JOYERR_NOERROR);
    EXPECT_EQ(info.wXpos, 65535u);
    // One device is left and it is listed first, so asking again finds nothing for id 1.
    EXPECT_EQ(joyGetDevCapsA(1, &caps, sizeof caps), JOYERR_PARMS);
}

}  // namespace
