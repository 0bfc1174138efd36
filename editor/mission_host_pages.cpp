/*
 * Three pages edit parts of the mission through dialog controls. On the Advanced and Ranges pages
 * LoadData copies the settings into members and controls, the handlers change the members and
 * report the edit with PageEdited, and StoreData writes the members back. Both pages share the
 * hostOptions byte of MissionCore, so each replaces only its own bits there. The Scenario page
 * keeps no members: its edits are read when StoreData runs.
 */
#include "editor/mission_host_pages.h"

#include <algorithm>
#include <cstdlib>

#include "editor/msn_view.h"
#include "missions/mission.h"
#include "platform/base/mmtime.h"

namespace {

constexpr const char* kStandardHostLabel = "(Using standard 'host' settings.)";

// ---- Advanced ----

struct AdvancedListSpec {
    int id;
    // Runs parallel to values: the entry at a position stores the value at the same position, so
    // both lists must be changed together.
    std::vector<const char*> entries;
    std::vector<uint8_t> values;  // stored by each entry
};

// The rows must stand in the order of AdvancedList, because Spec uses the enum value as the index.
// Friendlies run from weakest to strongest and Enemies from strongest to weakest, which is why
// ToughnessEntry takes a direction.
const AdvancedListSpec kAdvancedSpecs[kAdvancedLists] = {
    {IDC_ADV_DIFFICULTY, {"Historical", "Difficult", "Average", "Easy"}, {0, 1, 2, 3}},
    {IDC_ADV_GUNS, {"Short", "Historical", "Long"}, {7, 10, 15}},
    {IDC_ADV_AMMO, {"Historical", "Double", "5x", "Unlimited"}, {1, 2, 5, 0}},
    {IDC_ADV_FRIENDLIES, {"Fragile", "Weak", "Historical", "Strong", "Very Strong", "Invulnerable"}, {2, 5, 10, 20, 50, 0}},
    {IDC_ADV_ENEMIES, {"Very Strong", "Strong", "Historical", "Weak", "Fragile"}, {50, 20, 10, 5, 2}},
    {IDC_ADV_BOMBERS, {"Stronger", "Historical", "Weaker"}, {2, 1, 0}},
};

const AdvancedListSpec& Spec(AdvancedList list) { return kAdvancedSpecs[static_cast<int>(list)]; }

// A toughness stored as any number shows as the strongest entry it reaches.
int ToughnessEntry(uint8_t value, bool strongestFirst) {
    // The steps fall, so the first one the value reaches is the strongest. A value of 30 misses 50
    // and reaches 20, giving level 1: entry 1 of Enemies, or entry 4 - 1 = 3 of Friendlies, both
    // "Strong".
    const int steps[] = {50, 20, 10, 5};  // Very Strong, Strong, Historical, Weak; below: Fragile
    // Stands when no step is reached, as for a value of 4.
    int level = 4;
    for (int i = 0; i < 4; ++i)
        if (value >= steps[i]) {
            level = i;
            break;
        }
    return strongestFirst ? level : 4 - level;
}

// Returns a reference, so LoadData reads and StoreData writes each setting through the same
// mapping. Bombers leaves the switch and is answered by the last return, which gives every path a
// result.
uint8_t& AdvancedValue(MissionCore& core, AdvancedList list) {
    switch (list) {
        case AdvancedList::Difficulty: return core.difficulty;
        case AdvancedList::Guns: return core.gunsRange;
        case AdvancedList::Ammo: return core.ammoLoad;
        case AdvancedList::Friendlies: return core.friendlyToughness;
        case AdvancedList::Enemies: return core.enemyToughness;
        case AdvancedList::Bombers: break;
    }
    return core.bomberToughness;
}

const DialogResource kAdvancedPage{IDD_MISSION_ADVANCED, "Advanced", {
    {Control::Static, IDC_STATIC, "Difficulty"},
    {Control::DropList, IDC_ADV_DIFFICULTY, ""},
    {Control::Static, IDC_STATIC, "Guns Range"},
    {Control::DropList, IDC_ADV_GUNS, ""},
    {Control::Static, IDC_STATIC, "Ammo Load"},
    {Control::DropList, IDC_ADV_AMMO, ""},
    {Control::GroupBox, IDC_STATIC, "Toughness"},
    {Control::Static, IDC_STATIC, "Friendlies"},
    {Control::DropList, IDC_ADV_FRIENDLIES, ""},
    {Control::Static, IDC_STATIC, "Enemies"},
    {Control::DropList, IDC_ADV_ENEMIES, ""},
    {Control::Static, IDC_STATIC, "Bombers"},
    {Control::DropList, IDC_ADV_BOMBERS, ""},
    {Control::CheckBox, IDC_ADV_EASY_LANDINGS, "Easy landings"},
    {Control::Static, IDC_ADV_STANDARD_LABEL, kStandardHostLabel, Style::Hidden},
    {Control::CheckBox, 1030, "Keep"},
    {Control::Button, 1031, "OK"},
    {Control::Button, 1032, "Apply"},
    {Control::Button, 1033, "Cancel"},
    {Control::Button, 1034, "Help"},
}};

// ---- Ranges ----

constexpr const char* kRangeLineNames[6] = {"Radar Range, Bombers", "Radar Range, Fighters", "Visual Range, Bombers",
                                            "Visual Range, Fighters", "Icon Range, Bombers", "Icon Range, Fighters"};

// Builds the page in code because its six lines share one pattern of controls. kRangeLineNames and
// kRangeLineControls are walked with the same index and must keep the same order.
DialogResource MakeRangesPage() {
    DialogResource r{IDD_MISSION_RANGES, "Ranges", {}};
    for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
        const RangeLineControls& c = kRangeLineControls[i];
        r.controls.push_back({Control::Static, IDC_STATIC, kRangeLineNames[i]});
        r.controls.push_back({Control::Edit, c.range, "", Style::Number});
        r.controls.push_back({Control::UpDown, c.rangeSpin, ""});
        r.controls.push_back({Control::Static, c.plusMinus, "+/-"});
        r.controls.push_back({Control::Edit, c.spread, "", Style::Number});
        r.controls.push_back({Control::UpDown, c.spreadSpin, ""});
    }
    const std::vector<ControlSpec> rest = {
        {Control::Static, IDC_STATIC, "All ranges are in yards."},
        {Control::CheckBox, IDC_RANGES_TOWER, "Tower Warnings"},
        {Control::CheckBox, IDC_RANGES_RADAR, "Radar"},
        {Control::CheckBox, IDC_RANGES_COUNTERS, "Counters"},
        {Control::CheckBox, IDC_RANGES_FRIENDLY_ONLY, "Friendly Info Only"},
        {Control::Static, IDC_RANGES_STANDARD_LABEL, kStandardHostLabel, Style::Hidden},
        {Control::CheckBox, 1320, "Keep"},
        {Control::Button, 1321, "OK"},
        {Control::Button, 1322, "Apply"},
        {Control::Button, 1323, "Cancel"},
        {Control::Button, 1324, "Help"},
    };
    r.controls.insert(r.controls.end(), rest.begin(), rest.end());
    return r;
}

