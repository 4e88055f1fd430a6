#pragma once
// A client with its object services started the production way, over a
// hand-driven microsecond clock, a stall record and a server whose pause
// level two the client's toggle flips; the application shell's server
// services point at them. The frame runs with MainLoop.
#include <cstdint>
#include <string>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVCObject.h"
#include "CQVReentrantServerStats.h"
#include "CServerQelApp.h"

namespace clientframetest {

// A server that is only a pause level two.
class PauseServer : public CServerQelApp {
public:
    int GetPauseState(unsigned char bits) override { return (m_nPause & bits) != 0; }
    void TogglePauseState(unsigned char bits) override {
        m_nPause ^= bits;
        ++m_nToggles;
    }
    int m_nPause = 0;
    int m_nToggles = 0;
};

// The client as the shell sees it: the main menu shown is counted.
class MenuClient : public CClientQelApp {
public:
    void DisplayMainMenu(int) override { ++m_nMainMenus; }
    int m_nMainMenus = 0;
};

// A twin of any kind with a name.
class NamedTwin : public CQVCObject {
public:
    NamedTwin(uint8_t type, const char* name) : CQVCObject(type), m_sName(name) {}
    CQelString GetName() override { return m_sName; }
    void AIUpdate() override { ++m_nUpdates; }
    int LoadModel(const CResRef&, uint8_t, uint8_t) override { return 0; }
    void UnloadModel() override {}
    void UnloadModel(uint8_t) override {}
    CQelString m_sName;
    int m_nUpdates = 0;
};

class ClientFrameWorld {
public:
    ClientFrameWorld();
    ~ClientFrameWorld();
    ClientFrameWorld(const ClientFrameWorld&) = delete;
    ClientFrameWorld& operator=(const ClientFrameWorld&) = delete;

    CClientQelAppInternal* App() { return m_cClient.m_pcInternal; }
    // Moves the clock on and runs one client frame; its result.
    int Frame(double seconds);
    void Advance(double seconds);
    // Enters the object into the client table under the server id; its
    // client id.
    uint64_t Enter(CGameObject* object, uint64_t serverId);
    // Gives the client a GUI manager and an in-game GUI where it has none
    // yet (its object services make the in-game GUI); the client deletes
    // both when it goes.
    void EnsureGui();

    MenuClient m_cClient;
    PauseServer* m_pServer;
    CQVReentrantServerStats m_cStats;
    int m_nServersDestroyed = 0;
};

}  // namespace clientframetest
