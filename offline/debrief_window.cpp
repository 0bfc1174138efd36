/*
 * Shows the debriefing in a popup window with a text panel that turns pages and a kill board
 * beside it. InstallOfflineRoadWindows hands the offline flow the functions that open and close
 * the window; opening copies the debrief into the page, creates the window and lays out its hot
 * spots. The page wraps its lines at the first drawing and from then on only changes the page
 * number and repaints. OK and Cancel lead to a campaign step or back to a room, depending on the
 * debrief's kind and the current room's title. One global owns the open window, and a second keeps
 * a closed one alive until its running command has returned.
 */
#include "offline/debrief_window.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "core/system.h"
#include "offline/briefing_room.h"
#include "offline/campaign_end.h"
#include "offline/campaign_save.h"
#include "frontend/grid_columns.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "offline/top_ten.h"
#include "platform/base/string_table.h"

namespace {

constexpr gfx::Rgb kDebriefInk = 0xBDBDAD;  // (189, 189, 173)

const platform::StringResource kDebriefWindowStrings[] = {
    {5667, "Fly Again"},
    {5668, "Fly Next Mission"},
    {5669, "Victories:"},
    {5670, "Assists:"},
    {5671, "Group"},
    {5672, "Losses:"},
    {5673, "Hit:"},
    {5674, "Destroyed:"},
    {5675, "Targets"},
    {5676, "Campaign Totals"},
    {5677, "Points:"},
    {5765, "Save the\r\nCampaign"},
    {5969, "DEBRIEFING"},
    {5970, "KILL BOARD"},
    {6178, "High\nScores"},
    {6193, "Close\nDebrief"},
};

void RegisterDebriefWindowStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kDebriefWindowStrings); });
}

// Until the text metrics are set, this and the next function fall back to 16 and 7 pixels, so the
// layout never divides by a zero height.
int32_t DebriefLineHeight() { return g_TextHeight > 0 ? g_TextHeight : 16; }
int32_t DebriefCharWidth() { return g_CharWidth > 0 ? g_CharWidth : 7; }

// The format must take exactly one int; a result longer than 31 characters is cut.
std::string Figure(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The window on screen, and the one closed while its own command ran (freed with the next).
std::unique_ptr<CDebriefBaseWnd> g_DebriefWnd;
std::unique_ptr<CDebriefBaseWnd> g_ClosedDebriefWnd;

// Null when there is no current room or it is another kind of room, so callers test the result
// before using it.
COfflineBriefingRoom* DebriefBriefingRoom() { return dynamic_cast<COfflineBriefingRoom*>(g_pOfflineRoom); }

}  // namespace

// Splits at the last blank that still fits; the blank stays with the head. With a width of 8 and
// one unit per character, "one two three" gives "one two " and "three". Returns false, leaving
// head and rest untouched, when the line fits or when its first word alone is too wide; such a
// word stays whole.
bool SplitDebriefLine(const std::string& line, int32_t width, const std::function<int32_t(const std::string&)>& measure,
                      std::string* head, std::string* rest) {
    if (measure(line) <= width) return false;
    size_t taken = 0;
    while (taken < line.size()) {
        const size_t blank = line.find(' ', taken);
        const size_t end = blank == std::string::npos ? line.size() : blank + 1;
        if (measure(line.substr(0, end)) > width) break;
        taken = end;
    }
    // Past this test both parts hold at least one character, so the rest is shorter than the line
    // and repeated splitting comes to an end.
    if (taken == 0 || taken >= line.size()) return false;
    *head = line.substr(0, taken);
    *rest = line.substr(taken);
    return true;
}

void WrapDebriefLines(std::vector<std::string>& lines, int32_t width,
                      const std::function<int32_t(const std::string&)>& measure) {
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string head, rest;
        if (!SplitDebriefLine(lines[i], width, measure, &head, &rest)) continue;
        lines[i] = head;
        // The rest goes in right behind its head, so the next turn of the loop measures it and
        // splits it again if it is still too wide.
        lines.insert(lines.begin() + std::ptrdiff_t(i) + 1, rest);
    }
}

