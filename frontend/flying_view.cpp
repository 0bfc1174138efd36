/*
 * Runs the window side of a flight: it opens the display, sizes the windows, presents pages and
 * turns window messages into flight input. The constructor binds the messages and registers the
 * view as presenter, OnInitialUpdate publishes it to the globals and captures the mouse, and
 * Start3D then picks the hardware or software path. Finished pages arrive through PresentFrame,
 * which lays the hardware picture under them when there is one, while OnPaint redraws the last
 * page or a still picture. Commands and ESC leave through the installed g_actions. Shutdown3DView
 * and the destructor both undo full screen before the hardware.
 */
#include "frontend/flying_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_state.h"
#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "platform/base/files.h"
#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "render/hw_batch.h"
#include "render/hw_geometry.h"
#include "render/hw_pipeline.h"
#include "render/hw_textures.h"
#include "render/view_setup.h"
#include "screen/display_driver.h"
#include "screen/flight_font.h"
#include "screen/flight_frame.h"
#include "screen/player_labels.h"
#include "screen/screen_layout.h"
#include "screen/vew_draw.h"

namespace {
CFlyingView* g_pFlyingView = nullptr;
FlyingViewActions g_actions;

// The commands of the flight screen's accelerators.
constexpr UINT kCmdScreenshot = 32810;  // Ctrl+Shift+C
constexpr UINT kCmdSmall = 32798;       // F5
constexpr UINT kCmdMedium = 32780;      // F6
constexpr UINT kCmdFull = 32799;        // F7
constexpr UINT kCmdForcedText = 32811;  // F12
constexpr UINT kCmdCockpit = 32779;     // F2
constexpr UINT kCmdMap = 32777;         // F10
constexpr UINT kCmdNextPlane = 32776;   // F9
constexpr UINT kCmdLabels = 32812;      // F3
constexpr UINT kCmdLabelsOff = 32813;   // Shift+F3
constexpr int kMsgDisplayFailed = 5661;  // "Initialization of DirectDraw Failed"
constexpr int kActionHelp = 58;
constexpr int kActionScreenshot = 56;
constexpr int kActionCockpit = 11;
constexpr int kActionMap = 71;

// Colour keying forced for the renderer: the user's choice on the Performance page, kept in
// the renderer's card of the user settings (the driver's record holds what the card said
// when the program started).
bool FlyingViewForcedColourKey(const DriverRecord& record) {
    // The name is a fixed array that may be filled to its last byte, so strnlen bounds the read
    // instead of relying on a terminator.
    const std::string name(record.name.data(), strnlen(record.name.data(), record.name.size()));
    for (int i = 0; i < g_User.GetNumRenderers(); ++i) {
        CUser::DriverRecord card;
        g_User.ReadRendererCard(i, &card);
        if (std::string(card.name.data(), strnlen(card.name.data(), card.name.size())) == name)
            return card.forceColorKey != 0;
    }
    // Reached when no card in the user settings carries the record's name; the record's own flag
    // then decides.
    return record.forceColorKey != 0;
}
}  // namespace

CFlyingView* GetFlyingView() { return g_pFlyingView; }
// Replaces the whole set at once. A member left empty is allowed, because each call in this file
// tests it first.
void SetFlyingViewActions(FlyingViewActions actions) { g_actions = std::move(actions); }
const FlyingViewActions& GetFlyingViewActions() { return g_actions; }

CFlyingView::CFlyingView() {
    BindMessage(WM_PAINT, &CFlyingView::OnPaint);
    // Returning 1 tells Windows the background is already erased, which avoids a flash before
    // OnPaint, since OnPaint covers the whole client area itself.
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    BindMessage(WM_MOUSEMOVE, &CFlyingView::OnMouseMove);
    for (UINT msg : {WM_KEYDOWN, WM_SYSKEYDOWN})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) -> LRESULT {
            // ESC ends the flight through the action and is still passed on to the flight's
            // keyboard like any other key.
            if (w == VK_ESCAPE && g_actions.endFlight) g_actions.endFlight();
            FlightKeys().OnKeyMessage(msg, w, l);
            return 0;
        });
    for (UINT msg : {WM_KEYUP, WM_SYSKEYUP, WM_CHAR})
        BindMessage(msg, [msg](WPARAM w, LPARAM l) -> LRESULT {
            FlightKeys().OnKeyMessage(msg, w, l);
            return 0;
        });
    // In a window class that takes double clicks, Windows sends the second press as a DBLCLK
    // message in place of a DOWN. Binding both keeps fast repeated presses from being lost.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK})
        BindMessage(msg, [](WPARAM, LPARAM) -> LRESULT { g_FlyMouse.ButtonDown(0); return 0; });
    for (UINT msg : {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK})
        BindMessage(msg, [](WPARAM, LPARAM) -> LRESULT { g_FlyMouse.ButtonDown(1); return 0; });
    BindMessage(WM_LBUTTONUP, [](WPARAM, LPARAM) -> LRESULT { g_FlyMouse.ButtonUp(0); return 0; });
    BindMessage(WM_RBUTTONUP, [](WPARAM, LPARAM) -> LRESULT { g_FlyMouse.ButtonUp(1); return 0; });
    // Each id is bound as a range of one, and all of them end in OnFlightScreenCommand; an id
    // added to its switch must be added here too.
    for (UINT id : {kCmdScreenshot, static_cast<UINT>(ID_HELP), kCmdSmall, kCmdMedium, kCmdFull, kCmdForcedText,
                    kCmdCockpit, kCmdMap, kCmdNextPlane, kCmdLabels, kCmdLabelsOff})
        BindCommandRange(static_cast<int>(id), static_cast<int>(id), 0, &CFlyingView::OnCommandId);
    m_presenter.SetTarget(&m_target);
    SetPresenter(this);
    g_pFlyingView = this;
}

