// The Briefing List (the briefings running in the player's part of the arena: join one, or
// start a new one) and the Briefing Description dialog that asks for a new briefing's title.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/grid_list.h"
#include "platform/ui/dialog.h"

class CHostMessage;

// A row's item data: the open flag above the briefing number (12 bits).
constexpr uint32_t PackBriefingItem(int32_t open, int32_t number) {
    return static_cast<uint32_t>(open != 0 ? 1 : 0) * 4096u + (static_cast<uint32_t>(number) & 0xFFFu);
}
constexpr int32_t BriefingNumberOfItem(uint32_t data) { return static_cast<int32_t>(data & 0xFFFu); }

// The most briefings a part of the arena runs: with that many no new one starts.
inline constexpr int32_t kMaxBriefings = 10;

class CBriefingListDlg : public CDialog {
public:
    static constexpr int kList = 100, kHelp = 1094, kGo = 1443, kStartNew = 1249, kRefresh = 1131, kNoBriefings = 1358;
    CBriefingListDlg();
    ~CBriefingListDlg() override;
    bool OnInitDialog() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColor(CDC* dc, CControl* ctl, UINT kind) override;
    void OnCancel() override { ShowWindow(SW_HIDE); }

    // The host's (4,0) list: count, then per briefing its number, the officer's CPID, the
    // open flag and the description. A broken list changes nothing.
    void Fill(CHostMessage& message);
    void OnJoin();
    void OnRefresh();
    void OnStartNew();
    void OnSelChange();

    CGridList& List() { return m_list; }
    // The packed briefing of a row (open flag * 4096 + number); kept beside the list, whose
    // own row words mark its row groups.
    uint32_t GetItemData(int32_t row) const;
    // After the request to join: the ready room shows its waiting notice.
    std::function<void()> m_onJoinRequested;
    // The Briefing Description dialog, run modally with the default text; false on Cancel.
    // Tests answer it; the dialog runs when it is empty.
    std::function<bool(std::string*)> m_askDescription;

private:
    void PlaceList();
    CGridList m_list;
    std::vector<uint32_t> m_items;
};

class CBriefingDescDlg : public CDialog {
public:
    static constexpr int kDescription = 1147;
    static constexpr int kMaxDescription = 60;
    CBriefingDescDlg();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    std::string m_strDescription;
};

// The default title of a new briefing: the user's squadron's name, or "None".
std::string DefaultBriefingDescription();
