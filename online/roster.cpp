/*
 * Fills a grid with players read from host replies and turns clicks on it into host requests.
 * FillFromReply has ReadRosterRows split a reply into rows; the row text is for display, while the
 * raw location number is kept beside it as row data, where the menu and the go-to command read it
 * back. Rows pile up over several replies until a bare one clears them. OnOpenMenu records the
 * clicked row in m_nClickedRow, and the menu commands that follow act on that row.
 */
#include "online/roster.h"

#include <cstdio>

#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "online/host_reader.h"
#include "online/kill_board.h"
#include "online/online_room.h"
#include "world/world_objects.h"

namespace {

// The result is cut at 255 characters. The values go through C varargs, so a string has to be
// passed as its c_str().
std::string RosterFormat(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string RosterAirfieldName(int32_t number) {
    // A null name becomes an empty text, because building a std::string from null is undefined.
    const char* name = ODT_GetAirfieldName(number);
    return name ? name : "";
}

}  // namespace

// The ranges are tested from the top and the first match wins. A number below 2000020 that no
// earlier test takes is shown raw through text 5504.
std::string RosterLocationText(int32_t l, char country) {
    if (l >= 1 && l <= 9) return RosterFormat(OnlineString(5497).c_str(), l);
    if (l >= 100 && l <= 103) return RosterFormat(OnlineString(5498).c_str(), country);
    if (IsReadyRoomNumber(l)) return RosterFormat(OnlineString(5499).c_str(), RosterAirfieldName(l % 1000).c_str());
    if (l >= 5000 && l <= 9999) return RosterFormat(OnlineString(5500).c_str(), l % 1000);
    // The last digit is split off the airfield number: 12345 gives airfield 345 / 10 = 34 and the
    // digit 5.
    if (l >= 10000 && l <= 99999)
        return RosterFormat(OnlineString(5501).c_str(), RosterAirfieldName(l % 1000 / 10).c_str(), l % 10);
    if (l >= 100001 && l <= 2000019) return OnlineString(5502);
    if (l < 2000020) return RosterFormat(OnlineString(5504).c_str(), l);
    return OnlineString(5503);
}

// For own = 2 this accepts 102, ready rooms from 2000 to 2999 and the numbers 7000 to 7999; 0 to 9
// are open to every country.
bool CanGoToLocation(int32_t l, int32_t own) {
    if (l >= 0 && l < 10) return true;
    if (l == 100 + own) return true;
    if (IsReadyRoomNumber(l) && l / 1000 == own) return true;
    return l >= own * 1000 + 5000 && l < own * 1000 + 6000;
}

std::vector<RosterRow> ReadRosterRows(CHostMessage& message) {
    std::vector<RosterRow> rows;
    HostFieldReader r(message, "CRosterWnd::FillFromReply");
    // Each entry must arrive whole: one cut short ends the reply.
    while (r.Left() > 0) {
        const char country = static_cast<char>(r.Byte());
        const std::string cpid = r.ShortString();
        const int32_t location = r.Number(3);
        const int32_t plane = r.Num2();
        const std::string handle = r.ShortString();
        // The check comes before the row is built, so a half-read entry adds nothing while the
        // rows before it are kept.
        if (!r.Done()) break;
        RosterRow row;
        row.location = location;
        row.text = handle + "\t" + cpid + "\t" + std::string(1, country) + "\t" + RosterLocationText(location, country) +
                   "\t";
        // Plane numbers in the reply start at 1, so plane 1 looks up type 0, and 0 leaves the
        // field empty. The tab before it is already in place, so the row has its five fields
        // either way.
        if (plane != 0) {
            char name[81] = {};
            LoadPlaneTypeName(plane - 1, name, sizeof name);
            row.text += name;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

CRosterWnd::CRosterWnd() { RegisterBoardStrings(); }

CRosterWnd::~CRosterWnd() {
    // The (2,16) request goes out here, in HidePopup and ahead of each refresh. The grid is
    // destroyed before the window that is its parent.
    if (IsWindow()) SendBoardRequest(2, 16);
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CRosterWnd::Create(CWnd* parent) {
    CreateBoardPopup(*this, parent);
    return 1;
}

int CRosterWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    m_grid.Create("roster__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, RECT{13, 45 + g_TextHeight, 625, 385},
                  this, 0);
    m_grid.SetTextColor(gfx::Rgb(0xBDBDAD));
    BringWindowToTop();
    m_nRowsReceived = 0;
    m_grid.SetColumnCount(5);
    m_grid.AddColumnById(0, 20, 5492, "RosterHandle");
    m_grid.AddColumnById(1, 7, 5493, "RosterCPID");
    m_grid.AddColumnById(2, 2, 5494, "RosterCountry");
    m_grid.AddColumnById(3, 15, 5495, "RosterLocation");
    m_grid.AddColumnById(4, 15, 5496, "RosterPlane");
    m_grid.SetScrollUpRect(620, 30, 630, 40);
    m_grid.SetScrollDownRect(620, 390, 630, 400);
    // A negative result means no usable saved column, and the handle column is then stored as the
    // sort column under the same key.
    if (m_grid.LoadSortColumn(kSortKey) < 0) m_grid.SetSortColumn(0, kSortKey);
    m_grid.Invalidate();
    // The two scroll spots carry the grid's own commands, which OnCommand offers to the grid
    // before its own switch.
    const BoardSpot spots[] = {{{41, 412, 84, 440}, 5754, kCmdHelp},
                               {{105, 412, 158, 440}, 5487, CGridBox::kCmdScrollUp},
                               {{182, 412, 235, 440}, 5488, CGridBox::kCmdScrollDown},
                               {{257, 412, 341, 440}, 5486, kCmdRefresh},
                               {{542, 408, 618, 439}, 5485, kCmdClose}};
    AddBoardSpots(*this, spots);
    return 1;
}

void CRosterWnd::FillFromReply(CHostMessage message) {
    if (IsRosterClear(message)) {
        m_grid.ResetContent();
        m_nRowsReceived = 0;
        return;
    }
    for (const RosterRow& row : ReadRosterRows(message)) {
        // The location is attached at the index AddRow returns, not at a running count, so it
        // belongs to the row just added wherever that stands.
        const int32_t at = m_grid.AddRow(row.text);
        m_grid.SetRowData(at, static_cast<uint32_t>(row.location));
        ++m_nRowsReceived;
    }
    m_grid.Invalidate();
}

void CRosterWnd::HidePopup() {
    SendBoardRequest(2, 16);
    CDibPopupWnd::HidePopup();
}

void CRosterWnd::OnRefresh() {
    SendBoardRequest(2, 16);
    SendBoardRequest(2, 6);
}

// The new column is set before the refresh, so the rows that arrive next meet the new order.
void CRosterWnd::OnSortBy(int32_t column) {
    m_grid.SetSortColumn(column, kSortKey);
    OnRefresh();
}

void CRosterWnd::OnOpenMenu() {
    CArenaMenu* menu = m_grid.GetPopupMenu();
    const POINT click = m_grid.GetClickPoint();
    const int32_t row = m_grid.RowFromPoint(click.x, click.y);
    const bool onRow = row >= 0 && row < m_grid.GetRowCount();
    // Stored because the menu command arrives later, as a separate message; -1 makes both row
    // commands do nothing.
    m_nClickedRow = onRow ? row : -1;
    if (!menu) return;
    const UINT sorts[] = {kCmdByHandle, kCmdByCpid, kCmdByCountry};
    const UINT labels[] = {5577, 5578, 5579};
    // The loop index is both the grid column and the place in the command list, so sorts must
    // follow the column order: handle, CPID, country.
    for (int i = 0; i < 3; ++i)
        menu->AppendStringId(MF_STRING | (m_grid.GetSortColumn() == i ? MF_CHECKED : 0), sorts[i], labels[i]);
    menu->AppendMenu(MF_SEPARATOR, 0, "");
    menu->AppendStringId(onRow ? MF_STRING : MF_GRAYED, kCmdPlayerInfo, 5558);
    if (g_scenarioState != 2) {
        const bool go = onRow && CanGoToLocation(m_grid.GetRowData(row), g_User.GetCountry());
        menu->AppendStringId(go ? MF_STRING : MF_GRAYED, kCmdGoTo, 5808);
    }
}

void CRosterWnd::OnPlayerInfo() {
    // The row is checked again because a clearing reply may have emptied the grid since the menu
    // was opened.
    if (m_nClickedRow < 0 || m_nClickedRow >= m_grid.GetRowCount()) return;
    std::string text;
    m_grid.GetRowText(m_nClickedRow, text);
    const size_t a = text.find('\t');
    if (a == std::string::npos) return;
    const size_t b = text.find('\t', a + 1);
    // Takes the second tab field: in "Ace", tab, "1234", tab the tabs stand at 3 and 8, so 8 - 3 -
    // 1 = 4 characters from position 4 are sent. With no second tab the rest of the text goes.
    SendBoardRequest(2, 9, text.substr(a + 1, b == std::string::npos ? b : b - a - 1));
}

void CRosterWnd::OnGoToLocation() {
    if (g_scenarioState == 2 || m_nClickedRow < 0 || m_nClickedRow >= m_grid.GetRowCount()) return;
    const int32_t location = m_grid.GetRowData(m_nClickedRow);
    if (location == -1) return;
    // The menu offers only the places the player may go to; the rule holds for every way in.
    if (!CanGoToLocation(location, g_User.GetCountry())) return;
    if (CRoom* room = CurrentOnlineRoom()) room->RequestRoom(location);
}

bool CRosterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (m_grid.OnPageCommand(LOWORD(wParam))) return true;
    switch (LOWORD(wParam)) {
        case CGridBox::kCmdBuildMenu:
            OnOpenMenu();
            return true;
        case kCmdRefresh:
            OnRefresh();
            return true;
        case kCmdByHandle:
        case kCmdByCpid:
        case kCmdByCountry:
            // The three sort commands are consecutive, 181 to 183, so the difference is the
            // column, 0 to 2.
            OnSortBy(static_cast<int32_t>(LOWORD(wParam) - kCmdByHandle));
            return true;
        case kCmdPlayerInfo:
            OnPlayerInfo();
            return true;
        case kCmdGoTo:
            OnGoToLocation();
            return true;
        case kCmdHelp:
        case kCmdHelpKey:
            WinHelp(0x200A9);
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}
