/*
 * Keeps at most one splash window alive, reached through a file-wide pointer that is set only
 * after creation has succeeded. The window's timer, its own input handlers and
 * PreTranslateAppMessage all end in HideSplash, which does nothing when no splash stands.
 */
#include "frontend/splash.h"

#include "frontend/assets.h"
#include "platform/ui/backend.h"

namespace {
bool g_enabled = false;
bool g_shown = false;
CSplashScreen* g_splash = nullptr;
// A hidden splash whose window is gone; deleted at the next hide or show, never inside
// one of its own handlers.
std::unique_ptr<CWnd> g_gone;
}  // namespace

void CSplashScreen::EnableSplash(bool enable) {
    g_enabled = enable;
    g_shown = false;
}

CSplashScreen* CSplashScreen::Current() { return g_splash; }
bool CSplashScreen::IsShown() { return g_shown; }

void CSplashScreen::ShowSplash(CWnd* parent) {
    if (!g_enabled || g_splash) return;
    g_gone.reset();
    auto* s = new CSplashScreen;
    if (!s->Create(parent)) {
        delete s;
        return;
    }
    g_splash = s;
    g_shown = true;
}

// The pointer is cleared before DestroyWindow, so a call arriving while the window goes down
// returns at the first test instead of destroying it twice.
void CSplashScreen::HideSplash() {
    if (!g_splash) return;
    g_shown = false;
    CSplashScreen* s = g_splash;
    g_splash = nullptr;
    s->DestroyWindow();
    g_gone.reset(s);
}

void CSplashScreen::PreTranslateAppMessage(UINT msg) {
    if (!g_splash) return;
    switch (msg) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
            HideSplash();
            break;
        default:
            break;
    }
}

CSplashScreen::~CSplashScreen() = default;

bool CSplashScreen::Create(CWnd* parent) {
    m_pBitmap = LoadAssetBitmap(kSplashBitmap);
    if (!m_pBitmap) return false;
    const int w = m_pBitmap->GetWidth(), h = m_pBitmap->GetHeight();
    int sw = 0, sh = 0;
    // Without a known screen size the bitmap's own size stands in, which puts the window at 0, 0.
    // A 640 by 480 bitmap on an 800 by 600 screen goes to 80, 60.
    if (!ui::GetBackend().ScreenSize(&sw, &sh)) sw = w, sh = h;
    const int left = (sw - w) / 2, top = (sh - h) / 2;
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        RECT r{0, 0, m_pBitmap->GetWidth(), m_pBitmap->GetHeight()};
        m_pBitmap->Paint(*this, r, r, 1);
        return 0;
    });
    for (UINT msg : {WM_KEYDOWN, WM_LBUTTONDOWN, WM_RBUTTONDOWN})
        BindMessage(msg, [msg](WPARAM, LPARAM) -> LRESULT {
            PreTranslateAppMessage(msg);
            return 0;
        });
    (void)parent;
    if (!CreateWnd(nullptr, "Skyrend III", RECT{left, top, left + w, top + h}, true)) return false;
    SetTimer(1, 750);
    UpdateWindow();
    return true;
}

void CSplashScreen::OnTimer(UINT_PTR id) {
    if (id == 1) {
        // Window timers repeat, so this one is stopped at its first tick.
        KillTimer(1);
        HideSplash();
    }
}
