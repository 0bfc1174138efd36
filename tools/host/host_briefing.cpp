// The host's briefings, class 4 of the protocol:
// (4,0) the list of the briefings of the player's arena and country: b count, then per
//   briefing its number, the officer's CPID, b open and the description;
// (4,1) s description: a new briefing at the player's ready room field, he its officer;
// (4,6) number: a join request, refused at once (4,8) when the briefing is closed, else
//   asked of the officer as (4,6) n, CPID; the officer answers (4,7) n or (4,8) n, and the
//   requester gets (4,7)/(4,8) number, officer's CPID, and on (4,7) the move into the room;
// from the officer: (4,5) n command to a member, (4,9) n eject (every member, the ejected
//   one too, is told before he is sent back to the briefing's ready room), (4,10)
//   dismissal (every member is told and goes to the ready room of the briefing's field,
//   from which the flight is launched), (4,11) b open, (4,14) n recognition, (4,15) b map
//   or text, (4,20) b lights, (4,21) b, line of his mission and (4,26) b, CPID group
//   membership; from a member: (4,12) his hand up, (4,13) n his hand down (the officer
//   may lower any).
// Only the officer's (4,21) lines and (4,26) memberships are relayed; the host keeps the
// last complete mission and the memberships and sends them to a player who enters later.
// A player enters a briefing's room only when its officer accepted him.
#include <algorithm>
#include <string>

#include "tools/host/host_core.h"

