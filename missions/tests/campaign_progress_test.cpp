// Moving through a campaign: the choice of the next branch, replays, commit and revert.
#include <gtest/gtest.h>

#include <vector>

#include "missions/campaign.h"

namespace {

// Each test puts a campaign on a starting branch, reports flights through ChooseNextBranch, and
// then checks the branch, the score and the replay count of the current state, which is state 0. A
// result of 1 means the campaign moved on or ended, and 0 means the same branch is flown again. A
// move keeps the former state until CommitNextBranch either drops it (true) or puts it back
// (false), so a commit belongs after each choice. LinkSpec carries the outcome and score value of
// one link for the table-driven tests.
struct LinkSpec {
    int32_t outcome;
    int32_t value;
};

// A campaign standing on branch 1 whose links lead to new branches 4, 5, ... in order.
void SetUpBranch1(CCampaign& c, const std::vector<LinkSpec>& links, int threshold,
                  int replayLimit, bool replayBranch) {
    // Branches 1 to 3 exist from the start, so the first link creates branch 4. Links must come
    // before the replay branch, which takes the next free number: with one link it becomes 5.
    for (const LinkSpec& l : links) c.AddLink(1, l.outcome, l.value);
    c.SetEndThreshold(1, threshold);
    if (replayBranch) c.SetReplayBranch(1, replayLimit);
    c.SetReplayLimit(1, replayLimit);
    c.StartNew(1);
}

// An outcome is a single bit, and the search goes from the flown outcome towards higher bits, up
// to 8. Adding 0x20 makes a link need a score of at least its value, and 0x40 marks a fallback.
// For one outcome the plain link goes first, then the high-score link, then the fallback: with
// links 0x21 (100) and 0x41, a score of 100 leads to branch 4 and 50 to branch 5. If no link
// applies, a nonzero outcome at or below the threshold ends the campaign.
TEST(CampaignProgress, ChooseNextBranchByOutcomeAndScore) {
    struct Case {
        const char* what;
        std::vector<LinkSpec> links;  // to branches 4, 5, 6 ...
        int threshold;
        uint32_t outcome;
        int32_t score;
        int result;
        uint16_t next;
    };
    const Case cases[] = {
        {"plain link", {{1, 0}}, 0, 1, 0, 1, 4},
        {"high score reached", {{0x21, 100}, {0x41, 0}}, 0, 1, 150, 1, 4},
        {"high score exactly reached", {{0x21, 100}, {0x41, 0}}, 0, 1, 100, 1, 4},
        {"high score missed: fallback", {{0x21, 100}, {0x41, 0}}, 0, 1, 50, 1, 5},
        {"plain link before high score", {{0x21, 0}, {1, 0}}, 0, 1, 50, 1, 5},
        {"falls to a worse outcome", {{4, 0}}, 0, 2, 0, 1, 4},
        {"never to a better outcome", {{1, 0}}, 0, 2, 0, 0, 1},
        {"worse outcome's fallback", {{0x48, 0}}, 0, 1, 0, 1, 4},
        {"no link: flown again", {}, 0, 1, 0, 0, 1},
        {"threshold ends the campaign", {}, 2, 2, 0, 1, 0},
        {"threshold, outcome 1", {}, 2, 1, 0, 1, 0},
        {"above the threshold: replay", {}, 2, 4, 0, 0, 1},
        {"outcome 0 finds no link", {{1, 0}}, 0, 0, 0, 0, 1},
        {"outcome 16 is beyond the search", {{16, 0}}, 0, 16, 0, 0, 1},
    };
    for (const Case& k : cases) {
        CCampaign c;
        SetUpBranch1(c, k.links, k.threshold, 3, false);
        EXPECT_EQ(c.ChooseNextBranch(k.outcome, k.score, 0, 0, 0), k.result) << k.what;
        EXPECT_EQ(c.GetCurrentBranch(0), k.next) << k.what;
        EXPECT_TRUE(c.HasUnsavedProgress()) << k.what;
        // Only a move starts the replay count afresh and keeps a previous state. A repeat raises
        // the count and leaves nothing to revert to.
        if (k.result == 1) {
            EXPECT_EQ(c.GetReplayCount(0), 0) << k.what;
            ASSERT_NE(c.GetPreviousState(), nullptr) << k.what;
            EXPECT_EQ(c.GetPreviousState()->currentBranch, 1) << k.what;
        } else {
            EXPECT_EQ(c.GetReplayCount(0), 1) << k.what;
            EXPECT_EQ(c.GetPreviousState(), nullptr) << k.what;
        }
    }
}

// With a limit of 3, two failures repeat the branch and the third must leave it. A replay branch
// is taken if there is one; otherwise the forced search ignores scores and tries the fallback
// before the high-score link. In the failure-before-success case the links lead to 4, 5 and 6;
// outcome 8 is tried before 2, so 0x28 wins and the campaign goes to 6, although -1 is below its
// value of 10.
TEST(CampaignProgress, ReplayLimitGivesWayToReplayBranchOrForcedSearch) {
    struct Case {
        const char* what;
        std::vector<LinkSpec> links;
        bool replayBranch;
        uint16_t third;  // branch after the third failed attempt
    };
    // Links for outcome 1 only, flown with outcome 8, never apply; the forced search then
    // takes outcomes 16, 8, 4, 2 in turn (1 is not among them).
    const Case cases[] = {
        {"replay branch", {{1, 0}}, true, 5},          // 4 is the link, 5 the replay branch
        {"forced: success link", {{1, 0}, {2, 0}}, false, 5},
        {"forced: high-score link, no score test", {{1, 0}, {0x24, 9999}}, false, 5},
        {"forced: fallback before high score", {{0x24, 9999}, {0x44, 0}, {1, 0}}, false, 5},
        {"forced: failure before success", {{1, 0}, {2, 0}, {8 | 0x20, 10}}, false, 6},
        {"nothing: the campaign ends", {{1, 0}}, false, 0},
    };
    for (const Case& k : cases) {
        CCampaign c;
        SetUpBranch1(c, k.links, 0, 3, k.replayBranch);
        // Outcome 8 with a score that no high-score link accepts.
        EXPECT_EQ(c.ChooseNextBranch(8, -1, 0, 0, 0), 0) << k.what;
        EXPECT_EQ(c.GetReplayCount(0), 1) << k.what;
        EXPECT_EQ(c.ChooseNextBranch(8, -1, 0, 0, 0), 0) << k.what;
        EXPECT_EQ(c.GetReplayCount(0), 2) << k.what;
        EXPECT_EQ(c.ChooseNextBranch(8, -1, 0, 0, 0), 1) << k.what;
        EXPECT_EQ(c.GetCurrentBranch(0), k.third) << k.what;
        EXPECT_EQ(c.GetReplayCount(0), 0) << k.what;
    }
}

// With its current branch deleted, the campaign has nowhere to go and ends at branch 0, still
// counting the score of 10. The second flight repeats and adds no score, so the total stays 10.
TEST(CampaignProgress, MissingCurrentBranch) {
    CCampaign c;
    c.StartNew(3);
    c.DeleteBranch(3);
    EXPECT_EQ(c.ChooseNextBranch(1, 10, 1, 1, 1), 1);
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
    // Over: only the replay count rises.
    EXPECT_EQ(c.ChooseNextBranch(1, 10, 1, 1, 1), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
    EXPECT_EQ(c.GetReplayCount(0), 1);
    EXPECT_EQ(c.GetTotalScore(0), 10);
}

TEST(CampaignProgress, ScoreAndTalliesAccumulateOverSteps) {
    CCampaign c;
    uint16_t b4 = c.AddLink(1, 1, 0);
    uint16_t b5 = c.AddLink(b4, 2, 0);
    c.StartNew(1);
    int32_t id = c.AddAviator(0);
    c.SetAviatorPost(id, 0, 0, 0, "Red1");
    c.SetAviatorVictories(id, 2);
    EXPECT_EQ(c.ChooseNextBranch(1, 100, 1, 2, 3), 1);
    c.CommitNextBranch(true);
    // Branch 4 links only for outcome 2, and 8 is worse, so no link applies. The total at the end
    // is therefore 100 + 50, without these 40 points.
    EXPECT_EQ(c.ChooseNextBranch(8, 40, 1, 1, 1), 0);  // repeated: adds nothing
    EXPECT_EQ(c.ChooseNextBranch(2, 50, 10, 20, 30), 1);
    c.CommitNextBranch(true);
    EXPECT_EQ(c.GetCurrentBranch(0), b5);
    EXPECT_EQ(c.GetTotalScore(0), 150);
    EXPECT_EQ(c.GetStateTally1(0), 11);
    EXPECT_EQ(c.GetStateTally2(0), 22);
    EXPECT_EQ(c.GetStateTally3(0), 33);
    // The aviators went along, without their assignments.
    EXPECT_EQ(c.GetAviatorVictories(id), 2);
    EXPECT_EQ(c.GetAviatorPlane(id), 0);
    EXPECT_EQ(c.GetAviatorAssignment(id), "");
}

TEST(CampaignProgress, RevertRestoresTheFormerStateExactly) {
    CCampaign c;
    c.AddLink(1, 1, 0);
    c.StartNew(1);
    c.SetTotalScore(0, 77);
    int32_t id = c.AddAviator(3);
    c.SetAviatorPost(id, 1, 2, 0, "Blue3");
    EXPECT_EQ(c.ChooseNextBranch(1, 100, 5, 5, 5), 1);
    // This changes the new state only; the kept one still holds the aviator as available, which is
    // what the revert brings back.
    c.SetAviatorStatus(id, kAviatorDeceased);  // the booking after the flight
    EXPECT_EQ(c.CommitNextBranch(false), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 1);
    EXPECT_EQ(c.GetTotalScore(0), 77);
    EXPECT_EQ(c.GetStateTally1(0), 0);
    EXPECT_EQ(c.GetAviatorStatus(id), kAviatorAvailable);
    EXPECT_EQ(c.GetAviatorAssignment(id), "Blue3");
    EXPECT_EQ(c.GetPreviousState(), nullptr);
    // With no previous state a revert changes nothing.
    EXPECT_EQ(c.CommitNextBranch(false), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 1);
}

TEST(CampaignProgress, CommitKeepsTheStepAndClearsProgressAtTheEnd) {
    CCampaign c;
    c.AddLink(1, 1, 0);
    c.SetEndThreshold(4, 8);
    c.StartNew(1);
    EXPECT_FALSE(c.HasUnsavedProgress());
    EXPECT_EQ(c.ChooseNextBranch(1, 0, 0, 0, 0), 1);
    EXPECT_EQ(c.CommitNextBranch(true), 1);
    EXPECT_EQ(c.GetPreviousState(), nullptr);
    // A commit in mid-campaign gives up the way back but does not count as saving. Only the commit
    // that follows the end, at branch 0, clears the mark.
    EXPECT_TRUE(c.HasUnsavedProgress());
    EXPECT_EQ(c.CommitNextBranch(false), 0);  // nothing to take back now
    EXPECT_EQ(c.GetCurrentBranch(0), 4);
    EXPECT_EQ(c.ChooseNextBranch(8, 0, 0, 0, 0), 1);  // threshold 8: the end
    EXPECT_EQ(c.CommitNextBranch(true), 1);
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
    EXPECT_FALSE(c.HasUnsavedProgress());
}

TEST(CampaignProgress, SavingOrResumingClearsUnsavedProgress) {
    CCampaign c;
    c.StartNew(1);
    c.ChooseNextBranch(1, 0, 0, 0, 0);
    EXPECT_TRUE(c.HasUnsavedProgress());
    uint16_t s = c.CreateSavedState("x");
    EXPECT_FALSE(c.HasUnsavedProgress());
    c.ChooseNextBranch(1, 0, 0, 0, 0);
    EXPECT_EQ(c.ResumeSavedState(s), 0);
    EXPECT_FALSE(c.HasUnsavedProgress());
}

TEST(CampaignProgress, StartNew) {
    CCampaign c;
    c.StartNew(2);
    c.SetTotalScore(0, 9);
    c.AddAviator(0);
    // Branch 4 was not created here, so the start is refused with 10 and the running state keeps
    // its branch and score. A start that succeeds resets the score and empties the aviators.
    EXPECT_EQ(c.StartNew(4), 10);
    EXPECT_EQ(c.GetCurrentBranch(0), 2);
    EXPECT_EQ(c.GetTotalScore(0), 9);
    EXPECT_EQ(c.StartNew(0xFFFF), 10);
    EXPECT_EQ(c.StartNew(3), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 3);
    EXPECT_EQ(c.GetTotalScore(0), 0);
    EXPECT_TRUE(c.FindState(0)->aviators.empty());
    EXPECT_EQ(c.StartNew(0), 0);  // a campaign that is already over
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
}

}  // namespace
