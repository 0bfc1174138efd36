/*
 * Plays both sides of the user interface for a test. Calls from the test become ui::input actions
 * or messages sent straight to a window, while the toolkit's own requests (modal loops, message
 * boxes, menus, dialogs, printing) arrive through the installed back end. Such a request takes the
 * next entry of a queue the test filled beforehand, so answers must be queued before the action
 * that leads to them. The clock, timers and posted messages live in the shared runtime behind
 * RT(), not in this object, and time moves only when code here moves it.
 */
#include "testsupport/headless_ui.h"

#include <algorithm>

#include "platform/ui/input.h"
#include "platform/ui/runtime.h"

using ui::detail::RT;

HeadlessUi::HeadlessUi() {
  ui::detail::ResetForBackend();
  ui::InstallBackend(this);
}

HeadlessUi::~HeadlessUi() {
  // Taken out before the reset, so that the runtime no longer holds a pointer to this object while
  // its members go away.
  ui::InstallBackend(nullptr);
  ui::detail::ResetForBackend();
}

bool HeadlessUi::Type(CDialog& dlg, int id, const std::string& text) { return ui::input::Type(dlg, id, text); }
bool HeadlessUi::Click(CDialog& dlg, int id) { return ui::input::Click(dlg, id); }
bool HeadlessUi::Select(CDialog& dlg, int id, int index) { return ui::input::Select(dlg, id, index); }
bool HeadlessUi::DoubleClick(CDialog& dlg, int id, int index) { return ui::input::DoubleClick(dlg, id, index); }
bool HeadlessUi::Spin(CDialog& dlg, int id, int delta) { return ui::input::Spin(dlg, id, delta); }
bool HeadlessUi::Slide(CDialog& dlg, int id, int pos) { return ui::input::Slide(dlg, id, pos); }
bool HeadlessUi::SelectTab(CDialog& dlg, int id, int index) { return ui::input::SelectTab(dlg, id, index); }
// Enter, as the toolkit takes it: a focused push button is clicked, a multi-line edit keeps
// it; otherwise the default button (or IDOK) is pressed.
bool HeadlessUi::PressEnter(CDialog& dlg) {
  if (!dlg.GetSafeHwnd()) return false;
  if (const ControlState* f = dlg.FindControl(dlg.GetFocusId())) {
    if (f->spec.kind == Control::Button) return ui::input::Click(dlg, f->spec.id);
    // False means that no button was pressed; the edit's text is left as it was.
    if (f->spec.kind == Control::Edit && (f->spec.style & Style::MultiLine)) return false;
  }
  // The first default button in control order decides, and the result of its click is final: a
  // refused click does not fall through to IDOK.
  for (auto& c : dlg.Controls())
    if (c.spec.kind == Control::Button && (c.spec.style & Style::DefaultButton)) return ui::input::Click(dlg, c.spec.id);
  // Only an IDOK control that exists and is disabled stops the command. A dialog without one still
  // gets IDOK.
  if (const ControlState* ok = dlg.FindControl(IDOK); ok && !ok->enabled) return false;
  dlg.NotifyCommand(IDOK, BN_CLICKED);
  return true;
}
bool HeadlessUi::PressEscape(CDialog& dlg) { return ui::input::PressEscape(dlg); }
bool HeadlessUi::SelectPage(CPropertySheet& sheet, int index) { return ui::input::SelectPage(sheet, index); }
bool HeadlessUi::PressButton(CPropertySheet& sheet, int button) { return ui::input::PressSheetButton(sheet, button); }

// Keeps a copy of the pixels, so the record outlives the image. The right and bottom edges are
// exclusive: src with left 2, top 1, right 5, bottom 3 gives rows 1 and 2 with pixels 2 to 4, six
// in all. The caller keeps src inside the image.
void HeadlessUi::PaintImage(CWnd& wnd, int ctrlId, const ui::ImageView& image, const RECT& src, int x, int y) {
  PaintedImage p{wnd.GetSafeHwnd(), ctrlId, src, x, y, {}};
  // The stride counts bytes, so rows are stepped on a byte pointer and only then read as 32-bit
  // pixels.
  const auto* base = reinterpret_cast<const uint8_t*>(image.pixels);
  for (int row = src.top; row < src.bottom; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(row) * image.stride);
    p.pixels.insert(p.pixels.end(), line + src.left, line + src.right);
  }
  m_painted.push_back(std::move(p));
}

