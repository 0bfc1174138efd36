// A crew formed through the real program under the virtual X server: the host program and
// two copies of the game, the second on an X server of its own. Both walk from the club to
// Tangmere's ready room; anna takes a B-17 on the plane tiles. Bert right-clicks anna's row
// in the player list and picks "Join Crew..." from the popup menu with the keys; the host
// shows him anna's crew, and he clicks the Upper Turret's label on the crew board. Anna is
// asked in a Yes/No message box and answers Yes with the pointer on its button; bert's
// box tells him his place. Both crew dialogs show him at the station. Anna takes off with
// the crew dialog's Fly, and her take-off launches him too: he rides in her B-17 as its
// upper turret gunner, his aircraft where hers is, and when hers moves his view moves with
// it. The space bar fires his turret's guns without hitting her aircraft. He ends his ride
// with ESC, she her flight; both are back in the ready room. The screens are captured.
#include "flight/flight_scene.h"
#include "online/crew.h"
#include "online/player_search.h"
#include "online_flight_steps.h"
#include "platform/ui/testing/screen_read.h"
#include "sim/model/flight_globals.h"
#include "sim/weapons/weapons.h"

namespace onlinecopies {
namespace {

constexpr const char* kCrewSecondCopy = "SKYREN_ONLINE_CREW_SECOND_COPY";

CCrewDlg* CrewDialog() {
    CRoom* room = CurrentOnlineRoom();
    return room ? dynamic_cast<CCrewDlg*>(room->GetCrewDialog()) : nullptr;
}
bool CrewShown() { return CrewDialog() && CrewDialog()->IsShown() && CrewDialog()->Crew().stationCount > 0; }

// The station the player holds in the crew shown, -1 when none.
int32_t StationOf(const std::string& cpid) {
    const CCrewDlg* dlg = CrewDialog();
    if (!dlg) return -1;
    for (int32_t s = 0; s < dlg->Crew().stationCount; ++s)
        if (dlg->Crew().members[static_cast<size_t>(s)] == cpid) return s;
    return -1;
}

// The board's pixels on the screen, counted by kind.
struct BoardInk {
    int silhouette = 0, red = 0, navy = 0;
};
BoardInk ReadBoard(CWnd& board) {
    RECT r{};
    board.GetClientRect(&r);
    POINT at{0, 0};
    board.ClientToScreen(&at);
    const char* display = std::getenv("DISPLAY");
    BoardInk ink;
    for (const uint32_t p : ui::ReadScreen(display ? display : "", at.x, at.y, r.right, r.bottom)) {
        const int cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
        ink.silhouette += cr == 45 && cg == 45 && cb == 45;
        ink.red += cr > 180 && cg < 90 && cb < 90;
        ink.navy += cb > 80 && cr < 70 && cg < 70;
    }
    return ink;
}

bool CaptureCrew(OnlineCopy& copy, const std::string& name) {
    CCrewDlg* dlg = CrewDialog();
    if (!dlg) return false;
    // The board paints its silhouette and labels after the dialog's own controls.
    dlg->BringWindowToTop();
    copy.ui.Process(500);
    return dlg && copy.ui.CaptureWindowWhen(dlg->GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent);
}

// The share of black pixels on the screen in a rectangle (screen coordinates).
double BlackShare(const RECT& r) {
    const char* display = std::getenv("DISPLAY");
    const std::vector<uint32_t> pixels =
        ui::ReadScreen(display ? display : "", r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (pixels.empty()) return 1.0;
    size_t black = 0;
    for (const uint32_t p : pixels) black += (p & 0xFFFFFF) == 0;
    return double(black) / double(pixels.size());
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Back from the flight the host's score comes up over the room (Show Score After Flight):
// painted where it stands, each of its controls in a place of its own; Close takes it away
// and the room's picture shows where it stood.
void ScoreAfterTheFlight(OnlineCopy& copy) {
    CRoom* room = CurrentOnlineRoom();
    ASSERT_NE(room, nullptr);
    const auto score = [room] { return dynamic_cast<CPlayerScore*>(room->LatestOwnedWindow()); };
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return score() && score()->IsWindowVisible(); }, 30000));
    CPlayerScore& dlg = *score();
    RECT box{};
    dlg.GetWindowRect(&box);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return BlackShare(box) < 0.05; }, 20000)) << "black " << BlackShare(box);
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(dlg.GetSafeHwnd(), CapturePath("crew_score_anna.png"), WxUi::ImageHasContent));
    const int ids[] = {CPlayerScore::kTabs,         CPlayerScore::kCpid,        CPlayerScore::kLastMission,
                       CPlayerScore::kKills,        CPlayerScore::kKiller,      CPlayerScore::kFighterTotal,
                       CPlayerScore::kBomberTotal,  CPlayerScore::kShowAfterFlight, IDOK};
    std::vector<RECT> rects;
    for (const int id : ids) {
        RECT r{};
        ASSERT_TRUE(copy.ui.ControlScreenRect(dlg.GetSafeHwnd(), id, &r)) << id;
        EXPECT_TRUE(r.left >= box.left && r.right <= box.right && r.top >= box.top && r.bottom <= box.bottom) << id;
        for (size_t i = 0; i < rects.size(); ++i) EXPECT_FALSE(Overlap(r, rects[i])) << id << " over " << ids[i];
        rects.push_back(r);
    }
    EXPECT_EQ(dlg.IsDlgButtonChecked(CPlayerScore::kShowAfterFlight), 1);
    ASSERT_TRUE(copy.ClickControl(dlg, IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !score() || !score()->IsWindowVisible(); }, 10000));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return BlackShare(box) < 0.05; }, 10000)) << "black " << BlackShare(box);
}

}  // namespace

