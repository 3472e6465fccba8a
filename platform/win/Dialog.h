// Dialogs: a window built from a DialogTemplate, holding one child window per control,
// run by a DialogHandler. Controls keep their own state and answer the usual control
// messages; the Dlg calls are shorthands for messages to a control by number.
//
// A control tells the dialog what the user did: WM_COMMAND with wParam =
// MAKEWPARAM(id, notification) and lParam = the control's handle (BN_CLICKED,
// CBN_SELCHANGE, EN_CHANGE), or WM_HSCROLL from a track bar (wParam =
// MAKEWPARAM(TB_THUMBPOSITION, position)). The user's actions themselves are in
// InjectInput.h.
#pragma once

#include "platform/win/DialogTemplate.h"
#include "platform/win/WinDefs.h"

class DialogHandler;

// ---- Notifications (high word of WM_COMMAND's wParam) ----
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD EN_CHANGE = 0x0300;

// ---- Dialog results ----
inline constexpr INT_PTR IDOK = 1;
inline constexpr INT_PTR IDCANCEL = 2;

// ---- Button messages ----
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;

// ---- Track bar messages ----
inline constexpr UINT TBM_GETPOS = 0x0400;
inline constexpr UINT TBM_GETRANGEMIN = 0x0401;
inline constexpr UINT TBM_GETRANGEMAX = 0x0402;
inline constexpr UINT TBM_SETPOS = 0x0405;   // lParam: position (clamped to the range)
inline constexpr UINT TBM_SETRANGE = 0x0406; // lParam: MAKELPARAM(min, max)
inline constexpr UINT TBM_SETRANGEMIN = 0x0407;
inline constexpr UINT TBM_SETRANGEMAX = 0x0408;

// ---- Combo box messages ----
inline constexpr LRESULT CB_ERR = -1;
inline constexpr UINT CB_ADDSTRING = 0x0143; // lParam: the text; returns the index
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148; // lParam: a buffer long enough (CB_GETLBTEXTLEN)
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E; // wParam: index, or -1 for none
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// Creates a modeless dialog on the calling thread: the dialog window (a top-level window
// when parent is null, else a child of it at the template's position 0, 0), its controls,
// then WM_INITDIALOG (lParam: initParam) to the handler, which must outlive the dialog.
// Destroy it with DestroyWindow.
HWND CreateDialogIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate,
                               HWND parent, DialogHandler* handler, LPARAM initParam);
// Creates the dialog, disables the parent, lets the backend run it until EndDialog and
// destroys it. Returns the value given to EndDialog; IDCANCEL when the backend returned
// without one; -1 when the dialog could not be created.
INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const DialogTemplate& dialogTemplate,
                               HWND parent, DialogHandler* handler, LPARAM initParam);
// Ends a modal dialog with `result` (the dialog is destroyed when its run returns).
BOOL EndDialog(HWND dialog, INT_PTR result);
// Whether EndDialog was called for this dialog.
BOOL IsDialogEnded(HWND dialog);

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other radio buttons numbered first ... last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The text read as a whole decimal number; *translated is FALSE (and the result 0) when
// it is not one or does not fit.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
