/*
 * Turns a flight's goal counters into the lines of the debrief text. CaptureDebriefResults copies
 * one variation's counters out of the flight's globals into flat record blocks, and ComposeDebrief
 * writes the status lines, score, goal lines and description from that copy and the mission. The
 * goal lines come from a composer run six times with a table of filters, which sorts goals by
 * priority and by the state DebriefEventState gives their records. Which record is read, and which
 * sentence a state selects, depends on whether the group is on the player's side. Capture must
 * come before composing, and only once per flight, because it resets the outcome.
 */
#include "offline/debrief_text.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

#include "offline/briefing_orders.h"
#include "frontend/flight_services.h"
#include "missions/mission.h"
#include "missions/mission_objectives.h"
#include "platform/base/string_table.h"

namespace {

// DebriefFill fills the places strictly in order, so a text and its argument list must agree:
// group lines take the nation and then the group name, target lines take the target's text first.
// 5650 and 5651 end in a comma because the waypoint's action follows as the next line.
const platform::StringResource kDebriefStrings[] = {
    {5618, "Mission Status:"},
    {5619, "  Structural failure in flight; killed in action."},
    {5620, "  Crashed; killed in action."},
    {5621, "  Shot down; killed in action."},
    {5622, "  Bailed out safely."},
    {5623, "  Missing in action."},
    {5624, "  Aborted mission."},
    {5625, "  Landed safely."},
    {5626, "  Ditched safely."},
    {5627, "Aviator Status:"},
    {5628, "  Shot down a friendly!"},
    {5629, "  An outstanding victory!"},
    {5630, "  A complete success."},
    {5631, "  Not a complete success."},
    {5632, "  A total failure!"},
    {5633, "  Score: %d points."},
    {5636, "Some members of %s %s were killed."},
    {5637, "%s %s was wiped out!"},
    {5638, "Some members of %s %s survived."},
    {5639, "%s %s survived with no losses!"},
    {5640, "%s %s survived with no losses or damage!"},
    {5641, "Some members of %s %s were prevented from reaching base."},
    {5642, "%s %s was prevented from reaching base."},
    {5643, "Some members of %s %s landed safely."},
    {5644, "%s %s landed safely."},
    {5645, "%s was damaged by %s, but not destroyed."},
    {5646, "%s was successfully defended."},
    {5647, "%s was destroyed!"},
    {5648, "%s was captured!"},
    {5649, "%s was successfully resupplied."},
    {5650, "%s %s did not reach waypoint %d,"},
    {5651, "%s %s reached waypoint %d,"},
    {5652, "%s was successfully blockaded."},
    {5653, "%s %s was not prevented from reaching base."},
    {5654, "%s %s did not reach base."},
    {5655, "%s was destroyed by %s forces."},
    {5656, "%s was resupplied by %s forces."},
    {5657, "%s was captured by %s paratroopers."},
    {5658, "%s was not resupplied."},
    {5659, "%s was not captured."},
    {5660, "%s was not destroyed or damaged."},
};

// Fills the %s and %d places of a text in order with the given texts ("%%" is a percent
// sign); a place without a text stays empty, so that no format can read past its arguments.
std::string DebriefFill(const std::string& format, std::initializer_list<std::string> args) {
    // The arguments are strings already, so %d is handled just like %s and callers convert numbers
    // first. For example "%s %s reached waypoint %d," with the texts A, B and 3 gives "A B reached
    // waypoint 3,".
    std::string out;
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign at the very end has no letter behind it; copying it as it stands keeps
        // the read of the next character in range.
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        const char kind = format[++i];
        if (kind == '%') out += '%';
        else if (kind == 's' || kind == 'd') {
            if (next != args.end()) out += *next++;
        } else {
            // An unknown letter stays in the text with its percent sign and uses up no argument.
            out += '%';
            out += kind;
        }
    }
    return out;
}

// Every text of the debrief is asked for through here, so its strings are always registered.
std::string DebriefText(uint32_t id) {
    RegisterDebriefStrings();
    return ::LoadString(id);
}

