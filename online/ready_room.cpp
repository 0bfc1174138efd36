/*
 * Lets the player pick an aircraft or vehicle, load it and ask to fly, with the host deciding what
 * is on offer. Enter builds the picture, hot spots and silhouette for the current field; a click
 * then either changes room or sends the host a short request. Replies come in through
 * OnHostMessage, which sorts them by message id. The plane exchange spans several calls:
 * RequestPlaneList sets flags and asks, the type mask is stored when it comes, and the
 * availability message starts the modal loop in OnPlaneChoice. The globals below carry that state
 * between the hot spots, the loop and Enter, so the order in which they are set and cleared
 * matters.
 */
#include "online/ready_room.h"

#include <algorithm>
#include <cstdio>

#include "aircraft/aircraft_types.h"
#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/dlg_dib.h"
#include "frontend/flight_services.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "frontend/plane_select.h"
#include "frontend/reference_book.h"
#include "frontend/sound_manager.h"
#include "frontend/status_window.h"
#include "online/crew.h"
#include "online/host_reader.h"
#include "online/officers_club.h"
#include "online/known_players.h"
#include "online/plane_setup.h"
#include "online/player_list.h"
#include "online/scenario_wizard.h"
#include "platform/base/string_table.h"
#include "screen/cockpit_art.h"
#include "screen/dib.h"
#include "screen/fade_palette.h"
#include "sim/model/flight_model.h"
#include "world/theater.h"
#include "world/world_objects.h"

// Does not own the dialog; OnPlaneChoice does. While it is set, OnHostMessage drops further (2,2)
// and class 5 messages.
CPlaneSelectDlg* g_pPlaneSelectDlg = nullptr;
// Set by RequestPlaneList and used up by OnPlaneChoice, so a list that arrives without a request
// can be told apart.
int32_t g_PlaneListRequested = 0;
int32_t g_PlaneListForPlanes = 0;
// Read by Enter, which then sends no set-up to the host. OnPlaneChoice clears it again right after
// that entry.
int32_t g_PlaneSelectCancelled = 0;
int32_t g_CargoType = 0;

