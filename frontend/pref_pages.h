// The "User Preferences" sheet and its eight pages: File Locations, Flight Window, Cockpit
// Display, Performance, Interface, Game Feedback, Realism and Advanced.
//
// Each page reads the user settings when it is first shown and writes them back when the
// sheet closes with OK (the platform's page protocol: a page never shown stores nothing).
// The Cockpit Display page writes every change at once and puts back what it found when the
// sheet is cancelled; the Flight Window page changes the flight screen's mode flags at once;
// the Performance page records the renderer choice on every selection; the Advanced page
// writes a view level's detail preset the moment it is chosen.
//
// The pages hold their controls' state in the platform's dialog objects, so the tests drive
// them without a display (HeadlessUi) exactly as the player does under one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/user.h"
#include "platform/ui/property_sheet.h"

// The flight screen's display modes the player allows: the combat modes, and all modes
// (the full-screen one too). Read by the flight screen when it picks a layout.
extern int32_t g_combatModesAllowed;
extern int32_t g_allModesAllowed;

enum PreferencePage : int {
    kPrefFileLocations = 0,
    kPrefFlightWindow = 1,
    kPrefCockpitDisplay = 2,
    kPrefPerformance = 3,
    kPrefInterface = 4,
    kPrefGameFeedback = 5,
    kPrefRealism = 6,
    kPrefAdvanced = 7,
};

// Help context of the sheet and of every page (the Interface page's resource, 0x20000 + 168).
inline constexpr DWORD kPreferencesHelpContext = 131240;

// What a language change reloads besides the room texts: the flight's string tables (plane
// names, message tables) and the key bindings of the new language. The game program
// installs the flight screen's string loader and the controls' binding loader; a program
// without either (the tests, the tools) reloads only what the front end holds itself.
struct LanguageReloadHooks {
    std::function<void()> loadFlightStrings;
    std::function<void()> loadKeyBindings;
};
void SetLanguageReloadHooks(LanguageReloadHooks hooks);
const LanguageReloadHooks& GetLanguageReloadHooks();

// Registers the default texts of the sheet, its pages and its dialogs (once).
void RegisterPreferenceStrings();

// ---- the pages ----

class CTooltipPreferences : public CPropertyPage {
public:
    CTooltipPreferences();
    bool OnInitDialog() override;
    void OnOK() override;

    int m_bAlways = 0;
    int m_bEnabled = 0;
    int32_t m_nDelay = 0;
    int32_t m_nLanguage = 0;

private:
    void OnRadio(UINT id);
    void OnDelayChange();
    void OnLanguageChange();
};

class CDirectories : public CPropertyPage {
public:
    CDirectories();
    bool OnInitDialog() override;
    bool OnKillActive() override;
    void OnOK() override;

    void SetEditText(int id, const std::string& text);
    std::string GetEditText(int id);
    // Resolves the typed path of directory kind `kind`; true (and the edit shows the
    // resolved path) when it exists.
    bool CheckDirectory(int id, int kind);

private:
    void OnDisableCdSearch();
    void OnBrowse(UINT buttonId);
};

class CScreenRes : public CPropertyPage {
public:
    CScreenRes();
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnOK() override;

    int32_t m_nResolution = 1;  // 1 640 x 480, 2 800 x 600, 3 1024 x 768
    int32_t m_nModes = 3;       // 1 normal only, 2 normal and combat, 3 all
    int32_t m_nOptimize = 1;    // 1 normal, 2 combat, 3 full screen
    int m_b640 = 1, m_b800 = 1, m_b1024 = 1;
    int m_bFullText = 0;
    int16_t m_nFullTextColor = 0;
    int16_t m_nTracking = 0;
    int m_bTrackingIcons = 1;
    int m_bReverse = 0;
    int32_t m_nTagCount = 6;
    int m_bShortId = 0, m_bShortRange = 0, m_bEnemiesOnly = 0;

private:
    void EnableResolutions();
    void UpdateOptimizeRadios();
    void OnResolution(UINT id);
    void OnModes(UINT id);
    void OnOptimize(UINT id);
    void OnFullText();
    void OnFullTextColor();
    void OnTagSpin(Notification& n);
    void OnCheck(UINT id);
};

class CPerformancePage : public CPropertyPage {
public:
    CPerformancePage();
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_nRate = 10;
    // Parallel to the renderer list: entry 0 the software renderer, entry i + 1 device i.
    std::vector<std::string> m_names;
    std::vector<CUser::DriverRecord> m_devices;
    std::vector<int> m_cards;  // the card record of each listed device

private:
    void ShowSelection(int index, bool initial);
    void ShowStatus(int id);
    void SetLabelControls(bool enabled, bool enhanced);
    void OnMaintain();
    void OnForceColorKey();
    void OnRendererFocus();
    void OnRendererChange();
    void KeepCardChoices(int index);
};

class CCockpitPrefs : public CPropertyPage {
public:
    CCockpitPrefs();
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;

