/*
 * Edits a mission's title, forces, player role and general options through a working copy.
 * OnInitDialog picks the two forces the country lists offer, then the base class leads to
 * LoadData, which copies the mission into members and shows them. The change handlers update those
 * members and mark the page edited; StoreData writes them back. Storing has effects beyond the
 * fields: groups follow their force to another country, random choices are pinned when randomness
 * is off, and host settings get defaults when the mission first takes its own.
 */
#include "editor/mission_general_page.h"

#include <algorithm>

#include "editor/editor_globals.h"
#include "editor/msn_view.h"
#include "editor/new_mission_dlg.h"
#include "missions/mission.h"
#include "world/world_objects.h"

namespace {

// The three force lists use consecutive ids from IDC_GEN_FORCE_A, and the handlers rely on this to
// turn an id into a country index.
const DialogResource kGeneralPage{IDD_MISSION_GENERAL, "General", {
    {Control::Static, IDC_STATIC, "Name"},
    {Control::Edit, IDC_GEN_NAME, ""},
    {Control::Static, IDC_STATIC, "Description"},
    {Control::Edit, IDC_GEN_DESCRIPTION, "", Style::MultiLine},
    {Control::GroupBox, IDC_STATIC, "Forces"},
    {Control::Static, IDC_STATIC, "A"},
    {Control::DropList, IDC_GEN_FORCE_A, ""},
    {Control::Static, IDC_STATIC, "B"},
    {Control::DropList, IDC_GEN_FORCE_A + 1, ""},
    {Control::Static, IDC_STATIC, "C"},
    {Control::DropList, IDC_GEN_FORCE_A + 2, ""},
    {Control::Static, IDC_GEN_ROLE_LABEL, "Player Role"},
    {Control::DropList, IDC_GEN_ROLE, ""},
    {Control::Static, IDC_GEN_VIEW_LABEL, "Point of View"},
    {Control::DropList, IDC_GEN_POINT_OF_VIEW, ""},
    {Control::CheckBox, IDC_GEN_READ_ONLY, "Read-only", Style::Disabled},
    {Control::CheckBox, IDC_GEN_RANDOMNESS, "Randomness Enabled"},
    {Control::Static, IDC_GEN_VARIATION_LABEL, "Variation", Style::Hidden},
    {Control::Edit, IDC_GEN_VARIATION, "", Style::Hidden | Style::Number},
    {Control::UpDown, IDC_GEN_VARIATION_SPIN, "", Style::Hidden | Style::BuddyInt},
    {Control::Button, IDC_GEN_NEW_VARIATION, "New", Style::Hidden},
    {Control::Button, IDC_GEN_DELETE_VARIATION, "Delete", Style::Hidden},
    {Control::CheckBox, IDC_GEN_STANDARD_HOST, "Standard 'Host' Settings"},
    {Control::CheckBox, IDC_GEN_ENCRYPT, "Encrypt", Style::Hidden},
    {Control::CheckBox, 1013, "Keep"},
    {Control::Button, 1017, "OK"},
    {Control::Button, 1016, "Apply"},
    {Control::Button, 1015, "Cancel"},
    {Control::Button, 1014, "Help"},
}};

// Short names of the forces 0..8 in the country lists.
constexpr unsigned kForceShortName[9] = {11518, 11502, 11503, 11514, 11515, 11500, 11501, 11516, 11517};
// Entry 0 is role 1, so the list selection is one less than the role in the mission.
constexpr unsigned kRoleNames[3] = {11464, 11465, 11692};

}  // namespace

// Walks the airfields in database order and returns the number of the first one whose object
// belongs to the country, or -1 when there is none. The country is the one the world database
// reports.
int FirstAirfieldOfCountry(int country) {
    const int32_t count = ODT_GetNumAirfields();
    int32_t field = ODT_FirstAirfield();
    for (int32_t i = 0; i < count && field != ODT_NO_AIRFIELD; ++i, field = ODT_NextAirfield())
        if (ODT_GetObjectCountry(ODT_GetAirfieldObject(field)) == country) return field;
    return -1;
}

