/*
 * Lists the facilities of the world database with the mission's own changes laid over them.
 * OnInitDialog walks kFamilies into m_facilities, whose index is also the line number in the list
 * box. LoadData then fills m_names, m_countries and m_unmanned, keyed by world object, and the
 * facility getters read names and countries from these before asking the database. Selecting a
 * line copies one facility into the edit controls, Update writes the changed fields back to the
 * tables, and StoreData carries the tables into the mission. The reassign dialog only returns two
 * country numbers; the page makes the change.
 */
#include "editor/mission_countryside_page.h"

#include "editor/editor_globals.h"
#include "editor/msn_view.h"
#include "missions/mission.h"
#include "world/world_objects.h"

namespace {

// The lists and the kind box start empty and are filled at run time. The last five buttons are the
// ones the constructor passes to CEditorPage by id, so both places must change together.
const DialogResource kCountrysidePage{IDD_MISSION_COUNTRYSIDE, "Countryside", {
    {Control::ListBox, IDC_CS_LIST, ""},
    {Control::GroupBox, IDC_CS_KIND_BOX, ""},
    {Control::Edit, IDC_CS_NAME, ""},
    {Control::DropList, IDC_CS_COUNTRY, ""},
    {Control::CheckBox, IDC_CS_MANNED, "Anti-Aircraft Artillery Manned"},
    {Control::Button, IDC_CS_UPDATE, "Update"},
    {Control::Static, 1373, "Theater"},
    {Control::DropList, IDC_CS_THEATER, ""},
    {Control::Button, IDC_CS_REASSIGN, "Reassign Entire Country"},
    {Control::CheckBox, 1025, "Keep"},
    {Control::Button, 1026, "OK"},
    {Control::Button, 1027, "Apply"},
    {Control::Button, 1028, "Cancel"},
    {Control::Button, 1029, "Help"},
}};

const DialogResource kReassignDialog{IDD_REASSIGN_COUNTRY, "Reassign Entire Country", {
    {Control::Static, IDC_STATIC, "Reassign all"},
    {Control::DropList, IDC_REASSIGN_FROM, ""},
    {Control::Static, IDC_STATIC, "facilities to"},
    {Control::DropList, IDC_REASSIGN_TO, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
    {Control::Button, IDC_REASSIGN_HELP, "Help"},
}};

// The index is the country number, so a selection in a list filled from here can be used as a
// country without translation.
constexpr const char* kCountryLetters[4] = {"N", "A", "B", "C"};

void FillCountries(CDialog* dlg, int id) {
    CComboBox list(dlg, id);
    for (const char* letter : kCountryLetters) list.AddString(letter);
}

// One facility kind of the world database: its walk, its count and its names.
struct FacilityFamily {
    // The number by which the mission's facility calls know this kind; the values are not
    // consecutive, so it cannot serve as an index into kFamilies.
    int kind;
    // String id of the word that stands for the kind in the list line and on the group box.
    unsigned word;
    int32_t (*count)();
    int32_t (*first)();
    int32_t (*next)();
    // Turns a facility number into its world object, the key of the page's tables.
    int32_t (*object)(int32_t);
    const char* (*name)(int32_t);
    // The value that first and next give when the walk has run out.
    int32_t none;
};

// The order of the rows is the order of the list box, since OnInitDialog walks them from top to
// bottom.
const FacilityFamily kFamilies[] = {
    {1, 11922, ODT_GetNumAirfields, ODT_FirstAirfield, ODT_NextAirfield, ODT_GetAirfieldObject, ODT_GetAirfieldName,
     ODT_NO_AIRFIELD},
    {2, 11924, ODT_GetNumFactories, ODT_FirstFactory, ODT_NextFactory, ODT_GetFactoryObject, ODT_GetFactoryName,
     ODT_NO_FACTORY},
    {5, 11925, ODT_GetNumPlaneFactories, ODT_FirstPlaneFactory, ODT_NextPlaneFactory, ODT_GetPlaneFactoryObject,
     ODT_GetPlaneFactoryName, ODT_NO_PLANE_FACTORY},
    {3, 11926, ODT_GetNumDepots, ODT_FirstDepot, ODT_NextDepot, ODT_GetDepotObject, ODT_GetDepotName, ODT_NO_DEPOT},
    {9, 11923, ODT_GetNumCities, ODT_FirstCity, ODT_NextCity, ODT_GetCityObject, ODT_GetCityName, ODT_NO_CITY},
};

// Searches by kind and gives null for a kind without a row; the callers then fall back to an empty
// text.
const FacilityFamily* FamilyOfKind(int kind) {
    for (const FacilityFamily& f : kFamilies)
        if (f.kind == kind) return &f;
    return nullptr;
}

}  // namespace

CReassignCountryDlg::CReassignCountryDlg(CWnd* parent) : CDialog(kReassignDialog, parent) {
    BindCommand(IDC_REASSIGN_HELP, BN_CLICKED, &CReassignCountryDlg::OnHelp);
}

// The help topic is the dialog id above the base for dialogs: 170 is 0xAA, so this opens topic
// 0x200AA.
void CReassignCountryDlg::OnHelp() { WinHelp(0x20000 + IDD_REASSIGN_COUNTRY); }

bool CReassignCountryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    FillCountries(this, IDC_REASSIGN_FROM);
    FillCountries(this, IDC_REASSIGN_TO);
    // The lists must hold their entries before a selection can be made, so this follows both
    // fills.
    CComboBox(this, IDC_REASSIGN_FROM).SetCurSel(m_from);
    CComboBox(this, IDC_REASSIGN_TO).SetCurSel(m_to);
    return true;
}

