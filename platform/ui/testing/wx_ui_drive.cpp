// The window tests' driving of the wx back end: typing, clicking and choosing through the real
// widgets, answering the message, file and print boxes, the loop run for a while, captures, the
// real pointer and keys, and where the toolkit put the tabs, controls and tree items.
#include "platform/ui/testing/x11_input.h"
#include "platform/ui/wx_ui_impl.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/toolbar.h>

#include <chrono>
#include <thread>

#include "platform/ui/input.h"

using wxui::N;
using wxui::W;

// Each call appends a script, so several can be lined up before the modal windows open.
void WxUi::OnNextModal(std::function<void(CWnd&)> script) { m->modalScripts.push_back(std::move(script)); }

void WxUi::AnswerMessageBox(int answer) { m->boxAnswers.push_back(answer); }
// Unlike AnswerMessageBox, which queues one answer per call, this keeps a single pair of values,
// and a later call replaces the earlier one.
void WxUi::AnswerMessageBoxesShown(int answer, int idlePasses) {
  m->shownBoxAnswer = answer;
  m->shownBoxIdlePasses = idlePasses;
}
void WxUi::AnswerFileDialog(std::optional<std::string> path) { m->fileAnswers.push_back(std::move(path)); }
const std::vector<ui::FileDialogRequest>& WxUi::FileDialogRequests() const { return m->fileRequests; }
const std::vector<std::string>& WxUi::MessageBoxTexts() const { return m->boxTexts; }
void WxUi::OnNextMessageBox(std::function<void(const std::string&)> script) {
  m->boxScripts.push_back(std::move(script));
}

// Works only while a scripted box is set; an answer other than the four below, or a button not on
// screen, gives false and leaves the rectangle untouched.
bool WxUi::MessageBoxButtonRect(int answer, RECT* screen) {
  if (!m->scriptedBox || !screen) return false;
  int id = wxID_NONE;
  switch (answer) {
    case IDOK: id = wxID_OK; break;
    case IDCANCEL: id = wxID_CANCEL; break;
    case IDYES: id = wxID_YES; break;
    case IDNO: id = wxID_NO; break;
    default: return false;
  }
  wxWindow* button = m->scriptedBox->FindWindow(id);
  if (!button || !button->IsShownOnScreen()) return false;
  // wxRect's right and bottom edges are inclusive while RECT's are exclusive, hence the + 1 below:
  // left 10 and width 80 give GetRight() 89 and a RECT right of 90.
  const wxRect r = button->GetScreenRect();
  *screen = RECT{r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1};
  return true;
}

bool WxUi::ClickTool(CWnd& frame, UINT command) {
  wxFrame* f = wxui::NativeFrame(*m, frame);
  wxToolBar* bar = f ? f->GetToolBar() : nullptr;
  if (!bar) return false;
  for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    // Tool ids are the toolkit's own, so each is mapped back to the frame's command before
    // comparing. The first match decides: if it is disabled, the click fails and no later tool is
    // tried.
    if (!tool || wxui::ToolCommand(frame.GetSafeHwnd(), tool->GetId()) != command) continue;
    if (!tool->IsEnabled()) return false;
    // As the toolkit reports a click on the button.
    bar->OnLeftClick(tool->GetId(), tool->IsToggled());
    return true;
  }
  return false;
}

bool WxUi::DropFiles(CWnd& frame, const std::vector<std::string>& paths) {
  wxFrame* f = wxui::NativeFrame(*m, frame);
  if (!f) return false;
  auto* files = new wxString[paths.size()];  // the event owns them
  for (size_t i = 0; i < paths.size(); ++i) files[i] = W(paths[i]);
  wxDropFilesEvent e(wxEVT_DROP_FILES, static_cast<int>(paths.size()), files);
  e.SetEventObject(f);
  // The event is handled before this returns, and the result tells whether a handler took it.
  return f->GetEventHandler()->ProcessEvent(e);
}

std::vector<WxUi::ShownTool> WxUi::ShownTools(CWnd& frame) {
  std::vector<ShownTool> out;
  wxFrame* f = wxui::NativeFrame(*m, frame);
  wxToolBar* bar = f ? f->GetToolBar() : nullptr;
  if (!bar) return out;
  for (size_t i = 0; i < bar->GetToolsCount(); ++i) {
    const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
    // Separators are left out, so positions in the result can differ from positions in the bar.
    if (!tool || tool->IsSeparator()) continue;
    out.push_back({wxui::ToolCommand(frame.GetSafeHwnd(), tool->GetId()), N(tool->GetShortHelp()), tool->IsEnabled(),
                   tool->IsToggled(), tool->GetNormalBitmap().IsOk()});
  }
  return out;
}

