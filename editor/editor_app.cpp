/*
 * Starts the mission editor, routes files to mission or campaign windows, and takes it all down
 * again. InitInstance fixes the start directory first, because the language catalogues and the
 * support files are looked up there, then builds the frame, starts the world code and last opens
 * the files named in m_args. File Open, the recent list and the command line meet in OpenFile,
 * which picks the template by extension; a failed open drops the path from the recent list.
 * Several installed callbacks capture the application, so ExitInstance and the destructor clear
 * them.
 */
#include "editor/editor_app.h"

#include <algorithm>
#include <filesystem>

#include "aircraft/aircraft_types.h"
#include "editor/campaign_branch_page.h"
#include "editor/cmp_doc.h"
#include "editor/cmp_view.h"
#include "editor/editor_commands.h"
#include "editor/editor_globals.h"
#include "editor/main_frame.h"
#include "editor/msn_doc.h"
#include "editor/msn_view.h"
#include "editor/pinup_sheet.h"
#include "editor/undo_buffer.h"
#include "mappane/briefing_map.h"
#include "platform/base/files.h"
#include "platform/base/sysinfo.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/tool_window.h"
#include "screen/flight_font.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

const DialogResource kAboutDialog{100, "About Skyrend Mission Editor", {
    {Control::Static, 1000, "SR Mission Editor Version 1.1"},
    {Control::Static, -1, "Missions for SKYREN3D"},
    {Control::Button, IDOK, "OK", Style::DefaultButton},
}};

// The abbreviation must equal the lower-case name GetLocaleInfo gives for the lcid:
// FindLanguageLibraries looks for the file under this abbreviation, SetLanguage loads it under the
// locale's. The lcid must already be in the form ReduceLanguage returns, or SetLanguage would not
// find it in m_languages.
struct EditorLanguage {
    const char* abbreviation;
    uint32_t lcid;
};
// The languages beyond English, in the order the table takes them.
constexpr EditorLanguage kEditorLanguages[] = {{"deu", 1031}, {"fra", 1036}, {"esp", 1034}};

// Keeps the primary language (the low ten bits) and puts the default sublanguage in place of the
// regional one. Swiss German, 2055 (0x807), becomes 0x007 | 0x400 = 1031, the German entry of the
// table.
uint32_t ReduceLanguage(uint32_t lcid) { return (lcid & 0x3FF) | 0x400; }

