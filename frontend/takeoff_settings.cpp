/*
 * Holds the rules behind the takeoff settings: which terrains and airfields are listed, how the
 * typed fuel and bomb numbers are limited, and how a finished choice is applied. The list and load
 * functions return plain values or change the struct they are given. TakeoffApply reaches the
 * theater loader, profile and user only through the callbacks in TakeoffServices, so it runs with
 * some of them unset.
 */
#include "frontend/takeoff_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "frontend/briefing_orders.h"
#include "platform/base/string_table.h"
#include "world/theater.h"
#include "world/world_objects.h"

namespace {

const platform::StringResource kTakeoffStrings[] = {
    {5954, "Would you like to take off from a carrier?"},
    {5998, "Customize Takeoff Settings"},
    {6132, "The maximum bomb load for this aircraft is %d."},
    {20575, "Campaign Europe"},
    {20576, "Large Europe"},
    {20577, "Small Europe"},
    {20578, "WWI Europe"},
    {20579, "Campaign Pacific"},
    {20580, "Large Pacific"},
    {20581, "Small Pacific"},
    {20582, "Historic Europe"},
};

// The order is tied to the string ids: stem i is shown as string 20575 + i, so "terrteur" at index
// 1 reads "Large Europe". A new stem needs its string at the matching place.
constexpr const char* kTakeoffStems[kTakeoffTerrainCount] = {"tertfeur", "terrteur", "terhteur", "ter__wwi",
                                                             "terocean", "terrtpac", "terhtpac", "terhseur"};

// Said when a theater load fails in a way the theater messages do not name.
const std::string kTakeoffLoadFailed = "The terrain could not be loaded: ";

std::string TakeoffLower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool TakeoffLess(const std::string& a, const std::string& b) { return TakeoffLower(a) < TakeoffLower(b); }

}  // namespace

void RegisterTakeoffStrings() {
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterDefaultStrings(kTakeoffStrings); });
}

const char* TakeoffTerrainStem(int32_t index) {
    return index >= 0 && index < kTakeoffTerrainCount ? kTakeoffStems[index] : "";
}

// Turns object file names into sorted list entries. "terrteur.odt" loses its last four characters,
// matches stem 1 and is shown as "Large Europe"; a file matching no stem keeps its own name as the
// text. Stems are compared as prefixes, so a longer name beginning with one gets the same title.
std::vector<TakeoffTerrainItem> TakeoffTerrainList(const std::vector<std::string>& odtFiles,
                                                   const std::string& loadedObjectFile, int32_t* selected) {
    RegisterTakeoffStrings();
    std::vector<TakeoffTerrainItem> items;
    for (const std::string& f : odtFiles) {
        if (f.size() < 4) continue;
        TakeoffTerrainItem item;
        item.text = f.substr(0, f.size() - 4);
        item.objectFile = f;
        const std::string stem = TakeoffLower(item.text);
        for (int32_t i = 0; i < kTakeoffTerrainCount; ++i)
            if (stem.rfind(kTakeoffStems[i], 0) == 0) {
                item.terrain = i;
                item.text = ::LoadString(UINT(20575 + i));
                break;
            }
        items.push_back(item);
    }
    // Sorting comes after the titles are filled in, since the order is that of the displayed text,
    // ignoring case.
    std::stable_sort(items.begin(), items.end(),
                     [](const TakeoffTerrainItem& a, const TakeoffTerrainItem& b) { return TakeoffLess(a.text, b.text); });
    // The index is looked up after sorting, so it fits the returned order. Here the first eight
    // characters of the loaded name must equal a whole stem; with no match, or nothing loaded, the
    // result is -1.
    if (selected) {
        *selected = -1;
        const std::string loaded = TakeoffLower(loadedObjectFile.substr(0, 8));
        for (size_t i = 0; i < items.size() && !loaded.empty(); ++i)
            if (items[i].terrain >= 0 && loaded == kTakeoffStems[items[i].terrain]) {
                *selected = int32_t(i);
                break;
            }
    }
    return items;
}

// Only the last three characters are replaced and the dot stays: "terrteur.odt" becomes
// "terrteur.btf".
std::string TakeoffTerrainFile(const std::string& objectFile) {
    if (objectFile.size() < 3) return objectFile;
    return objectFile.substr(0, objectFile.size() - 3) + "btf";
}

