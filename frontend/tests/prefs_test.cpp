// The User Preferences sheet, its pages and the small dialogs, driven without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>

#include "core/system.h"
#include "core/user.h"
#include "core/user_flight.h"
#include "frontend/notice_dialogs.h"
#include "frontend/online_link.h"
#include "frontend/pref_dialogs.h"
#include "frontend/pref_pages.h"
#include "frontend/shell_strings.h"
#include "missions/mission.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"
#include "screen/display_driver.h"
#include "testsupport/dialog_view.h"

namespace prefs_test {

using namespace pref_ids;

// A program folder with the data directories and the three cockpit dash files; a 1024 x 768
// desktop; the user's settings read from the sandbox's profile.
class PrefsTest : public ::testing::Test {
protected:
    // The folders and dash files are written before InitDirectories runs, which must find the
    // directories for its result of 1. Each .keep file is there only to bring its folder into
    // being. A derived fixture has to call this first, as WaypointDlgTest does.
    void SetUp() override {
        for (const char* d : {"game/ART", "game/FILMS", "game/MISSIONS", "game/TEMP", "game/SUPPORT", "game/DIBS",
                              "game/SOUNDS", "other/planes"})
            box.Write(std::string(d) + "/.keep", "");
        // The Flight Window page looks for these files when it decides which resolutions to offer.
        // With wwii___1.dsh gone the 800 x 600 radio is grey, so a test that removes one must
        // write it back before it opens the sheet for another case.
        for (const char* f : {"wwii___0.dsh", "wwii___1.dsh", "wwii___2.dsh"}) box.Write(std::string("game/SUPPORT/") + f, "dash");
        testsupport::SetScreen(1024, 768);
        ASSERT_EQ(g_System.InitDirectories(), 1);
        g_User.LoadSettings();
        RegisterShellStrings();
        RegisterPreferenceStrings();
        // The Flight Window page changes these two globals as soon as a mode radio is clicked, and
        // Cancel does not put them back. Setting them here keeps one test's clicks from greying
        // the optimisation radios of the next.
        g_combatModesAllowed = 1;
        g_allModesAllowed = 1;
    }

    // Runs the sheet from `startPage` with the script inside its modal loop.
    int RunSheet(int startPage, const std::function<void(CPropertySheet&)>& script) {
        // The script is queued first because ShowPreferencesSheet does not return until the sheet
        // closes. The script must therefore end with a button that closes it, and it must queue
        // its own handler before a click that opens a further dialog. The cast relies on the sheet
        // being the next modal window.
        ui.OnNextModal([&](CWnd& w) { script(static_cast<CPropertySheet&>(w)); });
        return ShowPreferencesSheet(startPage);
    }
    template <class Page>
    Page& PageOf(CPropertySheet& sheet, int index) {
        // The cast is unchecked, so Page has to be the class that really sits at that index, for
        // example CScreenRes with kPrefFlightWindow.
        return *static_cast<Page*>(sheet.GetPage(index));
    }
    // The texts stand in the order shown and pile up over the whole test, across several runs of
    // the sheet. Tests therefore look at the last entries or compare counts taken before and
    // after.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& b : ui.MessageBoxes()) texts.push_back(b.text);
        return texts;
    }
    // This goes past g_User straight to the profile, so a raw value can be stored whatever the
    // setters accept. The tag test follows it with ReloadTagSettings to make g_User take the value
    // up.
    void WriteProfile(const std::string& section, const std::string& key, int value) {
        g_System.GetProfile().WriteProfileInt(section, key, value);
    }
    // Describes a card able to do everything the page asks for, then lets the caller take
    // abilities away. Passing nullptr for the edit gives an empty function, which is skipped, and
    // the full card is written.
    void WriteCard(int index, const char* name, const char* desc, std::function<void(CUser::DriverRecord&)> edit) {
        CUser::DriverRecord r;
        std::snprintf(r.name.data(), r.name.size(), "%s", name);
        std::snprintf(r.description.data(), r.description.size(), "%s", desc);
        r.colorKeyBlits = r.vertexFog = r.filtering = r.drawPrimitive = 1;
        r.alphaModes = 6;
        r.vramTexturePages = 64;
        if (edit) edit(r);
        g_User.WriteRendererCard(index, r);
        // The count is raised to cover this index and is not lowered: cards 0 and 1 give 2, and
        // writing card 0 again leaves it at 2.
        g_User.SetNumRenderers(std::max(g_User.GetNumRenderers(), index + 1));
    }

    // Members are destroyed in reverse order, so the sandbox outlives the user interface declared
    // after it.
    testsupport::CoreSandbox box;
    HeadlessUi ui;
};

// ---- the sheet ----

TEST_F(PrefsTest, OkWithOnlyTheFirstPageShownStoresOnlyThatPage) {
    g_User.SetReality(1);
    g_User.SetTooltipsEnabled(1);
    // The stored rate is read rather than assumed, so the check below holds whatever the default
    // is. The Performance page is not shown in this run, and OK must leave its setting alone.
    const int before = g_User.GetMinFPS();
    EXPECT_EQ(RunSheet(kPrefFileLocations, [&](CPropertySheet& s) {
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(s.GetWindowText(), "User Preferences");
        ui.PressButton(s, PSBTN_OK);
    }), IDOK);
    EXPECT_EQ(g_User.GetReality(), 1);
    EXPECT_EQ(g_User.GetMinFPS(), before);
    EXPECT_EQ(testsupport::Profile("Directories", "Art-Path"), box.Doc("game\\ART"));
}

TEST_F(PrefsTest, PagesComeInTheirOrderWithTheirCaptions) {
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        const char* captions[] = {"File Locations", "Flight Window", "Cockpit Display", "Performance",
                                  "Interface", "Game Feedback", "Realism", "Advanced"};
        ASSERT_EQ(s.GetPageCount(), 8);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(s.GetPage(i)->GetTitle(), captions[i]);
        EXPECT_EQ(s.GetActiveIndex(), 3);
        EXPECT_TRUE(s.HasHelpButton());
        ui.PressButton(s, PSBTN_CANCEL);
    });
}

TEST_F(PrefsTest, HelpButtonOpensTheSheetsHelpContext) {
    // The sheet's help page is found by its context number as the file name, so the file has to
    // exist under exactly this name before Help is pressed.
    box.Write("help/131240.html", "<html>preferences</html>");
    ui::SetHelpFolder(box.dir().path().string() + "/help");
    RunSheet(kPrefRealism, [&](CPropertySheet& s) {
        ui.PressButton(s, PSBTN_HELP);
        ui.PressButton(s, PSBTN_CANCEL);
    });
    ui::SetHelpFolder("");
    ASSERT_EQ(ui.HelpPagesOpened().size(), 1u);
    EXPECT_NE(ui.HelpPagesOpened()[0].find("131240.html"), std::string::npos);
}

// ---- Interface ----

