// The mission sheet's Advanced, Ranges and Scenario pages: every stored value to its list
// entry and back, the range and spread rules, the option bits, the scenario limits, and the
// pages of a mission that uses the standard host settings.
#include <gtest/gtest.h>

#include "editor/mission_host_pages.h"
#include "editor/tests/editor_fixture.h"
#include "platform/base/mmtime.h"
#include "testsupport/dialog_view.h"

namespace {

// Positions of the pages in the mission sheet. Scenario comes before Ranges.
constexpr int kAdvancedPage = 7, kScenarioPage = 8, kRangesPage = 9;

TEST(AdvancedListsTest, EveryEntryStoresAValueThatReadsBackAsIt) {
    // The place of a value in its row is the list entry, and the value is the byte stored in the
    // mission. The order is not always numeric: in Ammo and Friendlies, 0 is the last entry.
    const struct {
        AdvancedList list;
        std::vector<uint8_t> values;  // by entry
    } lists[] = {
        {AdvancedList::Difficulty, {0, 1, 2, 3}},
        {AdvancedList::Guns, {7, 10, 15}},
        {AdvancedList::Ammo, {1, 2, 5, 0}},
        {AdvancedList::Friendlies, {2, 5, 10, 20, 50, 0}},
        {AdvancedList::Enemies, {50, 20, 10, 5, 2}},
        {AdvancedList::Bombers, {2, 1, 0}},
    };
    for (const auto& l : lists)
        for (int e = 0; e < static_cast<int>(l.values.size()); ++e) {
            // No list has more than ten entries, so this number is different for each pair of list
            // and entry.
            SCOPED_TRACE(static_cast<int>(l.list) * 10 + e);
            EXPECT_EQ(AdvancedValueOfEntry(l.list, e), l.values[static_cast<size_t>(e)]);
            EXPECT_EQ(AdvancedEntryOfValue(l.list, l.values[static_cast<size_t>(e)]), e);
        }
}

TEST(AdvancedListsTest, StoredValuesBetweenTheEntriesReadAsTheNearestBelow) {
    // Bytes that no entry writes must still show some entry. Friendlies 19 falls to 10 and Enemies
    // 49 to 20, but Guns 12 goes up to 15 while Guns 9 falls to 7. Unmatched values of Ammo,
    // Bombers and Difficulty show entry 0.
    const struct {
        AdvancedList list;
        uint8_t stored;
        int entry;
        uint8_t rewritten;
    } cases[] = {
        {AdvancedList::Guns, 12, 2, 15},       {AdvancedList::Guns, 9, 0, 7},
        {AdvancedList::Guns, 0, 0, 7},         {AdvancedList::Guns, 255, 2, 15},
        {AdvancedList::Ammo, 3, 0, 1},         {AdvancedList::Ammo, 200, 0, 1},
        {AdvancedList::Friendlies, 0, 5, 0},   {AdvancedList::Friendlies, 1, 0, 2},
        {AdvancedList::Friendlies, 19, 2, 10}, {AdvancedList::Friendlies, 200, 4, 50},
        {AdvancedList::Enemies, 0, 4, 2},      {AdvancedList::Enemies, 6, 3, 5},
        {AdvancedList::Enemies, 49, 1, 20},    {AdvancedList::Enemies, 250, 0, 50},
        {AdvancedList::Bombers, 7, 0, 2},      {AdvancedList::Difficulty, 9, 0, 0},
    };
    for (const auto& c : cases) {
        // A stored byte reaches 255, so the factor of 1000 keeps the lists apart in the trace.
        SCOPED_TRACE(static_cast<int>(c.list) * 1000 + c.stored);
        EXPECT_EQ(AdvancedEntryOfValue(c.list, c.stored), c.entry);
        // Showing a value and writing it back may change it: Friendlies 1 shows entry 0, which
        // stores 2.
        EXPECT_EQ(AdvancedValueOfEntry(c.list, c.entry), c.rewritten);
    }
}

TEST(ScenarioLimitsTest, TextToLimit) {
    const struct {
        const char* text;
        int32_t limit;
    } cases[] = {{"7", 7}, {"250", 100}, {"100", 100}, {"0", 0}, {"", 42}, {"x", 42}, {"-5", 0}};
    // The 42 is the value kept when the text holds no number, as for "" and "x". Numbers are held
    // between 0 and 100, so 250 gives 100 and -5 gives 0.
    for (const auto& c : cases) EXPECT_EQ(ScenarioLimitOfText(c.text, 42), c.limit) << c.text;
}

// Starts from a mission with its own host settings, since the pages hide their controls without
// them. Tests of other cases change the options before they open a page.
class HostPagesTest : public MissionSheetFixture {
protected:
    void SetUp() override {
        MissionSheetFixture::SetUp();
        Core().hostOptions = kHostOwnSettings | kHostTowerWarnings;
        Core().options |= 1;  // randomness: the spreads are shown
        // Nominal 17600 with ends 1000 below and above, which the page shows as range 17600 and
        // spread 1000.
        for (RangeTriple& r : Core().ranges) r = RangeTriple{17600, 16600, 18600};
    }
    // The Apply button has another id on each page, so the caller passes it: 1032 on the Advanced
    // page, 1322 on the Ranges page.
    void Apply(CEditorPage& page, int apply) { ASSERT_TRUE(ui_.Click(page, apply)); }
};

TEST_F(HostPagesTest, StandardHostSettingsShowOnlyTheirLabel) {
    // Without the own-settings bit both pages must hide their controls, because the values there
    // would have no effect.
    Core().hostOptions = kHostTowerWarnings;
    CEditorPage& advanced = Page(kAdvancedPage);
    EXPECT_TRUE(DlgItemVisible(advanced, IDC_ADV_STANDARD_LABEL));
    for (int id : {IDC_ADV_DIFFICULTY, IDC_ADV_GUNS, IDC_ADV_AMMO, IDC_ADV_FRIENDLIES, IDC_ADV_ENEMIES,
                   IDC_ADV_BOMBERS, IDC_ADV_EASY_LANDINGS})
        EXPECT_FALSE(DlgItemVisible(advanced, id)) << id;
    CEditorPage& ranges = Page(kRangesPage);
    EXPECT_TRUE(DlgItemVisible(ranges, IDC_RANGES_STANDARD_LABEL));
    for (const RangeLineControls& c : kRangeLineControls)
        for (int id : {c.range, c.rangeSpin, c.spread, c.spreadSpin, c.plusMinus}) EXPECT_FALSE(DlgItemVisible(ranges, id)) << id;
    EXPECT_FALSE(DlgItemVisible(ranges, IDC_RANGES_COUNTERS));
}

TEST_F(HostPagesTest, AdvancedPageWritesTheChosenEntries) {
    // Neither 12 nor 0 is a value that an entry of its list writes, so Apply must change both
    // although the test leaves their lists alone.
    Core().gunsRange = 12;
    Core().enemyToughness = 0;
    CEditorPage& page = Page(kAdvancedPage);
    EXPECT_FALSE(DlgItemVisible(page, IDC_ADV_STANDARD_LABEL));
    EXPECT_EQ(CComboBox(&page, IDC_ADV_GUNS).GetCurSel(), 2);
    ui_.Select(page, IDC_ADV_AMMO, 3);
    ui_.Select(page, IDC_ADV_FRIENDLIES, 5);
    ui_.Select(page, IDC_ADV_DIFFICULTY, 2);
    ui_.Click(page, IDC_ADV_EASY_LANDINGS);
    // With -1 the call is used as a question here: it answers whether the sheet has changes
    // waiting, and the read-only test below expects false.
    EXPECT_TRUE(View(doc_)->MissionSheet().SetModified(-1));
    Apply(page, 1032);
    EXPECT_EQ(Core().gunsRange, 15) << "a stored 12 is written back as Long";
    EXPECT_EQ(Core().enemyToughness, 2) << "a stored 0 reads as Fragile";
    EXPECT_EQ(Core().ammoLoad, 0);
    EXPECT_EQ(Core().friendlyToughness, 0);
    EXPECT_EQ(Core().difficulty, 2);
    // The easy landings bit is added, and the tower warnings, which this page was not asked to
    // change, stay.
    EXPECT_EQ(Core().hostOptions, kHostOwnSettings | kHostTowerWarnings | kHostEasyLandings);
}

TEST_F(HostPagesTest, RangeAndSpreadRules) {
    CMissionRangeProperties& page = static_cast<CMissionRangeProperties&>(Page(kRangesPage));
    const RangeLineControls& radar = kRangeLineControls[kRangeRadarFighters];
    EXPECT_EQ(page.GetDlgItemText(radar.range), "17600");
    EXPECT_EQ(page.GetDlgItemText(radar.spread), "1000");
    // The steps build on each other. Typing 600 also cuts the spread from 1000 to 600; 45000 is
    // held at 30000 and the spread stays 600, as it is not restored; 99999 is then held at the
    // range, 30000.
    struct Step {
        const char* name;
        int control;
        const char* typed;
        int range, spread;
    } steps[] = {
        {"a range of 0 is ignored", radar.range, "0", 17600, 1000},
        {"a range below the spread cuts the spread", radar.range, "600", 600, 600},
        {"a range past the spin's end is its end", radar.range, "45000", 30000, 600},
        {"a spread past the range is the range", radar.spread, "99999", 30000, 30000},
        {"no spread", radar.spread, "0", 30000, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(ui_.Type(page, s.control, s.typed));
        EXPECT_EQ(page.Range(kRangeRadarFighters), s.range);
        EXPECT_EQ(page.Spread(kRangeRadarFighters), s.spread);
    }
    EXPECT_EQ(page.GetDlgItemText(radar.spread), "0");
    // The spread spin stops at the range.
    ASSERT_TRUE(ui_.Spin(page, radar.spreadSpin, 40000));
    // The spin asked for far more than the range. A larger spread would put the minimum below
    // zero.
    EXPECT_EQ(page.Spread(kRangeRadarFighters), 30000);
    // The spread goes back to 0, so that the apply below stores a range without one.
    ASSERT_TRUE(ui_.Type(page, radar.spread, "0"));
    // The range spin steps from what the edit shows.
    ASSERT_TRUE(ui_.Spin(page, radar.rangeSpin, -1));
    EXPECT_EQ(page.Range(kRangeRadarFighters), 29999);
    Apply(page, 1322);
    const RangeTriple r = Core().ranges[kRangeRadarFighters];
    EXPECT_EQ(r.nominal, 29999);
    EXPECT_EQ(r.minimum, 29999) << "no spread stores the range three times";
    EXPECT_EQ(r.maximum, 29999);
    // A line that was not touched keeps its spread through the same Apply: 17600 less and plus
    // 1000.
    const RangeTriple v = Core().ranges[kRangeVisualBombers];
    EXPECT_EQ(v.minimum, 16600);
    EXPECT_EQ(v.maximum, 18600);
}

TEST_F(HostPagesTest, AHeldRangeSpinSpeedsUp) {
    uint32_t now = 5000;
    // The spin measures how long it is held with this clock, so the test decides the time instead
    // of waiting.
    platform::SetMillisecondSource([&] { return now; });
    CMissionRangeProperties& page = static_cast<CMissionRangeProperties&>(Page(kRangesPage));
    const RangeLineControls& icons = kRangeLineControls[kRangeIconFighters];
    // Steps 300 ms apart count as one hold: the first four move by 1, the next three by 10, then
    // one by 100, from 17614 to 17714. Turning round at 6500 keeps the speed. The gap of 900 ms
    // before 8000 starts again at 1.
    const struct {
        uint32_t at;
        int delta, range;
    } steps[] = {
        {5000, 1, 17601},  {5300, 1, 17602},  {5600, 1, 17603},   {5900, 1, 17604},
        {6200, 1, 17614},  {6500, -1, 17604}, {6800, 1, 17614},   {7100, 1, 17714},
        {8000, 1, 17715},  // let go, and pressed anew
        {8300, 1, 17716},  {8700, 1, 17717},
    };
    for (const auto& s : steps) {
        now = s.at;
        // The delta gives the direction, and the page chooses the size of the step: a delta of 1
        // at 6200 adds 10.
        ASSERT_TRUE(ui_.Spin(page, icons.rangeSpin, s.delta));
        EXPECT_EQ(page.Range(kRangeIconFighters), s.range) << s.at;
    }
    // The clock reads the local variable now, so it must be taken away before the test returns.
    platform::SetMillisecondSource({});
}

TEST_F(HostPagesTest, AReadOnlyMissionTakesNoHostSettings) {
    Mission().SetReadOnly(1);
    // Counters are on because the friendly-only box is disabled without them. Its refusal below
    // then comes from the read-only lock.
    Core().hostOptions |= kHostCounters;
    CEditorPage& advanced = Page(kAdvancedPage);
    // The helpers return false when a control does not take the input, so these lines check the
    // lock as a user would meet it.
    EXPECT_FALSE(ui_.Select(advanced, IDC_ADV_GUNS, 0));
    EXPECT_FALSE(ui_.Click(advanced, IDC_ADV_EASY_LANDINGS));
    CEditorPage& ranges = Page(kRangesPage);
    for (const RangeLineControls& c : kRangeLineControls) {
        EXPECT_FALSE(ui_.Type(ranges, c.range, "900"));
        EXPECT_FALSE(ui_.Spin(ranges, c.spreadSpin, 1));
    }
    for (int id : {IDC_RANGES_TOWER, IDC_RANGES_RADAR, IDC_RANGES_COUNTERS, IDC_RANGES_FRIENDLY_ONLY})
        EXPECT_FALSE(ui_.Click(ranges, id)) << id;
    EXPECT_FALSE(View(doc_)->MissionSheet().SetModified(-1));
}

TEST_F(HostPagesTest, SpreadsAreHiddenWithoutRandomness) {
    // Clearing the randomness bit that SetUp set leaves the ranges editable and hides their
    // spreads.
    Core().options &= ~1;
    CEditorPage& page = Page(kRangesPage);
    for (const RangeLineControls& c : kRangeLineControls) {
        EXPECT_TRUE(DlgItemVisible(page, c.range));
        for (int id : {c.spread, c.spreadSpin, c.plusMinus}) EXPECT_FALSE(DlgItemVisible(page, id)) << id;
    }
}

TEST_F(HostPagesTest, OptionBitsFromTheCheckBoxes) {
    Core().hostOptions = kHostOwnSettings | kHostTowerWarnings | kHostEasyLandings;
    CEditorPage& page = Page(kRangesPage);
    // This box is the reverse of its bit: checked means that kHostAllInformation is clear.
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_RANGES_FRIENDLY_ONLY), BST_CHECKED) << "all information clear";
    EXPECT_FALSE(DlgItemEnabled(page, IDC_RANGES_FRIENDLY_ONLY)) << "only with counters";
    ui_.Click(page, IDC_RANGES_COUNTERS);
    EXPECT_TRUE(DlgItemEnabled(page, IDC_RANGES_FRIENDLY_ONLY));
    // The box was checked, so this click clears it and sets kHostAllInformation. It has to follow
    // the counters click, which enables the box.
    ui_.Click(page, IDC_RANGES_FRIENDLY_ONLY);
    ui_.Click(page, IDC_RANGES_TOWER);
    ui_.Click(page, IDC_RANGES_RADAR);
    Apply(page, 1322);
    // From the starting bits, the tower click removed the warnings, the others added counters, all
    // information and radar, and easy landings, which has no box here, was kept.
    EXPECT_EQ(Core().hostOptions, kHostOwnSettings | kHostEasyLandings | kHostCounters | kHostAllInformation | kHostRadar);
}

