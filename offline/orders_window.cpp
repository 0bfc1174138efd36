/*
 * Turns a mission's description and its orders into pages of text and shows them in a picture
 * popup. SetText splits the two texts into lines and marks them unwrapped; the pane wraps them at
 * its next drawing, when the font can be measured, and then draws only the current page. Create
 * places the popup, and InitPicture gives it the pane and the hot spots. Hot spot commands arrive
 * in OnCommand, which turns the pane's pages itself and leaves accepting and declining to the base
 * popup.
 */
#include "offline/orders_window.h"

#include <algorithm>

#include "core/system.h"
#include "frontend/grid_columns.h"
#include "frontend/offline_front.h"
#include "frontend/room.h"
#include "platform/base/string_table.h"

namespace {

constexpr gfx::Rgb kOrdersInk = 0xBDBDAD;  // (189, 189, 173)

int32_t OrdersLineHeight() { return g_TextHeight > 0 ? g_TextHeight : 16; }
int32_t OrdersCharWidth() { return g_CharWidth > 0 ? g_CharWidth : 7; }

// A text that ends in a line feed gives no extra line after it, because the loop stops when pos
// reaches the end: "a\r\n\r\nb\n" gives "a", " " and "b". An empty text adds nothing.
void AppendOrdersLines(std::vector<std::string>& lines, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.empty() ? " " : line);
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
}

}  // namespace

std::vector<std::string> SplitOrdersText(const std::string& missionText, const std::string& ordersText) {
    std::vector<std::string> lines;
    AppendOrdersLines(lines, missionText);
    lines.push_back(" ");
    AppendOrdersLines(lines, ordersText);
    return lines;
}

// With a limit of 10 and one unit per character, "alpha beta gamma" is cut after "alpha " (6),
// since "alpha beta " would measure 11; the rest, "beta gamma", measures 10 and stays whole.
void WrapOrdersLines(std::vector<std::string>& lines, int32_t limit,
                     const std::function<int32_t(const std::string&)>& width) {
    // The size is read anew on each pass, so a remainder inserted at i + 1 is measured next. Every
    // cut takes at least one character, so the remainders shrink and the loop ends.
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i];
        if (width(line) <= limit) continue;
        // Whole words with their following spaces while they fit.
        size_t cut = 0, pos = 0;
        while (pos < line.size()) {
            size_t end = line.find(' ', pos);
            // Moves end past the spaces after the word. A line that ends in spaces gives npos
            // here, and the next line then takes the whole line.
            end = end == std::string::npos ? line.size() : line.find_first_not_of(' ', end);
            if (end == std::string::npos) end = line.size();
            // The whole prefix is measured, trailing spaces included, not the single word.
            if (width(line.substr(0, end)) > limit) break;
            cut = end;
            pos = end;
        }
        if (cut == 0) {
            // One word wider than the line: as many characters as fit, at least one.
            cut = 1;
            while (cut < line.size() && width(line.substr(0, cut + 1)) <= limit) ++cut;
        }
        // Reached when a single character is wider than the limit; without this test an empty line
        // would be added after it.
        if (cut >= line.size()) continue;
        lines[i] = line.substr(0, cut);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, line.substr(cut));
    }
}

std::vector<std::string> OrdersPages::PageLines() const {
    std::vector<std::string> out;
    const size_t first = static_cast<size_t>(m_page) * static_cast<size_t>(m_perPage);
    for (size_t i = first; i < m_lines.size() && i < first + static_cast<size_t>(m_perPage); ++i)
        out.push_back(m_lines[i]);
    return out;
}

// ---- The pane ----

CBriefingOrdersPane::CBriefingOrdersPane() {
    BindMessage(WM_PAINT, &CBriefingOrdersPane::OnPaintPane);
    BindMessage(WM_LBUTTONDOWN, &CBriefingOrdersPane::OnLButtonDownPane);
    BindMessage(WM_RBUTTONDOWN, &CBriefingOrdersPane::OnRButtonDownPane);
}

// With a line height of 16 and a character width of 7 the text area runs from y 47 to 414, so 367
// / 16 gives 22 lines a page. The arrows sit directly above and below its right edge, at y 31 to
// 47 and 414 to 430.
void CBriefingOrdersPane::Layout() {
    const int32_t T = OrdersLineHeight(), A = OrdersCharWidth();
    m_rcTitle = RECT{10, 15, 630, T + 15};
    m_rcText = RECT{A + 10, 2 * T + 15, 630 - A, 430 - T};
    m_pages.SetLinesPerPage((m_rcText.bottom - m_rcText.top) / T);
    m_rcUp = RECT{m_rcText.right - A, m_rcText.top - T, m_rcText.right + A, m_rcText.top};
    m_rcDown = RECT{m_rcText.right - A, m_rcText.bottom, m_rcText.right + A, m_rcText.bottom + T};
}

