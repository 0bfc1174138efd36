/*
 * Builds the mission and campaign lists by scanning the missions folder and opening just the files
 * whose cache record is absent, unreadable or of another write time. The two update functions
 * share RefreshList, which parses the old cache, fills a pair of global vectors and writes the
 * cache anew from them. The built flags let a list be scanned once; later calls recount it against
 * the current g_TheaterIndex. A campaign has no theater of its own here, so it is found through a
 * mission file, whose name must first pass the plain-name check.
 */
#include "offline/list_caches.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/system.h"
#include "core/user.h"
#include "frontend/main_airfield.h"
#include "frontend/status_window.h"
#include "frontend/shell.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/files.h"

// Names and theaters are parallel vectors: index i in both means the same file, so they must grow
// and be cleared together.
std::vector<std::string> g_MissionCacheNames;
std::vector<int32_t> g_MissionCacheTheaters;
std::vector<std::string> g_CampaignCacheNames;
std::vector<int32_t> g_CampaignCacheTheaters;
int32_t g_MissionCacheBuilt = 0;
int32_t g_CampaignCacheBuilt = 0;
int32_t g_ListCacheFilesRead = 0;

namespace {

std::string MissionsFile(const std::string& name) {
    std::string dir = g_System.GetDir(kDirMissions);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir + name;
}

// Reads in blocks until fread returns 0; an empty file gives an empty string, which ParseListCache
// turns into no records.
std::string ReadWholeFile(std::FILE* f) {
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    return text;
}

// The theater of a mission file: true and the theater (-1 for an online-briefing mission)
// when its header, title and short description read.
bool ListCachesMissionTheater(CMission& scratch, const std::string& path, int32_t* theater) {
    int32_t pov = 0;
    if (scratch.ReadTitleAndDescription(path, &pov) != kMissionOk) return false;
    *theater = scratch.GetProbedOnlineBriefing() ? -1 : pov;
    return true;
}

// The theater of a campaign: that of the mission of its starting branch for the player's
// realism level.
bool ListCachesCampaignTheater(const std::string& path, int32_t* theater) {
    CCampaign campaign;
    campaign.Load(platform::ToHostPath(path), true);
    // Branch numbers start one above the realism level: level 0 looks up branch 1, level 2 branch
    // 3.
    const uint16_t start = static_cast<uint16_t>(g_User.GetReality() + 1);
    std::string missionPath;
    if (!CampaignMissionPath(path, campaign.GetBranchMissionFile(start), &missionPath)) return false;
    CMission scratch;
    int32_t pov = 0;
    // A failure at any step leaves *theater untouched and returns false, and RefreshList then
    // leaves the campaign out.
    if (scratch.ReadTitleAndDescription(missionPath, &pov) != kMissionOk) return false;
    *theater = pov;
    return true;
}

// Compares with g_TheaterIndex at the time of the call, so a change of theater gives a new count
// without a new scan.
int32_t CountTheater(const std::vector<int32_t>& theaters) {
    int32_t n = 0;
    for (int32_t t : theaters) n += t == g_TheaterIndex;
    return n;
}

// Both vectors must be empty on entry: times starts empty here, and the write at the end pairs
// names[i] with times[i].
int32_t RefreshList(bool campaigns, std::vector<std::string>& names, std::vector<int32_t>& theaters) {
    const char* cacheName = campaigns ? "cmp.cac" : "msn.cac";
    g_ListCacheFilesRead = 0;
    std::map<std::string, ListCacheRecord> records;
    if (std::FILE* f = FOpenDataFile(kDirMissions, cacheName, "r", nullptr)) {
        records = ParseListCache(ReadWholeFile(f));
        std::fclose(f);
    }
    std::vector<uint64_t> times;
    CMission scratch;
    WIN32_FIND_DATA fd;
    const int h = FindFirstFile(MissionsFile(campaigns ? "*.cmp" : "*.msn"), &fd);
    for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFile(h, &fd)) {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        int32_t theater = -1;
        bool matched = false;
        uint64_t time = fd.ftLastWriteTime;
        if (auto it = records.find(fd.cFileName); it != records.end()) {
            const ListCacheRecord& r = it->second;
            // The cache holds the 64-bit write time as two 32-bit halves, and both must agree. Any
            // difference, older or newer, makes the file be read again.
            if (r.valid && r.timeHigh == static_cast<uint32_t>(time >> 32) &&
                r.timeLow == static_cast<uint32_t>(time)) {
                matched = true;
                theater = r.theater;
            }
            // The record is dropped whether it matched or not; the new cache is written from the
            // vectors, not from what remains in the map.
            records.erase(it);
        }
        if (!matched) {
            ++g_ListCacheFilesRead;
            const std::string path = MissionsFile(fd.cFileName);
            const bool ok = campaigns ? ListCachesCampaignTheater(path, &theater)
                                      : ListCachesMissionTheater(scratch, path, &theater);
            // A file that can't be read gets neither a list entry nor a cache record, so the next
            // refresh tries to open it again.
            if (!ok) continue;
        }
        names.push_back(fd.cFileName);
        theaters.push_back(theater);
        times.push_back(time);
    }
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    // Mode "w" replaces the whole cache, which also drops the records of deleted files. If the
    // file can't be opened, the lists in memory still stand.
    if (std::FILE* f = FOpenDataFile(kDirMissions, cacheName, "w", nullptr)) {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string rec = FormatListCacheRecord(names[i], theaters[i], times[i]);
            std::fwrite(rec.data(), 1, rec.size(), f);
        }
        std::fclose(f);
    }
    return CountTheater(theaters);
}

}  // namespace