// Built during static initialisation. The two tables it reads are constexpr and therefore ready
// before it runs.
const DialogResource kRangesPage = MakeRangesPage();

// The number an edit holds ("%d"); false when it holds none.
bool EditNumber(const std::string& text, long* value) {
    // strtol leaves end at the start of the text when it finds no number. An empty text therefore
    // gives false, while "12x" gives true and 12.
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str();
}

// ---- Scenario ----

const DialogResource kScenarioPage{IDD_MISSION_SCENARIO, "Scenario", {
    {Control::Static, IDC_STATIC, "Total Turn-out Limit"},
    {Control::Edit, kScenarioEdits[0], "", Style::Number},
    {Control::Static, IDC_STATIC, "The minimum % of all planes which must have pilots."},
    {Control::Static, IDC_STATIC, "Defensive Advantage Limit"},
    {Control::Edit, kScenarioEdits[1], "", Style::Number},
    {Control::Static, IDC_STATIC, "The minimum ratio of offensive turn-out to defensive turn-out."},
    {Control::Static, IDC_STATIC, "Defensive Lives Limit"},
    {Control::Edit, kScenarioEdits[2], "", Style::Number},
    {Control::Static, IDC_STATIC,
     "The maximum number of lives for each defensive pilot to offset offensive advantage."},
    {Control::Static, IDC_STATIC, "Offensive Bomber Limit"},
    {Control::Edit, kScenarioEdits[3], "", Style::Number},
    {Control::Static, IDC_STATIC,
     "The minimum ratio of bomber/vehicle turn-out to fighter turn-out for the offensive."},
    {Control::CheckBox, 1040, "Keep"},
    {Control::Button, 1041, "OK"},
    {Control::Button, 1042, "Apply"},
    {Control::Button, 1043, "Cancel"},
    {Control::Button, 1044, "Help"},
}};

