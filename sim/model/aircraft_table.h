// The table of locally simulated aircraft: 81 slots of `Aircraft` records (slot 0 is the
// player's own), one `PilotData` per slot, the current-aircraft globals and the operations
// that select the current aircraft. Units (every flight module uses them): time in ticks of
// 1/60 s; horizontal position in world units of 78/128 m (fine positions in sixteenths);
// altitude in 1/128 m; speeds in 1/64 m/s; angles in tenths of a degree; rotation matrices
// 2.14 (16384 = 1.0); weights in kg, fuel in grams; damage factors 1024 = 1.0.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/matrix.h"
#include "aircraft/aircraft_types.h"

constexpr int kAircraftSlots = 81;

// Aircraft `flags` bits.
enum : int16_t {
    kAircraftInUse = 0x1,
    kAircraftComputer = 0x2,
    kAircraftDamaged = 0x4,
    kAircraftNoHitAspect = 0x8,      // hits carry no aspect; with 0x2 no trigger handling
    kAircraftSteerByPitch = 0x20,    // the autopilot steers by pitch, not by flight path
    kAircraftShown = 0x80,           // in the tick's offline display set
    kAircraftWasShown = 0x100,       // was in the display set
    kAircraftStartsInFlight = 0x2000,
};

// One burst of bullets in an aircraft's bullet ring.
struct BulletEntry {
    int32_t expiry;
    int32_t x, y, z;
    int16_t vx, vy, vz;
    uint16_t station;
};

constexpr int kBulletRingEntries = 100;
constexpr int kBulletEntrySize = 24;

// The storage of an aircraft's bullet ring: entry i's fields at index i of each column, so
// that the hit test reads every burst's position with a few wide operations.
struct BulletColumns {
    std::array<int32_t, kBulletRingEntries> expiry, x, y, z;
    std::array<int16_t, kBulletRingEntries> vx, vy, vz;
    std::array<uint16_t, kBulletRingEntries> station;
};
static_assert(sizeof(BulletColumns) == kBulletRingEntries * kBulletEntrySize);

// Header of the ring of bullet entries inside each aircraft record. Offsets count bytes of
// 24-byte entries: entry i lies at offset 24 x i.
struct BulletRing {
    int32_t entryCount;     // 100
    int32_t entrySize;      // 24
    int32_t capacity;       // 2400 bytes
    int32_t readOffset;     // oldest entry
    int32_t writeOffset;    // next entry
    BulletColumns* buffer;  // the aircraft's `bulletRing`
};

struct BulletState {
    BulletRing ring;
    int32_t hitThisTest;
    int16_t gunSpacing;
};

// Gun, sight, turret, trigger and gun-stage state of the loaded gun station.
struct WeaponState {
    int16_t muzzleSpeed;
    int16_t convergence;
    std::array<int16_t, 3> sightOffsets;
    int32_t playerStarted;
    int32_t inGunnerStation;
    int32_t firesShells;
    int32_t hasGuns;
    int32_t leadSight;
    int32_t localBullets;
    int32_t weaponSightShown;
    int32_t steppedTurret;
    int32_t bombingSight;
    int32_t bombsightAvailable;
    int32_t turretTick;
    int16_t lastTargetHit;
    int32_t bulletsInFlight;
    int32_t heavyInterval;
    int32_t firingUntil;
    int32_t nextHeavyShot, nextBurst, nextJamCheck, nextHitTest;
    int32_t fullAmmunition, ammunition, ammunitionTick;
    std::array<int32_t, 4> gunStage;
    const GunStage* gunStageCursor;  // next gun stage of the station's list
    int16_t shellsLeft;
};

// The saved gun state of one crew gun station.
struct StationGunState {
    int32_t fullAmmunition;
    int32_t ammunition;
    uint32_t ammunitionTick;
    std::array<int32_t, 4> gunStage;
    const GunStage* gunStageCursor;  // null: station not loaded yet
    int16_t shellsLeft;
    int16_t shellsFull;
    std::array<uint8_t, 4> reserved;
};

constexpr int kMaxGunStations = 12;  // the most crew stations a type has

// The autopilot's gains, errors, rates and memories.
struct AutopilotState {
    int16_t bankP, bankD;
    int16_t pitchP, pitchD;
    int16_t headingP, headingD;
    int16_t speedP, speedD;
    int32_t bankError, bankRate, prevBankError, prevBankRate;
    int32_t pitchError, pitchRate, prevPitchError, prevPitchRate;
    int32_t headingError, headingRate, prevHeadingError, prevHeadingRate;
    int32_t speedError, speedRate, prevSpeedError, prevSpeedRate;
};

struct AIGroup;      // a computer group, owned by the computer pilots
struct DriverInstr;  // one instruction of a driver program, owned by the computer pilots
struct Aircraft;

