// The campaign data model: branches and links, deletion, states, aviators and names.
#include "missions/campaign.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Branch ids count from 1 and 0 means no branch, so an unset link, replay branch or current branch
// reads as 0. State 0 is the running state; FirstSavedState passes over it and gives 0 while
// nothing is saved.
TEST(CampaignModel, NewCampaignHoldsTheThreeStartBranches) {
    CCampaign c;
    EXPECT_EQ(c.GetBranchCount(), 3);
    EXPECT_EQ(c.GetBranchName(1), "Novice Start");
    EXPECT_EQ(c.GetBranchName(2), "Veteran Start");
    EXPECT_EQ(c.GetBranchName(3), "Ace Start");
    for (uint16_t b = 1; b <= 3; ++b) {
        EXPECT_EQ(c.GetBranchLink(b), 0);
        EXPECT_EQ(c.GetBranchMissionFile(b), "");
        EXPECT_EQ(c.GetReplayLimit(b), 3);
        EXPECT_EQ(c.GetReplayBranch(b), 0);
    }
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
    EXPECT_EQ(c.FirstSavedState(), 0);
    // The write key is checked by its range, 1 to 63, so the test does not depend on one value.
    EXPECT_GE(c.GetWriteKey(), 1);
    EXPECT_LE(c.GetWriteKey(), 63);
}

TEST(CampaignModel, AddLinkFillsTheFirstFreeSlotUpToEight) {
    CCampaign c;
    uint16_t ids[8];
    for (int i = 0; i < 8; ++i) {
        // AddLink creates the target branch and returns its id. Ids 1 to 3 are taken, so the first
        // is 4. The codes run 1, 2, 4, 8, 1, 2, 4, 8, which puts code 1 in slots 0 and 4.
        ids[i] = c.AddLink(1, 1 << (i % 4), i * 10);
        EXPECT_EQ(ids[i], 4 + i) << i;
        EXPECT_EQ(c.GetBranchLink(ids[i]), 1);
    }
    // This is a copy, so the refused AddLink below is compared with the earlier slot and not with
    // itself.
    const CampaignBranch before = *c.FindBranch(1);
    EXPECT_EQ(c.AddLink(1, 2, 0), kCampaignLinksFull);
    EXPECT_EQ(c.GetBranchCount(), 11);
    EXPECT_EQ(c.FindBranch(1)->links[7].next, before.links[7].next);
    EXPECT_EQ(c.AddLink(99, 1, 0), 0);

    // A freed slot is reused; the link of that code is the first slot in use with it.
    EXPECT_EQ(c.RemoveLink(1, 1), 0);  // slot 0 (ids[0])
    // Removing the link also deleted the branch it led to, which frees id 4. Code 1 then finds
    // slot 4, whose target is id 8.
    EXPECT_FALSE(c.HasBranch(ids[0]));
    EXPECT_EQ(c.GetLinkTarget(1, 1), ids[4]);
    EXPECT_EQ(c.AddLink(1, 8, 5), 4);  // the first free id again, in slot 0
    EXPECT_EQ(c.FindBranch(1)->links[0].outcome, 8);
}

