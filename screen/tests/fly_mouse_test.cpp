#include "screen/fly_mouse.h"

#include <gtest/gtest.h>

#include "sim/model/aircraft_table.h"

namespace {

class FlyMouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FlyMouse.Reset();
        ResetMouseFlightControls();
        g_MouseScaling = MouseScaling{};
    }
    void TearDown() override { SetUp(); }
    Aircraft a{};
};

TEST_F(FlyMouseTest, TheBoxOfA640x480WindowKeepsTheCursorAndPutsItBackInItsMiddle) {
    const MouseLookBox box = MouseLookBoxFor(640, 480);
    EXPECT_EQ(box.left, 128);
    EXPECT_EQ(box.right, 512);
    g_FlyMouse.SetPosition(320, 240);
    int32_t x = 512, y = 240;
    EXPECT_FALSE(FlyMouseMove(box, &x, &y));  // still inside
    x = 513;
    y = 250;
    ASSERT_TRUE(FlyMouseMove(box, &x, &y));
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // The motion up to 513 counts; the warp back adds none.
    int32_t dx = 0, dy = 0;
    g_FlyMouse.GetMotion(&dx, &dy);
    EXPECT_EQ(dx, 193);
    EXPECT_EQ(dy, 10);
    x = 322;
    y = 240;
    EXPECT_FALSE(FlyMouseMove(box, &x, &y));
    g_FlyMouse.GetMotion(&dx, &dy);
    EXPECT_EQ(dx, 195);
}

TEST_F(FlyMouseTest, ButtonsCountPressesAndDoubleClicksAsTwo) {
    g_FlyMouse.ButtonDown(0);
    g_FlyMouse.ButtonUp(0);
    g_FlyMouse.ButtonDown(0);  // the double click's second press
    EXPECT_EQ(g_FlyMouse.GetPresses(0), 2);
    EXPECT_TRUE(g_FlyMouse.Held(0));
    g_FlyMouse.ButtonDown(7);
    EXPECT_EQ(g_FlyMouse.GetPresses(7), 0);
}

TEST_F(FlyMouseTest, TwoClicksWithin29TicksCentreTheStickAndAt30TheyDoNot) {
    for (uint32_t apart : {29u, 30u}) {
        SetUp();
        a.stickRoll = 80;
        a.stickPitch = -40;
        g_FlyMouse.ButtonDown(0);
        g_FlyMouse.ButtonUp(0);
        ReadMouseFlightControls(a, 1000, false);
        g_FlyMouse.ButtonDown(0);
        g_FlyMouse.ButtonUp(0);
        ReadMouseFlightControls(a, 1000 + apart, false);
        EXPECT_EQ(a.stickRoll, apart == 29 ? 0 : 80) << apart;
    }
}

TEST_F(FlyMouseTest, MotionMovesTheStickAndWithTheLeftButtonTheThrottle) {
    g_FlyMouse.MoveTo(-40, 20);  // left and down
    ReadMouseFlightControls(a, 10, false);
    EXPECT_EQ(a.stickRoll, -10);
    EXPECT_EQ(a.stickPitch, 5);
    g_FlyMouse.MoveTo(-40 - 2000, 20);
    ReadMouseFlightControls(a, 11, false);
    EXPECT_EQ(a.stickRoll, -150);  // held at the stick's travel
    // Left button held: vertical motion is throttle, 7 up adds 1, 7 down takes 1.
    g_FlyMouse.ButtonDown(0);
    g_FlyMouse.ClearPresses(0);
    ReadMouseFlightControls(a, 12, false);
    a.throttleLever = 100;
    g_FlyMouse.SetPosition(0, 0);
    g_FlyMouse.MoveTo(0, -7);
    ReadMouseFlightControls(a, 13, false);
    EXPECT_EQ(a.throttleLever, 101);
    g_FlyMouse.MoveTo(0, 0);
    ReadMouseFlightControls(a, 14, false);
    EXPECT_EQ(a.throttleLever, 100);
    g_FlyMouse.MoveTo(0, -2000);
    ReadMouseFlightControls(a, 15, false);
    EXPECT_EQ(a.throttleLever, 200);
}

TEST(HelpImages, EveryNameTakesItsSizeDigitOnlyWhereItHasOne) {
    struct Case {
        int n, k;
        const char* given;
        const char* name;
    };
    const Case cases[] = {
        {0, 1, "", "flgthlp1.bin"}, {1, 2, "", "filmhlp2.bin"}, {2, 1, "", "emap.bin"},
        {3, 2, "", "pmap.bin"},     {4, 0, "", "misshlp0.bin"}, {5, 1, "", "veh_hlp1.bin"},
        {0, 2, "abc.bin", "abc.bin"}, {0, 1, "x0.bin", "x1.bin"}, {0, 1, "short", "short"},
    };
    for (const Case& c : cases) EXPECT_EQ(HelpImageName(c.n, c.k, c.given), c.name) << c.n << " " << c.given;
}

}  // namespace
