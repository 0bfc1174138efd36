// The window base of every window, dialog and room: message dispatch by number, posted and
// sent messages, window timers, mouse capture, cursors, popup menus, message boxes, help.
//
// Messages are numbers, as they were: a window binds a handler to a message number
// (BindMessage) or to a control id and notification (BindCommand), or overrides WindowProc.
// Posted messages wait in one queue and are delivered by the running back end (the wx loop,
// or HeadlessUi::Pump in tests). A window's handle is a small number that stays unique for
// the program run, so a message posted to a destroyed window is simply dropped.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ui_defs.h"

class CWnd;
class CMenu;

// The state a command's user-interface element should show (a menu item's enabled and
// check marks), filled by the update handler bound to the command.
class CCmdUI {
 public:
  explicit CCmdUI(UINT id) : m_nID(id) {}
  void Enable(bool on = true) { m_bEnabled = on; }
  void SetCheck(int check = 1) { m_nCheck = check; m_bCheckable = true; }
  UINT m_nID;
  bool m_bEnabled = true;
  int m_nCheck = 0;
  bool m_bCheckable = false;  // the handler gave a check state
};

// Data of a WM_NOTIFY notification (up-down, tab and tree controls). The handler may set
// result (a nonzero result refuses an up-down step or a tab change).
struct Notification {
  int idFrom = 0;
  int code = 0;
  int pos = 0;      // UDN_DELTAPOS: the position before the step
  int delta = 0;    // UDN_DELTAPOS: the step asked for
  HTREEITEM item = 0;  // TVN_SELCHANGED: the new selection
  LRESULT result = 0;
};

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // A plain window (frame, room window, picture window). Without a parent it is a top-level
  // window. The rectangle is in the parent's client coordinates (screen for top-level).
  bool CreateWnd(CWnd* parent, const std::string& title, const RECT& rect, bool visible = true);
  virtual bool DestroyWindow();

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND m_hWnd = 0;
  static CWnd* FromHandle(HWND h);
  CWnd* GetParent() const { return m_pParent; }

  // Messages.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

  // Handler binding. A message handler takes (wParam, lParam) and returns the result; a
  // command handler takes nothing, or the notification's data.
  template <class T>
  void BindMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    T* self = static_cast<T*>(this);
    m_messageMap[msg] = [self, fn](WPARAM w, LPARAM l) { return (self->*fn)(w, l); };
  }
  void BindMessage(UINT msg, std::function<LRESULT(WPARAM, LPARAM)> fn) { m_messageMap[msg] = std::move(fn); }
  template <class T>
  void BindCommand(int id, int code, void (T::*fn)()) {
    T* self = static_cast<T*>(this);
    m_commandMap[{id, code}] = [self, fn](Notification*) { (self->*fn)(); };
  }
  template <class T>
  void BindCommand(int id, int code, void (T::*fn)(Notification&)) {
    T* self = static_cast<T*>(this);
    m_commandMap[{id, code}] = [self, fn](Notification* n) {
      Notification none;
      (self->*fn)(n ? *n : none);
    };
  }
  // Menu and accelerator commands (notification 0).
  template <class T>
  void BindCommand(int id, void (T::*fn)()) { BindCommand(id, 0, fn); }
  // A command handled by a function of the window's owner.
  void BindCommand(int id, std::function<void()> fn) {
    m_commandMap[{id, 0}] = [fn = std::move(fn)](Notification*) { fn(); };
  }
  // A range of ids to one handler that receives the id.
  template <class T>
  void BindCommandRange(int first, int last, int code, void (T::*fn)(UINT)) {
    T* self = static_cast<T*>(this);
    for (int id = first; id <= last; ++id)
      m_commandMap[{id, code}] = [self, fn, id](Notification*) { (self->*fn)(static_cast<UINT>(id)); };
  }

  // Update handlers of commands: they say whether the command's menu item is enabled and
  // checked. A popup menu asks its owner before it shows.
  template <class T>
  void BindUpdate(int id, void (T::*fn)(CCmdUI&)) {
    T* self = static_cast<T*>(this);
    m_updateMap[id] = [self, fn](CCmdUI& ui) { (self->*fn)(ui); };
  }
  // True when a handler filled ui.
  virtual bool OnUpdateCmdUI(CCmdUI& ui);

  // WM_COMMAND: runs the handler bound to (id, code); true when there was one.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: the same for notifications carried in a Notification.
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnTimer(UINT_PTR id);
  virtual void OnDestroy() {}
  // Called after the window is gone; a window that owns itself deletes itself here.
  virtual void PostNcDestroy() {}

  // Timers: WM_TIMER with the id every elapse milliseconds until killed. Setting an id again
  // restarts it with the new elapse.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
  bool KillTimer(UINT_PTR id);

  // Mouse capture.
  CWnd* SetCapture();
  static CWnd* GetCapture();
  static bool ReleaseCapture();

  // Window state.
  bool ShowWindow(int cmd);
  bool IsWindowVisible() const { return m_visible; }
  bool IsWindowEnabled() const { return m_enabled; }
  virtual void SetWindowText(const std::string& text);
  virtual std::string GetWindowText() const { return m_text; }
  bool IsWindow() const { return m_hWnd != 0; }
  void GetWindowRect(RECT* r) const { *r = m_rect; }
  void GetClientRect(RECT* r) const;
  void MoveWindow(const RECT& r, bool repaint = true);
  void CenterWindow() {}
  void UpdateWindow();
  void Invalidate(bool erase = true);
  void BringWindowToTop();
  // Client coordinates of this window to screen coordinates and back.
  void ClientToScreen(POINT* pt) const;
  void ScreenToClient(POINT* pt) const;
  void ClientToScreen(RECT* r) const;

  // Modal loop of a window (a picture popup runs one): returns the code given to
  // EndModalLoop. MLF_NOIDLEMSG: no idle processing while it runs.
  virtual int RunModalLoop(DWORD flags = 0);
  virtual void EndModalLoop(int result);
  bool IsInModalLoop() const { return m_inModalLoop; }
  bool GetModalEnded() const { return m_modalEnded; }

  // WinHelp by context number: opens the help page when a help folder exists.
  void WinHelp(DWORD data, UINT cmd = HELP_CONTEXT);

  // An opaque pointer to the back end's native window (a wxWindow* with the wx back end),
  // for the picture layers that present into it; null headless.
  void* GetNativeHandle() const;

  // For the back ends.
  bool m_visible = false;
  bool m_enabled = true;
  std::string m_text;
  RECT m_rect{};

 protected:
  bool RegisterWindow(CWnd* parent);
  void UnregisterWindow();

  CWnd* m_pParent = nullptr;
  bool m_inModalLoop = false;
  int m_modalResult = 0;
  bool m_modalEnded = false;

 private:
  std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messageMap;
  std::map<std::pair<int, int>, std::function<void(Notification*)>> m_commandMap;
  std::map<int, std::function<void(CCmdUI&)>> m_updateMap;
  friend class CDialog;
};

