/*
 * Draws and edits plain text in two windows, a read-only conversation with a scroll bar and a
 * one-line chat entry, over a shared base. Positions are byte indices into one string whose lines
 * end at '\n', and lines are found by searching that string each time. Mouse, wheel and key
 * handlers change the selection or the first visible line and then invalidate; painting rebuilds
 * the whole picture from that state. Chat lines and commands not handled here go out through the
 * global room and conference pointers, which may be null. The capture log is a global too, so its
 * state outlives a single call.
 */
#include "frontend/text_window.h"

#include <algorithm>
#include <cstdio>

#include "core/system.h"
#include "core/user.h"
#include "frontend/file_exists_dlg.h"
#include "frontend/hot_spots.h"
#include "frontend/online_link.h"
#include "frontend/room.h"
#include "frontend/widget_strings.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/backend.h"
#include "platform/ui/common_dialogs.h"

// Null while there is no such view; each use in this code tests it first.
IConferenceView* g_pConferenceView = nullptr;
IOnlineRoom* g_pOnlineRoom = nullptr;
// Non-null exactly while a capture is running, except during an upload, which sets it aside.
// StartCapture opens it and StopCapture closes it.
std::FILE* g_pCaptureLog = nullptr;
int32_t g_scenarioState = 0;
int32_t g_scenarioStep = 0;

namespace {
constexpr UINT kTextFilter = 5840;
constexpr UINT kUploadTooLarge = 5843;

std::string FilterText() { return ::LoadString(kTextFilter); }

// The colours of the edit windows, as the system draws its edit controls: black text on
// white, a read-only window on the light grey of dialogs, the selection white on navy, the
// scroll bar in button greys.
constexpr gfx::Rgb kEditBack = 0xFFFFFF, kReadOnlyBack = 0xC0C0C0, kEditText = 0x000000, kSelBack = 0x000080,
                   kSelText = 0xFFFFFF, kBarFace = 0xC0C0C0, kBarTrack = 0xE0E0E0, kBarShadow = 0x808080,
                   kBarArrow = 0x000000;
constexpr int32_t kWheelLines = 3;  // lines per wheel notch

// Windows-1252 text of a line without its carriage returns.
std::string LineText(const std::string& text, size_t begin, size_t end) {
    // Carriage returns are skipped for drawing and measuring only. Indices into the stored text
    // still count them, so widths must be taken from a range of the original text, not from this
    // result.
    std::string out;
    for (size_t i = begin; i < end && i < text.size(); ++i)
        if (text[i] != '\r') out += text[i];
    return out;
}

int32_t TextWidth(const gfx::Font& font, const std::string& text) {
    return text.empty() ? 0 : gfx::MeasureText(font, text, gfx::kTextSingleLine).width;
}

// An arrow head of three strokes in the box, pointing up or down.
void Arrow(gfx::Canvas32& c, const RECT& r, bool up) {
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The rows widen by a pixel on each side from the tip. In a box from 0 to 16 the centre is 8:
    // the up arrow has its tip at row 6 and its base at 9, the down arrow the reverse.
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t y = up ? cy - 2 + i : cy + 1 - i;
        c.Line(cx - i, y, cx + i, y, kBarArrow);
    }
}
}  // namespace

// ---- CEditWnd ----

CEditWnd::CEditWnd() {
    BindMessage(WM_PAINT, &CEditWnd::OnPaint);
    BindMessage(WM_LBUTTONDOWN, &CEditWnd::OnLButtonDown);
    BindMessage(WM_MOUSEMOVE, &CEditWnd::OnMouseMove);
    BindMessage(WM_LBUTTONUP, &CEditWnd::OnLButtonUp);
    BindMessage(WM_MOUSEWHEEL, &CEditWnd::OnMouseWheel);
}

RECT CEditWnd::ScrollBarRect() const {
    RECT c;
    GetClientRect(&c);
    // Without a bar the area has no width but still lies at the right edge, so its left side
    // serves as the text's right limit in both cases.
    if (!m_bScrollBar) return RECT{c.right, 0, c.right, c.bottom};
    return RECT{std::max<int32_t>(0, c.right - kScrollBarWidth), 0, c.right, c.bottom};
}

