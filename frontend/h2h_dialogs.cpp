/*
 * Runs the dialogs of a two-player match: picking a connection type, entering an address, waiting
 * for a call, entering a handle and CPID, and agreeing on the setup. The first four are short
 * forms; the setup dialog does most of the work around one settings record. That record is loaded
 * from the profile, shown in the controls, read back before it is sent or saved, and replaced when
 * the peer's version arrives. A showing flag keeps the dialog's own writes to the controls from
 * counting as user edits. Network and game work goes through callbacks, each tested before it is
 * called, so an unset one is skipped.
 */
#include "frontend/h2h_dialogs.h"

#include "frontend/shell.h"

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "net/host_message.h"

// ---- Choose Connection Type ----

const DialogResource kConnectionTypeDialog{240, "Choose Connection Type", {
    {Control::ListBox, kH2HChoiceList, "", Style::Sort},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

CConnectionTypeDlg::CConnectionTypeDlg(std::vector<std::string> names, std::string caption)
    : CDialog(kConnectionTypeDialog), m_names(std::move(names)), m_caption(std::move(caption)) {
    BindCommand(kH2HChoiceList, LBN_SELCHANGE, &CConnectionTypeDlg::OnSelChange);
    BindCommand(kH2HChoiceList, LBN_DBLCLK, &CConnectionTypeDlg::OnDblClk);
}

// Fills the list and puts the focus on it. Returning false tells the dialog code that the focus
// has been set here and must not be moved to the first control.
bool CConnectionTypeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    CListBox listObj(this, kH2HChoiceList);
    auto* list = &listObj;
    for (size_t i = 0; i < m_names.size(); ++i) {
        const int at = list->AddString(m_names[i]);
        // The list sorts its strings, so a row's position says nothing about its place in m_names.
        // The item data keeps that place: with the names "B", "A" the list shows A first, carrying
        // 1, and choosing it yields 1.
        list->SetItemData(at, i);
    }
    if (m_names.empty()) {
        EnableDlgItem(IDOK, false);
    } else {
        // Row 0 is the first name in sorted order, which need not be m_names[0].
        list->SetCurSel(0);
    }
    GotoDlgCtrl(kH2HChoiceList);
    return false;
}

// OK stays off as long as there are no names, since there would be nothing to choose.
void CConnectionTypeDlg::OnSelChange() { EnableDlgItem(IDOK, GetDlgItem(kH2HChoiceList) && !m_names.empty()); }

void CConnectionTypeDlg::OnDblClk() { OnOK(); }

// Ends the dialog only with a row selected. A double click comes here too, so the check is needed
// even though OK is disabled for an empty list.
void CConnectionTypeDlg::OnOK() {
    CListBox listObj(this, kH2HChoiceList);
    auto* list = &listObj;
    const int sel = list ? list->GetCurSel() : -1;
    if (sel < 0) return;
    // Translates the sorted row back to the caller's index into m_names.
    m_nChosen = static_cast<int>(list->GetItemData(sel));
    EndDialog(IDOK);
}

// ---- Locate Session ----

const DialogResource kLocateSessionDialog{242, "Locate Session", {
    {Control::Static, IDC_STATIC, "Enter the address of the machine that receives the call,\n"
                                  "or leave it empty to search the local network."},
    {Control::Edit, kH2HAddressEdit, "Address:"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

CLocateSessionDlg::CLocateSessionDlg() : CDialog(kLocateSessionDialog) {}

// Moves the address between the edit control and m_strAddress, in the direction pDX asks for. An
// empty address is a valid answer and is not refused here.
void CLocateSessionDlg::DoDataExchange(CDataExchange* pDX) { DDX_Text(pDX, kH2HAddressEdit, m_strAddress); }

// ---- Receive Call ----

const DialogResource kReceiveCallDialog{239, "Receive Call", {
    {Control::Static, IDC_STATIC, "Waiting for call...", Style::Centre},
    {Control::Button, IDCANCEL, "Cancel"},
}, DialogStyle::Hidden};

CReceiveCallDlg::CReceiveCallDlg(std::function<void()> hangUp)
    : CDialog(kReceiveCallDialog), m_hangUp(std::move(hangUp)) {}

// Hangs up and then only hides the window. EndDialog is not called, so the dialog can be shown
// again for a later call.
void CReceiveCallDlg::OnCancel() {
    if (m_hangUp) m_hangUp();
    ShowWindow(SW_HIDE);
}

// ---- Enter Player Data ----

const DialogResource kPlayerDataDialog{241, "Enter Player Data", {
    {Control::Edit, kH2HHandleEdit, "Handle:"},
    {Control::Edit, kH2HCpidEdit, "CPID:"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

CPlayerDataDlg::CPlayerDataDlg() : CDialog(kPlayerDataDialog) {}

// Loads the stored identity and leads the user to the first field that still holds its default.
// The handle is looked at before the CPID; if neither is a default, true is returned and the
// normal initial focus applies.
bool CPlayerDataDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CWinAppProfile& p = g_System.GetProfile();
    // The stored strings are cut here because LimitText restrains typing only, not text that the
    // program sets.
    m_strCpid = p.GetProfileString(kH2HProfileSection, "CPID", kH2HDefaultCpid).substr(0, kH2HCpidMax);
    m_strHandle = p.GetProfileString(kH2HProfileSection, "Handle", kH2HDefaultHandle).substr(0, kH2HHandleMax);
    CEdit(this, kH2HHandleEdit).LimitText(kH2HHandleMax);
    CEdit(this, kH2HCpidEdit).LimitText(kH2HCpidMax);
    SetDlgItemText(kH2HHandleEdit, m_strHandle);
    SetDlgItemText(kH2HCpidEdit, m_strCpid);
    if (m_strHandle == kH2HDefaultHandle) {
        GotoDlgCtrl(kH2HHandleEdit);
        // Selects the whole default text so that the first key typed replaces it.
        CEdit(this, kH2HHandleEdit).SetSel(0, -1);
        return false;
    }
    if (m_strCpid == kH2HDefaultCpid) {
        GotoDlgCtrl(kH2HCpidEdit);
        CEdit(this, kH2HCpidEdit).SetSel(0, -1);
        return false;
    }
    return true;
}

// Accepts only a non-empty handle and CPID. The handle is tested first, so with both empty only
// its message appears; the dialog then stays open with the focus on the missing field. Nothing is
// written to the profile until both have passed.
void CPlayerDataDlg::OnOK() {
    m_strHandle = GetDlgItemText(kH2HHandleEdit).substr(0, kH2HHandleMax);
    m_strCpid = GetDlgItemText(kH2HCpidEdit).substr(0, kH2HCpidMax);
    if (m_strHandle.empty()) {
        AfxMessageBox("You must enter a valid HANDLE (Up to 32 alphanumeric characters).");
        GotoDlgCtrl(kH2HHandleEdit);
        return;
    }
    if (m_strCpid.empty()) {
        AfxMessageBox("You must enter a valid CPID (Up to 5 alphanumeric characters).");
        GotoDlgCtrl(kH2HCpidEdit);
        return;
    }
    const CWinAppProfile& p = g_System.GetProfile();
    p.WriteProfileString(kH2HProfileSection, std::string("CPID"), m_strCpid);
    p.WriteProfileString(kH2HProfileSection, std::string("Handle"), m_strHandle);
    EndDialog(IDOK);
}

// ---- Head to Head Setup ----


// Laid out from its template: the two sides next to each other, the match below them, the
// chat and the buttons at the bottom (about 600 x 400 pixels in the dialog font).
const DialogResource kHeadToHeadSetupDialog{243, "Head to Head Setup", {
    {Control::GroupBox, IDC_STATIC, "You", 0, 0, 0, 6, 4, 190, 146},
    {Control::Button, h2hsetup::kYourPlane, "", 0, 0, 0, 14, 16, 174, 14},
    {Control::Static, IDC_STATIC, "Fuel (%):", 0, 0, 0, 14, 38, 44, 10},
    {Control::Edit, h2hsetup::kYourFuel, "", Style::Number, 0, 0, 60, 36, 30, 13},
    {Control::RadioButton, h2hsetup::kYourFull, "Full", Style::Group, 0, 0, 98, 36, 36, 13},
    {Control::RadioButton, h2hsetup::kYourRelaxed, "Relaxed", 0, 0, 0, 136, 36, 52, 13},
    {Control::RadioButton, h2hsetup::kYourAir, "In the air", Style::Group, 0, 0, 14, 54, 70, 13},
    {Control::RadioButton, h2hsetup::kYourField, "At field", 0, 0, 0, 98, 54, 70, 13},
    {Control::Static, IDC_STATIC, "Altitude (ft):", 0, 0, 0, 14, 74, 76, 10},
    {Control::Edit, h2hsetup::kYourAltitude, "", Style::Number, 0, 0, 98, 72, 44, 13},
    {Control::Static, IDC_STATIC, "Separation (yds):", 0, 0, 0, 14, 92, 76, 10},
    {Control::Edit, h2hsetup::kYourSeparation, "", Style::Number, 0, 0, 98, 90, 44, 13},
    {Control::RadioButton, h2hsetup::kYourA, "A", Style::Group, 0, 0, 14, 110, 26, 13},
    {Control::RadioButton, h2hsetup::kYourB, "B", 0, 0, 0, 44, 110, 26, 13},
    {Control::RadioButton, h2hsetup::kYourC, "C", 0, 0, 0, 74, 110, 26, 13},
    {Control::Static, IDC_STATIC, "Field:", 0, 0, 0, 14, 130, 30, 10},
    {Control::DropList, h2hsetup::kYourFieldList, "", 0, 0, 0, 46, 128, 142, 14},
    {Control::GroupBox, IDC_STATIC, "Your opponent", 0, 0, 0, 202, 4, 190, 146},
    {Control::Button, h2hsetup::kTheirPlane, "", 0, 0, 0, 210, 16, 174, 14},
    {Control::Static, IDC_STATIC, "Fuel (%):", 0, 0, 0, 210, 38, 44, 10},
    {Control::Edit, h2hsetup::kTheirFuel, "", Style::Number, 0, 0, 256, 36, 30, 13},
    {Control::RadioButton, h2hsetup::kTheirFull, "Full", Style::Group, 0, 0, 294, 36, 36, 13},
    {Control::RadioButton, h2hsetup::kTheirRelaxed, "Relaxed", 0, 0, 0, 332, 36, 52, 13},
    {Control::RadioButton, h2hsetup::kTheirAir, "In the air", Style::Group, 0, 0, 210, 54, 70, 13},
    {Control::RadioButton, h2hsetup::kTheirField, "At field", 0, 0, 0, 294, 54, 70, 13},
    {Control::Static, IDC_STATIC, "Altitude (ft):", 0, 0, 0, 210, 74, 76, 10},
    {Control::Edit, h2hsetup::kTheirAltitude, "", Style::Number, 0, 0, 294, 72, 44, 13},
    {Control::Static, IDC_STATIC, "Separation (yds):", 0, 0, 0, 210, 92, 76, 10},
    {Control::Edit, h2hsetup::kTheirSeparation, "", Style::Number, 0, 0, 294, 90, 44, 13},
    {Control::RadioButton, h2hsetup::kTheirA, "A", Style::Group, 0, 0, 210, 110, 26, 13},
    {Control::RadioButton, h2hsetup::kTheirB, "B", 0, 0, 0, 240, 110, 26, 13},
    {Control::RadioButton, h2hsetup::kTheirC, "C", 0, 0, 0, 270, 110, 26, 13},
    {Control::Static, IDC_STATIC, "Field:", 0, 0, 0, 210, 130, 30, 10},
    {Control::DropList, h2hsetup::kTheirFieldList, "", 0, 0, 0, 242, 128, 142, 14},
    {Control::GroupBox, IDC_STATIC, "Match", 0, 0, 0, 6, 154, 386, 28},
    {Control::CheckBox, h2hsetup::kContinuous, "Continuous Battle", 0, 0, 0, 14, 165, 100, 13},
    {Control::RadioButton, h2hsetup::kEurope, "Europe", Style::Group, 0, 0, 130, 165, 60, 13},
    {Control::RadioButton, h2hsetup::kPacific, "Pacific", 0, 0, 0, 196, 165, 60, 13},
    {Control::Edit, h2hsetup::kChatText, "", Style::ReadOnly | Style::MultiLine, 0, 0, 6, 188, 300, 52},
    {Control::Edit, h2hsetup::kChatEntry, "", Style::MultiLine, 0, 0, 6, 244, 300, 16},
    {Control::Button, h2hsetup::kMap, "&Map", 0, 0, 0, 318, 188, 74, 15},
    {Control::Button, h2hsetup::kAccept, "&Accept", 0, 0, 0, 318, 207, 74, 15},
    {Control::Button, h2hsetup::kExit, "&Exit", 0, 0, 0, 318, 226, 74, 15},
    {Control::Button, h2hsetup::kFly, "&Fly!", Style::DefaultButton, 0, 0, 318, 245, 74, 15},
}, DialogStyle::Hidden, 398, 266};

namespace {

// The 29 input controls that lock together.
constexpr int kH2HSetupInputs[] = {h2hsetup::kAccept, h2hsetup::kFly, h2hsetup::kYourPlane, h2hsetup::kTheirPlane, h2hsetup::kYourFuel, h2hsetup::kTheirFuel, h2hsetup::kYourAir, h2hsetup::kTheirAir,
                                   h2hsetup::kYourAltitude, h2hsetup::kTheirAltitude, h2hsetup::kYourSeparation, h2hsetup::kTheirSeparation, h2hsetup::kYourField,
                                   h2hsetup::kTheirField, h2hsetup::kYourFieldList, h2hsetup::kTheirFieldList, h2hsetup::kYourA, h2hsetup::kYourB, h2hsetup::kYourC, h2hsetup::kTheirA,
                                   h2hsetup::kTheirB, h2hsetup::kTheirC, h2hsetup::kContinuous, h2hsetup::kEurope, h2hsetup::kPacific, h2hsetup::kYourFull, h2hsetup::kYourRelaxed,
                                   h2hsetup::kTheirFull, h2hsetup::kTheirRelaxed};
// Stops the build when a control is added to or removed from the table without the count being
// changed as well.
static_assert(sizeof kH2HSetupInputs / sizeof kH2HSetupInputs[0] == 29);

std::string H2HSetupPlaneName(int32_t type) {
    char name[64] = {};
    if (LoadPlaneTypeName(type, name, sizeof name) > 0) return name;
    return "Plane " + std::to_string(type);
}

}  // namespace

// Starts from a default H2HSettings and lays the stored text over it. With no stored text,
// decoding is skipped and the defaults are returned.
H2HSettings LoadStoredH2HSettings() {
    H2HSettings s;
    const std::string text = g_System.GetProfile().GetProfileString(kH2HProfileSection, "Setup", "");
    if (!text.empty()) DecodeH2HSettings(text, false, s);  // a bad stored text leaves the defaults
    return s;
}

// Writes the same "Setup" entry that LoadStoredH2HSettings reads, so the encoder's output must
// stay readable by the decoder.
void StoreH2HSettings(const H2HSettings& s) {
    g_System.GetProfile().WriteProfileString(kH2HProfileSection, std::string("Setup"), EncodeH2HSettings(s));
}

CHeadToHeadSetupDlg::CHeadToHeadSetupDlg(H2HSetupActions actions)
    : CDialog(kHeadToHeadSetupDialog), m_actions(std::move(actions)) {}

bool CHeadToHeadSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(h2hsetup::kChatText, "Chat Buffer\r\n");
    m_settings = LoadStoredH2HSettings();
    ShowSettings();
    return true;
}

// Copies m_settings into the controls. Index 0 is your side and index 1 the opponent's. m_showing
// is set throughout because writing to an edit control can report a change, which OnCommand would
// otherwise take for a user's edit.
void CHeadToHeadSetupDlg::ShowSettings() {
    m_showing = true;
    const H2HSettings& s = m_settings;
    SetDlgItemText(h2hsetup::kYourPlane, H2HSetupPlaneName(s.plane[0]));
    SetDlgItemText(h2hsetup::kTheirPlane, H2HSetupPlaneName(s.plane[1]));
    SetDlgItemInt(h2hsetup::kYourFuel, s.fuel[0]);
    SetDlgItemInt(h2hsetup::kTheirFuel, s.fuel[1]);
    // CheckRadioButton clears the whole id range and checks one button, so the ids of each radio
    // group must be consecutive.
    CheckRadioButton(h2hsetup::kYourFull, h2hsetup::kYourRelaxed, s.realism[0] ? h2hsetup::kYourRelaxed : h2hsetup::kYourFull);
    CheckRadioButton(h2hsetup::kTheirFull, h2hsetup::kTheirRelaxed, s.realism[1] ? h2hsetup::kTheirRelaxed : h2hsetup::kTheirFull);
    CheckRadioButton(h2hsetup::kYourAir, h2hsetup::kYourField, s.start[0] ? h2hsetup::kYourField : h2hsetup::kYourAir);
    CheckRadioButton(h2hsetup::kTheirAir, h2hsetup::kTheirField, s.start[1] ? h2hsetup::kTheirField : h2hsetup::kTheirAir);
    SetDlgItemInt(h2hsetup::kYourAltitude, s.altitude[0]);
    SetDlgItemInt(h2hsetup::kTheirAltitude, s.altitude[1]);
    // There is one separation for the match, shown on both sides.
    SetDlgItemInt(h2hsetup::kYourSeparation, s.separation);
    SetDlgItemInt(h2hsetup::kTheirSeparation, s.separation);
    // The country is added to the id of button A, so it must be 0 to 2 and the ids must run in the
    // order A, B, C. Country 1 checks B.
    CheckRadioButton(h2hsetup::kYourA, h2hsetup::kYourC, h2hsetup::kYourA + s.country[0]);
    CheckRadioButton(h2hsetup::kTheirA, h2hsetup::kTheirC, h2hsetup::kTheirA + s.country[1]);
    CheckDlgButton(h2hsetup::kContinuous, s.continuous ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(h2hsetup::kEurope, h2hsetup::kPacific, s.theater ? h2hsetup::kPacific : h2hsetup::kEurope);
    FillFieldList();
    m_showing = false;
}

// Reads the controls back into m_settings. Planes and countries are not read, because OnCommand
// puts them into the settings as soon as they are chosen.
void CHeadToHeadSetupDlg::StoreControls() {
    H2HSettings& s = m_settings;
    // A fuel entry of 150 fails the 1 to 100 range, so an earlier 80 stays in the settings. Text
    // that is not a number is treated the same way. The edit control itself is not corrected here.
    auto number = [&](int id, int32_t low, int32_t high, int32_t keep) {
        bool ok = false;
        const int v = GetDlgItemInt(id, &ok);
        return ok && v >= low && v <= high ? v : keep;  // a value out of range keeps the last good one
    };
    s.fuel[0] = number(h2hsetup::kYourFuel, 1, 100, s.fuel[0]);
    s.fuel[1] = number(h2hsetup::kTheirFuel, 1, 100, s.fuel[1]);
    s.realism[0] = IsDlgButtonChecked(h2hsetup::kYourRelaxed) ? 1 : 0;
    s.realism[1] = IsDlgButtonChecked(h2hsetup::kTheirRelaxed) ? 1 : 0;
    s.start[0] = IsDlgButtonChecked(h2hsetup::kYourField) ? 1 : 0;
    s.start[1] = IsDlgButtonChecked(h2hsetup::kTheirField) ? 1 : 0;
    s.altitude[0] = number(h2hsetup::kYourAltitude, 0, kH2HMaxAltitude, s.altitude[0]);
    s.altitude[1] = number(h2hsetup::kTheirAltitude, 0, kH2HMaxAltitude, s.altitude[1]);
    // Reading your box is enough, since OnCommand copies each separation edit to the other side.
    s.separation = number(h2hsetup::kYourSeparation, 1, kH2HMaxSeparation, s.separation);
    s.continuous = IsDlgButtonChecked(h2hsetup::kContinuous) ? 1 : 0;
    s.theater = IsDlgButtonChecked(h2hsetup::kPacific) ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        CComboBox comboObj(this, side == 0 ? h2hsetup::kYourFieldList : h2hsetup::kTheirFieldList);
        auto* combo = &comboObj;
        const int sel = combo ? combo->GetCurSel() : -1;
        // The item data holds the field number. With nothing selected, as in an empty list, the
        // previous number stays.
        if (sel >= 0) s.field[side] = static_cast<int32_t>(combo->GetItemData(sel));
    }
}

// Rebuilds both field lists for the current theater and each side's country. It works from
// m_settings, not from the buttons, so callers must bring the settings up to date first.
void CHeadToHeadSetupDlg::FillFieldList() {
    // Saves the flag instead of clearing it at the end, because ShowSettings calls this while its
    // own guard must stay on.
    const bool was = m_showing;
    m_showing = true;
    std::vector<H2HSetupActions::Field> fields;
    if (m_actions.fields) fields = m_actions.fields(m_settings.theater);
    for (int side = 0; side < 2; ++side) {
        CComboBox comboObj(this, side == 0 ? h2hsetup::kYourFieldList : h2hsetup::kTheirFieldList);
        auto* combo = &comboObj;
        if (!combo) continue;
        combo->ResetContent();
        int select = -1;
        for (const auto& f : fields) {
            // Countries count from 0 in the settings but from 1 in the field records: a side with
            // country 1 is offered the fields of country 2.
            if (f.country != m_settings.country[side] + 1) continue;
            const int at = combo->AddString(f.name);
            combo->SetItemData(at, static_cast<uintptr_t>(f.number));
            if (f.number == m_settings.field[side]) select = at;
        }
        // Falls back to the first field when the stored one is not in the new list. If the list is
        // empty, select stays -1 and the stored number is left alone.
        if (select < 0 && combo->GetCount() > 0) select = 0;
        combo->SetCurSel(select);
        // Puts the selected field back into the settings so that they agree with what the list
        // shows.
        if (select >= 0) m_settings.field[side] = static_cast<int32_t>(combo->GetItemData(select));
    }
    m_showing = was;
}

// Locks or frees the match inputs together; chat, Map and Exit are not in the table and stay
// usable. Unlocking also enables Accept and Fly, so callers that want Accept off must disable it
// after this call, not before.
void CHeadToHeadSetupDlg::Lock(bool locked) {
    for (int id : kH2HSetupInputs) EnableDlgItem(id, !locked);
    m_locked = locked;
    m_changed = locked;
}

// Called after a user's edit. While connected it turns Accept on and Fly off, so that a changed
// setup has to be sent before flying. Without a connection, or while the dialog itself is writing,
// it does nothing.
void CHeadToHeadSetupDlg::MarkChanged() {
    if (m_showing || !m_actions.connected || !m_actions.connected()) return;
    m_changed = true;
    EnableDlgItem(h2hsetup::kAccept, true);
    EnableDlgItem(h2hsetup::kFly, false);
}

// Sends the current controls and locks the inputs. They stay locked until the peer's settings
// arrive, the match is accepted or the dialog is cancelled.
void CHeadToHeadSetupDlg::SendSettings() {
    StoreControls();
    if (m_actions.sendSettings) m_actions.sendSettings(m_settings);
    Lock(true);
    AppendChat("Setup sent.\r\n");
}

// Accept has two meanings: with a connection it sends the setup, without one it hides the dialog
// and places the call.
void CHeadToHeadSetupDlg::OnAccept() {
    if (m_actions.connected && m_actions.connected()) {
        SendSettings();
        return;
    }
    ShowWindow(SW_HIDE);
    EnableDlgItem(h2hsetup::kFly, true);
    if (m_actions.placeCall) m_actions.placeCall();
}

// Without a connection this acts like Accept and places a call. With one, it tells the peer that
// the setup is accepted and then finishes through OnAccepted.
void CHeadToHeadSetupDlg::OnOK() {
    if (!(m_actions.connected && m_actions.connected())) {
        OnAccept();
        return;
    }
    StoreControls();
    if (m_actions.sendAccept) m_actions.sendAccept();
    OnAccepted();
}

// Saves the agreed setup and starts the match. The inputs are unlocked and the window hidden
// before startMatch runs, so the dialog is already in its resting state when the match begins.
void CHeadToHeadSetupDlg::OnAccepted() {
    StoreControls();
    StoreH2HSettings(m_settings);
    Lock(false);
    EnableDlgItem(h2hsetup::kAccept, false);
    ShowWindow(SW_HIDE);
    if (m_actions.startMatch) m_actions.startMatch();
}

// Leaving still saves the setup, so the edits are there next time. The dialog is hidden, not
// ended, and the exit callback runs last.
void CHeadToHeadSetupDlg::OnCancel() {
    StoreControls();
    StoreH2HSettings(m_settings);
    Lock(false);
    EnableDlgItem(h2hsetup::kAccept, false);
    ShowWindow(SW_HIDE);
    if (m_actions.exit) m_actions.exit();
}

// Replaces the whole record, so local edits that were not sent are lost. Sides are not swapped
// here: index 0 of s must already be yours. Afterwards Fly is on and Accept is off, until an edit
// calls MarkChanged.
void CHeadToHeadSetupDlg::ApplyPeerSettings(const H2HSettings& s) {
    m_settings = s;
    ShowSettings();
    Lock(false);
    EnableDlgItem(h2hsetup::kAccept, false);
}

void CHeadToHeadSetupDlg::AppendChat(const std::string& text) {
    std::string t = text;
    // Moves a closing line break to the front, so "Setup sent.\r\n" starts on a new line and
    // leaves none after it. Text without a closing break is appended directly to the last line.
    if (t.size() >= 2 && t.substr(t.size() - 2) == "\r\n") t = "\r\n" + t.substr(0, t.size() - 2);
    SetDlgItemText(h2hsetup::kChatText, GetDlgItemText(h2hsetup::kChatText) + t);
}

// Runs on each change of the entry box. Once the cut text ends with a line break, the line is
// complete and is sent; until then the box is only kept within what CutH2HChatEntry allows.
void CHeadToHeadSetupDlg::OnChatEntry() {
    const std::string entry = GetDlgItemText(h2hsetup::kChatEntry);
    const std::string cut = CutH2HChatEntry(entry);
    if (cut.size() >= 2 && cut.substr(cut.size() - 2) == "\r\n") {
        SetDlgItemText(h2hsetup::kChatEntry, "");
        const bool sent = m_actions.sendChat && m_actions.sendChat(cut);
        // A line is added to the chat only if the send succeeded. The entry box has been cleared
        // by then in either case.
        if (sent) {
            const std::string handle = m_actions.ownHandle ? m_actions.ownHandle() : std::string();
            SetDlgItemText(h2hsetup::kChatText, GetDlgItemText(h2hsetup::kChatText) + H2HChatDisplayLine(handle, cut));
        }
        return;
    }
    // Written back only when the cut changed something; an unconditional write could report a
    // change again and bring the dialog back here without end.
    if (cut != entry) SetDlgItemText(h2hsetup::kChatEntry, cut);
}

// Sorts control messages by notification code first and by id second. Text edits are only marked
// as changes here; their values are read later by StoreControls.
bool CHeadToHeadSetupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (m_showing) return CDialog::OnCommand(wParam, lParam);
    if (code == EN_CHANGE) {
        if (id == h2hsetup::kChatEntry) {
            OnChatEntry();
        } else if (id == h2hsetup::kYourSeparation || id == h2hsetup::kTheirSeparation) {
            const int other = id == h2hsetup::kYourSeparation ? h2hsetup::kTheirSeparation : h2hsetup::kYourSeparation;
            const std::string text = GetDlgItemText(id);
            // Typing 1500 on one side puts 1500 on the other. The comparison avoids a needless
            // write, and m_showing keeps the copied text from being handled as a second edit.
            if (GetDlgItemText(other) != text) {
                m_showing = true;
                SetDlgItemText(other, text);
                m_showing = false;
            }
            MarkChanged();
        } else if (id != h2hsetup::kChatText) {
            MarkChanged();
        }
        return true;
    }
    if (code == CBN_SELCHANGE && (id == h2hsetup::kYourFieldList || id == h2hsetup::kTheirFieldList)) {
        // Stores the choice at once, because a later FillFieldList selects by the number in
        // m_settings.
        StoreControls();
        MarkChanged();
        return true;
    }
    if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case h2hsetup::kYourPlane:
    case h2hsetup::kTheirPlane: {
        const int side = id == h2hsetup::kYourPlane ? 0 : 1;
        int32_t chosen = 0;
        // The choice is used only if the callback reports success and the type lies between 0 and
        // kH2HMaxPlane; otherwise the old plane stays.
        if (m_actions.choosePlane && m_actions.choosePlane(side, &chosen) && chosen >= 0 &&
            chosen <= kH2HMaxPlane) {
            m_settings.plane[side] = chosen;
            SetDlgItemText(id, H2HSetupPlaneName(chosen));
            MarkChanged();
        }
        return true;
    }
    case h2hsetup::kYourA: case h2hsetup::kYourB: case h2hsetup::kYourC: case h2hsetup::kTheirA: case h2hsetup::kTheirB: case h2hsetup::kTheirC: {
        // Relies on your three country ids lying below the opponent's. For the opponent's B this
        // gives side 1 and country 1.
        const bool yours = id <= h2hsetup::kYourC;
        StoreControls();
        ChooseH2HCountry(m_settings, yours ? 0 : 1, id - (yours ? h2hsetup::kYourA : h2hsetup::kTheirA));
        m_showing = true;
        // ChooseH2HCountry gets the settings of both sides, so both button groups are shown again
        // from the result.
        CheckRadioButton(h2hsetup::kYourA, h2hsetup::kYourC, h2hsetup::kYourA + m_settings.country[0]);
        CheckRadioButton(h2hsetup::kTheirA, h2hsetup::kTheirC, h2hsetup::kTheirA + m_settings.country[1]);
        m_showing = false;
        MarkChanged();
        // The field lists depend on the countries, so they are rebuilt only after the new choice
        // is in m_settings.
        FillFieldList();
        return true;
    }
    case h2hsetup::kEurope:
    case h2hsetup::kPacific:
        // The order matters: StoreControls takes over the newly checked theater, and FillFieldList
        // then asks for the fields of that theater.
        StoreControls();
        FillFieldList();
        MarkChanged();
        return true;
    case h2hsetup::kAccept:
        OnAccept();
        return true;
    case h2hsetup::kSendSettings:
        // Sends directly, without the choice between sending and calling that OnAccept makes.
        SendSettings();
        return true;
    case h2hsetup::kMap:
        OnMap();
        return true;
    case h2hsetup::kFly:
    case h2hsetup::kExit:
        return CDialog::OnCommand(wParam, lParam);
    default:
        // Reached by clicks such as realism, start and Continuous Battle. Their state is read from
        // the buttons at the next StoreControls.
        MarkChanged();
        return CDialog::OnCommand(wParam, lParam);
    }
}

// ---- the map popup ----

H2HMapPicture H2HMapFor(int32_t theater) {
    // Theater 1 gives the Pacific map; every other value gives the European one.
    return theater == 1 ? H2HMapPicture{"htpacmap.dib", "Pacific Terrain Map"}
                        : H2HMapPicture{"hteurmap.dib", "European Terrain Map"};
}

CHeadToHeadSetupDlg::~CHeadToHeadSetupDlg() {
    // The map goes with the dialog.
    m_pMap.reset();
}

// Shows the map of the theater currently checked, which is why the controls are stored first. An
// earlier map is destroyed before the new one is made, so the dialog holds at most one.
void CHeadToHeadSetupDlg::OnMap() {
    StoreControls();
    m_pMap.reset();
    const H2HMapPicture map = H2HMapFor(m_settings.theater);
    CWnd* owner = GetMainFrame();
    if (!owner) owner = this;
    auto wnd = std::make_unique<CH2HMapWnd>();
    RECT r{100, 100, 100 + kH2HMapSize, 100 + kH2HMapSize};
    // If the window cannot be created, the local pointer frees it and m_pMap stays empty.
    if (!wnd->CreateTool(CToolWnd::Kind::Tool, owner, map.title, r, true)) return;
    DibPopupParams p;
    p.picture = map.picture;
    p.right = kH2HMapSize;
    p.bottom = kH2HMapSize;
    p.parent = wnd.get();
    wnd->picture.Create(p);
    // Ownership passes to the dialog only after the window and its picture have been set up. The
    // map then lasts until the next Map click or the end of the dialog.
    m_pMap = std::move(wnd);
}
