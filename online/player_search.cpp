/*
 * Runs the player search, its list of results, and the information and score windows. A search
 * goes out as host message (9,7); the replies arrive one player at a time, are collected in a list
 * dialog without a window, and an entry with an empty handle ends the series and opens it. The
 * search and list dialogs live in one shared state that the Find User hooks work on. Information
 * and score windows are instead built by factories from the host message that carries their data,
 * and each parses its stored copy in OnInitDialog. InstallPlayerDialogs has to run before any of
 * this is reachable.
 */
#include "online/player_search.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "core/system.h"
#include "frontend/offline_front.h"
#include "online/arena_room.h"
#include "online/arena_select_dlg.h"
#include "online/host_reader.h"
#include "online/kill_board.h"
#include "online/online_room.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"

namespace {

// The numbering matters to the score grid: 5608 to 5613 are its six column headings in order, and
// 5614 to 5617 label its four rows. Both are reached by adding an index to the first number.
const platform::StringResource kPlayerStrings[] = {
    {5608, "Fighter\r\nSorties"}, {5609, "Victories"}, {5610, "Score"},   {5611, "Bomber\r\nSorties"},
    {5612, "Victories"},          {5613, "Score"},     {5614, "Landed"},  {5615, "Ditched"},
    {5616, "Bailed"},             {5617, "Crashed"},   {5841, " (Leader)"}, {5842, "None"},
};

// Called by each user of these strings, because PlayerSquadronText and ScoreRowText can run
// without a dialog having been opened. The once_flag makes repeated calls free of effect.
void RegisterPlayerStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kPlayerStrings); });
}

