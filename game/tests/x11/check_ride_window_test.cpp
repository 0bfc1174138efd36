// The test drive under a (virtual) X server: the Jeep's reference page with the tip of its
// test-drive hot spot, a click on it, the flight window with the Jeep on a field of the
// sample theater, ESC, and the page again. The captures are compared, loosely, with the
// reference pictures a person looked at (the flight window only by its own checks).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "aircraft/aircraft_types.h"
#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/matrix.h"
#include "core/system.h"
#include "core/user.h"
#include "flight/flight_scene.h"
#include "flight/mission_flight.h"
#include "flight/theater_hooks.h"
#include "frontend/flying_doc.h"
#include "frontend/flying_view.h"
#include "frontend/game_app.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "offline/ops_room.h"
#include "offline/reference_room.h"
#include "platform/ui/wx_ui.h"
#include "render/camera.h"
#include "sim/model/aircraft_table.h"
#include "sim/weapons/weapons.h"
#include "sim/model/flight_globals.h"
#include "testsupport/temp_dir.h"
#include "room_window.h"
#include "screen_capture.h"

namespace {

namespace fs = std::filesystem;

CFlyingDoc* RideFlight() { return dynamic_cast<CFlyingDoc*>(g_pCurrentDoc); }

// The program folder of a check ride: the support data, the shapes, the sample world, the
// pilots' programs, the fonts and the room pictures; the settings folder with the controls
// set up.
void PrepareRideFolders(testsupport::TempDir& windows, testsupport::TempDir& game) {
    windows.Write("SKYREN3D.INI",
                  "[Skyrend]\r\nWizard=0\r\nOpsTheater=0\r\n[Tooltips]\r\nAlways=0\r\nEnabled=1\r\nDelay=0\r\n"
                  "[FlightControls]\r\nSetup=1\r\n");
    for (const char* dir : {"DIBS", "MISSIONS", "SUPPORT", "TEMP"}) fs::create_directories(game.path() / dir);
    game.Write("SKYREN3D", "");
    const fs::path support = game.path() / "SUPPORT";
    fs::copy(std::string(SKYREN_SOURCE_DIR) + "/data/support", support, fs::copy_options::recursive);
    fs::copy(std::string(SKYREN_BINARY_DIR) + "/data/shapes", support,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The sample world's theaters, the pilots' programs and the flight fonts.
    fs::copy(fs::path(SKYREN_WORLD_DIR) / "SUPPORT", support,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& e : fs::directory_iterator(SKYREN_DRIVERS_DIR))
        fs::copy_file(e.path(), support / e.path().filename(), fs::copy_options::overwrite_existing);
    for (const char* font : {"cournew0.fnt", "cournew1.fnt", "cournew2.fnt", "fullbuf0.fnt"})
        fs::copy_file(fs::path(SKYREN_FONTS_DIR) / font, support / font, fs::copy_options::overwrite_existing);
    room_window::CopyRoomPictures(game.path());
    setenv("SKYREN_WINDOWS_DIR", windows.path().c_str(), 1);
    OverrideProgramDirectory(game.path().string());
}

// The two folders prepared, the window layer up; the start-up globals back afterwards.
class CheckRideWindow : public ::testing::Test {
protected:
    void SetUp() override {
        PrepareRideFolders(windows_, game_);
        ui_ = std::make_unique<WxUi>();
        ASSERT_TRUE(ui_->IsReady());
    }
    void TearDown() override {
        ui_.reset();
        g_TheaterIndex = -1;
        g_ReferenceVehicles = 0;
        g_OpsReferenceFlag = 0;
        OverrideProgramDirectory(std::nullopt);
        unsetenv("SKYREN_WINDOWS_DIR");
    }
    // The program started and at the Main Airfield with its lobby open.
    void Start(CGameApp& app) {
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(RunUntil(*ui_, [] { return room_window::InRoom("Main Airfield") && g_LobbyEnabled; }));
    }
    testsupport::TempDir windows_, game_;
    std::unique_ptr<WxUi> ui_;
};

}  // namespace

TEST_F(CheckRideWindow, JeepTestDriveFromItsPageAndBack) {
    WxUi& ui = *ui_;
    {
        CGameApp app;
        Start(app);
        if (HasFatalFailure()) return;

        // The Jeep's page, entered from the operations room's vehicle book.
        g_TheaterIndex = 0;
        g_ReferenceVehicles = 1;
        g_OpsReferenceFlag = 1;
        g_User.SetPlane(9);
        GetConfigDoc()->GoToRoom("reference");
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }));
        auto* page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nType, 9);
        // The pointer over the test-drive hot spot shows its tip.
        const POINT ride{380, 700};
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ride.x, ride.y));
        page->m_model.heading = 90;  // a known pose for the capture
        page->m_model.action = -1;
        const std::string pageShot = CapturePath("checkride_jeep_page.png");
        room_window::Capture(ui, pageShot);
        room_window::ExpectLike(pageShot, "checkride_jeep_page.png");

        // The click: the flight window, the Jeep on a field of the sample theater.
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ride.x, ride.y));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ride.x, ride.y));
        ASSERT_TRUE(RunUntil(ui, [] { return RideFlight() && RideFlight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = RideFlight();
        ASSERT_NE(GetFlyingView(), nullptr);
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 120; }));
        EXPECT_TRUE(doc->run().Running());
        ASSERT_NE(g_aircraft[0], nullptr);
        EXPECT_EQ(g_aircraft[0]->type, 9);
        const int field = g_User.GetField();
        int32_t x = 0, y = 0, z = 0;
        int16_t heading = 0;
        ASSERT_TRUE(TheaterAirfieldPlacement(field, &x, &y, &z, &heading));
        EXPECT_NEAR(g_aircraft[0]->posX, x, 400);
        EXPECT_NEAR(g_aircraft[0]->posY, y, 400);
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_jeep_flight.png"),
                                         [](const std::string& path) {
                                             const Png png(path);
                                             return png.Ok() && png.W() >= 640;
                                         }));

        // ESC: the flight ends and the front end opens at the page again.
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }, 15000));
        EXPECT_EQ(GetFlyingView(), nullptr);
        page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nType, 9);
        page->m_model.heading = 90;
        page->m_model.action = -1;
        room_window::View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(ride.x, ride.y));
        const std::string back = CapturePath("checkride_jeep_back.png");
        room_window::Capture(ui, back);
        room_window::ExpectLike(back, "checkride_jeep_page.png");

        app.ExitInstance();
        ui::ClearQuit();
    }
}

