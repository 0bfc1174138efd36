/*
 * Loads, shares and edits the mission of a briefing room. For sending, LoadMission reads a file,
 * WriteOnlineMission saves it as text in a temporary file, and its lines go out as (4,21)
 * messages. For receiving, OnMissionLine gathers such lines in a file and passes it to LoadMission
 * at the end marker. g_pMission and g_pMissionCore are replaced together, so a core or plan
 * pointer taken before a load or reset is dead afterwards. The core also holds the shown group and
 * waypoint, and the map is attached again when they or the mission change.
 */
#include "online/briefing_mission.h"

#include <cstdio>
#include <memory>

#include "core/system.h"
#include "core/user.h"
#include "frontend/main_airfield.h"
#include "frontend/pref_dialogs.h"
#include "missions/mission.h"
#include "online/briefing_room.h"
#include "online/host_reader.h"
#include "online/known_players.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/common_dialogs.h"
#include "world/theater.h"

// Walks from line feed to line feed. For "A\r\nB\r\n" the finds stop at 2 and 5 and give "A" and
// "B"; then at is 6, the size of the text, and the loop ends without an empty third line. An empty
// line inside the text is kept, and an empty text gives no lines.
std::vector<std::string> MissionTransferLines(const std::string& fileText) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < fileText.size()) {
        const size_t end = fileText.find('\n', at);
        std::string line = fileText.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // A carriage return goes only together with the line feed after it. A last piece without a
        // line feed keeps its own, since there it is content and not part of a line end.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return lines;
}

// Undoes the split for a text whose lines all end in CR LF. A bare line feed, or a last line
// without an end, would come back as CR LF.
std::string ReceivedMissionLine(const std::string& line) { return line + "\r\n"; }

// Up to eight characters of each file name must equal the whole shortened stem: "abcdefghij" is
// cut to "abcdefgh" and agrees with "abcdefgh.btf". If several stems share those characters, the
// lowest theater number is returned.
int32_t FindLoadedTheater(const std::string& terrainFile, const std::string& objectFile) {
    for (int32_t t = 0; t < 8; ++t) {
        const std::string stem = TheaterStem(t).substr(0, 8);
        if (terrainFile.compare(0, 8, stem) == 0 && objectFile.compare(0, 8, stem) == 0) return t;
    }
    return -1;
}

// Stricter than FindLoadedTheater: the whole names must be equal, including upper and lower case.
// The test for an empty stem keeps a theater without one from matching files named just ".btf" and
// ".odt".
bool MissionTerrainMatches(int32_t theater, const std::string& terrainFile, const std::string& objectFile) {
    const std::string stem = TheaterStem(theater);
    return !stem.empty() && terrainFile == stem + ".btf" && objectFile == stem + ".odt";
}

std::string TheaterDisplayName(int32_t theater) {
    // The names have consecutive string ids, so theater 0 reads 20575 and theater 7 reads 20582.
    // The range test keeps a theater number from a foreign mission from reading an unrelated
    // string.
    return theater >= 0 && theater < 8 ? ::LoadString(static_cast<UINT>(20575 + theater)) : std::string();
}

void BriefingFieldPosition(int32_t country, int32_t field, int32_t* x, int32_t* y, int32_t* z) {
    // These start at zero, so a lookup that leaves them alone gives the caller 0, 0, 0. Heading
    // and flags are there because the call wants them and are then dropped. The three result
    // pointers must not be null.
    FlightUnits fx = 0, fy = 0, fz = 0;
    int16_t heading = 0, flags = 0;
    GetAirfieldPlacement(GetAirfieldNumber(country, field), &fx, &fy, &fz, &heading, &flags);
    // The placement is in flight units already, which are the mission's units.
    *x = fx;
    *y = fy;
    *z = fz;
}

// An index outside the core's groups changes nothing. The side is set before the plan is looked
// up, so a group without a first plan still gets its country.
void SetNewBriefingGroupDefaults(MissionCore* core, int32_t group, int32_t country, int32_t field) {
    if (!core || group < 0 || group >= core->groupCount) return;
    core->groups[static_cast<size_t>(group)].side = country;
    GroupPlan* plan = core->Plan(group, 0);
    if (!plan) return;
    plan->planeType = 2;
    plan->fuel = 50;
    plan->baseAirfield = field;
    plan->recoveryAirfield = field;
}

