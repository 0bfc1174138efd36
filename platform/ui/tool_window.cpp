#include "platform/ui/tool_window.h"

#include <algorithm>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/runtime.h"

namespace {

// Top first. Handles are never reused, so a handle of a window that is gone is only dropped.
// Never destroyed: program-wide windows may still come and go while the program exits.
std::vector<HWND>& Stack() {
  static auto* s = new std::vector<HWND>;
  return *s;
}
HWND g_active = 0;

void Prune() {
  auto& s = Stack();
  s.erase(std::remove_if(s.begin(), s.end(), [](HWND h) { return ui::detail::Find(h) == nullptr; }), s.end());
  if (g_active && !ui::detail::Find(g_active)) g_active = 0;
}

bool FloatsOver(CWnd* w, CWnd* top) { return ui::IsFloating(w) && ui::TopLevelOf(w->GetParent()) == top; }

// The window a floating window finally floats over.
CWnd* RootOf(CWnd* w) {
  CWnd* top = ui::TopLevelOf(w);
  while (ui::IsFloating(top)) top = ui::TopLevelOf(top->GetParent());
  return top;
}

// Moves h to the top, then the windows that float over it (and theirs) above it.
void Raise(HWND h) {
  auto& s = Stack();
  s.erase(std::remove(s.begin(), s.end(), h), s.end());
  s.insert(s.begin(), h);
  CWnd* top = ui::detail::Find(h);
  std::vector<HWND> floats;
  // Kept in creation order: handles grow with creation.
  for (auto& [fh, w] : ui::detail::RT().windows)
    if (FloatsOver(w, top)) floats.push_back(fh);
  for (HWND f : floats) Raise(f);
}

}  // namespace

bool CToolWnd::CreateTool(Kind kind, CWnd* owner, const std::string& title, const RECT& rect, bool visible) {
  if (!owner || !owner->GetSafeHwnd() || GetSafeHwnd()) return false;
  m_kind = kind;
  return CreateWnd(owner, title, rect, visible);
}

namespace ui {

CWnd* TopLevelOf(CWnd* w) {
  while (w && !IsTopLevel(*w)) w = w->GetParent();
  return w;
}

bool IsFloating(const CWnd* w) {
  if (!w || !w->GetParent()) return false;
  if (dynamic_cast<const CToolWnd*>(w)) return true;
  auto* d = dynamic_cast<const CDialog*>(w);
  return d && (d->Resource().style & DialogStyle::Tool) != 0;
}

bool IsTopLevel(const CWnd& w) {
  if (!w.GetParent() || IsFloating(&w) || dynamic_cast<const CPropertySheet*>(&w)) return true;
  // A dialog is a window of its own on the screen, unless it is a page or a child dialog.
  auto* d = dynamic_cast<const CDialog*>(&w);
  return d && !dynamic_cast<const CPropertyPage*>(d) && !(d->Resource().style & DialogStyle::Child);
}

std::vector<HWND> GetZOrder() {
  Prune();
  return Stack();
}

HWND GetActiveWindow() {
  Prune();
  return g_active;
}

void ActivateWindow(CWnd& w) {
  CWnd* top = RootOf(&w);
  if (!top || !top->GetSafeHwnd()) return;
  g_active = top->GetSafeHwnd();
  detail::RaiseWindow(*top);
}

namespace detail {

void WindowRegistered(CWnd& w) {
  Prune();
  if (!IsTopLevel(w)) return;
  // A new window goes on top (a floating one thus above its owner's older ones).
  Stack().insert(Stack().begin(), w.GetSafeHwnd());
}

void RaiseWindow(CWnd& w) {
  Prune();
  // A floating window comes up with the window it floats over, never apart from it.
  CWnd* top = RootOf(&w);
  if (!top || !top->GetSafeHwnd()) return;
  Raise(top->GetSafeHwnd());
  const auto& s = Stack();
  const size_t raised = static_cast<size_t>(std::find(s.begin(), s.end(), top->GetSafeHwnd()) - s.begin()) + 1;
  GetBackend().Restacked(s, std::min(raised, s.size()));
}

void NoteActivated(CWnd& w) {
  Prune();
  CWnd* top = RootOf(&w);
  if (!top || !top->GetSafeHwnd()) return;
  g_active = top->GetSafeHwnd();
  Raise(top->GetSafeHwnd());
}

}  // namespace detail
}  // namespace ui
