/*
 * Holds the campaign behind a campaign window, opens and saves it, and supplies the editor's
 * campaign strings and two questions about the branch graph. Opening loads the file, then rejects
 * a graph that leads back into itself, and only then records the path and clears the modified
 * flag. Both graph walks take their edges from Successors, so they agree on what counts as a link.
 * They keep their own stacks instead of recursing, and mark branches by id so that shared or
 * looping links cannot make them run on.
 */
#include "editor/cmp_doc.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"

namespace {

// The view picks its tags from 11911 to 11920 by id, so those ids and its tables must change
// together. The text of 11812 needs its one %d, which takes the branch id.
constexpr platform::StringResource kCampaignEditorStrings[] = {
    {130, "\nCMP\nCampaign\nCampaign Files (*.cmp)\n.CMP\nTalwick.Campaign.Document\nCMP Document"},
    {11800, "Campaign Properties"},
    {11801, "Do you want to apply the changes to the campaign properties?"},
    {11802, "Outstanding victory"},
    {11803, "Success"},
    {11804, "Not a complete success"},
    {11805, "Failure"},
    {11806, ", high score"},
    {11807, ", low score"},
    {11809, "*No Mission Selected*"},
    {11810, "*No Branch*"},
    {11811, "*END*"},
    {11812, "The branches of this campaign lead back to branch %d, so they cannot be shown as a tree."},
    {11813, "A branch cannot be copied into its own subtree."},
    {11911, "N"},
    {11912, "V"},
    {11913, "A"},
    {11914, "O"},
    {11915, "S"},
    {11916, "N"},
    {11917, "F"},
    {11918, "R"},
    {11919, "-"},
    {11920, "+"},
};

// The successors of a branch in the editor's order, then its bail-out branch (unless it is
// the branch itself).
std::vector<uint16_t> Successors(const CCampaign& c, uint16_t branch) {
    std::vector<uint16_t> out;
    // A target of 0 means no link for that code. A branch linked by two codes is listed twice,
    // which the marks of the callers absorb.
    for (int32_t code : kCampaignOutcomeOrder)
        if (const uint16_t next = c.GetLinkTarget(branch, code)) out.push_back(next);
    const uint16_t bail = c.GetReplayBranch(branch);
    if (bail != 0 && bail != branch) out.push_back(bail);
    return out;
}

}  // namespace

void RegisterCampaignEditorStrings() {
    // The document and the sheet both ask for the strings as they are constructed; the flag lets
    // whichever comes first register them, once.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kCampaignEditorStrings); });
}

uint16_t FindBranchCycle(const CCampaign& campaign) {
    // An iterative depth-first walk: 1 on the current path, 2 done.
    std::vector<uint8_t> mark(0x10000, 0);
    // One step of the path: a branch, its successors, and the index of the next one to try. For
    // links 1 to 4, 4 to 5 and 5 back to 4, the path grows to 1, 4, 5; the successor 4 then
    // carries mark 1 and is returned.
    struct Frame {
        uint16_t branch;
        std::vector<uint16_t> next;
        size_t at = 0;
    };
    for (uint16_t start = 1; start <= 3; ++start) {
        if (!campaign.HasBranch(start) || mark[start]) continue;
        std::vector<Frame> path;
        path.push_back({start, Successors(campaign, start)});
        mark[start] = 1;
        while (!path.empty()) {
            // The reference is good only until the path grows, since push_back may move the
            // frames. The index is therefore advanced and the successor copied out before that.
            Frame& f = path.back();
            if (f.at == f.next.size()) {
                mark[f.branch] = 2;
                path.pop_back();
                continue;
            }
            const uint16_t n = f.next[f.at++];
            // Reaching a finished branch again means that two ways meet, which is no cycle, and
            // nothing below it needs another look.
            if (!campaign.HasBranch(n) || mark[n] == 2) continue;
            if (mark[n] == 1) return n;
            mark[n] = 1;
            path.push_back({n, Successors(campaign, n)});
        }
    }
    return 0;
}

bool IsInBranchSubtree(const CCampaign& campaign, uint16_t root, uint16_t branch) {
    std::vector<uint8_t> seen(0x10000, 0);
    std::vector<uint16_t> todo{root};
    while (!todo.empty()) {
        const uint16_t b = todo.back();
        todo.pop_back();
        // Compared before the existence test, so a root equal to the branch gives true even when
        // the campaign lacks it.
        if (b == branch) return true;
        if (seen[b] || !campaign.HasBranch(b)) continue;
        seen[b] = 1;
        for (uint16_t n : Successors(campaign, b)) todo.push_back(n);
    }
    return false;
}

CCmpDoc::CCmpDoc() {
    RegisterEditorStrings();
    RegisterCampaignEditorStrings();
}

bool CCmpDoc::OnNewDocument() {
    m_modified = false;
    return CDocument::OnNewDocument();
}

bool CCmpDoc::OnOpenDocument(const std::string& path) {
    const int result = m_campaign.Load(path, false);
    if (result != 0) {
        AfxMessageBox("Campaign Data Error #" + std::to_string(result) + " Loading File", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A file made elsewhere may lead back into itself: the tree, the statistics and the copy
    // would never end, so such a campaign is not opened.
    // (A document that fails to open is deleted with the campaign it read.)
    if (const uint16_t cycle = FindBranchCycle(m_campaign)) {
        AfxMessageBox(FormatEditorString(11812, cycle), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Reached only after both checks, so a refused file leaves the kept path and the modified flag
    // as they were.
    m_keptPath = path;
    m_modified = false;
    return true;
}

bool CCmpDoc::OnSaveDocument(const std::string& path) {
    const int result = m_campaign.Save(path);
    if (result != 0) {
        AfxMessageBox("Campaign Data Error #" + std::to_string(result) + " Saving File", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The folder of the campaign's missions, where the game's campaign rooms look for them.
    std::error_code ec;
    // The error code replaces an exception. The campaign file is already written at this point, so
    // a folder that cannot be made does not turn the save into a failure.
    std::filesystem::create_directories(platform::ToHostPath(CampaignMissionDir(path)), ec);
    m_modified = false;
    m_keptPath = path;
    return true;
}

std::string CCmpDoc::DocumentTitle() const { return m_campaign.GetTitle(); }
