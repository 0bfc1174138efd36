// The check ride without a display, through the program's own wiring: the reference page's
// check-ride hot spot flies the page's type from a field of the theater the take-off
// settings name, without a mission, and the front end opens at the page again; the room
// menu's "Customize Takeoff Settings" opens the take-off dialog and flies from the field
// chosen there with the fuel typed there; a theater that does not load is reported and the
// page stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/system.h"
#include "core/user.h"
#include "flight/theater_hooks.h"
#include "frontend/flight_services.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "offline/ops_room.h"
#include "offline/reference_room.h"
#include "frontend/sound_manager.h"
#include "offline/takeoff_settings.h"
#include "platform/base/mmtime.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/dialog.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "testsupport/core_sandbox.h"
#include "world/world_objects.h"
#include "frontend/tests/program_rig.h"
#include "testsupport/dialog_view.h"

#ifdef SKYREN_WORLD_DIR
namespace {

namespace fs = std::filesystem;

struct CheckRideSound : RoomSound {};

struct CheckRideFixture : ::testing::Test, ProgramRig {
    CheckRideSound sound;

    void SetUp() override {
        // The sample world (both theaters), the pilots' programs and the flight fonts.
        fs::copy(fs::path(SKYREN_WORLD_DIR) / "SUPPORT", fs::path(box.ProgramHost()) / "SUPPORT",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        Support();
        ASSERT_TRUE(Start(sound));
    }
    void TearDown() override {
        g_CheckRideObjectFile.clear();
        g_OpsReferenceFlag = 0;
        g_TheaterIndex = -1;
        Stop();
    }
    static bool OnPage() {
        return GetConfigDoc() != nullptr && g_pCurrentDoc == GetConfigDoc() && g_pCurrentRoom &&
               g_pCurrentRoom->GetTitle() == "Reference Manual";
    }
    // The reference page of a type, entered as the operations room's book enters it.
    CReferenceRoom* OpenPage(int type) {
        g_User.SetPlane(int16_t(type));
        g_OpsReferenceFlag = 1;
        GetConfigDoc()->GoToRoom("reference");
        return dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
    }
    static CHotSpot* SpotWithTip(CReferenceRoom& page, UINT tip) {
        for (auto& h : page.m_HotSpots)
            if (h->m_nTextId == tip) return h.get();
        return nullptr;
    }
    // The flight up and its own aircraft where the flight put it.
    void ExpectFlyingFrom(int type, int field, int fuelPercent) {
        ASSERT_TRUE(RunUntil([] { return Flight() != nullptr && Flight()->state() == CFlyingDoc::kFlying; }, 10));
        CFlyingDoc* doc = Flight();
        EXPECT_TRUE(box.reports.empty()) << (box.reports.empty() ? "" : box.reports[0].text);
        ASSERT_TRUE(doc->run().Running());
        EXPECT_TRUE(doc->run().Modes().offline);
        EXPECT_EQ(g_pMissionCore, nullptr);  // no mission
        const Aircraft& own = *g_aircraft[0];
        EXPECT_EQ(own.type, type);
        const int32_t country = ODT_GetObjectCountry(ODT_GetAirfieldObject(field));
        EXPECT_EQ(own.country, country != 0 ? country : 1);
        int32_t x = 0, y = 0, z = 0;
        int16_t heading = 0;
        ASSERT_TRUE(TheaterAirfieldPlacement(field, &x, &y, &z, &heading));
        EXPECT_NEAR(own.posX, x, 400);
        EXPECT_NEAR(own.posY, y, 400);
        EXPECT_EQ(own.fuel, int32_t(int64_t(own.fuelCapacity) * fuelPercent / 100));
    }
    // ESC ends the flight; the front end opens at the page of the type again.
    void LeaveFlightBackToPage(int type) {
        ASSERT_TRUE(RunUntil([] { return Flight() && Flight()->phase() == CFlyingDoc::kNone; }, 300));
        ASSERT_NE(GetFlyingView(), nullptr);
        GetFlyingView()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        GetFlyingView()->SendMessage(WM_KEYUP, VK_ESCAPE, 0);
        ASSERT_TRUE(RunUntil(OnPage, 600));
        auto* page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nType, type);
        // The flight's own settings are given back.
        EXPECT_EQ(g_flightSettings.fuelPercent, 100);
        EXPECT_TRUE(g_CheckRideObjectFile.empty());
    }
};

TEST_F(CheckRideFixture, HotSpotFliesThePageTypeFromAFieldOfTheTheaterAndComesBack) {
    g_TheaterIndex = 0;  // Europe: the theater's own terrain, no carriers, no question
    CReferenceRoom* page = OpenPage(2);
    ASSERT_NE(page, nullptr);
    CHotSpot* ride = SpotWithTip(*page, 5258);
    ASSERT_NE(ride, nullptr);
    ride->Fire(0, 0, 0);
    const int field = g_User.GetField();
    ASSERT_GT(field, 0);
    EXPECT_NE(ODT_GetObjectCountry(ODT_GetAirfieldObject(field)), 0);  // never a neutral field
    EXPECT_TRUE(ui.MessageBoxes().empty());
    // The plane's own fuel default (the plane is selected again before the ride).
    ExpectFlyingFrom(2, field, g_User.GetFuel());
    LeaveFlightBackToPage(2);
    // The flight freed its theater: the take-off settings list the fields of the check
    // ride's theater all the same.
    int fields = 0;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CTakeoffSettingsDlg&>(w);
        fields = CComboBox(&d, takeoff_ids::kField).GetCount();
        ui.Click(d, IDCANCEL);
    });
    GetFrontEndView()->SendMessage(WM_COMMAND, 5998, 0);
    EXPECT_GT(fields, 0);
}

