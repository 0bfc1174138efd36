/*
 * Keeps the rows of the player list and turns mouse, key and menu input into selections, groups
 * and host messages. The row ids and the selection flags are two parallel vectors, and a map leads
 * from an id to its item, so an insert or delete has to touch all of them together. AddItem places
 * a row by CompareItem, Sort uses the same comparison, and DrawRow reads the result through
 * Render. A press, its moves and its release share three flags that separate a click from a drag.
 * Right-button commands act on the item remembered when the menu was opened, and what the list
 * does not know goes on through PassListCommand.
 */
#include "online/player_list.h"

#include "online/briefing_room.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "core/error_reporter.h"
#include "core/user.h"
#include "frontend/grid_box.h"
#include "frontend/dlg_dib.h"
#include "frontend/grid_columns.h"
#include "frontend/hot_spots.h"
#include "frontend/online_link.h"
#include "frontend/room.h"
#include "net/host_message.h"
#include "online/online_room.h"
#include "platform/ui/input.h"

CPlayerList* g_pPlayerList = nullptr;

namespace {

void Log(const char* what) { g_ErrorReporter.WriteLog(std::string(what) + "\r\n"); }

// The high bit of GetKeyState marks a key that is down, which makes the returned SHORT negative.
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

CPlayerList::CPlayerList() {
    BindMessage(WM_PAINT, &CPlayerList::OnPaint);
    BindMessage(WM_LBUTTONDOWN, &CPlayerList::OnLButtonDown);
    BindMessage(WM_LBUTTONUP, &CPlayerList::OnLButtonUp);
    BindMessage(WM_MOUSEMOVE, &CPlayerList::OnMouseMove);
    BindMessage(WM_RBUTTONDOWN, &CPlayerList::OnRButtonDown);
    BindMessage(WM_MOUSEWHEEL, &CPlayerList::OnMouseWheel);
    BindMessage(WM_SETCURSOR, &CPlayerList::OnSetCursor);
    // The five key messages share one handler. The lambda captures msg by value, because the loop
    // variable is gone by the time a key arrives.
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnKey(msg, w, l); });
}

CPlayerList::~CPlayerList() {
    // Each global is cleared just when it still points at this list, so destroying an old list
    // cannot unhook a newer one that has taken its place.
    if (g_pPlayerRows == this) g_pPlayerRows = nullptr;
    if (g_pPlayerList == this) g_pPlayerList = nullptr;
}

bool CPlayerList::Create(const RECT& rect, CWnd* parent, UINT) {
    // The globals are published after the window exists. A failed creation leaves both as they
    // were, so other code does not find a list without a window.
    const bool ok = CreateWnd(parent, "", rect, true);
    if (ok) {
        g_pPlayerRows = this;
        g_pPlayerList = this;
    }
    return ok;
}

CPlayerItem* CPlayerList::LookupItem(int16_t id) const {
    const auto it = m_idMap.find(id);
    return it == m_idMap.end() ? nullptr : it->second;
}

// The result 1 means that first belongs below second. AddItem and Sort test for exactly 1 and
// treat 0 and -1 alike, so a new sort mode has to return 1 for "greater" and not just some
// positive number. A failed lookup gives 0, which leaves the order alone.
int CPlayerList::CompareItem(int16_t first, int16_t second) const {
    // An id not in the map is the row being inserted: the last added item.
    const CPlayerItem* a = FindPlayer(first) ? LookupItem(first) : m_pLastAdded;
    const CPlayerItem* b = FindPlayer(second) ? LookupItem(second) : m_pLastAdded;
    if (!a || !b) {
        Log("CPlayerList::CompareItem lookup error");
        return 0;
    }
    switch (m_nSortMode) {
        case 1: return GridCompareNoCase(a->GetCPID(), b->GetCPID());
        case 2: return GridCompareNoCase(a->GetLabel(), b->GetLabel());
        // Country codes compare as signed bytes, and the result is 1 or 0. That is enough for the
        // callers, which ask for nothing but strictly greater.
        case 3: return static_cast<signed char>(a->GetCountry()) > static_cast<signed char>(b->GetCountry()) ? 1 : 0;
        default: return GridCompareNoCase(a->GetHandle(), b->GetHandle());
    }
}

