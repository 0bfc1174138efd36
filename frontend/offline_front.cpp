/*
 * Runs the offline front end: a document that owns the rooms, a view that feeds window messages to
 * the current room, and the shared behaviour of entering and leaving a room. The document's
 * constructor picks the first room without entering it; the view's first update or paint does that
 * through OnDraw. A room change goes from the room to the document, which switches g_pOfflineRoom
 * and g_pCurrentRoom together, then calls Leave on the old room and Enter on the new one. The
 * document's set-up flag tells the first entry from later ones.
 */
#include "frontend/offline_front.h"

#include "frontend/controls_dialogs.h"
#include "frontend/h2h_room.h"

#include "frontend/pref_pages.h"

#include "core/system.h"
#include "core/user.h"
#include "frontend/main_airfield.h"
#include "frontend/front_commands.h"
#include "platform/ui/app.h"
#include "frontend/notice_dialogs.h"
#include "frontend/rename_film_dialog.h"
#include "frontend/setup_rooms.h"
#include "frontend/shell_strings.h"
#include "frontend/sound_manager.h"
#include "platform/base/string_table.h"
#include "platform/gfx/draw.h"
#include "screen/fade_palette.h"

COfflineRoom* g_pOfflineRoom = nullptr;
int32_t g_ReturningFromFlight = 0;
int32_t g_OpsReferenceFlag = 0;
int32_t g_HeadToHead = 0;
std::string g_BriefedFlightFile;
int32_t g_BriefedFlightVariation = 0;
std::string g_CheckRideObjectFile;

// Exchanging with an empty string makes this a one-time take: a second call returns empty until a
// new file is set.
std::string TakeCheckRide() { return std::exchange(g_CheckRideObjectFile, std::string()); }

namespace {
// A function-local static is built on the first call, so the parts can be installed at any point
// of start-up.
OfflineRoomParts& RoomParts() {
    static OfflineRoomParts parts;
    return parts;
}
}  // namespace

void SetOfflineRoomParts(OfflineRoomParts parts) { RoomParts() = std::move(parts); }
const OfflineRoomParts& GetOfflineRoomParts() { return RoomParts(); }
int32_t g_TextHeight = 0;
double g_CharWidthScale = 1.0;
double g_TextHeightScale = 1.0;
int32_t g_CharWidth = 7;

namespace {
CConfigDoc* g_pConfigDoc = nullptr;
}

CConfigDoc* GetConfigDoc() { return g_pConfigDoc; }

// ---- COfflineRoom ----

COfflineRoom::COfflineRoom() { m_nRoomNumber = -2; }

// The room goes inactive before the document makes the change; Enter sets the active flag again.
// Without an open document nothing more happens.
void COfflineRoom::GoToRoom(std::string name) {
    HideHotSpotTips();
    m_bActive = 0;
    if (CConfigDoc* doc = GetConfigDoc()) doc->GoToRoom(name);
}

// Going back is itself a room change, so Enter records the room just left as the previous one, and
// a second call leads back to where the first began. With no matching title the way leads to the
// main room.
void COfflineRoom::GoBack() {
    // The previous room is found by its title among the registered rooms.
    for (auto& [name, room] : g_RoomRegistry) {
        if (room != this && room->GetTitle() == m_strPrevTitle) {
            GoToRoom(name);
            return;
        }
    }
    GoToRoom("main");
}

