#pragma once
// One end of the in-process transport between the server and the client
// application. A send copies the frame into the peer's receive area; each
// application drains its own area once per pass of its main loop and hands
// every frame, in place, to its HandleMessage. There are no sockets and no
// other threads: both ends and all handlers run on the game thread.
//
// A frame in the receive area is a 32-bit little-endian payload length L,
// the payload, and 4 - (L mod 4) bytes of padding, so the next frame starts
// at start + 8 + L - (L mod 4). Frames start below kWrapMark (an index at or
// above it is read as 0) and may run past it to the end of the area.
// Undrained frames, length words and padding included, together stay below
// kMaxUndrained bytes: a send that would reach it is refused and logged.
//
// Besides the application frames the layer speaks its own two control
// frames, the connect request "XQCS" and its reply "XQCR".
#include <cstdint>

#include "CNetLayerPlayerInfo.h"
#include "CQelString.h"

class CBaseQelApp;

class CNetLayer {
public:
    // Player ids. The layer has exactly one peer and ignores them; the
    // receiving application is always told player 0.
    static constexpr uint32_t PLAYERID_INVALIDID = 0xFFFFFFFEu;
    static constexpr uint32_t PLAYERID_SERVER = 0xFFFFFFFDu;
    static constexpr uint32_t PLAYERID_ALL_PLAYERS = 0xFFFFFFF7u;
    static constexpr uint32_t PLAYERID_ALL_SERVERADMINS = 0xFFFFFFF5u;
    // The argument each application passes to UpdateStatusLoop.
    enum Application : unsigned { APPLICATION_CLIENT = 0x400000, APPLICATION_SERVER = 0x800000 };
    static constexpr uint8_t CONNECTTYPE_PLAYER = 16;

    static constexpr uint32_t kAreaSize = 131072;
    static constexpr uint32_t kWrapMark = 65536;
    // Undrained bytes must stay below this.
    static constexpr uint32_t kMaxUndrained = 65536;
    // The longest payload a sender may pass.
    static constexpr uint32_t kMaxPayload = 65536;

    CNetLayer();
    virtual ~CNetLayer();
    CNetLayer(const CNetLayer&) = delete;
    CNetLayer& operator=(const CNetLayer&) = delete;

    // Pairs the layer with the one in the pairing slot (or takes the slot)
    // and empties the receive area; then, unless already initialised (0),
    // binds the application, resets the player and connect state and
    // returns 1.
    virtual int Initialize(CBaseQelApp* application);
    // Unpairs and leaves the pairing slot to the peer; 0 when not initialised.
    virtual int ShutDown();
    // Accept connect requests; 0 when already in server mode.
    virtual int StartServerMode(const CQelString& sessionName, unsigned maxPlayers);
    // 0 when not in server mode.
    virtual int EndServerMode();

    // Appends one frame holding a copy of the payload to the peer's area.
    // 1 when sent; 0 without a peer, for a payload over kMaxPayload, or when
    // the peer's undrained frames would reach kMaxUndrained (both logged).
    virtual int SendMessageToPlayer(uint32_t playerId, uint8_t* data, uint32_t length, uint32_t flags);
    // With a non-zero argument hands every frame in the area to the
    // application (control frames to NonWindowMessages), in arrival order,
    // including frames the peer sends while a handler runs; 0 drains nothing.
    virtual void ProcessReceivedFrames(int process);
    // Drains the area as ProcessReceivedFrames does, but only control
    // frames are handled; the application's frames are dropped (while the
    // client plays back recorded frames in their place).
    void DropReceivedFrames();
    // One control frame; 0.
    virtual int NonWindowMessages(uint32_t playerId, uint8_t* data, uint32_t length);
    // Server side: answers one connect request; 1.
    virtual int HandleXQCSMessage(uint32_t playerId, uint8_t* data, uint32_t length);
    // Client side: sends the connect request "XQCS"; 0 while a connect is
    // pending. The password is not kept.
    virtual int StartConnectToSession(uint32_t playerId, const CQelString& name, const CQelString& password,
                                      uint32_t unused, uint32_t type);
    // With APPLICATION_CLIENT an accepted connect returns to idle; 1.
    virtual int UpdateStatusLoop(unsigned application);
    // The layer's one record, whatever the id.
    virtual CNetLayerPlayerInfo* GetPlayerInfo(uint32_t playerId);
    virtual void SetUpPlayBackConnection();

    // Bytes of undrained frames, the frame being handled included.
    uint32_t GetUndrainedBytes() const { return m_nUndrained; }
    // The bytes a frame of that payload length takes in the area.
    static uint32_t FrameSize(uint32_t length) { return 8 + length - (length % 4); }

    uint8_t m_aReceiveArea[kAreaSize];
    uint32_t m_nReadIndex;
    uint32_t m_nWriteIndex;
    CBaseQelApp* m_pApplication;
    CNetLayer* m_pPeer;
    int32_t m_bInitialized;
    CNetLayerPlayerInfo m_cPlayerInfo;
    int32_t m_bServerMode;
    CQelString m_sSessionName;
    // Connection types 16, 32 and 64, in that order; nothing sets them.
    CQelString m_sSessionPasswords[3];
    // Client side.
    int32_t m_bConnecting;
    uint32_t m_nConnectType;
    int32_t m_bAccepted;

private:
    // Stores the frame at the write index; the limits are checked.
    void PlaceFrame(const uint8_t* data, uint32_t length);
    void DrainReceivedFrames(int handApplicationFrames);
    void ResetState();

    uint32_t m_nUndrained;
    int32_t m_bDraining;
};

// The first initialised layer; the next one pairs with it.
extern CNetLayer* g_pcTmpNetLayer;
