/*
 * Builds the offline hub room: Enter lays clickable outlines over the picture, and firing one runs
 * a static handler that moves to another room, opens a dialog or leaves the document for a flight,
 * a film or online play. Most handlers return at once until g_LobbyEnabled is set, which the first
 * Heartbeat does itself when there is no online log-in to wait for. The handlers also move the
 * system's host state, setting 3 for solo play while connected, and Enter turns that back to 1.
 * The instant-action rotation and the chosen theater live in globals backed by the profile, so
 * they outlast the room.
 */
#include "frontend/main_airfield.h"

#include "frontend/game_app.h"
#include "frontend/online_front.h"

#include <cstdio>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/about_dlg.h"
#include "frontend/shell.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell_strings.h"
#include "frontend/sound_manager.h"
#include "gamesound/sound_card.h"
#include "platform/base/string_table.h"

// While this is 0 the room shows the wait cursor and the gated handlers ignore clicks.
int32_t g_LobbyEnabled = 0;
// Cleared by the first Heartbeat. Being global, it keeps a later visit to the room from starting
// the log-in again.
int32_t g_LoginPending = 1;
// -1 means the profile has not been read yet. Right after mission 6 is taken it holds 7, so read
// it through InstantActionIndex, which wraps it.
int32_t g_InstantActionIndex = -1;
// The mission last sent to flight, or -1. It lasts from OnInstantAction until the next Enter.
int32_t g_InstantActionDebrief = -1;
// -1 means no theater is known; OnFlyMission then looks in the profile.
int32_t g_TheaterIndex = -1;
// The 7 here is also the wrap limit in InstantActionIndex; change both together.
const char* const g_InstantActionFiles[7] = {"instant0.msn", "instant1.msn", "instant2.msn", "instant3.msn",
                                             "instant4.msn", "instant5.msn", "instant6.msn"};
const char* const g_TheaterStems[8] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                       "terocean", "terrtpac", "terhtpac", "terhseur"};

std::string TheaterStem(int32_t theater) { return theater >= 0 && theater < 8 ? g_TheaterStems[theater] : std::string(); }

// The index is not checked, so it must already be 0..6. A backslash is added only when the folder
// name is not empty and lacks one. Callers that open the file convert the result with ToHostPath
// first.
std::string InstantActionPath(int index) {
    std::string path = g_System.GetDir(kDirMissions);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path + g_InstantActionFiles[index];
}

namespace {

// The outlines, in 1024 x 768 design coordinates.
const POINT kFlyOnline1[] = {{14, 62}, {170, 192}, {521, 305}, {385, 147}};
const POINT kFlyOnline2[] = {{427, 101}, {463, 26}, {546, 113}, {555, 169}, {491, 206}};
const POINT kFlyOnline3[] = {{547, 388}, {608, 153}, {1009, 17}, {848, 236}};
const POINT kSetup[] = {{133, 509}, {133, 406}, {305, 396}, {451, 412}, {455, 508}};
const POINT kFlyMission[] = {{545, 505}, {545, 413}, {676, 405}, {795, 440}, {793, 502}};
const POINT kModem[] = {{768, 425}, {797, 442}, {834, 511}, {904, 510}, {886, 421}, {871, 413}, {794, 413}};
const POINT kCredits[] = {{784, 515}, {921, 543}, {961, 587}, {775, 558}};
const POINT kInstant[] = {{84, 575}, {574, 524}, {621, 541}, {673, 616}, {133, 755}, {0, 690}};
const POINT kFilm[] = {{916, 471}, {936, 545}, {986, 542}, {987, 502}, {1008, 501}, {973, 470}};
const POINT kBaa[] = {{886, 608}, {886, 711}, {956, 711}, {956, 608}};
const POINT kExit[] = {{34, 522}, {34, 571}, {144, 571}, {144, 522}};

// The hot-spot handlers are static and have no room of their own, so they find it here. The result
// is null when no room is current or when the current one is another class.
CMainAirfield* Airfield() { return dynamic_cast<CMainAirfield*>(g_pOfflineRoom); }

void NotAvailable() { AfxMessageBox(kNotAvailableText, MB_OK | MB_ICONINFORMATION); }

constexpr const char* kProduct = "Skyrend";

}  // namespace

CMainAirfield::CMainAirfield() {
    // "main" is the name StopCredits passes to GoToRoom to come back here.
    RegisterRoom("main", this);
    m_strTitle = "Main Airfield";
    m_nHelpContext = 130;
    m_nMusicState = 2;
    m_strPicture = "b_mnfldx.dib";
}

