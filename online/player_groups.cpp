/*
 * Keeps the groups of players in the online rooms and the list window that shows them. The groups
 * are owned by the g_groups map under integer keys; CGroupList holds sorted rows of text and key
 * that point into it, so a group can exist without a row. A plain group stores its own members,
 * while a mission group reads and writes the plan in g_pMission. Selecting a row marks its members
 * in the player list, and the menu commands work on a separate context row. The list loads the
 * saved groups when it is built and writes them back when it is destroyed.
 */
#include "online/player_groups.h"

#include <algorithm>
#include <cstddef>

#include "core/error_reporter.h"
#include "core/message_format.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/grid_box.h"
#include "frontend/grid_columns.h"
#include "frontend/hot_spots.h"
#include "frontend/online_link.h"
#include "frontend/room.h"
#include "missions/mission.h"
#include "net/host_message.h"
#include "online/briefing_mission.h"
#include "online/briefing_room.h"
#include "online/host_reader.h"
#include "online/mission_group_info.h"
#include "online/online_room.h"
#include "online/player_list.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/input.h"

// Key 0 is the "All" group and the others use keys from 1 up. Erasing an entry destroys its group,
// so raw pointers to it, such as the list's m_pSquadronGroup, must be cleared first.
std::map<int32_t, std::unique_ptr<CPlayerGroup>> g_groups;
CGroupList* g_pGroupList = nullptr;

namespace {
void GroupLog(const char* what) { g_ErrorReporter.WriteLog(std::string(what) + "\r\n"); }

const platform::StringResource kGroupStrings[] = {
    {5568, "Group Info..."},
    {5569, "Delete Group"},
    {5570, "Temporary Group"},
    {5802, "The dialog box could not be created."},
    {5804, "Delete selected users from group?"},
};

void RegisterGroupStrings() {
    static const bool once = (platform::RegisterDefaultStrings(kGroupStrings), true);
    (void)once;
}

constexpr const char* kGroupsSection = "Groups";
// A saved value is cut into parts of about this many characters.
constexpr size_t kGroupValueLength = 200;
constexpr int kHelpBriefingRoom = 138;
}  // namespace

bool UserIsBriefingOfficer() {
    const CBriefingRoom* briefing = CurrentBriefingRoom();
    return briefing && briefing->IsOfficer();
}

void SelectBriefingGroup(int16_t index) {
    if (CBriefingRoom* briefing = CurrentBriefingRoom()) briefing->SelectGroup(index);
}

void AddListMember(CPlayerGroup& group, const std::string& cpid) {
    // AddMember may refuse a mission group's new member when the plan is full, so membership is
    // tested afterwards, before anything is sent.
    group.AddMember(cpid);
    // The officer's choice is the briefing's: the others' lists follow it.
    if (group.m_isMissionGroup && group.HasMember(cpid) && UserIsBriefingOfficer())
        SendMissionMember(group.m_missionGroupIndex, cpid);
}

bool InBriefingRoom() { return g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Briefing Room"; }

// Runs of separators make no empty tokens: "AB1, CD2;;EF3" gives three.
std::vector<std::string> SplitGroupTokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char c : text) {
        if (c == ' ' || c == ',' || c == ';' || c == '\n') {
            if (!token.empty()) tokens.push_back(token);
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty()) tokens.push_back(token);
    return tokens;
}

namespace {
// The parts of a saved group: the value of the key, then of each continuation key (the key
// with one more x), which the part before names as its last token. The first token of the
// first part is the name, never a key; only the exact continuation key name continues the
// chain, so a value ending in another key's name ("NumGroups", "Group3") reaches no other key.
// With `erase`, every part read is deleted.
std::vector<std::string> ReadGroupChain(const CWinAppProfile& profile, const std::string& key, bool erase) {
    // For example Group0 = "Red_Wing AB1 CD2 Group0x" and Group0x = "EF3" give the tokens
    // Red_Wing, AB1, CD2, EF3: the trailing key name is dropped and the next part is appended.
    std::vector<std::string> tokens;
    std::string current = key;
    for (bool first = true;; first = false) {
        const std::string value = profile.GetProfileString(kGroupsSection, current, "");
        if (erase) profile.WriteProfileString(kGroupsSection, current, std::nullopt);
        std::vector<std::string> part = SplitGroupTokens(value);
        const std::string next = current + "x";
        // The first part needs at least two tokens to continue, so that a lone name is never taken
        // for a key.
        const bool continues = part.size() > (first ? 1u : 0u) && part.back() == next;
        if (continues) part.pop_back();
        tokens.insert(tokens.end(), part.begin(), part.end());
        if (!continues) break;
        current = next;
    }
    return tokens;
}

void TrimTrailingBlanks(std::string* text) {
    while (!text->empty() && text->back() == ' ') text->pop_back();
}
}  // namespace