TEST(CampaignModel, LinkOperationsReportMissingBranchesAndLinks) {
    CCampaign c;
    uint16_t b = c.AddLink(1, 0x21, 100);
    EXPECT_EQ(c.GetLinkTarget(1, 0x21), b);
    // An outcome is matched as a whole number, not by its bits: 0x21 includes bit 0, yet code 1
    // finds no link.
    EXPECT_EQ(c.GetLinkTarget(1, 1), 0);
    EXPECT_EQ(c.GetLinkValue(1, 0x21), 100);
    EXPECT_EQ(c.SetLinkValue(1, 0x21, 250), 0);
    EXPECT_EQ(c.GetLinkValue(1, 0x21), 250);
    // The code changes in place and the link keeps its target, so the same branch is found under
    // 0x41.
    EXPECT_EQ(c.SetLinkOutcome(1, 0x21, 0x41), 0);
    EXPECT_EQ(c.GetLinkTarget(1, 0x41), b);

    struct Case { int result; int expected; const char* what; };
    // The calls run from top to bottom while the array is filled. Branch 77 does not exist, and
    // branch 1 has just the link 0x41 by now. Failures differ: most give -1 for the branch and -3
    // for the link, but SetBranchVariation gives 1, SetReplayBranch gives 0, and the threshold and
    // end flag getters give 0. A caller cannot simply test for a negative result.
    const Case cases[] = {
        {c.GetLinkValue(77, 1), -1, "value, no branch"},
        {c.GetLinkValue(1, 2), -3, "value, no link"},
        {c.SetLinkValue(77, 1, 0), -1, "set value, no branch"},
        {c.SetLinkValue(1, 2, 0), -3, "set value, no link"},
        {c.SetLinkOutcome(77, 1, 2), -1, "outcome, no branch"},
        {c.SetLinkOutcome(1, 2, 4), -3, "outcome, no link"},
        {c.RemoveLink(77, 1), -1, "remove, no branch"},
        {c.RemoveLink(1, 2), -3, "remove, no link"},
        {c.SetReplayLimit(77, 2), -1, "replay limit"},
        {c.GetReplayLimit(77), -1, "get replay limit"},
        {c.SetEndThreshold(77, 2), -1, "threshold"},
        {c.GetEndThreshold(77), 0, "get threshold"},
        {c.SetBranchEndFlags(77, 0x200), -1, "end flags"},
        {c.GetBranchEndFlags(77), 0, "get end flags"},
        {c.SetBranchVariation(77, 2), 1, "variation"},
        {c.GetBranchVariation(77), -1, "get variation"},
        {c.SetBranchName(77, "x"), -1, "name"},
        {c.SetBranchMissionFile(77, "x"), -1, "mission"},
        {c.DeleteBranch(77), -1, "delete"},
        {c.RemoveReplayBranch(77), -1, "remove replay"},
        {c.SetReplayBranch(77, 1), 0, "set replay"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.result, k.expected) << k.what;
}

TEST(CampaignModel, DeletingABranchTakesItsDescendantsButLeavesLinksToIt) {
    CCampaign c;
    uint16_t b4 = c.AddLink(1, 1, 0);
    uint16_t b5 = c.AddLink(b4, 2, 0);
    uint16_t b6 = c.AddLink(b5, 4, 0);
    // Id 7 hangs from branch 2, outside the chain 1, 4, 5, 6, and shows that deletion stays within
    // the subtree.
    uint16_t other = c.AddLink(2, 1, 0);
    // The checks below use literal ids, so the test stops here if the numbering differs.
    ASSERT_EQ(b4, 4);
    ASSERT_EQ(b5, 5);
    ASSERT_EQ(b6, 6);
    EXPECT_EQ(c.DeleteBranch(4), 0);
    EXPECT_FALSE(c.HasBranch(4));
    EXPECT_FALSE(c.HasBranch(5));
    EXPECT_FALSE(c.HasBranch(6));
    EXPECT_TRUE(c.HasBranch(other));
    EXPECT_EQ(c.FindBranch(1)->links[0].next, 4);  // the link now names a missing branch
    // GetLinkTarget returns the stored id without checking that the branch exists; a caller has to
    // ask HasBranch.
    EXPECT_EQ(c.GetLinkTarget(1, 1), 4);
}

TEST(CampaignModel, ReplayBranchIsReplacedAndRemovedWithItsSubtree) {
    CCampaign c;
    uint16_t r1 = c.SetReplayBranch(1, 2);
    EXPECT_EQ(r1, 4);
    EXPECT_EQ(c.GetReplayBranch(1), 4);
    EXPECT_EQ(c.GetReplayLimit(1), 2);
    uint16_t below = c.AddLink(r1, 1, 0);
    // The old replay branch and its subtree go before the new id is chosen, so 4 is free and is
    // given out again. An id kept from before this call still exists but names a different, empty
    // branch.
    uint16_t r2 = c.SetReplayBranch(1, 5);
    EXPECT_FALSE(c.HasBranch(below));
    EXPECT_EQ(r2, r1);  // the first free id again, now a new, empty branch
    EXPECT_EQ(c.FindBranch(r2)->links[0].next, 0);
    EXPECT_EQ(c.GetReplayBranch(1), r2);
    EXPECT_EQ(c.GetBranchLink(r2), 1);
    EXPECT_EQ(c.GetReplayLimit(1), 5);
    EXPECT_EQ(c.RemoveReplayBranch(1), 0);
    EXPECT_EQ(c.GetReplayBranch(1), 0);
    EXPECT_FALSE(c.HasBranch(r2));
    // Having no replay branch to remove counts as success; -1 is kept for a missing owner.
    EXPECT_EQ(c.RemoveReplayBranch(1), 0);
}

TEST(CampaignModel, FlagWordParts) {
    CCampaign c;
    // The threshold is the low byte of the flag word: 0x1FF is cut to 0xFF, because bit 0x100
    // belongs to the end flags.
    EXPECT_EQ(c.SetEndThreshold(2, 0x1FF), 0);
    EXPECT_EQ(c.GetEndThreshold(2), 0xFF);
    // Of 0xFFFF the end flags keep 0x300, so neither the threshold nor the other bits of the word
    // are disturbed.
    EXPECT_EQ(c.SetBranchEndFlags(2, 0xFFFF), 0);
    EXPECT_EQ(c.GetBranchEndFlags(2), 0x300);
    EXPECT_EQ(c.GetEndThreshold(2), 0xFF);
    EXPECT_EQ(c.SetEndThreshold(2, 4), 0);
    // The new threshold replaces the old byte and is not merged into it: 0x300 with 0x04 gives
    // 0x304.
    EXPECT_EQ(c.FindBranch(2)->flags, 0x304);
    EXPECT_EQ(c.IsEndOfWar(), 0);
    EXPECT_EQ(c.SetEndOfWar(true), 0);
    EXPECT_EQ(c.IsEndOfWar(), 1);
    EXPECT_EQ(c.FindBranch(1)->flags, 0x1000);
    EXPECT_EQ(c.SetEndOfWar(false), 0);
    EXPECT_EQ(c.IsEndOfWar(), 0);
    // The end of war mark is bit 0x1000 in the flags of branch 1, so without that branch it cannot
    // be set and reads as 0.
    c.DeleteBranch(1);
    EXPECT_EQ(c.SetEndOfWar(true), -1);
    EXPECT_EQ(c.IsEndOfWar(), 0);
}

TEST(CampaignModel, AviatorIdsFollowTheNameIndexBlock) {
    CCampaign c;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.AddAviator(2000 + i), 2000 + i);
    // The block is the name index divided by 1000, and the id is the first free one in it. Index
    // 2005 gives block 2, where 2000 to 2002 are taken, so the id is 2003; the name index is
    // stored apart from it.
    EXPECT_EQ(c.AddAviator(2005), 2003);
    EXPECT_EQ(c.GetAviatorNameIndex(2003), 2005);
    EXPECT_EQ(c.AddAviator(17), 0);  // block 0
    EXPECT_EQ(c.AddAviator(-2), kAviatorBlockFull);
    EXPECT_EQ(c.AddAviator(2147483647), kAviatorBlockFull);  // block beyond 32-bit ids
    // Four ids are taken, so 996 more fill the block up to 2999. The repeated name index shows
    // that aviators may share one.
    for (int i = 4; i < 1000; ++i) ASSERT_EQ(c.AddAviator(2999), 2000 + i);
    EXPECT_EQ(c.AddAviator(2001), kAviatorBlockFull);
    EXPECT_EQ(c.AddAviator(3001), 3000);
}

