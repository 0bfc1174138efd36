/*
 * Carries film data to and from the aircraft in slot 0. FilmAircraftSource reads its fields into
 * the recorder's structures, and FilmAircraftWorld writes a film's poses and states back into the
 * same fields. PlaceOwn and ApplyState set fields directly, while FlyOwn lets the flight model
 * move the aircraft. With no aircraft in use in slot 0, the reads return default structures and
 * these writes do nothing. Timed flags need no aircraft: TimedFlag queues an object's restore and
 * Frame lets the due ones expire.
 */
#include "films/film_flight.h"

#include <algorithm>

#include "aircraft/aircraft_types.h"
#include "render/smoke_emitters.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

// Looked up afresh on each call, so no pointer is kept from one call to the next. A filled slot
// without the in-use flag counts as empty.
Aircraft* FilmFlightOwn() {
    Aircraft* a = g_aircraft[0];
    return a && (a->flags & kAircraftInUse) ? a : nullptr;
}

}  // namespace

FilmStartInfo FilmAircraftSource::GetStart() {
    FilmStartInfo s;
    if (const Aircraft* a = FilmFlightOwn()) {
        // The type is handed over one higher than the flight's own number, so type 0 becomes 1;
        // GetPosition does the same.
        s.aircraftType = a->type + 1;
        s.crewStation = a->crewStation;
        s.x = a->posX;
        s.y = a->posY;
        s.z = a->altitude;
    }
    return s;
}

FilmSnapshot FilmAircraftSource::GetSnapshot() {
    FilmSnapshot s;
    if (const Aircraft* a = FilmFlightOwn()) {
        const uint32_t caps = GetPlaneCapabilities(a->type);
        s.anyEngineRunning = a->enginesRunning != 0;
        s.boostOn = a->boostOn != 0;
        s.throttle = a->throttleLever;
        s.retractableGear = (caps & 0x10) != 0;
        s.gearBits = a->gearState;
        s.rudder = a->rudder;
        s.warningLamps = a->warnLights;
        s.hasFlaps = (caps & 0x40) != 0;
        // The flap setting being moved to is taken, not the position reached so far, and is held
        // to 0..100.
        s.flaps = std::clamp<int>(a->flapTarget, 0, 100);
        s.vehicleClass3 = a->vehicleClass == 3;
        s.gearSelector = a->vehicleGear;
        s.fuel = a->fuel;
        s.fullFuel = a->fuelCapacity;
        s.engineGauge = std::max<int32_t>(a->engineHealthAvg, 0);
        s.extraGauge = a->mach;
        s.autopilot = a->autopilotMode ? 1 : 0;
        s.ammunition = a->ammoRounds;
        s.country = a->country;
    }
    return s;
}

FilmPositionInfo FilmAircraftSource::GetPosition() {
    FilmPositionInfo p;
    if (const Aircraft* a = FilmFlightOwn()) {
        p.aircraftType = a->type + 1;
        p.x = a->posX;
        p.y = a->posY;
        p.z = a->altitude;
        p.heading = a->heading;
        p.pitch = a->pitch;
        p.bank = a->bank;
        p.airspeed = a->airspeed;
        p.verticalSpeed = a->climbRate;
        p.gLoad = a->gLoad;
        p.stickX = a->stickRoll;
        p.stickY = a->stickPitch;
    }
    return p;
}

std::vector<FilmRestoreEntry> FilmSceneTimedRestores::Entries() {
    std::vector<FilmRestoreEntry> out;
    for (const auto& [tick, id] : TimedRestoreEntries()) out.push_back(FilmRestoreEntry{tick, id});
    return out;
}

bool FilmAircraftWorld::LoadTheater(const FilmRecord::Theater& t) {
    // The flight loads a theater's object data alone (the terrain is drawn by the 3D view
    // once it has one); the names are plain file names of the support folder.
    if (!FilmIsPlainFileName(t.objects) || t.objects[0] == 0) return false;
    // A rejected name returns before this, leaving the loaded data in place. Past this point the
    // old data is gone, and a failed load leaves the flag false, so the destructor does not free
    // it a second time.
    if (loaded) ODT_Free();
    loaded = ODT_Load(t.objects, 0) == 1;
    return loaded;
}

FilmAircraftWorld::~FilmAircraftWorld() {
    if (loaded) ODT_Free();
}

