// The Aircraft Controls window and the Test and Calibrate dialog on the headless back end,
// over the joystick library with virtual devices: the model lists and the choice stored at
// once, Close committing the calibration and Esc keeping it in memory, command 80's window
// shown or created anew, the set-up check's warnings before calibration, the prompted
// sequences, the bars and the gauges following the devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "controls/calibration.h"
#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/controls_dialogs.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/shell_strings.h"
#include "joystick/joystick.h"
#include "platform/base/string_table.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/virtual_joystick.h"
#include "testsupport/recording_force_device.h"
#include "testsupport/dialog_view.h"

namespace {

struct ControlsDialogs : testsupport::VirtualJoystickTest {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    void SetUp() override {
        VirtualJoystickTest::SetUp();
        if (IsSkipped()) return;
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        InstallControllerLibrary(g_User);
    }
    void TearDown() override {
        // The Guide the rooms opened goes with the window layer of the test.
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
        g_User.SetControllerLibrary({});
        VirtualJoystickTest::TearDown();
    }
    std::string Profile(const char* key) {
        return g_System.GetProfile().GetProfileString("FlightControls", key, "");
    }
};

TEST_F(ControlsDialogs, ListsShowTheLibrarysModelsAndAChoiceIsStoredAtOnce) {
    g_System.GetProfile().WriteProfileString("FlightControls", "Stick", "NO_SUCH");
    g_User.SetThrottleName("CH");
    CAircraftControls dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(g_User.GetControlsSetUp(), 1);
    CComboBox sticks(&dlg, CAircraftControls::kStickList);
    ASSERT_EQ(sticks.GetCount(), JOY_GetJoystickModelCount());
    for (int n = 0; n < sticks.GetCount(); ++n) EXPECT_EQ(sticks.GetLBText(n), JOY_GetJoystickNameOfN(n));
    EXPECT_EQ(sticks.GetCurSel(), 0);  // an unsupported stored stick selects "NONE"
    EXPECT_EQ(CComboBox(&dlg, CAircraftControls::kThrottleList).GetCurSel(), 6);  // "CH"
    // A throttle chosen: stored at once, and the library selects all three models again.
    ASSERT_TRUE(ui.Select(dlg, CAircraftControls::kThrottleList, 1));
    EXPECT_EQ(Profile("Throttle"), "GENERIC");
    EXPECT_STREQ(JOY_GetThrottleID(), "GENERIC");
    EXPECT_STREQ(JOY_GetJoystickID(), "NONE");
    ASSERT_TRUE(ui.Select(dlg, CAircraftControls::kStickList, 5));
    EXPECT_EQ(Profile("Stick"), "TM_FCS");
    EXPECT_EQ(g_User.GetStickType(), 2);  // the types follow the choice
    EXPECT_EQ(g_User.GetViewSwitchType(), 2);
    dlg.DestroyWindow();
}

TEST_F(ControlsDialogs, CloseCommitsTheCalibrationEscKeepsItInMemory) {
    g_User.SetStickCenterX(1234);
    {
        CAircraftControls dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        dlg.OnCancel();
        EXPECT_EQ(Profile("StickSetup"), "");
        dlg.DestroyWindow();
    }
    EXPECT_EQ(g_User.GetStickCenterX(), 1234);
    CAircraftControls dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ASSERT_TRUE(ui.Click(dlg, IDOK));
    EXPECT_FALSE(dlg.IsWindow());
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_NE(Profile("StickSetup"), "");
    // Read back from the profile: the value Close wrote.
    g_User.SetStickCenterX(0);
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetStickCenterX(), 1234);
}

TEST_F(ControlsDialogs, Command80ShowsTheWindowOrCreatesItAnew) {
    CConfigDoc doc;
    CBaseRoom* main = doc.FirstRoom();
    ASSERT_NE(main, nullptr);
    main->Enter();
    const size_t boxes = ui.MessageBoxes().size();
    doc.ShowControlsWindow();
    ASSERT_NE(doc.ControlsWindow(), nullptr);
    CAircraftControls* w = doc.ControlsWindow();
    EXPECT_TRUE(w->IsWindow());
    EXPECT_EQ(ui.MessageBoxes().size(), boxes);  // no "not available" any more
    w->ShowWindow(SW_HIDE);
    doc.ShowControlsWindow();  // the same window, shown again
    EXPECT_EQ(doc.ControlsWindow(), w);
    EXPECT_TRUE(w->IsWindow());
    ui.Click(*w, IDOK);
    EXPECT_FALSE(w->IsWindow());
    g_User.SetStickName("GENERIC");
    doc.ShowControlsWindow();  // created anew, reading the stored choice
    EXPECT_TRUE(w->IsWindow());
    EXPECT_EQ(CComboBox(w, CAircraftControls::kStickList).GetCurSel(), 1);
    w->DestroyWindow();
    g_pCurrentDoc = nullptr;
}

