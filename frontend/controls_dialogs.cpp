#include "frontend/controls_dialogs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/calibration.h"
#include "controls/game_joystick.h"
#include "controls/stick_conditioning.h"
#include "core/user.h"
#include "frontend/dlg_dib.h"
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
    {Control::DropList, AC::kStickList, "", 0, 0, 0, 7, 98, 84, 120},
    {Control::DropList, AC::kThrottleList, "", 0, 0, 0, 98, 98, 84, 120},
    {Control::DropList, AC::kRudderList, "", 0, 0, 0, 189, 98, 84, 120},
    {Control::Button, AC::kTestAndCalibrate, "&Test and Calibrate", 0, 0, 0, 7, 120, 76, 14},
    {Control::Button, AC::kForceFeedback, "&Force Feedback", Style::Disabled, 0, 0, 89, 120, 62, 14},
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
        {Control::Button, CC::kScaleStickInputs, "Scale Stick Inputs", Style::Disabled, 0, 0, 192, 122, 100, 14},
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

void CCalibrateControls::OnHelp() { WinHelp(0x20000 + 151); }

void CCalibrateControls::OnOK() { CDialog::OnOK(); }

void CCalibrateControls::OnDestroy() {
    StopTimer();
    CDialog::OnDestroy();
}
