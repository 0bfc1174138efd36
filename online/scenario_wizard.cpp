/*
 * Leads the player through joining a scenario mission in four dialogs: side, group, role and
 * preparation. Each dialog follows the same path: Read parses a host message into a plain record,
 * OnInitDialog shows that record, and the buttons send requests back to the host. Moving between
 * steps is mostly a request for another room number: 1, 100 plus the country, or 1000 times the
 * country plus the group's field. The role chosen is kept in g_scenarioRole, from which the
 * preparation dialog works out its texts. Parsing and wording are in free functions that need no
 * open dialog.
 */
#include "online/scenario_wizard.h"

#include <mutex>

#include "aircraft/aircraft_types.h"
#include "core/user.h"
#include "frontend/online_link.h"
#include "frontend/side_names.h"
#include "online/host_reader.h"
#include "online/online_room.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"

std::unique_ptr<CSelectGroupDlg> g_pSelectGroupDlg;
std::unique_ptr<CSelectRoleDlg> g_pSelectRoleDlg;
std::unique_ptr<CPrepareMissionDlg> g_pPrepareMissionDlg;

namespace {

const platform::StringResource kScenarioStrings[] = {
    {6135, "FULL"},
    {6136, "none"},
    {6137, "OPEN & NEEDED"},
    {6138, "RESERVED"},
    {6139, "OPEN"},
    {6140, "%d of %d"},
    {6141, "Please select %s to help balance the forces."},
    {6142, "You are %s, a %s with the %s."},
    {6143, "pilot"},
    {6144, "gunner"},
    {6145, "staff officer"},
    {6146, "Your aircraft is fuelled and armed on the line. Your flight leader will give the orders for the "
           "mission in the briefing; read them and know your waypoints before you go."},
    {6147, "Takeoff is in %d minutes."},
    {6148, "Your station is manned and the guns are loaded. Stay with your crew: your pilot takes you up at "
           "the start of the mission."},
    {6149, "You will follow the mission from the ground and keep the flights informed."},
    {6156, "Keep to your group and to its course. A pilot who leaves the formation leaves his friends without "
           "cover."},
    {6157, "The mission starts on time for everyone: the engines are started for you when the clock runs out."},
    {6158, "Good luck, and come back in one piece."},
    {6159, "You have access to the radio room.  Your group will be using radio channel %d."},
    {6160, "The debrief is posted at the end of the mission, if you remain in the arena."},
    {6202, "Group Name"},
    {6203, "Plane"},
    {6204, "Pilots"},
    {6205, "Gunners"},
};

// The eight numbered statics receive the status texts in OnInitDialog. The two radio captions are
// placeholders too, replaced there by the force names.
const DialogResource kSelectSideDialog{286, "Select a Side...", {
    {Control::Static, CSelectSideDlg::kDescription, ""},
    {Control::Edit, CSelectSideDlg::kText, "", Style::ReadOnly | Style::MultiLine},
    {Control::RadioButton, CSelectSideDlg::kOffensive, "Offensive Force", Style::Group},
    {Control::Static, IDC_STATIC, "Fighter pilots:"}, {Control::Static, 1477, ""},
    {Control::Static, IDC_STATIC, "Fighter gunners:"}, {Control::Static, 1479, ""},
    {Control::Static, IDC_STATIC, "Bomber pilots:"}, {Control::Static, 1478, ""},
    {Control::Static, IDC_STATIC, "Bomber gunners:"}, {Control::Static, 1480, ""},
    {Control::RadioButton, CSelectSideDlg::kDefensive, "Defensive Force"},
    {Control::Static, IDC_STATIC, "Fighter pilots:"}, {Control::Static, 1481, ""},
    {Control::Static, IDC_STATIC, "Fighter gunners:"}, {Control::Static, 1483, ""},
    {Control::Static, IDC_STATIC, "Bomber pilots:"}, {Control::Static, 1482, ""},
    {Control::Static, IDC_STATIC, "Bomber gunners:"}, {Control::Static, 1484, ""},
    {Control::Static, CSelectSideDlg::kBalance, ""},
    {Control::Button, CSelectSideDlg::kBack, "<< Back"},
    {Control::Button, IDOK, "Next >>", Style::DefaultButton},
    {Control::Button, CSelectSideDlg::kRefresh, "Refresh"},
    {Control::Button, CSelectSideDlg::kHelp, "Help"},
}};

// The group list is not part of this template: OnInitDialog creates it between the force name and
// the button row.
const DialogResource kSelectGroupDialog{287, "Select a Group...", {
    {Control::Static, CSelectGroupDlg::kForce, "", 0, 0, 0, 7, 8, 306, 10},
    {Control::Button, CSelectGroupDlg::kBack, "<< Back", 0, 0, 0, 40, 158, 56, 14},
    {Control::Button, IDOK, "Next >>", Style::DefaultButton, 0, 0, 104, 158, 56, 14},
    {Control::Button, CSelectGroupDlg::kRefresh, "Refresh", 0, 0, 0, 168, 158, 56, 14},
    {Control::Button, CSelectGroupDlg::kHelp, "Help", 0, 0, 0, 232, 158, 56, 14},
}, 0, 320, 180};

const DialogResource kSelectRoleDialog{288, "Select a Role...", {
    {Control::Static, CSelectRoleDlg::kHeading, ""},
    {Control::RadioButton, CSelectRoleDlg::kPilot, "Pilot", Style::Group},
    {Control::Static, IDC_STATIC, "Pilot places:"}, {Control::Static, CSelectRoleDlg::kPilots, ""},
    {Control::RadioButton, CSelectRoleDlg::kGunner, "Gunner"},
    {Control::Static, IDC_STATIC, "Gunner places:"}, {Control::Static, CSelectRoleDlg::kGunners, ""},
    {Control::RadioButton, CSelectRoleDlg::kStaff, "Staff Officer"},
    {Control::Static, IDC_STATIC, "Staff officers:"}, {Control::Static, CSelectRoleDlg::kStaffCount, ""},
    {Control::Button, CSelectRoleDlg::kBack, "<< Back"},
    {Control::Button, IDOK, "Next >>", Style::DefaultButton},
    {Control::Button, CSelectRoleDlg::kRefresh, "Refresh"},
    {Control::Button, CSelectRoleDlg::kHelp, "Help"},
}};

const DialogResource kPrepareMissionDialog{289, "Prepare for Mission", {
    {Control::Static, CPrepareMissionDlg::kHeading, ""},
    {Control::Edit, CPrepareMissionDlg::kText, "", Style::ReadOnly | Style::MultiLine},
    {Control::Static, CPrepareMissionDlg::kTakeoff, ""},
    {Control::CheckBox, CPrepareMissionDlg::kReserve, "Reserve planes for my squadron."},
    {Control::Button, CPrepareMissionDlg::kBack, "<< Back"},
    {Control::Button, IDOK, "Finish", Style::DefaultButton},
    {Control::Button, CPrepareMissionDlg::kHelp, "Help"},
}};

// Starts a message holding just its id. It is returned by value, so callers can append fields to
// it directly.
CHostMessage Outgoing(int16_t cls, int16_t kind) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(cls, kind));
    return m;
}
void Send(CHostMessage m) { SendHostMessage(m); }
void SendBareMessage(int16_t cls, int16_t kind) { Send(Outgoing(cls, kind)); }
// The number is written with size 3, the same size with which the roster reads a location.
void SendRoomNumber(int32_t number) { Send(Outgoing(3, 2).PutNumber(3, static_cast<uint32_t>(number))); }