// One frame of a computer pilot's call stack.
struct CallFrame {
    int16_t returnPc;
    int32_t keep;                      // 0: unwound by the return from an interrupt
    uint32_t savedModes;               // autopilot modes when the frame was pushed
    const DriverInstr* returnProgram;  // instruction array to return into
    int16_t returnSize;                // its instruction count
};
constexpr int kPilotStackFrames = 20;

// The computer pilot's record, one per slot (an AI group holds one more of its own). The
// flight model reads goalHeading (the heading hold) and gunneryChance; the computer pilots
// own the rest. Distances in yards, positions in world units, angles in tenths.
struct PilotData {
    int32_t pilotFlags;
    int16_t leaderSlot;
    uint8_t waypoint;  // current waypoint of the group's plan (starts at 1)
    int16_t gunneryChance;
    int16_t targetObject;
    int32_t nextThink;
    int32_t lastFarStepTick;
    AIGroup* group;
    int16_t goalHeading;  // heading the autopilot's heading hold flies to (tenths)

    int16_t driver;  // driver of this record's program
    int16_t pc;      // next instruction in `program`
    uint32_t signals;
    int16_t targetSlot;  // -1 none
    int16_t partner;     // -1 leads an attack, -2 none, -3 group record, else lead's slot
    int16_t attackRole;
    int32_t attackTime;
    int16_t pattern;
    int16_t caution;
    int16_t awareness;
    int16_t homeField, country, destField;
    int32_t startX, startY;
    int16_t rendezvous;
    int16_t delay;      // ticks between program runs
    uint32_t nextRun;   // game tick of the next program run
    int16_t planeType;
    int16_t savedHeading;
    int32_t savedX, savedY, savedZ;
    CallFrame stack[kPilotStackFrames];
    const DriverInstr* program;  // instruction array being run
    int16_t programSize;         // its instruction count
    uint16_t interruptFlags;     // bit 0: an interrupt is active
    int16_t depth;               // frames in use
    int32_t goalX, goalY, goalZ;
    uint32_t timer;
    int32_t goalDistance;  // yards
    int16_t skill;         // 0 rookie .. 3 ace
    int16_t relBearing, goalElevation;
    int16_t countdown;
    int16_t nerve;
    uint32_t orders;
    int32_t floorAltitude;  // 1/128 m
    uint32_t spoken;
    int16_t refHeading;
    int32_t formationSlot;
    PilotData* next;             // next member of the group
    Aircraft* aircraft;          // the aircraft flown
    const int32_t* profile;      // the 100 values of the current combat profile
    int16_t missionValue;
    char callSign[6];            // five characters and the terminator

    // Sensing, attacks and gunnery of the computer pilots.
    int16_t side;                // pattern point, escort side or break side counter
    int16_t lastRelBearing;      // relBearing kept by the tail check
    int16_t leadTime;            // last lead time of the gun solution, ticks
    int16_t breakSide;           // 0 none, 1 or 2: side of the break turn
    int32_t sampleDistance, prevSampleDistance;  // goalDistance at the last two 5 s samples
    uint32_t sampleTime, prevSampleTime;         // their ticks
    int32_t ownEnergy, targetEnergy;  // specific energies
    int32_t energyGap;                // (target - own) x 100 / own, 1000 when own is 0
    int32_t velSampleTime;            // tick of the target velocity sample
    int32_t velSampleX, velSampleY, velSampleZ;  // that sample (world units per second)
    int16_t velSampleSlot;            // the target it was taken of
    int16_t formHeading, formPath, formSpeed;  // the leader's heading, path angle and speed
                                               // a member keeping formation flies
    int16_t avoidTurn;                // last terrain-avoidance turn (signed, tenths)
    // Navigation, landing circuit and course reports.
    int32_t homeX, homeY, homeZ;         // the return point (world units)
    int16_t homeSet;
    uint32_t reportTime;                 // game tick of the last course report
    int32_t reportValue;
    int16_t reportedHeading;             // course last said on the radio (tenths)
    int16_t savedWaypoint;
};

// Spin model working values.
struct SpinWork {
    int32_t a;
    float b;
    int32_t c, d, e;
};