// Each global is cleared only if it still points here, so destroying this view cannot unhook
// another one that has since taken its place.
CFlyingView::~CFlyingView() {
    LeaveFullScreen();
    CloseHardware();
    if (g_pFlyingView == this) g_pFlyingView = nullptr;
    if (g_System.GetView() == this) g_System.SetView(nullptr);
    if (g_pFlightView == this) g_pFlightView = nullptr;
}

void CFlyingView::OnInitialUpdate() {
    g_System.SetView(this);
    g_pFlightView = this;
    int w = 640, h = 480;
    g_User.GetFlightWindowSize(&w, &h);
    // A first look box from the user's window size. SizeWindowsToScreen computes it again once
    // Start3D knows the real screen size.
    m_box = MouseLookBoxFor(w, h);
    m_help = false;
    g_FlyMouse.Reset();
    // The view holds the mouse (and with it the keyboard) until the flight ends.
    SetCapture();
    Recentre();
}

// Gives g_FlyMouse the centre in client coordinates before the real cursor is moved there in
// screen coordinates, so both agree on the position. It has to run again whenever the window moves
// or changes size.
void CFlyingView::Recentre() {
    int32_t x = 0, y = 0;
    MouseRecentrePoint(m_box, &x, &y);
    g_FlyMouse.SetPosition(x, y);
    POINT p{x, y};
    ClientToScreen(&p);
    ::SetCursorPos(p.x, p.y);
}

bool CFlyingView::Start3D() {
    int r = std::clamp<int>(g_User.GetFlightWindowType(), 1, 3);
    // The hardware renderer draws the flight when the user chose it, the display driver
    // offers it and its OpenGL device opens; the software renderer otherwise.
    CloseHardware();
    // A device opens only if the chosen record exists and bears the OpenGL renderer's name. In
    // every other case m_device stays null and r keeps the user's resolution for the software
    // path.
    if (g_User.GetHW()) {
        const DriverRecord* record = g_DisplayDriver.ChooseRecord(g_User.GetCurrentRenderer());
        if (record && std::string(record->name.data()) == kOpenGlRendererName)
            m_device = gfx::GlDevice::Open(nullptr, 640, 480);
        if (m_device) {
            g_Hardware3D = 1;
            r = 1;  // the hardware path draws at 640 x 480
            FreeD3DBatch();
            SetD3DBatchDevice(m_device.get());
            SetHwDriverSwitches(record->drawPrimitive != 0, record->colorKeyTextures != 0,
                                FlyingViewForcedColourKey(*record), record->alphaModes);
            // The level indexes g_DetailFlags, so it is clamped to 0..4 before use.
            const int32_t level = std::clamp<int32_t>(g_DetailLevel, 0, 4);
            const uint32_t flags = static_cast<uint32_t>(g_DetailFlags[static_cast<size_t>(level)]);
            SetHwDetailSwitches((flags & kDetailFogFarCut) != 0, (flags & kDetailBilinear) != 0);
            m_textures = std::make_unique<CTextureManager>();  // CreateTextureManager; its pointer is DeleteTextureManager
            // A non-zero result drops the texture manager while the device stays in use, which is
            // why CloseHardware tests the two separately.
            if (m_textures->Init(m_device.get(), g_HwSwitches.transparentTextures || g_HwSwitches.forceColourKey,
                                 record->emulated3D != 0) != 0) m_textures.reset();
            SetHardwareDevice(m_device.get());
        } else {
            g_DisplayDriver.SetNote(kNoOpenGlNote);
        }
    }
    const int32_t levels = g_User.GetLevelSettings();
    SetLayoutPermissions(levels);
    if (!SetFlightScreenResolution(r)) return false;
    SizeWindowsToScreen(g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayScreenHeight]);
    EnterFullScreen(g_ScreenLayout[kLayScreenWidth], g_ScreenLayout[kLayScreenHeight]);
    SetSafeMode(g_System.GetProfile().GetProfileInt("Flight", "SafeMode", 1) != 0);
    // Resolution 1 gives 10, 2 gives 12 and 3 gives 16. The hardware path always gets 10, because
    // it set r to 1 above.
    const int maxV = r == 2 ? 12 : (r == 3 ? 16 : 10);
    if (!Initialize3D(r, maxV, 0, FlightSurfaceSizes(r, levels, g_User.GetViewCache()))) {
        SetErrorState(kStatusFatal, kMsgDisplayFailed);
        return false;
    }
    g_pFlightView = this;
    // The stored layout is capped by the level settings: levels of 3 or more allow layout 3, 2
    // allows 2, anything lower only 1. A stored layout 3 with levels at 2 therefore becomes 2.
    SetViewWindowLayout(std::min<int>(g_ViewWindowLayout, levels >= 3 ? 3 : (levels == 2 ? 2 : 1)));
    InitPalette(g_ScreenPalette.count > 0 ? g_ScreenPalette : DefaultFlightPalette());
    vewFillScreen(0);
    PresentWorldFrame();
    return true;
}

