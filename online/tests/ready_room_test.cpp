// The ready room and Plane Setup driven headless: the one range of ready-room numbers, the
// silhouette's place and colours, the outcome texts, the set-up announced on entry, the host
// message dispatch in its order, the plane choice through the real tiles and Plane Setup,
// Fly, the popup menu, and every handler fed cut and changed messages.
#include <gtest/gtest.h>

#include <filesystem>

#include "aircraft/aircraft_types.h"
#include "core/error_reporter.h"
#include "core/system.h"
#include "frontend/flight_services.h"
#include "frontend/hot_spots.h"
#include "frontend/plane_select.h"
#include "online/plane_setup.h"
#include "online/player_list.h"
#include "online/crew.h"
#include "online/ready_room.h"
#include "online/roster.h"
#include "online/tests/online_fixture.h"
#include "testsupport/dialog_view.h"
#include "screen/cockpit_art.h"
#include "screen/flight_strings.h"
#include "sim/model/flight_model.h"

using namespace onlinetest;

namespace {

// A scripted crew dialog whose flags the tests set directly. One flag answers both IsPilot and
// IsOwnCrew, so the room sees the player either as pilot of their own crew or as a member of
// another's. Crew messages are counted and not kept, which is enough to tell a dropped message
// from a delivered one.
class Crew : public ICrewDialog {
public:
    void Hide() override { shown = false; }
    void ShowNormal() override { shown = true; }
    bool IsShown() const override { return shown; }
    void ClearPositions() override {}
    bool IsPilot() const override { return pilot; }
    bool IsOwnCrew() const override { return pilot; }
    int FindPosition(const std::string&) const override { return -1; }
    void SetPilotText(const std::string&) override {}
    void OnCrewMessage(CHostMessage) override { ++messages; }
    // Shown and not the pilot is the one state in which OnFly sends nothing, so a test must change
    // a flag before the room will ask for a take-off.
    bool shown = true, pilot = false;
    int messages = 0;
};

// Puts a CReadyRoom with an accepted number behind the online globals. The inherited room pointer
// owns the object; ready is the same object under its own type and must not be used once room is
// reset. The screen records where the player is sent, in wentTo.
struct ReadyFixture : OnlineFixture {
    CReadyRoom* ready = nullptr;
    FakeScreen screen;
    int artDetail = 0;

    void SetUp() override {
        OnlineFixture::SetUp();
        std::string error;
        // The catalogue has to load before anything asks about a plane type. A failed assertion
        // here ends SetUp, and gtest then skips the test body, so no test runs on an empty
        // catalogue.
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
        InstallPlaneTypeFacts();
        // The registry is global and outlives a test, so it is emptied before the room is built
        // and again in TearDown.
        g_RoomRegistry.clear();
        room = std::make_unique<CReadyRoom>();
        ready = static_cast<CReadyRoom*>(room.get());
        g_pOnlineRoom = room.get();
        g_pOnlineScreen = &screen;
        g_User.SetCountry(1);
        // Views outside the presets: the cockpit-art check lets every type fly.
        g_User.DisableViews(0x2);
        // With -1 there is no outcome waiting to be told; ShowFlightResult puts the same value
        // back after telling one.
        g_flightOutcome = -1;
        g_CargoType = 0;
        // Entering the room reads these globals, and a cancelled choice left by an earlier test
        // would silence the announcement that others expect.
        g_PlaneListRequested = g_PlaneSelectCancelled = 0;
        ASSERT_TRUE(ready->AcceptRoomNumber(1003));
    }
    void TearDown() override {
        // The screen is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        g_pOnlineScreen = nullptr;
        OnlineFixture::TearDown();
        g_RoomRegistry.clear();
        CUser::SetPlaneLink({});
        g_CargoType = 0;
    }
    // The value of the first one-character field of the sent message with this id.
    int SentByte(int cls, int kind) {
        // A body starts with two id characters, so the first field is at index 2. A one-character
        // number travels as its value plus 33: a cargo of 3 is sent as character 36, '$', and read
        // back as 36 - 33 = 3. The first matching message wins, and -1 means that none was sent or
        // that it had no field.
        for (const std::string& b : SentBodies())
            if (SentId(b) == std::make_pair(cls, kind) && b.size() > 2) return static_cast<unsigned char>(b[2]) - 33;
        return -1;
    }
    // A bomber, a fighter, the transport and the truck.
    static int Bomber() { return 10; }
};

// The centre of a type's tile in the tiles' own pixels.
POINT TileCentre(const CPlaneSelectDlg& dlg, int type) {
    for (const PlaneTile& t : dlg.Tiles())
        if (t.type == type) return POINT{(t.rect.left + t.rect.right) / 2, (t.rect.top + t.rect.bottom) / 2};
    // A missing tile is recorded as a failure but does not stop the test, because gtest's fatal
    // macros need a function returning void. The caller goes on to click at (-1, -1).
    ADD_FAILURE() << "no tile of type " << type;
    return POINT{-1, -1};
}

}  // namespace

