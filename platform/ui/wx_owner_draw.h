// Inside the wx back end only: the widgets of owner-drawn lists and buttons, and control
// colours applied to widgets. Not a public header of the layer (it names wx types).
#pragma once

#include <wx/window.h>

#include "platform/ui/dialog.h"

namespace wxui {

// An owner-drawn list box: rows measured and drawn by the dialog, selections and double
// clicks sent into the dialog (unless *syncing).
wxWindow* MakeOwnerDrawList(wxWindow* parent, HWND dlg, int id, const int* syncing);
void SyncOwnerDrawList(wxWindow* list, const ControlState& c);
// An owner-drawn button: its face drawn by the dialog (or its bitmap button), pressed while
// the left button is held on it; a release on it (or the space key) clicks it.
wxWindow* MakeOwnerDrawButton(wxWindow* parent, HWND dlg, int id, const int* syncing);
// A template button whose text the toolkit's padding would hide: replaced (the toolkit's
// button destroyed) by one that draws the toolkit's face and its text without the padding.
wxWindow* ReplaceWithCompactButton(wxWindow* button, HWND dlg, int id, const int* syncing);
// Asks the dialog for the control's colours (id 0: the dialog's own) and gives them to the
// widget; colours no longer asked for go back to the toolkit's.
void ApplyControlColours(wxWindow* widget, CDialog& dlg, int id);

}  // namespace wxui
