// Player groups and the group list of the online view. A group is a named list of player
// IDs (CPIDs); the group list shows "All" (the whole room) first, then the groups by name.
// Selecting a group selects its members in the player list, so that chat lines and the
// group commands address them. Groups made from the player list are temporary: entering a
// room drops them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/draw.h"
#include "platform/ui/dialog.h"
#include "platform/ui/wnd.h"

class CHostMessage;
class CWinAppProfile;
class CArenaMenu;

class CPlayerGroup {
public:
    // A mission group, while a mission is loaded: the mission group's name.
    std::string GetDisplayName() const;
    // A mission group also renames its mission group and redraws the briefing.
    void SetName(const std::string& name);
    // Membership is an exact, case-sensitive comparison of the CPID; a mission group's
    // members are the call signs of its planes.
    bool HasMember(const std::string& cpid) const;
    // Appended at the end. A mission group gains a plane with that call sign, and the
    // player leaves every other mission group.
    void AddMember(const std::string& cpid);
    // The first equal member goes (a mission group: that plane; the last takes its place).
    void RemoveMember(const std::string& cpid);
    bool IsEmpty() const;
    // The members (a mission group: the call signs of its planes).
    std::vector<std::string> Members() const;
    void ClearMembers() { m_members.clear(); }

    int32_t m_temporary = 0;
    int32_t m_isSquadron = 0;
    std::string m_leaderCpid;        // the squadron group's leader
    int32_t m_isMissionGroup = 0;    // tied to a group of the briefing's mission
    int16_t m_missionGroupIndex = 0; // that group's index in the current mission

private:
    std::vector<std::string> m_members;
    std::string m_name;
};

// The briefing room's command that redraws the briefing after its mission changed.
constexpr UINT kCmdBriefingMissionChanged = 160;

// Whether the user is the officer of the briefing he is in: only he edits the mission groups.
bool UserIsBriefingOfficer();
// The briefing room shows that mission group (its index in the mission) as the chosen one.
void SelectBriefingGroup(int16_t index);
// Whether the current room is the Briefing Room.
bool InBriefingRoom();
// The user puts the player into the group through the list; the briefing's officer tells
// the briefing when it is a mission group.
void AddListMember(CPlayerGroup& group, const std::string& cpid);

// The CPIDs of a typed list: the texts between blanks, commas, semicolons and line feeds;
// empty ones are skipped.
std::vector<std::string> SplitGroupTokens(const std::string& text);

// The saved groups of the profile's "Groups" section: loading enters them in g_groups under
// keys 1, 2, ... in file order; saving writes every kept plain group, then empties g_groups.
void LoadGroupINI(const CWinAppProfile& profile);
void SaveGroupINI(const CWinAppProfile& profile);

// Every group by its key; key 0 is "All". The group list fills it and empties it when it
// goes.
extern std::map<int32_t, std::unique_ptr<CPlayerGroup>> g_groups;

class CGroupList : public CWnd {
public:
    static constexpr UINT kId = 101;
    static constexpr UINT kCmdGroupInfo = 42, kCmdGroupDelete = 43, kCmdGroupTemp = 44;

    CGroupList();
    ~CGroupList() override;
    bool Create(const RECT& rect, CWnd* parent, UINT id);
    // On creation and on every room entry: the first time "All" and the kept groups, later
    // the temporary groups dropped; the Briefing Room empties the list for its mission
    // groups, and coming back from a briefing refills it.
    void ResetContent();
    // Row 0 is "All"; -1 clears the selection.
    void SetCurSel(int32_t row);
    int32_t GetCurSel() const { return m_nCurSel; }
    int32_t GetCount() const { return static_cast<int32_t>(m_rows.size()); }
    const std::string& GetText(int32_t row) const { return m_rows[static_cast<size_t>(row)].text; }
    int32_t GetItemData(int32_t row) const { return row >= 0 && row < GetCount() ? m_rows[static_cast<size_t>(row)].key : -1; }
    int32_t GetItemHeight() const { return m_nRowHeight; }
    CPlayerGroup* GetGroupOfRow(int32_t row) const;
    // The first row whose text begins with the text, or -1.
    int32_t FindRowBeginning(const std::string& text) const;
    // The row of the group with that key, or -1.
    int32_t FindKeyRow(int32_t key) const;
    // Renames the group of that key: its row goes and comes back under the new name, still
    // selected when it was. False when no row begins with the group's display name.
    bool RenameGroup(int32_t key, const std::string& name);

