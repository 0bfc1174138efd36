// The host's settings and players, kept in a small readable file:
//
//   # comment
//   [host]
//   port = 7760
//   version = 310b
//   greeting = SKYREN3D
//   handshake = SKYREN3D-HOST-HANDSHAKE-310
//   [player bob]
//   password = pbkdf2-sha256:60000:<salt hex>:<hash hex>
//   id = BOB
//   handle = Bob
//   country = 1
//   email = bob@example.org
//   squadron = Aces
//   score = 950 120 12 30 4      (fighter score, bomber score, kills, missions, planes lost)
//
// [host] may also schedule a scenario: scenario = channel_raid (data/scenarios/channel_raid.txt)
// and scenario_start = 10 (minutes after the host starts; else the scenario's own start).
//
// Unknown keys are kept out; a bad line makes the whole file refused with its line number.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

// A ready room's number: country (1 to 3) x 1000 + field.
inline bool IsReadyRoomNumber(int32_t room) { return room >= 1000 && room <= 3999; }

struct HostPlayer {
    HostPlayer() = default;
    HostPlayer(std::string login, std::string hash, std::string cpid, std::string shown, int side)
        : name(std::move(login)), password(std::move(hash)), id(std::move(cpid)), handle(std::move(shown)), country(side) {}
    std::string name;      // the log-in name
    std::string password;  // the stored hash (net::HashPassword)
    std::string id;        // CPID, 1 to 5 characters
    std::string handle;    // 1 to 27 characters
    int country = 1;       // 1..3
    // What the score boards and the player information show.
    std::string email;     // empty: none given
    std::string squadron;  // empty: no squadron
    int fighterScore = 0, bomberScore = 0, kills = 0, missions = 0, lost = 0;
    // For tests: the ready room (country x 1000 + field) the player takes off from when he
    // asks to fly from another room of his arena; 0: none.
    int testField = 0;
};

struct HostSettings {
    uint16_t port = 7760;
    std::string version = "310b";  // the front-end version text the host accepts
    std::string greeting;          // defaults to kHostGreetingWord
    std::string handshake;         // defaults to kHostHandshakeAnswer
    int voiceSeconds = 7;          // the longest voice transmission (0: no limit)
    std::vector<HostPlayer> players;
    // Where the host reads its arenas' worlds (world/<stem>.txt) and the aircraft types
    // (planes.txt): the game's readable data.
    std::string dataDir = SKYREN_HOST_DATA_DIR;
    // The scheduled scenario (scenarios/<name>.txt in the data folder; empty: none) and its
    // start in minutes after the host starts (-1: the scenario file's own).
    std::string scenario;
    int scenarioStart = -1;
    // Where a scenario's mission is found (scenarios/<name>.msn, in the plain-text form):
    // the missions folder the game's sample world is built into.
    std::string missionDir = SKYREN_HOST_MISSION_DIR;
    // Where the host keeps its squadrons' records (empty: only while it runs).
    std::string squadronFile;

    HostSettings();
    HostPlayer* FindPlayer(const std::string& name);
};

// Reads the file; false with a message naming the line when it is not readable.
bool LoadHostSettings(const std::string& path, HostSettings& out, std::string* error);
// Writes the file (a temporary file renamed over the old one).
bool SaveHostSettings(const std::string& path, const HostSettings& settings);

bool IsValidPlayerId(const std::string& id);
bool IsValidHandle(const std::string& handle);
// Letters, digits and _, 1 to 40 characters: a scenario's file name without folder or ending.
bool IsValidScenarioName(const std::string& name);

}  // namespace host
