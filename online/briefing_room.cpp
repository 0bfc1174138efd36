/*
 * Runs the briefing room's screen: its map pane, hot spots and tool palette, and the roles of
 * officer and recognized player. Host messages come in through OnHostMessage, which reads their
 * fields and calls a method such as OnOfficer or SetLights. User commands come in through
 * OnCmdMsg, which changes the room's state and tells the host with SendFlag or SendPlayer. Enter
 * has to reset the officer, map and mission before the room is used, and Leave undoes this. Much
 * of the behaviour depends on m_Officer, and DrawMap paints the shared mission from the present
 * state.
 */
#include "online/briefing_room.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "frontend/sound_manager.h"
#include "missions/mission.h"
#include "online/briefing_mission.h"
#include "net/player_directory.h"
#include "online/host_reader.h"
#include "online/known_players.h"
#include "online/player_groups.h"
#include "online/player_list.h"
#include "online/scenario_wizard.h"
#include "online/waypoint_briefing.h"
#include "platform/base/string_table.h"
#include "screen/dib.h"
#include "screen/fade_palette.h"
#include "world/theater.h"

// Set to 1 on entry and when the local player becomes officer, to 0 when someone else does.
// kCmdReadBriefing passes it on to the waypoint briefing.
int32_t g_BriefingEditable = 1;

namespace {

// Default texts by string id. A changed text must keep its %s places in number and order: 5537
// gets the former officer first and the new one second.
const platform::StringResource kBriefingRoomStrings[] = {
    {5020, "Welcome to the Briefing Room. Here a briefing officer prepares a mission for the players with him: he "
           "draws the routes of its groups on the map, or loads a mission made with the Mission Editor, and sends "
           "it to everyone in the room."},
    {5021, "The briefing officer puts players into the mission's groups and decides who may speak. To ask for the "
           "floor, raise your hand. When the officer dismisses the briefing, every member flies his group's "
           "aircraft."},
    {5527, "%s wishes to join your briefing. Accept?"},
    {5528, "You have been ejected from the briefing!"},
    {5529, "Dismissed!"},
    {5537, "%s has had a heart attack. %s is now in command."},
    {5561, "Exit Briefing"},
    {5562, "Toggle Lights"},
    {5686, "Raise/Lower\nyour hand"},
    {5800, "The mission file could not be loaded from disk. "},
    {5801, "The mission could not be saved to disk."},
    {5803, "A mission has not yet been loaded."},
    {5809, "The mission could not be temporarily saved to disk. It has not been sent to other players."},
    {5810, "The temporary mission file could not be read in from disk."},
    {5819, "Mission Files (*.msn)|*.msn||"},
    {5919, "Are you sure you want to dismiss the briefing?"},
    {6030, "This mission uses a different terrain (%s) than the one currently used in this arena. It cannot be "
           "used."},
    {6047, "The lights are now on. Anyone can talk."},
    {6048, "The lights are now off. Only the BO and recognized players can talk."},
    {6131, "These players have not been assigned a role in your mission:\n"},
    {6209, "Read\nBriefing"},
    {130, "Recognize"},
    {131, "Transfer Briefing to Player"},
    {132, "Eject player"},
    {32779, "Toggle Text Window Size"},
    {32802, "Yes to All Requests"},
    {32803, "No to All Requests"},
    {32804, "Always Ask"},
    {32805, "View Crewing Information"},
    {32809, "Waypoint Properties..."},
};

constexpr const char* kSection = "Briefing Room";

// Allocates the region and gives up the pointer; the callers pass it straight to a hot spot.
CPolyRegion* Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    auto* region = new CPolyRegion;
    region->SetRect(RECT{l, t, r, b});
    return region;
}
// Triangles for the four panning arrows, each pointing its own way: kEast has its base at x 702
// and its tip at 731.
const POINT kEast[] = {{702, 216}, {731, 244}, {702, 273}};
const POINT kNorth[] = {{369, 4}, {394, 28}, {341, 28}};
const POINT kSouth[] = {{347, 518}, {392, 518}, {370, 539}};
const POINT kWest[] = {{2, 244}, {32, 216}, {2, 273}};

int16_t OwnNumber() { return static_cast<int16_t>(g_User.GetPlayerNumber()); }

std::string CpidOf(int16_t player) {
    // Zeroed first, so that a lookup that writes nothing gives an empty string.
    char text[16] = {};
    PDIR_GetCPID(player, text);
    return text;
}

// The common handler runs first, so that the redraw already shows the new airfield data. The room
// may have been left since it asked, hence the test.
void HostAirfieldList(CHostMessage message) {
    room_handlers::OnHostAirfieldList(message);
    if (CBriefingRoom* room = CurrentBriefingRoom()) room->DrawMap();
}

void ExitBriefing(int32_t, int32_t, int32_t) {
    if (CBriefingRoom* room = CurrentBriefingRoom()) room->OnExitBriefing();
}

}  // namespace

void RegisterBriefingRoomStrings() {
    static std::once_flag once;
    // Each room constructed asks for this, but the table is registered once in a program run.
    std::call_once(once, [] { platform::RegisterDefaultStrings(kBriefingRoomStrings); });
}

// Null when there is no current room or it is of another kind. The callbacks here ask for the room
// each time rather than keep a pointer to one that may be gone.
CBriefingRoom* CurrentBriefingRoom() { return dynamic_cast<CBriefingRoom*>(CurrentOnlineRoom()); }

