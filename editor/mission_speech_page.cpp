/*
 * Edits the custom phrases of one speech event at a time while a map holds those of all events.
 * LoadData fills the map from the mission, and choosing another event moves the shown text into
 * the map before the new event appears. A change flag tells whether the shown event was touched,
 * and a set collects the touched events. StoreData writes just that set, after a last pass through
 * ShowEvent to pick up text still in the edit.
 */
#include "editor/mission_speech_page.h"

#include "editor/msn_view.h"
#include "missions/mission.h"

namespace {

const DialogResource kSpeechPage{IDD_MISSION_SPEECH, "Speech", {
    {Control::Static, IDC_STATIC, "Event"},
    {Control::DropList, IDC_SPEECH_EVENT, ""},
    {Control::CheckBox, IDC_SPEECH_STANDARD, "Use Standard Phrases"},
    {Control::Static, IDC_STATIC, "Custom Phrases"},
    {Control::Edit, IDC_SPEECH_PHRASES, "", Style::MultiLine},
    {Control::CheckBox, 1035, "Keep"},
    {Control::Button, 1036, "OK"},
    {Control::Button, 1037, "Apply"},
    {Control::Button, 1038, "Cancel"},
    {Control::Button, 1039, "Help"},
}};

// The order is the event number: OnEventChange takes the list index as the event, so a name moved
// here would show another event's phrases.
const char* const kEventNames[kSpeechEvents] = {
    "Friendly congratulates player on kill",
    "Friendly claims kill",
    "Enemy claims kill",
    "Friendly complains when hit by player",
    "Friendly complains when player kills friendly",
    "Friendly declares player persona non grata",
    "Friendly identifies friendly group",
    "Friendly identifies enemy group",
    "Friendly sees unidentified group",
    "Friendy is in danger",
    "Friendly is taking hits",
    "Friendly is engaging the enemy",
    "Group leader commands disengage",
    "Friendly is on fire",
    "Friendly is out of fuel",
    "Friendly is out of ammo",
    "Friendly is abandoning his plane",
    "Friendly bomber is turning back",
    "Friendly bomber is under attack",
    "Friendly is deadstick",
    "Friendly acknowledges command",
};

constexpr size_t kPhraseLength = 40;
constexpr size_t kPhrasesPerEvent = 10;

}  // namespace

// "a\r\n\r\nb" gives "a" and "b": the middle line is empty once its carriage return is gone, so it
// takes up none of the ten places.
std::vector<std::string> PhrasesOfEdit(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size() && out.size() < kPhrasesPerEvent) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Stripped before the empty test and before the cut, so a carriage return neither makes a
        // blank line count nor uses up one of the 40 characters.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line.substr(0, kPhraseLength));
        start = end + 1;
    }
    return out;
}

CMissionFeedbackProperties::CMissionFeedbackProperties(CEditorSheet* sheet)
    : CEditorPage(kSpeechPage, sheet, {1035, 1036, 1037, 1038, 1039}) {
    BindCommand(IDC_SPEECH_EVENT, CBN_SELCHANGE, &CMissionFeedbackProperties::OnEventChange);
    BindCommand(IDC_SPEECH_PHRASES, EN_CHANGE, &CMissionFeedbackProperties::OnPhrasesChange);
    BindCommand(IDC_SPEECH_STANDARD, BN_CLICKED, &CMissionFeedbackProperties::OnUseStandardPhrases);
}

bool CMissionFeedbackProperties::OnInitDialog() {
    CComboBox events(this, IDC_SPEECH_EVENT);
    for (const char* name : kEventNames) events.AddString(name);
    m_shownEvent = 0;
    m_changed = false;
    CEditorPage::OnInitDialog();
    events.SetCurSel(0);
    if (GetMission()->IsReadOnly()) {
        CEdit(this, IDC_SPEECH_PHRASES).SetReadOnly();
        EnableDlgItem(IDC_SPEECH_STANDARD, false);
    }
    return true;
}

