// The wxWidgets back end the programs use (and the window tests under xvfb-run).
// Constructing a WxUi initialises wxWidgets (a display is needed) and installs it; the
// MFC-shaped classes then show as real windows: dialogs laid out from their resources,
// property sheets as notebooks, plain windows as frames or child windows whose mouse and
// key events arrive as messages. Text is Windows-1252 on our side and converted at the
// widget boundary.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

class wxFrame;

class WxUi : public ui::Backend {
 public:
  WxUi(int argc = 0, char** argv = nullptr);
  ~WxUi() override;
  // False when wxWidgets could not start (no display).
  bool IsReady() const;
  // Toolkit assertions raised in this process (each is written to standard error).
  static int ToolkitAssertions();

  // The window tests' driving: the members from here to the back end's are defined in the
  // window layer's test library (platform/ui/testing, target platform_ui_testing), which only
  // the window test programs link.
  // Acting through the real widgets, as a user would: the widgets' own events carry the
  // action into the dialog.
  bool Type(CDialog& dlg, int id, const std::string& text);
  bool Click(CDialog& dlg, int id);
  // An entry of a drop-down list chosen, as the user's choice in its list does (a line of a
  // list box clicked).
  bool Choose(CDialog& dlg, int id, int index);
  bool SelectPage(CPropertySheet& sheet, int index);
  bool PressButton(CPropertySheet& sheet, int button);
  // The next message box is answered so, without showing it (tests); the texts of all
  // message boxes asked for are kept.
  void AnswerMessageBox(int answer);
  // Every message box from now on is shown with its modal loop running (its owner gets the
  // loop's idle passes) and answered so after `idlePasses` of them. A box asked for while
  // such a box is up is answered at once without showing it (its text is kept all the same).
  void AnswerMessageBoxesShown(int answer, int idlePasses = 20);
  const std::vector<std::string>& MessageBoxTexts() const;
  // A script run inside the next message box's modal loop once the box is up, with the
  // box's text: the box is shown (the toolkit's own, whose buttons are widgets) and the
  // script answers it as a user does, with the real pointer on a button
  // (MessageBoxButtonRect) or the real keys.
  void OnNextMessageBox(std::function<void(const std::string& text)> script);
  // Where the button of the scripted message box now up that gives `answer` (IDOK,
  // IDCANCEL, IDYES, IDNO) is on the screen; false when no such box or button is shown.
  bool MessageBoxButtonRect(int answer, RECT* screen);
  // The next file dialog is answered so (a path, or nullopt for Cancel), without showing
  // it (tests); the requests of all file dialogs asked for are kept.
  void AnswerFileDialog(std::optional<std::string> path);
  const std::vector<ui::FileDialogRequest>& FileDialogRequests() const;
  // The next print dialog is answered so (a printer, or nullopt for Cancel), without showing
  // it (tests): the pages are made for that printer and kept, not printed. The requests of
  // all print dialogs asked for are kept.
  void AnswerPrintDialog(std::optional<ui::PrinterChoice> printer);
  const std::vector<ui::PrintRequest>& PrintDialogRequests() const;
  const std::vector<ui::PrintedDocument>& PrintedDocuments() const;
  // A button of an MDI frame's toolbar clicked, as the toolkit reports a user's click;
  // false when the bar has no such button or it is disabled. The buttons as the toolbar
  // shows them: command, tip, enabled, down, with a picture.
  bool ClickTool(CWnd& frame, UINT command);
  // Files dropped on an MDI frame, as the toolkit reports a drop from the desktop.
  bool DropFiles(CWnd& frame, const std::vector<std::string>& paths);
  struct ShownTool {
    UINT command = 0;
    std::string tip;
    bool enabled = false;
    bool down = false;
    bool picture = false;
  };
  std::vector<ShownTool> ShownTools(CWnd& frame);
  // A script run inside the next modal loop, once the window is up (a popup menu's and a
  // print dialog's too: the script gets the menu's or the dialog's owner).
  void OnNextModal(std::function<void(CWnd&)> script);
  // Lets the toolkit handle what waits (painting, layout) for about ms milliseconds.
  void Process(int ms = 50);
  // Saves the window's own contents (client area) as a PNG file.
  bool CaptureWindow(HWND hwnd, const std::string& pngPath);
  // Processes events and captures again until `ready` accepts the capture, for at most
  // `maxMs` of processing: a loaded machine may paint later than an idle one. Returns
  // whether an accepted capture was made; the last capture stays in the file either way.
  bool CaptureWindowWhen(HWND hwnd, const std::string& pngPath,
                         const std::function<bool(const std::string&)>& ready, int maxMs = 10000);
  // For tests of captures: the PNG file loads and has more than one colour.
  static bool ImageHasContent(const std::string& pngPath);