// Fills in a full set of host settings for a mission that has none of its own. It does not touch
// kHostOwnSettings; StoreData sets that flag afterwards.
void LoadDefaultHostSettings(MissionCore& core) {
    for (int i = 0; i < 6; ++i) {
        // The first four ranges get 17600 and the last two 5000. Minimum, nominal and maximum are
        // equal, so the range has no spread.
        const int32_t range = i < 4 ? 17600 : 5000;
        core.ranges[static_cast<size_t>(i)] = RangeTriple{range, range, range};
    }
    core.gunsRange = 10;
    core.ammoLoad = 1;
    core.difficulty = 0;
    core.enemyToughness = 10;
    core.friendlyToughness = 10;
    core.bomberToughness = 1;
    // Clears four options and sets the tower warnings; the other bits of the byte keep their
    // values.
    core.hostOptions = static_cast<uint8_t>((core.hostOptions & ~(kHostCounters | kHostAllInformation | kHostRadar |
                                                                  kHostEasyLandings)) |
                                            kHostTowerWarnings);
}

// Replaces what a plan leaves open by fixed values, in every variation of every group. This
// overwrites the plans, so turning randomness on again does not bring the old choices back.
void PinRandomChoices(CMission& mission) {
    MissionCore& core = *mission.GetCore();
    for (int g = 0; g < core.groupCount; ++g) {
        const int side = core.groups[static_cast<size_t>(g)].side;
        // Sides count from 1 while sideForce counts from 0; a group outside sides 1 to 3 is
        // treated as force 0.
        const int force = side >= 1 && side <= 3 ? core.sideForce[static_cast<size_t>(side - 1)] : 0;
        for (int v = 0; v < core.variationCount; ++v) {
            GroupPlan* plan = core.Plan(g, v);
            if (!plan) continue;
            // Clears the two lowest bits and keeps the rest, so a word of 7 becomes 4.
            PlanHeaderWord(*plan, 0) &= ~3;
            PlanHeaderWord(*plan, 11) = 0;
            PlanHeaderWord(*plan, 10) = PlanHeaderWord(*plan, 9);
            PlanHeaderWord(*plan, 16) = 0;
            // In this word and the three below, a negative value counts as not chosen and gets a
            // fixed one; zero and above stay as they are. The plane depends on the force of the
            // group's side.
            if (PlanHeaderWord(*plan, 3) < 0) PlanHeaderWord(*plan, 3) = CMission::DefaultPlaneForSide(force);
            if (PlanHeaderWord(*plan, 14) < 0) PlanHeaderWord(*plan, 14) = 1;
            if (PlanHeaderWord(*plan, 12) < 0) PlanHeaderWord(*plan, 12) = 2;
            if (PlanHeaderWord(*plan, 13) < 0) PlanHeaderWord(*plan, 13) = 2;
        }
    }
    // Collapses each range onto its nominal value: 3000, 5000, 8000 as minimum, nominal and
    // maximum becomes 5000 three times.
    for (RangeTriple& r : core.ranges) r.minimum = r.maximum = r.nominal;
}

CMissionGeneralProperties::CMissionGeneralProperties(CEditorSheet* sheet)
    : CEditorPage(kGeneralPage, sheet, {1013, 1017, 1016, 1015, 1014}) {
    BindCommand(IDC_GEN_NAME, EN_CHANGE, &CMissionGeneralProperties::OnNameChange);
    BindCommand(IDC_GEN_DESCRIPTION, EN_CHANGE, &CMissionGeneralProperties::OnDescriptionChange);
    // One handler serves the three lists and receives the control id, from which OnForceList finds
    // the country.
    BindCommandRange(IDC_GEN_FORCE_A, IDC_GEN_FORCE_A + 2, CBN_SELCHANGE, &CMissionGeneralProperties::OnForceList);
    BindCommand(IDC_GEN_ROLE, CBN_SELCHANGE, &CMissionGeneralProperties::OnPlayerRoleChange);
    BindCommand(IDC_GEN_POINT_OF_VIEW, CBN_SELCHANGE, &CMissionGeneralProperties::OnPointOfViewChange);
    BindCommand(IDC_GEN_RANDOMNESS, BN_CLICKED, &CMissionGeneralProperties::OnRandomnessChange);
    BindCommand(IDC_GEN_STANDARD_HOST, BN_CLICKED, &CMissionGeneralProperties::OnStandardHostSettings);
    BindCommand(IDC_GEN_ENCRYPT, BN_CLICKED, &CMissionGeneralProperties::OnEncrypt);
    BindCommand(IDC_GEN_VARIATION, EN_CHANGE, &CMissionGeneralProperties::OnVariationChange);
    BindCommand(IDC_GEN_NEW_VARIATION, BN_CLICKED, &CMissionGeneralProperties::OnNewVariation);
    BindCommand(IDC_GEN_DELETE_VARIATION, BN_CLICKED, &CMissionGeneralProperties::OnDeleteVariation);
}

