// The online rooms live in a library above this one; the program installs what the front
// end needs of them (InstallOnlineRooms) before the application starts.
#pragma once

#include <functional>
#include <string>

class CDocument;
class CView;

struct OnlineRoomParts {
    // Registers the online rooms' English texts with the string table (with the shell's).
    std::function<void()> registerStrings;
    // The online log-in run by the Main Airfield: started by its first heartbeat with the
    // launch command line, moved on by every later heartbeat, ended by its timer (id 5).
    // Without them a launch with a command line plays stand-alone.
    std::function<void(const std::string& commandLine)> startLogin;
    std::function<void()> loginHeartbeat;
    std::function<void()> loginTimeout;
    // The online front end's document and view (document kind 3); without them the Fly
    // Online Multiplayer hot spot says the online front end is not available.
    std::function<CDocument*()> newDocument;
    std::function<CView*()> newView;
};
// The log-in timer of the front-end view.
inline constexpr unsigned kLoginTimerId = 5;
inline constexpr unsigned kLoginTimeoutMs = 60000;
void SetOnlineRoomParts(OnlineRoomParts parts);
const OnlineRoomParts& GetOnlineRoomParts();
