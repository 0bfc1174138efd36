/*
 * Opens, creates and saves a mission and keeps the shared world database in step with it. Opening
 * and creating both end in ApplyWorld, which loads the theater files, lays the mission's
 * facilities over them and records this document as the world's owner. Another document doing the
 * same takes the ownership over, and MakeWorldCurrent loads the world again when it finds that has
 * happened.
 */
#include "editor/msn_doc.h"

#include <filesystem>

#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/new_mission_dlg.h"
#include "platform/ui/app.h"
#include "platform/ui/common_dialogs.h"
#include "world/theater.h"
#include "world/world_objects.h"

const char* const g_TerrainNames[8] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                       "terocean", "terrtpac", "terhtpac", "terhseur"};
int32_t g_TerrainLoadResult = 0;

namespace {

// Points at a document without owning it, so both closing and destroying that document reset it; a
// stale pointer would outlive its document.
CMsnDoc* g_worldOwner = nullptr;
std::function<void(const std::string&)> g_pathNoted;

}  // namespace

void CMsnDoc::SetPathNoted(std::function<void(const std::string&)> noted) { g_pathNoted = std::move(noted); }

CMsnDoc::CMsnDoc() { RegisterEditorStrings(); }

CMsnDoc::~CMsnDoc() {
    if (g_worldOwner == this) g_worldOwner = nullptr;
}

CMsnDoc* CMsnDoc::WorldOwner() { return g_worldOwner; }

void CMsnDoc::OnCloseDocument() {
    if (g_worldOwner == this) g_worldOwner = nullptr;
    CDocument::OnCloseDocument();
}

bool CMsnDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    {
        CNewMissionDlg dlg(AfxGetMainWnd());
        dlg.SetTargetMission(&m_mission);
        dlg.DoModal();  // however it ends, the new mission opens
    }
    // Has to come before the airfield search, which reads the objects of the theater just loaded.
    ApplyWorld(true);
    // The first group's base: the first airfield of the world's order on its side.
    MissionCore* core = m_mission.GetCore();
    if (core->groupCount > 0) {
        if (GroupPlan* plan = core->Plan(0, 0)) {
            const int32_t side = core->groups[0].side;
            const int32_t count = ODT_GetNumAirfields();
            int32_t number = ODT_FirstAirfield();
            // Ends at the first match, after the counted airfields or at a negative number. With
            // no airfield on the group's side the plan keeps the base it had.
            for (int32_t i = 0; i < count && number >= 0; ++i, number = ODT_NextAirfield()) {
                if (ODT_GetObjectCountry(ODT_GetAirfieldObject(number)) == side) {
                    plan->baseAirfield = number;
                    break;
                }
            }
        }
    }
    // The new mission exists in no file yet, so it starts out modified.
    m_modified = true;
    return true;
}

bool CMsnDoc::OnOpenDocument(const std::string& path) {
    const int result = m_mission.Load(path, 0);
    if (result != 0) {
        AfxMessageBox("Mission Data Error #" + std::to_string(result) + " Loading File", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const int32_t terrain = m_mission.GetCore()->theater;
    if (terrain < 0 || terrain >= kTerrainCount) {
        AfxMessageBox(FormatEditorString(kStrBadTerrainNumber, terrain), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    ApplyWorld(true);
    // Reached once the file has been read and its terrain number accepted; a failed open leaves
    // the kept path and the noted paths as they were.
    m_modified = false;
    if (path != m_keptPath) m_keptPath = path;
    if (g_pathNoted) g_pathNoted(path);
    return true;
}

bool CMsnDoc::OnSaveDocument(const std::string& path) {
    const int result = m_mission.Save(path, 0);
    if (result != 0) {
        AfxMessageBox("Mission Data Error #" + std::to_string(result) + " Saving File", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_modified = false;
    m_keptPath = path;
    if (g_pathNoted) g_pathNoted(path);
    return true;
}

std::string CMsnDoc::DocumentTitle() const { return m_mission.GetMissionTitle(); }

void CMsnDoc::LoadTerrain() { LoadTheaterFiles(true); }

void CMsnDoc::LoadTheaterFiles(bool report) {
    const int32_t terrain = m_mission.GetCore()->theater;
    // The number indexes g_TerrainNames below, so the range test must come first. Both failure
    // bits are set because the map draws terrain only when the result is 0.
    if (terrain < 0 || terrain >= kTerrainCount) {
        // A number that names no terrain loads nothing: the map shows no terrain.
        g_TerrainLoadResult = THEATER_TERRAIN_MISSING | THEATER_OBJECTS_FAILED;
        return;
    }
    const std::string base = g_TerrainNames[terrain];
    const std::string terrainFile = base + ".btf";
    const std::string objectFile = base + ".odt";
    const int32_t result = LoadTheater(terrainFile, -1, 0, objectFile, -1, 0);
    // Other bits of the result are dropped, since any nonzero value here would keep the map from
    // drawing terrain. This is recorded even when no messages are wanted.
    g_TerrainLoadResult = result & (THEATER_TERRAIN_MISSING | THEATER_OBJECTS_FAILED);
    if (!report) return;
    if (result & THEATER_TERRAIN_MISSING)
        AfxMessageBox(FormatEditorString(kStrTerrainMissing, terrainFile), MB_OK | MB_ICONEXCLAMATION);
    if (result & THEATER_OBJECTS_FAILED)
        AfxMessageBox(FormatEditorString(kStrObjectDataMissing, objectFile), MB_OK | MB_ICONEXCLAMATION);
}

// The order matters: facilities are applied to the loaded objects, so they follow the load, and
// the owner is set last, when the world matches this document.
void CMsnDoc::ApplyWorld(bool report) {
    if (report) LoadTerrain();
    else LoadTheaterFiles(false);
    m_mission.ApplyFacilities();
    g_worldOwner = this;
}

void CMsnDoc::MakeWorldCurrent() {
    if (g_worldOwner != this) ApplyWorld(false);  // its files were reported when it opened
}

bool CMsnDoc::ReopenSaved() {
    if (m_keptPath.empty()) return false;
    // OnOpenDocument takes the path by reference and may assign m_keptPath, so it is given a copy.
    const std::string path = m_keptPath;
    return OnOpenDocument(path);
}