CBriefingRoom::CBriefingRoom() {
    RegisterBriefingRoomStrings();
    RegisterRoom("briefingroom", this);
    m_strTitle = "Briefing Room";
    m_nHelpContext = 138;
    m_nMusicState = 6;
    m_strPicture = "onlnbrfx.dib";
    m_nRoomNumber = 10000;
    const int ask = g_System.GetProfile().GetProfileInt(kSection, "AskSetting", kCmdAlwaysAsk);
    // A stored value that is neither of the two fixed answers, for instance from an edited
    // profile, counts as "always ask".
    m_AskSetting = ask == kCmdYesToAll || ask == kCmdNoToAll ? ask : static_cast<int>(kCmdAlwaysAsk);
    // In place before Enter sends its (2,0) request, so the answer finds its handler.
    RegisterHandler(CHostMsgId(2, 0), HostAirfieldList);
}

CBriefingRoom::~CBriefingRoom() {
    CloseMissionFile();
    g_System.GetProfile().WriteProfileInt(kSection, "AskSetting", m_AskSetting);
}

// Takes five-digit numbers: 10000 and 99999 pass, 9999 and 100000 are refused and leave the
// present number alone.
bool CBriefingRoom::AcceptRoomNumber(int number) {
    if (number < 10000 || number > 99999) return false;
    m_nRoomNumber = number;
    return true;
}

// -1 means that the room has no officer. It is tested by itself so that an own number of -1 does
// not count as one.
bool CBriefingRoom::IsOfficer() const { return m_Officer != -1 && m_Officer == OwnNumber(); }

void CBriefingRoom::AddHotSpots() {
    const bool committed = g_scenarioState == 2;
    AddCallbackHotSpotById(Rect(713, 0, 818, 50), ExitBriefing, 5561);
    if (committed) {
        AddCommandHotSpotById(Rect(713, 51, 819, 599), kCmdReadBriefing, 6209);
        // A committed scenario has neither spot. EnableSpot ignores an index of -1, so later calls
        // need no test for this case.
        m_nLightsSpot = m_nHandSpot = -1;
    } else {
        // The size just before the addition is the index the new spot gets, so nothing may be
        // added between these two statements.
        m_nLightsSpot = static_cast<int>(HotSpots().size());
        AddCommandHotSpotById(Rect(670, 549, 695, 586), kCmdToggleLights, 5562);
        m_nHandSpot = static_cast<int>(HotSpots().size());
        AddCommandHotSpotById(Rect(713, 51, 819, 599), kCmdHand, 5686);
    }
    AddCommandHotSpotById(NewPolyRegion(kEast), kCmdEast, 5412);
    AddCommandHotSpotById(Rect(99, 545, 137, 575), kCmdZoomOut, 5416);
    AddCommandHotSpotById(Rect(31, 545, 66, 575), kCmdZoomIn, 5415);
    AddCommandHotSpotById(NewPolyRegion(kNorth), kCmdNorth, 5411);
    AddCommandHotSpotById(NewPolyRegion(kSouth), kCmdSouth, 5413);
    AddCommandHotSpotById(NewPolyRegion(kWest), kCmdWest, 5414);
}

namespace {
void EnableSpot(CBaseRoom& room, int index, bool on) {
    auto& spots = room.HotSpots();
    if (index < 0 || index >= static_cast<int>(spots.size())) return;
    // Disabling also hides a tip that is open at that moment, since it would describe a spot that
    // no longer reacts.
    spots[static_cast<size_t>(index)]->m_bDisabled = on ? 0 : 1;
    if (!on && spots[static_cast<size_t>(index)]->m_pTip) spots[static_cast<size_t>(index)]->m_pTip->HideTip();
}
}  // namespace