bool CMissionGeneralProperties::OnInitDialog() {
    // Taken from the view, because the page gets its own mission only in the base class call
    // further down.
    CMission* mission = &GetOwner()->GetView()->Mission();
    const MissionCore& core = *mission->GetCore();
    int force = 0;
    if (core.playerGroup >= 0 && core.playerGroup < core.groupCount) {
        const int side = core.groups[static_cast<size_t>(core.playerGroup)].side;
        if (side >= 1 && side <= 3) force = core.sideForce[static_cast<size_t>(side - 1)];
    }
    // Without a force from the player's group, the first country that has one decides.
    for (size_t k = 0; k < 3 && force == 0; ++k) force = core.sideForce[k];
    // Keeps the force within 1 to 8, because it indexes kForceShortName below and entry 0 there is
    // the list's last choice.
    if (force < 1 || force > 8) force = 1;
    m_eraForce = force;
    m_opposingForce = OpposingForce(force);
    // The order own force, opposing force, force 0 is what ForceOfEntry and EntryOfForce assume;
    // all three places must agree.
    for (int k = 0; k < 3; ++k) {
        CComboBox list(this, IDC_GEN_FORCE_A + k);
        list.AddString(EditorString(kForceShortName[m_eraForce]));
        list.AddString(EditorString(kForceShortName[m_opposingForce]));
        list.AddString(EditorString(kForceShortName[0]));
    }
    CComboBox roles(this, IDC_GEN_ROLE);
    for (unsigned id : kRoleNames) roles.AddString(EditorString(id));
    CComboBox views(this, IDC_GEN_POINT_OF_VIEW);
    for (unsigned i = 0; i < 8; ++i) views.AddString(EditorString(kStrFirstPointOfView + i));
    CEditorPage::OnInitDialog();  // takes the mission and reads it
    if (mission->IsReadOnly()) {
        CEdit(this, IDC_GEN_NAME).SetReadOnly();
        CEdit(this, IDC_GEN_DESCRIPTION).SetReadOnly();
        for (int id : {IDC_GEN_FORCE_A, IDC_GEN_FORCE_A + 1, IDC_GEN_FORCE_A + 2, IDC_GEN_ROLE, IDC_GEN_RANDOMNESS,
                       IDC_GEN_POINT_OF_VIEW, IDC_GEN_STANDARD_HOST})
            EnableDlgItem(id, false);
    }
    return true;
}

// Entry 2 gives force 0, and so does -1, the value of a list without a selection.
int CMissionGeneralProperties::ForceOfEntry(int entry) const {
    return entry == 0 ? m_eraForce : entry == 1 ? m_opposingForce : 0;
}

// A force that is neither of the two offered shows as the last entry, although m_forces keeps its
// real value until the user changes that list.
int CMissionGeneralProperties::EntryOfForce(int force) const {
    return force == m_eraForce ? 0 : force == m_opposingForce ? 1 : 2;
}

void CMissionGeneralProperties::ShowForce(int country) {
    CComboBox(this, IDC_GEN_FORCE_A + country).SetCurSel(EntryOfForce(m_forces[static_cast<size_t>(country)]));
}

