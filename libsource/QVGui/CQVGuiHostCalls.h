#pragma once
// What the GUI asks of the client that hosts it. The GUI library does not
// link the client: the client installs these calls at its service start.
// Unset, each answers neutrally. Game thread only.
#include <cstdint>

struct CQVGuiHostCalls {
    // The talk-table reference of the name of the key bound to the input
    // action in the client's current input class; 0 when none is bound or
    // the key has no name.
    uint32_t (*GetKeyNameStrRef)(uint32_t action);
    // The client options' font size: 0 automatic, 1 small, 2 large.
    int (*GetFontSizeOption)();
};

extern CQVGuiHostCalls g_cQVGuiHostCalls;
// Installs calls (all unset with null).
void QVGuiInstallHostCalls(const CQVGuiHostCalls* calls);