void CPlayerList::AddItem(CPlayerItem* item) {
    if (!item) {
        Log("CPlayerList::AddItem - bad arg");
        return;
    }
    item->m_selected = 0;
    // This has to be set before the search below, since CompareItem falls back to m_pLastAdded for
    // an id that the map does not hold yet.
    m_pLastAdded = item;
    // The sorted list places the new row after every row that does not compare greater;
    // while it is placed its id is not in the map yet, so it compares as the last added.
    constexpr int16_t kInserting = INT16_MIN;
    // Starts as "append", which also covers an empty list. With handles Adam and Carl present, Bob
    // is not below Adam, but Carl compares greater at row 1, so Bob goes in at index 1.
    size_t at = m_rows.size();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] != item->GetId() && CompareItem(m_rows[i], FindPlayer(item->GetId()) ? item->GetId() : kInserting) == 1) {
            at = i;
            break;
        }
    }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), item->GetId());
    // The flag goes in at the same index as the id. Otherwise the selection of the rows below
    // would shift by one against their players.
    m_sel.insert(m_sel.begin() + static_cast<std::ptrdiff_t>(at), 0);
    m_idMap[item->GetId()] = item;
    // A member of the selected group comes in selected.
    if (g_pGroupList) g_pGroupList->CheckPlayer(static_cast<int32_t>(at), item->GetCPID());
    // In a scenario's briefing the user's own entry places him in the group of the field.
    if (CBriefingRoom* briefing = CurrentBriefingRoom()) briefing->AddUserToFieldGroup(item->GetCPID());
    if (IsWindow()) Invalidate(false);
}

// The row must be in range, as nothing is checked here. The id is copied first because the erase
// removes it from m_rows, and the map is cleaned up last, when it is known whether another row
// still carries the same id.
void CPlayerList::DeleteRow(int32_t row) {
    const int16_t id = m_rows[static_cast<size_t>(row)];
    m_rows.erase(m_rows.begin() + row);
    m_sel.erase(m_sel.begin() + row);
    // The id leaves the map with its last row.
    if (std::find(m_rows.begin(), m_rows.end(), id) == m_rows.end()) m_idMap.erase(id);
}

int32_t CPlayerList::VisibleRows() const {
    RECT client{};
    if (IsWindow()) GetClientRect(&client);
    // Counts whole rows: a client height of 360 with 35-pixel rows gives 10. Without a window the
    // height is 0 and the result is raised to 1, so callers always scroll by a real page.
    return std::max<int32_t>(1, (client.bottom - client.top) / m_nRowHeight);
}

void CPlayerList::RemovePlayer(int16_t id) {
    const auto it = std::find(m_rows.begin(), m_rows.end(), id);
    if (it == m_rows.end()) return;
    // The group is told before DeleteRow runs, because the CPID comes from the item and the map
    // entry that leads to it may disappear with the row.
    if (CBriefingRoom* briefing = CurrentBriefingRoom()) {
        if (const auto item = m_idMap.find(id); item != m_idMap.end() && item->second)
            briefing->RemoveUserFromGroup(item->second->GetCPID());
    }
    DeleteRow(static_cast<int32_t>(it - m_rows.begin()));
    // The rows below move up; the list never shows empty rows below its last one while
    // rows above the top are hidden.
    if (m_nTopIndex > 0) {
        const int32_t visible = VisibleRows();
        // With 12 rows, 10 visible and top index 2, removing one leaves 11. That is less than 2 +
        // 10, so the top moves to 1 and the window stays filled. A list shorter than the window
        // goes back to 0.
        if (RowCount() < m_nTopIndex + visible) m_nTopIndex = std::max(0, RowCount() - visible);
    }
    if (IsWindow()) Invalidate(false);
}