TEST_F(ControlsDialogs, TestAndCalibrateWarnsFirstThenCalibrates) {
    // A stick with X and Y only, chosen with an analog throttle: the check warns once
    // before the dialog opens.
    input::VirtualJoystick& j = Attach(2, 2, 0);
    g_User.SetStickName("GENERIC");
    g_User.SetThrottleName("GENERIC");
    CAircraftControls dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    bool opened = false;
    ui.OnNextModal([&](CWnd& w) {
        opened = true;
        auto& cal = dynamic_cast<CCalibrateControls&>(w);
        EXPECT_TRUE(DlgItemEnabled(cal, CCalibrateControls::kCalibrateStick));
        EXPECT_FALSE(DlgItemEnabled(cal, CCalibrateControls::kCalibrateRudder));
        EXPECT_FALSE(DlgItemEnabled(cal, CCalibrateControls::kRudderBar));
        // Stick: centre, corners, then the two buttons; the readings go to memory.
        for (int i = 0; i < 5; ++i) ui.AnswerMessageBox(IDOK);
        j.SetAxis(0, 1000);
        j.SetAxis(1, -1000);
        ui.Click(cal, CCalibrateControls::kCalibrateStick);
        EXPECT_EQ(g_User.GetStickCenterX(), 33768);
        EXPECT_EQ(g_User.GetStickCenterY(), 31768);
        // Esc does not end the dialog; Close does.
        cal.OnCancel();
        EXPECT_TRUE(cal.IsWindow());
        ui.Click(cal, IDOK);
    });
    const size_t before = ui.MessageBoxes().size();
    ASSERT_TRUE(ui.Click(dlg, CAircraftControls::kTestAndCalibrate));
    EXPECT_TRUE(opened);
    ASSERT_GE(ui.MessageBoxes().size(), before + 6);
    EXPECT_EQ(ui.MessageBoxes()[before].text, LoadString(kMsgNoThrottleSupport));
    EXPECT_EQ(ui.MessageBoxes()[before + 1].text, LoadString(5291));
    EXPECT_EQ(ui.MessageBoxes()[before + 4].text, LoadString(5294));
    EXPECT_EQ(ui.MessageBoxes()[before + 5].text, LoadString(5295));
    EXPECT_EQ(Profile("StickSetup"), "");  // nothing written before Close
    dlg.DestroyWindow();
}

TEST_F(ControlsDialogs, CancelOnTheFirstPromptChangesNothing) {
    Attach(4, 4, 1);
    g_User.SetStickName("GENHAT");
    g_User.SetRudderName("GENERIC");
    JOY_InitializeJoystick("GENHAT", "NONE", "GENERIC");
    g_User.SetRudderCenter(111);
    std::vector<int> asked;
    auto cancelFirst = [&](int m, bool cancellable) {
        asked.push_back(m);
        return !cancellable;
    };
    EXPECT_FALSE(CalibrateRudder(g_User, cancelFirst));
    EXPECT_EQ(g_User.GetRudderCenter(), 111);
    EXPECT_EQ(asked, (std::vector<int>{5288}));
    // A 4-view digital switch on a 4-button stick: five switch prompts, no diagonals.
    asked.clear();
    EXPECT_TRUE(CalibrateStick(g_User, [&](int m, bool) {
        asked.push_back(m);
        return true;
    }));
    EXPECT_EQ(asked, (std::vector<int>{5291, 5292, 5293, 5294, 5295, 5296, 5297, 5298, 5299, 5302, 5300, 5301}));
    EXPECT_EQ(g_User.GetViewSwitchCenter(), 65535);  // the driver's centred hat
}

