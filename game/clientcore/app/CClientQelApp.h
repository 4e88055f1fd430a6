#pragma once
// The client application: the presentation half of the game, alive for the
// whole run (CAppManager creates it). Every operation forwards to the
// implementation object it owns.
//
// The client's services come with the client application itself. Until
// then StartServices starts only the renderer device on the render window,
// the client's end of the net layer, the GUI manager and the client
// objects' services (timers, object table, updater, in-game GUI); a client
// frame drains the net layer, whose frames are dropped until the client's
// message readers exist, takes the timers' snapshots and runs the object
// updater; no movie ever plays, and a close request is
// confirmed at once (there is no dialog to ask with); events are neither
// captured nor played back.
// Game thread only.
#include "CBaseQelApp.h"
#include "CQelString.h"

class CClientAIMaster;
class CClientOptions;
class CGameObjectArray;
class CGuiInGame;
class CClientQelAppInternal;
class CNetLayer;
class CQVGuiManager;
class CQelFile;
class CWorldTimer;

class CClientQelApp : public CBaseQelApp {
public:
    CClientQelApp();
    virtual ~CClientQelApp();
    CClientQelApp(const CClientQelApp&) = delete;
    CClientQelApp& operator=(const CClientQelApp&) = delete;

    // 0 on success, non-zero on failure.
    virtual int StartServices(int flags, const CQelString& a, const CQelString& b, const CQelString& c,
                              int d);
    virtual void Initialize();
    virtual void Uninitialize();
    virtual void StopServices();
    // One client frame; non-zero when the program is to end.
    virtual int MainLoop();

    virtual void SetInputActive(int active, int flags);
    // Load-bar share of load step 0 to 4.
    virtual void SetLoadStep(int step, unsigned char share);
    virtual void BeginIntro();
    virtual void DisplayMainMenu(int first);

    virtual int IsMoviePlaying();
    virtual void CancelMovie();
    virtual void RestartMoviesIfNecessary();
    virtual void EnableMouseAtEndOfLoadModuleMovie();

    // Mouse-hide reason bits.
    virtual void HideMouse(int reasons);
    virtual void ShowMouse(int reasons);

    virtual int IsClientInitialized();
    virtual void SetEventDescriptions();
    // The window's close request: asks the player to confirm quitting.
    virtual void QueryExitProgram();
    virtual int GetCaptureEventPlayBack();
    virtual int GetCaptureEvents();
    // The capture file; null while none is open.
    virtual CQelFile* GetCaptureEventFile();
    // The client's world timer; null while there is none.
    virtual CWorldTimer* GetWorldTimer();
    // The time base of the module's frame time; null while there is none.
    virtual CWorldTimer* GetPauseTimer();
    // The client object table, the object updater and the in-game GUI;
    // each null while the client's services are not started.
    virtual CGameObjectArray* GetGameObjectArray();
    virtual CClientAIMaster* GetClientAIMaster();
    virtual CGuiInGame* GetInGameGui();
    // The objects the client's hit checks ignore.
    virtual void AddObjectToHitcheckIgnoreList(uint64_t id);
    virtual void RemoveObjectFromHitcheckIgnoreList(uint64_t id);
    virtual int GetClientLanguage();
    // Releases held keyboard modes.
    virtual void TurnOffKeyboardModal();
    // Plays a numbered rumble pattern on the game controller. Controller
    // feedback comes with the controller input; until then nothing plays.
    virtual void PlayRumblePattern(int pattern);

    virtual CClientOptions* GetClientOptions();
    // Loads the options from the settings file (the defaults when that
    // fails) and sets the renderer's gamma ramp from them; 1.
    virtual int LoadOptions(int fromMainMenu);
    // Saves the options to the settings file; 1.
    virtual int SaveOptions();
    // Switches to a texture pack (a row of the "texpacks" table). Texture
    // packs come with the start-up settings; until then the row is kept.
    virtual void SetTexturePack(uint8_t pack);
    // 0 hardware mouse cursor, 1 software. Kept for the input system, which
    // takes it at its next start.
    virtual void SetMouseMode(int mode);
    virtual CQVGuiManager* GetQVGuiManager();
    // The client's end of the net layer; null while there is none. Made and
    // initialised by StartServices, before any server's, so every server's
    // layer pairs with it.
    CNetLayer* GetNetLayer() override;

    // What the net layer sees of the client.
    void PlayerListChange(uint32_t playerId, int change, int flag) override;
    // 1; a frame with a non-zero flag is not read. 'P' frames go to the
    // server-to-player reader and 'S' frames to the administrator-reply
    // reader once client messaging provides them; until then they are dropped.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) override;
    float GetFPS() override;
    int ContinueMessageProcessing() override;
    void ShutDownToMainMenu() override;
    void* GetConnectionLib() override;
    CQelLocString* GetModuleDescription() override;
    uint32_t GetApplicationId() override;
    void SetApplicationIdsMatch(int match) override;

    CClientQelAppInternal* m_pcInternal;
};

// The mouse camera-rotate toggle.
extern bool g_bMouseCameraRotateToggle;
void EnableMouseCameraRotateToggle(bool on);
