/*
 * Drives one window of another process over a single X connection. Open comes first, then
 * FindWindowOf, which stores the window, its size and the process id that the later calls rely on.
 * Calls that need the window go through Follow, which searches again by process id when the stored
 * window is gone or hidden. Input is sent as XTest events and followed by Sync, so the server has
 * processed it before the call returns. Most methods report 1 for success and 0 for failure.
 */
#include "XDriver.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <thread>

namespace {

// The X calls fail soft: a window that went away between two calls gives
// an error the caller sees as a failed read, not the end of the process.
int IgnoreXError(Display*, XErrorEvent*) {
    // Returning is enough to carry on; Xlib's default handler would print the error and exit.
    return 0;
}

// The process id the window was tagged with, 0 without one.
pid_t WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        // Xlib hands back format 32 items as C longs, even where a long has 64 bits, hence the
        // read through unsigned long.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

// A key code of the keyboard that carries no symbol, given the symbol
// (as a tool that types text a keyboard lacks does); 0 when none is free.
KeyCode BindSpareKey(Display* display, KeySym symbol) {
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    if (map == nullptr)
        return 0;
    KeyCode spare = 0;
    // The map holds perCode symbols for each code, beginning at low: with low = 8 and perCode = 7,
    // code 10 starts at index 14. A code is spare only if its whole row is empty.
    for (int code = high; code >= low && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty)
            spare = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (spare == 0)
        return 0;
    // The same symbol with and without Shift, so the state of Shift does not change what the key
    // gives.
    KeySym both[2] = {symbol, symbol};
    XChangeKeyboardMapping(display, spare, 2, both, 1);
    XSync(display, False);
    return spare;
}

// The position of the mask's lowest set bit: 0xff00 gives 8. An empty mask gives 0 instead of
// looping forever.
int ChannelShift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XDriver::~XDriver() {
    Disconnect();
}

void XDriver::Disconnect() {
    if (m_pDisplay != nullptr)
        XCloseDisplay(m_pDisplay);
    // Cleared so that a second call, such as the destructor's after an explicit Disconnect, does
    // nothing.
    m_pDisplay = nullptr;
    m_nWindow = 0;
}

int XDriver::Open(const std::string& display) {
    // Xlib keeps one error handler for the whole process, so this replaces it for other X
    // connections too.
    XSetErrorHandler(IgnoreXError);
    m_pDisplay = XOpenDisplay(display.c_str());
    if (m_pDisplay == nullptr)
        return 0;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(m_pDisplay, &event, &error, &major, &minor) ? 1 : 0;
}

int XDriver::FindWindowOf(pid_t pid) {
    if (m_pDisplay == nullptr)
        return 0;
    const Atom pidAtom = XInternAtom(m_pDisplay, "_NET_WM_PID", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &children, &count))
        return 0;
    m_nWindow = 0;
    // Kept even when no window is found below.
    m_nPid = pid;
    // The last listed is the top of the stacking order.
    for (unsigned i = count; i-- > 0 && m_nWindow == 0;) {
        XWindowAttributes attributes;
        // Only direct children of the root are looked at. The size test passes over windows one
        // pixel wide or high.
        if (WindowPid(m_pDisplay, children[i], pidAtom) == pid &&
            XGetWindowAttributes(m_pDisplay, children[i], &attributes) &&
            attributes.map_state == IsViewable && attributes.width > 1 && attributes.height > 1) {
            m_nWindow = children[i];
            m_nWidth = attributes.width;
            m_nHeight = attributes.height;
        }
    }
    if (children != nullptr)
        XFree(children);
    return m_nWindow != 0 ? 1 : 0;
}

int XDriver::Sync() {
    XSync(m_pDisplay, False);
    return 1;
}

int XDriver::Focus() {
    return Follow() ? GiveFocus() : 0;
}

int XDriver::GiveFocus() {
    XRaiseWindow(m_pDisplay, m_nWindow);
    XSetInputFocus(m_pDisplay, m_nWindow, RevertToParent, CurrentTime);
    return Sync();
}

int XDriver::Follow() {
    if (m_pDisplay == nullptr || m_nWindow == 0)
        return 0;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(m_pDisplay, m_nWindow, &attributes) && attributes.map_state == IsViewable)
        return 1;
    // Gone or hidden: the window the process shows now, focused as a
    // window manager focuses a window just shown.
    const unsigned long before = m_nWindow;
    // FindWindowOf sets m_nWindow to 0 on a miss, and Follow gives up at once on 0; putting the
    // old id back is what lets a later call search again.
    if (m_nPid <= 0 || !FindWindowOf(m_nPid)) {
        m_nWindow = before;  // looked for again at the next call
        return 0;
    }
    // Focus is given only when the window has changed, so following an unchanged one does not
    // raise it.
    return m_nWindow == before || GiveFocus();
}

