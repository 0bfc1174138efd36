// Missions built by seeded random sequences of edits through the public operations, and
// missions imported from random sets of the older four-file form, save and read back field
// by field, in both file variants.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "missions/line_cipher.h"
#include "missions/mission.h"
#include "missions/tests/mission_compare.h"
#include "testsupport/mission_texts.h"
#include "testsupport/random_edits.h"
#include "testsupport/temp_dir.h"

namespace {

// The import test below runs half as many rounds.
constexpr int kSequences = 2000;
constexpr int kEditsPerSequence = 24;
// Edit picks from this list with Pick(0, 4). A kind added here is not reached until that bound is
// raised.
constexpr int kFacilityKinds[] = {kFacilityAirfield, kFacilityFactory, kFacilityDepot, kFacilityPlaneFactory,
                                  kFacilityCity};

// Makes one random change to a mission with each call of Edit, partly through the public methods
// and partly by writing to the core. Results of the calls are ignored on purpose: a refused edit,
// such as deleting the only group, must leave a mission that still saves and reads back. The
// mission is held by reference and has to outlive the editor.
class Editor : public RandomEdits {
public:
    Editor(CMission& m, uint32_t seed) : RandomEdits(seed), m_(m) {}


    // Text the file holds as it is: printable characters but the double quote, a byte of
    // the upper half, and line ends where the value may span lines.
    std::string Text(bool lines, int maxLength = 12) {
        // The double quote is left out because the file could not hold it as it is. The byte 0xE9
        // is there for the upper half.
        static const std::string kChars = "abcXYZ019 .,;:'!?-_()[]{}#/\\\xE9";
        std::string text;
        const int n = Pick(0, maxLength);
        for (int i = 0; i < n; ++i) {
            // Where lines are allowed, one character in eight is a line end. Both ends of a Pick
            // range can come up, hence the size minus one.
            text += lines && Pick(0, 7) == 0 ? '\n' : kChars[static_cast<size_t>(Pick(0, int(kChars.size()) - 1))];
        }
        return text;
    }
    // A long description as the file holds it: whole lines.
    std::string Lines() {
        std::string text;
        // None to three lines. Each ends in a line end, also when its text is empty.
        for (int i = Pick(0, 3); i > 0; --i) text += Text(false) + "\n";
        return text;
    }
    // A title: one line, never empty (an empty title is written as a blank).
    std::string Title() {
        std::string text = Text(false);
        return text.empty() ? "T" : text;
    }

    // The range is never empty, because the model refuses to delete the last group; the same holds
    // for variations.
    int Group() { return Pick(0, m_.GetCore()->groupCount - 1); }
    int Variation() { return Pick(0, m_.GetCore()->variationCount - 1); }

