/*
 * Copies pieces of a mission (a waypoint, a flight path, a group, a variation) between a view's
 * mission and the private mission of a snapshot, and builds a clipboard and one step of undo and
 * redo on such snapshots. The helpers copy plan records together with their texts and work in both
 * directions, so Capture and Restore mirror each other. The undo state tells how the recorded
 * piece is reversed: put back, deleted or swapped. The view's own operations may record into this
 * buffer while Undo runs, so the record is moved aside first and the state is set last.
 */
#include "editor/undo_buffer.h"

#include <algorithm>

#include "editor/msn_doc.h"
#include "editor/msn_view.h"

// The buffer is shared between views, so a piece copied from one mission can be pasted into
// another.
CUndoBuffer g_UndoBuffer;

namespace {

// Makes a plan hold n waypoints, keeping the texts in step with the records.
void ResizeRoute(CMission& m, int g, int v, int n) {
    GroupPlan* plan = m.GetCore()->Plan(g, v);
    if (!plan) return;
    // Removes the waypoint before the last one, so the last survives a shorter route: going from 5
    // waypoints to 3 deletes index 3, then index 2, and keeps 0, 1 and the old last one.
    while (plan->waypointCount > n && plan->waypointCount > 1) {
        if (m.DeleteWaypoint(g, v, plan->waypointCount - 2) != 0) break;
    }
    // Growth appends at the end. A refused insert stops the loop, so the route can stay shorter
    // than n and callers must go by the resulting count.
    while (plan->waypointCount < n) {
        if (m.InsertWaypoint(g, v, plan->waypointCount) != 0) break;
        plan = m.GetCore()->Plan(g, v);
    }
    // The delete loop stops at one waypoint or at a refusal. What is still too many is cut off
    // through the count, so n = 0 gives an empty route.
    if (n < plan->waypointCount) plan->waypointCount = std::max(n, 0);
}

// A which of 0 means the primary target, another value the secondary one. The name is kept by the
// mission and not in the target record, so copying the record alone would leave the old name
// beside the new target.
void CopyTarget(const CMission& src, int sg, int sv, CMission& dst, int dg, int dv, int which) {
    const GroupPlan* from = src.GetCore()->Plan(sg, sv);
    GroupPlan* to = dst.GetCore()->Plan(dg, dv);
    if (!from || !to) return;
    (which == 0 ? to->primary : to->secondary) = which == 0 ? from->primary : from->secondary;
    dst.SetTargetName(dg, dv, which, src.GetTargetName(sg, sv, which));
}

// One waypoint with its texts, and what its action names: the target it attacks, the base
// of a starting point, the recovery field of an ending point, the partner of a rendezvous.
void CopyWaypointPiece(const CMission& src, int sg, int sv, int sw, CMission& dst, int dg, int dv, int dw) {
    const GroupPlan* from = src.GetCore()->Plan(sg, sv);
    GroupPlan* to = dst.GetCore()->Plan(dg, dv);
    // Both indexes must lie inside the routes as they stand, otherwise nothing is copied. The
    // destination route therefore has to be long enough before the call.
    if (!from || !to || sw < 0 || sw >= from->waypointCount || dw < 0 || dw >= to->waypointCount) return;
    const MissionWaypoint& w = from->waypoints[sw];
    to->waypoints[dw] = w;
    dst.SetWaypointComment(dg, dv, dw, src.GetWaypointComment(sg, sv, sw));
    dst.SetWaypointNote(dg, dv, dw, src.GetWaypointNote(sg, sv, sw));
    switch (w.action) {
        case kActionAttack:
            // For an attack, arg picks the target: 0 is the primary and 1 the secondary. Only the
            // target in use is carried over.
            if (w.arg == 0 || w.arg == 1) CopyTarget(src, sg, sv, dst, dg, dv, w.arg);
            break;
        case kActionStart:
            to->baseAirfield = from->baseAirfield;
            break;
        case kActionEnd:
            to->recoveryAirfield = from->recoveryAirfield;
            break;
        case kActionWaitForEscort:
        case kActionBeginEscort:
            // The partner is stored in the group and not in the plan, so this changes it for the
            // destination group in all its variations.
            dst.GetCore()->groups[dg].associatedGroup = src.GetCore()->groups[sg].associatedGroup;
            break;
        default:
            break;
    }
}

// A whole plan: its header, call signs, targets with names and every waypoint with its texts.
void CopyPlanPiece(const CMission& src, int sg, int sv, CMission& dst, int dg, int dv) {
    const GroupPlan* from = src.GetCore()->Plan(sg, sv);
    if (!from || !dst.GetCore()->Plan(dg, dv)) return;
    // The length comes first, because the records and texts written below need their waypoints to
    // exist.
    ResizeRoute(dst, dg, dv, from->waypointCount);
    // Fetched only after the resize, which inserts and deletes waypoints in the destination
    // mission.
    GroupPlan* to = dst.GetCore()->Plan(dg, dv);
    for (int i = 0; i < 20; ++i) PlanHeaderWord(*to, i) = PlanHeaderWord(*from, i);
    for (int p = 0; p < kMaxGroupPlanes; ++p) dst.SetCallSign(dg, dv, p, src.GetCallSign(sg, sv, p));
    CopyTarget(src, sg, sv, dst, dg, dv, 0);
    CopyTarget(src, sg, sv, dst, dg, dv, 1);
    // The smaller count covers a resize that a refused insert left short.
    const int n = std::min(from->waypointCount, to->waypointCount);
    for (int w = 0; w < n; ++w) {
        to->waypoints[w] = from->waypoints[w];
        dst.SetWaypointComment(dg, dv, w, src.GetWaypointComment(sg, sv, w));
        dst.SetWaypointNote(dg, dv, w, src.GetWaypointNote(sg, sv, w));
    }
}

// The group-wide values: side and the five after it, name and code.
void CopyGroupInfo(const CMission& src, int sg, CMission& dst, int dg) {
    // Plans are not touched here. For a whole group, Capture and Restore follow this with
    // CopyPlanPiece for the variations.
    const MissionGroupInfo& from = src.GetCore()->groups[sg];
    MissionGroupInfo& to = dst.GetCore()->groups[dg];
    to.side = from.side;
    to.nationality = from.nationality;
    to.interceptPreference = from.interceptPreference;
    to.associatedGroup = from.associatedGroup;
    to.playerPlace = from.playerPlace;
    to.playerRole = from.playerRole;
    dst.SetGroupName(dg, src.GetGroupName(sg));
    dst.SetGroupCode(dg, src.GetGroupCode(sg));
}

// Only adds, and stops at the first refusal, so the mission can end up smaller than asked for.
// Restore allows for that by taking the smaller count.
void EnsureShape(CMission& m, int groups, int variations) {
    while (m.GetCore()->groupCount < groups && m.AddGroup(-1) == 0) {
    }
    while (m.GetCore()->variationCount < variations && m.AddVariation(0, -1) == 0) {
    }
}

// Callers pass 0 for the index that does not concern them: a group is tested as (group, 0) and a
// variation as (0, variation), which also demands at least one variation or one group.
bool Valid(const CMission& m, int g, int v) {
    const MissionCore* c = m.GetCore();
    return g >= 0 && g < c->groupCount && v >= 0 && v < c->variationCount;
}

}  // namespace