// ---------------------------------------------------------------- numbers and tables

TEST_F(ReadyFixture, ReadyRoomsAreOneRangeAtBothEnds) {
    // Both ends of the range are included: 1000 and 4000 are ready rooms, 999 and 4001 are not.
    const struct {
        int number;
        bool ready;
    } cases[] = {{999, false}, {1000, true}, {2017, true}, {4000, true}, {4001, false}, {5000, false}};
    // The free function, the room itself and the player list must give the same verdict for a
    // number; if they drifted apart, a room could accept a number that the list draws as something
    // else.
    for (const auto& c : cases) {
        EXPECT_EQ(IsReadyRoomNumber(c.number), c.ready) << c.number;
        EXPECT_EQ(ready->AcceptRoomNumber(c.number), c.ready) << c.number;
        // The player list's crew picture shows in the ready rooms only (a radio room is not one).
        EXPECT_EQ(PlayerRowIconColumn(c.number, "Ready Room") == 0, c.ready) << c.number;
    }
    // The loop ended on refused numbers, so a good one is accepted again before the airfield is
    // read. The last three digits give the field: 4000 is field 0 and 2017 is field 17.
    ASSERT_TRUE(ready->AcceptRoomNumber(4000));
    EXPECT_EQ(ready->AirfieldNumber(), 0);
    EXPECT_EQ(ready->GetRoomNumber(), 4000);
    ASSERT_TRUE(ready->AcceptRoomNumber(2017));
    EXPECT_EQ(ready->AirfieldNumber(), 17);
}

TEST(ReadyTables, SilhouettePlaceAndColours) {
    // Within a size class the field and carrier rectangles have the same size and differ in place:
    // class 1 is 148 by 92 in both, class 2 is 184 by 114, class 3 is 236 by 147. A class beyond
    // these gets an empty rectangle but still the picture of class 3.
    const struct {
        int sizeClass;
        bool carrier;
        RECT rect;
        const char* picture;
    } places[] = {
        {1, false, {270, 131, 418, 223}, "readyrm0.dib"}, {1, true, {108, 129, 256, 221}, "cvrdyrm0.dib"},
        {2, false, {331, 160, 515, 274}, "readyrm1.dib"}, {2, true, {133, 159, 317, 273}, "cvrdyrm1.dib"},
        {3, false, {425, 205, 661, 352}, "readyrm2.dib"}, {3, true, {169, 202, 405, 349}, "cvrdyrm2.dib"},
        {4, false, {0, 0, 0, 0}, "readyrm2.dib"},
    };
    for (const auto& p : places) {
        // The four edges are compared as one tuple, so a failure prints the whole rectangle and
        // not just the first edge that differs.
        const RECT r = ReadyRoomSilhouetteRect(p.sizeClass, p.carrier);
        EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
                  std::make_tuple(p.rect.left, p.rect.top, p.rect.right, p.rect.bottom))
            << p.sizeClass << p.carrier;
        EXPECT_EQ(ReadyRoomPicture(p.sizeClass, p.carrier), p.picture);
    }
    // The rows fit a rule on the smallest of the three channels: from 240 up the light colour, 129
    // to 239 the middle one, 1 to 128 the dark one, and 0 leaves the entry as it was. So (239,
    // 250, 250) is middle although two channels are above 240, (129, 129, 128) is dark, and (0,
    // 200, 200) is untouched.
    const struct {
        uint8_t in[3], out[3];
    } colours[] = {
        {{255, 255, 255}, {196, 190, 158}}, {{240, 240, 240}, {196, 190, 158}}, {{239, 250, 250}, {156, 122, 78}},
        {{129, 129, 129}, {156, 122, 78}},  {{129, 129, 128}, {107, 57, 32}},   {{1, 1, 1}, {107, 57, 32}},
        {{0, 200, 200}, {0, 200, 200}},     {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : colours) {
        // The function rewrites its arguments in place, so it is given copies; the table row is
        // still needed for the failure text.
        uint8_t r = c.in[0], g = c.in[1], b = c.in[2];
        RecolourSilhouetteEntry(&r, &g, &b);
        EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(c.out[0], c.out[1], c.out[2]))
            << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
    }
}

