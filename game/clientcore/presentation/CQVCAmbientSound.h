#pragma once
// An area's ambient music and ambient sound. The area message gives its
// settings, which are kept as read; the streams that play them come with
// the client presentation's sound code, so until then there is nothing to
// start or stop. Game thread only.
#include <cstdint>

class CQVCArea;
class CQVCMessage;

class CQVCAmbientSound {
public:
    CQVCAmbientSound();
    explicit CQVCAmbientSound(CQVCArea* area);
    virtual ~CQVCAmbientSound();

    // Reads the ambient block of the area message; 0 when it ran past the
    // end.
    virtual int LoadFromMessage(CQVCMessage* message);
    // Stops the ambient music; the ambient sound is turned off through its
    // normal play call (immediate 0) or its source is stopped at once
    // (immediate 1, as before a movie list plays).
    virtual void StopSounds(int immediate);
    virtual void StartSounds();
    virtual void Update();
    virtual void UpdateTimeOfDay();
    // Thunder: 0 near, 1 distant.
    virtual void Thunder(int distant);

    CQVCArea* m_pArea = nullptr;
    int32_t m_bMusicOn = 0;
    int32_t m_bBattleOn = 0;
    int32_t m_bAmbientOn = 0;
    int32_t m_nMusicDelay = 0;
    int32_t m_nMusicDay = 0;
    int32_t m_nMusicNight = 0;
    int32_t m_nBattle = 0;
    int32_t m_nAmbientDay = 0;
    int32_t m_nAmbientNight = 0;
    uint8_t m_nAmbientDayVolume = 0;
    uint8_t m_nAmbientNightVolume = 0;
    int32_t m_nNearThunder = 0;
    int32_t m_nDistantThunder = 0;
};
