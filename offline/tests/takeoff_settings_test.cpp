// The take-off settings: the terrain list and its names, the field texts, the fuel and bomb
// boxes, the torpedo box, storing on OK only once the theater loaded, and the automatic
// choice of a check ride's field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <filesystem>

#include "core/system.h"
#include "core/user.h"
#include "frontend/shell_strings.h"
#include "frontend/status_window.h"
#include "offline/takeoff_settings.h"
#include "world/world_files.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"
#include "world/world_objects.h"
#include "world/theater.h"
#include "testsupport/dialog_view.h"

namespace {

// Checks the take-off settings first as plain functions, then through the dialog itself. The
// function tests turn box texts into loads, pick terrains and fields, and run TakeoffApply against
// recorded services, so no theater is loaded and no settings are written. The order they hold
// TakeoffApply to is load the theater, stop with one message if that failed, and only then limit
// the loads and store them. The dialog test, built only when a sample world is configured, repeats
// that order with real files in a sandbox and a loader that can be told to fail.
TEST(TakeoffSettings, TerrainListNamesTheKnownStemsAndSelectsTheLoadedOne) {
    // Starts at -2, which is neither a row nor the -1 that means no match, so a result that was
    // never written would show.
    int32_t selected = -2;
    const std::vector<TakeoffTerrainItem> items =
        TakeoffTerrainNames({"tertfeur.odt", "TEROCEAN.odt", "mytheater.odt"}, "terocean.odt", &selected);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "Campaign Europe");
    EXPECT_EQ(items[0].terrain, 0);
    EXPECT_EQ(items[1].text, "Campaign Pacific");
    EXPECT_EQ(items[1].terrain, 4);
    // The loaded terrain is found although its case differs, and the item keeps the file name as
    // it was listed.
    EXPECT_EQ(items[1].objectFile, "TEROCEAN.odt");
    EXPECT_EQ(items[2].text, "mytheater");
    // A stem without a known name is shown as it stands, with terrain -1.
    EXPECT_EQ(items[2].terrain, -1);
    EXPECT_EQ(selected, 1);
    // The variable still holds 1 from the first call, so -1 proves that it is written even when
    // nothing matches.
    TakeoffTerrainNames({"terhteur.odt"}, "", &selected);
    EXPECT_EQ(selected, -1);
    EXPECT_EQ(TakeoffTerrainFile("terhtpac.odt"), "terhtpac.btf");
    EXPECT_EQ(TakeoffFieldText("Manston", 1), "Manston (A)");
    EXPECT_EQ(TakeoffFieldText("Rekata Bay", 2), "Rekata Bay (B)");
    EXPECT_EQ(TakeoffFieldText("Island", 0), "Island (N)");
}

TEST(TakeoffSettings, FuelAndBombBoxes) {
    const struct {
        const char* text;
        int32_t fuel;
    } fuel[] = {{"250", 100}, {"", 0}, {"-5", 0}, {"75", 75}, {"x", 0}, {"100", 100}};
    // Fuel is held between 0 and 100: "250" gives 100, "-5" gives 0, and an empty or non-numeric
    // text counts as 0.
    for (const auto& c : fuel) EXPECT_EQ(TakeoffFuel(c.text), c.fuel) << c.text;

    std::string message;
    EXPECT_EQ(TakeoffBombLoad("12", 4, &message), 4);
    EXPECT_EQ(message, "The maximum bomb load for this aircraft is 4.");
    EXPECT_EQ(TakeoffBombLoad("3", 4, &message), 3);
    // The string still held the warning from the call before, so a load within the limit must
    // clear it.
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(TakeoffBombLoad("-2", 4, &message), 0);
    EXPECT_EQ(TakeoffBombLoad("", 0, &message), 0);
}

