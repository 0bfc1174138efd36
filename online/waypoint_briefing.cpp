/*
 * Turns one waypoint of a group's first plan into text, wraps that text into rows and shows them
 * in a popup with hot spots for its commands. The window does not hold the group and waypoint on
 * show: they are shownGroup and shownWaypoint in the mission core, which StepWaypoint writes and
 * Refresh reads back. OnCommand offers a command to the text view for paging first, then steps,
 * closes or opens help. One window object is kept between openings, and its window can be
 * destroyed and created again until CloseWaypointBriefing frees it.
 */
#include "online/waypoint_briefing.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "core/system.h"
#include "frontend/offline_front.h"
#include "frontend/online_link.h"
#include "frontend/pref_dialogs.h"
#include "frontend/room.h"
#include "missions/mission.h"
#include "online/kill_board.h"
#include "online/online_room.h"
#include "online/scenario_debrief.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"

namespace {

const platform::StringResource kWaypointStrings[] = {
    {5545, "MISSION ORDERS"},
    {5762, "Accept\r\nThis Mission"},
    {5785, "Next Waypoint"},
    {5786, "Previous Waypoint"},
};

// The text functions and the window's constructor all call this, so the strings are there
// whichever runs first; call_once keeps later calls from registering them again.
void RegisterWaypointStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The waypoint line, the actions and their words are the mission texts.
        RegisterMissionStrings();
        RegisterBoardStrings();
        platform::RegisterDefaultStrings(kWaypointStrings);
    });
}

// The string resource is itself the format. An argument it has no place for is ignored, so b may
// be left out, and a result over 1023 characters is cut.
std::string Fill(UINT id, const std::string& a, const std::string& b = {}) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, OnlineString(id).c_str(), a.c_str(), b.c_str());
    return buffer;
}

std::unique_ptr<CWaypointBriefingWnd> g_pWaypointBriefing;

// Checks the number against both groupCount and the vector, as either may be the smaller. Null
// stands for a bad group number and for a group without plans alike.
const GroupPlan* FirstPlan(const MissionCore& core, int group) {
    if (group < 0 || group >= core.groupCount || static_cast<size_t>(group) >= core.groups.size()) return nullptr;
    const MissionGroupInfo& info = core.groups[static_cast<size_t>(group)];
    return info.plans.empty() ? nullptr : &info.plans[0];
}

// The smaller of the stated count and the entries present, so an index from 0 up to it can be used
// on the vector: a count of 5 with 3 entries gives 3.
int32_t WaypointCount(const GroupPlan& plan) {
    return std::min<int32_t>(plan.waypointCount, static_cast<int32_t>(plan.waypoints.size()));
}

}  // namespace

std::string WaypointLine(int index, int32_t seconds, const std::string& action) {
    RegisterWaypointStrings();
    // A time already past shows as 0:00. Odd seconds are dropped: 3725 gives 1 hour and 2 minutes.
    const int32_t s = std::max(0, seconds);
    char line[1200];
    std::snprintf(line, sizeof line, OnlineString(20308).c_str(), index, s / 3600, (s / 60) % 60, action.c_str());
    return line;
}

