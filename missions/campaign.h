// A campaign: a graph of branches (each one mission of a mission file and a variation of
// it, with up to eight outcome links to the branches that follow), the player's progress
// through it (the current state with its roster of aviators), any number of saved states,
// the aviator names, a title and a description. The ".cmp" file holds all but the current
// state (campaign_file.cpp); starting, advancing and taking back a step is
// campaign_progress.cpp.
//
// Identifiers:
// - branch id: 16-bit; 1, 2 and 3 are the start branches, branches made by the editing
//   operations take the first free id from 4 upward; 0 means "none".
// - saved state id: 1..32767; in the state accessors id 0 means the current state.
// - aviator id and name index: aviator block x 1000 + n (n 0..999). The block is the
//   nationality (0..6) of the mission group the aviator flies with, the same number under
//   which the name files store their names, so that an aviator keeps his id from one
//   mission of the campaign to the next. An aviator and his name share the block.
//
// Every operation returns its documented small code; nothing is shown to the user here and
// no exception leaves the class.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

constexpr int kCampaignLinkSlots = 8;
constexpr int kCampaignDefaultReplayLimit = 3;
constexpr int kAviatorsPerBlock = 1000;
constexpr int kMaxSavedStateId = 32767;

// Results of the branch operations.
constexpr uint16_t kCampaignLinksFull = 0xFFFE;  // AddLink: all eight slots are in use
constexpr int kCampaignNoBranch = -1;
constexpr int kCampaignNoLink = -3;
// Results of the aviator operations.
constexpr int kAviatorBlockFull = -2;
constexpr int kAviatorNotFound = -4;

// Outcome bits passed by the debriefing, and the two link variants of an outcome.
constexpr int32_t kOutcomeHighScore = 0x20;  // taken when the mission score reaches the value
constexpr int32_t kOutcomeFallback = 0x40;   // taken when the high-score link is not

// Flag word of a branch.
constexpr int32_t kBranchEndThresholdMask = 0xFF;
constexpr int32_t kBranchEndFlagsMask = 0x300;
constexpr int32_t kBranchHeroEnding = 0x200;
constexpr int32_t kBranchEndOfWar = 0x1000;  // branch 1 only

// Aviator status values.
constexpr int32_t kAviatorAvailable = 0;
constexpr int32_t kAviatorMissing = 1;
constexpr int32_t kAviatorPrisoner = 2;
constexpr int32_t kAviatorDeceased = 3;
constexpr int32_t kAviatorInPlayerFlight = 10;

// String resources of the campaign module.
constexpr uint32_t IDS_CAMPAIGN_NOVICE_START = 20550;
constexpr uint32_t IDS_CAMPAIGN_VETERAN_START = 20551;
constexpr uint32_t IDS_CAMPAIGN_ACE_START = 20552;
constexpr uint32_t IDS_CAMPAIGN_FILE_FILTER = 20565;
constexpr uint32_t IDS_ALL_FILES_FILTER = 20566;

// Registers the default texts of the campaign module (safe to call more than once).
void RegisterCampaignStrings();

struct CampaignLink {
    int32_t outcome = 0;  // outcome bits, optionally with kOutcomeHighScore or kOutcomeFallback
    int32_t value = 0;    // score threshold of a high-score link
    uint16_t next = 0;    // following branch; 0 = the slot is free
};

struct CampaignBranch {
    std::string missionFile;   // with ".msn"
    std::string missionTitle;  // from the campaign's mission title cache
    std::string name;
    std::array<CampaignLink, kCampaignLinkSlots> links{};
    int32_t variation = 0;
    uint16_t parent = 0;  // the branch this one was created from
    int32_t flags = 0;    // end threshold, end flags, end of war (see above)
    int32_t replayLimit = kCampaignDefaultReplayLimit;
    uint16_t replayBranch = 0;

    CampaignBranch() = default;
    explicit CampaignBranch(uint16_t parentId) : parent(parentId) {}
};

struct Aviator {
    int32_t group = -1;  // post: mission group, plane of the group, crew station (-1 none)
    int32_t plane = -1;
    int32_t station = -1;
    int32_t missions = 0;
    int32_t strikes = 0;
    int32_t victories = 0;
    int32_t status = kAviatorAvailable;
    std::string assignment;  // call sign of the plane he flies in; never stored in the file
    int32_t nameIndex = 0;

