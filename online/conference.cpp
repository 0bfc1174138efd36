/*
 * Runs the online screen as one document and one view over a set of rooms. The document owns the
 * rooms, starts in the arena, and on its heartbeat takes host input from the shared buffer, at
 * most one message or text line per beat. The view turns that text into a message for the current
 * room, and passes it the user's mouse, keys, chat lines and commands as well. The child windows
 * are members of the view although the document creates and places them, so CreateControls and
 * PlaceControl do nothing without a view.
 */
#include "online/conference.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/controls_dialogs.h"
#include "frontend/front_commands.h"
#include "frontend/grid_columns.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "frontend/pref_pages.h"
#include "frontend/sound_setup_dlg.h"
#include "net/host_codec.h"
#include "online/arena_logon.h"
#include "online/briefing_room.h"
#include "online/host_reader.h"
#include "online/online_dialogs.h"
#include "online/radio_room.h"
#include "online/ready_room.h"
#include "online/situation_map.h"
#include "online/user_info_dlg.h"
#include "platform/ui/app.h"

CConferenceDoc* g_pConferenceDoc = nullptr;

namespace {

constexpr const char* kProduct = "Skyrend";
constexpr const char* kConferenceSection = "Conference Room Settings";
// The view whose child windows the document drives. It is null before a view is made and after it
// goes, so each use tests it first.
CConferenceView* g_pView = nullptr;

}  // namespace

// ---------------------------------------------------------------- the document

CConferenceDoc::CConferenceDoc() {
    g_pConferenceDoc = this;
    g_pOnlineScreen = this;
    // The profile stores the opposite sense: a missing or zero FullTextScreenMode gives picture
    // mode 1, any other value gives 0. The destructor writes it back inverted in the same way.
    m_bPictureMode = g_System.GetProfile().GetProfileInt(kConferenceSection, "FullTextScreenMode", 0) == 0 ? 1 : 0;
    g_RoomRegistry.clear();
    m_rooms.push_back(std::make_unique<COfficersClub>());
    m_rooms.push_back(std::make_unique<CHeadquarters>());
    m_rooms.push_back(std::make_unique<CArena>());
    m_rooms.push_back(std::make_unique<CRadioRoom>());
    m_rooms.push_back(std::make_unique<CReadyRoom>());
    m_rooms.push_back(std::make_unique<CSituationMap>());
    m_rooms.push_back(std::make_unique<CBriefingRoom>());
    g_System.SetDocument(this);
    g_pCurrentDoc = this;
    // The lookup goes through the room registry, so it has to follow the creation of the rooms.
    // The arena must be found and made current before the replay below, which may deliver a
    // message to it.
    CRoom* arena = Room("arena");
    g_pOnlineRoom = arena;
    g_pCurrentRoom = arena;
    ReplayMoveAfterFlight();
}

CConferenceDoc::~CConferenceDoc() {
    g_pOnlineRoom = nullptr;
    // The rooms clear the current room when it is one of them: the next document's first
    // room, made before this document goes, stays current.
    EndMoveWait();
    // The registry names this document's rooms: none of them outlives it.
    g_RoomRegistry.clear();
    // Cleared by hand so that the rooms are destroyed while the document still stands, before the
    // global pointers to it are reset below.
    m_rooms.clear();
    g_System.GetProfile().WriteProfileInt(kConferenceSection, "FullTextScreenMode", m_bPictureMode ? 0 : 1);
    if (m_pControls && m_pControls->IsWindow()) m_pControls->DestroyWindow();
    m_pControls.reset();
    // Another document may already have taken over these globals, so each is reset only while it
    // still points here.
    if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
    if (g_System.GetDocument() == this) g_System.SetDocument(nullptr);
    if (g_pOnlineScreen == this) g_pOnlineScreen = nullptr;
    if (g_pConferenceDoc == this) g_pConferenceDoc = nullptr;
}

bool CConferenceDoc::OnNewDocument() { return CSRDoc::OnNewDocument(); }

