// "Rename A Film" as a real window under a (virtual) X server: shown with a film's texts,
// driven, captured by window id, and the captures checked for drawn text.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "frontend/rename_film_dialog.h"
#include "platform/ui/wx_ui.h"

namespace {

std::string CapturePath(const std::string& name) { return std::string(SKYREN_BINARY_DIR) + "/" + name; }

// Counts the pixels whose colours differ. It returns -1 when either picture can't be read or the
// sizes differ, so a check such as "> 50" fails for an unreadable capture as it does for an
// unchanged one.
int Differences(const std::string& a, const std::string& b) {
    cairo_surface_t* x = cairo_image_surface_create_from_png(a.c_str());
    cairo_surface_t* y = cairo_image_surface_create_from_png(b.c_str());
    int n = -1;
    if (cairo_surface_status(x) == CAIRO_STATUS_SUCCESS && cairo_surface_status(y) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(x) == cairo_image_surface_get_width(y) &&
        cairo_image_surface_get_height(x) == cairo_image_surface_get_height(y)) {
        n = 0;
        const int w = cairo_image_surface_get_width(x), h = cairo_image_surface_get_height(x);
        for (int r = 0; r < h; ++r) {
            // Rows are reached through each surface's own stride, because cairo may pad a row
            // beyond its width * 4 bytes.
            auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(x) + r * cairo_image_surface_get_stride(x));
            auto* py = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(y) + r * cairo_image_surface_get_stride(y));
            // The mask drops the top byte, which is alpha or unused: 0xFF102030 and 0x00102030
            // count as equal.
            for (int c = 0; c < w; ++c) n += (px[c] & 0xFFFFFF) != (py[c] & 0xFFFFFF);
        }
    }
    // On failure cairo hands back an error surface, not null, so both are destroyed on every path.
    cairo_surface_destroy(x);
    cairo_surface_destroy(y);
    return n;
}

// Pixels darker than mid grey inside r (text ink) in a PNG capture.
int DarkPixels(const std::string& png, const RECT& r) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int n = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        // The rectangle is clipped to the picture, so a part of r outside it adds nothing and is
        // never read.
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y) {
            auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
                const uint32_t c = p[x];
                // All three channels must lie below 0x70: 0x202020 counts as ink, while pure blue,
                // 0x0000FF, does not.
                n += ((c >> 16) & 0xff) < 0x70 && ((c >> 8) & 0xff) < 0x70 && (c & 0xff) < 0x70;
            }
        }
    }
    cairo_surface_destroy(s);
    return n;
}

}  // namespace

TEST(RenameFilmWindow, DialogIsShownWithTheFilmsTextsAndTakesTyping) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    const std::string shown = CapturePath("rename_film_dialog.png");
    const std::string typed = CapturePath("rename_film_dialog_typed.png");
    // Pictures left by an earlier run are removed, or the checks after the dialog could pass on
    // them.
    std::remove(shown.c_str());
    std::remove(typed.c_str());
    CRenameFilmDlg dlg;
    dlg.m_strLocation = "C:\\skyren\\TEMP\\FILM0003.CAM";
    dlg.m_strFilmDir = "C:\\skyren\\FILMS";
    dlg.m_strNewName = "FILM0003.CAM";
    bool captured = false;
    // Set up before DoModal, which returns only once the dialog has ended; the result comes out
    // through captured.
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CRenameFilmDlg&>(w);
        captured = ui.CaptureWindowWhen(d.GetSafeHwnd(), shown, WxUi::ImageHasContent);
        ui.Type(d, kRenameFilmNewName, "Dawn patrol over the Channel");
        // The second capture is tried only if the first succeeded, since its condition compares
        // against that picture.
        captured = captured && ui.CaptureWindowWhen(d.GetSafeHwnd(), typed, [&](const std::string& path) {
            return Differences(shown, path) > 50;
        });
        // Clicked whatever the captures gave, so that a failed capture still ends the dialog and
        // is reported by the assertion below.
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(WxUi::ImageHasContent(shown));
    EXPECT_GT(Differences(shown, typed), 50);
    // The browse button, 15 x 14 units, shows its "..." inside its frame.
    for (const ControlSpec& c : kRenameFilmDialog.controls) {
        if (c.id != kRenameFilmBrowse) continue;
        int bx = 0, by = 0;
        DialogBaseUnits(312, 13, &bx, &by);  // 8-point MS Sans Serif, as the dialog measures it here
        RECT r = MapDialogRect(RECT{c.x, c.y, c.x + c.w, c.y + c.h}, bx, by);
        // Three pixels come off each side so that the frame's dark lines aren't counted as text.
        r = RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        EXPECT_GE(DarkPixels(shown, r), 3) << "no text on the browse button";
    }
}
