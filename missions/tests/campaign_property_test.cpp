// Campaigns built by seeded random sequences of edits through the public operations save
// and read back with everything the file holds as it was.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "missions/campaign.h"
#include "missions/tests/campaign_file_support.h"
#include "testsupport/random_edits.h"
#include "testsupport/temp_dir.h"

namespace {

// A fresh campaign gets a run of random edits, is saved, is loaded into a second campaign, and the
// two are compared through their text descriptions. Editor draws both the operation and its
// arguments from one seeded generator, so the sequence number alone decides what is tried. Most
// targets are picked from what the campaign holds at that moment, which lets later edits build on
// earlier ones. Results of the edits are not checked, since a refused edit is as good a step as an
// accepted one; only the save and the read must succeed.
constexpr int kSequences = 2000;
constexpr int kEditsPerSequence = 30;

// Keeps a reference to the campaign it edits, so the campaign must outlive it. Edit makes one
// random step; the other methods supply its targets and values.
class Editor : public RandomEdits {
public:
    Editor(CCampaign& c, uint32_t seed) : RandomEdits(seed), c_(c) {}

    // Text a quoted value of one line holds as it is (no double quote, no line end).
    std::string Text() {
        // The byte above ASCII stands last because a hex escape takes in every hex digit that
        // follows it; a letter such as a after it would change its value.
        static const std::string kChars = "abcXYZ019 .,;:'!?-_()\\/\xC9";
        std::string text;
        for (int n = Pick(0, 10); n > 0; --n) text += kChars[static_cast<size_t>(Pick(0, int(kChars.size()) - 1))];
        return text;
    }
    // A mission file as the campaign keeps it: empty, or a name with ".msn".
    std::string MissionFile() { return Pick(0, 3) == 0 ? std::string() : "m" + Text() + ".msn"; }

    // Picks among the branches that exist now. When all have been deleted it returns 1, which then
    // names no branch, so callers must cope with a missing one.
    uint16_t Branch() {
        std::vector<uint16_t> ids;
        for (uint16_t b = c_.FirstBranch(); b != 0; b = c_.NextBranch(b)) ids.push_back(b);
        return ids.empty() ? 1 : ids[static_cast<size_t>(Pick(0, int(ids.size()) - 1))];
    }
    // Works like Branch, over the saved states; with none saved, the edit goes to a state 1 that
    // does not exist.
    uint16_t State() {
        std::vector<uint16_t> ids;
        for (uint16_t s = c_.FirstSavedState(); s != 0; s = c_.NextSavedState(s)) ids.push_back(s);
        return ids.empty() ? 1 : ids[static_cast<size_t>(Pick(0, int(ids.size()) - 1))];
    }
    // Picks from the current state's aviators by walking to a random position in the container,
    // and returns the key found there. An empty roster gives 0.
    int32_t Aviator() {
        const CampaignState* s = c_.FindState(0);
        if (s->aviators.empty()) return 0;
        auto it = s->aviators.begin();
        std::advance(it, Pick(0, int(s->aviators.size()) - 1));
        return it->first;
    }
    // One time in three the value is unrestricted. Otherwise a low part from 0 to 8 is joined with
    // no flag, 0x20 or 0x40, never both: 1 with a second pick of 2 gives 0x41. This makes usable
    // links common while odd values still occur.
    int32_t Outcome() { return Pick(0, 2) == 0 ? AnyWord() : Pick(0, 8) | (Pick(0, 2) << 5); }