TEST(OnlineCrewWindow, BertJoinsAnnasCrewAtAStationAndTheCrewTakesOff) {
    if (std::getenv(kCrewSecondCopy)) GTEST_SKIP() << "the second copy";
    TwoCopies run;
    ASSERT_TRUE(run.StartHost());
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub("anna", run.where)) << OnlineFileText(run.log);
    const pid_t second = run.StartSecond("OnlineCrewWindow.DISABLED_SecondCopy", kCrewSecondCopy);
    ASSERT_NE(second, 0);

    ToTangmere(copy, "crew_anna");
    const int type = PickPlane(copy, "crew_anna", "B-17");
    ASSERT_GE(type, 0) << OnlineFileText(run.log);
    ASSERT_FALSE(CrewStationLayout(type).empty()) << "type " << type << " has no crew board";

    // Bert's request comes as the real Yes/No box; she answers Yes on its button.
    std::string asked;
    bool answered = false;
    copy.ui.OnNextMessageBox([&](const std::string& text) {
        asked = text;
        answered = copy.AnswerBox(IDYES, "crew_request_anna.png");
    });
    OnlineRaise("anna_ready");
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !asked.empty(); }, 240000)) << OnlineFileText(run.log);
    EXPECT_TRUE(answered);
    EXPECT_EQ(asked.rfind("BERT wishes to join your\r\ncrew in the ", 0), 0u) << asked;

    // Her crew dialog shows him at his station.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return CrewShown() && StationOf("BERT") >= 0; }, 60000)) << OnlineFileText(run.log);
    const CrewState& crew = CrewDialog()->Crew();
    EXPECT_EQ(crew.pilot, g_User.GetPlayerID());
    EXPECT_EQ(crew.aircraftType, type + 1);
    const std::string station = CrewStationName(crew.kinds[static_cast<size_t>(StationOf("BERT"))]);
    EXPECT_NE(asked.find("in the " + station + " position."), std::string::npos) << asked;
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_in_crew"); }, 60000));
    EXPECT_TRUE(CaptureCrew(copy, "crew_anna.png"));

    // The crew dialog's Fly: the pilot takes off.
    ASSERT_TRUE(copy.ClickControl(*CrewDialog(), IDOK));
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return OnlineFileText(run.log).find("takes off from room 1003") != std::string::npos; },
                         30000))
        << OnlineFileText(run.log);
    ASSERT_TRUE(RunUntil(copy.ui, Flying, 120000));
    EXPECT_TRUE(CaptureFlight(copy, "crew_flight_anna.png"));
    // Bert rides with her; her aircraft is moved 200 units east, and his moves with it.
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_riding"); }, 180000)) << OnlineFileText(run.log);
    {
        Aircraft& own = *g_aircraft[0];
        own.fineX += 200 * 16;
        own.posX = own.fineX >> 4;
    }
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_fired"); }, 180000)) << OnlineFileText(run.log);
    // Her gunner's bullets are not counted as hits on her aircraft.
    EXPECT_EQ(OnlineFileText(run.log).find("hit on player"), std::string::npos) << OnlineFileText(run.log);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("bert_back"); }, 180000)) << OnlineFileText(run.log);
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom)) << OnlineFileText(run.log);
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    ScoreAfterTheFlight(copy);
    EXPECT_TRUE(copy.Capture("crew_back_anna.png"));
    OnlineRaise("anna_back");
    EXPECT_EQ(OnlineWaitExit(second), 0);
}

