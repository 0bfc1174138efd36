// Calibration of the chosen controllers: the prompted sequences that take the stick,
// throttle and rudder readings (and the button patterns and view switch positions) into the
// user object's calibration, the presence rules of the calibration dialog, the scroll bar
// steps of its dead bands and damping, and the texts of the controls' messages.
//
// A prompt is a message box with the text of the given string id; it returns false when the
// player cancels (only the first prompt of a sequence may be cancelled). The device is
// polled after each prompt and the reading stored in the user object's memory; nothing is
// written to the profile here.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CUser;

// The English texts of the controller check's warnings and the calibration prompts.
void RegisterControlsStrings();

// Asks with the text of `message`; `cancellable` for the first prompt of a sequence (OK and
// Cancel), else OK only. False: the player cancelled.
using CalibrationPrompt = std::function<bool(int message, bool cancellable)>;

// Presence rules of the chosen models (the joystick library's selection).
bool StickPresent();
bool ThrottleCalibrated();  // an analog throttle of kind 2, or of kind 1 without an analog hat
bool RudderCalibrated();
// A view switch is used when it is analog (type 2), or digital (type 3) on a stick with more
// than 3 usable buttons; which = 1 or 2.
bool ViewSwitchUsed(int which);

// The sequences; false when the first prompt was cancelled (nothing is then changed).
bool CalibrateRudder(CUser& user, const CalibrationPrompt& prompt);
bool CalibrateThrottle(CUser& user, const CalibrationPrompt& prompt);
bool CalibrateStick(CUser& user, const CalibrationPrompt& prompt);

// The dialog's bars: dead bands 0..250 (page 25), damping 0..10 (page 1). The new position
// for a scroll code (SB_LINELEFT ... SB_RIGHT; thumb codes take `thumb`), clamped; -1 for
// a code that moves nothing (end of scroll).
int ScrollBarStep(int code, int position, int thumb, int maximum, int page);

// ---- the stick's pitch response curve ----
// Percent of the pitch input at 0 %, 10 % ... 100 % deflection.
using PitchCurve = std::array<uint8_t, 11>;
// The standard curve of entry 0 = c: entries 1..4 c, then five steps up to 100 at entry 10.
PitchCurve BuildPitchCurve(int c);
// Whether the curve is the standard curve of its own entry 0.
bool IsStandardPitchCurve(const PitchCurve& curve);
// A click in a plot of w x h pixels at (x, y) from its top left: the nearest 10 % column
// (0..10) and the value of the row (100 at the top, 1 at the bottom of a plot 100 or more
// pixels high).
int PitchCurvePoint(int x, int w);
int PitchCurveValue(int y, int h);

// ---- the calibration dialog's "Key mapping:" box ----
// The text a key press adds: "<Shift>", "<Ctrl>", "<Alt>" for the modifiers held (unless
// the key's name already shows them), then the key's name; empty for Shift, Ctrl or Alt
// alone and for the mouse buttons. vk is the Windows virtual key, extended bit 24 of the
// key data.
std::string KeyMappingText(int vk, bool extended, bool shift, bool ctrl, bool alt);