// Digits allowed in each edit, in the order of kScenarioEdits. The single digit of the third keeps
// typed defensive lives to 0..9; the others admit up to 999, which ScenarioLimitOfText then cuts
// to 100.
constexpr int kScenarioEditLength[4] = {3, 3, 1, 3};

}  // namespace

// Finds an entry for every possible byte, not just for the values in the table, so a list can show
// any stored number. Guns at 12 shows as "Long"; since StoreData writes the value of the entry,
// storing the page then turns that 12 into 15.
int AdvancedEntryOfValue(AdvancedList list, uint8_t value) {
    switch (list) {
        case AdvancedList::Difficulty: return value <= 3 ? value : 0;
        case AdvancedList::Guns: return value < 10 ? 0 : value == 10 ? 1 : 2;
        case AdvancedList::Ammo: return value == 0 ? 3 : value == 5 ? 2 : value == 2 ? 1 : 0;
        // Zero means invulnerable here and must be caught first, since ToughnessEntry would place
        // it below all steps, at "Fragile".
        case AdvancedList::Friendlies: return value == 0 ? 5 : ToughnessEntry(value, false);
        case AdvancedList::Enemies: return ToughnessEntry(value, true);
        case AdvancedList::Bombers: break;
    }
    return value == 0 ? 2 : value == 1 ? 1 : 0;
}

uint8_t AdvancedValueOfEntry(AdvancedList list, int entry) {
    const std::vector<uint8_t>& values = Spec(list).values;
    // The clamp keeps the index inside the table. A list without a selection reports -1 and so
    // stores the value of its first entry.
    return values[static_cast<size_t>(std::clamp(entry, 0, static_cast<int>(values.size()) - 1))];
}

int RangeSpinStep(uint32_t heldMs) { return heldMs >= 2000 ? 100 : heldMs >= 1000 ? 10 : 1; }

int32_t ScenarioLimitOfText(const std::string& text, int32_t kept) {
    long value = 0;
    if (!EditNumber(text, &value)) return kept;
    // The number is clamped as a long before it is narrowed, so a very large one becomes 100
    // instead of wrapping round.
    return static_cast<int32_t>(std::clamp(value, 0L, 100L));
}

// ---- CMissionAdvancedProperties ----

CMissionAdvancedProperties::CMissionAdvancedProperties(CEditorSheet* sheet)
    : CEditorPage(kAdvancedPage, sheet, {1030, 1031, 1032, 1033, 1034}) {
    // A range of one id is bound because this form hands the id to the handler, which lets
    // OnListChange serve all the lists.
    for (const AdvancedListSpec& s : kAdvancedSpecs)
        BindCommandRange(s.id, s.id, CBN_SELCHANGE, &CMissionAdvancedProperties::OnListChange);
    BindCommand(IDC_ADV_EASY_LANDINGS, BN_CLICKED, &CMissionAdvancedProperties::OnEasyLandings);
}

