// The campaign's aviators around a flight from the briefing room: the player's own aviator
// (asking for his name, offering a lost one back), the pilot posts of the crewed groups
// filled from the roster (asking for replacements when it runs out: named by the player or
// "Rookie <id>"), and after a flight that moved the campaign on, every crew member's mission,
// strike and victories booked with the fate of his plane, and the fate of the missing drawn.
//
// The questions go through AviatorPrompts, so that the logic runs without windows; the
// briefing room installs the real dialogs (AviatorDialogPrompts).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCampaign;
class CCrewRoster;
class CMission;

struct AviatorPrompts {
    // Message 5779: Yes (true) recovers the lost player aviator.
    std::function<bool()> recoverLostAviator;
    // The name entry dialog pre-filled with *name; true on OK with the entered text.
    std::function<bool(std::string* name)> playerName;
    // Dialog 278 for a mission group: true for "Assign My Own".
    std::function<bool(const std::string& groupName)> assignOwnReplacements;
    // Dialog 255: true on OK with the entered name, false for "Auto Assign".
    std::function<bool(std::string* name)> replacementName;
    // A message box (message 5791).
    std::function<void(const std::string& text)> message;
};

// The C library's rand(): 0..32767.
using AviatorRandom = std::function<int32_t()>;

// The fate of a plane's crew by its end code: 3 deceased for 1, 2, 3, 4, 8, 9, 10; 1 missing
// for 13; 0 (no change) for anything else.
int32_t AviatorFateOfEndCode(int32_t endCode);
// The fate drawn for a missing aviator from r = rand() x 10 / 32768: 0..1 back on duty (0),
// 2..3 prisoner (2), 4 deceased (3), 5..9 still missing (1).
int32_t MissingAviatorDraw(int32_t randomValue);

class CampaignAviators {
public:
    CampaignAviators(CCampaign& campaign, AviatorPrompts prompts, AviatorRandom random);

    // The player's aviator of aviator group g (made or recovered); its id. `profileName` is
    // the name the entry dialog starts with. Sets LostPlayerAviator().
    int32_t SetUpAviators(int32_t g, const std::string& profileName);
    // The lost player aviator the last SetUpAviators found (-1 none).
    int32_t LostPlayerAviator() const { return lost_; }

    // Restarts the replacement search in aviator group g (and asks again once).
    void RestartReplacementSearch(int32_t g);
    // The next aviator for a post of mission group `groupName`'s planes; -1 when the group's
    // 1000 ids are used up.
    int32_t NextReplacementAviator(const std::string& groupName);

    // Fills the empty pilot posts of mission group m's planes in the roster.
    void AssignCrewPosts(CCrewRoster& roster, const CMission& mission, int32_t m);
    // The same for each listed group whose player role is 2, 3 or 4.
    void AssignCrewPostsAllGroups(CCrewRoster& roster, const CMission& mission,
                                  const std::vector<int32_t>& listedGroups);
    // Books the flight: the missing of the player's side draw their fate, then every crew
    // member of the listed groups gets his mission, strike, victories and his plane's fate.
    void UpdateAviatorRecords(const CCrewRoster& roster, const CMission& mission,
                              const std::vector<int32_t>& listedGroups);

private:
    int32_t NameIndexIn(int32_t group, const std::string& name);

    CCampaign& campaign_;
    AviatorPrompts prompts_;
    AviatorRandom random_;
    int32_t lost_ = -1;
    // The replacement search.
    int32_t base_ = 0;
    int32_t cursor_ = 0;
    bool asked_ = false;
    std::string prefix_;
};

// Registers the aviator texts with the string table (once).
void RegisterAviatorStrings();
