// The weapons and damage of a flight: guns and their bullet rings, the display tracers,
// the hit tests, the target records with their strength, the damage states and failure
// rolls, the anti-aircraft guns, the crew gunners of multi-station aircraft, and the bomb
// table with bombs, shells and torpedoes. Units are the aircraft table's
// (sim/model/aircraft_table.h); strengths and hit powers are 16.16 fixed point.
//
// Everything here runs inside the simulation tick on the one thread. Every table is
// bounded: an index that comes from the in-flight stream, a mission or a film and lies
// outside its table is ignored.
//
// The flight model reaches these through its hooks (sim/model/flight_hooks.h); WithWeapons below
// routes those hooks here. What the weapons call above themselves (the in-flight stream,
// radio, scoring, effects, the film) goes through WeaponHooks (sim/weapons/weapon_hooks.h).
#pragma once

#include <array>
#include <cstdint>

#include "sim/model/aircraft_table.h"
#include "sim/model/flight_hooks.h"

// ---- settings the flight start copies -------------------------------------------------

struct WeaponSettings {
    int tracers = 1;           // the Tracers setting: display tracers are made
    int gunsightType = 1;      // the GunsightType setting (0: no lead sight)
    int detailFlags = 0;       // bit 0: hit flashes on other players' aircraft
    int realism = 0x30;        // the user's realism bits (flak hits on the own side)
    int openWater = 0;         // the theater has open water (torpedoes may run anywhere)
    // Offline with a mission: the mission's values (missionLoaded 0: none of them apply).
    int missionLoaded = 0;
    int enemyToughness = 10, friendlyToughness = 10, bomberToughness = 0;
    int difficulty1 = 2, difficulty2 = 1;
    int ammoLoad = 1;          // 0: ammunition is never used up
    int missionFlags = 0;      // bit 0x8: "We are under attack!" reports
    // The 3D view's sight figures (pixels): view scale, sight half sizes and zoom.
    int32_t viewScaleX = 256, viewScaleY = 256;
    int32_t sightHalfWidth = 40, sightHalfHeight = 40;
    int32_t viewZoom = 1;
    int32_t gunnerAimX = 0, gunnerAimY = 0;  // the gunner's aim point
};
extern WeaponSettings g_weaponSettings;

// Realism bits of g_flightOptions read by the weapons.
enum : int32_t {
    kOptHardHits = 0x10,       // only close hits count; two rounds per consumption
    kOptPlayerFailures = 0x20, // the player's aircraft takes failure rolls
    kOptGroundDynamicHits = 0x800,
};

// ---- gun settings -------------------------------------------------------------------

extern int32_t g_bulletLife, g_tracerLife;                // ticks (60)
extern int32_t g_bulletLifeShifted, g_tracerLifeShifted;  // the same << g_stepShift
extern int32_t g_maxBulletAge;                            // 60
extern int32_t g_hitRadiusFactor;                         // 3
extern int32_t g_pipperRange;                             // 1..8, hundreds of yards
extern int32_t g_lastRefusalTick;                         // last trigger refusal message
extern int32_t g_gunsFiring;                              // guns-firing state for sound
extern int32_t g_hitIntervalTicks;                        // 15 offline, 30 head-to-head
extern int32_t g_exitCountdown;                           // the exit countdown runs

// Every setting and table of the weapons back to its start (a new flight).
void ResetWeaponTables();
// The flight start's part: the tables reset, the anti-aircraft guns built from the world
// database (head-to-head or with a mission) and started. With a mission, `defenses` (when
// given) applies the mission's defences to the loaded guns before the table takes them.
void StartFlightWeapons(int missionLoaded, uint32_t now, void (*defenses)() = nullptr);

// ---- bullet ring ----------------------------------------------------------------------
//
// The ring's offsets run over twice its capacity so that a full ring and an empty one
// differ: the entry count is (write - read) mod 2 x capacity over the entry size, and
// an entry lies at offset mod capacity.

void InitBulletRing(Aircraft& a);
int BulletCount(const BulletRing& ring);
// Appends an entry; a full ring drops its oldest entry.
void BulletRingWrite(BulletRing& ring, const BulletEntry& e);
// The i-th entry from the oldest (0) on; i must be below BulletCount.
BulletEntry BulletRingAt(const BulletRing& ring, int i);
// Drops the oldest entries whose expiry lies before now.
void BulletRingExpire(BulletRing& ring, int32_t now);
// Where every entry of the ring is now (fine units), oldest first, as BulletPosition puts
// it, all at once: the arrays take kBulletRingEntries values. Returns the entry count.
int BulletRingPositions(const BulletRing& ring, int32_t now, int32_t* x, int32_t* y, int32_t* z);

// ---- tracer ring (display, shared) ----------------------------------------------------

struct TracerEntry {
    int32_t expiry;
    int32_t startTick;
    int32_t x, y, z;
    int16_t vx, vy, vz;
};
constexpr int kTracerEntries = 16200;
struct TracerRing {
    std::array<TracerEntry, kTracerEntries> entries;
    int32_t read = 0;   // oldest
    int32_t count = 0;
};
extern TracerRing g_tracers;
void AddTracer(const TracerEntry& e);
void ClearTracers();