// Sends the opening requests, resets the room's state, lays out the map pane, connects the map
// input and starts with an empty mission.
void CBriefingRoom::Enter() {
    m_bBriefingShown = 0;
    m_bShowBriefingOnLoad = 0;
    CHostMessage airfields;
    // The answer comes back to HostAirfieldList, which redraws the map.
    airfields.Begin(0).PutMessageId(CHostMsgId(2, 0));
    SendHostMessage(airfields);
    if (g_scenarioState == 2) {
        CHostMessage m;
        m.Begin(0).PutMessageId(g_scenarioRole == 3 ? CHostMsgId(5, 4) : CHostMsgId(16, 5));
        SendHostMessage(m);
        g_scenarioStep = 2;
    }
    AddHotSpots();
    m_strPicture = "onlnbrfx.dib";
    // With no officer yet, the reset further down makes no default group. The host names the
    // officer in a (4,5) message, and OnOfficer then adds the group if it is needed.
    m_Officer = -1;
    m_Recognized = -1;
    g_BriefingEditable = 1;
    SetHand(OwnNumber(), 0);
    m_bMapMode = 1;
    m_bLights = 1;
    m_bOpen = 0;
    m_nMapTool = kMapToolNone;
    CRoom::Enter();

    // The map pane: centred on the briefing's field, its size by the screen class, in the
    // part of the picture the room's frame leaves for it; the arena's ground under it.
    LoadMapTerrainBlocks();
    const int32_t sizeClass = g_User.GetScreenResolution();
    // Screen classes 1 and 2 choose the map level of the same number; any other class uses level
    // 3.
    m_map.SetLevel(sizeClass == 1 || sizeClass == 2 ? sizeClass : 3);
    const int32_t w = m_rcScreen.right - m_rcScreen.left, h = m_rcScreen.bottom - m_rcScreen.top;
    // Fractions of the screen rectangle, multiplied before dividing so that integer division loses
    // little. At 800 by 599 the area runs from 23, 20 to 710, 527; at twice that size each edge
    // doubles.
    const RECT area{m_rcScreen.left + w * 23 / 800, m_rcScreen.top + h * 20 / 599, m_rcScreen.left + w * 710 / 800,
                    m_rcScreen.top + h * 527 / 599};
    // Centres the map in the area: a width of 600 gives (23 + 710 - 600) / 2 = 66. A map wider
    // than the area would start left of it, so the area's own edge is the lower limit.
    const int32_t left = std::max<int32_t>(area.left, (area.left + area.right - m_map.width()) / 2);
    const int32_t top = std::max<int32_t>(area.top, (area.top + area.bottom - m_map.height()) / 2);
    m_pane = RECT{left, top, left + m_map.width(), top + m_map.height()};
    int32_t fx = 0, fy = 0, fz = 0;
    BriefingFieldPosition(g_User.GetCountry(), GetFieldNumber(), &fx, &fy, &fz);
    m_map.SetView(fx, fy, kBriefingMapInitialScale);
    m_sites = BuildMapSites(true);
    BriefingMapInputServices services;
    // Both coordinates are packed into one value, x in the low half. The masks keep the sign bits
    // of a negative x out of y's half; OnMapNotify unpacks them.
    services.notify = [](int32_t code, int32_t x, int32_t y) {
        if (CBriefingRoom* room = CurrentBriefingRoom())
            room->OnMapNotify(code, static_cast<uint32_t>(x & 0xffff) | static_cast<uint32_t>(y & 0xffff) << 16);
    };
    services.redraw = [] {
        if (CBriefingRoom* room = CurrentBriefingRoom()) room->DrawMap();
    };
    services.message = [](const std::string& text) { RoomMessageBox(text, MB_OK); };
    m_input.SetServices(std::move(services));
    m_input.SetToolMode(kMapToolNone);

    ResetToEmptyMission();
    // The map is shown only while the online screen is in picture mode. With no online screen it
    // is shown.
    m_bMapShown = !g_pOnlineScreen || g_pOnlineScreen->IsPictureMode() ? 1 : 0;
    // Lets a change of the selected waypoint move the map. Leave takes the hook out again.
    SetWaypointMapHook([] {
        if (CBriefingRoom* room = CurrentBriefingRoom()) room->UpdateBriefingMapWaypoint();
    });
    DrawMap();
    if (g_scenarioState == 0) g_GuideDlg.ShowGuide(5020, 5021);
}

void CBriefingRoom::Leave() {
    // Cleared first, so that a DrawMap called during the steps below paints nothing.
    m_bMapShown = 0;
    SetWaypointMapHook({});
    for (auto* tip : {&m_pLightsOnTip, &m_pLightsOffTip}) {
        // A tip's window is destroyed before its object is released. SetLights makes new ones on
        // the next visit.
        if (*tip && (*tip)->GetSafeHwnd()) (*tip)->DestroyWindow();
        tip->reset();
    }
    CloseMissionFile();
    DestroyScenarioDialog(g_pPrepareMissionDlg);
    CloseWaypointBriefing();
    // A member keeps the mission for the flight; anyone else lets it go.
    if (g_pMission && FindPlayerGroup(g_User.GetPlayerID()) < 0) {
        delete g_pMission;
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
    }
    // Only hidden: the palette is created once, and OnOfficer shows it again on a later visit.
    if (m_bPaletteCreated && m_Palette.GetSafeHwnd()) m_Palette.ShowWindow(SW_HIDE);
    m_map.ClearSelection();
    CRoom::Leave();
}

void CBriefingRoom::OnDraw() {
    // The room's picture is painted first, because the map pane lies on top of it.
    CRoom::OnDraw();
    DrawMap();
}

// Renders the whole map into a buffer in memory, converts it to the view's colours, and copies it
// into the offscreen picture at the pane's place.
void CBriefingRoom::DrawMap() {
    if (!m_bMapShown || !IsActive()) return;
    m_pixels.assign(static_cast<size_t>(m_map.width()) * static_cast<size_t>(m_map.height()), 0);
    BriefingMapStyle style;
    style.longNames = g_User.GetShowLongNames() != 0;
    style.sectorNumbers = g_User.GetShowSectorLabels() != 0;
    static BitmapFont font;
    // Loaded on the first draw and kept for all later ones. A failed load is not tried again, and
    // the map is then rendered with a null font.
    static const bool haveFont = LoadBriefingMapFont(&font);
    style.font = haveFont ? &font : nullptr;
    // The screen positions depend on the present view, so they are worked out anew before
    // rendering.
    m_map.UpdateScreenPoints(WorldAirfieldPosition);
    RenderBriefingMap(m_map, m_sites, style, WorldAirfieldPosition, m_pixels.data());
    FlightPixelsToViewColours(m_pixels, &m_shown);
    CDIBView* view = GetFrontEndView();
    CDIB* dib = view ? view->GetOffscreenDib() : nullptr;
    if (!dib) return;
    for (int32_t y = 0; y < m_map.height(); ++y)
        for (int32_t x = 0; x < m_map.width(); ++x)
            dib->SetPixel(m_pane.left + x, m_pane.top + y, m_shown[static_cast<size_t>(y * m_map.width() + x)]);
    // The pane's right and bottom edges lie one past its last pixel, while the dirty rectangle is
    // given the last pixel itself: a pane from 66 to 666 passes 66 to 665.
    view->AddDirtyRect(RECT{m_pane.left, m_pane.top, m_pane.right - 1, m_pane.bottom - 1});
    view->PaintDirty();
    view->ClearDirtyRects();
}

