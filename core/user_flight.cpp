// The flight and view preferences of the user object: section "Flight", the per-plane
// sections, "Flight Window Resolution", "ScreenModes" and "View Settings".
#include <cstdio>
#include <mutex>

#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "core/report_display.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/base/text.h"

// Keeps the player's flight and view choices in members of the user object and in a few
// program-wide values, and mirrors them in the profile. The Load steps fill memory from the
// profile at start-up; after that a setter changes memory first and then writes its key, so a new
// value stands in memory even when the write reports failure. The window size has to be applied
// before LoadScreenModes, because the cockpit art index is looked up from the window class. Stores
// and fuel are kept per plane, in a section named after the plane, and are judged against type
// facts that come in through callbacks.
int16_t g_chosenPlane = 0;
int16_t g_takeoffField = 0;
int32_t g_CockpitArtIndex = 0;
int32_t g_ArtDetail = 0;
int32_t g_ArtResolution = 0;
int32_t g_CombatViewAllowed = 0;
int32_t g_FullScreenViewAllowed = 0;
std::array<int32_t, 5> g_DetailFlags{};
ViewLevelTables g_ViewLevelTables;

namespace {

constexpr const char* kFlight = "Flight";

// Realism presets 0..2.
constexpr int32_t kRealityPresets[3] = {0x401, 0x421, 0x43F};
// Cockpit view presets 0..2.
constexpr int32_t kViewsPresets[3] = {1, 0x7187DF, -1};
// Detail presets 0..2 and the defaults of sets 0..4.
constexpr int32_t kDetailPresets[3] = {0x3130100, 0x3BF3110, 0x3FF71D0};
// Each default equals one of the presets above: sets 0 and 1 start at preset 2, sets 2 and 3 at
// preset 1 and set 4 at preset 0, so GetDetailLevel recognises an untouched profile.
constexpr int32_t kDetailDefaults[5] = {0x3FF71D0, 0x3FF71D0, 0x3BF3110, 0x3BF3110, 0x3130100};
constexpr int16_t kSightColorDefaults[3] = {0, 0, 5};
// "View Settings" defaults of levels 1..5.
constexpr int32_t kMaxDetailDefaults[5] = {1, 1, 2, 2, 4};
constexpr int32_t kMaxDistanceDefaults[5] = {-1, 10, 10, 5, 1};

// Cockpit art resolution digit by art detail, flight window class and level settings
// (each 1..3); -1: no art for that combination.
constexpr int8_t kCockpitArtIndex[3][3][3] = {
    {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}},
    {{-1, 1, 1}, {-1, 2, 2}, {-1, 3, 3}},
    {{-1, 0, 2}, {-1, -1, 3}, {-1, -1, 4}},
};

// Both arrays are indexed by window class - 1 and must stay in step: class 2 is 800 by 600.
constexpr int kWindowWidths[3] = {640, 800, 1024};
constexpr int kWindowHeights[3] = {480, 600, 768};

// String id of the first short plane name (20200 + type) and its length.
constexpr uint32_t kShortNameBase = 20200;
constexpr size_t kShortNameLength = 5;
// The plane type whose stores are not chosen by the player.
constexpr int kNoStoresType = 21;
// Capability bit of multi-crew types and handling bit of torpedo carriers.
constexpr uint32_t kCapCrewStations = 0x10;
constexpr int32_t kHandlingTorpedo = 0x800;

// The dash art file whose eighth character names its size ('2' 1024 wide, '1' 800 wide).
constexpr const char* kDashArtName = "wwii___x.dsh";

const platform::StringResource kFlightStrings[] = {
    {5398, "Data for 800x600 flight resolution not found.\nTrying 640x480."},
    {5399, "Data for 1024x768 flight resolution not found.\nTrying 800x600."},
};

// Registers the two fallback texts once per process, however often the art check runs.
void RegisterFlightStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kFlightStrings); });
}

// One link serves every CUser object. Its callbacks may be null, so each is tested before it is
// called.
CUser::PlaneLink g_planeLink;

// Guards each access to g_DetailFlags that takes an index from a caller; the bound must match the
// size of that array.
bool ValidDetailIndex(int index) { return index >= 0 && index < 5; }