// The record of one locally simulated aircraft, vehicle, bailed-out pilot or parachute.
// Cleared to zero when created. Fields in record order.
struct Aircraft {
    // Identity, position and motion.
    int16_t type;
    int16_t country;
    int32_t altitudeCoarse;
    int32_t posX, posY;
    int32_t altitude;
    int32_t fineX, fineY;
    int16_t pitch, bank, heading;
    int16_t airspeed;
    int16_t groundSpeed;
    int16_t climbRate;
    int16_t sightSlip, sightLoad;
    int32_t floorAltitude;  // 32 bits: a field above 256 m holds its aircraft
    int16_t wheelHeight;
    int16_t pipperX, pipperY, sightBoxHalfWidth, sightBoxHalfHeight;
    int16_t sightSize;
    int32_t inWater;
    RotationQ14 orient;
    RotationQ14 cameraOrient;
    RotationQ14 viewOrient;
    int16_t sinBank, cosBank, sinHeading, cosHeading, sinPitch, cosPitch;
    int32_t surfaceObject;
    int32_t surfaceObject2;
    int32_t terrainHeight;
    int16_t restPitch, restBank;
    int16_t stationElev, stationAzim, stationBase;
    int32_t visualFlags;
    int16_t endReason;

    // Slot, controls and readouts.
    int16_t flags;
    int16_t slot;
    int16_t crewStation;
    int16_t pitchCommand, rollCommand;
    int16_t stickRoll, stickPitch;
    int16_t rudderInput;
    int16_t speedShown;
    int16_t gLoad;
    int32_t stallBuffet, liftBuffet;
    int16_t pathSpeed;
    int16_t spinHeadingTurn, spinBankTurn, yawSkid, spinYawRate, spinRollRate, spinSpare,
        spinYawDir, spinRollDir;
    int16_t liftClamped;
    int16_t pathAngle;
    int32_t pitchAccum2, yawAccum2;
    int16_t mach;
    int16_t propFactor;
    int16_t flapMoment;
    int16_t pitchTrim;
    int16_t sideThrust;
    int16_t aoa;
    int16_t sideslip;
    int16_t sideslipTarget;
    int16_t aiManeuver;
    int16_t throttleLever;
    int16_t engineSoundPitch;
    int16_t rudder;
    int16_t shapeRadius;
    int16_t shapeSize24;
    int32_t fuel;
    int32_t fuelRemainder;
    int32_t fuelCapacity;
    int32_t engineHealthAvg;
    int32_t stalled;
    int32_t flapsStuck;
    int16_t enginesRunning;
    int16_t enginesStarted;
    int16_t enginesDead;
    int16_t engineCount;
    int16_t gearHeight;
    int16_t gearState;
    int32_t boostOn;
    uint8_t friendlyHits;
    int16_t turretKeys;
    int16_t flapPos, flapTarget;
    int16_t flapNotch;
    int32_t bayDoorsOpen;
    RotationQ14 pathOrient;
    int32_t liftOffTick;
    int32_t autopilotMode;
    int32_t tipWarned;
    int32_t isPerson;
    int16_t engineRpm;
    int32_t smoking;
    int32_t smokeTick;
    int32_t throttleTick;
    int16_t vehicleGear;
    int32_t crashHandled;
    int32_t brakes;
    int16_t ammoRounds;
    int16_t ordnanceCount;
    int16_t ordnanceDefault;
    int32_t altLoad;
    int32_t loadChanged;
    int16_t salvoLeft;
    int32_t salvoTick;
    int16_t gaugeSix;
    int16_t hitPoints;
    int16_t vehicleClass;
    int32_t handling;
    int32_t boostTicksLeft;
    int32_t turnRate;
    int16_t spinPitchRate;
    int16_t maxGroundPitch;
    int32_t machAltitude;
    int32_t vehicleEnergy;
    int16_t machDragScale, machDragGain;
    int16_t soundSpeed;
    int16_t propSpeedRef;
    int16_t throttleSetting;
    int16_t velX, velY;
    int16_t climbCorrection;
    int16_t indicatedAirspeed;
    int16_t velXOut, velYOut, velZOut;
    int16_t liftFactor, engineFactor, propFactorDamage;
    int16_t engineHeatFactor;
    int32_t engineHeat;
    int16_t hitPointsSeen;
    int16_t controlFactor;
    int16_t controlWork;
    int32_t torqueWork;
    std::array<int16_t, 6> engineHealth;
    std::array<int16_t, 6> engineDamage;
    int16_t fuelLeak;
    int32_t outOfFuelShown;
    int16_t spinEntry;
    int16_t grossWeight;
    int32_t pathAccel;
    int16_t blowerStage;
    int16_t hitEngine;
    int16_t groundPitch, groundPitch2;
    int16_t tiltAngle;
    int32_t stallTick;
    int32_t bailTick;
    int32_t ripcordTick;
    int16_t storeWeight;
    int32_t rpmWarnTick, engineFailTick, rpmCoolTick;
    int32_t engineStopTick;
    int32_t enginesStopped;
    std::array<int16_t, 2> rateRemainders;
    int32_t yawAccum, rollAccum, pitchAccum;
    int32_t fineXRem, fineYRem;
    int32_t stepTick;
    int32_t motionTick;
    int32_t onRunway;
    int32_t rolledToStop;
    int32_t machBuffetTick;
    int16_t machShown;
    int32_t groundContact;
    int16_t elevAuthority;
    int16_t elevUpLimit, elevDownLimit;
    int16_t torqueRoll;
    int16_t propThrust;
    int32_t powerPercent;
    int32_t dynPressure;
    int16_t liftAccel;
    int32_t lift;
    int32_t enginePower;
    int16_t aoaSin, aoaCos;
    int32_t gearMoveTick;
    int16_t gearDirection;
    int32_t spinTick;
    int16_t yawRateShown, rollRateShown;
    int16_t prevHeading;
    int16_t enginesWorking;
    SpinWork spinWork;
    int16_t warnLights;
    int32_t stallWarnTick;
    int32_t engineStopWarn1, engineStopWarn2;
    int16_t bankLimit;
    WeaponState weaponState;
    std::array<StationGunState, kMaxGunStations> stationSaves;
    BulletColumns bulletRing;
    BulletState bulletState;
    int32_t brakesMsgTick;
    AutopilotState autopilotState;
    int16_t controlScaleA, controlScaleB;
    int16_t pilotWork;
    PilotData* pilot;
    int32_t flightWork;
    std::array<int16_t, 3> rateRemainders2;
    int16_t liftRatio;
    int32_t restartX, restartY, restartAlt;
    int16_t restartFlag, restartHeading;
    std::array<int32_t, kAircraftSlots> damageBySlot;
    // Animations that run over several ticks of the simulation: a ground vehicle rolling
    // over and the view tumbling after a bail-out on the ground (start and last-pass ticks;
    // start 0 while none runs).
    int32_t rollOverStart, rollOverLast;
    int32_t tumbleStart, tumbleLast;
    int32_t flapCarry;  // remainder of the flap movement (400 per step / flapRate)
    // Computer pilots: bombs released so far and the last leg of the landing circuit flown.
    int16_t bombsDropped;
    int16_t finalApproach;
};

