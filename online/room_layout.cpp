// The online room's screen: the layout of the view's children around the picture, keyboard
// routing to the chat line, the text window's two sizes; and the moves between rooms.
#include <algorithm>
#include <cstdio>

#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/hot_spots.h"
#include "frontend/offline_front.h"
#include "frontend/rename_film_dialog.h"
#include "frontend/shell.h"
#include "online/crew.h"
#include "online/host_reader.h"
#include "online/known_players.h"
#include "online/online_room.h"
#include "online/player_list.h"
#include "platform/gfx/draw.h"
#include "platform/ui/wnd.h"

// Stays zero until ComputeFontMetrics has run, which Enter sees to before it computes a layout.
int32_t g_ChatLineHeight = 0;
int32_t g_PlayerRowHeight = 35;
// The places last given by Enter, in its order: player list, group list, text window, chat line,
// complaint button, page button. Enter compares against them to leave unmoved children alone.
RECT g_LastLayout[6] = {};
// May be null. Much of the room code then behaves as in picture mode or does nothing, so test it
// before use.
OnlineScreen* g_pOnlineScreen = nullptr;
int32_t g_PostFlightScorePending = 0;

namespace {

// Marks a child that is not shown. As the place passed to PlaceControl by Enter, the same value
// means that the child stays where it is.
constexpr RECT kHidden{-1, -1, -1, -1};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool IsHidden(const RECT& r) { return Same(r, kHidden); }

// The measures of the main window's font.
void ComputeFontMetrics() {
    const gfx::Font font = gfx::Font::Points("MS Sans Serif", 8);
    const gfx::TextMetrics tm = gfx::GetTextMetrics(font);
    // Clamped at zero for a font whose pixel height exceeds its text height. With a text height of
    // 16 and a leading of 3, the chat line is 25 high and a player row 35.
    const int32_t internalLeading = std::max<int32_t>(0, tm.height - font.pixelHeight);
    g_TextHeight = tm.height;
    g_ChatLineHeight = tm.height + internalLeading + 6;
    g_PlayerRowHeight = 2 * tm.height + 3;
    // The scales are relative to a font 7 wide and 16 high, for which both come out as 1.0.
    g_CharWidthScale = tm.aveCharWidth / 7.0;
    g_TextHeightScale = tm.height / 16.0;
    g_CharWidth = static_cast<int32_t>(7.0 * g_CharWidthScale);
}

}  // namespace

// Places the children around a picture of w by h in a client area of cw by ch: lists to the right,
// text below, chat line and two buttons at the bottom. For a 640 by 468 picture in 1024 by 768,
// with a chat line of 25, the text window spans 468 to 743 and the buttons start at 583 and 611.
// The font measures must be set first.
OnlineLayout ComputeDefaultLayout(int32_t w, int32_t h, int32_t cw, int32_t ch) {
    OnlineLayout l;
    l.screen = RECT{0, 0, w - 1, h - 1};
    l.complaint = RECT{w - 29, ch - g_ChatLineHeight, w - 1, ch};
    l.page = RECT{w - 57, ch - g_ChatLineHeight, w - 29, ch};
    l.chatLine = RECT{0, ch - g_ChatLineHeight, w - 57, ch};
    l.textWindow = RECT{0, h, w - 1, l.chatLine.top};
    const int32_t rowHeight = std::max<int32_t>(1, g_PlayerRowHeight);
    // Only whole rows fit the player list, and the group list takes the rest. With a height of
    // 768, text of 16 and rows of 35, (768 - 80 - 20) / 35 gives 19 rows, so the list ends at 665
    // and the groups start at 666.
    const int32_t rows = (ch - 5 * g_TextHeight - 20) / rowHeight;
    l.playerList = RECT{w, 0, cw - 1, rows * rowHeight};
    l.groupList = RECT{w, l.playerList.bottom + 1, cw - 1, ch - 1};
    return l;
}

