/*
 * Holds the current variation, group and waypoint of a mission window and carries out the edits
 * made on them. Selection runs downwards: a new variation selects the group again, a group selects
 * its first waypoint, and SelectWaypoint refreshes the property sheets and reports the result to
 * the map bar. Edits go through the mission library and are recorded in the shared undo buffer,
 * removals before the data goes and insertions after it exists. They finish with a selection call,
 * which brings the sheets and the map up to date.
 */
#include "editor/msn_view.h"

#include <algorithm>

#include "editor/editor_globals.h"
#include "editor/main_frame.h"
#include "editor/map_bar_window.h"
#include "editor/msn_doc.h"
#include "editor/undo_buffer.h"

CMsnView::CMsnView() : m_missionSheet(this), m_groupSheet(this), m_waypointSheet(this) {
    m_missionSheet.CreatePages();
    m_groupSheet.CreatePages();
    m_waypointSheet.CreatePages();
    BindCommands();
}

CMsnView::~CMsnView() {
    // The undo buffer is shared and takes this view with its records, so it must let go of the
    // view before the view is gone.
    g_UndoBuffer.ForgetView(this);
    m_mapBar.reset();
}

CMsnDoc* CMsnView::GetMsnDoc() const { return static_cast<CMsnDoc*>(GetDocument()); }
CMission& CMsnView::Mission() const { return GetMsnDoc()->GetMission(); }

int CMsnView::GroupCount() const { return Mission().GetCore()->groupCount; }
int CMsnView::VariationCount() const { return Mission().GetCore()->variationCount; }

int CMsnView::WaypointCount() const {
    // No group and no plan both give 0, so callers can treat them as an empty path.
    if (m_group < 0) return 0;
    const GroupPlan* plan = Mission().GetCore()->Plan(m_group, m_variation);
    return plan ? plan->waypointCount : 0;
}

void CMsnView::MarkModified() { GetMsnDoc()->SetModifiedFlag(true); }

// Call this before changing the selected indices, because edits still waiting in a sheet belong to
// the old selection.
void CMsnView::PromptSheets(bool mission, bool group, bool waypoint) {
    if (mission) m_missionSheet.PromptApply();
    if (group) m_groupSheet.PromptApply();
    if (waypoint) m_waypointSheet.PromptApply();
}

// ---- Selection ----

int CMsnView::SelectVariation(int n) {
    // An index out of range changes nothing; the return value tells the caller which variation is
    // selected now.
    if (n < 0 || n >= VariationCount()) return m_variation;
    PromptSheets(true, true, true);
    m_variation = n;
    // Selecting the same group again also moves the waypoint to the first one and refreshes the
    // sheets, since the path may differ between variations.
    SelectGroup(m_group);
    return m_variation;
}

int CMsnView::NextVariation() {
    const int count = VariationCount();
    // Wraps round: with three variations, 2 is followed by 0, and PrevVariation goes from 0 back
    // to 2.
    return SelectVariation(m_variation + 1 >= count ? 0 : m_variation + 1);
}

int CMsnView::PrevVariation() {
    return SelectVariation(m_variation <= 0 ? VariationCount() - 1 : m_variation - 1);
}

int CMsnView::SelectGroup(int n) {
    // Here -1 is a valid choice and means no group; other numbers outside the range leave the
    // selection alone.
    if (n >= GroupCount() || n < -1) return m_group;
    PromptSheets(false, true, true);
    m_group = n;
    SelectWaypoint(0);
    return m_group;
}

int CMsnView::NextGroup() {
    const int count = GroupCount();
    return SelectGroup(m_group + 1 >= count ? 0 : m_group + 1);
}

int CMsnView::PrevGroup() { return SelectGroup(m_group <= 0 ? GroupCount() - 1 : m_group - 1); }

