/*
 * Runs the two modal dialogs in which the player sets the sound: the main one, and a second one
 * for the single effects that its Customize button opens. Most choices go into g_User the moment
 * they are made, so each dialog notes the old values when it opens and its Cancel writes them
 * back. A few choices wait for OK instead: the switch for incidental sounds, the volumes of the
 * single effects and the audible distance. Test sounds play through g_Sound and are ended by a
 * timer, by a new test or by closing the main dialog.
 */
#include "frontend/sound_setup_dlg.h"

#include <algorithm>

#include "core/system.h"
#include "core/user.h"
#include "platform/ui/app.h"
#include "gamesound/flight_sound.h"
#include "platform/base/files.h"
#include "platform/base/sysinfo.h"

namespace {

// These ids tie the rows of the dialog table to the handlers, so a control's id must be the same
// in both.
enum {
    kEffectsBar = 1016, kTestFx = 1090, kAllOn = 1189, kCustomize = 1191, kIncidentalBar = 1017,
    kTestSounds = 1091, kEnableIncidental = 1517, kNetworkSpeech = 1470, kSoundOn = 1518,
    kSoundOff = 1519, kHelp = 1093, kEffectsValue = 1087, kIncidentalValue = 1092,
};
enum { kDistance = 1394, kDistanceValue = 1396, kSetAll = 1392, kClearAll = 1393 };
constexpr UINT_PTR kTestTimer = 5;
// Both test buttons use this one sample slot, so starting one test replaces the other.
constexpr int kTestSample = 0;
// These serve both as effect kinds for g_User and as indexes into savedOn_ and present_. That
// works only while each row of kRows stands at the position equal to its kind.
constexpr int kEngineKind = 2, kOtherPlaneKind = 0, kHiRevKind = 16, kIdleKind = 17;

// Style::Group marks the first button of each radio pair, kAllOn and kSoundOn; the second button
// of a pair must follow it directly.
const DialogResource kSoundSetupDialog{149, "Sound Setup", {
    {Control::GroupBox, IDC_STATIC, "Sound Effects", 0, 0, 0, 7, 30, 200, 74},
    {Control::Static, kEffectsValue, "0", 0, 0, 0, 14, 58, 12, 8},
    {Control::ScrollBar, kEffectsBar, "", 0, 0, 0, 28, 56, 150, 11},
    {Control::Static, 1089, "11", 0, 0, 0, 182, 58, 12, 8},
    {Control::Static, 1088, "Sound Effects Volume", Style::Centre, 0, 0, 28, 44, 150, 8},
    {Control::Button, kTestFx, "T&est Fx", 0, 0, 0, 14, 80, 50, 14},
    {Control::RadioButton, kAllOn, "All Sound Effects O&n", Style::Group, 0, 0, 80, 74, 110, 10},
    {Control::RadioButton, kCustomize, "C&ustomize Sound Effects", 0, 0, 0, 80, 88, 115, 10},
    {Control::GroupBox, IDC_STATIC, "Background Incidental Sounds", 0, 0, 0, 7, 108, 200, 62},
    {Control::Static, kIncidentalValue, "0", 0, 0, 0, 14, 136, 12, 8},
    {Control::ScrollBar, kIncidentalBar, "", 0, 0, 0, 28, 134, 150, 11},
    {Control::Static, 1094, "11", 0, 0, 0, 182, 136, 12, 8},
    {Control::Static, IDC_STATIC, "Incidental Sounds Volume", Style::Centre, 0, 0, 28, 122, 150, 8},
    {Control::Button, kTestSounds, "Test &Sounds", 0, 0, 0, 14, 152, 50, 14},
    {Control::CheckBox, kEnableIncidental, "Enable Incidental Sounds", 0, 0, 0, 80, 154, 115, 10},
    {Control::GroupBox, IDC_STATIC, "Network Voice Communication", 0, 0, 0, 7, 174, 200, 30},
    {Control::CheckBox, kNetworkSpeech, "Enable Network Speech", 0, 0, 0, 14, 187, 120, 10},
    {Control::RadioButton, kSoundOn, "Sound On", Style::Group | Style::PushLike, 0, 0, 40, 8, 60, 16},
    {Control::RadioButton, kSoundOff, "Sound Off", Style::PushLike, 0, 0, 114, 8, 60, 16},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 40, 216, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 96, 216, 50, 14},
    {Control::Button, kHelp, "&Help", 0, 0, 0, 152, 216, 50, 14},
}, 0, 214, 241};

