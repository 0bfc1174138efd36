/*
 * Fills in a new mission from the user's choices, working on the mission handed over by
 * SetTargetMission, which has to be set before the dialog starts. A kind button writes to the
 * mission at the moment of the click, while name, point of view and terrain stay in the controls
 * until OK reads them. OK turns the chosen row into a number from 1 to 8, from which the era, both
 * forces and the first group's nationality and plane follow.
 */
#include "editor/new_mission_dlg.h"

#include "editor/editor_globals.h"
#include "missions/mission.h"

namespace {

const DialogResource kNewMissionDialog{IDD_NEW_MISSION, "New Mission", {
    {Control::Edit, IDC_NEW_NAME, "Name"},
    {Control::DropList, IDC_NEW_POINT_OF_VIEW, "Point of View"},
    {Control::DropList, IDC_NEW_TERRAIN, "Terrain"},
    {Control::RadioButton, IDC_NEW_ONLINE, "Online Briefing", Style::Group},
    {Control::RadioButton, IDC_NEW_OFFLINE, "Offline Mission"},
    {Control::RadioButton, IDC_NEW_WHAT_IF, "Campaign Mission", Style::Hidden},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDC_NEW_HELP, "Help"},
}};

}  // namespace

int EraOfPointOfView(int pointOfView) {
    if (pointOfView >= 5 && pointOfView <= 6) return 1;
    if (pointOfView >= 7 && pointOfView <= 8) return 2;
    // 1 to 4 land here, and so does any number outside 1..8.
    return 0;
}

// Forces are paired as an odd number and the even one after it: 3 gives 4, and 4 gives 3. The
// argument must be at least 1, since 0 would give -1.
int OpposingForce(int force) { return (force % 2 == 1) ? force + 1 : force - 1; }

CNewMissionDlg::CNewMissionDlg(CWnd* parent) : CDialog(kNewMissionDialog, parent) {
    BindCommand(IDC_NEW_ONLINE, BN_CLICKED, &CNewMissionDlg::OnOnlineBriefing);
    BindCommand(IDC_NEW_OFFLINE, BN_CLICKED, &CNewMissionDlg::OnOfflineMission);
    BindCommand(IDC_NEW_WHAT_IF, BN_CLICKED, &CNewMissionDlg::OnWhatIfMission);
    BindCommand(IDC_NEW_HELP, BN_CLICKED, &CNewMissionDlg::OnHelp);
}

bool CNewMissionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Without a target mission there is nothing to fill in, so the dialog ends with -1 before its
    // lists are built.
    if (!m_pMission) {
        EndDialog(-1);
        return false;
    }
    CComboBox views(this, IDC_NEW_POINT_OF_VIEW);
    // The eight names have consecutive string ids, and row i stands for point of view i + 1, which
    // OnOK relies on.
    for (unsigned i = 0; i < 8; ++i) views.AddString(EditorString(kStrFirstPointOfView + i));
    views.SetCurSel(0);
    CComboBox terrains(this, IDC_NEW_TERRAIN);
    for (unsigned i = 0; i < 8; ++i) terrains.AddString(EditorString(kStrFirstTerrain + i));
    terrains.SetCurSel(0);
    CheckRadioButton(IDC_NEW_ONLINE, IDC_NEW_WHAT_IF, IDC_NEW_OFFLINE);
    SetDlgItemText(IDC_NEW_WHAT_IF, EditorString(kStrWhatIfMission));
    // The template creates this button hidden, so it has to be shown here.
    ShowDlgItem(IDC_NEW_WHAT_IF, true);
    return true;
}

// Shared by the three kind buttons, which never pass 1 for both arguments. Each change of kind
// also clears the host settings flag.
void CNewMissionDlg::SetKind(int online, int whatIf) {
    if (!m_pMission) return;
    m_pMission->SetOnlineBriefing(online);
    m_pMission->SetHostSettingsFlag(0);
    m_pMission->SetWhatIfMission(whatIf);
}

void CNewMissionDlg::OnOnlineBriefing() { SetKind(1, 0); }
void CNewMissionDlg::OnOfflineMission() { SetKind(0, 0); }
void CNewMissionDlg::OnWhatIfMission() { SetKind(0, 1); }
void CNewMissionDlg::OnHelp() { WinHelp(0x20000 + IDD_NEW_MISSION); }

void CNewMissionDlg::OnOK() {
    if (m_pMission) {
        m_pMission->SetTitle(GetDlgItemText(IDC_NEW_NAME));
        int position = CComboBox(this, IDC_NEW_POINT_OF_VIEW).GetCurSel();
        if (position < 0 || position > 7) position = 0;
        // The mission's setter takes the row counted from 0, while the core's fields use the
        // number counted from 1. Row 4 is passed on as 4, then becomes point of view 5 with era 1
        // and forces 5 against 6.
        m_pMission->SetPointOfView(position);
        m_pointOfView = position + 1;
        MissionCore* core = m_pMission->GetCore();
        core->era = EraOfPointOfView(m_pointOfView);
        core->sideForce[0] = m_pointOfView;
        core->sideForce[1] = OpposingForce(m_pointOfView);
        // Group 0 may be touched only when the mission has a group, and its plan can still be
        // null.
        if (core->groupCount > 0) {
            core->groups[0].nationality = CMission::NationalityOfForce(m_pointOfView);
            if (GroupPlan* plan = core->Plan(0, 0)) plan->planeType = CMission::DefaultPlaneForSide(m_pointOfView);
        }
        int terrain = CComboBox(this, IDC_NEW_TERRAIN).GetCurSel();
        core->theater = terrain < 0 ? 0 : terrain;
    }
    CDialog::OnOK();
}
