// CSystem: where the program's data lives and how data files are found and opened, the
// resource language, the next document, the screen size, and the program-wide pointers
// and states the front end shares. One instance, g_System, lives for the whole program.
//
// Paths are documented names (backslashes, any case; platform/base/files.h). Profile
// values live in "SKYREN3D.INI" in the Windows folder, reached through GetProfile().
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/base/files.h"
#include "platform/base/profile.h"
#include "platform/base/string_table.h"

class CFile;
class CWinApp;
class CWnd;
class CView;
class CDocument;

// Data directory kinds.
constexpr int kDirProgram = 1;
constexpr int kDirPictures = 2;
constexpr int kDirSounds = 3;
constexpr int kDirArt = 4;
constexpr int kDirFilms = 5;
constexpr int kDirMissions = 6;
constexpr int kDirTemp = 7;
constexpr int kDirSupport = 8;

// Document kinds for SetNextDocument.
constexpr int kDocOpening = 1;
constexpr int kDocOffline = 2;
constexpr int kDocOnline = 3;
constexpr int kDocFilm = 4;
constexpr int kDocFlight = 5;

// The program's executable file. Its presence marks the program folder, and the folder
// of a CD-ROM that holds the game.
inline constexpr const char* kProgramFileName = "SKYREN3D";
// The profile file, in the Windows folder.
inline constexpr const char* kProfileFileName = "SKYREN3D.INI";

// The language table: English first, then each language whose library is installed.
struct LanguageTable {
    int count = 0;
    std::array<int, 4> ids{};
};
extern LanguageTable g_InstalledLanguages;
// The same table under the names the preference pages use.
inline int& g_LanguageCount = g_InstalledLanguages.count;
inline std::array<int, 4>& g_LanguageIds = g_InstalledLanguages.ids;
// The CD-ROM search result: the folder holding the program on a CD, "N/A" when none.
extern std::string g_CdFoundDir;

// Replaces the executable's folder as the program folder (tests); nullopt goes back to the
// executable's own folder.
void OverrideProgramDirectory(std::optional<std::string> directory);

class CSystem {
public:
    CSystem();