// Null also when the registered room of that name is not a CRoom, so callers test the result.
CRoom* CConferenceDoc::Room(const std::string& name) const { return dynamic_cast<CRoom*>(CBaseRoom::FindRoom(name)); }

// Looks for a (3,2) message waiting in the host buffer when the document is made, which a leading
// carriage return marks. Complete messages before it are consumed and dropped; it goes straight to
// the arena, so no view is needed yet. Without the carriage return the buffer is left untouched
// for Heartbeat.
void CConferenceDoc::ReplayMoveAfterFlight() {
    if (g_HostInputLength <= 0 || g_HostInput[0] != '\r') return;
    ConsumeHostInput(1);
    for (;;) {
        int32_t p = 1;
        while (p < g_HostInputLength && g_HostInput[p] != kHostEscape) ++p;
        // No closing escape yet: the partial message stays in the buffer, where Heartbeat can pick
        // it up once the rest has arrived.
        if (p >= g_HostInputLength) return;
        // The body starts after two leading bytes and ends three bytes before the closing escape
        // at p. With p = 15 it is the 10 bytes at 2 to 11, and 17 bytes are consumed, counting the
        // escape and the character after it.
        const int32_t bodyLength = p - 5;
        std::string body = bodyLength > 0 ? std::string(g_HostInput + 2, static_cast<size_t>(bodyLength)) : std::string();
        ConsumeHostInput(static_cast<size_t>(p) + 2);
        if (body.size() < 2) continue;
        CHostMessage msg;
        msg.FromText(body);
        if (!msg.IsMessage(CHostMsgId(3, 2))) continue;
        if (CRoom* arena = Room("arena")) arena->OnHostMessage(msg);
        if (g_System.GetProfile().GetProfileInt(kProduct, "ShowPostFlightScore", 1) != 0) g_PostFlightScorePending = 1;
        return;
    }
}

void CConferenceDoc::Heartbeat() {
    CSRDoc::Heartbeat();
    if (CRoom* room = CurrentOnlineRoom()) room->Heartbeat();
    // Without a view nobody could receive the text, so the input stays in the buffer.
    if (!g_pView || g_HostInputLength <= 0) return;
    std::string text;
    if (g_HostInput[0] == kHostEscape) {
        // The closing escape and the one character the host sends after it.
        const size_t n = HostInputFramedLength();
        // Zero means the message is not complete; nothing is consumed and the next beat looks
        // again.
        if (n == 0) return;
        // The same framing as in ReplayMoveAfterFlight, counted from the full length: 17 bytes
        // less 2 in front and 5 behind leave a body of 10.
        const int32_t bodyLength = static_cast<int32_t>(n) - 7;
        if (bodyLength > 0) text.assign(g_HostInput + 2, static_cast<size_t>(bodyLength));
        ConsumeHostInput(n);
        // The bytes are already consumed here, so a message too short to use is logged and cannot
        // block the input behind it.
        if (text.size() < 2) {
            LogDroppedHostMessage("CConferenceDoc::Heartbeat");
            return;
        }
    } else {
        // Input that does not start with an escape is plain text, delivered a line at a time with
        // its line feed kept. An unfinished line waits for a later beat.
        const char* lf = static_cast<const char*>(std::memchr(g_HostInput, '\n', static_cast<size_t>(g_HostInputLength)));
        if (!lf) return;
        text.assign(g_HostInput, static_cast<size_t>(lf - g_HostInput) + 1);
        ConsumeHostInput(text.size());
    }
    g_pView->DeliverHostMessage(text);
}

// An unknown name changes nothing. The aircraft controls are only hidden, so ShowAircraftControls
// can use the same object again.
void CConferenceDoc::GoToRoom(const std::string& name) {
    CRoom* room = Room(name);
    if (!room) return;
    if (m_pControls && m_pControls->IsWindow()) m_pControls->ShowWindow(SW_HIDE);
    room->MoveHere(name);
}

void CConferenceDoc::ShowAircraftControls() {
    if (!m_pControls) m_pControls = std::make_unique<CAircraftControls>();
    m_pControls->Request();
}