std::unique_ptr<gfx::Canvas32> CEditWnd::Render() const {
    RECT client;
    GetClientRect(&client);
    // An empty client area still gets a canvas of one pixel.
    auto canvas = std::make_unique<gfx::Canvas32>(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
    gfx::Canvas32& c = *canvas;
    const RECT bar = ScrollBarRect();
    c.Fill(gfx::Rect{0, 0, c.Width(), c.Height()}, m_bReadOnly ? kReadOnlyBack : kEditBack);
    const int32_t textRight = bar.left - 1;
    // The lines from the first visible one.
    size_t begin = static_cast<size_t>(std::max<int32_t>(0, LineIndex(m_nFirstVisible)));
    // LineIndex gives -1 for a line past the end. A start beyond the text's size skips the loop,
    // while a start equal to the size is still valid: it is the empty last line.
    if (LineIndex(m_nFirstVisible) < 0) begin = m_text.size() + 1;
    for (int32_t y = 0; begin <= m_text.size() && y < c.Height(); y += m_nLineHeight) {
        size_t end = m_text.find('\n', begin);
        if (end == std::string::npos) end = m_text.size();
        const gfx::Rect lineRect{kMargin, y, textRight, y + m_nLineHeight};
        const std::string line = LineText(m_text, begin, end);
        c.Text(m_font, line, lineRect, kEditText, gfx::kTextSingleLine | gfx::kTextVCentre);
        // The selected part of this line, drawn over in the selection's colours.
        const size_t selFrom = std::max<size_t>(begin, static_cast<size_t>(m_nSelStart));
        // The selection is clipped to this line, so one that spans several lines is painted piece
        // by piece.
        const size_t selTo = std::min<size_t>(end, static_cast<size_t>(m_nSelEnd));
        if (m_nSelStart < m_nSelEnd && selFrom < selTo) {
            // The offset comes from measuring the text before the selection, the same way
            // CharFromPos measures, so the highlight and mouse hits agree.
            const int32_t x0 = kMargin + TextWidth(m_font, LineText(m_text, begin, selFrom));
            const std::string part = LineText(m_text, selFrom, selTo);
            const int32_t x1 = x0 + TextWidth(m_font, part);
            const gfx::Rect sel{x0, y, std::min(x1, textRight), y + m_nLineHeight};
            if (!sel.IsEmpty()) {
                c.Fill(sel, kSelBack);
                c.Text(m_font, part, gfx::Rect{x0, y, textRight, y + m_nLineHeight}, kSelText,
                       gfx::kTextSingleLine | gfx::kTextVCentre);
            }
        }
        // The caret of an editable window, where typing goes.
        if (!m_bReadOnly && m_nSelStart == m_nSelEnd && static_cast<size_t>(m_nSelEnd) >= begin &&
            static_cast<size_t>(m_nSelEnd) <= end) {
            // The line's end counts as inside it and the next line starts one further, so the
            // caret appears on one line only, empty lines included.
            const int32_t x = kMargin + TextWidth(m_font, LineText(m_text, begin, static_cast<size_t>(m_nSelEnd)));
            c.Line(x, y + 1, x, y + m_nLineHeight - 2, kEditText);
        }
        // After the last line this becomes the size plus one, which ends the loop.
        begin = end + 1;
    }
    if (m_bScrollBar && bar.right > bar.left) {
        const int32_t w = bar.right - bar.left, h = bar.bottom - bar.top;
        c.Fill(gfx::Rect{bar.left, bar.top, bar.right, bar.bottom}, kBarTrack);
        // The arrow boxes are square, but in a bar shorter than two squares each takes half, so
        // they never overlap.
        const RECT upBox{bar.left, 0, bar.right, std::min(w, h / 2)};
        const RECT downBox{bar.left, std::max(h - w, h / 2), bar.right, h};
        for (const RECT& box : {upBox, downBox}) {
            c.Fill(gfx::Rect{box.left, box.top, box.right, box.bottom}, kBarFace);
            c.Frame(gfx::Rect{box.left, box.top, box.right, box.bottom}, kBarShadow);
        }
        Arrow(c, upBox, true);
        Arrow(c, downBox, false);
        // The thumb: its share of the track is the share of the lines on screen.
        const int32_t lines = GetLineCount(), visible = GetVisibleLines();
        const int32_t track = downBox.top - upBox.bottom;
        if (lines > visible && track > 8) {
            // With a bar 16 wide and 144 high the track is 112. For 11 lines with 9 visible the
            // thumb is 112 * 9 / 11 = 91 high and its top runs from 16 to 37, where it meets the
            // lower arrow box at 128.
            const int32_t thumb = std::max<int32_t>(8, track * visible / lines);
            const int32_t range = std::max<int32_t>(1, lines - visible);
            // ReplaceSel can leave the first visible line beyond the normal scroll range, so it is
            // capped here to keep the thumb inside the track.
            const int32_t top = upBox.bottom + (track - thumb) * std::min(m_nFirstVisible, range) / range;
            c.Fill(gfx::Rect{bar.left, top, bar.right, top + thumb}, kBarFace);
            c.Frame(gfx::Rect{bar.left, top, bar.right, top + thumb}, kBarShadow);
        }
    }
    return canvas;
}

int32_t CEditWnd::CharFromPos(POINT pt) const {
    const int32_t lines = GetLineCount();
    const int32_t h = std::max<int32_t>(1, m_nLineHeight);
    // Rounds down for points above the window too: y of -1 to -16 is row -1 and -17 is row -2 with
    // 16-pixel lines. Plain division would give row 0 for -1.
    const int32_t row = pt.y >= 0 ? pt.y / h : -1 - (-pt.y - 1) / h;
    // There is at least one line even in empty text, so the upper bound is never negative.
    const int32_t line = std::clamp<int32_t>(m_nFirstVisible + row, 0, lines - 1);
    const size_t begin = static_cast<size_t>(std::max<int32_t>(0, LineIndex(line)));
    size_t end = m_text.find('\n', begin);
    if (end == std::string::npos) end = m_text.size();
    // The carriage return is left out, so a click past the line's end lands before the CR and not
    // between it and the line feed.
    if (end > begin && m_text[end - 1] == '\r') --end;
    // The nearest boundary between characters.
    size_t best = begin;
    int32_t bestDistance = std::abs(pt.x - kMargin);
    for (size_t i = begin + 1; i <= end; ++i) {
        const int32_t x = kMargin + TextWidth(m_font, LineText(m_text, begin, i));
        const int32_t d = std::abs(pt.x - x);
        // On a tie the left boundary wins.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
        // Boundaries move right as characters are added, so the first one past the point is the
        // last that can be nearest.
        if (x > pt.x) break;
    }
    return static_cast<int32_t>(best);
}

LRESULT CEditWnd::OnPaint(WPARAM, LPARAM) {
    auto canvas = Render();
    // The view only points at the canvas's pixels, so the canvas must live until PaintImage has
    // returned.
    ui::ImageView view{canvas->Pixels(), canvas->Width(), canvas->Height(), canvas->Stride(), canvas->CairoSurface()};
    ui::PaintImage(*this, 0, view, RECT{0, 0, canvas->Width(), canvas->Height()}, 0, 0);
    return 0;
}

LRESULT CEditWnd::OnLButtonDown(WPARAM, LPARAM l) {
    const POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    const RECT bar = ScrollBarRect();
    if (m_bScrollBar && pt.x >= bar.left) {
        const int32_t w = bar.right - bar.left, h = bar.bottom - bar.top;
        const int32_t visible = GetVisibleLines(), lines = GetLineCount();
        // This repeats the thumb geometry of Render. Change both together, or clicks will not
        // match what is drawn.
        const int32_t track = std::max<int32_t>(0, h - 2 * w);
        const int32_t thumb = lines > visible ? std::max<int32_t>(8, track * visible / lines) : track;
        const int32_t range = std::max<int32_t>(1, lines - visible);
        const int32_t thumbTop = std::min(w, h / 2) + (track - thumb) * std::min(m_nFirstVisible, range) / range;
        // Arrows move one line and the track on either side of the thumb moves a page. A press on
        // the thumb itself scrolls nothing.
        if (pt.y < std::min(w, h / 2)) LineScroll(-1);
        else if (pt.y >= std::max(h - w, h / 2)) LineScroll(1);
        else if (pt.y < thumbTop) LineScroll(-visible);
        else if (pt.y >= thumbTop + thumb) LineScroll(visible);
        Invalidate(false);
        // Returns before the anchor is set, so a press on the bar starts no selection.
        return 0;
    }
    m_nAnchor = CharFromPos(pt);
    m_nSelStart = m_nSelEnd = m_nAnchor;
    // With the mouse captured, moves still arrive once the pointer is outside the window, which
    // the edge scrolling in OnMouseMove needs.
    SetCapture();
    Invalidate(false);
    return 0;
}

LRESULT CEditWnd::OnMouseMove(WPARAM w, LPARAM l) {
    // A negative anchor means no selection drag is under way.
    if (m_nAnchor < 0 || !(w & MK_LBUTTON)) return 0;
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    RECT c;
    GetClientRect(&c);
    // Past the top or bottom edge the text scrolls a line towards the pointer.
    if (pt.y < 0) LineScroll(-1);
    else if (pt.y >= c.bottom) LineScroll(1);
    // Looked up after the scroll, so the selection reaches the line just brought into view.
    const int32_t at = CharFromPos(pt);
    // The anchor may end up on either side of the pointer; the stored start is kept at or before
    // the end.
    m_nSelStart = std::min(m_nAnchor, at);
    m_nSelEnd = std::max(m_nAnchor, at);
    Invalidate(false);
    return 0;
}

LRESULT CEditWnd::OnLButtonUp(WPARAM, LPARAM) {
    if (m_nAnchor < 0) return 0;
    m_nAnchor = -1;
    if (GetCapture() == this) ReleaseCapture();
    return 0;
}

LRESULT CEditWnd::OnMouseWheel(WPARAM w, LPARAM) {
    // The wheel distance is signed, so the high word must be narrowed to 16 bits before it is
    // widened.
    const int32_t delta = static_cast<int16_t>(HIWORD(w));
    // One notch is 120: a delta of 120 gives -3 lines, towards the top, and -240 gives 6 towards
    // the bottom.
    LineScroll(-delta / 120 * kWheelLines);
    Invalidate(false);
    return 0;
}

void CEditWnd::SetWindowText(const std::string& text) {
    m_text = text;
    // Old positions could lie past the end of the new text, so selection and scroll start again at
    // zero.
    m_nSelStart = m_nSelEnd = 0;
    m_nFirstVisible = 0;
    CWnd::SetWindowText(text);
}

int32_t CEditWnd::GetLineCount() const {
    // Counts line feeds plus one: empty text is one line, and text ending in a line feed has an
    // empty last line.
    return 1 + static_cast<int32_t>(std::count(m_text.begin(), m_text.end(), '\n'));
}

int32_t CEditWnd::LineIndex(int32_t line) const {
    if (line <= 0) return 0;
    size_t pos = 0;
    for (int32_t i = 0; i < line; ++i) {
        pos = m_text.find('\n', pos);
        if (pos == std::string::npos) return -1;
        ++pos;
    }
    return static_cast<int32_t>(pos);
}

int32_t CEditWnd::GetVisibleLines() const {
    RECT c;
    GetClientRect(&c);
    // Only whole lines count, though Render also paints a partial one at the bottom. SetLineHeight
    // keeps the divisor at 1 or more.
    return std::max<int32_t>(1, (c.bottom - c.top) / m_nLineHeight);
}

void CEditWnd::LineScroll(int32_t lines) {
    // The last page is the furthest scroll position: 11 lines with 9 visible allow a first line of
    // 0 to 2.
    const int32_t maxFirst = std::max<int32_t>(0, GetLineCount() - GetVisibleLines());
    m_nFirstVisible = std::clamp(m_nFirstVisible + lines, 0, maxFirst);
    if (IsWindow()) Invalidate(false);
}

bool CEditWnd::AtBottom() const { return m_nFirstVisible + GetVisibleLines() >= GetLineCount(); }

void CEditWnd::SetSel(int32_t start, int32_t end) {
    const int32_t n = static_cast<int32_t>(m_text.size());
    // A negative start means the end of the text, as does a negative or too large end. So (0, -1)
    // selects everything, (-1, -1) puts the caret at the end, and (5, 2) becomes an empty
    // selection at 5.
    if (start < 0) start = n;
    if (end < 0 || end > n) end = n;
    m_nSelStart = std::clamp(start, 0, n);
    m_nSelEnd = std::clamp(end, m_nSelStart, n);
    if (IsWindow()) Invalidate(false);
}

void CEditWnd::ReplaceSel(const std::string& text) {
    // Relies on 0 <= start <= end <= size, which SetSel ensures. An empty text deletes the
    // selection; with no selection this inserts at the caret.
    m_text.replace(static_cast<size_t>(m_nSelStart), static_cast<size_t>(m_nSelEnd - m_nSelStart), text);
    m_nSelStart = m_nSelEnd = m_nSelStart + static_cast<int32_t>(text.size());
    // The text may have lost lines, so the first visible line is held to one that exists.
    m_nFirstVisible = std::min(m_nFirstVisible, std::max<int32_t>(0, GetLineCount() - 1));
    CWnd::SetWindowText(m_text);
    if (IsWindow()) Invalidate(false);
}

// ---- CTextWnd ----

CTextWnd::CTextWnd() {
    m_bReadOnly = true;
    m_bScrollBar = true;
    RegisterWidgetStrings();
    // One handler serves all these messages, so each binding keeps its own copy of the message
    // number.
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnKey(msg, w, l); });
    BindMessage(WM_RBUTTONDOWN, &CTextWnd::OnRButtonDown);
    BindMessage(WM_SETCURSOR, &CTextWnd::OnSetCursor);
    // kCmdToggleSize gets no binding here; OnCommand offers it to the room and then to the
    // conference view.
    BindCommand(kCmdUpload, &CTextWnd::OnUpload);
    BindCommand(kCmdCapture, &CTextWnd::OnCapture);
    BindCommand(kCmdSaveSelection, &CTextWnd::OnSaveSelection);
}

