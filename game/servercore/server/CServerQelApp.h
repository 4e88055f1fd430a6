#pragma once
// The server application: the authoritative half of the game, which exists
// only while a game is played (CAppManager creates and destroys it). The
// world simulation itself comes with the world server; until then its
// services start nothing and a server frame does nothing. Game thread only.

class CServerQelApp {
public:
    CServerQelApp();
    virtual ~CServerQelApp();
    CServerQelApp(const CServerQelApp&) = delete;
    CServerQelApp& operator=(const CServerQelApp&) = delete;

    // Called once right after construction.
    virtual void StartServices();
    // 1 on success.
    virtual int Initialize();
    // One server frame; non-zero asks the program to exit.
    virtual int MainLoop();
    virtual void Uninitialize();
    virtual void StopServices();

    // Pause reasons are bits 0 to 7 (reason 2: the window lost focus).
    // Non-zero while reason is set.
    virtual int GetPauseState(unsigned char reason);
    virtual void SetPauseState(unsigned char reason, int paused);

private:
    unsigned m_nPauseReasons = 0;
};