void COfflineRoom::Enter() {
    CConfigDoc* doc = GetConfigDoc();
    // The room that was current before this one (the document made this one current
    // already, and keeps the one it left).
    CBaseRoom* prev = doc ? static_cast<CBaseRoom*>(m_pPrevRoom) : nullptr;
    // The first room of a document has no predecessor; its previous number and title then stay as
    // they were.
    if (prev) {
        m_nPrevRoomNumber = prev->GetRoomNumber();
        m_strPrevTitle = prev->GetTitle();
    }
    // Measured on the first entry of a document. The scales are relative to a font 7 wide and 16
    // high: a height of 20 gives 20 / 16 = 1.25.
    if (doc && !doc->IsRoomsSetUp()) {
        const gfx::TextMetrics tm = gfx::GetTextMetrics(gfx::Font::Points("MS Sans Serif", 8));
        g_TextHeight = tm.height;
        g_CharWidthScale = tm.aveCharWidth / 7.0;
        g_TextHeightScale = tm.height / 16.0;
        g_CharWidth = static_cast<int32_t>(7 * g_CharWidthScale);
    }
    int w, h;
    std::string art;
    switch (g_User.GetScreenResolution()) {
        case 1: w = 640; h = 480; art = "012"; break;
        case 2: w = 800; h = 600; art = "102"; break;
        default: w = 1024; h = 768; art = "210"; break;
    }
    // The rectangle's edges are inclusive, hence the + 1: a width of 640 is stored as 0 to 639 and
    // read back as 639 - 0 + 1 = 640. A rectangle that is already set overrides the size from the
    // resolution, but not the choice of art.
    if (m_rcScreen.right - m_rcScreen.left != 0) {
        w = m_rcScreen.right - m_rcScreen.left + 1;
        h = m_rcScreen.bottom - m_rcScreen.top + 1;
    } else {
        m_rcScreen = RECT{0, 0, w - 1, h - 1};
    }
    ScaleHotSpots();
    LoadScreen(art, w, h);
    UpdateMusicState();
    // From here on OnDraw and the paint handler no longer call Enter. The flag is set before the
    // films are offered, so a paint during that time does not enter the room a second time.
    if (doc) doc->SetRoomsSetUp();
    m_bActive = 1;
    g_bShowAllLabels = 0;
    // Films recorded since the last entry are offered for renaming, one after the other.
    OfferRecordedFilms();
}

void COfflineRoom::OnDraw() {
    CConfigDoc* doc = GetConfigDoc();
    if (doc && !doc->IsRoomsSetUp()) Enter();
    if (CDIBView* view = GetFrontEndView()) view->Refresh();
}

// ---- CConfigDoc ----

CConfigDoc::CConfigDoc() {
    g_pConfigDoc = this;
    g_System.SetDocument(this);
    // Emptied before the new rooms are made, so that names lead to this document's rooms and not
    // to those of an earlier one.
    g_RoomRegistry.clear();
    m_rooms.push_back(std::make_unique<CMainAirfield>());
    m_rooms.push_back(std::make_unique<CSetupHangar>());
    m_rooms.push_back(std::make_unique<CSetupClipboard>());
    if (const auto& make = GetOfflineRoomParts().makeRooms) make(m_rooms);
    m_rooms.push_back(std::make_unique<CHeadToHeadRoom>());
    const char* first = "main";
    // The order is the priority: head-to-head wins over a return from flight, which wins over the
    // reference flag.
    if (g_HeadToHead) first = "h2h";
    else if (g_ReturningFromFlight) first = "briefing";
    else if (g_OpsReferenceFlag) first = "reference";
    m_pFirstRoom = CBaseRoom::FindRoom(first);
    g_pOfflineRoom = static_cast<COfflineRoom*>(m_pFirstRoom);
    g_pCurrentRoom = m_pFirstRoom;
    g_pCurrentDoc = this;
    // The force-feedback controller starts with the first front-end document.
    static bool forceFeedbackStarted = false;
    if (!forceFeedbackStarted) {
        forceFeedbackStarted = true;
        StartForceFeedback();
    }
}

CConfigDoc::~CConfigDoc() {
    // A global is cleared here only while it still points to this document, since the next one may
    // already have taken it over.
    if (g_pCurrentDoc == this) g_pCurrentDoc = nullptr;
    if (g_System.GetDocument() == this) g_System.SetDocument(nullptr);
    g_pOfflineRoom = nullptr;
    // The rooms clear the current room when it is one of them: the next document's first
    // room, made before this document goes, stays current.
    m_rooms.clear();
    if (m_pControls && m_pControls->IsWindow()) m_pControls->DestroyWindow();
    m_pControls.reset();
    if (g_pConfigDoc == this) g_pConfigDoc = nullptr;
}

bool CConfigDoc::OnNewDocument() { return CSRDoc::OnNewDocument(); }

void CConfigDoc::Heartbeat() {
    if (g_pOfflineRoom) g_pOfflineRoom->Heartbeat();
}

