#include "pilots/navigation_actions.h"

#include <algorithm>
#include <cstdlib>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/radio.h"
#include "pilots/sensing.h"
#include "pilots/pilot_common.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "sim/weapons/weapons.h"

namespace {

int16_t Speed16(int64_t v) { return static_cast<int16_t>(v > 32767 ? 32767 : (v < 0 ? 0 : v)); }

bool HasFlaps(const Aircraft& a) { return (a.handling & kHandlingFlaps) != 0; }

const AIGroup* PlayerGroup() {
    const Aircraft* own = g_aircraft[0];
    return own && (own->flags & kAircraftInUse) && own->pilot ? own->pilot->group : nullptr;
}

// The destination airfield: its threshold point (world units), its height and the runway
// heading. False when the world has no position for it.
struct Field {
    int32_t x = 0, y = 0, z = 0;
    int16_t heading = 0;
};
// Airfield flag bit 0: the field is a carrier's deck.
constexpr int32_t kCarrierField = 1;
// Field numbers looked through for a land field to divert to.
constexpr int kDivertFieldsLooked = 256;
// The world object type of a carrier's flight deck.
constexpr int32_t kDeckObjectType = 28;
// The probe kind of the ground probe (placements by their faces).
constexpr int32_t kDeckProbeKind = 34;

bool IsCarrierField(int field) {
    const int32_t flags = Hooks().AirfieldFlags(field);
    return flags >= 0 && (flags & kCarrierField);
}

// True when a carrier's deck floats at its placement: a probe straight down through the
// placement meets a deck. A sunk carrier's deck is gone from the world (its objects are
// destroyed), and the probe passes through to the sea.
bool DeckAfloat(const Field& f) {
    TerrainProbeResult r;
    r.count = 0;
    const int32_t fx = f.x * 16, fy = f.y * 16;
    const int32_t n = Hooks().ProbeTerrainSegment(&r, fx, fy, (f.z + 300) * 16, fx, fy, -16, kDeckProbeKind);
    for (int32_t i = 0; i < n && i < r.count && i < 4; ++i)
        if (r.hits[i].id > 0 && Hooks().ObjectType(r.hits[i].id) == kDeckObjectType) return true;
    return false;
}

// A pilot bound for a carrier lands on its deck. One whose carrier is missing (the world
// cannot place it) or sunk (no deck floats there) diverts to the nearest land field of his
// own side, and keeps it. With none, he keeps the carrier.
void DivertFromLostCarrier(const Aircraft& a, PilotData& p) {
    if (!IsCarrierField(p.destField)) return;
    Field deck;
    if (Hooks().AirfieldPlacement(p.destField, &deck.x, &deck.y, &deck.z, &deck.heading) && DeckAfloat(deck)) return;
    int best = -1;
    int64_t bestDistance = 0;
    for (int n = 0; n < kDivertFieldsLooked; ++n) {
        int32_t x, y, z;
        int16_t h;
        if (n == p.destField || !Hooks().AirfieldPlacement(n, &x, &y, &z, &h) || IsCarrierField(n)) continue;
        if (Hooks().NearestSiteCountry(x * 16, y * 16) != p.country) continue;
        const int64_t dx = static_cast<int64_t>(x) - a.posX, dy = static_cast<int64_t>(y) - a.posY;
        const int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < bestDistance) {
            best = n;
            bestDistance = d;
        }
    }
    if (best >= 0) p.destField = static_cast<int16_t>(best);
}

bool DestinationField(const Aircraft& a, PilotData& p, Field* f) {
    DivertFromLostCarrier(a, p);
    return Hooks().AirfieldPlacement(p.destField, &f->x, &f->y, &f->z, &f->heading);
}

// The point `back` units before the field's threshold along its runway heading.
void BeforeThreshold(const Field& f, int32_t back, int32_t* x, int32_t* y) {
    int16_t s, c;
    SinCosTenths(f.heading, &s, &c);
    *x = f.x - static_cast<int32_t>(static_cast<int64_t>(back) * c / 16384);
    *y = f.y - static_cast<int32_t>(static_cast<int64_t>(back) * s / 16384);
}

void ResetDistanceSamples(PilotData& p) {
    p.sampleTime = p.prevSampleTime = 0;
    p.sampleDistance = p.prevSampleDistance = 30000;
}

}  // namespace

