// The whole online path through the real program under the virtual X server: the host
// program and two copies of the game, the second on an X server of its own. Each walks
// from the officers club to the situation map, clicks Tangmere's label and goes to its
// ready room with the Airfield Information dialog's button; there he clicks Select Plane,
// picks a fighter on the plane tiles with the real pointer and sets its fuel in Plane
// Setup with the real keys. Both take off with the Fly hot spot into the one flight of
// their arena and see each other on the screen and on the map. Anna holds bert's aircraft
// ahead of her guns (as the flight tests hold a computer aircraft ahead) and fires with the
// space bar until the host, counting her hits, shoots him down: his flight ends shot down,
// hers with ESC, and both are back in Tangmere's ready room. From there anna returns to her
// headquarters, where the fighter kill board shows her kill. The screens are captured.
#include "testsupport/dialog_view.h"
#include "frontend/notice_dialogs.h"
#include "frontend/plane_select.h"
#include "online/plane_setup.h"
#include "online/ready_room.h"
#include "online_flight_steps.h"

namespace onlinecopies {
namespace {

constexpr const char* kReadySecondCopy = "SKYREN_READY_FLIGHT_SECOND_COPY";

bool InReadyRoom() { return OnlineCopy::InRoom("Ready Room"); }

// The map, Tangmere's label, then Go To Airfield: the copy is in Tangmere's ready room.
void ToTangmere(OnlineCopy& copy, const std::string& who) {
    ASSERT_TRUE(ToTheMap(copy)) << who << ": room " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "none");
    POINT label{};
    ASSERT_TRUE(LabelPoint("A:Tang", &label)) << who;
    copy.ClickView(label);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Map()->AirfieldDialog() && Map()->AirfieldDialog()->IsWindow(); })) << who;
    ASSERT_TRUE(copy.ClickControl(*Map()->AirfieldDialog(), IDOK)) << who;
    ASSERT_TRUE(RunUntil(copy.ui, InReadyRoom, 30000))
        << who << ": room " << (g_pCurrentRoom ? g_pCurrentRoom->GetTitle() : "none");
    EXPECT_TRUE(copy.Capture("ready_flight_room_" + who + ".png"));
}

// Select Plane: a fighter the host offers at the field is clicked on its tile, and
// Plane Setup takes a fuel of 50 % typed into its field; the type chosen comes back.
int PickFighter(OnlineCopy& copy, const std::string& who) {
    int chosen = -1;
    bool setUpDone = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSelectDlg&>(w);
        // The host's answer came while Select Plane's button was still held: it is let go.
        copy.ui.MouseButton(false);
        copy.ui.Process(500);
        const PlaneTile* tile = nullptr;
        // A Spitfire when the field has one, else the first type it offers.
        for (const PlaneTile& t : dlg.Tiles())
            if (dlg.TypeState(t.type) > 0 && (!tile || (dlg.Caption(t.type).rfind("Spitfire", 0) == 0 &&
                                                       dlg.Caption(tile->type).rfind("Spitfire", 0) != 0)))
                tile = &t;
        RECT r{};
        if (!tile || !copy.ui.ControlScreenRect(dlg.GetSafeHwnd(), CPlaneSelectDlg::kTiles, &r)) {
            ADD_FAILURE() << who << ": no tile to pick among " << dlg.Tiles().size();
            dlg.EndDialog(IDCANCEL);
            return;
        }
        chosen = tile->type;
        copy.ui.CaptureWindowWhen(dlg.GetSafeHwnd(), CapturePath("ready_flight_tiles_" + who + ".png"),
                                  WxUi::ImageHasContent);
        // The tile's middle, from the grid's pixels to the control's on the screen.
        const int x = (tile->rect.left + tile->rect.right) / 2, y = (tile->rect.top + tile->rect.bottom) / 2;
        copy.ui.MouseMoveTo(r.left + x * (r.right - r.left) / dlg.Width(), r.top + y * (r.bottom - r.top) / dlg.Height());
        copy.ui.Process(50);
        copy.ui.MouseButton(true);
        copy.ui.MouseButton(false);
        copy.ui.Process(100);
    });
    std::function<void(CWnd&)> setUp = [&](CWnd& w) {
        // The tile's click may still be held as the next dialog comes up: it is let go.
        copy.ui.MouseButton(false);
        if (auto* art = dynamic_cast<CCockpitArtDlg*>(&w)) {
            // The art of another detail level or the generic art: the offered choice.
            copy.ui.OnNextModal(setUp);
            copy.ClickControl(*art, DlgItemEnabled(*art, IDOK) ? IDOK : kScaleArtworkId);
            return;
        }
        auto* dlg = dynamic_cast<CPlaneSetupDlg*>(&w);
        if (!dlg) {
            ADD_FAILURE() << who << ": not Plane Setup";
            static_cast<CDialog&>(w).EndDialog(IDCANCEL);
            return;
        }
        copy.ui.Process(300);
        // 50 % fuel typed over the field's text.
        copy.ClickControl(*dlg, CPlaneSetupDlg::kFuel);
        copy.ui.KeyTo(VK_CONTROL, true);
        copy.ui.KeyTo('A', true);
        copy.ui.KeyTo('A', false);
        copy.ui.KeyTo(VK_CONTROL, false);
        for (const UINT vk : {UINT('5'), UINT('0')}) {
            copy.ui.KeyTo(vk, true);
            copy.ui.KeyTo(vk, false);
        }
        copy.ui.Process(100);
        copy.ui.CaptureWindowWhen(dlg->GetSafeHwnd(), CapturePath("ready_flight_setup_" + who + ".png"),
                                  WxUi::ImageHasContent);
        setUpDone = copy.ClickControl(*dlg, IDOK);
    };
    copy.ui.OnNextModal(setUp);
    if (!copy.ClickSpot("Select Plane")) {
        ADD_FAILURE() << who << ": no Select Plane hot spot";
        return -1;
    }
    if (!RunUntil(copy.ui, [&] { return setUpDone && InReadyRoom(); }, 60000)) {
        ADD_FAILURE() << who << ": the plane was not chosen and set up (type " << chosen << ")";
        return -1;
    }
    EXPECT_EQ(g_User.GetPlane(), chosen) << who;
    EXPECT_EQ(g_User.GetFuel(), 50) << who;
    return chosen;
}

