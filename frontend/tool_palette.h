#pragma once
// A small floating tool window that holds one toolbar and hands every command to the window
// that owns it.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

// The palette's toolbar: its buttons, their styles and states, and the command each press
// sends to the window that holds the toolbar. It keeps the state only; the windowed back end
// has no toolbar control to draw it.
class CPaletteToolBar {
public:
    static constexpr int kStateChecked = 1;
    static constexpr int kStateEnabled = 4;

    struct Button {
        UINT id = 0;  // 0: a separator
        std::string tip;
        bool checkBox = false;
        int state = kStateEnabled;
    };

    // Loads a toolbar by resource id; false (and no buttons) for an unknown id.
    bool LoadToolBar(UINT resourceId, CWnd* owner);
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    const Button& GetButton(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    // Each is false for an id the toolbar does not hold.
    bool SetCheckStyle(UINT id, bool checkBox = true);
    bool SetState(UINT id, int state);
    int GetState(UINT id) const;  // -1 for an unknown id
    // A click on the button: an enabled one sends its command to the owner, a check box
    // flips its checked state first.
    bool Press(UINT id);
    // True while a press sends its command.
    bool IsPressing() const { return m_bPressing; }
    // Told the id of each button whose state changed (the window that draws the buttons).
    void SetStateListener(std::function<void(UINT)> listener) { m_stateListener = std::move(listener); }

private:
    Button* Find(UINT id);
    void StateChanged(UINT id);
    std::vector<Button> m_buttons;
    CWnd* m_pOwner = nullptr;
    bool m_bPressing = false;
    std::function<void(UINT)> m_stateListener;
};

class CToolPalette : public CDialog {
public:
    static constexpr int kDialogId = 235;

    explicit CToolPalette(CWnd* owner = nullptr);

    // Keeps the toolbar id and creates the modeless window with owner as its parent.
    bool Create(UINT toolbarId, CWnd* owner);
    UINT GetToolbarId() const { return static_cast<UINT>(m_nToolbarId); }
    CPaletteToolBar& GetToolBar() { return m_toolBar; }

    // Loads the kept toolbar.
    bool OnInitDialog() override;

    // The palette handles no command itself: each goes to the parent's routing unchanged,
    // and its result is the parent's.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    bool OnUpdateCmdUI(CCmdUI& ui) override;

private:
    using CDialog::Create;
    bool RouteToParent(WPARAM wParam, LPARAM lParam);
    // Shows a button as its toolbar state says: pressed, enabled.
    void ShowButton(UINT id);
    int32_t m_nToolbarId = 0;
    CPaletteToolBar m_toolBar;
    // What the command of the last press did.
    bool m_bRouted = false;
};