void LoadGroupINI(const CWinAppProfile& profile) {
    const int32_t count = profile.GetProfileInt(kGroupsSection, "NumGroups", 0);
    // Counts apart from i so that an empty entry leaves no gap: with Group1 missing, Group0 and
    // Group2 get keys 1 and 2. Key 0 stays free for "All".
    int32_t key = 1;
    for (int32_t i = 0; i < count; ++i) {
        const std::vector<std::string> tokens = ReadGroupChain(profile, FormatPrintf("Group%d", {int64_t{i}}), false);
        if (tokens.empty()) continue;
        auto group = std::make_unique<CPlayerGroup>();
        std::string name = tokens[0];
        // Blanks separate the tokens, so SaveGroupINI writes a name's blanks as underscores and
        // they are turned back here.
        std::replace(name.begin(), name.end(), '_', ' ');
        group->SetName(name);
        for (size_t t = 1; t < tokens.size(); ++t) group->AddMember(tokens[t]);
        g_groups[key++] = std::move(group);
    }
}

void SaveGroupINI(const CWinAppProfile& profile) {
    const int32_t old = profile.GetProfileInt(kGroupsSection, "NumGroups", 0);
    // The old chains go first, since a group that has become shorter would otherwise leave
    // continuation keys behind.
    for (int32_t i = 0; i < old; ++i) ReadGroupChain(profile, FormatPrintf("Group%d", {int64_t{i}}), true);
    int32_t written = 0;
    for (const auto& [key, group] : g_groups) {
        // Key 0 is rebuilt by ResetContent; temporary groups are not kept, squadron members come
        // from the host and mission groups belong to the mission.
        if (key == 0 || group->m_temporary || group->m_isSquadron || group->m_isMissionGroup) continue;
        std::string current = FormatPrintf("Group%d", {int64_t{written}});
        // Room for the continuation key's name and a little over. For "Group0" h is 9, so a new
        // part begins once the value is longer than 191 characters.
        const size_t h = current.size() + 3;
        std::string value = group->GetDisplayName();
        std::replace(value.begin(), value.end(), ' ', '_');
        value += ' ';
        for (const std::string& member : group->Members()) {
            if (value.size() + h > kGroupValueLength) {
                // The name of the next key closes this part, which is how ReadGroupChain finds the
                // rest.
                const std::string next = current + "x";
                value += next;
                profile.WriteProfileString(kGroupsSection, current, value);
                value.clear();
                current = next;
            }
            value += member;
            TrimTrailingBlanks(&value);
            value += ' ';
        }
        TrimTrailingBlanks(&value);
        profile.WriteProfileString(kGroupsSection, current, value);
        ++written;
    }
    // The groups are destroyed here, so no pointer to one may be used after a save.
    g_groups.clear();
    profile.WriteProfileInt(kGroupsSection, "NumGroups", written);
}

namespace {
// Null without a mission or with an index outside it, so callers have one test for both.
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
    // The result is a copy, so changing it alters no group. For a mission group it is built from
    // the plan's call signs, and is empty when there is no plan.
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
    // The count is also the index of the first free slot: with three planes in slots 0 to 2 the
    // new sign goes into slot 3, and then the count becomes 4.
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
        // The last sign fills the gap so that the used slots stay contiguous, at the cost of their
        // order: removing A from A, B, C leaves C, B.
        const int32_t last = plan->planeCount - 1;
        if (n != last) g_pMission->SetCallSign(g, 0, n, g_pMission->GetCallSign(g, 0, last));
        g_pMission->SetCallSign(g, 0, last, "");
        --plan->planeCount;
        return;
    }
}

CGroupList::CGroupList() {
    RegisterGroupStrings();
    BindMessage(WM_PAINT, &CGroupList::OnPaint);
    BindMessage(WM_LBUTTONDOWN, &CGroupList::OnLButtonDown);
    BindMessage(WM_LBUTTONDBLCLK, &CGroupList::OnLButtonDblClk);
    BindMessage(WM_RBUTTONDOWN, &CGroupList::OnRButtonDown);
    // Over the list the room's hot-spot labels go, unless every label or tip is to show.
    BindMessage(WM_SETCURSOR, [](WPARAM, LPARAM) -> LRESULT {
        if (g_pOnlineRoom && !g_bShowAllLabels && !g_User.GetTooltipsAlways()) g_pOnlineRoom->HideHotSpotTips();
        return 0;
    });
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnKey(msg, w, l); });
    // The map is global but the list fills it: entries of an earlier list are cleared before the
    // saved groups are read.
    g_groups.clear();
    LoadGroupINI(g_System.GetProfile());
}

