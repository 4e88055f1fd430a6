#pragma once
#include <cstdint>

#include "CClientOptions.h"
#include "CQelArrayList.h"

class CClientAIMaster;
class CGameObjectArray;
class CGuiInGame;
class CNetLayer;
class CQVCModule;
class CQVGuiManager;
class CWorldTimer;

// The client application's implementation object, owned by the facade.
class CClientQelAppInternal {
public:
    CClientQelAppInternal();
    ~CClientQelAppInternal();
    CClientQelAppInternal(const CClientQelAppInternal&) = delete;
    CClientQelAppInternal& operator=(const CClientQelAppInternal&) = delete;

    void SetEvilEndingHackInProgress(int on) { m_bEvilEndingHackInProgress = on; }

    // The client objects' services: the world and pause timers, the client
    // object table, the object updater and the in-game GUI (over the GUI
    // manager when there is one); installs what the client objects ask of
    // the client and of the server. StopObjectServices destroys the objects
    // still in the table before the updater and the timers.
    void StartObjectServices();
    void StopObjectServices();
    // The id list of objects the client's hit checks ignore.
    void AddObjectToHitcheckIgnoreList(uint64_t id);
    void RemoveObjectFromHitcheckIgnoreList(uint64_t id);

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
    CWorldTimer* m_pWorldTimer;
    CWorldTimer* m_pPauseTimer;
    CGameObjectArray* m_pGameObjectArray;
    CClientAIMaster* m_pClientAIMaster;
    CGuiInGame* m_pInGameGui;
    // The client module; null until a module loads.
    CQVCModule* m_pModule;
    CQelArrayList<uint64_t> m_aHitcheckIgnoreList;
    // When the main loop last ran (milliseconds of the tick clock); 0 before
    // the first pass.
    unsigned long m_nLastPassTime;
};
