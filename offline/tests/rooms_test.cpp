// Regions, hot spots, tooltips, menus and the offline rooms, without a display.
#include <gtest/gtest.h>

#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/hot_spots.h"
#include "frontend/main_airfield.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "frontend/opening.h"
#include "frontend/setup_rooms.h"
#include "frontend/shell_strings.h"
#include "frontend/sound_manager.h"
#include "platform/base/mmtime.h"
#include "testsupport/headless_ui.h"
#include "screen/fade_palette.h"
#include "testsupport/core_sandbox.h"

namespace {

// Pins the edge rule of PtInRegion: for the rectangle 10 to 20, the points on all four border
// lines count as outside, while 11,11 is inside. Hot spots that share a border therefore do not
// both claim it.
TEST(PolyRegion, PointTable) {
    CPolyRegion rect;
    rect.SetRect(10, 10, 20, 20);
    CPolyRegion tri;
    const POINT t[] = {{0, 0}, {10, 10}, {20, 0}};
    tri.SetPoints(t, 3);
    // Both rings run the same way round, so 50,50 is a hole only if crossings are counted as even
    // or odd. A rule that summed the winding direction would put it inside.
    const POINT ring[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {40, 40}, {60, 40}, {60, 60}, {40, 60}};
    // Points per ring: the first four points are the outer square, the next four the hole.
    const int32_t sizes[] = {4, 4};
    CPolyRegion donut;
    donut.SetRings(ring, sizes, 2);
    struct Case {
        const CPolyRegion* r;
        int x, y;
        bool in;
        const char* why;
    };
    const Case cases[] = {
        {&rect, 15, 15, true, "inside"},
        {&rect, 20, 15, false, "right edge is outside the bounds"},
        {&rect, 15, 20, false, "bottom edge is outside the bounds"},
        {&rect, 10, 15, false, "left edge: nudged left, outside"},
        {&rect, 15, 10, false, "top edge meets the edge at its own height"},
        {&rect, 11, 11, true, "just inside the top-left corner"},
        {&tri, 10, 5, true, "on the vertex column: nudged, still inside"},
        {&tri, 2, 5, false, "outside the slope"},
        {&donut, 10, 10, true, "in the ring"},
        {&donut, 50, 50, false, "in the hole"},
        {&donut, 120, 50, false, "outside the bounds"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.r->PtInRegion(c.x, c.y), c.in) << c.why;
    // A region that was given no points must answer false, even at the origin, instead of reading
    // a point table it lacks.
    CPolyRegion empty;
    EXPECT_FALSE(empty.PtInRegion(0, 0));
}

TEST(HotSpotTip, ScaleTruncatesAndKeepsRings) {
    HeadlessUi ui;
    // The corners are chosen so that scaling by 0.625 leaves a large fraction: 99 gives 61.875 and
    // 41 gives 25.625. Rounding would give 62 and 26, so the checks below tell it from truncation.
    const POINT ring[] = {{0, 0}, {99, 0}, {99, 99}, {0, 99}, {41, 41}, {61, 41}, {61, 61}, {41, 61}};
    const int32_t sizes[] = {4, 4};
    auto* design = new CPolyRegion;
    design->SetRings(ring, sizes, 2);
    CHotSpotTip tip;
    tip.SetDesignRegion(design);
    tip.Scale(0.625, 0.625);
    const CPolyRegion* r = tip.GetRegion();
    ASSERT_EQ(r->GetRingCount(), 2);
    EXPECT_EQ(r->GetPoint(1).x, 61);  // 61.875 truncated
    // Points are numbered through all rings, so index 4 is the first corner of the second ring.
    EXPECT_EQ(r->GetPoint(4).x, 25);  // 25.625 truncated
    EXPECT_FALSE(tip.HitTest(30, 30));  // no label attached yet: not enabled
    tip.SetTip(nullptr, "", 0);  // no label window, still hit-testable
    // The scaled ring runs from 0 to 61 with its hole starting at 25, so 10,10 lies in the solid
    // part.
    EXPECT_TRUE(tip.HitTest(10, 10));
    EXPECT_EQ(tip.GetTooltip(), nullptr);
}

// Base of the tests that need the program's folders and the user's settings. If the folders are
// not found, the ASSERT ends SetUp and gtest skips the test body, but TearDown still runs.
struct RoomsFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    void SetUp() override {
        RegisterShellStrings();
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
    }
    // Closes the guide but restores no globals. A test that sets the current room, the sound, the
    // start flags or the clock has to put them back itself.
    void TearDown() override {
        // The Guide the rooms opened goes with the window layer of the test.
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
    }
};

TEST_F(RoomsFixture, TooltipDecisionTable) {
    CView owner;
    owner.CreateWnd(nullptr, "", RECT{0, 0, 200, 200});
    // The first four fields are the settings and the Alt key; shown and timer are what must hold
    // right after Show. The two are never both true, since a pending delay means the window is
    // still hidden.
    struct Case {
        int enabled, always, delay;
        bool alt;
        bool shown, timer;
    };
    const Case cases[] = {
        {1, 0, 0, false, true, false},  // no delay: at once
        {1, 0, 2, false, false, true},  // a delay starts its timer
        {1, 1, 2, false, true, false},  // all the time: at once
        {0, 0, 1, false, false, false}, // disabled
        {0, 0, 1, true, true, false},   // disabled, but Alt held
    };
    for (const Case& c : cases) {
        g_User.SetTooltipsEnabled(c.enabled);
        g_User.SetTooltipsAlways(c.always);
        g_User.SetTooltipDelay(c.delay);
        // Set for each case, released as well as held, so that no case inherits the key from the
        // one before.
        ui::SetKeyDown(VK_MENU, c.alt);
        // A new tooltip for each case, so that a pending timer cannot carry over.
        CTooltipWnd tip(&owner, "Setup", 0);
        tip.Place(10, 10, 50, 50);
        tip.Show();
        EXPECT_EQ(tip.IsWindowVisible(), c.shown) << c.enabled << c.always << c.delay << c.alt;
        EXPECT_EQ(tip.IsDelayPending(), c.timer);
        if (c.timer) {
            // The setting is in seconds and the timer in milliseconds: a delay of 2 must start a
            // timer of 2000.
            EXPECT_EQ(ui.TimerElapse(tip, CTooltipWnd::kDelayTimer), static_cast<UINT>(c.delay * 1000));
            tip.Show();  // a second Show neither restarts nor shows
            EXPECT_FALSE(tip.IsWindowVisible());
            ui.AdvanceTime(c.delay * 1000);
            EXPECT_TRUE(tip.IsWindowVisible());
        }
    }
    ui::SetKeyDown(VK_MENU, false);
}

TEST_F(RoomsFixture, MenuItemsByState) {
    CView owner;
    owner.CreateWnd(nullptr, "", RECT{0, 0, 200, 200});
    // Turns a menu into a list of its texts, with "-" for a separator, so that a whole menu is
    // compared in one step, order included.
    auto texts = [&](const CMenu& m) {
        std::vector<std::string> t;
        for (auto& i : m.Items()) t.push_back(i.flags & MF_SEPARATOR ? "-" : i.text);
        return t;
    };
    g_User.SetTooltipsAlways(0);
    {
        // The menu is destroyed at the end of this block; the checks read the record that ui keeps
        // of the menus shown.
        CArenaMenu menu;
        menu.CreatePopupMenu();
        menu.Track(0, 100, 100, &owner);
    }
    ASSERT_EQ(ui.MenusShown().size(), 1u);
    EXPECT_EQ(texts(ui.MenusShown()[0]),
              (std::vector<std::string>{"Setup...", "Show Guide", "Help", "About Skyrend III", "Exit Skyrend III"}));
    // Tracked at y 100, the menu opens 10 higher, at 90.
    EXPECT_EQ(ui.LastMenuPoint().y, 90);
    // The second menu has all the optional parts: tooltips shown all the time add "Turn Tooltips
    // Off", an arena number other than 0 adds "Leave Arena", and an item appended before Track
    // stays on top with a separator below it.
    g_User.SetTooltipsAlways(1);
    g_System.SetArenaNumber(2);
    {
        CArenaMenu menu;
        menu.CreatePopupMenu();
        menu.AppendText(MF_STRING, 500, "Own");
        menu.Track(0, 100, 100, &owner);
    }
    g_System.SetArenaNumber(0);
    EXPECT_EQ(texts(ui.MenusShown()[1]),
              (std::vector<std::string>{"Own", "-", "Setup...", "Turn Tooltips Off", "Show Guide", "Help",
                                        "About Skyrend III", "Leave Arena", "Exit Skyrend III"}));
    // Each Track must undo its own count, or the depth would stay above 0 after the two menus.
    EXPECT_EQ(g_MenuDepth, 0);
}

// Records what the rooms ask of the sound manager.
struct RoomMusicRecorder : RoomSound {
    // Each volume in the order it was set, so a test can check both the length and the direction
    // of a ramp.
    std::vector<int> volumes;
    void SetMasterVolume(int v) override { volumes.push_back(v); }
};

// A room reduced to its music number, which is what FadeOut compares with that of g_pCurrentRoom.
struct TestRoom : COfflineRoom {
    explicit TestRoom(int music) { m_nMusicState = music; }
};

TEST_F(RoomsFixture, VolumeRampsOnlyBetweenDifferentMusic) {
    RoomMusicRecorder sound;
    SetSound(&sound);
    g_User.SetMusicVolume(19);
    TestRoom a(1), same(1), other(2);
    // While a fades out, g_pCurrentRoom stands for the room that follows. With equal music numbers
    // the volume must not be touched at all.
    g_pCurrentRoom = &same;
    a.FadeOut();
    EXPECT_TRUE(sound.volumes.empty());
    g_pCurrentRoom = &other;
    a.FadeOut();
    // From volume 19 the ramp sends 19 down to 0, which is 20 calls, and then one more that sets
    // 127.
    ASSERT_EQ(sound.volumes.size(), 21u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sound.volumes[i], 19 - i);
    EXPECT_EQ(sound.volumes[20], 127);
    sound.volumes.clear();
    other.FadeIn();
    // The way up starts at 1, not 0, so it takes 19 calls to reach the user's volume of 19.
    ASSERT_EQ(sound.volumes.size(), 19u);
    EXPECT_EQ(sound.volumes.front(), 1);
    EXPECT_EQ(sound.volumes.back(), 19);
    // The rooms and the recorder are locals, so the global pointers to them must be cleared before
    // they go.
    g_pCurrentRoom = nullptr;
    SetSound(nullptr);
}

// The full design is 1024 by 768. A player list with a width, or room number -1, narrows it to
// 820; a text window with a height lowers it to 599. The two reductions are independent, as the
// last case shows.
TEST_F(RoomsFixture, DesignSizeTable) {
    struct Case {
        int number;
        int playerList, textWindow;
        int w, h;
    };
    const Case cases[] = {{-1, 0, 0, 820, 768}, {5, 0, 0, 1024, 768}, {5, 10, 0, 820, 768}, {5, 0, 10, 1024, 599},
                          {-1, 0, 10, 820, 599}};
    for (const Case& c : cases) {
        CBaseRoom r;
        r.m_nRoomNumber = c.number;
        r.m_rcPlayerList = RECT{0, 0, c.playerList, 0};
        r.m_rcTextWindow = RECT{0, 0, 0, c.textWindow};
        EXPECT_EQ(r.DesignWidth(), c.w);
        EXPECT_EQ(r.DesignHeight(), c.h);
    }
}

// Hot spot callbacks are plain function pointers and cannot capture, so they leave the x they were
// given here. The test stores -1 first to mean "not fired".
int g_fired[3];
void FireA(int32_t, int32_t x, int32_t) { g_fired[0] = x; }
void FireB(int32_t, int32_t x, int32_t) { g_fired[1] = x; }

TEST_F(RoomsFixture, OverlappingHotSpotsFireTheFirstAndDisabledOnesNothing) {
    TestRoom room(0);
    auto* a = new CPolyRegion;
    a->SetRect(0, 0, 100, 100);
    auto* b = new CPolyRegion;
    b->SetRect(50, 50, 150, 150);
    room.AddCallbackHotSpot(a, &FireA, "A");
    room.AddCallbackHotSpot(b, &FireB, "B");
    room.m_rcScreen = RECT{0, 0, 511, 383};  // half the design size
    // Has to follow the setting of m_rcScreen, whose size it scales to. The room is not entered
    // here, so m_bActive is set by hand.
    room.ScaleHotSpots();
    room.m_bActive = 1;
    g_fired[0] = g_fired[1] = -1;
    room.OnLButtonDown(0, POINT{40, 40});  // in both scaled regions
    EXPECT_EQ(g_fired[0], 40);  // the point is passed at screen size, scaled once
    EXPECT_EQ(g_fired[1], -1);
    // The hot spots keep the order in which they were added, so index 0 is A. At 10,10 there is
    // only A, which now gives no cursor; at 40,40 the click passes on to B.
    room.HotSpots()[0]->m_bDisabled = 1;
    EXPECT_FALSE(room.OnSetCursor(POINT{10, 10}));
    room.OnLButtonDown(0, POINT{40, 40});
    EXPECT_EQ(g_fired[1], 40);
}

TEST_F(RoomsFixture, MissingPictureLeavesTheTooltipSettingAlone) {
    g_User.SetTooltipsAlways(0);
    TestRoom room(0);
    room.m_strPicture = "nothere.dib";
    room.Enter();
    EXPECT_EQ(room.PictureSource(), 0);
    EXPECT_EQ(g_User.GetTooltipsAlways(), 0);
    // The default of -5 tells a missing entry from a stored 0, so the setting must really be in
    // the profile.
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("Tooltips", "Always", -5), 0);
}

