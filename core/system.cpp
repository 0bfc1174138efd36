/*
 * Finds the program's folders, opens data files from them or from the game CD, and switches the
 * language of the resources. InitDirectories fills m_dirs and, through ValidateCdRomDirs,
 * m_cdDirs; OpenDataFile builds its candidate paths from both and from m_language. Folder, CD and
 * language choices are kept in m_profile, so they last into the next start. InitLanguage has to
 * run before SetLanguage, which looks languages up in g_InstalledLanguages. The CD search hands
 * its result over in g_CdFoundDir, where "N/A" means that nothing was found.
 */
#include "core/system.h"

#include <utility>
#include <vector>

#include "core/data_file.h"
#include "core/error_reporter.h"
#include "core/message_format.h"
#include "core/report_display.h"
#include "platform/base/drives.h"
#include "platform/base/lz32.h"
#include "platform/base/sysinfo.h"
#include "platform/base/text.h"

namespace {

// When set, replaces the folder reported by the platform; passing an empty optional goes back to
// the platform's answer.
std::optional<std::string> g_programDirOverride;

// Directory kinds: profile key in "Directories" and default subfolder of the program folder
// (also the folder below the CD-ROM root). Kind 1 is the program folder itself; kind 7 has
// no CD-ROM twin.
struct DirKind {
    const char* key;
    const char* subdir;
};
constexpr DirKind kDirKinds[8] = {
    {"ProgramDir", ""},         {"DIB-Path", "DIBS"},         {"Sound-Path", "SOUND"},
    {"Art-Path", "ART"},        {"Film-Path", "FILMS"},       {"Mission-Path", "MISSIONS"},
    {"Temp-Path", "TEMP"},      {"Support-Path", "SUPPORT"},
};
// Kinds 1 and 7 are left out because InitDirectories sets the program and temporary folders by
// rules of their own.
constexpr int kDataKinds[] = {2, 3, 4, 5, 6, 8};

// Deepest folder level the CD-ROM search enters below a drive's root: the program sits a
// level or two down on any game CD, and the limit keeps a CD whose folders link back to
// themselves from running the search forever.
constexpr int kMaxCdSearchDepth = 8;

struct LanguageLibrary {
    const char* abbreviation;
    int lcid;
};
// The ids are in the form ReduceLanguageId returns, because SetLanguage compares them with its
// result.
constexpr LanguageLibrary kLanguageLibraries[] = {{"deu", 1031}, {"fra", 1036}, {"esp", 1034}};

using platform::AsciiLower;
using platform::AsciiUpper;
using platform::EqualNoCase;

// An empty name gives the folder with a trailing backslash: "D:" becomes "D:\", which SearchCdRom
// uses to name a drive's root.
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

bool IsFile(const std::string& path) {
    const uint32_t attributes = GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string LanguageLibraryName(const std::string& abbreviation) { return "srres" + abbreviation + ".dll"; }

// Keeps the primary language (low 10 bits) and forces the default sublanguage, so regional
// variants share one library: 2055 (0x807, Swiss German) gives 0x407 = 1031.
int ReduceLanguageId(int lcid) { return (lcid & 0x3FF) | 0x400; }

// Lower case, because the result is used as a folder name, as part of the library's file name and
// in the comparison with "enu".
std::string LanguageAbbreviation(int lcid) {
    return AsciiLower(GetLocaleInfo(static_cast<uint32_t>(ReduceLanguageId(lcid)), LOCALE_SABBREVLANGNAME));
}

}  // namespace

void OverrideProgramDirectory(std::optional<std::string> directory) { g_programDirOverride = std::move(directory); }

CSystem::CSystem() {
    for (int i = 0; i < 8; ++i) m_dirKeys[i] = kDirKinds[i].key;
}

int CSystem::SetNextDocument(int kind) {
    if (kind < kDocOpening || kind > kDocFlight) return 0;
    m_documentKind = kind;
    return 1;
}

void CSystem::ExitProgram() {
    RestoreStaticColors();
    if (m_exitHandler) m_exitHandler();
}

// ---------------------------------------------------------------------------------------
// Directories

int CSystem::FindProgramDir(std::string* dir) const {
    const std::string found = g_programDirOverride ? *g_programDirOverride : platform::GetProgramDirectory();
    if (found.empty()) return 0;
    if (dir != nullptr) *dir = found;
    return 1;
}

int CSystem::InitDirectories() {
    RegisterCoreStrings();
    // Taken before the first change of directory below, so that RestoreWorkingDir can return to
    // where the program was started.
    m_savedWorkingDir = GetCurrentDirectory();
    std::string program;
    FindProgramDir(&program);
    m_dirs[0] = program;
    if (program.empty()) return 0;
    SetCurrentDirectory(program);
    // A folder without the program file is refused before anything is written to the profile;
    // m_dirs[0] stays set all the same.
    if (!IsFile(JoinPath(program, kProgramFileName))) return 0;
    m_profile.WriteProfileString("Directories", m_dirKeys[0], program);

    for (int kind : kDataKinds) {
        const int i = kind - 1;
        std::string path = m_profile.GetProfileString("Directories", m_dirKeys[i], "");
        // A stored folder that can no longer be entered counts as not set, and the default
        // subfolder is tried instead.
        if (!path.empty() && !DirectoryExists(path)) path.clear();
        if (path.empty()) {
            const std::string sub = JoinPath(program, kDirKinds[i].subdir);
            if (DirectoryExists(sub)) {
                path = sub;
                m_profile.WriteProfileString("Directories", m_dirKeys[i], path);
            } else {
                // This fallback is not written to the profile, so the next start tries the stored
                // folder and the subfolder again.
                path = program;
            }
        }
        m_dirs[i] = path;
    }

    // The environment decides the temporary folder at every start; the value written is
    // only for the user to see.
    std::string temp = GetTempDir();
    if (temp.empty()) temp = JoinPath(program, kDirKinds[kDirTemp - 1].subdir);
    // The folder is created if it is missing; if that fails too, temporary files go to the program
    // folder.
    if (!platform::DirectoryExists(temp) && !CreateDirectory(temp)) temp = program;
    m_dirs[kDirTemp - 1] = temp;
    m_profile.WriteProfileString("Directories", m_dirKeys[kDirTemp - 1], temp);

    SetCurrentDirectory(program);

    m_cdEnabled = m_profile.GetProfileInt("CD-ROM", "CDEnabled", 1);
    // Runs only with the CD enabled, since without a stored root it searches the CD-ROM drives.
    if (m_cdEnabled) ValidateCdRomDirs();
    return 1;
}

// A valid kind whose folder is not set yields the program folder; an invalid kind yields an empty
// string.
std::string CSystem::GetDir(int kind) const {
    if (!ValidKind(kind)) return std::string();
    const std::string& path = m_dirs[kind - 1];
    return path.empty() ? m_dirs[0] : path;
}

// Has no fallback, unlike GetDir: an empty result means that no CD folder is known for this kind.
std::string CSystem::GetCdDir(int kind) const {
    if (!ValidKind(kind)) return std::string();
    return m_cdDirs[kind - 1];
}

// Returns the folder in the form to be stored, or an empty string if it is not usable. A path
// without a drive is taken relative to the program folder, so "ADDONS" means the ADDONS folder
// inside it.
std::string CSystem::ResolvePath(int /*kind*/, const std::string& path) const {
    // A Linux absolute path ("/home/pilot/missions") names the same folder as its
    // documented form, which is what is kept and shown.
    if (!path.empty() && path[0] == '/') {
        return DirectoryExists(path) ? platform::ToDocumentedPath(path) : std::string();
    }
    const size_t colon = path.find(':');
    if (colon != std::string::npos) {
        // The colon must follow a single drive letter; "CD:\ART" has it at index 2 and is refused.
        if (colon != 1) return std::string();
        // The drive is checked by its first three characters ("D:\") before the folder on it is
        // tried.
        const uint32_t type = GetDriveType(path.substr(0, 3));
        if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) return std::string();
        return DirectoryExists(path) ? path : std::string();
    }
    if (path.empty()) return std::string();
    const std::string full = JoinPath(m_dirs[0], path);
    return DirectoryExists(full) ? full : std::string();
}

