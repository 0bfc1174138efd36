#include "frontend/controls_dialogs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/calibration.h"
#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "controls/haptic_device.h"
#include "core/system.h"
#include "controls/stick_conditioning.h"
#include "core/user.h"
#include "frontend/dlg_dib.h"
#include "gamesound/flight_sound.h"
#include "joystick/joystick.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"

namespace {

using AC = CAircraftControls;
using CC = CCalibrateControls;

// Model pictures: 120 x 120 pixels in frames of 80 x 80 dialog units.
const DialogResource kAircraftControlsDialog{150, "Aircraft Controls", {
    {Control::Static, IDC_STATIC, "Stick", Style::Centre, 0, 0, 7, 7, 84, 8},
    {Control::Static, IDC_STATIC, "Throttle", Style::Centre, 0, 0, 98, 7, 84, 8},
    {Control::Static, IDC_STATIC, "Rudder Pedals", Style::Centre, 0, 0, 189, 7, 84, 8},
    {Control::Picture, AC::kStickPicture, "", 0, 120, 120, 9, 18, 80, 74},
    {Control::Picture, AC::kThrottlePicture, "", 0, 120, 120, 100, 18, 80, 74},
    {Control::Picture, AC::kRudderPicture, "", 0, 120, 120, 191, 18, 80, 74},
    {Control::DropList, AC::kStickList, "", 0, 0, 0, 7, 98, 84, 14},
    {Control::DropList, AC::kThrottleList, "", 0, 0, 0, 98, 98, 84, 14},
    {Control::DropList, AC::kRudderList, "", 0, 0, 0, 189, 98, 84, 14},
    {Control::Button, AC::kTestAndCalibrate, "&Test and Calibrate", 0, 0, 0, 7, 120, 76, 14},
    {Control::Button, AC::kForceFeedback, "&Force Feedback", 0, 0, 0, 89, 120, 62, 14},
    {Control::Button, IDOK, "&Close", Style::DefaultButton, 0, 0, 157, 120, 54, 14},
    {Control::Button, AC::kHelp, "&Help", 0, 0, 0, 217, 120, 54, 14},
}, 0, 280, 142};

std::vector<ControlSpec> CalibrateControlsSpecs() {
    std::vector<ControlSpec> c = {
        {Control::GroupBox, IDC_STATIC, "Test", 0, 0, 0, 7, 4, 172, 140},
        {Control::Picture, CC::kStickGauge, "", 0, 100, 100, 14, 16, 67, 62},
        {Control::Picture, CC::kThrottleGauge, "", 0, 10, 100, 88, 16, 7, 62},
        {Control::Picture, CC::kRudderGauge, "", 0, 100, 10, 14, 84, 67, 7},
        {Control::Picture, CC::kSwitchGauge, "", 0, 20, 20, 104, 74, 14, 13},
        {Control::Picture, CC::kSwitch2Gauge, "", 0, 20, 20, 130, 74, 14, 13},
        {Control::Static, IDC_STATIC, "Key mapping:", 0, 0, 0, 14, 98, 60, 8},
        {Control::Edit, CC::kKeyMapping, "", Style::ReadOnly | Style::MultiLine, 0, 0, 14, 108, 158, 30},
        {Control::GroupBox, IDC_STATIC, "Deadbands", 0, 0, 0, 186, 4, 110, 48},
        {Control::Static, IDC_STATIC, "Stick", 0, 0, 0, 192, 18, 26, 8},
        {Control::ScrollBar, CC::kStickBar, "", 0, 0, 0, 220, 17, 70, 10},
        {Control::Static, IDC_STATIC, "Rudder", 0, 0, 0, 192, 34, 26, 8},
        {Control::ScrollBar, CC::kRudderBar, "", 0, 0, 0, 220, 33, 70, 10},
        {Control::GroupBox, IDC_STATIC, "Damping", 0, 0, 0, 186, 56, 110, 30},
        {Control::Static, IDC_STATIC, "All", 0, 0, 0, 192, 70, 26, 8},
        {Control::ScrollBar, CC::kDampingBar, "", 0, 0, 0, 220, 69, 70, 10},
        {Control::GroupBox, IDC_STATIC, "Calibrate", 0, 0, 0, 186, 90, 110, 54},
        {Control::Button, CC::kCalibrateStick, "Stick", 0, 0, 0, 192, 102, 32, 14},
        {Control::Button, CC::kCalibrateThrottle, "Throttle", 0, 0, 0, 226, 102, 32, 14},
        {Control::Button, CC::kCalibrateRudder, "Rudder", 0, 0, 0, 260, 102, 32, 14},
        {Control::Button, CC::kScaleStickInputs, "Scale Stick Inputs", 0, 0, 0, 192, 122, 100, 14},
        {Control::Button, IDOK, "Close", Style::DefaultButton, 0, 0, 90, 152, 54, 14},
        {Control::Button, CC::kHelp, "Help", 0, 0, 0, 160, 152, 54, 14},
    };
    static const char* const kNames[8] = {"A1", "A2", "B1", "B2", "C1", "C2", "D1", "D2"};
    for (int i = 0; i < 8; ++i) {
        const int x = 104 + (i % 2) * 36, y = 16 + (i / 2) * 13;
        c.push_back({Control::Static, IDC_STATIC, kNames[i], 0, 0, 0, x, y + 1, 12, 8});
        c.push_back({Control::Picture, CC::kLamps[i], "", 0, 10, 10, x + 14, y, 7, 7});
    }
    return c;
}

const DialogResource& CalibrateControlsDialog() {
    static const DialogResource r{151, "Test and Calibrate Aircraft Controls", CalibrateControlsSpecs(), 0, 303, 172};
    return r;
}

// The picture of the user's model of a list.
std::string ModelPicture(int list) {
    switch (list) {
        case AC::kStickPicture: return JOY_GetJoystickDIBOfID(g_User.GetStickName().c_str());
        case AC::kThrottlePicture: return JOY_GetThrottleDIBOfID(g_User.GetThrottleName().c_str());
        default: return JOY_GetRudderDIBOfID(g_User.GetRudderName().c_str());
    }
}

// The size in pixels of a dialog's picture control.
void PictureSize(const CDialog& dlg, int id, int* cx, int* cy) {
    *cx = *cy = 0;
    for (const ControlSpec& c : dlg.Resource().controls)
        if (c.id == id && c.kind == Control::Picture) {
            *cx = c.cx;
            *cy = c.cy;
        }
}

// A gauge's drawing: a black area with green marks, end points clamped into it.
class Gauge {
public:
    Gauge(int w, int h) : w_(w), h_(h), pixels_(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    void Line(int x0, int y0, int x1, int y1) {
        x0 = ClampX(x0), x1 = ClampX(x1), y0 = ClampY(y0), y1 = ClampY(y1);
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = n ? x0 + (x1 - x0) * i / n : x0, y = n ? y0 + (y1 - y0) * i / n : y0;
            pixels_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = kLit;
        }
    }
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = ClampY(y0); y <= ClampY(y1); ++y)
            for (int x = ClampX(x0); x <= ClampX(x1); ++x)
                pixels_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)] = kLit;
    }
    void Paint(CWnd& wnd, int id) {
        ui::ImageView view{pixels_.data(), w_, h_, w_ * 4, nullptr};
        ui::PaintImage(wnd, id, view, RECT{0, 0, w_, h_}, 0, 0);
    }

