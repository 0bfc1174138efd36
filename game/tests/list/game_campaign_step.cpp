// One step of an offline campaign as the game takes it after a flight, headless: the
// campaign file of argument 1 is read as the campaign rooms read it and begun at the Novice
// start; the debriefing's outcome of a flight whose failure goal was met (argument 2
// "failure") or whose success goal was met ("success") chooses the next branch, and the step
// is kept. Printed: "flies<TAB>branch<TAB>mission path" for the branch flown and
// "next<TAB>branch<TAB>mission path" for the branch that follows (the mission path as the
// campaign rooms build it, empty for a branch without one). For the window tests of other
// programs that must see what the game makes of a campaign (the mission editor's); exit code
// 0 after a step, 1 when the file cannot be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "missions/campaign.h"
#include "offline/debrief_text.h"
#include "offline/list_caches.h"

namespace {

void PrintBranch(const char* what, const CCampaign& c, const std::string& file, uint16_t branch) {
    std::string path;
    CampaignMissionPath(file, c.GetBranchMissionFile(branch), &path);
    std::printf("%s\t%u\t%s\n", what, static_cast<unsigned>(branch), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "failure") != 0 && std::strcmp(argv[2], "success") != 0)) {
        std::fprintf(stderr, "usage: game_campaign_step <campaign file> failure|success\n");
        return 2;
    }
    const std::string file = argv[1];
    CCampaign campaign;
    if (campaign.Load(file, false) != 0) return 1;
    campaign.StartNew(1);
    PrintBranch("flies", campaign, file, campaign.GetCurrentBranch(0));
    const bool failed = std::strcmp(argv[2], "failure") == 0;
    campaign.ChooseNextBranch(static_cast<uint32_t>(DebriefOutcomeCode(failed, !failed)), 0, 0, 0, 0);
    campaign.CommitNextBranch(true);
    PrintBranch("next", campaign, file, campaign.GetCurrentBranch(0));
    return 0;
}
