// The officers clubs and the headquarters driven headless: their room numbers and moves, what
// entering a club reports to the host, the disconnection log's upload, the arena settings
// text, the commanding officer's orders, the kill board requests and replies, and the
// squadron downloads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/system.h"
#include "online/arena_logon.h"
#include "online/headquarters.h"
#include "online/officers_club.h"
#include "online/online_dialogs.h"
#include "online/tests/online_fixture.h"
#include "platform/base/files.h"

using namespace onlinetest;

namespace {

// Tests drive a room without a window or a live host: they deliver host messages or call the
// room's handlers, then read what the room sent, its message boxes and menus, its dialog or the
// files it left. Each test builds one fresh room, an officers club or a headquarters, so a test
// starts with no club number accepted and no download running. Rooms also read and write process
// globals such as the scenario state and the theater failure flag. Setup and teardown therefore
// reset these around each test, and a test that needs other values sets them before entering the
// room.
template <class Room>
struct RoomFixture : OnlineFixture {
    // A typed view of the object that room owns, so tests can call members the base class lacks.
    // It must not be deleted, and it is valid only as long as room holds that object.
    Room* rooms = nullptr;
    // The base setup comes first because the rest builds on its state. The registry is emptied
    // before the room is constructed, and the country starts at 1 so that tests which don't care
    // about it still have a valid one.
    void SetUp() override {
        OnlineFixture::SetUp();
        g_RoomRegistry.clear();
        room = std::make_unique<Room>();
        rooms = static_cast<Room*>(room.get());
        g_pOnlineRoom = room.get();
        g_TheaterLoadFailed = 0;
        g_User.SetCountry(1);
    }
    // The globals outlive a test. The hot spot tests end in scenario state 2, for instance, and
    // without this reset the next test would enter its room in the middle of a scenario.
    void TearDown() override {
        g_TheaterLoadFailed = 0;
        g_scenarioState = g_scenarioStep = 0;
        g_ArenaSettingsText.clear();
        OnlineFixture::TearDown();
        g_RoomRegistry.clear();
    }
    // Reduces the sent messages to their leading pairs of ids, in the order they were sent, so a
    // test can compare the whole sequence and notice an extra or misplaced message.
    std::vector<std::pair<int, int>> SentIds() {
        std::vector<std::pair<int, int>> ids;
        for (const std::string& b : SentBodies()) ids.push_back(SentId(b));
        return ids;
    }
};
using ClubFixture = RoomFixture<COfficersClub>;
using HqFixture = RoomFixture<CHeadquarters>;

// Club numbers run from 1 to 10, and both ends are tried with their neighbours outside. A move
// request is message (3,2) with the club as a three-character number after the two id characters,
// which is why reading starts at position 2.
TEST_F(ClubFixture, ClubNumbersAndTheClubAskedFor) {
    for (const auto& [number, accepted] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {10, true}, {11, false}})
        EXPECT_EQ(rooms->AcceptRoomNumber(number), accepted) << number;
    // The club last accepted is the one "oclast" asks for.
    ASSERT_TRUE(rooms->AcceptRoomNumber(4));
    // Asking for club 7 is only a request and must not change the club remembered. The second
    // request therefore still carries 4, the number accepted above, and not 7.
    rooms->MoveHere("oc7");
    rooms->MoveHere("oclast");
    const auto bodies = SentBodies();
    ASSERT_EQ(bodies.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        CHostMessage m;
        m.FromText(bodies[i]);
        m.SetPosition(2);
        EXPECT_EQ(SentId(bodies[i]), std::make_pair(3, 2));
        EXPECT_EQ(m.GetNumber(3), i == 0 ? 7 : 4);
    }
    EndMoveWait();
}

// A fresh club calls itself number 1 before any number is accepted. Entering sends the language as
// (0,9) and the voice setting as (1,6). With the theater flag set, (9,3) follows, the same request
// that the return to the arena sends.
TEST_F(ClubFixture, EnteringReportsLanguageAndVoiceAndAFailedTheaterSendsThePlayerBack) {
    g_TheaterLoadFailed = 1;
    g_User.SetSpeechMode(1);
    rooms->Enter();
    EXPECT_EQ(rooms->GetTitle(), "Officers Club #1");
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{0, 9}, {1, 6}, {9, 3}}));
    // Entering uses the flag up. If it stayed set, every later entry would send the player back
    // again, which the second half of this test rules out.
    EXPECT_EQ(g_TheaterLoadFailed, 0);
    const auto bodies = SentBodies();
    // A byte travels as a character 33 above its value, so taking 33 from the character after the
    // two ids gives the number back.
    EXPECT_EQ(bodies[0][2] - 33, 0);  // English
    EXPECT_EQ(bodies[1][2] - 33, 1);  // voice on
    // Once back, the next entry stays.
    link->sent.clear();
    g_User.SetSpeechMode(0);
    rooms->Leave();
    rooms->Enter();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{0, 9}, {1, 6}}));
    EXPECT_EQ(SentBodies()[1][2] - 33, 0);
    rooms->Leave();
}

