/*
 * Defines the storage behind the aircraft table and the globals that describe the current
 * aircraft, with the functions that select, allocate and rank its slots. Selecting a record copies
 * its type, country and station into globals, so a later change to those fields shows there only
 * after another selection. Message lines go out through handlers that start null, which makes the
 * calls do nothing until one is installed.
 */
#include "sim/model/aircraft_table.h"

#include <cstdio>
#include <cstdlib>

#include "sim/model/flight_model.h"

std::array<Aircraft*, kAircraftSlots> g_aircraft{};
Aircraft* g_pCurAircraft = nullptr;
Aircraft* g_pOwnAircraft = nullptr;
int16_t g_numAircraft = 0;
int16_t g_viewedAircraft = 0;
std::array<PilotData*, kAircraftSlots> g_pilotData{};
PilotData* g_pCurPilotData = nullptr;
Aircraft* g_pWorkAircraft = nullptr;
int16_t g_curPlaneType = 0, g_curCountry = 0, g_curStation = 0;
const PlaneData* g_pCurPlaneData = nullptr;
const PlaneShape* g_pCurPlaneShape = nullptr;
const StationView* g_pCurStationView = nullptr;
int32_t g_curIsSlot0 = 0;
int32_t g_localHits = 0;

namespace {
AddMessageLineFn g_messageHandler = nullptr;
ResetMessageAreaFn g_messageResetHandler = nullptr;
}

void SetResetMessageAreaHandler(ResetMessageAreaFn handler) { g_messageResetHandler = handler; }

void ResetMessageArea() {
    if (g_messageResetHandler) g_messageResetHandler();
}

void SetAddMessageLineHandler(AddMessageLineFn handler) { g_messageHandler = handler; }

void AddMessageLine(const char* text, int kind) {
    if (g_messageHandler && text) g_messageHandler(text, kind);
}

void SelectAircraft(Aircraft* a) {
    if (!a) return;
    g_pCurAircraft = a;
    g_curPlaneType = a->type;
    g_curCountry = a->country;
    g_curStation = a->crewStation;
    // For a type outside this range the data, shape and station view pointers keep the previous
    // selection's values, although the type, country, station and pilot globals already belong to
    // the new record.
    if (a->type >= 0 && a->type < kPlaneTypeCount) {
        const PlaneShape* shape = GetPlaneShape(a->type);
        g_pCurPlaneData = GetPlaneData(a->type);
        g_pCurPlaneShape = shape;
        g_pCurStationView = nullptr;
        // The station view of the occupied station; none when the shape lacks that station.
        if (shape && a->crewStation >= 0 &&
            static_cast<size_t>(a->crewStation) < shape->stationViews.size())
            g_pCurStationView = shape->stationViews[a->crewStation];
    }
    g_pCurPilotData = a->pilot;
}

void SelectAircraftSlot(int slot) {
    if (slot < 0 || slot >= kAircraftSlots || !g_aircraft[slot]) {
        AddMessageLine("eeek invalid port", 0);
        return;
    }
    SelectAircraft(g_aircraft[slot]);
}

// A result of 0 can mean either that slot 0 is current or that no match was found.
int GetCurrentPlaneSlot() {
    int n = g_numAircraft < kAircraftSlots ? g_numAircraft : kAircraftSlots;
    for (int i = 0; i < n; ++i)
        if (g_aircraft[i] && g_aircraft[i] == g_pCurAircraft) return i;
    return 0;
}

int FindFreeAircraftSlot() {
    // With a count of 80 this returns 80 and leaves 81, so later calls take the scan below. The
    // scan doesn't mark its result: until the caller sets kAircraftInUse, it returns the same slot
    // again.
    if (g_numAircraft >= 0 && g_numAircraft <= kAircraftSlots - 1) return g_numAircraft++;
    for (int i = 0; i < kAircraftSlots; ++i)
        if (g_aircraft[i] && !(g_aircraft[i]->flags & kAircraftInUse)) return i;
    return -1;
}

// ownSlot is used as an index unchecked, so it must lie in 0..80. A replacement takes the position
// of the entry it ousts: with count 2 and slots 1, 2, 3 at distances 50, 30, 40, the result is 3,
// 2.
std::vector<int> ChooseDisplaySet(int ownSlot, int count) {
    std::vector<int> chosen;
    std::vector<int32_t> dist;
    const Aircraft* own = g_aircraft[static_cast<size_t>(ownSlot)];
    if (!own || count <= 0) return chosen;
    chosen.reserve(static_cast<size_t>(count));
    dist.reserve(static_cast<size_t>(count));
    size_t far = 0;
    bool farValid = false;
    for (int i = 0; i < g_numAircraft; ++i) {
        const Aircraft* a = g_aircraft[static_cast<size_t>(i)];
        if (i == ownSlot || !(a && (a->flags & kAircraftInUse))) continue;
        const int32_t d = ApproxDistance3(std::abs(a->posX - own->posX),
                                          std::abs(a->posY - own->posY),
                                          std::abs(a->altitudeCoarse - own->altitudeCoarse));
        if (static_cast<int>(chosen.size()) < count) {
            chosen.push_back(i);
            dist.push_back(d);
            farValid = false;
            continue;
        }
        // The farthest entry (the first of equally far ones) changes only when replaced.
        if (!farValid) {
            far = 0;
            for (size_t k = 1; k < dist.size(); ++k)
                if (dist[k] > dist[far]) far = k;
            farValid = true;
        }
        if (dist[far] > d) {
            chosen[far] = i;
            dist[far] = d;
            // The new entry is nearer than the old one, so another may now be farthest; rejected
            // candidates leave the cached index valid.
            farValid = false;
        }
    }
    return chosen;
}
