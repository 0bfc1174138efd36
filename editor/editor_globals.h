// What every part of the editor shares: the start and mission directories, the opener of
// the shared world code's files, the editor's own strings and the "Are you sure?" question.
#pragma once

#include <cstdio>
#include <string>

// The folder the editor was started in: the game's folder, from which the terrain, the
// object data, the object list and the fonts are read.
extern std::string g_StartDirectory;
// The folder of the mission files (File Open starts there; kept in the profile).
extern std::string g_MissionDirectory;

// Directory kinds of OpenEditorDataFile.
inline constexpr int kEditorMissionsDir = 6;
inline constexpr int kEditorSupportDir = 8;

// Opens "<dir>/<name>" with the mode: the mission directory for kind 6, the start directory
// for every other kind. No other folder and no other name is tried; null when it fails.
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

// String ids used across the editor.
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