LRESULT HeadlessUi::Mouse(CWnd& wnd, UINT msg, int x, int y, WPARAM keys) {
  // With the mouse captured, mouse messages go to the capturing window.
  CWnd* target = CWnd::GetCapture();
  if (!target) target = &wnd;
  // The screen point is worked out from the window the test named, and the cursor is moved before
  // any message goes out, so a handler that asks for the position gets the new one.
  POINT p{x, y};
  wnd.ClientToScreen(&p);
  ui::SetCursorPosition(p);
  // The capturing window expects its own client coordinates. With wnd at screen (100, 50) and the
  // capturing window at (80, 40), the point (5, 5) is (105, 55) on the screen and arrives as (25,
  // 15).
  if (target != &wnd) {
    POINT c = p;
    target->ScreenToClient(&c);
    x = c.x;
    y = c.y;
  }
  // The low word 1 is HTCLIENT, the high word the mouse message that caused this one.
  if (msg == WM_MOUSEMOVE) target->SendMessage(WM_SETCURSOR, target->GetSafeHwnd(), MAKELPARAM(1, WM_MOUSEMOVE));
  return target->SendMessage(msg, keys, MAKELPARAM(x, y));
}

LRESULT HeadlessUi::Key(CWnd& wnd, UINT msg, UINT vk, LPARAM flags) {
  // The key state changes before the message is sent, so the handler already sees the key down or
  // up. Other messages, such as WM_CHAR, leave it alone.
  if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) ui::SetKeyDown(vk, true);
  if (msg == WM_KEYUP || msg == WM_SYSKEYUP) ui::SetKeyDown(vk, false);
  return wnd.SendMessage(msg, vk, flags);
}

size_t HeadlessUi::Pump(int maxRounds) {
  size_t n = 0;
  // The limit on rounds ends the pump even when a handler posts a new message each time; what is
  // left stays queued.
  for (int i = 0; i < maxRounds && ui::HasPostedMessages(); ++i) n += ui::DeliverPostedMessages();
  return n;
}

bool HeadlessUi::Idle(long count) { return ui::IdlePass(count); }

// A timer with a period of 400 that is due at 400 fires at 400 and 800 when the clock goes from 0
// to 1000, and is then due at 1200.
void HeadlessUi::AdvanceTime(uint32_t ms) {
  auto& rt = RT();
  uint64_t end = rt.now + ms;
  for (;;) {
    // The earliest due timer within the advance; ties go in the order they were set.
    auto& ts = rt.timers;
    // Searched afresh in each round, because the handler may have set or killed timers.
    auto it = std::min_element(ts.begin(), ts.end(), [](const auto& a, const auto& b) { return a.due < b.due; });
    if (it == ts.end() || it->due > end) break;
    // The clock stands at the due time while the handler runs, not at the end of the advance.
    rt.now = it->due;
    // The timer is re-armed and its window and id are copied before the message is sent: a handler
    // that changes the timer list can leave the iterator invalid.
    it->due += it->elapse;
    HWND h = it->hwnd;
    UINT_PTR id = it->id;
    if (CWnd* w = ui::detail::Find(h)) w->SendMessage(WM_TIMER, id, 0);
  }
  rt.now = end;
}

uint64_t HeadlessUi::Now() const { return RT().now; }

// Neither the clock nor the due time changes, so the timer still fires at its regular time later.
bool HeadlessUi::FireTimer(CWnd& wnd, UINT_PTR id) {
  if (!IsTimerSet(wnd, id)) return false;
  wnd.SendMessage(WM_TIMER, id, 0);
  return true;
}

// TimerElapse gives 0 for a timer that is not set, so a period of 0 counts as not set too.
bool HeadlessUi::IsTimerSet(const CWnd& wnd, UINT_PTR id) const { return TimerElapse(wnd, id) != 0; }

UINT HeadlessUi::TimerElapse(const CWnd& wnd, UINT_PTR id) const {
  for (auto& t : RT().timers)
    if (t.hwnd == wnd.GetSafeHwnd() && t.hwnd != 0 && t.id == id) return t.elapse;
  return 0;
}

void HeadlessUi::OnNextModal(std::function<void(CWnd&)> script) { m_modalScripts.push_back(std::move(script)); }

void HeadlessUi::RunModalLoop(CWnd& wnd, bool) {
  ++m_modalRuns;
  if (!m_modalScripts.empty()) {
    // Taken off the queue before it runs, because the script may open another modal loop, which
    // must get the next script and not this one again.
    auto script = std::move(m_modalScripts.front());
    m_modalScripts.pop_front();
    script(wnd);
  }
  // What the script posted may end the loop.
  for (int i = 0; i < 100 && wnd.IsInModalLoop() && !wnd.GetModalEnded() && ui::HasPostedMessages(); ++i)
    ui::DeliverPostedMessages();
  // Ended by force so that a test cannot hang here; the count lets the test notice it.
  if (wnd.IsInModalLoop() && !wnd.GetModalEnded()) {
    ++m_modalsLeftOpen;
    wnd.EndModalLoop(-1);
  }
}

void HeadlessUi::AnswerMessageBox(int answer) { m_answers.push_back(answer); }

