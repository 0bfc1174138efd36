// Moving-part animations: each aircraft and player slot owns an array of part states, one
// per moving-part record of level 0 of its shape, that says which state (frame) each part
// is in. Engine i drives the part of kind i (the fast disc, shown by colour) and the part
// of kind i + 4 (the blades, shown by state); kind 8 is switched by a separate flag.
// Ticks are 1/60 s of game time; rates are states per second.
#pragma once

#include <cstdint>

struct PlayerSlot;

// Part-state flags.
enum : uint8_t {
    kPartIdle = 0x1,
    kPartStopped = 0x2,
    kPartRunning = 0x4,
    kPartRateChanging = 0x10,
    kPartTimedEnd = 0x20,
    kPartStartsLinked = 0x40,
};

struct MovingPartState {
    int16_t state = 0;
    int16_t previousState = 0;
    int32_t rate = 0;
    int32_t lastTick = 0;
    int32_t remainder = 0;
    uint8_t flags = kPartIdle;
    uint8_t wrapped = 0;
    int16_t startRate = 0, endRate = 0;
    int32_t changeStart = 0, changeEnd = 0;
    int32_t endTick = 0;
    MovingPartState* linked = nullptr;
};
using PartState = MovingPartState;

// Every array holds this many states, so that any moving-part index a face can carry
// (one byte) lies inside it; records beyond it are not animated.
constexpr int kPartStateCapacity = 256;

// The spin-up of an engine's blades and the hand-over to the disc, in ticks.
constexpr int32_t kSpinChangeTicks = 210;
constexpr int32_t kSpinUpEndTicks = 390;

// kPartStateCapacity states, or null when memory is out; freed with delete[].
MovingPartState* AllocPartStates();
void ResetPartAnimations(int32_t shapeType, MovingPartState* states, int32_t tick);
MovingPartState* StartPartAnimations(int32_t shapeType, int32_t engineCount, uint32_t runningMask,
                                     uint32_t stoppedMask, int32_t unused, int32_t throttle, int32_t flag,
                                     MovingPartState* states, int32_t tick);
void AdvancePartAnimations(int32_t shapeType, int32_t now, MovingPartState* states);
// The engine count of a shape type (installed by the flight code; 1 until then).
using EngineCountSource = int32_t (*)(int32_t shapeType);
void SetEngineCountSource(EngineCountSource source);
// The slot index of the aircraft the player rides in as crew (-1 none).
extern int16_t g_RiddenAircraftSlot;
void UpdatePlanePartAnimations(PlayerSlot& slot, int32_t now);
MovingPartState* GetShapePart(int32_t shapeType, MovingPartState* states, int32_t kind);