private:
    static constexpr uint32_t kLit = 0x00FF00;
    int ClampX(int x) const { return std::clamp(x, 1, std::max(1, w_ - 2)); }
    int ClampY(int y) const { return std::clamp(y, 1, std::max(1, h_ - 2)); }
    int w_, h_;
    std::vector<uint32_t> pixels_;
};

// The offset of a reading beyond its dead zone, scaled to `half` by the range of its side.
int GaugeOffset(int32_t d, int32_t dead, int32_t rangeNegative, int32_t rangePositive, int half) {
    if (d < -dead) return rangeNegative > 0 ? static_cast<int>(int64_t(d + dead) * half / rangeNegative) : 0;
    if (d > dead) return rangePositive > 0 ? static_cast<int>(int64_t(d - dead) * half / rangePositive) : 0;
    return 0;
}

// The direction of a view switch reading in the gauge's order (0 centre, 1 up, 2 down,
// 3 left, 4 right, then the diagonals 5 up-right, 6 down-right, 7 up-left, 8 down-left),
// or -1. `p` holds the positions in the clockwise order of the named getters.
int GaugeSwitchDirection(int type, int views, int32_t v, const std::array<int32_t, 9>& p, int32_t tol) {
    static const int kOrder[9] = {0, 1, 5, 7, 3, 2, 4, 8, 6};  // clockwise index of each gauge direction
    for (int g = 0; g < 9; ++g) {
        if (g >= 5 && views <= 4) break;
        const int32_t c = p[static_cast<size_t>(kOrder[g])];
        if (type == 2 ? (c - tol < v && v < c + tol) : v == c) return g;
    }
    return -1;
}

using SP = CStickPitchScaling;

// The graph in 300 x 260 pixels (200 x 170 dialog units), its axis labels beside it.
const DialogResource kStickPitchScalingDialog{152, "Stick Pitch Input Scaling", {
    {Control::Static, IDC_STATIC, " Sensitivity (%)", 0, 0, 0, 7, 7, 120, 8},
    {Control::Picture, SP::kGraph, "", 0, SP::kGraphWidth, SP::kGraphHeight, 7, 18, 200, 170},
    {Control::Static, IDC_STATIC, " Longitudinal Stick Deflection (%)", Style::Centre, 0, 0, 7, 190, 200, 8},
    {Control::Static, IDC_STATIC, "Realism", 0, 0, 0, 7, 204, 34, 8},
    {Control::ScrollBar, SP::kRealism, "", 0, 0, 0, 44, 203, 163, 10},
    {Control::RadioButton, SP::kStandard, "&Standard Scaling - Controlled by Realism slider", Style::Group, 0, 0,
     7, 218, 200, 10},
    {Control::RadioButton, SP::kCustom, "&Custom Scaling - Controlled by Graph", 0, 0, 0, 7, 230, 200, 10},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 31, 246, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 85, 246, 50, 14},
    {Control::Button, SP::kHelp, "&Help", 0, 0, 0, 139, 246, 50, 14},
}, 0, 214, 266};