TEST_F(ControlsDialogs, BarsStepAndTheGaugesFollowTheDevices) {
    input::VirtualJoystick& j = Attach(4, 4, 1);
    g_User.SetStickName("GENHAT");
    g_User.SetThrottleName("GENERIC");
    g_User.SetRudderName("GENERIC");
    g_User.SetNoiseFilter(0);
    JOY_InitializeJoystick("GENHAT", "GENERIC", "GENERIC");
    ui.OnNextModal([&](CWnd& w) {
        auto& cal = dynamic_cast<CCalibrateControls&>(w);
        EXPECT_TRUE(ui.IsTimerSet(cal, CCalibrateControls::kTimer));
        EXPECT_EQ(ui.TimerElapse(cal, CCalibrateControls::kTimer), 50u);
        // Dead band: page right by 25 from 50; damping: page right by 1.
        cal.OnHScroll(SB_PAGERIGHT, 0, CCalibrateControls::kStickBar);
        EXPECT_EQ(g_User.GetStickDeadbandX(), 75);
        EXPECT_EQ(g_User.GetStickDeadbandY(), 75);
        cal.OnHScroll(SB_PAGERIGHT, 0, CCalibrateControls::kDampingBar);
        EXPECT_EQ(g_User.GetNoiseFilter(), 1);
        cal.OnHScroll(SB_BOTTOM, 0, CCalibrateControls::kDampingBar);
        EXPECT_EQ(g_User.GetNoiseFilter(), 10);
        cal.OnHScroll(SB_ENDSCROLL, 0, CCalibrateControls::kDampingBar);
        EXPECT_EQ(g_User.GetNoiseFilter(), 10);
        cal.OnHScroll(SB_TOP, 0, CCalibrateControls::kDampingBar);
        // Full right, throttle full, button 2 and the hat right.
        j.SetAxis(0, 32767);
        j.SetAxis(2, -32768);
        j.SetButton(1, true);
        j.SetHat(0, input::kHatRight);
        for (int i = 0; i < 20; ++i) ui.FireTimer(cal, CCalibrateControls::kTimer);
        const CCalibrateControls::Marks& m = cal.LastMarks();
        EXPECT_GE(m.stickX, 48);
        EXPECT_EQ(m.stickY, 0);
        EXPECT_EQ(m.throttle, 98);
        EXPECT_EQ(m.lamps, 0x2);
        EXPECT_EQ(m.switch1, 4);  // the gauge's "right"
        ui.Click(cal, IDOK);
    });
    CCalibrateControls dlg;
    dlg.DoModal();
}

