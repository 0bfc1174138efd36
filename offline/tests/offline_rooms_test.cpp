// The operations room, the theater room, the mission and campaign lists with their caches,
// the orders window's pages and the campaign start, without a display.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/status_window.h"
#include "offline/campaign_select.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/notice_dialogs.h"
#include "frontend/offline_front.h"
#include "offline/offline_strings.h"
#include "offline/ops_room.h"
#include "offline/orders_window.h"
#include "frontend/shell_strings.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own sandboxed program folder and headless windows. A test writes real
// mission and campaign files with the helpers below, lets the caches, list models or rooms read
// them, and checks the globals those fill, such as g_TheaterIndex, g_MissionCacheNames and
// g_pCampaign. Those globals outlive a test, so SetUp and TearDown both put them back.
struct OfflineRoomsFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    std::string missions;  // host path of the missions folder

    void SetUp() override {
        RegisterShellStrings();
        missions = box.ProgramHost() + "/MISSIONS";
        fs::create_directories(missions);
        ASSERT_TRUE(g_System.InitDirectories());
        g_User.LoadSettings();
        // The caches are scanned once and then just counted until they are reset, so without this
        // call a test would see the list of the test before it.
        ResetListCaches();
        g_TheaterIndex = 0;
        g_ErrorReporter.OpenLog(CErrorReporter::kShowDialogs);
    }
    // gtest calls this before it destroys the fixture, so box and ui still exist while windows,
    // campaign and mission are given up.
    void TearDown() override {
        if (g_GuideDlg.IsWindow()) g_GuideDlg.DestroyWindow();
        FreeOfflineCampaign();
        ReleaseOfflineMission();
        ResetListCaches();
        g_TheaterIndex = -1;
        // The tests keep their CConfigDoc as a local of the test body, which is gone by now, so
        // the pointer must not be carried into the next test.
        g_pCurrentDoc = nullptr;
    }

    // A mission file written by the mission writer.
    void Mission(const std::string& name, const std::string& title, int theater, bool online = false,
                 const std::string& dir = "") const {
        CMission m;
        m.SetTitle(title);
        m.SetShortDescription("About " + title);
        m.SetLongDescription("The long story of " + title + ".\n");
        m.SetPointOfView(theater);
        m.SetOnlineBriefing(online);
        // An empty dir writes into the missions folder itself. A campaign's missions need dir set
        // to the campaign's file name without ".cmp", or the campaign scan will not find them.
        const std::string folder = dir.empty() ? missions : missions + "/" + dir;
        fs::create_directories(folder);
        // A failing ASSERT in a helper returns from the helper alone; the test that called it
        // still runs on.
        ASSERT_EQ(m.Save(folder + "/" + name, 0), kMissionOk) << name;
    }
    // A campaign whose three start branches fly `first` from its folder; saved states with
    // their names, each at a branch `depth` links below the start.
    void Campaign(const std::string& name, const std::string& title, const std::string& first,
                  const std::vector<std::pair<std::string, int>>& saved = {}) const {
        CCampaign c;
        c.SetTitle(title);
        c.SetDescription("The " + title + " campaign");
        for (uint16_t b = 1; b <= 3; ++b) c.SetBranchMissionFile(b, first);
        for (const auto& [stateName, depth] : saved) {
            // Every saved state grows its own chain from branch 1. Depth 0 leaves the state on
            // branch 1, its first mission; depth 2 adds two links of outcome 2 and leaves the
            // state on the last new branch, its third mission.
            uint16_t b = 1;
            for (int k = 0; k < depth; ++k) {
                const uint16_t next = c.AddLink(b, 2, 0);
                // Each new branch needs a mission file as well, since the list shows a state by
                // the mission of its current branch.
                c.SetBranchMissionFile(next, first);
                b = next;
            }
            const uint16_t id = c.AddSavedState(false);
            c.SetSavedStateName(id, stateName);
            c.SetCurrentBranch(id, b);
        }
        ASSERT_EQ(c.Save(missions + "/" + name), 0) << name;
    }
    // The name as the program knows it, with a backslash. The helpers that touch the disk use the
    // host path in missions instead, so the two must not be mixed.
    std::string Doc(const std::string& name) const { return g_System.GetDir(kDirMissions) + "\\" + name; }
    std::string Cache(const char* name = "msn.cac") const {
        // Binary mode keeps the line ends exactly as the program wrote them, which matters because
        // the tests count '\n' and compare whole caches. A missing file gives an empty string.
        std::ifstream in(missions + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(missions + "/" + name, std::ios::binary) << bytes;
    }
    void Touch(const std::string& name, int seconds) const {
        const fs::path p = missions + "/" + name;
        // The shift is relative to the time the file has now, so a negative number makes it older.
        // This changes the time without waiting for the clock or altering the contents.
        fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(seconds));
    }
    // The file time the directory scan gives.
    uint64_t FileTime(const std::string& name) const {
        WIN32_FIND_DATA fd;
        const int h = FindFirstFile(Doc(name), &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << name;
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        return fd.ftLastWriteTime;
    }
};

