/*
 * Collects mouse moves and button presses between reads and turns them into flight inputs and view
 * panning. Every move goes into two separate totals, one emptied by the flight controls and one by
 * the panning, so neither reader takes motion from the other. The flight controls deal with the
 * buttons first and read the motion just on a tick without a button event; crew station and left
 * button then decide whether it drives the stick, the throttle or a turret. The panning measures
 * elapsed ticks on its own clock, and after ResetPanningClock its next update counts none.
 */
#include "screen/fly_mouse.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "render/camera.h"
#include "screen/view_cycling.h"

#include "sim/model/aircraft_table.h"

CFlyMouse g_FlyMouse;
MouseScaling g_MouseScaling;
int32_t g_MouseFiring = 0;
MouseTurretAim g_MouseTurretAim;

namespace {

// The stick's travel either way, as the autopilot keeps it.
constexpr int32_t kStickRange = 150;
// A second press within this many ticks is a double click.
constexpr uint32_t kDoubleClickTicks = 30;

uint32_t g_lastLeftClick = 0;
// The turret's aim limit and the middle band in which it stands still.
constexpr int32_t kAimLimit = 18;
constexpr int32_t kAimBand = 9;
bool g_hadLeftClick = false;
bool g_prevHeld[2] = {};

const char* const kHelpImages[6] = {"flgthlp0.bin", "filmhlp0.bin", "emap.bin", "pmap.bin", "misshlp0.bin",
                                    "veh_hlp0.bin"};

}  // namespace

void CFlyMouse::ButtonDown(int b) {
    if (b < 0 || b > 1) return;
    // Presses are counted apart from the held bit, so a click that goes down and up between two
    // reads is still seen.
    ++presses_[b];
    held_ |= 1 << b;
}

void CFlyMouse::ButtonUp(int b) {
    if (b < 0 || b > 1) return;
    held_ &= ~(1 << b);
}

int CFlyMouse::GetPresses(int b) const { return b >= 0 && b <= 1 ? presses_[b] : 0; }

void CFlyMouse::ClearPresses(int b) {
    if (b >= 0 && b <= 1) presses_[b] = 0;
}

void CFlyMouse::SetPosition(int32_t x, int32_t y) {
    lastX_ = x;
    lastY_ = y;
}

void CFlyMouse::MoveTo(int32_t x, int32_t y) {
    motionX_ += x - lastX_;
    motionY_ += y - lastY_;
    panX_ += x - lastX_;
    panY_ += y - lastY_;
    lastX_ = x;
    lastY_ = y;
}

void CFlyMouse::GetMotion(int32_t* dx, int32_t* dy) const {
    *dx = motionX_;
    *dy = motionY_;
}

void CFlyMouse::ClearMotion() { motionX_ = motionY_ = 0; }

void CFlyMouse::GetPanMotion(int32_t* dx, int32_t* dy) const {
    *dx = panX_;
    *dy = panY_;
}

void CFlyMouse::ClearPanMotion() { panX_ = panY_ = 0; }

MouseLookBox MouseLookBoxFor(int32_t width, int32_t height) {
    MouseLookBox b;
    b.left = static_cast<int32_t>(width * 0.2);
    b.top = static_cast<int32_t>(height * 0.2);
    b.right = static_cast<int32_t>(width * 0.8);
    b.bottom = static_cast<int32_t>(height * 0.8);
    return b;
}

void MouseRecentrePoint(const MouseLookBox& box, int32_t* x, int32_t* y) {
    *x = (box.left + box.right) / 2;
    *y = (box.top + box.bottom) / 2;
}

bool FlyMouseMove(const MouseLookBox& box, int32_t* x, int32_t* y) {
    // The move is counted before the box test, so the motion that took the cursor out is kept.
    // SetPosition then makes the recentred point the last one: in a 640 x 480 window the box is
    // 128..512 by 96..384, and a following MoveTo(320, 240) adds 0.
    g_FlyMouse.MoveTo(*x, *y);
    if (*x >= box.left && *y >= box.top && *x <= box.right && *y <= box.bottom) return false;
    MouseRecentrePoint(box, x, y);
    g_FlyMouse.SetPosition(*x, *y);
    return true;
}

// Leaves g_FlyMouse alone: its waiting presses, held bits and motion still reach the next read.
void ResetMouseFlightControls() {
    g_lastLeftClick = 0;
    g_hadLeftClick = false;
    g_prevHeld[0] = g_prevHeld[1] = false;
    g_MouseFiring = 0;
    g_MouseTurretAim = MouseTurretAim{};
}

int ReadFlyMouseButtons(int b, int* held) {
    if (held) *held = (g_FlyMouse.Held(0) ? 1 : 0) | (g_FlyMouse.Held(1) ? 2 : 0);
    const int presses = g_FlyMouse.GetPresses(b);
    g_FlyMouse.ClearPresses(b);
    return presses;
}