// The globals and the previous-room link must be set before Enter, which reads the link to
// remember where the user came from. The old room's Leave already sees the new room as current.
void CConfigDoc::GoToRoom(const std::string& name) {
    CBaseRoom* next = CBaseRoom::FindRoom(name);
    if (!next) return;  // only registered names lead anywhere
    CBaseRoom* prev = g_pCurrentRoom;
    g_pOfflineRoom = static_cast<COfflineRoom*>(next);
    g_pCurrentRoom = next;
    next->m_pPrevRoom = prev;
    // A change of rooms closes the Aircraft Controls window (unsaved calibration stays in
    // memory until Close).
    if (m_pControls && m_pControls->IsWindow()) m_pControls->DestroyWindow();
    if (prev) prev->Leave();
    next->Enter();
}

void CConfigDoc::LeaveDocument(int kind) {
    if (g_pOfflineRoom) g_pOfflineRoom->FadeOut();
    LeaveToDocument(kind);
}

void CConfigDoc::ShowControlsWindow() {
    // The object is made once and kept: a room change destroys its window, not the object, so a
    // later request reuses it.
    if (!m_pControls) m_pControls = std::make_unique<CAircraftControls>();
    m_pControls->Request();
}

// ---- CConfigView ----

CConfigView::CConfigView() {
    // The handlers look up g_pOfflineRoom when a message arrives, not when they are bound, so they
    // need no rebinding after a room change.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK,
                     WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR, WM_TIMER, WM_SETCURSOR,
                     WM_SETFOCUS})
        BindMessage(msg, [this, msg](WPARAM w, LPARAM l) { return OnRoomMessage(msg, w, l); });
    BindMessage(WM_PAINT, [this](WPARAM, LPARAM) -> LRESULT {
        // The first paint enters the first room; after that the presented frame is shown.
        CConfigDoc* doc = GetConfigDoc();
        if (g_pOfflineRoom && doc && !doc->IsRoomsSetUp()) g_pOfflineRoom->OnDraw();
        PaintWindow();
        return 0;
    });
    BindMessage(kMsgViewNotify, [](WPARAM w, LPARAM l) -> LRESULT {
        if (l == 525 || w == 1) StopCredits();
        return 0;
    });
    g_System.SetView(this);
}

CConfigView::~CConfigView() {
    if (g_System.GetView() == this) g_System.SetView(nullptr);
}

void CConfigView::OnInitialUpdate() {
    // Entering needs no paint to have come first: OnDraw checks the set-up flag, so whichever of
    // this call and the paint handler runs first enters the room.
    g_System.SetView(this);
    // The first paint enters the first room.
    if (g_pOfflineRoom) g_pOfflineRoom->OnDraw();
}

LRESULT CConfigView::OnRoomMessage(UINT msg, WPARAM w, LPARAM l) {
    return ForwardViewMessage(g_pOfflineRoom, *this, msg, w, l);
}

// The current room sees a command first, then the shared front-end menu, then the cases here; what
// is left goes to the base view.
bool CConfigView::OnCmdMsg(UINT id, int code) {
    if (g_pCurrentRoom && g_pCurrentRoom->OnCmdMsg(id)) return true;
    if (OnFrontEndMenuCommand(id)) return true;
    switch (id) {
        case ID_HELP:
            if (g_pOfflineRoom) g_pOfflineRoom->Help();
            return true;
        case 80:
            if (CConfigDoc* doc = GetConfigDoc()) doc->ShowControlsWindow();
            return true;
        case 83:
            OnPreferences(2);
            return true;
        case 85:
            OnAppExit();
            return true;
        case kCmdScreenCapture:
            OnScreenCapture();
            return true;
        default:
            break;
    }
    return CDIBView::OnCmdMsg(id, code);
}

void CConfigView::OnPreferences(int startPage) {
    ShowPreferencesSheet(startPage);
    // The title is what identifies the room for the cast below, so it must stay the same as the
    // clipboard room's own title.
    if (g_pCurrentRoom && g_pCurrentRoom->GetTitle() == "Setup Clipboard")
        static_cast<CSetupClipboard*>(g_pCurrentRoom)->RedrawMarks();
}

void CConfigView::OnAppExit() {
    if (AfxMessageBox(LoadString(5252), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Reached only after a Yes; the room gets its Leave before the program starts to close.
    if (g_pOfflineRoom) g_pOfflineRoom->Leave();
    ExitProgramFromFrontEnd();
}
