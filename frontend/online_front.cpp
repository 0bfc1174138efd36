/*
 * Keeps the online callbacks the program installs, in storage built on first use.
 */
#include "frontend/online_front.h"

namespace {
OnlineRoomParts& Parts() {
    static OnlineRoomParts parts;
    return parts;
}
}  // namespace

void SetOnlineRoomParts(OnlineRoomParts parts) { Parts() = std::move(parts); }
const OnlineRoomParts& GetOnlineRoomParts() { return Parts(); }
