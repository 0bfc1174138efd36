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
    // Program-wide values that the flight code, the flight screen and the renderer read
    // directly are declared in core/user_flight.h. Setters return false when the value is
    // refused or the write failed; a refused value changes nothing and writes nothing,
    // except that SetViewsLevel and SetDetailLevel write the kept set all the same.

    // What the flight preferences need of the aircraft catalogue and the flight code, which
    // sit above core. The flight code installs it at start-up; until then every type has no
    // bomb capacity, no capabilities and no handling bits, and nothing is copied.
    struct PlaneTypeFacts {
        int32_t bombCapacity = 0;   // `defaultStores` of the type's flight data
        uint32_t capabilities = 0;  // the type's capability word
        int32_t handling = 0;       // the handling bits of the type's flight data
    };
    struct PlaneLink {
        // Facts of a type 0..61; false when the catalogue does not know it.
        bool (*typeFacts)(int type, PlaneTypeFacts* facts) = nullptr;
        // The chosen plane (g_curPlaneType = type + 1) and country (g_curCountry).
        void (*planeChosen)(int type) = nullptr;
        void (*countryChosen)(int country) = nullptr;
    };
    static void SetPlaneLink(const PlaneLink& link);

    // Realism: presets 0 (0x401), 1 (0x421), 2 (0x43F); any other preset gives 1.
    bool SetReality(int preset);
    int GetReality() const;
    int32_t GetRealityBits() const { return m_reality; }  // the stored bit set

    // The chosen plane and its stores. The per-plane keys live in the section named by the
    // type's five-character short name (string 20200 + type); a type without a name has
    // no section: its keys read as their defaults and cannot be written.
    bool SetPlane(int16_t type);
    int16_t GetPlane() const { return m_plane; }
    bool SetFuel(int16_t percent);
    int16_t GetFuel() const { return m_fuel; }
    bool SetBombLoad(int16_t count);
    int16_t GetBombLoad() const;        // reads "bombs" at every call
    int16_t GetChosenBombLoad() const { return m_bombLoad; }  // as SetPlane/SetBombLoad left it
    int16_t GetMaxBombLoad() const;
    bool SetTorpedo(int flag);
    int GetTorpedo() const;             // reads "torpedo" at every call

    // Country 1..3 (other values refused) and take-off field.
    bool SetCountry(int16_t country);
    int16_t GetCountry() const { return m_country; }
    bool SetField(int16_t field);
    int16_t GetField() const { return m_field; }
    // A take-off position that replaces the field's (head-to-head, online rooms).
    void SetTakeoffOverride(int32_t x, int32_t y, int32_t z, int16_t heading, int16_t field);
    void ClearTakeoffOverride() { m_takeoffOverride = 0; }
    // Copies the five values out (any pointer may be null); returns the flag.
    int GetTakeoffOverride(int32_t* x, int32_t* y, int32_t* z, int16_t* heading, int16_t* field) const;

    // Plain switches and values of "Flight".
    bool SetContinuousBattle(int flag);
    int GetContinuousBattle() const { return m_continuousBattle; }
    bool SetBombing(int16_t value);
    int16_t GetBombing() const { return m_bombing; }
    bool SetUseIAS(int flag);
    int GetUseIAS() const { return m_useIas; }
    bool SetTracers(int flag);
    int GetTracers() const { return m_tracers; }
    bool SetArtHorz(int flag);
    int GetArtHorz() const { return m_artHorz; }
    bool SetPingFlash(int flag);
    int GetPingFlash() const { return m_pingFlash; }
    bool SetShowLongNames(int flag);
    int GetShowLongNames() const { return m_showLongNames; }
    bool SetShowSectorLabels(int flag);
    int GetShowSectorLabels() const { return m_showSectorLabels; }
    bool SetSafeMode(int flag);
    int GetSafeMode() const { return m_safeMode; }
    bool SetArtCacheMode(int16_t mode);
    int16_t GetArtCacheMode() const { return m_artCacheMode; }
    bool SetMinFPS(int16_t fps);
    int16_t GetMinFPS() const { return m_minFps; }
    int32_t GetMaxFilmSize() const { return m_maxFilmSize; }
    int16_t GetMouseSensX() const { return m_mouseSens[0]; }
    int16_t GetMouseSensY() const { return m_mouseSens[1]; }
    // Full-text message area: read from the profile at every call (the held copy follows).
    bool SetFullText(int flag);
    int GetFullText();
    bool SetFullTextColor(int color);
    int GetFullTextColor();

    // Gunsight: bits 1, 2, 4; sight colours 0..2 with values 0..255; tracking type 0..3.
    bool SetGunsightType(int16_t type);
    int16_t GetGunsightType() const { return m_gunsightType; }
    bool SetSightColor(int component, int value);
    int16_t GetSightColor(int component) const;
    bool SetTrackingType(int16_t type);
    int16_t GetTrackingType() const { return m_trackingType; }

    // Aircraft tags: read from the profile at every call; ReloadTagSettings refreshes the
    // held copies when a flight starts.
    bool SetTagShortID(int value);
    int GetTagShortID();
    bool SetTagShortRange(int value);
    int GetTagShortRange();
    bool SetMaxTagged(int16_t count);
    int16_t GetMaxTagged();  // 1..12
    bool SetTagBias(char bias);
    char GetTagBias();       // 'e' or 'u'
    bool SetTagEnemiesOnly(int flag) { return SetTagBias(flag ? 'e' : 'u'); }
    int GetTagEnemiesOnly() { return GetTagBias() == 'e' ? 1 : 0; }
    void ReloadTagSettings();

    // Automatic help at flight start: 1 to show it (counting the first three flights).
    int CountAutoHelp();

    // Cockpit views offered: presets 0 (1), 1 (0x7187DF), 2 (-1).
    bool SetViews(int32_t views);
    int32_t GetViews() const { return m_views; }
    bool EnableViews(int32_t bits);
    bool DisableViews(int32_t bits);
    int32_t TestViews(int32_t bits) const { return m_views & bits; }
    bool SetViewsLevel(int preset);
    int GetViewsLevel() const;

    // Detail sets 0..4 (g_DetailFlags): presets 0 (0x3130100), 1 (0x3BF3110), 2 (0x3FF71D0).
    bool SetDetailLevel(int preset, int index);
    int GetDetailLevel(int index) const;  // the preset, or -1 for a custom set
    bool SetDetailMask(int32_t mask, int index);
    int32_t GetDetailMask(int index) const;
    bool SetDetailBits(int32_t bits, int index);
    bool ClearDetailBits(int32_t bits, int index);
    bool TestDetailBits(int32_t bits, int index) const;
    // Writes the ten "View Settings" keys from g_ViewLevelTables.
    bool SaveViewSettings();

    // Flight window size class 1 (640x480), 2 (800x600), 3 (1024x768).
    bool SetFlightWindowType(int windowClass);
    bool SetFlightWindowSize(int width, int height);
    int GetFlightWindowType() const { return m_flightWindowType; }
    void GetFlightWindowSize(int* width, int* height) const;
    // Before each flight: falls back to a smaller class whose dash art is missing.
    void CheckFlightWindowArt();
    // The desktop size class: 1024x768, 800x600 or 640x480; 3, 2 or 1.
    void GetScreenSize(int* width, int* height) const { DesktopSizeClass(width, height); }
    int GetScreenResolution() const;

    // Screen modes: level settings and art detail 1..3 choose the cockpit art.
    bool SetScreenModes(int windowClass, int levelSettings, int artDetail);
    int GetLevelSettings() const { return m_levelSettings; }
    int GetArtDetail() const { return m_artDetail; }
    bool SetViewCache(int pages);  // 1..12
    int GetViewCache() const { return m_viewCache; }

