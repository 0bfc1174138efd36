/*
 * Decides whether a flight score earns a place among ten saved rows, asks the player for initials
 * if the profile says so, and draws the result in a popup window. OfferTopTen starts the chain: it
 * makes the window object, then OfferTopTenScore reads the rows, runs the prompt and writes the
 * table back. The table from GlobalTopTen is shared by the scoring path and the page, which reads
 * it afresh for each paint. The window object also marks that an offer has been made, so
 * CloseTopTen has to run before another score can be offered.
 */
#include "offline/top_ten.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/system.h"
#include "frontend/grid_columns.h"
#include "frontend/offline_front.h"
#include "platform/base/string_table.h"

// Null until OfferTopTen runs and again after CloseTopTen. The object can exist without a window;
// m_bCreated tells the two states apart.
CTopTenWnd* g_TopTenWnd = nullptr;

namespace {

constexpr gfx::Rgb kTopTenInk = 0xBDBDAD;  // (189, 189, 173)
constexpr int kInitialsEdit = 1147, kShowBoardCheck = 1470, kNeverShowCheck = 1520, kAlwaysRecord = 1518,
              kNeverRecord = 1519;
// Used twice: the dialog validates against it, and TopTenTable::Write cuts to it, which also
// covers initials that come from the profile or from a replaced prompt.
constexpr size_t kMaxInitials = 3;

// Both radio buttons start disabled; OnNeverShow enables them while the "Never show" box is
// ticked.
const DialogResource kHighScoreDialog{291, "High Score!", {
    {Control::Static, IDC_STATIC, "Please enter your initials for the Top Ten board:"},
    {Control::Edit, kInitialsEdit, ""},
    {Control::CheckBox, kShowBoardCheck, "Show me the Top Ten Board now"},
    {Control::CheckBox, kNeverShowCheck, "Never show me this message again"},
    {Control::RadioButton, kAlwaysRecord, "Always record my high scores", Style::Disabled},
    {Control::RadioButton, kNeverRecord, "Never record my high scores", Style::Disabled},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
}};

const platform::StringResource kTopTenStrings[] = {
    {6194, "Close\nTop Ten"},
};

// Rows count from 0 and sections from 1, so row 0 is "TopScore1" and row 9 is "TopScore10". The
// plain "TopScore" section holds the settings instead.
std::string TopTenSection(int32_t row) { return "TopScore" + std::to_string(row + 1); }

HighScorePrompt g_HighScorePrompt;

// Runs the dialog modally and copies its fields out afterwards. After Cancel the initials and flag
// are filled in too, but ok is false and OfferTopTenScore then ignores them.
HighScoreAnswer RunHighScoreDialog(const std::string& initials, bool showBoard) {
    CHighScoreDlg dlg;
    dlg.m_strInitials = initials;
    dlg.m_bShowBoard = showBoard ? 1 : 0;
    HighScoreAnswer a;
    a.ok = dlg.DoModal() == IDOK;
    a.initials = dlg.m_strInitials;
    a.showBoard = dlg.m_bShowBoard != 0;
    return a;
}

std::tm Today() {
    const std::time_t now = std::time(nullptr);
    std::tm day{};
    localtime_r(&now, &day);
    return day;
}

}  // namespace

// tm_mon counts from 0 and tm_year from 1900, hence the two corrections: month 2, day 5, year 98
// gives " 3/ 5/1998".
std::string TopTenDate(const std::tm& day) {
    char text[32];
    std::snprintf(text, sizeof text, "%2d/%2d/%4d", day.tm_mon + 1, day.tm_mday, day.tm_year + 1900);
    return text;
}

// An empty first row stands for "not loaded yet", so later calls use the rows in memory. Empty
// rows score -1, so with fewer than ten rows any score from 0 up enters. On a full board whose
// last score is 500, 500 stays out and 501 enters.
bool TopTenTable::Read(int32_t score) {
    if (rows_[0].score < 0) {
        const auto& profile = g_System.GetProfile();
        for (int32_t i = 0; i < 10; ++i) {
            const std::string section = TopTenSection(i);
            const int32_t s = profile.GetProfileInt(section, "Score", -1);
            // Rows are stored without gaps, so the first section lacking a score ends the board.
            if (s < 0) break;
            rows_[size_t(i)].score = s;
            rows_[size_t(i)].initials = profile.GetProfileString(section, "Initials", "");
            rows_[size_t(i)].date = profile.GetProfileString(section, "Date", "");
            rows_[size_t(i)].title = profile.GetProfileString(section, "Title", "");
        }
    }
    return score > rows_[9].score;
}

