#pragma once

// The music and ambient-sound operations an area offers, shared by the
// server's area (which stores and forwards them) and the client's (which
// plays them). Tracks are rows of the music and ambient-sound tables.
class CQVAmbientSound {
public:
    virtual ~CQVAmbientSound() = default;
    virtual void PlayMusic(int on) = 0;
    virtual void SetMusicDelay(int milliseconds) = 0;
    virtual void SetMusicDayTrack(int track, int flag) = 0;
    virtual void SetMusicNightTrack(int track, int flag) = 0;
    virtual void PlayBattleMusic(int on) = 0;
    virtual void SetBattleMusicTrack(int track) = 0;
    virtual void PlayAmbientSound(int on) = 0;
    virtual void SetAmbientDayTrack(int track) = 0;
    virtual void SetAmbientNightTrack(int track) = 0;
};