// Speeds the programs fly by, derived once here from the flight data of the type: the
// reference speed is the clean stall speed (the circuit is flown at 2, 3/2 and 4/3 of it,
// the approach at 5/2, the touchdown at 1 with flaps); the fast speed is 85 percent of the
// top speed (a dash that still leaves the engine some margin).
int32_t TypeReferenceSpeed(int type) {
    const PlaneData* d = GetPlaneData(type);
    return d ? d->stallSpeed : 2560;
}

int32_t TypeFastSpeed(int type) {
    const PlaneData* d = GetPlaneData(type);
    return d ? d->topSpeed * 85 / 100 : 8000;
}

void ReportCourseToPlayer(AIGroup* group, PilotData& p) {
    const AIGroup* own = PlayerGroup();
    if (!group || !own || group->parentId != own->id) return;
    p.reportTime = g_gameTick;
    p.reportValue = 1000;
    CourseReportSelf(group, &p);
}

void StartEnginesAction(Aircraft& a) {
    a.enginesRunning = static_cast<int16_t>(a.enginesRunning | 0xf);
    a.enginesDead = 0;
    // A vehicle waiting in neutral puts its drive in: the lowest forward gear.
    if (a.vehicleClass == kClassGroundVehicle && a.vehicleGear == 1) a.vehicleGear = 2;
    Hooks().SendOwnStateRecord();
}

void SetFlapsAction(Aircraft& a) {
    if (!HasFlaps(a)) return;
    if (a.ordnanceCount <= 0) {
        if (a.altitudeCoarse > 10) a.flapTarget = static_cast<int16_t>(a.type == 18 ? 100 : 50);
    } else {
        a.flapTarget = 50;
    }
}

void ApproachAction(Aircraft& a, PilotData& p, AIGroup* group) {
    Field f;
    if (DestinationField(a, p, &f)) {
        const int32_t d = static_cast<int32_t>(static_cast<int64_t>(a.airspeed) * 6000 / 6400);
        BeforeThreshold(f, d, &p.goalX, &p.goalY);
        p.goalZ = f.z + 1000;
    }
    p.side = 0;
    // Bandits about: home at the dash speed, else at the approach speed.
    a.aiManeuver = ScanForAircraft(a, p, true, ProfileValue(p, 73))
                       ? Speed16(TypeFastSpeed(a.type))
                       : Speed16(static_cast<int64_t>(TypeReferenceSpeed(a.type)) * 5 / 2);
    a.autopilotMode = 0xf;
    ReportCourseToPlayer(group, p);
}

namespace {

// True when another member of the flight flies the circuit's first legs (before the point
// 800 units short of the threshold): one aircraft at a time turns in, the rest keep to the
// approach point until he is on short final.
bool CircuitTakenByAnother(const PilotData& p, const AIGroup* group) {
    if (!group) return false;
    for (const PilotData* q = group->members; q; q = q->next) {
        if (q == &p || !q->aircraft || !(q->aircraft->flags & kAircraftInUse) || q->aircraft->groundContact) continue;
        if ((q->signals & kPilotWithdrawing) && q->side >= 1 && q->side <= 3) return true;
    }
    return false;
}

}  // namespace

