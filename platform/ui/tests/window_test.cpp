/*
 * Drives windows through the headless back end and checks what reaches them: sent and posted
 * messages, timers, captured mouse input, menu commands and idle calls. Recorder turns most
 * deliveries into strings, and comparing the whole list checks their order and number together.
 * Posted messages wait until Pump or an application loop delivers them, and the timer tests move
 * time on with AdvanceTime. Tests that use HeadlessUi declare it first, so it is destroyed after
 * their windows. The last test instead exits a separate process with windows still open.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "testsupport/headless_ui.h"
#include "platform/ui/wnd.h"

namespace {

// The log prefixes in Recorder and the expected strings spell these two numbers out, so a new
// value has to be changed there too.
constexpr UINT kHostText = 2032;
constexpr UINT kRoomNotice = 1124;

// A window that records every message it gets through its bound handlers.
class Recorder : public CWnd {
 public:
  Recorder() {
    BindMessage(kHostText, &Recorder::OnHostText);
    BindMessage(kRoomNotice, &Recorder::OnRoomNotice);
    BindCommand(80, &Recorder::OnControls);
    // The test sends 101, inside the range, and 103, just past its end, which must leave no log
    // entry.
    BindCommandRange(100, 102, BN_CLICKED, &Recorder::OnRange);
    CreateWnd(nullptr, "recorder", RECT{0, 0, 100, 100});
  }
  LRESULT OnHostText(WPARAM w, LPARAM l) {
    log.push_back("2032:" + std::to_string(w) + ":" + std::to_string(l));
    return 1;
  }
  LRESULT OnRoomNotice(WPARAM w, LPARAM) {
    log.push_back("1124:" + std::to_string(w));
    // A handler may post more; it is delivered after what already waits.
    if (w == 1) PostMessage(kRoomNotice, 3);
    // Differs from the 1 of OnHostText, so a sender can tell from the result which handler ran.
    return 7;
  }
  void OnControls() { log.push_back("cmd80"); }
  void OnRange(UINT id) { log.push_back("range" + std::to_string(id)); }
  void OnTimer(UINT_PTR id) override { log.push_back("timer" + std::to_string(id)); }
  std::vector<std::string> log;
};

}  // namespace

TEST(WindowMessages, SentMessagesRunTheBoundHandlerAndReturnItsResult) {
  HeadlessUi ui;
  Recorder w;
  EXPECT_EQ(w.SendMessage(kHostText, 5, -9), 1);
  // The free function finds the window by its handle; the member call above starts from the
  // object. Both must reach the bound handler and bring its result back.
  EXPECT_EQ(SendMessage(w.GetSafeHwnd(), kRoomNotice, 2), 7);
  EXPECT_EQ(w.SendMessage(WM_USER + 77), 0);  // nothing bound: default handling
  // MAKEWPARAM puts the command id in the low word and the notification code in the high word.
  w.SendMessage(WM_COMMAND, MAKEWPARAM(80, 0));
  w.SendMessage(WM_COMMAND, MAKEWPARAM(101, BN_CLICKED));
  w.SendMessage(WM_COMMAND, MAKEWPARAM(103, BN_CLICKED));
  EXPECT_EQ(w.log, (std::vector<std::string>{"2032:5:-9", "1124:2", "cmd80", "range101"}));
}

TEST(WindowMessages, PostedMessagesWaitAndArriveInOrder) {
  HeadlessUi ui;
  Recorder a, b;
  PostMessage(a.GetSafeHwnd(), kRoomNotice, 1);
  b.PostMessage(kHostText, 2, 3);
  a.PostMessage(kHostText, 4, 5);
  EXPECT_TRUE(a.log.empty());
  // Three messages were posted here and the handler adds a fourth when it sees 1. That one queues
  // behind 2032:4:5, so 1124:3 comes last in a's log.
  EXPECT_EQ(ui.Pump(), 4u);
  EXPECT_EQ(a.log, (std::vector<std::string>{"1124:1", "2032:4:5", "1124:3"}));
  EXPECT_EQ(b.log, (std::vector<std::string>{"2032:2:3"}));
}

TEST(WindowMessages, AMessageToADestroyedWindowIsDropped) {
  HeadlessUi ui;
  Recorder keep;
  HWND gone;
  {
    // The closing brace destroys this window while its message is still queued. Pump later returns
    // 1, so neither that message nor the one posted to the dead handle is counted.
    Recorder doomed;
    gone = doomed.GetSafeHwnd();
    doomed.PostMessage(kHostText, 1, 1);
  }
  keep.PostMessage(kHostText, 2, 2);
  PostMessage(gone, kHostText, 3, 3);
  EXPECT_EQ(ui.Pump(), 1u);
  EXPECT_EQ(keep.log.size(), 1u);
  EXPECT_EQ(CWnd::FromHandle(gone), nullptr);
  // Handles are not reused within a run.
  Recorder fresh;
  EXPECT_NE(fresh.GetSafeHwnd(), gone);
}

TEST(WindowTimers, FireOncePerPeriodUntilKilled) {
  HeadlessUi ui;
  Recorder w;
  w.SetTimer(7, 300);
  w.SetTimer(3, 1000);
  ui.AdvanceTime(299);
  EXPECT_TRUE(w.log.empty());
  ui.AdvanceTime(1);
  EXPECT_EQ(w.log, (std::vector<std::string>{"timer7"}));
  // The clock goes from 300 to 1000: timer 7 is due at 600 and 900, timer 3 at 1000, which gives
  // the order of the log.
  ui.AdvanceTime(700);
  EXPECT_EQ(w.log, (std::vector<std::string>{"timer7", "timer7", "timer7", "timer3"}));
  EXPECT_TRUE(w.KillTimer(7));
  EXPECT_FALSE(w.KillTimer(7));
  w.log.clear();
  // From 1000 to 2000 only timer 3 comes due, at 2000; the killed timer 7 would have added entries
  // from 1200 on.
  ui.AdvanceTime(1000);
  EXPECT_EQ(w.log, (std::vector<std::string>{"timer3"}));
}

TEST(WindowTimers, SettingAnIdAgainRestartsItAndDestroyingTheWindowEndsIt) {
  HeadlessUi ui;
  auto w = std::make_unique<Recorder>();
  w->SetTimer(1, 750);
  ui.AdvanceTime(500);
  w->SetTimer(1, 750);  // restarts: due at 1250
  // The clock reaches 1000, past the 750 at which the first setting would have fired, so an entry
  // here would mean the old timer survived.
  ui.AdvanceTime(500);
  EXPECT_TRUE(w->log.empty());
  ui.AdvanceTime(250);
  EXPECT_EQ(w->log.size(), 1u);
  EXPECT_EQ(ui.TimerElapse(*w, 1), 750u);
  EXPECT_TRUE(ui.FireTimer(*w, 1));
  EXPECT_FALSE(ui.FireTimer(*w, 2));
  // Only the window goes; the unique_ptr keeps the object alive, so passing *w to IsTimerSet below
  // is still valid.
  w->DestroyWindow();
  ui.AdvanceTime(5000);  // nothing fires into a destroyed window
  EXPECT_FALSE(ui.IsTimerSet(*w, 1));
}

TEST(MouseCapture, CapturedWindowGetsTheMouseUntilReleased) {
  HeadlessUi ui;
  struct Target : CWnd {
    Target() {
      BindMessage(WM_LBUTTONUP, std::function<LRESULT(WPARAM, LPARAM)>([this](WPARAM, LPARAM l) {
        // GET_X_LPARAM and GET_Y_LPARAM read signed 16-bit halves, so the -3 sent below stays
        // negative, as it must for a captured mouse outside the window.
        x = GET_X_LPARAM(l);
        y = GET_Y_LPARAM(l);
        ++ups;
        return LRESULT(0);
      }));
      BindMessage(WM_CAPTURECHANGED, std::function<LRESULT(WPARAM, LPARAM)>([this](WPARAM, LPARAM) {
        ++lost;
        return LRESULT(0);
      }));
      CreateWnd(nullptr, "t", RECT{0, 0, 10, 10});
    }
    int x = 0, y = 0, ups = 0, lost = 0;
  };
  Target a, b;
  EXPECT_EQ(a.SetCapture(), nullptr);
  EXPECT_EQ(CWnd::GetCapture(), &a);
  // The event is aimed at b, but a holds the capture and gets it, with the coordinates unchanged.
  ui.Mouse(b, WM_LBUTTONUP, 12, -3);
  EXPECT_EQ(a.ups, 1);
  EXPECT_EQ(b.ups, 0);
  EXPECT_EQ(a.x, 12);
  EXPECT_EQ(a.y, -3);
  // Taking the capture from another window tells the loser through WM_CAPTURECHANGED, counted in
  // a.lost.
  b.SetCapture();
  EXPECT_EQ(a.lost, 1);
  CWnd::ReleaseCapture();
  EXPECT_EQ(CWnd::GetCapture(), nullptr);
  ui.Mouse(b, WM_LBUTTONUP, 1, 1);
  EXPECT_EQ(b.ups, 1);
}

TEST(Cursors, WaitCursorCountsBeginsAndEnds) {
  HeadlessUi ui;
  HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
  SetCursor(arrow);
  BeginWaitCursor();
  BeginWaitCursor();
  EXPECT_EQ(GetWaitCursorCount(), 2);
  // The count drops from 2 to 1, and the wait cursor stays until it reaches 0.
  EndWaitCursor();
  EXPECT_EQ(GetEffectiveCursor(), LoadStandardCursor(IDC_WAIT));
  EndWaitCursor();
  EXPECT_EQ(GetEffectiveCursor(), arrow);
  EndWaitCursor();  // one end too many does not go below zero
  EXPECT_EQ(GetWaitCursorCount(), 0);
  // Had the surplus end taken the count to -1, this begin would only reach 0 and the arrow would
  // still show.
  BeginWaitCursor();
  EXPECT_EQ(GetEffectiveCursor(), LoadStandardCursor(IDC_WAIT));
}

TEST(Cursors, ResourceCursorsAreFoundOnlyWhenRegistered) {
  HeadlessUi ui;
  EXPECT_EQ(LoadCursor(145), 0u);
  ASSERT_TRUE(RegisterCursorResource(145, "hand.png", 4, 1));
  HCURSOR c = LoadCursor(145);
  EXPECT_NE(c, 0u);
  SetCursor(c);
  EXPECT_EQ(GetEffectiveCursor(), c);
}

TEST(PopupMenus, ReturnOrPostTheChosenCommand) {
  HeadlessUi ui;
  Recorder owner;
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 80, "Controls...");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 75, "Reset Column Widths");
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_POPUP, sub, "Setup...");

  // The answer is set beforehand and serves one menu. With TPM_RETURNCMD the call returns the
  // command id; without it the call returns 1 and posts the command to the owner.
  ui.AnswerMenu(75);
  EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 30, 40, &owner), 75u);
  EXPECT_EQ(ui.LastMenuPoint().x, 30);
  ASSERT_EQ(ui.MenusShown().size(), 1u);
  // The separator takes a place in the list too, so the submenu is item 2.
  EXPECT_EQ(ui.MenusShown()[0].Items()[2].sub->Items()[0].text, "Controls...");

  ui.AnswerMenu(80);
  EXPECT_EQ(menu.TrackPopupMenu(0, 0, 0, &owner), 1u);
  EXPECT_TRUE(owner.log.empty());  // posted, not sent
  ui.Pump();
  EXPECT_EQ(owner.log, (std::vector<std::string>{"cmd80"}));

  EXPECT_EQ(menu.TrackPopupMenu(0, 0, 0, &owner), 0u);  // dismissed
  ui.Pump();
  EXPECT_EQ(owner.log.size(), 1u);
}

namespace {

class CountingApp : public CWinApp {
 public:
  bool InitInstance() override {
    frame = std::make_unique<Recorder>();
    m_pMainWnd = frame.get();
    frame->BindMessage(WM_ENTERIDLE, std::function<LRESULT(WPARAM, LPARAM)>([this](WPARAM why, LPARAM who) {
      enterIdle.push_back({why, who});
      return LRESULT(0);
    }));
    return true;
  }
  // Returning true asks for more idle calls. The third call posts a message and the fifth quits
  // with code 4, to which ExitInstance adds 10.
  bool OnIdle(long count) override {
    counts.push_back(count);
    if (counts.size() == 3) frame->PostMessage(kRoomNotice, 9);
    if (counts.size() == 5) PostQuitMessage(4);
    return true;
  }
  int ExitInstance() override { return m_exitCode + 10; }
  std::unique_ptr<Recorder> frame;
  std::vector<long> counts;
  std::vector<std::pair<WPARAM, LPARAM>> enterIdle;
};

const DialogResource kSmall{500, "Small", {{Control::Button, IDOK, "OK"}}};
const DialogResource kQuiet{501, "Quiet", {{Control::Button, IDOK, "OK"}}, DialogStyle::NoIdleMessage};

}  // namespace

TEST(ApplicationLoop, HeartbeatRunsContinuouslyUntilQuit) {
  HeadlessUi ui;
  CountingApp app;
  EXPECT_EQ(app.Run(), 14);
  // The count starts again after a message was handled.
  EXPECT_EQ(app.counts, (std::vector<long>{0, 1, 2, 0, 1}));
  EXPECT_EQ(app.frame->log, (std::vector<std::string>{"1124:9"}));
}

TEST(ApplicationLoop, ModalDialogsSendEnterIdleToTheirOwnerUnlessTheyAskForNone) {
  HeadlessUi ui;
  CountingApp app;
  // Called directly, without Run, so that a main window exists to receive WM_ENTERIDLE while no
  // application loop is running.
  app.InitInstance();
  CDialog talkative(kSmall);
  // The script runs inside DoModal and has to end the loop itself, here by clicking OK. Its two
  // idle passes give the two entries checked below.
  ui.OnNextModal([&](CWnd& w) {
    EXPECT_TRUE(ui.Idle());
    EXPECT_TRUE(ui.Idle());
    ui.Click(static_cast<CDialog&>(w), IDOK);
  });
  EXPECT_EQ(talkative.DoModal(), IDOK);
  ASSERT_EQ(app.enterIdle.size(), 2u);
  EXPECT_EQ(app.enterIdle[0].first, MSGF_DIALOGBOX);
  EXPECT_NE(app.enterIdle[0].second, 0);
  EXPECT_TRUE(app.counts.empty());  // the application's own idle does not run meanwhile

  CDialog quiet(kQuiet);
  ui.OnNextModal([&](CWnd& w) {
    EXPECT_FALSE(ui.Idle());
    ui.Click(static_cast<CDialog&>(w), IDOK);
  });
  EXPECT_EQ(quiet.DoModal(), IDOK);
  EXPECT_EQ(app.enterIdle.size(), 2u);

  // A window's own modal loop without idle messages (a picture popup).
  Recorder popup;
  ui.OnNextModal([&](CWnd& w) {
    EXPECT_FALSE(ui.Idle());
    w.EndModalLoop(2);
  });
  EXPECT_EQ(popup.RunModalLoop(MLF_NOIDLEMSG), 2);
  EXPECT_EQ(app.enterIdle.size(), 2u);

  EXPECT_TRUE(ui.Idle());
  EXPECT_EQ(app.counts.size(), 1u);  // outside modal loops: the application's OnIdle
}

namespace {

// A program-wide dialog, made before main as the game's Guide is: at exit it goes after
// everything the window layer set up once the program ran.
const DialogResource kLateResource{950, "Late", {{Control::Button, IDOK, "OK"}}};
CDialog g_lateDialog(kLateResource);

}  // namespace

TEST(WindowLifetime, AProgramWideWindowStillOpenAtExitGoesQuietly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child's exit code is 0 only if the dialog was open. std::exit runs the destructors of
  // static objects but not of locals, so g_lateDialog is destroyed with its window still open and
  // plain is never destructed.
  EXPECT_EXIT(
      {
        g_lateDialog.Create();
        CWnd plain;
        plain.CreateWnd(nullptr, "plain", RECT{0, 0, 10, 10});
        std::exit(g_lateDialog.IsWindow() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}