    void Edit() {
        MissionCore* c = m_.GetCore();
        // The kinds run from 0 to 22, and 22 falls to the default branch. A new case needs a
        // higher bound here.
        switch (Pick(0, 22)) {
            // Both -1 and the current count are drawn, besides each index at which a group can be
            // put in between.
            case 0: m_.AddGroup(Pick(-1, c->groupCount)); break;
            case 1: m_.DeleteGroup(Group()); break;
            // The source is -1 or a variation that exists; the position may also be the count, one
            // past the last.
            case 2: m_.AddVariation(Pick(-1, c->variationCount - 1), Pick(-1, c->variationCount)); break;
            case 3: m_.DeleteVariation(Variation()); break;
            case 4: {
                const int g = Group(), v = Variation();
                // The upper bound is the count itself, so a waypoint can also land behind the
                // ending point.
                m_.InsertWaypoint(g, v, Pick(0, c->Plan(g, v)->waypointCount));
                break;
            }
            case 5: {
                const int g = Group(), v = Variation();
                // The last index can be drawn too. The model refuses it, and the route stays as it
                // was.
                m_.DeleteWaypoint(g, v, Pick(0, c->Plan(g, v)->waypointCount - 1));
                break;
            }
            case 6: {
                const int g = Group();
                switch (Pick(0, 2)) {
                    case 0: m_.SetGroupName(g, Text(false)); break;
                    case 1: m_.SetGroupCode(g, Text(false, 4)); break;
                    // Of the three group texts only the insignia may span lines; name and code are
                    // kept to one.
                    default: m_.SetGroupInsignia(g, Text(true)); break;
                }
                break;
            }
            case 7: {
                const int g = Group(), v = Variation();
                // The index may be one past the last plane, which also keeps the range valid for a
                // plan with no planes.
                m_.SetCallSign(g, v, Pick(0, c->Plan(g, v)->planeCount), Text(false, 6));
                break;
            }
            case 8: {
                const int g = Group(), v = Variation();
                m_.SetWaypointComment(g, v, Pick(0, c->Plan(g, v)->waypointCount - 1), Text(true));
                break;
            }
            case 9: m_.SetTargetName(Group(), Variation(), Pick(0, 1), Text(true)); break;
            case 10:
                switch (Pick(0, 3)) {
                    case 0: m_.SetTitle(Title()); break;
                    case 1: m_.SetShortDescription(Text(false)); break;
                    case 2: m_.SetLongDescription(Lines()); break;
                    default: m_.SetDebriefDescription(Lines()); break;
                }
                break;
            case 11:
                switch (Pick(0, 6)) {
                    // 0 to 15 is what fits in the four bits from 24 to 27 of the flags word, below
                    // the switch at bit 28.
                    case 0: m_.SetPointOfView(Pick(0, 15)); break;
                    case 1: m_.SetReadOnly(Pick(0, 1)); break;
                    case 2: m_.SetOnlineBriefing(Pick(0, 1)); break;
                    case 3: m_.SetHostSettingsFlag(Pick(0, 1)); break;
                    case 4: m_.SetWhatIfMission(Pick(0, 1)); break;
                    case 5: m_.SetFlag15(Pick(0, 1)); break;
                    default: m_.SetEncryption(Pick(0, 1)); break;
                }
                break;
            case 12: {
                const int kind = kFacilityKinds[Pick(0, 4)];
                switch (Pick(0, 2)) {
                    case 0: m_.StoreFacilityName(kind, Pick(-2, 39), Text(true)); break;
                    // Indices start below zero, and sides run past both ends of an unsigned 16-bit
                    // number, whose largest value is 65535.
                    case 1: m_.SetFacilitySide(kind, Pick(-2, 39), Pick(-3, 70000)); break;
                    default: m_.SetInDefenseList(kind, Pick(-2, 39), Variation(), Pick(0, 1)); break;
                }
                break;
            }
            // Half of the numbers come from a narrow range, so that repeats and the clearing of a
            // warning that is set do happen. Three calls in four set, one clears.
            case 13: m_.SetTowerWarning(Pick(0, 1) ? Pick(-5, 40) : AnyWord(), Pick(0, 3) != 0); break;
            case 14:
                if (Pick(0, 5) == 0) {
                    m_.ClearSpeechPhrase(Pick(0, 20), Pick(0, 9));
                } else {
                    m_.SetSpeechPhrase(Pick(0, 20), Pick(0, 9), Text(true));
                }
                break;
            case 15: {
                // A word of a plan's header: plane count and type within what a flight holds.
                GroupPlan& plan = *c->Plan(Group(), Variation());
                // Words 2 and 3 are handled apart from the others. The plane count bounds the loop
                // over planes in ExpectReadBack, so an arbitrary word there would make it run far
                // too long.
                const int word = Pick(0, 19);
                if (word == 2) {
                    plan.planeCount = Pick(0, kMaxGroupPlanes);
                } else if (word == 3) {
                    plan.planeType = Pick(-4, kPlaneTypeTotal - 1);
                } else {
                    PlanHeaderWord(plan, word) = AnyWord();
                }
                break;
            }
            case 16: {
                GroupPlan& plan = *c->Plan(Group(), Variation());
                // Each of the two targets has nine words, numbered from 0, and any value must
                // survive the file.
                TargetWord(Pick(0, 1) ? plan.primary : plan.secondary, Pick(0, 8)) = AnyWord();
                break;
            }
            case 17: {
                GroupPlan& plan = *c->Plan(Group(), Variation());
                MissionWaypoint& wp = plan.waypoints[static_cast<size_t>(Pick(0, plan.waypointCount - 1))];
                // The order matters: index 4 is the action, which the assignment below keeps to 0
                // to 12 while the other seven take any word. A member added in front of it would
                // shift that rule to the wrong one.
                int32_t* words[] = {&wp.x, &wp.y, &wp.altitude, &wp.speed, &wp.action, &wp.priority, &wp.mode, &wp.arg};
                const int word = Pick(0, 7);
                *words[word] = word == 4 ? Pick(0, 12) : AnyWord();
                break;
            }
            case 18: {
                MissionGroupInfo& info = c->groups[static_cast<size_t>(Group())];
                switch (Pick(0, 6)) {
                    case 0: info.side = AnyWord(); break;
                    case 1: info.nationality = AnyWord(); break;
                    case 2: info.interceptPreference = AnyWord(); break;
                    // Unlike its neighbours this is a group index, so it stays at -1 or at a group
                    // that exists when the edit is made.
                    case 3: info.associatedGroup = Pick(-1, c->groupCount - 1); break;
                    case 4: info.playerPlace = AnyWord(); break;
                    case 5: info.playerRole = AnyWord(); break;
                    default: info.identity = AnyWord(); break;
                }
                break;
            }
            case 19:
                switch (Pick(0, 5)) {
                    // Kept to an existing group for the same reason; the other members here take
                    // any word.
                    case 0: c->playerGroup = Group(); break;
                    case 1: c->sideForce[static_cast<size_t>(Pick(0, 2))] = AnyWord(); break;
                    case 2: c->missionRole = AnyWord(); break;
                    case 3: c->era = AnyWord(); break;
                    case 4: c->theater = AnyWord(); break;
                    default: c->options = AnyWord(); break;
                }
                break;
            case 20: {
                // One of six triples, then one of its three members with equal chance: a third for
                // nominal, and half of the remaining two thirds each for minimum and maximum.
                RangeTriple& r = c->ranges[static_cast<size_t>(Pick(0, 5))];
                (Pick(0, 2) == 0 ? r.nominal : Pick(0, 1) ? r.minimum : r.maximum) = AnyWord();
                break;
            }
            case 21: {
                // These members are one byte wide, so the full range 0 to 255 is drawn. The list
                // has nine entries, matching the Pick(0, 8) below.
                uint8_t* bytes[] = {&c->gunsRange,      &c->ammoLoad,          &c->difficulty,
                                    &c->difficulty1,    &c->difficulty2,       &c->hostOptions,
                                    &c->enemyToughness, &c->friendlyToughness, &c->bomberToughness};
                *bytes[Pick(0, 8)] = static_cast<uint8_t>(Pick(0, 255));
                break;
            }
            default: {
                // A group of several planes in a plan.
                GroupPlan& plan = *c->Plan(Group(), Variation());
                // Case 15 reaches the plane count only once in twenty draws. This branch makes
                // flights of several planes common enough for the call signs to be tested.
                plan.planeCount = Pick(0, 6);
                break;
            }
        }
    }

private:
    CMission& m_;
};

// The reader gives a plane without a call sign one made from the group code and the
// plane's number; with that, everything the file holds must be as it was.
void ExpectReadBack(CMission& model, const CMission& back) {
    const MissionCore& c = *model.GetCore();
    // Bounded by both missions, so that a lost group or variation shows up as a failed comparison
    // and not as a read past the end.
    for (int g = 0; g < c.groupCount && g < back.GetCore()->groupCount; ++g) {
        for (int v = 0; v < c.variationCount && v < back.GetCore()->variationCount; ++v) {
            for (int p = 0; p < c.Plan(g, v)->planeCount; ++p) {
                if (!model.GetCallSign(g, v, p).empty()) continue;
                char made[64];
                // The code is padded on the left to three characters and the plane is counted from
                // 1: code "7" and the first plane give "  71". Cutting the code to 40 characters
                // leaves enough of the 64 bytes for any number.
                std::snprintf(made, sizeof made, "%3s%d", model.GetGroupCode(g).substr(0, 40).c_str(), p + 1);
                EXPECT_EQ(back.GetCallSign(g, v, p), made) << g << " " << v << " " << p;
                model.SetCallSign(g, v, p, made);
            }
        }
    }
    ExpectSameMission(model, back);
    // The key found when reading must be the one the mission was written with. This is checked for
    // both file variants.
    EXPECT_EQ(back.GetReadKey(), model.GetWriteKey());
    EXPECT_EQ(back.GetFileVersion(), kMissionFileVersion);
}

// The files are enciphered with a key taken from the clock: every key gives back every
// byte, so the sequences below do not depend on the key they happen to get.
TEST(MissionProperty, EveryCipherKeyGivesBackEveryByte) {
    std::string all;
    // All byte values but zero, 255 in all, with the line end at index 9.
    for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
    // The upper bound is included, and so is key 0.
    for (uint32_t key = 0; key <= kLineCipherKeyRange; ++key) {
        const std::string enciphered = EncipherLine(all, key);
        EXPECT_EQ(enciphered.size(), all.size()) << key;
        EXPECT_EQ(DecipherLine(enciphered, key), all) << key;
        // The first line end must stay at index 9. If a key moved it or turned an earlier byte
        // into one, the enciphered text would be split into lines at the wrong place.
        EXPECT_EQ(enciphered.find('\n'), all.find('\n')) << key;
    }
}

TEST(MissionProperty, RandomEditSequencesSaveAndReadBack) {
    testsupport::TempDir dir(testsupport::MemoryTempBase());
    // One file name serves all rounds, so each Save replaces the file of the round before.
    const std::string file = (dir.path() / "random.msn").string();
    for (int sequence = 0; sequence < kSequences; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        CMission model;
        // The seed depends on the sequence number alone, so a failing sequence can be run again by
        // itself. Unsigned arithmetic wraps, which is harmless here: sequence 0 gives 12345,
        // sequence 1 gives 2654448106.
        Editor editor(model, static_cast<uint32_t>(sequence) * 2654435761u + 12345u);
        for (int i = 0; i < kEditsPerSequence; ++i) editor.Edit();
        // Odd sequences use the plain variant, even ones the other. Save and Load must be given
        // the same value.
        const int plain = sequence % 2;
        ASSERT_EQ(model.Save(file, plain), kMissionOk);
        // A fresh mission for each round, so nothing from an earlier load can hide a value missing
        // from the file.
        CMission back;
        ASSERT_EQ(back.Load(file, plain), kMissionOk);
        ExpectReadBack(model, back);
        if (::testing::Test::HasFailure()) break;  // one failing sequence tells enough
    }
}

// A random set of the older four-file form within what its lines hold: one to five groups
// in one to three variations, each plan with up to four waypoints of its own.
struct OldSetWriter {
    // One generator runs through all sets, so a set depends on every draw before it. To get set
    // 500 again, the 500 before it have to be made first.
    std::mt19937 rng;
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
    // One value in four is close to zero and may be negative. The rest lie within 0x10000 of
    // 0x100000, the coordinate a new mission's waypoints start at.
    int32_t Coordinate() { return Pick(0, 3) == 0 ? Pick(-5, 5) : Pick(0x0F0000, 0x110000); }
    // Numbers are parted by one blank and end in CR LF, so {3, 1} becomes "3 1". The braces
    // matter: C++ evaluates a braced list from left to right, so the random draws inside it keep a
    // fixed order. Plain function arguments would not promise that.
    std::string Words(std::initializer_list<int32_t> words) {
        std::string line;
        for (int32_t w : words) line += (line.empty() ? "" : " ") + std::to_string(w);
        return line + "\r\n";
    }
    std::string Text(int maxLength) {
        static const std::string kChars = "abcXYZ019 .,;:'!?-_()";
        std::string text;
        // At least one character is drawn, so the text is never empty, unlike the one in Editor.
        for (int n = Pick(1, maxLength); n > 0; --n) {
            text += kChars[static_cast<size_t>(Pick(0, int(kChars.size()) - 1))];
        }
        return text;
    }