  // The real pointer, through the X server (tests): the events reach the windows as a
  // user's would. Each processes events for a moment afterwards.
  bool MouseMoveTo(int screenX, int screenY);
  enum class Button { kLeft = 1, kRight = 3 };
  bool MouseButton(bool down, Button button = Button::kLeft);
  // A key pressed and released through the X server (VK_DOWN, VK_UP, VK_RETURN, VK_ESCAPE,
  // VK_MENU, VK_F1); the caller lets the toolkit handle it.
  bool PressKey(UINT vk);
  // One key of the US keyboard pressed (down) or released through the X server: letters,
  // digits, VK_SPACE, the arrows, VK_SHIFT, VK_CONTROL, VK_OEM_PLUS ('=') and VK_OEM_MINUS,
  // VK_OEM_COMMA and VK_OEM_PERIOD, VK_BACK, VK_RETURN, VK_TAB, VK_PRIOR, VK_NEXT, VK_MENU (Alt),
  // VK_ESCAPE, VK_DELETE, VK_HOME, VK_END and the function keys.
  bool KeyTo(UINT vk, bool down);
  // Where a property sheet's tab is on the screen (for the real pointer), and which page
  // the sheet's notebook shows.
  bool SheetTabRect(CPropertySheet& sheet, int index, RECT* screen);
  int SheetShownPage(CPropertySheet& sheet);
  // The strip of tabs above the pages, on the screen (its scroll arrows at the right end).
  bool SheetTabStripRect(CPropertySheet& sheet, RECT* screen);
  // Where a shown control of a dialog (or of a sheet's page) is on the screen.
  bool ControlScreenRect(HWND dialog, int id, RECT* screen);
  // Where an item of a dialog's tree control shows its label on the screen (false when it
  // is not shown).
  bool TreeItemScreenRect(HWND dialog, int id, HTREEITEM item, RECT* screen);
  // The labels of the push buttons in a window (a sheet's standard buttons, a dialog's).
  std::vector<std::string> ButtonLabels(HWND hwnd);
  // A control's height on screen and the least height the toolkit draws it at.
  bool ControlHeights(HWND hwnd, int id, int* shown, int* least);

  // Back end.
  void WindowCreated(CWnd&) override;
  void WindowDestroyed(CWnd&) override;
  void WindowChanged(CWnd&) override;
  void Invalidate(CWnd&) override;
  void UpdateNow(CWnd&) override;
  void ControlChanged(CDialog&, int id) override;
  void FocusChanged(CDialog&, int id) override;
  void SheetChanged(CPropertySheet&) override;
  void MenuBarChanged(CWnd&) override;
  void ToolBarChanged(CWnd&) override;
  void Restacked(const std::vector<HWND>& topFirst, size_t raised) override;
  bool ControlRect(const CDialog&, int id, RECT*) override;
  void* NativeHandle(const CWnd&) override;
  void PaintImage(CWnd& wnd, int ctrlId, const ui::ImageView& image, const RECT& src, int x, int y) override;
  void MessagePosted() override;
  void TimerSet(HWND, UINT_PTR id, UINT ms) override;
  void TimerKilled(HWND, UINT_PTR id) override;
  void CaptureChanged(HWND) override;
  void CursorChanged() override;
  bool ClientOrigin(const CWnd&, POINT*) override;
  void CursorWarped(int x, int y) override;
  bool ScreenSize(int* width, int* height) override;
  bool SetFullScreen(CWnd& top, int width, int height) override;
  bool RegisterCursor(UINT id, const std::string& path, int hotX, int hotY) override;
  void RunModalLoop(CWnd& wnd, bool idle) override;
  void ModalLoopEnded(CWnd&) override;
  int MessageBox(const ui::MessageBoxRequest& request) override;
  void Beep() override;
  UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner) override;
  std::optional<std::string> FileDialog(const ui::FileDialogRequest& request) override;
  std::optional<std::string> DirectoryDialog(const std::string& title, const std::string& start,
                                             HWND owner) override;
  ui::PrintResult Print(const ui::PrintRequest& request, const ui::PageMaker& pages) override;
  void OpenHelpPage(const std::string& path) override;
  int RunApplication(CWinApp& app) override;

  struct Impl;

 private:
  void BindMdiFrame(wxFrame& frame, HWND h);
  std::unique_ptr<Impl> m;
};