void XDriver::MoveTo(int x, int y) {
    if (!Follow())
        return;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest takes root coordinates: for a window at (100, 50), the point (10, 20) becomes (110,
    // 70).
    XTranslateCoordinates(m_pDisplay, m_nWindow, DefaultRootWindow(m_pDisplay), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(m_pDisplay, -1, rootX, rootY, 0);
    Sync();
}

void XDriver::Click(int x, int y) {
    if (m_pDisplay == nullptr)
        return;
    MoveTo(x, y);
    usleep(150000);
    XTestFakeButtonEvent(m_pDisplay, 1, True, 0);
    Sync();
    usleep(100000);
    XTestFakeButtonEvent(m_pDisplay, 1, False, 0);
    Sync();
}

void XDriver::Button(int button, bool down) {
    if (m_pDisplay == nullptr || button < 1 || button > 5)
        return;
    XTestFakeButtonEvent(m_pDisplay, static_cast<unsigned>(button), down ? True : False, 0);
    Sync();
}

int XDriver::BindKeys(const std::vector<std::string>& keysymNames) {
    if (m_pDisplay == nullptr)
        return 0;
    for (const std::string& name : keysymNames) {
        const KeySym symbol = XStringToKeysym(name.c_str());
        if (symbol == NoSymbol)
            return 0;
        // A symbol that already has a key keeps it. Bindings made before a failing name stay in
        // place.
        if (XKeysymToKeycode(m_pDisplay, symbol) == 0 && BindSpareKey(m_pDisplay, symbol) == 0)
            return 0;
    }
    return 1;
}

int XDriver::KnownKey(const char* keysymName) {
    return XStringToKeysym(keysymName) != NoSymbol ? 1 : 0;
}

int XDriver::KeyState(const char* keysymName, bool down) {
    if (m_pDisplay == nullptr)
        return 0;
    // Key events go to whichever window has the focus, so a replaced window must be followed, and
    // focused, first.
    Follow();
    const KeySym symbol = XStringToKeysym(keysymName);
    const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(m_pDisplay, symbol) : 0;
    if (code == 0)
        return 0;
    // Only a press waits: after a release at 100 ms, a press at 105 ms is held back until 115 ms.
    // A key not yet released has the clock's epoch here and normally goes straight through.
    const auto ready = m_aReleased[code] + std::chrono::milliseconds(kRepressGapMs);
    if (down)
        std::this_thread::sleep_until(ready);
    XTestFakeKeyEvent(m_pDisplay, code, down ? True : False, 0);
    const int synced = Sync();
    // Stamped after the sync, so the gap counts from when the server has handled the release.
    if (!down)
        m_aReleased[code] = std::chrono::steady_clock::now();
    return synced;
}

int XDriver::HoldKey(const char* keysymName, double seconds) {
    if (!KeyState(keysymName, true))
        return 0;
    usleep(static_cast<useconds_t>(seconds * 1000000.0));
    return KeyState(keysymName, false);
}

int XDriver::Key(const char* keysymName) {
    return HoldKey(keysymName, 0.1);
}

int XDriver::Read(std::vector<uint8_t>& rgb) {
    if (!Follow())
        return 0;
    XImage* image = XGetImage(m_pDisplay, m_nWindow, 0, 0, static_cast<unsigned>(m_nWidth),
                              static_cast<unsigned>(m_nHeight), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    // The masks tell where each channel sits, so the loop is not tied to one pixel layout. Each
    // value is scaled to 0..255 by its channel's maximum: for the mask 0xf800 the shift is 11 and
    // the maximum 31, so 31 gives 255 and 16 gives 131.
    const int rs = ChannelShift(image->red_mask), gs = ChannelShift(image->green_mask),
              bs = ChannelShift(image->blue_mask);
    const unsigned long rm = image->red_mask >> rs, gm = image->green_mask >> gs, bm = image->blue_mask >> bs;
    rgb.resize(static_cast<size_t>(m_nWidth) * static_cast<size_t>(m_nHeight) * 3);
    size_t at = 0;
    for (int y = 0; y < m_nHeight; ++y) {
        for (int x = 0; x < m_nWidth; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            rgb[at++] = static_cast<uint8_t>(rm != 0 ? ((pixel >> rs) & rm) * 255 / rm : 0);
            rgb[at++] = static_cast<uint8_t>(gm != 0 ? ((pixel >> gs) & gm) * 255 / gm : 0);
            rgb[at++] = static_cast<uint8_t>(bm != 0 ? ((pixel >> bs) & bm) * 255 / bm : 0);
        }
    }
    XDestroyImage(image);
    return 1;
}

int XDriver::Close() {
    if (!Follow())
        return 0;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_nWindow;
    event.xclient.message_type = XInternAtom(m_pDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_pDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Only asks: a result of 1 means the request was sent, not that the program has closed.
    XSendEvent(m_pDisplay, m_nWindow, False, NoEventMask, &event);
    return Sync();
}
