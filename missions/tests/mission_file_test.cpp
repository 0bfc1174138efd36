// The ".msn" file: both variants, the line cipher, every file version, the reader's
// failure codes, safe saving and mutated files.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>

#include "missions/line_cipher.h"
#include "missions/mission.h"
#include "missions/tests/test_theater.h"
#include "missions/tests/mission_compare.h"
#include "testsupport/mission_texts.h"
#include "testsupport/temp_dir.h"

using namespace testsupport;

namespace {

// A mission that uses every part of the file: three groups in two variations, long and
// multi-line texts, facilities, defense lists, tower warnings and speech.
void BuildRichMission(CMission& m) {
    m.SetTitle(std::string(600, 'T') + " over the Channel");  // far beyond 254 characters
    m.SetShortDescription("Escort and strike");
    m.SetLongDescription("Line one\nLine two\n\nLine four\n");
    m.SetDebriefDescription("Debrief\n");
    m.SetPointOfView(3);
    m.SetReadOnly(1);
    m.SetOnlineBriefing(1);
    m.SetWhatIfMission(1);
    m.SetFlag15(1);
    m.SetHostSettingsFlag(1);
    MissionCore* c = m.GetCore();
    // A failed ASSERT in this helper leaves the helper, not the test that called it, so the
    // mission would then be only partly built.
    ASSERT_EQ(m.AddGroup(-1), 0);
    ASSERT_EQ(m.AddGroup(-1), 0);
    c->playerGroup = 1;
    c->sideForce = {1, 2, 0};
    c->missionRole = 3;
    c->era = 0;
    c->theater = 5;
    c->options = 1;
    // The three numbers of a range all differ, as in 1002, 902 and 1102 for range 2, so values
    // read in the wrong order show up.
    for (int i = 0; i < 6; ++i) c->ranges[i] = {1000 + i, 900 + i, 1100 + i};
    c->gunsRange = 15;
    c->ammoLoad = 2;
    c->difficulty = 3;
    c->difficulty1 = 2;
    c->difficulty2 = 2;
    c->hostOptions = 0x9F;
    c->enemyToughness = 5;
    c->friendlyToughness = 20;
    c->bomberToughness = 2;
    for (int g = 0; g < 3; ++g) {
        MissionGroupInfo& info = c->groups[g];
        info.side = g == 2 ? 2 : 1;
        info.nationality = g;
        info.interceptPreference = g + 1;
        // Partners form a ring, 0 to 1 to 2 to 0, and so stay inside the three groups. Save
        // refuses a partner beyond the group count.
        info.associatedGroup = (g + 1) % 3;
        info.playerPlace = g == 1 ? 2 : 0;
        info.playerRole = g == 1 ? 3 : 4;
        info.identity = 40 + g;
        // The double quotes are there on purpose: they cannot be stored inside a quoted value, and
        // the round trip test checks what becomes of them.
        m.SetGroupName(g, "Group \"" + std::to_string(g) + "\" name");
        m.SetGroupCode(g, "G" + std::to_string(g));
        m.SetGroupInsignia(g, g == 0 ? "" : "ins" + std::to_string(g));
        GroupPlan* p = c->Plan(g, 0);
        // Gives the header words values of their own, such as 203 for word 3 of group 2. Plane
        // count and type are among these words and are set afterwards, because Save refuses values
        // outside their limits.
        for (int i = 0; i < 20; ++i) PlanHeaderWord(*p, i) = 100 * g + i;
        p->planeCount = 3;
        p->planeType = g == 2 ? -3 : 6;
        for (int i = 0; i < 9; ++i) {
            // Mixes signs between the targets: word 2 of group 1 is 13 in the primary and -5 in
            // the secondary.
            TargetWord(p->primary, i) = 7 * i - g;
            TargetWord(p->secondary, i) = -3 * i + g;
        }
        // Three inserts between start and end give five waypoints, 0 to 4.
        for (int i = 0; i < 3; ++i) ASSERT_EQ(m.InsertWaypoint(g, 0, 1), 0);
        for (int w = 0; w < p->waypointCount; ++w) {
            MissionWaypoint& wp = p->waypoints[w];
            // Positions lie around 0x100000, where a new plan's waypoints start, and differ by
            // waypoint and by group.
            wp.x = 0x100000 + 1000 * w - g;
            wp.y = 0x100000 - 700 * w;
            wp.altitude = 100 * w;
            wp.speed = 300 + w;
            wp.priority = w % 3;
            wp.mode = w % 4;
        }
        p->waypoints[1].action = kActionAttack;
        p->waypoints[1].arg = 1;
        p->waypoints[2].action = kActionBeginEscort;
        p->waypoints[3].action = 12;  // unknown actions are kept
        m.SetWaypointComment(g, 0, 0, "start of " + std::to_string(g));
        // A waypoint text with a line break has to come back as one text of two lines.
        m.SetWaypointComment(g, 0, 2, "two\nlines");
        m.SetTargetName(g, 0, 0, "Depot " + std::to_string(g));
        m.SetTargetName(g, 0, 1, "");
        m.SetCallSign(g, 0, 0, "A" + std::to_string(g));
        m.SetCallSign(g, 0, 1, "B" + std::to_string(g));
        m.SetCallSign(g, 0, 2, "C" + std::to_string(g));
    }
    ASSERT_EQ(m.AddVariation(-1, -1), 0);
    // Sets the second variation apart from the first in a few places, so a reader that mixed up
    // the two would be caught.
    c->Plan(0, 1)->fuel = 55;
    c->Plan(2, 1)->planeCount = 1;
    m.SetCallSign(0, 1, 2, "Other");
    const int kinds[] = {1, 2, 3, 5, 9};
    for (int kind : kinds) {
        // Name, side and defense entries go to different numbers. Kind 5 gets a name on 6, side 1
        // on 7, a defense entry on 8 in variation 0 and another on 9 in variation 1.
        m.StoreFacilityName(kind, kind + 1, "Name of " + std::to_string(kind));
        m.SetFacilitySide(kind, kind + 2, kind % 4);
        m.SetInDefenseList(kind, kind + 3, 0, 1);
        m.SetInDefenseList(kind, kind + 4, 1, 1);
    }
    // A side of -1 checks that a negative number survives the file.
    m.SetFacilitySide(1, 30, -1);
    for (int v : {3, 9, 11, 14, 15, 16, 17, 18, 19, 20}) ASSERT_EQ(m.SetTowerWarning(v, 1), 0);
    // Clearing one of the ten warnings leaves nine and may leave a free slot among them, which the
    // comparison has to skip.
    m.SetTowerWarning(14, 0);
    // The first and the last phrase that the comparison looks at, with a two-line phrase between
    // them.
    m.SetSpeechPhrase(0, 0, "Nice kill");
    m.SetSpeechPhrase(9, 2, "Over\nand out");
    m.SetSpeechPhrase(20, 9, "Roger");
}

class MissionFileTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir.path() / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const { return dir.Write(name, bytes).string(); }
    TempDir dir;
};

