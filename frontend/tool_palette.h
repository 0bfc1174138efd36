#pragma once
// A small floating tool window that holds one toolbar and hands every command to the window
// that owns it.

#include "platform/ui/dialog.h"

class CToolPalette : public CDialog {
public:
    static constexpr int kDialogId = 235;

    explicit CToolPalette(CWnd* owner = nullptr);

    // Keeps the toolbar id and creates the modeless window with owner as its parent.
    bool Create(UINT toolbarId, CWnd* owner);
    UINT GetToolbarId() const { return m_nToolbarId; }

    // The palette handles no command itself: each goes to the parent's routing unchanged,
    // and its result is the parent's.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;

private:
    using CDialog::Create;
    int32_t m_nToolbarId = 0;
};
