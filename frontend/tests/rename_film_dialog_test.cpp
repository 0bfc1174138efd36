/*
 * Drives the film renaming dialog from its texts to the files it moves, with scripts that act as
 * the user inside its modal loop. The fixture builds a program folder, and Run fills the dialog's
 * fields, hands the script to the headless back end and returns the dialog's result. The tests
 * then compare three things: the files in the sandbox, the message boxes shown so far and the
 * films directory held by g_System. The last test goes through OfferRecordedFilms, which opens the
 * dialog once for each recorded film that has a file.
 */
#include "frontend/rename_film_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/system.h"
#include "films/film_recorder.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

// A program folder with TEMP and FILMS, one recorded film in TEMP.
class RenameFilmTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders have to exist before InitDirectories runs, and the two directory texts can
        // be read from g_System only after it. The contents of the two films differ, so that a
        // later read tells which one ended up under a name.
        box.Write("game/TEMP/FILM0000.CAM", "SR FILM@*! the new film");
        box.Write("game/FILMS/old.cam", "SR FILM@*! an old film");
        // Writing a file creates its folder. The dot in the folder name checks that a directory's
        // dot isn't taken for a film's extension.
        box.Write("game/Other.Films/keep.txt", "");
        ASSERT_EQ(g_System.InitDirectories(), 1);
        temp = g_System.GetDir(kDirTemp);
        films = g_System.GetDir(kDirFilms);
        ASSERT_EQ(films, box.Doc("game\\FILMS"));
    }

    // Runs the dialog on the recorded film with the script inside its modal loop.
    int Run(const std::function<void(CRenameFilmDlg&)>& script) {
        CRenameFilmDlg dlg;
        dlg.m_strLocation = temp + "\\FILM0000.CAM";
        dlg.m_strFilmDir = films;
        dlg.m_strNewName = "FILM0000.CAM";
        // The script is registered before DoModal, because DoModal returns only when the dialog
        // has ended. The cast holds because dlg is the next modal dialog to run. Each script
        // therefore has to end the dialog itself, through Save, Delete or Cancel.
        ui.OnNextModal([&](CWnd& w) { script(static_cast<CRenameFilmDlg&>(w)); });
        return dlg.DoModal();
    }
    // Lists the boxes since the start of the test, not since the last Run, so an expected list has
    // to name them all in order.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : ui.MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    std::string Read(const std::string& relative) const { return box.Read(relative); }
    // True for a folder as well as for a file.
    bool Exists(const std::string& relative) const { return std::filesystem::exists(box.dir().path() / relative); }

    testsupport::CoreSandbox box;
    HeadlessUi ui;
    std::string temp, films;
};

const std::string kSaved = "File has been successfully saved!";
const std::string kSaveFailed = "Error saving file!\nMake sure that the new directory and filename are valid.";
const std::string kOverwrite = "A film already exists with that name. Do you wish to overwrite the existing file?";

}  // namespace

TEST(RenameFilmTarget, CamIsAddedToANameWithoutExtensionWhateverTheDirectory) {
    struct Case {
        const char* dir;
        const char* name;
        const char* target;
    };
    const Case cases[] = {
        {"C:\\Films", "morning", "C:\\Films\\morning.cam"},
        {"C:\\Films", "morning.flm", "C:\\Films\\morning.flm"},
        {"C:\\My.Films", "morning", "C:\\My.Films\\morning.cam"},
        {"C:\\Films", ".morning", "C:\\Films\\.morning.cam"},
        {"C:\\Films", "a.b.c", "C:\\Films\\a.b.c"},
    };
    // Only the name is searched for an extension, so "C:\\My.Films" doesn't count as one. A
    // leading dot isn't one either, and ".morning" becomes ".morning.cam", while "a.b.c" already
    // ends in an extension and is kept.
    for (const Case& c : cases) EXPECT_EQ(RenameFilmTarget(c.dir, c.name), c.target) << c.dir << " " << c.name;
}

TEST_F(RenameFilmTest, DialogShowsTheFilmsTexts) {
    Run([&](CRenameFilmDlg& d) {
        EXPECT_EQ(d.GetDlgItemText(kRenameFilmLocation), temp + "\\FILM0000.CAM");
        EXPECT_EQ(d.GetDlgItemText(kRenameFilmDirectory), films);
        EXPECT_EQ(d.GetDlgItemText(kRenameFilmNewName), "FILM0000.CAM");
        EXPECT_EQ(d.GetWindowText(), "Rename A Film");
        ui.Click(d, IDCANCEL);
    });
    EXPECT_TRUE(Exists("game/TEMP/FILM0000.CAM"));  // Cancel leaves the film where it is
}

