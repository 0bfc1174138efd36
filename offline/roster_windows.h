// The duty roster and the group roster of a campaign briefing, as windows over the briefing
// room. The duty roster lists every aviator of the selected group's aviator group with his
// missions, victories, strikes and assignment or fate; beside it, at the right edge of the
// screen, the group roster lists the group's planes with their pilots. Aviators are posted
// by a double click, by the right-button menu or by picking one in the duty roster and
// dropping him on the group roster; a pilot is expelled by a double click or the menu; new
// aviators are added to the duty roster. The rows and the posting rules are rosters.h's.
//
// Close Roster and Esc only hide the duty roster (and its group roster with it); the
// briefing room's Duty Roster hot spot shows a hidden roster again. The group roster lists
// the planes with their pilots only: the crew-station modes are not built, as nothing
// opens them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"
#include "offline/rosters.h"

class CDutyRosterWnd;

// The group roster's list: a grid that also paints the two header lines above its rows.
class CGroupRosterGrid : public CGridBox {
public:
    CGroupRosterGrid();
    std::string m_strLine1, m_strLine2;
    RECT m_rcLine1{}, m_rcLine2{};
    // The list as painted, header lines included.
    std::unique_ptr<gfx::Canvas32> RenderWithHeader() const;
};

class CGroupRosterWnd : public CDibPopupWnd {
public:
    static constexpr gfx::Rgb kListColour = 0x434343, kSelectedColour = 0x000000;

    explicit CGroupRosterWnd(CWnd* owner);
    ~CGroupRosterWnd() override;
    int Create(CWnd* owner);

    int InitPicture() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    void Fill();
    void Place();
    void Expel();
    void Drop();
    void BuildMenu();
    bool IsOpen() const { return m_bOpen != 0; }

    CGroupRosterGrid m_list;
    CWnd* m_pOwner = nullptr;
    int32_t m_nAviatorToPlace = -1;
    int32_t m_nRowCount = 0;
    int32_t m_nSelected = -1;
    int32_t m_nGroup = -1;
    int32_t m_bOpen = 0;
    int32_t m_nBeeps = 0;  // refused actions, each with the speaker's beep

private:
    void Beep();
};

class CDutyRosterWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdShowGroup = 121, kCmdRefresh = 124, kCmdAssign = 156, kCmdExpel = 157,
                          kCmdAdd = 158, kCmdCloseRoster = 2;

    CDutyRosterWnd();
    ~CDutyRosterWnd() override;
    int Create(CWnd* parent);

    int InitPicture() override;
    void HidePopup() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Shows the room's selected group (command 121); refreshes the rows in place (124).
    void ShowSelectedGroup();
    void RefreshRows();
    void Assign();
    void Expel();
    void AddAviator();
    void BuildMenu();
    // Shows the window again after Close Roster hid it, with its group roster.
    void Reopen();

    bool IsOpen() const { return m_bOpen != 0; }
    CGroupRosterWnd* GroupRoster() { return m_pGroupRoster.get(); }
    // The aviator group listed (-1 none).
    int32_t AviatorGroup() const;

    CGridBox m_grid;
    int32_t m_nRowCount = 0;
    int32_t m_nSelected = -1;
    int32_t m_nShownGroup = -1;
    int32_t m_bOpen = 0;
    int32_t m_nBeeps = 0;
    std::unique_ptr<CGroupRosterWnd> m_pGroupRoster;
};
