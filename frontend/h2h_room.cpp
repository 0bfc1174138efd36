/*
 * Runs the head-to-head tower room, linking its four hot spots, the status window and two
 * long-lived dialogs to the connection in g_H2HLink. Enter makes the room the link's view and
 * creates the dialogs, Heartbeat polls the link, and Leave takes both away again but keeps the
 * connection open. Placing a call goes through provider, address, session and player data before
 * the settings are sent; answering needs only provider and player data. Once both sides agree,
 * StartMatch turns the dialog's settings into a match while the theater is loaded, then hands over
 * to the flight document.
 */
#include "frontend/h2h_room.h"

#include "core/system.h"
#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "frontend/h2h_flight.h"
#include "frontend/plane_select.h"
#include "frontend/shell.h"
#include "frontend/shell_strings.h"
#include "net/player_directory.h"
#include "world/world_objects.h"

namespace {

// Hot-spot outlines of the tower picture (1024 x 768 design screen).
const POINT kH2HExit[] = {{25, 560}, {25, 628}, {165, 595}, {165, 535}};
const POINT kH2HPlaceCall[] = {{488, 469}, {550, 470}, {550, 555}, {520, 570}, {475, 570}, {465, 535}};
const POINT kH2HReceiveCall[] = {{355, 470}, {355, 565}, {378, 579}, {428, 578}, {433, 542}, {412, 461}};
const POINT kH2HDueling[] = {{190, 498}, {190, 605}, {260, 590}, {260, 490}};

// Hot-spot callbacks are static and have no room of their own, so they look it up by its
// registered name. The result is null when no such room is registered or it has another type,
// which is why each caller tests it.
CHeadToHeadRoom* H2HTower() { return dynamic_cast<CHeadToHeadRoom*>(CBaseRoom::FindRoom("h2h")); }

}  // namespace

CHeadToHeadRoom::CHeadToHeadRoom() {
    RegisterRoom("h2h", this);
    m_strTitle = "Head to Head";
    m_nRoomNumber = 139;
    m_strPicture = "h2htwr_x.dib";
}

// Leave already clears the view; this covers a room destroyed while it is still the current one,
// which would leave the link with a dangling pointer.
CHeadToHeadRoom::~CHeadToHeadRoom() {
    if (g_pCurrentRoom == this) g_H2HLink.SetView(nullptr);
}

// Builds the callbacks through which the set-up dialog reaches the link and this room. Several
// capture this, so the dialog must not outlive the room; m_pSetup owns it.
H2HSetupActions CHeadToHeadRoom::SetupActions() {
    H2HSetupActions a;
    a.connected = [] { return g_H2HLink.IsConnected(); };
    a.sendSettings = [](const H2HSettings& s) { g_H2HLink.SendSettings(s); };
    a.sendAccept = [] { g_H2HLink.SendAccept(); };
    a.sendChat = [](const std::string& line) { return g_H2HLink.SendChat(line); };
    a.placeCall = [this] { PlaceH2HCall(); };
    a.startMatch = [this] { StartMatch(); };
    a.exit = [] { g_H2HLink.Close(); };
    a.ownHandle = [] { return g_User.GetHandle(); };
    a.fields = [](int32_t theater) {
        // The airfields of the theater's head-to-head terrain.
        std::vector<H2HSetupActions::Field> fields;
        // The airfield lookups below read the loaded theater, so a failed load gives an empty
        // list.
        if (!LoadH2HTheater(theater)) return fields;
        for (const int32_t i : H2HAirfieldNumbers()) {
            const char* name = ODT_GetAirfieldName(i);
            const int32_t object = ODT_GetAirfieldObject(i);
            // An airfield without a name gets an empty text, and one without an object gets
            // country 0, because a negative object number must not reach ODT_GetObjectCountry.
            fields.push_back({i, name ? name : "", object >= 0 ? ODT_GetObjectCountry(object) : 0});
        }
        return fields;
    };
    a.choosePlane = [this](int side, int32_t* chosen) {
        // The plane selection popup over the set-up dialog, in its category view: you may
        // fly every aircraft and vehicle, the opponent's list leaves out the last types.
        const uint32_t high = side == 0 ? kH2HYourPlanesHigh : kH2HTheirPlanesHigh;
        // Bit n of the high mask stands for type 32 + n. The two high masks differ in bits 25 to
        // 29, so the opponent's list lacks types 57 to 61.
        CPlaneSelectDlg dlg(-1, high, kH2HPlanesLow, high, kH2HPlanesLow, m_pSetup.get());
        // The popup leaves its choice in g_User, not in the dialog object. On cancel, chosen is
        // not written.
        if (dlg.DoModal() != IDOK) return false;
        *chosen = g_User.GetPlane();
        return true;
    };
    return a;
}

