// The campaign data model: branches and their links, states, aviators and their names.
#include "missions/campaign.h"

#include <iterator>
#include <utility>
#include <mutex>
#include <vector>

#include "missions/mission.h"
#include "platform/base/string_table.h"
#include "platform/base/text.h"

// Keeps the campaign as sorted maps of records that refer to one another by number, not by
// pointer, so a lookup with an unknown id ends in an error code, 0, an empty string or null.
// AddLink and SetReplayBranch create the branch they lead to, and taking a link or replay branch
// away goes through DeleteBranch, which also clears the descendants. Play works on current_: saved
// states are made from it or copied back into it, and the aviator functions see its roster alone.
// The aviator names lie outside the states, in one pool that all of them share.
CCampaign* g_pCampaign = nullptr;

namespace {

constexpr platform::StringResource kCampaignStrings[] = {
    {IDS_CAMPAIGN_NOVICE_START, "Novice Start"},
    {IDS_CAMPAIGN_VETERAN_START, "Veteran Start"},
    {IDS_CAMPAIGN_ACE_START, "Ace Start"},
    {IDS_CAMPAIGN_FILE_FILTER, "SRII Campaign Files (*.cmp) | *.cmp;"},
    {IDS_ALL_FILES_FILTER, "All Files (*.*) | *.*;"},
};

// The list title of a mission file, read with a scratch mission.
bool ReadTitleWithMission(const std::string& path, std::string* title) {
    // A local mission takes the reading, so no mission in use elsewhere is touched. The point of
    // view is only there because the call wants it, and *title is written only on success.
    CMission mission;
    int32_t pointOfView = 0;
    if (mission.ReadTitleAndDescription(path, &pointOfView) != 0) return false;
    *title = mission.GetTitle();
    return true;
}

// One reader serves all campaigns. Replacing it does not refresh titles a campaign has already
// cached.
MissionTitleReader g_missionTitleReader = ReadTitleWithMission;

// First id of an aviator block, and whether the whole block fits in 32 bits.
bool BlockRange(int32_t block, int64_t* first) {
    if (block < 0) return false;
    // The product is formed in 64 bits because it can exceed int32_t before the check below. Block
    // 2147482 ends at 2147482999 and passes; block 2147483 would end at 2147483999, above
    // INT32_MAX, and is refused. Callers may therefore cast first + 0..999 back to int32_t.
    int64_t base = static_cast<int64_t>(block) * kAviatorsPerBlock;
    if (base + kAviatorsPerBlock - 1 > INT32_MAX) return false;
    *first = base;
    return true;
}

}  // namespace

void RegisterCampaignStrings() {
    // Every CCampaign constructor comes through here, so the flag keeps the registration to one
    // run, even when campaigns are built on several threads.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kCampaignStrings); });
}

void SetMissionTitleReader(MissionTitleReader reader) {
    g_missionTitleReader = reader ? std::move(reader) : MissionTitleReader(ReadTitleWithMission);
}

CampaignState CopyCampaignState(const CampaignState& state) {
    CampaignState copy = state;
    // The loop binds by reference to the copy, so the texts are cleared there while the source
    // state keeps its own.
    for (auto& [id, aviator] : copy.aviators) aviator.assignment.clear();
    return copy;
}

CCampaign::CCampaign() {
    // Must come before the LoadString calls below, which look up the default texts registered
    // here.
    RegisterCampaignStrings();
    const uint32_t names[3] = {IDS_CAMPAIGN_NOVICE_START, IDS_CAMPAIGN_VETERAN_START,
                               IDS_CAMPAIGN_ACE_START};
    for (uint16_t id = 1; id <= 3; ++id) {
        // Parent 0 makes the three start branches roots: DeleteBranch ends a chain of parents
        // there and keeps it.
        CampaignBranch branch(0);
        branch.name = LoadString(names[id - 1]);
        contents_.branches.emplace(id, std::move(branch));
    }
    // Gives a new campaign a write key, so it is saved enciphered unless SetCipherKey(false) is
    // called first.
    SetCipherKey(true);
}

CCampaign::~CCampaign() = default;

// ---------------------------------------------------------------------------------------
// Branches