void CPlayerList::RedrawPlayer(int16_t id) {
    if (IsWindow() && std::find(m_rows.begin(), m_rows.end(), id) != m_rows.end()) Invalidate(false);
}

void CPlayerList::ResetContent() {
    const int16_t own = static_cast<int16_t>(g_User.GetPlayerNumber());
    // Runs from the last row to the first, so a deletion moves just the rows already visited and
    // no index is skipped.
    for (int32_t row = RowCount() - 1; row >= 0; --row)
        if (m_rows[static_cast<size_t>(row)] != own) DeleteRow(row);
    m_nTopIndex = 0;
    SetSel(-1, false);
}

void CPlayerList::RemoveAllRows() {
    m_rows.clear();
    m_sel.clear();
    m_idMap.clear();
    // Both pointers refer to items the list does not own, so they are dropped together with the
    // rows instead of outliving them.
    m_pContextItem = nullptr;
    m_pLastAdded = nullptr;
    m_nTopIndex = 0;
    if (IsWindow()) Invalidate(false);
}

void CPlayerList::SetSel(int32_t row, bool on) {
    if (row == -1) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (CPlayerItem* item = LookupItem(m_rows[i])) item->m_selected = 0;
            m_sel[i] = on ? 1 : 0;
        }
    } else if (row >= 0 && row < RowCount()) {
        // The item carries its own copy of the flag because m_sel goes by position. Sort reads the
        // copy back to let the selection follow the player to his new row.
        if (CPlayerItem* item = LookupItem(m_rows[static_cast<size_t>(row)])) item->m_selected = on ? 1 : 0;
        m_sel[static_cast<size_t>(row)] = on ? 1 : 0;
    }
    if (IsWindow()) Invalidate(false);
}

bool CPlayerList::GetSel(int32_t row) const {
    // Any row outside the list counts as not selected. DrawRow relies on this when it asks for the
    // neighbours of the first and last rows.
    return row >= 0 && row < RowCount() && m_sel[static_cast<size_t>(row)] != 0;
}

std::vector<int16_t> CPlayerList::SelectedIds() const {
    std::vector<int16_t> ids;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_sel[i]) ids.push_back(m_rows[i]);
    return ids;
}

bool CPlayerList::AllGroupSelected() const { return !g_pGroupList || g_pGroupList->GetCurSel() == 0; }

void CPlayerList::SetTopIndex(int32_t top) {
    // The last row may become the top one, so the list can scroll until a single row is left. On
    // an empty list the inner max turns -1 into 0, which keeps the clamp bounds in order.
    m_nTopIndex = std::clamp(top, 0, std::max(0, RowCount() - 1));
    if (IsWindow()) Invalidate(false);
}

void CPlayerList::Sort() {
    // Sorting works on a copy after every id has been looked up. If one lookup fails, the function
    // returns with rows and selection untouched.
    std::vector<int16_t> ids = m_rows;
    for (const int16_t id : ids)
        if (!LookupItem(id)) {
            Log("CPlayerList::Sort lookup all failed");
            return;
        }
    // Only strictly greater pairs swap, so equal keys keep their order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < ids.size(); ++i) {
            if (CompareItem(ids[i], ids[i + 1]) == 1) {
                std::swap(ids[i], ids[i + 1]);
                swapped = true;
            }
        }
    }
    m_rows = ids;
    // The flags still describe the old positions at this point, so they are rebuilt from the items
    // in the new order.
    for (size_t i = 0; i < m_rows.size(); ++i) m_sel[i] = LookupItem(m_rows[i])->m_selected ? 1 : 0;
    if (IsWindow()) Invalidate(false);
}

void CPlayerList::SetSortMode(int32_t mode) {
    if (mode == m_nSortMode) return;
    m_nSortMode = mode;
    Sort();
}

