// The host's crews. A pilot's crew is made when it is first asked for ((5,3), or his
// invitation (5,6)) from the stations of his chosen aircraft (planes.txt of the data folder,
// at most 8 stations besides the pilot's); players join by invitation (5,9) or by asking for a
// station (5,0), which the pilot accepts (5,1) or denies (5,2); members move themselves to a
// vacant station (5,7), the pilot moves them (5,8) or removes them, and anyone leaves (5,5).
// The crew's members hear of every change as an update (5,4): pilot, position, member.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/host/host_core.h"

namespace host {

namespace {

// Answers the class 5 messages, keeping each crew as a pilot's name, a fixed row of stations and a
// list of members without one. OnCrewMessage looks up or makes the crew, checks the request,
// changes the member's place and then sends updates to those in the crew. LeaveCrews does the same
// for a player who goes without a message. An update's code is a station kind, or one of the two
// values above the kinds, 83 for a member who left and 84 for one without a station. Crews are
// held by value in m_crews, so a Crew pointer is good only until that vector grows or shrinks.
constexpr int kLeaves = 83, kUnassigned = 84, kMaxStations = 8;

// Checks the remaining length first; when no byte is left, v and the read position stay as they
// were.
bool ReadByte(CHostMessage& msg, int16_t& v) {
    if (msg.GetTextLength() - msg.GetPosition() < 1) return false;
    msg.GetByte(v);
    return true;
}

// The station codes of the aircraft data to the crew's station kinds.
int StationKind(int code) {
    // Indexed by the code, with entry 0 as filler: code 2 gives kind 3, code 10 gives kind 2.
    // Codes outside 1 to 20 give 0, which the caller takes as no station.
    static const int kinds[21] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 2, 19, 12, 13, 11, 14, 15, 16, 17, 18, 20};
    return code >= 1 && code <= 20 ? kinds[code] : 0;
}

// A station of an aircraft type besides the pilot's: its kind and its crew station (the
// index in the type's crew list).
struct TypeStation {
    int kind = 0;
    int seat = 0;
};

// The crew stations of every aircraft type besides the pilot's, from the types' data.
const std::map<int, std::vector<TypeStation>>& TypeStations(const std::string& dataDir) {
    // Each folder's file is read once. The empty entry is made before reading, so a file that
    // can't be opened leaves no types, and crews can't be made from that folder until the host
    // restarts. Map entries stay in place, so the returned reference remains good when another
    // folder is added.
    static std::map<std::string, std::map<int, std::vector<TypeStation>>> byDir;
    auto it = byDir.find(dataDir);
    if (it != byDir.end()) return it->second;
    std::map<int, std::vector<TypeStation>>& types = byDir[dataDir];
    std::ifstream in(dataDir + "/planes.txt");
    std::string line;
    int type = -1;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "type") {
            // A crew line belongs to the last type line before it.
            words >> type;
        } else if (word == "crew" && type >= 0 && type < 62) {
            std::vector<TypeStation> stations;
            int code = 0;
            // The seat counts each code on the line, including skipped ones, so it remains the
            // index in the aircraft's own list. "crew 1 2 10" skips the pilot and gives kind 3 at
            // seat 1 and kind 2 at seat 2.
            for (int seat = 0; words >> code; ++seat) {
                if (seat == 0 && code == 1) continue;
                const int kind = StationKind(code);
                if (kind > 0) stations.push_back(TypeStation{kind, seat});
            }
            // The crew dialog shows at most 8 stations.
            if (stations.size() > size_t(kMaxStations)) stations.resize(size_t(kMaxStations));
            types[type] = std::move(stations);
        }
    }
    return types;
}

}  // namespace

const HostCore::Crew* HostCore::CrewOfPilot(const std::string& cpid) const {
    for (const Crew& c : m_crews)
        if (c.pilot == cpid) return &c;
    return nullptr;
}

// Finds the crew a player belongs to in whatever role: pilot, seated or unassigned. CrewOfPilot
// matches only the pilot.
HostCore::Crew* HostCore::CrewOf(const std::string& cpid) {
    for (Crew& c : m_crews) {
        if (c.pilot == cpid || std::count(c.unassigned.begin(), c.unassigned.end(), cpid)) return &c;
        for (const auto& st : c.stations)
            if (st.second == cpid) return &c;
    }
    return nullptr;
}