TEST_F(PrefsTest, InterfaceTooltipRadiosGreyTheDelayAndStore) {
    // Two stored flags stand behind three radios. Always is 1 with enabled 1, fly-by is always 0
    // with enabled 1, and off is 0 for both. This start is therefore the fly-by radio, the one
    // choice that leaves the delay list enabled.
    g_User.SetTooltipsAlways(0);
    g_User.SetTooltipsEnabled(1);
    g_User.SetTooltipDelay(3);
    RunSheet(kPrefInterface, [&](CPropertySheet& s) {
        auto& p = PageOf<CTooltipPreferences>(s, kPrefInterface);
        EXPECT_EQ(p.IsDlgButtonChecked(kTipsFlyBy), BST_CHECKED);
        EXPECT_TRUE(DlgItemEnabled(p, kDelay));
        EXPECT_EQ(CComboBox(&p, kDelay).GetCurSel(), 3);
        ui.Click(p, kTipsAlways);
        EXPECT_FALSE(DlgItemEnabled(p, kDelay));
        ui.Click(p, kTipsFlyBy);
        EXPECT_TRUE(DlgItemEnabled(p, kDelay));
        EXPECT_EQ(CComboBox(&p, kDelay).GetCurSel(), 3);
        // The delay is chosen while the list is still enabled and the tips are switched off
        // afterwards. OK stores the 5 even though the list is grey by then.
        ui.Select(p, kDelay, 5);
        ui.Click(p, kTipsOff);
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetTooltipsAlways(), 0);
    EXPECT_EQ(g_User.GetTooltipsEnabled(), 0);
    EXPECT_EQ(g_User.GetTooltipDelay(), 5);
    EXPECT_EQ(testsupport::Profile("Tooltips", "Delay"), "5");
}

TEST_F(PrefsTest, InterfaceLanguageListFollowsTheInstalledLanguages) {
    // The language table is a global that the fixture does not reset, so the test keeps a copy and
    // puts it back itself.
    const LanguageTable saved = g_InstalledLanguages;
    // With a single language there is nothing to choose: the list is grey but still names that
    // language.
    g_InstalledLanguages.count = 1;
    g_InstalledLanguages.ids[0] = 1033;
    RunSheet(kPrefInterface, [&](CPropertySheet& s) {
        auto& p = PageOf<CTooltipPreferences>(s, kPrefInterface);
        EXPECT_FALSE(DlgItemEnabled(p, kLanguage));
        EXPECT_EQ(CComboBox(&p, kLanguage).GetLBText(0), "English");
        ui.PressButton(s, PSBTN_CANCEL);
    });
    // A second language chosen and the sheet cancelled: the restart message, nothing stored.
    g_InstalledLanguages.count = 2;
    g_InstalledLanguages.ids[1] = 1031;
    // Read before the sheet opens, so the comparison after Cancel shows that the profile entry is
    // the same as it was.
    const std::string active = testsupport::Profile("Language", "Active");
    RunSheet(kPrefInterface, [&](CPropertySheet& s) {
        auto& p = PageOf<CTooltipPreferences>(s, kPrefInterface);
        EXPECT_TRUE(DlgItemEnabled(p, kLanguage));
        EXPECT_EQ(CComboBox(&p, kLanguage).GetLBText(1), "Deutsch");
        ui.Select(p, kLanguage, 1);
        ui.PressButton(s, PSBTN_CANCEL);
    });
    // Restored ahead of the assertion below, since a failing ASSERT leaves the test at once and
    // would carry the two-language table into later tests.
    g_InstalledLanguages = saved;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "You must re-start Skyrend for this language change to take effect");
    EXPECT_EQ(testsupport::Profile("Language", "Active"), active);
    EXPECT_EQ(g_System.GetLanguage(), 1033);
}

