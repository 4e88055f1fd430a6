#pragma once
#include <cstdint>

// What the client's service start asks of the application shell above it,
// installed by the shell (InstallClientShellServices) when it creates the
// application manager. A missing service counts as an empty override list
// and a display mode that needs no renderer re-initialisation; without the
// server services there is no server and no stall record.
class CQVReentrantServerStats;
class CServerQelApp;

struct CClientShellServices {
    // The n-th override folder (counted from the end when fromEnd), null
    // past the last.
    const char* (*GetOverridePath)(int n, bool fromEnd) = nullptr;
    // Re-initialises the renderer device at the display mode.
    void (*ReInitOzmara)(unsigned width, unsigned height, unsigned char bitsPerPixel, int fullScreen,
                         int unused) = nullptr;
    // The application manager's server: replaced by a new one (its
    // Initialize result), destroyed, or asked for (null when none).
    int (*CreateServer)() = nullptr;
    void (*DestroyServer)() = nullptr;
    CServerQelApp* (*GetServer)() = nullptr;
    // The stall-event record the server and the client share.
    CQVReentrantServerStats* (*GetReentrantServerStats)() = nullptr;
    // Takes the player out of the client's object-table manager.
    void (*RemovePlayerFromClientObjectTables)(uint32_t playerId) = nullptr;
    // Draws one frame of the GUI (the load screen) without a server step;
    // nothing.
    void (*UpdateScreen)(float frameTime) = nullptr;
    // Handles the window messages waiting; nothing.
    void (*PumpMessages)() = nullptr;
    // Has the renderer draw the next of its warm-up steps while a still
    // screen waits (nothing shown changes): 1 when a step ran, 0 when none
    // is left; 0.
    int (*WarmUpRenderer)() = nullptr;
    // The program is to end (the player quit); 0.
    int (*GetExitProgram)() = nullptr;
    // Marks the program to end; nothing.
    void (*ExitProgram)() = nullptr;
    // The render window has the focus; 1.
    int (*GetRenderWindowActive)() = nullptr;
    // A movie the player saw counts toward the achievements; nothing.
    void (*EvaluateAchievementMovie)(const char* movie) = nullptr;
    // The player chose a conversation reply (its row); a conversation
    // ended. Both count toward the achievements; nothing.
    void (*OnDialogOptionChosen)(int row) = nullptr;
    void (*OnEndDialog)() = nullptr;
    // The render window's key-down and typed-character handlers, as
    // playback replays a recorded key (with no window) or character; 0.
    int (*HandleWMKeyDownMessage)(unsigned key) = nullptr;
    int (*HandleWMCharMessage)(unsigned short character) = nullptr;
    // 1 while the settings enable cheats; 0 (the developer menus stay
    // closed).
    int (*GetCheatsEnabled)() = nullptr;
    // The name of the game language's folder ("French", "English", ...);
    // English when missing.
    const char* (*GetLocalizationFolderName)() = nullptr;
};
extern CClientShellServices g_cClientShellServices;

// Called with (0, step) before each of the 24 service-start steps and
// (1, step) before each of the 12 service-stop steps; null in the game.
// Tests watch the order through it.
extern void (*g_pfnClientServiceStep)(int phase, int step);