// Takes the line height H before the character width W. For a campaign with H 16 and W 7 the text
// panel is 21, 56 to 433, 384, which gives 328 / 16 = 20 lines a page and a wrap width of 412,
// exactly the panel's width.
DebriefLayout DebriefLayoutFor(bool campaign, int32_t H, int32_t W) {
    DebriefLayout l;
    const int32_t bottom = campaign ? 400 : 410;
    l.text = RECT{W + (campaign ? 14 : 15), H + 40, 440 - W, bottom - H};
    // A line height larger than the panel still shows one line a page.
    l.linesPerPage = std::max(1, H > 0 ? (l.text.bottom - l.text.top) / H : 1);
    l.wrapWidth = (campaign ? 426 : 425) - 2 * W;
    l.board = RECT{W + 440, H + 40, 625 - W, bottom - H};
    l.valueLeft = l.board.right - 2 * W;
    // The campaign board has fourteen rows and a dividing line, so its step shrinks to fit: 328 /
    // 21 = 15 instead of 16. The mission board has eight rows and can space them at one and a half
    // lines, 24 for H 16.
    l.rowStep = campaign ? std::min(H, (l.board.bottom - l.board.top) / 21) : H * 3 / 2;
    return l;
}

// The result counts from 0: with 20 lines a page, 20 lines end on page 0 and 21 lines on page 1.
// An empty text still has page 0.
int32_t DebriefLastPage(int32_t lines, int32_t linesPerPage) {
    return lines <= 0 || linesPerPage <= 0 ? 0 : (lines - 1) / linesPerPage;
}

// Gives 8 rows for a mission and 14 for a campaign. Render relies on their order: it spaces them
// by index, draws the dividing line before row 8 and treats row 10 as the points. A row added or
// moved here needs the same change there.
std::vector<std::pair<std::string, std::string>> DebriefKillBoardRows(const OfflineDebrief& d) {
    RegisterDebriefWindowStrings();
    const DebriefFigures& f = d.figures;
    std::vector<std::pair<std::string, std::string>> rows = {
        {LoadString(5669), Figure("%2d", f.playerVictories)}, {LoadString(5670), Figure("%2d", f.playerAssists)},
        {LoadString(5671), ""},                                {LoadString(5669), Figure("%2d", f.groupVictories)},
        {LoadString(5672), Figure("%2d", f.groupLosses)},      {LoadString(5675), ""},
        {LoadString(5673), Figure("%2d", f.targetsHit)},       {LoadString(5674), Figure("%2d", f.targetsDestroyed)},
    };
    if (d.campaign) {
        rows.push_back({LoadString(5676), ""});
        rows.push_back({LoadString(5669), Figure("%3d", d.campaignVictories)});
        rows.push_back({LoadString(5677), Figure("%5d", d.campaignPoints)});
        rows.push_back({LoadString(5671), ""});
        rows.push_back({LoadString(5669), Figure("%3d", d.campaignGroupVictories)});
        rows.push_back({LoadString(5672), Figure("%3d", d.campaignGroupLosses)});
    }
    return rows;
}

// ---- The page ----

CDebriefPage::CDebriefPage() {
    BindMessage(WM_PAINT, &CDebriefPage::OnPaintPage);
    BindMessage(kMsgOfferTopTen, &CDebriefPage::OnOfferTopTen);
}

