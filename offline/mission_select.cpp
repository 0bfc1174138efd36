/*
 * Keeps the offline road's current mission and campaign, and runs the window that picks a single
 * mission. The model's Read turns the cached mission names into rows sorted by title, so
 * UpdateMissionCache must have filled the cache lists first. MakeOrders loads the selected mission
 * for its texts, while Accept records its path in g_BriefingMissionFile, after which the window
 * moves on to the briefing room.
 */
#include "offline/mission_select.h"

#include "core/error_reporter.h"
#include "core/system.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "frontend/offline_front.h"
#include "offline/select_window.h"
#include "frontend/room.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/string_table.h"

std::string g_BriefingMissionFile;
std::string g_CampaignMissionDir;

namespace {

constexpr int kMissionFileNotFound = 5245;  // "File %1 not found."

// Owns the mission; g_pMission and g_pMissionCore are plain pointers into it and must not outlive
// it.
std::unique_ptr<CMission> g_pOfflineMission;
// The campaign of the offline road lives until the program ends.
struct OfflineCampaignAtExit {
    ~OfflineCampaignAtExit() { FreeOfflineCampaign(); }
} g_offlineCampaignAtExit;

}  // namespace

// Releases the old mission first, then points both globals at the new one. Passing null leaves
// both null.
void SetOfflineMission(std::unique_ptr<CMission> mission) {
    ReleaseOfflineMission();
    g_pOfflineMission = std::move(mission);
    g_pMission = g_pOfflineMission.get();
    g_pMissionCore = g_pMission ? g_pMission->GetCore() : nullptr;
}

void ReleaseOfflineMission() {
    // The globals are cleared only while they still point at this mission, so one set from
    // elsewhere is left alone.
    if (g_pOfflineMission && g_pMission == g_pOfflineMission.get()) {
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
    }
    g_pOfflineMission.reset();
}

void FreeOfflineCampaign() {
    delete g_pCampaign;
    // Nulling the pointer makes a second call harmless, such as the one at program exit after
    // Accept has already freed the campaign.
    g_pCampaign = nullptr;
}

// ---- The model ----

std::vector<int32_t> MissionListModel::SortByTitle(const std::vector<std::string>& titles) {
    // Signed, so that n - 1 is -1 for an empty list and the loops don't run. The result holds
    // indices, not titles: {"b", "A", "a"} gives {1, 2, 0}.
    const int32_t n = static_cast<int32_t>(titles.size());
    std::vector<int32_t> order(titles.size());
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // A bubble sort, so that equal titles keep their read order.
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t j = n - 1; j > i; --j) {
            auto& a = order[static_cast<size_t>(j - 1)];
            auto& b = order[static_cast<size_t>(j)];
            // The first title greater than the second, without regard to case (StringGreaterNoCase).
            if (GridCompareNoCase(titles[static_cast<size_t>(a)], titles[static_cast<size_t>(b)]) > 0) std::swap(a, b);
        }
    return order;
}

void MissionListModel::Read(int32_t theater) {
    m_rows.clear();
    m_nSelection = -1;
    for (size_t i = 0; i < g_MissionCacheNames.size(); ++i) {
        // Missions cached with theater -1, those with an online briefing, are passed over unless
        // -1 itself is asked for.
        if (g_MissionCacheTheaters[i] != theater) continue;
        MissionListEntry e;
        e.path = SelectListFile(g_MissionCacheNames[i]);
        // A new object for each file, so no text of the previous mission can carry over.
        CMission scratch;
        scratch.ReadTitleAndDescription(e.path, nullptr);
        e.title = scratch.GetTitle();
        e.description = scratch.GetListShortDescription();
        m_rows.push_back(std::move(e));
    }
    std::vector<std::string> titles;
    for (const auto& e : m_rows) titles.push_back(e.title);
    // m_rows stays in cache order; m_order[i] is the m_rows index of the i-th title.
    m_order = SortByTitle(titles);
}

std::vector<std::string> MissionListModel::RowTexts() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i).title + "\t" + Row(i).description);
    return out;
}

// Returns false silently without a valid selection, and with an error report when the load fails.
// Both texts are written only after a good load.
bool MissionListModel::MakeOrders(std::string* missionText, std::string* ordersText) const {
    if (m_nSelection < 0 || m_nSelection >= Count()) return false;
    const std::string& path = Row(m_nSelection).path;
    CMission scratch;
    if (scratch.Load(path, 0) != kMissionOk) {
        g_ErrorReporter.ReportErrorText(kMissionFileNotFound, path);
        return false;
    }
    *ordersText = scratch.GetGroupBriefing(scratch.GetCore()->playerGroup, 0);
    *missionText = scratch.GetLongDescription();
    return true;
}

bool MissionListModel::Accept() {
    // Comes before the selection test, so the campaign is freed even when Accept then returns
    // false.
    FreeOfflineCampaign();
    if (m_nSelection < 0 || m_nSelection >= Count()) return false;
    g_BriefingMissionFile = Row(m_nSelection).path;
    // Empties the folder an earlier campaign may have left, as this mission belongs to none.
    g_CampaignMissionDir.clear();
    return true;
}

// ---- The window ----

namespace {

constexpr SelectColumn kMissionColumns[] = {{20, "MissionTitle"}, {20, "MissionDescription"}};
constexpr SelectSpot kMissionSpots[] = {{{34, 410, 84, 440}, 5754, 150},
                                        {{97, 410, 153, 440}, 5756, 151},
                                        {{172, 410, 225, 440}, 5755, 152},
                                        {{541, 405, 617, 437}, 5757, IDCANCEL}};
const SelectWindowLayout kMissionWindow{
    "missel.dib", {15, 15, 625, 390}, MissionListModel::kRowColour, kMissionColumns,
    {620, 20, 630, 30}, {620, 395, 630, 405}, kMissionSpots, 15, 0x200F6};

}  // namespace

CMissionSelectWnd::CMissionSelectWnd() : CSelectWnd(kMissionWindow) {}

void CMissionSelectWnd::HidePopup() {
    // IDOK: the orders window's Accept.
    if (m_model.Accept()) {
        // Accept has already stored the mission path by the time the room changes; without a valid
        // selection the room stays as it is.
        if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("briefing");
    }
}
