// What every part of the editor shares: the start and mission directories, the opener of
// the shared world code's files, the editor's own strings and the "Are you sure?" question.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/profile.h"

// The folder the editor was started in: the game's folder, from which the terrain, the
// object data, the object list and the fonts are read.
extern std::string g_StartDirectory;
// The folder of the mission files (File Open starts there; kept in the profile).
extern std::string g_MissionDirectory;

// The editor's profile, "TALWICK.INI" in the Windows folder.
const CWinAppProfile& EditorProfile();

// The map's View options (0 or 1), read when the main frame is made and written at each change.
extern int g_ShowAllPaths;
extern int g_LabelAllFacilities;
extern int g_UseFullFacilityNames;
// The insignia pictures ("ins*.dib") of the start directory, listed by the main frame.
extern std::vector<std::string> g_InsigniaFiles;

// The folder below the start directory that holds the game's support files (terrain,
// object data, object list, fonts), as the game lays its folder out.
inline constexpr const char* kEditorSupportFolder = "SUPPORT";

// Directory kinds of OpenEditorDataFile.
inline constexpr int kEditorMissionsDir = 6;
inline constexpr int kEditorSupportDir = 8;

// Opens "<dir>/<name>" with the mode: the mission directory for kind 6, the start
// directory's support folder for every other kind (the name found without regard to case,
// as the game finds its files). No other folder is tried; null when it fails.
std::FILE* OpenEditorDataFile(int kind, const std::string& name, const char* mode);

// Registers the editor's default (English) strings (and the mission module's).
void RegisterEditorStrings();
// A string of the editor's table; empty when there is none.
std::string EditorString(unsigned id);
// printf-style formatting of one integer or one text into a string of the table.
std::string FormatEditorString(unsigned id, int value);
std::string FormatEditorString(unsigned id, const std::string& value);

// "Are you sure?" with Yes and No: true for Yes.
bool AskAreYouSure();

// String ids used across the editor. A command's own id is the id of the text that says
// what it does; kIdleMessage is the message pane's text when it says nothing else.
inline constexpr unsigned kIdleMessage = 57345;
inline constexpr unsigned kStrPrintFailed = 61444;
inline constexpr unsigned kStrAreYouSure = 11808;
inline constexpr unsigned kStrMissionSheet = 11448;
inline constexpr unsigned kStrGroupSheet = 11449;
inline constexpr unsigned kStrWaypointSheet = 11450;
inline constexpr unsigned kStrMissionPrompt = 11451;
inline constexpr unsigned kStrGroupPrompt = 11452;
inline constexpr unsigned kStrWaypointPrompt = 11453;
inline constexpr unsigned kStrTerrainMissing = 11929;
inline constexpr unsigned kStrObjectDataMissing = 11928;
inline constexpr unsigned kStrBadTerrainNumber = 11930;
inline constexpr unsigned kStrWorldStartFailed = 11900;
inline constexpr unsigned kStrFontMissing = 11901;
inline constexpr unsigned kStrFirstPointOfView = 11903;
inline constexpr unsigned kStrWhatIfMission = 11933;
inline constexpr unsigned kStrFirstTerrain = 20575;

// Has the shared world code open its files through OpenEditorDataFile (support kind): the
// terrain, the object data and the object list all come from the start directory.
void InstallEditorWorldOpener();
