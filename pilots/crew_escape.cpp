#include "pilots/crew_escape.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/fixed_math.h"
#include "core/game_clock.h"
#include "core/game_random.h"
#include "missions/crew_roster.h"
#include "pilots/ai_group.h"
#include "pilots/driver_interpreter.h"
#include "pilots/driver_program.h"
#include "pilots/radio.h"
#include "pilots/scenario_scores.h"
#include "sim/model/flight_hooks.h"
#include "sim/model/flight_model.h"
#include "aircraft/aircraft_types.h"
#include "sim/model/player_slots.h"

namespace {

PilotPlayerRecordSink g_recordSink;

// The program of a crewman hanging under his parachute (data/drivers/rdrivers.txt).
constexpr int kCrewmanDriver = 70;

// Chance in 100 that a crewman stays aboard, and that a jumper's parachute fails.
int StayChance(int skill) {
    static const int kChance[4] = {25, 15, 10, 5};
    return kChance[skill < 0 ? 0 : (skill > 3 ? 3 : skill)];
}

void CopyText(char* field, size_t size, const std::string& text) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void Announce(int slot, int country, int stationCode) {
    if (!g_recordSink) return;
    PilotPlayerRecord r;
    r.playerId = static_cast<int16_t>(slot + 1);
    r.value1 = slot + 1;
    r.country = static_cast<uint8_t>(country);
    std::string cpid = GetCrewStationName(stationCode - 1);
    if (cpid.empty()) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%05d", slot);
        cpid = buf;
    }
    if (cpid.size() > 5) cpid.resize(5);
    while (cpid.size() < 5) cpid += ' ';
    CopyText(r.cpid, sizeof r.cpid, cpid);
    char handle[64];
    std::snprintf(handle, sizeof handle, "chute %d %s", slot + 1, cpid.c_str());
    CopyText(r.handle, sizeof r.handle, handle);
    r.value2 = 1;
    CopyText(r.third, sizeof r.third, "chu");
    g_recordSink(r);
}

// One crewman out of the aircraft at station k: false when no slot is left.
bool Jump(Aircraft& a, PilotData& p, int k, int stationCode, int chance, uint32_t now) {
    int slot = FindFreeAircraftSlot();
    if (slot == 0) slot = FindFreeAircraftSlot();  // slot 0 is the player's own aircraft
    if (slot < 0) return false;
    PilotData* cp = g_pilotData[static_cast<size_t>(slot)];
    if (!cp) cp = g_pilotData[static_cast<size_t>(slot)] = new (std::nothrow) PilotData();
    if (!cp) return false;
    *cp = PilotData{};
    cp->planeType = a.type;
    cp->homeField = p.homeField;
    cp->destField = p.destField;
    cp->country = p.country;
    cp->skill = p.skill;
    cp->missionValue = p.missionValue;
    cp->awareness = p.awareness;
    cp->caution = p.caution;
    cp->waypoint = 1;
    cp->profile = ProfileValues(DefaultProfileOfType(a.type));

    g_curPlaneType = a.type;
    g_curCountry = a.country;
    g_curStation = 0;
    CreatePlaneSlot(p.homeField, slot, 0);
    Aircraft* c = g_aircraft[static_cast<size_t>(slot)];
    if (!c || !(c->flags & kAircraftInUse)) return false;
    // The crewman leaves from his station: its gun position (inches; x forward, y right,
    // z up) over 24 is world units, turned with the aircraft's heading. A station without a
    // position puts him beside the fuselage, a few units apart by station.
    int32_t fwd = 0, right = (k % 2 ? 1 : -1) * (4 + 4 * (k / 2)), up = 0;
    const PlaneTypeEntry& entry = GetPlaneTypeEntry(a.type);
    if (static_cast<size_t>(k) < entry.gunStations.size()) {
        const auto& m = entry.gunStations[static_cast<size_t>(k)].muzzleSoft;
        if (m[0] != 0 || m[1] != 0 || m[2] != 0) {
            fwd = m[0] / 24;
            right = m[1] / 24;
            up = m[2] / 24;
        }
    }
    int16_t s, co;
    SinCosTenths(a.heading, &s, &co);  // heading 0 flies +x, 900 flies +y: right is (s, -c)
    c->posX = a.posX + (fwd * co + right * s) / 16384;
    c->posY = a.posY + (fwd * s - right * co) / 16384;
    c->altitudeCoarse = a.altitudeCoarse + up;
    c->altitude = a.altitudeCoarse * 312 / 4;
    c->fineX = c->posX * 16;
    c->fineY = c->posY * 16;
    c->airspeed = a.airspeed;
    c->heading = a.heading;
    c->pitch = c->bank = 0;
    c->groundContact = 0;
    BuildOrientation(*c);
    for (int i = 0; i < 9; ++i) c->pathOrient[i] = c->viewOrient[i] = c->orient[i];
    c->stepTick = c->motionTick = static_cast<int32_t>(now);
    c->flags = static_cast<int16_t>(c->flags | kAircraftStartsInFlight);

    cp->startX = c->posX;
    cp->startY = c->posY;
    StartDriver(*cp, kCrewmanDriver, now);
    cp->delay = 60;
    cp->nextRun = now + 60;
    cp->refHeading = c->heading;
    cp->targetSlot = -1;
    cp->partner = -2;
    cp->aircraft = c;
    c->pilot = cp;
    c->autopilotMode = 0;
    c->aiManeuver = 0;
    c->hitPoints = c->hitPointsSeen = 84;
    c->fuel = 0;

    Announce(slot, p.country, stationCode);
    SelectAircraft(c);
    BailOutPilot(*c);
    if (static_cast<int>(GameRandom(100)) < chance) c->ripcordTick = 0;  // the chute fails
    else if (c->altitudeCoarse < 2500) c->ripcordTick = static_cast<int32_t>(now + 120 + GameRandom(120));
    else c->ripcordTick = static_cast<int32_t>(now + 120 + GameRandom(static_cast<uint32_t>(c->altitudeCoarse / 500 * 90)));
    SelectAircraft(&a);
    return true;
}

}  // namespace