// ---- The caches ----

TEST_F(OfflineRoomsFixture, MissionCacheTable) {
    // One file for each way a scan can go: listed in theater 0, listed in theater 2, an online
    // briefing, and a file that cannot be read. UpdateMissionCache returns how many of them belong
    // to g_TheaterIndex, so theater 0 gives 1.
    Mission("a.msn", "Alpha", 0);
    Mission("b.msn", "Bravo", 2);
    Mission("online.msn", "Online", 0, true);
    Put("broken.msn", "not a mission\r\n");

    // A missing cache: every file read once, the readable ones written two lines each,
    // behind a status window.
    g_TheaterIndex = 0;
    const int32_t statusWindows = StatusWindows().opened;
    EXPECT_EQ(UpdateMissionCache(), 1);
    EXPECT_EQ(StatusWindows().opened, statusWindows + 1);
    EXPECT_EQ(StatusWindows().lastText, "Looking for Missions...");
    EXPECT_FALSE(StatusWindows().open);
    EXPECT_EQ(g_ListCacheFilesRead, 4);
    const std::string first = Cache();
    // Three readable missions at two lines each make six; the broken file adds none.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 6);
    EXPECT_NE(first.find("online.msn\n-1 "), std::string::npos) << "an online briefing is theater -1";
    EXPECT_EQ(first.find("broken.msn"), std::string::npos);
    // Later calls only count, whatever changed meanwhile, and show no status window.
    Mission("c.msn", "Charlie", 0);
    EXPECT_EQ(UpdateMissionCache(), 1);
    EXPECT_EQ(StatusWindows().opened, statusWindows + 1);
    // The count follows the theater even without a new scan: b.msn is the one mission of theater
    // 2.
    g_TheaterIndex = 2;
    EXPECT_EQ(UpdateMissionCache(), 1);
    // The extra mission has to go before the next scan, which is meant to find the folder just as
    // the first one did.
    fs::remove(missions + "/c.msn");

    // The next run with nothing changed opens no mission and writes the same cache.
    ResetListCaches();
    g_TheaterIndex = 0;
    EXPECT_EQ(UpdateMissionCache(), 1);
    EXPECT_EQ(g_ListCacheFilesRead, 1) << "only the unreadable file is tried again";
    EXPECT_EQ(Cache(), first);

    // The cases run in order on one folder, each starting from the files and cache the one before
    // it left. Because broken.msn never gets a record, it adds one read to every case: 2 reads
    // means that a.msn was opened too, 1 that it was not.
    struct Case {
        const char* what;
        std::function<void()> change;
        int reads;
        int theater0;
    };
    const Case cases[] = {
        {"a touched file is read again", [&] { Touch("a.msn", 7); }, 2, 1},
        {"a record with theater 3 and the file's exact time lists it unread",
         [&] {
             const uint64_t t = FileTime("a.msn");
             // The record claims theater 3 while the file itself says 0. A count of 0 for theater
             // 0 therefore proves that the record was believed and the file left unopened.
             Put("msn.cac", FormatListCacheRecord("a.msn", 3, t) +
                                                     FormatListCacheRecord("b.msn", 2, FileTime("b.msn")) +
                                                     FormatListCacheRecord("online.msn", -1, FileTime("online.msn")));
         },
         1, 0},
        {"a name differing in case does not match",
         [&] {
             // Time and theater are the same as in the case before, so the capitals alone make the
             // record fail. The file is read again and its real theater 0 returns, giving a count
             // of 1.
             Put("msn.cac", FormatListCacheRecord("A.MSN", 3, FileTime("a.msn")) +
                                                     FormatListCacheRecord("b.msn", 2, FileTime("b.msn")) +
                                                     FormatListCacheRecord("online.msn", -1, FileTime("online.msn")));
         },
         2, 1},
        {"a bad second line never matches",
         [&] {
             Put("msn.cac", "a.msn\n3 zz\n" + FormatListCacheRecord("b.msn", 2, FileTime("b.msn")) +
                                                     FormatListCacheRecord("online.msn", -1, FileTime("online.msn")));
         },
         2, 1},
        {"a deleted file leaves the list and the cache", [&] { fs::remove(missions + "/a.msn"); }, 1, 0},
    };
    for (const Case& c : cases) {
        c.change();
        ResetListCaches();
        g_TheaterIndex = 0;
        EXPECT_EQ(UpdateMissionCache(), c.theater0) << c.what;
        EXPECT_EQ(g_ListCacheFilesRead, c.reads) << c.what;
        // The two vectors run side by side, name i belonging to theater i, so they must stay
        // equally long after every kind of change.
        EXPECT_EQ(g_MissionCacheNames.size(), g_MissionCacheTheaters.size());
    }
    EXPECT_EQ(Cache().find("a.msn"), std::string::npos);
    EXPECT_EQ(std::count(g_MissionCacheNames.begin(), g_MissionCacheNames.end(), "a.msn"), 0);
}