// The strict comparison puts a tie below its equals: with 900, 500, 500, 300 a new 500 goes to
// index 3. Empty rows at -1 give way to any score from 0 up.
int32_t TopTenTable::InsertPosition(int32_t score) const {
    for (int32_t i = 0; i < 10; ++i)
        if (rows_[size_t(i)].score < score) return i;
    return 10;
}

// Needs a preceding Read: on an unloaded table the new score would land in row 0 and overwrite the
// saved first row.
void TopTenTable::Write(int32_t score, const std::string& title, const std::string& initials, const std::tm& today) {
    const int32_t at = InsertPosition(score);
    if (at >= 10) return;
    // Shifts from the bottom up so that each row is copied before it is overwritten; row 9 drops
    // out.
    for (int32_t i = 9; i > at; --i) rows_[size_t(i)] = rows_[size_t(i - 1)];
    rows_[size_t(at)] = TopTenEntry{title, initials.substr(0, kMaxInitials), TopTenDate(today), score};
    const auto& profile = g_System.GetProfile();
    // Every filled row is rewritten, since each one below the insertion point now belongs to a
    // different section number.
    for (int32_t i = 0; i < 10 && rows_[size_t(i)].score >= 0; ++i) {
        const std::string section = TopTenSection(i);
        const TopTenEntry& e = rows_[size_t(i)];
        profile.WriteProfileInt(section, "Score", e.score);
        profile.WriteProfileString(section, "Initials", e.initials);
        profile.WriteProfileString(section, "Date", e.date);
        profile.WriteProfileString(section, "Title", e.title);
    }
}

// Built on the first call and kept for the rest of the run, so the rows outlive the board window.
TopTenTable& GlobalTopTen() {
    static TopTenTable table;
    return table;
}

// The order of the tests decides the result: a score too low gives NotEntered even for a total
// failure, and Read has loaded the rows for the board in either case. Clearing *showBoard first
// means that each early return leaves it false.
TopTenOffer OfferTopTenScore(int32_t score, bool totalFailure, const std::string& title, const HighScorePrompt& prompt,
                             const std::tm& today, bool* showBoard) {
    *showBoard = false;
    TopTenTable& table = GlobalTopTen();
    if (!table.Read(score)) return TopTenOffer::NotEntered;
    if (totalFailure) return TopTenOffer::Failure;
    const auto& profile = g_System.GetProfile();
    if (profile.GetProfileInt("TopScore", "Notify", 1) != 0) {
        // An empty prompt counts as Cancel, because a default HighScoreAnswer has ok false.
        const HighScoreAnswer a = prompt ? prompt(profile.GetProfileString("TopScore", "Initials", ""),
                                                  profile.GetProfileInt("TopScore", "ShowTopTen", 1) != 0)
                                         : HighScoreAnswer{};
        if (!a.ok) return TopTenOffer::Cancelled;
        profile.WriteProfileString("TopScore", "Initials", a.initials);
        // OK records this score whatever the dialog stored under "KeepScore"; that setting is
        // consulted on later offers, once "Notify" is 0.
        table.Write(score, title, a.initials, today);
        profile.WriteProfileInt("TopScore", "ShowTopTen", a.showBoard ? 1 : 0);
        *showBoard = a.showBoard;
        return TopTenOffer::Asked;
    }
    if (profile.GetProfileInt("TopScore", "KeepScore", 1) != 0) {
        table.Write(score, title, profile.GetProfileString("TopScore", "Initials", ""), today);
        return TopTenOffer::Recorded;
    }
    return TopTenOffer::NotRecorded;
}

// For H 16 and W 7 the table is (21, 56, 618, 384) and rowStep is 328 / 11 = 29. The column unit c
// is 7 + 3 = 10, giving edges 21, 51, 101, 161, 538 and 618. The date column is measured back from
// the right edge, so the title column takes whatever width is left.
TopTenLayout TopTenLayoutFor(int32_t H, int32_t W) {
    TopTenLayout l;
    l.table = RECT{W + 14, H + 40, 625 - W, 400 - H};
    // Eleven steps for ten rows leave a free strip below the last one.
    l.rowStep = (l.table.bottom - l.table.top) / 11;
    const int32_t c = W + W / 2;
    l.x[0] = l.table.left;
    l.x[1] = l.x[0] + 3 * c;
    l.x[2] = l.x[1] + 5 * c;
    l.x[3] = l.x[2] + 6 * c;
    l.x[4] = l.table.right - 8 * c;
    l.x[5] = l.table.right;
    return l;
}