namespace {

// The world's flight decks are 250 m long (410 units), placed at their middle with the bow
// along the field's heading; the arresting wires lie 40 m forward of the stern.
constexpr int32_t kWiresBeforeDeckCentre = 140;
// The final to a deck follows the deck's line: its goal is this far ahead of the aircraft
// along the line, on a glide path of 3.5 degrees (61 in 1000) down to the wires (and below
// the deck beyond them, so that the path meets the deck at the wires).
constexpr int32_t kDeckFinalLead = 300;
constexpr int32_t kDeckGlidePer1000 = 61;
// An aircraft still in the air this far past the wires has missed the deck: it goes round.
constexpr int32_t kDeckMissedPastWires = 250;
// It goes round to a point this far ahead along the deck's line.
constexpr int32_t kDeckGoRoundAhead = 2000;
// The circuit's points before the threshold (before the wires on a deck) and their height.
struct CircuitLeg {
    int32_t before, height;
};
constexpr CircuitLeg kCircuitLegs[6] = {{0, 0}, {4000, 400}, {2000, 150}, {800, 75}, {200, 25}, {-200, 2}};

int32_t FinalSpeed(const Aircraft& a, int32_t ref) {
    return HasFlaps(a) && !a.flapsStuck ? ref : a.aiManeuver;
}

// The circuit of a carrier: the first three points as a field's, measured from the wires;
// from the fourth on, every run puts the goal on the deck's line ahead of the aircraft, as
// the deck lies now (a moving deck is followed), so that the aircraft lines up with the
// 30 m deck and flies down the glide path onto the wires. Caught there, it stops within
// tens of metres (the runway surface's stop, sim/model). One that floats past the wires
// goes round, straight ahead, and flies the circuit again from its first point.
void DeckCircuit(Aircraft& a, PilotData& p, const Field& f) {
    int16_t s, c;
    SinCosTenths(f.heading, &s, &c);
    const int32_t ref = TypeReferenceSpeed(a.type);
    if (p.side <= 3) {
        const CircuitLeg& l = kCircuitLegs[p.side];
        BeforeThreshold(f, l.before + kWiresBeforeDeckCentre, &p.goalX, &p.goalY);
        p.goalZ = f.z + l.height;
        return;
    }
    p.side = 4;
    const int32_t wx = f.x - static_cast<int32_t>(static_cast<int64_t>(kWiresBeforeDeckCentre) * c / 16384);
    const int32_t wy = f.y - static_cast<int32_t>(static_cast<int64_t>(kWiresBeforeDeckCentre) * s / 16384);
    const int32_t along = static_cast<int32_t>(
        (static_cast<int64_t>(a.posX - wx) * c + static_cast<int64_t>(a.posY - wy) * s) / 16384);
    if (!a.groundContact && along > kDeckMissedPastWires) {
        // Round again: straight ahead along the deck's line, climbing gently (a climbing turn
        // back to the circuit low over the sea stalled), then the circuit from its start.
        p.side = 0;
        const int32_t ahead = along + kDeckGoRoundAhead;
        p.goalX = wx + static_cast<int32_t>(static_cast<int64_t>(ahead) * c / 16384);
        p.goalY = wy + static_cast<int32_t>(static_cast<int64_t>(ahead) * s / 16384);
        p.goalZ = f.z + kCircuitLegs[2].height;
        a.aiManeuver = Speed16(ref * 2);
        a.finalApproach = 0;
        return;
    }
    const int32_t g = along + kDeckFinalLead;
    p.goalX = wx + static_cast<int32_t>(static_cast<int64_t>(g) * c / 16384);
    p.goalY = wy + static_cast<int32_t>(static_cast<int64_t>(g) * s / 16384);
    p.goalZ = f.z - static_cast<int32_t>(static_cast<int64_t>(g) * kDeckGlidePer1000 / 1000);
    a.finalApproach = 1;
    a.aiManeuver = Speed16(FinalSpeed(a, ref));
}

}  // namespace

