// The duty roster and the group roster of a campaign briefing, without windows: the duty
// roster's rows (every aviator of the selected group's aviator group with his missions,
// victories, strikes and assignment or fate, in colour), the group roster's rows (the
// group's planes with their pilots), assigning an aviator to a pilot post, expelling one,
// and adding a new aviator to the roster.
//
// Only an aviator on duty (status 0) without a post takes a post: the missing, captured and
// dead come back to duty by being added again under their name. The player's own aviator is
// never expelled, from the menu no more than by a double click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCampaign;
class CCrewRoster;
class CMission;

constexpr uint32_t kRosterColourLost = 0x800000;      // RGB(128, 0, 0)
constexpr uint32_t kRosterColourSelected = 0xFEFEFE;  // RGB(254, 254, 254)
constexpr uint32_t kRosterColourFree = 0x6D6367;      // RGB(109, 99, 103)
constexpr uint32_t kRosterColourPosted = 0xBDBDAD;    // RGB(189, 189, 173)

struct DutyRosterRow {
    int32_t id = 0;
    std::string text;  // "name\tmissions\tvictories\tstrikes\tassignment or fate"
    uint32_t colour = kRosterColourPosted;
};

// The rows of aviator group g, from index 0 up to the first id without a record.
std::vector<DutyRosterRow> DutyRosterRows(const CCampaign& campaign, int32_t g, int32_t selectedRow);

// What an assignment, a drop or an expel did.
enum class RosterAct { Done, Beep, Nothing };

// True when the aviator may take a post: on duty and without one.
bool AviatorCanTakePost(const CCampaign& campaign, int32_t id);

// Places an aviator in a pilot post of mission group m: the selected plane when its post is
// empty, else the first empty one. Beep when the group takes no manual posts (its player
// role is 2), when the aviator may not take a post, or when every post is taken.
RosterAct AssignAviatorToGroup(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t m,
                               int32_t aviator, int32_t selectedPlane);

// Expels the pilot of plane p of group m. Beep for the player's own aviator and in a group
// whose player role is 2; nothing for an empty post.
RosterAct ExpelPilot(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t m, int32_t plane);

// Expels an aviator from his post, as the duty roster's menu and double click do.
RosterAct ExpelAviator(CCampaign& campaign, CCrewRoster& roster, const CMission& mission, int32_t aviator);

// Adds an aviator named `name` to aviator group g: a new one at the first free id, or one
// missing, captured or dead under that name back on duty. Returns the id, or -1 with
// `refusal` set to "Sorry, aviator <name> is not available." for one on duty or the player.
int32_t AddRosterAviator(CCampaign& campaign, int32_t g, const std::string& name, std::string* refusal);

// The label of plane p of group m: its call sign, or the group code and p + 1 ("%3s%d").
std::string RosterPlaneLabel(const CMission& mission, int32_t m, int32_t plane);
// The group roster's rows: "label\tpilot's name" for each plane of group m.
std::vector<std::string> GroupRosterRows(const CCampaign& campaign, const CCrewRoster& roster,
                                         const CMission& mission, int32_t m);
