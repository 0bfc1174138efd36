// Start-up of the application object: the single-instance check, the loaders under the
// status word, the object list's result bits, the display's open result, and the idle
// handler without a document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "aircraft/aircraft_types.h"
#include "core/error_state.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/game_app.h"
#include "frontend/notice_dialogs.h"
#include "frontend/shell_strings.h"
#include "platform/base/string_table.h"
#include "testsupport/headless_ui.h"
#include "screen/flight_strings.h"
#include "testsupport/core_sandbox.h"

namespace {

struct StartupFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    std::unique_ptr<CGameApp> app;
    void SetUp() override {
        box.Write("windows/SKYREN3D.INI", "[Skyrend]\r\nWizard=0\r\n");
        app = Make();
    }
    static std::unique_ptr<CGameApp> Make() {
        auto a = std::make_unique<CGameApp>();
        a->m_steps.objectsList = [] { return 0; };
        a->m_bInstallErrorDialogs = false;
        return a;
    }
    void TearDown() override {
        app->ExitInstance();
        app.reset();
        g_pCurrentDoc = nullptr;
    }
    // Runs start-up; the text of the fatal report when start-up ended with one.
    std::string Start(bool* started) {
        try {
            *started = app->InitInstance();
        } catch (const testsupport::ProgramEnded&) {
            *started = false;
            return box.reports.empty() ? "?" : box.reports.back().text;
        }
        return {};
    }
};

TEST_F(StartupFixture, OneCopyAtATimeByTheMainWindowsOwnTitle) {
    std::string activated;
    app->m_steps.activateWindow = [&](const std::string& t) { activated = t; };
    app->m_steps.topLevelTitles = [] { return std::vector<std::string>{"Skyrend II"}; };
    bool started = false;
    Start(&started);
    EXPECT_TRUE(started);  // another program's title does not stop a start
    app->ExitInstance();
    app = Make();
    app->m_steps.activateWindow = [&](const std::string& t) { activated = t; };
    app->m_steps.topLevelTitles = [] { return std::vector<std::string>{"Skyrend III"}; };
    Start(&started);
    EXPECT_FALSE(started);  // a running copy stops the second one
    EXPECT_EQ(activated, "Skyrend III");
    EXPECT_EQ(app->m_nStartupStop, 1);
}

TEST_F(StartupFixture, StatusWordOfTheLoaders) {
    struct Case {
        int32_t status;
        bool started;
        bool fatal;
    };
    for (const Case& c : {Case{kStatusOk, true, false}, Case{kStatusNonFatal, true, false},
                          Case{kStatusFatal, false, true}}) {
        app = Make();
        app->m_steps.objectsList = [] { return 0; };
        app->m_steps.effects = [&] { SetErrorState(c.status, 5807); };
        box.reports.clear();
        bool started = false;
        const std::string fatal = Start(&started);
        EXPECT_EQ(started, c.started) << c.status;
        EXPECT_EQ(!fatal.empty(), c.fatal) << c.status;
        if (c.status == kStatusNonFatal) {
            ASSERT_FALSE(box.reports.empty());
            EXPECT_EQ(box.reports.back().dialog, ReportDialog::NonFatal);
            EXPECT_NE(box.reports.back().text.find("Error loading multi-language strings"), std::string::npos);
        }
        app->ExitInstance();
    }
}

TEST_F(StartupFixture, ObjectListBitsToMessages) {
    struct Case {
        int32_t result;
        const char* text;
    };
    const Case cases[] = {{16 | 32, "File not Found: Objects.lst"},
                          {32 | 64, "The file Objects.lst is corrupt. Please reinstall Skyrend III from the CD."},
                          {64, "Error loading Objects.lst"}};
    for (const Case& c : cases) {
        app = Make();
        app->m_steps.objectsList = [&] { return c.result; };
        bool started = true;
        const std::string fatal = Start(&started);
        EXPECT_FALSE(started);
        EXPECT_NE(fatal.find(c.text), std::string::npos) << fatal;
        app->ExitInstance();
    }
}

