/*
 * Runs compiled driver programs against a PilotData record, which carries what a run needs to
 * resume: pc, program array, array size and call stack. RunProgram loads array and size into
 * g_curProgram and g_curProgramSize, Push and Pop save and restore those two along with pc, and an
 * act-and-end instruction writes the position back to the record. InterruptCall and InterruptPilot
 * work from outside a member's run: they change the record's stack and pc, so its next run begins
 * in the interrupting driver. The waypoint action patches one instruction of the shared
 * g_driverProgram just before entering it.
 */
#include "pilots/driver_interpreter.h"

#include <cmath>
#include <cstdlib>

#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/pilot_steering.h"
#include "pilots/radio.h"
#include "pilots/scenario_scores.h"
#include "sim/model/flight_model.h"

namespace {

uint64_t g_fetches = 0;

// The interpreter-wide current program (not reentrant: one run at a time).
const DriverInstr* g_curProgram = nullptr;
// Bounds pc in RunProgram, so it has to change together with g_curProgram.
int g_curProgramSize = 0;

bool ValidDriver(int driver) {
    return driver >= 0 && driver < kDriverCount && driver <= g_highestDriver;
}

// A negative start makes RunProgram fail the run and InterruptCall remove the aircraft;
// StartDriver falls back to slot 0 instead.
int DriverStart(int driver) { return ValidDriver(driver) ? g_driverStart[driver] : -1; }

// Wraps once, which is enough for an offset of up to a full turn on a heading in 0..3600: 3500 +
// 200 gives 100, and 100 - 300 gives 3400. A sum of exactly 3600 stays 3600.
int16_t HeadingWithOffset(int32_t heading, int32_t v) {
    int32_t h = heading + v;
    if (h > 3600) h -= 3600;
    if (h < 0) h += 3600;
    return static_cast<int16_t>(h);
}

// Row is the skill, column is 0 for a zero value and 1 for any other. The result lands in `delay`:
// skill 3 with v 0 waits 15 ticks, skill 0 with v 1 waits 180.
const int16_t kReactionTime[4][2] = {{90, 180}, {60, 150}, {45, 120}, {15, 60}};

int16_t ReactionTime(int skill, int32_t v) {
    if (skill < 0) skill = 0;
    if (skill > 3) skill = 3;
    return kReactionTime[skill][v == 0 ? 0 : 1];
}

// Null for a number without a word; the formation is then still changed, but nothing is said on
// the radio.
const char* FormationWord(int v) {
    static const char* const kWords[5] = {"finger four", "box", "trail", "V", "convoy"};
    return v >= 0 && v < 5 ? kWords[v] : nullptr;
}

// Relative goals are measured from the leader, so variables 7, 8, 9, 13 and 25 do nothing while
// the group has none. Variables that only SetPilotVariable handles, such as the stick (0 and 1),
// fall through to the default and change nothing.
void SetGroupVariable(AIGroup* group, PilotData& rec, int var, int32_t v, uint32_t now) {
    Aircraft* leader = group->leader;
    switch (var) {
    case 7: if (leader) rec.goalX = leader->posX + v; break;
    case 8: if (leader) rec.goalY = leader->posY + v; break;
    case 9: if (leader) rec.goalZ = leader->altitudeCoarse + v; break;
    case 10: rec.delay = static_cast<int16_t>(v); break;
    case 13: if (leader) rec.goalHeading = HeadingWithOffset(leader->heading, v); break;
    case 14: rec.countdown = static_cast<int16_t>(v); break;
    case 15: rec.floorAltitude = v * 128; break;
    case 16: rec.delay = ReactionTime(rec.skill, v); break;
    case 18: rec.signals |= static_cast<uint32_t>(v); break;
    // Here 19 and 33 both clear bits of the group's signals, although 18 sets bits in the record's
    // own. In a pilot's program 19 clears the pilot's signals and 33 the group's.
    case 19: case 33: group->signals = static_cast<uint16_t>(group->signals & ~v); break;
    case 20:
        // The comparison keeps a program that sets the same formation run after run from repeating
        // the radio call.
        if (v != group->formation) {
            group->formation = static_cast<int16_t>(v);
            const char* word = FormationWord(v);
            if (word && group->size > 1)
                SendDroneRadio(group->members, std::string("Change to ") + word + " formation.");
        }
        break;
    case 24: rec.orders |= static_cast<uint32_t>(v); break;
    case 25: if (leader) leader->aiManeuver = static_cast<int16_t>(v * 64); break;
    case 26: rec.pattern = static_cast<int16_t>(v); break;
    case 27: {
        // Bits are added and stay until 19 or 33 clears them. The text depends on the exact value:
        // v = 3 sets bits 1 and 2 but sends no message.
        group->signals = static_cast<uint16_t>(group->signals | v);
        const char* text = v == 1 ? "Formation in the air." : v == 2 ? "Engaging the enemy!"
                         : v == 0x800 ? "Release bombs!" : v == 0x200 ? "Everyone land." : nullptr;
        if (text) SendDroneRadio(group->members, text);
        break;
    }
    // An absolute time, with v in units of 60 ticks: v = 5 at now = 1000 gives 1300.
    case 28: rec.timer = now + static_cast<uint32_t>(v * 60); break;
    default: break;
    }
}

// autopilotMode is a set of bits, and the hold variables (6, 11, 12, 21, 30) switch their own bits
// without touching the others. Switching on the pitch, bank or speed hold also zeroes its current
// and previous error, so it does not start from a stale difference. Goals are relative to the
// aircraft itself, except variable 5, which is an absolute heading.
void SetPilotVariable(Aircraft& a, PilotData& p, int var, int32_t v, uint32_t now) {
    switch (var) {
    case 0: a.stickRoll = static_cast<int16_t>(v); break;
    case 1: a.stickPitch = static_cast<int16_t>(v); break;
    case 2:
        // Boost can be switched only while boost time is left. Switching it on also pushes the
        // lever to 200, the value variable 4 stores for 100; switching it off leaves the lever
        // there.
        if (a.boostTicksLeft > 0) {
            a.boostOn = v;
            if (v) a.throttleLever = 200;
        }
        break;
    case 3:
        // The holds' states and gains start afresh, and then the modes are the ones asked
        // for (resetting the autopilot also switches every hold off).
        if (v) ResetAutopilot(a);
        a.autopilotMode = v;
        break;
    case 4:
        // The lever counts in half steps, so v = 75 stores 150. Setting it directly also switches
        // off the speed hold (bit 8).
        a.throttleLever = static_cast<int16_t>(2 * v);
        a.autopilotMode &= ~8;
        break;
    case 5: p.goalHeading = static_cast<int16_t>(v); break;
    case 6:
        if (v == 0) a.autopilotMode &= ~4;
        else {
            // Sets bit 4 and the bank hold (bit 2) together. Switching variable 6 off clears bit 4
            // alone, so the bank hold stays on until variable 12 or 3 changes it.
            a.autopilotMode |= 6;
            a.autopilotState.bankError = a.autopilotState.prevBankError = 0;
        }
        break;
    case 7: p.goalX = a.posX + v; break;
    case 8: p.goalY = a.posY + v; break;
    case 9: p.goalZ = a.altitudeCoarse + v; break;
    case 10: p.delay = static_cast<int16_t>(v); break;
    case 11:
        if (v == 0) a.autopilotMode &= ~1;
        else {
            a.autopilotMode |= 1;
            a.autopilotState.pitchError = a.autopilotState.prevPitchError = 0;
        }
        break;
    case 12:
        if (v == 0) a.autopilotMode &= ~2;
        else {
            a.autopilotMode |= 2;
            a.autopilotState.bankError = a.autopilotState.prevBankError = 0;
        }
        break;
    case 13: p.goalHeading = HeadingWithOffset(a.heading, v); break;
    case 14: p.countdown = static_cast<int16_t>(v); break;
    case 15: p.floorAltitude = v * 128; break;
    case 16: p.delay = ReactionTime(p.skill, v); break;
    case 17:
        if (!a.flapsStuck && (a.handling & 0x40)) a.flapTarget = static_cast<int16_t>(v * 100 / 100);
        break;
    case 18: p.signals |= static_cast<uint32_t>(v); break;
    case 19: p.signals &= ~static_cast<uint32_t>(v); break;
    case 21:
        if (v == 0) a.autopilotMode &= ~8;
        else {
            a.autopilotMode |= 8;
            a.autopilotState.speedError = a.autopilotState.prevSpeedError = 0;
        }
        break;
    case 24: p.orders |= static_cast<uint32_t>(v); break;
    case 25: a.aiManeuver = static_cast<int16_t>(v * 64); break;
    case 26: p.pattern = static_cast<int16_t>(v); break;
    case 27: if (p.group) p.group->signals = static_cast<uint16_t>(p.group->signals | v); break;
    case 28: p.timer = now + static_cast<uint32_t>(v * 60); break;
    case 30:
        if (v == 0) a.autopilotMode &= ~32;
        else a.autopilotMode |= 32;
        break;
    case 33: if (p.group) p.group->signals = static_cast<uint16_t>(p.group->signals & ~v); break;
    default: break;
    }
}

// Stops a pilot's aircraft: it leaves the simulation and its group.
void StopPilot(Aircraft& a, PilotData& p) {
    // kAircraftInUse goes with the other flags, and that is the bit RunProgram and RunPilotProgram
    // test to see whether the aircraft is still there.
    a.flags = 0;
    if (p.group) RemoveGroupMember(p.group, &p);
}

// Saves the return point together with the array it belongs to; the caller moves pc afterwards. A
// frame with keep 0 may be discarded when an interrupt returns. False means the stack is full,
// which fails the run.
bool Push(PilotData& p, int16_t returnPc, int32_t keep, uint32_t modes) {
    if (p.depth < 0 || p.depth >= kPilotStackFrames) return false;
    CallFrame& f = p.stack[p.depth++];
    f.returnPc = returnPc;
    f.keep = keep;
    f.savedModes = modes;
    f.returnProgram = g_curProgram;
    f.returnSize = static_cast<int16_t>(g_curProgramSize);
    return true;
}

// Pops a frame and unwinds an interrupt. Every frame taken gives back its own program, so
// pc always indexes the array it was saved with.
bool Pop(PilotData& p, int* pc, uint32_t* modes) {
    // A return without a matching call fails the run.
    if (p.depth <= 0) return false;
    --p.depth;
    const CallFrame& f = p.stack[p.depth];
    *pc = f.returnPc;
    g_curProgram = f.returnProgram ? f.returnProgram : g_driverProgram;
    g_curProgramSize = f.returnProgram ? f.returnSize : kDriverProgramSize;
    if (modes) *modes = f.savedModes;
    // Set by InterruptPilot. The first return after it gives the goals back and clears the bit, so
    // that later returns leave the goals alone.
    if (p.interruptFlags & 1) {
        p.goalHeading = p.savedHeading;
        p.goalX = p.savedX;
        p.goalY = p.savedY;
        p.goalZ = p.savedZ;
        p.interruptFlags &= ~1;
        // Drops the frames on top that were pushed with keep 0, resuming at the return point of
        // the last one dropped. With three frames left and keep values 1, 0, 0 from the bottom,
        // frames 2 and 1 go and the depth ends at 1. The bottom frame stays whatever its keep
        // value.
        for (int i = p.depth - 1; i >= 1 && p.stack[i].keep == 0; --i) {
            *pc = p.stack[i].returnPc;
            g_curProgram = p.stack[i].returnProgram ? p.stack[i].returnProgram : g_driverProgram;
            g_curProgramSize = p.stack[i].returnProgram ? p.stack[i].returnSize : kDriverProgramSize;
            if (modes) *modes = p.stack[i].savedModes;
            --p.depth;
        }
    }
    return true;
}

// Patches the first instruction of driver 40 to suit the waypoint: types 1 to 7 become a call
// (type 3 calls driver 46), types 0, 8 and 9 an act with action 0. The patch stays in the table
// that all groups share, so it has to be made right before the driver is entered.
void RewriteWaypointDriver(int type) {
    const int start = DriverStart(40);
    if (start < 0 || start >= kDriverProgramSize) return;
    DriverInstr& in = g_driverProgram[start];
    static const int kCalled[8] = {-1, 41, 41, 46, 48, 50, 52, 53};
    if (type == 0 || type == 8 || type == 9) {
        in.op = kOpAct;
        in.b = 0;
    } else if (type >= 1 && type <= 7) {
        in.op = kOpCall;
        in.b = static_cast<int16_t>(kCalled[type]);
        in.c = 0;
    } else {
        return;
    }
    // For an act this is the next slot and for a call the return slot, so both go on with the rest
    // of driver 40.
    in.a = static_cast<int16_t>(start + 1);
}

}  // namespace