TEST_F(MissionFileTest, RoundTripBothVariantsFieldByField) {
    // The four passes cover both file variants, with and without the cipher. The variant has to be
    // given again on Load, as nothing in the call finds it out from the file.
    for (int plain : {0, 1}) {
        for (int cipher : {0, 1}) {
            CMission original;
            BuildRichMission(original);
            original.SetEncryption(cipher);
            std::string file = Path("round" + std::to_string(plain) + std::to_string(cipher) + ".msn");
            ASSERT_EQ(original.Save(file, plain), 0);
            CMission back;
            ASSERT_EQ(back.Load(file, plain), 0) << plain << cipher;
            EXPECT_EQ(back.GetFileVersion(), 5);
            // The key travels in the file's flags, so the reader ends up with the key the writer
            // used, or with 0 when the cipher is off.
            EXPECT_EQ(back.GetReadKey(), original.GetWriteKey());
            // Quotes cannot stand inside a quoted value; they are stored as single quotes.
            original.SetGroupName(0, "Group '0' name");
            original.SetGroupName(1, "Group '1' name");
            original.SetGroupName(2, "Group '2' name");
            ExpectSameMission(original, back);
            EXPECT_EQ(back.GetWaypointComment(0, 0, 2), "two\nlines");
            EXPECT_EQ(back.GetSpeechPhrase(9, 2), "Over\nand out");
            EXPECT_EQ(back.GetCore()->Plan(0, 0)->waypoints[3].action, 12);
            // Looks at the low 16 bits as a signed number, so -1 is recognized whether it comes
            // back as -1 or as 65535.
            EXPECT_EQ(static_cast<int16_t>(back.GetFacilitySide(1, 30)), -1);
            // The file is written under a temporary name beside the target, and a successful save
            // must not leave that name behind.
            EXPECT_FALSE(std::filesystem::exists(file + ".~tmp"));
        }
    }
}

TEST_F(MissionFileTest, TypedFileLayout) {
    CMission m;
    m.SetEncryption(0);
    m.SetTitle("Layout");
    std::string file = Path("layout.msn");
    ASSERT_EQ(m.Save(file, 0), 0);
    std::string bytes = dir.Read("layout.msn");
    ASSERT_GT(bytes.size(), 64u);
    // Puts four bytes together with the lowest first, whatever the byte order of the machine. The
    // uint8_t casts keep a byte above 127 from being widened as a negative number.
    auto word = [&](int offset) {
        return uint32_t(uint8_t(bytes[offset])) | uint32_t(uint8_t(bytes[offset + 1])) << 8 |
               uint32_t(uint8_t(bytes[offset + 2])) << 16 | uint32_t(uint8_t(bytes[offset + 3])) << 24;
    };
    // The first word is 64, the same number as the offset where the text body begins below.
    EXPECT_EQ(word(0), 64u);
    EXPECT_EQ(word(8), 3u);
    EXPECT_EQ(bytes.substr(24, 4), "MISN");
    // The flags hold version 5 in the low bits and bit 29. The key bits are zero because the
    // cipher is off.
    EXPECT_EQ(word(28), 5u | (1u << 29));
    // The body begins with an empty line, and lines end in CR LF; the 22 characters run through
    // the empty line after the title.
    EXPECT_EQ(bytes.substr(64, 22), "\r\nTITLE:\r\n\"Layout\"\r\n\r\n");
    EXPECT_NE(bytes.find("\r\nEND:\r\n"), std::string::npos);
}

TEST_F(MissionFileTest, PlainVariantStartsWithTheFlagsLine) {
    CMission m;
    m.SetEncryption(0);
    m.SetHostSettingsFlag(1);
    std::string file = Path("online.msn");
    ASSERT_EQ(m.Save(file, 1), 0);
    std::string bytes = dir.Read("online.msn");
    // The flags are printed as a signed decimal. The host settings flag is bit 31, so the number
    // here is negative.
    std::string first = std::to_string(static_cast<int32_t>(m.BuildFlagsWord())) + "\r\n";
    EXPECT_EQ(bytes.substr(0, first.size()), first);
    EXPECT_EQ(bytes.substr(first.size(), 10), "\r\nTITLE:\r\n");
    CMission back;
    ASSERT_EQ(back.Load(file, 1), 0);
    EXPECT_EQ(back.GetHostSettingsFlag(), 1);
    EXPECT_EQ(back.GetMissionTitle(), " ");  // an empty title is written as a space
}

