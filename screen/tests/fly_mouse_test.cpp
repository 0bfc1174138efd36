#include "screen/fly_mouse.h"

#include <gtest/gtest.h>

#include "render/camera.h"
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

TEST_F(FlyMouseTest, InAGunStationTheMouseAimsTheTurretBeyondTheMiddleBand) {
    a.crewStation = 1;
    a.weaponState.inGunnerStation = 1;
    a.stickRoll = 30;
    struct Case {
        int32_t rawX, rawY;  // mouse motion from the last position
        int16_t bits;
        int32_t aimX, aimY;
    };
    // dx -40 (the mouse to the left) aims 10 to the left: bit 4; back by 4 pixels: 9, still.
    const Case cases[] = {
        {-40, 0, 4, -10, 0}, {4, 0, 0, -9, 0}, {-400, 0, 4, -18, 0}, {800, 0, 8, 18, 0},
        {0, -40, 8 | 1, 18, -10}, {0, 80, 8 | 2, 18, 10}, {-72, -40, 0, 0, 0},
    };
    int32_t x = 0, y = 0;
    uint32_t now = 100;
    for (const Case& c : cases) {
        x += c.rawX;
        y += c.rawY;
        g_FlyMouse.MoveTo(x, y);
        ReadMouseFlightControls(a, ++now, false, 6);
        EXPECT_EQ(a.turretKeys, c.bits) << c.rawX << " " << c.rawY;
        EXPECT_EQ(g_MouseTurretAim.x, c.aimX);
        EXPECT_EQ(g_MouseTurretAim.y, c.aimY);
    }
    EXPECT_EQ(a.stickRoll, 30);  // the stick stays where the pilot left it
    // Full aim turns at full speed; the turret clock starts when it starts to move.
    x -= 400;
    g_FlyMouse.MoveTo(x, y);
    ReadMouseFlightControls(a, 500, false, 6);
    EXPECT_EQ(g_MouseTurretAim.traverseSpeed, 6);
    EXPECT_EQ(a.weaponState.turretTick, 500);
    // A double click centres the aim.
    g_FlyMouse.ButtonDown(0);
    g_FlyMouse.ButtonDown(0);
    ReadMouseFlightControls(a, 501, false, 6);
    EXPECT_EQ(g_MouseTurretAim.x, 0);
    EXPECT_EQ(a.stickRoll, 0);
}

TEST_F(FlyMouseTest, TheMouseTurnsTheOutsideViewAndWithTheRightButtonMovesTheEye) {
    g_ViewState = ViewState{};
    g_viewedAircraft = 0;
    g_FlyMouse.MoveTo(10, 0);
    UpdateViewPanning(5, 0, PanStick{});
    EXPECT_EQ(g_ViewState.panHeading, 60);
    EXPECT_EQ(g_ViewState.headBack, 5);  // never nearer than the least distance
    g_FlyMouse.ButtonDown(0);  // the left button: fine steps
    g_FlyMouse.MoveTo(-51, -3);
    UpdateViewPanning(5, 0, PanStick{});
    EXPECT_EQ(g_ViewState.panHeading, 3599);  // 60 - 61, wrapped
    EXPECT_EQ(g_ViewState.panPitch, 3597);
    g_FlyMouse.ButtonUp(0);
    g_FlyMouse.ButtonDown(1);
    g_FlyMouse.MoveTo(-51, 17);
    UpdateViewPanning(5, 0, PanStick{});
    EXPECT_EQ(g_ViewState.headBack, 5 + 120);
    EXPECT_EQ(g_ViewState.panPitch, 3597);
    // The flight's own motion is read apart: the panning took none of it.
    int32_t dx = 0, dy = 0;
    g_FlyMouse.GetMotion(&dx, &dy);
    EXPECT_EQ(dx, -51);
    g_ViewState = ViewState{};
}

TEST_F(FlyMouseTest, AStickThatDoesNotFlyPansTheView) {
    g_ViewState = ViewState{};
    g_viewedAircraft = 0;
    ResetPanningClock();
    PanStick stick;
    stick.use = true;
    stick.centreX = stick.centreY = 1000;
    stick.deadX = stick.deadY = 50;
    stick.x = stick.y = 1000;
    g_FlyMouse.MoveTo(40, 0);  // the mouse is not read meanwhile
    UpdateViewPanning(5, 100, stick);  // the clock starts: nothing moves yet
    EXPECT_EQ(g_ViewState.panHeading, 0);
    // A full deflection right (centre + 1000 beyond the dead band of 50) for a second turns
    // the view once round; in steps of a tick the remainders keep the fractions.
    stick.x = 1000 + 1050;
    for (uint32_t t = 101; t <= 130; ++t) UpdateViewPanning(5, t, stick);
    EXPECT_EQ(g_ViewState.panHeading, 1800) << "half a second, half a turn";
    // Within the dead band nothing moves; a half deflection up pitches at half the rate.
    stick.x = 1000 + 50;
    stick.y = 1000 - 550;
    UpdateViewPanning(5, 160, stick);
    EXPECT_EQ(g_ViewState.panHeading, 1800);
    EXPECT_EQ(g_ViewState.panPitch, 3600 - 900);
    // With the button the stick moves the eye: a full pull doubles the distance in a second.
    g_ViewState.headBack = 400;
    stick.y = 1000 + 1050;
    stick.distanceButton = true;
    UpdateViewPanning(5, 220, stick);
    EXPECT_EQ(g_ViewState.headBack, 800);
    EXPECT_EQ(g_ViewState.panPitch, 3600 - 900);
    // A stick not in use leaves the panning to the mouse.
    g_ViewState = ViewState{};
    g_FlyMouse.ClearPanMotion();
    g_FlyMouse.MoveTo(50, 0);
    stick.use = false;
    UpdateViewPanning(5, 221, stick);
    EXPECT_EQ(g_ViewState.panHeading, 60);
    g_ViewState = ViewState{};
}

TEST_F(FlyMouseTest, AViewedAircraftThatStopsFlyingGivesTheViewBack) {
    Aircraft own{}, other{};
    own.flags = other.flags = kAircraftInUse;
    own.country = other.country = 1;
    g_aircraft[0] = &own;
    g_aircraft[1] = &other;
    g_numAircraft = 2;
    g_viewedAircraft = 1;
    g_ViewState = ViewState{};
    g_ViewState.panHeading = 900;
    UpdateViewPanning(5, 0, PanStick{});
    EXPECT_EQ(g_viewedAircraft, 1);
    other.flags = 0;
    UpdateViewPanning(5, 0, PanStick{});
    EXPECT_EQ(g_viewedAircraft, 0);
    EXPECT_EQ(g_ViewState.panHeading, 0);  // looking ahead again
    g_aircraft[0] = g_aircraft[1] = nullptr;
    g_numAircraft = 0;
    g_ViewState = ViewState{};
}

}  // namespace
