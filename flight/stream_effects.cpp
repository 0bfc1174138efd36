#include "flight/stream_effects.h"

#include <array>

#include "flight/flight_sound.h"

#include "aircraft/aircraft_types.h"
#include "core/game_clock.h"
#include "flight/flight_run.h"
#include "flight/flight_scene.h"
#include "flight/mission_flight.h"
#include "net/pkt_stream.h"
#include "render/debris.h"
#include "render/object_shapes.h"
#include "render/visual_effects.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_globals.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"
#include "world/theater.h"

OwnAircraftView FlightStreamEffects::OwnAircraft() {
    OwnAircraftView v;
    const Aircraft* a = g_aircraft[0];
    if (!a) return v;
    v.x = a->fineX;
    v.y = a->fineY;
    v.z = a->altitude * 64 / 312;
    v.heading = a->heading;
    v.bank = a->bank;
    v.pitch = a->pitch;
    v.type = a->type;
    v.country = a->country;
    return v;
}

void FlightStreamEffects::MoveOwnAircraft(int32_t x, int32_t y, int32_t z, int16_t heading, int16_t bank,
                                          int16_t pitch) {
    Aircraft* a = g_aircraft[0];
    if (!a) return;
    a->fineX = x;
    a->fineY = y;
    a->posX = x >> 4;
    a->posY = y >> 4;
    a->altitude = z * 312 / 64;
    a->heading = heading;
    a->bank = bank;
    a->pitch = pitch;
    BuildOrientation(*a);
}

void FlightStreamEffects::SetVisibilityScale(int32_t multiplier) { Hooks().SetVisibilityScale(multiplier); }

void FlightStreamEffects::WorldObjectDestroyed(int32_t objectId, uint32_t /*when*/) { SetObjectDestroyed(objectId, 1); }

void FlightStreamEffects::StartEffect(NetEffect /*effect*/, int32_t x, int32_t y, int32_t z) {
    Hooks().SpawnSmokePuff(x, y, z, g_gameTick);
}

void FlightStreamEffects::ThrowDebris(int32_t x, int32_t y, int32_t z, int pieces, int colour) {
    Hooks().SpawnDebris(x, y, z, 0, 0, 0, pieces, colour);
}

void FlightStreamEffects::ThrowSlotDebris(int slot) {
    if (FlightTerrainLoaded()) AddHitDebris(slot, g_gameTick);
}

void FlightStreamEffects::GroundBurst(int32_t x, int32_t y, int32_t /*z*/, int value, int burnSeconds) {
    // The record gives no drift: the smoke rises where the burst was.
    if (FlightTerrainLoaded()) AddGroundBurst(x, y, value, 0, burnSeconds, g_gameTick);
}

void FlightStreamEffects::AddImpactObject(int32_t x, int32_t y, uint32_t endTime, int /*flag*/) {
    // The world's impact object keeps a pointer to its record until the record's time is
    // up: the records live as long as the program, reused in turn like the stream's craters.
    static std::array<ImpactRecord, kPktCraterCount> impacts;
    static size_t next = 0;
    ImpactRecord& r = impacts[next];
    next = (next + 1) % impacts.size();
    r = ImpactRecord{};
    r.x = x;
    r.y = y;
    r.endTime = endTime;
    ::AddImpactObject(&r);
}

void FlightStreamEffects::ShowRemoteGunFire(int player, int station, int angleA, int angleB) {
    OnRemoteGunFire(player, station < 0 ? 0 : station, angleA, angleB, g_gameTick);
}

void FlightStreamEffects::SetGunSettings(int muzzleSpeed, int lifeByte, int radiusByte) {
    OnGunSettings(muzzleSpeed, lifeByte, radiusByte);
}

void FlightStreamEffects::ShowMessage(const char* text, int colour) {
    if (!text) return;
    if (run_.message) run_.message(text, colour);
    else AddMessageLine(text, colour);
}

void FlightStreamEffects::ShowFlightString(int number) { ShowFlightMessage(number); }

void FlightStreamEffects::EndFlight(int outcome) {
    if (run_.Running()) run_.EndOfFlight(outcome);
}

void FlightStreamEffects::SetFlightEndTime(uint32_t tick, bool continuousBattle) {
    // A continuous battle goes on: at that time the own aircraft starts again as well.
    if (continuousBattle && run_.Modes().headToHead) run_.RestartRound(static_cast<int32_t>(tick - g_gameTick));
    else run_.flightEndTime = tick;
}

bool FlightStreamEffects::ContinuousBattle() { return run_.Modes().continuousBattle; }

bool FlightStreamEffects::FilmPlayback() { return g_filmPlayback != 0; }

bool FlightStreamEffects::FilmRecording() { return Hooks().FilmRecording(); }

void FlightStreamEffects::LoadSlotShape(int type) {
    // Loaded once; the type's size (the slot's hit radius) comes with it.
    if (type >= 0 && type < kPlaneTypeCount) LoadFlightShapes({type});
}

void FlightStreamEffects::PlaySound(NetSound sound, int volume) { PlayStreamSound(sound, volume); }

void FlightStreamEffects::SetAmmunitionLevel(int level) {
    if (Aircraft* a = g_pCurAircraft) a->ammoRounds = AmmoLevelFromHost(level);
}

void FlightStreamEffects::SelectCrewStation(int station, int turretValue) {
    Aircraft* a = g_aircraft[0];
    if (!a || !(a->flags & kAircraftInUse) || a->type < 0 || a->type >= kPlaneTypeCount) return;
    const PlaneTypeEntry& type = GetPlaneTypeEntry(a->type);
    if (station < 0 || static_cast<size_t>(station) >= type.crewStations.size()) return;
    const int previous = a->crewStation;
    a->crewStation = static_cast<int16_t>(station);
    // The current aircraft again, with the new station's view.
    SelectAircraft(a);
    FlightHooks& h = Hooks();
    h.ResetWeapons(*a);
    if (g_localHits) h.SwitchGunStation(*a, station, previous);
    else h.SelectGunStation(*a, station);
    // The turret starts centred, or where the station keeps it.
    const bool keeps = static_cast<size_t>(station) < type.gunStations.size() && (type.gunStations[size_t(station)].flags & 0x4);
    a->stationAzim = static_cast<int16_t>(keeps ? turretValue : 0);
    a->stationElev = 0;
    // Offline, the pilot's seat and the crew's have their own cockpit art.
    if (run_.Modes().offline && (previous == 0) != (station == 0)) h.LoadCockpitArt(a->type, station);
    h.InvalidateFlightScreen();
}

void FlightStreamEffects::OwnAircraftDestroyed(int target, int reason, int propeller, int controls,
                                               int engineDamage, int fuelLeak, int failureBits) {
    Aircraft* a = g_aircraft[0];
    if (!a || !(a->flags & kAircraftInUse) || !run_.Running()) return;
    // The record's health is 0..84 (one character); the reason is the thrust level left.
    a->hitPoints = static_cast<int16_t>(target < 0 ? 0 : target > 84 ? 84 : target);
    ApplyAircraftDamage(reason, propeller, controls, fuelLeak, engineDamage, failureBits & 0xFF, *a);
}

void FlightStreamEffects::RecreateOpponentTarget() {
    // Head to head the one other aircraft is the only aircraft target: its records go, and
    // the next hit starts from the full strength of the type it flies.
    for (TargetRecord& r : g_targets)
        if (r.id != 0 && r.id < kFirstGunTarget) r.id = 0;
}

void FlightStreamEffects::ChooseStepMode() { SetSimStepMode(true); }
