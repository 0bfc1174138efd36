// The ".cmp" campaign file: round trips, the layout on disk, the reader's codes on damaged
// files, and saves that fail.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "missions/campaign.h"
#include "missions/tests/campaign_file_support.h"
#include "platform/base/files.h"
#include "testsupport/campaign_writer.h"
#include "testsupport/temp_dir.h"

namespace {

using campaign_test::Describe;
using testsupport::BuildCampaignFile;
using testsupport::CampaignFileBody;
using testsupport::CampaignFileOptions;
using testsupport::TempDir;

// A campaign with something in every section.
void Fill(CCampaign& c) {
    c.SetTitle("Over the Channel");
    c.SetDescription("Summer 1940, from the first raids to the big day.");
    // A new campaign has branches 1 to 3, so AddLink, which makes the target branch and returns
    // its id, gives 4, 5 and 6 here.
    uint16_t b4 = c.AddLink(1, 1, 0);
    uint16_t b5 = c.AddLink(1, 0x22, 250);
    uint16_t b6 = c.AddLink(1, 0x42, 0);
    // The three spellings of the extension fare differently on saving: .msn and .MSN are cut off,
    // .Msn stays part of the name.
    c.SetBranchMissionFile(1, "first.msn");
    c.SetBranchMissionFile(b4, "second.MSN");
    c.SetBranchMissionFile(b5, "third.Msn");
    c.SetBranchName(b4, "The convoy");
    c.SetBranchVariation(b5, 2);
    c.SetEndThreshold(b6, 4);
    c.SetBranchEndFlags(b6, kBranchHeroEnding);
    c.SetEndOfWar(true);
    uint16_t r = c.SetReplayBranch(b4, 2);
    c.AddLink(r, 8, -5);

    // State 0 is the running state. Its values are set before the first CreateSavedState, which
    // copies it, so both saved states carry replay count 2 and score 300. They differ in the
    // branch, which is moved on in between: 1 for "Day one", 4 for "Day two".
    c.StartNew(1);
    int32_t n0 = c.AddAviatorName(0, "Ace", -1);
    int32_t n1 = c.AddAviatorName(0, "Bertram \xC9lan", -1);
    int32_t n2 = c.AddAviatorName(1, "Cole", -1);
    int32_t a0 = c.AddAviator(n0);
    int32_t a1 = c.AddAviator(n1);
    int32_t a2 = c.AddAviator(n2);
    c.SetAviatorStatus(a0, kAviatorInPlayerFlight);
    c.SetAviatorPost(a0, 0, 0, 0, "Red1");
    c.SetAviatorPost(a1, 0, 1, 0, "Red2");
    c.SetAviatorMissions(a1, 3);
    c.SetAviatorStrikes(a1, 1);
    c.SetAviatorVictories(a1, 4);
    c.SetAviatorStatus(a2, kAviatorMissing);
    c.SetReplayCount(0, 2);
    c.SetTotalScore(0, 300);
    c.SetStateTally1(0, 1);
    c.SetStateTally2(0, -2);
    c.SetStateTally3(0, 3);
    c.CreateSavedState("Day one");
    c.SetCurrentBranch(0, b4);
    c.CreateSavedState("Day two");
}

TEST(CampaignFile, RoundTripKeepsEverythingAndWritesTheStateLines) {
    TempDir dir;
    CCampaign c;
    Fill(c);
    const std::string path = (dir.path() / "channel.cmp").string();
    ASSERT_EQ(c.Save(path), 0);

    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    // The mission file names come back with ".msn"; everything else as it was.
    std::string expected = Describe(c);
    EXPECT_EQ(back.GetBranchMissionFile(1), "first.msn");
    EXPECT_EQ(back.GetBranchMissionFile(4), "second.msn");
    EXPECT_EQ(back.GetBranchMissionFile(5), "third.Msn.msn");
    // The reader has added ".msn" to the stored names, so the two that changed are set back by
    // hand; without that the comparison below would fail on them.
    back.SetBranchMissionFile(4, "second.MSN");
    back.SetBranchMissionFile(5, "third.Msn");
    EXPECT_EQ(Describe(back), expected);
    EXPECT_EQ(back.GetFilePath(), path);
    EXPECT_EQ(back.GetReadKey(), c.GetWriteKey());
    EXPECT_EQ(back.IsEndOfWar(), 1);

    // On disk: the header's format word, then the enciphered body.
    const std::string file = dir.Read("channel.cmp");
    const uint32_t format = testsupport::CampaignFileFormatWord(file);
    EXPECT_EQ(format, 0x20000001u | (static_cast<uint32_t>(c.GetWriteKey()) << 16));
    EXPECT_EQ(file.substr(24, 4), "CMPN");
    EXPECT_EQ(file.find("Day one"), std::string::npos);  // not in plain text
    // Line ends on disk are CR LF and are not enciphered; CampaignFileBody gives the text back
    // with LF alone, as the strings below are written.
    EXPECT_NE(file.find("\r\n"), std::string::npos);
    const std::string body = CampaignFileBody(file);
    EXPECT_EQ(body.substr(0, 8), "\nTITLE:\n");
    // A state line holds id, branch, replay count, score and the three tallies. The list opens
    // with state 1: the running state 0 is not written.
    EXPECT_NE(body.find("CAMPSTATE:\n\"Day one\"\n1 1 2 300 1 -2 3\n\"Day two\"\n2 4 2 300 1 -2 3\n"
                        "Done\n\n"),
              std::string::npos)
        << body;
    // The first line is id, variation, parent, file and name. On the second, replay branch 7 comes
    // first and replay limit 2 third, then the links, none here, closed by 0.
    EXPECT_NE(body.find("4 0 1 \"second\" \"The convoy\"\n7 0 2 0\n"), std::string::npos) << body;
    EXPECT_NE(body.find("AVIATORNAMES:\n0 \"Ace\"\n1 \"Bertram \xC9lan\"\n1000 \"Cole\"\nDone\n"),
              std::string::npos)
        << body;
    // The 2 is the id of the state whose aviators follow. A line holds id, name index, group,
    // plane, station, missions, strikes, status and victories, so "1 1 0 1 0 3 1 0 4" is plane 1
    // with 3 missions, 1 strike, status 0 and 4 victories. Status stands before victories, unlike
    // in Describe.
    EXPECT_NE(body.find("AVIATORDATA:\n2\n0 0 0 0 0 0 0 10 0\n1 1 0 1 0 3 1 0 4\n"),
              std::string::npos)
        << body;
    EXPECT_EQ(body.substr(body.size() - 5), "END:\n");
}

TEST(CampaignFile, EightLinksAreWrittenWithTheClosingZeroAndReadBack) {
    TempDir dir;
    CCampaign c;
    for (int i = 0; i < 8; ++i) c.AddLink(2, i + 1, i * 100);
    const std::string path = (dir.path() / "links.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    const std::string body = CampaignFileBody(dir.Read("links.cmp"));
    EXPECT_NE(body.find("2 0 0 \"\" \"Veteran Start\"\n0 0 3 4 1 0 5 2 100 6 3 200 7 4 300 "
                        "8 5 400 9 6 500 10 7 600 11 8 700 0\n"),
              std::string::npos)
        << body;
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(Describe(back), Describe(c));
}

TEST(CampaignFile, LinksBehindAFreedSlotAreKept) {
    TempDir dir;
    CCampaign c;
    c.AddLink(1, 1, 0);
    uint16_t b = c.AddLink(1, 2, 0);
    c.AddLink(1, 4, 0);
    ASSERT_EQ(c.RemoveLink(1, 1), 0);  // frees slot 0
    const std::string path = (dir.path() / "gap.cmp").string();
    // The writer has to step over the free slot: a 0 in the place of a target ends the list for
    // the reader, and the links for outcomes 2 and 4 would be lost.
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(back.GetLinkTarget(1, 2), b);
    EXPECT_EQ(back.GetLinkTarget(1, 4), 6);
}

TEST(CampaignFile, TextsThatCannotStandInALineAreMadeSafe) {
    TempDir dir;
    CCampaign c;
    // A double quote inside the text would end the quoted string early, and a line break would
    // split it over two lines of the file. The writer puts a single quote and one space per
    // character instead, hence the two spaces for CR LF.
    c.SetTitle("The \"big\" day");
    c.SetDescription("two\r\nlines");
    c.StartNew(1);
    std::string longName(600, 'x');
    int32_t n = c.AddAviatorName(0, longName, -1);
    c.AddAviator(n);
    c.CreateSavedState("s");
    const std::string path = (dir.path() / "texts.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(back.GetTitle(), "The 'big' day");
    EXPECT_EQ(back.GetDescription(), "two  lines");
    EXPECT_EQ(back.GetAviatorName(n), longName);
}

// One damaged file: `body` is what follows the good branch section, `result` the code Load must
// give, and `what` names the case in a failure message.
struct FileCase {
    const char* what;
    std::string body;
    int result;
};

// Two branches, 1 and 4. Branch 1 has replay branch 3, which has no entry of its own, and a link
// to 4 on outcome 1 with value 10; branch 4 has variation 1, parent 1 and replay limit 3.
const char kBranches[] =
    "CAMPBRANCH:\n"
    "1 0 0 \"m1\" \"Start\"\n"
    "3 0 0 4 1 10 0\n"
    "4 1 1 \"\" \"Next\"\n"
    "0 0 3 0\n"
    "Done\n";

TEST(CampaignFile, ReaderAcceptsTheForgivingForms) {
    TempDir dir;
    struct Case {
        const char* what;
        std::string body;
        CampaignFileOptions options;
    };
    // The same branches in several forms of file.
    const Case cases[] = {
        {"enciphered, CR LF", std::string("TITLE:\n\"T\"\n") + kBranches + "END:\n", {17, true, true}},
        {"LF alone", std::string("TITLE:\n\"T\"\n") + kBranches + "END:\n", {17, true, false}},
        {"plain despite a key", std::string("TITLE:\n\"T\"\n") + kBranches, {44, false, true}},
        {"no END:", std::string("TITLE:\n\"T\"\n") + kBranches, {3, true, true}},
        {"stray lines are skipped", std::string("hello\nTITLE:\n\"T\"\n\n") + kBranches, {}},
        {"key beyond the range", std::string(kBranches), {200, true, true}},
    };
    for (const Case& k : cases) {
        dir.Write("ok.cmp", BuildCampaignFile(k.body, k.options));
        CCampaign c;
        ASSERT_EQ(c.Load((dir.path() / "ok.cmp").string(), false), 0) << k.what;
        EXPECT_EQ(c.GetBranchCount(), 2) << k.what;
        EXPECT_EQ(c.GetBranchMissionFile(1), "m1.msn") << k.what;
        EXPECT_EQ(c.GetLinkTarget(1, 1), 4) << k.what;
        EXPECT_EQ(c.GetLinkValue(1, 1), 10) << k.what;
        EXPECT_EQ(c.GetReplayBranch(1), 3) << k.what;
        EXPECT_EQ(c.GetBranchVariation(4), 1) << k.what;
        EXPECT_EQ(c.GetBranchLink(4), 1) << k.what;
        EXPECT_EQ(c.GetReplayLimit(4), 3) << k.what;
        // A new campaign has branches 1 to 3, so a missing 2 shows that loading replaces the old
        // branches and does not add to them.
        EXPECT_FALSE(c.HasBranch(2)) << k.what;
    }
}

TEST(CampaignFile, BranchLineEndingAfterANextBranchLeavesTheRestOfTheLink) {
    TempDir dir;
    // After the link 6, 1, 10 the line stops behind the target 7, without outcome, value or
    // closing zero. The reader keeps that target and leaves 0 in the other two.
    dir.Write("short.cmp", BuildCampaignFile("CAMPBRANCH:\n5 0 0 \"\" \"\"\n0 0 3 6 1 10 7\nDone\n",
                                             {9, true, true}));
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "short.cmp").string(), false), 0);
    const CampaignBranch& b = *c.FindBranch(5);
    EXPECT_EQ(b.links[0].next, 6);
    EXPECT_EQ(b.links[1].next, 7);
    EXPECT_EQ(b.links[1].outcome, 0);
    EXPECT_EQ(b.links[1].value, 0);
}

