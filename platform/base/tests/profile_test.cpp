/*
 * Exercises the private-profile (INI) calls on real files: values go in and come out through the
 * calls, and where layout matters the raw bytes on disk are compared too. The fixture gives each
 * test a temporary folder of its own, and game.ini does not exist there until a test writes it,
 * either through the calls or directly. Hand-written contents stand for files made by editors or
 * damaged ones. The last test goes through CWinAppProfile instead, with the folder taken from an
 * environment variable.
 */
#include "platform/base/profile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <random>

#include "testsupport/temp_dir.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Built from dir, and members are initialised in declaration order, so dir has to stay
    // declared above it.
    std::string file = (dir.path() / "game.ini").string();
};

TEST_F(ProfileTest, RoundTripsKeysAndValues) {
    EXPECT_TRUE(WritePrivateProfileString("Directories", std::string("ProgramDir"), std::string("C:\\GAMES"), file));
    EXPECT_TRUE(WritePrivateProfileString("Directories", std::string("DIB-Path"), std::string("C:\\GAMES\\DIBS"), file));
    EXPECT_TRUE(WritePrivateProfileString("Sound", std::string("Volume"), std::string("-12"), file));
    EXPECT_EQ(GetPrivateProfileString("Directories", "ProgramDir", "x", file), "C:\\GAMES");
    EXPECT_EQ(GetPrivateProfileString("Directories", "DIB-Path", "x", file), "C:\\GAMES\\DIBS");
    // The default, 5, differs from the stored number, so a failed lookup cannot pass for a good
    // read.
    EXPECT_EQ(GetPrivateProfileInt("Sound", "Volume", 5, file), -12);
    // Replacing keeps one line per key, written with CR LF.
    EXPECT_TRUE(WritePrivateProfileString("Directories", std::string("ProgramDir"), std::string("D:\\"), file));
    EXPECT_EQ(GetPrivateProfileString("Directories", "ProgramDir", "x", file), "D:\\");
    // ProgramDir was rewritten last yet still stands before DIB-Path: a replaced value keeps its
    // key's place. A blank line separates a newly added section from the one before it.
    EXPECT_EQ(dir.Read("game.ini"),
              "[Directories]\r\nProgramDir=D:\\\r\nDIB-Path=C:\\GAMES\\DIBS\r\n\r\n[Sound]\r\nVolume=-12\r\n");
}

TEST_F(ProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
    // No file exists at this point, so these two reads cover the missing file; the ones after the
    // write cover a missing key and a missing section.
    EXPECT_EQ(GetPrivateProfileString("Tooltips", "Always", "dflt", file), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("Tooltips", "Always", 1, file), 1);
    dir.Write("game.ini", "[Tooltips]\nDelay=3\nEmpty=\n");
    EXPECT_EQ(GetPrivateProfileInt("Tooltips", "Always", 7, file), 7);
    EXPECT_EQ(GetPrivateProfileInt("Other", "Delay", 7, file), 7);
    EXPECT_EQ(GetPrivateProfileInt("Tooltips", "Empty", 7, file), 7);  // an empty value as Win32
    // The string read tells an empty value from a missing key and gives "" rather than "d", while
    // the integer read above falls back to its default for the same line.
    EXPECT_EQ(GetPrivateProfileString("Tooltips", "Empty", "d", file), "");
}

TEST_F(ProfileTest, NullValueDeletesKeyAndNullKeyDeletesSection) {
    WritePrivateProfileString("A", std::string("one"), std::string("1"), file);
    WritePrivateProfileString("A", std::string("two"), std::string("2"), file);
    WritePrivateProfileString("B", std::string("three"), std::string("3"), file);
    // Deletes by names spelled in another case than the ones written, so deletion has to match
    // names the way reading does.
    EXPECT_TRUE(WritePrivateProfileString("a", std::string("ONE"), std::nullopt, file));
    EXPECT_EQ(GetPrivateProfileString("A", "one", "gone", file), "gone");
    EXPECT_EQ(GetPrivateProfileString("A", "two", "", file), "2");
    // The section still holds two=2 here, so dropping it has to take the remaining key along with
    // the header.
    EXPECT_TRUE(WritePrivateProfileString("a", std::nullopt, std::nullopt, file));
    EXPECT_EQ(GetPrivateProfileString("A", "two", "gone", file), "gone");
    EXPECT_EQ(GetPrivateProfileString("B", "three", "", file), "3");
    EXPECT_EQ(dir.Read("game.ini").find("[A]"), std::string::npos);
    // Deleting what is not there is not an error.
    EXPECT_TRUE(WritePrivateProfileString("Nope", std::string("k"), std::nullopt, file));
}

