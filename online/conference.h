// The online front end: its document (the online rooms, the replay of the room move after
// a flight, one host message per heartbeat) and its view (the picture with the text
// window, the chat line, the player and group lists and the two picture buttons).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/dib_view.h"
#include "frontend/shell.h"
#include "frontend/text_window.h"
#include "online/arena_room.h"
#include "online/headquarters.h"
#include "online/officers_club.h"
#include "online/online_room.h"
#include "online/player_list.h"
#include "platform/ui/owner_draw.h"

class CAircraftControls;
class CUserInfoDlg;
class CComplaintDlg;
class CPageAssistantDlg;

class CConferenceDoc : public CSRDoc, public OnlineScreen {
public:
    CConferenceDoc();
    ~CConferenceDoc() override;
    bool OnNewDocument() override;
    void Heartbeat() override;
    void ShowAircraftControls();

    // --- OnlineScreen (the view's part is forwarded to it) ---
    bool ControlsCreated() const override { return m_bControlsCreated != 0; }
    void SetControlsCreated() override { m_bControlsCreated = 1; }
    bool IsPictureMode() const override { return m_bPictureMode != 0; }
    void SetPictureMode(bool on) override { m_bPictureMode = on ? 1 : 0; }
    void GoToRoom(const std::string& name) override;
    RECT ClientRect() const override;
    void CreateControls(const RECT rects[6], bool fullText) override;
    void PlaceControl(int which, const RECT& rect, bool show) override;
    void ChatKeyDown(UINT key) override;
    void ChatKeyUp(UINT key) override;
    void ChatChar(UINT ch) override;
    void ClearText() override;
    void AppendText(const std::string& text) override;

    CRoom* Room(const std::string& name) const;

private:
    // The framed message or text line at the front of the host input: its length to remove
    // and the body to deliver; 0 while it has not wholly arrived.
    void ReplayMoveAfterFlight();

    std::vector<std::unique_ptr<CRoom>> m_rooms;
    std::unique_ptr<CAircraftControls> m_pControls;
    int32_t m_bPictureMode = 1;
    int32_t m_bControlsCreated = 0;
};

class CConferenceView : public CDIBView, public IConferenceView {
public:
    CConferenceView();
    ~CConferenceView() override;
    void OnInitialUpdate() override;
    bool OnCmdMsg(UINT id, int code) override;

    // --- IConferenceView ---
    void PostCommand(UINT id) override { PostMessage(WM_COMMAND, id, 0); }
    void SendCommand(UINT id) override { SendMessage(WM_COMMAND, id, 0); }
    void OnChatLine(const std::string& line) override;

    // One received host message (its body) or text line, to the current online room.
    void DeliverHostMessage(const std::string& text);
    void OnAppExit();
    void OnComplaint();
    void OnPageAssistant();

    CTextWnd m_TextWnd;
    CChatEdit m_ChatEdit;
    CPlayerList m_PlayerList;
    CGroupList m_GroupList;
    CBitmapButtonWnd m_ComplaintButton;  // id 5, pictures 300 (up) and 301 (down)
    CBitmapButtonWnd m_PageButton;       // id 6, pictures 304 and 305
    std::unique_ptr<CComplaintDlg> m_pComplaintDlg;
    std::unique_ptr<CPageAssistantDlg> m_pPageDlg;

private:
    LRESULT OnRoomMessage(UINT msg, WPARAM w, LPARAM l);
};

// The online document and its view while they exist.
extern CConferenceDoc* g_pConferenceDoc;

// The online front end's document template parts, installed by InstallOnlineRooms.
CDocument* NewConferenceDoc();
CView* NewConferenceView();
