/*
 * Builds and tears down linked documents, frames and views, turns key presses into commands, and
 * lays out and paints a status bar. MakeDocument joins the three objects with raw pointers in both
 * directions; OnCloseDocument and the frame's DestroyWindow take them apart in a fixed order, the
 * document last. A view sends its keys through the one program-wide accelerator table, and a match
 * comes back as WM_COMMAND to the MDI frame or to the view. The status bar keeps widths and texts
 * in parallel vectors, from which GetItemRect derives the places OnPaint draws.
 */
#include "platform/ui/doc_view.h"

#include <cairo.h>

#include <algorithm>
#include <utility>

#include "platform/ui/backend.h"
#include "platform/ui/mdi_frame.h"

namespace {
std::vector<Accelerator> g_accelerators;
}

// The document must come from new, and no caller may touch it after this returns. The links
// between document and frame are cut first, so code that runs while the windows go down no longer
// finds one from the other.
void CDocument::OnCloseDocument() {
    CFrameWnd* frame = m_pFrame;
    m_pFrame = nullptr;
    m_pView = nullptr;
    if (frame) {
        frame->m_pDocument = nullptr;
        frame->DestroyWindow();
        delete frame;
    }
    delete this;
}

CView::CView() {}

// The view's handlers come first, and the document sees the command only when they return false.
// The id travels in the low word and the code in the high word, as WindowProc unpacks them.
bool CView::OnCmdMsg(UINT id, int code) {
    if (CWnd::OnCommand(MAKEWPARAM(id, static_cast<unsigned>(code)), 0)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code);
}

LRESULT CView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_COMMAND:
            OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // In a document window of an MDI frame the keys are the frame's commands.
            auto* child = dynamic_cast<CMDIChildWnd*>(GetParent());
            CWnd* target = child && child->GetMDIFrame() ? static_cast<CWnd*>(child->GetMDIFrame()) : this;
            // A key that matches ends here; an unmatched key falls through to the base handling.
            // When the view is its own target, the WM_COMMAND comes back into this function and
            // goes through OnCmdMsg.
            if (ui::TranslateAccelerator(*target, msg, wParam)) return 0;
            break;
        }
        default:
            break;
    }
    LRESULT r = CWnd::WindowProc(msg, wParam, lParam);
    if (msg == WM_PAINT) OnDraw();
    return r;
}

CFrameWnd::CFrameWnd() {}

RECT CFrameWnd::FrameRect(CWnd* parent) const {
    RECT r{};
    if (parent) parent->GetClientRect(&r);
    return r;
}

bool CFrameWnd::CreateFrame(CWnd* parent, bool visible) { return CreateWnd(parent, "", FrameRect(parent), visible); }

// m_pView only points at the view that m_ownedView owns, so the view's window is destroyed and the
// pointer cleared before the object is freed. The frame's own window goes last, since it is the
// parent.
bool CFrameWnd::DestroyWindow() {
    if (m_pView) {
        m_pView->DestroyWindow();
        m_pView = nullptr;
    }
    m_ownedView.reset();
    return CWnd::DestroyWindow();
}

CDocument* CDocTemplate::OpenDocumentFile(CWnd* parentFrame, bool visible) {
    return MakeDocument(parentFrame, visible, [](CDocument& d) { return d.OnNewDocument(); });
}

CDocument* CDocTemplate::OpenDocumentFile(CWnd* parentFrame, const std::string& path, bool visible) {
    return MakeDocument(parentFrame, visible, [&path](CDocument& d) { return d.OnOpenDocument(path); });
}

