/*
 * Shows and edits one player group of the mission: its name, members, plane, airfields, fuel and
 * bombs. OnInitDialog fills the controls from the group and its plan, then disables them according
 * to the user's role and the scenario state. Plan fields and the name are written back in OnOK,
 * whereas the Add and Remove buttons work on the group directly. Numbers of airfields and plane
 * types travel as item data of the list rows, so a row's position has no meaning of its own.
 */
#include "online/mission_group_info.h"

#include <algorithm>

#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "frontend/online_link.h"
#include "missions/mission.h"
#include "online/player_groups.h"
#include "world/world_objects.h"

namespace {

const DialogResource kMissionGroupInfoDialog{248, "Group Information", {
    {Control::Static, IDC_STATIC, "Name:"},
    {Control::Edit, CMissionGroupInfoDlg::kName, ""},
    {Control::Static, IDC_STATIC, "Members:"},
    {Control::ListBox, CMissionGroupInfoDlg::kMembers, ""},
    {Control::Button, CMissionGroupInfoDlg::kAdd, "&Add..."},
    {Control::Button, CMissionGroupInfoDlg::kRemove, "&Remove"},
    {Control::Static, IDC_STATIC, "Plane/Vehicle:"},
    {Control::DropList, CMissionGroupInfoDlg::kPlane, ""},
    {Control::Static, IDC_STATIC, "Home Airfield:"},
    {Control::DropList, CMissionGroupInfoDlg::kHome, ""},
    {Control::Static, IDC_STATIC, "Final Airfield:"},
    {Control::DropList, CMissionGroupInfoDlg::kFinal, ""},
    {Control::Static, IDC_STATIC, "Fuel:"},
    {Control::Edit, CMissionGroupInfoDlg::kFuel, ""},
    {Control::Static, IDC_STATIC, "Bombs:"},
    {Control::Edit, CMissionGroupInfoDlg::kBombs, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

// Falls back to the first row when no row carries the value, and returns -1 for an empty list.
int SelectByData(CComboBox& list, int32_t data) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (static_cast<int32_t>(list.GetItemData(i)) == data) return list.SetCurSel(i);
    return list.GetCount() > 0 ? list.SetCurSel(0) : -1;
}

}  // namespace

// An unknown type and a negative store count both give 0, so no bombs can be planned for them.
int32_t MaxBombsOfType(int32_t type) {
    const PlaneData* data = GetPlaneData(type);
    return data ? std::max<int32_t>(data->defaultStores, 0) : 0;
}

// The inner max keeps the upper bound from falling below 0, which std::clamp requires. With a
// limit of 4, a typed 9 becomes 4 and -3 becomes 0.
int32_t ClampPlanBombs(int32_t typed, int32_t maxBombs) { return std::clamp(typed, 0, std::max(maxBombs, 0)); }

int32_t ClampPlanFuel(int32_t typed) { return std::clamp(typed, 0, 100); }

// The dialog keeps plain pointers and owns neither object, so group and list must outlive it. The
// group must not be null, since OnInitDialog uses it unchecked; the list may be null, but then a
// rename is refused.
CMissionGroupInfoDlg::CMissionGroupInfoDlg(CPlayerGroup* group, CGroupList* list, int32_t key)
    : CDialog(kMissionGroupInfoDialog), m_pGroup(group), m_pList(list), m_nKey(key) {
    BindCommand(kAdd, std::function<void()>([this] { AddTypedMembers(*this, kMembers, *m_pGroup, m_pList, m_nKey); }));
    BindCommand(kRemove, std::function<void()>([this] { RemoveSelectedMembers(*this, kMembers, *m_pGroup, m_pList, m_nKey); }));
}

// The plan is looked up afresh at each call instead of being kept, so a mission that went away or
// a group index outside the mission's range yields null rather than a stale pointer.
GroupPlan* CMissionGroupInfoDlg::Plan() const {
    if (!g_pMission || !m_pGroup) return nullptr;
    MissionCore* core = g_pMission->GetCore();
    const int16_t index = m_pGroup->m_missionGroupIndex;
    return index >= 0 && index < core->groupCount ? core->Plan(index, 0) : nullptr;
}

bool CMissionGroupInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const GroupPlan* plan = Plan();
    // Without a plan the dialog still opens, showing the values of an empty one.
    const GroupPlan none{};
    const GroupPlan& p = plan ? *plan : none;
    SetDlgItemInt(kBombs, p.bombs);
    SetDlgItemInt(kFuel, p.fuel);
    SetDlgItemText(kName, m_pGroup->GetDisplayName());
    // A recovery airfield of 0 means the group returns to its base: base 12 with recovery 0
    // selects 12 in both lists, and OK then stores 12 explicitly.
    const int32_t home = p.baseAirfield, final = p.recoveryAirfield == 0 ? home : p.recoveryAirfield;
    CComboBox homeList(this, kHome), finalList(this, kFinal), planeList(this, kPlane);
    for (int32_t field = ODT_FirstAirfield(); field != ODT_NO_AIRFIELD && field != 0; field = ODT_NextAirfield()) {
        // Airfields of other countries are not offered.
        if (ODT_GetObjectCountry(ODT_GetAirfieldObject(field)) != g_User.GetCountry()) continue;
        const char* name = ODT_GetAirfieldName(field);
        for (CComboBox* list : {&homeList, &finalList}) {
            const int at = list->AddString(name ? name : "");
            list->SetItemData(at, static_cast<uintptr_t>(field));
        }
    }
    SelectByData(homeList, home);
    SelectByData(finalList, final);
    for (int type = 2; type < kPlaneTypeTotal; ++type) {
        if (GetPlaneCapabilities(type) & kCapNotOffered) continue;
        char buffer[64] = {};
        LoadPlaneTypeName(type, buffer, sizeof buffer);
        const int at = planeList.AddString(buffer);
        planeList.SetItemData(at, static_cast<uintptr_t>(type));
    }
    // Unlike the airfield lists this has no fallback to the first row, so a plan whose type is not
    // offered does not silently get another plane.
    for (int i = 0; i < planeList.GetCount(); ++i)
        if (static_cast<int32_t>(planeList.GetItemData(i)) == p.planeType) planeList.SetCurSel(i);
    // The limit starts from the plan's own type, even if that type is not in the list;
    // OnPlaneChosen replaces it when the user picks another.
    m_nMaxBombs = MaxBombsOfType(p.planeType);
    CListBox members(this, kMembers);
    for (const std::string& sign : m_pGroup->Members()) members.AddString(sign);
    // State 2 locks the dialog for the officer too, and OnOK repeats this test; state 1 locks just
    // the home airfield.
    if (!UserIsBriefingOfficer() || g_scenarioState == 2) {
        for (const int id : {kAdd, kRemove, kHome, kFinal, kFuel, kBombs, kName, kPlane}) EnableDlgItem(id, false);
    } else if (g_scenarioState == 1) {
        EnableDlgItem(kHome, false);
    }
    return true;
}

// Changes the limit alone. A bomb count already typed stays as it is until OnOK clamps it to the
// new limit.
void CMissionGroupInfoDlg::OnPlaneChosen() {
    CComboBox planeList(this, kPlane);
    const int sel = planeList.GetCurSel();
    if (sel >= 0) m_nMaxBombs = MaxBombsOfType(static_cast<int32_t>(planeList.GetItemData(sel)));
}

bool CMissionGroupInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Either notification may announce a choice; handling both is harmless because the limit is
    // simply computed again.
    if (LOWORD(wParam) == kPlane && (HIWORD(wParam) == CBN_SELENDOK || HIWORD(wParam) == CBN_SELCHANGE)) {
        OnPlaneChosen();
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CMissionGroupInfoDlg::OnOK() {
    // Only the officer changes the mission; for everyone else OK just closes.
    if (!UserIsBriefingOfficer() || g_scenarioState == 2) {
        DestroyWindow();
        return;
    }
    bool bombsOk = false, fuelOk = false;
    const int bombs = GetDlgItemInt(kBombs, &bombsOk, true), fuel = GetDlgItemInt(kFuel, &fuelOk, true);
    // From here on, bad input returns with the window still open and nothing changed, so the user
    // can correct it.
    if (!bombsOk || !fuelOk) return;
    const std::string name = GetDlgItemText(kName);
    if (SplitGroupTokens(name).empty()) return;
    // The rename comes before the plan is touched, so a refused name leaves the plan unchanged. An
    // unchanged name skips the list altogether, which lets OK work without one.
    if (name != m_pGroup->GetDisplayName() && (!m_pList || !m_pList->RenameGroup(m_nKey, name))) return;
    GroupPlan* plan = Plan();
    if (plan) {
        plan->bombs = ClampPlanBombs(bombs, m_nMaxBombs);
        plan->fuel = ClampPlanFuel(fuel);
        CComboBox planeList(this, kPlane), homeList(this, kHome), finalList(this, kFinal);
        if (planeList.GetCurSel() >= 0) plan->planeType = static_cast<int32_t>(planeList.GetItemData(planeList.GetCurSel()));
        if (homeList.GetCurSel() >= 0) plan->baseAirfield = static_cast<int32_t>(homeList.GetItemData(homeList.GetCurSel()));
        if (finalList.GetCurSel() >= 0)
            plan->recoveryAirfield = static_cast<int32_t>(finalList.GetItemData(finalList.GetCurSel()));
    }
    // Sent after the plan is written, so that a handler reading it finds the new values.
    if (g_pConferenceView) g_pConferenceView->PostCommand(kCmdBriefingMissionChanged);
    if (m_pList && m_pList->GetCurSel() >= 0) {
        // The selected row may show a different group from the one edited, so the briefing
        // selection follows the row and not m_pGroup.
        const CPlayerGroup* selected = m_pList->GetGroupOfRow(m_pList->GetCurSel());
        if (selected && selected->m_isMissionGroup) SelectBriefingGroup(selected->m_missionGroupIndex);
        m_pList->ProcessSelection(m_pList->GetCurSel());
    }
    DestroyWindow();
}

// The caller owns the returned dialog and must keep group and list alive as long as it.
std::unique_ptr<CDialog> MakeMissionGroupInfoDialog(CPlayerGroup* group, CGroupList* list, int32_t key) {
    return std::make_unique<CMissionGroupInfoDlg>(group, list, key);
}
