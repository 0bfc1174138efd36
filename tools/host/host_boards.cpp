// The host's score boards, roster, player directory searches and radio channels: the five
// kill boards from the scores it keeps, the roster of the players online with their
// places, a player's information and score, the search of the players online, and the
// typed "/tune n" that moves a player to channel n of his country.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "tools/host/host_core.h"

namespace host {

namespace {

// Answers requests about players and their scores, relays voice between players in the same room
// and handles two typed commands. OnBoardMessage picks the answer by message class and kind,
// OnBoardCommand by the start of the typed line; both return true once they have dealt with the
// input, even by an error or by dropping it, and false when it is not theirs. Scores come from
// m_settings.players, while who is online and in which room comes from m_sessions. The room number
// that "/tune" sets is what later decides who hears a voice packet.
constexpr size_t kBoardEntriesPerMessage = 30;

// The cast to unsigned char matters: toupper is undefined for a negative char other than EOF.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A score set of the player score message: the landed row carries what the host keeps.
void PutScoreSet(HostOut& m, const HostPlayer& p) {
    // All four rows must be written to keep the layout; rows 1 to 3 are zeros. The two totals
    // after them repeat the scores of row 0.
    for (int row = 0; row < 4; ++row) {
        const bool landed = row == 0;
        m.Num2(landed ? p.missions : 0).Num2(0).Num2(landed ? p.kills : 0).Num2(0);
        m.Num4(landed ? p.fighterScore : 0).Num4(landed ? p.bomberScore : 0);
    }
    m.Num4(p.fighterScore).Num4(p.bomberScore);
}

}  // namespace

bool HostCore::OnBoardMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    const HostPlayer* self = PlayerOf(s);
    if (cls == 2 && (kind == 5 || kind == 19)) {
        std::vector<const HostPlayer*> ranked;
        for (const HostPlayer& p : m_settings.players) ranked.push_back(&p);
        const bool bombers = kind == 19;
        // The stable sort leaves players with equal scores in the order of m_settings.players, so
        // ties do not change places between requests.
        std::stable_sort(ranked.begin(), ranked.end(), [&](const HostPlayer* a, const HostPlayer* b) {
            return (bombers ? a->bomberScore : a->fighterScore) > (bombers ? b->bomberScore : b->fighterScore);
        });
        // 65 players go out as messages of 30, 30 and 5. The test for at == 0 lets one empty
        // message through when there are no players, so the asker still gets a reply.
        for (size_t at = 0; at < ranked.size() || at == 0; at += kBoardEntriesPerMessage) {
            HostOut m(2, kind);
            for (size_t i = at; i < std::min(ranked.size(), at + kBoardEntriesPerMessage); ++i) {
                const HostPlayer& p = *ranked[i];
                // Places run on across messages and differ even for equal scores. Countries count
                // from 1, so country 1 becomes 'A' and 3 becomes 'C'.
                m.Num4(static_cast<int>(i) + 1).Num4(bombers ? p.bomberScore : p.fighterScore).Byte('A' + p.country - 1)
                    .Str(p.id).Str(p.handle).Str(p.email);
            }
            Send(sid, m);
        }
        return true;
    }
    if (cls == 2 && kind == 18) {
        HostOut m(2, 18);
        // Each of the three countries gets its row, with zeros if it has no players.
        for (int country = 1; country <= 3; ++country) {
            int missions = 0, kills = 0, score = 0, bomber = 0, lost = 0;
            for (const HostPlayer& p : m_settings.players) {
                if (p.country != country) continue;
                missions += p.missions;
                kills += p.kills;
                score += p.fighterScore;
                bomber += p.bomberScore;
                lost += p.lost;
            }
            m.Byte('A' + country - 1).Num4(missions).Num4(kills).Num4(score).Num4(bomber).Num4(lost);
        }
        Send(sid, m);
        return true;
    }
    if (cls == 2 && (kind == 21 || kind == 22)) {
        // A squadron's score is its members'; its leader the first member the file names.
        struct Squadron {
            std::string leader;
            int score = 0;
        };
        // The map gives the squadrons in name order, which the stable sort below keeps for equal
        // scores. An empty leader marks a squadron not met before.
        std::map<std::string, Squadron> squadrons;
        for (const HostPlayer& p : m_settings.players) {
            if (p.squadron.empty()) continue;
            Squadron& q = squadrons[p.squadron];
            if (q.leader.empty()) q.leader = p.id;
            q.score += kind == 21 ? p.fighterScore : p.bomberScore;
        }
        std::vector<std::pair<std::string, Squadron>> order(squadrons.begin(), squadrons.end());
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.second.score > b.second.score; });
        HostOut m(2, kind);
        for (const auto& [name, q] : order) m.Num4(q.score).Str(q.leader).Str(name);
        Send(sid, m);
        return true;
    }
    // The board requests above are answered once and leave no state here, so a stop needs no work
    // or reply.
    if (cls == 2 && (kind == 20 || kind == 23 || kind == 16)) return true;  // a board or the roster stopped
    if (cls == 2 && kind == 6) {
        SendRoster(sid);
        return true;
    }
    if (cls == 2 && (kind == 9 || kind == 8)) {
        std::string cpid;
        if (!ReadHostShortString(msg, cpid)) {
            Note("session " + std::to_string(sid) + ": malformed message dropped");
            return true;
        }
        const HostPlayer* p = nullptr;
        // The id must match exactly, case included, unlike in the search further down.
        for (const HostPlayer& q : m_settings.players)
            if (q.id == cpid) p = &q;
        if (!p) {
            SendError(sid, 23, 4, cls, kind);
            return true;
        }
        if (kind == 9) {
            // The country goes as its plain number here, not as a letter. The last byte tells
            // whether a squadron name follows, so it must agree with the condition below.
            HostOut m(2, 9);
            // The address is the player's own business: others see it only on his board row.
            m.Str(p->id).Str(p->handle).Str(p->email).Byte(p->country).Byte(p->squadron.empty() ? 0 : 1);
            if (!p->squadron.empty()) m.Str(p->squadron);
            Send(sid, m);
        } else {
            HostOut m(2, 8);
            m.Byte(0).Str(p->id).Num4(0).Str("").Str("");
            PutScoreSet(m, *p);
            Send(sid, m);
        }
        return true;
    }
    if (cls == 9 && kind == 7) {
        int16_t type = 0;
        std::string text;
        // The order counts: the type byte is read only if text remains, and the string follows it.
        // The type is checked last, once both are read.
        if (msg.GetPosition() >= msg.GetTextLength() || (msg.GetByte(type), !ReadHostShortString(msg, text)) || type < 0 ||
            type > 3) {
            Note("session " + std::to_string(sid) + ": malformed message dropped");
            return true;
        }
        const std::string wanted = Upper(text);
        for (const auto& [other, o] : m_sessions) {
            if (o.phase != Phase::Online) continue;
            const HostPlayer* p = PlayerOf(o);
            if (!p) continue;
            std::string leader;
            // The leader is the first member in m_settings.players, online or not, by the same
            // rule as the squadron boards.
            for (const HostPlayer& q : m_settings.players)
                if (leader.empty() && !p->squadron.empty() && q.squadron == p->squadron) leader = q.id;
            const std::string field = type == 0 ? p->id : type == 1 ? leader : type == 2 ? p->handle : p->squadron;
            // Handles and squadrons match on any part, ids and leaders only as a whole, all
            // regardless of case: "red" finds the handle "Big Red" but not the id "RED1".
            const bool match = type == 2 || type == 3 ? Upper(field).find(wanted) != std::string::npos && !field.empty()
                                                      : Upper(field) == wanted;
            if (!match) continue;
            std::string arena;
            for (const HostArena& a : HostArenas())
                if (a.number == o.arena) arena = a.name;
            Send(sid, HostOut(9, 7).Str(p->handle).Str(p->id).Str(p->squadron).Str(leader).Byte(1).Str(arena).Num2(
                          o.arena));
        }
        // Each hit above is its own message with the byte 1; this one with the byte 0 closes the
        // list and is sent even when nothing matched.
        Send(sid, HostOut(9, 7).Str("").Str("").Str("").Str("").Byte(0).Num2(0));
        return true;
    }
    if (cls == 1 && kind == 20) {
        // A voice packet goes to the others on the sender's radio channel, as it came.
        int16_t flags = 0, channel = 0;
        // Only rooms 5000 to 9999 carry voice. "/tune" gives 6001 to 8999 for countries 1 to 3, so
        // its channels all fall inside.
        if (s.room < 5000 || s.room > 9999) return true;
        if (msg.GetTextLength() - msg.GetPosition() < 4) return true;
        msg.GetByte(flags);
        msg.GetByte(channel);
        const std::string data = msg.GetLongString();
        // An empty string with text still unread is taken as malformed and dropped without a note.
        if (data.empty() && msg.GetPosition() < msg.GetTextLength()) return true;
        HostOut voice(1, 20);
        voice.Byte(flags).Byte(channel).LongStr(data);
        for (const auto& [other, o] : m_sessions)
            if (other != sid && o.phase == Phase::Online && o.room == s.room) Send(other, voice);
        return true;
    }
    (void)self;
    return false;
}

