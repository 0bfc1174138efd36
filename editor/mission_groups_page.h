// The Groups page of the mission sheet: one line per group for the view's variation. It
// drives the view's group selection and adds, deletes and opens groups; it edits nothing
// itself.
#pragma once

#include "editor/pinup_sheet.h"

inline constexpr int IDD_MISSION_GROUPS = 132;
inline constexpr int IDC_GROUPS_LIST = 1097;
inline constexpr int IDC_GROUPS_DELETE = 1098;
inline constexpr int IDC_GROUPS_NEW = 1100;
inline constexpr int IDC_GROUPS_PROPERTIES = 1101;

class CMissionGroupProperties : public CEditorPage {
public:
    explicit CMissionGroupProperties(CEditorSheet* sheet);

protected:
    void LoadData() override;

private:
    void OnGroupSelChange();
    void OnGroupDblClk();
    void OnNewGroup();
    void OnDeleteGroup();
    void OnGroupProperties();
};
