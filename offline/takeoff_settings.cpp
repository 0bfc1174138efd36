/*
 * Turns the object data files on disk and the airfields of the loaded world into two sorted lists,
 * reads the number boxes back within bounds, and stores a choice once its theater has loaded. The
 * free functions hold the rules; what OK changes outside goes through TakeoffServices, which the
 * dialog class at the end fills with the real calls. The field list is read from the global world
 * data and so belongs to the theater loaded last, which is why a terrain change loads before it
 * lists. TakeoffLoads carries the torpedo state and the bomb capacity from the opening of the
 * dialog to OK.
 */
#include "offline/takeoff_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "aircraft/aircraft_types.h"
#include "core/system.h"
#include "core/user.h"
#include "missions/mission.h"
#include "offline/briefing_orders.h"
#include "frontend/shell.h"
#include "frontend/status_window.h"
#include "platform/base/files.h"
#include "platform/base/string_table.h"
#include "world/theater.h"
#include "world/world_files.h"
#include "world/world_objects.h"

namespace {

const platform::StringResource kTakeoffStrings[] = {
    {5954, "Would you like to take off from a carrier?"},
    {5998, "Customize Takeoff Settings"},
    {6132, "The maximum bomb load for this aircraft is %d."},
};

// The order is fixed: entry i is named by string 20575 + i. Each stem has eight characters, the
// length to which the loaded file's name is cut before it is compared.
constexpr const char* kTakeoffStems[kTakeoffTerrainCount] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                                             "terocean", "terrtpac", "terhtpac", "terhseur"};

// Said when a theater load fails in a way the theater messages do not name.
const std::string kTakeoffLoadFailed = "The terrain could not be loaded: ";

std::string TakeoffLower(std::string s) {
    // tolower takes the range of unsigned char; a plain char above 127 can be negative and would
    // be undefined there.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool TakeoffLess(const std::string& a, const std::string& b) { return TakeoffLower(a) < TakeoffLower(b); }

}  // namespace

void RegisterTakeoffStrings() {
    static std::once_flag once;
    // The functions that need these texts call this themselves, so their callers need no set
    // order; the flag makes the repeated calls do nothing.
    std::call_once(once, [] {
        RegisterMissionStrings();  // the terrain names
        platform::RegisterDefaultStrings(kTakeoffStrings);
    });
}

std::vector<TakeoffTerrainItem> TakeoffTerrainNames(const std::vector<std::string>& odtFiles,
                                                   const std::string& loadedObjectFile, int32_t* selected) {
    RegisterTakeoffStrings();
    std::vector<TakeoffTerrainItem> items;
    for (const std::string& f : odtFiles) {
        // With fewer than the four characters of ".odt", size() - 4 would wrap round, since it is
        // unsigned.
        if (f.size() < 4) continue;
        TakeoffTerrainItem item;
        item.text = f.substr(0, f.size() - 4);
        item.objectFile = f;
        const std::string stem = TakeoffLower(item.text);
        // rfind from position 0 tests only the beginning, so a longer name counts too:
        // "terhteur2.odt" becomes terrain 2 and shows string 20577, while objectFile keeps the
        // name as found.
        for (int32_t i = 0; i < kTakeoffTerrainCount; ++i)
            if (stem.rfind(kTakeoffStems[i], 0) == 0) {
                item.terrain = i;
                item.text = ::LoadString(UINT(20575 + i));
                break;
            }
        items.push_back(item);
    }
    // Sorted before the search below, because *selected is a row of the finished list. Texts that
    // differ only in case keep the order in which the files came.
    std::stable_sort(items.begin(), items.end(),
                     [](const TakeoffTerrainItem& a, const TakeoffTerrainItem& b) { return TakeoffLess(a.text, b.text); });
    if (selected) {
        *selected = -1;
        // "TERHTEUR.ODT" becomes "terhteur" and matches the row of terrain 2. The comparison goes
        // through the known stems, so a file of another stem is not selected, and an empty name
        // leaves -1.
        const std::string loaded = TakeoffLower(loadedObjectFile.substr(0, 8));
        for (size_t i = 0; i < items.size() && !loaded.empty(); ++i)
            if (items[i].terrain >= 0 && loaded == kTakeoffStems[items[i].terrain]) {
                *selected = int32_t(i);
                break;
            }
    }
    return items;
}