TEST_F(ProfileTest, NamesCompareWithoutCase) {
    dir.Write("game.ini", "[Flight Window Resolution]\r\ncx=800\r\n[ScreenModes]\r\nViewCache = 6 \r\n");
    struct Case {
        const char* section;
        const char* key;
        int expected;
    };
    // The two cases expecting -1, the default, show that blanks inside a name count: "View Cache"
    // is not "ViewCache", and two blanks after "Flight" are not one.
    const Case cases[] = {
        {"Flight Window Resolution", "cx", 800}, {"FLIGHT WINDOW RESOLUTION", "CX", 800},
        {"flight window resolution", "Cx", 800}, {"screenmodes", "viewcache", 6},
        {"SCREENMODES", "VIEWCACHE", 6},         {"ScreenModes", "View Cache", -1},
        {"Flight  Window Resolution", "cx", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, -1, file), c.expected) << c.section << "/" << c.key;
    }
    // Writing under another case updates the existing key; its stored spelling stays.
    EXPECT_TRUE(WritePrivateProfileString("screenmodes", std::string("VIEWCACHE"), std::string("12"), file));
    EXPECT_EQ(GetPrivateProfileInt("ScreenModes", "ViewCache", -1, file), 12);
    const std::string text = dir.Read("game.ini");
    // The line was "ViewCache = 6 " before; the rewrite keeps the key's spelling but drops the
    // blanks around the equals sign and after the value.
    EXPECT_NE(text.find("ViewCache=12\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("VIEWCACHE"), std::string::npos);
    EXPECT_EQ(text.find("[screenmodes]"), std::string::npos);
}

TEST_F(ProfileTest, NamesAreTrimmedAlikeForReadingAndWriting) {
    // Whatever blanks surround a name when it is written or read, it is the same name.
    struct Case {
        const char* writeSection;
        const char* writeKey;
        const char* readSection;
        const char* readKey;
    };
    const Case cases[] = {
        {"Spit ", "Kills", "Spit ", "Kills"},       {"Spit ", "Kills", "Spit", "Kills"},
        {"Spit", "Kills", "Spit ", "Kills"},        {"\tHurri\t", " Hits ", "hurri", "hits"},
        {"Me109", "Hits", " Me109  ", "\tHits "},   {"Bf 110 ", "Shots ", "bf 110", " shots"},
    };
    // Counts up so that each case writes a different value; a read that found an earlier case's
    // entry would show the wrong number.
    int value = 0;
    for (const Case& c : cases) {
        const std::string written = std::to_string(++value);
        EXPECT_TRUE(WritePrivateProfileString(c.writeSection, std::string(c.writeKey), written, file)) << c.writeSection;
        EXPECT_EQ(GetPrivateProfileString(c.readSection, c.readKey, "none", file), written)
            << "[" << c.writeSection << "]" << c.writeKey << " read as [" << c.readSection << "]" << c.readKey;
    }
    const std::string text = dir.Read("game.ini");
    // The first three cases spell the same section and key differently, so they write 1, 2 and 3
    // to one line and the 3 remains.
    EXPECT_NE(text.find("[Spit]\r\nKills=3\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Spit ]"), std::string::npos) << text;
    // A name of blanks only cannot be written, so nothing is ever read under it.
    dir.Write("game.ini", "[]\r\nKills=1\r\n[Spit]\r\n=2\r\n");
    EXPECT_FALSE(WritePrivateProfileString(" ", std::string("Kills"), std::string("1"), file));
    EXPECT_FALSE(WritePrivateProfileString("Spit", std::string(" \t"), std::string("1"), file));
    // The file does hold a "[]" section with Kills=1 and a line "=2", yet a name that is empty
    // after trimming matches neither and gives the default.
    EXPECT_EQ(GetPrivateProfileString("", "Kills", "none", file), "none");
    EXPECT_EQ(GetPrivateProfileString("  ", "Kills", "none", file), "none");
    EXPECT_EQ(GetPrivateProfileString("Spit", " ", "none", file), "none");
}

TEST_F(ProfileTest, IntegersParseLikeWin32) {
    struct Case {
        const char* text;
        int expected;
    };
    // Parsing stops at the first character that is no digit, so "12abc" gives 12 and "0x10" gives
    // 0. Text without a leading number gives 0, not the default 99. 4294967295 keeps its 32 bits
    // and comes out as -1, and enclosing quotes are taken off before the number is read.
    const Case cases[] = {
        {"42", 42},   {"-1", -1},  {"+7", 7},         {"12abc", 12},      {"abc", 0},  {"-", 0},
        {" 5", 5},    {"0x10", 0}, {"2147483647", 2147483647}, {"4294967295", -1}, {"\"9\"", 9},
    };
    for (const Case& c : cases) {
        // An assertion rather than an expectation: after a failed write the read below would judge
        // the previous case's value.
        ASSERT_TRUE(WritePrivateProfileString("N", std::string("v"), std::string(c.text), file));
        EXPECT_EQ(GetPrivateProfileInt("N", "v", 99, file), c.expected) << c.text;
    }
}

TEST_F(ProfileTest, KeepsCommentsAndUnknownLinesAndReadsLf) {
    dir.Write("game.ini", "; settings\n[Sound]\ngarbage line\nCard=2\n\n[Other]\nx=1\n");
    EXPECT_TRUE(WritePrivateProfileString("Sound", std::string("Mode"), std::string("3"), file));
    // The new key goes after the section's last line with content, ahead of the blank line before
    // [Other]. The write also turns the LF endings of untouched lines into CR LF.
    EXPECT_EQ(dir.Read("game.ini"), "; settings\r\n[Sound]\r\ngarbage line\r\nCard=2\r\nMode=3\r\n\r\n[Other]\r\nx=1\r\n");
}

// A file saved by an editor that starts it with a UTF-8 byte-order mark: the first section
// reads, and a write keeps the mark at the start.
TEST_F(ProfileTest, ByteOrderMarkBeforeTheFirstSection) {
    dir.Write("game.ini", "\xEF\xBB\xBF[Sound]\r\nVolume=7\r\n[Keys]\r\nFire=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Sound", "Volume", 0, file), 7);
    EXPECT_EQ(GetPrivateProfileInt("Keys", "Fire", 0, file), 1);
    EXPECT_TRUE(WritePrivateProfileString("Sound", std::string("Volume"), std::string("9"), file));
    EXPECT_EQ(dir.Read("game.ini"), "\xEF\xBB\xBF[Sound]\r\nVolume=9\r\n[Keys]\r\nFire=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("Sound", "Volume", 0, file), 9);
    // A mark alone: the file is otherwise empty.
    dir.Write("mark.ini", "\xEF\xBB\xBF");
    const std::string marked = (dir.path() / "mark.ini").string();
    EXPECT_TRUE(WritePrivateProfileString("A", std::string("k"), std::string("v"), marked));
    EXPECT_EQ(GetPrivateProfileString("A", "k", "", marked), "v");
    // The header follows the mark directly, with no blank line between, as there was no earlier
    // section to separate it from.
    EXPECT_EQ(dir.Read("mark.ini").substr(0, 4), "\xEF\xBB\xBF[");
}

TEST_F(ProfileTest, UnwritableFileIsReported) {
    // A folder in the file's place, and a file in the place of its folder.
    dir.Write("blocker", "x");
    std::filesystem::create_directory(dir.path() / "isdir.ini");
    EXPECT_FALSE(WritePrivateProfileString("S", std::string("k"), std::string("v"), (dir.path() / "isdir.ini").string()));
    EXPECT_FALSE(WritePrivateProfileString("S", std::string("k"), std::string("v"), (dir.path() / "blocker" / "a.ini").string()));
    // Text that would break the file's lines is refused; the file is left as it was.
    dir.Write("game.ini", "[S]\r\nk=old\r\n");
    // Stored as it stands, this value would end its line and open a section [T].
    EXPECT_FALSE(WritePrivateProfileString("S", std::string("k"), std::string("a\r\n[T]"), file));
    // The equals sign ends a key and the closing bracket ends a section name, so names containing
    // them could not be read back as written.
    EXPECT_FALSE(WritePrivateProfileString("S", std::string("k=j"), std::string("v"), file));
    EXPECT_FALSE(WritePrivateProfileString("S]", std::string("k"), std::string("v"), file));
    EXPECT_EQ(dir.Read("game.ini"), "[S]\r\nk=old\r\n");
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // The three are blocker, isdir.ini and game.ini; a leftover from one of the refused writes
    // would raise the count.
    EXPECT_EQ(entries, 3);
}

TEST_F(ProfileTest, ReadOnlyFileIsReportedAndKept) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
    dir.Write("game.ini", "[S]\r\nk=old\r\n");
    // Replaces the whole mode, leaving read permission for the owner alone. The folder stays
    // writable, so swapping in a new file by renaming would still be possible; the write has to be
    // refused because of the file's own mode.
    std::filesystem::permissions(dir.path() / "game.ini", std::filesystem::perms::owner_read);
    EXPECT_FALSE(WritePrivateProfileString("S", std::string("k"), std::string("new"), file));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", file), "old");
}