std::string WaypointBriefingText(const CMission& mission, int group, int waypoint) {
    RegisterWaypointStrings();
    const MissionCore& core = *mission.GetCore();
    const GroupPlan* plan = FirstPlan(core, group);
    // Must come before the indexing below; the window passes the core's numbers on unchecked.
    if (!plan || waypoint < 0 || waypoint >= WaypointCount(*plan)) return {};
    const MissionWaypoint& w = plan->waypoints[static_cast<size_t>(waypoint)];
    const int escort = AssociatedGroupOf(core, group);
    // Without an associated group the name stays empty, and the orders that mention it print a
    // blank there.
    const std::string escortName = escort >= 0 ? mission.GetGroupName(escort) : std::string();
    std::string action;
    switch (w.action) {
        case 0: action = OnlineString(20408); break;
        case 1:
        case 2: {
            // A mode outside 0 to 2 gives no string number, and the kind is then printed as empty
            // text.
            const UINT kind = w.mode == 0 ? 20021 : w.mode == 1 ? 20022 : w.mode == 2 ? 20020 : 0;
            // Just the argument 1 picks the second target; other values fall back to the first.
            const int target = w.arg == 1 ? 1 : 0;
            std::string name = mission.GetTargetName(group, 0, target);
            // A target without a name gets a general word, a different one for the first and the
            // second target.
            if (name.empty()) name = OnlineString(target == 0 ? 20030 : 20031);
            action = Fill(20409, kind ? OnlineString(kind) : std::string(), name);
            break;
        }
        case 3: action = Fill(20410, escortName); break;
        case 4: action = Fill(20413, escortName, OnlineString(w.mode == 0 ? 20041 : 20040)); break;
        case 5: action = OnlineString(20415); break;
        case 6: action = OnlineString(20416); break;
        case 7: action = OnlineString(20417); break;
        case 8: action = OnlineString(20411); break;
        case 9: action = OnlineString(20412); break;
        default: action = "Unknown Action"; break;
    }
    std::string text = WaypointLine(waypoint, mission.GetWaypointTime(group, 0, waypoint), action);
    const std::string comment = mission.GetWaypointComment(group, 0, waypoint);
    if (!comment.empty()) text += "   " + comment;
    return text;
}

std::vector<std::string> WaypointBriefingLines(const std::string& text, int32_t width) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty line inside the text is kept as a row, but a line end at the very end adds
        // none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
        if (end < text.size() || !line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return WrapAtBlanks(lines, width);
}

// ---------------------------------------------------------------- the view

CScenarioBriefingView::CScenarioBriefingView() { BindMessage(WM_RBUTTONDOWN, &CScenarioBriefingView::OnContextMenu); }

LRESULT CScenarioBriefingView::OnContextMenu(WPARAM, LPARAM l) {
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    CArenaMenu menu;
    menu.CreatePopupMenu();
    ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    return 0;
}

void CScenarioBriefingView::Update(const CMission* mission, int group, int waypoint) {
    // An empty result does not count as built, so a later call for the same waypoint tries again.
    if (waypoint == m_nBuiltFor && !m_lines.empty()) return;
    const int32_t cw = g_CharWidth > 0 ? g_CharWidth : 8;
    // Keeps the rows within the column that InitPicture adds, which is 430 / cw - 2 characters
    // wide. With characters 8 pixels wide both terms give 51.
    const int32_t width = std::min((420 - cw) / cw, 430 / cw - 2);
    m_lines = mission ? WaypointBriefingLines(WaypointBriefingText(*mission, group, waypoint), width)
                      : std::vector<std::string>{};
    m_nBuiltFor = waypoint;
    ResetContent();
    for (const std::string& line : m_lines) AddRow(line);
    // The rows can be built before the view has a window, and then there is nothing to redraw.
    if (IsWindow()) Invalidate();
}

// ---------------------------------------------------------------- the window

CWaypointBriefingWnd::CWaypointBriefingWnd() { RegisterWaypointStrings(); }

CWaypointBriefingWnd::~CWaypointBriefingWnd() = default;

int CWaypointBriefingWnd::Create(CWnd* parent) {
    if (!CreateCentredPopup(*this, 440, 200, parent)) return 0;
    const int32_t th = g_TextHeight > 0 ? g_TextHeight : 16;
    // The top strip, one text line and 10 pixels high, is where the popup can be dragged.
    m_rcDragArea = RECT{0, 0, 440, th + 10};
    m_bCreated = 1;
    return 1;
}

int CWaypointBriefingWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    const int32_t th = g_TextHeight > 0 ? g_TextHeight : 16, cw = g_CharWidth > 0 ? g_CharWidth : 8;
    // With text 8 wide and 16 high the second rectangle runs from 18, 42 to 422, 134 and so ends
    // above the hot spots, which begin at 160.
    m_view.Create("wptbrief.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 440, 200},
                  RECT{cw + 10, 2 * th + 10, 430 - cw, 150 - th}, this, 0);
    m_view.SetTextColor(gfx::Rgb(0xBDBDAD));
    m_view.SetTextPageLook(true);
    m_view.SetColumnCount(1);
    m_view.AddColumn(0, 430 / cw - 2, OnlineString(5545), "WaypointBriefing");
    const BoardSpot spots[] = {{{45, 160, 110, 180}, 5785, kCmdNext},
                               {{135, 160, 200, 180}, 5786, kCmdPrevious},
                               {{360, 160, 405, 180}, 5762, kCmdAccept}};
    AddBoardSpots(*this, spots);
    Refresh();
    return 1;
}

