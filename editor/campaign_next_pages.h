// The Next and High Score pages of the campaign sheet. Next lists, for each outcome of the
// selected branch's mission, the branch that follows it, and creates, opens and deletes
// those successors at once; High Score sets for each outcome the score that splits it into
// a high-score and a low-score successor, applied with Apply.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/campaign_sheet.h"

inline constexpr int IDD_CAMPAIGN_NEXT = 159;
inline constexpr int IDC_NEXT_BRANCHES = 1304;
inline constexpr int IDC_NEXT_CREATE = 1285;
inline constexpr int IDC_NEXT_EDIT = 1286;
inline constexpr int IDC_NEXT_DELETE = 1287;

inline constexpr int IDD_CAMPAIGN_SCORE = 162;
inline constexpr int kScoreThresholdMax = 30000;
// The threshold edits and spins, for outcomes 1, 2, 4 and 8.
inline constexpr int kScoreEdits[4] = {1303, 1297, 1299, 1301};
inline constexpr int kScoreSpins[4] = {1296, 1298, 1300, 1302};

// The outcome's name: "Outstanding victory", "Success", "Not a complete success" or
// "Failure", with ", high score" or ", low score" for the two variants.
std::string CampaignOutcomeName(int32_t code);
// The entries the Next page lists for a branch: its end outcome alone for a last mission,
// else per outcome 1, 2, 4, 8 the plain code, or the high- and low-score codes when the
// branch has either of those successors (four to eight entries).
std::vector<int32_t> BuildOutcomeList(const CCampaign& campaign, uint16_t branch);

class CCampaignNextProperties : public CCampaignPage {
public:
    explicit CCampaignNextProperties(CCampaignProperties* sheet);
    const std::vector<int32_t>& Entries() const { return m_entries; }

protected:
    void LoadData() override;

private:
    std::string FormatOutcomeEntry(int32_t code) const;
    void UpdateButtons();
    int32_t SelectedCode() const;
    void OnCreate();
    void OnEdit();
    void OnDelete();

    uint16_t m_branch = 0;
    std::vector<int32_t> m_entries;
    int m_endOutcome = 0;
};

class CCampaignScoreProperties : public CCampaignPage {
public:
    explicit CCampaignScoreProperties(CCampaignProperties* sheet);
    bool OnInitDialog() override;
    int Threshold(int index) const { return m_thresholds[static_cast<size_t>(index)]; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnThresholdChange(UINT id);
    // A spin's step: 100 points a step, 1000 once the arrow is held 2 seconds, 10000 after 3.
    void OnSpinStep(Notification& n);

    uint16_t m_branch = 0;
    std::array<int, 4> m_thresholds{};
    bool m_loading = false;
    // The spin held now, since when, and its last step (steady clock, milliseconds).
    int m_heldSpin = 0;
    int64_t m_heldSince = 0, m_lastStep = 0;
};

// The points one step of a threshold spin moves after the arrow was held `heldMs`.
int ScoreSpinStep(int64_t heldMs);