TEST(CampaignFile, SixNumberStateLinesAreNumberedInOrder) {
    TempDir dir;
    // Six numbers mean a line without the third tally. Its first number, 9 in both, is not used as
    // the id; the states become 1 and 2 in file order. The line with seven numbers keeps its own
    // id, 7.
    dir.Write("old.cmp", BuildCampaignFile("CAMPSTATE:\n\"a\"\n9 4 1 100 2 3\n\"b\"\n9 5 0 50 1 1\n"
                                           "\"c\"\n7 6 0 1 1 1 8\nDone\n",
                                           {}));
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "old.cmp").string(), false), 0);
    EXPECT_EQ(c.GetSavedStateName(1), "a");
    EXPECT_EQ(c.GetCurrentBranch(1), 4);
    EXPECT_EQ(c.GetTotalScore(1), 100);
    EXPECT_EQ(c.GetStateTally2(1), 3);
    EXPECT_EQ(c.GetStateTally3(1), 0);
    EXPECT_EQ(c.GetSavedStateName(2), "b");
    EXPECT_EQ(c.GetSavedStateName(7), "c");
    EXPECT_EQ(c.GetStateTally3(7), 8);
    EXPECT_EQ(c.GetSavedStateName(9), "");
}

TEST(CampaignFile, BranchesOnlySkipsTheAviators) {
    TempDir dir;
    const std::string body = std::string(kBranches) +
                             "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0\nDone\n"
                             "AVIATORNAMES:\n0 \"Ace\"\nDone\n"
                             "AVIATORDATA:\n1\n0 0 0 0 0 0 0 10 0\nDone\n"
                             "AVIATORDATA:\n1\nthis is not read";
    dir.Write("a.cmp", BuildCampaignFile(body));
    CCampaign c;
    // With true, branches and states are read and the aviator sections passed over, so neither the
    // odd line nor the missing Done in the last section matters.
    ASSERT_EQ(c.Load((dir.path() / "a.cmp").string(), true), 0);
    EXPECT_EQ(c.GetBranchCount(), 2);
    EXPECT_EQ(c.GetCurrentBranch(1), 1);
    EXPECT_EQ(c.GetAviatorNameCount(), 0);
    EXPECT_TRUE(c.FindState(1)->aviators.empty());
    // In full the damaged last section is an error.
    CCampaign full;
    EXPECT_EQ(full.Load((dir.path() / "a.cmp").string(), false), 19);
}

