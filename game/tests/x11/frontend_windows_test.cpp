// The front end's error picture dialog, a property sheet and a picture window as real wx
// windows under a (virtual) X server: driven, captured to PNG files by window id, and the
// captures checked for the dialog's text and picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/data_file.h"
#include "frontend/assets.h"
#include "frontend/dlg_dib.h"
#include "frontend/notice_dialogs.h"
#include "frontend/report_dialogs.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"

namespace {

// The sky at the top of the error banner (colour 1 of the art's table).
constexpr uint32_t kBannerSky = 0x102048;

// The control ids are the link to the tests: 2001 is read back in OnOK and typed into by the
// property sheet test, and 2003 is the box it clicks.
const DialogResource kPilotPage{1301, "Pilot", {
    {Control::Edit, 2001, "&Aviator name:"},
    {Control::CheckBox, 2003, "&Always Show Guide"},
}};
const DialogResource kArtPage{1302, "Cockpit", {
    {Control::CheckBox, 2101, "Show Cockpit Art &Warnings"},
}};

class PilotPage : public CPropertyPage {
public:
    PilotPage() : CPropertyPage(kPilotPage) {}
    // Copies the edit's text into a plain member while the sheet is closing, so the test can still
    // compare it after DoModal has returned.
    void OnOK() override { stored = GetDlgItemText(2001); }
    std::string stored;
};

}  // namespace

TEST(FrontendWindows, ErrorPictureDialogShowsItsTextAndPicture) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    InstallErrorDialogs();
    const std::string withText = CapturePath("frontend_error_dialog.png");
    const std::string without = CapturePath("frontend_error_dialog_blank.png");
    // A picture left by an earlier run would otherwise be there to read even if this run captured
    // nothing.
    std::remove(withText.c_str());
    std::remove(without.c_str());
    bool captured = false;
    // The handler has to be queued before ShowReport, which does not return until the dialog ends;
    // all the driving happens inside that call.
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CErrorPictureDlg&>(w);
        captured = ui.CaptureWindowWhen(d.GetSafeHwnd(), withText, [](const std::string& path) {
            return Png(path).Count(kBannerSky) > 1000;
        });
        // Only the text control changes between the two captures, so a difference above 50 comes
        // from the text and not from the picture.
        d.SetDlgItemText(1131, "");
        // The && skips this capture when the first one failed, since its check reads the first
        // file.
        captured = captured && ui.CaptureWindowWhen(d.GetSafeHwnd(), without, [&](const std::string& path) {
            return Differences(Png(withText), Png(path)) > 50;
        });
        d.SetDlgItemText(1131, "Back again.");
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(ShowReport({ReportDialog::NonFatal, "File mission.msn not found.\nCheck the Missions folder.", 0}), IDOK);
    ASSERT_TRUE(captured);
    Png a(withText), b(without);
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_TRUE(WxUi::ImageHasContent(withText));
    EXPECT_GT(Differences(a, b), 50);       // the text is drawn
    EXPECT_GT(a.Count(kBannerSky), 1000);    // and so is the picture
    SetReportDisplay({});
}

TEST(FrontendWindows, ErrorDialogClosesByItselfAfterItsTime) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    InstallErrorDialogs();
    // Nothing presses a button: timer 7 ends the dialog after one second.
    EXPECT_EQ(ShowReport({ReportDialog::PossibleFatal, "The host stopped answering.", 1}), IDOK);
    SetReportDisplay({});
}

TEST(FrontendWindows, PropertySheetIsDrivenAndCaptured) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    CPropertySheet sheet("User Preferences");
    PilotPage pilot;
    CPropertyPage art(kArtPage);
    sheet.AddPage(&pilot);
    sheet.AddPage(&art);
    const std::string typed = CapturePath("frontend_property_sheet.png");
    const std::string empty = CapturePath("frontend_property_sheet_empty.png");
    std::remove(typed.c_str());
    std::remove(empty.c_str());
    bool captured = false;
    // The sheet and its pages are used through the captured references, which stay alive because
    // the handler runs inside DoModal below.
    ui.OnNextModal([&](CWnd&) {
        // The untouched sheet is captured first, as the baseline that the typed capture is
        // compared with.
        captured = ui.CaptureWindowWhen(sheet.GetSafeHwnd(), empty, WxUi::ImageHasContent);
        ui.Type(pilot, 2001, "Flt. Lt. Hallworth");
        ui.Click(pilot, 2003);
        captured = captured && ui.CaptureWindowWhen(sheet.GetSafeHwnd(), typed, [&](const std::string& path) {
            return Differences(Png(empty), Png(path)) > 50;
        });
        // Goes to the second page added and back before OK, so the typed name must also survive a
        // change of page.
        EXPECT_TRUE(ui.SelectPage(sheet, 1));
        EXPECT_TRUE(ui.SelectPage(sheet, 0));
        ui.PressButton(sheet, PSBTN_OK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    ASSERT_TRUE(captured);
    EXPECT_EQ(pilot.stored, "Flt. Lt. Hallworth");
    Png a(typed), b(empty);
    ASSERT_TRUE(a.Ok());
    ASSERT_TRUE(b.Ok());
    EXPECT_GT(Differences(a, b), 50);
}

TEST(FrontendWindows, PictureWindowPaintsItsDib) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    CWnd frame;
    ASSERT_TRUE(frame.CreateWnd(nullptr, "Picture", RECT{40, 40, 360, 187}));
    CDIBWnd pic;
    // The picture spans rows 20 to 127 of the frame, 107 high and the full 320 wide.
    ASSERT_TRUE(pic.Create(AssetBitmapPath(kErrorBitmap), 0, RECT{0, 20, 320, 127}, &frame, 7));
    EXPECT_EQ(pic.GetDib().GetWidth(), 320);
    const std::string path = CapturePath("frontend_picture_window.png");
    std::remove(path.c_str());
    ASSERT_TRUE(ui.CaptureWindowWhen(frame.GetSafeHwnd(), path, [](const std::string& p) {
        Png png(p);
        // Row 25 of the frame is 5 rows into the picture, within its sky; the count also requires
        // the colour over a wider area than that one pixel.
        return png.At(10, 25) == kBannerSky && png.Count(kBannerSky) > 1000;
    }));
    Png p(path);
    ASSERT_TRUE(p.Ok());
    EXPECT_EQ(p.At(10, 25), kBannerSky);
    EXPECT_GT(p.Count(kBannerSky), 1000);
    // The child goes first, while its parent window still exists.
    pic.DestroyWindow();
    frame.DestroyWindow();
}