std::string TakeoffFieldText(const std::string& name, int32_t country) {
    // '@' stands just before 'A' in ASCII, so countries 1 to 3 give A, B and C; any other value
    // gives N.
    const char letter = country >= 1 && country <= 3 ? char('@' + country) : 'N';
    return name + " (" + letter + ")";
}

std::vector<TakeoffField> TakeoffFieldList() {
    std::vector<TakeoffField> fields;
    for (int32_t n = ODT_FirstAirfield(); n != ODT_NO_AIRFIELD; n = ODT_NextAirfield()) {
        const char* name = ODT_GetAirfieldName(n);
        fields.push_back({TakeoffFieldText(name ? name : "", ODT_GetObjectCountry(ODT_GetAirfieldObject(n))), n});
    }
    std::stable_sort(fields.begin(), fields.end(),
                     [](const TakeoffField& a, const TakeoffField& b) { return TakeoffLess(a.text, b.text); });
    return fields;
}

// A torpedo takes the place of the bombs: a load of 4 drops to 1 and the bomb box is locked. The
// two checks after it only switch boxes off, so they never undo that lock.
TakeoffLoads TakeoffOpenLoads(int32_t bombLoad, int32_t maxBombLoad, bool torpedo, bool typeCarriesTorpedo) {
    TakeoffLoads l;
    l.bombLoad = bombLoad;
    l.maxBombLoad = maxBombLoad;
    l.torpedo = torpedo;
    if (torpedo) {
        if (l.bombLoad > 1) l.bombLoad = 1;
        l.bombBoxEnabled = false;
    }
    if (maxBombLoad == 0) l.bombBoxEnabled = l.torpedoBoxEnabled = false;
    if (!typeCarriesTorpedo) l.torpedoBoxEnabled = false;
    return l;
}

void TakeoffToggleTorpedo(TakeoffLoads* l) {
    l->torpedo = !l->torpedo;
    // Taking the torpedo off gives the full load and not the earlier one: 4 of 8 becomes 1, then
    // 8.
    l->bombLoad = l->torpedo ? 1 : l->maxBombLoad;
    l->bombBoxEnabled = !l->torpedo;
}

// Reads a leading number and ignores what follows: "75%" gives 75, while empty or non-numeric text
// gives 0.
int32_t TakeoffBoxNumber(const std::string& text) {
    int value = 0;
    return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

int32_t TakeoffFuel(const std::string& text) { return std::clamp(TakeoffBoxNumber(text), 0, 100); }

// With a maximum of 8, "12" yields the message and 8; a negative entry becomes 0 with no message.
int32_t TakeoffBombLoad(const std::string& text, int32_t maxBombLoad, std::string* message) {
    RegisterTakeoffStrings();
    const int32_t n = TakeoffBoxNumber(text);
    message->clear();
    if (n > maxBombLoad) {
        char buf[96];
        std::snprintf(buf, sizeof buf, ::LoadString(6132).c_str(), maxBombLoad);
        *message = buf;
    }
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are reversed.
    return std::clamp(n, 0, std::max(maxBombLoad, 0));
}

bool TakeoffApply(const TakeoffChoice& choice, int32_t maxBombLoad, const TakeoffServices& services) {
    RegisterBriefingStrings();
    const std::string terrainFile = TakeoffTerrainFile(choice.objectFile);
    // An unset loader counts as missing terrain, so nothing is stored in that case either.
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
    const int32_t country = services.fieldCountry ? services.fieldCountry(choice.field) : 0;
    std::string bombMessage;
    const int32_t bombs = TakeoffBombLoad(choice.bombText, maxBombLoad, &bombMessage);
    // Too large a bomb load is only reported; the limited number is still stored and the call
    // succeeds.
    if (!bombMessage.empty() && services.message) services.message(bombMessage);
    if (services.storeUser)
        services.storeUser(choice.field, country != 0 ? country : 1, TakeoffFuel(choice.fuelText), bombs, choice.torpedo,
                           choice.continuous);
    return true;
}

// Picks the first suitable field in list order, or 0 if there is none; fields of country 0 are
// passed over. A vehicle takes the first field with bit 0 clear, even if bit 1 or 2 is set, while
// an aircraft's land field needs all three clear. The question is put only when both a carrier and
// a land field exist, and without an ask callback land wins.
int32_t FindCheckRideField(const std::vector<TakeoffAirfield>& fields, bool vehicle, const std::function<bool()>& ask) {
    int32_t carrier = 0, land = 0;
    for (const TakeoffAirfield& f : fields) {
        if (f.country == 0) continue;
        if (vehicle) {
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
