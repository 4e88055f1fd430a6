#pragma once
// The sound bed of a client area: the area's music (a day and a night track,
// each followed by a pause before it plays again), the battle music that
// replaces it while the party fights with a closing stinger when the fight
// ends, the looping ambient sound (a day and a night loop, each with its own
// volume) and thunder claps for the weather. It switches tracks when day
// turns to night and back and follows the server's orders. In truncated mode
// (a client option) only one stream plays: battle music before the ambient
// loop before the music. Each client area owns one. Game thread only.
#include <cstdint>

#include "CQVAmbientSound.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVCArea;
class CQVCMessage;
class CQelStreamingSoundSource;

// One row's sounds: the resource and, for music rows, three stingers; each
// upper case, empty when none.
struct CQVCAmbientSoundTrack {
    CQelString m_sResource;
    CQelString m_sStinger1;
    CQelString m_sStinger2;
    CQelString m_sStinger3;
};

// What the music stream plays in truncated mode.
enum CQVCAmbientSoundPriority {
    AMBIENT_PRIORITY_NONE = 0,
    AMBIENT_PRIORITY_MUSIC = 1,
    AMBIENT_PRIORITY_AMBIENT = 2,
    AMBIENT_PRIORITY_BATTLE = 4,
};

class CQVCAmbientSound : public CQVAmbientSound {
public:
    static const CQelString THUNDER1;
    static const CQelString THUNDER2;
    static const CQelString THUNDER_ROLLING1;
    static const CQelString THUNDER_ROLLING2;

    // Stream resource types.
    static constexpr uint16_t kTypeWav = 4;
    static constexpr uint16_t kTypeMp3 = 8;
    static constexpr uint32_t kRetryMs = 10000;
    static constexpr uint32_t kMusicFadeMs = 800;
    static constexpr uint32_t kAmbientFadeMs = 6000;
    static constexpr uint32_t kTruncatedFadeMs = 1000;
    static constexpr uint32_t kBattleReplayMs = 1000;
    static constexpr uint32_t kSwitchMs = 10;

    explicit CQVCAmbientSound(CQVCArea* area);
    ~CQVCAmbientSound() override;
    CQVCAmbientSound(const CQVCAmbientSound&) = delete;
    CQVCAmbientSound& operator=(const CQVCAmbientSound&) = delete;

    void PlayMusic(int on) override;
    void SetMusicDelay(int ms) override;
    void SetMusicDayTrack(int row, int movie) override;
    void SetMusicNightTrack(int row, int movie) override;
    void PlayBattleMusic(int on) override;
    void SetBattleMusicTrack(int row) override;
    void PlayAmbientSound(int on) override;
    void SetAmbientDayTrack(int row) override;
    void SetAmbientNightTrack(int row) override;
    void SetAmbientDayVolume(uint8_t volume);
    void SetAmbientNightVolume(uint8_t volume);

    // Reads the ambient block of the area message and the rows it names; 0
    // when it ran past the end.
    int LoadFromMessage(CQVCMessage* message);
    // Fills the track from row of "AmbientMusic" (music 1: the resource and
    // the stingers) or "AmbientSound" (music 0: the resource).
    void ReadInfo(int music, int row, CQVCAmbientSoundTrack& track);
    void StartSounds();
    // Stops the music; the ambient loop fades (immediate 0) or stops at once.
    void StopSounds(int immediate);
    void PlayTruncated(int on, int priority);
    void PlayStinger(const CQVCAmbientSoundTrack& track);
    void Update();
    // Milliseconds of pause-timer time since the last time.
    uint32_t GetTimeDiff();
    void UpdateTimeOfDay();
    // Thunder: 1 rolling (distant), 0 a clap with a strike.
    void Thunder(int rolling);

    int32_t m_bMusicOn = 1;
    int32_t m_nMusicDayTrack = 2;
    int32_t m_nMusicNightTrack = 3;
    int32_t m_bBattleOn = 0;
    int32_t m_nBattleTrack = 1;
    int32_t m_bAmbientOn = 1;
    int32_t m_nAmbientDayTrack = 1;
    int32_t m_nAmbientNightTrack = 2;
    uint8_t m_nAmbientDayVolume = 0;
    uint8_t m_nAmbientNightVolume = 0;
    CQVCAmbientSoundTrack m_cDayMusic;
    CQVCAmbientSoundTrack m_cNightMusic;
    CQVCAmbientSoundTrack m_cBattleMusic;
    CQVCAmbientSoundTrack m_cDayAmbient;
    CQVCAmbientSoundTrack m_cNightAmbient;
    int32_t m_nMusicDelay = 30000;
    uint32_t m_nMusicTimer = 0;
    uint32_t m_nLastDay = 0;
    uint32_t m_nLastTime = 0;
    CQelStreamingSoundSource* m_pMusicStream;
    CQelStreamingSoundSource* m_pAmbientStream;
    CQVCArea* m_pArea;
    int32_t m_bMusicEnabled = 1;
    int32_t m_bAmbientEnabled = 1;
    int32_t m_bStarted = 0;
    int32_t m_bIsDay = 1;
    int32_t m_nTruncatedMode = 0;
    CQVCAmbientSoundPriority m_eTruncatedPriority = AMBIENT_PRIORITY_NONE;
    CQelStreamingSoundSource* m_pStingerStream = nullptr;
    int32_t m_bAmbientFailed = 0;

private:
    const CQVCAmbientSoundTrack& CurrentMusic() const { return m_bIsDay ? m_cDayMusic : m_cNightMusic; }
    const CQVCAmbientSoundTrack& CurrentAmbient() const { return m_bIsDay ? m_cDayAmbient : m_cNightAmbient; }
    uint8_t CurrentAmbientVolume() const { return m_bIsDay ? m_nAmbientDayVolume : m_nAmbientNightVolume; }
    // 1 when the stream plays that resource (ignoring case).
    static int Plays(CQelStreamingSoundSource* stream, const CQelString& resource);
    void TakeTimeNow();
    // Sets the music timer and starts measuring it from now.
    void ArmTimer(uint32_t ms);
    void SetMusicTrack(int32_t& stored, CQVCAmbientSoundTrack& track, int row, int movie);
    void SetAmbientTrack(int32_t& stored, CQVCAmbientSoundTrack& track, int row);
};
