// The other players' aircraft: 86 `PlayerSlot` records that the in-flight reader fills with
// each player's last reported state, the dead reckoning advances every frame and the
// renderer draws, tags and maps. Also the drawing order (a pointer list sorted by distance)
// and the twelve tag lines of the tag list.
//
// Units: ticks of 1/60 s; positions in world units (x, y, z) and coarse units of 16 world
// units (coarseX..); angles in tenths of a degree; velocities in world units per second.
// Every scan runs over slots 0..g_PlayerSlotCount-1 only.
#pragma once

#include <array>
#include <cstdint>

constexpr int kPlayerSlotMax = 86;           // records in the table
constexpr int kOfflinePlayerSlots = 42;      // slots in use offline
constexpr int kTagLineCount = 12;            // lines of the tag list
constexpr uint16_t kSlotMarkingsReset = 0x43CF;
constexpr int32_t kSlotDistanceFree = 0x7FFFFFFF;
constexpr uint32_t kSlotSmokeSilence = 240;  // ticks of silence that end the smoke trail

// `PlayerSlot::flags` bits.
enum : uint16_t {
    kSlotSmoke = 0x1,          // smoke bit of the last state record
    kSlotDebrisThrown = 0x2,   // the object drawers have thrown the debris
    kSlotNoScreenPos = 0x8,    // with 0x20: the player's side was reported as 4
    kSlotStatusMask = 0x30,    // two-bit status of the record (values 1..3 << 4)
    kSlotStatus1 = 0x10,
    kSlotStatus2 = 0x20,
    kSlotFastUpdates = 0x40,   // corrections spread over 12 ticks
    kSlotVelocityGiven = 0x80, // the velocity came with the record (60-tick interval)
    kSlotSlowObject = 0x100,   // film object: velocity scaled by 128, period 120
    kSlotNoState = 0x200,      // nothing to draw yet (also: stale)
    kSlotDrawOffScreen = 0x400,
};

struct MovingPartState;  // owned by the renderer's moving-part animations

// One other player's aircraft. The head of the record (up to `markings`) doubles as the
// object drawers' drawing record; the own aircraft is drawn through one of the same layout.
struct PlayerSlot {
    uint32_t lastUpdate;       // tick of the last claim for a state of this player
    int32_t prevStateTick;     // tick of the previous state record
    int32_t destroyedTick;     // tick the host reported the aircraft destroyed; 0 none
    int32_t burningUntil;      // 0 none
    int32_t smoking;           // 1 while the aircraft trails smoke
    int32_t nextPuffTick;
    int32_t lastAdvanceTick;   // tick up to which the dead reckoning has advanced
    int32_t correctionPeriod;  // ticks over which corrections are spread (60 at start)
    std::array<int32_t, 5> intervals;  // last five intervals between state records
    int32_t intervalIndex;     // next ring position 0..4
    int32_t active;            // 1: drawn and advanced
    int16_t playerId;          // -1 free
    int16_t slotIndex;         // own index 0..85
    int16_t hostDelay;
    int16_t hostSequence;
    int32_t hostClock;
    int16_t type;              // 0..61 (19 after the player was reported dead)
    uint16_t flags;            // kSlot* bits
    int16_t screenX, screenY;
    int8_t side;               // 1..3 (4 with flags 0x28)
    int32_t coarseX, coarseY, coarseZ;
    int16_t heading, pitch, bank;
    int32_t reportedX, reportedY, reportedZ;
    int16_t reportedHeading, reportedPitch, reportedBank;
    // World units per second (with flags 0x80; otherwise per correctionPeriod ticks): the
    // dead reckoning advances the position by velocity x ticks / interval.
    int32_t velocityX, velocityY, velocityZ;
    int16_t rateHeading, ratePitch, rateBank;    // attitude change per the same interval
    int32_t carryX, carryY, carryZ;
    int16_t carryHeading, carryPitch, carryBank;  // low byte kept (1/256 steps)
    int32_t corrCarryX, corrCarryY, corrCarryZ;
    int32_t corrX, corrY, corrZ;                  // reported minus predicted position
    int16_t corrHeading, corrPitch, corrBank;     // each within -1800..1799
    int32_t corrLeftX, corrLeftY, corrLeftZ;      // magnitude not yet applied
    int16_t corrLeftHeading, corrLeftPitch, corrLeftBank;
    int32_t x, y, z;           // world units (z never below 0)
    int16_t turret;            // turret angle (types with capability 0x1000)
    int16_t reportedTurret;
    int16_t turretRate;
    int16_t turretCarry;
    int16_t corrTurret;
    int16_t corrLeftTurret;
    int16_t size;              // GetPlaneTypeSize(type) / 24
    uint16_t markings;         // part-animation word; 0x43CF when claimed anew or reset
    MovingPartState* parts;    // moving-part states of the slot's shape, or null
    int16_t lastShapeType;     // -1 at reset
    int32_t terrainObject;     // the slot's moving object in the terrain library; 0 none
    int32_t soundUntil;        // the sound manager keeps the gun sound playing until then
    int32_t distanceKey;       // squared distance to the own aircraft, coarse units
    int32_t tagRange;          // distance to the eye / 24 (low 16 bits shown)
    int32_t tagCandidate;      // drawn this frame and may be tagged
    int16_t recordKind;        // kind of the last state record; kSlotKindStill: no motion
};
// (active doubles as the dead reckoning's "the slot has a position" word: 0 stops it.)

