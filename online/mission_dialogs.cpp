/*
 * Defines two small dialogs that report the player's choice through the id they end with, so the
 * caller learns the mission kind, or the wish for another offer, from the dialog's result. Neither
 * contacts the host itself.
 */
#include "online/mission_dialogs.h"

#include <functional>

namespace {

const DialogResource kAssignMissionDialog{274, "Assign Me a Mission", {
    {Control::Static, IDC_STATIC, "What kind of mission would you like to fly?"},
    {Control::Button, CAssignMissionDlg::kTactical, "Tactical"},
    {Control::Button, CAssignMissionDlg::kDefensive, "Defensive"},
    {Control::Button, CAssignMissionDlg::kOffensive, "Offensive"},
    {Control::Button, IDCANCEL, "Cancel"},
}};

const DialogResource kMissionAssignmentDialog{246, "Mission Assignment", {
    {Control::Edit, CMissionAssignmentDlg::kText, "", Style::ReadOnly | Style::MultiLine},
    {Control::Button, IDOK, "Accept", Style::DefaultButton},
    {Control::Button, CMissionAssignmentDlg::kAnother, "Request Another"},
    {Control::Button, IDCANCEL, "Decline"},
}};

}  // namespace

CAssignMissionDlg::CAssignMissionDlg() : CDialog(kAssignMissionDialog) {
    // Each kind ends the dialog with its own id.
    for (const int id : {kTactical, kDefensive, kOffensive})
        BindCommand(id, std::function<void()>([this, id] { EndDialog(id); }));
}

CMissionAssignmentDlg::CMissionAssignmentDlg() : CDialog(kMissionAssignmentDialog) {
    BindCommand(kAnother, std::function<void()>([this] { EndDialog(kAnother); }));
}

// m_strText and m_bAcceptAllowed are copied into the controls just once, here, so the caller must
// set them before the dialog opens; changing them later does not alter what is shown.
bool CMissionAssignmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kText, m_strText);
    EnableDlgItem(IDOK, m_bAcceptAllowed);
    return true;
}
