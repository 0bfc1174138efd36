// The view of a flight document: the flight screen. It starts the flight screen's display at
// the user's flight window size (the program's window takes that size), shows each presented page (or the post-flight picture when
// one is chosen), keeps the mouse inside its look box for mouse flying, passes key events
// to the flight's keyboard, and handles the flight screen's own commands: F5, F6 and F7
// (the three window layouts), F12 (text in the full-screen layout), F1 (help), F2 and F10
// (cockpit and map, flight actions), Ctrl+Shift+C (screenshot), and ESC (the flight ends).
#pragma once

#include <memory>
#include <string>

#include "frontend/dlg_dib.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/presenter.h"
#include "platform/gfx/window_present.h"
#include "platform/ui/doc_view.h"
#include "screen/dd_view.h"
#include "screen/fly_mouse.h"

class CTextureManager;

// The view of the flight screen; film playback shows in the same view (no separate
// CFilmView).
class CFlyingView : public CView, public CDDView, private FramePresenter {
public:
    CFlyingView();
    ~CFlyingView() override;
    void OnInitialUpdate() override;

    // Starts the display at the user's resolution; false (the error state says why) when it
    // cannot start.
    bool Start3D();
    void Shutdown3DView();
    // The program's window, the flight's frame and this view take the flight screen's size.
    void SizeWindowsToScreen(int32_t width, int32_t height);

    // Reads the picture from the picture directory and shows it over the whole view (the
    // pre-flight, post-flight and film pictures: ShowArtFile); false (the view stays as it
    // was) when it cannot be read.
    bool ShowPicture(const std::string& fileName);
    // Back to the flight screen (or black).
    void ClearPicture();
    bool HasPicture() const { return m_picture != nullptr; }

    // The last page shown (width 0 before the first).
    const gfx::PresentedFrame& LastFrame() const { return m_target.LastFrame(); }
    const MouseLookBox& LookBox() const { return m_box; }
    // The flight screen's commands, which its accelerators give (F1 help, F2 cockpit, F5,
    // F6 and F7 the layouts, F10 map, F12 text in the full-screen layout, Ctrl+Shift+C
    // screenshot); true when the command was one of them. ESC is a key of its own.
    bool OnFlightScreenCommand(UINT id);
    // The OpenGL device of a flight on the hardware path (null on the software path).
    gfx::GlDevice* HardwareDevice() const { return m_device.get(); }
    // The help flag the F1 key keeps.
    bool HelpShown() const { return m_help; }
    // The program's window fills the screen at the flight screen's size (the user's
    // Flight/FullScreen setting, on unless 0); false when it is a window.
    bool FullScreen() const { return m_fullScreen; }
    // Where screenshots go (the program directory unless set).
    std::string screenshotDir;
    std::string lastScreenshot;
    // The current colour state a film's objects give the view: 80 when one is placed, -48
    // and 48 in turn while it blinks, its magnitude (or 0) when the blinking ends; freeing
    // one leaves it. This is the one place it is kept: nothing on the flight screen draws
    // with it, and a film object has no picture of its own.
    int32_t filmColourState = 0;

private:
    bool PresentFrame(const gfx::Surface8& page, const gfx::Palette& palette) override;
    void OnCommandId(UINT id) { OnFlightScreenCommand(id); }
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnMouseMove(WPARAM, LPARAM);
    void Recentre();
    void CloseHardware();
    // The full screen at the flight screen's size, or a window of that size when the user
    // prefers one or the display cannot take the size (the flight's message area says so).
    void EnterFullScreen(int32_t width, int32_t height);
    void LeaveFullScreen();
    std::unique_ptr<CDlgDib> m_picture;
    std::unique_ptr<gfx::GlDevice> m_device;
    std::unique_ptr<CTextureManager> m_textures;
    gfx::Presenter m_presenter;
    gfx::WindowPresentTarget m_target{this};
    MouseLookBox m_box;
    bool m_help = false;
    bool m_fullScreen = false;
};

// The view of the flight document while one is open (null otherwise).
CFlyingView* GetFlyingView();
// What the flight screen's commands do beyond the screen: the flight action of a command
// (58 help, 56 screenshot, 11 cockpit, 71 map) and the end of the flight (ESC). The flight
// services install them.
struct FlyingViewActions {
    std::function<void(int action)> flightAction;
    std::function<void()> endFlight;
    std::function<void()> nextPlane;  // F9
};
void SetFlyingViewActions(FlyingViewActions actions);
// The actions installed now (a film's playback puts its own in and the flight's back after).
const FlyingViewActions& GetFlyingViewActions();
