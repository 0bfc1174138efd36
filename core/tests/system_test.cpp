/*
 * Checks the program's system object: its folders, the search for data files on disk and CD-ROM,
 * the language catalogues, and the screen, exit and connection state. Apart from the first test,
 * each one builds a CoreSandbox with its own folder tree and then drives the global g_System.
 * Files and profile entries are laid out before InitDirectories or InitLanguage, because those
 * calls look at what exists and settle the paths that later calls use. OpenDataFile depends on
 * these folders and reports through its result which kind of handle the caller must read and
 * close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/data_file.h"
#include "core/report_display.h"
#include "core/system.h"
#include "platform/base/files.h"
#include "platform/base/lz32.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"
#include "testsupport/core_sandbox.h"
#include "testsupport/szdd_writer.h"

namespace {

using testsupport::CoreSandbox;

std::string ProfileValue(const std::string& section, const std::string& key, const std::string& def = "<none>") {
    return GetPrivateProfileString(section, key, def, kProfileFileName);
}

// Reads what OpenDataFile opened (plain or compressed) and closes it.
std::string ReadOpened(int result, CFile& file, int lzHandle) {
    // Result 1 means the CFile is open and 2 means the LZ handle is. With 0 nothing is open, so
    // nothing is closed and the text stays empty.
    std::string bytes;
    char buffer[256];
    if (result == 1) {
        uint32_t n;
        while ((n = file.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        file.Close();
    } else if (result == 2) {
        // Signed on purpose: LZRead reports errors as negative numbers, and these must end the
        // loop too.
        int32_t n;
        while ((n = LZRead(lzHandle, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
        LZClose(lzHandle);
    }
    return bytes;
}

TEST(SystemTest, SetNextDocumentTakesKindsOneToFive) {
    CSystem system;
    // Refused kinds must not disturb the run mode, which is 1 in a new object.
    for (int kind : {0, 6, -1}) {
        EXPECT_EQ(system.SetNextDocument(kind), 0);
        EXPECT_EQ(system.GetRunMode(), 1);
    }
    for (int kind = 1; kind <= 5; ++kind) {
        EXPECT_EQ(system.SetNextDocument(kind), 1);
        EXPECT_EQ(system.GetRunMode(), kind);
    }
}

TEST(SystemTest, InitDirectoriesTakesDefaultSubfoldersAndWritesThem) {
    CoreSandbox box;
    // The empty file is there only to bring its folder into being; InitDirectories looks for the
    // folder.
    box.Write("game/DIBS/x", "");
    box.Write("game/sound/x", "");  // found whatever its case
    const std::string prog = box.ProgramDir();

    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(g_System.GetDir(kDirProgram), prog);
    EXPECT_EQ(ProfileValue("Directories", "ProgramDir"), prog);
    EXPECT_EQ(g_System.GetDir(kDirPictures), prog + "\\DIBS");
    EXPECT_EQ(ProfileValue("Directories", "DIB-Path"), prog + "\\DIBS");
    // The path carries the default spelling SOUND, not the sound that is on disk.
    EXPECT_EQ(g_System.GetDir(kDirSounds), prog + "\\SOUND");
    // No ART subfolder: the program folder, written nowhere.
    EXPECT_EQ(g_System.GetDir(kDirArt), prog);
    EXPECT_EQ(ProfileValue("Directories", "Art-Path"), "<none>");
    // The temporary folder is made below the program folder when the environment names none.
    EXPECT_EQ(g_System.GetDir(kDirTemp), prog + "\\TEMP");
    EXPECT_TRUE(std::filesystem::is_directory(box.ProgramHost() + "/TEMP"));
    EXPECT_EQ(ProfileValue("Directories", "Temp-Path"), prog + "\\TEMP");
    EXPECT_EQ(GetCurrentDirectory(), prog);
    // No CD-ROM: the twins stay empty.
    EXPECT_EQ(g_System.GetCdDir(kDirPictures), "");
    // A kind outside the table gives an empty path rather than a failure.
    EXPECT_EQ(g_System.GetDir(0), "");
    EXPECT_EQ(g_System.GetDir(9), "");
}

TEST(SystemTest, InitDirectoriesReplacesMissingProfilePaths) {
    CoreSandbox box;
    const std::string prog = box.ProgramDir();
    box.Write("game/DIBS/x", "");
    box.Write("other/x", "");
    // Three profile entries for three cases: a missing folder with a default subfolder to replace
    // it, a missing folder without one, and a folder that exists and is kept.
    WritePrivateProfileString("Directories", std::string("DIB-Path"), box.Doc("gone"), kProfileFileName);
    WritePrivateProfileString("Directories", std::string("Film-Path"), box.Doc("gone"), kProfileFileName);
    WritePrivateProfileString("Directories", std::string("Mission-Path"), box.Doc("other"), kProfileFileName);
    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(g_System.GetDir(kDirPictures), prog + "\\DIBS");
    EXPECT_EQ(ProfileValue("Directories", "DIB-Path"), prog + "\\DIBS");
    // No FILMS subfolder: the program folder, and the stale value is left in the file.
    EXPECT_EQ(g_System.GetDir(kDirFilms), prog);
    EXPECT_EQ(ProfileValue("Directories", "Film-Path"), box.Doc("gone"));
    EXPECT_EQ(g_System.GetDir(kDirMissions), box.Doc("other"));
}

TEST(SystemTest, InitDirectoriesUsesTheEnvironmentsTemporaryFolder) {
    CoreSandbox box;
    box.Write("tmp/x", "");
    // The environment has to be set before InitDirectories, which picks the temporary folder.
    setenv("TMP", box.Doc("tmp").c_str(), 1);
    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(g_System.GetDir(kDirTemp), box.Doc("tmp"));
    // A host path (TMPDIR as Linux sets it) is given back in documented form.
    unsetenv("TMP");
    setenv("TMPDIR", (box.dir().str() + "/tmp").c_str(), 1);
    EXPECT_EQ(g_System.GetTempDir(), box.Doc("tmp"));
}

TEST(SystemTest, InitDirectoriesFailsWithoutTheProgramFile) {
    CoreSandbox box;
    // The program folder is recognized by this file, so without it there is no base for the other
    // paths and the call gives up.
    std::filesystem::remove(box.ProgramHost() + "/SKYREN3D");
    EXPECT_EQ(g_System.InitDirectories(), 0);
}

TEST(SystemTest, ResolvePathAndSetDir) {
    CoreSandbox box;
    box.Write("game/DATA2/x", "");
    box.Write("elsewhere/x", "");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    const std::string prog = box.ProgramDir();

    // A relative name is joined to the program folder, not to the current one. The result keeps
    // the caller's spelling, and an empty string means refused.
    EXPECT_EQ(g_System.ResolvePath(2, "DATA2"), prog + "\\DATA2");
    EXPECT_EQ(g_System.ResolvePath(2, "data2"), prog + "\\data2");  // any case
    EXPECT_EQ(g_System.ResolvePath(2, "NOPE"), "");
    EXPECT_EQ(g_System.ResolvePath(2, "ab:c"), "");          // colon not at position 1
    EXPECT_EQ(g_System.ResolvePath(2, "Q:\\GAMES"), "");     // no such drive
    EXPECT_EQ(g_System.ResolvePath(2, box.Doc("elsewhere")), box.Doc("elsewhere"));
    // A Linux absolute path is accepted too and kept in documented form.
    const std::string hostElsewhere = box.dir().str() + "/elsewhere";
    EXPECT_EQ(g_System.ResolvePath(2, hostElsewhere), box.Doc("elsewhere"));
    EXPECT_EQ(g_System.ResolvePath(2, box.dir().str() + "/gone"), "");

    struct Refusal {
        int kind;
        std::string path;
    };
    const std::vector<Refusal> refusals = {{2, "NOPE"}, {3, "ab:c"}, {4, "Q:\\GAMES"}, {5, box.Doc("gone")}};
    // A refusal shows exactly one message with the path as it was typed and leaves the stored
    // folder alone.
    for (const Refusal& r : refusals) {
        // Messages pile up in the sandbox, so the count of one below holds only after a clear.
        box.prompts.clear();
        const std::string before = g_System.GetDir(r.kind);
        EXPECT_EQ(g_System.SetDir(r.kind, r.path), 0) << r.path;
        ASSERT_EQ(box.prompts.size(), 1u);
        EXPECT_EQ(box.prompts[0].text, "The directory " + r.path + " is invalid");
        EXPECT_EQ(g_System.GetDir(r.kind), before);
    }
    EXPECT_EQ(g_System.SetDir(9, "DATA2"), 0);

    // Kind 1 never changes.
    EXPECT_EQ(g_System.SetDir(kDirProgram, "DATA2"), 1);
    EXPECT_EQ(g_System.GetDir(kDirProgram), prog);

    // The current folder belongs to the whole process. SetDir may look at other folders but has to
    // leave this one in place.
    const std::string cwd = GetCurrentDirectory();
    EXPECT_EQ(g_System.SetDir(kDirMissions, hostElsewhere), 1);
    EXPECT_EQ(g_System.GetDir(kDirMissions), box.Doc("elsewhere"));
    EXPECT_EQ(GetCurrentDirectory(), cwd);
    EXPECT_EQ(g_System.SetDir(kDirMissions, "DATA2"), 1);
    EXPECT_EQ(g_System.GetDir(kDirMissions), prog + "\\DATA2");
    EXPECT_EQ(ProfileValue("Directories", "Mission-Path"), prog + "\\DATA2");
    EXPECT_EQ(GetCurrentDirectory(), cwd);
    EXPECT_EQ(g_System.SetDir(kDirFilms, box.Doc("elsewhere")), 1);
    EXPECT_EQ(g_System.GetDir(kDirFilms), box.Doc("elsewhere"));
}

TEST(SystemTest, DirectoryExistsKeepsTheCurrentFolder) {
    CoreSandbox box;
    box.Write("a/b/x", "");
    const std::string cwd = GetCurrentDirectory();
    EXPECT_TRUE(g_System.DirectoryExists(box.Doc("a/b")));
    EXPECT_FALSE(g_System.DirectoryExists(box.Doc("a/c")));
    // The path exists but is a file, which does not count as a directory.
    EXPECT_FALSE(g_System.DirectoryExists(box.Doc("a/b/x")));
    EXPECT_EQ(GetCurrentDirectory(), cwd);
}

// The try order over every place a file can be: a distinct text at each candidate, each
// found file deleted in turn, so the texts come back in the order the places are tried.
TEST(SystemTest, OpenDataFileTryOrder) {
    CoreSandbox box;
    box.Write("game/DIBS/x", "");
    box.Write("cd/PROGRAM/SKYREN3D", "");
    box.Write("cd/DIBS/x", "");
    box.MountCdRom("cd");
    // An active German catalogue is what adds the deu subfolder to the search.
    box.Write("game/srresdeu.dll", "# German\n6124\t3.10\n");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    ASSERT_EQ(g_System.GetCdDir(kDirPictures), "D:\\DIBS");
    g_System.InitLanguage();
    // InitLanguage must run first, since SetLanguage accepts only languages it found installed.
    ASSERT_EQ(g_System.SetLanguage(1031), 0);

    std::vector<std::string> expected;
    // The name asked for is room1.dib, so digit 1 comes first, then 0, then 2. The digit changes
    // slowest, then the language subfolder, then disk before CD. That makes 3 x 2 x 2 = 12
    // candidates, and the third is game/DIBS/room1.di_.
    for (char digit : std::string("102")) {
        // The compressed form of a name has its last character replaced by an underscore:
        // room1.dib becomes room1.di_.
        const std::string name = std::string("room") + digit + ".di_";
        for (const std::string& level : {std::string("deu/"), std::string()}) {
            for (const std::string& place : {std::string("game/DIBS/"), std::string("cd/DIBS/")}) {
                const std::string relative = place + level + name;
                expected.push_back(relative);
                // The first is really compressed; the others are plain files, which the
                // LZ open passes through.
                box.Write(relative, expected.size() == 1 ? testsupport::SzddCompress(relative, 'b') : relative);
            }
        }
    }
    std::vector<std::string> seen;
    // Runs once more than there are candidates, so the last pass meets an empty field and must
    // fail with error 2.
    for (size_t i = 0; i <= expected.size(); ++i) {
        CFile file;
        int handle = -1;
        int error = -1;
        const int result = g_System.OpenDataFile(kDirPictures, "room1.dib", &file, &handle, 0, 1,
                                                 CSystem::kNameCompressed, 1, CSystem::kCdSearch, &error);
        if (result == 0) {
            EXPECT_EQ(error, 2);
            break;
        }
        EXPECT_EQ(result, 2);
        const std::string text = ReadOpened(result, file, handle);
        seen.push_back(text);
        // Each file contains its own relative path, so the text just read names the file to
        // delete, and the next pass falls through to the next place.
        std::filesystem::remove(box.dir().path() / text);
    }
    EXPECT_EQ(seen, expected);
}

TEST(SystemTest, OpenDataFilePlainFormLocalBeforeCd) {
    CoreSandbox box;
    box.Write("cd/SKYREN3D", "");
    box.MountCdRom("cd");
    // The same file is on disk and CD with different contents, so the text shows which one was
    // opened.
    box.Write("game/MISSIONS/Mission1.MSN", "local");
    box.Write("cd/MISSIONS/mission1.msn", "cd");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    ASSERT_EQ(g_System.GetCdDir(kDirProgram), "D:\\");

    struct Case {
        int searchLocal;
        int cdMode;
        int result;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1, CSystem::kCdSearch, 1, "local"},  // the case-mismatched local name is found
        {0, CSystem::kCdSearch, 1, "cd"},
        {1, CSystem::kCdNone, 1, "local"},
        {0, CSystem::kCdNone, 0, ""},
    };
    for (const Case& c : cases) {
        CFile file;
        int error = 0;
        // The plain form never opens through LZ, so the handle pointer may be null.
        const int result = g_System.OpenDataFile(kDirMissions, "MISSION1.msn", &file, nullptr, 0, 0,
                                                 CSystem::kNamePlain, c.searchLocal, c.cdMode, &error);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(ReadOpened(result, file, -1), c.text);
    }
}

TEST(SystemTest, OpenDataFileVariantsAndNameForms) {
    CoreSandbox box;
    box.Write("game/DIBS/title0.dib", "plain0");
    box.Write("game/DIBS/titleX.dib", "X");
    box.Write("game/DIBS/pic2.dib", testsupport::SzddCompress("two", 'b'));
    ASSERT_EQ(g_System.InitDirectories(), 1);
    CFile file;
    int handle = -1;
    int error = 0;

    // title1 is missing: with variants title0 comes next.
    int r = g_System.OpenDataFile(kDirPictures, "title1.dib", &file, &handle, 0, 1, 0, 1, 0, &error);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ReadOpened(r, file, handle), "plain0");
    // Without variants it is not found.
    r = g_System.OpenDataFile(kDirPictures, "title1.dib", &file, &handle, 0, 0, 0, 1, 0, &error);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(error, 2);
    // A character other than 0, 1, 2 before the dot: tried once, unchanged.
    r = g_System.OpenDataFile(kDirPictures, "titleX.dib", &file, &handle, 0, 1, 0, 1, 0, &error);
    EXPECT_EQ(ReadOpened(r, file, handle), "X");
    // With variants, a name without a dot or starting with one fails at once.
    for (const char* name : {"title1", ".dib", ""}) {
        // Cleared so that the 2 below must come from this call and not from an earlier one.
        error = 0;
        EXPECT_EQ(g_System.OpenDataFile(kDirPictures, name, &file, &handle, 0, 1, 0, 1, 0, &error), 0);
        EXPECT_EQ(error, 2);
    }
    // Form 2: the name as given, expanded.
    r = g_System.OpenDataFile(kDirPictures, "pic2.dib", &file, &handle, 0, 0, CSystem::kNameAsCompressed, 1, 0, &error);
    EXPECT_EQ(r, 2);
    EXPECT_EQ(ReadOpened(r, file, handle), "two");
    // Compressed opens read only: another mode fails at every place.
    error = 0;
    r = g_System.OpenDataFile(kDirPictures, "pic2.dib", &file, &handle, 2, 0, CSystem::kNameAsCompressed, 1, 0, &error);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(error, 2);
    // A single place reports error 1 for the mode, while OpenDataFile, after trying its places,
    // reports only 2 for not found. The detailed reason is available just from the direct call.
    int locationError = 0;
    EXPECT_EQ(g_System.OpenCompressedFile(g_System.GetDir(2) + "\\pic2.dib", &handle, 2, &locationError), 0);
    EXPECT_EQ(locationError, 1);
    // An empty name in the compressed form.
    EXPECT_EQ(g_System.OpenDataFile(kDirPictures, "", &file, &handle, 0, 0, CSystem::kNameCompressed, 1, 0, &error), 0);
}

TEST(SystemTest, OpenFileInDirErrors) {
    CoreSandbox box;
    box.Write("game/a.txt", "a");
    box.Write("game/sub/x", "");
    const std::string prog = box.ProgramDir();
    CFile file;
    int error = 0;
    EXPECT_EQ(g_System.OpenFileInDir(prog + "\\missing.txt", &file, 0, &error), 0);
    EXPECT_EQ(error, 2);
    // The file exists, so error 1 concerns the mode: 3 is not accepted, while 0 and 2 are.
    EXPECT_EQ(g_System.OpenFileInDir(prog + "\\a.txt", &file, 3, &error), 0);
    EXPECT_EQ(error, 1);
    // A folder of that name is told apart from a missing file by error 4.
    EXPECT_EQ(g_System.OpenFileInDir(prog + "\\sub", &file, 0, &error), 0);
    EXPECT_EQ(error, 4);
    EXPECT_EQ(g_System.OpenFileInDir(prog + "\\A.TXT", &file, 2, &error), 1);
    char byte = 0;
    // Reading one byte back proves that the open in mode 2 kept the contents.
    EXPECT_EQ(file.Read(&byte, 1), 1u);  // opened for reading and writing, not truncated
    EXPECT_EQ(byte, 'a');
}

TEST(SystemTest, OpenDataFileInAMissingDirectoryTurnsTheCdSearchOff) {
    CoreSandbox box;
    box.Write("game/DIBS/x", "");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    // The CD search is on by default, even with no drive mounted, so the change below is due to
    // the failed open.
    ASSERT_TRUE(g_System.IsCdEnabled());
    // Removed only after InitDirectories has recorded it, so the stored path now points nowhere.
    std::filesystem::remove_all(box.ProgramHost() + "/DIBS");
    CFile file;
    int error = 0;
    EXPECT_EQ(g_System.OpenDataFile(kDirPictures, "a.dib", &file, nullptr, 0, 0, 0, 1, CSystem::kCdSearch, &error), 0);
    EXPECT_EQ(error, 2);
    // No CD found: the CD search stays off for this run; the profile is unchanged.
    EXPECT_FALSE(g_System.IsCdEnabled());
    EXPECT_EQ(ProfileValue("CD-ROM", "CDEnabled"), "<none>");
}

TEST(SystemTest, OpenDataFilePromptsForTheCd) {
    CoreSandbox box;
    box.Write("cd/PROGRAM/SKYREN3D", "");
    box.Write("cd/SOUND/x", "");
    box.MountCdRom("cd");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    int restored = 0;
    // The callback counts how often the static colors are put back, which happens once for the one
    // prompt shown.
    SetRestoreStaticColors([&] { ++restored; });
    CFile file;
    int error = 0;

    // Cancel.
    EXPECT_EQ(g_System.OpenDataFile(kDirSounds, "bang.wav", &file, nullptr, 0, 0, 0, 1, CSystem::kCdPrompt, &error), 0);
    EXPECT_EQ(error, 2);
    ASSERT_EQ(box.prompts.size(), 1u);
    // The name appears in capitals although it was requested in lower case.
    EXPECT_EQ(box.prompts[0].text, "The file BANG.WAV was not found. Please insert\nthe Skyrend III CD and press RETRY.");
    EXPECT_EQ(box.prompts[0].style, kPromptRetryCancel | kPromptIconStop);
    EXPECT_EQ(restored, 1);

    // Retry after the user put the right CD in.
    box.prompts.clear();
    box.promptAnswers = {kAnswerRetry};
    // The file appears while the prompt is open, so the open can succeed only if Retry searches
    // the CD again.
    box.onPrompt = [&] { box.Write("cd/SOUND/BANG.WAV", "boom"); };
    const int r = g_System.OpenDataFile(kDirSounds, "bang.wav", &file, nullptr, 0, 0, 0, 1, CSystem::kCdPrompt, &error);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ReadOpened(r, file, -1), "boom");
    EXPECT_EQ(box.prompts.size(), 1u);
}

TEST(SystemTest, FindCdRomDir) {
    CoreSandbox box;
    // Without drives the letter list is empty, but the folder search answers "N/A"; callers must
    // test for that text and not for an empty string.
    EXPECT_EQ(g_System.FindCdRomDrives(), "");
    EXPECT_EQ(g_System.FindCdRomDir(), "N/A");

    box.Write("cd1/PROGRAM/SKYREN3D", "");
    box.MountCdRom("cd1");
    EXPECT_EQ(g_System.FindCdRomDrives(), "D");
    // A find inside a PROGRAM folder yields the folder above it, here the root of the drive.
    EXPECT_EQ(g_System.FindCdRomDir(), "D:\\");

    // A later drive's find replaces an earlier one that is not in a PROGRAM folder.
    CoreSandbox box2;
    box2.Write("cd1/GAME/SKYREN3D", "");
    box2.Write("cd1/A/B/x", "");
    box2.Write("cd2/data/x", "");
    box2.MountCdRom("cd1");
    box2.MountCdRom("cd2");
    EXPECT_EQ(g_System.FindCdRomDrives(), "DE");
    // Outside a PROGRAM folder the folder of the find itself is the result. E: has no program
    // file, so it does not replace the find on D:.
    EXPECT_EQ(g_System.FindCdRomDir(), "D:\\GAME\\");
    EXPECT_EQ(g_System.SearchCdRom("E:"), "N/A");
    // SearchCdRom leaves off the closing backslash that FindCdRomDir adds.
    EXPECT_EQ(g_System.SearchCdRom("D:"), "D:\\GAME");

    // A folder that links back to itself does not run the search forever.
    std::filesystem::create_directory_symlink(box2.dir().path() / "cd2", box2.dir().path() / "cd2/data/loop");
    EXPECT_EQ(g_System.SearchCdRom("E:"), "N/A");
}

TEST(SystemTest, CdRootFromTheProfile) {
    CoreSandbox box;
    box.Write("copy/ART/panel.art", "art");
    // The profile lets an ordinary folder serve as the CD root, with no drive mounted at all.
    WritePrivateProfileString("CD-ROM", std::string("CDROM-ProgramDir"), box.Doc("copy"), kProfileFileName);
    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(g_System.GetCdDir(kDirProgram), box.Doc("copy") + "\\");
    EXPECT_EQ(g_System.GetCdDir(kDirArt), box.Doc("copy") + "\\ART");
    // The temporary folder has no CD twin, even with a CD root set.
    EXPECT_EQ(g_System.GetCdDir(kDirTemp), "");
    // The setting comes back as written in the profile, while the path in use has gained a
    // backslash.
    EXPECT_EQ(g_System.GetCdRomDirSetting(), box.Doc("copy"));
    CFile file;
    int error = 0;
    const int r = g_System.OpenDataFile(kDirArt, "PANEL.ART", &file, nullptr, 0, 0, 0, 1, CSystem::kCdSearch, &error);
    EXPECT_EQ(ReadOpened(r, file, -1), "art");

    // The File Locations page: a missing root is refused; a new one derives the data kinds.
    box.Write("copy2/x", "");
    EXPECT_EQ(g_System.SetCdRomDir(box.Doc("none")), 0);
    // The data folders are derived by name alone: copy2 has no FILMS folder, yet the twin is set.
    // The program twin keeps the old root, and the profile receives the new one.
    EXPECT_EQ(g_System.SetCdRomDir(box.Doc("copy2")), 1);
    EXPECT_EQ(g_System.GetCdDir(kDirFilms), box.Doc("copy2") + "\\FILMS");
    EXPECT_EQ(g_System.GetCdDir(kDirProgram), box.Doc("copy") + "\\");
    EXPECT_EQ(ProfileValue("CD-ROM", "CDROM-ProgramDir"), box.Doc("copy2") + "\\");

    // Unlike the switch-off after a failed search, this choice is written to the profile.
    g_System.SetCdEnabled(0);
    EXPECT_FALSE(g_System.IsCdEnabled());
    EXPECT_EQ(ProfileValue("CD-ROM", "CDEnabled"), "0");
}

TEST(SystemTest, Languages) {
    CoreSandbox box;
    // A catalogue line is a string number, a tab and the text.
    box.Write("game/SRRESDEU.DLL", "6124\tDrei\n");
    box.Write("game/srresfra.dll", "6124\tTrois\n");
    box.Write("game/srresesp.dll", "this is not a catalogue\n");
    g_System.InitLanguage();
    // English plus the three files found. The broken one counts too, because its contents are read
    // only when it is selected.
    EXPECT_EQ(g_InstalledLanguages.count, 4);
    EXPECT_EQ(g_LanguageIds[0], 1033);
    EXPECT_EQ(g_LanguageIds[1], 1031);
    EXPECT_EQ(g_System.GetLanguage(), 1033);

    // English while English is active: nothing happens, nothing is written.
    EXPECT_EQ(g_System.SetLanguage(1033), 0);
    EXPECT_EQ(ProfileValue("Language", "Active"), "<none>");
    EXPECT_TRUE(g_System.IsCurrentLanguage(1033));
    EXPECT_EQ(g_System.SetLanguage(1041), 1);  // not installed
    // The failed load has to leave English active and usable.
    EXPECT_EQ(g_System.SetLanguage(1034), 1);  // a broken catalogue does not load
    EXPECT_EQ(g_System.GetLanguage(), 1033);

    EXPECT_EQ(g_System.SetLanguage(1036), 0);
    EXPECT_EQ(g_System.GetLanguage(), 1036);
    EXPECT_EQ(LoadString(6124), "Trois");
    EXPECT_EQ(ProfileValue("Language", "Active"), "1036");
    EXPECT_TRUE(g_System.IsCurrentLanguage(1036));

    // German with the French library loaded: stored for the next start.
    EXPECT_EQ(g_System.SetLanguage(1031), 2);
    EXPECT_EQ(ProfileValue("Language", "Active"), "1031");
    EXPECT_EQ(g_System.GetLanguage(), 1036);

    // Back to English; French again reuses the loaded library.
    EXPECT_EQ(g_System.SetLanguage(1033), 0);
    // The English text is built in, so it returns without a catalogue.
    EXPECT_EQ(LoadString(6124), "3.10");
    EXPECT_EQ(g_System.SetLanguage(1036), 0);
    EXPECT_EQ(LoadString(6124), "Trois");
}

TEST(SystemTest, LanguageFromTheProfileAtStart) {
    CoreSandbox box;
    box.Write("game/srresdeu.dll", "6124\tDrei\n");
    // Written before InitLanguage, which reads the choice and loads the catalogue by itself.
    WritePrivateProfileString("Language", std::string("Active"), std::string("1031"), kProfileFileName);
    g_System.InitLanguage();
    EXPECT_EQ(g_System.GetLanguage(), 1031);
    EXPECT_EQ(LoadString(6124), "Drei");
}

TEST(SystemTest, LanguageCataloguesComeFromTheProgramFolderOnly) {
    CoreSandbox box;
    box.Write("cwd/srresdeu.dll", "6124\tDrei\n");
    // The catalogue is now in the current folder but not in the program folder, so only English is
    // counted.
    std::filesystem::current_path(box.dir().path() / "cwd");
    g_System.InitLanguage();
    EXPECT_EQ(g_InstalledLanguages.count, 1);
    EXPECT_EQ(g_System.SetLanguage(1031), 1);
}

TEST(SystemTest, ScreenSizeAndScreenSaver) {
    CoreSandbox box;
    // The measuring function has to be in place before InitScreenSize, which calls it.
    g_System.SetScreenMeasure([](int* w, int* h) {
        *w = 1920;
        *h = 700;
        return true;
    });
    g_System.InitScreenSize();
    int w = 0, h = 0;
    g_System.GetScreenSize(&w, &h);
    // Each side is limited by itself: the width 1920 is cut to 1024 and the height 700 stays.
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 700);

    struct Case {
        const char* setting;  // nullptr: no key
        bool saverActive;
        std::vector<bool> expectedCalls;
        const char* written;
    };
    // A missing key acts as TRUE. When the saver is not active it is neither switched off nor on
    // again later.
    const std::vector<Case> cases = {
        {nullptr, true, {false, true}, "TRUE"},
        {"TRUE", true, {false, true}, "TRUE"},
        {"FALSE", true, {}, "FALSE"},
        {"true", true, {false, true}, "TRUE"},  // exact comparison: anything else inhibits
        {"TRUE", false, {}, "TRUE"},
    };
    for (const Case& c : cases) {
        // A fresh object forgets the saver state of the previous case. It must come before
        // SetScreenSaverControl, whose functions it would otherwise discard.
        g_System = CSystem();
        // An empty optional deletes the key, which also clears the value left by the previous
        // case.
        WritePrivateProfileString("Skyrend", std::string("ScreenSaverInhibit"),
                                  c.setting ? std::optional<std::string>(c.setting) : std::nullopt, kProfileFileName);
        std::vector<bool> calls;
        g_System.SetScreenSaverControl([&] { return c.saverActive; }, [&](bool on) { calls.push_back(on); });
        // 0 marks the start of the inhibited time and switches the saver off; 1 ends it and
        // switches the saver back on, giving the calls false, then true.
        g_System.InhibitScreenSaver(0);
        g_System.InhibitScreenSaver(1);
        EXPECT_EQ(calls, c.expectedCalls) << (c.setting ? c.setting : "none");
        EXPECT_EQ(ProfileValue("Skyrend", "ScreenSaverInhibit"), c.written);
    }
}

TEST(SystemTest, ExitProgramAndWorkingDirectory) {
    CoreSandbox box;
    box.Write("start/x", "");
    // The starting folder has to be set before InitDirectories, which remembers it and then moves
    // to the program folder.
    std::filesystem::current_path(box.dir().path() / "start");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    EXPECT_EQ(GetCurrentDirectory(), box.ProgramDir());
    g_System.RestoreWorkingDir();
    EXPECT_EQ(GetCurrentDirectory(), box.Doc("start"));

    int exits = 0;
    int restored = 0;
    SetRestoreStaticColors([&] { ++restored; });
    // The handler takes the place of ending the process, so the test can go on and count the call.
    g_System.SetExitHandler([&] { ++exits; });
    g_System.ExitProgram();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(restored, 1);
}

TEST(SystemTest, ConnectedFollowsTheHostState) {
    CoreSandbox box;
    g_System.SetHostState(1);
    EXPECT_TRUE(g_System.IsConnected());
    g_System.SetHostState(3);
    EXPECT_FALSE(g_System.IsConnected());
}

}  // namespace
