// The campaign sheet of a campaign window and its General page. The sheet follows the page
// protocol of CEditorSheet: each page keeps a copy of what it shows, reloads it from the
// campaign on every update and writes it back on Apply; after an apply the selected
// branch's tree label is computed again. The Next and Replay pages' Create and Delete, drags
// and saved states change the campaign at once and mark the document modified themselves.
#pragma once

#include <cstdint>
#include <string>

#include "editor/pinup_sheet.h"

class CCmpView;
class CCampaign;

inline constexpr int kSheetCampaign = 4;

// General page (dialog 158).
inline constexpr int IDD_CAMPAIGN_GENERAL = 158;
inline constexpr int IDC_CAMPAIGN_TITLE = 1269;
inline constexpr int IDC_CAMPAIGN_DESCRIPTION = 1270;
inline constexpr int IDC_CAMPAIGN_SHORTEST = 1267;
inline constexpr int IDC_CAMPAIGN_LONGEST = 1268;
inline constexpr int IDC_CAMPAIGN_NO_MISSION = 1305;
inline constexpr int IDC_CAMPAIGN_NO_BRANCHES = 1311;
inline constexpr int IDC_CAMPAIGN_END_OF_WAR = 1317;
inline constexpr int IDC_CAMPAIGN_ENCRYPT = 1391;
inline constexpr int kCampaignTitleLimit = 20;
inline constexpr int kCampaignDescriptionLimit = 60;

class CCampaignProperties : public CEditorSheet {
public:
    explicit CCampaignProperties(CCmpView* view);
    CCmpView* GetCampaignView() const { return m_pCampaignView; }
    // Every page reads the campaign again, the pending flag kept (after a change made at once).
    void RefreshPages() { ReadPages(); }

protected:
    std::vector<CEditorPage*> MakePages() override;
    void AfterApply() override;
    void MarkDocumentModified() override;

private:
    CCmpView* m_pCampaignView;
};

// What every page of the campaign sheet shares: its view and campaign.
class CCampaignPage : public CEditorPage {
public:
    CCampaignPage(const DialogResource& resource, CCampaignProperties* sheet, EditorPageButtons buttons);
    CCmpView& View() const;
    CCampaign& Campaign() const;
};

// The campaign's statistics: the shortest and longest way through it in missions from the
// start branches, the branches without a mission file and those without successors.
struct CampaignStatistics {
    int shortest = 32767;
    int longest = 0;
    int noMission = 0;
    int noBranches = 0;
};
CampaignStatistics CountCampaignStatistics(const CCampaign& campaign);

class CCampaignGeneralProperties : public CCampaignPage {
public:
    explicit CCampaignGeneralProperties(CCampaignProperties* sheet);
    bool OnSetActive() override;
    const CampaignStatistics& Statistics() const { return m_statistics; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnTitleChange();
    void OnDescriptionChange();
    void OnEndOfWar();
    void OnEncrypt();
    void ShowStatistics();

    std::string m_title;
    std::string m_description;
    bool m_endOfWar = false;
    bool m_encrypt = false;
    CampaignStatistics m_statistics;
};
