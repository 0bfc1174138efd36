/*
 * Connects the online rooms to the front end through callbacks. InstallOnlineRooms fills an
 * OnlineRoomParts with functions for strings, log-in and the conference document and view,
 * installs the dialogs and queries beside it, and hands the parts over last. The log-in callbacks
 * share one COnlineLogin, built at its first use, whose own hooks open and close the host link on
 * the main frame, show the status window and run the time-out timer.
 */
#include "online/online_rooms.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "core/error_reporter.h"
#include "core/system.h"
#include "frontend/hot_spots.h"
#include "frontend/main_airfield.h"
#include "frontend/online_front.h"
#include "frontend/shell.h"
#include "frontend/status_window.h"
#include "online/conference.h"
#include "online/crew.h"
#include "online/online_login.h"
#include "online/online_strings.h"
#include "online/plane_setup.h"
#include "online/player_search.h"
#include "online/radio_room.h"
#include "online/scenario_debrief.h"
#include "online/squadron.h"
#include "platform/base/files.h"
#include "platform/net/host_link.h"

namespace {

CStatusMessageDlg& LoginStatus() {
    static CStatusMessageDlg dialog;
    return dialog;
}

// The startLink hook takes no argument, so the command line waits here for it.
std::string g_launchLine;

// The log-in of this program run, with its hooks into the Main Airfield and the main frame.
COnlineLogin& Login() {
    static COnlineLogin login([] {
        LoginHooks hooks;
        hooks.startLink = [] {
            CMainFrame* frame = GetMainFrame();
            // The frame owns the link, so without one the log-in fails before a connection is
            // tried.
            if (!frame) return false;
            net::LaunchParams params = net::ParseLaunchParams(g_launchLine);
            // The certificates of hosts off this machine are pinned beside the user's settings.
            const std::string windows = platform::ToHostPath(platform::GetWindowsDirectory());
            // With an error_code the call does not throw when the directory cannot be made.
            std::error_code made;
            std::filesystem::create_directories(windows, made);
            params.pinFile = windows + "/hostpins.txt";
            std::string reason;
            std::unique_ptr<net::TcpHostLink> link = net::StartHostLogin(params, &reason);
            if (!link) {
                g_ErrorReporter.WriteLog("Online log-in: " + reason + "\r\n");
                return false;
            }
            // Ownership passes to the frame, which is why closeLink also goes through it.
            frame->SetLink(std::move(link));
            return true;
        };
        hooks.closeLink = [] {
            if (CMainFrame* frame = GetMainFrame()) frame->ShutdownLink();
        };
        hooks.enableLobby = [] { CMainAirfield::EnableLobby(); };
        hooks.status = [](bool show, const std::string& text) {
            if (show) {
                LoginStatus().Show(g_System.GetView(), "Online Multiplayer", text);
            } else {
                LoginStatus().Hide();
            }
        };
        hooks.timer = [](bool start) {
            CView* view = g_System.GetView();
            if (!view) return;
            if (start) view->SetTimer(kLoginTimerId, kLoginTimeoutMs);
            else view->KillTimer(kLoginTimerId);
        };
        return hooks;
    }());
    return login;
}

}  // namespace

void InstallOnlineRooms() {
    OnlineRoomParts parts;
    parts.registerStrings = RegisterOnlineRoomStrings;
    parts.startLogin = [](const std::string& commandLine) {
        // Stored before Start, since the startLink hook parses this copy.
        g_launchLine = commandLine;
        Login().Start(commandLine);
    };
    parts.loginHeartbeat = [] { Login().Heartbeat(); };
    parts.loginTimeout = [] { Login().OnLoginFailed(); };
    SetArenaRoomQuery([] {
        // Outside a room the answer is false.
        const CRoom* room = CurrentOnlineRoom();
        return room && room->GetTitle() == "Arena Menu";
    });
    InstallPlayerDialogs();
    InstallSquadronDialogs();
    InstallOnlineVoice();
    InstallPlaneTypeFacts();
    InstallCrewDialog();
    InstallScenarioDebrief();
    parts.newDocument = NewConferenceDoc;
    parts.newView = NewConferenceView;
    // The parts are moved away here, so they must be complete by this line.
    SetOnlineRoomParts(std::move(parts));
}
