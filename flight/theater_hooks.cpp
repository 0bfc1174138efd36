/*
 * Answers the flight's world questions by passing them to the world database and the terrain
 * prober, with a missing airfield reported as false and missing terrain as zero hits.
 */
#include "flight/theater_hooks.h"

#include "world/terrain.h"
#include "world/theater.h"
#include "world/world_objects.h"

bool TheaterAirfieldPlacement(int airfield, int32_t* x, int32_t* y, int32_t* z, int16_t* heading) {
    // The range check has to come before the narrowing to 16 bits below, where 65539 would turn
    // into airfield 3.
    if (airfield < 0 || airfield > 0xFFFF || ODT_GetAirfieldObject(airfield) == ODT_NO_AIRFIELD) return false;
    FlightUnits px = 0, py = 0, pz = 0;
    int16_t h = 0;
    GetAirfieldPlacement(static_cast<uint16_t>(airfield), &px, &py, &pz, &h, nullptr);
    *x = px;
    *y = py;
    *z = pz;
    *heading = h;
    return true;
}

int32_t TheaterAirfieldFlags(int airfield) { return ODT_GetAirfieldFlags(airfield); }

int32_t TheaterNearestSiteCountry(int32_t fineX, int32_t fineY) { return ODT_GetNearestSiteCountry(fineX, fineY); }

int32_t TheaterObjectType(int32_t id) { return ODT_GetObjectType(id); }

int32_t TheaterProbeSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1,
                            int32_t z1, int32_t mode) {
    out->count = 0;
    if (!g_World || g_World->terrain < 0) return 0;
    // A failed probe counts as no hits, whatever it wrote to the count.
    if (TRNL_ProbeSegment(out, g_World->terrain, x0, y0, z0, x1, y1, z1, mode) != TRNL_OK) out->count = 0;
    return out->count;
}
