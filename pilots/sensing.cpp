/*
 * Gives computer pilots their senses and turns what they notice into targets, attack roles and
 * goal points. Scans and searches walk the aircraft slots, filter by country, type and the pilot's
 * detection range, and leave results in shared lists or return a slot. Target changes go through
 * SetTarget, which uses ReleaseTarget, JoinAttack and LeadAttack to keep the attackers of one
 * bandit tied to a leader through partner and targetSlot. WingmanStation and EscortPoint then read
 * those ties and write the goal point and speed into the pilot and his aircraft. The scan list and
 * attacker counts are global and overwritten by the next scan or count, so read them straight
 * after the call that fills them.
 */
#include "pilots/sensing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/pilot_steering.h"
#include "pilots/pilot_common.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"

// Slot numbers, valid only below g_scanCount. After a hostile scan entry 0 is the bandit ranked
// nearest.
std::array<uint8_t, kScanListRoom> g_scanList{};
uint8_t g_scanCount = 0;
// Indexed by the target's slot, not the attacker's, and refilled from zero by CountAttackers.
std::array<uint8_t, kAircraftSlots> g_attackerCount{};

namespace {

// How far small and large aircraft can be seen. DetectionRange takes one and a half times these
// figures.
VisibilityRanges g_ranges;

// Capability bits the pilots sort aircraft by.
constexpr uint32_t kCapBomber = kCapCrewStations;  // multi-crew types: bombers
constexpr uint32_t kCapVehicle = kCapGroundVehicle;
constexpr uint32_t kCapTransport = kCapCargo;

// Cosine (Q14) of the cones of "pointing at" (about 15 degrees).
constexpr int32_t kConeCos = 15825;

// Looked for in the pilot's own signals and in his group's. Either one lets an inattentive pilot
// see at short range.
constexpr uint32_t kSignalAlerted = 0x2000;
// Set by PickTargetInView when even the best choice already has two or more other attackers.
constexpr uint32_t kSignalCrowded = 0x4000;
constexpr uint32_t kSignalEscortSide = 0x20;
constexpr uint32_t kSignalEscortBlocked = 0x40;

// Bounded by kAircraftSlots so that loops can't index past the slot arrays, whatever the aircraft
// count says.
int Slots() { return g_numAircraft < kAircraftSlots ? g_numAircraft : kAircraftSlots; }

// Accepts any number, so a targetSlot or partner holding a negative code can be passed unchecked
// and simply gives null.
Aircraft* Active(int slot) {
    if (slot < 0 || slot >= kAircraftSlots) return nullptr;
    Aircraft* o = g_aircraft[slot];
    return o && (o->flags & kAircraftInUse) ? o : nullptr;
}

uint32_t Caps(const Aircraft& o) { return GetPlaneCapabilities(o.type); }

// Goes by a flag of this aircraft, while SizeClass goes by the capabilities of its type, so the
// two can differ for one machine.
bool BomberRole(const Aircraft& a) { return (a.flags & 0x8) != 0; }

int OwnSlot(const PilotData& p) { return p.aircraft ? p.aircraft->slot : -1; }

// The unit vector of the nose (Q14): the first column of the orientation.
void Nose(const Aircraft& a, double* v) {
    v[0] = a.orient[0] / 16384.0;
    v[1] = a.orient[3] / 16384.0;
    v[2] = a.orient[6] / 16384.0;
}

// Offset from a to o in world units.
void Offset(const Aircraft& a, const Aircraft& o, double* d) {
    // Converted before subtracting, so a large difference can't overflow an integer.
    d[0] = static_cast<double>(o.posX) - a.posX;
    d[1] = static_cast<double>(o.posY) - a.posY;
    d[2] = static_cast<double>(o.altitudeCoarse) - a.altitudeCoarse;
}

double Dot(const double* u, const double* v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }

// Squared distance in units of 16 world units, after the 16000-unit box test; -1 outside
// the box.
int64_t Distance16Sq(const Aircraft& a, const Aircraft& o) {
    // The box is horizontal only; height counts in the distance but can't by itself give -1.
    const int64_t dx = static_cast<int64_t>(o.posX) - a.posX, dy = static_cast<int64_t>(o.posY) - a.posY;
    if (std::llabs(dx) > 16000 || std::llabs(dy) > 16000) return -1;
    const int64_t dz = static_cast<int64_t>(o.altitudeCoarse) - a.altitudeCoarse;
    // Division drops the remainder, so offsets up to 15 units count as zero.
    const int64_t x = dx / 16, y = dy / 16, z = dz / 16;
    return x * x + y * y + z * z;
}

// A negative range means the pilot sees nothing, and then d2 isn't written. The limit is exclusive
// and rounded down to steps of 16: for a range of 1500, r is 93, so level along one axis 1487
// units (92) is inside and 1488 (93) is not. Beyond the 16000 box the answer is false for any
// range.
bool InRange(const Aircraft& a, const Aircraft& o, int32_t range, int64_t* d2) {
    if (range < 0) return false;
    *d2 = Distance16Sq(a, o);
    const int64_t r = range / 16;
    return *d2 >= 0 && *d2 < r * r;
}

// A pilot without a group gets the middle grade, which sees out to the near range.
int16_t Attentiveness(const PilotData& p) { return p.group ? p.group->attentiveness : 2; }

bool Alerted(const PilotData& p) {
    return (p.signals & kSignalAlerted) || (p.group && (p.group->signals & kSignalAlerted));
}

}  // namespace