TEST_F(RoomsFixture, FirstRoomTable) {
    struct Case {
        int h2h, returning, reference;
        const char* first;
    };
    // The order of precedence: head to head wins over returning from a flight, which wins over the
    // reference flag. The cases set several flags at once to prove it; with none set, the main
    // airfield comes first.
    const Case cases[] = {{0, 0, 0, "Main Airfield"}, {1, 1, 1, "Head to Head"}, {0, 1, 1, "Briefing Room"},
                          {0, 0, 1, "Reference Manual"}};
    for (const Case& c : cases) {
        g_HeadToHead = c.h2h;
        g_ReturningFromFlight = c.returning;
        g_OpsReferenceFlag = c.reference;
        CConfigDoc doc;
        ASSERT_NE(doc.FirstRoom(), nullptr);
        EXPECT_EQ(doc.FirstRoom()->GetTitle(), c.first);
    }
    g_HeadToHead = g_ReturningFromFlight = g_OpsReferenceFlag = 0;
    g_pCurrentDoc = nullptr;
}

TEST_F(RoomsFixture, InstantActionRotation) {
    // Starting from -1, the first call gives mission 0. There are seven files, 0 to 6, so the
    // eighth call wraps round to instant0.msn.
    g_InstantActionIndex = -1;
    std::vector<std::string> flown;
    for (int i = 0; i < 8; ++i) flown.push_back(CMainAirfield::NextInstantActionFile());
    EXPECT_EQ(flown[0], "instant0.msn");
    EXPECT_EQ(flown[6], "instant6.msn");
    EXPECT_EQ(flown[7], "instant0.msn");
    // The profile holds the mission to fly next, not the last one flown: after the eighth call
    // returned number 0, it holds 1.
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("Skyrend", "InstantActionMission", -1), 1);
    g_InstantActionIndex = -1;
}