    // The values found when the page was first shown (put back on cancel).
    int16_t m_nGunsight = 0;
    int16_t m_nSightColor[3] = {0, 0, 0};
    int m_bTracers = 0;
    int m_nViewsLevel = 2;
    int m_bArtHorz = 0;
    int m_nCountryColor[3] = {0, 0, 0};
    int m_bRedFlash = 0;
    // The live gunsight flags.
    int m_bLead = 0, m_bBoresight = 0, m_bFixed = 0;

private:
    void WriteGunsight();
    void CheckViewRadios(int level);
    void OnLead();
    void OnFixed();
    void OnBoresight();
    void OnSightColor(UINT id);
    void OnTracers();
    void OnLandColor(UINT id);
    void OnViewsLevel(UINT id);
    void OnCustomViews();
    void OnInstrument(UINT id);
    void OnRedFlash();
};

class CRealism : public CPropertyPage {
public:
    CRealism();
    bool OnInitDialog() override;
    void OnOK() override;
    int m_nLevel = 0;

private:
    void OnLevel(UINT id);
};

class CFeedbackPrefs : public CPropertyPage {
public:
    CFeedbackPrefs();
    bool OnInitDialog() override;
    void OnOK() override;
};

class CAdvancedPrefs : public CPropertyPage {
public:
    CAdvancedPrefs();
    bool OnInitDialog() override;
    void OnOK() override;

    uint32_t m_nArtCacheMode = 33;
    int m_bViewCaching = 0;
    int32_t m_nViewCache = 1;

private:
    void ShowDetailPresets();
    void OnShapeCaching(UINT id);
    void OnViewCaching();
    void OnCacheSize();
    void OnDetailSetting(UINT id);
};

// ---- the sheet ----

class CUserPref : public CPropertySheet {
public:
    CUserPref(UINT captionId, CWnd* parent, int startPage);
    CUserPref(const std::string& caption, CWnd* parent, int startPage);

private:
    void OnHelp();
};

// The sheet with its eight pages in their order, started on `startPage`, run modally.
// Returns IDOK or IDCANCEL.
int ShowPreferencesSheet(int startPage);

// Control ids the tests and the rooms use.
namespace pref_ids {
// Interface
inline constexpr int kTipsAlways = 1142, kTipsFlyBy = 1017, kTipsOff = 1018, kDelay = 1015,
                     kShowGuide = 1168, kLanguage = 1106;
// File Locations
inline constexpr int kMainDir = 1012, kSoundDir = 1008, kArtDir = 1013, kSupportDir = 1147,
                     kPlaneArtDir = 1007, kFilmDir = 1009, kMissionDir = 1010, kTempDir = 1011,
                     kCdRomDir = 1120, kNoCdSearch = 1107;
inline constexpr int kBrowseSound = 1399, kBrowseArt = 1398, kBrowseSupport = 1397,
                     kBrowsePlaneArt = 1114, kBrowseFilm = 1110, kBrowseMission = 1112,
                     kBrowseTemp = 1113, kBrowseCdRom = 1115;
// Flight Window
inline constexpr int kRes640 = 1011, kRes800 = 1012, kRes1024 = 1013, kModesNormal = 1268,
                     kModesCombat = 1269, kModesAll = 1270, kOptNormal = 1272, kOptCombat = 1273,
                     kOptFull = 1274, kFullText = 1560, kFullTextColor = 1561, kTagCount = 1147,
                     kTagSpin = 1556, kTagShortId = 1557, kTagShortRange = 1558,
                     kTagEnemies = 1559, kReverse = 1562;
// Performance
inline constexpr int kRenderer = 1456, kMaintain = 1444, kRate = 1147, kForceColorKey = 1470,
                     kStandardLabels = 1564, kEnhancedLabels = 1563, kStatusDx5 = 1505,
                     kStatusNotDx5 = 1506, kStatusEmulated = 1507, kStatusSoftware = 1508,
                     kStatusLimited = 1509;
// Cockpit Display
inline constexpr int kLead = 1530, kLeadColor = 1531, kFixed = 1532, kBoresight = 1533,
                     kBoresightColor = 1534, kTracers = 1535, kTracerColor = 1536,
                     kLandA = 1539, kLandB = 1540, kLandC = 1541, kArtFull = 1542,
                     kArtPartial = 1543, kArtCustom = 1544, kArtForward = 1545,
                     kArtHorizon = 1546, kStickBox = 1547, kRedFlash = 1548;
// Realism
inline constexpr int kNovice = 1553, kVeteran = 1554, kAce = 1555;
// Game Feedback
inline constexpr int kShowScore = 1169, kClearText = 1179, kInvitations = 1470,
                     kTellHighScore = 1521, kSaveHighScore = 1522, kNoHighScore = 1523,
                     kArtWarnings = 1184, kLongNames = 1461, kEndScreen = 1316;
// Advanced
inline constexpr int kLoadAll = 1549, kLoadCommon = 1550, kMaxVisibility = 1551,
                     kCloseVisibility = 1552, kAllowViewCache = 1275, kViewCacheSize = 1111;
inline constexpr int kMaxDetail[5] = {1106, 1107, 1108, 1109, 1110};
inline constexpr int kMaxDistance[5] = {1451, 1452, 1453, 1454, 1455};
inline constexpr int kDetailSetting[5] = {1461, 1457, 1458, 1459, 1460};
}  // namespace pref_ids