// Reads the lists before the base class ends the dialog, because the caller looks at m_from and
// m_to only after DoModal has returned. With no selection GetCurSel gives -1, which becomes
// country 0.
void CReassignCountryDlg::OnOK() {
    m_from = std::max(0, CComboBox(this, IDC_REASSIGN_FROM).GetCurSel());
    m_to = std::max(0, CComboBox(this, IDC_REASSIGN_TO).GetCurSel());
    CDialog::OnOK();
}

// The three edit controls share one handler that only unlocks Update; their contents are not read
// until that button is pressed.
CMissionCountrysideProperties::CMissionCountrysideProperties(CEditorSheet* sheet)
    : CEditorPage(kCountrysidePage, sheet, {1025, 1026, 1027, 1028, 1029}) {
    BindCommand(IDC_CS_LIST, LBN_SELCHANGE, &CMissionCountrysideProperties::OnFacilitySelChange);
    BindCommand(IDC_CS_UPDATE, BN_CLICKED, &CMissionCountrysideProperties::OnUpdateFacility);
    BindCommand(IDC_CS_REASSIGN, BN_CLICKED, &CMissionCountrysideProperties::OnReassignCountry);
    BindCommand(IDC_CS_THEATER, CBN_SELCHANGE, &CMissionCountrysideProperties::OnTheaterChange);
    BindCommand(IDC_CS_NAME, EN_CHANGE, &CMissionCountrysideProperties::OnSelectionEdited);
    BindCommand(IDC_CS_COUNTRY, CBN_SELCHANGE, &CMissionCountrysideProperties::OnSelectionEdited);
    BindCommand(IDC_CS_MANNED, BN_CLICKED, &CMissionCountrysideProperties::OnSelectionEdited);
}

bool CMissionCountrysideProperties::OnInitDialog() {
    CEdit(this, IDC_CS_NAME).LimitText(14);
    CComboBox theaters(this, IDC_CS_THEATER);
    // The entries follow the theater numbers 0 to 7, so the selection is the value kept in the
    // mission core.
    for (unsigned i = 0; i < 8; ++i) theaters.AddString(EditorString(kStrFirstTerrain + i));
    FillCountries(this, IDC_CS_COUNTRY);
    m_facilities.clear();
    for (const FacilityFamily& f : kFamilies) {
        const int32_t count = f.count();
        int32_t number = f.first();
        // Stops at the count or at the family's end value, whichever comes first, so an empty
        // family adds nothing.
        for (int32_t i = 0; i < count && number != f.none; ++i, number = f.next())
            m_facilities.push_back(Facility{f.kind, number, f.object(number)});
    }
    // Comes last because the base class leads to LoadData, which needs the filled lists and
    // m_facilities.
    return CEditorPage::OnInitDialog();
}

// The page's table wins over the world database, so a country set by Update or by a reassignment
// shows before Apply. The index must be below FacilityCount, as it is not checked here.
int CMissionCountrysideProperties::GetFacilityCountry(size_t facility) const {
    const Facility& f = m_facilities[facility];
    if (auto it = m_countries.find(f.object); it != m_countries.end()) return it->second;
    return ODT_GetObjectCountry(f.object);
}

std::string CMissionCountrysideProperties::GetFacilityName(size_t facility) const {
    const Facility& f = m_facilities[facility];
    if (auto it = m_names.find(f.object); it != m_names.end()) return it->second;
    const FacilityFamily* family = FamilyOfKind(f.kind);
    const char* name = family ? family->name(f.number) : nullptr;
    // A missing family or a null name becomes an empty string, since a std::string must not be
    // built from null.
    return name ? name : "";
}

