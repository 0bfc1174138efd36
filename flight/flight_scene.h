// What a flight sets up for its 3D view: the theater's terrain (its ".btf" beside the object
// data, read through the world file opener) with the scene's world services and effect
// state, the computer aircraft as moving objects of the terrain, the drawing record of an
// aircraft and the camera's view of the flown aircraft. The game program's flight and the
// headless flight both load the terrain here.
#pragma once

#include <string>

#include "render/camera.h"
#include "render/object_draw.h"
#include "render/part_animations.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/player_slots.h"
#include "sim/weapons/weapon_hooks.h"

struct Aircraft;

// The terrain file of a theater's object data file: the same stem with ".btf".
std::string FlightTerrainFileFor(const std::string& objectDataFile);

// Opens the terrain file (a name the world file opener finds), loads its block shapes and
// makes the world's terrain view; resets the scene's effects, debris and smoke and installs
// the scene's world services. On failure the world is left without a terrain, the error says
// why and false is returned.
bool LoadFlightTerrain(const std::string& terrainFile, std::string* error);
// Closes the terrain and what LoadFlightTerrain set up (nothing when none is loaded).
void FreeFlightTerrain();
bool FlightTerrainLoaded();

// Keeps one moving terrain object (a kind-1 follower whose data is the aircraft record) for
// every computer aircraft in use, at its position; drops those whose aircraft ended.
// Returns how many are placed.
int SyncFlightAircraftObjects();
// A stream flight's other players' aircraft as the last frame showed them: bit n for player
// slot n (0..15) drawn on the screen; the slot's point relative to the view's centre (pixels)
// and its distance (fine units / 24). None on the map or offline.
inline constexpr int16_t kSlotOffScreen = -32768;
uint16_t SlotsOnScreenMask();
bool SlotSightPoint(int slot, int32_t* x, int32_t* y, int32_t* depth);

// The drawing record of an aircraft: its type's shape at its position and attitude.
void AircraftDrawRecord(const Aircraft& a, ShapeDrawObject* out);
// The scene's aircraft-record hook: data is an Aircraft of the flight.
bool FlightAircraftRecord(void* data, ShapeDrawObject* out);

// The camera's view of an aircraft: position, eye height and attitude.
void CameraFromAircraft(const Aircraft& a, CameraAircraft* out);
// Points the camera at the flown aircraft (g_pCurAircraft) and sets it (SetupViewCamera);
// false when no aircraft is flown.
bool SetupFlightCamera(int32_t viewCentreX);

// The scene's effects of the flight (nothing while no terrain is loaded; positions in
// coarse units):
// one smoke puff of a smoking aircraft;
void FlightSmokePuff(int32_t x, int32_t y, int32_t z, uint32_t now);
// `count` pieces (at most 10) thrown from a hit aircraft with its velocity (coarse units a
// second) in its debris colour;
void FlightHitDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int count, int colour);
// the explosion of an aircraft lost;
void FlightExplosion(int32_t x, int32_t y, int32_t z);
// a hit on a ground object or building: its blast, smoke and pieces, where it is in sight.
void FlightObjectHit(int32_t objectId);

// The moving parts (propellers, gear) of the own aircraft and of the other players' slots:
// one part-state array each, made once and kept while the program runs; the shapes' engine
// counts come from the aircraft types. False when the arrays cannot be made.
bool AllocFlightPartStates();
// The own aircraft's parts follow its engines, throttle and gear; reset for a new type.
void StartOwnPartAnimations(const Aircraft& a, uint32_t now);
void ResetOwnPartAnimations(int type, uint32_t now);
// Advances the own aircraft's parts to the tick (each drawn frame).
void AdvanceOwnPartAnimations(uint32_t now);
// The engine count of an aircraft type (1 for a type without flight data).
int32_t PlaneEngineCount(int32_t type);

// The flight model's and the weapons' effects drawn by the scene. The game program puts
// them over its hooks; a flight without a scene (the headless ones) keeps the defaults.
template <class Base>
class WithSceneEffects : public Base {
public:
    using Base::Base;
    void SpawnSmokePuff(int32_t x, int32_t y, int32_t z, uint32_t now) override { FlightSmokePuff(x, y, z, now); }
    void SpawnDebris(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, int count,
                     int colour) override {
        FlightHitDebris(x, y, z, vx, vy, vz, count, colour);
    }
};
template <class Base>
class WithScenePartAnimations : public Base {
public:
    using Base::Base;
    bool AllocPartStates() override { return AllocFlightPartStates(); }
    void StartPartAnimations(const Aircraft& a, uint32_t now) override { StartOwnPartAnimations(a, now); }
    void ResetPartAnimations(int type, uint32_t now) override { ResetOwnPartAnimations(type, now); }
    void UpdateSlotPartAnimations(int playerSlot, uint32_t now) override;
};
template <class Base>
void WithScenePartAnimations<Base>::UpdateSlotPartAnimations(int playerSlot, uint32_t now) {
    if (playerSlot >= 0 && playerSlot < kPlayerSlotMax)
        UpdatePlanePartAnimations(g_PlayerSlots[size_t(playerSlot)], static_cast<int32_t>(now));
}
template <class Base>
class WithSceneWeaponEffects : public Base {
public:
    using Base::Base;
    void SpawnExplosion(int32_t x, int32_t y, int32_t z) override { FlightExplosion(x, y, z); }
    void SpawnObjectHitEffects(int32_t id) override { FlightObjectHit(id); }
    // The sight hits of a flight whose bullets the host resolves.
    uint16_t TargetsOnScreenMask() override { return SlotsOnScreenMask(); }
    bool SlotScreenPoint(int slot, int32_t* x, int32_t* y, int32_t* depth) override {
        return SlotSightPoint(slot, x, y, depth);
    }
};