// The receiver reads the fields in this same order, the group byte and then the CPID, and passes
// them to CBriefingRoom::OnMissionMember.
void SendMissionMember(int32_t group, const std::string& cpid) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(4, 26)).PutByte(group).PutShortString(cpid);
    SendHostMessage(m);
}

bool InsertBriefingWaypoint(CMission* mission, int32_t group, int32_t index, int32_t x, int32_t y) {
    if (!mission) return false;
    GroupPlan* plan = mission->GetCore()->Plan(group, 0);
    // The limit is tested before anything is inserted, so a refusal leaves the mission as it was:
    // with 15 waypoints one more is taken, with 16 none.
    if (!plan || plan->waypointCount >= kBriefingMaxWaypoints) return false;
    if (mission->InsertWaypoint(group, 0, index) != kMissionOk) return false;
    // Looked up again so that the position is not written through a pointer taken before the
    // insertion changed the plan.
    plan = mission->GetCore()->Plan(group, 0);
    plan->waypoints[static_cast<size_t>(index)].x = x;
    plan->waypoints[static_cast<size_t>(index)].y = y;
    return true;
}

// ---------------------------------------------------------------- the room's mission

namespace {

int16_t OwnPlayer() { return static_cast<int16_t>(g_User.GetPlayerNumber()); }

// A mission group as the group list holds it, for its membership (its planes' call signs).
CPlayerGroup MissionGroup(int32_t index) {
    // Callers use the result as a short-lived handle: they call HasMember or AddMember on a local
    // copy and let it go. What ties it to the mission is m_missionGroupIndex, and the index is not
    // checked here.
    CPlayerGroup group;
    group.m_isMissionGroup = 1;
    group.m_temporary = 1;
    group.m_missionGroupIndex = static_cast<int16_t>(index);
    return group;
}

// Zero without a mission, so that loops over the groups and range tests against the count need no
// null test of their own.
int32_t GroupCount() { return g_pMission ? g_pMission->GetCore()->groupCount : 0; }

// A received mission may not fill the disk: far above any mission the editor makes.
constexpr long kMaxReceivedMission = 1L << 20;
// The longest line one (4,21) message carries whole.
constexpr size_t kMaxSentLine = 4000;

// A last of 0 marks a line of the file. Any other value marks the end, and OnMissionLine then
// ignores the text.
void SendMissionLine(int last, const std::string& line) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(4, 21)).PutByte(last).PutLongString(line);
    SendHostMessage(m);
}

}  // namespace

// Sending and receiving use the same file name. WriteOnlineMission removes its file before it
// sends the first line, so the name is free again when lines come in.
std::string CBriefingRoom::TemporaryMissionPath() { return g_System.GetDir(kDirTemp) + "\\online.msn"; }

// A null m_pMissionFile means that no transfer is being received, and OnMissionLine goes by that.
// Calling this again without an open file does nothing, so Leave and the destructor can both do
// so.
void CBriefingRoom::CloseMissionFile() {
    if (m_pMissionFile) std::fclose(m_pMissionFile);
    m_pMissionFile = nullptr;
}

// The room keeps its own copy of the tool because OnOfficer passes m_nMapTool back in when the
// present tool is to stay.
void CBriefingRoom::SetToolMode(int32_t tool) {
    m_nMapTool = tool;
    m_input.SetToolMode(tool);
}

void CBriefingRoom::FillGroupList() {
    if (!g_pGroupList) return;
    g_pGroupList->ResetContent();
    if (!g_pMission) return;
    const MissionCore* core = g_pMission->GetCore();
    for (int32_t i = 0; i < core->groupCount; ++i) {
        // Groups of the other side are left out, so a row number is not a group index. With sides
        // 1, 2, 1 and country 1, groups 0 and 2 stand in rows 0 and 1.
        if (core->groups[static_cast<size_t>(i)].side != g_User.GetCountry()) continue;
        g_pGroupList->AddGroup(std::make_unique<CPlayerGroup>(MissionGroup(i)));
    }
    // Finds the row of the shown group by its mission index. If that group is not in the list, row
    // 0 stays chosen and the first listed group is selected instead.
    int32_t row = 0;
    for (int32_t r = 0; r < g_pGroupList->GetCount(); ++r) {
        const CPlayerGroup* group = g_pGroupList->GetGroupOfRow(r);
        if (group && group->m_isMissionGroup && group->m_missionGroupIndex == core->shownGroup) row = r;
    }
    if (g_pGroupList->GetCount() > 0) {
        g_pGroupList->SetCurSel(row);
        g_pGroupList->ProcessSelection(row);
    }
}

