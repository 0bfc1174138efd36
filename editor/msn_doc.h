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
#include "editor/editor_document.h"

// The base names of the terrains, by terrain number 0..7.
extern const char* const g_TerrainNames[8];
inline constexpr int kTerrainCount = 8;
// The result bits of the last theater load: bit 0 the terrain file was not found, bit 2 the
// object data was not loaded; 0 when both loaded. The map draws terrain only while it is 0.
extern int32_t g_TerrainLoadResult;

class CMsnDoc : public CEditorDocument {
public:
    CMsnDoc();
    ~CMsnDoc() override;

    // A new mission: the New Mission dialog, the theater, the first group's base airfield.
    bool OnNewDocument() override;
    // Reads a mission file (".msn", or the older four-file form); false with a message
    // when it cannot be read or names no terrain.
    bool OnOpenDocument(const std::string& path) override;
    // Writes the mission file; false with a message when it cannot be written.
    bool OnSaveDocument(const std::string& path) override;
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
    void OnCloseDocument() override;
    // Told the path of every mission opened or saved (the recent-file list).
    static void SetPathNoted(std::function<void(const std::string&)> noted);

protected:
    const char* FileExtension() const override { return "MSN"; }
    const char* FileFilter() const override { return "Mission Files (*.msn)|*.msn||"; }
    std::string DocumentTitle() const override;

private:
    void ApplyWorld(bool report);
    void LoadTheaterFiles(bool report);

    CMission m_mission;
};