std::unique_ptr<gfx::Canvas32> CBriefingOrdersPane::Render() {
    const int32_t T = OrdersLineHeight(), A = OrdersCharWidth();
    // Wrapping changes the number of lines, so it has to come before the page's lines and arrows
    // are worked out below. The flag keeps lines already cut from being measured again at every
    // paint.
    if (!m_bWrapped) {
        // 620 less one character width is exactly the width of the rectangle the lines are drawn
        // in, from A + 10 to 630.
        WrapOrdersLines(m_pages.Lines(), 620 - A,
                        [this](const std::string& s) { return gfx::MeasureText(m_font, s, gfx::kTextSingleLine).width; });
        m_bWrapped = 1;
    }
    auto canvas = std::make_unique<gfx::Canvas32>(CBriefingOrdersWnd::kWidth, CBriefingOrdersWnd::kHeight);
    gfx::Canvas32& c = *canvas;
    c.Fill(gfx::Rect{0, 0, c.Width(), c.Height()}, 0);
    // A picture smaller than the window leaves the rest of the canvas in the black filled above.
    const int32_t pw = std::min(c.Width(), m_dib.GetWidth()), ph = std::min(c.Height(), m_dib.GetHeight());
    for (int32_t y = 0; y < ph; ++y)
        for (int32_t x = 0; x < pw;) {
            const gfx::Rgb col = m_dib.GetPixelColour(x, y);
            int32_t x1 = x + 1;
            while (x1 < pw && m_dib.GetPixelColour(x1, y) == col) ++x1;
            // Neighbouring pixels of one colour are filled as a single run, which saves a call for
            // each pixel.
            c.Fill(gfx::Rect{x, y, x1, y + 1}, col);
            x = x1;
        }
    c.Text(m_font, m_strTitle, gfx::Rect{m_rcTitle.left, m_rcTitle.top, m_rcTitle.right, m_rcTitle.bottom}, kOrdersInk,
           gfx::kTextCentre | gfx::kTextSingleLine);
    int32_t y = m_rcText.top;
    for (const std::string& line : m_pages.PageLines()) {
        c.Text(m_font, line, gfx::Rect{m_rcText.left, y, m_rcText.right + A, y + T}, kOrdersInk,
               gfx::kTextLeft | gfx::kTextSingleLine);
        y += T;
    }
    // The shaft runs from tail to tip, and the two barbs run from the middle of the left and right
    // sides to the tip.
    auto arrow = [&](const RECT& r, bool up) {
        const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        const int32_t tip = up ? r.top : r.bottom, tail = up ? r.bottom : r.top;
        c.Line(cx, tail, cx, tip, kOrdersInk, 3);
        c.Line(r.left, cy, cx, tip, kOrdersInk, 3);
        c.Line(cx, tip, r.right, cy, kOrdersInk, 3);
    };
    if (m_pages.ShowsUpArrow()) arrow(m_rcUp, true);
    if (m_pages.ShowsDownArrow()) arrow(m_rcDown, false);
    return canvas;
}

LRESULT CBriefingOrdersPane::OnPaintPane(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}

// Repaints only when the page really changed and the window exists, so a call on the last page
// does nothing.
void CBriefingOrdersPane::NextPage() {
    if (m_pages.NextPage() && IsWindow()) Invalidate();
}

void CBriefingOrdersPane::PrevPage() {
    if (m_pages.PrevPage() && IsWindow()) Invalidate();
}

LRESULT CBriefingOrdersPane::OnLButtonDownPane(WPARAM w, LPARAM l) {
    const int32_t x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    // Right and bottom edges lie outside, so touching rectangles never both claim a point. The
    // arrow areas are tested even when no arrow is drawn; the page calls then refuse to move.
    auto in = [&](const RECT& r) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
    if (in(m_rcUp)) PrevPage();
    else if (in(m_rcDown)) NextPage();
    return OnMouse(WM_LBUTTONDOWN, w, l);
}

LRESULT CBriefingOrdersPane::OnRButtonDownPane(WPARAM w, LPARAM l) {
    // The room's own menu, as a right click on the room gives.
    if (g_pCurrentRoom) {
        POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        (void)w;
        // The point goes through screen coordinates because the pane and the front-end view have
        // different origins.
        if (GetParent()) ClientToScreen(&p);
        if (CWnd* view = GetFrontEndView()) {
            view->ScreenToClient(&p);
            g_pCurrentRoom->OnRButtonDown(0, p);
        }
    }
    return 0;
}

// ---- The window ----

