#include "online/player_groups.h"

#include <algorithm>
#include <cstddef>

#include "core/error_reporter.h"
#include "core/message_format.h"
#include "frontend/grid_box.h"
#include "frontend/grid_columns.h"
#include "frontend/online_link.h"
#include "missions/mission.h"
#include "online/online_room.h"
#include "online/player_list.h"
#include "platform/ui/input.h"

std::map<int32_t, std::unique_ptr<CPlayerGroup>> g_groups;
CGroupList* g_pGroupList = nullptr;

namespace {
void GroupLog(const char* what) { g_ErrorReporter.WriteLog(std::string(what) + "\r\n"); }
}  // namespace

namespace {
GroupPlan* MissionGroupPlan(int16_t index) {
    if (!g_pMission) return nullptr;
    MissionCore* core = g_pMission->GetCore();
    if (index < 0 || index >= core->groupCount) return nullptr;
    return core->Plan(index, 0);
}

void PostMissionChanged() {
    if (g_pConferenceView) g_pConferenceView->PostCommand(kCmdBriefingMissionChanged);
}
}  // namespace

std::string CPlayerGroup::GetDisplayName() const {
    if (m_isMissionGroup && g_pMission) return g_pMission->GetGroupName(m_missionGroupIndex);
    return m_name;
}

void CPlayerGroup::SetName(const std::string& name) {
    m_name = name;
    if (!m_isMissionGroup) return;
    PostMissionChanged();
    if (g_pMission) g_pMission->SetGroupName(m_missionGroupIndex, name);
}

std::vector<std::string> CPlayerGroup::Members() const {
    if (!m_isMissionGroup) return m_members;
    std::vector<std::string> signs;
    if (const GroupPlan* plan = MissionGroupPlan(m_missionGroupIndex))
        for (int32_t n = 0; n < plan->planeCount; ++n) signs.push_back(g_pMission->GetCallSign(m_missionGroupIndex, 0, n));
    return signs;
}

bool CPlayerGroup::HasMember(const std::string& cpid) const {
    const std::vector<std::string> members = Members();
    return std::find(members.begin(), members.end(), cpid) != members.end();
}

bool CPlayerGroup::IsEmpty() const {
    if (!m_isMissionGroup) return m_members.empty();
    const GroupPlan* plan = MissionGroupPlan(m_missionGroupIndex);
    return !plan || plan->planeCount <= 0;
}

void CPlayerGroup::AddMember(const std::string& cpid) {
    if (!m_isMissionGroup) {
        m_members.push_back(cpid);
        return;
    }
    PostMissionChanged();
    GroupPlan* plan = MissionGroupPlan(m_missionGroupIndex);
    // A plan holds at most kMaxGroupPlanes call signs.
    if (!plan || plan->planeCount < 0 || plan->planeCount >= kMaxGroupPlanes) return;
    g_pMission->SetCallSign(m_missionGroupIndex, 0, plan->planeCount, cpid);
    ++plan->planeCount;
    // A player flies in one mission group only.
    for (const auto& [key, other] : g_groups)
        if (other.get() != this && other->m_isMissionGroup && other->m_missionGroupIndex != m_missionGroupIndex) other->RemoveMember(cpid);
}

void CPlayerGroup::RemoveMember(const std::string& cpid) {
    if (!m_isMissionGroup) {
        const auto it = std::find(m_members.begin(), m_members.end(), cpid);
        if (it != m_members.end()) m_members.erase(it);
        return;
    }
    PostMissionChanged();
    GroupPlan* plan = MissionGroupPlan(m_missionGroupIndex);
    if (!plan) return;
    const int16_t g = m_missionGroupIndex;
    for (int32_t n = 0; n < plan->planeCount; ++n) {
        if (g_pMission->GetCallSign(g, 0, n) != cpid) continue;
        const int32_t last = plan->planeCount - 1;
        if (n != last) g_pMission->SetCallSign(g, 0, n, g_pMission->GetCallSign(g, 0, last));
        g_pMission->SetCallSign(g, 0, last, "");
        --plan->planeCount;
        return;
    }
}

CGroupList::CGroupList() {
    BindMessage(WM_PAINT, &CGroupList::OnPaint);
    BindMessage(WM_LBUTTONDOWN, &CGroupList::OnLButtonDown);
}

CGroupList::~CGroupList() {
    if (g_pGroupList == this) g_pGroupList = nullptr;
    g_groups.clear();
}

bool CGroupList::Create(const RECT& rect, CWnd* parent, UINT) {
    const bool ok = CreateWnd(parent, "", rect, true);
    if (ok) {
        g_pGroupList = this;
        ResetContent();
    }
    return ok;
}