// The instruction text starts empty because SetType writes it for the chosen kind of search.
const DialogResource kPlayerSearchDialog{228, "Player Search", {
    {Control::RadioButton, CPlayerSearchDlg::kCpid, "Player CPID", Style::Group},
    {Control::RadioButton, CPlayerSearchDlg::kCoCpid, "C.O.CPID"},
    {Control::RadioButton, CPlayerSearchDlg::kHandle, "Player Handle"},
    {Control::RadioButton, CPlayerSearchDlg::kSquadron, "Squadron"},
    {Control::Static, CPlayerSearchDlg::kInstructions, ""},
    {Control::Edit, CPlayerSearchDlg::kText, ""},
    {Control::Button, IDOK, "Search", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

// The five buttons along the top serve as the grid's column headings. Their positions here are
// just a start, as LayoutHeaderButtons moves them to the real column widths; the left edge of 1251
// remains the anchor for the whole row.
const DialogResource kPlayerListDialog{227, "Player List", {
    {Control::Button, 1251, "Handle", 0, 0, 0, 7, 6, 60, 12},
    {Control::Button, 1250, "Player CPID", 0, 0, 0, 67, 6, 40, 12},
    {Control::Button, 1252, "Squadron", 0, 0, 0, 107, 6, 48, 12},
    {Control::Button, 1253, "C.O. CPID", 0, 0, 0, 155, 6, 36, 12},
    {Control::Button, 1254, "Located in Arena", 0, 0, 0, 191, 6, 110, 12},
    {Control::Button, IDOK, "Go to Arena", Style::DefaultButton, 0, 0, 10, 196, 60, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 80, 196, 60, 14},
    {Control::Button, CPlayerListDlg::kHelp, "Help", 0, 0, 0, 150, 196, 60, 14},
}, 0, 320, 216};

const DialogResource kPlayerInfoDialog{157, "Player Information", {
    {Control::Static, IDC_STATIC, "Handle:"},    {Control::Static, CPlayerInfoDlg::kHandle, ""},
    {Control::Static, IDC_STATIC, "CPID:"},      {Control::Static, CPlayerInfoDlg::kCpid, ""},
    {Control::Static, IDC_STATIC, "Country:"},   {Control::Static, CPlayerInfoDlg::kCountry, ""},
    {Control::Static, IDC_STATIC, "E-mail:"},    {Control::Static, CPlayerInfoDlg::kEmail, ""},
    {Control::Static, IDC_STATIC, "Squadron:"},  {Control::Static, CPlayerInfoDlg::kSquadron, ""},
    {Control::Button, CPlayerInfoDlg::kScore, "Score"},
    {Control::Button, CPlayerInfoDlg::kSquadInfo, "Squad Info"},
    {Control::Button, IDOK, "Close", Style::DefaultButton},
}};

// The template has a size, so each control stands where its position puts it: the tabs at
// the top, the four lines of the last flight, the grid (placed by OnInitDialog below the
// last of them), the two totals, the check box and Close.
const DialogResource kPlayerScoreDialog{208, "Player Score", {
    {Control::Tab, CPlayerScore::kTabs, "", 0, 0, 0, 4, 4, 322, 14},
    {Control::Static, IDC_STATIC, "Player CPID:", 0, 0, 0, 10, 24, 90, 10},
    {Control::Static, CPlayerScore::kCpid, "", 0, 0, 0, 105, 24, 215, 10},
    {Control::Static, IDC_STATIC, "Last mission score:", 0, 0, 0, 10, 36, 90, 10},
    {Control::Static, CPlayerScore::kLastMission, "", 0, 0, 0, 105, 36, 215, 10},
    {Control::Static, IDC_STATIC, "Most recent kills:", 0, 0, 0, 10, 48, 90, 10},
    {Control::Static, CPlayerScore::kKills, "", 0, 0, 0, 105, 48, 215, 10},
    {Control::Static, IDC_STATIC, "Last killed by:", 0, 0, 0, 10, 60, 90, 10},
    {Control::Static, CPlayerScore::kKiller, "", 0, 0, 0, 105, 60, 215, 10},
    {Control::Static, IDC_STATIC, "Total fighter score:", 0, 0, 0, 10, 150, 90, 10},
    {Control::Static, CPlayerScore::kFighterTotal, "", 0, 0, 0, 105, 150, 60, 10},
    {Control::Static, IDC_STATIC, "Total bomber score:", 0, 0, 0, 10, 162, 90, 10},
    {Control::Static, CPlayerScore::kBomberTotal, "", 0, 0, 0, 105, 162, 60, 10},
    {Control::CheckBox, CPlayerScore::kShowAfterFlight, "Show Score After Flight", 0, 0, 0, 10, 180, 150, 10},
    {Control::Button, IDOK, "Close", Style::DefaultButton, 0, 0, 270, 198, 50, 14},
}, 0, 330, 220};

// Indexed by search type: 0 CPID, 1 C.O. CPID, 2 handle, 3 squadron. kSearchButtons has the same
// order, and the same number goes to the host and into the profile, so the order cannot change in
// one place alone.
constexpr const char* kInstructionTexts[4] = {
    "Search for a player currently online by CPID.\n",
    "Search for players currently online by the CPID of the C.O. of the squadron.\n",
    "Search for one or more players currently online by Handle.\n",
    "Search for players currently online by their respective Squadron Names.\n",
};
constexpr int kSearchButtons[4] = {CPlayerSearchDlg::kCpid, CPlayerSearchDlg::kCoCpid, CPlayerSearchDlg::kHandle,
                                   CPlayerSearchDlg::kSquadron};

std::string SearchUpper(std::string s) {
    // The step through unsigned char is required: toupper is undefined for negative values, which
    // accented letters become where char is signed.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Returns a reference into r, so the result must not outlive it. A column outside 1 to 4 means the
// handle.
const std::string& ColumnText(const PlayerResult& r, int column) {
    switch (column) {
        case 1: return r.cpid;
        case 2: return r.squadron;
        case 3: return r.coCpid;
        case 4: return r.arena;
        default: return r.handle;
    }
}

bool ReadScoreSet(HostFieldReader& r, ScoreSet* set) {
    for (int row = 0; row < 4; ++row) {
        // The message alternates fighter and bomber values, and these reads have to stay in that
        // order. The declarators of one declaration are evaluated from left to right, so the
        // sequence is guaranteed.
        const int32_t fighterSorties = r.Num2(), bomberSorties = r.Num2(), fighterVictories = r.Num2(),
                      bomberVictories = r.Num2(), fighterScore = r.Number(3), bomberScore = r.Number(3);
        // Regroups the six values into the grid's column order, the three fighter values before
        // the three bomber values. Row 2 is stored at indexes 12 to 17.
        const int32_t stored[6] = {fighterSorties, fighterVictories, fighterScore,
                                   bomberSorties, bomberVictories, bomberScore};
        std::copy(stored, stored + 6, set->values.begin() + row * 6);
    }
    // The two numbers after the four rows follow the 24 cells, at indexes 24 and 25.
    set->values[24] = r.Number(3);
    set->values[25] = r.Number(3);
    return r.Ok();
}

}  // namespace

// ---------------------------------------------------------------- search

int SearchTypeOfProfile(int stored) {
    // The stored number may be anything, so whatever is not 1, 2 or 3 becomes type 0. The result
    // can then index the four-entry tables without a further check.
    switch (stored) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        default: return 0;
    }
}

int SearchButtonOfType(int type) { return kSearchButtons[type >= 0 && type < 4 ? type : 0]; }

std::string CutSearchText(int type, const std::string& text) {
    // Types 0 and 1 search by CPID and keep 5 characters, so "ABCDEFG" is sent as "ABCDE". Handles
    // and squadron names keep 28. Shorter or empty text passes unchanged.
    return text.substr(0, type <= 1 ? 5 : 28);
}

CPlayerSearchDlg::CPlayerSearchDlg() : CDialog(kPlayerSearchDialog) {
    // Each radio button passes its table index to SetType. The index is captured by value, since
    // the loop ends long before a click.
    for (int type = 0; type < 4; ++type)
        BindCommand(kSearchButtons[type], [this, type] { SetType(type); });
}

bool CPlayerSearchDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    auto& profile = g_System.GetProfile();
    SetDlgItemText(kText, profile.GetProfileString(kPlayerSearchSection, "Text", ""));
    GotoDlgCtrl(kText);
    // Selects the whole remembered text, so typing replaces it at once.
    CEdit(this, kText).SetSel(0, -1);
    SetType(SearchTypeOfProfile(profile.GetProfileInt(kPlayerSearchSection, "Type", kCpid)));
    m_bWindowOpen = 1;
    // False tells the dialog manager that the focus has already been placed, here on the text
    // field; true would move it to the first control.
    return false;
}

// The type must be 0 to 3, because it indexes the instruction texts unchecked. Both callers keep
// to this: the bound buttons and SearchTypeOfProfile.
void CPlayerSearchDlg::SetType(int type) {
    m_nType = type;
    SetDlgItemText(kInstructions, kInstructionTexts[type]);
    CheckRadioButton(kHandle, kCoCpid, SearchButtonOfType(type));
}

void CPlayerSearchDlg::OnSearch() {
    // The text is read and cut while the controls still exist. The cut form is both sent and
    // remembered, so the next opening shows what was really searched for.
    const std::string text = CutSearchText(m_nType, GetDlgItemText(kText));
    if (text.empty()) {
        AfxMessageBox("Search String not Valid ", MB_OK);
        return;
    }
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(9, 7)).PutByte(m_nType).PutShortString(text);
    SendHostMessage(msg);
    // Taken before the window is destroyed, so the profile writes below need nothing from the
    // dialog. Since they come after the send, a search refused for empty text leaves the
    // remembered one alone.
    const int type = m_nType;
    DestroyWindow();
    auto& profile = g_System.GetProfile();
    profile.WriteProfileString(kPlayerSearchSection, "Text", text);
    profile.WriteProfileInt(kPlayerSearchSection, "Type", type);
}

