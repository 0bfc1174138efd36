// The dialogs of the campaign window's Saved States menu: Add asks for the new saved
// state's name, Remove lets the maker mark saved states and deletes them on OK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CCampaign;

inline constexpr int IDD_ADD_SAVED_STATE = 163;
inline constexpr int IDC_SAVED_STATE_NAME = 1313;
inline constexpr int IDD_REMOVE_SAVED_STATE = 164;
inline constexpr int IDC_SAVED_STATE_LIST = 1315;
inline constexpr int IDC_SAVED_STATE_REMOVE = 1316;
inline constexpr int kSavedStateNameLimit = 100;

class CAddSavedStateDlg : public CDialog {
public:
    explicit CAddSavedStateDlg(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    std::string m_name;

private:
    void OnHelp();
};

class CRemoveSavedStateDlg : public CDialog {
public:
    explicit CRemoveSavedStateDlg(CWnd* parent = nullptr);
    // Set before the dialog is shown.
    CCampaign* m_pCampaign = nullptr;

    bool OnInitDialog() override;
    // Ends with IDOK only when at least one state was deleted.
    void OnOK() override;

private:
    void FillList();
    void OnSelect();
    void OnRemove();
    void OnDoubleClick();
    void OnHelp();

    std::vector<uint16_t> m_ids;
    std::vector<bool> m_marked;
    int m_selected = -1;
};