TEST_F(MissionFileTest, EncipheredLinesDecode) {
    // Every printable code moves forward by the key within 32..126; the top wraps to the
    // bottom; the line end and high bytes are never changed.
    EXPECT_EQ(EncipherLine("AZ~ \n", 3), "D]\"#\n");
    EXPECT_EQ(EncipherLine("\xE9\t\r\n", 40), "\xE9\t\r\n");
    EXPECT_EQ(DecipherLine(EncipherLine("TITLE: \"x\"\n", 63), 63), "TITLE: \"x\"\n");
    EXPECT_EQ(EncipherLine("abc", 0), "abc");
    // The next key is one higher and goes from 63 back to 1. It is never 0 in this cycle, and 0
    // would leave the text readable.
    EXPECT_EQ(NewLineCipherKey(0), 1u);
    EXPECT_EQ(NewLineCipherKey(62), 63u);
    EXPECT_EQ(NewLineCipherKey(63), 1u);

    CMission m;
    m.SetTitle("Secret");
    // A new mission has the cipher on without being asked; tests that look at the bytes switch it
    // off with SetEncryption(0).
    ASSERT_NE(m.GetWriteKey(), 0u);
    uint32_t key = m.GetWriteKey();
    std::string file = Path("secret.msn");
    ASSERT_EQ(m.Save(file, 0), 0);
    std::string bytes = dir.Read("secret.msn");
    EXPECT_EQ(bytes.find("TITLE:"), std::string::npos);
    // Lines are enciphered one by one and their CR LF stays as it is, so an enciphered line can be
    // searched for together with its plain line end.
    EXPECT_NE(bytes.find(EncipherLine("TITLE:", key) + "\r\n"), std::string::npos);
    EXPECT_NE(bytes.find(EncipherLine("\"Secret\"", key) + "\r\n"), std::string::npos);

    // A hand-enciphered body reads the same as its plain twin.
    for (uint32_t k : {1u, 17u, 63u, 94u}) {
        std::string f = Put("keyed.msn", TypedMissionFile(MissionFlags(5, k), EncipherMissionBody(kMissionBodyV5, k)));
        CMission keyed;
        ASSERT_EQ(keyed.Load(f, 0), 0) << k;
        EXPECT_EQ(keyed.GetMissionTitle(), "Channel Sweep");
        EXPECT_EQ(keyed.GetCallSign(0, 0, 2), "RED3");
    }
    // Bit 29 clear: the key bits do not apply.
    std::string f = Put("unkeyed.msn", TypedMissionFile(MissionFlags(5, 9, 0, false), kMissionBodyV5));
    CMission unkeyed;
    ASSERT_EQ(unkeyed.Load(f, 0), 0);
    EXPECT_EQ(unkeyed.GetReadKey(), 0u);
    EXPECT_EQ(unkeyed.GetMissionTitle(), "Channel Sweep");
}

TEST_F(MissionFileTest, VersionFiveReadsEverySection) {
    // View 2 goes into the bits from 24 up, and bit 31 is the host settings flag; both are checked
    // below along with the body.
    std::string f = Put("v5.msn", TypedMissionFile(MissionFlags(5, 0, (2u << 24) | (1u << 31)), kMissionBodyV5));
    CMission m;
    ASSERT_EQ(m.Load(f, 0), 0);
    const MissionCore* c = m.GetCore();
    EXPECT_EQ(m.GetPointOfView(), 2);
    EXPECT_EQ(m.GetHostSettingsFlag(), 1);
    EXPECT_EQ(m.GetShortDescription(), "Escort the bombers to the depot");
    EXPECT_EQ(m.GetLongDescription(), "Bombers leave at dawn.\nKeep them safe.\n");
    EXPECT_EQ(m.GetDebriefDescription(), "Well done.\n");
    EXPECT_EQ(c->groupCount, 2);
    EXPECT_EQ(c->variationCount, 2);
    EXPECT_EQ(c->sideForce[0], 1);
    EXPECT_EQ(c->sideForce[1], 2);
    EXPECT_EQ(c->missionRole, 2);
    EXPECT_EQ(c->theater, 2);
    EXPECT_EQ(c->options, 1);
    EXPECT_EQ(c->Plan(0, 0)->waypointCount, 4);
    EXPECT_EQ(c->Plan(1, 0)->waypointCount, 4);
    // The variations hold plans of different length, 4 waypoints against 3 for group 0, so a plan
    // read into the wrong variation would show.
    EXPECT_EQ(c->Plan(0, 1)->waypointCount, 3);
    EXPECT_EQ(c->Plan(1, 1)->planeType, -3);
    EXPECT_EQ(c->Plan(1, 0)->primary.objectId, 1001);
    EXPECT_EQ(m.GetTargetName(1, 0, 0), "Fuel depot");
    EXPECT_EQ(m.GetTargetName(1, 0, 1), "Rail yard");
    EXPECT_EQ(m.GetWaypointComment(0, 0, 1), "Join the bombers");
    EXPECT_EQ(c->groups[0].associatedGroup, 1);
    EXPECT_EQ(c->groups[1].identity, 11);
    EXPECT_EQ(m.GetGroupName(1), "Bomber Box");
    EXPECT_EQ(m.GetGroupInsignia(0), "usaaf_red");
    EXPECT_EQ(m.GetCallSign(0, 0, 2), "RED3");
    EXPECT_EQ(m.GetCallSign(0, 1, 1), "RED2");
    // The leading space belongs to the call sign and is kept.
    EXPECT_EQ(m.GetCallSign(1, 1, 0), " BB1");
    EXPECT_EQ(m.HasTowerWarning(3), 1);
    EXPECT_EQ(m.HasTowerWarning(7), 1);
    EXPECT_EQ(m.LookupFacilityName(9, 2), "Calais");
    EXPECT_EQ(m.LookupFacilityName(5, 1), "Works");
    EXPECT_EQ(c->ranges[0].maximum, 19200);
    EXPECT_EQ(c->hostOptions, 137);
    EXPECT_EQ(c->bomberToughness, 1);
    EXPECT_EQ(m.IsInDefenseList(3, 9, 0), 1);
    // Defense entries belong to one variation: airfield-style lookups aside, number 2 of kind 9 is
    // listed in variation 1 and has to be absent from variation 0.
    EXPECT_EQ(m.IsInDefenseList(9, 2, 1), 1);
    EXPECT_EQ(m.IsInDefenseList(9, 2, 0), 0);
    EXPECT_EQ(m.GetFacilitySide(9, 2), 3);
    EXPECT_EQ(m.GetSpeechPhrase(9, 1), "I'm in trouble");
    int32_t a, b, l, o;
    m.GetScenarioLimits(&a, &b, &l, &o);
    EXPECT_EQ(a, 60);
    EXPECT_EQ(o, 25);
    // The six 16-bit words follow the action.
    const MissionWaypoint& attack = c->Plan(1, 0)->waypoints[2];
    EXPECT_EQ(attack.actionWords[0], 5);
    EXPECT_EQ(attack.actionWords[2], 41);
    EXPECT_EQ(c->Plan(1, 0)->waypoints[1].actionWords[2], 46);
    EXPECT_EQ(c->Plan(0, 0)->waypoints[1].actionWords[2], 48);
    EXPECT_EQ(c->Plan(0, 0)->waypoints[0].actionWords[2], 1);
}

