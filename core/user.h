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
    // sit above core. The program installs the type facts at start-up; until then every type
    // has no bomb capacity, no capabilities and no handling bits. It leaves the two choice
    // calls empty: a flight's start sets the current type and country itself.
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
    // Section "FlightControls". The model IDs and "Setup" are read at every call; the
    // calibration values are held, loaded from the three packed texts at start-up and
    // written back only by SaveControlCalibration.

    // The joystick library's model queries, installed by the front end at start-up (the
    // library is a shared library above core): the JOY_ functions of the same names. A
    // missing entry answers 0, as the library does for a model it does not know, so before
    // the installation every ID reads "NONE" and every model property 0.
    struct ControllerLibrary {
        int (*isSupportedJoystick)(const char* id) = nullptr;         // JOY_IsSupportedJoystick
        int (*isSupportedThrottle)(const char* id) = nullptr;         // JOY_IsSupportedThrottle
        int (*isSupportedRudder)(const char* id) = nullptr;           // JOY_IsSupportedRudder
        int16_t (*joystickTypeOfId)(const char* id) = nullptr;        // JOY_GetJoystickTypeOfID
        int16_t (*viewSwitchTypeOfId)(const char* id) = nullptr;      // JOY_GetJoystickViewSwitchTypeOfID
        int16_t (*viewSwitch2TypeOfId)(const char* id) = nullptr;     // JOY_GetJoystickViewSwitch2TypeOfID
        int16_t (*throttleBindingOfId)(const char* id) = nullptr;     // JOY_GetThrottleBindingOfID
        int16_t (*analogThrottleOfId)(const char* id) = nullptr;      // JOY_IsAnalogThrottleOfID
        int (*analogRudderOfId)(const char* id) = nullptr;            // JOY_IsAnalogRudderOfID
    };
    void SetControllerLibrary(const ControllerLibrary& library) { m_controllerLibrary = library; }

    // The values the controls layer derives from the calibration (its axis scaling). The
    // controls layer keeps them and installs where; the getters below read them there, and
    // return 0 before the installation.
    struct ControlScaling {
        int32_t stickRangeLeft = 0;
        int32_t stickRangeRight = 0;
        int32_t stickRangeUp = 0;
        int32_t stickRangeDown = 0;
        int16_t stickDeadzoneX = 0;
        int16_t stickDeadzoneY = 0;
        int16_t rudderDeadzone = 0;
        int16_t viewSwitchTolerance = 0;
    };
    void SetControlScaling(const ControlScaling* scaling) { m_controlScaling = scaling; }
    int32_t GetStickRangeLeft() const { return m_controlScaling ? m_controlScaling->stickRangeLeft : 0; }
    int32_t GetStickRangeRight() const { return m_controlScaling ? m_controlScaling->stickRangeRight : 0; }
    int32_t GetStickRangeUp() const { return m_controlScaling ? m_controlScaling->stickRangeUp : 0; }
    int32_t GetStickRangeDown() const { return m_controlScaling ? m_controlScaling->stickRangeDown : 0; }
    int16_t GetStickDeadzoneX() const { return m_controlScaling ? m_controlScaling->stickDeadzoneX : 0; }
    int16_t GetStickDeadzoneY() const { return m_controlScaling ? m_controlScaling->stickDeadzoneY : 0; }
    int16_t GetRudderDeadzone() const { return m_controlScaling ? m_controlScaling->rudderDeadzone : 0; }
    int16_t GetViewSwitchTolerance() const { return m_controlScaling ? m_controlScaling->viewSwitchTolerance : 0; }
    int16_t GetViewSwitch2Tolerance() const { return GetViewSwitchTolerance(); }

    // Model IDs ("Stick", "Throttle", "Rudder"): the stored ID when the joystick library
    // supports it, else "NONE". The setters write the key, then UpdateControllerTypes.
    std::string GetStickName() const;
    std::string GetThrottleName() const;
    std::string GetRudderName() const;
    bool SetStickName(const std::string& id);
    bool SetThrottleName(const std::string& id);
    bool SetRudderName(const std::string& id);
    // Takes the stick type, the two view switch types, the throttle binding and the
    // throttle and rudder analog flags from the library's rows of the three stored models.
    void UpdateControllerTypes();
    // The model properties that UpdateControllerTypes (or a packed text) set.
    int16_t GetStickType() const { return m_calibration.stickType; }
    int16_t GetViewSwitchType() const { return m_calibration.viewSwitches[0].type; }
    int16_t GetViewSwitch2Type() const { return m_calibration.viewSwitches[1].type; }
    int32_t GetThrottleBinding() const { return m_calibration.throttleBinding; }
    int32_t GetThrottleAnalog() const { return m_calibration.throttleAnalog; }
    int32_t GetRudderAnalog() const { return m_calibration.rudderAnalog; }

    // "Setup": 1 once the controls have been set up; the setter writes 1.
    int32_t GetControlsSetUp() const;
    bool SetControlsSetUp();
    // "NoiseFilter", the input damping: held; the setter stores and writes.
    int32_t GetNoiseFilter() const { return m_noiseFilter; }
    bool SetNoiseFilter(int32_t value);

    // Calibration values: the setters only store (SaveControlCalibration writes them all).
    void SetStickCenterX(int32_t v) { m_calibration.stickCenterX = v; }
    void SetStickCenterY(int32_t v) { m_calibration.stickCenterY = v; }
    void SetStickLeft(int32_t v) { m_calibration.stickLeft = v; }
    void SetStickTop(int32_t v) { m_calibration.stickTop = v; }
    void SetStickRight(int32_t v) { m_calibration.stickRight = v; }
    void SetStickBottom(int32_t v) { m_calibration.stickBottom = v; }
    void SetStickDeadbandX(int32_t v) { m_calibration.stickDeadbandX = v; }
    void SetStickDeadbandY(int32_t v) { m_calibration.stickDeadbandY = v; }
    int32_t GetStickCenterX() const { return m_calibration.stickCenterX; }
    int32_t GetStickCenterY() const { return m_calibration.stickCenterY; }
    int32_t GetStickLeft() const { return m_calibration.stickLeft; }
    int32_t GetStickTop() const { return m_calibration.stickTop; }
    int32_t GetStickRight() const { return m_calibration.stickRight; }
    int32_t GetStickBottom() const { return m_calibration.stickBottom; }
    int32_t GetStickDeadbandX() const { return m_calibration.stickDeadbandX; }
    int32_t GetStickDeadbandY() const { return m_calibration.stickDeadbandY; }
    void SetThrottleFull(int32_t v) { m_calibration.throttleFull = v; }
    void SetThrottleIdle(int32_t v) { m_calibration.throttleIdle = v; }
    int32_t GetThrottleFull() const { return m_calibration.throttleFull; }
    int32_t GetThrottleIdle() const { return m_calibration.throttleIdle; }
    void SetRudderCenter(int32_t v) { m_calibration.rudderCenter = v; }
    void SetRudderLeft(int32_t v) { m_calibration.rudderLeft = v; }
    void SetRudderRight(int32_t v) { m_calibration.rudderRight = v; }
    void SetRudderDeadband(int32_t v) { m_calibration.rudderDeadband = v; }
    int32_t GetRudderCenter() const { return m_calibration.rudderCenter; }
    int32_t GetRudderLeft() const { return m_calibration.rudderLeft; }
    int32_t GetRudderRight() const { return m_calibration.rudderRight; }
    int32_t GetRudderDeadband() const { return m_calibration.rudderDeadband; }
    // The two view switches: the readings of the nine positions and the digital value.
    void SetViewSwitchCenter(int32_t v) { m_calibration.viewSwitches[0].positions[0] = v; }
    void SetViewSwitchUp(int32_t v) { m_calibration.viewSwitches[0].positions[1] = v; }
    void SetViewSwitchUpRight(int32_t v) { m_calibration.viewSwitches[0].positions[2] = v; }
    void SetViewSwitchRight(int32_t v) { m_calibration.viewSwitches[0].positions[3] = v; }
    void SetViewSwitchDownRight(int32_t v) { m_calibration.viewSwitches[0].positions[4] = v; }
    void SetViewSwitchDown(int32_t v) { m_calibration.viewSwitches[0].positions[5] = v; }
    void SetViewSwitchDownLeft(int32_t v) { m_calibration.viewSwitches[0].positions[6] = v; }
    void SetViewSwitchLeft(int32_t v) { m_calibration.viewSwitches[0].positions[7] = v; }
    void SetViewSwitchUpLeft(int32_t v) { m_calibration.viewSwitches[0].positions[8] = v; }
    void SetViewSwitchDigital(int32_t v) { m_calibration.viewSwitches[0].digital = v; }
    int32_t GetViewSwitchCenter() const { return m_calibration.viewSwitches[0].positions[0]; }
    int32_t GetViewSwitchUp() const { return m_calibration.viewSwitches[0].positions[1]; }
    int32_t GetViewSwitchUpRight() const { return m_calibration.viewSwitches[0].positions[2]; }
    int32_t GetViewSwitchRight() const { return m_calibration.viewSwitches[0].positions[3]; }
    int32_t GetViewSwitchDownRight() const { return m_calibration.viewSwitches[0].positions[4]; }
    int32_t GetViewSwitchDown() const { return m_calibration.viewSwitches[0].positions[5]; }
    int32_t GetViewSwitchDownLeft() const { return m_calibration.viewSwitches[0].positions[6]; }
    int32_t GetViewSwitchLeft() const { return m_calibration.viewSwitches[0].positions[7]; }
    int32_t GetViewSwitchUpLeft() const { return m_calibration.viewSwitches[0].positions[8]; }
    int32_t GetViewSwitchDigital() const { return m_calibration.viewSwitches[0].digital; }
    void SetViewSwitch2Center(int32_t v) { m_calibration.viewSwitches[1].positions[0] = v; }
    void SetViewSwitch2Up(int32_t v) { m_calibration.viewSwitches[1].positions[1] = v; }
    void SetViewSwitch2UpRight(int32_t v) { m_calibration.viewSwitches[1].positions[2] = v; }
    void SetViewSwitch2Right(int32_t v) { m_calibration.viewSwitches[1].positions[3] = v; }
    void SetViewSwitch2DownRight(int32_t v) { m_calibration.viewSwitches[1].positions[4] = v; }
    void SetViewSwitch2Down(int32_t v) { m_calibration.viewSwitches[1].positions[5] = v; }
    void SetViewSwitch2DownLeft(int32_t v) { m_calibration.viewSwitches[1].positions[6] = v; }
    void SetViewSwitch2Left(int32_t v) { m_calibration.viewSwitches[1].positions[7] = v; }
    void SetViewSwitch2UpLeft(int32_t v) { m_calibration.viewSwitches[1].positions[8] = v; }
    void SetViewSwitch2Digital(int32_t v) { m_calibration.viewSwitches[1].digital = v; }
    int32_t GetViewSwitch2Center() const { return m_calibration.viewSwitches[1].positions[0]; }
    int32_t GetViewSwitch2Up() const { return m_calibration.viewSwitches[1].positions[1]; }
    int32_t GetViewSwitch2UpRight() const { return m_calibration.viewSwitches[1].positions[2]; }
    int32_t GetViewSwitch2Right() const { return m_calibration.viewSwitches[1].positions[3]; }
    int32_t GetViewSwitch2DownRight() const { return m_calibration.viewSwitches[1].positions[4]; }
    int32_t GetViewSwitch2Down() const { return m_calibration.viewSwitches[1].positions[5]; }
    int32_t GetViewSwitch2DownLeft() const { return m_calibration.viewSwitches[1].positions[6]; }
    int32_t GetViewSwitch2Left() const { return m_calibration.viewSwitches[1].positions[7]; }
    int32_t GetViewSwitch2UpLeft() const { return m_calibration.viewSwitches[1].positions[8]; }
    int32_t GetViewSwitch2Digital() const { return m_calibration.viewSwitches[1].digital; }
    // The readings of the eight buttons.
    void SetButtonA1(int32_t v) { m_calibration.buttons[0] = v; }
    void SetButtonA2(int32_t v) { m_calibration.buttons[1] = v; }
    void SetButtonB1(int32_t v) { m_calibration.buttons[2] = v; }
    void SetButtonB2(int32_t v) { m_calibration.buttons[3] = v; }
    void SetButtonC1(int32_t v) { m_calibration.buttons[4] = v; }
    void SetButtonC2(int32_t v) { m_calibration.buttons[5] = v; }
    void SetButtonD1(int32_t v) { m_calibration.buttons[6] = v; }
    void SetButtonD2(int32_t v) { m_calibration.buttons[7] = v; }
    int32_t GetButtonA1() const { return m_calibration.buttons[0]; }
    int32_t GetButtonA2() const { return m_calibration.buttons[1]; }
    int32_t GetButtonB1() const { return m_calibration.buttons[2]; }
    int32_t GetButtonB2() const { return m_calibration.buttons[3]; }
    int32_t GetButtonC1() const { return m_calibration.buttons[4]; }
    int32_t GetButtonC2() const { return m_calibration.buttons[5]; }
    int32_t GetButtonD1() const { return m_calibration.buttons[6]; }
    int32_t GetButtonD2() const { return m_calibration.buttons[7]; }
    // The stick response tables: percent at 0 %, 10 % ... 100 % of a half axis; pitch is
    // the Y axis, roll the X axis.
    using ScalingTable = std::array<uint8_t, 11>;
    void SetPitchScaling(const ScalingTable& table) { m_calibration.pitchScaling = table; }
    ScalingTable GetPitchScaling() const { return m_calibration.pitchScaling; }
    void SetRollScaling(const ScalingTable& table) { m_calibration.rollScaling = table; }
    ScalingTable GetRollScaling() const { return m_calibration.rollScaling; }

    // Writes "StickSetup", "ThrottleSetup" and "RudderSetup" from the values held.
    bool SaveControlCalibration();