void OpenHelp(DWORD context) {
    if (CWinApp* app = AfxGetApp()) app->WinHelp(context);
}

template <typename... Args>
std::string Format(UINT id, Args... args) {
    return OnlineFormat(id, args...);
}

}  // namespace

// The text functions call this themselves, so they work before any dialog exists. The side names
// are registered too, because ScenarioForceName uses ids 5955 to 5962, which the table above does
// not hold.
void RegisterScenarioStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSideNames();
        platform::RegisterDefaultStrings(kScenarioStrings);
    });
}

std::string ScenarioForceName(int32_t pairing, bool defensive) {
    RegisterScenarioStrings();
    if (pairing < 0 || pairing > 7) return "??";
    const int32_t first = 5955 + pairing;
    // Names stand in pairs, and the opponent is the other one of the pair: pairing 4 has 5959
    // first and 5960 opposite, pairing 5 has 5960 first and 5959 opposite.
    const int32_t other = pairing % 2 == 0 ? first + 1 : first - 1;
    return OnlineString(static_cast<UINT>(defensive ? other : first));
}

// The codes do not follow the order of the string ids: 0 is "OPEN" (6139), while 1 is "FULL"
// (6135). An unknown code shows "?".
std::string ScenarioStatusText(int32_t code) {
    RegisterScenarioStrings();
    switch (code) {
        case 0: return OnlineString(6139);
        case 1: return OnlineString(6135);
        case 2: return OnlineString(6136);
        case 3: return OnlineString(6137);
        default: return "?";
    }
}

