// The mission sheet's Text and Briefing pages: what the maker types is what the mission and
// its file hold, line for line.
#include <gtest/gtest.h>

#include "editor/mission_text_pages.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// Checks the conversion between stored mission text, where a line feed ends each line, and edit
// control text, where a carriage return and line feed stand between lines. The Text page tests
// then follow typed text through Apply, a save and a reload. The Briefing page test changes the
// mission directly and has the page read it again, to see which group's briefing it picks.
constexpr int kTextApply = 1385;

using TextPageTest = MissionSheetFixture;

TEST(MissionTextTest, EveryLineComesBackAsItWas) {
    const std::string longLine(300, 'x');
    struct Case {
        const char* name;
        std::string stored, shown;
    } cases[] = {
        {"empty", "", ""},
        {"one line", "Fly.\n", "Fly."},
        {"paragraphs", "One.\n\nTwo.\n", "One.\r\n\r\nTwo."},
        {"empty lines at the end", "One.\n\n\n", "One.\r\n\r\n"},
        {"leading empty line", "\nOne.\n", "\r\nOne."},
        {"300 characters", longLine + "\n", longLine},
    };
    // Each case runs in both directions. Stored text has one line end more than the shown text has
    // breaks: "One.\n\n\n" has three and shows as two, and the way back adds the last one again.
    // Empty text stays empty and gets no line end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MissionTextToEdit(c.stored), c.shown);
        EXPECT_EQ(EditToMissionText(c.shown), c.stored);
    }
    EXPECT_EQ(EditToMissionText("a\nb"), "a\nb\n") << "a bare line feed ends a line too";
}

TEST_F(TextPageTest, TypedTextIsSavedAndReadBackWithItsEmptyAndLongLines) {
    const std::string longLine(300, 'L');
    // The empty line, the two leading spaces and the trailing space would reveal trimming or
    // rewriting of a text that was not edited.
    Mission().SetDebriefDescription("Kept\n\n  exactly \n");
    auto& page = Page(1);
    EXPECT_EQ(page.GetDlgItemText(IDC_TEXT_DEBRIEF), "Kept\r\n\r\n  exactly ");
    ui_.Type(page, IDC_TEXT_LONG, "Take off at dawn.\r\n\r\n" + longLine + "\r\nReturn.");
    EXPECT_TRUE(DlgItemEnabled(page, kTextApply));
    ui_.Click(page, kTextApply);
    const std::string want = "Take off at dawn.\n\n" + longLine + "\nReturn.\n";
    EXPECT_EQ(Mission().GetLongDescription(), want);
    EXPECT_EQ(Mission().GetDebriefDescription(), "Kept\n\n  exactly \n") << "an unchanged text is not rewritten";
    ASSERT_TRUE(doc_->OnSaveDocument(Path("text.msn")));
    CMission back;
    ASSERT_EQ(back.Load(Path("text.msn"), 0), 0);
    EXPECT_EQ(back.GetLongDescription(), want);
    EXPECT_EQ(back.GetDebriefDescription(), "Kept\n\n  exactly \n");
}

TEST_F(TextPageTest, ReadOnlyMissionShowsTheTextsReadOnly) {
    Mission().SetReadOnly(1);
    auto& page = Page(1);
    for (int id : {IDC_TEXT_LONG, IDC_TEXT_DEBRIEF}) {
        const ControlState* c = page.FindControl(id);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->readOnly) << id;
    }
}

TEST_F(TextPageTest, BriefingShowsThePlayersGroupOfflineAndTheSelectedGroupOnline) {
    // The new group gets index 1, which the names and the selection below rely on.
    ASSERT_EQ(Mission().AddGroup(-1), 0);
    Mission().SetGroupName(0, "Red Flight");
    Mission().SetGroupName(1, "Blue Flight");
    MissionCore& core = *Mission().GetCore();
    CMsnView* view = View(doc_);
    view->SelectGroup(1);
    // If both groups had the same briefing, the comparisons below could not tell which one is
    // shown.
    ASSERT_NE(Mission().GetGroupBriefing(0, 0), Mission().GetGroupBriefing(1, 0));
    struct Case {
        const char* name;
        int online, playerGroup;
        std::string wantGroup;
    } cases[] = {
        {"offline: the player's group", 0, 0, "Red Flight"},
        {"offline: player group out of range gives group 0", 0, 7, "Red Flight"},
        {"online: the selected group", 1, 0, "Blue Flight"},
    };
    // The view keeps group 1 selected while the player's group is 0 or 7, so the two sources never
    // agree. With only groups 0 and 1 present, 7 is out of range and falls back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mission().SetOnlineBriefing(c.online);
        core.playerGroup = c.playerGroup;
        auto& page = Page(2);
        // The mission was changed behind the page's back, so the page is told to read it again.
        page.UpdateControls();
        const int group = c.wantGroup == "Red Flight" ? 0 : 1;
        EXPECT_EQ(page.GetDlgItemText(IDC_BRIEFING_TEXT), Mission().GetGroupBriefing(group, 0));
        EXPECT_FALSE(DlgItemEnabled(page, 1094));
    }
}

}  // namespace