void ReadFlyMouseMotion(int32_t* dx, int32_t* dy) {
    g_FlyMouse.GetMotion(dx, dy);
    g_FlyMouse.ClearMotion();
}

void ReadMouseFlightControls(Aircraft& a, uint32_t now, bool joystickActive, int32_t turretRate) {
    bool handled = false;
    const bool gunner = a.crewStation != 0;
    const int leftPresses = ReadFlyMouseButtons(0, nullptr);
    if (leftPresses > 0) {
        // Two presses between two calls count at once. Otherwise a click at tick 100 pairs with
        // one at 129 but not at 130; the unsigned difference holds across a wrap of the tick, and
        // g_hadLeftClick keeps the very first click from being measured against 0.
        const bool doubleClick = leftPresses > 1 || (g_hadLeftClick && now - g_lastLeftClick < kDoubleClickTicks);
        if (doubleClick) {
            if (joystickActive) {
                a.rudderInput = 0;
            } else {
                a.stickRoll = a.stickPitch = 0;
                g_MouseTurretAim.x = g_MouseTurretAim.y = 0;
            }
            handled = true;
        }
        g_lastLeftClick = now;
        g_hadLeftClick = true;
    }
    const bool left = g_FlyMouse.Held(0), right = g_FlyMouse.Held(1);
    if (left != g_prevHeld[0]) {
        // Follows the left button's held state; further down it sends vertical motion to the
        // throttle instead of the stick.
        g_MouseFiring = left ? 1 : 0;
        if (left && gunner) a.turretKeys = 0;
        g_prevHeld[0] = left;
        handled = true;
    }
    const int rightPresses = ReadFlyMouseButtons(1, nullptr);
    if (rightPresses > 0 || right != g_prevHeld[1]) {
        // A press too short to be seen as held still sets the ten ticks, through the press count;
        // a release alone just updates g_prevHeld.
        if (rightPresses > 0 || right) a.weaponState.firingUntil = static_cast<int32_t>(now) + 10;
        g_prevHeld[1] = right;
        handled = true;
    }
    // The motion has not been read yet, so it stays in the total and is applied on the next tick
    // without a button event.
    if (handled) return;
    int32_t dx = 0, dy = 0;
    ReadFlyMouseMotion(&dx, &dy);
    dx = -dx;
    dy = -dy;
    const MouseScaling& s = g_MouseScaling;
    if (gunner) {
        // A gun station: the motion aims the turret.
        if (joystickActive || !a.weaponState.inGunnerStation) return;
        MouseTurretAim& aim = g_MouseTurretAim;
        // dx was negated above and is subtracted here, so a move to the right raises aim.x. With
        // gain 1 and divisor 4 a move of 10 adds 2, as the division truncates; a divisor of 0
        // switches the axis off.
        if (s.divisorX != 0) aim.x = std::clamp(aim.x - s.gain * dx / s.divisorX, -kAimLimit, kAimLimit);
        if (s.divisorY != 0) aim.y = std::clamp(aim.y - s.gain * dy / s.divisorY, -kAimLimit, kAimLimit);
        // With the left button held the aim still follows the mouse, but the turret bits and
        // speeds are not renewed.
        if (g_FlyMouse.Held(0)) return;
        // At a turretRate of 6 an aim of 15 gives (15 - 9) * 6 / 9 = 4, and the limit of 18 gives
        // the full 6.
        aim.traverseSpeed = std::max(0, std::abs(aim.x) - kAimBand) * turretRate / kAimBand;
        aim.elevationSpeed = std::max(0, std::abs(aim.y) - kAimBand) * turretRate / kAimBand;
        int16_t bits = 0;
        if (aim.x < -kAimBand) bits |= 4;
        else if (aim.x > kAimBand) bits |= 8;
        if (aim.y < -kAimBand) bits |= 1;
        else if (aim.y > kAimBand) bits |= 2;
        // Stamped just when the turret starts from rest, not while it keeps moving or changes
        // direction.
        if (bits != 0 && a.turretKeys == 0) a.weaponState.turretTick = static_cast<int32_t>(now);
        a.turretKeys = bits;
        return;
    }
    if (!g_MouseFiring) {
        // This test guards the stick alone: the throttle branch below works while the joystick
        // flies too.
        if (joystickActive) return;
        if (s.divisorX != 0)
            a.stickRoll = static_cast<int16_t>(std::clamp(a.stickRoll - s.gain * dx / s.divisorX, -kStickRange, kStickRange));
        if (s.divisorY != 0)
            a.stickPitch =
                static_cast<int16_t>(std::clamp(a.stickPitch - s.gain * dy / s.divisorY, -kStickRange, kStickRange));
    } else if (dy != 0) {
        // Moving the mouse up makes dy positive, so 8 pixels up open the throttle by 2.
        a.throttleLever = static_cast<int16_t>(std::clamp(a.throttleLever + dy / 4, 0, 200));
    }
}