void CFlyingView::SizeWindowsToScreen(int32_t w, int32_t h) {
    // The program's window takes the flight screen's size (the rooms put their own size back
    // when the next document opens); the flight's frame and this view fill it.
    if (CWnd* main = AfxGetMainWnd()) {
        RECT r{};
        main->GetWindowRect(&r);
        // The top left corner stays where it is, and the window is moved only when its size really
        // differs.
        if (r.right - r.left != w || r.bottom - r.top != h) main->MoveWindow(RECT{r.left, r.top, r.left + w, r.top + h});
    }
    if (CWnd* frame = GetParent()) frame->MoveWindow(RECT{0, 0, w, h});
    MoveWindow(RECT{0, 0, w, h});
    // The box depends on the new size and the cursor's screen position on the moved windows, so
    // both steps come after the moves.
    m_box = MouseLookBoxFor(w, h);
    Recentre();
}

void CFlyingView::EnterFullScreen(int32_t w, int32_t h) {
    // A note left by an earlier screen that ended before its first frame is not this one's.
    SayAtNextFrame("");
    LeaveFullScreen();
    // A user who chose a window gets no message; the note below is only for a full screen that was
    // wanted and could not be had.
    if (g_System.GetProfile().GetProfileInt("Flight", "FullScreen", 1) == 0) return;
    CWnd* main = AfxGetMainWnd();
    if (main && ui::GetBackend().SetFullScreen(*main, w, h)) {
        m_fullScreen = true;
        Recentre();
        return;
    }
    char text[160];
    std::snprintf(text, sizeof text, "The display cannot show %dx%d full screen: the flight screen is in a window.",
                  static_cast<int>(w), static_cast<int>(h));
    SayAtNextFrame(text);
}

// Safe to call repeatedly: the flag is cleared on the first call and later ones return at once. A
// size of 0 by 0 asks the backend to go back to a window.
void CFlyingView::LeaveFullScreen() {
    if (!m_fullScreen) return;
    m_fullScreen = false;
    if (CWnd* main = AfxGetMainWnd()) ui::GetBackend().SetFullScreen(*main, 0, 0);
}

// Also works with nothing open, as at the start of Start3D. The device is unhooked from the
// renderer first, and the textures and the batch are freed while it still exists; resetting
// m_device earlier would leave them releasing through a dead device.
void CFlyingView::CloseHardware() {
    SetHardwareDevice(nullptr);
    g_HwSwitches = HwSwitches{};
    SetHwFog(false, 0);
    // The underlay holds a raw pointer to the hardware picture's pixels, so the presenter must
    // drop it here.
    m_presenter.SetUnderlay({});
    if (m_textures) m_textures->Release();
    m_textures.reset();
    if (m_device) {
        FreeD3DBatch();
        SetD3DBatchDevice(nullptr);
    }
    m_device.reset();
    g_Hardware3D = 0;
}

// The display shuts down first, while the hardware device it may have drawn with is still open.
void CFlyingView::Shutdown3DView() {
    Shutdown3D();
    LeaveFullScreen();
    CloseHardware();
    Invalidate();
}