TEST(CampaignModel, AviatorFieldsAndPosts) {
    CCampaign c;
    int32_t id = c.AddAviator(1004);
    const Aviator* a = &c.FindState(0)->aviators.at(id);
    EXPECT_EQ(a->group, -1);
    EXPECT_EQ(a->plane, -1);
    EXPECT_EQ(a->station, -1);
    EXPECT_EQ(c.SetAviatorPost(id, 2, 3, 0, "Red1"), 0);
    EXPECT_EQ(c.GetAviatorGroup(id), 2);
    EXPECT_EQ(c.GetAviatorPlane(id), 3);
    EXPECT_EQ(c.GetAviatorStation(id), 0);
    EXPECT_EQ(c.GetAviatorAssignment(id), "Red1");
    // The flag decides whether the assignment text goes too: false clears the post and keeps
    // "Red1", true empties both.
    EXPECT_EQ(c.ClearAviatorPost(id, false), 0);
    EXPECT_EQ(c.GetAviatorGroup(id), -1);
    EXPECT_EQ(c.GetAviatorAssignment(id), "Red1");
    EXPECT_EQ(c.ClearAviatorPost(id, true), 0);
    EXPECT_EQ(c.GetAviatorAssignment(id), "");
    EXPECT_EQ(c.SetAviatorMissions(id, 4), 0);
    EXPECT_EQ(c.SetAviatorStrikes(id, 2), 0);
    EXPECT_EQ(c.SetAviatorVictories(id, 7), 0);
    EXPECT_EQ(c.SetAviatorStatus(id, kAviatorPrisoner), 0);
    EXPECT_EQ(c.GetAviatorMissions(id), 4);
    EXPECT_EQ(c.GetAviatorStrikes(id), 2);
    EXPECT_EQ(c.GetAviatorVictories(id), 7);
    EXPECT_EQ(c.GetAviatorStatus(id), kAviatorPrisoner);

    EXPECT_EQ(c.GetAviatorStatus(999), kAviatorNotFound);
    EXPECT_EQ(c.SetAviatorStatus(999, 1), kAviatorNotFound);
    EXPECT_EQ(c.SetAviatorPost(999, 1, 1, 1, ""), kAviatorNotFound);
    EXPECT_EQ(c.ClearAviatorPost(999, true), kAviatorNotFound);
    // A text getter has no error code to give, so a missing aviator reads the same as one without
    // an assignment.
    EXPECT_EQ(c.GetAviatorAssignment(999), "");
    EXPECT_EQ(c.GetAviatorNameIndex(999), kAviatorNotFound);
}

