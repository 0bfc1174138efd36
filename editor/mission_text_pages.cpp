/*
 * Shows two mission texts for editing and a generated briefing for reading. The texts pass through
 * a pair of converters between the mission's line ends and those of an edit control, on loading
 * and again on storing. One change flag per text decides what StoreData writes, so a text the user
 * left alone is not converted back.
 */
#include "editor/mission_text_pages.h"

#include "editor/msn_view.h"
#include "missions/mission.h"

namespace {

const DialogResource kTextPage{IDD_MISSION_TEXT, "Text", {
    {Control::Static, IDC_STATIC, "Long Description for Briefing"},
    {Control::Edit, IDC_TEXT_LONG, "", Style::MultiLine},
    {Control::Static, IDC_STATIC, "Addendum for Debriefing"},
    {Control::Edit, IDC_TEXT_DEBRIEF, "", Style::MultiLine},
    {Control::CheckBox, 1383, "Keep"},
    {Control::Button, 1384, "OK"},
    {Control::Button, 1385, "Apply"},
    {Control::Button, 1386, "Cancel"},
    {Control::Button, 1387, "Help"},
}};

const DialogResource kBriefingPage{IDD_MISSION_BRIEFING, "Briefing", {
    {Control::Edit, IDC_BRIEFING_TEXT, "", Style::MultiLine | Style::ReadOnly},
    {Control::CheckBox, 1092, "Keep"},
    {Control::Button, 1093, "OK"},
    {Control::Button, 1094, "Apply"},
    {Control::Button, 1095, "Cancel"},
    {Control::Button, 1096, "Help"},
}};

}  // namespace

// "a\nb\n" becomes "a\r\nb": the last line feed ends the final line and is dropped, or the edit
// would show an extra empty line.
std::string MissionTextToEdit(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
        } else if (i + 1 < text.size()) {
            out += "\r\n";
        }
    }
    return out;
}

// "a\r\nb" becomes "a\nb\n": the carriage return of a pair is skipped, a lone one turns into a
// line feed, and the closing line feed is put back. An empty edit stays empty instead of becoming
// one blank line.
std::string EditToMissionText(const std::string& edit) {
    if (edit.empty()) return "";
    std::string out;
    for (size_t i = 0; i < edit.size(); ++i) {
        if (edit[i] == '\r' && i + 1 < edit.size() && edit[i + 1] == '\n') continue;
        out += edit[i] == '\r' ? '\n' : edit[i];
    }
    return out + '\n';
}

CMissionTextProperties::CMissionTextProperties(CEditorSheet* sheet)
    : CEditorPage(kTextPage, sheet, {1383, 1384, 1385, 1386, 1387}) {
    BindCommand(IDC_TEXT_LONG, EN_CHANGE, &CMissionTextProperties::OnLongDescriptionChange);
    BindCommand(IDC_TEXT_DEBRIEF, EN_CHANGE, &CMissionTextProperties::OnDebriefDescriptionChange);
}

void CMissionTextProperties::LoadData() {
    CMission& m = *GetMission();
    SetDlgItemText(IDC_TEXT_LONG, MissionTextToEdit(m.GetLongDescription()));
    SetDlgItemText(IDC_TEXT_DEBRIEF, MissionTextToEdit(m.GetDebriefDescription()));
    // Cleared after both edits are filled, so a change notice from the filling does not count as
    // the user's edit.
    m_longChanged = m_debriefChanged = false;
    CEdit(this, IDC_TEXT_LONG).SetReadOnly(m.IsReadOnly() != 0);
    CEdit(this, IDC_TEXT_DEBRIEF).SetReadOnly(m.IsReadOnly() != 0);
}

void CMissionTextProperties::StoreData() {
    CMission& m = *GetMission();
    if (m_longChanged) m.SetLongDescription(EditToMissionText(GetDlgItemText(IDC_TEXT_LONG)));
    if (m_debriefChanged) m.SetDebriefDescription(EditToMissionText(GetDlgItemText(IDC_TEXT_DEBRIEF)));
    m_longChanged = m_debriefChanged = false;
}

void CMissionTextProperties::OnLongDescriptionChange() {
    m_longChanged = true;
    PageEdited();
}

void CMissionTextProperties::OnDebriefDescriptionChange() {
    m_debriefChanged = true;
    PageEdited();
}

CMissionBriefingProperties::CMissionBriefingProperties(CEditorSheet* sheet)
    : CEditorPage(kBriefingPage, sheet, {1092, 1093, 1094, 1095, 1096}) {}

void CMissionBriefingProperties::LoadData() {
    CMission& m = *GetMission();
    const MissionCore& core = *m.GetCore();
    CMsnView* view = GetOwner()->GetView();
    int group = core.playerGroup;
    // An online briefing follows the group selected in the view, which may be -1 for none; the
    // range check below then falls back to group 0.
    if (m.IsOnlineBriefing()) group = view->GetCurrentGroup();
    if (group < 0 || group >= core.groupCount) group = 0;
    SetDlgItemText(IDC_BRIEFING_TEXT, m.GetGroupBriefing(group, view->GetCurrentVariation()));
}
