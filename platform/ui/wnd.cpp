/*
 * Keeps the table of live windows, routes messages to their handlers and hands what is visible to
 * the back end in use. Posted messages wait in a locked queue until DeliverPostedMessages looks up
 * each target; sent ones go straight into WindowProc. Windows, timers, capture, cursor state and
 * the stack of modal loops live in one Runtime object reached through RT(). A window must be
 * registered before it can receive posted messages, hold timers or run a modal loop, and
 * unregistering takes it out of that shared state.
 */
#include "platform/ui/wnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/runtime.h"
#include "platform/ui/tool_window.h"

namespace ui {
namespace {

// The back end in use when none was installed: nothing is shown, every question gets the
// answer of a user who closes it.
class SilentBackend : public Backend {
 public:
  void RunModalLoop(CWnd& wnd, bool) override {
    if (!wnd.IsInModalLoop()) return;
    wnd.EndModalLoop(-1);
  }
  // Only the button set in the low four bits decides: MB_YESNO | MB_ICONQUESTION is 0x24, masked
  // to 0x4, and gives IDNO.
  int MessageBox(const MessageBoxRequest& r) override {
    switch (r.type & MB_TYPEMASK) {
      case MB_OKCANCEL: case MB_YESNOCANCEL: case MB_RETRYCANCEL: return IDCANCEL;
      case MB_YESNO: return IDNO;
      case MB_ABORTRETRYIGNORE: return IDABORT;
      default: return IDOK;
    }
  }
  UINT TrackPopupMenu(const CMenu&, int, int, CWnd*) override { return 0; }
  std::optional<std::string> FileDialog(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> DirectoryDialog(const std::string&, const std::string&, HWND) override {
    return std::nullopt;
  }
  void OpenHelpPage(const std::string&) override {}
  int RunApplication(CWinApp& app) override {
    if (!app.InitInstance()) return app.ExitInstance();
    return app.ExitInstance();
  }
};

// Windows that are program-wide objects are destroyed at exit, in an order no one chooses;
// the default back end and the window table they report to stay until the very end.
Backend& Silent() {
  static Backend* silent = new SilentBackend;
  return *silent;
}
Backend* g_backend = nullptr;

}  // namespace

Backend& GetBackend() { return g_backend ? *g_backend : Silent(); }
void InstallBackend(Backend* backend) { g_backend = backend; }

// Clips src to the image and shifts the target by what was cut off. For a 100 by 50 image, src
// {-10, 0, 20, 20} and x = 5, r becomes {0, 0, 20, 20} and is drawn at x = 5 + 10 = 15.
void PaintImage(CWnd& wnd, int ctrlId, const ImageView& image, const RECT& src, int x, int y) {
  if (!wnd.GetSafeHwnd() || !image.pixels || image.width <= 0 || image.height <= 0) return;
  RECT r{std::max(0, src.left), std::max(0, src.top), std::min(image.width, src.right),
         std::min(image.height, src.bottom)};
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The clipped part keeps its place relative to (x, y).
  GetBackend().PaintImage(wnd, ctrlId, image, r, x + (r.left - src.left), y + (r.top - src.top));
}

namespace detail {

Runtime& RT() {
  static Runtime* rt = new Runtime;  // never destroyed: see Silent()
  return *rt;
}

// Resets queue, timer, input and cursor state. The window table, the handle counter, the
// registered cursors and the help folder stay, so existing windows keep their handles.
void ResetForBackend() {
  Runtime& rt = RT();
  {
    std::lock_guard<std::mutex> lock(rt.queueMutex);
    rt.queue.clear();
    rt.quit = false;
    rt.quitCode = 0;
  }
  rt.timers.clear();
  rt.now = 0;
  rt.capture = 0;
  rt.cursor = 0;
  rt.waitCount = 0;
  rt.showCount = 0;
  rt.modalStack.clear();
  for (bool& k : rt.keys) k = false;
  rt.cursorPos = POINT{};
}

CWnd* Find(HWND h) {
  auto& w = RT().windows;
  auto it = w.find(h);
  return it == w.end() ? nullptr : it->second;
}

// The owner is the window IdlePass sends WM_ENTERIDLE to: for a menu the window that tracks it,
// otherwise the parent or, without one, the main window.
void PushModal(CWnd* w, bool idle, WPARAM reason) {
  CWnd* owner = reason == MSGF_MENU ? w : IdleOwner(w);
  RT().modalStack.push_back({w, idle, owner, reason});
}

// Searches from the innermost entry, since a window can be on the stack twice, as when a modal
// dialog opens a popup menu. Finding nothing is normal: UnregisterWindow may have taken the entry
// off already.
void PopModal(CWnd* w) {
  auto& s = RT().modalStack;
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i].wnd == w) {
      s.erase(s.begin() + static_cast<long>(i));
      return;
    }
  }
}

