/*
 * Keeps the score of a flight in paired counters for each mission group, one for an outcome and
 * one for its opposite; the group's side decides which of them earns. ResetScenarioScores must
 * come first, since it sizes the table and sets what the counters are worth. Reports during the
 * flight then go through AddScore, which adds to the running total at once. FinishScenarioScores
 * settles what is still open, derives the goal flags and picks the debrief picture.
 */
#include "pilots/scenario_scores.h"

#include <cstdlib>

#include "core/game_random.h"
#include "missions/crew_roster.h"
#include "missions/mission_objectives.h"
#include "pilots/ai_group.h"
#include "aircraft/aircraft_types.h"

// The first index is the mission group, the second the variation; a reset sets up only the
// variation it is given.
std::vector<std::array<ScoreBlock, kScoreVariations>> g_scoreBlocks;
int32_t g_missionScore = 0;
std::array<int32_t, 4> g_killTallies{};
int32_t g_missionGoalMet = 0, g_missionGoalLost = 0, g_missionGoalHeld = 0;
int32_t g_debriefPicture = 0;

namespace {

std::vector<ScoreGroupSetup> g_setup;
int g_variation = 0;

}  // namespace

// The bumped flag is set even when the limit stops the count, so it tells that the event happened
// at all, while count tells how often it was paid. With limit 4, a fifth call adds no points.
void AddScore(ScoreCounter& c) {
    c.flags |= kScoreBumped;
    if (!(c.flags & kScoreLimited) || c.count < c.limit) {
        g_missionScore += c.points;
        ++c.count;
    }
}

// Sets the pair's worth from our side's view: a earns for a friendly group, b for an enemy one. A
// value of 2500 pays 1250 for type 1, 2500 for type 2 and 250 otherwise. The flags are assigned
// outright, so the limit bit must be added after them.
void SetupScorePair(bool friendly, ScoreCounter& a, ScoreCounter& b, int type, int value, int limit) {
    ScoreCounter& mine = friendly ? a : b;
    ScoreCounter& other = friendly ? b : a;
    if (type == 1) {
        mine.flags = kScoreGoal;
        mine.points = static_cast<int16_t>(value / 2);
        other.flags = 0;
        other.points = 0;
    } else if (type == 2) {
        // The guard is the pair's other counter: a loss for our side, a gain against them.
        other.flags = static_cast<uint16_t>(kScoreGuard | (limit > 0 ? kScoreNeedsLimit : 0));
        other.points = 0;
        mine.flags = 0;
        mine.points = static_cast<int16_t>(value);
    } else {
        mine.flags = 0;
        mine.points = static_cast<int16_t>(value / 10);
        other.flags = 0;
        other.points = 0;
    }
    // A negative limit means none. Limit 0 pays once and is stored as 1, but without
    // kScoreNeedsLimit, so a guard set up this way fails at its first bump.
    if (limit >= 0) {
        a.flags |= kScoreLimited;
        b.flags |= kScoreLimited;
        a.limit = b.limit = static_cast<int16_t>(limit > 0 ? limit : 1);
    }
}

// Only raises the three goal flags, so the caller has to clear them first. A guard with
// kScoreNeedsLimit is lost when its count reaches the limit: of 4 aircraft, 3 losses still hold it
// and the fourth loses it.
void UpdateGoalFlags(const ScoreCounter& c) {
    const bool bumped = (c.flags & kScoreBumped) != 0;
    if (c.flags & kScoreGuard) {
        if (c.flags & kScoreNeedsLimit) (c.count < c.limit ? g_missionGoalHeld : g_missionGoalLost) = 1;
        else (bumped ? g_missionGoalLost : g_missionGoalHeld) = 1;
    } else if (c.flags & kScoreGoal) {
        if (c.flags & kScoreNeedsLimit) {
            if (c.count >= c.limit) g_missionGoalMet = 1;
        } else if (bumped) {
            g_missionGoalMet = 1;
        }
    }
}