TEST_F(OfflineRoomsFixture, CampaignCacheFolderAndBranchNames) {
    // The folder is the file name up to its last '.', everywhere.
    Mission("m1.msn", "Opening", 1, false, "war.1944");
    Campaign("war.1944.cmp", "Forty-four", "m1.msn");
    // A campaign whose first mission is missing from its folder is neither listed nor cached.
    Campaign("empty.cmp", "Empty", "m1.msn");
    // A mission name that leaves the folder is refused, even where a file lies.
    Mission("outside.msn", "Outside", 1);
    Campaign("escape.cmp", "Escape", "..\\outside.msn");
    // With this folder in place, "..\outside.msn" would lead from it to a mission that exists. The
    // campaign is left out because of the name, not because a file is missing.
    fs::create_directories(missions + "/escape");
    Campaign("slash.cmp", "Slash", "../outside.msn");
    g_TheaterIndex = 1;
    EXPECT_EQ(UpdateCampaignCache(), 1);
    ASSERT_EQ(g_CampaignCacheNames, std::vector<std::string>{"war.1944.cmp"});
    EXPECT_EQ(Cache("cmp.cac").find("empty.cmp"), std::string::npos);
    EXPECT_EQ(CampaignMissionDir("C:\\games\\sky.v2\\MISSIONS\\war.1944.cmp"), "C:\\games\\sky.v2\\MISSIONS\\war.1944");
    // The dot looked for is in the file name, not in the path: "war" has none, so the path stays
    // whole although "sky.v2" contains one.
    EXPECT_EQ(CampaignMissionDir("C:\\games\\sky.v2\\MISSIONS\\war"), "C:\\games\\sky.v2\\MISSIONS\\war");
    // Separators, a drive colon and an empty name are refused, and so is ".." anywhere in the
    // name, even in "x..msn", which names no parent folder.
    for (const char* bad : {"", "..\\x.msn", "a/b.msn", "a\\b.msn", "C:x.msn", "..", "x..msn"})
        EXPECT_FALSE(IsPlainMissionName(bad)) << bad;
    EXPECT_TRUE(IsPlainMissionName("m1.msn"));
}

// A cache written by the program and read back equals what the folder holds: random sets
// of files, random touches and rewrites, over several runs.
TEST_F(OfflineRoomsFixture, CacheEqualsTheFolderProperty) {
    // The fixed seed makes a failing round repeat exactly. Each round edits the folder and the
    // truth map together, scans afresh, and then compares the cache file, the returned count and
    // the vectors in memory with that map.
    std::mt19937 rng(4401);
    std::map<std::string, int> truth;  // readable missions and their theaters
    for (int round = 0; round < 12; ++round) {
        const int edits = 1 + static_cast<int>(rng() % 5);
        for (int e = 0; e < edits; ++e) {
            // With only nine possible names, later edits often hit files that earlier rounds
            // cached, which is where an outdated record would show.
            const std::string name = "m" + std::to_string(rng() % 9) + ".msn";
            switch (rng() % 4) {
                case 0:
                case 1: {  // write or rewrite with a new theater, then move its time
                    const int theater = static_cast<int>(rng() % 8);
                    Mission(name, "T" + std::to_string(rng() % 100), theater);
                    // The shift runs from -500 to 499 seconds, so a rewritten file may look older
                    // than its record. A scan that reread only newer files would keep the old
                    // theater and fail here.
                    Touch(name, static_cast<int>(rng() % 1000) - 500);
                    truth[name] = theater;
                    break;
                }
                case 2:  // touch only
                    // Reading or setting the time of a missing file throws, so only files known to
                    // exist are touched. The removal below needs no such check, as removing a
                    // missing file does nothing.
                    if (truth.count(name)) Touch(name, 1 + static_cast<int>(rng() % 100));
                    break;
                default:
                    fs::remove(missions + "/" + name);
                    truth.erase(name);
                    break;
            }
        }
        ResetListCaches();
        g_TheaterIndex = static_cast<int32_t>(rng() % 8);
        const int32_t count = UpdateMissionCache();
        const auto records = ParseListCache(Cache());
        ASSERT_EQ(records.size(), truth.size()) << "round " << round;
        int32_t want = 0;
        for (const auto& [name, theater] : truth) {
            auto it = records.find(name);
            ASSERT_NE(it, records.end()) << name;
            ASSERT_TRUE(it->second.valid);
            EXPECT_EQ(it->second.theater, theater) << name << " round " << round;
            const uint64_t t = FileTime(name);
            // A record keeps the 64-bit file time as two 32-bit halves, and both must match the
            // time the directory scan reports.
            EXPECT_EQ(it->second.timeHigh, static_cast<uint32_t>(t >> 32));
            EXPECT_EQ(it->second.timeLow, static_cast<uint32_t>(t));
            want += theater == g_TheaterIndex;
        }
        EXPECT_EQ(count, want);
        for (size_t i = 0; i < g_MissionCacheNames.size(); ++i)
            EXPECT_EQ(g_MissionCacheTheaters[i], truth[g_MissionCacheNames[i]]);
    }
}

