// The offline front end: its document with the offline rooms, its view, and the base of
// every offline room.
#pragma once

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
// The front end's font measures, taken on the first room entry of the offline document.
extern int32_t g_TextHeight;
extern double g_CharWidthScale;
extern double g_TextHeightScale;
extern int32_t g_CharWidth;

// A room of the offline front end that is not part of the program yet: entering it says
// so and goes back to the room it came from.
class CUnavailableRoom : public COfflineRoom {
public:
    CUnavailableRoom(const std::string& name, const std::string& title);
    void Enter() override;
    void Leave() override {}
};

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