namespace {

// Past the circuit's last point the goal runs ahead along the runway, this far in front of
// the aircraft and this far below the runway per 1000 ahead: the path keeps coming down onto
// the runway instead of turning back for the field's centre behind.
constexpr int32_t kRunwayLead = 300;
constexpr int32_t kRunwaySinkPer1000 = 35;
// The farthest the runway goal goes past the field's centre.
constexpr int32_t kRunwayGoalLast = 1200;

// The goal on the runway's line at least `ahead` units past the aircraft's place along it,
// and ten times as far as the aircraft is off the line: a few metres up, a turn back onto the
// line steeper than about 6 degrees puts a wing into the ground.
void GoalAlongRunway(const Aircraft& a, PilotData& p, const Field& f, int32_t ahead, int32_t sinkPer1000) {
    int16_t s, c;
    SinCosTenths(f.heading, &s, &c);
    const int64_t dx = static_cast<int64_t>(a.posX) - f.x, dy = static_cast<int64_t>(a.posY) - f.y;
    const int32_t along = static_cast<int32_t>((dx * c + dy * s) / 16384);
    const int64_t off = std::llabs((dy * c - dx * s) / 16384);
    const int32_t lead = static_cast<int32_t>(std::max<int64_t>(ahead, std::min<int64_t>(off * 10, 20000)));
    // Not past the runway's far part: an aircraft down and rolling turns back toward it.
    const int32_t g = std::min(along + lead, kRunwayGoalLast);
    p.goalX = f.x + static_cast<int32_t>(static_cast<int64_t>(g) * c / 16384);
    p.goalY = f.y + static_cast<int32_t>(static_cast<int64_t>(g) * s / 16384);
    p.goalZ = f.z - static_cast<int32_t>(static_cast<int64_t>(lead) * sinkPer1000 / 1000);
}

// Going round on a field. From the circuit's fourth point on (800 units short of the
// threshold, 75 up) a pilot who cannot put her down from where he is does not press on:
// retractable gear that is neither down nor coming down (he is too fast to lower it), more
// than kFinalOffLine off the runway's line (turning onto it a few metres up puts a wing into
// the ground), or still in the air past the runway's part for landing. He climbs away
// straight ahead to kGoRoundAhead units along his heading at the circuit's first height,
// slowing to its first speed, then flies to the approach point and the circuit anew.
constexpr int32_t kFinalOffLine = 300;
constexpr int32_t kGoRoundAhead = 3000;
// The circuit's state while going round: the climb-out, then (one more) the approach point.
constexpr int16_t kSideClimbOut = -1;

bool GearWillNotBeDown(const Aircraft& a) {
    if (!(a.handling & kHandlingRetractGear) || a.gearState == 4) return false;  // fixed or wrecked
    const bool moving = a.gearState & 1, down = a.gearState & 2;
    return moving ? a.gearDirection != 2 : !down;
}

bool MustGoRound(const Aircraft& a, const PilotData& p, const Field& f) {
    if (a.groundContact || p.side < 4) return false;
    int16_t s, c;
    SinCosTenths(f.heading, &s, &c);
    const int64_t dx = static_cast<int64_t>(a.posX) - f.x, dy = static_cast<int64_t>(a.posY) - f.y;
    const int64_t along = (dx * c + dy * s) / 16384, off = std::llabs((dy * c - dx * s) / 16384);
    return GearWillNotBeDown(a) || off > kFinalOffLine || along > kRunwayGoalLast;
}

void GoRound(Aircraft& a, PilotData& p, const Field& f, int32_t ref) {
    int16_t s, c;
    SinCosTenths(a.heading, &s, &c);
    p.side = kSideClimbOut;
    p.goalX = a.posX + static_cast<int32_t>(int64_t{kGoRoundAhead} * c / 16384);
    p.goalY = a.posY + static_cast<int32_t>(int64_t{kGoRoundAhead} * s / 16384);
    p.goalZ = f.z + kCircuitLegs[1].height;
    a.aiManeuver = Speed16(int64_t{ref} * 2);
    a.autopilotMode |= 8;
    a.finalApproach = 0;
}

}  // namespace

void LandingCircuitAction(Aircraft& a, PilotData& p, AIGroup* group) {
    if (p.side == 0 && CircuitTakenByAnother(p, group)) {
        ResetDistanceSamples(p);  // the goal stays the approach point
        return;
    }
    ++p.side;
    if (p.side == 0) {
        // Climbed out after going round: to the approach point, and the circuit from there.
        ApproachAction(a, p, group);
        ResetDistanceSamples(p);
        return;
    }
    Field f;
    // A field the world cannot place: the goal stays as it is (no circuit to fly down).
    if (!DestinationField(a, p, &f)) {
        ResetDistanceSamples(p);
        return;
    }
    p.goalX = f.x;
    p.goalY = f.y;
    p.goalZ = f.z;
    const int32_t ref = TypeReferenceSpeed(a.type);
    if (!IsCarrierField(p.destField) && MustGoRound(a, p, f)) {
        GoRound(a, p, f, ref);
        ResetDistanceSamples(p);
        return;
    }
    if (IsCarrierField(p.destField)) {
        DeckCircuit(a, p, f);
    } else if (p.side >= 1 && p.side <= 5) {
        const CircuitLeg& l = kCircuitLegs[p.side];
        BeforeThreshold(f, l.before, &p.goalX, &p.goalY);
        p.goalZ = f.z + l.height;
    } else if (p.side > 5) {
        p.side = 6;
        GoalAlongRunway(a, p, f, kRunwayLead, kRunwaySinkPer1000);
    }
    switch (p.side) {
    case 1:
        a.aiManeuver = Speed16(ref * 2);
        a.autopilotMode |= 16;
        SendDroneRadio(&p, OneOfTexts({"On final.", "About to cross the fence.", "On final approach now.",
                                       "Bringing her in now.", "Turning to final.", "On short final."}));
        break;
    case 2:
        a.aiManeuver = Speed16(ref * 3 / 2);
        a.autopilotMode &= ~16;
        break;
    case 3: a.aiManeuver = Speed16(ref * 4 / 3); break;
    case 4: a.finalApproach = 1; break;
    case 5: a.aiManeuver = Speed16(FinalSpeed(a, ref)); break;
    default: break;
    }
    ResetDistanceSamples(p);
}