TEST(StickPitchCurve, StandardCurvesAndPlotPicking) {
    EXPECT_EQ(BuildPitchCurve(30), (PitchCurve{30, 30, 30, 30, 30, 41, 53, 65, 76, 88, 100}));
    EXPECT_EQ(BuildPitchCurve(100), (PitchCurve{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_TRUE(IsStandardPitchCurve(BuildPitchCurve(57)));
    PitchCurve bent = BuildPitchCurve(57);
    bent[10] = 99;
    EXPECT_FALSE(IsStandardPitchCurve(bent));
    EXPECT_EQ(PitchCurvePoint(44, 100), 4);
    EXPECT_EQ(PitchCurvePoint(45, 100), 5);
    EXPECT_EQ(PitchCurveValue(0, 200), 100);
    EXPECT_EQ(PitchCurveValue(199, 200), 1);
}

TEST_F(ControlsDialogs, StickPitchScalingStandardOrCustomAndOnlyOkHandsTheCurveBack) {
    // A standard curve opens in standard mode with the slider at 100 - entry 0.
    {
        CStickPitchScaling dlg;
        dlg.curve = BuildPitchCurve(40);
        ui.OnNextModal([&](CWnd&) {
            EXPECT_FALSE(dlg.IsCustom());
            EXPECT_EQ(dlg.IsDlgButtonChecked(CStickPitchScaling::kStandard), BST_CHECKED);
            EXPECT_EQ(CScrollBar(&dlg, CStickPitchScaling::kRealism).GetScrollPos(), 60);
            dlg.OnHScroll(SB_PAGERIGHT, 0, CStickPitchScaling::kRealism);  // 70: entry 0 = 30
            EXPECT_EQ(dlg.curve, BuildPitchCurve(30));
            // Clicks on the graph do nothing in standard mode.
            const RECT p = dlg.Plot();
            dlg.GraphButtonDown(p.left + 1, p.top + 1);
            EXPECT_EQ(dlg.SelectedPoint(), -1);
            ui.Click(dlg, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    // Any other curve opens custom: the slider is off, points are dragged.
    {
        CStickPitchScaling dlg;
        PitchCurve bent = BuildPitchCurve(20);
        bent[3] = 90;
        dlg.curve = bent;
        ui.OnNextModal([&](CWnd&) {
            EXPECT_TRUE(dlg.IsCustom());
            EXPECT_FALSE(DlgItemEnabled(dlg, CStickPitchScaling::kRealism));
            const RECT p = dlg.Plot();
            const int w = p.right - p.left;
            dlg.GraphButtonDown(p.left + w * 46 / 100, p.top);  // column 5, the top row
            EXPECT_EQ(dlg.SelectedPoint(), 5);
            EXPECT_EQ(dlg.curve[5], 100);
            dlg.GraphMouseMove(p.left + w / 2, p.bottom + 40, true);  // outside: unchanged
            EXPECT_EQ(dlg.curve[5], 100);
            dlg.GraphButtonUp();
            EXPECT_EQ(dlg.SelectedPoint(), -1);
            // Standard with entry 0 below 30 raises it to 30.
            ui.Click(dlg, CStickPitchScaling::kStandard);
            EXPECT_EQ(dlg.curve, BuildPitchCurve(30));
            ui.Click(dlg, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
    // From the calibration dialog: Cancel leaves the user's curve as it was, OK stores it.
    const PitchCurve before = g_User.GetPitchScaling();
    ui.OnNextModal([&](CWnd& w) {
        auto& cal = dynamic_cast<CCalibrateControls&>(w);
        ui.OnNextModal([&](CWnd& s) {
            auto& sp = dynamic_cast<CStickPitchScaling&>(s);
            sp.OnHScroll(SB_BOTTOM, 0, CStickPitchScaling::kRealism);
            ui.Click(sp, IDCANCEL);
        });
        ui.Click(cal, CCalibrateControls::kScaleStickInputs);
        EXPECT_EQ(g_User.GetPitchScaling(), before);
        ui.OnNextModal([&](CWnd& s) {
            auto& sp = dynamic_cast<CStickPitchScaling&>(s);
            sp.OnHScroll(SB_BOTTOM, 0, CStickPitchScaling::kRealism);
            ui.Click(sp, IDOK);
        });
        ui.Click(cal, CCalibrateControls::kScaleStickInputs);
        EXPECT_EQ(g_User.GetPitchScaling(), BuildPitchCurve(30));
        ui.Click(cal, IDOK);
    });
    CCalibrateControls cal;
    cal.DoModal();
}

TEST_F(ControlsDialogs, KeysAreNamedInTheKeyMappingBox) {
    RegisterControlsStrings();
    struct Case {
        int vk;
        bool extended, shift, ctrl, alt;
        const char* want;
    };
    const Case cases[] = {
        {'A', false, true, false, false, "A"},            // the capital shows Shift
        {'A', false, false, false, false, "a"},
        {'1', false, true, false, false, "!"},            // Shift with 1
        {116, false, false, true, true, "<Ctrl><Alt><F5>"},
        {123, false, false, false, false, "<F12>"},
        {16, false, true, false, false, ""},              // Shift alone
        {17, false, false, true, false, ""},
        {106, false, false, false, false, "<Keypad *>"},
        {108, false, false, false, false, "<Separator>"},  // not the keypad's *
        {27, false, false, false, false, "<Esc>"},
        {13, false, false, false, false, "<Enter>"},
        {'0', false, false, false, true, " "},            // Alt with 0
        {'5', false, false, false, true, "<Alt>5"},
        {'5', true, false, false, false, "<Keypad 5>"},
        {100, false, false, false, false, "<Left Arrow>"},
        {0xBA, false, true, false, false, ":"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyMappingText(c.vk, c.extended, c.shift, c.ctrl, c.alt), c.want) << c.vk;
    // In the dialog: successive keys accumulate; Esc is named and does not close it.
    ui.OnNextModal([&](CWnd& w) {
        auto& cal = dynamic_cast<CCalibrateControls&>(w);
        ui.Key(cal, WM_KEYDOWN, 'G', 34 << 16);
        ui.Key(cal, WM_KEYUP, 'G', 34 << 16);
        ui.Key(cal, WM_KEYDOWN, VK_ESCAPE, 1 << 16);
        ui.Key(cal, WM_KEYUP, VK_ESCAPE, 1 << 16);
        EXPECT_EQ(cal.GetDlgItemText(CCalibrateControls::kKeyMapping), "g<Esc>");
        EXPECT_TRUE(cal.IsWindow());
        ui.Click(cal, IDOK);
    });
    CCalibrateControls cal;
    EXPECT_EQ(cal.DoModal(), IDOK);
}

}  // namespace

// ---- Force Feedback (272) ----

namespace {

// The force-feedback stick of the tests: keeps what was sent and the strengths the
// controller held when it was opened (a restart).
struct FfDialogStick : RecordingForceDevice {
    bool Open() override {
        openedWith.push_back(TheForceFeedback().Strengths());
        return RecordingForceDevice::Open();
    }
    std::vector<ForceStrengths> openedWith;
};

struct ForceFeedbackDialog : ControlsDialogs {
    FfDialogStick stick;
    void SetUp() override {
        ControlsDialogs::SetUp();
        if (IsSkipped()) return;
        SetForceFeedbackStick(&stick);
    }
    void TearDown() override {
        TheForceFeedback().Stop();
        SetForceFeedbackStick(nullptr);
        ControlsDialogs::TearDown();
    }
    // Runs the dialog with the script, from the Aircraft Controls window's button.
    void Run(const std::function<void(CForceFeedbackSetup&)>& script) {
        CAircraftControls controls;
        ASSERT_TRUE(controls.Create(nullptr));
        bool ran = false;
        ui.OnNextModal([&](CWnd& w) {
            ran = true;
            script(static_cast<CForceFeedbackSetup&>(w));
        });
        ui.Click(controls, CAircraftControls::kForceFeedback);
        EXPECT_TRUE(ran);
        controls.DestroyWindow();
    }
};

}  // namespace

TEST_F(ForceFeedbackDialog, OkSavesTheNewStrengthsBeforeTheRestartThatReadsThem) {
    TheForceFeedback().SetApi(kForceDirect);
    Run([&](CForceFeedbackSetup& dlg) {
        EXPECT_EQ(CSliderCtrl(&dlg, 1426).GetPos(), 50);  // guns, from the profile's default
        ui.Slide(dlg, 1426, 80);   // guns
        ui.Slide(dlg, 1422, 10);   // airspeed: the gs strength
        ui.Slide(dlg, 1430, 0);    // crash
        ui.Click(dlg, IDOK);
    });
    // The restarted controller runs with the new strengths, and the profile keeps them.
    ASSERT_FALSE(stick.openedWith.empty());
    const ForceStrengths& started = stick.openedWith.back();
    EXPECT_EQ(started[kFeelGuns], 80);
    EXPECT_EQ(started[kFeelGs], 10);
    EXPECT_EQ(started[kFeelCrash], 0);
    EXPECT_EQ(started[kFeelStall], 50);
    EXPECT_TRUE(TheForceFeedback().Active());
    EXPECT_EQ(Profile("FeelGuns"), "80");
    EXPECT_EQ(Profile("FeelGs"), "10");
    EXPECT_EQ(Profile("FeelCrash"), "0");
}

TEST_F(ForceFeedbackDialog, CancelPutsBackTheBackEndAndPortAndKeepsTheStrengths) {
    TheForceFeedback().SetApi(kForceDirect);
    TheForceFeedback().SetComPort(2);
    Run([&](CForceFeedbackSetup& dlg) {
        EXPECT_EQ(CComboBox(&dlg, CForceFeedbackSetup::kType).GetCurSel(), kForceDirect);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CForceFeedbackSetup::kCom1 + 1));
        ui.Select(dlg, CForceFeedbackSetup::kType, kForceIForce);  // stored at once
        EXPECT_EQ(Profile("ForceAPI"), "IForce");
        ui.Click(dlg, CForceFeedbackSetup::kOther);
        ui.Type(dlg, CForceFeedbackSetup::kAddress, "2f8");
        ui.Click(dlg, CForceFeedbackSetup::kTest);  // writes the port settings
        EXPECT_EQ(Profile("ComPort"), "0");
        EXPECT_EQ(Profile("ComAddr"), std::to_string(0x2f8));
        ui.Slide(dlg, 1426, 90);
        ui.Click(dlg, IDCANCEL);
    });
    EXPECT_EQ(Profile("ForceAPI"), "Direct");
    EXPECT_EQ(Profile("ComPort"), "2");
    EXPECT_EQ(Profile("ComAddr"), "0");
    EXPECT_EQ(Profile("FeelGuns"), "");  // never saved
    EXPECT_EQ(TheForceFeedback().Api(), kForceDirect);
    EXPECT_TRUE(TheForceFeedback().Active());  // restarted with the stored settings
    EXPECT_EQ(TheForceFeedback().Strengths()[kFeelGuns], 50);
}

TEST_F(ForceFeedbackDialog, ControlsFollowTheBackEndAndThePort) {
    TheForceFeedback().SetApi(kForceNone);
    TheForceFeedback().SetComPort(0);
    TheForceFeedback().SetComAddr(0x300);
    TheForceFeedback().SetComIRQ(5);
    Run([&](CForceFeedbackSetup& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(CForceFeedbackSetup::kAddress), "300");
        EXPECT_EQ(dlg.GetDlgItemText(CForceFeedbackSetup::kIrq), "5");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CForceFeedbackSetup::kOther));
        struct Case {
            int api;
            bool test, ports, address;
        };
        const Case cases[] = {
            {kForceNone, false, false, false},
            {kForceIForce, true, true, true},
            {kForceDirect, true, false, false},
            {kForceIForce2, true, false, false},
        };
        for (const Case& c : cases) {
            ui.Select(dlg, CForceFeedbackSetup::kType, c.api);
            SCOPED_TRACE(c.api);
            EXPECT_EQ(DlgItemEnabled(dlg, CForceFeedbackSetup::kTest), c.test);
            for (const auto& s : CForceFeedbackSetup::kSliders) EXPECT_EQ(DlgItemEnabled(dlg, s.id), c.test);
            EXPECT_EQ(DlgItemEnabled(dlg, CForceFeedbackSetup::kCom1), c.ports);
            EXPECT_EQ(DlgItemEnabled(dlg, CForceFeedbackSetup::kAddress), c.address);
            EXPECT_EQ(DlgItemEnabled(dlg, CForceFeedbackSetup::kIrq), c.address);
        }
        // I-FORCE: a COM port turns the address and IRQ off, "&Other" on again.
        ui.Select(dlg, CForceFeedbackSetup::kType, kForceIForce);
        ui.Click(dlg, CForceFeedbackSetup::kCom1 + 2);
        EXPECT_FALSE(DlgItemEnabled(dlg, CForceFeedbackSetup::kAddress));
        ui.Click(dlg, CForceFeedbackSetup::kOther);
        EXPECT_TRUE(DlgItemEnabled(dlg, CForceFeedbackSetup::kAddress));
        ui.Click(dlg, IDCANCEL);
    });
}

TEST_F(ForceFeedbackDialog, TestPlaysTheFixedTestForceUntilTheMessageIsClosed) {
    TheForceFeedback().SetApi(kForceDirect);
    Run([&](CForceFeedbackSetup& dlg) {
        ui.Slide(dlg, 1426, 0);  // the test does not use the sliders
        stick.calls.clear();
        const size_t boxes = ui.MessageBoxes().size();
        ui.Click(dlg, CForceFeedbackSetup::kTest);
        ASSERT_EQ(ui.MessageBoxes().size(), boxes + 1);
        EXPECT_EQ(ui.MessageBoxes().back().text, LoadString(kMsgForceTest));
        const std::vector<std::string>& c = stick.calls;
        const auto at = [&](const std::string& call) { return std::find(c.begin(), c.end(), call) - c.begin(); };
        ASSERT_LT(at("Jolt 100 0 150"), static_cast<long>(c.size()));
        EXPECT_LT(at("Open"), at("Enable"));
        EXPECT_LT(at("Enable"), at("Jolt 100 0 150"));
        EXPECT_EQ(c.back(), "Disable");  // forces off once the message is closed
        ui.Click(dlg, IDCANCEL);
    });
}
