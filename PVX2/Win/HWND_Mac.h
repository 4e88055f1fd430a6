#pragma once
// The object behind every window handle. A handle is valid exactly while it
// is listed in the live-window registry; every operation that takes a
// window handle checks that first. The game sees the logical size it asked
// for; the real SDL window may be larger, and the scale maps between them.
//
// Threads: windows are created, changed and destroyed on the game thread;
// the UI thread reads the registry while it translates events. The registry
// lock guards the list itself; event processing is suspended while a window
// is built, torn down or reconfigured, so the UI thread never translates
// events for a half-made window.
#include <mutex>
#include <string>
#include <vector>

#include "PVXWinTypes.h"
#include "WinMessages.h"

struct SDL_Window;

class HWND_Mac {
public:
    enum Flags : DWORD { kFlagDestroying = 1u, kFlagWideProc = 2u };
    // Bytes of fixed window values after the class's extra bytes.
    static const int kFixedValueBytes = 48;

    // window may be null (the desktop window); cls may be null (no class).
    HWND_Mac(SDL_Window* window, const WNDCLASSEXA* cls, bool wide);
    ~HWND_Mac();
    HWND_Mac(const HWND_Mac&) = delete;
    HWND_Mac& operator=(const HWND_Mac&) = delete;

    // Registry. Construction lists the window, destruction unlists it.
    static bool IsValid(HWND window);
    void Unlist();
    // A snapshot of every registered window that has an SDL window, in
    // creation order (broadcasts).
    static std::vector<HWND> GetWindowsWithSDLWindow();
    static HWND FromWinID(unsigned id);
    static HWND GetKeyFocus();
    static HWND GetMouseFocus();
    static HWND GetMain();

    SDL_Window* GetSDLWindow() const { return mWindow; }
    const WNDCLASSEXA* GetClass() const { return mClass; }
    DWORD GetOwnerThread() const { return mOwnerThread; }
    bool IsWideProc() const { return (mFlags & kFlagWideProc) != 0; }
    bool IsDestroying() const { return (mFlags & kFlagDestroying) != 0; }
    void MarkDestroying() { mFlags |= kFlagDestroying; }
    int GetLogicalWidth() const { return mLogicalWidth; }
    int GetLogicalHeight() const { return mLogicalHeight; }
    double GetScaleX() const { return mScaleX; }
    double GetScaleY() const { return mScaleY; }
    const std::string& GetTitle() const { return mTitle; }
    void SetTitle(const std::string& title) { mTitle = title; }
    HDC GetDC() const { return mDC; }
    void SetDC(HDC dc) { mDC = dc; }

    // Window values: a non-negative index addresses the pointer-sized value
    // at that byte offset of the extra block (0 when it does not fit); the
    // negative indices -4, -6, -8, -12, -16, -20, -21 address fixed slots.
    LONG_PTR GetWindowLongPtr(int index) const;
    // Stores value and returns the previous one; index -4 keeps a procedure
    // handle and switches the procedure flavour to wide or ANSI.
    LONG_PTR SetWindowLongPtr(bool wide, int index, LONG_PTR value);

    // SendMessageW for a wide procedure, else SendMessageA.
    LRESULT SendMsg(UINT msg, WPARAM wParam, LPARAM lParam);

    // Coordinates, in place: client <-> screen by the SDL window position,
    // physical <-> logical by the scale (rounded half away from zero).
    void C2S(int& x, int& y) const;
    void S2C(int& x, int& y) const;
    void P2L(int& x, int& y) const;
    void L2P(int& x, int& y) const;
    static int ScaleRounded(int value, double factor);

    void UpdateTitle();
    int SetKeyFocus();
    void CenterWindow(int display);
    void ConfigureLogical(bool fullscreen, int w, int h, int display);
    void UpdateL2P();
    void UpdateGlBackBufferSize();
    bool IsFullScreen() const;

private:
    // Byte offset and width of a window value in the extra block, or -1.
    int ValueOffset(int index, int* bytes) const;

    SDL_Window* mWindow;
    double mScaleX = 1.0;
    double mScaleY = 1.0;
    int mLogicalWidth = 0;
    int mLogicalHeight = 0;
    std::string mTitle;
    std::vector<unsigned char> mExtra;  // class extra bytes + kFixedValueBytes
    HDC mDC = nullptr;                  // made on first GetDC by the device-context code
    DWORD mOwnerThread = 0;
    const WNDCLASSEXA* mClass;
    DWORD mFlags = 0;

    static std::mutex smLock;
    static std::vector<HWND_Mac*> smHWNDs;
};
