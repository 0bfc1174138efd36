// "Rename A Film": offered for every film recorded since the player last came back to the
// front end. The film can be moved from the temporary directory into the film directory
// under a name of the player's choice, deleted, or left where it is (Cancel).
#pragma once

#include <string>

#include "platform/ui/dialog.h"

inline constexpr int kRenameFilmDirectory = 1149;
inline constexpr int kRenameFilmNewName = 1150;
inline constexpr int kRenameFilmLocation = 1232;
inline constexpr int kRenameFilmBrowse = 1231;
inline constexpr int kRenameFilmSave = 1173;
inline constexpr int kRenameFilmDelete = 1170;

// Template 219: font 8 "MS Sans Serif"; pop-up, visible, caption, system menu, modal
// frame; controls at their template positions (x, y, cx, cy in dialog units). The template
// gives no size of its own: the dialog is the controls' extent with a 7-unit margin.
inline const DialogResource kRenameFilmDialog{219, "Rename A Film", {
    {Control::Edit, kRenameFilmNewName, "", 0, 0, 0, 81, 76, 125, 14},
    {Control::Edit, kRenameFilmDirectory, "", 0, 0, 0, 81, 55, 125, 15},
    {Control::Button, kRenameFilmBrowse, "...", 0, 0, 0, 211, 55, 15, 14},
    {Control::Button, kRenameFilmSave, "&Save Film", Style::DefaultButton, 0, 0, 23, 105, 50, 14},
    {Control::Button, kRenameFilmDelete, "&Delete Film", 0, 0, 0, 93, 105, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 163, 105, 50, 14},
    {Control::Static, IDC_STATIC,
     "You have recorded a new film!\n If you would like to keep it you should save it in your film directory.",
     Style::Centre, 0, 0, 9, 8, 221, 23},
    {Control::Static, IDC_STATIC, "Current Film Location:", Style::Right, 0, 0, 7, 38, 71, 10},
    {Control::Static, IDC_STATIC, "Film Directory :", Style::Right, 0, 0, 28, 58, 50, 10},
    {Control::Static, IDC_STATIC, "New File Name :", Style::Right, 0, 0, 22, 78, 56, 10},
    {Control::Static, kRenameFilmLocation, "", 0, 0, 0, 83, 38, 125, 10},
}, 0, 237, 126};

// Message strings of the dialog.
inline constexpr int kFilmDeletedMessage = 5428;
inline constexpr int kFilmDeleteFailedMessage = 5429;
inline constexpr int kFilmSavedMessage = 5430;
inline constexpr int kFilmSaveFailedMessage = 5431;
inline constexpr int kFilmOverwriteMessage = 6117;

class CRenameFilmDlg : public CDialog {
public:
    CRenameFilmDlg();
    ~CRenameFilmDlg() override = default;

    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnSaveFilm();
    void OnDeleteFilm();
    void OnBrowse();

    // Exchanged with their controls as plain text, whole (no length limit).
    std::string m_strFilmDir;   // 1149: the directory the film is moved into
    std::string m_strNewName;   // 1150: the name it gets
    std::string m_strLocation;  // 1232: the full path of the recorded film
};

// The file a film is saved as: directory + "\" + name, with ".cam" added to a name that has
// no '.' or whose first '.' is its first character. Only the name is looked at, so a
// directory with a dot in it does not matter.
std::string RenameFilmTarget(const std::string& directory, const std::string& name);

// What the front-end rooms do on entry: every film named in the new-film list whose file
// is in the temporary directory is offered in the dialog, one after the other; then the
// list is freed.
void OfferRecordedFilms();