// Brings the room onto the screen, in an order that matters: font measures, layout, child windows,
// then picture and lists. It also runs when the player moves within the same room.
void CRoom::Enter() {
    int32_t w, h;
    std::string art;
    switch (g_User.GetScreenResolution()) {
        case 1: w = 520; h = 380; art = "012"; break;
        case 2: w = 640; h = 468; art = "102"; break;
        default: w = 820; h = 599; art = "210"; break;
    }
    OnlineScreen* screen = g_pOnlineScreen;
    const bool created = screen && screen->ControlsCreated();
    if (!created) ComputeFontMetrics();
    // All 999 marks a room that has no layout yet. Once computed, the places stay with the room
    // and later entries reuse them.
    if (Same(m_rcTextWindow, RECT{999, 999, 999, 999})) {
        const RECT client = screen ? screen->ClientRect() : RECT{0, 0, 1024, 768};
        const OnlineLayout l = ComputeDefaultLayout(w, h, client.right - client.left, client.bottom - client.top);
        m_rcScreen = l.screen;
        m_rcComplaintButton = l.complaint;
        m_rcPageButton = l.page;
        m_rcChatLine = l.chatLine;
        m_rcTextWindow = l.textWindow;
        m_rcPlayerList = l.playerList;
        m_rcGroupList = l.groupList;
    }
    // The positions in this array are the child numbers PlaceControl takes, so index 2 is the text
    // window here and in OnToggleTextWindow.
    const RECT rects[6] = {m_rcPlayerList, m_rcGroupList, m_rcTextWindow, m_rcChatLine, m_rcComplaintButton, m_rcPageButton};
    const bool picture = !screen || screen->IsPictureMode();
    const RECT fullText{0, 0, m_rcTextWindow.right, m_rcTextWindow.bottom};
    if (screen) {
        if (!created) {
            screen->CreateControls(rects, !picture && !IsHidden(m_rcTextWindow));
            screen->SetControlsCreated();
        }
        for (int i = 0; i < 6; ++i) {
            RECT place = rects[i];
            // In text mode the text window reaches up to the top and covers the picture. Its
            // normal place is still what goes into g_LastLayout.
            if (i == 2 && !picture && !IsHidden(m_rcTextWindow)) place = fullText;
            // A child whose place is the same as before is left where it is.
            const bool moved = !created || !Same(rects[i], g_LastLayout[i]);
            const bool show = i == 1 ? !IsHidden(m_rcGroupList) : !IsHidden(rects[i]);
            screen->PlaceControl(i, moved ? place : kHidden, show);
        }
    }
    std::copy(rects, rects + 6, g_LastLayout);
    ScaleHotSpots();
    // The lists are emptied on entering a room that has a host number. A room numbered -1 leaves
    // them as they are.
    if (m_nRoomNumber != -1) {
        if (g_pGroupList) g_pGroupList->ResetContent();
        if (g_pPlayerList) g_pPlayerList->ResetContent();
    }
    LoadScreen(art, w, h);
    UpdateMusicState();
    if (m_nRoomNumber != -1) {
        if (g_pGroupList) g_pGroupList->SetCurSel(0);
        if (screen && g_System.GetProfile().GetProfileInt("Skyrend", "ClearTextBuffer", 0) != 0) screen->ClearText();
    }
    OfferRecordedFilms();
    // Asks the host for the user's own score, and OnHostPlayerScore handles a reply of that kind.
    // Enter reads the flag without clearing it.
    if (g_PostFlightScorePending) {
        CHostMessage msg;
        msg.Begin(0).PutMessageId(CHostMsgId(2, 8)).PutShortString(g_User.GetPlayerID());
        SendHostMessage(msg);
    }
    m_bActive = 1;
    g_bShowAllLabels = 0;
}

void CRoom::OnDraw() {
    // The first draw can come before the child windows exist, and Enter then creates them. It
    // marks them as created, so later draws skip this.
    if (g_pOnlineScreen && !g_pOnlineScreen->ControlsCreated()) Enter();
    const bool picture = !g_pOnlineScreen || g_pOnlineScreen->IsPictureMode();
    if (picture || IsHidden(m_rcTextWindow))
        if (CDIBView* view = GetFrontEndView()) view->Refresh();
}

// Fading is done only while the picture can be seen: in picture mode, or when the room has no text
// window to cover it.
void CRoom::FadeOut() {
    if (!g_pOnlineScreen || g_pOnlineScreen->IsPictureMode() || IsHidden(m_rcTextWindow)) CBaseRoom::FadeOut();
}

void CRoom::FadeIn() {
    if (!g_pOnlineScreen || g_pOnlineScreen->IsPictureMode() || IsHidden(m_rcTextWindow)) CBaseRoom::FadeIn();
}

// Typing goes to the chat line whichever mode the screen is in. Before the child windows exist the
// key is dropped.
void CRoom::OnKeyDown(UINT key, UINT, UINT) {
    if (g_pOnlineScreen && g_pOnlineScreen->ControlsCreated()) g_pOnlineScreen->ChatKeyDown(key);
}

void CRoom::OnKeyUp(UINT key, UINT, UINT) {
    if (g_pOnlineScreen && g_pOnlineScreen->ControlsCreated()) g_pOnlineScreen->ChatKeyUp(key);
}

