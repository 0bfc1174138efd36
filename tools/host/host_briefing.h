// The host's briefings: rooms 10000 to 99999 in which a briefing officer prepares one
// mission with the players he accepted. A briefing belongs to one arena, one country and
// one field (its room number tells the field); its officer decides who joins, who may
// speak and when it is dismissed, and his mission's lines are relayed to every member and
// kept for those who join later.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace host {

struct HostBriefing {
    int number = 0;          // the briefing list's number, 1..4095
    int arena = 0;
    int country = 0;
    int field = 0;
    int32_t room = 0;        // 10000 + slot * 1000 + field * 10 + country
    std::string description;
    int officer = 0;         // the officer's session
    std::set<int> allowed;   // sessions that may enter the room: the officer and the accepted
    std::set<int> requests;  // sessions whose join request waits for the officer
    bool open = false;
    bool lights = true;
    bool mapMode = true;
    std::map<int16_t, int> marks;  // player number: 1 hand raised, 2 recognised
    std::vector<std::string> mission;   // the last complete mission, line by line
    std::vector<std::string> incoming;  // lines of a mission still being sent
    size_t incomingBytes = 0;
    std::map<int, std::set<std::string>> groups;  // mission group index: member CPIDs
};

// A briefing room number's field: ((room - 10000) / 10) mod 100.
inline int BriefingFieldOf(int32_t room) { return ((room - 10000) / 10) % 100; }
inline bool IsBriefingRoomNumber(int32_t room) { return room >= 10000 && room <= 99999; }

// Briefings of one arena's country at most (the briefing list offers a new one below it).
inline constexpr int kMaxBriefings = 10;
inline constexpr size_t kMaxDescription = 60;
// What one mission may hold at the host, so that a sender cannot fill its memory.
inline constexpr size_t kMaxMissionBytes = 1u << 20;

}  // namespace host
