// A mission in memory: its groups of aircraft and vehicles with one flight plan per
// variation, the briefing texts, the mission's own names and sides of the theater's
// facilities, the per-variation defense lists, the custom radio phrases, the host
// settings and the scenario limits; its ".msn" file (both variants), the import of the
// older four-file form, the set-up of a flight and the generated briefing text.
//
// The game keeps the mission of the coming flight in g_pMission and its core record in
// g_pMissionCore, which the flight code reads directly. The editor holds one CMission per
// open document.
//
// Units: positions and altitudes in mission units (world units >> 4, 2 feet); speeds as
// knots x 6400 / 194 for planes and miles per hour x 6400 / 227 for vehicles.
// Results of the operations are small positive codes; 0 is success.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Result codes shared by the editing operations and the file reader and writer.
enum MissionResult : int {
    kMissionOk = 0,
    kMissionBadIndex = 1,        // editing: bad index; Load: dialog cancelled
    kMissionBadKind = 2,         // header kind is not MISN / unsupported extension
    kMissionNoSpace = 4,         // a container could not grow
    kMissionCannotOpen = 5,      // file (or start folder) cannot be opened or created
    kMissionBadHeader = 7,       // header cannot be read or written, or the body not found
    kMissionEmptyTitle = 9,
    kMissionEmptyShort = 11,
    kMissionBadCore = 12,        // MISSION: line
    kMissionBadPlan = 13,        // plan header or target line; Save: plane count or type
                                 // outside what a flight can hold
    kMissionBadGroup = 14,       // GROUPS: line, or the end of the file in the section;
                                 // Save: an escort partner outside the groups
    kMissionGroupsOpen = 15,     // GROUPS: not closed by "Done"
    kMissionWriteFailed = 16,    // a line cannot be written
    kMissionBadWaypoint = 17,    // WAYPOINTS: waypoint line
    kMissionBadFacility = 18,    // AIRFIELDS:, COUNTRIES:, DEFENSES: line; bad defense list
    kMissionListOpen = 19,       // TOWERWARNINGS: or DEFENSES: ended by the end of the file
    kMissionBadHostSettings = 20,
    kMissionBadSpeech = 21,      // SPEECH: line; SPEECH:, long texts ended by the end of file
    kMissionBadScenario = 23,
};

// Import results (ImportOldMission).
constexpr int kImportNoTxtFile = 3;
constexpr int kImportBadFirstLine = 2;

// Waypoint actions.
enum MissionAction : int32_t {
    kActionProceed = 0,
    kActionInitialPoint = 1,
    kActionAttack = 2,
    kActionWaitForEscort = 3,
    kActionBeginEscort = 4,
    kActionReleaseEscort = 5,
    kActionBeginPatrol = 6,
    kActionEndPatrol = 7,
    kActionStart = 8,
    kActionEnd = 9,
};

// Facility kinds (world object types of the sites).
constexpr int kFacilityAirfield = 1;
constexpr int kFacilityFactory = 2;
constexpr int kFacilityDepot = 3;
constexpr int kFacilityPlaneFactory = 5;
constexpr int kFacilityCity = 9;

// Fixed bounds of the containers. A mission from a file or from the host may ask for any
// number of groups, variations, waypoints or planes; the containers refuse to grow past
// these (code 4) so that a bad file cannot exhaust memory. They are far above anything a
// flight can use (81 aircraft slots) or the editor makes (16 waypoints per plan).
constexpr int kMaxMissionGroups = 256;
constexpr int kMaxMissionVariations = 64;
constexpr int kMaxPlanWaypoints = 256;
constexpr int kMaxGroupPlanes = 81;
constexpr int kMaxTowerWarnings = 4096;

constexpr int32_t kNewWaypointPosition = 0x100000;
constexpr int32_t kAreaTargetRadius = 13200;
constexpr int kMissionFileVersion = 5;
constexpr int kPlaneTypeTotal = 62;