CMainAirfield::~CMainAirfield() = default;

void CMainAirfield::Enter() {
    // Three separate outlines share one callback and one text, so they act as a single hot spot.
    AddCallbackHotSpotById(NewPolyRegion(kFlyOnline1), &CMainAirfield::OnFlyOnline, 5259);
    AddCallbackHotSpotById(NewPolyRegion(kFlyOnline2), &CMainAirfield::OnFlyOnline, 5259);
    AddCallbackHotSpotById(NewPolyRegion(kFlyOnline3), &CMainAirfield::OnFlyOnline, 5259);
    AddCallbackHotSpotById(NewPolyRegion(kSetup), &CMainAirfield::OnSetup, 5256);
    AddCallbackHotSpotById(NewPolyRegion(kFlyMission), &CMainAirfield::OnFlyMission, 5257);
    AddCallbackHotSpotById(NewPolyRegion(kModem), &CMainAirfield::OnModemPlay, 5260);
    AddCallbackHotSpotById(NewPolyRegion(kCredits), &PlayCredits, 5023);
    AddCallbackHotSpotById(NewPolyRegion(kInstant), &CMainAirfield::OnInstantAction, 5261);
    AddCallbackHotSpotById(NewPolyRegion(kFilm), &CMainAirfield::OnPlayFilm, 5262);
    AddCallbackHotSpotById(NewPolyRegion(kBaa), &CMainAirfield::OnBaa, 5263);
    AddCommandHotSpotById(NewPolyRegion(kExit), 85, 5264);
    m_rcScreen = RECT{0, 0, 0, 0};
    g_HeadToHead = 0;
    COfflineRoom::Enter();
    // State 3 is left by the solo choices made while connected. Without this step OnFlyOnline,
    // which insists on state 1, would refuse a player who had come back from a solo flight.
    if (g_System.GetHostState() == 3) g_System.SetHostState(1);
    if (g_User.GetSoundCrashed()) MessageBox(6199, MB_OK);
    CheckSoundCard();
    // The sound-card check and the 3D hardware check belong to the sound manager and the
    // display driver, which are not part of the program yet.
    if (m_bSetupVisited) g_GuideDlg.ShowGuide(5005, 5022);
    else g_GuideDlg.ShowGuide(5003, 5004);
    if (g_InstantActionDebrief >= 0) g_InstantActionDebrief = -1;
}

void CMainAirfield::Leave() { COfflineRoom::Leave(); }

void CMainAirfield::OnChar(UINT ch, UINT repeat, UINT flags) { COfflineRoom::OnChar(ch, repeat, flags); }

bool CMainAirfield::OnSetCursor(POINT pt) {
    // Returning true here keeps the base class from replacing the wait cursor.
    if (!g_LobbyEnabled) {
        ::SetCursor(LoadStandardCursor(IDC_WAIT));
        return true;
    }
    return COfflineRoom::OnSetCursor(pt);
}

void CMainAirfield::EnableLobby() { g_LobbyEnabled = 1; }

// The first call decides how the log-in goes; later calls only pass the beat on to the online
// parts. When startLogin exists the lobby stays closed on return, and EnableLobby has to be called
// once the log-in is over.
void CMainAirfield::Heartbeat() {
    COfflineRoom::Heartbeat();
    const OnlineRoomParts& online = GetOnlineRoomParts();
    if (!g_LoginPending) {
        if (online.loginHeartbeat) online.loginHeartbeat();
        return;
    }
    // Cleared before startLogin runs, so a heartbeat arriving during that call cannot start a
    // second log-in.
    g_LoginPending = 0;
    g_System.SetHostState(-1);
    const auto* app = dynamic_cast<CGameApp*>(AfxGetApp());
    if (online.startLogin) {
        // An application object of another class yields an empty command line rather than a null
        // access.
        online.startLogin(app ? app->m_commandLine : std::string());
        return;
    }
    // Without the online parts a launch with a command line plays stand-alone too.
    g_System.SetHostState(0);
    EnableLobby();
}

void CMainAirfield::OnTimer(UINT_PTR id) {
    if (id == kLoginTimerId) {
        // The time-out handler is optional, and the base class still gets the timer afterwards.
        if (const auto& timeout = GetOnlineRoomParts().loginTimeout) timeout();
    }
    COfflineRoom::OnTimer(id);
}