void SetVisibilityRanges(const VisibilityRanges& ranges) { g_ranges = ranges; }
void ResetVisibilityRanges() { g_ranges = VisibilityRanges{}; }
const VisibilityRanges& GetVisibilityRanges() { return g_ranges; }

int SizeClass(int type) { return (GetPlaneCapabilities(type) & kCapBomber) ? 1 : 0; }

// Turns the asked range r into what this pilot can really see of an aircraft of that size, or -1
// for nothing. With a near range of 2000 and r of 5000, attentiveness 1 gives 1500, and 2 gives
// 3000 (2000 * 3 / 2). From 3 up the far range is the cap instead.
int32_t DetectionRange(const PilotData& p, int sizeClass, int32_t r) {
    int att = Attentiveness(p);
    if (att <= 0) {
        // An inattentive pilot sees nothing until he or his group is alerted, and then sees like
        // one of grade 1.
        if (!Alerted(p)) return -1;
        att = 1;
    }
    const int32_t nearV = sizeClass ? g_ranges.nearLarge : g_ranges.nearSmall;
    const int32_t farV = sizeClass ? g_ranges.farLarge : g_ranges.farSmall;
    // Widened to 64 bits because the product by 3 could overflow before the halving.
    const int32_t nearSeen = static_cast<int32_t>(static_cast<int64_t>(nearV) * 3 / 2);
    const int32_t farSeen = static_cast<int32_t>(static_cast<int64_t>(farV) * 3 / 2);
    // The asked range plays no part at this grade; only the near range and 1500 bound it.
    if (att == 1) return nearSeen < 1500 ? nearSeen : 1500;
    if (att == 2) return r < nearSeen ? r : nearSeen;
    return r < farSeen ? r : farSeen;
}

// Fills g_scanList and says whether it holds anything. In a hostile scan the front entry is the
// nearest after weighting and the others stay in slot order, apart from the one swapped with it.
bool ScanForAircraft(const Aircraft& a, const PilotData& p, bool hostile, int32_t range) {
    g_scanCount = 0;
    int front = -1;
    int filtered = -1;
    int64_t filteredD2 = INT64_MAX, frontD2 = INT64_MAX;
    const int role = p.group ? p.group->role : -1;
    // Distances here are squared in units of 16, so the close range is divided by 16 to match.
    const int64_t close = ProfileValue(p, 73) / 16;
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || Person(*o)) continue;
        if (!hostile) {
            // Friends are listed at any distance, since range isn't looked at here. They must
            // carry ordnance, except the aircraft in slot 0, which is listed regardless.
            if (o->country == a.country && (o->ordnanceCount > 0 || s == 0) && g_scanCount < kScanListRoom) {
                g_scanList[g_scanCount++] = static_cast<uint8_t>(s);
                // Ends as the last friend listed, so the swap at the end brings the highest listed
                // slot to the head.
                front = s;
            }
            continue;
        }
        if (o->country == a.country) continue;
        int64_t d2 = 0;
        if (!InRange(a, *o, DetectionRange(p, SizeClass(o->type), range), &d2)) continue;
        const uint32_t c = Caps(*o);
        bool accepted;
        // The group's role decides which types are wanted: 0 anything but vehicles, 1 vehicles
        // only, 2 bombers and transports, 3 neither bombers nor vehicles. Without a group
        // everything is wanted.
        switch (role) {
        case 0: accepted = !(c & kCapVehicle); break;
        case 1: accepted = (c & kCapVehicle) != 0; break;
        case 2: accepted = (c & (kCapBomber | kCapTransport)) != 0; break;
        case 3: accepted = !(c & (kCapBomber | kCapVehicle)); break;
        default: accepted = true; break;
        }
        if (!accepted) {
            // An unwanted type is still taken when it is within profile value 73, too close to
            // ignore.
            if (d2 < close * close) {
                accepted = true;
                // Sixteen times the squared distance ranks it as if four times as far. An unwanted
                // type at 800 units (50 * 50 * 16 = 40000) stands behind a wanted one at 3000 (187
                // * 187 = 34969).
                d2 *= 16;
            } else {
                // Remembers the nearest refused bandit as a fallback for an otherwise empty list.
                if (d2 < filteredD2) {
                    filteredD2 = d2;
                    filtered = s;
                }
                continue;
            }
        }
        // The list fills in slot order and the search ends when it is full, so later slots aren't
        // compared.
        if (g_scanCount >= kHostileScanLimit) break;
        g_scanList[g_scanCount++] = static_cast<uint8_t>(s);
        if (d2 < frontD2) {
            frontD2 = d2;
            front = s;
        }
    }
    // With no wanted bandit in sight, the nearest unwanted one is better than none.
    if (g_scanCount == 0 && filtered >= 0) {
        g_scanList[g_scanCount++] = static_cast<uint8_t>(filtered);
    } else if (g_scanCount >= 2 && front >= 0) {
        for (int i = 0; i < g_scanCount; ++i)
            if (g_scanList[i] == front) {
                std::swap(g_scanList[i], g_scanList[0]);
                break;
            }
    }
    return g_scanCount > 0;
}