// ---- The mission list ----

TEST_F(OfflineRoomsFixture, MissionListSortsByTitleCaseInsensitively) {
    // The result holds indices into the input, not titles. "A" and "a" compare equal and keep
    // their input order, so {"b", "A", "a"} gives 1, 2, 0.
    EXPECT_EQ(MissionListModel::SortByTitle({"b", "A", "a"}), (std::vector<int32_t>{1, 2, 0}));
    Mission("1.msn", "b", 4);
    Mission("2.msn", "A", 4);
    Mission("3.msn", "a", 4);
    g_TheaterIndex = 4;
    ASSERT_EQ(UpdateMissionCache(), 3);
    MissionListModel model;
    model.Read(4);
    ASSERT_EQ(model.Count(), 3);
    std::vector<std::string> titles;
    for (int32_t i = 0; i < model.Count(); ++i) titles.push_back(model.Row(i).title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(model.RowTexts()[0], "A\tAbout A");

    // Accepting hands the mission over and drops a campaign that was loaded.
    g_pCampaign = new CCampaign;
    // Even an Accept that fails for want of a selection has already freed the loaded campaign, as
    // the next check shows.
    EXPECT_FALSE(model.Accept()) << "no selection";
    EXPECT_EQ(g_pCampaign, nullptr);
    // The selection counts rows as sorted, not files as found: row 2 is "b", which was written as
    // 1.msn.
    model.m_nSelection = 2;
    std::string mission, orders;
    ASSERT_TRUE(model.MakeOrders(&mission, &orders));
    EXPECT_EQ(mission, "The long story of b.\n");
    EXPECT_TRUE(model.Accept());
    EXPECT_EQ(g_BriefingMissionFile, Doc("1.msn"));
}

// ---- The orders window ----

TEST(OrdersText, SplitterTable) {
    // SplitOrdersText puts the mission's lines first, then a line of one space, then the orders'
    // lines. That dividing line is there even when either text is empty, so two empty texts still
    // give one line.
    struct Case {
        const char* why;
        std::string mission, orders;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"CR LF lines lose the CR", "M1\r\nM2\r\n", "O1\r\nO2\r\n", {"M1", "M2", " ", "O1", "O2"}},
        {"a leading line feed is a line of one space", "\nM", "", {" ", "M", " "}},
        {"a final part is whole in both texts", "Mission", "Orders", {"Mission", " ", "Orders"}},
        {"LF-only lines keep their last character", "abc\n", "xyz\nend", {"abc", " ", "xyz", "end"}},
        {"empty texts", "", "", {" "}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitOrdersText(c.mission, c.orders), c.lines) << c.why;
}

TEST(OrdersText, WrapAndPaging) {
    // Each character counts as one unit, so the limit of 9 can be checked by eye. "one two " takes
    // 8 and "three" no longer fits; "three four" would take 10 and is split again. A single word
    // of 12 is cut after 9 characters, unlike in WrapDebriefLines, which leaves a long word whole.
    auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()); };
    std::vector<std::string> lines{"one two three four", "short", "abcdefghijkl"};
    WrapOrdersLines(lines, 9, width);
    EXPECT_EQ(lines, (std::vector<std::string>{"one two ", "three ", "four", "short", "abcdefghi", "jkl"}));

    OrdersPages pages;
    pages.SetLinesPerPage(4);
    pages.SetLines(std::vector<std::string>(4, "x"));
    EXPECT_FALSE(pages.ShowsUpArrow());
    EXPECT_FALSE(pages.ShowsDownArrow()) << "exactly one page";
    // Five lines at four to a page leave one line on the second page. NextPage and PrevPage return
    // false at either end and stay where they are, and each arrow shows just when there is a page
    // in its direction.
    pages.SetLines(std::vector<std::string>(5, "x"));
    EXPECT_TRUE(pages.ShowsDownArrow());
    EXPECT_TRUE(pages.NextPage());
    EXPECT_TRUE(pages.ShowsUpArrow());
    EXPECT_FALSE(pages.ShowsDownArrow());
    EXPECT_EQ(pages.PageLines().size(), 1u);
    EXPECT_FALSE(pages.NextPage());
    EXPECT_TRUE(pages.PrevPage());
    EXPECT_FALSE(pages.PrevPage());
}