// g_setup and the blocks get the same length, so an index that fits one fits the other. Block
// pointers taken before this call are no longer valid.
void ResetScenarioScores(const std::vector<ScoreGroupSetup>& groups, int variation) {
    g_missionScore = 0;
    g_killTallies = {};
    g_setup = groups;
    g_variation = variation >= 0 && variation < kScoreVariations ? variation : 0;
    g_scoreBlocks.assign(groups.size(), {});
    for (size_t i = 0; i < groups.size(); ++i) {
        const ScoreGroupSetup& s = groups[i];
        ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        for (int w = 0; w < wc; ++w) {
            SetupScorePair(s.friendly, b.waypointHit[w], b.waypointMiss[w], s.waypointScoreType[w], 50, 0);
            if (const int t = ScoredTargetOf(s.waypointAction[w], s.waypointTarget[w]); t >= 0) {
                SetupScorePair(s.friendly, b.targetHit[t], b.targetMiss[t], s.targetScoreType[t], 2500, -1);
                b.impact[t].flags = 0;
                // One impact is worth a hundredth of the target: 2500 gives 25, which is taken off
                // the score when an enemy group makes it.
                b.impact[t].points = static_cast<int16_t>(s.friendly ? b.targetHit[t].points / 100
                                                                     : -(b.targetMiss[t].points / 100));
            }
        }
        SetupScorePair(s.friendly, b.returned, b.lost, s.returnedScoreType, 1000, s.planeCount);
        // Must follow the pair above, whose points it reads. With returned worth 1000, each damage
        // step costs 10 for a friendly group; an enemy's damage adds points instead.
        b.damage.points = static_cast<int16_t>(s.friendly ? -(b.returned.points / 100) : b.lost.points / 100);
        SetupScorePair(s.friendly, b.returned2, b.lost2, s.returned2ScoreType, 1000, s.planeCount);
    }
}

// A group whose id lies past the table scores in its parent's block.
ScoreBlock* ScoreBlockOf(const AIGroup* group) {
    if (!group) return nullptr;
    const size_t n = g_scoreBlocks.size();
    size_t i;
    if (group->id < n) i = group->id;
    else if (group->parentId < n) i = group->parentId;
    else return nullptr;
    return &g_scoreBlocks[i][static_cast<size_t>(g_variation)];
}

void ScoreLost(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->lost);
}

void ScoreReturned(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->returned);
}

void ScoreReturned2(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (b) AddScore(b->returned2);
}

// Bumps the counter once for each point missing below 84: condition 60 gives 24 bumps. A condition
// of 0 or less scores no damage.
void ScoreDamage(int16_t condition, const AIGroup* group) {
    ScoreBlock* b = ScoreBlockOf(group);
    if (!b || condition <= 0) return;
    for (int i = condition; i < 84; ++i) AddScore(b->damage);
}

void ScoreWaypoint(const AIGroup* group, const PilotData* pilot) {
    ScoreBlock* b = pilot ? ScoreBlockOf(group) : nullptr;
    if (!b) return;
    // The same fallback as in ScoreBlockOf; the block found above shows that the index chosen here
    // fits, as both tables are equally long.
    const size_t gi = group->id < g_setup.size() ? group->id : group->parentId;
    const int w = pilot->waypoint;
    // The plan's waypoints, and no further than the 16 counters.
    if (w < 0 || w >= g_setup[gi].waypointCount || w >= kScoreWaypoints) return;
    AddScore(b->waypointHit[static_cast<size_t>(w)]);
}

// -1 has all bits set, so it must be caught before the bit tests. The bits combine: code 6 raises
// both [2] and [0], code 1 raises none.
void TallyKill(int code) {
    if (code == 0) ++g_killTallies[1];
    else if (code == -1) ++g_killTallies[3];
    else {
        if (code & 2) ++g_killTallies[2];
        if (code & 4) ++g_killTallies[0];
    }
}

namespace {

// The group of the aircraft in `slot` and the target of its plan (0 primary, 1 secondary)
// whose point lies within 500 units of (x, y) on both axes: -1 for none.
int TargetNear(int slot, int32_t x, int32_t y, ScoreBlock** block) {
    *block = nullptr;
    if (slot < 0 || slot >= kAircraftSlots || !g_aircraft[static_cast<size_t>(slot)]) return -1;
    const PilotData* p = g_aircraft[static_cast<size_t>(slot)]->pilot;
    const AIGroup* g = p ? p->group : nullptr;
    *block = ScoreBlockOf(g);
    if (!*block) return -1;
    for (int t = 0; t < 2; ++t) {
        // Words in the order CreateScenarioGroup writes them. Object 0 marks an empty line. A
        // distance of 499 counts as near and 500 does not; if both targets are near, the primary
        // is taken.
        const int32_t* line = g->targetLines[t];
        if (line[1] != 0 && std::llabs(static_cast<int64_t>(x) - line[6]) < 500 &&
            std::llabs(static_cast<int64_t>(y) - line[7]) < 500)
            return t;
    }
    return -1;
}

}  // namespace