bool CPlayerSearchDlg::DestroyWindow() {
    m_bWindowOpen = 0;
    return CDialog::DestroyWindow();
}

// ---------------------------------------------------------------- the list of results

std::vector<size_t> SortPlayerResults(const std::vector<PlayerResult>& results, int column) {
    std::vector<size_t> order;
    std::vector<std::string> keys;
    // Walks from the last result to the first, and testing before the decrement keeps the unsigned
    // index from wrapping on an empty list. For bob, Al, BOB the order grows as 2, then 1 2, then
    // 1 2 0: Al first, and of the two equal keys the later arrival ahead.
    for (size_t i = results.size(); i-- > 0;) {
        const std::string key = SearchUpper(ColumnText(results[i], column));
        // Before the first row whose key is greater: equal keys stay behind the ones placed
        // before them, so later arrivals stand first.
        const auto at = std::upper_bound(keys.begin(), keys.end(), key);
        // Both vectors must grow at the same place to stay parallel. The order goes first because
        // inserting into keys invalidates the iterator the position is computed from.
        order.insert(order.begin() + (at - keys.begin()), i);
        keys.insert(at, key);
    }
    return order;
}

bool ReadPlayerResult(CHostMessage& message, PlayerResult* out) {
    HostFieldReader r(message, "CArenaSelectDlg (9,7)");
    PlayerResult result;
    result.handle = r.ShortString();
    result.cpid = r.ShortString();
    result.squadron = r.ShortString();
    result.coCpid = r.ShortString();
    const int16_t count = r.Byte();
    // All names have to be read to reach the arena number behind them, though just the first is
    // kept. The Ok test ends the loop early when a cut message announces more names than it holds.
    for (int i = 0; i < count && r.Ok(); ++i) {
        std::string s = r.ShortString();
        if (i == 0) result.arena = s;
    }
    result.arenaNumber = r.Num2();
    // The result is built in a local and handed over after a complete read, so on failure the
    // caller's object stays as it was.
    if (!r.Done()) return false;
    *out = std::move(result);
    return true;
}