void ParachuteAction(Aircraft& a) {
    Aircraft* before = g_pCurAircraft;
    SelectAircraft(&a);
    OpenParachute(a);
    SelectAircraft(before);
}

void ReturnPointAction(Aircraft& a, PilotData& p, AIGroup* group) {
    int32_t* line = group ? group->targetLines[0] : nullptr;
    if (!line || (line[1] == 0 && line[4] == 0)) {
        p.goalX = a.posX;
        p.goalY = a.posY;
        const Aircraft* own = g_aircraft[0];
        if (own && (own->flags & kAircraftInUse) && a.country != own->country) {
            int32_t x, y, z;
            int16_t h;
            const int field = own->pilot ? own->pilot->homeField : 0;
            if (Hooks().AirfieldPlacement(field, &x, &y, &z, &h)) {
                p.goalX = x;
                p.goalY = y;
            }
        }
        p.goalZ = (a.type == 10 || a.type == 26) ? 6000 : a.type == 11 ? 500 : 2500;
    } else {
        line[8] = 6000;
        for (int w = 0; w <= group->lastWaypoint && w < kMaxGroupWaypoints; ++w)
            if (group->waypoints[w].action == 2 && group->waypoints[w].arg == 0) {
                line[8] = group->waypoints[w].altitude * 4 / 312;
                break;
            }
        if (line[4] != 0) {
            p.goalX = line[6];
            p.goalY = line[7];
            p.goalZ = line[8];
        }
    }
    p.homeX = p.goalX;
    p.homeY = p.goalY;
    p.homeZ = p.goalZ;
    p.homeSet = 1;
    if (line && (line[1] != 0 || line[4] != 0)) ReportCourseToPlayer(group, p);
}

void BombsAwayAction(Aircraft& a) {
    const int n = a.ordnanceCount;
    if (n <= 0) return;
    // The stores leave through the weapons (the bomb table and its scoring), then the
    // counts: nothing is left aboard.
    Hooks().ReleaseBombs(a, n);
    a.bombsDropped = static_cast<int16_t>(a.bombsDropped + n);
    a.ordnanceCount = 0;
}

void JettisonStores(Aircraft& a) {
    if (a.ordnanceCount > 0) a.bombsDropped = static_cast<int16_t>(a.bombsDropped + a.ordnanceCount);
    a.ordnanceCount = 0;
}

void FormationAction(AIGroup* group) {
    if (!group || !group->leader || !group->pilot) return;
    const Aircraft& lead = *group->leader;
    const Formation* form = group->formation >= 0 && group->formation < g_formationCount &&
                                    group->formation < static_cast<int>(g_formations.size())
                                ? &g_formations[static_cast<size_t>(group->formation)]
                                : nullptr;
    int16_t s, c;
    SinCosTenths(lead.heading, &s, &c);
    int i = 0;
    for (PilotData* m = group->members; m; m = m->next, ++i) {
        Aircraft* ma = m->aircraft;
        if (!ma) continue;
        if (ma == group->leader) {
            // A leader who has left the flight (on fire, ditching) flies his own way.
            if (!(ma->flags & kAircraftComputer) || (m->signals & (kPilotOnFire | kPilotOwnRun))) continue;
            m->goalX = group->pilot->goalX;
            m->goalY = group->pilot->goalY;
            m->goalZ = group->pilot->goalZ;
            if (ma->aiManeuver == 0) {
                ma->throttleLever = 180;
                ma->autopilotMode &= ~8;
            } else if (m->targetSlot < 0) {
                // Off a fight he holds the route's speed: his own program's holds (set once
                // at the start, or given back by a call) would leave him at whatever power
                // he was placed with, and a flight placed running at full power ran away
                // from its escort.
                ma->autopilotMode |= 8;
            }
            continue;
        }
        // Aircraft still on the ground are taking off: no station (a speed hold there
        // would hold them on the runway). Vehicles keep theirs on the road.
        if (ma->groundContact && ma->vehicleClass != kClassGroundVehicle) continue;
        if (m->signals & (kPilotWithdrawing | kPilotOwnRun)) {
            m->signals &= ~kPilotInFormation;
            continue;
        }
        // Nor in the climb-out, until the gear is up: the station's speed hold, with the
        // member's own speed order still 0, would close the throttle and stall it.
        if ((ma->handling & kHandlingRetractGear) && (ma->gearState & 0x3) && ma->vehicleClass != kClassGroundVehicle)
            continue;
        // A formation that is missing or too small for the member: a place in trail, 200
        // units behind the one before.
        FormationSlot slot{-200 * i, 0, 0};
        if (form && i < static_cast<int>(form->slots.size()) && i < form->count) slot = form->slots[static_cast<size_t>(i)];
        m->goalX = lead.posX + static_cast<int32_t>((static_cast<int64_t>(slot.x) * c - static_cast<int64_t>(slot.y) * s) / 16384);
        m->goalY = lead.posY + static_cast<int32_t>((static_cast<int64_t>(slot.x) * s + static_cast<int64_t>(slot.y) * c) / 16384);
        m->goalZ = lead.altitudeCoarse + slot.z;
        m->signals |= kPilotInFormation;
        m->formHeading = Wrap(lead.heading);
        m->formPath = Wrap(lead.pitch - lead.aoa);
        m->formSpeed = lead.airspeed;
        ma->autopilotMode |= 8;
    }
}

