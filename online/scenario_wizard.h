// The scenario join wizard: the four modeless dialogs that take a player of a committed
// scenario from his side (officers club, (16,1)) to his group (headquarters, (16,2)), his
// role (ready room, (16,3)) and the mission's preparation ((16,5), ready room or briefing
// room), and the host messages each answers with.
//
// What each dialog shows is worked out by the plain functions and models below, which the
// tests drive without a display; the dialogs only put it into their controls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/grid_list.h"
#include "net/host_message.h"
#include "platform/ui/dialog.h"

// The force names of a pairing (0..7): the offensive force's, or the defensive force's;
// "??" for any other pairing.
std::string ScenarioForceName(int32_t pairing, bool defensive);
// The text of a side's place status: 0 "OPEN", 1 "FULL", 2 "none", 3 "OPEN & NEEDED", else "?".
std::string ScenarioStatusText(int32_t code);
// "%d of %d" (taken of places).
std::string ScenarioPlacesText(int32_t taken, int32_t places);

// ---------------------------------------------------------------- (16,1) the sides

struct ScenarioSides {
    std::string description;
    std::vector<std::string> lines;
    int16_t pairing = 0;
    int16_t offensive = 0, defensive = 0;  // 0-based countries
    // Offensive fighter pilots, fighter gunners, bomber pilots, bomber gunners, then the
    // same four of the defensive force.
    int16_t status[8] = {};
    int16_t flags = 0;
    int16_t chosen = 0;  // the country chosen (0-based)
    bool BalanceNote() const { return (flags & 0x10) != 0; }
    bool SideFixed() const { return (flags & 0x20) != 0; }
};
// Reads (16,1) from the read position after the id; false (and a line in the error log)
// for a message cut short.
bool ReadScenarioSides(CHostMessage& message, ScenarioSides* out);

// ---------------------------------------------------------------- (16,2) the groups

struct ScenarioGroupRow {
    std::string text;  // "name\tplane\tpilots\tgunners"
    int16_t field = 0;
    int16_t pilotsTaken = 0, pilotPlaces = 0;
    int32_t gunnersTaken = 0, gunnerPlaces = 0;
};
struct ScenarioGroups {
    int16_t pairing = 0;
    std::vector<ScenarioGroupRow> rows;
};
bool ReadScenarioGroups(CHostMessage& message, ScenarioGroups* out);
// The pilot and gunner columns of a group's row.
std::string ScenarioPilotText(int32_t taken, int32_t places);
std::string ScenarioGunnerText(int32_t pilotsTaken, int32_t taken, int32_t places);
// The row first selected: the first with a free pilot place, else the first with a free
// gunner place, else none (-1).
int32_t ScenarioDefaultGroupRow(const std::vector<ScenarioGroupRow>& rows);

// ---------------------------------------------------------------- (16,3) the role

struct ScenarioRoleChoice {
    std::string group, field;
    int16_t pilotsTaken = 0, pilotPlaces = 0;
    int32_t gunnersTaken = 0, gunnerPlaces = 0;
    int16_t staffOfficers = 0;
    int32_t role = 1;  // 1 pilot, 0 gunner, -1 staff officer
};
inline constexpr int32_t kRolePilot = 1, kRoleGunner = 0, kRoleStaff = -1;
bool ReadScenarioRole(CHostMessage& message, ScenarioRoleChoice* out);
// What the briefing-list reply (4,0) makes the role dialog send: (4,6) with the first
// briefing's number, or (4,1) with the group name when there is none. False for a reply
// cut short (nothing to send).
bool ScenarioBriefingAnswer(CHostMessage& reply, const std::string& group, CHostMessage* answer);

// ---------------------------------------------------------------- (16,5) the preparation

struct MissionPreparation {
    std::string group;
    int16_t takeoffMinutes = 0;
    int32_t reserveOffered = 0;
    int32_t channel = 0;
};
bool ReadMissionPreparation(CHostMessage& message, MissionPreparation* out);
// The role kind of a scenario role: 1 or 2 pilot (1), 3 gunner (0), else staff officer (-1).
int32_t ScenarioRoleKind(int32_t scenarioRole);
// The dialog's texts: "You are ...", the orders (paragraphs joined by "\r\n\r\n") and the
// takeoff line.
std::string PreparationHeading(const std::string& cpid, int32_t roleKind, const std::string& group);
std::string PreparationOrders(int32_t roleKind, int32_t channel);
std::string PreparationTakeoff(int32_t minutes);