TEST(OrdersWindow, PlacementBesideItsOwner) {
    // The window goes 20 pixels to the right of its owner's left edge, 100 + 20 = 120, if it still
    // fits. From 380, a window 640 wide would end at 1040, past the screen's 1024, so it takes the
    // owner's own x. Without an owner it is centred: (1024 - 640) / 2 = 192.
    const RECT owner{100, 100, 740, 580};
    EXPECT_EQ(CBriefingOrdersWnd::PlaceFor(&owner, 1024, 768).x, 120);
    const RECT right{380, 10, 1020, 490};
    EXPECT_EQ(CBriefingOrdersWnd::PlaceFor(&right, 1024, 768).x, 380) << "at the right edge: the owner's corner";
    const RECT low{10, 270, 650, 750};
    EXPECT_EQ(CBriefingOrdersWnd::PlaceFor(&low, 1024, 768).y, 270);
    EXPECT_EQ(CBriefingOrdersWnd::PlaceFor(nullptr, 1024, 768).x, 192);
}

// ---- The campaign list ----

TEST_F(OfflineRoomsFixture, CampaignRowsMarkersAndMissionNumbers) {
    Mission("first.msn", "First", 0, false, "alpha");
    Mission("first.msn", "First", 0, false, "bravo");
    // The folders alpha and bravo written above match these file names, without which neither
    // campaign would be listed. Two campaigns and three saved states make the five rows: campaigns
    // first with their number of saves, then the states with a "*".
    Campaign("alpha.cmp", "Alpha", "first.msn", {{"Alpha one", 0}, {"Alpha two", 2}});
    Campaign("bravo.cmp", "Bravo", "first.msn", {{"Bravo one", 1}});
    g_TheaterIndex = 0;
    ASSERT_EQ(UpdateCampaignCache(), 2);
    CampaignListModel model;
    model.Read(0);
    const std::vector<std::string> rows = model.RowTexts();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "Alpha\tThe Alpha campaign\t2");
    EXPECT_EQ(rows[1], "Bravo\tThe Bravo campaign\t1");
    EXPECT_EQ(rows[2], "Alpha\tAlpha one\t*");
    EXPECT_EQ(rows[3], "Alpha\tAlpha two\t*");
    EXPECT_EQ(rows[4], "Bravo\tBravo one\t*");
    EXPECT_EQ(model.MissionNumber(0), 1);
    EXPECT_EQ(model.MissionNumber(2), 1);
    EXPECT_EQ(model.MissionNumber(3), 3) << "two links above the state's branch";
    // A mission number is one more than the links between the start and the state's branch: depth
    // 2 gives 3, depth 1 gives 2, and a campaign row gives 1.
    EXPECT_EQ(model.MissionNumber(4), 2);
    model.m_nSelection = 3;
    std::string mission, orders;
    ASSERT_TRUE(model.MakeOrders(&mission, &orders));
    // rfind from position 0 tests for a prefix, so the mission number has to open the orders,
    // followed by an empty line.
    EXPECT_EQ(orders.rfind("Mission 3\r\n\r\n", 0), 0u);
    // Row 3 is the selected one, row 4 a saved state that is not selected, and row 0 a campaign.
    EXPECT_EQ(model.RowColour(3), 0x00FF00u);
    EXPECT_EQ(model.RowColour(4), 0xFFFFFFu);
    EXPECT_EQ(model.RowColour(0), 0xBDBDADu);

    // Erase works on a saved state only.
    model.m_nSelection = 0;
    EXPECT_FALSE(model.EraseSelected());
    model.m_nSelection = 4;
    EXPECT_TRUE(model.EraseSelected());
    // The list is read again after the erase. Bravo has lost its one save, so five rows become
    // four and its last column is empty rather than "0".
    model.Read(0);
    EXPECT_EQ(model.RowTexts().size(), 4u);
    EXPECT_EQ(model.RowTexts()[1], "Bravo\tThe Bravo campaign\t");
}

TEST(AviatorNames, WholeLines) {
    const std::string longName(90, 'n');
    // Carriage returns and the empty line are dropped, the name of 90 characters comes back uncut,
    // and the last name counts although no line feed follows it.
    EXPECT_EQ(ReadAviatorNameLines("Smith\r\nJones\n\n" + longName + "\nLast"),
              (std::vector<std::string>{"Smith", "Jones", longName, "Last"}));
}