// Loads the values even when the mission uses the standard host settings and the controls are
// hidden. StoreData writes every list whether or not it is shown, so the members must hold the
// mission's values in both cases.
void CMissionAdvancedProperties::LoadData() {
    MissionCore& core = *GetMission()->GetCore();
    const bool own = (core.hostOptions & kHostOwnSettings) != 0;
    for (int i = 0; i < kAdvancedLists; ++i) {
        const AdvancedList list = static_cast<AdvancedList>(i);
        const AdvancedListSpec& s = Spec(list);
        CComboBox box(this, s.id);
        // The entries are added only to an empty list; a second load would otherwise append them
        // again and upset the match between index and value.
        if (box.GetCount() == 0)
            for (const char* e : s.entries) box.AddString(e);
        m_entries[static_cast<size_t>(i)] = AdvancedEntryOfValue(list, AdvancedValue(core, list));
        box.SetCurSel(m_entries[static_cast<size_t>(i)]);
        ShowDlgItem(s.id, own);
    }
    m_easyLandings = (core.hostOptions & kHostEasyLandings) != 0;
    CheckDlgButton(IDC_ADV_EASY_LANDINGS, m_easyLandings ? BST_CHECKED : BST_UNCHECKED);
    ShowDlgItem(IDC_ADV_EASY_LANDINGS, own);
    ShowDlgItem(IDC_ADV_STANDARD_LABEL, !own);
    // Read-only missions disable the controls, independently of whether they are shown.
    const bool writable = !GetMission()->IsReadOnly();
    for (const AdvancedListSpec& s : kAdvancedSpecs) EnableDlgItem(s.id, writable);
    EnableDlgItem(IDC_ADV_EASY_LANDINGS, writable);
}

// Takes the selection into m_entries only; the mission itself stays unchanged until StoreData.
void CMissionAdvancedProperties::OnListChange(UINT id) {
    for (int i = 0; i < kAdvancedLists; ++i)
        if (kAdvancedSpecs[i].id == static_cast<int>(id))
            m_entries[static_cast<size_t>(i)] = CComboBox(this, kAdvancedSpecs[i].id).GetCurSel();
    PageEdited();
}

void CMissionAdvancedProperties::OnEasyLandings() {
    m_easyLandings = IsDlgButtonChecked(IDC_ADV_EASY_LANDINGS) == BST_CHECKED;
    PageEdited();
}

void CMissionAdvancedProperties::StoreData() {
    MissionCore& core = *GetMission()->GetCore();
    for (int i = 0; i < kAdvancedLists; ++i) {
        const AdvancedList list = static_cast<AdvancedList>(i);
        AdvancedValue(core, list) = AdvancedValueOfEntry(list, m_entries[static_cast<size_t>(i)]);
    }
    // Clears and sets only the easy landings bit, leaving the bits that the Ranges page writes
    // into the same byte. The cast is needed because the arithmetic is done in int.
    core.hostOptions = static_cast<uint8_t>((core.hostOptions & ~kHostEasyLandings) |
                                            (m_easyLandings ? kHostEasyLandings : 0));
}

// ---- CMissionRangeProperties ----

CMissionRangeProperties::CMissionRangeProperties(CEditorSheet* sheet)
    : CEditorPage(kRangesPage, sheet, {1320, 1321, 1322, 1323, 1324}) {
    // The edits are bound with their id so that one handler can find its line among the six. The
    // spins' handler gets the notification instead, which carries the id, the direction and the
    // result to return.
    for (const RangeLineControls& c : kRangeLineControls) {
        BindCommandRange(c.range, c.range, EN_CHANGE, &CMissionRangeProperties::OnRangeChange);
        BindCommandRange(c.spread, c.spread, EN_CHANGE, &CMissionRangeProperties::OnSpreadChange);
        BindCommand(c.rangeSpin, UDN_DELTAPOS, &CMissionRangeProperties::OnSpin);
        BindCommand(c.spreadSpin, UDN_DELTAPOS, &CMissionRangeProperties::OnSpin);
    }
    for (int id : {IDC_RANGES_TOWER, IDC_RANGES_RADAR, IDC_RANGES_COUNTERS, IDC_RANGES_FRIENDLY_ONLY})
        BindCommandRange(id, id, BN_CLICKED, &CMissionRangeProperties::OnCheckBox);
}