const char* HelpImageTableName(int n) { return n >= 0 && n < 6 ? kHelpImages[n] : ""; }

// With k = 2 "flgthlp0.bin" becomes "flgthlp2.bin", while "emap.bin" stays as it is. An empty
// `given` with n outside 0..5 returns an empty name.
std::string HelpImageName(int n, int k, const std::string& given) {
    std::string name = given.empty() ? HelpImageTableName(n) : given;
    const size_t dot = name.rfind('.');
    // Only a name that carries a size digit before its extension takes the size.
    if (dot != std::string::npos && dot > 0 && std::isdigit(static_cast<unsigned char>(name[dot - 1])))
        name[dot - 1] = static_cast<char>('0' + std::clamp(k, 0, 2));
    return name;
}

namespace {

// The panning clock (the previous frame's tick) and the stick's remainders.
bool g_panClockStarted = false;
uint32_t g_panTick = 0;
int64_t g_panRemainderX = 0, g_panRemainderY = 0;

// A reading less its centre, the dead band taken off toward 0.
int32_t PanDeflection(int32_t reading, int32_t centre, int32_t dead) {
    const int32_t d = reading - centre;
    // Taking the band off lets the deflection grow from 0 at the band's edge instead of jumping.
    if (d > dead) return d - dead;
    if (d < -dead) return d + dead;
    return 0;
}

// remainder += deflection x elapsed x per; the whole steps of (centre x 60) go to *value.
void PanAxis(int32_t deflection, uint32_t elapsed, int64_t per, int32_t centre, int64_t* remainder, int32_t* value) {
    if (deflection == 0) return;
    // A deflection as large as the centre gives `per` in 60 ticks. With centre 100, deflection 7
    // and per 3600, one tick adds 25200 to the remainder: 4 whole steps of 6000, and 1200 carried
    // on, so slow panning loses nothing to rounding.
    const int64_t unit = int64_t(std::max(centre, 1)) * 60;
    *remainder += int64_t(deflection) * elapsed * per;
    *value += static_cast<int32_t>(*remainder / unit);
    *remainder %= unit;
}

}  // namespace

void ResetPanningClock() {
    g_panClockStarted = false;
    g_panRemainderX = g_panRemainderY = 0;
}

void UpdateViewPanning(int32_t minDistance, uint32_t now, const PanStick& stick) {
    const uint32_t elapsed = g_panClockStarted ? now - g_panTick : 0;
    g_panClockStarted = true;
    g_panTick = now;
    if (g_viewedAircraft != 0 && !IsPlaneInViewRange(g_viewedAircraft)) ViewNextPlaneInRange();
    int32_t mx = 0, my = 0;
    g_FlyMouse.GetPanMotion(&mx, &my);
    // Cleared even when the stick pans, so mouse motion made meanwhile does not turn the view
    // later.
    g_FlyMouse.ClearPanMotion();
    ViewState& v = g_ViewState;
    int32_t heading = v.panHeading, pitch = v.panPitch, back = v.headBack;
    if (stick.use) {
        const int32_t x = PanDeflection(stick.x, stick.centreX, stick.deadX);
        const int32_t y = PanDeflection(stick.y, stick.centreY, stick.deadY);
        PanAxis(x, elapsed, 3600, stick.centreX, &g_panRemainderX, &heading);
        // Passing the current distance as the rate makes the eye move faster the farther out it
        // is. Both uses of y share one remainder, which is in the same unit.
        if (stick.distanceButton) PanAxis(y, elapsed, back, stick.centreY, &g_panRemainderY, &back);
        else PanAxis(y, elapsed, 3600, stick.centreY, &g_panRemainderY, &pitch);
    } else {
        const int32_t step = g_FlyMouse.Held(0) ? 1 : 6;
        heading += step * mx;
        if (my != 0) {
            if (g_FlyMouse.Held(1)) back += step * my;
            else pitch += step * my;
        }
    }
    // The added 3600 brings a negative remainder into 0..3599: a heading of -5 becomes 3595.
    v.panHeading = static_cast<int16_t>(((heading % 3600) + 3600) % 3600);
    v.panPitch = static_cast<int16_t>(((pitch % 3600) + 3600) % 3600);
    // The upper limit is the largest int16_t value; minDistance must not exceed it, since
    // std::clamp needs ordered bounds.
    v.headBack = static_cast<int16_t>(std::clamp(back, minDistance, 32767));
}