namespace {
bool InPane(const RECT& pane, POINT pt) {
    // The left and top edges belong to the pane, the right and bottom do not, so a pane from 66 to
    // 666 takes x from 66 to 665.
    return pt.x >= pane.left && pt.x < pane.right && pt.y >= pane.top && pt.y < pane.bottom;
}
}  // namespace

void CBriefingRoom::OnLButtonDown(UINT flags, POINT pt) {
    if (m_bMapShown && InPane(m_pane, pt)) {
        // From here until the button is released, mouse events go to the map even outside the
        // pane. The map input can therefore get coordinates below zero or beyond its size.
        m_mapMouse = true;
        m_input.LButtonDown(pt.x - m_pane.left, pt.y - m_pane.top);
        return;
    }
    CRoom::OnLButtonDown(flags, pt);
}

void CBriefingRoom::OnMouseMove(UINT flags, POINT pt) {
    if (m_mapMouse) {
        m_input.MouseMove(pt.x - m_pane.left, pt.y - m_pane.top, (flags & MK_RBUTTON) != 0);
        return;
    }
    CRoom::OnMouseMove(flags, pt);
}

void CBriefingRoom::OnLButtonUp(UINT flags, POINT pt) {
    if (m_mapMouse) {
        // Cleared before the call, so that mouse events arriving while the map handles the release
        // go to the room again.
        m_mapMouse = false;
        m_input.LButtonUp(pt.x - m_pane.left, pt.y - m_pane.top);
        return;
    }
    CRoom::OnLButtonUp(flags, pt);
}

void CBriefingRoom::OnTimer(UINT_PTR id) {
    // The map's edge timer is kept from CRoom; other timers are passed on.
    if (id == static_cast<UINT_PTR>(kMapEdgeTimerId)) {
        m_input.EdgeTimer();
        return;
    }
    CRoom::OnTimer(id);
}

// ---------------------------------------------------------------- host messages

void CBriefingRoom::OnHostMessage(CHostMessage message) {
    // The class and the kind take the first two characters, so anything shorter cannot be sorted
    // and is logged.
    if (message.GetTextLength() < 2) {
        LogDroppedHostMessage("CBriefingRoom::OnHostMessage");
        return;
    }
    message.SetPosition(0);
    // The first character holds the class plus 38: a value of 42 gives class 4, and 38 gives class
    // 0.
    const int16_t cls = static_cast<int16_t>(message.PeekByte() - 38);
    message.SetPosition(1);
    int16_t kind = 0;
    message.GetByte(kind);
    if (cls == 4) {
        // Reads on from behind the kind. The cases act only if Done holds after the last field, so
        // a message that does not fit its format changes nothing.
        HostFieldReader r(message, "CBriefingRoom::OnHostMessage (4,x)");
        switch (kind) {
            case 5: {
                const int16_t n = static_cast<int16_t>(r.Num2());
                if (r.Done()) OnOfficer(n);
                return;
            }
            case 6: {
                const int16_t n = static_cast<int16_t>(r.Num2());
                const std::string name = r.ShortString();
                if (r.Done()) OnJoinRequest(n, name);
                return;
            }
            case 9: {
                const int16_t n = static_cast<int16_t>(r.Num2());
                if (!r.Done()) return;
                // The player named is the one ejected: only he is told.
                if (n == OwnNumber() && !IsOfficer()) RoomMessageBox(OnlineString(5528), MB_OK);
                else SetHand(n, 0);
                return;
            }
            case 10:
                OnDismissed();
                return;
            case 12:
            case 13:
            case 14: {
                const int16_t n = static_cast<int16_t>(r.Num2());
                // Turns the kind into the mark kept in the player's row: 12 is a raised hand (1),
                // 13 clears it (0), 14 is a recognized player (2). Mark 3 is the officer's and is
                // set in OnOfficer.
                if (r.Done()) SetHand(n, kind == 12 ? 1 : kind == 13 ? 0 : 2);
                return;
            }
            case 15:
            case 20: {
                const int16_t b = r.Byte();
                if (!r.Done()) return;
                // The map mode is set only if it differs from the present one, so a repeated
                // message does nothing. SetLights makes the same test itself.
                if (kind == 20) SetLights(b != 0);
                else if ((b != 0) != (m_bMapMode != 0)) SetMapMode(b != 0);
                return;
            }
            case 21: {
                const int16_t last = r.Byte();
                const std::string line = r.LongString();
                if (r.Done()) OnMissionLine(last, line);
                return;
            }
            case 25: {
                const int16_t n = static_cast<int16_t>(r.Num2());
                if (!r.Done()) return;
                // Shown before m_Officer changes, because the text names the former officer too.
                RoomMessageBox(OnlineFormat(5537, CpidOf(m_Officer).c_str(), CpidOf(n).c_str()), MB_OK);
                m_Officer = n;
                return;
            }
            case 26: {
                const int16_t group = r.Byte();
                const std::string cpid = r.ShortString();
                if (r.Done()) OnMissionMember(group, cpid);
                return;
            }
            default:
                return;
        }
    }
    // Kind 5 is accepted here without effect, so it does not reach CRoom.
    if (cls == 0 && (kind == 3 || kind == 4 || kind == 5)) {
        HostFieldReader r(message, "CBriefingRoom::OnHostMessage (0,x)");
        if (kind == 3) {
            const int32_t p = r.Num2();
            // The type arrives one higher than it is stored. Zero would become -1 and is dropped.
            if (r.Done() && p >= 1) g_User.SetPlane(static_cast<int16_t>(p - 1));
        } else if (kind == 4) {
            const int16_t b = r.Byte();
            if (r.Done()) g_User.SetBombLoad(b);
        }
        return;
    }
    // The reads above moved the position, so it goes back to the start before the message is
    // compared, and once more before CRoom reads it.
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(16, 5))) {
        ShowScenarioDialog(g_pPrepareMissionDlg, message);
        return;
    }
    message.SetPosition(0);
    CRoom::OnHostMessage(message);
}

