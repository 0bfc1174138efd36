/*
 * Keeps the campaign's aviators in step with a flight. SetUpAviators settles who the player is,
 * the assign methods fill empty pilot posts through NextReplacementAviator, and
 * UpdateAviatorRecords books the outcome afterwards. An aviator id is his group times
 * kAviatorsPerBlock plus an offset, so with blocks of 1000 group 2 owns ids 2000 to 2999. A player
 * lost in UpdateAviatorRecords keeps a special status until the next SetUpAviators finds it and
 * can offer him back. The replacement search keeps its place between calls in base_, cursor_,
 * asked_ and prefix_.
 */
#include "offline/campaign_aviators.h"

#include <algorithm>
#include <mutex>

#include "missions/campaign.h"
#include "missions/crew_roster.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

namespace {

const platform::StringResource kAviatorStrings[] = {
    {5779, "Your character was lost in the last mission.  However, you have the option of ignoring that "
           "unfortunate incident and continuing the campaign.\n\nSelect Yes to recover your character.\nSelect No "
           "to create a new character."},
    {5791, "Sorry, aviator %s is not available."},
    {20060, "Rookie"},
    {20063, "Ace"},
};

// Offset between a lost player's status and the ordinary one: UpdateAviatorRecords stores 12 or
// 13, and SetUpAviators takes off 10 to get 2 (prisoner) or 3 (deceased).
constexpr int32_t kAviatorPlayerLostBase = 10;

}  // namespace

void RegisterAviatorStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kAviatorStrings); });
}

// kAviatorAvailable means no change here: UpdateAviatorRecords skips the status for it, so an
// unlisted end code leaves the aviator as he was.
int32_t AviatorFateOfEndCode(int32_t endCode) {
    switch (endCode) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 8:
        case 9:
        case 10: return kAviatorDeceased;
        case 13: return kAviatorMissing;
        default: return kAviatorAvailable;
    }
}

// With r spread over 0..9 the odds are two in ten to return, two for prison, one for death and
// five to stay missing, which leaves him open to a later draw.
int32_t MissingAviatorDraw(int32_t r) {
    if (r <= 1) return kAviatorAvailable;
    if (r <= 3) return kAviatorPrisoner;
    if (r == 4) return kAviatorDeceased;
    return kAviatorMissing;
}

// Holds a reference to the campaign, which must outlive this object. The prompts and the random
// source may be left empty: each is tested before it is called.
CampaignAviators::CampaignAviators(CCampaign& campaign, AviatorPrompts prompts, AviatorRandom random)
    : campaign_(campaign), prompts_(std::move(prompts)), random_(std::move(random)) {
    RegisterAviatorStrings();
}

int32_t CampaignAviators::NameIndexIn(int32_t group, const std::string& name) {
    int32_t index = campaign_.FindAviatorName(group, name);
    if (index < 0) index = campaign_.AddAviatorName(group, name, -1);
    return index;
}

int32_t CampaignAviators::SetUpAviators(int32_t g, const std::string& profileName) {
    lost_ = -1;
    const int32_t base = g * kAviatorsPerBlock;
    for (int32_t i = 0; i < kAviatorsPerBlock; ++i) {
        const int32_t id = base + i;
        const int32_t status = campaign_.GetAviatorStatus(id);
        if (status == kAviatorInPlayerFlight) return id;
        if (status > kAviatorInPlayerFlight) {
            // The ordinary status is stored before the question, so a player who declines leaves
            // the old aviator a prisoner or deceased and not in a lost state that would be found
            // again.
            campaign_.SetAviatorStatus(id, status - kAviatorPlayerLostBase);
            lost_ = id;
            break;
        }
    }
    // Only a player aviator who was really lost is offered back.
    if (lost_ >= 0 && prompts_.recoverLostAviator && prompts_.recoverLostAviator() &&
        campaign_.SetAviatorStatus(lost_, kAviatorInPlayerFlight) == 0)
        return lost_;

    std::string name = profileName;
    // profileName only pre-fills the dialog. A missing prompt, a cancelled dialog and an empty
    // entry all fall back to string 20063.
    if (!prompts_.playerName || !prompts_.playerName(&name)) name.clear();
    if (name.empty()) name = ::LoadString(20063);
    int32_t nameIndex = NameIndexIn(g, name);
    if (nameIndex < 0 && lost_ >= 0) nameIndex = campaign_.GetAviatorNameIndex(lost_);

    int32_t aviator = -1;
    // Ids are taken from the bottom of the block, so the first unused id ends the roster: reaching
    // it means no aviator there has this name yet.
    for (int32_t i = 0; i < kAviatorsPerBlock && nameIndex >= 0; ++i) {
        const int32_t id = base + i;
        if (!campaign_.HasAviator(id)) {
            aviator = campaign_.AddAviator(nameIndex);
            break;
        }
        if (campaign_.GetAviatorNameIndex(id) == nameIndex) {
            aviator = id;
            break;
        }
    }
    if (aviator < 0) aviator = lost_;
    if (aviator < 0) return -1;
    if (campaign_.GetAviatorStatus(aviator) == kAviatorDeceased) {
        // A fresh start under the same name.
        campaign_.ClearAviatorPost(aviator, true);
        campaign_.SetAviatorMissions(aviator, 0);
        campaign_.SetAviatorStrikes(aviator, 0);
        campaign_.SetAviatorVictories(aviator, 0);
    }
    // A player aviator without a group takes over the lost one's group, plane and station. The
    // copy must come before ClearAviatorPost on the lost one, while he still holds them.
    if (campaign_.GetAviatorGroup(aviator) < 0 && lost_ >= 0) {
        campaign_.SetAviatorGroup(aviator, campaign_.GetAviatorGroup(lost_));
        campaign_.SetAviatorPlane(aviator, campaign_.GetAviatorPlane(lost_));
        campaign_.SetAviatorStation(aviator, campaign_.GetAviatorStation(lost_));
    }
    if (aviator != lost_ && lost_ >= 0) campaign_.ClearAviatorPost(lost_, true);
    campaign_.SetAviatorStatus(aviator, kAviatorInPlayerFlight);
    return aviator;
}

