#include "frontend/tool_palette.h"

#include "platform/ui/doc_view.h"

namespace {

// The palette's window: a small-captioned tool window floating over its owner, with a push
// button for each tool of the briefing officer's toolbar (the windowed back end draws no
// toolbar control): a click sends the tool's command as a toolbar button would.
const DialogResource kToolPaletteDlg{CToolPalette::kDialogId, "Briefing Operations", {
    {Control::Button, 32781, "Cursor", 0, 0, 0, 4, 4, 58, 18},
    {Control::Button, 32786, "New Waypoint", 0, 0, 0, 64, 4, 58, 18},
    {Control::Button, 32796, "New Group", 0, 0, 0, 124, 4, 58, 18},
    {Control::Button, 32788, "Open/Closed", 0, 0, 0, 4, 26, 58, 18},
    {Control::Button, 32789, "Map/Text", 0, 0, 0, 64, 26, 58, 18},
    {Control::Button, 32797, "Dismiss", 0, 0, 0, 124, 26, 58, 18},
    {Control::Button, 32800, "Load Mission", 0, 0, 0, 4, 52, 58, 18},
    {Control::Button, 32801, "Save Mission", 0, 0, 0, 64, 52, 58, 18},
    {Control::Button, 32790, "Update Mission", 0, 0, 0, 124, 52, 58, 18},
}, DialogStyle::Tool, 186, 95, "MS Sans Serif", 8};

struct ToolBarEntry {
    UINT id;  // 0: a separator
    const char* tip;
};

// Toolbar 225, the briefing officer's tools, in button order with each button's tooltip.
constexpr UINT kBriefingToolBar = 225;
constexpr ToolBarEntry kBriefingTools[] = {
    {32781, "Cursor"},
    {32786, "New  Waypoint"},
    {32796, "New Group"},
    {32788, "Toggle Open/Closed"},
    {32789, "Toggle Map/Text"},
    {32797, "Dismiss Briefing"},
    {0, ""},
    {32800, "Load Mission from Disc"},
    {32801, "Save Mission to Disc"},
    {0, ""},
    {32790, "Update Mission for Other Players"},
};

}  // namespace

bool CPaletteToolBar::LoadToolBar(UINT resourceId, CWnd* owner) {
    m_pOwner = owner;
    m_buttons.clear();
    if (resourceId != kBriefingToolBar) return false;
    for (const ToolBarEntry& e : kBriefingTools) m_buttons.push_back(Button{e.id, e.tip, false, kStateEnabled});
    return true;
}

CPaletteToolBar::Button* CPaletteToolBar::Find(UINT id) {
    if (id == 0) return nullptr;
    for (Button& b : m_buttons)
        if (b.id == id) return &b;
    return nullptr;
}

bool CPaletteToolBar::SetCheckStyle(UINT id, bool checkBox) {
    Button* b = Find(id);
    if (!b) return false;
    b->checkBox = checkBox;
    return true;
}

bool CPaletteToolBar::SetState(UINT id, int state) {
    Button* b = Find(id);
    if (!b) return false;
    b->state = state;
    return true;
}

int CPaletteToolBar::GetState(UINT id) const {
    if (id == 0) return -1;
    for (const Button& b : m_buttons)
        if (b.id == id) return b.state;
    return -1;
}

bool CPaletteToolBar::Press(UINT id) {
    Button* b = Find(id);
    if (!b || !(b->state & kStateEnabled)) return false;
    if (b->checkBox) b->state ^= kStateChecked;
    if (m_pOwner) m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return true;
}

CToolPalette::CToolPalette(CWnd* owner) : CDialog(kToolPaletteDlg, owner) {}

bool CToolPalette::Create(UINT toolbarId, CWnd* owner) {
    m_nToolbarId = static_cast<int32_t>(toolbarId);
    return CDialog::Create(owner);
}

bool CToolPalette::OnInitDialog() {
    const bool result = CDialog::OnInitDialog();
    m_toolBar.LoadToolBar(static_cast<UINT>(m_nToolbarId), this);
    return result;
}

bool CToolPalette::OnCommand(WPARAM wParam, LPARAM lParam) {
    CWnd* parent = GetParent();
    // A view routes a command through its own handlers and then its document's (the room's).
    if (auto* view = dynamic_cast<CView*>(parent)) return view->OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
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