// An index outside the path keeps the present waypoint if that still fits. With waypoint 7
// selected and a path of four, asking for 7 gives 0; an empty path gives -1.
int CMsnView::SelectWaypoint(int n) {
    if (m_group < 0) {
        m_waypoint = -1;
    } else if (n >= 0 && n < WaypointCount()) {
        m_waypoint = n;
    } else if (m_waypoint >= WaypointCount()) {
        // The path got shorter than the kept index (another group or variation).
        m_waypoint = WaypointCount() > 0 ? 0 : -1;
    }
    // Runs even when the index stays the same; the paste commands rely on this to show the new
    // contents.
    m_missionSheet.UpdateAll();
    m_groupSheet.UpdateAll();
    m_waypointSheet.UpdateAll(1);
    ShowSelection();
    return m_waypoint;
}

int CMsnView::NextWaypoint() {
    const int count = WaypointCount();
    if (count == 0) return m_waypoint;
    return SelectWaypoint(m_waypoint + 1 >= count ? 0 : m_waypoint + 1);
}

int CMsnView::PrevWaypoint() {
    const int count = WaypointCount();
    if (count == 0) return m_waypoint;
    return SelectWaypoint(m_waypoint <= 0 ? count - 1 : m_waypoint - 1);
}

void CMsnView::SetEditMode(int mode) {
    // Kept as well as passed on, so a map bar created later can be given the mode in
    // OnInitialUpdate.
    m_editMode = mode;
    if (m_toolMode) m_toolMode(mode);
}

void CMsnView::ShowSelection() {
    if (m_selectionShown) m_selectionShown(m_group, m_variation, m_waypoint);
}

void CMsnView::SetCaption() {
    if (CDocument* doc = GetDocument(); doc && doc->GetFrame())
        doc->GetFrame()->SetWindowText(Mission().GetMissionTitle());
}

void CMsnView::RefreshSheets(int source) {
    // The sheet named by source is left as it is while the others are refilled.
    if (source != kSheetMission) m_missionSheet.UpdateAll();
    if (source != kSheetGroup) m_groupSheet.UpdateAll();
    if (source != kSheetWaypoint) m_waypointSheet.UpdateAll(0);
    ShowSelection();
    SetCaption();
}

void CMsnView::OnSelectionChanged() { ShowSelection(); }

// ---- Edits ----

int CMsnView::NewVariation(int n) {
    CMission& m = Mission();
    // Taken before the add to find where the new one lands: with three variations, -1 or 3 means
    // the end, index 3, while 1 stays 1.
    const int before = VariationCount();
    const int r = m.AddVariation(m_variation, n);
    if (r != 0) return r;
    const int at = (n < 0 || n >= before) ? before : n;
    MarkModified();
    g_UndoBuffer.RecordInsertedVariation(this, at);
    SelectVariation(at);
    return 0;
}

int CMsnView::DeleteVariation() {
    if (VariationCount() <= 1) return kMissionBadIndex;  // a mission keeps one variation
    if (!AskAreYouSure()) return kEditDeclined;
    const int v = m_variation;
    // Recorded while the variation still exists; after the deletion there would be nothing left to
    // copy.
    g_UndoBuffer.RecordRemovedVariation(this, v);
    const int r = Mission().DeleteVariation(v);
    if (r != 0) return r;
    MarkModified();
    // The old index may now lie past the end, so a valid one is set before SelectVariation prompts
    // the sheets. Deleting 2 of 0 to 2 then selects 1.
    m_variation = 0;
    SelectVariation(v > 0 ? v - 1 : 0);
    return 0;
}

int CMsnView::NewGroup(int n) {
    if (GroupCount() >= kEditorMaxGroups) return kMissionNoSpace;
    CMission& m = Mission();
    const int r = m.AddGroup(n);
    if (r != 0) return r;
    // GroupCount already includes the new group here, so with four groups before, -1 gives 5 - 1 =
    // 4.
    const int at = (n < 0 || n >= GroupCount()) ? GroupCount() - 1 : n;
    MarkModified();
    g_UndoBuffer.RecordInsertedGroup(this, at);
    SelectGroup(at);
    return 0;
}

int CMsnView::DeleteGroup() {
    if (m_group < 0 || GroupCount() <= 1) return kMissionBadIndex;
    if (!AskAreYouSure()) return kEditDeclined;
    const int g = m_group;
    g_UndoBuffer.RecordRemovedGroup(this, g);
    const int r = Mission().DeleteGroup(g);
    if (r != 0) return r;
    MarkModified();
    // The deleted group's number may now mean another group or none, so nothing is selected until
    // SelectGroup picks the neighbour.
    m_group = -1;
    SelectGroup(g > 0 ? g - 1 : (GroupCount() > 0 ? 0 : -1));
    return 0;
}

