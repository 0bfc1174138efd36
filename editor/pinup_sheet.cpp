/*
 * Keeps modeless property sheets open beside the mission view and moves edits between their pages
 * and the mission. An edit on a page raises the sheet's pending flag; ApplyAll then has the pages
 * store their data, marks the document modified and refreshes the other sheets. All open sheets
 * share one mouse filter, held by a count that Create raises and OnDestroy lowers. A press outside
 * the active sheet reaches its OnClickOutside, which decides whether the press goes through.
 */
#include "editor/pinup_sheet.h"

#include "editor/editor_globals.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"

int g_PinupSheetCount = 0;
bool g_hPinupHook = false;

namespace {

PinupHookInstaller g_installer;

bool InstallHook(bool install) { return g_installer ? g_installer(install) : true; }

}  // namespace

void SetPinupHookInstaller(PinupHookInstaller installer) { g_installer = std::move(installer); }

bool ZPinupMouseHookProc(UINT msg, CWnd* active, POINT screen) {
    if (msg != WM_LBUTTONDOWN && msg != WM_NCLBUTTONDOWN) return false;
    // The cast gives null for no window or for another kind of window, and such presses pass
    // untouched.
    auto* sheet = dynamic_cast<ZPinupPropertySheet*>(active);
    if (!sheet || !sheet->IsWindow()) return false;
    RECT r{};
    sheet->GetWindowRect(&r);
    // The right and bottom edges are exclusive: a sheet from x 100 to 300 contains 299 but not
    // 300.
    const bool inside = screen.x >= r.left && screen.x < r.right && screen.y >= r.top && screen.y < r.bottom;
    if (inside) return false;
    // The two results have opposite senses: OnClickOutside returns true to let the press through,
    // this function returns true to swallow it.
    return !sheet->OnClickOutside();
}

// ---- ZPinupPropertySheet ----

ZPinupPropertySheet::ZPinupPropertySheet(UINT captionId, CWnd* parent, int startPage)
    : CPropertySheet(captionId, parent, startPage) {}

ZPinupPropertySheet::~ZPinupPropertySheet() {
    if (IsWindow()) DestroyWindow();
}

bool ZPinupPropertySheet::Create(CWnd* parent) {
    if (IsWindow()) return false;
    // The filter goes in before the window, so that a filter that cannot be installed
    // leaves no sheet open that would never close on a click outside.
    const bool first = g_PinupSheetCount == 0;
    if (first) {
        if (!InstallHook(true)) return false;
        g_hPinupHook = true;
    }
    // If the window fails, only the call that installed the filter removes it again; with other
    // sheets open the filter must stay.
    if (!CPropertySheet::Create(parent)) {
        if (first) {
            InstallHook(false);
            g_hPinupHook = false;
        }
        return false;
    }
    m_open = true;
    ++g_PinupSheetCount;
    return true;
}

bool ZPinupPropertySheet::Show(bool pin) {
    if (IsWindow()) {
        ShowWindow(SW_SHOW);
        BringWindowToTop();
        return true;
    }
    if (!Create(GetParent())) return false;
    ShowWindow(SW_SHOW);
    m_pinned = pin;
    return true;
}

bool ZPinupPropertySheet::OnClickOutside() {
    if (m_pinned) return true;
    MessageBeep();
    return false;
}

void ZPinupPropertySheet::OnSheetOK() { DestroyWindow(); }
void ZPinupPropertySheet::OnSheetCancel() { DestroyWindow(); }
// Any result other than IDOK counts as Cancel. Both calls are virtual, so an editor sheet applies
// or drops its edits before the window closes.
void ZPinupPropertySheet::OnSheetEnded(int result) {
    if (result == IDOK) OnSheetOK();
    else OnSheetCancel();
}

bool ZPinupPropertySheet::OnSysCommand(UINT command, LPARAM param) {
    // Windows keeps the low four bits of a system command for itself, so 0xF042 must still match
    // SC_NEXTWINDOW.
    const UINT base = command & 0xFFF0u;
    if ((base == SC_NEXTWINDOW || base == SC_PREVWINDOW) && param == 0x75 && !m_pinned) return true;
    return false;
}

void ZPinupPropertySheet::OnDestroy() {
    // m_open is set only after a successful Create, so a sheet lowers the count once for each time
    // it raised it.
    if (m_open) {
        --g_PinupSheetCount;
        if (g_PinupSheetCount == 0 && g_hPinupHook) {
            InstallHook(false);
            g_hPinupHook = false;
        }
    }
    m_open = false;
    CPropertySheet::OnDestroy();
}

// ---- CEditorSheet ----

CEditorSheet::CEditorSheet(UINT captionId, CMsnView* view, int source, UINT promptId)
    : ZPinupPropertySheet(captionId, view, 0), m_pView(view), m_source(source), m_promptId(promptId) {}

CEditorSheet::CEditorSheet(UINT captionId, CWnd* parent, int source, UINT promptId)
    : ZPinupPropertySheet(captionId, parent, 0), m_pView(nullptr), m_source(source), m_promptId(promptId) {}

// The window must go while the pages still exist; by the time the base destructor runs they are
// deleted.
CEditorSheet::~CEditorSheet() {
    if (IsWindow()) DestroyWindow();
    DeletePages();
}

// The order matters: the window is closed, the pages are taken out of the sheet from the last to
// the first, and only then are they deleted.
void CEditorSheet::DeletePages() {
    if (IsWindow()) DestroyWindow();
    while (GetPageCount() > 0) RemovePage(GetPageCount() - 1);
    for (CEditorPage* p : m_pages) delete p;
    m_pages.clear();
}