std::string ScenarioPlacesText(int32_t taken, int32_t places) {
    RegisterScenarioStrings();
    return Format(6140, taken, places);
}

// The record is filled locally and moved to *out at the end, so a message cut short leaves the
// caller's record unchanged.
bool ReadScenarioSides(CHostMessage& message, ScenarioSides* out) {
    HostFieldReader r(message, "CSelectSideDlg (16,1)");
    ScenarioSides s;
    s.description = r.ShortString();
    const int16_t count = r.Byte();
    for (int16_t i = 0; i < count && r.Ok(); ++i) s.lines.push_back(r.ShortString());
    s.pairing = r.Byte();
    s.offensive = r.Byte();
    // The message puts each side's four status bytes right after that side's number, so status 0
    // to 3 belong to the offensive side and 4 to 7 to the defensive one.
    for (int i = 0; i < 4; ++i) s.status[i] = r.Byte();
    s.defensive = r.Byte();
    for (int i = 4; i < 8; ++i) s.status[i] = r.Byte();
    s.flags = r.Byte();
    if (!r.Done()) return false;
    // The low two bits of the flags are the side chosen at the start: flags 5 give side 1.
    s.chosen = static_cast<int16_t>(s.flags & 3);
    *out = std::move(s);
    return true;
}

std::string ScenarioPilotText(int32_t taken, int32_t places) {
    RegisterScenarioStrings();
    // Tested first, because 0 taken of 0 places would otherwise read as "FULL".
    if (places == 0) return OnlineString(6138);
    if (taken >= places) return OnlineString(6135);
    return ScenarioPlacesText(taken, places);
}

std::string ScenarioGunnerText(int32_t pilotsTaken, int32_t taken, int32_t places) {
    RegisterScenarioStrings();
    // No gunner places reads "none" once the group has a pilot; with no pilot yet the next test
    // answers "FULL", as 0 >= 0.
    if (pilotsTaken > 0 && places == 0) return OnlineString(6136);
    if (taken >= places) return OnlineString(6135);
    return ScenarioPlacesText(taken, places);
}

// Each row keeps the raw numbers beside its display text: ScenarioDefaultGroupRow needs the counts
// and OnOK needs the field for the room number.
bool ReadScenarioGroups(CHostMessage& message, ScenarioGroups* out) {
    HostFieldReader r(message, "CSelectGroupDlg (16,2)");
    ScenarioGroups g;
    g.pairing = r.Byte();
    const int16_t count = r.Byte();
    for (int16_t i = 0; i < count && r.Ok(); ++i) {
        ScenarioGroupRow row;
        const std::string name = r.ShortString();
        row.field = static_cast<int16_t>(r.Num2());
        const int16_t type = r.Byte();
        row.pilotsTaken = r.Byte();
        row.pilotPlaces = r.Byte();
        row.gunnersTaken = r.Num2();
        row.gunnerPlaces = r.Num2();
        // Leaves before the plane lookup when the entry is incomplete, so no name is looked up for
        // a type that did not arrive. The check after the loop then rejects the whole message.
        if (!r.Ok()) break;
        char plane[41] = {};
        LoadPlaneTypeName(type, plane, static_cast<int>(sizeof plane));
        // The four tab fields follow the column order set in CSelectGroupDlg::OnInitDialog.
        row.text = name + "\t" + plane + "\t" + ScenarioPilotText(row.pilotsTaken, row.pilotPlaces) + "\t" +
                   ScenarioGunnerText(row.pilotsTaken, row.gunnersTaken, row.gunnerPlaces);
        g.rows.push_back(std::move(row));
    }
    if (!r.Done()) return false;
    *out = std::move(g);
    return true;
}