// The two OpenDocumentFile overloads differ only in fill. Without a document factory the result is
// null; without a frame factory a plain CFrameWnd is used.
CDocument* CDocTemplate::MakeDocument(CWnd* parentFrame, bool visible,
                                      const std::function<bool(CDocument&)>& fill) {
    CDocument* doc = m_doc ? m_doc() : nullptr;
    if (!doc) return nullptr;
    CFrameWnd* frame = m_frame ? m_frame() : new CFrameWnd;
    // Linked before the window is created, because OnCloseDocument reaches the frame through
    // m_pFrame when creation fails.
    doc->m_pFrame = frame;
    frame->m_pDocument = doc;
    // Created hidden whatever the caller asked, so the frame is not activated until the document
    // is filled.
    if (!frame->CreateFrame(parentFrame, false)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    CView* view = m_view ? m_view() : nullptr;
    if (view) {
        // The frame owns the view from here on, so closing the document after a failed CreateWnd
        // frees the view too.
        frame->m_ownedView.reset(view);
        frame->m_pView = view;
        view->m_pDocument = doc;
        doc->m_pView = view;
        RECT client{};
        frame->GetClientRect(&client);
        if (!view->CreateWnd(frame, "", client, true)) {
            doc->OnCloseDocument();
            return nullptr;
        }
    }
    if (!fill(*doc)) {
        // The document may already be closed by what the fill step did; a frame still
        // attached to it is closed here.
        if (frame->m_pDocument == doc) doc->OnCloseDocument();
        return nullptr;
    }
    // Runs after fill, so the view can read the document's content.
    if (view) view->OnInitialUpdate();
    if (visible) frame->ActivateFrame();
    return doc;
}

namespace ui {

void SetAccelerators(std::vector<Accelerator> table) { g_accelerators = std::move(table); }
const std::vector<Accelerator>& GetAccelerators() { return g_accelerators; }

bool TranslateAccelerator(CWnd& target, UINT msg, WPARAM vk) {
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    // WM_SYSKEYDOWN counts as Alt held, whatever GetKeyState reports.
    const bool alt = msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    return TranslateAcceleratorKey(target, static_cast<UINT>(vk), ctrl, shift, alt);
}

// Modifiers must match exactly: an entry for Ctrl+S does not fire on Ctrl+Shift+S. With duplicate
// entries the first one wins.
bool TranslateAcceleratorKey(CWnd& target, UINT vk, bool ctrl, bool shift, bool alt) {
    for (const Accelerator& a : g_accelerators) {
        if (a.vk == vk && a.ctrl == ctrl && a.shift == shift && a.alt == alt) {
            // The loop returns right after sending, so a handler may replace the table without
            // disturbing the iteration.
            target.SendMessage(WM_COMMAND, a.command, 0);
            return true;
        }
    }
    return false;
}

}  // namespace ui

// ---- CStatusBar ----

CStatusBar::CStatusBar() { BindMessage(WM_PAINT, &CStatusBar::OnPaint); }

bool CStatusBar::Create(CWnd* parent, const std::vector<int>& paneWidths, int height) {
    if (!parent || paneWidths.empty()) return false;
    // Both vectors get the same length before the window exists, and GetPaneCount bounds the
    // indexes into both. The first width is stored but the layout does not read it.
    m_widths = paneWidths;
    m_panes.assign(paneWidths.size(), std::string());
    RECT c{};
    parent->GetClientRect(&c);
    return CreateWnd(parent, "", RECT{0, c.bottom - height, c.right, c.bottom}, true);
}

bool CStatusBar::SetPaneText(int index, const std::string& text) {
    if (index < 0 || index >= GetPaneCount()) return false;
    if (m_panes[static_cast<size_t>(index)] != text) {
        m_panes[static_cast<size_t>(index)] = text;
        Invalidate();
    }
    return true;
}

std::string CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetPaneCount() ? m_panes[static_cast<size_t>(index)] : std::string();
}

bool CStatusBar::SetPaneWidth(int index, int width) {
    // Pane 0 is refused because its width is computed, not stored.
    if (index <= 0 || index >= GetPaneCount() || width < 0) return false;
    if (m_widths[static_cast<size_t>(index)] != width) {
        m_widths[static_cast<size_t>(index)] = width;
        Invalidate();
    }
    return true;
}

// With a bar 400 wide and widths {0, 80, 60}, the others take 140, so the panes span 0-260,
// 260-340 and 340-400. In a bar 100 wide, pane 0 shrinks to nothing and the last pane runs past
// the edge, to 140.
RECT CStatusBar::GetItemRect(int index) const {
    RECT c{};
    GetClientRect(&c);
    if (index < 0 || index >= GetPaneCount()) return RECT{};
    int others = 0;
    for (size_t i = 1; i < m_widths.size(); ++i) others += m_widths[i];
    int left = 0;
    for (int i = 0; i < index; ++i) left += i == 0 ? std::max(0, static_cast<int>(c.right) - others) : m_widths[static_cast<size_t>(i)];
    const int width = index == 0 ? std::max(0, static_cast<int>(c.right) - others) : m_widths[static_cast<size_t>(index)];
    return RECT{left, 0, left + width, c.bottom};
}

LRESULT CStatusBar::OnPaint(WPARAM, LPARAM) {
    RECT c{};
    GetClientRect(&c);
    if (c.right <= 0 || c.bottom <= 0) return 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.right, c.bottom);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_paint(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12);
    for (int i = 0; i < GetPaneCount(); ++i) {
        const RECT r = GetItemRect(i);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        // The half pixels centre the one-pixel line on whole pixels and keep it sharp. A pane
        // spanning 260-340 gets edges at 261.5 and 338.5.
        cairo_rectangle(cr, r.left + 1.5, 2.5, r.right - r.left - 3, c.bottom - 5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, r.left + 5, c.bottom - 6);
        cairo_show_text(cr, m_panes[static_cast<size_t>(i)].c_str());
    }
    cairo_destroy(cr);
    // Cairo must finish pending drawing before the pixels are read directly.
    cairo_surface_flush(s);
    ui::ImageView view{reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s)), c.right, c.bottom,
                       cairo_image_surface_get_stride(s), s};
    ui::PaintImage(*this, 0, view, RECT{0, 0, c.right, c.bottom}, 0, 0);
    // Released only after PaintImage, because the ImageView points into the surface's own pixels.
    cairo_surface_destroy(s);
    return 0;
}
