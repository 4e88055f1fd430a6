#pragma once
// Windows-style cursors over SDL cursors: the system-cursor ids become SDL's
// system cursors, numbered cursor resources become ".cur" files of the
// resources' "Cursors" folder (listed in the resource overrides), and the
// per-thread display counter drives SDL's cursor visibility.
//
// Threads: cursors may be made and destroyed on any thread (the list has its
// lock); every SDL cursor call runs on the UI thread. The current cursor and
// the display counter belong to the calling thread, as on Windows.
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "PVXWinTypes.h"

#define IDC_ARROW_ID 32512

namespace PVX {

class Cursor {
public:
    struct Data {
        int32_t id = 0;
        std::vector<SDL_Cursor*> frames;  // owned
        std::vector<int32_t> sequence;    // frame numbers in display order
        std::vector<int32_t> rates;       // per-frame display times
    };

    // 0: null. One cursor per id for the run: a live cursor with that id is
    // returned; otherwise a Windows system-cursor id makes SDL's matching
    // system cursor. Anything else, or SDL failing, gives null.
    static Cursor* Create(int id);
    // Create(id) when that gives a cursor; else the file at path, loaded as a
    // new cursor with that id. Null on any failure.
    static Cursor* Create(const char* path, int id);
    // True when the handle names a live cursor.
    static bool IsLive(const Cursor* cursor);

    // A cursor with an id is never destroyed: false. Otherwise unlists and
    // deletes it (this is gone afterwards): true.
    bool Destroy();
    // Makes it SDL's cursor.
    void Activate();
    int32_t GetID() const { return mData.id; }

    static bool Visible();
    static void Show(bool show);

private:
    explicit Cursor(Data&& data);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    // Lists a new cursor; when a cursor with the same non-zero id got listed
    // meanwhile, frees data and returns that one.
    static Cursor* Register(Data&& data);
    static void FreeFrames(Data& data);

    Data mData;
};

// Reads an open cursor file (".cur", else the first frame of an animated
// cursor) into data: one frame, the sequence {0}, no rates.
bool LoadCursorData(Cursor::Data& data, SDL_RWops* file);

// Main thread only: hides or shows the pointer when the wanted state differs
// from the last one set (shown at start).
void PVX_NSCursorSetVisible(bool visible);

}  // namespace PVX

// name above 0xFFFF is a file name in the resources' Cursors folder; below
// it a cursor id. Every failure gives the arrow.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// Returns the calling thread's previous cursor; null hides the pointer.
HCURSOR SetCursor_Win32(HCURSOR cursor);
// Returns the new display counter; the pointer shows at 0 and above.
int ShowCursor_Win32(BOOL show);
// Null or not a live cursor: 0, last error 87. Cursors with an id: 1, kept.
BOOL DestroyCursor(HCURSOR cursor);
// A new icon object holding instance; no image is loaded.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
