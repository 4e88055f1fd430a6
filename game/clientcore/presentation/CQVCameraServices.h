#pragma once
// What the game camera's behaviours and the client module's camera code ask
// of the client application. InstallClientCameraServices fills it when the
// client starts its object services; a call left null acts as absent, with
// the neutral answer beside it. Game thread only.
#include <cstdint>

#include "Vector.h"

class CClientOptions;
class CClientQelAppInternal;
class CQVCCreature;

struct CQVCameraServices {
    // The user options; null (the options' defaults are then assumed).
    CClientOptions* (*GetOptions)() = nullptr;
    // The client's combat mode; 0.
    int (*GetCombatMode)() = nullptr;
    // Adds and clears hide reasons of the cursor; nothing.
    void (*HideMouse)(int reasons) = nullptr;
    void (*ShowMouse)(int reasons) = nullptr;
    // Keeps the cursor's place and puts it back there; nothing.
    void (*StoreMousePosition)() = nullptr;
    void (*RestoreMousePosition)() = nullptr;
    // Ends the line from..to before the first creature of the current area
    // whose personal space holds its end: 1 with the shortened end; 0.
    int (*ShrinkLineByCreatures)(const Vector& from, const Vector& to, Vector* end) = nullptr;
    // The client object id of the party's leader (slot 0); 0x7F000000.
    uint64_t (*GetPartyLeader)() = nullptr;
    // The party's player character; null.
    CQVCCreature* (*GetPlayerCharacter)() = nullptr;
    // The client id of the player's last target; 0x7F000000.
    uint64_t (*GetLastTarget)() = nullptr;
    // Turns a full-screen video effect on, or the current one off; nothing.
    void (*EnableVideoEffect)(int effect) = nullptr;
    void (*DisableVideoEffect)() = nullptr;
    // The input layer's mode counter (non-zero: the navigate camera flies);
    // 0.
    int (*GetHSMode)() = nullptr;
    // The client's input class (2: the GUI holds the input); 0.
    int (*GetInputClass)() = nullptr;
    // Whether the in-game GUI shows one of its screens over the area; 0.
    int (*GetScreenShown)() = nullptr;
};

extern CQVCameraServices g_cQVCameraServices;


// The production calls over the client application; Remove clears what
// Install set when the application is the one installed.
void InstallClientCameraServices(CClientQelAppInternal* app);
void RemoveClientCameraServices(const CClientQelAppInternal* app);