bool CFlyingView::PresentFrame(const gfx::Surface8& page, const gfx::Palette& palette) {
    if (m_presenter.Width() != page.Width() || m_presenter.Height() != page.Height())
        if (!m_presenter.Resize(page.Width(), page.Height())) return false;
    // Stays empty on the software path, and setting it anyway removes an underlay left from an
    // earlier frame.
    gfx::Presenter::Underlay underlay;
    if (HardwareDevice() && !HardwarePicture().empty()) {
        underlay.pixels = HardwarePicture().data();
        underlay.width = HardwarePictureWidth();
        // The height is derived from the pixel count: 307200 pixels at a width of 640 give 480
        // rows. The lower bound of 1 prevents a division by zero.
        underlay.height = static_cast<int32_t>(HardwarePicture().size()) / std::max(1, underlay.width);
        underlay.key = kHardwareKeyColour;
        underlay.area = GetHardwareWindow().area;
        underlay.fromX = GetHardwareWindow().fromX;
        underlay.fromY = GetHardwareWindow().fromY;
    }
    m_presenter.SetUnderlay(underlay);
    return m_presenter.Present(page, palette);
}

// True means the id belongs to the flight screen, even when nothing changed, such as a layout
// already in use or not allowed. Only an unknown id returns false.
bool CFlyingView::OnFlightScreenCommand(UINT id) {
    switch (id) {
    case ID_HELP:
        // Each press shows or hides the help: the flag follows the flight's help action.
        m_help = !m_help;
        if (g_actions.flightAction) g_actions.flightAction(kActionHelp);
        return true;
    case kCmdCockpit:
        if (g_actions.flightAction) g_actions.flightAction(kActionCockpit);
        return true;
    case kCmdMap:
        if (g_actions.flightAction) g_actions.flightAction(kActionMap);
        return true;
    case kCmdSmall:
        if (g_ViewWindowLayout == 1) return true;
        SetViewWindowSmall();
        // A changed layout needs the whole screen drawn again; the early return above spares that
        // when the layout is the same.
        g_FullRedraw = 1;
        return true;
    case kCmdMedium:
        if (g_ViewWindowLayout == 2 || !g_MediumAllowed) return true;
        SetViewWindowMedium();
        g_FullRedraw = 1;
        return true;
    case kCmdFull:
        if (g_ViewWindowLayout == 3 || !g_FullAllowed) return true;
        SetViewWindowFull();
        g_FullRedraw = 1;
        return true;
    case kCmdForcedText:
        if (g_ViewWindowLayout == 3) {
            g_TextForced = !g_TextForced;
            g_FullRedraw = 1;
        }
        return true;
    case kCmdScreenshot:
        if (g_actions.flightAction) g_actions.flightAction(kActionScreenshot);
        return true;
    case kCmdLabels:
    case kCmdLabelsOff:
        PlayerLabelsCommand(id == kCmdLabelsOff);
        return true;
    case kCmdNextPlane:
        if (g_actions.nextPlane) g_actions.nextPlane();
        return true;
    default:
        return false;
    }
}

// Loads into a separate object and swaps it in only on success, so a failed load leaves the
// current picture alone. UpdateWindow paints at once instead of waiting for the message queue.
bool CFlyingView::ShowPicture(const std::string& fileName) {
    auto picture = std::make_unique<CDlgDib>();
    if (!picture->Load(fileName) || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return false;
    m_picture = std::move(picture);
    Invalidate();
    UpdateWindow();
    return true;
}

void CFlyingView::ClearPicture() {
    if (!m_picture) return;
    m_picture.reset();
    Invalidate();
}

LRESULT CFlyingView::OnMouseMove(WPARAM, LPARAM l) {
    // The cast gives null for no document or one of another type, so the mouse steers nothing
    // unless a flight document is in its flying state.
    const CFlyingDoc* doc = dynamic_cast<CFlyingDoc*>(g_pCurrentDoc);
    if (!doc || doc->state() != CFlyingDoc::kFlying) return 0;
    // The coordinates are signed 16-bit values. With the mouse captured they can lie left of or
    // above the view: 0xFFFF must read as -1, not 65535.
    int32_t x = static_cast<int16_t>(l & 0xFFFF), y = static_cast<int16_t>((l >> 16) & 0xFFFF);
    // A true result means x and y now hold the place the cursor has to be put back to.
    if (FlyMouseMove(m_box, &x, &y)) {
        POINT p{x, y};
        ClientToScreen(&p);
        ::SetCursorPos(p.x, p.y);
    }
    return 0;
}

LRESULT CFlyingView::OnPaint(WPARAM, LPARAM) {
    RECT client{};
    GetClientRect(&client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return 0;
    if (m_picture) {
        // The picture covers the view, stretched to it.
        m_picture->Paint(*this, client, RECT{0, 0, m_picture->GetWidth(), m_picture->GetHeight()}, 1);
        return 0;
    }
    // Black goes under the page because the client area can be larger than it. Each pixel takes 4
    // bytes, hence a row length of w * 4.
    const std::vector<uint32_t> black(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    ui::ImageView image{black.data(), w, h, w * 4, nullptr};
    ui::PaintImage(*this, 0, image, RECT{0, 0, w, h}, 0, 0);
    // The flight screen's last page over it, at the top left.
    if (Started()) m_target.Paint();
    return 0;
}
