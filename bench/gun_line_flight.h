// A benchmark's flight whose guns fire through the weapons and whose weapon records go
// into the flight's own outgoing line: the rig's new flight, the run paced by a clock that
// counts one millisecond a call, and the flight that writes the lines.
#pragma once

#include <cstdint>

#include "flight/mission_flight.h"
#include "flight/stream_weapon_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"
#include "testsupport/flight_rig.h"

struct GunLineFlight {
    GunLineFlight() {
        rig.NewFlight(now);
        hooks.record = false;
        hooks.groundObject = 0;
        SetFlightHooks(&hooks);
        SetWeaponHooks(&records);
        run.clock = [this] { return ++now; };
    }
    ~GunLineFlight() {
        SetWeaponHooks(nullptr);
        SetFlightHooks(&rig.hooks);
    }
    GunLineFlight(const GunLineFlight&) = delete;
    GunLineFlight& operator=(const GunLineFlight&) = delete;

    FlightRig rig;
    FlightRun run;
    MissionFlight flight{run};
    uint32_t now = 1000;
    WithWeapons<RecordingFlightHooks> hooks;
    WithStreamRecords<WeaponHooks> records{flight};
};