// Takes lines in pairs: "a.msn" followed by "3 1d0 ff" gives theater 3, timeHigh 0x1d0 and timeLow
// 0xff under "a.msn". A name with a missing or malformed second line is kept with valid false,
// which forces a read.
std::map<std::string, ListCacheRecord> ParseListCache(const std::string& text) {
    std::map<std::string, ListCacheRecord> records;
    size_t pos = 0;
    // A line as a 512-byte buffer reads it: at most 511 characters, the rest the next line.
    auto nextLine = [&](std::string* line) {
        if (pos >= text.size()) return false;
        size_t end = text.find('\n', pos);
        const size_t stop = end == std::string::npos ? text.size() : end + 1;
        // An overlong line shifts the pairing: of a 600-character name line, 511 characters become
        // the name and the rest is taken as its values.
        const size_t take = std::min<size_t>(stop - pos, 511);
        *line = text.substr(pos, take);
        pos += take;
        return true;
    };
    std::string name, values;
    while (nextLine(&name)) {
        while (!name.empty() && std::strchr(" \t\r\n\f\v", name.back())) name.pop_back();
        ListCacheRecord r;
        if (nextLine(&values)) {
            int theater = 0;
            unsigned hi = 0, lo = 0;
            if (std::sscanf(values.c_str(), "%d %x %x", &theater, &hi, &lo) == 3) {
                r.theater = theater;
                r.timeHigh = hi;
                r.timeLow = lo;
                r.valid = true;
            }
        }
        records[name] = r;
    }
    return records;
}

// Must stay in step with the sscanf in ParseListCache: theater 2 and time 0x500000010 give "2 5
// 10" on the second line.
std::string FormatListCacheRecord(const std::string& name, int32_t theater, uint64_t fileTime) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %x %x\n", theater, static_cast<unsigned>(fileTime >> 32),
                  static_cast<unsigned>(fileTime & 0xFFFFFFFFu));
    return name + "\n" + buf;
}

int32_t UpdateMissionCache() {
    if (g_MissionCacheBuilt) return CountTheater(g_MissionCacheTheaters);
    // Set before the scan, so a folder without missions is not scanned again by later calls
    // either.
    g_MissionCacheBuilt = 1;
    const StatusWindowScope status(6050);  // "Looking for Missions..."
    return RefreshList(false, g_MissionCacheNames, g_MissionCacheTheaters);
}

int32_t UpdateCampaignCache() {
    if (g_CampaignCacheBuilt) return CountTheater(g_CampaignCacheTheaters);
    g_CampaignCacheBuilt = 1;
    const StatusWindowScope status(6051);  // "Looking for Campaigns..."
    return RefreshList(true, g_CampaignCacheNames, g_CampaignCacheTheaters);
}

// The cache files on disk stay, so the next update scans the folder again but still skips opening
// unchanged files.
void ResetListCaches() {
    g_MissionCacheNames.clear();
    g_MissionCacheTheaters.clear();
    g_CampaignCacheNames.clear();
    g_CampaignCacheTheaters.clear();
    g_MissionCacheBuilt = g_CampaignCacheBuilt = 0;
    g_ListCacheFilesRead = 0;
}

// Refuses ".." anywhere, so "a..b.msn" fails too, though it names no parent folder.
bool IsPlainMissionName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.find_first_of("\\/:") == std::string::npos;
}

bool CampaignMissionPath(const std::string& campaignPath, const std::string& missionName, std::string* path) {
    path->clear();
    // The name comes from the campaign's data, so it is checked before being joined to the folder.
    if (!IsPlainMissionName(missionName)) return false;
    *path = CampaignMissionDir(campaignPath) + "\\" + missionName;
    return true;
}
