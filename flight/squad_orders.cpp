#include "flight/squad_orders.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "missions/mission.h"
#include "net/player_directory.h"
#include "pilots/ai_group.h"
#include "pilots/sensing.h"
#include "sim/model/aircraft_table.h"
#include "aircraft/aircraft_types.h"
#include "platform/base/text.h"

namespace {

enum { kAttack = 0, kForm = 1, kAbort = 2, kLand = 3, kEscort = 4, kHelp = 6, kStatus = 7, kPosition = 8 };

// Drivers the split-off part of a group flies on an order.
constexpr int kAttackDriver = 54;
constexpr int kLandDriver = 35;
constexpr int kEscortDriver = 64;
constexpr int16_t kEngagingState = 4;


// The player's role in a mission group (0 none, 2 flies with it, 3 leads it, 4 commands it)
// is the kind the order rules go by.
int GroupKind(int index) {
    const MissionCore* core = g_pMissionCore;
    if (!core || index < 0 || static_cast<size_t>(index) >= core->groups.size()) return 0;
    return core->groups[static_cast<size_t>(index)].playerRole;
}

AIGroup* RootGroupOfIndex(int index) {
    for (AIGroup* g = g_aiGroups; g; g = g->next)
        if (g->parentId == kRootGroup && g->groupIndex == index) return g;
    return nullptr;
}

AIGroup* ChildOf(const AIGroup& parent) {
    for (AIGroup* g = g_aiGroups; g; g = g->next)
        if (g != &parent && g->parentId == parent.id) return g;
    return nullptr;
}

// The group and its child groups.
std::vector<AIGroup*> Family(AIGroup& group) {
    std::vector<AIGroup*> out{&group};
    for (AIGroup* g = g_aiGroups; g; g = g->next)
        if (g != &group && g->parentId == group.id) out.push_back(g);
    return out;
}

// The escorted one: a player of the directory by his CPID, whose aircraft (slot = player id
// - 1) is in use in slots 1..80, else a group by its flight name. A slot number, 100 + a
// group number, or -1.
int FindEscorted(const std::string& word) {
    const std::string name = platform::AsciiUpper(word.substr(0, 5));
    if (name.empty()) return -1;
    PlayerDirEntry e;
    for (int more = PDIR_GetFirst(&e); more; more = PDIR_GetNext(&e)) {
        const int s = e.playerId - 1;
        if (s < 1 || s > 80 || s >= g_numAircraft || !InUse(g_aircraft[static_cast<size_t>(s)])) continue;
        std::string cpid(e.cpid, strnlen(e.cpid, sizeof e.cpid));
        while (!cpid.empty() && cpid.back() == ' ') cpid.pop_back();
        if (!cpid.empty() && platform::AsciiUpper(cpid) == name) return s;
    }
    for (AIGroup* g = g_aiGroups; g; g = g->next) {
        const std::string flight(g->flightName, strnlen(g->flightName, sizeof g->flightName));
        if (!flight.empty() && platform::AsciiUpper(flight) == name) return 100 + g->id;
    }
    return -1;
}

void RequestSplit(AIGroup& g, uint16_t flag, int addressee, int driver, int reason) {
    g.signals = static_cast<uint16_t>(g.signals | flag);
    // FLIGHT, SECTION and BOB split the group by types 1..3; a named group as a whole
    // restarts at the order's driver (type 0).
    g.splitType = static_cast<int16_t>(addressee >= 1 && addressee <= 3 ? addressee : 0);
    g.splitDriver = driver;
    g.splitReason = reason;
}

// An aircraft a group on the attack goes for: in use, of another country, of the ordered
// kind, and neither a person, a parachute nor a ground vehicle.
bool OrderedBandit(const Aircraft* t, int country, int kind) {
    if (!InUse(t) || t->country == country || t->type == 19 || t->type == 20) return false;
    const uint32_t caps = GetPlaneCapabilities(t->type);
    if (caps & kCapGroundVehicle) return false;
    const bool bomber = (caps & kCapCrewStations) != 0;
    if (kind == 2) return bomber;
    if (kind == 3) return !bomber;
    return true;
}

// The nearest ordered bandit of the member's aircraft, or -1.
int NearestOrderedBandit(const Aircraft& a, int kind) {
    int best = -1;
    int64_t bestD = 0;
    for (int s = 0; s < g_numAircraft && s < kAircraftSlots; ++s) {
        const Aircraft* t = g_aircraft[static_cast<size_t>(s)];
        if (!OrderedBandit(t, a.country, kind)) continue;
        const int64_t dx = t->posX - a.posX, dy = t->posY - a.posY,
                      dz = t->altitudeCoarse - a.altitudeCoarse;
        const int64_t d = dx * dx + dy * dy + dz * dz;
        if (best < 0 || d < bestD) {
            best = s;
            bestD = d;
        }
    }
    return best;
}

bool HoldsThePlayer(const AIGroup& g) {
    for (const PilotData* m = g.members; m; m = m->next)
        if (m->aircraft && m->aircraft->slot == 0) return true;
    return false;
}

bool Reports(const Aircraft& a) {
    if (a.type == 19 || a.type == 20) return false;
    return !(GetPlaneCapabilities(a.type) & kCapGroundVehicle);
}

}  // namespace