int HeadlessUi::MessageBox(const ui::MessageBoxRequest& r) {
  m_boxes.push_back({r.text, r.caption, r.type});
  // A scripted answer is returned as it is, even when the box has no such button.
  if (!m_answers.empty()) {
    int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  // Rows follow the MB_ button sets from MB_OK (0) to MB_RETRYCANCEL (5); a 0 marks a place
  // without a button.
  static const int kButtons[6][3] = {{IDOK, 0, 0},         {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE},
                                     {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},    {IDRETRY, IDCANCEL, 0}};
  UINT set = r.type & MB_TYPEMASK;
  if (set > 5) set = 0;
  // MB_DEFBUTTON2 is 0x100 and becomes column 1, so MB_YESNO with it answers IDNO. With MB_OK that
  // column is empty, and the first button answers.
  UINT def = (r.type & MB_DEFMASK) >> 8;
  if (def > 2 || kButtons[set][def] == 0) def = 0;
  return kButtons[set][def];
}

void HeadlessUi::AnswerMenu(UINT command) { m_menuAnswers.push_back(command); }

UINT HeadlessUi::TrackPopupMenu(const CMenu& menu, int x, int y, CWnd*) {
  m_menus.push_back(menu);
  m_menuPoint = POINT{x, y};
  if (m_menuAnswers.empty()) return 0;
  UINT c = m_menuAnswers.front();
  m_menuAnswers.pop_front();
  return c;
}

void HeadlessUi::AnswerFileDialog(std::optional<std::string> path) { m_fileAnswers.push_back(std::move(path)); }
void HeadlessUi::AnswerDirectoryDialog(std::optional<std::string> path) { m_dirAnswers.push_back(std::move(path)); }

std::optional<std::string> HeadlessUi::FileDialog(const ui::FileDialogRequest& r) {
  m_fileDialogs.push_back(r);
  // An empty queue and a queued nullopt look the same to the caller: cancelled.
  if (m_fileAnswers.empty()) return std::nullopt;
  auto a = m_fileAnswers.front();
  m_fileAnswers.pop_front();
  return a;
}

void HeadlessUi::AnswerPrintDialog(std::optional<ui::PrinterChoice> printer) {
  m_printAnswers.push_back(std::move(printer));
}

ui::PrintResult HeadlessUi::Print(const ui::PrintRequest& request, const ui::PageMaker& pages) {
  m_printDialogs.push_back(request);
  if (m_printAnswers.empty()) return ui::PrintResult::Cancelled;
  const std::optional<ui::PrinterChoice> printer = m_printAnswers.front();
  m_printAnswers.pop_front();
  if (!printer) return ui::PrintResult::Cancelled;
  // Pages are made only once a printer is chosen, since the page maker needs it. A missing page
  // maker or one without a result counts as failed; the answer is used up all the same, and no
  // document is recorded.
  std::optional<std::vector<ui::PrintedPage>> made = pages ? pages(*printer) : std::nullopt;
  if (!made) return ui::PrintResult::Failed;
  m_printed.push_back({request.document, std::move(*made)});
  return ui::PrintResult::Printed;
}

// Unlike FileDialog, this keeps no record of the request.
std::optional<std::string> HeadlessUi::DirectoryDialog(const std::string&, const std::string&, HWND) {
  if (m_dirAnswers.empty()) return std::nullopt;
  auto a = m_dirAnswers.front();
  m_dirAnswers.pop_front();
  return a;
}

void HeadlessUi::OpenHelpPage(const std::string& path) { m_helpPages.push_back(path); }

int HeadlessUi::RunApplication(CWinApp& app) {
  // When InitInstance refuses, the loop is skipped but ExitInstance still runs and gives the
  // result.
  if (!app.InitInstance()) return app.ExitInstance();
  long count = 0;
  while (!ui::QuitRequested()) {
    if (ui::HasPostedMessages()) {
      ui::DeliverPostedMessages();
      count = 0;
      continue;
    }
    // The count goes up with each idle pass and starts again at 0 after messages were delivered.
    if (ui::IdlePass(count++)) continue;
    // Nothing to do and nothing asked for more: only timers could wake the loop.
    if (RT().timers.empty()) break;
    // Moves the clock by the first listed timer's whole period, without real waiting; shorter
    // timers may fire several times in this step.
    AdvanceTime(RT().timers.front().elapse);
  }
  int code = 0;
  // The code stays 0 when the loop ran out of work. It is read before the quit request is cleared,
  // which would otherwise end the next run at once, and stored before ExitInstance so that this
  // can use it.
  ui::QuitRequested(&code);
  ui::ClearQuit();
  app.m_exitCode = code;
  return app.ExitInstance();
}

bool HeadlessUi::SetFullScreen(CWnd& top, int width, int height) {
  if (width <= 0) {
    fullScreenWindow = 0;
    fullScreenWidth = fullScreenHeight = 0;
    return true;
  }
  // The desktop's own size needs no entry in displayModes. A refused mode leaves the current
  // full-screen fields as they were.
  const bool own = width == desktopWidth && height == desktopHeight;
  if (!own && std::find(displayModes.begin(), displayModes.end(), std::make_pair(width, height)) == displayModes.end())
    return false;
  fullScreenWindow = top.GetSafeHwnd();
  fullScreenWidth = width;
  fullScreenHeight = height;
  return true;
}