// Opens the support file for reading and closes it again, as FOpenDataFile would find it:
// the support folder first, then its CD-ROM twin when the CD copy is enabled.
bool SupportFileOpens(const std::string& name) {
    auto opens = [&name](const std::string& dir) {
        // With an empty folder the joined path would begin with a backslash and point somewhere
        // else, so a folder that is not set counts as not found.
        if (dir.empty()) return false;
        std::FILE* f = std::fopen(platform::ToHostPath(dir + "\\" + name).c_str(), "rb");
        if (f == nullptr) return false;
        std::fclose(f);
        return true;
    };
    if (opens(g_System.GetDir(kDirSupport))) return true;
    return g_System.IsCdEnabled() != 0 && opens(g_System.GetCdDir(kDirSupport));
}

}  // namespace

void CUser::SetPlaneLink(const PlaneLink& link) { g_planeLink = link; }

// --- Helpers -----------------------------------------------------------------------------

std::string CUser::PlaneSection(int type) const {
    // Types outside 0..61 give an empty name. Callers must test for that before they read or
    // write, since an empty name stands for no section.
    if (type < 0 || type > 61) return std::string();
    // Type 2, for example, takes string 20202. The cut to five characters comes before the
    // trimming, so a blank left at the end by the cut is removed too.
    std::string name = LoadString(kShortNameBase + static_cast<uint32_t>(type));
    if (name.size() > kShortNameLength) name.resize(kShortNameLength);
    // The profile keeps section names without their outer blanks ("Spit " is [Spit]), so
    // the name is trimmed the same way for reading and writing; a name of blanks only
    // names no section.
    return platform::Trim(name);
}

CUser::PlaneTypeFacts CUser::TypeFacts(int type) const {
    PlaneTypeFacts facts;
    // A failed lookup returns a fresh object, not the local one, which the callback may already
    // have filled in part. Without a link every type therefore has the default facts.
    if (g_planeLink.typeFacts == nullptr || !g_planeLink.typeFacts(type, &facts)) return PlaneTypeFacts{};
    return facts;
}

bool CUser::WriteFlightInt(const char* key, int32_t value) { return WriteInt(kFlight, key, value); }

// --- Start-up steps ----------------------------------------------------------------------

void CUser::LoadTextSettings() {
    // Both getters are called for their side effect: they read the profile and refresh the
    // members.
    GetFullTextColor();
    GetFullText();
}

// Goes through the normal setter, so start-up also writes the size back. A profile size of 1280 by
// 960 falls to class 1 and is stored as 640 by 480.
void CUser::ApplyFlightWindowSize(int width, int height) { SetFlightWindowSize(width, height); }

void CUser::LoadSafeMode() { m_safeMode = ProfileInt(kFlight, "SafeMode", 1); }

void CUser::LoadScreenModes() {
    const int level = ProfileInt("ScreenModes", "LevelSettings", 3);
    const int artDetail = ProfileInt("ScreenModes", "ArtDetail", 3);
    // The two view permissions are set only here, from the level found at start-up. A later
    // SetScreenModes changes the stored level but leaves them alone for the rest of the run.
    g_CombatViewAllowed = (level == 2 || level == 3) ? 1 : 0;
    g_FullScreenViewAllowed = level == 3 ? 1 : 0;
    // Needs m_flightWindowType to be set already, as it picks the row of the art table. The call
    // also writes both values back, which puts the defaults into a profile that lacked them.
    SetScreenModes(m_flightWindowType, level, artDetail);
    m_viewCache = ProfileInt("ScreenModes", "ViewCache", 1);
}