TEST_F(ProfileTest, HostileFilesNeverCrash) {
    // The fixed seed gives the same random files on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    const std::string longLine(100000, 'k');
    // The sample with NUL bytes states its length because a string built from the bare literal
    // would end at the first NUL. The 18 is its 17 characters plus the terminating NUL.
    const std::string samples[] = {
        "[Sec" + longLine + "\nkey=1\n",
        "[Sec]\n" + longLine + "=" + longLine + "\nkey=2",
        "[Sec\nkey=3\n[Sec]]\nkey=4\n",
        std::string("\0\0[Sec]\0\nkey=5\r\r\n", 18),
        "=\n[]\n=x\n[\n]\n;[Sec]\nkey",
    };
    for (const std::string& sample : samples) {
        dir.Write("game.ini", sample);
        (void)GetPrivateProfileString("Sec", "key", "", file);
        (void)GetPrivateProfileInt("Sec", "key", 0, file);
        // Whatever the damage, a write has to succeed and the same key has to read back, so the
        // writer and the reader must agree on where [Sec] begins.
        EXPECT_TRUE(WritePrivateProfileString("Sec", std::string("key"), std::string("ok"), file));
        EXPECT_EQ(GetPrivateProfileString("Sec", "key", "", file), "ok");
    }
    // A missing ']' still names the section: the rest of the line.
    dir.Write("game.ini", "[Sec\nkey=3\n");
    EXPECT_EQ(GetPrivateProfileInt("Sec", "key", 0, file), 3);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(static_cast<size_t>(rng() % 2000), '\0');
        for (char& c : bytes) {
            const uint32_t r = rng();
            // About one byte in four comes from the seven characters with a meaning in the format,
            // so that headers, keys and line ends turn up often; the others take bits 8 to 15 of
            // the same random number.
            c = (r & 3) == 0 ? "[]=\n\r; "[r % 7] : static_cast<char>(r >> 8);
        }
        dir.Write("game.ini", bytes);
        (void)GetPrivateProfileString("Sec", "key", "", file);
        ASSERT_TRUE(WritePrivateProfileString("Sec", std::string("key"), std::string("v"), file));
        EXPECT_EQ(GetPrivateProfileString("Sec", "key", "", file), "v");
    }
}