std::string TakeoffFieldText(const std::string& name, int32_t country) {
    // '@' stands just before 'A' in ASCII, so country 2 gives 'B'; 0 and values outside 1 to 3
    // give 'N'.
    const char letter = country >= 1 && country <= 3 ? char('@' + country) : 'N';
    return name + " (" + letter + ")";
}

std::vector<TakeoffField> TakeoffFieldList() {
    std::vector<TakeoffField> fields;
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
        const char* name = ODT_GetAirfieldName(n);
        // The number travels with the text because sorting breaks the world's order. A null name
        // becomes an empty one, as a std::string cannot be made from null.
        fields.push_back({TakeoffFieldText(name ? name : "", ODT_GetObjectCountry(ODT_GetAirfieldObject(n))), n});
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TakeoffField& a, const TakeoffField& b) { return TakeoffLess(a.text, b.text); });
    return fields;
}

TakeoffLoads TakeoffOpenLoads(int32_t bombLoad, int32_t maxBombLoad, bool torpedo, bool typeCarriesTorpedo) {
    TakeoffLoads l;
    l.bombLoad = bombLoad;
    l.maxBombLoad = maxBombLoad;
    l.torpedo = torpedo;
    if (torpedo) {
        // Only a load above 1 is cut: 4 becomes 1, but 0 stays 0. Switching the torpedo on later
        // sets 1 in either case.
        if (l.bombLoad > 1) l.bombLoad = 1;
        l.bombBoxEnabled = false;
    }
    if (maxBombLoad == 0) l.bombBoxEnabled = l.torpedoBoxEnabled = false;
    if (!typeCarriesTorpedo) l.torpedoBoxEnabled = false;
    return l;
}

void TakeoffToggleTorpedo(TakeoffLoads* l) {
    l->torpedo = !l->torpedo;
    // With a capacity of 8, switching on gives 1 and switching off gives 8; a smaller load held
    // before is not brought back.
    l->bombLoad = l->torpedo ? 1 : l->maxBombLoad;
    l->bombBoxEnabled = !l->torpedo;
}