namespace {

// The two texts with %s are format strings: WithName fills in exactly one name, so an edited text
// must keep exactly one %s.
const platform::StringResource kReadyRoomStrings[] = {
    {5016, "Here you choose your aircraft or vehicle and set its fuel and load."},
    {5017, "To fly, click on the door labeled Airfield."},
    {5305, "View the Roster"},
    {5306, "Choose an\r\nAirfield"},
    {5314, "Return to HQ"},
    {5315, "Select Plane"},
    {5316, "Select Vehicle"},
    {5317, "Change Plane\r\n(or Vehicle)"},
    {5318, "Fly"},
    {5434, "Move to Radio Room"},
    {5439, "Go to\nBriefing"},
    {5435, "Invalid cargo type."},
    {5436, "You cannot load bombs on this vehicle."},
    {5437, "Your country is invalid."},
    {5438, "You are at an invalid airfield."},
    {5442, "You are in the wrong universe."},
    {5443, "You cannot load that many bombs on this aircraft."},
    {5445, "You have been killed in action."},
    {5441, "Change Fuel/Bomb Load"},
    {5446, "You have ripped your wings off."},
    {5447, "You have been shot down."},
    {5448, "You have hit a building."},
    {5449, "You have been captured."},
    {5450, "You have bailed successfully."},
    {5451, "You have landed safely."},
    {5452, "You have aborted your flight."},
    {5453, "You have crashed."},
    {5454, "Host not responding. Flight terminated."},
    {5530, "%s has accepted you into their briefing."},
    {5531, "%s has rejected your request."},
    {5540, "Unfortunately your current connection is to the Skyrend III host is too slow to support game play."},
    {6035, "Waiting for response..."},
    {6133, "Unable to load cockpit art. The file may be corrupt. Try reinstalling the cockpit art file."},
    {6150, "If you enter the Headquarters you will be considered 'dead' for this mission and you will not be able "
           "to return to the Ready Room."},
    {32805, "View Crewing Information"},
    {32806, "Join Crew..."},
    {32807, "Invite to Crew..."},
};

// The hot spots in the 820 x 599 design space: the land field's, then the carrier's.
const POINT kFlyRing[] = {{0, 212}, {130, 212}, {130, 425}, {42, 464}, {41, 507}, {0, 507},
                          {6, 155}, {126, 155}, {126, 188}, {6, 188}};
// Points per outline: the first 6 of kFlyRing, then the last 4. The counts must add up to the 10
// points of the array.
const int32_t kFlyRings[] = {6, 4};
const POINT kCarrierFly[] = {{52, 175}, {100, 190}, {123, 222}, {128, 415}, {46, 454}, {46, 489}, {0, 489}, {0, 193}};
const POINT kSelectPlane[] = {{627, 433}, {730, 433}, {757, 445}, {757, 452}, {646, 452}, {627, 439}};
const POINT kCarrierSelectPlane[] = {{513, 434}, {611, 434}, {628, 444}, {628, 449}, {520, 450}};
const POINT kSelectVehicle[] = {{592, 407}, {677, 406}, {683, 425}, {592, 423}};
const POINT kCarrierSelectVehicle[] = {{505, 411}, {590, 414}, {592, 426}, {501, 423}};
const POINT kRadio[] = {{41, 467}, {283, 448}, {314, 457}, {314, 563}, {74, 598}, {55, 598}, {41, 578}};
const POINT kCarrierRadio[] = {{579, 365}, {578, 412}, {592, 414}, {592, 418}, {702, 418}, {702, 369}, {692, 365}};
const POINT kAirfield[] = {{172, 406}, {546, 406}, {613, 457}, {314, 456}, {283, 446}, {146, 456}, {63, 457}};
const POINT kCarrierAirfield[] = {{141, 412}, {465, 412}, {491, 453}, {56, 453}};
const POINT kBriefing[] = {{697, 155}, {804, 155}, {804, 193}, {697, 193},
                           {705, 210}, {819, 210}, {819, 502}, {804, 502}, {807, 455}, {705, 415}};
// Here the 4-point outline comes first and the 6-point one second, the reverse of kFlyRings.
const int32_t kBriefingRings[] = {4, 6};

CPolyRegion* RectRegion(int32_t l, int32_t t, int32_t r, int32_t b) {
    auto* region = new CPolyRegion;
    region->SetRect(RECT{l, t, r, b});
    return region;
}

// Null when there is no current room or the current one is of another class, so callers must test
// it.
CReadyRoom* CurrentReadyRoom() { return dynamic_cast<CReadyRoom*>(CurrentOnlineRoom()); }

// Calls an action of the ready room when it is the current one.
template <void (CReadyRoom::*Action)()>
void ReadyAction(int32_t, int32_t, int32_t) {
    // The room is looked up at the moment of the click, so a click that arrives after the room has
    // changed does nothing.
    if (CReadyRoom* room = CurrentReadyRoom()) (room->*Action)();
}

// For messages that are only an id, with no fields after it.
void SendBare(int16_t cls, int16_t kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
    SendHostMessage(m);
}

uint32_t CurrentCaps() { return GetPlaneCapabilities(g_User.GetPlane()); }
bool CurrentIsVehicle() { return (CurrentCaps() & kCapGroundVehicle) != 0; }

// The buffer holds format, name and terminator, which is enough because the name replaces the two
// characters of %s. With "Bob" and the 29-character text 5531 it has 33 bytes for 30 characters
// and a null. The name is an argument and not the format, so a percent sign in it is printed as it
// stands. A failed snprintf gives an empty string.
std::string WithName(UINT id, const std::string& name) {
    const std::string format = OnlineString(id);
    std::string out(format.size() + name.size() + 1, '\0');
    const int n = std::snprintf(out.data(), out.size(), format.c_str(), name.c_str());
    out.resize(n > 0 ? std::min(static_cast<size_t>(n), out.size() - 1) : 0);
    return out;
}

// (0,4): the bomb load the host keeps.
void ReadyHostBombLoad(CHostMessage message) {
    HostFieldReader r(message, "CReadyRoom::OnHostBombLoad");
    const int16_t bombs = r.Byte();
    // Nothing is stored until the reader has accepted the whole message; a negative load is logged
    // and the old one stays.
    if (!r.Done()) return;
    if (bombs < 0) {
        LogDroppedHostMessage("CReadyRoom::OnHostBombLoad");
        return;
    }
    g_User.SetBombLoad(bombs);
}
void ReadyHostCargo(CHostMessage message) {
    // The host's echo of the cargo: nothing to do.
    HostFieldReader r(message, "CReadyRoom::OnHostCargo");
    // Read only to move past the field before Done is called; neither result is used.
    r.Byte();
    r.Done();
}
void ReadyHostBriefingList(CHostMessage message) {
    // A list that arrives when another room is current is dropped, because the window that shows
    // it belongs to the ready room.
    if (auto* room = dynamic_cast<CReadyRoom*>(CurrentOnlineRoom())) room->OnHostBriefingList(message);
}

}  // namespace

void RegisterReadyRoomStrings() { platform::RegisterDefaultStrings(kReadyRoomStrings); }

std::string ReadyRoomPicture(int sizeClass, bool carrier) {
    // The digit is one less than the size class, and any class other than 1 or 2 uses '2'. Class 2
    // on a carrier gives "cvrdyrm1.dib".
    const char digit = sizeClass == 1 ? '0' : sizeClass == 2 ? '1' : '2';
    return std::string(carrier ? "cvrdyrm" : "readyrm") + digit + ".dib";
}

RECT ReadyRoomSilhouetteRect(int sizeClass, bool carrier) {
    // Land and carrier rectangles of one class have the same size and differ only in position: 148
    // x 92, 184 x 114 and 236 x 147. An unknown class gives an empty rectangle, which
    // PaintSilhouette refuses to draw in.
    switch (sizeClass) {
        case 1: return carrier ? RECT{108, 129, 256, 221} : RECT{270, 131, 418, 223};
        case 2: return carrier ? RECT{133, 159, 317, 273} : RECT{331, 160, 515, 274};
        case 3: return carrier ? RECT{169, 202, 405, 349} : RECT{425, 205, 661, 352};
        default: return RECT{0, 0, 0, 0};
    }
}

