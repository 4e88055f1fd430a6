#pragma once
#include <cstdint>

class CQVSArea;
class CQVSPlayer;
class Vector;

// The server's reader of client frames and its senders. Neither reads nor
// sends anything yet: the frame formats come with server messaging. Game
// thread only.
class CQVSMessage {
public:
    CQVSMessage();
    virtual ~CQVSMessage();
    CQVSMessage(const CQVSMessage&) = delete;
    CQVSMessage& operator=(const CQVSMessage&) = delete;

    // A 'p' or 's' frame of that player; 1 when it was read. 0 here.
    virtual int HandlePlayerToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
    virtual int HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);

    // Each returns 1 when sent; 0 here.
    virtual int SendServerToPlayerShutDownServer(uint32_t playerId, uint32_t seconds);
    // Every player learns the module's new pause bits and whether they were set.
    virtual int SendServerToPlayerModule_SetPauseState(uint8_t bits, int on);
    virtual int SendServerToPlayerLoadBar_EndStallEvent(int kind, int errorCode);
    // playerId may be CNetLayer::PLAYERID_ALL_PLAYERS.
    virtual int SendServerToPlayerServerStatus(uint32_t playerId);
    // playerId may be CNetLayer::PLAYERID_ALL_SERVERADMINS.
    virtual int SendServerToServerAdminServerStatus(uint32_t playerId);
    virtual int SendServerToPlayerCharList(CQVSPlayer* player);
    virtual int SendServerToPlayerGameObjUpdate(CQVSPlayer* player);
    virtual int SendServerToPlayerGameObjUpdate_ObjControl(CQVSPlayer* player, uint64_t objectId);
    virtual int SendServerToPlayerLogin_NeedCharacter(CQVSPlayer* player);
    // Logins and the player lists.
    // playerId may be CNetLayer::PLAYERID_ALL_SERVERADMINS.
    virtual int SendServerToServerAdminPlayerList(uint32_t playerId);
    // Every player learns that the player of that id left.
    virtual int SendServerToPlayerPlayerList_Delete(uint32_t leavingPlayerId);
    virtual int SendServerToPlayerLogin_Confirm(CQVSPlayer* player);
    virtual int SendServerToPlayerModule_Info(CQVSPlayer* player);
    // classes and classLevels hold classCount (at most 2) entries.
    virtual int SendServerToPlayerLogin_CharacterQuery(CQVSPlayer* player, uint8_t classCount,
                                                       const int32_t* classes, const uint8_t* classLevels,
                                                       uint32_t experience);
    virtual int SendServerToPlayerExportReply(CQVSPlayer* player);
    virtual int SendServerToPlayerPlayModuleCharacterListResponse(uint32_t playerId, uint64_t creatureId,
                                                                  int flag);
    // Area music and ambient sound; day is 1 for the day track, 0 for the night.
    virtual int SendServerToPlayerAmbientMusicPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientMusicSetDelay(uint32_t playerId, int milliseconds);
    virtual int SendServerToPlayerAmbientMusicChangeTrack(uint32_t playerId, int day, int track, int flag);
    virtual int SendServerToPlayerAmbientBattleMusicPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientBattleMusicChange(uint32_t playerId, int track);
    virtual int SendServerToPlayerAmbientSoundLoopPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientSoundLoopChange(uint32_t playerId, int day, int track);
    virtual int SendServerToPlayerAmbientSoundVolumeChange(uint32_t playerId, int day, int volume);
    // Appends size raw bytes to the message being written; dropped here.
    virtual void WriteVOIDPtr(const void* data, uint32_t size);
    // Area weather (kind 1 rain, 2 snow, 255 none) and a visual effect at a
    // point, to that player.
    virtual int SendServerToPlayerArea_Weather(CQVSPlayer* player, uint8_t kind, int started, uint8_t chanceRain);
    virtual int SendServerToPlayerArea_VisualEffect(CQVSPlayer* player, int row, const Vector& position);
    // The area the player's creature is to enter, with its entry point and
    // facing; the client loads it and reports back.
    virtual int SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                                  const Vector& orientation, int flag);
};