int32_t TakeoffBoxNumber(const std::string& text) {
    int value = 0;
    // sscanf skips leading blanks and stops at the first character that is no digit: "12x" gives
    // 12, "x" gives 0. An empty text returns EOF, not 1, and so gives 0 as well.
    return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

int32_t TakeoffFuel(const std::string& text) { return std::clamp(TakeoffBoxNumber(text), 0, 100); }

int32_t TakeoffBombLoad(const std::string& text, int32_t maxBombLoad, std::string* message) {
    RegisterTakeoffStrings();
    const int32_t n = TakeoffBoxNumber(text);
    message->clear();
    // Compared before the cut, or the excess could no longer be seen. With a capacity of 4, "9"
    // gives the message and 4, while "-2" gives 0 without a message.
    if (n > maxBombLoad) {
        char buf[96];
        // The text from the string table is the format itself, so a changed string 6132 must keep
        // its single %d.
        std::snprintf(buf, sizeof buf, ::LoadString(6132).c_str(), maxBombLoad);
        *message = buf;
    }
    // clamp needs its upper bound not below the lower one; max keeps that true for a negative
    // capacity.
    return std::clamp(n, 0, std::max(maxBombLoad, 0));
}

bool TakeoffApply(const TakeoffChoice& choice, int32_t maxBombLoad, const TakeoffServices& services) {
    RegisterBriefingStrings();
    const std::string terrainFile = TakeoffTerrainFile(choice.objectFile);
    // Without a loader the terrain counts as missing, so the function reports it and stores
    // nothing.
    const int32_t r = services.loadTheater ? services.loadTheater(terrainFile, choice.objectFile) : THEATER_TERRAIN_MISSING;
    // Any failure keeps the dialog open with nothing stored: the profile still names the
    // theater that is loaded. Identity bits alone are no failure (no versions are asked for).
    const int32_t failures = r & ~(THEATER_TERRAIN_IDENTITY | THEATER_OBJECTS_IDENTITY);
    if (failures != 0) {
        std::string text = TheaterLoadMessage(r, terrainFile, choice.objectFile);
        // A failure no message names still says which theater did not load.
        if (text.empty()) text = kTakeoffLoadFailed + choice.objectFile;
        if (services.message) services.message(text);
        return false;
    }
    if (services.writeProfile) services.writeProfile(choice.objectFile, choice.field);
    // Asked only after the load, since the field number refers to the world just loaded. A country
    // of 0 is stored as 1 below.
    const int32_t country = services.fieldCountry ? services.fieldCountry(choice.field) : 0;
    std::string bombMessage;
    const int32_t bombs = TakeoffBombLoad(choice.bombText, maxBombLoad, &bombMessage);
    // Too many bombs do not stop OK: the message is shown and the load, already cut to the
    // capacity, is stored.
    if (!bombMessage.empty() && services.message) services.message(bombMessage);
    if (services.storeUser)
        services.storeUser(choice.field, country != 0 ? country : 1, TakeoffFuel(choice.fuelText), bombs, choice.torpedo,
                           choice.continuous);
    return true;
}

std::string CheckRideObjectFile(const std::string& profileTerrain, int32_t theaterIndex) {
    if (!profileTerrain.empty()) return profileTerrain;
    return theaterIndex == 2 || theaterIndex == 3 ? "terhtpac.odt" : "terhteur.odt";
}

// 0 in carrier and land means none found yet, so the first fitting field in list order stays. With
// land field 7 and carrier 9, ask decides: true gives 9; false, or no ask at all, gives 7.
int32_t FindCheckRideField(const std::vector<TakeoffAirfield>& fields, bool vehicle, const std::function<bool()>& ask) {
    int32_t carrier = 0, land = 0;
    for (const TakeoffAirfield& f : fields) {
        if (f.country == 0) continue;
        if (vehicle) {
            // A vehicle takes its field at once and ask is not called. Bits 1 and 2 do not matter
            // here, though they rule a land field out for an aircraft.
            if (!(f.flags & 1)) return f.number;
            continue;
        }
        if ((f.flags & 1) && carrier == 0) carrier = f.number;
        if (!(f.flags & 7) && land == 0) land = f.number;
    }
    if (vehicle) return 0;
    if (carrier != 0 && land != 0) return ask && ask() ? carrier : land;
    return carrier != 0 ? carrier : land;
}

// Copies plain values out of the world, so that FindCheckRideField can work on a list without a
// loaded theater.
std::vector<TakeoffAirfield> CheckRideAirfields() {
    std::vector<TakeoffAirfield> fields;
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield())
        fields.push_back({n, ODT_GetAirfieldFlags(n), ODT_GetObjectCountry(ODT_GetAirfieldObject(n))});
    return fields;
}



// ---- the dialog ----

namespace {

// Both edit boxes are limited to numbers by style, yet OK still parses and cuts their texts.
const DialogResource kTakeoffDialog{271, "Customize Takeoff Settings", {
    {Control::Static, IDC_STATIC, "Terrain:", 0, 0, 0, 7, 9, 60, 8},
    {Control::DropList, takeoff_ids::kTerrain, "", 0, 0, 0, 70, 7, 128, 80},
    {Control::Static, IDC_STATIC, "Field Name:", 0, 0, 0, 7, 27, 60, 8},
    {Control::DropList, takeoff_ids::kField, "", 0, 0, 0, 70, 25, 128, 80},
    {Control::Static, IDC_STATIC, "Fuel Load:", 0, 0, 0, 7, 46, 60, 8},
    {Control::Edit, takeoff_ids::kFuel, "", Style::Number, 0, 0, 70, 44, 40, 12},
    {Control::Static, IDC_STATIC, "Bomb Load:", 0, 0, 0, 7, 64, 60, 8},
    {Control::Edit, takeoff_ids::kBombs, "", Style::Number, 0, 0, 70, 62, 40, 12},
    {Control::CheckBox, takeoff_ids::kTorpedo, "Torpedo", 0, 0, 0, 120, 63, 60, 10},
    {Control::CheckBox, takeoff_ids::kContinuous, "&Continuous Flight", 0, 0, 0, 70, 82, 100, 10},
    {Control::Button, IDOK, "OK", Style::DefaultButton, 0, 0, 44, 108, 50, 14},
    {Control::Button, IDCANCEL, "Cancel", 0, 0, 0, 112, 108, 50, 14},
}, 0, 206, 133};

}  // namespace