    testsupport::OldMissionSet Make() {
        testsupport::OldMissionSet set;
        const int groups = Pick(1, 5), variations = Pick(1, 3);
        // The second number runs from -1 to the group count, one step past the group indices at
        // either end.
        set.txt = Words({groups, Pick(-1, groups), Pick(0, 3)});
        for (int g = 0; g < groups; ++g) {
            set.txt += Words({Pick(0, 99), Pick(0, kMaxGroupPlanes), Pick(0, 4), Pick(0, 100)});
            set.txt += Words({Pick(0, 3), Pick(-1, groups - 1), Pick(0, 4), Pick(0, 5)});
            // Only the first group's line carries the real number of variations. The others get a
            // random 0 to 9 while the same number of plans still follows: with two variations,
            // group 1 may say 7 and yet have two. An import that believed the later lines would
            // lose its place.
            set.txt += Words({g == 0 ? variations : Pick(0, 9)});
            for (int v = 0; v < variations; ++v) {
                set.txt += Words({Pick(0, 255)});
                const int n = Pick(0, 4);
                const int32_t type = Pick(-4, kPlaneTypeTotal - 1);
                // The plan line comes with or without a fourth number, and the import has to take
                // both. The third number says how many waypoint entries follow.
                set.txt += Pick(0, 1) ? Words({Pick(0, 120), type, n, Pick(0, 100)}) : Words({Pick(0, 120), type, n});
                // This position line is written for every plan, also when n is 0 and no waypoints
                // follow.
                set.txt += Words({Coordinate(), Coordinate(), Pick(0, 20000), Pick(0, 600)});
                for (int k = 1; k <= n; ++k) {
                    set.txt += Words({Coordinate(), Coordinate(), Pick(0, 20000), Pick(0, 600), Pick(0, 12),
                                      Pick(0, 9)});
                    // Each waypoint takes two lines, the second being text, which the import must
                    // step over to reach the next numbers.
                    set.txt += "waypoint detail\r\n";
                }
                for (int t = 0; t < 2; ++t) {
                    // Two target lines close every plan. The last number is either 0 or
                    // kAreaTargetRadius, so both kinds of target turn up.
                    set.txt += Words({Coordinate(), Coordinate(), Pick(0, 500), Pick(-1, 40), Pick(-1, 5000),
                                      Pick(0, 1) ? 0 : kAreaTargetRadius});
                }
            }
        }
        set.scr = "scoring\r\n";
        // Twelve number lines follow the heading line.
        for (int i = 0; i < 12; ++i) set.scr += Words({0, Pick(0, 15)});
        // The first line ends in a blank and the second in a tab, so the import meets white space
        // before the line end.
        set.hdr = Text(30) + " \r\n" + Text(40) + "\t\r\n";
        // With no lines drawn the description is empty, and the test then writes an empty file.
        for (int i = Pick(0, 3); i > 0; --i) set.des += Text(50) + "\r\n";
        return set;
    }
};

// What an import of the older form produces saves as a mission file and reads back.
TEST(MissionProperty, ImportedOldSetsSaveAndReadBack) {
    testsupport::TempDir dir(testsupport::MemoryTempBase());
    const std::string file = (dir.path() / "imported.msn").string();
    // A fixed seed makes every run go through the same sets.
    OldSetWriter writer{std::mt19937(424242)};
    for (int sequence = 0; sequence < kSequences / 2; ++sequence) {
        SCOPED_TRACE("set " + std::to_string(sequence));
        const testsupport::OldMissionSet set = writer.Make();
        // All four files share the base name and directory, and Load is given the path of the .txt
        // alone, so they must be in place before it is called. Writing all four each round keeps
        // an earlier set from mixing in.
        dir.Write("raid.txt", set.txt);
        dir.Write("raid.scr", set.scr);
        dir.Write("raid.hdr", set.hdr);
        dir.Write("raid.des", set.des);
        CMission imported;
        // On failure the .txt contents are printed, since the set exists nowhere else once the
        // directory is gone.
        ASSERT_EQ(imported.Load((dir.path() / "raid.txt").string(), 0), kMissionOk) << set.txt;
        const int plain = sequence % 2;
        ASSERT_EQ(imported.Save(file, plain), kMissionOk);
        CMission back;
        ASSERT_EQ(back.Load(file, plain), kMissionOk);
        // The comparison is with the imported mission, not with the old files: it proves that what
        // the import produced survives a save, not that the import read each number rightly.
        ExpectReadBack(imported, back);
        if (::testing::Test::HasFailure()) break;  // one failing set tells enough
    }
}

}  // namespace
