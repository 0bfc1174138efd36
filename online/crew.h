// Crews of multi-seat aircraft and vehicles: one player is the pilot, others take the
// gunner, navigator and other stations. CrewState is the crew as the host last described it
// (stations, members, the unassigned players) with the rules of its messages; the Crew*
// functions give the message a click or a drag sends. CCrewDlg is the modeless "Crewing
// Information" dialog that shows one crew on the aircraft's silhouette (CCrewBoard) with the
// list of the unassigned players; it belongs to the current online room and moves with the
// player between the ready room and the situation map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/dlg_dib.h"
#include "net/host_message.h"
#include "online/online_room.h"
#include "platform/ui/dialog.h"

inline constexpr int kCrewMaxStations = 8;
// Position codes beyond the station kinds.
inline constexpr int16_t kCrewLeaves = 83, kCrewUnassigned = 84;
inline constexpr int16_t kCrewKindCount = 20;

// The name of a station kind in messages and its label on the board (empty outside 1..20).
std::string CrewStationName(int16_t kind);
std::string CrewStationLabel(int16_t kind);
// The top-left points of the station labels of an aircraft type on its board (none for a
// type without a layout, or outside the 62 types).
const std::vector<POINT>& CrewStationLayout(int32_t type);

struct CrewState {
    // Station states, bits 0-1.
    static constexpr int16_t kOccupied = 0, kVacant = 1, kRequested = 2, kHighlight = 4;

    std::array<int16_t, kCrewMaxStations> kinds{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<std::string, kCrewMaxStations> members;
    std::array<int16_t, kCrewMaxStations> states{};
    std::array<RECT, kCrewMaxStations> labels{};
    int16_t aircraftType = -1;  // type + 1 as the host sends it
    int16_t stationCount = 0;
    std::string pilot;
    std::vector<std::string> unassigned;  // sorted
    std::string expectedPilot;

    // (5,3): applied unless the dialog is visible with a crew of another pilot than the one
    // it waits for. At most 8 stations are kept; the stations beyond them are read and
    // skipped. False for a message ignored or short (nothing changed).
    bool ApplyState(CHostMessage& message, bool visible, bool* typeChanged);
    // (5,4): a member placed, unassigned or gone. False when ignored.
    bool ApplyUpdate(CHostMessage& message);
    // Stations of that kind to a state (the highlight bit kept).
    void SetKindState(int16_t kind, int16_t state);
    // 84 for an unassigned member, else his station index, else -1.
    int16_t FindPosition(const std::string& cpid) const;
    bool IsPilot(const std::string& cpid) const { return !pilot.empty() && pilot == cpid; }
    bool HoldsStation(const std::string& cpid) const;
    // The station whose label contains the point, -1 when none.
    int32_t StationAt(POINT pt) const;
    void AddUnassigned(const std::string& cpid);
    void RemoveUnassigned(const std::string& cpid);
    void Clear();
};

// What a press on a station of the board sends: the pilot starts a drag of an occupied
// station (nothing sent, *drag set); any other player asks for a vacant station, (5,7) when
// he already holds one, else (5,0) to the pilot (the station then shows as requested).
std::optional<CHostMessage> CrewBoardPress(CrewState& crew, int32_t station, const std::string& user, bool* drag);
// The pilot's drag of a station's member ended: on another station (5,8) to its kind, on
// the same one nothing; on the unassigned list (5,8) to 84; outside the dialog (5,5).
std::optional<CHostMessage> CrewDropOnStation(const CrewState& crew, int32_t dragged, int32_t target);
std::optional<CHostMessage> CrewDropOnList(const CrewState& crew, int32_t dragged);
std::optional<CHostMessage> CrewDropOutside(const CrewState& crew, int32_t dragged);
// An unassigned player dragged onto a station: (5,8) from 84 to its kind.
std::optional<CHostMessage> CrewListDrop(const CrewState& crew, const std::string& member, int32_t target);
// (5,5) for the user: the crew left.
CHostMessage CrewLeaveMessage(const std::string& cpid);

class CCrewDlg;

// The board: the aircraft's silhouette with a label per station, taking the clicks and drags.
class CCrewBoard : public CDIBWnd {
public:
    explicit CCrewBoard(CCrewDlg* parent);
    LRESULT OnBoardPaint(WPARAM, LPARAM);
    LRESULT OnBoardButtonDown(WPARAM, LPARAM);
    LRESULT OnBoardMouseMove(WPARAM, LPARAM);
    LRESULT OnBoardButtonUp(WPARAM, LPARAM);
    int16_t Dragged() const { return m_nDragged; }
    int16_t DropTarget() const { return m_nDropTarget; }

private:
    CCrewDlg* m_pDlg;
    int16_t m_nDragged = -1;
    int16_t m_nDropTarget = -1;
};

class CCrewDlg : public CDialog, public ICrewDialog {
public:
    static constexpr int kHeader = 1174, kList = 1256, kHelp = 57670;
    // The board's rectangle in the dialog's client pixels.
    static constexpr RECT kBoardRect{8, 25, 327, 224};

    CCrewDlg();
    ~CCrewDlg() override;
    bool OnInitDialog() override;
    void OnOK() override { OnFly(); }
    void OnCancel() override { OnLeaveCrew(); }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // --- ICrewDialog ---
    void Hide() override { ShowWindow(SW_HIDE); }
    void ShowNormal() override { ShowWindow(SW_SHOWNORMAL); }
    bool IsShown() const override { return IsWindow() && IsWindowVisible(); }
    void ClearPositions() override;
    bool IsPilot() const override;
    bool IsOwnCrew() const override { return IsPilot(); }
    int FindPosition(const std::string& cpid) const override { return m_crew.FindPosition(cpid); }
    void SetPilotText(const std::string& cpid) override { m_crew.expectedPilot = cpid; }
    void OnCrewMessage(CHostMessage message) override;

    std::string GetPilotText() const { return m_crew.pilot; }
    void OnFly();
    void OnLeaveCrew();
    // The label rectangles measured for the board (by the board's paint and by tests).
    void MeasureLabels();
    // The board reports its presses and drags here.
    void StationPressed(int32_t station, bool* drag);
    void StationDropped(int32_t dragged, int32_t target, bool onList, bool outside);
    void InvalidateBoard();
    // Whether the point (screen pixels) lies over the unassigned list or the dialog.
    bool OverList(POINT screen) const;
    bool OverDialog(POINT screen) const;

    const CrewState& Crew() const { return m_crew; }
    CrewState& MutableCrew() { return m_crew; }
    CCrewBoard* Board() const { return m_pBoard.get(); }
    // The ready room's Fly (CReadyRoom::OnFly), installed by the ready room; until one is
    // installed Fly only hides the dialog.
    static void SetFlyHook(std::function<void()> fly);

private:
    void OnCrewState(CHostMessage& message);
    void OnJoinRequest(CHostMessage& message);
    void SyncList();
    void Send(const std::optional<CHostMessage>& m);

    CrewState m_crew;
    std::unique_ptr<CCrewBoard> m_pBoard;
};

// The crew dialog maker the online rooms use (installed by the program).
void InstallCrewDialog();
// Whether the scenario walk forbids crew changes (committed, not at its step 4).
bool CrewLockedByScenario();