// ---- CEditSnapshot ----

CEditSnapshot::Kind CEditSnapshot::KindOf(int group, int variation, int slot) {
    // The place alone decides the kind: (3, 0, 5) is a waypoint, (3, 0, 16) a flight path, (3, -1,
    // -1) a group and (-1, 2, -1) a variation. Other mixes, such as the default (-1, -1, -1), name
    // nothing, and then no data is copied.
    if (group >= 0 && variation >= 0 && slot >= 0 && slot <= 15) return kWaypoint;
    if (group >= 0 && variation >= 0 && slot == kSnapshotFlightPath) return kFlightPath;
    if (group >= 0 && variation == -1 && slot == -1) return kGroup;
    if (group == -1 && variation >= 0 && slot == -1) return kVariation;
    return kNothing;
}

// The place is stored before the switch because kind() is worked out from it. Call this on a newly
// made snapshot: EnsureShape does not shrink what an earlier capture left behind.
void CEditSnapshot::Capture(CMsnView* view, int group, int variation, int slot) {
    m_pView = view;
    m_group = group;
    m_variation = variation;
    m_slot = slot;
    if (!view) return;
    const CMission& src = view->Mission();
    const MissionCore* core = src.GetCore();
    switch (kind()) {
        case kWaypoint:
            if (!Valid(src, group, variation)) return;
            // Restore reads the waypoint back from index 1, so the private route needs two
            // waypoints before the copy.
            ResizeRoute(m_mission, 0, 0, 2);
            CopyWaypointPiece(src, group, variation, slot, m_mission, 0, 0, 1);
            break;
        case kFlightPath:
            if (!Valid(src, group, variation)) return;
            CopyPlanPiece(src, group, variation, m_mission, 0, 0);
            // CopyPlanPiece covers the plan only; the partner sits in the group record and has to
            // be carried separately.
            m_mission.GetCore()->groups[0].associatedGroup = core->groups[group].associatedGroup;
            break;
        case kGroup:
            if (!Valid(src, group, 0)) return;
            // The private mission grows to the source's variation count, so that each plan of the
            // group keeps its variation number.
            EnsureShape(m_mission, 1, core->variationCount);
            CopyGroupInfo(src, group, m_mission, 0);
            for (int v = 0; v < core->variationCount; ++v) CopyPlanPiece(src, group, v, m_mission, 0, v);
            break;
        case kVariation:
            if (!Valid(src, 0, variation)) return;
            // The mirror case of a group: one variation, with a plan for each group at its own
            // group number.
            EnsureShape(m_mission, core->groupCount, 1);
            for (int g = 0; g < core->groupCount; ++g) CopyPlanPiece(src, g, variation, m_mission, g, 0);
            break;
        case kNothing:
            break;
    }
}