// Free forms of the window calls, by handle (the communications layers post by handle).
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);

// Cursors. The wait cursor keeps a count: it shows while the count is above 0.
void BeginWaitCursor();
void EndWaitCursor();
void RestoreWaitCursor();
int GetWaitCursorCount();
// Resource cursors are registered by id (an image file with its hot spot) at start-up;
// LoadCursor of an id never registered gives 0.
bool RegisterCursorResource(UINT id, const std::string& imagePath, int hotX, int hotY);
HCURSOR LoadCursor(UINT id);
HCURSOR LoadStandardCursor(UINT idc);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The cursor shown now: the wait cursor while the count is above 0, else the set one.
HCURSOR GetEffectiveCursor();
int ShowCursor(bool show);

// Keyboard state: bit 15 set while the key is down (GetKeyState, GetAsyncKeyState). The
// back ends report key presses and releases through ui::SetKeyDown.
int16_t GetKeyState(int vk);
int16_t GetAsyncKeyState(int vk);
// The cursor position in screen coordinates, as the back end last reported it; SetCursorPos
// warps the pointer.
bool GetCursorPos(POINT* pt);
bool SetCursorPos(int x, int y);

// A popup menu: items appended in order, a submenu as a popup item.
class CMenu {
 public:
  struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    std::shared_ptr<CMenu> sub;
  };
  bool CreatePopupMenu() { m_items.clear(); m_created = true; return true; }
  bool DestroyMenu() { m_items.clear(); m_created = false; return true; }
  bool AppendMenu(UINT flags, UINT_PTR id = 0, const std::string& text = {});
  // A popup item: the submenu's items are copied in.
  bool AppendMenu(UINT flags, const CMenu& sub, const std::string& text);
  int GetMenuItemCount() const { return static_cast<int>(m_items.size()); }
  // Asks the owner's update handlers for each command item (and those of submenus) and
  // sets its grayed and checked flags.
  void UpdateItems(CWnd* owner);
  const std::vector<Item>& Items() const { return m_items; }
  // Shows the menu at (x, y) in screen coordinates. With TPM_RETURNCMD the chosen command
  // is returned (0 when none); otherwise WM_COMMAND is posted to the owner and the result
  // is nonzero when an item was chosen. The owner gets WM_ENTERIDLE (MSGF_MENU) while the
  // menu is up.
  UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr) const;

 private:
  std::vector<Item> m_items;
  bool m_created = false;
};

// Message boxes. The caption is the application title when none is given. A string id is
// looked up through the registered string lookup.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);
int AfxMessageBox(UINT stringId, UINT type = MB_OK, UINT helpId = static_cast<UINT>(-1));
// The short warning sound of a refused action.
void MessageBeep();

namespace ui {

// A filter of the program's thread that sees every left-button press (msg WM_LBUTTONDOWN,
// the point on the screen) before its window; true swallows the press. Empty: none.
using MouseFilter = std::function<bool(UINT msg, POINT screen)>;
void SetMouseFilter(MouseFilter filter);
const MouseFilter& GetMouseFilter();

// What the back ends report of the keyboard and the pointer.
void SetKeyDown(UINT vk, bool down);
void SetCursorPosition(POINT screen);

// The string table lives below this layer's users; it is reached through this callback.
using StringLookup = std::function<std::optional<std::string>(UINT id)>;
void SetStringLookup(StringLookup lookup);
// The string with that id, or empty when there is none.
std::string LoadString(UINT id);

void SetAppTitle(const std::string& title);
const std::string& GetAppTitle();

// The help folder: WinHelp opens "<folder>/<context>.html", else "<folder>/index.html",
// when the folder exists; without it WinHelp does nothing.
void SetHelpFolder(const std::string& folder);
// The page WinHelp would open for a context; empty when nothing would open.
std::string HelpPageFor(DWORD context);

}  // namespace ui