CGroupList::~CGroupList() {
    // A newer list may already have taken the global pointer, so it is cleared only if it still
    // names this one.
    if (g_pGroupList == this) g_pGroupList = nullptr;
    SaveGroupINI(g_System.GetProfile());
}

bool CGroupList::Create(const RECT& rect, CWnd* parent, UINT) {
    const bool ok = CreateWnd(parent, "", rect, true);
    if (ok) {
        g_pGroupList = this;
        ResetContent();
    }
    return ok;
}

// Null for a row outside the list as well as for a key with no group, so callers can pass -1.
CPlayerGroup* CGroupList::GetGroupOfRow(int32_t row) const {
    if (row < 0 || row >= GetCount()) return nullptr;
    const auto it = g_groups.find(m_rows[static_cast<size_t>(row)].key);
    return it == g_groups.end() ? nullptr : it->second.get();
}

// A prefix match: "Group 1" also finds a row named "Group 12". Callers that need an exact group
// must compare further.
int32_t CGroupList::FindRowBeginning(const std::string& text) const {
    for (int32_t r = 0; r < GetCount(); ++r)
        if (m_rows[static_cast<size_t>(r)].text.rfind(text, 0) == 0) return r;
    return -1;
}

int32_t CGroupList::FindKeyRow(int32_t key) const {
    for (int32_t r = 0; r < GetCount(); ++r)
        if (m_rows[static_cast<size_t>(r)].key == key) return r;
    return -1;
}

// Puts the "All" row before the others whatever its text. InsertRow looks for exactly 1, so that
// value has to mean that a sorts after b.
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
    // A row put in at or above the selection pushes it down by one: selection 2 and insertion at 1
    // give 3.
    if (m_nCurSel >= static_cast<int32_t>(at)) ++m_nCurSel;
    if (IsWindow()) Invalidate(false);
    return static_cast<int32_t>(at);
}

void CGroupList::ResetContent() {
    // Three cases follow: the Briefing Room empties the rows, an ordinary room change keeps them
    // and drops temporary groups, and a first fill or a return from a briefing builds them anew.
    const bool briefing = InBriefingRoom();
    const CRoom* room = CurrentOnlineRoom();
    const bool backFromBriefing = room && room->GetPreviousRoomNumber() >= 10000;
    m_nContextRow = -1;
    if ((m_nNextKey != 0 && !backFromBriefing) || briefing) {
        // Entering a room drops the groups made from the player list.
        for (int32_t row = GetCount() - 1; row >= (briefing ? 0 : 1); --row) {
            // The walk goes from the bottom up because DeleteGroup removes the row and shifts
            // those below it. Outside a briefing it stops at row 1 and spares "All".
            const CPlayerGroup* group = GetGroupOfRow(row);
            if (group && group->m_temporary) DeleteGroup(row);
        }
        // The Briefing Room lists its mission groups only; the kept groups wait in the map.
        if (briefing) {
            m_rows.clear();
            m_nCurSel = -1;
            if (IsWindow()) Invalidate(false);
        }
        return;
    }
    // Mission groups belong to the briefing just left, so they go out of the map before the rows
    // are built from what remains.
    if (backFromBriefing) {
        m_nNextKey = 0;
        for (auto it = g_groups.begin(); it != g_groups.end();) {
            if (it->second->m_isMissionGroup) it = g_groups.erase(it);
            else ++it;
        }
    }
    m_rows.clear();
    m_nCurSel = -1;
    m_rows.push_back(Row{OnlineString(5806), 0});
    // "All" is a real group with no members, so choosing it clears the player list's selection
    // through the ordinary ProcessSelection.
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
    int32_t key = std::max(m_nNextKey, 1);
    // Groups kept while the list was empty (a briefing) hold keys of their own.
    while (g_groups.count(key)) ++key;
    m_nNextKey = key + 1;
    // The name is read before the group is moved into the map and the pointer becomes null.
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
    // Row indexes below the removed row shrink by one: deleting row 2 turns selection 4 into 3,
    // while a selection of row 2 is lost. The context row follows the same rule.
    if (m_nCurSel == row) m_nCurSel = -1;
    else if (m_nCurSel > row) --m_nCurSel;
    if (m_nContextRow == row) m_nContextRow = -1;
    else if (m_nContextRow > row) --m_nContextRow;
    const auto it = g_groups.find(key);
    if (it != g_groups.end()) {
        // Must come before the erase, which destroys the group.
        if (it->second.get() == m_pSquadronGroup) m_pSquadronGroup = nullptr;
        g_groups.erase(it);
    }
    if (IsWindow()) Invalidate(false);
}

