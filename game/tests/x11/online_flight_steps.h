// Steps of the online window tests shared by the situation map's and the online flight's:
// the map and its field labels, and a player's flight seen from his copy of the game (the
// other players' aircraft, held ahead of the own guns as the flight tests hold a computer
// aircraft, the screen and the map).
#pragma once

#include <cmath>
#include <vector>

#include "core/game_clock.h"
#include "core/matrix.h"
#include "frontend/flying_doc.h"
#include "frontend/notice_dialogs.h"
#include "frontend/plane_select.h"
#include "net/pkt_stream.h"
#include "online/airfield_info.h"
#include "online/plane_setup.h"
#include "online/ready_room.h"
#include "online/situation_map.h"
#include "online_copies.h"
#include "render/camera.h"
#include "render/map_overlays.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/player_slots.h"
#include "testsupport/dialog_view.h"

namespace onlinecopies {

inline CSituationMap* Map() { return dynamic_cast<CSituationMap*>(g_pCurrentRoom); }

inline bool MapShown() {
    if (!OnlineCopy::InRoom("Situation Map") || !Map() || g_MapObjects.entries.empty()) return false;
    for (const MapObject& o : g_MapObjects.entries)
        if (o.drawn) return true;
    return false;
}

// The view point of a field's label, by the start of its name ("A:Tang").
inline bool LabelPoint(const std::string& name, POINT* pt) {
    CSituationMap* map = Map();
    if (!map) return false;
    for (const MapObject& o : g_MapObjects.entries) {
        if (!o.drawn || o.name.rfind(name, 0) != 0) continue;
        CDIBView* view = GetFrontEndView();
        const CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
        if (!dib) return false;
        const RECT s = map->ScreenRect();
        const double fx = double(s.right - s.left) / dib->GetWidth(), fy = double(s.bottom - s.top) / dib->GetHeight();
        // The origin: the map's rectangle over the factor.
        const double ox = map->MapRect().left / fx, oy = map->MapRect().top / fy;
        *pt = POINT{int32_t((ox + o.screenX) * fx), int32_t((oy + o.screenY) * fy)};
        return map->HitTestAirfield(pt->x, pt->y) >= 0;
    }
    return false;
}

inline int32_t ContactCells() {
    int32_t n = 0;
    for (const auto& cell : g_SectorCounts.entries) n += SectorFirstCount(cell) + SectorSecondCount(cell) > 0;
    return n;
}

inline bool ToTheMap(OnlineCopy& copy) {
    if (!copy.ClickSpot("Choose an\r\nAirfield")) return false;
    return RunUntil(copy.ui, MapShown, 60000);
}

inline constexpr int kVkSlash = 0xBF;  // the US keyboard's '/' key

inline CFlyingDoc* FlyingDoc() {
    return g_System.GetRunMode() == kDocFlight ? dynamic_cast<CFlyingDoc*>(g_System.GetDocument()) : nullptr;
}
inline bool Flying() {
    CFlyingDoc* doc = FlyingDoc();
    return doc && doc->run().Running() && g_aircraft[0] && g_gameTick > 0;
}
// The slots of the other players of the flight, once the host's lines have brought them.
inline std::vector<PlayerSlot*> OtherPlayers() {
    std::vector<PlayerSlot*> others;
    for (int s = 0; s < g_PlayerSlotCount && s < kPlayerSlotMax; ++s) {
        PlayerSlot& p = g_PlayerSlots[static_cast<size_t>(s)];
        if (p.playerId > 0 && p.active && !(p.flags & 0x200)) others.push_back(&p);
    }
    return others;
}
// The first of them (the other player of a flight of two).
inline PlayerSlot* OtherPlayer() {
    const auto others = OtherPlayers();
    return others.empty() ? nullptr : others.front();
}
// The other's aircraft held `distance` fine units ahead of the own aircraft on the line its
// guns fire along (the nose of an aircraft standing on its tail wheel points up).
inline void HoldAhead(PlayerSlot& slot, int32_t distance) {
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
inline void TypeFly(OnlineCopy& copy) {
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
// A dialog of the copy, captured once it shows.
inline bool CaptureDialog(OnlineCopy& copy, CWnd& dlg, const std::string& name) {
    return copy.ui.CaptureWindowWhen(dlg.GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent);
}

inline bool CaptureFlight(OnlineCopy& copy, const std::string& name) {
    CWnd* view = static_cast<CWnd*>(g_System.GetView());
    return view && copy.ui.CaptureWindowWhen(view->GetSafeHwnd(), CapturePath(name), WxUi::ImageHasContent);
}
// Each copy: in flight with the `others` other players' aircraft seen on the screen (each
// held ahead on the gun line, one behind the other) and on the map.
inline void SeeTheOther(OnlineCopy& copy, const std::string& who, size_t others = 1) {
    const auto arrived = [others] { return Flying() && OtherPlayers().size() >= others; };
    const auto holdAll = [] {
        int32_t distance = 6000;
        for (PlayerSlot* p : OtherPlayers()) {
            HoldAhead(*p, distance);
            distance += 3000;
        }
    };
    if (!RunUntil(copy.ui, arrived, 60000)) copy.Capture("online_flight_fail_" + who + ".png");
    ASSERT_TRUE(RunUntil(copy.ui, arrived, 120000))
        << "mode " << g_System.GetRunMode() << " flying " << Flying() << " others " << OtherPlayers().size() << " lines "
        << g_PktReceiverStats.goodLines << "/" << g_PktReceiverStats.rejectedLines << " dropped records "
        << g_PktStream.droppedRecords << " first slot " << g_PlayerSlots[0].playerId << "," << g_PlayerSlots[0].active
        << "," << g_PlayerSlots[0].flags;
    // Ahead of the own aircraft each is drawn and has its place on the screen.
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        holdAll();
        const auto all = OtherPlayers();
        if (all.size() < others) return false;
        for (const PlayerSlot* p : all)
            if (p->screenX <= 0 || p->screenY <= 0) return false;
        return true;
    }, 30000));
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_" + who + ".png"));
    // M: the map, with the others' markers about the own cross.
    copy.ui.KeyTo('M', true);
    copy.ui.Process(40);
    copy.ui.KeyTo('M', false);
    ASSERT_TRUE(RunUntil(copy.ui, [&] {
        holdAll();
        return g_ViewState.mapView != 0 && g_MapAircraftStats.ownCross &&
               g_MapAircraftStats.markers >= static_cast<int32_t>(others);
    }, 10000)) << "map " << g_ViewState.mapView << " cross " << g_MapAircraftStats.ownCross << " markers "
                << g_MapAircraftStats.markers << " slot flags " << (OtherPlayer() ? OtherPlayer()->flags : -1);
    EXPECT_TRUE(CaptureFlight(copy, "online_flight_map_" + who + ".png"));
    copy.ui.KeyTo('M', true);
    copy.ui.Process(40);
    copy.ui.KeyTo('M', false);
    ASSERT_TRUE(RunUntil(copy.ui, [] { return g_ViewState.mapView == 0; }, 10000));
}
// The space bar held down with the other's aircraft held ahead on the gun line, near enough
// for every burst to pass through it, until `down` says the host has shot him down (a minute
// at most); true when it has.
template <class Down>
bool ShootTheOtherDown(OnlineCopy& copy, Down down) {
    PlayerSlot* target = OtherPlayer();
    if (!target) return false;
    const int16_t id = target->playerId;
    copy.ComeToTop();
    copy.ui.KeyTo(VK_SPACE, true);
    const bool shot = RunUntil(copy.ui, [&] {
        PlayerSlot* p = OtherPlayer();
        if (p && p->playerId == id) HoldAhead(*p, 2400);
        return down();
    }, 60000);
    copy.ui.KeyTo(VK_SPACE, false);
    return shot;
}
// The own flight is over (the post-flight picture shows).
inline bool FlightOver() { return FlyingDoc() && !FlyingDoc()->run().Running(); }
// Through the `door` hot spot to the headquarters of country A, whose fighter kill board
// lists both pilots with `killer` first with his kill; the board is captured.
inline void KillBoardShowsTheKill(OnlineCopy& copy, const char* door, const std::string& killer,
                                  const std::string& capture) {
    ASSERT_TRUE(copy.ClickSpot(door));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return OnlineCopy::InRoom("Country A HQ"); }, 30000));
    ASSERT_TRUE(copy.ClickSpot("View the Kill Board"));
    ASSERT_TRUE(RunUntil(copy.ui, [] { return BoardWindow() && BoardWindow()->Kind() == 5 && BoardWindow()->RowsReceived() == 2; },
                         30000));
    EXPECT_EQ(BoardWindow()->Rows()[0].substr(0, killer.size() + 3), "1\t" + killer + "\t") << BoardWindow()->Rows()[0];
    EXPECT_NE(BoardWindow()->Rows()[0].find("\t1\t"), std::string::npos) << BoardWindow()->Rows()[0];
    EXPECT_TRUE(copy.ui.CaptureWindowWhen(BoardWindow()->GetSafeHwnd(), CapturePath(capture), WxUi::ImageHasContent));
}
// Back on the ground from the flight (the post-flight picture ended with ESC), where
// `arrived` says.
inline bool BackFromTheFlight(OnlineCopy& copy, bool (*arrived)()) {
    return RunUntil(copy.ui, [&copy, arrived] {
        if (g_System.GetRunMode() == kDocFlight && !Flying()) {
            copy.ui.KeyTo(VK_ESCAPE, true);
            copy.ui.KeyTo(VK_ESCAPE, false);
        }
        return arrived();
    }, 120000);
}

inline bool InReadyRoom() { return OnlineCopy::InRoom("Ready Room"); }

// The map, Tangmere's label, then Go To Airfield: the copy is in Tangmere's ready room.
inline void ToTangmere(OnlineCopy& copy, const std::string& who) {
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

// Select Plane: the type whose caption starts with `caption` (else the first the field
// offers) is clicked on its tile, and Plane Setup takes a fuel of 50 % typed into its
// field; the type chosen comes back.
inline int PickPlane(OnlineCopy& copy, const std::string& who, const std::string& caption) {
    int chosen = -1;
    bool setUpDone = false;
    copy.ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSelectDlg&>(w);
        // The host's answer came while Select Plane's button was still held: it is let go.
        copy.ui.MouseButton(false);
        copy.ui.Process(500);
        const PlaneTile* tile = nullptr;
        const auto wanted = [&](const PlaneTile& t) { return dlg.Caption(t.type).rfind(caption, 0) == 0; };
        for (const PlaneTile& t : dlg.Tiles())
            if (dlg.TypeState(t.type) > 0 && (!tile || (wanted(t) && !wanted(*tile)))) tile = &t;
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

}  // namespace onlinecopies