// Leaves the two counts in the pilot's group; without a group they are dropped. The coward setting
// makes the balance look worse: friendly bombers no longer count, while enemy bombers and enemies
// at 49 or lower do.
void CountNearby(const Aircraft& a, const PilotData& p, int32_t range, bool coward) {
    int16_t enemies = 0, friends = 0;
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || Person(*o)) continue;
        int32_t r = DetectionRange(p, SizeClass(o->type), range);
        if (Attentiveness(p) <= 0) r = 0;  // alerted but unconscious: counts nothing
        int64_t d2 = 0;
        // The own aircraft skips the range test, so it is counted among the friends like any
        // other.
        if (o != &a && !InRange(a, *o, r, &d2)) continue;
        const bool bomber = (Caps(*o) & kCapBomber) != 0;
        if (o->country == a.country) {
            if (!(bomber && coward)) ++friends;
        } else if ((o->altitudeCoarse > 49 || coward) && (!bomber || coward)) {
            ++enemies;
        }
    }
    if (p.group) {
        p.group->enemiesNear = enemies;
        p.group->friendsNear = friends;
    }
}

namespace {

// Size of an aircraft for the line of fire (world units): its hit radius, or a fighter's
// or a bomber's when no shape is loaded.
int32_t TargetSize(const Aircraft& o) {
    if (o.shapeSize24 > 0) return o.shapeSize24;
    return SizeClass(o.type) ? 12 : 6;
}

}  // namespace

// False when an aircraft of the same country is in or near the path of the guns.
bool ClearLineOfFire(const Aircraft& a) {
    double nose[3];
    Nose(a, nose);
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || o->country != a.country) continue;
        double d[3];
        Offset(a, *o, d);
        // Cheap box test that spares the square root for distant friends.
        if (std::fabs(d[0]) > 3000 || std::fabs(d[1]) > 3000) continue;
        const double D = std::sqrt(Dot(d, d));
        if (D > 1200) continue;
        const double size = TargetSize(*o);
        // This also guards the divisions below: the size is above zero, so a distance of zero has
        // already returned here.
        if (D < size) return false;
        const double c = Dot(nose, d) / D;
        // The blocked cone widens as the friend gets nearer. For size 6 at 100 units q is 0.36, so
        // a cosine of 0.8704 (about 29 degrees) already blocks. The fixed 0.96 (about 16 degrees)
        // takes over once the distance passes 30 times the size. Within 50 units anything ahead of
        // the wings blocks.
        const double q = 6 * size / D;
        if (c >= 1 - q * q || (D < 50 && c > 0) || c > 0.96) return false;
    }
    return true;
}

// Counts, per enemy slot, how many of this aircraft's side have it as target. The aircraft itself
// and slot 0 are left out, so the figures tell a pilot how many others are already on a bandit.
void CountAttackers(const Aircraft& a) {
    g_attackerCount.fill(0);
    for (int s = 1; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || !o->pilot || o->country != a.country) continue;
        const Aircraft* t = Active(o->pilot->targetSlot);
        if (t && t->country != a.country) ++g_attackerCount[static_cast<size_t>(o->pilot->targetSlot)];
    }
}

// Looks for a bandit beyond the reach of the present fight, by report or by the pilot's own sight,
// and returns its slot or -1.
int FindInterceptTarget(const Aircraft& a, const PilotData& p, int32_t reach, bool reported) {
    const int role = p.group ? p.group->role : -1;
    int best = -1;
    bool bestPreferred = false;
    double bestD = 0;
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || Person(*o) || o->country == a.country || o->groundContact) continue;
        const uint32_t c = Caps(*o);
        if (c & kCapVehicle) continue;
        double d[3];
        Offset(a, *o, d);
        const double flat = std::hypot(d[0], d[1]);
        // Bandits within the reach of the fight (profile value 73) are the fight's.
        const int32_t fight = DetectionRange(p, SizeClass(o->type), ProfileValue(p, 73));
        // When the pilot sees nothing, fight is -1 and this exclusion doesn't apply.
        if (fight >= 0 && std::sqrt(Dot(d, d)) < fight) continue;
        if (reported) {
            // A report doesn't depend on the pilot's eyes: the bandit must be within reach
            // measured flat, and the site nearest to it must belong to the pilot's country.
            if (flat >= reach || Hooks().NearestSiteCountry(o->fineX, o->fineY) != a.country) continue;
        } else {
            const int32_t seen = DetectionRange(p, SizeClass(o->type), reach);
            if (seen < 0 || std::sqrt(Dot(d, d)) >= seen) continue;
        }
        const bool preferred = role == 2   ? (c & (kCapBomber | kCapTransport)) != 0
                               : role == 3 ? !(c & kCapBomber)
                                           : true;
        // Preference comes before distance: for role 2 a bomber at 9000 beats a fighter at 4000.
        // Among equals the flat distance decides, and a type that isn't preferred is taken only
        // when no preferred one qualifies.
        if (best < 0 || (preferred && !bestPreferred) || (preferred == bestPreferred && flat < bestD)) {
            best = s;
            bestPreferred = preferred;
            bestD = flat;
        }
    }
    return best;
}