    Aviator() = default;
    explicit Aviator(int32_t index) : nameIndex(index) {}
};

struct CampaignState {
    std::string name;
    std::map<int32_t, Aviator> aviators;
    int32_t replayCount = 0;
    int32_t totalScore = 0;
    int32_t tally1 = 0;
    int32_t tally2 = 0;
    int32_t tally3 = 0;
    uint16_t currentBranch = 0;  // 0: the campaign is over
};

// Everything the campaign file holds, kept together so that a file is read into a copy
// and takes effect only when the whole file was good.
struct CampaignContents {
    std::map<uint16_t, CampaignBranch> branches;
    std::map<uint16_t, CampaignState> savedStates;
    std::map<int32_t, std::string> aviatorNames;
    std::string filePath;
    std::string title;
    std::string description;
    int readKey = 0;
};

// Reads the list title of a mission file (full path). Returns true and the title, or false
// when the file cannot be read. The default reads it with CMission::ReadTitleAndDescription;
// null restores the default.
using MissionTitleReader = std::function<bool(const std::string& path, std::string* title)>;
void SetMissionTitleReader(MissionTitleReader reader);

// Asks the user for a campaign file to open (the file must exist). `filter` is the dialog's
// filter text. Returns false when the user cancels. Without one a folder given to
// CCampaign::Load counts as cancelled. The program installs none: its rooms always name the
// campaign file.
using CampaignOpenDialog =
    std::function<bool(const std::string& filter, std::string* chosenPath)>;
void SetCampaignOpenDialog(CampaignOpenDialog dialog);

class CCampaign {
public:
    CCampaign();
    virtual ~CCampaign();
    CCampaign(const CCampaign&) = delete;
    CCampaign& operator=(const CCampaign&) = delete;

    // ---- The campaign file (campaign_file.cpp) ----
    // Reads a ".cmp" file, or asks for one when `path` names a folder. branchesOnly skips
    // the aviator sections. 0 ok, 1 cancelled, 2 not a campaign file, 5 cannot open, or a
    // reader code (9, 10, 11, 17, 18, 19, -1). A failed read leaves the campaign unchanged.
    virtual int Load(const std::string& path, bool branchesOnly);
    // Writes the campaign to `path`: 0 ok, 5 cannot create or replace the file, 7 a header
    // write failed, 16 a line could not be written. The previous file is kept on failure.
    virtual int Save(const std::string& path);
    // Writes the campaign to the path it was last loaded from.
    int SaveAs();
    int ReadCmpFile(const std::string& path, bool branchesOnly);
    int WriteCmpFile(const std::string& path);
    // A new write key from the clock (on) or 0, plain text (off).
    void SetCipherKey(bool on);
    bool IsEnciphered() const { return writeKey_ != 0; }
    int GetWriteKey() const { return writeKey_; }
    int GetReadKey() const { return contents_.readKey; }

    // Line operations of the file, valid while ReadCmpFile or WriteCmpFile runs. ReadLine
    // gives the next deciphered line with its line end ("\n"), "" at the end of the file;
    // WriteLine enciphers a text with the write key and writes it with its line ends
    // (0, or 16 when it could not be written). ReadTextBlock reads a line and gives its
    // first quoted text, nothing when the line does not start with a double quote.
    std::string ReadLine();
    int WriteLine(const std::string& text);
    std::optional<std::string> ReadTextBlock();
    // Reads lines up to "Done" or the end of the file; 0.
    int SkipSection();
    // The section readers, each on the lines after its keyword up to "Done": 0, or the
    // section's code on a bad line or the end of the file (branches 10, saved states 11,
    // aviator names 18, aviator data 19, or -1 for aviator data of no saved state). What
    // they read goes into the campaign.
    int ReadBranchSection();
    int ReadStateSection();
    int ReadAviatorNames();
    int ReadAviatorData();

