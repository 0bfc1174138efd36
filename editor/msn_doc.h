// The document of a mission window: one mission, the path it was last opened from or saved
// to, the theater its terrain number names, and the modified flag. Files are read and
// written only through the mission library, so what the editor saves the game loads.
//
// The world database holds one theater at a time. Each document edits against its own:
// MakeWorldCurrent loads the document's theater (and its facility names and sides) again
// whenever another document loaded the world last, and the mission window calls it when it
// becomes active and before any edit that looks at the world.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "missions/mission.h"
#include "platform/ui/doc_view.h"

// The base names of the terrains, by terrain number 0..7.
extern const char* const g_TerrainNames[8];
inline constexpr int kTerrainCount = 8;
// The result bits of the last theater load: bit 0 the terrain file was not found, bit 2 the
// object data was not loaded; 0 when both loaded. The map draws terrain only while it is 0.
extern int32_t g_TerrainLoadResult;

class CMsnDoc : public CDocument {
public:
    CMsnDoc();
    ~CMsnDoc() override;

    // A new mission: the New Mission dialog, the theater, the first group's base airfield.
    bool OnNewDocument() override;
    // Reads a mission file (".msn", or the older four-file form); false with a message
    // when it cannot be read or names no terrain.
    bool OnOpenDocument(const std::string& path) override;
    // Writes the mission file; false with a message when it cannot be written.
    bool OnSaveDocument(const std::string& path);
    // Loads the theater of the mission's terrain number and reports missing files.
    void LoadTerrain();
    // Reads the kept path again (Undo All); false when there is none or it fails.
    bool ReopenSaved();
    // Makes the world database hold this document's theater.
    void MakeWorldCurrent();
    // The document whose theater the world database holds now (null: none).
    static CMsnDoc* WorldOwner();

    CMission& GetMission() { return m_mission; }
    const CMission& GetMission() const { return m_mission; }
    const std::string& GetKeptPath() const { return m_keptPath; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    void OnCloseDocument() override;
    // A modified mission asks "Save changes to ...?" (Yes saves, No drops, Cancel keeps the
    // window open).
    bool SaveModified() override;
    // Save (under the kept path, else asked for one) and Save As; false when nothing was saved.
    bool DoSave(bool askForName);
    // File Close, Save and Save As.
    bool OnCmdMsg(UINT id, int code) override;
    // Told the path of every mission opened or saved (the recent-file list).
    static void SetPathNoted(std::function<void(const std::string&)> noted);

private:
    void ApplyWorld(bool report);
    void LoadTheaterFiles(bool report);

    CMission m_mission;
    std::string m_keptPath;
    bool m_modified = false;
};