void CMissionRangeProperties::LoadData() {
    const MissionCore& core = *GetMission()->GetCore();
    const bool own = (core.hostOptions & kHostOwnSettings) != 0;
    // The spread controls need both the mission's own host settings and the lowest bit of
    // core.options; the range controls need only the former.
    const bool spreads = own && (core.options & 1) != 0;
    // Setting an edit's text raises EN_CHANGE. The flag makes OnRangeChange and OnSpreadChange
    // ignore these changes, which would otherwise be taken as the user's and mark the page as
    // edited.
    m_loading = true;
    for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
        const RangeLineControls& c = kRangeLineControls[i];
        m_ranges[i] = core.ranges[i].nominal;
        // The spread is taken from the lower end alone: nominal 5000 with minimum 4000 gives 1000.
        // StoreData writes it back on both sides of the nominal range.
        m_spreads[i] = core.ranges[i].nominal - core.ranges[i].minimum;
        CSpinButtonCtrl range(this, c.rangeSpin);
        range.SetRange(kRangeLeast, kRangeMost);
        SetDlgItemInt(c.range, m_ranges[i]);
        range.SetPos(m_ranges[i]);
        CSpinButtonCtrl spread(this, c.spreadSpin);
        // A spread may not exceed its range, so that range less spread stays at 0 or above. The
        // max keeps the spin's limits in order if a negative range was stored.
        spread.SetRange(0, std::max(m_ranges[i], 0));
        SetDlgItemInt(c.spread, m_spreads[i]);
        spread.SetPos(m_spreads[i]);
        for (int id : {c.range, c.rangeSpin}) ShowDlgItem(id, own);
        for (int id : {c.plusMinus, c.spread, c.spreadSpin}) ShowDlgItem(id, spreads);
    }
    m_loading = false;
    m_tower = (core.hostOptions & kHostTowerWarnings) != 0;
    m_radar = (core.hostOptions & kHostRadar) != 0;
    m_counters = (core.hostOptions & kHostCounters) != 0;
    // The check box shows the opposite of the stored bit: it is checked when kHostAllInformation
    // is clear. StoreData turns it round again.
    m_friendlyOnly = (core.hostOptions & kHostAllInformation) == 0;
    CheckDlgButton(IDC_RANGES_TOWER, m_tower ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RANGES_RADAR, m_radar ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RANGES_COUNTERS, m_counters ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_RANGES_FRIENDLY_ONLY, m_friendlyOnly ? BST_CHECKED : BST_UNCHECKED);
    EnableFriendlyOnly();
    for (int id : {IDC_RANGES_TOWER, IDC_RANGES_RADAR, IDC_RANGES_COUNTERS, IDC_RANGES_FRIENDLY_ONLY})
        ShowDlgItem(id, own);
    ShowDlgItem(IDC_RANGES_STANDARD_LABEL, !own);
    const bool writable = !GetMission()->IsReadOnly();
    for (const RangeLineControls& c : kRangeLineControls)
        for (int id : {c.range, c.rangeSpin, c.spread, c.spreadSpin}) EnableDlgItem(id, writable);
    // "Friendly Info Only" is left out because EnableFriendlyOnly has already set it; enabling it
    // here would ignore the counters.
    for (int id : {IDC_RANGES_TOWER, IDC_RANGES_RADAR, IDC_RANGES_COUNTERS}) EnableDlgItem(id, writable);
}

// The box is usable only while the counters are on. Its state is kept while disabled and is still
// stored. Called on loading and whenever the counters box changes.
void CMissionRangeProperties::EnableFriendlyOnly() {
    EnableDlgItem(IDC_RANGES_FRIENDLY_ONLY, m_counters && !GetMission()->IsReadOnly());
}

