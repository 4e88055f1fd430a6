#pragma once
// The one owner of the two halves of the game: the client application,
// alive for the whole run, and the server application, alive only while a
// game is played. WinMain creates it after the base object and deletes it
// at shut-down; everything else reaches it through g_pAppManager. While it
// lives it answers the world server's shell hooks (stall-event record,
// server destruction, application id, object tables, achievements, mods).
// Game thread only.
#include <cstdint>

#include "CQelString.h"

class CClientQelApp;
class CServerQelApp;
class CObjectTableManager;
class CQVReentrantServerStats;

class CAppManager {
public:
    static const uint32_t kTempBufferSize = 262144;

    CAppManager();
    ~CAppManager();
    CAppManager(const CAppManager&) = delete;
    CAppManager& operator=(const CAppManager&) = delete;

    // Replaces any server with a new one, starts its services and returns
    // its Initialize result; the server stays installed either way.
    int CreateServer(int unused);
    // Stops and deletes the server, if any.
    void DestroyServer();
    // Manager 0 (client) or 1 (server); null for any other index.
    CObjectTableManager* GetObjectTableManager(unsigned index);
    // The save-game picture, 256 pixels square, written as path (an absolute
    // file path in a save's folder) plus ".tga": 1 written, 0 refused or not
    // written, -1 no frame to draw.
    int DoSaveGameScreenShot(const CQelString& path);
    // Allocates the scratch buffer when it is absent.
    void AllocLargeTempBuffer();

    unsigned char* m_pTempBuffer;
    CClientQelApp* m_pClient;
    CServerQelApp* m_pServer;
    CObjectTableManager* m_pObjectTableManagers[2];
    // The stall-event record the server and the client share.
    CQVReentrantServerStats* m_pServerStats;
    uint32_t m_nCreationTime;
    // The server's pause state of kind 2 when the render window lost focus.
    int32_t m_bPausedBeforeDeactivation;

    // How the client and servers are made; tests put doubles here.
    static CClientQelApp* (*s_pfnNewClient)();
    static CServerQelApp* (*s_pfnNewServer)();
};

extern CAppManager* g_pAppManager;