namespace {

// The enemy on the pilot's tail that he notices, -1 none. The pilot's awareness decides
// whether he looks: first (`lookFirst`), or only once there is someone to see, so that a
// pilot with nobody about draws nothing from the game's random numbers.
int NoticedAttacker(Aircraft& a, PilotData& p, bool lookFirst) {
    if (lookFirst && static_cast<int32_t>(GameRandom(100)) > p.awareness) return -1;
    double nose[3];
    Nose(a, nose);
    // The front cone is one Q14 step narrower than the pointing cone.
    const double coneCos = kConeCos / 16384.0, frontCos = (kConeCos + 1) / 16384.0;
    int best = -1;
    double bestCos = -2;
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || Person(*o) || o->country == a.country) continue;
        // Only an aircraft with guns and above height 49 can count as an attacker.
        if (!o->weaponState.hasGuns || o->altitudeCoarse <= 49) continue;
        double d[3];
        Offset(a, *o, d);
        if (std::fabs(d[0]) > 4000 || std::fabs(d[1]) > 4000) continue;
        const double D = std::sqrt(Dot(d, d));
        if (D == 0 || D >= 1201) continue;
        double theirNose[3];
        Nose(*o, theirNose);
        // The offset runs from us to him, so it is negated to compare his nose with the direction
        // towards us.
        if (-Dot(theirNose, d) / D <= coneCos) continue;  // not pointing at us
        const double ours = Dot(nose, d) / D;
        bool counts;
        // Outside our front cone, a pilot of skill 0 notices the attacker only while he is firing;
        // higher skills notice him anyway.
        if (ours < frontCos) {
            counts = p.skill > 0 || o->weaponState.firingUntil > static_cast<int32_t>(g_gameTick);
        } else {
            // An attacker ahead counts for skills 0 and 1. Skill 3 counts him only when he is more
            // than 500 higher, and skill 2 not at all.
            counts = p.skill <= 1 || (p.skill == 3 && o->altitudeCoarse > a.altitudeCoarse + 500);
        }
        // Of several attackers the one nearest to our own nose direction wins.
        if (counts && ours > bestCos) {
            bestCos = ours;
            best = s;
        }
    }
    if (best >= 0 && !lookFirst && static_cast<int32_t>(GameRandom(100)) > p.awareness) return -1;
    // With nobody attacking, the fighter's call is armed again for the next time. A failed
    // awareness roll returns earlier and leaves the bit as it was, and the bombers' bit 0x400
    // isn't touched.
    if (best < 0) p.spoken &= ~1u;
    return best;
}

// The pilot calls out the attacker once.
void SayAttacked(const Aircraft& a, PilotData& p) {
    const uint32_t bit = BomberRole(a) ? 0x400u : 0x1u;
    if (!(p.spoken & bit)) {
        p.spoken |= bit;
        // Skill 0 and low morale each add one chance of a desperate phrase. With both, n is 5, and
        // draws 3 and 4 give one while 0 to 2 give the ordinary calls.
        uint32_t n = 3;
        if (p.skill < 1) ++n;
        if (p.group && p.group->morale < 2) ++n;
        const uint32_t k = GameRandom(n);
        const char* text;
        if (k < 3) {
            static const char* const kFighter[3] = {"I'm in deep!.", "Bandit on my six!", "One's on my tail!"};
            static const char* const kBomber[3] = {"Be advised, escort - we're under attack!", "They're on us!",
                                                   "Fighters!  We need help!"};
            text = BomberRole(a) ? kBomber[k] : kFighter[k];
        } else {
            text = ::OneOf({"This is bad!", "I need help!", "Get him off of me!"});
        }
        SendDroneRadio(&p, text);
    }
}

}  // namespace

// Turns the pilot on the attacker he notices. Mode 2 makes him give up the lead of an attack he
// already has on that bandit, if another can take it. Awareness is rolled before looking, so each
// call uses a random number.
bool CheckAttacked(Aircraft& a, PilotData& p) {
    const int best = NoticedAttacker(a, p, true);
    if (best < 0) return false;
    SetTarget(p, best, 2);
    SayAttacked(a, p);
    return true;
}

// Only calls out the attacker; the pilot's target stays as it is.
bool NoticeAttacker(Aircraft& a, PilotData& p) {
    if (NoticedAttacker(a, p, false) < 0) return false;
    SayAttacked(a, p);
    return true;
}

