/*
 * Walks the compiled driver programs and the maneuver programs without running them and collects a
 * text finding for each rule broken. LoadDriverPrograms compiles the script, loads the profile
 * cross-reference, and calls CheckDriverPrograms; a single finding makes it refuse the programs.
 * The check first works out who runs each driver and which drivers can return, because the later
 * steps rest on both. It then checks instructions and loops region by region, and last compares
 * the longest straight paths with the run budgets. Checker holds the state these steps share: the
 * findings, the return table and the path tables.
 */
#include "pilots/driver_check.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "core/error_state.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"

namespace {

// Where an instruction runs: the group interpreter, the pilot interpreter, or both.
enum Context : unsigned { kGroup = 1, kPilot = 2 };

// A driver that both groups and pilots run must pass both variable lists. Variable 33 is in both,
// variable 20 is in the group list alone, and variable 0 is in the pilot list alone.
bool GroupVariable(int v) {
    static const std::set<int> vars = {7, 8, 9, 10, 13, 14, 15, 16, 18, 19, 20, 24, 25, 26, 27, 28, 33};
    return vars.count(v) != 0;
}

// Within 0 to 33 the gaps are 20, 23 and 29.
bool PilotVariable(int v) {
    return (v >= 0 && v <= 19) || v == 21 || v == 22 || (v >= 24 && v <= 28) || (v >= 30 && v <= 33);
}

// The range stops at 67 but 70 is valid as well, so 68 and 69 are refused along with 32 and 50.
bool ActionExists(int n) { return (n >= 0 && n <= 67 && n != 32 && n != 50) || n == 70; }

// The fewest numbers a source line must hold for its opcode. A shortage is reported and extra
// numbers pass. Opcodes not named here, such as jump and return, fall to 3.
int NeededFields(int op) {
    switch (op) {
    case kOpTest: case kOpSet: case kOpCall: case kOpBroadcast: return 5;
    case kOpActEnd: case kOpAct: case kOpRadio: return 4;
    case kOpGroupTest: case kOpAllMembers: case kOpNoMember: return 6;
    default: return 3;
    }
}

// One program region to check: a driver of the script or a maneuver program.
struct Region {
    const DriverInstr* program;
    // Uses the same indices as program, so program[i] and map->line[i] describe the same
    // instruction.
    const DriverSourceMap* map;
    // Half-open range of indices into program. A driver's range lies within the shared driver
    // program and seldom starts at 0, while a maneuver program starts at 0.
    int first, end;
    int driver;        // -1 for a maneuver program
    unsigned context;  // Context bits
};

// Order matters to the users of this class: returnsInRun must be final before CheckRegion, and
// driverOf, contextOf and the path tables must be set before Path or CheckRunLengths.
class Checker {
public:
    std::vector<std::string> findings;
    // Per driver: whether it can return to its caller within the run that called it.
    // Undefined drivers count as returning.
    bool returnsInRun[kDriverCount];

    // With every entry true, Successors lets each call go on to its return point until
    // CheckDriverPrograms fills in the real table.
    Checker() { std::fill(std::begin(returnsInRun), std::end(returnsInRun), true); }

    // Searches from the first instruction with a work list. Successors stops at a call whose
    // callee is not yet marked in returnsInRun, so the answer can change from false to true as
    // that table fills, and the caller has to repeat the question.
    bool ReachesReturn(const Region& r) const {
        std::vector<char> seen(r.end - r.first, 0);
        std::vector<int> work = {r.first};
        while (!work.empty()) {
            int i = work.back();
            work.pop_back();
            // The bounds test must come first, since a branch target may lie outside the region
            // and would index past seen. The seen mark is what ends the search on a loop.
            if (i < r.first || i >= r.end || seen[i - r.first] || !Defined(*r.map, i)) continue;
            seen[i - r.first] = 1;
            if (r.program[i].op == kOpReturn && r.map->opcode[i] == kOpReturn) return true;
            for (int next : Successors(r, i)) work.push_back(next);
        }
        return false;
    }