TEST(CampaignFile, DamagedFilesGiveTheirCodesAndChangeNothing) {
    TempDir dir;
    // The code tells which section failed: 9 title, 17 description, 10 branches, 11 states, 18
    // aviator names, 19 aviator data; -1 stands for aviator data of a state that does not exist.
    // Number counts are checked both ways: a state line takes six or seven, so five and eight both
    // fail. Ids have upper limits too, 65535 for a branch and 32767 for a state.
    const FileCase cases[] = {
        {"title without quotes", "TITLE:\nT\n", 9},
        {"title at the end", "TITLE:\n", 9},
        {"description without quotes", "DESCRIPTION:\nabc\n", 17},
        {"branch: end of file", "CAMPBRANCH:\n1 0 0 \"\" \"\"\n", 10},
        {"branch: no Done", "CAMPBRANCH:\n1 0 0 \"\" \"\"\n0 0 3 0\n", 10},
        {"branch: two numbers", "CAMPBRANCH:\n1 0 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: word for a number", "CAMPBRANCH:\n1 x 0 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: id 0", "CAMPBRANCH:\n0 0 0 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: id beyond 16 bits", "CAMPBRANCH:\n65536 0 0 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: parent beyond 16 bits", "CAMPBRANCH:\n4 0 70000 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: negative variation", "CAMPBRANCH:\n4 -1 0 \"\" \"\"\n0 0 3 0\nDone\n", 10},
        {"branch: number too big", "CAMPBRANCH:\n4 0 0 \"\" \"\"\n0 0 99999999999 0\nDone\n", 10},
        {"branch: link to -1", "CAMPBRANCH:\n4 0 0 \"\" \"\"\n0 0 3 -1 1 0 0\nDone\n", 10},
        {"branch: replay branch too big", "CAMPBRANCH:\n4 0 0 \"\" \"\"\n65536 0 3 0\nDone\n", 10},
        {"branch: short line 2", "CAMPBRANCH:\n4 0 0 \"\" \"\"\n0 0\nDone\n", 10},
        {"state: five numbers", "CAMPSTATE:\n\"s\"\n1 1 0 0 0\nDone\n", 11},
        {"state: eight numbers", "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0 0\nDone\n", 11},
        {"state: id 0", "CAMPSTATE:\n\"s\"\n0 1 0 0 0 0 0\nDone\n", 11},
        {"state: id above 32767", "CAMPSTATE:\n\"s\"\n40000 1 0 0 0 0 0\nDone\n", 11},
        {"state: branch beyond 16 bits", "CAMPSTATE:\n\"s\"\n1 70000 0 0 0 0 0\nDone\n", 11},
        {"state: end of file", "CAMPSTATE:\n\"s\"\n", 11},
        {"names: no number", "AVIATORNAMES:\n\"Ace\"\nDone\n", 18},
        {"names: negative index", "AVIATORNAMES:\n-5 \"Ace\"\nDone\n", 18},
        {"names: end of file", "AVIATORNAMES:\n1 \"Ace\"\n", 18},
        {"aviators: unknown state", "AVIATORDATA:\n3\nDone\n", -1},
        {"aviators: two numbers", "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0\nDone\nAVIATORDATA:\n1 2\nDone\n", 19},
        {"aviators: eight numbers",
         "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0\nDone\nAVIATORDATA:\n1\n0 0 0 0 0 0 0 0\nDone\n", 19},
        {"aviators: negative id",
         "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0\nDone\nAVIATORDATA:\n1\n-3 0 0 0 0 0 0 0 0\nDone\n", 19},
        {"aviators: end of file", "CAMPSTATE:\n\"s\"\n1 1 0 0 0 0 0\nDone\nAVIATORDATA:\n1\n", 19},
    };
    for (const FileCase& k : cases) {
        // Every damage comes after a good title and a branch section, which must not stay.
        dir.Write("bad.cmp", BuildCampaignFile(std::string(kBranches) + k.body, {21, true, true}));
        CCampaign c;
        c.SetTitle("Untouched");
        // The campaign starts out with content of its own, so a half-done load would show in the
        // comparison, whether it cleared something old or left something new.
        c.AddLink(3, 2, 7);
        const std::string before = Describe(c);
        EXPECT_EQ(c.Load((dir.path() / "bad.cmp").string(), false), k.result) << k.what;
        EXPECT_EQ(Describe(c), before) << k.what;
        // The path is stored by a successful load; after a failed one SaveAs still has no file to
        // write to.
        EXPECT_EQ(c.GetFilePath(), "") << k.what;
    }
}

