#pragma once
#include "CClientOptions.h"

class CNetLayer;
class CQVGuiManager;

// The client application's implementation object, owned by the facade.
class CClientQelAppInternal {
public:
    CClientQelAppInternal();
    ~CClientQelAppInternal();
    CClientQelAppInternal(const CClientQelAppInternal&) = delete;
    CClientQelAppInternal& operator=(const CClientQelAppInternal&) = delete;

    void SetEvilEndingHackInProgress(int on) { m_bEvilEndingHackInProgress = on; }

    // The ending sequence runs: the renderer re-initialises at 640 x 480 x 32
    // and movies play silent. Read directly by the shell and the movie queue.
    int m_bEvilEndingHackInProgress;
    int m_bInitialized;
    int m_bInputActive;
    unsigned m_nMouseHideReasons;
    unsigned char m_aLoadStepShares[5];
    CClientOptions m_cOptions;
    // The texture pack row last asked for.
    uint8_t m_nTexturePack;
    // 0 hardware mouse cursor, 1 software.
    int m_nMouseMode;
    CQVGuiManager* m_pGuiManager;
    CNetLayer* m_pNetLayer;
};
