// Random values typed on every page of the mission sheet, applied, saved, and read back by
// the game's mission reader: the file holds what the pages applied.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>

#include "editor/mission_countryside_page.h"
#include "editor/mission_general_page.h"
#include "editor/mission_host_pages.h"
#include "editor/mission_speech_page.h"
#include "editor/mission_text_pages.h"
#include "editor/tests/editor_fixture.h"
#include "missions/tests/mission_compare.h"
#include "testsupport/dialog_view.h"

namespace {

// Fills the pages of a mission sheet from a seeded generator, applies them, saves the document and
// loads the file into a second mission. Each seed gets its own document and sheet. The page order
// matters: the General page is applied first, because the host options it stores decide whether
// the Advanced and Ranges pages are filled in. The later pages stay pending until one Apply near
// the end. The main check compares the document's mission with the loaded one; the title and the
// ranges are also compared with what was typed.
class MissionSheetPropertyTest : public EditorFixture {};

// The length is drawn once, before the loop starts, so a word has 1 to most characters and is not
// empty. The letters include a space, so a word can begin or end with one.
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
        // One line in four stays empty. Of the others about a third may run to 300 characters and
        // the rest to 60.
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
        // Adding 0 to 2 to the first id relies on the three force controls having consecutive ids.
        ui_.Select(general, IDC_GEN_FORCE_A + static_cast<int>(rng() % 3), static_cast<int>(rng() % 3));
        ui_.Select(general, IDC_GEN_ROLE, static_cast<int>(rng() % 3));
        ui_.Select(general, IDC_GEN_POINT_OF_VIEW, static_cast<int>(rng() % 8));
        if (rng() % 2) ui_.Click(general, IDC_GEN_RANDOMNESS);
        if (rng() % 2) ui_.Click(general, IDC_GEN_STANDARD_HOST);
        // Even seeds always take the mission's own host settings, which the Advanced and
        // Ranges pages edit once the General page has applied them.
        if (seed % 2 == 0 && general.IsDlgButtonChecked(IDC_GEN_STANDARD_HOST) == BST_CHECKED)
            ui_.Click(general, IDC_GEN_STANDARD_HOST);
        // This has to come before page 7 is reached, since the host options are read from the
        // mission there and not from the check box.
        ui_.Click(general, 1016);  // Apply

        ui_.SelectPage(sheet, 1);
        auto& text = *sheet.Pages().at(1);
        ui_.Type(text, IDC_TEXT_LONG, RandomText(rng));
        ui_.Type(text, IDC_TEXT_DEBRIEF, RandomText(rng));

        ui_.SelectPage(sheet, 4);
        auto& land = *static_cast<CMissionCountrysideProperties*>(sheet.Pages().at(4));
        // The remainder gives an index from 0 to FacilityCount() - 1, so the list must hold at
        // least one facility.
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
            // The three rounds can draw the same event twice. The box is then already clear, and a
            // second click would set it again.
            if (speech.IsDlgButtonChecked(IDC_SPEECH_STANDARD) == BST_CHECKED) ui_.Click(speech, IDC_SPEECH_STANDARD);
            ui_.Type(speech, IDC_SPEECH_PHRASES, RandomText(rng));
        }

        // Stays empty when the mission uses the standard host, and the range check at the end is
        // then skipped.
        std::optional<std::array<RangeTriple, 6>> typedRanges;
        ui_.SelectPage(sheet, 7);
        auto& advanced = *sheet.Pages().at(7);
        const bool own = (doc->GetMission().GetCore()->hostOptions & kHostOwnSettings) != 0;
        EXPECT_EQ(DlgItemVisible(advanced, IDC_ADV_GUNS), own);
        if (own) {
            for (int id : {IDC_ADV_DIFFICULTY, IDC_ADV_GUNS, IDC_ADV_AMMO, IDC_ADV_FRIENDLIES, IDC_ADV_ENEMIES,
                           IDC_ADV_BOMBERS})
                ui_.Select(advanced, id, static_cast<int>(rng() % static_cast<unsigned>(CComboBox(&advanced, id).GetCount())));
            if (rng() % 2) ui_.Click(advanced, IDC_ADV_EASY_LANDINGS);

            ui_.SelectPage(sheet, 9);
            typedRanges.emplace();
            auto& ranges = *sheet.Pages().at(9);
            for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
                const RangeLineControls& c = kRangeLineControls[i];
                const int range = std::uniform_int_distribution<int>(kRangeLeast, kRangeMost)(rng);
                ui_.Type(ranges, c.range, std::to_string(range));
                int spread = 0;
                if (DlgItemVisible(ranges, c.spread)) {
                    spread = std::uniform_int_distribution<int>(0, range)(rng);
                    ui_.Type(ranges, c.spread, std::to_string(spread));
                } else {
                    // A hidden spread cannot be typed, so the expected value comes from the number
                    // its control holds, capped at the range. A range of 100 with a held spread of
                    // 300 gives 100, and so the triple 100, 0, 200; without the cap the minimum
                    // would be negative.
                    spread = std::min(range, ranges.GetDlgItemInt(c.spread));
                }
                (*typedRanges)[i] = RangeTriple{range, range - spread, range + spread};
            }
            for (int id : {IDC_RANGES_COUNTERS, IDC_RANGES_FRIENDLY_ONLY, IDC_RANGES_RADAR, IDC_RANGES_TOWER})
                if (rng() % 2) ui_.Click(ranges, id);
        }
        ui_.SelectPage(sheet, 8);
        ui_.Click(*sheet.Pages().at(8), 1042);  // Apply
        // Passing -1 asks whether edits are pending. One Apply on page 8 must have settled the
        // edits of the other pages too, or the file would miss them.
        ASSERT_FALSE(sheet.SetModified(-1));

        const std::string path = Path("prop" + std::to_string(seed) + ".msn");
        ASSERT_TRUE(doc->OnSaveDocument(path));
        CMission back;
        ASSERT_EQ(back.Load(path, 0), 0);
        // Runs after the save and only on the mission in memory, so the file is written without
        // these call signs. The comparison on the next line needs them filled in.
        FillDefaultCallSigns(doc->GetMission());
        ExpectSameMission(doc->GetMission(), back);
        EXPECT_EQ(back.GetMissionTitle(), name.substr(0, 20));
        if (typedRanges)
            for (size_t i = 0; i < typedRanges->size(); ++i) {
                // Compared with the typed numbers rather than the document's, so a value changed
                // on its way from the page into the mission shows up here.
                const RangeTriple& want = (*typedRanges)[i];
                const RangeTriple& got = back.GetCore()->ranges[i];
                EXPECT_EQ(std::vector<int32_t>({got.nominal, got.minimum, got.maximum}),
                          std::vector<int32_t>({want.nominal, want.minimum, want.maximum}))
                    << "range line " << i + 1;
            }
        sheet.OnSheetCancel();
        Close(doc);
    }
}

}  // namespace
