#pragma once
// What the GUI asks of the client that hosts it. The GUI library does not
// link the client: the client installs these calls at its service start.
// Unset, each answers neutrally. Game thread only.
#include <cstdint>

struct CQVGuiHostCalls {
    // The key code bound to the input action in the client's current input
    // class; 0 when none is bound.
    int (*GetBoundKeyCode)(uint32_t action, int* key);
    // The "KeyNameStrRef" cell of that row of the table "BindableKeys"; 0
    // when the row or the cell is missing.
    int (*GetBindableKeyName)(int row, uint32_t* strRef);
    // The client options' font size: 0 automatic, 1 small, 2 large.
    int (*GetFontSizeOption)();
};

extern CQVGuiHostCalls g_cQVGuiHostCalls;
// Installs calls (all unset with null).
void QVGuiInstallHostCalls(const CQVGuiHostCalls* calls);