// An identifier of 0 gets code 0, the same as 0x409, so a language that isn't known still yields a
// code the club can send.
TEST(ClubLanguage, CodesOfTheLanguages) {
    for (const auto& [id, code] : std::vector<std::pair<int, int>>{{0x407, 4}, {0x40A, 2}, {0x40C, 3}, {0x409, 0}, {0, 0}})
        EXPECT_EQ(ClubLanguageCode(id), code) << id;
}

// Each line goes out as its own (9,12) message and the return value is the number of lines. Text
// after the last line break counts as a line even when empty: two ended lines give three messages,
// an empty file gives one, and a missing file gives none. Trailing spaces are dropped, as in the
// second line of the third case.
TEST_F(ClubFixture, TheDisconnectionLogGoesLineByLineAndIsDeleted) {
    const struct {
        const char* name;
        const char* text;  // null: no file
        std::vector<std::string> lines;
    } cases[] = {
        {"missing", nullptr, {}},
        {"empty", "", {""}},
        {"last line ends", "0Disconnected on 1/2/97\r\nLost connect 3  \r\n", {"0Disconnected on 1/2/97", "Lost connect 3", ""}},
        {"last line open", "Normal Shutdown", {"Normal Shutdown"}},
    };
    for (const auto& c : cases) {
        link->sent.clear();
        // Binary mode keeps the line breaks exactly as written in the table. The temporary stream
        // closes at the end of the statement, so the text is on disk before the upload opens the
        // file.
        if (c.text) std::ofstream(COfficersClub::kDisconnectionLog, std::ios::binary) << c.text;
        EXPECT_EQ(UploadDisconnectionLog(COfficersClub::kDisconnectionLog), static_cast<int32_t>(c.lines.size())) << c.name;
        std::vector<std::string> got;
        for (const std::string& body : SentBodies()) {
            ASSERT_EQ(SentId(body), std::make_pair(9, 12)) << c.name;
            CHostMessage m;
            m.FromText(body);
            m.SetPosition(2);
            got.push_back(m.GetLongString());
        }
        EXPECT_EQ(got, c.lines) << c.name;
        EXPECT_FALSE(std::filesystem::exists(COfficersClub::kDisconnectionLog)) << c.name;
    }
}

// The byte that leads each (9,17) message tells whether more follows: 0 adds its text to the
// gathered lines, 1 ends them. The text of the ending message is dropped, the dialog takes over
// what was gathered, and the global is emptied for the next request.
TEST_F(ClubFixture, ArenaSettingsLinesGatherUntilTheLastAndShowInTheDialog) {
    Deliver(Body(9, 16));
    Deliver(Body(9, 17).Byte(0).Str("Arena: Channel"));
    Deliver(Body(9, 17).Byte(0).Str("Pilots: 2 of 64"));
    EXPECT_EQ(g_ArenaSettingsText, "Arena: Channel\r\nPilots: 2 of 64");
    Deliver(Body(9, 17).Byte(1).Str("not shown"));
    ASSERT_NE(rooms->ArenaSettingsDialog(), nullptr);
    EXPECT_TRUE(rooms->ArenaSettingsDialog()->IsWindow());
    EXPECT_EQ(rooms->ArenaSettingsDialog()->GetDlgItemText(CArenaSettingsDlg::kText), "Arena: Channel\r\nPilots: 2 of 64");
    EXPECT_TRUE(g_ArenaSettingsText.empty());
    // (9,16) starts the text again; a text past the dialog's limit keeps no more.
    Deliver(Body(9, 17).Byte(0).Str("old"));
    Deliver(Body(9, 16));
    EXPECT_TRUE(g_ArenaSettingsText.empty());
    // Unlimited, these lines would gather to 81,998 characters: 1000 times 80 plus 999 breaks of
    // two. The bound allows one line and its break, 82 characters, past the limit, so the length
    // may be checked before a line is added and not after.
    for (int i = 0; i < 1000; ++i) Deliver(Body(9, 17).Byte(0).Str(std::string(80, 'x')));
    EXPECT_LE(g_ArenaSettingsText.size(), CArenaSettingsDlg::kMaxText + 82);
    // Lines are still gathered and the dialog still exists at this point, so leaving has to
    // discard both.
    rooms->Leave();
    EXPECT_EQ(rooms->ArenaSettingsDialog(), nullptr);
    EXPECT_TRUE(g_ArenaSettingsText.empty());
}

