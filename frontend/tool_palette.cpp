#include "frontend/tool_palette.h"

namespace {

// The palette's window: a captioned pop-up with no controls of its own.
const DialogResource kToolPaletteDlg{CToolPalette::kDialogId, "Briefing Operations", {}, 0, 186, 95,
                                     "MS Sans Serif", 8};

}  // namespace

CToolPalette::CToolPalette(CWnd* owner) : CDialog(kToolPaletteDlg, owner) {}

bool CToolPalette::Create(UINT toolbarId, CWnd* owner) {
    m_nToolbarId = static_cast<int32_t>(toolbarId);
    return CDialog::Create(owner);
}

bool CToolPalette::OnCommand(WPARAM wParam, LPARAM lParam) {
    CWnd* parent = GetParent();
    return parent ? parent->OnCommand(wParam, lParam) : false;
}

bool CToolPalette::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    CWnd* parent = GetParent();
    return parent ? parent->OnNotify(wParam, lParam, result) : false;
}

bool CToolPalette::OnUpdateCmdUI(CCmdUI& ui) {
    CWnd* parent = GetParent();
    return parent ? parent->OnUpdateCmdUI(ui) : false;
}
