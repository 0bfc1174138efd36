// The mission sheet's Speech page: the phrases of each event as lines, and an apply that
// keeps whatever the maker did not change.
#include <gtest/gtest.h>

#include "editor/mission_speech_page.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// Checks how the Speech page turns lines of text into the numbered phrases of an event and back.
// The fixture stores phrases for events 3 and 7 before a page is opened, and the tests then drive
// page 6 of the mission sheet through its controls. Text typed for an event is held by the page
// until Apply writes it to the mission. The remaining tests cover going back to the standard
// phrases and a read-only mission.
constexpr int kSpeechApply = 1037;

TEST(SpeechPhrasesTest, LinesBecomePhrases) {
    const std::string fifty(50, 'p');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> phrases;
    } cases[] = {
        {"empty", "", {}},
        {"an empty line closes up", "One\r\n\r\nTwo\r\nThree", {"One", "Two", "Three"}},
        {"50 characters cut to 40", fifty, {std::string(40, 'p')}},
        {"at most ten", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PhrasesOfEdit(c.text), c.phrases);
    }
}

class SpeechPageTest : public MissionSheetFixture {
protected:
    void SetUp() override {
        MissionSheetFixture::SetUp();
        // Event 3 has a gap after its second phrase; event 7 one phrase.
        Mission().SetSpeechPhrase(3, 0, "Watch it!");
        Mission().SetSpeechPhrase(3, 1, "Hey!");
        // Index 2 is left unset. The page shows no empty line for it, so its text alone cannot
        // tell that this phrase belongs at index 3.
        Mission().SetSpeechPhrase(3, 3, "After the gap");
        Mission().SetSpeechPhrase(7, 0, "Bandits!");
    }
    CEditorPage& Page() { return MissionSheetFixture::Page(6); }
};

TEST_F(SpeechPageTest, ApplyKeepsThePhrasesAfterAGapAndEveryEventNotEdited) {
    auto& page = Page();
    ui_.Select(page, IDC_SPEECH_EVENT, 3);
    EXPECT_EQ(page.GetDlgItemText(IDC_SPEECH_PHRASES), "Watch it!\r\nHey!\r\nAfter the gap");
    ui_.Select(page, IDC_SPEECH_EVENT, 0);
    // Event 0 was given no phrases, so it starts on the standard ones. The click clears the box
    // before the text is typed.
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_SPEECH_STANDARD), BST_CHECKED);
    ui_.Click(page, IDC_SPEECH_STANDARD);
    ui_.Type(page, IDC_SPEECH_PHRASES, "Good shot\r\n\r\nNice one");
    // Leaving event 0 and coming back makes the page show its pending text again, now without the
    // empty line and still before Apply.
    ui_.Select(page, IDC_SPEECH_EVENT, 7);
    ui_.Select(page, IDC_SPEECH_EVENT, 0);
    EXPECT_EQ(page.GetDlgItemText(IDC_SPEECH_PHRASES), "Good shot\r\nNice one") << "kept when switching events";
    ui_.Click(page, kSpeechApply);
    EXPECT_EQ(Mission().GetSpeechPhrase(0, 0), "Good shot");
    EXPECT_EQ(Mission().GetSpeechPhrase(0, 1), "Nice one");
    EXPECT_FALSE(Mission().HasSpeechPhrase(0, 2));
    // Writing event 3 back from its shown lines would move this phrase to index 2.
    EXPECT_EQ(Mission().GetSpeechPhrase(3, 3), "After the gap") << "an event not edited keeps its gap";
    EXPECT_EQ(Mission().GetSpeechPhrase(7, 0), "Bandits!");
}

TEST_F(SpeechPageTest, UseStandardPhrasesRemovesOnlyThatEvent) {
    auto& page = Page();
    ui_.Select(page, IDC_SPEECH_EVENT, 7);
    // Event 7 has its own phrase, so the box starts clear and this click sets it, which empties
    // the text at once; the mission loses the phrase at Apply.
    ui_.Click(page, IDC_SPEECH_STANDARD);
    EXPECT_EQ(page.GetDlgItemText(IDC_SPEECH_PHRASES), "");
    ui_.Click(page, kSpeechApply);
    EXPECT_FALSE(Mission().HasSpeechPhrase(7, 0));
    EXPECT_EQ(Mission().GetSpeechPhrase(3, 1), "Hey!");
}

TEST_F(SpeechPageTest, ReadOnlyMissionTakesNoPhrases) {
    Mission().SetReadOnly(1);
    auto& page = Page();
    // Covers an event without phrases and one with them, since both must be locked.
    for (int event : {0, 3}) {
        ui_.Select(page, IDC_SPEECH_EVENT, event);
        EXPECT_FALSE(DlgItemEnabled(page, IDC_SPEECH_STANDARD));
        EXPECT_TRUE(page.FindControl(IDC_SPEECH_PHRASES)->readOnly);
    }
}

}  // namespace
