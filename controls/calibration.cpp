/*
 * Leads the player through prompted device readings, stores them in a CUser, and supplies the
 * arithmetic and key texts of the calibration dialog. A sequence shows a prompt through
 * CalibrationAsk, which also polls the devices, then passes the fresh axis, button or view switch
 * reading to the matching setter. Cancelling the first prompt ends a sequence before anything is
 * stored; the results of later prompts are ignored. Prompts travel as string ids, and
 * RegisterControlsStrings registers their default English texts. The scroll bar and pitch curve
 * functions keep no state and depend on their arguments alone.
 */
#include "controls/calibration.h"

#include <algorithm>
#include <mutex>

#include "controls/game_joystick.h"
#include "core/user.h"
#include "joystick/joystick.h"
#include "platform/base/string_table.h"

#include <cstdio>

namespace {

const platform::StringResource kControlsStrings[] = {
    // Force feedback.
    {6006, "Force feedback library load error %d.\nThe I-FORCE dynamic link library (iforce.dll) "
                           "may not be installed.."},
    {6007, "Force feedback library link error %d.\nThe I-FORCE dynamic link library (iforce.dll) "
                           "may be corrupted."},
    {6008, "Failed to initialize the force feedback system.\nPlease verify that the joystick is "
                          "correctly connected and supports I-FORCE."},
    {6013, "Force feedback test in progress.\n\nYou should now feel a force pulling the joystick "
                    "forward.\n\nClick on OK to stop."},
    {6192, "Failed to initialize the force feedback system, reason=%x.\nPlease verify that your "
                            "joystick is correctly connected and supports DirectInput force feedback."},
    {6208, "Failed to load force resource file %s."},
    {5280, "The joystick driver is not installed.\nThe controls you have selected will not work."},
    {5281, "The joystick driver does not detect a joystick.\nYour joystick may be unplugged."},
    {5282, "The joystick driver is not setup to support a throttle.\nThe throttle you have selected will not work."},
    {5283, "The joystick driver does not detect a throttle.\nYour throttle may be unplugged."},
    {5284, "The joystick driver is not setup to support a hat switch.\nThe hat switch of the stick you have "
           "selected may not work."},
    {5285, "The joystick driver does not detect a hat switch.\nYour joystick may be unplugged."},
    {5286, "The joystick driver is not setup to support rudder pedals.\nThe rudder control you have selected "
           "will not work."},
    {5287, "The joystick driver does not detect rudder pedals.\nYour rudder pedals may be unplugged."},
    {5288, "Center your rudder, then press ENTER."},
    {5289, "Apply full left rudder, then press ENTER."},
    {5290, "Apply full right rudder, then press ENTER."},
    {5291, "Center your stick, then press ENTER."},
    {5292, "Hold your stick in the top left corner,\nthen press ENTER."},
    {5293, "Hold your stick in the bottom right corner,\nthen press ENTER."},
    {5294, "Hold down button A1 (default: fire guns),\nthen press ENTER."},
    {5295, "Hold down button A2 (default: drop bomb),\nthen press ENTER."},
    {5296, "Hold down button B1 (default: air/wheel brakes),\nthen press ENTER."},
    {5297, "Hold down button B2 (default: toggle view set),\nthen press ENTER."},
    {5298, "Center the View switch,\nthen press ENTER."},
    {5299, "Push the View switch UP,\nthen press ENTER."},
    {5300, "Push the View switch DOWN,\nthen press ENTER."},
    {5301, "Push the View switch LEFT,\nthen press ENTER."},
    {5302, "Push the View switch RIGHT,\nthen press ENTER."},
    {5303, "Place your throttle at idle, then press ENTER."},
    {5304, "Place your throttle at full power, then press ENTER."},
    {5981, "Hold down button C1,\nthen press ENTER."},
    {5982, "Hold down button C2,\nthen press ENTER."},
    {5983, "Hold down button D1,\nthen press ENTER."},
    {5984, "Hold down button D2,\nthen press ENTER."},
    {5985, "Push the View switch UP and RIGHT,\nthen press ENTER."},
    {5986, "Push the View switch DOWN and RIGHT,\nthen press ENTER."},
    {5987, "Push the View switch DOWN and LEFT,\nthen press ENTER."},
    {5988, "Push the View switch UP and LEFT,\nthen press ENTER."},
    {5989, "Center the second View switch,\nthen press ENTER."},
    {5990, "Push the second View switch UP,\nthen press ENTER."},
    {5991, "Push the second View switch UP and RIGHT,\nthen press ENTER."},
    {5992, "Push the second View switch RIGHT,\nthen press ENTER."},
    {5993, "Push the second View switch DOWN and RIGHT,\nthen press ENTER."},
    {5994, "Push the second View switch DOWN,\nthen press ENTER."},
    {5995, "Push the second View switch DOWN and LEFT,\nthen press ENTER."},
    {5996, "Push the second View switch LEFT,\nthen press ENTER."},
    {5997, "Push the second View switch UP and LEFT,\nthen press ENTER."},
    {5847, "<Ctrl-break>"}, {5848, "<Backspace>"}, {5849, "<Tab>"}, {5850, "<Keypad 5>"}, {5851, "<Enter>"},
    {5852, "<Pause>"}, {5853, "<CapLock>"}, {5854, "<Esc>"}, {5855, "<PgUp>"}, {5856, "<PgDn>"},
    {5857, "<End>"}, {5858, "<Home>"}, {5859, "<Left Arrow>"}, {5860, "<Up Arrow>"}, {5861, "<Right Arrow>"},
    {5862, "<Down Arrow>"}, {5863, "<Select>"}, {5864, "<Print>"}, {5865, "<Execute>"}, {5866, "<PrtSc>"},
    {5867, "<Ins>"}, {5868, "<Del>"}, {5869, "<Help>"}, {5870, "<Keypad *>"}, {5871, "<Keypad +>"},
    {5872, "<Separator>"}, {5873, "<Keypad ->"}, {5874, "<Keypad .>"}, {5875, "<Keypad />"},
    {5876, "<Num Lock>"}, {5877, "<Shift>"}, {5878, "<Ctrl>"}, {5879, "<Alt>"}, {5880, "<Ins>"},
    {5881, "<End>"}, {5882, "<Down Arrow>"}, {5883, "<PgDn>"}, {5884, "<Left Arrow>"}, {5885, "<Keypad 5>"},
    {5886, "<Right Arrow>"}, {5887, "<Home>"}, {5888, "<Up Arrow>"}, {5889, "<PgUp>"}, {5890, "<F%1d>"},
    {5891, "<F%2d>"}, {5893, "0123456789`-=\\[];',./"}, {5894, ")!@#$%^&*(~_+|{}:\"<>?"}, {5895, " "},
    {5896, " "}, {5897, " Sensitivity (%)"}, {5898, " Longitudinal Stick Deflection (%)"},
};

// Windows scroll codes.
constexpr int kLineLeft = 0, kLineRight = 1, kPageLeft = 2, kPageRight = 3, kThumbPosition = 4, kThumbTrack = 5,
              kLeftEnd = 6, kRightEnd = 7;

// One prompt, then a fresh reading of the devices.
bool CalibrationAsk(const CalibrationPrompt& prompt, int message, bool cancellable) {
    const bool ok = prompt(message, cancellable);
    // The poll must follow the prompt, because the player moves the control while the box is open;
    // polling earlier would store the old position. It runs after a cancel too.
    JOY_UpdateJoystick();
    return ok;
}

// The nine positions of a view switch, clockwise from the top (centre first), with the
// prompts of each and the setter of each direction.
struct SwitchStep {
    int first, second;  // prompts of the first and the second switch
    // Diagonal steps are skipped on a switch with 4 views or fewer.
    bool diagonal;
    // Plain function pointers suffice because the lambdas in the table capture nothing; the user
    // object is passed in on the call.
    void (*set1)(CUser&, int32_t);
    void (*set2)(CUser&, int32_t);
};
// Row order decides only the order of the prompts, since each row names its own setters. A switch
// with 4 views is asked five times: centre, up, right, down, left.
const SwitchStep kSwitchSteps[] = {
    {5298, 5989, false, [](CUser& u, int32_t v) { u.SetViewSwitchCenter(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2Center(v); }},
    {5299, 5990, false, [](CUser& u, int32_t v) { u.SetViewSwitchUp(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2Up(v); }},
    {5985, 5991, true, [](CUser& u, int32_t v) { u.SetViewSwitchUpRight(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2UpRight(v); }},
    {5302, 5992, false, [](CUser& u, int32_t v) { u.SetViewSwitchRight(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2Right(v); }},
    {5986, 5993, true, [](CUser& u, int32_t v) { u.SetViewSwitchDownRight(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2DownRight(v); }},
    {5300, 5994, false, [](CUser& u, int32_t v) { u.SetViewSwitchDown(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2Down(v); }},
    {5987, 5995, true, [](CUser& u, int32_t v) { u.SetViewSwitchDownLeft(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2DownLeft(v); }},
    {5301, 5996, false, [](CUser& u, int32_t v) { u.SetViewSwitchLeft(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2Left(v); }},
    {5988, 5997, true, [](CUser& u, int32_t v) { u.SetViewSwitchUpLeft(v); }, [](CUser& u, int32_t v) { u.SetViewSwitch2UpLeft(v); }},
};

// Walks the table once for switch 1 or 2; a value of which other than 1 is taken as the second
// switch. The caller checks ViewSwitchUsed first, as this function does not test whether the
// switch exists.
void CalibrateViewSwitch(CUser& user, const CalibrationPrompt& prompt, int which) {
    const int views = which == 1 ? JOY_GetJoystickViewSwitchViews() : JOY_GetJoystickViewSwitch2Views();
    for (const SwitchStep& s : kSwitchSteps) {
        if (s.diagonal && views <= 4) continue;
        // Not cancellable, and the result is dropped: once the stick sequence is under way, each
        // prompt shown is followed by a stored reading.
        CalibrationAsk(prompt, which == 1 ? s.first : s.second, false);
        (which == 1 ? s.set1 : s.set2)(user, which == 1 ? JoyGetPOV() : JoyGetPOV2());
    }
    const int type = which == 1 ? JOY_GetJoystickViewSwitchType() : JOY_GetJoystickViewSwitch2Type();
    // Only a type 2 switch has this setting written; for a type 3 switch the stored value stays as
    // it was.
    if (type == 2) {
        if (which == 1) user.SetViewSwitchDigital(100);
        else user.SetViewSwitch2Digital(100);
    }
}

}  // namespace

void RegisterControlsStrings() {
    static std::once_flag once;
    // The flag makes repeated or concurrent calls register the table a single time; a second
    // caller waits until the first has finished.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kControlsStrings); });
}

bool StickPresent() { return JOY_GetJoystickType() != 0; }

bool ThrottleCalibrated() {
    // Kind 1 gives way to the first view switch: with a type 2 switch there the throttle is not
    // calibrated, while kind 2 is calibrated whatever the switch.
    const int kind = JOY_IsAnalogThrottle();
    return kind == 2 || (kind == 1 && JOY_GetJoystickViewSwitchType() != 2);
}

bool RudderCalibrated() { return JOY_IsAnalogRudder() != 0; }

bool ViewSwitchUsed(int which) {
    const int type = which == 1 ? JOY_GetJoystickViewSwitchType() : JOY_GetJoystickViewSwitch2Type();
    // The count is the full one, not capped at 8. A type 3 switch is refused with 3 buttons and
    // accepted with 4, the same limit ViewSwitchDirection applies in flight.
    return type == 2 || (type == 3 && JoyGetButtonCounts() > 3);
}

bool CalibrateRudder(CUser& user, const CalibrationPrompt& prompt) {
    // Returning here, before the first setter, is what leaves the old calibration whole on a
    // cancel. The two prompts below cannot be cancelled, so centre, left and right are replaced
    // together.
    if (!CalibrationAsk(prompt, 5288, true)) return false;
    user.SetRudderCenter(JoyGetRudder());
    CalibrationAsk(prompt, 5289, false);
    user.SetRudderLeft(JoyGetRudder());
    CalibrationAsk(prompt, 5290, false);
    user.SetRudderRight(JoyGetRudder());
    return true;
}

bool CalibrateThrottle(CUser& user, const CalibrationPrompt& prompt) {
    // Same pattern as the rudder: the cancel is honoured before the idle reading is stored, and
    // idle and full then change as a pair.
    if (!CalibrationAsk(prompt, 5303, true)) return false;
    user.SetThrottleIdle(JoyGetThrottle());
    CalibrationAsk(prompt, 5304, false);
    user.SetThrottleFull(JoyGetThrottle());
    return true;
}

// Order matters for the player: centre, the two corners, the buttons, then the view switches in
// use. After the first prompt the sequence runs to its end and returns true.
bool CalibrateStick(CUser& user, const CalibrationPrompt& prompt) {
    int32_t x = 0, y = 0;
    if (!CalibrationAsk(prompt, 5291, true)) return false;
    JoyGetStick(&x, &y);
    user.SetStickCenterX(x);
    user.SetStickCenterY(y);
    CalibrationAsk(prompt, 5292, false);
    // One corner yields two limits: x is the left end and y the top. The next corner gives right
    // and bottom the same way.
    JoyGetStick(&x, &y);
    user.SetStickLeft(x);
    user.SetStickTop(y);
    CalibrationAsk(prompt, 5293, false);
    JoyGetStick(&x, &y);
    user.SetStickRight(x);
    user.SetStickBottom(y);
    // The table below has prompts and setters for eight buttons, so further buttons are not
    // calibrated.
    const int buttons = std::min(JoyGetButtonCounts(), 8);
    if (buttons == 1) {
        // As a 32-bit word -2 is 0xFFFFFFFE, with bit 0 alone clear, so a single button needs no
        // prompt.
        user.SetButtonA1(-2);  // button 1 alone, inverted
    } else {
        struct ButtonStep {
            int prompt;
            void (*set)(CUser&, int32_t);
        };
        static const ButtonStep kButtons[] = {
            {5294, [](CUser& u, int32_t v) { u.SetButtonA1(v); }}, {5295, [](CUser& u, int32_t v) { u.SetButtonA2(v); }},
            {5296, [](CUser& u, int32_t v) { u.SetButtonB1(v); }}, {5297, [](CUser& u, int32_t v) { u.SetButtonB2(v); }},
            {5981, [](CUser& u, int32_t v) { u.SetButtonC1(v); }}, {5982, [](CUser& u, int32_t v) { u.SetButtonC2(v); }},
            {5983, [](CUser& u, int32_t v) { u.SetButtonD1(v); }}, {5984, [](CUser& u, int32_t v) { u.SetButtonD2(v); }},
        };
        int asked = 0;
        for (const ButtonStep& b : kButtons) {
            // Stops after as many rows as there are buttons: with 3 it asks for A1, A2 and B1 and
            // breaks on the fourth row, with 0 it breaks at once, and with 8 the table simply
            // ends.
            if (asked++ == buttons) break;
            CalibrationAsk(prompt, b.prompt, false);
            // The whole button word is stored, not one bit, so any other button held at that
            // moment becomes part of the pattern.
            b.set(user, static_cast<int32_t>(JoyGetButtons()));
        }
    }
    if (ViewSwitchUsed(1)) CalibrateViewSwitch(user, prompt, 1);
    if (ViewSwitchUsed(2)) CalibrateViewSwitch(user, prompt, 2);
    return true;
}

// Computes the new position without touching the bar; the caller applies it. The maximum must not
// be negative, as std::clamp needs its lower bound to be no greater than its upper.
int ScrollBarStep(int code, int position, int thumb, int maximum, int page) {
    int p = position;
    switch (code) {
        case kLineLeft: p -= 1; break;
        case kLineRight: p += 1; break;
        case kPageLeft: p -= page; break;
        case kPageRight: p += page; break;
        case kThumbPosition:
        case kThumbTrack: p = thumb; break;
        case kLeftEnd: p = 0; break;
        case kRightEnd: p = maximum; break;
        // Valid results are never below 0, so -1 cannot be confused with a position.
        default: return -1;
    }
    // Steps may overshoot before this: from 245 with page 25 and maximum 250, a page right gives
    // 270 and comes back as 250.
    return std::clamp(p, 0, maximum);
}

// Expects c in 0..100, since entries are narrowed to uint8_t. With c = 40 the curve is 40 five
// times, then 50, 60, 70, 80, 90 and 100.
PitchCurve BuildPitchCurve(int c) {
    PitchCurve curve{};
    for (int i = 0; i <= 4; ++i) curve[static_cast<size_t>(i)] = static_cast<uint8_t>(c);
    // The rise is cut into sixths, the sixth being entry 10. Division truncates: c = 30 gives 41,
    // 53, 65, 76, 88.
    for (int k = 0; k <= 4; ++k) curve[static_cast<size_t>(5 + k)] = static_cast<uint8_t>(c + (k + 1) * (100 - c) / 6);
    // Set directly, so the curve ends at exactly 100 for any c.
    curve[10] = 100;
    return curve;
}

// Compares all 11 entries exactly, so one entry off by 1 makes the curve non-standard. It relies
// on BuildPitchCurve rounding the same way each time.
bool IsStandardPitchCurve(const PitchCurve& curve) { return BuildPitchCurve(curve[0]) == curve; }

// Adding 5 before dividing by 10 rounds to the nearest column: in a plot 200 wide, x = 44 is 22 %
// and gives 2, x = 50 is 25 % and gives 3. Clicks outside are clamped, and a plot without width
// gives 0.
int PitchCurvePoint(int x, int w) { return w > 0 ? std::clamp((x * 100 / w + 5) / 10, 0, 10) : 0; }

// Rows count downwards, hence the subtraction: with h = 200, y = 0 gives 100 and y = 199 gives 1.
// A plot without height gives 100.
int PitchCurveValue(int y, int h) { return h > 0 ? std::clamp(100 - y * 100 / h, 0, 100) : 100; }

namespace {

// The unshifted character of a virtual key (0 none), as the US layout maps it.
char KeyMappingCharacter(int vk) {
    // Virtual key codes of digits and letters equal their ASCII codes; adding 32 turns a capital
    // into its small letter.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return static_cast<char>(vk >= 'A' ? vk + 32 : vk);
    static const struct {
        int vk;
        char c;
    } kOem[] = {{0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'},
                {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''}};
    for (const auto& o : kOem)
        if (o.vk == vk) return o.c;
    return 0;
}

// c translated through the table pair (base string, translated string): the character at
// c's place in the base when the translated string has that place, else 0.
char KeyMappingTranslate(char c, uint32_t base, uint32_t translated) {
    const std::string from = LoadString(base), to = LoadString(translated);
    const size_t at = from.find(c);
    // The size check allows a translated string shorter than the base. A 0 tells the caller to
    // keep the plain character and the modifier tags.
    return at != std::string::npos && at < to.size() ? to[at] : 0;
}

}  // namespace

// Tries the name sources in turn, each guarded by name.empty(), so the first to supply a text
// wins. A key none of them knows yields the modifier tags alone.
std::string KeyMappingText(int vk, bool extended, bool shift, bool ctrl, bool alt) {
    if (vk == 16 || vk == 17 || vk == 18 || vk == 1 || vk == 2 || vk == 4) return {};
    std::string name;
    auto string = [](uint32_t id) { return LoadString(id); };
    switch (vk) {
        case 3: name = string(5847); break;
        case 8: name = string(5848); break;
        case 9: name = string(5849); break;
        case 12: name = string(5850); break;
        case 13: name = string(5851); break;
        case 19: name = string(5852); break;
        case 20: name = string(5853); break;
        case 27: name = string(5854); break;
        case 32: name = " "; break;
        case 144: name = string(5876); break;
        // The separator key has its own name (it is not the keypad's *).
        case 106: case 107: case 108: case 109: case 110: case 111:
            // Key codes 106..111 map in order to ids 5870..5875; 108 gives 5872, the separator.
            name = string(static_cast<uint32_t>(5870 + vk - 106));
            break;
        default: break;
    }
    // Codes 33..47 map to ids 5855..5869; 37, for example, gives 5859, the left arrow.
    if (name.empty() && vk >= 33 && vk <= 47) name = string(static_cast<uint32_t>(5855 + vk - 33));
    // Keypad digits get the names of their navigation keys: 98 gives 5882, the down arrow. An
    // extended 48..57 is treated alike, and must be caught before the character lookup below would
    // show it as a digit.
    if (name.empty() && ((vk >= 96 && vk <= 105) || (extended && vk >= 48 && vk <= 57)))
        name = string(static_cast<uint32_t>(5880 + (vk >= 96 ? vk - 96 : vk - 48)));
    if (name.empty() && vk >= 112 && vk <= 127) {
        // Code 112 is F1. Numbers up to 9 use the one-digit format and later ones the two-digit
        // format, so 121 gives n = 10 and <F10>.
        const int n = vk - 111;
        std::string format = string(n <= 9 ? 5890 : 5891);
        const size_t at = format.find(n <= 9 ? "%1d" : "%2d");
        if (at != std::string::npos) format.replace(at, 3, std::to_string(n));
        name = format;
    }
    if (name.empty() && vk >= 'A' && vk <= 'Z') {
        name = std::string(1, static_cast<char>(shift ? vk : vk + 32));
        // Clearing the flag keeps the tag from being added as well: Ctrl+Shift+A reads <Ctrl>A.
        shift = false;  // shown by the capital
    }
    if (name.empty()) {
        char c = KeyMappingCharacter(vk);
        if (c != 0) {
            char t = 0;
            // The modifiers select one translation table, and their flags are cleared only if it
            // has a character for the key. Shift+1 thus reads !, while Ctrl+Shift+1 matches no
            // branch and reads <Shift><Ctrl>1.
            if (ctrl && alt && (t = KeyMappingTranslate(c, 5893, 5896)) != 0) {
                ctrl = alt = false;
            } else if (alt && !ctrl && (t = KeyMappingTranslate(c, 5893, 5895)) != 0) {
                alt = false;
            } else if (shift && !ctrl && !alt && (t = KeyMappingTranslate(c, 5893, 5894)) != 0) {
                shift = false;
            }
            name = std::string(1, t != 0 ? t : c);
        }
    }
    std::string text;
    // Only flags still set get a tag, in the fixed order Shift, Ctrl, Alt.
    if (shift) text += string(5877);
    if (ctrl) text += string(5878);
    if (alt) text += string(5879);
    return text + name;
}