RECT CConferenceDoc::ClientRect() const {
    RECT r{0, 0, 1024, 768};
    if (g_pView && g_pView->IsWindow()) g_pView->GetClientRect(&r);
    return r;
}

// The rectangles come in the order player list, group list, text, chat line, complaint button,
// page button, the same order PlaceControl uses for its index. In full text mode the text window
// keeps its right and bottom edges but starts at the top left corner.
void CConferenceDoc::CreateControls(const RECT rects[6], bool fullText) {
    if (!g_pView) return;
    CConferenceView& v = *g_pView;
    const RECT text = fullText ? RECT{0, 0, rects[2].right, rects[2].bottom} : rects[2];
    v.m_TextWnd.Create(&v, text);
    v.m_ChatEdit.Create(&v, rects[3]);
    v.m_PlayerList.Create(rects[0], &v, CPlayerList::kId);
    v.m_PlayerList.SetItemHeight(g_PlayerRowHeight);
    v.m_GroupList.Create(rects[1], &v, CGroupList::kId);
    // The ids 5 and 6 of the two buttons are the commands that OnCmdMsg answers with the complaint
    // and page dialogs.
    v.m_ComplaintButton.Create("", rects[4], &v, 5);
    v.m_ComplaintButton.LoadBitmaps(300, 301);
    v.m_PageButton.Create("", rects[5], &v, 6);
    v.m_PageButton.LoadBitmaps(304, 305);
}

// The index must be 0 to 5 and is not checked. A rectangle of four -1 values leaves the child
// where it is and only shows or hides it.
void CConferenceDoc::PlaceControl(int which, const RECT& rect, bool show) {
    if (!g_pView) return;
    CConferenceView& v = *g_pView;
    CWnd* const children[6] = {&v.m_PlayerList, &v.m_GroupList, &v.m_TextWnd, &v.m_ChatEdit, &v.m_ComplaintButton,
                               &v.m_PageButton};
    CWnd* child = children[which];
    if (!child->IsWindow()) return;
    const bool move = !(rect.left == -1 && rect.top == -1 && rect.right == -1 && rect.bottom == -1);
    if (move) {
        // A layout rectangle's right edge is the last column of the child; its bottom the
        // first row below it.
        const RECT r{rect.left, rect.top, rect.right + 1, rect.bottom};
        if (which == 2) v.m_TextWnd.MoveTo(r, true);
        else child->MoveWindow(r, true);
    }
    child->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // In full text mode this window can lie over its siblings, so it is raised whenever it is
    // shown.
    if (show && which == 2) child->BringWindowToTop();
}

void CConferenceDoc::ChatKeyDown(UINT key) {
    if (g_pView) g_pView->m_ChatEdit.DefKeyDown(key);
}
void CConferenceDoc::ChatKeyUp(UINT key) {
    if (g_pView) g_pView->m_ChatEdit.DefKeyUp(key);
}
void CConferenceDoc::ChatChar(UINT ch) {
    if (g_pView) g_pView->m_ChatEdit.SendMessage(WM_CHAR, ch, 1);
}
void CConferenceDoc::ClearText() {
    ClearRoomText();
    if (g_pView && g_pView->m_TextWnd.IsWindow()) g_pView->m_TextWnd.SetWindowText("");
}
void CConferenceDoc::AppendText(const std::string& text) {
    if (g_pView && g_pView->m_TextWnd.IsWindow()) g_pView->m_TextWnd.AppendText(text);
}

CDocument* NewConferenceDoc() { return new CConferenceDoc; }
CView* NewConferenceView() { return new CConferenceView; }

// ---------------------------------------------------------------- the view