CPlayerGroup* CGroupList::GetGroupOfRow(int32_t row) const {
    if (row < 0 || row >= GetCount()) return nullptr;
    const auto it = g_groups.find(m_rows[static_cast<size_t>(row)].key);
    return it == g_groups.end() ? nullptr : it->second.get();
}

int CGroupList::CompareRows(const Row& a, const Row& b) const {
    if (a.key == 0) return -1;
    if (b.key == 0) return 1;
    return GridCompareNoCase(a.text, b.text);
}

int32_t CGroupList::InsertRow(const std::string& text, int32_t key) {
    const Row row{text, key};
    // Sorted: after every row that does not compare greater.
    size_t at = m_rows.size();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (CompareRows(m_rows[i], row) == 1) {
            at = i;
            break;
        }
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), row);
    if (m_nCurSel >= static_cast<int32_t>(at)) ++m_nCurSel;
    if (IsWindow()) Invalidate(false);
    return static_cast<int32_t>(at);
}

void CGroupList::ResetContent() {
    if (m_nNextKey != 0) {
        // Entering a room drops the groups made from the player list.
        for (int32_t row = GetCount() - 1; row >= 1; --row) {
            const CPlayerGroup* group = GetGroupOfRow(row);
            if (group && group->m_temporary) DeleteGroup(row);
        }
        return;
    }
    m_rows.clear();
    m_nCurSel = -1;
    m_rows.push_back(Row{OnlineString(5806), 0});
    auto all = std::make_unique<CPlayerGroup>();
    all->SetName(OnlineString(5806));
    g_groups[0] = std::move(all);
    m_nNextKey = 1;
    for (const auto& [key, group] : g_groups) {
        if (key == 0) continue;
        InsertRow(group->GetDisplayName(), key);
        // The next key stays above every key in use.
        m_nNextKey = std::max(m_nNextKey, key + 1);
    }
    if (IsWindow()) Invalidate(false);
}

void CGroupList::SetCurSel(int32_t row) {
    m_nCurSel = row >= 0 && row < GetCount() ? row : -1;
    if (IsWindow()) Invalidate(false);
}

int32_t CGroupList::AddGroup(std::unique_ptr<CPlayerGroup> group) {
    const int32_t key = std::max(m_nNextKey, 1);
    m_nNextKey = key + 1;
    const std::string name = group->GetDisplayName();
    g_groups[key] = std::move(group);
    const int32_t row = InsertRow(name, key);
    SetCurSel(row);
    return row;
}

void CGroupList::DeleteGroup(int32_t row) {
    if (row < 0 || row >= GetCount()) return;
    const int32_t key = m_rows[static_cast<size_t>(row)].key;
    m_rows.erase(m_rows.begin() + row);
    if (m_nCurSel == row) m_nCurSel = -1;
    else if (m_nCurSel > row) --m_nCurSel;
    g_groups.erase(key);
    if (IsWindow()) Invalidate(false);
}

int32_t CGroupList::CreateGroup(const std::vector<int32_t>& playerRows) {
    if (!g_pPlayerList || playerRows.empty()) return -1;
    auto group = std::make_unique<CPlayerGroup>();
    const auto beginsARow = [this](const std::string& text) {
        for (const Row& r : m_rows)
            if (r.text.rfind(text, 0) == 0) return true;
        return false;
    };
    if (playerRows.size() == 1) {
        const int32_t playerRow = playerRows[0];
        const CPlayerItem* item =
            playerRow >= 0 && playerRow < g_pPlayerList->RowCount() ? g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(playerRow)) : nullptr;
        if (!item) {
            GroupLog("CGroupList::CreateGroup lookup failed");
            return -1;
        }
        std::string name = item->GetHandle();
        for (;;) {
            int32_t same = -1;
            for (int32_t r = 0; r < GetCount() && same < 0; ++r)
                if (m_rows[static_cast<size_t>(r)].text == name) same = r;
            if (same < 0) break;
            const CPlayerGroup* existing = GetGroupOfRow(same);
            if (!existing) {
                GroupLog("CGroupList::CreateGroup group lookup failed");
                return -1;
            }
            // The same one-player group again: the one there is chosen.
            if (existing->Members().size() == 1 && existing->Members()[0] == item->GetCPID()) {
                SetCurSel(same);
                return same;
            }
            name = "X" + name;
        }
        group->SetName(name);
    } else {
        for (int k = 1;; ++k) {
            const std::string name = FormatPrintf(OnlineString(5805), {int64_t{k}});
            if (!beginsARow(name)) {
                group->SetName(name);
                break;
            }
        }
    }
    for (const int32_t playerRow : playerRows) {
        if (playerRow < 0 || playerRow >= g_pPlayerList->RowCount()) {
            GroupLog("CGroupList::CreateGroup GetItemData failed");
            return -1;
        }
        const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(playerRow));
        if (!item) {
            GroupLog("CGroupList::CreateGroup itemdata lookup failed");
            return -1;
        }
        group->AddMember(item->GetCPID());
    }
    group->m_temporary = 1;
    return AddGroup(std::move(group));
}