    void Report(const DriverSourceMap& map, int index, const std::string& text) {
        int line = index >= 0 && index < static_cast<int>(map.line.size()) ? map.line[index] : 0;
        findings.push_back(map.fileName + ":" + std::to_string(line) + ": " + text);
    }

    // A line number of 0 marks a slot that no instruction fills; drivers may have such gaps
    // between their instructions.
    bool Defined(const DriverSourceMap& map, int index) const {
        return index >= 0 && index < static_cast<int>(map.line.size()) && map.line[index] != 0;
    }

    // The message counts from the start of the driver, as the script does: target 105 in a driver
    // that starts at 100 is shown as 5. A target equal to r.end is already outside.
    void CheckTarget(const Region& r, int index, int target, const char* what) {
        if (target < r.first || target >= r.end)
            Report(*r.map, index, std::string(what) + " " + std::to_string(target - r.first) + " is outside its driver");
        else if (!Defined(*r.map, target))
            Report(*r.map, index, std::string(what) + " " + std::to_string(target - r.first) + " names no instruction");
    }

    // The indices an instruction may go to next within its own program.
    std::vector<int> Successors(const Region& r, int i) const {
        // The results are raw operands and may point outside the region or at an empty slot, so
        // callers test them before use.
        const DriverInstr& in = r.program[i];
        // This instruction is rewritten for each waypoint, so its stored operands say nothing
        // about the flow; it goes on to the one after it.
        if (r.driver == kWaypointActionDriver && i == r.first) return {r.first + 1};
        switch (in.op) {
        case kOpTest: case kOpGroupTest: case kOpAllMembers: case kOpNoMember: return {in.b, in.c};
        case kOpCall:
            // A callee that ends the run on every way back does not continue here in this run.
            if (in.b >= 0 && in.b < kDriverCount && r.driver >= 0 && !returnsInRun[in.b]) return {};
            return {in.a};
        case kOpAct: case kOpSet: case kOpBroadcast: case kOpWaypointAction: case kOpJump:
        case kOpRadio: return {in.a};
        default: return {};  // act and end, return: the run stops or leaves this driver
        }
    }

