/*
 * Hands the offline front end a function that makes its five rooms, along with the functions that
 * install the road's windows and register the texts.
 */
#include "offline/offline_rooms.h"

#include <memory>
#include <vector>

#include "frontend/offline_front.h"
#include "offline/briefing_room.h"
#include "offline/offline_road.h"
#include "offline/offline_strings.h"
#include "offline/ops_room.h"
#include "offline/reference_room.h"

void InstallOfflineRooms() {
    OfflineRoomParts parts;
    // Nothing is built here: the rooms come into being when the front end calls this, and the
    // vector passed in then owns them.
    parts.makeRooms = [](std::vector<std::unique_ptr<COfflineRoom>>& rooms) {
        rooms.push_back(std::make_unique<COpsRoom>());
        rooms.push_back(std::make_unique<CTheaterRoom>());
        rooms.push_back(std::make_unique<CReferenceTocRoom>());
        rooms.push_back(std::make_unique<CReferenceRoom>());
        rooms.push_back(std::make_unique<COfflineBriefingRoom>());
    };
    parts.installWindows = InstallOfflineRoadWindows;
    parts.registerStrings = RegisterOfflineRoomStrings;
    SetOfflineRoomParts(std::move(parts));
}