TEST_F(PrefsTest, InterfaceGuideSettingIsStored) {
    g_GuideDlg.SetAlwaysShow(CGuideDlg::kShow);
    RunSheet(kPrefInterface, [&](CPropertySheet& s) {
        auto& p = PageOf<CTooltipPreferences>(s, kPrefInterface);
        EXPECT_EQ(p.IsDlgButtonChecked(kShowGuide), BST_CHECKED);
        ui.Click(p, kShowGuide);
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_GuideDlg.GetAlwaysShow(), CGuideDlg::kNeverShow);
}

// ---- File Locations ----

TEST_F(PrefsTest, FileLocationsAreCheckedInOrderAndKeepTheSheetOpen) {
    // One directory field and the message its check gives; the same id is also where the focus
    // must land.
    struct Case {
        int edit;
        const char* message;
    };
    // The order of the rows matters: it is the order in which the page checks its fields, and the
    // loop relies on it.
    const Case cases[] = {
        {kPlaneArtDir, "The plane art directory was not found.\nPlease enter the correct directory."},
        {kFilmDir, "The film directory was not found.\nPlease enter the correct directory."},
        {kMissionDir, "The mission directory was not found.\nPlease enter the correct directory."},
        {kTempDir, "The temp directory was not found.\nPlease enter the correct directory."},
        {kSupportDir, "The support directory was not found.\nPlease enter the correct directory."},
    };
    // Each pass spoils this row's field and those after it, leaving the earlier ones good. The
    // first pass spoils all five and expects the plane art message, the third spoils mission, temp
    // and support and expects the mission message. Comparing addresses works because both
    // references point into the same array.
    for (const Case& c : cases) {
        ui.MessageBoxes();
        // Messages add up over the passes, so exactly one more than this count means that the
        // check stopped at the first bad field.
        const size_t shown = ui.MessageBoxes().size();
        int focus = 0;
        bool stillOpen = false;
        RunSheet(kPrefFileLocations, [&](CPropertySheet& s) {
            auto& p = PageOf<CDirectories>(s, 0);
            // Every directory wrong: the first in the checking order is reported, alone.
            for (const Case& other : cases)
                if (&other >= &c) p.SetEditText(other.edit, "C:\\no\\such\\folder");
            ui.PressButton(s, PSBTN_OK);
            // Taken between the refused OK and the Cancel, the only moment that can tell whether
            // OK left the sheet open. The Cancel is still needed, or RunSheet would not return.
            stillOpen = s.IsWindow();
            focus = p.GetFocusId();
            ui.PressButton(s, PSBTN_CANCEL);
        });
        EXPECT_TRUE(stillOpen) << c.message;
        ASSERT_EQ(ui.MessageBoxes().size(), shown + 1) << c.message;
        EXPECT_EQ(ui.MessageBoxes().back().text, c.message);
        EXPECT_EQ(focus, c.edit);
    }
    EXPECT_EQ(g_System.GetDir(kDirArt), box.Doc("game\\ART"));
}

TEST_F(PrefsTest, FileLocationsStoreResolvedDirectories) {
    RunSheet(kPrefFileLocations, [&](CPropertySheet& s) {
        auto& p = PageOf<CDirectories>(s, 0);
        EXPECT_FALSE(DlgItemEnabled(p, kMainDir));
        EXPECT_EQ(p.GetEditText(kPlaneArtDir), box.Doc("game\\ART"));
        // A Linux path and a relative one are both taken, in the documented form.
        p.SetEditText(kPlaneArtDir, (box.dir().path() / "other" / "planes").string());
        // A relative name is resolved against the program's directory, so TEMP is stored as
        // game\TEMP.
        p.SetEditText(kTempDir, "TEMP");
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_System.GetDir(kDirArt), box.Doc("other\\planes"));
    EXPECT_EQ(testsupport::Profile("Directories", "Art-Path"), box.Doc("other\\planes"));
    EXPECT_EQ(g_System.GetDir(kDirTemp), box.Doc("game\\TEMP"));
}

TEST_F(PrefsTest, UncheckingCdSearchWithoutACdLeavesItChecked) {
    g_System.SetCdEnabled(0);
    RunSheet(kPrefFileLocations, [&](CPropertySheet& s) {
        auto& p = PageOf<CDirectories>(s, 0);
        p.SetEditText(kCdRomDir, "D:\\");
        EXPECT_EQ(p.IsDlgButtonChecked(kNoCdSearch), BST_CHECKED);
        ui.Click(p, kNoCdSearch);
        EXPECT_EQ(p.IsDlgButtonChecked(kNoCdSearch), BST_CHECKED);
        EXPECT_EQ(p.GetEditText(kCdRomDir), "");
        ui.PressButton(s, PSBTN_CANCEL);
    });
    EXPECT_EQ(g_System.IsCdEnabled(), 0);
}

TEST_F(PrefsTest, BrowseCancelledOnAMissingDirectoryGivesTheProgramDirectory) {
    // The typed folder does not exist, so the browser starts in the program's directory instead.
    // Cancelling still writes that starting place into the edit, and the bad path does not come
    // back.
    RunSheet(kPrefFileLocations, [&](CPropertySheet& s) {
        auto& p = PageOf<CDirectories>(s, 0);
        p.SetEditText(kFilmDir, "C:\\no\\such\\films");
        ui.OnNextModal([&](CWnd& w) {
            auto& b = static_cast<CBrowseDirDlg&>(w);
            EXPECT_EQ(b.GetDlgItemText(kBrowsePath), g_System.GetDir(kDirProgram));
            ui.Click(b, IDCANCEL);
        });
        ui.Click(p, kBrowseFilm);
        EXPECT_EQ(p.GetEditText(kFilmDir), g_System.GetDir(kDirProgram));
        // Browsing down into a folder and pressing OK takes it.
        ui.OnNextModal([&](CWnd& w) {
            auto& b = static_cast<CBrowseDirDlg&>(w);
            CListBox list(&b, kBrowseFolders);
            const int row = ListRowOf(list, "[FILMS]");
            ASSERT_GE(row, 0);
            // A double click enters the folder, which makes it the current path; OK then takes the
            // current path, not the selected row.
            ui.DoubleClick(b, kBrowseFolders, row);
            ui.Click(b, IDOK);
        });
        ui.Click(p, kBrowseFilm);
        EXPECT_EQ(p.GetEditText(kFilmDir), box.Doc("game\\FILMS"));
        ui.PressButton(s, PSBTN_CANCEL);
    });
}

// ---- Flight Window ----

TEST_F(PrefsTest, FlightWindowResolutionsFollowTheDesktopTheDashFilesAndTheRenderer) {
    // The desktop size, a dash file to take away and the hardware flag go in; which of the three
    // radios are enabled and which one is checked come out.
    struct Case {
        int width, height;
        const char* missingDash;  // nullptr: all present
        int hw;
        bool r640, r800, r1024;
        int checked;
    };
    // The stored type 3 keeps the 1024 radio checked even where the desktop or a missing dash file
    // leaves it grey. Only the hardware renderer moves the choice: it leaves 640 alone enabled and
    // checks it.
    const Case cases[] = {
        {1024, 768, nullptr, 0, true, true, true, kRes1024},
        {800, 600, nullptr, 0, true, true, false, kRes1024},
        {800, 600, "wwii___1.dsh", 0, true, false, false, kRes1024},
        {1024, 768, nullptr, 1, true, false, false, kRes640},
    };
    for (const Case& c : cases) {
        testsupport::SetScreen(c.width, c.height);
        // The file is removed before the sheet opens, since the page works out its radios from
        // what it finds then. The end of the pass writes it back for the next row, which expects
        // all three files.
        if (c.missingDash) std::filesystem::remove(box.dir().path() / "game" / "SUPPORT" / c.missingDash);
        g_User.SetFlightWindowType(3);
        g_User.SetHW(c.hw);
        RunSheet(kPrefFlightWindow, [&](CPropertySheet& s) {
            auto& p = PageOf<CScreenRes>(s, kPrefFlightWindow);
            EXPECT_EQ(DlgItemEnabled(p, kRes640), c.r640) << c.width;
            EXPECT_EQ(DlgItemEnabled(p, kRes800), c.r800) << c.width;
            EXPECT_EQ(DlgItemEnabled(p, kRes1024), c.r1024) << c.width;
            EXPECT_EQ(CheckedRadioButton(p, kRes640, kRes1024), c.checked);
            ui.PressButton(s, PSBTN_CANCEL);
        });
        if (c.missingDash) box.Write(std::string("game/SUPPORT/") + c.missingDash, "dash");
    }
}

TEST_F(PrefsTest, FlightWindowModesAndOptimisation) {
    // The second value picks the mode radio and the third the optimisation radio, each counted
    // from 1, so 3 and 3 are All and Full. The third is what GetArtDetail gives back at the end.
    g_User.SetScreenModes(1, 3, 3);
    RunSheet(kPrefFlightWindow, [&](CPropertySheet& s) {
        auto& p = PageOf<CScreenRes>(s, kPrefFlightWindow);
        EXPECT_EQ(CheckedRadioButton(p, kModesNormal, kModesAll), kModesAll);
        EXPECT_EQ(CheckedRadioButton(p, kOptNormal, kOptFull), kOptFull);
        // An optimisation may not go beyond the modes allowed. Narrowing to Normal pulls Full down
        // to Normal, greys the two higher radios and clears both global flags.
        ui.Click(p, kModesNormal);
        EXPECT_EQ(CheckedRadioButton(p, kOptNormal, kOptFull), kOptNormal);
        EXPECT_FALSE(DlgItemEnabled(p, kOptCombat));
        EXPECT_FALSE(DlgItemEnabled(p, kOptFull));
        EXPECT_EQ(g_allModesAllowed, 0);
        EXPECT_EQ(g_combatModesAllowed, 0);
        // Combat gives back one step only: its own optimisation becomes available and Full stays
        // grey.
        ui.Click(p, kModesCombat);
        EXPECT_TRUE(DlgItemEnabled(p, kOptCombat));
        EXPECT_FALSE(DlgItemEnabled(p, kOptFull));
        ui.Click(p, kOptCombat);
        ui.PressButton(s, PSBTN_CANCEL);
    });
    // The flags changed at once and stay changed; the optimisation was not stored.
    EXPECT_EQ(g_combatModesAllowed, 1);
    EXPECT_EQ(g_allModesAllowed, 0);
    EXPECT_EQ(g_User.GetArtDetail(), 3);
}

TEST_F(PrefsTest, FlightWindowTextTagsAndTracking) {
    struct Case {
        int storedColour, storedTags;
        int expectedSel, expectedTags;
    };
    // A colour outside the page's list, such as 15, selects nothing (-1), while 9 is item 1 and 5
    // is item 0. The tag count is brought into 1 to 12: a stored 0 shows as 1, a stored 20 as 12,
    // and 6 stays.
    const Case cases[] = {{15, 0, -1, 1}, {9, 20, 1, 12}, {5, 6, 0, 6}};
    for (const Case& c : cases) {
        g_User.SetFullTextColor(c.storedColour);
        WriteProfile("Flight", "MaxTagged", c.storedTags);
        g_User.ReloadTagSettings();
        // Starts from a type that OK does not store here, so the 1 found afterwards must come from
        // the page.
        g_User.SetTrackingType(0);
        RunSheet(kPrefFlightWindow, [&](CPropertySheet& s) {
            auto& p = PageOf<CScreenRes>(s, kPrefFlightWindow);
            EXPECT_EQ(CComboBox(&p, kFullTextColor).GetCurSel(), c.expectedSel) << c.storedColour;
            EXPECT_EQ(p.GetDlgItemText(kTagCount), std::to_string(c.expectedTags));
            ui.PressButton(s, PSBTN_OK);
        });
        // OK with Reverse unchecked stores tracking type 1.
        EXPECT_EQ(g_User.GetTrackingType(), 1);
        // OK stores the corrected count, so an out-of-range value is repaired just by accepting
        // the page.
        EXPECT_EQ(g_User.GetMaxTagged(), c.expectedTags);
    }
    // Carries on from the last case, with 6 tags and tracking type 1. One step up gives 7, and
    // Reverse turns type 1 into 3.
    RunSheet(kPrefFlightWindow, [&](CPropertySheet& s) {
        auto& p = PageOf<CScreenRes>(s, kPrefFlightWindow);
        ui.Spin(p, kTagSpin, 1);
        ui.Click(p, kReverse);
        ui.Click(p, kTagEnemies);
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetMaxTagged(), 7);
    EXPECT_EQ(g_User.GetTrackingType(), 3);
    EXPECT_EQ(g_User.GetTagEnemiesOnly(), 1);
}

// ---- Performance ----

TEST_F(PrefsTest, PerformanceMinimumFrameRate) {
    // One number holds both the rate and the check box: 100 is added while the rate is to be
    // maintained. 125 is therefore a checked box with 25 in the edit, and unchecking it stores
    // plain 25.
    g_User.SetMinFPS(125);
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
        EXPECT_EQ(p.IsDlgButtonChecked(kMaintain), BST_CHECKED);
        EXPECT_EQ(p.GetDlgItemText(kRate), "25");
        ui.Click(p, kMaintain);
        EXPECT_FALSE(DlgItemEnabled(p, kRate));
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetMinFPS(), 25);
    // 45 is refused with the range message and the page stays in front.
    bool stayed = false;
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
        // The stored 25 opens with the box clear and the edit grey, so maintaining has to be
        // switched on before 45 can be typed.
        ui.Click(p, kMaintain);
        ui.Type(p, kRate, "45");
        ui.SelectPage(s, kPrefRealism);
        stayed = s.GetActiveIndex() == kPrefPerformance;
        ui.PressButton(s, PSBTN_CANCEL);
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(g_User.GetMinFPS(), 25);
    ASSERT_FALSE(Boxes().empty());
    // Only the two limits are looked for, which leaves the rest of the message's wording free to
    // change.
    EXPECT_NE(Boxes().back().find("10"), std::string::npos);
    EXPECT_NE(Boxes().back().find("40"), std::string::npos);
}

TEST_F(PrefsTest, PerformanceShowsAnOutOfRangeStoredRateInRangeSoThePageCanBeLeft) {
    // 5 lies below the allowed 10 to 40. If the page showed it as it is, the range check would
    // refuse every attempt to leave; it shows 10 instead, and OK stores that 10.
    g_User.SetMinFPS(5);
    bool left = false;
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
        EXPECT_EQ(p.GetDlgItemText(kRate), "10");
        ui.SelectPage(s, kPrefRealism);
        left = s.GetActiveIndex() == kPrefRealism;
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_TRUE(left);
    EXPECT_EQ(g_User.GetMinFPS(), 10);
}

TEST_F(PrefsTest, PerformanceRendererChoice) {
    // Item 0 of the list is the software renderer, so card 0 appears as item 1 and card 1 as item
    // 2.
    WriteCard(0, "Voodoo", "3Dfx Voodoo Graphics", nullptr);
    // This card is short of several abilities at once, which brings up the limited status and a
    // warning with more than one line.
    WriteCard(1, "Mystique", "Matrox Mystique", [](CUser::DriverRecord& r) {
        r.vertexFog = 0;
        r.filtering = 0;
        r.drawPrimitive = 0;
        r.vramTexturePages = 20;
        r.alphaModes = 8;
    });
    g_User.SetCurrentRenderer("RivaTNT");  // no such device: the software renderer
    // The bit is set in all five detail sets so that the check at the end can see it removed from
    // each of them, not just from the one in use.
    for (int set = 0; set < 5; ++set) g_User.SetDetailBits(0x200000, set);
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
        CComboBox list(&p, kRenderer);
        ASSERT_EQ(list.GetCount(), 3);
        EXPECT_EQ(list.GetCurSel(), 0);
        EXPECT_EQ(list.GetLBText(1), "3Dfx Voodoo Graphics [3D Accelerated]");
        EXPECT_TRUE(DlgItemVisible(p, kStatusSoftware));
        EXPECT_FALSE(DlgItemEnabled(p, kForceColorKey));
        ui.Select(p, kRenderer, 2);
        EXPECT_EQ(g_User.GetHW(), 1);  // recorded at once
        EXPECT_TRUE(DlgItemVisible(p, kStatusLimited));
        EXPECT_FALSE(DlgItemVisible(p, kStatusSoftware));
        ui.PressButton(s, PSBTN_OK);
    });
    // The warning lists fog, filtering, then one alpha line; the texture bit was cut.
    ASSERT_GE(Boxes().size(), 2u);
    // Two messages end the run: the card's warning first and the one about ground object textures
    // last, so the warning is the last but one.
    const std::string warning = Boxes()[Boxes().size() - 2];
    const size_t fog = warning.find("Vertex Fog"), filter = warning.find("Texture Filter"),
                 stipple = warning.find("Stipple");
    EXPECT_LT(fog, filter);
    EXPECT_LT(filter, stipple);
    // A text that is not found gives npos, the largest value, and would pass the order check
    // above. The last of the three therefore needs this check of its own.
    EXPECT_NE(stipple, std::string::npos);
    EXPECT_NE(Boxes().back().find("ground object textures"), std::string::npos);
    for (int set = 0; set < 5; ++set) EXPECT_FALSE(g_User.TestDetailBits(0x200000, set));
    EXPECT_EQ(g_User.GetCurrentRenderer(), "Mystique");
    // Type 1 is 640 x 480, the one resolution the Flight Window page leaves enabled with a
    // hardware renderer.
    EXPECT_EQ(g_User.GetFlightWindowType(), 1);
}

