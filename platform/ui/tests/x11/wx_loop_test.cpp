// The application loop of the wx back end: the heartbeat runs continuously, posted
// messages and window timers arrive between heartbeats, PostQuitMessage ends the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/ui/app.h"
#include "platform/ui/wx_ui.h"

namespace {

constexpr UINT kHostMessage = 2032;

class Frame : public CWnd {
 public:
  Frame() { BindMessage(kHostMessage, &Frame::OnHost); }
  LRESULT OnHost(WPARAM w, LPARAM) {
    hostMessages += static_cast<int>(w);
    return 1;
  }
  void OnTimer(UINT_PTR id) override {
    if (id != 5) return;
    beatsAtTick[std::min(++ticks, 2) - 1] = *heartbeats;
    // The loop ends on a tick after the heartbeat's message came in, however many ticks a
    // slow machine needed for the ten heartbeats.
    if (ticks >= 2 && hostMessages > 0) {
      KillTimer(5);
      PostQuitMessage(3);
    }
  }
  int hostMessages = 0;
  int ticks = 0;
  const int* heartbeats = nullptr;
  int beatsAtTick[2] = {0, 0};  // the heartbeat count at the first and at the last tick
};

class LoopApp : public CWinApp {
 public:
  bool InitInstance() override {
    frame = std::make_unique<Frame>();
    frame->heartbeats = &heartbeats;
    frame->CreateWnd(nullptr, "Skyrend III", RECT{0, 0, 320, 200});
    m_pMainWnd = frame.get();
    frame->SetTimer(5, 60);
    return true;
  }
  bool OnIdle(long) override {
    if (++heartbeats == 10) frame->PostMessage(kHostMessage, 7);
    return true;
  }
  int ExitInstance() override {
    frame->DestroyWindow();
    return m_exitCode;
  }
  std::unique_ptr<Frame> frame;
  int heartbeats = 0;
};

}  // namespace

TEST(WxLoop, HeartbeatMessagesAndTimersRunUntilQuit) {
  WxUi ui;
  ASSERT_TRUE(ui.IsReady());
  ui::SetIdleYield(1);
  LoopApp app;
  EXPECT_EQ(app.Run(), 3);
  EXPECT_GE(app.frame->ticks, 2);
  // The tenth heartbeat posts the host message, so its arrival shows that the heartbeat
  // runs between messages; the count growing from the first tick to the last shows that it
  // kept running between the timer ticks. No count against the wall clock: a loaded
  // machine may run fewer passes in the same time.
  EXPECT_EQ(app.frame->hostMessages, 7);
  EXPECT_GE(app.heartbeats, 10);
  EXPECT_GT(app.frame->beatsAtTick[1], app.frame->beatsAtTick[0]);
}
