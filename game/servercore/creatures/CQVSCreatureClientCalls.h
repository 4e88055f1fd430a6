#pragma once
// What creatures read of the client application beyond the party slots and
// the GUI dialog state the server already reaches: the camera mode and the
// controller's rumble. The client installs them when the server's hooks go
// in; a call left null acts as absent (camera mode 0, no rumble), so the
// server runs headless. Game thread only.

struct CQVSCreatureClientCalls {
    // The client options' camera mode; 0.
    int (*GetCameraMode)() = nullptr;
    // Plays the numbered rumble pattern on the controller; nothing.
    void (*PlayRumblePattern)(int pattern) = nullptr;
};

extern CQVSCreatureClientCalls g_cCreatureClientCalls;