// Does nothing once the mission has a group, so ResetToEmptyMission and OnOfficer can both call it
// without adding a second one.
void CBriefingRoom::EnsureDefaultGroup() {
    if (!g_pMission || g_pMission->GetCore()->groupCount > 0) return;
    MissionCore* core = g_pMission->GetCore();
    const int32_t theater = FindLoadedTheater(g_LoadedTerrainName, g_LoadedObjectDataName);
    // Without a theater that fits the loaded terrain no group is made. The theater has to be in
    // the core because the receivers compare it with their own terrain when they load the mission.
    if (theater < 0) return;
    core->theater = theater;
    if (g_pMission->AddGroup(0) != kMissionOk) return;
    // The count was zero on entry, so the group just added has index 0.
    SetNewBriefingGroupDefaults(core, 0, g_User.GetCountry(), GetFieldNumber());
    // The first group starts without planes: the players are put into it.
    if (GroupPlan* plan = core->Plan(0, 0)) plan->planeCount = 0;
    core->shownGroup = 0;
    FillGroupList();
    SelectGroup(0);
    MarkMissionChanged();
}

void CBriefingRoom::ResetToEmptyMission() {
    // Everything that points into the old mission is invalid from here on. A caller that still
    // needs something from it, such as LoadMission with the theater's name, has to fetch it first.
    delete g_pMission;
    g_pMission = new CMission;
    g_pMissionCore = g_pMission->GetCore();
    g_pMission->SetOnlineBriefing(1);
    g_pMission->SetEncryption(0);
    g_pMission->SetTitle("Online Mission");
    g_pMission->SetShortDescription("Online Mission");
    g_pMission->SetLongDescription("Online Mission");
    // The empty mission holds no group until the officer's first.
    g_pMissionCore->groupCount = 0;
    // The map was still attached to the core just deleted. It must have the new one before
    // EnsureDefaultGroup leads to a redraw.
    m_map.Attach(g_pMissionCore, 0, 0, 0);
    // The officer gets one group to start from; a player waits for the officer's mission.
    if (IsOfficer()) EnsureDefaultGroup();
}

