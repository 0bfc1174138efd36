// Inside the wx back end only: its state of every window and control, shared by the back end
// (wx_ui.cpp) and the window tests' driving of it (platform/ui/testing). Not a public header of
// the layer (it names wx types).
#pragma once

#include <wx/wx.h>
#include <wx/evtloop.h>
#include <wx/notebook.h>
#include <wx/treectrl.h>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/wx_ui.h"

namespace wxui {

// Text is Windows-1252 on our side of the widgets.
inline wxCSConv& Cp1252() {
  static wxCSConv conv(wxFONTENCODING_CP1252);
  return conv;
}
inline wxString W(const std::string& s) { return wxString(s.c_str(), Cp1252()); }
inline std::string N(const wxString& s) {
  wxCharBuffer b = s.mb_str(Cp1252());
  return b.data() ? std::string(b.data()) : std::string();
}

}  // namespace wxui

struct WxUi::Impl {
  struct Ctl {
    wxWindow* widget = nullptr;
    wxWindow* label = nullptr;
    std::map<HTREEITEM, wxTreeItemId> treeIds;
    // The tree's items as the widget shows them: the widget is built again only when they
    // change, never for a new selection (a tree's own selection event may be running).
    std::vector<ControlState::TreeNode> shownTree;
  };
  struct Native {
    wxWindow* win = nullptr;        // the top-level or child window
    wxWindow* body = nullptr;       // where a dialog's controls live (itself or a notebook panel)
    wxNotebook* notebook = nullptr; // property sheets
    wxButton* apply = nullptr;
    std::map<int, Ctl> controls;
    std::vector<wxPanel*> pages;
    bool painted = false;  // a top-level window's first paint happened
  };
  std::map<HWND, Native> natives;
  std::vector<HWND> stack;  // the stacking order last applied, top first
  bool ready = false;
  bool displayModeChanged = false;  // SetFullScreen changed the display's mode
  bool ownsWx = false;
  int syncing = 0;
  // The notebook whose page the user is changing: the toolkit is switching it itself, and
  // switching it again from inside its changing handler would leave the old page showing.
  wxBookCtrlBase* bookChanging = nullptr;
  std::atomic<bool> deliveryScheduled{false};
  bool deliveryHeld = false;  // a delivery fell while messages were held
  std::deque<std::function<void(CWnd&)>> modalScripts;
  std::map<std::pair<HWND, UINT_PTR>, std::unique_ptr<wxTimer>> timers;
  std::map<UINT, wxCursor> cursors;
  std::vector<wxGUIEventLoop*> loops;
  std::deque<int> boxAnswers;
  int shownBoxAnswer = 0;      // non-zero: boxes are shown and answered so (tests)
  int shownBoxIdlePasses = 0;  // idle passes each shown box stays up
  bool shownBoxUp = false;
  std::deque<std::function<void(const std::string&)>> boxScripts;
  wxDialog* scriptedBox = nullptr;  // the message box a script answers, while it is up
  std::deque<std::optional<std::string>> fileAnswers;
  std::vector<ui::FileDialogRequest> fileRequests;
  std::deque<std::optional<ui::PrinterChoice>> printAnswers;
  std::vector<ui::PrintRequest> printRequests;
  std::vector<ui::PrintedDocument> printed;
  std::vector<std::string> boxTexts;
  long idleCount = 0;
  // The commands of each MDI frame's menu bar, by the toolkit's item id - 1.
  std::map<HWND, std::vector<UINT>> menuCommands;

  Native* Find(HWND h) {
    auto it = natives.find(h);
    return it == natives.end() ? nullptr : &it->second;
  }

  // ---- building dialogs ----
  void Build(CDialog& dlg, wxWindow* parent, Native& nat);
  wxWindow* MakeWidget(CDialog& dlg, wxWindow* parent, ControlState& c, bool firstOfGroup, Native& nat);
  void Sync(CDialog& dlg, int id);
  void OnIdle(wxIdleEvent& e);
};

namespace wxui {

// The toolkit frame of an MDI frame window; null for none.
wxFrame* NativeFrame(WxUi::Impl& impl, const CWnd& w);
// The command of a frame's toolbar button by the button's toolkit id, 0 when the id is no
// button's.
UINT ToolCommand(HWND frame, int toolkitId);

}  // namespace wxui