// Gaps close up in the map: variants 0 and 3 become entries 0 and 1, and an edited event is stored
// in that packed form.
void CMissionFeedbackProperties::LoadData() {
    const CMission& m = *GetMission();
    m_phrases.clear();
    m_editedEvents.clear();
    // Must be cleared before ShowEvent, which would otherwise save the old edit text over the
    // phrases just read.
    m_changed = false;
    // Every variant the mission holds, a gap or not: what is not edited here stays as it is.
    for (int e = 0; e < kSpeechEvents; ++e)
        for (int v = 0; v < static_cast<int>(kPhrasesPerEvent); ++v)
            if (m.HasSpeechPhrase(e, v)) m_phrases[e].push_back(m.GetSpeechPhrase(e, v));
    ShowEvent(m_shownEvent);
}

// Works on m_shownEvent, so it has to run before that moves to another event.
void CMissionFeedbackProperties::KeepShownPhrases() {
    if (!m_changed) return;
    m_changed = false;
    m_editedEvents.insert(m_shownEvent);
    // No map entry stands for the standard phrases; StoreData then clears the event's variants and
    // writes none.
    if (m_useStandard)
        m_phrases.erase(m_shownEvent);
    else
        m_phrases[m_shownEvent] = PhrasesOfEdit(GetDlgItemText(IDC_SPEECH_PHRASES));
}

void CMissionFeedbackProperties::ShowEvent(int event) {
    KeepShownPhrases();
    m_shownEvent = event;
    const auto it = m_phrases.find(event);
    // An empty list counts as standard too, so unticking the box and typing nothing brings the
    // tick back at the next showing.
    const bool custom = it != m_phrases.end() && !it->second.empty();
    m_useStandard = !custom;
    std::string text;
    if (custom)
        for (size_t i = 0; i < it->second.size(); ++i) text += (i ? "\r\n" : "") + it->second[i];
    CheckDlgButton(IDC_SPEECH_STANDARD, custom ? BST_UNCHECKED : BST_CHECKED);
    SetDlgItemText(IDC_SPEECH_PHRASES, text);
    CEdit(this, IDC_SPEECH_PHRASES).SetReadOnly(!custom || GetMission()->IsReadOnly());
    // Filling the controls is no edit, so the flag is cleared last, whatever a change notice did
    // meanwhile.
    m_changed = false;
}

void CMissionFeedbackProperties::OnEventChange() {
    const int event = CComboBox(this, IDC_SPEECH_EVENT).GetCurSel();
    if (event >= 0) ShowEvent(event);
}

void CMissionFeedbackProperties::OnPhrasesChange() {
    m_changed = true;
    PageEdited();
}

void CMissionFeedbackProperties::OnUseStandardPhrases() {
    m_useStandard = IsDlgButtonChecked(IDC_SPEECH_STANDARD) == BST_CHECKED;
    if (m_useStandard) SetDlgItemText(IDC_SPEECH_PHRASES, "");
    CEdit(this, IDC_SPEECH_PHRASES).SetReadOnly(m_useStandard);
    m_changed = true;
    PageEdited();
}

void CMissionFeedbackProperties::StoreData() {
    // Showing the same event again stores its pending text and redisplays it as kept, with long
    // lines cut and blank ones gone.
    ShowEvent(m_shownEvent);
    CMission& m = *GetMission();
    for (int e : m_editedEvents) {
        // All ten variants go first; otherwise cutting five phrases to two would leave the old
        // variants 2 to 4 in place.
        for (int v = 0; v < static_cast<int>(kPhrasesPerEvent); ++v) m.ClearSpeechPhrase(e, v);
        const auto it = m_phrases.find(e);
        if (it == m_phrases.end()) continue;
        for (size_t v = 0; v < it->second.size(); ++v) m.SetSpeechPhrase(e, static_cast<int>(v), it->second[v]);
    }
    m_editedEvents.clear();
}
