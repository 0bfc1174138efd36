// The host's scheduled scenario: a mission read from data/scenarios/<name>.txt with its two
// sides, their groups and targets, and a start time. Players of the arena are told the
// scenario is committed (0,11); the join wizard asks for the sides (16,1), the groups of a
// side (16,2), the role in the group at the player's field (16,3), takes the role (16,4)
// and sends the preparation (16,5). At the start time every pilot and gunner of a group
// takes off from his group's field; once none of them is flying, every player who took a
// part gets the debrief (16,7).
#pragma once

#include <string>
#include <vector>

namespace host {

struct ScenarioGroupDef {
    int side = 0;  // 0 offensive, 1 defensive
    std::string name;
    int field = 0;
    int type = 0;  // aircraft type
    bool bomber = false;
    int pilotPlaces = 0, gunnerPlaces = 0;
};

struct ScenarioDef {
    std::string name, description;
    std::vector<std::string> lines;
    int pairing = 0;
    int offensive = 1, defensive = 2;  // countries 1..3
    int startMinutes = 10;
    int channel = 1;
    std::vector<ScenarioGroupDef> groups;
    std::vector<std::string> targets[2];
    // The mission its briefings get (scenarios/<mission>.msn in the host's missions
    // folder; empty: none), and its lines once read.
    std::string mission;
    std::vector<std::string> missionLines;
};

// The lines of a mission in its plain-text form, without their line ends; false with the
// reason when the file cannot be read or is more than a briefing takes.
bool LoadScenarioMission(const std::string& path, std::vector<std::string>* lines, std::string* error);

// Reads a scenario file; false with the line and the reason in *error.
bool LoadScenario(const std::string& path, ScenarioDef* out, std::string* error);

}  // namespace host