// The range as typed or stepped: a number of 0 or less is ignored, one past the spin's
// range is taken at its end.
void CMissionRangeProperties::OnRangeChange(UINT id) {
    // Changes that the page itself makes while m_loading is set are not edits by the user.
    if (m_loading) return;
    for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
        const RangeLineControls& c = kRangeLineControls[i];
        if (c.range != static_cast<int>(id)) continue;
        long typed = 0;
        // An edit with no number in it, as when it has just been emptied for retyping, leaves the
        // last held range in place.
        if (!EditNumber(GetDlgItemText(c.range), &typed) || typed <= 0) return;
        // A typed 50 is held as 100 and 99999 as 30000. The braces make both limits long, since
        // std::clamp needs all its arguments of one type.
        const int value = static_cast<int>(std::clamp(typed, long{kRangeLeast}, long{kRangeMost}));
        // An unchanged value ends here, so setting the edit to the number already held does not
        // mark the page as edited.
        if (value == m_ranges[i]) return;
        m_ranges[i] = value;
        CSpinButtonCtrl spread(this, c.spreadSpin);
        // The spread's spin gets its new upper limit before its position is set further down.
        spread.SetRange(0, value);
        CSpinButtonCtrl(this, c.rangeSpin).SetPos(value);
        // A shorter range pulls the spread down with it: with a spread of 1000, changing the range
        // to 800 makes the spread 800 and the stored minimum 0.
        if (m_spreads[i] > value) {
            m_spreads[i] = value;
            // Keeps OnSpreadChange from answering this text change; the member is already set, and
            // the edit is reported once below.
            m_loading = true;
            SetDlgItemInt(c.spread, value);
            m_loading = false;
        }
        spread.SetPos(m_spreads[i]);
        PageEdited();
        return;
    }
}

void CMissionRangeProperties::OnSpreadChange(UINT id) {
    if (m_loading) return;
    for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
        const RangeLineControls& c = kRangeLineControls[i];
        if (c.spread != static_cast<int>(id)) continue;
        long typed = 0;
        // Unlike a range, a spread of 0 is accepted and means no spread; only a text without a
        // number is ignored.
        if (!EditNumber(GetDlgItemText(c.spread), &typed)) return;
        const int value = static_cast<int>(std::clamp(typed, 0L, long{m_ranges[i]}));
        if (value == m_spreads[i]) return;
        m_spreads[i] = value;
        CSpinButtonCtrl(this, c.spreadSpin).SetPos(value);
        PageEdited();
        return;
    }
}

// An arrow of a range's or spread's spin: one step from the value the page holds, into the
// edit (whose change takes it); the spin follows the edit.
void CMissionRangeProperties::OnSpin(Notification& n) {
    // A nonzero result to UDN_DELTAPOS stops the control from moving its position itself. The
    // position is set by the edit's change handler instead, so spin, edit and member agree.
    n.result = 1;
    for (size_t i = 0; i < kRangeLineControls.size(); ++i) {
        const RangeLineControls& c = kRangeLineControls[i];
        if (n.idFrom == c.rangeSpin) {
            const uint32_t now = timeGetTime();
            // A different spin or a pause of more than 400 ms starts a new hold, which steps by 1
            // again. The unsigned subtraction stays right when timeGetTime wraps round to 0.
            if (m_heldSpin != c.rangeSpin || now - m_lastStep > kRangeSpinRepeat) {
                m_heldSpin = c.rangeSpin;
                m_holdStart = now;
            }
            // Updated at every step, so the pause is measured from the last step while m_holdStart
            // keeps the length of the whole hold.
            m_lastStep = now;
            // The delta carries the direction. With a delta of 1 after 1200 ms of holding, the
            // step is 10 and a range of 5000 becomes 5010.
            const int step = n.delta * RangeSpinStep(now - m_holdStart);
            // Only the text is set here; the EN_CHANGE it raises lets OnRangeChange update the
            // member, the spins and the spread. At either end of the range the number stays the
            // same and no edit is reported.
            SetDlgItemInt(c.range, std::clamp(m_ranges[i] + step, kRangeLeast, kRangeMost));
        } else if (n.idFrom == c.spreadSpin) {
            // Spreads step by the plain delta, without the speeding up of a held range spin.
            SetDlgItemInt(c.spread, std::clamp(m_spreads[i] + n.delta, 0, std::max(m_ranges[i], 0)));
        }
    }
}