// ---- remote gun fire (display) --------------------------------------------------------

struct RemoteGunFire {
    int16_t shooter, station, azimuth, elevation, repeat;
    int32_t nextTime;
};
constexpr int kRemoteGunFireEntries = 86;
extern std::array<RemoteGunFire, kRemoteGunFireEntries> g_remoteGunFire;
void ClearRemoteGunFire();
// Every remembered burst whose next time has come fires its tracers again (15 ticks on, while
// its repeat count lasts): the frame's projectile step calls it before it moves the tracers.
void RepeatRemoteGunFire(uint32_t now);

// ---- guns -----------------------------------------------------------------------------

void ResetWeapons(Aircraft& a);
void SelectGunStation(Aircraft& a, int station);
void StepPipperRange(int delta);
void UpdateGunSight(Aircraft& a);
void TriggerWeapons(uint32_t now, Aircraft& a);
void FireGuns(uint32_t now, Aircraft& a);
// The direction a gunner aims in (the view's gunner aim point, turned by the camera): a
// vector of about `length` in world axes. Gunner-station bullets fly along it.
void GunnerAimVector(const Aircraft& a, int32_t length, int16_t out[3]);
int UpdateBullets(uint32_t now, Aircraft& a);
// Where a bullet entry is now (fine units): its age is halved in two-tick steps and capped
// at the maximum bullet age.
void BulletPosition(const BulletEntry& e, int32_t now, int32_t* x, int32_t* y, int32_t* z);
int GetHitAspect(const Aircraft& target, const Aircraft& shooter);
int GetSlotHitAspect(int playerSlot, const Aircraft& shooter);
void StepTurret(Aircraft& a, uint32_t now);
// The host's gun settings: muzzle speed, bullet life byte (life = byte x 4 ticks, 0: 60)
// and hit radius byte (0: 3). A muzzle speed outside 1..2000 is brought into it.
void OnGunSettings(int muzzleSpeed, int lifeByte, int radiusByte);
// A shot of another player (playerId > 0) or of the own aircraft (0) for the display.
void ShowRemoteGunFire(int playerId, int station, int azimuth, int elevation, uint32_t now);
// The tracer turret rates (the turret actions and the joystick set them).
extern int32_t g_turretElevRate, g_turretTravRate;
extern int32_t g_turretModifierHeld;  // keyboard modifier 0x100 halves the rates

// ---- targets and damage ---------------------------------------------------------------

constexpr int kTargetRecords = 86;
constexpr int kFirstGunTarget = 82;

struct TargetRecord {
    int16_t id;
    int16_t type;
    uint32_t lastHitTick;
    int32_t strength;
    int32_t fullStrength;
};
struct DestroyedEntry {
    int16_t id;
    uint32_t tick;
};
struct DamageState {
    int16_t engines, failures, fuelLeak, propeller, engineDamage, controls;
};
extern std::array<TargetRecord, kTargetRecords> g_targets;
extern std::array<DestroyedEntry, kTargetRecords> g_destroyedTargets;
extern std::array<DamageState, kAircraftSlots> g_damageStates;

int32_t TypeStrength(int type);  // the type strength table (16.16), 0 outside 0..61
void ClearTargetTables();
void InitDamageState(int slot, int type);
void RemoveTarget(int id);
int FindTargetSlot(int id);
int GetTargetRecord(int id);
void ApplyHit(int id, int severity, int aspect, int32_t distance, int station);
void RollDamageFailure(int slot);
void OnTargetDestroyed(int id);
// A hit or a blast left an aircraft with this damage: the reports and the flight model's
// damage factors (other aircraft) or the destroy record (the own aircraft).
void ReportAircraftDamage(int slot, int number);

// ---- gun stations, ammunition, crew gunners --------------------------------------------

void SwitchGunStation(Aircraft& a, int newStation, int oldStation);
void ConsumeAmmo(Aircraft& a, uint32_t now);
int IsLineOfFireClear(const Aircraft& shooter, const Aircraft& target);
void CrewGunnersFire(Aircraft& a, uint32_t now);
// The host sends the ammunition level 0..85; the gauge runs 0..84.
int16_t AmmoLevelFromHost(int level);

// ---- flak -----------------------------------------------------------------------------

struct FlakGun {
    int32_t x, y, z;
    int32_t strength;
    int32_t power;
    int32_t rangeSq;
    int32_t country;
    int32_t site;
    int32_t gunData;
    int32_t reload;
    uint32_t nextTick;
    int32_t active;
    int32_t damage;
    int32_t id;
};
constexpr int kMaxFlakGuns = 4096;  // the most guns a flight keeps
extern FlakGun* g_flakGuns;
extern int32_t g_numFlakGuns;
extern FlakGun** g_activeFlak;
extern int32_t g_numActiveFlak;