// prefix_ stays as it is: AssignCrewPosts clears it first, as a prefix left from an earlier search
// would name replacements without asking.
void CampaignAviators::RestartReplacementSearch(int32_t g) {
    base_ = std::max(0, g) * kAviatorsPerBlock;
    cursor_ = 0;
    asked_ = false;
}

// The cursor stays on the id returned, so the caller must give him a group or another status
// before the next call, or the same aviator may come back. An unused id at the cursor starts the
// naming of a replacement.
int32_t CampaignAviators::NextReplacementAviator(const std::string& groupName) {
    const int32_t group = base_ / kAviatorsPerBlock;
    while (cursor_ < kAviatorsPerBlock) {
        const int32_t id = base_ + cursor_;
        if (campaign_.HasAviator(id)) {
            if (campaign_.GetAviatorStatus(id) == kAviatorAvailable && campaign_.GetAviatorGroup(id) < 0) return id;
            ++cursor_;
            continue;
        }
        // The roster is used up: a replacement is named by the player or by the program.
        if (!asked_ && prefix_.empty()) {
            // Set before the prompt so that the question comes once per search, even when a typed
            // name is refused and the loop runs again.
            asked_ = true;
            if (!prompts_.assignOwnReplacements || !prompts_.assignOwnReplacements(groupName))
                prefix_ = ::LoadString(20060);
        }
        std::string name;
        if (prefix_.empty()) {
            if (!prompts_.replacementName || !prompts_.replacementName(&name) || name.empty())
                prefix_ = ::LoadString(20060);
        }
        const bool automatic = !prefix_.empty();
        // The unused id tells the names apart: id 2005 gives "Rookie 2005".
        if (automatic) name = prefix_ + " " + std::to_string(id);
        const int32_t nameIndex = NameIndexIn(group, name);
        if (nameIndex < 0) return -1;
        bool again = false;
        for (int32_t i = 0; i < kAviatorsPerBlock; ++i) {
            const int32_t other = base_ + i;
            if (!campaign_.HasAviator(other)) return campaign_.AddAviator(nameIndex);
            if (campaign_.GetAviatorNameIndex(other) != nameIndex) continue;
            const int32_t status = campaign_.GetAviatorStatus(other);
            if (status == kAviatorMissing || status == kAviatorPrisoner || status == kAviatorDeceased) {
                campaign_.SetAviatorStatus(other, kAviatorAvailable);
                return other;
            }
            // A program-made name that is taken is passed over (asking again would make the
            // same name); a typed one is refused and the player asked for another.
            if (automatic) continue;
            std::string text = ::LoadString(5791);
            if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
            if (prompts_.message) prompts_.message(text);
            prefix_.clear();
            again = true;
            break;
        }
        if (!again) return -1;
    }
    return -1;
}

