#include "PictureWatch.h"

#include <algorithm>
#include <cstdio>

void PictureWatch::Reset() {
    const double frozen = m_fFrozen, load = m_fLoad;
    *this = PictureWatch(frozen, load);
}

uint64_t PictureWatch::Hash(const uint8_t* pixels, size_t bytes, size_t step) {
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < bytes; i += step)
        hash = (hash ^ pixels[i]) * 1099511628211ull;
    return hash;
}

void PictureWatch::World(const std::string& state, unsigned long long clock, const std::string& top,
                         double now, unsigned long long frames) {
    std::string what;
    bool screen = false;
    if (m_bWorldSeen) {
        screen =
            top != m_sTop && !top.empty() && !m_sTop.empty() && state != "loading" && m_sState != "loading";
        if (screen)
            what = "the screen on top went from " + m_sTop + " to " + top;
        else if (state == "running" && m_sState == "running" && clock != m_nClock)
            what = "the world's clock ran";
    }
    CountFrames(state, now, frames);
    // A pause or a load that begins asks nothing more of the world's last
    // steps (a screen that opens with it still has to show).
    if (state != m_sState && (state == "paused" || state == "loading") && !screen)
        m_tPending = -1.0;
    if (!what.empty() && m_tPending < 0.0) {
        m_tPending = now;
        m_sPendingWhat = what;
        m_fStalled = 0.0;
    }
    if (state == "loading" && m_tLoad < 0.0)
        m_tLoad = now;
    else if (state != "loading")
        m_tLoad = -1.0;
    m_bWorldSeen = true;
    m_sState = state;
    m_nClock = clock;
    m_sTop = top;
    Check(now);
}

// A count that stood longer than a slow frame's seconds with the picture
// unchanged, ended by the next one, was one slow frame (or a few): its part
// after the world's motion is left out of the frozen picture's limit. A
// picture that changed while the count stood was shown from inside one
// frame (a movie's), which is no slow frame.
void PictureWatch::CountFrames(const std::string& state, double now, unsigned long long frames) {
    m_bCounted = frames != 0;
    // A load runs inside one frame of the loop: its count stands all along.
    if (!m_bCounted || state == "loading") {
        m_nFrames = frames;
        m_tFramesSeen = m_tFramesLast = -1.0;
        return;
    }
    if (m_tFramesSeen >= 0.0 && frames == m_nFrames) {
        m_tFramesLast = now;
        return;
    }
    if (m_tFramesSeen >= 0.0 && frames > m_nFrames) {
        const double stood = m_tFramesLast - m_tFramesSeen;
        if (stood > kSlowFrameSeconds && m_tChanged <= m_tFramesSeen) {
            ++m_nSlowFrames;
            m_fLastSlowFrame = stood;
            m_fLongestSlowFrame = std::max(m_fLongestSlowFrame, stood);
            if (m_tPending >= 0.0)
                m_fStalled += std::max(0.0, m_tFramesLast - std::max(m_tFramesSeen, m_tPending));
        }
    }
    m_nFrames = frames;
    m_tFramesSeen = m_tFramesLast = now;
}

void PictureWatch::Picture(uint64_t hash, double now) {
    if (m_nPictures == 0 || hash != m_nHash) {
        m_tPending = -1.0;
        m_tChanged = now;
    }
    m_nHash = hash;
    m_tPicture = now;
    ++m_nPictures;
    Check(now);
}

void PictureWatch::Check(double now) {
    if (!m_sFault.empty())
        return;
    char text[400];
    const char* top = m_sTop.empty() ? "(none)" : m_sTop.c_str();
    if (m_tPending >= 0.0) {
        // Frozen: a frame finished after the limit (the time in slow frames
        // left out) and a picture read after it still the one shown when the
        // world moved. Without counts each look follows a finished frame.
        const double ended = m_bCounted ? m_tFramesSeen : m_tPicture;
        if (ended >= 0.0 && ended - m_tPending - m_fStalled > m_fFrozen && m_tPicture >= ended) {
            std::snprintf(text, sizeof text,
                          "a frozen picture: %s %.1f s ago and the window shows the same picture (unchanged for "
                          "%.1f s, %.1f s of it in slow frames; frames finished since; the world %s, on top %s)",
                          m_sPendingWhat.c_str(), now - m_tPending, m_tChanged < 0.0 ? 0.0 : now - m_tChanged,
                          m_fStalled, m_sState.c_str(), top);
            m_sFault = text;
            m_bFrozen = true;
            return;
        }
    }
    // A frame that does not end, the picture the same all along, while the
    // world runs or its last step waits to show.
    const double frame = m_bCounted && m_tFramesSeen >= 0.0 ? now - m_tFramesSeen : 0.0;
    if (frame > kLongFrameSeconds && m_tChanged <= m_tFramesSeen && (m_sState == "running" || m_tPending >= 0.0)) {
        char since[160] = "";
        if (m_tPending >= 0.0)
            std::snprintf(since, sizeof since, " since %s %.1f s ago", m_sPendingWhat.c_str(), now - m_tPending);
        std::snprintf(text, sizeof text,
                      "a frame that does not end: no frame finished for %.1f s (the limit %.0f s)%s, and the "
                      "window shows the same picture (the world %s, on top %s)",
                      frame, kLongFrameSeconds, since, m_sState.c_str(), top);
        m_sFault = text;
        return;
    }
    if (m_tLoad >= 0.0 && now - m_tLoad > m_fLoad) {
        std::snprintf(text, sizeof text, "a stuck load: the load screen shown for %.0f s (the limit %.0f s)",
                      now - m_tLoad, m_fLoad);
        m_sFault = text;
    }
}