bool PromptBox(int message, bool cancellable) {
    return AfxMessageBox(LoadString(static_cast<uint32_t>(message)), cancellable ? MB_OKCANCEL : MB_OK) == IDOK;
}

}  // namespace

// ---- Aircraft Controls ----

CAircraftControls::CAircraftControls() : CDialog(kAircraftControlsDialog) {
    RegisterControlsStrings();
    BindCommand(kStickList, CBN_SELCHANGE, &CAircraftControls::OnSelchangeStick);
    BindCommand(kThrottleList, CBN_SELCHANGE, &CAircraftControls::OnSelchangeThrottle);
    BindCommand(kRudderList, CBN_SELCHANGE, &CAircraftControls::OnSelchangeRudder);
    BindCommand(kTestAndCalibrate, BN_CLICKED, &CAircraftControls::OnTestAndCalibrate);
    BindCommand(kForceFeedback, BN_CLICKED, &CAircraftControls::OnForceFeedback);
    BindCommand(kHelp, BN_CLICKED, &CAircraftControls::OnHelp);
    BindMessage(WM_DRAWITEM, &CAircraftControls::OnDrawItem);
}

CAircraftControls::~CAircraftControls() = default;

void CAircraftControls::Request() {
    if (IsWindow()) {
        ShowWindow(SW_SHOW);
        return;
    }
    created_ = Create(nullptr);
}

bool CAircraftControls::OnInitDialog() {
    CDialog::OnInitDialog();
    g_User.SetControlsSetUp();
    struct ListFill {
        int list;
        int16_t (*count)();
        const char* (*name)(int);
        const char* (*id)(int);
        std::string chosen;
    };
    const ListFill lists[] = {
        {kStickList, JOY_GetJoystickModelCount, JOY_GetJoystickNameOfN, JOY_GetJoystickIDOfN, g_User.GetStickName()},
        {kThrottleList, JOY_GetThrottleModelCount, JOY_GetThrottleNameOfN, JOY_GetThrottleIDOfN,
         g_User.GetThrottleName()},
        {kRudderList, JOY_GetRudderModelCount, JOY_GetRudderNameOfN, JOY_GetRudderIDOfN, g_User.GetRudderName()},
    };
    for (const ListFill& l : lists) {
        CComboBox box(this, l.list);
        box.ResetContent();
        for (int n = 0; n < l.count(); ++n) {
            box.InsertString(-1, l.name(n));
            if (l.chosen == l.id(n)) box.SetCurSel(n);
        }
    }
    return true;
}

// ---- force feedback ----

namespace {
ForceDevice* g_forceStickStandIn = nullptr;
}  // namespace

void SetForceFeedbackStick(ForceDevice* device) { g_forceStickStandIn = device; }

bool StartForceFeedback() {
    ForceBackEnds ends;
    ends.stick = []() -> ForceDevice* {
        if (g_forceStickStandIn) return g_forceStickStandIn;
        return &TheHapticForceDevice();
    };
    ends.show = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    std::string dir = g_System.GetDir(kDirSupport);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    ends.projectPath = dir + "sr3.ifr";
    return TheForceFeedback().Start(ends);
}

void CAircraftControls::SelectionChanged(int list) {
    const int n = CComboBox(this, list).GetCurSel();
    if (n < 0) return;
    switch (list) {
        case kStickList: g_User.SetStickName(JOY_GetJoystickIDOfN(n)); break;
        case kThrottleList: g_User.SetThrottleName(JOY_GetThrottleIDOfN(n)); break;
        default: g_User.SetRudderName(JOY_GetRudderIDOfN(n)); break;
    }
    JOY_InitializeJoystick(g_User.GetStickName().c_str(), g_User.GetThrottleName().c_str(),
                           g_User.GetRudderName().c_str());
    // A stick brings its force-feedback interface.
    if (list == kStickList) TheForceFeedback().SetApiByName(JOY_GetJoystickForceFeedbackAPI());
    g_User.UpdateControllerTypes();
    Invalidate(false);
}

void CAircraftControls::OnSelchangeStick() { SelectionChanged(kStickList); }
void CAircraftControls::OnSelchangeThrottle() { SelectionChanged(kThrottleList); }
void CAircraftControls::OnSelchangeRudder() { SelectionChanged(kRudderList); }

LRESULT CAircraftControls::OnDrawItem(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(wParam);
    if (id != kStickPicture && id != kThrottlePicture && id != kRudderPicture) return 0;
    CDlgDib picture;
    if (!picture.Load(ModelPicture(id))) return 1;  // a missing picture leaves the frame empty
    int cx = 0, cy = 0;
    PictureSize(*this, id, &cx, &cy);
    picture.Paint(*this, RECT{1, 1, cx - 1, cy - 1}, RECT{0, 0, picture.GetWidth(), picture.GetHeight()}, 1, id);
    return 1;
}

void CAircraftControls::OnTestAndCalibrate() {
    JOY_InitializeJoystick(g_User.GetStickName().c_str(), g_User.GetThrottleName().c_str(),
                           g_User.GetRudderName().c_str());
    CheckControllerSetup([](int message) { PromptBox(message, false); });
    CCalibrateControls dlg;
    dlg.DoModal();
}

void CAircraftControls::OnHelp() { WinHelp(0x20000 + kAircraftControlsDialog.id); }

