/*
 * Stores campaign progress under a name and offers the dialog for it. The dialog lists the names
 * from CampaignSaveNames, a double click copies one into the edit field, and OnOK hands the
 * field's text to SaveCampaignProgress, which changes the saved states in memory and then writes
 * the file. The dialog works on g_pCampaign and skips that work when it is null.
 */
#include "offline/campaign_save.h"

#include <cstdio>

#include "core/error_reporter.h"
#include "offline/offline_strings.h"
#include "missions/campaign.h"
#include "platform/base/string_table.h"

namespace {

constexpr int kSaveList = 1450, kSaveName = 1279;

const DialogResource kSaveCampaignDialog{242, "Save Campaign", {
    {Control::Static, IDC_STATIC, "Existing saves of this campaign:"},
    {Control::ListBox, kSaveList, ""},
    {Control::Static, IDC_STATIC, "Enter new save name:"},
    {Control::Edit, kSaveName, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

}  // namespace

std::vector<std::string> CampaignSaveNames(const CCampaign& campaign) {
    std::vector<std::string> names;
    // Id 0 ends the walk, so it can also stand for no match in SaveCampaignProgress.
    for (uint16_t id = campaign.FirstSavedState(); id != 0; id = campaign.NextSavedState(id))
        names.push_back(campaign.GetSavedStateName(id));
    return names;
}

int SaveCampaignProgress(CCampaign& campaign, const std::string& name) {
    uint16_t old = 0;
    for (uint16_t id = campaign.FirstSavedState(); id != 0; id = campaign.NextSavedState(id))
        if (campaign.GetSavedStateName(id) == name) {
            old = id;
            break;
        }
    // A save of that name is made again in its place: deleting it first would leave a
    // campaign whose only save it was without any, and that takes the aviators' names.
    if (old != 0) campaign.ReplaceSavedState(old, name);
    else campaign.CreateSavedState(name);
    const int rc = campaign.SaveAs();
    if (rc != 0) {
        RegisterOfflineRoomStrings();
        // The path is cut to 500 characters to leave room in the 600 for the message and the error
        // code.
        char detail[600];
        std::snprintf(detail, sizeof detail, ::LoadString(6201).c_str(), campaign.GetFilePath().substr(0, 500).c_str(),
                      rc);
        g_ErrorReporter.ReportErrorText(6200, detail);
    }
    return rc;
}

CSaveCampaignDlg::CSaveCampaignDlg(CWnd* parent) : CDialog(kSaveCampaignDialog, parent) {
    BindCommand(kSaveList, LBN_DBLCLK, &CSaveCampaignDlg::OnListDoubleClick);
}

bool CSaveCampaignDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CListBox list(this, kSaveList);
    if (g_pCampaign)
        for (const std::string& name : CampaignSaveNames(*g_pCampaign)) list.AddString(name);
    GotoDlgCtrl(kSaveName);
    // false keeps the focus set on the name field; true would let the dialog give it to the first
    // control.
    return false;
}

void CSaveCampaignDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kSaveName, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxName);
}

void CSaveCampaignDlg::OnListDoubleClick() {
    CListBox list(this, kSaveList);
    const int at = list.GetCurSel();
    if (at < 0 || !g_pCampaign) return;
    // The row number is an index into this list only while the list box keeps the order in which
    // OnInitDialog added the names.
    const std::vector<std::string> names = CampaignSaveNames(*g_pCampaign);
    if (size_t(at) < names.size()) SetDlgItemText(kSaveName, names[size_t(at)]);
}

void CSaveCampaignDlg::OnOK() {
    if (g_pCampaign) SaveCampaignProgress(*g_pCampaign, GetDlgItemText(kSaveName));
    CDialog::OnOK();
}
