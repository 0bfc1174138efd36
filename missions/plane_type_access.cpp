/*
 * Answers questions about an aircraft type from its capability word and its flight-data record,
 * and converts speeds between stored and display units. Negative types have no record, so the
 * rules that depend on the type give them fixed answers. The record is reached through DataOf,
 * whose null outside the catalogue's range becomes 0 in the field getters.
 */
#include "missions/plane_type_access.h"

#include "aircraft/aircraft_types.h"
#include "missions/mission.h"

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

bool IsVehicleType(int type) {
    // The random vehicle, -4, does not count as a vehicle here, so GetTypeCeiling and
    // GetTypeMaxSpeed test for -4 on their own.
    return type >= 0 && (GetPlaneCapabilities(type) & kCapGroundVehicle) != 0;
}

int GetTypeCeiling(int type) {
    if (type == -4) return 0;
    if (type < 0) return 40000;
    if (IsVehicleType(type)) return 0;
    const PlaneData* data = DataOf(type);
    if (data && data->vehicleClass == kClassGreatWar) return 10000;
    if (data && (data->handling & kHandlingJet)) return 50000;
    return 40000;
}

int GetTypeMaxSpeed(int type) {
    if (type == -4) return 55;
    if (type < 0) return 500;
    const PlaneData* data = DataOf(type);
    const int top = data ? data->topSpeed : 0;
    return top * (IsVehicleType(type) ? 227 : 194) / 6400;
}

int GetTypeMaxBombs(int type) {
    switch (type) {
        case -3: return 12;
        case -2: return 8;
        case -1: return 2;
        case 21: return 0;
        default: return type < 0 ? 0 : MissionPlaneDefaultStores(type);
    }
}

bool CanCarryTorpedo(int type) {
    return type >= 0 && (MissionPlaneHandling(type) & kHandlingTorpedo) != 0;
}

int SpeedToDisplay(int32_t stored, bool vehicle) {
    const int64_t factor = vehicle ? 227 : 194;
    // Adding 3200, half of 6400, rounds to the nearest unit and makes up for the truncation in
    // DisplayToSpeed. 100 knots is stored as 640000 / 194 = 3298; on the way back 3298 * 194 =
    // 639812 alone would give 99, and with 3200 added it gives 100.
    return static_cast<int>((int64_t{stored} * factor + 3200) / 6400);
}

int32_t DisplayToSpeed(int display, bool vehicle) {
    return static_cast<int32_t>(int64_t{display} * 6400 / (vehicle ? 227 : 194));
}

bool CanFlyAttack(int type, int32_t bombs, int32_t groupBits, int kind) {
    const int32_t handling = MissionPlaneHandling(type);
    switch (kind) {
        case kAttackLevelBomb:
            // A torpedo (bombs below 0) passes without a bomb bay; a catalogue type with 0 bombs
            // fails.
            return type < 0 ? type == -3 : (bombs > 0 && (handling & kHandlingBombBay)) || bombs < 0;
        case kAttackDiveBomb:
            return type < 0 ? type == -2
                            : bombs > 0 && (handling & kHandlingBombing) && (handling & kHandlingFighterSight);
        case kAttackStrafe:
            return type < 0 ? type == -2 || type == -1 : (handling & kHandlingFighterSight) != 0;
        case kAttackParatroopers: return (groupBits & kPlanParatroopers) != 0;
        case kAttackResupply: return (groupBits & kPlanCargo) != 0;
        default: return false;
    }
}