bool CGroupList::RenameGroup(int32_t key, const std::string& name) {
    const auto it = g_groups.find(key);
    if (it == g_groups.end()) return false;
    const int32_t row = FindRowBeginning(it->second->GetDisplayName());
    if (row < 0) return false;
    const bool selected = row == m_nCurSel;
    // The row goes without its group, which comes back under the same key.
    m_rows.erase(m_rows.begin() + row);
    if (m_nCurSel == row) m_nCurSel = -1;
    else if (m_nCurSel > row) --m_nCurSel;
    m_nContextRow = -1;
    it->second->SetName(name);
    // The name is asked for again because a mission group takes it from the mission. Inserting
    // anew keeps the list sorted.
    const int32_t at = InsertRow(it->second->GetDisplayName(), key);
    if (selected) SetCurSel(at);
    return true;
}

int32_t CGroupList::CreateGroup(const std::vector<int32_t>& playerRows) {
    // Only the Briefing Room makes a group of no players yet (its New Group).
    if (!g_pPlayerList || (playerRows.empty() && !InBriefingRoom())) return -1;
    auto group = std::make_unique<CPlayerGroup>();
    std::string name;
    // One chosen player lends the group a handle as its name; several, or none, get the next free
    // "Group n".
    if (playerRows.size() == 1) {
        const int32_t playerRow = playerRows[0];
        const CPlayerItem* item =
            playerRow >= 0 && playerRow < g_pPlayerList->RowCount() ? g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(playerRow)) : nullptr;
        if (!item) {
            GroupLog("CGroupList::CreateGroup lookup failed");
            return -1;
        }
        name = item->GetHandle();
        // Each turn tries a longer name: if "Ace" is taken by a different group, "XAce" is tried
        // and then "XXAce".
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
            const std::vector<std::string> members = existing->Members();
            if (members.size() == 1 && members[0] == item->GetCPID()) {
                SetCurSel(same);
                return same;
            }
            name = "X" + name;
        }
    } else {
        for (int k = 1;; ++k) {
            name = FormatPrintf(OnlineString(5805), {int64_t{k}});
            // As this is a prefix search, a row "Group 10" also makes "Group 1" count as taken,
            // and the next number is tried.
            if (FindRowBeginning(name) < 0) break;
        }
    }
    group->SetName(name);
    if (g_pCurrentRoom && g_pCurrentRoom->GetHelpContext() == kHelpBriefingRoom) {
        // In the Briefing Room the group is a new group of the briefing's mission.
        if (!g_pMission || g_pMission->AddGroup(-1) != 0) {
            GroupLog("CGroupList::CreateGroup AddGroup failed");
            return -1;
        }
        group->m_isMissionGroup = 1;
        // The new group is taken to be the last one: a count of 3 gives index 2.
        group->m_missionGroupIndex = static_cast<int16_t>(g_pMission->GetCore()->groupCount - 1);
        g_pMission->SetGroupName(group->m_missionGroupIndex, name);
        // Its planes are the chosen players, no more: the new group's default plane goes.
        if (GroupPlan* plan = g_pMission->GetCore()->Plan(group->m_missionGroupIndex, 0)) plan->planeCount = 0;
    }
    // Members go in after the mission index is set, since AddMember writes to the plan through it.
    // A bad row ends the creation with -1, and the CPlayerGroup is freed with its unique_ptr.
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
        AddListMember(*group, item->GetCPID());
        if (g_pConferenceView) g_pConferenceView->PostCommand(kCmdBriefingMissionChanged);
    }
    // New groups start as temporary: SaveGroupINI leaves them out and ResetContent drops them on a
    // room change, unless the menu item has taken the mark away.
    group->m_temporary = 1;
    group->m_isSquadron = 0;
    return AddGroup(std::move(group));
}

// Marks a player who belongs to the selected group, but unlike ProcessSelection never clears a
// mark.
void CGroupList::CheckPlayer(int32_t playerRow, const std::string& cpid) const {
    const CPlayerGroup* group = GetGroupOfRow(m_nCurSel);
    if (group && group->HasMember(cpid) && g_pPlayerList) g_pPlayerList->SetSel(playerRow, true);
}