CTextWnd::~CTextWnd() = default;

bool CTextWnd::Create(CWnd* parent, const RECT& rect) { return CreateWnd(parent, "", rect, true); }

void CTextWnd::AppendText(const std::string& text) {
    // Tested before the new text goes in, so exactly 500 lines are still kept and 501 are cut to
    // 451.
    if (GetLineCount() > kMaxLines || static_cast<int64_t>(m_text.size()) + static_cast<int64_t>(text.size()) >= kMaxChars) {
        // Long lines can reach the character limit with 50 lines or fewer. LineIndex then gives -1
        // and the whole text is dropped.
        const int32_t cut = LineIndex(kDropLines);
        const int32_t first = m_nFirstVisible;
        SetSel(0, cut < 0 ? static_cast<int32_t>(m_text.size()) : cut);
        ReplaceSel("");
        // Moves the view up by the dropped lines so the same text stays on top: a first line of
        // 480 becomes 430. The position was saved before ReplaceSel could clamp it.
        m_nFirstVisible = std::max(0, first - kDropLines);
    }
    const int32_t end = static_cast<int32_t>(m_text.size());
    SetSel(end, end);
    // Must be read before the text is added, since new lines would make a view at the bottom look
    // scrolled back.
    const bool scrolledBack = !AtBottom();
    const int32_t first = m_nFirstVisible;
    std::string add = text;
    // The line end moves to the front, so the window never ends with an empty line.
    if (add.size() >= 2 && add.compare(add.size() - 2, 2, "\r\n") == 0) add = "\r\n" + add.substr(0, add.size() - 2);
    ReplaceSel(add);
    if (scrolledBack) {
        m_nFirstVisible = first;
    } else {
        m_nFirstVisible = std::max<int32_t>(0, GetLineCount() - GetVisibleLines());
    }
    if (IsWindow()) Invalidate(false);
}