// Fills the members before the controls, because setting a text can raise EN_CHANGE and its
// handler copies the control back into the member.
void CMissionGeneralProperties::LoadData() {
    CMission& m = *GetMission();
    const MissionCore& core = *m.GetCore();
    m_variation = GetOwner()->GetView()->GetCurrentVariation();
    m_name = m.GetMissionTitle();
    m_description = m.GetShortDescription();
    for (size_t k = 0; k < 3; ++k) m_forces[k] = core.sideForce[k];
    m_playerRole = core.missionRole;
    m_readOnly = m.IsReadOnly();
    // Bit 0 of the options is the randomness switch; StoreData changes only this bit.
    m_randomness = core.options & 1;
    m_encrypted = m.IsEncrypted();
    // The mission stores the opposite of the check box: the flag means own settings, the box
    // standard ones.
    m_standardHost = (core.hostOptions & kHostOwnSettings) ? 0 : 1;
    m_pointOfView = m.GetPointOfView();

    CEdit(this, IDC_GEN_NAME).LimitText(20);
    SetDlgItemText(IDC_GEN_NAME, m_name);
    CEdit(this, IDC_GEN_DESCRIPTION).LimitText(60);
    SetDlgItemText(IDC_GEN_DESCRIPTION, m_description);
    for (int k = 0; k < 3; ++k) ShowForce(k);
    CComboBox(this, IDC_GEN_ROLE).SetCurSel(m_playerRole - 1);
    CComboBox(this, IDC_GEN_POINT_OF_VIEW).SetCurSel(m_pointOfView);
    CheckDlgButton(IDC_GEN_READ_ONLY, m_readOnly ? BST_CHECKED : BST_UNCHECKED);
    EnableDlgItem(IDC_GEN_READ_ONLY, false);
    CheckDlgButton(IDC_GEN_RANDOMNESS, m_randomness ? BST_CHECKED : BST_UNCHECKED);
    // An online briefing hides the role, the point of view and the randomness switch. Their
    // members are still loaded, so StoreData writes back the values read here.
    const bool offline = !m.IsOnlineBriefing();
    for (int id : {IDC_GEN_ROLE, IDC_GEN_ROLE_LABEL, IDC_GEN_POINT_OF_VIEW, IDC_GEN_VIEW_LABEL, IDC_GEN_RANDOMNESS})
        ShowDlgItem(id, offline);
    for (int id : {IDC_GEN_VARIATION_LABEL, IDC_GEN_VARIATION, IDC_GEN_VARIATION_SPIN, IDC_GEN_NEW_VARIATION,
                   IDC_GEN_DELETE_VARIATION})
        ShowDlgItem(id, false);
    // The sheet has the Advanced and Ranges pages, so a mission may switch to its own host
    // settings here.
    CheckDlgButton(IDC_GEN_STANDARD_HOST, m_standardHost ? BST_CHECKED : BST_UNCHECKED);
}

void CMissionGeneralProperties::OnNameChange() {
    m_name = GetDlgItemText(IDC_GEN_NAME);
    PageEdited();
}

void CMissionGeneralProperties::OnDescriptionChange() {
    m_description = GetDlgItemText(IDC_GEN_DESCRIPTION);
    PageEdited();
}

// Turns the control id into a country index from 0 to 2.
void CMissionGeneralProperties::OnForceList(UINT id) { OnForceChange(static_cast<int>(id) - IDC_GEN_FORCE_A); }

// Gives the country its new force and, outside an online briefing, hands its old one to the
// country that already had the new one. With forces 1, 5, 0, choosing 5 for the first list gives
// 5, 1, 0. Countries with different forces thus stay different.
void CMissionGeneralProperties::OnForceChange(int country) {
    const size_t k = static_cast<size_t>(country);
    const int old = m_forces[k];
    m_forces[k] = ForceOfEntry(CComboBox(this, IDC_GEN_FORCE_A + country).GetCurSel());
    if (!GetMission()->IsOnlineBriefing()) {
        for (size_t other = 0; other < 3; ++other) {
            // Force 0 is swapped like the others: from 1, 5, 0, choosing the last entry for the
            // first list gives 0, 5, 1.
            if (other == k || m_forces[other] != m_forces[k]) continue;
            m_forces[other] = old;
            ShowForce(static_cast<int>(other));
            break;
        }
    }
    PageEdited();
}

void CMissionGeneralProperties::OnPlayerRoleChange() {
    // The reverse of the step in LoadData: selection 0 is role 1.
    m_playerRole = CComboBox(this, IDC_GEN_ROLE).GetCurSel() + 1;
    PageEdited();
}

void CMissionGeneralProperties::OnPointOfViewChange() {
    m_pointOfView = CComboBox(this, IDC_GEN_POINT_OF_VIEW).GetCurSel();
    PageEdited();
}

void CMissionGeneralProperties::OnRandomnessChange() {
    m_randomness = IsDlgButtonChecked(IDC_GEN_RANDOMNESS) == BST_CHECKED;
    PageEdited();
}

