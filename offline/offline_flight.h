// An offline flight from the briefing room and the way back: what a campaign does before
// the flight (the uncommitted result dropped, the crew roster built and its pilot posts
// filled) and after it (the outcome code, the next branch chosen, the aviators booked, the
// death flag), the figures of the debrief's kill board, the campaign's closing screen and
// the promotion screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "offline/debrief_text.h"

class CCampaign;
class CMission;
class CampaignAviators;
struct MissionCore;

// Set on return from a campaign flight: the player died in a group of priority 0.
extern int32_t g_CampaignDeathFlag;

// The death flag of a flight: the player group's priority is 0 and the end code is one that
// kills its crew (the booking's fate table: 1, 2, 3, 4, 8, 9, 10).
bool CampaignDeathFlag(const MissionCore& core, int32_t outcome);

struct CampaignClosingScreen {
    std::string picture;  // with the resolution digit X
    int32_t ending = 2;   // the closing dialog's sound and duration
};
// The closing screen, first match: end of war "warend_X.dib" (3); theater of operations 3
// and the death flag "cmpK___X.dib" (2); a hero ending (end flags 0x200) "cmpheroX.dib" (3);
// else "cmpend_X.dib" (2).
CampaignClosingScreen ChooseCampaignClosing(bool endOfWar, int32_t theaterIndex, bool deathFlag,
                                            int32_t branchEndFlags);
// The promotion screen follows the next mission's briefing only when no lost player
// aviator was found and the player's role rose to 2.
bool CampaignShowsPromotion(bool lostAviatorFound, int32_t oldRole, int32_t newRole);
// The campaign debrief's extra line: "  Please try again." while the branch has replays
// left, else "  Proceed to next mission.".
std::string CampaignDebriefExtraLine(int32_t replayCount);

// The six figures of the kill board.
struct DebriefFigures {
    int32_t playerVictories = 0, playerAssists = 0, groupVictories = 0, groupLosses = 0;
    int32_t targetsHit = 0, targetsDestroyed = 0;
};
DebriefFigures DebriefFiguresOf(const DebriefResults& results, int32_t playerGroup, int32_t playerVictories,
                                int32_t playerAssists, int32_t groupVictories);

// Before a campaign flight: the uncommitted result is dropped, the crew roster built when
// there is none, and the pilot posts of the listed crewed groups filled.
void PrepareCampaignFlight(CCampaign& campaign, CMission& mission, const std::vector<int32_t>& listedGroups,
                           CampaignAviators& aviators);

// What the way back decided.
struct CampaignFlightBooking {
    int32_t outcomeCode = 2;
    bool movedOn = false;  // a new pending state was built (and the aviators booked)
    bool deathFlag = false;
};
// After a campaign flight: the outcome code from the results, the next branch chosen with
// the score and tallies, the aviators booked when the branch moved on, the crew roster
// freed and the death flag set. `outcome` is the flight's end code.
CampaignFlightBooking BookCampaignFlight(CCampaign& campaign, CMission& mission,
                                         const std::vector<int32_t>& listedGroups, CampaignAviators& aviators,
                                         const DebriefResults& results, int32_t outcome,
                                         int32_t playerVictories, int32_t groupVictories);
