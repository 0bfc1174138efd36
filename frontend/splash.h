// The splash window shown while the program loads: bitmap resource 267, centred, gone
// after 750 ms of the message loop, on a key or click, or when start-up reports an error.
#pragma once

#include <memory>

#include "frontend/dlg_dib.h"

inline constexpr unsigned kSplashBitmap = 267;

class CSplashScreen : public CWnd {
public:
    static void EnableSplash(bool enable);
    // Creates and shows the splash unless it is disabled or one exists.
    static void ShowSplash(CWnd* parent);
    static void HideSplash();
    // A key or mouse press hides the splash; the message is still delivered.
    static void PreTranslateAppMessage(UINT msg);
    static CSplashScreen* Current();
    static bool IsShown();

    ~CSplashScreen() override;

private:
    CSplashScreen() = default;
    bool Create(CWnd* parent);
    void OnTimer(UINT_PTR id) override;

    std::unique_ptr<CDlgDib> m_pBitmap;
};