// Besides drawing, this settles the paging state: it wraps the lines, computes the last page and
// clamps the current one. NextPage depends on the m_lastPage left here.
std::unique_ptr<gfx::Canvas32> CDebriefPage::Render() {
    RegisterDebriefWindowStrings();
    const bool campaign = m_debrief.campaign;
    const int32_t H = DebriefLineHeight(), W = DebriefCharWidth();
    const DebriefLayout l = DebriefLayoutFor(campaign, H, W);
    auto measure = [this](const std::string& s) { return gfx::MeasureText(m_font, s, gfx::kTextSingleLine).width; };
    // Wrapping changes the stored lines, so it is done once, when the font is there to measure
    // with; later drawings reuse the result.
    if (!m_bWrapped) {
        WrapDebriefLines(m_debrief.lines, l.wrapWidth, measure);
        m_bWrapped = true;
    }
    m_lastPage = DebriefLastPage(int32_t(m_debrief.lines.size()), l.linesPerPage);
    m_page = std::clamp(m_page, 0, m_lastPage);

    auto canvas = std::make_unique<gfx::Canvas32>(CDebriefBaseWnd::kWidth, CDebriefBaseWnd::kHeight);
    gfx::Canvas32& c = *canvas;
    c.Fill(gfx::Rect{0, 0, c.Width(), c.Height()}, 0);
    // Only the part common to canvas and picture is copied; the rest keeps the fill colour 0.
    const int32_t pw = std::min(c.Width(), m_dib.GetWidth()), ph = std::min(c.Height(), m_dib.GetHeight());
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw;) {
            const gfx::Rgb col = m_dib.GetPixelColour(x, y);
            // Neighbouring pixels of one colour are gathered into a run and filled as one
            // rectangle, which saves a fill call for every pixel.
            int32_t x1 = x + 1;
            while (x1 < pw && m_dib.GetPixelColour(x1, y) == col) ++x1;
            c.Fill(gfx::Rect{x, y, x1, y + 1}, col);
            x = x1;
        }
    // The frame lines.
    if (campaign) {
        c.Line(14, 40, 625, 40, kDebriefInk, 3);
        c.Line(440, 35, 440, 400, kDebriefInk, 3);
    } else {
        c.Line(15, 40, 625, 40, kDebriefInk, 3);
        c.Line(440, 35, 440, 410, kDebriefInk, 3);
    }
    const unsigned centred = gfx::kTextCentre | gfx::kTextVCentre | gfx::kTextSingleLine;
    // DEBRIEFING.
    c.Text(m_font, LoadString(5969), gfx::Rect{l.text.left, 10, l.text.right, 40}, kDebriefInk, centred);
    int32_t y = l.text.top;
    const size_t first = size_t(m_page) * size_t(l.linesPerPage);
    for (size_t i = first; i < m_debrief.lines.size() && i < first + size_t(l.linesPerPage); ++i, y += H)
        c.Text(m_font, m_debrief.lines[i], gfx::Rect{l.text.left, y, l.text.right, y + H}, kDebriefInk,
               gfx::kTextLeft | gfx::kTextSingleLine);
    // Draws a shaft from tail to tip and two strokes from the sides at mid height to the tip;
    // swapping top and bottom turns the arrow round.
    auto arrow = [&](const RECT& r, bool up) {
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int32_t tip = up ? r.top : r.bottom, tail = up ? r.bottom : r.top;
        c.Line(cx, tail, cx, tip, kDebriefInk, 3);
        c.Line(r.left, cy, cx, tip, kDebriefInk, 3);
        c.Line(cx, tip, r.right, cy, kDebriefInk, 3);
    };
    // The arrows show that there is more text: up when an earlier page exists, down when a later
    // one does. They stand in the W pixels between the text panel and the dividing line at x 440.
    if (m_page > 0) arrow(RECT{l.text.right, l.text.top - H, l.text.right + W, l.text.top}, true);
    if (m_page < m_lastPage) arrow(RECT{l.text.right, l.text.bottom, l.text.right + W, l.text.bottom + H}, false);
    // KILL BOARD.
    c.Text(m_font, LoadString(5970), gfx::Rect{l.board.left, 10, l.board.right, 40}, kDebriefInk, centred);
    const auto rows = DebriefKillBoardRows(m_debrief);
    const int32_t S = l.rowStep;
    // Steps before each row: the headings ("Group", "Targets") are two steps down.
    const int32_t steps[14] = {0, 1, 2, 1, 1, 2, 1, 1, 0, 2, 1, 2, 1, 1};
    y = l.board.top;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The campaign totals begin here: the line lies two steps under the last mission row and
        // the heading half a step under the line, which is why steps[8] is 0.
        if (i == 8) {
            y += 2 * S;
            c.Line(l.board.left, y, l.board.right, y, kDebriefInk, 3);
            y += S / 2;
        }
        // With a mission step of 24 the eight rows lie 0, 24, 72, 96, 120, 168, 192 and 216 pixels
        // below the top of the board.
        y += steps[i] * S;
        const bool points = i == 10;
        // The points figure has five places, so its column starts at the middle of the board
        // instead of the narrow column at the right edge.
        const int32_t split = points ? (l.board.left + l.board.right) / 2 : l.valueLeft;
        c.Text(m_font, rows[i].first, gfx::Rect{l.board.left, y, split, y + H}, kDebriefInk,
               gfx::kTextLeft | gfx::kTextSingleLine);
        if (!rows[i].second.empty())
            c.Text(m_font, rows[i].second, gfx::Rect{split, y, l.board.right, y + H}, kDebriefInk,
                   gfx::kTextRight | gfx::kTextSingleLine);
    }
    return canvas;
}

