// The view of a mission window: the editing selection (variation, group, waypoint) and
// the map's edit mode, the three property sheets, and every edit that inserts, deletes,
// cuts, copies or pastes a piece of the mission. Every insert and delete records itself in
// the undo buffer before (delete) or after (insert) it changes the mission, and only then
// selects.
#pragma once

#include <functional>
#include <memory>

#include "editor/editor_sheets.h"
#include "platform/ui/doc_view.h"

class CMsnDoc;
class CMission;
class CMapBarWnd;

// Limits of the editor's commands.
inline constexpr int kEditorMaxGroups = 20;
inline constexpr int kEditorMaxWaypoints = 16;

// Edit modes of the map.
enum EditMode : int {
    kEditSelect = 0,
    kEditAddWaypoints = 1,
    kEditStartingPoint = 2,
    kEditPrimaryTarget = 3,
    kEditSecondaryTarget = 4,
};

// The result of an edit the user declined at "Are you sure?".
inline constexpr int kEditDeclined = -1;

class CMsnView : public CView {
public:
    CMsnView();
    ~CMsnView() override;

    CMsnDoc* GetMsnDoc() const;
    CMission& Mission() const;

    int GetCurrentVariation() const { return m_variation; }
    int GetCurrentGroup() const { return m_group; }
    int GetCurrentWaypoint() const { return m_waypoint; }
    int GetEditMode() const { return m_editMode; }
    // Waypoints of the current group's flight path in the current variation (0 when none).
    int WaypointCount() const;
    int GroupCount() const;
    int VariationCount() const;

    // Selection; each returns the resulting index.
    int SelectVariation(int n);
    int NextVariation();
    int PrevVariation();
    int SelectGroup(int n);
    int NextGroup();
    int PrevGroup();
    int SelectWaypoint(int n);
    int NextWaypoint();
    int PrevWaypoint();
    void SetEditMode(int mode);

    void ShowMissionProperties() { m_missionSheet.Show(false); }
    void ShowGroupProperties() { m_groupSheet.Show(false); }
    void ShowWaypointProperties() { m_waypointSheet.Show(false); }
    // After a change through sheet `source` (0: none) the other sheets read the mission
    // again, the map shows the selection and the caption takes the mission's title.
    void RefreshSheets(int source);
    // Repeats the selection to the map (the View options changed).
    void OnSelectionChanged();

    // Edits: 0, a mission error code, or kEditDeclined.
    int NewVariation(int n);
    int DeleteVariation();
    int NewGroup(int n);
    int DeleteGroup();
    // Inserts a waypoint at index (between the starting and the ending point) at (x, y).
    // Does not mark the document modified (its map caller does).
    int InsertWaypoint(int index, int32_t x, int32_t y);
    int DeleteWaypoint();

    // The Special Clipboard.
    int CutWaypoint();
    int CutGroup();
    void CopyWaypoint();
    void CopyFlightPath();
    void CopyGroup();
    void PasteSpecialInsert();
    void PasteSpecialReplace();
    // Whether the two paste commands have something fitting to do now.
    bool CanPasteInsert() const;
    bool CanPasteReplace() const;

    // Selects group 0, sets the caption and makes the map control bar (once).
    void OnInitialUpdate() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The map control bar, null until the first update.
    CMapBarWnd* MapBar() const { return m_mapBar.get(); }

    CMissionProperties& MissionSheet() { return m_missionSheet; }
    CGroupProperties& GroupSheet() { return m_groupSheet; }
    CWaypointProperties& WaypointSheet() { return m_waypointSheet; }

    // Where the selection goes to be shown on the map (the map control bar installs it).
    using SelectionShown = std::function<void(int group, int variation, int waypoint)>;
    void SetSelectionShown(SelectionShown shown) { m_selectionShown = std::move(shown); }
    // The map's tool mode follows the edit mode (the map control bar installs it).
    void SetToolModeSink(std::function<void(int)> sink) { m_toolMode = std::move(sink); }

private:
    void BindCommands();
    void OnCommandId(UINT id);
    // Ctrl+P: the print dialog, then the mission's one page.
    void OnFilePrint();
    void OnUpdateCommand(CCmdUI& ui);
    void PromptSheets(bool mission, bool group, bool waypoint);
    void ShowSelection();
    void SetCaption();
    void MarkModified();

    CMissionProperties m_missionSheet;
    CGroupProperties m_groupSheet;
    CWaypointProperties m_waypointSheet;
    int m_editMode = kEditSelect;
    int m_variation = 0;
    int m_group = -1;
    int m_waypoint = -1;
    SelectionShown m_selectionShown;
    std::function<void(int)> m_toolMode;
    std::unique_ptr<CMapBarWnd> m_mapBar;
};