// Moves the officer's mark to the new player and sets up the local player for his role, with
// palette and map tool for the officer or without them for the rest.
void CBriefingRoom::OnOfficer(int16_t player) {
    if (m_Officer != -1) SetHand(m_Officer, 0);
    m_Officer = player;
    SetHand(player, 3);
    const bool committed = g_scenarioState == 2;
    if (player == OwnNumber()) {
        g_BriefingEditable = 1;
        if (!committed) {
            CWnd* view = g_System.GetView();
            if (!m_bPaletteCreated) {
                m_bPaletteCreated = m_Palette.Create(kToolBar, view);
                // As check buttons these can stay pressed, which is how the palette shows the
                // chosen tool, the room's modes and unsent changes.
                for (UINT id : {kCmdOpenClosed, kCmdMapText, kCmdUpdateMission, kCmdCursor, kCmdNewWaypoint})
                    m_Palette.GetToolBar().SetCheckStyle(id, true);
            }
            if (m_bPaletteCreated && m_Palette.GetSafeHwnd()) m_Palette.ShowWindow(SW_SHOWNOACTIVATE);
            SetButton(kCmdUpdateMission, kButtonEnabled);
            // Matches the select tool set just below.
            SetButton(kCmdCursor, kButtonPressed);
            SetButton(kCmdNewWaypoint, kButtonEnabled);
        }
        SetToolMode(kMapToolSelect);
        // Sends only the settings that differ from those a room starts with: closed, and showing
        // the map.
        if (m_bOpen) SendFlag(11, 1);
        if (!m_bMapMode) SendFlag(15, 0);
        // Comes after the update button was released. If a default group is made, it presses the
        // button to show an unsent change, and the other order would lose that.
        EnsureDefaultGroup();
        if (!committed) {
            EnableSpot(*this, m_nLightsSpot, true);
            EnableSpot(*this, m_nHandSpot, false);
        }
        return;
    }
    g_BriefingEditable = 0;
    if (m_bPaletteCreated && m_Palette.GetSafeHwnd()) m_Palette.ShowWindow(SW_HIDE);
    // With a read-only mission, as received from the officer, the map gets no tool. Otherwise the
    // present one stays.
    SetToolMode(g_pMission && g_pMission->IsReadOnly() ? kMapToolNone : m_nMapTool);
    if (!committed) {
        EnableSpot(*this, m_nLightsSpot, false);
        // A raised hand has a use only while the lights are off, since with the lights on anyone
        // can talk.
        EnableSpot(*this, m_nHandSpot, m_bLights == 0);
    }
}

void CBriefingRoom::OnJoinRequest(int16_t player, const std::string& name) {
    // Message kinds: 7 accepts and 8 refuses. 7 is the starting value, so it stands for "yes to
    // all" and for a player who is already in a mission group, who is let in without a question.
    int answer = 7;
    if (FindPlayerGroup(name) < 0) {
        if (m_AskSetting == kCmdNoToAll) answer = 8;
        else if (m_AskSetting == kCmdAlwaysAsk)
            answer = RoomMessageBox(OnlineFormat(5527, name.c_str()), MB_YESNO) == IDYES ? 7 : 8;
    }
    SendPlayer(answer, player);
}

// Changes a player's mark in the local list and sends nothing. The marks are 0 for none, 1 for a
// raised hand, 2 for recognized and 3 for the officer. A missing list or unknown player is logged
// and skipped.
void CBriefingRoom::SetHand(int16_t player, int16_t mark) {
    if (!g_pPlayerRows) {
        g_ErrorReporter.WriteLog("CBriefingRoom::SetHand lookup failed\r\n");
        return;
    }
    CPlayerItem* item = g_pPlayerRows->LookupItem(player);
    if (!item) {
        g_ErrorReporter.WriteLog("CBriefingRoom::SetHand lookup error\r\n");
        return;
    }
    item->m_briefingStatus = mark;
    g_pPlayerRows->RedrawPlayer(player);
}

