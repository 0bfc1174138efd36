// The debrief windows: the word wrap of the DEBRIEFING lines, the panels' layout and page
// arithmetic with their arrows, the kill board's rows, the hot spots of each window and
// what their commands do.
#include <gtest/gtest.h>

#include "offline/debrief_window.h"
#include "frontend/offline_front.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

// Every character 10 pixels wide.
int32_t TenEach(const std::string& s) { return int32_t(s.size()) * 10; }

TEST(DebriefWrap, SplitsAfterTheLastWordThatFitsAndNeverBreaksAWord) {
    const struct {
        const char* line;
        int32_t width;
        std::vector<std::string> wrapped;
    } cases[] = {
        {"short line", 200, {"short line"}},
        {"one two three four", 100, {"one two ", "three four"}},
        {"one two three four", 90, {"one two ", "three ", "four"}},
        {"abcdefghijklmnop rest", 100, {"abcdefghijklmnop rest"}},  // the first word alone is too wide
        {"ab abcdefghijklmnop", 100, {"ab ", "abcdefghijklmnop"}},
        {"exactly ten", 110, {"exactly ten"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines{c.line};
        WrapDebriefLines(lines, c.width, TenEach);
        EXPECT_EQ(lines, c.wrapped) << c.line;
    }
}

TEST(DebriefLayout, PanelsPagesAndArrows) {
    const DebriefLayout m = DebriefLayoutFor(false, 16, 7);
    EXPECT_EQ(m.text.left, 22);
    EXPECT_EQ(m.text.top, 56);
    EXPECT_EQ(m.text.right, 433);
    EXPECT_EQ(m.text.bottom, 394);
    EXPECT_EQ(m.linesPerPage, 21);
    EXPECT_EQ(m.wrapWidth, 411);
    EXPECT_EQ(m.rowStep, 24);
    EXPECT_EQ(m.board.left, 447);
    EXPECT_EQ(m.valueLeft, 618 - 14);
    const DebriefLayout c = DebriefLayoutFor(true, 16, 7);
    EXPECT_EQ(c.text.left, 21);
    EXPECT_EQ(c.text.bottom, 384);
    EXPECT_EQ(c.linesPerPage, 20);
    EXPECT_EQ(c.wrapWidth, 412);
    EXPECT_EQ(c.rowStep, std::min(16, (384 - 56) / 21));
    // A line height larger than the panel still shows a line a page.
    EXPECT_EQ(DebriefLayoutFor(false, 500, 7).linesPerPage, 1);
    // Pages: one line more than a page makes a second page.
    EXPECT_EQ(DebriefLastPage(0, 21), 0);
    EXPECT_EQ(DebriefLastPage(21, 21), 0);
    EXPECT_EQ(DebriefLastPage(22, 21), 1);
    EXPECT_EQ(DebriefLastPage(43, 21), 2);
}

TEST(DebriefLayout, KillBoardRowsAndCampaignTotals) {
    OfflineDebrief d;
    d.figures.playerVictories = 3, d.figures.playerAssists = 1, d.figures.groupVictories = 12;
    d.figures.groupLosses = 2, d.figures.targetsHit = 1, d.figures.targetsDestroyed = 0;
    auto rows = DebriefKillBoardRows(d);
    const std::vector<std::pair<std::string, std::string>> mission = {
        {"Victories:", " 3"}, {"Assists:", " 1"}, {"Group", ""},    {"Victories:", "12"},
        {"Losses:", " 2"},    {"Targets", ""},    {"Hit:", " 1"},   {"Destroyed:", " 0"}};
    EXPECT_EQ(rows, mission);
    d.campaign = true;
    d.campaignVictories = 7, d.campaignPoints = 1250, d.campaignGroupVictories = 30, d.campaignGroupLosses = 4;
    rows = DebriefKillBoardRows(d);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[8].first, "Campaign Totals");
    EXPECT_EQ(rows[9].second, "  7");
    EXPECT_EQ(rows[10], (std::pair<std::string, std::string>{"Points:", " 1250"}));
    EXPECT_EQ(rows[12].second, " 30");
    EXPECT_EQ(rows[13].second, "  4");
}

struct DebriefWindowFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
};

TEST_F(DebriefWindowFixture, PagingRendersArrowsAndHotSpotsFollowTheWindowKind) {
    OfflineDebrief d;
    for (int i = 0; i < 30; ++i) d.lines.push_back("Line " + std::to_string(i));
    CDebriefBaseWnd mission(d);
    ASSERT_TRUE(mission.Create());
    mission.m_page.Render();
    EXPECT_EQ(mission.m_page.m_lastPage, 1);
    mission.OnCommand(CDebriefBaseWnd::kCmdBack, 0);
    EXPECT_EQ(mission.m_page.m_page, 0);
    mission.OnCommand(CDebriefBaseWnd::kCmdMore, 0);
    EXPECT_EQ(mission.m_page.m_page, 1);
    mission.OnCommand(CDebriefBaseWnd::kCmdMore, 0);
    EXPECT_EQ(mission.m_page.m_page, 1);
    // No room: five hot spots, no way out but the framework's.
    EXPECT_EQ(mission.m_HotSpots.size(), 5u);
    d.campaign = true;
    CDebriefBaseWnd campaign(d);
    ASSERT_TRUE(campaign.Create());
    EXPECT_EQ(campaign.m_HotSpots.size(), 8u);
    const auto canvas = campaign.m_page.Render();
    EXPECT_EQ(canvas->Width(), 640);
}

}  // namespace