CWnd* IdleOwner(CWnd* w) {
  if (w && w->GetParent()) return w->GetParent();
  return AfxGetMainWnd();
}

}  // namespace detail

// Takes the whole queue in one swap and sends with the lock released, so handlers can post. What
// they post waits for the next call, which keeps a handler that reposts from holding this loop
// forever. The count covers only messages whose window still existed.
size_t DeliverPostedMessages() {
  auto& rt = detail::RT();
  std::deque<detail::PostedMessage> batch;
  {
    std::lock_guard<std::mutex> lock(rt.queueMutex);
    batch.swap(rt.queue);
  }
  size_t n = 0;
  for (const auto& m : batch) {
    // Looked up at delivery: a window destroyed meanwhile gets nothing.
    if (CWnd* w = detail::Find(m.hwnd)) {
      w->SendMessage(m.msg, m.wParam, m.lParam);
      ++n;
    }
  }
  return n;
}

bool HasPostedMessages() {
  auto& rt = detail::RT();
  std::lock_guard<std::mutex> lock(rt.queueMutex);
  return !rt.queue.empty();
}

bool QuitRequested(int* code) {
  auto& rt = detail::RT();
  std::lock_guard<std::mutex> lock(rt.queueMutex);
  if (code) *code = rt.quitCode;
  return rt.quit;
}

void ClearQuit() {
  auto& rt = detail::RT();
  std::lock_guard<std::mutex> lock(rt.queueMutex);
  rt.quit = false;
}

void SetStringLookup(StringLookup lookup) { detail::RT().lookup = std::move(lookup); }

std::string LoadString(UINT id) {
  auto& rt = detail::RT();
  if (!rt.lookup) return {};
  auto s = rt.lookup(id);
  return s ? *s : std::string();
}

namespace {
MouseFilter& Filter() {
  static MouseFilter filter;
  return filter;
}
}  // namespace

void SetMouseFilter(MouseFilter filter) { Filter() = std::move(filter); }
const MouseFilter& GetMouseFilter() { return Filter(); }

void SetAppTitle(const std::string& title) { detail::RT().appTitle = title; }
const std::string& GetAppTitle() { return detail::RT().appTitle; }

// The flag is kept apart from the path so that an empty folder counts as set: HelpPageFor then
// finds no page rather than falling back to the default folder.
void SetHelpFolder(const std::string& folder) {
  detail::RT().helpFolder = folder;
  detail::RT().helpFolderSet = true;
}

namespace {
bool IsDir(const std::string& p) {
  struct stat st {};
  return !p.empty() && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool IsFile(const std::string& p) {
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
// Looks beside the executable: /opt/app/bin/game gives /opt/app/bin/help. readlink writes no
// terminating zero, so the string is built from the returned length.
std::string DefaultHelpFolder() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  std::string exe(buf, static_cast<size_t>(n));
  auto slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash) + "/help";
}
}  // namespace

// Context 57670 looks for 57670.html, then for index.html. An empty result means there is nothing
// to open, and both WinHelp methods then do nothing.
std::string HelpPageFor(DWORD context) {
  auto& rt = detail::RT();
  std::string folder = rt.helpFolderSet ? rt.helpFolder : DefaultHelpFolder();
  if (!IsDir(folder)) return {};
  std::string page = folder + "/" + std::to_string(context) + ".html";
  if (IsFile(page)) return page;
  page = folder + "/index.html";
  return IsFile(page) ? page : std::string();
}

}  // namespace ui

using ui::detail::RT;

// ---- CWnd ----

CWnd::CWnd() = default;

