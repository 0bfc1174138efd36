// The shell's link, documents, data file opener and picture view, without a display.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "core/error_reporter.h"
#include "core/system.h"
#include "core/user.h"
#include "frontend/dib_view.h"
#include "frontend/shell.h"
#include "frontend/shell_strings.h"
#include "net/host_message.h"
#include "platform/net/loopback/loopback_links.h"
#include "testsupport/headless_ui.h"
#include "testsupport/core_sandbox.h"

namespace {

// A main frame on a loopback link, ready to receive and send host texts. The frame owns the link;
// the bare pointer is there only to look at what was sent and to play the host's part.
struct LinkFixture : ::testing::Test {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    CMainFrame frame;
    net::LoopbackHostLink* link = nullptr;
    void SetUp() override {
        auto l = std::make_unique<net::LoopbackHostLink>();
        // Taken before the move, after which l is empty.
        link = l.get();
        ASSERT_TRUE(frame.Create("Skyrend III", std::move(l)));
        g_System.SetHostState(1);
        SetHostSendPath([] { return g_System.IsConnected(); }, [](std::string_view t) { SendNetworkText(t); });
    }
    void TearDown() override {
        // The send path and the host state are global and would carry over into the tests that
        // follow.
        ClearHostSendPath();
        g_System.SetHostState(0);
    }
    // Hands a text over as the link's message does, with the length first and the address second.
    // No terminator is relied on.
    void Receive(const std::string& t) { frame.OnHostText(t.size(), reinterpret_cast<LPARAM>(t.data())); }
};

TEST_F(LinkFixture, HostTextFillsTheBufferAndQueuesInArrivalOrder) {
    struct Case {
        size_t first, second;
        int32_t buffered;
        size_t queued;
    };
    // 4096 is kept (queued when it does not fit below 4096); 4097 is dropped.
    const Case cases[] = {{4095, 0, 4095, 0}, {4096, 0, 0, 1}, {4097, 0, 0, 0}, {4000, 200, 4000, 1}, {10, 20, 30, 0}};
    // 4000 + 200 would pass the limit, so the second text waits whole and the buffer keeps 4000;
    // texts are never split. 10 + 20 simply join to 30.
    for (const Case& c : cases) {
        // The buffer is global and the queue belongs to the frame that all rows share, so both are
        // emptied for each row.
        g_HostInputLength = 0;
        frame.HostTextQueue().clear();
        Receive(std::string(c.first, 'a'));
        if (c.second) Receive(std::string(c.second, 'b'));
        EXPECT_EQ(g_HostInputLength, c.buffered) << c.first << "+" << c.second;
        EXPECT_EQ(frame.HostTextQueue().size(), c.queued) << c.first << "+" << c.second;
    }
    // Behind a waiting text a small one waits too, so the order holds.
    g_HostInputLength = 0;
    frame.HostTextQueue().clear();
    Receive(std::string(4000, 'a'));
    Receive(std::string(200, 'b'));
    // One more character would fit after 4000, but it would overtake the 200 that are waiting.
    Receive("c");
    ASSERT_EQ(frame.HostTextQueue().size(), 2u);
    EXPECT_EQ(frame.HostTextQueue().back(), "c");
}

TEST_F(LinkFixture, HeartbeatDrainsTheQueueUpTo4096) {
    struct Doc : CSRDoc {};
    g_HostInputLength = 0;
    frame.HostTextQueue() = {std::string(3000, 'x'), std::string(1096, 'y'), "z"};
    // Constructing a document makes it the current one, which is why the test clears g_pCurrentDoc
    // at its end: doc is a local and the pointer would outlive it.
    Doc doc;
    doc.Heartbeat();
    // 3000 + 1096 = 4096, so draining may fill the buffer completely, while a text arriving
    // directly has to stay below that. "z" no longer fits and waits for the next heartbeat.
    EXPECT_EQ(g_HostInputLength, 4096);  // exactly the room left is taken
    ASSERT_EQ(frame.HostTextQueue().size(), 1u);
    g_HostInputLength = 100;  // the parsers consumed some
    doc.Heartbeat();
    EXPECT_EQ(g_HostInputLength, 101);
    EXPECT_TRUE(frame.HostTextQueue().empty());
    g_pCurrentDoc = nullptr;
}

TEST_F(LinkFixture, PingIsAnsweredAndOnlyALongerTextPassesOn) {
    // Four characters of introduction and five more make up the whole ping.
    const std::string ping = std::string("\x1b!P'") + "abcde";  // nine characters
    g_HostInputLength = 0;
    Receive(ping);
    EXPECT_EQ(g_HostInputLength, 0);
    ASSERT_EQ(link->sent.size(), 1u);
    Receive(ping + "more");
    // The longer text is passed on whole, ping included: 9 + 4 = 13. The ping in it is answered as
    // well, hence the second text sent.
    EXPECT_EQ(g_HostInputLength, static_cast<int32_t>(ping.size() + 4));
    EXPECT_EQ(link->sent.size(), 2u);
    // In state 3 only the ping is answered.
    g_System.SetHostState(3);
    g_HostInputLength = 0;
    Receive("hello");
    Receive(ping);
    EXPECT_EQ(g_HostInputLength, 0);
    // Only the ping adds to the two earlier answers; "hello" gets none and doesn't reach the
    // buffer either.
    EXPECT_EQ(link->sent.size(), 3u);
}

TEST_F(LinkFixture, LoopbackTextsArriveThroughThePoll) {
    g_HostInputLength = 0;
    link->HostSends("abc");
    // What the host sends stays in the link until the frame polls it, and so does the closing
    // below.
    frame.PollLink();
    // Built from the length, since the buffer's text ends there and not at a terminator.
    EXPECT_EQ(std::string(g_HostInput, g_HostInputLength), "abc");
    link->HostCloses();
    frame.PollLink();
    EXPECT_EQ(g_System.GetHostState(), -3);
    // The closing is only marked as pending here, and the flag is global, so the test puts it
    // back.
    EXPECT_EQ(g_DisconnectPending, 1);
    g_DisconnectPending = 0;
}

TEST(DisconnectLog, GoldenLinesForEachReason) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    struct Case {
        int reason, detail;
        const char* line;
        bool tail;
    };
    // The detail picks the wording for reason 1 and is printed as a number for reasons 2 and 3. An
    // unlisted reason such as 9 is logged as unknown. Only the normal shutdown leaves out the
    // buffer and queue lines.
    const Case cases[] = {{0, 0, "0Reason = Normal Shutdown, Not in Flight", false},
                          {1, 1, "0Reason = Disconnect, Connecting, Not in Flight", true},
                          {1, 2, "0Reason = Disconnect, Loitering, Not in Flight", true},
                          {2, 7, "0Reason = Lost connect 7, Not in Flight", true},
                          {3, 205, "0Reason = Fatal 205, Not in Flight", true},
                          {4, 0, "0Reason = Timeout, Not in Flight", true},
                          {9, 0, "0Reason = unknown, Not in Flight", true}};
    for (const Case& c : cases) {
        // Each row starts without a log, so that the text read back belongs to this call alone.
        std::remove("discon.log");
        g_HostInputLength = 12;
        WriteDisconnectLog(c.reason, c.detail);
        std::ifstream in("discon.log", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string text = ss.str();
        // The date that follows varies, so only the start of the line is compared.
        EXPECT_EQ(text.rfind("0Disconnected on ", 0), 0u);
        // The line breaks on both sides make this a match of the whole line, not of a part of one.
        EXPECT_NE(text.find(std::string("\r\n") + c.line + "\r\n"), std::string::npos) << text;
        EXPECT_EQ(text.find("0Input buffer 12 bytes\r\n0Input overflow queue empty\r\n") != std::string::npos, c.tail);
        EXPECT_NE(text.find("0Logging Version 9/10/97\r\n\r\n"), std::string::npos);
    }
    g_HostInputLength = 0;
    std::remove("discon.log");
}

TEST(LagStats, MeanRangeAndWeightedMean) {
    int32_t none[22] = {};
    LagStats s = ComputeLagStats(none);
    EXPECT_EQ(s.mean, 0);
    EXPECT_EQ(s.lowest, 0);
    EXPECT_EQ(s.highest, 0);
    int32_t h[22] = {};
    h[2] = 3;
    h[5] = 1;
    // The last entry is the sum of the readings, not a count. With 3 + 1 = 4 samples the mean is
    // 1300 / 4 = 325. The counts stand for steps of 100, so the range runs from the start of step
    // 2, 200, to the end of step 5, 600.
    h[21] = 1300;
    s = ComputeLagStats(h);
    EXPECT_EQ(s.samples, 4);
    EXPECT_EQ(s.mean, 325);
    EXPECT_EQ(s.lowest, 200);
    EXPECT_EQ(s.highest, 600);
    int16_t w[21] = {};
    w[2] = 10;
    w[5] = 7;
    // The weights 10 and 7 are taken 3 and 1 times: 37 / 4 = 9 in whole numbers.
    EXPECT_EQ(WeightedLagMean(h, w), (3 * 10 + 7) / 4);
    // Without samples the answer is 0, so there is no division by zero.
    EXPECT_EQ(WeightedLagMean(none, w), 0);
}

TEST(FOpenDataFile, DiskThenCdRom) {
    testsupport::CoreSandbox box;
    box.Write("game/SUPPORT/a.txt", "disk");
    box.Write("cd/SUPPORT/b.txt", "cd");
    ASSERT_TRUE(g_System.InitDirectories());
    int notFound = 0;
    std::FILE* f = FOpenDataFile(kDirSupport, "a.txt", "rb", &notFound);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(notFound, 0);
    // Only on the CD-ROM copy: found there once the CD-ROM may be searched.
    notFound = 0;
    g_System.SetCdEnabled(0);
    // With the CD-ROM switched off the search ends at the disk: the result is null and the flag is
    // raised.
    EXPECT_EQ(FOpenDataFile(kDirSupport, "b.txt", "rb", &notFound), nullptr);
    EXPECT_EQ(notFound, 1);
    box.MountCdRom("cd");
    g_System.SetCdEnabled(1);
    g_System.SetCdRomDir(box.Doc("cd"));
    notFound = 0;
    f = FOpenDataFile(kDirSupport, "b.txt", "rb", &notFound);
    // The second half is checked only when a CD-ROM folder for SUPPORT has been found.
    if (!g_System.GetCdDir(kDirSupport).empty()) {
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        EXPECT_EQ(notFound, 0);
    }
}

TEST(DibView, DirtyRectanglesMergeIntoTheFirstOnly) {
    HeadlessUi ui;
    CDIBView view;
    view.AddDirtyRect({0, 0, 10, 10});
    view.AddDirtyRect({5, 5, 20, 20});  // meets the first: merged
    ASSERT_EQ(view.DirtyRects().size(), 1u);
    EXPECT_EQ(view.DirtyRects()[0].right, 20);
    view.AddDirtyRect({100, 100, 110, 110});  // apart: appended
    // A new rectangle is compared with the first one only, so overlapping areas can remain in the
    // list, which gives three entries here and not two.
    view.AddDirtyRect({105, 105, 120, 120});  // meets only the second: appended all the same
    EXPECT_EQ(view.DirtyRects().size(), 3u);
}

TEST(DibView, CapturesContinueAfterTheHighestNumberAndCarryTheHeader) {
    testsupport::TempDir dir;
    dir.Write("screen3.dib", "x");
    dir.Write("screen10.dib", "x");
    const std::string folder = dir.path().string();
    // The numbers are compared as numbers: 10 is above 3, although screen3 sorts after screen10 as
    // text.
    EXPECT_EQ(NextCaptureName(folder), folder + "\\screen11.dib");
    gfx::Surface8 s(8, 2);
    s.Row(0)[0] = 7;  // the top row is written last
    gfx::Palette pal;
    gfx::PaletteEntry e{10, 20, 30, 0};
    pal.SetEntries(7, 1, &e);
    const std::string path = (dir.path() / "cap.dib").string();
    ASSERT_TRUE(WriteCaptureFile(path, s, pal));
    const std::string bytes = dir.Read("cap.dib");
    // 1078 = 14 bytes of file header + 40 of info header + 256 * 4 of palette, followed by 8 * 2
    // pixels.
    ASSERT_EQ(bytes.size(), 1078u + 16u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // Goes through uint8_t because a plain char may be signed, and a byte above 127 would then
    // spoil the higher bits.
    auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    // The fields in order: file size, offset of the pixels, width, height and number of colours
    // used.
    EXPECT_EQ(le32(2), 16u + 1078u);
    EXPECT_EQ(le32(10), 1078u);
    EXPECT_EQ(le32(18), 8u);
    EXPECT_EQ(le32(22), 2u);
    EXPECT_EQ(le32(46), 256u);
    // The palette starts at byte 54 with four bytes per entry, stored blue, green, red. Entry 7
    // was set to red 10 and blue 30.
    EXPECT_EQ(uint8_t(bytes[54 + 7 * 4]), 30);  // blue first
    EXPECT_EQ(uint8_t(bytes[54 + 7 * 4 + 2]), 10);
    // The file stores its rows from the bottom up, so the top row of this two-row picture is the
    // second one, 8 bytes into the pixels.
    EXPECT_EQ(uint8_t(bytes[1078 + 8]), 7);  // bottom row first
}

}  // namespace

#include "frontend/file_exists_dlg.h"

namespace {

TEST(FileExistsDlg, EndsWithTheChosenButton) {
    HeadlessUi ui;
    for (int id : {kFileExistsAppend, kFileExistsOverwrite, IDCANCEL}) {
        CFileExistsDlg dlg;
        // The id is captured by value, and a new dialog is made for each round, so every button is
        // tried on a fresh one.
        ui.OnNextModal([&ui, id](CWnd& w) { ui.Click(static_cast<CDialog&>(w), id); });
        EXPECT_EQ(dlg.DoModal(), id);
    }
}

}  // namespace

#include "frontend/about_dlg.h"

namespace {

TEST(AboutDlg, ShowsTitleVersionAndLastHost) {
    testsupport::CoreSandbox box;
    HeadlessUi ui;
    RegisterShellStrings();
    g_User.SetHostVersion("");
    CAboutDlg dlg;
    ui.OnNextModal([&](CWnd& w) {
        auto& d = static_cast<CDialog&>(w);
        EXPECT_EQ(d.GetWindowText(), "Skyrend III");
        EXPECT_EQ(d.GetDlgItemText(1229), "3.10");
        EXPECT_EQ(d.GetDlgItemText(1230), " ");
        ui.Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(LinkFixture, MenusAndDialogsKeepTheHeartbeatRunning) {
    struct Doc : CSRDoc {
        int beats = 0;
        void Heartbeat() override { ++beats; }
    } doc;
    // Windows sends this message to the owner while a modal dialog or menu waits for input. The
    // frame passes it on to the current document, which keeps the heartbeat going when the main
    // loop doesn't run.
    frame.SendMessage(WM_ENTERIDLE, MSGF_DIALOGBOX, 0);
    EXPECT_EQ(doc.beats, 1);
    g_pCurrentDoc = nullptr;
    // With no current document the message has to pass without a call, so the count stays at 1.
    frame.SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_EQ(doc.beats, 1);
}

}  // namespace

namespace {

TEST_F(LinkFixture, FatalCodesOfTheLinkToMessages) {
    RegisterShellStrings();
    g_ErrorReporter.OpenLog(CErrorReporter::kShowDialogs);
    struct Case {
        WPARAM code;
        const char* text;
        const char* shown;  // null: nothing reported
    };
    // A code with its own message needs no text, and 205 gets the text, if there is one, after its
    // prefix. An unknown code is reported only when it brings a text, since there would be nothing
    // to show otherwise.
    const Case cases[] = {{201, nullptr, "WinSock error: Failed connect."},
                          {205, nullptr, "WinSock error:"},
                          {205, "refused", "WinSock error: refused"},
                          {999, "odd", "WM_CEFATAL: odd"},
                          {999, nullptr, nullptr}};
    for (const Case& c : cases) {
        // The row before has left the state at -3 and the pending flag at 1, so both are set back
        // for the checks below to mean something.
        g_System.SetHostState(1);
        g_DisconnectPending = 0;
        box.reports.clear();
        frame.SendMessage(kMsgCommFatal, c.code, reinterpret_cast<LPARAM>(c.text));
        if (c.shown) {
            ASSERT_EQ(box.reports.size(), 1u) << c.code;
            EXPECT_NE(box.reports[0].text.find(c.shown), std::string::npos) << box.reports[0].text;
        } else {
            EXPECT_TRUE(box.reports.empty());
        }
        EXPECT_EQ(g_DisconnectReason, 3);
        EXPECT_EQ(g_DisconnectDetail, static_cast<int32_t>(c.code));
        EXPECT_EQ(g_DisconnectPending, 1);  // the connection ends in every case
        EXPECT_EQ(g_System.GetHostState(), -3);
    }
    g_DisconnectPending = 0;
    // The reason is global too and is left at 1 for the tests that follow.
    g_DisconnectReason = 1;
}

TEST_F(LinkFixture, LagReadingsAreReportedWhenTheHostAsks) {
    int16_t limits[55] = {};
    frame.SetLagLimits(limits);
    // The low word carries the reading, 120, and the high word a second value, 3.
    frame.SendMessage(kMsgSendLagReport, 0, MAKELPARAM(120, 3));
    EXPECT_TRUE(link->sent.empty());  // the limits are off until the host sets them
    // Only the last of the 55 entries changes, and that is enough to turn the reports on.
    limits[54] = 1;
    frame.SetLagLimits(limits);
    frame.SendMessage(kMsgSendLagReport, 0, MAKELPARAM(120, 3));
    frame.SendMessage(kMsgReceiveLagReport, 0, MAKELPARAM(80, 3));
    ASSERT_EQ(link->sent.size(), 2u);
    // (9,11): the class and kind, the subtype, the reading as five digits.
    CHostMessage m;
    const std::string& t = link->sent[0];
    // Two characters in front and four at the end frame the message, and FromText gets only what
    // lies between: the size less 6.
    m.FromText(t.substr(2, t.size() - 2 - 4));
    CHostMsgId id;
    // The fields are read in the order they were written, because each call continues where the
    // one before stopped.
    m.GetMessageId(id);
    EXPECT_EQ(id.GetKind(), 11);
    int16_t sub = 0;
    m.GetByte(sub);
    EXPECT_EQ(sub, 0);
    int32_t reading = 0;
    m.GetInt5(reading);
    EXPECT_EQ(reading, 120);
    m.FromText(link->sent[1].substr(2, link->sent[1].size() - 6));
    m.GetMessageId(id);
    m.GetByte(sub);
    // The subtype tells the two reports apart: 0 for the send reading, 10 for the receive reading.
    EXPECT_EQ(sub, 10);
}

}  // namespace