// ---- the table and its selection globals --------------------------------------------

extern std::array<Aircraft*, kAircraftSlots> g_aircraft;
extern Aircraft* g_pCurAircraft;
extern Aircraft* g_pOwnAircraft;
extern int16_t g_numAircraft;
extern int16_t g_viewedAircraft;
extern std::array<PilotData*, kAircraftSlots> g_pilotData;
extern PilotData* g_pCurPilotData;
extern Aircraft* g_pWorkAircraft;
extern int16_t g_curPlaneType, g_curCountry, g_curStation;
extern const PlaneData* g_pCurPlaneData;
extern const PlaneShape* g_pCurPlaneShape;
extern const StationView* g_pCurStationView;
extern int32_t g_curIsSlot0;
extern int32_t g_localHits;

// True for a record that holds an aircraft of the flight.
inline bool InUse(const Aircraft* a) { return a && (a->flags & kAircraftInUse); }
// True for the record the player flies.
inline bool IsOwn(const Aircraft& a) { return &a == g_pOwnAircraft; }

// Makes the record current: sets the current-aircraft globals from it (type data, shape and
// station view for types 0..61) and the current pilot record from its `pilot`. A null record
// changes nothing.
void SelectAircraft(Aircraft* aircraft);
// SelectAircraft of the record in the slot; for a slot out of range or holding no record,
// adds the message line "eeek invalid port" and changes nothing.
void SelectAircraftSlot(int slot);
// The slot 0..g_numAircraft-1 whose record is current; 0 when none is.
int GetCurrentPlaneSlot();
// The next never-used slot while any is left (raising g_numAircraft); afterwards the lowest
// allocated slot whose record is not in use; -1 when every slot is in use.
int FindFreeAircraftSlot();

// ---- flight message lines -----------------------------------------------------------

// The flight screen's message-line writer; the program installs the flight screen's message
// area (frontend's InstallMessageArea).
using AddMessageLineFn = void (*)(const char* text, int kind);
void SetAddMessageLineHandler(AddMessageLineFn handler);
// Appends a line to the flight-screen message area (kind 0 plain); nothing while no handler
// is installed.
void AddMessageLine(const char* text, int kind);
// Empties the message area (a new flight, the new aircraft of a continuous battle). The
// flight screen that draws the area installs the handler with the line writer; without a
// flight screen there is no area and nothing to empty.
using ResetMessageAreaFn = void (*)();
void SetResetMessageAreaHandler(ResetMessageAreaFn handler);
void ResetMessageArea();

// The N nearest other aircraft by approximate 3-D distance, in slot order; a later aircraft
// replaces the farthest chosen one (the first of equally far ones) only when that one is
// strictly farther. Returns the chosen slots in table order.
std::vector<int> ChooseDisplaySet(int ownSlot, int count);