// The cards as the program's start-up writes them (the display driver's list: the software
// renderer, then OpenGL where a context opened): the page offers the software renderer once,
// as item 0, and the OpenGL device after it; the choice names the device and keeps its own card.
TEST_F(PrefsTest, PerformanceOffersTheOpenGlDeviceTheDisplayDriverFound) {
    // Whether the OpenGL context opens, and how many entries the renderer list must then have.
    struct Case {
        bool opens;
        int items;
    };
    for (const Case c : {Case{true, 2}, Case{false, 1}}) {
        SCOPED_TRACE(c.opens);
        // Without this the second pass would begin with the number of cards the first one saved.
        g_User.SetNumRenderers(0);
        g_User.SetCurrentRenderer(kSoftwareRendererName);
        // The unary plus turns each captureless lambda into a plain function pointer, so both arms
        // of the conditional have the same type.
        MachineDisplaySource source(c.opens ? +[](std::string* r) { *r = "llvmpipe (OpenGL 4.5)"; return true; }
                                            : +[](std::string*) { return false; });
        CDisplayDriver driver;
        // The driver takes in the known cards, looks for devices and writes the result back to
        // g_User. All three steps come before the sheet opens, because the page builds its list
        // from the saved cards.
        driver.LoadKnownRecords(g_User);
        driver.EnumerateDrivers(source);
        ASSERT_TRUE(driver.SaveDriverRecords(g_User));
        // The driver leaves a note exactly when the context did not open.
        EXPECT_EQ(driver.Note().empty(), c.opens);
        RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
            auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
            CComboBox list(&p, kRenderer);
            ASSERT_EQ(list.GetCount(), c.items);
            EXPECT_EQ(list.GetLBText(0), "Software Renderer");
            EXPECT_EQ(list.GetCurSel(), 0);
            if (c.opens) {
                // llvmpipe draws on the processor, so the entry is marked as emulation. It still
                // counts as a device and not as the built-in software renderer, hence the hardware
                // flag of 1 after it is chosen.
                EXPECT_EQ(list.GetLBText(1), "llvmpipe (OpenGL 4.5) [Software Emulation]");
                ui.Select(p, kRenderer, 1);
                EXPECT_EQ(g_User.GetHW(), 1);
            }
            ui.PressButton(s, PSBTN_OK);
        });
        EXPECT_EQ(g_User.GetCurrentRenderer(), c.opens ? kOpenGlRendererName : kSoftwareRendererName);
        EXPECT_EQ(g_User.GetHW(), c.opens ? 1 : 0);
        // The software renderer's card is untouched by the device's choices.
        CUser::DriverRecord first;
        // Card 0 is read back from the settings, which would show it if the page had written the
        // OpenGL device's record over the software renderer's.
        g_User.ReadRendererCard(0, &first);
        EXPECT_STREQ(first.name.data(), kSoftwareRendererName);
        EXPECT_EQ(first.emulated3D, 0);
    }
}

TEST_F(PrefsTest, PerformanceOpeningJudgesTheCardByItsBlitsOnly) {
    // The card lacks fog alone, so what the page says about it depends on whether fog is looked
    // at.
    WriteCard(0, "Rage", "ATI Rage Pro", [](CUser::DriverRecord& r) { r.vertexFog = 0; });
    g_User.SetCurrentRenderer("Rage");
    RunSheet(kPrefPerformance, [&](CPropertySheet& s) {
        auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
        EXPECT_EQ(CComboBox(&p, kRenderer).GetCurSel(), 1);
        EXPECT_TRUE(DlgItemVisible(p, kStatusDx5));
        // Going to the software renderer and back makes the page judge the card again, this time
        // with fog included. The status drops to limited and the warning appears, though the card
        // itself has not changed.
        ui.Select(p, kRenderer, 0);
        ui.Select(p, kRenderer, 1);
        EXPECT_TRUE(DlgItemVisible(p, kStatusLimited));
        EXPECT_FALSE(DlgItemVisible(p, kStatusDx5));
        ui.PressButton(s, PSBTN_CANCEL);
    });
    ASSERT_FALSE(Boxes().empty());
    EXPECT_NE(Boxes().back().find("Vertex Fog"), std::string::npos);
}

// ---- Cockpit Display and Realism ----

TEST_F(PrefsTest, CockpitGunsightBits) {
    // The boxes to click, in order, and the type they must leave behind.
    struct Case {
        std::vector<int> clicks;
        int16_t stored;
    };
    // From lead computing only (type 1). No sight at all is not stored: the user settings
    // turn a type without any of the three bits into lead computing.
    const Case cases[] = {{{kLead, kBoresight}, 2}, {{kFixed}, 5}, {{kBoresight, kFixed}, 7}, {{kFixed, kLead}, 1}};
    for (const Case& c : cases) {
        g_User.SetGunsightType(1);
        RunSheet(kPrefCockpitDisplay, [&](CPropertySheet& s) {
            auto& p = PageOf<CCockpitPrefs>(s, kPrefCockpitDisplay);
            // The type is a sum of bits: lead 1, boresight 2, fixed 4. Fixed alone added to the
            // starting 1 gives 5, and boresight with it 7. In the last case fixed makes 5, then
            // clearing lead takes fixed away too, leaving 0, which is stored as 1.
            for (int id : c.clicks) ui.Click(p, id);
            ui.PressButton(s, PSBTN_OK);
        });
        EXPECT_EQ(g_User.GetGunsightType(), c.stored);
    }
}

