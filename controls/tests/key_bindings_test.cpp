/*
 * Checks key bindings from their text source to the command a key press yields. Source text is
 * compiled into entry tables, written out as binding files into an in-memory folder, loaded from
 * there and queried by key, modifiers and role. The loaded tables, the chosen controllers and the
 * startup error state are globals, so the fixture resets them around every test. Malformed files
 * are built byte by byte, while the shipped layout and the help text are read from the data folder
 * and checked against each other.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/binding_source.h"
#include "controls/key_bindings.h"
#include "core/error_state.h"

namespace {

// The support folder of a test: file name -> bytes; open hands out a memory stream.
struct BindingFiles {
    std::map<std::string, std::vector<uint8_t>> files;
    BindingFileOpener Opener() { return MemoryBindingFiles(&files); }
    // Gives every set the same entries, so a test can then replace one file and know that a
    // different answer comes from it.
    void AllSets(const std::vector<KeyBindingEntry>& e) {
        for (const char* n : kBindingFiles) files[n] = WriteKeyBindingFile(e);
    }
};

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitKeyBindings();
        // The controller choice decides which set a lookup uses; 0, 0 selects the default set,
        // which most tests here rely on.
        SetKeyBindingControllers(0, 0);
        ClearErrorState();
    }
    void TearDown() override {
        FreeKeyBindings();
        SetKeyBindingControllers(0, 0);
        ClearErrorState();
    }
    BindingFiles disk;
};

// Builds a file image: a version byte, a four-byte count and 16-bit words, low byte first. The
// count is written as given and not compared with the words, which lets a test claim 3 entries and
// supply 2.
std::vector<uint8_t> Raw(uint8_t version, uint32_t count, const std::vector<uint16_t>& words) {
    std::vector<uint8_t> b{version};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (uint16_t w : words) {
        b.push_back(static_cast<uint8_t>(w));
        b.push_back(static_cast<uint8_t>(w >> 8));
    }
    return b;
}

TEST_F(KeyBindingsTest, LookupByRoleModifierAndTextLine) {
    // A command word holds the pilot's command in its low byte and the other role's in its high
    // byte: 0x0512 gives 0x12 to the pilot and 0x05 to the other. A zero high byte falls back to
    // the low one, so 0x0012 gives 0x12 to both.
    disk.AllSets({{0x0130, 0x0512}, {30, 0x0012}, {0x0100 | 30, 0x0021}, {31, 0x0063}, {32, 0x00E3}, {33, 0x0062}});
    LoadKeyBindings(1033, disk.Opener());
    ASSERT_EQ(g_StartupStatus, kStatusOk);
    struct Case {
        uint16_t key, mods;
        bool pilot, line;
        uint16_t want;
    };
    // Modifiers must match exactly: key 30 is bound plain and with 0x100, so 0x200 finds nothing
    // instead of falling back to the plain entry. Command 0x63, with or without bit 0x80 (0xE3),
    // is given only when the text line flag is set; its neighbour 0x62 is not held back. Key 0 and
    // an unbound key both give 0.
    const Case cases[] = {
        {0x30, 0x100, true, false, 0x12},  {0x30, 0x100, false, false, 0x05}, {30, 0, false, false, 0x12},
        {30, 0x100, true, false, 0x21},    {30, 0x200, true, false, 0},       {31, 0, true, false, 0},
        {31, 0, true, true, 0x63},         {32, 0, true, false, 0},           {32, 0, true, true, 0xE3},
        {33, 0, true, false, 0x62},        {0, 0, true, false, 0},            {99, 0, true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupKeyBinding(c.key, c.mods, c.pilot, c.line), c.want) << c.key << " " << c.mods;
}

TEST_F(KeyBindingsTest, LoadFailuresByFile) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int message;
    };
    // In the overflow case 0x40000001 times 4 is 0x100000004, which cut to 32 bits is 4: a size
    // that looks harmless although the count is over a billion.
    const Case cases[] = {
        {"version", Raw('h', 1, {0, 0}), kMsgBindingVersion},
        {"count 0", Raw('g', 0, {}), kMsgBindingAlloc},
        {"short", Raw('g', 3, {30, 1, 31, 2}), kMsgBindingLoad},
        // A count whose four-fold wraps to a small size never sizes a table.
        {"count overflow", Raw('g', 0x40000001u, {30, 1}), kMsgBindingLoad},
        {"huge count", Raw('g', 0xFFFFFFFFu, {30, 1, 0, 0}), kMsgBindingLoad},
    };
    for (const Case& c : cases) {
        // Rewrites the whole folder, so thrustfc.bnd is the one bad file in each round.
        disk.AllSets({{30, 1}});
        disk.files["thrustfc.bnd"] = c.bytes;
        ClearErrorState();
        LoadKeyBindings(1033, disk.Opener());
        EXPECT_EQ(g_StartupStatus, kStatusFatal) << c.name;
        EXPECT_EQ(g_StartupMessageId, c.message) << c.name;
        // The sets before the bad file stay loaded.
        EXPECT_NE(KeyBindingTable(1), nullptr) << c.name;
        EXPECT_EQ(KeyBindingTable(2), nullptr) << c.name;
    }
    disk.files.erase("chpro.bnd");
    // The earlier bad file is repaired first, leaving the missing chpro.bnd as the only fault that
    // can set the message.
    disk.files["thrustfc.bnd"] = WriteKeyBindingFile({{30, 1}});
    ClearErrorState();
    LoadKeyBindings(1033, disk.Opener());
    EXPECT_EQ(g_StartupMessageId, kMsgBindingOpen);
}

TEST_F(KeyBindingsTest, LanguageFolderFirstAndSetInForce) {
    disk.AllSets({{30, 1}});
    disk.files["deu\\default.bnd"] = WriteKeyBindingFile({{30, 2}});
    // Language 1031 finds its own default.bnd in the deu folder and gets 2. Language 1036 has no
    // folder here and falls back to the common file, which gives 1.
    LoadKeyBindings(1031, disk.Opener());
    EXPECT_EQ(LookupKeyBinding(30, 0), 2);
    LoadKeyBindings(1036, disk.Opener());
    EXPECT_EQ(LookupKeyBinding(30, 0), 1);
    disk.files["wcsmkii.bnd"] = WriteKeyBindingFile({{30, 5}});
    disk.files["joystick.bnd"] = WriteKeyBindingFile({{30, 7}});
    LoadKeyBindings(1033, disk.Opener());
    // Throttle "CH_PRO" (binding 5) with a generic stick (type 1): set 5.
    SetKeyBindingControllers(1, 5);
    EXPECT_EQ(LookupKeyBinding(30, 0), 5);
    SetKeyBindingControllers(1, 0);
    EXPECT_EQ(LookupKeyBinding(30, 0), 7);
}

TEST_F(KeyBindingsTest, EntriesAfterTheTerminatorAreNeverUsedAndEqualKeysKeepFileOrder) {
    std::vector<KeyBindingEntry> out;
    int msg = 0;
    // Five pairs are read: 40, 30, 30, the 0, 0 terminator and 20. The result is sorted by key, so
    // 40 moves last, the two 30s keep their order, and 20 is dropped because it follows the
    // terminator.
    ASSERT_TRUE(ParseKeyBindingFile(Raw('g', 5, {40, 3, 30, 1, 30, 2, 0, 0, 20, 9}), &out, &msg));
    EXPECT_EQ(out, (std::vector<KeyBindingEntry>{{30, 1}, {30, 2}, {40, 3}}));
}

TEST_F(KeyBindingsTest, PropertyRandomTablesSaveAndReadBack) {
    std::mt19937 rng(4107);
    for (int round = 0; round < 200; ++round) {
        // Keys run from 1 to 0xFFFF because a key of 0 would end the table early. The count may be
        // 0, so an empty table must survive the round trip too.
        std::vector<KeyBindingEntry> e;
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i)
            e.push_back({static_cast<uint16_t>(1 + rng() % 0xFFFF), static_cast<uint16_t>(rng())});
        std::vector<KeyBindingEntry> back;
        int msg = 0;
        ASSERT_TRUE(ParseKeyBindingFile(WriteKeyBindingFile(e), &back, &msg));
        // Random keys can repeat, and the parser keeps equal keys in file order; an unstable sort
        // could swap them and fail the comparison.
        std::stable_sort(e.begin(), e.end(), [](auto& a, auto& b) { return a.key < b.key; });
        EXPECT_EQ(back, e);
    }
}

// A file that cannot be opened gives an empty string, not an error, so callers must check for
// content.
std::string ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(SKYREN_CONTROLS_DATA) + "/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The authored layout: the keys a pilot expects, and every flight command reachable.
TEST_F(KeyBindingsTest, AuthoredDefaultsCompileAndReachEveryCommand) {
    const BindingSourceResult r = CompileBindingSource(ReadDataFile("keynames.txt"), ReadDataFile("bindings.txt"));
    ASSERT_EQ(r.error, "");
    for (int set = 0; set < kBindingSets; ++set) disk.files[kBindingFiles[static_cast<size_t>(set)]] = WriteKeyBindingFile(r.sets[static_cast<size_t>(set)]);
    LoadKeyBindings(1033, disk.Opener());
    ASSERT_EQ(g_StartupStatus, kStatusOk);
    struct Case {
        uint16_t key, mods, cmd;
    };
    // Bit 0x80 marks a command that acts while its key is held. Key 80 shows the modifier at work:
    // plain it is held command 40, with 0x100 it is held command 6.
    const Case cases[] = {{72, 0, 0x80 | 26}, {80, 0, 0x80 | 40}, {75, 0, 0x80 | 14}, {77, 0, 0x80 | 15},
                          {13, 0, 42},        {78, 0, 42},        {12, 0, 43},        {34, 0, 29},
                          {33, 0, 19},        {48, 0, 12},        {57, 0, 0x80 | 18}, {80, 0x100, 0x80 | 6}};
    for (const Case& c : cases) EXPECT_EQ(LookupKeyBinding(c.key, c.mods), c.cmd) << c.key;
    // F3 and Shift+F3 are the flight screen's own keys (the player labels): bound to nothing,
    // in no set, so that no view command waits behind them.
    for (int set = 0; set < kBindingSets; ++set)
        for (const KeyBindingEntry& e : r.sets[static_cast<size_t>(set)])
            EXPECT_NE(e.key & 0xFF, 61) << "set " << set << " binds F3 to " << e.command;
    // Commands of the flight that the flight screen's own keys do not give.
    std::set<int> reached = {11, 56, 58, 71};
    // The mask drops the held bit and the gunner's byte: 0x878C counts as command 12 and its
    // gunner command 7 is not counted.
    for (const KeyBindingEntry& e : r.sets[0]) reached.insert(e.command & 0x7F);
    const int used[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29, 30, 31,
                        32, 33, 35, 36, 37, 38, 39, 41, 42, 43, 44, 45, 47, 50, 51, 52, 53, 54, 55, 56, 58, 59,
                        60, 61, 62, 63, 64, 65, 66, 67, 71, 94, 95, 96, 97, 98};
    for (int c : used) EXPECT_TRUE(reached.count(c)) << "command " << c;
    for (int c = 74; c <= 93; ++c) EXPECT_TRUE(reached.count(c)) << "command " << c;
}

// The help cards say what F3 does on the flight screen (the labels); the look ahead they give
// is the key bindings' Shift+Keypad 5.
TEST_F(KeyBindingsTest, TheHelpCardsGiveF3TheLabels) {
    std::istringstream card(ReadDataFile("../help/help.txt"));
    int f3 = 0, ahead = 0;
    for (std::string line; std::getline(card, line);) {
        const size_t bar = line.find('|');
        if (line.empty() || line[0] == '#' || bar == std::string::npos) continue;
        const std::string keys = line.substr(0, bar), what = line.substr(bar + 1);
        std::istringstream words(keys);
        // Whole words are compared, so "Shift+F3" does not count as "F3".
        for (std::string w; words >> w;)
            if (w == "F3") {
                ++f3;
                EXPECT_NE(what.find("Labels"), std::string::npos) << line;
            }
        if (what.find("Look ahead") != std::string::npos) {
            ++ahead;
            EXPECT_EQ(keys.substr(0, keys.find(' ')), "Shift+Keypad5") << line;
        }
    }
    // Without these counts, a card that is missing or has lost the two lines would pass with
    // nothing checked.
    EXPECT_GT(f3, 0);
    EXPECT_GT(ahead, 0);
    const BindingSourceResult r = CompileBindingSource(ReadDataFile("keynames.txt"), ReadDataFile("bindings.txt"));
    ASSERT_EQ(r.error, "");
    // Only the default set gets a file. That is enough for the lookup below, because sets loaded
    // before a failing file stay in place.
    disk.files[kBindingFiles[0]] = WriteKeyBindingFile(r.sets[0]);
    LoadKeyBindings(1033, disk.Opener());
    EXPECT_EQ(LookupKeyBinding(76, 0x100), 0x80 | 1);  // Shift+Keypad 5: look ahead, held
}

TEST_F(KeyBindingsTest, SourceErrorsNameTheLine) {
    const std::string names = "30 A\n72 Up\n159 HatForward\n";
    struct Case {
        const char* src;
        const char* error;
    };
    // Commands stop at 127 because the eighth bit is the held mark, so 200 would collide with it.
    const Case cases[] = {
        {"A 25\nB 3\n", "line 2: unknown key \"B\""},
        {"A 25\nA 26\n", "line 2: key \"A\" is bound twice"},
        {"Meta+A 25\n", "line 1: unknown modifier \"Meta\""},
        {"HatShift+Up 2\n", "line 1: HatShift goes with the view switch keys only"},
        {"[nosuch.bnd]\n", "line 1: unknown binding file \"nosuch.bnd\""},
        {"A 200\n", "line 1: a command is 1..127"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompileBindingSource(names, c.src).error, c.error) << c.src;
    const BindingSourceResult ok = CompileBindingSource(names, "Shift+A 12 held gunner 7\n[joystick.bnd]\nHatShift+HatForward 2\n");
    ASSERT_EQ(ok.error, "");
    // Both roles carry the held bit: 0x80 | 12 is 0x8C in the low byte for the pilot, and 0x80 | 7
    // is 0x87 in the high byte for the gunner.
    EXPECT_EQ(ok.sets[0], (std::vector<KeyBindingEntry>{{0x100 | 30, 0x878C}}));
    EXPECT_EQ(ok.sets[1].size(), 2u);
}

}  // namespace
