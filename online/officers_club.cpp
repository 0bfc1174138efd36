/*
 * One room object stands for all the clubs and joins the player's clicks to the host. Enter adds
 * the hot spots that the scenario state allows; a click runs a callback or a command in OnCmdMsg,
 * and several of these just send a message. What the host sends goes through OnHostMessage, which
 * opens the dialogs. m_nRoomNumber is the club on show, m_nClub the one "oclast" leads back to;
 * the number must be set before Enter writes the title.
 */
#include "online/officers_club.h"

#include <cstdio>
#include <cstring>

#include "core/system.h"
#include "core/user.h"
#include "frontend/hot_spots.h"
#include "frontend/notice_dialogs.h"
#include "online/arena_logon.h"
#include "online/host_reader.h"
#include "online/online_dialogs.h"
#include "online/scenario_wizard.h"
#include "online/user_info_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/doc_view.h"

std::string g_ArenaSettingsText;

namespace {

// The clubs' hot spots in the 820 x 599 design space.
const POINT kRosterSpot[] = {{148, 116}, {291, 124}, {291, 180}, {255, 231}, {151, 234}};
const POINT kOtherClubsSpot[] = {{306, 117}, {351, 120}, {351, 146}, {306, 143},
                                 {307, 156}, {355, 157}, {355, 229}, {340, 193}, {307, 176}};
// Points per ring: the first 4 points of kOtherClubsSpot make one polygon, the next 5 the other.
// The counts must add up to the length of the point array, here 9.
const int32_t kOtherClubsRings[] = {4, 5};
const POINT kAirfieldSpot[] = {{454, 160}, {757, 149}, {754, 248}, {450, 237}};
const POINT kUserInfoSpot[] = {{674, 440}, {819, 463}, {819, 572}, {533, 510}};
const POINT kArenaSpot[] = {{760, 103}, {819, 100}, {819, 134}, {760, 134},
                            {765, 149}, {819, 149}, {818, 348}, {756, 347}};
const int32_t kArenaRings[] = {4, 4};
const POINT kHeadquartersSpot[] = {{382, 120}, {437, 117}, {438, 144}, {383, 146},
                                   {383, 158}, {447, 155}, {443, 316}, {384, 311}};
const int32_t kHeadquartersRings[] = {4, 4};
const POINT kCountrySpot[] = {{302, 178}, {334, 193}, {357, 252}, {360, 357}, {338, 357}, {277, 242}, {276, 203}};
const POINT kSettingsSpot[] = {{0, 102}, {77, 108}, {68, 158}, {0, 165}};

// Commands decoded by OnCmdMsg: 61 to 69 are clubs 1 to 9, 72 to 74 are countries 1 to 3.
// OnChangeCountry and OnCmdMsg write the base 71 out, so a moved range has to be changed there
// too.
constexpr UINT kCmdFirstClub = 61, kCmdLastClub = 69, kCmdJoinFirst = 72, kCmdJoinLast = 74, kCmdRoster = 90;

// Null when the room on show is not a club. The hot spot callbacks capture nothing and ask here at
// the moment of the click, so they hold no pointer to a room.
COfficersClub* CurrentClub() { return dynamic_cast<COfficersClub*>(CurrentOnlineRoom()); }

void SendBare(int16_t cls, int16_t kind) {
    CHostMessage m = MakeBareMessage(CHostMsgId(cls, kind));
    SendHostMessage(m);
}

void SendByte(int16_t cls, int16_t kind, int16_t value) {
    CHostMessage m;
    m.Begin(0).PutMessageId(CHostMsgId(cls, kind)).PutByte(value);
    SendHostMessage(m);
}

// A popup menu of the room at a point of the view.
void TrackRoomMenu(CArenaMenu& menu, POINT at) {
    // TrackPopupMenu takes screen coordinates, while the hot spots hand over points of the view.
    CWnd* view = static_cast<CWnd*>(g_System.GetView());
    if (view) view->ClientToScreen(&at);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, view);
}

}  // namespace

// a / 2 picks the pair, and the side is the parity of a exclusive-or b. For a = 3, b = 0 that is
// pair 1, side 1, text 5958; with b = 1 the two cancel out and give 5957. The range check keeps
// the index inside the table.
std::string ScenarioSideText(int16_t a, int16_t b) {
    if (a < 0 || a > 7) return "??";
    // Pairs of theaters: Europe, Pacific, the Great War, Korea; the odd code swaps the sides.
    static constexpr UINT kSides[4][2] = {{5955, 5956}, {5957, 5958}, {5959, 5960}, {5961, 5962}};
    const int side = ((a & 1) != 0) != (b != 0) ? 1 : 0;
    return OnlineString(kSides[a / 2][side]);
}

