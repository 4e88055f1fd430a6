#pragma once
// The client application: the presentation half of the game, alive for the
// whole run (CAppManager creates it). Every operation forwards to the
// implementation object it owns.
//
// The client's services come with the client application itself. Until
// then StartServices starts only the renderer device on the render window
// and the GUI manager, a client frame does nothing, no movie ever plays, and
// a close request is confirmed at once (there is no dialog to ask with);
// events are neither captured nor played back.
// Game thread only.
#include "CQelString.h"

class CClientOptions;
class CClientQelAppInternal;
class CNetLayer;
class CQVGuiManager;
class CQelFile;
class CWorldTimer;

class CClientQelApp {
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
    virtual int GetClientLanguage();
    // Releases held keyboard modes.
    virtual void TurnOffKeyboardModal();

    virtual CClientOptions* GetClientOptions();
    virtual CQVGuiManager* GetQVGuiManager();
    // The client's end of the net layer; null while there is none.
    virtual CNetLayer* GetNetLayer();

    CClientQelAppInternal* m_pcInternal;
};

// The mouse camera-rotate toggle.
extern bool g_bMouseCameraRotateToggle;
void EnableMouseCameraRotateToggle(bool on);