CBriefingOrdersWnd::CBriefingOrdersWnd() {
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bCreated = 0;
        m_visible = false;
        // InitPicture adds a full set of hot spots whenever it runs, so the old ones must go with
        // the window.
        m_HotSpots.clear();
        return 0;
    });
}

// The pane is a child of this window and is destroyed first; either may never have been created,
// hence the tests.
CBriefingOrdersWnd::~CBriefingOrdersWnd() {
    if (m_pane.IsWindow()) m_pane.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

// On a 1024 x 768 screen an owner at (0, 0) gives (20, 20), and no owner gives (192, 144). On 640
// x 480 the offset window would reach x 660, so it goes to the owner's own corner.
POINT CBriefingOrdersWnd::PlaceFor(const RECT* owner, int32_t screenW, int32_t screenH) {
    if (!owner) return POINT{(screenW - kWidth) / 2, (screenH - kHeight) / 2};
    POINT p{owner->left + 20, owner->top + 20};
    if (p.x + kWidth >= screenW || p.y + kHeight >= screenH) p = POINT{owner->left, owner->top};
    return p;
}

int CBriefingOrdersWnd::Create(CWnd* owner) {
    m_pOwner = owner;
    int32_t sw = 1024, sh = 768;
    g_System.GetScreenSize(&sw, &sh);
    RECT ownerRect{};
    if (owner) owner->GetWindowRect(&ownerRect);
    const POINT at = PlaceFor(owner ? &ownerRect : nullptr, sw, sh);
    DibPopupParams p;
    p.left = at.x;
    p.top = at.y;
    p.right = at.x + kWidth;
    p.bottom = at.y + kHeight;
    p.style = WS_VISIBLE;
    // The popup becomes a sibling of its owner, not its child.
    p.parent = owner && owner->GetParent() ? owner->GetParent() : nullptr;
    m_bCreated = CDibPopupWnd::Create(p);
    // The strip for dragging ends where the pane's title ends.
    m_rcDragArea = RECT{0, 0, kWidth, OrdersLineHeight() + 15};
    return m_bCreated;
}

int CBriefingOrdersWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    // m_bCampaign is read only here, so it must be set before the window's picture is prepared.
    m_pane.m_strTitle = LoadString(m_bCampaign ? 5546 : 5545);
    m_pane.Layout();
    m_pane.Create("briefing.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, kWidth, kHeight}, this, 0);
    struct SpotDef {
        RECT r;
        UINT text, command;
        bool ownerOnly;
    };
    const SpotDef spots[] = {
        {{37, 408, 80, 436}, 5754, kCmdHelp, false},     {{101, 408, 164, 436}, 5762, IDOK, false},
        {{186, 408, 260, 436}, 5763, IDCANCEL, true},    {{283, 408, 334, 436}, 5756, kCmdBack, false},
        {{355, 408, 408, 436}, 5755, kCmdMore, false},
    };
    for (const SpotDef& s : spots) {
        // Decline is an answer to the owner, so a window without one doesn't offer it.
        if (s.ownerOnly && !m_pOwner) continue;
        auto* region = new CPolyRegion;
        region->SetRect(s.r);
        const int i = AddHotSpot(region, s.text, s.command);
        m_HotSpots[static_cast<size_t>(i)].tip->Scale(1.0, 1.0);
    }
    BringWindowToTop();
    return 1;
}

void CBriefingOrdersWnd::SetText(const std::string& missionText, std::string& ordersText) {
    m_strMission = missionText;
    m_strOrders = std::move(ordersText);
    // A moved-from string has no guaranteed content, so it is emptied explicitly for the caller.
    ordersText.clear();
    m_pane.m_pages.SetLines(SplitOrdersText(m_strMission, m_strOrders));
    m_pane.m_bWrapped = 0;
}

void CBriefingOrdersWnd::Redraw() {
    if (m_pane.IsWindow()) m_pane.Invalidate();
}

// PostMessage only queues IDOK and doesn't wait for the owner to act on it.
void CBriefingOrdersWnd::HidePopup() {
    // Accept: the owner hears it first.
    if (m_pOwner && m_pOwner->IsWindow()) m_pOwner->PostMessage(WM_COMMAND, IDOK, 0);
    CDibPopupWnd::HidePopup();
}

// Goes straight to the base class, so the owner gets no IDOK.
void CBriefingOrdersWnd::EndPopup() { CDibPopupWnd::HidePopup(); }

// The help and paging commands end here. All others, IDOK and IDCANCEL among them, go on to the
// base popup.
bool CBriefingOrdersWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kCmdHelp:
        case kCmdHelpKey:
            WinHelp(0x20000 + 342);
            return true;
        case kCmdBack:
            m_pane.PrevPage();
            return true;
        case kCmdMore:
            m_pane.NextPage();
            return true;
        default:
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}