uint64_t DriverFetchCount() { return g_fetches; }

int32_t ProfileValue(const PilotData& pilot, int32_t d) {
    if (!pilot.profile || d < 0 || d >= kProfileValueCount) return 0;
    return pilot.profile[d];
}

void StartDriver(PilotData& p, int driver, uint32_t now) {
    p.driver = static_cast<int16_t>(driver);
    const int start = DriverStart(driver);
    p.pc = static_cast<int16_t>(start < 0 ? 0 : start);
    p.program = g_driverProgram;
    p.programSize = kDriverProgramSize;
    p.depth = 0;
    p.interruptFlags = 0;
    p.floorAltitude = 0;
    p.nextRun = now;
}

// Changes the record and not g_curProgram, so it takes effect when the member's next run loads the
// record. The frame returns to where the member slept, even inside a maneuver program.
void InterruptCall(PilotData* m, int driver, int keep) {
    if (!m) return;
    const int start = DriverStart(driver);
    if (m->depth >= kPilotStackFrames || start < 0) {
        if (m->aircraft) m->aircraft->flags = 0;
        return;
    }
    CallFrame& f = m->stack[m->depth++];
    f.returnPc = m->pc;
    f.keep = keep;
    f.savedModes = m->aircraft ? static_cast<uint32_t>(m->aircraft->autopilotMode) : 0;
    f.returnProgram = m->program;
    f.returnSize = m->programSize;
    // One set of saved goals per record, not one per frame. Pop reads it back only if
    // InterruptPilot has set the interrupt bit.
    m->savedHeading = m->goalHeading;
    m->savedX = m->goalX;
    m->savedY = m->goalY;
    m->savedZ = m->goalZ;
    m->program = g_driverProgram;
    m->programSize = kDriverProgramSize;
    m->pc = static_cast<int16_t>(start);
}