TEST_F(MissionFileTest, OlderVersionsUpgrade) {
    {
        CMission m;
        // The body of an older version goes through the same Load; the version in the flags
        // decides how its lines are read.
        ASSERT_EQ(m.Load(Put("v4.msn", TypedMissionFile(MissionFlags(4, 0), kMissionBodyV4)), 0), 0);
        const MissionCore* c = m.GetCore();
        EXPECT_EQ(c->groupCount, 2);
        EXPECT_EQ(c->groups[0].identity, 10);  // six numbers: index + 10
        EXPECT_EQ(c->groups[1].identity, 11);
        EXPECT_EQ(c->groups[1].nationality, 3);
        EXPECT_EQ(c->Plan(0, 0)->primary.facilityKind, 2);  // nine numbers read as nine
        EXPECT_EQ(c->Plan(0, 0)->primary.facilityNumber, 7);
        EXPECT_EQ(m.GetGroupInsignia(0), "raf");
        EXPECT_EQ(m.GetCallSign(0, 0, 1), "BLU2");
        EXPECT_EQ(m.GetCallSign(1, 0, 0), " BK1");
    }
    {
        CMission m;
        ASSERT_EQ(m.Load(Put("v3.msn", TypedMissionFile(MissionFlags(3, 0), kMissionBodyV3)), 0), 0);
        const GroupTarget& t = m.GetCore()->Plan(0, 0)->primary;
        EXPECT_EQ(t.objectType, 8);
        EXPECT_EQ(t.objectId, 1001);
        // Version 3 targets come out with facility kind and number at -1 and the radius at 0,
        // while type, id, priority and position are read from the line.
        EXPECT_EQ(t.facilityKind, -1);
        EXPECT_EQ(t.facilityNumber, -1);
        EXPECT_EQ(t.regionRadius, 0);
        EXPECT_EQ(t.priority, 2);
        EXPECT_EQ(t.x, 1050000);
        EXPECT_EQ(t.y, 1051000);
        EXPECT_EQ(m.GetGroupInsignia(0), "gold");
        EXPECT_EQ(m.LookupFacilityName(1, 3), "Lympne");
    }
    {
        CMission m;
        ASSERT_EQ(m.Load(Put("v2.msn", TypedMissionFile(MissionFlags(2, 0), kMissionBodyV2)), 0), 0);
        EXPECT_EQ(m.LookupFacilityName(1, 3), "Detling");  // a number alone is an airfield
        EXPECT_EQ(m.GetGroupInsignia(0), "");
        EXPECT_EQ(m.GetCallSign(0, 0, 0), "GRN1");
        EXPECT_EQ(m.GetCore()->Plan(0, 0)->primary.x, 1050000);  // version 2: no re-centring
    }
    {
        CMission m;
        ASSERT_EQ(m.Load(Put("v1.msn", PlainMissionFile(MissionFlags(1, 0), kMissionBodyV1)), 1), 0);
        const GroupPlan* p = m.GetCore()->Plan(0, 0);
        // Positions of version 1 count from the middle of the map, and the reader adds 0x100000: x
        // = -5 becomes 1048571. This applies to waypoints and to both targets.
        EXPECT_EQ(p->waypoints[0].x, 0x100000 - 5);
        EXPECT_EQ(p->waypoints[0].y, 0x100000 + 7);
        EXPECT_EQ(p->waypoints[1].x, 0x100000 + 5);
        EXPECT_EQ(p->waypoints[1].y, 0x100000);
        EXPECT_EQ(p->primary.x, 0x100000 - 5);
        EXPECT_EQ(p->primary.y, 0x100000 + 5);
        EXPECT_EQ(p->secondary.x, 0x100000);
        EXPECT_EQ(p->secondary.y, 0x100000 - 3);
    }
}

TEST_F(MissionFileTest, BadHeadersAndNames) {
    std::string good = TypedMissionFile(MissionFlags(5, 0), kMissionBodyV5);
    CMission m;
    // The extension counts in all lower or all upper case; the mixed ".Msn" is refused even though
    // the content is good.
    EXPECT_EQ(m.Load(Put("case.Msn", good), 0), kMissionBadKind);
    EXPECT_EQ(m.Load(Put("upper.MSN", good), 0), 0);
    EXPECT_EQ(m.Load(Put("long.des", "x"), 0), kMissionBadKind);
    EXPECT_EQ(m.Load(Path("missing.msn"), 0), kMissionCannotOpen);
    // The content is a good mission, but the last argument makes the header that of another kind
    // of file, which is refused before the body matters.
    EXPECT_EQ(m.Load(Put("campaign.msn", TypedMissionFile(MissionFlags(5, 0), kMissionBodyV5, 5)), 0), kMissionBadKind);
    std::string tag = good;
    // Offset 24 holds the "MISN" tag that the layout test checks.
    tag.replace(24, 4, "XXXX");
    EXPECT_EQ(m.Load(Put("tag.msn", tag), 0), kMissionBadHeader);
    std::string size = good;
    // Turns the first header word from 64 into 65, while the body still begins at 64.
    size[0] = 65;
    EXPECT_EQ(m.Load(Put("size.msn", size), 0), kMissionBadHeader);
    // 40 bytes end inside the 64-byte header.
    EXPECT_EQ(m.Load(Put("short.msn", good.substr(0, 40)), 0), kMissionBadHeader);
    // The plain variant has no header: the typed reader refuses it, the plain one reads it.
    std::string plain = PlainMissionFile(MissionFlags(5, 0), kMissionBodyV5);
    EXPECT_EQ(m.Load(Put("plain.msn", plain), 0), kMissionBadHeader);
    EXPECT_EQ(m.Load(Put("plain.msn", plain), 1), 0);
    // An empty plain file loads with success, as a mission with nothing set by the file.
    EXPECT_EQ(m.Load(Put("empty.msn", ""), 1), 0);
    int32_t pov = -1;
    // The probe takes no variant argument and expects the typed header, so it refuses the plain
    // file that Load has just read.
    EXPECT_EQ(m.ReadTitleAndDescription(Put("plain.msn", plain), &pov), kMissionBadHeader);
}

