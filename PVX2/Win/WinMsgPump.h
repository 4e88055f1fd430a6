#pragma once
// Retrieving, dispatching, posting and sending window messages. Every thread
// made through CreateThread owns a message queue; a window's messages go to
// the queue of the thread that created it.
#include "PVXWinTypes.h"
#include "WinMessages.h"

// 0 for a null msg or a thread without a queue; else 1 when a message was
// copied. flags: PM_REMOVE. The window argument does not filter.
BOOL PeekMessageW(MSG* msg, HWND window, UINT min, UINT max, UINT flags);
// As PeekMessageW, then converts a character message's wParam to ANSI.
BOOL PeekMessageA(MSG* msg, HWND window, UINT min, UINT max, UINT flags);
// Waits for a message and removes it: 0 for WM_QUIT, else 1; -1 for a null
// msg or a thread without a queue (nothing could ever arrive).
BOOL GetMessageA(MSG* msg, HWND window, UINT min, UINT max);
// Waits up to ms milliseconds for a message in the calling thread's queue
// (one already there ends the wait at once) and leaves it there: 1 when
// there is one, 0 after the time (a thread without a queue sleeps it).
BOOL WaitMessageTimeout(DWORD ms);
// WM_KEYDOWN of VK_BACK posts WM_CHAR 8; 1 for the four key messages.
BOOL TranslateMessage(const MSG* msg);
// Calls the window's procedure; 0 for a null record or a dead window.
LRESULT DispatchMessageA(const MSG* msg);

// To HWND_BROADCAST: to every live window with an SDL window (1 when there
// was one). Otherwise to the window's thread, or to threadId for a null or
// dead window. Returns 1.
BOOL PostMessage_Core(DWORD threadId, HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT to the calling thread; the code is not carried.
void PostQuitMessage(int code);

// The window procedure's result, 0 when nothing was called. A window of
// another thread is served at that thread's next pump; notify does not wait.
LRESULT SendMessage_Core(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool wide, bool notify);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

namespace MSG_Mac {

// Stamps the time and the logical pointer position and adds msg to the
// queue of thread threadId (none: dropped).
void AddToQueue(MSG& msg, DWORD threadId, bool posted);
// Removes from the calling thread's queue every posted message of window,
// or all of them for null.
void PurgeHWNDFromQueue(HWND window);

}  // namespace MSG_Mac