private:
    // The calibration values, with the start values that hold until a packed text loads.
    struct ViewSwitchCalibration {
        int16_t type = 0;
        // Readings for centre, up, up-right, right, down-right, down, down-left, left, up-left.
        std::array<int32_t, 9> positions{-1, 0, 4500, 9000, 13500, 18000, 22500, 27000, 31500};
        int32_t digital = 100;
    };
    struct StickCalibration {
        int16_t stickType = 0;
        int32_t stickCenterX = 32767;
        int32_t stickCenterY = 32767;
        int32_t stickLeft = 0;
        int32_t stickTop = 0;
        int32_t stickRight = 65535;
        int32_t stickBottom = 65535;
        int32_t stickDeadbandX = 50;
        int32_t stickDeadbandY = 50;
        ScalingTable rollScaling{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
        ScalingTable pitchScaling{100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
        std::array<ViewSwitchCalibration, 2> viewSwitches{};
        // Button i (A1, A2, B1 ... D2): every bit set except bit i.
        std::array<int32_t, 8> buttons{-2, -3, -5, -9, -17, -33, -65, -129};
        int32_t throttleBinding = 0;
        int32_t throttleAnalog = 0;
        int32_t throttleFull = 0;
        int32_t throttleIdle = 65535;
        int32_t rudderAnalog = 0;
        int32_t rudderCenter = 32767;
        int32_t rudderLeft = 0;
        int32_t rudderRight = 65535;
        int32_t rudderDeadband = 50;
    };
    // A text value written so that the profile reader gives it back unchanged (it trims
    // blanks and drops one pair of enclosing quotes).
    static bool WriteExactString(const std::string& section, const std::string& key, const std::string& value);

    StickCalibration m_calibration;
    int32_t m_noiseFilter = -1;
    ControllerLibrary m_controllerLibrary;
    const ControlScaling* m_controlScaling = nullptr;

public:
    // --- 3D card descriptions (user_cards.cpp) ---
    // Section "Hardware" (and "Flight"/"HW"); every value is read at every call.

    // A display driver's description as the display object keeps it. The check value
    // covers its 184-byte image: the two texts (NUL-terminated, zero after the terminator),
    // then the 14 ints little-endian, in this order.
    struct DriverRecord {
        static constexpr size_t kTextSize = 64;
        static constexpr size_t kImageSize = 184;
        std::array<char, kTextSize> name{};
        std::array<char, kTextSize> description{};
        int32_t colorKeyTextures = 0;
        int32_t textureAlpha = 0;
        int32_t colorKeyBlits = 0;
        int32_t vertexFog = 0;
        int32_t tableFog = 0;
        int32_t hardwareOverlay = 0;
        int32_t drawPrimitive = 0;
        int32_t vramBlits = 0;
        int32_t emulated3D = 0;
        int32_t filtering = 0;
        int32_t forceColorKey = 0;
        int32_t renderText = 0;
        int32_t alphaModes = 0;
        int32_t vramTexturePages = 0;

        std::array<uint8_t, kImageSize> Image() const;
        // Sum of (byte as signed 8-bit x position + 3) over the image, wrapping at 32 bits.
        int32_t CheckValue() const;
    };
    // "Number": how many descriptions are stored (a negative stored count reads as 0).
    int32_t GetNumRenderers() const;
    bool SetNumRenderers(int32_t count);
    // Description index into *record; one whose stored check value does not match reads as
    // all zeros. "ForceFlip" then sets video-memory blits to 0, "ForceNoFlip" to 1.
    void ReadRendererCard(int index, DriverRecord* record) const;
    // Writes the 16 fields of description index, then its check value.
    bool WriteRendererCard(int index, const DriverRecord& record);
    // "CurrentRenderer": the chosen renderer's name.
    std::string GetCurrentRenderer() const;
    void GetCurrentRenderer(std::string* name) const { *name = GetCurrentRenderer(); }
    bool SetCurrentRenderer(const std::string& name);
    // "Flight"/"HW": 1 when the hardware 3D renderer is chosen.
    int32_t GetHW() const;
    bool SetHW(int32_t flag);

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
