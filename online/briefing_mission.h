// The briefing room's mission, apart from the room: the transfer of a mission file line by
// line, the terrain check of a loaded mission, the defaults of a new briefing group and the
// map's waypoint insertion. The room's own operations on the mission (briefing_room.h) are
// built on these.
//
// The transfer: the sender saves the mission in its plain-text form and sends each line of
// the file whole, without its line end; the receiver writes each line with the writer's own
// line end (CR LF), so the file received equals the file sent byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMission;
struct MissionCore;

// The lines of a mission file's text as they are sent: split at each line feed, a carriage
// return before it dropped; the text after the last line end is a line of its own when it
// is not empty.
std::vector<std::string> MissionTransferLines(const std::string& fileText);
// A received line as the receiver writes it into the file.
std::string ReceivedMissionLine(const std::string& line);

// The theater (0..7) whose terrain stem agrees in its first 8 characters with both the
// loaded terrain and object file names; -1 when none.
int32_t FindLoadedTheater(const std::string& terrainFile, const std::string& objectFile);
// Whether a theater's stem with ".btf" and ".odt" names exactly the loaded files.
bool MissionTerrainMatches(int32_t theater, const std::string& terrainFile, const std::string& objectFile);
// The display name of a theater ("Campaign Europe" ... "Historic Europe").
std::string TheaterDisplayName(int32_t theater);

// Where a field of a country stands, in mission units (0, 0, 0 when the world does not know it).
void BriefingFieldPosition(int32_t country, int32_t field, int32_t* x, int32_t* y, int32_t* z);

// Waypoints a briefing group's plan holds at most: the New Waypoint tool adds no more.
inline constexpr int32_t kBriefingMaxWaypoints = 16;

// Gives a mission group the defaults of a new briefing group: the side, and a first plan of
// planes of type 2 with half fuel that starts and ends at the field.
void SetNewBriefingGroupDefaults(MissionCore* core, int32_t group, int32_t country, int32_t field);
// Tells the briefing (4,26) that the player of that CPID flies in the mission group.
void SendMissionMember(int32_t group, const std::string& cpid);
// Inserts a waypoint into a group's first plan at index and puts it at (x, y) (mission
// units); false when the group already holds kBriefingMaxWaypoints or the index is bad.
bool InsertBriefingWaypoint(CMission* mission, int32_t group, int32_t index, int32_t x, int32_t y);