TEST_F(MissionFileTest, LoadWithoutExtensionAsksForAFile) {
    CMission m;
    EXPECT_EQ(m.Load("", 0), kMissionBadIndex);  // no dialog: cancelled
    std::string chosen = Put("chosen.msn", TypedMissionFile(MissionFlags(5, 0), kMissionBodyV5));
    std::string seenFilter;
    // The lambda records the filter it was shown and answers with a path, standing in for the
    // user's choice.
    SetMissionOpenDialog([&](const std::string& filter, std::string* path) {
        seenFilter = filter;
        *path = chosen;
        return true;
    });
    // A path to an existing folder opens the dialog, and the file chosen there is loaded.
    EXPECT_EQ(m.Load(dir.str(), 0), 0);
    EXPECT_EQ(m.GetMissionTitle(), "Channel Sweep");
    EXPECT_NE(seenFilter.find("*.msn"), std::string::npos);
    EXPECT_EQ(seenFilter.substr(seenFilter.size() - 3), " ||");
    // A path with neither an extension nor a folder behind it gives an error even though a dialog
    // is installed.
    EXPECT_EQ(m.Load(Path("no such folder"), 0), kMissionCannotOpen);
    // The dialog is shared state and captures this test's locals by reference, so it has to be
    // removed before they go out of scope.
    SetMissionOpenDialog({});
}

TEST_F(MissionFileTest, TitleAndDescriptionProbe) {
    // View 4 sits at bit 24, the online briefing flag at bit 28 and flag 15 at bit 15. With key 21
    // the probe has to decipher the lines too.
    std::string f = Put("probe.msn", TypedMissionFile(MissionFlags(5, 21, (4u << 24) | (1u << 28) | (1u << 15)),
                                                     EncipherMissionBody(kMissionBodyV5, 21)));
    CMission m;
    int32_t pov = -1;
    ASSERT_EQ(m.ReadTitleAndDescription(f, &pov), 0);
    EXPECT_EQ(pov, 4);
    // The probe keeps its results apart from the mission: GetTitle returns the probed title, while
    // GetMissionTitle is still empty below.
    EXPECT_EQ(m.GetTitle(), "Channel Sweep");
    EXPECT_EQ(m.GetListShortDescription(), "Escort the bombers to the depot");
    EXPECT_EQ(m.GetProbedOnlineBriefing(), 1);
    EXPECT_EQ(m.GetProbedFlag15(), 1);
    EXPECT_EQ(m.GetReadKey(), 0u);  // restored
    EXPECT_EQ(m.GetMissionTitle(), "");  // the mission itself is not read
    std::string noTitle = "\nTITLE:\n\"\"\n\nEND:\n";
    EXPECT_EQ(m.ReadTitleAndDescription(Put("t.msn", TypedMissionFile(MissionFlags(5, 0), noTitle)), &pov),
              kMissionEmptyTitle);
    std::string noShort = "\nTITLE:\n\"A\"\n\nSHORTDESCRIPTION:\nno quotes\n";
    EXPECT_EQ(m.ReadTitleAndDescription(Put("s.msn", TypedMissionFile(MissionFlags(5, 0), noShort)), &pov),
              kMissionEmptyShort);
    // Two failed probes have not touched the title found by the good one.
    EXPECT_EQ(m.GetTitle(), "Channel Sweep");
}

// Each broken body gives its code and leaves the mission as it was.
TEST_F(MissionFileTest, ReaderFailureCodes) {
    const std::string v5 = kMissionBodyV5;
    // Returns the good body with the first occurrence of `from` changed. The check names a row
    // whose text is no longer in the body, before replace throws on the missing position.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = v5;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Keeps the body up to and including `after`, which makes a file that ends in the middle of a
    // section.
    auto cut = [&](const std::string& after) { return v5.substr(0, v5.find(after) + after.size()); };
    struct Case {
        std::string body;
        int code;
    };
    // A row breaks one thing in a body that is otherwise good, so the code has to come from the
    // section that was changed. The plan rows cover lines with too few numbers as well as values
    // out of range, such as 500 planes or plane type 99.
    const Case cases[] = {
        {replace("\"Channel Sweep\"", "\"\""), kMissionEmptyTitle},
        {replace("\"Escort the bombers to the depot\"", "Escort"), kMissionEmptyShort},
        {replace("0 1 2 0 2 0 2 1\n", "0 1 2 0 2 0 2\n"), kMissionBadCore},
        {replace("0 0 3 26 1 100 6 3 0 0 0 0 2 2 1 0 0 2 0 0", "0 0 3 26 1 100"), kMissionBadPlan},
        {replace("8 1001 3 7 0 2 1051000 1053000 0", "8 1001 3"), kMissionBadPlan},
        {replace("0 0 3 26 1 100 6", "0 0 500 26 1 100 6"), kMissionBadPlan},  // plane count
        {replace("0 0 3 26 1 100 6", "0 0 3 99 1 100 6"), kMissionBadPlan},     // plane type
        {replace("1049600 1050624 2500 400 3 0 0 0", "1049600 x"), kMissionBadWaypoint},
        {cut("\"Scramble\"\n"), kMissionBadWaypoint},
        {replace("1 0 3 1 0 3 10 \"Red", "1 0 3 1 0 \"Red"), kMissionBadGroup},
        {replace("1 0 3 1 0 3 10 \"Red", "1 0 3 7 0 3 10 \"Red"), kMissionBadGroup},  // partner
        {cut("\"usaaf_red\"\n"), kMissionBadGroup},
        {replace("\"\" \"\" \nDone\n\nTOWER", "\"\" \"\" \nMore\n\nTOWER"), kMissionGroupsOpen},
        {replace("2 4 \"Ball bearings\"", "2 \"Ball bearings\""), kMissionBadFacility},
        {cut("1 3 \"Manston\"\n"), kMissionBadFacility},
        {replace("1 9 2\nDone", "1 9 2\ndone"), kMissionBadFacility},  // lower case is no terminator
        {cut("0 1 3\n"), kMissionListOpen},
        {cut("3 7 \n"), kMissionListOpen},
        {replace("10 1 2 1 2 137 10 20 1", "10 1 2"), kMissionBadHostSettings},
        {replace("5000 5000 5000\n10", "5000 5000\n10"), kMissionBadHostSettings},
        {replace("20 1\nDone", "20 1\nEnd"), kMissionBadHostSettings},
        {replace("9 0 \"Help me!\"", "x \"Help me!\""), kMissionBadSpeech},
        {cut("20 9 \"Roger\"\n"), kMissionBadSpeech},
        {cut("\"Keep them safe.\"\n"), kMissionBadSpeech},
        {replace("60 40 3 25", "60 40"), kMissionBadScenario},
        {replace("1052000 1052000 3000 400 5 1 0 1", "1052000 1052000 3000 400 5 1 0 9"), kMissionBadWaypoint},
    };
    for (const Case& t : cases) {
        CMission m;
        m.SetTitle("Before");
        // Title and theater are set as markers. The title stands early in the file and many rows
        // fail long after it, so finding "Before" again shows that a refused file is not taken
        // over piece by piece.
        m.GetCore()->theater = 6;
        std::string f = Put("bad.msn", TypedMissionFile(MissionFlags(5, 0), t.body));
        EXPECT_EQ(m.Load(f, 0), t.code) << t.body;
        EXPECT_EQ(m.GetMissionTitle(), "Before");
        EXPECT_EQ(m.GetCore()->theater, 6);
        // A new mission has one group, while the good body has two.
        EXPECT_EQ(m.GetCore()->groupCount, 1);
    }
}