// Fills the members and the two global tables without writing anything back. Fuel and bomb load
// are not read here because they belong to a plane; SetPlane derives them.
void CUser::LoadFlightSettings() {
    m_reality = ProfileInt(kFlight, "Reality", kRealityPresets[1]);
    m_plane = static_cast<int16_t>(ProfileInt(kFlight, "Plane", 2));
    m_continuousBattle = ProfileInt(kFlight, "ContinuousBattle", 1);
    m_country = static_cast<int16_t>(ProfileInt(kFlight, "Country", 1));
    m_field = static_cast<int16_t>(ProfileInt(kFlight, "Field", 1));
    m_bombing = static_cast<int16_t>(ProfileInt(kFlight, "Bombing", 0));
    m_useIas = ProfileInt(kFlight, "UseIAS", 1);
    m_tracers = ProfileInt(kFlight, "Tracers", 1);
    m_artHorz = ProfileInt(kFlight, "ArtHorz", 0);
    m_gunsightType = static_cast<int16_t>(ProfileInt(kFlight, "GunsightType", 1));
    // The keys are numbered from 0, SightColor0 to SightColor2, the same names SetSightColor
    // writes.
    for (int i = 0; i < 3; ++i) {
        m_sightColors[i] = static_cast<int16_t>(
            ProfileInt(kFlight, "SightColor" + std::to_string(i), kSightColorDefaults[i]));
    }
    // The forward view is always offered.
    m_views = ProfileInt(kFlight, "Views", -1) | 1;
    m_maxFilmSize = ProfileInt(kFlight, "MaxFilmSize", 1000000);
    m_mouseSens[0] = static_cast<int16_t>(ProfileInt(kFlight, "MouseSensX", 3));
    m_mouseSens[1] = static_cast<int16_t>(ProfileInt(kFlight, "MouseSensY", 3));
    m_trackingType = static_cast<int16_t>(ProfileInt(kFlight, "TrackingType", 0));
    m_artCacheMode = static_cast<int16_t>(ProfileInt(kFlight, "ArtCacheMode", 33));
    m_minFps = static_cast<int16_t>(ProfileInt(kFlight, "MinFPS", 10));
    m_showLongNames = ProfileInt(kFlight, "ShowLongNames", 0);
    m_showSectorLabels = ProfileInt(kFlight, "ShowSectorLabels", 1);
    m_autoHelpCounter = ProfileInt(kFlight, "AutoHelpCounter", 0);
    for (int i = 0; i < 5; ++i) {
        // Fills the global array directly; the Detail setters later change the same entries and
        // write the same keys.
        g_DetailFlags[i] = ProfileInt(kFlight, "Detail" + std::to_string(i), kDetailDefaults[i]);
    }
    m_pingFlash = ProfileInt(kFlight, "PingFlash", 1);
    ReloadTagSettings();
    for (int i = 0; i < 5; ++i) {
        // The view level keys count from 1 while the arrays count from 0, so MaxDetail1 lands in
        // entry 0. SaveViewSettings uses the same shift.
        const std::string level = std::to_string(i + 1);
        g_ViewLevelTables.maxDetail[i] = ProfileInt("View Settings", "MaxDetail" + level, kMaxDetailDefaults[i]);
        g_ViewLevelTables.maxDistance[i] =
            ProfileInt("View Settings", "MaxDistance" + level, kMaxDistanceDefaults[i]);
    }
}

// --- Realism -----------------------------------------------------------------------------

bool CUser::SetReality(int preset) {
    // A preset other than 0 or 2 selects the middle one, so the table is never indexed out of
    // range: SetReality(7) stores 0x421.
    m_reality = (preset == 0 || preset == 2) ? kRealityPresets[preset] : kRealityPresets[1];
    return WriteFlightInt("Reality", m_reality);
}

// Compares whole masks. A mask from the profile that matches no preset, such as 0x420, is reported
// as 1.
int CUser::GetReality() const {
    if (m_reality == kRealityPresets[0]) return 0;
    if (m_reality == kRealityPresets[2]) return 2;
    return 1;
}

// --- Plane and stores --------------------------------------------------------------------

bool CUser::SetPlane(int16_t type) {
    // The member and the global are set before the callback runs, so the callback sees the new
    // type. Fuel and bomb load still belong to the previous plane at that moment.
    m_plane = type;
    g_chosenPlane = type;
    if (g_planeLink.planeChosen != nullptr) g_planeLink.planeChosen(type);
    const std::string section = PlaneSection(type);
    const int32_t fuel = section.empty() ? 0 : ProfileInt(section, "fuel", 0);
    // A missing entry reads as 0 and falls back to 50 percent, as does a stored 0 or 101; 1 and
    // 100 are kept.
    m_fuel = static_cast<int16_t>((fuel >= 1 && fuel <= 100) ? fuel : 50);
    const int32_t capacity = TypeFacts(type).bombCapacity;
    // Starts with half the capacity, rounded down, but keeps a single bomb: 5 gives 2, 1 gives 1
    // and 0 gives 0. The player's stored count is not used here; GetBombLoad reads that.
    m_bombLoad = static_cast<int16_t>(capacity > 1 ? capacity / 2 : capacity);
    return WriteFlightInt("Plane", type);
}

