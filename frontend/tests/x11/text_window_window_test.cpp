// The conversation window and the chat entry line as real windows under a (virtual) X
// server: lines, a selection and the scroll bar painted, captured by window id and compared
// with the reference picture a person looked at.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/text_window.h"
#include "platform/ui/wx_ui.h"

namespace {

std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }
std::string ReferencePath(const std::string& name) {
    return std::string(SKYREN_SOURCE_DIR) + "/frontend/tests/x11/reference/" + name;
}

struct Png {
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    bool Ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int W() const { return cairo_image_surface_get_width(s); }
    int H() const { return cairo_image_surface_get_height(s); }
    uint32_t At(int x, int y) const {
        auto* row = cairo_image_surface_get_data(s) + static_cast<size_t>(y) * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    }
    int Count(uint32_t colour) const {
        int n = 0;
        for (int y = 0; y < H(); ++y)
            for (int x = 0; x < W(); ++x) n += At(x, y) == colour;
        return n;
    }
    cairo_surface_t* s;
};

// The share of pixels that differ by more than a few shades.
double DifferentShare(const Png& a, const Png& b) {
    if (a.W() != b.W() || a.H() != b.H()) return 1.0;
    long n = 0;
    for (int y = 0; y < a.H(); ++y)
        for (int x = 0; x < a.W(); ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int d = 0;
            for (int k = 0; k < 24; k += 8) d += std::abs(int((p >> k) & 255) - int((q >> k) & 255));
            n += d > 48;
        }
    return double(n) / (double(a.W()) * a.H());
}

}  // namespace

TEST(TextWindowWindow, LinesSelectionAndScrollBarArePainted) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    CWnd room;
    ASSERT_TRUE(room.CreateWnd(nullptr, "Text window", RECT{60, 60, 480, 240}));
    CTextWnd text;
    ASSERT_TRUE(text.Create(&room, RECT{0, 0, 420, 144}));  // 9 lines of 16 pixels
    for (const char* line : {"Red Baron has entered the room.", "Red Baron: anyone for a sortie over Arras?",
                             "Camel: climbing out of Bertangles now.", "Ace: wait for me, engine trouble.",
                             "Host: the mission starts in 2 minutes.", "Camel: Roger.", "Red Baron: see you up there.",
                             "Ace: ready.", "Host: all aboard.", "Camel: wheels up.", "Red Baron: on my wing."})
        text.AppendText(std::string(line) + "\r\n");
    text.LineScroll(-2);  // scrolled back: the scroll bar's thumb is off the bottom
    const int32_t first = text.LineIndex(text.GetFirstVisibleLine() + 1);
    text.SetSel(first + 6, first + 25);
    CChatEdit chat;
    ASSERT_TRUE(chat.Create(&room, RECT{0, 150, 420, 170}));
    for (char ch : std::string("Roger, taking off")) chat.SendMessage(WM_CHAR, static_cast<unsigned char>(ch));

    const std::string shot = CapturePath("text_window.png");
    std::remove(shot.c_str());
    // Painted once the selection's navy and the read-only grey are on screen.
    EXPECT_TRUE(ui.CaptureWindowWhen(room.GetSafeHwnd(), shot, [](const std::string& p) {
        Png png(p);
        return png.Ok() && png.Count(0x000080) > 100 && png.Count(0xC0C0C0) > 10000;
    }));
    Png got(shot);
    ASSERT_TRUE(got.Ok());
    Png want(ReferencePath("text_window.png"));
    ASSERT_TRUE(want.Ok());
    EXPECT_LT(DifferentShare(got, want), 0.02);
    chat.DestroyWindow();
    text.DestroyWindow();
    room.DestroyWindow();
}