void CRoom::OnChar(UINT ch, UINT, UINT) {
    if (g_pOnlineScreen && g_pOnlineScreen->ControlsCreated()) g_pOnlineScreen->ChatChar(ch);
}

void CRoom::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
    if (!g_pOnlineScreen || g_pOnlineScreen->IsPictureMode()) CBaseRoom::OnSysKeyDown(key, repeat, flags);
}

bool CRoom::OnSetCursor(POINT pt) {
    if (!g_pOnlineScreen || g_pOnlineScreen->IsPictureMode()) return CBaseRoom::OnSetCursor(pt);
    return false;
}

void CRoom::OnKey(CWnd&, UINT msg, WPARAM key, LPARAM flags) {
    // The low 16 bits of the message parameter are the repeat count and the high 16 bits the key
    // flags.
    const UINT repeat = static_cast<UINT>(flags & 0xFFFF), kflags = static_cast<UINT>((flags >> 16) & 0xFFFF);
    switch (msg) {
        case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(key), repeat, kflags); break;
        case WM_KEYUP: OnKeyUp(static_cast<UINT>(key), repeat, kflags); break;
        case WM_CHAR: OnChar(static_cast<UINT>(key), repeat, kflags); break;
        case WM_SYSKEYDOWN: OnSysKeyDown(static_cast<UINT>(key), repeat, kflags); break;
        case WM_SYSKEYUP: OnSysKeyUp(static_cast<UINT>(key), repeat, kflags); break;
        default: break;
    }
}

// The toggle entry appears only in the menu opened without a window, and is greyed in a room whose
// text window is hidden. The base class adds its entries after it.
void CRoom::BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) {
    if (!wnd && menu) menu->AppendStringId(IsHidden(m_rcTextWindow) ? MF_GRAYED : MF_STRING, kCmdToggleTextWindow, 5422);
    CBaseRoom::BuildPopupMenu(wnd, menu);
}

bool CRoom::OnCmdMsg(UINT id) {
    if (id == kCmdToggleTextWindow) {
        OnToggleTextWindow();
        return true;
    }
    if (id == kCmdCrewSelf) {
        OnCrewSelf();
        return true;
    }
    return CBaseRoom::OnCmdMsg(id);
}

// Switches between the picture with text below it and text over the whole picture area. It does
// nothing while the labels are shown, without a screen or in a room with no text window.
void CRoom::OnToggleTextWindow() {
    if (g_bShowAllLabels || IsHidden(m_rcTextWindow) || !g_pOnlineScreen) return;
    const bool picture = g_pOnlineScreen->IsPictureMode();
    RECT place;
    if (!picture) {
        UpdateHotSpotTips();
        // Going back to the picture, the text window starts just below it: a picture ending at 467
        // puts its top at 468. The other three sides are the same in both modes.
        place = RECT{0, m_rcScreen.bottom + 1, m_rcTextWindow.right, m_rcTextWindow.bottom};
    } else {
        place = RECT{0, 0, m_rcTextWindow.right, m_rcTextWindow.bottom};
    }
    g_pOnlineScreen->SetPictureMode(!picture);
    // `picture` holds the mode before the switch, so the room becomes active exactly when the
    // picture comes back. The tips are hidden when it goes.
    m_bActive = picture ? 0 : 1;
    if (!m_bActive) HideHotSpotTips();
    g_pOnlineScreen->PlaceControl(2, place, true);
    if (!picture)
        if (CDIBView* view = GetFrontEndView()) view->Refresh();
}

// ---------------------------------------------------------------- moves

namespace {

// Numbers in this range are reached by a "/tune" chat command, others by message (3,2).
bool IsRadioNumber(int number) { return number >= 5000 && number <= 9999; }

// The application's wait cursor while the host is asked for a room: raised once by a
// request, lowered by the answer (or a refusal) so that requests and answers balance.
int32_t g_MoveWaits = 0;

void BeginMoveWait() {
    // In text mode no wait is begun or counted. EndMoveWait then finds a zero count and changes
    // nothing.
    if (g_pOnlineScreen && !g_pOnlineScreen->IsPictureMode()) return;
    ++g_MoveWaits;
    BeginWaitCursor();
}

}  // namespace

void EndMoveWait() {
    // One answer ends every wait begun so far, even if the player asked for several rooms before
    // it came.
    while (g_MoveWaits > 0) {
        --g_MoveWaits;
        EndWaitCursor();
    }
}

