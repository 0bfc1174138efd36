// The three property sheets of a mission window: mission, group and waypoint. Their pages
// follow the page protocol of CEditorSheet and CEditorPage.
#pragma once

#include "editor/pinup_sheet.h"

inline constexpr int kSheetMission = 1;
inline constexpr int kSheetGroup = 2;
inline constexpr int kSheetWaypoint = 3;

class CMissionProperties : public CEditorSheet {
public:
    explicit CMissionProperties(CMsnView* view);

protected:
    std::vector<CEditorPage*> MakePages() override;
};

class CGroupProperties : public CEditorSheet {
public:
    explicit CGroupProperties(CMsnView* view);
    // Closes the sheet instead when the view has no current group.
    void UpdateAll() override;

protected:
    std::vector<CEditorPage*> MakePages() override;
    // Every page reads the group again: the General page may have changed the side or the
    // type (airfield lists, limits, labels), the Start and End pages the first and last
    // waypoints of the flight plan.
    void AfterApply() override { ReadPages(); }
};

class CWaypointProperties : public CEditorSheet {
public:
    explicit CWaypointProperties(CMsnView* view);
    // 0 settles pending edits first, 1 re-reads without asking, any other value nothing.
    void UpdateAll(int mode);
    void UpdateAll() override { UpdateAll(0); }

protected:
    std::vector<CEditorPage*> MakePages() override;
};