int32_t TakeoffLoadTheater(const std::string& terrainFile, const std::string& objectFile) {
    const StatusWindowScope status(6004);  // "Loading Terrain..."
    int32_t flags = 0;
    int notFound = 0;
    // Opened only to learn whether it exists. A missing file sets its flag but does not stop the
    // object data below from being loaded, so the world can change even when the result is not 0.
    if (std::FILE* f = FOpenDataFile(kDirSupport, terrainFile, "rb", &notFound)) std::fclose(f);
    else flags |= THEATER_TERRAIN_MISSING;
    // Lets the world code find its files in the support directory during this load. It is taken
    // away again on success and failure alike; a return added in between would have to do the
    // same.
    SetWorldFileOpener([](const std::string& name, const char* mode) -> std::FILE* {
        return FOpenDataFile(kDirSupport, name, mode, nullptr);
    });
    InitWorldDatabase();
    // The name changes only on success; the dialog later finds the row of the loaded terrain by
    // it.
    if (ODT_Load(objectFile.c_str(), 0) != 1) flags |= THEATER_OBJECTS_FAILED;
    else g_LoadedObjectDataName = objectFile;
    SetWorldFileOpener({});
    return flags;
}

std::vector<std::string> TakeoffObjectFiles() {
    std::string dir = g_System.GetDir(kDirSupport);
    // Without the backslash the pattern would join the folder's name: "support" must give
    // "support\*.odt". An empty directory is left so, which searches the current one.
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    std::vector<std::string> names;
    WIN32_FIND_DATA fd;
    const int h = FindFirstFile(dir + "*.odt", &fd);
    // FindFirstFile has already filled fd with the first entry, so the body runs before
    // FindNextFile is called.
    for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFile(h, &fd))
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(fd.cFileName);
    if (h != INVALID_HANDLE_VALUE) FindClose(h);
    return names;
}

CTakeoffSettingsDlg::CTakeoffSettingsDlg(CWnd* parent) : CDialog(kTakeoffDialog, parent) {
    RegisterTakeoffStrings();
    // Defaults that may be replaced after construction, but the file lister must be in place
    // before OnInitDialog reads it.
    m_loadTheater = TakeoffLoadTheater;
    m_listObjectFiles = TakeoffObjectFiles;
    BindCommand(takeoff_ids::kTerrain, CBN_SELCHANGE, &CTakeoffSettingsDlg::OnTerrainChange);
    BindCommand(takeoff_ids::kTorpedo, BN_CLICKED, &CTakeoffSettingsDlg::OnTorpedo);
}

// Rows of the box and entries of m_fields must stay in step, because OnOK uses the selected row as
// an index. If wanted is not among the fields, the first one is selected; an empty list selects
// nothing.
void CTakeoffSettingsDlg::FillFields(int32_t wanted) {
    CComboBox box(this, takeoff_ids::kField);
    box.ResetContent();
    m_fields = TakeoffFieldList();
    int sel = m_fields.empty() ? -1 : 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        box.AddString(m_fields[i].text);
        box.SetItemData(int(i), uintptr_t(i));
        if (m_fields[i].number == wanted) sel = int(i);
    }
    box.SetCurSel(sel);
}

bool CTakeoffSettingsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CheckDlgButton(takeoff_ids::kContinuous, g_User.GetContinuousBattle() ? 1 : 0);
    SetDlgItemText(takeoff_ids::kFuel, std::to_string(g_User.GetFuel()));
    const int16_t plane = g_User.GetPlane();
    const PlaneData* data = GetPlaneData(plane);
    // A plane without data counts as one that carries no torpedo.
    const bool carriesTorpedo = data && (data->handling & kHandlingTorpedo);
    m_loads = TakeoffOpenLoads(g_User.GetBombLoad(), g_User.GetMaxBombLoad(), g_User.GetTorpedo() != 0, carriesTorpedo);
    // Shows the load from m_loads, not the user's own, since a torpedo may have cut it.
    SetDlgItemText(takeoff_ids::kBombs, std::to_string(m_loads.bombLoad));
    CheckDlgButton(takeoff_ids::kTorpedo, m_loads.torpedo ? 1 : 0);
    EnableDlgItem(takeoff_ids::kBombs, m_loads.bombBoxEnabled);
    EnableDlgItem(takeoff_ids::kTorpedo, m_loads.torpedoBoxEnabled);
    const int32_t wanted = g_System.GetProfile().GetProfileInt("Flight", "FieldNum", 1);
    int32_t selected = -1;
    m_terrains = TakeoffTerrainNames(m_listObjectFiles ? m_listObjectFiles() : std::vector<std::string>{},
                                    g_LoadedObjectDataName, &selected);
    CComboBox terrains(this, takeoff_ids::kTerrain);
    for (size_t i = 0; i < m_terrains.size(); ++i) {
        terrains.AddString(m_terrains[i].text);
        terrains.SetItemData(int(i), uintptr_t(i));
    }
    terrains.SetCurSel(selected);
    // Lists the fields of the world already loaded; opening the dialog loads no theater.
    FillFields(wanted);
    return true;
}

