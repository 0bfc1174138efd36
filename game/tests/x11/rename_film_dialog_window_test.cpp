// "Rename A Film" as a real window under a (virtual) X server: shown with a film's texts,
// driven, captured by window id, and the captures checked for drawn text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "frontend/rename_film_dialog.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"

TEST(RenameFilmWindow, DialogIsShownWithTheFilmsTextsAndTakesTyping) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    const std::string shown = CapturePath("rename_film_dialog.png");
    const std::string typed = CapturePath("rename_film_dialog_typed.png");
    std::remove(shown.c_str());
    std::remove(typed.c_str());
    CRenameFilmDlg dlg;
    dlg.m_strLocation = "C:\\skyren\\TEMP\\FILM0003.CAM";
    dlg.m_strFilmDir = "C:\\skyren\\FILMS";
    dlg.m_strNewName = "FILM0003.CAM";
    bool captured = false;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CRenameFilmDlg&>(w);
        captured = ui.CaptureWindowWhen(d.GetSafeHwnd(), shown, WxUi::ImageHasContent);
        ui.Type(d, kRenameFilmNewName, "Dawn patrol over the Channel");
        captured = captured && ui.CaptureWindowWhen(d.GetSafeHwnd(), typed, [&](const std::string& path) {
            return Differences(Png(shown), Png(path)) > 50;
        });
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_TRUE(captured);
    EXPECT_TRUE(WxUi::ImageHasContent(shown));
    EXPECT_GT(Differences(Png(shown), Png(typed)), 50);
    // The browse button, 15 x 14 units, shows its "..." inside its frame.
    for (const ControlSpec& c : kRenameFilmDialog.controls) {
        if (c.id != kRenameFilmBrowse) continue;
        int bx = 0, by = 0;
        DialogBaseUnits(312, 13, &bx, &by);  // 8-point MS Sans Serif, as the dialog measures it here
        RECT r = MapDialogRect(RECT{c.x, c.y, c.x + c.w, c.y + c.h}, bx, by);
        r = RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
        EXPECT_GE(DarkPixels(Png(shown), r), 3) << "no text on the browse button";
    }
}
