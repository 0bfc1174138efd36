// The document of a campaign window: one campaign, the path it was last opened from or
// saved to, and the modified flag. The campaign is read and written only through the
// campaign library, so what the editor saves the game's campaign rooms play; its missions
// lie in the campaign's folder (CampaignMissionDir), which a save creates when it is missing.
#pragma once

#include <cstdint>
#include <string>

#include "missions/campaign.h"
#include "editor/editor_document.h"

// The editor's campaign strings: the tree's tags and labels, the sheet's outcome names and
// questions (safe to call more than once).
void RegisterCampaignEditorStrings();

// The twelve outcome codes of a branch's successors in the order the editor walks them
// (plain, high score, low score for outstanding victory, success, not a complete success
// and failure), and the code that stands for the bail-out link.
inline constexpr int32_t kCampaignOutcomeOrder[12] = {1, 33, 65, 2, 34, 66, 4, 36, 68, 8, 40, 72};
inline constexpr int32_t kCampaignBailoutCode = 16;

// The first branch that a walk from the start branches along the links and bail-out
// branches reaches again while it is still below it (a cycle), or 0 when there is none.
// A bail-out branch that is the branch itself is no link.
uint16_t FindBranchCycle(const CCampaign& campaign);
// Whether `branch` is `root` or lies in the subtree below it.
bool IsInBranchSubtree(const CCampaign& campaign, uint16_t root, uint16_t branch);

class CCmpDoc : public CEditorDocument {
public:
    CCmpDoc();

    // A new campaign: the three start branches and nothing else.
    bool OnNewDocument() override;
    // Reads a campaign file; false with a message when it cannot be read, or when its
    // branches lead back into themselves (the tree could never be shown).
    bool OnOpenDocument(const std::string& path) override;
    // Writes the campaign file and makes its missions' folder when it is missing; false with
    // a message when the file cannot be written (the document stays modified).
    bool OnSaveDocument(const std::string& path) override;

    CCampaign& GetCampaign() { return m_campaign; }
    const CCampaign& GetCampaign() const { return m_campaign; }

protected:
    const char* FileExtension() const override { return "CMP"; }
    const char* FileFilter() const override { return "Campaign Files (*.cmp)|*.cmp||"; }
    std::string DocumentTitle() const override;

private:
    CCampaign m_campaign;
};