// Pays only the small impact worth; the hit on the target itself is counted by ScoreDrop or
// ScoreTargetDestroyed.
void ScoreBombImpact(int slot, int32_t x, int32_t y) {
    ScoreBlock* b;
    const int t = TargetNear(slot, x, y, &b);
    if (t >= 0) AddScore(b->impact[static_cast<size_t>(t)]);
}

bool ScoreDrop(int slot, int32_t x, int32_t y) {
    ScoreBlock* b;
    const int t = TargetNear(slot, x, y, &b);
    if (t < 0) return false;
    AddScore(b->impact[static_cast<size_t>(t)]);
    AddScore(b->targetHit[static_cast<size_t>(t)]);
    return true;
}

// Searches on after a match, since several groups, or both lines of one group, may name the same
// object. Object 0 is refused because empty lines hold 0 there too.
void ScoreTargetDestroyed(int32_t objectId) {
    for (const AIGroup* g = g_aiGroups; g; g = g->next)
        for (int t = 0; t < 2; ++t) {
            if (g->targetLines[t][1] != objectId || objectId == 0) continue;
            ScoreBlock* b = ScoreBlockOf(g);
            if (!b) return;
            AddScore(b->targetHit[static_cast<size_t>(t)]);
        }
}

int CrewSkillOfSlot(int slot) {
    if (slot < 0 || slot >= kAircraftSlots) return 0;
    const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
    if (!a || !(a->flags & kAircraftInUse) || !a->pilot) return 0;
    return a->pilot->skill < 0 ? 0 : (a->pilot->skill > 3 ? 3 : a->pilot->skill);
}

namespace {

bool Bumped(const ScoreCounter& c) { return (c.flags & kScoreBumped) != 0; }

bool OneOf(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s) return true;
    return false;
}

}  // namespace

// Gathers the pictures whose conditions hold and draws one of them; 0 means that none held. The
// counters and goal flags must be final by then, as picture 10 reads both. The call uses up
// bailedOutFlag.
int32_t ChooseDebriefPicture(ScenarioEnd& e) {
    const bool bail = e.bailedOutFlag;
    e.bailedOutFlag = false;
    const size_t pi = static_cast<size_t>(e.playerGroup);
    const bool havePlayer = e.playerGroup >= 0 && pi < g_scoreBlocks.size() && pi < g_setup.size();
    const ScoreBlock* pb = havePlayer ? &g_scoreBlocks[pi][static_cast<size_t>(g_variation)] : nullptr;
    const ScoreGroupSetup* ps = havePlayer ? &g_setup[pi] : nullptr;
    const int returned = pb ? pb->returned.count : 0;
    const int n = ps ? ps->planeCount : 0;
    const int side = ps ? ps->side : 0;
    const int sideValue = side >= 1 && side <= 3 ? e.sideValues[static_cast<size_t>(side)] : 0;
    const bool sideStrikes = sideValue == 1 || sideValue == 3;
    const uint32_t ownCaps = GetPlaneCapabilities(e.ownType);
    const auto& k = g_killTallies;
    // add does not check for room: the 13 calls below fit into 16 entries, and further ones must
    // too.
    int list[16];
    int count = 0;
    auto add = [&](int number, bool holds) {
        if (holds) list[count++] = number;
    };
    add(1, e.outcome == 14 && k[0] > 0 && k[1] == 0 && returned > 1);
    add(2, e.outcome == 14 && e.ownCondition < 43 && !(ownCaps & kCapCrewStations));
    add(4, k[1] > 4);
    add(5, e.enemyGround && OneOf(e.outcome, {6, 14, 7}));
    add(6, e.outcome == 13);
    add(8, e.outcome == 14 && returned == 1 && n > 1 && ps && ps->kind == 3);
    add(9, e.outcome == 14 && e.ownCondition < 43 && (ownCaps & kCapCrewStations) && sideStrikes);
    if (ps && pb) {
        const uint32_t caps = GetPlaneCapabilities(ps->planeType);
        add(10, (caps & kCapCrewStations) && !(caps & kCapCargo) &&
                    (Bumped(pb->targetHit[0]) || Bumped(pb->targetHit[1])) && g_missionGoalMet && !g_missionGoalLost &&
                    sideStrikes);
    }
    add(11, OneOf(e.outcome, {3, 4, 8, 9, 10}));
    add(12, OneOf(e.outcome, {2, 3, 4, 8, 9, 10}) && e.campaignTally == 0);
    add(13, k[3] > 0);
    add(14, e.outcome == 6 && bail);
    if (ps) {
        bool escort = false;
        const int wc = ps->waypointCount < kScoreWaypoints ? ps->waypointCount : kScoreWaypoints;
        for (int w = 0; w < wc; ++w) escort = escort || ps->waypointAction[static_cast<size_t>(w)] == 4;
        const size_t eg = static_cast<size_t>(ps->escortedGroup);
        add(15, escort && ps->escortedGroup >= 0 && eg < g_scoreBlocks.size() &&
                    !Bumped(g_scoreBlocks[eg][static_cast<size_t>(g_variation)].lost));
    }
    if (count == 0) return 0;
    // Scales r to an index into the list: with 3 candidates, 20000 * 3 / 32768 gives 1.
    const uint32_t r = GameRandom(32768);
    return list[r * static_cast<uint32_t>(count) / 32768];
}

