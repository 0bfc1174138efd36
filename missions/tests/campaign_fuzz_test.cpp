// The campaign reader on damaged files: seeded mutations of a good file, bounded in number.
// Every read must end with a code, never a crash or a sanitizer report, and a read that
// fails must leave the campaign as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "missions/campaign.h"
#include "missions/tests/campaign_file_support.h"
#include "testsupport/campaign_writer.h"
#include "testsupport/temp_dir.h"

namespace {

constexpr int kIterations = 800;

const char kBody[] =
    "\nTITLE:\n\"Fuzz\"\n\nDESCRIPTION:\n\"A campaign to break\"\n\n"
    "CAMPBRANCH:\n"
    "1 0 0 \"first\" \"Novice Start\"\n0 0 3 4 1 0 5 34 100 0\n"
    "4 1 1 \"second\" \"Next\"\n6 2 1 5 8 0 0\n"
    "5 0 4 \"\" \"Back\"\n0 0 3 4 1 0 1 2 0 0\n"
    "6 0 4 \"third\" \"Replay\"\n0 512 3 0\n"
    "Done\n\n"
    "CAMPSTATE:\n\"Day one\"\n1 4 0 300 1 2 3\n\"Day two\"\n2 5 1 350 1 2 3\nDone\n\n"
    "AVIATORNAMES:\n0 \"Ace\"\n1 \"Baker\"\n3000 \"Hahn\"\nDone\n\n"
    "AVIATORDATA:\n1\n0 0 0 0 0 1 0 10 2\n1 1 0 1 0 0 0 0 0\nDone\n\n"
    "AVIATORDATA:\n2\n0 0 0 0 0 2 1 10 3\n3000 3000 -1 -1 -1 0 0 3 0\nDone\n\n"
    "END:\n";

// Text that a mutation may splice in: numbers at the edges of their ranges and keywords.
const char* const kSplices[] = {"-1", "0", "65535", "65536", "32767", "32768", "2147483647",
                                "-2147483648", "99999999999", "\"", "Done\n", "CAMPBRANCH:\n",
                                "AVIATORDATA:\n", "END:\n", " ", "\n", "\r"};

std::string Mutate(std::string body, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 5);
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps && !body.empty(); ++s) {
        size_t at = rng() % body.size();
        switch (kind(rng)) {
            case 0: body[at] = static_cast<char>(rng() & 0xFF); break;
            case 1: body.erase(at, 1 + rng() % 16); break;
            case 2: body.insert(at, kSplices[rng() % std::size(kSplices)]); break;
            case 3: body.resize(at); break;
            case 4: {  // repeat a piece
                size_t len = 1 + rng() % 40;
                body.insert(at, body.substr(at, len));
                break;
            }
            default: body[at] = static_cast<char>('0' + rng() % 10); break;
        }
    }
    return body;
}

TEST(CampaignFuzz, MutatedFilesGiveACodeAndFailedReadsChangeNothing) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "fuzz.cmp").string();
    std::mt19937 rng(20261216);
    int good = 0;
    for (int i = 0; i < kIterations; ++i) {
        testsupport::CampaignFileOptions options;
        options.key = static_cast<int>(rng() % 64);
        options.enciphered = (rng() & 3) != 0;
        options.crlf = (rng() & 1) != 0;
        std::string file = testsupport::BuildCampaignFile(Mutate(kBody, rng), options);
        if (rng() % 10 == 0) {  // damage the header or its key instead, now and then
            file[rng() % 64] = static_cast<char>(rng() & 0xFF);
        }
        dir.Write("fuzz.cmp", file);

        CCampaign c;
        c.SetTitle("before");
        const std::string before = campaign_test::Describe(c);
        int result = c.Load(path, (i & 1) != 0);
        const int codes[] = {0, 2, 9, 10, 11, 17, 18, 19, -1};
        EXPECT_NE(std::find(std::begin(codes), std::end(codes), result), std::end(codes))
            << "iteration " << i << " gave " << result;
        if (result != 0) {
            ASSERT_EQ(campaign_test::Describe(c), before) << "iteration " << i;
            continue;
        }
        ++good;
        // What was read can be walked, played and written again.
        for (uint16_t b = c.FirstBranch(); b != 0; b = c.NextBranch(b)) {
            c.GetLinkTarget(b, 1);
            c.GetMissionTitle(c.GetBranchMissionFile(b));
        }
        for (uint16_t s = c.FirstSavedState(); s != 0; s = c.NextSavedState(s)) {
            c.ResumeSavedState(s);
            for (int step = 0; step < 6 && c.GetCurrentBranch(0) != 0; ++step) {
                c.ChooseNextBranch(1u << (step % 5), 100 * step, 1, 1, 1);
                c.CommitNextBranch(step % 2 == 0);
            }
        }
        ASSERT_EQ(c.Save((dir.path() / "again.cmp").string()), 0) << "iteration " << i;
        CCampaign again;
        EXPECT_EQ(again.Load((dir.path() / "again.cmp").string(), false), 0) << "iteration " << i;
    }
    EXPECT_GT(good, kIterations / 20);  // the mutations still leave readable files to play
}

}  // namespace