CWnd::~CWnd() {
  if (m_hWnd) {
    // A window object going away takes its window with it; no virtual calls from here.
    ui::GetBackend().WindowDestroyed(*this);
    UnregisterWindow();
  }
}

CWnd* CWnd::FromHandle(HWND h) { return ui::detail::Find(h); }

// The parent and the table entry are set before WindowRegistered, which reads the parent to tell
// whether the window belongs in the stacking order. Handles only count up; the stacking code
// relies on that for creation order.
bool CWnd::RegisterWindow(CWnd* parent) {
  if (m_hWnd) return false;
  m_pParent = parent;
  m_hWnd = RT().nextHandle++;
  RT().windows[m_hWnd] = this;
  ui::detail::WindowRegistered(*this);
  return true;
}

// The entries here are matched by m_hWnd, so the handle is cleared only after the table, the
// timers and the capture have let go of it.
void CWnd::UnregisterWindow() {
  auto& rt = RT();
  rt.windows.erase(m_hWnd);
  rt.timers.erase(std::remove_if(rt.timers.begin(), rt.timers.end(),
                                 [this](const ui::detail::Timer& t) { return t.hwnd == m_hWnd; }),
                  rt.timers.end());
  if (rt.capture == m_hWnd) rt.capture = 0;
  ui::detail::PopModal(this);
  m_hWnd = 0;
  m_visible = false;
}

// Text, rectangle and visibility are set before WindowCreated, so the back end can read them from
// the object. The result of WM_CREATE is not looked at.
bool CWnd::CreateWnd(CWnd* parent, const std::string& title, const RECT& rect, bool visible) {
  if (!RegisterWindow(parent)) return false;
  m_text = title;
  m_rect = rect;
  m_visible = visible;
  ui::GetBackend().WindowCreated(*this);
  SendMessage(WM_CREATE);
  return true;
}

// The order matters: children go first, WM_DESTROY is sent while the handle is still valid, and
// the back end is told before the handle is cleared. PostNcDestroy comes last, and the object is
// not touched after it.
bool CWnd::DestroyWindow() {
  if (!m_hWnd) return false;
  if (m_inModalLoop) EndModalLoop(IDCANCEL);
  // Windows whose parent this is go first.
  // By handle: destroying one child may take others with it.
  std::vector<HWND> children;
  for (auto& [h, w] : RT().windows)
    if (w->m_pParent == this) children.push_back(h);
  for (HWND c : children)
    if (CWnd* w = ui::detail::Find(c)) w->DestroyWindow();
  SendMessage(WM_DESTROY);
  ui::GetBackend().WindowDestroyed(*this);
  UnregisterWindow();
  if (ui::detail::RT().app && ui::detail::RT().app->m_pMainWnd == this) PostQuitMessage(0);
  PostNcDestroy();
  return true;
}

LRESULT CWnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); }

bool CWnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ::PostMessage(m_hWnd, msg, wParam, lParam); }

// A handler in the message map takes the message whole: one bound to WM_COMMAND keeps OnCommand
// and the command map from being reached. Unhandled commands and notifications fall through to
// DefWindowProc, where only WM_CLOSE has an effect.
LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = m_messageMap.find(msg);
  if (it != m_messageMap.end()) return it->second(wParam, lParam);
  switch (msg) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return 0;
      break;
    case WM_NOTIFY: {
      LRESULT r = 0;
      if (OnNotify(wParam, lParam, &r)) return r;
      break;
    }
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      break;
  }
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) DestroyWindow();
  return 0;
}

// The key is control id and notification code: wParam 0x030003E9 is id 1001 with EN_CHANGE. The
// handler gets null, as there is no notification structure here.
bool CWnd::OnCommand(WPARAM wParam, LPARAM) {
  auto it = m_commandMap.find({static_cast<int>(LOWORD(wParam)), static_cast<int>(HIWORD(wParam))});
  if (it == m_commandMap.end()) return false;
  it->second(nullptr);
  return true;
}

bool CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* n = reinterpret_cast<Notification*>(lParam);
  if (!n) return false;
  auto it = m_commandMap.find({n->idFrom, n->code});
  if (it == m_commandMap.end()) return false;
  it->second(n);
  *result = n->result;
  return true;
}