void CWaypointBriefingWnd::Refresh() {
    if (!g_pMission) {
        // Waypoint -1 differs from the number of any rows built before, so the old text is
        // cleared.
        m_view.Update(nullptr, 0, -1);
        return;
    }
    const MissionCore& core = *g_pMission->GetCore();
    m_view.Update(g_pMission, core.shownGroup, core.shownWaypoint);
}

void CWaypointBriefingWnd::StepWaypoint(int delta) {
    if (!g_pMission) return;
    MissionCore& core = *g_pMission->GetCore();
    const GroupPlan* plan = FirstPlan(core, core.shownGroup);
    const int32_t count = plan ? WaypointCount(*plan) : 0;
    if (count <= 0) return;
    int32_t next = core.shownWaypoint + delta;
    // Wraps at both ends: with 4 waypoints, next from 3 gives 0 and previous from 0 gives 3.
    if (next >= count) next = 0;
    if (next < 0) next = count - 1;
    // Stored before Refresh, which takes the number from the core.
    core.shownWaypoint = next;
    FollowWaypointOnMap();
    Refresh();
}

void CWaypointBriefingWnd::EndPopup() { DestroyWindow(); }
void CWaypointBriefingWnd::HidePopup() { DestroyWindow(); }

bool CWaypointBriefingWnd::DestroyWindow() {
    m_bCreated = 0;
    // The view goes first, while its parent window still exists.
    if (m_view.IsWindow()) m_view.DestroyWindow();
    return CDibPopupWnd::DestroyWindow();
}

bool CWaypointBriefingWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // The paging commands have no case below; the view reports whether it took the command.
    if (m_view.OnPageCommand(id)) return true;
    switch (id) {
        case kCmdNext: StepWaypoint(1); return true;
        case kCmdPrevious: StepWaypoint(-1); return true;
        case kCmdHelp:
        case kCmdHelpKey:
            if (CWinApp* app = AfxGetApp()) app->WinHelp(131210);
            return true;
        case kCmdAccept: DestroyWindow(); return true;
        default: return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}

LRESULT CWaypointBriefingWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if ((msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) && g_pOnlineRoom) {
        // Comparing the flag before and after tells whether the room acted on the key; if it did
        // not change, the message takes the normal way.
        const int32_t before = g_bShowAllLabels;
        g_pOnlineRoom->OnKey(*this, msg, wParam, lParam);
        // The room took the Alt key: this window's labels follow it.
        if (g_bShowAllLabels != before) {
            UpdateHotSpotTips();
            return 0;
        }
    }
    return CDibPopupWnd::WindowProc(msg, wParam, lParam);
}

CWaypointBriefingWnd* WaypointBriefingWindow() { return g_pWaypointBriefing.get(); }

CWaypointBriefingWnd& OpenWaypointBriefing(bool editable) {
    if (!WaypointBriefingWindow()) g_pWaypointBriefing = std::make_unique<CWaypointBriefingWnd>();
    CWaypointBriefingWnd& wnd = *g_pWaypointBriefing;
    wnd.SetEditable(editable);
    // After Accept the object is still there but has no window, so this test is separate from the
    // one for the object.
    if (!wnd.IsWindow()) wnd.Create(static_cast<CWnd*>(g_System.GetView()));
    wnd.ShowWindow(SW_SHOW);
    wnd.Refresh();
    wnd.BringWindowToTop();
    return wnd;
}

void CloseWaypointBriefing() {
    if (g_pWaypointBriefing && g_pWaypointBriefing->IsWindow()) g_pWaypointBriefing->DestroyWindow();
    g_pWaypointBriefing.reset();
}
