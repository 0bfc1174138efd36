// Property sheets whose pages are dialogs declared as resources, with the page protocol:
// a page is created (OnInitDialog) the first time it is shown; showing it runs
// OnSetActive; leaving it runs OnKillActive, which may refuse; OK runs OnKillActive of the
// page in front and then OnApply (by default OnOK) of every page created so far, and closes
// the sheet unless an OnApply refused; Apply does the same but keeps the sheet open; Cancel
// runs OnQueryCancel of the page in front and then OnReset (by default OnCancel) of every
// created page. SetModified on any page enables Apply; a successful Apply disables it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(const DialogResource& resource);
  ~CPropertyPage() override;

  virtual bool OnSetActive() { return true; }
  // Default: saves the controls with data exchange; false keeps the page in front.
  virtual bool OnKillActive() { return UpdateData(true); }
  // Default: OnOK; false keeps the sheet open.
  virtual bool OnApply() { OnOK(); return true; }
  // Default: OnCancel.
  virtual void OnReset() { OnCancel(); }
  virtual bool OnQueryCancel() { return true; }
  // Pages store in OnOK and restore in OnCancel; neither ends anything.
  void OnOK() override {}
  void OnCancel() override {}
  // Enter and Escape in a page press the sheet's OK and Cancel.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

  void SetModified(bool changed = true);
  bool IsModified() const { return m_modified; }
  CPropertySheet* GetSheet() const { return m_pSheet; }
  bool IsPageCreated() const { return m_hWnd != 0; }
  // The tab title: the resource's caption.
  std::string GetTitle() const { return Resource().caption; }

 private:
  friend class CPropertySheet;
  bool CreatePage(CPropertySheet* sheet);
  CPropertySheet* m_pSheet = nullptr;
  bool m_modified = false;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(const std::string& caption, CWnd* parent = nullptr, int startPage = 0);
  // The caption from the string table.
  explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, int startPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_active; }
  int GetPageIndex(const CPropertyPage* page) const;
  // Before the sheet runs: the page shown first. While it runs: as a tab click (the page in
  // front may refuse to be left). False when refused or out of range.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(const std::string& title) { SetWindowText(title); }

  // Modal: IDOK or IDCANCEL.
  virtual int DoModal();
  // Modeless.
  virtual bool Create(CWnd* parent = nullptr);
  bool DestroyWindow() override;
  // The sheet's buttons, as if pressed (PSBTN_OK, PSBTN_APPLYNOW, PSBTN_CANCEL, PSBTN_HELP).
  bool PressButton(int button);
  void EndDialog(int result);
  bool IsApplyEnabled() const { return m_applyEnabled; }
  bool HasApplyButton() const { return !(m_psh.dwFlags & PSH_NOAPPLYNOW); }
  bool HasHelpButton() const { return (m_psh.dwFlags & PSH_HASHELP) != 0; }
  bool IsModal() const { return m_modal; }
  // Only a modal sheet shows OK, Cancel, Apply and Help; a modeless one is switched by its
  // tabs alone and its pages carry their own buttons (PressButton still works on it).
  bool HasStandardButtons() const { return m_modal; }
  int GetResult() const { return m_modalResult; }

  struct {
    DWORD dwFlags = 0;
  } m_psh;

  // The help button: sends ID_HELP to the sheet (bind it with BindCommand).
  // A modeless sheet ended by OK or Cancel calls this; the default destroys the window.
  virtual void OnSheetEnded(int result);

  // For the back end and the page.
  void PageModified();

 private:
  bool ActivatePage(int index);
  bool Apply();
  std::vector<CPropertyPage*> m_pages;
  int m_active = 0;
  int m_startPage = 0;
  bool m_applyEnabled = false;
  bool m_modal = false;
};