void CBriefingRoom::SetLights(int32_t on) {
    on = on ? 1 : 0;
    // The dimming starts from the colours the palette has now, so a second call with the same
    // value would darken the picture again.
    if (on == m_bLights) return;
    CDIBView* view = GetFrontEndView();
    // The room's own palette comes first, then the view's. With neither, the lights still change,
    // without a fade.
    CFadePalette* palette = m_pPalette ? m_pPalette : view ? view->GetViewPalette() : nullptr;
    if (on) {
        // One step in from black: the picture's colours back at once.
        if (palette) {
            palette->BeginFadeIn(RGBTRIPLE{}, 1);
            palette->FadeInStep();
        }
        GetSound().SetMusicState(m_nMusicState);
    } else {
        // Half way towards the colour of entry 0: the picture dimmed.
        if (palette) {
            std::vector<gfx::PaletteEntry> entries(256);
            palette->GetColors(0, 256, entries);
            RGBTRIPLE flat;
            flat.rgbtBlue = entries[0].blue;
            flat.rgbtGreen = entries[0].green;
            flat.rgbtRed = entries[0].red;
            // A fade of two steps of which one is taken, which leaves the colours halfway.
            palette->BeginFadeOut(flat, 2);
            palette->FadeOutStep();
        }
        GetSound().SetMusicState(0);
        GetSound().StopMusic();
    }
    // The picture in the palette's colours now.
    if (view) {
        // The palette alone does not change what is on the screen; the view has to take over the
        // colours and repaint.
        view->UpdateColorTable();
        view->Refresh();
    }
    m_bLights = on;
    if (g_scenarioState != 2 && !IsOfficer()) EnableSpot(*this, m_nHandSpot, on == 0);
    if (g_pPlayerRows) g_pPlayerRows->Sort();
    CWnd* owner = g_System.GetView();
    const int32_t w = m_rcScreen.right - m_rcScreen.left, h = m_rcScreen.bottom - m_rcScreen.top;
    for (auto* tip : {&m_pLightsOnTip, &m_pLightsOffTip}) {
        // Both tips are made at the first change of the lights and then reused. They are placed as
        // fractions of the screen: at a width of 820 they run from x 165 to 651, at 1640 from 330
        // to 1302.
        if (*tip) continue;
        *tip = std::make_unique<CTooltipWnd>(owner, OnlineString(tip == &m_pLightsOnTip ? 6047 : 6048), HCURSOR{});
        (*tip)->Place(m_rcScreen.left + 165 * w / 820, m_rcScreen.top + 549 * h / 599, m_rcScreen.left + 651 * w / 820,
                      m_rcScreen.top + 591 * h / 599);
    }
    (on ? m_pLightsOnTip : m_pLightsOffTip)->Show();
    (on ? m_pLightsOffTip : m_pLightsOnTip)->Hide();
}


void CBriefingRoom::SetMapMode(int32_t mapMode) {
    m_bMapMode = mapMode ? 1 : 0;
    m_bMapShown = m_bMapMode;
    // OnToggleTextWindow only flips the screen, so it is called just when the screen is not yet in
    // the wanted mode.
    if (g_pOnlineScreen && g_pOnlineScreen->IsPictureMode() != (m_bMapMode != 0)) OnToggleTextWindow();
    DrawMap();
}

void CBriefingRoom::OnExitBriefing() {
    // Takes back the step that Enter set to 2 for a committed scenario.
    if (g_scenarioState == 2) g_scenarioStep = 1;
    GoBack();
}

// Sends a class 4 message about one player. The kind gives its meaning, such as 5 for handing over
// the briefing, 9 for ejecting, and 13 and 14 for taking and giving the floor.
void CBriefingRoom::SendPlayer(int kind, int16_t player) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(4, static_cast<int16_t>(kind))).PutNumber(1, static_cast<uint32_t>(player));
    SendHostMessage(m);
}

// Sends a class 4 message with a single value: 11 for the open state, 15 for the map mode, 20 for
// the lights.
void CBriefingRoom::SendFlag(int kind, int32_t value) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(4, static_cast<int16_t>(kind))).PutByte(value);
    SendHostMessage(m);
}

// With several players selected only the first counts; -1 means that none is.
int16_t CBriefingRoom::SelectedPlayer() const {
    if (!g_pPlayerRows) return -1;
    const std::vector<int16_t> ids = g_pPlayerRows->SelectedIds();
    return ids.empty() ? -1 : ids.front();
}

void CBriefingRoom::SetButton(UINT id, int state) {
    // The palette exists only once the local player has been officer. The test lets common code
    // such as MarkMissionChanged set buttons for anyone.
    if (m_bPaletteCreated) m_Palette.GetToolBar().SetState(id, state);
}

void CBriefingRoom::OnToggleHand() {
    if (IsOfficer() || !g_pPlayerRows) return;
    CPlayerItem* item = g_pPlayerRows->LookupItem(OwnNumber());
    if (!item) return;
    // Any mark other than 0 is taken back, so a recognized player gives up the floor the same way
    // he lowers his hand. The row changes at once, without waiting for the host.
    if (item->m_briefingStatus == 0) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(4, 12));
        SendHostMessage(m);
        item->m_briefingStatus = 1;
    } else {
        SendPlayer(13, OwnNumber());
        item->m_briefingStatus = 0;
    }
    g_pPlayerRows->RedrawPlayer(OwnNumber());
}

// One player at a time has the floor. The former one loses it first, at the host and in the local
// list, and choosing him again therefore only takes it away.
void CBriefingRoom::OnRecognize() {
    if (!IsOfficer()) return;
    const int16_t before = m_Recognized;
    if (before != -1) {
        SendPlayer(13, before);
        SetHand(before, 0);
    }
    const int16_t selected = SelectedPlayer();
    if (selected == -1) return;
    if (selected == before) {
        m_Recognized = -1;
        return;
    }
    SendPlayer(14, selected);
    SetHand(selected, 2);
    m_Recognized = selected;
}