void CTextWnd::MoveTo(const RECT& rect, bool repaint) {
    MoveWindow(rect, repaint);
    // A left edge of -1 moves the window but leaves the scroll position alone.
    if (rect.left == -1) return;
    // The last line stays the last visible one.
    const int32_t visible = std::max<int32_t>(1, (rect.bottom - rect.top) / m_nLineHeight);
    // The argument is the distance to the wanted first line: 100 lines in a height of 144 give 91.
    // Text shorter than the window gives a negative target, which LineScroll clamps to 0.
    LineScroll(GetLineCount() - visible - m_nFirstVisible);
}

LRESULT CTextWnd::OnKey(UINT msg, WPARAM w, LPARAM l) {
    if (g_pOnlineRoom) g_pOnlineRoom->OnKey(*this, msg, w, l);
    return 0;
}

LRESULT CTextWnd::OnSetCursor(WPARAM, LPARAM) {
    if (g_pOnlineRoom && !g_bShowAllLabels && !g_User.GetTooltipsAlways()) g_pOnlineRoom->HideHotSpotTips();
    return 0;
}

LRESULT CTextWnd::OnRButtonDown(WPARAM, LPARAM l) {
    ShowMenu(POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
    return 0;
}

void CTextWnd::ShowMenu(POINT pt) {
    CArenaMenu menu;
    menu.CreatePopupMenu();
    menu.AppendStringId(MF_STRING, kCmdToggleSize, 5422);
    menu.AppendStringId(MF_STRING, kCmdUpload, 5423);
    // The same command starts and stops the capture, so its label depends on whether a log is
    // open.
    menu.AppendStringId(MF_STRING, kCmdCapture, g_pCaptureLog ? 5425 : 5424);
    if (g_pOnlineRoom) g_pOnlineRoom->BuildPopupMenu(this, &menu);
    menu.AppendStringId(m_nSelStart == m_nSelEnd ? MF_GRAYED : MF_STRING, kCmdSaveSelection, 5426);
    ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

bool CTextWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // The order matters: the window's own handlers come first, then the room, and the conference
    // view gets what is left.
    if (CWnd::OnCommand(wParam, lParam)) return true;
    if (g_pOnlineRoom && g_pOnlineRoom->OnCmdMsg(id)) return true;
    // These two ids end here and are not passed to the conference view.
    if (id == 54 || id == 55) return true;
    if (!g_pConferenceView) return false;
    if (id == static_cast<UINT>(ID_HELP))
        g_pConferenceView->SendCommand(id);
    else
        g_pConferenceView->PostCommand(id);
    return true;
}

const char* CTextWnd::AskOpenMode(const std::string& path) { return AskFileOpenMode(this, path); }

bool CTextWnd::UploadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // A file of exactly 2048 bytes passes. A negative size, ftell's failure value, is refused the
    // same way.
    if (size < 0 || size > kMaxUpload) {
        std::fclose(f);
        AfxMessageBox(::LoadString(kUploadTooLarge), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The capture is set aside while the pieces are sent and put back afterwards, so code that
    // checks the log during the upload finds none.
    std::FILE* capture = g_pCaptureLog;
    g_pCaptureLog = nullptr;
    // One byte more than a piece, for the terminating zero that fgets adds. A line of 200
    // characters and its line feed goes out as pieces of 79, 79 and 43.
    char buf[kUploadPiece + 1];
    while (!std::feof(f)) {
        std::string piece;
        if (std::fgets(buf, sizeof buf, f)) piece = buf;
        // Read as text: a CR before the line feed is not part of the line.
        if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) piece.erase(piece.size() - 2, 1);
        if (g_System.IsConnected() && g_pConferenceView) g_pConferenceView->OnChatLine(piece);
        // A read error does not set the end-of-file flag, so without this the loop would not end.
        if (std::ferror(f)) break;
    }
    std::fclose(f);
    g_pCaptureLog = capture;
    return true;
}

bool CTextWnd::StartCapture(const std::string& path) {
    const char* mode = AskOpenMode(path);
    if (!mode) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    // The running capture is closed only once the new file is open, so a cancel or a failed open
    // leaves it going.
    StopCapture();
    g_pCaptureLog = f;
    return true;
}

void CTextWnd::StopCapture() {
    if (g_pCaptureLog) std::fclose(g_pCaptureLog);
    g_pCaptureLog = nullptr;
}

bool CTextWnd::SaveSelection(const std::string& path) {
    const char* mode = AskOpenMode(path);
    if (!mode) return false;
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    // The selection is written as stored, line ends included.
    const size_t n = static_cast<size_t>(m_nSelEnd - m_nSelStart);
    const bool ok = std::fwrite(m_text.data() + m_nSelStart, 1, n, f) == n;
    // The file is closed first, whether or not the write succeeded, and a failed close counts as a
    // failed save because buffered data may be lost there.
    return std::fclose(f) == 0 && ok;
}

void CTextWnd::OnUpload() {
    CFileDialog dlg(true, {}, {}, OFN_HIDEREADONLY, FilterText(), this);
    if (dlg.DoModal() != IDOK) return;
    UploadFile(dlg.GetPathName());
}

void CTextWnd::OnCapture() {
    if (g_pCaptureLog) {
        StopCapture();
        return;
    }
    // No overwrite prompt is asked of the dialog, since StartCapture puts its own question about
    // an existing file.
    CFileDialog dlg(false, {}, {}, OFN_HIDEREADONLY, FilterText(), this);
    if (dlg.DoModal() != IDOK) return;
    StartCapture(dlg.GetPathName());
}

void CTextWnd::OnSaveSelection() {
    CFileDialog dlg(false, {}, {}, OFN_HIDEREADONLY, FilterText(), this);
    if (dlg.DoModal() != IDOK) return;
    SaveSelection(dlg.GetPathName());
}

// ---- CChatEdit ----

CChatEdit::CChatEdit() {
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnKey(msg, w, l); });
    BindMessage(WM_CHAR, &CChatEdit::OnChar);
}