// Reads the file at m_MissionPath, which the caller must have set, with textMode 1 for a received
// file and 0 for one chosen on disk. If loading fails or the terrain does not fit, the room is
// left with the empty mission from ResetToEmptyMission, and the user is told why.
void CBriefingRoom::LoadMission(int32_t textMode) {
    // The selection and the group rows refer to the present mission, so they are cleared before it
    // is deleted.
    m_map.ClearSelection();
    if (g_pGroupList) g_pGroupList->ResetContent();
    delete g_pMission;
    g_pMission = new CMission;
    g_pMissionCore = g_pMission->GetCore();
    g_pMission->SetEncryption(0);
    const int result = g_pMission->Load(platform::ToHostPath(m_MissionPath), textMode);
    if (result != kMissionOk) {
        // The reset comes before the message, so the room does not hold a half-loaded mission
        // while the box is open.
        ResetToEmptyMission();
        char code[16];
        // A result of 5 puts "  #5" behind the text. The longest int, with its sign, takes 15 of
        // the 16 bytes including the terminator.
        std::snprintf(code, sizeof code, "  #%d", result);
        RoomMessageBox(OnlineString(5800) + code, MB_OK);
        return;
    }
    MissionCore* core = g_pMission->GetCore();
    if (!MissionTerrainMatches(core->theater, g_LoadedTerrainName, g_LoadedObjectDataName)) {
        // The name is fetched before the reset, because the reset deletes the core that holds the
        // theater number.
        const std::string name = TheaterDisplayName(core->theater);
        ResetToEmptyMission();
        RoomMessageBox(OnlineFormat(6030, name.c_str()), MB_OK);
        return;
    }
    core->currentVariation = 0;
    core->playerGroup = 0;
    core->shownGroup = 0;
    const std::string me = g_User.GetPlayerID();
    // Outside a scenario the mission's own member lists decide. The loop does not stop at a match,
    // so a player listed in several groups gets the last one. A player in none is shown group 0.
    if (g_scenarioState == 0) {
        for (int32_t i = 0; i < core->groupCount; ++i)
            if (MissionGroup(i).HasMember(me)) core->playerGroup = core->shownGroup = i;
    } else {
        // In a scenario the field decides: the first group whose first plan starts from the
        // present field is taken, and the player is put into it if he is not a member yet.
        for (int32_t i = 0; i < core->groupCount; ++i) {
            const GroupPlan* plan = core->Plan(i, 0);
            if (!plan || plan->baseAirfield != GetFieldNumber()) continue;
            core->playerGroup = core->shownGroup = i;
            CPlayerGroup group = MissionGroup(i);
            if (!group.HasMember(me)) {
                group.AddMember(me);
                SelectGroupForUser(i);
                // A player other than the officer tells the host of his new membership, since so
                // far it is only in his own copy of the mission.
                if (!IsOfficer()) SendMissionMember(i, me);
            }
            // The others in the room are of the same group.
            for (int32_t row = 0; g_pPlayerList && row < g_pPlayerList->RowCount(); ++row) {
                const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(row));
                const std::string cpid = item ? item->GetCPID() : std::string();
                // The CPID is empty when the row has no player item, and such a row adds nobody.
                if (!cpid.empty() && !group.HasMember(cpid)) group.AddMember(cpid);
            }
            break;
        }
    }
    // FillGroupList selects the row of core->shownGroup, so that has to be settled first.
    FillGroupList();
    // Has to be set here, because SelectGroup resets the waypoint only when the group changes, and
    // shownGroup already has its final value.
    core->shownWaypoint = 0;
    SelectGroup(core->shownGroup);
    const GroupPlan* plan = core->Plan(core->shownGroup, 0);
    // Only a group that starts in flight moves the view, to its first waypoint. For other groups
    // the map stays centred where it was.
    if (plan && (plan->groupBits & kPlanStartsInFlight) && plan->waypointCount > 0)
        m_map.SetView(plan->waypoints[0].x, plan->waypoints[0].y, m_map.scale());
    // OnMissionLine asks for this before it loads. m_bBriefingShown then keeps the briefing from
    // opening again with a later mission in the same visit; Enter clears both flags.
    if (g_scenarioState == 2 && m_bShowBriefingOnLoad && !m_bBriefingShown) {
        OnCmdMsg(kCmdReadBriefing);
        m_bBriefingShown = 1;
    }
}

// Saves the mission as text, reads it back and sends it line by line. It returns 1 on every path,
// so a failure shows only in its message box.
int32_t CBriefingRoom::WriteOnlineMission() {
    if (!g_pMission) {
        RoomMessageBox(OnlineString(5803), MB_OK);
        return 1;
    }
    MissionCore* core = g_pMission->GetCore();
    if (g_scenarioState != 0) {
        for (int32_t i = 0; i < core->groupCount; ++i) {
            // Before a scenario mission is saved, the sender's own group becomes its player group,
            // and his plane and load follow it. If he is in several groups, the last one counts.
            if (!MissionGroup(i).HasMember(g_User.GetPlayerID())) continue;
            core->playerGroup = i;
            core->currentVariation = 0;
            SelectGroupForUser(i);
        }
    }
    const std::string path = platform::ToHostPath(TemporaryMissionPath());
    if (g_pMission->Save(path, 1) != kMissionOk) {
        // A save that failed may have left part of a file behind.
        std::remove(path.c_str());
        RoomMessageBox(OnlineString(5809), MB_OK);
        return 1;
    }
    std::string text;
    // Opened in binary mode so that the bytes arrive as they are in the file; MissionTransferLines
    // deals with the line ends itself.
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        RoomMessageBox(OnlineString(5810), MB_OK);
        return 1;
    }
    char buffer[4096];
    // Reads until a call returns nothing: a file of 10000 bytes comes in pieces of 4096, 4096 and
    // 1808.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    std::fclose(in);
    std::remove(path.c_str());
    // Every line goes whole, so that the players' file is this one; one that no message can
    // carry is not sent in part.
    const std::vector<std::string> lines = MissionTransferLines(text);
    // All lines are measured before the first is sent, because a stop halfway would leave the
    // receivers with an open, incomplete file. A line of 4000 characters passes, one of 4001 stops
    // the whole transfer.
    for (const std::string& line : lines) {
        if (line.size() > kMaxSentLine) {
            RoomMessageBox(OnlineString(5809), MB_OK);
            return 1;
        }
    }
    for (const std::string& line : lines) SendMissionLine(0, line);
    // The end marker makes the receivers close their file and load it.
    SendMissionLine(1, "");
    // Back from pressed, which MarkMissionChanged uses for changes that have not been sent.
    SetButton(kCmdUpdateMission, kButtonEnabled);
    return 1;
}