// Chooses a bandit within the nose cone, preferring those that few friends are on. It changes
// nothing when no better one is found.
void PickTargetInView(Aircraft& a, PilotData& p) {
    p.signals &= ~kSignalCrowded;
    if (p.targetSlot >= 0) {
        const Aircraft* t = Active(p.targetSlot);
        if (!t) {
            // The target is gone. Releasing it passes the lead on and leaves targetSlot at -1,
            // which opens the search below to its full range.
            ReleaseTarget(p, p.targetSlot);
        } else if (t->country != a.country) {
            // A roll above the pilot's caution keeps the present target without looking around.
            if (static_cast<int32_t>(GameRandom(100)) > p.caution) return;
            // A leader stays on his bandit while that bandit is chasing a wingman who flies in
            // this same attack.
            if (p.partner == -1 && t->pilot) {
                const Aircraft* w = Active(t->pilot->targetSlot);
                if (w && w->slot >= 1 && w->country == a.country && w->pilot && w->pilot->partner == a.slot) return;
            }
        }
    }
    // Must run before the loop, which reads the counts for this aircraft's side.
    CountAttackers(a);
    double nose[3];
    Nose(a, nose);
    const double coneCos = kConeCos / 16384.0;
    int best = -1, bestCount = 0;
    double bestCos = -2;
    for (int s = 0; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == &a || Person(*o) || o->country == a.country) continue;
        double d[3];
        Offset(a, *o, d);
        if (std::fabs(d[0]) > 5000 || std::fabs(d[1]) > 5000) continue;
        const double D = std::sqrt(Dot(d, d));
        // A pilot who has a target only changes to one within 1200 units; one without looks
        // through the whole 5000 box.
        if (D == 0 || (p.targetSlot >= 0 && D >= 1201)) continue;
        const double c = Dot(nose, d) / D;
        if (c <= coneCos) continue;
        // A single attacker counts as none, so only crowding of two or more matters. A bandit dead
        // ahead with two attackers loses to one further off the nose with one.
        const int count = g_attackerCount[static_cast<size_t>(s)] > 1 ? g_attackerCount[static_cast<size_t>(s)] : 0;
        if (best < 0 || count < bestCount || (count == bestCount && c > bestCos)) {
            best = s;
            bestCount = count;
            bestCos = c;
        }
    }
    if (best >= 0 && best != p.targetSlot) {
        SetTarget(p, best, 1);
        if (bestCount > 1) p.signals |= kSignalCrowded;
    }
}

// Changes the target and keeps the attack ties in step. The partner field is -1 for the leader of
// an attack, a slot number for a wingman of that leader, and -2 for no tie; at -3 only the slot is
// stored here. Mode 0 stores the target without joining an attack, while the others join or lead
// one.
int SetTarget(PilotData& p, int slot, int mode) {
    if (p.partner == -3) {
        p.targetSlot = static_cast<int16_t>(slot);
        return p.targetSlot;
    }
    const bool attacking = p.partner == -1 || p.partner >= 0;
    if (mode == 0) {
        if (attacking) ReleaseTarget(p, p.targetSlot);
        p.targetSlot = static_cast<int16_t>(slot);
        return p.targetSlot;
    }
    if (slot == p.targetSlot) {
        // A leader steps back on his own target: the lead passes to another attacker and he joins
        // as wingman. If there is no other, JoinAttack finds no leader and he leads again with a
        // fresh attack time.
        if (mode == 2 && p.partner == -1) {
            const int lead = ReleaseTarget(p, slot);
            JoinAttack(lead, p, slot);
        }
        return p.targetSlot;
    }
    // The old attack must be left first, so that its other attackers get a new leader before this
    // pilot's partner is overwritten.
    if (attacking) ReleaseTarget(p, p.targetSlot);
    JoinAttack(-1, p, slot);
    return p.targetSlot;
}

// Drops the target and returns the slot of whoever leads the attack left behind: the heir when a
// leader leaves, the leader when a wingman leaves, otherwise -1.
int ReleaseTarget(PilotData& p, int slot) {
    if (p.partner == -1 && p.targetSlot >= 0) {
        // Cleared before the heir is chosen: LeadAttack gathers everybody who has this target and
        // would pull the leaving pilot back in.
        p.targetSlot = -1;
        p.partner = -2;
        const Aircraft* own = p.aircraft;
        for (int s = 1; s < Slots(); ++s) {
            Aircraft* o = Active(s);
            if (!o || o == own || !o->pilot || o->pilot == &p) continue;
            if (own && o->country != own->country) continue;
            if (o->pilot->targetSlot != slot) continue;
            // The first attacker found from slot 1 up on the same side inherits the lead and takes
            // the others as his wingmen.
            LeadAttack(*o->pilot, slot);
            return s;
        }
        return -1;
    }
    p.targetSlot = -1;
    if (p.partner >= 0) {
        const int lead = p.partner;
        p.partner = -2;
        return lead;
    }
    if (p.partner != -3) p.partner = -2;
    return -1;
}