TEST(OnlineCrewWindow, DISABLED_SecondCopy) {
    if (!std::getenv(kCrewSecondCopy)) GTEST_SKIP() << "started by the crew test";
    OnlineCopy copy;
    ASSERT_TRUE(copy.StartInTheClub());
    ToTangmere(copy, "crew_bert");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_ready") && OnlineCopy::RowOf("anna") >= 0; }, 240000));

    // Anna's row, right-clicked; "Join Crew..." is the fifth item of its menu.
    const int32_t row = OnlineCopy::RowOf("anna");
    POINT pt{-1, -1};
    for (int32_t y = 0; y < 2000 && pt.y < 0; ++y)
        if (g_pPlayerList->ItemFromPoint(POINT{20, y}) == row) pt = POINT{20, y + g_pPlayerList->GetItemHeight() / 2};
    ASSERT_GE(pt.y, 0);
    auto chosen = copy.ChooseFromNextMenu(5, kAway, "crew_menu_bert.png");
    copy.ClickWindow(*g_pPlayerList, pt, WxUi::Button::kRight);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return *chosen && CrewShown(); }, 60000));
    CCrewDlg& dlg = *CrewDialog();
    EXPECT_EQ(dlg.Crew().pilot, "ANNA");
    EXPECT_FALSE(dlg.IsPilot());
    EXPECT_TRUE(CaptureCrew(copy, "crew_offer_bert.png"));

    // The Upper Turret's label, clicked on the board: he is to be her gunner.
    copy.ComeToTop();
    dlg.BringWindowToTop();
    copy.ui.Process(300);
    dlg.MeasureLabels();
    int32_t station = -1;
    for (int32_t s = 0; s < dlg.Crew().stationCount && station < 0; ++s) {
        const RECT& r = dlg.Crew().labels[static_cast<size_t>(s)];
        if (dlg.Crew().members[static_cast<size_t>(s)].empty() && r.right > r.left &&
            CrewStationName(dlg.Crew().kinds[static_cast<size_t>(s)]) == "Upper Turret")
            station = s;
    }
    ASSERT_GE(station, 0) << "no vacant Upper Turret on the board";
    const RECT label = dlg.Crew().labels[static_cast<size_t>(station)];
    // The host's answer: his place, told in a message box, which he closes with OK.
    std::string told;
    copy.ui.OnNextMessageBox([&](const std::string& text) {
        told = text;
        EXPECT_TRUE(copy.AnswerBox(IDOK, "crew_accepted_bert.png"));
    });
    POINT at{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    dlg.Board()->ClientToScreen(&at);
    copy.ClickScreen(at);
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return !told.empty() && StationOf("BERT") == station; }, 240000));
    const std::string name = CrewStationName(dlg.Crew().kinds[static_cast<size_t>(station)]);
    EXPECT_EQ(told, "You are now in the " + name + "\r\nposition in ANNA's bomber.");
    EXPECT_TRUE(CaptureCrew(copy, "crew_bert.png"));
    // On the screen the board shows the bomber's dark silhouette, his station's label in red
    // (taken) and the vacant stations' in navy.
    const BoardInk ink = ReadBoard(*dlg.Board());
    EXPECT_GT(ink.silhouette, 1000) << "silhouette pixels";
    EXPECT_GT(ink.red, 5) << "red label pixels";
    EXPECT_GT(ink.navy, 20) << "navy label pixels";
    OnlineRaise("bert_in_crew");

    // Her take-off launches him: the flight of her aircraft type at his station, his own
    // aircraft following the player slot of hers.
    const int type = dlg.Crew().aircraftType - 1;
    ASSERT_TRUE(RunUntil(copy.ui, [] { return Flying() && g_followPlayerSlot >= 0; }, 180000));
    const Aircraft& own = *g_aircraft[0];
    EXPECT_EQ(own.type, type);
    // The B-17's crew list: pilot, co-pilot, bombardier, chin, navigator, upper turret, ...
    EXPECT_EQ(own.crewStation, 5) << "the upper turret of the B-17";
    // His view is the turret's: the gunner's sight, his guns the turret's.
    EXPECT_EQ(g_ViewState.crewStation, 5);
    EXPECT_TRUE(own.weaponState.hasGuns);
    EXPECT_TRUE(own.weaponState.inGunnerStation);
    EXPECT_EQ(g_RiddenAircraft, g_followPlayerSlot);
    const PlayerSlot& hers = g_PlayerSlots[static_cast<size_t>(g_followPlayerSlot)];
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return std::abs(own.fineX - hers.x) < 64 && std::abs(own.fineY - hers.y) < 64; },
                         30000))
        << own.fineX << "," << own.fineY << " riding in " << hers.x << "," << hers.y;
    // Her aircraft is his own: the scene places no other player's aircraft around him.
    EXPECT_EQ(SyncFlightAircraftObjects(), 0);
    EXPECT_TRUE(CaptureFlight(copy, "crew_ride_bert.png"));
    const int32_t x0 = own.fineX, y0 = own.fineY;
    OnlineRaise("bert_riding");
    // She moves 200 units east: he is carried along.
    ASSERT_TRUE(RunUntil(copy.ui, [&] { return std::abs(own.fineX - (x0 + 200 * 16)) < 64; }, 60000))
        << own.fineX - x0 << " of " << 200 * 16;
    EXPECT_LT(std::abs(own.fineY - y0), 64);
    EXPECT_TRUE(CaptureFlight(copy, "crew_ride_moved_bert.png"));

    // The space bar fires the turret's guns: the tracers leave from his aircraft, and none of
    // his bullets hits the aircraft he rides in. (The host gives a crew a full load and does
    // not count rounds.)
    const int16_t hitPoints = own.hitPoints;
    const int32_t tracers = g_tracers.count;
    copy.ComeToTop();
    copy.ui.KeyTo(VK_SPACE, true);
    const auto fromHim = [&] {
        for (int32_t i = 0; i < g_tracers.count; ++i) {
            const TracerEntry& t = g_tracers.entries[static_cast<size_t>((g_tracers.read + i) % kTracerEntries)];
            if (std::abs(t.x - own.fineX) < 16 * 64 && std::abs(t.y - own.fineY) < 16 * 64) return true;
        }
        return false;
    };
    const bool fired = RunUntil(copy.ui, [&] {
        return own.weaponState.bulletsInFlight > 0 && g_tracers.count > tracers && fromHim();
    }, 30000);
    EXPECT_TRUE(CaptureFlight(copy, "crew_ride_firing_bert.png"));
    copy.ui.KeyTo(VK_SPACE, false);
    EXPECT_TRUE(fired) << "tracers " << tracers << " -> " << g_tracers.count << ", in flight "
                       << own.weaponState.bulletsInFlight;
    copy.ui.Process(1000);
    EXPECT_EQ(own.hitPoints, hitPoints);
    OnlineRaise("bert_fired");

    // ESC ends his ride; the host brings him back to the ready room.
    copy.ComeToTop();
    copy.ui.PressKey(VK_ESCAPE);
    ASSERT_TRUE(BackFromTheFlight(copy, InReadyRoom));
    EXPECT_EQ(g_pCurrentRoom->GetRoomNumber(), 1003);
    EXPECT_TRUE(copy.Capture("crew_back_bert.png"));
    OnlineRaise("bert_back");
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineRaised("anna_back"); }, 240000));
}

}  // namespace onlinecopies
