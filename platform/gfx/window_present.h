// Shows a presenter's frames in a window of the window layer: the presenter tells this
// target when a frame is ready, the target asks the window to repaint the changed part,
// and the window's paint handler (WM_PAINT, or WM_DRAWITEM for a dialog's picture
// control) calls Paint, which draws the presenter's persistent cairo surface.
//
//   gfx::Presenter presenter;  presenter.Resize(w, h);
//   gfx::WindowPresentTarget target(&wnd);   presenter.SetTarget(&target);
//   presenter.Present(surface, palette);      // -> wnd is invalidated
//   // in wnd's WM_PAINT handler:  target.Paint();
#pragma once

#include "platform/gfx/presenter.h"
#include "platform/ui/ui_defs.h"

class CWnd;

namespace gfx {

class WindowPresentTarget : public PresentTarget {
public:
    // ctrlId: the dialog's picture control to paint, 0 for the window's client area.
    explicit WindowPresentTarget(CWnd* wnd, int ctrlId = 0) : wnd_(wnd), ctrlId_(ctrlId) {}

    void FramePresented(const PresentedFrame& frame) override;

    // Paints the part src of the last frame with its top left at (x, y) of the window; the
    // whole frame at (0, 0) without arguments. False before the first frame.
    bool Paint();
    bool Paint(const Rect& src, int32_t x, int32_t y);

    const PresentedFrame& LastFrame() const { return frame_; }
    int FramesSeen() const { return frames_; }

private:
    CWnd* wnd_;
    int ctrlId_;
    PresentedFrame frame_;
    int frames_ = 0;
};

}  // namespace gfx
