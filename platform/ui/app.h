// The application object and its loop. The program's one CWinApp subclass overrides
// InitInstance, ExitInstance and OnIdle; Run hands the loop to the installed back end.
//
// The loop calls OnIdle(count) again and again while no event waits (count rises from 0
// and starts again after events were handled), so a heartbeat returning true runs
// continuously. Between such passes the loop may sleep SetIdleYield milliseconds so that a
// front-end room does not hold a whole core. While a modal dialog, modal loop or popup menu
// runs, the idle pass is WM_ENTERIDLE sent to its owner instead, except for loops that ask
// for none (DialogStyle::NoIdleMessage, MLF_NOIDLEMSG).
#pragma once

#include "platform/ui/wnd.h"

class CWinApp {
 public:
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return m_exitCode; }
  // Returns true to be called again at once.
  virtual bool OnIdle(long count);
  // Runs InitInstance, the loop until PostQuitMessage (or the main window is destroyed),
  // then ExitInstance; the result is ExitInstance's.
  int Run();

  void BeginWaitCursor() { ::BeginWaitCursor(); }
  void EndWaitCursor() { ::EndWaitCursor(); }
  void RestoreWaitCursor() { ::RestoreWaitCursor(); }
  void WinHelp(DWORD data, UINT cmd = HELP_CONTEXT);

  CWnd* m_pMainWnd = nullptr;
  int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

namespace ui {

// Milliseconds the loop sleeps after an idle pass that asked for more (0: none).
void SetIdleYield(unsigned ms);
unsigned GetIdleYield();

// One idle pass as the loop makes it: WM_ENTERIDLE to the owner of the innermost modal
// loop that wants idle messages, nothing inside one that wants none, else the
// application's OnIdle(count). Returns true when more idle passes are wanted.
bool IdlePass(long count);

}  // namespace ui
