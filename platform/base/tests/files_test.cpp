/*
 * Checks the Windows-style file, drive, environment and lock calls against real files in a
 * temporary folder, and the system queries against made-up facts. Most path tests write files with
 * one spelling, ask for them with another, and compare the answer with the spelling on disk. The
 * mount table and the system facts are replaced for the whole process, so a test installs its own
 * before asking, and the fixture resets both afterwards along with the current folder.
 */
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/base/drives.h"
#include "platform/base/sysinfo.h"
#include "testsupport/temp_dir.h"

namespace {

// Restores the current folder and the drive table after each test.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override { savedCwd_ = std::filesystem::current_path(); }
    void TearDown() override {
        // Runs before the members are destroyed, so the process has already left the temporary
        // folder when dir goes away.
        std::filesystem::current_path(savedCwd_);
        platform::SetMountTableText(std::nullopt);
        platform::SetSystemFacts(std::nullopt);
    }
    testsupport::TempDir dir;

private:
    std::filesystem::path savedCwd_;
};

TEST_F(FilesTest, FindsEveryComponentWithoutCase) {
    dir.Write("MAPS/Theater.BTF", "terrain");
    const std::string root = platform::ToDocumentedPath(dir.str());
    const std::string expected = (dir.path() / "MAPS" / "Theater.BTF").string();
    // Mixes separators and letter case; the last name also has a "." part, which must not appear
    // in the result.
    for (const char* name : {"MAPS\\Theater.BTF", "maps\\theater.btf", "Maps/THEATER.btf", "maps\\.\\theater.btf"}) {
        EXPECT_EQ(platform::ToHostPath(root + "\\" + name), expected) << name;
    }
    ASSERT_TRUE(SetCurrentDirectory(root));
    // A relative name gives a relative host path, with the spelling found on disk and no root put
    // in front.
    EXPECT_EQ(platform::ToHostPath("maps\\theater.btf"), "MAPS/Theater.BTF");
    uint64_t size = 0;
    EXPECT_TRUE(platform::GetFileSize("maps\\THEATER.BTF", &size));
    // The length of "terrain", which shows that the size query finds the file through the same
    // lookup without case.
    EXPECT_EQ(size, 7u);
    // A missing part keeps the spelling given, so new files are made as named.
    EXPECT_EQ(platform::ToHostPath("maps\\New.Txt"), "MAPS/New.Txt");
    EXPECT_EQ(platform::ToHostPath("nothere\\x.txt"), "nothere/x.txt");
}

// Folders that differ only in case: every spelling is tried until the rest of the name is
// found below one of them.
TEST_F(FilesTest, EverySpellingOfAComponentIsTried) {
    // These three folders can exist side by side only on a host file system that distinguishes
    // case.
    dir.Write("ABC/other", "");
    dir.Write("abc/f", "f");
    dir.Write("Abc/g/h", "h");
    const std::string root = dir.str();
    struct Case {
        const char* name;
        const char* host;  // below the root
    } cases[] = {
        {"Abc\\F", "abc/f"},        // neither ABC nor Abc has it: abc does
        {"ABC\\f", "abc/f"},        // the exact spelling exists but lacks the rest
        {"abc\\G\\H", "Abc/g/h"},
        {"aBc\\other", "ABC/other"},
        {"abc\\new.txt", "abc/new.txt"},  // found nowhere: the exact spelling is kept
        {"xyz\\new.txt", "xyz/new.txt"},
    };
    for (const Case& c : cases) {
        // The root is already a host path and is joined with "/", so only the part after it is put
        // to the test.
        EXPECT_EQ(platform::ToHostPath(root + "/" + c.name), root + "/" + c.host) << c.name;
    }
}