// Makes the pilot a wingman of the given leader or, with a negative lead, of the one already
// leading against this target. When there is no usable leader he leads himself.
int JoinAttack(int lead, PilotData& p, int target) {
    p.targetSlot = static_cast<int16_t>(target);
    if (target < 0) return p.partner;
    Aircraft* own = p.aircraft;
    const Aircraft* L = nullptr;
    if (lead >= 0) {
        L = Active(lead);
        if (L && (!L->pilot || L == own)) L = nullptr;
    } else {
        for (int s = 1; s < Slots() && !L; ++s) {
            const Aircraft* o = Active(s);
            if (!o || o == own || !o->pilot || (own && o->country != own->country)) continue;
            if (o->pilot->targetSlot == target && o->pilot->partner == -1) L = o;
        }
    }
    if (!L || !own) {
        LeadAttack(p, target);
        return p.partner;
    }
    p.partner = L->slot;
    // The own height is passed for both ends, so this distance is flat; the height difference is
    // judged separately below.
    const int32_t D = DistanceTo3D(*own, L->posX, L->posY, own->altitudeCoarse);
    // More than 1000 away the wingman first closes up (role 0). Nearer, he takes the station above
    // (1) when over 500 higher, below (2) when over 500 lower, else a side by even or odd slot (3
    // or 4), which spreads several wingmen.
    if (D >= 1001) {
        p.attackRole = 0;
    } else {
        const int32_t dz = own->altitudeCoarse - L->altitudeCoarse;
        if (dz > 500) p.attackRole = 1;
        else if (dz < -500) p.attackRole = 2;
        else p.attackRole = (own->slot % 2 == 0) ? 3 : 4;
    }
    return p.partner;
}

// Makes the pilot leader and ties every other pilot of his side from slot 1 up who has this target
// to him, an earlier leader included. Returns how many joined.
int LeadAttack(PilotData& p, int target) {
    p.targetSlot = static_cast<int16_t>(target);
    p.partner = -1;
    // Wingmen hold their stations until this tick has passed; WingmanStation then lets them break
    // off to attack.
    p.attackTime = static_cast<int32_t>(g_gameTick + 600);
    const Aircraft* own = p.aircraft;
    const int ownSlot = OwnSlot(p);
    int joined = 0;
    if (!own) return 0;  // a record without an aircraft (a flight's own) leads nobody
    for (int s = 1; s < Slots(); ++s) {
        const Aircraft* o = Active(s);
        if (!o || o == own || !o->pilot || o->pilot == &p) continue;
        if (o->country != own->country) continue;
        if (o->pilot->targetSlot != target) continue;
        JoinAttack(ownSlot, *o->pilot, target);
        ++joined;
    }
    return joined;
}