void CAircraftControls::OnOK() {
    g_User.SaveControlCalibration();
    BeginWaitCursor();
    StartForceFeedback();
    EndWaitCursor();
    CDialog::OnOK();
    DestroyWindow();
    created_ = false;
}

// ---- Test and Calibrate ----

const int CCalibrateControls::kLamps[8] = {1029, 1030, 1031, 1032, 1037, 1038, 1042, 1043};

struct CCalibrateControls::Filter {
    StickCalibration calibration;
    AxisScaling scaling;
    StickFilter filter;
};

CCalibrateControls::CCalibrateControls() : CDialog(CalibrateControlsDialog()), filter_(std::make_unique<Filter>()) {
    RegisterControlsStrings();
    BindCommand(kCalibrateStick, BN_CLICKED, &CCalibrateControls::OnStick);
    BindCommand(kCalibrateThrottle, BN_CLICKED, &CCalibrateControls::OnThrottle);
    BindCommand(kCalibrateRudder, BN_CLICKED, &CCalibrateControls::OnRudder);
    BindCommand(kScaleStickInputs, BN_CLICKED, &CCalibrateControls::OnScaleStickInputs);
    for (UINT msg : {WM_KEYDOWN, WM_SYSKEYDOWN})
        BindMessage(msg, [this](WPARAM w, LPARAM l) -> LRESULT {
            ShowKey(static_cast<UINT>(w), l);
            return 0;
        });
    BindCommand(kHelp, BN_CLICKED, &CCalibrateControls::OnHelp);
    BindMessage(WM_DRAWITEM, &CCalibrateControls::OnDrawItem);
}

CCalibrateControls::~CCalibrateControls() = default;

bool CCalibrateControls::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool stick = StickPresent(), throttle = ThrottleCalibrated(), rudder = RudderCalibrated();
    EnableDlgItem(kCalibrateStick, stick);
    EnableDlgItem(kCalibrateThrottle, throttle);
    EnableDlgItem(kCalibrateRudder, rudder);
    struct Bar {
        int id, maximum, position;
        bool on;
    };
    const Bar bars[] = {
        {kStickBar, 250, g_User.GetStickDeadbandX(), stick},
        {kRudderBar, 250, g_User.GetRudderDeadband(), rudder},
        {kDampingBar, 10, g_User.GetNoiseFilter(), stick || throttle || rudder},
    };
    for (const Bar& b : bars) {
        CScrollBar bar(this, b.id);
        bar.SetScrollRange(0, b.maximum);
        bar.SetScrollPos(std::clamp(b.position, 0, b.maximum));
        EnableDlgItem(b.id, b.on);
    }
    // The test sound, while the dialog is open, when the effects of the first two kinds sound.
    if (g_User.IsSoundEffectOn(1) || g_User.IsSoundEffectOn(2)) {
        testSound_ = g_System.GetDir(kDirSounds) + "\\sndtest.qtb";
        g_Sound.LoadSoundFile(testSound_);
        if (g_Sound.LoadSample(testSound_, "TEST", kTestSoundSample, -1, -1, -1)) g_Sound.PlaySample(kTestSoundSample);
    }
    StartTimer();
    UpdateDisplay();
    return true;
}

void CCalibrateControls::StartTimer() {
    Filter& f = *filter_;
    f.calibration = StickCalibrationOf(g_User);
    f.scaling = ComputeAxisScaling(f.calibration);
    if (!timer_) {
        SetTimer(kTimer, 50);
        timer_ = true;
    }
}

void CCalibrateControls::StopTimer() {
    if (!timer_) return;
    KillTimer(kTimer);
    timer_ = false;
}

void CCalibrateControls::OnTimer(UINT_PTR id) {
    if (id == kTimer) UpdateDisplay();
    else CDialog::OnTimer(id);
}

void CCalibrateControls::UpdateDisplay() {
    JOY_UpdateJoystick();
    Filter& f = *filter_;
    const StickCalibration& c = f.calibration;
    const AxisScaling& s = f.scaling;
    Marks m;
    if (StickPresent()) {
        int32_t rx = 0, ry = 0;
        JoyGetStick(&rx, &ry);
        f.filter.ReadStickXY(rx, ry, f.calibration);
        int32_t x = f.filter.x, y = f.filter.y;
        ScaleStickInput(&x, &y, c, s);
        m.stickX = GaugeOffset(x - c.centreX, s.deadX, s.rangeLeftX, s.rangeRightX, 49);
        m.stickY = GaugeOffset(y - c.centreY, s.deadY, s.rangeUpY, s.rangeDownY, 49);
        const uint32_t w = JoyGetButtons();
        const int n = std::min(JoyGetButtonCounts(), 8);
        const std::array<int32_t, 8> patterns = {g_User.GetButtonA1(), g_User.GetButtonA2(), g_User.GetButtonB1(),
                                                 g_User.GetButtonB2(), g_User.GetButtonC1(), g_User.GetButtonC2(),
                                                 g_User.GetButtonD1(), g_User.GetButtonD2()};
        for (int k = 0; k < n; ++k)
            if (StickButtonPressed(JOY_GetJoystickType(), w, static_cast<uint32_t>(patterns[static_cast<size_t>(k)])))
                m.lamps = static_cast<uint8_t>(m.lamps | (1u << k));
        if (ViewSwitchUsed(1))
            m.switch1 = GaugeSwitchDirection(JOY_GetJoystickViewSwitchType(), JOY_GetJoystickViewSwitchViews(),
                                             JoyGetPOV(), c.viewSwitch, s.viewSwitchTolerance);
        if (ViewSwitchUsed(2)) {
            FlightJoystick second;
            LoadFlightJoystick(second, g_User);
            m.switch2 = GaugeSwitchDirection(JOY_GetJoystickViewSwitch2Type(), JOY_GetJoystickViewSwitch2Views(),
                                             JoyGetPOV2(), second.secondSwitch, s.viewSwitchTolerance);
        }
    }
    if (ThrottleCalibrated()) {
        const int32_t span = c.throttleFull - c.throttleIdle;
        const int32_t t = f.filter.ReadThrottle(JoyGetThrottle(), c) - c.throttleIdle;
        m.throttle = span != 0 ? static_cast<int>(int64_t(t) * 98 / span) : 0;
    }
    if (RudderCalibrated()) {
        m.rudder = static_cast<int>(RudderInput(f.filter.ReadRudder(JoyGetRudder(), c), c, s)) * 49 / 80;
    }
    marks_ = m;
    Invalidate(false);
}

