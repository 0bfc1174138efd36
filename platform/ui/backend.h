// The interface between the MFC-shaped classes and a back end. The classes keep all window
// and control state themselves; a back end mirrors it (wx) or does nothing with it
// (headless), runs modal loops and the application loop, and answers the questions only a
// user can answer (message boxes, menus, file choices).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CDialog;
class CPropertySheet;
class CWinApp;

namespace ui {

// 32-bit pixels (0x00RRGGBB, `stride` bytes from row to row) to paint into a window. When
// `cairo` is set it is the cairo image surface that holds these very pixels (the
// presenter's persistent surface) and the back end paints from it directly.
struct ImageView {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  void* cairo = nullptr;  // cairo_surface_t*
};

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
  HWND owner = 0;
};

struct FileDialogRequest {
  bool open = true;
  std::string title;
  std::string defaultExt;
  std::string fileName;
  std::string filter;  // "Missions (*.msn)|*.msn|All Files (*.*)|*.*||"
  std::string initialDir;
  DWORD flags = 0;
  HWND owner = 0;
};

// What the chosen printer offers: its name, its printable area in device pixels, and how
// many copies the program prints itself (1 when the printer makes the copies).
struct PrinterChoice {
  std::string name;
  int width = 0;
  int height = 0;
  int copies = 1;
};

// A picture stretched over a rectangle of a page (device pixels, right and bottom
// exclusive); the pixels are 0x00RRGGBB, rows top first.
struct PrintedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  RECT dst{};
};
struct PrintedPage {
  std::vector<PrintedImage> images;
};
struct PrintedDocument {
  std::string name;
  std::vector<PrintedPage> pages;
};

struct PrintRequest {
  std::string document;
  DWORD flags = 0;
  HWND owner = 0;
};

// How a print ended: sent to the printer, cancelled in the dialog, or failed.
enum class PrintResult { Printed, Cancelled, Failed };
// Makes a document's pages for the chosen printer; nullopt when there is nothing to print.
using PageMaker = std::function<std::optional<std::vector<PrintedPage>>(const PrinterChoice&)>;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual void WindowCreated(CWnd&) {}
  virtual void WindowDestroyed(CWnd&) {}
  // Visibility, enabled state, title or rectangle of a window changed.
  virtual void WindowChanged(CWnd&) {}
  virtual void Invalidate(CWnd&) {}
  // Paints what is invalid now, before returning (UpdateWindow).
  virtual void UpdateNow(CWnd&) {}
  virtual void ControlChanged(CDialog&, int /*id*/) {}
  virtual void FocusChanged(CDialog&, int /*id*/) {}
  virtual void SheetChanged(CPropertySheet&) {}
  // The menu bar of an MDI frame (CMDIFrameWnd) changed: the back end shows its
  // ShownMenuBar(), and asks for it again each time a menu of the bar opens.
  virtual void MenuBarChanged(CWnd&) {}
  // The toolbar of an MDI frame changed (its buttons, or shown or hidden); the back end
  // asks for the buttons' state (IsToolButtonEnabled, IsToolButtonChecked) as it shows them.
  virtual void ToolBarChanged(CWnd&) {}
  // The stacking order of the top-level windows changed (top first): the first `raised`
  // of them were brought up, in that order, over the others.
  virtual void Restacked(const std::vector<HWND>& /*topFirst*/, size_t /*raised*/) {}
  virtual void* NativeHandle(const CWnd&) { return nullptr; }
  // Where a dialog's control sits now, in the dialog's client coordinates; false when the
  // back end does not place controls itself.
  virtual bool ControlRect(const CDialog&, int /*id*/, RECT*) { return false; }
  // Paints src (a part of the image) with its top left at (x, y) of the window's client
  // area, or of the dialog's picture control ctrlId when that is not 0.
  virtual void PaintImage(CWnd&, int /*ctrlId*/, const ImageView&, const RECT& /*src*/, int /*x*/, int /*y*/) {}

  // A message was posted (from any thread): wake the loop so it delivers it.
  virtual void MessagePosted() {}
  virtual void TimerSet(HWND, UINT_PTR /*id*/, UINT /*ms*/) {}
  virtual void TimerKilled(HWND, UINT_PTR /*id*/) {}
  virtual void CaptureChanged(HWND) {}
  virtual void CursorChanged() {}
  // Client to screen offset of a window (its client area's top left on the screen); false
  // when the back end does not know it (the window rectangles are used then).
  virtual bool ClientOrigin(const CWnd&, POINT*) { return false; }
  virtual void CursorWarped(int /*x*/, int /*y*/) {}
  // The desktop's size; false when there is no display.
  virtual bool ScreenSize(int* /*width*/, int* /*height*/) { return false; }
  // A top-level window over the whole screen at width x height: the display's mode changes
  // to that size unless it has it already, then the window fills the screen. False, and
  // nothing changed, when the display cannot take that mode. width 0: the window back to a
  // normal one and the display back to the mode it had.
  virtual bool SetFullScreen(CWnd& /*top*/, int /*width*/, int /*height*/) { return false; }
  virtual bool RegisterCursor(UINT /*id*/, const std::string& /*path*/, int /*hotX*/, int /*hotY*/) { return true; }

  // Runs until the window's modal loop is ended (EndModalLoop / EndDialog) and returns.
  virtual void RunModalLoop(CWnd& wnd, bool idle) = 0;
  virtual void ModalLoopEnded(CWnd&) {}

  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  // The speaker's short warning sound (a refused action).
  virtual void Beep() {}
  // The chosen command, 0 when the menu was dismissed.
  virtual UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner) = 0;
  virtual std::optional<std::string> FileDialog(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> DirectoryDialog(const std::string& title, const std::string& start,
                                                     HWND owner) = 0;
  // Shows the print dialog; once the user chose a printer, `pages` makes the document's
  // pages for it and they are sent to that printer.
  virtual PrintResult Print(const PrintRequest&, const PageMaker&) { return PrintResult::Cancelled; }
  virtual void OpenHelpPage(const std::string& path) = 0;
  virtual int RunApplication(CWinApp& app) = 0;
};

// Paints an image into a window or a dialog's picture control (see Backend::PaintImage).
// Called from the window's WM_PAINT (or the dialog's WM_DRAWITEM) handler; at any other
// time it paints at once. Nothing happens for an empty image or source rectangle; the
// source is clipped to the image.
void PaintImage(CWnd& wnd, int ctrlId, const ImageView& image, const RECT& src, int x, int y);

// The installed back end; a silent headless one when none was installed.
Backend& GetBackend();
// Installs a back end (null: back to the silent default). Back ends install themselves.
void InstallBackend(Backend* backend);

// Delivers the messages posted so far (not those posted meanwhile) in posting order;
// messages to windows that are gone are dropped. Returns the number delivered.
size_t DeliverPostedMessages();
bool HasPostedMessages();
// PostQuitMessage was called: the application loop ends with this code.
bool QuitRequested(int* code = nullptr);
void ClearQuit();

}  // namespace ui
