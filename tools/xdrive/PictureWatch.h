#pragma once
// A watchdog on the picture a player sees. Fed what the game says of its
// world (the state file's world line, or the client itself in a test that
// runs the game in its own process) and a sampled hash of the picture shown
// (read from the X server, or from the back buffer after the whole frame),
// it finds a frozen picture: a window that is not paused and whose world
// moves (its clock runs, or a screen opened or closed on top) that shows the
// same picture for longer than the limit while its frame loop goes on
// finishing frames. A frame loop that stays inside one frame (a slow
// renderer's swap or copy) is slow, not frozen: the watch counts such
// frames and their length, and takes one as a fault only when it lasts
// past kLongFrameSeconds with the picture unchanged while the world runs
// or its last step waits to be shown (a movie played inside one frame
// changes the picture and is neither). It
// also finds a load that stays on the load screen past its limit. Times
// are seconds of any steady origin; the watch reads nothing itself.
#include <cstdint>
#include <string>
#include <vector>

class PictureWatch {
public:
    static constexpr double kFrozenSeconds = 2.0;
    // A picture is hashed at most this often (the read is the cost).
    static constexpr double kSampleSeconds = 0.4;
    // The game's state file is written again at least once a second while
    // its loop finishes frames (four times a second while the world's clock
    // runs): a frame count that stands for longer is one frame taking long.
    static constexpr double kSlowFrameSeconds = 1.5;
    // A frame that takes longer with the same picture while the world runs
    // (or moved, and the picture has not answered) is a fault: the game
    // does not end its frame.
    static constexpr double kLongFrameSeconds = 20.0;

    explicit PictureWatch(double frozenSeconds = kFrozenSeconds, double loadSeconds = 120.0)
        : m_fFrozen(frozenSeconds), m_fLoad(loadSeconds) {}
    void SetLoadSeconds(double seconds) { m_fLoad = seconds; }
    // Forgets the game (a new one started).
    void Reset();

    // What the game says of its world: "none", "loading", "paused" or
    // "running" ("" when it does not say), its clock, the layout on top and
    // the frames it has finished, shown or skipped (0 when it does not say:
    // each call then stands for a finished frame, as in a test that watches
    // after each frame of its own loop). The limit counts only the time the
    // loop was finishing frames, and a picture counts as frozen only once a
    // frame was finished after the limit and the picture read after it.
    void World(const std::string& state, unsigned long long clock, const std::string& top, double now,
               unsigned long long frames = 0);
    // True when a picture is due to be read and hashed.
    bool PictureDue(double now) const { return m_tPicture < 0.0 || now - m_tPicture >= kSampleSeconds; }
    // The hash of the picture shown now.
    void Picture(uint64_t hash, double now);
    // The fault found, "" while there is none: the first one stays.
    const std::string& Fault() const { return m_sFault; }
    bool Frozen() const { return m_bFrozen; }
    // Seconds the last load has been on the load screen (0 when none is).
    double LoadSeconds(double now) const { return m_tLoad < 0.0 ? 0.0 : now - m_tLoad; }
    // Pictures hashed so far.
    unsigned long Pictures() const { return m_nPictures; }
    // Slow frames seen so far (a frame count that stood longer than
    // kSlowFrameSeconds outside a load, the picture unchanged meanwhile),
    // the longest and the last one's seconds (the time between the first
    // and the last look at the count).
    unsigned long SlowFrames() const { return m_nSlowFrames; }
    double LongestSlowFrame() const { return m_fLongestSlowFrame; }
    double LastSlowFrame() const { return m_fLastSlowFrame; }

    // A sampled hash of pixels: every step-th byte of rows of the given
    // bytes each (a cheap look that any visible change of some size alters).
    static uint64_t Hash(const uint8_t* pixels, size_t bytes, size_t step = 7);
    static uint64_t Hash(const std::vector<uint8_t>& pixels) { return Hash(pixels.data(), pixels.size()); }

private:
    void CountFrames(const std::string& state, double now, unsigned long long frames);
    void Check(double now);

    double m_fFrozen, m_fLoad;
    std::string m_sState, m_sTop, m_sFault;
    unsigned long long m_nClock = 0, m_nFrames = 0;
    bool m_bWorldSeen = false, m_bFrozen = false, m_bCounted = false;
    // The first motion of the world the picture has not answered yet; the
    // last picture read; the start of the load shown.
    double m_tPending = -1.0, m_tPicture = -1.0, m_tLoad = -1.0, m_tChanged = -1.0;
    // The first and the last look at the frame count now shown (-1: none,
    // in a load or when the game does not count); the seconds slow frames
    // took since the motion pending.
    double m_tFramesSeen = -1.0, m_tFramesLast = -1.0, m_fStalled = 0.0;
    std::string m_sPendingWhat;
    uint64_t m_nHash = 0;
    unsigned long m_nPictures = 0, m_nSlowFrames = 0;
    double m_fLongestSlowFrame = 0.0, m_fLastSlowFrame = 0.0;
};
