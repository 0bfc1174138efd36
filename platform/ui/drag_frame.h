// The outline that follows the mouse while something is dragged: a rectangular frame of a
// given thickness, in a grey halftone, over every window of the program.
//
// The frame is made of four thin floating strips (popup windows owned by the window that
// drags), not drawn into any window: showing, moving and hiding it leave what is under it
// exactly as it was, whatever that is, and it never takes the focus.
//
//   CDragFrame frame(this);
//   frame.DrawDragRect(now, {3, 3}, &before, {3, 3});  // on every mouse move
//   frame.Hide();                                       // at the end of the drag
#pragma once

#include <array>
#include <memory>

#include "platform/ui/tool_window.h"

struct SIZE {
  int32_t cx = 0, cy = 0;
};

class CDragFrame {
 public:
  // The halftone's two greys (0x00RRGGBB), alternating pixel by pixel.
  static constexpr uint32_t kDark = 0x000000;
  static constexpr uint32_t kLight = 0xC0C0C0;

  explicit CDragFrame(CWnd* owner);
  ~CDragFrame();
  CDragFrame(const CDragFrame&) = delete;
  CDragFrame& operator=(const CDragFrame&) = delete;

  // Shows the frame on rect (screen coordinates) with borders size.cx wide at the sides and
  // size.cy high at the top and bottom; an empty rectangle or size hides it. The frame at
  // `last` (when given) is taken away: the frame is only ever in one place.
  void DrawDragRect(const RECT& rect, SIZE size, const RECT* last = nullptr, SIZE lastSize = {});
  void Hide();
  bool IsShown() const { return m_shown; }
  const RECT& GetRect() const { return m_rect; }
  // The strips' rectangles on the screen: top, bottom, left, right (empty when hidden).
  std::array<RECT, 4> StripRects() const;

 private:
  CWnd* m_pOwner;
  std::array<std::unique_ptr<CToolWnd>, 4> m_strips;
  RECT m_rect{};
  SIZE m_size{};
  bool m_shown = false;
};
