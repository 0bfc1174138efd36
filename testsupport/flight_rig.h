// A headless flight for tests, the flight-test tool and the benchmarks: the built-in aircraft
// catalogue, 81 cleared aircraft records, an offline flight with fresh flight-wide state,
// recording hooks over a flat world (sea-level ground, no objects unless asked), and helpers
// that put an aircraft in the air or on the ground and step it tick by tick.
#pragma once

#include <cstdint>
#include <string>

#include "sim/model/aircraft_table.h"
#include "testsupport/flight_fakes.h"

class FlightRig {
public:
    FlightRig();
    ~FlightRig();
    FlightRig(const FlightRig&) = delete;
    FlightRig& operator=(const FlightRig&) = delete;

    // Starts a new flight: every record cleared, flight-wide state reset, tick `start`.
    void NewFlight(uint32_t start = 1000);
    // Creates an aircraft of `type` in `slot` (0 = the player's) standing on the ground at
    // the origin, heading `heading`, engines off.
    Aircraft& OnGround(int type, int slot = 0, int16_t heading = 0);
    // Creates an aircraft flying level at `altitude` (1/128 m) and `speed` (1/64 m/s) with
    // its engines running, gear up and the lever at `lever`.
    Aircraft& InAir(int type, int32_t altitude, int32_t speed, int lever = 200, int slot = 0);
    // Starts every engine of the aircraft.
    static void StartEngines(Aircraft& a);
    // Advances the clock by `ticks`, stepping the aircraft every tick; stops early when the
    // flight of the aircraft ends. Returns the ticks stepped.
    int Step(Aircraft& a, int ticks);
    // True once the hooks saw the end of the aircraft's flight.
    bool Ended() const { return hooks.LastEndReason() != -100; }

    RecordingFlightHooks hooks;
    uint32_t now = 0;
    std::string error;  // catalogue load error, if any
};

namespace testsupport {

// The first computer aircraft of the flight in use (slot 1 on), or null.
Aircraft* FirstComputerAircraft();
// `other` put `distance` fine units ahead of `own` along its heading, at its altitude and
// with its heading.
void PutAhead(Aircraft& other, const Aircraft& own, int32_t distance);

}  // namespace testsupport