void CGroupList::ProcessSelection(int32_t row) const {
    const CPlayerGroup* group = GetGroupOfRow(row);
    if (!group || !g_pPlayerList) return;
    for (int32_t r = 0; r < g_pPlayerList->RowCount(); ++r) {
        const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(r));
        // Players outside the group are deselected in the same pass, so the selection becomes the
        // group's members present in the list.
        g_pPlayerList->SetSel(r, item && group->HasMember(item->GetCPID()));
    }
}

// Shared start of AddPlayer and RemovePlayer. The outputs may be used after true alone: on false
// *group can be null or the squadron's group, and *cpid is not set.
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
    // Row 0 is "All" here, which stands for nobody in particular, so picking a player by hand
    // drops that selection. In the Briefing Room row 0 is an ordinary group and takes the player.
    if (m_nCurSel == 0 && !InBriefingRoom()) {
        SetCurSel(-1);
        return;
    }
    CPlayerGroup* group = nullptr;
    std::string cpid;
    if (SelectedGroupAndPlayer(id, "AddPlayer", &group, &cpid)) AddListMember(*group, cpid);
}

void CGroupList::RemovePlayer(int16_t id) {
    if (m_nCurSel <= 0) return;
    CPlayerGroup* group = nullptr;
    std::string cpid;
    if (!SelectedGroupAndPlayer(id, "RemovePlayer", &group, &cpid)) return;
    group->RemoveMember(cpid);
    // A mission group stays without planes.
    if (group->IsEmpty() && !group->m_isMissionGroup) DeleteGroup(m_nCurSel);
}

// ---------------------------------------------------------------- the squadron group

void CGroupList::UpdateSquadronGroup(CHostMessage& message) {
    HostFieldReader r(message, "CGroupList::UpdateSquadronGroup");
    const std::string leader = r.ShortString();
    const std::string squadron = r.ShortString();
    // The fields come in the order leader, squadron name, count byte, members. The count covers
    // the members that follow, not the leader in front.
    const int16_t count = r.Byte();
    std::vector<std::string> members;
    for (int16_t i = 0; i < count && r.Ok(); ++i) members.push_back(r.ShortString());
    // Nothing has been changed up to here, so a message rejected at this point leaves the old
    // squadron group in place.
    if (!r.Done()) return;
    if (count <= 0) {
        RemoveSquadronGroup();
        return;
    }
    m_bSquadronLeader = leader == g_User.GetPlayerID() ? 1 : 0;
    // Members are replaced as a whole, the leader first, so a second message adds no duplicates
    // from the first.
    const auto fill = [&](CPlayerGroup& group) {
        group.ClearMembers();
        group.AddMember(leader);
        group.m_leaderCpid = leader;
        for (const std::string& m : members) group.AddMember(m);
    };
    if (m_pSquadronGroup) {
        fill(*m_pSquadronGroup);
        int32_t key = -1;
        for (const auto& [k, g] : g_groups)
            if (g.get() == m_pSquadronGroup) key = k;
        const int32_t row = FindRowBeginning(m_pSquadronGroup->GetDisplayName());
        // Without a row, as in the Briefing Room, the refilled members are enough and the list
        // needs no change.
        if (row < 0) return;
        if (m_pSquadronGroup->GetDisplayName() != squadron) RenameGroup(key, squadron);
        else if (row == m_nCurSel) ProcessSelection(row);
    } else {
        auto group = std::make_unique<CPlayerGroup>();
        group->SetName(squadron);
        fill(*group);
        group->m_temporary = 0;
        group->m_isSquadron = 1;
        // The address is taken before the move; the group itself stays where it is when its
        // ownership passes to the map.
        m_pSquadronGroup = group.get();
        int32_t key = std::max(m_nNextKey, 1);
        while (g_groups.count(key)) ++key;
        g_groups[key] = std::move(group);
        if (!InBriefingRoom()) InsertRow(squadron, key);
        m_nNextKey = key + 1;
    }
    // A squadron the user no longer appears in is removed again, whichever branch filled it.
    if (m_pSquadronGroup && !m_pSquadronGroup->HasMember(g_User.GetPlayerID())) RemoveSquadronGroup();
}

