// The Replay page of the campaign sheet: the outcomes after which the selected branch's
// mission finds no successor and is flown again, how often (the replay limit, applied with
// Apply), and the bail-out branch taken when the limit is reached (made and cleared at once).
#pragma once

#include <cstdint>
#include <string>

#include "editor/campaign_sheet.h"

inline constexpr int IDD_CAMPAIGN_REPLAY = 160;
inline constexpr int IDC_REPLAY_OUTCOMES = 1277;
inline constexpr int IDC_REPLAY_LIMIT = 1278;
inline constexpr int IDC_REPLAY_LIMIT_SPIN = 1279;
inline constexpr int IDC_REPLAY_BAILOUT = 1280;
inline constexpr int IDC_REPLAY_CREATE = 1281;
inline constexpr int IDC_REPLAY_EDIT = 1282;
inline constexpr int IDC_REPLAY_CLEAR = 1283;
inline constexpr int kReplayLimitMax = 10;

// The outcomes of a branch's mission that require a replay, worst first, one per line
// ("\r\n" between lines); empty when every outcome finds a successor or ends the campaign.
std::string BuildReplayText(const CCampaign& campaign, uint16_t branch);

class CCampaignReplayProperties : public CCampaignPage {
public:
    explicit CCampaignReplayProperties(CCampaignProperties* sheet);
    bool OnInitDialog() override;
    int GetReplayLimit() const { return m_limit; }

protected:
    void LoadData() override;
    void StoreData() override;

private:
    void OnLimitChange();
    void OnCreate();
    void OnEdit();
    void OnClear();

    uint16_t m_branch = 0;
    uint16_t m_bailout = 0;
    int m_limit = 0;
    int m_endOutcome = 0;
    bool m_loading = false;
};
