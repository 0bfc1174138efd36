/*
 * Runs tabbed sheets of dialog pages, modal or modeless, and creates a page's window when the page
 * is first activated. Tab changes go through ActivatePage, where the page in front may refuse;
 * buttons go through PressButton, which asks the pages and then ends the sheet through EndDialog.
 * Sheets and pages hold raw pointers to each other, so both register in live sets that
 * SetModified, OnCommand and the sheet's destructor consult before following one.
 */
#include "platform/ui/property_sheet.h"

#include <set>

#include "platform/ui/backend.h"

namespace {
// Pages and sheets are often locals of the same function and die in either order; each
// side forgets the other only while the other is still alive.
std::set<CPropertySheet*>& LiveSheets() {
  static std::set<CPropertySheet*> s;
  return s;
}
std::set<CPropertyPage*>& LivePages() {
  static std::set<CPropertyPage*> s;
  return s;
}
}  // namespace

// ---- CPropertyPage ----

CPropertyPage::CPropertyPage(const DialogResource& resource) : CDialog(resource) { LivePages().insert(this); }

CPropertyPage::~CPropertyPage() { LivePages().erase(this); }

void CPropertyPage::SetModified(bool changed) {
  // The flag is set before the sheet is told, because PageModified recomputes its answer from the
  // flags of the pages.
  m_modified = changed;
  if (m_pSheet && LiveSheets().count(m_pSheet)) m_pSheet->PageModified();
}

bool CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return true;
  int id = LOWORD(wParam);
  if (HIWORD(wParam) != BN_CLICKED || (id != IDOK && id != IDCANCEL)) return false;
  if (!m_pSheet || !LiveSheets().count(m_pSheet)) return false;
  m_pSheet->PressButton(id == IDOK ? PSBTN_OK : PSBTN_CANCEL);
  // The click counts as handled even when the sheet refused to close.
  return true;
}

bool CPropertyPage::CreatePage(CPropertySheet* sheet) {
  m_pSheet = sheet;
  m_modal = false;
  m_modified = false;
  return CreateFromResource(sheet);
}

// ---- CPropertySheet ----

CPropertySheet::CPropertySheet(const std::string& caption, CWnd* parent, int startPage) : m_startPage(startPage) {
  m_text = caption;
  m_pParent = parent;
  LiveSheets().insert(this);
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, int startPage)
    : CPropertySheet(ui::LoadString(captionId), parent, startPage) {}

CPropertySheet::~CPropertySheet() {
  // Leaving the live set first keeps pages from calling back into a sheet that is being destroyed.
  LiveSheets().erase(this);
  for (auto* p : m_pages) {
    if (!LivePages().count(p)) continue;
    if (p->m_hWnd) p->CWnd::DestroyWindow();
    p->m_pSheet = nullptr;
  }
  if (m_hWnd) {
    ui::GetBackend().WindowDestroyed(*this);
    UnregisterWindow();
  }
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->m_pSheet = this;
  m_pages.push_back(page);
  if (m_hWnd) {
    ui::GetBackend().SheetChanged(*this);
  }
}

void CPropertySheet::RemovePage(int index) {
  if (index < 0 || index >= GetPageCount()) return;
  CPropertyPage* p = m_pages[static_cast<size_t>(index)];
  if (p->m_hWnd) p->CWnd::DestroyWindow();
  m_pages.erase(m_pages.begin() + index);
  // Keeps m_active in range: with three pages and m_active 2, removing index 2 makes it 1;
  // removing the only page makes it -1, and nothing is activated below.
  if (m_active >= GetPageCount()) m_active = GetPageCount() - 1;
  if (m_hWnd) {
    ui::GetBackend().SheetChanged(*this);
    if (m_active >= 0) ActivatePage(m_active);
  }
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  if (index < 0 || index >= GetPageCount()) return nullptr;
  return m_pages[static_cast<size_t>(index)];
}

// Without a window the page that would be shown first counts as the active one.
CPropertyPage* CPropertySheet::GetActivePage() const { return m_hWnd ? GetPage(m_active) : GetPage(m_startPage); }

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)] == page) return i;
  return -1;
}

bool CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  if (!m_hWnd) {
    m_startPage = index;
    return true;
  }
  return ActivatePage(index);
}