void CGroupList::RemoveSquadronGroup() {
    if (m_pSquadronGroup) {
        const int32_t row = FindRowBeginning(m_pSquadronGroup->GetDisplayName());
        // The look-up is by prefix, so the row found may be another group's; the pointer decides.
        if (row >= 0 && GetGroupOfRow(row) == m_pSquadronGroup) DeleteGroup(row);
    }
    m_pSquadronGroup = nullptr;
    // Catches squadron groups that the step above did not delete, such as one without a row.
    // m_pSquadronGroup is already null, so it cannot be left pointing at what is erased.
    for (auto it = g_groups.begin(); it != g_groups.end();) {
        if (it->second->m_isSquadron) {
            const int32_t row = FindKeyRow(it->first);
            if (row >= 0) {
                m_rows.erase(m_rows.begin() + row);
                if (m_nCurSel == row) m_nCurSel = -1;
                else if (m_nCurSel > row) --m_nCurSel;
                m_nContextRow = -1;
            }
            it = g_groups.erase(it);
        } else {
            ++it;
        }
    }
    if (IsWindow()) Invalidate(false);
}

// ---------------------------------------------------------------- menu and commands

bool CGroupList::CanDelete(const CPlayerGroup& group) const {
    if (group.m_isSquadron) return false;
    // Only the briefing's officer may delete a mission group, and not while g_scenarioState is 2.
    if (group.m_isMissionGroup) return UserIsBriefingOfficer() && g_scenarioState != 2;
    return true;
}

void CGroupList::SetContextRow(int32_t row) {
    const CPlayerGroup* group = GetGroupOfRow(row);
    // "All" has key 0 and counts as no context, so the menu greys its entries and the commands do
    // nothing on it.
    m_nContextRow = group && GetItemData(row) != 0 ? row : -1;
}

void CGroupList::BuildMenu(CArenaMenu& menu) const {
    const CPlayerGroup* group = GetGroupOfRow(m_nContextRow);
    const bool onGroup = group != nullptr && m_nContextRow >= 0;
    menu.AppendStringId(onGroup ? MF_STRING : MF_GRAYED, kCmdGroupInfo, 5568);
    menu.AppendStringId(onGroup && CanDelete(*group) ? MF_STRING : MF_GRAYED, kCmdGroupDelete, 5569);
    const bool plain = onGroup && !group->m_isSquadron && !group->m_isMissionGroup;
    menu.AppendStringId((plain ? MF_STRING : MF_GRAYED) | (onGroup && group->m_temporary ? MF_CHECKED : 0), kCmdGroupTemp, 5570);
}

void CGroupList::OnGroupInfo() {
    if (m_nContextRow < 0) return;
    CPlayerGroup* group = GetGroupOfRow(m_nContextRow);
    if (!group) {
        GroupLog("CGroupList::OnGroupInfo group lookup failed");
        return;
    }
    const int32_t key = GetItemData(m_nContextRow);
    // For a squadron no dialog opens here: a message with the leader's CPID goes to the host
    // instead.
    if (group->m_isSquadron) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(7, 9)).PutShortString(group->m_leaderCpid);
        SendHostMessage(m);
        return;
    }
    std::unique_ptr<CDialog> dlg;
    if (group->m_isMissionGroup) dlg = MakeMissionGroupInfoDialog(group, this, key);
    else dlg = std::make_unique<CGroupInfoDlg>(group, this, key);
    // The current room owns the dialog and closes it when it is left.
    CRoom* room = CurrentOnlineRoom();
    if (!room) {
        GroupLog("CGroupList::OnGroupInfo no room");
        return;
    }
    if (!dlg || !dlg->Create(nullptr)) {
        RoomMessageBox(OnlineString(5802), MB_OK);
        return;
    }
    // Handed over only once its window exists; on the failures above the unique_ptr frees the
    // dialog.
    room->AddOwnedWindow(std::move(dlg));
}

void CGroupList::OnGroupDelete() {
    if (m_nContextRow < 0) return;
    CPlayerGroup* group = GetGroupOfRow(m_nContextRow);
    if (!group) {
        GroupLog("CGroupList::OnGroupDelete GetGroup failed");
        return;
    }
    if (GetItemData(m_nContextRow) == 0 || !CanDelete(*group)) return;
    if (group->m_isMissionGroup) {
        if (g_pConferenceView) g_pConferenceView->PostCommand(kCmdBriefingMissionChanged);
        // Kept before the mission deletes the group. The mission's later groups move down, so the
        // indexes above it are lowered: deleting 1 out of 0 to 3 turns 2 and 3 into 1 and 2.
        const int16_t index = group->m_missionGroupIndex;
        if (g_pMission) g_pMission->DeleteGroup(index);
        for (const auto& [key, other] : g_groups)
            if (other.get() != group && other->m_isMissionGroup && other->m_missionGroupIndex > index) --other->m_missionGroupIndex;
    }
    // Last, as it destroys the group that the lines above still use.
    DeleteGroup(m_nContextRow);
}

