// The mission sheet's Countryside page: facilities renamed, given to another country and
// unmanned through the working tables, whole countries reassigned, the theater.
#include <gtest/gtest.h>

#include "editor/mission_countryside_page.h"
#include "editor/tests/editor_fixture.h"
#include "testsupport/dialog_view.h"

namespace {

// The id of the page's Apply button. Until it is clicked, edits stay in the page's working tables
// and the mission is unchanged.
constexpr int kCountrysideApply = 1027;

class CountrysidePageTest : public MissionSheetFixture {
protected:
    // Hides the fixture's Page(int). The cast is unchecked, so the Countryside page has to stay at
    // index 4 of the mission sheet.
    CMissionCountrysideProperties& Page() {
        return static_cast<CMissionCountrysideProperties&>(MissionSheetFixture::Page(4));
    }
    std::string Line(CEditorPage& page, int i) { return CListBox(&page, IDC_CS_LIST).GetText(i); }
    // Prepares the answers for the Reassign dialog and must be called before the button that opens
    // it. The lambda runs after this function has returned, so it takes the numbers by copy.
    void Reassign(int from, int to, int button = IDOK) {
        ui_.OnNextModal([=, this](CWnd& w) {
            auto& dlg = static_cast<CDialog&>(w);
            ui_.Select(dlg, IDC_REASSIGN_FROM, from);
            ui_.Select(dlg, IDC_REASSIGN_TO, to);
            ui_.Click(dlg, button);
        });
    }
};

// List order: the airfields Caen (B), Tangmere (A), Neutral (N), then the factory.
TEST_F(CountrysidePageTest, UpdateChangesTheLineAndApplyTheMission) {
    auto& page = Page();
    ASSERT_EQ(page.FacilityCount(), 4u);
    EXPECT_EQ(Line(page, 0), "Airfield B:Caen ");
    EXPECT_EQ(Line(page, 3), "Factory B:Caen Works ");
    ui_.Select(page, IDC_CS_LIST, 1);
    EXPECT_EQ(page.GetDlgItemText(IDC_CS_NAME), "Tangmere");
    // Update stays disabled until something about the selected facility is changed.
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_UPDATE));
    ui_.Type(page, IDC_CS_NAME, "Westhampnett");
    // The field was manned, so the click turns that off. Update then writes the line again with
    // the new name and the mark.
    ui_.Click(page, IDC_CS_MANNED);
    ui_.Click(page, IDC_CS_UPDATE);
    EXPECT_EQ(Line(page, 1), "Airfield A:Westhampnett  (unmanned)");
    EXPECT_EQ(Mission().GetFacilityName(kFieldAllied), "") << "nothing before Apply";
    ui_.Click(page, kCountrysideApply);
    EXPECT_EQ(Mission().GetFacilityName(kFieldAllied), "Westhampnett");
    // The list holds the unmanned facilities: being in it means the field has no crew. The last
    // argument is the variation.
    EXPECT_TRUE(Mission().IsInDefenseList(1, kFieldAllied, 0));
    EXPECT_STREQ(ODT_GetAirfieldName(kFieldAllied), "Westhampnett") << "the world shows the mission's names";
}

TEST_F(CountrysidePageTest, NamesAndCountriesOnlyInTheFirstVariationMannedInEvery) {
    ASSERT_EQ(View(doc_)->NewVariation(-1), 0);
    // The variation has to be selected before the page opens, as it decides which controls are
    // enabled.
    View(doc_)->SelectVariation(1);
    auto& page = Page();
    ui_.Select(page, IDC_CS_LIST, 0);
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_NAME));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_COUNTRY));
    EXPECT_TRUE(DlgItemEnabled(page, IDC_CS_MANNED));
    ui_.Click(page, IDC_CS_MANNED);
    ui_.Click(page, IDC_CS_UPDATE);
    ui_.Click(page, kCountrysideApply);
    // The change is stored for variation 1 alone; variation 0 keeps the field manned.
    EXPECT_TRUE(Mission().IsInDefenseList(1, kFieldAxis, 1));
    EXPECT_FALSE(Mission().IsInDefenseList(1, kFieldAxis, 0));
}

TEST_F(CountrysidePageTest, ReassignMovesEveryFacilityOfTheWorkingCountry) {
    auto& page = Page();
    // Tangmere goes to B by hand first; then all of B goes to C.
    ui_.Select(page, IDC_CS_LIST, 1);
    ui_.Select(page, IDC_CS_COUNTRY, 2);
    ui_.Click(page, IDC_CS_UPDATE);
    // The reassignment must work on the pending tables. Tangmere is still country 1 in the mission
    // but 2 on the page, so it goes to 3 together with Caen and the factory, while the neutral
    // field stays.
    Reassign(2, 3);
    ui_.Click(page, IDC_CS_REASSIGN);
    EXPECT_EQ(Line(page, 0), "Airfield C:Caen ");
    EXPECT_EQ(Line(page, 1), "Airfield C:Tangmere ");
    EXPECT_EQ(Line(page, 2), "Airfield N:Neutral ");
    EXPECT_EQ(Line(page, 3), "Factory C:Caen Works ");
    ui_.Click(page, kCountrysideApply);
    EXPECT_EQ(Mission().GetFacilitySide(1, kFieldAllied), 3);
    EXPECT_EQ(Mission().GetFacilitySide(2, 1), 3);
    // The same country twice changes nothing but still makes the edit pending.
    View(doc_)->MissionSheet().SetModified(0);
    Reassign(1, 1);
    ui_.Click(page, IDC_CS_REASSIGN);
    EXPECT_TRUE(View(doc_)->MissionSheet().SetModified(-1));
    EXPECT_EQ(Line(page, 2), "Airfield N:Neutral ");
}

TEST_F(CountrysidePageTest, ReadOnlyMissionOffersNoReassign) {
    Mission().SetReadOnly(1);
    auto& page = Page();
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_REASSIGN));
    // Selecting a facility would normally open its name and country for editing, so the lock is
    // checked after a selection.
    ui_.Select(page, IDC_CS_LIST, 0);
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_NAME));
    EXPECT_FALSE(DlgItemEnabled(page, IDC_CS_COUNTRY));
}

TEST_F(CountrysidePageTest, ANewTheaterIsNotedOnce) {
    auto& page = Page();
    ui_.Select(page, IDC_CS_THEATER, 5);
    ui_.AnswerMessageBox(IDOK);
    // Counted before the first Apply, so the two checks below show one new box for the first click
    // and none for the second, when the mission already has theater 5.
    const size_t before = ui_.MessageBoxes().size();
    ui_.Click(page, kCountrysideApply);
    EXPECT_EQ(Mission().GetCore()->theater, 5);
    ASSERT_EQ(ui_.MessageBoxes().size(), before + 1);
    EXPECT_NE(ui_.MessageBoxes().back().text.find("theater will not take effect"), std::string::npos);
    ui_.Click(page, kCountrysideApply);
    EXPECT_EQ(ui_.MessageBoxes().size(), before + 1);
}

}  // namespace