// Record numbers of a block.
constexpr int kRecMissed = 16;
// This number and the next two name the primary target's record; adding 1 gives the secondary
// target's.
constexpr int kRecDamaged = 32;
constexpr int kRecAchieved = 34;
constexpr int kRecNotAchieved = 36;
constexpr int kRecSurvived = 38;
constexpr int kRecLost = 39;
constexpr int kRecGroupDamaged = 40;
constexpr int kRecReachedBase = 41;
constexpr int kRecNotReachedBase = 42;

// What one pass reports: the priority of survival and recovery goals and whether it takes
// their low states (0 and 2) or the high ones (1 and 3); the priority of targets and of
// waypoints and whether it takes the state 0 or the others (-1: the pass reports none).
struct DebriefPass {
    int32_t survivalPriority;
    bool survivalLow;
    // Recovery has no priority field of its own: when this is set, landing goals are matched
    // against survivalPriority and survivalLow too.
    bool recovery;
    int32_t targetPriority;
    bool targetZero;
    int32_t waypointPriority;
    bool waypointZero;
};

// Priorities 2 and 1 get two passes each, low states first; the last two passes tell survival
// goals of priority 0 and nothing else. Waypoints of priority 1 appear in the third pass alone,
// because those in state 0 are left out altogether and need no second pass; waypointZero is not
// consulted for them.
constexpr DebriefPass kDebriefPasses[6] = {
    {2, true, true, 2, true, 2, true},      {2, false, true, 2, false, 2, false},
    {1, true, true, 1, true, 1, false},     {1, false, true, 1, false, -1, false},
    {0, true, false, -1, false, -1, false}, {0, false, false, -1, false, -1, false},
};

// Keeps references to the mission and the results, so both must outlive it, and the mission must
// have a core because the constructor dereferences it. Nothing is remembered between passes; the
// filter alone decides what a pass adds.
class DebriefComposer {
public:
    DebriefComposer(const CMission& mission, const DebriefResults& results)
        : mission_(mission), core_(*mission.GetCore()), results_(results) {}

    // One pass over every group; returns the lines it added.
    int32_t Pass(const DebriefPass& pass, std::vector<std::string>* lines) {
        const size_t before = lines->size();
        // Both limits are tested so that a groupCount larger than the stored array cannot index
        // past its end.
        for (int32_t g = 0; g < core_.groupCount && g < int32_t(core_.groups.size()); ++g) Group(pass, g, lines);
        return int32_t(lines->size() - before);
    }

private:
    // A group or record number out of range gives an empty record, which reads as state 0, so
    // callers can ask about a group that has no block in the results.
    const ScoreCounter& Record(int32_t group, int32_t record) const {
        static const ScoreCounter none{};
        if (group < 0 || size_t(group) >= results_.goals.size() || record < 0 || record >= kGoalRecordCount)
            return none;
        return results_.goals[size_t(group)][size_t(record)];
    }
    int32_t State(int32_t group, int32_t record) const { return DebriefEventState(Record(group, record)); }

    std::string Nation(int32_t group) const {
        const int32_t n = core_.groups[size_t(group)].nationality;
        // A nationality outside the seven has no name of its own.
        return n >= 0 && n <= 6 ? DebriefText(uint32_t(20001 + n)) : std::string("Unknown");
    }