    // Enters the group under the next key, adds and selects its row; the row.
    int32_t AddGroup(std::unique_ptr<CPlayerGroup> group);
    // A temporary group of the players of those player-list rows, named by the one player's
    // handle or "Group n"; a one-player group that exists already is selected instead. In the
    // Briefing Room the group is a new group of the mission. The group's row, or -1.
    int32_t CreateGroup(const std::vector<int32_t>& playerRows);
    void DeleteGroup(int32_t row);
    // Selects the player row when the selected group has the player as member.
    void CheckPlayer(int32_t playerRow, const std::string& cpid) const;
    // Selects exactly the members of that row's group in the player list.
    void ProcessSelection(int32_t row) const;
    // The player joins (leaves) the selected group; "All" and the squadron group take no
    // members.
    void AddPlayer(int16_t id);
    void RemovePlayer(int16_t id);

    // The squadron member list (7,4): leader, squadron name, count, members.
    void UpdateSquadronGroup(CHostMessage& message);
    void RemoveSquadronGroup();
    CPlayerGroup* GetSquadronGroup() const { return m_pSquadronGroup; }
    bool UserLeadsSquadron() const { return m_bSquadronLeader != 0; }
    void SetSquadronLeader(bool leader) { m_bSquadronLeader = leader ? 1 : 0; }

    // The right-button menu's rows: the row under the pointer becomes the context row.
    void SetContextRow(int32_t row);
    int32_t GetContextRow() const { return m_nContextRow; }
    void BuildMenu(CArenaMenu& menu) const;
    void OnGroupInfo();
    void OnGroupDelete();
    void OnGroupTemp();
    void OnSelchange();
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::unique_ptr<gfx::Canvas32> Render() const;

private:
    struct Row {
        std::string text;
        int32_t key = 0;
    };
    LRESULT OnPaint(WPARAM, LPARAM);
    LRESULT OnLButtonDown(WPARAM, LPARAM);
    LRESULT OnLButtonDblClk(WPARAM, LPARAM);
    LRESULT OnRButtonDown(WPARAM, LPARAM);
    LRESULT OnKey(UINT msg, WPARAM, LPARAM);
    int32_t RowFromPoint(int32_t y) const;
    int32_t InsertRow(const std::string& text, int32_t key);
    // The selected group and the CPID of the player a Ctrl-click adds to it or takes from
    // it; false (logged) when either is missing, and for the squadron group, which selects
    // "All" instead.
    bool SelectedGroupAndPlayer(int16_t id, const char* operation, CPlayerGroup** group, std::string* cpid);
    // Key 0 first, then the display names without regard to case.
    int CompareRows(const Row& a, const Row& b) const;
    bool CanDelete(const CPlayerGroup& group) const;

    std::vector<Row> m_rows;
    int32_t m_nCurSel = -1;
    int32_t m_nNextKey = 0;   // 0 while the list was never filled
    int32_t m_nContextRow = -1;
    int32_t m_nRowHeight = 18;
    CPlayerGroup* m_pSquadronGroup = nullptr;
    int32_t m_bSquadronLeader = 0;
    gfx::Font m_font = gfx::Font::Points("MS Sans Serif", 8);
};

extern CGroupList* g_pGroupList;

// "Add Players to Group": the CPIDs the user types, separated by blanks.
class CAddPlayersDlg : public CDialog {
public:
    static constexpr int kText = 1130, kHelp = 1132;
    CAddPlayersDlg();
    void OnOK() override;
    bool DestroyWindow() override;
    std::string m_strText;
};

// Runs "Add Players to Group"; the typed CPIDs, each cut to 5 characters. Empty on Cancel.
std::vector<std::string> AskNewGroupMembers();

// "Group Information" of a plain group: its name and members, which the user edits.
class CGroupInfoDlg : public CDialog {
public:
    static constexpr int kName = 1125, kMembers = 1126, kAdd = 1127, kRemove = 1128, kHelp = 1187;
    CGroupInfoDlg(CPlayerGroup* group, CGroupList* list, int32_t key);
    bool OnInitDialog() override;
    void OnAdd();
    void OnRemove();
    void OnOK() override;
    void OnCancel() override { DestroyWindow(); }

private:
    CPlayerGroup* m_pGroup;
    CGroupList* m_pList;
    int32_t m_nKey;
};

// After the members of a group changed: the player list shows the selected group's members
// again when that group is the one.
void RefreshGroupSelection(CGroupList* list, int32_t key);
// Add and Remove of the two group dialogs: the typed players join the group (and the
// members list); the selected lines of the list leave it after the user agreed.
void AddTypedMembers(CDialog& dlg, int listId, CPlayerGroup& group, CGroupList* list, int32_t key);
void RemoveSelectedMembers(CDialog& dlg, int listId, CPlayerGroup& group, CGroupList* list, int32_t key);
