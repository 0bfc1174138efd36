// An online flight through the real program under the virtual X server: the host program
// (each player placed at a field of country A) and two copies of the game, the second on an
// X server of its own. Both reach Officers Club #1 with the real pointer, type "/fly" with
// the real keys and take off into the one flight of their arena; each sees the other's
// aircraft, which the host's lines bring, on the screen (held ahead on the gun line, as the
// flight tests hold a computer aircraft ahead) and on the map (M). Each ends his flight with
// ESC and the host brings him back to the club; anna walks to her headquarters and the
// fighter kill board lists both pilots. The screens are captured.
#include <cmath>

#include "core/game_clock.h"
#include "core/matrix.h"
#include "frontend/flying_doc.h"
#include "online/headquarters.h"
#include "online/kill_board.h"
#include "online_copies.h"
#include "net/pkt_stream.h"
#include "render/map_overlays.h"
#include "render/camera.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/player_slots.h"

namespace onlinecopies {
namespace {

constexpr const char* kFlightSecondCopy = "SKYREN_ONLINE_FLIGHT_SECOND_COPY";
constexpr int kVkSlash = 0xBF;  // the US keyboard's '/' key

CFlyingDoc* FlyingDoc() {
    return g_System.GetRunMode() == kDocFlight ? dynamic_cast<CFlyingDoc*>(g_System.GetDocument()) : nullptr;
}
bool Flying() {
    CFlyingDoc* doc = FlyingDoc();
    return doc && doc->run().Running() && g_aircraft[0] && g_gameTick > 0;
}
// The slot of the other player of the flight, once the host's lines have brought him.
PlayerSlot* OtherPlayer() {
    for (int s = 0; s < g_PlayerSlotCount && s < kPlayerSlotMax; ++s) {
        PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
        if (p.playerId > 0 && p.active && !(p.flags & 0x200)) return &p;
    }
    return nullptr;
}
// The other's aircraft held `distance` fine units ahead of the own aircraft on the line its
// guns fire along (the nose of an aircraft standing on its tail wheel points up).
void HoldAhead(PlayerSlot& slot, int32_t distance) {
    const Aircraft& own = *g_aircraft[0];
    int16_t v[3] = {16000, 0, 0};
    RotateShortVector(&v[0], &v[1], &v[2], own.viewOrient);
    slot.x = own.fineX + v[0] * distance / 16000;
    slot.y = own.fineY + v[1] * distance / 16000;
    slot.z = static_cast<int32_t>(static_cast<int64_t>(own.altitude) * 64 / 312) + v[2] * distance / 16000;
    slot.coarseX = slot.x / 16;
    slot.coarseY = slot.y / 16;
    slot.coarseZ = slot.z / 16;
    slot.reportedX = slot.x;
    slot.reportedY = slot.y;
    slot.reportedZ = slot.z;
    slot.velocityX = slot.velocityY = slot.velocityZ = 0;
    slot.corrX = slot.corrY = slot.corrZ = 0;
    slot.corrLeftX = slot.corrLeftY = slot.corrLeftZ = 0;
    slot.heading = slot.reportedHeading = own.heading;
}
// "/fly" typed into the chat line with the real keys.
void TypeFly(OnlineCopy& copy) {
    // A click on the picture gives the chat line the keys.
    copy.ClickView(POINT{20, 20});
    copy.ui.KeyTo(kVkSlash, true);
    copy.ui.KeyTo(kVkSlash, false);
    for (const char c : std::string("FLY")) {
        copy.ui.KeyTo(static_cast<UINT>(c), true);
        copy.ui.KeyTo(static_cast<UINT>(c), false);
    }
    copy.ui.PressKey(VK_RETURN);
    copy.ui.Process(100);
}
bool CaptureFlight(OnlineCopy& copy, const std::string& name) {
    CWnd* view = static_cast<CWnd*>(g_System.GetView());
    return view && copy.ui.CaptureWindowWhen(view->GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent);
}
// Both copies: in flight with the other's aircraft seen on the screen and on the map.
void SeeTheOther(OnlineCopy& copy, const std::string& who) {
    if (!RunUntil(copy.ui, [] { return Flying() && OtherPlayer() != nullptr; }, 60000))
        copy.Capture("online_flight_fail_" + who + ".png");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Flying() && OtherPlayer() != nullptr; }, 120000))
        << "mode " << g_System.GetRunMode() << " flying " << Flying() << " lines " << g_PktReceiverStats.goodLines << "/"
        << g_PktReceiverStats.rejectedLines << " dropped records " << g_PktStream.droppedRecords << " first slot "
        << g_PlayerSlots[0].playerId << "," << g_PlayerSlots[0].active << "," << g_PlayerSlots[0].flags;
    // Ahead of the own aircraft it is drawn and has its place on the screen.
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        PlayerSlot* p = OtherPlayer();
        if (!p) return false;
        HoldAhead(*p, 6000);
        return p->screenX > 0 && p->screenY > 0;
    }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_" + who + ".png"));
    // M: the map, with the other's marker about the own cross.
    copy.ui.KeyTo('M', true);
    copy.ui.Process(40);
    copy.ui.KeyTo('M', false);
    ASSERT_TRUE(RunUntil(copy.ui, [] {
        if (PlayerSlot* p = OtherPlayer()) HoldAhead(*p, 6000);
        return g_ViewState.mapView != 0 && g_MapAircraftStats.ownCross && g_MapAircraftStats.markers > 0;
    }, 10000)) << "map " << g_ViewState.mapView << " cross " << g_MapAircraftStats.ownCross << " markers "
                << g_MapAircraftStats.markers << " slot flags " << (OtherPlayer() ? OtherPlayer()->flags : -1);
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_map_" + who + ".png"));
    copy.ui.KeyTo('M', true);
    copy.ui.Process(40);
    copy.ui.KeyTo('M', false);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_ViewState.mapView == 0; }, 10000));
}
// Back in the club from the flight (the post-flight picture ended with ESC).
bool BackInTheClub(OnlineCopy& copy) {
    return RunUntil(copy.ui, [&copy] {
        if (g_System.GetRunMode() == kDocFlight && !Flying()) {
            copy.ui.KeyTo(VK_ESCAPE, true);
            copy.ui.KeyTo(VK_ESCAPE, false);
        }
        return OnlineCopy::InClub();
    }, 120000);
}

}  // namespace

