// Documents, views, frames and document templates in MFC's shape, and keyboard
// accelerators.
//
// A template makes a document, a frame window for it and the view inside the frame:
// OpenDocumentFile constructs the document, creates the frame (a child of the given parent
// window) and the view covering the frame, runs the document's OnNewDocument and then the
// view's OnInitialUpdate. A failed OnNewDocument closes what was made and gives null.
// Closing a document (OnCloseDocument) destroys the view and the frame and deletes the
// document; it must not run inside a handler of that frame or view.
//
// Commands reach the view first; a view hands what it does not handle to its document
// (OnCmdMsg), so a document can carry commands of its own.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CDocument;
class CView;
class CFrameWnd;

inline constexpr int ID_FILE_CLOSE = 0xE102;  // 57602
inline constexpr int ID_FILE_NEW = 0xE100;    // 57600

class CDocument {
public:
    CDocument() = default;
    virtual ~CDocument() = default;
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    virtual bool OnNewDocument() { return true; }
    // Reads the document from a file; the base reads nothing and refuses.
    virtual bool OnOpenDocument(const std::string& /*path*/) { return false; }
    // Destroys the frame with its view and deletes the document.
    virtual void OnCloseDocument();
    // A command the view did not handle; true when handled.
    virtual bool OnCmdMsg(UINT /*id*/, int /*code*/) { return false; }
    // Before the document's window closes: false keeps it open (a modified document asks
    // whether to save it first).
    virtual bool SaveModified() { return true; }

    CView* GetFirstView() const { return m_pView; }
    CFrameWnd* GetFrame() const { return m_pFrame; }

private:
    friend class CDocTemplate;
    CView* m_pView = nullptr;
    CFrameWnd* m_pFrame = nullptr;
};

class CView : public CWnd {
public:
    CView();
    CDocument* GetDocument() const { return m_pDocument; }

    // WM_PAINT: OnDraw. The base draws nothing.
    virtual void OnDraw() {}
    virtual void OnInitialUpdate() {}
    // Command routing: the view's bound handlers, then the document's.
    virtual bool OnCmdMsg(UINT id, int code);
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    friend class CDocTemplate;
    CDocument* m_pDocument = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    // Creates the frame window; a derived frame may place itself in OnCreateFrame.
    virtual bool CreateFrame(CWnd* parent, bool visible);
    // After creation, before the view: the place and size of the frame.
    virtual RECT FrameRect(CWnd* parent) const;
    // Shows the frame as asked (-1: as it is made to show first).
    virtual void ActivateFrame(int /*cmdShow*/ = -1) { ShowWindow(SW_SHOW); }
    CView* GetActiveView() const { return m_pView; }
    CDocument* GetActiveDocument() const { return m_pDocument; }
    bool DestroyWindow() override;

private:
    friend class CDocTemplate;
    friend class CDocument;
    CView* m_pView = nullptr;
    CDocument* m_pDocument = nullptr;
    std::unique_ptr<CView> m_ownedView;
};

class CDocTemplate {
public:
    using DocFactory = std::function<CDocument*()>;
    using FrameFactory = std::function<CFrameWnd*()>;
    using ViewFactory = std::function<CView*()>;

    CDocTemplate(DocFactory doc, FrameFactory frame, ViewFactory view)
        : m_doc(std::move(doc)), m_frame(std::move(frame)), m_view(std::move(view)) {}

    // The new document, or null when it could not be made (or OnNewDocument refused).
    CDocument* OpenDocumentFile(CWnd* parentFrame, bool visible = true);
    // The document read from a file (OnOpenDocument in place of OnNewDocument), or null.
    CDocument* OpenDocumentFile(CWnd* parentFrame, const std::string& path, bool visible = true);

private:
    CDocument* MakeDocument(CWnd* parentFrame, bool visible, const std::function<bool(CDocument&)>& fill);
    DocFactory m_doc;
    FrameFactory m_frame;
    ViewFactory m_view;
};

// Keyboard accelerators: a key with its modifiers gives a command.
struct Accelerator {
    UINT vk = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    UINT command = 0;
};

namespace ui {

// The accelerator table of the program (empty: none).
void SetAccelerators(std::vector<Accelerator> table);
const std::vector<Accelerator>& GetAccelerators();
// For WM_KEYDOWN and WM_SYSKEYDOWN: the command of the key with the modifiers held now
// (GetKeyState), sent to the window as WM_COMMAND; true when a command was sent.
bool TranslateAccelerator(CWnd& target, UINT msg, WPARAM vk);
// The same for a key with the modifiers given (the toolkit reports them with the key).
bool TranslateAcceleratorKey(CWnd& target, UINT vk, bool ctrl, bool shift, bool alt);

}  // namespace ui

// A status bar along the bottom of a frame: panes of text, the first stretching.
class CStatusBar : public CWnd {
public:
    CStatusBar();
    // Creates the bar at the bottom of the parent's client area, with pane widths in pixels
    // (the first pane takes what the others leave).
    bool Create(CWnd* parent, const std::vector<int>& paneWidths, int height = 20);
    bool SetPaneText(int index, const std::string& text);
    std::string GetPaneText(int index) const;
    // A pane other than the first gets this width (the first keeps what the others leave).
    bool SetPaneWidth(int index, int width);
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    // The panes' rectangles in the bar's client coordinates.
    RECT GetItemRect(int index) const;

private:
    LRESULT OnPaint(WPARAM, LPARAM);
    std::vector<int> m_widths;
    std::vector<std::string> m_panes;
};