TEST_F(RoomsFixture, ControlsCheckYesNoCancel) {
    struct Case {
        int answer;
        int result;
    };
    for (const Case& c : {Case{IDYES, 0}, Case{IDNO, 1}, Case{IDCANCEL, 0}}) {
        // The answer must be set before the call, as nobody can press a button here. Only No gives
        // 1; Cancel counts like Yes.
        ui.AnswerMessageBox(c.answer);
        EXPECT_EQ(CheckControlsSetup(), c.result);
    }
}

// Draws the tick in colour 9 and returns the buffer as text, one line per pixel row from the top,
// with '#' where the colour was set.
std::string TickRows(const RECT& r, int w, int h) {
    CDIB dib;
    dib.Create(w, h, 1);
    CClipboardMark::DrawTick(&dib, r, 9);
    std::string rows;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) rows += *dib.GetPixelAddress(x, y) == 9 ? '#' : '.';
        rows += '\n';
    }
    return rows;
}

// The short stroke fills columns 4 and 5 from row 8 to row 14. The long one covers columns 18 - y
// and 19 - y in row y, so in row 3 its second pixel would be column 16, outside the buffer, and is
// cut off.
TEST(ClipboardMark, TickOnASmallBuffer) {
    // 16 x 16: t = 2, L = 4, T = 2, B = 14.
    EXPECT_EQ(TickRows(RECT{0, 0, 16, 16}, 16, 16),
              "................\n"
              "................\n"
              "................\n"
              "...............#\n"
              "..............##\n"
              ".............##.\n"
              "............##..\n"
              "...........##...\n"
              "....##....##....\n"
              "....##...##.....\n"
              "....##..##......\n"
              "....##.##.......\n"
              "....####........\n"
              "....###.........\n"
              "....##..........\n"
              "................\n");
}

