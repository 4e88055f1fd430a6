#pragma once
#include <cstdint>

#include "CQVAmbientSound.h"
#include "CQelArrayList.h"

class CQVSMessage;
class CResGFF;
struct CResStruct;

// An area's music and ambient-sound settings on the server. Each change is
// stored and sent to every player whose creature stands in the area. The
// three on/off flags are neither loaded nor saved. Owned by its area. Game
// thread only.
class CQVSAmbientSound : public CQVAmbientSound {
public:
    // Bytes PackIntoMessage writes.
    static constexpr int PACKED_SIZE = 38;

    explicit CQVSAmbientSound(uint64_t areaId);

    void PlayMusic(int on) override;
    void SetMusicDelay(int milliseconds) override;
    void SetMusicDayTrack(int track, int flag) override;
    void SetMusicNightTrack(int track, int flag) override;
    void PlayBattleMusic(int on) override;
    void SetBattleMusicTrack(int track) override;
    void PlayAmbientSound(int on) override;
    void SetAmbientDayTrack(int track) override;
    void SetAmbientNightTrack(int track) override;
    // 0 to 100; other values are ignored.
    void SetAmbientDayVolume(int volume);
    void SetAmbientNightVolume(int volume);

    // 1 when the last field ("AmbientSndNitVol") was present.
    int Load(CResGFF* gff, CResStruct* s);
    int Save(CResGFF* gff, CResStruct* s);
    // The ambient-sound block of the area message.
    void PackIntoMessage(CQVSMessage* message);
    // Ids of the players whose creature stands in this area; their count.
    int GetPlayersInArea(CQelArrayList<uint32_t>* players);

    int32_t m_bMusicPlaying;
    int32_t m_nMusicDelay;  // ms between plays
    int32_t m_nMusicDayTrack;
    int32_t m_nMusicNightTrack;
    int32_t m_bBattleMusicPlaying;
    int32_t m_nBattleMusicTrack;
    int32_t m_bAmbientPlaying;
    int32_t m_nAmbientDayTrack;
    int32_t m_nAmbientNightTrack;
    uint8_t m_nAmbientDayVolume;  // 0 to 100
    uint8_t m_nAmbientNightVolume;
    uint64_t m_oidArea;

private:
    // Calls send for every player in the area with the server's message object.
    template <typename Send>
    void SendToPlayersInArea(Send send);
};
