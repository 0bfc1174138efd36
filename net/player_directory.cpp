/*
 * Keeps player entries in a table of fixed capacity made of two arrays: an entry stays in the slot
 * it was given, while an index lists the used slots in ascending player id, so lookups are binary
 * searches and only index numbers move. Free slots are chained through their own id fields.
 * PDIR_Init must succeed before anything can be stored. Adding a new id or removing one cancels a
 * running iteration. PDIR_GetCPID and PDIR_GetEntry supply a substitute text for an unknown id and
 * may ask the host for that player.
 */
#include "net/player_directory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/game_clock.h"
#include "net/pkt_codec.h"
#include "net/pkt_stream.h"
#include "sim/model/flight_globals.h"

namespace {

// The first count elements of index are entry numbers sorted by playerId. freeHead is the first
// free entry, and a link equal to capacity ends the chain: after a reset with room for 3, the
// links are 1, 2, 3 and freeHead is 0. iteration is the next index position to hand out, or -1
// when no iteration is running.
struct PlayerDirectoryState {
    int16_t capacity = 0;
    int16_t count = 0;
    int16_t freeHead = 0;
    int16_t iteration = -1;
    int16_t lastError = 0;
    int16_t* index = nullptr;
    PlayerDirEntry* entries = nullptr;
};
PlayerDirectoryState g_dir;
PlayerDirEntry g_placeholder;

int Fail(int16_t code) {
    g_dir.lastError = code;
    return 0;
}

void ClearEntry(PlayerDirEntry& e, int16_t link) {
    e.playerId = link;
    e.value1 = 0;
    e.country = 0;
    e.cpid[0] = e.handle[0] = e.label[0] = 0;
    e.value2 = 0;
}

// The entry number of the id, -1 when absent (error 1 or 3).
int Find(int16_t id) {
    if (g_dir.capacity == 0) return Fail(kPdirNotReady), -1;
    if (g_dir.count == 0) return Fail(kPdirNotFound), -1;
    int lo = 0, hi = g_dir.count - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) >> 1;
        const int16_t key = g_dir.entries[g_dir.index[mid]].playerId;
        if (key == id) {
            g_dir.lastError = kPdirOk;
            return g_dir.index[mid];
        }
        if (key > id) hi = mid - 1;
        else lo = mid + 1;
    }
    return Fail(kPdirNotFound), -1;
}

int AllocEntry() {
    if (g_dir.capacity == 0) return Fail(kPdirNotReady), -1;
    if (g_dir.freeHead == g_dir.capacity) return Fail(kPdirFull), -1;
    const int e = g_dir.freeHead;
    // The link has to be taken out now, because the caller overwrites playerId with the real id.
    g_dir.freeHead = g_dir.entries[e].playerId;
    g_dir.iteration = -1;
    g_dir.lastError = kPdirOk;
    return e;
}

// Shifts larger ids up one place from the end until the new one fits: with ids 5 and 9 present, 7
// moves 9 to position 2 and takes position 1. The entry must already hold its id.
int InsertIndex(int e) {
    if (g_dir.capacity == 0) return Fail(kPdirNotReady);
    if (g_dir.count == g_dir.capacity) return Fail(kPdirFull);
    const int16_t key = g_dir.entries[e].playerId;
    int i = g_dir.count++;
    g_dir.iteration = -1;
    while (i > 0 && key < g_dir.entries[g_dir.index[i - 1]].playerId) {
        g_dir.index[i] = g_dir.index[i - 1];
        --i;
    }
    g_dir.index[i] = static_cast<int16_t>(e);
    g_dir.lastError = kPdirOk;
    return 1;
}

int FreeEntry(int e) {
    if (g_dir.capacity == 0 || g_dir.count == 0) return Fail(kPdirNotReady);
    // Clearing replaces the id with the old free head, so the index is searched below by entry
    // number and not by id.
    ClearEntry(g_dir.entries[e], g_dir.freeHead);
    g_dir.freeHead = static_cast<int16_t>(e);
    for (int i = 0; i < g_dir.count; ++i) {
        if (g_dir.index[i] != e) continue;
        for (int j = i + 1; j < g_dir.count; ++j) g_dir.index[j - 1] = g_dir.index[j];
        --g_dir.count;
        g_dir.iteration = -1;
        g_dir.lastError = kPdirOk;
        return 1;
    }
    return Fail(kPdirNotReady);
}

// Asks the host for a player this side does not know, during a flight that exchanges the
// in-flight stream with other players. A head-to-head flight has no host: the request would
// go to the other player, whose reader takes its kind for a slot state one character longer
// and loses the rest of the line.
void RequestUnknown(int16_t id) {
    if ((g_PktStreamActive || g_filmPlayback) && !g_offlineSim && !g_headToHead) PktRequestPlayer(id);
}

// The id in decimal, cut to the 5 characters of a CPID.
void IdText(int16_t id, char* cpid) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", id);
    const size_t n = std::min<size_t>(std::strlen(digits), 5);
    std::memcpy(cpid, digits, n);
    cpid[n] = '\0';
}