void CampaignAviators::AssignCrewPosts(CCrewRoster& roster, const CMission& mission, int32_t m) {
    const MissionCore& core = *mission.GetCore();
    if (m < 0 || m >= core.groupCount || size_t(m) >= core.groups.size()) return;
    prefix_.clear();
    RestartReplacementSearch(core.groups[size_t(m)].nationality);
    if (roster.GetCrewCount(m) < 1) return;  // planes without posts take nobody
    const std::string groupName = mission.GetGroupName(m);
    for (int32_t k = 0; k < roster.GetPlaneCount(m); ++k) {
        if (roster.GetCrewMember(m, k, 0) >= 0) continue;
        const int32_t a = NextReplacementAviator(groupName);
        if (a < 0) break;
        roster.SetCrewMember(m, k, 0, a);
        // The campaign must learn of the post as well: the search takes only aviators without a
        // group, and this is what removes him from it.
        campaign_.SetAviatorPost(a, m, k, 0, mission.GetCallSign(m, core.currentVariation, k));
    }
}

void CampaignAviators::AssignCrewPostsAllGroups(CCrewRoster& roster, const CMission& mission,
                                                const std::vector<int32_t>& listedGroups) {
    const MissionCore& core = *mission.GetCore();
    for (int32_t m : listedGroups) {
        if (m < 0 || size_t(m) >= core.groups.size()) continue;
        const int32_t role = core.groups[size_t(m)].playerRole;
        if (role >= 2 && role <= 4) AssignCrewPosts(roster, mission, m);
    }
}

// The earlier missing draw first, so an aviator who goes missing on this flight is not drawn for
// in the same call. The counters are added to, so this must run once per flight.
void CampaignAviators::UpdateAviatorRecords(const CCrewRoster& roster, const CMission& mission,
                                            const std::vector<int32_t>& listedGroups) {
    const MissionCore& core = *mission.GetCore();
    // The aviator groups of the player's side (as many as the mission has).
    std::vector<int32_t> groups;
    const int32_t player = core.playerGroup;
    if (player >= 0 && size_t(player) < core.groups.size()) {
        const int32_t side = core.groups[size_t(player)].side;
        for (int32_t g = 0; g < core.groupCount && size_t(g) < core.groups.size(); ++g) {
            const MissionGroupInfo& info = core.groups[size_t(g)];
            // Each nationality is listed once; a repeat would let its missing aviators draw twice.
            if (info.side == side && std::find(groups.begin(), groups.end(), info.nationality) == groups.end())
                groups.push_back(info.nationality);
        }
    }
    // The missing of earlier flights.
    for (int32_t g : groups) {
        for (int32_t i = 0; i < kAviatorsPerBlock; ++i) {
            const int32_t id = g * kAviatorsPerBlock + i;
            if (!campaign_.HasAviator(id)) break;
            if (campaign_.GetAviatorStatus(id) != kAviatorMissing) continue;
            // Scales 0..32767 to 0..9 in 64 bits: 20000 gives 200000 / 32768 = 6, still missing.
            // Without a random source 9 leaves him missing too.
            const int32_t r = random_ ? int32_t(int64_t(random_()) * 10 / 32768) : 9;
            campaign_.SetAviatorStatus(id, MissingAviatorDraw(r));
        }
    }
    // This flight.
    for (int32_t m : listedGroups) {
        for (int32_t k = 0; k < roster.GetPlaneCount(m); ++k) {
            const int32_t fate = AviatorFateOfEndCode(roster.GetPlaneOutcome(m, k));
            for (int32_t post = 0; post < roster.GetCrewCount(m); ++post) {
                const int32_t a = roster.GetCrewMember(m, k, post);
                if (a < 0 || !campaign_.HasAviator(a)) continue;
                campaign_.SetAviatorMissions(a, campaign_.GetAviatorMissions(a) + 1);
                if (roster.GetGroupFlag(m)) campaign_.SetAviatorStrikes(a, campaign_.GetAviatorStrikes(a) + 1);
                // Each crew member is credited with the plane's full kills: two kills with a crew
                // of two add two to both.
                campaign_.SetAviatorVictories(a, campaign_.GetAviatorVictories(a) + roster.GetPlaneKills(m, k));
                if (fate == kAviatorAvailable) continue;
                // The player's post is not cleared here, as SetUpAviators may hand his group,
                // plane and station to a successor.
                if (campaign_.GetAviatorStatus(a) == kAviatorInPlayerFlight) {
                    campaign_.SetAviatorStatus(a, fate == kAviatorMissing ? 12 : 13);
                } else {
                    campaign_.SetAviatorStatus(a, fate);
                    campaign_.ClearAviatorPost(a, true);
                }
            }
        }
    }
}
