// The players the host reported in the room: one CPlayerItem per player id in
// g_KnownPlayers (which owns them), their names kept in the player directory.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/player_directory.h"

class CDlgDib;

class CPlayerItem {
public:
    // Known only by presence.
    explicit CPlayerItem(int16_t playerId);
    // A complete record: also stored in the player directory.
    explicit CPlayerItem(const PlayerDirEntry& entry);

    // Overwrites the directory record of the player.
    void SetEntry(const PlayerDirEntry& entry);
    // Presence status: bit 0, bit 1 and bits 2-3 of the host's status byte.
    void SetStatusFlags(int32_t bomber, int32_t bit1, int32_t crew);

    int16_t GetId() const { return m_playerId; }
    std::string GetHandle() const;
    std::string GetCPID() const;
    std::string GetLabel() const;
    char GetCountry() const;
    // The status picture of a column, or null: column 0 the crew picture (the bomber's for a
    // bomber) of a crew member; column 1 the briefing status (hand raised, recognized,
    // briefing officer; without one, column 0's picture while a scenario runs).
    const CDlgDib* GetIcon(int column) const;

    int16_t m_playerId = 0;
    int32_t m_bomberIcon = 1;
    int32_t m_statusBit1 = 0;
    int32_t m_crewState = 0;
    int32_t m_selected = 0;
    int16_t m_briefingStatus = 0;
};

extern std::map<int16_t, std::unique_ptr<CPlayerItem>> g_KnownPlayers;

// Deletes every known player and frees the player directory.
void ClearKnownPlayers();

// The rows of the room's player list as the host handlers see them. The online view
// installs its list here while it shows one; without a list (hidden, or no view) the
// handlers keep the known players and the directory alone.
class IPlayerRows {
public:
    virtual ~IPlayerRows() = default;
    virtual bool IsShown() const = 0;
    virtual CPlayerItem* LookupItem(int16_t id) const = 0;
    virtual void AddItem(CPlayerItem* item) = 0;
    virtual void RemovePlayer(int16_t id) = 0;
    virtual void RedrawPlayer(int16_t id) = 0;
    virtual void Sort() = 0;
    // Every row goes, the user's own too (before the players they show are deleted).
    virtual void RemoveAllRows() = 0;
    virtual int32_t RowCount() const = 0;
    // The player ids of the selected rows, first row first.
    virtual std::vector<int16_t> SelectedIds() const = 0;
    // Whether the group list has its first row ("All") selected, so that chat goes to the
    // whole room. With no group row selected (a click on a player clears it), chat goes to
    // the selected players.
    virtual bool AllGroupSelected() const = 0;
};
extern IPlayerRows* g_pPlayerRows;

// The room music follows the crowd in the officers clubs, headquarters and ready rooms.
void UpdateRoomCrowdMusic();
// The adaptive-music state for a player list of n rows.
int CrowdMusicState(int32_t rows);
