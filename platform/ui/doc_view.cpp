#include "platform/ui/doc_view.h"

#include <utility>

namespace {
std::vector<Accelerator> g_accelerators;
}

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
        case WM_SYSKEYDOWN:
            if (ui::TranslateAccelerator(*this, msg, wParam)) return 0;
            break;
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

bool CFrameWnd::DestroyWindow() {
    if (m_pView) {
        m_pView->DestroyWindow();
        m_pView = nullptr;
    }
    m_ownedView.reset();
    return CWnd::DestroyWindow();
}

CDocument* CDocTemplate::OpenDocumentFile(CWnd* parentFrame, bool visible) {
    CDocument* doc = m_doc ? m_doc() : nullptr;
    if (!doc) return nullptr;
    CFrameWnd* frame = m_frame ? m_frame() : new CFrameWnd;
    doc->m_pFrame = frame;
    frame->m_pDocument = doc;
    if (!frame->CreateFrame(parentFrame, false)) {
        doc->OnCloseDocument();
        return nullptr;
    }
    CView* view = m_view ? m_view() : nullptr;
    if (view) {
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
    if (!doc->OnNewDocument()) {
        // The document may already be closed by what OnNewDocument did; a frame still
        // attached to it is closed here.
        if (frame->m_pDocument == doc) doc->OnCloseDocument();
        return nullptr;
    }
    if (view) view->OnInitialUpdate();
    if (visible) frame->ShowWindow(SW_SHOW);
    return doc;
}

namespace ui {

void SetAccelerators(std::vector<Accelerator> table) { g_accelerators = std::move(table); }
const std::vector<Accelerator>& GetAccelerators() { return g_accelerators; }

bool TranslateAccelerator(CWnd& target, UINT msg, WPARAM vk) {
    if (msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) return false;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
    for (const Accelerator& a : g_accelerators) {
        if (a.vk == vk && a.ctrl == ctrl && a.shift == shift && a.alt == alt) {
            target.SendMessage(WM_COMMAND, a.command, 0);
            return true;
        }
    }
    return false;
}

}  // namespace ui
