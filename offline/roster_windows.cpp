/*
 * Two popup windows for manning a mission's flights: a list of the aviators of one nationality,
 * and beside it the posts of the selected mission group. The duty roster owns the group roster,
 * creates its window again whenever the selected group changes, and hands it an aviator through
 * m_nAviatorToPlace before sending kCmdAssign; the group roster answers an expulsion with
 * kCmdRefresh. The posts live in the global campaign, crew roster and mission objects, and both
 * windows build their rows from these after each change. Dragging goes through the briefing room,
 * which holds the picked aviator between the click on one window and the release on the other.
 */
#include "offline/roster_windows.h"

#include <algorithm>
#include <mutex>

#include "core/system.h"
#include "offline/briefing_room.h"
#include "frontend/grid_columns.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

namespace {

// Text 6033 needs its %s: the group roster's InitPicture puts the group code there.
const platform::StringResource kRosterWindowStrings[] = {
    {5485, "Close Roster"},
    {5766, "Add an Aviator"},
    {5767, "Aviator"},
    {5768, "Missions"},
    {5769, "Victories"},
    {5770, "Strikes"},
    {5771, "Assignment"},
    {5772, "Assign to Group"},
    {5773, "Expel from Group"},
    {5774, "Add New Aviator"},
    {6033, "Group %s"},
};

// Both Create functions call this, and the once flag keeps the second call from registering the
// table again.
void RegisterRosterWindowStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kRosterWindowStrings); });
}

constexpr DWORD kRosterWindowHelp = 0x20000 + 251;
// The duty roster's help hot spot sends the first command; the second is handled by both windows
// and opens the same help page.
constexpr UINT kRosterHelp = 150, kRosterHelpKey = 1094;

// Falls back to 16 pixels while no text height is set, so the layouts that are built from it never
// collapse to zero height.
int32_t RosterWndLineHeight() { return g_TextHeight > 0 ? g_TextHeight : 16; }

// Null when the current room is not a briefing room, or when there is none, so callers test the
// result before using it.
COfflineBriefingRoom* RosterWndRoom() { return dynamic_cast<COfflineBriefingRoom*>(g_pOfflineRoom); }

// The room's selected mission group (-1 without a briefed mission).
int32_t RosterWndSelectedGroup() { return g_pMissionCore ? g_pMissionCore->shownGroup : -1; }

// Role 2 is the one the callers look for: a group that fills its own posts and refuses manual
// changes. Without a mission, or for a group number out of range, the answer is 0, which counts as
// an ordinary group.
int32_t RosterWndGroupRole(int32_t m) {
    if (!g_pMissionCore || m < 0 || size_t(m) >= g_pMissionCore->groups.size()) return 0;
    return g_pMissionCore->groups[size_t(m)].playerRole;
}

// Must hold before the campaign, crew roster and mission pointers are dereferenced for a roster
// action.
bool RosterWndReady() { return g_pCampaign && g_pCrewRoster && g_pMission && g_pMissionCore; }

// The row of a grid under its stored click point, -1 when none.
int32_t RosterWndRowAtClick(const CGridBox& grid) {
    const POINT click = grid.GetClickPoint();
    return grid.RowFromPoint(click.x, click.y);
}

// The three arrays run in parallel and must each hold at least n entries. AddHotSpot returns the
// index of the new spot, which is used at once to reach its tip.
void RosterWndAddSpots(CDibPopupWnd& wnd, const RECT* rects, const UINT* texts, const UINT* commands, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        auto* region = new CPolyRegion;
        region->SetRect(rects[i]);
        wnd.m_HotSpots[size_t(wnd.AddHotSpot(region, texts[i], commands[i]))].tip->Scale(1.0, 1.0);
    }
}

}  // namespace

// ---- The group roster ----

CGroupRosterGrid::CGroupRosterGrid() {
    // Replaces the grid's painting so that the two heading lines land on the same canvas as the
    // rows and appear with them in one step.
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        PaintGridCanvas(*this, *RenderWithHeader());
        return 0;
    });
}

