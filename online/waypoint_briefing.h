// The waypoint briefing ("MISSION ORDERS"): a picture popup of the briefing room that
// shows, one waypoint at a time, what the player's group has to do at each waypoint of the
// briefing mission and when it is due there. Next and Previous Waypoint step through the
// group's plan (the briefing map follows), Back and More page through a long text, Accept
// closes it.
//
// The text of a waypoint is made by WaypointBriefingText, a plain function the tests drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/dib_popup.h"
#include "frontend/grid_box.h"

class CMission;

// The first lines of a waypoint's text: its index, the hours and minutes to it of a time in
// seconds ("%d:%02d"), and the action.
std::string WaypointLine(int index, int32_t seconds, const std::string& action);
// The text of one waypoint of a group's first plan: "Waypoint n [h:mm]:", the action and
// the comment, lines ended by "\r\n". Empty when the group or waypoint does not exist.
std::string WaypointBriefingText(const CMission& mission, int group, int waypoint);
// The text cut at its line ends and wrapped at blanks to `width` characters.
std::vector<std::string> WaypointBriefingLines(const std::string& text, int32_t width);

class CScenarioBriefingView : public CGridBox {
public:
    CScenarioBriefingView();
    // Rebuilds the rows when the current waypoint differs from the one they were made for.
    void Update(const CMission* mission, int group, int waypoint);
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    // A right click: the front end's own menu, with no items of the orders' own.
    LRESULT OnContextMenu(WPARAM, LPARAM);
    std::vector<std::string> m_lines;
    int32_t m_nBuiltFor = -1;
};

class CWaypointBriefingWnd : public CDibPopupWnd {
public:
    static constexpr UINT kCmdNext = 179, kCmdPrevious = 180, kCmdPageUp = 151, kCmdPageDown = 152,
                          kCmdHelp = 150, kCmdHelpKey = 1094, kCmdAccept = 1;

    CWaypointBriefingWnd();
    ~CWaypointBriefingWnd() override;
    int Create(CWnd* parent);
    int InitPicture() override;
    void EndPopup() override;
    void HidePopup() override;
    bool DestroyWindow() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The system keys (Alt shows every label) reach the current room first, then this window.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The briefing room's edit flag (kept for the room; the window draws the same).
    void SetEditable(bool editable) { m_bEditable = editable ? 1 : 0; }
    bool Editable() const { return m_bEditable != 0; }
    bool Created() const { return m_bCreated != 0; }
    // The text redrawn for the mission's current group and waypoint.
    void Refresh();
    // Next (+1) or previous (-1) waypoint of the current group's plan, wrapping.
    void StepWaypoint(int delta);
    CScenarioBriefingView& View() { return m_view; }

private:
    CScenarioBriefingView m_view;
    int32_t m_bCreated = 0;
    int32_t m_bEditable = 0;
};

// The briefing room's "Read Briefing": the window made once, given the edit flag, created
// when it has none, shown, refreshed and brought to the top.
CWaypointBriefingWnd& OpenWaypointBriefing(bool editable);
// The window object while the briefing room keeps one (null before the first Read Briefing).
CWaypointBriefingWnd* WaypointBriefingWindow();
// The briefing room's Leave: the window destroyed.
void CloseWaypointBriefing();