void CGroupList::OnGroupTemp() {
    CPlayerGroup* group = GetGroupOfRow(m_nContextRow);
    if (!group) {
        GroupLog("CGroupList::OnGroupTemp lookup error");
        return;
    }
    if (group->m_isSquadron || group->m_isMissionGroup) return;
    group->m_temporary = group->m_temporary ? 0 : 1;
}

void CGroupList::OnSelchange() {
    ProcessSelection(m_nCurSel);
    const CPlayerGroup* group = GetGroupOfRow(m_nCurSel);
    if (m_nCurSel >= 0 && !group) {
        GroupLog("CGroupList::OnSelchange lookup failed");
        return;
    }
    if (group && group->m_isMissionGroup && g_pCurrentRoom && g_pCurrentRoom->GetHelpContext() == kHelpBriefingRoom)
        SelectBriefingGroup(group->m_missionGroupIndex);
}

bool CGroupList::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    if (CWnd::OnCommand(wParam, lParam)) return true;
    switch (id) {
        case kCmdGroupInfo: OnGroupInfo(); return true;
        case kCmdGroupDelete: OnGroupDelete(); return true;
        case kCmdGroupTemp: OnGroupTemp(); return true;
        default: break;
    }
    return PassListCommand(id);
}

// ---------------------------------------------------------------- drawing and input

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

int32_t CGroupList::RowFromPoint(int32_t y) const {
    // With a row height of 16, y = 40 falls in row 2. The lower bound of 1 prevents a division by
    // zero.
    const int32_t row = y / std::max<int32_t>(m_nRowHeight, 1);
    return row >= 0 && row < GetCount() ? row : -1;
}

LRESULT CGroupList::OnLButtonDown(WPARAM, LPARAM l) {
    const int32_t row = RowFromPoint(GET_Y_LPARAM(l));
    if (row < 0) return 0;
    SetCurSel(row);
    // The group's members become the player list's selection ("All": nobody).
    OnSelchange();
    return 0;
}

LRESULT CGroupList::OnLButtonDblClk(WPARAM, LPARAM l) {
    const int32_t row = RowFromPoint(GET_Y_LPARAM(l));
    if (row < 0) return 0;
    SetCurSel(row);
    // OnGroupInfo works on the context row, so it is set first. OnSelchange is not needed: the
    // first click of the pair already arrived as WM_LBUTTONDOWN.
    SetContextRow(row);
    OnGroupInfo();
    return 0;
}

