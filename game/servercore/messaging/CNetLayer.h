#pragma once
// The in-process transport between the server and client applications. The
// frame exchange comes with server messaging; until then there is never a
// received frame, no player is known and the connection state never
// changes. Game thread only.
#include <cstdint>

#include "CQelString.h"

class CBaseQelApp;

// What the layer knows of one connection.
struct CNetLayerPlayerInfo {
    int32_t m_bPlayer = 0;
    int32_t m_bSysAdmin = 0;
    CQelString m_sPlayerName;
};

class CNetLayer {
public:
    enum Application : unsigned { APPLICATION_SERVER = 0x800000, APPLICATION_CLIENT = 1 };
    static const int32_t PLAYERID_ALL_PLAYERS = -9;
    static const int32_t PLAYERID_ALL_SERVERADMINS = -11;

    CNetLayer();
    virtual ~CNetLayer();
    CNetLayer(const CNetLayer&) = delete;
    CNetLayer& operator=(const CNetLayer&) = delete;

    // The application whose HandleMessage takes the received frames; 1.
    virtual int Initialize(CBaseQelApp* application);
    // 1.
    virtual int StartServerMode(const CQelString& sessionName, uint32_t maxPlayers);
    virtual void EndServerMode();
    virtual void ShutDown();
    // Drains the receive area in arrival order; does nothing with 0; 1.
    virtual int ProcessReceivedFrames(int flags);
    // Refreshes the connection state of the given application's layer.
    virtual void UpdateStatusLoop(unsigned application);
    // The connection's record; null for an unknown player.
    virtual CNetLayerPlayerInfo* GetPlayerInfo(uint32_t playerId);

    CBaseQelApp* m_pApplication;
};
