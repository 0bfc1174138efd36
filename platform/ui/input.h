// What a user does to windows, as one set of calls shared by the back ends: the headless
// back end calls them for tests; the wx back end calls them when its widgets report the
// user's actions. Each returns false when the user could not have done it (no such
// control, or it is disabled or hidden, or the edit is read-only).
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

namespace ui::input {

// Replaces the text of an edit (or an editable combo box) as typed: cut to the edit's
// limit, then EN_UPDATE and EN_CHANGE (CBN_EDITUPDATE, CBN_EDITCHANGE).
bool Type(CDialog& dlg, int id, const std::string& text);
// A push button sends BN_CLICKED; a check box toggles first; a radio button checks
// itself and clears the others of its group. IDOK and IDCANCEL end up in OnOK / OnCancel
// unless handlers are bound to them.
bool Click(CDialog& dlg, int id);
// Selects an item of a list box or combo box: LBN_SELCHANGE / CBN_SELCHANGE.
bool Select(CDialog& dlg, int id, int index);
// Sets the selected rows of a Style::MultiSelect list box (the first becomes the current
// row): LBN_SELCHANGE.
bool SelectRows(CDialog& dlg, int id, const std::vector<int>& rows);
// Selects and double-clicks an item: LBN_SELCHANGE then LBN_DBLCLK.
bool DoubleClick(CDialog& dlg, int id, int index);
// An up-down arrow: UDN_DELTAPOS (the handler may refuse), then the position moves within
// the range, the buddy shows it (Style::BuddyInt) and WM_VSCROLL goes to the dialog.
bool Spin(CDialog& dlg, int id, int delta);
// Drags a slider to pos: the position (within range), then WM_HSCROLL (WM_VSCROLL for a
// vertical slider) with TB_THUMBPOSITION and TB_ENDTRACK.
bool Slide(CDialog& dlg, int id, int pos);
// A scroll bar action (SB_LINEDOWN...): WM_HSCROLL / WM_VSCROLL; scroll bars do not move
// by themselves.
bool Scroll(CDialog& dlg, int id, int code, int pos = 0);
// A tab click: TCN_SELCHANGING (a nonzero result refuses), then TCN_SELCHANGE.
bool SelectTab(CDialog& dlg, int id, int index);
bool SelectTreeItem(CDialog& dlg, int id, HTREEITEM item);
// A right click on a tree item: it is selected (TVN_SELCHANGED when it was not), then NM_RCLICK
// with the item.
bool RightClickTreeItem(CDialog& dlg, int id, HTREEITEM item);
// A drag on a tree: TVN_BEGINDRAG with the item pressed on (a nonzero result refuses the
// drag), TVN_ENDDRAG with the item under the pointer at the release (0: none).
bool BeginTreeDrag(CDialog& dlg, int id, HTREEITEM item);
bool EndTreeDrag(CDialog& dlg, int id, HTREEITEM target);
// Escape and the close box: IDCANCEL.
bool PressEscape(CDialog& dlg);

// A tab of a property sheet clicked.
bool SelectPage(CPropertySheet& sheet, int index);
bool PressSheetButton(CPropertySheet& sheet, int button);
bool CloseSheet(CPropertySheet& sheet);

}  // namespace ui::input