CConferenceView::CConferenceView() {
    // Each handler keeps its own copy of msg, since the loop variable is gone by the time a
    // message arrives.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                     WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_TIMER, WM_SETCURSOR,
                     WM_SETFOCUS})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnRoomMessage(msg, w, l); });
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        // The first paint enters the first room; after that the presented frame is shown.
        if (CRoom* room = CurrentOnlineRoom())
            if (g_pConferenceDoc && !g_pConferenceDoc->ControlsCreated()) room->OnDraw();
        PaintWindow();
        return 0;
    });
    g_pView = this;
    g_pConferenceView = this;
    g_System.SetView(this);
}

CConferenceView::~CConferenceView() {
    if (m_pComplaintDlg && m_pComplaintDlg->IsWindow()) m_pComplaintDlg->DestroyWindow();
    if (m_pPageDlg && m_pPageDlg->IsWindow()) m_pPageDlg->DestroyWindow();
    if (g_System.GetView() == this) g_System.SetView(nullptr);
    if (g_pConferenceView == this) g_pConferenceView = nullptr;
    if (g_pView == this) g_pView = nullptr;
}

void CConferenceView::OnInitialUpdate() {
    g_System.SetView(this);
    if (CRoom* room = CurrentOnlineRoom()) room->OnDraw();
}

// The current room is looked up for each message, so input follows a change of room without
// binding the handlers again.
LRESULT CConferenceView::OnRoomMessage(UINT msg, WPARAM w, LPARAM l) {
    return ForwardViewMessage(CurrentOnlineRoom(), *this, msg, w, l);
}

void CConferenceView::DeliverHostMessage(const std::string& text) {
    CHostMessage msg;
    msg.FromText(text);
    if (CRoom* room = CurrentOnlineRoom()) room->OnHostMessage(msg);
}

// Strips one line end, either the pair or a single character: "hi\r\n" gives "hi", while "hi\n\n"
// keeps one line feed. An empty line is still passed to the room.
void CConferenceView::OnChatLine(const std::string& typed) {
    std::string line = typed;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.resize(line.size() - 2);
    else if (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine(line);
}

// The dialog object is made at first use and kept; its window is created again if it has been
// closed in the meantime. OnPageAssistant works the same way.
void CConferenceView::OnComplaint() {
    if (!m_pComplaintDlg) m_pComplaintDlg = std::make_unique<CComplaintDlg>();
    if (!m_pComplaintDlg->IsWindow()) m_pComplaintDlg->Create(this);
    m_pComplaintDlg->ShowWindow(SW_SHOW);
}

void CConferenceView::OnPageAssistant() {
    if (!m_pPageDlg) m_pPageDlg = std::make_unique<CPageAssistantDlg>();
    if (!m_pPageDlg->IsWindow()) m_pPageDlg->Create(this);
    m_pPageDlg->ShowWindow(SW_SHOW);
}

// The current room is asked first, then the front end's menu commands, then the cases here, and
// last the base class. A room that returns true for an id therefore keeps these cases from seeing
// it.
bool CConferenceView::OnCmdMsg(UINT id, int code) {
    if (CRoom* room = CurrentOnlineRoom())
        if (room->OnCmdMsg(id)) return true;
    if (OnFrontEndMenuCommand(id)) return true;
    switch (id) {
        case ID_HELP:
            if (CRoom* room = CurrentOnlineRoom()) room->Help();
            return true;
        case 80:
            if (g_pConferenceDoc) g_pConferenceDoc->ShowAircraftControls();
            return true;
        case 111:
            // The (9,3) message goes to the host only after a Yes, but the command counts as
            // handled either way.
            if (AfxMessageBox(OnlineString(5397), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                CHostMessage msg;
                msg.Begin(0).PutMessageId(CHostMsgId(9, 3));
                SendHostMessage(msg);
            }
            return true;
        case 85:
            OnAppExit();
            return true;
        case 5:
            OnComplaint();
            return true;
        case 6:
            OnPageAssistant();
            return true;
        case kCmdScreenCapture:
            OnScreenCapture();
            return true;
        default:
            break;
    }
    return CDIBView::OnCmdMsg(id, code);
}

void CConferenceView::OnAppExit() {
    if (AfxMessageBox(OnlineString(5252), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    ExitProgramFromFrontEnd();
}