// Returns 1 for the program folder without changing anything, because that folder is not the
// user's to choose here. For other kinds the profile and m_dirs change together, and only after
// the folder has been entered successfully.
int CSystem::SetDir(int kind, const std::string& path) {
    if (kind == kDirProgram) return 1;
    if (!ValidKind(kind)) return 0;
    RegisterCoreStrings();
    // Built once because two failures below show it. FormatString1 inserts the path as it is, so a
    // percent sign in it does no harm.
    const PromptRequest invalid{FormatString1(LoadString(5219), path), kPromptOk};
    const std::string resolved = ResolvePath(kind, path);
    if (resolved.empty()) {
        ShowPrompt(invalid);
        return 0;
    }
    const std::string saved = GetCurrentDirectory();
    if (saved.empty()) return 0;
    if (!SetCurrentDirectory(resolved)) {
        ShowPrompt(invalid);
        return 0;
    }
    // Entering the folder was only a test; the working directory goes back before the choice is
    // stored.
    SetCurrentDirectory(saved);
    m_profile.WriteProfileString("Directories", m_dirKeys[kind - 1], resolved);
    m_dirs[kind - 1] = resolved;
    return 1;
}

// Tests by entering the folder and going back, so a folder that exists but cannot be entered
// counts as missing. The working directory of the whole process changes for a moment.
bool CSystem::DirectoryExists(const std::string& path) const {
    if (path.empty()) return false;
    const std::string saved = GetCurrentDirectory();
    if (!SetCurrentDirectory(path)) return false;
    SetCurrentDirectory(saved);
    return true;
}