void RecolourSilhouetteEntry(uint8_t* red, uint8_t* green, uint8_t* blue) {
    const uint8_t r = *red, g = *green, b = *blue;
    // All three channels must pass a threshold, tested from bright to dark. (200, 200, 200)
    // becomes (156, 122, 78), while (255, 255, 100) fails the first two tests on blue and becomes
    // (107, 57, 32). An entry with any channel at 0, black included, is left as it is.
    if (r >= 240 && g >= 240 && b >= 240) {
        *red = 196, *green = 190, *blue = 158;
    } else if (r > 128 && g > 128 && b > 128) {
        *red = 156, *green = 122, *blue = 78;
    } else if (r > 0 && g > 0 && b > 0) {
        *red = 107, *green = 57, *blue = 32;
    }
}

// *report is set to false before any return, so the caller can read it even when the text is
// empty. Codes without a case, such as 5 or 12, give empty text.
std::string FlightResultText(int32_t outcome, bool vehicle, bool landed, bool crewStation, bool* report) {
    *report = false;
    UINT id = 0;
    switch (outcome) {
        case 1: id = 5446; break;
        case 2: id = 5447; break;
        case 3: id = 5448; break;
        case 4: id = 5453; break;
        case 6: id = 5450; break;
        case 7: case 14:
            // A vehicle gets no text for these two codes. For aircraft, a player at a crew station
            // counts as landed even if the landed flag is not set.
            if (vehicle) return {};
            id = landed || crewStation ? 5451 : 5452;
            break;
        case 11: id = 5454; break;
        case 13: id = 5449; break;
        case 15: id = 5540; *report = true; break;
        case 16: id = 6133; *report = true; break;
        default: return {};
    }
    return OnlineString(id);
}

void ShowFlightResult() {
    const int32_t outcome = g_flightOutcome;
    if (outcome == -1) return;
    bool report = false;
    const std::string text = FlightResultText(outcome, CurrentIsVehicle(), g_ownLanded != 0, g_PlayerStation != 0, &report);
    // Cleared before the text is tested, so an outcome without text is used up too. Enter calls
    // this each time, also from EnterAgain, and would otherwise print the same result again.
    g_flightOutcome = -1;
    if (text.empty()) return;
    if (report) g_ErrorReporter.ReportErrorMessage(text);
    AddRoomText(text + "\r\n");
}

void SendBombLoad() {
    if (g_User.GetMaxBombLoad() <= 0 || g_User.GetPlane() == kTransportType) return;
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(0, 4)).PutByte(g_User.GetBombLoad());
    SendHostMessage(m);
}

void SendCargo() {
    const int type = g_User.GetPlane();
    // For other types the function leaves here and g_CargoType keeps its value.
    if (type != kTransportType && type != kTruckType) return;
    if (g_CargoType != 0 && g_CargoType != kParatroopers) {
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(0, 5)).PutByte(g_CargoType);
        SendHostMessage(m);
    }
    // Reached also when nothing was sent, so a cargo choice goes to the host at most once. A truck
    // with cargo 1 sends (0,5) on the first call and nothing on the next.
    g_CargoType = 0;
}

void SendPlaneAndBombs() {
    CHostMessage plane;
    // Types count from 0 here but from 1 in the message: the transport, type 21, is sent as 22.
    // OnPlaneConfirmation takes the 1 off again.
    plane.Begin(0).PutMessageId(CHostMsgId(0, 3)).PutNumber(1, static_cast<uint32_t>(g_User.GetPlane() + 1));
    SendHostMessage(plane);
    SendBombLoad();
}

// ---------------------------------------------------------------- the room

CReadyRoom::CReadyRoom() {
    RegisterReadyRoomStrings();
    RegisterPlaneSetupStrings();
    // The hook below and other lookups through FindRoom depend on this exact name.
    RegisterRoom("readyroom", this);
    // The crew dialog's Fly is the ready room's: the pilot takes his crew off from here.
    CCrewDlg::SetFlyHook([] {
        // Found by name when Fly is pressed, so the hook keeps no pointer to this object.
        if (auto* ready = dynamic_cast<CReadyRoom*>(CBaseRoom::FindRoom("readyroom"))) ready->OnFly();
    });
    m_strTitle = "Ready Room";
    m_nHelpContext = 136;
    m_bStretchPicture = 1;
    // A starting value; AcceptRoomNumber puts the real number in.
    m_nRoomNumber = 1000;
    // OnHostMessage has no branch of its own for (0,4) and (0,5) and passes them on to CRoom.
    RegisterHandler(CHostMsgId(0, 4), ReadyHostBombLoad);
    RegisterHandler(CHostMsgId(0, 5), ReadyHostCargo);
    RegisterHandler(CHostMsgId(4, 0), ReadyHostBriefingList);
    // Each row ties a refusal from the host to its text: (26,15), for example, shows 5436. A new
    // row also needs its text in kReadyRoomStrings.
    const struct {
        int16_t cls, kind;
        UINT id;
    } errors[] = {{23, 1, 5437}, {23, 3, 5438}, {26, 13, 5442}, {26, 14, 5445},
                  {23, 15, 5443}, {26, 15, 5436}, {23, 6, 5435}, {26, 27, 5540}};
    for (const auto& e : errors) RegisterErrorMessage(CHostMsgId(e.cls, e.kind), e.id, kErrorBox, 0);
}

