// CUser: the player's identity and every user preference, kept in step with the profile
// file "SKYREN3D.INI" (reached through g_System.GetProfile()). LoadSettings reads the
// preferences once at start-up; every setter writes its key at once and returns false
// when that write did not reach the disk (the value is kept in memory either way).
// Nothing is saved at exit. One instance, g_User.
//
// The groups of preferences live in their own source files (user_<group>.cpp), each adding
// its members to its block below and reading and writing the profile only through the
// private helpers ProfileInt, ProfileString, WriteInt and WriteString.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CUser {
public:
    CUser() = default;

    // Reads every preference, in the start-up order; see user.cpp.
    void LoadSettings();

    // --- Identity (not stored in the profile) ---
    void SetHandle(const std::string& handle) { m_handle = handle; }
    std::string GetHandle() const { return m_handle; }
    void SetPlayerNumber(int number) { m_playerNumber = number; }
    int GetPlayerNumber() const { return m_playerNumber; }
    // Copies the number into *number and returns number.
    int* GetPlayerNumber(int* number) const {
        if (number != nullptr) *number = m_playerNumber;
        return number;
    }
    void SetPlayerID(const std::string& id) { m_playerId = id; }
    std::string GetPlayerID() const { return m_playerId; }
    void SetUserName(const std::string& name) { m_userName = name; }
    std::string GetUserName() const { return m_userName; }
    void SetEmailHandle(const std::string& handle) { m_emailHandle = handle; }
    std::string GetEmailHandle() const { return m_emailHandle; }
    // Stored and written to "Skyrend"/"HostVersion".
    bool SetHostVersion(const std::string& version);
    std::string GetHostVersion() const { return m_hostVersion; }
    // The program's version text and product title, from the current resource module.
    std::string GetVersionText() const;
    std::string GetProductTitle() const;

    // --- Tooltips ---
    bool SetTooltipsAlways(int flag);
    bool SetTooltipsEnabled(int flag);
    bool SetTooltipDelay(int seconds);
    int GetTooltipsAlways() const { return m_tooltipsAlways; }
    int GetTooltipsEnabled() const { return m_tooltipsEnabled; }
    int32_t GetTooltipDelay() const { return m_tooltipDelay; }

    // --- Countries: map and tag colours (palette numbers 1..14) of countries 1..3 ---
    // False (nothing stored or written) for another country or colour, or when the write
    // failed.
    bool SetCountryColor(int country, int color);
    int GetCountryColor(int country) const;

    // --- Film chosen in the film open dialog ---
    void SetFilmToPlay(const std::string& path) { m_filmToPlay = path; }
    void GetFilmToPlay(std::string* path) const { *path = m_filmToPlay; }
    std::string GetFilmToPlay() const { return m_filmToPlay; }

    // --- Folders copied at start-up (sound, art, film, temporary) ---
    void SetArtPath(const std::string& path) { m_artPath = path; }
    void SetFilmPath(const std::string& path) { m_filmPath = path; }
    void SetTempPath(const std::string& path) { m_tempPath = path; }
    const std::string& GetSoundPath() const { return m_soundPath; }
    const std::string& GetArtPath() const { return m_artPath; }
    const std::string& GetFilmPath() const { return m_filmPath; }
    const std::string& GetTempPath() const { return m_tempPath; }

    // --- Flight and view preferences (user_flight.cpp) ---

    // --- Sound preferences (user_sound.cpp) ---

    // --- Flight controls and calibration (user_controls.cpp) ---

    // --- 3D card descriptions (user_cards.cpp) ---

private:
    // Profile access for every group: reads give the default for a missing key; writes
    // return false when the file could not be written.
    static int32_t ProfileInt(const std::string& section, const std::string& key, int32_t defaultValue);
    static std::string ProfileString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue);
    static bool WriteInt(const std::string& section, const std::string& key, int32_t value);
    static bool WriteString(const std::string& section, const std::string& key, const std::string& value);

    // The desktop size class that fits the measured screen: 1024x768, 800x600 or 640x480.
    static void DesktopSizeClass(int* width, int* height);

    // Start-up steps of the groups, called by LoadSettings in its order.
    void LoadTextSettings();                            // "Flight"/"FullTextColor", "FullText"
    void LoadNoiseFilter();                             // "FlightControls"/"NoiseFilter"
    void ApplyFlightWindowSize(int width, int height);  // the flight window size class
    void LoadSoundSettings();                           // "Sound"
    void LoadSafeMode();                                // "Flight"/"SafeMode"
    void LoadScreenModes();                             // "ScreenModes"
    void LoadControllerSetups();                        // "FlightControls" stick, throttle, rudder
    void LoadFlightSettings();                          // remaining "Flight", "View Settings"
    void WriteSettingsToLog() const;

    // Members in the object's order.
    int m_flightWindowType = 1;
    int m_flightWindowWidth = 0;
    int m_flightWindowHeight = 0;
    int m_tooltipsAlways = 0;
    int m_tooltipsEnabled = 0;
    int32_t m_tooltipDelay = 0;
    int m_levelSettings = 0;
    int m_artDetail = 0;
    int m_viewCache = 0;
    int m_autoHelpCounter = 0;
    std::string m_playerId;
    std::string m_handle = "unknown";
    int m_playerNumber = 0;
    std::string m_userName = "unknown";
    std::string m_emailHandle = "unknown";
    int m_soundMode = 0;
    int m_musicMode = 0;
    int m_speechMode = 0;
    std::array<int, 20> m_soundEffects{};
    std::array<int16_t, 20> m_soundEffectVolumes{};
    int m_audibleDistance = 0;
    std::string m_hostVersion;

    // Program-wide values of the user object.
    std::array<uint8_t, 3> m_countryColors{};
    std::string m_filmToPlay;
    std::string m_soundPath;
    std::string m_artPath;
    std::string m_filmPath;
    std::string m_tempPath;
};

extern CUser g_User;