// Flies a wingman to his station by the leader, or lets him take over the lead. Writes the goal
// point, and the commanded speed when he keeps the station.
void WingmanStation(PilotData& p, Aircraft& a) {
    const Aircraft* t = Active(p.targetSlot);
    if (p.targetSlot < 0) {
        p.partner = -2;
        return;
    }
    const uint32_t now = g_gameTick;
    int32_t K = -1;
    if (p.partner >= 0) {
        const Aircraft* L = Active(p.partner);
        const PilotData* lp = L ? L->pilot : nullptr;
        // The leader is gone, no longer leads or has changed target, so this pilot takes over the
        // attack.
        if (!L || !lp || lp->partner != -1 || lp->targetSlot != p.targetSlot) {
            LeadAttack(p, p.targetSlot);
        } else {
            p.goalX = L->posX;
            p.goalY = L->posY;
            p.goalZ = L->altitudeCoarse > 250 ? L->altitudeCoarse : 250;
            int16_t sn, cs;
            SinCosTenths(L->heading, &sn, &cs);
            // Every station except closing up is first moved 600 units along the leader's heading.
            if (p.attackRole != 0) {
                p.goalX += 600 * cs / 16384;
                p.goalY += 600 * sn / 16384;
            }
            const int32_t Dl = DistanceTo3D(a, L->posX, L->posY, L->altitudeCoarse);
            // Without a live target the distance is made so large that the pilot can't be free to
            // attack.
            const int32_t Dt = t ? DistanceTo3D(a, t->posX, t->posY, t->altitudeCoarse) : 100000;
            const bool targetOnUs = t && t->pilot && t->pilot->targetSlot == a.slot;
            const bool attackTimePassed = static_cast<int32_t>(now) > lp->attackTime;
            // Breaking off needs all three: the target isn't after this aircraft, it is nearer
            // than 1200, and the leader's attack time has passed.
            const bool free = !targetOnUs && Dt < 1200 && attackTimePassed;
            // Folds tenths of degrees into a signed angle: 3450 becomes -150, 15 degrees down.
            const int32_t tPitch = t ? (t->pitch > 1800 ? t->pitch - 3600 : t->pitch) : 0;
            const bool even = a.slot % 2 == 0;
            bool breakOff = false;
            // A station may hand over to another one in the same call.
            for (int pass = 0; pass < 3 && K < 0 && !breakOff; ++pass) {
                switch (p.attackRole) {
                case 0:
                    // Once within 800 of the leader a side station is chosen, but it takes effect
                    // on the next call because K already ends the loop.
                    K = 2400;
                    if (Dl < 800) p.attackRole = even ? 3 : 4;
                    break;
                case 1:
                    // The wingman above goes in when the target pulls up towards him by more than
                    // 15 degrees; the one below does the same when it dives.
                    if (free && tPitch > 150) breakOff = true;
                    else {
                        K = 750;
                        p.goalZ += 750;
                    }
                    break;
                case 2:
                    if (free && tPitch < -150) breakOff = true;
                    else if (L->altitudeCoarse < 2000) {
                        if (free) breakOff = true;
                        else p.attackRole = 1;
                    } else {
                        K = 750;
                        p.goalZ -= 750;
                    }
                    break;
                case 3:
                    // The side stations depend on the leader's bearing to the target: beyond 30
                    // degrees on the matching side a free wingman attacks, while on the other side
                    // he changes station. The limits of 3 and 4 have opposite signs, so they can't
                    // swap back and forth in one call.
                    if (free && lp->relBearing < -300) breakOff = true;
                    else if (lp->relBearing < 151 || !attackTimePassed) {
                        K = 900;
                        // The offset is at right angles to the leader's heading; role 4 uses the
                        // opposite signs.
                        p.goalX -= 900 * sn / 16384;
                        p.goalY += 900 * cs / 16384;
                    } else {
                        p.attackRole = 4;
                    }
                    break;
                default:
                    if (free && lp->relBearing > 300) breakOff = true;
                    else if (lp->relBearing < -150 && attackTimePassed) p.attackRole = 3;
                    else {
                        K = 900;
                        p.goalX += 900 * sn / 16384;
                        p.goalY -= 900 * cs / 16384;
                    }
                    break;
                }
            }
            if (breakOff) {
                LeadAttack(p, p.targetSlot);
            } else {
                int32_t speed = L->aiManeuver;
                if (K >= 0) {
                    // Speed bands follow from the station distance. For K of 900, k is 600: beyond
                    // 1200 from the leader at least top speed, beyond 900 a tenth more than the
                    // leader's command, below 400 a tenth under his airspeed, and between these
                    // his command as it is.
                    const int32_t k = K * 2 / 3;
                    const PlaneData* d = GetPlaneData(a.type);
                    const int32_t fast = d ? d->topSpeed : speed;
                    if (Dl > 2 * k) {
                        if (speed < fast) speed = fast;
                    } else if (Dl > 3 * k / 2) {
                        speed += speed / 10;
                    } else if (Dl < 2 * k / 3 && !targetOnUs) {
                        speed = L->airspeed - L->airspeed / 10;
                    }
                }
                // Capped so that the narrowing cast can't wrap.
                a.aiManeuver = static_cast<int16_t>(speed < 32767 ? speed : 32767);
            }
        }
    }
    // Also reached in the same call when the pilot has just taken over the lead or broken off, so
    // he heads straight for the target.
    if (p.partner == -1 && t) {
        p.goalX = t->posX;
        p.goalY = t->posY;
        p.goalZ = t->altitudeCoarse;
    }
}