void CBriefingRoom::OnDismissed() {
    if (!IsOfficer() && g_scenarioState == 0) RoomMessageBox(OnlineString(5529), MB_OK);
    const int32_t group = FindPlayerGroup(g_User.GetPlayerID());
    // A player in no group keeps his plane, field and route as they are.
    if (group < 0 || !g_pMission) return;
    MissionCore* core = g_pMission->GetCore();
    core->playerGroup = group;
    core->currentVariation = 0;
    SelectGroupForUser(group);
    GroupPlan* plan = core->Plan(group, 0);
    if (!plan) return;
    if (plan->baseAirfield != GetFieldNumber()) {
        CHostMessage m;
        // Country and field go as one number: field 15 of country 2 is 2015. It is sent only if
        // the group starts from another field than the present one.
        m.Begin(0).PutMessageId(CHostMsgId(3, 2)).PutNumber(3, static_cast<uint32_t>(g_User.GetCountry() * 1000 + plan->baseAirfield));
        SendHostMessage(m);
    }
    if (plan->waypointCount > 0) {
        // A recovery field of 0 means that the group lands where it started. The last waypoint is
        // then moved onto that field, altitude included, using the side of the group.
        const int32_t destination = plan->recoveryAirfield ? plan->recoveryAirfield : plan->baseAirfield;
        MissionWaypoint& last = plan->waypoints[static_cast<size_t>(plan->waypointCount - 1)];
        BriefingFieldPosition(core->groups[static_cast<size_t>(group)].side, destination, &last.x, &last.y, &last.altitude);
    }
    core->playerGroup = group;
}

// ---------------------------------------------------------------- commands

bool CBriefingRoom::OnCmdMsg(UINT id) {
    // Asked once for all the commands below. A command reserved for the officer still returns true
    // for others, so it counts as handled and does not reach CRoom.
    const bool officer = IsOfficer();
    switch (id) {
        case kCmdToggleLights:
            if (officer) {
                SetLights(!m_bLights);
                // Sent after the change, so that the value is the new state.
                SendFlag(20, m_bLights);
            }
            return true;
        case kCmdRecognize:
            OnRecognize();
            return true;
        case kCmdTransfer:
        case kCmdEject: {
            const int16_t selected = SelectedPlayer();
            // The officer can neither hand the briefing to himself nor eject himself.
            if (!officer || selected == -1 || selected == OwnNumber()) return true;
            SendPlayer(id == kCmdTransfer ? 5 : 9, selected);
            if (id == kCmdEject && g_pMission) {
                // An ejected player also leaves his mission group. That changes the mission, so
                // the update button shows it as not yet sent.
                const std::string cpid = CpidOf(selected);
                CPlayerGroup group;
                if (FindPlayerGroup(cpid, &group) >= 0) group.RemoveMember(cpid);
                MarkMissionChanged();
            }
            return true;
        }
        case kCmdHand:
            OnToggleHand();
            return true;
        // Panning passes 100 and so keeps the scale, while zooming passes 50 to go in and 150 to
        // go out without moving. A positive second value goes north.
        case kCmdNorth: m_map.ZoomAndPan(0, 30, 100); DrawMap(); return true;
        case kCmdEast: m_map.ZoomAndPan(30, 0, 100); DrawMap(); return true;
        case kCmdSouth: m_map.ZoomAndPan(0, -30, 100); DrawMap(); return true;
        case kCmdWest: m_map.ZoomAndPan(-30, 0, 100); DrawMap(); return true;
        case kCmdZoomIn: m_map.ZoomAndPan(0, 0, 50); DrawMap(); return true;
        case kCmdZoomOut: m_map.ZoomAndPan(0, 0, 150); DrawMap(); return true;
        case kCmdMissionChanged:
            MarkMissionChanged();
            return true;
        case kCmdReadBriefing:
            OpenWaypointBriefing(g_BriefingEditable != 0);
            return true;
        case kCmdLongNames:
            g_User.SetShowLongNames(g_User.GetShowLongNames() ? 0 : 1);
            DrawMap();
            return true;
        case kCmdSectorNumbers:
            g_User.SetShowSectorLabels(g_User.GetShowSectorLabels() ? 0 : 1);
            DrawMap();
            return true;
        case kCmdToggleText:
            // Worked out before the toggle: in picture mode now means text mode afterwards, so the
            // map will be hidden.
            m_bMapShown = g_pOnlineScreen && g_pOnlineScreen->IsPictureMode() ? 0 : 1;
            OnToggleTextWindow();
            DrawMap();
            return true;
        case kCmdCursor:
            if (!officer) return true;
            SetToolMode(kMapToolSelect);
            // The two tool buttons work as a pair: the chosen one is pressed and the other
            // released.
            SetButton(kCmdNewWaypoint, kButtonEnabled);
            SetButton(kCmdCursor, kButtonPressed);
            return true;
        case kCmdNewWaypoint:
            if (!officer) return true;
            SetToolMode(kMapToolInsert);
            SetButton(kCmdCursor, kButtonEnabled);
            SetButton(kCmdNewWaypoint, kButtonPressed);
            return true;
        case kCmdOpenClosed:
            if (!officer) return true;
            m_bOpen = !m_bOpen;
            SendFlag(11, m_bOpen);
            return true;
        case kCmdMapText:
            if (!officer) return true;
            m_bMapMode = !m_bMapMode;
            SendFlag(15, m_bMapMode);
            // If the host sends this mode back, OnHostMessage finds it already set and does not
            // toggle again.
            SetMapMode(m_bMapMode);
            return true;
        case kCmdUpdateMission:
            if (officer) WriteOnlineMission();
            return true;
        case kCmdNewGroup: {
            if (!officer || !g_pMission || !g_pPlayerList || !g_pGroupList) return true;
            // A group of the selected players (none at all makes an empty one), then its
            // Group Information.
            MissionCore* core = g_pMission->GetCore();
            // The count from before shows whether CreateGroup really added a mission group. Only
            // then are the defaults written, so an existing group keeps its plan.
            const int32_t groups = core->groupCount;
            const int32_t row = g_pPlayerList->CreateGroup();
            const CPlayerGroup* group = row >= 0 ? g_pGroupList->GetGroupOfRow(row) : nullptr;
            if (!group) return true;
            if (group->m_isMissionGroup && core->groupCount > groups) {
                SetNewBriefingGroupDefaults(core, group->m_missionGroupIndex, g_User.GetCountry(), GetFieldNumber());
                SelectGroup(group->m_missionGroupIndex);
                MarkMissionChanged();
            }
            // OnGroupInfo works on the context row, so this has to come first.
            g_pGroupList->SetContextRow(row);
            g_pGroupList->OnGroupInfo();
            return true;
        }
        case kCmdDismiss: {
            if (!officer) return true;
            // The mission goes out before anything is asked, so the players have the latest one
            // when the dismissal reaches them. Answering "no" further down does not take it back.
            WriteOnlineMission();
            std::string unassigned;
            for (int32_t row = 0; g_pPlayerList && row < g_pPlayerList->RowCount(); ++row) {
                const CPlayerItem* item = g_pPlayerList->LookupItem(g_pPlayerList->GetItemData(row));
                if (!item) {
                    g_ErrorReporter.WriteLog("CBriefingRoom::OnCmdMsg dismiss player lookup error\r\n");
                    break;
                }
                {
                    const std::string cpid = item->GetCPID();
                    bool assigned = FindPlayerGroup(cpid) >= 0;
                    // In a scenario a player with crew state 1 and no bomber icon counts as having
                    // a role even without a group of his own.
                    if (g_scenarioState != 0 && item->m_crewState == 1 && item->m_bomberIcon == 0) assigned = true;
                    // The separator goes before every name but the first, as in "A, B".
                    if (!assigned) unassigned += (unassigned.empty() ? "" : ", ") + cpid;
                }
            }
            // Only a notice: the officer can still dismiss the briefing with players unassigned.
            if (!unassigned.empty()) RoomMessageBox(OnlineString(6131) + unassigned, MB_OK);
            if (RoomMessageBox(OnlineString(5919), MB_YESNO) == IDYES) {
                // The officer's own part is not done here. OnDismissed runs when the host's (4,10)
                // message comes in, for him as for the others.
                CHostMessage m;
                m.Begin(0).PutMessageId(CHostMsgId(4, 10));
                SendHostMessage(m);
            }
            return true;
        }
        case kCmdLoadMission:
            if (officer) OnLoadMissionFromDisc();
            return true;
        case kCmdSaveMission:
            // Open to every player, unlike loading, because it writes to the local disk and
            // changes nothing in the room.
            OnSaveMissionToDisc();
            return true;
        case kCmdYesToAll:
        case kCmdNoToAll:
        case kCmdAlwaysAsk:
            // Used from the next join request on; the destructor writes it to the profile.
            m_AskSetting = static_cast<int32_t>(id);
            return true;
        case kCmdCrewInfo:
            OnCrewSelf();
            return true;
        case kCmdWaypointProperties:
            OnWaypointProperties();
            return true;
        default:
            return CRoom::OnCmdMsg(id);
    }
}

