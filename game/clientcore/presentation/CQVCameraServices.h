#pragma once
// What the game camera's behaviours and the client module's camera code ask
// of the client application, and the seams through which the special
// cameras (conversation, free look, combat, navigate) are made and fed.
// InstallClientCameraServices fills the application's part when the client
// starts its object services; a call left null acts as absent, with the
// neutral answer beside it. The special cameras come with their own code;
// until then their seam stays empty and no special camera is made. Game
// thread only.
#include <cstdint>

#include "Vector.h"

class CCameraSettings;
class CClientOptions;
class CClientQelAppInternal;
class COzmBehavior;
class COzmObject;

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
};

extern CQVCameraServices g_cQVCameraServices;

// The special cameras, each made for the game camera object.
struct CQVCSpecialCameras {
    COzmBehavior* (*NewDialogCamera)(COzmObject* camera, int oldHitCheck) = nullptr;
    COzmBehavior* (*NewCombatCamera)(COzmObject* camera) = nullptr;
    COzmBehavior* (*NewFreeLookCamera)(COzmObject* camera, COzmObject* target, int videoEffect) = nullptr;
    COzmBehavior* (*NewFreeLookCameraFromSettings)(CCameraSettings& settings) = nullptr;
    COzmBehavior* (*NewNavigateCamera)(COzmObject* camera) = nullptr;
    // Degrees added to the camera's yaw and pitch this frame.
    void (*SetShake)(COzmBehavior* camera, float yaw, float pitch) = nullptr;
    // Tilt input: the direct one (accelerated 0) or the accelerated one.
    void (*SetTiltInput)(COzmBehavior* camera, float value, int accelerated) = nullptr;
    // Turn input likewise (the combat camera's SetTurn is the direct one).
    void (*SetTurnInput)(COzmBehavior* camera, float value, int accelerated) = nullptr;
    // The free-look camera's rotate speed, degrees a second; 0.
    float (*GetRotateSpeed)(COzmBehavior* camera) = nullptr;
    // Puts the combat camera straight at its place behind the player.
    void (*PutAtDesiredLocation)(COzmBehavior* camera) = nullptr;
};

extern CQVCSpecialCameras g_cQVCSpecialCameras;

// The production calls over the client application; Remove clears what
// Install set when the application is the one installed.
void InstallClientCameraServices(CClientQelAppInternal* app);
void RemoveClientCameraServices(const CClientQelAppInternal* app);
