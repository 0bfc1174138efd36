// The offline front end: its document with the offline rooms, its view, and the base of
// every offline room.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_view.h"
#include "frontend/room.h"
#include "frontend/shell.h"

class CAircraftControls;

class COfflineRoom : public CBaseRoom {
public:
    COfflineRoom();
    void GoToRoom(std::string name) override;
    void GoBack() override;
    void Enter() override;
    void OnDraw() override;

    std::string m_strPrevTitle;
};

// The current offline room (null outside the offline document).
extern COfflineRoom* g_pOfflineRoom;
// Chooses the first room: set by the parts of the game that come back to the front end.
extern int32_t g_ReturningFromFlight;
extern int32_t g_OpsReferenceFlag;
extern int32_t g_HeadToHead;
// The mission file the briefing room hands to the flight (relative to the missions folder or
// a full path); empty when none. The flight document reads it once and clears it.
extern std::string g_BriefedFlightFile;
// The variation of that mission the flight flies (the briefed one); read with the file.
extern int32_t g_BriefedFlightVariation;
// The object data file of the check ride the reference room has just left for: the flight
// takes it (TakeCheckRide, once) and flies the user's plane from the user's field without a
// mission. Empty when the next flight is no check ride.
extern std::string g_CheckRideObjectFile;
std::string TakeCheckRide();
// The front end's font measures, taken on the first room entry of the offline document.
extern int32_t g_TextHeight;
extern double g_CharWidthScale;
extern double g_TextHeightScale;
extern int32_t g_CharWidth;

// The offline rooms (operations, theater, reference, briefing), their windows and texts live
// in a library above this one; the program installs them (InstallOfflineRooms) before the
// application starts. Without them the offline document holds only the Main Airfield, the
// Setup Hangar and Clipboard and the head-to-head tower.
struct OfflineRoomParts {
    // Adds the offline rooms to a new offline document, after the Setup Clipboard.
    std::function<void(std::vector<std::unique_ptr<COfflineRoom>>& rooms)> makeRooms;
    // Installs the debrief windows and the campaign's closing screens (start-up step 8).
    std::function<void()> installWindows;
    // Registers the rooms' English texts with the string table (with the shell's).
    std::function<void()> registerStrings;
};
void SetOfflineRoomParts(OfflineRoomParts parts);
const OfflineRoomParts& GetOfflineRoomParts();

class CConfigDoc : public CSRDoc {
public:
    CConfigDoc();
    ~CConfigDoc() override;
    bool OnNewDocument() override;
    void Heartbeat() override;
    void GoToRoom(const std::string& name);
    // Fades the current room out and leaves for another document.
    void LeaveDocument(int kind);
    // Command 80: the Aircraft Controls window, shown or created anew.
    void ShowControlsWindow();
    CAircraftControls* ControlsWindow() const { return m_pControls.get(); }
    bool IsRoomsSetUp() const { return m_bRoomsSetUp != 0; }
    void SetRoomsSetUp() { m_bRoomsSetUp = 1; }
    CBaseRoom* FirstRoom() const { return m_pFirstRoom; }

private:
    std::vector<std::unique_ptr<COfflineRoom>> m_rooms;
    CBaseRoom* m_pFirstRoom = nullptr;
    int32_t m_bRoomsSetUp = 0;
    std::unique_ptr<CAircraftControls> m_pControls;
};

class CConfigView : public CDIBView {
public:
    CConfigView();
    ~CConfigView() override;
    bool OnCmdMsg(UINT id, int code) override;
    void OnInitialUpdate() override;
    void OnAppExit();
    void OnPreferences(int startPage);

private:
    LRESULT OnRoomMessage(UINT msg, WPARAM w, LPARAM l);
};

// The offline document while it is open (null otherwise).
CConfigDoc* GetConfigDoc();