    void Group(const DebriefPass& pass, int32_t g, std::vector<std::string>* lines) const {
        const GroupPlan* plan = core_.Plan(g, core_.currentVariation);
        // A group without a plan in the current variation has no goals, and no pass tells anything
        // about it.
        if (!plan) return;
        const MissionGroupInfo& info = core_.groups[size_t(g)];
        const int32_t playerGroup = core_.playerGroup;
        // Without a valid player group no group counts as friendly, and every group is told from
        // the other side's view.
        const bool friendly = playerGroup >= 0 && playerGroup < int32_t(core_.groups.size()) &&
                              info.side == core_.groups[size_t(playerGroup)].side;
        const std::string c = Nation(g), n = mission_.GetGroupName(g);
        auto lowState = [](int32_t s) { return s == 0 || s == 2; };

        // Survival.
        if (SurvivalPriority(*plan) == pass.survivalPriority) {
            // Friendly groups are judged by their losses and others by their survivors, so one
            // state number has opposite meanings: state 3 is a friendly group wiped out (5637) but
            // another group without losses.
            const int32_t s = State(g, friendly ? kRecLost : kRecSurvived);
            if (lowState(s) == pass.survivalLow) {
                const uint32_t whole = State(g, kRecGroupDamaged) != 0 ? 5639 : 5640;
                static const uint32_t kFriendly[4] = {0, 5636, 5638, 5637};
                static const uint32_t kOther[4] = {5637, 5636, 5636, 0};
                uint32_t id = friendly ? kFriendly[s] : kOther[s];
                // The 0 in each table marks the case without losses, where the group's damage
                // record picks the sentence: 5639 when it was damaged, 5640 when it was not.
                if (id == 0) id = whole;
                lines->push_back(DebriefFill(DebriefText(id), {c, n}));
            }
        }
        // Recovery.
        if (pass.recovery && LandingPriority(*plan) == pass.survivalPriority) {
            // The same reversal as for survival: state 0 of the "not reached" record means a
            // friendly group landed safely (5644), while state 0 of the "reached" record means
            // another group was kept from its base (5642). States 1 and 2 share the "some members"
            // text.
            const int32_t s = State(g, friendly ? kRecNotReachedBase : kRecReachedBase);
            if (lowState(s) == pass.survivalLow) {
                static const uint32_t kFriendly[4] = {5644, 5643, 5643, 5654};
                static const uint32_t kOther[4] = {5642, 5641, 5641, 5653};
                lines->push_back(DebriefFill(DebriefText((friendly ? kFriendly : kOther)[s]), {c, n}));
            }
        }
        // Targets: those the flight scores, reached through an attack waypoint.
        for (int32_t t = 0; t < 2 && pass.targetPriority >= 0; ++t) {
            const GroupTarget& target = t == 0 ? plan->primary : plan->secondary;
            if (target.priority != pass.targetPriority || TargetApproach(*plan, t) < 0) continue;
            // State 0 is a success for a friendly group, whose "not achieved" record stayed empty,
            // and a failure for any other group, whose "achieved" record stayed empty. TargetLine
            // relies on this choice when it reads s.
            const int32_t s = State(g, (friendly ? kRecNotAchieved : kRecAchieved) + t);
            if ((s == 0) != pass.targetZero) continue;
            lines->push_back(TargetLine(g, t, friendly, s, c, n, plan->groupBits));
        }
        // Waypoints: not the first nor the last, and only those that have records.
        if (pass.waypointPriority < 0) return;
        // IsScoredWaypoint ends the loop as well as filtering it. The index must stay below 16,
        // since record w + 16 is the missed record of waypoint w.
        for (int32_t w = 1; IsScoredWaypoint(*plan, w); ++w) {
            const int32_t priority = plan->waypoints[size_t(w)].priority;
            if (priority != pass.waypointPriority) continue;
            const std::string number = std::to_string(w);
            bool reportedReached = false;
            // Priority 2 waypoints are told whichever way they went, split over two passes by
            // state. A friendly group counts as having reached one when its missed record is
            // empty, another group when its reached record is not.
            if (priority == 2) {
                const int32_t s = State(g, friendly ? kRecMissed + w : w);
                if ((s == 0) != pass.waypointZero) continue;
                reportedReached = friendly ? s == 0 : s != 0;
            } else {
                // Lower priorities are told one way only: a friendly group when it reached the
                // waypoint, another group when it missed it. State 0 therefore adds no line.
                const int32_t s = State(g, friendly ? w : kRecMissed + w);
                if (s == 0) continue;
                reportedReached = friendly;
            }
            lines->push_back(DebriefFill(DebriefText(reportedReached ? 5651 : 5650), {c, n, number}));
            lines->push_back(DebriefActionLine(mission_, g, w));
        }
    }