// A free pilot place anywhere beats a free gunner place in an earlier row. With pilots 4 of 4 and
// 8 of 8 and gunners 2 of 2 and 1 of 6, the second pass picks row 1; with nothing free the result
// is -1.
int32_t ScenarioDefaultGroupRow(const std::vector<ScenarioGroupRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pilotsTaken < rows[i].pilotPlaces) return static_cast<int32_t>(i);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].gunnersTaken < rows[i].gunnerPlaces) return static_cast<int32_t>(i);
    return -1;
}

bool ReadScenarioRole(CHostMessage& message, ScenarioRoleChoice* out) {
    HostFieldReader r(message, "CSelectRoleDlg (16,3)");
    ScenarioRoleChoice c;
    c.group = r.ShortString();
    c.pilotsTaken = r.Byte();
    c.pilotPlaces = r.Byte();
    c.gunnersTaken = r.Num2();
    c.gunnerPlaces = r.Num2();
    c.staffOfficers = r.Byte();
    c.field = r.ShortString();
    if (!r.Done()) return false;
    // The preselected role is the first with a free place, pilot before gunner. Staff officer has
    // no limit and is what remains when both are full.
    c.role = c.pilotsTaken < c.pilotPlaces ? kRolePilot : c.gunnersTaken < c.gunnerPlaces ? kRoleGunner : kRoleStaff;
    *out = std::move(c);
    return true;
}

// Works out the answer to a briefing list. An empty list is answered with (4,1) and the group's
// name, a filled one with (4,6) and the number of its first entry. On false, *answer is untouched
// and nothing should be sent.
bool ScenarioBriefingAnswer(CHostMessage& reply, const std::string& group, CHostMessage* answer) {
    HostFieldReader r(reply, "CSelectRoleDlg (4,0)");
    const int16_t count = r.Byte();
    if (!r.Ok() || count < 0) {
        r.Done();
        return false;
    }
    if (count == 0) {
        if (!r.Done()) return false;
        *answer = Outgoing(4, 1);
        answer->PutShortString(group);
        return true;
    }
    const int32_t number = r.Num2();
    // The values are not used, but reading them proves that the first entry arrived whole. Further
    // entries are left unread.
    r.ShortString();  // the officer
    r.Byte();         // open
    r.ShortString();  // the description
    if (!r.Done()) return false;
    *answer = Outgoing(4, 6);
    answer->PutNumber(1, static_cast<uint32_t>(number));
    return true;
}

bool ReadMissionPreparation(CHostMessage& message, MissionPreparation* out) {
    HostFieldReader r(message, "CPrepareMissionDlg (16,5)");
    MissionPreparation p;
    p.group = r.ShortString();
    p.takeoffMinutes = r.Byte();
    // Any non-zero byte is stored as 1.
    p.reserveOffered = r.Byte() != 0 ? 1 : 0;
    p.channel = r.Num2();
    if (!r.Done()) return false;
    *out = std::move(p);
    return true;
}

// Maps the number kept in g_scenarioRole to a role kind. The role dialog stores 1 for a pilot, 3
// for a gunner and 0 for staff; 2 also counts as a pilot, and every other value as staff.
int32_t ScenarioRoleKind(int32_t scenarioRole) {
    if (scenarioRole == 1 || scenarioRole == 2) return kRolePilot;
    if (scenarioRole == 3) return kRoleGunner;
    return kRoleStaff;
}

std::string PreparationHeading(const std::string& cpid, int32_t roleKind, const std::string& group) {
    RegisterScenarioStrings();
    // Held in a named variable because the format call below takes a bare pointer into it.
    const std::string word = OnlineString(roleKind == kRolePilot ? 6143 : roleKind == kRoleGunner ? 6144 : 6145);
    return Format(6142, cpid.c_str(), word.c_str(), group.c_str());
}

// Picks the paragraphs for the role and joins them with an empty line between. The radio channel
// appears in the staff officer's text alone.
std::string PreparationOrders(int32_t roleKind, int32_t channel) {
    RegisterScenarioStrings();
    std::vector<std::string> parts;
    if (roleKind == kRoleGunner) parts = {OnlineString(6148), OnlineString(6157), OnlineString(6158)};
    else if (roleKind == kRolePilot)
        parts = {OnlineString(6146), OnlineString(6156), OnlineString(6157), OnlineString(6158)};
    else parts = {OnlineString(6149), Format(6159, channel), OnlineString(6160)};
    std::string text;
    // The separator goes before each part except the first, so the text neither starts nor ends
    // with blank lines. An edit control needs "\r\n" for a line break.
    for (const std::string& p : parts) text += (text.empty() ? "" : "\r\n\r\n") + p;
    return text;
}