// Lines far longer than any the editor makes are written whole and read back whole.
TEST(CampaignFile, VeryLongTextsReadBackWhole) {
    TempDir dir;
    CCampaign c;
    c.SetTitle(std::string(1536 * 1024, 't'));
    c.SetBranchName(1, std::string(3 * 1024 * 1024, 'b'));
    c.StartNew(1);
    int32_t n = c.AddAviatorName(0, std::string(3 * 1024 * 1024 + 7, 'a'), -1);
    c.AddAviator(n);
    c.CreateSavedState("One");
    const std::string path = (dir.path() / "long.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(back.GetTitle().size(), c.GetTitle().size());
    EXPECT_EQ(Describe(back), Describe(c));
}

// A negative variation cannot be written: the setter refuses it.
TEST(CampaignFile, NegativeVariationIsRefused) {
    TempDir dir;
    CCampaign c;
    ASSERT_EQ(c.SetBranchVariation(1, 3), 0);
    // The refusal gives 1 and leaves the 3 alone. A -1 on disk would make the reader stop with 10,
    // so the saved campaign could not be loaded again.
    EXPECT_EQ(c.SetBranchVariation(1, -1), 1);
    EXPECT_EQ(c.GetBranchVariation(1), 3);
    const std::string path = (dir.path() / "variation.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(back.GetBranchVariation(1), 3);
}

// The line operations belong to a file operation: outside one there is nothing to read
// and nowhere to write.
TEST(CampaignFile, LineOperationsOutsideAFileOperation) {
    CCampaign c;
    EXPECT_EQ(c.ReadLine(), "");
    EXPECT_FALSE(c.ReadTextBlock().has_value());
    EXPECT_EQ(c.WriteLine("TITLE:\n"), 16);
    EXPECT_EQ(c.SkipSection(), 0);
    // With no line to read, the section readers give the same codes as for a file that ends inside
    // their section.
    EXPECT_EQ(c.ReadBranchSection(), 10);
    EXPECT_EQ(c.ReadStateSection(), 11);
    EXPECT_EQ(c.ReadAviatorNames(), 18);
    EXPECT_EQ(c.ReadAviatorData(), 19);
    EXPECT_EQ(c.GetBranchCount(), 3);
}

TEST(CampaignFile, EmptyQuotedTitleAndDescriptionReadBack) {
    TempDir dir;
    CCampaign c;  // a new campaign has neither
    const std::string path = (dir.path() / "new.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    // An unset title must be saved as a pair of quotes: a TITLE: section whose line has no quoted
    // text makes the load fail with 9.
    EXPECT_EQ(back.Load(path, false), 0);
    EXPECT_EQ(Describe(back), Describe(c));
}

TEST(CampaignFile, HeaderAndNameChecks) {
    TempDir dir;
    // The fourth option sets the kind in the header; the branches are the good ones, so it is the
    // kind that is refused.
    dir.Write("mission.cmp", BuildCampaignFile(kBranches, {0, true, true, 6}));
    dir.Write("short.cmp", "CMPN");
    dir.Write("campaign.txt", BuildCampaignFile(kBranches));
    dir.Write("UPPER.CMP", BuildCampaignFile(kBranches));
    struct Case {
        const char* what;
        std::string path;
        int result;
    };
    const Case cases[] = {
        {"kind 6", (dir.path() / "mission.cmp").string(), 2},
        {"too short for a header", (dir.path() / "short.cmp").string(), 2},
        {"other extension", (dir.path() / "campaign.txt").string(), 2},
        {"missing file", (dir.path() / "none.cmp").string(), 5},
        {"upper-case extension", (dir.path() / "UPPER.CMP").string(), 0},
        {"folder without a dialog", dir.str(), 1},
        {"missing folder", (dir.path() / "nowhere").string(), 5},
    };
    const std::string cwd = GetCurrentDirectory();
    for (const Case& k : cases) {
        CCampaign c;
        EXPECT_EQ(c.Load(k.path, false), k.result) << k.what;
    }
    SetCurrentDirectory(cwd);
}

// The file that ChooseFile picks; empty plays a user who cancels. It is a global because the
// callback takes no context argument.
std::string g_chosen;
bool ChooseFile(const std::string& filter, std::string* path) {
    EXPECT_NE(filter.find("*.cmp"), std::string::npos);
    if (g_chosen.empty()) return false;
    *path = g_chosen;
    return true;
}

TEST(CampaignFile, AFolderAsksForTheFile) {
    TempDir dir;
    dir.Write("pick.cmp", BuildCampaignFile(kBranches));
    const std::string cwd = GetCurrentDirectory();
    SetCampaignOpenDialog(ChooseFile);
    g_chosen = (dir.path() / "pick.cmp").string();
    CCampaign c;
    EXPECT_EQ(c.Load(dir.str(), false), 0);
    EXPECT_EQ(c.GetBranchCount(), 2);
    g_chosen.clear();
    CCampaign d;
    EXPECT_EQ(d.Load(dir.str(), false), 1);
    SetCampaignOpenDialog(nullptr);
    SetCurrentDirectory(cwd);
}

TEST(CampaignFile, CyclicLinksAndParentsLoadAndStayFinite) {
    TempDir dir;
    // Branches 4 and 5 are each other's parent, link to each other on outcome 1 and are their own
    // replay branches; 6 is its own parent and link target. A walk that counts on links or parents
    // coming to an end would not return.
    dir.Write("cycle.cmp", BuildCampaignFile("CAMPBRANCH:\n"
                                             "1 0 0 \"\" \"\"\n0 0 3 4 1 0 0\n"
                                             "4 0 5 \"\" \"\"\n4 0 1 5 1 0 4 2 0 0\n"
                                             "5 0 4 \"\" \"\"\n5 0 1 4 1 0 0\n"
                                             "6 0 6 \"\" \"\"\n0 0 3 6 1 0 0\n"
                                             "Done\n"));
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "cycle.cmp").string(), false), 0);
    c.StartNew(1);
    // Round and round the links: each step is one move.
    uint16_t expected[] = {4, 5, 4, 5};
    for (uint16_t e : expected) {
        EXPECT_EQ(c.ChooseNextBranch(1, 0, 0, 0, 0), 1);
        EXPECT_EQ(c.GetCurrentBranch(0), e);
    }
    // A branch that is its own replay branch is flown again until the forced search.
    // Branch 4 is its own replay branch and its outcome-2 link leads back to it: after the
    // replay limit of 1 the forced search finds that link, and the branch is flown again.
    c.SetCurrentBranch(0, 4);
    // No link of branch 4 has outcome 8. The call answers 0, unlike the 1 of the moves above, and
    // the campaign stays on 4 with one replay counted.
    EXPECT_EQ(c.ChooseNextBranch(8, 0, 0, 0, 0), 0);
    EXPECT_EQ(c.GetCurrentBranch(0), 4);
    EXPECT_EQ(c.GetReplayCount(0), 1);
    // Parents in a circle: deleting one of them takes both; the self-parent stays.
    EXPECT_EQ(c.DeleteBranch(4), 0);
    EXPECT_FALSE(c.HasBranch(5));
    EXPECT_TRUE(c.HasBranch(6));
    // Deleting 4 and 5 freed their ids, and the new replay branch gets 4. Ids 2 and 3 are free as
    // well in this campaign but are passed over.
    EXPECT_EQ(c.SetReplayBranch(6, 1), 4);
}