bool CBriefingRoom::TakesMissionFromHost() const {
    // The host relays only the officer's mission, never back to him, and a room without an
    // officer has none to receive. A committed scenario's briefing gets the scenario's
    // mission from the host itself, its officer too.
    return m_Officer != -1 && (!IsOfficer() || g_scenarioState == 2);
}

// Receives one message of a transfer. The first content line opens the file, further ones are
// appended, and the end marker closes and loads it. State between calls is in m_pMissionFile and
// m_MissionPath.
void CBriefingRoom::OnMissionLine(int16_t last, const std::string& line) {
    if (!TakesMissionFromHost()) {
        LogDroppedHostMessage("CBriefingRoom (4,21) without a briefing officer to send it");
        return;
    }
    if (!m_pMissionFile && last == 0) {
        m_MissionPath = TemporaryMissionPath();
        m_pMissionFile = std::fopen(platform::ToHostPath(m_MissionPath).c_str(), "wb");
    }
    if (last == 0) {
        if (!m_pMissionFile) return;
        const std::string written = ReceivedMissionLine(line);
        // Tested before writing and with the line end counted: at 1048570 bytes a line of 4
        // characters becomes 6 bytes and just fits, one of 5 does not.
        if (std::ftell(m_pMissionFile) + static_cast<long>(written.size()) > kMaxReceivedMission) {
            // Far more than a mission: the file is dropped, and a later end loads nothing.
            CloseMissionFile();
            std::remove(platform::ToHostPath(m_MissionPath).c_str());
            m_MissionPath.clear();
            return;
        }
        std::fwrite(written.data(), 1, written.size(), m_pMissionFile);
        std::fflush(m_pMissionFile);
        return;
    }
    if (!m_pMissionFile) {
        RoomMessageBox(OnlineString(5809), MB_OK);
        if (m_MissionPath.empty()) return;
    }
    // Closed before loading, so that the whole text is in the file and the file can be removed
    // afterwards; Windows does not remove one that is still open this way.
    CloseMissionFile();
    // Set before LoadMission, which reads the flag at its end.
    if (g_scenarioState == 2 && g_scenarioRole != 3) m_bShowBriefingOnLoad = 1;
    LoadMission(1);
    // Has to follow the load, because LoadMission creates a new CMission. OnOfficer later looks at
    // this mark when it chooses the map tool.
    if (g_pMission) g_pMission->SetReadOnly(1);
    std::remove(platform::ToHostPath(m_MissionPath).c_str());
    if (!IsOfficer()) SetToolMode(kMapToolNone);
    DrawMap();
}

void CBriefingRoom::OnMissionMember(int16_t group, const std::string& cpid) {
    if (!TakesMissionFromHost()) {
        LogDroppedHostMessage("CBriefingRoom (4,26) without a briefing officer to send it");
        return;
    }
    // The index counts in the mission loaded here, so a membership that arrives before its mission
    // is dropped.
    if (group < 0 || group >= GroupCount()) return;
    CPlayerGroup member = MissionGroup(group);
    if (member.HasMember(cpid)) return;
    member.AddMember(cpid);
    if (g_pGroupList && g_pGroupList->GetCurSel() >= 0) g_pGroupList->ProcessSelection(g_pGroupList->GetCurSel());
}