std::string PreparationTakeoff(int32_t minutes) {
    RegisterScenarioStrings();
    return Format(6147, minutes);
}

// ---------------------------------------------------------------- Select a Side...

CSelectSideDlg::CSelectSideDlg() : CDialog(kSelectSideDialog) { RegisterScenarioStrings(); }

// The message is a copy, so reading it does not move the caller's read position.
bool CSelectSideDlg::Read(CHostMessage message) { return ReadScenarioSides(message, &m_sides); }

bool CSelectSideDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(kDescription, m_sides.description);
    std::string text;
    for (const std::string& line : m_sides.lines) text += (text.empty() ? "" : "\r\n") + line;
    SetDlgItemText(kText, text);
    // Puts the caret at the start with nothing selected, so the text is not shown highlighted.
    CEdit(this, kText).SetSel(0, 0);
    for (int i = 0; i < 8; ++i) SetDlgItemText(kStatusLabels[i], ScenarioStatusText(m_sides.status[i]));
    SetDlgItemText(kOffensive, ScenarioForceName(m_sides.pairing, false));
    SetDlgItemText(kDefensive, ScenarioForceName(m_sides.pairing, true));
    CheckDlgButton(kOffensive, m_sides.chosen == m_sides.offensive ? BST_CHECKED : BST_UNCHECKED);
    // The extra test keeps both buttons from being checked when the two side numbers are equal. A
    // choice that matches neither side leaves both clear.
    CheckDlgButton(kDefensive, m_sides.chosen != m_sides.offensive && m_sides.chosen == m_sides.defensive
                                   ? BST_CHECKED
                                   : BST_UNCHECKED);
    // A fixed side locks both buttons, so the choice stays the one that came with the message.
    EnableDlgItem(kOffensive, !m_sides.SideFixed());
    EnableDlgItem(kDefensive, !m_sides.SideFixed());
    if (m_sides.BalanceNote()) {
        // The note names the side preselected by the message, as it is made once here and is not
        // renewed when the player clicks the other button.
        const bool defensive = m_sides.chosen != m_sides.offensive;
        SetDlgItemText(kBalance, Format(6141, ScenarioForceName(m_sides.pairing, defensive).c_str()));
        ShowDlgItem(kBalance, true);
    } else {
        ShowDlgItem(kBalance, false);
    }
    return true;
}

void CSelectSideDlg::OnOK() {
    // Sides count from 0 and countries from 1: side 1 is country 2 and leads to room 102.
    const int16_t country = static_cast<int16_t>(m_sides.chosen + 1);
    // The country change is sent when it differs from the present one, and ahead of the room
    // request, which already uses the new country's number.
    if (country != g_User.GetCountry()) Send(Outgoing(0, 0).PutByte(country));
    SendRoomNumber(country + 100);
}

void CSelectSideDlg::OnCancel() { SendBareMessage(9, 3); }

bool CSelectSideDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        // The handler keeps m_sides.chosen in step with the buttons; OnOK reads that value and not
        // the controls.
        case kOffensive: m_sides.chosen = m_sides.offensive; return true;
        case kDefensive: m_sides.chosen = m_sides.defensive; return true;
        case kBack: OnCancel(); return true;
        case kRefresh: SendBareMessage(16, 1); return true;
        case kHelp: OpenHelp(131358); return true;
        default: return CDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- Select a Group...

CSelectGroupDlg::CSelectGroupDlg() : CDialog(kSelectGroupDialog) { RegisterScenarioStrings(); }

// The list is a separate window object that this dialog created, so it is taken down here if
// DestroyWindow has not done so already.
CSelectGroupDlg::~CSelectGroupDlg() {
    if (m_list.IsWindow()) m_list.DestroyWindow();
}

bool CSelectGroupDlg::Read(CHostMessage message) { return ReadScenarioGroups(message, &m_groups); }