TEST_F(StartupFixture, DisplayOpenResultsToMessages) {
    struct Case {
        int32_t result;
        const char* text;
    };
    const Case cases[] = {{-1, "DirectX 5.0 or later is not installed"},
                          {-2, "DirectX is not the correct version"},
                          {5, "DirectDraw Create failed."}};
    for (const Case& c : cases) {
        app = Make();
        app->m_steps.objectsList = [] { return 0; };
        app->m_steps.openDisplay = [&] { return c.result; };
        box.reports.clear();
        bool started = true;
        Start(&started);
        EXPECT_FALSE(started);
        EXPECT_EQ(app->m_nStartupStop, 13);
        ASSERT_FALSE(box.reports.empty());
        EXPECT_EQ(box.reports.back().dialog, ReportDialog::NonFatal);
        EXPECT_NE(box.reports.back().text.find(c.text), std::string::npos);
        app->ExitInstance();
    }
}

TEST_F(StartupFixture, IdleRunsTheFrameChecksWithoutADocument) {
    bool started = false;
    Start(&started);
    ASSERT_TRUE(started);
    g_pCurrentDoc = nullptr;
    g_DisconnectPending = 1;
    g_DisconnectReason = 4;
    std::remove("discon.log");
    EXPECT_THROW(app->OnIdle(0), testsupport::ProgramEnded);
    EXPECT_NE(box.reports.back().text.find("disconnected from the host"), std::string::npos);
    EXPECT_TRUE(std::ifstream("discon.log").good());
    std::remove("discon.log");
    g_DisconnectPending = 0;
    g_DisconnectReason = 1;
}

}  // namespace

namespace {

TEST_F(StartupFixture, TheWindowLayerReadsTheProgramsStrings) {
    bool started = false;
    Start(&started);
    ASSERT_TRUE(started);
    // The Guide of the Main Airfield: its text from the program's own table.
    const std::string first = LoadString(5003), second = LoadString(5004);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(ui::LoadString(5003), first);
    CGuideDlg guide;
    guide.ShowGuide(5003, 5004);
    EXPECT_EQ(guide.GetText(), first + second);
    // A string the program does not have is none.
    EXPECT_EQ(ProgramString(64999), std::nullopt);
    // Gone with the program.
    app->ExitInstance();
    EXPECT_EQ(ui::LoadString(5003), "");
}

}  // namespace

namespace {

// Start-up loads the flight's string tables: the plane codes the tag lines and labels show
// are there before any flight; a table that cannot be loaded ends start-up with its message.
TEST_F(StartupFixture, StartUpLoadsTheFlightsStringTables) {
    g_PlaneCodes = {};
    bool started = false;
    Start(&started);
    ASSERT_TRUE(started);
    EXPECT_STREQ(g_PlaneCodes[5].data(), "SP9");  // the Spitfire IX
    EXPECT_NE(g_PlaneShortNames[5][0], '\0');
    app->ExitInstance();

    app = Make();
    SetFlightStringSource([](uint32_t, std::string*) { return false; });
    box.reports.clear();
    const std::string fatal = Start(&started);
    SetFlightStringSource(nullptr);
    EXPECT_FALSE(started);
    EXPECT_NE(fatal.find("Error loading multi-language strings"), std::string::npos) << fatal;
}

// The flight preferences know the types' stores from the catalogue: a type that carries
// bombs offers them to the take-off settings and to the flight.
TEST_F(StartupFixture, StartUpGivesTheFlightPreferencesTheTypesStores) {
    bool started = false;
    Start(&started);
    ASSERT_TRUE(started);
    std::string error;
    if (!PlaneCatalogueLoaded()) {
        ASSERT_EQ(LoadBuiltInPlaneCatalogue(&error), 0) << error;
    }
    int bomber = -1;
    for (int type = 0; type < 62 && bomber < 0; ++type)
        if (const PlaneData* d = GetPlaneData(type); d != nullptr && d->defaultStores > 1) bomber = type;
    ASSERT_GE(bomber, 0);
    g_User.SetPlane(static_cast<int16_t>(bomber));
    EXPECT_EQ(g_User.GetMaxBombLoad(), GetPlaneData(bomber)->defaultStores);
}

}  // namespace