bool CChatEdit::Create(CWnd* parent, const RECT& rect) { return CreateWnd(parent, "", rect, true); }

void CChatEdit::DefKeyDown(UINT key) {
    // The caret keys of a one-line edit; Delete takes the selection or the next character.
    const int32_t n = static_cast<int32_t>(m_text.size());
    switch (key) {
        case VK_LEFT: {
            // With a selection the caret goes to its near end without moving further; otherwise it
            // steps one character and stops at the text's edge.
            const int32_t at = m_nSelStart != m_nSelEnd ? m_nSelStart : std::max(0, m_nSelStart - 1);
            SetSel(at, at);
            break;
        }
        case VK_RIGHT: {
            const int32_t at = m_nSelStart != m_nSelEnd ? m_nSelEnd : std::min(n, m_nSelEnd + 1);
            SetSel(at, at);
            break;
        }
        case VK_HOME:
            SetSel(0, 0);
            break;
        case VK_END:
            SetSel(n, n);
            break;
        case VK_DELETE:
            // With only a caret the next character is selected first, so one ReplaceSel serves
            // both cases. At the end of the text nothing is selected and nothing is removed.
            if (m_nSelStart == m_nSelEnd && m_nSelEnd < n) SetSel(m_nSelStart, m_nSelStart + 1);
            ReplaceSel("");
            break;
        default:
            break;
    }
}

