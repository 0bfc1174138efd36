// The catalogue of the 62 aircraft and vehicle types: per type its flight-data record,
// gun stations, crew stations, capability word and display name, plus the shape record the
// renderer installs. The figures live in the authored data file "planes.txt" (data/ in the
// source tree), built into the library and read once by LoadBuiltInPlaneCatalogue. This
// module has no dependency on the flight model, so missions, preferences and the editor can
// use it on their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPlaneTypeCount = 62;
constexpr int kFallbackPlaneType = 2;  // the P-51D: used whenever a type is unusable
constexpr int kMaxTypeStations = 12;   // gun and crew stations per type
// The heaviest gross weight (kg) the flight model's 16-bit weight word holds; the loader
// refuses a type that can be loaded past it.
constexpr int kGrossWeightLimit = 32767;

// Vehicle classes (flight-data `vehicleClass`, copied into the aircraft record).
enum VehicleClass : int16_t {
    kClassSingleSeat = 0,
    kClassMultiCrew = 1,
    kClassGreatWar = 2,
    kClassGroundVehicle = 3,
    kClassPerson = 4,
    kClassParachute = 5,
};

// Handling bits of the flight-data record.
enum : int32_t {
    kHandlingBombing = 0x1,         // bomb bay and bomb release controls
    kHandlingJet = 0x2,             // jet engines
    kHandlingBombBay = 0x4,         // bomb-bay doors and bombsight; open doors add drag
    kHandlingDiveBrakes = 0x8,      // `brakes` add drag in the air
    kHandlingRetractGear = 0x10,    // retractable gear
    kHandlingFlaps = 0x40,          // flaps
    kHandlingLightVehicle = 0x80,   // may tip over
    kHandlingFighterSight = 0x100,  // pipper range keys and lead sight; with 0x1 a dive bomber
    kHandlingSecondSize = 0x200,    // the shape's second size word is the type's size
    kHandlingTorpedo = 0x800,       // may carry the torpedo (alternative store)
};

// Capability bits of the per-type capability word.
enum : uint32_t {
    kCapGreatWar = 0x1,        // aircraft of the First World War
    kCapSecondWar = 0x2,       // propeller aircraft of the Second World War
    kCapJetAge = 0x4,          // jet of the Korean war
    kCapFighter = 0x8,         // fighter
    kCapCrewStations = 0x10,   // multi-crew aircraft: crew stations take hits, films, renderer
    kCapGroundVehicle = 0x20,  // placed beside the airfield, speed shown in miles per hour
    kCapCargo = 0x40,          // transport
    kCapMannedStations = 0x80, // more than one station the player can man
    kCapEurope = 0x100,        // flew over Europe (plane selection lists, with 0x2)
    kCapPacific = 0x200,       // flew over the Pacific (plane selection lists, with 0x2)
    kCapNoAirGauges = 0x400,   // no aircraft gauges: vehicles and persons
    kCapMirroredArt = 0x800,   // the cockpit art of view 2 is the mirror of view 1
    kCapTurretObject = 0x1000, // separate turret object (shape type + 1)
    kCapDiveSiren = 0x2000,    // wind-driven dive siren (type 50 only)
    kCapNotOffered = 0x4000,   // not offered for selection
    kCapBubbleCanopy = 0x8000, // clear bubble canopy: the shape cache skips the glass pass
};

// The flight-data record: the numbers of the flight model (units: speeds 1/64 m/s,
// weights kg, fuel grams, angles tenths of a degree). Fields in record order.
struct PlaneData {
    uint16_t emptyWeight;
    int32_t fuelCapacity;
    int16_t fuelBurn;
    int16_t stallSpeed;
    int16_t topSpeed;
    std::array<int16_t, 10> powerByAltitude;
    int16_t wingArea;
    int16_t inducedDrag;
    int16_t ramFactor;
    int16_t engines;
    int16_t superchargerKind;
    int16_t torqueFactor;
    int16_t yawDamping;
    int16_t spinRateDivisor;
    int16_t propEfficiency;
    int16_t propSpeedLow;
    int32_t propSpeedHigh;
    int16_t rudderPower;
    int16_t controlSpeed;
    int16_t deadEngineYaw;
    int16_t gearCycleTicks;
    int16_t flapRate;
    int16_t jetThrust;
    int16_t maxAoa;
    int16_t zeroLiftAoa;
    int16_t elevatorUp;
    int16_t elevatorDown;
    int16_t defaultStores;
    int16_t gearHeightIn;
    int16_t baseDrag;
    int16_t thrustScale;
    int16_t maxLift;
    int16_t boostBonus;
    int32_t boostTicks;
    int16_t boostKind;
    int16_t controlKind;
    int16_t controlScaleY;
    int16_t controlScaleX;
    int32_t maxDynPressure;
    int16_t criticalMach;
    int16_t machDragTerm;
    int32_t gearMaxPressure;
    int32_t flapMaxPressure1;
    int32_t flapMaxPressure2;
    int16_t gearKind;
    int16_t landingSinkLimit;
    int16_t machDragDivisor;
    int16_t ammoWeight;
    int16_t vehicleClass;
    int32_t handling;
    uint8_t storeWeight10;
    uint8_t altStoreWeight10;
    int16_t flapNotches;
    std::array<int16_t, 5> flapLift;
    std::array<int16_t, 5> flapDrag;
    std::array<int16_t, 5> flapMoment;
    int16_t gearMoment;
    int16_t thrustLift;
    int16_t thrustForward;
    int16_t engineHeatLimit;
    int16_t engineStopDelay;
    std::array<int16_t, 14> spinParams;
    int16_t stickSteps;
    // Not a word of the stored record: the static thrust of all engines at take-off power,
    // standing still at sea level (newtons), optional in planes.txt; 0 leaves the propeller's
    // low-speed thrust to the rule of its top speed (the flight set-up's propSpeedRef).
    int32_t staticThrust = 0;
};