// The view is set before the dialogs exist, which works because the view methods test for null.
// Both dialogs are made anew on each entry, since Leave destroys them.
void CHeadToHeadRoom::Enter() {
    AddCallbackHotSpot(NewPolyRegion(kH2HExit), &CHeadToHeadRoom::OnExit, "Exit");
    AddCallbackHotSpot(NewPolyRegion(kH2HPlaceCall), &CHeadToHeadRoom::OnPlaceCall, "Place\nH2H call");
    AddCallbackHotSpot(NewPolyRegion(kH2HReceiveCall), &CHeadToHeadRoom::OnReceiveCall, "Receive\nH2H call");
    AddCallbackHotSpot(NewPolyRegion(kH2HDueling), &CHeadToHeadRoom::OnDuelingSetup, "Dueling Setup");
    g_H2HLink.SetView(this);
    m_pReceive = std::make_unique<CReceiveCallDlg>([this] { HangUp(); });
    m_pReceive->Create(g_System.GetView());
    m_pSetup = std::make_unique<CHeadToHeadSetupDlg>(SetupActions());
    m_pSetup->Create(g_System.GetView());
    if (g_H2HLink.IsOpen()) {
        // Back from a match: the connection stays for the next one.
        m_pSetup->Lock(!g_H2HLink.IsAnswering());
        if (g_H2HLink.IsAnswering()) m_pSetup->EnableDlgItem(h2hsetup::kAccept, false);
        m_pSetup->ShowWindow(SW_SHOW);
    }
    // Cleared on each entry; choosing a connection or starting a match sets it to 1 again.
    g_HeadToHead = 0;
    m_rcScreen = RECT{0, 0, 0, 0};
    COfflineRoom::Enter();
}

// Closes the windows before freeing their objects and detaches the view, but does not close the
// link: a match needs the connection after the room is left.
void CHeadToHeadRoom::Leave() {
    if (m_status.IsWindow()) m_status.DestroyWindow();
    if (m_pSetup) m_pSetup->DestroyWindow();
    if (m_pReceive) m_pReceive->DestroyWindow();
    m_pSetup.reset();
    m_pReceive.reset();
    g_H2HLink.SetView(nullptr);
    COfflineRoom::Leave();
}

void CHeadToHeadRoom::Heartbeat() {
    COfflineRoom::Heartbeat();
    g_H2HLink.Poll();
}

void CHeadToHeadRoom::OnExit(int32_t, int32_t, int32_t) {
    // Leaving by the exit ends the connection. It has to be closed here because Leave keeps it.
    g_H2HLink.Close();
    if (CHeadToHeadRoom* r = H2HTower()) r->GoToRoom("main");
}
void CHeadToHeadRoom::OnPlaceCall(int32_t, int32_t, int32_t) {
    if (CHeadToHeadRoom* r = H2HTower()) r->PlaceH2HCall();
}
void CHeadToHeadRoom::OnReceiveCall(int32_t, int32_t, int32_t) {
    if (CHeadToHeadRoom* r = H2HTower()) r->ReceiveH2HCall();
}
void CHeadToHeadRoom::OnDuelingSetup(int32_t, int32_t, int32_t) {
    if (CHeadToHeadRoom* r = H2HTower()) r->DuelingSetup();
}

bool CHeadToHeadRoom::ChooseDirectPlayConnection() {
    const auto providers = g_H2HLink.Providers();
    if (providers.empty()) {
        ShowMessage(kH2HTextNoProvider);
        return false;
    }
    std::vector<std::string> names;
    for (const auto& p : providers) names.push_back(p.name);
    CConnectionTypeDlg dlg(names);
    // An earlier connection is closed only after OK, so cancelling this dialog leaves it as it
    // was.
    if (dlg.DoModal() != IDOK) return false;
    g_H2HLink.Close();
    g_HeadToHead = 1;
    return true;
}

// Writes both outputs only on OK; on cancel the caller's strings stay as they were.
bool CHeadToHeadRoom::EnterPlayerData(std::string* handle, std::string* cpid) {
    CPlayerDataDlg dlg;
    if (dlg.DoModal() != IDOK) return false;
    *handle = dlg.m_strHandle;
    *cpid = dlg.m_strCpid;
    return true;
}

// Each step can be cancelled, and the link starts answering only after the last one.
bool CHeadToHeadRoom::ReceiveH2HCall() {
    if (!ChooseDirectPlayConnection()) return false;
    std::string handle, cpid;
    if (!EnterPlayerData(&handle, &cpid)) return false;
    return g_H2HLink.Answer(handle, cpid);
}

