/*
 * Connects the log-on model to the real program: its hooks send to the host, show message boxes,
 * run the view's timer and open the dialogs. Enter makes the selection dialog without a window;
 * the first arena list fills it and opens it. Host messages go to that dialog while its window
 * exists, then to the log-on, then to the common room dispatch. Both dialogs are held by function
 * statics, with the global pointers kept in step by the open and close functions.
 */
#include "online/arena_room.h"

#include "core/system.h"
#include "core/user.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell.h"
#include "frontend/status_window.h"
#include "online/arena_select_dlg.h"
#include "online/online_strings.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"
#include "world/theater.h"

namespace {

std::unique_ptr<CArenaSelectDlg>& SelectDialog() {
    static std::unique_ptr<CArenaSelectDlg> dialog;
    return dialog;
}

std::unique_ptr<CStatusMessageDlg>& WaitDialog() {
    static std::unique_ptr<CStatusMessageDlg> dialog;
    return dialog;
}

// Null when no room of that name and type is registered, so the hooks test it before use.
CArena* ArenaRoom() { return dynamic_cast<CArena*>(CBaseRoom::FindRoom("arena")); }

ArenaLogonHooks ArenaHooks() {
    ArenaLogonHooks hooks;
    hooks.send = [](CHostMessage& m) { SendHostMessage(m); };
    hooks.show = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    hooks.waitCursor = [](bool on) {
        if (CArena* arena = ArenaRoom()) arena->SetWaitCursor(on);
    };
    hooks.closeWait = CloseArenaWaitDialog;
    hooks.listTimer = [](bool start) {
        CView* view = g_System.GetView();
        if (!view) return;
        if (start) view->SetTimer(CArenaLogon::kListTimerId, CArenaLogon::kListPeriodMs);
        else view->KillTimer(CArenaLogon::kListTimerId);
    };
    hooks.goToRoom = [](const std::string& name) {
        if (CArena* arena = ArenaRoom()) arena->GoToRoom(name);
    };
    hooks.arenaList = [](CHostMessage list) {
        CArenaSelectDlg* dialog = g_pArenaSelectDlg;
        // While the window is open the dialog gets its lists from CArena::OnHostMessage. Here it
        // is filled before Create, so the window starts with its rows.
        if (!dialog || dialog->IsWindow()) return;
        dialog->ResetToTheaterPage();
        dialog->OnHostArenaList(list);
        dialog->Create(nullptr);
        g_GuideDlg.ShowGuide(6134);
    };
    hooks.roomPlayers = room_handlers::OnHostRoomPlayers;
    hooks.loadTheater = LoadTheater;
    return hooks;
}

}  // namespace

CArenaSelectDlg* g_pArenaSelectDlg = nullptr;
CStatusMessageDlg* g_pArenaWaitDlg = nullptr;

void CloseArenaSelectDialog() {
    std::unique_ptr<CArenaSelectDlg>& dialog = SelectDialog();
    if (dialog && dialog->IsWindow()) dialog->DestroyWindow();
    // The object goes after its window, and the global is cleared with it so that no pointer to a
    // deleted dialog remains. Calling this with nothing open does no harm.
    dialog.reset();
    g_pArenaSelectDlg = nullptr;
}

void OpenArenaWaitDialog() {
    std::unique_ptr<CStatusMessageDlg>& dialog = WaitDialog();
    if (dialog && dialog->IsWindow()) dialog->DestroyWindow();
    dialog = std::make_unique<CStatusMessageDlg>(static_cast<CWnd*>(g_System.GetView()));
    dialog->SetTextId(5433);
    // When the window can't be made the object is dropped, which leaves g_pArenaWaitDlg null.
    if (!dialog->Create(static_cast<CWnd*>(g_System.GetView()))) dialog.reset();
    g_pArenaWaitDlg = dialog.get();
}

void CloseArenaWaitDialog() {
    std::unique_ptr<CStatusMessageDlg>& dialog = WaitDialog();
    if (dialog && dialog->IsWindow()) dialog->DestroyWindow();
    dialog.reset();
    g_pArenaWaitDlg = nullptr;
}

CArena::CArena() : m_logon(ArenaHooks()) {
    RegisterRoom("arena", this);
    m_strTitle = "Arena Menu";
    m_strPicture = "arenaslx.dib";
    m_nHelpContext = 178;
    m_nMusicState = 2;
    m_nRoomNumber = -1;
    m_bStretchPicture = 1;
}

// The dialogs are statics and would outlive the room, so they are closed here as well as in Leave.
CArena::~CArena() {
    CloseArenaSelectDialog();
    CloseArenaWaitDialog();
    SetWaitCursor(false);
}

void CArena::Enter() {
    m_rcTextWindow = m_rcChatLine = m_rcPlayerList = m_rcGroupList = RECT{-1, -1, -1, -1};
    m_rcComplaintButton = m_rcPageButton = RECT{-1, -1, -1, -1};
    int w = 0, h = 0;
    g_User.GetScreenSize(&w, &h);
    m_rcScreen = RECT{0, 0, w, h};
    CRoom::Enter();
    if (g_pOnlineScreen) g_pOnlineScreen->ClearText();
    CloseArenaSelectDialog();
    SelectDialog() = std::make_unique<CArenaSelectDlg>();
    g_pArenaSelectDlg = SelectDialog().get();
    g_scenarioState = g_scenarioRole = g_scenarioStep = 0;
    m_logon.Enter();
    // Clearing the flag first makes the next call take effect; with 1 left in it, SetWaitCursor
    // would return at once.
    m_bBusy = 0;
    SetWaitCursor(true);
}

void CArena::Leave() {
    SetWaitCursor(false);
    CloseArenaSelectDialog();
    CloseArenaWaitDialog();
    CRoom::Leave();
}

void CArena::SetWaitCursor(bool on) {
    // Acts on a change only, which keeps begin and end paired: on, on, off gives one of each.
    if ((m_bBusy != 0) == on) return;
    m_bBusy = on ? 1 : 0;
    if (on) BeginWaitCursor();
    else EndWaitCursor();
}

void CArena::OnTimer(UINT_PTR id) { m_logon.OnTimer(static_cast<int32_t>(id)); }

void CArena::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    if (g_pArenaSelectDlg && g_pArenaSelectDlg->IsWindow() && g_pArenaSelectDlg->OnHostMessage(message)) return;
    if (m_logon.OnHostMessage(message)) return;
    // IsMessage and the field reads move the read position, so each new reader starts from 0
    // again.
    message.SetPosition(0);
    // The common handling of a return to the arena hands it back here: in the arena it has
    // arrived.
    if (message.IsMessage(CHostMsgId(3, 3)) || message.IsMessage(CHostMsgId(3, 4))) {
        EndMoveWait();
        return;
    }
    message.SetPosition(0);
    CRoom::OnHostMessage(message);
}

bool CArena::OnCmdMsg(UINT id) {
    if (id != 122) return CRoom::OnCmdMsg(id);
    // Answering no still returns true: the command is used up and the player stays.
    if (AfxMessageBox(OnlineString(5401), MB_YESNO | MB_ICONQUESTION) != IDYES) return true;
    Leave();
    LeaveToDocument(2);
    return true;
}