std::string Lower(std::string s) {
    // The cast to unsigned char comes first because tolower is undefined for negative values,
    // which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string EditorLanguageLibraryName(const std::string& abbreviation) { return "twres" + abbreviation + ".dll"; }

void EditorHelp(unsigned context) {
    if (ui::HelpPageFor(context).empty()) {
        AfxMessageBox("No help is installed for the mission editor.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (CWnd* main = AfxGetMainWnd()) main->WinHelp(context);
}

// ---- CRecentFileList ----

void CRecentFileList::Read() {
    m_paths.clear();
    for (int i = 1; i <= kSize; ++i) {
        const std::string path = EditorProfile().GetProfileString("Recent File List", "File" + std::to_string(i));
        // Empty slots and repeats are skipped, so the paths close up: with File2 empty, File3
        // becomes the second path. The profile itself stays as it is until the next Add or Remove.
        if (!path.empty() && std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end()) m_paths.push_back(path);
    }
}

void CRecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    // Erasing before inserting moves a known path to the front instead of listing it twice. The
    // argument must not refer to an element of m_paths, since the erase would change it before the
    // insert.
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > size_t(kSize)) m_paths.resize(size_t(kSize));
    Write();
}

void CRecentFileList::Remove(const std::string& path) {
    std::erase(m_paths, path);
    Write();
}

void CRecentFileList::Write() const {
    // Every slot is written, even when the list is shorter. With two paths, File3 and File4 are
    // passed nullopt instead of a text.
    for (int i = 1; i <= kSize; ++i) {
        const size_t at = size_t(i - 1);
        EditorProfile().WriteProfileString("Recent File List", "File" + std::to_string(i),
                                           at < m_paths.size() ? std::optional<std::string>(m_paths[at]) : std::nullopt);
    }
}

// ---- CEditorAboutDlg ----

CEditorAboutDlg::CEditorAboutDlg(CWnd* parent) : CDialog(kAboutDialog, parent) {}

// ---- CEditorApp ----

CEditorApp::CEditorApp()
    : m_template([] { return new CMsnDoc; }, [] { return new CChildFrame; }, [] { return new CMsnView; }),
      m_campaignTemplate([] { return new CCmpDoc; }, [] { return new CChildFrame; }, [] { return new CCmpView; }) {}

CEditorApp::~CEditorApp() {
    // The callback captures this application, so it goes first. The frame is then destroyed
    // explicitly because members die in reverse order of declaration: left to that, it would
    // outlive the recent list and both templates.
    CMsnDoc::SetPathNoted({});
    m_frame.reset();
}

int CEditorApp::FindLanguageLibraries() {
    // English needs no file and must stay first, as SetLanguage takes the first entry to mean the
    // program's own resources. The returned count includes it, so it is at least 1.
    m_languages = {1033};
    for (const EditorLanguage& l : kEditorLanguages)
        if (platform::HostPathExists(platform::ToHostPath(g_StartDirectory + "/" + EditorLanguageLibraryName(l.abbreviation))))
            m_languages.push_back(l.lcid);
    return static_cast<int>(m_languages.size());
}

int CEditorApp::SelectLanguage() {
    FindLanguageLibraries();
    // Back to English before the wanted language is tried, so a failing SetLanguage leaves a
    // usable state. Without a stored choice the user's own locale is tried.
    m_language = "enu";
    m_lcid = 1033;
    platform::SetResourceModule(platform::kOwnResources);
    const int32_t wanted = EditorProfile().GetProfileInt("Language", "Active", static_cast<int32_t>(GetUserDefaultLCID()));
    return SetLanguage(static_cast<uint32_t>(wanted));
}

int CEditorApp::SetLanguage(uint32_t lcid) {
    const uint32_t id = ReduceLanguage(lcid);
    const std::string abbreviation = Lower(GetLocaleInfo(id, LOCALE_SABBREVLANGNAME));
    // Compared after reduction, so a regional variant of the current language counts as already
    // current.
    if (abbreviation == m_language) return 0;
    const auto it = std::find(m_languages.begin(), m_languages.end(), id);
    // Nothing has been changed up to here, so the language in use stays when 1 is returned.
    if (it == m_languages.end() || abbreviation.empty()) return 1;
    platform::ResourceModule module = platform::kOwnResources;
    if (it != m_languages.begin()) {
        // A loaded catalogue is kept in m_library even while English is shown. German, English,
        // German loads it once and reuses it; French after German ends in the branch that returns
        // 2.
        if (m_library == platform::kOwnResources) {
            // The catalogue comes from the start directory only, never searched for.
            const platform::ResourceModule loaded =
                platform::LoadLanguageCatalogue(g_StartDirectory, EditorLanguageLibraryName(abbreviation));
            if (loaded == platform::kOwnResources) return 1;
            m_library = loaded;
            m_libraryLanguage = abbreviation;
        } else if (m_libraryLanguage != abbreviation) {
            // One catalogue per run: the choice takes effect at the next start.
            EditorProfile().WriteProfileInt("Language", "Active", static_cast<int32_t>(id));
            return 2;
        }
        module = m_library;
    }
    platform::SetResourceModule(module);
    m_language = abbreviation;
    m_lcid = id;
    EditorProfile().WriteProfileInt("Language", "Active", static_cast<int32_t>(id));
    return 0;
}

bool CEditorApp::StartWorld() {
    // The shared world code reads its files through the editor's opener, and so do the map's
    // fonts.
    InstallEditorWorldOpener();
    SetFlightScreenFileOpener([](const std::string& name) { return OpenEditorDataFile(kEditorSupportDir, name, "rb"); });
    // The group and waypoint sheets' type limits and loads read the aircraft catalogue.
    std::string error;
    if (!PlaneCatalogueLoaded() && LoadBuiltInPlaneCatalogue(&error) != 0) {
        AfxMessageBox(error, MB_OK | MB_ICONSTOP);
        return false;
    }
    const int32_t result = InitWorldDatabase();
    if (result != 0) {
        AfxMessageBox(FormatEditorString(kStrWorldStartFailed, result), MB_OK | MB_ICONSTOP);
        return false;
    }
    // Set only once the database is up; ExitInstance frees the object list and the world data only
    // when it is set.
    m_worldStarted = true;
    LoadObjectsList();  // the map and the probes work without it
    return true;
}

void CEditorApp::NoteRecent(const std::string& path) {
    m_recent.Add(path);
    if (m_frame) m_frame->SetRecentFiles(m_recent.Paths());
}

bool CEditorApp::InitInstance() {
    RegisterEditorStrings();
    ui::SetAppTitle(EditorString(128));
    // The editor runs in the game's folder: its own folder unless told otherwise.
    g_StartDirectory = m_startDirectory.empty() ? platform::ToHostPath(platform::GetProgramDirectory()) : m_startDirectory;
    SelectLanguage();
    ui::SetAccelerators(EditorAccelerators());
    // The sheets' mouse filter: a press outside an unpinned sheet closes it.
    SetPinupHookInstaller([](bool install) {
        if (!install) ui::SetMouseFilter({});
        else
            ui::SetMouseFilter([](UINT msg, POINT screen) {
                return ZPinupMouseHookProc(msg, CWnd::FromHandle(ui::GetActiveWindow()), screen);
            });
        return true;
    });
    m_recent.Read();

    m_frame = std::make_unique<CMainFrame>();
    m_frame->BindCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    m_frame->BindCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    m_frame->BindCommand(ID_FILE_NEW_CAMPAIGN, [this] { OnFileNewCampaign(); });
    m_frame->BindCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    // All four ids are bound whatever the list holds; OnRecentFile ignores those without a path.
    // The id is captured by value so that each handler keeps its own.
    for (UINT id = ID_FILE_MRU_FIRST; id < ID_FILE_MRU_FIRST + CRecentFileList::kSize; ++id)
        m_frame->BindCommand(static_cast<int>(id), [this, id] { OnRecentFile(id); });
    if (!m_frame->Create()) return false;
    m_frame->SetRecentFiles(m_recent.Paths());
    m_pMainWnd = m_frame.get();
    // Missions reach the recent list through this callback, while OpenCampaignFile calls
    // NoteRecent itself.
    CMsnDoc::SetPathNoted([this](const std::string& path) { NoteRecent(path); });
    // The Selected Branch page's Open Mission: a mission window showing the branch's variation.
    SetCampaignMissionOpener([this](const std::string& path, int variation) {
        CMsnDoc* doc = OpenDocumentFile(path);
        if (!doc) return false;
        // A first view of another type leaves the variation unselected, and the opener still
        // reports success.
        if (auto* view = dynamic_cast<CMsnView*>(doc->GetFirstView())) view->SelectVariation(variation);
        return true;
    });

    // The mission directory: the profile's, else the game's missions folder.
    const std::string missions = platform::ToHostPath(g_StartDirectory + "/MISSIONS");
    // With neither a stored directory nor a MISSIONS folder, the start directory itself is used.
    g_MissionDirectory = EditorProfile().GetProfileString(
        "Directory", "Missions", platform::HostPathExists(missions) ? missions : g_StartDirectory);

    // The world first: a mission opened before it would lose its theater to the start.
    if (!StartWorld()) {
        m_frame->PostMessage(WM_CLOSE);
        return false;
    }
    m_frame->ShowWindow(SW_SHOW);
    for (const std::string& arg : m_args) {
        // Empty words and those starting with '-' are not taken as files. The first file that
        // fails to open ends the start with false, and later words are not tried.
        if (arg.empty() || arg[0] == '-') continue;
        if (!OpenFile(arg)) return false;
    }
    return true;
}

int CEditorApp::ExitInstance() {
    if (!g_StartDirectory.empty()) EditorProfile().WriteProfileString("Directory", "Missions", g_MissionDirectory);
    // The frame goes before the undo buffer and the world data, so that its windows are gone when
    // the data is freed.
    m_frame.reset();
    g_UndoBuffer.Clear();
    if (m_worldStarted) {
        FreeObjectsList();
        ODT_Free();
        m_worldStarted = false;
    }
    SetFlightScreenFileOpener({});
    SetWorldFileOpener({});
    SetPinupHookInstaller({});
    SetCampaignMissionOpener({});
    ui::SetMouseFilter({});
    return CWinApp::ExitInstance();
}

CMsnDoc* CEditorApp::OpenDocumentFile(const std::string& path) {
    if (!m_frame) return nullptr;
    // A mission that is open already comes to the front.
    for (CMDIChildWnd* child : m_frame->MDIChildren())
        if (auto* doc = dynamic_cast<CMsnDoc*>(child->GetActiveDocument()); doc && doc->GetKeptPath() == path) {
            child->ActivateFrame();
            return doc;
        }
    // The cast holds because m_template's first factory makes a CMsnDoc; a null result stays null.
    auto* doc = static_cast<CMsnDoc*>(m_template.OpenDocumentFile(m_frame.get(), path));
    if (!doc) {
        m_recent.Remove(path);
        m_frame->SetRecentFiles(m_recent.Paths());
    }
    return doc;
}

CCmpDoc* CEditorApp::OpenCampaignFile(const std::string& path) {
    if (!m_frame) return nullptr;
    for (CMDIChildWnd* child : m_frame->MDIChildren())
        if (auto* doc = dynamic_cast<CCmpDoc*>(child->GetActiveDocument()); doc && doc->GetKeptPath() == path) {
            child->ActivateFrame();
            return doc;
        }
    auto* doc = static_cast<CCmpDoc*>(m_campaignTemplate.OpenDocumentFile(m_frame.get(), path));
    // A campaign enters the recent list only after it has opened.
    if (doc) NoteRecent(path);
    else {
        m_recent.Remove(path);
        m_frame->SetRecentFiles(m_recent.Paths());
    }
    return doc;
}

CDocument* CEditorApp::OpenFile(const std::string& path) {
    // Lowered so that ".CMP" is recognised too. A path without an extension goes to a mission
    // window.
    const std::string extension = Lower(std::filesystem::path(path).extension().string());
    if (extension == ".cmp") return OpenCampaignFile(path);
    return OpenDocumentFile(path);
}

void CEditorApp::OnFileNewCampaign() {
    if (m_frame) m_campaignTemplate.OpenDocumentFile(m_frame.get());
}

void CEditorApp::OnFileNew() {
    if (m_frame) m_template.OpenDocumentFile(m_frame.get());
}

void CEditorApp::OnFileOpen() {
    // The missions' filters with the campaign files' after the first.
    std::string filter = MissionOpenFilter();
    const size_t first = filter.find(" | ");
    const std::string campaigns = "Campaign Files (*.cmp) | *.cmp;";
    // The 3 steps over the " | " separator: "A | B" becomes "A | Campaign Files (*.cmp) | *.cmp; |
    // B". Without a separator the entry goes to the front.
    filter.insert(first == std::string::npos ? 0 : first + 3, campaigns + " | ");
    CFileDialog dlg(true, "", "", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, filter, m_frame.get());
    dlg.m_initialDir = g_MissionDirectory;
    if (dlg.DoModal() != IDOK) return;
    const std::string path = dlg.GetPathName();
    // Remembered even when the file then fails to open; the save dialog starts here too, and
    // ExitInstance stores it in the profile.
    g_MissionDirectory = std::filesystem::path(path).parent_path().string();
    OpenFile(path);
}

void CEditorApp::OnRecentFile(UINT id) {
    const size_t index = id - ID_FILE_MRU_FIRST;
    if (index >= m_recent.Paths().size()) return;
    // A copy, not a reference: OpenFile can reorder or shorten the list while it still uses the
    // path.
    const std::string path = m_recent.Paths()[index];
    OpenFile(path);
}

void CEditorApp::OnAppAbout() {
    CEditorAboutDlg dlg(m_frame.get());
    dlg.DoModal();
}