TEST(CampaignFile, ALongChainOfParentsIsDeletedInOneSweep) {
    TempDir dir;
    // 20000 branches, each the parent of the one below it, in falling id order, hanging
    // from branch 2; branch 9 hangs from a branch that is not in the file.
    std::string body = "CAMPBRANCH:\n2 0 0 \"\" \"\"\n0 0 3 0\n9 0 4 \"\" \"\"\n0 0 3 0\n";
    // 60000 hangs from 2, 59999 from 60000, and so on down to 40001. A child has a lower id than
    // its parent, so a single pass in rising order would meet it while its parent still stands,
    // and a call nested per generation would go 20000 deep.
    for (int id = 60000; id > 40000; --id) {
        int parent = id == 60000 ? 2 : id + 1;
        body += std::to_string(id) + " 0 " + std::to_string(parent) + " \"\" \"\"\n0 0 3 0\n";
    }
    body += "1 0 0 \"\" \"\"\n0 0 3 0\nDone\n";
    dir.Write("chain.cmp", BuildCampaignFile(body));
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "chain.cmp").string(), false), 0);
    EXPECT_EQ(c.GetBranchCount(), 20003);
    EXPECT_EQ(c.DeleteBranch(2), 0);
    EXPECT_EQ(c.GetBranchCount(), 1);  // the chain and the orphan 9 went with it
    EXPECT_TRUE(c.HasBranch(1));
}