TEST_F(ReadyFixture, FlightOutcomesAreToldOnceAndTheSlowAndArtOnesReported) {
    // Outcome 7 depends on the flags: landed gives the safe landing, not landed gives the aborted
    // flight, and a vehicle gives no text at all. Outcome 14 with the crew flag also reads as a
    // safe landing. Outcomes 0 and 5 have an empty text.
    const struct {
        int outcome;
        bool vehicle, landed, crew;
        const char* text;
        bool report;
    } cases[] = {
        {1, false, false, false, "You have ripped your wings off.", false},
        {2, false, false, false, "You have been shot down.", false},
        {3, false, false, false, "You have hit a building.", false},
        {4, false, false, false, "You have crashed.", false},
        {6, false, false, false, "You have bailed successfully.", false},
        {7, false, true, false, "You have landed safely.", false},
        {14, false, false, true, "You have landed safely.", false},
        {7, false, false, false, "You have aborted your flight.", false},
        {7, true, true, false, "", false},
        {11, false, false, false, "Host not responding. Flight terminated.", false},
        {13, false, false, false, "You have been captured.", false},
        {15, false, false, false,
         "Unfortunately your current connection is to the Skyrend III host is too slow to support game play.", true},
        {16, false, false, false,
         "Unable to load cockpit art. The file may be corrupt. Try reinstalling the cockpit art file.", true},
        {5, false, false, false, "", false},
        {0, false, false, false, "", false},
    };
    for (const auto& c : cases) {
        // The flag starts as the opposite of what is expected, so a function that failed to write
        // it, in either direction, would be caught.
        bool report = !c.report;
        EXPECT_EQ(FlightResultText(c.outcome, c.vehicle, c.landed, c.crew, &report), c.text) << c.outcome;
        EXPECT_EQ(report, c.report) << c.outcome;
    }
    g_User.SetPlane(2);
    // Outcome 7 with the landed flag set takes the same path as the landed row of the table, this
    // time from the program's own globals.
    g_ownLanded = 1;
    g_flightOutcome = 7;
    ShowFlightResult();
    EXPECT_EQ(RoomText(), "You have landed safely.\r\n");
    EXPECT_EQ(g_flightOutcome, -1);
    // The first call put the outcome back to -1, so the second adds nothing and the room text
    // stays at one line.
    ShowFlightResult();
    EXPECT_EQ(RoomText(), "You have landed safely.\r\n");
    // SetUp does not reset this flag, so it is put back here for the tests that follow.
    g_ownLanded = 0;
}

// ---------------------------------------------------------------- the set-up told on entry

TEST_F(ReadyFixture, EnteringAnnouncesTheTypeItsBombsAndCargo) {
    const int bomber = Bomber();
    // The first case expects a bomb load to be announced, which makes sense only for a type that
    // carries stores by default.
    ASSERT_GT(GetPlaneData(bomber)->defaultStores, 0);
    // The sent list holds the class 0 messages in order; cargoSent is the value in (0,5), or -1
    // when no cargo message is expected.
    struct Case {
        int type, cargo;
        std::vector<std::pair<int, int>> sent;
        int cargoSent;
    } cases[] = {
        {bomber, 0, {{0, 3}, {0, 4}}, -1},
        {kTransportType, 3, {{0, 3}, {0, 5}}, 3},          // the transport: cargo, never bombs
        {kTransportType, kParatroopers, {{0, 3}}, -1},     // paratroopers are never sent
        {kTruckType, 2, {{0, 3}, {0, 5}}, 2},
        {kTruckType, 0, {{0, 3}}, -1},
    };
    for (const Case& c : cases) {
        g_User.SetPlane(static_cast<int16_t>(c.type));
        g_CargoType = c.cargo;
        // Cleared just before Enter, so that what is counted belongs to this entry and not to the
        // previous case.
        link->sent.clear();
        ready->Enter();
        std::vector<std::pair<int, int>> sent;
        // The set-up messages are those of class 0; whatever else the entry sends is left out of
        // the comparison.
        for (const auto& id : SentIds())
            if (id.first == 0) sent.push_back(id);
        EXPECT_EQ(sent, c.sent) << c.type << "/" << c.cargo;
        // The type goes out one higher than its index, so the bomber, type 10, is sent as 11.
        EXPECT_EQ(SentNum2(0, 3), c.type + 1);
        EXPECT_EQ(SentByte(0, 5), c.cargoSent);
        EXPECT_EQ(g_CargoType, 0) << "cleared for the transport and the truck";
        // Entry is what announces the set-up, so the room is left before the next case enters it
        // again.
        ready->Leave();
    }
    // A cancelled choice and a scenario tell nothing.
    g_PlaneSelectCancelled = 1;
    link->sent.clear();
    ready->Enter();
    EXPECT_TRUE(SentIds().empty());
    ready->Leave();
    g_PlaneSelectCancelled = 0;
}

// ---------------------------------------------------------------- dispatch

