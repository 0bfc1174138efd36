#include "frontend/tool_palette.h"

#include "platform/ui/doc_view.h"

namespace {

// The palette's window: a small-captioned tool window floating over its owner, with a
// button for each tool of the briefing officer's toolbar (the windowed back end draws no
// toolbar control). Each is drawn as a push button that stays down while its tool's state
// is pressed; a click goes through the toolbar as a click on a toolbar button would.
constexpr uint32_t kTool = Style::PushLike;
const DialogResource kToolPaletteDlg{CToolPalette::kDialogId, "Briefing Operations", {
    {Control::CheckBox, 32781, "Cursor", kTool, 0, 0, 4, 4, 58, 18},
    {Control::CheckBox, 32786, "New Waypoint", kTool, 0, 0, 64, 4, 58, 18},
    {Control::CheckBox, 32796, "New Group", kTool, 0, 0, 124, 4, 58, 18},
    {Control::CheckBox, 32788, "Open/Closed", kTool, 0, 0, 4, 26, 58, 18},
    {Control::CheckBox, 32789, "Map/Text", kTool, 0, 0, 64, 26, 58, 18},
    {Control::CheckBox, 32797, "Dismiss", kTool, 0, 0, 124, 26, 58, 18},
    {Control::CheckBox, 32800, "Load Mission", kTool, 0, 0, 4, 52, 58, 18},
    {Control::CheckBox, 32801, "Save Mission", kTool, 0, 0, 64, 52, 58, 18},
    {Control::CheckBox, 32790, "Update Mission", kTool, 0, 0, 124, 52, 58, 18},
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
    StateChanged(id);
    return true;
}

void CPaletteToolBar::StateChanged(UINT id) {
    if (m_stateListener) m_stateListener(id);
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
    StateChanged(id);
    if (m_pOwner) {
        m_bPressing = true;
        m_pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
        m_bPressing = false;
    }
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
    m_toolBar.SetStateListener([this](UINT id) { ShowButton(id); });
    for (int i = 0; i < m_toolBar.GetButtonCount(); ++i) ShowButton(m_toolBar.GetButton(i).id);
    return result;
}

void CToolPalette::ShowButton(UINT id) {
    const int state = m_toolBar.GetState(id);
    const int control = static_cast<int>(id);
    if (state < 0 || !GetSafeHwnd() || !GetDlgItem(control)) return;
    CheckDlgButton(control, (state & CPaletteToolBar::kStateChecked) ? 1 : 0);
    EnableDlgItem(control, (state & CPaletteToolBar::kStateEnabled) != 0);
}

bool CToolPalette::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (m_toolBar.IsPressing() || m_toolBar.GetState(id) < 0) {
        const bool routed = RouteToParent(wParam, lParam);
        if (m_toolBar.IsPressing()) m_bRouted = routed;
        return routed;
    }
    // A click on a tool: the toolbar flips a check box and sends the command back here,
    // to go on to the parent; a disabled tool sends nothing.
    m_bRouted = false;
    if (!m_toolBar.Press(id)) ShowButton(id);
    return m_bRouted;
}

bool CToolPalette::RouteToParent(WPARAM wParam, LPARAM lParam) {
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
