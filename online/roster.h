// The roster: a picture popup listing every player online in the arena with his handle,
// CPID, country, location and plane, asked for from the clubs, the headquarters and the
// ready room. The player sorts it, pages it, refreshes it, asks for a listed player's
// information and goes to his location when the rules let him. The rows of a reply are read
// by ReadRosterRows and the go-to rule is CanGoToLocation, plain functions the tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "net/host_message.h"

struct RosterRow {
    std::string text;  // handle, CPID, country, location, plane, tab-separated
    int32_t location = 0;
};

// The location text of host location L; the airfield name comes from the loaded world.
std::string RosterLocationText(int32_t location, char country);
// Whether the player of country ownCountry may go to location L from the roster: a club,
// his own headquarters, a ready room or a radio room of his own country.
bool CanGoToLocation(int32_t location, int32_t ownCountry);
// The entries of one roster reply from the read position; an entry cut short ends it.
std::vector<RosterRow> ReadRosterRows(CHostMessage& message);
// Whether a reply (its whole text, id included) only clears the roster.
inline bool IsRosterClear(const CHostMessage& message) { return message.GetTextLength() == 4; }

class CRosterWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdPlayerInfo = 21, kCmdGoTo = 121, kCmdRefresh = 124, kCmdByHandle = 181,
                          kCmdByCpid = 182, kCmdByCountry = 183, kCmdHelp = 57670, kCmdHelpKey = 1094,
                          kCmdClose = 2;
    static constexpr const char* kSortKey = "RosterSort";

    CRosterWnd();
    ~CRosterWnd() override;
    int Create(CWnd* parent);
    int InitPicture() override;
    void HidePopup() override;
    void EndPopup() override { HidePopup(); }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // One roster reply (2,6), the read position after the id.
    void FillFromReply(CHostMessage message);
    void OnRefresh();
    void OnSortBy(int32_t column);
    void OnOpenMenu();
    void OnPlayerInfo();
    void OnGoToLocation();

    int32_t RowsReceived() const { return m_nRowsReceived; }
    int32_t ClickedRow() const { return m_nClickedRow; }
    void SetClickedRow(int32_t row) { m_nClickedRow = row; }

    CGridBox m_grid;

private:
    int32_t m_nClickedRow = -1;
    int32_t m_nRowsReceived = 0;
};
