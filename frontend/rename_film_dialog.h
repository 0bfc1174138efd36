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
// frame. Controls (x, y, cx, cy in dialog units), for a layout in dialog units:
//   edit 1150             81, 76, 125 x 14      edit 1149               81, 55, 125 x 15
//   "..." 1231           211, 55,  15 x 14      "&Save Film" 1173       23, 105, 50 x 14
//   "&Delete Film" 1170   93, 105, 50 x 14      Cancel                 163, 105, 50 x 14
//   centred notice         9,  8, 221 x 23      "Current Film Location:" 7, 38, 71 x 10
//   "Film Directory :"    28, 58,  50 x 10      "New File Name :"       22, 78, 56 x 10
//   text 1232             83, 38, 125 x 10
// The list below is in the order the automatic layout reads (each label before its control).
inline const DialogResource kRenameFilmDialog{219, "Rename A Film", {
    {Control::Static, IDC_STATIC,
     "You have recorded a new film!\n If you would like to keep it you should save it in your film directory.",
     Style::Centre},
    {Control::Static, IDC_STATIC, "Current Film Location:"},
    {Control::Static, kRenameFilmLocation, ""},
    {Control::Edit, kRenameFilmDirectory, "Film Directory :"},
    {Control::Button, kRenameFilmBrowse, "..."},
    {Control::Edit, kRenameFilmNewName, "New File Name :"},
    {Control::Button, kRenameFilmSave, "&Save Film", Style::DefaultButton},
    {Control::Button, kRenameFilmDelete, "&Delete Film"},
    {Control::Button, IDCANCEL, "Cancel"},
}};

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

// What the front-end rooms do on entry: every film named in the new-film list is offered
// in the dialog, one after the other; then the list is freed.
void OfferRecordedFilms();