bool CMissionCountrysideProperties::IsFacilityUnmanned(size_t facility) const {
    return m_unmanned.count(m_facilities[facility].object) != 0;
}

std::string CMissionCountrysideProperties::GetFacilityKindText(size_t facility) const {
    const FacilityFamily* family = FamilyOfKind(m_facilities[facility].kind);
    return family ? EditorString(family->word) : "";
}

// Countries outside 1 to 3 are written as N. A manned facility of country 2 named Field gives its
// kind word followed by " B:Field " and no closing word; string 11921 is added only when it is
// unmanned.
std::string CMissionCountrysideProperties::FormatFacilityLine(size_t facility) const {
    const int country = GetFacilityCountry(facility);
    const char* letter = country >= 1 && country <= 3 ? kCountryLetters[country] : "N";
    return GetFacilityKindText(facility) + " " + letter + ":" + GetFacilityName(facility) + " " +
           (IsFacilityUnmanned(facility) ? EditorString(11921) : "");
}

// Emptying the list loses its selection, so the index is saved and set again. It still names the
// same facility because m_facilities keeps its order.
void CMissionCountrysideProperties::RebuildList() {
    CListBox list(this, IDC_CS_LIST);
    const int selected = list.GetCurSel();
    list.ResetContent();
    for (size_t i = 0; i < m_facilities.size(); ++i) list.AddString(FormatFacilityLine(i));
    if (selected >= 0) list.SetCurSel(selected);
}

// Returns the page to the mission's state with nothing selected: the edit controls stay locked
// until a line is chosen, and table changes that were not stored are dropped.
void CMissionCountrysideProperties::LoadData() {
    const CMission& m = *GetMission();
    m_variation = GetOwner()->GetView()->GetCurrentVariation();
    m_theater = m.GetCore()->theater;
    CComboBox(this, IDC_CS_THEATER).SetCurSel(m_theater);
    SetDlgItemText(IDC_CS_KIND_BOX, "");
    SetDlgItemText(IDC_CS_NAME, "");
    EnableDlgItem(IDC_CS_NAME, false);
    if (m.IsReadOnly()) CEdit(this, IDC_CS_NAME).SetReadOnly();
    CComboBox(this, IDC_CS_COUNTRY).SetCurSel(0);
    EnableDlgItem(IDC_CS_COUNTRY, false);
    CheckDlgButton(IDC_CS_MANNED, BST_UNCHECKED);
    EnableDlgItem(IDC_CS_MANNED, false);
    EnableDlgItem(IDC_CS_UPDATE, false);
    // A read-only mission takes no edits of its countryside, whole countries included.
    EnableDlgItem(IDC_CS_REASSIGN, !m.IsReadOnly());
    m_names.clear();
    m_countries.clear();
    m_unmanned.clear();
    // Only real overrides enter the tables. An empty name or a side outside 0 to 3 leaves the
    // entry out, so the getters fall through to the database; side 0 is a valid override.
    for (const Facility& f : m_facilities) {
        const std::string name = m.LookupFacilityName(f.kind, f.number);
        if (!name.empty()) m_names[f.object] = name;
        const int32_t side = m.GetFacilitySide(f.kind, f.number);
        if (side >= 0 && side <= 3) m_countries[f.object] = side;
        if (m.IsInDefenseList(f.kind, f.number, m_variation)) m_unmanned.insert(f.object);
    }
    // Clears the selection first, because RebuildList would otherwise restore the old one over the
    // locked controls. The rebuild must follow the loop above, as its lines are made from the
    // tables.
    CListBox(this, IDC_CS_LIST).SetCurSel(-1);
    RebuildList();
}

