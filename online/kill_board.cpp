/*
 * Shows the host's rankings in a popup with a grid, one kind of board at a time. A button or menu
 * item leads to SelectBoard, which stops the old transfer, clears the rows and asks for the new
 * kind; the replies come in parts to OnHostBoard, which turns them into tab-separated rows. These
 * go both to the grid and to m_rows, whose indexes must stay in step because the menu, the info
 * requests and the saved file work from m_rows. m_id holds the kind being shown, with 0 meaning
 * that the first reply decides.
 */
#include "online/kill_board.h"

#include <cstdio>
#include <mutex>

#include "core/system.h"
#include "frontend/file_exists_dlg.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "online/headquarters.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/base/string_table.h"
#include "platform/ui/common_dialogs.h"

namespace {

const platform::StringResource kBoardStrings[] = {
    {5019, "View Situation\nMap"},
    {5420, "Exit Radio Room"},
    {5421, "Change Channel"},
    {6179, "Network\nVoice"},
    {5485, "Close Roster"},
    {5486, "Refresh"},
    {5487, "Back"},
    {5488, "More"},
    {5492, "Handle"},
    {5493, "CPID"},
    {5494, "Country"},
    {5495, "Location"},
    {5496, "Plane"},
    {5497, "Officer's Club #%d"},
    {5498, "Headquarters %c"},
    {5499, "Airfield %s"},
    {5500, "On Radio Ch %d"},
    {5501, "Briefing Room %s:%d"},
    {5502, "Flight"},
    {5503, "Dueling"},
    {5504, "Location %d"},
    {5549, "Missions"},
    {5550, "Kills"},
    {5551, "Score"},
    {5552, "Bomber score"},
    {5553, "Planes lost"},
    {5554, "Rank"},
    {5555, "Squadron"},
    {5556, "Leader CPID"},
    {5557, "Email"},
    {5558, "Player Info"},
    {5559, "Squadron Info"},
    {5687, "Individual Fighter Rankings"},
    {5688, "Individual Bomber Rankings"},
    {5689, "Fighter Squadron Rankings"},
    {5690, "Bomber Squadron Rankings"},
    {5691, "Country Rankings"},
    {5754, "Help"},
    {5808, "Go to location"},
    {5839, "Save to file..."},
};

// One entry serves the hot spot, the popup menu and both lookups below. A new kind also needs
// columns in KillBoardColumns and a place in IsKillBoardReply.
constexpr KillBoardButton kButtons[] = {
    {5, 1096, 5687, {209, 321, 239, 343}},   {19, 1097, 5688, {576, 321, 607, 343}},
    {21, 1111, 5689, {209, 371, 240, 393}},  {22, 1110, 5690, {575, 371, 607, 394}},
    {18, 1098, 5691, {310, 321, 341, 344}},
};

// The order must match the fields of the rows built in ReadKillBoardRows. The CPID has to stay at
// index 2, here and in kSquadColumns, because OnPlayerInfo and OnSquadronInfo take field 2 of the
// clicked row.
constexpr KillBoardColumn kRankColumns[] = {
    {"KillBoardRankRank", 5, 5554},   {"KillBoardRankHandle", 20, 5492},  {"KillBoardRankCPID", 6, 5493},
    {"KillBoardRankScore", 8, 5551},  {"KillBoardRankCountry", 8, 5494},  {"KillBoardRankEmail", 25, 5557},
};
constexpr KillBoardColumn kCountryColumns[] = {
    {"KillBoardCountryCountry", 2, 5494},       {"KillBoardCountryMissions", 10, 5549},
    {"KillBoardCountryKills", 10, 5550},        {"KillBoardCountryScore", 10, 5551},
    {"KillBoardCountryBomberScore", 10, 5552},  {"KillBoardCountryPlanesLost", 10, 5553},
};
constexpr KillBoardColumn kSquadColumns[] = {
    {"KillBoardSquadRank", 5, 5554}, {"KillBoardSquadName", 20, 5555},
    {"KillBoardSquadCPID", 12, 5556}, {"KillBoardSquadScore", 8, 5551},
};

bool IsRankBoardKind(int16_t kind) { return kind == 5 || kind == 19; }
bool IsSquadBoard(int16_t kind) { return kind == 21 || kind == 22; }

// Strings must be passed as c_str(), since the values go to a C variadic function. A row longer
// than 511 characters is cut there.
std::string BoardFormat(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Counts from 0 and gives an empty string for a field the row does not have. In
// "1\tAce\tAB12\t900" field 2 skips two tabs and gives "AB12", field 3 runs to the end, and field
// 4 is empty.
std::string BoardField(const std::string& row, int i) {
    size_t start = 0;
    for (int k = 0; k < i; ++k) {
        const size_t tab = row.find('\t', start);
        if (tab == std::string::npos) return {};
        start = tab + 1;
    }
    const size_t end = row.find('\t', start);
    return row.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

void CreateBoardPopup(CDibPopupWnd& wnd, CWnd* parent) {
    DibPopupParams p;
    p.right = 640;
    p.bottom = 480;
    p.style = WS_VISIBLE;
    p.parent = parent;
    wnd.Create(p);
    wnd.m_rcDragArea = RECT{0, 0, 640, 39};
}

void AddBoardSpots(CDibPopupWnd& wnd, std::span<const BoardSpot> spots) {
    for (const BoardSpot& s : spots) {
        auto* region = new CPolyRegion;
        region->SetRect(s.rect);
        // AddHotSpot returns the new spot's index, which is how its tip is reached here.
        wnd.m_HotSpots[size_t(wnd.AddHotSpot(region, s.text, s.command))].tip->Scale(1.0, 1.0);
    }
}

void SendBoardRequest(int16_t cls, int16_t kind) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(cls, kind));
    SendHostMessage(msg);
}

void SendBoardRequest(int16_t cls, int16_t kind, const std::string& cpid) {
    CHostMessage msg;
    msg.Begin(0).PutMessageId(CHostMsgId(cls, kind)).PutShortString(cpid);
    SendHostMessage(msg);
}

void RegisterBoardStrings() {
    // Runs once however many board windows are made.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kBoardStrings); });
}

std::span<const KillBoardButton> KillBoardButtons() { return kButtons; }

const KillBoardButton* KillBoardButtonOfKind(int16_t kind) {
    for (const KillBoardButton& b : kButtons)
        if (b.kind == kind) return &b;
    return nullptr;
}

const KillBoardButton* KillBoardButtonOfCommand(UINT command) {
    for (const KillBoardButton& b : kButtons)
        if (b.command == command) return &b;
    return nullptr;
}

std::span<const KillBoardColumn> KillBoardColumns(int16_t kind) {
    if (IsRankBoardKind(kind)) return kRankColumns;
    if (kind == 18) return kCountryColumns;
    if (IsSquadBoard(kind)) return kSquadColumns;
    return {};
}

bool IsKillBoardReply(int16_t kind) { return kind == 5 || (kind >= 18 && kind <= 22); }

// The message must already stand at its first entry. The rows come back with their fields in
// column order, which differs from the order in which the host sends them, so the reads must stay
// in separate statements in the sequence below.
std::vector<std::string> ReadKillBoardRows(CHostMessage& message, int16_t kind, int32_t shown) {
    std::vector<std::string> rows;
    // A kind without columns, such as 20, stops here; otherwise the last branch below would read
    // it as a squadron board.
    if (KillBoardColumns(kind).empty()) return rows;
    HostFieldReader r(message, "CKillBoardWnd::OnHostBoard");
    // Each entry must arrive whole: one cut short ends the reply.
    while (r.Left() > 0) {
        std::string row;
        if (IsRankBoardKind(kind)) {
            const int32_t rank = r.Number(3);
            const int32_t score = r.Number(3);
            const int16_t country = r.Byte();
            const std::string cpid = r.ShortString();
            const std::string handle = r.ShortString();
            const std::string email = r.ShortString();
            row = BoardFormat("%d\t%s\t%s\t%d\t%c\t%s", rank, handle.c_str(), cpid.c_str(), score,
                         static_cast<char>(country), email.c_str());
        } else if (kind == 18) {
            const int16_t country = r.Byte();
            int32_t v[5];
            for (int32_t& x : v) x = r.Number(3);
            row = BoardFormat("%c\t%d\t%d\t%d\t%d\t%d", static_cast<char>(country), v[0], v[1], v[2], v[3], v[4]);
        } else {
            const int32_t score = r.Number(3);
            const std::string leader = r.ShortString();
            const std::string name = r.ShortString();
            // No rank is sent for squadrons, so it is counted on from the rows already shown: with
            // 20 shown and 3 read from this message, the next one is 24.
            row = BoardFormat("%d\t%s\t%s\t%d", shown + static_cast<int32_t>(rows.size()) + 1, name.c_str(), leader.c_str(),
                         score);
        }
        // The entry is checked before it is kept, so a broken one is not shown, while the whole
        // ones before it are.
        if (!r.Done()) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

// The stored number is returned unchecked; for a kind without a button ShowBoard simply sets no
// cross.
int16_t StoredKillBoardKind() {
    return static_cast<int16_t>(g_System.GetProfile().GetProfileInt(kKillBoardSection, kKillBoardKey, kDefaultKillBoard));
}

// A negative row means that no player or squadron was clicked, and the info item is left out. The
// country board has none even on a row.
std::vector<KillBoardMenuItem> KillBoardMenu(int16_t kind, int32_t row) {
    std::vector<KillBoardMenuItem> items;
    if (row >= 0) {
        if (IsRankBoardKind(kind)) items.push_back({CKillBoardWnd::kCmdPlayerInfo, 5558});
        else if (IsSquadBoard(kind)) items.push_back({CKillBoardWnd::kCmdSquadronInfo, 5559});
    }
    items.push_back({CKillBoardWnd::kCmdSave, 5839});
    for (const KillBoardButton& b : KillBoardButtons()) items.push_back({b.command, b.label});
    return items;
}

// Each title is followed by a tab, the last one too; the rows are already tab-separated and are
// written as they are.
std::string KillBoardFileText(int16_t kind, const std::vector<std::string>& rows) {
    std::string text;
    for (const KillBoardColumn& c : KillBoardColumns(kind)) {
        text += OnlineString(c.title) + "\t";
    }
    text += "\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// ---------------------------------------------------------------- the window

CKillBoardWnd::CKillBoardWnd() { RegisterBoardStrings(); }

CKillBoardWnd::~CKillBoardWnd() { DestroyBoard(); }

int CKillBoardWnd::Create(CWnd* parent) {
    CreateBoardPopup(*this, parent);
    return 1;
}

int CKillBoardWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    BringWindowToTop();
    m_nRowsReceived = 0;
    m_rows.clear();
    // Kind 0 lets OnHostBoard adopt whichever board arrives first.
    m_id = CHostMsgId(2, 0);
    const BoardSpot spots[] = {{{542, 412, 618, 442}, 5485, kCmdClose},
                               {{173, 415, 223, 440}, 5488, CGridBox::kCmdScrollDown},
                               {{99, 415, 150, 440}, 5487, CGridBox::kCmdScrollUp},
                               {{40, 416, 80, 440}, 5754, kCmdHelp}};
    AddBoardSpots(*this, spots);
    std::vector<BoardSpot> buttons;
    for (const KillBoardButton& b : KillBoardButtons()) buttons.push_back({b.rect, b.label, b.command});
    AddBoardSpots(*this, buttons);
    return 1;
}

// The grid is made on the first call only; later calls just bring the window back. The cross goes
// on the button of the stored kind, which OnHostBoard has written just before, so it marks the
// board now arriving.
void CKillBoardWnd::ShowBoard() {
    if (!m_bSetUp) {
        m_grid.Create("killbd__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480},
                      RECT{20, 45 + g_TextHeight, 620, 310}, this, 0);
        m_grid.SetTextColor(gfx::Rgb(0xBDBDAD));
        m_bSetUp = 1;
        if (const KillBoardButton* b = KillBoardButtonOfKind(StoredKillBoardKind()))
            m_grid.SetCrossRect(b->rect.left, b->rect.top, b->rect.right, b->rect.bottom);
    }
    ShowWindow(SW_SHOW);
    BringWindowToTop();
}

void CKillBoardWnd::OnHostBoard(CHostMessage message) {
    if (message.GetTextLength() < 2) return;
    // The kind is the second character less 33, so '&' (38) is kind 5. Hence the length check
    // above.
    if (m_id.GetKind() == 0) m_id = CHostMsgId(2, message.GetText()[1] - 33);
    const int16_t kind = static_cast<int16_t>(message.GetText()[1] - 33);
    // After SelectBoard has changed m_id, parts of the previous board that are still on their way
    // fail this test and do not mix with the new rows.
    if (!IsKillBoardReply(kind) || kind != m_id.GetKind()) return;
    g_System.GetProfile().WriteProfileInt(kKillBoardSection, kKillBoardKey, kind);
    // Only the first part sets up the columns. ClearRows puts the count back to 0, so a newly
    // chosen board gets its own.
    if (m_nRowsReceived == 0) {
        ShowBoard();
        const auto columns = KillBoardColumns(kind);
        m_grid.SetColumnCount(static_cast<int32_t>(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i)
            m_grid.AddColumnById(static_cast<int32_t>(i), columns[i].width, columns[i].title, columns[i].key);
    }
    // The rows are all read before the loop starts, so raising the count inside it does not
    // disturb the squadron ranks. The grid takes the row before it is moved into m_rows.
    for (std::string& row : ReadKillBoardRows(message, kind, m_nRowsReceived)) {
        m_grid.AddRow(row);
        m_rows.push_back(std::move(row));
        ++m_nRowsReceived;
    }
    if (m_grid.IsWindow()) m_grid.Invalidate();
}

// The new kind is set first, so that late replies of the old one are refused, and the stop goes
// out before the request so that it cannot end the new transfer.
void CKillBoardWnd::SelectBoard(UINT command) {
    const KillBoardButton* b = KillBoardButtonOfCommand(command);
    if (!b) return;
    if (m_grid.IsWindow()) m_grid.SetCrossRect(b->rect.left, b->rect.top, b->rect.right, b->rect.bottom);
    m_id = CHostMsgId(2, b->kind);
    StopBoard();
    SendBoardRequest(2, b->kind);
}

void CKillBoardWnd::StopBoard() {
    SendStop();
    ClearRows();
}

void CKillBoardWnd::ClearRows() {
    if (m_grid.IsWindow()) m_grid.ResetContent();
    m_rows.clear();
    m_nRowsReceived = 0;
}

// Kind 0 means no board has been chosen or received, and the stored choice is then left alone.
void CKillBoardWnd::KeepKind() const {
    if (m_id.GetKind() != 0) g_System.GetProfile().WriteProfileInt(kKillBoardSection, kKillBoardKey, m_id.GetKind());
}

void CKillBoardWnd::SendStop() const { SendBoardRequest(2, 23); }

// Stops the host from sending on to a hidden window, after storing the board for next time.
void CKillBoardWnd::HidePopup() {
    KeepKind();
    SendStop();
    CDibPopupWnd::HidePopup();
}

// The clicked row may be unset, or past the end once the rows have been cleared. Both give an
// empty string, on which the callers send nothing.
std::string CKillBoardWnd::ClickedField(int i) const {
    if (m_nClickedRow < 0 || static_cast<size_t>(m_nClickedRow) >= m_rows.size()) return {};
    return BoardField(m_rows[static_cast<size_t>(m_nClickedRow)], i);
}

void CKillBoardWnd::OnOpenMenu() {
    CArenaMenu* menu = m_grid.GetPopupMenu();
    const POINT click = m_grid.GetClickPoint();
    const int32_t row = m_grid.RowFromPoint(click.x, click.y);
    if (row >= 0 && row < static_cast<int32_t>(m_rows.size())) m_nClickedRow = row;
    if (!menu) return;
    // A click below the last row is passed as -1, so the menu offers no info item that would act
    // on the row clicked earlier.
    for (const KillBoardMenuItem& item : KillBoardMenu(m_id.GetKind(), row < static_cast<int32_t>(m_rows.size()) ? row : -1))
        menu->AppendStringId(MF_STRING, item.command, item.label);
}

void CKillBoardWnd::OnPlayerInfo() {
    const std::string cpid = ClickedField(2);
    if (!cpid.empty()) SendBoardRequest(2, 9, cpid);
}

void CKillBoardWnd::OnSquadronInfo() {
    // On a squadron board field 2 is the leader's CPID, and (7,9) asks for the squadron by it, as
    // the headquarters does with the player's own.
    const std::string cpid = ClickedField(2);
    if (!cpid.empty()) SendBoardRequest(7, 9, cpid);
}

bool CKillBoardWnd::SaveTo(const std::string& path) {
    // Null means the player gave up, and nothing is written.
    const char* mode = AskFileOpenMode(this, path);
    if (!mode) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    const std::string text = KillBoardFileText(m_id.GetKind(), m_rows);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first so that the file is closed even after a failed write; its own result
    // counts because buffered text may fail only then.
    return std::fclose(f) == 0 && ok;
}

void CKillBoardWnd::OnSaveToFile() {
    CFileDialog dlg(false, "txt", "", OFN_HIDEREADONLY, OnlineString(5840), this);
    if (dlg.DoModal() != IDOK) return;
    SaveTo(dlg.GetPathName());
}

bool CKillBoardWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // The buttons and the menu items share their commands, so both arrive here.
    if (KillBoardButtonOfCommand(id)) {
        SelectBoard(id);
        return true;
    }
    if (m_grid.OnPageCommand(id)) return true;
    switch (id) {
        case CGridBox::kCmdBuildMenu:
            OnOpenMenu();
            return true;
        case kCmdPlayerInfo:
            OnPlayerInfo();
            return true;
        case kCmdSquadronInfo:
            OnSquadronInfo();
            return true;
        case kCmdSave:
            OnSaveToFile();
            return true;
        case kCmdHelp:
        case kCmdHelpKey:
            WinHelp(0x200AA);
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- the headquarters' side

CKillBoardWindow::CKillBoardWindow() { m_wnd.Create(nullptr); }

// Does nothing without a window, so the destructor can call it again after an explicit destroy.
// The stop and the stored kind come first, while the board still exists.
void CKillBoardWnd::DestroyBoard() {
    if (!IsWindow()) return;
    SendStop();
    KeepKind();
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    DestroyWindow();
}

// Must run before the first kill board reply, which the headquarters otherwise logs and drops. A
// window is made only when the headquarters calls the maker.
void InstallKillBoard() {
    SetKillBoardFactory([] { return std::make_unique<CKillBoardWindow>(); });
}