TEST(CampaignModel, AviatorNames) {
    CCampaign c;
    // An index of 0 or more is used as given, while -1 asks for the first free one in the block.
    // That is why Jones gets 3000 although 3007 is taken.
    EXPECT_EQ(c.AddAviatorName(3, "Smith", 3007), 3007);
    // The search ignores case but stays within the given block, so block 2 does not find the same
    // name.
    EXPECT_EQ(c.FindAviatorName(3, "SMITH"), 3007);
    EXPECT_EQ(c.FindAviatorName(2, "Smith"), kAviatorNotFound);
    EXPECT_EQ(c.AddAviatorName(3, "Jones", -1), 3000);
    EXPECT_EQ(c.AddAviatorName(3, "Brown", -1), 3001);
    EXPECT_EQ(c.GetAviatorName(3001), "Brown");
    EXPECT_EQ(c.AddAviatorName(3, "Green", 3001), 3001);  // replaces
    EXPECT_EQ(c.GetAviatorName(3001), "Green");
    EXPECT_EQ(c.SetAviatorName(3000, "Black"), 0);
    EXPECT_EQ(c.SetAviatorName(3500, "None"), kAviatorNotFound);
    EXPECT_EQ(c.GetAviatorName(3500), "");
    EXPECT_EQ(c.FindAviatorName(-1, "Black"), kAviatorNotFound);
    // These 997 equal names take 4000 to 4996 and leave three free places, used up below before
    // the block reports full.
    for (int i = 0; i < 997; ++i) ASSERT_GE(c.AddAviatorName(4, "x", -1), 4000);
    EXPECT_EQ(c.AddAviatorName(4, "a", -1), 4997);
    EXPECT_EQ(c.AddAviatorName(4, "b", -1), 4998);
    EXPECT_EQ(c.AddAviatorName(4, "c", -1), 4999);
    EXPECT_EQ(c.AddAviatorName(4, "d", -1), kAviatorBlockFull);
}

TEST(CampaignModel, SavedStatesCopyValuesAndAviatorsButNotAssignments) {
    CCampaign c;
    c.StartNew(2);
    c.SetReplayCount(0, 1);
    c.SetTotalScore(0, 500);
    c.SetStateTally1(0, 3);
    c.SetStateTally2(0, 4);
    c.SetStateTally3(0, 5);
    int32_t id = c.AddAviator(0);
    c.SetAviatorPost(id, 0, 1, 0, "Blue2");
    c.SetAviatorVictories(id, 6);

    // Saving copies the running state into the first free id and also gives the running state the
    // new name.
    uint16_t s = c.CreateSavedState("Before the raid");
    EXPECT_EQ(s, 1);
    EXPECT_EQ(c.FindState(0)->name, "Before the raid");
    EXPECT_EQ(c.GetSavedStateName(s), "Before the raid");
    EXPECT_EQ(c.GetCurrentBranch(s), 2);
    EXPECT_EQ(c.GetReplayCount(s), 1);
    EXPECT_EQ(c.GetTotalScore(s), 500);
    EXPECT_EQ(c.GetStateTally1(s), 3);
    EXPECT_EQ(c.GetStateTally2(s), 4);
    EXPECT_EQ(c.GetStateTally3(s), 5);
    const Aviator& saved = c.FindState(s)->aviators.at(id);
    EXPECT_EQ(saved.victories, 6);
    EXPECT_EQ(saved.plane, 1);
    EXPECT_EQ(saved.assignment, "");

    // A new start empties the running state, so the values read after resuming can come from the
    // saved copy alone.
    c.StartNew(3);
    EXPECT_FALSE(c.HasAviator(id));
    EXPECT_EQ(c.ResumeSavedState(s), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 2);
    EXPECT_EQ(c.GetAviatorVictories(id), 6);
    EXPECT_EQ(c.GetAviatorAssignment(id), "");
    EXPECT_EQ(c.ResumeSavedState(9), -1);
    // State 0 is the running state itself and cannot be resumed.
    EXPECT_EQ(c.ResumeSavedState(0), -1);

    // State accessors on a missing state.
    EXPECT_EQ(c.GetTotalScore(9), -1);
    EXPECT_EQ(c.SetTotalScore(9, 1), -1);
    EXPECT_EQ(c.GetCurrentBranch(9), 0);
    EXPECT_EQ(c.SetCurrentBranch(9, 1), -1);
    EXPECT_EQ(c.SetSavedStateName(9, "x"), -1);
    EXPECT_EQ(c.GetSavedStateName(9), "");
}

