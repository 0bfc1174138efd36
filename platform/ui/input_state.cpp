// Keyboard state, pointer position and coordinate conversion of the window layer.
#include "platform/ui/runtime.h"
#include "platform/ui/tool_window.h"

using ui::detail::RT;

int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  return RT().keys[vk] ? static_cast<int16_t>(0x8000) : 0;
}

int16_t GetAsyncKeyState(int vk) { return GetKeyState(vk); }

bool GetCursorPos(POINT* pt) {
  if (!pt) return false;
  *pt = RT().cursorPos;
  return true;
}

bool SetCursorPos(int x, int y) {
  RT().cursorPos = POINT{x, y};
  ui::GetBackend().CursorWarped(x, y);
  return true;
}

namespace ui {

void SetKeyDown(UINT vk, bool down) {
  if (vk < 256) RT().keys[vk] = down;
}

void SetCursorPosition(POINT screen) { RT().cursorPos = screen; }

}  // namespace ui

namespace {

// The client area's top left on the screen: the back end's answer, else the sum of the
// window rectangles up to the top-level window.
POINT ClientOrigin(const CWnd& w) {
  POINT o;
  if (ui::GetBackend().ClientOrigin(w, &o)) return o;
  o = POINT{};
  for (const CWnd* p = &w; p; p = p->GetParent()) {
    o.x += p->m_rect.left;
    o.y += p->m_rect.top;
    // A floating window's rectangle is on the screen already, not in its owner's client area.
    if (ui::IsFloating(p)) break;
  }
  return o;
}

}  // namespace

void CWnd::ClientToScreen(POINT* pt) const {
  if (!pt) return;
  POINT o = ClientOrigin(*this);
  pt->x += o.x;
  pt->y += o.y;
}

void CWnd::ScreenToClient(POINT* pt) const {
  if (!pt) return;
  POINT o = ClientOrigin(*this);
  pt->x -= o.x;
  pt->y -= o.y;
}

void CWnd::ClientToScreen(RECT* r) const {
  if (!r) return;
  POINT o = ClientOrigin(*this);
  r->left += o.x;
  r->right += o.x;
  r->top += o.y;
  r->bottom += o.y;
}
