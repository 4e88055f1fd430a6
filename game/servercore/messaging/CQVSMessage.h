#pragma once
#include <cstdint>
#include <vector>

class CQVSArea;
class CQVSPlayer;
class CQelLocString;
class CQelString;
class Vector;

// The server's message object: it stamps and sends every server-to-player
// frame and writes and reads the server forms of object ids and localized
// strings. The readers of client frames and most senders are not built yet
// and report 0. Game thread only.
//
// A server-to-player frame is 'P', a major, a minor and the body; the body
// is written after the three header bytes CreateWriteMessage reserves.
class CQVSMessage {
public:
    // The bit the server sets on its object ids on the wire, and the no-object id.
    static constexpr uint64_t kServerIdBit = 0x80000000u;
    static constexpr uint64_t kInvalidObjectId = 0x7F000000u;
    static constexpr uint32_t kNoStringRef = 0xFFFFFFFFu;
    static constexpr uint32_t kHeaderSize = 3;

    CQVSMessage();
    virtual ~CQVSMessage();
    CQVSMessage(const CQVSMessage&) = delete;
    CQVSMessage& operator=(const CQVSMessage&) = delete;

    // Stamps 'P', major and minor into bytes 0 to 2 of the frame and sends
    // it through the server's net layer; the net layer's result, 0 without a
    // server or a paired client. Length 0 sends the 3-byte header alone; a
    // null frame, or one too short for the header, sends nothing (0).
    int SendServerToPlayerMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint8_t* frame,
                                  uint32_t length);
    // An object id as 8 bytes little-endian with bit 31 set; the no-object
    // id goes out unchanged.
    void WriteOBJECTIDServer(uint64_t id);
    // 8 bytes little-endian, bits 0 to 30 kept. Fewer than 8 bytes left: 0,
    // and the read position moves past the end (MessageReadOverflow).
    uint64_t ReadOBJECTIDServer();
    // The text for the write message's player (then language 0, the module
    // language, the first stored text) as BOOL 0 and the text; else, with a
    // string reference, BOOL 1, the gender as a BYTE and the reference as a
    // DWORD; else BOOL 0 and the empty text. Nothing without a server.
    void WriteCQelLocStringServer(CQelLocString& text, uint8_t gender);
    // Both strings resolved for the player, joined with one blank when both
    // are non-empty. 1; 0 with out empty without a server.
    int GetLocStringServer(uint32_t playerId, CQelLocString& first, CQelLocString& second, CQelString& out,
                           uint8_t gender);
    // The string's own text for the player (no time), else the talk table's
    // text with the spoken length of its sound added to seconds. 1; 0 with
    // out empty and seconds 0 without a server.
    int GetLocStringServerTime(uint32_t playerId, CQelLocString& text, CQelString& out, float& seconds,
                               uint8_t gender);

    // The body buffer the server forms are written into and read from.
    // Numbers are little-endian; a string is a DWORD length and its bytes.
    // Starts a write message: the three header bytes are reserved, and
    // localized strings are written in the language of that player.
    void CreateWriteMessage(uint32_t sizeHint, uint32_t playerId, int flag);
    // 1 with the buffer and its length (header included) when anything was
    // written, else 0 with a null buffer; ends the write message. The
    // buffer stays valid until the next write or CreateWriteMessage.
    int GetWriteMessage(uint8_t** data, uint32_t* length);
    uint32_t PeekAtWriteMessageSize() const { return static_cast<uint32_t>(m_aWriteBuffer.size()); }
    void WriteBYTE(uint8_t value);
    void WriteDWORD(uint32_t value);
    // The 32-bit value as given.
    void WriteBOOL(int value);
    void WriteCQelString(const CQelString& text);
    // Installs a body to read from its start; not copied.
    void SetReadMessage(const uint8_t* data, uint32_t length, uint32_t playerId, int flag);
    // 1 once a read went past the end.
    int MessageReadOverflow() const { return m_nReadPosition > m_nReadSize; }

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
    // Appends size raw bytes to the message being written.
    virtual void WriteVOIDPtr(const void* data, uint32_t size);
    // Area weather (kind 1 rain, 2 snow, 255 none) and a visual effect at a
    // point, to that player.
    virtual int SendServerToPlayerArea_Weather(CQVSPlayer* player, uint8_t kind, int started, uint8_t chanceRain);
    virtual int SendServerToPlayerArea_VisualEffect(CQVSPlayer* player, int row, const Vector& position);
    // The area the player's creature is to enter, with its entry point and
    // facing; the client loads it and reports back.
    virtual int SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                                  const Vector& orientation, int flag);

private:
    std::vector<uint8_t> m_aWriteBuffer;
    uint32_t m_nWritePlayerId;
    const uint8_t* m_pReadBuffer;
    uint32_t m_nReadSize;
    uint32_t m_nReadPosition;
};