TEST_F(ReadyFixture, HostMessagesInTheirOrder) {
    g_User.SetPlane(2);
    ready->Enter();
    auto crew = std::make_unique<Crew>();
    // The room takes ownership of the dialog below. This plain pointer is kept to read and change
    // its state, and is good only while the room holds the dialog.
    Crew* c = crew.get();
    ready->SetCrewDialog(std::move(crew));
    // (2,25): the type mask (types 32..61 first), the crew dialog hidden.
    Deliver(Body(2, 25).Num5(0x5).Num5(0x404));
    EXPECT_TRUE(ready->TypeMaskReceived());
    // Each bit stands for one type. The high word 0x5 has bits 0 and 2, which are types 32 and 34;
    // the low word 0x404 has bits 2 and 10, which are types 2 and 10. Swapping the words would
    // offer quite different aircraft.
    EXPECT_EQ(ready->TypeMaskHigh(), 0x5u);
    EXPECT_EQ(ready->TypeMaskLow(), 0x404u);
    EXPECT_FALSE(c->shown);
    // While the tiles run, crew messages and a further plane list are dropped.
    CPlaneSelectDlg running(0, 0, 4, nullptr);
    // The dialog is never run: the room looks at this pointer to decide whether the tiles are up,
    // so setting it is enough. It must be cleared again before the local dialog goes out of scope.
    g_pPlaneSelectDlg = &running;
    Deliver(Body(5, 1).Str("X"));
    Deliver(Body(2, 2).Byte(0).Num2(3).Num5(0).Num5(4));
    EXPECT_EQ(c->messages, 0);
    g_pPlaneSelectDlg = nullptr;
    Deliver(Body(5, 1).Str("X"));
    // The same message now gets through, which shows that the pointer held it back and not
    // something in the message itself.
    EXPECT_EQ(c->messages, 1);
    // (0,3) confirms the host's type: a new one is taken, with its bomb load told back.
    link->sent.clear();
    Deliver(Body(0, 3).Num2(Bomber() + 1));
    // The number 11 becomes type 10. The reply is the bomb load alone; the type is not sent back
    // to the host that has just named it.
    EXPECT_EQ(g_User.GetPlane(), Bomber());
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{0, 4}}));
    // Numbers outside the type tables keep the type.
    for (const int number : {0, 63, 99, 7224}) {
        Deliver(Body(0, 3).Num2(number));
        EXPECT_EQ(g_User.GetPlane(), Bomber()) << number;
    }
    // (0,4): the host's bomb load.
    Deliver(Body(0, 4).Byte(3));
    EXPECT_EQ(g_User.GetBombLoad(), 3);
    // (4,7) and (4,8): the briefing's answer by name (after the guide's first question, when
    // this program has not asked it before).
    const size_t before = ui.MessageBoxes().size();
    // The answer is queued before the message is delivered, since the box is opened and answered
    // inside Deliver.
    ui.AnswerMessageBox(IDOK);
    Deliver(Body(4, 7).Num2(1).Str("Bert"));
    ui.AnswerMessageBox(IDOK);
    Deliver(Body(4, 8).Num2(1).Str("Bert"));
    // A fatal check, because the next lines index the two new boxes. The count is taken relative
    // to the start since earlier steps may have shown boxes too.
    ASSERT_EQ(ui.MessageBoxes().size(), before + 2u);
    EXPECT_EQ(ui.MessageBoxes()[before].text, "Bert has accepted you into their briefing.");
    EXPECT_EQ(ui.MessageBoxes()[before + 1].text, "Bert has rejected your request.");
    // (2,32): the crowd and the scramble music.
    Deliver(Body(2, 32).Byte(1));
    // The states run opposite to what one might expect: a byte of 1 leaves the music state at -1,
    // and a byte of 0 brings it to 0.
    EXPECT_EQ(ready->GetMusicState(), -1);
    Deliver(Body(2, 32).Byte(0));
    EXPECT_EQ(ready->GetMusicState(), 0);
    // The room's error replies.
    const struct {
        // Classes 23 and 26 both carry error replies, and the same kind can mean different things:
        // 15 is too many bombs in class 23 and no bombs at all in class 26.
        int cls, kind;
        const char* text;
    } errors[] = {{23, 1, "Your country is invalid."},
                  {23, 3, "You are at an invalid airfield."},
                  {23, 15, "You cannot load that many bombs on this aircraft."},
                  {26, 15, "You cannot load bombs on this vehicle."},
                  {23, 6, "Invalid cargo type."},
                  {26, 14, "You have been killed in action."}};
    for (const auto& e : errors) {
        ui.AnswerMessageBox(IDOK);
        // The reply is put together by hand, with 33 added to each number. For class 23 and kind 1
        // the class becomes '8' (56) and the kind becomes a double quote (34), followed by '!' for
        // 0 and '%' for 4.
        DeliverText(std::string("!") + char(e.cls + 33) + char(e.kind + 33) + char(0 + 33) + char(4 + 33));
        EXPECT_EQ(ui.MessageBoxes().back().text, e.text);
    }
    ready->Leave();
}

