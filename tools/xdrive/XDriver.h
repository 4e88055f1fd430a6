#pragma once
// A program's top window driven from outside through the X server, as a
// player and a window manager reach it: XTest pointer and key events at
// points of the window, its pixels read back with XGetImage, and the
// WM_DELETE_WINDOW message a window manager sends for its close button.
// Points are the window's own pixels, (0, 0) at its top left. A program
// that puts its window up anew (a new pixel format needs a new window) is
// followed to the new one, which takes the input focus.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

class XDriver {
public:
    XDriver() = default;
    ~XDriver();
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;

    // Connects to the display (":N"); 0 without it or its XTest extension.
    int Open(const std::string& display);
    // Leaves the display (before its server ends: Xlib ends a program whose
    // server went away under an open connection).
    void Disconnect();
    // Takes the shown top window the process put up (its _NET_WM_PID); 0
    // while it has none.
    int FindWindowOf(pid_t pid);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }

    // Gives the window the input focus, as a window manager does when the
    // player clicks into it.
    int Focus();
    void MoveTo(int x, int y);
    // A press and release of the left button at the point, the pointer
    // moved there first and left a moment to arrive.
    void Click(int x, int y);
    // Presses (down) or lets go of the mouse button (1 left, 2 middle, 3
    // right, 4 and 5 the wheel's turns up and down) where the pointer is.
    void Button(int button, bool down);
    // A press and release of the key of the X key symbol name ("Escape",
    // "Return", "w").
    int Key(const char* keysymName);
    // Holds the key down for the seconds.
    int HoldKey(const char* keysymName, double seconds);
    // 1 when the X key symbol name is one X knows.
    static int KnownKey(const char* keysymName);
    // Gives each symbol the keyboard lacks (an accented letter, say) a
    // spare key code, as a tool that types such text does; before the
    // program to be driven starts, which reads the keyboard's mapping once
    // (SDL 2 mishandles a mapping changed under it). 0 when a name is not
    // one X knows or no key code is free.
    int BindKeys(const std::vector<std::string>& keysymNames);
    // Presses (down) or lets go of the key; 0 for a name the keyboard lacks.
    // A key pressed again waits until kRepressGapMs have passed since its
    // release, as a hand does: SDL's X input takes a press that comes
    // within 2 ms of a release of the same key for the key's auto-repeat,
    // and drops the release.
    int KeyState(const char* keysymName, bool down);
    static constexpr int kRepressGapMs = 15;
    // The window's pixels, RGB from the top row down; 0 when the read fails.
    int Read(std::vector<uint8_t>& rgb);
    // Sends the window manager's close request to the window.
    int Close();

private:
    int Sync();
    // The window still shown, else the process's window shown now; 0
    // without one.
    int Follow();
    int GiveFocus();
    _XDisplay* m_pDisplay = nullptr;
    unsigned long m_nWindow = 0;
    pid_t m_nPid = 0;
    int m_nWidth = 0, m_nHeight = 0;
    std::chrono::steady_clock::time_point m_aReleased[256] = {};  // by key code
};