LRESULT CCalibrateControls::OnDrawItem(WPARAM wParam, LPARAM) {
    const int id = static_cast<int>(wParam);
    int w = 0, h = 0;
    PictureSize(*this, id, &w, &h);
    if (w == 0) return 0;
    Gauge g(w, h);
    const int cx = w / 2, cy = h / 2;
    const Marks& m = marks_;
    if (id == kStickGauge && StickPresent()) {
        const int arm = (w - 2) / 20;
        g.Line(cx + m.stickX - arm, cy + m.stickY, cx + m.stickX + arm, cy + m.stickY);
        g.Line(cx + m.stickX, cy + m.stickY - arm, cx + m.stickX, cy + m.stickY + arm);
    } else if (id == kThrottleGauge && ThrottleCalibrated()) {
        g.Line(1, h - 2 - m.throttle, w - 2, h - 2 - m.throttle);
    } else if (id == kRudderGauge && RudderCalibrated()) {
        g.Line(cx + m.rudder, 1, cx + m.rudder, h - 2);
    } else if (id == kSwitchGauge || id == kSwitch2Gauge) {
        const int d = id == kSwitchGauge ? m.switch1 : m.switch2;
        // Gauge directions: centre, up, down, left, right, up-right, down-right, up-left, down-left.
        static const int kEndX[9] = {0, 0, 0, -1, 1, 1, 1, -1, -1}, kEndY[9] = {0, -1, 1, 0, 0, -1, 1, -1, 1};
        if (d == 0) g.Fill(cx - h / 10, cy - h / 10, cx + h / 10, cy + h / 10);
        else if (d > 0) g.Line(cx, cy, cx + kEndX[d] * cx, cy + kEndY[d] * cy);
    } else {
        for (int k = 0; k < 8; ++k)
            if (id == kLamps[k] && (m.lamps & (1u << k))) g.Fill(1, 1, w - 2, h - 2);
    }
    g.Paint(*this, id);
    return 1;
}

void CCalibrateControls::OnHScroll(UINT code, UINT pos, int ctrlId) {
    const bool damping = ctrlId == kDampingBar;
    if (ctrlId == kStickBar || ctrlId == kRudderBar || damping) {
        CScrollBar bar(this, ctrlId);
        const int p = ScrollBarStep(static_cast<int>(code), bar.GetScrollPos(), static_cast<int>(pos), damping ? 10 : 250,
                                    damping ? 1 : 25);
        if (p >= 0) {
            bar.SetScrollPos(p);
            if (ctrlId == kStickBar) {
                g_User.SetStickDeadbandX(p);
                g_User.SetStickDeadbandY(p);
            } else if (ctrlId == kRudderBar) {
                g_User.SetRudderDeadband(p);
            } else {
                g_User.SetNoiseFilter(p);
            }
        }
        filter_->calibration = StickCalibrationOf(g_User);
        filter_->scaling = ComputeAxisScaling(filter_->calibration);
    }
    CDialog::OnHScroll(code, pos, ctrlId);
}

void CCalibrateControls::OnStick() {
    StopTimer();
    CalibrateStick(g_User, PromptBox);
    StartTimer();
}

void CCalibrateControls::OnThrottle() {
    StopTimer();
    CalibrateThrottle(g_User, PromptBox);
    StartTimer();
}

void CCalibrateControls::OnRudder() {
    StopTimer();
    CalibrateRudder(g_User, PromptBox);
    StartTimer();
}

void CCalibrateControls::OnScaleStickInputs() {
    StopTimer();
    CStickPitchScaling dlg;
    dlg.curve = g_User.GetPitchScaling();
    if (dlg.DoModal() == IDOK) g_User.SetPitchScaling(dlg.curve);
    StartTimer();
}