// ---------------------------------------------------------------- the plane choice

TEST_F(ReadyFixture, SelectPlaneRunsTheTilesThenPlaneSetupAndAnnouncesTheChoice) {
    g_User.SetPlane(2);
    ready->Enter();
    link->sent.clear();
    ready->OnSelectPlane();
    // The type mask is asked for before the plane list, because the list is what opens the tiles
    // and they need the mask by then. Asking also forgets the old mask until the answer comes.
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{2, 25}, {2, 2}}));
    EXPECT_FALSE(ready->TypeMaskReceived());
    const int bomber = Bomber();
    // Bits 2 and 10 give 4 + 1024 = 1028, so the host offers types 2 and 10 and no others.
    Deliver(Body(2, 25).Num5(0).Num5(static_cast<int32_t>((1u << 2) | (1u << bomber))));
    link->sent.clear();
    // The tiles: the B-17, then Plane Setup cancelled, the tiles again, cancelled.
    int modal = 0;
    // Starts at a value the check below does not accept, so a script that never ran cannot pass
    // for mode 0.
    int mode = -2;
    // A std::function, so that the script can hand itself to the next dialog. It answers one
    // dialog per call and counts them; the sequence is tiles, Plane Setup, tiles.
    std::function<void(CWnd&)> script = [&](CWnd& w) {
        ++modal;
        if (modal == 1) {
            auto& tiles = static_cast<CPlaneSelectDlg&>(w);
            mode = tiles.Mode();
            // The global has to point at the running tiles, since the message dispatch uses it to
            // drop crew messages and further plane lists meanwhile.
            EXPECT_EQ(g_pPlaneSelectDlg, &tiles);
            EXPECT_EQ(tiles.TypeState(5), -1) << "not in the host's mask";
            const POINT p = TileCentre(tiles, bomber);
            // The click alone makes the choice and ends the tiles; the next dialog the script sees
            // is Plane Setup.
            tiles.ClickAt(p.x, p.y);
        } else if (modal == 2) {
            EXPECT_NE(dynamic_cast<CPlaneSetupDlg*>(&w), nullptr);
            ui.PressEscape(static_cast<CDialog&>(w));
        } else if (modal == 3) {
            // Cancelling Plane Setup leads back to the tiles and not to the room, so a third
            // dialog has to be answered.
            ui.PressEscape(static_cast<CDialog&>(w));
        }
        // The script is armed again for the second and third dialogs and not after that.
        if (modal < 3) ui.OnNextModal(script);
    };
    ui.OnNextModal(script);
    Deliver(Body(2, 2).Byte(0).Num2(3).Num5(0).Num5(static_cast<int32_t>((1u << 2) | (1u << bomber))));
    // The three dialogs ran inside the one Deliver above, so the results can be checked at once.
    EXPECT_EQ(modal, 3);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(g_pPlaneSelectDlg, nullptr);
    // The choice made in the first round stands, although both dialogs after it were cancelled.
    EXPECT_EQ(g_User.GetPlane(), bomber);
    // The new type was told on the entry after the first choice; the cancel told nothing.
    const auto ids = SentIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), std::make_pair(0, 3)), 1);
    EXPECT_EQ(SentNum2(0, 3), bomber + 1);
    // The player stayed in the room; a move to another screen would have been recorded here.
    EXPECT_TRUE(screen.wentTo.empty());

    // Chosen and set up: Plane Setup's OK sends the bomb load.
    link->sent.clear();
    // The counter is shared with the second script and starts again from the tiles.
    modal = 0;
    std::function<void(CWnd&)> choose = [&](CWnd& w) {
        ++modal;
        if (modal == 1) {
            auto& tiles = static_cast<CPlaneSelectDlg&>(w);
            const POINT p = TileCentre(tiles, 2);
            tiles.ClickAt(p.x, p.y);
            ui.OnNextModal(choose);
        } else {
            // Enter presses OK, so this time the choice is completed and the tiles do not come
            // back.
            ui.PressEnter(static_cast<CDialog&>(w));
        }
    };
    ui.OnNextModal(choose);
    Deliver(Body(2, 2).Byte(0).Num2(3).Num5(0).Num5(4));
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(g_User.GetPlane(), 2);
    // Type 2 is sent as 3.
    EXPECT_EQ(SentNum2(0, 3), 3);
    ready->Leave();
}

