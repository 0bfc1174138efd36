/*
 * Runs the moving-part states of a shape, where state i belongs to record i of level 0.
 * UpdatePlanePartAnimations handles one slot: it resets the states on request or when the shape
 * type changes, lets StartPartAnimations turn the engine bits into flags and rates, then has
 * AdvancePartAnimations step the states by elapsed ticks. An engine start spins up the part of
 * kind i + 4, which at its end tick hands over to the linked part of kind i. States must be reset
 * for a shape before its parts can be found.
 */
#include "render/part_animations.h"

#include <algorithm>
#include <new>

#include "core/game_random.h"
#include "render/object_shapes.h"
#include "sim/model/player_slots.h"

int16_t g_RiddenAircraftSlot = -1;

namespace {

EngineCountSource g_EngineCount = nullptr;

const ShapeLevel* Level0(int32_t shapeType) {
    ObjectShape* shape = LoadObjectShape(shapeType);
    if (!shape || shape->levels.empty() || !shape->levels[0]) return nullptr;
    return shape->levels[0].get();
}

int32_t RecordCount(const ShapeLevel& level) {
    return std::min<int32_t>(int32_t(level.moving.size()), kPartStateCapacity);
}

}  // namespace

void SetEngineCountSource(EngineCountSource source) { g_EngineCount = source; }

MovingPartState* AllocPartStates() { return new (std::nothrow) MovingPartState[kPartStateCapacity]; }

void ResetPartAnimations(int32_t shapeType, MovingPartState* states, int32_t tick) {
    if (!states) return;
    // All 256 go back to idle, which also drops old links. Those without a record stay idle, so
    // GetShapePart passes over them; if the shape cannot be loaded, that holds for the whole
    // array.
    for (int i = 0; i < kPartStateCapacity; ++i) states[i] = MovingPartState{};
    const ShapeLevel* level = Level0(shapeType);
    if (!level) return;
    for (int32_t i = 0; i < RecordCount(*level); ++i) {
        MovingPartState& s = states[i];
        s.flags = kPartStopped;
        s.rate = level->moving[size_t(i)].stateRate;
        s.lastTick = tick;
    }
}

MovingPartState* GetShapePart(int32_t shapeType, MovingPartState* states, int32_t kind) {
    if (!states) return nullptr;
    const ShapeLevel* level = Level0(shapeType);
    if (!level) return nullptr;
    for (int32_t i = 0; i < RecordCount(*level); ++i)
        if (!(states[i].flags & kPartIdle) && level->moving[size_t(i)].kind == kind) return &states[i];
    return nullptr;
}

namespace {

const MovingPartRecord& RecordOf(const ShapeLevel& level, const MovingPartState* states,
                                 const MovingPartState* s) {
    return level.moving[size_t(s - states)];
}

int16_t RandomState(const MovingPartRecord& r) {
    return int16_t(r.stateCount > 0 ? GameRandom(uint32_t(r.stateCount)) : 0);
}

}  // namespace

MovingPartState* StartPartAnimations(int32_t shapeType, int32_t engineCount, uint32_t runningMask,
                                     uint32_t stoppedMask, int32_t, int32_t throttle, int32_t flag,
                                     MovingPartState* states, int32_t tick) {
    const ShapeLevel* level = Level0(shapeType);
    if (!level || !states || level->moving.empty()) return nullptr;
    for (int32_t i = 0; i < engineCount && i < 4; ++i) {
        MovingPartState* q = GetShapePart(shapeType, states, i);
        MovingPartState* r = GetShapePart(shapeType, states, i + 4);
        if (!q || !r) continue;
        const MovingPartRecord& qr = RecordOf(*level, states, q);
        const MovingPartRecord& rr = RecordOf(*level, states, r);
        const uint32_t bit = 1u << i;
        if ((runningMask & bit) && !(stoppedMask & bit)) {
            if (q->flags & kPartRunning) {
                const int32_t R = qr.stateRate;
                // With a stateRate of 60, throttle 200 gives 60, 100 gives 45 and 0 gives 30, so
                // the rate stays between half and full.
                q->rate = int16_t(R - (200 - throttle) * (R >> 1) / 200);
                q->state = int16_t(q->state + 1);
                if (q->state >= qr.stateCount) q->state = 0;
            } else if ((r->flags & kPartRunning) && r->linked) {
                // spinning up
            } else {
                if (!(r->flags & kPartRunning)) r->state = r->previousState = RandomState(rr);
                r->flags = kPartRunning | kPartRateChanging | kPartTimedEnd | kPartStartsLinked;
                r->rate = 0;
                r->lastTick = tick;
                r->remainder = 0;
                r->startRate = 0;
                r->endRate = rr.stateRate;
                r->changeStart = tick;
                r->changeEnd = tick + kSpinChangeTicks;
                // The rate reaches full after 210 ticks and the hand-over comes at 390, so the
                // part runs at full rate for the 180 ticks in between.
                r->endTick = tick + kSpinUpEndTicks;
                r->linked = q;
                q->state = q->previousState = 0;
                q->rate = 0;
                q->lastTick = tick;
                q->remainder = 0;
            }
        } else if (q->flags & kPartRunning) {
            // Only a running disc starts the spin-down. If the engine stops during spin-up, that
            // goes on to its hand-over first and a later call ends it here.
            q->flags = kPartStopped;
            q->wrapped = 0;
            if (!(r->flags & kPartRunning)) {
                r->flags = kPartRunning | kPartRateChanging;
                r->state = r->previousState = RandomState(rr);
                r->rate = rr.stateRate;
                r->lastTick = tick;
                r->remainder = 0;
                r->startRate = rr.stateRate;
                r->endRate = 0;
                r->changeStart = tick;
                r->changeEnd = tick + kSpinChangeTicks;
            }
        } else if (!(r->flags & kPartRunning)) {
            // At rest the part counts as running at rate 0. It keeps the state picked here, as
            // later calls find it running and leave it.
            r->flags = kPartRunning;
            r->rate = 0;
            r->state = r->previousState = RandomState(rr);
            r->lastTick = tick;
            r->remainder = 0;
        }
    }
    MovingPartState* p = GetShapePart(shapeType, states, 8);
    if (!p) return nullptr;
    if (flag == 0) {
        p->flags = kPartRunning;
        p->rate = 0;
        p->state = p->previousState = 0;
    } else {
        p->flags = kPartStopped;
    }
    return p;
}

