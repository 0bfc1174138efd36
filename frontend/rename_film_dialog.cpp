/*
 * Lets the player keep, delete or skip each queued film, and keeps the film directory setting in
 * step with the last successful save. OfferRecordedFilms walks the name queue and fills the
 * dialog's three strings before each modal run; DoDataExchange ties them to the controls. The
 * button handlers then work from the control texts, and saving passes through RenameFilmTarget
 * before any file is touched. Save and delete end the dialog, while a refused or failed save
 * leaves it open for another try.
 */
#include "frontend/rename_film_dialog.h"

#include "core/system.h"
#include "films/film_files.h"
#include "films/film_recorder.h"
#include "platform/base/files.h"
#include "platform/ui/common_dialogs.h"

namespace {

// Fallback texts, used when the string resource for an id loads as empty.
constexpr struct {
    int id;
    const char* text;
} kRenameStrings[] = {
    {kFilmDeletedMessage, "File has been successfully deleted!"},
    {kFilmDeleteFailedMessage, "Error deleting File!"},
    {kFilmSavedMessage, "File has been successfully saved!"},
    {kFilmSaveFailedMessage, "Error saving file!\nMake sure that the new directory and filename are valid."},
    {kFilmOverwriteMessage, "A film already exists with that name. Do you wish to overwrite the existing file?"},
};

std::string Text(int id) {
    std::string text = ui::LoadString(static_cast<UINT>(id));
    if (!text.empty()) return text;
    for (const auto& s : kRenameStrings)
        if (s.id == id) return s.text;
    return {};
}

// An empty string counts as blank too: the search finds nothing and gives npos.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

std::string RenameFilmTarget(const std::string& directory, const std::string& name) {
    std::string file = name;
    // The first dot decides: "duel" becomes "duel.cam", "duel.v2" stays as it is, and ".duel"
    // becomes ".duel.cam".
    const size_t dot = file.find('.');
    if (dot == std::string::npos || dot == 0) file += ".cam";
    return directory + "\\" + file;
}

CRenameFilmDlg::CRenameFilmDlg() : CDialog(kRenameFilmDialog) {
    BindCommand(kRenameFilmSave, BN_CLICKED, &CRenameFilmDlg::OnSaveFilm);
    BindCommand(kRenameFilmDelete, BN_CLICKED, &CRenameFilmDlg::OnDeleteFilm);
    BindCommand(kRenameFilmBrowse, BN_CLICKED, &CRenameFilmDlg::OnBrowse);
}

bool CRenameFilmDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    return true;
}

void CRenameFilmDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kRenameFilmDirectory, m_strFilmDir);
    DDX_Text(pDX, kRenameFilmNewName, m_strNewName);
    DDX_Text(pDX, kRenameFilmLocation, m_strLocation);
}

void CRenameFilmDlg::OnSaveFilm() {
    const std::string source = GetDlgItemText(kRenameFilmLocation);
    const std::string directory = GetDlgItemText(kRenameFilmDirectory);
    const std::string name = GetDlgItemText(kRenameFilmNewName);
    if (IsBlank(name) || IsBlank(directory)) {
        AfxMessageBox(Text(kFilmSaveFailedMessage), MB_OK);
        return;
    }
    const std::string target = RenameFilmTarget(directory, name);
    // Saving a film under its own name moves nothing.
    const bool same = IsSameFilmFile(source, target);
    // A film saved under its own name skips this question, since its target exists by definition.
    if (!same && platform::FileExists(target)) {
        if (AfxMessageBox(Text(kFilmOverwriteMessage), MB_YESNO) != IDYES) return;
    }
    // The old film is replaced only by a complete new one: a failure loses neither.
    if (same || MoveFilmFile(source, target)) {
        AfxMessageBox(Text(kFilmSavedMessage), MB_OK);
        // OfferRecordedFilms reads this setting again for each film, so the directory chosen here
        // is the one proposed for the next film.
        g_System.SetDir(kDirFilms, directory);
        EndDialog(IDOK);
    } else {
        AfxMessageBox(Text(kFilmSaveFailedMessage), MB_OK);
    }
}

void CRenameFilmDlg::OnDeleteFilm() {
    const bool deleted = DeleteFile(GetDlgItemText(kRenameFilmLocation));
    AfxMessageBox(Text(deleted ? kFilmDeletedMessage : kFilmDeleteFailedMessage), MB_OK);
    EndDialog(IDOK);
}

void CRenameFilmDlg::OnBrowse() {
    const std::string previous = GetDlgItemText(kRenameFilmDirectory);
    // Browsing starts in the typed directory if it exists, otherwise in the film directory
    // setting.
    std::string path = !previous.empty() && g_System.DirectoryExists(previous) ? previous : g_System.GetDir(kDirFilms);
    if (BrowseForDirectory(this, "Film Directory", path) && !path.empty() && g_System.DirectoryExists(path)) {
        SetDlgItemText(kRenameFilmDirectory, path);
    } else {
        // Puts back the text as it was, even when browsing started from the setting instead.
        SetDlgItemText(kRenameFilmDirectory, previous);
    }
}

void OfferRecordedFilms() {
    CRenameFilmDlg dlg;
    std::string name;
    while (next_queued_film_name(&name)) {
        const std::string location = g_System.GetDir(kDirTemp) + "\\" + name;
        // A name whose film the camera never made (its file could not be opened) offers
        // nothing to keep.
        if (!platform::FileExists(location)) continue;
        // One dialog object serves all the films, so all three strings must be set anew before
        // each run.
        dlg.m_strLocation = location;
        dlg.m_strFilmDir = g_System.GetDir(kDirFilms);
        dlg.m_strNewName = name;
        dlg.DoModal();
    }
    clear_film_name_queue();
}
