/*
 * Routes the stream's calls to the installed effects object, or to a built-in default when none is
 * set. The default player methods turn records into player directory entries, and airfield records
 * go to the airfield list.
 */
#include "net/flight_effects.h"

#include <algorithm>
#include <cstring>

#include "net/airfield_list.h"
#include "net/player_directory.h"

namespace {
FlightEffects g_noEffects;
FlightEffects* g_effects = &g_noEffects;
}  // namespace

void SetFlightEffects(FlightEffects* effects) { g_effects = effects ? effects : &g_noEffects; }

FlightEffects& Effects() { return *g_effects; }

namespace {

template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
    // strnlen stops at the source's size, so a field without a terminator is not read past its
    // end; longer text is cut to N - 1.
    const size_t n = std::min(N - 1, strnlen(from, M));
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// Shared by all calls of PlayerShortName: the next call overwrites the text returned before.
char g_shortName[6];

}  // namespace

void FlightEffects::ResetPlayerDirectory(int players) { PDIR_Init(players); }

bool FlightEffects::UpdateAirfield(int number, int country, const char* name) {
    return UpdateFlightAirfield(number, country, name ? name : "");
}

void FlightEffects::AddPlayer(const PktPlayerRecord& r, bool update) {
    PlayerDirEntry e;
    e.playerId = r.playerId;
    e.value1 = r.value1;
    e.country = static_cast<char>(r.kind);
    CopyText(e.cpid, r.cpid);
    CopyText(e.handle, r.handle);
    e.value2 = r.value2;
    CopyText(e.label, r.third);
    if (update) PDIR_Update(e);
    else PDIR_Add(e);
}

void FlightEffects::RemovePlayer(int playerId) { PDIR_Remove(static_cast<int16_t>(playerId)); }

const char* FlightEffects::PlayerShortName(int playerId) {
    const PlayerDirEntry* e = nullptr;
    if (!PDIR_GetEntry(static_cast<int16_t>(playerId), &e) && e) {
        g_shortName[0] = '\0';
        return g_shortName;
    }
    CopyText(g_shortName, e->cpid);
    return g_shortName;
}