TEST(CampaignFile, FailedSavesReportAndKeepThePreviousFile) {
    TempDir dir;
    CCampaign c;
    Fill(c);
    const std::string path = (dir.path() / "keep.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    const std::string before = dir.Read("keep.cmp");

    // No such folder.
    EXPECT_EQ(c.Save((dir.path() / "nowhere" / "x.cmp").string()), 5);
    // The name is taken by a folder: the temporary file is written but cannot replace it.
    std::filesystem::create_directory(dir.path() / "taken.cmp");
    // With a file inside, a plain remove of the folder fails too, so a save that first clears the
    // name could not take it over either.
    dir.Write("taken.cmp/inside", "x");
    EXPECT_EQ(c.Save((dir.path() / "taken.cmp").string()), 5);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "taken.cmp"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "taken.cmp.tmp"));
    // An empty stored path.
    CCampaign fresh;
    EXPECT_EQ(fresh.SaveAs(), 5);

    // A temporary file that cannot be created leaves the old file as it was.
    std::filesystem::create_directory(dir.path() / "keep.cmp.tmp");
    // A folder under the temporary name makes creating that file fail, so the save stops before it
    // reaches keep.cmp. The temporary name is the target path with ".tmp" added.
    EXPECT_EQ(c.Save(path), 5);
    EXPECT_EQ(dir.Read("keep.cmp"), before);
    std::filesystem::remove(dir.path() / "keep.cmp.tmp");
    // The first save to an explicit path worked, but Save does not store that path, so SaveAs has
    // nowhere to write.
    EXPECT_EQ(c.SaveAs(), 5);  // this campaign was never loaded: no stored path
}