CReadyRoom::~CReadyRoom() {
    // The windows go before the members that own the dialog objects are released. The briefing
    // list can still have a window here, since Leave only hides it.
    if (m_pWaitingDlg && m_pWaitingDlg->IsWindow()) m_pWaitingDlg->DestroyWindow();
    if (m_pBriefingListDlg && m_pBriefingListDlg->IsWindow()) m_pBriefingListDlg->DestroyWindow();
    DestroyScenarioDialog(g_pSelectRoleDlg);
    DestroyScenarioDialog(g_pPrepareMissionDlg);
}

// A refused number changes nothing. For an accepted one the last three digits are the field, so
// 2007 gives field 7; the country is not taken from the number, as Enter asks g_User for it.
bool CReadyRoom::AcceptRoomNumber(int number) {
    if (!IsReadyRoomNumber(number)) return false;
    m_nRoomNumber = number;
    m_nAirfield = number % 1000;
    return true;
}

// Outside a scenario every spot is offered, the airfield one only if the map room exists. In
// scenario state 2, step 1 leaves just the door to HQ; step 4 gives flying, plane choice, radio
// and airfield but no HQ; other steps give HQ, radio and airfield. Enter must have settled
// m_bCarrier and the step before this call.
void CReadyRoom::AddHotSpots() {
    const bool scenario = g_scenarioState == 2;
    const int step = g_scenarioStep;
    const bool carrier = m_bCarrier != 0;
    if (!(scenario && step == 4))
        AddCallbackHotSpotById(carrier ? RectRegion(355, 24, 420, 42) : RectRegion(367, 34, 447, 60),
                               ReadyAction<&CReadyRoom::OnReturnToHQ>, 5314);
    if (!scenario)
        AddCallbackHotSpotById(carrier ? RectRegion(467, 211, 643, 350) : RectRegion(178, 205, 372, 358),
                               [](int32_t, int32_t, int32_t) { RequestRoster(); }, 5305);
    const bool asFly = !scenario || step == 4;
    if (asFly) {
        if (carrier) {
            AddCallbackHotSpotById(NewPolyRegion(kCarrierFly), ReadyAction<&CReadyRoom::OnFly>, 5318);
            // The carrier's Fly needs a second spot for its separate rectangle; on land both
            // outlines fit in one ring region.
            AddCallbackHotSpotById(RectRegion(0, 132, 111, 158), ReadyAction<&CReadyRoom::OnFly>, 5318);
        } else {
            AddCallbackHotSpotById(NewRingRegion(kFlyRing, kFlyRings), ReadyAction<&CReadyRoom::OnFly>, 5318);
        }
        AddCallbackHotSpotById(carrier ? NewPolyRegion(kCarrierSelectPlane) : NewPolyRegion(kSelectPlane),
                               ReadyAction<&CReadyRoom::OnSelectPlane>, 5315);
        AddCallbackHotSpotById(carrier ? NewPolyRegion(kCarrierSelectVehicle) : NewPolyRegion(kSelectVehicle),
                               ReadyAction<&CReadyRoom::OnSelectVehicle>, 5316);
        AddCallbackHotSpotById(carrier ? RectRegion(163, 196, 410, 356) : RectRegion(418, 199, 665, 356),
                               ReadyAction<&CReadyRoom::OnChangePlane>, 5317);
    }
    if (!(scenario && step == 1)) {
        AddCallbackHotSpotById(carrier ? NewPolyRegion(kCarrierRadio) : NewPolyRegion(kRadio),
                               ReadyAction<&CReadyRoom::OnRadioRoom>, 5434);
        // A room the program does not have would leave the ready room without a way on.
        if (CBaseRoom::FindRoom("sitmap"))
            AddCallbackHotSpotById(carrier ? NewPolyRegion(kCarrierAirfield) : NewPolyRegion(kAirfield),
                                   ReadyAction<&CReadyRoom::OnChooseAirfield>, 5306);
    }
    if (!scenario)
        AddCallbackHotSpotById(carrier ? RectRegion(708, 138, 819, 524) : NewRingRegion(kBriefing, kBriefingRings),
                               ReadyAction<&CReadyRoom::OnGoToBriefing>, 5439);
}

void CReadyRoom::Enter() {
    // The type tables behind the tiles, the silhouettes and the loads.
    if (!PlaneCatalogueLoaded()) {
        std::string error;
        if (LoadBuiltInPlaneCatalogue(&error) != 0) g_ErrorReporter.WriteLog("Ready room: " + error + "\r\n");
    }
    m_nMusicState = 0;
    const int sizeClass = g_User.GetScreenResolution();
    // Bit 0 of the field's flags marks a carrier. It is settled first because the picture, the hot
    // spots and the silhouette rectangle all depend on it.
    m_bCarrier = (ODT_GetAirfieldFlags(GetAirfieldNumber(g_User.GetCountry(), m_nAirfield)) & 1) != 0 ? 1 : 0;
    m_strPicture = ReadyRoomPicture(sizeClass, m_bCarrier != 0);
    if (g_scenarioState == 2) {
        g_User.ClearTakeoffOverride();
        // Step 2 becomes 4 before AddHotSpots runs, which is what makes the Fly and plane spots
        // appear. Step 1 asks for (16,3), and OnHostMessage opens the role dialog when a message
        // with that id comes in.
        if (g_scenarioStep == 2) g_scenarioStep = 4;
        else if (g_scenarioStep == 1) SendBare(16, 3);
    }
    AddHotSpots();
    CRoom::Enter();
    g_PlaneListForPlanes = CurrentIsVehicle() ? 0 : 1;
    g_User.SetPlane(g_User.GetPlane());
    // Tests for state 0, while the hot spots test for 2: a state that is neither gets the full set
    // of spots but sends no set-up and shows no guide. After a cancelled plane choice nothing is
    // sent either.
    if (g_System.IsConnected() && g_scenarioState == 0 && !g_PlaneSelectCancelled) {
        SendPlaneAndBombs();
        g_User.SetTorpedo(g_User.GetTorpedo());
        SendCargo();
    }
    // PaintSilhouette needs this rectangle, the loaded silhouette and the colours saved by
    // OnScreenLoaded; it returns without drawing if one is lacking.
    m_rcSilhouette = ReadyRoomSilhouetteRect(sizeClass, m_bCarrier != 0);
    ReloadSilhouette();
    PaintSilhouette();
    ShowFlightResult();
    if (g_scenarioState == 0) g_GuideDlg.ShowGuide(5016, 5017);
    if (m_pWaitingDlg && m_pWaitingDlg->IsWindow()) m_pWaitingDlg->Hide();
}

