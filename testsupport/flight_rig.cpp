/*
 * Sets up a flight without a screen and drives it tick by tick. The constructor makes sure the
 * aircraft catalogue is loaded, installs the recording hooks and starts a flight; then OnGround or
 * InAir creates an aircraft, and Step advances it. The flight model works on global state, so one
 * rig should live at a time, and NewFlight has to put those globals back before another flight.
 */
#include "testsupport/flight_rig.h"

#include "core/fixed_math.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/model/player_slots.h"

FlightRig::FlightRig() {
    if (!PlaneCatalogueLoaded()) LoadBuiltInPlaneCatalogue(&error);
    SetFlightHooks(&hooks);
    NewFlight();
}

FlightRig::~FlightRig() {
    // Detached first, because the hooks are a member and the global pointer would outlive them.
    SetFlightHooks(nullptr);
    FreeAircraftRecords();
    // Taken by reference so that the global entry itself becomes null and is not deleted twice.
    for (PilotData*& p : g_pilotData) {
        delete p;
        p = nullptr;
    }
}

void FlightRig::NewFlight(uint32_t start) {
    // Of the fake world only groundObject is reset below; groundZ, record and the other fields
    // keep their values from the flight before.
    hooks.calls.clear();
    hooks.endReason = -100;
    hooks.groundObject = 0;  // open sea-level ground: no world object under anything
    now = start;
    g_gameTick = start;
    g_offlineSim = 1;
    g_filmPlayback = 0;
    g_headToHead = 0;
    g_localHits = 1;
    g_flightSettings = FlightSettings{};
    ResetFlightModelState();
    // A fixed seed makes flights with the same steps draw the same random numbers.
    g_randomState = 12345;
    ClearErrorState();
    LoadFlightData();
    g_PlayerSlotCount = kOfflinePlayerSlots;
    ResetPlayerSlots();
}

Aircraft& FlightRig::OnGround(int type, int slot, int16_t heading) {
    // CreatePlaneSlot is not passed the type, country or station, so these globals have to be set
    // before the call.
    g_curPlaneType = static_cast<int16_t>(type);
    g_curCountry = 1;
    g_curStation = 0;
    CreatePlaneSlot(0, slot, slot == 0);
    Aircraft& a = *g_aircraft[slot];
    a.ammoRounds = 84;  // a full load of ammunition (the weapons would give it)
    // Slot 3 raises the count to 4, even if slots before it are empty; loops over the aircraft
    // therefore have to test for null.
    if (slot >= g_numAircraft) g_numAircraft = static_cast<int16_t>(slot + 1);
    a.heading = heading;
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
    return a;
}

void FlightRig::StartEngines(Aircraft& a) {
    // One bit for each engine: four engines give (1 << 4) - 1 = 15.
    a.enginesRunning = static_cast<int16_t>((1 << a.engineCount) - 1);
    a.enginesStarted = a.enginesRunning;
    a.enginesDead = 0;
}

Aircraft& FlightRig::InAir(int type, int32_t altitude, int32_t speed, int lever, int slot) {
    Aircraft& a = OnGround(type, slot);
    StartEngines(a);
    a.altitude = altitude;
    // An altitude of 12800 (100 m) gives 51200 / 312 = 164, the fraction dropped.
    a.altitudeCoarse = altitude * 4 / 312;
    a.airspeed = static_cast<int16_t>(speed);
    a.groundContact = 0;
    a.stalled = 0;
    a.liftClamped = 0;
    a.crashHandled = 0;
    a.rolledToStop = 0;
    a.pitch = 0;
    a.bank = 0;
    a.sinBank = 0;
    // 16384 stands for 1.0, the cosine of a level bank.
    a.cosBank = 16384;
    // Fixed gear keeps its wheel height; this has to be settled before floorAltitude is summed
    // below.
    if (a.handling & kHandlingRetractGear) {
        a.gearState = 0;
        a.wheelHeight = 0;
    }
    a.floorAltitude = a.wheelHeight + a.terrainHeight;
    SetThrottleSetting(a, static_cast<int16_t>(lever));
    a.indicatedAirspeed = static_cast<int16_t>(speed);
    a.speedShown = static_cast<int16_t>(speed);
    // Pitch and bank were changed after OnGround built the matrix, so it is rebuilt before the
    // copies are made.
    BuildOrientation(a);
    for (int i = 0; i < 9; ++i) a.pathOrient[i] = a.viewOrient[i] = a.orient[i];
    return a;
}

int FlightRig::Step(Aircraft& a, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        ++now;
        g_gameTick = now;
        SelectAircraft(&a);
        StepAircraft(now);
        // The tick that ended the flight counts: an end on the third tick returns 3. Until
        // NewFlight clears the reason, further calls stop after one tick.
        if (Ended()) return i + 1;
    }
    return ticks;
}

namespace testsupport {

Aircraft* FirstComputerAircraft() {
    for (int s = 1; s < g_numAircraft; ++s)
        if (g_aircraft[size_t(s)] && (g_aircraft[size_t(s)]->flags & kAircraftInUse)) return g_aircraft[size_t(s)];
    return nullptr;
}

void PutAhead(Aircraft& other, const Aircraft& own, int32_t distance) {
    int16_t sine = 0, cosine = 0;
    SinCosTenths(own.heading, &sine, &cosine);
    // The cosine is scaled by 16384, so at heading 0 a distance of 1000 adds 1000 to fineX. The
    // product is 32 bits wide, which limits distance to below 131072.
    other.fineX = own.fineX + cosine * distance / 16384;
    other.fineY = own.fineY + sine * distance / 16384;
    other.altitude = own.altitude;
    other.heading = own.heading;
}

}  // namespace testsupport