// ---------------------------------------------------------------- the dialogs

class CSelectSideDlg : public CDialog {
public:
    static constexpr int kDescription = 1473, kBalance = 1474, kOffensive = 1475, kDefensive = 1476,
                         kText = 1147, kBack = 1461, kRefresh = 1462, kHelp = 1463;
    // The status labels in the order of ScenarioSides::status.
    static constexpr int kStatusLabels[8] = {1477, 1479, 1478, 1480, 1481, 1483, 1482, 1484};
    CSelectSideDlg();
    bool Read(CHostMessage message);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    const ScenarioSides& Sides() const { return m_sides; }

private:
    ScenarioSides m_sides;
};

class CSelectGroupDlg : public CDialog {
public:
    static constexpr int kList = 100, kForce = 1487, kBack = 1461, kRefresh = 1462, kHelp = 1463;
    CSelectGroupDlg();
    ~CSelectGroupDlg() override;
    bool Read(CHostMessage message);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    bool DestroyWindow() override;
    const ScenarioGroups& Groups() const { return m_groups; }
    CGridList& List() { return m_list; }
    int32_t ChosenRow() const { return m_nChosen; }

private:
    ScenarioGroups m_groups;
    int32_t m_nChosen = -1;
    CGridList m_list;
};

class CSelectRoleDlg : public CDialog {
public:
    static constexpr int kHeading = 1491, kPilot = 1492, kGunner = 1493, kStaff = 1494, kPilots = 1495,
                         kGunners = 1496, kStaffCount = 1497, kBack = 1461, kRefresh = 1462, kHelp = 1463;
    CSelectRoleDlg();
    bool Read(CHostMessage message);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The ready room's briefing-list reply while this dialog exists.
    void OnBriefingList(CHostMessage reply);
    const ScenarioRoleChoice& Choice() const { return m_choice; }

private:
    ScenarioRoleChoice m_choice;
};

class CPrepareMissionDlg : public CDialog {
public:
    static constexpr int kHeading = 1500, kTakeoff = 1499, kReserve = 1470, kText = 1147, kBack = 1461, kHelp = 1463;
    CPrepareMissionDlg();
    bool Read(CHostMessage message);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    const MissionPreparation& Preparation() const { return m_prep; }
    int32_t RoleKind() const { return m_nRoleKind; }
    bool ReserveChosen() const { return m_bReserve != 0; }

private:
    MissionPreparation m_prep;
    int32_t m_nRoleKind = -1;
    int32_t m_bReserve = 0;
};

// The receiving room's part for every wizard dialog: the object made the first time (or
// its window destroyed), the message read into it, its window made again and shown. A
// message cut short is dropped and leaves no window.
template <class Dialog>
void ShowScenarioDialog(std::unique_ptr<Dialog>& dialog, CHostMessage message) {
    if (!dialog) dialog = std::make_unique<Dialog>();
    else if (dialog->IsWindow()) dialog->DestroyWindow();
    if (!dialog->Read(message)) return;
    if (dialog->Create(nullptr)) dialog->ShowWindow(SW_SHOW);
}
template <class Dialog>
void DestroyScenarioDialog(std::unique_ptr<Dialog>& dialog) {
    if (dialog && dialog->IsWindow()) dialog->DestroyWindow();
    dialog.reset();
}

// The wizard's dialogs held for the rooms: the group dialog by the headquarters, the role
// and preparation dialogs by the ready room.
extern std::unique_ptr<CSelectGroupDlg> g_pSelectGroupDlg;
extern std::unique_ptr<CSelectRoleDlg> g_pSelectRoleDlg;
extern std::unique_ptr<CPrepareMissionDlg> g_pPrepareMissionDlg;

void RegisterScenarioStrings();