// Gives the local player the plane, fuel and load of a group's first plan and, when connected in a
// scenario, tells the host the plane and bombs.
void CBriefingRoom::SelectGroupForUser(int32_t group) {
    if (!g_pMission) return;
    if (g_scenarioState != 0 && g_pPlayerRows) {
        const CPlayerItem* own = g_pPlayerRows->LookupItem(OwnPlayer());
        // In a scenario a player whose own row has m_bomberIcon 0 keeps his present plane and
        // load.
        if (own && own->m_bomberIcon == 0) return;
    }
    const GroupPlan* plan = g_pMission->GetCore()->Plan(group, 0);
    if (group >= GroupCount() || !plan) return;
    g_User.SetPlane(static_cast<int16_t>(plan->planeType));
    g_User.SetFuel(static_cast<int16_t>(plan->fuel));
    // The sign of bombs tells the kind of load: -3 gives a load of 3 with the torpedo flag set, 3
    // gives the same load with the flag clear.
    g_User.SetBombLoad(static_cast<int16_t>(plan->bombs < 0 ? -plan->bombs : plan->bombs));
    g_User.SetTorpedo(plan->bombs < 0 ? 1 : 0);
    if (g_System.IsConnected() && g_scenarioState != 0) {
        CHostMessage type;
        // The type travels one higher than it is stored, so 2 goes out as 3. The (0,3) case in
        // OnHostMessage takes the one off again.
        type.Begin(0).PutMessageId(CHostMsgId(0, 3)).PutNumber(1, static_cast<uint32_t>(plan->planeType + 1));
        SendHostMessage(type);
        // Asked after SetPlane, so that the limit is read with the new plane in place. The load
        // sent is the one g_User now holds, without the plan's minus sign.
        if (g_User.GetMaxBombLoad() >= 1 && plan->planeType != 21) {
            CHostMessage bombs;
            bombs.Begin(0).PutMessageId(CHostMsgId(0, 4)).PutByte(g_User.GetBombLoad());
            SendHostMessage(bombs);
        }
    }
}

// An index out of range leaves the selection as it is. A change of group goes back to waypoint 0,
// because the old waypoint index belongs to the other group's plan.
void CBriefingRoom::SelectGroup(int32_t group) {
    if (!g_pMission || group < 0 || group >= GroupCount()) return;
    MissionCore* core = g_pMission->GetCore();
    if (core->shownGroup != group) core->shownWaypoint = 0;
    core->shownGroup = group;
    m_map.Attach(core, group, 0, core->shownWaypoint);
    DrawMap();
}

// A pressed update button stands for changes not yet sent, until WriteOnlineMission releases it.
// For a player without the tool palette SetButton does nothing, so only the redraw remains.
void CBriefingRoom::MarkMissionChanged() {
    DrawMap();
    SetButton(kCmdUpdateMission, kButtonPressed);
}

int32_t CBriefingRoom::OnMapNotify(int32_t code, uint32_t point) {
    if (!g_pMission) return 0;
    MissionCore* core = g_pMission->GetCore();
    if (code == kMapNoticeInsert && IsOfficer()) {
        int32_t x = 0, y = 0;
        // The low 16 bits hold x and the high 16 bits y: 300, 200 arrives as 0x00C8012C. The casts
        // to int16_t bring back negative positions, so 0xFFFB becomes -5.
        m_map.ScreenToWorld(static_cast<int16_t>(point & 0xffff), static_cast<int16_t>(point >> 16), &x, &y);
        // The new waypoint takes the index of the shown one. The map is attached again only when
        // the insertion succeeded.
        if (InsertBriefingWaypoint(g_pMission, core->shownGroup, core->shownWaypoint, x, y))
            m_map.Attach(core, core->shownGroup, 0, core->shownWaypoint);
    }
    MarkMissionChanged();
    return 1;
}

void CBriefingRoom::UpdateBriefingMapWaypoint() {
    if (!g_pMission) return;
    MissionCore* core = g_pMission->GetCore();
    m_map.Attach(core, core->shownGroup, 0, core->shownWaypoint);
    const GroupPlan* plan = core->Plan(core->shownGroup, 0);
    const int32_t w = core->shownWaypoint;
    // Only waypoints between the ends centre the map on themselves. With five waypoints these are
    // 1, 2 and 3, and also 0 if the group starts in flight; for the rest the view goes to the
    // player's field.
    if (plan && w >= 0 && w < plan->waypointCount && (w != 0 || (plan->groupBits & kPlanStartsInFlight)) &&
        w != plan->waypointCount - 1) {
        m_map.SetView(plan->waypoints[static_cast<size_t>(w)].x, plan->waypoints[static_cast<size_t>(w)].y, m_map.scale());
    } else {
        int32_t x = 0, y = 0, z = 0;
        BriefingFieldPosition(g_User.GetCountry(), GetFieldNumber(), &x, &y, &z);
        m_map.SetView(x, y, m_map.scale());
    }
    DrawMap();
}