void CMissionCountrysideProperties::OnFacilitySelChange() {
    const int selected = CListBox(this, IDC_CS_LIST).GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) >= m_facilities.size()) return;
    const size_t f = static_cast<size_t>(selected);
    // The m_shown values remember what the controls started with, so that Update can tell which
    // fields the user changed.
    m_shownName = GetFacilityName(f);
    m_shownCountry = GetFacilityCountry(f);
    m_shownUnmanned = IsFacilityUnmanned(f);
    SetDlgItemText(IDC_CS_KIND_BOX, GetFacilityKindText(f));
    SetDlgItemText(IDC_CS_NAME, m_shownName);
    CComboBox(this, IDC_CS_COUNTRY).SetCurSel(m_shownCountry >= 1 && m_shownCountry <= 3 ? m_shownCountry : 0);
    // The box says manned while the table records unmanned, so the state is reversed here and
    // again in OnUpdateFacility.
    CheckDlgButton(IDC_CS_MANNED, m_shownUnmanned ? BST_UNCHECKED : BST_CHECKED);
    const CMission& m = *GetMission();
    if (!m.IsReadOnly() && !m.IsOnlineBriefing()) {
        // Name and country hold for the whole mission and open only in variation 0; the manned box
        // belongs to the current variation and opens in each.
        const bool first = m_variation == 0;
        EnableDlgItem(IDC_CS_NAME, first);
        CEdit(this, IDC_CS_NAME).SetReadOnly(!first);
        EnableDlgItem(IDC_CS_COUNTRY, first);
        EnableDlgItem(IDC_CS_MANNED, true);
    }
    // Must stay last: filling the name field can raise EN_CHANGE, whose handler enables Update
    // although the user has edited nothing.
    EnableDlgItem(IDC_CS_UPDATE, false);
}

void CMissionCountrysideProperties::OnSelectionEdited() { EnableDlgItem(IDC_CS_UPDATE, true); }

void CMissionCountrysideProperties::OnUpdateFacility() {
    CListBox list(this, IDC_CS_LIST);
    const int selected = list.GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) >= m_facilities.size()) return;
    const Facility& f = m_facilities[static_cast<size_t>(selected)];
    const std::string name = GetDlgItemText(IDC_CS_NAME);
    const int country = std::max(0, CComboBox(this, IDC_CS_COUNTRY).GetCurSel());
    const bool unmanned = IsDlgButtonChecked(IDC_CS_MANNED) != BST_CHECKED;
    // Only a changed field becomes an override, so an untouched name keeps following the database.
    // The chained assignment also moves the baseline, and a second Update without edits writes
    // nothing.
    if (name != m_shownName) m_names[f.object] = m_shownName = name;
    if (country != m_shownCountry) m_countries[f.object] = m_shownCountry = country;
    if (unmanned && !m_shownUnmanned) m_unmanned.insert(f.object);
    if (!unmanned && m_shownUnmanned) m_unmanned.erase(f.object);
    m_shownUnmanned = unmanned;
    PageEdited();
    EnableDlgItem(IDC_CS_UPDATE, false);
    // The line is replaced by deleting and inserting it at the same index, which keeps lines and
    // m_facilities in step; the deletion drops the selection, so it is set again.
    list.DeleteString(selected);
    list.InsertString(selected, FormatFacilityLine(static_cast<size_t>(selected)));
    list.SetCurSel(selected);
}

void CMissionCountrysideProperties::OnReassignCountry() {
    if (GetMission()->IsReadOnly()) return;
    CReassignCountryDlg dlg(this);
    if (dlg.DoModal() == IDOK && dlg.m_from != dlg.m_to) {
        // Compares the country now in effect, earlier changes on the page included, and writes
        // only to the table; the mission gets the result in StoreData.
        for (size_t i = 0; i < m_facilities.size(); ++i)
            if (GetFacilityCountry(i) == dlg.m_from) m_countries[m_facilities[i].object] = dlg.m_to;
        RebuildList();
    }
    PageEdited();
}

void CMissionCountrysideProperties::OnTheaterChange() {
    m_theater = CComboBox(this, IDC_CS_THEATER).GetCurSel();
    PageEdited();
}

// Writes the theater first, then the facility tables, and calls ApplyFacilities once after the
// whole loop.
void CMissionCountrysideProperties::StoreData() {
    CMission& m = *GetMission();
    MissionCore& core = *m.GetCore();
    // A negative theater means the list had no selection, and the mission then keeps its own. The
    // notice appears only when the number really changes.
    if (m_theater >= 0 && m_theater != core.theater) {
        core.theater = m_theater;
        AfxMessageBox(EditorString(kStrTheaterChangeLater), MB_OK | MB_ICONINFORMATION);
    }
    for (const Facility& f : m_facilities) {
        if (auto it = m_names.find(f.object); it != m_names.end()) m.StoreFacilityName(f.kind, f.number, it->second);
        if (auto it = m_countries.find(f.object); it != m_countries.end())
            m.SetFacilitySide(f.kind, f.number, it->second);
        const bool unmanned = m_unmanned.count(f.object) != 0;
        // Compares with the mission's list for this variation and calls the setter only on a
        // difference, so unchanged facilities are left alone.
        if (unmanned != (m.IsInDefenseList(f.kind, f.number, m_variation) != 0))
            m.SetInDefenseList(f.kind, f.number, m_variation, unmanned ? 1 : 0);
    }
    m.ApplyFacilities();
}