    void CheckInstruction(const Region& r, int i) {
        const DriverSourceMap& map = *r.map;
        // The opcode is taken from the source map, so that a bad number is reported as it was
        // recorded there.
        int op = map.opcode[i];
        const DriverInstr& in = r.program[i];
        // Without a known opcode the operands have no meaning, so the remaining checks are
        // skipped.
        if (op < 0 || op >= kDriverOpcodeCount) {
            Report(map, i, "opcode " + std::to_string(op) + " is not an instruction");
            return;
        }
        if (map.fieldCount[i] < NeededFields(op))
            Report(map, i, "opcode " + std::to_string(op) + " needs " + std::to_string(NeededFields(op)) + " numbers");
        bool maneuver = r.driver < 0;
        // For the instruction rewritten per waypoint, the stored next index in field a is not
        // checked, as the run continues at first + 1 whatever it holds.
        bool rewritten = r.driver == kWaypointActionDriver && i == r.first;
        // Tests the pilot bit alone, so a driver shared by groups and pilots is reported too.
        if ((r.context & kPilot) &&
            (op == kOpBroadcast || op == kOpAllMembers || op == kOpNoMember || op == kOpWaypointAction))
            Report(map, i, "opcode " + std::to_string(op) + " does nothing for a pilot: the run repeats it until "
                           "its budget is spent");
        switch (op) {
        case kOpTest: {
            // The sign is dropped before the range test: -12 is checked as condition 12, while 0,
            // 41 and -41 are refused.
            int n = std::abs(in.a);
            if (n == 0 || n > 40) Report(map, i, "condition " + std::to_string(in.a) + " does not exist");
            CheckTarget(r, i, in.b, "true branch");
            CheckTarget(r, i, in.c, "false branch");
            break;
        }
        case kOpActEnd:
        case kOpAct:
            if (!ActionExists(in.b)) Report(map, i, "action " + std::to_string(in.b) + " does not exist");
            if (!rewritten) CheckTarget(r, i, in.a, "next instruction");
            break;
        case kOpGroupTest:
        case kOpAllMembers:
        case kOpNoMember: {
            int n = std::abs(in.a);
            // Valid numbers are 1 to 26 and 30 to 35, with either sign; 27 to 29 fall in the gap.
            if (n == 0 || (n > 26 && (n < 30 || n > 35))) Report(map, i, "group condition " + std::to_string(in.a) + " does not exist");
            CheckProfileIndex(r, i, in.d);
            CheckTarget(r, i, in.b, "true branch");
            CheckTarget(r, i, in.c, "false branch");
            break;
        }
        case kOpSet:
            // The two context tests are independent. In a driver that runs in both contexts,
            // variable 23 is in neither list and gives two findings.
            if ((r.context & kGroup) && !GroupVariable(in.b))
                Report(map, i, "variable " + std::to_string(in.b) + " does nothing in a group program");
            if ((r.context & kPilot) && !PilotVariable(in.b))
                Report(map, i, "variable " + std::to_string(in.b) + " does nothing in a pilot program");
            // The index must pass before the values are looked at, because CheckSetValues uses it
            // unchecked to read each profile's array.
            if (CheckProfileIndex(r, i, in.d)) CheckSetValues(r, i, in.b, in.d);
            CheckTarget(r, i, in.a, "next instruction");
            break;
        case kOpCall:
        case kOpBroadcast:
            if (maneuver && op == kOpCall)
                Report(map, i, "a maneuver program cannot call a driver: calls start in the driver program");
            else if (!DriverDefined(in.b))
                Report(map, i, "driver " + std::to_string(in.b) + " is not defined");
            if (!rewritten) CheckTarget(r, i, in.a, "return point");
            break;
        case kOpWaypointAction:
        case kOpJump:
            CheckTarget(r, i, in.a, op == kOpJump ? "jump target" : "next instruction");
            break;
        case kOpRadio:
            if (in.b < 1 || in.b > 433) Report(map, i, "radio line " + std::to_string(in.b) + " does not exist");
            CheckTarget(r, i, in.a, "next instruction");
            break;
        default:
            break;
        }
    }

    bool CheckProfileIndex(const Region& r, int i, int32_t d) {
        if (d >= 0 && d < kProfileValueCount) return true;
        Report(*r.map, i, "profile value " + std::to_string(d) + " does not exist");
        return false;
    }

    // Values the loaded profiles give a variable that takes only a few.
    void CheckSetValues(const Region& r, int i, int var, int32_t d) {
        // Each loaded profile can supply a different value for the same instruction, so one
        // instruction may give a finding per profile. A profile without values is passed over.
        for (int p = 0; p < g_profileCount; ++p) {
            const int32_t* values = ProfileValues(p);
            if (!values) continue;
            int32_t v = values[d];
            if (var == 16 && v != 0 && v != 1)
                Report(*r.map, i, "variable 16 takes reaction time 0 or 1; profile " + g_profileFileNames[p] + " gives " +
                                      std::to_string(v));
            // Formations count from 0, so with 12 of them 11 is the last valid value and 12 is
            // refused.
            if (var == 20 && (v < 0 || v >= g_formationCount))
                Report(*r.map, i, "variable 20: formation " + std::to_string(v) + " of profile " +
                                      g_profileFileNames[p] + " is not in the formation file");
        }
    }

    bool DriverDefined(int driver) const {
        if (driver < 0 || driver >= kDriverCount) return false;
        for (const auto& d : g_driverSourceMap.drivers)
            if (d.number == driver) return true;
        return false;
    }