// Compares whole Windows language ids, sublanguage included: German of Germany (0x407) gives 4,
// but German of Austria (0xC07) falls to 0.
int16_t ClubLanguageCode(int languageId) {
    switch (languageId) {
        case 0x407: return 4;
        case 0x40A: return 2;
        case 0x40C: return 3;
        default: return 0;
    }
}

// A file holding "a", line break, "b", line break sends "a", "b" and an empty line and returns 3;
// without the last line break it returns 2. An empty file still sends one empty line.
int32_t UploadDisconnectionLog(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    int32_t sent = 0;
    // The end of the file shows only after a read that finds nothing: a last line break
    // gives one more, empty, line.
    char line[4096];
    while (!std::feof(f) && !std::ferror(f)) {
        line[0] = '\0';
        // fgets takes at most 4093 characters here, so a longer line goes out in several messages,
        // each of them counted.
        if (!std::fgets(line, 4094, f)) line[0] = '\0';
        size_t n = std::strlen(line);
        while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t' || line[n - 1] == '\r' || line[n - 1] == '\n' ||
                         line[n - 1] == '\v' || line[n - 1] == '\f'))
            line[--n] = '\0';
        CHostMessage m;
        m.Begin(0).PutMessageId(CHostMsgId(9, 12)).PutLongString(line);
        SendHostMessage(m);
        ++sent;
    }
    // The file is closed first because Windows does not delete a file that is still open this way.
    // Once it is gone, the next entry into a club has nothing to send again.
    std::fclose(f);
    std::remove(path.c_str());
    return sent;
}

// The request goes out even without a current room; then there is just no room to mark.
void RequestRoster() {
    if (CRoom* room = CurrentOnlineRoom()) room->SetRosterRequested(true);
    SendBare(2, 6);
}

COfficersClub::COfficersClub() {
    // All ten names lead to this one object, so MoveHere has to tell the clubs apart by the name
    // it is given.
    for (const char* name : {"oc1", "oc2", "oc3", "oc4", "oc5", "oc6", "oc7", "oc8", "oc9", "oclast"})
        RegisterRoom(name, this);
    m_strPicture = "offclubx.dib";
    m_nHelpContext = 134;
    m_nMusicState = 0;
    m_nRoomNumber = 1;
    char title[40];
    std::snprintf(title, sizeof title, "Officers Club #%d", 1);
    m_strTitle = title;
    m_pUserInfo = std::make_unique<CUserInfoDlg>();
}

// The windows go first, while the dialog objects they belong to still exist; the unique_ptr
// members free those afterwards.
COfficersClub::~COfficersClub() {
    if (m_pUserInfo && m_pUserInfo->IsWindow()) m_pUserInfo->DestroyWindow();
    if (m_pArenaSettings && m_pArenaSettings->IsWindow()) m_pArenaSettings->DestroyWindow();
    DestroyScenarioDialog(m_pSideDlg);
}

// The third character carries the number: "oc4" gives 4, while "oclast" has a letter there and
// falls back to m_nClub.
void COfficersClub::MoveHere(const std::string& name) {
    if (name.size() >= 3 && name[2] >= '1' && name[2] <= '9') m_nRoomNumber = name[2] - '0';
    else m_nRoomNumber = m_nClub;
    // Without a connection no host confirms the move, so the club counts as entered at once. When
    // connected, m_nClub waits for AcceptRoomNumber.
    if (!g_System.IsConnected()) m_nClub = m_nRoomNumber;
    CRoom::MoveHere(name);
}

// A number outside 1 to 10 is refused and leaves both numbers as they were.
bool COfficersClub::AcceptRoomNumber(int number) {
    if (number < 1 || number > 10) return false;
    m_nClub = number;
    m_nRoomNumber = number;
    return true;
}

