/*
 * Puts the selection model on screen and turns the player's clicks into model calls. A host
 * message goes to the model first, and the grid list is then refilled or extended from the model's
 * rows. A page change follows a fixed order: the model switches page, BuildList makes a new grid
 * with that page's columns, and a fill method adds the rows. Choosing an arena sends the request
 * through the model and destroys the window, which also empties the model. m_bWindowExists holds
 * back drawing for host messages that come while there is no window.
 */
#include "online/arena_select_dlg.h"

#include <algorithm>
#include <cstdio>

#include "core/system.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell.h"
#include "online/arena_room.h"
#include "online/online_room.h"
#include "core/data_file.h"
#include "platform/base/lz32.h"

namespace {

const DialogResource kArenaSelectDialog{178, "Select . . .", {
    {Control::Static, CArenaSelectDlg::kPlayersOnline, "There are currently 0 players online.", Style::Centre, 0, 0,
     8, 6, 304, 10},
    {Control::Button, IDOK, "&Go to Theater", Style::DefaultButton, 0, 0, 8, 208, 70, 14},
    {Control::Button, IDCANCEL, "&Return to Main Airfield", 0, 0, 0, 84, 208, 96, 14},
    {Control::Button, CArenaSelectDlg::kFindUser, "&Find User", 0, 0, 0, 186, 208, 60, 14},
    {Control::Button, CArenaSelectDlg::kHelp, "&Help", 0, 0, 0, 252, 208, 60, 14},
}, 0, 320, 230};

// The hooks live in a function's static, so they exist on first use, even if another file installs
// them during its own static initialization.
FindUserHooks& FindUser() {
    static FindUserHooks hooks;
    return hooks;
}

// Whether a picture opens from the pictures folder, plain or compressed.
bool PictureOpens(const std::string& name) {
    // A result of 1 leaves the CFile open and 2 leaves an LZ handle open, so each is closed its
    // own way before returning. The compressed name is tried only when the plain one gives 0.
    for (const int form : {CSystem::kNamePlain, CSystem::kNameCompressed}) {
        CFile file;
        int lz = -1, error = 0;
        const int opened = g_System.OpenDataFile(kDirPictures, name, &file, &lz, CFile::modeRead, 1, form, 1,
                                                 CSystem::kCdNone, &error);
        if (opened == 1) file.Close();
        if (opened == 2) LZClose(lz);
        if (opened != 0) return true;
    }
    return false;
}

std::string PlayersText(const CArenaSelect& model) { return model.PlayersOnlineText(); }

}  // namespace

void SetFindUserHooks(FindUserHooks hooks) { FindUser() = std::move(hooks); }

// Both pages' menus share the ids kCmdPickFirst to kCmdPickLast; OnMenuPick tells by the model's
// page whether a pick means a theater or an arena.
CArenaSelectDlg::CArenaSelectDlg()
    : CDialog(kArenaSelectDialog),
      m_model(ArenaSelectHooks{[](CHostMessage& m) { SendHostMessage(m); }, PictureOpens, OpenArenaWaitDialog}) {
    BindCommand(kFindUser, BN_CLICKED, &CArenaSelectDlg::OnFindUser);
    BindCommand(kHelp, BN_CLICKED, &CArenaSelectDlg::OnHelp);
    BindCommand(kList, LBN_DBLCLK, &CArenaSelectDlg::OnListDblClk);
    BindCommand(static_cast<int>(kCmdRefresh), &CArenaSelectDlg::OnRefresh);
    BindCommand(static_cast<int>(kCmdBackToTheaters), &CArenaSelectDlg::OnBackToTheaters);
    BindCommand(static_cast<int>(kGridCmdBuildMenu), &CArenaSelectDlg::OnOpenMenu);
    BindCommandRange(static_cast<int>(kCmdPickFirst), static_cast<int>(kCmdPickLast), 0, &CArenaSelectDlg::OnMenuPick);
}

CArenaSelectDlg::~CArenaSelectDlg() {
    if (IsWindow()) DestroyWindow();
}

bool CArenaSelectDlg::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    const bool list = message.IsMessage(CHostMsgId(2, 33));
    // Taken before the model reads the message, because the records may append lines;
    // ShowArenaRecords then adds just the lines from this count on.
    const size_t before = m_model.ArenaLines().size();
    if (m_model.OnHostMessage(message)) {
        if (list) ShowTheaterList();
        else ShowArenaRecords(before);
        return true;
    }
    // What the model declines is offered to the player search, to be read from its start; with no
    // search installed the result is false.
    message.SetPosition(0);
    return FindUser().onHostMessage && FindUser().onHostMessage(message);
}

void CArenaSelectDlg::OnHostArenaList(CHostMessage& message) {
    m_model.OnHostArenaList(message);
    ShowTheaterList();
}

void CArenaSelectDlg::ShowTheaterList() {
    if (m_bWindowExists && !m_model.ArenaPage()) FillTheaters();
}

