// The situation map's mission dialogs: "Assign Me a Mission" asks which kind of mission the
// player wants; "Mission Assignment" shows the mission the host offers him.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CAssignMissionDlg : public CDialog {
public:
    static constexpr int kTactical = 1434, kDefensive = 1435, kOffensive = 1436;
    CAssignMissionDlg();
};

class CMissionAssignmentDlg : public CDialog {
public:
    static constexpr int kText = 1147, kAnother = 1460;
    CMissionAssignmentDlg();
    bool OnInitDialog() override;
    std::string m_strText;
    // Accept is disabled when 0.
    bool m_bAcceptAllowed = true;
};