TEST_F(MissionFileTest, ReaderEdgeCases) {
    // A file ending right after the MISSION: line reads with success.
    CMission m;
    // The seventh number of the MISSION: line is the theater, 4 here, which shows that the line
    // was used and not just skipped.
    std::string shortBody = "\nTITLE:\n\"T\"\n\nMISSION:\n0 1 2 0 2 0 4 0\n";
    ASSERT_EQ(m.Load(Put("end.msn", TypedMissionFile(MissionFlags(5, 0), shortBody)), 0), 0);
    EXPECT_EQ(m.GetCore()->theater, 4);
    // A player group beyond the groups read is brought inside them; negative becomes 0.
    std::string player = kMissionBodyV5;
    // The 15 characters are the whole MISSION: line, and its first number is the player's group.
    // The body has two groups, so 9 is brought down to 1.
    player.replace(player.find("0 1 2 0 2 0 2 1"), 15, "9 1 2 0 2 0 2 1");
    ASSERT_EQ(m.Load(Put("player.msn", TypedMissionFile(MissionFlags(5, 0), player)), 0), 0);
    EXPECT_EQ(m.GetCore()->playerGroup, 1);
    // Lines of any length, with LF or CR LF.
    std::string longTitle(5000, 'x');
    std::string body = std::string("\nTITLE:\n\"") + longTitle + "\"\n\nEND:\n";
    ASSERT_EQ(m.Load(Put("long.msn", TypedMissionFile(MissionFlags(5, 0), body)), 0), 0);
    EXPECT_EQ(m.GetMissionTitle(), longTitle);
    CMission typed;
    std::string bytes = TypedMissionFile(MissionFlags(4, 0), kMissionBodyV4);
    // The 64 header bytes are copied as they are, because dropping a byte of value 13 there would
    // shift the fields.
    std::string lfOnly = bytes.substr(0, 64);
    for (size_t i = 64; i < bytes.size(); ++i) {
        if (bytes[i] != '\r') lfOnly += bytes[i];
    }
    ASSERT_EQ(typed.Load(Put("lf.msn", lfOnly), 0), 0);
    EXPECT_EQ(typed.GetGroupName(1), "Black");
    // A long description without a final line end reads back with one after each line.
    CMission described;
    described.SetLongDescription("first\nsecond");
    described.SetEncryption(0);
    ASSERT_EQ(described.Save(Path("described.msn"), 1), 0);
    EXPECT_NE(dir.Read("described.msn").find("LONGDESCRIPTION:\r\n\"first\"\r\n\"second\"\r\n\r\n\r\n"),
              std::string::npos);
    CMission readBack;
    ASSERT_EQ(readBack.Load(Path("described.msn"), 1), 0);
    EXPECT_EQ(readBack.GetLongDescription(), "first\nsecond\n");
    // SCENARIO: is read but never written.
    CMission writer;
    ASSERT_EQ(writer.Save(Path("noscenario.msn"), 1), 0);
    EXPECT_EQ(dir.Read("noscenario.msn").find("SCENARIO"), std::string::npos);
}

TEST_F(MissionFileTest, WriterRefreshesStartEndAndEscortWords) {
    TestTheater world;
    // Heights and positions shrink by 16: airfield 3 lands at 100, 200 and height 3, and airfield
    // 4 at x = 1000 and height 10.
    world.Add(500, 1, {1600, 3200, 48}, 1, 3);
    world.Add(501, 1, {16000, 32000, 160}, 1, 4);
    world.Load();
    CMission m;
    m.AddGroup(-1);
    MissionCore* c = m.GetCore();
    GroupPlan* p = c->Plan(0, 0);
    p->baseAirfield = 3;
    p->recoveryAirfield = 4;
    m.InsertWaypoint(0, 0, 1);
    p->waypoints[1].action = kActionReleaseEscort;
    // A wrong partner on purpose. Save has to replace it with the group's associated group, 1.
    p->waypoints[1].arg = 0;
    c->groups[0].associatedGroup = 1;
    GroupPlan* q = c->Plan(1, 0);
    q->baseAirfield = 3;
    q->groupBits = 1;  // starts in flight: keeps its start
    ASSERT_EQ(m.Save(Path("refresh.msn"), 1), 0);
    // The checks read the mission in memory and not the file, since Save writes the refreshed
    // values back into the plan.
    EXPECT_EQ(p->waypoints[0].x, 100);
    EXPECT_EQ(p->waypoints[0].y, 200);
    EXPECT_EQ(p->waypoints[0].altitude, 3);
    EXPECT_EQ(p->waypoints[1].arg, 1);
    EXPECT_EQ(p->waypoints[2].x, 1000);
    EXPECT_EQ(p->waypoints[2].altitude, 10);
    // In flight, the start keeps the value a new plan has. The end is still moved, and without a
    // recovery airfield it goes to the base.
    EXPECT_EQ(q->waypoints[0].x, 0x100000);
    EXPECT_EQ(q->waypoints[1].x, 100);  // ending point at the base airfield
}

