// The flight's world hooks answered from the loaded theater: airfield placements and flags
// from the world database, the country of the nearest site, the object type of an id and
// segment probes through the world terrain. The game program, the flight runner and the
// headless flights put WithTheater over their other hooks, so every flight asks the theater
// it flies in.
#pragma once

#include <cstdint>

#include "sim/model/flight_hooks.h"

// The placement of an airfield number in flight units with its heading; false when the
// loaded world database holds no such airfield (the outputs are left alone).
bool TheaterAirfieldPlacement(int airfield, int32_t* x, int32_t* y, int32_t* z, int16_t* heading);
// The airfield's flag word; -3 for an airfield the database does not hold.
int32_t TheaterAirfieldFlags(int airfield);
// The country (0..3) of the site nearest to a fine-unit point; -2 when there is none.
int32_t TheaterNearestSiteCountry(int32_t fineX, int32_t fineY);
// The world object type of an id; -1 for an id the database does not hold.
int32_t TheaterObjectType(int32_t id);
// Probes the segment (fine units) through the world terrain with the probe flags; the hit
// count (0 when nothing is hit or no terrain is loaded) with the hits in `out`.
int32_t TheaterProbeSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                            int32_t y1, int32_t z1, int32_t mode);

template <class Base>
class WithTheater : public Base {
public:
    using Base::Base;
    bool AirfieldPlacement(int placement, int32_t* x, int32_t* y, int32_t* z, int16_t* heading) override {
        return TheaterAirfieldPlacement(placement, x, y, z, heading);
    }
    int32_t AirfieldFlags(int placement) override { return TheaterAirfieldFlags(placement); }
    int32_t NearestSiteCountry(int32_t fineX, int32_t fineY) override {
        return TheaterNearestSiteCountry(fineX, fineY);
    }
    int32_t ObjectType(int32_t id) override { return TheaterObjectType(id); }
    int32_t ProbeTerrainSegment(TerrainProbeResult* out, int32_t x0, int32_t y0, int32_t z0, int32_t x1,
                                int32_t y1, int32_t z1, int32_t mode) override {
        return TheaterProbeSegment(out, x0, y0, z0, x1, y1, z1, mode);
    }
    // The world's water flag stays the default: no theater file carries one, and open water
    // is told by the object type of the surface (26).
};