    // A cycle among instructions without an act-and-end spends the run's budget.
    void CheckLoops(const Region& r) {
        // Depth-first search over the region. Meeting an instruction in state 1 means the current
        // path has come back to itself. An act and end has no successors, so a cycle that passes
        // through one is never closed here.
        std::vector<int> state(r.end - r.first, 0);  // 0 new, 1 on the path, 2 done
        std::function<bool(int)> visit = [&](int i) -> bool {
            int k = i - r.first;
            if (state[k] == 1) {
                Report(*r.map, i, "a loop through this instruction never ends the run");
                return true;
            }
            if (state[k] == 2) return false;
            state[k] = 1;
            if (Defined(*r.map, i) && r.map->opcode[i] >= 0 && r.map->opcode[i] < kDriverOpcodeCount) {
                // Targets outside the region or in empty slots are skipped, since CheckInstruction
                // reports those and state has no entry for an outside index.
                for (int next : Successors(r, i))
                    if (next >= r.first && next < r.end && Defined(*r.map, next) && visit(next)) {
                        // The instruction must be marked done while the search unwinds. Left at 1,
                        // it would look like part of a current path to a later visit and be
                        // reported as a loop that is not there. For 0 -> 1 -> 2 -> 1 the finding
                        // names 1, then 2, 1 and 0 become done.
                        state[k] = 2;
                        return true;
                    }
            }
            state[k] = 2;
            return false;
        };
        // Starts from each instruction not yet visited, so a loop that the first instruction
        // cannot reach is found as well.
        for (int i = r.first; i < r.end; ++i)
            if (state[i - r.first] == 0) visit(i);
    }

    // Longest straight paths, in fetches: from an instruction to the end of the run (an act
    // and end, here or in a driver it calls) and to a return of its own driver. -1: none.
    struct PathLength {
        int end = -1;
        int ret = -1;
    };
    // Per driver-program index (maneuver programs get their own table); 0 new, 1 in
    // progress (a loop, reported on its own), 2 done.
    std::vector<PathLength> pathLength;
    // Both tables are indexed by position in the program, so they have to be refilled before a
    // region of a different program is measured. Path finds no path for an index beyond their
    // size.
    std::vector<char> pathState;
    std::function<const DriverSourceMap::Driver*(int)> driverOf;
    // DriverPath calls this without testing it, so it must be set whenever driverOf is set.
    std::function<unsigned(int)> contextOf;

    static int Longer(int a, int b) { return a > b ? a : b; }

    // The path of a call: the callee's, then on from the return point `next`.
    PathLength ThroughCall(const PathLength& callee, const PathLength& next) const {
        // A callee with end 5 and ret 3, followed by a return point with end 4 and no ret, gives
        // end 7 (the longer of 5 and 3 + 4) and ret -1. The tests for -1 keep "no path" from being
        // added as a length.
        PathLength p;
        p.end = callee.end;
        if (callee.ret >= 0 && next.end >= 0) p.end = Longer(p.end, callee.ret + next.end);
        if (callee.ret >= 0 && next.ret >= 0) p.ret = callee.ret + next.ret;
        return p;
    }

    // Measures a driver from its first instruction. An undefined driver gives no path, so it adds
    // nothing to its caller's length.
    PathLength DriverPath(int driver) {
        const auto* d = driverOf ? driverOf(driver) : nullptr;
        if (!d || d->first >= kDriverProgramSize) return {};
        Region callee{g_driverProgram, &g_driverSourceMap, d->first, std::min(d->end, kDriverProgramSize), driver,
                      contextOf(driver)};
        return Path(callee, d->first);
    }

