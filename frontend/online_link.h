// What the room widgets need of the online front end: its view (which runs typed lines and
// takes the commands nobody else handles) and its current room (which sees keys first and
// adds its own popup-menu items). The online front end installs both when it runs; until
// then they are null and the widgets do without them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ui/wnd.h"

class CArenaMenu;

class IConferenceView {
public:
    virtual ~IConferenceView() = default;
    virtual void PostCommand(UINT id) = 0;
    virtual void SendCommand(UINT id) = 0;
    // A line typed in the entry line (or read from an uploaded file).
    virtual void OnChatLine(const std::string& line) = 0;
};

class IOnlineRoom {
public:
    virtual ~IOnlineRoom() = default;
    // Key messages; the room passes keys it does not use on to the window's default handling.
    virtual void OnKey(CWnd& wnd, UINT msg, WPARAM key, LPARAM flags) = 0;
    virtual int32_t GetRoomNumber() const = 0;
    virtual void HideHotSpotTips() = 0;
    virtual void BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) = 0;
    // The room's own command routing; true when handled.
    virtual bool OnCmdMsg(UINT id) = 0;
};

extern IConferenceView* g_pConferenceView;
extern IOnlineRoom* g_pOnlineRoom;
// The open capture file: all room text goes into it while it is set.
extern std::FILE* g_pCaptureLog;
extern int32_t g_scenarioState;
extern int32_t g_scenarioStep;
