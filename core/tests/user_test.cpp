/*
 * Checks the general user settings against the profile text: defaults for missing keys, setters
 * that write at once, values that are refused, and writes that fail. Except for the identity test,
 * each test builds a sandbox, calls InitDirectories and then LoadSettings; the sandbox comes first
 * so that folders and profile lie inside it. Assigning a new CUser and loading again stands for
 * the next program start and shows what really reached the file. Identity data lives in the object
 * alone, and the last test covers the text that loading adds to the log.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "platform/base/profile.h"
#include "testsupport/core_sandbox.h"

namespace {

using testsupport::CoreSandbox;
using testsupport::Profile;
using testsupport::SetScreen;

TEST(UserTest, EmptyProfileGivesTheDefaults) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetTooltipsAlways(), 1);
    EXPECT_EQ(g_User.GetTooltipsEnabled(), 1);
    EXPECT_EQ(g_User.GetTooltipDelay(), 1);
    EXPECT_EQ(g_User.GetCountryColor(1), 7);
    EXPECT_EQ(g_User.GetCountryColor(2), 9);
    EXPECT_EQ(g_User.GetCountryColor(3), 10);
    // The default is one blank, not an empty text, so the two must stay distinguishable when
    // stored.
    EXPECT_EQ(g_User.GetHostVersion(), " ");
    EXPECT_EQ(g_User.GetHandle(), "unknown");
    EXPECT_EQ(g_User.GetUserName(), "unknown");
    EXPECT_EQ(g_User.GetEmailHandle(), "unknown");
    EXPECT_EQ(g_User.GetPlayerNumber(), 0);
    EXPECT_EQ(g_User.GetPlayerID(), "");
    EXPECT_EQ(g_User.GetVersionText(), "3.10");
    // The folder copies taken at start-up.
    EXPECT_EQ(g_User.GetSoundPath(), g_System.GetDir(kDirSounds));
    EXPECT_EQ(g_User.GetTempPath(), g_System.GetDir(kDirTemp));
}

TEST(UserTest, SettersWriteAtOnceAndRoundTrip) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    EXPECT_TRUE(g_User.SetTooltipsAlways(0));
    EXPECT_TRUE(g_User.SetTooltipsEnabled(0));
    // A negative delay is neither refused nor raised to 0, and it must survive the reload below.
    EXPECT_TRUE(g_User.SetTooltipDelay(-4));
    EXPECT_TRUE(g_User.SetCountryColor(1, 3));
    EXPECT_TRUE(g_User.SetHostVersion("2.07 beta"));
    EXPECT_EQ(Profile("Tooltips", "Delay"), "-4");
    EXPECT_EQ(Profile("Countries", "AlandColor"), "3");
    EXPECT_EQ(Profile("Skyrend", "HostVersion"), "2.07 beta");

    // Drops the held values, so the checks below can pass only if the profile supplied them.
    g_User = CUser();
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetTooltipsAlways(), 0);
    EXPECT_EQ(g_User.GetTooltipsEnabled(), 0);
    EXPECT_EQ(g_User.GetTooltipDelay(), -4);
    EXPECT_EQ(g_User.GetCountryColor(1), 3);
    EXPECT_EQ(g_User.GetHostVersion(), "2.07 beta");
}

TEST(UserTest, HostVersionComesBackExactly) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    // Windows profile reading strips outer blanks and one pair of enclosing quotes, so these texts
    // come back whole only if they are stored in a form that survives it. The empty text must also
    // stay empty and not turn into the default blank.
    for (const std::string version : {" 2.07 ", "\"2.07\"", "'x'", "\t1\t", " ", "\"", "", "2.07 beta"}) {
        g_User.LoadSettings();
        ASSERT_TRUE(g_User.SetHostVersion(version));
        g_User = CUser();
        g_User.LoadSettings();
        EXPECT_EQ(g_User.GetHostVersion(), version) << "[" << version << "]";
    }
}

TEST(UserTest, CountryColorLimits) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    const struct {
        // Countries 1 to 3 and colours 1 to 14 are accepted; the rows try the values on and just
        // beyond those limits.
        int country, color;
        bool stored;
    } cases[] = {{2, 15, false}, {2, 0, false}, {0, 5, false}, {4, 5, false}, {2, 14, true}, {3, 1, true}};
    for (const auto& c : cases) {
        // A refused call must leave the whole file as it was, not just the key concerned.
        const std::string before = box.ProfileText();
        EXPECT_EQ(g_User.SetCountryColor(c.country, c.color), c.stored) << c.country << "," << c.color;
        if (!c.stored) {
            EXPECT_EQ(box.ProfileText(), before);
        }
    }
    EXPECT_EQ(g_User.GetCountryColor(2), 14);
    EXPECT_EQ(Profile("Countries", "BlandColor"), "14");
    EXPECT_EQ(g_User.GetCountryColor(3), 1);
    // A country outside 1 to 3 reads as colour 1, which is none of the defaults 7, 9 and 10.
    EXPECT_EQ(g_User.GetCountryColor(4), 1);
    EXPECT_EQ(g_User.GetCountryColor(0), 1);
}

TEST(UserTest, OddProfilesReadAsNumbersAreRead) {
    CoreSandbox box;
    // Section and key names differ in case from those the setters write, line ends are mixed, and
    // blanks surround some values. The line without an equals sign and the unclosed section header
    // must not disturb the settings before them.
    box.Write("windows/SKYREN3D.INI",
              "[tooltips]\r\nALWAYS = 12abc\r\nEnabled=\r\nDelay=garbage\r\n"
              "[Countries]\nAlandColor=20\nBlandColor=-3x\nClandColor=  4  \n"
              "[Skyrend]\nHostVersion=\"\"\n"
              "junk line without equals\n[Flight Window Resolution\ncx=99999\n");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    EXPECT_EQ(g_User.GetTooltipsAlways(), 12);   // leading digits
    EXPECT_EQ(g_User.GetTooltipsEnabled(), 1);   // an empty value is the default
    // A text without digits counts as 0, not as the default of 1 that an empty or missing value
    // gives.
    EXPECT_EQ(g_User.GetTooltipDelay(), 0);      // no digits
    EXPECT_EQ(g_User.GetCountryColor(1), 20);    // no range at load
    // The leading part of -3x is -3, and 256 - 3 = 253.
    EXPECT_EQ(g_User.GetCountryColor(2), 253);   // kept as a byte
    EXPECT_EQ(g_User.GetCountryColor(3), 4);
    EXPECT_EQ(g_User.GetHostVersion(), "");
}

TEST(UserTest, AFailedWriteIsSeen) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_User.LoadSettings();
    // The Windows folder cannot be made: a file stands where its parent should be.
    box.Write("blocked", "a file");
    setenv("SKYREN_WINDOWS_DIR", (box.dir().str() + "/blocked/windows").c_str(), 1);
    EXPECT_FALSE(g_User.SetTooltipDelay(5));
    // The object keeps the new delay although the call reported failure, so held and stored values
    // differ until a later write succeeds.
    EXPECT_EQ(g_User.GetTooltipDelay(), 5);
    EXPECT_FALSE(g_User.SetHostVersion("x"));
    EXPECT_FALSE(g_User.SetCountryColor(1, 2));
}

TEST(UserTest, IdentityAndFilm) {
    // Neither InitDirectories nor LoadSettings is called: these setters and getters work on the
    // object without them.
    CoreSandbox box;
    g_User.SetHandle("Ace");
    g_User.SetPlayerNumber(4711);
    g_User.SetPlayerID("AB12");
    g_User.SetUserName("pilot");
    g_User.SetEmailHandle("ace@host");
    int number = 0;
    // The getter fills the given variable and returns that same pointer.
    EXPECT_EQ(g_User.GetPlayerNumber(&number), &number);
    EXPECT_EQ(number, 4711);
    EXPECT_EQ(g_User.GetHandle(), "Ace");
    EXPECT_EQ(g_User.GetPlayerID(), "AB12");
    EXPECT_EQ(g_User.GetEmailHandle(), "ace@host");
    EXPECT_EQ(box.ProfileText(), "");  // identity is never written
    // At 300 characters the path is longer than the classic Windows limit of 260, and it must come
    // back uncut.
    const std::string longPath(300, 'f');
    g_User.SetFilmToPlay(longPath);
    std::string film;
    g_User.GetFilmToPlay(&film);
    EXPECT_EQ(film, longPath);
}

TEST(UserTest, LoadSettingsWritesTheDescriptionToTheLog) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    // The stored flight window of 1024 x 768 is larger than this screen, and the log below reports
    // 800 x 600 for both.
    SetScreen(800, 600);
    WritePrivateProfileString("Flight Window Resolution", std::string("cx"), std::string("1024"), kProfileFileName);
    WritePrivateProfileString("Flight Window Resolution", std::string("cy"), std::string("768"), kProfileFileName);
    WritePrivateProfileString("ScreenModes", std::string("ArtDetail"), std::string("1"), kProfileFileName);
    g_ErrorReporter.OpenLog(3);
    // Taken after opening the log and before loading, so that only what LoadSettings appends is
    // compared.
    const std::string header = box.Read("game/skyren.log");
    g_User.LoadSettings();
    const std::string log = box.Read("game/skyren.log");
    // This must hold before the next check, because substr throws if the log is shorter than the
    // header.
    ASSERT_EQ(log.compare(0, header.size(), header), 0);
    EXPECT_EQ(log.substr(header.size()),
              "Screen Resolution: 800 x 600\r\n"
              "Flight Window Resolution: 800 x 600\r\n"
              "View Optimized For: Normal\r\n"
              "Views Cached: 1\r\n"
              "View modes enabled: Full screen\r\n");
}

}  // namespace
