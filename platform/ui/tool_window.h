// Windows that float over the window that owns them: tool windows (a small caption, as a
// palette has) and popups (no frame at all, as a drag frame or a label has). A dialog
// floats the same way when its resource has DialogStyle::Tool.
//
// A floating window is a top-level window whose owner is another window (any window: its
// top-level window is the one it floats over). It never takes the focus: showing it, or
// activating it, leaves the owner's top-level window the active one. It stays above its
// owner: whenever the owner comes to the top, its floating windows come up with it, just
// above it, in the order they were created. It goes when its owner goes.
//
// The layer keeps the stacking order of all top-level windows itself, so that the headless
// back end answers the same questions as the windowed one, and the windowed one can keep
// the screen in that order without a window manager's help.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/wnd.h"

class CToolWnd : public CWnd {
 public:
  enum class Kind { Tool, Popup };

  CToolWnd() = default;
  // rect in screen coordinates. False without an owner window, or when it exists already.
  bool CreateTool(Kind kind, CWnd* owner, const std::string& title, const RECT& rect, bool visible = true);
  Kind GetKind() const { return m_kind; }
  CWnd* GetOwner() const { return GetParent(); }

 private:
  Kind m_kind = Kind::Tool;
};

namespace ui {

// The top-level window of w: w itself when it has no parent or floats; else its parent's.
CWnd* TopLevelOf(CWnd* w);
// True for a window whose rectangle is in screen coordinates (a top-level or floating one).
bool IsTopLevel(const CWnd& w);
// True for a floating window: a CToolWnd created over an owner, or a dialog of the tool
// style with a parent.
bool IsFloating(const CWnd* w);
// The top-level windows from the topmost down, shown or not.
std::vector<HWND> GetZOrder();
// The active top-level window (0: none).
HWND GetActiveWindow();
// The user (or the program) activates a window: its top-level window becomes the active one
// and comes to the top with its floating windows. A floating window hands the activation to
// its owner's top-level window.
void ActivateWindow(CWnd& w);

namespace detail {
// A window was registered (called by the window base): a top-level one goes on top.
void WindowRegistered(CWnd& w);
// Brings the top-level window of w to the top, its floating windows just above it, and
// tells the back end the new order.
void RaiseWindow(CWnd& w);
// The back end saw the user (or the window manager) activate w: the active window and the
// order follow, and the back end is not told again (it is the one that knows).
void NoteActivated(CWnd& w);
}  // namespace detail

}  // namespace ui