void CReadyRoom::Leave() {
    m_nMusicState = 0;
    // Enter loads it again, so the picture is not kept while the player is elsewhere.
    m_pSilhouette.reset();
    if (m_pWaitingDlg && m_pWaitingDlg->IsWindow()) m_pWaitingDlg->DestroyWindow();
    m_pWaitingDlg.reset();
    // The list belongs to this room's screen: it does not float over the next room.
    if (m_pBriefingListDlg && m_pBriefingListDlg->IsWindow()) m_pBriefingListDlg->ShowWindow(SW_HIDE);
    DestroyScenarioDialog(g_pSelectRoleDlg);
    DestroyScenarioDialog(g_pPrepareMissionDlg);
    CRoom::Leave();
}

void CReadyRoom::EnterAgain() {
    const int number = m_nRoomNumber;
    // The number is -1 only while Enter runs. Enter works from m_nAirfield, which is untouched, so
    // the same field comes up. Leave is not called, so callers free the hot spots first or
    // AddHotSpots would add a second set.
    m_nRoomNumber = -1;
    Enter();
    m_nRoomNumber = number;
}

std::unique_ptr<CDlgDib> CReadyRoom::LoadPlaneSilhouette() const {
    const std::string name = SilhouetteName(g_User.GetPlane());
    if (name.empty()) return nullptr;
    auto picture = std::make_unique<CDlgDib>();
    // A picture without a colour table is refused too, as both the recolouring and the painting
    // work through palette indexes.
    if (!picture->Load(name) || picture->GetWidth() <= 0 || picture->GetNumColors() <= 0) return nullptr;
    // The colour table is recoloured in place: blue, green, red, reserved.
    auto* table = const_cast<uint8_t*>(picture->GetColorTable());
    // Entries are 4 bytes with blue first, so red is at offset 2. The picture was loaded just
    // above and is held by nobody else, so changing its table affects only this silhouette.
    for (int i = 0; i < picture->GetNumColors(); ++i) RecolourSilhouetteEntry(&table[4 * i + 2], &table[4 * i + 1], &table[4 * i]);
    return picture;
}

void CReadyRoom::ReloadSilhouette() {
    m_pSilhouette = LoadPlaneSilhouette();
}

void CReadyRoom::PaintSilhouette() {
    CDIBView* view = GetFrontEndView();
    CDIB* target = view ? view->GetOffscreenDib() : nullptr;
    const RECT& r = m_rcSilhouette;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (!target || !m_bRoomColours || !m_pSilhouette || w <= 0 || h <= 0) return;
    // Each colour of the silhouette drawn with the nearest colour of the room's palette.
    uint8_t nearest[256];
    // Capped to the size of nearest; pixels with a higher index are skipped when drawing.
    const int colours = std::min(256, m_pSilhouette->GetNumColors());
    const uint8_t* table = m_pSilhouette->GetColorTable();
    for (int i = 0; i < colours; ++i) {
        // The start value is above any possible distance, 3 x 255 x 255 = 195075. Because the test
        // is a strict less-than, the lowest index wins a tie.
        int best = 0, bestDistance = 1 << 30;
        for (int p = 0; p < 256; ++p) {
            const gfx::PaletteEntry& e = m_RoomColours[static_cast<size_t>(p)];
            const int dr = e.red - table[4 * i + 2], dg = e.green - table[4 * i + 1], db = e.blue - table[4 * i];
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) bestDistance = d, best = p;
        }
        nearest[i] = static_cast<uint8_t>(best);
    }
    const int sw = m_pSilhouette->GetWidth(), sh = m_pSilhouette->GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Scales by picking one source pixel for each target pixel. With a source 296 wide and
            // a target 148 wide, x = 10 reads column 20. As x stays below w, the column stays
            // below sw.
            const int index = m_pSilhouette->GetPixel(x * sw / w, y * sh / h);
            // An index outside the colour table leaves the room picture showing at that spot.
            if (index >= 0 && index < colours) target->SetPixel(r.left + x, r.top + y, nearest[index]);
        }
    // The right and bottom given here are the last column and row drawn, one less than the RECT's
    // own edges.
    view->AddDirtyRect(RECT{r.left, r.top, r.right - 1, r.bottom - 1});
    view->PaintDirty();
    view->ClearDirtyRects();
}

