#pragma once
// A watchdog on the picture a player sees. Fed what the game says of its
// world (the state file's world line, or the client itself in a test that
// runs the game in its own process) and a sampled hash of the picture shown
// (read from the X server, or from the back buffer after the whole frame),
// it finds a frozen picture: a window that is not paused and whose world
// moves (its clock runs, or a screen opened or closed on top) that shows the
// same picture for longer than the limit. It also finds a load that stays
// on the load screen past its limit. Times are seconds of any steady
// origin; the watch reads nothing itself.
#include <cstdint>
#include <string>
#include <vector>

class PictureWatch {
public:
    static constexpr double kFrozenSeconds = 2.0;
    // A picture is hashed at most this often (the read is the cost).
    static constexpr double kSampleSeconds = 0.4;

    explicit PictureWatch(double frozenSeconds = kFrozenSeconds, double loadSeconds = 120.0)
        : m_fFrozen(frozenSeconds), m_fLoad(loadSeconds) {}
    void SetLoadSeconds(double seconds) { m_fLoad = seconds; }
    // Forgets the game (a new one started).
    void Reset();

    // What the game says of its world: "none", "loading", "paused" or
    // "running" ("" when it does not say), its clock, the layout on top and
    // the frames it has finished (0 when it does not say). A picture counts
    // as frozen only once a frame was finished after the world moved: a
    // frame still being drawn is slowness, which the hang check times.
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

    // A sampled hash of pixels: every step-th byte of rows of the given
    // bytes each (a cheap look that any visible change of some size alters).
    static uint64_t Hash(const uint8_t* pixels, size_t bytes, size_t step = 7);
    static uint64_t Hash(const std::vector<uint8_t>& pixels) { return Hash(pixels.data(), pixels.size()); }

private:
    void Check(double now);

    double m_fFrozen, m_fLoad;
    std::string m_sState, m_sTop, m_sFault;
    unsigned long long m_nClock = 0, m_nPendingFrames = 0;
    bool m_bWorldSeen = false, m_bFrozen = false;
    // The first motion of the world the picture has not answered yet; the
    // last picture read; the start of the load shown.
    double m_tPending = -1.0, m_tPicture = -1.0, m_tLoad = -1.0, m_tChanged = -1.0;
    // When the first frame after that motion was finished.
    double m_tFrameAfter = -1.0;
    std::string m_sPendingWhat;
    uint64_t m_nHash = 0;
    unsigned long m_nPictures = 0;
};