    // Text helpers of the file format.
    // The n-th quoted text of a line: after the (2n - 1)-th double quote up to the next
    // double quote or the end of the line; "" when the line has fewer quotes.
    static std::string ReadQuotedString(const std::string& line, int n);
    // Keyword number 1..7 of a whole line (line end included), 0 for any other line.
    static int MatchSectionKeyword(const std::string& line);

    const std::string& GetFilePath() const { return contents_.filePath; }
    const std::string& GetTitle() const { return contents_.title; }
    void SetTitle(const std::string& title) { contents_.title = title; }
    const std::string& GetDescription() const { return contents_.description; }
    void SetDescription(const std::string& text) { contents_.description = text; }

    // ---- Branches ----
    bool HasBranch(uint16_t branch) const;
    int GetBranchCount() const { return static_cast<int>(contents_.branches.size()); }
    // Branch ids in ascending order.
    uint16_t FirstBranch() const;
    uint16_t NextBranch(uint16_t branch) const;  // 0 after the last
    const CampaignBranch* FindBranch(uint16_t branch) const;

    uint16_t GetLinkTarget(uint16_t branch, int32_t outcome) const;
    uint16_t AddLink(uint16_t branch, int32_t outcome, int32_t value);
    int RemoveLink(uint16_t branch, int32_t outcome);
    int SetLinkValue(uint16_t branch, int32_t outcome, int32_t value);
    int GetLinkValue(uint16_t branch, int32_t outcome) const;
    int SetLinkOutcome(uint16_t branch, int32_t oldOutcome, int32_t newOutcome);
    uint16_t SetReplayBranch(uint16_t branch, int32_t replayLimit);
    uint16_t GetReplayBranch(uint16_t branch) const;
    int RemoveReplayBranch(uint16_t branch);
    int SetReplayLimit(uint16_t branch, int32_t limit);
    int GetReplayLimit(uint16_t branch) const;
    int SetEndThreshold(uint16_t branch, int threshold);
    int GetEndThreshold(uint16_t branch) const;
    int SetBranchEndFlags(uint16_t branch, int32_t value);
    int GetBranchEndFlags(uint16_t branch) const;
    int SetEndOfWar(bool on);
    int IsEndOfWar() const;
    int DeleteBranch(uint16_t branch);
    int SetBranchMissionFile(uint16_t branch, const std::string& file);
    std::string GetBranchMissionFile(uint16_t branch) const;
    int SetBranchMissionTitle(uint16_t branch, const std::string& title);
    std::string GetBranchMissionTitle(uint16_t branch) const;
    int SetBranchName(uint16_t branch, const std::string& name);
    std::string GetBranchName(uint16_t branch) const;
    int SetBranchVariation(uint16_t branch, int32_t variation);
    int GetBranchVariation(uint16_t branch) const;
    uint16_t GetBranchLink(uint16_t branch) const;  // the parent
    // Title of a mission file from the cache, read from the campaign's folder on first use.
    std::string GetMissionTitle(const std::string& missionFile);

    // ---- States (0 = the current state, else a saved state) ----
    // A flight's outcome changes the counts through ChooseNextBranch and a file brings them
    // in; the setters set one value of a state, as the tests build states.
    int SetCurrentBranch(uint16_t state, uint16_t branch);
    uint16_t GetCurrentBranch(uint16_t state) const;
    int SetReplayCount(uint16_t state, int32_t count);
    int GetReplayCount(uint16_t state) const;
    int SetTotalScore(uint16_t state, int32_t score);
    int GetTotalScore(uint16_t state) const;
    int SetStateTally1(uint16_t state, int32_t value);
    int SetStateTally2(uint16_t state, int32_t value);
    int SetStateTally3(uint16_t state, int32_t value);
    int GetStateTally1(uint16_t state) const;
    int GetStateTally2(uint16_t state) const;
    int GetStateTally3(uint16_t state) const;