// Stored under the current plane, so SetPlane has to come first. When the plane has no section the
// member still changes, but the result is false.
bool CUser::SetFuel(int16_t percent) {
    m_fuel = percent;
    const std::string section = PlaneSection(m_plane);
    return !section.empty() && WriteInt(section, "fuel", percent);
}

// The count is stored as given; BombLoadRule checks it against the capacity when GetBombLoad reads
// it back.
bool CUser::SetBombLoad(int16_t count) {
    m_bombLoad = count;
    const std::string section = PlaneSection(m_plane);
    return !section.empty() && WriteInt(section, "bombs", count);
}

int16_t CUser::GetMaxBombLoad() const {
    if (m_plane == kNoStoresType) return 0;
    return static_cast<int16_t>(TypeFacts(m_plane).bombCapacity);
}

// Accepts a stored count from 0 to the capacity. Anything else becomes a full load for types with
// crew stations and no bombs for the others: with a capacity of 8, a stored 12 gives 8 or 0.
int16_t CUser::BombLoadRule(int32_t stored) const {
    const int32_t capacity = GetMaxBombLoad();
    if (stored >= 0 && stored <= capacity) return static_cast<int16_t>(stored);
    return (TypeFacts(m_plane).capabilities & kCapCrewStations) != 0 ? static_cast<int16_t>(capacity) : 0;
}

int16_t CUser::GetBombLoad() const {
    const std::string section = PlaneSection(m_plane);
    // The default of 100 stands for no choice made. As long as the capacity is below 100 it is out
    // of range on purpose, so BombLoadRule picks the default load for the type.
    return BombLoadRule(section.empty() ? 100 : ProfileInt(section, "bombs", 100));
}

bool CUser::SetTorpedo(int flag) {
    // The member holds the flag only for a torpedo carrier, while the profile receives it as
    // given. GetTorpedo tests the type again, so an entry stored for another type is never
    // reported.
    m_torpedo = (TypeFacts(m_plane).handling & kHandlingTorpedo) != 0 ? flag : 0;
    const std::string section = PlaneSection(m_plane);
    return !section.empty() && WriteInt(section, "torpedo", flag);
}

int CUser::GetTorpedo() const {
    if ((TypeFacts(m_plane).handling & kHandlingTorpedo) == 0) return 0;
    const std::string section = PlaneSection(m_plane);
    return section.empty() ? 0 : ProfileInt(section, "torpedo", 0);
}

// --- Country and take-off ----------------------------------------------------------------

bool CUser::SetCountry(int16_t country) {
    // Countries are 1..3; any other value changes nothing, calls nothing and writes nothing.
    if (country < 1 || country > 3) return false;
    m_country = country;
    if (g_planeLink.countryChosen != nullptr) g_planeLink.countryChosen(country);
    return WriteFlightInt("Country", country);
}

bool CUser::SetField(int16_t field) {
    m_field = field;
    g_takeoffField = field;
    // Picking a field drops a take-off override, so a caller that wants both has to set the field
    // first.
    ClearTakeoffOverride();
    return WriteFlightInt("Field", field);
}

// The override lives in memory only and is not written to the profile.
void CUser::SetTakeoffOverride(int32_t x, int32_t y, int32_t z, int16_t heading, int16_t field) {
    m_takeoffOverride = 1;
    m_takeoffX = x;
    m_takeoffY = y;
    m_takeoffZ = z;
    m_takeoffHeading = heading;
    m_takeoffField = field;
}

// Any pointer may be null to skip that value. The values are copied even when no override is
// active, so the caller must test the returned flag before using them.
int CUser::GetTakeoffOverride(int32_t* x, int32_t* y, int32_t* z, int16_t* heading, int16_t* field) const {
    if (x != nullptr) *x = m_takeoffX;
    if (y != nullptr) *y = m_takeoffY;
    if (z != nullptr) *z = m_takeoffZ;
    if (heading != nullptr) *heading = m_takeoffHeading;
    if (field != nullptr) *field = m_takeoffField;
    return m_takeoffOverride;
}