void CArenaSelectDlg::ShowArenaRecords(size_t linesBefore) {
    if (!m_bWindowExists) return;
    if (!m_model.ArenaPage()) {
        SetDlgItemText(kPlayersOnline, PlayersText(m_model));
        return;
    }
    if (m_model.ArenaLines().empty()) {
        if (m_pList) m_pList->ResetContent();
        return;
    }
    // The arenas the update added come after the lines already shown.
    if (m_model.ArenaLines().size() < linesBefore) ShowArenaLines(0);
    else ShowArenaLines(linesBefore);
}

bool CArenaSelectDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    BuildList();
    m_bWindowExists = 1;
    if (!m_model.ArenaPage()) FillTheaters();
    return true;
}

// Moving the list into m_pRetiredList deletes the one retired before it. If list A gives way to B,
// A's window goes at once but the object A lives until B is retired.
void CArenaSelectDlg::RetireList() {
    if (!m_pList) return;
    if (m_pList->IsWindow()) m_pList->DestroyWindow();
    m_pRetiredList = std::move(m_pList);
}

// The pages differ in their columns, so a page switch needs a new grid. The model's page must
// already be set here, since it decides which columns are made.
void CArenaSelectDlg::BuildList() {
    RetireList();
    m_pList = std::make_unique<CGridList>();
    RECT client{};
    GetClientRect(&client);
    const RECT rect{client.left + 11, client.top + 29, client.right - 11, client.bottom - 50};
    if (!m_pList->Create(rect, this, kList)) return;
    if (!m_model.ArenaPage()) {
        m_pList->SetColumnCount(2);
        m_pList->AddColumn(0, 1096, "", "BitmapT");
        m_pList->AddColumn(1, 48, "", "TheaterSelectionDescription");
    } else {
        m_pList->SetColumnCount(3);
        m_pList->AddColumn(0, 1064, "", "BitmapA");
        m_pList->AddColumn(1, 46, " Arena Description", "ArenaSelectionDescription");
        m_pList->AddColumn(2, 8, " Users", "ArenaSelectionUsers");
    }
    m_pList->ShowWindow(SW_SHOW);
}

// Sets every caption again because FillArenas changes them and hides the players line.
void CArenaSelectDlg::FillTheaters() {
    if (!m_pList) return;
    m_pList->ResetContent();
    SetWindowText("Select a Theater...");
    SetDlgItemText(IDOK, "Go To Theater");
    SetDlgItemText(IDCANCEL, "Return to Main Airfield");
    SetDlgItemText(kPlayersOnline, PlayersText(m_model));
    ShowDlgItem(kPlayersOnline, true);
    for (const std::string& row : m_model.TheaterRows()) m_pList->AddRow(row);
    const int32_t pre = m_model.PreselectedTheater();
    // The preselected index outlives the theaters it came from, since the model's Clear keeps it.
    // It is checked against the rows present: index 3 with two rows selects nothing, as does -1.
    if (pre >= 0 && pre < m_pList->GetCount()) m_pList->SetCurSel(pre);
    g_GuideDlg.ShowGuide(6134);
}

// Expects BuildList to have made the arena columns already. OK and Cancel keep their ids under the
// new captions; their handlers look at the model's page to know what they mean.
void CArenaSelectDlg::FillArenas() {
    g_GuideDlg.ShowGuide(5014);
    if (m_model.ChosenTheater() < 0) return;
    m_model.FillArenas();
    ShowDlgItem(kPlayersOnline, false);
    SetWindowText("Select an Arena...");
    SetDlgItemText(IDOK, "Go to Arena");
    SetDlgItemText(IDCANCEL, "Return to Theater Selection");
    ShowArenaLines(0);
}

void CArenaSelectDlg::ShowArenaLines(size_t from) {
    if (!m_pList) return;
    if (from == 0) m_pList->ResetContent();
    const std::vector<std::string>& lines = m_model.ArenaLines();
    // An item's first line begins with its picture; its further lines with a tab.
    size_t at = from;
    // Adds each item with its further lines as one group. Lines "a", "\tb", "\tc", "d" give one
    // call with 3 lines and one with 1. `from` must therefore be the start of an item, or a
    // further line would open a group of its own.
    while (at < lines.size()) {
        size_t end = at + 1;
        while (end < lines.size() && !lines[end].empty() && lines[end][0] == '\t') ++end;
        m_pList->AddRows(static_cast<int32_t>(end - at), lines.data() + at);
        at = end;
    }
    // When lines are appended, the selection moves only if the remembered arena is among the new
    // ones, so the player's own selection stays. With no remembered line, -1 fails the test even
    // for `from` 0.
    if (m_model.SelectedLine() >= static_cast<int32_t>(from)) m_pList->SetCurSel(m_model.SelectedLine());
}

void CArenaSelectDlg::OnOK() {
    if (!m_pList) return;
    const int32_t sel = m_pList->GetCurSel();
    if (!m_model.ArenaPage()) {
        if (sel < 0 || sel >= static_cast<int32_t>(m_model.Theaters().size())) return;
        // A theater's row number is its index in the model. The model switches first because
        // BuildList and the later handlers read the page from it.
        m_model.ShowArenas(sel);
        BuildList();
        FillArenas();
        return;
    }
    const std::vector<int32_t>& listed = m_model.ListedArenas();
    if (sel >= 0 && sel < static_cast<int32_t>(listed.size())) GoToArena(listed[static_cast<size_t>(sel)]);
}