// Escort partners follow their groups when a group is inserted or deleted, and the file
// written afterwards reads back.
TEST_F(MissionFileTest, PartnersFollowInsertedAndDeletedGroups) {
    struct Case {
        const char* what;
        bool insert;
        int index;
        // Sized for the largest case, four groups and one inserted. After a deletion the last
        // entries are unused.
        std::array<int32_t, 5> partners;  // of the groups in use afterwards
    };
    // Before: four groups with partners 3, 2, 1, 0 (group 0 escorts group 3, ...).
    const Case cases[] = {
        {"delete 1", false, 1, {2, -1, 0}},
        {"delete 3", false, 3, {-1, 2, 1}},
        {"delete 0", false, 0, {1, 0, -1}},
        {"insert at 0", true, 0, {0, 4, 3, 2, 1}},
        {"insert at 2", true, 2, {4, 3, 0, 1, 0}},
    };
    // For "delete 1", group 0 had partner 3, which is now 2. Old group 2 had the deleted group and
    // gets -1, and old group 3 keeps partner 0, which gives 2, -1, 0. For "insert at 2", partners
    // 2 and 3 become 3 and 4 while 0 and 1 stay.
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CMission m;
        for (int i = 0; i < 3; ++i) ASSERT_EQ(m.AddGroup(-1), 0);
        MissionCore* c = m.GetCore();
        for (int g = 0; g < 4; ++g) {
            c->groups[g].associatedGroup = 3 - g;
            m.SetGroupName(g, "G" + std::to_string(g));
            ASSERT_EQ(m.InsertWaypoint(g, 0, 1), 0);
            // For an escort action arg holds a group number as well, so it has to be renumbered
            // together with associatedGroup.
            c->Plan(g, 0)->waypoints[1].action = kActionWaitForEscort;
            c->Plan(g, 0)->waypoints[1].arg = 3 - g;
        }
        if (t.insert) {
            ASSERT_EQ(m.AddGroup(t.index), 0);
        } else {
            ASSERT_EQ(m.DeleteGroup(t.index), 0);
        }
        const int count = c->groupCount;
        for (int g = 0; g < count; ++g) {
            if (t.insert && g == t.index) continue;  // the new group keeps its default
            EXPECT_EQ(c->groups[g].associatedGroup, t.partners[g]) << "group " << g;
            EXPECT_EQ(c->Plan(g, 0)->waypoints[1].arg, t.partners[g]) << "group " << g;
        }
        std::string file = Path("partners.msn");
        // Save refuses a partner outside the groups, so a number left over from before the
        // deletion would fail here too.
        ASSERT_EQ(m.Save(file, 1), 0);
        CMission back;
        ASSERT_EQ(back.Load(file, 1), 0);
        ASSERT_EQ(back.GetCore()->groupCount, count);
        for (int g = 0; g < count; ++g) {
            EXPECT_EQ(back.GetCore()->groups[g].associatedGroup, c->groups[g].associatedGroup) << "group " << g;
            EXPECT_EQ(back.GetGroupName(g), m.GetGroupName(g)) << "group " << g;
        }
    }
}

// A mission holding what the reader refuses is not saved; the previous file stays.
TEST_F(MissionFileTest, SaveRefusesWhatCannotBeReadBack) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*edit)(MissionCore*);
        int code;
    };
    // The type and partner rows go one step past a limit: types run from -4 to kPlaneTypeTotal -
    // 1, and partners from -1, for none, to one less than the group count.
    const Case cases[] = {
        {"plane count 100", [](MissionCore* c) { c->Plan(1, 0)->planeCount = 100; }, kMissionBadPlan},
        {"plane count -1", [](MissionCore* c) { c->Plan(0, 0)->planeCount = -1; }, kMissionBadPlan},
        {"plane type 62", [](MissionCore* c) { c->Plan(1, 0)->planeType = kPlaneTypeTotal; }, kMissionBadPlan},
        {"plane type -5", [](MissionCore* c) { c->Plan(0, 0)->planeType = -5; }, kMissionBadPlan},
        {"partner 2 of 2", [](MissionCore* c) { c->groups[0].associatedGroup = 2; }, kMissionBadGroup},
        {"partner -2", [](MissionCore* c) { c->groups[1].associatedGroup = -2; }, kMissionBadGroup},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CMission m;
        ASSERT_EQ(m.AddGroup(-1), 0);
        std::string file = Path("refused.msn");
        // A good save comes first, so there is an earlier file for the refused save to leave
        // alone.
        ASSERT_EQ(m.Save(file, 0), 0);
        t.edit(m.GetCore());
        EXPECT_EQ(m.Save(file, 0), t.code);
        CMission back;
        ASSERT_EQ(back.Load(file, 0), 0);  // the file saved before
        // The count is still that of the first save and not the 100 set by the first row.
        EXPECT_EQ(back.GetCore()->Plan(1, 0)->planeCount, 1);
    }
    // The limits themselves save and read back.
    CMission m;
    // The largest plane count and the lowest plane type are still accepted, which fixes the limits
    // from the inside.
    m.GetCore()->Plan(0, 0)->planeCount = kMaxGroupPlanes;
    m.GetCore()->Plan(0, 0)->planeType = -4;
    ASSERT_EQ(m.Save(Path("limits.msn"), 1), 0);
    CMission back;
    ASSERT_EQ(back.Load(Path("limits.msn"), 1), 0);
    EXPECT_EQ(back.GetCore()->Plan(0, 0)->planeCount, kMaxGroupPlanes);
    EXPECT_EQ(back.GetCore()->Plan(0, 0)->planeType, -4);
}

TEST_F(MissionFileTest, WaypointsSectionOrder) {
    CMission m;
    m.AddGroup(-1);
    m.AddGroup(-1);
    m.AddVariation(-1, -1);
    m.SetEncryption(0);
    ASSERT_EQ(m.Save(Path("order.msn"), 1), 0);
    std::string text = dir.Read("order.msn");
    // Cuts out the WAYPOINTS: section, because the word "Done" also closes other sections.
    std::string section = text.substr(text.find("WAYPOINTS:"), text.find("GROUPS:") - text.find("WAYPOINTS:"));
    std::string markers;
    // Takes the text between two neighbouring line ends as a line and moves on by the two
    // characters of CR LF. The heading stands before the first line end and is not taken.
    for (size_t at = 0; (at = section.find("\r\n", at)) != std::string::npos; at += 2) {
        size_t next = section.find("\r\n", at + 2);
        if (next == std::string::npos) break;
        std::string line = section.substr(at + 2, next - at - 2);
        if (line == "Group" || line == "Variation" || line == "Done") markers += line[0];
    }
    // "Group" and "Variation" stand between plans and not before them. Three groups in two
    // variations give G G, then V, then G G, and D closes the section.
    EXPECT_EQ(markers, "GGVGGD");
}

