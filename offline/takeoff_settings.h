// The take-off settings of a check ride (the "Customize Takeoff Settings" dialog's logic
// without a window): the terrains found in the support directory and their display names,
// the airfields of the loaded theater, the fuel and bomb boxes and the torpedo box, storing
// the choices once the chosen theater has loaded, and the automatic choice of a field.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

// Registers the dialog's texts with the string table (once).
void RegisterTakeoffStrings();

// The eight known terrain stems ("tertfeur" ... "terhseur"); their display names are strings
// 20575 to 20582.
inline constexpr int32_t kTakeoffTerrainCount = 8;

// One row of the terrain list: its text, the known terrain it stands for (-1: a file of
// another stem, listed under its stem) and the object data file it loads.
struct TakeoffTerrainItem {
    std::string text;
    int32_t terrain = -1;
    std::string objectFile;  // "<stem>.odt"
};
// The terrain list from the object data files of the support directory (names as found,
// "x.odt"), sorted by text without regard to case; selected is the row of the loaded object
// data file (its first eight characters), else -1.
std::vector<TakeoffTerrainItem> TakeoffTerrainNames(const std::vector<std::string>& odtFiles,
                                                   const std::string& loadedObjectFile, int32_t* selected);
// TakeoffTerrainFile, the terrain file of an object data file, is in world/world_files.h.

// One airfield of the field list: "<name> (<A|B|C|N>)" and its number.
struct TakeoffField {
    std::string text;
    int32_t number = 0;
};
// The airfields of the loaded world, sorted by text.
std::vector<TakeoffField> TakeoffFieldList();
std::string TakeoffFieldText(const std::string& name, int32_t country);

// The bomb and torpedo boxes: the torpedo box toggled gives bomb load 1 (box disabled), or
// the capacity (box enabled) when switched off.
struct TakeoffLoads {
    int32_t bombLoad = 0;
    int32_t maxBombLoad = 0;
    bool torpedo = false;
    bool bombBoxEnabled = true;
    bool torpedoBoxEnabled = true;
};
// The boxes as the dialog opens: a torpedo cuts a bomb load above 1 and disables the bomb
// box; no capacity disables both; a type that carries no torpedo disables the torpedo box.
TakeoffLoads TakeoffOpenLoads(int32_t bombLoad, int32_t maxBombLoad, bool torpedo, bool typeCarriesTorpedo);
void TakeoffToggleTorpedo(TakeoffLoads* loads);

// A number box's value ("%d"; 0 when empty or not a number).
int32_t TakeoffBoxNumber(const std::string& text);
// Fuel in percent, cut to 0..100.
int32_t TakeoffFuel(const std::string& text);
// The bomb load cut to 0..capacity; message is string 6132 filled with the capacity when the
// box held more, else empty.
int32_t TakeoffBombLoad(const std::string& text, int32_t maxBombLoad, std::string* message);

// What OK stores, once the theater has loaded.
struct TakeoffChoice {
    std::string objectFile;  // "Flight"/"Terrain"
    int32_t field = 0;       // "Flight"/"FieldNum"
    std::string fuelText, bombText;
    bool torpedo = false, continuous = false;
};
// The effects OK needs: the theater load (LoadTheater's result word), the field's country,
// the profile and user settings writers, the message box.
struct TakeoffServices {
    std::function<int32_t(const std::string& terrainFile, const std::string& objectFile)> loadTheater;
    std::function<int32_t(int32_t field)> fieldCountry;
    std::function<void(const std::string& objectFile, int32_t field)> writeProfile;
    // Selects the plane again, then stores field, country, fuel, bombs, torpedo, continuous
    // flight and bombing 2.
    std::function<void(int32_t field, int32_t country, int32_t fuel, int32_t bombs, bool torpedo, bool continuous)>
        storeUser;
    std::function<void(const std::string& text)> message;
};
// OK: loads the chosen theater; a failure is reported (the theater load's message) and
// nothing is stored, so the dialog stays open. Then the profile and the user settings are
// written. True when the dialog may end with OK.
bool TakeoffApply(const TakeoffChoice& choice, int32_t maxBombLoad, const TakeoffServices& services);

// The check ride's object data file: the profile's "Flight"/"Terrain" as it stands when it is
// not empty, else "terhtpac.odt" for the Pacific theaters of operations (2 and 3) and
// "terhteur.odt" for every other.
std::string CheckRideObjectFile(const std::string& profileTerrain, int32_t theaterIndex);

// An airfield of the loaded world for the automatic choice of a check ride's field.
struct TakeoffAirfield {
    int32_t number = 0;
    int32_t flags = 0;    // bit 0 a carrier
    int32_t country = 0;  // 0 neutral
};
// The check ride's field when the profile names none: never a neutral field; an aircraft
// takes the first carrier or the first land field (none of the bits 0..2), asking (ask
// returns true for the carrier) when both exist; a vehicle takes the first field that is not
// a carrier. 0 when none fits.
int32_t FindCheckRideField(const std::vector<TakeoffAirfield>& fields, bool vehicle, const std::function<bool()>& ask);
// The airfields of the loaded world in their order, for FindCheckRideField.
std::vector<TakeoffAirfield> CheckRideAirfields();

// The check ride the reference room has just left for: g_CheckRideObjectFile and
// TakeCheckRide (offline_front.h).

// Dialog 271 "Customize Takeoff Settings": the terrain and field lists, fuel, bombs, torpedo
// and continuous flight. Choosing a terrain loads its object data so that its fields can be
// listed; OK loads the chosen theater and, only when that succeeded, stores the terrain and
// field in the profile ("Flight": "Terrain", "FieldNum") and the rest in the user settings.
namespace takeoff_ids {
inline constexpr int kTerrain = 1106, kContinuous = 1410, kFuel = 1411, kBombs = 1412, kField = 1413, kTorpedo = 1470;
}

class CTakeoffSettingsDlg : public CDialog {
public:
    explicit CTakeoffSettingsDlg(CWnd* parent = nullptr);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnTerrainChange();
    void OnTorpedo();

    // The theater loader (the object data of the support directory by default; tests put
    // their own) and the names of the object data files found there.
    std::function<int32_t(const std::string& terrainFile, const std::string& objectFile)> m_loadTheater;
    std::function<std::vector<std::string>()> m_listObjectFiles;

private:
    void FillFields(int32_t wanted);
    std::vector<TakeoffTerrainItem> m_terrains;
    std::vector<TakeoffField> m_fields;
    TakeoffLoads m_loads;
};

// The default theater load of the dialog and the check ride: the object data file read from
// the support directory; the terrain file only looked for (the map is not drawn here).
int32_t TakeoffLoadTheater(const std::string& terrainFile, const std::string& objectFile);
// The object data files ("*.odt") of the support directory.
std::vector<std::string> TakeoffObjectFiles();
