// "Aircraft Controls" and "Test and Calibrate Aircraft Controls" as real windows over a
// virtual stick with a throttle, pedals and a hat: shown, captured by window id, and the
// calibration dialog's gauges checked for their green marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "controls/force_feedback.h"
#include "controls/game_joystick.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/controls_dialogs.h"
#include "testsupport/virtual_joystick.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/recording_force_device.h"

TEST(ControlsDialogsWindow, BothDialogsAreDrawnWithLiveGauges) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;  // after the window layer, which needs the display
    ASSERT_EQ(g_System.InitDirectories(), 1);
    std::string error;
    ASSERT_TRUE(input::StartVirtualJoysticks(&error)) << error;
    if (input::ListedJoystickCount() > 0) {
        input::StopVirtualJoysticks();
        GTEST_SKIP() << "joystick devices present";
    }
    {
        input::VirtualJoystick stick(4, 4, 1);
        ASSERT_TRUE(stick.IsAttached()) << stick.Error();
        InstallControllerLibrary(g_User);
        g_User.SetStickName("GENHAT");
        g_User.SetThrottleName("GENERIC");
        g_User.SetRudderName("GENERIC");
        g_User.SetNoiseFilter(0);
        const std::string controls = CapturePath("aircraft_controls_dialog.png");
        const std::string calibrate = CapturePath("calibrate_controls_dialog.png");
        const std::string scaling = CapturePath("stick_pitch_scaling_dialog.png");
        std::remove(scaling.c_str());
        std::remove(controls.c_str());
        std::remove(calibrate.c_str());
        CAircraftControls dlg;
        ASSERT_TRUE(dlg.Create(nullptr));
        EXPECT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), controls, WxUi::ImageHasContent));
        // The stick to the right and down, throttle half, right pedal, button A2, hat right.
        stick.SetAxis(0, 20000);
        stick.SetAxis(1, 12000);
        stick.SetAxis(2, 0);
        stick.SetAxis(3, 25000);
        stick.SetButton(1, true);
        stick.SetHat(0, input::kHatRight);
        bool captured = false, capturedScaling = false;
        ui.OnNextModal([&](CWnd& w) {
            auto& cal = static_cast<CCalibrateControls&>(w);
            for (int i = 0; i < 10; ++i) cal.UpdateDisplay();
            ui.Process(200);
            captured = ui.CaptureWindowWhen(cal.GetSafeHwnd(), calibrate, [](const std::string& path) {
                Png png(path);
                return png.Ok() && png.Count(0x00FF00) > 100;  // the marks and the lit lamp
            });
            // The pitch curve of realism 30 on its graph.
            ui.OnNextModal([&](CWnd& s) {
                auto& sp = static_cast<CStickPitchScaling&>(s);
                sp.OnHScroll(SB_BOTTOM, 0, CStickPitchScaling::kRealism);
                ui.Process(200);
                capturedScaling = ui.CaptureWindowWhen(sp.GetSafeHwnd(), scaling, WxUi::ImageHasContent);
                ui.Click(sp, IDOK);
            });
            ui.Click(cal, CCalibrateControls::kScaleStickInputs);
            ui.Click(cal, IDOK);
        });
        ui.Click(dlg, CAircraftControls::kTestAndCalibrate);
        EXPECT_TRUE(captured);
        EXPECT_TRUE(capturedScaling);
        dlg.DestroyWindow();
        g_User.SetControllerLibrary({});
    }
    input::StopVirtualJoysticks();
}

// "Force Feedback" over Aircraft Controls with the stick models' pictures: both captured and
// held against their references (looked at).
TEST(ControlsDialogsWindow, ForceFeedbackAndTheModelPicturesAreDrawn) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");  // the pictures
    ASSERT_EQ(g_System.InitDirectories(), 1);
    InstallControllerLibrary(g_User);
    g_User.SetStickName("TM_FCS");
    g_User.SetThrottleName("TM_WCS_II");
    g_User.SetRudderName("CH_PRO");
    RecordingForceDevice stick;  // the force-feedback stick of a machine without one
    SetForceFeedbackStick(&stick);
    TheForceFeedback().SetApi(kForceDirect);
    TheForceFeedback().SetComPort(0);
    TheForceFeedback().SetComAddr(0x2f8);
    TheForceFeedback().SetComIRQ(3);
    const std::string controls = CapturePath("aircraft_controls_pictures.png");
    const std::string feedback = CapturePath("force_feedback_dialog.png");
    std::remove(controls.c_str());
    std::remove(feedback.c_str());
    CAircraftControls dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ui.Process(200);
    EXPECT_TRUE(ui.CaptureWindowWhen(dlg.GetSafeHwnd(), controls, WxUi::ImageHasContent));
    bool captured = false;
    ui.OnNextModal([&](CWnd& w) {
        auto& ff = static_cast<CForceFeedbackSetup&>(w);
        CSliderCtrl(&ff, 1426).SetPos(80);
        ui.Process(200);
        captured = ui.CaptureWindowWhen(ff.GetSafeHwnd(), feedback, WxUi::ImageHasContent);
        ui.Click(ff, IDCANCEL);
    });
    ui.Click(dlg, CAircraftControls::kForceFeedback);
    EXPECT_TRUE(captured);
    dlg.DestroyWindow();
    TheForceFeedback().Stop();
    SetForceFeedbackStick(nullptr);
    g_User.SetControllerLibrary({});
    OverrideProgramDirectory(std::nullopt);
    for (const char* name : {"aircraft_controls_pictures.png", "force_feedback_dialog.png"}) {
        Png got(CapturePath(name)), want(ReferencePath(name));
        ASSERT_TRUE(got.Ok()) << name;
        ASSERT_TRUE(want.Ok()) << "no reference " << name;
        EXPECT_LT(DifferentShare(got, want), 0.02) << name;
    }
}
