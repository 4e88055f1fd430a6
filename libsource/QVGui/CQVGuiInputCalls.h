#pragma once
// What the GUI's controls ask of the input device: text mode for the edit
// box and stopping a key's repeat for the list box. By default each call
// goes to the game's input system (g_pQelInput), doing nothing while there
// is none; tests install recording calls in their place. Game thread only.

struct CQVGuiInputCalls {
    // Typed characters arrive as key presses while text mode is on.
    void (*KeyboardModeOn)();
    void (*KeyboardModeOff)();
    // Restarts the repeat cycle of the input event.
    void (*ClearEventRepeat)(int eventId);
};

extern CQVGuiInputCalls g_cQVGuiInputCalls;
// Installs calls; null puts back the input system's own.
void QVGuiInstallInputCalls(const CQVGuiInputCalls* calls);
