/*
 * Checks the two ways of moving a film file, and the test for two names meaning one file, on real
 * files in a temporary directory. Both movers run through the same cases, so they have to agree on
 * success, on failure and on what is left on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "films/film_files.h"
#include "platform/base/files.h"
#include "testsupport/temp_dir.h"

namespace {

// Turns a host path into the documented form that the film functions take.
std::string Doc(const testsupport::TempDir& dir, const std::string& name) {
    return platform::ToDocumentedPath((dir.path() / name).string());
}

}  // namespace

TEST(FilmFiles, AMoveReplacesAnExistingFilmOnlyWithTheNewOne) {
    using Move = bool (*)(const std::string&, const std::string&);
    // A fresh directory for each mover, so the second does not find what the first left.
    for (Move move : {&MoveFilmFile, &MoveFilmFileByCopy}) {
        testsupport::TempDir dir;
        dir.Write("temp/FILM0000.CAM", "new film");
        dir.Write("films/morning.cam", "old film");
        ASSERT_TRUE(move(Doc(dir, "temp/FILM0000.CAM"), Doc(dir, "films/morning.cam")));
        EXPECT_EQ(dir.Read("films/morning.cam"), "new film");
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp/FILM0000.CAM"));
        // No partial copy may stay beside the target once the move is done.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "films/morning.cam.part"));
    }
}

TEST(FilmFiles, AFailedMoveLeavesBothFilms) {
    using Move = bool (*)(const std::string&, const std::string&);
    for (Move move : {&MoveFilmFile, &MoveFilmFileByCopy}) {
        testsupport::TempDir dir;
        dir.Write("temp/FILM0000.CAM", "new film");
        dir.Write("films/morning.cam", "old film");
        // Into a folder that does not exist; from a film that does not exist; onto a folder.
        EXPECT_FALSE(move(Doc(dir, "temp/FILM0000.CAM"), Doc(dir, "nowhere/morning.cam")));
        // Here the target exists and the source does not, so the old film must not be removed
        // before the source is known to be readable.
        EXPECT_FALSE(move(Doc(dir, "temp/FILM0009.CAM"), Doc(dir, "films/morning.cam")));
        EXPECT_FALSE(move(Doc(dir, "temp/FILM0000.CAM"), Doc(dir, "films")));
        EXPECT_EQ(dir.Read("temp/FILM0000.CAM"), "new film");
        EXPECT_EQ(dir.Read("films/morning.cam"), "old film");
    }
}

TEST(FilmFiles, SameFileIsRecognisedThroughAnyNameOfIt) {
    testsupport::TempDir dir;
    dir.Write("films/a.cam", "x");
    dir.Write("films/b.cam", "x");
    // The second name differs in letter case and takes a detour through the parent folder.
    EXPECT_TRUE(IsSameFilmFile(Doc(dir, "films/a.cam"), Doc(dir, "films/../films/A.CAM")));
    // Equal contents do not make two files the same.
    EXPECT_FALSE(IsSameFilmFile(Doc(dir, "films/a.cam"), Doc(dir, "films/b.cam")));
    EXPECT_FALSE(IsSameFilmFile(Doc(dir, "films/a.cam"), Doc(dir, "films/c.cam")));
}