bool CPropertySheet::ActivatePage(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return false;
  CPropertyPage* cur = GetPage(m_active);
  // On the sheet's first activation m_active already equals index, so no page is asked to give
  // way.
  if (cur && cur != next && cur->IsPageCreated()) {
    if (!cur->OnKillActive()) return false;
  }
  // The new page gets its window before m_active changes, so a failed creation leaves the old page
  // in front.
  if (!next->IsPageCreated() && !next->CreatePage(this)) return false;
  int prev = m_active;
  m_active = index;
  for (auto* p : m_pages)
    if (p != next && p->IsPageCreated()) p->ShowWindow(SW_HIDE);
  next->ShowWindow(SW_SHOW);
  // OnSetActive runs with the page already visible. Its refusal counts only when another created
  // page can take the front again; a first page that refuses stays shown.
  if (!next->OnSetActive() && cur && cur != next && cur->IsPageCreated()) {
    // The page refused to be shown: the one before stays in front.
    next->ShowWindow(SW_HIDE);
    m_active = prev;
    cur->ShowWindow(SW_SHOW);
    ui::GetBackend().SheetChanged(*this);
    return false;
  }
  ui::GetBackend().SheetChanged(*this);
  return true;
}

int CPropertySheet::DoModal() {
  if (m_hWnd || m_pages.empty()) return -1;
  m_modal = true;
  if (!RegisterWindow(m_pParent)) return -1;
  m_applyEnabled = false;
  ui::GetBackend().WindowCreated(*this);
  m_active = (m_startPage >= 0 && m_startPage < GetPageCount()) ? m_startPage : 0;
  ActivatePage(m_active);
  ShowWindow(SW_SHOW);
  int result = RunModalLoop(0);
  // Callers see only two outcomes once the loop has run: a result other than IDOK becomes
  // IDCANCEL.
  if (result != IDOK) result = IDCANCEL;
  if (m_hWnd) CWnd::DestroyWindow();
  m_modal = false;
  return result;
}

bool CPropertySheet::Create(CWnd* parent) {
  if (m_hWnd || m_pages.empty()) return false;
  m_modal = false;
  if (!RegisterWindow(parent ? parent : m_pParent)) return false;
  m_applyEnabled = false;
  ui::GetBackend().WindowCreated(*this);
  // A start page out of range falls back to the first: with two pages, 5 and -1 both give 0.
  m_active = (m_startPage >= 0 && m_startPage < GetPageCount()) ? m_startPage : 0;
  ActivatePage(m_active);
  ShowWindow(SW_SHOW);
  return true;
}

bool CPropertySheet::DestroyWindow() {
  // The modal loop is told to end before the window it serves goes away.
  if (m_modal && m_inModalLoop) EndModalLoop(IDCANCEL);
  return CWnd::DestroyWindow();
}

void CPropertySheet::PageModified() {
  bool any = false;
  for (auto* p : m_pages) any = any || p->IsModified();
  // The back end is told only when the answer flips. If two pages are modified and one is cleared,
  // any stays true and nothing is sent.
  if (any != m_applyEnabled) {
    m_applyEnabled = any;
    if (m_hWnd) ui::GetBackend().SheetChanged(*this);
  }
}

bool CPropertySheet::Apply() {
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = m_pages[static_cast<size_t>(i)];
    if (!p->IsPageCreated()) continue;
    if (!p->OnApply()) {
      // The refusing page is brought to the front. Pages before it have already run OnApply, but
      // no modified flag is cleared until all created pages accept.
      if (i != m_active) ActivatePage(i);
      return false;
    }
  }
  for (auto* p : m_pages) p->m_modified = false;
  m_applyEnabled = false;
  if (m_hWnd) ui::GetBackend().SheetChanged(*this);
  return true;
}

bool CPropertySheet::PressButton(int button) {
  if (!m_hWnd) return false;
  CPropertyPage* cur = GetPage(m_active);
  switch (button) {
    case PSBTN_OK:
      // OnKillActive comes before Apply because by default it moves the controls' values into the
      // page, where OnApply can store them.
      if (cur && !cur->OnKillActive()) return false;
      if (!Apply()) return false;
      EndDialog(IDOK);
      return true;
    case PSBTN_APPLYNOW:
      if (!HasApplyButton() || !m_applyEnabled) return false;
      if (cur && !cur->OnKillActive()) return false;
      return Apply();
    case PSBTN_CANCEL:
      if (cur && !cur->OnQueryCancel()) return false;
      for (auto* p : m_pages)
        if (p->IsPageCreated()) p->OnReset();
      EndDialog(IDCANCEL);
      return true;
    case PSBTN_HELP:
      // The page in front gets the help command first; the sheet receives it only if the page did
      // not handle it.
      if (cur && cur->OnCommand(MAKEWPARAM(ID_HELP, 0), 0)) return true;
      SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, 0), 0);
      return true;
    default:
      return false;
  }
}

void CPropertySheet::EndDialog(int result) {
  m_modalResult = result;
  // A modal sheet only leaves its loop here, and DoModal then destroys the window; a modeless one
  // goes through OnSheetEnded.
  if (m_modal) {
    if (m_inModalLoop) EndModalLoop(result);
  } else {
    OnSheetEnded(result);
  }
}

void CPropertySheet::OnSheetEnded(int) { DestroyWindow(); }