// Draws the rows first and the headings over them. It changes nothing in the grid, so it can be
// called without a paint message.
std::unique_ptr<gfx::Canvas32> CGroupRosterGrid::RenderWithHeader() const {
    std::unique_ptr<gfx::Canvas32> c = Render();
    const gfx::Font font = gfx::Font::Points("Arial", 9);
    const gfx::Rgb colour = CGroupRosterWnd::kListColour;
    c->Text(font, m_strLine1, gfx::Rect{m_rcLine1.left, m_rcLine1.top, m_rcLine1.right, m_rcLine1.bottom}, colour,
            gfx::kTextLeft | gfx::kTextVCentre | gfx::kTextSingleLine);
    c->Text(font, m_strLine2, gfx::Rect{m_rcLine2.left, m_rcLine2.top, m_rcLine2.right, m_rcLine2.bottom}, colour,
            gfx::kTextLeft | gfx::kTextVCentre | gfx::kTextSingleLine);
    return c;
}

CGroupRosterWnd::CGroupRosterWnd(CWnd* owner) : m_pOwner(owner) {
    // Resets the open state and drops the hot spots, because the same object gets a new window
    // when the selected group changes and InitPicture then adds its spots afresh.
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bOpen = 0;
        m_visible = false;
        m_HotSpots.clear();
        return 0;
    });
    BindMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        DestroyWindow();
        return 0;
    });
}

// The list goes before the window that holds it. Either may already be gone or never have been
// created, hence the checks.
CGroupRosterWnd::~CGroupRosterWnd() {
    if (m_list.IsWindow()) m_list.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CGroupRosterWnd::Create(CWnd* owner) {
    RegisterRosterWindowStrings();
    m_pOwner = owner;
    int32_t w = 1024, h = 768;
    g_System.GetScreenSize(&w, &h);
    DibPopupParams p;
    // Placed on the view beside its owner, at the view's right edge: the view may be narrower
    // than the screen, and a window at the screen's edge would then lie off the view.
    p.parent = owner && owner->GetParent() ? owner->GetParent() : nullptr;
    // Without a parent the system's view gives the width. On a 1024 pixel screen with a view 800
    // wide, w becomes 800 and the window spans 680 to 800; a client width of 0 leaves the screen
    // width in force.
    if (CWnd* view = p.parent ? p.parent : static_cast<CWnd*>(g_System.GetView())) {
        RECT client{};
        view->GetClientRect(&client);
        if (client.right > 0) w = std::min<int32_t>(w, client.right);
    }
    p.left = w - 120;
    p.top = 0;
    p.right = w;
    p.bottom = 270;
    p.style = WS_VISIBLE;
    CDibPopupWnd::Create(p);
    // The drag strip ends just above the first heading line, which starts at 35.
    m_rcDragArea = RECT{0, 0, 120, 34};
    m_bOpen = 1;
    return 1;
}

int CGroupRosterWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    // The group is fixed here and Fill only reuses it, so showing another group takes a new
    // window, not a refresh.
    m_nGroup = RosterWndSelectedGroup();
    m_nSelected = -1;
    m_nRowCount = 0;
    const int32_t t = RosterWndLineHeight();
    // The rows start one line below the two headings. With a line height of 16 the headings take
    // 35 to 51 and 51 to 67, and the rows run from 83 to 240.
    m_list.Create("grpros__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 120, 270}, RECT{10, 3 * t + 35, 110, 240}, this, 0);
    m_list.SetTextColor(kListColour);
    m_list.SetColumnCount(2);
    m_list.AddColumn(0, 5, "", "GroupRosterCPID");
    m_list.AddColumn(1, 20, "", "GroupRosterHandle");
    m_list.m_rcLine1 = RECT{10, 35, 110, t + 35};
    m_list.m_rcLine2 = RECT{10, t + 35, 110, 2 * t + 35};
    if (g_pMission && m_nGroup >= 0) {
        std::string line = ::LoadString(6033);
        // A text without the placeholder is shown as it stands.
        if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, g_pMission->GetGroupCode(m_nGroup));
        m_list.m_strLine1 = line;
        // The plane type as the crew roster holds it.
        if (g_pCrewRoster) m_list.m_strLine2 = CMission::GetPlaneTypeName(g_pCrewRoster->GetPlaneType(m_nGroup));
    }
    m_list.SetScrollUpRect(15, 245, 35, 265);
    m_list.SetScrollDownRect(85, 245, 105, 265);
    // The clickable areas are larger than the arrows set above: the down arrow covers 85 to 105,
    // its hot spot 70 to 120. Rectangles, texts and commands must keep the same order, scroll down
    // first.
    const RECT rects[] = {{70, 240, 120, 268}, {0, 240, 50, 268}};
    const UINT texts[] = {5488, 5487}, commands[] = {CGridBox::kCmdScrollDown, CGridBox::kCmdScrollUp};
    RosterWndAddSpots(*this, rects, texts, commands, 2);
    BringWindowToTop();
    Fill();
    return 1;
}

