/*
 * Gives the message pump and the class registry one shared vocabulary of message numbers, flags
 * and plain records, with no executable code. The macros are defined unconditionally, so a header
 * with its own fallbacks behind #ifndef, such as WinEventTranslation.h, has to include this one
 * ahead of them. Field order matters, because RegisterClassA fills a WNDCLASSEXA by position.
 */
#pragma once
// Window-message numbers, flags and the message-related records of the
// Windows API, as the game code and the platform layer use them.
#include "PVXWinTypes.h"

#define WM_NULL 0x0000u
#define WM_CREATE 0x0001u
#define WM_DESTROY 0x0002u
#define WM_MOVE 0x0003u
#define WM_SIZE 0x0005u
#define WM_ACTIVATE 0x0006u
#define WM_PAINT 0x000Fu
#define WM_KILLFOCUS 0x0008u
#define WM_CLOSE 0x0010u
#define WM_QUIT 0x0012u
#define WM_SHOWWINDOW 0x0018u
#define WM_SETCURSOR 0x0020u
#define WM_CHARTOITEM 0x002Fu
#define WM_WINDOWPOSCHANGED 0x0047u
#define WM_DISPLAYCHANGE 0x007Eu
#define WM_NCCREATE 0x0081u
#define WM_NCLBUTTONDOWN 0x00A1u
#define EM_SETPASSWORDCHAR 0x00CCu
#define WM_KEYDOWN 0x0100u
#define WM_KEYUP 0x0101u
#define WM_CHAR 0x0102u
#define WM_DEADCHAR 0x0103u
#define WM_SYSKEYDOWN 0x0104u
#define WM_SYSKEYUP 0x0105u
#define WM_SYSCHAR 0x0106u
#define WM_SYSDEADCHAR 0x0107u
#define WM_SYSCOMMAND 0x0112u
#define WM_TIMER 0x0113u
#define WM_MENUCHAR 0x0120u
#define WM_MDICREATE 0x0220u
#define WM_IME_CHAR 0x0286u
// By Windows convention, numbers from here to 0x7FFF are free for each window class to define.
#define WM_USER 0x0400u

// PeekMessage flags.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u

// Not a real window: PostMessage_Core and SendMessage_Core compare against this value before they
// test for a live window.
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFF)))

#define HTCLOSE 20
#define SC_CLOSE 0xF060u
// Equals the backspace character code, so TranslateMessage can use it unchanged as the WM_CHAR
// value.
#define VK_BACK 0x08u

// WINDOWPOS flags.
#define SWP_NOSIZE 0x0001u
#define SWP_NOMOVE 0x0002u

// Window-value indices of Get/SetWindowLongPtr.
#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)

typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

// Height precedes width and y precedes x, so a positional initialiser must follow that order.
typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct tagCREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTW;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS;
