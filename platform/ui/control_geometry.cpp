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