TEST(ScenarioSides, TheaterCodeAndSideNameTheForces) {
    RegisterOnlineRoomStrings();
    const struct {
        int16_t a, b;
        const char* side;
    } cases[] = {
        {0, 0, "Allied Forces, European Theater of Operations"}, {0, 1, "Axis Forces, European Theater of Operations"},
        {1, 0, "Axis Forces, European Theater of Operations"},   {1, 1, "Allied Forces, European Theater of Operations"},
        {2, 0, "Allied Forces, Pacific Theater of Operations"},  {3, 1, "Allied Forces, Pacific Theater of Operations"},
        {3, 0, "Axis Forces, Pacific Theater of Operations"},    {4, 0, "Allied Forces, The Great War"},
        {5, 0, "Central Powers, The Great War"},                 {6, 0, "United Nations Forces"},
        {7, 0, "North Korean Forces"},                           {8, 0, "??"},
        {-1, 0, "??"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScenarioSideText(c.a, c.b), c.side) << c.a << "," << c.b;
}

// The theater byte and the side byte are not adjacent: the officer's name lies between them and
// the group comes last. Theater 3 with side 1 gives the Allied Forces in the Pacific, as in the
// table of sides.
TEST_F(ClubFixture, OrdersOfTheCommandingOfficerNameTheSideAndTheGroup) {
    Deliver(Body(16, 11).Byte(3).Str("CO1").Byte(1).Str("Red"));
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text,
              "Orders from your CO, CO1: Report to Allied Forces, Pacific Theater of Operations group Red immediately!");
}

// The country menu leaves out the player's own country, so country 2 is offered only A and C.
// Commands are then sent by id without picking from the menu, which checks the handling of the ids
// apart from the building of the menus.
TEST_F(ClubFixture, ClubMenusAndTheirCommands) {
    g_User.SetCountry(2);
    rooms->OnChangeCountry(POINT{10, 10});
    ASSERT_FALSE(ui.MenusShown().empty());
    std::vector<std::string> items;
    for (const auto& item : ui.MenusShown().back().Items()) items.push_back(item.text);
    EXPECT_EQ(items, (std::vector<std::string>{"Join Country A", "Join Country C", "Cancel"}));
    rooms->OnOtherClubs(POINT{10, 10});
    EXPECT_EQ(ui.MenusShown().back().GetMenuItemCount(), 9);
    EXPECT_EQ(ui.MenusShown().back().Items()[6].text, "Officer's Club #7");
    EXPECT_EQ(ui.MenusShown().back().Items()[6].id, 67u);
    // Join Country C, the roster, the arena settings and the return to the arena.
    EXPECT_TRUE(rooms->OnCmdMsg(74));
    EXPECT_TRUE(rooms->OnCmdMsg(90));
    rooms->OnArenaSettings();
    rooms->OnReturnToArena();
    EXPECT_EQ(SentIds(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 6}, {9, 15}, {9, 3}}));
    // The value sent is the country to join, 3 for Country C, and not the menu's command id 74.
    EXPECT_EQ(SentBodies()[0][2] - 33, 3);
    EXPECT_TRUE(room->IsRosterRequested());
}

// Entering can itself advance the scenario: state 2 at step 2 becomes step 5, and the spots are
// those of the new step. Step 3 stays as it is.
TEST_F(ClubFixture, HotSpotsFollowTheScenarioState) {
    const struct {
        int32_t state, step, stepAfter;
        size_t spots;
    } cases[] = {{0, 0, 0, 8}, {2, 2, 5, 5}, {2, 3, 3, 3}};
    // Choose an Airfield leads to the situation map: without one the spot is not there.
    const bool map = CBaseRoom::FindRoom("sitmap") != nullptr;
    for (const auto& c : cases) {
        g_scenarioState = c.state;
        g_scenarioStep = c.step;
        rooms->Enter();
        // Without a situation map the first case expects 7 spots and the second 4. The third keeps
        // its 3, since the airfield spot isn't offered at that step.
        const size_t airfield = !map && (c.state == 0 || c.stepAfter == 5) ? 1 : 0;
        EXPECT_EQ(rooms->HotSpots().size(), c.spots - airfield) << c.state << "," << c.step;
        EXPECT_EQ(g_scenarioStep, c.stepAfter);
        rooms->Leave();
    }
}