// With five waypoints the index is held to 1 through 4, so the first keeps its place and an
// insertion at 4 goes in front of the last.
int CMsnView::InsertWaypoint(int index, int32_t x, int32_t y) {
    if (m_group < 0) return kMissionBadIndex;
    const int count = WaypointCount();
    if (count >= kEditorMaxWaypoints) return kMissionNoSpace;
    // A new waypoint goes between the starting point and the ending point.
    index = std::clamp(index, count > 0 ? 1 : 0, std::max(count - 1, 0));
    // Pending sheet edits belong to the waypoint selected now, and the insertion can shift its
    // index, so they are settled first.
    m_waypointSheet.PromptApply();
    const int r = Mission().InsertWaypoint(m_group, m_variation, index);
    if (r != 0) return r;
    if (GroupPlan* plan = Mission().GetCore()->Plan(m_group, m_variation)) {
        plan->waypoints[index].x = x;
        plan->waypoints[index].y = y;
    }
    // The record holds the waypoint where it stands.
    g_UndoBuffer.RecordInsertedWaypoint(this, m_group, m_variation, index);
    m_waypointSheet.PromptApply();
    SelectWaypoint(index);
    return 0;
}

int CMsnView::DeleteWaypoint() {
    const int count = WaypointCount();
    // A path of three waypoints therefore lets just index 1 go, and one of two lets none go.
    if (m_waypoint <= 0 || m_waypoint >= count - 1) return kMissionBadIndex;  // start and end stay
    if (!AskAreYouSure()) return kEditDeclined;
    // Settles pending edits before the undo record is made, so that the record holds the waypoint
    // as it stands at deletion.
    m_waypointSheet.PromptApply();
    const int w = m_waypoint;
    g_UndoBuffer.RecordRemovedWaypoint(this, m_group, m_variation, w);
    const int r = Mission().DeleteWaypoint(m_group, m_variation, w);
    if (r != 0) return r;
    MarkModified();
    m_waypoint = w - 1;
    SelectWaypoint(w - 1);
    m_waypointSheet.PromptApply();
    return 0;
}

// ---- Special Clipboard ----

int CMsnView::CutWaypoint() {
    // The copy is made first, so the clipboard changes even when the deletion is declined or not
    // allowed.
    CopyWaypoint();
    return DeleteWaypoint();
}

int CMsnView::CutGroup() {
    CopyGroup();
    return DeleteGroup();
}

void CMsnView::CopyWaypoint() {
    if (m_group >= 0 && m_waypoint >= 0) g_UndoBuffer.CopyWaypoint(this, m_group, m_variation, m_waypoint);
}

void CMsnView::CopyFlightPath() {
    if (m_group >= 0) g_UndoBuffer.CopyFlightPath(this, m_group, m_variation);
}

void CMsnView::CopyGroup() {
    if (m_group >= 0) g_UndoBuffer.CopyGroup(this, m_group);
}

bool CMsnView::CanPasteInsert() const {
    if (g_UndoBuffer.ClipboardHasGroup()) return GroupCount() < kEditorMaxGroups;
    if (g_UndoBuffer.ClipboardHasWaypoint()) return m_group >= 0 && WaypointCount() < kEditorMaxWaypoints;
    return false;
}

bool CMsnView::CanPasteReplace() const {
    if (g_UndoBuffer.ClipboardHasGroup()) return m_group >= 0;
    if (g_UndoBuffer.ClipboardHasWaypoint()) return m_waypoint >= 0;
    if (g_UndoBuffer.ClipboardHasFlightPath()) return m_group >= 0;
    return false;
}

