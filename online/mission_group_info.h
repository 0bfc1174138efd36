// "Group Information" of a mission group in the Briefing Room: its name, the players flying
// in it (its planes' call signs), the plane or vehicle type, the home and final airfields,
// fuel and bombs. Only the briefing officer edits; everyone else sees the values with the
// editing controls disabled.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/dialog.h"

class CPlayerGroup;
class CGroupList;
struct GroupPlan;

class CMissionGroupInfoDlg : public CDialog {
public:
    static constexpr int kName = 1125, kMembers = 1126, kPlane = 1313, kHome = 1106, kFinal = 1438, kFuel = 1309,
                         kBombs = 1310, kAdd = 1127, kRemove = 1128;
    CMissionGroupInfoDlg(CPlayerGroup* group, CGroupList* list, int32_t key);
    bool OnInitDialog() override;
    void OnPlaneChosen();
    void OnOK() override;
    void OnCancel() override { DestroyWindow(); }
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    int32_t MaxBombs() const { return m_nMaxBombs; }

private:
    GroupPlan* Plan() const;

    CPlayerGroup* m_pGroup;
    CGroupList* m_pList;
    int32_t m_nKey;
    int32_t m_nMaxBombs = 0;
};

// The dialog of a mission group, for the group list to open.
std::unique_ptr<CDialog> MakeMissionGroupInfoDialog(CPlayerGroup* group, CGroupList* list, int32_t key);

// The bomb count of a type's full load (0 for a type without flight data).
int32_t MaxBombsOfType(int32_t type);
// The bombs and fuel a plan takes from the typed values: bombs 0 .. the type's maximum,
// fuel 0 .. 100 percent.
int32_t ClampPlanBombs(int32_t typed, int32_t maxBombs);
int32_t ClampPlanFuel(int32_t typed);