// One waypoint of a flight plan: eleven 32-bit words, the last three holding six 16-bit
// words that the file reader sets from the action (not stored in the file).
struct MissionWaypoint {
    int32_t x = 0;          // mission units
    int32_t y = 0;
    int32_t altitude = 0;   // mission units (feet / 2)
    int32_t speed = 0;      // speed word
    int32_t action = 0;     // MissionAction; above 9 unknown
    int32_t priority = 0;   // 0 incidental, 1 secondary, 2 primary objective
    int32_t mode = 0;       // attack: 0 level, 1 dive, 2 strafe, 3 paratroopers, 4 resupply;
                            // begin escort: 0 close, 1 left, 2 advance, 3 right
    int32_t arg = 0;        // attack: 0 primary, 1 secondary target; actions 3..5: the
                            // associated group (refreshed when the file is written)
    std::array<uint16_t, 6> actionWords{};
};

// A target of a flight plan: nine 32-bit words.
struct GroupTarget {
    int32_t objectType = 0;    // world object type, -1 none
    int32_t objectId = 0;      // world object id, -1 none
    int32_t facilityKind = 0;  // kind of the facility the object belongs to, -1 none
    int32_t facilityNumber = 0;
    int32_t regionRadius = 0;  // nonzero (13200) for an area target
    int32_t priority = 0;      // 0 incidental, 1 secondary, 2 primary objective
    int32_t x = 0;             // mission units
    int32_t y = 0;
    int32_t z = 0;
};

// The flight plan of one group in one variation: a header of 20 words, two targets, the
// waypoint count and capacity and the waypoints (capacity long).
struct GroupPlan {
    int32_t planBits = 0;         // bit 0 base re-assignment allowed, bit 1 approximate start
    int32_t groupBits = 0;        // bit 0 starts in flight, 1 cargo, 2 paratroopers,
                                  // 3 activation by perimeter, 4 earliest time, 5 standby,
                                  // 6 activation disabled, 7 hidden from the briefing room
    int32_t planeCount = 0;
    int32_t planeType = 0;        // negative: random (-1 fighter, -2 dive bomber,
                                  // -3 level bomber, -4 vehicle)
    int32_t formation = 0;        // 0 finger four, 1 box, 2 trail, 3 tight V, 4 convoy, 5 vics
    int32_t fuel = 0;             // percent
    int32_t bombs = 0;            // -1 a torpedo
    int32_t baseAirfield = 0;
    int32_t recoveryAirfield = 0; // 0 = the base airfield
    int32_t detectFrom = 0;       // activation detection classes: 0 identification,
    int32_t detectTo = 0;         // 1 visual, 2 radar; the set-up keeps the distance here
    int32_t approxMiles = 0;      // start position approximate within this many miles
    int32_t morale = 0;           // 0..3, negative random
    int32_t attentiveness = 0;    // 0..4, negative random
    int32_t skill = 0;            // 0..3, negative random
    int32_t earliestTime = 0;
    int32_t earliestSpread = 0;
    int32_t priority = 0;
    int32_t recoveryPriority = 0;
    int32_t deactivation = 0;     // 0 at recovery, 1 last waypoint, 2 radar, 3 visual range
    GroupTarget primary;
    GroupTarget secondary;
    int32_t waypointCount = 0;
    int32_t waypointCapacity = 0;
    std::vector<MissionWaypoint> waypoints;  // waypointCapacity long
};

// Group bits of a plan (GroupPlan::groupBits), as the flight, the briefing and the editor
// read them.
enum : int32_t {
    kPlanStartsInFlight = 0x1,
    kPlanCargo = 0x2,
    kPlanParatroopers = 0x4,
    kPlanPerimeterStart = 0x8,
    kPlanTimedStart = 0x10,
    kPlanStandby = 0x20,
    kPlanStartDisabled = 0x40,
    kPlanHiddenFromBriefing = 0x80,
};

// Whether a target line names a target: an area (region radius), a facility (its kind and
// number), or an object (ids from 1; 0 and -1 are no object).
bool IsTargetPresent(const GroupTarget& target);
// A Begin escort waypoint's escort flies detached (left, advance or right of its charge,
// the first parameter) rather than close.
inline bool IsDetachedEscort(const MissionWaypoint& wp) { return wp.mode != 0; }