void CGroupRosterWnd::Beep() {
    ++m_nBeeps;
    MessageBeep();
}

// Rebuilds the list only when the number of rows has changed or the list disagrees with the stored
// count; otherwise it overwrites the texts in place. With no group or no campaign data the rows
// are empty and the list is cleared.
void CGroupRosterWnd::Fill() {
    std::vector<std::string> rows;
    if (RosterWndReady() && m_nGroup >= 0) rows = GroupRosterRows(*g_pCampaign, *g_pCrewRoster, *g_pMission, m_nGroup);
    if (int32_t(rows.size()) != m_nRowCount || m_list.GetRowCount() != m_nRowCount) {
        m_list.ResetContent();
        for (const std::string& r : rows) m_list.AddRow(r);
    } else {
        for (size_t i = 0; i < rows.size(); ++i) m_list.SetRowText(int32_t(i), rows[i]);
    }
    m_nRowCount = int32_t(rows.size());
    // A selection beyond the last row is dropped: with four rows the valid ones are 0 to 3, so a 4
    // becomes -1 and no row gets the selected colour.
    if (m_nSelected >= m_nRowCount) m_nSelected = -1;
    for (int32_t i = 0; i < m_nRowCount; ++i) m_list.SetRowColor(i, i == m_nSelected ? kSelectedColour : kListColour);
    if (m_list.IsWindow()) m_list.Invalidate();
}

// Relies on m_nAviatorToPlace, which the duty roster sets just before it asks for this. The chosen
// row goes along even when it is -1, and the list is refilled after a refusal too.
void CGroupRosterWnd::Place() {
    if (!RosterWndReady() || m_nGroup < 0) return;
    if (AssignAviatorToGroup(*g_pCampaign, *g_pCrewRoster, *g_pMission, m_nGroup, m_nAviatorToPlace, m_nSelected) ==
        RosterAct::Beep)
        Beep();
    Fill();
}

void CGroupRosterWnd::Expel() {
    if (RosterWndReady() && m_nSelected >= 0) {
        const RosterAct act = ExpelPilot(*g_pCampaign, *g_pCrewRoster, *g_pMission, m_nGroup, m_nSelected);
        if (act == RosterAct::Beep) {
            Beep();
        } else if (act == RosterAct::Done) {
            // The post is now empty, so the selection goes. The owner is told at once because its
            // assignment column and row colours come from the same campaign data.
            m_nSelected = -1;
            if (m_pOwner) m_pOwner->SendMessage(WM_COMMAND, CDutyRosterWnd::kCmdRefresh, 0);
        }
    }
    Fill();
}