TEST_F(MissionFileTest, SavingNeverDestroysThePreviousFile) {
    std::string target = Path("keep.msn");
    CMission first;
    first.SetTitle("First");
    ASSERT_EQ(first.Save(target, 0), 0);
    std::string before = dir.Read("keep.msn");
    CMission second;
    second.SetTitle("Second");
    // The temporary file cannot be created.
    std::filesystem::create_directory(target + ".~tmp");
    // A folder sits under the temporary name, so the save cannot create its file and has to give
    // up before it touches the target.
    EXPECT_EQ(second.Save(target, 0), kMissionCannotOpen);
    EXPECT_EQ(dir.Read("keep.msn"), before);
    std::filesystem::remove(target + ".~tmp");
    // The temporary file cannot be written (a full device).
    if (std::filesystem::exists("/dev/full")) {
        std::filesystem::create_symlink("/dev/full", target + ".~tmp");
        // Just a failure is asked for, without a certain code; what counts is that the earlier
        // file is unchanged.
        EXPECT_NE(second.Save(target, 0), 0);
        EXPECT_EQ(dir.Read("keep.msn"), before);
        std::filesystem::remove(target + ".~tmp");
    }
    // A folder that does not exist.
    EXPECT_EQ(second.Save(Path("none/x.msn"), 0), kMissionCannotOpen);
    // With the obstacles gone the same mission replaces the first file, so the refusals above came
    // from them and not from the mission.
    ASSERT_EQ(second.Save(target, 0), 0);
    CMission back;
    ASSERT_EQ(back.Load(target, 0), 0);
    EXPECT_EQ(back.GetMissionTitle(), "Second");
}

// Mutated files never crash the reader; a refused file leaves the mission untouched and
// an accepted one keeps the model's invariants.
TEST_F(MissionFileTest, MutatedFilesAreReadSafely) {
    // The fixed seed gives the same sequence of files on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(20261216);
    const std::string bodies[] = {kMissionBodyV5, kMissionBodyV4, kMissionBodyV1};
    // Values at and beyond limits. The last two entries, a quote and a line end, are used for
    // inserting but not for replacing a number.
    const std::string numbers[] = {"-1", "0", "999999999", "-2147483648", "4", "63", "80", "300", "\"", "\n"};
    int accepted = 0;
    for (int round = 0; round < 600; ++round) {
        std::string body = bodies[round % 3];
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = rng() % body.size();
            switch (rng() % 5) {
                case 0: body[at] = static_cast<char>(rng() % 256); break;
                case 1: body.erase(at, 1 + rng() % 20); break;
                case 2: body.insert(at, numbers[rng() % 10]); break;
                case 3: {  // repeat a line
                    // Finds the line around `at` and puts a copy in front of it. If `at` is itself
                    // a line end, start is one past end, the length comes to 0 and nothing is
                    // added.
                    size_t start = body.rfind('\n', at);
                    start = start == std::string::npos ? 0 : start + 1;
                    size_t end = body.find('\n', at);
                    if (end != std::string::npos) body.insert(start, body.substr(start, end - start + 1));
                    break;
                }
                default: {  // replace a number
                    // Replaces from `at` to the next space or line end, which can be just the tail
                    // of a number: 1049600 hit at its third digit with "80" becomes 1080.
                    size_t end = body.find_first_of(" \n", at);
                    if (end != std::string::npos) body.replace(at, end - at, numbers[rng() % 8]);
                    break;
                }
            }
        }
        // The version is drawn apart from the body, so a body is often read by the rules of
        // another version.
        int version = 1 + static_cast<int>(rng() % 5);
        // About a third of the rounds draw a key from 0 to 255, which includes values beyond those
        // that NewLineCipherKey gives out.
        uint32_t key = rng() % 3 == 0 ? rng() % 256 : 0;
        bool plain = rng() % 2;
        std::string bytes = plain ? PlainMissionFile(MissionFlags(version, key), EncipherMissionBody(body, key))
                                  : TypedMissionFile(MissionFlags(version, key), EncipherMissionBody(body, key));
        std::string f = Put("fuzz.msn", bytes);
        CMission m;
        m.SetTitle("untouched");
        int rc = m.Load(f, plain ? 1 : 0);
        const MissionCore* c = m.GetCore();
        // A refused file must leave the mission as it was: the marker title and the single group
        // of a new mission.
        if (rc != 0) {
            EXPECT_EQ(m.GetMissionTitle(), "untouched");
            EXPECT_EQ(c->groupCount, 1);
            continue;
        }
        ++accepted;
        ASSERT_GE(c->groupCount, 1);
        ASSERT_LE(c->groupCount, c->groupCapacity);
        ASSERT_GE(c->variationCount, 1);
        ASSERT_LE(c->variationCount, c->variationCapacity);
        // The player's group is used as an index into the groups, so it has to lie inside them
        // whatever the file said.
        ASSERT_GE(c->playerGroup, 0);
        ASSERT_LT(c->playerGroup, c->groupCount);
        for (int g = 0; g < c->groupCount; ++g) {
            for (int v = 0; v < c->variationCount; ++v) {
                const GroupPlan* p = c->Plan(g, v);
                ASSERT_NE(p, nullptr);
                ASSERT_LE(p->waypointCount, p->waypointCapacity);
                // The vector is as long as the capacity, not the count, so the places between
                // count and capacity exist but are not in use.
                ASSERT_EQ(static_cast<int>(p->waypoints.size()), p->waypointCapacity);
            }
        }
        // What was read can be written and read again.
        m.SetEncryption(0);
        // Whatever Load accepts, Save has to accept too: a limit added to one of them alone shows
        // up here.
        ASSERT_EQ(m.Save(Path("again.msn"), 1), 0);
        CMission again;
        EXPECT_EQ(again.Load(Path("again.msn"), 1), 0) << dir.Read("again.msn") << "\n-----\n" << body;
        // The text is not checked. The call runs the briefing code over the odd values that came
        // through the reader.
        m.GetGroupBriefing(0, 0);
    }
    // If every round were refused, the checks on accepted files would not have run at all and the
    // test would pass for nothing.
    EXPECT_GT(accepted, 0);
}

}  // namespace