void CReadyRoom::OnScreenLoaded() {
    if (!m_pPalette) return;
    const auto nearestTo = [&](int red, int green, int blue) {
        int best = 0, bestDistance = 1 << 30;
        for (int p = 0; p < 256; ++p) {
            const gfx::PaletteEntry& e = m_pPalette->Colour(p);
            const int d = (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) +
                          (e.blue - blue) * (e.blue - blue);
            if (d < bestDistance) bestDistance = d, best = p;
        }
        return best;
    };
    // Both entries are looked up before either is changed, so the first replacement cannot affect
    // the second search. If both searches find the same entry, the second colour set is the one
    // that stays.
    const int white = nearestTo(254, 254, 254), cream = nearestTo(255, 255, 239);
    m_pPalette->SetEntry(white, RGBTRIPLE{206, 189, 173});
    m_pPalette->SetEntry(cream, RGBTRIPLE{160, 176, 176});
    m_pPalette->Realize(1, 1);
    // The picture is matched to the palette again because two of its entries have just changed.
    if (m_pPicture) m_pPicture->MapToPalette(m_pPalette);
    // Copied after the two replacements, so PaintSilhouette compares with the colours the room
    // really uses.
    for (int p = 0; p < 256; ++p) m_RoomColours[static_cast<size_t>(p)] = m_pPalette->Colour(p);
    m_bRoomColours = true;
}

void CReadyRoom::OnDraw() {
    CRoom::OnDraw();
    const bool picture = !g_pOnlineScreen || g_pOnlineScreen->IsPictureMode();
    // Drawn after the base class so that the room picture does not cover it. Without an online
    // screen, picture mode is assumed.
    if (picture) PaintSilhouette();
}

void CReadyRoom::BuildPopupMenu(CWnd* wnd, CArenaMenu* menu) {
    if (menu) {
        auto* list = dynamic_cast<CPlayerList*>(wnd);
        // No window means the menu is for the room itself; a player list gives the commands for
        // the player under the pointer.
        if (!wnd) {
            menu->AppendStringId((CurrentCaps() & kCapMannedStations) ? MF_STRING : MF_GRAYED, kCmdCrewSelf, 32805);
            menu->AppendStringId(MF_STRING, kCmdChangeFuelBombLoad, 5441);
        } else if (list && list->ContextItem()) {
            const CPlayerItem* item = list->ContextItem();
            // On the player's own entry both crew commands are greyed.
            const bool other = item->GetId() != static_cast<int16_t>(g_User.GetPlayerNumber());
            const bool crewed = (CurrentCaps() & kCapMannedStations) != 0;
            menu->AppendStringId(other ? MF_STRING : MF_GRAYED, kCmdJoinCrew, 32806);
            // Inviting also needs manned stations in the player's own type; joining does not,
            // since the stations are in the other player's.
            menu->AppendStringId(other && crewed ? MF_STRING : MF_GRAYED, kCmdInviteToCrew, 32807);
        }
    }
    CRoom::BuildPopupMenu(wnd, menu);
}

// Only these two commands are handled here; Join Crew and Invite to Crew go on to CRoom.
bool CReadyRoom::OnCmdMsg(UINT id) {
    if (id == kCmdChangeFuelBombLoad) {
        OnPlaneSetup();
        return true;
    }
    if (id == kCmdCrewSelf) {
        OnCrewSelf();
        return true;
    }
    return CRoom::OnCmdMsg(id);
}

// ---------------------------------------------------------------- hot-spot actions

void CReadyRoom::OnReturnToHQ() {
    if (g_scenarioState == 2) {
        // Anything but OK leaves the scenario step and the room unchanged.
        if (RoomMessageBox(OnlineString(6150), MB_OKCANCEL) != IDOK) return;
        g_scenarioStep = 5;
    }
    if (CRoom* room = CurrentOnlineRoom()) room->GoToRoom("hq");
}

void CReadyRoom::OnFly() {
    if (CRoom* room = CurrentOnlineRoom()) {
        // A crew dialog that exists but is hidden does not stop the player from flying.
        ICrewDialog* crew = room->GetCrewDialog();
        // In a crew only the pilot takes off.
        if (crew && crew->IsShown() && !crew->IsPilot()) return;
    }
    SendBare(3, 5);
}

void CReadyRoom::OnSelectPlane() {
    g_PlaneListForPlanes = 1;
    RequestPlaneList();
}

void CReadyRoom::OnSelectVehicle() {
    g_PlaneListForPlanes = 0;
    RequestPlaneList();
}

void CReadyRoom::OnChangePlane() {
    // Asks for the same kind of list as the current type: vehicles for a vehicle, planes
    // otherwise.
    g_PlaneListForPlanes = CurrentIsVehicle() ? 0 : 1;
    RequestPlaneList();
}

void CReadyRoom::OnRadioRoom() {
    // Goes through the chat command, so the move is handled as if the player had typed it.
    if (CRoom* room = CurrentOnlineRoom()) room->ParseChatLine("/tune 1");
}

void CReadyRoom::OnChooseAirfield() {
    auto* map = dynamic_cast<CRoom*>(CBaseRoom::FindRoom("sitmap"));
    CRoom* current = CurrentOnlineRoom();
    if (!map || !current) return;
    // The crew dialog is handed to the map room so that it lasts through the move. Both rooms were
    // checked first, so it is not taken with nowhere to put it.
    if (map != current) map->SetCrewDialog(current->TakeCrewDialog());
    current->GoToRoom("sitmap");
}

