// The online view's conversation window (CTextWnd) and the chat entry line under it
// (CChatEdit).
//
// CTextWnd keeps a bounded history: before text is appended, a window holding more than
// kMaxLines lines, or whose text would reach kMaxChars characters, drops its first
// kDropLines lines. A user who has scrolled back keeps the view; at the bottom the view
// follows the new text. Its right-button menu offers upload of a text file as chat (at most
// kMaxUpload bytes, sent in pieces of at most kUploadPiece characters), capture of the
// conversation to a file and saving the selected text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

class CArenaMenu;

// The edit-control part both windows share: the text, a selection and the first visible
// line. It paints its lines from the first visible one (a line longer than the window is
// cut at its right edge), the selection highlighted; the mouse selects text (dragging past
// the top or bottom edge scrolls), and the wheel scrolls. The text window also shows a
// vertical scroll bar: its arrows scroll a line, the track beside the thumb a page.
class CEditWnd : public CWnd {
public:
    static constexpr int32_t kScrollBarWidth = 16;
    static constexpr int32_t kMargin = 2;  // left of the text

    CEditWnd();
    std::string GetWindowText() const override { return m_text; }
    void SetWindowText(const std::string& text) override;
    int32_t GetLineCount() const;
    int32_t LineIndex(int32_t line) const;
    int32_t GetFirstVisibleLine() const { return m_nFirstVisible; }
    // Lines the window shows (height / line height, at least 1).
    int32_t GetVisibleLines() const;
    void LineScroll(int32_t lines);
    void SetSel(int32_t start, int32_t end);
    void GetSel(int32_t& start, int32_t& end) const {
        start = m_nSelStart;
        end = m_nSelEnd;
    }
    void ReplaceSel(const std::string& text);
    void SetLineHeight(int32_t h) { m_nLineHeight = h > 0 ? h : 1; }
    // Whether the last line is on screen (the user has not scrolled back).
    bool AtBottom() const;

    // What the window shows now, the size of its client area.
    std::unique_ptr<gfx::Canvas32> Render() const;
    // The character index nearest to a point of the client area.
    int32_t CharFromPos(POINT pt) const;
    const gfx::Font& GetFont() const { return m_font; }

protected:
    // The right-hand scroll bar's area (empty without one).
    RECT ScrollBarRect() const;
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    LRESULT OnLButtonUp(WPARAM, LPARAM);
    LRESULT OnMouseWheel(WPARAM, LPARAM);

    gfx::Font m_font = gfx::Font::Points("Arial", 9);
    bool m_bReadOnly = false;
    bool m_bScrollBar = false;
    int32_t m_nAnchor = -1;  // the selection's fixed end while the mouse selects
    std::string m_text;
    int32_t m_nSelStart = 0;
    int32_t m_nSelEnd = 0;
    int32_t m_nFirstVisible = 0;
    int32_t m_nLineHeight = 16;
};

class CTextWnd : public CEditWnd {
public:
    static constexpr int32_t kMaxLines = 500;
    static constexpr int32_t kMaxChars = 30000;
    static constexpr int32_t kDropLines = 50;
    static constexpr int64_t kMaxUpload = 2048;
    static constexpr int32_t kUploadPiece = 79;
    static constexpr UINT kCmdToggleSize = 32779, kCmdUpload = 51, kCmdCapture = 52, kCmdSaveSelection = 53;

    CTextWnd();
    ~CTextWnd() override;
    bool Create(CWnd* parent, const RECT& rect);

    void AppendText(const std::string& text);
    void MoveTo(const RECT& rect, bool repaint);

    // Sends the file's lines as chat (the upload command once its file is chosen). False
    // when the file cannot be read or is too large (the message is shown).
    bool UploadFile(const std::string& path);
    // Opens the capture file, asking overwrite or append when it exists. False on cancel or
    // when it cannot be opened.
    bool StartCapture(const std::string& path);
    void StopCapture();
    // Writes the selected characters to the file (asking overwrite or append when it exists).
    bool SaveSelection(const std::string& path);

    void OnUpload();
    void OnCapture();
    void OnSaveSelection();
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Builds and tracks the right-button menu at the point (client coordinates).
    void ShowMenu(POINT pt);

private:
    LRESULT OnKey(UINT msg, WPARAM w, LPARAM l);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    // "Overwrite", "Append" or cancel for an existing file: the fopen mode, or null.
    const char* AskOpenMode(const std::string& path);
};

class CChatEdit : public CEditWnd {
public:
    CChatEdit();
    bool Create(CWnd* parent, const RECT& rect);
    // The edit control's own key handling, for keys the room does not use.
    void DefKeyDown(UINT key);
    void DefKeyUp(UINT key);

private:
    LRESULT OnKey(UINT msg, WPARAM w, LPARAM l);
    LRESULT OnChar(WPARAM w, LPARAM l);
};