void CEditorSheet::CreatePages() {
    DeletePages();
    m_pages = MakePages();
    for (CEditorPage* p : m_pages) AddPage(p);
    m_pending = false;
}

bool CEditorSheet::SetModified(int value) {
    if (value >= 0) m_pending = value > 0;
    return m_pending;
}

int CEditorSheet::ApplyAll() {
    // The active page's controls are checked before anything is stored, so a refused value returns
    // 0 with no page written.
    if (CPropertyPage* active = GetActivePage(); active && active->IsPageCreated() && !active->UpdateData(true))
        return 0;
    for (CEditorPage* p : m_pages) p->ApplyChanges();
    // Applying without a pending edit still stores and refreshes, but does not mark the document
    // modified.
    if (m_pending) {
        m_pending = false;
        MarkDocumentModified();
    }
    if (m_pView) m_pView->RefreshSheets(m_source);
    AfterApply();
    return 1;
}

void CEditorSheet::MarkDocumentModified() {
    // A sheet built on a plain parent window has no view, so the base marks nothing for it.
    if (m_pView) m_pView->GetMsnDoc()->SetModifiedFlag(true);
}

// Returns 0 only when the user answers Yes and ApplyAll refuses; the edit then stays pending. No
// clears the flag but leaves the controls showing the dropped values until the pages are read
// again.
int CEditorSheet::PromptApply() {
    if (!IsOpen() || !m_pending) return 1;
    if (AfxMessageBox(EditorString(m_promptId), MB_YESNO) == IDYES) return ApplyAll();
    m_pending = false;
    return 1;
}

void CEditorSheet::ReadPages() {
    for (CEditorPage* p : m_pages) p->UpdateControls();
}

void CEditorSheet::UpdateAll() {
    if (!IsOpen()) return;
    // Settling comes first because reading the pages replaces what their controls show.
    PromptApply();
    ReadPages();
}

void CEditorSheet::OnSheetOK() {
    // A refused apply leaves the sheet open, so the user can correct the value.
    if (ApplyAll()) ZPinupPropertySheet::OnSheetOK();
}

void CEditorSheet::OnSheetCancel() {
    m_pending = false;
    ZPinupPropertySheet::OnSheetCancel();
}

// Unlike the base, this never swallows the press. An unpinned sheet asks about its pending edit
// and closes, while a pinned one stays open with the edit still pending.
bool CEditorSheet::OnClickOutside() {
    if (!IsPinned()) {
        PromptApply();
        OnSheetCancel();
    }
    return true;
}

// ---- CEditorPage ----

CEditorPage::CEditorPage(const DialogResource& resource, CEditorSheet* sheet, EditorPageButtons buttons)
    : CPropertyPage(resource), m_pOwner(sheet), m_buttons(buttons) {
    BindCommand(buttons.keep, BN_CLICKED, &CEditorPage::OnKeep);
    BindCommand(buttons.ok, BN_CLICKED, &CEditorPage::OnOkButton);
    BindCommand(buttons.apply, BN_CLICKED, &CEditorPage::OnApplyButton);
    BindCommand(buttons.cancel, BN_CLICKED, &CEditorPage::OnCancelButton);
    BindCommand(buttons.help, BN_CLICKED, &CEditorPage::OnHelpButton);
}

bool CEditorPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // Must be set before UpdateControls, which returns at once on a page that is not initialised.
    m_initialised = true;
    if (CMsnView* view = m_pOwner->GetView()) m_pMission = &view->GetMsnDoc()->GetMission();
    UpdateControls();
    return true;
}

bool CEditorPage::OnSetActive() {
    ShowSharedState();
    return true;
}

// The Keep box and the Apply button reflect state of the whole sheet, so a page coming to the
// front has to pick up what was changed on another page.
void CEditorPage::ShowSharedState() {
    if (!m_initialised) return;
    CheckDlgButton(m_buttons.keep, m_pOwner->IsPinned() ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(m_buttons.apply, m_pOwner->SetModified(-1));
}

void CEditorPage::UpdateControls() {
    if (!m_initialised) return;
    // Filling the controls in LoadData can raise edit notifications that end in PageEdited. The
    // flag is saved and put back so that loading does not pass for a user's edit.
    const bool pending = m_pOwner->SetModified(-1);
    LoadData();
    m_pOwner->SetModified(pending ? 1 : 0);
    EnableDlgItem(m_buttons.apply, pending);
}

void CEditorPage::ApplyChanges() {
    // A page that was never opened has loaded nothing, so storing it could overwrite the mission
    // with its initial values.
    if (!m_initialised) return;
    StoreData();
    EnableDlgItem(m_buttons.apply, false);
}

void CEditorPage::PageEdited() {
    m_pOwner->SetModified(1);
    if (m_initialised) EnableDlgItem(m_buttons.apply, true);
}

void CEditorPage::OnKeep() { m_pOwner->SetPinned(IsDlgButtonChecked(m_buttons.keep) == BST_CHECKED); }
void CEditorPage::OnApplyButton() { m_pOwner->ApplyAll(); }
void CEditorPage::OnOkButton() { m_pOwner->OnSheetOK(); }
void CEditorPage::OnCancelButton() { m_pOwner->OnSheetCancel(); }
void CEditorPage::OnHelpButton() { WinHelp(0x20000 + static_cast<DWORD>(GetDialogId())); }

void CEditorPage::OnDestroy() {
    // Cleared so that a later apply or refresh skips this page, whose controls are going away.
    m_initialised = false;
    CPropertyPage::OnDestroy();
}
