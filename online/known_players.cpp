#include "online/known_players.h"

#include "frontend/room.h"
#include "frontend/sound_manager.h"

std::map<int16_t, std::unique_ptr<CPlayerItem>> g_KnownPlayers;
IPlayerRows* g_pPlayerRows = nullptr;

CPlayerItem::CPlayerItem(int16_t playerId) : m_playerId(playerId) {}

CPlayerItem::CPlayerItem(const PlayerDirEntry& entry) : m_playerId(entry.playerId) { PDIR_Add(entry); }

void CPlayerItem::SetEntry(const PlayerDirEntry& entry) {
    // A record of a player the directory lost (it was removed by (13,3)) comes back whole.
    if (!PDIR_Update(entry)) PDIR_Add(entry);
}

void CPlayerItem::SetStatusFlags(int32_t bomber, int32_t bit1, int32_t crew) {
    m_bomberIcon = bomber;
    m_statusBit1 = bit1;
    m_crewState = crew;
}

namespace {
const PlayerDirEntry* Entry(int16_t id) {
    const PlayerDirEntry* e = nullptr;
    PDIR_GetEntry(id, &e);
    return e;
}
}  // namespace

std::string CPlayerItem::GetHandle() const {
    const PlayerDirEntry* e = Entry(m_playerId);
    return e ? std::string(e->handle) : std::string();
}
std::string CPlayerItem::GetCPID() const {
    const PlayerDirEntry* e = Entry(m_playerId);
    return e ? std::string(e->cpid) : std::string();
}
std::string CPlayerItem::GetLabel() const {
    const PlayerDirEntry* e = Entry(m_playerId);
    return e ? std::string(e->label) : std::string();
}
char CPlayerItem::GetCountry() const {
    const PlayerDirEntry* e = Entry(m_playerId);
    return e ? e->country : 0;
}

void ClearKnownPlayers() {
    g_KnownPlayers.clear();
    PDIR_Init(0);
}

int CrowdMusicState(int32_t rows) {
    if (rows < 2) return 0;
    if (rows < 6) return 7;
    if (rows < 8) return 8;
    if (rows < 10) return 9;
    return 10;
}

void UpdateRoomCrowdMusic() {
    CBaseRoom* room = g_pCurrentRoom;
    if (!room || !g_pPlayerRows) return;
    const int help = room->GetHelpContext();
    if (help != 134 && help != 135 && help != 136) return;
    if (room->GetMusicState() == -1) return;
    GetSound().SetMusicState(CrowdMusicState(g_pPlayerRows->RowCount()));
}