std::string CSystem::GetTempDir() const {
    // TEMP and TMP as on Windows, then TMPDIR, the variable Linux sets.
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        std::string value;
        // An unset, empty or overlong value does not end the search; the next variable is tried.
        if (GetEnvironmentVariable(name, &value) && !value.empty() && value.size() < MAX_PATH) {
            return value[0] == '/' ? platform::ToDocumentedPath(value) : value;
        }
    }
    return std::string();
}

void CSystem::RestoreWorkingDir() {
    if (m_savedWorkingDir.empty()) return;
    if (!SetCurrentDirectory(m_savedWorkingDir)) g_ErrorReporter.WriteLog("RestoreWorkingDir failed\n");
}

// ---------------------------------------------------------------------------------------
// Opening data files

int CSystem::OpenFileInDir(const std::string& path, CFile* file, int mode, int* error) const {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    // Checked before the arguments, so a missing file gives 2 even when the mode is invalid as
    // well.
    const uint32_t attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        *error = 2;
        return 0;
    }
    if ((mode != 0 && mode != 1 && mode != 2 && mode != 4096) || file == nullptr) {
        *error = 1;
        return 0;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        *error = 4;
        return 0;
    }
    CFile::Cause cause = CFile::none;
    if (file->Open(path, static_cast<uint32_t>(mode), &cause)) return 1;
    switch (cause) {
        case CFile::fileNotFound:
        case CFile::badPath: *error = 2; break;
        case CFile::accessDenied: *error = 4; break;
        case CFile::endOfFile: *error = 5; break;
        case CFile::diskFull: *error = 6; break;
        default: *error = 1; break;
    }
    return 0;
}

// The counterpart of OpenFileInDir for packed files, which are opened for reading only: a mode
// other than 0 gives error 1.
int CSystem::OpenCompressedFile(const std::string& path, int* lzHandle, int mode, int* error) const {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        *error = 2;
        return 0;
    }
    if (mode != 0 || lzHandle == nullptr) {
        *error = 1;
        return 0;
    }
    const int handle = LZOpenFileA(path, OF_READ);
    if (handle < 0) {
        *lzHandle = -1;  // 0 is a valid handle here
        *error = 1;
        return 0;
    }
    *lzHandle = handle;
    return 1;
}