LRESULT CDebriefPage::OnPaintPage(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    // The High Score! dialog is modal: it runs once the paint is over.
    if (!m_bOffered) {
        // Set before the message is posted, so that repaints, such as those after a page turn, do
        // not offer the high score again.
        m_bOffered = true;
        PostMessage(kMsgOfferTopTen);
    }
    return 0;
}

LRESULT CDebriefPage::OnOfferTopTen(WPARAM, LPARAM) {
    OfferTopTen(m_debrief.score, m_debrief.totalFailure, m_debrief.missionTitle);
    return 0;
}

// Stops at the last page. The page number changes even without a screen window; only the repaint
// needs one.
void CDebriefPage::NextPage() {
    if (m_page < m_lastPage) {
        ++m_page;
        if (IsWindow()) Invalidate();
    }
}

void CDebriefPage::PrevPage() {
    if (m_page > 0) {
        --m_page;
        if (IsWindow()) Invalidate();
    }
}

// ---- The window ----

CDebriefBaseWnd::CDebriefBaseWnd(const OfflineDebrief& debrief) {
    RegisterDebriefWindowStrings();
    // The page works on its own debrief, so wrapping the lines later does not touch the caller's.
    m_page.m_debrief = debrief;
    // However the window is destroyed, its hot spots go with it; InitPicture adds them anew for a
    // new window.
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bCreated = 0;
        m_HotSpots.clear();
        return 0;
    });
    BindMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM l) -> LRESULT {
        // The normal handling runs first; raising the score board afterwards keeps it above the
        // debrief.
        OnShowWindow(show, l);
        BringTopTenToFront();
        return 0;
    });
}

CDebriefBaseWnd::~CDebriefBaseWnd() {
    CloseTopTen();  // the board goes with its debriefing
    // The child page goes before its parent. Both are tested because closeDebrief may have
    // destroyed the screen windows long before the object is freed.
    if (m_page.IsWindow()) m_page.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CDebriefBaseWnd::Create() {
    int32_t sw = 1024, sh = 768;
    g_System.GetScreenSize(&sw, &sh);
    DibPopupParams p;
    p.left = (sw - kWidth) / 2;
    p.top = (sh - kHeight) / 2;
    p.right = p.left + kWidth;
    p.bottom = p.top + kHeight;
    p.style = WS_VISIBLE;
    const std::string title = g_pOfflineRoom ? g_pOfflineRoom->GetTitle() : std::string();
    // Settled ahead of the base class's Create because InitPicture reads it. 0 means that the room
    // offers no way to leave, and a mission debrief then gets no such hot spot.
    m_nLeaveText = Campaign() || title == "Briefing Room" ? 5764 : title == "Main Airfield" ? 6193 : 0;
    m_bCreated = CDibPopupWnd::Create(p);
    // The window can be dragged by the heading strip, which ends just above the frame line at y
    // 40.
    m_rcDragArea = RECT{0, 0, kWidth, 39};
    return m_bCreated;
}

int CDebriefBaseWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    m_page.Create(Campaign() ? "campdbf_.dib" : "msndbf__.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, this,
                  0);
    struct SpotDef {
        RECT r;
        UINT text, command;
    };
    std::vector<SpotDef> spots;
    // The same command ids carry different meanings: IDOK is Fly Next Mission in a campaign, where
    // Fly Again has a command of its own, but Fly Again in a mission debrief. HidePopup makes the
    // same distinction.
    if (Campaign()) {
        spots = {{{38, 415, 80, 443}, 5754, kCmdHelp},        {{108, 415, 152, 443}, 5765, kCmdSave},
                 {{170, 385, 236, 405}, 5667, kCmdFlyAgain},  {{172, 415, 281, 443}, 5668, IDOK},
                 {{305, 415, 353, 443}, 5756, kCmdBack},      {{377, 415, 426, 443}, 5755, kCmdMore},
                 {{452, 415, 519, 443}, 6178, kCmdHighScores}, {{542, 413, 617, 443}, 5764, IDCANCEL}};
    } else {
        spots = {{{36, 412, 84, 442}, 5754, kCmdHelp},  {{98, 412, 152, 442}, 5756, kCmdBack},
                 {{168, 412, 226, 442}, 5755, kCmdMore}, {{242, 412, 312, 442}, 5667, IDOK},
                 {{331, 412, 399, 442}, 6178, kCmdHighScores}};
        if (m_nLeaveText) spots.push_back({{542, 410, 618, 440}, m_nLeaveText, IDCANCEL});
    }
    for (const SpotDef& s : spots) {
        auto* region = new CPolyRegion;
        region->SetRect(s.r);
        const int i = AddHotSpot(region, s.text, s.command);
        m_HotSpots[size_t(i)].tip->Scale(1.0, 1.0);
    }
    BringWindowToTop();
    return 1;
}