void CChatEdit::DefKeyUp(UINT) {}

LRESULT CChatEdit::OnKey(UINT msg, WPARAM w, LPARAM l) {
    // The key is only handed to the room, so without a room the caret keys do nothing. Typed
    // characters take the separate path through OnChar.
    if (g_pOnlineRoom) g_pOnlineRoom->OnKey(*this, msg, w, l);
    return 0;
}

LRESULT CChatEdit::OnChar(WPARAM w, LPARAM) {
    if (w == 9) return 0;
    if (w == 13) {
        // Copied before the entry line is cleared, which happens even if the line is then not
        // sent.
        const std::string line = m_text;
        SetWindowText("");
        if (g_scenarioState == 2 && g_scenarioStep == 5 && g_pOnlineRoom) {
            // In this one scenario state and step, a line entered in rooms 5000 to 9999, both
            // included, is dropped.
            const int32_t room = g_pOnlineRoom->GetRoomNumber();
            if (room >= 5000 && room <= 9999) return 0;
        }
        if (g_pConferenceView) g_pConferenceView->OnChatLine(line);
        return 0;
    }
    if (w == 8) {
        if (m_nSelStart != m_nSelEnd) {
            ReplaceSel("");
        } else if (m_nSelStart > 0) {
            // Backspace selects the character before the caret and deletes it; at the start of the
            // text it does nothing.
            SetSel(m_nSelStart - 1, m_nSelStart);
            ReplaceSel("");
        }
        return 0;
    }
    // Codes below 32 are dropped, and anything from 256 up would not fit the one byte stored per
    // character.
    if (w >= 32 && w < 256) ReplaceSel(std::string(1, static_cast<char>(w)));
    return 0;
}