// The snapshot's own place decides what is written, the arguments only where. A waypoint taken
// from slot 3 can so be written to slot 5 of another group.
void CEditSnapshot::Restore(CMsnView* view, int group, int variation, int slot) const {
    if (!view) {
        view = m_pView;
        group = m_group;
        variation = m_variation;
        slot = m_slot;
    }
    if (!view) return;
    CMission& dst = view->Mission();
    const MissionCore* core = dst.GetCore();
    switch (kind()) {
        case kWaypoint:
            if (!Valid(dst, group, variation)) return;
            // This overwrites a waypoint that exists already and does nothing when slot lies
            // outside the route, which is why Reinsert inserts one first.
            CopyWaypointPiece(m_mission, 0, 0, 1, dst, group, variation, slot);
            break;
        case kFlightPath:
            if (!Valid(dst, group, variation)) return;
            CopyPlanPiece(m_mission, 0, 0, dst, group, variation);
            dst.GetCore()->groups[group].associatedGroup = m_mission.GetCore()->groups[0].associatedGroup;
            break;
        case kGroup: {
            if (!Valid(dst, group, 0)) return;
            CopyGroupInfo(m_mission, 0, dst, group);
            // The destination may have another number of variations than the source had. With 4
            // captured and 2 present, only plans 0 and 1 are written.
            const int n = std::min(core->variationCount, m_mission.GetCore()->variationCount);
            for (int v = 0; v < n; ++v) CopyPlanPiece(m_mission, 0, v, dst, group, v);
            break;
        }
        case kVariation: {
            if (!Valid(dst, 0, variation)) return;
            const int n = std::min(core->groupCount, m_mission.GetCore()->groupCount);
            for (int g = 0; g < n; ++g) CopyPlanPiece(m_mission, g, 0, dst, g, variation);
            break;
        }
        case kNothing:
            break;
    }
}

// ---- CUndoBuffer ----

void CUndoBuffer::CopyWaypoint(CMsnView* view, int group, int variation, int waypoint) {
    // A new snapshot for each copy, so nothing of the previous piece lingers in the private
    // mission.
    m_clipboard = std::make_unique<CEditSnapshot>();
    m_clipboard->Capture(view, group, variation, waypoint);
}

void CUndoBuffer::CopyFlightPath(CMsnView* view, int group, int variation) {
    m_clipboard = std::make_unique<CEditSnapshot>();
    m_clipboard->Capture(view, group, variation, kSnapshotFlightPath);
}

void CUndoBuffer::CopyGroup(CMsnView* view, int group) {
    m_clipboard = std::make_unique<CEditSnapshot>();
    m_clipboard->Capture(view, group, -1, -1);
}

// The former record is dropped even when there is no view. The piece is copied at the moment of
// the call, so a removal must be recorded while the piece still exists and an insertion once its
// content is in place.
void CUndoBuffer::Record(CMsnView* view, int group, int variation, int slot, int state) {
    m_undo.reset();
    if (!view) {
        m_state = kNone;
        return;
    }
    m_undo = std::make_unique<CEditSnapshot>();
    m_undo->Capture(view, group, variation, slot);
    m_state = state;
}