LRESULT CGroupList::OnRButtonDown(WPARAM, LPARAM l) {
    POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
    // Hit testing needs client coordinates and Track screen ones, so the conversion waits until
    // after this. The context row must be set before BuildMenu, which reads it.
    SetContextRow(RowFromPoint(pt.y));
    CArenaMenu menu;
    menu.CreatePopupMenu();
    BuildMenu(menu);
    if (g_pOnlineRoom) g_pOnlineRoom->BuildPopupMenu(this, &menu);
    ClientToScreen(&pt);
    menu.Track(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    return 0;
}

LRESULT CGroupList::OnKey(UINT msg, WPARAM w, LPARAM l) {
    // The Delete character deletes the selected group.
    if (msg == WM_CHAR && w == 46) {
        // OnGroupDelete acts on the context row. For "All" this sets it to -1 and nothing is
        // deleted.
        SetContextRow(m_nCurSel);
        OnGroupDelete();
        return 0;
    }
    if (g_pOnlineRoom) g_pOnlineRoom->OnKey(*this, msg, w, l);
    return 0;
}

// ---------------------------------------------------------------- the group dialogs

namespace {
const DialogResource kAddPlayersDialog{185, "Add Players to Group", {
    {Control::Static, IDC_STATIC, "Enter CPIDs of new members, separated by spaces."},
    {Control::Edit, CAddPlayersDlg::kText, ""},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, IDCANCEL, "Cancel"},
    {Control::Button, CAddPlayersDlg::kHelp, "Help"},
}};

const DialogResource kGroupInfoDialog{158, "Group Information", {
    {Control::Static, IDC_STATIC, "Name:"},
    {Control::Edit, CGroupInfoDlg::kName, ""},
    {Control::Static, IDC_STATIC, "Members:"},
    {Control::ListBox, CGroupInfoDlg::kMembers, ""},
    {Control::Button, CGroupInfoDlg::kAdd, "&Add..."},
    {Control::Button, CGroupInfoDlg::kRemove, "&Remove"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
    {Control::Button, CGroupInfoDlg::kHelp, "Help"},
}};
}  // namespace

CAddPlayersDlg::CAddPlayersDlg() : CDialog(kAddPlayersDialog) {
    BindCommand(kHelp, std::function<void()>([this] { WinHelp(0x20000 + 185); }));
}

void CAddPlayersDlg::OnOK() {
    // Read before the base class closes the dialog, since the caller uses the text after DoModal.
    m_strText = GetDlgItemText(kText);
    CDialog::OnOK();
}

bool CAddPlayersDlg::DestroyWindow() {
    // Keeps the typed text readable after the window is gone. The test covers a dialog whose
    // window does not exist, where there is no control to read.
    if (IsWindow() && FindControl(kText)) m_strText = GetDlgItemText(kText);
    return CDialog::DestroyWindow();
}

std::vector<std::string> AskNewGroupMembers() {
    CAddPlayersDlg dlg;
    if (dlg.DoModal() != IDOK) return {};
    std::vector<std::string> cpids = SplitGroupTokens(dlg.m_strText + "\n");
    // An ID longer than five characters is cut: "ABCDEFG" becomes "ABCDE".
    for (std::string& cpid : cpids) cpid = cpid.substr(0, 5);
    return cpids;
}

void RefreshGroupSelection(CGroupList* list, int32_t key) {
    // The player list is refreshed only if the edited group is the selected one; its key is
    // compared because rows can move while the dialog is open.
    if (list && list->GetCurSel() >= 0 && list->GetItemData(list->GetCurSel()) == key) list->ProcessSelection(list->GetCurSel());
}

void AddTypedMembers(CDialog& dlg, int listId, CPlayerGroup& group, CGroupList* list, int32_t key) {
    CListBox members(&dlg, listId);
    for (const std::string& cpid : AskNewGroupMembers()) {
        AddListMember(group, cpid);
        members.AddString(cpid);
    }
    RefreshGroupSelection(list, key);
}

void RemoveSelectedMembers(CDialog& dlg, int listId, CPlayerGroup& group, CGroupList* list, int32_t key) {
    CListBox members(&dlg, listId);
    const int sel = members.GetCurSel();
    if (sel < 0) return;
    if (AfxMessageBox(OnlineString(5804), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // The row's text is the CPID, so it is needed before DeleteString removes the row.
    group.RemoveMember(members.GetText(sel));
    members.DeleteString(sel);
    RefreshGroupSelection(list, key);
}

// Group and list are borrowed pointers, so both must outlive their use by the dialog; the key
// identifies the group to RenameGroup.
CGroupInfoDlg::CGroupInfoDlg(CPlayerGroup* group, CGroupList* list, int32_t key)
    : CDialog(kGroupInfoDialog), m_pGroup(group), m_pList(list), m_nKey(key) {
    RegisterGroupStrings();
    BindCommand(kAdd, std::function<void()>([this] { OnAdd(); }));
    BindCommand(kRemove, std::function<void()>([this] { OnRemove(); }));
    BindCommand(kHelp, std::function<void()>([this] { WinHelp(0x20000 + 158); }));
}

bool CGroupInfoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kName, m_pGroup->GetDisplayName());
    CListBox members(this, kMembers);
    for (const std::string& cpid : m_pGroup->Members()) members.AddString(cpid);
    CenterWindow();
    GotoDlgCtrl(IDOK);
    // False tells the dialog code that the focus has been set here, on OK.
    return false;
}

void CGroupInfoDlg::OnAdd() { AddTypedMembers(*this, kMembers, *m_pGroup, m_pList, m_nKey); }

void CGroupInfoDlg::OnRemove() { RemoveSelectedMembers(*this, kMembers, *m_pGroup, m_pList, m_nKey); }

void CGroupInfoDlg::OnOK() {
    const std::string name = GetDlgItemText(kName);
    // A group without a name could not be told apart in the list, nor kept.
    if (SplitGroupTokens(name).empty()) return;
    // An unchanged name needs no rename. If the list is missing or RenameGroup fails, the dialog
    // stays open.
    if (name != m_pGroup->GetDisplayName() && (!m_pList || !m_pList->RenameGroup(m_nKey, name))) return;
    // The dialog was opened with Create, not DoModal, so it is closed by destroying its window.
    DestroyWindow();
}