TEST_F(ReadyFixture, MissingCockpitArtSendsThePlayerToHeadquarters) {
    // This overrides the view setting of the fixture, which lets every type fly without looking at
    // the art.
    g_User.SetViewsLevel(2);  // the art is checked
    const std::string folder = (std::filesystem::path(testing::TempDir()) / "ready_no_art").string();
    std::filesystem::create_directories(folder);
    // The opener returns null for whatever file is asked for, so the art counts as missing on any
    // machine, installed or not.
    SetArtFileOpener([](const std::string&) -> std::FILE* { return nullptr; });
    // The player starts with a type other than the one clicked below, so picking type 2 is a real
    // change.
    g_User.SetPlane(5);
    ready->Enter();
    int modal = 0;
    std::function<void(CWnd&)> script = [&](CWnd& w) {
        ++modal;
        if (modal == 1) {
            auto& tiles = static_cast<CPlaneSelectDlg&>(w);
            const POINT p = TileCentre(tiles, 2);
            tiles.ClickAt(p.x, p.y);
            ui.OnNextModal(script);
        } else {
            // "Cockpit Art Not Available": no art, only Cancel.
            ui.PressEscape(static_cast<CDialog&>(w));
        }
    };
    ui.OnNextModal(script);
    Deliver(Body(2, 2).Byte(0).Num2(3).Num5(0).Num5(4));
    // The opener is global, so it is taken out before the checks and later tests are not left with
    // the failing one.
    SetArtFileOpener(nullptr);
    // Two dialogs: the tiles and the art notice. Plane Setup did not open for a type that cannot
    // be flown.
    EXPECT_EQ(modal, 2);
    EXPECT_EQ(screen.wentTo, (std::vector<std::string>{"hq"}));
    ready->Leave();
}

// ---------------------------------------------------------------- Fly and the menu

TEST_F(ReadyFixture, FlyAsksTheHostUnlessAnotherFliesTheCrew) {
    ready->Enter();
    link->sent.clear();
    // With no crew dialog set there is nobody else who could be the pilot, so the request goes
    // straight out.
    ready->OnFly();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{3, 5}}));
    auto crew = std::make_unique<Crew>();
    Crew* c = crew.get();
    ready->SetCrewDialog(std::move(crew));
    link->sent.clear();
    ready->OnFly();
    EXPECT_TRUE(SentIds().empty()) << "a gunner does not take off";
    // Two ways past the refusal are tried in turn: the player is the pilot, or the crew dialog is
    // hidden. The sent list is not cleared between them, so both requests are expected together.
    c->pilot = true;
    ready->OnFly();
    c->pilot = false;
    c->shown = false;
    ready->OnFly();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{3, 5}, {3, 5}}));
    // The radio room is a typed command; the briefing list a request.
    link->sent.clear();
    ready->OnGoToBriefing();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{4, 0}}));
    ready->Leave();
}

TEST_F(ReadyFixture, TheCrewDialogsFlyTakesOffFromTheReadyRoom) {
    ready->Enter();
    // A real crew dialog, created on its own and not handed to the room, so its button must find
    // the ready room by itself and end in the same (3,5) request as the room's own Fly.
    CCrewDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    link->sent.clear();
    dlg.OnFly();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{3, 5}}));
    ready->Leave();
}

TEST_F(ReadyFixture, ThePopupMenuOffersCrewingOnlyForACrewedType) {
    // One type of each kind is tried, but the expected greying is worked out below from the
    // capabilities, so the test does not depend on which of the two is crewed.
    for (const int type : {2, Bomber()}) {
        g_User.SetPlane(static_cast<int16_t>(type));
        CArenaMenu menu;
        menu.CreatePopupMenu();
        ready->BuildPopupMenu(nullptr, &menu);
        // A fatal check, since the items are read by index next.
        ASSERT_GE(menu.GetMenuItemCount(), 2);
        const auto& items = menu.Items();
        EXPECT_EQ(items[0].id, CReadyRoom::kCmdCrewSelf);
        EXPECT_EQ(items[0].text, "View Crewing Information");
        const bool crewed = (GetPlaneCapabilities(type) & kCapMannedStations) != 0;
        // The crewing item is in the menu for both types; for a type without manned stations it is
        // greyed and not left out, so the positions of the items stay the same.
        EXPECT_EQ((items[0].flags & MF_GRAYED) != 0, !crewed) << type;
        EXPECT_EQ(items[1].id, CReadyRoom::kCmdChangeFuelBombLoad);
        EXPECT_EQ(items[1].text, "Change Fuel/Bomb Load");
    }
}

// ---------------------------------------------------------------- Plane Setup