// Yes sends the view command 80 and still returns 0, so the caller's action is dropped and the
// player has to choose it again. No returns 1 and records nothing here, so the question returns
// next time; Cancel returns 0.
int CheckControlsSetup() {
    if (g_User.GetControlsSetUp()) return 1;
    switch (AfxMessageBox(LoadString(5249), MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES:
            if (CView* view = g_System.GetView()) view->SendMessage(WM_COMMAND, 80, 0);
            return 0;
        case IDNO:
            return 1;
        default:
            return 0;
    }
}

// The tests run from the broadest obstacle to the narrowest, and each failure shows its own
// message. The controls question comes only after the launch and the host state have passed, so
// nobody is asked it for nothing.
void CMainAirfield::OnFlyOnline(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    if (!g_System.IsLaunchedByProvider()) {
        AfxMessageBox(LoadString(5251), MB_OK);
    } else if (g_System.GetHostState() != 1) {
        AfxMessageBox(LoadString(5456), MB_OK);
    } else if (CheckControlsSetup() == 1) {
        if (!GetOnlineRoomParts().newDocument) {
            NotAvailable();
        } else if (CConfigDoc* doc = GetConfigDoc()) {
            doc->LeaveDocument(kDocOnline);
        }
    }
}

void CMainAirfield::OnSetup(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    if (CMainAirfield* room = Airfield()) room->m_bSetupVisited = 1;
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("setup");
}

// Both refusals leave the host state as it was found: the provider question is asked before the
// state changes, and a stop at the controls question is undone at the end.
void CMainAirfield::OnFlyMission(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    g_GuideDlg.Close();
    if (g_System.IsLaunchedByProvider() && AfxMessageBox(LoadString(5455), MB_YESNO) != IDYES) return;
    if (g_System.IsConnected()) g_System.SetHostState(3);
    if (CheckControlsSetup() == 1) {
        // The profile is read only while no theater is known. Its default of -1 leads to
        // "theaters"; a stored 0 or above goes straight to "operations".
        if (g_TheaterIndex < 0) g_TheaterIndex = g_System.GetProfile().GetProfileInt(kProduct, "OpsTheater", -1);
        if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom(g_TheaterIndex < 0 ? "theaters" : "operations");
    } else if (g_System.GetHostState() == 3) {
        // Takes back the 3 set above, since the player stays in this room and Enter will not run
        // to do it.
        g_System.SetHostState(1);
    }
}

void CMainAirfield::OnModemPlay(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    g_GuideDlg.Close();
    // Unlike the solo choices, which ask first, this one is refused outright after a provider
    // launch.
    if (g_System.IsLaunchedByProvider()) {
        AfxMessageBox(LoadString(5685), MB_OK);
        return;
    }
    if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("h2h");
}

int CMainAirfield::InstantActionIndex() {
    if (g_InstantActionIndex == -1)
        g_InstantActionIndex = g_System.GetProfile().GetProfileInt(kProduct, "InstantActionMission", 0);
    // This is where the rotation wraps: after mission 6 the stored value is 7, which becomes 0
    // here. A negative or too large profile value also becomes 0, so the result can index
    // g_InstantActionFiles directly.
    if (g_InstantActionIndex >= 7 || g_InstantActionIndex < 0) g_InstantActionIndex = 0;
    return g_InstantActionIndex;
}

namespace {

constexpr int kAndText = 6000;             // " and "
constexpr int kMissingTheaterText = 6001;  // "The following terrain file(s) were not found ..."
constexpr int kFileNotFoundText = 5245;    // "File %1 not found."

// Existence is tested by opening the file for reading, so one that cannot be opened counts as
// missing.
bool SupportFileThere(const std::string& name) {
    std::FILE* f = FOpenDataFile(kDirSupport, name, "rb", nullptr);
    if (f) std::fclose(f);
    return f != nullptr;
}

}  // namespace

// The load is tried with 0 and then with 1 as its second argument, and only a double failure is
// reported. After that the .odt file alone decides the result; the .btf file is looked for only to
// complete the message.
bool CMainAirfield::InstantMissionReady(int index) {
    const std::string path = InstantActionPath(index);
    const std::string host = platform::ToHostPath(path);
    CMission mission;
    if (mission.Load(host, 0) != kMissionOk && mission.Load(host, 1) != kMissionOk) {
        // The report shows the backslash path, not the converted one used for loading.
        g_ErrorReporter.ReportErrorText(kFileNotFoundText, path);
        return false;
    }
    // The flight needs the theater's object data; its terrain file is named with it when
    // that is missing too.
    const int32_t theater = mission.GetCore()->theater;
    const std::string stem = TheaterStem(theater);
    if (stem.empty()) {
        g_ErrorReporter.ReportErrorMessage(LoadString(kMissingTheaterText) + "(theater " + std::to_string(theater) + ")");
        return false;
    }
    if (SupportFileThere(stem + ".odt")) return true;
    // For theater 4 with both files gone the names read "terocean.btf and terocean.odt"; with the
    // .btf present only "terocean.odt" is named.
    std::string missing = SupportFileThere(stem + ".btf") ? std::string() : stem + ".btf" + LoadString(kAndText);
    g_ErrorReporter.ReportErrorMessage(LoadString(kMissingTheaterText) + missing + stem + ".odt");
    return false;
}

std::string CMainAirfield::NextInstantActionFile() {
    // Called for its effect: it brings the global into 0..6 before it is used as an index below.
    InstantActionIndex();
    const std::string file = g_InstantActionFiles[g_InstantActionIndex];
    // May leave 7 in the global and in the profile; the next InstantActionIndex call turns it into
    // 0.
    ++g_InstantActionIndex;
    g_System.GetProfile().WriteProfileInt(kProduct, "InstantActionMission", g_InstantActionIndex);
    return file;
}

void CMainAirfield::OnInstantAction(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    g_GuideDlg.Close();
    if (g_System.IsLaunchedByProvider() && AfxMessageBox(LoadString(5455), MB_YESNO) != IDYES) return;
    if (CheckControlsSetup() == 0) return;
    if (g_System.IsConnected()) g_System.SetHostState(3);
    // The mission of the rotation is flown by the flight document, in the mission's own
    // theater. One that cannot be read, or whose theater is missing, is reported here and
    // the rotation stays on it.
    const int index = InstantActionIndex();
    if (!InstantMissionReady(index)) return;
    // Advances the rotation only once the mission is known to be ready. The local index keeps the
    // mission being flown: with 6, the global moves on to 7 while g_InstantActionDebrief gets 6.
    NextInstantActionFile();
    g_InstantActionDebrief = index;
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFlight);
}