TEST_F(CheckRideFixture, FieldTheTheaterDoesNotHaveIsSearchedForLikeNone) {
    g_TheaterIndex = 0;
    g_System.GetProfile().WriteProfileInt("Flight", "FieldNum", 999);
    CReferenceRoom* page = OpenPage(2);
    ASSERT_NE(page, nullptr);
    page->OnCheckRide();
    const int field = g_User.GetField();
    ASSERT_NE(field, 999);
    ASSERT_GT(field, 0);
    ExpectFlyingFrom(2, field, g_User.GetFuel());
    LeaveFlightBackToPage(2);
}

TEST_F(CheckRideFixture, MenuCommandSetsTheTakeoffAndFliesFromTheChosenField) {
    g_TheaterIndex = 0;
    CReferenceRoom* page = OpenPage(2);
    ASSERT_NE(page, nullptr);
    int banika = 0;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CTakeoffSettingsDlg&>(w);
        EXPECT_EQ(d.GetWindowText(), "Customize Takeoff Settings");
        CComboBox t(&d, takeoff_ids::kTerrain);
        const int pacific = ListRowOf(t, "Small Pacific");
        ASSERT_GE(pacific, 0);
        ui.Select(d, takeoff_ids::kTerrain, pacific);
        CComboBox f(&d, takeoff_ids::kField);
        const int row = ListRowOf(f, "Banika (B)");
        ASSERT_GE(row, 0);
        ui.Select(d, takeoff_ids::kField, row);
        for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield())
            if (std::string(ODT_GetAirfieldName(n)) == "Banika") banika = n;
        ui.Type(d, takeoff_ids::kFuel, "50");
        ui.Click(d, IDOK);
    });
    // The right button on the page shows the room menu; its first item is the command.
    ui.AnswerMenu(5998);
    CWnd* view = GetFrontEndView();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(600, 300));
    ASSERT_FALSE(ui.MenusShown().empty());
    ASSERT_FALSE(ui.MenusShown().back().Items().empty());
    EXPECT_EQ(ui.MenusShown().back().Items()[0].id, 5998u);
    EXPECT_EQ(ui.MenusShown().back().Items()[0].text, "Customize Takeoff Settings");
    ui.Pump();  // the chosen command
    EXPECT_EQ(ui.ModalLoopsRun(), 1);
    ASSERT_GT(banika, 0);
    EXPECT_EQ(g_User.GetField(), banika);
    EXPECT_EQ(g_System.GetProfile().GetProfileString("Flight", "Terrain", ""), "terhtpac.odt");
    ExpectFlyingFrom(2, banika, 50);
    LeaveFlightBackToPage(2);
}

TEST_F(CheckRideFixture, CancelledTakeoffSettingsLeaveThePage) {
    g_TheaterIndex = 0;
    CReferenceRoom* page = OpenPage(2);
    ASSERT_NE(page, nullptr);
    ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
    GetFrontEndView()->SendMessage(WM_COMMAND, 5998, 0);
    EXPECT_EQ(ui.ModalLoopsRun(), 1);
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_TRUE(OnPage());
    EXPECT_EQ(page->m_nModelTimer, 0u);  // the model stays still until a model button is used
    EXPECT_TRUE(g_CheckRideObjectFile.empty());
}

TEST_F(CheckRideFixture, TheaterThatDoesNotLoadIsReportedAndThePageStays) {
    g_TheaterIndex = 0;
    g_System.GetProfile().WriteProfileString("Flight", "Terrain", "ternone.odt");
    CReferenceRoom* page = OpenPage(2);
    ASSERT_NE(page, nullptr);
    page->OnCheckRide();
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_NE(text.find("not found in your SUPPORT directory"), std::string::npos) << text;
    EXPECT_NE(text.find("ternone.btf and ternone.odt"), std::string::npos) << text;
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_TRUE(OnPage());
    EXPECT_TRUE(g_CheckRideObjectFile.empty());
}

}  // namespace
#endif
