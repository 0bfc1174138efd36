/*
 * Runs the dialog that sets a plane's fuel, bombs, torpedo and cargo before a flight and can
 * broadcast a request for crew. OnInitDialog loads the user's current values and disables the
 * controls the type cannot use; the click handlers keep the member fields in step with the
 * buttons; OnOK reads the typed numbers, stores the results in g_User and g_CargoType and sends
 * the request. The number, caption and request text rules are free functions without a window.
 * InstallPlaneTypeFacts separately gives CUser its look-up into the aircraft catalogue.
 */
#include "online/plane_setup.h"

#include <algorithm>
#include <cstdio>

#include "aircraft/aircraft_types.h"
#include "core/message_format.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/plane_select.h"
#include "net/host_message.h"
#include "online/online_room.h"
#include "online/ready_room.h"
#include "platform/base/string_table.h"
#include "screen/flight_strings.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

using P = CPlaneSetupDlg;

// A radio group runs from a control with Style::Group to the next one that has it, so the order of
// rows matters: country and room form one group, the four cargo kinds the next.
const DialogResource kPlaneSetupDialog{161, "Plane Setup", {
    {Control::Static, IDC_STATIC, "Fuel", 0, 0, 0, 10, 12, 30, 10},
    {Control::Edit, P::kFuel, "", Style::Number, 0, 0, 44, 10, 30, 12},
    {Control::Static, IDC_STATIC, "%", 0, 0, 0, 78, 12, 10, 10},
    {Control::Static, IDC_STATIC, "Bombs", 0, 0, 0, 10, 30, 30, 10},
    {Control::Edit, P::kBombs, "", Style::Number, 0, 0, 44, 28, 30, 12},
    {Control::CheckBox, P::kTorpedo, "Torpedo", 0, 0, 0, 92, 29, 60, 10},
    {Control::CheckBox, P::kCrew, "&Broadcast a Request for Crew", 0, 0, 0, 10, 50, 150, 10},
    {Control::RadioButton, P::kToCountry, "To Everyone in your &Country", Style::Group, 0, 0, 20, 63, 150, 10},
    {Control::RadioButton, P::kToRoom, "To Everyone in the &Ready Room", 0, 0, 0, 20, 75, 150, 10},
    {Control::Static, P::kCargoLabel, "Cargo Type:", 0, 0, 0, 10, 94, 60, 10},
    {Control::RadioButton, P::kParatroopers, "&Paratroopers", Style::Group, 0, 0, 20, 107, 70, 10},
    {Control::RadioButton, P::kAmmo, "&Ammo", 0, 0, 0, 100, 107, 60, 10},
    {Control::RadioButton, P::kFuelCargo, "&Fuel", 0, 0, 0, 20, 119, 70, 10},
    {Control::RadioButton, P::kSupplies, "&Supplies", 0, 0, 0, 100, 119, 60, 10},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 10, 140, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 66, 140, 50, 14},
    {Control::Button, P::kHelp, "&Help", 0, 0, 0, 122, 140, 50, 14},
}, 0, 182, 162};

const platform::StringResource kPlaneSetupStrings[] = {
    {5481, "Bomber Set-up"},
    {5482, "Vehicle Set-up"},
    {5483, "Cargo Plane Set-up"},
    {5484, "Plane Set-up"},
    {6100, "is crewing a %1 at field %2."},
    {6101, "%1 is crewing a %2 at this field."},
    {6132, "The maximum bomb load for this aircraft is %d."},
};

std::string SetupString(UINT id) { return LoadString(static_cast<uint32_t>(id)); }

// Fills the first %1 and then the first %2; a pattern without one of them stays unchanged there.
std::string ReplaceArgs(std::string text, const std::string& one, const std::string& two) {
    if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, one);
    if (const size_t at = text.find("%2"); at != std::string::npos) text.replace(at, 2, two);
    return text;
}

bool HasTorpedo(int type) {
    const PlaneData* d = GetPlaneData(type);
    return d && (d->handling & kHandlingTorpedo) != 0;
}

}  // namespace

void RegisterPlaneSetupStrings() { platform::RegisterDefaultStrings(kPlaneSetupStrings); }

void InstallPlaneTypeFacts() {
    CUser::PlaneLink link;
    // The range is tested before the catalogue is asked, and on false *facts is left untouched.
    link.typeFacts = [](int type, CUser::PlaneTypeFacts* facts) {
        const PlaneData* d = type >= 0 && type < kPlaneTypes ? GetPlaneData(type) : nullptr;
        if (!d) return false;
        facts->bombCapacity = d->defaultStores;
        facts->capabilities = GetPlaneCapabilities(type);
        facts->handling = d->handling;
        return true;
    };
    CUser::SetPlaneLink(link);
}