TEST_F(PrefsTest, CockpitUncheckingLeadClearsAndGreysFixed) {
    // 5 is lead (1) plus fixed (4). Fixed depends on lead, so clearing lead must drop both bits
    // and grey the fixed box.
    g_User.SetGunsightType(5);
    RunSheet(kPrefCockpitDisplay, [&](CPropertySheet& s) {
        auto& p = PageOf<CCockpitPrefs>(s, kPrefCockpitDisplay);
        EXPECT_EQ(p.IsDlgButtonChecked(kFixed), BST_CHECKED);
        ui.Click(p, kLead);
        EXPECT_EQ(p.IsDlgButtonChecked(kFixed), BST_UNCHECKED);
        EXPECT_FALSE(DlgItemEnabled(p, kFixed));
        EXPECT_FALSE(DlgItemEnabled(p, kLeadColor));
        ui.Click(p, kBoresight);
        EXPECT_EQ(g_User.GetGunsightType(), 2);  // written at once, without bits 1 and 4
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetGunsightType(), 2);
}

TEST_F(PrefsTest, CockpitCancelPutsBackWhatThePageFound) {
    // This page writes each click into g_User at once, so Cancel has to put the old values back.
    // The checks inside the script see the changed values, those after it the restored ones.
    g_User.SetTracers(1);
    g_User.SetSightColor(0, 9);
    g_User.SetCountryColor(2, 9);
    g_User.SetViewsLevel(2);
    g_User.SetPingFlash(1);
    g_User.SetArtHorz(0);
    RunSheet(kPrefCockpitDisplay, [&](CPropertySheet& s) {
        auto& p = PageOf<CCockpitPrefs>(s, kPrefCockpitDisplay);
        EXPECT_EQ(CComboBox(&p, kLeadColor).GetLBText(CComboBox(&p, kLeadColor).GetCurSel()), "Red");
        ui.Click(p, kTracers);
        ui.Select(p, kLeadColor, 0);
        ui.Select(p, kLandB, 0);
        ui.Click(p, kArtForward);
        ui.Click(p, kRedFlash);
        ui.Click(p, kArtHorizon);
        EXPECT_EQ(g_User.GetTracers(), 0);
        // The two kinds of colour list number their items differently: item 0 is colour 1 for the
        // sight and colour 8 for a country.
        EXPECT_EQ(g_User.GetSightColor(0), 1);
        EXPECT_EQ(g_User.GetCountryColor(2), 8);
        EXPECT_EQ(g_User.GetViewsLevel(), 0);
        ui.PressButton(s, PSBTN_CANCEL);
    });
    EXPECT_EQ(g_User.GetTracers(), 1);
    EXPECT_EQ(g_User.GetSightColor(0), 9);
    EXPECT_EQ(g_User.GetCountryColor(2), 9);
    EXPECT_EQ(g_User.GetViewsLevel(), 2);
    EXPECT_EQ(g_User.GetPingFlash(), 1);
    EXPECT_EQ(g_User.GetArtHorz(), 0);
}

TEST_F(PrefsTest, CockpitCustomViewsCancelledLeavesOnlyCustomChecked) {
    g_User.SetViewsLevel(1);
    RunSheet(kPrefCockpitDisplay, [&](CPropertySheet& s) {
        auto& p = PageOf<CCockpitPrefs>(s, kPrefCockpitDisplay);
        EXPECT_EQ(p.IsDlgButtonChecked(kArtPartial), BST_CHECKED);
        // Custom opens its dialog from inside the click, so the answer must be waiting before the
        // click is made.
        ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDCANCEL); });
        ui.Click(p, kArtCustom);
        for (int r : {kArtFull, kArtPartial, kArtForward}) EXPECT_EQ(p.IsDlgButtonChecked(r), BST_UNCHECKED);
        EXPECT_EQ(p.IsDlgButtonChecked(kArtCustom), BST_CHECKED);
        ui.PressButton(s, PSBTN_OK);
    });
    // With Custom checked but its dialog cancelled, OK has no new views to store and the old level
    // stays.
    EXPECT_EQ(g_User.GetViewsLevel(), 1);
}

TEST_F(PrefsTest, RealismIsShownAndStoredOnlyWithOk) {
    // The level counts from 0, so 1 is Veteran and 2 is Ace. Unlike the Cockpit Display page, this
    // one holds the choice back until OK, and Cancel has nothing to undo.
    g_User.SetReality(1);
    RunSheet(kPrefRealism, [&](CPropertySheet& s) {
        auto& p = PageOf<CRealism>(s, kPrefRealism);
        EXPECT_EQ(CheckedRadioButton(p, kNovice, kAce), kVeteran);
        ui.Click(p, kAce);
        ui.PressButton(s, PSBTN_CANCEL);
    });
    EXPECT_EQ(g_User.GetReality(), 1);
    RunSheet(kPrefRealism, [&](CPropertySheet& s) {
        ui.Click(PageOf<CRealism>(s, kPrefRealism), kAce);
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetReality(), 2);
}

// ---- Game Feedback ----

TEST_F(PrefsTest, FeedbackKeysAndHighScoreRadios) {
    struct Case {
        int notify, keep;
        int radio;
    };
    // Telling about a high score goes together with keeping it, so three pairs of flags match the
    // three radios.
    const Case cases[] = {{1, 1, kTellHighScore}, {0, 1, kSaveHighScore}, {0, 0, kNoHighScore}};
    for (const Case& c : cases) {
        WriteProfile("TopScore", "Notify", c.notify);
        WriteProfile("TopScore", "KeepScore", c.keep);
        WriteProfile("Skyrend", "AutoDeclineSquadrons", 1);
        RunSheet(kPrefGameFeedback, [&](CPropertySheet& s) {
            auto& p = PageOf<CFeedbackPrefs>(s, kPrefGameFeedback);
            EXPECT_EQ(p.IsDlgButtonChecked(c.radio), BST_CHECKED) << c.notify << c.keep;
            EXPECT_EQ(p.IsDlgButtonChecked(kInvitations), BST_UNCHECKED);
            // The box has the opposite sense to its key: AutoDeclineSquadrons 1 shows as
            // unchecked, and checking it stores 0.
            ui.Click(p, kInvitations);
            ui.PressButton(s, PSBTN_OK);
        });
        EXPECT_EQ(testsupport::Profile("Skyrend", "AutoDeclineSquadrons"), "0");
        EXPECT_EQ(testsupport::Profile("TopScore", "Notify"), std::to_string(c.notify));
        EXPECT_EQ(testsupport::Profile("TopScore", "KeepScore"), std::to_string(c.keep));
    }
}

// ---- Advanced and the detail dialogs ----

TEST_F(PrefsTest, AdvancedDistancesCacheAndShapes) {
    // The table counts from 0 but the profile keys count from 1, so index 1 is the second distance
    // and index 2 is stored as MaxDistance3.
    g_ViewLevelTables.maxDistance[1] = 3;
    g_User.SetViewCache(5);
    g_User.SetArtCacheMode(0x21);
    RunSheet(kPrefAdvanced, [&](CPropertySheet& s) {
        auto& p = PageOf<CAdvancedPrefs>(s, kPrefAdvanced);
        CComboBox second(&p, kMaxDistance[1]);
        EXPECT_EQ(second.GetCount(), 5);
        EXPECT_EQ(second.GetLBText(second.GetCurSel()), "3");
        EXPECT_EQ(CComboBox(&p, kViewCacheSize).GetLBText(CComboBox(&p, kViewCacheSize).GetCurSel()), "5");
        // The sign is dropped on storing: -7 becomes a distance of 7.
        ui.Type(p, kMaxDistance[2], "-7");
        // Loading everything changes the mode from 0x21 to 0x11. The upper digit is replaced,
        // while the low bit stays although the visibility boxes are now grey.
        ui.Click(p, kLoadAll);
        EXPECT_FALSE(DlgItemEnabled(p, kMaxVisibility));
        EXPECT_FALSE(DlgItemEnabled(p, kCloseVisibility));
        // The cache was on with size 5, so this click switches it off, which is stored as size 1.
        ui.Click(p, kAllowViewCache);
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_ViewLevelTables.maxDistance[1], 3);
    EXPECT_EQ(g_ViewLevelTables.maxDistance[2], 7);
    EXPECT_EQ(testsupport::Profile("View Settings", "MaxDistance3"), "7");
    EXPECT_EQ(g_User.GetViewCache(), 1);
    EXPECT_EQ(g_User.GetArtCacheMode(), 0x11);  // the visibility bit kept
}

TEST_F(PrefsTest, AdvancedCacheSizeAboveTwelveIsNotStored) {
    g_User.SetViewCache(4);
    RunSheet(kPrefAdvanced, [&](CPropertySheet& s) {
        auto& p = PageOf<CAdvancedPrefs>(s, kPrefAdvanced);
        // The list starts at size 2, so item 11 stands for 13. That is above the limit of 12, and
        // the old size 4 stays.
        ui.Select(p, kViewCacheSize, 11);  // "13"
        ui.PressButton(s, PSBTN_OK);
    });
    EXPECT_EQ(g_User.GetViewCache(), 4);
}

TEST_F(PrefsTest, AdvancedPresetsAndACancelledCustomDialog) {
    g_User.SetDetailLevel(2, 0);
    RunSheet(kPrefAdvanced, [&](CPropertySheet& s) {
        auto& p = PageOf<CAdvancedPrefs>(s, kPrefAdvanced);
        EXPECT_EQ(CComboBox(&p, kDetailSetting[0]).GetCurSel(), 2);
        ui.Select(p, kDetailSetting[0], 0);
        EXPECT_EQ(g_User.GetDetailLevel(0), 0);  // written at once
        // Item 3 is the custom entry; choosing it opens the detail dialog within the selection
        // itself, so the handler is queued first.
        ui.OnNextModal([&](CWnd& w) {
            auto& d = static_cast<CDialog&>(w);
            EXPECT_EQ(d.GetDialogId(), 218);
            ui.Click(d, IDCANCEL);
        });
        ui.Select(p, kDetailSetting[0], 3);
        EXPECT_EQ(CComboBox(&p, kDetailSetting[0]).GetCurSel(), 0);  // back to the preset it still matches
        ui.PressButton(s, PSBTN_CANCEL);
    });
    // Cancelling the sheet does not bring back the level 2 it started with: the preset chosen on
    // this page was written at once and stays.
    EXPECT_EQ(g_User.GetDetailLevel(0), 0);
}

TEST_F(PrefsTest, DetailBitsPropagateAndCancelRestoresOnlyTheOpenSet) {
    for (int set = 0; set < 5; ++set) g_User.SetDetailMask(0, set);
    // 0xFF holds bit 7, the plane shadows, but not bit 13, the hi-res shapes. The first click in
    // the dialog therefore turns a detail off and the second turns one on.
    g_User.SetDetailMask(0xFF, 2);
    const int32_t before = g_User.GetDetailMask(2);
    CSoftwareDetailDlg dlg;
    dlg.m_nSet = 2;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CSoftwareDetailDlg&>(w);
        EXPECT_FALSE(DlgItemEnabled(d, 1220));
        ui.Click(d, 1216);  // plane shadows off: sets 2, 3, 4
        ui.Click(d, 1219);  // hi-res shapes on: sets 2, 1, 0
        EXPECT_TRUE(DlgItemEnabled(d, 1220));
        ui.Click(d, IDCANCEL);
    });
    dlg.DoModal();
    EXPECT_EQ(g_User.GetDetailMask(2), before);
    // Cancel restores set 2 alone. The shapes bit that spread to sets 0 and 1 during the dialog
    // stays there.
    EXPECT_TRUE(g_User.TestDetailBits(1 << 13, 0));
    EXPECT_TRUE(g_User.TestDetailBits(1 << 13, 1));
    EXPECT_FALSE(g_User.TestDetailBits(1 << 7, 3));
    // Plane shadows on in set 2: sets 2, 1 and 0 get the bit.
    CSoftwareDetailDlg again;
    again.m_nSet = 2;
    g_User.SetDetailMask(0, 2);
    ui.OnNextModal([&](CWnd& w) {
        ui.Click(static_cast<CDialog&>(w), 1216);
        ui.Click(static_cast<CDialog&>(w), IDOK);
    });
    again.DoModal();
    for (int set = 0; set <= 2; ++set) EXPECT_TRUE(g_User.TestDetailBits(1 << 7, set)) << set;
    // Switching a detail on spreads to the lower numbered sets only, so set 3 must not gain it.
    EXPECT_FALSE(g_User.TestDetailBits(1 << 7, 3));
}