TEST_F(OfflineRoomsFixture, NameFilesByTheaterMaskAndThePlayersName) {
    for (int i = 0; i < 7; ++i)
        Put(g_AviatorNameFiles[i], std::string(g_AviatorNameFiles[i]) + "\r\nAce\r\n");
    struct Case {
        int theater;
        std::vector<int> groups;
    };
    const Case cases[] = {{7, {4}}, {0, {0, 1, 2}}, {1, {3, 6}}, {3, {5}}};
    for (const Case& c : cases) {
        CCampaign campaign;
        campaign.StartNew(1);
        // The player's name has to be added before the import, because the import is given its
        // index p and ties every "Ace" it reads to that index.
        const int32_t p = campaign.AddAviatorName(0, "Ace", -1);
        ImportAviatorNames(campaign, c.theater, "Ace", p);
        for (int g = 0; g < 7; ++g) {
            const bool read = std::find(c.groups.begin(), c.groups.end(), g) != c.groups.end();
            EXPECT_EQ(campaign.FindAviatorName(g, g_AviatorNameFiles[g]) >= 0, read) << c.theater << " " << g;
        }
        // "Ace" in every file: one name, one aviator per file on it.
        int onPlayer = 0;
        for (int g = 0; g < 7; ++g)
            for (int k = 0; k < 10; ++k)
                onPlayer += campaign.HasAviator(g * 1000 + k) && campaign.GetAviatorNameIndex(g * 1000 + k) == p;
        // Aviator ids start at g * 1000 for file g, so the loops look at the first ten of each.
        // Theater 0 reads three files and must leave three aviators sharing the player's name.
        EXPECT_EQ(onPlayer, static_cast<int>(c.groups.size()));
        // Theater 0 reads file 1, "Ace" included, yet no entry for "Ace" is made under 1, so the
        // lookup still fails with -4.
        EXPECT_EQ(campaign.FindAviatorName(1, "Ace"), -4);
    }
}

TEST_F(OfflineRoomsFixture, NewCampaignDefaultNameAndAFirstMissionThatFails) {
    Mission("first.msn", "First", 0, false, "alpha");
    Campaign("alpha.cmp", "Alpha", "first.msn");
    // At scan time this campaign has no mission folder, so the cache leaves it out and Read gives
    // one row. ReadCampaign then adds it by name as row 1, after its mission has been spoiled.
    Campaign("broken.cmp", "Broken", "first.msn");
    g_TheaterIndex = 0;
    UpdateCampaignCache();
    // The broken campaign's folder is made after the scan, then its mission is spoiled.
    fs::create_directories(missions + "/broken");
    Put("broken/first.msn", "not a mission\r\n");
    CampaignListModel model;
    model.Read(0);
    ASSERT_EQ(model.m_rows.size(), 1u);
    model.ReadCampaign("broken.cmp");
    ASSERT_EQ(model.m_rows.size(), 2u);

    model.m_nSelection = 0;
    bool asked = false;
    const int32_t statusWindows = StatusWindows().opened;
    // The callback stands for the name dialog. It is offered an empty name, and returning false
    // does not stop the campaign: it starts under the default "Ace", which is also written to the
    // profile.
    ASSERT_TRUE(model.Accept([&](std::string* name) {
        asked = true;
        EXPECT_EQ(*name, "");
        return false;  // Esc
    }));
    EXPECT_TRUE(asked);
    // The aviators' names were read behind "Loading the Campaign...".
    EXPECT_EQ(StatusWindows().opened, statusWindows + 1);
    EXPECT_EQ(StatusWindows().lastText, "Loading the Campaign...");
    EXPECT_FALSE(StatusWindows().open);
    ASSERT_NE(g_pCampaign, nullptr);
    EXPECT_EQ(testsupport::Profile("Campaign", "PlayerName"), "Ace");
    EXPECT_GE(g_pCampaign->FindAviatorName(0, "Ace"), 0);
    EXPECT_EQ(g_CampaignMissionDir, CampaignMissionDir(Doc("alpha.cmp")));
    // A campaign start leaves this name empty, unlike a single mission, whose Accept fills it in.
    EXPECT_TRUE(g_BriefingMissionFile.empty());

    const size_t reports = box.reports.size();
    model.m_nSelection = 1;
    // The spoiled first mission makes Accept fail. The campaign started above is gone as well, so
    // g_pCampaign ends up null, and the failure is reported.
    EXPECT_FALSE(model.Accept([](std::string*) { return true; }));
    EXPECT_EQ(g_pCampaign, nullptr) << "nothing started";
    ASSERT_GT(box.reports.size(), reports);
}