TEST(TakeoffSettings, TorpedoBox) {
    // The stored load is 6 and the maximum 8. With the torpedo on, the load becomes 1 and the bomb
    // box is locked.
    TakeoffLoads l = TakeoffOpenLoads(6, 8, true, true);
    EXPECT_EQ(l.bombLoad, 1);
    EXPECT_FALSE(l.bombBoxEnabled);
    TakeoffToggleTorpedo(&l);
    EXPECT_FALSE(l.torpedo);
    // Taking the torpedo off gives the maximum of 8, not the 6 passed in at opening.
    EXPECT_EQ(l.bombLoad, 8);
    EXPECT_TRUE(l.bombBoxEnabled);
    TakeoffToggleTorpedo(&l);
    EXPECT_EQ(l.bombLoad, 1);
    EXPECT_FALSE(l.bombBoxEnabled);
    // With a maximum of 0 the bomb box is disabled too. The torpedo box stays disabled here
    // although the last argument is true; the third argument is false in both this call and the
    // next.
    l = TakeoffOpenLoads(0, 0, false, true);
    EXPECT_FALSE(l.bombBoxEnabled);
    EXPECT_FALSE(l.torpedoBoxEnabled);
    l = TakeoffOpenLoads(2, 4, false, false);
    EXPECT_TRUE(l.bombBoxEnabled);
    EXPECT_FALSE(l.torpedoBoxEnabled);
}

// What TakeoffApply did, kept by service. An empty vector means that the service was not called,
// which is how the tests tell that nothing was stored.
struct TakeoffApplyRecord {
    std::vector<std::string> messages;
    std::vector<std::string> profile;
    std::vector<int32_t> user;  // field, country, fuel, bombs, torpedo, continuous
    std::vector<std::string> loads;
};

// Builds services that write into the record instead of the program's state. The callbacks keep
// the bare pointer, so the record must outlive them. Loading answers with the given result, and
// any field is said to belong to the given country.
TakeoffServices TakeoffRecorder(TakeoffApplyRecord* r, int32_t result, int32_t country) {
    TakeoffServices s;
    s.loadTheater = [r, result](const std::string& terrain, const std::string& objects) {
        r->loads.push_back(terrain + "," + objects);
        return result;
    };
    s.fieldCountry = [country](int32_t) { return country; };
    s.writeProfile = [r](const std::string& objects, int32_t field) {
        r->profile.push_back(objects + ":" + std::to_string(field));
    };
    s.storeUser = [r](int32_t field, int32_t c, int32_t fuel, int32_t bombs, bool torpedo, bool continuous) {
        // The two flags are stored as 1 or 0 so that one vector comparison covers the whole call.
        r->user = {field, c, fuel, bombs, torpedo ? 1 : 0, continuous ? 1 : 0};
    };
    s.message = [r](const std::string& t) { r->messages.push_back(t); };
    return s;
}

