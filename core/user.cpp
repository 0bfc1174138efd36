/*
 * Loads the player's preferences from the profile at start-up and handles the version, tooltip and
 * country colour settings itself. LoadSettings runs the load steps of the other preference groups
 * in a fixed order and ends by logging the result, so the log shows values that are already in
 * place. The setters here update the member first and then write the key, and their return value
 * reports the write. Profile access goes through four thin static helpers that fetch the profile
 * from g_System at each call, so no profile handle is held here.
 */
#include "core/user.h"

#include "core/error_reporter.h"
#include "core/message_format.h"
#include "core/system.h"
#include "platform/base/string_table.h"

namespace {

// Keys of the three country colours: the letter A, B or C followed by "landColor".
const char* const kCountryColorKeys[3] = {"AlandColor", "BlandColor", "ClandColor"};
// Same order as the keys: country 1 starts with colour 7, country 2 with 9 and country 3 with 10.
constexpr int kDefaultCountryColors[3] = {7, 9, 10};

}  // namespace

// --- Profile access ----------------------------------------------------------------------

int32_t CUser::ProfileInt(const std::string& section, const std::string& key, int32_t defaultValue) {
    return g_System.GetProfile().GetProfileInt(section, key, defaultValue);
}

std::string CUser::ProfileString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) {
    return g_System.GetProfile().GetProfileString(section, key, defaultValue);
}

bool CUser::WriteInt(const std::string& section, const std::string& key, int32_t value) {
    return g_System.GetProfile().WriteProfileInt(section, key, value);
}

bool CUser::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    return g_System.GetProfile().WriteProfileString(section, key, value);
}

// Picks the largest class whose width and height both fit, so a 1280x720 screen gives 800x600
// because 720 is below 768. Anything smaller than 800x600 gives 640x480, even if the screen is
// smaller still.
void CUser::DesktopSizeClass(int* width, int* height) {
    int w = 0;
    int h = 0;
    g_System.GetScreenSize(&w, &h);
    if (w >= 1024 && h >= 768) {
        *width = 1024;
        *height = 768;
    } else if (w >= 800 && h >= 600) {
        *width = 800;
        *height = 600;
    } else {
        *width = 640;
        *height = 480;
    }
}

// --- Start-up ----------------------------------------------------------------------------

void CUser::LoadSettings() {
    RegisterCoreStrings();
    int desktopWidth = 0;
    int desktopHeight = 0;
    DesktopSizeClass(&desktopWidth, &desktopHeight);
    LoadTextSettings();

    int cx = ProfileInt("Flight Window Resolution", "cx", 640);
    int cy = ProfileInt("Flight Window Resolution", "cy", 480);
    // Each side is limited on its own, and only from above: a stored 1024x768 on an 800x600
    // desktop becomes 800x600. The profile keeps the larger stored values, as nothing is written
    // here.
    if (cx > desktopWidth) cx = desktopWidth;
    if (cy > desktopHeight) cy = desktopHeight;

    // The members are assigned directly, since going through the setters would write each value
    // straight back to the profile.
    m_tooltipsAlways = ProfileInt("Tooltips", "Always", 1);
    m_tooltipsEnabled = ProfileInt("Tooltips", "Enabled", 1);
    m_tooltipDelay = ProfileInt("Tooltips", "Delay", 1);

    LoadNoiseFilter();

    m_soundPath = g_System.GetDir(kDirSounds);
    m_artPath = g_System.GetDir(kDirArt);
    m_filmPath = g_System.GetDir(kDirFilms);
    m_tempPath = g_System.GetDir(kDirTemp);

    ApplyFlightWindowSize(cx, cy);
    LoadSoundSettings();
    LoadSafeMode();

    // A stored colour outside 1..14 is kept as read: the setter alone limits the range.
    for (int i = 0; i < 3; ++i) {
        m_countryColors[i] = static_cast<uint8_t>(ProfileInt("Countries", kCountryColorKeys[i], kDefaultCountryColors[i]));
    }
    // A missing key yields a single blank, not an empty string.
    m_hostVersion = ProfileString("Skyrend", "HostVersion", " ");

    LoadScreenModes();
    LoadControllerSetups();
    LoadFlightSettings();
    // Must stay last: it reports the window size, art detail, view cache and level settings held
    // in members.
    WriteSettingsToLog();
}

void CUser::WriteSettingsToLog() const {
    int desktopWidth = 0;
    int desktopHeight = 0;
    DesktopSizeClass(&desktopWidth, &desktopHeight);
    // Level and detail settings name strings 6111..6113 ("Normal", "Combat", "Full screen").
    auto settingName = [](int value) { return LoadString(static_cast<uint32_t>(6110 + value)); };
    g_ErrorReporter.WriteLog(FormatPrintf(LoadString(6103), {int64_t{desktopWidth}, int64_t{desktopHeight}}));
    g_ErrorReporter.WriteLog(
        FormatPrintf(LoadString(6104), {int64_t{m_flightWindowWidth}, int64_t{m_flightWindowHeight}}));
    // A setting is logged by name: value 2 loads string 6112, "Combat".
    g_ErrorReporter.WriteLog(FormatPrintf(LoadString(6105), {settingName(m_artDetail)}));
    g_ErrorReporter.WriteLog(FormatPrintf(LoadString(6106), {int64_t{m_viewCache}}));
    g_ErrorReporter.WriteLog(FormatPrintf(LoadString(6107), {settingName(m_levelSettings)}));
}

// --- Identity ----------------------------------------------------------------------------

bool CUser::SetHostVersion(const std::string& version) {
    m_hostVersion = version;
    // Written so that blanks and quotes around the version come back as they were.
    return WriteExactString("Skyrend", "HostVersion", version);
}

// Registers the strings itself, so it does not depend on LoadSettings having run.
std::string CUser::GetVersionText() const {
    RegisterCoreStrings();
    return LoadString(6124);
}

// --- Tooltips ----------------------------------------------------------------------------

bool CUser::SetTooltipsAlways(int flag) {
    m_tooltipsAlways = flag;
    return WriteInt("Tooltips", "Always", flag);
}

bool CUser::SetTooltipsEnabled(int flag) {
    m_tooltipsEnabled = flag;
    return WriteInt("Tooltips", "Enabled", flag);
}

bool CUser::SetTooltipDelay(int seconds) {
    m_tooltipDelay = seconds;
    return WriteInt("Tooltips", "Delay", seconds);
}

// --- Countries ---------------------------------------------------------------------------

bool CUser::SetCountryColor(int country, int color) {
    // Both numbers are tested before anything changes. The range also lets the colour fit the
    // one-byte member, and country 1 maps to index 0 of both arrays.
    if (country < 1 || country > 3 || color < 1 || color > 14) return false;
    m_countryColors[country - 1] = static_cast<uint8_t>(color);
    return WriteInt("Countries", kCountryColorKeys[country - 1], color);
}

int CUser::GetCountryColor(int country) const {
    // An unknown country gets 1, which is itself a valid colour, so callers cannot detect the bad
    // number from the result.
    if (country < 1 || country > 3) return 1;
    return m_countryColors[country - 1];
}