TEST(CampaignFile, AWriteThatFailsIsReportedAndTheOldFileStays) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    CCampaign c;
    Fill(c);
    const std::string path = (dir.path() / "full.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    const std::string before = dir.Read("full.cmp");
    // The temporary file lands on a device that refuses every byte: the first write, the
    // blank header, fails.
    std::filesystem::create_symlink("/dev/full", dir.path() / "full.cmp.tmp");
    // 7 is the code for the header; a body line that cannot be written gives 16.
    EXPECT_EQ(c.Save(path), 7);
    EXPECT_EQ(dir.Read("full.cmp"), before);
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "full.cmp.tmp"));
}

// A file size limit lets the header through and refuses the body, so that a line write
// fails half way. (The limit is the process's; it is lifted again before the test ends.)
TEST(CampaignFile, ALineThatCannotBeWrittenIsReportedAndTheOldFileStays) {
    TempDir dir;
    CCampaign c;
    Fill(c);
    const std::string path = (dir.path() / "limit.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    const std::string before = dir.Read("limit.cmp");
    c.SetDescription(std::string(100000, 'y'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // The soft limit alone is lowered. The hard limit stays, as a process without privileges
    // cannot raise that one again.
    small.rlim_cur = 1024;
    // A write beyond the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that Save can report, so this has to come before the limit is
    // set.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // No check stands between this call and the restore: a failed ASSERT would leave the function
    // with the limit still on, and the test program's own output could run into it.
    int result = c.Save(path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, 16);
    EXPECT_EQ(dir.Read("limit.cmp"), before);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "limit.cmp.tmp"));
}

TEST(CampaignFile, SaveAsWritesBackToTheLoadedFile) {
    TempDir dir;
    CCampaign c;
    Fill(c);
    const std::string path = (dir.path() / "again.cmp").string();
    ASSERT_EQ(c.Save(path), 0);
    CCampaign back;
    ASSERT_EQ(back.Load(path, false), 0);
    back.SetTitle("Renamed");
    // Turning the cipher off sets key 0, so the format word has no key bits from 16 up and the
    // body is readable on disk.
    back.SetCipherKey(false);
    EXPECT_FALSE(back.IsEnciphered());
    ASSERT_EQ(back.SaveAs(), 0);
    const std::string file = dir.Read("again.cmp");
    EXPECT_EQ(testsupport::CampaignFileFormatWord(file), 0x20000001u);
    EXPECT_NE(file.find("\"Renamed\""), std::string::npos);  // key 0: plain text
    CCampaign third;
    ASSERT_EQ(third.Load(path, false), 0);
    EXPECT_EQ(third.GetTitle(), "Renamed");
}

TEST(CampaignFile, MissionTitlesAreReadBesideTheCampaignFile) {
    TempDir dir;
    dir.Write("t.cmp", BuildCampaignFile("CAMPBRANCH:\n1 0 0 \"raid\" \"\"\n0 0 3 0\n"
                                         "4 0 1 \"raid\" \"\"\n0 0 3 0\nDone\n"));
    // Static, so that the reader lambda can use it without a capture; cleared because it outlives
    // one run of the test.
    static std::vector<std::string> asked;
    asked.clear();
    SetMissionTitleReader([](const std::string& path, std::string* title) {
        asked.push_back(path);
        *title = "The Raid";
        return true;
    });
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "t.cmp").string(), false), 0);
    SetMissionTitleReader(nullptr);
    // The titles are there after the reader has been taken away, so Load has read them and the
    // getters return stored text. Both branches name the same mission file, which is asked for
    // once.
    EXPECT_EQ(c.GetBranchMissionTitle(1), "The Raid");
    EXPECT_EQ(c.GetBranchMissionTitle(4), "The Raid");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (dir.path() / "raid.msn").string());
}