void CMissionGeneralProperties::OnStandardHostSettings() {
    m_standardHost = IsDlgButtonChecked(IDC_GEN_STANDARD_HOST) == BST_CHECKED;
    PageEdited();
}

void CMissionGeneralProperties::OnEncrypt() {
    // Flips the loaded value and does not read the check box, whose state LoadData does not set.
    m_encrypted = !m_encrypted;
    PageEdited();
}

void CMissionGeneralProperties::OnVariationChange() {
    CMsnView* view = GetOwner()->GetView();
    const int position = CSpinButtonCtrl(this, IDC_GEN_VARIATION_SPIN).GetPos();
    // The spin control counts from 1 and the view from 0, so position 3 selects variation 2. The
    // test skips a change that only shows the current variation and would select it again.
    if (position != view->GetCurrentVariation() + 1) view->SelectVariation(position - 1);
}

void CMissionGeneralProperties::OnNewVariation() { GetOwner()->GetView()->NewVariation(-1); }
void CMissionGeneralProperties::OnDeleteVariation() { GetOwner()->GetView()->DeleteVariation(); }

// The order matters: group moves are worked out while the core still holds the old forces, and
// random choices are pinned only after sides and forces are final.
void CMissionGeneralProperties::StoreData() {
    CMission& m = *GetMission();
    MissionCore& core = *m.GetCore();
    m.SetTitle(m_name);
    m.SetShortDescription(m_description);
    m.SetPointOfView(m_pointOfView);

    // Where each country's groups go: to the country that now has their force.
    std::array<int, 4> moveTo{0, 1, 2, 3};
    // Looks for the country whose new force is this one's old force. Going from 1, 5, 0 to 5, 1, 0
    // sends side 1 to 2 and side 2 to 1. When nobody has the old force any more, the groups stay
    // where they are.
    for (size_t k = 0; k < 3; ++k) {
        const int old = core.sideForce[k];
        if (old != 0 && old != m_forces[k])
            for (size_t other = 0; other < 3; ++other)
                if (other != k && m_forces[other] == old) {
                    moveTo[k + 1] = static_cast<int>(other) + 1;
                    break;
                }
        // Overwriting the entry inside the loop is harmless, since the search compares with
        // m_forces and later rounds read only their own entry.
        core.sideForce[k] = m_forces[k];
    }
    for (int g = 0; g < core.groupCount; ++g) {
        MissionGroupInfo& info = core.groups[static_cast<size_t>(g)];
        // Skips sides outside 1 to 3, which have no force, and sides that do not move. Each group
        // is moved once, so a swap of two countries does not undo itself.
        if (info.side < 1 || info.side > 3 || moveTo[static_cast<size_t>(info.side)] == info.side) continue;
        info.side = moveTo[static_cast<size_t>(info.side)];
        // A moved group needs a base in its new country. If that country has no airfield, the side
        // still changes but the plans keep their old fields.
        const int field = FirstAirfieldOfCountry(info.side);
        if (field < 0) continue;
        for (int v = 0; v < core.variationCount; ++v)
            if (GroupPlan* plan = core.Plan(g, v)) {
                plan->baseAirfield = field;
                // A recovery airfield of 0 is kept as it is; only a plan that names one is pointed
                // to the new field.
                if (plan->recoveryAirfield != 0) plan->recoveryAirfield = field;
            }
    }

    core.missionRole = m_playerRole;
    m.SetReadOnly(m_readOnly);
    core.options = (core.options & ~1) | (m_randomness ? 1 : 0);
    m.SetEncryption(m_encrypted);
    // Follows the group moves because the default plane is chosen from the group's side and that
    // side's force, both just rewritten.
    if (!m_randomness) PinRandomChoices(m);
    // Loads defaults only on the change from standard to own settings. It must test the flag
    // before the lines below set it; a mission that already has its own settings keeps them at
    // each later Apply.
    if (!m_standardHost && !(core.hostOptions & kHostOwnSettings)) LoadDefaultHostSettings(core);
    if (m_standardHost)
        core.hostOptions = static_cast<uint8_t>(core.hostOptions & ~kHostOwnSettings);
    else
        core.hostOptions = static_cast<uint8_t>(core.hostOptions | kHostOwnSettings);
}