void CCalibrateControls::ShowKey(UINT vk, LPARAM keyData) {
    const auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    const std::string text = KeyMappingText(static_cast<int>(vk), (keyData & (1 << 24)) != 0, down(VK_SHIFT),
                                            down(VK_CONTROL), down(VK_MENU));
    if (!text.empty()) CEdit(this, kKeyMapping).ReplaceSel(text);
}

void CCalibrateControls::OnHelp() { WinHelp(0x20000 + 151); }

void CCalibrateControls::OnOK() { CDialog::OnOK(); }

void CCalibrateControls::OnDestroy() {
    StopTimer();
    if (!testSound_.empty()) {
        g_Sound.StopSample(kTestSoundSample);
        g_Sound.UnloadSoundFile(testSound_);
        testSound_.clear();
    }
    CDialog::OnDestroy();
}

// ---- Stick Pitch Input Scaling ----

CStickPitchScaling::CStickPitchScaling() : CDialog(kStickPitchScalingDialog) {
    BindCommand(kStandard, BN_CLICKED, &CStickPitchScaling::OnStandardScaling);
    BindCommand(kCustom, BN_CLICKED, &CStickPitchScaling::OnCustomScaling);
    BindCommand(kHelp, BN_CLICKED, &CStickPitchScaling::OnHelp);
    BindMessage(WM_DRAWITEM, &CStickPitchScaling::OnDrawItem);
    for (UINT msg : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnMouse(msg, w, l); });
}

bool CStickPitchScaling::OnInitDialog() {
    CDialog::OnInitDialog();
    SetCustom(!IsStandardPitchCurve(curve));
    selected_ = -1;
    return true;
}

void CStickPitchScaling::SetCustom(bool custom) {
    custom_ = custom;
    CheckRadioButton(kStandard, kCustom, custom ? kCustom : kStandard);
    EnableDlgItem(kRealism, !custom);
    if (!custom) {
        if (curve[0] < 30) curve[0] = 30;
        curve = BuildPitchCurve(curve[0]);
        CScrollBar bar(this, kRealism);
        bar.SetScrollRange(0, 70);
        bar.SetScrollPos(100 - curve[0]);
    }
    Invalidate(false);
}

void CStickPitchScaling::OnStandardScaling() { SetCustom(false); }
void CStickPitchScaling::OnCustomScaling() { SetCustom(true); }
void CStickPitchScaling::OnHelp() { WinHelp(0x20000 + 152); }

void CStickPitchScaling::OnHScroll(UINT code, UINT pos, int ctrlId) {
    if (ctrlId == kRealism) {
        CScrollBar bar(this, kRealism);
        const int p = ScrollBarStep(static_cast<int>(code), bar.GetScrollPos(), static_cast<int>(pos), 70, 10);
        if (p >= 0) {
            bar.SetScrollPos(p);
            curve = BuildPitchCurve(100 - p);
            Invalidate(false);
        }
    }
    CDialog::OnHScroll(code, pos, ctrlId);
}

RECT CStickPitchScaling::Plot() const {
    const double sx = (kGraphWidth - 2) / 12.0, sy = (kGraphHeight - 2) / 13.0;
    return RECT{1 + static_cast<int>(sx) + 1, 1 + static_cast<int>(sy), 1 + static_cast<int>(11 * sx),
                1 + static_cast<int>(11 * sy) - 1};
}

void CStickPitchScaling::GraphButtonDown(int x, int y) {
    const RECT p = Plot();
    if (!custom_ || x < p.left || x >= p.right || y < p.top || y >= p.bottom) return;
    selected_ = PitchCurvePoint(x - p.left, p.right - p.left);
    curve[static_cast<size_t>(selected_)] = static_cast<uint8_t>(PitchCurveValue(y - p.top, p.bottom - p.top));
    Invalidate(false);
}

void CStickPitchScaling::GraphMouseMove(int x, int y, bool buttonDown) {
    if (selected_ < 0) return;
    const RECT p = Plot();
    if (!buttonDown) selected_ = -1;
    else if (x >= p.left && x < p.right && y >= p.top && y < p.bottom)
        curve[static_cast<size_t>(selected_)] = static_cast<uint8_t>(PitchCurveValue(y - p.top, p.bottom - p.top));
    Invalidate(false);
}

void CStickPitchScaling::GraphButtonUp() {
    if (selected_ < 0) return;
    selected_ = -1;
    Invalidate(false);
}

LRESULT CStickPitchScaling::OnMouse(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Dialog client coordinates to the graph's pixels.
    const RECT g = GetControlRect(kGraph);
    const int x = static_cast<int16_t>(lParam & 0xFFFF) - g.left, y = static_cast<int16_t>((lParam >> 16) & 0xFFFF) - g.top;
    if (msg == WM_LBUTTONDOWN) GraphButtonDown(x, y);
    else if (msg == WM_MOUSEMOVE) GraphMouseMove(x, y, (wParam & MK_LBUTTON) != 0);
    else GraphButtonUp();
    return 0;
}