void CArenaSelectDlg::OnCancel() {
    if (m_model.ArenaPage()) {
        OnBackToTheaters();
        return;
    }
    LeaveToDocument(2);
    // The qualified call runs CRoom's own Leave, bypassing any override in the current room's
    // class.
    if (CRoom* room = CurrentOnlineRoom()) room->CRoom::Leave();
    DestroyWindow();
}

void CArenaSelectDlg::OnBackToTheaters() {
    m_model.ShowTheaters();
    BuildList();
    FillTheaters();
}

void CArenaSelectDlg::OnFindUser() {
    if (FindUser().open) FindUser().open();
}

void CArenaSelectDlg::OnHelp() { WinHelp(kHelpContext); }

void CArenaSelectDlg::OnRefresh() { m_model.Refresh(); }

void CArenaSelectDlg::OnMenuPick(UINT id) {
    // Id 163 gives n = 2: the third theater on the arena page, or the third entry OnOpenMenu
    // stored in m_menuArenas on the theater page.
    const int32_t n = static_cast<int32_t>(id - kCmdPickFirst);
    if (m_model.ArenaPage()) {
        if (n < 0 || n >= static_cast<int32_t>(m_model.Theaters().size())) return;
        m_model.ShowArenas(n);
        BuildList();
        FillArenas();
        return;
    }
    if (n >= 0 && n < static_cast<int32_t>(m_menuArenas.size())) GoToArena(m_menuArenas[static_cast<size_t>(n)]);
}

void CArenaSelectDlg::OnOpenMenu() {
    CArenaMenu* menu = m_pList ? m_pList->GetPopupMenu() : nullptr;
    if (!menu) return;
    if (m_model.ArenaPage()) {
        menu->AppendText(MF_STRING, kCmdBackToTheaters, "Back to Theater Selection");
        CMenu theaters;
        theaters.CreatePopupMenu();
        const auto& list = m_model.Theaters();
        // The id range 161 to 176 has room for 16 items, so i stops at 15.
        for (size_t i = 0; i < list.size() && i <= kCmdPickLast - kCmdPickFirst; ++i) {
            const UINT check = static_cast<int32_t>(i) == m_model.ChosenTheater() ? MF_CHECKED : 0;
            theaters.AppendMenu(MF_STRING | check, kCmdPickFirst + i, list[i].name);
        }
        menu->AppendMenu(MF_POPUP, theaters, "Switch to Theater");
    } else {
        // Finds the theater under the click: top row 2, click at y 100 and height 48 give 2 + 2 =
        // row 4. The max keeps a height of 0 from dividing by zero.
        const int32_t row = m_pList->GetTopIndex() + m_pList->GetClickPoint().y / std::max(1, m_pList->GetItemHeight());
        const auto& list = m_model.Theaters();
        if (row >= 0 && row < static_cast<int32_t>(list.size())) {
            m_menuArenas.clear();
            CMenu arenas;
            arenas.CreatePopupMenu();
            for (const int32_t number : list[static_cast<size_t>(row)].arenas) {
                if (number == 0) break;
                for (const ArenaRecord& a : m_model.Arenas()) {
                    // Once 16 arenas are stored the ids are used up and further records are
                    // skipped.
                    if (a.number != number || m_menuArenas.size() > kCmdPickLast - kCmdPickFirst) continue;
                    char counts[40];
                    if (a.players >= a.maxPlayers) std::snprintf(counts, sizeof counts, "\t(Full)");
                    else std::snprintf(counts, sizeof counts, "\t(%d of %d)", a.players, a.maxPlayers);
                    // The id is taken from the size before the push, so an item's id offset equals
                    // its index in m_menuArenas. The tab sets the count apart in the menu's right
                    // column.
                    arenas.AppendMenu(MF_STRING, kCmdPickFirst + m_menuArenas.size(), a.name + counts);
                    m_menuArenas.push_back(number);
                }
            }
            menu->AppendMenu(MF_POPUP, arenas, "Go Directly To Arena");
        }
    }
    menu->AppendText(MF_STRING, kCmdRefresh, "Refresh");
}

void CArenaSelectDlg::GoToArena(int32_t number) {
    // The request goes out first, as DestroyWindow clears the model's records.
    m_model.GoToArena(number);
    DestroyWindow();
}

// Reached from Cancel, from an arena choice and from the destructor; a repeated call returns
// false. The flag drops first, so a host message handled during the teardown draws nothing.
bool CArenaSelectDlg::DestroyWindow() {
    if (!IsWindow()) return false;
    m_bWindowExists = 0;
    m_model.Clear();
    if (FindUser().close) FindUser().close();
    RetireList();
    return CDialog::DestroyWindow();
}