TEST_F(HostPagesTest, ScenarioLimitsAreShownAndKeptInAMissionThatIsNoScenario) {
    // The mission is not made a scenario, so its limits must be shown but not editable.
    Mission().SetScenarioLimits(30, 60, 3, 80);
    CEditorPage& page = Page(kScenarioPage);
    const char* shown[4] = {"30", "60", "3", "80"};
    for (size_t i = 0; i < kScenarioEdits.size(); ++i) {
        EXPECT_EQ(page.GetDlgItemText(kScenarioEdits[i]), shown[i]);
        EXPECT_FALSE(DlgItemEnabled(page, kScenarioEdits[i]));
        EXPECT_FALSE(ui_.Type(page, kScenarioEdits[i], "99"));
    }
    EXPECT_EQ(page.FindControl(kScenarioEdits[2])->limit, 1);
    // Applying all the pages also covers this one, whose disabled edits must not reset the stored
    // limits.
    View(doc_)->MissionSheet().ApplyAll();
    int32_t a = 0, b = 0, l = 0, o = 0;
    Mission().GetScenarioLimits(&a, &b, &l, &o);
    EXPECT_EQ(std::vector<int32_t>({a, b, l, o}), std::vector<int32_t>({30, 60, 3, 80}));
}

}  // namespace
