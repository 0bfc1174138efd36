// The application of the mission editor Talwick: the language, the mission and campaign
// templates, the
// main frame, the start and mission directories, the shared world code of the game (started
// after the command line's mission is opened... and before: see InitInstance), File New and
// File Open, the recent missions, the About box and the exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/string_table.h"
#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doc_view.h"

class CMainFrame;
class CMsnDoc;
class CCmpDoc;

// The recent missions of the File menu: at most four full paths, newest first, kept in the
// profile's "Recent File List" section as "File1" ... "File4".
class CRecentFileList {
public:
    static constexpr int kSize = 4;
    void Read();
    // The path goes to the front (once); the list is written at once.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    void Write() const;
    std::vector<std::string> m_paths;
};

// The About box, dialog 100.
class CEditorAboutDlg : public CDialog {
public:
    explicit CEditorAboutDlg(CWnd* parent = nullptr);
};

class CEditorApp : public CWinApp {
public:
    CEditorApp();
    ~CEditorApp() override;

    bool InitInstance() override;
    int ExitInstance() override;

    // Languages: the table of those that can be shown (English, then German, French and
    // Spanish when their catalogue "twres<abbr>.dll" lies in the start directory).
    int SelectLanguage();
    int FindLanguageLibraries();
    // 0 switched or already current, 1 not available or its catalogue failed to load,
    // 2 stored for the next start (another language's catalogue is loaded already).
    int SetLanguage(uint32_t lcid);
    const std::string& Language() const { return m_language; }
    uint32_t LanguageId() const { return m_lcid; }
    const std::vector<uint32_t>& Languages() const { return m_languages; }

    // File New, File Open, the About box.
    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    // Opens a mission file in a window of its own; null (with the document's message) when
    // it cannot be read.
    CMsnDoc* OpenDocumentFile(const std::string& path);
    // File New Campaign: a new campaign in a window of its own.
    void OnFileNewCampaign();
    // Opens a campaign file in a window of its own; null (with the document's message) when
    // it cannot be read.
    CCmpDoc* OpenCampaignFile(const std::string& path);
    // A campaign file (".cmp") in a campaign window, any other in a mission window.
    CDocument* OpenFile(const std::string& path);
    CRecentFileList& RecentFiles() { return m_recent; }

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CDocTemplate& Template() { return m_template; }
    CDocTemplate& CampaignTemplate() { return m_campaignTemplate; }

    // The words of the command line after the program's name.
    std::vector<std::string> m_args;
    // The start directory; empty: the program's own folder.
    std::string m_startDirectory;

private:
    void OnRecentFile(UINT id);
    bool StartWorld();
    void NoteRecent(const std::string& path);

    std::vector<uint32_t> m_languages;
    std::string m_language = "enu";
    std::string m_libraryLanguage;
    uint32_t m_lcid = 1033;
    platform::ResourceModule m_library = platform::kOwnResources;
    std::unique_ptr<CMainFrame> m_frame;
    CDocTemplate m_template;
    // The campaign template: string 130, menu 130, CCmpDoc, the child frame and CCmpView.
    CDocTemplate m_campaignTemplate;
    CRecentFileList m_recent;
    bool m_worldStarted = false;
};

// The pattern of the language catalogues: "twres" + abbreviation + ".dll".
std::string EditorLanguageLibraryName(const std::string& abbreviation);

// Opens the help page of a context (0x20000 + a dialog number), or says plainly that the
// editor's help is not installed.
void EditorHelp(unsigned context);
