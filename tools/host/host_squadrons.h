// The host's squadrons: a CO with members, a name, motto, description, web page address and
// squad night, the written orders and the briefing mission the CO uploaded. A player starts
// one ((7,0) with no name), the CO invites players online (7,0), who accept (7,2) or decline
// (7,1); the CO expels (7,3), hands the lead on (7,11), changes the texts (7,12) and
// disbands (7,7); a member withdraws (7,5). Anyone asks for a squadron's record (7,9 -> 7,10);
// members ask for the operations (7,13 -> 7,14) and download the orders and the briefing
// (7,15 -> 7,16, 7,17...); the CO uploads them (7,16, 7,17...) and discards them (7,18).
// Every member online hears of a change of the member list as (7,4): the CO and every
// member; a list of none tells a player he is no longer in the squadron.
//
// The records are kept in a readable file, written after every change:
//
//   [squadron Aces]
//   co = BOB
//   motto = Nulli secundus
//   description = Line one\nline two          (\n, \r and \\ stand for themselves)
//   url = http://example.org/aces
//   night = Fridays
//   member = AL
//   orders = orders.txt
//   | the orders' lines, each after "| "
//   briefing = raid.msn
//   | the briefing's lines
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "net/host_message.h"
#include "tools/host/host_core.h"

namespace host {

struct HostSquadron {
    struct Text {
        std::string file;  // empty: none uploaded
        std::vector<std::string> lines;
        bool operator==(const Text&) const = default;
    };
    std::string name, co, motto, description, url, night;
    std::vector<std::string> members;  // besides the CO
    Text orders, briefing;
    bool operator==(const HostSquadron&) const = default;
};

// The texts' limits (characters), as the information dialog limits its edits; a name is
// also what the players file holds for a player's squadron.
inline constexpr size_t kSquadronNameMax = 28, kSquadronMottoMax = 60, kSquadronDescriptionMax = 255,
                        kSquadronUrlMax = 84, kSquadronNightMax = 84;
// The orders are a text of at most 2048 bytes; a briefing a mission of at most 256 KB.
inline constexpr size_t kSquadronOrdersMax = 2048, kSquadronBriefingMax = 256 * 1024;

// Reads the records file; a missing file is no squadrons. False with the line's number
// when a line is not readable.
bool LoadSquadrons(const std::string& path, std::vector<HostSquadron>& out, std::string* error);
// Writes the file (a temporary file renamed over the old one).
bool SaveSquadrons(const std::string& path, const std::vector<HostSquadron>& squadrons);

// What the host knows of a player the squadrons name.
struct SquadronPlayer {
    bool online = false;
    std::string contact;  // shown beside the CO's CPID
    int fighterScore = 0, bomberScore = 0;
};

class HostSquadrons {
public:
    using PlayerQuery = std::function<SquadronPlayer(const std::string& cpid)>;
    // What a message makes the host send: to a player (by CPID), a message.
    using Outbox = std::vector<std::pair<std::string, HostOut>>;

    // file: where the records are kept ("" keeps them only while the host runs).
    explicit HostSquadrons(std::string file);
    bool Load(std::string* error);
    // The squadrons the players file names with no record of their own: each led by the
    // first player who names it.
    void AddNamedSquadrons(const std::vector<std::pair<std::string, std::string>>& cpidAndSquadron);

    // A message of class 7 from the player `from`, read from its first field; false when its
    // kind is not one of the squadrons'.
    bool OnMessage(const std::string& from, int kind, CHostMessage& msg, const PlayerQuery& players, Outbox& out);

    const std::vector<HostSquadron>& Squadrons() const { return m_squadrons; }
    // The squadron a player leads or belongs to, or null.
    const HostSquadron* SquadronOf(const std::string& cpid) const;

private:
    struct Upload {
        int kind = 0;
        std::string file;
        std::vector<std::string> lines;
        size_t bytes = 0;
    };
    HostSquadron* Find(const std::string& cpid);
    void Changed();
    // (7,4) to every member online; `gone` hear that they are no longer members.
    void SendMembers(const HostSquadron& squadron, const PlayerQuery& players, Outbox& out) const;
    static void SendGone(const std::string& cpid, const HostSquadron& squadron, Outbox& out);

    std::string m_file;
    std::vector<HostSquadron> m_squadrons;
    std::map<std::string, std::string> m_invitations;  // invited player, inviting CO
    std::map<std::string, Upload> m_uploads;           // by the uploading CO
};

// The plain name a download goes under: the uploaded file's name without its folders and
// its extension, only the characters a file name takes ("orders" or "briefing" when none
// is left).
std::string SquadronDownloadName(const std::string& uploaded, int kind);

}  // namespace host