void CMsnView::PasteSpecialInsert() {
    if (g_UndoBuffer.ClipboardHasWaypoint()) {
        if (m_group < 0) return;
        const int count = WaypointCount();
        // Repeats the clamp of InsertWaypoint, which does not return the index it used; the paste
        // must hit the same one.
        const int at = std::clamp(m_waypoint, count > 0 ? 1 : 0, std::max(count - 1, 0));
        // The position 0, 0 is a placeholder that the paste then replaces. A failed insertion must
        // stop here, or the paste would overwrite an existing waypoint.
        if (InsertWaypoint(at, 0, 0) != 0) return;
        g_UndoBuffer.PasteWaypoint(this, m_group, m_variation, at);
        MarkModified();
        SelectWaypoint(at);
    } else if (g_UndoBuffer.ClipboardHasGroup()) {
        // The -1 appends, so the new group is the last one. NewGroup selects it before it is
        // filled, hence the second SelectGroup after the paste.
        if (NewGroup(-1) != 0) return;
        const int g = GroupCount() - 1;
        g_UndoBuffer.PasteGroup(this, g);
        MarkModified();
        SelectGroup(g);
    } else if (g_UndoBuffer.ClipboardHasVariation()) {
        if (NewVariation(-1) != 0) return;
        const int v = VariationCount() - 1;
        g_UndoBuffer.PasteVariation(this, v);
        MarkModified();
        SelectVariation(v);
    }
}

void CMsnView::PasteSpecialReplace() {
    if (g_UndoBuffer.ClipboardHasFlightPath()) {
        if (m_group < 0) return;
        // The old path is recorded before the paste overwrites it; the other replacements below
        // keep the same order.
        g_UndoBuffer.RecordRemovedFlightPath(this, m_group, m_variation);
        g_UndoBuffer.PasteFlightPath(this, m_group, m_variation);
        MarkModified();
        // The pasted path may be shorter: with waypoint 6 selected and four pasted, 3 is selected.
        SelectWaypoint(std::min(m_waypoint, WaypointCount() - 1));
    } else if (g_UndoBuffer.ClipboardHasWaypoint()) {
        if (m_group < 0 || m_waypoint < 0) return;
        g_UndoBuffer.RecordRemovedWaypoint(this, m_group, m_variation, m_waypoint);
        g_UndoBuffer.PasteWaypoint(this, m_group, m_variation, m_waypoint);
        MarkModified();
        SelectWaypoint(m_waypoint);
    } else if (g_UndoBuffer.ClipboardHasGroup()) {
        if (m_group < 0) return;
        g_UndoBuffer.RecordRemovedGroup(this, m_group);
        g_UndoBuffer.PasteGroup(this, m_group);
        MarkModified();
        SelectGroup(m_group);
    } else if (g_UndoBuffer.ClipboardHasVariation()) {
        g_UndoBuffer.RecordRemovedVariation(this, m_variation);
        g_UndoBuffer.PasteVariation(this, m_variation);
        MarkModified();
        SelectVariation(m_variation);
    }
}

// ---- Window ----

void CMsnView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    SelectGroup(0);
    SetCaption();
    if (!m_mapBar && IsWindow()) {
        m_mapBar = std::make_unique<CMapBarWnd>(this);
        if (m_mapBar->Create(this)) {
            CMapBarWnd* bar = m_mapBar.get();
            // Handlers set earlier are kept. The one made here holds a plain pointer to the bar,
            // so it is valid just as long as m_mapBar keeps that bar.
            if (!m_selectionShown)
                m_selectionShown = [bar](int g, int v, int w) {
                    bar->SetSelection(g, v, w);
                    if (g_pMainFrame) g_pMainFrame->UpdateStatus();
                };
            if (!m_toolMode) m_toolMode = [bar](int mode) { bar->SetToolMode(mode); };
            bar->SetToolMode(m_editMode);
            // SelectGroup ran before the bar existed, so the selection is sent once more; the tool
            // mode above is passed on for the same reason.
            ShowSelection();
        } else {
            m_mapBar.reset();
        }
    }
}

LRESULT CMsnView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // A size message can arrive before the bar or its window exists, so both are checked.
    if (msg == WM_SIZE && m_mapBar && m_mapBar->IsWindow()) {
        // The bar covers the whole client area.
        RECT c{};
        GetClientRect(&c);
        m_mapBar->MoveWindow(c);
        m_mapBar->Layout(c.right, c.bottom);
    }
    return CView::WindowProc(msg, wParam, lParam);
}
