// One level of undo and the Special Clipboard, shared by all mission windows.
//
// A piece of a mission (one waypoint, one flight path, one group, one variation) is kept as
// a CEditSnapshot: a private mission holding a copy of the piece at group 0, variation 0
// (waypoint 1 for a single waypoint), plus the view and place it came from. The view
// records its removals, insertions and replacements here; Undo and Redo call the view's own
// selection, insert and delete operations, which record themselves again, so the record
// after an Undo describes exactly the piece a Redo has to act on.
#pragma once

#include <memory>

#include "missions/mission.h"

class CMsnView;

// Slot of a flight-path snapshot.
inline constexpr int kSnapshotFlightPath = 16;

class CEditSnapshot {
public:
    enum Kind { kNothing, kWaypoint, kFlightPath, kGroup, kVariation };

    // The kind that a group, variation and slot name.
    static Kind KindOf(int group, int variation, int slot);

    // Copies that piece of the view's mission; with no view the snapshot stays empty.
    void Capture(CMsnView* view, int group, int variation, int slot);
    // Writes the piece into the view's mission at the place given; with no view, into the
    // snapshot's own view and place.
    void Restore(CMsnView* view, int group, int variation, int slot) const;
    void Restore() const { Restore(nullptr, -1, -1, -1); }

    Kind kind() const { return KindOf(m_group, m_variation, m_slot); }
    CMsnView* view() const { return m_pView; }
    int group() const { return m_group; }
    int variation() const { return m_variation; }
    int slot() const { return m_slot; }
    const CMission& mission() const { return m_mission; }

private:
    CMission m_mission;
    CMsnView* m_pView = nullptr;
    int m_group = -1, m_variation = -1, m_slot = -1;
};

class CUndoBuffer {
public:
    // The undo states.
    enum : int { kNone = 0, kRemoved = 1, kChanged = 2, kInserted = 3, kUndone = 10 };

    bool ClipboardHasWaypoint() const { return ClipboardIs(CEditSnapshot::kWaypoint); }
    bool ClipboardHasFlightPath() const { return ClipboardIs(CEditSnapshot::kFlightPath); }
    bool ClipboardHasGroup() const { return ClipboardIs(CEditSnapshot::kGroup); }
    bool ClipboardHasVariation() const { return ClipboardIs(CEditSnapshot::kVariation); }
    bool CanUndo() const { return m_state >= 1 && m_state <= 9; }
    bool CanRedo() const { return m_state > 10; }
    bool UndoIsWaypoint() const { return UndoIs(CEditSnapshot::kWaypoint); }
    bool UndoIsFlightPath() const { return UndoIs(CEditSnapshot::kFlightPath); }
    bool UndoIsGroup() const { return UndoIs(CEditSnapshot::kGroup); }
    bool UndoIsVariation() const { return UndoIs(CEditSnapshot::kVariation); }
    int GetState() const { return m_state; }
    const CEditSnapshot* GetUndoSnapshot() const { return m_undo.get(); }
    const CEditSnapshot* GetClipboard() const { return m_clipboard.get(); }

    void CopyWaypoint(CMsnView* view, int group, int variation, int waypoint);
    void CopyFlightPath(CMsnView* view, int group, int variation);
    void CopyGroup(CMsnView* view, int group);

    void RecordRemovedWaypoint(CMsnView* view, int group, int variation, int waypoint);
    void RecordRemovedFlightPath(CMsnView* view, int group, int variation);
    void RecordRemovedGroup(CMsnView* view, int group);
    void RecordRemovedVariation(CMsnView* view, int variation);
    void RecordInsertedWaypoint(CMsnView* view, int group, int variation, int waypoint);
    void RecordInsertedGroup(CMsnView* view, int group);
    void RecordInsertedVariation(CMsnView* view, int variation);
    // Drops the undo record when it belongs to the view (its window closes).
    void ForgetView(CMsnView* view);

    void PasteWaypoint(CMsnView* view, int group, int variation, int waypoint);
    void PasteGroup(CMsnView* view, int group);
    void PasteVariation(CMsnView* view, int variation);
    void PasteFlightPath(CMsnView* view, int group, int variation);

    void Undo();
    void Redo();
    // Empties both (the program's end; tests).
    void Clear();

private:
    bool ClipboardIs(CEditSnapshot::Kind k) const { return m_clipboard && m_clipboard->kind() == k; }
    bool UndoIs(CEditSnapshot::Kind k) const { return m_undo && m_undo->kind() == k; }
    void Record(CMsnView* view, int group, int variation, int slot, int state);
    void Paste(CMsnView* view, int group, int variation, int slot);
    // Undo's three acts; false when the view refused (the record and state stay as they were).
    bool Reinsert();
    bool Remove();
    void Swap();

    std::unique_ptr<CEditSnapshot> m_clipboard;
    std::unique_ptr<CEditSnapshot> m_undo;
    int m_state = kNone;
};

extern CUndoBuffer g_UndoBuffer;
