#pragma once
// Window procedures. A window keeps its procedure as a handle, never as a
// bare function pointer: handle n is 0xBEEF + n * 65536 and names slot n of a
// 128-slot table of (ANSI procedure, wide procedure) pairs, so ANSI and wide
// procedures can be called through one value. Slot 0 holds the default
// procedures and has the handle 0xBEEF.
#include "PVXWinTypes.h"
#include "WinMessages.h"

struct WndProcUPP {
    WNDPROC ansi;
    WNDPROC wide;
};

const LONG_PTR kWndProcHandleMarker = 0xBEEF;
const int kWndProcSlots = 128;

// The default procedure; the wide one calls the ANSI one unchanged.
LRESULT PVXDefWndProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PVXDefWndProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR PVXGetDefaultWndProc();

// The handle for proc in the ANSI (wide false) or wide position. Null gives
// 0xBEEF; a handle is returned unchanged; 0 once all 128 slots are used.
LONG_PTR PVXAllocWndProc(bool wide, WNDPROC proc);
// The handle of the slot holding either procedure of upp, or 0.
LONG_PTR PVXWndProcUPPToHandle(const WndProcUPP* upp);
// The slot named by handle (possibly empty), or null for a value that is no
// handle.
const WndProcUPP* PVXHandleToWndProcUPP(LONG_PTR handle);

// Call a procedure of the other flavour, converting what the message carries
// (create records, characters). WM_MDICREATE is not supported: 0.
LRESULT PVXCallWindowProcAtoW(WNDPROC wideProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PVXCallWindowProcWtoA(WNDPROC ansiProc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Converts the wide character of a character message to the ANSI code page,
// keeping bits 16-63. *converted (may be null) tells whether the message was
// one that carries a character to convert. WM_CHAR is not one of them.
WPARAM ConvertWPARAM_WtoA(UINT message, WPARAM wParam, bool* converted);

// Null or dead window, or null proc: 0. proc may be a handle or a plain
// procedure of the call's flavour.
LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window values: 0 (get) or null (set) for a null or dead window. Setting
// GWLP_WNDPROC stores a procedure handle and returns the previous one.
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR GetWindowLongPtrW(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
