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

std::string MissionSelectFile(const std::string& name) {
    std::string dir = g_System.GetDir(kDirMissions);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return dir + name;
}

int32_t MissionSelectLineHeight() { return g_TextHeight > 0 ? g_TextHeight : 16; }

}  // namespace

namespace {
std::unique_ptr<CMission> g_pOfflineMission;
// The campaign of the offline road lives until the program ends.
struct OfflineCampaignAtExit {
    ~OfflineCampaignAtExit() { FreeOfflineCampaign(); }
} g_offlineCampaignAtExit;
}

void SetOfflineMission(std::unique_ptr<CMission> mission) {
    ReleaseOfflineMission();
    g_pOfflineMission = std::move(mission);
    g_pMission = g_pOfflineMission.get();
    g_pMissionCore = g_pMission ? g_pMission->GetCore() : nullptr;
}

void ReleaseOfflineMission() {
    if (g_pOfflineMission && g_pMission == g_pOfflineMission.get()) {
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
    }
    g_pOfflineMission.reset();
}

void FreeOfflineCampaign() {
    delete g_pCampaign;
    g_pCampaign = nullptr;
}

// ---- The model ----

std::vector<int32_t> MissionListModel::SortByTitle(const std::vector<std::string>& titles) {
    const int32_t n = static_cast<int32_t>(titles.size());
    std::vector<int32_t> order(titles.size());
    for (int32_t i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // A bubble sort, so that equal titles keep their read order.
    for (int32_t i = 0; i < n - 1; ++i)
        for (int32_t j = n - 1; j > i; --j) {
            auto& a = order[static_cast<size_t>(j - 1)];
            auto& b = order[static_cast<size_t>(j)];
            if (GridCompareNoCase(titles[static_cast<size_t>(a)], titles[static_cast<size_t>(b)]) > 0) std::swap(a, b);
        }
    return order;
}

void MissionListModel::Read(int32_t theater) {
    m_rows.clear();
    m_nSelection = -1;
    for (size_t i = 0; i < g_MissionCacheNames.size(); ++i) {
        if (g_MissionCacheTheaters[i] != theater) continue;
        MissionListEntry e;
        e.path = MissionSelectFile(g_MissionCacheNames[i]);
        CMission scratch;
        scratch.ReadTitleAndDescription(e.path, nullptr);
        e.title = scratch.GetTitle();
        e.description = scratch.GetListShortDescription();
        m_rows.push_back(std::move(e));
    }
    std::vector<std::string> titles;
    for (const auto& e : m_rows) titles.push_back(e.title);
    m_order = SortByTitle(titles);
}

std::vector<std::string> MissionListModel::RowTexts() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < Count(); ++i) out.push_back(Row(i).title + "\t" + Row(i).description);
    return out;
}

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
    FreeOfflineCampaign();
    if (m_nSelection < 0 || m_nSelection >= Count()) return false;
    g_BriefingMissionFile = Row(m_nSelection).path;
    g_CampaignMissionDir.clear();
    return true;
}

// ---- The window ----

CMissionSelectWnd::CMissionSelectWnd() {
    m_rcWindow = SelectWindowRect();
    BindMessage(WM_DESTROY, [this](WPARAM, LPARAM) -> LRESULT {
        m_bOpen = 0;
        // The next creation comes back where the window was moved to.
        m_rcWindow = m_rect;
        if (m_orders.IsWindow()) m_orders.DestroyWindow();
        m_model.m_rows.clear();
        m_model.m_order.clear();
        m_visible = false;
        m_HotSpots.clear();
        return 0;
    });
    BindMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        EndPopup();
        return 0;
    });
}

CMissionSelectWnd::~CMissionSelectWnd() {
    if (m_orders.IsWindow()) m_orders.DestroyWindow();
    if (m_grid.IsWindow()) m_grid.DestroyWindow();
    if (IsWindow()) DestroyWindow();
}