    // Expects s from the record Group picked for the side. The cargo bits choose the wording: bit
    // 2 is tested before bit 4, so a group with both is told as a resupply, and a group with
    // neither is told as an attack.
    std::string TargetLine(int32_t g, int32_t t, bool friendly, int32_t s, const std::string& c,
                           const std::string& n, int32_t cargo) const {
        const std::string text = DebriefTargetText(mission_, g, t);
        const bool resupply = (cargo & 2) != 0, paratroops = (cargo & 4) != 0;
        // The damage record is separate from the achieved ones; it only refines the wording of an
        // attack that did not destroy its target.
        const bool damaged = State(g, kRecDamaged + t) != 0;
        if (friendly) {
            if (s == 0) return DebriefFill(DebriefText(resupply ? 5649 : paratroops ? 5648 : 5647), {text});
            if (resupply) return DebriefFill(DebriefText(5658), {text});
            if (paratroops) return DebriefFill(DebriefText(5659), {text});
            return damaged ? DebriefFill(DebriefText(5645), {text, n}) : DebriefFill(DebriefText(5660), {text});
        }
        if (s == 0) {
            if (resupply) return DebriefFill(DebriefText(5652), {text});
            if (paratroops) return DebriefFill(DebriefText(5646), {text});
            return damaged ? DebriefFill(DebriefText(5645), {text, n}) : DebriefFill(DebriefText(5646), {text});
        }
        // The other side achieved its goal here, so the sentence names the nation c and not the
        // group.
        return DebriefFill(DebriefText(resupply ? 5656 : paratroops ? 5657 : 5655), {text, c});
    }

    const CMission& mission_;
    const MissionCore& core_;
    const DebriefResults& results_;
};

}  // namespace

// The once flag makes repeated calls cheap, which matters because DebriefText calls this for every
// string it loads.
void RegisterDebriefStrings() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterMissionStrings();
        RegisterBriefingStrings();
        platform::RegisterDefaultStrings(kDebriefStrings);
    });
}

// Flattens a score block into the record numbers used above. Hits fill the records from 0 and
// misses those from 16, so kScoreWaypoints must not exceed 16 or the two runs would overwrite each
// other.
GoalRecordBlock GoalRecordsOf(const ScoreBlock& b) {
    GoalRecordBlock r{};
    for (int i = 0; i < kScoreWaypoints; ++i) {
        r[size_t(i)] = b.waypointHit[size_t(i)];
        r[size_t(kRecMissed + i)] = b.waypointMiss[size_t(i)];
    }
    for (int t = 0; t < 2; ++t) {
        r[size_t(kRecDamaged + t)] = b.impact[size_t(t)];
        r[size_t(kRecAchieved + t)] = b.targetHit[size_t(t)];
        r[size_t(kRecNotAchieved + t)] = b.targetMiss[size_t(t)];
    }
    r[kRecSurvived] = b.returned;
    r[kRecLost] = b.lost;
    r[kRecGroupDamaged] = b.damage;
    r[kRecReachedBase] = b.returned2;
    r[kRecNotReachedBase] = b.lost2;
    return r;
}

DebriefResults CaptureDebriefResults(int32_t variation) {
    DebriefResults r;
    r.outcome = g_flightOutcome;
    g_flightOutcome = -1;
    r.friendliesShotDown = g_killTallies[3];
    r.failureGoalMet = g_missionGoalLost != 0;
    r.successGoalMet = g_missionGoalMet != 0;
    r.score = g_missionScore;
    // A variation outside the table falls back to block 0, which keeps the index below valid.
    const size_t v = variation >= 0 && variation < kScoreVariations ? size_t(variation) : 0;
    // Blocks are appended in the order of g_scoreBlocks, so the position in goals is the group
    // index Record looks up.
    for (const auto& blocks : g_scoreBlocks) r.goals.push_back(GoalRecordsOf(blocks[v]));
    return r;
}

// The order of the tests matters: a record that was never bumped is 0 whatever its other flags,
// and kScoreNeedsLimit wins over kScoreLimited. With a limit of 4, a count of 2 gives 2 under the
// first flag and 1 under the second; a count of 4 gives 3 under both.
int32_t DebriefEventState(const ScoreCounter& record) {
    if (!(record.flags & kScoreBumped)) return 0;
    if (record.flags & kScoreNeedsLimit) return record.count >= record.limit ? 3 : 2;
    if (record.flags & kScoreLimited) return record.count >= record.limit ? 3 : 1;
    return 3;
}