void HostCore::SendRoster(int sid) {
    // Only online sessions with a player are collected, which is why PlayerOf is used unchecked
    // below. With nobody online just the count of 0 is sent.
    std::vector<int> online;
    for (const auto& [other, o] : m_sessions)
        if (o.phase == Phase::Online && PlayerOf(o)) online.push_back(other);
    // The clearing reply first (the id and a two-digit count), then the players.
    Send(sid, HostOut(2, 6).Num2(static_cast<int>(online.size())));
    for (size_t at = 0; at < online.size(); at += kBoardEntriesPerMessage) {
        HostOut m(2, 6);
        for (size_t i = at; i < std::min(online.size(), at + kBoardEntriesPerMessage); ++i) {
            const Session& o = m_sessions[online[i]];
            const HostPlayer* p = PlayerOf(o);
            m.Byte('A' + p->country - 1).Str(p->id).Num4(o.room).Num2(0).Str(p->handle);
        }
        Send(sid, m);
    }
}

bool HostCore::OnBoardCommand(int sid, Session& s, const std::string& line) {
    // "/tune n": channel n of the player's own country.
    if (line.rfind("/tune", 0) == 0) {
        const std::string rest = line.substr(5);
        char* end = nullptr;
        // strtol passes over leading blanks and stops at the first non-digit, so "/tune 12x" tunes
        // to 12. If end has not moved, there was no number.
        const long channel = std::strtol(rest.c_str(), &end, 10);
        if (end != rest.c_str() && channel >= 1 && channel <= 999) {
            const HostPlayer* p = PlayerOf(s);
            // Channel 15 of country 2 is room 7015. The limit of 999 keeps a channel from running
            // into the next country's rooms. A session without a player counts as country 1.
            MoveTo(sid, static_cast<int32_t>(5000 + (p ? p->country : 1) * 1000 + channel));
            return true;
        }
        // The bare "/tune" leaves the channel: the move back follows it.
        if (rest.find_first_not_of(" ") == std::string::npos) return true;
        // Reached by "/tune 0", "/tune 1000" or "/tune x".
        SendError(sid, 23, 2, 0, 0);
        return true;
    }
    // Takes "/r" alone or anything starting with "/ro"; other words in r fall through to false.
    if (line == "/r" || line.rfind("/ro", 0) == 0) {
        SendRoster(sid);
        return true;
    }
    return false;
}

}  // namespace host