TEST(TakeoffSettings, OkStoresOnlyOnceTheTheaterLoaded) {
    TakeoffChoice choice;
    choice.objectFile = "terhtpac.odt";
    choice.field = 7;
    choice.fuelText = "250";
    // Above the maximum of 4 that the tests pass to TakeoffApply, so a bomb warning is due
    // whenever the loads are worked out.
    choice.bombText = "12";
    choice.torpedo = false;
    choice.continuous = true;
    {
        // A failed load: reported, nothing written, the dialog stays.
        TakeoffApplyRecord r;
        EXPECT_FALSE(TakeoffApply(choice, 4, TakeoffRecorder(&r, THEATER_TERRAIN_MISSING | THEATER_OBJECTS_FAILED, 2)));
        // Just one message, although the bomb text is over the limit as well: the load result is
        // judged before the bomb warning is given. Two failure bits also share a single box.
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_NE(r.messages[0].find("terhtpac.btf and terhtpac.odt"), std::string::npos) << r.messages[0];
        EXPECT_TRUE(r.profile.empty());
        EXPECT_TRUE(r.user.empty());
        EXPECT_EQ(r.loads, (std::vector<std::string>{"terhtpac.btf,terhtpac.odt"}));
    }
    {
        // A failure no message names still says something.
        TakeoffApplyRecord r;
        EXPECT_FALSE(TakeoffApply(choice, 4, TakeoffRecorder(&r, 0x10, 2)));
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_FALSE(r.messages[0].empty());
        EXPECT_TRUE(r.profile.empty());
    }
    {
        // Identity bits alone are no failure: no empty box, everything stored.
        TakeoffApplyRecord r;
        EXPECT_TRUE(TakeoffApply(choice, 4, TakeoffRecorder(&r, THEATER_TERRAIN_IDENTITY | THEATER_OBJECTS_IDENTITY, 2)));
        EXPECT_EQ(r.messages, (std::vector<std::string>{"The maximum bomb load for this aircraft is 4."}));
        EXPECT_EQ(r.profile, (std::vector<std::string>{"terhtpac.odt:7"}));
        // Field 7, country 2, fuel 250 cut to 100, bombs 12 cut to 4, no torpedo, continuous on.
        EXPECT_EQ(r.user, (std::vector<int32_t>{7, 2, 100, 4, 0, 1}));
    }
    {
        // A neutral field flies with country 1.
        TakeoffApplyRecord r;
        // Within the limit, so no message is expected. The other choices carry over from the
        // blocks above.
        choice.bombText = "2";
        EXPECT_TRUE(TakeoffApply(choice, 4, TakeoffRecorder(&r, 0, 0)));
        EXPECT_TRUE(r.messages.empty());
        EXPECT_EQ(r.user, (std::vector<int32_t>{7, 1, 100, 2, 0, 1}));
    }
}

TEST(TakeoffSettings, CheckRideTerrain) {
    EXPECT_EQ(CheckRideObjectFile("", 2), "terhtpac.odt");
    EXPECT_EQ(CheckRideObjectFile("", 3), "terhtpac.odt");
    EXPECT_EQ(CheckRideObjectFile("", 0), "terhteur.odt");
    EXPECT_EQ(CheckRideObjectFile("", 6), "terhteur.odt");  // the Great War and Korea fly in Europe
    EXPECT_EQ(CheckRideObjectFile("", -1), "terhteur.odt");
    // A file that is already given wins over the second argument, which would otherwise choose the
    // Pacific.
    EXPECT_EQ(CheckRideObjectFile("tertfeur.odt", 2), "tertfeur.odt");
    EXPECT_EQ(TakeoffTerrainFile(CheckRideObjectFile("", 2)), "terhtpac.btf");
}

TEST(TakeoffSettings, CheckRideFieldSearch) {
    const std::vector<TakeoffAirfield> fields = {
        {1, 0, 0},  // land, neutral: never
        {2, 1, 2},  // carrier
        {3, 2, 1},  // a field with bit 1: not a land choice
        {4, 0, 1},  // land
    };
    int32_t asked = 0;
    auto yes = [&] { ++asked; return true; };
    auto no = [&] { ++asked; return false; };
    // Both a carrier and a usable land field exist, so the question is asked: yes takes the
    // carrier, 2. No takes 4, since 1 is neutral and 3 is not a land choice.
    EXPECT_EQ(FindCheckRideField(fields, false, yes), 2);
    EXPECT_EQ(FindCheckRideField(fields, false, no), 4);
    EXPECT_EQ(asked, 2);
    // A vehicle never asks and skips the carrier.
    EXPECT_EQ(FindCheckRideField(fields, true, yes), 3);
    EXPECT_EQ(asked, 2);
    // Only a carrier, only land, nothing usable.
    EXPECT_EQ(FindCheckRideField({{2, 1, 2}}, false, yes), 2);
    EXPECT_EQ(FindCheckRideField({{4, 0, 1}}, false, yes), 4);
    // With only one kind of field there is nothing to choose, so the count stays at 2.
    EXPECT_EQ(asked, 2);
    // Neutral fields don't count, not even a carrier, and 0 means that no field was found.
    EXPECT_EQ(FindCheckRideField({{1, 0, 0}, {2, 1, 0}}, false, yes), 0);
    EXPECT_EQ(FindCheckRideField({{2, 1, 2}}, true, yes), 0);
}