    // Recursive, with each result kept in pathLength, so an instruction shared by many paths is
    // measured once. Driver regions share one table, which lets a caller reuse what was measured
    // for its callee.
    PathLength Path(const Region& r, int i) {
        if (i < r.first || i >= r.end || !Defined(*r.map, i)) return {};
        const size_t k = static_cast<size_t>(i);
        if (k >= pathState.size()) return {};
        // Coming back to an instruction still in progress counts as no path. This ends the
        // recursion both for loops inside a driver and for drivers that call each other.
        if (pathState[k] == 1) return {};
        if (pathState[k] == 2) return pathLength[k];
        pathState[k] = 1;
        const DriverInstr& in = r.program[i];
        PathLength p;
        // Takes the longer of the ways offered and adds 1 for this instruction's own fetch:
        // branches with end 3 and end 6 give end 7.
        auto add = [&](const PathLength& q) {
            if (q.end >= 0) p.end = Longer(p.end, q.end + 1);
            if (q.ret >= 0) p.ret = Longer(p.ret, q.ret + 1);
        };
        const int op = r.map->opcode[i];
        if (r.driver == kWaypointActionDriver && i == r.first) {
            // Rewritten per waypoint: a call of one of the action drivers, then on.
            const PathLength next = Path(r, r.first + 1);
            // The plain way on is the starting value, so the result holds even if no target driver
            // has a path.
            PathLength worst = next;
            for (int target : kWaypointTargetDrivers) {
                const PathLength t = ThroughCall(DriverPath(target), next);
                worst.end = Longer(worst.end, t.end);
                worst.ret = Longer(worst.ret, t.ret);
            }
            add(worst);
        } else if (op == kOpActEnd) {
            p.end = 1;
        } else if (op == kOpReturn) {
            p.ret = 1;
        } else if (op == kOpCall && r.driver >= 0) {
            // Calls are followed only from driver programs. In a maneuver program, which has
            // driver -1, a call falls to the last branch and simply goes on at its next index.
            add(ThroughCall(DriverPath(in.b), Path(r, in.a)));
        } else if (op == kOpWaypointAction && r.driver >= 0) {
            // Measured as a call of the waypoint action driver, so that driver's length counts
            // here although Successors gives just the next index.
            add(ThroughCall(DriverPath(kWaypointActionDriver), Path(r, in.a)));
        } else if (op >= 0 && op < kDriverOpcodeCount) {
            for (int next : Successors(r, i)) add(Path(r, next));
        }
        pathState[k] = 2;
        pathLength[k] = p;
        return p;
    }

    // Where a run of the region can start: its first instruction and the instruction after
    // each act and end.
    std::vector<int> RunEntries(const Region& r) const {
        std::vector<int> entries = {r.first};
        for (int i = r.first; i < r.end; ++i)
            if (Defined(*r.map, i) && r.map->opcode[i] == kOpActEnd && !(r.driver == kWaypointActionDriver && i == r.first))
                entries.push_back(r.program[i].a);
        // Several act-and-ends may lead to the same instruction; removing duplicates keeps one
        // overlong run from being reported more than once.
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        return entries;
    }

    // A straight path longer than the run's budget fails the run as a loop does. `afterReturn`
    // is the longest way a run goes on in a caller after this driver returns.
    void CheckRunLengths(const Region& r, int afterReturn) {
        // A region with the group bit is held to the group budget, even when the pilot bit is set
        // as well.
        const bool group = (r.context & kGroup) != 0;
        const int budget = group ? kGroupRunBudget : kPilotRunBudget;
        for (int e : RunEntries(r)) {
            const PathLength p = Path(r, e);
            int longest = p.end;
            // With ret 4 and afterReturn 10 a run through the return takes 14. A path of exactly
            // the budget still passes.
            if (p.ret >= 0) longest = Longer(longest, p.ret + afterReturn);
            if (longest > budget)
                Report(*r.map, e, "a run from here can take " + std::to_string(longest) +
                                      " instructions before it ends: more than the " + std::to_string(budget) +
                                      " of a " + (group ? "group" : "pilot") + " run");
        }
    }

    void CheckRegion(const Region& r) {
        for (int i = r.first; i < r.end; ++i)
            if (Defined(*r.map, i)) CheckInstruction(r, i);
        CheckLoops(r);
    }
};

}  // namespace