// Headquarters numbers run from 100 to 103. The number asked for is 100 plus the player's country,
// so country 3 asks for 103, while titles and picture names use the country's letter.
TEST_F(HqFixture, CountryRoomsTitleAndPicture) {
    for (const auto& [number, accepted] : std::vector<std::pair<int, bool>>{{99, false}, {100, true}, {103, true}, {104, false}})
        EXPECT_EQ(rooms->AcceptRoomNumber(number), accepted) << number;
    g_User.SetCountry(3);
    rooms->MoveHere("hq");
    ASSERT_EQ(SentBodies().size(), 1u);
    CHostMessage m;
    m.FromText(SentBodies()[0]);
    m.SetPosition(2);
    EXPECT_EQ(m.GetNumber(3), 103);
    EndMoveWait();
    EXPECT_EQ(HeadquartersTitle(2), "Country B HQ");
    EXPECT_EQ(HeadquartersPicture(1), "hq_alndx.dib");
    EXPECT_EQ(HeadquartersPicture(2), "hq_blndx.dib");
    EXPECT_EQ(HeadquartersPicture(3), "hq_clndx.dib");
}

// A kill board window that counts what the headquarters does with it.
struct CountingBoard : IKillBoardWindow {
    // Points to a counter in the test, not in the board, so the number of boards made can be read
    // before there is a board and after it is destroyed.
    int* made;
    int replies = 0, empties = 0, shows = 0;
    bool exists = true;
    explicit CountingBoard(int* m) : made(m) { ++*made; }
    bool Exists() const override { return exists; }
    void EmptyRows() override { ++empties; }
    void Show() override { ++shows; }
    void OnKillBoardReply(CHostMessage) override { ++replies; }
    void Destroy() override { exists = false; }
};

// Only a reply that was asked for may open a board, and that reply uses the request up. Once a
// board is open, every (2,x) reply tried here reaches it, asked for or not.
TEST_F(HqFixture, KillBoardRepliesOpenTheBoardOnlyWhenAskedFor) {
    int made = 0;
    CountingBoard* board = nullptr;
    // The headquarters owns the board it gets from the factory. The raw pointer is kept only to
    // read the counters, and must not be used once the room has been left.
    SetKillBoardFactory([&] {
        auto b = std::make_unique<CountingBoard>(&made);
        board = b.get();
        return b;
    });
    rooms->Enter();
    Deliver(Body(2, 5).Num2(0));  // not asked for: no window
    EXPECT_EQ(made, 0);
    // The board last shown is asked for first.
    g_System.GetProfile().WriteProfileInt("Settings", "KillBoardType", 19);
    EXPECT_TRUE(rooms->OnCmdMsg(CHeadquarters::kCmdKillBoard));
    EXPECT_EQ(SentIds().back(), std::make_pair(2, 19));
    EXPECT_TRUE(rooms->KillBoardAsked());
    Deliver(Body(2, 19).Num2(0));
    ASSERT_EQ(made, 1);
    EXPECT_EQ(board->replies, 1);
    EXPECT_FALSE(rooms->KillBoardAsked());
    // A reply nobody asked for still reaches the open board; one asked for by a typed
    // "/ra..." line empties and shows it first.
    Deliver(Body(2, 20).Num2(0));
    // The board's rows survive a reply that nobody asked for. Emptying here would wipe what the
    // player is looking at.
    EXPECT_EQ(board->empties, 0);
    rooms->ParseChatLine("/rank");
    EXPECT_TRUE(rooms->KillBoardAsked());
    Deliver(Body(2, 21).Num2(0));
    EXPECT_EQ(board->replies, 3);
    // One in total means that the reply which created the board neither emptied nor showed it;
    // only the later request on the existing board did.
    EXPECT_EQ(board->empties, 1);
    EXPECT_EQ(board->shows, 1);
    EXPECT_EQ(made, 1);
    rooms->Leave();
    EXPECT_EQ(rooms->KillBoard(), nullptr);
    // The factory captures this test's locals by reference. Left in place, it would write through
    // dead references if a later test opened a board.
    SetKillBoardFactory(nullptr);
}

