// The Selected Branch page of the campaign sheet: the selected branch's comment, its mission
// file (one of the missions in the campaign's folder) and variation, and whether its
// mission ends the campaign, after which outcome and how; Open Mission opens the mission in
// a mission window showing the branch's variation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/campaign_sheet.h"

inline constexpr int IDD_CAMPAIGN_BRANCH = 161;
inline constexpr int IDC_BRANCH_COMMENT = 1271;
inline constexpr int IDC_BRANCH_MISSION = 1139;
inline constexpr int IDC_BRANCH_VARIATION = 1272;
inline constexpr int IDC_BRANCH_VARIATION_SPIN = 1273;
inline constexpr int IDC_BRANCH_OPEN_MISSION = 1274;
inline constexpr int IDC_BRANCH_IMPORT = 1275;
inline constexpr int IDC_BRANCH_EDIT_PARENT = 1276;
inline constexpr int IDC_BRANCH_LAST_MISSION = 1306;
inline constexpr int IDC_BRANCH_END_OUTSTANDING = 1307;
inline constexpr int IDC_BRANCH_END_SUCCESS = 1308;
inline constexpr int IDC_BRANCH_END_MIXED = 1309;
inline constexpr int IDC_BRANCH_END_FAILURE = 1310;
inline constexpr int IDC_BRANCH_HEROIC = 1318;
inline constexpr int kBranchCommentLimit = 40;

// Opens a mission file in a mission window showing a variation; false when it could not be
// opened. The program installs the application's opener.
using CampaignMissionOpener = std::function<bool(const std::string& path, int variation)>;
void SetCampaignMissionOpener(CampaignMissionOpener opener);

class CCampaignBranchProperties : public CCampaignPage {
public:
    explicit CCampaignBranchProperties(CCampaignProperties* sheet);

    // The folder the page lists missions from (with a separator at the end).
    const std::string& MissionDirectory() const { return m_missionDir; }
    const std::vector<std::string>& MissionFiles() const { return m_missionFiles; }
    int GetVariation() const { return m_variation; }
    const std::string& GetMissionTitle() const { return m_missionTitle; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void FillMissionList();
    // The mission's variation count (0: no mission, or it cannot be read).
    int UpdateVariationSpin();
    void UpdateEndControls();
    void OnMissionChange();
    void OnVariationChange();
    void OnLastMission();
    void OnEndOutcome(UINT id);
    void OnHeroic();
    void OnCommentChange();
    void OnOpenMission();
    void OnEditParent();
    void OnImport();

    uint16_t m_branch = 0;
    std::string m_missionDir;
    std::vector<std::string> m_missionFiles;
    std::string m_missionFile;
    std::string m_missionTitle;
    int m_variation = 0;
    std::string m_comment;
    int m_endOutcome = 0;
    bool m_heroic = false;
    bool m_loading = false;
};
