/*
 * Runs the global error reporter, the directory setup and the start-up status words inside a
 * CoreSandbox, and checks the dialogs collected in box.reports and the text of skyren.log. The log
 * needs InitDirectories to have run, and OpenLog writes a header from the machine facts and driver
 * texts set by then; later reports add lines below it. OpenLog(1) turns on the log alone,
 * OpenLog(3) the log and the non-fatal dialogs. A fatal report ends the program, which the sandbox
 * turns into a ProgramEnded exception, so that a test can go on and look at the results. Message
 * formatting is tested separately at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/error_reporter.h"
#include "core/error_state.h"
#include "core/message_format.h"
#include "core/system.h"
#include "platform/base/string_table.h"
#include "platform/base/sysinfo.h"
#include "testsupport/core_sandbox.h"

namespace {

using testsupport::CoreSandbox;
using testsupport::ProgramEnded;

// The header takes 6.1 and build 0 from the release, dropping the part after the dash, and Intel
// Pentium from cpu family 6.
const platform::SystemFacts kMachine{"6.1.0-13-amd64", "x86_64", "processor\t: 0\ncpu family\t: 6\n", "en_US.UTF-8"};

// A sandbox with the directories set up, fixed machine facts and the log open.
struct LogFixture : ::testing::Test {
    CoreSandbox box;
    void SetUp() override {
        platform::SetSystemFacts(kMachine);
        ASSERT_EQ(g_System.InitDirectories(), 1);
    }
    std::string Log() const { return box.Read("game/skyren.log"); }
    // Matches only a log opened by OpenWithFacts, which supplies the sound, card and display
    // driver lines; MIDI is Unknown because kMachine lists no clients.
    std::string Header() const {
        return "Skyrend III Error Log\r\n"
               "Skyrend III Version 3.10\r\n"
               "Linux Version 6.1 Build 0\r\n"
               "\r\n"
               "Processor : Intel Pentium\r\n"
               "Sound Driver : ALSA\r\n"
               "Display Driver : x11\r\n"
               "Display Card Type: Mesa Intel(R) UHD Graphics\r\n"
               "Midi Driver : Unknown\r\n"
               "\r\n";
    }
    void OpenWithFacts() {
        g_ErrorReporter.SetSoundDriverText("ALSA");
        g_ErrorReporter.SetDisplayCardText("Mesa Intel(R) UHD Graphics");
        setenv("XDG_SESSION_TYPE", "x11", 1);
        g_ErrorReporter.OpenLog(3);
    }
};

TEST_F(LogFixture, HeaderDescribesTheMachine) {
    // An old log is in place so that the exact comparison below shows that opening replaces its
    // text and does not append to it.
    box.Write("game/skyren.log", "the previous run's log, longer than the new header ......................................................................................................");
    OpenWithFacts();
    EXPECT_TRUE(g_ErrorReporter.IsLogging());
    EXPECT_EQ(Log(), Header());
    EXPECT_EQ(g_ErrorLogName, box.ProgramDir() + "\\skyren.log");
}

// Without the layers that know better, the device lines come from the system's lists.
TEST_F(LogFixture, DeviceLinesFromTheSystemsLists) {
    platform::SystemFacts facts = kMachine;
    // Card 0 is the one reported, by the text after the dash: HDA Intel PCH.
    facts.soundCards =
        " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
        "                      HDA Intel PCH at 0xb4310000 irq 147\n"
        " 1 [NVidia         ]: HDA-Intel - HDA NVidia\n";
    // Clients 0 and 14 belong to the sequencer itself and 20 has only a port to read from; 128
    // takes input and is the one expected in the MIDI line.
    facts.midiClients =
        "Client info\n  cur  clients : 3\n\n"
        "Client   0 : \"System\" [Kernel]\n  Port   0 : \"Timer\" (Rwe-)\n"
        "Client  14 : \"Midi Through\" [Kernel]\n  Port   0 : \"Midi Through Port-0\" (RWe-)\n"
        "Client  20 : \"Keyboard\" [Kernel]\n  Port   0 : \"Keyboard out\" (R-e-)\n"
        "Client 128 : \"FLUID Synth (1234)\" [User]\n  Port   0 : \"Synth input port (1234:0)\" (-We-)\n";
    // The first entry has a driver and is taken. It has no PCI_ID, so its name stands alone,
    // whereas an entry with both reads like i915 (8086:9A49).
    facts.displayCards =
        "DRIVER=simple-framebuffer\n\n"
        "DRIVER=i915\nPCI_CLASS=30000\nPCI_ID=8086:9A49\nPCI_SUBSYS_ID=1028:0A20\n\n"
        "DRIVER=nouveau\nPCI_ID=10DE:1F99\n\n";
    platform::SetSystemFacts(facts);
    // With these two gone, DISPLAY is what is left to name the session, and it gives x11.
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("WAYLAND_DISPLAY");
    setenv("DISPLAY", ":0", 1);
    g_ErrorReporter = CErrorReporter();
    g_ErrorReporter.OpenLog(1);
    EXPECT_NE(Log().find("Sound Driver : ALSA: HDA Intel PCH\r\n"
                         "Display Driver : x11\r\n"
                         "Display Card Type: simple-framebuffer\r\n"
                         "Midi Driver : ALSA: FLUID Synth (1234)\r\n"),
              std::string::npos)
        << Log();

    // A machine with only the kernel's own sequencer clients has no MIDI line; a card
    // without a driver gives way to the next; what a layer sets wins.
    facts.midiClients = "Client   0 : \"System\" [Kernel]\n  Port   0 : \"Timer\" (Rwe-)\n";
    facts.displayCards = "PCI_ID=1234:5678\n\nDRIVER=i915\nPCI_ID=8086:9A49\n";
    platform::SetSystemFacts(facts);
    g_ErrorReporter = CErrorReporter();
    g_ErrorReporter.SetSoundDriverText("SDL pulseaudio");
    g_ErrorReporter.OpenLog(1);
    EXPECT_NE(Log().find("Sound Driver : SDL pulseaudio\r\nDisplay Driver : x11\r\n"
                         "Display Card Type: i915 (8086:9A49)\r\nMidi Driver : Unknown\r\n"),
              std::string::npos)
        << Log();
}

TEST_F(LogFixture, HeaderLinesForOtherMachines) {
    struct Case {
        platform::SystemFacts facts;
        std::string windowsLine;
        std::string processorLine;
    };
    // The build is kept in 16 bits: 70000 - 65536 = 4464. The eighth field names the system: left
    // out it reads Linux, empty it reads Unknown. Without a cpu family line the processor is
    // Unknown too.
    const std::vector<Case> cases = {
        {{"4.19.0", "i686", "cpu family\t: 4\n", ""}, "Linux Version 4.19 Build 0\r\n", "Processor : Intel 486\r\n"},
        {{"5.10.70000", "x86_64", "cpu family\t: 3\n", ""}, "Linux Version 5.10 Build 4464\r\n",
         "Processor : Intel 386\r\n"},
        {{"6.6.1", "aarch64", "", "", "", "", "", "FreeBSD"}, "FreeBSD Version 6.6 Build 1\r\n",
         "Processor : Unknown\r\n"},
        {{"6.18.0", "aarch64", "", "", "", "", "", ""}, "Unknown Version 6.18 Build 0\r\n", "Processor : Unknown\r\n"},
    };
    for (const Case& c : cases) {
        platform::SetSystemFacts(c.facts);
        g_ErrorReporter = CErrorReporter();
        g_ErrorReporter.OpenLog(1);
        const std::string log = Log();
        EXPECT_NE(log.find("\r\n" + c.windowsLine + "\r\n" + c.processorLine), std::string::npos) << log;
        // Nothing set and no session named: every driver line reads "Unknown".
        EXPECT_NE(log.find("Sound Driver : Unknown\r\nDisplay Driver : Unknown\r\nDisplay Card Type: Unknown\r\n"
                           "Midi Driver : Unknown\r\n\r\n"),
                  std::string::npos);
    }
}

TEST_F(LogFixture, ReportLines) {
    OpenWithFacts();
    // 31001 has a slot for a text or number. 31002 brings its own line end, and the log must not
    // gain a second one from it.
    platform::StringResource strings[] = {{31001, "Mission %1 could not be loaded"}, {31002, "Out of memory\n"}};
    platform::RegisterDefaultStrings(strings);

    g_ErrorReporter.ReportError(31002);
    g_ErrorReporter.ReportError(99999);  // no string: the numbered fallback
    g_ErrorReporter.ReportErrorText(31001, "Kent");
    g_ErrorReporter.ReportErrorText(99999, "Kent");  // no string: empty text
    g_ErrorReporter.ReportErrorMessage("first");     // no line end of its own
    g_ErrorReporter.ReportErrorNumber(31001, -12);
    EXPECT_TRUE(g_ErrorReporter.WriteLog("CBriefingRoom::OnInit failed\n"));

    EXPECT_EQ(Log(), Header() +
                         "Non-Fatal Error : Out of memory\r\n"
                         "Non-Fatal Error : Non-Fatal Error #99999\r\n"
                         "Non-Fatal Error : Mission Kent could not be loaded\r\n"
                         "Non-Fatal Error : \r\n"
                         "Non-Fatal Error : first\r\n"
                         "Non-Fatal Error : Mission -12 could not be loaded\r\n"
                         "CBriefingRoom::OnInit failed\r\n");
    // Seven log lines but six reports: WriteLog adds its text without prefix or dialog.
    ASSERT_EQ(box.reports.size(), 6u);
    // A dialog gets the bare message; the prefix and the CR LF ending are put in for the log
    // alone.
    EXPECT_EQ(box.reports[1].text, "Non-Fatal Error #99999\n");
    EXPECT_EQ(box.reports[1].dialog, ReportDialog::NonFatal);
    EXPECT_EQ(box.reports[2].text, "Mission Kent could not be loaded");
}

TEST_F(LogFixture, TimeoutGoesToTheNextDialogOnly) {
    OpenWithFacts();
    g_ErrorReporter.SetDialogTimeout(120);
    g_ErrorReporter.ReportErrorMessage("a");
    g_ErrorReporter.ReportErrorMessage("b");
    // Sets seconds, whatever the name says: the 300 arrives as the timeout of the fatal dialog.
    g_ErrorReporter.SetDialogStyle(300);
    EXPECT_THROW(g_ErrorReporter.FatalErrorMessage("c"), ProgramEnded);
    ASSERT_EQ(box.reports.size(), 3u);
    EXPECT_EQ(box.reports[0].timeoutSeconds, 120);
    // The first dialog used up the 120, so this one gets 0.
    EXPECT_EQ(box.reports[1].timeoutSeconds, 0);
    EXPECT_EQ(box.reports[2].timeoutSeconds, 300);
}

TEST_F(LogFixture, FatalReportShowsLogsAndEndsTheProgram) {
    OpenWithFacts();
    bool ranOn = false;
    // Caught by hand, since EXPECT_THROW could not check the exit code; ranOn would expose a
    // FatalError that returned.
    try {
        g_ErrorReporter.FatalError(77777);
        ranOn = true;
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_FALSE(ranOn);
    ASSERT_EQ(box.reports.size(), 1u);
    EXPECT_EQ(box.reports[0].dialog, ReportDialog::Fatal);
    EXPECT_EQ(box.reports[0].text, "Fatal Error #77777\n");
    EXPECT_EQ(Log(), Header() + "Fatal Error : Fatal Error #77777\r\n");
}

TEST(ErrorReporterTest, BeforeTheLogIsOpen) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    // With no log open and dialogs off, a non-fatal report vanishes without a trace; the fatal one
    // below still gets its dialog.
    g_ErrorReporter.ReportError(5908);
    EXPECT_TRUE(box.reports.empty());
    EXPECT_FALSE(g_ErrorReporter.WriteLog("x"));
    EXPECT_THROW(g_ErrorReporter.FatalError(5908), ProgramEnded);
    ASSERT_EQ(box.reports.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(box.ProgramHost() + "/skyren.log"));

    // Only the log: non-fatal dialogs stay off.
    g_ErrorReporter.OpenLog(1);
    g_ErrorReporter.ReportError(5908);
    EXPECT_EQ(box.reports.size(), 1u);
    EXPECT_NE(box.Read("game/skyren.log").find("Non-Fatal Error : Unknown Application Error!"), std::string::npos);
}

TEST(ErrorReporterTest, LogThatCannotBeCreated) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    // The program folder holds a folder named like the log.
    std::filesystem::create_directories(box.ProgramHost() + "/skyren.log");
    // The log cannot be opened, but the dialog half of the 3 still takes effect, so the message
    // below is shown.
    g_ErrorReporter.OpenLog(3);
    EXPECT_FALSE(g_ErrorReporter.IsLogging());
    g_ErrorReporter.ReportErrorMessage("still shown");
    ASSERT_EQ(box.reports.size(), 1u);
}

TEST(ErrorReporterTest, NoLogWithoutAProgramFolder) {
    CoreSandbox box;
    g_ErrorReporter.OpenLog(3);  // the directories were never set up
    EXPECT_FALSE(g_ErrorReporter.IsLogging());
    EXPECT_TRUE(g_ErrorReporter.DialogsOn());
    EXPECT_EQ(g_ErrorLogName, "");
}

TEST(ErrorReporterTest, RestoreWorkingDirFailureIsLogged) {
    CoreSandbox box;
    // Writing a file makes the folder start, which must be the working folder before
    // InitDirectories so that it is the one RestoreWorkingDir tries to return to.
    box.Write("start/x", "");
    std::filesystem::current_path(box.dir().path() / "start");
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_ErrorReporter.OpenLog(1);
    std::filesystem::remove_all(box.dir().path() / "start");
    g_System.RestoreWorkingDir();
    const std::string log = box.Read("game/skyren.log");
    // The expected line is 24 characters plus CR LF, so the last 26 characters are compared; the
    // header keeps the log longer than that.
    EXPECT_EQ(log.substr(log.size() - 26), "RestoreWorkingDir failed\r\n");
}

TEST(ErrorReporterDeathTest, FatalReportEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetReportDisplay([](const ReportRequest&) { return 1; });
            SetTerminateHook(nullptr);
            g_ErrorReporter.FatalErrorMessage("bye");
            std::fprintf(stderr, "caller ran on\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
}

// The error state as start-up and flight entry use it: loaders set it, the caller reports.
int LoaderThatFails(int status, int id) {
    SetErrorState(status, id);
    // The caller drops this result; the failure travels only through the two status words.
    return 0;
}

TEST(ErrorStateTest, StatusWordProtocol) {
    CoreSandbox box;
    ASSERT_EQ(g_System.InitDirectories(), 1);
    g_ErrorReporter.OpenLog(3);
    platform::StringResource strings[] = {{31010, "Terrain missing"}, {31011, "Objects missing"}};
    platform::RegisterDefaultStrings(strings);

    // The start-up rule: 1 goes on, 3 is reported and start-up goes on, anything else ends it.
    auto startupStep = [](int status, int id) {
        // Without this, a status left by the step before would be taken for this step's own, as a
        // step that succeeds sets nothing.
        ClearErrorState();
        if (status != kStatusOk) LoaderThatFails(status, id);
        if (g_StartupStatus == kStatusOk) return;
        if (g_StartupStatus == kStatusNonFatal) {
            g_ErrorReporter.ReportError(g_StartupMessageId);
            return;
        }
        g_ErrorReporter.FatalError(g_StartupMessageId);
    };
    EXPECT_EQ(g_StartupStatus, kStatusOk);
    EXPECT_EQ(g_StartupMessageId, 0);
    startupStep(kStatusOk, 0);
    EXPECT_TRUE(box.reports.empty());
    startupStep(kStatusNonFatal, 31010);
    ASSERT_EQ(box.reports.size(), 1u);
    EXPECT_EQ(box.reports[0].dialog, ReportDialog::NonFatal);
    EXPECT_EQ(box.reports[0].text, "Terrain missing");
    EXPECT_THROW(startupStep(kStatusFatal, 31011), ProgramEnded);
    ASSERT_EQ(box.reports.size(), 2u);
    EXPECT_EQ(box.reports[1].dialog, ReportDialog::Fatal);
    EXPECT_EQ(box.reports[1].text, "Objects missing");
    // The words keep their values until a caller sets them again.
    EXPECT_EQ(g_StartupStatus, kStatusFatal);
    EXPECT_EQ(g_StartupMessageId, 31011);
    ClearErrorState();
    EXPECT_EQ(g_StartupStatus, kStatusOk);
    EXPECT_EQ(g_StartupMessageId, 0);
}

TEST(MessageFormatTest, CatalogueTextsAreNeverPrintfFormats) {
    struct Case {
        std::string format;
        std::string expected;
    };
    // Values go to the conversions in order: the first two %s take 800 and 600, the third and the
    // %d find none left and print nothing. A width such as the 5 in %5d is ignored, and a lone %
    // stays.
    const std::vector<Case> cases = {
        {"Screen Resolution: %d x %d\n", "Screen Resolution: 800 x 600\n"},
        {"%s%s%s%n%d", "800600%n"},  // more conversions than values; %n is only text
        {"100%% sure %5d", "100% sure 800"},
        {"tail %", "tail %"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPrintf(c.format, {int64_t{800}, int64_t{600}}), c.expected) << c.format;
    }
    // %1 is replaced wherever it stands; %2 has no value and stays as text.
    EXPECT_EQ(FormatString1("Directory %1 and %1, %2", "X"), "Directory X and X, %2");
}

}  // namespace