// --- Plain pairs -------------------------------------------------------------------------

bool CUser::SetContinuousBattle(int flag) {
    m_continuousBattle = flag;
    return WriteFlightInt("ContinuousBattle", flag);
}

bool CUser::SetBombing(int16_t value) {
    m_bombing = value;
    return WriteFlightInt("Bombing", value);
}

bool CUser::SetUseIAS(int flag) {
    m_useIas = flag;
    return WriteFlightInt("UseIAS", flag);
}

bool CUser::SetTracers(int flag) {
    m_tracers = flag;
    return WriteFlightInt("Tracers", flag);
}

bool CUser::SetArtHorz(int flag) {
    m_artHorz = flag;
    return WriteFlightInt("ArtHorz", flag);
}

bool CUser::SetPingFlash(int flag) {
    m_pingFlash = flag;
    return WriteFlightInt("PingFlash", flag);
}

bool CUser::SetShowLongNames(int flag) {
    m_showLongNames = flag;
    return WriteFlightInt("ShowLongNames", flag);
}

bool CUser::SetShowSectorLabels(int flag) {
    m_showSectorLabels = flag;
    return WriteFlightInt("ShowSectorLabels", flag);
}

bool CUser::SetArtCacheMode(int16_t mode) {
    m_artCacheMode = mode;
    return WriteFlightInt("ArtCacheMode", mode);
}

bool CUser::SetMinFPS(int16_t fps) {
    m_minFps = fps;
    return WriteFlightInt("MinFPS", fps);
}

bool CUser::SetFullText(int flag) {
    m_fullText = flag;
    return WriteFlightInt("FullText", flag);
}

// Reads the profile on each call and refreshes the member, which is why this getter is not const.
int CUser::GetFullText() {
    m_fullText = ProfileInt(kFlight, "FullText", 1);
    return m_fullText;
}

bool CUser::SetFullTextColor(int color) {
    m_fullTextColor = color;
    return WriteFlightInt("FullTextColor", color);
}

int CUser::GetFullTextColor() {
    m_fullTextColor = ProfileInt(kFlight, "FullTextColor", 15);
    return m_fullTextColor;
}

// --- Gunsight and tracking ---------------------------------------------------------------

bool CUser::SetGunsightType(int16_t type) {
    // A type with at least one of the three low bits set is taken whole. Otherwise a sight in use
    // falls back to type 1, and a current 0 stays 0: asking for 8 while 2 is set gives 1.
    if ((type & (1 | 2 | 4)) != 0) {
        m_gunsightType = type;
    } else if (m_gunsightType != 0) {
        m_gunsightType = 1;
    }
    return WriteFlightInt("GunsightType", m_gunsightType);
}

bool CUser::SetSightColor(int component, int value) {
    // Both the component and the value are checked before anything changes, so a rejected call
    // leaves memory and profile as they were.
    if (component < 0 || component > 2 || value < 0 || value > 255) return false;
    m_sightColors[component] = static_cast<int16_t>(value);
    return WriteFlightInt(("SightColor" + std::to_string(component)).c_str(), value);
}

int16_t CUser::GetSightColor(int component) const {
    if (component < 0 || component > 2) return 0;
    return m_sightColors[component];
}

bool CUser::SetTrackingType(int16_t type) {
    if (type < 0 || type > 3) return false;
    m_trackingType = type;
    return WriteFlightInt("TrackingType", m_trackingType);
}

// --- Tags --------------------------------------------------------------------------------

bool CUser::SetTagShortID(int value) {
    m_tagShortId = value;
    return WriteFlightInt("TagShortID", value);
}

int CUser::GetTagShortID() {
    m_tagShortId = ProfileInt(kFlight, "TagShortID", 1);
    return m_tagShortId;
}

bool CUser::SetTagShortRange(int value) {
    m_tagShortRange = value;
    return WriteFlightInt("TagShortRange", value);
}

int CUser::GetTagShortRange() {
    m_tagShortRange = ProfileInt(kFlight, "TagShortRange", 1);
    return m_tagShortRange;
}

bool CUser::SetMaxTagged(int16_t count) {
    m_maxTagged = count;
    return WriteFlightInt("MaxTagged", count);
}

