#pragma once
// An area's ambient music and ambient sound. The sound objects behind them
// come with the client presentation; until then there is nothing to stop.
// Game thread only.

class CQVCAmbientSound {
public:
    CQVCAmbientSound();
    virtual ~CQVCAmbientSound();

    // Stops the ambient music; the ambient sound is turned off through its
    // normal play call (immediate 0) or its source is stopped at once
    // (immediate 1, as before a movie list plays).
    virtual void StopSounds(int immediate);
};