TEST_F(OfflineRoomsFixture, ABranchNamingAFileOutsideItsFolderIsRefused) {
    Mission("outside.msn", "Outside", 0);
    Campaign("escape.cmp", "Escape", "..\\outside.msn");
    CampaignListModel model;
    // Reading the campaign directly still gives a row, but one with an empty mission path.
    // MakeOrders and Accept each refuse it and each add one report, hence the two below.
    model.ReadCampaign("escape.cmp");
    ASSERT_EQ(model.m_rows.size(), 1u);
    EXPECT_TRUE(model.m_rows[0].missionPath.empty());
    model.m_nSelection = 0;
    std::string mission, orders;
    const size_t reports = box.reports.size();
    EXPECT_FALSE(model.MakeOrders(&mission, &orders));
    EXPECT_FALSE(model.Accept([](std::string*) { return true; }));
    EXPECT_EQ(g_pCampaign, nullptr);
    ASSERT_EQ(box.reports.size(), reports + 2);
    EXPECT_NE(box.reports.back().text.find("..\\outside.msn"), std::string::npos);
}

// ---- The rooms ----

TEST(OpsRoomPlanTable, PicturesAndHotSpots) {
    struct Case {
        int theater, campaigns;
        const char* picture;
        size_t spots;
        size_t secondMainPoints;
    };
    // Theaters -1, 0 and 1 have seven hot spots even without campaigns. Theaters 2, 6 and 7 gain
    // the seventh with their first campaign; of these, theater 2 also changes its picture, while 6
    // and 7 keep theirs.
    const Case cases[] = {
        {-1, 0, "opsealyX.dib", 7, 4}, {0, 0, "opsealyX.dib", 7, 4}, {1, 0, "opseaxiX.dib", 7, 4},
        {2, 0, "opspal_X.dib", 6, 4},  {2, 1, "opspalyX.dib", 7, 4}, {3, 0, "opspax_X.dib", 6, 5},
        {5, 0, "ops1ge_X.dib", 6, 7},  {6, 0, "opskun_X.dib", 6, 4}, {6, 2, "opskun_X.dib", 7, 4},
        {7, 0, "opsknk_X.dib", 6, 4},  {7, 1, "opsknk_X.dib", 7, 4},
    };
    for (const Case& c : cases) {
        const OpsRoomPlan plan = PlanOpsRoom(c.theater, c.campaigns);
        EXPECT_EQ(plan.picture, c.picture) << c.theater;
        ASSERT_EQ(plan.spots.size(), c.spots) << c.theater;
        // The campaigns board takes a place ahead of the second main spot, moving it from index 2
        // to 3.
        const size_t main = plan.campaigns ? 3 : 2;
        EXPECT_EQ(plan.spots[main].action, OpsHotSpotPlan::kMain);
        EXPECT_EQ(plan.spots[main].points.size(), c.secondMainPoints) << c.theater;
        if (!plan.campaigns) { EXPECT_EQ(plan.spots[0].points[1].x, 1018) << "one wide missions board"; }
    }
}

TEST_F(OfflineRoomsFixture, OperationsAndTheaterRooms) {
    Mission("m0.msn", "Zero", 0);
    Mission("m4.msn", "Four", 4);
    g_OpsReferenceFlag = 0;
    CConfigDoc doc;
    doc.FirstRoom()->Enter();
    // Entering the operations room must turn -1 into theater 0 by itself; the picture, the hot
    // spots and the mission count checked below follow from that.
    g_TheaterIndex = -1;
    // A mission left over from the briefing room is freed on entry.
    SetOfflineMission(std::make_unique<CMission>());
    doc.GoToRoom("operations");
    ASSERT_EQ(g_pCurrentRoom->GetTitle(), "Ops Room");
    EXPECT_EQ(g_TheaterIndex, 0);
    EXPECT_EQ(g_pMission, nullptr);
    EXPECT_EQ(g_pMissionCore, nullptr);
    EXPECT_EQ(g_pCurrentRoom->GetPictureName(), "opsealyX.dib");
    EXPECT_EQ(g_pCurrentRoom->HotSpots().size(), 7u);
    EXPECT_EQ(g_TheaterMissionCount, 1);
    // Theater 0 without campaign files: the campaigns board says so.
    COpsRoom::OnSelectCampaign(0, 0, 0);
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes().back().text, LoadString(5542));
    // The missions board opens the list.
    auto* ops = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(ops, nullptr);
    COpsRoom::OnSelectMission(0, 0, 0);
    ASSERT_TRUE(ops->m_pMissionWnd->IsWindow());
    EXPECT_EQ(ops->m_pMissionWnd->m_grid.GetRowCount(), 1);

    // The theater room: the upper left picture is Europe's Axis side.
    doc.GoToRoom("theaters");
    EXPECT_FALSE(ops->m_pMissionWnd->IsWindow());
    // Leaving destroys the list window, but the room object lives on and remembers that the list
    // was open. That is why ops can still be used here and is the same room after the theater is
    // chosen.
    EXPECT_EQ(ops->m_bReopenMissions, 1);
    ASSERT_EQ(g_pCurrentRoom->GetTitle(), "Theater Selection Room");
    EXPECT_EQ(g_TheaterSpots[0].theater, 1);
    // Choosing a theater stores it in the profile and goes straight back to operations, where the
    // reopened list now holds the one mission of theater 4.
    CTheaterRoom::SelectTheater(4);
    EXPECT_EQ(testsupport::Profile("Skyrend", "OpsTheater"), "4");
    ASSERT_EQ(g_pCurrentRoom, ops);
    EXPECT_EQ(ops->GetPictureName(), "ops1al_X.dib");
    EXPECT_EQ(ops->HotSpots().size(), 6u);
    EXPECT_TRUE(ops->m_pMissionWnd->IsWindow()) << "the list comes back";
    EXPECT_EQ(ops->m_pMissionWnd->m_grid.GetRowCount(), 1);

    // The reference contents set their flags; coming back clears the one.
    COpsRoom::OnAircraftInfo(0, 0, 0);
    EXPECT_EQ(g_ReferenceVehicles, 0);
    ASSERT_NE(g_pCurrentRoom, nullptr);
    EXPECT_EQ(g_pCurrentRoom->GetTitle(), "Reference Manual Table of Contents");
    EXPECT_EQ(g_OpsReferenceFlag, 1);
    doc.GoToRoom("operations");
    EXPECT_EQ(g_pCurrentRoom, ops);
    EXPECT_EQ(g_OpsReferenceFlag, 0);
    // Leaving for another room closes the list windows. The global is cleared next because doc is
    // a local about to be destroyed.
    doc.GoToRoom("main");
    g_pCurrentDoc = nullptr;
}

}  // namespace