CampaignBranch* CCampaign::BranchById(uint16_t branch) {
    // The pointer stays good while other branches are added or erased, since std::map does not
    // move its nodes. It dies with its own branch, so look it up again after a DeleteBranch that
    // may have removed it.
    auto it = contents_.branches.find(branch);
    return it == contents_.branches.end() ? nullptr : &it->second;
}

const CampaignBranch* CCampaign::FindBranch(uint16_t branch) const {
    auto it = contents_.branches.find(branch);
    return it == contents_.branches.end() ? nullptr : &it->second;
}

bool CCampaign::HasBranch(uint16_t branch) const { return FindBranch(branch) != nullptr; }

uint16_t CCampaign::FirstBranch() const {
    return contents_.branches.empty() ? 0 : contents_.branches.begin()->first;
}

uint16_t CCampaign::NextBranch(uint16_t branch) const {
    // upper_bound needs no entry for the given id, so a walk can go on from a branch that has just
    // been deleted. With branches 1, 2, 3 and 7, both 3 and a deleted 5 lead to 7.
    auto it = contents_.branches.upper_bound(branch);
    return it == contents_.branches.end() ? 0 : it->first;
}

// New branches never take 0xFFFE or 0xFFFF, so that an id is never mistaken for the
// "all links in use" answer of AddLink.
uint16_t CCampaign::FreeBranchId() const {
    // The counter is wider than the id and stops at 0xFFFD. Ids of deleted branches are used
    // again, lowest first, so an id kept by a caller may later name a different branch.
    for (uint32_t id = 4; id < kCampaignLinksFull; ++id) {
        if (!contents_.branches.count(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
    }
    return 0;
}

// The link of a branch with that outcome code: the first slot in use that carries it.
CampaignLink* CCampaign::FindLink(uint16_t branch, int32_t outcome) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return nullptr;
    for (CampaignLink& link : b->links) {
        // The test of next comes with the outcome because a free slot still holds one: 0 by
        // default, or the old code after RemoveLink. Without it a search for outcome 0 would hit
        // an unused slot.
        if (link.next != 0 && link.outcome == outcome) return &link;
    }
    return nullptr;
}

uint16_t CCampaign::GetLinkTarget(uint16_t branch, int32_t outcome) const {
    const CampaignBranch* b = FindBranch(branch);
    if (!b) return 0;
    for (const CampaignLink& link : b->links) {
        // The same match as in FindLink, so reading and changing a link agree on the slot when two
        // links carry the same outcome: the lower slot wins.
        if (link.next != 0 && link.outcome == outcome) return link.next;
    }
    return 0;
}

// Creates the following branch together with the link and returns its id. The answer is 0 when the
// branch is missing or no id is free, and kCampaignLinksFull when no slot is. An outcome already
// in use is not refused.
uint16_t CCampaign::AddLink(uint16_t branch, int32_t outcome, int32_t value) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return 0;
    int slot = -1;
    for (int i = 0; i < kCampaignLinkSlots; ++i) {
        if (b->links[i].next == 0) {
            slot = i;
            break;
        }
    }
    if (slot < 0) return kCampaignLinksFull;
    // The id is fetched before anything is written, so a failure here leaves neither a link
    // without a branch nor a branch without a link.
    uint16_t id = FreeBranchId();
    if (id == 0) return 0;
    b->links[slot] = CampaignLink{outcome, value, id};
    // The new branch gets this one as its parent, which is what lets DeleteBranch find it when
    // this one goes.
    contents_.branches.emplace(id, CampaignBranch(branch));
    return id;
}

int CCampaign::RemoveLink(uint16_t branch, int32_t outcome) {
    if (!HasBranch(branch)) return kCampaignNoBranch;
    CampaignLink* link = FindLink(branch, outcome);
    if (!link) return kCampaignNoLink;
    // The target is saved and the slot freed before the deletion, because the cascade could erase
    // the branch that holds the link. Outcome and value stay behind in the slot and AddLink
    // overwrites them.
    uint16_t next = link->next;
    link->next = 0;
    // The result is that of the deletion: a link whose target was already gone is still cleared,
    // but the call returns kCampaignNoBranch.
    return DeleteBranch(next);
}