// A bomber's check ride takes off with the bombs the aircraft catalogue gives the type.
TEST_F(CheckRideWindow, ABombersCheckRideCarriesItsBombs) {
    WxUi& ui = *ui_;
    {
        CGameApp app;
        Start(app);
        if (HasFatalFailure()) return;
        std::string error;
        if (!PlaneCatalogueLoaded()) {
            ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        }
        int bomber = -1;
        for (int type = 0; type < 62 && bomber < 0; ++type) {
            const PlaneData* d = GetPlaneData(type);
            if (d && d->defaultStores > 1 && (GetPlaneCapabilities(type) & kCapCrewStations) &&
                !(GetPlaneCapabilities(type) & kCapGroundVehicle))
                bomber = type;
        }
        ASSERT_GE(bomber, 0);
        g_TheaterIndex = 0;
        g_OpsReferenceFlag = 1;
        g_User.SetPlane(static_cast<int16_t>(bomber));
        GetConfigDoc()->GoToRoom("reference");
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }));
        auto* page = dynamic_cast<CReferenceRoom*>(g_pCurrentRoom);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->m_nType, bomber);
        const POINT ride{380, 700};
        room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ride.x, ride.y));
        room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ride.x, ride.y));
        ASSERT_TRUE(RunUntil(ui, [] { return RideFlight() && RideFlight()->state() == CFlyingDoc::kFlying; }));
        CFlyingDoc* doc = RideFlight();
        const uint32_t start = g_gameTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 120; }));
        ASSERT_NE(g_aircraft[0], nullptr);
        EXPECT_EQ(g_aircraft[0]->type, bomber);
        EXPECT_EQ(g_aircraft[0]->ordnanceCount, GetPlaneData(bomber)->defaultStores);
        EXPECT_TRUE(ui.CaptureWindowWhen(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_bomber_flight.png"),
                                         [](const std::string& path) {
                                             const Png png(path);
                                             return png.Ok() && png.W() >= 640;
                                         }));
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }, 15000));
        app.ExitInstance();
        ui::ClearQuit();
    }
}

