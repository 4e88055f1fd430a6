#pragma once
// How often the screen drawn during a load is drawn: while the load screen
// shows, a draw waits until twice the last draw's time has passed since
// that draw ended, so that drawing takes at most about a third of a load
// (the load's own work goes on between draws). Any other screen drawn
// during a load is drawn every time. Times in milliseconds.
#include <cstdint>

class LoadScreenPacer {
public:
    bool Due(bool loadScreenShown, uint32_t now) const;
    void Drawn(uint32_t start, uint32_t end);
    void Reset() { m_bDrawn = false; }

private:
    bool m_bDrawn = false;
    uint32_t m_nEnd = 0;
    uint32_t m_nTime = 0;
};
