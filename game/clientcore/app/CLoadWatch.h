#pragma once
// A load that has stopped getting on. The client's frames tell the watch
// whether a load shows its load screen and how far it has come (the load
// bar, the server's load step); a load whose progress stands still for the
// time limit, over at least kMinFrames frames (a single long step of the
// load is one frame and never counts as standing still), cannot go on: the
// client then ends it with a message and the title menu.
#include <cstdint>

class CLoadWatch {
public:
    // No progress for this long ends a load (tests shorten it).
    static uint32_t s_nLimitMs;
    static const int kMinFrames = 100;

    // One client frame: loading while a load shows its screen; progress,
    // what it has come to (any change counts as going on); the time now.
    // True once the load has stood still past the limit.
    bool Frame(bool loading, uint64_t progress, uint64_t nowMs);
    // The load ended (reached its area or was given up).
    void Reset();
    // How long the watched load has stood still; 0 when none is watched.
    uint64_t StillMs(uint64_t nowMs) const;

private:
    bool m_bWatching = false;
    uint64_t m_nProgress = 0;
    uint64_t m_nSinceMs = 0;
    int m_nFrames = 0;
};