CPlayerListDlg::CPlayerListDlg() : CDialog(kPlayerListDialog) {}

void CPlayerListDlg::AddResult(const PlayerResult& result) { m_results.push_back(result); }

bool CPlayerListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    RECT client{};
    GetClientRect(&client);
    // Leaves a strip above the grid for the header buttons and one below it for the three command
    // buttons.
    client.left += 11;
    client.right -= 11;
    client.top += 30;
    client.bottom -= 50;
    m_grid.Create(client, this, kGrid);
    m_grid.SetColumnCount(5);
    const char* keys[5] = {"PlayerListHandle", "PlayerListCPID", "PlayerListSquad", "PlayerListCOCPID",
                           "PlayerListArena"};
    for (int i = 0; i < 5; ++i) m_grid.AddColumn(i, m_widths[static_cast<size_t>(i)] / 8, " ", keys[i]);
    // Reads the widths back so that the header buttons follow what the grid really uses, not what
    // was asked for.
    for (int i = 0; i < 5; ++i) m_widths[static_cast<size_t>(i)] = m_grid.GetColumnWidth(i);
    LayoutHeaderButtons();
    // Must come before FillGrid, which copies the display rows this call builds. The results
    // themselves were added before the window existed.
    SortByColumn(m_nSortColumn);
    FillGrid();
    // OnWidthTimer compares the widths every 200 ms, which is how the header buttons follow a
    // column the user has resized.
    m_nTimer = SetTimer(kWidthTimer, 200);
    m_bWindowOpen = 1;
    return true;
}

void CPlayerListDlg::LayoutHeaderButtons() {
    RECT window{};
    GetWindowRect(&window);
    const int32_t w = (window.right - window.left) - 16;
    int32_t left = GetControlRect(1251).left;
    for (int i = 0; i < 5; ++i) {
        CControl* button = GetDlgItem(kHeaderButtons[i]);
        if (!button) continue;
        const RECT r = GetControlRect(kHeaderButtons[i]);
        int32_t width = m_widths[static_cast<size_t>(i)];
        // The first button is 3 pixels wider than its column and moves all the others along: from
        // a left edge of 11 and a width of 100 the second starts at 114. The last ignores its
        // column and takes whatever is left up to the window's width.
        if (i == 0) width += 3;
        if (i == 4) width = w - left;
        button->MoveWindow(RECT{left, r.top, left + width, r.top + 20}, true);
        left += width;
    }
}

void CPlayerListDlg::OnWidthTimer() {
    bool changed = false;
    // Checks just the first four columns, because the fifth button fills the remaining space and
    // does not depend on its column's width.
    for (int i = 0; i < 4; ++i) changed |= m_grid.GetColumnWidth(i) != m_widths[static_cast<size_t>(i)];
    if (!changed) return;
    for (int i = 0; i < 5; ++i) m_widths[static_cast<size_t>(i)] = m_grid.GetColumnWidth(i);
    LayoutHeaderButtons();
}