void WxUi::AnswerPrintDialog(std::optional<ui::PrinterChoice> printer) { m->printAnswers.push_back(std::move(printer)); }
const std::vector<ui::PrintRequest>& WxUi::PrintDialogRequests() const { return m->printRequests; }
const std::vector<ui::PrintedDocument>& WxUi::PrintedDocuments() const { return m->printed; }

bool WxUi::Type(CDialog& dlg, int id, const std::string& text) {
  Impl::Native* n = m->Find(dlg.GetSafeHwnd());
  // Presence is checked first because controls[id] would insert an empty entry for an unknown id.
  if (!n || !n->controls.count(id)) return false;
  wxWindow* w = n->controls[id].widget;
  // A disabled or read-only control refuses the text, as it would refuse a user's typing.
  if (!w->IsEnabled()) return false;
  if (auto* t = dynamic_cast<wxTextCtrl*>(w)) {
    if (!t->IsEditable()) return false;
    t->SetValue(W(text));  // sends wxEVT_TEXT, which types into the dialog
    return true;
  }
  if (auto* cb = dynamic_cast<wxComboBox*>(w)) {
    cb->SetValue(W(text));
    return true;
  }
  return false;
}

bool WxUi::Choose(CDialog& dlg, int id, int index) {
  Impl::Native* n = m->Find(dlg.GetSafeHwnd());
  if (!n || !n->controls.count(id)) return false;
  // A line of a list box clicked, or an entry of a drop-down list chosen.
  wxWindow* w = n->controls[id].widget;
  // Stays wxEVT_NULL when the widget is neither a list box nor a choice, which the check below
  // turns into a refusal.
  wxEventType type = wxEVT_NULL;
  if (dynamic_cast<wxListBox*>(w)) type = wxEVT_LISTBOX;
  else if (dynamic_cast<wxChoice*>(w)) type = wxEVT_CHOICE;
  auto* items = dynamic_cast<wxControlWithItems*>(w);
  // With three entries, indexes 0 to 2 pass.
  if (type == wxEVT_NULL || !items || !items->IsEnabled() || index < 0 ||
      index >= static_cast<int>(items->GetCount()))
    return false;
  items->SetSelection(index);
  // SetSelection sends no event of its own, so the one a user's choice would cause is built and
  // sent by hand.
  wxCommandEvent e(type, items->GetId());
  e.SetEventObject(items);
  e.SetInt(index);
  items->ProcessWindowEvent(e);
  return true;
}

bool WxUi::Click(CDialog& dlg, int id) {
  Impl::Native* n = m->Find(dlg.GetSafeHwnd());
  if (!n || !n->controls.count(id)) return false;
  wxWindow* w = n->controls[id].widget;
  if (!w->IsEnabled() || !w->IsShown()) return false;
  wxEventType type = wxEVT_BUTTON;
  if (auto* c = dynamic_cast<wxCheckBox*>(w)) {
    // The new state is set before the event goes out, since SetValue sends none and a handler may
    // read the widget.
    c->SetValue(!c->GetValue());
    type = wxEVT_CHECKBOX;
  } else if (auto* r = dynamic_cast<wxRadioButton*>(w)) {
    r->SetValue(true);
    type = wxEVT_RADIOBUTTON;
  } else if (const ControlState* c = dlg.FindControl(id); !c || c->spec.kind != Control::Button) {
    // A push button is the toolkit's or one of our own drawn ones; both take a button event.
    return false;
  }
  wxCommandEvent e(type, w->GetId());
  e.SetEventObject(w);
  e.SetInt(1);
  w->GetEventHandler()->ProcessEvent(e);
  return true;
}

bool WxUi::SelectPage(CPropertySheet& sheet, int index) {
  Impl::Native* n = m->Find(sheet.GetSafeHwnd());
  if (!n || !n->notebook) return false;
  n->notebook->SetSelection(static_cast<size_t>(index));  // the changing event asks the sheet
  // The answer comes from the sheet, not the notebook, so a page that refused to be left shows up
  // as false.
  return sheet.GetActiveIndex() == index;
}