int CCampaign::SetLinkValue(uint16_t branch, int32_t outcome, int32_t value) {
    if (!HasBranch(branch)) return kCampaignNoBranch;
    CampaignLink* link = FindLink(branch, outcome);
    if (!link) return kCampaignNoLink;
    link->value = value;
    return 0;
}

int CCampaign::GetLinkValue(uint16_t branch, int32_t outcome) const {
    const CampaignBranch* b = FindBranch(branch);
    if (!b) return kCampaignNoBranch;
    for (const CampaignLink& link : b->links) {
        if (link.next != 0 && link.outcome == outcome) return link.value;
    }
    // The error codes share the return value with the stored number, so a link whose value is -1
    // or -3 reads like a failure.
    return kCampaignNoLink;
}

int CCampaign::SetLinkOutcome(uint16_t branch, int32_t oldOutcome, int32_t newOutcome) {
    if (!HasBranch(branch)) return kCampaignNoBranch;
    CampaignLink* link = FindLink(branch, oldOutcome);
    if (!link) return kCampaignNoLink;
    // Only the code changes; value and target stay, so the branches behind the link are kept.
    link->outcome = newOutcome;
    return 0;
}

uint16_t CCampaign::SetReplayBranch(uint16_t branch, int32_t replayLimit) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return 0;
    // The old replay branch goes first, with everything created from it, and its id is free again
    // for the search below.
    if (b->replayBranch != 0) {
        uint16_t old = b->replayBranch;
        b->replayBranch = 0;
        DeleteBranch(old);
        b = BranchById(branch);  // the cascade may not remove it (it is the parent), but
        if (!b) return 0;        // a cyclic parent chain read from a file could
    }
    uint16_t id = FreeBranchId();
    if (id == 0) return 0;
    // The replay branch is a child of this one, so deleting this one removes it too, although no
    // link slot points to it.
    contents_.branches.emplace(id, CampaignBranch(branch));
    b = BranchById(branch);
    b->replayBranch = id;
    b->replayLimit = replayLimit;
    return id;
}

uint16_t CCampaign::GetReplayBranch(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->replayBranch : 0;
}

int CCampaign::RemoveReplayBranch(uint16_t branch) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    uint16_t old = b->replayBranch;
    b->replayBranch = 0;
    // The result is dropped on purpose of the return code: a replay branch that no longer exists
    // still counts as removed.
    if (old != 0) DeleteBranch(old);
    return 0;
}

int CCampaign::SetReplayLimit(uint16_t branch, int32_t limit) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    b->replayLimit = limit;
    return 0;
}

int CCampaign::GetReplayLimit(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->replayLimit : kCampaignNoBranch;
}

int CCampaign::SetEndThreshold(uint16_t branch, int threshold) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    // Only the low eight bits are replaced, and the threshold is cut to them. With flags 0x1205, a
    // threshold of 300 (0x12C) is stored as 0x2C, that is 44, and the flags become 0x122C.
    b->flags = (b->flags & ~kBranchEndThresholdMask) | (threshold & kBranchEndThresholdMask);
    return 0;
}

int CCampaign::GetEndThreshold(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? (b->flags & kBranchEndThresholdMask) : 0;
}

int CCampaign::SetBranchEndFlags(uint16_t branch, int32_t value) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    // The value is masked, not shifted, so it must already sit in bits 0x300: kBranchHeroEnding
    // (0x200) is kept, while a plain 2 would clear both bits. Threshold and end of war are
    // untouched.
    b->flags = (b->flags & ~kBranchEndFlagsMask) | (value & kBranchEndFlagsMask);
    return 0;
}

int CCampaign::GetBranchEndFlags(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? (b->flags & kBranchEndFlagsMask) : 0;
}

int CCampaign::SetEndOfWar(bool on) {
    // The end of war holds for the whole campaign but is stored in the flags of branch 1; without
    // that branch it cannot be set and reads as 0.
    CampaignBranch* b = BranchById(1);
    if (!b) return kCampaignNoBranch;
    b->flags = on ? (b->flags | kBranchEndOfWar) : (b->flags & ~kBranchEndOfWar);
    return 0;
}

int CCampaign::IsEndOfWar() const {
    const CampaignBranch* b = FindBranch(1);
    return (b && (b->flags & kBranchEndOfWar)) ? 1 : 0;
}