std::vector<ControlSpec> CustomControls() {
    std::vector<ControlSpec> c;
    for (size_t i = 0; i < CCustomSoundSetup::kRows.size(); ++i) {
        const auto& r = CCustomSoundSetup::kRows[i];
        // The rows fill two columns of ten. Row 13, for example, gets col 1 and row 3, so its
        // check box is at x 127, y 49 and its slider at x 187, y 47.
        const int col = static_cast<int>(i / 10), row = static_cast<int>(i % 10);
        const int x = 7 + col * 120, y = 7 + row * 14;
        c.push_back({Control::CheckBox, r.check, r.text, 0, 0, 0, x, y, 58, 10});
        c.push_back({Control::Slider, r.slider, "", 0, 0, 0, x + 60, y - 2, 55, 14});
    }
    c.push_back({Control::Static, IDC_STATIC, "Max Audible Distance (yds)", 0, 0, 0, 7, 150, 120, 8});
    c.push_back({Control::Static, IDC_STATIC, "0", 0, 0, 0, 7, 172, 10, 8});
    c.push_back({Control::Slider, kDistance, "", 0, 0, 0, 18, 168, 150, 14});
    c.push_back({Control::Static, 1395, "3000", 0, 0, 0, 170, 172, 20, 8});
    c.push_back({Control::Static, kDistanceValue, "", 0, 0, 0, 80, 160, 30, 8});
    c.push_back({Control::Button, kSetAll, "&Set All", 0, 0, 0, 196, 150, 46, 14});
    c.push_back({Control::Button, kClearAll, "&Clear All", 0, 0, 0, 196, 168, 46, 14});
    c.push_back({Control::Button, IDOK, "&OK", Style::DefaultButton, 0, 0, 70, 194, 50, 14});
    c.push_back({Control::Button, IDCANCEL, "&Cancel", 0, 0, 0, 130, 194, 50, 14});
    return c;
}

const DialogResource& CustomDialog() {
    // Built on first use, because it reads kRows, which is defined further down and might not be
    // initialised yet if this ran at start-up. Being static, it also outlives each dialog made
    // from it.
    static const DialogResource r{217, "Custom Sound Setup", CustomControls(), 0, 249, 215};
    return r;
}

std::string SoundDir() { return g_System.GetDir(kDirSounds); }

}  // namespace

// Each row gives the effect kind, the check box id, its label, the slider id and the sound file.
// Keep the rows in order of kind without gaps. Each file name has eight characters before the dot,
// the last an x that OnInitDialog replaces with a digit. Rows may share a file: Engine, High Rev
// and Idle all name ALISON_x.QTB.
const std::array<CCustomSoundSetup::Row, 20> CCustomSoundSetup::kRows = {{
    {0, 1389, "Other Planes", 1390, "OTHERP_x.QTB"},
    {1, 1211, "&Wind", 1368, "WIND2__x.QTB"},
    {2, 1210, "&Engine", 1384, "ALISON_x.QTB"},
    {3, 1199, "&Gear", 1373, "GEAR___x.QTB"},
    {4, 1200, "&Flaps", 1374, "FLAPMCHx.QTB"},
    {5, 1201, "Gu&ns", 1375, "50CAL__x.QTB"},
    {6, 1202, "S&tall", 1376, "STALF__x.QTB"},
    {7, 1203, "O&il", 1377, "STALF__x.QTB"},
    {8, 1212, "G-&Stress", 1369, "STRS2__x.QTB"},
    {9, 1204, "E&xplosions", 1378, "EXPL___x.QTB"},
    {10, 1205, "C&rash", 1379, "CRSH___x.QTB"},
    {11, 1207, "B&ail", 1381, "BAIL___x.QTB"},
    {12, 1206, "&Bombs", 1380, "BOMB___x.QTB"},
    {13, 1208, "Hits", 1382, "HITS___x.QTB"},
    {14, 1209, "&Landing", 1383, "LAND___x.QTB"},
    {15, 1226, "B&uffet", 1370, "BUFF_F_x.QTB"},
    {16, 1364, "High Rev", 1385, "ALISON_x.QTB"},
    {17, 1365, "Idle", 1386, "ALISON_x.QTB"},
    {18, 1366, "Di&ve", 1371, "DIVE___x.QTB"},
    {19, 1367, "Bay &Doors", 1372, "BOMB___x.QTB"},
}};

