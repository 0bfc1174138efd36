#include "frontend/flying_view.h"

#include <vector>

#include "core/system.h"
#include "frontend/flight_services.h"
#include "platform/ui/backend.h"

namespace {
CFlyingView* g_pFlyingView = nullptr;
}

CFlyingView* GetFlyingView() { return g_pFlyingView; }

CFlyingView::CFlyingView() {
    BindMessage(WM_PAINT, &CFlyingView::OnPaint);
    BindMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) -> LRESULT { return 1; });
    for (UINT msg : {WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR})
        BindMessage(msg, [msg](WPARAM w, LPARAM l) -> LRESULT {
            FlightKeys().OnKeyMessage(msg, w, l);
            return 0;
        });
    g_pFlyingView = this;
}

CFlyingView::~CFlyingView() {
    if (g_pFlyingView == this) g_pFlyingView = nullptr;
    if (g_System.GetView() == this) g_System.SetView(nullptr);
}

void CFlyingView::OnInitialUpdate() {
    g_System.SetView(this);
}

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
    const std::vector<uint32_t> black(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    ui::ImageView image{black.data(), w, h, w * 4, nullptr};
    ui::PaintImage(*this, 0, image, RECT{0, 0, w, h}, 0, 0);
    return 0;
}