// Removes the branch, then every branch whose parent no longer exists, and so on until
// none is left whose parent is missing: that is, every branch whose chain of parents runs
// into a missing id. A chain that runs in a circle through existing branches has no
// missing parent and stays. Each branch's chain is walked once (the answer of a walk is
// kept for every branch on it), so even a long chain of branches read from a file is
// cleared in one sweep. Links that pointed at a removed branch stay as they are.
int CCampaign::DeleteBranch(uint16_t branch) {
    auto it = contents_.branches.find(branch);
    if (it == contents_.branches.end()) return kCampaignNoBranch;
    // Erased before the walks, so that its children now have a missing parent. If branch 4 goes, 5
    // (parent 4) is marked for removal, and 6 (parent 5) takes over the answer found for 5.
    contents_.branches.erase(it);

    enum : uint8_t { kUnknown, kKeep, kRemove, kOnPath };
    // One entry for each 16-bit id, so any branch or parent id can index the table without a range
    // check.
    std::vector<uint8_t> fate(0x10000, kUnknown);
    std::vector<uint16_t> path;
    for (const auto& [id, b] : contents_.branches) {
        if (fate[id] != kUnknown) continue;
        path.clear();
        uint16_t at = id;
        uint8_t answer;
        for (;;) {
            if (fate[at] != kUnknown) {
                // kOnPath can only come from the walk in progress, since finished walks overwrite
                // it below. Meeting it means the chain has closed on itself, so the whole path is
                // kept; otherwise the known answer is taken over.
                answer = fate[at] == kOnPath ? uint8_t{kKeep} : fate[at];
                break;
            }
            fate[at] = kOnPath;
            path.push_back(at);
            // at() finds its entry each time: the walk starts at an id from the map and moves on
            // only to a parent that was found there.
            uint16_t parent = contents_.branches.at(at).parent;
            // Must be tested before the lookup of the parent: 0 means none, and taken as a missing
            // id it would remove the start branches.
            if (parent == 0) {
                answer = kKeep;
                break;
            }
            if (!contents_.branches.count(parent)) {
                answer = kRemove;
                break;
            }
            at = parent;
        }
        for (uint16_t p : path) fate[p] = answer;
    }
    // The removal waits until all walks are done. Erasing earlier would upset the loop over the
    // map and the chains still to be followed.
    for (auto b = contents_.branches.begin(); b != contents_.branches.end();) {
        b = fate[b->first] == kRemove ? contents_.branches.erase(b) : std::next(b);
    }
    return 0;
}

int CCampaign::SetBranchMissionFile(uint16_t branch, const std::string& file) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    b->missionFile = file;
    return 0;
}

std::string CCampaign::GetBranchMissionFile(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->missionFile : std::string();
}

int CCampaign::SetBranchMissionTitle(uint16_t branch, const std::string& title) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    b->missionTitle = title;
    return 0;
}

std::string CCampaign::GetBranchMissionTitle(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->missionTitle : std::string();
}

int CCampaign::SetBranchName(uint16_t branch, const std::string& name) {
    CampaignBranch* b = BranchById(branch);
    if (!b) return kCampaignNoBranch;
    b->name = name;
    return 0;
}

std::string CCampaign::GetBranchName(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->name : std::string();
}

int CCampaign::SetBranchVariation(uint16_t branch, int32_t variation) {
    CampaignBranch* b = BranchById(branch);
    // The file holds no negative variation: refused, like a missing branch.
    if (!b || variation < 0) return 1;
    b->variation = variation;
    return 0;
}

int CCampaign::GetBranchVariation(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    // -1 cannot be mistaken for a variation set through SetBranchVariation, which refuses negative
    // numbers.
    return b ? b->variation : -1;
}

uint16_t CCampaign::GetBranchLink(uint16_t branch) const {
    const CampaignBranch* b = FindBranch(branch);
    return b ? b->parent : 0;
}