void CUndoBuffer::RecordRemovedWaypoint(CMsnView* view, int group, int variation, int waypoint) {
    Record(view, group, variation, waypoint, kRemoved);
}
void CUndoBuffer::RecordRemovedFlightPath(CMsnView* view, int group, int variation) {
    Record(view, group, variation, kSnapshotFlightPath, kRemoved);
}
void CUndoBuffer::RecordRemovedGroup(CMsnView* view, int group) { Record(view, group, -1, -1, kRemoved); }
void CUndoBuffer::RecordRemovedVariation(CMsnView* view, int variation) {
    Record(view, -1, variation, -1, kRemoved);
}
void CUndoBuffer::RecordInsertedWaypoint(CMsnView* view, int group, int variation, int waypoint) {
    Record(view, group, variation, waypoint, kInserted);
}
void CUndoBuffer::RecordInsertedGroup(CMsnView* view, int group) { Record(view, group, -1, -1, kInserted); }
void CUndoBuffer::RecordInsertedVariation(CMsnView* view, int variation) {
    Record(view, -1, variation, -1, kInserted);
}

void CUndoBuffer::ForgetView(CMsnView* view) {
    // The record holds a plain pointer to its view, and Undo calls through it, so the record must
    // go before the view does. A record from another view stays.
    if (m_undo && m_undo->view() == view) {
        m_undo.reset();
        m_state = kNone;
    }
    // The clipboard keeps its copy; only its way back to the closed window is cut.
}

void CUndoBuffer::Paste(CMsnView* view, int group, int variation, int slot) {
    if (!m_clipboard || !view) return;
    m_clipboard->Restore(view, group, variation, slot);
    // After a recorded removal the paste counts as a replacement: the removed piece stays in
    // m_undo, and Undo swaps it with what stands at its place. Otherwise the paste is recorded as
    // an insertion, which Undo deletes.
    if (m_state == kRemoved) {
        m_state = kChanged;
    } else {
        Record(view, group, variation, slot, kInserted);
    }
}

void CUndoBuffer::PasteWaypoint(CMsnView* view, int group, int variation, int waypoint) {
    // Restore goes by the snapshot's kind and not by the arguments, so a copied group must be kept
    // out here.
    if (ClipboardHasWaypoint()) Paste(view, group, variation, waypoint);
}
void CUndoBuffer::PasteGroup(CMsnView* view, int group) {
    if (ClipboardHasGroup()) Paste(view, group, -1, -1);
}
void CUndoBuffer::PasteVariation(CMsnView* view, int variation) {
    if (ClipboardHasVariation()) Paste(view, -1, variation, -1);
}
void CUndoBuffer::PasteFlightPath(CMsnView* view, int group, int variation) {
    if (!ClipboardHasFlightPath() || !view) return;
    m_clipboard->Restore(view, group, variation, kSnapshotFlightPath);
    // No snapshot is made here. Undo swaps whatever m_undo holds, so the path to be replaced has
    // to be recorded before this call.
    m_state = kChanged;
}

// Selects the place of a piece as far as it is set: variation, group, waypoint.
static void SelectPlace(CMsnView* view, int group, int variation, int slot) {
    // Negative parts are skipped, and so is slot 16, which marks a flight path and is no waypoint.
    if (variation >= 0) view->SelectVariation(variation);
    if (group >= 0) view->SelectGroup(group);
    if (slot >= 0 && slot <= 15) view->SelectWaypoint(slot);
}

