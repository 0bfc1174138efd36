// Save Campaign: the current progress stored as a named saved state in the campaign file. A
// save under the exact name (capitals count) of an existing one replaces it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CCampaign;

// The saved states' names in the campaign's order.
std::vector<std::string> CampaignSaveNames(const CCampaign& campaign);
// Replaces the save of exactly that name (or adds one) with the current progress and writes
// the campaign file: 0, or the writer's error code (reported as "Unable to write to
// campaign"); the saved state stays in memory either way.
int SaveCampaignProgress(CCampaign& campaign, const std::string& name);

// Dialog 242 over g_pCampaign.
class CSaveCampaignDlg : public CDialog {
public:
    static constexpr int kMaxName = 60;
    explicit CSaveCampaignDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnListDoubleClick();

    std::string m_strName;
};