namespace host {

const HostBriefing* HostCore::BriefingInRoom(int32_t room) const {
    const auto it = m_briefings.find(room);
    return it == m_briefings.end() ? nullptr : &it->second;
}

HostBriefing* HostCore::BriefingByNumber(int number) {
    for (auto& [room, b] : m_briefings)
        if (b.number == number) return &b;
    return nullptr;
}

void HostCore::SendToBriefing(const HostBriefing& b, const HostOut& msg, int except) {
    for (const auto& [other, o] : m_sessions)
        if (other != except && o.phase == Phase::Online && o.room == b.room) Send(other, msg);
}

// What a player who enters finds: the officer, the lights, the map or text mode, the hands,
// the mission and its groups' members.
void HostCore::EnterBriefing(int sid, HostBriefing& b) {
    MoveTo(sid, b.room);
    const auto officer = m_sessions.find(b.officer);
    if (officer != m_sessions.end()) Send(sid, HostOut(4, 5).Num2(officer->second.playerId));
    if (!b.lights) Send(sid, HostOut(4, 20).Byte(0));
    if (!b.mapMode) Send(sid, HostOut(4, 15).Byte(0));
    for (const auto& [player, mark] : b.marks) Send(sid, HostOut(4, mark == 2 ? 14 : 12).Num2(player));
    if (!b.mission.empty()) {
        for (const std::string& line : b.mission) Send(sid, HostOut(4, 21).Byte(0).LongStr(line));
        Send(sid, HostOut(4, 21).Byte(1).LongStr(""));
    }
    for (const auto& [group, members] : b.groups)
        for (const std::string& cpid : members) Send(sid, HostOut(4, 26).Byte(group).Str(cpid));
}

void HostCore::BriefingLeft(int sid, int32_t room) {
    const auto it = m_briefings.find(room);
    if (it == m_briefings.end()) return;
    HostBriefing& b = it->second;
    b.allowed.erase(sid);
    const auto s = m_sessions.find(sid);
    if (s != m_sessions.end()) b.marks.erase(s->second.playerId);
    if (b.officer != sid) return;
    // The officer left: the first member still in the room takes command, or the briefing ends.
    int next = 0;
    for (const auto& [other, o] : m_sessions)
        if (other != sid && o.phase == Phase::Online && o.room == room) {
            next = other;
            break;
        }
    if (next == 0) {
        Note("briefing " + std::to_string(b.number) + " ended: its officer left");
        m_briefings.erase(it);
        return;
    }
    b.officer = next;
    b.marks.erase(m_sessions[next].playerId);
    SendToBriefing(b, HostOut(4, 25).Num2(m_sessions[next].playerId), 0);
}

bool HostCore::OnBriefingMessage(int sid, Session& s, int cls, int kind, CHostMessage& msg) {
    const int32_t start = msg.GetPosition();
    const auto dropped = [&] {
        Note("session " + std::to_string(sid) + ": malformed message dropped");
        return true;
    };
    const auto refused = [&](const char* why) {
        Note("session " + std::to_string(sid) + ": briefing message (4," + std::to_string(kind) + ") refused: " + why);
        return true;
    };
    const auto left = [&] { return msg.GetTextLength() - msg.GetPosition(); };
    const auto byte = [&](int16_t& v) {
        if (left() < 1) return false;
        msg.GetByte(v);
        return true;
    };
    const auto player = [&](int& target) {
        const int32_t n = msg.GetNumber(1);
        target = n < 0 ? 0 : FindByPlayerId(static_cast<int16_t>(n));
        return n >= 0;
    };
    const HostPlayer* me = PlayerOf(s);

    if (cls == 3 && kind == 2) {
        // Into a briefing's room only when its officer accepted the player.
        const int32_t room = msg.GetNumber(3);
        msg.SetPosition(start);
        if (room < 0 || !IsBriefingRoomNumber(room)) return false;
        const auto it = m_briefings.find(room);
        if (it == m_briefings.end() || !it->second.allowed.count(sid)) {
            SendError(sid, 23, 2, 3, 2);
            return true;
        }
        if (s.room != room) EnterBriefing(sid, it->second);
        return true;
    }
    if (cls != 4) return false;

    if (kind == 0) {
        std::vector<const HostBriefing*> listed;
        for (const auto& [room, b] : m_briefings)
            if (me && b.arena == s.arena && b.country == me->country) listed.push_back(&b);
        // A scenario's player joins the first briefing listed: those of his own field first.
        if (FliesInScenario(sid) && IsReadyRoomNumber(s.room))
            std::stable_partition(listed.begin(), listed.end(),
                                  [&](const HostBriefing* b) { return b->field == s.room % 1000; });
        HostOut list(4, 0);
        list.Byte(static_cast<int>(listed.size()));
        for (const HostBriefing* b : listed) {
            const auto officer = m_sessions.find(b->officer);
            const HostPlayer* o = officer == m_sessions.end() ? nullptr : PlayerOf(officer->second);
            list.Num2(b->number).Str(o ? o->id : "").Byte(b->open ? 1 : 0).Str(b->description);
        }
        Send(sid, list);
        return true;
    }
    if (kind == 1) {
        std::string description;
        if (!ReadHostShortString(msg, description)) return dropped();
        if (!IsReadyRoomNumber(s.room) || !me || s.room / 1000 != me->country) {
            SendError(sid, 23, 3, 4, 1);
            return true;
        }
        const int field = s.room % 1000;
        int count = 0;
        for (const auto& [room, b] : m_briefings) count += b.arena == s.arena && b.country == me->country;
        int32_t room = 0;
        if (count < kMaxBriefings && field < 100) {
            for (int slot = 0; slot < 90 && room == 0; ++slot) {
                const int32_t r = 10000 + slot * 1000 + field * 10 + me->country;
                if (!m_briefings.count(r)) room = r;
            }
        }
        if (room == 0) {
            SendError(sid, 23, 16, 4, 1);
            return true;
        }
        while (BriefingByNumber(m_nextBriefing)) m_nextBriefing = m_nextBriefing % 4095 + 1;
        HostBriefing& b = m_briefings[room];
        b.number = m_nextBriefing;
        m_nextBriefing = m_nextBriefing % 4095 + 1;
        b.arena = s.arena;
        b.country = me->country;
        b.field = field;
        b.room = room;
        b.description = description.substr(0, kMaxDescription);
        b.officer = sid;
        b.allowed.insert(sid);
        if (FliesInScenario(sid)) {
            // The group's briefing: its players join it without the officer opening it, and
            // its orders are the scenario's mission.
            b.open = true;
            if (const std::vector<std::string>* mission = ScenarioMission()) b.mission = *mission;
        }
        Note("briefing " + std::to_string(b.number) + " opened by " + me->id + " in room " + std::to_string(room));
        EnterBriefing(sid, b);
        return true;
    }
    if (kind == 6) {
        const int32_t number = msg.GetNumber(1);
        if (number < 0) return dropped();
        HostBriefing* b = BriefingByNumber(number);
        if (!b || !me || b->arena != s.arena || b->country != me->country) {
            SendError(sid, 23, 2, 4, 6);
            return true;
        }
        const HostPlayer* officer = PlayerOf(m_sessions[b->officer]);
        if (!b->open) {
            Send(sid, HostOut(4, 8).Num2(b->number).Str(officer ? officer->id : ""));
            return true;
        }
        b->requests.insert(sid);
        Send(b->officer, HostOut(4, 6).Num2(s.playerId).Str(me->id));
        return true;
    }

    // The rest is spoken inside a briefing's room.
    const auto it = m_briefings.find(s.room);
    if (it == m_briefings.end()) {
        if (kind >= 5 && kind <= 26) return refused("not in a briefing");
        return false;
    }
    HostBriefing& b = it->second;
    const bool isOfficer = b.officer == sid;
    const HostPlayer* officer = PlayerOf(m_sessions[b.officer]);
    const auto inRoom = [&](int target) { return target && m_sessions[target].room == b.room; };

    switch (kind) {
        case 7:
        case 8: {
            int target = 0;
            if (!player(target)) return dropped();
            if (!isOfficer) return refused("not the officer");
            if (!target || !b.requests.count(target)) return refused("no such request");
            b.requests.erase(target);
            Send(target, HostOut(4, kind).Num2(b.number).Str(officer ? officer->id : ""));
            if (kind == 7) {
                b.allowed.insert(target);
                EnterBriefing(target, b);
            }
            return true;
        }
        case 5:
        case 9: {
            int target = 0;
            if (!player(target)) return dropped();
            if (!isOfficer) return refused("not the officer");
            if (!inRoom(target) || target == sid) return refused("not a member");
            const int16_t number = m_sessions[target].playerId;
            if (kind == 5) {
                b.officer = target;
                b.marks.erase(number);
                SendToBriefing(b, HostOut(4, 5).Num2(number), 0);
                return true;
            }
            // Every member hears of it, the ejected player first; then he is back at the field.
            Send(target, HostOut(4, 9).Num2(number));
            SendToBriefing(b, HostOut(4, 9).Num2(number), target);
            b.allowed.erase(target);
            if (const HostPlayer* p = PlayerOf(m_sessions[target]))
                for (auto& [group, members] : b.groups) members.erase(p->id);
            MoveTo(target, b.country * 1000 + b.field);
            return true;
        }
        case 10: {
            if (!isOfficer) return refused("not the officer");
            SendToBriefing(b, HostOut(4, 10), 0);
            const int32_t readyRoom = b.country * 1000 + b.field;
            std::vector<int> members;
            for (const auto& [other, o] : m_sessions)
                if (o.phase == Phase::Online && o.room == b.room) members.push_back(other);
            Note("briefing " + std::to_string(b.number) + " dismissed");
            m_briefings.erase(it);
            for (const int member : members) MoveTo(member, readyRoom);
            return true;
        }
        case 11:
        case 15:
        case 20: {
            int16_t v = 0;
            if (!byte(v) || (v != 0 && v != 1)) return dropped();
            if (!isOfficer) return refused("not the officer");
            if (kind == 11) {
                b.open = v == 1;
            } else {
                (kind == 15 ? b.mapMode : b.lights) = v == 1;
                SendToBriefing(b, HostOut(4, kind).Byte(v), sid);
            }
            return true;
        }
        case 12:
            if (isOfficer) return refused("the officer raises no hand");
            b.marks[s.playerId] = 1;
            SendToBriefing(b, HostOut(4, 12).Num2(s.playerId), sid);
            return true;
        case 13:
        case 14: {
            int target = 0;
            if (!player(target)) return dropped();
            if (!inRoom(target)) return refused("not a member");
            const int16_t number = m_sessions[target].playerId;
            if (kind == 14 ? !isOfficer : !(isOfficer || target == sid)) return refused("not the officer");
            if (kind == 13) b.marks.erase(number);
            else b.marks[number] = 2;
            SendToBriefing(b, HostOut(4, kind).Num2(number), sid);
            return true;
        }
        case 21: {
            int16_t last = 0;
            if (!byte(last) || left() < 2) return dropped();
            const int32_t length = msg.GetNumber(1);
            if (length < 0 || length > left()) return dropped();
            const std::string line(msg.GetText() + msg.GetPosition(), static_cast<size_t>(length));
            if (!isOfficer) return refused("not the officer");
            if (last == 0) {
                if (b.incomingBytes + line.size() > kMaxMissionBytes) {
                    b.incoming.clear();
                    b.incomingBytes = 0;
                    return refused("mission too long");
                }
                b.incoming.push_back(line);
                b.incomingBytes += line.size() + 1;
            } else {
                b.mission = std::move(b.incoming);
                b.incoming.clear();
                b.incomingBytes = 0;
            }
            SendToBriefing(b, HostOut(4, 21).Byte(last ? 1 : 0).LongStr(line), sid);
            return true;
        }
        case 26: {
            int16_t group = 0;
            std::string cpid;
            if (!byte(group) || group < 0 || !ReadHostShortString(msg, cpid)) return dropped();
            // A scenario's player takes his own place in the group of his field himself.
            const bool ownPlace = FliesInScenario(sid) && me && cpid == me->id;
            if (!isOfficer && !ownPlace) return refused("not the officer");
            b.groups[group].insert(cpid);
            SendToBriefing(b, HostOut(4, 26).Byte(group).Str(cpid), sid);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace host
