/*
 * Holds the state the editor's parts share and gives them one way to open data files and one to
 * fetch texts. File access goes through OpenEditorDataFile, which turns a directory kind into a
 * path; texts go through EditorString, which registers the tables before it looks anything up. The
 * directories start empty and are filled in by CEditorApp::InitInstance, so file access under the
 * right folders depends on that having run.
 */
#include "editor/editor_globals.h"

#include <cstdio>
#include <mutex>

#include "core/message_format.h"
#include "editor/cmp_doc.h"
#include "editor/sheet_strings.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/wnd.h"
#include "world/world_files.h"

std::string g_StartDirectory;
std::string g_MissionDirectory;
int g_ShowAllPaths = 0;
int g_LabelAllFacilities = 1;
int g_UseFullFacilityNames = 1;
std::vector<std::string> g_InsigniaFiles;

// The profile object is made at the first call and then shared, so it does not depend on the order
// in which global objects are constructed.
const CWinAppProfile& EditorProfile() {
    static const CWinAppProfile profile("TALWICK.INI");
    return profile;
}

namespace {

// The ids tie in with the kStr constants and the command ids: 32776 is both ID_GROUP_NEW and the
// text describing it. Placeholders must match the caller's arguments: 11900 has %d and takes an
// integer, 11929 has %s and takes a text. Texts with several placeholders, such as 20442 with
// five, cannot go through FormatEditorString, which passes a single value.
const platform::StringResource kEditorStrings[] = {
    {128, "Skyrend Mission Editor"},
    {11446, "Selected Group"},
    {11447, "Selected Waypoint"},
    {11448, "Mission Properties"},
    {11449, "Group Properties"},
    {11450, "Waypoint Properties"},
    {11451, "Do you want to apply the changes to the mission properties?"},
    {11452, "Do you want to apply the changes to the group properties?"},
    {11453, "Do you want to apply the changes to the waypoint properties? Click No to discard changes."},
    {11464, "Pilot"},
    {11465, "Group Lead"},
    {11466, "based from %s"},
    {11467, "starting at %s"},
    {11500, "Allies"},
    {11501, "German"},
    {11502, "Allies"},
    {11503, "German"},
    {11514, "Allies"},
    {11515, "Japanese"},
    {11516, "United Nations"},
    {11517, "North Korean"},
    {11518, "Unused"},
    {11692, "Wing Commander"},
    {11693, " at %d"},
    {11694, " at %dk"},
    {11808, "Are you sure?"},
    {11900,
     "The following Error has occured: A required terrain file was not found(Error #%d).\n\nRemember, you "
     "must execute TALWICK.EXE in the same directory as SKYREN.EXE.\nThe Mission Editor will now exit."},
    {11901,
     "The following Error has occured: A required font file was not found(Error #%d).\n\nRemember, you must "
     "execute TALWICK.EXE in the same directory as SKYREN.EXE.\nThe Mission Editor will now exit."},
    {11903, "WWII Allies in Europe"},
    {11904, "WWII Axis in Europe"},
    {11905, "WWII Allies in the Pacific"},
    {11906, "WWII Axis in the Pacific"},
    {11907, "WWI Allies"},
    {11908, "WWI Central Powers"},
    {11909, "United Nations"},
    {11910, "North Korean"},
    {11921, " (unmanned)"},
    {11922, "Airfield"},
    {11923, "City"},
    {11924, "Factory"},
    {11925, "Factory"},
    {11926, "Depot"},
    {11928, "The terrain object data file required for this mission (%s) was not found."},
    {11929, "The terrain file required for this mission (%s) was not found."},
    {11930, "This mission names terrain %d, which does not exist (0 to 7).\nCannot load mission."},
    {11932, "The change to the theater will not take effect until you save the mission, close it, and open it again."},
    {11933, "'What If' Mission"},
    {20010, "Fly with"},
    {20011, "Lead"},
    {20012, "Command"},
    {20014, "Crew"},
    {20442, "W%d [%d:%02d]: %s %s"},
    {20443, "%dk,"},
    // What each toolbar button's command does, shown while the pointer is over it.
    {32776, "Add a new group and choose its starting point"},
    {32779, "Select the previous group"},
    {32806, "Select the next group"},
    {32807, "Add waypoints to the flight plan with the mouse"},
    {32810, "Select the previous waypoint"},
    {32811, "Select the next waypoint"},
    {32812, "Choose the primary target with the mouse"},
    {32813, "Choose the secondary target with the mouse"},
    {32814, "Choose the starting point with the mouse"},
    {32815, "Select and move with the mouse"},
    {57345, "Ready"},
    {57600, "Create a new mission"},
    {57601, "Open an existing mission"},
    {57603, "Save the active mission"},
    {57634, "Copy the selection to the Clipboard"},
    {57635, "Cut the selection to the Clipboard"},
    {57637, "Insert the Clipboard contents"},
    {57664, "Display program information and version"},
    {57669, "Display help for the active window"},
    {61444, "Failed to start print."},
};

}  // namespace

std::FILE* OpenEditorDataFile(int kind, const std::string& name, const char* mode) {
    std::string dir = kind == kEditorMissionsDir ? g_MissionDirectory : g_StartDirectory;
    // With the start directory "/games/sky", the name "a.dat" gives "/games/sky/SUPPORT/a.dat". An
    // empty start directory gives the relative "SUPPORT/a.dat", without a leading slash that would
    // point at the root.
    if (kind != kEditorMissionsDir) dir = dir.empty() ? kEditorSupportFolder : dir + "/" + kEditorSupportFolder;
    // An empty mission directory leaves the bare name, which fopen resolves against the current
    // directory. The caller receives the open file and has to close it.
    const std::string path = platform::ToHostPath(dir.empty() ? name : dir + "/" + name);
    return std::fopen(path.c_str(), mode);
}

void RegisterEditorStrings() {
    RegisterMissionStrings();
    // Only the editor's own table is guarded by the flag. The mission, sheet and campaign
    // registrations run at each call, and so at each EditorString, which means they have to stand
    // being repeated.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kEditorStrings); });
    RegisterSheetStrings();
    RegisterCampaignEditorStrings();
}

std::string EditorString(unsigned id) {
    // Registering here lets a text be fetched before InitInstance has run, at the price of the
    // repeated calls.
    RegisterEditorStrings();
    return ::LoadString(id);
}

std::string FormatEditorString(unsigned id, int value) {
    // The value is widened to 64 bits for FormatArg; the text of the id should hold one integer
    // placeholder, so 11930 with 9 reads "This mission names terrain 9, ...".
    return FormatPrintf(EditorString(id), {FormatArg{int64_t{value}}});
}

std::string FormatEditorString(unsigned id, const std::string& value) {
    return FormatPrintf(EditorString(id), {FormatArg{value}});
}

// Any answer other than Yes counts as a refusal.
bool AskAreYouSure() { return AfxMessageBox(EditorString(kStrAreYouSure), MB_YESNO) == IDYES; }

void InstallEditorWorldOpener() {
    // The kind is fixed and the world code supplies only name and mode, so its files never come
    // from the mission directory. ExitInstance replaces this opener with an empty one.
    SetWorldFileOpener(
        [](const std::string& name, const char* mode) { return OpenEditorDataFile(kEditorSupportDir, name, mode); });
}