// One stage of a station's gun table: ammunition threshold and three hit powers (16.16).
// The first stage's threshold is the station's full load of rounds.
struct GunStage {
    int32_t threshold;
    int32_t powerVsCrewed;  // against types with capability 0x10
    int32_t powerVsOther;
    int32_t powerThird;
};

// One gun station of a type.
struct GunStation {
    std::array<int16_t, 3> muzzleSoft;  // muzzle offset, software renderer
    std::array<int16_t, 3> muzzleHard;  // muzzle offset, hardware renderer
    int16_t azimuthOffset;              // tenths of a degree
    int16_t elevationOffset;
    int8_t traverseLow, traverseHigh;   // tens of degrees
    int8_t elevationLow, elevationHigh;
    std::array<uint8_t, 3> sightOffsets;
    int8_t gunSpacing;                  // lateral spacing of the pilot guns
    uint8_t flags;                      // bit 0: the station has guns
    std::vector<GunStage> stages;
};

// Crew station codes 1..20 (names: GetCrewStationName).
enum CrewStationCode : uint8_t {
    kCrewPilot = 1, kCrewObserver = 2, kCrewNavigator = 3, kCrewTail = 4, kCrewUpper = 5,
    kCrewChin = 6, kCrewBall = 7, kCrewLeftWaist = 8, kCrewRightWaist = 9, kCrewCoPilot = 10,
    kCrewPassenger = 11, kCrewUpper2 = 12, kCrewNose = 13, kCrewLower = 14, kCrewLower2 = 15,
    kCrewDriver = 16, kCrewGunner = 17, kCrewUpper3 = 18, kCrewHull = 19, kCrewBombardier = 20,
};

// The record of the crew station view of a shape (defined by the renderer).
struct StationView;

// What the catalogue needs of a type's shape record; installed by the renderer when it loads
// the shapes (SetPlaneShape).
struct PlaneShape {
    std::array<int16_t, 2> sizeWords{};  // first and second (gear-down) size
    int16_t scaleShift = 0;
    std::vector<const StationView*> stationViews;  // one per crew station
};

// One entry of the type tables.
struct PlaneTypeEntry {
    const PlaneData* data = nullptr;   // null for the turrets (31, 33)
    int dataOwner = -1;                // the type whose block holds the record (shared records)
    bool hasGunStations = false;       // false: "null" list (13, 31, 33, 34, 35)
    std::vector<GunStation> gunStations;
    bool hasCrewStations = false;      // false: "null" list (13, 31, 33)
    std::vector<uint8_t> crewStations; // codes 1..20, in order (without the terminating 0)
    uint32_t capabilities = 0;
    // The sound class word: bits 0-3 engine class (1 Merlin, 2 other inline, 3 jet, 4 small
    // radial or rotary, 5 large radial, 6 American radial, 7 Allison, 8 ground vehicle,
    // 9 Daimler-Benz or Junkers inline), 4-7 engine layout (1, 2, 4), 8-11 cannon file (1 light,
    // 2 heavy, 3 tank gun), 12-15 cannon present, 16-19 machine-gun file (1 rifle calibre,
    // 2 heavy), 20-23 machine gun present, 24-27 flap file (1 hydraulic, 2 mechanical).
    uint32_t soundClass = 0;
};

// Loads the copy of "planes.txt" built into the program. Returns 0 on success; on failure
// returns -1, leaves the loaded catalogue (if any) unchanged and sets `error` to a message
// naming the file and line ("planes.txt:12: ...").
int LoadBuiltInPlaneCatalogue(std::string* error);
// Parses a catalogue from text (the same format); `name` names it in error messages.
int ParsePlaneCatalogue(const std::string& text, const std::string& name, std::string* error);
// True once a catalogue has been loaded.
bool PlaneCatalogueLoaded();

// The entry of a type; types outside 0..61 give the fallback type's entry. Before a catalogue
// is loaded every entry is empty.
const PlaneTypeEntry& GetPlaneTypeEntry(int type);
// The flight-data record of a type, or null (turrets, unknown types, no catalogue).
const PlaneData* GetPlaneData(int type);
// The capability word of a type (0 for types outside 0..61).
uint32_t GetPlaneCapabilities(int type);
// The sound class word of a type (0 for types outside 0..61 or without one).
uint32_t GetPlaneSoundClass(int type);
// The string id of a type's display name: 20100 + type for 0..49, 20101 + type for 50..61;
// 0 for any other value.
int PlaneTypeNameId(int type);

// Installs (or, with null, removes) the shape record of a type; the renderer keeps it alive.
void SetPlaneShape(int type, const PlaneShape* shape);
// The installed shape record of a type, or null.
const PlaneShape* GetPlaneShape(int type);

// The looked-up text of a string resource; returns false when the id is unknown. The
// language library installs its own; the default serves the built-in English type names.
// The program installs none: no language catalogue carries type names, so the built-in
// names are the ones shown.
using StringLoaderFn = bool (*)(int id, std::string* text);
// No install is needed at start-up: the default loader gives the built-in names.
void SetPlaneNameLoader(StringLoaderFn loader);

// Copies the display name of a type into `buffer` (at most size - 1 characters and a
// terminating zero). Returns the number of characters copied; 0 (empty text) for an unknown
// type or string.
int LoadPlaneTypeName(int type, char* buffer, int size);

// The bounding size of a type for the renderer and the network filter: 144 for a ground
// vehicle; else the shape's first size word (the second when the type's handling has 0x200)
// shifted left by the shape's scale shift; 0 when the type has no shape installed.
int GetPlaneTypeSize(int type);