int32_t FinishScenarioScores(ScenarioEnd& e) {
    // Written back to e, so ChooseDebriefPicture judges by the changed outcome as well.
    if (e.outcome == 14 && !e.ownLanded) e.outcome = 0;
    const bool normalEnd = e.outcome == 14 || (e.outcome == 0 && !e.flightModeBit20);
    for (size_t i = 0; i < g_scoreBlocks.size() && i < g_setup.size(); ++i) {
        const ScoreGroupSetup& s = g_setup[i];
        ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const bool good = !s.friendly || normalEnd;
        // Settles aircraft neither lost nor returned: of 4 with 1 lost and 1 returned, 2 are left.
        // They count as returned, or as lost for a friendly group when the flight did not end
        // normally.
        for (int k = s.planeCount - (b.lost.count + b.returned.count); k > 0; --k) AddScore(good ? b.returned : b.lost);
        if (s.friendly && !normalEnd) CloseGroupOutcomes(static_cast<int>(i), 13);
        // The second pair takes over the losses first, so that the next loop gives out only the
        // rest: 1 loss among 4 leaves 3.
        for (int k = b.lost.count; k > 0; --k) AddScore(b.lost2);
        for (int k = s.planeCount - (b.returned2.count + b.lost2.count); k > 0; --k)
            AddScore(good ? b.returned2 : b.lost2);
        // Reads returned after the loop above has filled it. Open targets and waypoints count as
        // missed, except for an enemy group with a returned aircraft after a flight that did not
        // end normally; its open ones count as hit.
        const bool miss = s.friendly || normalEnd || !(b.returned.flags & kScoreBumped);
        for (int t = 0; t < 2; ++t)
            if (!(b.targetHit[t].flags & kScoreBumped)) AddScore(miss ? b.targetMiss[t] : b.targetHit[t]);
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        for (int w = 0; w < wc; ++w)
            if (!(b.waypointHit[w].flags & kScoreBumped)) AddScore(miss ? b.waypointMiss[w] : b.waypointHit[w]);
    }
    for (size_t i = 0; i < g_scoreBlocks.size(); ++i) {
        const ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        if (Bumped(b.targetHit[0]) || Bumped(b.targetHit[1]) || Bumped(b.impact[0]) || Bumped(b.impact[1]))
            MarkRosterGroup(static_cast<int>(i));
    }
    for (int slot = 0; slot < g_numAircraft && slot < kAircraftSlots; ++slot) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(slot)];
        if (a && (a->flags & kAircraftInUse) && a->pilot) ScoreDamage(a->hitPoints, a->pilot->group);
    }
    g_missionScore -= 1000 * g_killTallies[3];
    g_missionGoalMet = g_missionGoalLost = g_missionGoalHeld = 0;
    for (size_t i = 0; i < g_scoreBlocks.size() && i < g_setup.size(); ++i) {
        const ScoreGroupSetup& s = g_setup[i];
        const ScoreBlock& b = g_scoreBlocks[i][static_cast<size_t>(g_variation)];
        const int wc = s.waypointCount < kScoreWaypoints ? s.waypointCount : kScoreWaypoints;
        // The first and last waypoints can pay points but do not decide goals: of 5, only 1, 2 and
        // 3 are looked at.
        for (int w = 1; w <= wc - 2; ++w) {
            UpdateGoalFlags(b.waypointHit[w]);
            UpdateGoalFlags(b.waypointMiss[w]);
        }
        for (const ScoreCounter* c : {&b.returned2, &b.lost2, &b.targetHit[0], &b.targetHit[1], &b.targetMiss[0],
                                      &b.targetMiss[1], &b.returned, &b.lost})
            UpdateGoalFlags(*c);
    }
    // One guard lost and another held still sets the met flag; the lost flag stays up, which rules
    // out picture 10.
    if (g_missionGoalLost && g_missionGoalHeld) g_missionGoalMet = 1;
    g_debriefPicture = ChooseDebriefPicture(e);
    return g_debriefPicture;
}