// The cache is keyed by the file name exactly as given. A miss reads the mission from the
// campaign file's folder; a mission that cannot be read is listed under its file name.
std::string CCampaign::GetMissionTitle(const std::string& missionFile) {
    const std::string& campaignPath = contents_.filePath;
    auto it = missionTitles_.find(missionFile);
    if (it != missionTitles_.end()) return it->second;
    std::string folder;
    size_t slash = campaignPath.find_last_of("\\/");
    // The separator stays on the folder, so "maps/a.cmp" gives "maps/". A campaign path without
    // one leaves the folder empty and the mission is opened by its bare name.
    if (slash != std::string::npos) folder = campaignPath.substr(0, slash + 1);
    std::string title;
    if (!g_missionTitleReader || !g_missionTitleReader(folder + missionFile, &title)) {
        title = missionFile;
    }
    // The fallback is cached as well, so a mission that could not be read is not tried again on
    // later calls.
    missionTitles_.emplace(missionFile, title);
    return title;
}

// ---------------------------------------------------------------------------------------
// States

CampaignState* CCampaign::StateById(uint16_t state) {
    // Id 0 is answered before the map is searched, so the current state always exists and the
    // operations that must not touch it test for 0 themselves.
    if (state == 0) return &current_;
    auto it = contents_.savedStates.find(state);
    return it == contents_.savedStates.end() ? nullptr : &it->second;
}

const CampaignState* CCampaign::StateById(uint16_t state) const {
    if (state == 0) return &current_;
    auto it = contents_.savedStates.find(state);
    return it == contents_.savedStates.end() ? nullptr : &it->second;
}

const CampaignState* CCampaign::FindState(uint16_t state) const { return StateById(state); }

const CampaignState* CCampaign::GetPreviousState() const {
    // Points into previous_, so do not hold it across a call that changes or clears the previous
    // state.
    return previous_ ? &*previous_ : nullptr;
}

int CCampaign::SetCurrentBranch(uint16_t state, uint16_t branch) {
    CampaignState* s = StateById(state);
    if (!s) return -1;
    // The branch is not checked, so 0 can be set to mark the campaign as over.
    s->currentBranch = branch;
    return 0;
}

uint16_t CCampaign::GetCurrentBranch(uint16_t state) const {
    const CampaignState* s = StateById(state);
    // 0 also means that the campaign is over; use FindState to tell that from a missing state.
    return s ? s->currentBranch : 0;
}

// Defines a setter and getter pair for one int32_t field. A missing state gives -1, the same as a
// stored -1.
#define CAMPAIGN_STATE_FIELD(Set, Get, field)                  \
    int CCampaign::Set(uint16_t state, int32_t value) {        \
        CampaignState* s = StateById(state);                   \
        if (!s) return -1;                                     \
        s->field = value;                                      \
        return 0;                                              \
    }                                                          \
    int CCampaign::Get(uint16_t state) const {                 \
        const CampaignState* s = StateById(state);             \
        return s ? s->field : -1;                              \
    }

CAMPAIGN_STATE_FIELD(SetReplayCount, GetReplayCount, replayCount)
CAMPAIGN_STATE_FIELD(SetTotalScore, GetTotalScore, totalScore)
CAMPAIGN_STATE_FIELD(SetStateTally1, GetStateTally1, tally1)
CAMPAIGN_STATE_FIELD(SetStateTally2, GetStateTally2, tally2)
CAMPAIGN_STATE_FIELD(SetStateTally3, GetStateTally3, tally3)
#undef CAMPAIGN_STATE_FIELD