void HostCore::SendCrewState(int sid, const Crew& crew) {
    HostOut m(5, 3);
    // Vacant stations are sent too, with an empty name, so the count matches the entries that
    // follow.
    m.Str(crew.pilot).Num2(crew.type).Num4(0).Byte(int(crew.stations.size()));
    for (const auto& [kind, member] : crew.stations) m.Byte(kind).Str(member);
    Send(sid, m);
    // The station list has no room for members without a station, so they follow as one update
    // each.
    for (const std::string& waiting : crew.unassigned) Send(sid, HostOut(5, 4).Str(crew.pilot).Byte(kUnassigned).Str(waiting));
}

// The code is the station kind concerned, or kLeaves or kUnassigned; an empty member with a
// station kind says that the station is now vacant. Call it after the crew has been changed, since
// the recipients are read from its present state.
void HostCore::SendCrewUpdate(const Crew& crew, int code, const std::string& member) {
    const HostOut m = HostOut(5, 4).Str(crew.pilot).Byte(code).Str(member);
    std::vector<std::string> to{crew.pilot};
    for (const auto& st : crew.stations)
        if (!st.second.empty()) to.push_back(st.second);
    to.insert(to.end(), crew.unassigned.begin(), crew.unassigned.end());
    // The leaver is already out of the crew's lists, so he is added here to hear of it himself.
    if (code == kLeaves) to.push_back(member);
    std::sort(to.begin(), to.end());
    // unique drops only neighbouring duplicates, hence the sort; a name collected twice gets one
    // message.
    to.erase(std::unique(to.begin(), to.end()), to.end());
    // FindById gives 0 for a player who has no session, and he is passed over.
    for (const std::string& cpid : to)
        if (const int t = FindById(cpid)) Send(t, m);
}

void HostCore::LeaveCrews(int sid) {
    const auto s = m_sessions.find(sid);
    if (s == m_sessions.end()) return;
    const HostPlayer* p = PlayerOf(s->second);
    if (!p) return;
    const std::string cpid = p->id;
    Crew* crew = CrewOf(cpid);
    if (!crew) return;
    if (crew->pilot == cpid) {
        // The pilot's going ends the crew for everyone in it.
        std::vector<std::string> members = crew->unassigned;
        for (const auto& st : crew->stations)
            if (!st.second.empty()) members.push_back(st.second);
        for (const std::string& m : members)
            if (const int t = FindById(m)) Send(t, HostOut(5, 5).Str(cpid));
        // The erase destroys the crew, so the names were copied and the messages sent before it.
        m_crews.erase(m_crews.begin() + (crew - m_crews.data()));
        return;
    }
    crew->unassigned.erase(std::remove(crew->unassigned.begin(), crew->unassigned.end(), cpid), crew->unassigned.end());
    for (auto& st : crew->stations)
        if (st.second == cpid) st.second.clear();
    SendCrewUpdate(*crew, kLeaves, cpid);
}

