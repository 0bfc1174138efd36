#include "online/online_rooms.h"

#include "frontend/online_front.h"
#include "online/online_strings.h"

void InstallOnlineRooms() {
    OnlineRoomParts parts;
    parts.registerStrings = RegisterOnlineRoomStrings;
    SetOnlineRoomParts(std::move(parts));
}