std::vector<std::string> CheckDriverPrograms() {
    Checker checker;
    const DriverSourceMap& map = g_driverSourceMap;

    // Contexts: from the roots through calls; broadcasts make members run the callee.
    unsigned context[kDriverCount] = {};
    // Context bits start at the drivers that are entered from outside the script, and the loop
    // below spreads them to whatever those drivers call.
    for (int d : kMemberRootDrivers) context[d] |= kPilot;
    for (int d : kGroupRootDrivers) context[d] |= kGroup;
    for (int d : kWaypointTargetDrivers) context[d] |= kGroup;
    for (int d : kSquadOrderDrivers) context[d] |= kGroup;
    for (int d : kOptionalMemberDrivers) context[d] |= kPilot;
    // Returns a pointer into map.drivers, or null for an undefined number. Later code compares
    // these pointers to tell the kept definition from a replaced one.
    auto driverOf = [&](int number) -> const DriverSourceMap::Driver* {
        const DriverSourceMap::Driver* found = nullptr;
        for (const auto& d : map.drivers)
            if (d.number == number) found = &d;  // a driver defined twice keeps the later one
        return found;
    };
    // Repeats because a callee may have a lower number than its caller. If 10 calls 20 and 20
    // calls 15, then 15 gets its bit after its turn has passed, and its own callees wait for the
    // next pass. Bits are only ever added, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int number = 0; number < kDriverCount; ++number) {
            const auto* d = driverOf(number);
            if (!d || !context[number]) continue;
            for (int i = d->first; i < d->end && i < kDriverProgramSize; ++i) {
                if (i >= static_cast<int>(map.line.size()) || !map.line[i]) continue;
                const DriverInstr& in = g_driverProgram[i];
                int callee = in.b;
                if (callee < 0 || callee >= kDriverCount) continue;
                // A call hands on the caller's own bits, since the callee runs in the same
                // interpreter. A broadcast gives the pilot bit whatever the caller is.
                unsigned add = in.op == kOpCall ? context[number] : in.op == kOpBroadcast ? unsigned(kPilot) : 0u;
                if (add && (context[callee] | add) != context[callee]) {
                    context[callee] |= add;
                    changed = true;
                }
            }
        }
    }

    for (int required : kMemberRootDrivers)
        if (!driverOf(required)) checker.findings.push_back(map.fileName + ": driver " + std::to_string(required) +
                                                            " is not defined");
    for (int required : kGroupRootDrivers)
        if (!driverOf(required)) checker.findings.push_back(map.fileName + ": driver " + std::to_string(required) +
                                                            " is not defined");
    for (int required : kWaypointTargetDrivers)
        if (!driverOf(required)) checker.findings.push_back(map.fileName + ": driver " + std::to_string(required) +
                                                            " is not defined");
    // Path and Successors step from the first instruction of this driver to first + 1, so both
    // have to be in its range.
    if (const auto* d = driverOf(kWaypointActionDriver); d && (d->end - d->first < 2 || !checker.Defined(map, d->first)))
        checker.findings.push_back(map.fileName + ":" + std::to_string(d->headerLine) +
                                   ": driver 40 needs its first instruction and the one after it");

    // Which drivers can come back within a run: from "none" upwards until nothing changes.
    for (int number = 0; number < kDriverCount; ++number) checker.returnsInRun[number] = driverOf(number) == nullptr;
    // Entries only turn from false to true, so this ends. If 1 calls 2 before its return and 2
    // simply returns, the first pass marks 2 and the second marks 1. Drivers that can come back
    // only through each other stay false.
    for (bool changed = true; changed;) {
        changed = false;
        for (int number = 0; number < kDriverCount; ++number) {
            const auto* d = driverOf(number);
            if (!d || checker.returnsInRun[number]) continue;
            // The context given here has no effect, because neither ReachesReturn nor Successors
            // reads it.
            Region r{g_driverProgram, &map, d->first, std::min(d->end, kDriverProgramSize), number, kPilot};
            if (checker.ReachesReturn(r)) {
                checker.returnsInRun[number] = true;
                changed = true;
            }
        }
    }

    // Calls that lead back to their own driver nest until the call stack's frames run out.
    {
        // The call graph between defined drivers. The sets drop repeated calls of the same driver,
        // so one pair of drivers gives one edge.
        std::vector<std::set<int>> calls(kDriverCount);
        for (int number = 0; number < kDriverCount; ++number) {
            const auto* d = driverOf(number);
            if (!d) continue;
            for (int i = d->first; i < d->end && i < static_cast<int>(map.line.size()); ++i)
                if (map.line[i] && map.opcode[i] == kOpCall && g_driverProgram[i].b >= 0 &&
                    g_driverProgram[i].b < kDriverCount && driverOf(g_driverProgram[i].b))
                    calls[number].insert(g_driverProgram[i].b);
        }
        std::vector<int> state(kDriverCount, 0);
        std::vector<int> path;
        std::function<void(int)> visit = [&](int number) {
            state[number] = 1;
            path.push_back(number);
            for (int callee : calls[number]) {
                if (state[callee] == 1) {
                    std::string chain;
                    // Prints from the place where the callee first stands on the path: with path
                    // 3, 5, 8 and 8 calling 5, the text is 5 -> 8 -> 5, without 3.
                    for (auto it = std::find(path.begin(), path.end(), callee); it != path.end(); ++it)
                        chain += std::to_string(*it) + " -> ";
                    chain += std::to_string(callee);
                    const auto* d = driverOf(callee);
                    checker.findings.push_back(map.fileName + ":" + std::to_string(d ? d->headerLine : 0) +
                                               ": calls " + chain + " nest until the call stack is full");
                } else if (state[callee] == 0) {
                    visit(callee);
                }
            }
            path.pop_back();
            state[number] = 2;
        };
        for (int number = 0; number < kDriverCount; ++number)
            if (state[number] == 0 && driverOf(number)) visit(number);
    }

    for (const auto& d : map.drivers) {
        // Compares addresses, not numbers: a definition that a later one replaces is reported here
        // and its instructions are left unchecked.
        if (driverOf(d.number) != &d) {
            checker.findings.push_back(map.fileName + ":" + std::to_string(d.headerLine) + ": driver " +
                                       std::to_string(d.number) + " is defined again later");
            continue;
        }
        if (!context[d.number])
            checker.findings.push_back(map.fileName + ":" + std::to_string(d.headerLine) + ": driver " +
                                       std::to_string(d.number) + " is never run");
        // A driver nobody runs has no context bits and is checked as a pilot program, so its
        // mistakes show as well.
        Region r{g_driverProgram, &map, d.first, std::min(d.end, kDriverProgramSize), d.number,
                 context[d.number] ? context[d.number] : unsigned(kPilot)};
        checker.CheckRegion(r);
    }

    // Straight paths: how far a run goes on in a caller after a driver returns, from the
    // call sites up (a driver called from several places takes the longest), then each
    // driver's runs against its budget.
    checker.driverOf = driverOf;
    checker.contextOf = [&](int number) { return context[number] ? context[number] : unsigned(kPilot); };
    // Indices are absolute in the driver program, so one table serves all drivers and is not
    // cleared between them.
    checker.pathLength.assign(kDriverProgramSize, {});
    checker.pathState.assign(kDriverProgramSize, 0);
    int afterReturn[kDriverCount] = {};
    // When drivers call each other in a circle, the lengths could grow on each round. The limit on
    // rounds, together with the cap on k, ends the work and keeps the sums small.
    for (int round = 0; round < kDriverCount; ++round) {
        bool changed = false;
        for (int number = 0; number < kDriverCount; ++number) {
            const auto* d = driverOf(number);
            if (!d) continue;
            Region r{g_driverProgram, &map, d->first, std::min(d->end, kDriverProgramSize), number,
                     checker.contextOf(number)};
            for (int i = r.first; i < r.end; ++i) {
                if (!checker.Defined(map, i)) continue;
                const DriverInstr& in = g_driverProgram[i];
                std::vector<int> callees;
                int next = in.a;
                if (number == kWaypointActionDriver && i == r.first) {
                    // The rewritten instruction may call any of the target drivers, so each of
                    // them gets the rest of this driver as its continuation.
                    callees.assign(std::begin(kWaypointTargetDrivers), std::end(kWaypointTargetDrivers));
                    next = r.first + 1;
                } else if (map.opcode[i] == kOpCall) {
                    callees = {in.b};
                } else if (map.opcode[i] == kOpWaypointAction) {
                    callees = {kWaypointActionDriver};
                } else {
                    continue;
                }
                const auto after = checker.Path(r, next);
                int k = after.end;
                // The rest of the caller may itself return to a further caller. With end 6, ret 2
                // and 9 more fetches after the caller's return, k is the longer of 6 and 11, so
                // 11. A k of -1 changes nothing below.
                if (after.ret >= 0) k = std::max(k, after.ret + afterReturn[number]);
                k = std::min(k, 100000);
                for (int callee : callees)
                    if (callee >= 0 && callee < kDriverCount && k > afterReturn[callee]) {
                        afterReturn[callee] = k;
                        changed = true;
                    }
            }
        }
        if (!changed) break;
    }
    // Needs the settled afterReturn values, so it cannot be merged into the loop above.
    for (const auto& d : map.drivers) {
        if (driverOf(d.number) != &d) continue;
        Region r{g_driverProgram, &map, d.first, std::min(d.end, kDriverProgramSize), d.number,
                 checker.contextOf(d.number)};
        checker.CheckRunLengths(r, afterReturn[d.number]);
    }

    for (size_t p = 0; p < g_maneuverSourceMaps.size() && p < g_maneuverPrograms.size(); ++p) {
        const auto& program = g_maneuverPrograms[p];
        if (program.empty()) continue;
        // Driver -1 marks the region as a maneuver program, which keeps Path from following calls
        // into the driver program, whose indices would not match these tables.
        Region r{program.data(), &g_maneuverSourceMaps[p], 0, static_cast<int>(program.size()), -1, kPilot};
        checker.CheckRegion(r);
        // Overwrites the lengths of the driver program, so the drivers' run lengths must be
        // checked before this loop.
        checker.pathLength.assign(program.size(), {});
        checker.pathState.assign(program.size(), 0);
        checker.CheckRunLengths(r, afterReturn[45]);  // a maneuver returns where driver 45 would
    }
    return checker.findings;
}