// True means the message was dealt with, including when it was refused or dropped; false leaves it
// to the caller.
bool HostCore::OnCrewMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    if (cls != 5) return false;
    const HostPlayer* self = PlayerOf(s);
    if (!self) return false;
    const std::string own = self->id;
    const auto dropped = [&] {
        Note("session " + std::to_string(sid) + ": malformed crew message dropped");
        return true;
    };
    // The crew of a pilot, made from his aircraft when he has none yet; null when his
    // aircraft has no other stations.
    const auto crewOfPilot = [&](const std::string& pilot) -> Crew* {
        // An existing crew is returned as it stands, without a look at the aircraft now chosen.
        for (Crew& c : m_crews)
            if (c.pilot == pilot) return &c;
        const int pilotSid = FindById(pilot);
        const auto plane = m_planes.find(pilotSid);
        if (!pilotSid || plane == m_planes.end()) return nullptr;
        const auto& types = TypeStations(m_settings.dataDir);
        // m_planes and Crew::type hold the type plus 1, while the station data is keyed by the
        // type itself: a stored 6 looks up type 5.
        const auto st = types.find(plane->second - 1);
        if (st == types.end() || st->second.empty()) return nullptr;
        Crew c;
        c.pilot = pilot;
        c.type = plane->second;
        for (const TypeStation& t : st->second) {
            // stations and seats run in parallel, so index i in both means the same place. Leaving
            // clears the name and keeps the entry, which preserves that match.
            c.stations.emplace_back(t.kind, std::string());
            c.seats.push_back(t.seat);
        }
        m_crews.push_back(std::move(c));
        return &m_crews.back();
    };
    // The first vacant station of a kind, as an aircraft may have several alike. Null means that
    // the kind is absent or fully taken.
    const auto stationOf = [](Crew& c, int k) -> std::pair<int, std::string>* {
        for (auto& st : c.stations)
            if (st.first == k && st.second.empty()) return &st;
        return nullptr;
    };
    // Takes a player out of his station or the unassigned list and returns the station kind he
    // gave up, or -1 if he had none. Stored kinds are above 0, so callers test for that before
    // announcing a vacancy.
    const auto unseat = [](Crew& c, const std::string& cpid) {
        int from = -1;
        for (auto& st : c.stations)
            if (st.second == cpid) st.second.clear(), from = st.first;
        c.unassigned.erase(std::remove(c.unassigned.begin(), c.unassigned.end(), cpid), c.unassigned.end());
        return from;
    };
    if (kind == 3) {
        std::string pilot;
        if (!ReadHostShortString(msg, pilot)) return dropped();
        Crew* crew = crewOfPilot(pilot);
        if (!crew) {
            SendError(sid, 23, 4, 5, 3);
            return true;
        }
        SendCrewState(sid, *crew);
        return true;
    }
    if (kind == 6) {
        // The pilot's invitation: his crew is made and shown to him; the invitation itself is
        // passed on by the session's relay.
        if (Crew* crew = crewOfPilot(own)) SendCrewState(sid, *crew);
        return false;
    }
    if (kind == 9) {
        std::string pilot;
        int16_t position = 0;
        if (!ReadHostShortString(msg, pilot) || !ReadByte(msg, position)) return dropped();
        const int target = FindById(pilot);
        Crew* crew = target ? crewOfPilot(pilot) : nullptr;
        if (!crew || pilot == own) {
            SendError(sid, 23, 4, 5, 9);
            return true;
        }
        // A player belongs to one crew at a time, so someone in another crew, or piloting one, is
        // not moved over. Joining the same crew again is allowed and changes his place.
        if (Crew* old = CrewOf(own); old && old != crew) return dropped();
        unseat(*crew, own);
        // Looked up after unseat, so a player may name the station he just held. If none of that
        // kind is vacant he still joins, unassigned.
        auto* st = stationOf(*crew, position);
        if (st) st->second = own;
        else crew->unassigned.push_back(own);
        Send(target, HostOut(5, 9));
        Send(sid, HostOut(5, 9));
        SendCrewState(sid, *crew);
        SendCrewUpdate(*crew, st ? position : kUnassigned, own);
        return true;
    }
    if (kind == 0) {
        std::string pilot;
        int16_t station = 0;
        if (!ReadHostShortString(msg, pilot) || !ReadByte(msg, station)) return dropped();
        Crew* crew = crewOfPilot(pilot);
        const int target = FindById(pilot);
        if (!crew || !target || pilot == own || !stationOf(*crew, station)) {
            SendError(sid, 23, 4, 5, 0);
            return true;
        }
        // One request per player is kept, a later one replacing the earlier. The station is not
        // reserved, so the pilot's acceptance checks it again.
        crew->requests[own] = station;
        Send(target, HostOut(5, 0).Str(own).Byte(station));
        return true;
    }
    if (kind == 1 || kind == 2) {
        std::string requester;
        int16_t station = 0;
        if (!ReadHostShortString(msg, requester) || (kind == 1 && !ReadByte(msg, station))) return dropped();
        Crew* crew = crewOfPilot(own);
        const int target = FindById(requester);
        if (!crew || !target || !crew->requests.count(requester)) {
            SendError(sid, 23, 4, 5, kind);
            return true;
        }
        // The request is used up before the remaining checks, so it gets one answer, even when an
        // acceptance turns into a denial because the station has been filled or the player has
        // joined another crew.
        const int asked = crew->requests[requester];
        crew->requests.erase(requester);
        if (kind == 2) {
            Send(target, HostOut(5, 2).Str(own).Byte(asked));
            return true;
        }
        // The station comes from the pilot's answer and may differ from the one asked for; a
        // denial names the one asked for.
        auto* st = stationOf(*crew, station);
        if (!st) {
            Send(target, HostOut(5, 2).Str(own).Byte(asked));
            return true;
        }
        if (Crew* old = CrewOf(requester); old && old != crew) {
            Send(target, HostOut(5, 2).Str(own).Byte(asked));
            return true;
        }
        // st stays valid here, because unseat clears names without resizing the stations. A member
        // moving from kind 3 to kind 5 is announced as 3 vacant, then 5 with his name.
        const int from = unseat(*crew, requester);
        if (from > 0) SendCrewUpdate(*crew, from, "");
        st->second = requester;
        SendCrewState(target, *crew);
        Send(target, HostOut(5, 1).Str(own).Byte(station));
        SendCrewUpdate(*crew, station, requester);
        return true;
    }
    if (kind == 7) {
        int16_t station = 0;
        if (!ReadByte(msg, station)) return dropped();
        Crew* crew = CrewOf(own);
        // The pilot has no entry among the stations, so he can't move himself this way.
        if (!crew || crew->pilot == own || !stationOf(*crew, station)) {
            SendError(sid, 23, 4, 5, 7);
            return true;
        }
        const int from = unseat(*crew, own);
        if (from > 0) SendCrewUpdate(*crew, from, "");
        // Can't be null: the kind had a vacancy at the check above, and unseating only frees more.
        stationOf(*crew, station)->second = own;
        SendCrewUpdate(*crew, station, own);
        return true;
    }
    if (kind == 8) {
        std::string member;
        int16_t from = 0, to = 0;
        if (!ReadHostShortString(msg, member) || !ReadByte(msg, from) || !ReadByte(msg, to)) return dropped();
        Crew* crew = CrewOf(own);
        // Only the crew's own pilot may move members, and not himself. Comparing the pointers is
        // sound because nothing is added to m_crews between the two lookups.
        const bool inCrew = crew && crew->pilot == own && member != own && CrewOf(member) == crew;
        if (!inCrew || (to != kUnassigned && !stationOf(*crew, to))) {
            SendError(sid, 23, 4, 5, 8);
            return true;
        }
        // The station announced as vacant is the one the member really held, as unseat reports it.
        // It also takes him off the unassigned list, so moving him there again leaves a single
        // entry.
        const int was = unseat(*crew, member);
        if (was > 0) SendCrewUpdate(*crew, was, "");
        if (to == kUnassigned) crew->unassigned.push_back(member);
        else stationOf(*crew, to)->second = member;
        SendCrewUpdate(*crew, to, member);
        return true;
    }
    if (kind == 5) {
        std::string member;
        if (!ReadHostShortString(msg, member)) return dropped();
        Crew* crew = CrewOf(member);
        // A member may remove himself, and the pilot may remove anyone in his crew. A pilot can be
        // named only by himself, so own is the pilot's name in the branch below.
        if (!crew || (member != own && crew->pilot != own)) {
            SendError(sid, 23, 4, 5, 5);
            return true;
        }
        if (member == crew->pilot) {
            // The pilot disbands the crew.
            std::vector<std::string> members = crew->unassigned;
            for (const auto& st : crew->stations)
                if (!st.second.empty()) members.push_back(st.second);
            // Unlike in LeaveCrews, the pilot is told too, as the answer to his own message.
            members.push_back(crew->pilot);
            for (const std::string& m : members)
                if (const int t = FindById(m)) Send(t, HostOut(5, 5).Str(own));
            m_crews.erase(m_crews.begin() + (crew - m_crews.data()));
            return true;
        }
        unseat(*crew, member);
        if (const int t = FindById(member)) Send(t, HostOut(5, 5).Str(member));
        SendCrewUpdate(*crew, kLeaves, member);
        return true;
    }
    return false;
}

}  // namespace host