void CGroupRosterWnd::Drop() {
    // A release outside the rows keeps the earlier selection, so the aviator can still go to the
    // post chosen before.
    if (const int32_t row = RosterWndRowAtClick(m_list); row >= 0) m_nSelected = row;
    COfflineBriefingRoom* room = RosterWndRoom();
    if (!room || !room->IsPicking()) {
        Fill();
        return;
    }
    if (m_nSelected < 0) {
        // No post was ever chosen, so the pick is called off.
        room->EndAviatorDragBack();
    } else if (RosterWndGroupRole(m_nGroup) == 2) {
        Beep();  // the group fills its posts itself; the pick goes on
    } else {
        // The duty roster places the picked aviator through command 156 here; a group
        // whose posts are all taken beeps there.
        room->EndAviatorDrop();
    }
    Fill();
}

void CGroupRosterWnd::BuildMenu() {
    CArenaMenu* menu = m_list.GetPopupMenu();
    if (!menu) return;
    const int32_t row = RosterWndRowAtClick(m_list);
    // The clicked row becomes the selection, so that the menu command, which arrives later, expels
    // the aviator the menu was opened on.
    if (row >= 0) m_nSelected = row;
    // Only a row that holds somebody can be expelled from; over an empty post or outside the rows
    // the entry is shown greyed.
    const bool held = row >= 0 && g_pCrewRoster && g_pCrewRoster->GetCrewMember(m_nGroup, row, 0) >= 0;
    menu->AppendStringId(held ? MF_STRING : MF_GRAYED, CDutyRosterWnd::kCmdExpel, 5773);
    Fill();
}

bool CGroupRosterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case CDutyRosterWnd::kCmdShowGroup:
        case CDutyRosterWnd::kCmdRefresh:
            Fill();
            return true;
        case CGridBox::kCmdSelChange:
            m_nSelected = m_list.GetCurSel();
            Fill();
            return true;
        case CGridBox::kCmdSelAgain: {
            m_nSelected = m_list.GetCurSel();
            // Double-clicking the player's own post, or a post of a group that fills its
            // posts itself, is refused.
            const int32_t a = g_pCrewRoster ? g_pCrewRoster->GetCrewMember(m_nGroup, m_nSelected, 0) : -1;
            // An empty post yields -1 and so beeps as well.
            if (a >= 0 && g_pCampaign && g_pCampaign->GetAviatorStatus(a) < kAviatorInPlayerFlight &&
                RosterWndGroupRole(m_nGroup) != 2)
                Expel();
            else
                Beep();
            return true;
        }
        case CDutyRosterWnd::kCmdAssign:
            Place();
            return true;
        case CDutyRosterWnd::kCmdExpel:
            Expel();
            return true;
        case CGridBox::kCmdRelease:
            Drop();
            return true;
        case CGridBox::kCmdBuildMenu:
            BuildMenu();
            return true;
        case CGridBox::kCmdScrollUp:
        case CGridBox::kCmdScrollDown:
            // The scroll hot spots belong to this window but the rows to the child list, so the
            // command is passed down.
            m_list.SendMessage(WM_COMMAND, LOWORD(wParam), 0);
            return true;
        case kRosterHelpKey:
            WinHelp(kRosterWindowHelp);
            return true;
        case CDutyRosterWnd::kCmdCloseRoster:
            // Closing only hides the window; its contents and selection stay for the next showing.
            HidePopup();
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}

// ---- The duty roster ----

CDutyRosterWnd::CDutyRosterWnd() {
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bOpen = 0;
        m_visible = false;
        m_HotSpots.clear();
        // The group roster keeps a plain pointer to this window as its owner, so it is destroyed
        // and released along with it.
        if (m_pGroupRoster && m_pGroupRoster->IsWindow()) m_pGroupRoster->DestroyWindow();
        m_pGroupRoster.reset();
        return 0;
    });
    BindMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        DestroyWindow();
        return 0;
    });
}