void COfficersClub::AddHotSpots() {
    const bool scenario = g_scenarioState == 2;
    // In a scenario the ways out to other clubs and the airfield open at step 5; the headquarters,
    // country and settings spots below stay away for the whole scenario.
    const bool moving = !scenario || g_scenarioStep == 5;
    AddCommandHotSpotById(NewPolyRegion(kRosterSpot), kCmdRoster, 5305);
    if (moving) {
        AddCallbackHotSpotById(NewRingRegion(kOtherClubsSpot, kOtherClubsRings), [](int32_t, int32_t x, int32_t y) {
            if (COfficersClub* club = CurrentClub()) club->OnOtherClubs(POINT{x, y});
        }, 5309);
        // A room the program does not have yet would leave the club without a way on.
        if (CBaseRoom::FindRoom("sitmap")) AddRoomHotSpotById(NewPolyRegion(kAirfieldSpot), "sitmap", 5306);
    }
    AddCallbackHotSpotById(NewPolyRegion(kUserInfoSpot), [](int32_t, int32_t, int32_t) {
        if (COfficersClub* club = CurrentClub()) club->OnUserInfo();
    }, 5313);
    AddCallbackHotSpotById(NewRingRegion(kArenaSpot, kArenaRings), [](int32_t, int32_t, int32_t) {
        if (COfficersClub* club = CurrentClub()) club->OnReturnToArena();
    }, 5312);
    if (!scenario) {
        AddRoomHotSpotById(NewRingRegion(kHeadquartersSpot, kHeadquartersRings), "hq", 5310);
        AddCallbackHotSpotById(NewPolyRegion(kCountrySpot), [](int32_t, int32_t x, int32_t y) {
            if (COfficersClub* club = CurrentClub()) club->OnChangeCountry(POINT{x, y});
        }, 5311);
        AddCallbackHotSpotById(NewPolyRegion(kSettingsSpot), [](int32_t, int32_t, int32_t) {
            if (COfficersClub* club = CurrentClub()) club->OnArenaSettings();
        }, 6214);
    }
}

void COfficersClub::Enter() {
    char title[40];
    std::snprintf(title, sizeof title, "Officers Club #%d", m_nRoomNumber);
    m_strTitle = title;
    // Has to come before AddHotSpots, which reads the step: turning 2 into 5 is what opens the
    // other clubs and the airfield. At step 1 the host is asked with (16,1), and a (16,1) from the
    // host opens the side dialog.
    if (g_scenarioState == 2) {
        if (g_scenarioStep == 2) g_scenarioStep = 5;
        else if (g_scenarioStep == 1) SendBare(16, 1);
    }
    AddHotSpots();
    CRoom::Enter();
    RegisterRoom("oclast", this);
    if (g_scenarioState == 0) g_GuideDlg.ShowGuide(5012, 5013);
    SendByte(0, 9, ClubLanguageCode(g_System.GetLanguage()));
    SendByte(1, 6, g_User.GetSpeechMode() != 0 ? 1 : 0);
    if (g_TheaterLoadFailed) {
        // Cleared before the message goes out, so one failed load sends the player back once and
        // not on each later entry.
        g_TheaterLoadFailed = 0;
        SendBare(9, 3);
    }
    UploadDisconnectionLog(kDisconnectionLog);
}

// Closes what belongs to the visit, including settings text of which just a part has arrived.
void COfficersClub::Leave() {
    if (m_pUserInfo && m_pUserInfo->IsWindow()) m_pUserInfo->DestroyWindow();
    if (m_pArenaSettings && m_pArenaSettings->IsWindow()) m_pArenaSettings->DestroyWindow();
    // The settings dialog is made anew when its next text is complete. The user info object must
    // stay: the constructor alone makes it, and OnUserInfo does nothing without it.
    m_pArenaSettings.reset();
    DestroyScenarioDialog(m_pSideDlg);
    g_ArenaSettingsText.clear();
    CRoom::Leave();
}

void COfficersClub::OnUserInfo() {
    if (m_pUserInfo && !m_pUserInfo->IsWindow()) m_pUserInfo->Create(nullptr);
}

void COfficersClub::OnRoster() { RequestRoster(); }

void COfficersClub::OnReturnToArena() { SendBare(9, 3); }

void COfficersClub::OnArenaSettings() { SendBare(9, 15); }

void COfficersClub::OnOtherClubs(POINT at) {
    CArenaMenu menu;
    menu.CreatePopupMenu();
    for (int club = 1; club <= 9; ++club) {
        char text[64];
        std::snprintf(text, sizeof text, OnlineString(5519).c_str(), club);
        menu.AppendMenu(MF_STRING, kCmdFirstClub + static_cast<UINT>(club - 1), text);
    }
    TrackRoomMenu(menu, at);
}

void COfficersClub::OnChangeCountry(POINT at) {
    CArenaMenu menu;
    menu.CreatePopupMenu();
    for (int country = 1; country <= 3; ++country) {
        // The player's own country is left out, so the menu offers the two others when the country
        // is 1 to 3.
        if (country == g_User.GetCountry()) continue;
        char text[64];
        std::snprintf(text, sizeof text, OnlineString(5520).c_str(), 64 + country);
        menu.AppendMenu(MF_STRING, 71 + static_cast<UINT>(country), text);
    }
    // Command 0 lies in none of the ranges of OnCmdMsg, so this entry joins no country.
    menu.AppendMenu(MF_STRING, 0, OnlineString(5521));
    TrackRoomMenu(menu, at);
}