// ---- Custom Sound Setup ----

CCustomSoundSetup::CCustomSoundSetup() : CDialog(CustomDialog()) {
    BindCommand(kSetAll, BN_CLICKED, &CCustomSoundSetup::OnSetAll);
    BindCommand(kClearAll, BN_CLICKED, &CCustomSoundSetup::OnClearAll);
}

// Covers the check boxes and sliders of High Rev and Idle, which can be used only while the engine
// sound is on.
void CCustomSoundSetup::EnableEngineRows(bool on) {
    for (int id : {1364, 1365, 1385, 1386}) EnableDlgItem(id, on);
}

bool CCustomSoundSetup::OnInitDialog() {
    CDialog::OnInitDialog();
    for (size_t i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        // The state at opening is kept by row position, and OnCancel writes it back from there.
        savedOn_[i] = g_User.IsSoundEffectOn(r.kind);
        savedVolume_[i] = g_User.GetSoundEffectVolume(r.kind);
        // The address of a local is never null, so this test always passes; the if merely limits
        // the control wrapper to this block.
        if (CSliderCtrl s_(this, r.slider); auto* s = &s_) {
            s->SetRange(0, 10);
            s->SetPos(savedVolume_[i]);
        }
        CheckDlgButton(r.check, savedOn_[i] ? 1 : 0);
        if (!savedOn_[i]) EnableDlgItem(r.slider, false);
        std::string file = r.file;
        // Index 7 is the x of the name, so WIND2__x.QTB is looked up as WIND2__0.QTB. A shorter
        // name in kRows would break this.
        file[7] = '0';
        present_[i] = platform::FileExists(SoundDir() + "\\" + file);
        // An effect without its file cannot be changed here, but its check mark and its stored
        // setting stay as they are.
        if (!present_[i]) {
            EnableDlgItem(r.check, false);
            EnableDlgItem(r.slider, false);
        }
    }
    // High Rev and Idle are greyed when the engine effect is off or its file is missing, even if
    // their own effects are on.
    if (!savedOn_[kEngineKind] || !present_[kEngineKind]) EnableEngineRows(false);
    if (CSliderCtrl d_(this, kDistance); auto* d = &d_) {
        d->SetRange(0, 3000);
        d->SetPos(g_User.GetAudibleDistance());
    }
    SetDlgItemInt(kDistanceValue, g_User.GetAudibleDistance());
    if (!savedOn_[kOtherPlaneKind] || !present_[kOtherPlaneKind]) EnableDlgItem(kDistance, false);
    return true;
}

bool CCustomSoundSetup::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word of wParam is the control id; the high word, the notification code, is not
    // looked at.
    const int id = static_cast<int>(wParam & 0xFFFF);
    for (const Row& r : kRows) {
        if (r.check != id) continue;
        const bool on = IsDlgButtonChecked(id) != 0;
        // Stored at once, not at OK; OnCancel relies on savedOn_ to undo it.
        if (on) g_User.EnableSoundEffect(r.kind);
        else g_User.DisableSoundEffect(r.kind);
        EnableDlgItem(r.slider, on);
        if (r.kind == kEngineKind) EnableEngineRows(on);
        if (r.kind == kOtherPlaneKind) EnableDlgItem(kDistance, on);
        return true;
    }
    // Whatever is not an effect check box goes to the base, which serves the bound Set All and
    // Clear All buttons.
    return CDialog::OnCommand(wParam, lParam);
}

void CCustomSoundSetup::OnSetAll() {
    for (const Row& r : kRows) {
        CheckDlgButton(r.check, 1);
        EnableDlgItem(r.slider, true);
        g_User.EnableSoundEffect(r.kind);
    }
    // The loop enables sliders but no check boxes. These two may have been greyed while the engine
    // was off, so they are released here by id.
    EnableDlgItem(1364, true);
    EnableDlgItem(1365, true);
    EnableDlgItem(kDistance, true);
}