bool CSelectGroupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_nChosen = -1;
    SetDlgItemText(kForce, ScenarioForceName(m_groups.pairing, false));
    RECT client{};
    GetClientRect(&client);
    const RECT r{client.left + 11, client.top + 50, client.right - 11, client.bottom - 50};
    // The test avoids creating the list twice if the dialog is initialised again with the list
    // still there.
    if (!m_list.IsWindow()) m_list.Create(r, this, kList);
    m_list.SetColumnCount(4);
    m_list.AddColumnById(0, 32, 6202, "ScenarioGroupName");
    m_list.AddColumnById(1, 20, 6203, "ScenarioGroupPlane");
    m_list.AddColumnById(2, 8, 6204, "ScenarioGroupPilots");
    m_list.AddColumnById(3, 8, 6205, "ScenarioGroupGunners");
    // Rows are added in the order of m_groups.rows, and OnOK uses the list selection as an index
    // into that vector. Sorting one without the other would send the player to the wrong group.
    for (const ScenarioGroupRow& row : m_groups.rows) m_list.AddRow(row.text);
    const int32_t row = ScenarioDefaultGroupRow(m_groups.rows);
    if (row >= 0) m_list.SetCurSel(row);
    // With every group full there is no default row, and the button stays disabled until the
    // player selects one.
    EnableDlgItem(IDOK, m_list.GetCurSel() >= 0);
    return true;
}

void CSelectGroupDlg::OnOK() {
    const int32_t row = m_list.IsWindow() ? m_list.GetCurSel() : -1;
    // Guards the double-click path as well, which reaches OnOK without going through the button.
    // The upper bound covers rows already cleared by DestroyWindow.
    if (row < 0 || static_cast<size_t>(row) >= m_groups.rows.size()) return;
    m_nChosen = row;
    // Country 2 and field 15 ask for room 2015.
    SendRoomNumber(g_User.GetCountry() * 1000 + m_groups.rows[static_cast<size_t>(row)].field);
}

void CSelectGroupDlg::OnCancel() { SendRoomNumber(1); }

// Clears the rows too, so Read has to supply new groups before the dialog is shown again.
bool CSelectGroupDlg::DestroyWindow() {
    m_groups.rows.clear();
    if (m_list.IsWindow()) m_list.DestroyWindow();
    return CDialog::DestroyWindow();
}

bool CSelectGroupDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // For a control's notification the low word is the control id and the high word the
    // notification code.
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kList) {
        if (code == LBN_SELCHANGE) EnableDlgItem(IDOK, m_list.GetCurSel() >= 0);
        if (code == LBN_DBLCLK) OnOK();
        return true;
    }
    switch (id) {
        case kBack: OnCancel(); return true;
        case kRefresh: SendBareMessage(16, 2); return true;
        case kHelp: OpenHelp(131359); return true;
        default: return CDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- Select a Role...

CSelectRoleDlg::CSelectRoleDlg() : CDialog(kSelectRoleDialog) { RegisterScenarioStrings(); }

bool CSelectRoleDlg::Read(CHostMessage message) { return ReadScenarioRole(message, &m_choice); }

bool CSelectRoleDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const ScenarioRoleChoice& c = m_choice;
    SetDlgItemText(kHeading, c.group + " - " + c.field);
    const int check = c.role == kRolePilot ? kPilot : c.role == kRoleGunner ? kGunner : kStaff;
    // Clears every button with an id from kPilot to kStaff before checking one, so the three ids
    // must be consecutive.
    CheckRadioButton(kPilot, kStaff, check);
    // These tests match the ones ReadScenarioRole uses for the default role, so the preselected
    // button is an enabled one. The staff button is never disabled.
    EnableDlgItem(kPilot, c.pilotsTaken < c.pilotPlaces);
    EnableDlgItem(kGunner, c.gunnersTaken < c.gunnerPlaces);
    SetDlgItemText(kPilots, c.pilotsTaken < c.pilotPlaces ? ScenarioPlacesText(c.pilotsTaken, c.pilotPlaces)
                                                          : OnlineString(6135));
    SetDlgItemText(kGunners, c.gunnersTaken < c.gunnerPlaces ? ScenarioPlacesText(c.gunnersTaken, c.gunnerPlaces)
                                                             : OnlineString(6135));
    SetDlgItemText(kStaffCount, std::to_string(c.staffOfficers));
    return true;
}