TEST_F(PrefsTest, HardwareDetailBoxesFollowTheCard) {
    // With all bits stored, each box should be checked. Box 1224 is then both checked and grey,
    // which shows that the card's abilities govern only whether a box can be changed.
    g_User.SetDetailMask(-1, 1);
    CHardwareDetailDlg dlg;
    dlg.m_nSet = 1;
    dlg.m_bHaveDevice = true;
    // Only filtering and one value of alphaModes are filled in. That is enough for box 1226 to
    // stay enabled but not for 1224, 1227 or 1228.
    dlg.m_device.filtering = 1;
    dlg.m_device.alphaModes = 2;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_EQ(d.IsDlgButtonChecked(1224), BST_CHECKED);
        EXPECT_FALSE(DlgItemEnabled(d, 1224));  // no fog on this card
        EXPECT_FALSE(DlgItemEnabled(d, 1227));
        EXPECT_FALSE(DlgItemEnabled(d, 1228));
        EXPECT_TRUE(DlgItemEnabled(d, 1226));
        ui.Click(d, IDOK);
    });
    dlg.DoModal();
}

TEST_F(PrefsTest, CustomViewsClearAllKeepsForwardAndClearsTheGunners) {
    g_User.SetViewsLevel(2);
    CCustomViewsDlg dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_FALSE(DlgItemEnabled(d, 1324));
        ui.Click(d, kViewsClearAll);
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(g_User.TestViews(1));
    // The three checks cover all 32 bits between them: bit 0 is the forward view and must stay,
    // bits 27 to 31 are the gunners', and the mask below covers bits 1 to 26. What is left counts
    // as views level 0.
    EXPECT_FALSE(g_User.TestViews(static_cast<int32_t>(0xF8000000u)));
    EXPECT_FALSE(g_User.TestViews(0x7FFFFFE));
    EXPECT_EQ(g_User.GetViewsLevel(), 0);
    CCustomViewsDlg all;
    ui.OnNextModal([&](CWnd& w) {
        ui.Click(static_cast<CDialog&>(w), kViewsSetAll);
        ui.Click(static_cast<CDialog&>(w), IDOK);
    });
    all.DoModal();
    EXPECT_EQ(g_User.GetViewsLevel(), 2);
}

// ---- the directory browser ----