int32_t DebriefOutcomeCode(bool failureGoalMet, bool successGoalMet) {
    if (!failureGoalMet) return successGoalMet ? 1 : 2;
    return successGoalMet ? 4 : 8;
}

// Several end codes share the crash text. Codes without a case, among them the -1 left after a
// capture, give "Unknown.".
std::string DebriefFlightEndLine(int32_t outcome) {
    switch (outcome) {
        case 0: return DebriefText(5624);
        case 1: return DebriefText(5619);
        case 2: return DebriefText(5621);
        case 3:
        case 4:
        case 8:
        case 9:
        case 10: return DebriefText(5620);
        case 6: return DebriefText(5622);
        case 7: return DebriefText(5626);
        case 13: return DebriefText(5623);
        case 14: return DebriefText(5625);
        default: return "Unknown.";
    }
}

std::string DebriefActionLine(const CMission& mission, int32_t group, int32_t w) {
    const MissionCore& core = *mission.GetCore();
    const GroupPlan* plan = core.Plan(group, core.currentVariation);
    if (!plan || w < 0 || size_t(w) >= plan->waypoints.size()) return "  Unknown Action";
    const MissionWaypoint& wp = plan->waypoints[size_t(w)];
    const int32_t linked = core.groups[size_t(group)].associatedGroup;
    // Without a valid associated group the action text gets an empty name.
    const std::string linkedName = linked >= 0 && linked < core.groupCount ? mission.GetGroupName(linked) : "";
    return "  " + BriefingActionText(wp.action, wp.mode, wp.arg, linkedName);
}

std::string DebriefTargetText(const CMission& mission, int32_t group, int32_t target) {
    return ObjectiveTargetName(mission, group, mission.GetCore()->currentVariation, target);
}

std::vector<std::string> ComposeDebrief(const CMission& mission, const DebriefResults& results,
                                        const std::string& extraLine) {
    RegisterDebriefStrings();
    std::vector<std::string> lines;
    lines.push_back(DebriefText(5627));
    lines.push_back(DebriefFlightEndLine(results.outcome));
    for (int32_t i = 0; i < results.friendliesShotDown; ++i) lines.push_back(DebriefText(5628));
    lines.push_back(" ");
    lines.push_back(DebriefText(5618));
    // Indexed directly by the outcome code, which is 1, 2, 4 or 8; the zero entries fill the gaps
    // and are not reached.
    static const uint32_t kResultLine[9] = {0, 5629, 5630, 0, 5631, 0, 0, 0, 5632};
    lines.push_back(DebriefText(kResultLine[DebriefOutcomeCode(results.failureGoalMet, results.successGoalMet)]));
    lines.push_back(DebriefFill(DebriefText(5633), {std::to_string(results.score)}));
    if (!extraLine.empty()) lines.push_back(extraLine);
    lines.push_back(" ");
    DebriefComposer composer(mission, results);
    // A blank line follows a pass only when it added something, so empty passes leave no gap; the
    // last pass gets none.
    for (int p = 0; p < 6; ++p)
        if (composer.Pass(kDebriefPasses[p], &lines) > 0 && p < 5) lines.push_back(" ");
    // The description: a blank line first, then its lines; an empty line stays a blank one.
    std::string text = mission.GetDebriefDescription();
    if (!text.empty()) lines.push_back(" ");
    while (!text.empty()) {
        // The line break that ends a line is removed together with it, so a break at the front
        // means an empty line: "A\n\nB" gives "A", " " and "B".
        if (text[0] == '\n') {
            lines.push_back(" ");
            text.erase(0, 1);
            continue;
        }
        const size_t end = text.find('\n');
        std::string line = text.substr(0, end);
        // Text with CR LF breaks leaves the CR at the end of the line; an empty line of that kind
        // becomes a blank one below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line.empty() ? " " : line);
        // A last line without a break empties the text and ends the loop; a single break at the
        // end adds no blank line.
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    return lines;
}
