/*
 * Lists a theater's campaigns and their saved states, shows the orders of the selected row and
 * starts, resumes or erases it. CampaignListModel::Read builds the rows from the cached campaign
 * names; each row carries the path, mission and saved id that MakeOrders, Accept and EraseSelected
 * later use to load the file again. Accept sets g_pCampaign only after its checks have passed, and
 * CCampaignSelectWnd then moves on to the briefing room. The window adds the name prompt, the
 * erase command and its confirmation, while the model reports load errors itself.
 */
#include "offline/campaign_select.h"

#include <cstdio>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "offline/list_caches.h"
#include "frontend/main_airfield.h"
#include "offline/mission_select.h"
#include "frontend/offline_front.h"
#include "offline/select_window.h"
#include "offline/offline_strings.h"
#include "frontend/room.h"
#include "frontend/shell.h"
#include "frontend/status_window.h"
#include "missions/campaign.h"
#include "missions/mission.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"

// The position in this table is the aviator group the names go into, and also the bit number in
// g_AviatorNationMask.
const char* const g_AviatorNameFiles[7] = {"us.nam",    "british.nam", "russian.nam", "german.nam",
                                           "china.nam", "japan.nam",   "finn.nam"};
// Indexed by theater: entry 1 is 72 = 64 + 8, bits 6 and 3, so that theater reads finn.nam and
// german.nam.
const int32_t g_AviatorNationMask[8] = {7, 72, 3, 32, 3, 8, 3, 16};

namespace {

constexpr int kCampaignFileNotFound = 5245;  // "File %1 not found."
constexpr gfx::Rgb kCampaignRow = 0xBDBDAD, kCampaignRowSelected = 0xFFFF00, kSavedRow = 0xFFFFFF,
                   kSavedRowSelected = 0x00FF00;

// Listing, mission numbers and orders pass branchesOnly as true; Accept and EraseSelected pass
// false, as they play the campaign or write it back.
int LoadCampaignFile(CCampaign& campaign, const std::string& path, bool branchesOnly) {
    return campaign.Load(platform::ToHostPath(path), branchesOnly);
}

// The full path of a branch's mission, or the refusal reported.
bool CampaignBranchMission(const CampaignListEntry& e) {
    // ReadCampaign keeps a row whose mission path came out empty; the refusal is reported here,
    // once the row is used.
    if (!e.missionPath.empty()) return true;
    g_ErrorReporter.ReportErrorText(kUnsafeMissionNameText, e.missionName);
    return false;
}

}  // namespace

// ---- Name files ----

std::vector<std::string> ReadAviatorNameLines(const std::string& text) {
    // Empty lines are dropped and a last line without a line feed still counts: "A\r\n\r\nB" gives
    // A and B.
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t lf = text.find('\n', pos);
        std::string line = text.substr(pos, lf == std::string::npos ? std::string::npos : lf - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.push_back(line);
        if (lf == std::string::npos) break;
        pos = lf + 1;
    }
    return names;
}

void ImportAviatorNames(CCampaign& campaign, int32_t theater, const std::string& playerName, int32_t playerIndex) {
    // The mask table has 8 entries, so another theater number is turned away before it is used as
    // an index.
    if (theater < 0 || theater > 7) return;
    for (int32_t i = 0; i < 7; ++i) {
        if (!(g_AviatorNationMask[theater] & (1 << i))) continue;
        std::FILE* f = FOpenDataFile(kDirMissions, g_AviatorNameFiles[i], "rb", nullptr);
        if (!f) continue;
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
        std::fclose(f);
        for (const std::string& name : ReadAviatorNameLines(text)) {
            // The player already has his entry, so a matching name in a file reuses playerIndex in
            // place of adding it again.
            const int32_t index = name == playerName ? playerIndex : campaign.AddAviatorName(i, name, -1);
            if (index < 0) continue;  // the group is full
            campaign.AddAviator(index);
        }
    }
}

// ---- The model ----