void CPlayerListDlg::SortByColumn(int column) {
    m_nSortColumn = column;
    // The two vectors are parallel, one holding the text of a row and the other its arena number.
    // They are rebuilt together so that a selected grid row finds the right arena after any sort.
    m_displayRows.clear();
    m_displayArenas.clear();
    for (size_t i : SortPlayerResults(m_results, column)) {
        const PlayerResult& r = m_results[i];
        m_displayRows.push_back(r.handle + "\t" + r.cpid + "\t" + r.squadron + "\t" + r.coCpid + "\t" + r.arena);
        m_displayArenas.push_back(r.arenaNumber);
    }
}

void CPlayerListDlg::FillGrid() {
    // Sorting needs no window, but filling does, so the call is harmless before the grid has been
    // created.
    if (!m_grid.IsWindow()) return;
    m_grid.ResetContent();
    for (const std::string& row : m_displayRows) m_grid.AddRow(row);
    // Puts the selection on the first row after each fill, so Go to Arena has a target without a
    // click.
    m_grid.SetCurSel(0);
}

void CPlayerListDlg::OnGoToArena() {
    const int32_t sel = m_grid.IsWindow() ? m_grid.GetCurSel() : -1;
    if (sel >= 0 && sel < static_cast<int32_t>(m_displayArenas.size())) {
        // Copied out of the vector first, since DestroyWindow below clears it. Without a valid
        // selection nothing is sent and the dialog just closes.
        const int32_t arena = m_displayArenas[static_cast<size_t>(sel)];
        CHostMessage msg;
        msg.Begin(0).PutMessageId(CHostMsgId(3, 4)).PutNumber(1, static_cast<uint32_t>(arena));
        SendHostMessage(msg);
        g_System.SetArenaNumber(arena);
        if (m_openWait) m_openWait();
    }
    DestroyWindow();
}

bool CPlayerListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    for (int i = 0; i < 5; ++i) {
        if (id == kHeaderButtons[i] && HIWORD(wParam) == BN_CLICKED) {
            // A click on a heading sorts by that column and refills the grid. The order is not
            // reversed by a second click on the same heading.
            SortByColumn(i);
            FillGrid();
            return true;
        }
    }
    if (id == kGrid && HIWORD(wParam) == 2) {
        OnGoToArena();
        return true;
    }
    if (id == kHelp) {
        WinHelp(0x20000);
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CPlayerListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kWidthTimer) {
        OnWidthTimer();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

bool CPlayerListDlg::DestroyWindow() {
    // The timer goes while the window it belongs to still exists, and the grid is destroyed before
    // its parent. The results are cleared as well, so a closed list has nothing to show again and
    // the next search gets a new dialog.
    if (m_nTimer != 0 && IsWindow()) KillTimer(kWidthTimer);
    m_nTimer = 0;
    m_displayRows.clear();
    m_displayArenas.clear();
    m_results.clear();
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    m_bWindowOpen = 0;
    return CDialog::DestroyWindow();
}

// ---------------------------------------------------------------- information

bool ReadPlayerInfo(CHostMessage& message, PlayerInfoReply* out) {
    HostFieldReader r(message, "CPlayerInfoDlg");
    PlayerInfoReply reply;
    reply.cpid = r.ShortString();
    reply.handle = r.ShortString();
    reply.email = r.ShortString();
    reply.country = r.Byte();
    reply.squadronState = r.Byte();
    // The name is in the message just when the state is above 0. Reading it regardless would take
    // bytes that are not there and make the whole reply fail.
    if (reply.squadronState > 0) reply.squadron = r.ShortString();
    if (!r.Done()) return false;
    *out = std::move(reply);
    return true;
}

std::string PlayerSquadronText(const PlayerInfoReply& reply) {
    RegisterPlayerStrings();
    // A state of 0 or less gives the "None" text, 1 the bare name, and 2 the name with the leader
    // suffix, as in "Aces (Leader)" for a squadron called Aces.
    if (reply.squadronState <= 0) return OnlineString(5842);
    return reply.squadronState == 2 ? reply.squadron + OnlineString(5841) : reply.squadron;
}

// Keeps its own copy of the message, because parsing waits until OnInitDialog, when there are
// controls to fill.
CPlayerInfoDlg::CPlayerInfoDlg(CHostMessage reply) : CDialog(kPlayerInfoDialog), m_reply(reply) {
    BindCommand(kScore, BN_CLICKED, &CPlayerInfoDlg::OnScore);
    BindCommand(kSquadInfo, BN_CLICKED, &CPlayerInfoDlg::OnSquadInfo);
}

bool CPlayerInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    PlayerInfoReply reply;
    // A reply cut short shows what arrived whole: nothing.
    ReadPlayerInfo(m_reply, &reply);
    SetDlgItemText(kHandle, reply.handle);
    SetDlgItemText(kCpid, reply.cpid);
    SetDlgItemText(kEmail, reply.email);
    // The country arrives as a number counted from 1, and adding 64 turns it into a capital
    // letter: 1 becomes A, 26 becomes Z.
    SetDlgItemText(kCountry, std::string(1, static_cast<char>(reply.country + 64)));
    SetDlgItemText(kSquadron, PlayerSquadronText(reply));
    EnableDlgItem(kSquadInfo, reply.squadronState > 0);
    GotoDlgCtrl(IDOK);
    return false;
}

