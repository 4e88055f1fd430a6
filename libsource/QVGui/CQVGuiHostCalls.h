#pragma once
// What the GUI asks of the client that hosts it. The GUI library does not
// link the client: the client installs these calls at its service start.
// Unset, each answers neutrally. Game thread only.
#include <cstdint>

class CQVGuiPanel;

struct CQVGuiHostCalls {
    // The key code bound to the input action in the client's current input
    // class; 0 when none is bound.
    int (*GetBoundKeyCode)(uint32_t action, int* key);
    // The "KeyNameStrRef" cell of that row of the table "BindableKeys"; 0
    // when the row or the cell is missing.
    int (*GetBindableKeyName)(int row, uint32_t* strRef);
    // The client options' font size: 0 automatic, 1 small, 2 large.
    int (*GetFontSizeOption)();
    // The mouse camera-rotate toggle: on, and capture (1 capture, 0 free,
    // -1 capture when on differs from the "Mouse Look" option).
    void (*EnableMouseCameraRotateToggle)(int on, int capture);
    // The in-game GUI's HUD panel, or null.
    CQVGuiPanel* (*GetHudPanel)();
    // 1 while the title menu exists.
    int (*GetTitleMenuExists)();
    // The client's input class (3 conversation).
    int (*GetInputClass)();
    // 1 while the camera is in free look.
    int (*IsFreeLook)();
    // The client options: tool tips enabled, and their delay in seconds.
    int (*GetToolTipsEnabled)();
    float (*GetToolTipDelay)();
    // The current area's mini-game type plus 1; 0 without one.
    int (*GetMiniGamePlayingType)();
    // 1 while the load screen is shown.
    int (*IsLoadScreenVisible)();
    // The pause timer's snapshot time in microseconds.
    uint64_t (*GetPauseTimeUs)();
    // 1 while the in-game GUI's fade-override panel is shown.
    int (*IsFadeOverrideVisible)();
    // Moves the system cursor to the GUI point and tells the client.
    void (*RestoreMousePositionTo)(int x, int y);
    // Resets the in-game GUI's interface font.
    void (*UpdateInterfaceFont)();
    // The in-game GUI's screen panel of the index (0 to 7), shown or not;
    // null without one.
    CQVGuiPanel* (*GetInGameScreen)(int index);
};

extern CQVGuiHostCalls g_cQVGuiHostCalls;
// Installs calls (all unset with null).
void QVGuiInstallHostCalls(const CQVGuiHostCalls* calls);