TEST_F(RenameFilmTest, SaveMovesTheFilmAndKeepsTheDirectory) {
    const std::string other = box.Doc("game\\Other.Films");
    const int result = Run([&](CRenameFilmDlg& d) {
        ui.Type(d, kRenameFilmDirectory, other);
        // Typed without an extension, so the film arrives as morning.cam.
        ui.Type(d, kRenameFilmNewName, "morning");
        ui.Click(d, kRenameFilmSave);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaved});
    EXPECT_EQ(Read("game/Other.Films/morning.cam"), "SR FILM@*! the new film");
    EXPECT_FALSE(Exists("game/TEMP/FILM0000.CAM"));
    // A successful save makes the typed directory the films directory of the program, so the next
    // film is offered there.
    EXPECT_EQ(g_System.GetDir(kDirFilms), other);
}

TEST_F(RenameFilmTest, AnExistingFilmIsReplacedOnlyWhenTheUserSaysYes) {
    // The answers are used up in order, one for each overwrite question: the first Save gets No,
    // the second Yes.
    ui.AnswerMessageBox(IDNO);
    ui.AnswerMessageBox(IDYES);
    // The count proves that both clicks were reached; checks inside a script that never ran would
    // otherwise pass unnoticed.
    int clicks = 0;
    const int result = Run([&](CRenameFilmDlg& d) {
        // "old" becomes old.cam, which already exists in FILMS, so the question is asked.
        ui.Type(d, kRenameFilmNewName, "old");
        ui.Click(d, kRenameFilmSave);  // No: nothing changes, the dialog stays
        ++clicks;
        EXPECT_EQ(Read("game/FILMS/old.cam"), "SR FILM@*! an old film");
        EXPECT_TRUE(Exists("game/TEMP/FILM0000.CAM"));
        ui.Click(d, kRenameFilmSave);  // Yes
        ++clicks;
    });
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kOverwrite, kOverwrite, kSaved}));
    EXPECT_EQ(Read("game/FILMS/old.cam"), "SR FILM@*! the new film");
    EXPECT_FALSE(Exists("game/TEMP/FILM0000.CAM"));
}

// A move that fails after Yes keeps the old film: nothing is deleted before the move.
TEST_F(RenameFilmTest, AFailedOverwriteKeepsBothFilms) {
    ui.AnswerMessageBox(IDYES);
    std::filesystem::remove(box.dir().path() / "game/TEMP/FILM0000.CAM");
    box.Write("game/TEMP/FILM0000.CAM/inside", "");  // the "film" cannot be moved: a folder
    const int result = Run([&](CRenameFilmDlg& d) {
        // The target exists, so the overwrite question comes before the move is tried, and the
        // error box follows the Yes.
        ui.Type(d, kRenameFilmNewName, "old.cam");
        ui.Click(d, kRenameFilmSave);
        // A failed save leaves the dialog open, so Cancel is what ends it and gives IDCANCEL.
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kOverwrite, kSaveFailed}));
    EXPECT_EQ(Read("game/FILMS/old.cam"), "SR FILM@*! an old film");
}

TEST_F(RenameFilmTest, SavingIntoAMissingDirectoryFailsAndKeepsTheSetting) {
    const int result = Run([&](CRenameFilmDlg& d) {
        ui.Type(d, kRenameFilmDirectory, box.Doc("game\\NoSuchDir"));
        ui.Click(d, kRenameFilmSave);
        // Checked inside the script, while the failed save is the only one so far; the list grows
        // again with the next click.
        EXPECT_EQ(Boxes(), std::vector<std::string>{kSaveFailed});
        // The user corrects the name and tries again.
        ui.Type(d, kRenameFilmDirectory, films);
        ui.Click(d, kRenameFilmSave);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Read("game/FILMS/FILM0000.CAM"), "SR FILM@*! the new film");
    EXPECT_EQ(g_System.GetDir(kDirFilms), films);
}

TEST_F(RenameFilmTest, EmptyNameIsRefusedVisibly) {
    const int result = Run([&](CRenameFilmDlg& d) {
        // A name of blanks counts as empty. It is refused with the same error box as a bad path,
        // and the dialog stays open for another try.
        ui.Type(d, kRenameFilmNewName, "  ");
        ui.Click(d, kRenameFilmSave);
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaveFailed});
    EXPECT_TRUE(Exists("game/TEMP/FILM0000.CAM"));
}

// Texts are used whole: a directory of more than 59 characters is not cut.
TEST_F(RenameFilmTest, LongDirectoryAndNameAreUsedWhole) {
    // The relative path alone is 5 + 40 + 1 + 40 = 86 characters, well past 59 even before the
    // sandbox folder is put in front.
    const std::string longDir = "game/" + std::string(40, 'd') + "/" + std::string(40, 'e');
    box.Write(longDir + "/keep.txt", "");
    const std::string longName(70, 'n');
    const int result = Run([&](CRenameFilmDlg& d) {
        ui.Type(d, kRenameFilmDirectory, box.Doc(longDir));
        ui.Type(d, kRenameFilmNewName, longName);
        ui.Click(d, kRenameFilmSave);
    });
    EXPECT_EQ(result, IDOK);
    // The saved name is 70 + 4 = 74 characters, so a cut in either the directory or the name would
    // make this read miss the file.
    EXPECT_EQ(Read(longDir + "/" + longName + ".cam"), "SR FILM@*! the new film");
    EXPECT_EQ(g_System.GetDir(kDirFilms), box.Doc(longDir));
}

TEST_F(RenameFilmTest, SavingUnderItsOwnNameMovesNothingAndAsksNothing) {
    const int result = Run([&](CRenameFilmDlg& d) {
        // The name is still FILM0000.CAM, so source and target are the same file. The target
        // exists, yet no overwrite question may appear: the list below holds only the success box.
        ui.Type(d, kRenameFilmDirectory, temp);
        ui.Click(d, kRenameFilmSave);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaved});
    EXPECT_EQ(Read("game/TEMP/FILM0000.CAM"), "SR FILM@*! the new film");
}

TEST_F(RenameFilmTest, DeleteRemovesTheFilmAndClosesEitherWay) {
    EXPECT_EQ(Run([&](CRenameFilmDlg& d) { ui.Click(d, kRenameFilmDelete); }), IDOK);
    EXPECT_FALSE(Exists("game/TEMP/FILM0000.CAM"));
    // The film is already gone, so this delete fails. The dialog still closes with IDOK, and only
    // the second box tells the two runs apart.
    EXPECT_EQ(Run([&](CRenameFilmDlg& d) { ui.Click(d, kRenameFilmDelete); }), IDOK);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"File has been successfully deleted!", "Error deleting File!"}));
}