int ApplySquadOrder(const SquadOrder& order, uint32_t now, const SquadOrderHooks& hooks) {
    Aircraft* own = g_aircraft[0];
    if (!InUse(own)) return -1;
    PilotData* pilot = own->pilot ? own->pilot : g_pilotData[0];
    AIGroup* ownGroup = pilot ? pilot->group : nullptr;
    if (!ownGroup) return -1;

    SquadGroupFacts facts;
    facts.ownGroupKind = GroupKind(ownGroup->groupIndex);
    facts.ownGroupSize = ownGroup->size;
    AIGroup* named = nullptr;
    if (order.addressee >= 100) {
        named = RootGroupOfIndex(order.addressee - 100);
        facts.namedGroupKind = GroupKind(order.addressee - 100);
        if (named && named->members) facts.namedLeaderFlags = named->members->pilotFlags;
    }
    const ResolvedSquadOrder r = ResolveSquadOrder(order, facts);
    if (r.order < 0) return -1;

    AIGroup* g = ownGroup;
    if (r.toChildGroup) g = ChildOf(*ownGroup);
    else if (r.addressee >= 100) g = named;
    if (!g) return -1;

    switch (r.order) {
    case kAttack:
        if (g->orderState != kEngagingState) g->savedOrderState = g->orderState;
        g->orderState = kEngagingState;
        g->orderTick = now;
        g->orderTargetKind = static_cast<int16_t>(r.targetKind);
        RequestSplit(*g, kGroupSplitRequest, r.addressee, kAttackDriver, 1);
        break;
    case kForm:
        g->orderState = g->savedOrderState;
        for (AIGroup* c : Family(*g)) {
            // The fight is off: the members leave their bandits and take their stations.
            c->signals = static_cast<uint16_t>(c->signals & ~kGroupEngage);
            for (PilotData* m = c->members; m; m = m->next)
                if (m->signals & kPilotComputer) {
                    m->signals |= kPilotStopScanning;
                    SetTarget(*m, -1, 0);
                }
            if (c == g) continue;
            c->signals = static_cast<uint16_t>(c->signals | kGroupRejoinRequest);
            c->lastOrder = kForm;
            c->orderState = c->savedOrderState;
        }
        break;
    case kAbort:
        for (AIGroup* c : Family(*g))
            for (PilotData* m = c->members; m; m = m->next) m->pilotFlags |= 0x8000;
        break;
    case kLand:
        RequestSplit(*g, kGroupLand, r.addressee, kLandDriver, 2);
        break;
    case kEscort: {
        const int who = FindEscorted(order.argument);
        if (who < 0) {
            if (hooks.say) hooks.say("Escort Who?");
            return -1;
        }
        // The escorting part is assigned at the split of the group's next driver run, its
        // rendezvous the escorted group (AssignEscorts).
        g->orderEscort = who;
        g->splitArg = who;
        RequestSplit(*g, kGroupSplitRequest, r.addressee, kEscortDriver, 4);
        break;
    }
    case kHelp: {
        const int16_t state = g->state;
        g->state = kEngagingState;
        OrderGroupToEngage(*own, g->id);
        g->state = state;
        break;
    }
    case kStatus:
    case kPosition: {
        const auto& report = r.order == kStatus ? hooks.statusReport : hooks.positionReport;
        for (AIGroup* c : Family(*g))
            for (PilotData* m = c->members; m; m = m->next) {
                Aircraft* a = m->aircraft;
                if (!InUse(a) || a->slot == 0 || !Reports(*a)) continue;
                if (report) report(*c, *m, *a);
            }
        break;
    }
    default:
        return -1;
    }
    g->lastOrder = static_cast<int16_t>(r.order);
    return r.order;
}

void CarryOutSquadOrders(uint32_t /*now*/) {
    for (AIGroup* g = g_aiGroups; g; g = g->next) {
        if (g->orderState != kEngagingState || HoldsThePlayer(*g)) continue;
        const int kind = g->orderTargetKind;
        bool anyLeft = false;
        for (PilotData* m = g->members; m; m = m->next) {
            Aircraft* a = m->aircraft;
            if (!InUse(a) || !(m->signals & kPilotComputer) || (m->signals & kPilotWithdrawing)) continue;
            const Aircraft* held = m->targetSlot >= 0 && m->targetSlot < kAircraftSlots
                                       ? g_aircraft[static_cast<size_t>(m->targetSlot)]
                                       : nullptr;
            if (OrderedBandit(held, a->country, kind)) {
                anyLeft = true;
                continue;
            }
            const int bandit = NearestOrderedBandit(*a, kind);
            if (bandit < 0) continue;
            anyLeft = true;
            m->signals &= ~kPilotStopScanning;  // a member back from a FORM may fight again
            SetTarget(*m, bandit, 1);
        }
        if (anyLeft) {
            g->signals = static_cast<uint16_t>(g->signals | kGroupEngage);
        } else {
            g->orderState = g->savedOrderState;
        }
    }
}

void NoteBombsReleased() {
    const Aircraft* own = g_aircraft[0];
    if (!own) return;
    PilotData* p = own->pilot ? own->pilot : g_pilotData[0];
    if (p && p->group) p->group->signals = static_cast<uint16_t>(p->group->signals | kGroupReleaseBombs);
}