constexpr int16_t kSlotKindStill = 13;  // a state record of a thing that does not move

// One line of the tag list.
struct TagLine {
    int16_t current;   // player id shown, -1 none
    int16_t previous;  // id shown in the previous frame, -1 none
    uint16_t range;    // range of the current occupant
};

extern std::array<PlayerSlot, kPlayerSlotMax> g_PlayerSlots;
// The drawing order: the first g_PlayerSlotCount pointers sorted nearest first.
extern std::array<PlayerSlot*, kPlayerSlotMax> g_PlayerSlotList;
// Slots in use: 42 offline, 86 for films, the host's value online.
extern int16_t g_PlayerSlotCount;
extern std::array<TagLine, kTagLineCount> g_TagLines;

// What the slot policies call in other modules, installed at start-up by their owners
// (the weapons' target tables, the flight screen's tag list); either may be null.
struct PlayerSlotHooks {
    void (*clearTargetTables)() = nullptr;     // ResetPlayerSlots clears the target tables
    void (*eraseTagSlot)(int line) = nullptr;  // clears a tag line on the screen
};
void SetPlayerSlotHooks(const PlayerSlotHooks& hooks);

// Every record: inactive, free, flags 0x200, markings 0x43CF, no shape or terrain object,
// distance key 0x7FFFFFFF, ticks 0; the pointer list back in index order. Then the target
// tables are cleared.
void ResetPlayerSlots();
// Frees a slot: player -1, not active, flags |= 0x200, no destruction or burning, distance
// key 0x7FFFFFFF. Position, type, smoke fields and tag range stay. Out-of-range: nothing.
void FreePlayerSlot(int index);
// The first slot among 0..count-1 holding the player, or -1.
int FindPlayerSlot(int16_t playerId);
// Claims a slot for a state of the player at the game tick (g_gameTick): returns 1 when the
// player already had one (found; in head-to-head play slot 0 always counts as found), 0
// when a slot was taken over (the least recently updated one, or the last slot when all
// were updated in this tick); *playerId is replaced by the slot index.
int ClaimPlayerSlot(int16_t* playerId);
// Sorts the first count pointers by distanceKey, nearest first (stable).
void SortPlaneList();
// The first tag line showing the player gets ids -1; `erase` also clears it on the screen.
void ReleasePlayerTag(int16_t playerId, int erase);
// Start of a frame: each tag line's previous id = current id, current id = -1.
void BeginTagFrame();