// For a numbered room on a live connection this only asks; the move itself happens in
// OnHostMoveToRoom when the host answers. Otherwise the move is made here at once.
void CRoom::MoveHere(const std::string&) {
    if (g_System.IsConnected() && m_nRoomNumber != -1) {
        if (IsRadioNumber(m_nRoomNumber)) {
            ParseChatLine("/tune 1");
        } else {
            CHostMessage msg;
            msg.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(m_nRoomNumber));
            SendHostMessage(msg);
        }
        BeginMoveWait();
        return;
    }
    CRoom* old = CurrentOnlineRoom();
    SetPreviousRoom(old);
    // The globals name the new room before the old one leaves, so code run from Leave already sees
    // the new room as current.
    g_pOnlineRoom = this;
    g_pCurrentRoom = this;
    if (old && old != this) old->Leave();
    Enter();
}

void CRoom::RequestRoom(int number) {
    if (!IsRadioNumber(number)) {
        CHostMessage msg;
        msg.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(number));
        SendHostMessage(msg);
        return;
    }
    char line[32];
    // The channel is the last three digits: 5123 gives "/tune 123". Without a current room nothing
    // is sent.
    std::snprintf(line, sizeof line, "/tune %d", number % 1000);
    if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine(line);
}

void CRoom::GoBack() { RequestRoom(m_nPrevRoomNumber); }

void CRoom::GoToRoom(std::string name) {
    HideHotSpotTips();
    m_bActive = 0;
    if (g_pOnlineScreen) g_pOnlineScreen->GoToRoom(name);
}

void GoToReadyRoom(int16_t field) {
    auto* ready = dynamic_cast<CRoom*>(CBaseRoom::FindRoom("readyroom"));
    CRoom* current = CurrentOnlineRoom();
    // The crew dialog is handed over before the host is asked, so it belongs to the ready room by
    // the time the old room is left. If the player is already there it stays put.
    if (ready && current && ready != current) ready->SetCrewDialog(current->TakeCrewDialog());
    CHostMessage msg;
    // The room number joins country and field: country 2 and field 14 give 2014.
    msg.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(g_User.GetCountry() * 1000 + field));
    SendHostMessage(msg);
}

namespace room_handlers {

void OnHostMoveToRoom(CHostMessage message) {
    HostFieldReader r(message, "CRoom::OnHostMoveToRoom");
    const int32_t number = r.Number(3);
    if (!r.Done()) return;
    CRoom* next = nullptr;
    for (auto& [name, room] : g_RoomRegistry) {
        auto* online = dynamic_cast<CRoom*>(room);
        // The first room in registry order that accepts the number wins, and the search stops
        // there so that no second room is asked to take it.
        if (online && online->AcceptRoomNumber(number)) {
            next = online;
            break;
        }
    }
    if (!next) return;
    // The answer ends the wait the request began.
    EndMoveWait();
    CRoom* old = CurrentOnlineRoom();
    // Without a conference view or a current room, only the two room pointers change: nothing is
    // left or entered here.
    if (g_pConferenceView && old) {
        // A move inside the same room (another radio channel) keeps the room the player
        // came to it from, where its exit leads: the number just taken is not a way back.
        if (old != next) {
            next->SetPreviousRoomAndNumber(old->GetRoomNumber(), old);
            next->SetPreviousRoom(old);
        }
        g_pOnlineRoom = next;
        g_pCurrentRoom = next;
        // The crew dialog may stay open across a move to these two rooms. A move to another one
        // tells the host that the user leaves the crew.
        if (old->GetCrewDialog() && next->GetTitle() != "Ready Room" && next->GetTitle() != "Situation Map") {
            CHostMessage leave = CrewLeaveMessage(g_User.GetPlayerID());
            SendHostMessage(leave);
        }
        // A change of channel within one room skips Leave but still calls Enter, which empties the
        // lists and loads the screen again.
        if (old != next) old->Leave();
        next->Enter();
    }
    g_pOnlineRoom = next;
    g_pCurrentRoom = next;
}

void OnHostArenaMove(CHostMessage message) {
    CRoom* current = CurrentOnlineRoom();
    if (current && current->GetTitle() == "Arena Menu") {
        // The room reads the message itself, so the position goes back to the start.
        message.SetPosition(0);
        current->OnHostMessage(message);
        return;
    }
    EndMoveWait();
    // The rows go before the players they show: no row is left on a deleted player, the
    // user's own row included.
    if (g_pGroupList) {
        g_pGroupList->ResetContent();
        // The squadron is the arena's: a new arena reports its own.
        g_pGroupList->RemoveSquadronGroup();
        g_pGroupList->SetSquadronLeader(false);
    }
    if (g_pPlayerRows) g_pPlayerRows->RemoveAllRows();
    // This deletes the known players and must follow the removal of the rows, which hold plain
    // pointers to them.
    ClearKnownPlayers();
    if (current) current->GoToRoom("arena");
}

}  // namespace room_handlers