TEST_F(ReadyFixture, PlaneSetupClampsFuelAndBombs) {
    // The leading number is read and the rest ignored, so "42x" is 42, while a text without one
    // counts as 0. The result is then held between 0 and 100.
    const struct {
        const char* text;
        int fuel;
    } fuels[] = {{"150", 100}, {"-5", 0}, {"", 0}, {"75", 75}, {"abc", 0}, {"42x", 42}};
    for (const auto& f : fuels) EXPECT_EQ(SetupFuel(f.text), f.fuel) << f.text;
    bool over = false;
    EXPECT_EQ(SetupBombs("9", 6, &over), 6);
    EXPECT_TRUE(over);
    // The flag is still true from the call before, so this also checks that it is written back to
    // false. A negative load is raised to 0 but is not reported as too many.
    EXPECT_EQ(SetupBombs("-2", 6, &over), 0);
    EXPECT_FALSE(over);

    const int bomber = Bomber();
    g_User.SetPlane(static_cast<int16_t>(bomber));
    // The limit is taken from the program and not written here, so the test still holds if the
    // catalogue changes.
    const int capacity = g_User.GetMaxBombLoad();
    ASSERT_GT(capacity, 0);
    // The script must be queued before OnPlaneSetup, which runs the dialog and returns after it
    // has closed.
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSetupDlg&>(w);
        EXPECT_EQ(dlg.GetWindowText(), "Bomber Set-up");
        ui.Type(dlg, CPlaneSetupDlg::kFuel, "150");
        ui.Type(dlg, CPlaneSetupDlg::kBombs, std::to_string(capacity + 5));
        // Pressing OK with too many bombs opens the warning, so its answer has to be waiting
        // before Enter is pressed.
        ui.AnswerMessageBox(IDOK);
        ui.PressEnter(dlg);
    });
    // True means that the dialog ended with OK; the torpedo test gets false after Escape.
    ASSERT_TRUE(ready->OnPlaneSetup());
    EXPECT_EQ(g_User.GetFuel(), 100);
    EXPECT_EQ(g_User.GetBombLoad(), capacity);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text,
              "The maximum bomb load for this aircraft is " + std::to_string(capacity) + ".");
    // The host is told the limited load and not the number that was typed.
    EXPECT_EQ(SentByte(0, 4), capacity);
}