void CTakeoffSettingsDlg::OnTerrainChange() {
    const int sel = CComboBox(this, takeoff_ids::kTerrain).GetCurSel();
    if (sel < 0 || size_t(sel) >= m_terrains.size()) return;
    const std::string objects = m_terrains[size_t(sel)].objectFile;
    // Emptied before the load, so after a failure no fields of the former theater can be chosen.
    // On success -1 matches no airfield number and the first field is selected.
    CComboBox(this, takeoff_ids::kField).ResetContent();
    m_fields.clear();
    if (m_loadTheater && m_loadTheater(TakeoffTerrainFile(objects), objects) == 0) FillFields(-1);
}

void CTakeoffSettingsDlg::OnTorpedo() {
    // Flips the stored state without reading the check box; the two agree because OnInitDialog set
    // the box from the same m_loads.
    TakeoffToggleTorpedo(&m_loads);
    SetDlgItemText(takeoff_ids::kBombs, std::to_string(m_loads.bombLoad));
    EnableDlgItem(takeoff_ids::kBombs, m_loads.bombBoxEnabled);
}

void CTakeoffSettingsDlg::OnOK() {
    const int tsel = CComboBox(this, takeoff_ids::kTerrain).GetCurSel();
    const int fsel = CComboBox(this, takeoff_ids::kField).GetCurSel();
    if (tsel < 0 || size_t(tsel) >= m_terrains.size()) return;  // no terrain chosen: the dialog stays
    TakeoffChoice choice;
    choice.objectFile = m_terrains[size_t(tsel)].objectFile;
    // With no field selected the number is 0, and OK still goes on.
    choice.field = fsel >= 0 && size_t(fsel) < m_fields.size() ? m_fields[size_t(fsel)].number : 0;
    choice.fuelText = GetDlgItemText(takeoff_ids::kFuel);
    choice.bombText = GetDlgItemText(takeoff_ids::kBombs);
    choice.torpedo = m_loads.torpedo;
    choice.continuous = IsDlgButtonChecked(takeoff_ids::kContinuous) != 0;
    TakeoffServices services;
    services.loadTheater = m_loadTheater;
    services.fieldCountry = [](int32_t field) { return ODT_GetObjectCountry(ODT_GetAirfieldObject(field)); };
    services.writeProfile = [](const std::string& objects, int32_t field) {
        g_System.GetProfile().WriteProfileString("Flight", "Terrain", objects);
        g_System.GetProfile().WriteProfileInt("Flight", "FieldNum", field);
    };
    services.storeUser = [](int32_t field, int32_t country, int32_t fuel, int32_t bombs, bool torpedo, bool continuous) {
        g_User.SetPlane(g_User.GetPlane());  // the plane's fuel and bomb defaults first
        g_User.SetField(int16_t(field));
        g_User.SetCountry(int16_t(country));
        g_User.SetFuel(int16_t(fuel));
        g_User.SetBombLoad(int16_t(bombs));
        g_User.SetTorpedo(torpedo ? 1 : 0);
        g_User.SetContinuousBattle(continuous ? 1 : 0);
        g_User.SetBombing(2);
    };
    services.message = [](const std::string& text) { AfxMessageBox(text, MB_OK); };
    // Loads the theater again even if OnTerrainChange has just done so. On false the dialog stays
    // open with its entries for another try.
    if (TakeoffApply(choice, m_loads.maxBombLoad, services)) EndDialog(IDOK);
}