void COfficersClub::OnJoinCountry(int16_t country) { SendByte(0, 0, country); }

// Undoes the numbering of the menus: 64 becomes "oc4", 73 becomes country 2. True means handled;
// other commands go to CRoom.
bool COfficersClub::OnCmdMsg(UINT id) {
    if (id >= kCmdFirstClub && id <= kCmdLastClub) {
        GoToRoom("oc" + std::to_string(id - kCmdFirstClub + 1));
        return true;
    }
    if (id >= kCmdJoinFirst && id <= kCmdJoinLast) {
        OnJoinCountry(static_cast<int16_t>(id - 71));
        return true;
    }
    if (id == kCmdRoster) {
        OnRoster();
        return true;
    }
    return CRoom::OnCmdMsg(id);
}

// Takes one step of a sequence: (9,16) empties the text, each (9,17) with a first byte of 0 adds a
// line, and one with another value shows the dialog. Lines are joined with "\r\n", the break a
// Windows edit control needs.
void COfficersClub::OnArenaSettingsLine(CHostMessage& message) {
    HostFieldReader r(message, "COfficersClub::OnHostMessage (9,17)");
    const int16_t last = r.Byte();
    const std::string line = r.ShortString();
    // A message whose fields do not read as expected is dropped whole, before it can touch the
    // text.
    if (!r.Done()) return;
    if (last == 0) {
        // The dialog shows no more than its limit: the rest is not kept.
        if (g_ArenaSettingsText.size() >= CArenaSettingsDlg::kMaxText) return;
        if (!g_ArenaSettingsText.empty()) g_ArenaSettingsText += "\r\n";
        g_ArenaSettingsText += line;
        return;
    }
    // The dialog's OK merely hides the window, and its control is filled in OnInitDialog, so an
    // existing window must be destroyed for the new text to appear.
    if (m_pArenaSettings && m_pArenaSettings->IsWindow()) m_pArenaSettings->DestroyWindow();
    if (!m_pArenaSettings) m_pArenaSettings = std::make_unique<CArenaSettingsDlg>();
    // Must be set before Create, since OnInitDialog copies it into the control.
    m_pArenaSettings->m_strText = g_ArenaSettingsText;
    if (m_pArenaSettings->Create(nullptr)) m_pArenaSettings->ShowWindow(SW_SHOW);
    g_ArenaSettingsText.clear();
}

// The message is a copy, so moving its read position does not disturb the caller. (13,8) is tested
// ahead of the user info dialog; after that an open dialog sees each message first and ends the
// handling by returning true. What no branch takes goes to CRoom.
void COfficersClub::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(13, 8))) {
        OnUserInfo();
        return;
    }
    // Rewound before each hand-over, so that the next reader starts at the message id.
    message.SetPosition(0);
    if (m_pUserInfo && m_pUserInfo->IsWindow() && m_pUserInfo->OnHostMessage(message)) return;
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(16, 1))) {
        ShowScenarioDialog(m_pSideDlg, message);
        return;
    }
    if (message.IsMessage(CHostMsgId(16, 11))) {
        HostFieldReader r(message, "COfficersClub::OnHostMessage (16,11)");
        const int16_t a = r.Byte();
        const std::string officer = r.ShortString();
        const int16_t b = r.Byte();
        const std::string group = r.ShortString();
        if (!r.Done()) return;
        const std::string side = ScenarioSideText(a, b);
        const std::string format = OnlineString(6216);
        // Room for the format, the three strings and the closing zero: enough while the format
        // uses each string once. The resize after it cuts the unused zeros off.
        std::string text(format.size() + officer.size() + side.size() + group.size() + 1, '\0');
        std::snprintf(text.data(), text.size(), format.c_str(), officer.c_str(), side.c_str(), group.c_str());
        text.resize(std::strlen(text.c_str()));
        AfxMessageBox(text, MB_OK);
        return;
    }
    if (message.IsMessage(CHostMsgId(9, 16))) {
        g_ArenaSettingsText.clear();
        return;
    }
    if (message.IsMessage(CHostMsgId(9, 17))) {
        OnArenaSettingsLine(message);
        return;
    }
    message.SetPosition(0);
    CRoom::OnHostMessage(message);
}