bool WxUi::PressButton(CPropertySheet& sheet, int button) { return ui::input::PressSheetButton(sheet, button); }

// Runs the event loop for about ms milliseconds from test code, whether or not a loop is already
// running. The body runs before the clock is checked, so even 0 gives one full pass.
void WxUi::Process(int ms) {
  if (!m->ready) return;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Outside any running loop, a loop of our own is made active for the while.
  std::unique_ptr<wxGUIEventLoop> own;
  std::unique_ptr<wxEventLoopActivator> activator;
  if (!wxEventLoopBase::GetActive()) {
    own = std::make_unique<wxGUIEventLoop>();
    activator = std::make_unique<wxEventLoopActivator>(own.get());
  }
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  do {
    wxTheApp->ProcessPendingEvents();
    while (loop->Pending()) loop->Dispatch();
    wxTheApp->ProcessIdle();
    // The pause keeps the wait from spinning; with 5 ms per pass, Process(60) makes at most about
    // 12 passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < end);
}

bool WxUi::CaptureWindowWhen(HWND hwnd, const std::string& pngPath,
                             const std::function<bool(const std::string&)>& ready, int maxMs) {
  // Only these steps count towards maxMs; the time CaptureWindow spends comes on top. With maxMs
  // 120, attempts happen at waited 0, 50, 100 and 150, and the fourth failure gives up. With 0
  // there is one attempt.
  constexpr int kStepMs = 50;
  for (int waited = 0;; waited += kStepMs) {
    Process(kStepMs);
    // ready sees the file only after a capture succeeded, so it never judges an image left by an
    // earlier run.
    if (CaptureWindow(hwnd, pngPath) && ready(pngPath)) return true;
    if (waited >= maxMs) return false;
  }
}

bool WxUi::CaptureWindow(HWND hwnd, const std::string& pngPath) {
  Impl::Native* n = m->Find(hwnd);
  if (!n || !n->win || !n->win->IsShown()) return false;
  wxWindow* win = n->win;
  win->Raise();
  win->Update();
  // Gives the raised window time to be laid out and painted before its size and pixels are read.
  Process(100);
  wxSize size = win->GetClientSize();
  if (size.x <= 0 || size.y <= 0) return false;
  wxBitmap bmp(size.x, size.y, 24);
  {
    // The inner scope ends the memory DC's hold on the bitmap before SaveFile uses it.
    wxClientDC src(win);
    wxMemoryDC mem(bmp);
    mem.SetBackground(*wxBLACK_BRUSH);
    mem.Clear();
    if (!mem.Blit(0, 0, size.x, size.y, &src, 0, 0)) return false;
  }
  return bmp.SaveFile(W(pngPath), wxBITMAP_TYPE_PNG);
}

// Tells whether an image shows more than one flat colour: one pixel that differs from the first is
// enough. A missing or unreadable file gives false, and so does an image of a single pixel.
bool WxUi::ImageHasContent(const std::string& pngPath) {
  wxImage img;
  if (!wxFileExists(W(pngPath)) || !img.LoadFile(W(pngPath), wxBITMAP_TYPE_PNG) || !img.IsOk()) return false;
  const unsigned char* d = img.GetData();
  size_t n = static_cast<size_t>(img.GetWidth()) * static_cast<size_t>(img.GetHeight());
  // The data holds three bytes per pixel, so pixel i starts at i * 3; pixel 0 is the reference and
  // the loop starts at 1.
  for (size_t i = 1; i < n; ++i)
    if (d[i * 3] != d[0] || d[i * 3 + 1] != d[1] || d[i * 3 + 2] != d[2]) return true;
  return false;
}

bool WxUi::MouseMoveTo(int screenX, int screenY) {
  if (!m->ready) return false;
  const bool ok = ui::x11::FakePointerMove(screenX, screenY);
  // The loop runs so that the window can react to the pointer before the caller looks at it.
  Process(60);
  return ok;
}

bool WxUi::PressKey(UINT vk) {
  if (!m->ready) return false;
  unsigned long keysym = 0;
  switch (vk) {
    case VK_DOWN: keysym = 0xFF54; break;    // XK_Down
    case VK_UP: keysym = 0xFF52; break;      // XK_Up
    case VK_RETURN: keysym = 0xFF0D; break;  // XK_Return
    case VK_ESCAPE: keysym = 0xFF1B; break;  // XK_Escape
    case VK_MENU: keysym = 0xFFE9; break;    // XK_Alt_L
    default:
      // The function keys are consecutive in both numberings: VK_F1 + 4 becomes 0xFFBE + 4 =
      // 0xFFC2, which is F5.
      if (vk >= VK_F1 && vk <= VK_F1 + 11) keysym = 0xFFBE + (vk - VK_F1);  // XK_F1 .. XK_F12
      else return false;
  }
  // The release is sent only if the press succeeded. The event loop is not run here, so the caller
  // must call Process for the window to see the key.
  return ui::x11::FakeKey(keysym, true) && ui::x11::FakeKey(keysym, false);
}

// Sends one half of a keystroke, so a test can hold a modifier while other keys go down and up.
// Each press needs its own call with down false, or the key stays held. As with PressKey, the loop
// is left to the caller.
bool WxUi::KeyTo(UINT vk, bool down) {
  if (!m->ready) return false;
  unsigned long keysym = 0;
  // Virtual key codes for letters are the capitals, while the unshifted X key is the small letter:
  // 'C' (0x43) becomes 'c' (0x63). Digits have the same value in both.
  if (vk >= 'A' && vk <= 'Z') keysym = vk - 'A' + 'a';
  else if (vk >= '0' && vk <= '9') keysym = vk;
  else switch (vk) {
    case VK_SPACE: keysym = 0x20; break;
    case VK_LEFT: keysym = 0xFF51; break;
    case VK_UP: keysym = 0xFF52; break;
    case VK_RIGHT: keysym = 0xFF53; break;
    case VK_DOWN: keysym = 0xFF54; break;
    case VK_SHIFT: keysym = 0xFFE1; break;
    case VK_CONTROL: keysym = 0xFFE3; break;
    case VK_MENU: keysym = 0xFFE9; break;    // Alt
    case VK_ESCAPE: keysym = 0xFF1B; break;
    case VK_DELETE: keysym = 0xFFFF; break;
    case 0xBB: keysym = 0x3D; break;  // VK_OEM_PLUS, the '=' key
    case 0xBD: keysym = 0x2D; break;  // VK_OEM_MINUS
    case 0xBF: keysym = 0x2F; break;  // VK_OEM_2, the '/' key
    case VK_BACK: keysym = 0xFF08; break;
    case VK_RETURN: keysym = 0xFF0D; break;
    case VK_TAB: keysym = 0xFF09; break;
    case VK_PRIOR: keysym = 0xFF55; break;  // Page Up
    case VK_NEXT: keysym = 0xFF56; break;   // Page Down
    case VK_HOME: keysym = 0xFF50; break;
    case VK_END: keysym = 0xFF57; break;
    case 0xBC: keysym = 0x2C; break;  // VK_OEM_COMMA
    case 0xBE: keysym = 0x2E; break;  // VK_OEM_PERIOD
    default:
      if (vk >= VK_F1 && vk <= VK_F1 + 11) keysym = 0xFFBE + (vk - VK_F1);  // XK_F1 .. XK_F12
      else return false;
  }
  return ui::x11::FakeKey(keysym, down);
}

bool WxUi::MouseButton(bool down, Button button) {
  if (!m->ready) return false;
  // The enumerator's number is passed on as the X button number.
  const bool ok = ui::x11::FakePointerButton(static_cast<int>(button), down);
  Process(60);
  return ok;
}

// Gives the height a control has and the height the toolkit says it needs, so a test can detect
// cut-off text. Either pointer may be null when that value is not wanted.
bool WxUi::ControlHeights(HWND hwnd, int id, int* shown, int* least) {
  Impl::Native* n = m->Find(hwnd);
  if (!n) return false;
  auto it = n->controls.find(id);
  if (it == n->controls.end() || !it->second.widget) return false;
  if (shown) *shown = it->second.widget->GetSize().y;
  if (least) *least = it->second.widget->GetBestSize().y;
  return true;
}

bool WxUi::SheetTabRect(CPropertySheet& sheet, int index, RECT* screen) {
  Impl::Native* n = m->Find(sheet.GetSafeHwnd());
  if (!n || !n->notebook || !screen) return false;
  wxNotebook* nb = n->notebook;
  // The toolkit knows which tab lies under a point: the tab strip is searched for it.
  bool found = false;
  RECT r{};
  const wxSize size = nb->GetSize();
  // Only the top 60 pixels are searched, at every second pixel in both directions, so an edge may
  // be off by a pixel.
  for (int y = 0; y < std::min(size.y, 60); y += 2)
    for (int x = 0; x < size.x; x += 2) {
      long flags = 0;
      // HitTest returns -1 for a miss, so the flag check keeps an index of -1 from matching empty
      // space.
      if (nb->HitTest(wxPoint(x, y), &flags) != index || (flags & wxBK_HITTEST_NOWHERE)) continue;
      // The first hit replaces the zero rectangle; otherwise left and top would stay at 0 under
      // std::min. Hits from x 12 to 50 and y 4 to 28 end as 12, 4, 51, 29.
      if (!found) r = RECT{x, y, x + 1, y + 1};
      r = RECT{std::min<int32_t>(r.left, x), std::min<int32_t>(r.top, y), std::max<int32_t>(r.right, x + 1),
               std::max<int32_t>(r.bottom, y + 1)};
      found = true;
    }
  if (!found) return false;
  // The search ran in the notebook's own coordinates, so its screen origin is added to all four
  // edges.
  const wxPoint o = nb->ClientToScreen(wxPoint(0, 0));
  *screen = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  return true;
}

bool WxUi::ControlScreenRect(HWND hwnd, int id, RECT* screen) {
  Impl::Native* n = m->Find(hwnd);
  if (!n || !screen) return false;
  auto it = n->controls.find(id);
  // A control on a hidden page or in a hidden window counts as not found, since a pointer could
  // not reach it.
  if (it == n->controls.end() || !it->second.widget || !it->second.widget->IsShownOnScreen()) return false;
  const wxRect g = it->second.widget->GetScreenRect();
  *screen = RECT{g.x, g.y, g.x + g.width, g.y + g.height};
  return true;
}

bool WxUi::SheetTabStripRect(CPropertySheet& sheet, RECT* screen) {
  Impl::Native* n = m->Find(sheet.GetSafeHwnd());
  if (!n || !n->notebook || !screen) return false;
  const wxRect all = n->notebook->GetScreenRect();
  const wxWindow* page = n->notebook->GetCurrentPage();
  // The strip is what lies above the current page: a notebook at y 100 with its page at 128 gives
  // 100 to 128. Without a page 30 pixels are assumed, and the max below keeps the strip at least
  // one pixel high.
  const int pageTop = page ? page->GetScreenRect().y : all.y + 30;
  *screen = RECT{all.x, all.y, all.x + all.width, std::max(all.y + 1, pageTop)};
  return true;
}

bool WxUi::TreeItemScreenRect(HWND dialog, int id, HTREEITEM item, RECT* screen) {
  Impl::Native* n = m->Find(dialog);
  if (!n || !screen || !n->controls.count(id)) return false;
  auto* t = dynamic_cast<wxTreeCtrl*>(n->controls[id].widget);
  // treeIds leads from the program's item handle to the toolkit's item id.
  const auto it = n->controls[id].treeIds.find(item);
  wxRect r;
  // The last argument asks for the label's rectangle instead of the whole row. The call fails for
  // an item that is not visible, for example one scrolled out of view.
  if (!t || it == n->controls[id].treeIds.end() || !t->GetBoundingRect(it->second, r, true)) return false;
  const wxPoint origin = t->ClientToScreen(r.GetTopLeft());
  *screen = RECT{origin.x, origin.y, origin.x + r.width, origin.y + r.height};
  return true;
}

int WxUi::SheetShownPage(CPropertySheet& sheet) {
  Impl::Native* n = m->Find(sheet.GetSafeHwnd());
  // Asks the notebook itself, so a test can compare it with the sheet's GetActiveIndex. -1 means
  // no notebook or no selected page.
  return n && n->notebook ? n->notebook->GetSelection() : -1;
}

std::vector<std::string> WxUi::ButtonLabels(HWND hwnd) {
  std::vector<std::string> labels;
  Impl::Native* n = m->Find(hwnd);
  if (!n || !n->win) return labels;
  // Goes depth first through the window tree, so labels come in child order with nested buttons in
  // place, hidden and disabled ones included. A std::function is used because the lambda has to
  // call itself by name.
  std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
    for (wxWindow* c : w->GetChildren()) {
      if (auto* b = dynamic_cast<wxButton*>(c)) labels.push_back(N(b->GetLabel()));
      walk(c);
    }
  };
  walk(n->win);
  return labels;
}
