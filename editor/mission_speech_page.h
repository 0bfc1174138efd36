// The Speech page of the mission sheet: the custom radio phrases of the 21 speech events,
// one phrase a line, at most ten of 40 characters each; an event without any uses the
// game's standard phrases. Only the events the maker edited are written at Apply.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "editor/pinup_sheet.h"

inline constexpr int IDD_MISSION_SPEECH = 135;
inline constexpr int IDC_SPEECH_EVENT = 1139;
inline constexpr int IDC_SPEECH_PHRASES = 1375;
inline constexpr int IDC_SPEECH_STANDARD = 1378;
inline constexpr int kSpeechEvents = 21;

// The phrases of an edit's text: each non-empty line cut to 40 characters, at most ten;
// further lines are ignored.
std::vector<std::string> PhrasesOfEdit(const std::string& text);

class CMissionFeedbackProperties : public CEditorPage {
public:
    explicit CMissionFeedbackProperties(CEditorSheet* sheet);

    bool OnInitDialog() override;
    void ShowEvent(int event);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnEventChange();
    void OnPhrasesChange();
    void OnUseStandardPhrases();
    void KeepShownPhrases();

    // Every phrase of the mission by event, in variant order.
    std::map<int, std::vector<std::string>> m_phrases;
    std::set<int> m_editedEvents;
    int m_shownEvent = 0;
    bool m_useStandard = true;
    bool m_changed = false;
};