void CCustomSoundSetup::OnClearAll() {
    for (const Row& r : kRows) {
        CheckDlgButton(r.check, 0);
        EnableDlgItem(r.slider, false);
        g_User.DisableSoundEffect(r.kind);
    }
    // With the engine now off, High Rev and Idle must not be switched on by themselves, so their
    // check boxes are locked too. The volumes are left alone.
    EnableDlgItem(1364, false);
    EnableDlgItem(1365, false);
    EnableDlgItem(kDistance, false);
}

// Only the distance slider shows its value as a number. Nothing is stored here; OnOK reads the
// sliders.
void CCustomSoundSetup::OnHScroll(UINT, UINT, int ctrlId) {
    if (ctrlId != kDistance) return;
    if (CSliderCtrl d_(this, kDistance); auto* d = &d_) SetDlgItemInt(kDistanceValue, d->GetPos());
}

// Stores only the slider positions, since the on/off states went into g_User with each click.
// Positions run from 0 to 10, so the cast to int16_t loses nothing.
void CCustomSoundSetup::OnOK() {
    for (const Row& r : kRows) {
        if (CSliderCtrl s_(this, r.slider); auto* s = &s_) g_User.SetSoundEffectVolume(r.kind, static_cast<int16_t>(s->GetPos()));
    }
    if (CSliderCtrl d_(this, kDistance); auto* d = &d_) g_User.SetAudibleDistance(d->GetPos());
    CDialog::OnOK();
}

// The audible distance needs no restoring, because only OnOK writes it.
void CCustomSoundSetup::OnCancel() {
    for (size_t i = 0; i < kRows.size(); ++i) {
        if (savedOn_[i]) g_User.EnableSoundEffect(kRows[i].kind);
        else g_User.DisableSoundEffect(kRows[i].kind);
        g_User.SetSoundEffectVolume(kRows[i].kind, static_cast<int16_t>(savedVolume_[i]));
    }
    CDialog::OnCancel();
}

// ---- Sound Setup ----

CSoundSetup::CSoundSetup() : CDialog(kSoundSetupDialog) {
    BindCommand(kTestFx, BN_CLICKED, &CSoundSetup::OnTestFx);
    BindCommand(kTestSounds, BN_CLICKED, &CSoundSetup::OnTestSounds);
    BindCommand(kAllOn, BN_CLICKED, &CSoundSetup::OnAllEffectsOn);
    BindCommand(kCustomize, BN_CLICKED, &CSoundSetup::OnCustomize);
    BindCommand(kEnableIncidental, BN_CLICKED, &CSoundSetup::OnEnableIncidental);
    BindCommand(kNetworkSpeech, BN_CLICKED, &CSoundSetup::OnEnableNetworkSpeech);
    BindCommand(kSoundOn, BN_CLICKED, &CSoundSetup::OnSoundOn);
    BindCommand(kSoundOff, BN_CLICKED, &CSoundSetup::OnSoundOff);
    BindCommand(kHelp, BN_CLICKED, &CSoundSetup::OnHelp);
}

bool CSoundSetup::OnInitDialog() {
    CDialog::OnInitDialog();
    g_Sound.SetMusicState(-2);
    soundAtOpen_ = g_User.GetSoundMode();
    zamtorAtOpen_ = g_User.GetZamtorMode();
    effectsAtOpen_ = g_User.GetEffectsVolume();
    musicAtOpen_ = g_User.GetMusicVolume();
    if (CScrollBar bar_(this, kEffectsBar); auto* bar = &bar_) {
        bar->SetScrollRange(0, 127);
        bar->SetScrollPos(effectsAtOpen_);
    }
    // Must come before the sound mode is looked at: with sound off, DisableControls then greys the
    // bar again.
    EnableDlgItem(kEffectsBar, true);
    if (soundAtOpen_ == 0) DisableControls();
    else EnableControls();
    // Mode 2 selects All Sound Effects On; modes 0 and 1 both select Customize.
    CheckRadioButton(kAllOn, kCustomize, soundAtOpen_ == 2 ? kAllOn : kCustomize);
    speechAtOpen_ = g_User.GetSpeechMode();
    CheckDlgButton(kNetworkSpeech, speechAtOpen_ ? 1 : 0);
    // testing_ is 0 with no test, 1 for the effects test and 2 for the incidental one; timer_ is 0
    // when no timer runs.
    testing_ = 0;
    timer_ = 0;
    testFile_ = SoundDir() + "\\sndtest.qtb";
    // The test file stays loaded between openings: it is loaded the first time only.
    if (!g_Sound.FileHandle(testFile_)) g_Sound.LoadSoundFile(testFile_);
    return true;
}

