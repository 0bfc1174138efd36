/*
 * Holds the data behind the theater and arena selection and turns it into tab-separated list rows.
 * The theater list (2,33) replaces the old one, while arena records (2,24) add up over several
 * messages until one with a count of 0 empties them. ShowArenas picks a theater and builds its
 * rows; later records add rows while that page is shown. GoToArena sends the choice and remembers
 * it by name in the profile.
 */
#include "online/arena_select.h"

#include <algorithm>
#include <cstdio>

#include "core/system.h"
#include "online/arena_logon.h"
#include "online/host_reader.h"

// "Europe ::Large map" gives the name "Europe" and the description "Large map". Without "::", or
// with it at the very start, the description is the whole text and the name its first 16
// characters.
void SplitNameAndDescription(const std::string& text, std::string& name, std::string& description) {
    const size_t at = text.find("::");
    if (at == std::string::npos || at == 0) {
        name = text.substr(0, 16);
        description = text;
        return;
    }
    name = text.substr(0, std::min<size_t>(at, 16));
    description = text.substr(at + 2);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
}

std::string CArenaSelect::Picture(const std::string& name) const {
    if (m_hooks.pictureExists && m_hooks.pictureExists(name)) return name;
    return kMissingPicture;
}

bool CArenaSelect::OnHostMessage(CHostMessage message) {
    message.SetPosition(0);
    if (message.IsMessage(CHostMsgId(2, 33))) {
        OnHostArenaList(message);
        return true;
    }
    if (message.IsMessage(CHostMsgId(2, 24))) {
        OnHostPlayersOnline(message);
        return true;
    }
    return false;
}