// Reaching the end in PDIR_GetNext closes the iteration, so a further call reports
// kPdirNoIteration instead of kPdirEnd. On an empty table PDIR_GetFirst reports the end but leaves
// the iteration open.
int Iterate(PlayerDirEntry* record, bool first) {
    if (g_dir.iteration == g_dir.count) {
        if (!first) g_dir.iteration = -1;
        return Fail(kPdirEnd);
    }
    const PlayerDirEntry& e = g_dir.entries[g_dir.index[g_dir.iteration++]];
    if (record) {
        record->playerId = e.playerId;
        std::memcpy(record->cpid, e.cpid, sizeof record->cpid);
    }
    g_dir.lastError = kPdirOk;
    return 1;
}

}  // namespace

int PDIR_Init(int n) {
    PDIR_Free();
    // The narrowing comes before the test, so 40000 becomes negative and 65536 becomes 0; both
    // leave the table freed and still return 1.
    const int16_t size = static_cast<int16_t>(n);
    if (size <= 0) {
        g_dir.lastError = kPdirOk;
        return 1;
    }
    g_dir.index = new (std::nothrow) int16_t[static_cast<size_t>(size)];
    g_dir.entries = new (std::nothrow) PlayerDirEntry[static_cast<size_t>(size)];
    if (!g_dir.index || !g_dir.entries) {
        // Releases whichever of the two arrays was obtained; deleting a null pointer does nothing.
        PDIR_Free();
        return Fail(kPdirNotReady);
    }
    g_dir.capacity = size;
    PDIR_ResetEntries();
    g_dir.lastError = kPdirOk;
    return 1;
}

int PDIR_Free() {
    delete[] g_dir.index;
    delete[] g_dir.entries;
    g_dir.index = nullptr;
    g_dir.entries = nullptr;
    g_dir.capacity = g_dir.count = g_dir.freeHead = 0;
    g_dir.iteration = -1;
    return 1;
}

int PDIR_ResetEntries() {
    for (int i = 0; i < g_dir.capacity; ++i) {
        g_dir.index[i] = 0;
        ClearEntry(g_dir.entries[i], static_cast<int16_t>(i + 1));
    }
    g_dir.count = 0;
    g_dir.freeHead = 0;
    g_dir.iteration = -1;
    return 1;
}

int PDIR_Clear() {
    PDIR_ResetEntries();
    g_dir.lastError = kPdirOk;
    return 1;
}

int16_t PDIR_GetCapacity() { return g_dir.capacity; }
int16_t PDIR_GetCount() { return g_dir.count; }

int16_t PDIR_GetLastError() {
    const int16_t e = g_dir.lastError;
    g_dir.lastError = kPdirOk;
    return e;
}

// The search comes first because the index must hold an id only once. Overwriting in place keeps
// the sort order, so it leaves a running iteration alone.
int PDIR_Add(const PlayerDirEntry& entry) {
    const int found = Find(entry.playerId);
    if (found >= 0) {
        g_dir.entries[found] = entry;
        g_dir.lastError = kPdirReplaced;
        return 1;
    }
    const int e = AllocEntry();
    if (e < 0) return 0;
    g_dir.entries[e] = entry;
    return InsertIndex(e);
}

int PDIR_Update(const PlayerDirEntry& entry) {
    const int found = Find(entry.playerId);
    if (found < 0) return 0;
    g_dir.entries[found] = entry;
    g_dir.lastError = kPdirOk;
    return 1;
}

int PDIR_Remove(int16_t playerId) {
    const int found = Find(playerId);
    return found < 0 ? 0 : FreeEntry(found);
}

int PDIR_GetCPID(int16_t playerId, char* text) {
    const int found = Find(playerId);
    if (found >= 0) {
        if (text) std::memcpy(text, g_dir.entries[found].cpid, sizeof g_dir.entries[found].cpid);
        return 1;
    }
    // The whole id is written here, so "-32768" needs all 7 characters of the buffer, whereas
    // PDIR_GetEntry cuts it to "-3276".
    if (text) std::snprintf(text, kPdirCpidTextSize, "%d", playerId);
    // The search's code is kept across the request, so the caller learns why the lookup failed
    // whatever the request does to it.
    const int16_t error = g_dir.lastError;
    RequestUnknown(playerId);
    g_dir.lastError = error;
    return 0;
}

int PDIR_GetEntry(int16_t playerId, const PlayerDirEntry** result) {
    const int found = Find(playerId);
    if (result) *result = &g_placeholder;
    if (found >= 0) {
        // Even a known player is handed out as a copy, so the caller's pointer stays valid when
        // the table is freed or its entry is reused.
        g_placeholder = g_dir.entries[found];
        return 1;
    }
    const int16_t error = g_dir.lastError;
    g_placeholder = PlayerDirEntry{};
    g_placeholder.playerId = playerId;
    IdText(playerId, g_placeholder.cpid);
    std::snprintf(g_placeholder.handle, sizeof g_placeholder.handle, "%s", "Unknown User");
    std::memcpy(g_placeholder.label, g_placeholder.cpid, sizeof g_placeholder.cpid);
    RequestUnknown(playerId);
    g_dir.lastError = error;
    return 0;
}

int PDIR_GetFirst(PlayerDirEntry* record) {
    if (g_dir.capacity == 0) return Fail(kPdirNotReady);
    g_dir.iteration = 0;
    return Iterate(record, true);
}

int PDIR_GetNext(PlayerDirEntry* record) {
    if (g_dir.capacity == 0) return Fail(kPdirNotReady);
    if (g_dir.iteration == -1) return Fail(kPdirNoIteration);
    return Iterate(record, false);
}