void InterruptPilot(PilotData* p, int driver) {
    if (!p) return;
    InterruptCall(p, driver, 0);
    if (p->depth > 0 && p->program == g_driverProgram) p->interruptFlags |= 1;
}

namespace {

// One run of a record's program: the group interpreter (a group's own record, flown for its
// leader, which may be missing) and the pilot interpreter (a member's record for its own
// aircraft) differ only in their budget, their variable tables, what a failure stops, and
// the opcodes only a group has. Returns false when the run failed.
bool RunProgram(Aircraft* aircraft, PilotData& rec, AIGroup* group, bool isGroup, uint32_t now) {
    const int budget = isGroup ? kGroupRunBudget : kPilotRunBudget;
    int pc = rec.pc;
    g_curProgram = rec.program ? rec.program : g_driverProgram;
    g_curProgramSize = rec.program ? rec.programSize : kDriverProgramSize;
    for (int count = 0;;) {
        // Checked before the fetch, so a wrong target fails the run instead of reading outside the
        // array. A pilot's run may fetch 101 instructions; needing another one fails it.
        if (count >= budget || pc < 0 || pc >= g_curProgramSize) return false;
        ++count;
        ++g_fetches;
        const DriverInstr in = g_curProgram[pc];
        bool ended = false;
        switch (in.op) {
        case kOpTest: {
            // The sign of `a` carries the negation: -12 tests condition 12 and inverts the result.
            // Without an aircraft a plain test is false and a negated one true.
            bool r = aircraft && TestDriverCondition(*aircraft, rec, group, std::abs(in.a));
            if (in.a < 0) r = !r;
            pc = r ? in.b : in.c;
            break;
        }
        case kOpActEnd:
        case kOpAct:
            if (aircraft) DoDriverAction(*aircraft, rec, group, in.b);
            if (!isGroup) {
                group = rec.group;  // an action may have left the group
                // The action took the aircraft out of the simulation. This is no failure, so the
                // caller does not stop the pilot a second time.
                if (!(aircraft->flags & kAircraftInUse)) return true;
            }
            pc = in.a;
            ended = in.op == kOpActEnd;
            break;
        case kOpGroupTest:
            // `d` is an index into the record's profile, not the value itself, so one program
            // behaves differently from profile to profile.
            pc = aircraft && TestGroupCondition(*aircraft, rec, group, in.a, ProfileValue(rec, in.d)) ? in.b : in.c;
            break;
        case kOpSet:
            if (isGroup) SetGroupVariable(group, rec, in.b, ProfileValue(rec, in.d), now);
            else SetPilotVariable(*aircraft, rec, in.b, ProfileValue(rec, in.d), now);
            pc = in.a;
            break;
        case kOpCall: {
            // Saved with the frame and put back by the return: autopilot modes set inside a called
            // driver end with it.
            const uint32_t modes = isGroup ? 0 : static_cast<uint32_t>(aircraft->autopilotMode);
            if (!Push(rec, in.a, in.c, modes)) return false;
            int start = DriverStart(in.b);
            // Driver 45 is replaced by slot 0 of the profile's maneuver program. If there is no
            // target or no such program, `start` still points at the script's own driver 45. The
            // frame was pushed before the switch, so the return finds the caller's array.
            if (!isGroup && in.b == 45) {
                // The combat maneuver of the pilot's profile for this match-up.
                const Aircraft& a = *aircraft;
                int profile = -1;
                if (!(a.flags & 0x4000) && rec.targetSlot >= 0 && rec.targetSlot < kAircraftSlots &&
                    g_aircraft[rec.targetSlot])
                    profile = MatchUpProfile(a.type, g_aircraft[rec.targetSlot]->type);
                else if (a.flags & 0x4000)
                    profile = 0;
                int size = 0;
                const DriverInstr* m = ManeuverProgram(profile, &size);
                if (m && size > 0) {
                    g_curProgram = m;
                    g_curProgramSize = size;
                    start = 0;
                }
            }
            if (start < 0) return false;
            pc = start;
            break;
        }
        case kOpReturn: {
            uint32_t modes = 0;
            if (!Pop(rec, &pc, isGroup ? nullptr : &modes)) return false;
            if (!isGroup) aircraft->autopilotMode = static_cast<int32_t>(modes);
            break;
        }
        case kOpBroadcast:
            if (!isGroup) break;  // a group's opcode: no effect in a pilot's program
            for (PilotData* m = group->members; m; m = m->next)
                if (!(m->signals & kPilotWithdrawing)) InterruptCall(m, in.b, in.c);
            pc = in.a;
            break;
        case kOpAllMembers:
        case kOpNoMember: {
            if (!isGroup) break;
            // One loop serves both opcodes: the expected result is true for all-members and false
            // for no-member, and the first member that differs decides. With no members or no
            // leader aircraft both hold and go to `b`. The value comes from the group's profile,
            // not the member's.
            const bool all = in.op == kOpAllMembers;
            bool r = true;
            for (PilotData* m = group->members; m && aircraft; m = m->next) {
                const bool holds = TestGroupCondition(*aircraft, *m, group, in.a, ProfileValue(rec, in.d));
                if (holds != all) {
                    r = false;
                    break;
                }
            }
            pc = r ? in.b : in.c;
            break;
        }
        case kOpWaypointAction: {
            if (!isGroup) break;
            ScoreWaypoint(group, &rec);
            if (!Push(rec, in.a, 1, 0)) return false;
            const int start = DriverStart(40);
            if (start < 0) return false;
            const int w = rec.waypoint;
            if (w >= 0 && w <= group->lastWaypoint) {
                const GroupWaypoint& wp = group->waypoints[w];
                RewriteWaypointDriver(wp.action);
                rec.rendezvous = static_cast<int16_t>(wp.arg);
                group->waypointAction = wp.action;
                group->escortStyle = wp.mode;
            }
            g_curProgram = g_driverProgram;
            g_curProgramSize = kDriverProgramSize;
            pc = start;
            break;
        }
        case kOpJump:
            pc = in.a;
            break;
        case kOpRadio:
            DriverSay(group, &rec, in.b);
            pc = in.a;
            break;
        default:
            break;  // no effect: fetched again until the budget is spent
        }
        if (ended) {
            // The position is stored nowhere else in a run, so a failed run leaves the record's pc
            // where it began. Clearing `orders` makes an order last until the end of the pilot's
            // run.
            rec.pc = static_cast<int16_t>(pc);
            rec.program = g_curProgram;
            rec.programSize = static_cast<int16_t>(g_curProgramSize);
            rec.nextRun = now + static_cast<uint32_t>(rec.delay);
            if (!isGroup) rec.orders = 0;
            return true;
        }
    }
}

}  // namespace

void RunDriverProgram(AIGroup* group, uint32_t now) {
    if (!group || !group->pilot) return;
    if (!RunProgram(group->leader, *group->pilot, group, true, now)) group->state = 0;
}

bool RunPilotProgram(Aircraft& a, PilotData& p, uint32_t now) {
    if (!RunProgram(&a, p, p.group, false, now)) {
        StopPilot(a, p);
        return false;
    }
    // A run that did not fail may still have ended with an action removing the aircraft, so the
    // flag decides.
    return (a.flags & kAircraftInUse) != 0;
}