namespace {

// A B-17's check ride from its reference page, with the game's key bindings: the flight's
// document once it flies, or null.
CFlyingDoc* RideTheFortress(WxUi& ui) {
    g_TheaterIndex = 0;
    g_OpsReferenceFlag = 1;
    g_User.SetPlane(10);
    GetConfigDoc()->GoToRoom("reference");
    if (!RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); })) return nullptr;
    const POINT ride{380, 700};
    room_window::View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(ride.x, ride.y));
    room_window::View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(ride.x, ride.y));
    if (!RunUntil(ui, [] { return RideFlight() && RideFlight()->state() == CFlyingDoc::kFlying; })) return nullptr;
    CFlyingDoc* doc = RideFlight();
    const uint32_t start = g_gameTick;
    if (!RunUntil(ui, [&] { return doc->phase() == CFlyingDoc::kNone && g_gameTick > start + 60; })) return nullptr;
    return doc;
}

// The same ride, the Fortress then put `heightAbove` over its field in level flight along
// the runway, as a free flight's start in the air puts it (the front end's check ride itself
// always starts on the field).
CFlyingDoc* FlyTheFortressAloft(WxUi& ui, int32_t heightAbove) {
    CFlyingDoc* doc = RideTheFortress(ui);
    Aircraft* a = g_pOwnAircraft;
    if (!doc || !a) return nullptr;
    const int field = g_User.GetField();
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0;
    if (!TheaterAirfieldPlacement(field, &x, &y, &z, &heading)) return nullptr;
    g_User.SetTakeoffOverride(x, y, z + heightAbove, heading, static_cast<int16_t>(field));
    const bool placed = StartFromTakeoffOverride(*a, false, g_gameTick);
    g_User.ClearTakeoffOverride();
    if (!placed) return nullptr;
    const uint32_t start = g_gameTick;
    if (!RunUntil(ui, [&] { return g_gameTick > start + 30; })) return nullptr;
    return doc;
}

void Tap(WxUi& ui, UINT vk) {
    EXPECT_TRUE(ui.KeyTo(vk, true));
    ui.Process(40);
    EXPECT_TRUE(ui.KeyTo(vk, false));
    ui.Process(40);
}

void WithCtrl(WxUi& ui, UINT vk) {
    EXPECT_TRUE(ui.KeyTo(VK_CONTROL, true));
    Tap(ui, vk);
    EXPECT_TRUE(ui.KeyTo(VK_CONTROL, false));
    ui.Process(40);
}

// A typed one-letter command: '/' opens the line, Backspace takes the slash back.
void TypeCommand(WxUi& ui, const std::string& letters) {
    Tap(ui, 0xBF);
    Tap(ui, VK_BACK);
    for (char c : letters) Tap(ui, static_cast<UINT>(std::toupper(static_cast<unsigned char>(c))));
    Tap(ui, VK_RETURN);
}

}  // namespace

// The bomb camera: the bay doors opened by the typed command, Ctrl+B, Enter: the view leaves
// the cockpit and rides the bomb down, below the aircraft, and comes back once it has fallen.
TEST_F(CheckRideWindow, CtrlBRidesTheBombDownFromTheBay) {
    WxUi& ui = *ui_;
    {
        CGameApp app;
        app.UseGameKeyBindings();
        Start(app);
        if (HasFatalFailure()) return;
        CFlyingDoc* doc = FlyTheFortressAloft(ui, 3000);
        ASSERT_NE(doc, nullptr);
        Aircraft* a = g_pOwnAircraft;
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->type, 10);
        ASSERT_GT(a->ordnanceCount, 0);
        TypeCommand(ui, "a");
        ASSERT_TRUE(RunUntil(ui, [&] { return a->bayDoorsOpen != 0; }, 5000));
        WithCtrl(ui, 'B');
        ASSERT_TRUE(RunUntil(ui, [] { return g_bombCameraFollow != 0; }, 2000));
        EXPECT_EQ(g_ViewState.bombView, 0);
        const int before = a->ordnanceCount;
        Tap(ui, VK_RETURN);
        ASSERT_TRUE(RunUntil(ui, [&] { return a->ordnanceCount < before; }, 3000));
        ASSERT_TRUE(RunUntil(ui, [] { return g_bombCameraOn != 0 && g_ViewState.bombView != 0; }, 5000));
        const int record = g_bombCameraRecord;
        ASSERT_GE(record, 0);
        ASSERT_LT(record, kBombRecords);
        // Let it fall a while: the eye is at the bomb, well below the aircraft.
        const uint32_t released = g_gameTick;
        const BombRecord& b = g_bombs[static_cast<size_t>(record)];
        const int32_t explodes = b.explodeTick;
        ASSERT_TRUE(RunUntil(ui, [&] { return g_gameTick > released + 180 || !g_bombCameraOn; }, 10000));
        ASSERT_TRUE(g_bombCameraOn) << "released " << released << " explodes " << explodes << " now " << g_gameTick
                                    << " alt " << a->altitude << " floor " << a->floorAltitude;
        const int32_t ownHeight = a->altitude * 64 / 312;
        EXPECT_LT(g_Eye[2], ownHeight - 600) << "own " << ownHeight << " bomb " << b.z;
        EXPECT_NEAR(g_Eye[2], b.z, 400);
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_bomb_camera.png")));
        // F4: the outside camera follows the bomb too, from behind it, down to the ground.
        Tap(ui, VK_F1 + 3);
        ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.cockpitView == 0; }, 5000));
        const int32_t ground = a->floorAltitude * 64 / 312;
        ASSERT_TRUE(RunUntil(ui, [&] { return !g_bombCameraOn || b.z < ground + (ownHeight - ground) / 4; }, 30000));
        ASSERT_TRUE(g_bombCameraOn);
        EXPECT_LT(g_Eye[2], ground + (ownHeight - ground) / 2);
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_bomb_camera_outside.png")));
        // Down: the view is the cockpit's again.
        ASSERT_TRUE(RunUntil(ui, [] { return g_bombCameraOn == 0; }, 30000));
        ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.bombView == 0; }, 2000));
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_bomb_camera_after.png")));
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }, 15000));
        app.ExitInstance();
        ui::ClearQuit();
    }
}