void CMainAirfield::OnPlayFilm(int32_t, int32_t, int32_t) {
    if (!g_LobbyEnabled) return;
    g_GuideDlg.Close();
    if (g_System.IsLaunchedByProvider() && AfxMessageBox(LoadString(5455), MB_YESNO) != IDYES) return;
    CFileDialog dlg(true, "*.cam", {}, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    "Gun Camera (*.cam) | *.cam||", GetMainFrame());
    const std::string films = g_System.GetDir(kDirFilms);
    if (g_System.DirectoryExists(films)) dlg.m_initialDir = platform::ToHostPath(films);
    // Cancelling leaves before the host state or the film to play is touched.
    if (dlg.DoModal() != IDOK) return;
    if (g_System.IsConnected()) g_System.SetHostState(3);
    g_User.SetFilmToPlay(dlg.GetPathName());
    g_User.CheckFlightWindowArt();
    if (CConfigDoc* doc = GetConfigDoc()) doc->LeaveDocument(kDocFilm);
}

// Does not test g_LobbyEnabled, so it also works during the log-in. Music stops and the volume is
// set to 127 while the dialog runs, then the room's music state and the user's volume come back.
void CMainAirfield::OnBaa(int32_t, int32_t, int32_t) {
    GetSound().SetMusicState(0);
    GetSound().Panic();
    GetSound().SetMasterVolume(127);
    {
        // The inner scope destroys the dialog before the room's music is restored.
        CAboutDlg about(AfxGetMainWnd());
        about.DoModal();
    }
    GetSound().Panic();
    if (g_pOfflineRoom) GetSound().SetMusicState(g_pOfflineRoom->GetMusicState());
    GetSound().SetMasterVolume(g_User.GetMusicVolume());
}

void PlayCredits(int32_t, int32_t, int32_t) {
    // The credits play a video over music; with no video player the credits end at once,
    // which re-enters the Main Airfield as their end does.
    StopCredits();
}

void StopCredits() {
    GetSound().Panic();
    if (g_pOfflineRoom) {
        // Read before GoToRoom, so it is the state of the room current at the call. With no room
        // only the volume is restored.
        GetSound().SetMusicState(g_pOfflineRoom->GetMusicState());
        g_pOfflineRoom->GoToRoom("main");
    }
    GetSound().SetMasterVolume(g_User.GetMusicVolume());
}