int32_t CPlayerList::ItemFromPoint(POINT pt) const {
    // A negative y must be refused before the division, which rounds towards zero: -20 / 35 is 0
    // and would hit the top row. Such points do occur while the mouse is captured during a drag.
    if (pt.y < 0) return -1;
    // With 35-pixel rows and top index 3, y = 80 falls in the third visible row, 80 / 35 = 2, and
    // therefore in row 5.
    const int32_t row = pt.y / m_nRowHeight + m_nTopIndex;
    return row < RowCount() ? row : -1;
}

void CPlayerList::GroupHelper(int kind) {
    CHostMessage msg;
    // One message collects a part for each selected row, made of the id (2, kind) and the CPID. It
    // is sent once at the end, and not at all when nothing was added.
    msg.Begin(0);
    bool any = false;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_sel[i]) continue;
        const CPlayerItem* item = LookupItem(m_rows[i]);
        if (!item) continue;
        msg.PutMessageId(CHostMsgId(2, static_cast<int16_t>(kind))).PutShortString(item->GetCPID());
        any = true;
    }
    if (any) SendHostMessage(msg);
}

int32_t CPlayerList::CreateGroup() {
    std::vector<int32_t> rows;
    for (int32_t r = 0; r < RowCount(); ++r)
        if (GetSel(r)) rows.push_back(r);
    return g_pGroupList ? g_pGroupList->CreateGroup(rows) : -1;
}

// ---- drawing ----

int PlayerRowIconColumn(int32_t roomNumber, const std::string& roomTitle) {
    // The room number is tested before the title, so a ready room keeps column 0 whatever it is
    // called. The title has to match exactly.
    if (IsReadyRoomNumber(roomNumber)) return 0;
    if (roomTitle == "Briefing Room") return 1;
    return -1;
}

void CPlayerList::DrawRow(gfx::Canvas32& c, int32_t row, int32_t top) const {
    const CPlayerItem* item = LookupItem(m_rows[static_cast<size_t>(row)]);
    if (!item) {
        Log("CPlayerList::DrawSingleItem lookup failed");
        return;
    }
    const bool selected = GetSel(row);
    const int32_t right = c.Width(), bottom = top + m_nRowHeight;
    c.Fill(gfx::Rect{0, top, right, bottom}, selected ? kBackSelected : kBack);
    const gfx::TextMetrics tm = gfx::GetTextMetrics(m_font);
    const gfx::Rgb ink = selected ? 0xFFFFFF : 0x000000;
    // The status picture: the crew's in the ready rooms, the briefing status in the briefing room.
    const CDlgDib* icon = nullptr;
    if (const CRoom* room = CurrentOnlineRoom()) {
        const int column = PlayerRowIconColumn(room->GetRoomNumber(), room->GetTitle());
        if (column >= 0) icon = item->GetIcon(column);
    }
    // An icon taller than one text line reaches up beside the handle, so the handle's box ends
    // where the icon begins. A 32-pixel-wide icon gives an indent of 33. A lower icon stays beside
    // the second line and costs the handle just a 1-pixel margin.
    const int32_t indent = icon && icon->GetHeight() > tm.height ? icon->GetWidth() + 1 : 1;
    c.Text(m_font, item->GetHandle(), gfx::Rect{1, top + 1, right - indent, bottom - 1}, ink,
           gfx::kTextLeft | gfx::kTextSingleLine);
    c.Text(m_font, item->GetCPID(), gfx::Rect{1, top + 1 + tm.height, right - 1, bottom - 1}, ink,
           gfx::kTextLeft | gfx::kTextSingleLine);
    const char country = item->GetCountry();
    if (country) {
        const std::string letter(1, country);
        // The letter is measured so that it ends at right - 34, just left of the widest icon,
        // which starts at right - 33. The column therefore stays put whether or not a row has an
        // icon.
        const int32_t w = gfx::MeasureText(m_font, letter).width;
        c.Text(m_font, letter, gfx::Rect{right - 34 - w, top + 1 + tm.height, right - 34, bottom - 1}, ink,
               gfx::kTextLeft | gfx::kTextSingleLine);
    }
    if (icon) {
        // Right-aligned in a box of at most 32 x 32 pixels ending at the row's 33rd pixel row.
        const int32_t w = std::min<int32_t>(32, icon->GetWidth()), h = std::min<int32_t>(32, icon->GetHeight());
        const int32_t x0 = right - 1 - w, y0 = top + 33 - h;
        // Scales by picking the nearest source pixel. An icon 64 wide is drawn 32 wide, so x = 1
        // reads source column 2. Smaller icons keep their size, and a width or height of 0 skips
        // the loops and with them the division.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                c.Fill(gfx::Rect{x0 + x, y0 + y, x0 + x + 1, y0 + y + 1},
                       icon->GetPixelColour(x * icon->GetWidth() / w, y * icon->GetHeight() / h));
    }
    if (row + 1 < RowCount()) c.Line(5, bottom - 3, right - 6, bottom - 3, 0x000000);
    if (selected) {
        // Consecutive selected rows form one sunken frame.
        if (!GetSel(row - 1)) c.Line(0, top, right - 1, top, 0x000000);
        if (!GetSel(row + 1)) c.Line(0, bottom - 1, right - 1, bottom - 1, 0xFFFFFF);
        c.Line(0, top, 0, bottom - 1, 0x000000);
        c.Line(right - 1, top, right - 1, bottom - 1, 0xFFFFFF);
    }
}