CDutyRosterWnd::~CDutyRosterWnd() {
    // The group roster goes first, while the owner it points to still exists.
    if (m_pGroupRoster && m_pGroupRoster->IsWindow()) m_pGroupRoster->DestroyWindow();
    m_pGroupRoster.reset();
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CDutyRosterWnd::Create(CWnd* parent) {
    RegisterRosterWindowStrings();
    // Only the object is made here. Its window follows in ShowSelectedGroup, once a group is
    // selected.
    m_pGroupRoster = std::make_unique<CGroupRosterWnd>(this);
    DibPopupParams p;
    p.left = 0;
    p.top = 0;
    p.right = 520;
    p.bottom = 480;
    p.style = WS_VISIBLE;
    p.parent = parent;
    m_nSelected = -1;
    m_bOpen = 1;
    CDibPopupWnd::Create(p);
    m_rcDragArea = RECT{0, 0, 520, 39};
    return 1;
}

int CDutyRosterWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    const int32_t t = RosterWndLineHeight();
    m_grid.Create("dutyros_.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 520, 480}, RECT{12, 40 + t, 505, 390}, this, 0);
    m_grid.SetTextColor(kRosterColourPosted);
    BringWindowToTop();
    m_grid.SetColumnCount(5);
    m_grid.AddColumnById(0, 20, 5767, "DutyRosterHandle");
    m_grid.AddColumnById(1, 10, 5768, "DutyRosterMissions");
    m_grid.AddColumnById(2, 10, 5769, "DutyRosterVictories");
    m_grid.AddColumnById(3, 10, 5770, "DutyRosterStrikes");
    m_grid.AddColumnById(4, 10, 5771, "DutyRosterCPID");
    m_grid.SetScrollUpRect(500, 25, 510, 35);
    m_grid.SetScrollDownRect(500, 395, 510, 405);
    // In order: help, scroll up, scroll down, close and add. The texts and commands below must
    // follow the same order.
    const RECT rects[] = {{15, 410, 80, 436}, {86, 410, 155, 436}, {157, 410, 233, 436}, {417, 406, 494, 437},
                          {126, 450, 144, 458}};
    const UINT texts[] = {5754, 5487, 5488, 5485, 5766};
    const UINT commands[] = {kRosterHelp, CGridBox::kCmdScrollUp, CGridBox::kCmdScrollDown, kCmdCloseRoster, kCmdAdd};
    RosterWndAddSpots(*this, rects, texts, commands, 5);
    // Makes any selected group count as new, so the group roster window is created. Without a
    // selected group both values are -1 and no window appears.
    m_nShownGroup = -1;
    ShowSelectedGroup();
    return 1;
}

// Gives the nationality of the selected mission group, which numbers the block of aviators on
// show. The aviator in a row is this value times kAviatorsPerBlock plus the row, so row 5 of block
// 2 is 2 * kAviatorsPerBlock + 5. The result is -1 without a valid group, and callers must test
// for it before doing that sum.
int32_t CDutyRosterWnd::AviatorGroup() const {
    const int32_t m = RosterWndSelectedGroup();
    if (!g_pMissionCore || m < 0 || size_t(m) >= g_pMissionCore->groups.size()) return -1;
    return g_pMissionCore->groups[size_t(m)].nationality;
}

// Rebuilds all rows, then replaces the group roster window if the selection has moved to another
// group. With the same group the second window is left alone, so it keeps its place and selected
// post.
void CDutyRosterWnd::ShowSelectedGroup() {
    m_grid.ResetContent();
    m_nRowCount = 0;
    if (g_pCampaign) {
        for (const DutyRosterRow& r : DutyRosterRows(*g_pCampaign, AviatorGroup(), m_nSelected)) {
            m_grid.SetRowColor(m_grid.AddRow(r.text), r.colour);
            ++m_nRowCount;
        }
    }
    if (m_grid.IsWindow()) m_grid.Invalidate();
    const int32_t selected = RosterWndSelectedGroup();
    if (selected != m_nShownGroup && m_pGroupRoster) {
        if (m_pGroupRoster->IsWindow()) m_pGroupRoster->DestroyWindow();
        m_nShownGroup = selected;
        m_pGroupRoster->Create(this);
    }
}

void CDutyRosterWnd::RefreshRows() {
    if (!g_pCampaign) return;
    const std::vector<DutyRosterRow> rows = DutyRosterRows(*g_pCampaign, AviatorGroup(), m_nSelected);
    // Rows can be overwritten in place only while their number is unchanged; otherwise the full
    // rebuild takes over.
    if (int32_t(rows.size()) != m_grid.GetRowCount()) {
        ShowSelectedGroup();
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        m_grid.SetRowText(int32_t(i), rows[i].text);
        m_grid.SetRowColor(int32_t(i), rows[i].colour);
    }
    if (m_grid.IsWindow()) m_grid.Invalidate();
}

void CDutyRosterWnd::Assign() {
    COfflineBriefingRoom* room = RosterWndRoom();
    // A picked aviator takes precedence over the selected row. The remainder turns the
    // campaign-wide number back into a row: 2 * kAviatorsPerBlock + 5 gives 5, and the block is
    // added again below.
    if (room && room->IsPicking()) m_nSelected = room->GetPickedAviator() % kAviatorsPerBlock;
    const int32_t g = AviatorGroup();
    if (m_nSelected >= 0 && g >= 0 && m_pGroupRoster) {
        // Must be set before the command is sent, because Place reads it while the message is
        // being handled.
        m_pGroupRoster->m_nAviatorToPlace = g * kAviatorsPerBlock + m_nSelected;
        if (m_pGroupRoster->IsWindow()) m_pGroupRoster->SendMessage(WM_COMMAND, kCmdAssign, 0);
        else m_pGroupRoster->Place();
    }
    // Cleared whether or not the aviator was placed, so a later command cannot act on the same one
    // by accident; the refresh then shows the rows without a selection.
    m_nSelected = -1;
    RefreshRows();
}

void CDutyRosterWnd::Expel() {
    COfflineBriefingRoom* room = RosterWndRoom();
    if (room && room->IsPicking()) m_nSelected = room->GetPickedAviator() % kAviatorsPerBlock;
    const int32_t g = AviatorGroup();
    if (m_nSelected >= 0 && g >= 0 && RosterWndReady()) {
        // The crew roster may hold this aviator in a group other than the one on show, so the call
        // passes the campaign-wide number and no group.
        if (ExpelAviator(*g_pCampaign, *g_pCrewRoster, *g_pMission, g * kAviatorsPerBlock + m_nSelected) ==
            RosterAct::Beep) {
            ++m_nBeeps;
            MessageBeep();
        }
    }
    // Sent even after a refusal; the group roster then simply fills its rows again.
    if (m_pGroupRoster && m_pGroupRoster->IsWindow()) m_pGroupRoster->SendMessage(WM_COMMAND, kCmdRefresh, 0);
    m_nSelected = -1;
    RefreshRows();
}

void CDutyRosterWnd::AddAviator() {
    const int32_t g = AviatorGroup();
    if (!g_pCampaign || g < 0) return;
    CAviatorNameDlg dlg;
    // Cancelling or leaving the name empty changes nothing.
    if (dlg.DoModal() != IDOK || dlg.m_strName.empty()) return;
    std::string refusal;
    // A refusal comes back as text and is shown to the player. The list is rebuilt in either case,
    // since a new aviator changes the number of rows.
    AddRosterAviator(*g_pCampaign, g, dlg.m_strName, &refusal);
    if (!refusal.empty()) AfxMessageBox(refusal, MB_OK);
    ShowSelectedGroup();
}

void CDutyRosterWnd::BuildMenu() {
    CArenaMenu* menu = m_grid.GetPopupMenu();
    if (!menu) return;
    const int32_t row = RosterWndRowAtClick(m_grid);
    if (row >= 0) {
        m_nSelected = row;
        RefreshRows();
    }
    const int32_t g = AviatorGroup();
    if (m_nSelected >= 0 && g_pCampaign && g >= 0) {
        // One entry serves both directions: an aviator with a post can be expelled, one without
        // can be assigned. It is greyed when the click missed the rows and only an earlier
        // selection remains.
        const bool posted = g_pCampaign->GetAviatorGroup(g * kAviatorsPerBlock + m_nSelected) >= 0;
        menu->AppendStringId(row >= 0 ? MF_STRING : MF_GRAYED, posted ? kCmdExpel : kCmdAssign, posted ? 5773 : 5772);
    }
    menu->AppendStringId(MF_STRING, kCmdAdd, 5774);
}

void CDutyRosterWnd::HidePopup() {
    // The group roster is placed on this window's parent, not inside this window, so it has to be
    // hidden separately.
    if (m_pGroupRoster && m_pGroupRoster->IsWindow()) m_pGroupRoster->ShowWindow(SW_HIDE);
    CDibPopupWnd::HidePopup();
}

// Does nothing once the window is destroyed. The rows are rebuilt before the group roster is
// shown, because the selected group may have changed while both were hidden, and that step
// replaces the second window.
void CDutyRosterWnd::Reopen() {
    if (!IsWindow()) return;
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    ShowSelectedGroup();
    if (m_pGroupRoster && m_pGroupRoster->IsWindow()) {
        m_pGroupRoster->ShowWindow(SW_SHOW);
        m_pGroupRoster->Fill();
        m_pGroupRoster->BringWindowToTop();
    }
}

bool CDutyRosterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int32_t g = AviatorGroup();
    switch (LOWORD(wParam)) {
        case kCmdShowGroup:
            ShowSelectedGroup();
            return true;
        case kCmdRefresh:
            RefreshRows();
            return true;
        case CGridBox::kCmdSelChange: {
            // The selection is stored and drawn before the drag starts. A drop on the group roster
            // ends the pick there; a release over this window ends it in the kCmdRelease case
            // below.
            m_nSelected = m_grid.GetCurSel();
            RefreshRows();
            // An aviator without a post is picked up, to be dropped on the group roster.
            if (COfflineBriefingRoom* room = RosterWndRoom(); room && g_pCampaign && g >= 0 && m_nSelected >= 0 &&
                                                               g_pCampaign->GetAviatorGroup(g * kAviatorsPerBlock + m_nSelected) < 0)
                room->BeginAviatorDrag(g * kAviatorsPerBlock + m_nSelected);
            return true;
        }
        case CGridBox::kCmdSelAgain:
            m_nSelected = m_grid.GetCurSel();
            // A second click on the same row switches the aviator's state: one with a post is
            // expelled, one without is assigned to the selected group.
            if (g_pCampaign && g >= 0 && m_nSelected >= 0 &&
                g_pCampaign->GetAviatorGroup(g * kAviatorsPerBlock + m_nSelected) >= 0)
                Expel();
            else
                Assign();
            return true;
        case kCmdAssign:
            Assign();
            return true;
        case kCmdExpel:
            Expel();
            return true;
        case kCmdAdd:
            AddAviator();
            return true;
        case CGridBox::kCmdRelease:
            // Letting go over the duty roster itself places nobody, so the pick is taken back.
            if (COfflineBriefingRoom* room = RosterWndRoom(); room && room->IsPicking()) room->EndAviatorDragBack();
            return true;
        case CGridBox::kCmdBuildMenu:
            BuildMenu();
            return true;
        case kRosterHelp:
        case kRosterHelpKey:
            WinHelp(kRosterWindowHelp);
            return true;
        case CGridBox::kCmdScrollUp:
        case CGridBox::kCmdScrollDown:
            // As in the group roster, the child grid holds the rows and does the scrolling.
            m_grid.SendMessage(WM_COMMAND, LOWORD(wParam), 0);
            return true;
        case kCmdCloseRoster:
            HidePopup();
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}
