// The mission and campaign lists of the offline rooms and their caches in the missions
// folder, "msn.cac" and "cmp.cac": for every listed file its name, then its theater of
// operations and its last write time ("%d %x %x", the time as high and low 32-bit words).
// A file whose time matches its record is listed without being opened. The lists are built
// on the first call of a run and only counted afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern std::vector<std::string> g_MissionCacheNames;
extern std::vector<int32_t> g_MissionCacheTheaters;
extern std::vector<std::string> g_CampaignCacheNames;
extern std::vector<int32_t> g_CampaignCacheTheaters;
extern int32_t g_MissionCacheBuilt;
extern int32_t g_CampaignCacheBuilt;
// Mission and campaign files the last refresh opened (each read once at most).
extern int32_t g_ListCacheFilesRead;

// Refreshes the list on the first call of a run; returns the number of listed files of the
// theater g_TheaterIndex.
int32_t UpdateMissionCache();
int32_t UpdateCampaignCache();
// Forgets both lists, as a new run of the program would.
void ResetListCaches();

// One record of a cache file.
struct ListCacheRecord {
    int32_t theater = -1;
    uint32_t timeHigh = 0, timeLow = 0;
    bool valid = false;  // the second line gave all three numbers
};
// The records of a cache file's text by file name (exact case; a later record of a name
// replaces an earlier one).
std::map<std::string, ListCacheRecord> ParseListCache(const std::string& text);
// One record's two lines.
std::string FormatListCacheRecord(const std::string& name, int32_t theater, uint64_t fileTime);

// Whether a branch's mission name names a file inside that folder: not empty, no "..", no
// slash or backslash, no drive.
bool IsPlainMissionName(const std::string& name);
// The full path of a branch's mission of the campaign; false (and an empty path) when the
// name is not a plain file name.
bool CampaignMissionPath(const std::string& campaignPath, const std::string& missionName, std::string* path);