int16_t CUser::GetMaxTagged() {
    const int32_t count = ProfileInt(kFlight, "MaxTagged", 6);
    // Limits the count to 1..12 before narrowing it. A stored 0 gives 1, and 65537 gives 12, where
    // narrowing first would have turned it into 1.
    m_maxTagged = static_cast<int16_t>(count < 1 ? 1 : count > 12 ? 12 : count);
    return m_maxTagged;
}

bool CUser::SetTagBias(char bias) {
    m_tagBias = bias;
    // The profile holds the character as a number, 'u' being 117. The unsigned cast keeps the
    // number from turning negative where char is signed.
    return WriteFlightInt("TagBias", static_cast<unsigned char>(bias));
}

char CUser::GetTagBias() {
    // Only 'e' is recognised; every other stored number, including a damaged one, reads as 'u'.
    m_tagBias = ProfileInt(kFlight, "TagBias", 'u') == 'e' ? 'e' : 'u';
    return m_tagBias;
}

// Calls the getters because each one reloads its member from the profile.
void CUser::ReloadTagSettings() {
    GetTagShortID();
    GetTagShortRange();
    GetMaxTagged();
    GetTagBias();
}

// --- Automatic help ----------------------------------------------------------------------

int CUser::CountAutoHelp() {
    // -1 means help every time and is never counted. From 0, three calls return 1 and store 1, 2
    // and 3; the fourth returns 0 and no longer writes.
    if (m_autoHelpCounter == -1) return 1;
    if (m_autoHelpCounter >= 3) return 0;
    ++m_autoHelpCounter;
    WriteFlightInt("AutoHelpCounter", m_autoHelpCounter);
    return 1;
}

// --- Views -------------------------------------------------------------------------------

bool CUser::SetViews(int32_t views) {
    m_views = views;
    return WriteFlightInt("Views", m_views);
}

// Adds bits to the current set and writes the whole mask, not just the change.
bool CUser::EnableViews(int32_t bits) { return SetViews(m_views | bits); }

bool CUser::DisableViews(int32_t bits) { return SetViews(m_views & ~bits); }

bool CUser::SetViewsLevel(int preset) {
    // Another preset keeps the set; it is written all the same.
    const bool known = preset >= 0 && preset <= 2;
    if (known) m_views = kViewsPresets[preset];
    // The write stands before the test of known, so && cannot skip it. An unknown preset returns
    // false even if the write succeeds.
    return WriteFlightInt("Views", m_views) && known;
}

// Needs an exact match. One view switched on or off by hand is enough to make the result -1.
int CUser::GetViewsLevel() const {
    for (int preset = 0; preset < 3; ++preset) {
        if (m_views == kViewsPresets[preset]) return preset;
    }
    return -1;
}

// --- Detail sets -------------------------------------------------------------------------

bool CUser::SetDetailLevel(int preset, int index) {
    if (!ValidDetailIndex(index)) return false;
    // Another preset keeps the set; it is written all the same.
    const bool known = preset >= 0 && preset <= 2;
    if (known) g_DetailFlags[index] = kDetailPresets[preset];
    return WriteFlightInt(("Detail" + std::to_string(index)).c_str(), g_DetailFlags[index]) && known;
}

// Returns -1 both for a bad index and for a mask that equals no preset.
int CUser::GetDetailLevel(int index) const {
    if (!ValidDetailIndex(index)) return -1;
    for (int preset = 0; preset < 3; ++preset) {
        if (g_DetailFlags[index] == kDetailPresets[preset]) return preset;
    }
    return -1;
}

bool CUser::SetDetailMask(int32_t mask, int index) {
    if (!ValidDetailIndex(index)) return false;
    g_DetailFlags[index] = mask;
    return WriteFlightInt(("Detail" + std::to_string(index)).c_str(), mask);
}

// A bad index gives 0, which looks the same as a set with no flags.
int32_t CUser::GetDetailMask(int index) const { return ValidDetailIndex(index) ? g_DetailFlags[index] : 0; }

bool CUser::SetDetailBits(int32_t bits, int index) {
    return ValidDetailIndex(index) && SetDetailMask(g_DetailFlags[index] | bits, index);
}

bool CUser::ClearDetailBits(int32_t bits, int index) {
    return ValidDetailIndex(index) && SetDetailMask(g_DetailFlags[index] & ~bits, index);
}

