/*
 * Stores each presented frame and asks the window to repaint; the drawing itself waits until the
 * paint handler calls Paint.
 */
#include "platform/gfx/window_present.h"

#include "platform/ui/backend.h"
#include "platform/ui/wnd.h"

namespace gfx {

void WindowPresentTarget::FramePresented(const PresentedFrame& frame) {
    frame_ = frame;
    ++frames_;
    // The frame is stored and counted even when there is no live window to invalidate.
    if (wnd_ && wnd_->IsWindow()) wnd_->Invalidate(false);
}

bool WindowPresentTarget::Paint() { return Paint(Rect{0, 0, frame_.width, frame_.height}, 0, 0); }

bool WindowPresentTarget::Paint(const Rect& src, int32_t x, int32_t y) {
    if (!wnd_ || !frame_.pixels) return false;
    ui::ImageView view{frame_.pixels, frame_.width, frame_.height, frame_.stride, frame_.cairo};
    ui::PaintImage(*wnd_, ctrlId_, view, RECT{src.left, src.top, src.right, src.bottom}, x, y);
    return true;
}

}  // namespace gfx