    // --- Life cycle and documents ---
    // Stores kind 1..5 and returns 1; any other value is ignored (0).
    int SetNextDocument(int kind);
    int GetRunMode() const { return m_documentKind; }
    // Ends the program from anywhere (the exit commands): gives the static colours back and
    // asks the main frame to close through the handler the front end installed.
    void ExitProgram();
    void SetExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }
    void Shutdown() {}
    void OnHostText(const std::string&) {}

    // --- Program-wide pointers and states of the front end ---
    void SetApp(CWinApp* app) { m_app = app; }
    CWinApp* GetApp() const { return m_app; }
    void SetMainFrame(CWnd* frame) { m_mainFrame = frame; }
    CWnd* GetMainFrame() const { return m_mainFrame; }
    void SetView(CView* view) { m_view = view; }
    CView* GetView() const { return m_view; }
    void SetDocument(CDocument* document) { m_document = document; }
    CDocument* GetDocument() const { return m_document; }
    void SetLaunchedByProvider(int flag) { m_launchedByProvider = flag; }
    int IsLaunchedByProvider() const { return m_launchedByProvider; }
    void SetHostState(int state) { m_hostState = state; }
    int GetHostState() const { return m_hostState; }
    bool IsConnected() const { return m_hostState == 1; }
    void SetArenaNumber(int arena) { m_arenaNumber = arena; }
    int GetArenaNumber() const { return m_arenaNumber; }

    // The application's profile ("SKYREN3D.INI"); every profile access goes through it.
    const CWinAppProfile& GetProfile() const { return m_profile; }

    // --- Directories and files ---
    // 1 and the executable's own folder, or 0 when the system cannot tell it.
    int FindProgramDir(std::string* dir) const;
    // 1 when the data directories are set up, 0 when the program folder lacks the program.
    int InitDirectories();
    // The path of a kind (the program folder when the kind's path is empty); empty for a
    // kind outside 1..8.
    std::string GetDir(int kind) const;
    std::string GetCdDir(int kind) const;
    // 1 stored (always for kind 1), 0 refused (message 5219 shown for a bad path).
    int SetDir(int kind, const std::string& path);
    std::string ResolvePath(int kind, const std::string& path) const;
    bool DirectoryExists(const std::string& path) const;
    std::string GetTempDir() const;
    void RestoreWorkingDir();

    // Name forms of OpenDataFile.
    static constexpr int kNamePlain = 0;
    static constexpr int kNameCompressed = 1;     // last character replaced by '_'
    static constexpr int kNameAsCompressed = 2;   // the name as given, opened through LZ
    // CD modes of OpenDataFile.
    static constexpr int kCdNone = 0;
    static constexpr int kCdSearch = 1;
    static constexpr int kCdPrompt = 2;
    // Finds and opens a data file: 1 opened as a plain file into *file, 2 opened as a
    // compressed file (*lzHandle), 0 not found (*error 2).
    int OpenDataFile(int kind, const std::string& name, CFile* file, int* lzHandle, int mode, int variants,
                     int nameForm, int searchLocal, int cdMode, int* error);
    int OpenFileInDir(const std::string& path, CFile* file, int mode, int* error) const;
    int OpenCompressedFile(const std::string& path, int* lzHandle, int mode, int* error) const;

    // --- CD-ROM ---
    void SetCdEnabled(int flag);
    int IsCdEnabled() const { return m_cdEnabled; }
    int SetCdRomDir(const std::string& root);
    std::string GetCdRomDirSetting();
    int ValidateCdRomDirs();
    std::string FindCdRomDir();
    std::string FindCdRomDrives() const;
    std::string SearchCdRom(const std::string& drive);
    // Depth-first search below dir for the program file; true when found.
    bool SearchDirectoryTree(const std::string& dir, int depth = 0);
    // Directory search handles that skip entries that are not subdirectories.
    int FindFirstSubdir(const std::string& dir, WIN32_FIND_DATA* data) const;
    bool FindNextSubdir(int handle, WIN32_FIND_DATA* data) const;
    static bool IsSubdirEntry(const WIN32_FIND_DATA& data);

    // --- Language ---
    void InitLanguage();
    int FindLanguageLibraries();
    // 0 switched or already active, 1 not available, 2 stored for the next start.
    int SetLanguage(int lcid);
    // Non-zero when the locale's language is the one in use.
    int IsCurrentLanguage(int lcid) const;
    int GetLanguage() const { return m_languageId; }
    const std::string& GetLanguageAbbreviation() const { return m_language; }
    platform::ResourceModule GetResourceInstance() const { return m_resourceModule; }

    // --- Screen and machine ---
    // Measures the desktop through the handler the display layer installed (false when it
    // cannot tell); the size is capped at 1024 x 768.
    void SetScreenMeasure(std::function<bool(int* width, int* height)> measure) { m_measure = std::move(measure); }
    void InitScreenSize();
    void GetScreenSize(int* width, int* height) const;
    // The screen saver as the display layer reports and sets it.
    void SetScreenSaverControl(std::function<bool()> isActive, std::function<void(bool)> setActive) {
        m_saverIsActive = std::move(isActive);
        m_saverSetActive = std::move(setActive);
    }
    void InhibitScreenSaver(int active);

private:
    bool ValidKind(int kind) const { return kind >= 1 && kind <= 8; }
    void DeriveCdDirs(const std::string& root);

    int m_screenWidth = 0;
    int m_screenHeight = 0;
    int m_documentKind = kDocOpening;
    CWinApp* m_app = nullptr;
    CWnd* m_mainFrame = nullptr;
    CView* m_view = nullptr;
    CDocument* m_document = nullptr;
    int m_launchedByProvider = 0;
    int m_hostState = 0;
    int m_arenaNumber = 0;
    std::array<std::string, 8> m_dirKeys;
    std::string m_cdProgramKey = "CDROM-ProgramDir";
    int m_cdSearchFound = 0;
    std::array<std::string, 8> m_dirs;
    std::array<std::string, 8> m_cdDirs;
    std::string m_savedWorkingDir;
    int m_cdEnabled = 0;
    int m_saverWasActive = 0;
    int m_inhibitSaver = 0;
    bool m_saverChecked = false;
    std::string m_language = "enu";
    std::string m_libraryLanguage;
    int m_languageId = 1033;
    platform::ResourceModule m_ownResources = platform::kOwnResources;
    platform::ResourceModule m_languageLibrary = platform::kOwnResources;  // kOwnResources: none
    platform::ResourceModule m_resourceModule = platform::kOwnResources;

    CWinAppProfile m_profile{kProfileFileName};
    std::function<void()> m_exitHandler;
    std::function<bool(int*, int*)> m_measure;
    std::function<bool()> m_saverIsActive;
    std::function<void(bool)> m_saverSetActive;
};

extern CSystem g_System;
