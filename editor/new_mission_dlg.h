// The "New Mission" dialog that every new mission shows first: the mission's name, the
// point of view (the player's theater and side, and so the two forces and the era), the
// terrain and the kind of mission. It writes straight into the new document's mission.
#pragma once

#include "platform/ui/dialog.h"

class CMission;

inline constexpr int IDD_NEW_MISSION = 149;
inline constexpr int IDC_NEW_NAME = 1112;
inline constexpr int IDC_NEW_POINT_OF_VIEW = 1113;
inline constexpr int IDC_NEW_TERRAIN = 1114;
inline constexpr int IDC_NEW_ONLINE = 1115;
inline constexpr int IDC_NEW_OFFLINE = 1116;
inline constexpr int IDC_NEW_WHAT_IF = 1117;
inline constexpr int IDC_NEW_HELP = 1111;

// The era of a point of view 1..8 (0 World War II, 1 World War I, 2 Korean War).
int EraOfPointOfView(int pointOfView);
// The force opposing a force: the other side of the same theater.
int OpposingForce(int force);

class CNewMissionDlg : public CDialog {
public:
    explicit CNewMissionDlg(CWnd* parent = nullptr);

    void SetTargetMission(CMission* mission) { m_pMission = mission; }
    // 1..8 after OK, 0 before.
    int GetPointOfView() const { return m_pointOfView; }

    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnOnlineBriefing();
    void OnOfflineMission();
    void OnWhatIfMission();
    void OnHelp();
    void SetKind(int online, int whatIf);

    CMission* m_pMission = nullptr;
    int m_pointOfView = 0;
};
