// Flying by the mouse: the one mouse record that the flight and film views fill and the
// flight reads each tick, the mouse-look box of the flight view with its recentring, and the
// mouse's flight controls of the own aircraft.
#pragma once

#include <cstdint>
#include <string>

struct Aircraft;

class CFlyMouse {
public:
    // Buttons: 0 left, 1 right; other values do nothing (and have no presses).
    void ButtonDown(int b);
    void ButtonUp(int b);
    int GetPresses(int b) const;
    void ClearPresses(int b);
    bool Held(int b) const { return b >= 0 && b <= 1 && (held_ & (1 << b)) != 0; }
    // Sets the last position without adding motion (the warp of the cursor).
    void SetPosition(int32_t x, int32_t y);
    // Adds the move from the last position to the accumulated motion.
    void MoveTo(int32_t x, int32_t y);
    void GetMotion(int32_t* dx, int32_t* dy) const;
    void ClearMotion();
    // The motion since the view panning last read it (kept apart from the flight's).
    void GetPanMotion(int32_t* dx, int32_t* dy) const;
    void ClearPanMotion();
    void Reset() { *this = CFlyMouse(); }

private:
    int32_t lastX_ = 0, lastY_ = 0, motionX_ = 0, motionY_ = 0, panX_ = 0, panY_ = 0;
    int32_t presses_[2] = {};
    int32_t held_ = 0;
};

extern CFlyMouse g_FlyMouse;

// The box the cursor is kept in: 20 % to 80 % of the flight window's width and height.
struct MouseLookBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
MouseLookBox MouseLookBoxFor(int32_t width, int32_t height);
// Where the cursor is put back: the middle of the box.
void MouseRecentrePoint(const MouseLookBox& box, int32_t* x, int32_t* y);
// A mouse move of the flight view while the flight flies: the motion is added; when the
// cursor left the box it is put back (true, with the point in *x, *y), which adds no motion.
bool FlyMouseMove(const MouseLookBox& box, int32_t* x, int32_t* y);

// Mouse scaling of the own aircraft: gain and divisors of the two axes.
struct MouseScaling {
    int32_t gain = 1;
    int32_t divisorX = 4;
    int32_t divisorY = 4;
};
extern MouseScaling g_MouseScaling;
extern int32_t g_MouseFiring;
// The gunner's aim by the mouse (each -18..18, 0 centred) and the turret speeds it asks
// for: (|aim| - 9) x the axis's full speed / 9 beyond the middle band of +-9.
struct MouseTurretAim {
    int32_t x = 0, y = 0;
    int32_t traverseSpeed = 0, elevationSpeed = 0;
};
extern MouseTurretAim g_MouseTurretAim;
// The mouse's flight controls of the own aircraft for this tick (now in game ticks): a
// double click centres the stick, motion moves the stick (or, with the left button held,
// the throttle), the right button fires the guns. In a gun station the motion aims the
// turret instead: it sets the turret movement bits (1 up, 2 down, 4 and 8 the two ways
// round) and the speeds above, at most turretRate. Nothing while the joystick flies.
void ReadMouseFlightControls(Aircraft& a, uint32_t now, bool joystickActive, int32_t turretRate = 6);
// The presses of button b (0 left, 1 right) since it was last read, which are cleared; with
// `held` the held buttons as bits (bit 0 left, bit 1 right).
int ReadFlyMouseButtons(int b, int* held);
// The motion since it was last read, which is cleared.
void ReadFlyMouseMotion(int32_t* dx, int32_t* dy);
void ResetMouseFlightControls();

// The file name of help image n (0..5) at size index k (0..2): the table's name, or the one
// given, whose size digit (the digit before the extension) becomes '0' + k; a name without
// such a digit is used as it is.
const char* HelpImageTableName(int n);
// The joystick as the view panning reads it: a stick is configured but does not fly the
// aircraft (the mouse does, or a film plays).
struct PanStick {
    bool use = false;
    int32_t x = 0, y = 0;              // this frame's readings
    int32_t centreX = 1, centreY = 1;  // the calibrated centres (a full deflection is as far)
    int32_t deadX = 0, deadY = 0;      // the dead bands, in readings
    bool distanceButton = false;       // the calibrated button is held: y moves the eye
};
// View panning once a frame at `now` (game ticks): a viewed aircraft out of range gives the
// view to the next in range; the mouse's motion turns the outside view (6 tenths of a
// degree a pixel, 1 with the left button held) and moves it up and down, or with the right
// button held moves the eye nearer or farther (never nearer than minDistance). With the
// stick in use it pans instead of the mouse: a full deflection turns the view once round a second (x the heading, y the
// pitch), or with the button held changes the eye's distance by its own size a second.
void UpdateViewPanning(int32_t minDistance, uint32_t now, const PanStick& stick);
// The panning clock starts again and the stick's remainders are cleared.
void ResetPanningClock();
std::string HelpImageName(int n, int k, const std::string& given);