// On 1024 x 768 the margins 192 and 144 become 212 and 164; a margin of 10 becomes 20. Zero and
// negative margins, from a screen no larger than the window, pass unchanged.
POINT TopTenWindowCorner(int32_t sw, int32_t sh) {
    auto place = [](int32_t v) { return v >= 20 ? v + 20 : v > 0 ? v * 2 : v; };
    return POINT{place((sw - 640) / 2), place((sh - 480) / 2)};
}

// ---- The dialog ----

CHighScoreDlg::CHighScoreDlg() : CDialog(kHighScoreDialog) {
    BindCommand(kNeverShowCheck, BN_CLICKED, &CHighScoreDlg::OnNeverShow);
}

// Shows the stored "KeepScore" choice even while the radio buttons are disabled, because
// StoreChoices reads them back regardless of their state.
bool CHighScoreDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const bool keep = g_System.GetProfile().GetProfileInt("TopScore", "KeepScore", 1) != 0;
    CheckRadioButton(kAlwaysRecord, kNeverRecord, keep ? kAlwaysRecord : kNeverRecord);
    GotoDlgCtrl(kInitialsEdit);
    CEdit edit(this, kInitialsEdit);
    // Selects the whole text, so typing replaces the remembered initials.
    edit.SetSel(0, -1);
    // False, by the MFC convention, keeps the focus that GotoDlgCtrl has just set.
    return false;
}

void CHighScoreDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kInitialsEdit, m_strInitials);
    // In MFC a DDV check belongs directly after the DDX call for its control, so that a failure
    // returns the focus to that control.
    DDV_MaxChars(pDX, m_strInitials, int(kMaxInitials));
    DDX_Check(pDX, kShowBoardCheck, m_bShowBoard);
}

void CHighScoreDlg::OnNeverShow() {
    const bool never = IsDlgButtonChecked(kNeverShowCheck) != 0;
    EnableDlgItem(kAlwaysRecord, never);
    EnableDlgItem(kNeverRecord, never);
}

// Shared by OK and Cancel, so a ticked "Never show" box lasts even when the score itself is not
// recorded. The box is stored inverted: ticked writes "Notify" 0.
void CHighScoreDlg::StoreChoices() {
    const auto& profile = g_System.GetProfile();
    profile.WriteProfileInt("TopScore", "Notify", IsDlgButtonChecked(kNeverShowCheck) ? 0 : 1);
    profile.WriteProfileInt("TopScore", "KeepScore", IsDlgButtonChecked(kAlwaysRecord) ? 1 : 0);
}

void CHighScoreDlg::OnOK() {
    StoreChoices();
    CDialog::OnOK();
}

void CHighScoreDlg::OnCancel() {
    StoreChoices();
    CDialog::OnCancel();
}

// ---- The board ----

CTopTenPage::CTopTenPage() { BindMessage(WM_PAINT, &CTopTenPage::OnPaintPage); }

std::unique_ptr<gfx::Canvas32> CTopTenPage::Render() {
    const int32_t H = g_TextHeight > 0 ? g_TextHeight : 16, W = g_CharWidth > 0 ? g_CharWidth : 7;
    const TopTenLayout l = TopTenLayoutFor(H, W);
    auto canvas = std::make_unique<gfx::Canvas32>(640, 480);
    gfx::Canvas32& c = *canvas;
    c.Fill(gfx::Rect{0, 0, 640, 480}, 0);
    // Clips the copy to the smaller of page and picture; the black fill shows where the picture
    // does not reach.
    const int32_t pw = std::min(640, m_dib.GetWidth()), ph = std::min(480, m_dib.GetHeight());
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw;) {
            const gfx::Rgb col = m_dib.GetPixelColour(x, y);
            // Joins equal neighbouring pixels into one Fill. x1 is exclusive: pixels 3 to 7 of one
            // colour give a strip from 3 to 8, and the scan resumes at 8.
            int32_t x1 = x + 1;
            while (x1 < pw && m_dib.GetPixelColour(x1, y) == col) ++x1;
            c.Fill(gfx::Rect{x, y, x1, y + 1}, col);
            x = x1;
        }
    c.Text(m_font, "TOP TEN", gfx::Rect{l.table.left, 10, l.table.right, 40}, kTopTenInk,
           gfx::kTextCentre | gfx::kTextVCentre | gfx::kTextSingleLine);
    const auto& rows = GlobalTopTen().Rows();
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t y = l.table.top + i * l.rowStep;
        char rank[16];
        std::snprintf(rank, sizeof rank, "%2d.", i + 1);
        const unsigned left = gfx::kTextLeft | gfx::kTextSingleLine;
        c.Text(m_font, rank, gfx::Rect{l.x[0], y, l.x[1], y + H}, kTopTenInk, left);
        const TopTenEntry& e = rows[size_t(i)];
        // An empty row keeps its rank number and leaves the other columns blank.
        if (e.score < 0) continue;
        c.Text(m_font, e.initials, gfx::Rect{l.x[1], y, l.x[2], y + H}, kTopTenInk, left);
        c.Text(m_font, std::to_string(e.score), gfx::Rect{l.x[2], y, l.x[3], y + H}, kTopTenInk, left);
        c.Text(m_font, e.title, gfx::Rect{l.x[3], y, l.x[4], y + H}, kTopTenInk, left);
        c.Text(m_font, e.date, gfx::Rect{l.x[4], y, l.x[5], y + H}, kTopTenInk, gfx::kTextRight | gfx::kTextSingleLine);
    }
    c.Line(14, 40, 625, 40, kTopTenInk, 3);
    return canvas;
}