uint16_t CCampaign::FreeSavedStateId() const {
    for (int id = 1; id <= kMaxSavedStateId; ++id) {
        if (!contents_.savedStates.count(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
    }
    return 0;
}

uint16_t CCampaign::NewSavedState() {
    uint16_t id = FreeSavedStateId();
    // The new state is blank, not a copy of the current one; CreateSavedState makes the copy.
    if (id != 0) contents_.savedStates.emplace(id, CampaignState{});
    return id;
}

uint16_t CCampaign::AddSavedState(bool makeCurrent) {
    uint16_t id = NewSavedState();
    // The current state is given up only when an id was found, so a failed call loses no progress.
    if (id != 0 && makeCurrent) current_ = CampaignState{};
    return id;
}

uint16_t CCampaign::CreateSavedState(const std::string& name) {
    // The id is found first, so that the current state is not renamed when nothing can be saved.
    uint16_t id = FreeSavedStateId();
    if (id == 0) return 0;
    current_.name = name;
    // The copy drops the assignment texts, while the current state keeps its own and play can go
    // on.
    contents_.savedStates.emplace(id, CopyCampaignState(current_));
    unsavedProgress_ = false;
    return id;
}

uint16_t CCampaign::ReplaceSavedState(uint16_t state, const std::string& name) {
    // Searches the map directly because StateById would answer 0 with the current state.
    auto it = contents_.savedStates.find(state);
    if (state == 0 || it == contents_.savedStates.end()) return 0;
    current_.name = name;
    it->second = CopyCampaignState(current_);
    unsavedProgress_ = false;
    return state;
}

int CCampaign::ResumeSavedState(uint16_t state) {
    if (state == 0) return -1;
    const CampaignState* saved = StateById(state);
    if (!saved) return -1;
    // A copy, so further play leaves the saved state as it was until ReplaceSavedState is called.
    current_ = CopyCampaignState(*saved);
    unsavedProgress_ = false;
    return 0;
}

int CCampaign::DeleteSavedState(uint16_t state) {
    if (state == 0 || !contents_.savedStates.erase(state)) return -1;
    // The names are cleared with the last saved state; from then on GetAviatorName gives an empty
    // text for the indexes still held by current aviators.
    if (contents_.savedStates.empty()) contents_.aviatorNames.clear();
    return 0;
}

uint16_t CCampaign::FirstSavedState() const { return NextSavedState(0); }

uint16_t CCampaign::NextSavedState(uint16_t state) const {
    auto it = contents_.savedStates.upper_bound(state);
    // Ids run in ascending order, so the first one above 32767 ends the walk.
    if (it == contents_.savedStates.end() || it->first > kMaxSavedStateId) return 0;
    return it->first;
}

int CCampaign::SetSavedStateName(uint16_t state, const std::string& name) {
    if (state == 0) return -1;
    CampaignState* s = StateById(state);
    if (!s) return -1;
    s->name = name;
    return 0;
}

std::string CCampaign::GetSavedStateName(uint16_t state) const {
    if (state == 0) return std::string();
    const CampaignState* s = StateById(state);
    return s ? s->name : std::string();
}

// ---------------------------------------------------------------------------------------
// Aviators

Aviator* CCampaign::AviatorById(int32_t id) {
    auto it = current_.aviators.find(id);
    return it == current_.aviators.end() ? nullptr : &it->second;
}

const Aviator* CCampaign::AviatorById(int32_t id) const {
    auto it = current_.aviators.find(id);
    return it == current_.aviators.end() ? nullptr : &it->second;
}

bool CCampaign::HasAviator(int32_t id) const { return AviatorById(id) != nullptr; }

// A negative name index (an error code passed on) has no block and makes no aviator.
int32_t CCampaign::AddAviator(int32_t nameIndex) {
    int64_t first = 0;
    // The sign is tested separately because integer division rounds toward zero: -2 / 1000 is 0
    // and would pass as block 0.
    if (nameIndex < 0 || !BlockRange(nameIndex / kAviatorsPerBlock, &first)) {
        return kAviatorBlockFull;
    }
    for (int n = 0; n < kAviatorsPerBlock; ++n) {
        int32_t id = static_cast<int32_t>(first + n);
        // Takes the lowest free id of the block, which need not equal the name index. For name
        // index 2005 with 2000 and 2001 in use, the aviator gets id 2002.
        if (!current_.aviators.count(id)) {
            current_.aviators.emplace(id, Aviator(nameIndex));
            return id;
        }
    }
    return kAviatorBlockFull;
}

int CCampaign::GetAviatorNameIndex(int32_t id) const {
    const Aviator* a = AviatorById(id);
    return a ? a->nameIndex : kAviatorNotFound;
}

// Like the state macro, for the current roster. The getters answer kAviatorNotFound (-4) for a
// missing aviator, which differs from the -1 of an aviator without a post.
#define AVIATOR_FIELD(Set, Get, field)                         \
    int CCampaign::Set(int32_t id, int32_t value) {            \
        Aviator* a = AviatorById(id);                          \
        if (!a) return kAviatorNotFound;                       \
        a->field = value;                                      \
        return 0;                                              \
    }                                                          \
    int CCampaign::Get(int32_t id) const {                     \
        const Aviator* a = AviatorById(id);                    \
        return a ? a->field : kAviatorNotFound;                \
    }

AVIATOR_FIELD(SetAviatorGroup, GetAviatorGroup, group)
AVIATOR_FIELD(SetAviatorPlane, GetAviatorPlane, plane)
AVIATOR_FIELD(SetAviatorStation, GetAviatorStation, station)
AVIATOR_FIELD(SetAviatorMissions, GetAviatorMissions, missions)
AVIATOR_FIELD(SetAviatorStrikes, GetAviatorStrikes, strikes)
AVIATOR_FIELD(SetAviatorVictories, GetAviatorVictories, victories)
AVIATOR_FIELD(SetAviatorStatus, GetAviatorStatus, status)
#undef AVIATOR_FIELD

int CCampaign::SetAviatorPost(int32_t id, int32_t group, int32_t plane, int32_t station,
                              const std::string& assignment) {
    Aviator* a = AviatorById(id);
    if (!a) return kAviatorNotFound;
    a->group = group;
    a->plane = plane;
    a->station = station;
    a->assignment = assignment;
    return 0;
}

int CCampaign::ClearAviatorPost(int32_t id, bool clearAssignment) {
    Aviator* a = AviatorById(id);
    if (!a) return kAviatorNotFound;
    // -1 in all three fields means no post. Counts and status stay, and the assignment text goes
    // only when asked.
    a->group = a->plane = a->station = -1;
    if (clearAssignment) a->assignment.clear();
    return 0;
}

int CCampaign::SetAviatorAssignment(int32_t id, const std::string& text) {
    Aviator* a = AviatorById(id);
    if (!a) return kAviatorNotFound;
    a->assignment = text;
    return 0;
}

std::string CCampaign::GetAviatorAssignment(int32_t id) const {
    const Aviator* a = AviatorById(id);
    return a ? a->assignment : std::string();
}

// ---------------------------------------------------------------------------------------
// Aviator names

std::string CCampaign::GetAviatorName(int32_t index) const {
    auto it = contents_.aviatorNames.find(index);
    return it == contents_.aviatorNames.end() ? std::string() : it->second;
}

int32_t CCampaign::AddAviatorName(int32_t block, const std::string& name, int32_t index) {
    // An index of 0 or more is used as it is: the block is ignored and a name already there is
    // overwritten. A negative index asks for a free place in the block.
    if (index >= 0) {
        contents_.aviatorNames[index] = name;
        return index;
    }
    int64_t first = 0;
    if (!BlockRange(block, &first)) return kAviatorBlockFull;
    for (int n = 0; n < kAviatorsPerBlock; ++n) {
        int32_t candidate = static_cast<int32_t>(first + n);
        auto it = contents_.aviatorNames.find(candidate);
        // An empty name counts as a free place, so its index is given out again before higher
        // ones.
        if (it == contents_.aviatorNames.end() || it->second.empty()) {
            contents_.aviatorNames[candidate] = name;
            return candidate;
        }
    }
    return kAviatorBlockFull;
}

int CCampaign::SetAviatorName(int32_t index, const std::string& name) {
    auto it = contents_.aviatorNames.find(index);
    // Refuses an unknown index instead of adding it, so the number of names stays the same.
    if (it == contents_.aviatorNames.end()) return kAviatorNotFound;
    it->second = name;
    return 0;
}

int32_t CCampaign::FindAviatorName(int32_t block, const std::string& name) const {
    int64_t first = 0;
    if (!BlockRange(block, &first)) return kAviatorNotFound;
    // The map is sorted by index, so the search starts at the block's first entry and stops at the
    // next block: block 2 covers 2000 to 2999. The lowest match wins.
    auto it = contents_.aviatorNames.lower_bound(static_cast<int32_t>(first));
    for (; it != contents_.aviatorNames.end() && it->first < first + kAviatorsPerBlock; ++it) {
        // Empty places are skipped, so looking for an empty name finds nothing; upper and lower
        // case count as equal.
        if (!it->second.empty() && platform::EqualNoCase(it->second, name)) return it->first;
    }
    return kAviatorNotFound;
}