// The estimated time in seconds from the start of the plan to its waypoint: the climb at
// the type's rate and climb speed, the legs at their waypoints' speeds, the detour over the
// target after an initial point, the last leg to the recovery field.
int32_t EstimateWaypointTime(const GroupPlan& plan, int waypoint);

// The 20 header words of a plan by index (file order).
int32_t& PlanHeaderWord(GroupPlan& plan, int index);
int32_t PlanHeaderWord(const GroupPlan& plan, int index);
// The nine words of a target by index.
int32_t& TargetWord(GroupTarget& target, int index);
int32_t TargetWord(const GroupTarget& target, int index);

// One group slot: nine 32-bit words, the last being the plans (variation capacity long).
struct MissionGroupInfo {
    int32_t side = 0;                 // 1..3
    int32_t nationality = 0;          // 0..6
    int32_t interceptPreference = 0;  // 0 any plane, 1 any vehicle, 2 bombers, 3 fighters, 4 none
    int32_t associatedGroup = 0;      // escort partner
    int32_t playerPlace = 0;          // the player's place in the group, 0 the leader
    int32_t playerRole = 0;           // 0 none, 1 crew, 2 fly with, 3 lead, 4 command wing
    int32_t unused = 0;               // not stored in the file
    int32_t identity = 0;             // group identity number
    std::vector<GroupPlan> plans;     // one per variation slot
};

// A range triple of the host settings, in yards.
struct RangeTriple {
    int32_t nominal = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// Range triples in core order.
enum : int {
    kRangeRadarBombers = 0,
    kRangeRadarFighters = 1,
    kRangeVisualBombers = 2,
    kRangeVisualFighters = 3,
    kRangeIconBombers = 4,
    kRangeIconFighters = 5,
};

// Host option bits.
enum : uint8_t {
    kHostCounters = 0x01,
    kHostAllInformation = 0x02,
    kHostRadar = 0x04,
    kHostTowerWarnings = 0x08,
    kHostEasyLandings = 0x10,
    kHostOwnSettings = 0x80,
};

// The mission's core record.
struct MissionCore {
    int32_t playerGroup = 0;
    std::array<int32_t, 3> sideForce{};  // force 1..8 of sides A, B, C; 0 none
    int32_t missionRole = 0;             // 1 pilot, 2 group lead, 3 wing commander
    int32_t era = 0;                     // 0 WWII, 1 WWI, 2 Korean War
    int32_t theater = 0;                 // 0..7
    int32_t options = 0;                 // bit 0 randomness enabled
    std::array<RangeTriple, 6> ranges{};
    uint8_t gunsRange = 0;
    uint8_t ammoLoad = 0;
    uint8_t difficulty = 0;
    uint8_t difficulty1 = 0;
    uint8_t difficulty2 = 0;
    uint8_t hostOptions = 0;
    uint8_t enemyToughness = 0;
    uint8_t friendlyToughness = 0;
    uint8_t bomberToughness = 0;
    int32_t variationCapacity = 0;
    int32_t groupCapacity = 0;
    int32_t currentVariation = 0;
    int32_t shownGroup = 0;     // selection of the briefing rooms' map (the flown group)
    int32_t shownWaypoint = 0;
    int32_t variationCount = 0;
    int32_t groupCount = 0;
    std::vector<MissionGroupInfo> groups;  // groupCapacity long
    int32_t towerWarningCapacity = 0;
    int32_t towerWarningCount = 0;
    std::vector<int32_t> towerWarnings;  // towerWarningCapacity long; 0 = a free slot