TEST(CampaignModel, SavedStateEnumerationAndDeletion) {
    CCampaign c;
    // Names belong to the campaign and not to one state; they are dropped when the last saved
    // state is deleted.
    c.AddAviatorName(0, "Kept until the last state goes", -1);
    EXPECT_EQ(c.NewSavedState(), 1);
    EXPECT_EQ(c.NewSavedState(), 2);
    EXPECT_EQ(c.NewSavedState(), 3);
    EXPECT_EQ(c.DeleteSavedState(2), 0);
    EXPECT_EQ(c.NewSavedState(), 2);
    EXPECT_EQ(c.DeleteSavedState(1), 0);
    EXPECT_EQ(c.FirstSavedState(), 2);
    // Enumeration goes in id order, skips gaps and ends with 0, so a loop can run until it gets 0.
    EXPECT_EQ(c.NextSavedState(2), 3);
    EXPECT_EQ(c.NextSavedState(3), 0);
    EXPECT_EQ(c.DeleteSavedState(7), -1);
    EXPECT_EQ(c.DeleteSavedState(2), 0);
    EXPECT_EQ(c.GetAviatorNameCount(), 1);
    EXPECT_EQ(c.DeleteSavedState(3), 0);
    EXPECT_EQ(c.GetAviatorNameCount(), 0);
    EXPECT_EQ(c.FirstSavedState(), 0);
}

TEST(CampaignModel, AddSavedStateCanMakeAnEmptyStateCurrent) {
    CCampaign c;
    c.StartNew(1);
    c.AddAviator(5);
    EXPECT_EQ(c.AddSavedState(false), 1);
    EXPECT_EQ(c.GetCurrentBranch(0), 1);
    // With true the running state is emptied as well: its branch returns to 0 and its aviators are
    // gone.
    EXPECT_EQ(c.AddSavedState(true), 2);
    EXPECT_EQ(c.GetCurrentBranch(0), 0);
    EXPECT_TRUE(c.FindState(0)->aviators.empty());
    EXPECT_EQ(c.SetCurrentBranch(2, 3), 0);
    EXPECT_EQ(c.GetCurrentBranch(2), 3);
}

std::map<std::string, int> g_titleReads;

// A path containing "missing" fails and leaves the title untouched. The counter rises before that
// test, so failed reads are counted too.
bool FakeTitleReader(const std::string& path, std::string* title) {
    ++g_titleReads[path];
    if (path.find("missing") != std::string::npos) return false;
    *title = "Title of " + path;
    return true;
}

TEST(CampaignModel, MissionTitlesAreReadOnceFromTheCampaignFolder) {
    g_titleReads.clear();
    SetMissionTitleReader(FakeTitleReader);
    CCampaign c;
    // No folder is set on this campaign, so the reader gets the bare file name, which is also the
    // key of the counter.
    EXPECT_EQ(c.GetMissionTitle("raid.msn"), "Title of raid.msn");
    EXPECT_EQ(c.GetMissionTitle("raid.msn"), "Title of raid.msn");
    EXPECT_EQ(g_titleReads["raid.msn"], 1);
    // A failed read is remembered as well: the file name stands in for the title and the reader is
    // not asked again.
    EXPECT_EQ(c.GetMissionTitle("missing.msn"), "missing.msn");
    EXPECT_EQ(c.GetMissionTitle("missing.msn"), "missing.msn");
    EXPECT_EQ(g_titleReads["missing.msn"], 1);
    // The reader is set for the whole program and outlasts the campaign, so the fake is taken out
    // here.
    SetMissionTitleReader(nullptr);
}

}  // namespace
