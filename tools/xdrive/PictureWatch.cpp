#include "PictureWatch.h"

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
    // A pause or a load that begins asks nothing more of the world's last
    // steps (a screen that opens with it still has to show).
    if (state != m_sState && (state == "paused" || state == "loading") && !screen)
        m_tPending = -1.0;
    if (!what.empty() && m_tPending < 0.0) {
        m_tPending = now;
        m_sPendingWhat = what;
        m_nPendingFrames = frames;
        m_tFrameAfter = frames == 0 ? now : -1.0;
    }
    // The first frame finished since the motion (without counts: the motion).
    if (m_tPending >= 0.0 && m_tFrameAfter < 0.0 && frames > m_nPendingFrames)
        m_tFrameAfter = now;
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
    char text[320];
    // Frozen: a picture read after the limit still the one shown when the
    // world moved, and read after a frame was finished since (when the game
    // counts them).
    const bool frameSince = m_tFrameAfter >= 0.0 && m_tPicture >= m_tFrameAfter;
    if (m_tPending >= 0.0 && m_tPicture - m_tPending > m_fFrozen && frameSince) {
        std::snprintf(text, sizeof text,
                      "a frozen picture: %s %.1f s ago and the window shows the same picture (unchanged for "
                      "%.1f s; the world %s, on top %s)",
                      m_sPendingWhat.c_str(), now - m_tPending, m_tChanged < 0.0 ? 0.0 : now - m_tChanged,
                      m_sState.c_str(), m_sTop.empty() ? "(none)" : m_sTop.c_str());
        m_sFault = text;
        m_bFrozen = true;
        return;
    }
    if (m_tLoad >= 0.0 && now - m_tLoad > m_fLoad) {
        std::snprintf(text, sizeof text, "a stuck load: the load screen shown for %.0f s (the limit %.0f s)",
                      now - m_tLoad, m_fLoad);
        m_sFault = text;
    }
}