void CampaignListModel::ReadCampaign(const std::string& fileName) {
    CampaignListEntry e;
    e.campaignPath = SelectListFile(fileName);
    CCampaign campaign;
    LoadCampaignFile(campaign, e.campaignPath, true);
    // A new campaign starts at the branch for the reality setting: 0 takes branch 1, as 0 means no
    // branch. StartNew in Accept gets the same sum, so the listed mission is the one started.
    const uint16_t start = static_cast<uint16_t>(g_User.GetReality() + 1);
    e.missionName = campaign.GetBranchMissionFile(start);
    CampaignMissionPath(e.campaignPath, e.missionName, &e.missionPath);
    e.variation = static_cast<int16_t>(campaign.GetBranchVariation(start));
    e.title = campaign.GetTitle();
    e.text = campaign.GetDescription();
    const size_t campaignRow = m_rows.size();
    m_rows.push_back(e);
    for (uint16_t id = campaign.FirstSavedState(); id != 0; id = campaign.NextSavedState(id)) {
        CampaignListEntry s;
        s.campaignPath = e.campaignPath;
        s.title = e.title;
        s.text = campaign.GetSavedStateName(id);
        s.savedId = static_cast<int16_t>(id);
        const uint16_t b = campaign.GetCurrentBranch(id);
        s.missionName = campaign.GetBranchMissionFile(b);
        CampaignMissionPath(s.campaignPath, s.missionName, &s.missionPath);
        s.variation = static_cast<int16_t>(campaign.GetBranchVariation(b));
        // Saved rows wait in m_held until Read has gone through the campaigns, so they end up
        // below all campaign rows.
        m_held.push_back(std::move(s));
        ++m_rows[campaignRow].savedCount;
    }
}

void CampaignListModel::Read(int32_t theater) {
    m_rows.clear();
    m_held.clear();
    m_nSelection = -1;
    for (size_t i = 0; i < g_CampaignCacheNames.size(); ++i)
        if (g_CampaignCacheTheaters[i] == theater) ReadCampaign(g_CampaignCacheNames[i]);
    for (auto& s : m_held) m_rows.push_back(std::move(s));
    m_held.clear();
}

std::vector<std::string> CampaignListModel::RowTexts() const {
    std::vector<std::string> out;
    for (const CampaignListEntry& e : m_rows) {
        // Third column: "*" for a saved state, the number of saves for a campaign that has some,
        // else empty. The three tab-separated fields follow the order of kCampaignColumns.
        std::string marker;
        if (e.savedId != 0) marker = "*";
        else if (e.savedCount > 0) marker = std::to_string(e.savedCount);
        out.push_back(e.title + "\t" + e.text + "\t" + marker);
    }
    return out;
}

gfx::Rgb CampaignListModel::RowColour(int32_t row) const {
    const bool selected = row == m_nSelection;
    if (m_rows[static_cast<size_t>(row)].savedId != 0) return selected ? kSavedRowSelected : kSavedRow;
    return selected ? kCampaignRowSelected : kCampaignRow;
}

int32_t CampaignMissionNumber(const CCampaign& campaign, uint16_t branch) {
    // Counts parent links back to 0: with 7 linked to 4, 4 to 1 and 1 to 0, branch 7 is mission 3.
    int32_t n = 1;
    uint16_t b = branch;
    // A chain never holds more links than the campaign has branches (a damaged file whose
    // parents loop ends there).
    for (int guard = campaign.GetBranchCount(); guard > 0; --guard) {
        b = campaign.GetBranchLink(b);
        if (b == 0) break;
        ++n;
    }
    return n;
}

std::string CampaignOrdersHeading(int32_t missionNumber) {
    std::string format = LoadString(5761);
    const size_t at = format.find("%d");
    if (at == std::string::npos) return "Mission " + std::to_string(missionNumber) + "\r\n\r\n";
    return format.replace(at, 2, std::to_string(missionNumber));
}

int32_t CampaignListModel::MissionNumber(int32_t row) const {
    const CampaignListEntry& e = m_rows[static_cast<size_t>(row)];
    // A campaign row would start at its first mission, so no file is read. For a saved row, 0
    // stands for a file that cannot be loaded.
    if (e.savedId == 0) return 1;
    CCampaign campaign;
    if (LoadCampaignFile(campaign, e.campaignPath, true) != 0) return 0;
    return CampaignMissionNumber(campaign, campaign.GetCurrentBranch(static_cast<uint16_t>(e.savedId)));
}

