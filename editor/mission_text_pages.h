// The Text page of the mission sheet (the long description the briefing shows and the
// addendum the debriefing shows) and the Briefing page (the briefing text the mission
// generates for the player's group, read-only).
#pragma once

#include <string>

#include "editor/pinup_sheet.h"

inline constexpr int IDD_MISSION_TEXT = 172;
inline constexpr int IDC_TEXT_LONG = 1388;
inline constexpr int IDC_TEXT_DEBRIEF = 1389;
inline constexpr int IDD_MISSION_BRIEFING = 146;
inline constexpr int IDC_BRIEFING_TEXT = 1091;

// A mission text (a line feed after each line) as an edit shows it (carriage return and
// line feed between lines), and back. Every line, empty or long, comes back as it was.
std::string MissionTextToEdit(const std::string& text);
std::string EditToMissionText(const std::string& edit);

class CMissionTextProperties : public CEditorPage {
public:
    explicit CMissionTextProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnLongDescriptionChange();
    void OnDebriefDescriptionChange();

    bool m_longChanged = false;
    bool m_debriefChanged = false;
};

class CMissionBriefingProperties : public CEditorPage {
public:
    explicit CMissionBriefingProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;
};