private:
    // Helpers and program-wide values of the flight group.
    std::string PlaneSection(int type) const;
    PlaneTypeFacts TypeFacts(int type) const;
    int16_t BombLoadRule(int32_t stored) const;
    bool WriteFlightInt(const char* key, int32_t value);

    int32_t m_reality = 0;
    int16_t m_plane = 0;
    int16_t m_fuel = 0;
    int16_t m_bombLoad = 0;
    int m_torpedo = 0;
    int16_t m_country = 0;
    int16_t m_field = 0;
    int m_takeoffOverride = 0;
    int32_t m_takeoffX = 0;
    int32_t m_takeoffY = 0;
    int32_t m_takeoffZ = 0;
    int16_t m_takeoffHeading = 0;
    int16_t m_takeoffField = 0;
    int m_continuousBattle = 0;
    int16_t m_bombing = 0;
    int m_useIas = 0;
    int m_tracers = 0;
    int m_artHorz = 0;
    int m_pingFlash = 0;
    int m_showLongNames = 0;
    int m_showSectorLabels = 0;
    int m_safeMode = 0;
    int16_t m_artCacheMode = 0;
    int16_t m_minFps = 0;
    int32_t m_maxFilmSize = 0;
    std::array<int16_t, 2> m_mouseSens{};
    int m_fullText = 0;
    int m_fullTextColor = 0;
    int16_t m_gunsightType = 0;
    std::array<int16_t, 3> m_sightColors{};
    int16_t m_trackingType = 0;
    int m_tagShortId = 0;
    int m_tagShortRange = 0;
    int16_t m_maxTagged = 0;
    char m_tagBias = 0;
    int32_t m_views = 0;

public:

    // --- Sound preferences (user_sound.cpp) ---
    // The effects volume is the program-wide g_effectsVolume (core/user_sound.h).
    // Effects 0..19 in the order of kSoundEffectNames; another index is refused (setters
    // false, IsSoundEffectOn 0, GetSoundEffectVolume 0).

    // The sound manager's music operations, installed by it at start-up (until then the
    // mode and volume setters only store and write).
    struct MusicLink {
        void (*loadMusic)() = nullptr;  // CSound::LoadMusic
        void (*freeMusic)() = nullptr;  // CSound::FreeMusic
        void (*stopMusic)() = nullptr;  // CSound::StopMusic
    };
    static void SetMusicLink(const MusicLink& link);

    bool SetSoundMode(int mode);  // 0 off, 1 per effect, 2 all effects at volume 10
    int GetSoundMode() const { return m_soundMode; }
    bool SetZamtorMode(int mode);  // 0 off, 2 on: frees or loads the adaptive music
    int GetZamtorMode() const { return m_musicMode; }
    bool SetSpeechMode(int mode);
    int GetSpeechMode() const { return m_speechMode; }
    bool SetEffectsVolume(int16_t volume);
    int16_t GetEffectsVolume() const;
    bool SetMusicVolume(int16_t volume);  // 0 also stops all music
    int16_t GetMusicVolume() const { return m_musicVolume; }
    int IsSoundEffectOn(int effect) const;
    bool EnableSoundEffect(int effect);
    bool DisableSoundEffect(int effect);
    int16_t GetSoundEffectVolume(int effect) const;
    bool SetSoundEffectVolume(int effect, int16_t volume);
    bool SetAudibleDistance(int distance);
    int GetAudibleDistance() const { return m_audibleDistance; }
    // The marker that guards the start of the sound library (read at every call).
    bool SetSoundCrashed(int flag);
    int GetSoundCrashed() const;

private:
    int16_t m_musicVolume = 0;

public:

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
