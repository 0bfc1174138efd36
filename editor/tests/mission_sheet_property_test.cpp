// Random values typed on every page of the mission sheet, applied, saved, and read back by
// the game's mission reader: the file holds what the pages applied.
#include <gtest/gtest.h>

#include <random>

#include "editor/mission_countryside_page.h"
#include "editor/mission_general_page.h"
#include "editor/mission_speech_page.h"
#include "editor/mission_text_pages.h"
#include "editor/tests/editor_fixture.h"
#include "missions/tests/mission_compare.h"

namespace {

class MissionSheetPropertyTest : public EditorFixture {};

std::string RandomWord(std::mt19937& rng, size_t most) {
    static const std::string letters = "abcdefghijklmnopqrstuvwxyz ABCXYZ0123456789.,!?-";
    std::uniform_int_distribution<size_t> len(1, most), pick(0, letters.size() - 1);
    std::string out;
    for (size_t n = len(rng); out.size() < n;) out += letters[pick(rng)];
    return out;
}

// Lines of any length, some empty.
std::string RandomText(std::mt19937& rng) {
    std::string edit;
    const int lines = std::uniform_int_distribution<int>(1, 6)(rng);
    for (int i = 0; i < lines; ++i) {
        if (i) edit += "\r\n";
        if (rng() % 4) edit += RandomWord(rng, rng() % 3 ? 60 : 300);
    }
    return edit;
}

TEST_F(MissionSheetPropertyTest, EveryPageAppliedIsSavedAndReadBack) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        CMsnDoc* doc = New();
        ASSERT_NE(doc, nullptr);
        CMsnView* view = View(doc);
        CMissionProperties& sheet = view->MissionSheet();
        view->ShowMissionProperties();

        auto& general = *static_cast<CEditorPage*>(sheet.Pages().at(0));
        const std::string name = RandomWord(rng, 20);
        ui_.Type(general, IDC_GEN_NAME, name);
        ui_.Type(general, IDC_GEN_DESCRIPTION, RandomWord(rng, 60));
        ui_.Select(general, IDC_GEN_FORCE_A + static_cast<int>(rng() % 3), static_cast<int>(rng() % 3));
        ui_.Select(general, IDC_GEN_ROLE, static_cast<int>(rng() % 3));
        ui_.Select(general, IDC_GEN_POINT_OF_VIEW, static_cast<int>(rng() % 8));
        if (rng() % 2) ui_.Click(general, IDC_GEN_RANDOMNESS);
        if (rng() % 2) ui_.Click(general, IDC_GEN_STANDARD_HOST);

        ui_.SelectPage(sheet, 1);
        auto& text = *sheet.Pages().at(1);
        ui_.Type(text, IDC_TEXT_LONG, RandomText(rng));
        ui_.Type(text, IDC_TEXT_DEBRIEF, RandomText(rng));

        ui_.SelectPage(sheet, 4);
        auto& land = *static_cast<CMissionCountrysideProperties*>(sheet.Pages().at(4));
        const int facility = static_cast<int>(rng() % land.FacilityCount());
        ui_.Select(land, IDC_CS_LIST, facility);
        ui_.Type(land, IDC_CS_NAME, RandomWord(rng, 14));
        ui_.Select(land, IDC_CS_COUNTRY, static_cast<int>(rng() % 4));
        ui_.Click(land, IDC_CS_MANNED);
        ui_.Click(land, IDC_CS_UPDATE);

        ui_.SelectPage(sheet, 6);
        auto& speech = *sheet.Pages().at(6);
        for (int k = 0; k < 3; ++k) {
            ui_.Select(speech, IDC_SPEECH_EVENT, static_cast<int>(rng() % kSpeechEvents));
            if (speech.IsDlgButtonChecked(IDC_SPEECH_STANDARD) == BST_CHECKED) ui_.Click(speech, IDC_SPEECH_STANDARD);
            ui_.Type(speech, IDC_SPEECH_PHRASES, RandomText(rng));
        }
        ui_.Click(speech, 1037);  // Apply
        ASSERT_FALSE(sheet.SetModified(-1));

        const std::string path = Path("prop" + std::to_string(seed) + ".msn");
        ASSERT_TRUE(doc->OnSaveDocument(path));
        CMission back;
        ASSERT_EQ(back.Load(path, 0), 0);
        FillDefaultCallSigns(doc->GetMission());
        ExpectSameMission(doc->GetMission(), back);
        EXPECT_EQ(back.GetMissionTitle(), name.substr(0, 20));
        sheet.OnSheetCancel();
        Close(doc);
    }
}

}  // namespace