// The list comes back under the same id, (4,0), and ends in OnHostBriefingList.
void CReadyRoom::OnGoToBriefing() { SendBare(4, 0); }

void CReadyRoom::RequestPlaneList() {
    SendBare(2, 25);
    // Marks the old mask as stale, so OnPlaneChoice uses a mask only if a new (2,25) came in
    // before the (2,2).
    m_bTypeMaskReceived = 0;
    SendBare(2, 2);
    g_PlaneListRequested = 1;
}

bool CReadyRoom::OnPlaneSetup() {
    CPlaneSetupDlg dlg(g_System.GetView());
    // Cancel sends nothing. In OnPlaneChoice the false result brings the tiles back; from the menu
    // it is ignored.
    if (dlg.DoModal() != IDOK) return false;
    SendBombLoad();
    SendCargo();
    return true;
}

void CReadyRoom::ShowWaitingDialog() {
    if (!m_pWaitingDlg) {
        m_pWaitingDlg = std::make_unique<CStatusMessageDlg>(g_System.GetView());
        m_pWaitingDlg->SetTextId(6035);
    }
    m_pWaitingDlg->Show(g_System.GetView(), "Online Multiplayer", OnlineString(6035));
}

void CReadyRoom::OnHostBriefingList(CHostMessage& message) {
    if (!m_pBriefingListDlg) {
        m_pBriefingListDlg = std::make_unique<CBriefingListDlg>();
        // Capturing this is sound because the room owns the dialog.
        m_pBriefingListDlg->m_onJoinRequested = [this] { ShowWaitingDialog(); };
    }
    // The window can be gone while the object remains, so it is made again when needed, and before
    // Fill puts the list in it.
    if (!m_pBriefingListDlg->IsWindow()) m_pBriefingListDlg->Create(nullptr);
    m_pBriefingListDlg->ShowWindow(SW_SHOW);
    m_pBriefingListDlg->Fill(message);
}

void CReadyRoom::HideWaitingDialog() {
    if (m_pWaitingDlg && m_pWaitingDlg->IsWindow()) m_pWaitingDlg->Hide();
}

// ---------------------------------------------------------------- host messages

void CReadyRoom::OnHostMessage(CHostMessage message) {
    // The class and the kind take one byte each, so anything shorter has no complete id.
    if (message.GetTextLength() < 2) {
        LogDroppedHostMessage("CReadyRoom::OnHostMessage");
        return;
    }
    message.SetPosition(0);
    const bool committed = g_scenarioState == 2;
    if (committed) {
        // The scenario's dialogs read a copy; any other message goes on unread.
        CHostMessage copy = message;
        if (copy.IsMessage(CHostMsgId(16, 3))) {
            ShowScenarioDialog(g_pSelectRoleDlg, copy);
            return;
        }
        if (copy.IsMessage(CHostMsgId(16, 5))) {
            // The room is rebuilt for the new step before the dialog opens over it. The hot spots
            // are freed first because EnterAgain adds them anew.
            HideHotSpotTips();
            FreeHotSpots();
            FadeOut();
            EnterAgain();
            ShowScenarioDialog(g_pPrepareMissionDlg, copy);
            return;
        }
        // While the role dialog exists it takes the briefing list, and the separate list window is
        // not opened.
        if (g_pSelectRoleDlg && copy.IsMessage(CHostMsgId(4, 0))) {
            g_pSelectRoleDlg->OnBriefingList(copy);
            return;
        }
    }
    message.SetPosition(0);
    // The class is sent with 38 added, so a first byte of 43 means class 5.
    const int16_t cls = static_cast<int16_t>(message.PeekByte() - 38);
    if (cls == 5) {
        // Dropped while the plane tiles are up.
        if (g_pPlaneSelectDlg) return;
        CRoom::OnHostMessage(message);
        return;
    }
    if (message.IsMessage(CHostMsgId(4, 8)) || message.IsMessage(CHostMsgId(4, 7))) {
        // The byte at position 1 is the kind: 7 is an acceptance and 8 a refusal.
        message.SetPosition(1);
        int16_t kind = 0;
        message.GetByte(kind);
        OnBriefingAnswer(message, kind == 7);
        return;
    }
    if (cls == 4) {
        message.SetPosition(0);
        CRoom::OnHostMessage(message);
        return;
    }
    if (message.IsMessage(CHostMsgId(2, 25))) {
        HostFieldReader r(message, "CReadyRoom::OnHostMessage (2,25)");
        const int32_t high = r.Num5();
        const int32_t low = r.Num5();
        // Checked before anything is touched, so a malformed message leaves the crew dialog and
        // the old mask alone.
        if (!r.Done()) return;
        if (ICrewDialog* crew = GetCrewDialog()) crew->Hide();
        // The high word comes first. The truck, type 34, falls in it, and the transport, type 21,
        // in the low one.
        m_TypeMask[0] = static_cast<uint32_t>(high);
        m_TypeMask[1] = static_cast<uint32_t>(low);
        m_bTypeMaskReceived = 1;
        return;
    }
    if (message.IsMessage(CHostMsgId(2, 2))) {
        // The tiles run in a modal loop that still lets messages in; a second list would start
        // another loop inside the first.
        if (g_pPlaneSelectDlg) return;
        OnPlaneChoice(message);
        return;
    }
    if (message.IsMessage(CHostMsgId(0, 3))) {
        OnPlaneConfirmation(message);
        return;
    }
    if (message.IsMessage(CHostMsgId(2, 32))) {
        HostFieldReader r(message, "CReadyRoom::OnHostMessage (2,32)");
        const int16_t v = r.Byte();
        if (!r.Done()) return;
        if (v == 0) {
            // The value -1 records that an earlier 1 switched the music, so a 0 then sets state
            // 12; otherwise the room's crowd music is brought up to date. Unlike the branches
            // above, a well-formed (2,32) then goes on to CRoom as well.
            if (m_nMusicState == -1) {
                m_nMusicState = 0;
                GetSound().SetMusicState(12);
            } else {
                m_nMusicState = 0;
                UpdateRoomCrowdMusic();
            }
        } else if (v == 1) {
            m_nMusicState = -1;
            GetSound().SetMusicState(11);
        }
    }
    message.SetPosition(0);
    CRoom::OnHostMessage(message);
}