void SetPilotPlayerRecordSink(PilotPlayerRecordSink sink) { g_recordSink = std::move(sink); }

void SendPilotPlayerRecord(const PilotPlayerRecord& record) {
    if (g_recordSink) g_recordSink(record);
}

namespace {
PlayerDirectoryResetSink g_resetSink;
}  // namespace

void SetPlayerDirectoryResetSink(PlayerDirectoryResetSink sink) { g_resetSink = std::move(sink); }

void SendPlayerDirectoryReset(int players) {
    if (g_resetSink) g_resetSink(players);
}

int CrewBailOut(Aircraft& a, PilotData& p) {
    Aircraft* before = g_pCurAircraft;
    const int chance = StayChance(p.skill);
    const uint32_t now = g_gameTick;
    const std::vector<uint8_t>& stations = GetPlaneTypeEntry(a.type).crewStations;
    SelectAircraft(&a);
    int jumped = 0;
    for (size_t k = 1; k < stations.size(); ++k) {
        if (static_cast<int>(GameRandom(100)) < chance) continue;  // he stays
        if (!Jump(a, p, static_cast<int>(k), stations[k], chance, now)) break;
        ++jumped;
    }
    SelectAircraft(before);
    return jumped;
}

void BailOutAction(Aircraft& a, PilotData& p, AIGroup* group) {
    p.spoken |= 0x80;
    SendDroneRadio(&p, SpeechText(kSpeechBailingOut, {"Bailing out!"}));
    Hooks().EndAircraftFlight(a, -1);
    CrewBailOut(a, p);
    SelectAircraft(&a);
    BailOutPilot(a);
    ReleasePlayerTag(a.slot, 1);  // its tag line goes: the aircraft is no longer a player's
    if (group) RemoveGroupMember(group, &p);
}

namespace {

// Figures a transport puts out for its load (each stands for a stick of paratroopers or a
// string of containers), and the slots it leaves free for the flights about it.
constexpr int kParatroopFigures = 4, kSupplyFigures = 2, kSlotsKeptFree = 10;

int FreeAircraftSlots() {
    int n = g_numAircraft >= 0 && g_numAircraft < kAircraftSlots ? kAircraftSlots - g_numAircraft : 0;
    for (int i = 1; i < g_numAircraft && i < kAircraftSlots; ++i)
        if (g_aircraft[static_cast<size_t>(i)] && !(g_aircraft[static_cast<size_t>(i)]->flags & kAircraftInUse)) ++n;
    return n;
}

}  // namespace

bool DropAction(Aircraft& a, PilotData& p, AIGroup* group) {
    if (p.signals & kPilotDropped) return false;
    p.signals |= kPilotDropped;
    const bool supplies = group && group->escortStyle == kAttackResupply;
    SendDroneRadio(&p, supplies ? "Supplies away!" : "Green light, go!");
    Aircraft* before = g_pCurAircraft;
    SelectAircraft(&a);
    const uint32_t now = g_gameTick;
    const int figures = supplies ? kSupplyFigures : kParatroopFigures;
    for (int k = 0; k < figures && FreeAircraftSlots() > kSlotsKeptFree; ++k)
        if (!Jump(a, p, k, 0, 0, now)) break;
    SelectAircraft(before);
    const bool onTarget = ScoreDrop(a.slot, a.posX, a.posY);
    SendDroneRadio(&p, onTarget ? "Right on the drop zone." : "Drop was wide.");
    return onTarget;
}
