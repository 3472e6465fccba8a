// What a user does, for the headless backend (tests, the command line) and for a desktop
// backend that turns its own events into these calls. Each call posts the messages the
// user's action would cause and keeps key state, capture and focus as the action leaves
// them; nothing is handled until the queue is pumped. Call them on the window's thread.
#pragma once

#include "platform/win/WinDefs.h"

// A mouse message (WM_MOUSEMOVE, WM_?BUTTONDOWN/UP/DBLCLK, WM_MOUSEWHEEL) at client
// (x, y) of `window`. It goes to the capturing window when there is one, else to the
// deepest enabled visible child of `window` under the point, with coordinates converted;
// wParam carries the MK_ flags of the keys and buttons down after the action. A wheel
// message takes `wheelDelta` (multiples of WHEEL_DELTA) and screen coordinates. Before a
// mouse message is handled the target gets WM_SETCURSOR (unless the mouse is captured).
// Returns the window the message was posted to, or null.
HWND InjectMouse(HWND window, UINT message, int x, int y, int wheelDelta = 0);
// A key press or release for the focus window: WM_KEYDOWN/WM_KEYUP, and WM_CHAR after a
// press of a key that types a character (letters follow Shift). FALSE with no focus window.
BOOL InjectKey(UINT virtualKey, bool down);
// Press and release of a key.
BOOL InjectKeyStroke(UINT virtualKey);
// A typed character that no key code names ('+', '<', ...): WM_CHAR to the focus window.
BOOL InjectChar(char character);

// Dialog controls, as the user works them: each changes the control and sends its
// notification to the dialog before it returns, as a control does when clicked. A
// disabled, hidden or missing control refuses (FALSE).
// Clicks a push button, check box or radio button.
BOOL ClickDlgItem(HWND dialog, int id);
// Chooses an item of a combo box; CBN_SELCHANGE only when the selection changes.
BOOL ChooseDlgComboItem(HWND dialog, int id, int index);
// Drags a track bar to a position (clamped to its range).
BOOL SlideDlgTrackBar(HWND dialog, int id, int position);
// Types over the text of an edit control.
BOOL TypeDlgItemText(HWND dialog, int id, LPCSTR text);