// Returns 1 when *file was opened, 2 when *lzHandle was, and 0 on failure. *error starts at 2 and
// becomes 0 on success; the errors of the single locations are not passed on, so a failed search
// reports 2 whatever stopped it.
int CSystem::OpenDataFile(int kind, const std::string& name, CFile* file, int* lzHandle, int mode, int variants,
                          int nameForm, int searchLocal, int cdMode, int* error) {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    *error = 2;
    if (!ValidKind(kind)) return 0;

    std::string work = name;
    std::string order;  // variant digits in the order tried; empty: one pass as named
    size_t p = 0;
    if (variants) {
        // The variant digit is the character just before the first dot, so a name without a dot,
        // or starting with one, has no place for it and fails.
        const size_t dot = work.find('.');
        if (dot == std::string::npos || dot == 0) return 0;
        p = dot - 1;
        switch (work[p]) {
            // The named variant comes first, then the others: "TANK1.DIB" is tried as TANK1, TANK0
            // and TANK2. Another character leaves the order empty and the name is tried once,
            // unchanged.
            case '0': order = "012"; break;
            case '1': order = "102"; break;
            case '2': order = "210"; break;
            default: break;
        }
    }
    const bool compressed = nameForm != kNamePlain;

    for (;;) {
        struct Level {
            std::string local;
            std::string cd;
        };
        // Rebuilt on each round, because ValidateCdRomDirs may have changed the CD folders after a
        // retry.
        const std::string localBase = GetDir(kind);
        const std::string cdBase = m_cdDirs[kind - 1];
        std::vector<Level> levels;
        if (m_language != "enu") {
            // The language's own subfolder goes before the common one, so a translated file hides
            // the common file. An empty CD folder stays empty here, so the check below can skip
            // it.
            levels.push_back({JoinPath(localBase, m_language), cdBase.empty() ? "" : JoinPath(cdBase, m_language)});
        }
        levels.push_back({localBase, cdBase});

        const size_t passes = order.empty() ? 1 : order.size();
        // The variant is the outermost loop: the wanted variant on the CD is preferred to another
        // variant on the hard disk. Within a variant, the language folder comes before the common
        // one, and local before CD.
        for (size_t pass = 0; pass < passes; ++pass) {
            if (!order.empty()) work[p] = order[pass];
            std::string candidate = work;
            if (nameForm == kNameCompressed) {
                if (candidate.empty()) return 0;
                // Packed files carry an underscore as their last character: "TANK1.DIB" is looked
                // for as "TANK1.DI_".
                candidate.back() = '_';
            }
            for (const Level& level : levels) {
                for (int where = 0; where < 2; ++where) {
                    std::string base;
                    if (where == 0) {
                        if (!searchLocal) continue;
                        base = level.local;
                    } else {
                        // No CD-ROM twin known: nothing to try (an empty base would name the
                        // root of the file system).
                        if (cdMode == kCdNone || !m_cdEnabled || level.cd.empty()) continue;
                        base = level.cd;
                    }
                    const std::string path = JoinPath(base, candidate);
                    int locationError = 0;
                    if (compressed) {
                        if (OpenCompressedFile(path, lzHandle, mode, &locationError)) {
                            *error = 0;
                            return 2;
                        }
                    } else if (OpenFileInDir(path, file, mode, &locationError)) {
                        *error = 0;
                        return 1;
                    }
                }
            }
        }

        if (cdMode == kCdPrompt && m_cdEnabled) {
            RegisterCoreStrings();
            // The colours must be back before the message box appears over the game's palette.
            RestoreStaticColors();
            const std::string upper = AsciiUpper(name);
            const int answer =
                ShowPrompt({FormatPrintf(LoadString(5811), {upper}), kPromptRetryCancel | kPromptIconStop});
            if (answer != kAnswerRetry) return 0;
            // Run again before the next round, since the CD root may only be found now that a disc
            // is in the drive. The loop ends when a file opens or the user does not choose Retry.
            ValidateCdRomDirs();
            continue;
        }
        // With no game CD found, later calls skip the CD folders. This changes only the flag in
        // memory; SetCdEnabled is what stores the setting in the profile.
        if (m_cdEnabled && FindCdRomDir() == "N/A") m_cdEnabled = 0;
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// CD-ROM

void CSystem::SetCdEnabled(int flag) {
    m_cdEnabled = flag;
    m_profile.WriteProfileInt("CD-ROM", "CDEnabled", flag);
}

// The root must end in a backslash, because the subfolder is appended directly: "D:\" gives
// "D:\ART".
void CSystem::DeriveCdDirs(const std::string& root) {
    for (int kind : kDataKinds) m_cdDirs[kind - 1] = root + kDirKinds[kind - 1].subdir;
}

// Returns 0 and changes nothing if the folder is empty or missing. The root is stored with its
// trailing backslash, as DeriveCdDirs needs it.
int CSystem::SetCdRomDir(const std::string& root) {
    if (root.empty() || !platform::DirectoryExists(root)) return 0;
    std::string full = root;
    if (full.back() != '\\') full += '\\';
    m_profile.WriteProfileString("CD-ROM", m_cdProgramKey, full);
    DeriveCdDirs(full);
    return 1;
}

// May search the drives, but does not store what it finds; ValidateCdRomDirs does that.
std::string CSystem::GetCdRomDirSetting() {
    const std::string stored = m_profile.GetProfileString("CD-ROM", m_cdProgramKey, "");
    if (stored.empty() || stored == "N/A") return FindCdRomDir();
    return stored;
}

// A stored root is used without looking at the drive, so the CD folders stay known while the disc
// is out. The drives are searched only when nothing is stored, and a result is kept for the next
// start.
int CSystem::ValidateCdRomDirs() {
    std::string root = m_profile.GetProfileString("CD-ROM", m_cdProgramKey, "N/A");
    if (root.empty() || root == "N/A") {
        root = FindCdRomDir();
        if (root == "N/A") return 0;
        m_profile.WriteProfileString("CD-ROM", m_cdProgramKey, root);
    }
    if (root.back() != '\\') root += '\\';
    m_cdDirs[0] = root;
    DeriveCdDirs(root);
    return 1;
}

std::string CSystem::FindCdRomDrives() const {
    const uint32_t mask = GetLogicalDrives();
    std::string letters;
    for (int i = 0; i < 26; ++i) {
        // Bit 0 stands for drive A: a mask of 0xC means drives C and D.
        if ((mask & (1u << i)) == 0) continue;
        const char letter = static_cast<char>('A' + i);
        if (GetDriveType(std::string(1, letter) + ":\\") == DRIVE_CDROM) letters.push_back(letter);
    }
    return letters;
}

// Returns the root with a trailing backslash, or "N/A". A drive with a PROGRAM folder ends the
// search at once; otherwise the last drive with the program file decides.
std::string CSystem::FindCdRomDir() {
    std::string result = "N/A";
    for (char letter : FindCdRomDrives()) {
        SearchCdRom(std::string(1, letter) + ":");
        if (g_CdFoundDir == "N/A") continue;
        const std::string& found = g_CdFoundDir;
        // The program in a folder named PROGRAM: the CD's root is the folder above it.
        if (found.size() >= 8 && found[found.size() - 8] == '\\' && EqualNoCase(found.substr(found.size() - 7), "PROGRAM")) {
            // Cuts the seven letters but keeps the backslash: "D:\GAME\PROGRAM" gives "D:\GAME\".
            return found.substr(0, found.size() - 7);
        }
        result = found.back() == '\\' ? found : found + "\\";
    }
    return result;
}

std::string CSystem::SearchCdRom(const std::string& drive) {
    // Cleared for each drive, or the result of the previous one would be taken for this one's.
    g_CdFoundDir = "N/A";
    m_cdSearchFound = 0;
    const std::string root = JoinPath(drive, "");
    if (DirectoryExists(root)) SearchDirectoryTree(root);
    return g_CdFoundDir;
}

// Depth-first search that looks in the folder itself before its subfolders. The first hit is left
// in g_CdFoundDir, and true stops all the levels above.
bool CSystem::SearchDirectoryTree(const std::string& dir, int depth) {
    if (IsFile(JoinPath(dir, kProgramFileName))) {
        m_cdSearchFound = 1;
        std::string found = dir;
        // Without a trailing backslash, except for a drive's root ("D:\").
        while (found.size() > 3 && found.back() == '\\') found.pop_back();
        g_CdFoundDir = found;
        return true;
    }
    if (depth >= kMaxCdSearchDepth) return false;
    // The names are collected and the handle closed before going deeper, so only one directory
    // search is open at a time.
    std::vector<std::string> subdirs;
    WIN32_FIND_DATA data;
    const int handle = FindFirstSubdir(dir, &data);
    if (handle != INVALID_HANDLE_VALUE) {
        do {
            subdirs.push_back(data.cFileName);
        } while (FindNextSubdir(handle, &data));
        FindClose(handle);
    }
    for (const std::string& name : subdirs) {
        const std::string sub = JoinPath(dir, name);
        if (!DirectoryExists(sub)) break;  // a folder that cannot be entered ends this level
        if (SearchDirectoryTree(sub, depth + 1)) return true;
    }
    return false;
}

// Skipping names that start with a dot leaves out "." and "..", which would lead the search back
// into the same or the parent folder.
bool CSystem::IsSubdirEntry(const WIN32_FIND_DATA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !data.cFileName.empty() &&
           data.cFileName[0] != '.';
}

// The first entry may be a file, so it moves on to the first real subfolder. The caller must close
// a valid handle; when there is no subfolder it is closed here and INVALID_HANDLE_VALUE returned.
int CSystem::FindFirstSubdir(const std::string& dir, WIN32_FIND_DATA* data) const {
    const int handle = FindFirstFile(JoinPath(dir, "*.*"), data);
    if (handle == INVALID_HANDLE_VALUE) return handle;
    if (IsSubdirEntry(*data) || FindNextSubdir(handle, data)) return handle;
    FindClose(handle);
    return INVALID_HANDLE_VALUE;
}

bool CSystem::FindNextSubdir(int handle, WIN32_FIND_DATA* data) const {
    while (FindNextFile(handle, data)) {
        if (IsSubdirEntry(*data)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Language

void CSystem::InitLanguage() {
    RegisterCoreStrings();
    FindLanguageLibraries();
    // English from the program's own resources is the starting state, and it remains when
    // SetLanguage cannot switch.
    m_languageId = 1033;
    m_language = "enu";
    m_ownResources = platform::GetResourceModule();
    m_languageLibrary = platform::kOwnResources;
    m_libraryLanguage.clear();
    m_resourceModule = m_ownResources;
    // Without a stored choice the user's system locale is taken. It comes last because SetLanguage
    // needs the table and the fields set above.
    SetLanguage(m_profile.GetProfileInt("Language", "Active", static_cast<int32_t>(GetUserDefaultLCID())));
}

int CSystem::FindLanguageLibraries() {
    g_InstalledLanguages = LanguageTable{};
    // English always takes index 0, which SetLanguage reads as "use the own resources, no
    // library".
    g_InstalledLanguages.ids[g_InstalledLanguages.count++] = 1033;
    std::string program;
    if (!FindProgramDir(&program)) return g_InstalledLanguages.count;
    for (const LanguageLibrary& library : kLanguageLibraries) {
        if (IsFile(JoinPath(program, LanguageLibraryName(library.abbreviation)))) {
            g_InstalledLanguages.ids[g_InstalledLanguages.count++] = library.lcid;
        }
    }
    return g_InstalledLanguages.count;
}

// Returns 0 when the language is active, 1 when it is not available, and 2 when it has been stored
// for the next start. Every failure returns before m_language and the active resources change.
int CSystem::SetLanguage(int lcid) {
    const int id = ReduceLanguageId(lcid);
    const std::string abbreviation = LanguageAbbreviation(lcid);
    if (EqualNoCase(abbreviation, m_language)) return 0;
    int index = -1;
    for (int i = 0; i < g_InstalledLanguages.count; ++i) {
        if (g_InstalledLanguages.ids[i] == id) index = i;
    }
    if (index < 0 || abbreviation.empty()) return 1;
    if (index == 0) {
        // The loaded library is kept, so switching from German to English and back to German needs
        // no second load.
        m_resourceModule = m_ownResources;
    } else {
        if (m_languageLibrary != platform::kOwnResources) {
            // Only one library is loaded in a run. With "deu" loaded, a request for French stores
            // 1036 and returns 2, and the next InitLanguage picks it up.
            if (!EqualNoCase(m_libraryLanguage, abbreviation)) {
                m_profile.WriteProfileInt("Language", "Active", id);
                return 2;
            }
        } else {
            // The catalogue is taken from the program folder only, never searched for.
            std::string program;
            if (!FindProgramDir(&program)) return 1;
            const platform::ResourceModule module =
                platform::LoadLanguageCatalogue(program, LanguageLibraryName(abbreviation));
            if (module == platform::kOwnResources) return 1;
            m_languageLibrary = module;
            m_libraryLanguage = abbreviation;
        }
        m_resourceModule = m_languageLibrary;
    }
    platform::SetResourceModule(m_resourceModule);
    m_language = abbreviation;
    m_languageId = id;
    m_profile.WriteProfileInt("Language", "Active", id);
    return 0;
}

int CSystem::IsCurrentLanguage(int lcid) const {
    const std::string abbreviation = LanguageAbbreviation(lcid);
    // An id without an abbreviation is never the current language.
    return !abbreviation.empty() && EqualNoCase(abbreviation, m_language) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Screen and machine

void CSystem::InitScreenSize() {
    int width = 0;
    int height = 0;
    // Without a measuring function, or when it fails, the earlier size stays in force.
    if (!m_measure || !m_measure(&width, &height)) return;
    // Width and height are limited separately: 1280 x 720 becomes 1024 x 720.
    m_screenWidth = width > 1024 ? 1024 : width;
    m_screenHeight = height > 768 ? 768 : height;
}

void CSystem::GetScreenSize(int* width, int* height) const {
    if (width) *width = m_screenWidth;
    if (height) *height = m_screenHeight;
}

// Passes active on to the screen saver: 0 turns it off and any other value on again.
void CSystem::InhibitScreenSaver(int active) {
    if (!m_saverChecked) {
        m_saverChecked = true;
        // Read once, before the first change made here; a later reading could show the program's
        // own setting instead of the user's.
        m_saverWasActive = m_saverIsActive && m_saverIsActive() ? 1 : 0;
        const std::string setting = m_profile.GetProfileString("Skyrend", "ScreenSaverInhibit", "NONE");
        if (setting == "TRUE") {
            m_inhibitSaver = 1;
        } else if (setting == "FALSE") {
            m_inhibitSaver = 0;
        } else {
            // A missing or unknown setting counts as TRUE and is written out, so the user finds
            // the entry in the profile.
            m_inhibitSaver = 1;
            m_profile.WriteProfileString("Skyrend", "ScreenSaverInhibit", std::string("TRUE"));
        }
    }
    // A saver that was off at the first call is never touched, so leaving the program does not
    // turn it on.
    if (m_inhibitSaver && m_saverWasActive && m_saverSetActive) m_saverSetActive(active != 0);
}