void BuildFlakTable(int missionLoaded, void (*defenses)() = nullptr);
// Installs a table of guns directly (tests, tools): copies them.
void SetFlakGuns(const FlakGun* guns, int count);
void StartFlak(uint32_t now);
void FreeFlakTables();
void FlakTick(uint32_t now);
void ReportFlakGuns(const Aircraft& a);
void FlakBurst(int32_t x, int32_t y, int32_t z);
int32_t GetFlakGunStrength(int id);
void AddFlakGunDamage(int id, int32_t d);

// ---- bombs, shells and torpedoes -------------------------------------------------------

struct BombRecord {
    int32_t owner;
    int32_t explodeTick;
    int32_t releaseTick;
    int16_t kind;
    int32_t x, y, z;
    int32_t vx, vy;
    int32_t vz;
    std::array<int32_t, 4> reserved;
    int32_t startTick;
    int16_t heading;
    int32_t speed;
    int32_t impactX, impactY, impactZ;
    int32_t target;
    int32_t nearby;
    double blast;
};
constexpr int kBombRecords = 90;
extern std::array<BombRecord, kBombRecords> g_bombs;
// Bomb camera: on, follow new releases, followed record (90 none).
extern int32_t g_bombCameraOn, g_bombCameraFollow, g_bombCameraRecord;

double Random01();
double ShellSpeed(double elevationDegrees);
int IsDamageableType(int type);
// Fall time (seconds), impact and target of a bomb (mode 0) or a shell (mode 1) of `a`.
double ComputeBombTrajectory(Aircraft& a, int32_t x, int32_t y, int32_t altitude,
                             int32_t* ix, int32_t* iy, int32_t* iz, double* vx, double* vy,
                             int32_t* target, int mode);
void ReleaseBombs(Aircraft& a, int n, uint32_t now);
int FireShell(Aircraft& a, uint32_t now);
void ExplodeBomb(BombRecord& b, uint32_t now);
// The blast radius in blocks of 16 world units and the damage factor before its random
// change, by blast size.
int32_t BlastRadius(double blast);
double BlastFactor(double blast);
void BlastDamage(const BombRecord& b, int32_t a, int32_t a2, uint32_t now);
void DamageGroundObject(int32_t id, int32_t type, double damage);
void UpdateBombTable(uint32_t now);
void AddRemoteBomb(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t vspeed,
                   int32_t heading, int32_t releaseDelay, int32_t fallTime, uint32_t now);
// Where a bomb released now would hit at the target's height (the pilots' PredictBombImpact).
void EstimateBombImpact(const Aircraft& a, int32_t* x, int32_t* y, int32_t targetAltitude,
                        int32_t* fallSeconds);
// The remote-bomb record of the in-flight stream and the film: every value range-checked.
// Returns false (and adds nothing) when a value is out of range.
bool OnRemoteBomb(int32_t x, int32_t y, int32_t z, int32_t speed, int32_t vspeed,
                  int32_t heading, int32_t releaseDelay, int32_t fallTime, uint32_t now);
// The remote gun-fire record: false when a value is out of range.
bool OnRemoteGunFire(int playerId, int station, int azimuth, int elevation, uint32_t now);

// ---- the flight model's hooks routed to the weapons ------------------------------------

template <class Base>
class WithWeapons : public Base {
public:
    using Base::Base;
    void ResetWeapons(Aircraft& a) override {
        Base::ResetWeapons(a);
        ::ResetWeapons(a);
    }
    void SelectGunStation(Aircraft& a, int station) override { ::SelectGunStation(a, station); }
    void SwitchGunStation(Aircraft& a, int newStation, int oldStation) override {
        ::SwitchGunStation(a, newStation, oldStation);
    }
    void InitDamageState(int slot, int type) override {
        Base::InitDamageState(slot, type);
        ::InitDamageState(slot, type);
    }
    void TriggerWeapons(uint32_t now, Aircraft& a) override { ::TriggerWeapons(now, a); }
    void CrewGunnersFire(Aircraft& a) override;
    void FireGuns(uint32_t now, Aircraft& a) override { ::FireGuns(now, a); }
    void UpdateBullets(uint32_t now, Aircraft& a) override { ::UpdateBullets(now, a); }
    void ExplodeDueBombs(uint32_t now) override { ::UpdateBombTable(now); }
    void StepTurret(Aircraft& a) override;
    void ReleaseBombs(Aircraft& a, int count) override;
    int32_t HitTestInterval() override { return g_hitIntervalTicks; }
};

uint32_t WeaponsNow();  // the simulation's now (g_gameTick)

template <class Base>
void WithWeapons<Base>::CrewGunnersFire(Aircraft& a) {
    ::CrewGunnersFire(a, WeaponsNow());
}
template <class Base>
void WithWeapons<Base>::StepTurret(Aircraft& a) {
    ::StepTurret(a, WeaponsNow());
}
template <class Base>
void WithWeapons<Base>::ReleaseBombs(Aircraft& a, int count) {
    ::ReleaseBombs(a, count, WeaponsNow());
}