TEST(CampaignFile, QuotedStringsAndKeywords) {
    // Strings are counted from 1, and the numbers before the first quote do not count. Past the
    // last string the answer is empty.
    EXPECT_EQ(CCampaign::ReadQuotedString("1 2 \"a b\" \"c\"\n", 1), "a b");
    EXPECT_EQ(CCampaign::ReadQuotedString("1 2 \"a b\" \"c\"\n", 2), "c");
    EXPECT_EQ(CCampaign::ReadQuotedString("1 2 \"a b\" \"c\"\n", 3), "");
    EXPECT_EQ(CCampaign::ReadQuotedString("\"open to the end\n", 1), "open to the end");
    EXPECT_EQ(CCampaign::ReadQuotedString("no quotes\n", 1), "");
    EXPECT_EQ(CCampaign::MatchSectionKeyword("TITLE:\n"), 1);
    EXPECT_EQ(CCampaign::MatchSectionKeyword("AVIATORDATA:\n"), 7);
    // A keyword must match the whole line, line feed and case included; 0 means no keyword.
    EXPECT_EQ(CCampaign::MatchSectionKeyword("TITLE:"), 0);
    EXPECT_EQ(CCampaign::MatchSectionKeyword("title:\n"), 0);
}

TEST(CampaignFile, TheLineCipherRotatesThePrintableRangeOnly) {
    TempDir dir;
    // "Az ~" with key 5 on disk is "F %$": 'z' and '~' wrap round to the start of the range;
    // a byte above the range and the line end pass unchanged.
    std::string file = BuildCampaignFile("TITLE:\n\"Az ~\xE9\"\n", {5, true, true});
    // The 95 codes from 32 to 126 form a ring: 'z' is 122, plus 5 is 127, less 95 is 32, a space;
    // '~' goes from 126 to 131 and back to 36, '$'. The quotes are enciphered as well, 34 to 39,
    // so an apostrophe stands in their place.
    EXPECT_NE(file.find("'F %$\xE9'\r\n"), std::string::npos);
    dir.Write("c.cmp", file);
    CCampaign c;
    ASSERT_EQ(c.Load((dir.path() / "c.cmp").string(), false), 0);
    EXPECT_EQ(c.GetTitle(), "Az ~\xE9");
}

}  // namespace
