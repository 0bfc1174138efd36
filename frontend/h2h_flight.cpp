/*
 * Carries an agreed head-to-head match into the flight: the theater's objects and airfield list,
 * the user's choices, the flight globals and the world. The airfield functions read the object
 * data in place, so LoadH2HTheater has to succeed before them. AgreeH2HMatch leaves the match in
 * g_H2HLink for the flight, and in each settings pair used here index 0 is this side.
 */
#include "frontend/h2h_flight.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "flight/flight_run.h"
#include "flight/mission_flight.h"
#include "frontend/h2h_link.h"
#include "net/airfield_list.h"
#include "platform/base/files.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

int32_t g_H2HLoadedTheater = -1;

}  // namespace

std::string H2HTheaterStem(int32_t theater) { return theater == 1 ? "terhtpac" : "terhteur"; }

bool LoadH2HTheater(int32_t theater) {
    if (theater == g_H2HLoadedTheater) return true;
    // Installed before ODT_Load so that the load can use it. A mode with 'w' or 'a' opens in the
    // temporary directory, other modes in the support directory.
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        const bool writing = std::strchr(mode, 'w') || std::strchr(mode, 'a');
        return FOpenDataFile(writing ? kDirTemp : kDirSupport, name, mode, nullptr);
    });
    const std::string odt = H2HTheaterStem(theater) + ".odt";
    if (ODT_Load(odt.c_str(), 0) != 1) {
        // A failed load leaves no theater on record, so the next call tries again, even for the
        // one held before.
        g_H2HLoadedTheater = -1;
        return false;
    }
    g_H2HLoadedTheater = theater;
    return true;
}

// Needed once the object data was replaced or freed elsewhere: LoadH2HTheater would otherwise
// return true on the number alone.
void ForgetH2HTheater() { g_H2HLoadedTheater = -1; }

std::vector<int32_t> H2HAirfieldNumbers() {
    std::vector<int32_t> numbers;
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD && n >= 0; n = ODT_NextAirfield()) numbers.push_back(n);
    return numbers;
}

void BuildH2HAirfieldList() {
    std::vector<FlightAirfield> list;
    for (const int32_t n : H2HAirfieldNumbers()) {
        const FineUnits* p = ODT_GetAirfieldPosition(n);
        const char* name = ODT_GetAirfieldName(n);
        const int32_t object = ODT_GetAirfieldObject(n);
        // A null position becomes 0, 0, 0, a null name an empty string, and a negative object
        // number gives country 0.
        list.push_back(MakeFlightAirfield(n, p ? p[0] : 0, p ? p[1] : 0, p ? p[2] : 0,
                                          static_cast<uint32_t>(ODT_GetAirfieldFlags(n)),
                                          object >= 0 ? ODT_GetObjectCountry(object) : 0, name ? name : ""));
    }
    SetFlightAirfields(std::move(list));
}

void AgreeH2HMatch(const H2HSettings& s, const H2HMatch& match) {
    g_User.SetPlane(static_cast<int16_t>(s.plane[0]));
    g_User.SetFuel(static_cast<int16_t>(s.fuel[0]));
    // Settings count countries 0..2, the user 1..3: country 2 is stored as 3.
    g_User.SetCountry(static_cast<int16_t>(s.country[0] + 1));
    g_User.SetContinuousBattle(s.continuous);
    if (match.airStart) {
        g_User.SetTakeoffOverride(match.start.x, match.start.y, match.startAltitude,
                                  static_cast<int16_t>(match.start.heading), static_cast<int16_t>(match.takeOffField));
    } else {
        g_User.SetField(static_cast<int16_t>(match.takeOffField));  // clears the override
    }
    g_H2HLink.SetAgreedMatch(s, match);
}

FlightModeInput H2HFlightModes(const H2HMatch& match) {
    FlightModeInput in;
    in.headToHead = true;
    in.flightOptions = match.flightFlags;
    return in;
}

void ApplyH2HMatch(const H2HSettings& s, const H2HMatch& match) {
    g_curPlaneType = static_cast<int16_t>(s.plane[0]);
    g_chosenPlane = g_curPlaneType;
    g_curCountry = static_cast<int16_t>(s.country[0] + 1);
    g_curStation = 0;
    g_flightSettings.fuelPercent = s.fuel[0];
    g_flightOptions = match.flightFlags;
}

void StartH2HMatchWorld(FlightRun& run, MissionFlight& flight, const H2HMatch& match, uint32_t now) {
    // Set before the reset, which makes the aircraft on this field.
    run.takeoffField = match.takeOffField;
    run.ResetFlightWorld(now);
    StartFlightWeapons(0, now);
    // A local flight without a mission: the take-off override puts an air start in the air.
    flight.EnterFlightByMode(now);
}