    // The plan of a group in a variation, or null when either is outside the slots.
    GroupPlan* Plan(int group, int variation);
    const GroupPlan* Plan(int group, int variation) const;
};

// The escort partner of a group, or -1 when it has none (-1, its own index or a group
// outside the mission stand for none).
int32_t AssociatedGroupOf(const MissionCore& core, int group);

// Shows a message to the user (allocation failures, import messages). The front end
// installs a message box; until then the text goes to stderr.
using MissionMessageFn = std::function<void(const std::string& text)>;
void SetMissionMessageBox(MissionMessageFn show);
void ShowMissionMessage(const std::string& text);

// The open-file dialog of CMission::Load for a name without an extension: gets the filter
// text, returns true with the chosen full path, false when cancelled. Without one every
// dialog counts as cancelled. The program installs none: its rooms always name the file.
using MissionOpenDialogFn = std::function<bool(const std::string& filter, std::string* path)>;
void SetMissionOpenDialog(MissionOpenDialogFn dialog);

// Registers the mission module's default (English) strings with the string table.
void RegisterMissionStrings();

class CMission {
public:
    CMission();
    virtual ~CMission();
    CMission(const CMission&) = delete;
    CMission& operator=(const CMission&) = delete;

    // Virtual slots 0..2: the file operations.
    virtual int Load(const std::string& fileName, int plain);
    virtual int Save(const std::string& fileName, int plain);
    virtual int ReadTitleAndDescription(const std::string& fileName, int32_t* pointOfView);

    void Reset();
    MissionCore* GetCore() { return &m_core; }
    const MissionCore* GetCore() const { return &m_core; }

    // Structure editing: 0 done, 1 bad index, 4 a container could not grow.
    int IsBadIndex(int group, int variation, int waypoint) const;
    int AddGroup(int index);
    int DeleteGroup(int index);
    int AddVariation(int source, int index);
    int DeleteVariation(int index);
    int InsertWaypoint(int group, int variation, int index);
    int DeleteWaypoint(int group, int variation, int index);
    int GrowGroups();
    int GrowVariations();
    int GrowWaypoints(int group, int variation);
    void InitGroup(int group);
    void InitGroupPlan(int group, int variation);
    void InitWaypoint(int group, int variation, int waypoint);
    void InitNewPlan(int group, int variation);

    // Group texts.
    std::string GetGroupName(int group) const;
    int SetGroupName(int group, const std::string& text);
    std::string GetGroupCode(int group) const;
    int SetGroupCode(int group, const std::string& text);
    std::string GetGroupInsignia(int group) const;
    int SetGroupInsignia(int group, const std::string& text);
    std::string GetCallSign(int group, int variation, int plane) const;
    int SetCallSign(int group, int variation, int plane, const std::string& text);
    std::string GetWaypointComment(int group, int variation, int waypoint) const;
    int SetWaypointComment(int group, int variation, int waypoint, const std::string& text);
    std::string GetWaypointNote(int group, int variation, int waypoint) const;
    int SetWaypointNote(int group, int variation, int waypoint, const std::string& text);
    std::string GetTargetName(int group, int variation, int target) const;
    int SetTargetName(int group, int variation, int target, const std::string& text);

    // Mission texts. GetTitle is the list title that ReadTitleAndDescription read; the
    // mission's own title is GetMissionTitle.
    const std::string& GetTitle() const { return m_listTitle; }
    const std::string& GetListShortDescription() const { return m_listShortDescription; }
    const std::string& GetMissionTitle() const { return m_title; }
    void SetTitle(const std::string& text) { m_title = text; }
    const std::string& GetShortDescription() const { return m_shortDescription; }
    void SetShortDescription(const std::string& text) { m_shortDescription = text; }
    const std::string& GetLongDescription() const { return m_longDescription; }
    void SetLongDescription(const std::string& text) { m_longDescription = text; }
    const std::string& GetDebriefDescription() const { return m_debriefDescription; }
    void SetDebriefDescription(const std::string& text) { m_debriefDescription = text; }