void CSoundSetup::EnableControls() {
    CheckRadioButton(kSoundOn, kSoundOff, kSoundOn);
    for (int id : {kAllOn, kCustomize, kEffectsBar, kTestFx}) EnableDlgItem(id, true);
    if (CScrollBar bar_(this, kIncidentalBar); auto* bar = &bar_) {
        bar->SetScrollRange(0, 127);
        bar->SetScrollPos(g_User.GetMusicVolume());
    }
    const bool music = g_User.GetZamtorMode() != 0;
    CheckDlgButton(kEnableIncidental, music ? 1 : 0);
    EnableDlgItem(kIncidentalBar, music);
    EnableDlgItem(kTestSounds, music);
    // Loads the pending choice from the stored mode. OnOK reads incidental_ only when sound is on,
    // and turning sound on always passes through here. Switching Sound Off and On again therefore
    // drops a choice not yet confirmed.
    incidental_ = g_User.GetZamtorMode();
    EnableDlgItem(kEnableIncidental, true);
    EnableDlgItem(kNetworkSpeech, true);
}

void CSoundSetup::DisableControls() {
    CheckRadioButton(kSoundOn, kSoundOff, kSoundOff);
    for (int id : {kAllOn, kCustomize, kEffectsBar, kIncidentalBar, kTestFx, kTestSounds, kEnableIncidental, kNetworkSpeech}) {
        EnableDlgItem(id, false);
    }
}

void CSoundSetup::OnHScroll(UINT code, UINT pos, int ctrlId) {
    if (ctrlId != kEffectsBar && ctrlId != kIncidentalBar) return;
    CScrollBar control(this, ctrlId);
    CScrollBar* bar = &control;
    int v = bar->GetScrollPos();
    switch (code) {
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: v = static_cast<int>(pos); break;
    case SB_LINELEFT: v -= 1; break;
    case SB_LINERIGHT: v += 1; break;
    case SB_PAGELEFT: v -= 16; break;
    case SB_PAGERIGHT: v += 16; break;
    case SB_TOP: v = 0; break;
    case SB_BOTTOM: v = 127; break;
    // Other scroll codes, such as the end of a scroll, change nothing and must not restart a test.
    default: return;
    }
    // A page step can overshoot: from 120 a page right gives 136, which is held at 127.
    v = std::clamp(v, 0, 127);
    bar->SetScrollPos(v);
    if (ctrlId == kEffectsBar) {
        g_User.SetEffectsVolume(static_cast<int16_t>(v));
        // While the matching test sounds, moving its bar starts it again at the new volume, with a
        // fresh two seconds.
        if (testing_ == 1) StartTest(true);
    } else {
        g_User.SetMusicVolume(static_cast<int16_t>(v));
        if (testing_ == 2) StartTest(false);
    }
}

void CSoundSetup::StartTest(bool effects) {
    if (timer_) KillTimer(timer_);
    timer_ = SetTimer(kTestTimer, 2000);
    // The test plays at half the set volume in whole numbers, so 127 gives 63 and 1 gives 0.
    const int volume = (effects ? g_User.GetEffectsVolume() : g_User.GetMusicVolume()) / 2;
    g_Sound.StopSample(kTestSample);
    // If the sample cannot be loaded nothing plays, but testing_ is still set and the timer clears
    // it as usual.
    if (g_Sound.LoadSample(testFile_, "TEST", kTestSample, volume, -1, -1)) g_Sound.PlaySample(kTestSample);
    testing_ = effects ? 1 : 2;
}

