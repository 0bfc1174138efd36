// The controls' dialogs: "Aircraft Controls" (dialog 150), where the player chooses the
// stick, throttle and rudder pedal models and commits the calibration, and "Test and
// Calibrate Aircraft Controls" (dialog 151) with live gauges of the chosen devices, the
// calibration sequences, the dead bands and the damping.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/calibration.h"
#include "platform/ui/dialog.h"

class ForceDevice;

// Starts (or restarts) the program's force-feedback controller with the back end the
// profile names: the force-feedback stick over SDL, failures in a message box, the effect
// project in the support folder. Returns the active flag.
bool StartForceFeedback();
// What stands in for the force-feedback stick on a machine without one (tests); nullptr
// puts the SDL stick back.
void SetForceFeedbackStick(ForceDevice* device);

// Modeless, one per front-end document, created on request (command 80).
class CAircraftControls : public CDialog {
public:
    enum : int {
        kStickPicture = 1018, kThrottlePicture = 1019, kRudderPicture = 1020, kStickList = 1021,
        kThrottleList = 1022, kRudderList = 1023, kTestAndCalibrate = 1024, kForceFeedback = 1025, kHelp = 1073,
    };
    CAircraftControls();
    ~CAircraftControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeStick();
    void OnSelchangeThrottle();
    void OnSelchangeRudder();
    void OnTestAndCalibrate();
    // The Force Feedback dialog (the program always has its controller).
    void OnForceFeedback();
    void OnHelp();
    // Shows the window, creating it when it does not exist.
    void Request();
    bool IsCreated() const { return created_; }

private:
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    void SelectionChanged(int list);
    bool created_ = false;
};

// Modal, for one run from the Aircraft Controls window.
class CCalibrateControls : public CDialog {
public:
    enum : int {
        kThrottleGauge = 1025, kRudderGauge = 1026, kStickGauge = 1027, kSwitchGauge = 1028, kSwitch2Gauge = 1044,
        kRudderBar = 1039, kStickBar = 1040, kDampingBar = 1041, kCalibrateStick = 1033, kCalibrateThrottle = 1034,
        kCalibrateRudder = 1035, kScaleStickInputs = 1036, kKeyMapping = 1071, kHelp = 1072,
    };
    static const int kLamps[8];  // A1, A2, B1, B2, C1, C2, D1, D2
    static constexpr UINT_PTR kTimer = 1;
    static constexpr int kTestSoundSample = 0;  // the sound manager's sample of the test sound

    CCalibrateControls();
    ~CCalibrateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override {}  // only Close ends the dialog
    void OnHScroll(UINT code, UINT pos, int ctrlId) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    void OnStick();
    void OnThrottle();
    void OnRudder();
    void OnScaleStickInputs();
    void OnHelp();
    // A key pressed in the dialog: its name added at the caret of the "Key mapping:" box.
    void ShowKey(UINT vk, LPARAM keyData);

    // The gauges' marks of the last update, for tests: the stick cross, the throttle line
    // (from the bottom), the rudder line (from the centre), the lit lamps, the switch
    // directions (-1 none).
    struct Marks {
        int stickX = 0, stickY = 0, throttle = 0, rudder = 0;
        uint8_t lamps = 0;
        int switch1 = -1, switch2 = -1;
    };
    const Marks& LastMarks() const { return marks_; }
    // One update of the gauges (the timer's work).
    void UpdateDisplay();

private:
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    void StartTimer();
    void StopTimer();
    bool timer_ = false;
    std::string testSound_;  // the test sound's file while it is loaded
    Marks marks_;
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

// Modal "Stick Pitch Input Scaling" (dialog 152): the pitch response curve, standard (from
// the Realism slider) or custom (points dragged on the graph).
class CStickPitchScaling : public CDialog {
public:
    enum : int { kGraph = 1037, kRealism = 1038, kStandard = 1041, kCustom = 1042, kHelp = 1083 };
    static constexpr int kGraphWidth = 300, kGraphHeight = 260;

    CStickPitchScaling();
    bool OnInitDialog() override;
    void OnHScroll(UINT code, UINT pos, int ctrlId) override;
    void OnStandardScaling();
    void OnCustomScaling();
    void OnHelp();
    void SetCustom(bool custom);
    bool IsCustom() const { return custom_; }
    // Mouse at (x, y) in the graph's pixels.
    void GraphButtonDown(int x, int y);
    void GraphMouseMove(int x, int y, bool buttonDown);
    void GraphButtonUp();
    int SelectedPoint() const { return selected_; }
    // The plot inside the graph, in the graph's pixels.
    RECT Plot() const;

    PitchCurve curve{};

private:
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouse(UINT msg, WPARAM wParam, LPARAM lParam);
    bool custom_ = false;
    int selected_ = -1;
};

// Modal "Force Feedback" (dialog 272): the controller's back end, the port of an I-FORCE
// stick and the eight effect strengths, a test force, and the controller restarted with the
// new settings on OK, Cancel and Test.
class CForceFeedbackSetup : public CDialog {
public:
    enum : int {
        kType = 1106, kCom1 = 1414, kCom4 = 1417, kOther = 1418, kAddress = 1420, kIrq = 1421, kTest = 4, kHelp = 3,
    };
    // The strength sliders, each with the index of its strength in the controller's order.
    struct StrengthSlider {
        int id;
        const char* label;
        int feel;
    };
    static const StrengthSlider kSliders[8];

    CForceFeedbackSetup();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTest();
    void OnHelp();
    void OnSelchangeType();
    void OnPort(UINT id);
    // The port radio buttons and edits into the controller (and the profile).
    void WritePortSettings();

private:
    void EnableControls();
    void EnableAddress();
    int api_ = 0, port_ = 1, addr_ = 0, irq_ = 0;  // as read at opening
};