void CArenaSelect::OnHostArenaList(CHostMessage& message) {
    const CWinAppProfile& profile = g_System.GetProfile();
    const std::string theater = profile.GetProfileString(kSection, "Theater");
    m_rememberedArena = profile.GetProfileString(kSection, "Arena");
    HostFieldReader r(message, "CArenaSelect (2,33)");
    const int32_t count = r.Num2();
    std::vector<TheaterRecord> theaters;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TheaterRecord t;
        t.picture = r.ShortString();
        for (int32_t& a : t.arenas) a = r.Number(2);
        SplitNameAndDescription(r.ShortString(), t.name, t.description);
        // A theater cut in the middle is dropped, and those before it are kept.
        if (!r.Ok()) break;
        t.picture = Picture(t.picture);
        theaters.push_back(std::move(t));
    }
    // A cut list keeps the theaters read whole.
    r.Done();
    m_theaters = std::move(theaters);
    // The remembered theater is searched for only until it is found once; the first one with that
    // name wins.
    if (m_preselected == -1 && !theater.empty()) {
        for (size_t i = 0; i < m_theaters.size(); ++i) {
            if (m_theaters[i].name == theater) {
                m_preselected = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // A shorter list can leave the chosen index outside: index 3 with three theaters left is
    // dropped, and the theater page returns. FillArenas and AddNewArenas test the index only for
    // being negative.
    if (m_chosenTheater >= static_cast<int32_t>(m_theaters.size())) {
        m_chosenTheater = -1;
        m_arenaPage = false;
    }
}

void CArenaSelect::OnHostPlayersOnline(CHostMessage& message) {
    HostFieldReader r(message, "CArenaSelect (2,24)");
    const int32_t n = r.Num2();
    // Only a count that was really read as 0 empties the lists; a failed read must not.
    if (r.Ok() && n == 0) {
        m_arenas.clear();
        m_listed.clear();
        m_lines.clear();
        m_playersOnline = 0;
    }
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        ArenaRecord a;
        a.number = static_cast<int16_t>(r.Num2());
        a.picture = r.ShortString();
        a.players = static_cast<int16_t>(std::max(0, r.Num2()));
        a.maxPlayers = static_cast<int16_t>(r.Num2());
        const int32_t k = r.Byte();
        // The first line comes with the name, so at least one is kept, and at most ten.
        a.lineCount = static_cast<int16_t>(std::clamp(k, 1, 10));
        SplitNameAndDescription(r.ShortString(), a.name, a.columns[0]);
        // Reads all k lines even when fewer are stored, or the next record would start in the
        // wrong place. With k = 12, ten are kept and the last two are read and dropped.
        for (int32_t j = 1; j < k && r.Ok(); ++j) {
            std::string column = r.ShortString();
            if (j < a.lineCount) a.columns[static_cast<size_t>(j)] = std::move(column);
        }
        if (!r.Ok()) break;
        a.picture = Picture(a.picture);
        m_playersOnline += a.players;
        m_arenas.push_back(std::move(a));
    }
    r.Done();
    if (n > 0 && m_arenaPage) AddNewArenas();
    // The answer goes out for an empty or cut message too.
    CHostMessage seen = MakeBareMessage(CHostMsgId(2, 26));
    if (m_hooks.send) m_hooks.send(seen);
}

std::string CArenaSelect::PlayersOnlineText() const {
    char text[64];
    // One is added to the arenas' sum, so with nobody in them the text says 1.
    std::snprintf(text, sizeof text, "There are currently %d players online.", m_playersOnline + 1);
    return text;
}

// Rows keep the order of m_theaters, so a row's index is the theater index ShowArenas expects.
std::vector<std::string> CArenaSelect::TheaterRows() const {
    std::vector<std::string> rows;
    for (const TheaterRecord& t : m_theaters) rows.push_back(t.picture + "\t " + t.description);
    return rows;
}

// Searches from the end, so the newest record of an arena wins. The pointer leads into m_arenas
// and is good only until that vector changes.
const ArenaRecord* CArenaSelect::FindArena(int32_t number) const {
    for (auto it = m_arenas.rbegin(); it != m_arenas.rend(); ++it)
        if (it->number == number) return &*it;
    return nullptr;
}

void CArenaSelect::ShowArenas(int32_t theater) {
    if (theater < 0 || theater >= static_cast<int32_t>(m_theaters.size())) return;
    m_arenaPage = true;
    m_chosenTheater = theater;
    FillArenas();
}

// Adds to m_lines and m_listed in step, so the index of a line also finds its arena's number. A
// record of three lines puts its number into m_listed three times.
void CArenaSelect::AddArenaLines(const ArenaRecord& record, bool update) {
    // Taken before the lines are added, so it points to the record's first line. The test for
    // empty keeps a nameless arena from matching when nothing is remembered.
    if (record.name == m_rememberedArena && !m_rememberedArena.empty())
        m_selectedLine = static_cast<int32_t>(m_lines.size());
    char counts[40];
    // Only rows added later can say "Full": 8 players of 8 read "8 of 8" when FillArenas lists
    // them.
    if (update && record.players >= record.maxPlayers) std::snprintf(counts, sizeof counts, "\t Full");
    else std::snprintf(counts, sizeof counts, "\t %d of %d", record.players, record.maxPlayers);
    m_lines.push_back(record.picture + "\t " + record.columns[0] + counts);
    m_listed.push_back(record.number);
    for (int32_t j = 2; j <= record.lineCount; ++j) {
        m_lines.push_back("\t " + record.columns[static_cast<size_t>(j - 1)] + "\t ");
        m_listed.push_back(record.number);
    }
}

void CArenaSelect::FillArenas() {
    if (m_chosenTheater < 0) return;
    m_lines.clear();
    m_listed.clear();
    m_selectedLine = -1;
    for (const int32_t number : m_theaters[static_cast<size_t>(m_chosenTheater)].arenas) {
        // A number of 0 ends the theater's arenas.
        if (number == 0) break;
        for (auto it = m_arenas.rbegin(); it != m_arenas.rend(); ++it)
            if (it->number == number) AddArenaLines(*it, false);
    }
}

void CArenaSelect::AddNewArenas() {
    if (m_chosenTheater < 0) return;
    for (const int32_t number : m_theaters[static_cast<size_t>(m_chosenTheater)].arenas) {
        if (number == 0) break;
        // Arenas already listed keep their rows and text, and new ones go to the end, so existing
        // line indices stay valid.
        if (std::find(m_listed.begin(), m_listed.end(), number) != m_listed.end()) continue;
        if (const ArenaRecord* record = FindArena(number)) AddArenaLines(*record, true);
    }
}

void CArenaSelect::GoToArena(int32_t number) {
    if (!g_System.IsConnected()) return;
    CHostMessage choose;
    choose.Begin(0).PutMessageId(CHostMsgId(3, 4)).PutNumber(1, static_cast<uint32_t>(number));
    if (m_hooks.send) m_hooks.send(choose);
    // InWaitAccept takes this number as the chosen arena once the host accepts.
    g_System.SetArenaNumber(number);
    if (m_hooks.openWait) m_hooks.openWait();
    // Without a valid theater the move still goes ahead, but nothing is remembered.
    if (m_chosenTheater < 0 || m_chosenTheater >= static_cast<int32_t>(m_theaters.size())) return;
    const CWinAppProfile& profile = g_System.GetProfile();
    profile.WriteProfileString(kSection, std::string("Theater"), m_theaters[static_cast<size_t>(m_chosenTheater)].name);
    const ArenaRecord* record = FindArena(number);
    // An arena without a record stores an empty name, which preselects nothing next time.
    profile.WriteProfileString(kSection, std::string("Arena"), record ? record->name : std::string());
}

void CArenaSelect::Refresh() {
    // Sends the same request as the log-on, but without its repeat timer.
    CHostMessage request = MakeBareMessage(CHostMsgId(2, 34));
    if (m_hooks.send) m_hooks.send(request);
}

// The selected line is an index into m_lines, so it is reset along with them.
void CArenaSelect::Clear() {
    m_theaters.clear();
    m_arenas.clear();
    m_listed.clear();
    m_lines.clear();
    m_playersOnline = 0;
    m_selectedLine = -1;
}