TEST_F(PrefsTest, BrowserListsRealFoldersAndWalksThem) {
    box.Write("tree/Mission Maps/.keep", "");
    // The name begins with an accented capital E written as UTF-8 bytes. It must reach the list
    // unharmed and sort after the plain letters.
    box.Write("tree/\xC3\x89scadrille/.keep", "");
    box.Write("tree/alpha/inner/.keep", "");
    box.Write("tree/file.txt", "not a folder");
    box.Write("tree/locked/.keep", "");
    const std::string locked = (box.dir().path() / "tree" / "locked").string();
    chmod(locked.c_str(), 0);
    const bool canReadLocked = std::filesystem::exists(std::filesystem::path(locked) / ".keep");  // root reads anything
    std::vector<std::string> rows;
    ASSERT_TRUE(CBrowseDirDlg::ListFolders(box.Doc("tree"), &rows));
    // Case does not count in the order, so Mission Maps comes after locked. The plain file does
    // not appear, and the way up is the first row.
    std::vector<std::string> want = {"[..]", "[alpha]", "[locked]", "[Mission Maps]", "[\xC3\x89scadrille]"};
    if (!canReadLocked) want[2] = "[locked] (no access)";
    EXPECT_EQ(rows, want);

    CBrowseDirDlg dlg;
    dlg.m_strPath = box.Doc("tree");
    ui.OnNextModal([&](CWnd& w) {
        auto& b = static_cast<CBrowseDirDlg&>(w);
        CListBox list(&b, kBrowseFolders);
        ui.DoubleClick(b, kBrowseFolders, ListRowOf(list, "[alpha]"));
        EXPECT_EQ(b.GetDlgItemText(kBrowsePath), box.Doc("tree\\alpha"));
        // Row 0 is the way up, so the first real folder is row 1.
        EXPECT_EQ(list.GetText(1), "[inner]");
        // The folder vanishes while it is listed: entering it stays where we are.
        std::filesystem::remove_all(box.dir().path() / "tree" / "alpha" / "inner");
        ui.DoubleClick(b, kBrowseFolders, 1);
        EXPECT_EQ(b.GetDlgItemText(kBrowsePath), box.Doc("tree\\alpha"));
        // The failed entry also refreshed the list: inner is gone and only the way up is left.
        EXPECT_EQ(list.GetCount(), 1);
        ui.DoubleClick(b, kBrowseFolders, 0);  // [..]
        EXPECT_EQ(b.GetDlgItemText(kBrowsePath), box.Doc("tree"));
        // The drive list: C: is the file system's root.
        CComboBox drives(&b, kBrowseDrives);
        EXPECT_EQ(drives.GetLBText(drives.GetCurSel()), "[-c-]");
        // Choosing the drive that is already selected still goes to its root, so the path leaves
        // the tree folder.
        ui.Select(b, kBrowseDrives, drives.GetCurSel());
        EXPECT_EQ(b.GetDlgItemText(kBrowsePath), "C:\\");
        EXPECT_EQ(b.GetDlgItemText(kBrowseDirText), "C:\\");
        ui.Click(b, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strPath, "C:\\");
    // Access is given back so that the folder's contents can be removed when the sandbox is
    // cleared away.
    chmod(locked.c_str(), 0755);
}

// ---- the waypoint dialog ----

class WaypointDlgTest : public PrefsTest {
protected:
    // Gives group 0 a plan of four waypoints with known values. Waypoint i lies at (1000 i, 500
    // i), so waypoint 2 is at (2000, 1000). The altitude is stored halved: 2500 here is shown as
    // 5000.
    void SetUp() override {
        PrefsTest::SetUp();
        mission.Reset();
        ASSERT_EQ(mission.AddGroup(0), 0);
        // A new group's plan starts with waypoints of its own; make it four.
        while (Plan().waypointCount < count) ASSERT_EQ(mission.InsertWaypoint(0, 0, 0), 0);
        ASSERT_EQ(Plan().waypointCount, count);
        for (int i = 0; i < count; ++i) {
            Plan().waypoints[static_cast<size_t>(i)].action = 0;
            Plan().waypoints[static_cast<size_t>(i)].x = 1000 * i;
            Plan().waypoints[static_cast<size_t>(i)].y = 500 * i;
            Plan().waypoints[static_cast<size_t>(i)].altitude = 2500;
        }
        mission.SetGroupName(0, "Red Section");
        // Run hands the dialog only a group number, so the dialog reaches the mission through
        // these globals. Both must belong to the same mission.
        g_pMission = &mission;
        g_pMissionCore = mission.GetCore();
        // The dialog opens on this waypoint. 1 is a middle one, which matters because the first
        // and the last have actions of their own.
        g_pMissionCore->shownWaypoint = 1;
        g_scenarioState = 0;
    }
    // The mission is a member and goes with the fixture, so the globals must not keep pointing at
    // it.
    void TearDown() override {
        g_pMission = nullptr;
        g_pMissionCore = nullptr;
    }
    // This is a reference into the mission itself, so the tests use it both to prepare values and
    // to read what the dialog stored.
    GroupPlan& Plan() { return mission.GetCore()->groups[0].plans[0]; }
    // As with RunSheet, the script is queued before the modal call and must close the dialog
    // itself.
    int Run(bool editable, const std::function<void(CWaypointDlg&)>& script) {
        CWaypointDlg dlg;
        dlg.m_bEditable = editable;
        dlg.m_nGroup = 0;
        ui.OnNextModal([&](CWnd& w) { script(static_cast<CWaypointDlg&>(w)); });
        return dlg.DoModal();
    }

    CMission mission;
    int count = 4;
};

TEST_F(WaypointDlgTest, AltitudeIsClampedAndRounded) {
    struct Case {
        const char* typed;
        const char* shown;
        int stored;
    };
    // The typed value is held to 40000, cut down to a multiple of ten and stored halved: 1234
    // becomes 1230 and is stored as 615. 39999 becomes 39990, not 40000, so the rounding goes
    // down.
    const Case cases[] = {{"45000", "40000", 20000}, {"1234", "1230", 615}, {"0", "0", 0}, {"39999", "39990", 19995}};
    for (const Case& c : cases) {
        Run(true, [&](CWaypointDlg& d) {
            EXPECT_EQ(d.GetDlgItemText(kWaypointGroup), "Red Section");
            EXPECT_EQ(d.GetDlgItemText(kWaypointAltitude), "5000");
            ui.Type(d, kWaypointAltitude, c.typed);
            // Stores into the plan straight away, so the value is there afterwards although the
            // dialog is then cancelled.
            d.StoreWaypoint();
            EXPECT_EQ(d.GetDlgItemText(kWaypointAltitude), c.shown);
            ui.Click(d, IDCANCEL);
        });
        EXPECT_EQ(Plan().waypoints[1].altitude, c.stored) << c.typed;
        // Each pass expects to open at 5000, so the stored half is put back.
        Plan().waypoints[1].altitude = 2500;
    }
}

TEST_F(WaypointDlgTest, EachActionTypeShowsItsItemAndEachItemStoresItsType) {
    // A middle waypoint's type and the item it shows; then each item and the type it stores.
    const int shown[][2] = {{0, 0}, {1, 6}, {2, 6}, {3, 2}, {4, 1}, {5, 3}, {6, 4}, {7, 5}, {8, 5}, {9, 5}, {12, 0}};
    // Several types can share an item: 1 and 2 both show item 6, and 7, 8 and 9 show item 5 on a
    // middle waypoint. Type 12 has no item of its own and falls back to item 0.
    for (const auto& [type, item] : shown) {
        Plan().waypoints[1].action = type;
        Run(true, [&](CWaypointDlg& d) {
            EXPECT_EQ(CComboBox(&d, kWaypointAction).GetCurSel(), item) << "type " << type;
            ui.Click(d, IDCANCEL);
        });
    }
    // This is not the exact reverse of the table above. Item 6 stores 2, so a waypoint of type 1
    // would come back as 2. Items 7 and 8, the starting and ending points, store 0 on a middle
    // waypoint.
    const int stored[][2] = {{0, 0}, {1, 4}, {2, 3}, {3, 5}, {4, 6}, {5, 7}, {6, 2}, {7, 0}, {8, 0}};
    for (const auto& [item, type] : stored) {
        // No row expects a 9, so an item that stored nothing would be noticed.
        Plan().waypoints[1].action = 9;
        // Item 6 fills in a missing target, so the target is cleared to give each pass the same
        // start.
        Plan().primary = GroupTarget{};
        Run(true, [&](CWaypointDlg& d) {
            CComboBox(&d, kWaypointAction).SetCurSel(item);
            d.StoreWaypoint();
            ui.Click(d, IDCANCEL);
        });
        EXPECT_EQ(Plan().waypoints[1].action, type) << "item " << item;
    }
}

TEST_F(WaypointDlgTest, InitialPointSetsAMissingTargetHalfwayToTheNextWaypoint) {
    Run(true, [&](CWaypointDlg& d) {
        ui.Select(d, kWaypointAction, 6);
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(Plan().waypoints[1].action, 2);
    // Waypoint 1 is at (1000, 500) and waypoint 2 at (2000, 1000), so halfway is (1500, 750).
    EXPECT_EQ(Plan().primary.x, 1500);
    EXPECT_EQ(Plan().primary.y, 750);
    EXPECT_EQ(Plan().primary.regionRadius, 5000);
    // A plan with a target keeps it.
    Plan().waypoints[2].action = 0;
    g_pMissionCore->shownWaypoint = 2;
    Run(true, [&](CWaypointDlg& d) {
        ui.Select(d, kWaypointAction, 6);
        ui.Click(d, IDOK);
    });
    // From waypoint 2 the halfway point would be x 2500; the old 1500 shows that the existing
    // target was kept.
    EXPECT_EQ(Plan().primary.x, 1500);
}

TEST_F(WaypointDlgTest, SpinningWrapsAndTheEndsShowTheirItems) {
    g_pMissionCore->shownWaypoint = 0;
    Run(true, [&](CWaypointDlg& d) {
        CComboBox actions(&d, kWaypointAction);
        EXPECT_EQ(actions.GetCurSel(), 7);  // Starting point
        // One step back from waypoint 0 wraps to 3, the last of four, and the next step forward
        // wraps to 0 again.
        ui.Spin(d, kWaypointSpin, -1);
        EXPECT_EQ(d.GetDlgItemText(kWaypointNumber), "3");
        EXPECT_EQ(actions.GetCurSel(), 8);  // Ending point
        ui.Spin(d, kWaypointSpin, 1);
        EXPECT_EQ(d.GetDlgItemText(kWaypointNumber), "0");
        ui.Click(d, IDOK);
    });
    // SetUp gave these waypoints action 0. Moving off the end and pressing OK on the start stored
    // the types that belong to those places, 9 and 8.
    EXPECT_EQ(Plan().waypoints[3].action, 9);
    EXPECT_EQ(Plan().waypoints[0].action, 8);
}

TEST_F(WaypointDlgTest, DeletingMovesToTheWaypointBeforeAndNeverDeletesTheEnd) {
    g_pMissionCore->shownWaypoint = 3;
    Run(true, [&](CWaypointDlg& d) {
        // The ending point stays: the mission refuses to delete it.
        ui.Click(d, kWaypointDelete);
        EXPECT_EQ(d.GetDlgItemText(kWaypointNumber), "3");
        // Steps back to waypoint 2, a middle one that may be deleted. The dialog then shows
        // waypoint 1, and the old waypoint 3 moves down to index 2.
        ui.Spin(d, kWaypointSpin, -1);
        ui.Click(d, kWaypointDelete);
        EXPECT_EQ(d.GetDlgItemText(kWaypointNumber), "1");
        ui.Spin(d, kWaypointSpin, 1);
        EXPECT_EQ(CComboBox(&d, kWaypointAction).GetCurSel(), 8);  // now the last: Ending point
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(Plan().waypointCount, 3);
    EXPECT_EQ(Plan().waypoints[2].action, 9);
    // x 3000 is the old waypoint 3, so the middle one was removed and the end kept its place in
    // the route.
    EXPECT_EQ(Plan().waypoints[2].x, 3000);
}

TEST_F(WaypointDlgTest, SixteenWaypointsDisableNewUntilOneIsDeleted) {
    // Sixteen is the limit at which New goes grey. Deleting one below leaves 15 and enables it,
    // and adding one greys it again.
    for (int i = count; i < 16; ++i) ASSERT_EQ(mission.InsertWaypoint(0, 0, i), 0);
    Run(true, [&](CWaypointDlg& d) {
        EXPECT_FALSE(DlgItemEnabled(d, kWaypointNew));
        ui.Click(d, kWaypointDelete);
        EXPECT_TRUE(DlgItemEnabled(d, kWaypointNew));
        ui.Click(d, kWaypointNew);
        EXPECT_FALSE(DlgItemEnabled(d, kWaypointNew));
        ui.Click(d, IDCANCEL);
    });
    EXPECT_EQ(Plan().waypointCount, 16);
}

TEST_F(WaypointDlgTest, AGroupThePlayerDoesNotOwnOnlyShowsItsWaypoints) {
    Run(false, [&](CWaypointDlg& d) {
        for (int id : {kWaypointNew, kWaypointDelete, kWaypointAction, kWaypointAltitude})
            EXPECT_FALSE(DlgItemEnabled(d, id)) << id;
        ui.Spin(d, kWaypointSpin, 1);
        EXPECT_EQ(d.GetDlgItemText(kWaypointNumber), "2");
        ui.Click(d, IDOK);
    });
    // Browsing works without the right to edit: the waypoint last looked at is still passed on to
    // the mission.
    EXPECT_EQ(g_pMissionCore->shownWaypoint, 2);
}

// ---- what the sheet saves, the program reads back ----

TEST_F(PrefsTest, RandomChoicesSurviveASaveAndAFreshStart) {
    // The seed is fixed, and the numbers are cut down with % instead of a library distribution, so
    // each run makes the same choices and a failing round can be repeated.
    std::mt19937 rng(4711);
    for (int round = 0; round < 12; ++round) {
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
        // pick(n) gives 0 to n - 1, so the rate lies between 10 and 40, within what the
        // Performance page accepts.
        const int resolution = pick(3), modes = pick(3), colour = pick(7), reality = pick(3), rate = 10 + pick(31);
        const bool maintain = pick(2), reverse = pick(2), enemies = pick(2), longNames = pick(2);
        // The spin goes from -2 to 2. The cache item goes from 0 to 10, which means sizes 2 to 12
        // and stays within what the Advanced page stores.
        const int tips = pick(3), delay = pick(6), spin = pick(5) - 2, cache = pick(11);
        RunSheet(kPrefFlightWindow, [&](CPropertySheet& s) {
            auto& w = PageOf<CScreenRes>(s, kPrefFlightWindow);
            ui.Click(w, kRes640 + resolution);
            ui.Click(w, kModesNormal + modes);
            ui.Select(w, kFullTextColor, colour);
            ui.Spin(w, kTagSpin, spin);
            // A click toggles, and the box still holds the last round's value, so it is clicked
            // only where the wanted state differs.
            if (reverse != (w.IsDlgButtonChecked(kReverse) == BST_CHECKED)) ui.Click(w, kReverse);
            if (enemies != (w.IsDlgButtonChecked(kTagEnemies) == BST_CHECKED)) ui.Click(w, kTagEnemies);
            ui.SelectPage(s, kPrefPerformance);
            auto& p = PageOf<CPerformancePage>(s, kPrefPerformance);
            // The rate edit takes typing only while maintaining is on.
            if (p.IsDlgButtonChecked(kMaintain) != BST_CHECKED) ui.Click(p, kMaintain);
            ui.Type(p, kRate, std::to_string(rate));
            // Unchecked only after typing, because the edit would be grey before; the typed number
            // is still stored.
            if (!maintain) ui.Click(p, kMaintain);
            ui.SelectPage(s, kPrefInterface);
            auto& t = PageOf<CTooltipPreferences>(s, kPrefInterface);
            ui.Click(t, tips == 0 ? kTipsAlways : (tips == 1 ? kTipsFlyBy : kTipsOff));
            // The delay list is enabled for the fly-by radio only, so the delay is chosen, and
            // checked below, just in that case.
            if (tips == 1) ui.Select(t, kDelay, delay);
            ui.SelectPage(s, kPrefGameFeedback);
            auto& f = PageOf<CFeedbackPrefs>(s, kPrefGameFeedback);
            if (longNames != (f.IsDlgButtonChecked(kLongNames) == BST_CHECKED)) ui.Click(f, kLongNames);
            ui.SelectPage(s, kPrefRealism);
            ui.Click(PageOf<CRealism>(s, kPrefRealism), kNovice + reality);
            ui.SelectPage(s, kPrefAdvanced);
            auto& a = PageOf<CAdvancedPrefs>(s, kPrefAdvanced);
            if (a.IsDlgButtonChecked(kAllowViewCache) != BST_CHECKED) ui.Click(a, kAllowViewCache);
            ui.Select(a, kViewCacheSize, cache);
            ui.PressButton(s, PSBTN_OK);
        });
        // What the pages hold now is what a fresh start reads.
        const int tags = g_User.GetMaxTagged();
        // Replacing the object throws away what was held only in memory, so the checks below see
        // what reached the profile. The tag count is read beforehand because spinning may stop at
        // a limit and the result is not worked out here.
        g_User = CUser();
        g_User.LoadSettings();
        EXPECT_EQ(g_User.GetFlightWindowType(), resolution + 1) << round;
        EXPECT_EQ(g_User.GetLevelSettings(), modes + 1) << round;
        // The list's items are not in the order of the colour numbers; item 4, for example, is
        // colour 12.
        EXPECT_EQ(g_User.GetFullTextColor(), (std::vector<int>{5, 9, 0, 1, 12, 2, 10}[static_cast<size_t>(colour)]));
        EXPECT_EQ(g_User.GetMaxTagged(), tags);
        EXPECT_EQ(g_User.GetTrackingType(), reverse ? 3 : 1);
        EXPECT_EQ(g_User.GetTagEnemiesOnly(), enemies ? 1 : 0);
        // Maintaining adds 100 to the stored rate: 30 with the box checked reads back as 130.
        EXPECT_EQ(g_User.GetMinFPS(), maintain ? rate + 100 : rate);
        EXPECT_EQ(g_User.GetTooltipsAlways(), tips == 0 ? 1 : 0);
        EXPECT_EQ(g_User.GetTooltipsEnabled(), tips == 2 ? 0 : 1);
        if (tips == 1) { EXPECT_EQ(g_User.GetTooltipDelay(), delay); }
        EXPECT_EQ(g_User.GetShowLongNames(), longNames ? 1 : 0);
        EXPECT_EQ(g_User.GetReality(), reality);
        EXPECT_EQ(g_User.GetViewCache(), cache + 2);
    }
}

}  // namespace prefs_test