LRESULT CTopTenPage::OnPaintPage(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}

CTopTenWnd::CTopTenWnd() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kTopTenStrings); });
    // Resets the state when the window goes but the object stays, so that ShowTopTenBoard calls
    // Create again and InitPicture adds its hot spots to an empty list.
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bCreated = 0;
        m_HotSpots.clear();
        return 0;
    });
}

// Destroys the windows here, while the members used by the WM_DESTROY handler still exist.
CTopTenWnd::~CTopTenWnd() {
    if (m_page.IsWindow()) m_page.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CTopTenWnd::Create(CWnd* parent) {
    int32_t sw = 1024, sh = 768;
    g_System.GetScreenSize(&sw, &sh);
    const POINT at = TopTenWindowCorner(sw, sh);
    DibPopupParams p;
    p.left = at.x, p.top = at.y, p.right = at.x + 640, p.bottom = at.y + 480;
    p.style = WS_VISIBLE;
    p.parent = parent;
    m_bCreated = CDibPopupWnd::Create(p);
    // The top 39 pixel rows, which hold the title, serve as the drag area.
    m_rcDragArea = RECT{0, 0, 640, 39};
    return m_bCreated;
}

int CTopTenWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    m_page.Create("topten__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, this, 0);
    const struct {
        RECT r;
        UINT text, command;
    } spots[] = {{{40, 410, 80, 440}, 5754, 150}, {{542, 410, 618, 440}, 6194, IDCANCEL}};
    // Each spot pairs a rectangle with a text id and the command that OnCommand receives: 150 is
    // handled there, IDCANCEL goes on to the base class.
    for (const auto& s : spots) {
        auto* region = new CPolyRegion;
        region->SetRect(s.r);
        const int i = AddHotSpot(region, s.text, s.command);
        m_HotSpots[size_t(i)].tip->Scale(1.0, 1.0);
    }
    BringWindowToTop();
    return 1;
}

// Destroys the windows but leaves g_TopTenWnd set, so the board can be reopened without a second
// offer.
void CTopTenWnd::EndPopup() {
    if (m_page.IsWindow()) m_page.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

bool CTopTenWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == 150 || LOWORD(wParam) == 1094) {
        WinHelp(0x2015D);
        return true;
    }
    return CDibPopupWnd::OnCommand(wParam, lParam);
}

void SetHighScorePrompt(HighScorePrompt prompt) { g_HighScorePrompt = std::move(prompt); }

void OfferTopTen(int32_t score, bool totalFailure, const std::string& title) {
    if (g_TopTenWnd) return;
    // Set before the prompt runs: the modal dialog pumps messages, and a repaint that calls back
    // in here must find the guard in place. The object is made even if the score does not enter,
    // because ShowTopTenBoard needs it.
    g_TopTenWnd = new CTopTenWnd;
    bool show = false;
    OfferTopTenScore(score, totalFailure, title, g_HighScorePrompt ? g_HighScorePrompt : RunHighScoreDialog, Today(),
                     &show);
    if (show) g_TopTenWnd->Create(nullptr);
}

void ShowTopTenBoard(CWnd* parent) {
    if (!g_TopTenWnd) return;
    if (g_TopTenWnd->m_bCreated) g_TopTenWnd->ShowWindow(SW_SHOW);
    else g_TopTenWnd->Create(parent);
}

void BringTopTenToFront() {
    if (g_TopTenWnd && g_TopTenWnd->m_bCreated) g_TopTenWnd->BringWindowToTop();
}

void CloseTopTen() {
    // Deleting null is harmless, so this may be called without an offer. Resetting the pointer
    // lets the next OfferTopTen through.
    delete g_TopTenWnd;
    g_TopTenWnd = nullptr;
}