#ifdef SKYREN_WORLD_DIR
// The dialog over the sample world's support folder: choosing the Pacific lists its fields;
// OK with a theater that does not load reports it and stores nothing; OK again stores.
TEST(TakeoffSettingsDialog, ChoosesATheaterAndStoresOnlyAfterItLoaded) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    namespace fs = std::filesystem;
    // Copied before InitDirectories, so the folder exists when the directories are set up.
    fs::copy(fs::path(SKYREN_WORLD_DIR) / "SUPPORT", fs::path(box.ProgramHost()) / "SUPPORT",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RegisterShellStrings();
    ASSERT_TRUE(g_System.InitDirectories());
    g_User.LoadSettings();
    CTakeoffSettingsDlg dlg;
    bool fail = true;
    // The loader reads the flag by reference, so the handler below can switch between failure and
    // a real load while the dialog is open.
    dlg.m_loadTheater = [&](const std::string& terrain, const std::string& objects) {
        return fail ? THEATER_TERRAIN_MISSING : TakeoffLoadTheater(terrain, objects);
    };
    std::vector<std::string> terrains, fields;
    // Registered before DoModal, which runs it while the dialog is up. The lists are copied out
    // here because the controls exist only during that time.
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CTakeoffSettingsDlg&>(w);
        CComboBox t(&d, takeoff_ids::kTerrain);
        for (int i = 0; i < t.GetCount(); ++i) terrains.push_back(t.GetLBText(i));
        const int pacific = ListRowOf(t, "Small Pacific");
        ASSERT_GE(pacific, 0);
        // Choosing a terrain loads its theater to list the fields, so this load has to succeed.
        fail = false;
        ui.Select(d, takeoff_ids::kTerrain, pacific);
        CComboBox f(&d, takeoff_ids::kField);
        for (int i = 0; i < f.GetCount(); ++i) fields.push_back(f.GetLBText(i));
        ui.Type(d, takeoff_ids::kFuel, "250");
        fail = true;
        ui.Click(d, IDOK);  // the theater does not load: reported, the dialog stays
        EXPECT_TRUE(d.IsWindow());
        // Still the default: the failed OK wrote no terrain to the profile.
        EXPECT_EQ(g_System.GetProfile().GetProfileString("Flight", "Terrain", "none"), "none");
        fail = false;
        ui.Click(d, IDOK);
    });
    // The counter is shared state and may not start at 0, so only the increase is checked: at
    // least two loads.
    const int32_t statusWindows = StatusWindows().opened;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Each load of the theater stood behind "Loading Terrain...".
    EXPECT_GE(StatusWindows().opened, statusWindows + 2);
    EXPECT_EQ(StatusWindows().lastText, "Loading Terrain...");
    EXPECT_FALSE(StatusWindows().open);
    EXPECT_EQ(terrains, (std::vector<std::string>{"Small Europe", "Small Pacific"}));
    ASSERT_FALSE(fields.empty());
    EXPECT_NE(std::find(fields.begin(), fields.end(), "Banika (B)"), fields.end()) << fields[0];
    ASSERT_GE(ui.MessageBoxes().size(), 1u);
    // The first box comes from the failed OK and names the terrain file made from the chosen
    // object file.
    EXPECT_NE(ui.MessageBoxes()[0].text.find("terhtpac.btf"), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(g_System.GetProfile().GetProfileString("Flight", "Terrain", "none"), "terhtpac.odt");
    // The typed 250 arrives in the user's settings limited to 100.
    EXPECT_EQ(g_User.GetFuel(), 100);
    // The field is stored twice, in the profile and in the user's settings, and the two must
    // agree.
    EXPECT_EQ(g_System.GetProfile().GetProfileInt("Flight", "FieldNum", -1), g_User.GetField());
}
#endif
}  // namespace
