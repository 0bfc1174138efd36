#include "missions/plane_type_access.h"

#if __has_include("sim/aircraft_types.h")
#include "sim/aircraft_types.h"
#define MISSION_HAVE_CATALOGUE 1
#endif

uint32_t MissionPlaneCapabilities(int type) {
#ifdef MISSION_HAVE_CATALOGUE
    return GetPlaneCapabilities(type);
#else
    (void)type;
    return 0;
#endif
}

int32_t MissionPlaneHandling(int type) {
#ifdef MISSION_HAVE_CATALOGUE
    if (type < 0 || type >= kPlaneTypeCount) return 0;
    const PlaneData* data = GetPlaneData(type);
    return data ? data->handling : 0;
#else
    (void)type;
    return 0;
#endif
}

int32_t MissionPlaneDefaultStores(int type) {
#ifdef MISSION_HAVE_CATALOGUE
    if (type < 0 || type >= kPlaneTypeCount) return 0;
    const PlaneData* data = GetPlaneData(type);
    return data ? data->defaultStores : 0;
#else
    (void)type;
    return 0;
#endif
}

int32_t MissionPlaneStallSpeed(int type) {
#ifdef MISSION_HAVE_CATALOGUE
    if (type < 0 || type >= kPlaneTypeCount) return 0;
    const PlaneData* data = GetPlaneData(type);
    return data ? data->stallSpeed : 0;
#else
    (void)type;
    return 0;
#endif
}

std::string MissionPlaneTypeName(int type) {
#ifdef MISSION_HAVE_CATALOGUE
    char buffer[64] = {};
    LoadPlaneTypeName(type, buffer, sizeof buffer);
    return buffer;
#else
    (void)type;
    return "";
#endif
}
