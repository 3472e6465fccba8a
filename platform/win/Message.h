// The message queue of each thread: posting (from any thread), sending, retrieving and
// dispatching, and the pump the tests and the command line run.
//
// Order of retrieval: posted messages (input included) first, in the order posted; then
// WM_QUIT once PostQuitMessage was called; then WM_PAINT for a dirty window, synthesised
// and never queued; then WM_TIMER for a due timer.
//
// SendMessage calls the window procedure directly and is only allowed on the window's
// own thread. From another thread it is refused (returns 0, ERROR_INVALID_THREAD_ID):
// worker threads hand results back with PostMessage, which never blocks them.
#pragma once

#include "platform/win/WinDefs.h"

#include <cstddef>

// A thread's queue holds at most this many posted messages; PostMessage beyond it fails
// with ERROR_NOT_ENOUGH_QUOTA.
inline constexpr std::size_t kPostedMessageLimit = 10000;

// Safe from any thread. A null hwnd posts a thread message to the calling thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a message with no window to a thread's queue (GetCurrentThreadId numbers).
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Asks the calling thread's loop to end: GetMessage returns 0 once the posted messages
// ahead of it are handled.
void PostQuitMessage(int exitCode);

// Waits for a message; returns 0 for WM_QUIT, -1 for a bad filter window, else nonzero.
// The filter (hwnd, first, last; zeros for none) limits what is taken.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
// Like GetMessage without waiting; FALSE when nothing is there. With PM_NOREMOVE the
// message stays (a WM_PAINT stays anyway until the window is validated).
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlags);
// Blocks until a posted message arrives (or a timer may be due).
BOOL WaitMessage();
// Calls the message's window procedure; a message for a destroyed window, or a thread
// message, is dropped (returns 0).
LRESULT DispatchMessage(const MSG* msg);
// Key messages already carry their WM_CHAR (input is injected that way); kept so a
// classic loop reads as usual.
BOOL TranslateMessage(const MSG* msg);

// Runs posted messages, paints and due timers until nothing is left, without waiting;
// each dirty window is painted and each timer fired at most once per call, so a window
// that redraws itself on every paint cannot spin. Stops before a WM_QUIT, which it leaves
// in the queue. Returns the number of messages dispatched.
int PumpPendingMessages();