bool ClickFly(OnlineCopy& copy) {
    // The ready room's door to the field.
    return copy.ClickSpot("Fly");
}

}  // namespace

TEST(OnlineReadyFlightWindow, FromTheMapThroughTheReadyRoomIntoOneFlightAndBack) {
    if (std::getenv(kReadySecondCopy)) GTEST_SKIP() << "the second copy";
    HostProgram host;
    ASSERT_TRUE(host.Start("127.0.0.1"));
    testsupport::TempDir signals;
    setenv(kSignalFolder, signals.path().c_str(), 1);
    const std::string log = (host.folder.path() / "host.out").string();

    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", "127.0.0.1:" + std::to_string(host.port)));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);

    SecondXServer screen;
    ASSERT_TRUE(screen.Start()) << "no second virtual X server (Xvfb)";
    const pid_t second = OnlineSpawn("/proc/self/exe",
                                     {"--gtest_filter=OnlineReadyFlightWindow.DISABLED_SecondCopy",
                                      "--gtest_also_run_disabled_tests"},
                                     {std::string(kReadySecondCopy) + "=1",
                                      std::string(kPortVariable) + "=" + std::to_string(host.port),
                                      "DISPLAY=" + screen.display});
    ASSERT_NE(second, 0);

    ToTangmere(copy, "anna");
    ASSERT_GE(PickFighter(copy, "anna"), 0) << OnlineFileText(log);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_ready"); }, 240000)) << OnlineFileText(log);

    ASSERT_TRUE(ClickFly(copy));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off from room 1") != std::string::npos; },
                         30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "ready_anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // Bert's aircraft ahead of her guns; the space bar fires them until the host has counted
    // enough hits and shot him down. His aircraft goes from her flight.
    const bool shot = ShootTheOtherDown(copy, [&] { return OnlineFileText(log).find("shot down player") != std::string::npos; });
    if (!shot) CaptureFlight(copy, "ready_flight_fail_shot.png");
    ASSERT_TRUE(shot) << OnlineFileText(log) << " ammunition " << g_aircraft[0]->ammoRounds << " firing "
                      << g_aircraft[0]->weaponState.firingUntil << " now " << g_gameTick;
    EXPECT_TRUE(RunUntil(copy.ui, [] { return OtherPlayer() == nullptr; }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "ready_flight_kill_anna.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));

    // ESC ends her flight; the host brings her back to the ready room she flew from.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom)) << OnlineFileText(log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_anna.png"));

    // Return to HQ: the fighter board there shows her kill.
    ASSERT_NO_FATAL_FAILURE(KillBoardShowsTheKill(copy, "Return to HQ", "anna", "ready_flight_killboard.png"));
    OnlineRaise("anna_back");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineReadyFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kReadySecondCopy)) GTEST_SKIP() << "started by the ready room flight test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    ToTangmere(copy, "bert");
    ASSERT_GE(PickFighter(copy, "bert"), 0);
    OnlineRaise("bert_ready");
    ASSERT_TRUE(ClickFly(copy));
    SeeTheOther(copy, "ready_bert");
    OnlineRaise("bert_saw_anna");
    // Shot down: his flight ends with that outcome and he is back in the ready room.
    ASSERT_TRUE(RunUntil(copy.ui, FlightOver, 180000));
    EXPECT_EQ(FlyingDoc()->run().outcome, 2);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("ready_flight_back_bert.png"));
    OnlineRaise("bert_back");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 240000));
}

}  // namespace onlinecopies