namespace {

TEST(EnterNameDlg, PresetNameFocusLimitAndEsc) {
    HeadlessUi ui;
    CEnterNameDlg dlg;
    dlg.m_strName = "Capt. Ward";
    // The handler must be set before DoModal, which returns only when the dialog ends; the handler
    // acts as the player in between.
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_EQ(d.GetFocusId(), kEnterNameEdit);
        EXPECT_EQ(d.GetDlgItemText(kEnterNameEdit), "Capt. Ward");
        d.SetDlgItemText(kEnterNameEdit, std::string(256, 'a'));
        // OK with 256 characters leaves the dialog open, so the same handler can enter a shorter
        // name and press OK again. m_strName carries the preset in and the accepted name out.
        ui.Click(d, IDOK);
        EXPECT_FALSE(d.GetModalEnded()) << "at most 255 characters";
        d.SetDlgItemText(kEnterNameEdit, "Lt. Hale");
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strName, "Lt. Hale");
    CEnterNameDlg esc;
    ui.OnNextModal([&](CWnd& w) { static_cast<CDialog&>(w).EndDialog(IDCANCEL); });
    EXPECT_EQ(esc.DoModal(), IDCANCEL);
}

}  // namespace

namespace {

TEST_F(OfflineRoomsFixture, BothListsComeBackAfterAVisitElsewhere) {
    Mission("m0.msn", "Zero", 0);
    Mission("first.msn", "First", 0, false, "alpha");
    Campaign("alpha.cmp", "Alpha", "first.msn");
    g_OpsReferenceFlag = 0;
    CConfigDoc doc;
    doc.FirstRoom()->Enter();
    doc.GoToRoom("operations");
    auto* ops = dynamic_cast<COpsRoom*>(g_pCurrentRoom);
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->HotSpots().size(), 7u);
    COpsRoom::OnSelectMission(0, 0, 0);
    COpsRoom::OnSelectCampaign(0, 0, 0);
    ASSERT_TRUE(ops->m_pCampaignWnd->IsWindow());
    EXPECT_EQ(ops->m_pCampaignWnd->m_grid.GetRowCount(), 1);
    // Closing only hides: the same window shows again without reading the files again.
    ops->m_pMissionWnd->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(ops->m_pMissionWnd->IsWindowVisible());
    COpsRoom::OnSelectMission(0, 0, 0);
    EXPECT_TRUE(ops->m_pMissionWnd->IsWindowVisible());
    // A visit to the vehicle contents and back.
    COpsRoom::OnVehicleInfo(0, 0, 0);
    EXPECT_EQ(g_ReferenceVehicles, 1);
    ASSERT_NE(g_pCurrentRoom, ops);
    doc.GoToRoom("operations");
    ASSERT_EQ(g_pCurrentRoom, ops);
    // Both lists were open when the room was left, so both must come back, each remembered on its
    // own.
    EXPECT_TRUE(ops->m_pMissionWnd->IsWindow() && ops->m_pMissionWnd->IsWindowVisible());
    EXPECT_TRUE(ops->m_pCampaignWnd->IsWindow() && ops->m_pCampaignWnd->IsWindowVisible());
    doc.GoToRoom("main");
    // Going to the main room destroys the windows too, while ops itself still belongs to the
    // living doc and may be read.
    EXPECT_FALSE(ops->m_pCampaignWnd->IsWindow());
}

}  // namespace