bool CUser::TestDetailBits(int32_t bits, int index) const {
    // True when at least one of the given bits is set, not only when all of them are.
    return ValidDetailIndex(index) && (g_DetailFlags[index] & bits) != 0;
}

bool CUser::SaveViewSettings() {
    bool written = true;
    for (int i = 0; i < 5; ++i) {
        const std::string level = std::to_string(i + 1);
        // The &= operator does not short-circuit, so all ten values are attempted even after one
        // write has failed.
        written &= WriteInt("View Settings", "MaxDetail" + level, g_ViewLevelTables.maxDetail[i]);
        written &= WriteInt("View Settings", "MaxDistance" + level, g_ViewLevelTables.maxDistance[i]);
    }
    return written;
}

// --- Flight window and screen modes ------------------------------------------------------

bool CUser::SetFlightWindowType(int windowClass) {
    if (windowClass < 1 || windowClass > 3) return false;
    m_flightWindowType = windowClass;
    m_flightWindowWidth = kWindowWidths[windowClass - 1];
    m_flightWindowHeight = kWindowHeights[windowClass - 1];
    // The art resolution follows the window class at once. The cockpit art index depends on the
    // class too, but is worked out only in SetScreenModes.
    g_ArtResolution = windowClass - 1;
    // The results are kept in separate variables so that a failed cx write does not prevent the cy
    // write.
    const bool cx = WriteInt("Flight Window Resolution", "cx", m_flightWindowWidth);
    const bool cy = WriteInt("Flight Window Resolution", "cy", m_flightWindowHeight);
    return cx && cy;
}

bool CUser::SetFlightWindowSize(int width, int height) {
    // Width and height must both match. Any other pair, even a larger one such as 1280 by 1024,
    // becomes class 1.
    const int windowClass = (width == 1024 && height == 768) ? 3 : (width == 800 && height == 600) ? 2 : 1;
    return SetFlightWindowType(windowClass);
}

void CUser::GetFlightWindowSize(int* width, int* height) const {
    if (width != nullptr) *width = m_flightWindowWidth;
    if (height != nullptr) *height = m_flightWindowHeight;
}

void CUser::CheckFlightWindowArt() {
    // Must run before LoadString asks for texts 5398 and 5399.
    RegisterFlightStrings();
    std::string name = kDashArtName;
    if (m_flightWindowType == 3) {
        name[7] = '2';
        if (!SupportFileOpens(name)) {
            ShowPrompt({LoadString(5399), kPromptOk});
            SetFlightWindowType(2);
        }
    }
    // A separate test, not an else, so a window just lowered from class 3 is checked again here
    // and can drop to class 1 in the same call. Class 1 is accepted without looking for a file.
    if (m_flightWindowType == 2) {
        name[7] = '1';
        if (!SupportFileOpens(name)) {
            ShowPrompt({LoadString(5398), kPromptOk});
            SetFlightWindowType(1);
        }
    }
}

int CUser::GetScreenResolution() const {
    int width = 0;
    int height = 0;
    DesktopSizeClass(&width, &height);
    // Only the width decides; any width other than 1024 or 800 counts as class 1.
    return width == 1024 ? 3 : width == 800 ? 2 : 1;
}

bool CUser::SetScreenModes(int windowClass, int levelSettings, int artDetail) {
    auto inTable = [](int v) { return v >= 1 && v <= 3; };
    // Each argument is tested before it becomes an index. Art detail 3, window class 3 and level 3
    // read entry [2][2][2], which is 4; a value outside 1..3 gives -1, the same as a combination
    // without art.
    g_CockpitArtIndex = (inTable(windowClass) && inTable(levelSettings) && inTable(artDetail))
                            ? kCockpitArtIndex[artDetail - 1][windowClass - 1][levelSettings - 1]
                            : -1;
    m_levelSettings = levelSettings;
    m_artDetail = artDetail;
    g_ArtDetail = artDetail;
    const bool level = WriteInt("ScreenModes", "LevelSettings", levelSettings);
    const bool art = WriteInt("ScreenModes", "ArtDetail", artDetail);
    return level && art;
}

bool CUser::SetViewCache(int pages) {
    if (pages < 1 || pages > 12) return false;
    m_viewCache = pages;
    return WriteInt("ScreenModes", "ViewCache", pages);
}