// Reading stops at the first character that is not part of the number: "75%" gives 75, while "abc"
// and an empty text give 0.
int32_t ReadSetupNumber(const std::string& text) {
    int value = 0;
    if (std::sscanf(text.c_str(), "%d", &value) != 1) return 0;
    return value;
}

int32_t SetupFuel(const std::string& text) { return std::clamp(ReadSetupNumber(text), 0, 100); }

// The excess is judged before the clamp: with capacity 8, "12" sets *over and returns 8, and "-3"
// returns 0. The std::max keeps the upper bound at 0 or more, since std::clamp needs its bounds in
// order.
int32_t SetupBombs(const std::string& text, int32_t capacity, bool* over) {
    const int32_t bombs = ReadSetupNumber(text);
    *over = bombs > capacity;
    return std::clamp(bombs, 0, std::max(capacity, 0));
}

// The first match wins, so a type with both cargo and crew stations is captioned as a cargo plane.
std::string SetupCaption(uint32_t caps) {
    if (caps & kCapGroundVehicle) return SetupString(5482);
    if (caps & kCapCargo) return SetupString(5483);
    if (caps & kCapCrewStations) return SetupString(5481);
    return SetupString(5484);
}

std::string CrewRequestText(int announcement, const std::string& shortName, int16_t country, const std::string& field,
                            const std::string& handle) {
    if (announcement == 1) {
        char where[40];
        // Country 1 becomes A: country 2 with field "North" gives "B:North". A long name is cut to
        // fit the 40 bytes.
        std::snprintf(where, sizeof where, "%c:%s", 'A' + country - 1, field.c_str());
        return ReplaceArgs(SetupString(6100), shortName, where);
    }
    if (announcement == 2) return ReplaceArgs(SetupString(6101), handle, shortName);
    return {};
}

CPlaneSetupDlg::CPlaneSetupDlg(CWnd* parent) : CDialog(kPlaneSetupDialog, parent) {
    // Registered here so that the caption and messages can be loaded by the time the dialog opens.
    RegisterPlaneSetupStrings();
    BindCommand(kCrew, BN_CLICKED, &CPlaneSetupDlg::OnCrewClicked);
    BindCommand(kTorpedo, BN_CLICKED, &CPlaneSetupDlg::OnTorpedoClicked);
    BindCommand(kToCountry, [this] { m_nAnnounce = 1; });
    BindCommand(kToRoom, [this] { m_nAnnounce = 2; });
    // Paratroopers are stored as the control's own id, 1242, unlike the small numbers of the other
    // cargoes.
    BindCommand(kParatroopers, [this] { m_nCargo = kParatroopers; });
    BindCommand(kAmmo, [this] { m_nCargo = 2; });
    BindCommand(kFuelCargo, [this] { m_nCargo = 1; });
    BindCommand(kSupplies, [this] { m_nCargo = 3; });
    BindCommand(kHelp, [this] { WinHelp(kHelpContext); });
}