LRESULT CStickPitchScaling::OnDrawItem(WPARAM wParam, LPARAM) {
    if (static_cast<int>(wParam) != kGraph) return 0;
    constexpr uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000, kGrey = 0x7F7F7F;
    std::vector<uint32_t> px(static_cast<size_t>(kGraphWidth) * kGraphHeight, kWhite);
    auto dot = [&](int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < kGraphWidth && y < kGraphHeight)
            px[static_cast<size_t>(y) * kGraphWidth + static_cast<size_t>(x)] = c;
    };
    auto line = [&](int x0, int y0, int x1, int y1, uint32_t c, bool dotted) {
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i)
            if (!dotted || i % 2 == 0) dot(n ? x0 + (x1 - x0) * i / n : x0, n ? y0 + (y1 - y0) * i / n : y0, c);
    };
    const RECT p = Plot();
    const int w = p.right - p.left, h = p.bottom - p.top;
    // Axes.
    line(p.left - 1, p.top, p.left - 1, p.bottom + 1, kBlack, false);
    line(p.left - 1, p.bottom + 1, p.right, p.bottom + 1, kBlack, false);
    // Grid, then the curve (100 % at the top), then the selected point's cross.
    for (int k = 0; k <= 9; ++k) line(p.left, p.top + k * h / 10, p.right, p.top + k * h / 10, kGrey, true);
    for (int k = 1; k <= 10; ++k) line(p.left + k * w / 10, p.top, p.left + k * w / 10, p.bottom, kGrey, true);
    for (int i = 0; i < 10; ++i)
        line(p.left + i * w / 10, p.top + h * (100 - curve[static_cast<size_t>(i)]) / 100, p.left + (i + 1) * w / 10,
             p.top + h * (100 - curve[static_cast<size_t>(i + 1)]) / 100, kBlack, false);
    if (selected_ >= 0) {
        const int cx = p.left + selected_ * w / 10, cy = p.top + h * (100 - curve[static_cast<size_t>(selected_)]) / 100;
        line(std::max(p.left, cx - w / 40), cy, std::min(p.right, cx + w / 40), cy, kBlack, false);
        line(cx, std::max(p.top, cy - h / 40), cx, std::min(p.bottom, cy + h / 40), kBlack, false);
    }
    ui::ImageView view{px.data(), kGraphWidth, kGraphHeight, kGraphWidth * 4, nullptr};
    ui::PaintImage(*this, kGraph, view, RECT{0, 0, kGraphWidth, kGraphHeight}, 0, 0);
    return 1;
}

// ---- Force Feedback ----

namespace {

using FF = CForceFeedbackSetup;

std::vector<ControlSpec> ForceFeedbackSpecs() {
    std::vector<ControlSpec> c = {
        {Control::Static, IDC_STATIC, "Force feedback interface:", 0, 0, 0, 7, 9, 90, 8},
        {Control::DropList, FF::kType, "", 0, 0, 0, 100, 7, 90, 14},
        {Control::GroupBox, IDC_STATIC, "I-FORCE port", 0, 0, 0, 7, 26, 110, 138},
        {Control::RadioButton, FF::kCom1, "COM&1", Style::Group, 0, 0, 14, 40, 44, 12},
        {Control::RadioButton, FF::kCom1 + 1, "COM&2", 0, 0, 0, 14, 53, 44, 12},
        {Control::RadioButton, FF::kCom1 + 2, "COM&3", 0, 0, 0, 14, 66, 44, 12},
        {Control::RadioButton, FF::kCom4, "COM&4", 0, 0, 0, 14, 79, 44, 12},
        {Control::RadioButton, FF::kOther, "&Other", 0, 0, 0, 14, 92, 44, 12},
        {Control::Static, IDC_STATIC, "Address:", 0, 0, 0, 24, 110, 34, 8},
        {Control::Edit, FF::kAddress, "", 0, 0, 0, 62, 108, 44, 12},
        {Control::Static, IDC_STATIC, "IRQ:", 0, 0, 0, 24, 128, 34, 8},
        {Control::Edit, FF::kIrq, "", Style::Number, 0, 0, 62, 126, 44, 12},
        {Control::GroupBox, IDC_STATIC, "Effect strengths", 0, 0, 0, 124, 26, 169, 138},
        {Control::Button, FF::kTest, "&Test", 0, 0, 0, 7, 170, 50, 14},
        {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 131, 170, 50, 14},
        {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 187, 170, 50, 14},
        {Control::Button, FF::kHelp, "&Help", 0, 0, 0, 243, 170, 50, 14},
    };
    for (int i = 0; i < 8; ++i) {
        c.push_back({Control::Static, IDC_STATIC, FF::kSliders[i].label, 0, 0, 0, 130, 39 + 15 * i, 80, 8});
        c.push_back({Control::Slider, FF::kSliders[i].id, "", 0, 0, 0, 212, 37 + 15 * i, 76, 12});
    }
    return c;
}

const DialogResource& ForceFeedbackDialog() {
    static const DialogResource r{272, "Force Feedback", ForceFeedbackSpecs(), 0, 300, 190};
    return r;
}

// The back ends in the order of the drop-down list.
const char* const kForceTypeNames[4] = {"None", "I-FORCE", "DirectInput", "I-FORCE 2"};

}  // namespace

const CForceFeedbackSetup::StrengthSlider CForceFeedbackSetup::kSliders[8] = {
    {1422, "Airspeed", kFeelGs},    {1423, "Stall", kFeelStall},
    {1424, "Spin", kFeelSpin},      {1425, "Ground and Gear", kFeelGear},
    {1426, "Guns", kFeelGuns},      {1427, "Hits and Explosions", kFeelHits},
    {1428, "Engine", kFeelEngine},  {1430, "Crash", kFeelCrash},
};