// Returns true only when the call went through. Once the search has run, cancelling a later dialog
// closes the link again.
bool CHeadToHeadRoom::PlaceH2HCall() {
    if (!ChooseDirectPlayConnection()) return false;
    CLocateSessionDlg locate;
    if (locate.DoModal() != IDOK) return false;
    m_status.Show(g_System.GetView(), kH2HStatusCaption, kH2HStatusSearching);
    const auto sessions = g_H2HLink.Search(locate.m_strAddress);
    m_status.Hide();
    std::vector<std::string> names;
    for (const auto& s : sessions) names.push_back(s.name);
    // The connection type dialog serves here as a plain list of session names. The index test also
    // covers an empty search result: with 0 sessions even index 0 is refused, so sessions is never
    // read out of range.
    CConnectionTypeDlg choose(names);
    if (choose.DoModal() != IDOK || choose.m_nChosen < 0 || choose.m_nChosen >= static_cast<int>(sessions.size())) {
        g_H2HLink.Close();
        return false;
    }
    std::string handle, cpid;
    if (!EnterPlayerData(&handle, &cpid)) {
        g_H2HLink.Close();
        return false;
    }
    // Brings the controls' current values into m_settings first, so that the peer gets what the
    // dialog shows. Without a dialog the stored settings are sent.
    if (m_pSetup) m_pSetup->StoreControls();
    const H2HSettings settings = m_pSetup ? m_pSetup->m_settings : LoadStoredH2HSettings();
    m_status.Show(g_System.GetView(), kH2HStatusCaption, kH2HStatusPlacing);
    const bool called = g_H2HLink.Call(sessions[static_cast<size_t>(choose.m_nChosen)], handle, cpid, settings);
    m_status.Hide();
    if (!called) return false;
    if (m_pSetup) {
        // The settings are now with the peer, so the caller's copy is locked. After a failed call
        // this is not reached and the dialog stays as it was.
        m_pSetup->Lock(true);
        m_pSetup->AppendChat("Setup sent.\r\n");
    }
    return true;
}

// Opens the settings for editing without placing a call, so Fly is disabled.
void CHeadToHeadRoom::DuelingSetup() {
    if (!m_pSetup) return;
    m_pSetup->Lock(false);
    m_pSetup->EnableDlgItem(h2hsetup::kFly, false);
    m_pSetup->ShowWindow(SW_SHOW);
}

// Given to the Receive Call dialog as its callback. The window is hidden, not destroyed, so
// ShowReceiveCall can bring it back.
void CHeadToHeadRoom::HangUp() {
    g_H2HLink.Close();
    if (m_pReceive) m_pReceive->ShowWindow(SW_HIDE);
}

void CHeadToHeadRoom::StartMatch() {
    if (!m_pSetup) return;
    // The order matters: the controls are stored before s is read, and the theater is loaded
    // before the match asks for airfield positions. s refers to the dialog's own settings, which
    // Leave frees, so its uses all come before the change to the flight document.
    m_pSetup->StoreControls();
    const H2HSettings& s = m_pSetup->m_settings;
    LoadH2HTheater(s.theater);
    m_lastMatch = BuildH2HMatch(
        s,
        [](int32_t field, int32_t* x, int32_t* y) {
            // Positions come in fine units, 16 to a coarse unit: 160000 becomes 10000. Returning
            // false makes the match use the field's own start.
            const FineUnits* p = ODT_GetAirfieldPosition(field);
            if (!p) return false;
            *x = static_cast<int32_t>(p[0] / 16);  // coarse units
            *y = static_cast<int32_t>(p[1] / 16);
            return true;
        },
        [](int32_t country) {
            // The first airfield of the country (country + 1 in the world's data).
            for (const int32_t i : H2HAirfieldNumbers()) {
                // Settings count countries from 0 and the world from 1, so country 0 looks for 1.
                // Airfields without a position are passed over, since the function above could not
                // place them.
                const int32_t object = ODT_GetAirfieldObject(i);
                if (object >= 0 && ODT_GetObjectCountry(object) == country + 1 && ODT_GetAirfieldPosition(i)) return i;
            }
            return -1;
        });
    m_matchBuilt = true;
    BuildH2HAirfieldList();
    AgreeH2HMatch(s, m_lastMatch);
    // The flight: the host input starts empty, the head-to-head flag says how it is flown,
    // and the connection stays open for its lines (and for the next match).
    g_HostInputLength = 0;
    g_HostInput[0] = 0;
    g_HeadToHead = 1;
    g_System.SetHostState(1);
    // Must follow the airfield list and the match, which are built while the theater is loaded.
    ForgetH2HTheater();  // the flight loads the theater itself and frees it at its end
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFlight);
}

void CHeadToHeadRoom::ShowMessage(const std::string& text) { AfxMessageBox(text, MB_OK); }

// The dialogs exist only between Enter and Leave, so this and the following view methods do
// nothing outside that time.
void CHeadToHeadRoom::ShowReceiveCall(bool show) {
    if (m_pReceive) m_pReceive->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CHeadToHeadRoom::ShowSetup(bool locked) {
    if (!m_pSetup) return;
    if (locked) m_pSetup->Lock(true);  // unlocked: as the settings just applied left it
    m_pSetup->ShowWindow(SW_SHOW);
}

void CHeadToHeadRoom::HideSetup() {
    if (m_pSetup) m_pSetup->ShowWindow(SW_HIDE);
}

void CHeadToHeadRoom::ApplyPeerSettings(const H2HSettings& settings) {
    if (m_pSetup) m_pSetup->ApplyPeerSettings(settings);
}

void CHeadToHeadRoom::OnPeerAccepted() {
    if (m_pSetup) m_pSetup->OnAccepted();
}

void CHeadToHeadRoom::AppendChat(const std::string& text) {
    if (m_pSetup) m_pSetup->AppendChat(text);
}
