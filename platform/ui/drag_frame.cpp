/*
 * Shows a drag outline as four popup strips that are moved rather than redrawn. DrawDragRect
 * stores the rectangle and border size, StripRects derives the strips' places from them, and each
 * strip paints its own halftone. Hide keeps the strip windows for the next drag; the destructor
 * destroys them.
 */
#include "platform/ui/drag_frame.h"

#include <algorithm>
#include <vector>

#include "platform/ui/backend.h"

namespace {

// A strip paints the halftone in screen phase, so the four strips meet without a seam.
class Strip : public CToolWnd {
 public:
  Strip() {
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
      const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
      if (w <= 0 || h <= 0) return 0;
      std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
              ((m_rect.left + x + m_rect.top + y) & 1) ? CDragFrame::kLight : CDragFrame::kDark;
      ui::PaintImage(*this, 0, ui::ImageView{px.data(), w, h, w * 4, nullptr}, RECT{0, 0, w, h}, 0, 0);
      return 0;
    });
    // A result of 1 reports the background as erased, since WM_PAINT covers every pixel.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
  }
};

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

CDragFrame::CDragFrame(CWnd* owner) : m_pOwner(owner) {}

CDragFrame::~CDragFrame() {
  for (auto& s : m_strips)
    if (s && s->IsWindow()) s->DestroyWindow();
}

std::array<RECT, 4> CDragFrame::StripRects() const {
  if (!m_shown) return {};
  const RECT& r = m_rect;
  // Thicker borders than half the rectangle meet in the middle rather than cross.
  const int32_t cy = std::min(m_size.cy, (r.bottom - r.top + 1) / 2);
  // Rounded up so that an odd size leaves no gap: 5 pixels with a border of 4 gives 3 from each
  // side, and the strips between them come out empty.
  const int32_t cx = std::min(m_size.cx, (r.right - r.left + 1) / 2);
  return {RECT{r.left, r.top, r.right, r.top + cy}, RECT{r.left, r.bottom - cy, r.right, r.bottom},
          RECT{r.left, r.top + cy, r.left + cx, r.bottom - cy}, RECT{r.right - cx, r.top + cy, r.right, r.bottom - cy}};
}

// The last two arguments are ignored, because moving the same windows already clears the old
// place.
void CDragFrame::DrawDragRect(const RECT& rect, SIZE size, const RECT*, SIZE) {
  if (Empty(rect) || size.cx <= 0 || size.cy <= 0 || !m_pOwner || !m_pOwner->IsWindow()) {
    Hide();
    return;
  }
  m_rect = rect;
  m_size = size;
  m_shown = true;
  const auto rects = StripRects();
  for (size_t i = 0; i < m_strips.size(); ++i) {
    auto& s = m_strips[i];
    const RECT& r = rects[i];
    // A strip is made on first use, and again if its window has since been destroyed.
    if (!s || !s->IsWindow()) {
      s = std::make_unique<Strip>();
      s->CreateTool(CToolWnd::Kind::Popup, m_pOwner, "", r, false);
    } else {
      s->MoveWindow(r, true);
    }
    // An empty strip is hidden, not left as a window without area.
    if (Empty(r)) s->ShowWindow(SW_HIDE);
    else if (!s->IsWindowVisible()) s->ShowWindow(SW_SHOWNOACTIVATE);
  }
}

void CDragFrame::Hide() {
  m_shown = false;
  m_rect = RECT{};
  for (auto& s : m_strips)
    if (s && s->IsWindow()) s->ShowWindow(SW_HIDE);
}