void CReadyRoom::OnBriefingAnswer(CHostMessage& message, bool accepted) {
    HostFieldReader r(message, accepted ? "CReadyRoom::OnHostMessage (4,7)" : "CReadyRoom::OnHostMessage (4,8)");
    // Not used, but it must be read to reach the name behind it.
    r.Num2();
    const std::string name = r.ShortString();
    if (!r.Done()) return;
    // Hidden first, so the waiting text is not left behind the message box while that waits for
    // the player.
    HideWaitingDialog();
    RoomMessageBox(WithName(accepted ? 5530 : 5531, name), 0);
}

void CReadyRoom::OnPlaneChoice(CHostMessage& message) {
    HostFieldReader r(message, "CReadyRoom::OnHostMessage (2,2)");
    r.Byte();
    r.Num2();
    const int32_t availHigh = r.Num5();
    const int32_t availLow = r.Num5();
    if (!r.Done()) return;
    // Mode 10 stands for a list nobody asked for here; a requested one uses 0 for planes and 3 for
    // vehicles. The request flag is cleared so that it counts for one list only.
    int16_t mode = 10;
    if (g_PlaneListRequested) {
        mode = g_PlaneListForPlanes ? 0 : 3;
        g_PlaneListRequested = 0;
    }
    // One round shows the tiles, enters the room again and opens Plane Setup. Cancel in Plane
    // Setup starts another round with the same availability; OK there, Cancel on the tiles or
    // missing cockpit art ends the loop.
    for (bool done = false; !done;) {
        // The crew dialog is dropped before a new type is chosen, even if the choice is then
        // cancelled.
        if (GetCrewDialog()) SetCrewDialog(nullptr);
        HideHotSpotTips();
        FreeHotSpots();
        FadeOut();
        CWnd* owner = g_System.GetView();
        std::unique_ptr<CPlaneSelectDlg> dlg =
            m_bTypeMaskReceived
                ? std::make_unique<CPlaneSelectDlg>(mode, m_TypeMask[0], m_TypeMask[1], static_cast<uint32_t>(availHigh),
                                                    static_cast<uint32_t>(availLow), owner)
                : std::make_unique<CPlaneSelectDlg>(mode, static_cast<uint32_t>(availHigh),
                                                    static_cast<uint32_t>(availLow), owner);
        g_pPlaneSelectDlg = dlg.get();
        const bool cancelled = dlg->DoModal() != IDOK;
        if (cancelled) {
            // Must be set before EnterAgain, whose call to Enter reads it.
            g_PlaneSelectCancelled = 1;
            done = true;
        }
        // The tiles are gone and the pointer is null before the room is built again, so
        // OnHostMessage accepts (2,2) and class 5 from here on.
        dlg.reset();
        g_pPlaneSelectDlg = nullptr;
        EnterAgain();
        g_PlaneSelectCancelled = 0;
        if (cancelled) break;
        // A type whose cockpit art fails the check sends the player to HQ instead of Plane Setup.
        if (!CheckCockpitArt(g_User.GetPlane(), 1)) {
            if (CRoom* room = CurrentOnlineRoom()) room->GoToRoom("hq");
            break;
        }
        done = OnPlaneSetup();
    }
}

void CReadyRoom::OnPlaneConfirmation(CHostMessage& message) {
    HostFieldReader r(message, "CReadyRoom::OnHostMessage (0,3)");
    const int32_t number = r.Num2();
    if (!r.Done()) return;
    // A number of 0 becomes -1 and is refused by the range test below.
    const int32_t type = number - 1;
    // A number outside the type tables keeps the current type.
    if (type < 0 || type >= kPlaneTypes) {
        LogDroppedHostMessage("CReadyRoom::OnHostMessage (0,3) type");
        return;
    }
    if (type != kTransportType) SendBombLoad();
    g_User.SetTorpedo(g_User.GetTorpedo());
    // With the type unchanged there is no silhouette to reload, but the bomb load and torpedo
    // steps above have already run.
    if (type == g_User.GetPlane()) return;
    g_User.SetPlane(static_cast<int16_t>(type));
    ReloadSilhouette();
    PaintSilhouette();
}