void AdvancePartAnimations(int32_t shapeType, int32_t now, MovingPartState* states) {
    const ShapeLevel* level = Level0(shapeType);
    if (!level || !states) return;
    for (int32_t i = 0; i < RecordCount(*level); ++i) {
        MovingPartState& s = states[i];
        if (!(s.flags & kPartRunning)) continue;
        if ((s.flags & kPartTimedEnd) && now >= s.endTick) {
            if ((s.flags & kPartStartsLinked) && s.linked) {
                // Mask 7 clears idle, stopped and running together. Setting lastTick to now keeps
                // the disc from counting the ticks it spent waiting.
                s.linked->flags = uint8_t((s.linked->flags & ~7) | kPartRunning);
                s.linked->lastTick = now;
            }
            s.flags = kPartStopped;
            continue;
        }
        if (s.flags & kPartRateChanging) {
            // Going from 0 to 20 over 210 ticks, 105 ticks in gives 10. Equal start and end take
            // the other branch, which avoids a division by zero.
            if (now < s.changeEnd && s.changeEnd != s.changeStart) {
                s.rate = s.startRate + int32_t(int64_t(s.endRate - s.startRate) * (now - s.changeStart) /
                                               (s.changeEnd - s.changeStart));
            } else {
                s.rate = s.endRate;
                s.flags = uint8_t(s.flags & ~kPartRateChanging);
            }
        }
        const int32_t e = now - s.lastTick;
        s.lastTick = now;
        s.previousState = s.state;
        // Time counts in sixtieths of a state: rate 20 for 4 ticks gives 80, so 1 step and 20
        // carried over. Without the remainder, slow parts would not move when updates come close
        // together.
        const int64_t a = int64_t(s.remainder) + int64_t(e) * s.rate;
        s.remainder = int32_t(a % 60);
        const int32_t count = level->moving[size_t(i)].stateCount;
        const int64_t steps = a / 60;
        // Adding count keeps the result from going negative: state 0 with -1 steps and a count of
        // 8 gives 7.
        s.state = count > 0 ? int16_t(((s.state + steps) % count + count) % count) : 0;
        s.wrapped = steps >= count ? 1 : 0;
    }
}

void UpdatePlanePartAnimations(PlayerSlot& slot, int32_t now) {
    if (!slot.parts) return;
    if ((slot.markings & 0x4000) || slot.type != slot.lastShapeType) {
        ResetPartAnimations(slot.type, slot.parts, now);
        slot.markings = uint16_t(slot.markings & ~0x4000);
        slot.lastShapeType = slot.type;
        // Clears the engine and throttle bits too, so the calls below see all engines stopped.
        if (g_RiddenAircraftSlot == slot.slotIndex) slot.markings = 0;
    }
    const uint32_t engines = slot.markings & 0xF;
    // Bits 6 to 9 hold 0 to 15, spread below over a throttle of 0 to 200: 7 gives 93 and 15 gives
    // 200.
    const int32_t level = (slot.markings >> 6) & 0xF;
    const int32_t count = g_EngineCount ? g_EngineCount(slot.type) : 1;
    StartPartAnimations(slot.type, count, engines, ~engines, int32_t(engines), level * 200 / 15,
                        (slot.markings & 0x30) != 0 ? 1 : 0, slot.parts, now);
    AdvancePartAnimations(slot.type, now, slot.parts);
    slot.markings = uint16_t(slot.markings | 0x8000);
}
