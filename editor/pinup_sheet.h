// The editor's modeless property sheets and the protocol every sheet and page follows.
//
// ZPinupPropertySheet is a modeless sheet that closes as soon as the user presses the mouse
// outside it, unless its Keep box pins it. One mouse filter serves every open sheet: it is
// installed with the first sheet window and removed with the last. The program installs
// the real filter (SetPinupHookInstaller); without one (tests, which press outside through
// ZPinupMouseHookProc themselves) installing always succeeds.
//
// CEditorSheet adds the protocol of the mission, group and waypoint sheets: the owning
// view, a pending flag (some page holds an edit not yet written to the mission), Apply,
// OK, Cancel, the prompt that settles a pending edit, and the refresh of the other sheets.
// CEditorPage is the page side: each page keeps a copy of what it shows, loads it from the
// mission in UpdateControls and writes it back in ApplyChanges; every edit notification
// makes the sheet's edit pending.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/property_sheet.h"

class CMsnView;
class CMission;

// Installs (true) or removes (false) the program's mouse filter; the result tells whether
// it worked. An empty function restores the default, which has nothing to install.
using PinupHookInstaller = std::function<bool(bool install)>;
void SetPinupHookInstaller(PinupHookInstaller installer);

// Sheet windows created and not yet destroyed, and whether the filter is installed.
extern int g_PinupSheetCount;
extern bool g_hPinupHook;

inline constexpr UINT SC_NEXTWINDOW = 0xF040;
inline constexpr UINT SC_PREVWINDOW = 0xF050;

// The mouse filter: a left-button press (client or non-client) at a screen point while
// `active` is the active window. True when the press is swallowed.
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
bool ZPinupMouseHookProc(UINT msg, CWnd* active, POINT screen);

class ZPinupPropertySheet : public CPropertySheet {
public:
    ZPinupPropertySheet(UINT captionId, CWnd* parent, int startPage = 0);
    ~ZPinupPropertySheet() override;

    // Creates the sheet window; false (and no window) when the mouse filter cannot be
    // installed for the first sheet.
    bool Create(CWnd* parent = nullptr) override;
    // Shows the window (its pinned state kept), or creates it with the pinned flag `pin`.
    bool Show(bool pin);
    void SetPinned(bool pinned) { m_pinned = pinned; }
    bool IsPinned() const { return m_pinned; }
    bool IsOpen() const { return m_open; }

    // A press outside the active sheet: true lets it through. The base lets it through
    // when pinned and beeps and swallows it otherwise.
    virtual bool OnClickOutside();
    // The pages' OK and Cancel buttons; the base closes the window.
    virtual void OnSheetOK();
    virtual void OnSheetCancel();
    // A system command: window switching (F6) is ignored while unpinned. True when the
    // command was taken (or ignored).
    bool OnSysCommand(UINT command, LPARAM param);

    void OnDestroy() override;
    void OnSheetEnded(int result) override;

private:
    bool m_pinned = false;
    bool m_open = false;
};

class CEditorPage;

class CEditorSheet : public ZPinupPropertySheet {
public:
    // source: 1 mission, 2 group, 3 waypoint (what RefreshSheets leaves out);
    // promptId: the question when a pending edit must be settled.
    CEditorSheet(UINT captionId, CMsnView* view, int source, UINT promptId);
    ~CEditorSheet() override;
    // A sheet of another kind of window (no mission view): `parent` owns the sheet window.
    CEditorSheet(UINT captionId, CWnd* parent, int source, UINT promptId);

    CMsnView* GetView() const { return m_pView; }
    int GetSource() const { return m_source; }

    // Deletes the pages and makes them again (MakePages), pending cleared.
    void CreatePages();
    // value >= 0 sets the pending flag to (value > 0); -1 only reads it.
    bool SetModified(int value);
    // 1 applied, 0 refused: every page writes its data, a pending edit marks the document
    // modified, and the other sheets are refreshed.
    int ApplyAll();
    // Yes applies all, No drops the pending edits; 1 when nothing was pending.
    int PromptApply();
    // Settles pending edits, then every page re-reads the mission.
    virtual void UpdateAll();
    void OnSheetOK() override;
    void OnSheetCancel() override;
    bool OnClickOutside() override;

    const std::vector<CEditorPage*>& Pages() const { return m_pages; }

protected:
    // The sheet's pages in order (new, owned by the sheet).
    virtual std::vector<CEditorPage*> MakePages() { return {}; }
    // After ApplyAll: pages the sheet reads again.
    virtual void AfterApply() {}
    // ApplyAll wrote a pending edit: the document is modified (the base: the mission's).
    virtual void MarkDocumentModified();
    void ReadPages();

private:
    void DeletePages();

    CMsnView* m_pView;
    int m_source;
    UINT m_promptId;
    bool m_pending = false;
    std::vector<CEditorPage*> m_pages;
};

// The five standard controls of a page.
struct EditorPageButtons {
    int keep = 0, ok = 0, apply = 0, cancel = 0, help = 0;
};

class CEditorPage : public CPropertyPage {
public:
    CEditorPage(const DialogResource& resource, CEditorSheet* sheet, EditorPageButtons buttons);

    CEditorSheet* GetOwner() const { return m_pOwner; }
    CMission* GetMission() const { return m_pMission; }
    bool IsInitialised() const { return m_initialised; }

    bool OnInitDialog() override;
    bool OnSetActive() override;
    // Loads the page's data from the mission for the view's selection into the controls;
    // the sheet's pending flag is kept as it was.
    void UpdateControls();
    // Writes the page's data into the mission.
    void ApplyChanges();
    void OnDestroy() override;

protected:
    // The page's own data: read from the mission into the controls, and back.
    virtual void LoadData() {}
    virtual void StoreData() {}
    // Every edit notification of a page calls this: the sheet's edit is pending.
    void PageEdited();

private:
    void OnKeep();
    void OnApplyButton();
    void OnOkButton();
    void OnCancelButton();
    void OnHelpButton();
    void ShowSharedState();

    CEditorSheet* m_pOwner;
    EditorPageButtons m_buttons;
    CMission* m_pMission = nullptr;
    bool m_initialised = false;
};