void FilmAircraftWorld::PlaceOwn(const FilmPose& p) {
    Aircraft* a = FilmFlightOwn();
    if (!a) return;
    // A film is outside input: its place is kept within the world's reach (the fine units
    // of a far place would overflow) and between sea level and the highest a flight reaches.
    const int32_t x = std::clamp(p.x, -kFilmFarthest, kFilmFarthest);
    const int32_t y = std::clamp(p.y, -kFilmFarthest, kFilmFarthest);
    a->posX = x;
    a->posY = y;
    // At the farthest place, 2^26 * 16 = 2^30, which still fits in 32 bits.
    a->fineX = x * 16;
    a->fineY = y * 16;
    a->altitude = std::clamp(p.altitude, 0, kFilmHighestAltitude);
    a->heading = p.heading;
    a->pitch = p.pitch;
    a->bank = p.bank;
    a->airspeed = static_cast<int16_t>(p.airspeed);
    a->gLoad = p.gLoad;
    // Must follow the three angles, since the orientation is built from them, and come before the
    // copy to the view below.
    BuildOrientation(*a);
    // The cockpit view looks along the recorded attitude, not along a view attitude the
    // flight model left behind.
    std::copy(std::begin(a->orient), std::end(a->orient), a->viewOrient);
}

void FilmAircraftWorld::ApplyState(int kind, int value) {
    Aircraft* a = FilmFlightOwn();
    if (!a) return;
    switch (kind) {
        case kFilmGear:
            // Flips only the lowest bit: 0 is stored as 1, and 1 as 0.
            a->gearState = static_cast<int16_t>(value ^ 1);
            break;
        case kFilmThrottle:
        case kFilmThrottleBoost:
            // Both kinds carry the lever position; the kind itself tells whether boost is on, so a
            // plain throttle record also switches boost off.
            a->boostOn = kind == kFilmThrottleBoost ? 1 : 0;
            a->throttleLever = static_cast<int16_t>(value);
            break;
        case kFilmRudder:
            // The film's value is centred on 128: 128 gives 0, 0 gives -128 and 255 gives 127.
            a->rudder = static_cast<int16_t>(value - 128);
            break;
        case kFilmFlaps:
            // Position and target are set together, so the flaps are at once where the film has
            // them, with no travel left between the two.
            a->flapPos = a->flapTarget = static_cast<int16_t>(value);
            break;
        case kFilmWarningLamps:
            if (a->warnLights != value) a->warnLights = static_cast<int16_t>(value);
            break;
        case kFilmGearSelector:
            a->vehicleGear = static_cast<int16_t>(value);
            break;
        case kFilmEngine: {
            // Values 2 and 3 stop the engines; any other value falls through to the start below.
            if (value == 2 || value == 3) {
                ResetEngineStart(*a);
                a->enginesRunning = 0;
                break;
            }
            // An engine start or running engines: every engine runs and is heard.
            const int count = std::clamp<int>(a->engineCount, 0, 6);
            // One bit per engine: four engines give 15, six give 63, none gives 0. The clamp keeps
            // the shift within range.
            const int mask = (1 << count) - 1;
            a->enginesRunning = static_cast<int16_t>(mask);
            // Only engines not yet marked as started are passed on: with mask 15 and engines 0 and
            // 1 started (3), the call gets 12.
            StartEngineSounds(*a, mask & ~a->enginesStarted);
            break;
        }
        case kFilmFuel:
            // The value counts in 128ths of a full load, so 64 gives half the capacity and 128 all
            // of it.
            a->fuel = (value * a->fuelCapacity) >> 7;
            break;
        case kFilmEngineGauge:
            // The same 128ths scale, here of 7500: 64 gives 3750.
            a->engineHealthAvg = (value * 7500) >> 7;
            break;
        case kFilmExtraGauge:
            a->mach = static_cast<decltype(a->mach)>(value);
            break;
        case kFilmAutopilot:
            a->autopilotMode = value;
            break;
        case kFilmAmmunition:
            a->ammoRounds = static_cast<int16_t>(value);
            break;
        case kFilmCountry:
            a->country = static_cast<int16_t>(value);
            break;
        default:
            break;
    }
}

void FilmAircraftWorld::TimedFlag(int32_t object, uint32_t restoreTick) {
    // The range check comes before the narrowing to 16 bits, where 65536 would turn into object 0.
    if (object < 0 || object > 0xFFFF) return;
    const auto id = static_cast<uint16_t>(object);
    // The restore is queued before the object is destroyed. If it cannot be queued the object is
    // left alone, as it would otherwise go down with no restore due from this call.
    if (TimedRestorePending(id) || !AddTimedRestore(restoreTick, id)) return;
    SetObjectDestroyed(object, 1);
}

void FilmAircraftWorld::Frame(uint32_t now) { ExpireTimedFlags(now); }

void FilmAircraftWorld::FlyOwn(uint32_t now) {
    Aircraft* a = FilmFlightOwn();
    if (!a) return;
    // StepAircraft is given only the tick, so the aircraft is set as the current one first.
    g_pCurAircraft = a;
    StepAircraft(now);
}
