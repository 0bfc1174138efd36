// The plane selection popup and the status window as real windows: the Second World War's
// tiles with their silhouettes (the P-51D's highlighted, a type not available darkened), and
// the status window of a call being placed; captured and held against their references
// (looked at).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "frontend/h2h_room.h"
#include "frontend/plane_select.h"
#include "frontend/status_window.h"
#include "platform/ui/wx_ui.h"
#include "screen_capture.h"
#include "testsupport/core_sandbox.h"

namespace {

void PlaneSelectExpectLike(const std::string& name) {
    Png got(CapturePath(name)), want(ReferencePath(name));
    ASSERT_TRUE(got.Ok()) << name;
    ASSERT_TRUE(want.Ok()) << "no reference " << name;
    EXPECT_LT(DifferentShare(got, want), 0.02) << name;
}

}  // namespace

TEST(PlaneSelectWindow, TheTilesAndTheStatusWindowAreDrawn) {
    WxUi ui;
    ASSERT_TRUE(ui.IsReady());
    testsupport::CoreSandbox box;
    OverrideProgramDirectory(std::string(SKYREN_BINARY_DIR) + "/game");  // the silhouettes
    ASSERT_EQ(g_System.InitDirectories(), 1);
    std::string error;
    ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    const std::string tiles = CapturePath("plane_select_popup.png");
    std::remove(tiles.c_str());
    // Every type available but the Spitfire (type 5).
    CPlaneSelectDlg dlg(5, 0xFFFFFFFF, ~(1u << 5), nullptr);
    bool captured = false;
    ui.OnNextModal([&](CWnd&) {
        for (const PlaneTile& t : dlg.Tiles())
            if (t.type == 2) dlg.PointAt((t.rect.left + t.rect.right) / 2, (t.rect.top + t.rect.bottom) / 2);
        EXPECT_EQ(dlg.TypeState(2), 2);
        ui.Process(200);
        captured = ui.CaptureWindowWhen(dlg.GetSafeHwnd(), tiles, WxUi::ImageHasContent);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(captured);
    PlaneSelectExpectLike("plane_select_popup.png");

    const std::string status = CapturePath("h2h_status_window.png");
    std::remove(status.c_str());
    CStatusMessageDlg wait;
    wait.Show(nullptr, kH2HStatusCaption, kH2HStatusSearching);
    ui.Process(200);
    EXPECT_TRUE(ui.CaptureWindowWhen(wait.GetSafeHwnd(), status, WxUi::ImageHasContent));
    wait.DestroyWindow();
    PlaneSelectExpectLike("h2h_status_window.png");
    OverrideProgramDirectory(std::nullopt);
}