// The CPID is taken from the control, so the request concerns the player on display. The reply,
// again numbered (2,8), opens a CPlayerScore through the factory set in InstallPlayerDialogs.
void CPlayerInfoDlg::OnScore() { SendBoardRequest(2, 8, GetDlgItemText(kCpid)); }
void CPlayerInfoDlg::OnSquadInfo() { SendBoardRequest(7, 9, GetDlgItemText(kCpid)); }

// ---------------------------------------------------------------- score

bool ReadPlayerScore(CHostMessage& message, PlayerScoreReply* out) {
    HostFieldReader r(message, "CPlayerScore");
    PlayerScoreReply reply;
    // This flag stands at the front of the message, but the WWI scores it announces come last,
    // after the WWII set. It has to be kept until then.
    reply.hasWWI = r.Byte() != 0;
    reply.cpid = r.ShortString();
    reply.lastMission = r.Number(3);
    reply.recentKills = r.ShortString();
    reply.lastKiller = r.ShortString();
    // The return values are not needed here, since the Done check below decides about the message
    // as a whole.
    ReadScoreSet(r, &reply.ww2);
    if (reply.hasWWI) ReadScoreSet(r, &reply.ww1);
    if (!r.Done()) return false;
    *out = std::move(reply);
    return true;
}

std::string ScoreRowText(const ScoreSet& set, int row) {
    RegisterPlayerStrings();
    // Row 0 to 3 selects the label 5614 to 5617, and the six values follow in column order. Tabs
    // separate the cells, which is the form AddRow is given, so row 1 starts with "Ditched" by
    // default.
    std::string line = OnlineString(static_cast<UINT>(5614 + row)) + "\t";
    for (int c = 0; c < 6; ++c) line += std::to_string(set.Row(row, c)) + "\t";
    return line;
}

CPlayerScore::CPlayerScore(CHostMessage reply) : CDialog(kPlayerScoreDialog), m_reply(reply) {}

CPlayerScore::~CPlayerScore() {
    // Done here and not left to the base class: once this destructor has finished, a virtual call
    // would no longer reach CPlayerScore::DestroyWindow, and the check box and grid would be
    // passed over.
    if (IsWindow()) DestroyWindow();
}

