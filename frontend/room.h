// The rooms of the front end: painted screens with hot spots, entered and left with
// palette fades and music volume ramps, registered by name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontend/hot_spots.h"
#include "screen/dib.h"

class CFadePalette;
class CDIBView;

inline constexpr UINT kCursorHotSpot = 145;
inline constexpr UINT kCmdToggleTextWindow = 32779;

class CBaseRoom {
public:
    CBaseRoom();
    virtual ~CBaseRoom();
    CBaseRoom(const CBaseRoom&) = delete;
    CBaseRoom& operator=(const CBaseRoom&) = delete;

    virtual void RequestRoom(int /*number*/) {}
    virtual void GoToRoom(std::string /*name*/) {}
    virtual void GoBack() {}
    virtual void FadeOut();
    virtual void FadeIn();
    virtual void Enter();
    virtual void Leave();
    virtual void OnScreenLoaded() {}
    virtual void LoadScreen(std::string artSet, int width, int height);
    virtual void OnDraw();
    virtual void OnChar(UINT /*ch*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnLButtonDblClk(UINT flags, POINT pt) { OnLButtonDown(flags, pt); }
    virtual void OnLButtonDown(UINT flags, POINT pt);
    virtual void OnLButtonUp(UINT /*flags*/, POINT /*pt*/) {}
    virtual void OnMouseMove(UINT flags, POINT pt);
    virtual void OnRButtonDblClk(UINT /*flags*/, POINT /*pt*/) {}
    virtual void OnRButtonDown(UINT flags, POINT pt);
    virtual void OnRButtonUp(UINT /*flags*/, POINT /*pt*/) {}
    virtual void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyDown(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnKeyUp(UINT /*key*/, UINT /*repeat*/, UINT /*flags*/) {}
    virtual void OnTimer(UINT_PTR /*id*/) {}
    virtual bool OnSetCursor(POINT pt);
    virtual void BuildPopupMenu(CWnd* /*wnd*/, CArenaMenu* /*menu*/) {}
    virtual void UpdateMusicState();
    virtual void Heartbeat();
    virtual void Help();
    // A command the view did not handle: fires the first enabled hot spot whose text id is
    // the command (a menu item acting as a click); true when one fired.
    virtual bool OnCmdMsg(UINT id);

    static void RegisterRoom(const std::string& name, CBaseRoom* room);
    static CBaseRoom* FindRoom(const std::string& name);

    int AddCallbackHotSpot(CPolyRegion* region, HotSpotCallback callback, const std::string& text, HCURSOR cursor = 0);
    int AddCallbackHotSpotById(CPolyRegion* region, HotSpotCallback callback, UINT textId, HCURSOR cursor = 0);
    int AddRoomHotSpotById(CPolyRegion* region, const char* roomName, UINT textId, HCURSOR cursor = 0);
    int AddCommandHotSpotById(CPolyRegion* region, UINT commandId, UINT textId, HCURSOR cursor = 0);
    void FreeHotSpots();
    void HideHotSpotTips();
    int RebuildHotSpotTips();
    // Shows the tips of the hot spots under the point (all of them while Alt is held or
    // tooltips show all the time); without a point, the cursor's.
    void UpdateHotSpotTips(const POINT* pt = nullptr);
    void SetPreviousRoom(CBaseRoom* room);
    int GetRoomNumber() const { return m_nRoomNumber == -1 ? m_nPrevRoomNumber : m_nRoomNumber; }
    bool IsUnnumbered() const { return m_nRoomNumber == -1; }
    int GetMusicState() const { return m_nMusicState; }
    std::string GetTitle() const { return m_strTitle; }
    int MessageBox(UINT stringId, UINT type = MB_OK);

    // The design screen of the hot-spot outlines.
    int DesignWidth() const;
    int DesignHeight() const;
    // Scales every hot spot to the room's screen rectangle.
    void ScaleHotSpots();
    // A click point at screen size converted for Fire (see room.cpp).
    POINT FirePoint(POINT pt) const;

    std::vector<std::unique_ptr<CHotSpot>>& HotSpots() { return m_HotSpots; }
    bool IsActive() const { return m_bActive != 0; }
    const RECT& ScreenRect() const { return m_rcScreen; }
    int PictureSource() const { return m_nPictureSource; }
    const std::string& GetPictureName() const { return m_strPicture; }
    int GetHelpContext() const { return m_nHelpContext; }

    std::string m_strTitle;
    std::string m_strPicture;
    int m_nRoomNumber = -1;
    int m_nPrevRoomNumber = -1;
    CBaseRoom* m_pPrevRoom = nullptr;
    int m_nHelpContext = -1;
    int m_nMusicState = 0;
    std::unique_ptr<CDIB> m_pPicture;
    CFadePalette* m_pPalette;
    std::vector<std::unique_ptr<CHotSpot>> m_HotSpots;
    RECT m_rcScreen{999, 999, 999, 999};
    RECT m_rcTextWindow{}, m_rcChatLine{}, m_rcGroupList{}, m_rcPlayerList{};
    int m_bActive = 0;
    int m_bStretchPicture = 0;
    HCURSOR m_hCursor = 0;
    int m_nPictureSource = 0;

protected:
    int AddHotSpot(CPolyRegion* region, const char* roomName, HotSpotCallback callback, UINT commandId,
                   UINT textId, const std::string& text, HCURSOR cursor);
    // Opens the picture file of the art set; 0 not found, 1 plain, 2 LZ. The picture is
    // read into m_pPicture.
    int ReadPicture(const std::string& name);
};

// The rooms of the open front-end document by name, and its current room.
extern std::map<std::string, CBaseRoom*> g_RoomRegistry;
extern CBaseRoom* g_pCurrentRoom;
extern int32_t g_bShowAllLabels;
extern int32_t g_MusicChanging;

// A mouse, key, timer, focus or cursor message of a front-end view, handed to its room
// (WM_SETCURSOR: the room's cursor, else the arrow).
LRESULT ForwardViewMessage(CBaseRoom* room, CWnd& view, UINT msg, WPARAM w, LPARAM l);

// The front-end view the rooms draw into (the view registered with CSystem).
CDIBView* GetFrontEndView();