void CWnd::OnTimer(UINT_PTR) {}

// Setting an id the window already uses restarts that timer instead of adding a second. due counts
// from rt.now: with now at 1000 and elapseMs 5, the floor of 10 makes it 1010.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) {
  if (!m_hWnd) return 0;
  auto& rt = RT();
  // Windows takes at least 10 ms between timer messages; a 0 elapse would spin.
  UINT elapse = std::max<UINT>(elapseMs, 10);
  for (auto& t : rt.timers) {
    if (t.hwnd == m_hWnd && t.id == id) {
      t.elapse = elapse;
      t.due = rt.now + elapse;
      ui::GetBackend().TimerSet(m_hWnd, id, elapse);
      return id;
    }
  }
  rt.timers.push_back({m_hWnd, id, elapse, rt.now + elapse});
  ui::GetBackend().TimerSet(m_hWnd, id, elapse);
  return id;
}

bool CWnd::KillTimer(UINT_PTR id) {
  auto& rt = RT();
  for (auto it = rt.timers.begin(); it != rt.timers.end(); ++it) {
    if (it->hwnd == m_hWnd && it->id == id) {
      rt.timers.erase(it);
      ui::GetBackend().TimerKilled(m_hWnd, id);
      return true;
    }
  }
  return false;
}

// The new holder is recorded before the old one gets WM_CAPTURECHANGED, so GetCapture in that
// handler already gives the new window.
CWnd* CWnd::SetCapture() {
  CWnd* prev = GetCapture();
  if (!m_hWnd) return prev;
  RT().capture = m_hWnd;
  ui::GetBackend().CaptureChanged(m_hWnd);
  if (prev && prev != this) prev->SendMessage(WM_CAPTURECHANGED, 0, static_cast<LPARAM>(m_hWnd));
  return prev;
}

CWnd* CWnd::GetCapture() { return ui::detail::Find(RT().capture); }

bool CWnd::ReleaseCapture() {
  CWnd* prev = GetCapture();
  RT().capture = 0;
  ui::GetBackend().CaptureChanged(0);
  if (prev) prev->SendMessage(WM_CAPTURECHANGED, 0, 0);
  return true;
}

// Any command but SW_HIDE counts as visible, SW_MINIMIZE included. A call that leaves the
// visibility unchanged sends nothing and activates nothing. The result is the earlier visibility,
// not success.
bool CWnd::ShowWindow(int cmd) {
  bool was = m_visible;
  m_visible = cmd != SW_HIDE;
  if (m_hWnd && was != m_visible) {
    SendMessage(WM_SHOWWINDOW, m_visible ? 1 : 0, 0);
    ui::GetBackend().WindowChanged(*this);
    // Showing a top-level window activates it, unless asked not to; a floating window
    // never takes the activation (ActivateWindow hands it to the owner).
    if (m_visible && cmd != SW_SHOWNOACTIVATE && ui::IsTopLevel(*this) && !ui::IsFloating(this))
      ui::ActivateWindow(*this);
  }
  return was;
}

void CWnd::SetWindowText(const std::string& text) {
  m_text = text;
  if (m_hWnd) ui::GetBackend().WindowChanged(*this);
}