// ".." after a folder that does not exist takes that folder off, as Windows does.
TEST_F(FilesTest, DotDotAfterAMissingFolderIsCollapsed) {
    dir.Write("Maps/Theater.btf", "t");
    const std::string root = dir.str();
    struct Case {
        const char* name;
        const char* host;
    } cases[] = {
        {"missing\\..\\maps\\theater.btf", "Maps/Theater.btf"},
        {"missing\\deeper\\..\\..\\MAPS\\THEATER.BTF", "Maps/Theater.btf"},
        {"maps\\missing\\..\\theater.btf", "Maps/Theater.btf"},
        {"maps\\..\\maps\\theater.btf", "Maps/../Maps/Theater.btf"},  // existing: the host's own ".."
    };
    // In the second case "missing\\deeper" is followed by two "..", which take off both folders
    // and leave the lookup at the root.
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ToHostPath(root + "/" + c.name), root + "/" + c.host) << c.name;
    }
    uint64_t size = 0;
    // The same collapsing has to work for a drive-letter path and through a call that opens up the
    // file's data, not just in ToHostPath.
    EXPECT_TRUE(platform::GetFileSize(platform::ToDocumentedPath(root) + "\\gone\\..\\MAPS\\theater.btf", &size));
    EXPECT_EQ(size, 1u);
}