void CBriefingRoom::BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) {
    if (menu) {
        const bool officer = IsOfficer();
        const bool haveGroups = g_pMission && g_pMission->GetCore()->groupCount > 0;
        // The window that was clicked decides the entries: the player list, the group list, or no
        // window at all. The cast only tests the kind, as the selection is read through
        // SelectedPlayer.
        if (auto* list = dynamic_cast<CPlayerList*>(wnd)) {
            (void)list;
            const int16_t selected = SelectedPlayer();
            const bool other = selected != -1 && selected != OwnNumber();
            // Grey while the lights are on, because anyone can talk then and there is no floor to
            // give.
            menu->AppendStringId(officer && other && !m_bLights ? MF_STRING : MF_GRAYED, kCmdRecognize, 130);
            menu->AppendStringId(officer && other ? MF_STRING : MF_GRAYED, kCmdTransfer, 131);
            menu->AppendStringId(officer && other ? MF_STRING : MF_GRAYED, kCmdEject, 132);
        } else if (dynamic_cast<CGroupList*>(wnd)) {
            const bool row = g_pGroupList && g_pGroupList->GetCurSel() >= 0;
            menu->AppendStringId(haveGroups && row ? MF_STRING : MF_GRAYED, kCmdWaypointProperties, 32809);
            // Remembered until the command arrives, so that OnWaypointProperties knows whether to
            // take the group from the list row or the one on the map.
            m_bMenuOverGroupList = true;
        } else if (!wnd) {
            menu->AppendStringId(haveGroups ? MF_STRING : MF_GRAYED, kCmdWaypointProperties, 32809);
            m_bMenuOverGroupList = false;
        }
        menu->AppendStringId(MF_STRING, kCmdLongNames, 5606);
        menu->AppendStringId(MF_STRING, kCmdSectorNumbers, 5607);
    }
    CRoom::BuildPopupMenu(wnd, menu);
}