void CGroupList::CheckPlayer(int32_t playerRow, const std::string& cpid) const {
    const CPlayerGroup* group = GetGroupOfRow(m_nCurSel);
    if (group && group->HasMember(cpid) && g_pPlayerList) g_pPlayerList->SetSel(playerRow, true);
}

void CGroupList::ProcessSelection(int32_t row) const {
    const CPlayerGroup* group = GetGroupOfRow(row);
    if (!group || !g_pPlayerList) return;
    for (int32_t r = 0; r < g_pPlayerList->RowCount(); ++r) {
        const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
        g_pPlayerList->SetSel(r, item && group->HasMember(item->GetCPID()));
    }
}

bool CGroupList::SelectedGroupAndPlayer(int16_t id, const char* operation, CPlayerGroup** group, std::string* cpid) {
    const std::string name = std::string("CGroupList::") + operation;
    *group = GetGroupOfRow(m_nCurSel);
    if (!*group) {
        GroupLog((name + " group lookup failed").c_str());
        return false;
    }
    // The squadron's members come from the host: "All" is chosen instead.
    if ((*group)->m_isSquadron) {
        SetCurSel(0);
        return false;
    }
    const CPlayerItem* item = g_pPlayerList ? g_pPlayerList->LookupItem(id) : nullptr;
    if (!item) {
        GroupLog((name + " lookup failed").c_str());
        return false;
    }
    *cpid = item->GetCPID();
    return true;
}

void CGroupList::AddPlayer(int16_t id) {
    if (m_nCurSel < 0) return;
    if (m_nCurSel == 0) {
        SetCurSel(-1);
        return;
    }
    CPlayerGroup* group = nullptr;
    std::string cpid;
    if (SelectedGroupAndPlayer(id, "AddPlayer", &group, &cpid)) group->AddMember(cpid);
}

void CGroupList::RemovePlayer(int16_t id) {
    if (m_nCurSel <= 0) return;
    CPlayerGroup* group = nullptr;
    std::string cpid;
    if (!SelectedGroupAndPlayer(id, "RemovePlayer", &group, &cpid)) return;
    group->RemoveMember(cpid);
    if (group->IsEmpty()) DeleteGroup(m_nCurSel);
}

std::unique_ptr<gfx::Canvas32> CGroupList::Render() const {
    RECT client{};
    GetClientRect(&client);
    auto canvas = std::make_unique<gfx::Canvas32>(std::max<int32_t>(1, client.right), std::max<int32_t>(1, client.bottom));
    canvas->Fill(gfx::Rect{0, 0, canvas->Width(), canvas->Height()}, CPlayerList::kBack);
    for (int32_t row = 0; row < GetCount(); ++row) {
        const int32_t top = row * m_nRowHeight, bottom = top + m_nRowHeight, right = canvas->Width();
        const bool selected = row == m_nCurSel;
        canvas->Fill(gfx::Rect{0, top, right, bottom}, selected ? CPlayerList::kBackSelected : CPlayerList::kBack);
        canvas->Text(m_font, m_rows[static_cast<size_t>(row)].text, gfx::Rect{1, top + 1, right - 1, bottom},
                     selected ? 0xFFFFFF : 0x000000, gfx::kTextLeft | gfx::kTextSingleLine);
        if (selected) {
            // A sunken frame.
            canvas->Line(0, top, right - 1, top, 0x000000);
            canvas->Line(0, top, 0, bottom - 1, 0x000000);
            canvas->Line(0, bottom - 1, right - 1, bottom - 1, 0xFFFFFF);
            canvas->Line(right - 1, top, right - 1, bottom - 1, 0xFFFFFF);
        }
    }
    return canvas;
}

LRESULT CGroupList::OnPaint(WPARAM, LPARAM) {
    PaintGridCanvas(*this, *Render());
    return 0;
}

LRESULT CGroupList::OnLButtonDown(WPARAM, LPARAM l) {
    const int32_t row = GET_Y_LPARAM(l) / m_nRowHeight;
    if (row < 0 || row >= GetCount()) return 0;
    SetCurSel(row);
    // The group's members become the player list's selection ("All": nobody).
    ProcessSelection(row);
    return 0;
}