    // Flag members (bits of the file's flags word).
    int GetFileVersion() const { return m_fileVersion; }
    int GetPointOfView() const { return m_pointOfView; }
    void SetPointOfView(int value) { m_pointOfView = value & 0xF; }
    int IsEnciphered() const { return m_enciphered; }
    int IsEncrypted() const { return m_writeKey != 0; }
    int IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(int on) { m_readOnly = on ? 1 : 0; }
    int IsOnlineBriefing() const { return m_onlineBriefing; }
    void SetOnlineBriefing(int on) { m_onlineBriefing = on ? 1 : 0; }
    int GetHostSettingsFlag() const { return m_ownHostSettings; }
    void SetHostSettingsFlag(int on) { m_ownHostSettings = on ? 1 : 0; }
    int IsWhatIfMission() const { return m_whatIf; }
    void SetWhatIfMission(int on) { m_whatIf = on ? 1 : 0; }
    int GetFlag15() const { return m_flag15; }
    void SetFlag15(int on) { m_flag15 = on ? 1 : 0; }
    int GetProbedFlag15() const { return m_probedFlag15; }
    int GetProbedOnlineBriefing() const { return m_probedOnlineBriefing; }
    int IsScenario() const { return m_scenario; }
    uint32_t GetReadKey() const { return m_readKey; }
    uint32_t GetWriteKey() const { return m_writeKey; }
    void SetEncryption(int on);
    // The flags word the writer writes for the current members.
    uint32_t BuildFlagsWord() const;

    int GetScenarioLimits(int32_t* totalTurnOut, int32_t* defensiveAdvantage,
                          int32_t* defensiveLives, int32_t* offensiveBombers) const;
    int SetScenarioLimits(int32_t totalTurnOut, int32_t defensiveAdvantage, int32_t defensiveLives,
                          int32_t offensiveBombers);

    // Facilities (kinds 1, 2, 3, 5, 9).
    std::string LookupFacilityName(int kind, int32_t number) const;
    int StoreFacilityName(int kind, int32_t number, const std::string& text);
    std::string GetFacilityName(int32_t number) const { return LookupFacilityName(1, number); }
    int SetFacilityName(int32_t number, const std::string& text) { return StoreFacilityName(1, number, text); }
    int32_t GetFacilitySide(int kind, int32_t number) const;  // 16-bit side, 0xFFFF none
    int SetFacilitySide(int kind, int32_t number, int32_t side);
    int IsInDefenseList(int kind, int32_t number, int variation) const;
    int SetInDefenseList(int kind, int32_t number, int variation, int on);

    int HasTowerWarning(int32_t value) const;
    int SetTowerWarning(int32_t value, int on);

    // Speech phrases (event 0..20, variant 0..9).
    std::string GetSpeechPhrase(int event, int variant) const;
    int HasSpeechPhrase(int event, int variant) const;
    int SetSpeechPhrase(int event, int variant, const std::string& text);
    int ClearSpeechPhrase(int event, int variant);

    // Force tables.
    static int DefaultPlaneForForce(int force);
    static int DefaultNationalityForForce(int force);
    static int IsNationalityAllowed(int force, int nationality);
    static int IsPlaneAllowed(int force, int planeType);
    static int DefaultPlaneForSide(int force) { return DefaultPlaneForForce(force); }
    static int NationalityOfForce(int force) { return DefaultNationalityForForce(force); }
    static int IsNationalityOfForce(int force, int nationality) {
        return IsNationalityAllowed(force, nationality);
    }

    // The file (the reader and writer and their line operations).
    int ReadMsnFile(const std::string& fileName, int plain);
    int WriteMsnFile(const std::string& fileName, int plain);
    std::string ReadLine();
    int WriteLine(const std::string& text);
    std::string ReadTextBlock();
    std::string ReadQuotedString(const std::string& line, int n);
    static int MatchSectionKeyword(const std::string& line);
    int ReadMissionSection();
    int ReadWaypointsSection();
    int ReadGroupPlan(int group, int variation);
    int ReadGroupsSection();
    int ReadAirfieldsSection();
    int ReadTowerWarningsSection();
    int ReadHostSettingsSection();
    int ReadDefensesSection();
    int ReadCountriesSection();
    int ReadListSection(int atEnd, const std::function<int(const std::string&)>& take);
    int ReadSpeechSection();
    int ReadLongDescription();
    int ReadDebriefDescription();
    int ReadScenarioSection();

    // The older four-file form.
    int ImportOldMission(const std::string& fileName);
    static int TheaterOfOldAirfield(int airfield);
    static int PriorityOfOldCode(int32_t value);