bool CPlayerScore::OnInitDialog() {
    RegisterPlayerStrings();
    CDialog::OnInitDialog();
    BringWindowToTop();
    CenterWindow();
    CTabCtrl tabs(this, kTabs);
    tabs.InsertItem(0, "WWII");
    // The reply is parsed before the second tab is added, because its flag decides whether there
    // is one. An unreadable reply leaves m_score as it was, and the window opens all the same.
    ReadPlayerScore(m_reply, &m_score);
    if (m_score.hasWWI) tabs.InsertItem(1, "WWI");
    SetDlgItemText(kCpid, m_score.cpid);
    SetDlgItemText(kLastMission, std::to_string(m_score.lastMission));
    SetDlgItemText(kKills, m_score.recentKills);
    SetDlgItemText(kKiller, m_score.lastKiller);
    RECT client{};
    GetClientRect(&client);
    const RECT killer = GetControlRect(kKiller);
    // The grid hangs below the last text line and grows with the font. With that line ending at
    // 120 and a text height of 16, it runs from 120 + 32 + 10 = 162 to 162 + 64 + 10 = 236.
    RECT grid{client.left + 10, client.top + killer.bottom + 2 * g_TextHeight + 10, client.right - 15, 0};
    grid.bottom = grid.top + 4 * g_TextHeight + 10;
    m_pGrid = std::make_unique<CGridList>();
    m_pGrid->Create(grid, this, kGrid);
    m_pGrid->SetColumnCount(7);
    m_pGrid->AddColumn(0, 8, "", "ScoreHeading");
    const char* keys[6] = {"ScoreFSort", "ScoreFVict", "ScoreFScore", "ScoreBSort", "ScoreBVict", "ScoreBScore"};
    // Column 0 holds the row labels, so heading i goes to column i + 1: i = 3 puts string 5611,
    // the bomber sorties, in column 4.
    for (int i = 0; i < 6; ++i) m_pGrid->AddColumnById(i + 1, 8, static_cast<UINT>(5608 + i), keys[i]);
    // Comes after the grid has been created, since ShowScores fills rows just when there is one.
    ShowScores(m_score.ww2);
    tabs.SetCurSel(0);
    // The flag marks one window as the one shown after a flight and is used up here. A score
    // opened on request hides the check box, and m_bPostFlightShown then keeps DestroyWindow from
    // reading it.
    if (g_PostFlightScorePending) {
        m_bPostFlightShown = 1;
        g_PostFlightScorePending = 0;
        CheckDlgButton(kShowAfterFlight, 1);
    } else {
        ShowDlgItem(kShowAfterFlight, false);
        m_bPostFlightShown = 0;
    }
    GotoDlgCtrl(IDOK);
    return false;
}

void CPlayerScore::ShowScores(const ScoreSet& set) {
    if (m_pGrid) {
        m_pGrid->ResetContent();
        for (int row = 0; row < 4; ++row) m_pGrid->AddRow(ScoreRowText(set, row));
    }
    SetDlgItemText(kFighterTotal, std::to_string(set.FighterTotal()));
    SetDlgItemText(kBomberTotal, std::to_string(set.BomberTotal()));
}

void CPlayerScore::OnTabChange() {
    // Tab 1 exists just when the reply brought WWI scores; any other answer, including no
    // selection, shows the WWII set.
    ShowScores(CTabCtrl(this, kTabs).GetCurSel() == 1 ? m_score.ww1 : m_score.ww2);
}

