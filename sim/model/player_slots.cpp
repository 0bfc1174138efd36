/*
 * Hands out a fixed table of records to players by id and keeps the order in which they are drawn.
 * Claiming a slot stamps it with the game tick, and that stamp later decides which slot is taken
 * over when a new player finds none. Records never move: sorting rearranges only the pointer list,
 * so a slot index stays valid. Distance keys must be up to date before the sort, and freed slots
 * carry the largest key so that they sink to the end. The tag lines are kept by player id, apart
 * from the slots.
 */
#include "sim/model/player_slots.h"

#include "core/game_clock.h"
#include "sim/model/flight_globals.h"

std::array<PlayerSlot, kPlayerSlotMax> g_PlayerSlots{};
// Filled during static initialisation, so the list holds no null pointers even before the first
// ResetPlayerSlots.
std::array<PlayerSlot*, kPlayerSlotMax> g_PlayerSlotList = [] {
    std::array<PlayerSlot*, kPlayerSlotMax> list{};
    for (int i = 0; i < kPlayerSlotMax; ++i) list[i] = &g_PlayerSlots[i];
    return list;
}();
int16_t g_PlayerSlotCount = kOfflinePlayerSlots;
std::array<TagLine, kTagLineCount> g_TagLines{};

namespace {
PlayerSlotHooks g_slotHooks;

// Bounds the count for every scan, since it can be set from outside: -1 gives 0 and 100 gives 86.
int SlotsInUse() {
    if (g_PlayerSlotCount < 0) return 0;
    return g_PlayerSlotCount > kPlayerSlotMax ? kPlayerSlotMax : g_PlayerSlotCount;
}
}  // namespace

void SetPlayerSlotHooks(const PlayerSlotHooks& hooks) { g_slotHooks = hooks; }

void ResetPlayerSlots() {
    for (int i = 0; i < kPlayerSlotMax; ++i) {
        PlayerSlot& s = g_PlayerSlots[i];
        s.slotIndex = static_cast<int16_t>(i);  // the tag list names slots by it
        s.active = 0;
        s.playerId = -1;
        s.lastAdvanceTick = 0;
        s.lastUpdate = 0;
        s.prevStateTick = 0;
        s.destroyedTick = 0;
        s.burningUntil = 0;
        s.smoking = 0;
        s.nextPuffTick = 0;
        s.flags = kSlotNoState;
        s.markings = kSlotMarkingsReset;
        s.lastShapeType = -1;
        s.terrainObject = 0;
        s.distanceKey = kSlotDistanceFree;
        g_PlayerSlotList[i] = &s;
    }
    if (g_slotHooks.clearTargetTables) g_slotHooks.clearTargetTables();
}

void FreePlayerSlot(int index) {
    if (index < 0 || index >= kPlayerSlotMax) return;
    PlayerSlot& s = g_PlayerSlots[index];
    s.playerId = -1;
    s.lastUpdate = 0;
    s.active = 0;
    // Adds the bit and keeps the other flags, whereas ResetPlayerSlots overwrites them all.
    s.flags |= kSlotNoState;
    s.destroyedTick = 0;
    s.burningUntil = 0;
    s.distanceKey = kSlotDistanceFree;
}

int FindPlayerSlot(int16_t playerId) {
    int n = SlotsInUse();
    for (int i = 0; i < n; ++i)
        if (g_PlayerSlots[i].playerId == playerId) return i;
    return -1;
}

int ClaimPlayerSlot(int16_t* playerId) {
    const uint32_t now = g_gameTick;
    const int16_t id = *playerId;
    const int n = SlotsInUse();
    if (n <= 0) {  // no slot to give: report slot 0 taken over so callers stay in range
        *playerId = 0;
        return 0;
    }
    // The player's own slot first; the least recently updated one is looked for only when
    // the player has none.
    int found = g_headToHead ? 0 : -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (g_PlayerSlots[i].playerId == id) found = i;
    if (found >= 0) {
        PlayerSlot& s = g_PlayerSlots[found];
        // Must come before lastUpdate is overwritten. With the last claim at tick 1000, smoke
        // survives a claim at 1240 and ends at 1241.
        if (s.lastUpdate + kSlotSmokeSilence < now) s.smoking = 0;
        s.lastUpdate = now;
        s.playerId = id;
        *playerId = static_cast<int16_t>(found);
        return 1;
    }
    int oldest = -1;
    for (int i = 0; i < n; ++i) {
        const PlayerSlot& s = g_PlayerSlots[i];
        // Slots claimed in this very tick are passed over. Freed slots have stamp 0 and so go
        // first: with stamps 500, 0 and 300 at tick 600, slot 1 is taken. On a tie the lowest
        // index wins.
        if (s.lastUpdate < now && (oldest < 0 || s.lastUpdate < g_PlayerSlots[oldest].lastUpdate))
            oldest = i;
    }
    const int taken = oldest >= 0 ? oldest : n - 1;
    PlayerSlot& s = g_PlayerSlots[taken];
    s.playerId = id;
    s.lastUpdate = now;
    s.destroyedTick = 0;
    s.burningUntil = 0;
    s.smoking = 0;
    s.nextPuffTick = 0;
    s.markings = kSlotMarkingsReset;
    *playerId = static_cast<int16_t>(taken);
    return 0;
}

void SortPlaneList() {
    const int n = SlotsInUse();
    for (int i = 1; i < n; ++i) {
        PlayerSlot* p = g_PlayerSlotList[i];
        int j = i - 1;
        // An insertion sort, cheap when the order has changed little since the last call. The
        // strict comparison keeps equal keys in their order.
        while (j >= 0 && g_PlayerSlotList[j]->distanceKey > p->distanceKey) {
            g_PlayerSlotList[j + 1] = g_PlayerSlotList[j];
            --j;
        }
        g_PlayerSlotList[j + 1] = p;
    }
}

void ReleasePlayerTag(int16_t playerId, int erase) {
    for (int i = 0; i < kTagLineCount; ++i) {
        // An id of -1 would match the first empty line, so pass only real player ids.
        if (g_TagLines[i].current != playerId) continue;
        g_TagLines[i].current = -1;
        g_TagLines[i].previous = -1;
        if (erase && g_slotHooks.eraseTagSlot) g_slotHooks.eraseTagSlot(i);
        return;
    }
}

void BeginTagFrame() {
    for (TagLine& t : g_TagLines) {
        t.previous = t.current;
        t.current = -1;
    }
}