    // Set-up for a flight.
    void ApplyFacilities();
    void ApplyHostSettings(int preset);
    void SetupFlightWorld();
    void ApplyDefenses();
    static int32_t FindGunSite(int32_t objectId);

    // Briefing.
    std::string GetGroupBriefing(int group, int variation) const;
    int32_t GetWaypointTime(int group, int variation, int waypoint) const;
    static std::string GetPlaneTypeName(int planeType);
    static std::string GetObjectTypeName(int objectType);

private:
    struct VariationTexts {
        std::vector<std::vector<std::string>> notes;      // per group slot, per waypoint
        std::vector<std::vector<std::string>> comments;   // per group slot, per waypoint
        std::vector<std::vector<std::string>> callSigns;  // per group slot, per plane
        std::vector<std::string> primaryNames;            // per group slot
        std::vector<std::string> secondaryNames;          // per group slot
        std::array<std::set<int32_t>, 5> defenses;        // per facility kind
    };
    using WaypointTexts = std::vector<std::vector<std::string>> VariationTexts::*;
    std::string GetWaypointText(WaypointTexts list, int group, int variation, int waypoint) const;
    int SetWaypointText(WaypointTexts list, int group, int variation, int waypoint, const std::string& text);

    struct FacilityTables {
        std::map<int32_t, std::string> names;
        std::map<int32_t, int16_t> sides;
    };

    // The reader's source: the body text in memory and a position in it.
    struct LineSource {
        std::string text;
        size_t pos = 0;
        bool atEnd = false;
    };

    static int KindIndex(int kind);
    void NewVariationTexts(VariationTexts* texts) const;
    void SwapContents(CMission& other);
    int ReadBody();
    int ValidateAfterRead();
    int CheckBeforeWrite() const;
    int WriteBody();
    int ImportOldMissionInto(const std::string& fileName);
    std::string QuoteText(const std::string& text, bool singleLine = false) const;

    int SetGroupText(std::vector<std::string>& list, int group, const std::string& text);
    void RenumberPartners(int skip, const std::function<int32_t(int32_t)>& map);

    std::array<FacilityTables, 5> m_facilities;  // kinds 1, 2, 3, 9, 5
    std::map<int32_t, std::string> m_speech;     // key event x 10 + variant
    std::string m_title;
    std::string m_shortDescription;
    std::string m_longDescription;
    std::string m_debriefDescription;
    std::string m_listTitle;
    std::string m_listShortDescription;
    std::vector<VariationTexts> m_variationTexts;  // per variation slot
    std::vector<std::string> m_groupCodes;         // per group slot
    std::vector<std::string> m_groupNames;
    std::vector<std::string> m_groupInsignia;
    MissionCore m_core;
    uint32_t m_readKey = 0;
    uint32_t m_writeKey = 0;
    int m_fileVersion = 0;
    int m_pointOfView = 0;
    int m_enciphered = 1;
    int m_readOnly = 0;
    int m_onlineBriefing = 0;
    int m_ownHostSettings = 0;
    int m_whatIf = 0;
    int m_flag15 = 0;
    int m_probedFlag15 = 0;
    int m_probedOnlineBriefing = 0;
    int m_scenario = 0;
    int32_t m_totalTurnOutLimit = 50;
    int32_t m_defensiveAdvantageLimit = 50;
    int32_t m_defensiveLivesLimit = 2;
    int32_t m_offensiveBomberLimit = 50;

    // Open only inside one file operation.
    LineSource m_in;
    std::FILE* m_out = nullptr;
    bool m_writeFailed = false;
};

// The mission of the coming flight and its core record.
extern CMission* g_pMission;
extern MissionCore* g_pMissionCore;

// Flight-code accessors of g_pMission (which must be set).
std::string MissionGroupCode(int group);
std::string MissionCallSign(int group, int variation, int plane);
// A custom phrase of the speech event chosen at random, or null when the mission has none.
// The text stays valid until the next call.
const char* MissionSpeech(int event);
// CMission::ApplyDefenses of g_pMission when it is set.
void MissionApplyDefenses();