// Follows the rule LoadMission uses in a scenario: the first group starting from the present
// field. It acts only for the local player and sends nothing.
void CBriefingRoom::AddUserToFieldGroup(const std::string& cpid) {
    if (g_scenarioState == 0 || cpid != g_User.GetPlayerID() || !g_pMission) return;
    for (int32_t i = 0; i < GroupCount(); ++i) {
        const GroupPlan* plan = g_pMission->GetCore()->Plan(i, 0);
        if (!plan || plan->baseAirfield != GetFieldNumber()) continue;
        CPlayerGroup group = MissionGroup(i);
        if (!group.HasMember(cpid)) group.AddMember(cpid);
        break;
    }
    if (g_pGroupList && g_pGroupList->GetCurSel() >= 0) g_pGroupList->ProcessSelection(g_pGroupList->GetCurSel());
}

void CBriefingRoom::RemoveUserFromGroup(const std::string& cpid) {
    if (g_scenarioState == 0 || cpid != g_User.GetPlayerID()) return;
    CPlayerGroup group;
    // FindPlayerGroup writes the mission index into group, and that is what lets RemoveMember work
    // on the right mission group.
    if (FindPlayerGroup(cpid, &group) >= 0) group.RemoveMember(cpid);
    if (g_pGroupList && g_pGroupList->GetCurSel() >= 0) g_pGroupList->ProcessSelection(g_pGroupList->GetCurSel());
}

// Returns the lowest index that has the player, or -1 with group left untouched. group may be null
// when only the index is wanted.
int32_t CBriefingRoom::FindPlayerGroup(const std::string& cpid, CPlayerGroup* group) const {
    for (int32_t i = 0; i < GroupCount(); ++i) {
        if (!MissionGroup(i).HasMember(cpid)) continue;
        if (group) {
            group->m_isMissionGroup = 1;
            group->m_missionGroupIndex = static_cast<int16_t>(i);
        }
        return i;
    }
    return -1;
}

void CBriefingRoom::OnLoadMissionFromDisc() {
    CFileDialog dialog(true, {}, {}, OFN_FILEMUSTEXIST, OnlineString(5819), g_System.GetView());
    dialog.m_initialDir = g_System.GetDir(kDirMissions);
    if (dialog.DoModal() != IDOK) return;
    m_MissionPath = dialog.GetPathName();
    LoadMission(0);
    // LoadMission may have replaced or reset the mission, so it is looked at afresh here. One
    // without groups is not sent.
    if (g_pMission && g_pMission->GetCore()->groupCount > 0) WriteOnlineMission();
}

void CBriefingRoom::OnSaveMissionToDisc() {
    if (!g_pMission) {
        RoomMessageBox(OnlineString(5803), MB_OK);
        return;
    }
    CFileDialog dialog(false, "msn", m_MissionPath, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, OnlineString(5819),
                       g_System.GetView());
    if (dialog.DoModal() != IDOK) return;
    if (g_pMission->Save(platform::ToHostPath(dialog.GetPathName()), 0) != kMissionOk)
        RoomMessageBox(OnlineString(5801), MB_OK);
}

void CBriefingRoom::OnWaypointProperties() {
    if (!g_pMission || g_pMission->GetCore()->groupCount == 0) return;
    // If the menu was opened over the group list, the group of the selected row is shown first,
    // because the dialog below works on shownGroup.
    if (m_bMenuOverGroupList && g_pGroupList && g_pGroupList->GetCurSel() >= 0) {
        const CPlayerGroup* group = g_pGroupList->GetGroupOfRow(g_pGroupList->GetCurSel());
        if (group && group->m_isMissionGroup) SelectGroup(group->m_missionGroupIndex);
        g_pGroupList->ProcessSelection(g_pGroupList->GetCurSel());
        MarkMissionChanged();
    }
    CWaypointDlg dialog(g_System.GetView());
    dialog.m_nGroup = g_pMission->GetCore()->shownGroup;
    // Players other than the officer can open the dialog, but not as editable.
    dialog.m_bEditable = IsOfficer() ? 1 : 0;
    dialog.DoModal();
    MarkMissionChanged();
}