void CDebriefBaseWnd::HidePopup() {
    // OK: Fly Again (mission) or Fly Next Mission (campaign).
    if (Campaign()) {
        // Returns at once, because moving the campaign on can close this window.
        ContinueCampaign();
        return;
    }
    const std::string title = g_pOfflineRoom ? g_pOfflineRoom->GetTitle() : std::string();
    // The room's title decides how to fly again: the briefing room starts its own flight, the main
    // airfield an instant action. Under any other title nothing happens.
    if (title == "Briefing Room") {
        if (COfflineBriefingRoom* room = DebriefBriefingRoom()) room->Fly();
    } else if (title == "Main Airfield") {
        CMainAirfield::OnInstantAction(0, 0, 0);
    }
}

void CDebriefBaseWnd::EndPopup() {
    // Cancel (the Return or Close hot spot, Esc).
    if (Campaign()) {
        LeaveDebriefForOperations();
        return;
    }
    const std::string title = g_pOfflineRoom ? g_pOfflineRoom->GetTitle() : std::string();
    if (title == "Briefing Room") {
        if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("operations");
    } else if (title == "Main Airfield") {
        // No room change follows at the airfield, so the window is taken down here. The object
        // itself stays in g_DebriefWnd until the next debriefing replaces it.
        CDibPopupWnd::HidePopup();
        if (IsWindow()) DestroyWindow();
    }
}

// OK and Cancel are not handled here and pass to the base class with every other unknown command.
bool CDebriefBaseWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kCmdHelp:
        case kCmdHelpKey:
            WinHelp(Campaign() ? 0x2015A : 0x200F9);
            return true;
        case kCmdBack:
            m_page.PrevPage();
            return true;
        case kCmdMore:
            m_page.NextPage();
            return true;
        case kCmdHighScores:
            ShowTopTenBoard(this);
            return true;
        case kCmdSave:
            // A mission debrief has nothing to save; the command still counts as handled.
            if (Campaign()) {
                CSaveCampaignDlg dlg(this);
                dlg.DoModal();
            }
            return true;
        case kCmdFlyAgain:
            if (COfflineBriefingRoom* room = DebriefBriefingRoom()) room->Fly();
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}

// Null before the first debriefing and after closeDebrief. After a Cancel at the main airfield the
// object is still returned though its screen window is gone, so test IsWindow before using it as
// one.
CDebriefBaseWnd* OpenDebriefWindow() { return g_DebriefWnd.get(); }

void InstallOfflineRoadWindows() {
    OfflineRoadScreens s;
    s.showDebrief = [](const OfflineDebrief& debrief) {
        g_ClosedDebriefWnd.reset();
        if (g_DebriefWnd && g_DebriefWnd->IsWindow()) g_DebriefWnd->DestroyWindow();
        // The new object is built first, then the assignment frees the old one, whose destructor
        // closes the score board; Create comes after both, so that clean-up cannot disturb the new
        // window.
        g_DebriefWnd = std::make_unique<CDebriefBaseWnd>(debrief);
        g_DebriefWnd->Create();
    };
    s.closeDebrief = [] {
        if (!g_DebriefWnd) return;
        // The window may be closing from one of its own commands: it is destroyed now and
        // freed with the next debriefing (or at exit).
        if (g_DebriefWnd->m_page.IsWindow()) g_DebriefWnd->m_page.DestroyWindow();
        if (g_DebriefWnd->IsWindow()) g_DebriefWnd->DestroyWindow();
        // The move leaves g_DebriefWnd null, so a second close does nothing, and it frees any
        // window parked here earlier.
        g_ClosedDebriefWnd = std::move(g_DebriefWnd);
    };
    s.showClosing = [](const CampaignClosingScreen& screen) {
        CCampaignEndDlg dlg;
        dlg.SetUp(screen.picture, screen.ending);
    };
    s.showCampaignStatus = [](const std::string& missionText, const std::string& ordersText) {
        // The status is dropped when the current room is not the briefing room.
        if (auto* room = dynamic_cast<COfflineBriefingRoom*>(g_pOfflineRoom)) room->ShowCampaignStatus(missionText, ordersText);
    };
    SetOfflineRoadScreens(std::move(s));
}