void CSelectRoleDlg::OnOK() {
    // A staff officer skips the briefing: the preparation is requested at once with (16,5) and the
    // dialog closes.
    if (m_choice.role == kRoleStaff) {
        g_scenarioRole = 0;
        g_scenarioStep = 3;
        SendBareMessage(16, 5);
        DestroyWindow();
        return;
    }
    const bool pilot = m_choice.role == kRolePilot;
    g_scenarioRole = pilot ? 1 : 3;
    // The host is told 1 for pilot and 0 for gunner, which differs from the 1 and 3 kept in
    // g_scenarioRole.
    Send(Outgoing(16, 4).PutByte(pilot ? 1 : 0));
    // Asks for the briefing list, whose reply OnBriefingList handles. The dialog stays open here
    // because that step still needs m_choice.group.
    SendBareMessage(4, 0);
}

// Returns to the room of the player's country, the same number the side dialog asks for in its
// OnOK.
void CSelectRoleDlg::OnCancel() { SendRoomNumber(g_User.GetCountry() + 100); }

void CSelectRoleDlg::OnBriefingList(CHostMessage reply) {
    CHostMessage answer;
    // A reply that cannot be read sends nothing, and the dialog stays as it is.
    if (ScenarioBriefingAnswer(reply, m_choice.group, &answer)) SendHostMessage(answer);
}

bool CSelectRoleDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kPilot: m_choice.role = kRolePilot; return true;
        case kGunner: m_choice.role = kRoleGunner; return true;
        case kStaff: m_choice.role = kRoleStaff; return true;
        case kBack: OnCancel(); return true;
        case kRefresh: SendBareMessage(16, 3); return true;
        case kHelp: OpenHelp(131360); return true;
        default: return CDialog::OnCommand(wParam, lParam);
    }
}

// ---------------------------------------------------------------- Prepare for Mission

CPrepareMissionDlg::CPrepareMissionDlg() : CDialog(kPrepareMissionDialog) { RegisterScenarioStrings(); }

bool CPrepareMissionDlg::Read(CHostMessage message) {
    if (!ReadMissionPreparation(message, &m_prep)) return false;
    // Starts the flag at 0 to match the box, which OnInitDialog leaves unchecked. A failed read
    // returns earlier and keeps the old flag.
    m_bReserve = 0;
    return true;
}

bool CPrepareMissionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The kind is stored in the dialog because OnCancel resets g_scenarioRole before it has to
    // tell staff from the others.
    m_nRoleKind = ScenarioRoleKind(g_scenarioRole);
    SetDlgItemText(kHeading, PreparationHeading(g_User.GetPlayerID(), m_nRoleKind, m_prep.group));
    SetDlgItemText(kText, PreparationOrders(m_nRoleKind, m_prep.channel));
    CEdit(this, kText).SetSel(0, 0);
    SetDlgItemText(kTakeoff, PreparationTakeoff(m_prep.takeoffMinutes));
    // The reservation is for pilots to whom the host offered it; for others the box is both hidden
    // and disabled, so m_bReserve stays 0.
    const bool reserve = m_nRoleKind == kRolePilot && m_prep.reserveOffered;
    CheckDlgButton(kReserve, BST_UNCHECKED);
    ShowDlgItem(kReserve, reserve);
    EnableDlgItem(kReserve, reserve);
    return true;
}

void CPrepareMissionDlg::OnOK() {
    // The reservation is sent when the player finishes, so checking and unchecking the box before
    // that costs no message.
    if (m_bReserve) SendBareMessage(16, 6);
    DestroyWindow();
}

void CPrepareMissionDlg::OnCancel() {
    g_scenarioStep = 1;
    g_scenarioRole = 0;
    // A staff officer gets the role step again by requesting (16,3). A pilot or gunner leaves
    // through the current room's GoBack, and without a room just the dialog closes.
    if (m_nRoleKind == kRoleStaff) SendBareMessage(16, 3);
    else if (CRoom* room = CurrentOnlineRoom()) room->GoBack();
    DestroyWindow();
}

bool CPrepareMissionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        // The flag is flipped on each click and not read from the box, so it relies on both having
        // started clear.
        case kReserve: m_bReserve = !m_bReserve; return true;
        case kBack: OnCancel(); return true;
        case kHelp: OpenHelp(131360); return true;
        default: return CDialog::OnCommand(wParam, lParam);
    }
}
