#include "missions/plane_type_access.h"

#include "aircraft/aircraft_types.h"

uint32_t MissionPlaneCapabilities(int type) {
    return GetPlaneCapabilities(type);
}

namespace {
const PlaneData* DataOf(int type) {
    if (type < 0 || type >= kPlaneTypeCount) {
        return nullptr;
    }
    return GetPlaneData(type);
}
}  // namespace

int32_t MissionPlaneHandling(int type) {
    const PlaneData* data = DataOf(type);
    return data ? data->handling : 0;
}

int32_t MissionPlaneDefaultStores(int type) {
    const PlaneData* data = DataOf(type);
    return data ? data->defaultStores : 0;
}

int32_t MissionPlaneStallSpeed(int type) {
    const PlaneData* data = DataOf(type);
    return data ? data->stallSpeed : 0;
}

std::string MissionPlaneTypeName(int type) {
    char buffer[64] = {};
    LoadPlaneTypeName(type, buffer, sizeof buffer);
    return buffer;
}