TEST_F(ReadyFixture, PlaneSetupTorpedoCargoAndTheCrewRequest) {
    // A torpedo aircraft reopened with its torpedo: one bomb, the bomb edit locked.
    int torpedoType = -1;
    // Looks for the first type that can carry a torpedo and has more than one store by default, so
    // that the torpedo's single bomb can be told from a full load. The plane data pointer is
    // tested before it is read.
    for (int t = 0; t < kPlaneTypes && torpedoType < 0; ++t)
        if (GetPlaneData(t) && (GetPlaneData(t)->handling & kHandlingTorpedo) && GetPlaneData(t)->defaultStores > 1)
            torpedoType = t;
    ASSERT_GE(torpedoType, 0);
    g_User.SetPlane(static_cast<int16_t>(torpedoType));
    g_User.SetTorpedo(1);
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSetupDlg&>(w);
        EXPECT_EQ(dlg.GetDlgItemText(CPlaneSetupDlg::kBombs), "1");
        EXPECT_FALSE(DlgItemEnabled(dlg, CPlaneSetupDlg::kBombs));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CPlaneSetupDlg::kTorpedo));
        ui.Click(dlg, CPlaneSetupDlg::kTorpedo);  // off: the full load
        EXPECT_EQ(dlg.GetDlgItemText(CPlaneSetupDlg::kBombs), std::to_string(g_User.GetMaxBombLoad()));
        EXPECT_TRUE(DlgItemEnabled(dlg, CPlaneSetupDlg::kBombs));
        ui.PressEscape(dlg);
    });
    // The dialog was left with Escape, so nothing is taken over and the call returns false.
    EXPECT_FALSE(ready->OnPlaneSetup());

    // The truck: no paratroopers, Supplies to begin with; its cargo goes to the host.
    g_User.SetPlane(kTruckType);
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSetupDlg&>(w);
        EXPECT_EQ(dlg.GetWindowText(), "Vehicle Set-up");
        EXPECT_FALSE(DlgItemEnabled(dlg, CPlaneSetupDlg::kParatroopers));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CPlaneSetupDlg::kSupplies));
        ui.Click(dlg, CPlaneSetupDlg::kAmmo);
        ui.PressEnter(dlg);
    });
    // Cleared so that the cargo byte read below comes from this dialog.
    link->sent.clear();
    ASSERT_TRUE(ready->OnPlaneSetup());
    // Ammo is cargo 2, the same number the truck announces on entry. The stored cargo goes back to
    // 0 once it has been told.
    EXPECT_EQ(SentByte(0, 5), 2);
    EXPECT_EQ(g_CargoType, 0);

    // A crewed type: the request to the country after the box is unchecked and checked again.
    int crewed = -1;
    // Ground vehicles with manned stations are passed over, because an aircraft is wanted here.
    for (int t = 0; t < kPlaneTypes && crewed < 0; ++t)
        if ((GetPlaneCapabilities(t) & kCapMannedStations) && !(GetPlaneCapabilities(t) & kCapGroundVehicle)) crewed = t;
    ASSERT_GE(crewed, 0);
    g_User.SetPlane(static_cast<int16_t>(crewed));
    g_User.SetHandle("Anna");
    // Written before the dialog opens, because it is the stored choice that decides which
    // announcement starts out checked.
    g_System.GetProfile().WriteProfileInt("Settings", "CrewAnnounce", 1);
    int announce = -1;
    ui.OnNextModal([&](CWnd& w) {
        auto& dlg = static_cast<CPlaneSetupDlg&>(w);
        EXPECT_TRUE(dlg.IsDlgButtonChecked(CPlaneSetupDlg::kToCountry));
        // Without a crew request the choice of audience means nothing, so unchecking the box
        // disables it. Checking it again must bring back the earlier choice, 1.
        ui.Click(dlg, CPlaneSetupDlg::kCrew);
        EXPECT_FALSE(DlgItemEnabled(dlg, CPlaneSetupDlg::kToCountry));
        ui.Click(dlg, CPlaneSetupDlg::kCrew);
        // Copied out while the dialog is still alive; the checks run after it is gone.
        announce = dlg.m_nAnnounce;
        ui.PressEnter(dlg);
    });
    link->sent.clear();
    ASSERT_TRUE(ready->OnPlaneSetup());
    EXPECT_EQ(announce, 1);
    // The default passed is 2, so a setting that had been lost would not read as 1.
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("Settings", "CrewAnnounce", 2), 1);
    ASSERT_EQ(SentByte(1, 5), 1);  // to the player's country
    const std::string shortName = LoadString(VehicleNameId(crewed));
    bool found = false;
    // The search does not stop at a match, so if several (1,5) messages were sent the last one
    // decides.
    for (const std::string& b : SentBodies())
        if (SentId(b) == std::make_pair(1, 5))
            found = b.find("is crewing a " + shortName + " at field A:") != std::string::npos;
    EXPECT_TRUE(found);
    // The texts of both requests.
    EXPECT_EQ(CrewRequestText(1, "B-17", 2, "Lydd", "Anna"), "is crewing a B-17 at field B:Lydd.");
    // Field 2 is written as the letter B in the country text. The text for the field alone leaves
    // the place out and names the player instead, and a choice of 0 gives no text.
    EXPECT_EQ(CrewRequestText(2, "B-17", 2, "Lydd", "Anna"), "Anna is crewing a B-17 at this field.");
    EXPECT_EQ(CrewRequestText(0, "B-17", 2, "Lydd", "Anna"), "");
}

// ---------------------------------------------------------------- damaged messages

TEST_F(ReadyFixture, DamagedMessagesNeverFaultTheRoom) {
    g_User.SetPlane(2);
    ready->Enter();
    // A plane list cut or changed reaches the tiles, which are left at once.
    std::function<void(CWnd&)> leave = [&](CWnd& w) {
        ui.PressEscape(static_cast<CDialog&>(w));
        // The script arms itself again each time, so however many dialogs the changed messages
        // open, none is left waiting for an answer.
        ui.OnNextModal(leave);
    };
    ui.OnNextModal(leave);
    // Well-formed messages for the handlers of this room, to be cut and changed by the fuzzer. The
    // last is an error reply, built by hand as in the dispatch test.
    const std::vector<std::string> samples = {
        Body(2, 25).Num5(0x5).Num5(0x404).Text(), Body(2, 2).Byte(0).Num2(3).Num5(1).Num5(4).Text(),
        Body(0, 3).Num2(11).Text(),              Body(0, 4).Byte(4).Text(),
        Body(0, 5).Byte(2).Text(),               Body(4, 7).Num2(1).Str("Bert").Text(),
        Body(4, 8).Num2(1).Str("Bert").Text(),   Body(4, 0).Text(),
        Body(2, 32).Byte(1).Text(),              Body(5, 1).Str("X").Text(),
        std::string("!") + char(23 + 33) + char(15 + 33) + char(33) + char(4 + 33),
    };
    // The last argument is the seed, so a failing run can be repeated.
    FuzzDeliver(*this, samples, 20, 62);
    // The stored script refers to the local function above, so it must be dropped before the test
    // returns.
    ui.OnNextModal(nullptr);
    // The type is used as an index into the plane tables, so after any number of damaged (0,3)
    // messages it still has to lie inside them.
    const int16_t type = g_User.GetPlane();
    EXPECT_TRUE(type >= 0 && type < kPlaneTypes) << type;
    ready->Leave();
}