void PutDownAction(Aircraft& a, PilotData& p) {
    int16_t s, c;
    SinCosTenths(a.heading, &s, &c);
    const int64_t d = static_cast<int64_t>(a.airspeed) * 15 / 16;
    p.goalX = a.posX + static_cast<int32_t>(d * c / 16384);
    p.goalY = a.posY + static_cast<int32_t>(d * s / 16384);
    p.goalZ = 2;
    p.side = 0;
    const int32_t ref = TypeReferenceSpeed(a.type);
    a.aiManeuver = Speed16(HasFlaps(a) && !a.flapsStuck ? ref : ref * 4 / 3);
    a.autopilotMode = 7;
    p.targetSlot = -1;
}

void HeadForFieldAction(Aircraft& a, PilotData& p) {
    const int64_t d = static_cast<int64_t>(a.airspeed) * 4000 / 6400;
    int64_t dx = 0, dy = 0;
    Field f;
    if (DestinationField(a, p, &f)) {
        dx = static_cast<int64_t>(f.x) - a.posX;
        dy = static_cast<int64_t>(f.y) - a.posY;
        const int64_t sum = std::llabs(dx) + std::llabs(dy);
        if (sum != 0) {
            dx = d * dx / sum;
            dy = d * dy / sum;
        }
    }
    p.goalX = a.posX + static_cast<int32_t>(dx);
    p.goalY = a.posY + static_cast<int32_t>(dy);
    p.goalZ = 2;
    p.side = 0;
    a.aiManeuver = Speed16(TypeFastSpeed(a.type));
    a.autopilotMode = 0xf;
}

void FastSpeedAction(Aircraft& a) { a.aiManeuver = Speed16(TypeFastSpeed(a.type)); }

bool TestNavigationCondition(Aircraft& a, PilotData& p, AIGroup* group, int n) {
    switch (n) {
    case 16: {
        // Where a bomb released now hits the ground under the aircraft (the goal's z is the
        // height the route flies over the target, not where the bombs end).
        int32_t x, y, seconds;
        EstimateBombImpact(a, &x, &y, a.terrainHeight, &seconds);
        const int64_t dx = static_cast<int64_t>(x) - p.goalX, dy = static_cast<int64_t>(y) - p.goalY;
        if (std::llabs(dx) >= 2000 || std::llabs(dy) >= 2000) return false;
        const bool torpedo = (a.handling & kHandlingTorpedo) && a.altLoad != 0;
        return dx * dx + dy * dy < (torpedo ? 2250000 : 40000);
    }
    case 18: {
        if (!(a.flags & kAircraftDamaged)) return false;
        a.flags = static_cast<int16_t>(a.flags & ~kAircraftDamaged);
        if (!(p.spoken & 0x4)) {
            p.spoken |= 0x4;
            SendDroneRadio(&p, SpeechText(kSpeechTakingHits, {"I'm hit!", "I've been hit!", "I'm getting hammered here!"}));
        }
        return true;
    }
    case 24: return p.homeSet != 0;
    default: (void)group; return false;
    }
}