TEST_F(FilesTest, CurrentFolderAttributesAndFolders) {
    dir.Write("Data/file.dat", "12345");
    const std::string root = platform::ToDocumentedPath(dir.str());
    EXPECT_EQ(root.substr(0, 3), "C:\\");
    ASSERT_TRUE(SetCurrentDirectory(root + "\\data"));
    // The folder was entered as "data" but is reported as "Data", the name on disk.
    EXPECT_EQ(GetCurrentDirectory(), root + "\\Data");
    // A failed change must leave the current folder alone: the relative names below are still
    // looked up in Data.
    EXPECT_FALSE(SetCurrentDirectory("nowhere"));
    EXPECT_EQ(GetFileAttributes("FILE.DAT"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributes(".."), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributes("missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(platform::FileExists("file.dat"));
    EXPECT_FALSE(platform::DirectoryExists("file.dat"));
    EXPECT_TRUE(CreateDirectory("Temp"));
    EXPECT_FALSE(CreateDirectory("TEMP"));  // exists already (found without case)
    EXPECT_TRUE(platform::DirectoryExists("temp"));
    EXPECT_FALSE(CreateDirectory("a\\b"));  // the parent must exist
    EXPECT_TRUE(DeleteFile("File.Dat"));
    EXPECT_FALSE(platform::FileExists("file.dat"));
    // Drive C stands for the host's root folder, so its root is reported with the trailing
    // backslash.
    ASSERT_TRUE(SetCurrentDirectory("C:\\"));
    EXPECT_EQ(GetCurrentDirectory(), "C:\\");
}

TEST_F(FilesTest, DirectorySearchMatchesWildcardsWithoutCase) {
    dir.Write("SOUND/engine.WAV", "1");
    dir.Write("SOUND/Gun.wav", "22");
    dir.Write("SOUND/readme", "333");
    std::filesystem::create_directory(dir.path() / "SOUND" / "Sub");
    const std::string root = platform::ToDocumentedPath(dir.str());
    // Collects the names into a set, because the order in which a folder lists its entries is not
    // fixed. A search without a match gives an invalid handle and so an empty set, and there is no
    // handle to close.
    auto list = [&](const std::string& pattern) {
        std::set<std::string> names;
        WIN32_FIND_DATA data;
        const int h = FindFirstFile(root + "\\sound\\" + pattern, &data);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            names.insert(data.cFileName);
            // These checks run inside the loop, so they hold for each pattern that brings up the
            // entry.
            if (data.cFileName == "Sub") {
                EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
            }
            if (data.cFileName == "Gun.wav") {
                EXPECT_EQ(data.nFileSize, 2u);
            }
        } while (FindNextFile(h, &data));
        EXPECT_TRUE(FindClose(h));
        return names;
    };
    using S = std::set<std::string>;
    // "*.*" also takes names without a dot, such as "readme", and the two entries "." and "..".
    EXPECT_EQ(list("*.*"), (S{".", "..", "Gun.wav", "Sub", "engine.WAV", "readme"}));
    EXPECT_EQ(list("*.wav"), (S{"Gun.wav", "engine.WAV"}));
    EXPECT_EQ(list("G?N.*"), (S{"Gun.wav"}));
    // The ".*" may match nothing at all, so a name without an extension is found.
    EXPECT_EQ(list("readme.*"), (S{"readme"}));
    EXPECT_EQ(list("*.mid"), S{});
    WIN32_FIND_DATA data;
    EXPECT_EQ(FindFirstFile(root + "\\nothere\\*.*", &data), INVALID_HANDLE_VALUE);
    // A number that no search handed out must be refused by both calls.
    EXPECT_FALSE(FindNextFile(12345, &data));
    EXPECT_FALSE(FindClose(12345));
}

TEST_F(FilesTest, WildcardTable) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // The rows pin down the rules: "?" stands for exactly one character, so "room10.di_" fails;
    // "*" may stand for none; a closing "." or ".*" also fits a name without a dot; letter case
    // does not count.
    const Case cases[] = {
        {"*.*", "noext", true},  {"*", ".hidden", true},   {"*.DIB", "room1.dib", true},
        {"room?.di_", "ROOM0.DI_", true}, {"room?.di_", "room10.di_", false}, {"*1*", "a1b", true},
        {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false}, {"x.", "x", true}, {"x.*", "x", true},
        {"x.*", "y", false},      {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST_F(FilesTest, MountTableGivesCdRomDrives) {
    // Each line tries one rule. The ext4 and proc lines are no CD-ROMs, "\\040" is the octal
    // escape of a blank, "broken" lacks its fields, "relative" is no absolute path, and the
    // repeated last line must not add a second drive.
    const std::string table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sr1 /media/cdrom\\0401 iso9660 ro 0 0\n"
        "/dev/sr0 /media/cdrom0 udf ro 0 0\n"
        "broken\n"
        "/dev/sr2 relative iso9660 ro 0 0\n"
        "/dev/sr0 /media/cdrom0 udf ro 0 0\n";
    EXPECT_EQ(platform::ParseCdRomMounts(table),
              (std::vector<std::string>{"/media/cdrom 1", "/media/cdrom0"}));
    platform::SetMountTableText(table);
    // Bit 0 is drive A, so bits 2, 3 and 4 are C, D and E. The letters follow the order of the
    // table: sr1 is listed before sr0 and gets D.
    EXPECT_EQ(GetLogicalDrives(), (1u << 2) | (1u << 3) | (1u << 4));
    EXPECT_EQ(GetDriveType("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveType("D:\\"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType("e:"), DRIVE_CDROM);
    EXPECT_EQ(GetDriveType("F:\\"), DRIVE_NO_ROOT_DIR);
    // Only the root of a drive has a type; a folder below it is answered like a missing drive.
    EXPECT_EQ(GetDriveType("D:\\PROGRAM"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(platform::ToHostPath("D:\\PROGRAM\\x"), "/media/cdrom 1/PROGRAM/x");
    EXPECT_EQ(platform::ToDocumentedPath("/media/cdrom0/Program"), "E:\\Program");
    EXPECT_EQ(platform::ToDocumentedPath("/media/cdrom0"), "E:\\");
    // The mount point must end at a whole path component: "cdrom00" merely begins like "cdrom0"
    // and therefore belongs to drive C.
    EXPECT_EQ(platform::ToDocumentedPath("/media/cdrom00"), "C:\\media\\cdrom00");
    // A letter without a drive gives an empty host path.
    EXPECT_EQ(platform::ToHostPath("Q:\\x"), "");
    platform::SetMountTableText(std::string());
    EXPECT_EQ(GetLogicalDrives(), 1u << 2);
}

TEST_F(FilesTest, CdRomDriveFilesAreFoundByLetter) {
    dir.Write("cd/PROGRAM/SKYREN3D.EXE", "x");
    // Makes the "cd" folder the first CD-ROM mount, which becomes drive D.
    platform::SetMountTableText("/dev/sr0 " + dir.str() + "/cd iso9660 ro 0 0\n");
    EXPECT_TRUE(platform::FileExists("d:\\program\\skyren3d.exe"));
    ASSERT_TRUE(SetCurrentDirectory("D:\\program"));
    // The folder is reported by its drive letter, not as a path below C, and again with the
    // spelling on disk.
    EXPECT_EQ(GetCurrentDirectory(), "D:\\PROGRAM");
}

TEST_F(FilesTest, EnvironmentAndFolders) {
    std::string value;
    const std::string v = "C:\\TMP";
    ASSERT_EQ(setenv("SKYREN_TEST_VAR", v.c_str(), 1), 0);
    EXPECT_TRUE(GetEnvironmentVariable("SKYREN_TEST_VAR", &value));
    EXPECT_EQ(value, v);
    ASSERT_EQ(unsetenv("SKYREN_TEST_VAR"), 0);
    EXPECT_FALSE(GetEnvironmentVariable("SKYREN_TEST_VAR", &value));

    const std::string program = platform::GetProgramDirectory();
    ASSERT_FALSE(program.empty());
    EXPECT_TRUE(platform::DirectoryExists(program));
    // Depends on the name of the test program: renaming the build target means changing it here
    // too.
    EXPECT_TRUE(platform::FileExists(program + "\\platform_base_tests"));

    // The Windows folder: own variable, then XDG, then HOME.
    std::string savedOwn, savedXdg, savedHome;
    // The flags remember whether each variable existed, so that restore can remove one that was
    // unset instead of leaving it empty.
    const bool hadOwn = GetEnvironmentVariable("SKYREN_WINDOWS_DIR", &savedOwn);
    const bool hadXdg = GetEnvironmentVariable("XDG_CONFIG_HOME", &savedXdg);
    const bool hadHome = GetEnvironmentVariable("HOME", &savedHome);
    // All three are set at once and then removed from the strongest down, so each check shows
    // which one wins. The program's own variable is used as it stands, XDG_CONFIG_HOME gets
    // "skyren3d" added, and HOME gets ".config/skyren3d". The checks are EXPECT, not ASSERT, so a
    // failure still reaches the restoring calls.
    setenv("SKYREN_WINDOWS_DIR", "/srv/win", 1);
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(platform::GetWindowsDirectory(), "C:\\srv\\win");
    unsetenv("SKYREN_WINDOWS_DIR");
    EXPECT_EQ(platform::GetWindowsDirectory(), "C:\\xdg\\skyren3d");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::GetWindowsDirectory(), "C:\\home\\pilot\\.config\\skyren3d");
    auto restore = [](const char* name, bool had, const std::string& old) {
        if (had) setenv(name, old.c_str(), 1);
        else unsetenv(name);
    };
    restore("SKYREN_WINDOWS_DIR", hadOwn, savedOwn);
    restore("XDG_CONFIG_HOME", hadXdg, savedXdg);
    restore("HOME", hadHome, savedHome);
}

// A second holder (another copy of the program) finds the lock taken until the first lets go.
TEST_F(FilesTest, LockFileHasOneHolderAtATime) {
    const std::string path = dir.str() + "/program.lock";
    bool locked = false;
    const int first = platform::OpenLockFile(path, &locked);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(locked);
    EXPECT_TRUE(platform::HostPathExists(path));
    // Set to the opposite of the expected answer, so the check fails if the call leaves the flag
    // untouched.
    locked = true;
    // A valid handle does not mean that the lock is held: the second open succeeds and only the
    // flag tells. Both opens are in one process, so the lock has to belong to the opening and not
    // to the process.
    const int second = platform::OpenLockFile(path, &locked);
    ASSERT_GE(second, 0);
    EXPECT_FALSE(locked);
    platform::CloseLockFile(second);
    platform::CloseLockFile(first);
    // The file was created by the first opening; what counts is whether someone holds it, not
    // whether it exists.
    const int third = platform::OpenLockFile(path, &locked);
    ASSERT_GE(third, 0);
    EXPECT_TRUE(locked);
    platform::CloseLockFile(third);
    // The first run: the folder of the lock is made with it.
    locked = false;
    const int fresh = platform::OpenLockFile(dir.str() + "/missing/deeper/program.lock", &locked);
    ASSERT_GE(fresh, 0);
    EXPECT_TRUE(locked);
    platform::CloseLockFile(fresh);
    // A lock that cannot be made at all (its folder's place is a file).
    EXPECT_EQ(platform::OpenLockFile(path + "/program.lock", &locked), -1);
}

TEST_F(FilesTest, VersionProcessorAndLocaleFromFacts) {
    platform::SystemFacts facts;
    facts.osRelease = "6.1.0-13-amd64";
    facts.machine = "x86_64";
    // Two "processor" lines give a count of 2, and family 6 falls under "5 and above", hence the
    // Pentium type.
    facts.cpuinfo = "processor\t: 0\ncpu family\t: 6\nprocessor\t: 1\ncpu family\t: 6\n";
    facts.locale = "de_DE.UTF-8";
    platform::SetSystemFacts(facts);
    OSVERSIONINFO version;
    ASSERT_TRUE(GetVersionEx(&version));
    EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(version.szSystemName, "Linux");  // the facts' default
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    // The third number of "6.1.0-13-amd64" ends at the hyphen, so the build is 0 and the 13 is
    // ignored.
    EXPECT_EQ(version.dwBuildNumber, 0u);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 2u);
    EXPECT_EQ(info.dwProcessorType, PROCESSOR_INTEL_PENTIUM);
    EXPECT_EQ(GetUserDefaultLCID(), LANG_ID_GERMAN);

    struct CpuCase {
        const char* machine;
        const char* family;
        uint32_t type;
    };
    for (const CpuCase& c : {CpuCase{"i386", "3", 386}, CpuCase{"i486", "4", 486}, CpuCase{"i686", "5", 586},
                             CpuCase{"aarch64", "", 0}}) {
        facts.machine = c.machine;
        facts.cpuinfo = std::string("cpu family\t: ") + c.family + "\n";
        // The facts are passed by value, so each change to the local copy has to be installed
        // again.
        platform::SetSystemFacts(facts);
        GetSystemInfo(&info);
        EXPECT_EQ(info.dwProcessorType, c.type) << c.machine;
        // These texts have no "processor" line, so the count comes from the minimum of one.
        EXPECT_EQ(info.dwNumberOfProcessors, 1u);
    }
    struct LocaleCase {
        const char* locale;
        uint32_t lcid;
    };
    // Covers a full locale name, a bare language code, the C locale, no locale and a language
    // outside the table; the last three fall back to English.
    for (const LocaleCase& c : {LocaleCase{"fr_FR.UTF-8", 1036}, LocaleCase{"es", 1034}, LocaleCase{"C", 1033},
                                LocaleCase{"", 1033}, LocaleCase{"it_IT", 1033}, LocaleCase{"EN_us", 1033}}) {
        facts.locale = c.locale;
        platform::SetSystemFacts(facts);
        EXPECT_EQ(GetUserDefaultLCID(), c.lcid) << c.locale;
    }
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SABBREVLANGNAME), "ENU");
    EXPECT_EQ(GetLocaleInfo(0x0407, LOCALE_SABBREVLANGNAME), "DEU");
    // 0x080C is not in the table itself, but its low ten bits are 0x0C, the same as those of 1036
    // (0x040C). 0x0410 leaves 0x10, which no row has.
    EXPECT_EQ(GetLocaleInfo(0x080C, LOCALE_SABBREVLANGNAME), "FRA");
    EXPECT_EQ(GetLocaleInfo(0x040A, LOCALE_SABBREVLANGNAME), "ESP");
    EXPECT_EQ(GetLocaleInfo(0x0410, LOCALE_SABBREVLANGNAME), "");
    EXPECT_EQ(GetLocaleInfo(1033, LOCALE_SNATIVELANGNAME), "English");
    EXPECT_EQ(GetLocaleInfo(1036, LOCALE_SNATIVELANGNAME), "Fran\xC3\xA7" "ais");
    EXPECT_EQ(GetLocaleInfo(0x0410, LOCALE_SNATIVELANGNAME), "");

    facts.osRelease = "garbage";
    platform::SetSystemFacts(facts);
    ASSERT_TRUE(GetVersionEx(&version));
    // Text without leading digits still counts as success and gives 0. The structure held 6 from
    // the earlier call, so this also shows that old values are overwritten.
    EXPECT_EQ(version.dwMajorVersion, 0u);
}

}  // namespace
