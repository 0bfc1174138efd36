// The program's one table of the players it knows, keyed by the 16-bit player id the host
// (or the head-to-head peer) assigns: every name shown for a player id comes from here. The
// in-flight stream's player records ('T') re-create it, add, update and remove entries; an
// offline flight's looped-back line announces its computer aircraft and parachuting crews
// the same way.
//
// C-style: PDIR_ functions over one global table, each returning 1 on success and 0 on
// failure and leaving a code for PDIR_GetLastError. Not for use from more than one thread.
#pragma once

#include <cstddef>
#include <cstdint>

// One entry (64 bytes); callers copy it whole.
struct PlayerDirEntry {
    int16_t playerId = 0;  // while the entry is free: the index of the next free entry
    int16_t unused = 0;
    int32_t value1 = 0;    // the first number of the player record, passed on unchanged
    char country = 0;      // as the record carries it
    char cpid[6] = {};     // at most 5 characters
    char handle[29] = {};  // at most 28 characters
    int32_t value2 = 0;    // the second number of the player record, passed on unchanged
    char label[16] = {};   // the record's third text (at most 5 characters from the wire)
};
static_assert(sizeof(PlayerDirEntry) == 64, "a directory entry is 64 bytes");

// Last-error codes.
enum : int16_t {
    kPdirOk = 0,
    kPdirNotReady = 1,  // not initialised, out of memory, or an entry missing from the index
    kPdirFull = 2,
    kPdirNotFound = 3,  // also: the directory is empty
    kPdirReplaced = 4,  // success; an entry with the same id was overwritten
    kPdirEnd = 5,       // end of an iteration
    kPdirNoIteration = 6,
};

// Room for n entries (n taken as a signed 16-bit value; 0 or less frees the table).
int PDIR_Init(int n);
int PDIR_Free();
int PDIR_ResetEntries();
int PDIR_Clear();
int16_t PDIR_GetCapacity();
int16_t PDIR_GetCount();
// Returns the last code and clears it.
int16_t PDIR_GetLastError();
// Adds the entry, or overwrites the one with its id (code kPdirReplaced).
int PDIR_Add(const PlayerDirEntry& entry);
// Overwrites the entry of an id already present.
int PDIR_Update(const PlayerDirEntry& entry);
int PDIR_Remove(int16_t playerId);
// A buffer for PDIR_GetCPID: a CPID, or any 16-bit id in decimal ("-32768"), and its NUL.
inline constexpr size_t kPdirCpidTextSize = 7;
// The id's CPID into text (kPdirCpidTextSize characters); an unknown id writes the whole id
// in decimal, asks the host for the player during an online flight, and returns 0.
int PDIR_GetCPID(int16_t playerId, char* text);
// *result points at a copy of the entry, or for an unknown id at a placeholder ("Unknown
// User", the id in decimal as its CPID and label); the copy lasts until the next call.
int PDIR_GetEntry(int16_t playerId, const PlayerDirEntry** result);
// Iteration in ascending id order; each call fills only playerId and cpid of the record.
int PDIR_GetFirst(PlayerDirEntry* record);
int PDIR_GetNext(PlayerDirEntry* record);
