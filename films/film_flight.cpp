#include "films/film_flight.h"

#include <algorithm>

#include "render/smoke_emitters.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

Aircraft* FilmFlightOwn() {
    Aircraft* a = g_aircraft[0];
    return a && (a->flags & kAircraftInUse) ? a : nullptr;
}

}  // namespace

FilmPose FilmPoseOf(const Aircraft& a) {
    FilmPose p;
    p.x = a.posX;
    p.y = a.posY;
    p.altitude = a.altitude;
    p.heading = a.heading;
    p.pitch = a.pitch;
    p.bank = a.bank;
    p.airspeed = a.airspeed;
    p.gLoad = a.gLoad;
    return p;
}

FilmStartInfo FilmAircraftSource::GetStart() {
    FilmStartInfo s;
    if (const Aircraft* a = FilmFlightOwn()) {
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
        s.throttle = a->throttleLever;
        s.fuel = a->fuel;
        s.fullFuel = a->fuelCapacity;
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

bool FilmAircraftWorld::LoadTheater(const FilmRecord::Theater& t) {
    // The flight loads a theater's object data alone (the terrain is drawn by the 3D view
    // once it has one); the names are plain file names of the support folder.
    if (!FilmIsPlainFileName(t.objects) || t.objects[0] == 0) return false;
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
    a->posX = p.x;
    a->posY = p.y;
    a->fineX = p.x * 16;
    a->fineY = p.y * 16;
    a->altitude = p.altitude;
    a->heading = p.heading;
    a->pitch = p.pitch;
    a->bank = p.bank;
    a->airspeed = static_cast<int16_t>(p.airspeed);
    a->gLoad = p.gLoad;
    BuildOrientation(*a);
    // The cockpit view looks along the recorded attitude, not along a view attitude the
    // flight model left behind.
    std::copy(std::begin(a->orient), std::end(a->orient), a->viewOrient);
}

void FilmAircraftWorld::ApplyState(int kind, int value) {
    Aircraft* a = FilmFlightOwn();
    if (!a) return;
    switch (kind) {
        case kFilmThrottle:
        case kFilmThrottleBoost:
            a->throttleLever = static_cast<int16_t>(value);
            break;
        case kFilmFuel:
            a->fuel = (value * a->fuelCapacity) >> 7;
            break;
        default:
            break;
    }
}

void FilmAircraftWorld::TimedFlag(int32_t object, uint32_t restoreTick) {
    if (object < 0 || object > 0xFFFF) return;
    const auto id = static_cast<uint16_t>(object);
    if (TimedRestorePending(id) || !AddTimedRestore(restoreTick, id)) return;
    SetObjectDestroyed(object, 1);
}

void FilmAircraftWorld::Frame(uint32_t now) { ExpireTimedFlags(now); }

void FilmAircraftWorld::FlyOwn(uint32_t now) {
    Aircraft* a = FilmFlightOwn();
    if (!a) return;
    g_pCurAircraft = a;
    StepAircraft(now);
}
