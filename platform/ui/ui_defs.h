// Window-system types and numbers in the shape the game and editor code expects: message
// numbers, notification codes, button and message-box constants. Values are the classic
// ones, so that numbers written in the code (WM_USER + 100, 1124, IDOK) mean what they did.
#pragma once

#include <cstdint>

using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using UINT_PTR = uintptr_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
// Window, cursor and tree-item handles are small numbers; 0 is "none".
using HWND = uint32_t;
using HCURSOR = uint32_t;
using HTREEITEM = uint32_t;
// Colours as 0x00BBGGRR; a brush is a solid colour (see platform/ui/owner_draw.h), 0 is none.
using COLORREF = uint32_t;
using HBRUSH = uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) { return (r & 0xff) | ((g & 0xff) << 8) | ((b & 0xff) << 16); }
constexpr unsigned GetRValue(COLORREF c) { return c & 0xff; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xff; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xff; }

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xffff); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xffff); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return (WPARAM)((lo & 0xffff) | ((hi & 0xffff) << 16)); }
constexpr LPARAM MAKELPARAM(int lo, int hi) { return (LPARAM)(int32_t)(uint32_t)((lo & 0xffff) | ((unsigned)(hi & 0xffff) << 16)); }
constexpr int GET_X_LPARAM(LPARAM l) { return (int16_t)(l & 0xffff); }
constexpr int GET_Y_LPARAM(LPARAM l) { return (int16_t)((l >> 16) & 0xffff); }

// Window messages.
inline constexpr UINT WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_SIZE = 0x0005, WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A, WM_SETTEXT = 0x000C, WM_PAINT = 0x000F, WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018, WM_SETCURSOR = 0x0020,
    WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_CTLCOLOR = 0x0019,
    WM_NOTIFY = 0x004E, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_ENTERIDLE = 0x0121,
    WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205, WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208, WM_MOUSEWHEEL = 0x020A, WM_CAPTURECHANGED = 0x0215, WM_USER = 0x0400,
    WM_APP = 0x8000;

// WM_ENTERIDLE reasons.
inline constexpr WPARAM MSGF_DIALOGBOX = 0, MSGF_MENU = 2;

// Mouse key flags in wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;

// Dialog command ids.
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
    IDCLOSE = 8, IDHELP = 9;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_HELP = 0xE146;  // 57670, the application's help command
inline constexpr int ID_APP_ABOUT = 0xE140;  // 57664

// Notification codes, sent in the high word of WM_COMMAND's wParam ...
inline constexpr int BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
inline constexpr int EN_SETFOCUS = 0x0100, EN_KILLFOCUS = 0x0200, EN_CHANGE = 0x0300, EN_UPDATE = 0x0400,
    EN_MAXTEXT = 0x0501;
inline constexpr int LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SELCANCEL = 3, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
inline constexpr int CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
    CBN_EDITUPDATE = 6, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9;
// ... and in WM_NOTIFY (negative codes).
inline constexpr int NM_CLICK = -2, NM_DBLCLK = -3, NM_RCLICK = -5;
inline constexpr int UDN_DELTAPOS = -722;
inline constexpr int TCN_SELCHANGE = -551, TCN_SELCHANGING = -552;
inline constexpr int TVN_SELCHANGED = -402, TVN_BEGINDRAG = -407;
// The end of a drag begun on a tree item: the item under the pointer at the release (0:
// none). The tree control reports it itself, so that its owner needs no mouse capture.
inline constexpr int TVN_ENDDRAG = -490;

// Scroll codes of WM_HSCROLL / WM_VSCROLL (scroll bars, sliders, up-down controls).
inline constexpr int SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
    SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
    SB_BOTTOM = 7, SB_ENDSCROLL = 8;
inline constexpr int TB_THUMBPOSITION = 4, TB_ENDTRACK = 8;

// Button check states.
inline constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;

// List and combo results.
inline constexpr int LB_ERR = -1, CB_ERR = -1, LB_OKAY = 0;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_RESTORE = 9;

// Message boxes: button sets, icons, default buttons.
inline constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF;
inline constexpr UINT MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0;
inline constexpr UINT MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00;
inline constexpr UINT MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;

// Popup menus.
inline constexpr UINT MF_STRING = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
    MF_SEPARATOR = 0x800;
inline constexpr UINT TPM_LEFTALIGN = 0x0, TPM_CENTERALIGN = 0x4, TPM_RIGHTALIGN = 0x8, TPM_LEFTBUTTON = 0x0,
    TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100;

// Modal loops.
inline constexpr DWORD MLF_NOIDLEMSG = 0x1;

// WinHelp commands.
inline constexpr UINT HELP_CONTEXT = 0x1, HELP_QUIT = 0x2, HELP_INDEX = 0x3, HELP_FINDER = 0xB;

// Property sheet buttons and flags.
inline constexpr int PSBTN_BACK = 0, PSBTN_NEXT = 1, PSBTN_FINISH = 2, PSBTN_OK = 3, PSBTN_APPLYNOW = 4,
    PSBTN_CANCEL = 5, PSBTN_HELP = 6;
inline constexpr DWORD PSH_HASHELP = 0x200, PSH_NOAPPLYNOW = 0x80;

// Standard cursors (LoadStandardCursor); resource cursors use their own ids.
inline constexpr UINT IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
    IDC_SIZEWE = 32644, IDC_SIZEALL = 32646, IDC_NO = 32648, IDC_HAND = 32649;

// Tree control insertion positions.
inline constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u, TVI_FIRST = 0xFFFF0001u, TVI_LAST = 0xFFFF0002u;
inline constexpr UINT TVGN_ROOT = 0, TVGN_NEXT = 1, TVGN_PREVIOUS = 2, TVGN_PARENT = 3, TVGN_CHILD = 4;

// Virtual key codes of the keys that dialogs and windows act on.
inline constexpr UINT VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
    VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_F1 = 0x70;

struct POINT {
  int32_t x = 0, y = 0;
};
struct RECT {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
