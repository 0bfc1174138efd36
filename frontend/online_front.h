// The online rooms live in a library above this one; the program installs what the front
// end needs of them (InstallOnlineRooms) before the application starts.
#pragma once

#include <functional>

struct OnlineRoomParts {
    // Registers the online rooms' English texts with the string table (with the shell's).
    std::function<void()> registerStrings;
};
void SetOnlineRoomParts(OnlineRoomParts parts);
const OnlineRoomParts& GetOnlineRoomParts();