TEST_F(RenameFilmTest, BrowseTakesOnlyAnExistingDirectory) {
    const std::string other = box.Doc("game\\Other.Films");
    struct Case {
        const char* what;
        // An empty optional means that the user cancelled the folder dialog, which is not the same
        // as a dialog that returned an empty path.
        std::optional<std::string> answer;
        std::string expected;
    };
    const Case cases[] = {
        {"an existing directory", other, other},
        {"a missing directory", box.Doc("game\\Gone"), "typed"},
        {"an empty path", std::string(), "typed"},
        {"cancelled", std::nullopt, "typed"},
    };
    for (const Case& c : cases) {
        ui.AnswerDirectoryDialog(c.answer);
        Run([&](CRenameFilmDlg& d) {
            // A text that none of the answers contains, so an unchanged field can be told from one
            // that was filled in.
            ui.Type(d, kRenameFilmDirectory, "typed");
            ui.Click(d, kRenameFilmBrowse);
            EXPECT_EQ(d.GetDlgItemText(kRenameFilmDirectory), c.expected) << c.what;
            ui.Click(d, IDCANCEL);
        });
    }
}

// A listed film that was never made (the camera could not open its file) is not offered:
// saving it could only fail.
TEST_F(RenameFilmTest, EveryListedFilmIsOfferedOnceAndTheListIsFreed) {
    // The name queue and its numbering are global, so they are cleared first for the names to
    // start at FILM0000.CAM.
    reset_film_module();
    // Each film made after its name was given, as the camera makes them.
    std::filesystem::remove(box.dir().path() / "game/TEMP/FILM0000.CAM");
    new_film_name();
    box.Write("game/TEMP/FILM0000.CAM", "SR FILM@*! the new film");
    new_film_name();  // FILM0001.CAM: no file
    // This name is FILM0002.CAM: the number moves on with each name given, whether or not the film
    // before it was made.
    new_film_name();
    box.Write("game/TEMP/FILM0002.CAM", "SR FILM@*! a third film");
    std::vector<std::string> shown;
    // One script for each dialog expected, registered before the offer starts, since
    // OfferRecordedFilms runs them one after the other.
    for (int i = 0; i < 2; ++i) {
        ui.OnNextModal([&](CWnd& w) {
            auto& d = static_cast<CRenameFilmDlg&>(w);
            shown.push_back(d.GetDlgItemText(kRenameFilmLocation) + "|" + d.GetDlgItemText(kRenameFilmNewName) + "|" +
                            d.GetDlgItemText(kRenameFilmDirectory));
            // Cancelling the first film doesn't stop the offer; the second is still shown.
            ui.Click(d, IDCANCEL);
        });
    }
    OfferRecordedFilms();
    EXPECT_EQ(shown, (std::vector<std::string>{temp + "\\FILM0000.CAM|FILM0000.CAM|" + films,
                                               temp + "\\FILM0002.CAM|FILM0002.CAM|" + films}));
    std::string name;
    // The queue is empty afterwards, and the name without a file has been taken from it too.
    EXPECT_FALSE(next_queued_film_name(&name));
    reset_film_module();
}