// The two output strings are written only after both loads succeed. Without a valid selection it
// returns false with no report; the later failures are reported.
bool CampaignListModel::MakeOrders(std::string* missionText, std::string* ordersText) const {
    if (m_nSelection < 0 || m_nSelection >= static_cast<int32_t>(m_rows.size())) return false;
    const CampaignListEntry& e = m_rows[static_cast<size_t>(m_nSelection)];
    // Loaded here only to see that the campaign file can be read; the texts come from the mission.
    CCampaign campaign;
    if (LoadCampaignFile(campaign, e.campaignPath, true) != 0) {
        g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.campaignPath);
        return false;
    }
    if (!CampaignBranchMission(e)) return false;
    CMission mission;
    if (mission.Load(e.missionPath, 0) != kMissionOk) {
        g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.missionPath);
        return false;
    }
    *ordersText = CampaignOrdersHeading(MissionNumber(m_nSelection)) +
                  mission.GetGroupBriefing(mission.GetCore()->playerGroup, e.variation);
    *missionText = mission.GetLongDescription();
    return true;
}

void CampaignListModel::StartNewCampaign(CCampaign& campaign, int32_t group, int32_t aviatorGroup, int32_t groupRole,
                                         const NamePrompt& prompt) const {
    auto& profile = g_System.GetProfile();
    std::string name = profile.GetProfileString("Campaign", "PlayerName", "");
    // Cancelling does not stop the start: the name becomes string 20063, which is also saved and
    // offered next time.
    if (!prompt || !prompt(&name)) name.clear();
    if (name.empty()) name = LoadString(20063);
    profile.WriteProfileString("Campaign", "PlayerName", name);
    // The player's name and aviator are added before ImportAviatorNames, which needs the index p
    // and could otherwise fill the group first.
    const int32_t p = campaign.AddAviatorName(aviatorGroup, name, -1);
    const int32_t v = campaign.AddAviator(p);
    campaign.SetAviatorStatus(v, 10);
    campaign.SetAviatorGroup(v, group);
    // Role 2 gives plane 1 and station 0, role 1 gives plane 0 and station 1, and other roles give
    // 0 for both.
    campaign.SetAviatorPlane(v, groupRole == 2 ? 1 : 0);
    campaign.SetAviatorStation(v, groupRole == 1 ? 1 : 0);
    const StatusWindowScope status(6052);  // "Loading the Campaign..."
    ImportAviatorNames(campaign, g_TheaterIndex, name, p);
}

bool CampaignListModel::Accept(const NamePrompt& prompt) {
    if (m_nSelection < 0 || m_nSelection >= static_cast<int32_t>(m_rows.size())) return false;
    const CampaignListEntry& e = m_rows[static_cast<size_t>(m_nSelection)];
    FreeOfflineCampaign();
    // Owned here until release() hands it to g_pCampaign, so each failing return below destroys
    // the half-prepared campaign.
    auto campaign = std::make_unique<CCampaign>();
    if (LoadCampaignFile(*campaign, e.campaignPath, false) != 0) {
        g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.campaignPath);
        return false;
    }
    if (e.savedId != 0) {
        campaign->ResumeSavedState(static_cast<uint16_t>(e.savedId));
    } else {
        campaign->StartNew(static_cast<uint16_t>(g_User.GetReality() + 1));
        // The player's aviator needs the first mission's player group: a campaign whose
        // first mission does not load starts nothing.
        if (!CampaignBranchMission(e)) return false;
        CMission mission;
        if (mission.Load(e.missionPath, 0) != kMissionOk) {
            g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.missionPath);
            return false;
        }
        const MissionCore* core = mission.GetCore();
        const int32_t g = core->playerGroup;
        if (g < 0 || static_cast<size_t>(g) >= core->groups.size()) {
            g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.missionPath);
            return false;
        }
        const MissionGroupInfo& info = core->groups[static_cast<size_t>(g)];
        StartNewCampaign(*campaign, g, info.nationality, info.playerRole, prompt);
    }
    g_pCampaign = campaign.release();
    g_BriefingMissionFile.clear();
    g_CampaignMissionDir = CampaignMissionDir(e.campaignPath);
    return true;
}

