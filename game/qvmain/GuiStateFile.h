#pragma once
// The GUI's state for a program watching the game from outside: with
// PVX_GUI_DUMP naming a file, each drawn frame whose GUI differs from the
// last one written replaces that file (written beside it, then renamed, so
// a reader never sees half of it) with the manager's state dump and its
// looks, after a first line "gui <width> <height> gamma <exponent> mouse
// <x> <y> still ... idle <n>" (the pointer where the GUI last saw it; the
// still-frame skip's state as OzmStillFrame::Describe gives it, and the
// loop frames skipped in a row, FrameLoopStillFrames: while only these
// change, the file is written again once a second). In play the file ends
// with one line per tagged object of the player's area that the client
// shows, "object <kind> <x> <y> <on> <target> <tag>": the window's point
// where the camera puts the object's centre (-1 -1 behind the camera),
// 1 when that point is in the window, 1 when it is the player's target.
// The player's own creature, untagged, has the tag "player".
// The second line tells a watcher whether the game world moves, "world
// <state> <clock>": the state "none" (no area in play), "loading" (the load
// screen shown), "paused" or "running", and the world's clock in quarter
// seconds (its coarse steps keep the file from being written anew at every
// frame only for the clock).
// Without the variable nothing is written.
#include <chrono>
#include <string>

class CClientQelApp;
class CQVGuiManager;
class CServerQelApp;

class GuiStateFile {
public:
    // At most this many object lines; longer tags are cut to kMaxTag.
    static constexpr int kMaxObjects = 256;
    static constexpr size_t kMaxTag = 64;
    // Screen points are kept within +-kMaxCoordinate.
    static constexpr int kMaxCoordinate = 99999;

    // Reads PVX_GUI_DUMP and forgets what was written.
    static void Start();
    // Writes the manager's state, and the objects of the player's area,
    // when it changed since the last write.
    static void Frame(const CQVGuiManager* manager, CClientQelApp* client = nullptr, CServerQelApp* server = nullptr);
    // The object lines for the player's area ("" out of play).
    static std::string ObjectLines(CClientQelApp* client, CServerQelApp* server, int width, int height);

    // Whether the world moves: its state and the world clock in quarter
    // seconds (0 unless running).
    struct World {
        const char* state;
        unsigned long long clock;
    };
    static constexpr unsigned long long kClockStepUs = 250000;
    static World WorldOf(CClientQelApp* client, CServerQelApp* server);
    // The line "world <state> <clock>\n".
    static std::string WorldLine(CClientQelApp* client, CServerQelApp* server);

private:
    static std::string s_sPath;
    // The last written GUI state, without the skip's line part, and that.
    static std::string s_sLast;
    static std::string s_sLastStill;
    static std::chrono::steady_clock::time_point s_tLastWrite;
};