// A name without a folder is resolved through SKYREN_WINDOWS_DIR. The variable belongs to the
// whole process, so the test sets it, runs its checks and puts the former state back.
TEST_F(ProfileTest, BareNameLivesInTheWindowsFolder) {
    const char* old = std::getenv("SKYREN_WINDOWS_DIR");
    // Copied before setenv, which may invalidate the text that getenv returned; afterwards old
    // serves only to tell whether the variable was set.
    const std::string saved = old != nullptr ? old : "";
    const std::string windows = (dir.path() / "win" / "sub").string();
    setenv("SKYREN_WINDOWS_DIR", windows.c_str(), 1);
    CWinAppProfile app("SKYREN3D.INI");
    // Neither win nor win/sub exists yet, and reading gives the default.
    EXPECT_EQ(app.GetProfileInt("Tooltips", "Delay", 1), 1);
    EXPECT_TRUE(app.WriteProfileInt("Tooltips", "Delay", -3));  // creates the folder
    EXPECT_TRUE(app.WriteProfileString("Skyrend", std::string("HostVersion"), std::string("2.0")));
    EXPECT_EQ(app.GetProfileInt("tooltips", "delay", 1), -3);
    EXPECT_EQ(dir.Read("win/sub/SKYREN3D.INI"), "[Tooltips]\r\nDelay=-3\r\n\r\n[Skyrend]\r\nHostVersion=2.0\r\n");
    // The file name itself is found without regard to case.
    EXPECT_EQ(GetPrivateProfileString("Skyrend", "HostVersion", "", "skyren3d.ini"), "2.0");
    // Restores the value, or the absence of one, so that later tests in this process do not
    // inherit a folder that is deleted with dir.
    if (old != nullptr) setenv("SKYREN_WINDOWS_DIR", saved.c_str(), 1);
    else unsetenv("SKYREN_WINDOWS_DIR");
}

}  // namespace
