#pragma once
// Windows-style windows and displays over SDL windows. The game sees its
// logical size; full screen never changes the display's mode: the window
// covers the display at the desktop resolution and the logical-size back
// buffer is scaled to it, while that display reports the logical size as
// its own. May be called from the game thread: the SDL calls behind them run
// on the UI thread.
#include <SDL2/SDL.h>

#include "HWND_Mac.h"
#include "PVXWinTypes.h"

#define CW_USEDEFAULT (static_cast<int>(0x80000000))

#define CDS_FULLSCREEN 0x00000004u
#define DISP_CHANGE_SUCCESSFUL 0
#define DISP_CHANGE_FAILED (-1)
#define ENUM_CURRENT_SETTINGS 0xFFFFFFFFu
#define ENUM_REGISTRY_SETTINGS 0xFFFFFFFEu

#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFREQUENCY 0x00400000u
#define DM_DISPLAYFIXEDOUTPUT 0x20000000u

#define SPI_GETSCREENSAVETIMEOUT 14
#define SPI_GETSCREENSAVEACTIVE 16
#define SPI_GETWORKAREA 48
#define SPI_GETFONTSMOOTHING 74
#define SPI_GETWHEELSCROLLLINES 104
#define SPI_GETSCREENSAVERRUNNING 114

// The display part of the Windows display-mode record.
typedef struct _devicemodeA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINT dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
} DEVMODEA, *LPDEVMODEA;

// Windows. Class names may be atoms (values up to 0xFFFF). The position is
// ignored: windows open centred on display 0; CW_USEDEFAULT sizes take
// display 0's logical size.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int w,
                     int h, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND _CreateWindowEx_Core(bool wide, DWORD exStyle, const void* className, const void* windowName,
                          DWORD style, int x, int y, int w, int h, HWND parent, HMENU menu,
                          HINSTANCE instance, LPVOID param);
// 0 for a null, unlisted or already dying window.
BOOL DestroyWindow(HWND window);
// Made on first use; no SDL window; display 0's logical size.
HWND GetDesktopWindow();
// Whether the window was shown; raises it for the showing commands. Never
// hides, minimises or maximises.
BOOL ShowWindow_Win32(HWND window, int command);
// Position and z-order are ignored; resizes the logical size unless the
// window is full screen or flags hold SWP_NOSIZE.
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL PtInRect_Win32(const RECT* rect, POINT point);

// Display modes: the current mode (ENUM_CURRENT_SETTINGS) reports the
// logical size; listed modes are display 0's that fit the desktop. 0 for a
// device name or a null record.
BOOL EnumDisplaySettingsA(LPCSTR device, DWORD index, DEVMODEA* mode);
// flags CDS_FULLSCREEN or 0; anything else, or no window, gives -1.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
BOOL SystemParametersInfoA(UINT action, UINT param, void* pv, UINT ini);

// The union of the bounds of every display, starting from display 0's.
void PVXGetDesktopBounds(SDL_Rect* bounds);
// Whether w by h is a scaled (HiDPI) mode of the display; unless anySize,
// only sizes above 2048 by 1280 can be.
bool PVXIsResolutionHiDPI(int display, int w, int h, bool anySize);

namespace PVX {
namespace Display {

// SDL's bounds of the display, with the logical size of a window full
// screen on it. SDL's result.
int GetLogicalBounds(SDL_Rect& bounds, int display);
void GetVirtualLogicalBounds(SDL_Rect& bounds);
// The first listed window full screen on the display, or null.
HWND GetFullScreenHwnd(int display);

}  // namespace Display

// What the windows need of the event translation (pointer mode and clip),
// installed by it at start-up; null entries do nothing.
struct WindowEventHooks {
    void (*UpdateMouseMode)() = nullptr;
    BOOL (*ClipCursor)(const RECT* rect) = nullptr;
};
extern WindowEventHooks gWindowEventHooks;

}  // namespace PVX