void CWnd::GetClientRect(RECT* r) const {
  *r = RECT{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
}

void CWnd::MoveWindow(const RECT& r, bool repaint) {
  m_rect = r;
  if (m_hWnd) {
    ui::GetBackend().WindowChanged(*this);
    if (repaint) ui::GetBackend().Invalidate(*this);
  }
}

void CWnd::UpdateWindow() {
  if (m_hWnd) ui::GetBackend().UpdateNow(*this);
}
void CWnd::Invalidate(bool) {
  if (m_hWnd) ui::GetBackend().Invalidate(*this);
}
void CWnd::BringWindowToTop() {
  // A top-level window is activated, which brings it to the top with its floating windows.
  if (m_hWnd && ui::IsTopLevel(*this)) ui::ActivateWindow(*this);
  if (m_hWnd) ui::GetBackend().WindowChanged(*this);
}

int CWnd::RunModalLoop(DWORD flags) {
  if (!m_hWnd) return -1;
  m_inModalLoop = true;
  m_modalEnded = false;
  m_modalResult = -1;
  ui::detail::PushModal(this, !(flags & MLF_NOIDLEMSG));
  ui::GetBackend().RunModalLoop(*this, !(flags & MLF_NOIDLEMSG));
  ui::detail::PopModal(this);
  m_inModalLoop = false;
  return m_modalResult;
}

// The last result given wins, but the back end is told only once per loop. Outside a loop the
// value is just stored, and the next RunModalLoop resets it to -1.
void CWnd::EndModalLoop(int result) {
  m_modalResult = result;
  if (m_inModalLoop && !m_modalEnded) {
    m_modalEnded = true;
    ui::GetBackend().ModalLoopEnded(*this);
  }
}

void CWnd::WinHelp(DWORD data, UINT cmd) {
  std::string page = ui::HelpPageFor(cmd == HELP_CONTEXT ? data : 0);
  if (!page.empty()) ui::GetBackend().OpenHelpPage(page);
}

void* CWnd::GetNativeHandle() const { return ui::GetBackend().NativeHandle(*this); }

// ---- free window calls ----

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto& rt = RT();
  {
    std::lock_guard<std::mutex> lock(rt.queueMutex);
    rt.queue.push_back({hwnd, msg, wParam, lParam});
  }
  // Called outside the lock, so a back end that looks at the queue from here does not block on
  // queueMutex.
  ui::GetBackend().MessagePosted();
  return hwnd != 0;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* w = ui::detail::Find(hwnd);
  return w ? w->SendMessage(msg, wParam, lParam) : 0;
}

void PostQuitMessage(int exitCode) {
  auto& rt = RT();
  {
    std::lock_guard<std::mutex> lock(rt.queueMutex);
    rt.quit = true;
    rt.quitCode = exitCode;
  }
  ui::GetBackend().MessagePosted();
}

// ---- cursors ----

void BeginWaitCursor() {
  ++RT().waitCount;
  ui::GetBackend().CursorChanged();
}

void EndWaitCursor() {
  // More ends than begins leave the count at 0 rather than below.
  if (RT().waitCount > 0) --RT().waitCount;
  ui::GetBackend().CursorChanged();
}

void RestoreWaitCursor() { ui::GetBackend().CursorChanged(); }
int GetWaitCursorCount() { return RT().waitCount; }

bool RegisterCursorResource(UINT id, const std::string& imagePath, int hotX, int hotY) {
  if (!ui::GetBackend().RegisterCursor(id, imagePath, hotX, hotY)) return false;
  RT().cursors[id] = {imagePath, hotX, hotY};
  return true;
}

HCURSOR LoadCursor(UINT id) { return RT().cursors.count(id) ? static_cast<HCURSOR>(id) : 0; }