// May be called with nothing running, as OnOK and OnCancel do; the checks on timer_ and testing_
// make it do nothing then.
void CSoundSetup::StopTest() {
    if (timer_) KillTimer(timer_);
    timer_ = 0;
    if (testing_) g_Sound.StopSample(kTestSample);
    testing_ = 0;
}

void CSoundSetup::OnTimer(UINT_PTR id) {
    // The timer would keep firing every two seconds, so StopTest kills it at the first tick.
    if (id == kTestTimer) StopTest();
}

void CSoundSetup::OnTestFx() {
    StopTest();
    StartTest(true);
}

void CSoundSetup::OnTestSounds() {
    StopTest();
    StartTest(false);
}

void CSoundSetup::OnAllEffectsOn() { g_User.SetSoundMode(2); }

void CSoundSetup::OnCustomize() {
    // The mode is stored before the second dialog runs. If that dialog is cancelled, the mode
    // becomes 2 and the radio button follows, whatever the mode was before.
    g_User.SetSoundMode(1);
    CCustomSoundSetup custom;
    if (custom.DoModal() == IDOK) {
        EnableDlgItem(kEffectsBar, true);
        EnableDlgItem(kTestFx, true);
    } else {
        g_User.SetSoundMode(2);
        CheckRadioButton(kAllOn, kCustomize, kAllOn);
    }
}

void CSoundSetup::OnEnableIncidental() {
    const bool on = IsDlgButtonChecked(kEnableIncidental) != 0;
    // Kept in incidental_ until OK, as storing it would load or free the music bank on each click.
    incidental_ = on ? 2 : 0;
    EnableDlgItem(kIncidentalBar, on);
    EnableDlgItem(kTestSounds, on);
}

void CSoundSetup::OnEnableNetworkSpeech() {
    if (g_User.GetSpeechMode()) {
        g_User.SetSpeechMode(0);
    } else {
        // Every processor this runs on is of the 586 class or later, where voice coding costs
        // little of the frame: it is switched on without the frame-rate question.
        g_User.SetSpeechMode(1);
    }
    // The check mark is set from the stored mode rather than from the click, so the two cannot
    // disagree.
    CheckDlgButton(kNetworkSpeech, g_User.GetSpeechMode() ? 1 : 0);
}

void CSoundSetup::OnSoundOn() {
    g_User.SetSoundMode(2);
    CheckRadioButton(kAllOn, kCustomize, kAllOn);
    EnableControls();
}

void CSoundSetup::OnSoundOff() {
    g_User.SetSoundMode(0);
    DisableControls();
}

void CSoundSetup::OnHelp() {
    // MFC numbers a dialog's help topic as 0x20000 plus its resource id, here 149, which gives
    // 131221. Without an application object no help opens.
    if (CWinApp* app = g_System.GetApp()) app->WinHelp(0x20000 + 149, HELP_CONTEXT);
}

void CSoundSetup::OnOK() {
    StopTest();
    if (g_User.GetSoundMode() == 0) {
        // With sound off everything is released, and Shutdown comes last because the calls before
        // it still use the sound manager.
        g_Sound.FreeMusic();
        g_Sound.SetMusicState(-1);
        g_Sound.UnloadSoundFile(testFile_);
        g_Sound.Shutdown();
    } else if (incidental_ != g_User.GetZamtorMode()) {
        // The user object's setter frees or loads the music bank.
        g_User.SetZamtorMode(incidental_);
    }
    CDialog::OnOK();
}

// Cancel (and Esc) puts back every setting read at the opening and brings the music back.
void CSoundSetup::OnCancel() {
    StopTest();
    g_User.SetSoundMode(soundAtOpen_);
    g_User.SetEffectsVolume(static_cast<int16_t>(effectsAtOpen_));
    g_User.SetMusicVolume(static_cast<int16_t>(musicAtOpen_));
    g_User.SetSpeechMode(speechAtOpen_);
    // Only OnOK changes this mode, so a pending choice in incidental_ is simply dropped and the
    // value written is the one already stored.
    g_User.SetZamtorMode(zamtorAtOpen_);
    g_Sound.SetMusicState(-1);
    CDialog::OnCancel();
}

void RunSoundSetup() {
    CSoundSetup dlg;
    // The result is not needed, as OnOK and OnCancel have already stored or restored the settings.
    dlg.DoModal();
}