TEST(OnlineFlightWindow, TwoPlayersFlyOneFlightSeeEachOtherAndComeBack) {
    if (std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "the second copy";
    HostProgram host;
    host.firstPlayerKeys = "field = 1001\n";
    host.lastPlayerKeys = "field = 1001\n";
    ASSERT_TRUE(host.Start("127.0.0.1"));
    testsupport::TempDir signals;
    setenv(kSignalFolder, signals.path().c_str(), 1);
    const std::string where = "127.0.0.1:" + std::to_string(host.port);
    const std::string log = (host.folder.path() / "host.out").string();

    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("anna", "anna-pw", where));
    ASSERT_TRUE(copy.FlyOnline()) << OnlineFileText(log);

    SecondXServer screen;
    ASSERT_TRUE(screen.Start()) << "no second virtual X server (Xvfb)";
    const pid_t second = OnlineSpawn("/proc/self/exe",
                                     {"--gtest_filter=OnlineFlightWindow.DISABLED_SecondCopy",
                                      "--gtest_also_run_disabled_tests"},
                                     {std::string(kFlightSecondCopy) + "=1",
                                      std::string(kPortVariable) + "=" + std::to_string(host.port),
                                      "DISPLAY=" + screen.display});
    ASSERT_NE(second, 0);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_in_club"); }, 180000));

    TypeFly(copy);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(log).find("takes off") != std::string::npos; }, 30000))
        << OnlineFileText(log);
    SeeTheOther(copy, "anna");
    OnlineRaise("anna_saw_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_saw_anna"); }, 120000));

    // ESC ends her flight; the host brings her back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy)) << OnlineFileText(log);
    EXPECT_TRUE(copy.Capture("online_flight_back_anna.png"));

    // The host booked the flight; the fighter board at her headquarters shows both pilots.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 120000));
    ASSERT_TRUE(copy.ClickSpot("Go to\r\nHeadquarters"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000));
    ASSERT_TRUE(copy.ClickSpot("View the Kill Board"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow() && BoardWindow()->Kind() == 5 && BoardWindow()->RowsReceived() == 2; },
                         30000));
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(BoardWindow()->GetSafeHwnd(), CapturePath("online_flight_killboard.png"),
                                          WxUi::ImageHasContent));
    OnlineRaise("anna_done");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineFlightWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kFlightSecondCopy)) GTEST_SKIP() << "started by the flight test";
    const std::string where = std::string("127.0.0.1:") + std::getenv(kPortVariable);
    OnlineCopy copy;
    copy.gameKeyBindings = true;
    ASSERT_TRUE(copy.Start("bert", "bert-pw", where));
    ASSERT_TRUE(copy.FlyOnline());
    OnlineRaise("bert_in_club");
    TypeFly(copy);
    SeeTheOther(copy, "bert");
    OnlineRaise("bert_saw_anna");
    // ESC ends his flight; the host brings him back to the club.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackInTheClub(copy));
    OnlineRaise("bert_back");
    EXPECT_TRUE(copy.Capture("online_flight_back_bert.png"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_done"); }, 180000));
}

}  // namespace onlinecopies