// Finds where to fly to meet a moving station beside the escorted aircraft. True means the goal
// was written. On false the goal is untouched, though the side may already have changed.
bool EscortPoint(Aircraft& a, PilotData& p, int target, bool keepSide) {
    const Aircraft* t = Active(target);
    if (!t) return false;
    int32_t L = ProfileValue(p, 69), G = ProfileValue(p, 70);
    const AIGroup* escorted = t->pilot ? t->pilot->group : nullptr;
    // The escort style reshapes the station. With a lateral L of 300 and a forward G of 100, style
    // 1 gives 500 to the side, style 2 gives 300 ahead, and style 3 gives 100 to the side.
    if (escorted) {
        if (escorted->escortStyle == 1) L += 2 * G;
        else if (escorted->escortStyle == 2) G *= 3;
        else if (escorted->escortStyle == 3) L -= 2 * G;
    }
    // The escorted aircraft's frame: forward F, left S (orientation columns 0 and 1).
    const double F[3] = {t->orient[0] / 16384.0, t->orient[3] / 16384.0, t->orient[6] / 16384.0};
    const double S[3] = {t->orient[1] / 16384.0, t->orient[4] / 16384.0, t->orient[7] / 16384.0};
    // The escorted aircraft seen from the own one, metres in its frame.
    double rel[3];
    Offset(a, *t, rel);
    // Takes 39 world units as 24 metres; the goal is converted back with the inverse factor.
    for (double& v : rel) v = v * 24.0 / 39.0;
    const double relX = Dot(F, rel), relY = Dot(S, rel);
    if (!keepSide) {
        // Without keepSide each call changes to the other side.
        p.side = static_cast<int16_t>((p.side + 1) & 1);
    } else {
        // The own lateral offset from the escorted aircraft is -relY.
        p.side = std::fabs(-relY - L) < std::fabs(-relY + L) ? 1 : 0;
        p.signals |= kSignalEscortSide;
    }
    const double lateral = p.side == 1 ? L : -L;
    const double vt = t->airspeed / 64.0, vo = a.airspeed / 64.0;
    // The station moves with the escorted aircraft; the own aircraft reaches it at time T
    // when |station offset + vt T along F| = vo T.
    const double dx = G + relX, dy = lateral + relY;
    // Squaring the condition gives A * T^2 - 2 * vt * dx * T - (dx^2 + dy^2) = 0. With vt 100, vo
    // 125, dx 1000 and dy 0, A is 5625, the root of disc is 125000 and T is 225000 / 5625 = 40,
    // which is 1000 closed at 25.
    const double A = vo * vo - vt * vt;
    // At equal speeds A is zero and the division below would fail.
    if (std::fabs(A) < 1e-6) return false;
    const double disc = (dx * dx + dy * dy) * A + vt * vt * dx * dx;
    if (disc < 0) return false;
    const double T = (std::sqrt(disc) + vt * dx) / A;
    // Written as a negated range, so that a result that isn't a number is refused as well.
    if (!(T >= 0 && T <= 1200)) return false;
    // The station's place at time T, still in the escorted aircraft's frame.
    const double fx = G + vt * T, fy = lateral;
    const double wx = (F[0] * fx + S[0] * fy) * 39.0 / 24.0;
    const double wy = (F[1] * fx + S[1] * fy) * 39.0 / 24.0;
    p.goalX = t->posX + static_cast<int32_t>(wx);
    p.goalY = t->posY + static_cast<int32_t>(wy);
    p.goalZ = t->altitudeCoarse + ProfileValue(p, 67);
    p.signals &= ~kSignalEscortBlocked;
    // Raises the commanded speed to at least 1.4 times the escorted airspeed, as 300 gives 420,
    // and leaves a higher command alone.
    const int32_t least = t->airspeed * 7 / 5;
    if (a.aiManeuver < least) a.aiManeuver = static_cast<int16_t>(least < 32767 ? least : 32767);
    // Terrain or objects at the station: the program may look for another way.
    const int32_t gx = p.goalX * 16, gy = p.goalY * 16;
    // Probes straight down at the goal, from 300 above it to height 0, in units sixteen times
    // finer than the goal's. A hit only raises the signal; the goal stands and the result is still
    // true.
    if (ProbeSegment(a.slot, gx, gy, (p.goalZ + 300) * 16, gx, gy, 0, 13)) p.signals |= kSignalEscortBlocked;
    return true;
}

// Sends members of a group, or of groups whose parent it is, against bandits that have slot 0 as
// their target, one pilot to each bandit.
void OrderGroupToEngage(Aircraft& current, int groupId) {
    PilotData* own = current.pilot ? current.pilot : g_pilotData[static_cast<size_t>(current.slot)];
    if (!own) return;
    int threats[kScanListRoom];
    int count = 0;
    if (ScanForAircraft(current, *own, true, 5000))
        for (int i = 0; i < g_scanCount; ++i) {
            const Aircraft* o = Active(g_scanList[static_cast<size_t>(i)]);
            // Copied to a local array, so the orders below no longer depend on the shared scan
            // list.
            if (o && o->pilot && o->pilot->targetSlot == 0) threats[count++] = o->slot;
        }
    int next = 0;
    for (int s = 1; s < Slots() && next < count; ++s) {
        Aircraft* o = Active(s);
        if (!o || o->country != current.country || !o->pilot) continue;
        PilotData& w = *o->pilot;
        const AIGroup* g = w.group;
        if (!g || (g->id != groupId && g->parentId != groupId)) continue;
        // Only computer pilots who aren't withdrawing are sent. Those who have called out an
        // attacker (spoken bit 1) are left to their own defence.
        if (!(w.signals & kPilotComputer) || (w.signals & kPilotWithdrawing)) continue;
        if ((g->signals & 0x200) || (w.spoken & 1)) continue;
        bool onThreat = false;
        // A pilot already on one of these threats keeps it and takes no new one from the list.
        for (int i = 0; i < count; ++i) onThreat = onThreat || w.targetSlot == threats[i];
        if (onThreat) continue;
        SetTarget(w, threats[next++], 1);
        SendDroneRadio(&w, OneOf({"I'm going in!", "In!  In!  In!", "I'm engaging!"}));
    }
}

// Slot of a random member of the aircraft's group, which may be the aircraft itself. Gives -1
// without a group, for a member without an aircraft, or when the list is shorter than the stated
// size.
int RandomGroupMember(int slot) {
    if (slot < 0 || slot >= kAircraftSlots || !g_aircraft[slot]) return -1;
    const Aircraft* o = g_aircraft[slot];
    const AIGroup* g = o->pilot ? o->pilot->group : nullptr;
    if (!g || g->size <= 0 || !g->members) return -1;
    // Drawn only after the checks, so a call that can't succeed leaves the random sequence alone.
    int k = static_cast<int>(GameRandom(static_cast<uint32_t>(g->size)));
    for (const PilotData* m = g->members; m; m = m->next, --k)
        if (k == 0) return m->aircraft ? m->aircraft->slot : -1;
    return -1;
}