int CMissionSelectWnd::Create(CWnd* parent) {
    CreateSelectWindow(*this, m_rcWindow, parent, MissionSelectLineHeight() + 15);
    m_bOpen = 1;
    return 1;
}

int CMissionSelectWnd::InitPicture() {
    CDibPopupWnd::InitPicture();
    const int32_t h = MissionSelectLineHeight();
    m_grid.Create("missel.dib", WS_CHILD | WS_VISIBLE, RECT{0, 0, 640, 480}, RECT{15, 2 * h + 15, 625, 390}, this, 0);
    m_grid.SetTextColor(kRowColour);
    m_grid.SetColumnCount(2);
    m_grid.AddColumn(0, 20, "", "MissionTitle");
    m_grid.AddColumn(1, 20, "", "MissionDescription");
    m_grid.SetScrollUpRect(620, 20, 630, 30);
    m_grid.SetScrollDownRect(620, 395, 630, 405);
    Refresh();
    const SelectSpot spots[] = {{{34, 410, 84, 440}, 5754, 150},
                             {{97, 410, 153, 440}, 5756, 151},
                             {{172, 410, 225, 440}, 5755, 152},
                             {{541, 405, 617, 437}, 5757, IDCANCEL}};
    AddSelectSpots(*this, spots);
    BringWindowToTop();
    return 1;
}

void CMissionSelectWnd::Refresh() {
    m_model.Read(g_TheaterIndex);
    FillList();
}

void CMissionSelectWnd::FillList() {
    m_grid.ResetContent();
    const std::vector<std::string> texts = m_model.RowTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        const int32_t row = m_grid.AddRow(texts[i]);
        m_grid.SetRowColor(row, static_cast<int32_t>(i) == m_model.m_nSelection ? kSelectedColour : kRowColour);
    }
    if (m_grid.IsWindow()) m_grid.Invalidate();
}

void CMissionSelectWnd::OnRowClick() {
    m_model.m_nSelection = m_grid.GetCurSel();
    for (int32_t i = 0; i < m_grid.GetRowCount(); ++i)
        m_grid.SetRowColor(i, i == m_model.m_nSelection ? kSelectedColour : kRowColour);
    m_grid.Invalidate();
    OnShowOrders();
}

void CMissionSelectWnd::OnShowOrders() {
    std::string mission, orders;
    if (!m_model.MakeOrders(&mission, &orders)) return;
    ShowSelectOrders(m_orders, this, mission, std::move(orders));
}

void CMissionSelectWnd::OnRowMenu() {
    bool onRow = false;
    const int32_t row = SelectRowAtClick(m_grid, &onRow);
    if (onRow) {
        m_model.m_nSelection = row;
        FillList();
    }
    if (CArenaMenu* menu = m_grid.GetPopupMenu()) menu->AppendStringId(onRow ? MF_STRING : MF_GRAYED, kCmdShowOrders, 5678);
}

void CMissionSelectWnd::HidePopup() {
    // IDOK: the orders window's Accept.
    if (m_model.Accept()) {
        if (g_pOfflineRoom) g_pOfflineRoom->GoToRoom("briefing");
    }
}

void CMissionSelectWnd::EndPopup() {
    if (m_orders.IsWindow()) m_orders.ShowWindow(SW_HIDE);
    CDibPopupWnd::HidePopup();
}

bool CMissionSelectWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
        case kCmdShowOrders:
            OnShowOrders();
            return true;
        case CGridBox::kCmdSelChange:
        case CGridBox::kCmdSelAgain:
            OnRowClick();
            return true;
        case CGridBox::kCmdBuildMenu:
            OnRowMenu();
            return true;
        case 150:
        case 1094:
            WinHelp(0x200F6);
            return true;
        default:
            if (ForwardSelectScroll(m_grid, LOWORD(wParam))) return true;
            return CDibPopupWnd::OnCommand(wParam, lParam);
    }
}