// The Fortress's gunners: the typed crew command takes the upper turret, then the tail; the
// view moves to each station's eye (the tail gunner's well aft of the aircraft's centre,
// looking back) and the pilot's command brings it home.
TEST_F(CheckRideWindow, AFortressGunnersStationHasItsOwnView) {
    WxUi& ui = *ui_;
    {
        CGameApp app;
        app.UseGameKeyBindings();
        Start(app);
        if (HasFatalFailure()) return;
        CFlyingDoc* doc = FlyTheFortressAloft(ui, 1500);
        ASSERT_NE(doc, nullptr);
        Aircraft* a = g_pOwnAircraft;
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->type, 10);
        EXPECT_TRUE(FlightTerrainLoaded()) << "the ride flies over its theater's terrain";
        // The eye against the aircraft, along its nose and up.
        const auto eyeAlong = [&](double* ahead, double* up) {
            int16_t s = 0, c = 0;
            SinCosTenths(a->heading, &s, &c);
            const double dx = double(g_Eye[0]) - a->fineX, dy = double(g_Eye[1]) - a->fineY;
            *ahead = (dx * c + dy * s) / 16384;
            *up = double(g_Eye[2]) - double(a->altitude) * 64 / 312;
        };
        double ahead = 0, up = 0;
        eyeAlong(&ahead, &up);
        EXPECT_NEAR(ahead, 0, 40) << "the pilot's eye";
        EXPECT_EQ(g_ViewState.stationView, nullptr);
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_fortress_pilot.png")));

        TypeCommand(ui, "ju");
        ASSERT_TRUE(RunUntil(ui, [&] { return a->crewStation == 5 && g_ViewState.crewStation == 5; }, 5000));
        ASSERT_TRUE(RunUntil(ui, [] { return g_ViewState.stationView != nullptr; }, 2000));
        ui.Process(200);
        eyeAlong(&ahead, &up);
        EXPECT_GT(up, 30) << "the upper turret sits on the fuselage's back";
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_fortress_upper.png")));

        TypeCommand(ui, "jt");
        ASSERT_TRUE(RunUntil(ui, [&] { return a->crewStation == 9 && g_ViewState.crewStation == 9; }, 5000));
        ui.Process(200);
        ASSERT_NE(g_ViewState.stationView, nullptr);
        EXPECT_EQ(g_ViewState.stationView->headingOffset, 1800);
        eyeAlong(&ahead, &up);
        EXPECT_LT(ahead, -250) << "the tail gunner sits aft";
        EXPECT_TRUE(ui.CaptureWindow(GetFlyingView()->GetSafeHwnd(), CapturePath("checkride_fortress_tail.png")));

        TypeCommand(ui, "jp");
        ASSERT_TRUE(RunUntil(ui, [&] { return a->crewStation == 0 && g_ViewState.stationView == nullptr; }, 5000));
        ui.Process(200);
        eyeAlong(&ahead, &up);
        EXPECT_NEAR(ahead, 0, 40) << "back in the pilot's seat";
        ASSERT_TRUE(ui.PressKey(VK_ESCAPE));
        ASSERT_TRUE(RunUntil(ui, [] { return room_window::InRoom("Reference Manual"); }, 15000));
        app.ExitInstance();
        ui::ClearQuit();
    }
}