// Returns true only when compiling, cross-referencing and checking all succeed. On the other ways
// out RefuseDriverPrograms is given the text that explains why.
bool LoadDriverPrograms() {
    FreeDriverPrograms();
    FreeFormations();
    CompileDrivers("rdrivers.txt");
    // The cross-reference is loaded only after a successful compile; the status is then tested
    // again, so one branch handles a failure of either step.
    if (g_StartupStatus == kStatusOk) LoadProfileXref();
    if (g_StartupStatus != kStatusOk) {
        RefuseDriverPrograms(DriverLoadError());
        return false;
    }
    // The checker reads the profile values and the formation count as well as the programs, so it
    // has to come after the loading steps.
    const std::vector<std::string> findings = CheckDriverPrograms();
    if (findings.empty()) return true;
    constexpr size_t kShown = 5;
    std::string text = "the program checker found " + std::to_string(findings.size()) + " problem" +
                       (findings.size() == 1 ? "" : "s") + " in the computer pilots' programs:";
    // At most five findings are listed, to keep the message short: seven findings give five lines
    // and "(and 2 more)", while the heading states the full count.
    for (size_t i = 0; i < findings.size() && i < kShown; ++i) text += "\n" + findings[i];
    if (findings.size() > kShown) text += "\n(and " + std::to_string(findings.size() - kShown) + " more)";
    RefuseDriverPrograms(text);
    return false;
}
