#pragma once
// The game's entry on the game thread: start-up, the frame loop and
// shut-down, the render window's procedure and focus handling, renderer
// re-initialisation for a new display mode, and the frame drawn while long
// operations block the frame loop. Everything here runs on the game thread.
#include "CQelSound.h"  // g_bDisableSound, the "Disable Sound" setting
#include "PVXWinTypes.h"

class CQelString;

extern HINSTANCE g_hInst;
// Ends the frame loop when non-zero.
extern int g_bExitProgram;
// 0: none; otherwise the renderer is re-initialised at the next frame
// (2: full screen).
extern int g_nReInitializing;
// Target frame rate; 0 or less: no cap.
extern float displayFPS;
extern int g_bRenderWindowActive;
extern int g_bKillFocusWorked;
extern int g_bActivationDueToFullScreenMovie;
extern int g_bActivationDueToAnyMovie;
extern DWORD g_nWindowDeactivationTickCount;
extern int g_nMouseTrails;
extern int g_nScreenSaverEnabled;
// Milliseconds of the last client and server main loop.
extern float g_ClientUpdateTime;
extern float g_ServerUpdateTime;
// The user default "MacShowFPS".
extern bool g_bMacShowFPS;

int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int show);
int InitGameApp(HINSTANCE instance, int show);
int InitOpenGLWindow(HINSTANCE instance, int show);
LRESULT WinMessageHandler(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes and handles every pending window message; a quit message sets
// g_bExitProgram. The renderer calls it during long draws.
void messagepump();
// One pass of the frame loop; false once a quit message was taken (its
// exit code in *exitCode).
bool FrameLoopPass(WPARAM* exitCode);

void ReInitOzmara(unsigned width, unsigned height, unsigned char bitsPerPixel, int fullScreen, int unused);
// The renderer made anew when a start or a change of the display asked for
// it (g_nReInitializing), as the frame loop does before each frame.
void ReInitOzmaraIfAsked();
void UpdateScreen(float timeStep, int runServer, int guiOnly);
void ActivateRenderWindow();
void DeactivateRenderWindow(int moviePlaying);
void StoreMouseTrailsState();
void StoreScreenSaverState();
void RestoreMouseTrailsAndScreenSaver();
void SetupOpenGL();
void SetClearColor(char* text);
const char* ClearLogCounters(char*);
const char* DumpLogCounters(char*);
void ChangeResolutionForMovie();
void RestoreResolutionFromMovie();
void HandleLoadError(unsigned long);

// Reads "Disable Sound" of "Sound Options" in the settings file into
// g_bDisableSound, writing "0" when the key is absent.
void ReadDisableSoundSetting();

// The settings file.
extern const char* const kSettingsIniName;

// Called with each start-up step's number (1 to 20) before the step runs;
// null in the game. Tests watch the start-up through it.
extern void (*g_pfnWinMainStartupStep)(int step);