TEST(ClipboardMark, AWideRowKeepsItsTick) {
    // A row much wider than high, as the clipboard's rows are: the tick still shows.
    const std::string rows = TickRows(RECT{0, 0, 64, 8}, 64, 9);
    EXPECT_NE(rows.find('#'), std::string::npos);
}

TEST_F(RoomsFixture, OpeningEndsAtOnceWithoutPicturesAndOnEsc) {
    uint32_t now = 0;
    // The clock reads the local variable now, so time moves only when the test adds to it. The
    // source must be taken out again before the test returns.
    platform::SetMillisecondSource([&] { return now; });
    CMainFrame frame;
    ASSERT_TRUE(frame.Create("Skyrend III"));
    CDocument* d = GetDocumentTemplate(kDocOpening)->OpenDocumentFile(&frame, true);
    auto* doc = dynamic_cast<COpenDoc*>(d);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetState(), COpenDoc::kFinished);  // neither picture exists
    // The document is finished as soon as it opens, but the checks on the run mode and the current
    // document come after a heartbeat, which is where the sequence hands over.
    doc->Heartbeat();
    EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
    EXPECT_EQ(g_pCurrentDoc, nullptr);
    doc->OnCloseDocument();

    // With a title picture: Esc ends the sequence at the next heartbeat.
    std::string bmp = "BM";
    // A 4 by 4 bitmap of 8 bits: 14 bytes of file header, 40 of info header, 256 palette entries
    // of 4 bytes and 16 pixels, 1094 bytes in all. What is not set below stays zero.
    bmp.resize(14 + 40 + 1024 + 16, '\0');
    // Writes a value with its low byte first, as the bitmap headers need, whatever the byte order
    // of the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bmp[at + k] = static_cast<char>(v >> (8 * k));
    };
    put32(2, static_cast<uint32_t>(bmp.size()));
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, 4);
    put32(22, 4);
    bmp[26] = 1;
    bmp[28] = 8;
    put32(46, 256);
    box.Write("game/DIBS/titldrv2.DIB", bmp);
    ASSERT_TRUE(g_System.InitDirectories());
    d = GetDocumentTemplate(kDocOpening)->OpenDocumentFile(&frame, true);
    doc = dynamic_cast<COpenDoc*>(d);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetState(), COpenDoc::kTitle);
    EXPECT_TRUE(doc->IsFadingIn());
    // 60 heartbeats of 25 ms make 1.5 s: the fade of 1 s is over and the hold of 3 s is not, so
    // Esc arrives while the title is still held.
    for (int i = 0; i < 60; ++i) {
        now += 25;
        doc->Heartbeat();
    }
    EXPECT_FALSE(doc->IsFadingIn());  // 40 steps of 25 ms: held now
    static_cast<CWnd*>(doc->GetFirstView())->SendMessage(WM_CHAR, 27, 0);
    doc->Heartbeat();
    EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
    doc->OnCloseDocument();

    // Title and credits without a video: fade in, hold 3 s, fade out, credits the same,
    // then the sequence ends for want of the video.
    box.Write("game/DIBS/credits2.DIB", bmp);
    // The Esc run left the run mode at offline. Without setting it back, the loop below would end
    // before its first heartbeat.
    g_System.SetNextDocument(kDocOpening);
    d = GetDocumentTemplate(kDocOpening)->OpenDocumentFile(&frame, true);
    doc = dynamic_cast<COpenDoc*>(d);
    ASSERT_NE(doc, nullptr);
    std::vector<uint32_t> states;
    // The limit of 2000 steps, 50 s on the test's clock, keeps a sequence that does not end from
    // hanging the test.
    for (int i = 0; i < 2000 && g_System.GetRunMode() == kDocOpening; ++i) {
        now += 25;
        doc->Heartbeat();
        // Notes a state only when it changes, so the list shows the order of the states and not
        // their length.
        if (states.empty() || states.back() != doc->GetState()) states.push_back(doc->GetState());
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{COpenDoc::kTitle, COpenDoc::kCredits, COpenDoc::kFinished}));
    EXPECT_EQ(g_System.GetRunMode(), kDocOffline);
    EXPECT_FALSE(doc->IsVideoPlaying());
    doc->OnCloseDocument();
    g_pCurrentDoc = nullptr;
    platform::SetMillisecondSource({});
}

}  // namespace

namespace {

TEST_F(RoomsFixture, OnlyRegisteredRoomNamesLeadAnywhere) {
    g_HeadToHead = g_ReturningFromFlight = g_OpsReferenceFlag = 0;
    CConfigDoc doc;
    CBaseRoom* main = doc.FirstRoom();
    ASSERT_NE(main, nullptr);
    // Entered first, so that there is a current room which the unknown name must leave in place.
    main->Enter();
    doc.GoToRoom("nowhere");
    EXPECT_EQ(g_pCurrentRoom, main);
    g_pCurrentDoc = nullptr;
}

}  // namespace