void CMissionRangeProperties::OnCheckBox(UINT id) {
    const bool on = IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED;
    switch (static_cast<int>(id)) {
        case IDC_RANGES_TOWER: m_tower = on; break;
        case IDC_RANGES_RADAR: m_radar = on; break;
        case IDC_RANGES_COUNTERS:
            m_counters = on;
            // The counters decide whether "Friendly Info Only" can be used, so it follows at once.
            EnableFriendlyOnly();
            break;
        default: m_friendlyOnly = on; break;
    }
    PageEdited();
}

void CMissionRangeProperties::StoreData() {
    MissionCore& core = *GetMission()->GetCore();
    // Each triple is the nominal range, then the range less and plus its spread: 5000 with a
    // spread of 500 is stored as 5000, 4500 and 5500.
    for (size_t i = 0; i < kRangeLineControls.size(); ++i)
        core.ranges[i] = RangeTriple{m_ranges[i], m_ranges[i] - m_spreads[i], m_ranges[i] + m_spreads[i]};
    // Drops just the four bits this page sets again below; easy landings and the choice of own
    // settings pass through unchanged.
    uint8_t bits = static_cast<uint8_t>(core.hostOptions &
                                        ~(kHostTowerWarnings | kHostRadar | kHostCounters | kHostAllInformation));
    if (m_tower) bits |= kHostTowerWarnings;
    if (m_radar) bits |= kHostRadar;
    if (m_counters) bits |= kHostCounters;
    if (!m_friendlyOnly) bits |= kHostAllInformation;
    core.hostOptions = bits;
}

// ---- CMissionCustomProperties ----

CMissionCustomProperties::CMissionCustomProperties(CEditorSheet* sheet)
    : CEditorPage(kScenarioPage, sheet, {1040, 1041, 1042, 1043, 1044}) {
    for (int id : kScenarioEdits) BindCommand(id, EN_CHANGE, &CMissionCustomProperties::OnLimitChange);
}

bool CMissionCustomProperties::OnInitDialog() {
    // The limit applies to what the user types, not to text set by the program, so a longer stored
    // number still shows in full.
    for (size_t i = 0; i < kScenarioEdits.size(); ++i) CEdit(this, kScenarioEdits[i]).LimitText(kScenarioEditLength[i]);
    CEditorPage::OnInitDialog();
    // The limits can be edited only in a scenario that is not read-only; in other missions they
    // are shown but disabled.
    if (!GetMission()->IsScenario() || GetMission()->IsReadOnly())
        for (int id : kScenarioEdits) EnableDlgItem(id, false);
    return true;
}

void CMissionCustomProperties::LoadData() {
    int32_t limits[4] = {};
    GetMission()->GetScenarioLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    for (size_t i = 0; i < kScenarioEdits.size(); ++i) SetDlgItemInt(kScenarioEdits[i], limits[i]);
}

// No text is read here, so a half-typed number does no harm: StoreData takes the text as it stands
// then.
void CMissionCustomProperties::OnLimitChange() { PageEdited(); }

void CMissionCustomProperties::StoreData() {
    CMission& m = *GetMission();
    int32_t limits[4] = {};
    // The present limits are fetched first because they are the fallback for edits without a
    // number. An empty edit keeps its old limit, while "250" stores 100.
    m.GetScenarioLimits(&limits[0], &limits[1], &limits[2], &limits[3]);
    for (size_t i = 0; i < kScenarioEdits.size(); ++i)
        limits[i] = ScenarioLimitOfText(GetDlgItemText(kScenarioEdits[i]), limits[i]);
    m.SetScenarioLimits(limits[0], limits[1], limits[2], limits[3]);
}
