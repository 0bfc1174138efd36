// Placing and measuring a dialog's controls at run time.
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

namespace {
// The base units of the classic 8-point dialog font, for templates placed without a display.
constexpr int kHeadlessBaseX = 6;
constexpr int kHeadlessBaseY = 13;
}  // namespace

RECT CDialog::GetControlRect(int id) const {
  const ControlState* c = FindControl(id);
  if (!c) return RECT{};
  if (c->moved) return c->rect;
  RECT r{};
  if (ui::GetBackend().ControlRect(*this, id, &r)) return r;
  if (c->spec.w > 0)
    return MapDialogRect(RECT{c->spec.x, c->spec.y, c->spec.x + c->spec.w, c->spec.y + c->spec.h}, kHeadlessBaseX,
                         kHeadlessBaseY);
  if (c->spec.kind == Control::Picture) return RECT{0, 0, c->spec.cx, c->spec.cy};
  return RECT{};
}

void CControl::MoveWindow(const RECT& rect, bool repaint) {
  ControlState* s = State();
  if (!s) return;
  s->moved = true;
  s->rect = rect;
  // A rectangle given upside down is taken as empty, as the window system takes it.
  if (s->rect.right < s->rect.left) s->rect.right = s->rect.left;
  if (s->rect.bottom < s->rect.top) s->rect.bottom = s->rect.top;
  (void)repaint;
  Changed();
}

void CControl::MoveWindow(int x, int y, int width, int height, bool repaint) {
  MoveWindow(RECT{x, y, x + width, y + height}, repaint);
}

void CControl::GetWindowRect(RECT* rect) const {
  if (!rect) return;
  *rect = m_pDlg && State() ? m_pDlg->GetControlRect(m_id) : RECT{};
  if (m_pDlg && State()) m_pDlg->ClientToScreen(rect);
}

void CControl::GetClientRect(RECT* rect) const {
  if (!rect) return;
  const RECT r = m_pDlg && State() ? m_pDlg->GetControlRect(m_id) : RECT{};
  *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
}

void CControl::ClientToScreen(POINT* pt) const {
  if (!pt || !m_pDlg || !State()) return;
  RECT r;
  GetWindowRect(&r);
  pt->x += r.left;
  pt->y += r.top;
}

void CControl::ScreenToClient(POINT* pt) const {
  if (!pt || !m_pDlg || !State()) return;
  RECT r;
  GetWindowRect(&r);
  pt->x -= r.left;
  pt->y -= r.top;
}

void CControl::ScreenToClient(RECT* rect) const {
  if (!rect) return;
  POINT a{rect->left, rect->top}, b{rect->right, rect->bottom};
  ScreenToClient(&a);
  ScreenToClient(&b);
  *rect = RECT{a.x, a.y, b.x, b.y};
}