void CAircraftControls::OnForceFeedback() {
    CForceFeedbackSetup dlg;
    dlg.DoModal();
}

CForceFeedbackSetup::CForceFeedbackSetup() : CDialog(ForceFeedbackDialog()) {
    RegisterControlsStrings();
    BindCommand(kType, CBN_SELCHANGE, &CForceFeedbackSetup::OnSelchangeType);
    BindCommandRange(kCom1, kOther, BN_CLICKED, &CForceFeedbackSetup::OnPort);
    BindCommand(kTest, BN_CLICKED, &CForceFeedbackSetup::OnTest);
    BindCommand(kHelp, BN_CLICKED, &CForceFeedbackSetup::OnHelp);
}

bool CForceFeedbackSetup::OnInitDialog() {
    CDialog::OnInitDialog();
    CForceFeedback& ff = TheForceFeedback();
    ff.LoadApi();
    ff.LoadPortSettings();
    ff.LoadStrengths();
    api_ = ff.Api();
    port_ = ff.GetComPort();
    addr_ = ff.GetComAddr();
    irq_ = ff.GetComIRQ();
    CComboBox type(this, kType);
    type.ResetContent();
    for (const char* name : kForceTypeNames) type.InsertString(-1, name);
    type.SetCurSel(api_);
    CheckRadioButton(kCom1, kOther, port_ >= 1 && port_ <= 4 ? kCom1 + port_ - 1 : kOther);
    char text[32];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(addr_));
    SetDlgItemText(kAddress, text);
    std::snprintf(text, sizeof text, "%d", irq_);
    SetDlgItemText(kIrq, text);
    for (const StrengthSlider& s : kSliders) {
        CSliderCtrl slider(this, s.id);
        slider.SetRange(0, 100);
        slider.SetPos(ff.Strengths()[static_cast<size_t>(s.feel)]);
    }
    EnableControls();
    return true;
}

void CForceFeedbackSetup::EnableControls() {
    const int api = TheForceFeedback().Api();
    EnableDlgItem(kTest, api != kForceNone);
    for (const StrengthSlider& s : kSliders) EnableDlgItem(s.id, api != kForceNone);
    for (int id = kCom1; id <= kOther; ++id) EnableDlgItem(id, api == kForceIForce);
    EnableAddress();
}

void CForceFeedbackSetup::EnableAddress() {
    const bool on = TheForceFeedback().Api() == kForceIForce && IsDlgButtonChecked(kOther) != 0;
    EnableDlgItem(kAddress, on);
    EnableDlgItem(kIrq, on);
}

void CForceFeedbackSetup::OnSelchangeType() {
    const int n = CComboBox(this, kType).GetCurSel();
    if (n < 0) return;
    TheForceFeedback().SetApi(n);
    EnableControls();
}

void CForceFeedbackSetup::OnPort(UINT) { EnableAddress(); }

void CForceFeedbackSetup::WritePortSettings() {
    CForceFeedback& ff = TheForceFeedback();
    int port = 0;
    for (int k = 0; k < 4; ++k)
        if (IsDlgButtonChecked(kCom1 + k)) port = k + 1;
    ff.SetComPort(port);
    // A field that does not parse as a whole number reads as 0.
    const std::string address = GetDlgItemText(kAddress), irq = GetDlgItemText(kIrq);
    ff.SetComAddr(static_cast<int>(std::strtol(address.c_str(), nullptr, 16) & 0xFFFF));
    ff.SetComIRQ(static_cast<int>(std::strtol(irq.c_str(), nullptr, 10) & 0xFFFF));
}

void CForceFeedbackSetup::OnOK() {
    WritePortSettings();
    // The new strengths are saved before the restart, which reads them from the profile.
    CForceFeedback& ff = TheForceFeedback();
    ForceStrengths feel = ff.Strengths();
    for (const StrengthSlider& s : kSliders)
        feel[static_cast<size_t>(s.feel)] = static_cast<int16_t>(std::clamp(CSliderCtrl(this, s.id).GetPos(), 0, 100));
    ff.SetStrengths(feel);
    ff.SaveStrengths();
    BeginWaitCursor();
    StartForceFeedback();
    EndWaitCursor();
    CDialog::OnOK();
}

void CForceFeedbackSetup::OnCancel() {
    CForceFeedback& ff = TheForceFeedback();
    ff.SetApi(api_);
    ff.SetComPort(port_);
    ff.SetComAddr(addr_);
    ff.SetComIRQ(irq_);
    BeginWaitCursor();
    StartForceFeedback();
    EndWaitCursor();
    CDialog::OnCancel();
}

void CForceFeedbackSetup::OnTest() {
    WritePortSettings();
    BeginWaitCursor();
    const bool started = StartForceFeedback();
    EndWaitCursor();
    if (!started) return;
    CForceFeedback& ff = TheForceFeedback();
    ff.EnableForces(true);
    ff.TestForces();
    AfxMessageBox(LoadString(kMsgForceTest), MB_OK);
    ff.EnableForces(false);
}

void CForceFeedbackSetup::OnHelp() { WinHelp(0x20000 + 272); }
