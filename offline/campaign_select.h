// The campaign selection window: the campaigns of the current theater of operations and,
// behind them, their saved states (the campaigns in progress). A row's orders show in the
// orders window; Accept resumes the saved state or starts the campaign afresh (asking the
// player's aviator name and filling the roster from the nationality name files), then
// sends the player on to the briefing room. Saved states can be erased.
//
// CEnterNameDlg, the name entry dialog, asks for one name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "offline/orders_window.h"
#include "offline/select_window.h"
#include "platform/ui/dialog.h"

class CCampaign;

struct CampaignListEntry {
    std::string campaignPath;
    std::string missionPath;  // empty when the branch names no plain file of the folder
    std::string missionName;  // the branch's mission file name as the campaign gives it
    std::string title;
    std::string text;
    int16_t variation = 0;
    int16_t savedCount = 0;
    int16_t savedId = 0;
};

// The nationality name files and, by theater, the files read for a new campaign (bit i
// selects file i, which is also the aviator group its names are stored under).
extern const char* const g_AviatorNameFiles[7];
extern const int32_t g_AviatorNationMask[8];

// The names of a name file's text: every whole line (CR LF or LF; a last line without a
// line break too), empty lines left out.
std::vector<std::string> ReadAviatorNameLines(const std::string& text);
// Adds the names of the theater's name files in the missions folder to the campaign's
// current state as aviators; a name equal to the player's own becomes a second aviator on
// the player's name index.
void ImportAviatorNames(CCampaign& campaign, int32_t theater, const std::string& playerName, int32_t playerIndex);
// The position of a branch's mission in its chain from the start branch: 1 plus the parent
// links followed until a start branch (never more links than the campaign has branches).
int32_t CampaignMissionNumber(const CCampaign& campaign, uint16_t branch);
// The heading of a campaign mission's orders: "Mission n" and a blank line.
std::string CampaignOrdersHeading(int32_t missionNumber);

// The window's logic, without a screen window.
class CampaignListModel {
public:
    // The player's name for a new campaign: true with the name when the dialog ended with OK.
    using NamePrompt = std::function<bool(std::string* name)>;

    // The theater's campaigns in list order, then their saved states.
    void Read(int32_t theater);
    void ReadCampaign(const std::string& fileName);
    // The grid's text of each row: title, text and the marker ("*" on a saved state, the
    // count of saved states on a campaign that has any).
    std::vector<std::string> RowTexts() const;
    gfx::Rgb RowColour(int32_t row) const;
    // The position of the row's mission in its chain from the start branch (1 for a
    // campaign row); 0 when the campaign does not load.
    int32_t MissionNumber(int32_t row) const;
    // The orders of the selected row: false (the failure reported) when the campaign or
    // its mission does not load.
    bool MakeOrders(std::string* missionText, std::string* ordersText) const;
    // Accept: loads the campaign as the current one, resumes the saved state or starts it
    // afresh; true when the player is to go on to the briefing room. A new campaign whose
    // first mission cannot be loaded is reported and nothing is started.
    bool Accept(const NamePrompt& prompt);
    // Erase: deletes the selected saved state from its campaign file (after the caller
    // asked); false when the row is not a saved state.
    bool EraseSelected();
    // Forgets the rows (the window closed); the selection stays.
    void ClearRows() { m_rows.clear(); }
    // The new campaign's player aviator and roster.
    void StartNewCampaign(CCampaign& campaign, int32_t group, int32_t aviatorGroup, int32_t groupRole,
                          const NamePrompt& prompt) const;

    std::vector<CampaignListEntry> m_rows;
    int32_t m_nSelection = -1;

private:
    // Saved-state rows while the campaigns are read; they follow all campaign rows.
    std::vector<CampaignListEntry> m_held;
};

extern template class CSelectWnd<CampaignListModel>;

class CCampaignSelectWnd : public CSelectWnd<CampaignListModel> {
public:
    static constexpr UINT kCmdErase = 153;

    CCampaignSelectWnd();
    void OnDeleteSave();

    void HidePopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // Erase, on a saved state's row.
    void AddRowMenuEntries(CArenaMenu& menu, bool onRow, int32_t row) override;
};

// Template 254 "Enter your name:": the edit box 1308 and OK; Esc ends it with IDCANCEL.
inline constexpr int kEnterNameEdit = 1308;
inline const DialogResource kEnterNameDialog{254, "Enter your name:", {
    {Control::Edit, kEnterNameEdit, "", 0, 0, 0, 7, 7, 112, 13},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 38, 26, 50, 14},
}, 0, 126, 47};

class CEnterNameDlg : public CDialog {
public:
    static constexpr int kMaxName = 255;
    explicit CEnterNameDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    std::string m_strName;
};
