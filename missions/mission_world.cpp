#include "missions/mission_world.h"

namespace {

// A theater with nothing in it: every walk ends at once and every lookup fails.
class EmptyWorld final : public MissionWorld {
public:
    int32_t FirstFacility(int) override { return -1; }
    int32_t NextFacility(int) override { return -1; }
    int32_t FacilityCount(int) override { return 0; }
    int32_t FacilityObject(int, int32_t) override { return -1; }
    int32_t FacilityOfObject(int, int32_t) override { return -1; }
    int32_t SetFacilityName(int, int32_t, const std::string&) override { return -1; }
    int32_t GetObjectType(int32_t) override { return -1; }
    bool GetObjectPosition(int32_t, WorldPoint*) override { return false; }
    int32_t GetObjectCountry(int32_t) override { return -2; }
    int32_t SetObjectCountry(int32_t, int32_t) override { return -2; }
    bool GetAirfieldPosition(int32_t, WorldPoint*) override { return false; }
    int32_t FindNearestObject(int32_t, int32_t, int32_t) override { return -2; }
    int32_t FindNearestSite(int32_t, int32_t, int32_t) override { return -2; }
    int32_t FindNearestAirfield(int32_t, int32_t, int32_t, int32_t) override { return -3; }
    int32_t LoadObjectListBodies(int32_t) override { return -2; }
    int32_t FirstObjectList(int32_t, int32_t*, int32_t*) override { return -9; }
    int32_t NextObjectList(int32_t*, int32_t*) override { return -9; }
    const int32_t* GetObjectListMembers(int32_t, int32_t) override { return nullptr; }
    int32_t SetGunRange(int32_t, float) override { return -6; }
};

EmptyWorld g_emptyWorld;
MissionWorld* g_world = &g_emptyWorld;

}  // namespace

MissionWorld& GetMissionWorld() {
    return *g_world;
}

void SetMissionWorld(MissionWorld* world) {
    g_world = world ? world : &g_emptyWorld;
}