    uint16_t NewSavedState();
    // NewSavedState that, asked to, also makes an empty state current (the editor's
    // "Saved States > Add"). 0 when no id is free.
    uint16_t AddSavedState(bool makeCurrent);
    uint16_t CreateSavedState(const std::string& name);
    // The saved state `state` made again from the current state under `name`, in its place;
    // 0 when there is no such state.
    uint16_t ReplaceSavedState(uint16_t state, const std::string& name);
    int ResumeSavedState(uint16_t state);
    int DeleteSavedState(uint16_t state);
    uint16_t FirstSavedState() const;
    uint16_t NextSavedState(uint16_t state) const;
    int SetSavedStateName(uint16_t state, const std::string& name);
    std::string GetSavedStateName(uint16_t state) const;
    const CampaignState* FindState(uint16_t state) const;  // 0 = current
    const CampaignState* GetPreviousState() const;

    // ---- Aviators of the current state ----
    int32_t AddAviator(int32_t nameIndex);
    bool HasAviator(int32_t id) const;
    int GetAviatorNameIndex(int32_t id) const;
    int SetAviatorGroup(int32_t id, int32_t group);
    int GetAviatorGroup(int32_t id) const;
    int SetAviatorPlane(int32_t id, int32_t plane);
    int GetAviatorPlane(int32_t id) const;
    int SetAviatorStation(int32_t id, int32_t station);
    int GetAviatorStation(int32_t id) const;
    int SetAviatorPost(int32_t id, int32_t group, int32_t plane, int32_t station,
                       const std::string& assignment);
    int ClearAviatorPost(int32_t id, bool clearAssignment);
    int SetAviatorMissions(int32_t id, int32_t value);
    int GetAviatorMissions(int32_t id) const;
    int SetAviatorStrikes(int32_t id, int32_t value);
    int GetAviatorStrikes(int32_t id) const;
    int SetAviatorVictories(int32_t id, int32_t value);
    int GetAviatorVictories(int32_t id) const;
    int SetAviatorStatus(int32_t id, int32_t status);
    int GetAviatorStatus(int32_t id) const;
    int SetAviatorAssignment(int32_t id, const std::string& text);
    std::string GetAviatorAssignment(int32_t id) const;

    // ---- Aviator names ----
    std::string GetAviatorName(int32_t index) const;
    int32_t AddAviatorName(int32_t block, const std::string& name, int32_t index);
    // Renames an existing name (the game and the editor add names, the tests rename them).
    int SetAviatorName(int32_t index, const std::string& name);
    int32_t FindAviatorName(int32_t block, const std::string& name) const;
    int GetAviatorNameCount() const { return static_cast<int>(contents_.aviatorNames.size()); }

    // ---- Progress (campaign_progress.cpp) ----
    int StartNew(uint16_t startBranch);
    int ChooseNextBranch(uint32_t outcome, int32_t score, int32_t add1, int32_t add2,
                         int32_t add3);
    int CommitNextBranch(bool keep);
    // Set by ChooseNextBranch; cleared by CreateSavedState, ResumeSavedState, StartNew and
    // by committing the step that ends the campaign.
    bool HasUnsavedProgress() const { return unsavedProgress_; }

private:
    CampaignState* StateById(uint16_t state);
    const CampaignState* StateById(uint16_t state) const;
    CampaignBranch* BranchById(uint16_t branch);
    Aviator* AviatorById(int32_t id);
    const Aviator* AviatorById(int32_t id) const;
    CampaignLink* FindLink(uint16_t branch, int32_t outcome);
    uint16_t FreeBranchId() const;
    uint16_t FreeSavedStateId() const;
    int ReadBody(bool branchesOnly);

    CampaignContents contents_;
    CampaignState current_;
    std::optional<CampaignState> previous_;
    std::map<std::string, std::string> missionTitles_;  // mission file -> title, never pruned
    int writeKey_ = 0;
    bool unsavedProgress_ = false;
    // Open only inside ReadCmpFile and WriteCmpFile.
    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    bool writeFailed_ = false;
};

// The folder of a campaign's missions: the campaign file's path without its extension (the
// file name up to its last '.'; a name without one is taken whole). The game's campaign
// rooms read a branch's mission from there and the editor lists and keeps them there.
std::string CampaignMissionDir(const std::string& campaignPath);

// The campaign in play, or null.
extern CCampaign* g_pCampaign;

// A copy of a state for saving or resuming: every value and aviator, but no aviator keeps
// his assignment text.
CampaignState CopyCampaignState(const CampaignState& state);
