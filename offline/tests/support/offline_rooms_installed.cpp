// The test programs that play the offline front end run with the offline rooms installed, as
// the game program installs them before its application starts.
#include <gtest/gtest.h>

#include "offline/offline_rooms.h"

namespace {

class OfflineRoomsInstalled : public ::testing::Environment {
public:
    void SetUp() override { InstallOfflineRooms(); }
};

[[maybe_unused]] ::testing::Environment* const kOfflineRooms =
    ::testing::AddGlobalTestEnvironment(new OfflineRoomsInstalled);

}  // namespace