bool CampaignListModel::EraseSelected() {
    if (m_nSelection < 0 || m_nSelection >= static_cast<int32_t>(m_rows.size())) return false;
    const CampaignListEntry& e = m_rows[static_cast<size_t>(m_nSelection)];
    if (e.savedId == 0) return false;
    CCampaign campaign;
    if (LoadCampaignFile(campaign, e.campaignPath, false) != 0) {
        g_ErrorReporter.ReportErrorText(kCampaignFileNotFound, e.campaignPath);
        return false;
    }
    campaign.DeleteSavedState(static_cast<uint16_t>(e.savedId));
    // A failed write is reported but still returns true, so OnDeleteSave refreshes the list either
    // way.
    if (const int r = campaign.SaveAs(); r != 0) {
        char reason[600];
        std::snprintf(reason, sizeof reason, "file=%s, reason=%d", e.campaignPath.c_str(), r);
        g_ErrorReporter.ReportErrorText(6200, reason);
    }
    return true;
}

// ---- The window ----

namespace {

constexpr SelectColumn kCampaignColumns[] = {{20, "CampaignTitle"}, {62, "CampaignDescription"}, {3, "CampaignContinuing"}};
// The kCmdErase spot is handled by OnCommand in this window; the other ids go on to CSelectWnd.
constexpr SelectSpot kCampaignSpots[] = {{{34, 412, 82, 442}, 5754, 150},
                                         {{98, 412, 154, 442}, 5756, 151},
                                         {{170, 412, 226, 442}, 5755, 152},
                                         {{242, 412, 306, 442}, 5759, CCampaignSelectWnd::kCmdErase},
                                         {{542, 408, 618, 438}, 5760, IDCANCEL}};
const SelectWindowLayout kCampaignWindow{
    "cmpsel.dib", {18, 16, 620, 388}, kCampaignRow, kCampaignColumns,
    {615, 1, 625, 11}, {615, 393, 625, 403}, kCampaignSpots, 16, 0x200F7};

}  // namespace

CCampaignSelectWnd::CCampaignSelectWnd() : CSelectWnd(kCampaignWindow) { m_orders.m_bCampaign = 1; }

void CCampaignSelectWnd::AddRowMenuEntries(CArenaMenu& menu, bool onRow, int32_t row) {
    // row is read only when onRow is true, as it need not be a valid index otherwise.
    const bool onSaved = onRow && m_model.m_rows[static_cast<size_t>(row)].savedId != 0;
    menu.AppendStringId(onSaved ? MF_STRING : MF_GRAYED, kCmdErase, 5758);
}

void CCampaignSelectWnd::OnDeleteSave() {
    const int32_t sel = m_model.m_nSelection;
    // EraseSelected makes the same checks, but here they come before the question, so a campaign
    // row does not ask for confirmation.
    if (sel < 0 || sel >= static_cast<int32_t>(m_model.m_rows.size()) || m_model.m_rows[static_cast<size_t>(sel)].savedId == 0)
        return;
    if (AfxMessageBox(LoadString(6034), MB_YESNO) != IDYES) return;
    if (m_model.EraseSelected()) Refresh();
}

// The prompt runs inside Accept, and only for a new campaign. The name is overwritten on OK alone;
// after false StartNewCampaign falls back to the default name.
void CCampaignSelectWnd::HidePopup() {
    // IDOK: the orders window's Accept.
    const bool go = m_model.Accept([this](std::string* name) {
        CEnterNameDlg dlg(this);
        dlg.m_strName = *name;
        if (dlg.DoModal() != IDOK) return false;
        *name = dlg.m_strName;
        return true;
    });
    if (go && g_pOfflineRoom) g_pOfflineRoom->GoToRoom("briefing");
}

bool CCampaignSelectWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kCmdErase) {
        OnDeleteSave();
        return true;
    }
    return CSelectWnd::OnCommand(wParam, lParam);
}

// ---- Name entry ----

CEnterNameDlg::CEnterNameDlg(CWnd* parent) : CDialog(kEnterNameDialog, parent) {}

bool CEnterNameDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    GotoDlgCtrl(kEnterNameEdit);
    // false leaves the focus on the edit field, where GotoDlgCtrl put it.
    return false;
}

void CEnterNameDlg::DoDataExchange(CDataExchange* pDX) {
    // Carries m_strName both ways: HidePopup's initial name into the field and, on OK, the typed
    // text back, at most kMaxName characters.
    DDX_Text(pDX, kEnterNameEdit, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxName);
}