HCURSOR LoadStandardCursor(UINT idc) {
  switch (idc) {
    case IDC_ARROW: case IDC_IBEAM: case IDC_WAIT: case IDC_CROSS: case IDC_UPARROW: case IDC_SIZEWE: case IDC_SIZEALL: case IDC_NO: case IDC_HAND:
      return static_cast<HCURSOR>(idc);
    default:
      return 0;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR prev = RT().cursor;
  RT().cursor = cursor;
  ui::GetBackend().CursorChanged();
  return prev;
}

HCURSOR GetCursor() { return RT().cursor; }

// A wait count above zero covers the chosen cursor without changing it, so it is back once the
// count is zero. Handle 0 shows as the arrow.
HCURSOR GetEffectiveCursor() {
  if (RT().waitCount > 0) return static_cast<HCURSOR>(IDC_WAIT);
  return RT().cursor ? RT().cursor : static_cast<HCURSOR>(IDC_ARROW);
}

// Unlike the wait count this may go below zero: from 0, two hides give -2, and two shows are
// needed to get back.
int ShowCursor(bool show) {
  RT().showCount += show ? 1 : -1;
  ui::GetBackend().CursorChanged();
  return RT().showCount;
}

// ---- menus ----

bool CMenu::AppendMenu(UINT flags, UINT_PTR id, const std::string& text) {
  m_items.push_back({flags, static_cast<UINT>(id), (flags & MF_SEPARATOR) ? std::string() : text, nullptr});
  return true;
}

bool CMenu::AppendMenu(UINT flags, const CMenu& sub, const std::string& text) {
  m_items.push_back({flags | MF_POPUP, 0, text, std::make_shared<CMenu>(sub)});
  return true;
}

// An item the owner does not answer for keeps its flags; an answered one has its grey and check
// marks rebuilt. Flags 0x9 (grayed and checked) become 0x0 when the handler leaves the item
// enabled and unchecked.
void CMenu::UpdateItems(CWnd* owner) {
  if (!owner) return;
  for (Item& item : m_items) {
    if (item.sub) {
      item.sub->UpdateItems(owner);
      continue;
    }
    if (item.flags & MF_SEPARATOR) continue;
    CCmdUI state(item.id);
    if (!owner->OnUpdateCmdUI(state)) continue;
    item.flags &= ~(MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (!state.m_bEnabled) item.flags |= MF_GRAYED;
    if (state.m_nCheck) item.flags |= MF_CHECKED;
  }
}

bool CWnd::OnUpdateCmdUI(CCmdUI& state) {
  auto it = m_updateMap.find(static_cast<int>(state.m_nID));
  if (it == m_updateMap.end()) return false;
  it->second(state);
  return true;
}

// With TPM_RETURNCMD the result is the chosen id. Otherwise it is 1 or 0 and the command is
// posted, so its handler runs after the menu is off the modal stack. The posted code is 0, equal
// to BN_CLICKED, so a menu command and a button with the same id share a handler.
UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) const {
  if (m_items.empty()) return 0;
  CMenu shown = *this;
  shown.UpdateItems(owner);
  ui::detail::PushModal(owner, true, MSGF_MENU);
  UINT cmd = ui::GetBackend().TrackPopupMenu(shown, x, y, owner);
  ui::detail::PopModal(owner);
  if (flags & TPM_RETURNCMD) return cmd;
  if (cmd != 0 && owner) owner->PostMessage(WM_COMMAND, MAKEWPARAM(cmd, 0), 0);
  return cmd != 0 ? 1 : 0;
}

// ---- message boxes ----

int AfxMessageBox(const std::string& text, UINT type, UINT) {
  CWnd* owner = AfxGetMainWnd();
  ui::MessageBoxRequest r{text, ui::GetAppTitle(), type, owner ? owner->GetSafeHwnd() : 0};
  return ui::GetBackend().MessageBox(r);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) { return AfxMessageBox(ui::LoadString(stringId), type, helpId); }

void MessageBeep() { ui::GetBackend().Beep(); }

// ---- application ----

namespace {
CWinApp* g_app = nullptr;
}

// The application is kept twice: g_app for the Afx calls, RT().app for DestroyWindow and IdlePass.
// The object constructed last wins, and the destructor clears only what still points at itself.
CWinApp::CWinApp() {
  g_app = this;
  RT().app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
  if (RT().app == this) RT().app = nullptr;
}

bool CWinApp::OnIdle(long) { return false; }

int CWinApp::Run() { return ui::GetBackend().RunApplication(*this); }

void CWinApp::WinHelp(DWORD data, UINT cmd) {
  std::string page = ui::HelpPageFor(cmd == HELP_CONTEXT ? data : 0);
  if (!page.empty()) ui::GetBackend().OpenHelpPage(page);
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

namespace ui {

void SetIdleYield(unsigned ms) { detail::RT().idleYieldMs = ms; }
unsigned GetIdleYield() { return detail::RT().idleYieldMs; }

// Only the innermost modal loop gets idle time; the application's OnIdle runs only when the stack
// is empty. lParam is 0 for a menu, otherwise the handle of the modal window.
bool IdlePass(long count) {
  auto& rt = detail::RT();
  if (!rt.modalStack.empty()) {
    // Copied: the owner's handler may start or end modal loops.
    auto top = rt.modalStack.back();
    if (!top.idle || !top.owner) return false;
    LPARAM which = top.reason == MSGF_MENU ? 0 : static_cast<LPARAM>(top.wnd->GetSafeHwnd());
    top.owner->SendMessage(WM_ENTERIDLE, top.reason, which);
    return true;
  }
  return rt.app ? rt.app->OnIdle(count) : false;
}

}  // namespace ui