    void Edit() {
        switch (Pick(0, 16)) {
            case 0: c_.AddLink(Branch(), Outcome(), AnyWord()); break;
            case 1: c_.RemoveLink(Branch(), Outcome()); break;
            case 2: {
                const uint16_t b = Branch();
                const CampaignBranch* br = c_.FindBranch(b);
                if (!br) break;
                // The slot may be unused; its outcome is still what addresses the link in the
                // calls below.
                const CampaignLink& link = br->links[static_cast<size_t>(Pick(0, kCampaignLinkSlots - 1))];
                if (Pick(0, 1)) {
                    c_.SetLinkValue(b, link.outcome, AnyWord());
                } else {
                    c_.SetLinkOutcome(b, link.outcome, Outcome());
                }
                break;
            }
            case 3:
                switch (Pick(0, 3)) {
                    case 0: c_.SetReplayBranch(Branch(), AnyWord()); break;
                    case 1: c_.RemoveReplayBranch(Branch()); break;
                    case 2: c_.SetReplayLimit(Branch(), AnyWord()); break;
                    // This may remove the branch the campaign stands on, and the file must carry
                    // that state too.
                    default: c_.DeleteBranch(Branch()); break;
                }
                break;
            case 4:
                switch (Pick(0, 2)) {
                    case 0: c_.SetEndThreshold(Branch(), AnyWord()); break;
                    case 1: c_.SetBranchEndFlags(Branch(), AnyWord()); break;
                    default: c_.SetEndOfWar(Pick(0, 1)); break;
                }
                break;
            case 5:
                switch (Pick(0, 2)) {
                    case 0: c_.SetBranchMissionFile(Branch(), MissionFile()); break;
                    case 1: c_.SetBranchName(Branch(), Text()); break;
                    default: c_.SetBranchVariation(Branch(), Pick(0, 1) ? Pick(-2, 5) : AnyWord()); break;
                }
                break;
            case 6:
                if (Pick(0, 1)) {
                    c_.SetTitle(Text());
                } else {
                    c_.SetDescription(Text());
                }
                break;
            // The chosen branch may have been deleted by then. A start that succeeds empties the
            // aviators, so edits of case 9 find none until case 8 adds one.
            case 7: c_.StartNew(static_cast<uint16_t>(Pick(1, 3))); break;
            case 8: c_.AddAviator(Pick(0, 3) == 0 ? AnyWord() : Pick(0, 6999)); break;
            case 9: {
                const int32_t a = Aviator();
                switch (Pick(0, 7)) {
                    case 0: c_.SetAviatorGroup(a, AnyWord()); break;
                    case 1: c_.SetAviatorPlane(a, AnyWord()); break;
                    case 2: c_.SetAviatorStation(a, AnyWord()); break;
                    case 3: c_.SetAviatorMissions(a, AnyWord()); break;
                    case 4: c_.SetAviatorStrikes(a, AnyWord()); break;
                    case 5: c_.SetAviatorVictories(a, AnyWord()); break;
                    case 6: c_.SetAviatorStatus(a, Pick(0, 10)); break;
                    default: c_.SetAviatorPost(a, Pick(-1, 9), Pick(-1, 9), Pick(-1, 3), Text()); break;
                }
                break;
            }
            case 10:
                switch (Pick(0, 4)) {
                    case 0: c_.SetCurrentBranch(0, Branch()); break;
                    case 1: c_.SetReplayCount(0, AnyWord()); break;
                    case 2: c_.SetTotalScore(0, AnyWord()); break;
                    case 3: c_.SetStateTally1(0, AnyWord()); break;
                    default: c_.SetStateTally3(0, AnyWord()); break;
                }
                break;
            case 11: c_.CreateSavedState(Text()); break;
            case 12:
                switch (Pick(0, 3)) {
                    case 0: c_.DeleteSavedState(State()); break;
                    case 1: c_.ResumeSavedState(State()); break;
                    case 2: c_.SetSavedStateName(State(), Text()); break;
                    default: c_.AddSavedState(Pick(0, 1)); break;
                }
                break;
            case 13: {
                const uint16_t s = State();
                switch (Pick(0, 3)) {
                    // Any 16-bit number is tried, so a saved state may point at a branch that does
                    // not exist and must still read back unchanged.
                    case 0: c_.SetCurrentBranch(s, static_cast<uint16_t>(Pick(0, 0xFFFF))); break;
                    case 1: c_.SetTotalScore(s, AnyWord()); break;
                    case 2: c_.SetStateTally2(s, AnyWord()); break;
                    default: c_.SetReplayCount(s, AnyWord()); break;
                }
                break;
            }
            case 14: c_.AddAviatorName(Pick(0, 6), Text(), Pick(0, 1) ? -1 : Pick(0, 9999)); break;
            case 15: c_.SetAviatorName(Pick(0, 9999), Text()); break;
            default: c_.SetCipherKey(Pick(0, 1)); break;
        }
    }

private:
    CCampaign& c_;
};

// Every sequence writes over the same file, so each save must replace the former contents
// completely. The seed arithmetic is unsigned and wraps at 32 bits; as the multiplier is odd,
// different sequences get different seeds: 0 gives 7, 1 gives 2246822526 and 2 gives 198677749.
TEST(CampaignProperty, RandomEditSequencesSaveAndReadBack) {
    testsupport::TempDir dir(testsupport::MemoryTempBase());
    const std::string file = (dir.path() / "random.cmp").string();
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        CCampaign model;
        Editor editor(model, static_cast<uint32_t>(sequence) * 2246822519u + 7u);
        for (int i = 0; i < kEditsPerSequence; ++i) editor.Edit();
        // A failed assertion leaves the whole test, because without a good file the comparisons
        // below mean nothing.
        ASSERT_EQ(model.Save(file), 0);
        CCampaign back;
        ASSERT_EQ(back.Load(file, false), 0);
        EXPECT_EQ(campaign_test::Describe(back), campaign_test::Describe(model));
        EXPECT_EQ(back.GetReadKey(), model.GetWriteKey());
        // The branches-only read (on every fourth file) gives the same branches.
        if (sequence % 4 == 0) {
            CCampaign branches;
            ASSERT_EQ(branches.Load(file, true), 0);
            for (uint16_t b = model.FirstBranch(); b != 0; b = model.NextBranch(b)) {
                EXPECT_TRUE(branches.HasBranch(b)) << b;
            }
            // Together with the loop above, equal counts show that the two sets of branches are
            // the same, with no extra one read.
            EXPECT_EQ(branches.GetBranchCount(), model.GetBranchCount());
        }
        // The EXPECT checks do not stop the loop by themselves. The trace names the failing
        // sequence, and its number is enough to rebuild the seed.
        if (::testing::Test::HasFailure()) break;  // one failing sequence tells enough
    }
}

}  // namespace
