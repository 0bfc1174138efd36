// The headless back end: no display, everything driven by the test. Constructing a
// HeadlessUi installs it (and clears the queue, timers, capture and cursor counts);
// destroying it puts the silent default back.
//
//   HeadlessUi ui;
//   CExampleDlg dlg;
//   dlg.Create();
//   ui.Type(dlg, 1001, "AB C");
//   ui.Click(dlg, 1006);
//   ui.AnswerMessageBox(IDYES);            // the next message box answers Yes
//   ui.OnNextModal([&](CWnd& w) { ui.Click(static_cast<CDialog&>(w), IDOK); });
//   int r = other.DoModal();               // the script runs inside the modal loop
//   ui.AdvanceTime(1000);                  // due timers fire
//   ui.Pump();                             // posted messages are delivered
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

class HeadlessUi : public ui::Backend {
 public:
  HeadlessUi();
  ~HeadlessUi() override;

  // The user's actions (see platform/ui/input.h).
  bool Type(CDialog& dlg, int id, const std::string& text);
  bool Click(CDialog& dlg, int id);
  bool Select(CDialog& dlg, int id, int index);
  bool DoubleClick(CDialog& dlg, int id, int index);
  bool Spin(CDialog& dlg, int id, int delta);
  bool Slide(CDialog& dlg, int id, int pos);
  bool SelectTab(CDialog& dlg, int id, int index);
  bool PressEnter(CDialog& dlg);
  bool PressEscape(CDialog& dlg);
  bool SelectPage(CPropertySheet& sheet, int index);
  bool PressButton(CPropertySheet& sheet, int button);
  // A mouse message at (x, y) in the window's client coordinates.
  // The pointer's screen position follows (GetCursorPos); a move sends WM_SETCURSOR first.
  LRESULT Mouse(CWnd& wnd, UINT msg, int x, int y, WPARAM keys = 0);
  // A key message; the key state (GetKeyState) follows key-down and key-up messages.
  LRESULT Key(CWnd& wnd, UINT msg, UINT vk, LPARAM flags = 0);

  // The loop. Pump delivers posted messages, also those posted while delivering, up to
  // maxRounds rounds; returns the number delivered.
  size_t Pump(int maxRounds = 100);
  // One idle pass (ui::IdlePass).
  bool Idle(long count = 0);

  // Timers run on a clock of their own that only AdvanceTime moves. A timer fires once for
  // every period that ends within the advance, in time order.
  void AdvanceTime(uint32_t ms);
  uint64_t Now() const;
  // Sends WM_TIMER for a set timer at once; false when that timer is not set.
  bool FireTimer(CWnd& wnd, UINT_PTR id);
  bool IsTimerSet(const CWnd& wnd, UINT_PTR id) const;
  UINT TimerElapse(const CWnd& wnd, UINT_PTR id) const;

  // Modal loops: each script runs once, in order, when a modal loop starts (DoModal,
  // RunModalLoop, a property sheet's DoModal). When the loop is not ended by the script
  // or by the posted messages it leads to, the loop ends with -1.
  void OnNextModal(std::function<void(CWnd&)> script);
  int ModalLoopsRun() const { return m_modalRuns; }
  int ModalLoopsLeftOpen() const { return m_modalsLeftOpen; }

  // Message boxes: scripted answers in order; without one, the default button's answer.
  struct ShownMessageBox {
    std::string text;
    std::string caption;
    UINT type = 0;
  };
  void AnswerMessageBox(int answer);
  const std::vector<ShownMessageBox>& MessageBoxes() const { return m_boxes; }

  // Popup menus: scripted choices in order (0 dismisses); without one, dismissed.
  void AnswerMenu(UINT command);
  const std::vector<CMenu>& MenusShown() const { return m_menus; }
  POINT LastMenuPoint() const { return m_menuPoint; }

  // File and directory dialogs: scripted answers (nullopt = cancel); without one, cancel.
  void AnswerFileDialog(std::optional<std::string> path);
  void AnswerDirectoryDialog(std::optional<std::string> path);
  const std::vector<ui::FileDialogRequest>& FileDialogs() const { return m_fileDialogs; }
  const std::vector<std::string>& HelpPagesOpened() const { return m_helpPages; }
  // The print dialog: the next one chooses this printer (nullopt = cancel); without an
  // answer, cancel. The requests and the documents sent to the printers are kept.
  void AnswerPrintDialog(std::optional<ui::PrinterChoice> printer);
  const std::vector<ui::PrintRequest>& PrintDialogs() const { return m_printDialogs; }
  const std::vector<ui::PrintedDocument>& PrintedDocuments() const { return m_printed; }

  // Images painted with ui::PaintImage, in order: where, and a copy of the painted pixels
  // (rows of src, top first).
  struct PaintedImage {
    HWND hwnd = 0;
    int ctrlId = 0;
    RECT src{};
    int x = 0, y = 0;
    std::vector<uint32_t> pixels;
  };
  const std::vector<PaintedImage>& PaintedImages() const { return m_painted; }
  void ClearPaintedImages() { m_painted.clear(); }

  // Full-screen requests: the display modes this display takes (none: every change of mode
  // fails; its own mode is desktopWidth x desktopHeight), and the window and size of the
  // full screen now (width 0: none).
  std::vector<std::pair<int, int>> displayModes;
  int desktopWidth = 1280, desktopHeight = 1024;
  HWND fullScreenWindow = 0;
  int fullScreenWidth = 0, fullScreenHeight = 0;

  // Back end.
  bool SetFullScreen(CWnd& top, int width, int height) override;
  void PaintImage(CWnd& wnd, int ctrlId, const ui::ImageView& image, const RECT& src, int x, int y) override;
  void RunModalLoop(CWnd& wnd, bool idle) override;
  int MessageBox(const ui::MessageBoxRequest& request) override;
  void Beep() override { ++m_beeps; }
  int Beeps() const { return m_beeps; }
  UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner) override;
  std::optional<std::string> FileDialog(const ui::FileDialogRequest& request) override;
  std::optional<std::string> DirectoryDialog(const std::string& title, const std::string& start,
                                             HWND owner) override;
  void OpenHelpPage(const std::string& path) override;
  ui::PrintResult Print(const ui::PrintRequest& request, const ui::PageMaker& pages) override;
  // Runs InitInstance, then delivers messages and idle passes until PostQuitMessage, or
  // until nothing is left to do (no message, OnIdle false, no timer), then ExitInstance.
  int RunApplication(CWinApp& app) override;

 private:
  std::deque<std::function<void(CWnd&)>> m_modalScripts;
  int m_modalRuns = 0;
  int m_beeps = 0;
  int m_modalsLeftOpen = 0;
  std::deque<int> m_answers;
  std::vector<ShownMessageBox> m_boxes;
  std::deque<UINT> m_menuAnswers;
  std::vector<CMenu> m_menus;
  POINT m_menuPoint{};
  std::deque<std::optional<std::string>> m_fileAnswers, m_dirAnswers;
  std::vector<ui::FileDialogRequest> m_fileDialogs;
  std::vector<std::string> m_helpPages;
  std::deque<std::optional<ui::PrinterChoice>> m_printAnswers;
  std::vector<ui::PrintRequest> m_printDialogs;
  std::vector<ui::PrintedDocument> m_printed;
  std::vector<PaintedImage> m_painted;
};
