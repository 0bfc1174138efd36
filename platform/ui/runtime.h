// Program-wide state of the window layer, shared by the classes and the back ends: the
// window registry, the posted-message queue, timers, capture, cursors, modal loops.
// Internal to platform/ui.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"

namespace ui::detail {

struct PostedMessage {
  HWND hwnd = 0;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct Timer {
  HWND hwnd = 0;
  UINT_PTR id = 0;
  UINT elapse = 0;
  uint64_t due = 0;  // on the headless clock
};

struct CursorResource {
  std::string path;
  int hotX = 0, hotY = 0;
};

struct Runtime {
  std::map<HWND, CWnd*> windows;
  HWND nextHandle = 1;
  std::mutex queueMutex;
  std::deque<PostedMessage> queue;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  uint64_t now = 0;
  HWND capture = 0;
  HCURSOR cursor = 0;
  int waitCount = 0;
  int showCount = 0;
  std::map<UINT, CursorResource> cursors;
  bool keys[256] = {};
  POINT cursorPos{};
  struct Modal {
    CWnd* wnd = nullptr;     // the dialog or window in its modal loop; the menu's owner
    bool idle = true;        // wants WM_ENTERIDLE sent to its owner
    CWnd* owner = nullptr;
    WPARAM reason = MSGF_DIALOGBOX;
  };
  std::vector<Modal> modalStack;  // innermost last
  CWinApp* app = nullptr;
  unsigned idleYieldMs = 1;
  StringLookup lookup;
  std::string appTitle = "Skyrend";
  std::string helpFolder;
  bool helpFolderSet = false;
};

Runtime& RT();
void ResetForBackend();
CWnd* Find(HWND h);
// Modal loop bookkeeping around Backend::RunModalLoop.
void PushModal(CWnd* w, bool idle, WPARAM reason = MSGF_DIALOGBOX);
void PopModal(CWnd* w);
// The owner that receives WM_ENTERIDLE for a modal window: its parent, else the main window.
CWnd* IdleOwner(CWnd* w);

}  // namespace ui::detail
