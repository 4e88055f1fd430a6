#pragma once
#include <cstdint>

#include "CClientOptions.h"
#include "CQelArrayList.h"
#include "CQelString.h"

class CClientAIMaster;
class CClientMsgSysAdmin;
class CClientQelApp;
class COzmaraInterface;
class CQVCJournal;
class CQVCMessage;
class CQVCWorldJournal;
class CQVGuiPanel;
class CQVMiniGameObjectArray;
class CQVParty;
class CQelFile;
class CQelMoviePlayer;
class CResRef;
class CServerInfo;
class CSoundSetList;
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

    // The client's services, started in 24 steps and stopped in 12
    // (CClientQelAppServices.cpp). StartServices returns 0 in every case;
    // Initialize 1; Uninitialize the result of unloading the texture pack.
    int StartServices(CClientQelApp* facade);
    int Initialize();
    int Uninitialize();
    void StopServices();
    // A frame the net layer delivers; 1 for every frame.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag);

    // Start-up settings (CClientQelAppStartup.cpp).
    void InitializeSoundOptions();
    void ReadAndSetVideoMode(int unused, int fullScreen);
    int ReadVideoModeSettings(unsigned* width, unsigned* height, uint8_t* depth, unsigned* refresh);
    int GetNearestVideoMode(unsigned width, unsigned height, uint8_t depth, unsigned refresh);
    // kind 1 windowed, 2 full screen, else the device's current state. 1 on
    // success or when the mode is in force; 0 when the index names no mode.
    int SetVideoMode(unsigned index, uint8_t kind);
    // 1 on success or when the row is in use; 0 otherwise. A failed row is
    // kept as the current one, so it is not tried again.
    int SetTexturePack(uint8_t row, int unused);
    void AddDownloadedResources();
    void LoadItemDropSoundList();
    void InitializeClientOptions();
    int InitializeMoviePlayer();
    // The drop sound of an item category; empty without a list or past it.
    CResRef GetItemDropSound(uint8_t category) const;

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
    // The "texpacks" row in use; 255 before the first and after unloading.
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

    // Set by StartServices, cleared by StopServices.
    int m_bServicesStarted;
    CClientMsgSysAdmin* m_pSysAdmin;
    CWorldTimer* m_pLevelOneTimer;
    CWorldTimer* m_pAnimationTimer;
    CServerInfo* m_pServerInfo;
    CQVCMessage* m_pQVCMessage;
    COzmaraInterface* m_pOzmaraInterface;
    CQVCJournal* m_pQuestJournal;
    CQVCWorldJournal* m_pWorldJournal;
    CSoundSetList* m_pSoundSetList;
    CQVMiniGameObjectArray* m_pMGOArray;
    CQVParty* m_pParty;
    CQelMoviePlayer* m_pMoviePlayer;
    CQVGuiPanel* m_pLoadScreen;
    CQVGuiPanel* m_pLegalScreen;
    CQVGuiPanel* m_pMainMenuPanel;
    CQVGuiPanel* m_pSecondFrontEndPanel;
    // One drop sound per "inventorysnds" row (at most 256); null until
    // loaded.
    CResRef* m_pItemDropSounds;
    uint16_t m_nNumItemDropSounds;
    CQelString m_sClientName;
    int m_nClientLanguage;
    int m_bMoviesDisabled;
    // The display mode index last set; 0xFFFFFFFF before the first.
    uint32_t m_nVideoMode;
    // Bit r set when row r (mod 32) of the surface-material table is walkable.
    uint32_t m_nHitCheckMaterialMask;
    int m_nDebugMode;
    // What the sound start asked of the sound engine: the environment-effect
    // level, software sound, and the 2D and 3D voice counts.
    int m_nSoundEnvironmentLevel;
    int m_bSoundSoftwareForced;
    int m_nSoundVoices[2];
    // Event capture: received frames are written to the open file while on.
    int m_bCaptureEvents;
    CQelFile* m_pCaptureFile;
};
