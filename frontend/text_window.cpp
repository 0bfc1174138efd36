#include "frontend/text_window.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "core/system.h"
#include "core/user.h"
#include "frontend/file_exists_dlg.h"
#include "frontend/hot_spots.h"
#include "frontend/online_link.h"
#include "frontend/room.h"
#include "frontend/widget_strings.h"
#include "platform/base/string_table.h"
#include "platform/ui/common_dialogs.h"

IConferenceView* g_pConferenceView = nullptr;
IOnlineRoom* g_pOnlineRoom = nullptr;
std::FILE* g_pCaptureLog = nullptr;
int32_t g_scenarioState = 0;
int32_t g_scenarioStep = 0;

namespace {
constexpr UINT kTextFilter = 5840;
constexpr UINT kUploadTooLarge = 5843;

std::string FilterText() { return ::LoadString(kTextFilter); }
}  // namespace

// ---- CEditWnd ----

void CEditWnd::SetWindowText(const std::string& text) {
    m_text = text;
    m_nSelStart = m_nSelEnd = 0;
    m_nFirstVisible = 0;
    CWnd::SetWindowText(text);
}

int32_t CEditWnd::GetLineCount() const {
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
    return std::max<int32_t>(1, (c.bottom - c.top) / m_nLineHeight);
}

void CEditWnd::LineScroll(int32_t lines) {
    const int32_t maxFirst = std::max<int32_t>(0, GetLineCount() - GetVisibleLines());
    m_nFirstVisible = std::clamp(m_nFirstVisible + lines, 0, maxFirst);
}

bool CEditWnd::AtBottom() const { return m_nFirstVisible + GetVisibleLines() >= GetLineCount(); }

void CEditWnd::SetSel(int32_t start, int32_t end) {
    const int32_t n = static_cast<int32_t>(m_text.size());
    if (start < 0) start = n;
    if (end < 0 || end > n) end = n;
    m_nSelStart = std::clamp(start, 0, n);
    m_nSelEnd = std::clamp(end, m_nSelStart, n);
}

void CEditWnd::ReplaceSel(const std::string& text) {
    m_text.replace(static_cast<size_t>(m_nSelStart), static_cast<size_t>(m_nSelEnd - m_nSelStart), text);
    m_nSelStart = m_nSelEnd = m_nSelStart + static_cast<int32_t>(text.size());
    m_nFirstVisible = std::min(m_nFirstVisible, std::max<int32_t>(0, GetLineCount() - 1));
    CWnd::SetWindowText(m_text);
}

// ---- CTextWnd ----

CTextWnd::CTextWnd() {
    RegisterWidgetStrings();
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnKey(msg, w, l); });
    BindMessage(WM_RBUTTONDOWN, &CTextWnd::OnRButtonDown);
    BindMessage(WM_SETCURSOR, &CTextWnd::OnSetCursor);
    BindCommand(kCmdUpload, &CTextWnd::OnUpload);
    BindCommand(kCmdCapture, &CTextWnd::OnCapture);
    BindCommand(kCmdSaveSelection, &CTextWnd::OnSaveSelection);
}

CTextWnd::~CTextWnd() = default;

bool CTextWnd::Create(CWnd* parent, const RECT& rect) { return CreateWnd(parent, "", rect, true); }

void CTextWnd::AppendText(const std::string& text) {
    if (GetLineCount() > kMaxLines || static_cast<int64_t>(m_text.size()) + static_cast<int64_t>(text.size()) >= kMaxChars) {
        const int32_t cut = LineIndex(kDropLines);
        const int32_t first = m_nFirstVisible;
        SetSel(0, cut < 0 ? static_cast<int32_t>(m_text.size()) : cut);
        ReplaceSel("");
        m_nFirstVisible = std::max(0, first - kDropLines);
    }
    const int32_t end = static_cast<int32_t>(m_text.size());
    SetSel(end, end);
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
    if (rect.left == -1) return;
    // The last line stays the last visible one.
    const int32_t visible = std::max<int32_t>(1, (rect.bottom - rect.top) / m_nLineHeight);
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
    menu.AppendStringId(MF_STRING, kCmdCapture, g_pCaptureLog ? 5425 : 5424);
    if (g_pOnlineRoom) g_pOnlineRoom->BuildPopupMenu(this, &menu);
    menu.AppendStringId(m_nSelStart == m_nSelEnd ? MF_GRAYED : MF_STRING, kCmdSaveSelection, 5426);
    ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
}

bool CTextWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (CWnd::OnCommand(wParam, lParam)) return true;
    if (g_pOnlineRoom && g_pOnlineRoom->OnCmdMsg(id)) return true;
    if (id == 54 || id == 55) return true;
    if (!g_pConferenceView) return false;
    if (id == static_cast<UINT>(ID_HELP))
        g_pConferenceView->SendCommand(id);
    else
        g_pConferenceView->PostCommand(id);
    return true;
}

const char* CTextWnd::AskOpenMode(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return "wb";
    CFileExistsDlg dlg(this);
    switch (dlg.DoModal()) {
        case kFileExistsOverwrite: return "wb";
        case kFileExistsAppend: return "ab";
        default: return nullptr;
    }
}

bool CTextWnd::UploadFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    if (size < 0 || size > kMaxUpload) {
        std::fclose(f);
        AfxMessageBox(::LoadString(kUploadTooLarge), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::FILE* capture = g_pCaptureLog;
    g_pCaptureLog = nullptr;
    char buf[kUploadPiece + 1];
    while (!std::feof(f)) {
        std::string piece;
        if (std::fgets(buf, sizeof buf, f)) piece = buf;
        // Read as text: a CR before the line feed is not part of the line.
        if (piece.size() >= 2 && piece.compare(piece.size() - 2, 2, "\r\n") == 0) piece.erase(piece.size() - 2, 1);
        if (g_System.IsConnected() && g_pConferenceView) g_pConferenceView->OnChatLine(piece);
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
    const size_t n = static_cast<size_t>(m_nSelEnd - m_nSelStart);
    const bool ok = std::fwrite(m_text.data() + m_nSelStart, 1, n, f) == n;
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

void CChatEdit::DefKeyDown(UINT) {}
void CChatEdit::DefKeyUp(UINT) {}

LRESULT CChatEdit::OnKey(UINT msg, WPARAM w, LPARAM l) {
    if (g_pOnlineRoom) g_pOnlineRoom->OnKey(*this, msg, w, l);
    return 0;
}

LRESULT CChatEdit::OnChar(WPARAM w, LPARAM) {
    if (w == 9) return 0;
    if (w == 13) {
        const std::string line = m_text;
        SetWindowText("");
        if (g_scenarioState == 2 && g_scenarioStep == 5 && g_pOnlineRoom) {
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
            SetSel(m_nSelStart - 1, m_nSelStart);
            ReplaceSel("");
        }
        return 0;
    }
    if (w >= 32 && w < 256) ReplaceSel(std::string(1, static_cast<char>(w)));
    return 0;
}
