// Moving through a campaign: the start, the choice of the next branch after each mission
// from its outcome and score, replays of a branch that must be flown again, and keeping
// the state before each step so that the step can be taken back.
#include "missions/campaign.h"

int CCampaign::StartNew(uint16_t startBranch) {
    if (startBranch > 3) return 10;
    current_ = CampaignState{};
    current_.currentBranch = startBranch;
    unsavedProgress_ = false;
    return 0;
}

int CCampaign::ChooseNextBranch(uint32_t outcome, int32_t score, int32_t add1, int32_t add2,
                                int32_t add3) {
    const uint16_t c = current_.currentBranch;
    uint16_t next = c;

    // End threshold: an outcome at or below it ends the campaign.
    uint32_t threshold = static_cast<uint32_t>(GetEndThreshold(c));
    if (threshold != 0 && outcome <= threshold) next = 0;

    // Link search: the outcome, then each worse outcome in turn. An outcome of 0 has no
    // worse outcome to fall to and finds no link.
    for (uint32_t o = outcome; o != 0 && o < 16; o *= 2) {
        const int32_t code = static_cast<int32_t>(o);
        uint16_t target = GetLinkTarget(c, code);
        if (target == 0) {
            uint16_t high = GetLinkTarget(c, code | kOutcomeHighScore);
            if (high != 0 && GetLinkValue(c, code | kOutcomeHighScore) <= score) target = high;
        }
        if (target == 0) target = GetLinkTarget(c, code | kOutcomeFallback);
        if (target != 0) {
            next = target;
            break;
        }
    }

    // Replays: the branch repeats until its replay limit, then gives way to its replay
    // branch, or to the most successful link there is.
    if (next == c) {
        current_.replayCount += 1;
        if (current_.replayCount >= GetReplayLimit(c)) {
            next = GetReplayBranch(c);
            if (next == 0 || next == c) {
                for (int32_t o : {16, 8, 4, 2}) {
                    uint16_t target = GetLinkTarget(c, o);
                    if (target == 0) target = GetLinkTarget(c, o | kOutcomeFallback);
                    if (target == 0) target = GetLinkTarget(c, o | kOutcomeHighScore);
                    if (target != 0) {
                        next = target;
                        break;
                    }
                }
            }
        }
    }

    previous_.reset();
    unsavedProgress_ = true;
    if (next == c) return 0;

    CampaignState state = CopyCampaignState(current_);
    state.currentBranch = next;
    state.replayCount = 0;
    state.totalScore = current_.totalScore + score;
    state.tally1 = current_.tally1 + add1;
    state.tally2 = current_.tally2 + add2;
    state.tally3 = current_.tally3 + add3;
    previous_ = std::move(current_);
    current_ = std::move(state);
    return 1;
}

int CCampaign::CommitNextBranch(bool keep) {
    if (keep) {
        previous_.reset();
        if (current_.currentBranch == 0) unsavedProgress_ = false;
        return 1;
    }
    if (previous_) {
        current_ = std::move(*previous_);
        previous_.reset();
    }
    return 0;
}