bool CPlaneSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const int type = g_User.GetPlane();
    const uint32_t caps = GetPlaneCapabilities(type);
    m_nFuel = g_User.GetFuel();
    SetDlgItemInt(kFuel, m_nFuel);
    m_nBombLoad = g_User.GetBombLoad();
    m_nCapacity = g_User.GetMaxBombLoad();
    m_bTorpedo = g_User.GetTorpedo() ? 1 : 0;
    // A torpedo counts as the whole load, so the number is at most 1 and cannot be edited.
    if (m_bTorpedo) {
        m_nBombLoad = std::min(m_nBombLoad, 1);
        EnableDlgItem(kBombs, false);
    }
    SetDlgItemInt(kBombs, m_nBombLoad);
    CheckDlgButton(kTorpedo, m_bTorpedo);
    if (m_nCapacity == 0) {
        EnableDlgItem(kBombs, false);
        EnableDlgItem(kTorpedo, false);
    }
    if (!HasTorpedo(type)) EnableDlgItem(kTorpedo, false);
    SetWindowText(SetupCaption(caps));
    // The request travels as a host message, so it needs a connection as well as a type with
    // manned stations.
    m_bCrewPossible = (caps & kCapMannedStations) != 0 && g_System.IsConnected() ? 1 : 0;
    if (!m_bCrewPossible) {
        for (int id : {kCrew, kToCountry, kToRoom}) EnableDlgItem(id, false);
    } else {
        m_nAnnounce = g_System.GetProfile().GetProfileInt("Settings", "CrewAnnounce", 2);
        if (m_nAnnounce < 0 || m_nAnnounce > 2) m_nAnnounce = 2;
        CheckDlgButton(kCrew, m_nAnnounce != 0);
        CheckDlgButton(kToCountry, m_nAnnounce == 1);
        // With no announcement saved, the room button is checked though disabled, so ticking the
        // crew box later yields 2.
        CheckDlgButton(kToRoom, m_nAnnounce != 1);
        EnableDlgItem(kToCountry, m_nAnnounce != 0);
        EnableDlgItem(kToRoom, m_nAnnounce != 0);
    }
    // The truck carries cargo too, though the catalogue keeps it a plain ground vehicle.
    m_bCargoPossible = (caps & kCapCargo) != 0 || type == kTruckType ? 1 : 0;
    if (!m_bCargoPossible) {
        for (int id : {kCargoLabel, kAmmo, kSupplies, kParatroopers, kFuelCargo}) EnableDlgItem(id, false);
    } else if (type == kTruckType) {
        EnableDlgItem(kParatroopers, false);
        // Supplies are the truck's start value because paratroopers, the default of the other
        // carriers, are disabled for it.
        m_nCargo = 3;
        CheckDlgButton(kSupplies, 1);
    } else {
        m_nCargo = kParatroopers;
        CheckDlgButton(kParatroopers, 1);
    }
    return true;
}

void CPlaneSetupDlg::OnCrewClicked() {
    const bool on = IsDlgButtonChecked(kCrew) != 0;
    if (!on) m_nAnnounce = 0;
    else m_nAnnounce = IsDlgButtonChecked(kToCountry) ? 1 : 2;
    EnableDlgItem(kToCountry, on);
    EnableDlgItem(kToRoom, on);
}

void CPlaneSetupDlg::OnTorpedoClicked() {
    m_bTorpedo = IsDlgButtonChecked(kTorpedo) ? 1 : 0;
    // Clearing the torpedo box restores the full capacity, not the number typed before.
    m_nBombLoad = m_bTorpedo ? 1 : m_nCapacity;
    SetDlgItemInt(kBombs, m_nBombLoad);
    EnableDlgItem(kBombs, !m_bTorpedo);
}

void CPlaneSetupDlg::OnOK() {
    if (!UpdateData(true)) return;
    m_nFuel = SetupFuel(GetDlgItemText(kFuel));
    g_User.SetFuel(static_cast<int16_t>(m_nFuel));
    bool over = false;
    m_nBombLoad = SetupBombs(GetDlgItemText(kBombs), m_nCapacity, &over);
    // Only a notice: the load has been cut to the capacity and the dialog still closes.
    if (over) AfxMessageBox(FormatPrintf(SetupString(6132), {m_nCapacity}), MB_OK);
    g_User.SetBombLoad(static_cast<int16_t>(m_nBombLoad));
    g_User.SetTorpedo(m_bTorpedo);
    if (m_bCrewPossible) {
        // The choice is kept for the next opening of the dialog, 0 for no request included.
        g_System.GetProfile().WriteProfileInt("Settings", "CrewAnnounce", m_nAnnounce);
        const int type = g_User.GetPlane();
        const std::string shortName = LoadString(VehicleNameId(type));
        const int16_t country = g_User.GetCountry();
        CHostMessage m;
        if (m_nAnnounce == 1) {
            const CRoom* room = CurrentOnlineRoom();
            // The last three digits of the room number are the field: room 2014 gives 14.
            const int field = room ? room->GetRoomNumber() % 1000 : 0;
            const char* name = ODT_GetAirfieldName(GetAirfieldNumber(country, field));
            const std::string text = CrewRequestText(1, shortName, country, name ? name : "", g_User.GetHandle());
            m.Begin(0).PutMessageId(CHostMsgId(1, 5)).PutByte(country).PutShortString(text);
            SendHostMessage(m);
        } else if (m_nAnnounce == 2) {
            const std::string text = CrewRequestText(2, shortName, country, "", g_User.GetHandle());
            m.Begin(0).PutMessageId(CHostMsgId(1, 1)).PutByte(0).PutShortString(text);
            SendHostMessage(m);
        }
    }
    // A type without cargo leaves the earlier g_CargoType as it was.
    if (m_bCargoPossible) g_CargoType = m_nCargo;
    EndDialog(IDOK);
}
