// Keyboard macros: the macro file (round trip of random tables, counts bounded by the file
// size) and scripted key streams through the keyboard path: recording with and without
// delays, trimming the closing keys, replacing and deleting, playback after every key is
// up with the recorded timing, stopping by the trigger and releasing held keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "controls/keyboard.h"
#include "controls/macros.h"
#include "core/error_state.h"
#include "core/game_clock.h"
#include "screen/tests/flight_screen_fixture.h"
#include "screen/vew_draw.h"
#include "sim/model/aircraft_table.h"
#include "sim/model/flight_model.h"

namespace {

std::vector<std::string> g_macroLines;

TEST(MacroFile, RandomTablesRoundTrip) {
    std::mt19937 rng(4107);
    for (int round = 0; round < 200; ++round) {
        std::vector<Macro> table(rng() % 6);
        for (Macro& m : table) {
            m.modifiers = static_cast<uint16_t>((rng() % 8) << 8);
            m.trigger = static_cast<uint16_t>(1 + rng() % 127);
            m.events.resize(rng() % 12);
            for (MacroEvent& e : m.events) {
                e.delay = rng();
                e.key = static_cast<uint16_t>(rng() % 256);
                e.value = static_cast<uint16_t>(rng());
            }
        }
        // A random edit of a decoded table, saved and read back again.
        std::vector<Macro> back;
        ASSERT_TRUE(DecodeMacroFile(EncodeMacroFile(table), &back));
        ASSERT_EQ(back, table);
        if (!back.empty()) back[rng() % back.size()].events.push_back({static_cast<uint32_t>(rng()), 3, 4});
        std::vector<Macro> again;
        ASSERT_TRUE(DecodeMacroFile(EncodeMacroFile(back), &again));
        EXPECT_EQ(again, back);
    }
}

TEST(MacroFile, CountsAreBoundedByTheFileSize) {
    const std::vector<uint8_t> good = EncodeMacroFile({Macro{0x200, 34, {{0, 57, 0}, {30, 0xB9, 0}}}});
    struct Case {
        const char* what;
        size_t at;
        uint16_t value;
    };
    const Case cases[] = {
        {"a macro count the file cannot hold", 0, 2},
        {"a huge macro count", 0, 0x7FFF},
        {"a negative macro count", 0, 0xFFFF},
        {"an event count the file cannot hold", 6, 3},
        {"a negative event count", 6, 0x8000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.at] = static_cast<uint8_t>(c.value);
        bad[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
        std::vector<Macro> out{Macro{}};
        EXPECT_FALSE(DecodeMacroFile(bad, &out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
    std::vector<Macro> out;
    EXPECT_FALSE(DecodeMacroFile({}, &out));
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(DecodeMacroFile(cut, &out));
}

struct MacroKeys : ::testing::Test {
    std::string path = (std::filesystem::temp_directory_path() / ("skyren_macro_" + std::to_string(::getpid()) + ".mac")).string();
    void SetUp() override {
        KbdResetAll();
        MacroResetAll();
        KbdFlightKeysOn();
        g_gameTick = 1000;
        g_macroLines.clear();
        SetAddMessageLineHandler([](const char* text, int) { g_macroLines.emplace_back(text); });
        SetMacroFileAccess({[this](const char* mode) { return std::fopen(path.c_str(), mode); },
                            [this] { std::remove(path.c_str()); }});
        ClearErrorState();
    }
    void TearDown() override {
        MacroResetAll();
        KbdResetAll();
        SetAddMessageLineHandler(nullptr);
        SetMacroFileAccess({});
        std::remove(path.c_str());
    }
    // Presses (positive) and releases (negative) queued, then the flight's key poll; the
    // key numbers the flight saw.
    std::vector<int> Keys(std::initializer_list<int> keys) {
        for (int k : keys) g_Keyboard.AddKey(static_cast<uint32_t>(k > 0 ? k : -k), k > 0 ? 2 : 1);
        return Poll();
    }
    std::vector<int> Poll() {
        std::vector<int> seen;
        for (int guard = 0; guard < 100 && KbdCountPending() > 0; ++guard) {
            uint16_t key = 0;
            KbdProcessKey(&key);
            if (key != 0) seen.push_back(key);
        }
        return seen;
    }
    void Record(bool fast, int trigger, const std::function<void()>& body) {
        const int end = fast ? 67 : 68;
        Keys({29, 56, end, -end, -56, -29});
        Keys({trigger, -trigger});
        Poll();
        EXPECT_EQ(MacroState(), 12);
        body();
        Keys({29, 56, end});
        Keys({-end, -56, -29});
    }
};

TEST_F(MacroKeys, RecordTrimAndPlayWithTheRecordedTiming) {
    const std::vector<int> seen = Keys({29, 56, 68});
    EXPECT_TRUE(MacroRecording());
    EXPECT_EQ(seen, (std::vector<int>{29, 56}));  // F10 is taken
    Keys({-68, -56, -29});
    EXPECT_EQ(MacroState(), 11);
    // Shift alone is never the trigger; G with Ctrl is.
    Keys({42, -42, 29, 34, -34, -29});
    EXPECT_EQ(MacroState(), 12);
    g_gameTick = 1100;
    Keys({57});
    g_gameTick = 1130;
    Keys({-57});
    g_gameTick = 1150;
    Keys({33, -33});
    Keys({29, 56, 68});
    EXPECT_EQ(MacroState(), 13);
    Keys({-68, -56, -29});
    EXPECT_FALSE(MacroRecording());
    EXPECT_EQ(g_macroLines, (std::vector<std::string>{"Macro recorder initialized...", FlightString(10257),
                                                       FlightString(10258), FlightString(10259)}));
    ASSERT_EQ(g_Macros.size(), 1u);
    EXPECT_EQ(g_Macros[0].modifiers, 0x0200);
    EXPECT_EQ(g_Macros[0].trigger, 34);
    EXPECT_EQ(g_Macros[0].events, (std::vector<MacroEvent>{{0, 57, 0}, {30, 0xB9, 0}, {20, 33, 0}, {0, 0xA1, 0}}));
    // Saved: the file reads back the same table.
    const std::vector<Macro> recorded = g_Macros;
    LoadMacros();
    EXPECT_EQ(g_Macros, recorded);

    // Ctrl+G plays it: nothing before every key is up, then the first event at once.
    Keys({29, 34});
    EXPECT_TRUE(MacroPlaying());
    EXPECT_EQ(Poll(), (std::vector<int>{}));  // Ctrl and G still down
    Keys({-34, -29});
    EXPECT_NE(g_KeyState[57] & kKeyHeldMacro, 0);
    g_gameTick += 29;
    Poll();
    EXPECT_NE(g_KeyState[57], 0);  // the release is due after 30 ticks
    g_gameTick += 1;
    Poll();
    EXPECT_EQ(g_KeyState[57], 0);
    g_gameTick += 20;
    const std::vector<int> end = Poll();
    EXPECT_EQ(end, (std::vector<int>{33}));
    EXPECT_FALSE(MacroPlaying());
}

// Ctrl+Shift+F10 and Ctrl+Shift+F9 record as Ctrl+Alt+F10 and F9 do (an X desktop keeps
// Ctrl+Alt with a function key for itself); the closing keys, Shift among them, are trimmed.
TEST_F(MacroKeys, CtrlShiftWithF10OrF9RecordsToo) {
    for (const int end : {68, 67}) {
        MacroResetAll();
        g_Macros.clear();
        EXPECT_EQ(Keys({29, 42, end}), (std::vector<int>{29, 42})) << end << " is taken";
        EXPECT_TRUE(MacroRecording());
        Keys({-end, -42, -29});
        Keys({29, 34, -34, -29});
        EXPECT_EQ(MacroState(), 12);
        g_gameTick += 10;
        Keys({33, -33});
        Keys({29, 42, end});
        Keys({-end, -42, -29});
        EXPECT_FALSE(MacroRecording());
        ASSERT_EQ(g_Macros.size(), 1u) << end;
        EXPECT_EQ(g_Macros[0].trigger, 34);
        ASSERT_EQ(g_Macros[0].events.size(), 2u) << "F, its release; the closing keys trimmed";
        EXPECT_EQ(g_Macros[0].events[0].key, 33);
        EXPECT_EQ(g_Macros[0].events[1].key, 0xA1);
    }
    // Shift with Alt or with Ctrl and Alt records nothing.
    MacroResetAll();
    Keys({42, 56, 68, -68, -56, -42});
    EXPECT_FALSE(MacroRecording());
}

TEST_F(MacroKeys, AFastRecordingHasNoDelaysAndAKeyLeftDownIsReleasedAtTheEnd) {
    Record(true, 34, [&] {
        g_gameTick += 50;
        Keys({57});  // held at the end of the macro
        g_gameTick += 50;
        Keys({33, -33});
    });
    ASSERT_EQ(g_Macros.size(), 1u);
    EXPECT_EQ(g_Macros[0].events, (std::vector<MacroEvent>{{0, 57, 0}, {0, 33, 0}, {0, 0xA1, 0}}));
    Keys({-57});
    // Every event is due at once: the macro plays through and its end lets go of Space.
    EXPECT_EQ(Keys({34, -34}), (std::vector<int>{57, 33}));
    EXPECT_FALSE(MacroPlaying());
    EXPECT_EQ(g_KeyState[57], 0);
}

TEST_F(MacroKeys, TheTriggerStopsAPlayingMacroAndReleasesItsKeys) {
    Record(false, 34, [&] {
        Keys({57});
        g_gameTick += 100;
        Keys({33, -33});
    });
    Keys({-57});
    Keys({34, -34});
    EXPECT_TRUE(MacroPlaying());
    EXPECT_NE(g_KeyState[57] & kKeyHeldMacro, 0);
    Keys({34});
    EXPECT_FALSE(MacroPlaying());
    EXPECT_EQ(g_KeyState[57], 0);
    EXPECT_EQ(g_KeyState[33], 0);  // the rest of the macro never played
    Keys({-34});
}

TEST_F(MacroKeys, AnEmptyRecordingDeletesTheTriggersMacroAndTheLastOneTheFile) {
    Record(false, 34, [&] { Keys({57, -57}); });
    Record(false, 35, [&] { Keys({33, -33}); });
    ASSERT_EQ(g_Macros.size(), 2u);
    // The same trigger again replaces the macro in its place.
    Record(false, 34, [&] { Keys({48, -48}); });
    ASSERT_EQ(g_Macros.size(), 2u);
    EXPECT_EQ(g_Macros[0].events.front().key, 48);
    g_macroLines.clear();
    Record(false, 34, [] {});
    EXPECT_EQ(g_Macros.size(), 1u);
    EXPECT_EQ(g_macroLines.back(), FlightString(10260));
    EXPECT_TRUE(std::filesystem::exists(path));
    Record(false, 35, [] {});
    EXPECT_TRUE(g_Macros.empty());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Nothing bound to the trigger: nothing stored, nothing said.
    g_macroLines.clear();
    Record(false, 36, [] {});
    EXPECT_EQ(g_macroLines.size(), 3u);  // initialized, press the trigger, recorder running
}

TEST_F(MacroKeys, TheRecordingKeysCannotBeATrigger) {
    Keys({29, 56, 68, -68, -56, -29});
    EXPECT_EQ(MacroState(), 11);
    // In state 11 Ctrl+Alt+F9 is refused as a trigger; the recorder keeps waiting.
    Keys({29, 56, 67, -67, -56, -29});
    EXPECT_EQ(MacroState(), 11);
    EXPECT_EQ(g_macroLines.back(), FlightString(10261));
    MacroStop();
}

TEST_F(MacroKeys, AMissingOrBadFileLoadsNoMacros) {
    g_Macros.push_back(Macro{0, 34, {{0, 57, 0}}});
    LoadMacros();  // no file
    EXPECT_TRUE(g_Macros.empty());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const uint8_t bad[] = {5, 0, 0, 0, 34, 0};  // five macros promised, none there
    std::fwrite(bad, 1, sizeof bad, f);
    std::fclose(f);
    LoadMacros();
    EXPECT_TRUE(g_Macros.empty());
}

}  // namespace

// ---- the recorder's letter on the flight screen ----

namespace {

// The key tests' keyboard path and macro file, as a part of another fixture.
struct MacroKeysRig : MacroKeys {
    void TestBody() override {}
};

struct MacroLetter : FlightScreenTest {
    MacroKeysRig keys;
    void SetUp() override {
        FlightScreenTest::SetUp();
        keys.SetUp();
        g_ScreenLayout[kLayDashTop] = 300;
    }
    void TearDown() override {
        keys.TearDown();
        FlightScreenTest::TearDown();
    }
    // The letter's cell: left end, one cockpit-font cell above the dash (the test font has
    // ink at its top-left pixel for every character but the blank).
    int Ink() { return view.GetSurface(0)->Pixel(0, 300 - 12); }
};

TEST_F(MacroLetter, RWhileRecordingMWhilePlayingBlankWhenStopped) {
    EXPECT_EQ(Ink(), 0);
    keys.Keys({29, 56, 68});
    EXPECT_EQ(MacroIndicator(), 'R');
    EXPECT_EQ(Ink(), 1);
    keys.Keys({-68, -56, -29, 34, -34});
    keys.Poll();
    keys.Keys({57, -57});
    keys.Keys({29, 56, 68});
    keys.Keys({-68, -56, -29});
    EXPECT_FALSE(MacroRecording());
    EXPECT_EQ(MacroIndicator(), ' ');
    EXPECT_EQ(Ink(), 0);
    ASSERT_EQ(g_Macros.size(), 1u);
    keys.Keys({34});  // the trigger
    EXPECT_TRUE(MacroPlaying());
    EXPECT_EQ(MacroIndicator(), 'M');
    EXPECT_EQ(Ink(), 1);
    MacroStop();  // the end of the flight
    EXPECT_EQ(MacroIndicator(), ' ');
    EXPECT_EQ(Ink(), 0);
}

}  // namespace
