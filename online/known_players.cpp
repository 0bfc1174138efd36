/*
 * Keeps the players reported in the room and what is drawn for them. An item stores an id and
 * status numbers, while handle, CPID, label and country are looked up in the player directory at
 * each call. The status pictures are one shared set, loaded when an item is constructed and
 * dropped by ClearKnownPlayers. The crowd music takes its row count from whichever list is
 * installed in g_pPlayerRows.
 */
#include "online/known_players.h"

#include "frontend/dlg_dib.h"
#include "frontend/online_link.h"
#include "frontend/room.h"
#include "frontend/sound_manager.h"

std::map<int16_t, std::unique_ptr<CPlayerItem>> g_KnownPlayers;
IPlayerRows* g_pPlayerRows = nullptr;

namespace {

// The order must match kFiles in LoadIcons, because a value indexes the file name, the picture and
// its read flag alike; kIcons is the count and stays last.
enum Icon { kBomber, kCrew, kHandRaised, kRecognized, kBriefingOfficer, kIcons };

// The five status pictures every item shares, read by the first item made while none is
// read, and released with the known players (their last users). A picture that could not be
// read stays empty and is not drawn.
struct StatusIcons {
    CDlgDib pictures[kIcons];
    bool read[kIcons] = {};
};

std::unique_ptr<StatusIcons> g_icons;

// A picture that fails to load is not tried again until ClearKnownPlayers drops the set, since the
// set's existence alone ends the call.
void LoadIcons() {
    if (g_icons) return;
    g_icons = std::make_unique<StatusIcons>();
    static const char* const kFiles[kIcons] = {"bombrico.dib", "crew_ico.dib", "handrico.dib", "recogico.dib",
                                               "briefico.dib"};
    for (int i = 0; i < kIcons; ++i)
        g_icons->read[i] = g_icons->pictures[i].Load(kFiles[i]) != 0 && g_icons->pictures[i].GetWidth() > 0;
}

const CDlgDib* IconPicture(Icon which) { return g_icons && g_icons->read[which] ? &g_icons->pictures[which] : nullptr; }

}  // namespace

CPlayerItem::CPlayerItem(int16_t playerId) : m_playerId(playerId) { LoadIcons(); }

CPlayerItem::CPlayerItem(const PlayerDirEntry& entry) : m_playerId(entry.playerId) {
    LoadIcons();
    PDIR_Add(entry);
}

const CDlgDib* CPlayerItem::GetIcon(int column) const {
    if (column == 0) {
        if (m_crewState != 1) return nullptr;
        return IconPicture(m_bomberIcon ? kBomber : kCrew);
    }
    if (column != 1) return nullptr;
    switch (m_briefingStatus) {
        case 0: return g_scenarioState != 0 ? GetIcon(0) : nullptr;
        case 1: return IconPicture(kHandRaised);
        case 2: return IconPicture(kRecognized);
        case 3: return IconPicture(kBriefingOfficer);
        default: return nullptr;
    }
}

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
// The pointer starts as null, so a lookup that sets nothing makes the getters below answer an
// empty string or country 0.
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

// Pointers to items or from GetIcon dangle after this, so list rows that hold them must be removed
// first.
void ClearKnownPlayers() {
    g_KnownPlayers.clear();
    g_icons.reset();
    PDIR_Init(0);
}

// Lower bounds are inclusive: 5 rows give 7, 6 give 8, 8 give 9, and 10 or more give 10.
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
    // A room whose music state is -1 is left as it is, whatever the crowd.
    if (room->GetMusicState() == -1) return;
    GetSound().SetMusicState(CrowdMusicState(g_pPlayerRows->RowCount()));
}