std::unique_ptr<gfx::Canvas32> CPlayerList::Render() const {
    RECT client{};
    GetClientRect(&client);
    // The canvas is at least 1 x 1, so a collapsed window still gives a valid picture.
    auto canvas = std::make_unique<gfx::Canvas32>(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
    canvas->Fill(gfx::Rect{0, 0, canvas->Width(), canvas->Height()}, kBack);
    int32_t y = 0;
    // Stops at the first row that starts below the canvas, so a row cut off by the lower edge is
    // still drawn in part.
    for (int32_t row = m_nTopIndex; row < RowCount() && y < canvas->Height(); ++row, y += m_nRowHeight)
        DrawRow(*canvas, row, y);
    return canvas;
}

LRESULT CPlayerList::OnPaint(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}

// ---- mouse, keys, menu ----

LRESULT CPlayerList::OnLButtonDown(WPARAM, LPARAM l) {
    // Both flags belong to one press. They are cleared here so that a release or move lost after
    // an earlier press cannot influence this one.
    m_bClickHandled = false;
    m_bPressRecorded = false;
    const int32_t row = ItemFromPoint(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    if (row < 0 || GetSel(row)) return 0;  // a selected row is left to the button-up
    if (!CtrlDown()) {
        SetSel(-1, false);
        // A plain click picks a single player by hand, so the group list is left with no current
        // group.
        if (g_pGroupList) g_pGroupList->SetCurSel(-1);
        SetSel(row, true);
    } else {
        // Ctrl adds the player to the selection and to the selected group.
        SetSel(row, true);
        if (g_pGroupList) g_pGroupList->AddPlayer(m_rows[static_cast<size_t>(row)]);
    }
    // Tells OnLButtonUp that this press has already changed the selection. Without it, the release
    // of a Ctrl click would find the row selected and take it straight out again.
    m_bClickHandled = true;
    return 0;
}

LRESULT CPlayerList::OnMouseMove(WPARAM w, LPARAM l) {
    if (!(w & MK_LBUTTON) || m_bDragging || SelectedIds().empty()) return 0;
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    if (!m_bPressRecorded) {
        m_bPressRecorded = true;
        m_ptPress = pt;
        return 0;
    }
    // The distance is the sum of both axes: 6 across and 5 down make 11 and start the drag, 5 and
    // 5 do not. The capture is needed because the release normally happens over another window,
    // the group list.
    if (std::abs(pt.x - m_ptPress.x) + std::abs(pt.y - m_ptPress.y) > 10) {
        m_bDragging = true;
        SetCapture();
        SetCursor(LoadStandardCursor(IDC_CROSS));
    }
    return 0;
}

LRESULT CPlayerList::OnLButtonUp(WPARAM, LPARAM l) {
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    m_bPressRecorded = false;
    if (m_bDragging) {
        // The drop: on the group list the selected rows become a group.
        m_bDragging = false;
        m_bClickHandled = false;
        ReleaseCapture();
        SetCursor(LoadStandardCursor(IDC_ARROW));
        if (g_pGroupList && g_pGroupList->IsWindow() && g_scenarioState == 0) {
            RECT target{};
            g_pGroupList->GetWindowRect(&target);
            // GetWindowRect answers in screen coordinates, so the point has to be converted before
            // the two are compared.
            ClientToScreen(&pt);
            if (pt.x >= target.left && pt.x < target.right && pt.y >= target.top && pt.y < target.bottom) CreateGroup();
        }
        return 0;
    }
    const int32_t row = ItemFromPoint(pt);
    // What passes here is a release on a row that was already selected when pressed. Waiting for
    // the release lets the user press on a multiple selection and drag it as a whole, while a mere
    // click reduces it below.
    if (m_bClickHandled || row < 0 || !GetSel(row)) {
        m_bClickHandled = false;
        return 0;
    }
    if (CtrlDown()) {
        // Ctrl takes the player out of the selection and out of the selected group.
        SetSel(row, false);
        if (g_pGroupList) g_pGroupList->RemovePlayer(m_rows[static_cast<size_t>(row)]);
    } else {
        SetSel(-1, false);
        SetSel(row, true);
        if (g_pGroupList) g_pGroupList->SetCurSel(-1);
    }
    return 0;
}

LRESULT CPlayerList::OnMouseWheel(WPARAM w, LPARAM) {
    // HIWORD is unsigned, so the cast restores the sign of the wheel movement. Just the sign
    // counts: each message scrolls one row, and SetTopIndex keeps the result in range.
    const int delta = static_cast<int16_t>(HIWORD(w));
    SetTopIndex(m_nTopIndex + (delta > 0 ? -1 : 1));
    return 0;
}

LRESULT CPlayerList::OnKey(UINT msg, WPARAM w, LPARAM l) {
    if (g_pOnlineRoom) g_pOnlineRoom->OnKey(*this, msg, w, l);
    return 0;
}

LRESULT CPlayerList::OnSetCursor(WPARAM, LPARAM) {
    if (m_bDragging) {
        SetCursor(LoadStandardCursor(IDC_CROSS));
        // A nonzero result ends the handling of WM_SETCURSOR, so the window's default cursor does
        // not replace the cross during the drag.
        return 1;
    }
    if (g_pOnlineRoom && !g_bShowAllLabels && !g_User.GetTooltipsAlways()) g_pOnlineRoom->HideHotSpotTips();
    return 0;
}

void CPlayerList::BuildMenu(CArenaMenu& menu) {
    const bool onRow = m_pContextItem != nullptr;
    const bool briefing = g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Briefing Room";
    // Duel and invite need a target other than the user himself, and they are greyed in the
    // briefing room.
    const bool other = onRow && m_pContextItem->GetId() != static_cast<int16_t>(g_User.GetPlayerNumber()) && !briefing;
    menu.AppendStringId(onRow ? MF_STRING : MF_GRAYED, kCmdInfo, 5571);
    menu.AppendStringId(onRow ? MF_STRING : MF_GRAYED, kCmdScore, 5572);
    menu.AppendStringId(other ? MF_STRING : MF_GRAYED, kCmdDuel, 5573);
    // Squadrons come with the group list's squadron group; until then every player may invite.
    menu.AppendStringId(other ? MF_STRING : MF_GRAYED, kCmdInvite, 5580);
    if (g_pOnlineRoom) g_pOnlineRoom->BuildPopupMenu(this, &menu);
    menu.AppendMenu(MF_SEPARATOR);
    const bool anySelected = !SelectedIds().empty() && !briefing;
    CMenu groups;
    groups.CreatePopupMenu();
    groups.AppendMenu(g_scenarioState == 0 ? MF_STRING : MF_GRAYED, kCmdCreateGroup, OnlineString(5574));
    groups.AppendMenu(MF_STRING, kCmdGroupInfo, OnlineString(5571));
    groups.AppendMenu(MF_STRING, kCmdGroupScore, OnlineString(5572));
    menu.AppendMenu(MF_POPUP | (anySelected ? 0 : MF_GRAYED), groups, OnlineString(5575));
    menu.AppendMenu(MF_SEPARATOR);
    CMenu sort;
    sort.CreatePopupMenu();
    sort.AppendMenu(MF_STRING | (m_nSortMode == 0 ? MF_CHECKED : 0), kCmdSortHandle, OnlineString(5577));
    sort.AppendMenu(MF_STRING | (m_nSortMode == 1 ? MF_CHECKED : 0), kCmdSortId, OnlineString(5578));
    sort.AppendMenu(MF_STRING | (m_nSortMode == 3 ? MF_CHECKED : 0), kCmdSortCountry, OnlineString(5579));
    menu.AppendMenu(MF_POPUP, sort, OnlineString(5576));
}

LRESULT CPlayerList::OnRButtonDown(WPARAM, LPARAM l) {
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    const int32_t row = ItemFromPoint(pt);
    // Set before BuildMenu, which greys its entries by it, and kept afterwards for OnCommand. A
    // click below the last row stores null. The selection itself is not changed by the right
    // button.
    m_pContextItem = row >= 0 ? LookupItem(m_rows[static_cast<size_t>(row)]) : nullptr;
    CArenaMenu menu;
    menu.CreatePopupMenu();
    BuildMenu(menu);
    // The conversion waits until the row has been found, since ItemFromPoint takes client
    // coordinates and the menu takes screen coordinates.
    ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    return 0;
}

bool CPlayerList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (CWnd::OnCommand(wParam, lParam)) return true;
    // Sends one message about the player the menu was opened on, whichever rows are selected. With
    // no such player it does nothing.
    const auto sendCpid = [&](int16_t cls, int16_t kind) {
        if (!m_pContextItem) return;
        CHostMessage msg;
        msg.Begin(0).PutMessageId(CHostMsgId(cls, kind)).PutShortString(m_pContextItem->GetCPID());
        SendHostMessage(msg);
    };
    switch (id) {
        case kCmdInfo: sendCpid(2, 9); return true;
        case kCmdScore: sendCpid(2, 8); return true;
        case kCmdInvite: sendCpid(7, 0); return true;
        case kCmdDuel:
            if (m_pContextItem)
                if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine("/duel " + m_pContextItem->GetCPID());
            return true;
        case kCmdSortHandle: case kCmdSortId: case kCmdSortLabel: case kCmdSortCountry:
            // The sort commands are numbered in the order of CompareItem's cases, so the
            // difference is the mode: 27 - 24 = 3 sorts by country. Renumbering one side requires
            // the other to follow.
            SetSortMode(static_cast<int32_t>(id - kCmdSortHandle));
            return true;
        case kCmdGroupInfo: GroupHelper(9); return true;
        case kCmdGroupScore: GroupHelper(8); return true;
        case kCmdCreateGroup: CreateGroup(); return true;
        case kCmdJoinCrew: case kCmdInviteToCrew:
            if (CRoom* room = CurrentOnlineRoom(); room && m_pContextItem) {
                if (id == kCmdJoinCrew) room->OnJoinCrew(m_pContextItem->GetCPID());
                else room->OnInviteToCrew(m_pContextItem->GetCPID());
            }
            return true;
        default: break;
    }
    return PassListCommand(id);
}

bool PassListCommand(UINT id) {
    // The room is asked first and may use the command up. False comes back when it declines and
    // there is no conference view to take over.
    if (g_pOnlineRoom && g_pOnlineRoom->OnCmdMsg(id)) return true;
    if (!g_pConferenceView) return false;
    if (id == static_cast<UINT>(ID_HELP)) g_pConferenceView->SendCommand(id);
    else g_pConferenceView->PostCommand(id);
    return true;
}