// The expected counts without a situation map are 6, 2 and 3. At step 1 of state 2 neither map
// spot is offered, so nothing is taken off there. The sent list is cleared for each case so that
// the first message seen belongs to this entry.
TEST_F(HqFixture, HotSpotsFollowTheScenarioState) {
    const struct {
        int32_t state, step;
        size_t spots;
    } cases[] = {{0, 0, 8}, {2, 1, 2}, {2, 3, 5}};
    const bool map = CBaseRoom::FindRoom("sitmap") != nullptr;
    for (const auto& c : cases) {
        g_scenarioState = c.state;
        g_scenarioStep = c.step;
        link->sent.clear();
        rooms->Enter();
        // The two spots of the situation map only while there is one.
        const size_t maps = !map && !(c.state == 2 && c.step == 1) ? 2 : 0;
        EXPECT_EQ(rooms->HotSpots().size(), c.spots - maps) << c.state << "," << c.step;
        // A committed scenario at step 1 asks for its groups.
        EXPECT_EQ(!SentIds().empty() && SentIds()[0] == std::make_pair(16, 2), c.state == 2 && c.step == 1);
        rooms->Leave();
    }
}

// A download opens with (7,16), whose first byte is the kind, 0 for orders, followed by the name.
// In the (7,17) messages after it the second byte is 0 with a line of text and 1 at the end. Each
// line goes to the file and to the room's text, and the name gets the ending .txt.
TEST_F(HqFixture, OrdersDownloadToThePlainNameAndShowAsTheyCome) {
    // The file's content doesn't matter; writing it makes the folder exist before it is set as the
    // temporary directory.
    box.Write("game/TEMP/keep.txt", "");
    g_System.SetDir(kDirTemp, box.Doc("game\\TEMP"));
    const std::string temp = g_System.GetDir(kDirTemp);
    Deliver(Body(7, 16).Byte(0).Str("orders"));
    ASSERT_TRUE(rooms->Downloading());
    CHostMessage line;
    line.Begin(1).PutByte(7 + 38).PutByte(17).PutByte(0).PutByte(0).PutLongString("Patrol the Channel at dawn.");
    room->OnHostMessage([&] {
        CHostMessage m;
        m.FromText(line.Finish());
        return m;
    }());
    Deliver(Body(7, 17).Byte(0).Byte(1));
    EXPECT_FALSE(rooms->Downloading());
    EXPECT_NE(RoomText().find("Patrol the Channel at dawn.\r\n"), std::string::npos);
    std::ifstream in(platform::ToHostPath(temp + "\\orders.txt"));
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "Patrol the Channel at dawn.");
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_NE(ui.MessageBoxes().back().text.find("Your orders have been saved to"), std::string::npos);
}

// The name comes from the host and becomes part of a path. Parent steps with either slash, a drive
// prefix, a subfolder and an empty name are each refused at the opening message, before a download
// starts.
TEST_F(HqFixture, ADownloadNameThatLeavesTheTemporaryFolderIsRefused) {
    box.Write("game/TEMP/keep.txt", "");
    g_System.SetDir(kDirTemp, box.Doc("game\\TEMP"));
    const std::string temp = g_System.GetDir(kDirTemp);
    for (const char* name : {"..\\..\\evil", "../evil", "C:evil", "", "sub\\x"}) {
        Deliver(Body(7, 16).Byte(0).Str(name));
        EXPECT_FALSE(rooms->Downloading()) << name;
    }
    // This is where "../evil" would land, one folder above the temporary one, with the ending that
    // orders get.
    EXPECT_FALSE(std::filesystem::exists(platform::ToHostPath(temp + "\\..\\evil.txt")));
}

// Kind 1 is a briefing, saved under the name the host gave with the ending .msn, so "sweep"
// becomes sweep.msn. The shared online.msn must keep its content throughout.
TEST_F(HqFixture, ABriefingDownloadIsWrittenToItsOwnFileNotTheSharedMissionFile) {
    box.Write("game/TEMP/keep.txt", "");
    g_System.SetDir(kDirTemp, box.Doc("game\\TEMP"));
    const std::string temp = g_System.GetDir(kDirTemp);
    // A mission another transfer left in the temporary folder stays as it was.
    const std::string shared = platform::ToHostPath(temp + "\\online.msn");
    std::ofstream(shared) << "another transfer";
    Deliver(Body(7, 16).Byte(1).Str("sweep"));
    ASSERT_TRUE(rooms->Downloading());
    EXPECT_EQ(rooms->DownloadPath(), temp + "\\sweep.msn");
    // The end arrives without any line before it, so the mission is empty and loading it fails,
    // which leads to the message checked below.
    Deliver(Body(7, 17).Byte(0).Byte(1));
    std::ifstream in(shared);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "another transfer");
    // The empty download is no mission: told, and its own file is gone.
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_NE(ui.MessageBoxes().back().text.find("The mission file could not be loaded from disk."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(platform::ToHostPath(temp + "\\sqdnload.msn")));
}

}  // namespace