// The removed piece goes back in at its place.
bool CUndoBuffer::Reinsert() {
    CMsnView* view = m_undo->view();
    // The view's operations record themselves over m_undo; the piece to restore is kept.
    std::unique_ptr<CEditSnapshot> kept = std::move(m_undo);
    const int keptState = m_state;
    // Starts as a refusal, so a kind without a case below, or a selection the view did not take,
    // ends in the branch that puts the record back.
    int r = kMissionBadIndex;
    int group = -1, variation = -1, slot = -1;
    switch (kept->kind()) {
        case CEditSnapshot::kWaypoint:
            SelectPlace(view, kept->group(), kept->variation(), -1);
            if (view->GetCurrentGroup() != kept->group()) break;
            r = view->InsertWaypoint(kept->slot(), 0, 0);
            // The slot is read back from the view, so that Restore fills the waypoint that was
            // really made.
            group = kept->group(), variation = kept->variation(), slot = view->GetCurrentWaypoint();
            break;
        case CEditSnapshot::kGroup:
            r = view->NewGroup(kept->group());
            group = view->GetCurrentGroup();
            break;
        case CEditSnapshot::kVariation:
            r = view->NewVariation(kept->variation());
            variation = view->GetCurrentVariation();
            break;
        default:
            break;
    }
    if (r != 0) {
        // Refused: the record and the state stay, so Undo still acts on the same piece.
        m_undo = std::move(kept);
        m_state = keptState;
        return false;
    }
    // The new piece is filled before it is recorded. The record then holds the restored content
    // and replaces whatever the view recorded while inserting.
    kept->Restore(view, group, variation, slot);
    Record(view, group, variation, slot, kInserted);
    SelectPlace(view, group, variation, slot);
    view->GetMsnDoc()->SetModifiedFlag(true);
    return true;
}

// The inserted piece is deleted again (after the view's question).
bool CUndoBuffer::Remove() {
    std::unique_ptr<CEditSnapshot> kept = std::move(m_undo);
    const int keptState = m_state;
    // This empty snapshot has no view, so Undo and Redo do nothing with it until the view's delete
    // records the piece.
    m_undo = std::make_unique<CEditSnapshot>();
    CMsnView* view = kept->view();
    int r = kMissionBadIndex;
    switch (kept->kind()) {
        case CEditSnapshot::kWaypoint:
            view->SelectVariation(kept->variation());
            view->SelectGroup(kept->group());
            view->SelectWaypoint(kept->slot());
            // DeleteWaypoint takes no index, so the selection is compared first. If the view
            // stayed elsewhere, r keeps its refusal and nothing is deleted.
            if (view->GetCurrentGroup() == kept->group() && view->GetCurrentWaypoint() == kept->slot())
                r = view->DeleteWaypoint();
            break;
        case CEditSnapshot::kGroup:
            view->SelectGroup(kept->group());
            if (view->GetCurrentGroup() == kept->group()) r = view->DeleteGroup();
            break;
        case CEditSnapshot::kVariation:
            view->SelectVariation(kept->variation());
            if (view->GetCurrentVariation() == kept->variation()) r = view->DeleteVariation();
            break;
        default:
            break;
    }
    if (r != 0) {
        m_undo = std::move(kept);
        m_state = keptState;
        return false;
    }
    return true;
}

// The snapshot and what stands at its place change places.
void CUndoBuffer::Swap() {
    CMsnView* view = m_undo->view();
    auto now = std::make_unique<CEditSnapshot>();
    // Taken before Restore overwrites the place. It becomes the next record, so the same steps
    // serve Undo and Redo in turn.
    now->Capture(view, m_undo->group(), m_undo->variation(), m_undo->slot());
    m_undo->Restore();
    SelectPlace(view, m_undo->group(), m_undo->variation(), m_undo->slot());
    m_undo = std::move(now);
    view->GetMsnDoc()->SetModifiedFlag(true);
}

void CUndoBuffer::Undo() {
    if (!m_undo || !m_undo->view()) return;
    switch (m_state) {
        case kRemoved:
            // The state is set after Reinsert, which records its piece as kInserted. A removal so
            // goes from 1 to 11, not to 3, and CanRedo accepts it; a refusal leaves it at 1.
            if (Reinsert()) m_state = kRemoved + kUndone;
            break;
        case kChanged:
            Swap();
            m_state = kChanged + kUndone;
            break;
        case kInserted:
            if (Remove()) m_state = kInserted + kUndone;
            break;
        default:
            break;
    }
}

void CUndoBuffer::Redo() {
    if (!m_undo || !m_undo->view()) return;
    // Redo uses the opposite act from Undo for removals and insertions, and takes the state from
    // 11, 12 or 13 back to 1, 2 or 3.
    switch (m_state) {
        case kRemoved + kUndone:
            if (Remove()) m_state = kRemoved;
            break;
        case kChanged + kUndone:
            Swap();
            m_state = kChanged;
            break;
        case kInserted + kUndone:
            if (Reinsert()) m_state = kInserted;
            break;
        default:
            break;
    }
}

void CUndoBuffer::Clear() {
    m_clipboard.reset();
    m_undo.reset();
    m_state = kNone;
}