LRESULT CPlayerScore::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* n = reinterpret_cast<const Notification*>(lParam);
        if (n->idFrom == kTabs && n->code == TCN_SELCHANGE) {
            OnTabChange();
            return 0;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

bool CPlayerScore::DestroyWindow() {
    // Makes a second close harmless, which matters because the destructor may also call this.
    if (!IsWindow()) return false;
    // The box has to be read while its window exists. It starts checked, so finding it clear means
    // the user switched it off, and the 0 is stored; leaving it checked writes nothing.
    if (m_bPostFlightShown && !IsDlgButtonChecked(kShowAfterFlight))
        g_System.GetProfile().WriteProfileInt("Skyrend", "ShowPostFlightScore", 0);
    if (m_pGrid && m_pGrid->IsWindow()) m_pGrid->DestroyWindow();
    m_pGrid.reset();
    return CDialog::DestroyWindow();
}

// ---------------------------------------------------------------- Find User

namespace {

// Owns both dialogs for as long as Find User is in use. They are kept beyond their windows,
// because the list has to gather results before it has a window at all.
struct FindUserState {
    std::unique_ptr<CPlayerSearchDlg> search;
    std::unique_ptr<CPlayerListDlg> list;
    bool listShown = false;  // a completed list has been shown
};

FindUserState& FindUserNow() {
    // Built on first use and shared by the hooks and the two accessors below.
    static FindUserState state;
    return state;
}

void OpenPlayerSearch() {
    FindUserState& f = FindUserNow();
    if (!f.search) f.search = std::make_unique<CPlayerSearchDlg>();
    // The list is prepared together with the search, so there is one to report "no matches" from
    // even if no result arrives. A search window already open is brought forward instead of being
    // created twice.
    if (!f.list) f.list = std::make_unique<CPlayerListDlg>();
    if (f.search->IsWindow()) f.search->BringWindowToTop();
    else f.search->Create(nullptr);
}

bool OnPlayerSearchMessage(CHostMessage message) {
    FindUserState& f = FindUserNow();
    const char* text = message.GetText();
    // The length is tested first so that the indexed characters exist. The values are offsets from
    // 33: 23 stands for the character 8, and 12 and 11 for the hyphen and the comma. A match shows
    // a message and lets the user search again.
    if (message.GetTextLength() >= 5 && text[0] == '!' && text[1] - 33 == 23 && (text[2] - 33 == 12 || text[2] - 33 == 11)) {
        AfxMessageBox(OnlineString(5359), MB_OK);
        OpenPlayerSearch();
        return true;
    }
    message.SetPosition(0);
    // False leaves the message to other handlers. From here on the message counts as handled, even
    // when it cannot be read.
    if (!message.IsMessage(CHostMsgId(9, 7))) return false;
    PlayerResult result;
    if (!ReadPlayerResult(message, &result)) return true;
    if (!result.handle.empty()) {
        // The first result after a shown list starts a new one, so results of two searches are not
        // mixed. The old window is closed before its object is replaced.
        if (f.listShown || !f.list) {
            f.listShown = false;
            if (f.list && f.list->IsWindow()) f.list->DestroyWindow();
            f.list = std::make_unique<CPlayerListDlg>();
        }
        f.list->AddResult(result);
        return true;
    }
    if (!f.list) return true;
    // An entry with an empty handle ends the series. With nothing collected the search opens
    // again; otherwise the list gets its window now, after the last result, and so is sorted and
    // filled once.
    if (f.list->ResultCount() == 0) {
        AfxMessageBox("Sorry. No matches were found.", MB_OK);
        OpenPlayerSearch();
    } else if (!f.list->IsWindow()) {
        f.list->m_openWait = OpenArenaWaitDialog;
        f.list->Create(nullptr);
        f.listShown = true;
    }
    return true;
}

void ClosePlayerSearch() {
    FindUserState& f = FindUserNow();
    // The windows are destroyed through the dialogs' own DestroyWindow before the objects go.
    // Resetting listShown lets the next search begin afresh.
    if (f.search && f.search->IsWindow()) f.search->DestroyWindow();
    if (f.list && f.list->IsWindow()) f.list->DestroyWindow();
    f.search.reset();
    f.list.reset();
    f.listShown = false;
}

}  // namespace

// The state keeps ownership. The pointer is null before the first search and after closing, and
// the list may be replaced by a later search, so callers should fetch it anew and not store it.
CPlayerSearchDlg* PlayerSearchDialog() { return FindUserNow().search.get(); }
CPlayerListDlg* PlayerListDialog() { return FindUserNow().list.get(); }

void InstallPlayerDialogs() {
    FindUserHooks hooks;
    hooks.open = OpenPlayerSearch;
    hooks.onHostMessage = OnPlayerSearchMessage;
    hooks.close = ClosePlayerSearch;
    SetFindUserHooks(std::move(hooks));
    InstallKillBoard();
    SetHostWindowFactory(CHostMsgId(2, 9), [](CHostMessage m) -> std::unique_ptr<CWnd> {
        auto dlg = std::make_unique<CPlayerInfoDlg>(m);
        // When the window cannot be created, the dialog is freed by its unique_ptr and the caller
        // gets null. On success the ownership passes to the caller.
        if (!dlg->Create(nullptr)) return nullptr;
        return dlg;
    });
    SetHostWindowFactory(CHostMsgId(2, 8), [](CHostMessage m) -> std::unique_ptr<CWnd> {
        auto dlg = std::make_unique<CPlayerScore>(m);
        if (!dlg->Create(nullptr)) return nullptr;
        return dlg;
    });
}
