// The readable description of the sample missions and campaigns (data/world/missions.txt)
// and the missions built from it with the mission writer.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/worldgen/world_build.h"

class CMission;

namespace worldgen {

struct GroupSource {
    std::string code;
    int side = 1;
    int type = 2;
    int count = 1;
    int field = 0;
    std::string task;    // sweep, patrol, fight, intercept, escort, bomb, drop, supply
    std::string target;  // a place name, "x,y" in kilometres, or (escort) a group code
    bool air = false;    // starts in flight 30 km short of its target
    bool aloft = false;  // starts in flight over its climb-out point, 15 km from its field
    bool player = false;
    int altitude = 3000;  // metres
    int speed = 250;      // knots
    int skill = 1;
    int bombs = 0;
    int line = 0;
};

struct MissionSource {
    std::string file;  // under the missions folder, "/" between folders
    int operations = 0;  // theater of operations 0..7
    std::string stem;    // terrain stem
    bool plain = false;  // written in the plain-text form (the form a briefing sends)
    std::string title, shortText, brief;
    std::vector<GroupSource> groups;
    int line = 0;
};

struct CampaignSource {
    std::string file;  // "<name>.cmp"; its missions lie in the folder "<name>"
    std::string title, description;
    std::vector<std::string> missions;  // file names inside the folder, in order
};

struct NameFileSource {
    std::string file;
    std::vector<std::string> names;
};

struct MissionSet {
    std::vector<MissionSource> missions;
    std::vector<CampaignSource> campaigns;
    std::vector<NameFileSource> nameFiles;
};

bool ReadMissionSet(const std::string& path, MissionSet* out, std::string* error);

// The text of an aviator name file: one name a line, each ended by a line feed (a new
// campaign's roster reads lines of up to 79 characters and drops each line's last character).
// Names hold 1 to 78 characters and no line break (ReadMissionSet refuses others).
inline std::string NameFileText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    return text;
}

// The terrain index of a stem in the missions' theater table; -1 for an unknown stem.
int TerrainIndexOfStem(const std::string& stem);

// Builds a mission over the places of its theater; false with `error` on a place, group or
// field that the theater does not have.
bool BuildMission(const MissionSource& src, const TheaterSource& theater, CMission& m, std::string* error);

}  // namespace worldgen
